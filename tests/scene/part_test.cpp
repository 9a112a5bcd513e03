// Render parts: world and local transforms, bounds, sphere merges, skin
// binding and the controller field table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scenetestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"

namespace {

using scenetest::SceneTest;

// Adds nothing to the shared fixture; it only names the suite.
class Parts : public SceneTest {};

// Checks each axis on its own, so a failure shows which one is off. The tolerance covers the
// rounding of turns built from square roots.
void ExpectClose(const Vector& actual, const Vector& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// The scalar part comes first. Half of 90 degrees is 45, whose sine and cosine are both the root
// of one half, so this turns (1, 0, 0) into (0, 1, 0).
const Quaternion kQuarterTurnZ{std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f)};

TEST_F(Parts, ObjectOfAModelHasItsPartTree) {
    Gob* object = MakeObject("p_box", "node dummy hand\n  parent p_box\nendnode\n");
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->rootPart, nullptr);
    EXPECT_STREQ(object->rootPart->GetName(), "p_box");
    ASSERT_EQ(object->rootPart->children.count, 1);
    EXPECT_EQ(object->rootPart->children[0]->parent, object->rootPart);
    EXPECT_EQ(object->rootPart->children[0]->owner, object);
    // Part names match without regard to case, and "root" finds the root part although its own
    // name is that of the model.
    EXPECT_EQ(object->FindPart("HAND"), object->rootPart->children[0]);
    EXPECT_EQ(object->FindPart("root"), object->rootPart);
    EXPECT_EQ(object->FindPart("none"), nullptr);
}

// A root part at `rootPosition` with scale `rootScale` and one child at (1, 0, 0).
struct TransformCase {
    const char* name;
    // When false, both parts are built without an object, and the child then ignores even its
    // parent's place and scale.
    bool owned;
    Vector rootPosition;
    float rootScale;
    Quaternion rootOrientation;
    // Goes into the first of the object's scale factors.
    float objectFactor;
    float rotateX;      // the first angle of the visual transform
    float translateX;   // of the visual transform
    Vector objectPosition;
    // The expected place of the child after the whole chain.
    Vector childWorld;
};

