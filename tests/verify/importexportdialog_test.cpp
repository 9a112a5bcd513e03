// The import and export dialog offscreen through the test kit: the first page, the page flow
// with Back, the overwrite choice, what is written back in each mode, and the export list
// built through the resource browser with the main window's confirmation.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "verify/importexport.h"
#include "build/resopen.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "recordinghost.h"
#include "resourcefixture.h"

namespace {

using namespace plat::ui;
using plat::rtl::TStringList;
using plat::rtl::ToAnsi;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Packs a resource type into the object slot of a list item. The result is a number in pointer
// form and must never be dereferenced.
void* Type(intptr_t type) { return reinterpret_cast<void*>(type); }

// Writes the list as "name.type " pieces, reading the type back out of the object slot, so one
// string comparison covers names, types and order.
std::string ListEntries(const TStringList& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i)
        out += ToAnsi(list[i]) + "." + std::to_string(reinterpret_cast<intptr_t>(list.Objects(i))) + " ";
    return out;
}

class ImportExportDialogTest : public krtest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        // Captions compared in the tests come from these entries; "0 of 3 selected", for example,
        // is the format text of 8023 filled in.
        OpenTalkTable({{2973, "Add"}, {5197, "OK"}, {67, "Cancel"}, {7729, "< Back"}, {7819, "Import"},
                       {7820, "Export"}, {7817, "These are missing."}, {8022, "The export misses these."},
                       {8023, "%d of %d selected"}, {7821, "Resources:"}, {7824, "Yes"}, {7825, "No"},
                       {61627, "Select All"}, {65992, "Select None"}, {8794, "Reset Factions"}});
    }
    // Shows the results dialog; `act` plays the designer on it.
    bool Run(bool exportMode, const std::function<void(TdlgImportExport&, Driver&)>& act, bool* reset = nullptr,
             CExoString* comments = nullptr) {
        // The handler must be registered before the dialog opens, because ImportExportResources
        // returns only after the dialog has closed. That also keeps the captured references valid
        // while the handler runs.
        ModalScript script;
        // Accepts any caption, since the form is titled Export or Import depending on the mode.
        script.Form("TdlgImportExport", Match::Any(),
                    [&](TForm& form, Driver& d) { act(static_cast<TdlgImportExport&>(form), d); });
        return ImportExportResources(&missing, &found, &flags, reset, exportMode, comments);
    }
    // Passed to the dialog by address, so a test can look at what was written back, and a second
    // Run in the same test starts from what the first one left.
    TStringList missing, found;
    TOverwriteFlags flags;
};

TEST_F(ImportExportDialogTest, OpensOnTheFirstPageWithContent) {
    struct Case {
        bool hasMissing;
        TOverwriteFlags flags;
        const char* page;
    };
    // A missing resource wins the first page even when a flag is set; without one, a set flag
    // opens the overwrite page; with neither, the comments page comes first.
    const Case cases[] = {{true, {1, 0}, "tsMissing"}, {false, {0, 1}, "tsOverwrite"}, {false, {0, 0}, "tsComments"}};
    for (const Case& c : cases) {
        missing.Clear();
        found.Clear();
        if (c.hasMissing) missing.AddObject(u"lost", Type(2009));
        found.AddObject(u"door", Type(2042));
        found.AddObject(u"keep", Type(2012));
        // One flag for each found item, in the same order: with {0, 1} only keep is an overwrite
        // candidate.
        flags = c.flags;
        EXPECT_FALSE(Run(true, [&](TdlgImportExport& dlg, Driver& d) {
            EXPECT_EQ(dlg.pcPages->ActivePage()->Name(), c.page);
            EXPECT_EQ(ToAnsi(dlg.Caption()), "Export");
            if (c.hasMissing) {
                // Type 2009 is shown as the extension kss, so the first 8 characters are the whole
                // first entry.
                EXPECT_EQ(ToAnsi(dlg.mMissingResources->Text()).substr(0, 8), "lost.kss");
            }
            // Back on the overwrite page only when it was reached from the missing page.
            if (std::string(c.page) == "tsOverwrite") {
                EXPECT_FALSE(dlg.bOverwriteBack->Visible());
            }
            // The handler has to close the form or the modal call would not return. Escape counts
            // as cancel, hence the false result.
            d.Key(&dlg, VK_ESCAPE);
        })) << c.page;
    }
}

