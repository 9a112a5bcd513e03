// The area file: every field written in order with its type and read back without scene, the
// readers' defaults for absent and wrongly typed fields, tile lists shorter and longer than the
// grid, the read faults (bad tile ids, bad sizes, unreadable resources), the placeholder of an
// empty cell, the read with a scene, and the area's name and tag read alone.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>
#include <functional>
#include <string>

#include "areaeditfixture.h"
#include "exobase/resgff.h"
#include "module/areafile.h"
#include "moduletestkit.h"
#include "plat/testkit/modalscript.h"

namespace {

using krtest::TextOf;

// Adds a trip through the disk to the edit fixture. WriteArea builds a file field by field, so a
// test can hand the reader input that an area's own writer would not produce, and Read loads it by
// resource name into a fresh area.
class AreaFileTest : public krtest::AreaEditTest {
protected:
    std::string PathOf(const std::string& name) const { return temp.PathOf("areafix/" + name + ".are"); }
    // Writes "<name>.are" with the fields the builder adds and rescans the folder source.
    void WriteArea(const std::string& name, const std::function<void(CResGFF&, CResStruct&)>& build,
                   const char* fileType = "ARE ") {
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateFile(&top, fileType, "V3.2"));
        build(gff, top);
        ASSERT_TRUE(gff.WriteFile(PathOf(name).c_str()));
        // The area is read back by resource name, not by path, so the folder must be rescanned
        // after the file is written. Tests that write the same name again in a loop rely on this
        // too.
        ASSERT_TRUE(resman->RefreshResourceDirectory("AREAFIX:"));
    }
    // A tile list of `count` elements with ids 0, 1, 2, ... and the given orientation.
    static void TileList(CResGFF& gff, CResStruct& top, int count, int orientation = 0) {
        // The height is the element's own index, so a test can tell from a tile's level which
        // element it came from, while the ids wrap round after 5.
        CResList list;
        gff.AddList(&list, &top, "Tile_List");
        for (int i = 0; i < count; ++i) {
            CResStruct element;
            gff.AddListElement(&element, &list, 1);
            gff.SetInt(&element, i % 6, "Tile_ID");
            gff.SetInt(&element, orientation, "Tile_Orientation");
            gff.SetInt(&element, i, "Tile_Height");
        }
    }
    std::unique_ptr<TArea> Read(const std::string& name, bool withScene, bool* result = nullptr) {
        // The area starts at 0 x 0 with no tiles, so a grid found afterwards can only come from
        // the read. It is returned even when the read fails, which lets a test check that nothing
        // was changed.
        auto read = std::make_unique<TArea>(withScene ? &scene : nullptr, 0, 0, nullptr);
        const bool ok = read->ReadGFF(name.c_str(), withScene);
        if (result != nullptr) *result = ok;
        return read;
    }
};

