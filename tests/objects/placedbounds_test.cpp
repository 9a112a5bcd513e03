// The model box of a placed object over real engine objects: nested mesh
// parts under a scaled root, placed and turned, against bounds worked out by
// hand; models without meshes and damaged mesh boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "objects/placedbase.h"
#include "placedtestkind.h"
#include "support/placedfixture.h"
#include "support/placedmodels.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/part.h"

namespace {

using krtest::BoxMeshNode;
using krtest::DummyNode;
using krtest::PlacedModelText;

void ExpectNear(const Vector& actual, const Vector& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

MdlNodeTriMesh* MeshNode(Gob* object, const char* part) {
    Part* found = object->FindPart(part);
    return found != nullptr ? MdlNode::AsTriMesh(found->node) : nullptr;
}

class PlacedBounds : public krtest::PlacedObjectTest {
protected:
    void SetUp() override {
        krtest::PlacedObjectTest::SetUp();
        if (HasFatalFailure()) return;
        // Root scale 2. Mesh "outer" at (1, 0, 0), scale 1.5, box (-1, -1, 0)..(1, 1, 1).
        // Mesh "inner" below it at (0, 2, 0), a quarter turn about +Z, scale 0.5,
        // box (0, 0, 0)..(2, 1, 1).
        const std::string body =
            BoxMeshNode("outer", "pd_nested", {-1, -1, 0}, {1, 1, 1}, "  position 1 0 0\n  scale 1.5\n") +
            BoxMeshNode("inner", "outer", {0, 0, 0}, {2, 1, 1},
                        "  position 0 2 0\n  orientation 0 0 1 1.5707963\n  scale 0.5\n");
        WriteModel("pd_nested", PlacedModelText("pd_nested", body, "  scale 2\n"));
        WriteModel("pd_empty", PlacedModelText("pd_empty", DummyNode("pd_empty_a", "pd_empty") +
                                                                DummyNode("pd_empty_b", "pd_empty_a")));
    }
};

TEST_F(PlacedBounds, NestedMeshesUnderAScaledRootInTheObjectsFrame) {
    ModelKind object("pd_nested");
    ASSERT_NE(object.Object(), nullptr);
    // Scale 2 down the tree: outer 3, inner 1.5; positions (2, 0, 0) and (2, 6, 0).
    ExpectNear(object.BoundsMin, {-1, -3, 0}, "unplaced min");
    ExpectNear(object.BoundsMax, {5, 9, 3}, "unplaced max");

    // Placing and turning the object leaves its own-frame box as it was.
    const float s = std::sqrt(0.5f);
    object.SetPosition(10, 20, 0.5f);
    object.SetOrientation(s, 0, 0, s);
    object.UpdateBoundingBox();
    ExpectNear(object.BoundsMin, {-1, -3, 0}, "placed min");
    ExpectNear(object.BoundsMax, {5, 9, 3}, "placed max");

    // ScaleX 2 doubles the overall scale; TranslateX 1 shifts the model in the
    // object's frame: outer (-1, -6, 0)..(11, 6, 6), inner (2, 12, 0)..(5, 18, 3).
    const float transform[10] = {2, 1, 1, 0, 0, 0, 1, 0, 0, 1};
    object.SetVisualTransform(transform);
    ExpectNear(object.BoundsMin, {-1, -6, 0}, "transformed min");
    ExpectNear(object.BoundsMax, {11, 18, 6}, "transformed max");
}

TEST_F(PlacedBounds, NoMeshKeepsTheOldBounds) {
    ModelKind object("pd_empty");
    object.BoundsMin = {-7, -7, -7};
    object.BoundsMax = {7, 7, 7};
    ASSERT_NE(object.Object(), nullptr);
    EXPECT_EQ(object.BoundsMin, (Vector{-7, -7, -7}));
    EXPECT_EQ(object.BoundsMax, (Vector{7, 7, 7}));

    ModelKind missing("pd_missing");
    missing.BoundsMax = {1, 2, 3};
    EXPECT_EQ(missing.GetGob(), nullptr);
    EXPECT_EQ(missing.BoundsMax, (Vector{1, 2, 3}));
}

TEST_F(PlacedBounds, TheRootsOwnMeshIsNotMeasured) {
    const std::string text = "newmodel pd_rootmesh\nbeginmodelgeom pd_rootmesh\n" +
                             BoxMeshNode("pd_rootmesh", "NULL", {-50, -50, -50}, {50, 50, 50}) +
                             BoxMeshNode("leaf", "pd_rootmesh", {0, 0, 0}, {1, 2, 3}) +
                             "endmodelgeom pd_rootmesh\ndonemodel pd_rootmesh\n";
    WriteModel("pd_rootmesh", text);
    ModelKind object("pd_rootmesh");
    ASSERT_NE(object.Object(), nullptr);
    ASSERT_NE(object.Object()->rootPart->AsTriMesh(), nullptr);
    ExpectNear(object.BoundsMin, {0, 0, 0}, "min");
    ExpectNear(object.BoundsMax, {1, 2, 3}, "max");
}

TEST_F(PlacedBounds, DamagedBoxesAndOddScalesNeverSpoilTheBounds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ModelKind object("pd_nested");
    Gob* made = object.Object();
    ASSERT_NE(made, nullptr);
    MdlNodeTriMesh* inner = MeshNode(made, "inner");
    MdlNodeTriMesh* outer = MeshNode(made, "outer");
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(outer, nullptr);

    // A NaN box is passed over: the outer mesh alone makes the box.
    inner->bmin = {nan, 0, 0};
    object.UpdateBoundingBox();
    ExpectNear(object.BoundsMin, {-1, -3, 0}, "nan min");
    ExpectNear(object.BoundsMax, {5, 3, 3}, "nan max");

    // Inverted corners span the same box as the right ones.
    inner->bmin = {0, 0, 0};
    outer->bmin = {1, 1, 1};
    outer->bmax = {-1, -1, 0};
    object.UpdateBoundingBox();
    ExpectNear(object.BoundsMin, {-1, -3, 0}, "inverted min");
    ExpectNear(object.BoundsMax, {5, 9, 3}, "inverted max");

    // Zero and negative part scales give finite boxes.
    made->FindPart("outer")->scale = -1.0f;
    object.UpdateBoundingBox();
    ExpectNear(object.BoundsMin, {0, -6, -2}, "negative min");
    ExpectNear(object.BoundsMax, {4, 2, 0}, "negative max");
    made->FindPart("outer")->scale = 0.0f;
    object.UpdateBoundingBox();
    ExpectNear(object.BoundsMin, {2, 0, 0}, "zero min");
    ExpectNear(object.BoundsMax, {2, 0, 0}, "zero max");
}

}  // namespace
