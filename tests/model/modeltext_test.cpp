// The text reader over small fixture texts: controllers, the list forms
// with their refusals, the node kinds' keywords, sections, blocks and links.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "modeltestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/enginetext.h"

namespace {

using modeltest::ModelTest;
using modeltest::Node;

// All controllers of a node share this one float array. Each one's timeIndex points at its times
// and its dataIndex at its first row of values, and the cases below check these positions.
std::vector<float> Data(const MdlNode* node) {
    return std::vector<float>(node->controllerData.begin(), node->controllerData.end());
}

// Gives the floats as they lie in memory, four bytes each, for the lists marked "b" that hold
// binary data inside the text.
std::string Raw(const std::vector<float>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4);
}

class TextReader : public ModelTest {};

struct NodeCase {
    const char* name;
    std::string block;  // the lines of one node "n" below the root, parent line included
    // A failed ASSERT in here leaves only the lambda, so the loop still goes on to free the model
    // and run the next case.
    std::function<void(MdlNode*)> check;
};

TEST_F(TextReader, NodeBlocks) {
    // A turn of 1.5707964 about z has the quaternion 0 0 h h, because the sine and cosine of half
    // that angle are both the square root of one half.
    const float h = std::sqrt(0.5f);
    const NodeCase cases[] = {
        {"static position", "node dummy n\n parent root\n position 1 2 3\nendnode",
         [](MdlNode* n) {
             ASSERT_EQ(n->controllers.count, 1);
             const NewController& c = n->controllers[0];
             EXPECT_EQ(c.type, 8u);
             EXPECT_EQ(c.rowCount, 1);
             EXPECT_EQ(c.columns, 3);
             // A value without keys is stored as a single row at time 0: the time at position 0,
             // then 1 2 3 from position 1.
             EXPECT_EQ(c.timeIndex, 0);
             EXPECT_EQ(c.dataIndex, 1);
             EXPECT_EQ(Data(n), (std::vector<float>{0, 1, 2, 3}));
         }},
        {"axis angle", "node dummy n\n parent root\n orientation 0 0 1 1.5707964\n orientation 0 0 0 0\nendnode",
         [h](MdlNode* n) {
             // The two orientation lines make two controllers; the second does not replace the
             // first.
             ASSERT_EQ(n->controllers.count, 2);
             EXPECT_EQ(n->controllers[0].columns, 4);
             const std::vector<float> d = Data(n);
             // Position 0 is the time and 1 to 4 are x, y, z and w, so these two are z and w.
             EXPECT_NEAR(d[3], h, 1e-5);
             EXPECT_NEAR(d[4], h, 1e-5);
             // The first controller fills positions 0 to 4 and the second has its time at 5, so
             // its row starts at 6. A zero axis with a zero angle becomes the identity 0 0 0 1.
             EXPECT_EQ(n->controllers[1].dataIndex, 6);
             EXPECT_EQ(std::vector<float>(d.begin() + 6, d.end()), (std::vector<float>{0, 0, 0, 1}));
         }},
        {"orientation keys", "node dummy n\n parent root\n orientationkey\n  0 0 0 1 0\n  1 1 0 0 3.1415927\n endlist\nendnode",
         [](MdlNode* n) {
             ASSERT_EQ(n->controllers.count, 1);
             const NewController& c = n->controllers[0];
             EXPECT_EQ(c.rowCount, 2);
             EXPECT_EQ(c.columns, 4);
             // Both times come first, at 0 and 1, so the rows begin at 2: the first takes 2 to 5
             // and the second 6 to 9.
             EXPECT_EQ(c.dataIndex, 2);
             const std::vector<float> d = Data(n);
             EXPECT_FLOAT_EQ(d[1], 1.0f);  // times first
             EXPECT_FLOAT_EQ(d[5], 1.0f);  // w of a zero angle
             EXPECT_NEAR(d[6], 1.0f, 1e-6);  // x of a half turn about x
             EXPECT_NEAR(d[9], 0.0f, 1e-6);
         }},
        {"bezier keys", "node dummy n\n parent root\n positionbezierkey 1\n  0 1 2 3 4 5 6 7 8 9\nendnode",
         [](MdlNode* n) {
             ASSERT_EQ(n->controllers.count, 1);
             // The column field is 3 with 0x10 added, although the row has nine values. Together
             // with its time that makes the ten floats checked below.
             EXPECT_EQ(n->controllers[0].columns, 0x13);
             EXPECT_EQ(n->controllerData.count, 10);
         }},
        {"empty key list adds nothing", "node dummy n\n parent root\n scalekey 0\n positionkey\n endlist\nendnode",
         [](MdlNode* n) { EXPECT_EQ(n->controllers.count, 0); }},
        {"raw keys", "node dummy n\n parent root\n positionkey 1 b\n" +
                         Raw({0.5f, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0}).substr(0, 40) + std::string("\x04\0\0\0", 4) +
                         "inheritcolor 1\nendnode",
         [](MdlNode* n) {
             // The raw row is 44 bytes long, 40 from Raw and 4 more, of which just the time and
             // three values are kept. The keyword inheritcolor follows without a line break, so it
             // is recognised only if exactly the whole row was consumed.
             ASSERT_EQ(n->controllers.count, 1);
             EXPECT_EQ(n->controllers[0].columns, 3);
             EXPECT_EQ(Data(n), (std::vector<float>{0.5f, 1, 2, 3}));
             EXPECT_EQ(n->inheritColor, 1);
         }},
        {"light", "node light n\n parent root\n ambientonly TRUE\n isdynamic 0\n lightpriority 2\n"
                  " texturenames\n  kr_alpha\n  " + std::string(200, 't') + "\n endlist\n flaresizes 2\n  0.5\n  x\n"
                  " flarecolorshifts 1\n  1 0 0\n color 1 0.5 0\n radiuskey 1\n  0 4\nendnode",
         [](MdlNode* n) {
             MdlNodeLight* light = MdlNode::AsLight(n);
             ASSERT_NE(light, nullptr);
             EXPECT_EQ(light->ambientOnly, 1);
             EXPECT_EQ(light->isDynamic, 0);
             EXPECT_EQ(light->lightPriority, 2);
             ASSERT_EQ(light->textureNames.count, 2);
             EXPECT_STREQ(light->textureNames[0], "kr_alpha");
             // A texture name is cut to 127 characters, here from 200.
             EXPECT_EQ(std::strlen(light->textureNames[1]), 127u);
             // No texture is given separately: the list gets one entry for each name.
             EXPECT_EQ(light->flareTextures.count, 2);
             ASSERT_EQ(light->flareSizes.count, 2);
             EXPECT_FLOAT_EQ(light->flareSizes[1], 0.5f);  // an unreadable line repeats the previous item
             EXPECT_EQ(light->flareColorShifts.count, 1);
             ASSERT_EQ(light->controllers.count, 2);
             EXPECT_EQ(light->controllers[0].type, 76u);
             EXPECT_EQ(light->controllers[1].type, 88u);
         }},
        {"emitter", "node emitter n\n parent root\n p2p 1\n p2p_sel 2\n bounce true\n random 0\n renderorder 70000\n"
                    " renderorder 12\n update " + std::string(40, 'u') + "\n chunkName " + std::string(20, 'c') +
                    "\n birthrate 20\n colorStartkey 1\n  0 1 1 1\nendnode",
         [](MdlNode* n) {
             MdlNodeEmitter* emitter = MdlNode::AsEmitter(n);
             ASSERT_NE(emitter, nullptr);
             // p2p and bounce set these two bits. p2p_sel 2 sets nothing, as only the value 1
             // gives 0x2, and random 0 leaves its bit clear.
             EXPECT_EQ(emitter->emitterFlags, 0x1u | 0x10u);
             EXPECT_EQ(emitter->renderOrder, 12);
             EXPECT_EQ(std::strlen(emitter->update), 31u);
             EXPECT_EQ(std::strlen(emitter->chunkName), 15u);
             ASSERT_EQ(emitter->controllers.count, 2);
             // Type numbers belong to the node kind: 88 is birthrate here, while in the light case
             // above it is the radius.
             EXPECT_EQ(emitter->controllers[0].type, 88u);
             EXPECT_EQ(emitter->controllers[1].type, 108u);
         }},
        {"p2p_sel only for 1", "node emitter n\n parent root\n p2p_sel 1\nendnode",
         [](MdlNode* n) { EXPECT_EQ(MdlNode::AsEmitter(n)->emitterFlags, 0x2u); }},
        {"reference", "node reference n\n parent root\n refModel kr_box\n reattachable 1\nendnode",
         [](MdlNode* n) {
             MdlNodeReference* reference = MdlNode::AsReference(n);
             ASSERT_NE(reference, nullptr);
             EXPECT_STREQ(reference->refModel, "kr_box");
             EXPECT_EQ(reference->reattachable, 1);
         }},
        {"mesh keywords", "node trimesh n\n parent root\n bitmap kr_grey\n renderhint normalandspecmapped\n shadow 0\n"
                          " transparencyhint 1\n diffuse 1 0 0\n shininess 5\n materialname mat\n rotatetexture true\n"
                          " alpha 0.5\nendnode",
         [](MdlNode* n) {
             MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(n);
             ASSERT_NE(mesh, nullptr);
             EXPECT_STREQ(mesh->texture0, "kr_grey");
             EXPECT_EQ(mesh->renderHint, 2);
             EXPECT_EQ(mesh->shadow, 0);
             EXPECT_EQ(mesh->transparencyHint, 1);
             EXPECT_FLOAT_EQ(mesh->diffuse.x, 1.0f);
             EXPECT_FLOAT_EQ(mesh->shininess, 5.0f);
             // With both given, the material name wins over the bitmap as the texture name, while
             // texture0 still holds the bitmap.
             EXPECT_STREQ(MdlNodeTriMesh::GetTextureName(mesh), "mat");
             EXPECT_EQ(mesh->rotateTexture, 1);
             EXPECT_EQ(mesh->controllers[0].type, 128u);
         }},
        {"overlong node name", "node dummy " + std::string(50, 'x') + "\n parent root\nendnode",
         [](MdlNode*) {}},
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model* model = ReadGeometry(c.block);
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->root->children.count, 1);
        MdlNode* node = model->root->children[0];
        // This case's own check is empty, so the length is tested here: 50 characters are cut to
        // 31.
        if (std::strcmp(c.name, "overlong node name") == 0) {
            EXPECT_EQ(std::strlen(node->name), 31u);
        }
        c.check(node);
        // Each case builds a model called "m". Were the last one still cached, the next load would
        // return it without reading the new text.
        modeltest::FreeAllModels();
    }
}

