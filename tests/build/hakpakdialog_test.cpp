// The hak conflict analysis over fixture haks written with the editor's own
// package writer, a game folder of standard resources and a module work folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "build/hakpak.h"
#include "build/hakpakdialog.h"
#include "build/resopen.h"
#include "module/erffile.h"
#include "plat/rtl/streams.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "recordinghost.h"
#include "resourcefixture.h"
#include "services/dlgprogress.h"
#include "support/archivewriter.h"

namespace {

using namespace plat::ui;
using namespace krtest;
using plat::rtl::ToAnsi;
using plat::rtl::ToUString;
using plat::testkit::Driver;
using plat::testkit::Match;
using Rows = std::vector<std::string>;
using Names = std::vector<std::string>;

// "caption|type|haks" per row, in view order.
Rows RowsOf(TListView* view) {
    Rows rows;
    for (int i = 0; i < view->Items().Count(); ++i) {
        TListItem* item = view->Items()[i];
        std::string row = ToAnsi(item->Caption());
        for (int k = 0; k < item->SubItems().Count(); ++k) row += "|" + ToAnsi(item->SubItems()[k]);
        rows.push_back(row);
    }
    return rows;
}

Names ItemsOf(plat::rtl::TStrings& strings) {
    Names names;
    for (int i = 0; i < strings.Count(); ++i) names.push_back(ToAnsi(strings[i]));
    return names;
}

void Fill(plat::rtl::TStringList& list, const Names& names) {
    for (const std::string& name : names) list.Add(ToUString(name));
}

// Sets up the sources the report has to tell apart: standard resources in the game folder, a
// module work folder, and haks on disk of which two are attached to the resource manager. The file
// names overlap on purpose, so each kind of clash occurs in a known place.
class HakPakDialogTest : public krtest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        OpenTalkTable({{83724, "%d resources"}, {67052, "Go on?"}, {63391, "Question"}, {40561, ", "},
                       {83725, "Hak Pak Conflict Analysis"}, {113500, "The hak pak \"%s\" cannot be read."},
                       {113501, "Not attached again: %s"}, {83705, "Resource"}, {83706, "Type"}});
        stage = folder.MakeSubfolder("stage");
        AddGameFiles({"std_tab.2da", "std_other.2da"});
        AddModuleFiles({"mod_only.utc"});
        OpenModule();
        moduleInfo.reset();  // the host's holder below takes its place
        info = std::make_unique<TModuleInfoHolder>(CResRef("module"));
        host.moduleInfo = info.get();
        // shared.2da is in hak_a and hak_b and makes the conflict. std_tab.2da is also a standard
        // resource and makes the override. mod_only.utc is also in the work folder, which must not
        // count as an override.
        WritePackedHak("hak_a", {"shared.2da", "a_only.2da", "std_tab.2da"});
        WritePackedHak("hak_b", {"shared.2da", "b_only.utc", "mod_only.utc"});
        WritePackedHak("hak_c", {"c_only.2da"});
        // The extension is in capitals on disk, so the search for haks has to ignore its case.
        WritePackedHak("UPPER", {"upper.2da"}, "UPPER.HAK");
        // Three files the dialog must not offer: one with the extension but another signature, one
        // too short to hold a signature, and one with the signature but another extension.
        ASSERT_TRUE(WriteHostFile(hak + "/notahak.hak", BytesOf("ERF V1.0 but called a hak")));
        ASSERT_TRUE(WriteHostFile(hak + "/short.hak", BytesOf("HAK")));
        ASSERT_TRUE(WriteHostFile(hak + "/readme.txt", BytesOf("HAK V1.0")));
        // hak_c and UPPER exist on disk but stay unattached.
        for (const char* name : {"hak_a", "hak_b"})
            ASSERT_TRUE(services.ResMan().AddEncapsulatedResourceFile(CExoString((std::string("HAK:") + name).c_str())));
    }
    void TearDown() override {
        // The host's plain pointer is cleared before the holder it points to is destroyed, and the
        // holder goes before the base class takes the resource set-up down.
        host.moduleInfo = nullptr;
        info.reset();
        ResourceTest::TearDown();
    }
    // A hak of loose files (one byte each) packed by the editor's writer.
    void WritePackedHak(const std::string& name, const Names& files, const std::string& fileName = "") {
        // Each hak gets its own source folder, because several haks contain files of the same
        // name.
        const std::string source = stage + "/" + name;
        std::filesystem::create_directories(source);
        TERFFile package;
        package.SetFileType("HAK V1.0");
        for (const std::string& file : files) {
            ASSERT_TRUE(WriteHostFile(source + "/" + file, BytesOf("x")));
            ASSERT_TRUE(package.AddFile(CExoString(plat::sys::FromHost(source + "/" + file).c_str())));
        }
        plat::rtl::TFileStream stream(plat::sys::FromHost(hak + "/" + (fileName.empty() ? name + ".hak" : fileName)),
                                      plat::rtl::fmCreate);
        // The stream is local, so the hak file is closed when this method returns and can be
        // attached or read at once.
        ASSERT_TRUE(package.Write(stream));
    }
    // The two lists are independent: `list` is what the user edits and the report reads, while
    // `attached` names the haks the report has to take out of the resource manager and put back. A
    // hak may be in one and not in the other.
    TdlgHakPak* Make(const Names& list, const Names& attached) {
        auto* dlg = Create<TdlgHakPak>(nullptr);
        plat::rtl::TStringList names, attachedNames;
        Fill(names, list);
        Fill(attachedNames, attached);
        dlg->SetHakList(names);
        dlg->SetAttachedHaks(attachedNames);
        return dlg;
    }
    // Shows the dialog; `act` plays the user, then the dialog is closed.
    void Run(TdlgHakPak* dlg, plat::testkit::ModalScript& script, const std::function<void(Driver&)>& act) {
        // Nothing is played here; the step waits in the script until ShowModal opens the dialog.
        // `dlg` and `act` are captured by value because they are used after Run has returned. A
        // test can therefore add the message boxes after calling Run, although they open while
        // `act` is running.
        script.Form("TdlgHakPak", Match::Any(), [dlg, act](TForm&, Driver& drv) {
            act(drv);
            drv.Click(dlg->bClose);
        });
    }
    // Asks the resource manager as a whole, so any source may answer. a_only and b_only each prove
    // that one hak is attached; mod_only is in the work folder as well as in hak_b.
    bool Attached(const char* name, uint16_t type) { return g_pExoResMan->Exists(CResRef(name), type); }

    std::string stage;
    std::unique_ptr<TModuleInfoHolder> info;
    krtest::RecordingBuildHost host;
};

