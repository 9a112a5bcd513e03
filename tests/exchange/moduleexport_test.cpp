// Export between the two sample modules through the scripted save dialog and the real review
// dialog: new, extended and replaced packages with their export information, the refusals of
// packages this editor may not extend, the export folder's numbering, the name and extension
// rules, the faction reset, the export into a folder, and the failures that must not pass for
// success.
#include <gtest/gtest.h>

#include <string>

#include "exobase/resgff.h"
#include "exchange/moduleexchange.h"
#include "moduleexchangekit.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "services/dlgprogress.h"
#include "services/toolsetglobals.h"

namespace {

using namespace plat::ui;
using plat::testkit::Match;

// Every export here blocks on its dialogs, so a test queues all answers first, makes the call, and
// then looks at the package, the work folder and the registered aliases.
class ModuleExportTest : public krtest::ModuleExchangeTest {
protected:
    std::string Package(const std::string& name) const { return "user/erf/" + name; }
    void ExpectExported() {
        script.Box(Match::Exact(u"The resources were exported."), Match::Exact(u"Export"), IDOK);
    }
    // A DWORD or WORD field of blueprint bytes, read through a folder of their own.
    uint32_t FactionOf(const std::string& bytes, uint16_t type, const char* fileType, const char* label) {
        // A new name for each call, faction1, faction2 and so on, keeps a later read from finding
        // the resource of an earlier one when a test compares two copies of the same blueprint.
        const std::string name = "faction" + std::to_string(++factionReads);
        temp.WriteFile("factions/" + name + "." + (type == 2044 ? "utp" : "utc"), bytes);
        AddFolderAlias("FACTIONS", "factions");
        resman->AddResourceDirectory(CExoString("FACTIONS:"));
        CResGFF gff(type, fileType, CResRef(name.c_str()));
        CResStruct top;
        bool found = false;
        // This value stays when the file or its top struct cannot be read, so a comparison with an
        // expected faction such as 5 fails instead of meeting a plausible number.
        uint32_t value = 0xFFFFFFFF;
        // The type picks the getter because the field widths differ: type 2044 stores its faction
        // as a DWORD, the creature blueprint as a WORD.
        if (gff.IsLoaded() && gff.GetTopLevelStruct(&top))
            value = type == 2044 ? gff.GetDword(&top, label, found) : gff.GetWord(&top, label, found);
        return value;
    }
    int factionReads = 0;
};

TEST_F(ModuleExportTest, NewPackageCarriesTheResourceItsInformationAndTheParentFaction) {
    bool progressShown = false, progressVisible = false, boxesOwnedByProgress = false, folderMade = false;
    // The hook runs while the export is under way, the only time the folder and the owner window
    // can be seen; the flags carry what it saw past the call, after which both must be gone again.
    OnExportProgressShown = [&](TdlgProgress& progress) {
        progressShown = true;
        progressVisible = progress.Visible();
        boxesOwnedByProgress = ToolsetGlobals.OwnerWindow == &progress;
        folderMade = temp.Exists("work/export0");
    };
    // The name is given without an extension, and the package is looked up below as chest.erf.
    script.File(Match::Any(), temp.PathOf(Package("chest")));
    ExpectReview({}, "A chest for bandits");
    ExpectExported();
    EXPECT_TRUE(ExportSingleResource(CResRef("plc_chest_big"), 2044, saveDialog, nullptr));
    EXPECT_TRUE(progressShown && progressVisible && boxesOwnedByProgress && folderMade);
    EXPECT_EQ(ToolsetGlobals.OwnerWindow, nullptr);
    EXPECT_EQ(plat::rtl::ToAnsi(saveDialog->Filter()), "(*.erf)|*.erf");

    const std::string keys = PackageKeys(Package("chest.erf"));
    EXPECT_NE(keys.find("plc_chest_big.2044"), std::string::npos) << keys;
    EXPECT_NE(keys.find("ExportInfo.2037"), std::string::npos) << keys;
    TModuleImportExportInfoFile info;
    ASSERT_TRUE(ReadPackageInfo(Package("chest.erf"), info));
    EXPECT_EQ(Entries(info.Top), "plc_chest_big.2044");
    // The exported resource is listed among its own dependencies too; a search is used because
    // other entries may stand beside it.
    EXPECT_NE(Entries(info.Dependencies).find("plc_chest_big.2044"), std::string::npos);
    EXPECT_EQ(krtest::TextOf(info.GetComments()), "A chest for bandits");
    // The standard item of the chest's inventory stays with the game.
    EXPECT_EQ(keys.find(kStandardItem), std::string::npos) << keys;
    // The refusal test below leans on these two values: one of its packages asks for version 1.78,
    // the other for 1.77 with expansions 2.
    EXPECT_EQ(krtest::TextOf(info.GetMinGameVersion()), "1.77");
    EXPECT_EQ(info.GetExpansionPack(), 1);

    // Bandits (6) travel as their parent, the outlaws (5); the module keeps its own faction.
    const auto packed = PackageResource(Package("chest.erf"), "plc_chest_big", 2044);
    ASSERT_TRUE(packed);
    EXPECT_EQ(FactionOf(*packed, 2044, "UTP ", "Faction"), 5u);
    EXPECT_EQ(FactionOf(WorkFile("plc_chest_big.utp"), 2044, "UTP ", "Faction"), 6u);

    EXPECT_FALSE(temp.Exists("work/export0"));
    ExpectNothingRegistered();
}

TEST_F(ModuleExportTest, AnExistingPackageIsExtendedOrReplaced) {
    // Yes extends the package and No replaces it. Each round builds the old package anew, so the
    // second does not start from the result of the first.
    for (const int answer : {IDYES, IDNO}) {
        krtest::PackageInfo old;
        old.comments = "the old package";
        old.top = {{"old_res", 2009}};
        // One of the two missing entries is the very waypoint being exported, so extending must
        // strike it from the list while the other one stays.
        old.missing = {{"kr_sample_wp", 2058}, {"still_gone", 2009}};
        BuildPackage(Package("pack.erf"), {{"old_res.kss", "void main() {}\n"}}, old);
        script.File(Match::Any(), temp.PathOf(Package("pack.erf")));
        script.Box(Match::Contains(u"pack.erf"), Match::Exact(u"Question"), answer);
        // The step is written out instead of using ExpectReview because the comments have to be
        // looked at before Accept confirms them. The rfind from position 0 tests only the start of
        // the text, so a trailing line break does no harm.
        script.Form("TdlgImportExport", Match::Any(), [&](TForm& form, plat::testkit::Driver& d) {
            auto& dlg = static_cast<TdlgImportExport&>(form);
            // The old package's comments are offered only when it is extended.
            EXPECT_EQ(plat::rtl::ToAnsi(dlg.mComments->Text()).rfind("the old package", 0) == 0, answer == IDYES);
            // Accept gets no comments and so leaves the memo alone; that is how the old text
            // reaches the new package after Yes.
            Accept()(form, d);
        });
        ExpectExported();
        EXPECT_TRUE(ExportSingleResource(CResRef("kr_sample_wp"), 2058, saveDialog, nullptr)) << answer;

        const std::string keys = PackageKeys(Package("pack.erf"));
        // Comparing the two truth values covers both rounds: the old script must be present after
        // Yes and absent after No.
        EXPECT_EQ(keys.find("old_res.2009") != std::string::npos, answer == IDYES) << keys;
        EXPECT_NE(keys.find("kr_sample_wp.2058"), std::string::npos) << keys;
        TModuleImportExportInfoFile info;
        ASSERT_TRUE(ReadPackageInfo(Package("pack.erf"), info));
        if (answer == IDYES) {
            // The waypoint that was missing is packed now; what is still missing stays listed.
            EXPECT_EQ(Entries(info.Top), "old_res.2009 kr_sample_wp.2058");
            EXPECT_EQ(Entries(info.Missing), "still_gone.2009");
            EXPECT_EQ(krtest::TextOf(info.GetComments()), "the old package");
        } else {
            EXPECT_EQ(Entries(info.Top), "kr_sample_wp.2058");
            EXPECT_EQ(Entries(info.Missing), "");
        }
        EXPECT_EQ(Entries(info.Dependencies).find("kr_sample_wp.2058") != std::string::npos, true);
        ExpectNothingRegistered();
    }
}

// Each case goes past what the editor accepts in one respect, the first in game version and the
// second in expansions, and the error must name that respect.
TEST_F(ModuleExportTest, PackagesThisEditorMayNotExtendAreLeftAlone) {
    struct Case {
        const char* version;
        uint16_t expansions;
        const char16_t* text;
    };
    const Case cases[] = {{"1.78", 0, u"1.78"}, {"1.77", 2, u"Expansion 2"}};
    for (const Case& c : cases) {
        krtest::PackageInfo info;
        info.minGameVersion = c.version;
        info.expansions = c.expansions;
        BuildPackage(Package("newer.erf"), {{"old_res.kss", "void main() {}\n"}}, info);
        const std::string before = temp.ReadFile(Package("newer.erf"));
        script.File(Match::Any(), temp.PathOf(Package("newer.erf")));
        // Yes asks to extend, which is what the limits apply to. No review is queued after it,
        // since the refusal has to come before the designer is asked anything more.
        script.Box(Match::Any(), Match::Exact(u"Question"), IDYES);
        script.Box(Match::Contains(c.text), Match::Exact(krtest::kErrorCaption), IDOK);
        EXPECT_FALSE(ExportSingleResource(CResRef("kr_sample_wp"), 2058, saveDialog, nullptr)) << c.version;
        EXPECT_EQ(temp.ReadFile(Package("newer.erf")), before) << c.version;
        EXPECT_FALSE(temp.Exists("work/export0")) << c.version;
        ExpectNothingRegistered();
    }
}

TEST_F(ModuleExportTest, TheExportFolderTakesTheFirstFreeNumber) {
    // A folder holds number 0 and a plain file number 1, so both names count as taken and 2 is the
    // first free one.
    temp.CreateFolder("work/export0");
    temp.WriteFile("work/export1", "a file, not a folder");
    bool inExport2 = false;
    // The folder is gone once the export returns, so its presence can only be noted from inside
    // the hook.
    OnExportProgressShown = [&](TdlgProgress&) { inExport2 = temp.Exists("work/export2"); };
    script.File(Match::Any(), temp.PathOf(Package("numbered.erf")));
    ExpectReview();
    ExpectExported();
    EXPECT_TRUE(ExportSingleResource(CResRef("kr_sample_wp"), 2058, saveDialog, nullptr));
    EXPECT_TRUE(inExport2);
    // Cleaning up removes only the folder this export made; the two entries that were there before
    // keep their place and content.
    EXPECT_FALSE(temp.Exists("work/export2"));
    EXPECT_TRUE(temp.Exists("work/export0"));
    EXPECT_EQ(temp.ReadFile("work/export1"), "a file, not a folder");
}

TEST_F(ModuleExportTest, NamesAndExtensionsFollowTheRules) {
    // Refused names show the dialog again; the last choice is taken.
    struct Refusal {
        const char* file;
        const char16_t* text;
    };
    // The first name has 17 letters, one over the limit, the second holds a hyphen, and the third
    // has nothing left once the extension is taken off.
    const Refusal refusals[] = {{"abcdefghijklmnopq.erf", u"longer than 16"},
                                {"bad-name.erf", u"only letters, digits"},
                                {".erf", u"enter a file name"}};
    // All three refusals are queued ahead of a single call to ChooseResourceFile, each as a file
    // choice with its warning; the fourth choice ends the repetition.
    for (const Refusal& r : refusals) {
        script.File(Match::Any(), temp.PathOf(Package(r.file)));
        script.Box(Match::Contains(r.text), Match::Exact(krtest::kWarningCaption), IDOK);
    }
    script.File(Match::Any(), temp.PathOf(Package("Good_Name.erf")));
    // Starting from true shows that the call itself sets the flag to false for a file that does
    // not exist yet.
    bool merge = true;
    EXPECT_EQ(krtest::TextOf(ChooseResourceFile(saveDialog, &merge, nullptr)), "Good_Name");
    EXPECT_FALSE(merge);
    // Cancel on the question about an existing file shows the dialog again.
    temp.WriteFile(Package("taken.erf"), "x");
    script.File(Match::Any(), temp.PathOf(Package("taken.erf")));
    script.Box(Match::Contains(u"taken.erf"), Match::Exact(u"Question"), IDCANCEL);
    // No file stands for cancelling the dialog itself, which ends the repetition with an empty
    // name.
    script.File(Match::Any(), std::nullopt);
    EXPECT_EQ(krtest::TextOf(ChooseResourceFile(saveDialog, &merge, nullptr)), "");

    struct Extension {
        const char* file;
        int answer;  // 0: no question
        const char* written;
    };
    // A missing extension is added, and an existing one keeps its case. The zip name can appear
    // twice because No writes nothing, so the second round meets no question about an existing
    // file.
    const Extension extensions[] = {{"plain", 0, "plain.erf"},
                                    {"CAPS.ERF", 0, "CAPS.ERF"},
                                    {"zipped.zip", IDNO, nullptr},
                                    {"zipped.zip", IDYES, "zipped.zip"}};
    for (const Extension& e : extensions) {
        script.File(Match::Any(), temp.PathOf(Package(e.file)));
        if (e.answer) script.Box(Match::Contains(u"ZIP"), Match::Exact(u"Confirm"), e.answer);
        // A null name marks an export that is declined at the extension question; queueing a
        // review for it would leave unused steps, which TearDown reports.
        if (e.written) {
            ExpectReview();
            ExpectExported();
        }
        EXPECT_EQ(ExportSingleResource(CResRef("kr_sample_wp"), 2058, saveDialog, nullptr), e.written != nullptr)
            << e.file;
        if (e.written) {
            EXPECT_NE(PackageKeys(Package(e.written)).find("kr_sample_wp"), std::string::npos) << e.file;
        }
    }
    // A confirmed foreign extension is kept as it is, without .erf behind it.
    EXPECT_FALSE(temp.Exists(Package("zipped.zip.erf")));
}

TEST_F(ModuleExportTest, FailuresAreReportedAndLeaveTheOldPackage) {
    // A package that cannot be replaced.
    temp.WriteFile(Package("locked.erf"), "old bytes");
    // No chooses replacement, so the export runs through the review and fails only when the
    // finished package is to take the old one's place; the old bytes must survive even that late.
    ASSERT_TRUE(plat::sys::SetFileAttributes(temp.PathOf(Package("locked.erf")), plat::sys::kAttrReadOnly));
    script.File(Match::Any(), temp.PathOf(Package("locked.erf")));
    script.Box(Match::Any(), Match::Exact(u"Question"), IDNO);
    ExpectReview();
    script.Box(Match::Contains(u"Could not write"), Match::Exact(krtest::kErrorCaption), IDOK);
    EXPECT_FALSE(ExportSingleResource(CResRef("kr_sample_wp"), 2058, saveDialog, nullptr));
    EXPECT_EQ(temp.ReadFile(Package("locked.erf")), "old bytes");
    // Clears the read-only mark, so the file no longer resists being changed or removed.
    plat::sys::SetFileAttributes(temp.PathOf(Package("locked.erf")), 0);

    // A package to extend that cannot be read is not replaced by one that lost its resources.
    temp.WriteFile(Package("damaged.erf"), "ERF V1.0 and then nothing");
    script.File(Match::Any(), temp.PathOf(Package("damaged.erf")));
    // Yes needs the old contents, so the unreadable package must stop the export before the
    // review; none is queued.
    script.Box(Match::Any(), Match::Exact(u"Question"), IDYES);
    script.Box(Match::Contains(u"damaged.erf"), Match::Exact(krtest::kErrorCaption), IDOK);
    EXPECT_FALSE(ExportSingleResource(CResRef("kr_sample_wp"), 2058, saveDialog, nullptr));
    EXPECT_EQ(temp.ReadFile(Package("damaged.erf")), "ERF V1.0 and then nothing");

    // A resource that can no longer be read is named, and the package goes without it.
    script.File(Match::Any(), temp.PathOf(Package("partial.erf")));
    // The file is deleted while the review is open, after the resource was accepted for export but
    // before it is packed.
    script.Form("TdlgImportExport", Match::Any(), [&](TForm& form, plat::testkit::Driver& d) {
        plat::sys::DeleteFile(temp.PathOf("work/kr_sample_wp.utw"));
        Accept()(form, d);
    });
    // This box takes the place of the usual success message, so ExpectExported is not queued. The
    // call still returns true, because a package was written.
    script.Box(Match::Contains(u"kr_sample_wp.utw"), Match::Exact(u"Export"), IDOK);
    EXPECT_TRUE(ExportSingleResource(CResRef("kr_sample_wp"), 2058, saveDialog, nullptr));
    EXPECT_EQ(PackageKeys(Package("partial.erf")).find("kr_sample_wp"), std::string::npos);
    EXPECT_NE(MessageLines().find("kr_sample_wp.utw"), std::string::npos) << MessageLines();
    EXPECT_FALSE(temp.Exists("work/export0"));
    ExpectNothingRegistered();
}

TEST_F(ModuleExportTest, ResourcesGoIntoAFolderAndTheErfFolderIsMade) {
    ASSERT_FALSE(temp.Exists("user/erf"));
    // The first call has to make the folder, which the assertion above shows to be absent; the
    // second must leave the contents of an existing one alone.
    EnsureErfFolder();
    EXPECT_TRUE(plat::sys::DirectoryExists(temp.PathOf("user/erf")));
    temp.WriteFile("user/erf/keep.erf", "kept");
    EnsureErfFolder();
    EXPECT_EQ(temp.ReadFile("user/erf/keep.erf"), "kept");

    // A bare file name carries no folder to export into, so the call fails without showing a
    // dialog.
    EXPECT_FALSE(ExportResourceToFolder(2058, CExoString("kr_sample_wp.utw"), CResRef("kr_sample_wp")));
    temp.WriteFile("out/kr_sample_wp.utw", "an older copy");
    bool offered = false;
    ExpectReview([&](TdlgImportExport& dlg, plat::testkit::Driver& d) {
        // One candidate is expected, the older copy just written; the flag proves that the
        // overwrite page was really shown, not skipped.
        offered = dlg.lbOverwriteCandidates->Count() == 1;
        d.Click(dlg.bOverwriteSelectAll);
    });
    // Only the folder of the chosen path counts: out/any.utw yields out/kr_sample_wp.utw, named
    // after the resource.
    EXPECT_TRUE(ExportResourceToFolder(2058, CExoString(temp.PathOf("out/any.utw").c_str()), CResRef("kr_sample_wp")));
    EXPECT_TRUE(offered);
    EXPECT_EQ(temp.ReadFile("out/kr_sample_wp.utw"), WorkFile("kr_sample_wp.utw"));

    // Cancelled: nothing is copied.
    temp.WriteFile("out/kr_sample_wp.utw", "an older copy");
    // Setting the modal result directly closes the review without confirming any page.
    script.Form("TdlgImportExport", Match::Any(),
                [](TForm& form, plat::testkit::Driver&) { form.SetModalResult(mrCancel); });
    EXPECT_FALSE(ExportResourceToFolder(2058, CExoString(temp.PathOf("out/any.utw").c_str()), CResRef("kr_sample_wp")));
    EXPECT_EQ(temp.ReadFile("out/kr_sample_wp.utw"), "an older copy");
    ExpectNothingRegistered();
}

TEST_F(ModuleExportTest, CopiesNameWhatTheyCouldNotWrite) {
    plat::rtl::TStringList list, left;
    // The object slot holds the resource type as a number; nothing is allocated, so there is
    // nothing to free.
    list.AddObject(u"kr_sample_wp", reinterpret_cast<void*>(2058));
    list.AddObject(u"no_such_thing", reinterpret_cast<void*>(2009));
    temp.CreateFolder("copies");
    EXPECT_FALSE(CopyResourcesToFolder(CExoString(), list, &left));
    // The result is true although one resource could not be copied; what failed is told only
    // through the list and the message lines. An empty folder name, as in the call before, is the
    // case that returns false.
    EXPECT_TRUE(CopyResourcesToFolder(CExoString(temp.PathOf("copies").c_str()), list, &left));
    EXPECT_EQ(temp.ReadFile("copies/kr_sample_wp.utw"), WorkFile("kr_sample_wp.utw"));
    // The left-over entry carries its file extension in the name and no type in the object slot,
    // hence the closing 0.
    EXPECT_EQ(Entries(left), "no_such_thing.kss.0");
    EXPECT_NE(MessageLines().find("no_such_thing.kss"), std::string::npos);
    // A name that would leave the folder writes nothing.
    const CExoString escaping("..\\escaped");
    EXPECT_FALSE(
        WriteResourceToFile(CResRef("kr_sample_wp"), 2058, CExoString(temp.PathOf("copies").c_str()), &escaping));
    EXPECT_FALSE(temp.Exists("escaped.utw"));
}

}  // namespace