struct ListCase {
    const char* name;
    std::string lines;  // list lines of a trimesh block, then "bmin 7 7 7" proves the stream position
    std::vector<float> verts;  // the record's verts, flattened, as the faces-free mesh's bounds show
    bool bminRead;
};

// Lists are read into the post-process record, which post-processing frees:
// the vertices are seen through the mesh's bounds (bmax over verts from 0).
TEST_F(TextReader, ListForms) {
    const std::string twoRaw = Raw({1, 2, 3, 4, 5, 6});
    // Vertices 1 2 3 and 4 5 6 give an upper bound of 4 5 6, the largest value on each axis. A
    // thousand raw vertices of 12 bytes would need 12000 bytes, more than the text has, so that
    // list stays empty and the bound is 0. A negative count reads no items. In "repeat previous"
    // the junk line becomes a second 1 8 3, which leaves the bound unchanged.
    const ListCase cases[] = {
        {"endlist", "verts\n 1 2 3\n 4 5 6\nendlist", {4, 5, 6}, true},
        {"count", "verts 2\n 1 2 3\n 4 5 6", {4, 5, 6}, true},
        {"raw", "verts 2 b\n" + twoRaw, {4, 5, 6}, true},
        {"raw beyond the stream", "verts 1000 b\n" + twoRaw.substr(0, 12) + "\n", {0, 0, 0}, true},
        {"huge count", "verts 2000000000\n 1 2 3\n 9 9 9", {9, 9, 9}, false},
        {"negative count", "verts -5\n 1 2 3", {0, 0, 0}, true},
        {"repeat previous", "verts 3\n 1 8 3\n junk\n 0 0 0", {1, 8, 3}, true},
        {"raw faces refused, bytes consumed", "verts 1\n 2 2 2\nfaces 1 b\n" + std::string(20, '\x7f'), {2, 2, 2}, true},
        {"raw weights are not for a trimesh", "verts 1\n 3 3 3\nweights 1 b\n" + std::string(52, '\x01'), {3, 3, 3}, true},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model* model = ReadGeometry("node trimesh n\n parent root\n" + c.lines + "\n bmin -1 -1 -1\nendnode");
        ASSERT_NE(model, nullptr);
        MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(Node(model, "n"));
        ASSERT_NE(mesh, nullptr);
        EXPECT_FLOAT_EQ(mesh->bmax.x, c.verts[0]);
        EXPECT_FLOAT_EQ(mesh->bmax.y, c.verts[1]);
        EXPECT_FLOAT_EQ(mesh->bmax.z, c.verts[2]);
        // The bmin line added after each list is a probe: -1 means reading went on at the right
        // place. The huge count takes that line as one more list item, an unreadable one that
        // repeats 9 9 9, so bmin keeps its 0.
        EXPECT_FLOAT_EQ(mesh->bmin.x, c.bminRead ? -1.0f : 0.0f);
        modeltest::FreeAllModels();
    }
}

