// Placed tiles: height levels, Assign, floating objects, loops, the light colours and the
// exact sequence of tile-grid calls with flames only where the tile offers places.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "areafixture.h"
#include "support/tilemodels.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace {

TEST(AreaTileLevelTest, HeightLevelsTruncateTowardZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float z, step;
        int32_t level;
    };
    // -7.5 / 5 is -1.5 and gives -1, where rounding down would give -2. A step that is zero,
    // negative, infinite or not a number gives level 0. So does 1e30 / 1e-30, whose quotient fits
    // neither a float nor an int32_t; converting such a value to an integer is undefined in C++.
    const Case cases[] = {{10.0f, 5.0f, 2}, {-7.5f, 5.0f, -1}, {4.9f, 5.0f, 0},  {-0.5f, 5.0f, 0},
                          {12.5f, 2.5f, 5}, {10.0f, 0.0f, 0},  {10.0f, -5.0f, 0}, {10.0f, nan, 0},
                          {10.0f, inf, 0},  {1e30f, 1e-30f, 0}, {nan, 5.0f, 0}};
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.z << " / " << test.step);
        EXPECT_EQ(TAreaTile::HeightLevel(test.z, test.step), test.level);
        TAreaTile tile(nullptr);
        // SetPosition takes the step first, then x, y and z. It returns the same level as
        // HeightLevel and also stores it in the tile.
        EXPECT_EQ(tile.SetPosition(test.step, 1, 2, test.z), test.level);
        EXPECT_EQ(tile.m_nHeightLevel, test.level);
    }
}

// Tiles are placed in a scene that records its calls, so the order of calls and the number of
// flame places are under the test's control.
class AreaTileTest : public krtest::AreaEngineTest {
protected:
    void SetUp() override {
        AreaEngineTest::SetUp();
        if (HasFatalFailure()) return;
        definition.SetModel(CResRef("tplain"));
        definition.m_nTileId = 7;
        definition.m_nMainLight1 = 4;
        definition.m_nMainLight2 = 40;  // no such row: black
        // Source light values name the flame animation to play, so the two flames can be told
        // apart as "3" and "5".
        definition.m_nSourceLight1 = 3;
        definition.m_nSourceLight2 = 5;
        definition.m_nAnimLoop1 = 1;
    }
    void TearDown() override {
        // Tiles in the tests are locals and are gone by now, so no tile is left pointing at this
        // scene.
        scene.reset();
        AreaEngineTest::TearDown();
    }

    TTileSetTile definition;
    std::unique_ptr<krtest::RecordingScene> scene = std::make_unique<krtest::RecordingScene>();
};