TEST_F(AreaFileTest, EveryFieldIsWrittenInOrderWithItsTypeAndReadBackWithoutScene) {
    MakeArea(3, 2);
    Fill(0);
    TArea& a = *area;
    // The version starts at 4 so that the three later stages can be told apart: 4 stays in memory,
    // the file gets 5, and a second write of the area read back gives 6.
    a.ID = 7; a.Creator_ID = 9; a.Version = 4; a.Tag = "KR_FIELD"; a.ResRef = CResRef("kr_field");
    a.Name.AddString(0, "Field"); a.Name.StrRef = 90770; a.Comments = "two\nlines";
    a.m_lExpansions.push_back(new TExpansion);
    a.m_lExpansions.back()->ID = 3;
    a.m_lExpansions.back()->Name.AddString(2, "Second");
    a.m_lExpansions.push_back(new TExpansion);
    a.m_lExpansions.back()->ID = 1;
    // These three share the one Flags field of the file: Interior and Natural set with Underground
    // clear make 5, that is bits 1 and 4.
    a.Interior = 1; a.Underground = 0; a.Natural = 1;
    a.ModSpotCheck = -2; a.ModListenCheck = 3;
    // The six colours all differ, so a moon colour written to a sun field, or an ambient one to a
    // diffuse field, shows up below.
    a.MoonAmbientColor = 0x010203; a.MoonDiffuseColor = 0x040506; a.MoonFogAmount = 7; a.MoonFogColor = 0x080900;
    a.MoonShadows = 1; a.SunAmbientColor = 0x0A0B0C; a.SunDiffuseColor = 0x0D0E0F; a.SunFogAmount = 11;
    a.SunFogColor = 0x101112; a.SunShadows = 1; a.IsNight = 1; a.LightingScheme = 2; a.ShadowOpacity = 65;
    a.FogClipDist = 33.5f; a.SkyBox = 4; a.DayNightCycle = 0; a.ChanceRain = 20; a.ChanceSnow = 30;
    a.ChanceLightning = 40; a.WindPower = 2; a.LoadScreenID = 513; a.PlayerVsPlayer = 2; a.NoRest = 1;
    a.OnEnter = CResRef("kr_enter"); a.OnExit = CResRef("kr_exit"); a.OnHeartbeat = CResRef("kr_beat");
    a.OnUserDefined = CResRef("kr_user");
    // Row 1, column 2 is the last cell of the 3 x 2 grid, 1 * 3 + 2 = 5, and so element 5 of the
    // written tile list.
    TAreaTile* raised = a.GetTile(1, 2);
    raised->m_nHeightLevel = 3; raised->m_nOrientation = 2; raised->m_nTileId = 5;
    raised->m_nMainLight1 = 11; raised->m_nMainLight2 = 12; raised->m_nSourceLight1 = 13; raised->m_nSourceLight2 = 14;
    raised->m_nAnimLoop1 = 0; raised->m_nAnimLoop2 = 1; raised->m_nAnimLoop3 = 0;
    ASSERT_TRUE(a.WriteGFF(PathOf("kr_field").c_str()));
    EXPECT_EQ(a.Version, 4u);  // the area's own version stays
    ASSERT_TRUE(resman->RefreshResourceDirectory("AREAFIX:"));

    {
        CResGFF gff(2012, "ARE ", CResRef("kr_field"));
        ASSERT_TRUE(gff.IsLoaded());
        CResStruct top;
        ASSERT_TRUE(gff.GetTopLevelStruct(&top));
        const char* const order[] = {
            "ID", "Creator_ID", "Version", "Tag", "Name", "ResRef", "Comments", "Expansion_List", "Flags",
            "ModSpotCheck", "ModListenCheck", "MoonAmbientColor", "MoonDiffuseColor", "MoonFogAmount",
            "MoonFogColor", "MoonShadows", "SunAmbientColor", "SunDiffuseColor", "SunFogAmount", "SunFogColor",
            "SunShadows", "IsNight", "LightingScheme", "ShadowOpacity", "FogClipDist", "SkyBox", "DayNightCycle",
            "ChanceRain", "ChanceSnow", "ChanceLightning", "WindPower", "LoadScreenID", "PlayerVsPlayer", "NoRest",
            "Width", "Height", "OnEnter", "OnExit", "OnHeartbeat", "OnUserDefined", "Tileset", "Tile_List"};
        // The counts are compared first and end the test if they differ, so an additional or
        // missing field is caught and the loop asks only for labels that exist.
        ASSERT_EQ(gff.GetFieldCount(&top), std::size(order));
        for (uint32_t i = 0; i < std::size(order); ++i) EXPECT_STREQ(gff.GetFieldLabel(&top, i), order[i]) << i;
        bool found = false;
        // Each getter finds only a field of its own type.
        const struct { const char* label; int64_t value; char type; } fields[] = {
            {"ID", 7, 'i'}, {"Creator_ID", 9, 'i'}, {"Version", 5, 'd'}, {"Flags", 5, 'd'},
            {"ModSpotCheck", -2, 'i'}, {"ModListenCheck", 3, 'i'}, {"MoonAmbientColor", 0x010203, 'd'},
            {"MoonDiffuseColor", 0x040506, 'd'}, {"MoonFogAmount", 7, 'b'}, {"MoonFogColor", 0x080900, 'd'},
            {"MoonShadows", 1, 'b'}, {"SunAmbientColor", 0x0A0B0C, 'd'}, {"SunDiffuseColor", 0x0D0E0F, 'd'},
            {"SunFogAmount", 11, 'b'}, {"SunFogColor", 0x101112, 'd'}, {"SunShadows", 1, 'b'}, {"IsNight", 1, 'b'},
            {"LightingScheme", 2, 'b'}, {"ShadowOpacity", 65, 'b'}, {"SkyBox", 4, 'b'}, {"DayNightCycle", 0, 'b'},
            {"ChanceRain", 20, 'i'}, {"ChanceSnow", 30, 'i'}, {"ChanceLightning", 40, 'i'}, {"WindPower", 2, 'i'},
            {"LoadScreenID", 513, 'w'}, {"PlayerVsPlayer", 2, 'b'}, {"NoRest", 1, 'b'}, {"Width", 3, 'i'},
            {"Height", 2, 'i'},
        };
        for (const auto& field : fields) {
            SCOPED_TRACE(field.label);
            int64_t value = 0;
            // The letters choose the getter: i for int, d for dword, w for word and b, through the
            // default, for byte. A value stored under another type fails on the found flag.
            switch (field.type) {
                case 'i': value = gff.GetInt(&top, field.label, found); break;
                case 'd': value = gff.GetDword(&top, field.label, found); break;
                case 'w': value = gff.GetWord(&top, field.label, found); break;
                default: value = gff.GetByte(&top, field.label, found); break;
            }
            // The flag matters most for DayNightCycle, whose expected 0 looks the same as the
            // value the variable starts with.
            EXPECT_TRUE(found);
            EXPECT_EQ(value, field.value);
        }
        EXPECT_FLOAT_EQ(gff.GetFloat(&top, "FogClipDist", found), 33.5f);
        EXPECT_EQ(TextOf(gff.GetResRef(&top, "ResRef", found).CopyToString()), "kr_field");
        EXPECT_EQ(TextOf(gff.GetResRef(&top, "Tileset", found).CopyToString()), "tfix");
        EXPECT_EQ(TextOf(gff.GetString(&top, "Tag", found)), "KR_FIELD");
        CResList tiles;
        ASSERT_TRUE(gff.GetList(&tiles, &top, "Tile_List"));
        ASSERT_EQ(gff.GetListCount(&tiles), 6u);
        CResStruct element;
        // Element 5 is the tile changed above, so the values below differ from those of the cells
        // Fill left alone.
        ASSERT_TRUE(gff.GetListElement(&element, &tiles, 5));
        // Tile elements carry struct ID 1, independent of the tile's id, which is 5 here.
        EXPECT_EQ(gff.GetStructID(&element), 1u);
        EXPECT_EQ(gff.GetInt(&element, "Tile_ID", found), 5);
        EXPECT_EQ(gff.GetInt(&element, "Tile_Height", found), 3);
        EXPECT_EQ(gff.GetByte(&element, "Tile_SrcLight2", found), 14);
        CResList expansions;
        ASSERT_TRUE(gff.GetList(&expansions, &top, "Expansion_List"));
        ASSERT_EQ(gff.GetListCount(&expansions), 2u);
        ASSERT_TRUE(gff.GetListElement(&element, &expansions, 0));
        // The first expansion has 3 in its own ID field, yet its struct ID is 0: the two are
        // separate numbers.
        EXPECT_EQ(gff.GetStructID(&element), 0u);
    }

    bool ok = false;
    // Without a scene the read still restores the fields and the tiles' numbers, but it loads no
    // tileset, so the checks below expect tiles that have no tileset tile behind them.
    auto back = Read("kr_field", false, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back->ID, 7);
    EXPECT_EQ(back->Creator_ID, 9);
    EXPECT_EQ(back->Version, 5u);
    EXPECT_EQ(TextOf(back->Tag), "KR_FIELD");
    EXPECT_EQ(back->Name.StrRef, 90770u);
    CExoString name;
    EXPECT_TRUE(back->Name.GetString(0, name));
    EXPECT_EQ(TextOf(name), "Field");
    EXPECT_EQ(TextOf(back->Comments), "two\nlines");
    ASSERT_EQ(back->m_lExpansions.size(), 2u);
    EXPECT_EQ(back->m_lExpansions[0]->ID, 3);
    EXPECT_TRUE(back->m_lExpansions[0]->Name.GetString(2, name));
    EXPECT_EQ(TextOf(name), "Second");
    EXPECT_EQ(back->m_lExpansions[1]->ID, 1);
    EXPECT_EQ(back->Interior, 1);
    EXPECT_EQ(back->Underground, 0);
    EXPECT_EQ(back->Natural, 1);
    EXPECT_EQ(back->ModSpotCheck, -2);
    EXPECT_EQ(back->MoonFogColor, 0x080900u);
    EXPECT_EQ(back->SunFogAmount, 11);
    EXPECT_EQ(back->IsNight, 1);
    EXPECT_EQ(back->LightingScheme, 2);
    EXPECT_EQ(back->ShadowOpacity, 65);
    EXPECT_FLOAT_EQ(back->FogClipDist, 33.5f);
    EXPECT_EQ(back->SkyBox, 4);
    EXPECT_EQ(back->DayNightCycle, 0);
    EXPECT_EQ(back->ChanceLightning, 40);
    EXPECT_EQ(back->LoadScreenID, 513);
    EXPECT_EQ(back->PlayerVsPlayer, 2);
    EXPECT_EQ(back->NoRest, 1);
    EXPECT_EQ(back->Width, 3);
    EXPECT_EQ(back->Height, 2);
    // A cell is 10 units wide, so 3 columns reach to 30 and 2 rows to 20.
    EXPECT_EQ(back->GetMaxX(), 30);
    EXPECT_EQ(back->GetMaxY(), 20);
    EXPECT_EQ(TextOf(back->OnUserDefined.CopyToString()), "kr_user");
    EXPECT_EQ(TextOf(back->ResRef.CopyToString()), "kr_field");
    ASSERT_NE(back->m_pTileSet, nullptr);
    EXPECT_EQ(TextOf(back->m_pTileSet->CResHelper<CResSET, 2013>::GetResRef().CopyToString()), "tfix");
    EXPECT_TRUE(back->m_pTileSet->m_lTiles.empty());  // no tileset data without scene
    const TAreaTile* tile = back->GetTile(1, 2);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->m_nTileId, 5);
    EXPECT_EQ(tile->m_nOrientation, 2);
    EXPECT_EQ(tile->m_nHeightLevel, 3);
    EXPECT_EQ(tile->m_pTileSetTile, nullptr);
    EXPECT_EQ(tile->m_nSourceLight1, 13);
    EXPECT_EQ(tile->m_nAnimLoop2, 1);
    // The position is derived from the cell, not stored in the file: the centre of column 2 is 10
    // * 2 + 5 = 25 and that of row 1 is 10 * 1 + 5 = 15.
    EXPECT_FLOAT_EQ(tile->GetPosition().x, 25.0f);
    EXPECT_FLOAT_EQ(tile->GetPosition().y, 15.0f);
    EXPECT_TRUE(back->m_lGroups.empty());
    // Written back unchanged, except the version that goes one up.
    ASSERT_TRUE(back->WriteGFF(PathOf("kr_again").c_str()));
    ASSERT_TRUE(resman->RefreshResourceDirectory("AREAFIX:"));
    auto again = Read("kr_again", false);
    EXPECT_EQ(again->Version, 6u);
    // The second light and third animation loop were not checked after the first read; here they
    // have to survive two writes and two reads.
    EXPECT_EQ(again->GetTile(1, 2)->m_nMainLight2, 12);
    EXPECT_EQ(again->GetTile(1, 2)->m_nAnimLoop3, 0);
}

