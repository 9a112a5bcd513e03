// The export information of erf packages: every field written in order and read back, the
// defaults of a file that lacks fields, hostile values, the list merge rules with their exact
// letter case, and the version and expansion tests.
#include <gtest/gtest.h>

#include <string>

#include "exobase/resgff.h"
#include "module/expansions.h"
#include "module/moduleimportexportinfofile.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "support/modulefixture.h"

namespace {

using plat::rtl::TStringList;

// The type number travels in the list's object slot, cast to a pointer. Nothing is allocated, so
// there is nothing to free, and the pointer must not be dereferenced.
void* Type(intptr_t type) { return reinterpret_cast<void*>(type); }

// Renders a list as one string so that order, names and types are checked in a single comparison.
// Entries "a" of type 1 and "b" of type 2 give "a.1 b.2"; an empty list gives an empty string.
std::string Entries(const plat::rtl::TStrings& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i)
        out += (i ? " " : "") + plat::rtl::ToAnsi(list[i]) + "." +
               std::to_string(reinterpret_cast<intptr_t>(list.Objects(i)));
    return out;
}

// "name.type name.type" into a list.
void Fill(plat::rtl::TStrings& list, const std::string& entries) {
    list.Clear();
    size_t start = 0;
    while (start < entries.size()) {
        size_t end = entries.find(' ', start);
        // The last entry has no space after it, so the end of the string closes it.
        if (end == std::string::npos) end = entries.size();
        const std::string entry = entries.substr(start, end - start);
        // The last dot separates name and type: "door.2042" becomes "door" and 2042. Each entry
        // must end in a number, because std::stoi throws otherwise.
        const size_t dot = entry.rfind('.');
        list.AddObject(plat::rtl::ToUString(entry.substr(0, dot)), Type(std::stoi(entry.substr(dot + 1))));
        start = end + 1;
    }
}

// Text() may be null, and a std::string must not be built from a null pointer, so null reads as
// empty.
std::string ExoText(const CExoString& text) { return text.Text() ? text.Text() : ""; }

class ExportInfoTest : public krtest::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function. Without this check the
        // lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        AddFolderAlias("INFO", "info");
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("INFO:")));
        // A global, put back to 0 in TearDown. New info objects start with it as their expansion
        // pack, and Write adds its bits.
        InstalledExpansions = 1;
    }
    void TearDown() override {
        InstalledExpansions = 0;
        ModuleTest::TearDown();
    }
    std::string InfoPath() const { return temp.PathOf("info/ExportInfo.gff"); }
    // The folder is registered while still empty, so a file written afterwards has to be picked up
    // by a refresh before it can be found by name.
    void Rescan() { resman->RefreshResourceDirectory(CExoString("INFO:")); }
    bool ReadBack(TModuleImportExportInfoFile& info) {
        Rescan();
        return info.Read(CExoString("ExportInfo"));
    }
};

