// The sample module's first area read from the packed module with and without a real engine
// scene, its name and tag read alone, and the sample's area presets applied.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "areafixture.h"
#include "module/areafile.h"
#include "module/defaultfile.h"
#include "moduletestkit.h"
#include "plat/testkit/modalscript.h"
#include "support/samplebridgefixture.h"

namespace {

using krtest::TextOf;

class SampleAreaFileTest : public krtest::SampleBridgeTest {
protected:
    void SetUp() override {
        SampleBridgeTest::SetUp();
        if (HasFatalFailure()) return;
        services.AddFolderAlias("SAMPLEMODS", user + "/modules");
        ASSERT_TRUE(services.ResMan().AddEncapsulatedResourceFile(CExoString("SAMPLEMODS:kr_sample")));
    }
    void FreeUsers() override {
        area.reset();
        delete scene;
        scene = nullptr;
        krtest::FreeEngineObjects();
        g_pUndoManager = nullptr;
    }
    void TearDown() override {
        SampleBridgeTest::TearDown();
        view.reset();
    }
    std::unique_ptr<krtest::HeadlessView> view = std::make_unique<krtest::HeadlessView>();
    Scene* scene = Scene::Create("sample");
    TCommand<TArea> undo{nullptr, 8};
    std::unique_ptr<TArea> area;
};

TEST_F(SampleAreaFileTest, TheFirstAreaReadsWithoutAndWithAScene) {
    ASSERT_TRUE(view->Ready());
    g_pUndoManager = &undo;
    EXPECT_EQ(TextOf(ReadAreaName("kr_clearing", 0)), "Sample Clearing");
    EXPECT_EQ(TextOf(ReadAreaTag("kr_clearing")), "KR_CLEARING");

    TArea plain(nullptr, 0, 0, nullptr);
    ASSERT_TRUE(plain.ReadGFF("kr_clearing", false));
    EXPECT_EQ(plain.Width, 6);
    EXPECT_EQ(plain.Height, 6);
    EXPECT_EQ(plain.Natural, 1);
    for (const TAreaTile* tile : plain.m_lTiles) ASSERT_NE(tile, nullptr);
    EXPECT_EQ(plain.GetTile(2, 2)->m_nTileId, 9);
    EXPECT_TRUE(plain.m_lGroups.empty());

    area = std::make_unique<TArea>(scene, 0, 0, nullptr);
    ASSERT_TRUE(area->ReadGFF("kr_clearing", true));
    ASSERT_EQ(area->m_pTileSet->m_lTiles.size(), 25u);
    for (const TAreaTile* tile : area->m_lTiles) {
        ASSERT_NE(tile, nullptr);
        // The animated grass tile stands in the scene as an object of its own.
        if (std::string(tile->m_sModel) == "tsm_g") {
            EXPECT_NE(tile->m_pObject, nullptr);
        }
    }
    EXPECT_STREQ(area->GetTile(3, 3)->m_sModel, "tsm_pond3");
    ASSERT_EQ(area->m_lGroups.size(), 1u);
    EXPECT_EQ(area->m_lGroups[0]->m_lMembers.size(), 4u);
    EXPECT_EQ(area->m_lGroups[0]->m_lMembers[0], area->GetTile(2, 2));
    EXPECT_EQ(area->m_lCodeGrid[0], area->m_pTileSet->IndexOfTerrain("Grass"));
    EXPECT_NE(area->m_pSun, nullptr);
}

// Read again with its scene (a reload of the open area), the area replaces its tiles, and the
// scene keeps no light of the tiles it read before.
TEST_F(SampleAreaFileTest, ASecondReadWithASceneReplacesTheTiles) {
    ASSERT_TRUE(view->Ready());
    g_pUndoManager = &undo;
    area = std::make_unique<TArea>(scene, 0, 0, nullptr);
    for (int read = 0; read < 3; ++read) {
        SCOPED_TRACE(read);
        ASSERT_TRUE(area->ReadGFF("kr_clearing", true));
        for (const TAreaTile* tile : area->m_lTiles) ASSERT_NE(tile, nullptr);
        EXPECT_STREQ(area->GetTile(3, 3)->m_sModel, "tsm_pond3");
        ASSERT_EQ(area->m_lGroups.size(), 1u);
    }
    scene->RefreshStaticGeometry();
}

TEST_F(SampleAreaFileTest, TheSamplePresetsListAndApply) {
    TDefaultFile presets(TDefaultFile::kAreaPresets);
    ASSERT_EQ(presets.Entries().size(), 4u);  // "tsample" is in AreaG and AreaO
    EXPECT_EQ(presets.FindEntry("tsample")->Kind, 1);
    EXPECT_EQ(presets.FindEntry("sample_outdoor")->Kind, 2);
    EXPECT_EQ(presets.FindEntry("sample_dark")->Kind, 3);
    TArea plain(nullptr, 2, 2, nullptr);
    ASSERT_TRUE(presets.GetPreset(&plain, "sample_dark"));
    EXPECT_EQ(plain.Interior, 1);
    EXPECT_EQ(plain.NoRest, 1);
    EXPECT_EQ(plain.LightingScheme, 2);
    EXPECT_EQ(plain.IsNight, 1);
    EXPECT_EQ(plain.ModSpotCheck, -2);
}

}  // namespace
