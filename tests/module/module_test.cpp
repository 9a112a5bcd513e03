// The module lifecycle: work directories, result codes, saving, closing and recovery.
#include <gtest/gtest.h>

#include <filesystem>

#include "exobase/exoaliaslist.h"
#include "exobase/exokeytable.h"
#include "exobase/resgff.h"
#include "module/module.h"
#include "moduletestkit.h"
#include "plat/rtl/streams.h"
#include "plat/sys/file.h"

namespace {

using krtest::TextOf;

// Every path in these tests lies below the scratch folder `temp`. The tests compare what a TModule
// reports with what is on disk and with the WORKTEMP alias, which all modules open at the same
// time share.
class ModuleLifecycleTest : public krtest::ModuleModelTest {
protected:
    CExoString Path(const std::string& relative) const { return CExoString(temp.PathOf(relative).c_str()); }
    // The alias is read back from the shared list, not from a module, so it shows which module
    // registered last. Its value ends in a backslash, which WorkDirectory does not have.
    std::string Worktemp() const { return TextOf(base->Aliases->GetAliasPath(CExoString("WORKTEMP"))); }
};

// Folders 0 and 2 are taken beforehand, so the first module must fill the gap at 1. With 0, 1 and
// 2 in use, the second one gets 3.
TEST_F(ModuleLifecycleTest, NewTakesTheFirstFreeNumberAndCloseRemovesIt) {
    temp.CreateFolder("user/modules/temp0");
    temp.CreateFolder("user/modules/temp2");
    TModule first;
    ASSERT_EQ(first.New(), kModuleOk);
    EXPECT_EQ(TextOf(first.WorkDirectory), temp.PathOf("user/modules/temp1"));
    EXPECT_TRUE(temp.Exists("user/modules/temp1/module.ifo"));
    EXPECT_TRUE(temp.Exists("user/modules/temp1/Repute.fac"));
    EXPECT_EQ(Worktemp(), temp.PathOf("user/modules/temp1") + "\\");

    // The first module stays open here. Closing it earlier would free temp1, and the second module
    // would land there instead of in temp3.
    TModule second;
    ASSERT_EQ(second.New(), kModuleOk);
    EXPECT_EQ(TextOf(second.WorkDirectory), temp.PathOf("user/modules/temp3"));
    EXPECT_EQ(Worktemp(), temp.PathOf("user/modules/temp3") + "\\");

    // The older module closes while WORKTEMP already points to the newer one's folder. Close must
    // therefore leave the alias alone, or the second module would lose its work directory.
    first.Close();
    EXPECT_FALSE(temp.Exists("user/modules/temp1"));
    EXPECT_TRUE(first.WorkDirectory.IsEmpty());
    EXPECT_EQ(Worktemp(), temp.PathOf("user/modules/temp3") + "\\");  // stays registered
    second.Close();
    EXPECT_FALSE(temp.Exists("user/modules/temp3"));
    // This folder was there before either module and belongs to neither, so no Close may remove
    // it.
    EXPECT_TRUE(temp.Exists("user/modules/temp0"));
}

TEST_F(ModuleLifecycleTest, NewWritesTheDefaultInformationAndFactions) {
    TModule module;
    ASSERT_EQ(module.New(), kModuleOk);
    // The files are read back from disk, so the test covers what New wrote and not just what the
    // object holds. The file type has four characters, hence the trailing space.
    auto loaded = LoadGff("user/modules/temp0/module.ifo", 2014, "IFO ");
    CResGFF& info = *loaded;
    ASSERT_TRUE(info.IsLoaded());
    CResStruct top;
    info.GetTopLevelStruct(&top);
    bool found = false;
    EXPECT_EQ(info.GetInt(&top, "Mod_Creator_ID", found), 2);
    EXPECT_EQ(info.GetDword(&top, "Mod_Version", found), 3u);
    EXPECT_EQ(TextOf(info.GetString(&top, "Mod_Tag", found)), "MODULE001");
    auto loadedFactions = LoadGff("user/modules/temp0/Repute.fac", 2038, "FAC ");
    CResGFF& factions = *loadedFactions;
    ASSERT_TRUE(factions.IsLoaded());
    CResList list;
    // `top` still refers to the information file at this point. It has to be fetched again from
    // the faction file before the list is looked up in it.
    factions.GetTopLevelStruct(&top);
    ASSERT_TRUE(factions.GetList(&list, &top, "FactionList"));
    EXPECT_EQ(factions.GetListCount(&list), 5u);
}

// New names the file module.ifo. If the save wrote its information under another letter case, a
// case-sensitive disk would hold two such files, so the count of two (information and factions)
// guards against that.
TEST_F(ModuleLifecycleTest, SaveAfterNewReusesTheLowerCaseInformationFile) {
    TModule module;
    ASSERT_EQ(module.New(), kModuleOk);
    const std::string target = temp.PathOf("user/modules/fresh.mod");
    ASSERT_EQ(module.SaveAs(CExoString(target.c_str()), nullptr), kModuleOk);
    std::vector<CExoString> files;
    module.ListWorkDirFiles(&files);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(TextOf(files[0]), temp.PathOf("user/modules/temp0/module.ifo"));
    const std::string packed = temp.ReadFile("user/modules/fresh.mod");
    // The explicit length of 9 keeps the three zero bytes after the six letters; without it the
    // string would end at the first zero. The match shows that the name is packed in lower case
    // and padded with zeros.
    EXPECT_NE(packed.find(std::string("module\0\0\0", 9)), std::string::npos);
}

TEST_F(ModuleLifecycleTest, RelativeModulesFolder) {
    base->Aliases->RemoveAlias(CExoString("MODULES"));
    base->Aliases->AddAlias(CExoString("MODULES"), CExoString(".\\user\\modules"));
    TModule created;
    ASSERT_EQ(created.New(), kModuleOk);
    EXPECT_EQ(TextOf(created.WorkDirectory), ".\\user\\modules\\temp0");  // as the alias gives it

    krtest::ErfContents contents;
    contents.signature = "MOD ";
    plat::rtl::TMemoryStream stream;
    const krtest::Bytes bytes = krtest::WriteEncapsulatedFile(contents);
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end of the stream, so it is set back to the start for the
    // module to read from there.
    stream.SetPosition(0);
    TModule opened;
    // The module gets a plain pointer to a local stream. The stream is declared first and so
    // outlives the module.
    opened.Stream = &stream;
    ASSERT_EQ(opened.ReadModFile(), kModuleOk);
    // `created` is still open and holds temp0, so the unpacked module gets number 1.
    EXPECT_EQ(TextOf(opened.WorkDirectory), temp.PathOf("user/modules/temp1"));  // made absolute
}

TEST_F(ModuleLifecycleTest, NewReportsAWorkDirectoryItCannotCreate) {
    base->Aliases->RemoveAlias(CExoString("MODULES"));
    // Neither `missing` nor `deeper` exists, so a work directory below them has no parent to be
    // created in.
    base->Aliases->AddAlias(CExoString("MODULES"), Path("missing/deeper"));
    TModule module;
    EXPECT_EQ(module.New(), kModuleNoWorkDirectory);
}

TEST_F(ModuleLifecycleTest, OpenDirectoryKeepsTheFolderAndSubfoldersKeepOwnedOnes) {
    WriteWorkDirectory("mine", {}, {{"door.utd", "door"}});
    {
        // The inner scope ends without a call to Close, so the check after it also covers what the
        // destructor does to a folder the module does not own.
        TModule module;
        ASSERT_EQ(module.OpenDirectory(Path("mine")), kModuleOk);
        EXPECT_EQ(module.OwnsWorkDirectory, 0);
    }
    EXPECT_EQ(temp.ReadFile("mine/door.utd"), "door");

    TModule owned;
    ASSERT_EQ(owned.New(), kModuleOk);
    // Close deletes the files directly in an owned work directory but does not descend into
    // subfolders. The folder itself therefore has to stay as well, with inner.utc in it.
    temp.CreateFolder("user/modules/temp0/sub");
    temp.WriteFile("user/modules/temp0/sub/inner.utc", std::string("x"));
    owned.Close();
    EXPECT_TRUE(temp.Exists("user/modules/temp0/sub/inner.utc"));
    EXPECT_FALSE(temp.Exists("user/modules/temp0/module.ifo"));
}

TEST_F(ModuleLifecycleTest, CloseUnlinksSymbolicLinksNotTheirTargets) {
    temp.WriteFile("outside.utc", std::string("keep me"));
    TModule module;
    ASSERT_EQ(module.New(), kModuleOk);
    // The link sits among the module's own files but points outside the work directory. The folder
    // can only disappear if the link itself is removed, while the target must keep its bytes.
    std::filesystem::create_symlink(temp.HostPathOf("outside.utc"), temp.HostPathOf("user/modules/temp0/link.utc"));
    module.Close();
    EXPECT_EQ(temp.ReadFile("outside.utc"), "keep me");
    EXPECT_FALSE(temp.Exists("user/modules/temp0"));
}

TEST_F(ModuleLifecycleTest, ResultCodesOfTheModuleInformation) {
    // The resource inside this hak serves as a marker: if the resource manager finds it, the hak
    // is attached.
    WriteHak("present", {{"hakthing", 2027, krtest::BytesOf("h")}});
    WriteTalkTable("custom", {{0, "custom text"}});
    struct Case {
        const char* name;
        bool writeInfo;
        krtest::ModuleInfoSpec spec;
        int expected;
    };
    krtest::ModuleInfoSpec otherType;
    otherType.fileType = "ARE ";
    krtest::ModuleInfoSpec newer;
    newer.minGameVersion = "1.8";
    krtest::ModuleInfoSpec missingHak;
    missingHak.haks = {"present", "absent"};
    krtest::ModuleInfoSpec badTlk;
    badTlk.haks = {"present"};
    badTlk.customTlk = "nosuchtlk";
    // Both faults are present in this case. The expected hak code shows that a missing hak takes
    // precedence over a missing talk table.
    krtest::ModuleInfoSpec bothMissing = missingHak;
    bothMissing.customTlk = "nosuchtlk";
    krtest::ModuleInfoSpec goodTlk;
    goodTlk.customTlk = "custom";
    krtest::ModuleInfoSpec pathTlk;
    // A talk table named `custom` does exist, so the refusal is due to the path in the name.
    pathTlk.customTlk = "..\\tlk\\custom";
    krtest::ModuleInfoSpec pathHak;
    pathHak.haks = {"..\\hak\\present"};
    const Case cases[] = {
        {"no information", false, {}, kModuleNoInfo},
        {"another GFF type", true, otherType, kModuleInfoUnreadable},
        {"newer game version", true, newer, kModuleTooNew},
        {"missing hak", true, missingHak, kModuleHakMissing},
        {"custom talk table missing", true, badTlk, kModuleCustomTlkMissing},
        {"missing hak wins", true, bothMissing, kModuleHakMissing},
        {"custom talk table", true, goodTlk, kModuleOk},
        {"talk table name with a path", true, pathTlk, kModuleCustomTlkMissing},
        {"hak name with a path", true, pathHak, kModuleHakMissing},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder (dirs/0, dirs/1 and so on), so the first case really finds
        // no information file and no later case sees an earlier one's.
        const std::string folder = "dirs/" + std::to_string(n++);
        temp.CreateFolder(folder);
        if (c.writeInfo) WriteModuleInfo(folder + "/Module.IFO", c.spec);
        TModule module;
        EXPECT_EQ(module.OpenDirectory(Path(folder)), c.expected) << c.name;
        // Only "custom talk table missing" meets both conditions, as the case with a path in the
        // table name lists no haks. Its hak must be attached even though the open fails at the
        // talk table.
        if (c.expected == kModuleCustomTlkMissing && !c.spec.haks.empty()) {
            EXPECT_TRUE(resman->Exists(CResRef("hakthing"), 2027)) << c.name;
        }
    }
    // Not a GFF at all.
    temp.WriteFile("dirs/junk/Module.IFO", std::string("not a gff"));
    TModule module;
    // A file that is no GFF and a GFF of another type give the same code.
    EXPECT_EQ(module.OpenDirectory(Path("dirs/junk")), kModuleInfoUnreadable);
}

TEST_F(ModuleLifecycleTest, OpenUnpacksAModuleFileAndLeavesItOnClose) {
    krtest::ModuleInfoSpec spec;
    spec.description = {{0, "English"}, {5, "Deutsch f"}};
    WriteModuleInfo("source/Module.IFO", spec);
    krtest::ErfContents contents;
    contents.signature = "MOD ";
    contents.entries.push_back({"module", 2014, krtest::BytesOf(temp.ReadFile("source/Module.IFO"))});
    contents.entries.push_back({"door", 2042, krtest::BytesOf("door")});
    WriteEncapsulated("user/modules/one.mod", contents);
    const std::string file = temp.PathOf("user/modules/one.mod");

    // An unrelated folder takes number 0, so the module has to unpack into temp1.
    temp.CreateFolder("user/modules/temp0");
    // The caller owns the stream and declares it before the module, so it is still open while the
    // module lives.
    plat::rtl::TFileStream stream(file, plat::rtl::fmOpenRead | plat::rtl::fmShareDenyWrite);
    TModule module;
    ASSERT_EQ(module.Open(CExoString(file.c_str()), &stream), kModuleOk);
    EXPECT_EQ(TextOf(module.WorkDirectory), temp.PathOf("user/modules/temp1"));
    EXPECT_EQ(temp.ReadFile("user/modules/temp1/door.utd"), "door");
    EXPECT_EQ(module.ModuleInfo->MinGameVersion, CExoString("1.77"));
    module.Close();
    EXPECT_FALSE(temp.Exists("user/modules/temp1"));
    EXPECT_TRUE(temp.Exists("user/modules/one.mod"));

    // Without its information the open stops with 4; the caller's close removes the folder.
    krtest::ErfContents bare;
    bare.signature = "MOD ";
    bare.entries.push_back({"door", 2042, krtest::BytesOf("door")});
    WriteEncapsulated("user/modules/bare.mod", bare);
    plat::rtl::TFileStream bareStream(temp.PathOf("user/modules/bare.mod"), plat::rtl::fmOpenRead);
    TModule incomplete;
    EXPECT_EQ(incomplete.Open(CExoString("bare.mod"), &bareStream), kModuleNoInfo);
    // Unpacking comes before the search for the information, so the folder already exists when
    // Open fails. It is number 1 again because the first module's Close freed it.
    EXPECT_TRUE(temp.Exists("user/modules/temp1"));
    incomplete.Close();
    EXPECT_FALSE(temp.Exists("user/modules/temp1"));
}

TEST_F(ModuleLifecycleTest, SaveCompletesTheAreaListAndChecksTheEntry) {
    krtest::ModuleInfoSpec spec;
    spec.areas = {"Start"};
    spec.entryArea = "start";
    // The list says "Start" and the files are start.are and START.git. They must count as one
    // area, or the save would add a duplicate.
    WriteWorkDirectory("work/areas", spec, {{"start.are", "a"}, {"START.git", "g"}});
    temp.WriteFile("user/override/extra.are", std::string("override area"));
    // The work directory has no extra.are. The save can find that area only through the resource
    // manager, so the override folder is registered first.
    ASSERT_TRUE(resman->AddResourceDirectory(CExoString("OVERRIDE:")));

    TModule module;
    ASSERT_EQ(module.OpenDirectory(Path("work/areas")), kModuleOk);
    // This is checked before the first good save, while the module has no file name to fall back
    // on.
    EXPECT_EQ(module.SaveAs(CExoString(""), nullptr), kModuleNoFileName);
    const std::string target = temp.PathOf("user/modules/areas.mod");
    ASSERT_EQ(module.SaveAs(CExoString(target.c_str()), nullptr), kModuleOk);
    ASSERT_EQ(module.ModuleInfo->Areas.size(), 2u);
    EXPECT_STREQ(module.ModuleInfo->Areas[0]->Text(), "start");
    EXPECT_STREQ(module.ModuleInfo->Areas[1]->Text(), "extra");
    // The three states are 0 when the entry area is in the list, 2 when none is set, and 1 when
    // one is set that the list lacks. The last is produced by emptying the list before setting
    // "start".
    EXPECT_EQ(module.GetEntryState(), 0);
    module.ModuleInfo->EntryArea = CResRef();
    EXPECT_EQ(module.GetEntryState(), 2);
    module.ModuleInfo->Areas.clear();
    module.ModuleInfo->EntryArea = CResRef("start");
    EXPECT_EQ(module.GetEntryState(), 1);

    // One module information file on disk, named as it was.
    std::vector<CExoString> files;
    module.ListWorkDirFiles(&files);
    int infos = 0;
    // The two searches are joined into one bool, so a file adds at most 1. A second information
    // file in another letter case would bring the sum to 2.
    for (const CExoString& file : files) infos += TextOf(file).find(".IFO") != std::string::npos ||
                                                  TextOf(file).find(".ifo") != std::string::npos;
    EXPECT_EQ(infos, 1);

    // The information file that cannot be written gives 8.
    ASSERT_TRUE(plat::sys::SetFileAttributes(temp.PathOf("work/areas/Module.IFO"), plat::sys::kAttrReadOnly));
    EXPECT_EQ(module.SaveAs(CExoString(target.c_str()), nullptr), kModuleInfoNotWritten);
    // The attribute is cleared because it would outlast the test on disk and can block deletion of
    // the file.
    plat::sys::SetFileAttributes(temp.PathOf("work/areas/Module.IFO"), plat::sys::kAttrNormal);
}

TEST_F(ModuleLifecycleTest, RecoverReopensTempZeroWithItsDescription) {
    krtest::ModuleInfoSpec spec;
    spec.description = {{0, "Recovered"}, {3, "Wiedergefunden"}};
    WriteWorkDirectory("user/modules/temp0", spec, {{"door.utd", "d"}});
    TModule module;
    ASSERT_TRUE(module.RecoverWorkDir());
    // There is only a folder and no module file, so both strings must come from the description in
    // the information file. They keep its order, which puts ID 3 at index 1.
    EXPECT_EQ(module.LanguageCount, 2u);
    EXPECT_EQ(module.GetString(1)->LanguageID, 3u);
    EXPECT_EQ(TextOf(module.GetString(1)->GetText()), "Wiedergefunden");
    // This module did not create temp0, yet closing it removes the folder. A recovered directory
    // counts as owned, unlike one opened with OpenDirectory.
    module.Close();
    EXPECT_FALSE(temp.Exists("user/modules/temp0"));

    // This relies on the Close above: with temp0 gone there is nothing to recover, and the call
    // reports false.
    TModule nothing;
    EXPECT_FALSE(nothing.RecoverWorkDir());
}

}  // namespace
