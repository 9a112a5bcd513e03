// The export and import dependency checks over fixture folders: flags and counts, refusals
// before anything is registered, and the temporary import alias gone on every path.
#include <gtest/gtest.h>

#include <string>

#include "verify/importexport.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "plat/rtl/sysutils.h"
#include "support/dependencyfixture.h"
#include "support/scriptworkspace.h"

namespace {

using plat::rtl::TStringList;

// Writes each item as name, dot, type and a space. The resource type is kept as an integer in the
// item's object slot, so the pointer is converted back and never followed.
std::string Entries(const TStringList& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i)
        out += plat::rtl::ToAnsi(list[i]) + "." + std::to_string(reinterpret_cast<intptr_t>(list.Objects(i))) + " ";
    return out;
}

// Joins the flags without separators, so four flags 0, 1, 0, 0 read "0100" and each digit's place
// is the index of its entry.
std::string Flags(const TOverwriteFlags& flags) {
    std::string out;
    for (int32_t flag : flags) out += std::to_string(flag);
    return out;
}

class ImportExportChecksTest : public krtest::DependencyModuleTest {
protected:
    void SetUp() override {
        DependencyModuleTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this one must
        // stop by itself.
        if (HasFatalFailure()) return;
        WriteGame("krscript.kss", scripttest::kTestSpecification);
        // The include makes ex_inc a dependency of the door at second hand, through this script.
        WriteWork("ex_open.kss", "#include \"ex_inc\"\nvoid main() { Speak(GREETING); }\n");
        WriteWork("ex_inc.kss", "void helper() {}\n");
        krtest::BlueprintBuilder door("UTD ");
        // No file is written for ex_missing, which makes it the one missing resource of the export
        // test.
        door.ResRef("OnOpen", "ex_open").ResRef("OnDeath", "ex_missing");
        WriteGff(door, "WORKTEMP", "ex_door", 2042);
        temp.CreateFolder("target");
        // Of the door's dependencies only this one is already in the target folder, so it alone
        // should be flagged.
        temp.WriteFile("target/ex_inc.kss", "an older copy");
        temp.CreateFolder("import");
    }
    bool ImportAliasGone() const { return g_pExoBase->Aliases->GetAliasPath(CExoString("IMPORT")).IsEmpty(); }
};

TEST_F(ImportExportChecksTest, ExportFlagsWhatTheTargetFolderHoldsAcrossCalls) {
    TStringList found;
    TMissingList missing;
    // The flags and the count start with stale values, to show that the call replaces them.
    TOverwriteFlags flags{7, 7};
    int32_t count = -1;
    // The package file itself does not exist; only the folder in its path is searched for files
    // that would be overwritten.
    EXPECT_TRUE(CheckExportDependencies(CResRef("ex_door"), 2042, CExoString(temp.PathOf("target/pkg.erf").c_str()),
                                        nullptr, nullptr, count, flags, missing, found));
    EXPECT_EQ(Entries(found), "ex_door.2042 ex_inc.2009 ex_open.2009 ex_open.2010 ");
    // Flags run parallel to the found list: index 1 is ex_inc.2009, the file with an older copy in
    // the target folder.
    EXPECT_EQ(Flags(flags), "0100");
    EXPECT_EQ(count, 1);
    std::unique_ptr<TStringList> names(MakeResourceStringList(&missing));
    EXPECT_EQ(Entries(*names), "ex_missing.2009 ");

    // A resource that exists nowhere still answers true; the flags cover the earlier entries.
    EXPECT_TRUE(CheckExportDependencies(CResRef("ex_ghost"), 2042, CExoString(temp.PathOf("target/pkg.erf").c_str()),
                                        nullptr, nullptr, count, flags, missing, found));
    EXPECT_EQ(Flags(flags), "0100");
    // The missing list grows across calls: ex_missing from the first and ex_ghost from the second.
    EXPECT_EQ(missing.size(), 2u);
    // Without a folder nothing is collected.
    EXPECT_FALSE(CheckExportDependencies(CResRef("ex_door"), 2042, CExoString("pkg.erf"), nullptr, nullptr, count, flags,
                                         missing, found));
    EXPECT_EQ(missing.size(), 2u);
    // The list does not free its items, so the test does it once the last check is done.
    DeleteListItems(&missing);
}

TEST_F(ImportExportChecksTest, ImportListsWhatTheFolderLacksAndFlagsWhatExists) {
    krtest::BlueprintBuilder door("UTD ");
    // One script the module already has and one it does not, so both outcomes appear in a single
    // import.
    door.ResRef("OnOpen", "ex_open").ResRef("OnClosed", "im_close");
    ASSERT_TRUE(door.Gff().WriteFile(temp.PathOf("import/im_door.utd").c_str()));
    temp.WriteFile("import/ex_open.kss", "#include \"ex_inc\"\nvoid main() { Speak(GREETING); }\n");
    // A script only the import folder holds travels with the file, as new to the module.
    temp.WriteFile("import/im_close.kss", "void main() {}\n");
    TStringList found, names;
    TOverwriteFlags flags;
    int32_t count = -1;
    EXPECT_TRUE(CheckImportDependencies(2042, CExoString(temp.PathOf("import/im_door.utd").c_str()), found, count,
                                        flags, names));
    EXPECT_TRUE(ImportAliasGone());
    EXPECT_EQ(Entries(found), "ex_inc.2009 ex_open.2009 im_close.2009 im_door.2042 ");
    // Index 1 is ex_open, which is in the import folder and in the module. The two im_ files are
    // new, and ex_inc exists only in the module, so none of them is flagged.
    EXPECT_EQ(Flags(flags), "0100");
    EXPECT_EQ(count, 1);
    // The import folder has no ex_inc, although the ex_open there includes it.
    EXPECT_EQ(Entries(names), "ex_inc.2009 ");

    // A file that does not load: collected to nothing, and the alias is still removed.
    TStringList none;
    EXPECT_TRUE(CheckImportDependencies(2042, CExoString(temp.PathOf("import/im_ghost.utd").c_str()), none, count,
                                        flags, names));
    EXPECT_TRUE(ImportAliasGone());
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(ImportExportChecksTest, ImportRefusesNamesOutsideTheRulesBeforeRegistering) {
    // In order: 17 characters where 16 is the limit, a hyphen, a name made of a dot, a space, a
    // path without a folder, and an empty path.
    const char* const refused[] = {"import/abcdefghijklmnopq.utd", "import/bad-name.utd", "import/..utd",
                                   "import/a b.utd", "im_door.utd", ""};
    for (const char* path : refused) {
        TStringList found, names;
        TOverwriteFlags flags{1};
        int32_t count = 5;
        // Only entries with a slash are placed under the temporary folder. The bare name and the
        // empty string go in as they are, or they would gain a folder and test something else.
        const std::string full = *path && std::string(path).find('/') != std::string::npos ? temp.PathOf(path) : path;
        EXPECT_FALSE(CheckImportDependencies(2042, CExoString(full.c_str()), found, count, flags, names)) << path;
        EXPECT_TRUE(ImportAliasGone()) << path;
        // The count keeps its starting value of 5, which shows the refusal comes before the count
        // is written.
        EXPECT_EQ(count, 5) << path;
    }
}

}  // namespace