TEST_F(TextReader, SkinListsAndRefusedRawWeights) {
    Model* model = ReadGeometry(
        "node skin s\n parent root\n weights 2\n  root 0.25 hand 0.75\n  hand 1\n qbone_ref_inv 1\n  0 0 0 1\n"
        " tbone_ref_inv 1\n  1 2 3\n boneconstantindices 2\n  4\n  5\nendnode\n"
        "node skin t\n parent root\n weights 1 b\n" + std::string(52, '\x01') + " boneconstantindices 1\n  9\nendnode");
    ASSERT_NE(model, nullptr);
    MdlNodeSkin* skin = MdlNode::AsSkin(Node(model, "s"));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->weights.count, 2);
    EXPECT_EQ(skin->weights[0].pairCount, 2);
    EXPECT_STREQ(skin->weights[0].boneNames[1], "hand");
    EXPECT_FLOAT_EQ(skin->weights[0].weights[1], 0.75f);
    // The line "hand 1" fills the first slot only, and the slot after it holds the name ROOT
    // rather than an empty string.
    EXPECT_STREQ(skin->weights[1].boneNames[1], "ROOT");
    ASSERT_EQ(skin->qBoneRefInv.count, 1);
    EXPECT_FLOAT_EQ(skin->qBoneRefInv[0].w, 1.0f);  // zero axis
    EXPECT_EQ(skin->tBoneRefInv.count, 1);
    EXPECT_EQ(skin->boneConstantIndices.count, 2);
    MdlNodeSkin* refused = MdlNode::AsSkin(Node(model, "t"));
    ASSERT_NE(refused, nullptr);
    // The raw weights are dropped, but their 52 bytes are consumed: boneconstantindices follows
    // them on the same line and is still read as a keyword.
    EXPECT_EQ(refused->weights.count, 0);
    ASSERT_EQ(refused->boneConstantIndices.count, 1);
    EXPECT_EQ(refused->boneConstantIndices[0], 9);
}