TEST_F(ImportExportDialogTest, WalksThePagesAndKeepsOnlyTheChosenOverwrites) {
    missing.AddObject(u"lost", Type(2009));
    for (const char16_t* name : {u"alpha", u"beta", u"gamma", u"delta"}) found.AddObject(name, Type(2025));
    // Beta has no flag, so the candidates are alpha, gamma and delta, and their positions differ
    // from those in the found list.
    flags = {1, 0, 1, 1};
    bool reset = true;
    CExoString comments("old\r\ntext");
    EXPECT_TRUE(Run(true, [&](TdlgImportExport& dlg, Driver& d) {
        EXPECT_EQ(dlg.CandidateCount(), 3);
        d.Click(dlg.bMissingContinueYes);
        EXPECT_EQ(dlg.pcPages->ActivePage(), dlg.tsOverwrite);
        EXPECT_EQ(ToAnsi(dlg.lOverwriteNumberSelected->Caption()), "0 of 3 selected");
        // Goes back and forth once before choosing, to show that the pages can be entered again.
        d.Click(dlg.bOverwriteBack);
        EXPECT_EQ(dlg.pcPages->ActivePage(), dlg.tsMissing);
        d.Click(dlg.bMissingContinueYes);
        d.Click(dlg.bOverwriteSelectAll);
        EXPECT_EQ(ToAnsi(dlg.lOverwriteNumberSelected->Caption()), "3 of 3 selected");
        d.Click(dlg.bOverwriteSelectNone);
        EXPECT_EQ(dlg.lbOverwriteCandidates->ItemIndex(), -1);
        EXPECT_EQ(ToAnsi(dlg.lOverwriteNumberSelected->Caption()), "0 of 3 selected");
        // Candidate 2 is item 3 of the found list, so the dialog must map the row back to the
        // right resource.
        d.ClickItem(dlg.lbOverwriteCandidates, 2);  // delta
        EXPECT_EQ(ToAnsi(dlg.lOverwriteNumberSelected->Caption()), "1 of 3 selected");
        d.Click(dlg.bOverwriteOK);
        EXPECT_EQ(dlg.pcPages->ActivePage(), dlg.tsComments);
        d.Click(dlg.bCommentsBack);
        EXPECT_EQ(dlg.pcPages->ActivePage(), dlg.tsOverwrite);
        d.Click(dlg.bOverwriteOK);
        // The comment handed in is loaded into the memo before the designer changes it.
        EXPECT_EQ(ToAnsi(dlg.mComments->Text()).substr(0, 3), "old");
        dlg.mComments->SetText(u"line one\r\nline two");
        // A single click turns the box off, which is why reset goes from true to false below.
        d.Click(dlg.xbFactionReset);
        d.Click(dlg.bCommentsOK);
    }, &reset, &comments));
    // Unselected candidates are gone; the entry without a flag stays.
    EXPECT_EQ(ListEntries(found), "beta.2025 delta.2025 ");
    // The flags keep all four places although the found list has shrunk to two items. Place 3
    // still stands for delta, so the two lists no longer match by index.
    EXPECT_EQ(flags, (TOverwriteFlags{0, 0, 0, 1}));
    EXPECT_FALSE(reset);
    // The comment as set, without a line break after its last line.
    EXPECT_EQ(std::string(comments.Text()), "line one\nline two");
}

TEST_F(ImportExportDialogTest, ImportModeWritesNothingBackAndCommentsAreReadOnly) {
    found.AddObject(u"alpha", Type(2025));
    flags = {1};
    bool reset = true;
    CExoString comments("from the package");
    EXPECT_TRUE(Run(false, [&](TdlgImportExport& dlg, Driver& d) {
        EXPECT_EQ(ToAnsi(dlg.Caption()), "Import");
        d.Click(dlg.bOverwriteSelectAll);
        d.Click(dlg.bOverwriteOK);
        EXPECT_FALSE(dlg.xbFactionReset->Visible());
        EXPECT_TRUE(dlg.mComments->ReadOnly());
        // The box is hidden and cannot be clicked, so it is changed from code. Reset must still be
        // true afterwards, which shows that import mode ignores the box.
        dlg.xbFactionReset->SetChecked(false);
        d.Click(dlg.bCommentsOK);
    }, &reset, &comments));
    EXPECT_EQ(ListEntries(found), "alpha.2025 ");
    EXPECT_TRUE(reset);
    EXPECT_EQ(std::string(comments.Text()), "from the package");

    // No on the missing page cancels; the lists stay as they were.
    missing.AddObject(u"lost", Type(2009));
    // Runs without the reset and comments pointers, so the dialog must also work when both are
    // null.
    EXPECT_FALSE(Run(false, [&](TdlgImportExport& dlg, Driver& d) { d.Click(dlg.bMissingContinueNo); }));
    EXPECT_EQ(ListEntries(found), "alpha.2025 ");
}

