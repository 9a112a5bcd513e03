// Reading tilesets: every record of the fixture tilesets of both layouts, the value rules,
// the warnings and boxes, the refusals, the mended height step and counts, and door and
// sound equality.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "tilesetfixture.h"

namespace {

using krtest::TileSetText;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// The Pond group has 2 x 2 cells and the box names cell 3, counted from 0. Cell 2 is null too, but
// the expected text speaks of cell 3 alone.
constexpr char16_t kPondBoxText[] =
    u"Tile group 'Pond' has no entry for tile #3!\nThe toolset will treat this as a NULL tile, which may or may "
    u"not be what the tileset creator intended.\nPlease inform the tileset creator of this error message.";

std::string Text(const CExoString& text) { return text.Text(); }

// One tile in a tileset of its own: the value rules of single keys.
TileSetText OneTile(const std::vector<std::pair<std::string, std::string>>& keys) {
    TileSetText text;
    // A valid Transition keeps the height step warning away and gives the selector its fallback of
    // 2.5. Tests that need another value overwrite or remove the key.
    text.Section("GENERAL", {{"Name", "tone"}, {"Type", "SET"}, {"Version", "V1.0"}, {"Transition", "2.5"}});
    text.Section("TERRAIN TYPES", {{"Count", "0"}});
    text.Section("TILES", {{"Count", "1"}});
    text.Section("TILE0", keys);
    return text;
}

class TileSetReadTest : public krtest::TileSetTest {};

TEST_F(TileSetReadTest, CurrentLayoutFixtureGivesEveryRecord) {
    WriteSet(TileSetText::Current(), "tfix");
    ModalScript script;
    // The script has to stand before LoadSet, since the box opens during the load; VerifyAllUsed
    // then proves that it did appear.
    script.Box(Match::Exact(kPondBoxText), Match::Exact(u"Error"), plat::ui::IDOK, plat::ui::MB_ICONERROR);
    bool loaded = false;
    auto set = LoadSet("tfix", &loaded);
    ASSERT_TRUE(loaded);
    script.VerifyAllUsed();

    EXPECT_EQ(Text(set->GetResRef()), "tfix");
    // The comparison takes exactly four bytes: "SET" is filled up with a zero byte, which a plain
    // C string comparison would not see.
    EXPECT_EQ(std::string(set->m_sType, 4), std::string("SET\0", 4));
    EXPECT_EQ(std::string(set->m_sVersion, 4), "V1.0");
    EXPECT_EQ(set->m_nDisplayName, -1);
    EXPECT_FLOAT_EQ(set->m_fTransition, 2.5f);
    EXPECT_FLOAT_EQ(set->m_fSelectorHeight, 2.5f) << "no SelectorHeight: the Transition value";
    EXPECT_FALSE(set->m_bInterior);
    EXPECT_TRUE(set->m_bHasHeightTransition);
    EXPECT_EQ(set->m_cEnvMap, CResRef("tfix_env"));
    EXPECT_EQ(Text(set->GetBorder()), "Rock");
    EXPECT_EQ(Text(set->GetDefault()), "Grass");
    EXPECT_EQ(Text(set->m_sFloor), "Grass");
    EXPECT_EQ(set->m_nGrass, 1);
    const float grass[] = {set->m_fGrassDensity, set->m_fGrassHeight, set->m_fAmbientRed, set->m_fAmbientGreen,
                           set->m_fAmbientBlue, set->m_fDiffuseRed, set->m_fDiffuseGreen, set->m_fDiffuseBlue};
    const float expectedGrass[] = {0.5f, 1.25f, 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.8f};
    for (size_t i = 0; i < std::size(grass); ++i) EXPECT_FLOAT_EQ(grass[i], expectedGrass[i]) << i;

    ASSERT_EQ(set->m_lTerrainTypes.size(), 2u);
    EXPECT_EQ(Text(set->m_lTerrainTypes[0]->GetName()), "Grass");
    EXPECT_EQ(set->m_lTerrainTypes[0]->m_nStrRef, 90501);
    EXPECT_EQ(Text(set->m_lTerrainTypes[1]->GetName()), "Rock");
    ASSERT_EQ(set->m_lCrosserTypes.size(), 1u);
    EXPECT_EQ(Text(set->m_lCrosserTypes[0]->GetName()), "Road");
    EXPECT_EQ(set->m_lCrosserTypes[0]->m_nStrRef, 90503);

    ASSERT_EQ(set->m_lTiles.size(), 10u);
    for (size_t i = 0; i < set->m_lTiles.size(); ++i) EXPECT_EQ(set->m_lTiles[i]->m_nTileId, int32_t(i));
    const TTileSetTile& first = *set->m_lTiles[0];
    EXPECT_EQ(Text(first.GetModelString()), "tfix_g");
    EXPECT_EQ(first.m_cWalkMesh, CResRef("tfix_g_wk"));
    EXPECT_EQ(Text(first.GetPathNode()), "A");
    EXPECT_EQ(Text(first.GetVisibilityNode()), "A");
    EXPECT_EQ(Text(first.GetDoorVisibilityNode()), "A");
    EXPECT_EQ(first.m_nOrientation, 90);
    EXPECT_EQ(first.m_nVisibilityOrientation, 90);
    EXPECT_EQ(first.m_nDoorVisibilityOrientation, 90);
    EXPECT_EQ(Text(first.m_sImageMap2D), "mtfix_g");
    const uint8_t lights[] = {first.m_nMainLight1, first.m_nMainLight2, first.m_nSourceLight1, first.m_nSourceLight2,
                              first.m_nAnimLoop1, first.m_nAnimLoop2, first.m_nAnimLoop3};
    const uint8_t expectedLights[] = {1, 0, 0, 3, 0, 1, 0};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(lights[i], expectedLights[i]) << i;
    // Numbered doors are read up to the first gap, so the count is 1 although the text also has a
    // door 2.
    ASSERT_EQ(first.m_lDoors.size(), 1u) << "door 2 follows no door 1";
    EXPECT_EQ(first.m_lDoors[0]->m_nType, 2);
    EXPECT_FLOAT_EQ(first.m_lDoors[0]->m_fX, 5.0f);
    EXPECT_FLOAT_EQ(first.m_lDoors[0]->m_fY, 0.5f);
    // A turn by an angle has w = cos(angle / 2): 180 degrees give cos(90 degrees) = 0 and leave 1
    // or -1 for z. Both signs stand for the same turn, hence the fabs below.
    EXPECT_NEAR(first.m_lDoors[0]->m_qOrientation.w, 0.0f, 1e-6f) << "a half turn";
    EXPECT_NEAR(std::fabs(first.m_lDoors[0]->m_qOrientation.z), 1.0f, 1e-6f) << "about the vertical axis";
    ASSERT_EQ(first.m_lSounds.size(), 2u) << "Type -1 ends the sounds";
    EXPECT_EQ(first.m_lSounds[0]->m_nType, 4);
    EXPECT_FLOAT_EQ(first.m_lSounds[0]->m_fZ, 1.5f);
    EXPECT_EQ(first.m_lSounds[1]->m_nType, 5);

    // Tile 5 has a visibility letter and turn of its own; the door values follow those and not the
    // path letter C and the turn 0.
    const TTileSetTile& fifth = *set->m_lTiles[5];
    EXPECT_EQ(Text(fifth.GetPathNode()), "C");
    EXPECT_EQ(Text(fifth.GetVisibilityNode()), "D");
    EXPECT_EQ(Text(fifth.GetDoorVisibilityNode()), "D");
    EXPECT_EQ(fifth.m_nOrientation, 0);
    EXPECT_EQ(fifth.m_nVisibilityOrientation, 270);
    EXPECT_EQ(fifth.m_nDoorVisibilityOrientation, 270);
    const TTileSetTile& road = *set->m_lTiles[6];
    EXPECT_EQ(Text(road.GetTop()), "Road");
    EXPECT_EQ(Text(road.GetRight()), "");
    EXPECT_EQ(Text(road.GetBottom()), "Road");
    const TTileSetTile& raised = *set->m_lTiles[7];
    EXPECT_EQ(Text(raised.GetTopLeft()), "Rock");
    EXPECT_EQ(raised.m_nTopLeftHeight, 1);
    EXPECT_EQ(raised.m_nTopRightHeight, 1);
    EXPECT_EQ(raised.m_nBottomRightHeight, 0);

    ASSERT_EQ(set->m_lGroups.size(), 1u);
    const TTileGroup& pond = *set->m_lGroups[0];
    EXPECT_EQ(Text(pond.GetName()), "Pond");
    EXPECT_EQ(pond.m_nStrRef, 90504);
    EXPECT_EQ(pond.m_nColumns, 2);
    EXPECT_EQ(pond.m_nRows, 2);
    EXPECT_EQ(pond.m_pTileSet, set.get());
    // Cells without a tile stay in the list as null, so that 2 x 2 cells give four entries and a
    // position still tells the cell.
    const std::vector<TTileSetTile*> members = {set->m_lTiles[8], set->m_lTiles[9], nullptr, nullptr};
    EXPECT_EQ(pond.m_lMembers, members);
    EXPECT_EQ(set->m_lTiles[8]->m_pGroup, &pond);
    EXPECT_EQ(set->m_lTiles[7]->m_pGroup, nullptr);

    // Rock placed level beside Grass turns it to Rock; Grass placed higher beside Rock raises it.
    EXPECT_EQ(set->GetRuleIndex(1, 0, 0, 0), 8);
    // Two terrains and two heights give 2 x 2 x 2 x 2 = 16 entries. The first argument, 1, skips
    // the eight entries of terrain 0 and lands on 8.
    EXPECT_EQ(set->m_pPrimaryRules->GetChangedTerrain(8), 1);
    EXPECT_EQ(set->m_pPrimaryRules->GetChangedHeight(8), 0);
    EXPECT_EQ(set->m_pPrimaryRules->GetChangedTerrain(set->GetRuleIndex(0, 1, 0, 1)), 0);
    EXPECT_EQ(set->m_pPrimaryRules->GetChangedHeight(set->GetRuleIndex(0, 1, 0, 1)), 1);
    // No rule fills entry 0, and -1 stands for no change.
    EXPECT_EQ(set->m_pPrimaryRules->GetChangedTerrain(0), -1);
    EXPECT_EQ(set->m_pSecondaryRules->GetChangedTerrain(set->GetRuleIndex(0, 0, 1, 0)), 1);
    // The eight ungrouped tiles show eight shapes; the grouped tiles add none.
    EXPECT_EQ(set->m_lTileConfigurations.size(), 8u);
    // The Pond complaint comes as a box and not as a line, so the message list stays empty.
    EXPECT_EQ(MessageLines(), "");
}

TEST_F(TileSetReadTest, OlderLayoutWarnsOnEveryLoadAndReadsNoSoundsOrRules) {
    WriteSet(TileSetText::Older(), "toldfix", "\n");
    // Two loads, each with a script of its own: a warning shown just once per run would leave the
    // second script unused.
    for (int load = 0; load < 2; ++load) {
        ModalScript script;
        script.Box(Match::Exact(u"This tileset is of an older layout."), Match::Exact(u"Older tileset"), plat::ui::IDOK,
                   plat::ui::MB_ICONWARNING);
        bool loaded = false;
        auto set = LoadSet("toldfix", &loaded);
        ASSERT_TRUE(loaded);
        script.VerifyAllUsed();
        ASSERT_EQ(set->m_lTerrainTypes.size(), 2u) << "*** ends the list before Sand";
        EXPECT_EQ(Text(set->m_lTerrainTypes[1]->GetName()), "Rock");
        EXPECT_EQ(set->m_lTerrainTypes[1]->m_nStrRef, 0);
        ASSERT_EQ(set->m_lCrosserTypes.size(), 1u);
        ASSERT_EQ(set->m_lTiles.size(), 4u);
        EXPECT_EQ(Text(set->m_lTiles[1]->GetModelString()), "told_r1");
        ASSERT_EQ(set->m_lTiles[1]->m_lDoors.size(), 1u);
        // A quarter turn has w = cos(45 degrees), about 0.707.
        EXPECT_NEAR(set->m_lTiles[1]->m_lDoors[0]->m_qOrientation.w, std::cos(M_PI / 4), 1e-6);
        EXPECT_TRUE(set->m_lTiles[1]->m_lSounds.empty());
        EXPECT_FLOAT_EQ(set->m_fSelectorHeight, 3.0f);
        // Without rules the table is sized for zero terrains, and a look-up in it gives -1 instead
        // of reaching past the end.
        EXPECT_EQ(set->m_pPrimaryRules->GetTerrainCount(), 0);
        EXPECT_EQ(set->m_pPrimaryRules->GetChangedTerrain(0), -1);
        EXPECT_TRUE(set->m_lTileConfigurations.empty());
    }
}

TEST_F(TileSetReadTest, TileKeysFollowTheValueRules) {
    const std::string longText(300, 'm');
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> keys;
        // Both arrays hold the tile's base value, the visibility value and the door visibility
        // value, in this order.
        int orientations[3];
        const char* nodes[3];
    };
    // Defaults pass down a chain from the base value to visibility to door visibility, for turns
    // and letters alike; of a letter value the first character counts, so "Bx" gives B. A missing
    // key inherits, but a present key with a refused value does not: 180 with a visibility of 45
    // gives 180, 0, 0. The turns 45, -90 and 360 are refused and leave 0.
    const Case cases[] = {
        {"45 is no quarter turn", {{"Orientation", "45"}}, {0, 0, 0}, {"", "", ""}},
        {"negative turns are refused", {{"Orientation", "-90"}}, {0, 0, 0}, {"", "", ""}},
        {"360 is refused", {{"Orientation", "360"}}, {0, 0, 0}, {"", "", ""}},
        {"one orientation gives all three", {{"Orientation", "270"}}, {270, 270, 270}, {"", "", ""}},
        {"a refused one keeps the field", {{"Orientation", "180"}, {"VisibilityOrientation", "45"}}, {180, 0, 0}, {"", "", ""}},
        {"the door one defaults to the visibility one",
         {{"Orientation", "90"}, {"VisibilityOrientation", "180"}}, {90, 180, 180}, {"", "", ""}},
        {"one letter gives all three", {{"PathNode", "Bx"}}, {0, 0, 0}, {"B", "B", "B"}},
        {"a visibility letter alone", {{"VisibilityNode", "E"}}, {0, 0, 0}, {"", "E", "E"}},
        {"empty letters resolve to none", {{"PathNode", ""}, {"VisibilityNode", ""}}, {0, 0, 0}, {"", "", ""}},
        {"the door letter alone", {{"PathNode", "F"}, {"DoorVisibilityNode", "G"}}, {0, 0, 0}, {"F", "F", "G"}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new name, so no load can meet the file of an earlier case.
        const std::string resRef = "tone" + std::to_string(number++);
        WriteSet(OneTile(c.keys), resRef);
        auto set = LoadSet(resRef);
        ASSERT_EQ(set->m_lTiles.size(), 1u);
        const TTileSetTile& tile = *set->m_lTiles[0];
        EXPECT_EQ(tile.m_nOrientation, c.orientations[0]);
        EXPECT_EQ(tile.m_nVisibilityOrientation, c.orientations[1]);
        EXPECT_EQ(tile.m_nDoorVisibilityOrientation, c.orientations[2]);
        EXPECT_EQ(Text(tile.GetPathNode()), c.nodes[0]);
        EXPECT_EQ(Text(tile.GetVisibilityNode()), c.nodes[1]);
        EXPECT_EQ(Text(tile.GetDoorVisibilityNode()), c.nodes[2]);
    }

    WriteSet(OneTile({{"Model", longText}, {"ImageMap2D", longText}, {"TopLeftHeight", "70000"},
                      {"TopRightHeight", "1.5"}, {"BottomRightHeight", "abc"}, {"BottomLeftHeight", " -1"},
                      {"MainLight1", "511"}, {"AnimLoop3", "-1"}}),
             "tvalues");
    auto set = LoadSet("tvalues");
    ASSERT_EQ(set->m_lTiles.size(), 1u);
    const TTileSetTile& tile = *set->m_lTiles[0];
    // A resource name holds 16 characters, so the 300 shrink to that.
    EXPECT_EQ(Text(tile.GetModelString()), std::string(16, 'm'));
    // "ImageMap2D=" takes 11 of the 255 characters, leaving 244 for the value.
    EXPECT_EQ(Text(tile.m_sImageMap2D), std::string(255 - 11, 'm')) << "the line is cut at 255 characters";
    // 70000 - 65536 = 4464: the upper bits are dropped and the value is not clamped.
    EXPECT_EQ(tile.m_nTopLeftHeight, int16_t(70000 - 65536)) << "kept in 16 bits";
    EXPECT_EQ(tile.m_nTopRightHeight, 0) << "no integer: the default";
    EXPECT_EQ(tile.m_nBottomRightHeight, 0);
    EXPECT_EQ(tile.m_nBottomLeftHeight, -1) << "blanks around a value are trimmed";
    // Kept in 8 bits: 511 is 0x1FF and -1 is all ones, so both leave 0xFF.
    EXPECT_EQ(tile.m_nMainLight1, 255);
    EXPECT_EQ(tile.m_nAnimLoop3, 255);
}

TEST_F(TileSetReadTest, GeneralFlagsAndSelectorHeight) {
    // Of these texts "1" alone switches a flag on; "true" and "01" do not. An empty or unreadable
    // selector height falls back to the Transition of 2.5 from OneTile.
    const struct { const char* interior; bool expected; const char* selector; float height; } cases[] = {
        {"1", true, "4", 4.0f}, {"true", false, "", 2.5f}, {"01", false, "x", 2.5f}, {"", false, "0.75", 0.75f},
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string resRef = "tgen" + std::to_string(number++);
        WriteSet(OneTile({}).Set("GENERAL", "Interior", c.interior).Set("GENERAL", "HasHeightTransition", c.interior)
                     .Set("GENERAL", "SelectorHeight", c.selector),
                 resRef);
        auto set = LoadSet(resRef);
        EXPECT_EQ(set->m_bInterior, c.expected) << c.interior;
        EXPECT_EQ(set->m_bHasHeightTransition, c.expected) << c.interior;
        EXPECT_FLOAT_EQ(set->m_fSelectorHeight, c.height) << c.selector;
    }
}

TEST_F(TileSetReadTest, ARefusedOrMissingTextLoadsNothing) {
    WriteSet(TileSetText::Current().Set("GENERAL", "Version", "V1.1"), "tnewer");
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 19 bytes before it, the byte itself and 13 after it make 33.
    WriteSetBytes(std::string("[GENERAL]\nType=SET\n\0Version=V1.0\n", 33), "tnul");
    // A line that is neither a section nor a key with a value spoils the whole text, even behind a
    // complete tileset that loads by itself.
    WriteSetBytes(TileSetText::Current().Text() + "[TILE99]\r\njust words\r\n", "tbroken");
    for (const char* resRef : {"tnewer", "tnul", "tbroken", "tmissing", ""}) {
        // Starts as true, so that the false below must come from the load.
        bool loaded = true;
        auto set = LoadSet(resRef, &loaded);
        EXPECT_FALSE(loaded) << resRef;
        EXPECT_TRUE(set->m_lTiles.empty() && set->m_lTerrainTypes.empty()) << resRef;
        // LoadSet assigns the name before loading, so an empty name here shows that a failed load
        // clears it.
        EXPECT_EQ(Text(set->GetResRef()), "") << resRef;
    }
}

TEST_F(TileSetReadTest, AMissingHeightStepLoadsWithAWarningAndGivesLevelZero) {
    // A missing, unreadable or NaN step becomes 0 with a warning, while -2 is kept without one. A
    // level is the height counted in steps: 5.1 / 2.5 = 2.04 gives 2, whereas the steps 0 and -2
    // give level 0.
    const struct { const char* transition; float step; int level; bool warned; } cases[] = {
        {nullptr, 0.0f, 0, true}, {"abc", 0.0f, 0, true}, {"nan", 0.0f, 0, true},
        {"-2", -2.0f, 0, false}, {"2.5", 2.5f, 2, false},
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string resRef = "tstep" + std::to_string(number++);
        TileSetText text = OneTile({});
        // OneTile already has a Transition, so the case of a missing key has to remove it.
        if (c.transition) text.Set("GENERAL", "Transition", c.transition);
        else text.Remove("GENERAL", "Transition");
        WriteSet(text, resRef);
        // Earlier cases left their warnings in the shared list; without clearing, the last two
        // cases would find them and fail.
        messages.Clear();
        bool loaded = false;
        auto set = LoadSet(resRef, &loaded);
        EXPECT_TRUE(loaded);
        EXPECT_FLOAT_EQ(set->m_fTransition, c.step);
        EXPECT_FLOAT_EQ(set->m_fSelectorHeight, c.step) << "the selector falls back to the same step";
        EXPECT_EQ(set->GetHeightLevel(5.1f), c.level);
        EXPECT_EQ(MessageLines().find("\"Transition\"") != std::string::npos, c.warned) << MessageLines();
    }
}

TEST_F(TileSetReadTest, CountsBeyondTheTextAreCutWithAWarning) {
    TileSetText text = TileSetText::Current();
    // Counts are capped by the number of sections whose names begin alike, and a negative count
    // becomes 0. The cap is an upper bound and not the true number: ten tiles are described, yet 1
    // + 10 + 2 + 4 = 17 are made.
    text.Set("TILES", "Count", "100000000").Set("GROUPS", "Count", "2147483647").Set("CROSSER TYPES", "Count", "-4");
    text.Set("PRIMARY RULES", "Count", "99999");
    // A million cells here and a negative column count below: both groups stay in the list, at
    // index 1 and 2, but get no members.
    text.Section("GROUP1", {{"Name", "Huge"}, {"Columns", "1000"}, {"Rows", "1000"}});
    text.Section("GROUP2", {{"Name", "Backwards"}, {"Columns", "-1"}, {"Rows", "2"}});
    WriteSet(text, "thuge");
    ModalScript script;
    script.Box(Match::Exact(kPondBoxText), Match::Any(), plat::ui::IDOK);
    auto set = LoadSet("thuge");
    script.VerifyAllUsed();
    // Sections beginning with TILE: the list, ten tiles, two doors and four sounds.
    EXPECT_EQ(set->m_lTiles.size(), 17u);
    EXPECT_TRUE(set->m_lCrosserTypes.empty());
    ASSERT_EQ(set->m_lGroups.size(), 4u) << "GROUPS and GROUP0 to GROUP2";
    EXPECT_TRUE(set->m_lGroups[1]->m_lMembers.empty());
    EXPECT_EQ(set->m_lGroups[1]->m_nColumns, 0);
    EXPECT_TRUE(set->m_lGroups[2]->m_lMembers.empty());
    const std::string lines = MessageLines();
    for (const char* expected : {"tile count 100000000 is read as 17", "group count 2147483647 is read as 4",
                                 "crosser count -4 is read as 0", "'Huge' has 1000 x 1000 cells",
                                 "'Backwards' has -1 x 2 cells"})
        EXPECT_NE(lines.find(expected), std::string::npos) << expected << "\n" << lines;
}

TEST_F(TileSetReadTest, RulesNamingUnknownTerrainsOrHeightsAreNotStoredAndLaterOnesWin) {
    TileSetText text = TileSetText::Current();
    // Raised to 5 so that rules 2 to 4 below are read after the fixture's own rules 0 and 1.
    text.Set("PRIMARY RULES", "Count", "5");
    text.Section("PRIMARY RULE2", {{"Placed", "Sand"}, {"Adjacent", "Grass"}, {"Changed", "Rock"}});
    // The table knows the heights 0 and 1, so an adjacent height of 2 has no entry to go to.
    text.Section("PRIMARY RULE3", {{"Placed", "Rock"}, {"Adjacent", "Grass"}, {"AdjacentHeight", "2"}, {"Changed", "Grass"}});
    // Replaces rule 0 (Rock beside Grass, level), naming the changed terrain in other letters.
    text.Section("PRIMARY RULE4", {{"Placed", "ROCK"}, {"Adjacent", "grass"}, {"Changed", "Sand"}, {"ChangedHeight", "1"}});
    WriteSet(text, "trules");
    ModalScript script;
    script.Box(Match::Exact(kPondBoxText), Match::Any(), plat::ui::IDOK);
    auto set = LoadSet("trules");
    const TTileSetRule& rules = *set->m_pPrimaryRules;
    // Unknown names are treated by their role: an unknown placed terrain drops the rule, while an
    // unknown changed one is stored as -1 and the rule's height still counts.
    EXPECT_EQ(rules.GetChangedTerrain(set->GetRuleIndex(1, 0, 0, 0)), -1) << "an unknown changed terrain: no change";
    EXPECT_EQ(rules.GetChangedHeight(set->GetRuleIndex(1, 0, 0, 0)), 1);
    // Rule 4 took over entry 8 from rule 0, and rule 1 has the other entry, which makes two.
    EXPECT_EQ(rules.m_lEntries.size(), 2u) << "the rules naming Sand as placed and height 2 are not stored";
    // Valid entries run from 0 to 15; -1 and 16 lie just outside at either end.
    EXPECT_EQ(rules.GetChangedTerrain(-1), -1);
    EXPECT_EQ(rules.GetChangedTerrain(16), -1) << "4 x 2 x 2 entries";
    EXPECT_EQ(TTileSetRule(0).GetChangedTerrain(0), -1);
}

TEST(TileDoorAndSound, EqualityAllowsSmallOffsetsAndHalfTurns) {
    // Just the type, x and one angle vary, so a difference between two doors comes from the value
    // under test.
    auto door = [](int type, float x, float degrees) {
        TTileDoor d;
        d.m_nType = type;
        d.m_fX = x;
        d.m_qOrientation = EulerDegreesToQuaternion(degrees, 0.0f, 0.0f);
        return d;
    };
    // Positions 0.05 apart count as equal and 0.15 apart do not. Turns may differ by 4 degrees but
    // not by 8, and half a turn counts as no difference.
    const struct { TTileDoor a, b; bool equal; const char* what; } cases[] = {
        {door(1, 0, 0), door(1, 0.05f, 0), true, "close positions"},
        {door(1, 0, 0), door(1, 0.15f, 0), false, "positions 0.15 apart"},
        {door(1, 0, 0), door(2, 0, 0), false, "other type"},
        {door(1, 0, 0), door(1, 0, 180), true, "half a turn"},
        {door(1, 0, 0), door(1, 0, 90), false, "a quarter turn"},
        {door(1, 0, 0), door(1, 0, 4), true, "four degrees"},
        {door(1, 0, 0), door(1, 0, 8), false, "eight degrees"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.Equals(c.b), c.equal) << c.what;
        // Asked both ways round, as the tolerance must not depend on which door comes first.
        EXPECT_EQ(c.b.Equals(c.a), c.equal) << c.what;
    }
    TTileDoor copy;
    copy.Assign(cases[0].b);
    EXPECT_TRUE(copy.Equals(cases[0].b));
    // A negative type is refused and the old one stays.
    copy.SetType(-3);
    EXPECT_EQ(copy.m_nType, 1);
    copy.Clear();
    EXPECT_EQ(copy.m_nType, 0);
    // Clear leaves w at 0, which is not the identity turn with its w of 1.
    EXPECT_EQ(copy.m_qOrientation.w, 0.0f);

    TTileSound a, b;
    a.m_nType = b.m_nType = 3;
    a.m_fZ = 1.0f;
    b.m_fZ = 1.09f;
    EXPECT_TRUE(a.Equals(b));
    b.m_fZ = 1.2f;
    EXPECT_FALSE(a.Equals(b));
    // Back to equal positions, so that the type alone makes the difference.
    b.m_fZ = 1.0f;
    b.SetType(4);
    EXPECT_FALSE(a.Equals(b));
}

TEST_F(TileSetReadTest, TerrainAndModelLookupsIgnoreLetterCase) {
    WriteSet(TileSetText::Current(), "tfix");
    ModalScript script;
    script.Box(Match::Exact(kPondBoxText), Match::Any(), plat::ui::IDOK);
    auto set = LoadSet("tfix");
    EXPECT_EQ(set->IndexOfTerrain("GRASS"), 0);
    EXPECT_EQ(set->IndexOfTerrain("rOCK"), 1);
    EXPECT_EQ(set->IndexOfTerrain("Sand"), -1);
    // An empty name gives -1 like an unknown one, the same value that stands for an edge without a
    // crosser.
    EXPECT_EQ(set->IndexOfTerrain(""), -1);
    EXPECT_EQ(set->IndexOfCrosser("road"), 0);
    EXPECT_EQ(set->IndexOfCrosser(""), -1);
    EXPECT_EQ(FindTileByModel(set.get(), "TFIX_P1"), set->m_lTiles[9]) << "grouped tiles included";
    EXPECT_EQ(FindTileByModel(set.get(), "tfix_none"), nullptr);
    EXPECT_EQ(FindTileByModel(nullptr, "tfix_g"), nullptr);
    set->Clear();
    EXPECT_TRUE(set->m_lTiles.empty());
    EXPECT_EQ(Text(set->GetResRef()), "");
    EXPECT_FLOAT_EQ(set->m_fTransition, 2.5f) << "general fields stay";
    EXPECT_EQ(set->m_pPrimaryRules->GetTerrainCount(), 0);
}

}  // namespace
