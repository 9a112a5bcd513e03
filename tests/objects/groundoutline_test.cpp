// Ground outlines over tile scenes on the real engine: flat ground, steps on
// both sides of the height threshold and higher than a cast's head start,
// an object standing over a corner, and corners beyond the geometry.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "objects/polygon.h"
#include "support/groundscene.h"
#include "support/placedfixture.h"
#include "support/placedmodels.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/scene.h"

namespace {

using Points = std::vector<Vector>;

Points Contents(const List<Vector*>& list) {
    Points points;
    for (const Vector* point : list) points.push_back(*point);
    return points;
}

void ExpectPoints(const Points& actual, const Points& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4f) << what << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4f) << what << " point " << i;
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-4f) << what << " point " << i;
    }
}

// A polygon at the position with the corners of a square of side 3 from its origin.
std::unique_ptr<TKRPolygon> Square(Scene* scene, const Vector& at, float cornerZ = 0.0f) {
    auto polygon = std::make_unique<TKRPolygon>(scene, 1, 0, 0, 0, at.x, at.y, at.z);
    for (const Vector& corner : Points{{0, 0, cornerZ}, {3, 0, cornerZ}, {3, 3, cornerZ}, {0, 3, cornerZ}})
        polygon->Vertices.Add(new Vector(corner));
    return polygon;
}

class GroundOutline : public krtest::PlacedObjectTest {
protected:
    void SetUp() override {
        krtest::PlacedObjectTest::SetUp();
        if (HasFatalFailure()) return;
        WriteModel("go_tile", krtest::GroundTileModelText("go_tile"));
        // A crate half a unit high standing on its base.
        WriteModel("go_crate", krtest::PlacedModelText("go_crate", krtest::BoxMeshNode("go_crate_box", "go_crate",
                                                                                         {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0.5f})));
    }
};

TEST_F(GroundOutline, FlatGroundGivesTheCornersJustAboveIt) {
    krtest::GroundScene ground("go_tile", 2, 2);
    auto polygon = Square(ground.Get(), {2, 2, 0});
    CHitInfo query(1, kAllWalkSurfaces, 0);
    polygon->UpdateGroundOutline(ground.Get(), &query);
    const float z = 0.025f;
    ExpectPoints(Contents(polygon->GroundOutline), {{0, 0, z}, {3, 0, z}, {3, 3, z}, {0, 3, z}}, "outline");
    ExpectPoints(Contents(polygon->Vertices), {{0, 0, z}, {3, 0, z}, {3, 3, z}, {0, 3, z}}, "corners");
    EXPECT_EQ(query.mode, 0);
    ExpectPoints({polygon->BoundsMin, polygon->BoundsMax}, {{-0.025f, -0.025f, z}, {3.025f, 3.025f, z}}, "box");
}

TEST_F(GroundOutline, StepsAddAPointJustPastThemWhenHighEnough) {
    struct Case {
        float step;
        bool points;  // whether the step adds outline points
    };
    // Column 1 (x from 10) is raised; the square spans x 8.5 to 11.5.
    for (const Case& c : {Case{0.15f, false}, Case{0.25f, true}, Case{0.5f, true}, Case{1.5f, true}}) {
        krtest::GroundScene ground("go_tile", 2, 2, {0.0f, c.step});
        auto polygon = Square(ground.Get(), {8.5f, 2, 0});
        CHitInfo query(0, kAllWalkSurfaces, 0);
        polygon->UpdateGroundOutline(ground.Get(), &query);
        const float low = 0.025f;
        const float high = c.step + 0.025f;
        Points expected = {{0, 0, low}, {3, 0, high}, {3, 3, high}, {0, 3, low}};
        if (c.points) expected = {{0, 0, low}, {2, 0, high}, {3, 0, high}, {3, 3, high}, {1, 3, low}, {0, 3, low}};
        ExpectPoints(Contents(polygon->GroundOutline), expected, std::to_string(c.step).c_str());
        ExpectPoints(Contents(polygon->Vertices), {{0, 0, low}, {3, 0, high}, {3, 3, high}, {0, 3, low}},
                     std::to_string(c.step).c_str());
    }
}

TEST_F(GroundOutline, ObjectsOverACornerAreLookedThroughForThisOutlineOnly) {
    krtest::GroundScene ground("go_tile", 2, 2);
    std::unique_ptr<Gob> crate(ground.AddObject("go_crate", {5, 5, 0}));
    std::unique_ptr<Gob> other(ground.AddObject("go_crate", {15, 15, 0}));
    ASSERT_NE(crate, nullptr);
    auto polygon = Square(ground.Get(), {5, 5, 0});  // corner 0 under the crate
    CHitInfo query(0, kAllWalkSurfaces, 0);
    query.excluded.Add(other.get());
    polygon->UpdateGroundOutline(ground.Get(), &query);
    EXPECT_NEAR(polygon->Vertices[0]->z, 0.025f, 1e-4f);
    EXPECT_NEAR(polygon->GroundOutline[0]->z, 0.025f, 1e-4f);
    ASSERT_EQ(query.excluded.count, 1);
    EXPECT_EQ(query.excluded[0], other.get());

    // The crate is in the way of the next cast again.
    const float from[3] = {5, 5, 1};
    const float to[3] = {5, 5, -10};
    Vector hit;
    EXPECT_EQ(ground.Get()->HitTest(from, to, &hit, &query), 2);
    EXPECT_NEAR(hit.z, 0.5f, 1e-4f);
}

TEST_F(GroundOutline, CornersBeyondTheGeometryKeepTheirHeight) {
    krtest::GroundScene ground("go_tile", 2, 2);
    auto polygon = Square(ground.Get(), {-1.5f, 5, 0}, 0.7f);  // corners 0 and 3 at x = -1.5
    CHitInfo query(0, kAllWalkSurfaces, 0);
    polygon->UpdateGroundOutline(ground.Get(), &query);
    ExpectPoints(Contents(polygon->Vertices), {{0, 0, 0.7f}, {3, 0, 0.025f}, {3, 3, 0.025f}, {0, 3, 0.7f}}, "corners");

    // No scene at all: every corner keeps its height; no corners: nothing.
    auto lonely = Square(nullptr, {0, 0, 0}, 0.3f);
    lonely->UpdateGroundOutline(nullptr, &query);
    ExpectPoints(Contents(lonely->GroundOutline), {{0, 0, 0.3f}, {3, 0, 0.3f}, {3, 3, 0.3f}, {0, 3, 0.3f}}, "no scene");
    TKRPolygon empty(ground.Get());
    empty.UpdateGroundOutline(ground.Get(), &query);
    EXPECT_EQ(empty.GroundOutline.count, 0);
}

}  // namespace
