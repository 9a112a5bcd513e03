// The sample game's models, read through the engine's resource bridge over a
// copy of the built installation and post-processed without a warning.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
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

// The generated creature models: the part-based bodies carry every attach node the creature
// assembly uses and the idle animations; each part, head and cloak model has its layered texture.
TEST_F(SampleModels, CreatureBodiesCarryTheirNodesPartsAndTextures) {
    constexpr uint16_t kResTypePlt = 6;
    const char* const nodes[] = {"rfoot_g", "lfoot_g", "rshin_g",  "lshin_g",     "lthigh_g",    "rthigh_g", "pelvis_g",
                                 "torso_g", "belt_g",  "neck_g",   "rfarm_g",     "lfarm_g",     "rbicep_g", "lbicep_g",
                                 "rshoul_g", "lshoul_g", "rhand_g", "lhand_g",    "robe_g",      "head_g",   "rhand",
                                 "lhand",   "lforearm", "wings",   "tail",        "root",        "lshoulder_g",
                                 "rshoulder_g"};
    const char* const parts[] = {"footr", "footl", "shinr", "shinl", "legl",   "legr",   "pelvis", "chest", "belt", "neck",
                                 "forer", "forel", "bicepr", "bicepl", "shor", "shol", "handr", "handl", "robe"};
    for (const std::string body : {"pmh0", "pfh0"}) {
        SCOPED_TRACE(body);
        Model* model = Model::FindOrLoad(body.c_str());
        ASSERT_NE(model, nullptr);
        for (const char* node : nodes) EXPECT_NE(MaxTree::FindNode(model, node), nullptr) << node;
        // Hiding a shoulder under a cloak detaches the shoulder node with the part attached below it.
        EXPECT_STREQ(MaxTree::FindNode(model, "lshoul_g")->parent->name, "lshoulder_g");
        EXPECT_NE(Model::FindAnimation(model, "pause1"), nullptr);
        EXPECT_NE(Model::FindAnimation(model, "cpause1"), nullptr);
        std::vector<std::string> textured;
        for (const char* part : parts) textured.push_back(body + "_" + part + "001");
        textured.push_back(body + "_chest002");
        textured.push_back(body + "_head001");
        for (const std::string& name : textured) {
            EXPECT_NE(Model::FindOrLoad(name.c_str()), nullptr) << name;
            EXPECT_TRUE(services.ResMan().Exists(CResRef(name.c_str()), kResTypePlt)) << name;
        }
        for (const std::string cloak : {"_cloak_001", "_cloak_002"})
            EXPECT_NE(Model::FindOrLoad((body + cloak).c_str()), nullptr) << cloak;
    }
    for (const char* name : {"cloak_001", "cloak_002"}) EXPECT_TRUE(services.ResMan().Exists(CResRef(name), kResTypePlt));
    for (const char* name : {"c_boulder", "c_skywyrm", "c_wisp", "c_hidden", "c_unnamed", "c_wing_feather",
                             "c_tail_scaled"})
        EXPECT_NE(Model::FindOrLoad(name), nullptr) << name;
    for (const char* node : {"rhand", "lhand", "wings", "tail"})
        EXPECT_NE(MaxTree::FindNode(Model::FindCached("c_skywyrm"), node), nullptr) << node;
    EXPECT_EQ(VeyModelWarningCount(), warningsBefore);
}

// A placed pond is seen for what it is: none of its tiles is drawn in the grass texture, and the
// water half of its first tile, which nothing walks on, in a texture of its own.
TEST_F(SampleModels, PondTilesLookUnlikeGrass) {
    for (const char* name : {"tsm_pond0", "tsm_pond1", "tsm_pond2", "tsm_pond3"}) {
        SCOPED_TRACE(name);
        Model* model = Model::FindOrLoad(name);
        ASSERT_NE(model, nullptr);
        int meshes = 0;
        std::vector<MdlNode*> pending{model->root};
        while (!pending.empty()) {
            MdlNode* node = pending.back();
            pending.pop_back();
            for (int i = 0; i < node->children.count; ++i) pending.push_back(node->children[i]);
            MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(node);
            if (mesh == nullptr || MdlNode::AsAABB(node) != nullptr) continue;
            ++meshes;
            EXPECT_STRNE(mesh->texture0, "tsm_grass") << node->name;
        }
        EXPECT_GT(meshes, 0);
    }
    MdlNodeTriMesh* water = MdlNode::AsTriMesh(MaxTree::FindNode(Model::FindCached("tsm_pond0"), "tsm_pond0_water"));
    ASSERT_NE(water, nullptr);
    EXPECT_STREQ(water->texture0, "tsm_water");
    EXPECT_TRUE(services.ResMan().Exists(CResRef("tsm_water"), 3));
    EXPECT_TRUE(services.ResMan().Exists(CResRef("tsm_shore"), 3));
    EXPECT_EQ(VeyModelWarningCount(), warningsBefore);
}

}  // namespace