// The child's place is scaled and turned by the root, moved by the root's position, scaled by the
// object, and then put through the visual transform and the object's position. For the object
// scale case that is 3 * (1 + 1) = 6. The last case fixes the order of turn and shift: turning (1,
// 0, 0) gives (0, 1, 0) and the shift then gives (1, 1, 0), while shifting first would end at (0,
// 2, 0).
TEST_F(Parts, WorldTransformsFollowTheChainTheObjectAndItsVisualTransform) {
    const TransformCase cases[] = {
        {"unowned child reports its local place", false, {5, 0, 0}, 2.0f, {}, 1.0f, 0, 0, {}, {1, 0, 0}},
        {"plain chain", true, {1, 2, 3}, 1.0f, {}, 1.0f, 0, 0, {}, {2, 2, 3}},
        {"a part's scale moves its children, not itself", true, {1, 0, 0}, 2.0f, {}, 1.0f, 0, 0, {}, {3, 0, 0}},
        {"turned root", true, {0, 0, 0}, 1.0f, kQuarterTurnZ, 1.0f, 0, 0, {}, {0, 1, 0}},
        {"object scale scales the whole chain", true, {1, 0, 0}, 1.0f, {}, 3.0f, 0, 0, {}, {6, 0, 0}},
        {"object position", true, {0, 0, 0}, 1.0f, {}, 1.0f, 0, 0, {0, 0, 7}, {1, 0, 7}},
        {"visual turn and shift", true, {0, 0, 0}, 1.0f, {}, 1.0f, 90, 1, {}, {1, 1, 0}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        Gob object("transforms");
        object.factors[0] = c.objectFactor;
        // Setting a factor alone does not change the scale that the transform reads; it has to be
        // worked out again from the factors.
        object.UpdateScale();
        object.position = c.objectPosition;
        // An angle in degrees, unlike the quaternions used for parts and objects.
        object.visualTransform[3] = c.rotateX;
        object.visualTransform[6] = c.translateX;
        Gob* owner = c.owned ? &object : nullptr;
        Part root(nullptr, owner);
        root.position = c.rootPosition;
        root.scale = c.rootScale;
        root.orientation = c.rootOrientation;
        auto* child = new Part(nullptr, owner);
        child->position = Vector{1, 0, 0};
        // The list only stores the pointer, so the link back to the parent is set by hand. The
        // transform climbs through `parent`, and without it the root would be left out.
        child->parent = &root;
        root.children.Add(child);
        Vector world;
        Quaternion turned;
        child->GetWorldTransform(&world, &turned);
        ExpectClose(world, c.childWorld);
    }
}

// The child lies at (1, 2, 0) within the object. The quarter turn makes that (-2, 1, 0) and the
// object's position lifts it to (-2, 1, 1). Mapping this point back must give the child's own
// origin.
TEST_F(Parts, WorldToLocalUsesTheStoredPlaceWithoutTheVisualTransform) {
    Gob object("local");
    object.position = Vector{0, 0, 1};
    object.orientation = kQuarterTurnZ;
    Part root(nullptr, &object);
    root.position = Vector{1, 0, 0};
    auto* child = new Part(nullptr, &object);
    child->position = Vector{0, 2, 0};
    child->parent = &root;
    root.children.Add(child);

    Vector world;
    Quaternion turned;
    child->GetWorldTransform(&world, &turned);
    Quaternion orientation = turned;
    child->WorldToLocal(&world, &orientation);
    ExpectClose(world, {0, 0, 0});
    // A quaternion and its negative are the same turn, so only the size of `w` is compared.
    EXPECT_NEAR(std::fabs(orientation.w), 1.0f, 1e-5f);

    object.visualTransform[6] = 4.0f;  // TranslateX: drawn elsewhere, mapped as stored
    // The shift acts in the object's own frame, before its turn, so the child is now reported at
    // (-2, 5, 1). Mapping back does not undo the shift, and the 4 is left over in x.
    child->GetWorldTransform(&world, &turned);
    orientation = turned;
    child->WorldToLocal(&world, &orientation);
    ExpectClose(world, {4, 0, 0});
}

const char* const kTriangle =
    "node trimesh tri\n  parent %s\n  verts 3\n    0 0 0\n    1 0 0\n    0 1 0\n  faces 1\n    0 1 2 1 0 0 0 1\n"
    "endnode\n";

// The buffer is ample for the short names used here; a very long name would be cut by `snprintf`
// rather than run past the end.
std::string Triangle(const std::string& parent) {
    char text[256];
    std::snprintf(text, sizeof(text), kTriangle, parent.c_str());
    return text;
}

TEST_F(Parts, BoundingBoxHoldsTheMeshInTheObjectsOwnFrame) {
    Gob* object = MakeObject("p_tri", Triangle("p_tri"));
    ASSERT_NE(object, nullptr);
    Vector min, max;
    // Returns the stored box as it stands, here still the unit cube an object starts with. Only
    // the updating calls measure the mesh.
    object->GetBoundingBox(&min, &max);
    ExpectClose(min, {0, 0, 0});  // not computed at creation for a model that is no door
    ExpectClose(max, {1, 1, 1});

    object->position = Vector{5, 5, 5};
    object->orientation = kQuarterTurnZ;
    // The triangle is flat, so the top drops from 1 to 0 in z. The new position and turn do not
    // show, because the box is kept in the object's frame; the scale set further down does.
    object->GetUpdatedBoundingBox(&min, &max);
    ExpectClose(min, {0, 0, 0});
    ExpectClose(max, {1, 1, 0});

    object->SetModelFactor(2.0f, 0);
    object->GetUpdatedBoundingBox(&min, &max);
    ExpectClose(max, {2, 2, 0});

    Gob empty("p_empty");
    // With no mesh to measure, the box keeps the inverted values the search starts from. Its
    // minimum lies above its maximum, which a caller can use to recognise an empty box.
    empty.UpdateBoundingBox();
    ExpectClose(empty.boxMin, {10000, 10000, 10000});
    ExpectClose(empty.boxMax, {-10000, -10000, -10000});
}

// When neither sphere holds the other, the result spans from far side to far side. For the spheres
// 4 apart that is 1 + 4 + 1 = 6, so the radius is 3 and the centre lies 3 - 1 = 2 from the first.
// Equal centres need care, since there is no direction to move in.
TEST_F(Parts, SpheresMergeIntoTheSmallestSphereHoldingBoth) {
    struct Case {
        const char* name;
        Vector c1;
        float r1;
        Vector c2;
        float r2;
        Vector centre;
        float radius;
    } cases[] = {
        {"same centre keeps the larger", {1, 1, 1}, 1, {1, 1, 1}, 3, {1, 1, 1}, 3},
        {"inside leaves it unchanged", {0, 0, 0}, 5, {1, 0, 0}, 1, {0, 0, 0}, 5},
        {"touching unit spheres", {0, 0, 0}, 1, {2, 0, 0}, 1, {1, 0, 0}, 2},
        {"apart", {0, 0, 0}, 1, {0, 4, 0}, 1, {0, 2, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first sphere is both input and result, so it is copied out of the constant case.
        Vector centre = c.c1;
        float radius = c.r1;
        MergeSpheres(&centre, &radius, c.c2, c.r2);
        ExpectClose(centre, c.centre);
        EXPECT_NEAR(radius, c.radius, 1e-5f);
    }
}

TEST_F(Parts, BoundingSphereMergesTheMeshSpheresOfTheTree) {
    Gob* object = MakeObject("p_sphere", Triangle("p_sphere"));
    ASSERT_NE(object, nullptr);
    MdlNodeTriMesh* mesh = MdlNode::AsTriMesh(object->FindPart("tri")->node);
    ASSERT_NE(mesh, nullptr);
    Vector centre;
    float radius = 0.0f;
    // The triangle is the only mesh in the tree and the object sits at the origin unscaled, so the
    // merge must give back the mesh's own sphere.
    object->GetBoundingSphere(&centre, &radius);
    EXPECT_NEAR(radius, mesh->radius, 1e-5f);
    ExpectClose(centre, mesh->center);
    // A different factor slot from the one in the box test, and it scales the object as well.
    object->SetModelFactor(2.0f, 1);
    object->GetBoundingSphere(&centre, &radius);
    EXPECT_NEAR(radius, 2.0f * mesh->radius, 1e-5f);
}

// Copies the uploaded bone indices back out. The buffer's size is in bytes and an index takes two,
// hence the halving; each vertex has four indices. If the lock fails the values stay zero.
std::vector<uint16_t> BoneIndices(const MdlNodeSkin* skin) {
    std::vector<uint16_t> values(static_cast<size_t>(veyBufferGetSize(skin->boneIndexBuffer)) / 2);
    const void* data = veyBufferLock(skin->boneIndexBuffer, 0, 0, 24);
    if (data != nullptr) std::memcpy(values.data(), data, values.size() * 2);
    veyBufferUnlock(skin->boneIndexBuffer);
    return values;
}

TEST_F(Parts, SkinBindingResolvesBonesFollowingTheMergedVertexOrder) {
    // The face lists the vertices backwards, so merged vertex 0 is text vertex 2.
    const std::string body =
        "node dummy arm\n  parent p_skin\nendnode\n"
        "node dummy hand\n  parent arm\nendnode\n"
        "node skin body\n  parent p_skin\n  verts 3\n    0 0 0\n    1 0 0\n    0 1 0\n  faces 1\n    2 1 0 1 0 0 0 1\n"
        "  weights 3\n    arm 1.0\n    nobone 1.0\n    HAND 0.5 root 0.5\nendnode\n";
    Gob* object = MakeObject("p_skin", body);
    ASSERT_NE(object, nullptr);
    MdlNodeSkin* skin = MdlNode::AsSkin(object->FindPart("body")->node);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->vertexCount, 3);
    EXPECT_EQ(skin->weights.count, 0);           // emptied once uploaded
    // Binding happens while the object is made, because the bone names of the weights can only be
    // matched against a finished part tree. Parts count from the root: p_skin 0, arm 1, hand 2,
    // body 3.
    EXPECT_EQ(skin->tBoneRefInv.count, 4);       // one per part: p_skin, arm, hand, body
    EXPECT_EQ(skin->boneConstantIndices.count, 4);
    ASSERT_EQ(skin->boneMapCount, 4);
    // Slots in first-met order: merged 0 (text 2) meets hand (part 2), then root (0).
    EXPECT_EQ(skin->boneNodes[0], 2);
    EXPECT_EQ(skin->boneNodes[1], 0);
    EXPECT_EQ(skin->boneNodes[2], 1);
    const std::vector<uint16_t> indices = BoneIndices(skin);
    // Three vertices with four indices each. The indices are slots, not part numbers: the hand is
    // part 2 but has slot 0. Vertex n starts at 4 * n.
    ASSERT_EQ(indices.size(), 12u);
    EXPECT_EQ(indices[0], 0);       // merged 0: hand
    EXPECT_EQ(indices[1], 1);       //           root
    EXPECT_EQ(indices[4], 0xFFFF);  // merged 1: the unknown bone
    EXPECT_EQ(indices[8], 2);       // merged 2: arm

    // A second object of the model finds the node bound and keeps its buffers.
    const int buffer = skin->boneIndexBuffer;
    Gob* second = VeyObjectCreate("p_skin", nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(skin->boneIndexBuffer, buffer);
    EXPECT_EQ(skin->tBoneRefInv.count, 4);
}

TEST_F(Parts, SkinKeepsTheFirstSeventeenBones) {
    std::string body;
    for (int b = 0; b < 18; ++b) body += "node dummy b" + std::to_string(b) + "\n  parent p_bones\nendnode\n";
    body += "node skin body\n  parent p_bones\n  verts 18\n";
    // Each vertex has its own x, so none are merged, and the faces list them in rising order.
    // Merged and text order are therefore the same, and vertex v hangs on bone bv alone.
    for (int v = 0; v < 18; ++v) body += "    " + std::to_string(v) + " 0 " + std::to_string(v % 3) + "\n";
    body += "  faces 6\n";
    for (int f = 0; f < 6; ++f)
        body += "    " + std::to_string(3 * f) + " " + std::to_string(3 * f + 1) + " " + std::to_string(3 * f + 2) +
                " 1 0 0 0 1\n";
    body += "  weights 18\n";
    for (int v = 0; v < 18; ++v) body += "    b" + std::to_string(v) + " 1.0\n";
    body += "endnode\n";
    Gob* object = MakeObject("p_bones", body);
    ASSERT_NE(object, nullptr);
    MdlNodeSkin* skin = MdlNode::AsSkin(object->FindPart("body")->node);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->vertexCount, 18);
    // The bones follow the root in the part list, so slot 0 holds part 1 and slot 16 holds part
    // 17.
    for (int slot = 0; slot < 17; ++slot) EXPECT_EQ(skin->boneNodes[slot], slot + 1) << slot;
    const std::vector<uint16_t> indices = BoneIndices(skin);
    ASSERT_EQ(indices.size(), 72u);
    EXPECT_EQ(indices[16 * 4], 16);
    EXPECT_EQ(indices[17 * 4], 0xFFFF);  // the eighteenth bone has no slot
    // The map goes from part number to slot, the reverse of `boneNodes`. Part 18 is b17, the bone
    // that came too late.
    EXPECT_EQ(skin->boneMap[18], -1);
}

// The meaning of a code depends on the kind of part. Code 100 is one value on a light, three on a
// mesh and nothing on a plain part, while 8, 20 and 36 are the same base fields throughout. The
// value count must match as well.
TEST_F(Parts, ControllerCodesNameFieldsPerPartKind) {
    Part plain(nullptr, nullptr);
    PartLight light(nullptr, nullptr);
    PartTriMesh mesh(nullptr, nullptr);
    PartSkin skin(nullptr, nullptr);
    PartDanglyMesh dangly(nullptr, nullptr);
    struct Case {
        Part* part;
        uint32_t code;
        int count;
        const float* field;  // null: no field
    } cases[] = {
        {&plain, 8, 3, &plain.position.x},
        {&plain, 20, 4, &plain.orientation.w},
        {&plain, 36, 1, &plain.scale},
        {&plain, 76, 3, nullptr},
        {&plain, 100, 1, nullptr},
        {&plain, 8, 1, nullptr},   // a value count that does not fit
        {&plain, 20, 3, nullptr},
        {&plain, 12, 3, nullptr},  // inside the position, but no field starts there
        {&light, 8, 3, &light.position.x},
        {&light, 76, 3, &light.color.x},
        {&light, 88, 1, &light.radius},
        {&light, 96, 1, &light.shadowRadius},
        {&light, 100, 1, &light.verticalDisplacement},
        {&light, 140, 1, &light.multiplier},
        {&light, 128, 1, nullptr},
        {&light, 88, 3, nullptr},
        {&mesh, 36, 1, &mesh.scale},
        {&mesh, 100, 3, &mesh.selfIllumColor.x},
        {&mesh, 128, 1, &mesh.alpha},
        {&mesh, 76, 3, nullptr},
        {&mesh, 140, 1, nullptr},
        {&skin, 128, 1, &skin.alpha},
        {&dangly, 100, 3, &dangly.selfIllumColor.x},
        {&mesh, 0xFFFFFFF0u, 1, nullptr},
        {&light, 4000000, 4, nullptr},
    };
    // The last two rows use codes far beyond any field; the lookup must refuse them without
    // overflow or reading outside its table.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " count " << c.count);
        const ControllerField field = c.part->FindControllerField(c.code, c.count);
        // Addresses are compared, not values, so the field must lie in this very part.
        EXPECT_EQ(field.values, c.field);
        if (c.field != nullptr) {
            EXPECT_EQ(field.count, c.count);
        }
    }
    // The flag sets the quaternion apart from fields that are plain numbers.
    EXPECT_TRUE(plain.FindControllerField(20, 4).orientation);
    EXPECT_FALSE(plain.FindControllerField(8, 3).orientation);
}

// Skipping a trigger also skips what hangs below it, while its siblings are still built.
TEST_F(Parts, TriggerNodesAndTheirSubtreesMakeNoParts) {
    // Trigger nodes come from compiled models; the tree is built by hand here.
    MdlNode root("root");
    auto* zone = new MdlNodeTrigger("zone");
    auto* inside = new MdlNode("inside");
    auto* kept = new MdlNode("kept");
    for (auto [parent, child] : {std::pair<MdlNode*, MdlNode*>{&root, zone}, {zone, inside}, {&root, kept}}) {
        // Both directions are linked by hand, as the model reader would otherwise do it.
        child->parent = parent;
        parent->children.Add(child);
    }
    kept->index = 2;
    Part* tree = BuildPartTree(&root, nullptr, true);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->children.count, 1);
    EXPECT_STREQ(tree->children[0]->GetName(), "kept");
    // The part takes the index stored in its node, so leaving out the trigger does not renumber
    // the parts that remain.
    EXPECT_EQ(tree->children[0]->nodeIndex, 2);
    EXPECT_EQ(FindPartByName(tree, "inside"), nullptr);
    // Goes before the nodes do: the parts point to nodes that are freed when `root` leaves scope.
    delete tree;
}

}  // namespace