TEST_F(AreaFileTest, AbsentAndWronglyTypedFieldsGiveTheReadersDefaults) {
    WriteArea("kr_bare", [](CResGFF& gff, CResStruct& top) {
        gff.SetByte(&top, 4, "Width");           // wrong type: the default 6
        gff.SetInt(&top, 80, "ShadowOpacity");   // wrong type: the default 50
        gff.SetString(&top, "x", "FogClipDist");  // wrong type: 45.0
    });
    bool ok = false;
    // A missing or wrongly typed size is no fault: the read succeeds with the default. A size that
    // is present with the right type but out of range is refused, as a later test shows.
    auto read = Read("kr_bare", false, &ok);
    ASSERT_TRUE(ok);
    // Both sizes fall back to 6, which fixes the grids: 6 * 6 = 36 cells, 2 * 6 + 1 = 13 code
    // points along each side, and 6 + 1 = 7 height points along each side, so 49.
    const struct { const char* what; int64_t value, expected; } cases[] = {
        {"ID", read->ID, 1},
        {"Creator_ID", read->Creator_ID, 0},
        {"Version", read->Version, 0},
        {"Width", read->Width, 6},
        {"Height", read->Height, 6},
        {"ShadowOpacity", read->ShadowOpacity, 50},
        {"DayNightCycle", read->DayNightCycle, 1},
        {"PlayerVsPlayer", read->PlayerVsPlayer, 0},
        {"LightingScheme", read->LightingScheme, 0},
        {"Flags", read->Interior + read->Natural + read->Underground, 0},
        {"cells", static_cast<int64_t>(read->m_lTiles.size()), 36},
        {"code grid", static_cast<int64_t>(read->m_lCodeGrid.size()), 13 * 13},
        {"height grid", static_cast<int64_t>(read->m_lHeightGrid.size()), 49},
    };
    for (const auto& test : cases) EXPECT_EQ(test.value, test.expected) << test.what;
    EXPECT_FLOAT_EQ(read->FogClipDist, 45.0f);
    // The grid is allocated from the size alone; with no tile list in the file each cell stays
    // null.
    for (const TAreaTile* tile : read->m_lTiles) EXPECT_EQ(tile, nullptr);
}

