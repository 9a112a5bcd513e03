// The dependency collector and the import and export dialog on the sample module, in the
// running main window as their host: every resource of the work folder collected, and an
// export walked through every page of the dialog with the resource browser. The Xvfb run
// (ImportExportDialogUnderXvfb) saves a picture of each page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "verify/importexport.h"
#include "build/resopen.h"
#include "exobase/exobase.h"
#include "modulefixture.h"
#include "module/module.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"

namespace {

using namespace plat::ui;
using plat::rtl::TStringList;
using plat::rtl::ToAnsi;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class ImportExportFrameTest : public krtest::ModuleFrameTest {
protected:
    // A failed ASSERT here leaves only this helper and not the test that called it, which then
    // runs on with the failure recorded.
    void OpenSample() {
        StartShownWithSampleModule();
        ASSERT_NE(frame->Module, nullptr);
    }
    // Walks an export of the include chain and the guard through the browser and every page
    // of the results dialog; with `pictures`, each page is saved.
    void ExportThroughEveryPage(bool pictures) {
        // Handles pending messages on every run and saves a picture only when pictures are wanted,
        // so both kinds of run go through the same steps.
        auto shot = [&](Driver& d, TWinControl* form, const char* name) {
            d.ProcessMessages();
            if (pictures) d.Screenshot(form, name);
        };
        // Makes the browser start with resource type 2009, the type of "kr_dep_chain"; the missing
        // list further down shows this type with the extension ".kss".
        g_nLastExportResType = 2009;
        TStringList exportList;
        {
            ModalScript script;
            script.Form("TdlgImportExport", Match::Any(), [&](TForm& form, Driver& d) {
                auto& dlg = static_cast<TdlgImportExport&>(form);
                // This click opens the resource browser inside the dialog. The next script entry
                // handles it before the click returns, so the picture that follows shows the list
                // with the chosen resource in it.
                d.Click(dlg.bSelectForExport);
                shot(d, &dlg, "export list");
                d.Click(dlg.bExportContinue);
            });
            script.Form("TdlgResOpen", Match::Any(), [&](TForm& form, Driver& d) {
                auto& browser = static_cast<TdlgResOpen&>(form);
                TListItems& items = browser.lvResources->Items();
                for (int i = 0; i < items.Count(); ++i)
                    if (ToAnsi(items[i]->Caption()) == "kr_dep_chain") d.SelectItem(items[i]);
                d.Click(browser.bOK);
            });
            ASSERT_TRUE(ExportResources(frame, &exportList));
        }
        ASSERT_EQ(exportList.Count(), 1);
        EXPECT_EQ(ToAnsi(exportList[0]), "kr_dep_chain");

        const std::string exportFolder = folder.MakeSubfolder("export");
        // This file lies in the folder of the export target under the name of a script in the
        // include chain. It is the one existing file that the export would replace, and gives the
        // overwrite page something to show.
        std::ofstream(exportFolder + "/kr_dep_inc_a.kss") << "an older copy";
        const CExoString target((Win(exportFolder) + "\\kr_sample.erf").c_str());
        TStringList found;
        TMissingList missing;
        TOverwriteFlags flags;
        int32_t count = 0;
        // The object slot of each entry carries the resource type, stored as a number cast to a
        // pointer and not as an address. The loop below casts it back, so an entry without a type
        // would be checked as type 0.
        exportList.AddObject(u"kr_dep_guard", reinterpret_cast<void*>(intptr_t(2027)));
        // The count, the flags and both lists are handed to every call and grow from one resource
        // to the next, so the dialog later gets one result for the chain and the guard together.
        for (int i = 0; i < exportList.Count(); ++i)
            ASSERT_TRUE(CheckExportDependencies(CResRef(CExoString(ToAnsi(exportList[i]).c_str())),
                                                static_cast<uint16_t>(reinterpret_cast<intptr_t>(exportList.Objects(i))),
                                                target, nullptr, nullptr, count, flags, missing, found));
        EXPECT_EQ(count, 1);
        // The texts are made before the records are deleted, because the missing list holds only
        // pointers to them.
        std::unique_ptr<TStringList> missingNames(MakeResourceStringList(&missing));
        DeleteListItems(&missing);

        bool reset = true;
        CExoString comments("Exported from the sample.");
        ModalScript script;
        script.Form("TdlgImportExport", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dlg = static_cast<TdlgImportExport&>(form);
            // The pages must come in a fixed order: missing resources, overwriting, comments. Each
            // button moves on to the next page, and the checks after the clicks would catch a page
            // left out.
            EXPECT_EQ(dlg.pcPages->ActivePage(), dlg.tsMissing);
            EXPECT_NE(ToAnsi(dlg.mMissingResources->Text()).find("kr_dep_nowhere.kss"), std::string::npos);
            shot(d, &dlg, "missing resources");
            d.Click(dlg.bMissingContinueYes);
            EXPECT_EQ(dlg.pcPages->ActivePage(), dlg.tsOverwrite);
            d.ClickItem(dlg.lbOverwriteCandidates, 0);
            shot(d, &dlg, "overwrite candidates");
            d.Click(dlg.bOverwriteOK);
            EXPECT_EQ(dlg.pcPages->ActivePage(), dlg.tsComments);
            shot(d, &dlg, "comments");
            d.Click(dlg.bCommentsOK);
        });
        EXPECT_TRUE(ImportExportResources(missingNames.get(), &found, &flags, &reset, true, &comments));
        EXPECT_TRUE(reset);
        EXPECT_EQ(std::string(comments.Text()).rfind("Exported from the sample.", 0), 0u);
    }
};