namespace {

// The folder mixes a creature, a file that cannot be loaded and a placeable, so one call must
// handle both faction fields and get past the broken file.
TEST_F(ModuleExportTest, TheFactionResetTakesParentsAndLeavesWhatItCannotLoad) {
    CResGFF creature;
    CResStruct top;
    temp.CreateFolder("reset");
    ASSERT_TRUE(creature.CreateFile(&top, "UTC ", "V3.2"));
    creature.SetWord(&top, 7, "FactionID");  // the poachers, whose parent is the outlaws (5)
    ASSERT_TRUE(creature.WriteFile(temp.PathOf("reset/kr_poacher.utc").c_str()));
    // The upper-case extension also tests that matching by type leaves the file's name and bytes
    // as they were.
    temp.WriteFile("reset/kr_broken.UTC", "not a blueprint");
    temp.WriteFile("reset/plc_chest_big.utp", WorkFile("plc_chest_big.utp"));

    // With false the call returns false and the creature keeps faction 7; the same call with true
    // then writes the parent, which shows that the flag decides.
    EXPECT_FALSE(ResetExportedFactions(CExoString(temp.PathOf("reset").c_str()), false));
    EXPECT_EQ(FactionOf(temp.ReadFile("reset/kr_poacher.utc"), 2027, "UTC ", "FactionID"), 7u);
    // The broken file does not turn the result to false, and the other two are still changed: 7
    // becomes 5 in the creature and 6 becomes 5 in the chest.
    EXPECT_TRUE(ResetExportedFactions(CExoString(temp.PathOf("reset").c_str()), true));
    EXPECT_EQ(FactionOf(temp.ReadFile("reset/kr_poacher.utc"), 2027, "UTC ", "FactionID"), 5u);
    EXPECT_EQ(FactionOf(temp.ReadFile("reset/plc_chest_big.utp"), 2044, "UTP ", "Faction"), 5u);
    EXPECT_EQ(temp.ReadFile("reset/kr_broken.UTC"), "not a blueprint");
    // Only the copy in the folder was reset; the module's own chest still belongs to faction 6.
    EXPECT_EQ(FactionOf(WorkFile("plc_chest_big.utp"), 2044, "UTP ", "Faction"), 6u);
    ExpectNothingRegistered();
}

// Cancelling comes before a file name is asked for, so no file choice is queued, and no export
// folder may appear either.
TEST_F(ModuleExportTest, ACancelledPickerExportsNothing) {
    script.Form("TdlgImportExport", Match::Any(), [](TForm& form, plat::testkit::Driver& d) {
        d.Click(static_cast<TdlgImportExport&>(form).bExportCancel);
    });
    EXPECT_FALSE(ExportChosenResources(saveDialog, nullptr));
    EXPECT_FALSE(temp.Exists("work/export0"));
}

}  // namespace

namespace {

TEST_F(ModuleExportTest, APackageWithoutItsInformationIsNotPassedOffAsWhole) {
    // A folder where the information file belongs keeps it from being written.
    OnExportProgressShown = [&](TdlgProgress&) { temp.CreateFolder("work/export0/ExportInfo.gff"); };
    script.File(Match::Any(), temp.PathOf(Package("bare.erf")));
    ExpectReview();
    // The flags are matched as well, so the message has to appear as a warning and not as an
    // ordinary success box.
    script.Box(Match::Contains(u"without its export information"), Match::Exact(u"Export"), IDOK,
               MB_OK | MB_ICONWARNING);
    EXPECT_TRUE(ExportSingleResource(CResRef("kr_sample_wp"), 2058, saveDialog, nullptr));
    // The exact comparison shows that the package holds the waypoint and nothing else, in
    // particular no ExportInfo entry.
    EXPECT_EQ(PackageKeys(Package("bare.erf")), "kr_sample_wp.2058");
    // The export folder must go even though it now contains a subfolder that the export did not
    // make.
    EXPECT_FALSE(temp.Exists("work/export0"));
}

}  // namespace