TEST_F(TextReader, AABBTreesTakeOrComputeSplitDirections) {
    // A line gives the box's lower and upper corner, then a face index, where -1 marks an inner
    // node. Its left subtree comes next and then its right one, so in "seven" the leaves with
    // faces 0 and 1 are left and right.
    Model* model = ReadGeometry(
        "node aabb seven\n parent root\n aabb 0 0 0 2 1 1 -1\n  0 0 0 1 1 1 0\n  1 0 0 2 1 1 1\nendnode\n"
        "node aabb eight\n parent root\n aabb 0 0 0 2 1 1 -1 16\n  0 0 0 1 1 1 0 4\n  1 0 0 2 1 1 1\nendnode\n"
        "node aabb cut\n parent root\n aabb 0 0 0 2 1 1 -1\n  0 0 0 1 1 1 0\nendnode\n");
    ASSERT_NE(model, nullptr);
    MdlNodeAABB* seven = MdlNode::AsAABB(Node(model, "seven"));
    ASSERT_NE(seven->aabbTree, nullptr);
    // Seven numbers carry no split direction, so it is computed from the children. They lie side
    // by side along x, from 0 to 1 and from 1 to 2, which gives 1.
    EXPECT_EQ(seven->aabbTree->planeFlags, 1);
    EXPECT_EQ(seven->aabbTree->right->faceIndex, 1);
    EXPECT_EQ(seven->render, 0);
    MdlNodeAABB* eight = MdlNode::AsAABB(Node(model, "eight"));
    // An eighth number on an inner node is taken as it stands, although the boxes are the same as
    // in "seven".
    EXPECT_EQ(eight->aabbTree->planeFlags, 16);
    EXPECT_EQ(eight->aabbTree->left->planeFlags, 0);  // a leaf ignores an eighth number
    // The inner node needs two children and the block ends after one, so the whole tree is dropped
    // instead of being kept half built.
    EXPECT_EQ(MdlNode::AsAABB(Node(model, "cut"))->aabbTree, nullptr);
}

