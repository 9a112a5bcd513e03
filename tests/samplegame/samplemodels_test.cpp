// The sample game's models, read through the engine's resource bridge over a
// copy of the built installation and post-processed without a warning.
#include <gtest/gtest.h>

#include <memory>

#include "support/modelcleanup.h"
#include "support/samplebridgefixture.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/veyrainterface.h"

namespace {

class SampleModels : public krtest::SampleBridgeTest {
protected:
    void SetUp() override {
        krtest::SampleBridgeTest::SetUp();
        warningsBefore = VeyModelWarningCount();
    }
    int warningsBefore = 0;
};

TEST_F(SampleModels, EveryModelReadsCleanly) {
    for (const char* name : {"kr_box", "kr_lamp", "kr_swing_base", "kr_swing"}) {
        SCOPED_TRACE(name);
        Model* model = Model::FindOrLoad(name);
        ASSERT_NE(model, nullptr);
        EXPECT_STREQ(model->name, name);
        ASSERT_NE(model->root, nullptr);
    }
    EXPECT_EQ(VeyModelWarningCount(), warningsBefore);

    MdlNodeTriMesh* crate = MdlNode::AsTriMesh(MaxTree::FindNode(Model::FindCached("kr_box"), "kr_box_crate"));
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->vertexCount, 24);  // four corners a side: each side is its own smoothing group
    EXPECT_FLOAT_EQ(crate->surfaceArea, 6.0f);
    MdlNodeAABB* walk = MdlNode::AsAABB(MaxTree::FindNode(Model::FindCached("kr_box"), "kr_box_walk"));
    ASSERT_NE(walk, nullptr);
    ASSERT_NE(walk->aabbTree, nullptr);
    EXPECT_EQ(walk->faces[0].surfaceId, 1);  // surfacemat rows Dirt and Stone
    EXPECT_EQ(walk->faces[1].surfaceId, 4);

    Model* lamp = Model::FindCached("kr_lamp");
    MdlNodeLight* light = MdlNode::AsLight(MaxTree::FindNode(lamp, "kr_lamp_light"));
    ASSERT_NE(light, nullptr);
    ASSERT_EQ(light->flareTextures.count, 1);
    EXPECT_TRUE(light->flareTextures[0]);
    EXPECT_NE(MdlNode::AsEmitter(MaxTree::FindNode(lamp, "kr_lamp_sparks")), nullptr);
    EXPECT_FLOAT_EQ(lamp->radius, 40.0f);

    Model* swing = Model::FindCached("kr_swing");
    Model* base = Model::FindCached("kr_swing_base");
    EXPECT_EQ(swing->supermodel, base);
    ASSERT_EQ(base->animations.count, 1);
    Animation* animation = base->animations[0];
    EXPECT_EQ(animation->events.count, 2);
    MdlNode* rope = MaxTree::FindNode(animation, "kr_swing_rope");
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(rope->controllers.count, 2);
    EXPECT_EQ(rope->index, MaxTree::FindNode(swing, "kr_swing_rope")->index);
}

}  // namespace
