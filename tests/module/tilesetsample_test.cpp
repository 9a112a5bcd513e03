// The sample game's two tilesets, read from its key file with its talk table.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "exobase/tlktable.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "services/tlkstrings.h"
#include "tilesetfixture.h"

namespace {

namespace fs = std::filesystem;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class SampleTileSetTest : public krtest::TileSetTest {
protected:
    void SetUp() override {
        TileSetTest::SetUp();
        if (HasFatalFailure()) return;
        const fs::path data = fs::path(KR_SAMPLEGAME_DIR) / "data";
        temp.CreateFolder("install/data");
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), temp.HostPathOf("install/data/" + entry.path().filename().string()));
        ASSERT_TRUE(resman->AddKeyTable("HD0INSTALL:data\\krv_base"));
        ASSERT_TRUE(sampleTalk.OpenFile("HD0INSTALL:data\\dialog"));
        g_pTlkTable = &sampleTalk;
    }
    CTlkTable sampleTalk;
};

TEST_F(SampleTileSetTest, TheCurrentLayoutSampleHasEveryCornerShapeAndItsPieces) {
    bool loaded = false;
    auto set = LoadSet("tsample", &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(std::string(GetTlkString(static_cast<uint32_t>(set->m_nDisplayName)).Text()), "Sample Hills");
    ASSERT_EQ(set->m_lTerrainTypes.size(), 2u);
    EXPECT_EQ(std::string(GetTlkString(static_cast<uint32_t>(set->m_lTerrainTypes[1]->m_nStrRef)).Text()), "Rock");
    ASSERT_EQ(set->m_lCrosserTypes.size(), 1u);
    EXPECT_EQ(std::string(GetTlkString(static_cast<uint32_t>(set->m_lCrosserTypes[0]->m_nStrRef)).Text()), "Road");
    ASSERT_EQ(set->m_lTiles.size(), 25u);
    ASSERT_EQ(set->m_lGroups.size(), 3u);
    EXPECT_EQ(std::string(GetTlkString(static_cast<uint32_t>(set->m_lGroups[0]->m_nStrRef)).Text()), "Pond");
    EXPECT_EQ(set->m_lGroups[0]->m_lMembers.size(), 4u);
    EXPECT_EQ(set->m_lTiles[0]->m_lDoors.size(), 1u);
    // Water makes a sound, grass and rock none: only the pond's first tile carries one, at the
    // middle of the group.
    for (const TTileSetTile* tile : set->m_lTiles) {
        const std::string model = tile->m_cModel.CopyToString().Text();
        const bool pond = model == "tsm_pond0";
        ASSERT_EQ(tile->m_lSounds.size(), pond ? 1u : 0u) << model;
        if (pond) {
            EXPECT_EQ(tile->m_lSounds[0]->m_nType, 4);
        }
    }
    EXPECT_FLOAT_EQ(set->m_fTransition, 2.5f);
    EXPECT_EQ(std::string(GetTileSetDefaultAreaProperties("tsample").Text()), "sample_outdoor");
    // Every corner combination of the two terrains, in every rotation, can be shown.
    for (int corners = 0; corners < 16; ++corners) {
        TTileDescriptor wanted = {};
        for (int i = 0; i < 4; ++i) wanted[2 * i] = static_cast<int16_t>((corners >> i) & 1);
        for (int i = 8; i < 12; ++i) wanted[i] = -1;
        EXPECT_TRUE(set->HasTileConfiguration(wanted)) << corners;
        set->FindCandidates(wanted);
        EXPECT_GE(set->GetCandidateCount(), 1u) << corners;
    }
    // Every shape of corners raised one step on open grass, in every rotation (all four raised is
    // the flat tile one step up), so that any corner of open ground can be raised and lowered.
    for (int raised = 0; raised < 15; ++raised) {
        TTileDescriptor wanted = {};
        for (int i = 0; i < 4; ++i) wanted[2 * i + 1] = static_cast<int16_t>((raised >> i) & 1);
        for (int i = 8; i < 12; ++i) wanted[i] = -1;
        EXPECT_TRUE(set->HasTileConfiguration(wanted)) << "raised corners " << raised;
    }
    EXPECT_EQ(set->m_lTileConfigurations.size(), 13u) << "six corner shapes, three roads, four raised tiles";
    // Rock beside higher Grass lowers it; raised Grass beside Rock turns it to Grass. Level Rock
    // beside Grass has its tiles and changes nothing.
    EXPECT_EQ(set->m_pPrimaryRules->GetChangedTerrain(set->GetRuleIndex(1, 0, 1, 0)), 0);
    EXPECT_EQ(set->m_pPrimaryRules->GetChangedHeight(set->GetRuleIndex(1, 0, 1, 0)), 0);
    EXPECT_EQ(set->m_pPrimaryRules->GetChangedTerrain(set->GetRuleIndex(0, 1, 0, 1)), 0);
    EXPECT_EQ(set->m_pPrimaryRules->GetChangedTerrain(set->GetRuleIndex(1, 0, 0, 0)), -1);
}

TEST_F(SampleTileSetTest, TheOlderLayoutSampleWarnsAndBothAreListed) {
    ModalScript script;
    script.Box(Match::Contains(u"older layout"), Match::Exact(u"Older tileset layout"), plat::ui::IDOK,
               plat::ui::MB_ICONWARNING);
    bool loaded = false;
    auto set = LoadSet("toldset", &loaded);
    ASSERT_TRUE(loaded);
    script.VerifyAllUsed();
    EXPECT_EQ(set->m_lTerrainTypes.size(), 2u);
    EXPECT_EQ(set->m_lCrosserTypes.size(), 1u);
    ASSERT_EQ(set->m_lTiles.size(), 5u);
    EXPECT_EQ(set->m_lTiles[2]->m_lDoors.size(), 1u);
    // A new area's rim of Rock around Grass needs, in every rotation, a corner cell with three
    // Rock corners, an edge cell with two side by side, the open cell and, one cell wide, all four.
    for (int corners : {0b0000, 0b0011, 0b0110, 0b1100, 0b1001, 0b0111, 0b1110, 0b1101, 0b1011, 0b1111}) {
        TTileDescriptor wanted = {};
        for (int i = 0; i < 4; ++i) wanted[2 * i] = static_cast<int16_t>((corners >> i) & 1);
        for (int i = 8; i < 12; ++i) wanted[i] = -1;
        set->FindCandidates(wanted);
        EXPECT_GE(set->GetCandidateCount(), 1u) << "Rock corners " << corners;
    }

    plat::rtl::TStringList names, resRefs;
    names.SetSorted(true);
    ListTileSets(&names, &resRefs);
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(plat::rtl::ToAnsi(names[0]), "Old Sample Hills");
    EXPECT_EQ(plat::rtl::ToAnsi(resRefs[0]), "toldset");
    EXPECT_EQ(plat::rtl::ToAnsi(names[1]), "Sample Hills");
    EXPECT_EQ(plat::rtl::ToAnsi(resRefs[1]), "tsample");
}

}  // namespace