TEST_F(ExportInfoTest, WritesEveryFieldInOrderAndReadsItBack) {
    TModuleImportExportInfoFile info;
    EXPECT_EQ(ExoText(info.GetMinGameVersion()), "1.77");
    EXPECT_EQ(info.GetExpansionPack(), 1);
    // Both values are chosen to be changed by Write: "1.50" lies below "1.77" and is raised, and 2
    // joined with the installed 1 gives 3.
    info.MinGameVersion = CExoString("1.50");
    info.ExpansionPack = 2;
    info.SetComments(CExoString("Two doors and a chest"));
    Fill(info.Top, "Door_A.2042");
    // The second name has 20 characters, past the 16 a resource name holds, to show the cut on
    // reading back.
    Fill(info.Dependencies, "Door_A.2042 abcdefghijklmnopqrst.2009");
    Fill(info.Missing, "gone.2010");
    ASSERT_TRUE(info.Write(CExoString(InfoPath().c_str())));
    // Written raised to the editor's version and with the installed expansions added.
    EXPECT_EQ(ExoText(info.GetMinGameVersion()), "1.77");
    EXPECT_EQ(info.GetExpansionPack(), 3);

    Rescan();
    {
        CResGFF gff(2037, "GFF ", CResRef("ExportInfo"));
        ASSERT_TRUE(gff.IsLoaded());
        // The first eight bytes hold the file type, padded to four characters, followed by the
        // version.
        ASSERT_EQ(std::string(static_cast<const char*>(gff.CRes::GetData()), 8), "GFF V3.2");
        CResStruct top;
        ASSERT_TRUE(gff.GetTopLevelStruct(&top));
        const struct {
            const char* label;
            uint32_t type;
        } fields[] = {{"Mod_MinGameVer", 10}, {"Expansion_Pack", 2}, {"Comments", 10},
                      {"Top", 15},            {"Dependencies", 15},  {"Missing", 15}};
        // Checked before the loop, so that a surplus field fails the test and a lacking one is not
        // indexed.
        ASSERT_EQ(gff.GetFieldCount(&top), 6u);
        for (uint32_t i = 0; i < 6; ++i) {
            EXPECT_STREQ(gff.GetFieldLabel(&top, i), fields[i].label);
            EXPECT_EQ(gff.GetFieldType(&top, nullptr, i), fields[i].type) << fields[i].label;
    }
    CResList list;
    ASSERT_TRUE(gff.GetList(&list, &top, "Dependencies"));
    ASSERT_EQ(gff.GetListCount(&list), 2u);
    CResStruct element;
    ASSERT_TRUE(gff.GetListElement(&element, &list, 1));
    EXPECT_EQ(gff.GetStructID(&element), 0u);
    EXPECT_EQ(gff.GetFieldType(&element, "ResRef"), 11u);
    EXPECT_EQ(gff.GetFieldType(&element, "ResType"), 5u);
    }

    TModuleImportExportInfoFile back;
    // The constructor would already have put in the installed expansions. Starting from 0, the 3
    // below has to come from the file.
    back.ExpansionPack = 0;
    ASSERT_TRUE(back.Read(CExoString("ExportInfo")));
    EXPECT_EQ(ExoText(back.GetMinGameVersion()), "1.77");
    EXPECT_EQ(back.GetExpansionPack(), 3);
    EXPECT_EQ(ExoText(back.GetComments()), "Two doors and a chest");
    // Names come back lower-cased and cut to 16 characters.
    EXPECT_EQ(Entries(back.Top), "door_a.2042");
    EXPECT_EQ(Entries(back.Dependencies), "door_a.2042 abcdefghijklmnop.2009");
    EXPECT_EQ(Entries(back.Missing), "gone.2010");
    TStringList top2, missing2;
    // A leftover entry shows that GetLists replaces the content of the list it is given. A list
    // the caller does not want is passed as null.
    top2.AddObject(u"stale", Type(1));
    back.GetLists(&top2, nullptr, &missing2);
    EXPECT_EQ(Entries(top2), "door_a.2042");
    EXPECT_EQ(Entries(missing2), "gone.2010");
}