TEST_F(HakPakDialogTest, OffersOnlyFilesWithTheHakSignature) {
    auto* dlg = Make({}, {});
    Names offered = ItemsOf(dlg->cbHakFile->Items());
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0], "");
    // The names are compared as a set, since their order is not part of the test. A set would hide
    // a name offered twice, which is why the size is checked as well.
    std::set<std::string> rest(offered.begin() + 1, offered.end());
    EXPECT_EQ(rest, (std::set<std::string>{"UPPER", "hak_a", "hak_b", "hak_c"}));
    EXPECT_EQ(offered.size(), 5u);
    dlg->Free();
}

TEST_F(HakPakDialogTest, ListEditingAndButtonStates) {
    auto* dlg = Make({"hak_a"}, {});
    auto pick = [&](Driver& drv, const char* name) {
        drv.Pick(dlg->cbHakFile, dlg->cbHakFile->Items().IndexOf(ToUString(name)));
    };
    // Up, Down, Delete, Add.
    auto states = [&] {
        // Writes the four buttons as one string: "-DRA" means that Up is disabled and Down, Delete
        // and Add are enabled.
        return std::string(dlg->bHakMoveUp->Enabled() ? "U" : "-") + (dlg->bHakMoveDown->Enabled() ? "D" : "-") +
               (dlg->bHakRemove->Enabled() ? "R" : "-") + (dlg->bHakAdd->Enabled() ? "A" : "-");
    };
    // The list holds hak_a, but with nothing selected and no hak picked no button has anything to
    // work on.
    EXPECT_EQ(states(), "----");
    plat::testkit::ModalScript script;
    Run(dlg, script, [&](Driver& drv) {
        pick(drv, "hak_b");  // nothing selected: to the top
        EXPECT_EQ(states(), "---A");
        drv.Click(dlg->bHakAdd);
        EXPECT_EQ(ItemsOf(dlg->lbHakFiles->Items()), (Names{"hak_b", "hak_a"}));
        EXPECT_EQ(dlg->lbHakFiles->ItemIndex(), 0);
        // The new hak is selected and stands first of two, so it can move down but not up.
        EXPECT_EQ(states(), "-DRA");
        pick(drv, "hak_c");  // after the selection
        drv.Click(dlg->bHakAdd);
        EXPECT_EQ(ItemsOf(dlg->lbHakFiles->Items()), (Names{"hak_b", "hak_c", "hak_a"}));
        EXPECT_EQ(dlg->lbHakFiles->ItemIndex(), 1);
        EXPECT_EQ(states(), "UDRA");
        pick(drv, "hak_a");  // there already: only selected
        // Adding a hak that is already listed moves the selection to it and leaves the list
        // unchanged, so no hak can be entered twice this way.
        drv.Click(dlg->bHakAdd);
        EXPECT_EQ(ItemsOf(dlg->lbHakFiles->Items()), (Names{"hak_b", "hak_c", "hak_a"}));
        EXPECT_EQ(dlg->lbHakFiles->ItemIndex(), 2);
        EXPECT_EQ(states(), "U-RA");
        drv.Click(dlg->bHakMoveUp);
        EXPECT_EQ(ItemsOf(dlg->lbHakFiles->Items()), (Names{"hak_b", "hak_a", "hak_c"}));
        EXPECT_EQ(dlg->lbHakFiles->ItemIndex(), 1);
        // The selection went along with hak_a, so a second click carries the same hak on from
        // position 1 to 0.
        drv.Click(dlg->bHakMoveUp);
        EXPECT_EQ(ItemsOf(dlg->lbHakFiles->Items()), (Names{"hak_a", "hak_b", "hak_c"}));
        EXPECT_EQ(states(), "-DRA");
        drv.Click(dlg->bHakMoveDown);
        EXPECT_EQ(ItemsOf(dlg->lbHakFiles->Items()), (Names{"hak_b", "hak_a", "hak_c"}));
        EXPECT_EQ(dlg->lbHakFiles->ItemIndex(), 1);
        drv.Pick(dlg->cbHakFile, 0);  // the empty entry
        // Add depends on the picked file, the other three on the selection in the list.
        EXPECT_EQ(states(), "UDR-");
        // Delete takes every selected item.
        drv.ClickItem(dlg->lbHakFiles, 0);
        // Ctrl adds the third row to the selection, so hak_b and hak_c go together and the
        // unselected hak_a between them stays.
        drv.ClickItem(dlg->lbHakFiles, 2, ssCtrl);
        drv.Click(dlg->bHakRemove);
        EXPECT_EQ(ItemsOf(dlg->lbHakFiles->Items()), (Names{"hak_a"}));
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    plat::rtl::TStringList back;
    // The edited list can still be read after the dialog has closed, and the edits count although
    // the modal result is mrCancel.
    dlg->GetHakList(back);
    EXPECT_EQ(ItemsOf(back), (Names{"hak_a"}));
    dlg->Free();
}

TEST_F(HakPakDialogTest, ReportListsConflictsAndOverridesAndPutsTheSourcesBack) {
    // Kept to show that the report leaves the process in the folder it started from.
    const std::filesystem::path before = std::filesystem::current_path();
    auto* dlg = Make({"hak_a", "hak_b"}, {"hak_a", "hak_b"});
    // The haks are read behind a progress dialog that names each one.
    std::vector<std::pair<bool, std::string>> loading;
    dlg->OnHaksLoaded = [&](TdlgProgress& progress) {
        loading.emplace_back(progress.Visible(), ToAnsi(progress.lTask->Caption()));
    };
    plat::testkit::ModalScript script;
    Run(dlg, script, [&](Driver& drv) {
        drv.Click(dlg->bReport);
        // There is one entry for two haks: the callback ran once, with the progress dialog still
        // visible and showing the name of the last hak.
        EXPECT_EQ(loading, (std::vector<std::pair<bool, std::string>>{{true, "hak_b.hak"}}));
        // A pair in two haks counts twice: 3 + 3.
        EXPECT_EQ(RowsOf(dlg->lvResources), (Rows{"a_only|2da|hak_a", "b_only|utc|hak_b", "mod_only|utc|hak_b",
                                                  "shared|2da|hak_a, hak_b", "std_tab|2da|hak_a"}));
        EXPECT_EQ(RowsOf(dlg->lvConflicts), (Rows{"shared|2da|hak_a, hak_b"}));
        // Only standard resources answer: the work folder and the haks were taken out.
        EXPECT_EQ(RowsOf(dlg->lvOverrides), (Rows{"std_tab|2da|hak_a"}));
        EXPECT_TRUE(dlg->lvResources->Visible());
        // Each row carries a pointer to its entry in the dialog's resource list, so the rows must
        // not outlive that list.
        EXPECT_EQ(dlg->lvResources->Items()[0]->Data(), dlg->ResourceList()->Get(0));
        // Everything is found again afterwards.
        EXPECT_TRUE(Attached("mod_only", kTypeUtc));
        // a_only and b_only have no other source than their haks, so finding them shows that both
        // haks were attached again.
        EXPECT_TRUE(Attached("a_only", 2017));
        EXPECT_TRUE(Attached("b_only", kTypeUtc));
        EXPECT_EQ(std::filesystem::current_path(), before);
        // No leaves the views as they are.
        drv.Click(dlg->bReport);
        EXPECT_EQ(RowsOf(dlg->lvConflicts), (Rows{"shared|2da|hak_a, hak_b"}));
        EXPECT_EQ(dlg->lvResources->Items().Count(), 5);
    });
    // The boxes are answered in the order they are scripted: Yes for the first report, No for the
    // second. The count in the text adds up the haks, so it is 6 while the view shows 5 merged
    // rows.
    script.Box(Match::Exact(u"6 resources\r\n\r\nGo on?"), Match::Exact(u"Question"), IDYES);
    script.Box(Match::Any(), Match::Exact(u"Question"), IDNO);
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    // Closing empties the views.
    EXPECT_EQ(dlg->lvResources->Items().Count(), 0);
    EXPECT_EQ(dlg->lvConflicts->Items().Count(), 0);
    EXPECT_EQ(dlg->lvOverrides->Items().Count(), 0);
    dlg->Free();
    // The module information holder was bound afresh to the rescanned work folder.
    EXPECT_NE(info->m_pRes, nullptr);
    uint32_t kind = 0;
    EXPECT_TRUE(g_pExoResMan->Exists(CResRef("module"), kTypeIfo, &kind));
    EXPECT_EQ(kind, 2u);
}

// The browser's module filter follows the holder it was taken from.
TEST_F(HakPakDialogTest, TheBrowsersModuleFilterFollowsTheHolder) {
    // The filter is a plain pointer to the holder's resource object. The report binds the holder
    // to a rescanned work folder, so the filter has to be moved along with it.
    SetResOpenModuleFilter(info->m_pRes);
    auto* dlg = Make({"hak_c"}, {"hak_a", "hak_b"});
    plat::testkit::ModalScript script;
    Run(dlg, script, [&](Driver& drv) { drv.Click(dlg->bReport); });
    script.Box(Match::Any(), Match::Exact(u"Question"), IDYES);
    dlg->ShowModal();
    dlg->Free();
    // Checked first, because two null pointers would also compare as equal below.
    ASSERT_NE(info->m_pRes, nullptr);
    EXPECT_EQ(ResOpenModuleFilter, info->m_pRes);
}

TEST_F(HakPakDialogTest, OneHakHasNoConflicts) {
    // The list has one hak while two are attached. Both have to be taken out for the override
    // check, and hak_a has to come back although it is not in the report.
    auto* dlg = Make({"hak_b"}, {"hak_a", "hak_b"});
    plat::testkit::ModalScript script;
    Run(dlg, script, [&](Driver& drv) {
        drv.Click(dlg->bReport);
        EXPECT_EQ(dlg->lvResources->Items().Count(), 3);
        EXPECT_EQ(dlg->lvConflicts->Items().Count(), 0);
        // mod_only is in the work folder and in the attached hak_b: neither answers.
        EXPECT_EQ(dlg->lvOverrides->Items().Count(), 0);
    });
    script.Box(Match::Exact(u"3 resources\r\n\r\nGo on?"), Match::Any(), IDYES);
    dlg->ShowModal();
    dlg->Free();
    EXPECT_TRUE(Attached("mod_only", kTypeUtc));
    EXPECT_TRUE(Attached("a_only", 2017));
}

// Missing, cut short, without the signature, or named with path characters: the
// report stops before its question, naming the hak, and the module keeps its sources.
TEST_F(HakPakDialogTest, AHakThatCannotBeReadStopsTheReport) {
    // The signature is right, so the file passes that test and is refused because it ends inside
    // the header.
    ASSERT_TRUE(WriteHostFile(hak + "/cut.hak", BytesOf("HAK V1.0\x05\0\0\0")));
    // The last name leads to a hak that can be read, which shows that the path characters alone
    // are enough to refuse it.
    for (const char* bad : {"missing", "cut", "short", "notahak", "../hak/hak_c"}) {
        SCOPED_TRACE(bad);
        auto* dlg = Make({"hak_a", bad, "hak_b"}, {"hak_a", "hak_b"});
        plat::testkit::ModalScript script;
        Run(dlg, script, [&](Driver& drv) {
            drv.Click(dlg->bReport);
            // hak_a comes first and can be read, yet it leaves no rows: the views are not filled
            // until all listed haks have loaded.
            EXPECT_EQ(dlg->lvResources->Items().Count(), 0);
        });
        script.Box(Match::Exact(ToUString(std::string("The hak pak \"") + bad + "\" cannot be read.")),
                   Match::Exact(u"Hak Pak Conflict Analysis"), IDOK);
        dlg->ShowModal();
        dlg->Free();
        EXPECT_TRUE(Attached("mod_only", kTypeUtc));
        EXPECT_TRUE(Attached("b_only", kTypeUtc));
    }
}

TEST_F(HakPakDialogTest, AHakThatCannotBeAttachedAgainIsNamed) {
    // hak_b is attached, then damaged on disk: it goes out but cannot come back.
    ASSERT_TRUE(WriteHostFile(hak + "/hak_b.hak", BytesOf("HAK V1.0 cut short")));
    // The damaged hak_b is attached but not in the list, so the report itself reads hak_a alone
    // and shows its three rows. The damage comes to light when the sources are put back.
    auto* dlg = Make({"hak_a"}, {"hak_a", "hak_b"});
    plat::testkit::ModalScript script;
    Run(dlg, script, [&](Driver& drv) {
        drv.Click(dlg->bReport);
        EXPECT_EQ(dlg->lvResources->Items().Count(), 3);
    });
    script.Box(Match::Any(), Match::Exact(u"Question"), IDYES);
    // Comes after the question, as the haks are put back once the user has agreed and the report
    // has run.
    script.Box(Match::Exact(u"Not attached again: hak_b"), Match::Exact(u"Hak Pak Conflict Analysis"), IDOK);
    dlg->ShowModal();
    dlg->Free();
    // One hak that fails to come back must not keep the other sources out.
    EXPECT_TRUE(Attached("a_only", 2017));
    EXPECT_TRUE(Attached("mod_only", kTypeUtc));
}

TEST_F(HakPakDialogTest, ColumnClicksSortEachViewOnItsOwn) {
    auto* dlg = Make({"hak_a", "hak_b"}, {});
    plat::testkit::ModalScript script;
    Run(dlg, script, [&](Driver& drv) {
        drv.Click(dlg->bReport);
        auto captions = [&](TListView* view) {
            Names names;
            for (int i = 0; i < view->Items().Count(); ++i) names.push_back(ToAnsi(view->Items()[i]->Caption()));
            return names;
        };
        // The view starts sorted by column 0, ascending, so the first click on that column already
        // turns the order round.
        drv.ClickColumn(dlg->lvResources, 0);  // the current column: descending
        EXPECT_EQ(captions(dlg->lvResources), (Names{"std_tab", "shared", "mod_only", "b_only", "a_only"}));
        EXPECT_TRUE(dlg->SortStateOf(1).Descending[0]);
        drv.ClickColumn(dlg->lvResources, 1);  // another column: ascending by type, stable
        // Rows of equal type keep the order they had before the click: std_tab, shared and a_only
        // among the 2da rows, then mod_only and b_only.
        EXPECT_EQ(captions(dlg->lvResources), (Names{"std_tab", "shared", "a_only", "mod_only", "b_only"}));
        drv.ClickColumn(dlg->lvResources, 1);
        // Descending swaps the two groups but not the rows inside them; reversing the whole list
        // would give b_only first.
        EXPECT_EQ(captions(dlg->lvResources), (Names{"mod_only", "b_only", "std_tab", "shared", "a_only"}));
        // Coming back from another column does not flip the flag, so the order is descending as it
        // was left. Another click on the column would turn it to ascending.
        drv.ClickColumn(dlg->lvResources, 0);  // column 0 keeps its own descending flag
        EXPECT_EQ(captions(dlg->lvResources), (Names{"std_tab", "shared", "mod_only", "b_only", "a_only"}));
        // State 1 belongs to lvResources, the view clicked above. States 0 and 2 must still be
        // ascending, as nothing was clicked in the other two views.
        EXPECT_EQ(dlg->SortStateOf(1).Column, 0);
        EXPECT_EQ(dlg->SortStateOf(0).Column, 0);
        EXPECT_FALSE(dlg->SortStateOf(0).Descending[0]);
        EXPECT_FALSE(dlg->SortStateOf(2).Descending[0]);
    });
    script.Box(Match::Any(), Match::Any(), IDYES);
    dlg->ShowModal();
    dlg->Free();
}

}  // namespace
