// The browser's delete command, driven from the list as a user would, with the
// main window's part played by a recording host.
#include <gtest/gtest.h>

#include <functional>

#include "build/resopen.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "recordinghost.h"
#include "resourcefixture.h"
#include "support/archivewriter.h"

namespace {

using namespace plat::ui;
using namespace krtest;
using plat::rtl::ToAnsi;
using plat::testkit::Driver;
using plat::testkit::Match;
using Names = std::vector<std::string>;
using Calls = std::vector<std::string>;

// Captions come back in row order, so the comparisons below check how the list is sorted as well
// as which rows remain.
Names ListedNames(TdlgResOpen& dlg) {
    Names names;
    for (int i = 0; i < dlg.lvResources->Items().Count(); ++i) names.push_back(ToAnsi(dlg.lvResources->Items()[i]->Caption()));
    return names;
}

// The first caption that matches exactly, case included, wins. A name that is not listed gives
// null, so a test must name a row that the dialog's type and location show.
TListItem* ItemNamed(TdlgResOpen& dlg, const std::string& name) {
    for (int i = 0; i < dlg.lvResources->Items().Count(); ++i)
        if (ToAnsi(dlg.lvResources->Items()[i]->Caption()) == name) return dlg.lvResources->Items()[i];
    return nullptr;
}

// One set of files serves every test here: kr_game lies in the game folder in three types, so each
// type's list holds a row the module does not own beside the module's own rows.
class ResOpenCommandsTest : public krtest::ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        // The scripted boxes are matched against these texts. "%s is no module file" comes out as
        // "kr_game is no module file", and the two questions differ in wording, so a test can tell
        // whether one or several items were asked about.
        OpenTalkTable({{7841, "Delete"}, {7958, "Export"}, {57995, "Resource"}, {58001, "%s is no module file"},
                       {58002, "Confirm"}, {58003, "Delete it?"}, {67201, "Delete them?"}});
        AddGameFiles({"kr_game.utp", "kr_game.kss", "kr_game.dlg"});
        AddModuleFiles({"kr_a.utp", "kr_c.utp", "kr_s.kss", "kr_talk.dlg"});
        OpenModule();
    }
    // Looks at the disk and not at the list or the resource manager, so a row that vanished while
    // its file stayed is noticed.
    bool ModuleFile(const std::string& file) const { return plat::sys::FileExists(plat::sys::FromHost(work + "/" + file)); }
    // Shows a browser of the type over every location; `act` plays the user and
    // `boxes` answers the boxes it raises, in order.
    void Run(uint16_t type, const std::function<void(plat::testkit::ModalScript&)>& boxes,
             const std::function<void(TdlgResOpen&, Driver&)>& act) {
        auto* dlg = Create<TdlgResOpen>(nullptr);
        dlg->SetResType(type);
        dlg->SetMultiSelect(true);
        dlg->rbAllResources->SetChecked(true);
        plat::testkit::ModalScript script;
        // This step is only registered here and runs inside ShowModal. A failed ASSERT in `act`
        // returns from `act` alone, so the Cancel click still follows and ends the modal loop.
        script.Form("TdlgResOpen", Match::Any(), [&](TForm& form, Driver& d) {
            act(static_cast<TdlgResOpen&>(form), d);
            d.Click(static_cast<TdlgResOpen&>(form).bCancel);
        });
        // Queued after the form's step because the boxes come up while `act` is driving the form.
        boxes(script);
        dlg->ShowModal();
        dlg->Free();
    }
    krtest::RecordingBuildHost host;
};

TEST_F(ResOpenCommandsTest, SeveralSelectedGoOnPastTheOneThatIsNoModuleFile) {
    Run(kTypeUtp,
        [](plat::testkit::ModalScript& s) {
            // One question covers the whole selection of three; after the Yes, only the file that
            // is not the module's raises a box of its own.
            s.Box(Match::Exact(u"Delete them?"), Match::Exact(u"Confirm"), IDYES);
            s.Box(Match::Exact(u"kr_game is no module file"), Match::Exact(u"Resource"), IDOK);
        },
        [&](TdlgResOpen& d, Driver& drv) {
            ASSERT_EQ(ListedNames(d), (Names{"kr_a", "kr_c", "kr_game"}));
            drv.SelectItem(ItemNamed(d, "kr_a"));
            drv.SelectItem(ItemNamed(d, "kr_game"), ssCtrl);
            // Ctrl adds to the selection, so all three rows are selected, with the refused one
            // picked between the two that can be deleted.
            drv.SelectItem(ItemNamed(d, "kr_c"), ssCtrl);
            // Read before the key is pressed: the name box, the candidate names and the count
            // label must stay as they were although the list shrinks from three rows to one.
            const std::string name = ToAnsi(d.cbResRef->Text());
            const std::vector<std::string> candidates = d.CandidateNames();
            const UString count = d.lResourceCount->Caption();
            drv.Key(d.lvResources, VK_DELETE);
            EXPECT_EQ(ListedNames(d), (Names{"kr_game"}));
            EXPECT_EQ(ToAnsi(d.cbResRef->Text()), name);
            EXPECT_EQ(d.CandidateNames(), candidates);
            EXPECT_EQ(d.lResourceCount->Caption(), count);
        });
    EXPECT_FALSE(ModuleFile("kr_a.utp"));
    EXPECT_FALSE(ModuleFile("kr_c.utp"));
    EXPECT_TRUE(plat::sys::FileExists(plat::sys::FromHost(game + "/kr_game.utp")));
    // One "modified" for each file deleted. The refused kr_game adds none, so three selected rows
    // give two calls.
    EXPECT_EQ(host.calls, (Calls{"modified", "modified"}));
    // The rescan took the files out of the resource manager.
    EXPECT_FALSE(g_pExoResMan->Exists(CResRef("kr_a"), kTypeUtp));
}

