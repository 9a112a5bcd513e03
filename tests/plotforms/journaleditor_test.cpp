// The journal editor driven as a designer would: names and tags of new categories, entry
// labels, pasting, the field filters and refusals, Cancel, the written file's order, a failed
// write, and the window placement.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "plat/rtl/inifiles.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "plot/journal.h"
#include "plotforms/journaleditor.h"
#include "plotforms/plothost.h"
#include "services/krtoptions.h"
#include "services/tlkstrings.h"
#include "support/locstrings.h"
#include "support/modulefixture.h"

namespace {

using krtest::Loc;
using krtest::TextOf;

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using Node = TTreeNode;

// Counts how often the editor reports the module as changed. The tests expect 1 after a stored OK
// and 0 after Cancel or a failed write.
struct RecordingJournalHost : PlotHost {
    int marked = 0;
    void SetModified() override { ++marked; }
};

std::string Label(const Node* node) { return plat::rtl::ToAnsi(node->Text()); }

class JournalEditorTest : public krtest::ModuleTest {
protected:
    // The language is set to 0 and saved, as it is a global that later tests share. The text table
    // holds the strings that labels, captions and message boxes are compared with, so a changed
    // text here must be changed in the expectations as well.
    void SetUp() override {
        ModuleTest::SetUp();
        if (HasFatalFailure()) return;
        savedLanguage = EditingLanguage;
        EditingLanguage = 0;
        g_pTlkTable = OpenTalkTable({{62475, "Journal Editor"}, {8277, "Journal"}, {7210, "Quest "},
                                     {61907, "Entry "}, {63838, "Check"}, {63222, "The name is empty."},
                                     {63226, "The tag is empty."}, {63224, "The tag is taken."},
                                     {66768, "Entry %d is taken: the pasted entry is %d."}, {7207, "Discard?"},
                                     {63391, "Confirm"}, {52980, "Delete %s?"}, {63263, "Delete the entry?"},
                                     {7654, "Delete"}, {8129, "Cannot write %s"}, {8130, "File problem"}});
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
        // The dialog reports through this global pointer, which refers to a member of the fixture
        // and so must be cleared before the fixture goes.
        g_pPlotHost = &host;
    }
    // The host is detached first, then pending messages are handled while the text table is still
    // in place, and only then are leftover forms looked for. The table and the language follow,
    // before the base class takes down the rest.
    void TearDown() override {
        g_pPlotHost = nullptr;
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        g_pTlkTable = nullptr;
        EditingLanguage = savedLanguage;
        ModuleTest::TearDown();
    }
    // "Ferry" (FERRY, entries 1 and 5) and "Amulet" (AMULET, one entry), in that order.
    void WriteJournal() {
        // Ferry is added before Amulet, against the alphabet, so that the tree's sorting can be
        // told from the file's order.
        TJournalFile journal;
        TJournalCategory* ferry = journal.AddCategory();
        ferry->Name = Loc("Ferry");
        ferry->Tag = "FERRY";
        ferry->AddEntry()->Text = Loc("Asked the ferryman");
        TJournalEntry* five = ferry->AddEntry();
        // The first entry keeps the ID that AddEntry gave it, 1. Setting the second to 5 leaves a
        // gap, which shows how the next new ID is chosen.
        five->SetID(5);
        // Longer than a tree label may be, to exercise the cut.
        five->Text = Loc(std::string(200, 'w').c_str());
        TJournalCategory* amulet = journal.AddCategory();
        amulet->Name = Loc("Amulet");
        amulet->Tag = "AMULET";
        amulet->Priority = 9;  // outside the list
        amulet->AddEntry()->Text = Loc("Lost it");
        ASSERT_TRUE(journal.Save());
    }
    // Registers what to do once the dialog is open. ShowModal blocks its caller, so the clicks and
    // checks have to run from inside it. The cast relies on the class name given to the script,
    // and act is copied into the handler because it runs after this function has returned.
    static void Expect(plat::testkit::ModalScript& script, std::function<void(TdlgJournalEditor&, Driver&)> act) {
        script.Form("TdlgJournalEditor", Match::Any(),
                    [act](TForm& form, Driver& d) { act(static_cast<TdlgJournalEditor&>(form), d); });
    }
    static Node* Root(TdlgJournalEditor& d) { return d.tvMain->Items().GetFirstNode(); }
    // Finds a top-level node by its label. With equal labels, as after pasting, the first one
    // wins; without a match the result is null.
    static Node* Category(TdlgJournalEditor& d, const std::string& label) {
        for (int i = 0; i < Root(d)->Count(); ++i)
            if (Label(Root(d)->Item(i)) == label) return Root(d)->Item(i);
        return nullptr;
    }
    // The journal's section lives in the program's one settings file, named after the program.
    std::string IniValue(const char* key) {
        const plat::rtl::TIniFile ini(SettingsFilePath().Text());
        return ini.ReadString("Journal", key, "<none>");
    }