TEST_F(AreaTileTest, PlacingRunsTheTileGridCallsInOrder) {
    scene->sourceLightPlaces = 1;
    // Orientation 1, a height step of 2.5, then the position. z = 2.5 is one step, hence height
    // level 1.
    TAreaTile tile(&definition, scene.get(), 1, 2.5f, 5, 15, 2.5f);
    EXPECT_STREQ(tile.m_sModel, "tplain");
    EXPECT_EQ(tile.m_nTileId, 7);
    EXPECT_EQ(tile.m_nHeightLevel, 1);
    EXPECT_EQ(tile.m_pObject, nullptr);
    // Both flames are cleared first, then the places are counted before each flame. With one place
    // the first count allows flame 1, while the second rules out flame 2, so the last call passes
    // null for it. Light row 4 gives the first colour and the absent row 40 gives black.
    EXPECT_EQ(scene->Calls(),
              "AddTile tplain (5 15 2.5) 1 0 null; "
              "SetTileLightColors (5 15 2.5) (0.125 0.25 0.75) (0 0 0); "
              "SetTileSourceLights (5 15 2.5) null null; CountTileSourceLights (5 15 2.5); "
              "SetTileSourceLights (5 15 2.5) sourcelight1 null; CountTileSourceLights (5 15 2.5); "
              "SetTileSourceLights (5 15 2.5) sourcelight1 null");
    ASSERT_NE(tile.m_pSourceLight1, nullptr);
    EXPECT_EQ(tile.m_pSourceLight2, nullptr);  // one place only
    float time = 0.0f, length = 0.0f;
    ASSERT_NE(tile.m_pSourceLight1->GetAnimation("3", &time, &length), nullptr);
    EXPECT_NEAR(time, 1.0f, 1e-3f);  // advanced by one second

    // Source light 1 off: the scene drops the flame before it goes, and none is made again.
    scene->calls.clear();
    tile.m_nSourceLight1 = 0;
    // Changing the field alone does not touch the scene; this call applies the tile's current
    // settings again.
    tile.SetupLightsAndAnimations(scene.get(), nullptr);
    EXPECT_EQ(tile.m_pSourceLight1, nullptr);
    // The flame has to be destroyed as well as taken off the tile, so its name is no longer
    // registered.
    EXPECT_EQ(GobRegistry::Find("sourcelight1"), nullptr);
    // Call 0 sets the colours. The flames are cleared in call 1, so the scene lets go of the old
    // one before it is destroyed.
    EXPECT_EQ(scene->calls[1], "SetTileSourceLights (5 15 2.5) null null");
    EXPECT_EQ(scene->heldSource1, nullptr);

    scene->calls.clear();
    // The flames are taken out before the tile, while the grid cell that holds them still exists.
    tile.RemoveFromScene();
    EXPECT_EQ(scene->Calls(), "SetTileSourceLights (5 15 2.5) null null; RemoveTile (5 15 2.5)");
}

TEST_F(AreaTileTest, FlamesOnlyWhereTheTileGridOffersPlaces) {
    struct Case {
        int places;
        bool first, second;
    };
    // The definition asks for both flames each time, so the number of places alone decides: none,
    // the first, or both.
    for (const Case& test : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}}) {
        SCOPED_TRACE(test.places);
        scene->sourceLightPlaces = test.places;
        // A unique_ptr lets the tile be destroyed inside the loop, where its last scene calls can
        // still be read.
        auto tile = std::make_unique<TAreaTile>(&definition, scene.get(), 0, 2.5f, 5, 5, 0);
        EXPECT_EQ(tile->m_pSourceLight1 != nullptr, test.first);
        EXPECT_EQ(tile->m_pSourceLight2 != nullptr, test.second);
        if (test.second) {
            EXPECT_STREQ(tile->m_pSourceLight2->GetName(), "sourcelight2");
            EXPECT_NE(tile->m_pSourceLight2->GetAnimation("5", nullptr, nullptr), nullptr);
        }
        // The scene and the tile have to agree on the flames, including null where no flame was
        // made.
        EXPECT_EQ(scene->heldSource1, tile->m_pSourceLight1);
        EXPECT_EQ(scene->heldSource2, tile->m_pSourceLight2);
        // A grid tile destroyed while it stands in the scene takes its flames out of it first.
        scene->calls.clear();
        tile.reset();
        if (test.first) {
            EXPECT_EQ(scene->Calls(), "SetTileSourceLights (5 5 0) null null");
        }
        // After the tile is gone the scene must not keep a pointer to its flame.
        EXPECT_EQ(scene->heldSource1, nullptr);
    }
}

