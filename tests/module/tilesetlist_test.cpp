// Listing the game's tilesets by display name with parallel resrefs, and the look-ups of a
// tileset's general section.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/rtl/sysutils.h"
#include "tilesetfixture.h"

namespace {

using krtest::TileSetText;

// Writes small tileset texts into two folder sources and checks that ListTileSets and the two
// general-section look-ups read them back. The fixture writes seven sets before each test and both
// tests draw on them, so changing one set can shift the expectations of both. Items turns a string
// list into plain strings so that whole lists compare in one step.
std::vector<std::string> Items(const plat::rtl::TStrings& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(plat::rtl::ToAnsi(list[i]));
    return items;
}

TileSetText General(const std::string& name, const std::string& displayName, const std::string& unlocalized) {
    TileSetText text;
    text.Section("GENERAL", {{"Name", name}, {"Type", "SET"}, {"Version", "V1.0"}, {"DisplayName", displayName},
                             {"UnlocalizedName", unlocalized}, {"DefaultAreaProperties", name + "_preset"}});
    return text;
}

class TileSetListTest : public krtest::TileSetTest {
protected:
    void SetUp() override {
        TileSetTest::SetUp();
        if (HasFatalFailure()) return;
        // ta and tb share strref 90510, which puts the same display name into the listing twice.
        WriteSet(General("ta", "90510", "Ignored"), "ta");
        WriteSet(General("tc", "-1", ""), "tc");
        // Set replaces the name General has just written, leaving neither a strref nor a name to
        // show.
        WriteSet(General("tunnamed", "", "").Set("GENERAL", "Name", ""), "tunnamed");
        WriteSet(General("KRTEMP", "90511", ""), "KRTEMP");
        WriteSet(General("tb", "90510", ""), "tb", "\n", true);
        WriteSet(General("te", "-1", "Alpine"), "te", "\n", true);
        WriteSet(General("tz", "-1", "Zinc").Set("GENERAL", "Version", "V2.0"), "tz", "\n", true);
    }
};

TEST_F(TileSetListTest, NamesSortWithTheirResRefsBesideThem) {
    plat::rtl::TStringList names, resRefs;
    names.SetSorted(true);
    names.SetDuplicates(plat::rtl::dupAccept);
    // Stale entries go into both lists; the expected results lack them, so the listing has to
    // empty its lists first.
    names.Add(u"left over");
    resRefs.Add(u"left over");
    ListTileSets(&names, &resRefs);
    EXPECT_EQ(Items(names), (std::vector<std::string>{"Alpine", "Hills", "Hills", "tc"}));
    EXPECT_EQ(Items(resRefs), (std::vector<std::string>{"te", "ta", "tb", "tc"}));

    // A list that refuses duplicates keeps the two lists parallel all the same.
    plat::rtl::TStringList unique, uniqueResRefs;
    unique.SetSorted(true);
    // The second "Hills" is dropped here, so its resref tb must be dropped too.
    ListTileSets(&unique, &uniqueResRefs);
    EXPECT_EQ(Items(unique), (std::vector<std::string>{"Alpine", "Hills", "tc"}));
    EXPECT_EQ(Items(uniqueResRefs), (std::vector<std::string>{"te", "ta", "tc"}));

    plat::rtl::TStringList untouched;
    untouched.Add(u"kept");
    ListTileSets(&untouched, nullptr);
    EXPECT_EQ(Items(untouched), std::vector<std::string>{"kept"});
}

TEST_F(TileSetListTest, DisplayNameAndPresetLookUps) {
    const struct { const char* resRef; int32_t strRef; const char* name; } cases[] = {
        {"ta", 90510, "Ignored"}, {"tc", -1, "tc"}, {"te", -1, "Alpine"}, {"tunnamed", -1, ""},
        {"tz", -1, ""}, {"tnothere", -1, ""},
    };
    for (const auto& c : cases) {
        // The stale text shows that a failed look-up, as for tnothere, still overwrites the name.
        CExoString name("stale");
        EXPECT_EQ(GetTileSetDisplayName(c.resRef, name), c.strRef) << c.resRef;
        EXPECT_EQ(std::string(name.Text()), c.name) << c.resRef;
    }
    EXPECT_EQ(std::string(GetTileSetDefaultAreaProperties("tb").Text()), "tb_preset");
    EXPECT_EQ(std::string(GetTileSetDefaultAreaProperties("tz").Text()), "");
    EXPECT_EQ(std::string(GetTileSetDefaultAreaProperties("tnothere").Text()), "");
}

}  // namespace
