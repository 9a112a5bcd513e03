// The start location marker on the real engine: both constructors, moving and
// turning, adding to the scene, nothing written to an instance file, and a
// marker whose model is missing.
#include <gtest/gtest.h>

#include <memory>

#include "exobase/resgff.h"
#include "objects/startposition.h"
#include "support/placedfixture.h"
#include "support/placedmodels.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/scene.h"

namespace {

// Runs the start marker instance through three situations: built from a scene alone, built with a
// placement, and built when its model cannot be found. The fixture does not write the marker model
// on its own. A test that wants a scene object calls WriteMarkerModel before it constructs a
// marker, and one that skips the call gets a marker whose SceneObject is null. Most checks set the
// marker's stored Position and Orientation beside those of the engine object, because the two can
// differ.
class StartMarker : public krtest::PlacedObjectTest {
protected:
    void SetUp() override {
        krtest::PlacedObjectTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // a scene would be created on a fixture that is not ready.
        if (HasFatalFailure()) return;
        scene.reset(Scene::Create("start_scene"));
    }
    void TearDown() override {
        // Torn down in the reverse order of SetUp, so the scene is deleted while what the base
        // fixture set up still stands.
        scene.reset();
        krtest::PlacedObjectTest::TearDown();
    }
    void WriteMarkerModel() {
        WriteModel("sol_start", krtest::PlacedModelText("sol_start", krtest::BoxMeshNode("sol_start_pole", "sol_start",
                                                                                         {-0.1f, -0.1f, 0}, {0.1f, 0.1f, 2})));
    }
    static Gob* MarkerObject(TKRStartPositionInstance& marker) { return static_cast<Gob*>(marker.SceneObject); }

    std::unique_ptr<Scene> scene;
};

TEST_F(StartMarker, SceneOnlyConstructorStoresThePlaceholderPlacement) {
    WriteMarkerModel();
    {
        // The inner block ends the marker's life before the counts at the bottom, which therefore
        // see the result of its destructor.
        TKRStartPositionInstance marker(scene.get());
        EXPECT_EQ(marker.Position, (Vector{-1, -1, -1}));
        EXPECT_EQ(marker.Orientation, (Quaternion{0, 0, 0, 0}));
        EXPECT_EQ(marker.OwnerScene, scene.get());
        Gob* object = MarkerObject(marker);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->GetModelName(), "sol_start");
        EXPECT_EQ(object->GetUserTag(), kStartMarkerUserTag);
        EXPECT_EQ(object->GetUserData(), &marker);
        EXPECT_EQ(object->scene, nullptr);  // not shown until added
        EXPECT_EQ(scene->objects.count, 0);
        // The engine object keeps its initial placement, which the getters report.
        EXPECT_EQ(marker.GetPosition(), (Vector{0, 0, 0}));
        // The stored quaternion is all zeros, which is no rotation, while the object starts at the
        // identity. With an object present the getters answer from it.
        EXPECT_EQ(marker.GetOrientation(), (Quaternion{1, 0, 0, 0}));
        EXPECT_EQ(marker.BoundsMax, (Vector{0.1f, 0.1f, 2}));

        marker.AddToScene();
        EXPECT_EQ(object->scene, scene.get());
        marker.SetPosition(4, 5, 6);
        marker.SetOrientation(0, 0, 0, 1);
        EXPECT_EQ(object->position, (Vector{4, 5, 6}));
        EXPECT_EQ(marker.Position, (Vector{4, 5, 6}));
        EXPECT_EQ(marker.GetPosition(), (Vector{4, 5, 6}));
        EXPECT_EQ(marker.GetOrientation(), (Quaternion{0, 0, 0, 1}));
        EXPECT_EQ(marker.Orientation, (Quaternion{0, 0, 0, 1}));

        // The kind's own slots do nothing; the marker is never written.
        marker.RebuildModel();
        EXPECT_EQ(MarkerObject(marker), object);
        EXPECT_EQ(marker.CastTemplate(), nullptr);
        marker.CopyFromTemplate(nullptr);
        CResGFF git;
        CResStruct top;
        ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
        marker.SaveGIT(&git, &top, nullptr, nullptr);
        EXPECT_EQ(git.GetFieldCount(&top), 0u);
    }
    // The marker was added to the scene above, so its destruction has to take the object out of
    // both the registry and the scene's list.
    EXPECT_EQ(GobRegistry::Objects().count, 0);
    EXPECT_EQ(scene->objects.count, 0);
}

TEST_F(StartMarker, PlacingConstructorPlacesTheObjectOnlyWithAScene) {
    WriteMarkerModel();
    // The four numbers after the scene are the quaternion with w first, then come x, y and z of
    // the position.
    TKRStartPositionInstance placed(scene.get(), 1, 0, 0, 0, 12, 13, 0.5f);
    EXPECT_EQ(placed.Position, (Vector{12, 13, 0.5f}));
    EXPECT_EQ(placed.Orientation, (Quaternion{1, 0, 0, 0}));
    ASSERT_NE(MarkerObject(placed), nullptr);
    EXPECT_EQ(MarkerObject(placed)->position, (Vector{12, 13, 0.5f}));
    EXPECT_EQ(MarkerObject(placed)->scene, nullptr);

    // Without a scene the placement reaches only the stored fields: Position becomes 7, 8, 9 while
    // the object stays at the origin, unrotated.
    TKRStartPositionInstance unplaced(nullptr, 0, 0, 0, 1, 7, 8, 9);
    EXPECT_EQ(unplaced.Position, (Vector{7, 8, 9}));
    ASSERT_NE(MarkerObject(unplaced), nullptr);
    EXPECT_EQ(MarkerObject(unplaced)->position, (Vector{0, 0, 0}));
    EXPECT_EQ(MarkerObject(unplaced)->orientation, (Quaternion{1, 0, 0, 0}));
    unplaced.AddToScene();  // no scene to go into
    EXPECT_EQ(MarkerObject(unplaced)->scene, nullptr);
}

TEST_F(StartMarker, MissingMarkerModelLeavesOnlyTheStoredPlacement) {
    TKRStartPositionInstance marker(scene.get());
    EXPECT_EQ(marker.SceneObject, nullptr);
    marker.AddToScene();
    marker.SetVisible(true);
    EXPECT_EQ(scene->objects.count, 0);
    // With no object to ask, the getters fall back to the stored fields, so the placeholder shows
    // here and the setters' values show below.
    EXPECT_EQ(marker.GetPosition(), (Vector{-1, -1, -1}));
    EXPECT_EQ(marker.GetOrientation(), (Quaternion{0, 0, 0, 0}));
    marker.SetPosition(1, 2, 3);
    marker.SetOrientation(0, 1, 0, 0);
    EXPECT_EQ(marker.GetPosition(), (Vector{1, 2, 3}));
    EXPECT_EQ(marker.GetOrientation(), (Quaternion{0, 1, 0, 0}));
    EXPECT_EQ(marker.GetGob(), nullptr);

    TKRStartPositionInstance placed(scene.get(), 1, 0, 0, 0, 5, 5, 5);
    EXPECT_EQ(placed.GetPosition(), (Vector{5, 5, 5}));
}

}  // namespace