TEST_F(ImportExportDialogTest, BuildsTheExportListThroughTheBrowser) {
    AddModuleFiles({"zeta.kss", "Alpha.kss", "gate.utd", "beta.kss"});
    OpenModule();
    krtest::RecordingBuildHost host;
    // Presets the type the browser opens with, so its rows are the three scripts and the door is
    // left out.
    g_nLastExportResType = 2009;
    TStringList exportList;
    auto pick = [](std::vector<int> rows) {
        // Captures the rows by value, because the handler runs long after pick has returned and
        // its parameter is gone.
        return [rows](TForm& form, Driver& d) {
            auto& browser = static_cast<TdlgResOpen&>(form);
            // For an export the browser must be held to the module's own resources, with the
            // filters locked.
            EXPECT_TRUE(browser.rbModuleResourcesOnly->Checked());
            EXPECT_FALSE(browser.gbFilters->Enabled());
            EXPECT_EQ(ToAnsi(browser.bOK->Caption()), "Add");
            EXPECT_EQ(browser.cbResType->Items().Count(), 13);
            // The first row is picked without a modifier and starts a new selection; later rows
            // use Ctrl and add to it.
            for (size_t i = 0; i < rows.size(); ++i)
                d.SelectItem(browser.lvResources->Items()[rows[i]], i == 0 ? 0 : ssCtrl);
            d.Click(browser.bOK);
        };
    };
    ModalScript script;
    script.Form("TdlgImportExport", Match::Exact(u"Export"), [&](TForm& form, Driver& d) {
        auto& dlg = static_cast<TdlgImportExport&>(form);
        EXPECT_EQ(dlg.pcPages->ActivePage(), dlg.tsExportList);
        d.Click(dlg.bSelectForExport);
        // The two visits pick rows 0 and 1, then 0 and 2. Row 0 comes twice, so four picks leave
        // three names.
        d.Click(dlg.bSelectForExport);  // the same names again are not doubled
        ASSERT_EQ(dlg.lbExportList->Count(), 3);
        EXPECT_EQ(ToAnsi(dlg.lbExportList->Items()[0]), "Alpha.kss");
        // Delete removes the item at the item index only.
        d.Select(dlg.lbExportList, 0);
        // Both rows are selected but the item index is 1, so only the second item goes and
        // Alpha.kss stays, though still selected.
        d.Select(dlg.lbExportList, 1, ssCtrl);
        dlg.lbExportList->SetItemIndex(1);
        d.Key(dlg.lbExportList, VK_DELETE);
        ASSERT_EQ(dlg.lbExportList->Count(), 2);
        // With the main window answering no, Continue must leave the dialog open; the second try,
        // answered yes, lets it finish.
        host.answerConfirmExport = false;
        d.Click(dlg.bExportContinue);
        EXPECT_FALSE(dlg.ModalFinished());
        host.answerConfirmExport = true;
        d.Click(dlg.bExportContinue);
    });
    // The two browser handlers serve the two clicks on the select button in this order. They must
    // be registered before ExportResources starts, since the browser opens while the outer dialog
    // is still running.
    script.Form("TdlgResOpen", Match::Exact(u"Export"), pick({0, 1}));
    script.Form("TdlgResOpen", Match::Exact(u"Export"), pick({0, 2}));
    EXPECT_TRUE(ExportResources(nullptr, &exportList));
    // The list shown had names with extensions; the returned one has bare names, with the type in
    // the object slot. Beta is missing because it was deleted.
    EXPECT_EQ(ListEntries(exportList), "Alpha.2009 zeta.2009 ");
    // Both attempts reach the host, the refused one included, each with the 2 resources left in
    // the list.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"confirm export 2", "confirm export 2"}));
    EXPECT_EQ(g_nLastExportResType, 2009);
}

}  // namespace