TEST_F(ImportExportFrameTest, CollectsEveryResourceOfTheSampleModule) {
    OpenSample();
    const std::string work = frame->Module->WorkDirectory.Text();
    const auto files = plat::sys::FindFiles(work + "\\*.*", 0);
    ASSERT_TRUE(files.has_value());
    TStringList found;
    TMissingList missing;
    int collected = 0;
    for (const plat::sys::FindEntry& file : *files) {
        const size_t dot = file.name.rfind('.');
        // Folders and names without a dot are passed over; the cut at the last dot below needs one
        // to be there. Files whose extension has no resource type, reported as 0xFFFF, are skipped
        // next.
        if (file.IsDirectory() || dot == std::string::npos) continue;
        const uint16_t type = ExoTypeOfExtension(CExoString(file.name.substr(dot + 1).c_str()));
        if (type == 0xFFFF) continue;
        // Each file gets a new collector, while the missing and found lists gather the results of
        // all of them.
        TKRObjectDependencies collector;
        collector.Collect(CResRef(CExoString(file.name.substr(0, dot).c_str())), type, &missing, &found);
        // The collector gives up the two lists before it goes out of scope, since the test goes on
        // using them.
        collector.SetOutputLists(nullptr, nullptr);
        ++collected;
    }
    // Without this a nearly empty work folder would let the loop pass with hardly anything tested.
    EXPECT_GT(collected, 20);
    // Each record becomes one text, the missing resource followed by the one that asks for it:
    // "kr_dep_noscript.2009<kr_dep_guard.2027" is a script of type 2009 wanted by the guard of
    // type 2027. Repeated records fall together in the set, so a count is 0 or 1.
    std::set<std::string> records;
    for (const TKRObjectDependencyMissing* record : missing)
        records.insert(std::string(record->Name.Text()) + "." + std::to_string(record->Type) + "<" +
                       record->ParentName.Text() + "." + std::to_string(record->ParentType));
    for (const char* expected : {"kr_dep_noscript.2009<kr_dep_guard.2027", "kr_dep_nodlg.2029<kr_dep_guard.2027",
                                 "po_kr_lostfaceh.3<kr_dep_guard.2027", "po_kr_lostfacet.3<kr_dep_guard.2027",
                                 "kr_dep_nowhere.2009<kr_dep_inc_b.2009"})
        EXPECT_EQ(records.count(expected), 1u) << expected;
    // The generators and the box that lead back to themselves finished and were found.
    for (const char16_t* name : {u"kr_dep_gen_a", u"kr_dep_gen_b", u"kr_dep_satchel", u"kr_dep_band"})
        EXPECT_NE(found.IndexOf(name), -1) << ToAnsi(name);
    // The encounter's creature exists in its older form only: not missing for the encounter.
    EXPECT_EQ(records.count("kr_dep_oldkin.2027<kr_dep_band.2040"), 0u);
    DeleteListItems(&missing);
}

TEST_F(ImportExportFrameTest, ExportsThroughEveryPageOfTheDialog) {
    OpenSample();
    ExportThroughEveryPage(false);
}

// The separate suite name lets a test filter pick the picture run without the other tests.
class ImportExportDialogScreens : public ImportExportFrameTest {};

TEST_F(ImportExportDialogScreens, SavesEveryPage) {
    if (!std::getenv("KRT_SCREENSHOT_DIR")) GTEST_SKIP() << "runs under Xvfb only";
    OpenSample();
    ExportThroughEveryPage(true);
}

}  // namespace