    int32_t savedLanguage = 0;
    RecordingJournalHost host;
    Driver driver;
};

TEST_F(JournalEditorTest, NewCategoriesAndEntriesAndTheirLabels) {
    WriteJournal();
    // The dialog is created with new and given back with Free once ShowModal has returned, so the
    // handler can use it for the whole of its run.
    auto* dlg = new TdlgJournalEditor(nullptr);
    plat::testkit::ModalScript script;
    Expect(script, [&](TdlgJournalEditor& d, Driver& u) {
        EXPECT_EQ(Label(Root(d)), "Journal");
        // Sorted by label: Amulet before Ferry.
        ASSERT_EQ(Root(d)->Count(), 2);
        EXPECT_EQ(Label(Root(d)->Item(0)), "Amulet");
        Node* ferry = Root(d)->Item(1);
        ASSERT_EQ(ferry->Count(), 2);
        EXPECT_EQ(Label(ferry->Item(0)), "[0001] - Asked the ferryman");
        // The prefix "[0005] - " takes 9 characters, so 141 of the 200 letters fit into the limit
        // of 150.
        EXPECT_EQ(Label(ferry->Item(1)), "[0005] - " + std::string(141, 'w'));  // 150 in all

        // Adding with the root selected makes categories. Three clicks without selecting again
        // also show that the button goes on adding to the root, giving 2 + 3 = 5.
        for (int i = 0; i < 3; ++i) u.Click(d.bAdd);  // the root is selected
        EXPECT_EQ(Root(d)->Count(), 5);
        for (const char* name : {"Quest 000", "Quest 001", "Quest 002"}) {
            Node* node = Category(d, name);
            ASSERT_NE(node, nullptr) << name;
            // name + 6 skips "Quest ", so "Quest 000" is expected to have the tag "Quest000",
            // without the space.
            EXPECT_EQ(std::string(TdlgJournalEditor::CategoryOf(node)->Tag.Text()),
                      std::string("Quest") + (name + 6)) << name;
        }
        EXPECT_TRUE(d.Modified());
        EXPECT_EQ(d.Caption(), u"Journal Editor *");

        ASSERT_TRUE(u.SelectNode(ferry));
        // With a category selected the same button adds an entry. The new ID is 6, one above the
        // highest, and not 2, the first free one, or 3, the count plus one.
        u.Click(d.bAdd);
        ASSERT_EQ(ferry->Count(), 3);
        EXPECT_EQ(Label(ferry->Item(2)), "[0006] - Entry 006");

        // The amulet's priority is outside the list: none shown, kept when stored.
        ASSERT_TRUE(u.SelectNode(Category(d, "Amulet")));
        // 9 matches no line of the list, hence -1. Selecting Ferry next makes the editor leave
        // Amulet, and that must not write the empty choice back over the 9.
        EXPECT_EQ(d.cbPriority->ItemIndex(), -1);
        ASSERT_TRUE(u.SelectNode(ferry));
        EXPECT_EQ(TdlgJournalEditor::CategoryOf(Category(d, "Amulet"))->Priority, 9);
        u.Click(d.bOk);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    dlg->Free();
    // Four additions and one OK count as a single change for the module.
    EXPECT_EQ(host.marked, 1);
    // Written in the tree's order, each category's entries in their own order.
    TJournalFile written;
    // The file is read back through a new object, so these checks see what was written and not
    // what the dialog held.
    ASSERT_TRUE(written.Load());
    ASSERT_EQ(written.GetCategoryCount(), 5);
    const char* order[] = {"Amulet", "Ferry", "Quest 000", "Quest 001", "Quest 002"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(TextOf(written.GetCategory(i)->Name), order[i]);
    ASSERT_EQ(written.GetCategory(1)->GetEntryCount(), 3);
    // The third entry, after 1 and 5.
    EXPECT_EQ(written.GetCategory(1)->GetEntry(2)->ID, 6);
    EXPECT_EQ(written.GetCategory(0)->Priority, 9);
}

// Copying and pasting both levels of the tree: a category's tag and an entry's ID must stay
// unique, and each is made so in its own way.
TEST_F(JournalEditorTest, PastingCategoriesAndEntries) {
    WriteJournal();
    auto* dlg = new TdlgJournalEditor(nullptr);
    plat::testkit::ModalScript script;
    Expect(script, [&](TdlgJournalEditor& d, Driver& u) {
        // Nothing has been copied yet, so there is nothing to paste.
        EXPECT_FALSE(d.tbPaste->Enabled());
        ASSERT_TRUE(u.SelectNode(Category(d, "Ferry")));
        u.Click(d.tbCopy);
        ASSERT_TRUE(u.SelectNode(Root(d)));
        EXPECT_TRUE(d.tbPaste->Enabled());
        // Pasting twice shows that the second copy also avoids the tag made for the first:
        // FERRY_0, then FERRY_1.
        u.Click(d.tbPaste);
        u.Click(d.tbPaste);
        ASSERT_EQ(Root(d)->Count(), 4);
        std::vector<std::string> tags;
        for (int i = 0; i < Root(d)->Count(); ++i) {
            if (Label(Root(d)->Item(i)) != "Ferry") continue;
            tags.push_back(TdlgJournalEditor::CategoryOf(Root(d)->Item(i))->Tag.Text());
            // Each copy brings both of its entries along.
            EXPECT_EQ(Root(d)->Item(i)->Count(), 2);
        }
        // The three nodes share one label, so their order in the tree is not part of the check.
        // The tags are sorted before they are compared.
        std::sort(tags.begin(), tags.end());
        EXPECT_EQ(tags, (std::vector<std::string>{"FERRY", "FERRY_0", "FERRY_1"}));

        // An entry pasted where its ID is taken keeps a fresh one.
        Node* amulet = Category(d, "Amulet");
        // The category is opened so that its entry can be selected.
        u.ToggleNode(amulet);
        ASSERT_TRUE(u.SelectNode(amulet->Item(0)));
        u.Click(d.tbCopy);
        ASSERT_TRUE(u.SelectNode(amulet));
        u.Click(d.tbPaste);
        ASSERT_EQ(amulet->Count(), 2);
        // Entry 1 exists already, so the pasted one becomes 2 and keeps its text. The message
        // scripted below names both numbers.
        EXPECT_EQ(Label(amulet->Item(1)), "[0002] - Lost it");
        u.Click(d.bCancel);
    });
    script.Box(Match::Exact(u"Entry 1 is taken: the pasted entry is 2."), Match::Any(), IDOK);
    script.Box(Match::Exact(u"Discard?"), Match::Exact(u"Confirm"), IDYES);
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
    EXPECT_EQ(host.marked, 0);
}

// Input that is filtered while typing, input that is refused on leaving the field, and a Cancel
// that is taken back.
TEST_F(JournalEditorTest, FieldFiltersAndRefusals) {
    WriteJournal();
    auto* dlg = new TdlgJournalEditor(nullptr);
    plat::testkit::ModalScript script;
    Expect(script, [&](TdlgJournalEditor& d, Driver& u) {
        Node* ferry = Category(d, "Ferry");
        ASSERT_TRUE(u.SelectNode(ferry));
        u.Paste(d.eXP, u"");
        // The letter is dropped and the digits around it are kept.
        u.Type(d.eXP, u"12a3");
        EXPECT_EQ(d.eXP->Text(), u"123");

        // An empty tag keeps the category selected.
        u.Focus(d.eTag);
        u.Paste(d.eTag, u"");
        u.Tab(d.eTag);
        u.ToggleNode(ferry);
        // With the tag empty the selection may not move, so the category with the bad tag stays in
        // view to be put right.
        EXPECT_FALSE(u.SelectNode(ferry->Item(0)));
        EXPECT_EQ(d.tvMain->Selected(), ferry);
        u.Focus(d.eTag);
        u.Type(d.eTag, u"FERRY");
        u.Tab(d.eTag);
        // The XP typed earlier has reached the category by the time a valid tag is accepted.
        EXPECT_EQ(TdlgJournalEditor::CategoryOf(ferry)->XP, 123);

        ASSERT_TRUE(u.SelectNode(ferry->Item(0)));
        // Only the first 18 characters are compared, the length of the text that was stored;
        // anything the memo adds after them is left open.
        EXPECT_EQ(d.mEntryText->Text().substr(0, 18), u"Asked the ferryman");
        u.Focus(d.eEntryID);
        u.Paste(d.eEntryID, u"0");
        u.Tab(d.eEntryID);
        // 0 is not taken as an ID, and the entry keeps its 1.
        EXPECT_EQ(TdlgJournalEditor::EntryOf(ferry->Item(0))->ID, 1);
        u.Focus(d.eEntryID);
        u.Paste(d.eEntryID, u"5");  // the sibling's
        u.Tab(d.eEntryID);
        EXPECT_EQ(d.eEntryID->Text(), u"1");
        EXPECT_EQ(TdlgJournalEditor::EntryOf(ferry->Item(0))->ID, 1);
        u.Focus(d.eEntryID);
        // 3 is free in this category, so it is accepted, and the label in the tree follows at
        // once.
        u.Paste(d.eEntryID, u"3");
        u.Tab(d.eEntryID);
        EXPECT_EQ(Label(ferry->Item(0)), "[0003] - Asked the ferryman");
        u.Click(d.bCancel);
        EXPECT_EQ(d.ModalResult(), mrNone);  // answered No
        u.Click(d.bCancel);
    });
    // The boxes in the order the handler brings them up. Two IDs are refused above, but only one
    // "Bad ID" box is expected. The two "Discard?" boxes belong to the two clicks on Cancel, No
    // and then Yes.
    script.Box(Match::Exact(u"The tag is empty."), Match::Exact(u"Check"), IDOK);
    script.Box(Match::Exact(u"Bad ID"), Match::Exact(u"Error"), IDOK);
    script.Box(Match::Exact(u"Discard?"), Match::Exact(u"Confirm"), IDNO);
    script.Box(Match::Exact(u"Discard?"), Match::Exact(u"Confirm"), IDYES);
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
}

// Both halves end in Cancel and must leave the file as it was. They differ in whether the editor
// asks first.
TEST_F(JournalEditorTest, CancelWithoutEditsClosesAtOnceAndDeletingCountsAsAnEdit) {
    WriteJournal();
    const std::string before = temp.ReadFile("work/module.jrl");
    {
        auto* dlg = new TdlgJournalEditor(nullptr);
        plat::testkit::ModalScript script;
        Expect(script, [&](TdlgJournalEditor& d, Driver& u) {
            // Merely selecting a category loads its fields, and that must not count as an edit: no
            // "Discard?" box is scripted here.
            ASSERT_TRUE(u.SelectNode(Category(d, "Amulet")));
            u.Click(d.bCancel);
        });
        EXPECT_EQ(dlg->ShowModal(), mrCancel);
        dlg->Free();
    }
    {
        auto* dlg = new TdlgJournalEditor(nullptr);
        plat::testkit::ModalScript script;
        Expect(script, [&](TdlgJournalEditor& d, Driver& u) {
            ASSERT_TRUE(u.SelectNode(Category(d, "Amulet")));
            // Delete asks with the node's label. After Yes one of the two categories is left and
            // the selection falls back to the root.
            u.Key(d.tvMain, VK_DELETE);
            EXPECT_EQ(Root(d)->Count(), 1);
            EXPECT_EQ(d.tvMain->Selected(), Root(d));
            u.Click(d.bCancel);
        });
        script.Box(Match::Exact(u"Delete Amulet?"), Match::Exact(u"Delete"), IDYES);
        script.Box(Match::Exact(u"Discard?"), Match::Exact(u"Confirm"), IDYES);
        EXPECT_EQ(dlg->ShowModal(), mrCancel);
        dlg->Free();
    }
    // The deletion took place only in the dialog's own copy of the journal.
    EXPECT_EQ(temp.ReadFile("work/module.jrl"), before);
}

TEST_F(JournalEditorTest, AFailedWriteKeepsTheDialogOpenAndTheModuleUnmarked) {
    WriteJournal();
    auto* dlg = new TdlgJournalEditor(nullptr);
    plat::testkit::ModalScript script;
    Expect(script, [&](TdlgJournalEditor& d, Driver& u) {
        // Makes an edit, so that there is something to write and something to discard afterwards.
        u.Click(d.bAdd);
        // The journal's place taken by a folder: nothing can be written.
        ASSERT_EQ(std::remove(temp.HostPathOf("work/module.jrl").c_str()), 0);
        // Writing a file below "module.jrl" turns that name into a folder.
        temp.WriteFile("work/module.jrl/keep", std::string());
        u.Click(d.bOk);
        // OK must not close the dialog, and the edit still counts as unsaved, so Cancel asks
        // before dropping it.
        EXPECT_EQ(d.ModalResult(), mrNone);
        EXPECT_TRUE(d.Modified());
        u.Click(d.bCancel);
    });
    // Contains rather than Exact, since the message goes on with the name of the file.
    script.Box(Match::Contains(u"Cannot write"), Match::Exact(u"File problem"), IDOK);
    script.Box(Match::Exact(u"Discard?"), Match::Exact(u"Confirm"), IDYES);
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
    EXPECT_EQ(host.marked, 0);
}

TEST_F(JournalEditorTest, PlacementIsKeptAndAMaximisedCloseWritesOnlyThatFlag) {
    {
        auto* dlg = new TdlgJournalEditor(nullptr);
        plat::testkit::ModalScript script;
        Expect(script, [&](TdlgJournalEditor& d, Driver& u) {
            // Left, top, width and height; closing stores them even though the dialog is
            // cancelled.
            d.SetBounds(40, 30, 500, 400);
            u.Click(d.bCancel);
        });
        EXPECT_EQ(dlg->ShowModal(), mrCancel);
        dlg->Free();
    }
    EXPECT_EQ(IniValue("X"), "40");
    EXPECT_EQ(IniValue("Width"), "500");
    EXPECT_EQ(IniValue("Maximized"), "0");
    {
        auto* dlg = new TdlgJournalEditor(nullptr);
        plat::testkit::ModalScript script;
        Expect(script, [&](TdlgJournalEditor& d, Driver& u) {
            EXPECT_EQ(d.Left(), 40);
            EXPECT_EQ(d.Height(), 400);
            // These bounds must not reach the settings. The window is maximised before it closes,
            // so the file keeps 40 and 400 from the first run and only the flag changes to 1.
            d.SetBounds(90, 90, 450, 380);
            d.SetWindowState(wsMaximized);
            u.Click(d.bCancel);
        });
        EXPECT_EQ(dlg->ShowModal(), mrCancel);
        dlg->Free();
    }
    EXPECT_EQ(IniValue("Maximized"), "1");
    EXPECT_EQ(IniValue("X"), "40");
    EXPECT_EQ(IniValue("Height"), "400");
}

}  // namespace