TEST_F(AreaFileTest, TileListsShorterOrLongerThanTheGridAndOddOrientations) {
    // The area is 2 x 2, so it has 4 cells. Three elements leave the last cell empty, and of nine
    // the surplus five are dropped. Orientations are brought into 0 to 3 by whole turns: 5 becomes
    // 5 - 4 = 1 and -1 becomes -1 + 4 = 3, which a plain % 4 would leave negative.
    const struct { const char* what; int count, orientation; int filled, expectedOrientation; } cases[] = {
        {"fewer elements than cells", 3, 0, 3, 0},
        {"more elements than cells", 9, 0, 4, 0},
        {"orientation 5", 4, 5, 4, 1},
        {"orientation -1", 4, -1, 4, 3},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        WriteArea("kr_list", [&](CResGFF& gff, CResStruct& top) {
            gff.SetInt(&top, 2, "Width");
            gff.SetInt(&top, 2, "Height");
            TileList(gff, top, test.count, test.orientation);
        });
        auto read = Read("kr_list", false);
        int filled = 0;
        for (const TAreaTile* tile : read->m_lTiles)
            if (tile != nullptr) {
                ++filled;
                EXPECT_EQ(tile->m_nOrientation, test.expectedOrientation);
            }
        EXPECT_EQ(filled, test.filled);
        if (test.count == 3) {
            // With three elements, cells 0 to 2 are filled, so the one left over is cell 3, row 1,
            // column 1.
            EXPECT_EQ(read->GetTile(1, 1), nullptr);
        }
        // Cell (1, 0) is number 1 * 2 + 0 = 2, and TileList gave element 2 the height 2. This
        // shows that the list fills the grid row by row.
        EXPECT_EQ(read->GetTile(1, 0)->m_nHeightLevel, 2);
    }
}