TEST_F(TextReader, DeepAABBTreeReadsWithoutRecursion) {
    std::string lines = "node aabb deep\n parent root\n aabb 0 0 0 1 1 1 -1\n";
    const int depth = 100000;
    // Each inner line added here takes the leaf after it as its left child and whatever follows as
    // its right, so the tree is one long chain. The 100000 inner nodes need 100001 leaves: 99999
    // come from this loop and two from the line after it.
    for (int i = 1; i < depth; ++i) lines += "0 0 0 1 1 1 -1\n0 0 0 1 1 1 0\n";
    lines += "0 0 0 1 1 1 0\n0 0 0 1 1 1 0\nendnode";
    Model* model = ReadGeometry(lines);
    ASSERT_NE(model, nullptr);
    EXPECT_NE(MdlNode::AsAABB(Node(model, "deep"))->aabbTree, nullptr);
}

TEST_F(TextReader, SectionsBlocksAndParents) {
    Model* model = ReadModel("m", R"(newmodel m
setsupermodel m NULL
classification Tile
ignorefog 1
beginmodelgeom m
  radius 12
  bmin -1 -2 -3
node dummy first
  parent NULL
endnode
node dummy root
  parent NULL
endnode
node dummy twice
  parent root
  parent root
endnode
node dummy orphan
  parent nobody
endnode
node dummy nolink
endnode
node trimesh open
  parent twice
  # not a comment inside a block
endmodelgeom m
node dummy late
  parent root
endnode
donemodel m
)");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->classification, 2);
    // The keyword says ignore and the field says enabled, so a 1 in the text is stored as 0.
    EXPECT_EQ(model->fogEnabled, 0);
    EXPECT_FLOAT_EQ(model->radius, 12.0f);
    EXPECT_FLOAT_EQ(model->bmin.z, -3.0f);
    ASSERT_NE(model->root, nullptr);
    // The model has two nodes with a NULL parent, and the later one becomes the root.
    EXPECT_STREQ(model->root->name, "root");
    ASSERT_EQ(model->detachedRoots.count, 1);  // the replaced root is kept for freeing
    // The node "twice" names its parent two times but is linked once.
    ASSERT_EQ(model->root->children.count, 1);
    MdlNode* twice = model->root->children[0];
    // The block of "open" swallows endmodelgeom and the header of "late", along with that node's
    // parent line. The first parent line stands, so "open" stays below "twice" and does not move
    // to the root.
    EXPECT_EQ(twice->children.count, 1);  // the open block ran on to the next "endnode"
    // A node is dropped when its parent is not found, and also when it has no parent line at all.
    EXPECT_EQ(Node(model, "orphan"), nullptr);
    EXPECT_EQ(Node(model, "nolink"), nullptr);
    EXPECT_EQ(Node(model, "late"), nullptr);
    // Only linked nodes take a number: first, root and twice have 0 to 2, while orphan and nolink
    // used none.
    EXPECT_EQ(Node(model, "open")->index, 3);
}

TEST_F(TextReader, NodeChainsDeeperThanTheBoundAreDropped) {
    std::string lines;
    std::string parent = "root";
    for (int i = 0; i < 300; ++i) {
        const std::string name = "c" + std::to_string(i);
        lines += "node dummy " + name + "\n parent " + parent + "\nendnode\n";
        parent = name;
    }
    Model* model = ReadGeometry(lines);
    ASSERT_NE(model, nullptr);
    // c0 is one level below the root, so c254 is 255 levels below it and the last to be accepted.
    // c255 is refused, and the nodes after it are lost too because their parent does not exist.
    EXPECT_NE(Node(model, "c254"), nullptr);
    EXPECT_EQ(Node(model, "c255"), nullptr);
}