TEST_F(AreaTileTest, LoopsPlayWhenOnAndPresentAndStopOtherwise) {
    Gob* looping = VeyObjectCreate("tloop", nullptr, nullptr);
    ASSERT_NE(looping, nullptr);
    // The recording scene hands this object to the tile as the one it placed, so the test can look
    // at the animations directly.
    scene->tileObject = looping;
    definition.m_nAnimLoop1 = 1;
    // Loop 2 is off between two that are on. The model has its animation, so it stays stopped
    // because of the setting.
    definition.m_nAnimLoop2 = 0;
    definition.m_nAnimLoop3 = 1;
    TAreaTile tile(&definition, scene.get(), 0, 2.5f, 5, 5, 0);
    ASSERT_EQ(tile.m_pObject, looping);
    EXPECT_NE(looping->GetAnimation("tiledefault", nullptr, nullptr), nullptr);
    EXPECT_NE(looping->GetAnimation("AnimLoop01", nullptr, nullptr), nullptr);
    EXPECT_EQ(looping->GetAnimation("AnimLoop02", nullptr, nullptr), nullptr);
    EXPECT_NE(looping->GetAnimation("AnimLoop03", nullptr, nullptr), nullptr);
    // Switched off and applied again: stopped.
    tile.m_nAnimLoop1 = 0;
    tile.SetupLightsAndAnimations(scene.get(), nullptr);
    EXPECT_EQ(looping->GetAnimation("AnimLoop01", nullptr, nullptr), nullptr);

    // A model without loop animations keeps them stopped whatever the setting.
    Gob* plain = VeyObjectCreate("tplain", nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    scene->tileObject = plain;
    // The definition still has loops 1 and 3 switched on, since the earlier change was made to the
    // tile. The missing animation is what keeps this model still.
    TAreaTile other(&definition, scene.get(), 0, 2.5f, 15, 5, 0);
    EXPECT_EQ(plain->GetAnimation("AnimLoop01", nullptr, nullptr), nullptr);
}

TEST_F(AreaTileTest, AssignAndFloatingCopies) {
    scene->sourceLightPlaces = 1;
    TAreaTile grid(&definition, scene.get(), 3, 2.5f, 5, 5, 5.0f);
    // A mark on the source tile shows below that Assign leaves the mark behind.
    grid.m_nMark = 4;
    TAreaTile copy(scene.get());
    // Floating state and group are set before Assign, because both belong to the copy and have to
    // survive it.
    copy.m_bFloating = 1;
    TAreaGroup group;
    group.AddTile(&copy);
    // Model, orientation, height level, definition, lights and loops are taken over. Object,
    // flames and scene are not: the copy has no scene afterwards, although it was constructed with
    // one.
    copy.Assign(grid);
    EXPECT_STREQ(copy.m_sModel, "tplain");
    EXPECT_EQ(copy.m_nOrientation, 3);
    EXPECT_EQ(copy.m_nHeightLevel, 2);
    EXPECT_EQ(copy.m_pTileSetTile, &definition);
    EXPECT_EQ(copy.m_nMainLight1, 4);
    EXPECT_EQ(copy.m_nSourceLight1, 3);
    EXPECT_EQ(copy.m_nAnimLoop1, 1);
    EXPECT_EQ(copy.GetMark(), 0);
    EXPECT_EQ(copy.m_pObject, nullptr);
    EXPECT_EQ(copy.m_pScene, nullptr);
    EXPECT_EQ(copy.m_bFloating, 1);
    EXPECT_EQ(copy.m_pGroup, &group);
    EXPECT_EQ(copy.m_pSourceLight1, nullptr);  // not taken from the grid tile

    // Assign left the scene null, so it is set again before the floating object is made.
    copy.m_pScene = scene.get();
    ASSERT_TRUE(copy.MakeFloatingObject());
    ASSERT_NE(copy.m_pObject, nullptr);
    // The object carries a pointer back to its tile, so code that finds the object in the scene
    // can reach the tile.
    EXPECT_EQ(copy.m_pObject->GetUserData(), &copy);
    EXPECT_EQ(copy.m_pObject->scene, scene.get());
    copy.SetPosition(2.5f, 25, 35, 0);
    // Once the object exists, SetPosition moves it along with the tile.
    EXPECT_FLOAT_EQ(copy.m_pObject->position.x, 25.0f);
    const int objects = GobRegistry::Objects().count;
    ASSERT_TRUE(copy.MakeFloatingObject());  // the old object is replaced, not kept
    // An unchanged object count shows that the old object was freed when the new one was made.
    EXPECT_EQ(GobRegistry::Objects().count, objects);

    std::strcpy(copy.m_sModel, "nomodel");
    EXPECT_FALSE(copy.MakeFloatingObject());
    // After a failed load the earlier object is gone too, so the tile holds null and not an object
    // of its former model.
    EXPECT_EQ(copy.m_pObject, nullptr);
    EXPECT_FALSE(grid.MakeFloatingObject());  // not floating
}

}  // namespace