TEST_F(AreaFileTest, BadSizesAndUnreadableResourcesRefuseAndChangeNothing) {
    // 262 is 0x106, whose low byte is 6: a reader that cut the size down to a byte before checking
    // it would accept the file. The last case has valid sizes, so only its file type can cause the
    // refusal.
    const struct { const char* what; int width, height; const char* fileType; } cases[] = {
        {"width 0", 0, 4, "ARE "}, {"height 33", 4, 33, "ARE "}, {"negative", -6, 4, "ARE "},
        {"a low byte in range", 262, 4, "ARE "}, {"another file type", 4, 4, "UTI "},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        WriteArea("kr_bad", [&](CResGFF& gff, CResStruct& top) {
            gff.SetInt(&top, test.width, "Width");
            gff.SetInt(&top, test.height, "Height");
            // The tag and the tile list are there to be found, so an empty tag and an empty grid
            // below mean that the read stopped before taking anything over.
            gff.SetString(&top, "KR_BAD", "Tag");
            TileList(gff, top, 40);
        }, test.fileType);
        bool ok = true;
        auto read = Read("kr_bad", false, &ok);
        EXPECT_FALSE(ok);
        // The value tells a refused read from one that used defaults: a file without an ID field
        // gives 1, while an area that was left untouched keeps -1.
        EXPECT_EQ(read->ID, -1);  // construction defaults
        EXPECT_TRUE(read->Tag.IsEmpty());
        EXPECT_EQ(read->Width, 0);
        EXPECT_TRUE(read->m_lTiles.empty());
    }
    // A tile list whose count reaches past the end of the file's lists: refused, not read as an
    // area without tiles. The damaged copy is written by hand under a name of its own, as a
    // module's extraction writes it.
    WriteArea("kr_longlist", [&](CResGFF& gff, CResStruct& top) {
        gff.SetInt(&top, 2, "Width");
        gff.SetInt(&top, 2, "Height");
        TileList(gff, top, 4);
    });
    {
        // Both streams are local to this block, so the copy is flushed and closed before the
        // folder is rescanned and the file read.
        std::ifstream in(temp.HostPathOf("areafix/kr_longlist.are"), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 56u);
        // The offset of the list area stands in the header at byte 48, low byte first. The last
        // byte is cast before the shift, since as a plain int a high value would be shifted into
        // the sign bit.
        const uint32_t lists = bytes[48] | bytes[49] << 8 | bytes[50] << 16 | static_cast<uint32_t>(bytes[51]) << 24;
        ASSERT_LT(lists + 4, bytes.size());
        // The file has just one list, so the list area begins with its count. The 4 is stored as
        // 04 00 00 00; setting the three low bytes gives 0x00FFFFFF, about 16.7 million elements,
        // far more than the file holds.
        bytes[lists] = bytes[lists + 1] = bytes[lists + 2] = 0xFF;  // the tile list's count
        std::ofstream out(temp.HostPathOf("areafix/kr_longcopy.are"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // WriteArea's own rescan came before the damaged copy existed, so the folder is scanned once
    // more.
    ASSERT_TRUE(resman->RefreshResourceDirectory("AREAFIX:"));
    bool longList = true;
    auto listed = Read("kr_longcopy", false, &longList);
    EXPECT_FALSE(longList);
    EXPECT_TRUE(listed->m_lTiles.empty());

    bool ok = true;
    // Asked for with a scene, a resource that does not exist must still be refused before any
    // tileset is attached.
    auto missing = Read("kr_nowhere", true, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(missing->ID, -1);
    EXPECT_EQ(missing->m_pTileSet, nullptr);
}

TEST_F(AreaFileTest, WithSceneTilesComeFromTheTilesetAndUnknownIdsLeaveCellsEmpty) {
    WriteArea("kr_scene", [&](CResGFF& gff, CResStruct& top) {
        gff.SetInt(&top, 3, "Width");
        gff.SetInt(&top, 2, "Height");
        gff.SetResRef(&top, CResRef("tfix"), "Tileset");
        CResList list;
        gff.AddList(&list, &top, "Tile_List");
        // In a grid 3 wide the ids fall on (0, 0), (0, 1), (0, 2), (1, 0), (1, 1) and (1, 2). The
        // tileset has ten tiles, 0 to 9, so 42 and -1 name none, and the cells (0, 2) and (1, 1)
        // have to stay empty without failing the read.
        const int ids[] = {0, 1, 42, 8, -1, 7};
        for (int i = 0; i < 6; ++i) {
            CResStruct element;
            gff.AddListElement(&element, &list, 1);
            gff.SetInt(&element, ids[i], "Tile_ID");
            gff.SetInt(&element, i == 5 ? 1 : 0, "Tile_Height");
        }
    });
    // Earlier calls are dropped so that the checks on the recorded calls see only what this read
    // does.
    scene.calls.clear();
    bool ok = false;
    std::unique_ptr<TArea> read;
    {
        plat::testkit::ModalScript script;
        script.Box(plat::testkit::Match::Contains(u"Tile group 'Pond'"), plat::testkit::Match::Any(), plat::ui::IDOK);
        // The group tile at (1, 0) is cut by the top: reported.
        script.Box(plat::testkit::Match::Exact(u"Group at row 1, column 0 does not fit."), plat::testkit::Match::Any(),
                   plat::ui::IDOK);
        read = Read("kr_scene", true, &ok);
    }
    ASSERT_TRUE(ok);
    ASSERT_EQ(read->m_pTileSet->m_lTiles.size(), 10u);
    EXPECT_STREQ(read->GetTile(0, 1)->m_sModel, "tfix_r1");
    EXPECT_EQ(read->GetTile(0, 2), nullptr);
    EXPECT_EQ(read->GetTile(1, 1), nullptr);
    const TAreaTile* slope = read->GetTile(1, 2);
    EXPECT_EQ(slope->m_pTileSetTile, read->m_pTileSet->m_lTiles[7]);
    // Level 1 lifts the tile by one height step of the tileset, 2.5 units here.
    EXPECT_FLOAT_EQ(slope->GetPosition().z, 2.5f);
    EXPECT_EQ(slope->m_nHeightLevel, 1);
    // Stamped: the slope's top corners one step above its level.
    EXPECT_EQ(read->m_lHeightGrid[static_cast<size_t>(2 * read->m_nHeightRowLength + 2)], 2);
    // The unknown ids are reported in one message that lists their cells as row and column.
    EXPECT_NE(MessageLines().find("(0, 2), (1, 1)"), std::string::npos) << MessageLines();
    EXPECT_NE(scene.Calls().find("AddTile tfix_up (25 15 2.5) 0 0 null"), std::string::npos);
    // The refresh has to be the last call, after the tiles have been added, so that the static
    // geometry is rebuilt with them.
    EXPECT_EQ(scene.calls.back(), "RefreshStaticGeometry");
}

TEST_F(AreaFileTest, EmptyCellsAreWrittenAsPlaceholdersAndNamed) {
    MakeArea(2, 2);
    Fill(3);
    area->ResRef = CResRef("kr_holes");
    delete area->m_lTiles[1];
    // The area owns its tiles, so the pointer is cleared after the delete; otherwise the writer
    // would use a dead tile and the area would delete it again.
    area->m_lTiles[1] = nullptr;
    // A hole does not fail the write; it is reported with the area's name and the cell.
    ASSERT_TRUE(area->WriteGFF(CExoString(PathOf("kr_holes").c_str())));
    EXPECT_NE(MessageLines().find("kr_holes"), std::string::npos);
    EXPECT_NE(MessageLines().find("(0, 1)"), std::string::npos);
    ASSERT_TRUE(resman->RefreshResourceDirectory("AREAFIX:"));
    auto read = Read("kr_holes", false);
    // The tile after the hole keeps its cell.
    EXPECT_EQ(read->GetTile(1, 0)->m_nTileId, 3);
    // Tiles are matched to cells by position alone, so a hole must take up an element of its own.
    // Fill set the tiles to 3, and it is this 0 that tells a placeholder from a neighbour that
    // moved up a place.
    EXPECT_EQ(read->GetTile(0, 1)->m_nTileId, 0);
    EXPECT_EQ(read->GetTile(0, 1)->m_nMainLight1, 1);
    EXPECT_EQ(read->GetTile(0, 1)->m_nAnimLoop3, 1);
    // A path that cannot be created is reported through the return value.
    EXPECT_FALSE(area->WriteGFF(temp.PathOf("no/such/folder/x.are").c_str()));
}

TEST_F(AreaFileTest, NameAndTagFallBackToTheResourceName) {
    const struct { const char* what; std::function<void(CResGFF&, CResStruct&)> build; int language;
                   const char* name; const char* tag; } cases[] = {
        {"own texts", [](CResGFF& gff, CResStruct& top) {
             // Two languages are stored and the second is asked for, so a reader that just took
             // the first text would give "Clearing".
             CExoLocString name; name.AddString(0, "Clearing"); name.AddString(1, "Lichtung");
             gff.SetLocString(&top, name, "Name"); gff.SetString(&top, "KR_TAG", "Tag"); }, 1, "Lichtung", "KR_TAG"},
        {"the feminine text when the masculine is missing", [](CResGFF& gff, CResStruct& top) {
             // The text is stored with gender 1 only. As no Tag field is written, this case also
             // covers the tag falling back to the resource name.
             CExoLocString name; name.AddString(2, "Clairiere", 1);
             gff.SetLocString(&top, name, "Name"); }, 2, "Clairiere", "kr_names"},
        {"the talk table", [](CResGFF& gff, CResStruct& top) {
             // With no text of its own, the name is resolved through the talk table that SetUp
             // installed, where 90770 is "Talk-table clearing".
             CExoLocString name; name.StrRef = 90770; gff.SetLocString(&top, name, "Name"); }, 0,
         "Talk-table clearing", "kr_names"},
        {"empty texts", [](CResGFF& gff, CResStruct& top) {
             // Fields that are present but empty count as missing, so both results are the
             // resource name.
             gff.SetLocString(&top, CExoLocString(), "Name"); gff.SetString(&top, "", "Tag"); }, 0,
         "kr_names", "kr_names"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        WriteArea("kr_names", test.build);
        EXPECT_EQ(TextOf(ReadAreaName("kr_names", test.language)), test.name);
        CExoString name;
        // The overload that fills a string passed in must agree with the one that returns its
        // result.
        ReadAreaName(CExoString("kr_names"), test.language, name);
        EXPECT_EQ(TextOf(name), test.name);
        EXPECT_EQ(TextOf(ReadAreaTag("kr_names")), test.tag);
    }
    // A resource that cannot be found is no error here either: the caller gets the name it asked
    // for.
    EXPECT_EQ(TextOf(ReadAreaName("kr_absent", 0)), "kr_absent");
    EXPECT_EQ(TextOf(ReadAreaTag("kr_absent")), "kr_absent");
}

}  // namespace
