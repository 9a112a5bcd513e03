// Import into the second sample module: single files with what they depend on, packages with
// the overwrite choice and their export information, the version, expansion and area refusals,
// and hostile or failing input that must leave the module as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exchange/moduleexchange.h"
#include "moduleexchangekit.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"

namespace {

using namespace plat::ui;
using plat::testkit::Match;

// Fixture for the import tests: crossing is the folder of the module that receives files, while
// the sources sit in sibling folders such as work, pkg, other and loose of the same temporary
// tree. A file under crossing was therefore either written there by the test itself or put there
// by an import.
class ModuleImportTest : public krtest::ModuleExchangeTest {
protected:
    void SetUp() override {
        ModuleExchangeTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this check keeps
        // the work folder from being set on a half-built fixture.
        if (HasFatalFailure()) return;
        UseWorkFolder("crossing");
    }
    // The import calls take the full path as a CExoString, whereas the scripted file dialog and
    // the attribute call take the result of temp.PathOf directly.
    CExoString Path(const std::string& relative) const { return CExoString(temp.PathOf(relative).c_str()); }
    // The import folder below the module folder must be gone after success, refusal and cancelling
    // alike.
    void ExpectImportFolderGone() const { EXPECT_FALSE(temp.Exists("crossing/import")); }
};

TEST_F(ModuleImportTest, ASingleFileComesWithWhatItsFolderHolds) {
    // Dialogs are scripted before the call that opens them, because the import runs them to their
    // end before it returns.
    ExpectReview();
    EXPECT_TRUE(ImportFile(CExoString("kr_sample_wp"), Path("work/kr_sample_wp.utw"), 2058));
    EXPECT_EQ(WorkFile("kr_sample_wp.utw"), temp.ReadFile("work/kr_sample_wp.utw"));
    ExpectNothingRegistered();

    // Imported again it is an overwrite candidate; left unselected the module keeps its copy.
    temp.WriteFile("crossing/kr_sample_wp.utw", "the module's own copy");
    // Read back after the write above, so this holds the module's own text and not the bytes the
    // first import brought in.
    const std::string before = WorkFile("kr_sample_wp.utw");
    // The module now has a file of this name, so it is the one candidate; selecting none keeps it
    // out of the copying.
    ExpectReview([](TdlgImportExport& dlg, plat::testkit::Driver& d) {
        EXPECT_EQ(dlg.lbOverwriteCandidates->Count(), 1);
        d.Click(dlg.bOverwriteSelectNone);
    });
    // The result is still true: leaving a candidate unselected is a choice, not a failure.
    EXPECT_TRUE(ImportFile(CExoString("kr_sample_wp"), Path("work/kr_sample_wp.utw"), 2058));
    EXPECT_EQ(WorkFile("kr_sample_wp.utw"), before);
}

TEST_F(ModuleImportTest, TheFileDialogAsksOnlyAboutAnotherExtension) {
    temp.WriteFile("other/kr_sample_wp.txt", temp.ReadFile("work/kr_sample_wp.utw"));
    temp.WriteFile("other/kr_sample_wp.UTW", temp.ReadFile("work/kr_sample_wp.utw"));
    struct Case {
        const char* file;
        int answer;  // 0: no question
        bool imported;
    };
    // The extension is compared without regard to case, so .UTW raises no question, while .txt
    // raises one that is answered No here and ends the import with false.
    const Case cases[] = {{"other/kr_sample_wp.txt", IDNO, false}, {"other/kr_sample_wp.UTW", 0, true}};
    for (const Case& c : cases) {
        script.File(Match::Any(), temp.PathOf(c.file));
        // The question shows the extension in capitals although the file is named .txt.
        if (c.answer) script.Box(Match::Contains(u"TXT"), Match::Exact(u"Confirm"), c.answer);
        if (c.imported) ExpectReview();
        EXPECT_EQ(ImportResourceFile(2058, openDialog, nullptr), c.imported) << c.file;
        EXPECT_EQ(plat::rtl::ToAnsi(openDialog->Filter()), "(*.utw)|*.utw");
    }
    // Only the second case can have put this file into crossing, since the first one returned
    // false.
    EXPECT_FALSE(WorkFile("kr_sample_wp.utw").empty());
    // A name that is no resource name is refused with a message.
    temp.WriteFile("other/bad-name.utw", "x");
    // Here the extension fits type 2058 and only the name is wrong, so the box is a warning and
    // not the extension question.
    script.Box(Match::Any(), Match::Exact(krtest::kWarningCaption), IDOK);
    EXPECT_FALSE(ImportFile(CExoString("bad-name"), Path("other/bad-name.utw"), 2058));
    ExpectNothingRegistered();
}

TEST_F(ModuleImportTest, AnAreaTheMainWindowRefusesIsNotImported) {
    std::vector<std::string> asked;
    // The callback plays the part of the main window: it notes each name it is asked about and
    // refuses it. It holds the vector by reference, so the vector must outlive the imports below.
    SetAreaImportCheck([&](const CExoString& name) {
        asked.push_back(krtest::TextOf(name));
        return false;
    });
    EXPECT_FALSE(ImportFile(CExoString("kr_clearing"), Path("work/kr_clearing.are"), 2012));
    EXPECT_FALSE(temp.Exists("crossing/kr_clearing.are"));

    // One refused area must stop the whole package, so the script beside it must not arrive
    // either. Its name sorts before kr_clearing, which would expose an import that copies files
    // before it has asked about the area.
    BuildPackage("pkg/area.erf",
                 {{"kr_clearing.are", temp.ReadFile("work/kr_clearing.are")}, {"aa_first.kss", "void main() {}\n"}},
                 krtest::PackageInfo{});
    EXPECT_FALSE(ImportFile(CExoString("area"), Path("pkg/area.erf"), 9997));
    EXPECT_FALSE(temp.Exists("crossing/aa_first.kss"));
    EXPECT_FALSE(temp.Exists("crossing/kr_clearing.are"));
    // One question per import: the first for the single file, the second for the area inside the
    // package. The name passed is that of the area without its extension, not the package name.
    EXPECT_EQ(asked, (std::vector<std::string>{"kr_clearing", "kr_clearing"}));
    ExpectImportFolderGone();
    ExpectNothingRegistered();
}

TEST_F(ModuleImportTest, APackageOverwritesOnlyWhatTheDesignerSelects) {
    temp.WriteFile("crossing/imp_a.kss", "old a");
    temp.WriteFile("crossing/imp_b.kss", "old b");
    // The two old files were written straight to disk, so the resource manager has to rescan
    // before it can report them as held by the module.
    resman->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    krtest::PackageInfo info;
    info.comments = "three scripts";
    // Type 2009 is the script type, so the dialog must list this entry as imp_lost.kss.
    info.missing = {{"imp_lost", 2009}};
    BuildPackage("pkg/scripts.erf", {{"imp_a.kss", "new a"}, {"imp_b.kss", "new b"}, {"imp_c.kss", "new c"}}, info);
    script.Form("TdlgImportExport", Match::Any(), [&](TForm& form, plat::testkit::Driver& d) {
        auto& dlg = static_cast<TdlgImportExport&>(form);
        // With position 0, rfind matches only at the start, so a result of 0 means the text begins
        // with the comments; whatever follows them is allowed.
        EXPECT_EQ(plat::rtl::ToAnsi(dlg.mComments->Text()).rfind("three scripts", 0), 0u);
        EXPECT_NE(plat::rtl::ToAnsi(dlg.mMissingResources->Text()).find("imp_lost.kss"), std::string::npos);
        // Accept returns a form handler, which is called at once with the same form and driver.
        // That way the texts are checked before the dialog is completed.
        Accept([](TdlgImportExport& page, plat::testkit::Driver& driver) {
            // Two of the three files exist in the module; imp_c is new and not listed. A failed
            // assertion returns only from this lambda.
            ASSERT_EQ(page.lbOverwriteCandidates->Count(), 2);
            // Clearing the selection first makes the result independent of what the dialog
            // preselects. The loop then finds imp_a by its text, because the order of the list is
            // not assumed.
            driver.Click(page.bOverwriteSelectNone);
            for (int i = 0; i < page.lbOverwriteCandidates->Count(); ++i)
                if (plat::rtl::ToAnsi(page.lbOverwriteCandidates->Items().Get(i)) == "imp_a.kss")
                    driver.ClickItem(page.lbOverwriteCandidates, i);
        })(form, d);
    });
    EXPECT_TRUE(ImportFile(CExoString("scripts"), Path("pkg/scripts.erf"), 9997));
    // imp_a was ticked and is replaced, imp_b was left and keeps its text, and imp_c arrives
    // without having been offered for a choice.
    EXPECT_EQ(WorkFile("imp_a.kss"), "new a");
    EXPECT_EQ(WorkFile("imp_b.kss"), "old b");
    EXPECT_EQ(WorkFile("imp_c.kss"), "new c");
    // The export information describes the package and must not become part of the module.
    EXPECT_FALSE(temp.Exists("crossing/ExportInfo.gff"));
    ExpectImportFolderGone();
    ExpectNothingRegistered();
}

// A resource the game holds but the module does not is new to the module: it is no overwrite
// candidate, and it is imported whether or not the designer ticks anything.
TEST_F(ModuleImportTest, WhatOnlyTheGameHoldsIsNewToTheModule) {
    const std::string standard = std::string(kStandardScript) + ".kss";
    const std::string source = "void StandardHelper() { int imported; }\n";
    struct Case {
        const char* what;
        bool package;
    };
    const Case cases[] = {{"package", true}, {"single file", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first round leaves the script in the module, which would make it a candidate in the
        // second. Removing it and rescanning restores the state where only the game holds it.
        std::filesystem::remove(temp.HostPathOf("crossing/" + standard));
        resman->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        ExpectReview([](TdlgImportExport& dlg, plat::testkit::Driver& d) {
            EXPECT_EQ(dlg.lbOverwriteCandidates->Count(), 0);
            d.Click(dlg.bOverwriteSelectNone);
        });
        if (c.package) {
            BuildPackage("pkg/standard.erf", {{standard, source}, {"imp_compiled.kcs", "compiled"}},
                         krtest::PackageInfo{});
            EXPECT_TRUE(ImportFile(CExoString("standard"), Path("pkg/standard.erf"), 9997));
            EXPECT_EQ(WorkFile("imp_compiled.kcs"), "compiled");
        } else {
            temp.WriteFile("loose/" + standard, source);
            EXPECT_TRUE(ImportFile(CExoString(kStandardScript), Path("loose/" + standard), 2009));
        }
        EXPECT_EQ(WorkFile(standard), source);
        ExpectNothingRegistered();
    }
}

TEST_F(ModuleImportTest, PackagesForANewerGameOrMissingExpansionsAreRefused) {
    struct Case {
        const char* version;
        uint16_t expansions;
        const char16_t* text;
        const char16_t* caption;
    };
    // Each case fails in one respect only: 1.78 asks for no expansion, while 1.77 passes the
    // version check and is stopped for an expansion. The captions differ too, a warning for the
    // version and an error for the expansion.
    const Case cases[] = {{"1.78", 0, u"1.78", krtest::kWarningCaption},
                          {"1.77", 3, u"Expansion 2", krtest::kErrorCaption}};
    for (const Case& c : cases) {
        krtest::PackageInfo info;
        info.minGameVersion = c.version;
        info.expansions = c.expansions;
        BuildPackage("pkg/newer.erf", {{"imp_new.kss", "new"}}, info);
        script.Box(Match::Contains(c.text), Match::Exact(c.caption), IDOK);
        EXPECT_FALSE(ImportErfPackage(Path("pkg/newer.erf"))) << c.version;
        EXPECT_FALSE(temp.Exists("crossing/imp_new.kss")) << c.version;
        ExpectImportFolderGone();
        ExpectNothingRegistered();
    }
}

TEST_F(ModuleImportTest, HostileOrFailingPackagesLeaveTheModuleAsItWas) {
    // A name that would leave the work directory is skipped and reported.
    BuildRawPackage("pkg/hostile.erf", {{"..\\escaped", 2009, "bad"}, {"imp_safe", 2009, "good"}});
    ExpectReview();
    // The result is true although one entry was dropped, since the rest of the package was
    // imported.
    EXPECT_TRUE(ImportErfPackage(Path("pkg/hostile.erf")));
    EXPECT_EQ(WorkFile("imp_safe.kss"), "good");
    // Seen from crossing, ..\escaped leads to the temporary root, so that is where a leaked file
    // would appear.
    EXPECT_FALSE(temp.Exists("escaped.kss"));
    EXPECT_NE(MessageLines().find("escaped"), std::string::npos) << MessageLines();

    // A file that cannot be replaced keeps its old data, and the import says so.
    temp.WriteFile("crossing/imp_locked.kss", "old");
    resman->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    // The attribute is what makes the replacement fail. It is asserted because otherwise the file
    // could be overwritten and the box scripted below would not open.
    ASSERT_TRUE(plat::sys::SetFileAttributes(temp.PathOf("crossing/imp_locked.kss"), plat::sys::kAttrReadOnly));
    BuildPackage("pkg/locked.erf", {{"imp_locked.kss", "new"}}, std::nullopt);
    ExpectReview();
    script.Box(Match::Contains(u"imp_locked.kss"), Match::Exact(krtest::kErrorCaption), IDOK);
    EXPECT_FALSE(ImportErfPackage(Path("pkg/locked.erf")));
    EXPECT_EQ(WorkFile("imp_locked.kss"), "old");
    // Windows does not delete read-only files, so the attribute is cleared to let the folder be
    // removed later.
    plat::sys::SetFileAttributes(temp.PathOf("crossing/imp_locked.kss"), 0);

    // A damaged package is refused with a message.
    temp.WriteFile("pkg/damaged.erf", "ERF V1.0 and then nothing");
    // The text carries the right signature and version but ends before the rest of the header, so
    // a check of the first eight bytes alone would not catch it.
    script.Box(Match::Contains(u"damaged.erf"), Match::Exact(krtest::kErrorCaption), IDOK);
    EXPECT_FALSE(ImportErfPackage(Path("pkg/damaged.erf")));

    // Cancelled: nothing is copied.
    BuildPackage("pkg/cancelled.erf", {{"imp_cancelled.kss", "x"}}, std::nullopt);
    script.Form("TdlgImportExport", Match::Any(),
                [](TForm& form, plat::testkit::Driver&) { form.SetModalResult(mrCancel); });
    EXPECT_FALSE(ImportErfPackage(Path("pkg/cancelled.erf")));
    EXPECT_FALSE(temp.Exists("crossing/imp_cancelled.kss"));
    ExpectImportFolderGone();
    ExpectNothingRegistered();
}

// A file chosen for a package import that cannot be one is refused at once, naming the file
// and why: no question about its extension, nothing imported.
TEST_F(ModuleImportTest, AFileThatIsNoPackageIsRefusedNamingIt) {
    // The module, hak and half-length variants derive from this valid package, so each differs
    // from an accepted file in one respect only.
    BuildPackage("pkg/whole.erf", {{"imp_refused.kss", "x"}}, std::nullopt);
    const std::string whole = temp.ReadFile("pkg/whole.erf");
    std::string module = whole;
    // The new signature is also four bytes long, so the offsets in the file stay right and only
    // the type can cause the refusal.
    module.replace(0, 4, "MOD ");
    std::string hak = whole;
    hak.replace(0, 4, "HAK ");
    std::string noise(2048, '\0');
    // A fixed formula gives the same bytes on every run. Index 0 gives 13 and index 1 gives 7932 %
    // 251 = 151, so the data does not start with a signature.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    struct Case {
        const char* file;
        std::string bytes;
        const char16_t* why;
    };
    // The halved file keeps its ERF signature and still gets the damaged wording, like the noise.
    // Only a recognised other signature is named in the message.
    const Case cases[] = {
        {"pkg/kr_module.mod", module, u"it is a MOD file, not an erf package"},
        {"pkg/kr_hak.erf", hak, u"it is a HAK file, not an erf package"},
        {"pkg/kr_half.erf", whole.substr(0, whole.size() / 2), u"it is not an erf package, or it is damaged"},
        {"pkg/kr_noise.mod", noise, u"it is not an erf package, or it is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        temp.WriteFile(c.file, c.bytes);
        // The message is expected to name the file, so the folder is cut off before the pattern is
        // built.
        const std::string name = plat::rtl::ExtractFileName(c.file);
        script.File(Match::Any(), temp.PathOf(c.file));
        script.Box(Match::Regex(u".*" + plat::rtl::ToUString(name) + u" cannot be imported: " + c.why + u"\\."),
                   Match::Exact(krtest::kErrorCaption), IDOK);
        EXPECT_FALSE(ImportResourceFile(9997, openDialog, nullptr));
        EXPECT_FALSE(temp.Exists("crossing/imp_refused.kss"));
        ExpectImportFolderGone();
        ExpectNothingRegistered();
    }
    // A package under another name is imported once the designer says so, and the question is
    // one about importing.
    temp.WriteFile("pkg/kr_package.bin", whole);
    script.File(Match::Any(), temp.PathOf("pkg/kr_package.bin"));
    script.Box(Match::Regex(u".*kr_package\\.bin has the extension BIN, not erf\\. Import it all the same\\?"),
               Match::Exact(u"Confirm"), IDYES);
    ExpectReview();
    EXPECT_TRUE(ImportResourceFile(9997, openDialog, nullptr));
    EXPECT_EQ(WorkFile("imp_refused.kss"), "x");
}

TEST_F(ModuleImportTest, AFileImportedFromTheWorkDirectoryItselfStaysWhole) {
    // Source and target are now the same file. A copy that empties its target before reading would
    // destroy both, so the bytes are kept beforehand for comparison.
    UseWorkFolder("work");
    const std::string before = temp.ReadFile("work/kr_sample_wp.utw");
    ExpectReview();
    EXPECT_TRUE(ImportFile(CExoString("kr_sample_wp"), Path("work/kr_sample_wp.utw"), 2058));
    EXPECT_EQ(temp.ReadFile("work/kr_sample_wp.utw"), before);
    ExpectNothingRegistered();
}

}  // namespace