namespace {

// Tiles of fixture tile models in a scene with a real tile grid, under a headless GL view.
class GridTileTest : public krtest::AreaEngineTest {
protected:
    void SetUp() override {
        AreaEngineTest::SetUp();
        if (HasFatalFailure()) return;
        // The view is made before the scene and released last in TearDown, so it is there for the
        // scene's whole life.
        view = std::make_unique<krtest::HeadlessView>();
        ASSERT_TRUE(view->Ready());
        krtest::TileModelOptions bare;
        // Without source markers the model offers the grid no places for flames. Model "tfire"
        // below keeps the default options and offers two.
        bare.sourceMarkers = false;
        WriteFixture("tbare.mdl", krtest::TileModelText("tbare", bare));
        WriteFixture("tfire.mdl", krtest::TileModelText("tfire"));
        scene = Scene::Create("grid");
        scene->CreateTileGrid(32, 32, 0, 1, 10.0f);
    }
    void TearDown() override {
        // The scene is deleted before the base teardown and before the view is released.
        delete scene;
        AreaEngineTest::TearDown();
        view.reset();
    }
    Scene* scene = nullptr;
    std::unique_ptr<krtest::HeadlessView> view;
};

TEST_F(GridTileTest, FlamesStandOnlyOnTilesWithPlacesAndLeaveWithTheTile) {
    TTileSetTile fire, bare;
    fire.SetModel(CResRef("tfire"));
    bare.SetModel(CResRef("tbare"));
    // Both definitions ask for the same two flames, so any difference between the tiles comes from
    // their models.
    for (TTileSetTile* definition : {&fire, &bare}) {
        definition->m_nSourceLight1 = 2;
        definition->m_nSourceLight2 = 9;
    }
    // The definitions are declared before the tiles that point at them, so they are destroyed
    // after them.
    TAreaTile onFire(&fire, scene, 0, 2.5f, 5, 5, 0);
    TAreaTile plain(&bare, scene, 0, 2.5f, 15, 5, 0);
    EXPECT_EQ(scene->CountTileSourceLights(&onFire.m_vPosition), 2);
    ASSERT_NE(onFire.m_pSourceLight1, nullptr);
    ASSERT_NE(onFire.m_pSourceLight2, nullptr);
    EXPECT_NE(onFire.m_pSourceLight2->GetAnimation("9", nullptr, nullptr), nullptr);
    EXPECT_EQ(onFire.m_pSourceLight1->scene, scene);
    EXPECT_EQ(plain.m_pSourceLight1, nullptr);
    EXPECT_EQ(plain.m_pSourceLight2, nullptr);

    onFire.RemoveFromScene();
    EXPECT_EQ(onFire.m_pSourceLight1, nullptr);
    // A cell with no tile has no places, so the count falls from 2 to 0.
    EXPECT_EQ(scene->CountTileSourceLights(&onFire.m_vPosition), 0);
    EXPECT_EQ(GobRegistry::Find("sourcelight1"), nullptr);
    // The tile keeps its definition, position and settings while out of the scene, so adding it
    // again makes new flames.
    onFire.AddToScene();
    EXPECT_EQ(scene->CountTileSourceLights(&onFire.m_vPosition), 2);
    EXPECT_NE(onFire.m_pSourceLight1, nullptr);
    // Both tiles leave the scene here, before the locals go and TearDown deletes the scene.
    onFire.RemoveFromScene();
    plain.RemoveFromScene();
}

}  // namespace