TEST_F(ResOpenCommandsTest, OneBlueprintFromThePopupAndNoDeletesNothing) {
    Run(kTypeUtp,
        [](plat::testkit::ModalScript& s) {
            // The steps are used up in order: the first menu pairs with the No, the second with
            // the Yes. The right-click on empty space has no step because no menu opens there.
            s.Popup("pmResource", "miDelete");
            s.Box(Match::Exact(u"Delete it?"), Match::Exact(u"Confirm"), IDNO);
            s.Popup("pmResource", "miDelete");
            s.Box(Match::Exact(u"Delete it?"), Match::Exact(u"Confirm"), IDYES);
        },
        [&](TdlgResOpen& d, Driver& drv) {
            EXPECT_FALSE(d.miExport->Visible());
            EXPECT_TRUE(d.miDelete->Visible());
            // Right-clicks on the item, and beside every item where nothing is selected.
            const TRect free = ItemNamed(d, "kr_game")->DisplayRect();
            // kr_game is the last of the three rows, so a point 40 pixels below its bottom edge
            // lies under all of them.
            drv.ContextMenu(d.lvResources, free.Left + 2, free.Bottom + 40);  // nothing selected: no menu
            EXPECT_EQ(d.lvResources->SelCount(), 0);
            drv.SelectItem(ItemNamed(d, "kr_c"));
            const TRect at = ItemNamed(d, "kr_c")->DisplayRect();
            drv.ContextMenu(d.lvResources, at.Left + 2, at.Top + 2);
            // The first menu ended in No, so the rows, the file and the call log must all be
            // untouched before the second try.
            EXPECT_EQ(ListedNames(d), (Names{"kr_a", "kr_c", "kr_game"}));
            EXPECT_TRUE(ModuleFile("kr_c.utp"));
            EXPECT_TRUE(host.calls.empty());
            // The rectangle read earlier still fits, since the refused deletion left kr_c in its
            // place.
            drv.ContextMenu(d.lvResources, at.Left + 2, at.Top + 2);
            EXPECT_EQ(ListedNames(d), (Names{"kr_a", "kr_game"}));
            // The name box keeps the deleted name; removing the row does not clear it.
            EXPECT_EQ(ToAnsi(d.cbResRef->Text()), "kr_c");
        });
    EXPECT_FALSE(ModuleFile("kr_c.utp"));
    EXPECT_TRUE(ModuleFile("kr_a.utp"));
    EXPECT_EQ(host.calls, (Calls{"modified"}));
}

