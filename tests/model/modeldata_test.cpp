// Node kinds and their casts, tearing down trees of every kind, events and
// use counts.
#include <gtest/gtest.h>

#include <cstring>

#include "modeltestsupport.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/glrender.h"

namespace {

using modeltest::ModelTest;

TEST(ModelKinds, CastsFollowTheTypeFlags) {
    // Bits of the casts that accept the node: light, emitter, camera,
    // reference, trimesh, skin, animmesh, dangly, aabb, trigger.
    struct Case {
        const char* typeWord;  // null: a trigger, which no text makes
        int flags;
        unsigned casts;
    };
    // Each flag value is a sum of bits: skin is 1 + 32 + 64 = 97, so both the trimesh and the skin
    // cast accept it and the expected mask is 1 << 4 | 1 << 5. The trigger, 1 + 32 + 1024 = 1057,
    // holds the trimesh bit too, yet AsTriMesh must return null for it. An unknown type word gives
    // a plain dummy.
    const Case cases[] = {
        {"dummy", 1, 0},           {"light", 3, 1u << 0},         {"emitter", 5, 1u << 1},
        {"camera", 9, 1u << 2},    {"reference", 17, 1u << 3},    {"trimesh", 33, 1u << 4},
        {"skin", 97, 1u << 4 | 1u << 5},        {"animmesh", 161, 1u << 4 | 1u << 6},
        {"danglymesh", 289, 1u << 4 | 1u << 7}, {"AABB", 545, 1u << 4 | 1u << 8},
        {nullptr, 1057, 1u << 9},  // its flags hold the trimesh bits, its record no mesh fields
        {"unknownword", 1, 0},
    };
    for (const Case& c : cases) {
        MdlNode* node = c.typeWord != nullptr ? VeyCreateNodeOfType(c.typeWord, "n") : new MdlNodeTrigger("n");
        SCOPED_TRACE(c.typeWord != nullptr ? c.typeWord : "trigger");
        EXPECT_EQ(node->typeFlags, c.flags);
        EXPECT_TRUE(node->Is(kNodeDummy));
        // The order here defines the bit numbers used in the table above, so a new cast goes at
        // the end and the loop bound grows with it.
        MdlNode* const casts[] = {MdlNode::AsLight(node),     MdlNode::AsEmitter(node),   MdlNode::AsCamera(node),
                                  MdlNode::AsReference(node), MdlNode::AsTriMesh(node),   MdlNode::AsSkin(node),
                                  MdlNode::AsAnimMesh(node),  MdlNode::AsDanglyMesh(node), MdlNode::AsAABB(node),
                                  MdlNode::AsTrigger(node)};
        unsigned accepted = 0;
        for (int i = 0; i < 10; ++i)
            if (casts[i] != nullptr) accepted |= 1u << i;
        EXPECT_EQ(accepted, c.casts);
        MdlNode::Delete(node);
    }
}

TEST(ModelKinds, TreeTypesAndCompiledBit) {
    MaxTree plain("p");
    EXPECT_EQ(MaxTree::GetType(&plain), kTreePlain);
    EXPECT_EQ(MaxTree::AsModel(&plain), nullptr);
    // The compiled bit may be set beside the tree type, and the cast must look past it. The object
    // is still a plain MaxTree, so only the address is compared and no Model field is touched.
    plain.type = kTreeModel | kCompiledTreeBit;
    EXPECT_EQ(MaxTree::AsModel(&plain), static_cast<Model*>(&plain));
    plain.type = kTreeAnimation;
    EXPECT_NE(MaxTree::AsAnimation(&plain), nullptr);
    // The object is a plain tree, so its type is set back before the destructor runs.
    plain.type = kTreePlain;
}

TEST(ModelKinds, OverlongNamesAreCut) {
    const std::string longName(80, 'n');
    MdlNode node(longName.c_str());
    // Of the 80 characters a node keeps the first 31 and a tree the first 63; the rest is dropped
    // without an error.
    EXPECT_EQ(std::strlen(node.name), 31u);
    MaxTree tree(longName.c_str());
    EXPECT_EQ(std::strlen(tree.name), 63u);
}

class ModelRecords : public ModelTest {};

TEST_F(ModelRecords, EventsAreInsertedBeforeTheFirstNotSmaller) {
    Animation animation("a");
    Animation::AddEvent(&animation, 0.5f, "first");
    Animation::AddEvent(&animation, 0.2f, "early");
    // An equal time goes in front of the event already there, so events at the same time end up in
    // the reverse of the order they were added.
    Animation::AddEvent(&animation, 0.5f, "second");
    ASSERT_EQ(animation.events.count, 3);
    EXPECT_STREQ(animation.events[0].value, "early");
    EXPECT_STREQ(animation.events[1].value, "second");
    EXPECT_STREQ(animation.events[2].value, "first");
}

TEST_F(ModelRecords, TreeOfEveryKindIsFreedOnce) {
    // Taken as a baseline, so the check at the end does not depend on the pool being empty when
    // the test starts.
    const int64_t bytesBefore = GLRender::PoolBytesInUse();
    Model* model = ReadGeometry(R"(node light lamp
  parent root
  texturenames 1
    kr_alpha
  flaresizes 1
    0.5
endnode
node emitter fx
  parent lamp
  update Fountain
endnode
node camera cam
  parent root
endnode
node reference ref
  parent root
  refModel other
endnode
node trimesh box
  parent root
  verts 3
    0 0 0
    1 0 0
    0 1 0
  faces 1
    0 1 2 1 0 0 0 1
  position 1 2 3
endnode
node skin body
  parent box
  verts 3
    0 0 0
    1 0 0
    0 1 0
  faces 1
    0 1 2 1 0 0 0 1
  weights 3
    root 1.0
    root 0.5 box 0.5
    root 1.0
endnode
node animmesh wave
  parent root
  verts 3
    0 0 0
    1 0 0
    0 1 0
  animverts 6
    0 0 0
    1 0 0
    0 1 0
    0 0 1
    1 0 1
    0 1 1
  faces 1
    0 1 2 1 0 0 0 1
endnode
node danglymesh cloth
  parent root
  verts 3
    0 0 0
    1 0 0
    0 1 0
  constraints 3
    0
    1
    2
  faces 1
    0 1 2 1 0 0 0 1
endnode
node aabb walk
  parent root
  verts 3
    0 0 0
    1 0 0
    0 1 0
  faces 1
    0 1 2 1 0 0 0 1
  aabb 0 0 0 1 1 0 -1
    0 0 0 1 1 0 0
    0 0 0 1 1 0 0
endnode
)", "m", R"(newanim wave m
  length 2
  node dummy root
    parent NULL
    positionkey 2
      0 0 0 0
      1 1 1 1
  endnode
doneanim wave m
)");
    ASSERT_NE(model, nullptr);
    // Nine nodes follow the root, but fx hangs below lamp and body below box, which leaves seven
    // direct children.
    EXPECT_EQ(model->root->children.count, 7);
    EXPECT_GT(GLRender::PoolBytesInUse(), bytesBefore);
    // The model has no users after loading. One is added so that the removal below brings the
    // count from 1 to 0, which is what frees it.
    Model::AddUser(model, nullptr);
    EXPECT_EQ(Model::RemoveUser(model, nullptr), 0);
    EXPECT_EQ(Model::FindCached("m"), nullptr);
    // Buffers of every mesh kind must be back in the pool; one that was missed would leave the
    // figure above the baseline.
    EXPECT_EQ(GLRender::PoolBytesInUse(), bytesBefore);
}

TEST_F(ModelRecords, UseCountsFreeTheModelAtZeroOnly) {
    Model* model = ReadGeometry("");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->useCount, 0);  // loading is not a use
    EXPECT_EQ(Model::AddUser(model, nullptr), 1);
    EXPECT_EQ(Model::AddUser(model, nullptr), 2);
    EXPECT_EQ(Model::RemoveUser(model, nullptr), 1);
    // One of the two uses is left, so the model must still be cached, here found in the other
    // case.
    EXPECT_EQ(Model::FindCached("M"), model);
    // Release drops a use just as RemoveUser does; it takes the last one, so the model is freed
    // and leaves the cache.
    EXPECT_EQ(Model::Release(model, nullptr), 0);
    EXPECT_EQ(Model::FindCached("m"), nullptr);
    // A model never used stays cached.
    Model* kept = ReadGeometry("", "kept");
    EXPECT_EQ(Model::FindOrLoad("KEPT"), kept);
}

}  // namespace