TEST_F(ExportInfoTest, ReadsDefaultsAndKeepsListsTheFileLacks) {
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "GFF ", "V3.2"));
    CResList list;
    CResStruct element;
    gff.AddList(&list, &top, "Top");
    gff.AddListElement(&element, &list, 0);
    // This element has no ResType and comes back as type 65535. The next one has no ResRef and
    // comes back with an empty name, yet keeps its place in the list.
    gff.SetResRef(&element, CResRef("no_type"), "ResRef");
    gff.AddListElement(&element, &list, 0);
    gff.SetInt(&element, 2042, "ResType");
    // Types no resource can have read as none.
    gff.AddListElement(&element, &list, 0);
    gff.SetResRef(&element, CResRef("negative"), "ResRef");
    // Neither -5 nor 70000 fits in 16 bits. Both read as 65535 and are not wrapped, which would
    // turn 70000 into 4464.
    gff.SetInt(&element, -5, "ResType");
    gff.AddListElement(&element, &list, 0);
    gff.SetResRef(&element, CResRef("huge"), "ResRef");
    gff.SetInt(&element, 70000, "ResType");
    // A field of the wrong type counts as absent.
    gff.SetWord(&top, 7, "Comments");
    ASSERT_TRUE(gff.WriteFile(InfoPath().c_str()));

    TModuleImportExportInfoFile info;
    // The file has no such lists, so these entries must survive the read, while Top is taken from
    // the file.
    Fill(info.Dependencies, "kept.2027");
    Fill(info.Missing, "kept_too.2009");
    ASSERT_TRUE(ReadBack(info));
    // Fields absent from the file get defaults of their own, "1.22" and 0, which differ from the
    // "1.77" and 1 of a new object.
    EXPECT_EQ(ExoText(info.GetMinGameVersion()), "1.22");
    EXPECT_EQ(info.GetExpansionPack(), 0);
    EXPECT_EQ(ExoText(info.GetComments()), "");
    EXPECT_EQ(Entries(info.Top), "no_type.65535 .2042 negative.65535 huge.65535");
    EXPECT_EQ(Entries(info.Dependencies), "kept.2027");
    EXPECT_EQ(Entries(info.Missing), "kept_too.2009");

    // Written again it asks for the editor's version.
    ASSERT_TRUE(info.Write(CExoString(InfoPath().c_str())));
    TModuleImportExportInfoFile again;
    ASSERT_TRUE(ReadBack(again));
    // Read would give "1.22" if the field were absent, so this shows that the raised version was
    // stored.
    EXPECT_EQ(ExoText(again.GetMinGameVersion()), "1.77");
}

TEST_F(ExportInfoTest, MissingDamagedOrUnwritableFilesFail) {
    TModuleImportExportInfoFile info;
    info.SetComments(CExoString("unchanged"));
    EXPECT_FALSE(info.Read(CExoString("ExportInfo")));
    temp.WriteFile("info/ExportInfo.gff", "GFF V3.2 but nothing after it");
    // The header is right but the rest is no valid structure. A failed read must leave the
    // object's earlier values in place.
    EXPECT_FALSE(ReadBack(info));
    EXPECT_EQ(ExoText(info.GetComments()), "unchanged");
    EXPECT_EQ(ExoText(info.GetMinGameVersion()), "1.77");

    EXPECT_FALSE(info.Write(CExoString(temp.PathOf("no/such/folder/ExportInfo.gff").c_str())));
    temp.WriteFile("info/locked.gff", "old");
    ASSERT_TRUE(plat::sys::SetFileAttributes(temp.PathOf("info/locked.gff"), plat::sys::kAttrReadOnly));
    EXPECT_FALSE(info.Write(CExoString(temp.PathOf("info/locked.gff").c_str())));
    // A refused write must not have truncated or replaced the existing file.
    EXPECT_EQ(temp.ReadFile("info/locked.gff"), "old");
    // Lifted again so that the attribute does not hinder removal of the file.
    plat::sys::SetFileAttributes(temp.PathOf("info/locked.gff"), 0);
}