// A name from a hak's key table may hold path characters; nothing outside the work
// folder is ever named, and a resource only the game holds is never deleted.
TEST_F(ResOpenCommandsTest, NamesThatAreNoModuleFilesAreNeverDeleted) {
    ASSERT_TRUE(WriteHostFile(folder.HostPath() + "/victim.utp", BytesOf("keep")));
    // Both slash styles, a game resource, an empty name, and a name that already carries the
    // extension. The last is refused too, although the module holds kr_a.utp.
    const char* names[] = {"../victim", "..\\victim", "kr_game", "", "KR_A.utp"};
    auto* dlg = Create<TdlgResOpen>(nullptr);
    dlg->SetResType(kTypeUtp);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        plat::testkit::ModalScript script;
        // The box quotes the name exactly as passed, so the empty name gives a text that starts
        // with a space.
        script.Box(Match::Exact(plat::rtl::ToUString(std::string(name) + " is no module file")), Match::Exact(u"Resource"), IDOK);
        // Called directly on a dialog that is never shown. The "Delete it?" question belongs to
        // the command and not to this method, so the refusal is the only box to script.
        EXPECT_FALSE(dlg->DeleteResource(CExoString(name)));
    }
    dlg->Free();
    EXPECT_TRUE(plat::sys::FileExists(plat::sys::FromHost(folder.HostPath() + "/victim.utp")));
    EXPECT_TRUE(plat::sys::FileExists(plat::sys::FromHost(game + "/kr_game.utp")));
    EXPECT_TRUE(ModuleFile("kr_a.utp"));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(ResOpenCommandsTest, ScriptsAndConversationsGoThroughTheMainWindow) {
    struct Case {
        uint16_t type;
        std::string name;
        bool answer;
        Calls calls;
        Names left;
    };
    // When the host agrees, a second call removes the node and the row leaves the list. When it
    // refuses, the log stops at the request and the row stays.
    const Case cases[] = {
        {kTypeKss, "kr_s", true, {"delete script kr_s", "remove script node kr_s"}, {"kr_game"}},
        {kTypeKss, "kr_s", false, {"delete script kr_s"}, {"kr_game", "kr_s"}},
        {2029, "kr_talk", true, {"delete conversation kr_talk", "remove conversation node kr_talk"}, {"kr_game"}},
        {2029, "kr_talk", false, {"delete conversation kr_talk"}, {"kr_game", "kr_talk"}},
    };
    // The same name can be used twice because the recording host removes no file: after the
    // "deleted" case, kr_s is listed again in the next dialog.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.answer ? " deleted" : " refused"));
        // The host is shared by all the cases, so its log is emptied and its reply set before each
        // run.
        host.calls.clear();
        host.answerDelete = c.answer;
        // The user says Yes in every case, which leaves the host's answer as the only thing that
        // decides the outcome.
        Run(c.type, [](plat::testkit::ModalScript& s) { s.Box(Match::Exact(u"Delete it?"), Match::Any(), IDYES); },
            [&](TdlgResOpen& d, Driver& drv) {
                drv.SelectItem(ItemNamed(d, c.name));
                drv.Key(d.lvResources, VK_DELETE);
                EXPECT_EQ(ListedNames(d), c.left);
            });
        EXPECT_EQ(host.calls, c.calls);
    }
    // The host deletes; the browser never removes the files itself.
    EXPECT_TRUE(ModuleFile("kr_s.kss"));
    EXPECT_TRUE(ModuleFile("kr_talk.dlg"));
}

// Without a main window a script deletion is refused and the file kept.
TEST_F(ResOpenCommandsTest, WithoutAHostScriptsAreKept) {
    BuildHost* saved = g_pBuildHost;
    g_pBuildHost = nullptr;
    Run(kTypeKss, [](plat::testkit::ModalScript& s) { s.Box(Match::Exact(u"Delete it?"), Match::Any(), IDYES); },
        [&](TdlgResOpen& d, Driver& drv) {
            drv.SelectItem(ItemNamed(d, "kr_s"));
            drv.Key(d.lvResources, VK_DELETE);
            EXPECT_EQ(ListedNames(d), (Names{"kr_game", "kr_s"}));
        });
    // The host pointer is global, so it has to be put back before the test ends.
    g_pBuildHost = saved;
    EXPECT_TRUE(ModuleFile("kr_s.kss"));
}

// The name box opens with its text selected, so typing replaces it; the name filter
// leaves the caret after the text it rewrote.
TEST_F(ResOpenCommandsTest, NameBoxOpensSelectedAndTypingReplacesIt) {
    auto* dlg = Create<TdlgResOpen>(nullptr);
    dlg->SetResType(kTypeUtp);
    dlg->SetResRef(CExoString("kr_a"));
    plat::testkit::ModalScript script;
    script.Form("TdlgResOpen", Match::Any(), [&](TForm&, Driver& drv) {
        EXPECT_EQ(dlg->cbResRef->SelStart(), 0);
        // "kr_a" has four characters, so a selection of 4 from position 0 covers the whole text.
        EXPECT_EQ(dlg->cbResRef->SelLength(), 4);
        // Typed in capitals to set off the filter, which rewrites the text as "kr_c". The caret
        // then belongs at 4, behind the last character, with nothing selected.
        drv.Type(dlg->cbResRef, u"KR_C");
        EXPECT_EQ(dlg->cbResRef->Text(), u"kr_c");
        EXPECT_EQ(dlg->cbResRef->SelStart(), 4);
        EXPECT_EQ(dlg->cbResRef->SelLength(), 0);
        EXPECT_EQ(ListedNames(*dlg), (Names{"kr_c"}));
        drv.Click(dlg->bCancel);
    });
    dlg->ShowModal();
    dlg->Free();
}

}  // namespace