TEST_F(TextReader, AnimationsEventsAndPruning) {
    Model* model = ReadGeometry("node dummy arm\n parent root\nendnode\nnode dummy hand\n parent arm\nendnode", "m",
                                R"(newanim swing m
  animlength swing 2.5
  transtime 0.5
  animroot arm
  event 0.5 hit
  event 0.25 start
  node dummy root
    parent NULL
    positionkey 1
      0 1 1 1
  endnode
  node dummy arm
    parent root
    position 0 0 1
  endnode
  node dummy stray
    parent root
  endnode
  node dummy hand
    parent arm
  endnode
doneanim swing m
)");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->animations.count, 1);
    Animation* swing = model->animations[0];
    EXPECT_STREQ(swing->name, "swing");
    EXPECT_FLOAT_EQ(swing->length, 2.5f);
    EXPECT_FLOAT_EQ(swing->transTime, 0.5f);
    ASSERT_EQ(swing->events.count, 2);
    // Events are ordered by time, so "start" at 0.25 comes before "hit" at 0.5 although the text
    // lists it second.
    EXPECT_STREQ(swing->events[0].value, "start");
    // Pruned to the animation root: the root keeps only the path and no controllers.
    ASSERT_EQ(swing->root->children.count, 1);
    // The animation root is arm, and the root above it stays only to lead there: its position key
    // is removed, and its other child, stray, is cut away.
    EXPECT_EQ(swing->root->controllers.count, 0);
    MdlNode* arm = swing->root->children[0];
    EXPECT_EQ(arm->controllers.count, 1);
    // Numbers bound by name to the model's.
    EXPECT_EQ(arm->index, Node(model, "arm")->index);
    // In the animation's own text hand is the fourth node, after stray, but in the model it is the
    // third, so plain counting would give different numbers.
    EXPECT_EQ(arm->children[0]->index, Node(model, "hand")->index);
}

TEST(EngineTextReaders, ModelValueReaders) {
    VeyGenericKey key;
    // The result is how many numbers were read: the time, three for the axis and the angle. The
    // last four are then turned into a quaternion, and a half turn about z gives 0 0 1 0.
    EXPECT_EQ(VeyParseKey("1 0 0 1 3.1415927", key), 5);
    EXPECT_NEAR(key.values[2], 1.0f, 1e-6);   // z of the axis
    EXPECT_NEAR(key.values[3], 0.0f, 1e-6);   // w
    EXPECT_EQ(VeyParseKey("", key), 0);
    Quaternion q;
    // The axis has length 2 and is normalised first; otherwise z would come out as 2.
    VeyParseAxisAngle("0 0 2 3.1415927", q);
    EXPECT_NEAR(q.w, 0.0f, 1e-6);
    EXPECT_NEAR(q.z, 1.0f, 1e-6);
    int16_t value = 7;
    // 40000 is above 32767, the largest 16-bit value, so the target keeps its old 7.
    VeyParseInt16("40000", value);
    EXPECT_EQ(value, 7);
    VeyParseInt16("-300", value);
    EXPECT_EQ(value, -300);
    VeyFaceFields face;
    EXPECT_EQ(VeyParseFace("1 2 3 4 5 6 7 8", face), 8);
    EXPECT_EQ(face.materialId, 8);
    // Reading stops at the first word that is not a number, and the result counts the fields
    // before it.
    EXPECT_EQ(VeyParseFace("1 2 x", face), 2);
    VeySkinWeightFields weight;
    // Only complete pairs count: "b" has no weight after it, so the result is 1.
    EXPECT_EQ(VeyParseSkinWeight("a 0.5 b", weight), 1);
    Vector4 v4;
    VeyParseVector4("1 2 3 4", v4);
    EXPECT_FLOAT_EQ(v4.w, 4.0f);
    float number = 3.0f;
    VeyParseFloat("1e99", number);  // out of range: unreadable
    EXPECT_FLOAT_EQ(number, 3.0f);
}

}  // namespace