TEST(ExportInfoLists, SetListsAppendsOrMerges) {
    struct Case {
        const char* what;
        bool merge;
        const char *top, *dependencies, *missing;           // held before
        const char *chosen, *exported, *missingNow;         // given
        const char *topAfter, *dependenciesAfter, *missingAfter;
    };
    // With merge set, an entry is added only if its name and type are not yet held: "new.2042"
    // given twice joins "old.2042" once. The missing list depends on the updated dependencies:
    // "lost.2009" leaves it once exported, and "s.2009" never enters it because it is already
    // packed.
    const Case cases[] = {
        {"a new package takes everything as given, duplicates too", false, "", "", "",
         "door.2042 door.2042", "door.2042 s.2009", "gone.2009", "door.2042 door.2042", "door.2042 s.2009",
         "gone.2009"},
        {"an extended package keeps its entries and adds each new one once", true, "old.2042", "old.2042", "",
         "old.2042 new.2042", "new.2042 new.2042", "", "old.2042 new.2042", "old.2042 new.2042", ""},
        {"what was missing and is exported now moves to the dependencies", true, "", "", "lost.2009 other.2009",
         "", "lost.2009", "", "", "lost.2009", "other.2009"},
        {"a missing resource already packed is not listed as missing", true, "", "s.2009", "", "", "",
         "s.2009 t.2009 t.2009", "", "s.2009", "t.2009"},
        {"the same name of another type is another entry", true, "door.2042", "", "", "door.2044", "", "",
         "door.2042 door.2044", "", ""},
        {"names compare with their letter case", true, "door.2042", "", "", "Door.2042", "", "",
         "door.2042 Door.2042", "", ""},
    };
    for (const Case& c : cases) {
        TModuleImportExportInfoFile info;
        TStringList chosen, exported, missing;
        Fill(info.Top, c.top);
        Fill(info.Dependencies, c.dependencies);
        Fill(info.Missing, c.missing);
        Fill(chosen, c.chosen);
        Fill(exported, c.exported);
        Fill(missing, c.missingNow);
        info.SetLists(chosen, exported, c.merge, missing);
        EXPECT_EQ(Entries(info.Top), c.topAfter) << c.what;
        EXPECT_EQ(Entries(info.Dependencies), c.dependenciesAfter) << c.what;
        EXPECT_EQ(Entries(info.Missing), c.missingAfter) << c.what;
    }
    TStringList list;
    Fill(list, "door.2042 Door.2042");
    // The search passes over "door" at index 0, since case counts, and returns 1. Name and type
    // must both match, otherwise the result is -1.
    EXPECT_EQ(TModuleImportExportInfoFile::FindEntry(list, u"Door", 2042), 1);
    EXPECT_EQ(TModuleImportExportInfoFile::FindEntry(list, u"DOOR", 2042), -1);
    EXPECT_EQ(TModuleImportExportInfoFile::FindEntry(list, u"door", 2044), -1);
}

TEST(ExportInfoChecks, VersionsCompareByteWiseAndExpansionsByBits) {
    // Versions compare as text against "1.77", not as numbers. "1.100" is lower because '1' sorts
    // before '7' after the dot, while "1.8" is higher. An empty text sorts first, and "version 1"
    // is higher by its first letter.
    const struct {
        const char* version;
        bool sufficient;
    } versions[] = {{"1.77", true}, {"1.22", true}, {"1.100", true}, {"1.78", false},
                    {"1.8", false}, {"2", false},   {"", true},      {"version 1", false}};
    for (const auto& v : versions) {
        TModuleImportExportInfoFile info;
        info.MinGameVersion = CExoString(v.version);
        EXPECT_EQ(info.IsGameVersionSufficient(), v.sufficient) << v.version;
        // Raising never lowers: "1.22" becomes "1.77", but "1.78" stays as it is.
        info.RaiseMinGameVersion();
        EXPECT_EQ(ExoText(info.GetMinGameVersion()), v.sufficient ? "1.77" : v.version) << v.version;
    }
    // Every bit asked for must be installed. With 1 installed, asking for 3 fails on bit 2; asking
    // for 0 succeeds even with nothing installed.
    const struct {
        uint16_t installed, asked;
        bool installedEnough;
    } expansions[] = {{3, 2, true}, {1, 2, false}, {0, 0, true}, {1, 3, false}, {3, 3, true}, {0, 0x8000, false}};
    for (const auto& e : expansions) {
        InstalledExpansions = e.installed;
        TModuleImportExportInfoFile info;
        info.ExpansionPack = e.asked;
        EXPECT_EQ(info.AreExpansionsInstalled(), e.installedEnough) << e.installed << " " << e.asked;
        info.AddInstalledExpansions();
        EXPECT_EQ(info.GetExpansionPack(), e.installed | e.asked);
    }
    // These tests run without the fixture, so the global is put back by hand.
    InstalledExpansions = 0;
}

}  // namespace
