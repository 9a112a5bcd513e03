// The module contents pane's commands in the running main window on the sample module: the
// pop-up menu by node kind, the keys, Edit, New, Delete, Copy, Cut, Create Copy, the refreshes,
// Variables and the renaming of areas in place; and deleting conversations and scripts with
// the clearing of every reference to them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "areaframefixture.h"
#include "build/resopen.h"
#include "conversation/datafile.h"
#include "conversation/dialogue.h"
#include "conversationeditor/dlgconfirmation.h"
#include "conversation/dlgfile.h"
#include "frame/contentsrules.h"
#include "frame/framaininventory.h"
#include "frame/frame.h"
#include "module/area.h"
#include "module/areafile.h"
#include "module/ifo.h"
#include "module/module.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/gitfile.h"
#include "objects/placeableinstance.h"
#include "objects/placeabletemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/testkit/displaygrab.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "script/editor/dlgscripteditor.h"
#include "services/tlkstrings.h"
#include "viewer/clipboard.h"
#include "viewer/viewerarea.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using plat::rtl::UString;

// A CExoString may hold a null pointer, from which std::string must not be built, so null is read
// as empty text. Every comparison below can then treat unset and empty names alike.
std::string ExoText(const CExoString& text) { return text.Text() ? text.Text() : ""; }
// Goes through the overload above. The result is a std::string with its own characters, so it
// outlives the temporary that CopyToString returns.
std::string ExoText(const CResRef& resRef) { return ExoText(resRef.CopyToString()); }
// Reads the text for EditingLanguage only, the same language that ReadAreaName is asked for below,
// so both ways of checking an area name look at the same entry.
std::string NameOf(const CExoLocString& name) {
    CExoString text;
    name.GetString(EditingLanguage, text, 0);
    return ExoText(text);
}
// Builds the expected box text from the string table with the name filled in, so the tests compare
// with whatever wording the table holds instead of a copy of it.
UString Format(uint32_t strRef, const char* name) {
    return plat::rtl::ToUString(ExoText(FormatTlkString(strRef, CExoString(name))));
}

// ---- The rules without a window.

TEST(ContentsRules, MenuByNodeKind) {
    using contents::MenuNodeKind;
    using namespace contents;
    // One row per kind of node. The visible field is a whole bit mask compared for equality, so an
    // item shown too many fails just as one that is missing.
    struct Case {
        MenuNodeKind node;
        int32_t kind;
        bool shown;
        uint32_t visible;
    };
    // The second field matters for leaves. An OpenLeaf of kind 1 has kMiCut and kMiCopy in its
    // mask, while kind 8 has the same mask without those two. OtherLeaf keeps only kMiObjectFocus
    // and a separator, so nothing in another area can be deleted from its menu.
    const Case cases[] = {
        {MenuNodeKind::Area, 0, true,
         kMiSeparatorClipboard | kMiDelete | kMiAreaView | kMiProperties | kMiCopyResource | kMiSeparatorResources |
             kMiAreaExport},
        {MenuNodeKind::Resource, 0, true, kMiSeparatorClipboard | kMiDelete | kMiEdit | kMiCopyResource},
        {MenuNodeKind::OpenLeaf, 1, true,
         kMiSeparatorClipboard | kMiDelete | kMiObjectFocus | kMiLocationAdjust | kMiVariables | kMiProperties |
             kMiCut | kMiCopy | kMiSeparatorResources | kMiAddToPalette},
        {MenuNodeKind::OpenLeaf, 8, true,
         kMiSeparatorClipboard | kMiDelete | kMiObjectFocus | kMiLocationAdjust | kMiVariables | kMiProperties |
             kMiSeparatorResources | kMiAddToPalette},
        {MenuNodeKind::OtherLeaf, 1, true, kMiSeparatorClipboard | kMiObjectFocus},
        {MenuNodeKind::InvalidLeaf, 0, true, kMiSeparatorClipboard | kMiDelete},
        {MenuNodeKind::Root, 0, true, kMiNew},
        {MenuNodeKind::Group, 0, false, 0},
    };
    for (const Case& c : cases) {
        const MenuChoice choice = MenuFor(c.node, c.kind);
        EXPECT_EQ(choice.Shown, c.shown) << static_cast<int>(c.node);
        EXPECT_EQ(choice.Visible, c.visible) << static_cast<int>(c.node) << " kind " << c.kind;
        // No row of the table holds either bit. This check fails if a row is later changed to show
        // Paste or Refresh Area, even when the rule and the row agree.
        EXPECT_EQ(choice.Visible & (kMiPaste | kMiRefreshArea), 0u) << "never shown";
    }
}

TEST(ContentsRules, KeysAndNames) {
    using contents::KeyCommand;
    // The five flags are filled by position in the rows below and passed on in the same order, so
    // a new field has to be added in the rows and in the call alike.
    struct Case {
        uint16_t key;
        bool shift, ctrl, alt, editActive, selected;
        KeyCommand command;
    };
    // Modifiers count as part of the key: plain Return edits, Shift+Return goes to the node and
    // Ctrl+Return does nothing. Delete with editActive set gives None, since the key then belongs
    // to the in-place editor, and F2 without a selection gives None as there is nothing to rename.
    const Case cases[] = {
        {VK_RETURN, false, false, false, false, true, KeyCommand::Edit},
        {VK_RETURN, true, false, false, false, true, KeyCommand::GoTo},
        {VK_RETURN, false, true, false, false, true, KeyCommand::None},
        {VK_DELETE, false, false, false, false, true, KeyCommand::Delete},
        {VK_DELETE, false, false, false, true, true, KeyCommand::None},
        {VK_DELETE, true, false, false, false, true, KeyCommand::None},
        {VK_DELETE, false, false, true, false, true, KeyCommand::None},
        {VK_F2, false, false, false, false, true, KeyCommand::Rename},
        {VK_F2, false, false, false, false, false, KeyCommand::None},
        {VK_F2, false, true, false, false, true, KeyCommand::None},
        {'A', false, false, false, false, true, KeyCommand::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contents::KeyCommandFor(c.key, c.shift, c.ctrl, c.alt, c.editActive, c.selected), c.command)
            << "key " << c.key << " shift " << c.shift << " ctrl " << c.ctrl << " alt " << c.alt;
    // Letters of both cases, digits and underscores pass. The last name has 16 characters, the
    // longest length accepted here.
    for (const char* good : {"kr_door_gate", "A1_b", "abcdefghijklmnop"})
        EXPECT_TRUE(contents::IsResRefName(CExoString(good))) << good;
    // Covers empty text, both path separators, a dot, a space, a colon and a name of 17
    // characters, one more than the longest good one. Names become file names in the work folder,
    // so a separator could otherwise lead out of it.
    for (const char* bad : {"", "..\\mod_onload", "a/b", "kr.dlg", "abcdefghijklmnopq", "a b", "C:x"})
        EXPECT_FALSE(contents::IsResRefName(CExoString(bad))) << bad;
}

// ---- In the main window.

class ContentsCommandsTest : public krtest::AreaFrameTest {
protected:
    // Must run first in each test: it sets pane, which the helpers below dereference. The area is
    // opened before fraInventory is read, and the three top nodes are expanded so that their
    // children have rows to click and select.
    void StartOn(const char* area) {
        StartOnSampleArea(area);
        pane = frame->fraInventory;
        pane->AreasNode->Expand(false);
        pane->ConversationsNode->Expand(false);
        pane->ScriptsNode->Expand(false);
        driver.ProcessMessages();
    }
    // WorkDirectory is kept in the program's own path form. ToHost turns it into one that
    // std::filesystem can open, and only then is the file name joined with a forward slash.
    std::string Work(const std::string& file) const {
        return plat::sys::ToHost(ExoText(frame->Module->WorkDirectory)) + "/" + file;
    }
    // Looks the leaf up by its shown text at each call and gives null when there is none. Tests
    // call it again after a command instead of keeping the pointer, because the pane may have
    // listed its nodes anew.
    TTreeNode* Script(const char16_t* name) { return pane->FindChildByText(name, pane->ScriptsNode); }
    TTreeNode* Conversation(const char16_t* name) { return pane->FindChildByText(name, pane->ConversationsNode); }
    // Searches by resource name and not by shown text, so the node is still found after the area
    // has been renamed.
    TTreeNode* AreaNode(const char* resRef) { return pane->FindAreaNode(CResRef(resRef)); }
    // The first leaf of the area's group of the kind, built and shown.
    TTreeNode* Leaf(const char* area, int32_t kind) {
        TTreeNode* node = AreaNode(area);
        // An area node with exactly one child is taken as one whose groups are not built yet. They
        // have to exist before FindGroupNode can find the group of the wanted kind.
        if (node->Count() == 1) pane->BuildInstanceGroups(node, false);
        node->Expand(false);
        TTreeNode* group = pane->FindGroupNode(node, kind);
        group->Expand(false);
        driver.ProcessMessages();
        // An empty group gives null, so callers assert the result before they use it.
        return group->Count() > 0 ? group->Item(0) : nullptr;
    }
    // Right-clicks the node's row with the menu answered by the script.
    void RightClick(TTreeNode* node) {
        // The point lies a little inside the row's top left corner. The menu is answered while
        // this call runs, so the Popup step must be queued before it.
        const TRect row = pane->tvMain->NodeRect(node);
        driver.ContextMenu(pane->tvMain, row.Left + 30, row.Top + 4);
    }
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with the
    // former selection.
    void Select(TTreeNode* node) {
        ASSERT_NE(node, nullptr);
        pane->tvMain->SetSelected(node);
        driver.ProcessMessages();
    }
    void Press(uint16_t key, TShiftState shift = 0) { driver.Key(pane->tvMain, key, shift); }
    // Finds an event by its label, so the tests do not depend on the order of the table. An
    // unknown label gives -1, and callers use the result directly as an index, so they must pass a
    // label that the table has.
    int EventIndex(const char* label) {
        for (int i = 0; i < kModuleEventCount; ++i)
            if (std::string(kModuleEventScripts[i].label) == label) return i;
        return -1;
    }
    // Sets the file's time back by an hour, well beyond the ten minutes that Rewritten allows. A
    // backdated file that nobody writes reads as 60 minutes old and so as untouched, while a write
    // during the test brings it under the limit.
    static void Old(const std::string& path) {
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    // Tells something only about a file passed to Old earlier in the test, since a file freshly
    // made for the test can be younger than ten minutes without any command having written it.
    static bool Rewritten(const std::string& path) {
        return fs::last_write_time(path) > fs::file_time_type::clock::now() - std::chrono::minutes(10);
    }

    // Borrowed from the main window and null until StartOn has run.
    TfraMainInventory* pane = nullptr;
};

// The walk of a designer: edit a conversation and a script, copy an area, rename one in place,
// delete a script with its references and copy a placed object, all from the pane.
TEST_F(ContentsCommandsTest, EditCopyRenameDeleteAndCopyAnObjectFromThePane) {
    StartOn("kr_clearing");
    // A conversation opened and closed unchanged leaves the modified mark as it was.
    frame->SetModified(1);
    {
        // The steps are queued before the click, because the menu and both dialogs open and close
        // within RightClick.
        ModalScript script;
        script.Popup("pmMainArea", "miEdit");
        // The sample talk names a quest the journal lacks; the editor asks once as it opens.
        script.Form("dlgConfirmation", Match::Any(), [](TForm& form, Driver& d) {
            // Yes would clear the quest's name and so change the conversation. No keeps it
            // unchanged, which the check of the modified mark relies on.
            d.Click(static_cast<TdlgConfirmation&>(form).bNo);
        });
        script.Form("TdlgConversationEditor", Match::Any(), [](TForm& form, Driver&) { form.SetModalResult(mrCancel); });
        ASSERT_TRUE(driver.SelectNode(Conversation(u"kr_sample_talk")));
        RightClick(Conversation(u"kr_sample_talk"));
    }
    EXPECT_EQ(frame->GetModuleModified(), 1);
    // Back to zero, so that the nonzero mark checked after the area copy comes from a later
    // command and not from the 1 set above.
    frame->SetModified(0);

    // Enter on a script leaf opens the script editor; the pane lists the scripts again.
    {
        ModalScript script;
        script.Form("TdlgScriptEditor", Match::Any(), [](TForm& form, Driver&) {
            // A tab index of zero or more shows that the editor opened on the selected script and
            // not merely empty.
            EXPECT_GE(static_cast<TdlgScriptEditor&>(form).FindTab(CExoString("mod_onload")), 0);
            form.SetModalResult(mrCancel);
        });
        Select(Script(u"mod_onload"));
        Press(VK_RETURN);
    }
    EXPECT_EQ(pane->tvMain->Selected(), Script(u"mod_onload"));

    // Create Copy of an area with the free name the browser proposes.
    std::string copyName;
    {
        ModalScript script;
        script.Popup("pmMainArea", "miCopyResource");
        script.Form("TdlgResOpen", Match::Any(), [&](TForm& form, Driver& d) {
            auto& browser = static_cast<TdlgResOpen&>(form);
            // The proposed name is read here, before OK closes the browser. It names the files,
            // the node and the module entry checked below.
            copyName = ExoText(browser.GetResRef());
            d.Click(browser.bOK);
        });
        ASSERT_TRUE(driver.SelectNode(AreaNode("kr_ridge")));
        RightClick(AreaNode("kr_ridge"));
    }
    // The name stays empty if the browser never opened, and every following check is built on it.
    ASSERT_FALSE(copyName.empty());
    EXPECT_NE(copyName, "kr_ridge");
    for (const char* extension : {".are", ".git", ".gic"}) EXPECT_TRUE(fs::exists(Work(copyName + extension))) << extension;
    TTreeNode* copied = AreaNode(copyName.c_str());
    ASSERT_NE(copied, nullptr);
    // The copy is appended as the last area node and not sorted in among the others. It carries
    // the source's display name, so the two differ only by resource name.
    EXPECT_EQ(copied, pane->AreasNode->Item(pane->AreasNode->Count() - 1));
    EXPECT_EQ(copied->Text(), u"Windy Ridge");
    EXPECT_FALSE(copied->Expanded());
    EXPECT_EQ(pane->tvMain->Selected(), copied);
    // The node in the tree is not enough: the module's own area list has to name the copy as well.
    bool listed = false;
    for (const auto& area : frame->Module->ModuleInfo->Areas) listed = listed || ExoText(*area) == copyName;
    EXPECT_TRUE(listed);
    EXPECT_NE(frame->GetModuleModified(), 0);

    // F2 renames a closed area in place: written to its file in the work folder.
    Select(AreaNode("kr_ridge"));
    // F2 opens the in-place editor, the typed text goes into it, and Return ends the edit and
    // takes the new name over.
    Press(VK_F2);
    driver.Type(pane->tvMain, u"Stormy Ridge");
    Press(VK_RETURN);
    EXPECT_EQ(ExoText(ReadAreaName("kr_ridge", EditingLanguage)), "Stormy Ridge");
    EXPECT_EQ(AreaNode("kr_ridge")->Text(), u"Stormy Ridge");

    // Delete of a script answered Yes twice: every reference is cleared, its files go.
    TTreeNode* ridgeChest = Leaf("kr_ridge", 9);
    ASSERT_NE(ridgeChest, nullptr);
    // Backdated before the deletion, so that the check below can tell that this blueprint, which
    // does not name the script, was not written.
    Old(Work("plc_chest_big.utp"));
    {
        ModalScript script;
        // The first question names the script to delete, the second asks about clearing the
        // references to it. The steps stand in the order in which the boxes appear.
        script.Box(Match::Exact(Format(8088, "kr_door_gate")), Match::Exact(Tlk(63391)), IDYES);
        script.Box(Match::Exact(Tlk(67420)), Match::Exact(Tlk(63391)), IDYES);
        Select(Script(u"kr_door_gate"));
        Press(VK_DELETE);
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
    for (const char* extension : {".kss", ".kcs", ".kdb"})
        EXPECT_FALSE(fs::exists(Work(std::string("kr_door_gate") + extension))) << extension;
    EXPECT_EQ(Script(u"kr_door_gate"), nullptr);
    EXPECT_EQ(pane->tvMain->Selected(), pane->ScriptsNode);
    EXPECT_TRUE(pane->ScriptsNode->Expanded());
    EXPECT_TRUE(frame->Module->ModuleInfo->EventScripts[EventIndex("Mod_OnUsrDefined")].IsEmpty());
    // Only events that name the deleted script are emptied; this one names another and has to keep
    // it.
    EXPECT_EQ(ExoText(frame->Module->ModuleInfo->EventScripts[EventIndex("Mod_OnModLoad")]), "mod_onload");
    // The open area in memory, marked modified.
    EXPECT_TRUE(viewer->Area->OnEnter.IsEmpty());
    EXPECT_TRUE(viewer->IsModified());
    for (auto& door : viewer->InstanceFile->DoorList) EXPECT_NE(ExoText(door->AsDoor()->Scripts[7]), "kr_door_gate");
    // The closed area's events (named in other letter case) and objects, in its files.
    {
        // A new object read from the file, so the result shows what was written to disk and not a
        // state held in memory.
        TArea ridge(nullptr, 2, 2, nullptr);
        ASSERT_TRUE(ridge.ReadGFF("kr_ridge", false));
        EXPECT_TRUE(ridge.OnExit.IsEmpty());
        // The area file was written twice, by the rename and by the clearing. Clearing from data
        // read before the rename would bring back "Windy Ridge".
        EXPECT_EQ(NameOf(ridge.Name), "Stormy Ridge");
        TGITFile instances(nullptr, nullptr);
        instances.Load(CExoString("kr_ridge"));
        ASSERT_FALSE(instances.PlaceableList.empty());
        EXPECT_TRUE(instances.PlaceableList[0]->AsPlaceable()->Scripts[7].IsEmpty());
    }
    // Blueprints: the one naming it (in other letter case) written, the other left alone.
    {
        TKRPlaceableTemplate chest;
        ASSERT_TRUE(chest.Load("x1_chest_small", 2044));
        EXPECT_TRUE(chest.OnUsed.IsEmpty());
        EXPECT_FALSE(Rewritten(Work("plc_chest_big.utp")));
    }
    // The conversation's node.
    {
        TDataFile talk;
        ASSERT_TRUE(ReadWorkFolderConversationFile(&talk, CExoString("kr_sample_talk")));
        for (int32_t i = 0; i < talk.Entries.Count(); ++i)
            EXPECT_NE(ExoText(talk.Entries.Get(i)->Dialogue->Script), "kr_door_gate") << i;
        // This reference names a different script and has to survive the rewriting of the
        // conversation.
        EXPECT_EQ(ExoText(talk.EndConversation), "mod_heartbeat");
    }

    // Copy of a placed object of the open area; a leaf of another area is refused.
    TTreeNode* creature = Leaf("kr_clearing", 1);
    ASSERT_NE(creature, nullptr);
    {
        ModalScript script;
        script.Popup("pmMainArea", "miCopy");
        ASSERT_TRUE(driver.SelectNode(creature));
        RightClick(creature);
    }
    ASSERT_EQ(frame->ClipBoard->Objects.size(), 1u);
    EXPECT_EQ(frame->ClipBoard->Terrain, 0);
    TKRBase* original = pane->GetOpenAreaObject(creature);
    ASSERT_NE(original, nullptr);
    // The clipboard holds an object of its own with the same tag, not a pointer to the placed one,
    // so it does not depend on the area keeping that object.
    EXPECT_NE(frame->ClipBoard->Objects[0].get(), original);
    EXPECT_EQ(ExoText(frame->ClipBoard->Objects[0]->AsCreature()->Tag), ExoText(original->AsCreature()->Tag));
    EXPECT_TRUE(frame->actPaste->Enabled());
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67128)), Match::Exact(Tlk(63838)), IDOK);
        Select(Leaf("kr_ridge", 1));
        // The menu shows no Copy for a leaf of another area, so the action is run directly. It
        // answers with a box and leaves the clipboard's count as it was.
        pane->actCopy->Execute();
    }
    EXPECT_EQ(frame->ClipBoard->Objects.size(), 1u);
}

TEST_F(ContentsCommandsTest, DeletingAConversationClearsItsUsersOnlyAfterYes) {
    StartOn("kr_clearing");
    // The gone field stands for the file and its leaf, cleared for the references to it. The two
    // are separate because No deletes the conversation but leaves its users alone.
    struct Case {
        int answer;
        bool gone, cleared;
    };
    // The order matters: Cancel keeps the file, so the No round can use it again. No deletes it,
    // so the Yes round must first put a file of that name back.
    for (const Case c : {Case{IDCANCEL, false, false}, Case{IDNO, true, false}, Case{IDYES, true, true}}) {
        SCOPED_TRACE(c.answer);
        if (c.answer == IDYES) {
            // The file came back from the module for the last case.
            fs::copy_file(Work("kr_hollow_talk.dlg"), Work("kr_sample_talk.dlg"), fs::copy_options::overwrite_existing);
            // The file was copied in without the resource manager's knowledge. It has to rescan
            // the folder before the pane can list the leaf again, and a deletion asks nothing
            // while the resource is unknown.
            g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
            pane->RefreshConversations();
            for (const char* blueprint : {"plc_chest_big.utp", "x1_chest_small.utp"}) Old(Work(blueprint));
        }
        {
            ModalScript script;
            script.Box(Match::Exact(Format(8087, "kr_sample_talk")), Match::Exact(Tlk(63391)), IDYES);
            // The first question is answered Yes in each round; only this second one, about the
            // references, varies.
            script.Box(Match::Exact(Tlk(67421)), Match::Exact(Tlk(58002)), c.answer);
            Select(Conversation(u"kr_sample_talk"));
            Press(VK_DELETE);
        }
        EXPECT_EQ(fs::exists(Work("kr_sample_talk.dlg")), !c.gone);
        EXPECT_EQ(Conversation(u"kr_sample_talk") == nullptr, c.gone);
        TKRCreatureInstance* talker = viewer->InstanceFile->CreatureList[0]->AsCreature();
        EXPECT_EQ(ExoText(talker->Conversation), c.cleared ? "" : "kr_sample_talk");
        if (c.cleared) {
            // With Yes the open area's objects are cleared in the stored file too, not only in the
            // viewer's memory checked above.
            TGITFile written(nullptr, nullptr);
            written.Load(CExoString("kr_clearing"));
            EXPECT_TRUE(written.CreatureList[0]->AsCreature()->Conversation.IsEmpty());
            for (const char* blueprint : {"plc_chest_big.utp", "x1_chest_small.utp"})
                EXPECT_TRUE(Rewritten(Work(blueprint))) << blueprint;
        }
    }
}

TEST_F(ContentsCommandsTest, AFileThatStaysIsReportedAndAHostileLeafDeletesNothing) {
    StartOn("kr_clearing");
    // Keeps the program's path form with a backslash, as the call goes to the platform layer and
    // not to std::filesystem as the paths from Work do.
    const std::string source = ExoText(frame->Module->WorkDirectory) + "\\kr_door_gate.kss";
    ASSERT_TRUE(plat::sys::SetFileAttributes(source, plat::sys::kAttrReadOnly));
    {
        ModalScript script;
        script.Box(Match::Exact(Format(8088, "kr_door_gate")), Match::Any(), IDYES);
        script.Box(Match::Exact(Tlk(67420)), Match::Any(), IDNO);
        // The third box reports the file that could not be deleted; it is matched by the script's
        // name alone.
        script.Box(Match::Contains(u"kr_door_gate"), Match::Exact(Tlk(63838)), IDOK);
        Select(Script(u"kr_door_gate"));
        Press(VK_DELETE);
    }
    // The deletion does not stop at the file that stays: the .kcs file goes, while the leaf
    // remains because the .kss file is still there.
    EXPECT_TRUE(fs::exists(Work("kr_door_gate.kss")));
    EXPECT_NE(Script(u"kr_door_gate"), nullptr);
    EXPECT_FALSE(fs::exists(Work("kr_door_gate.kcs")));
    // Takes the read-only mark off again, so that the file can be removed later.
    plat::sys::SetFileAttributes(source, 0);

    // A leaf whose text is no resource name asks nothing and deletes nothing.
    TTreeNode* hostile = pane->tvMain->Items().AddChild(pane->ScriptsNode, u"..\\mod_onload");
    {
        // No step is queued, since neither a question nor any other dialog is expected here.
        ModalScript script;
        Select(hostile);
        Press(VK_DELETE);
    }
    EXPECT_TRUE(fs::exists(Work("mod_onload.kss")));
    // No resource of the name: no question.
    {
        ModalScript script;
        // Both calls return false for an unknown name, before the question that a known name would
        // bring.
        EXPECT_FALSE(frame->DeleteScript(nullptr, CExoString("kr_not_here")));
        EXPECT_FALSE(frame->DeleteConversation(nullptr, CExoString("kr_not_here")));
    }
}

TEST_F(ContentsCommandsTest, PlacedObjectLeavesEditDeleteAndVariablesOnlyInTheOpenArea) {
    StartOn("kr_clearing");
    TTreeNode* other = Leaf("kr_ridge", 1);
    ASSERT_NE(other, nullptr);
    const size_t creatures = viewer->InstanceFile->CreatureList.size();
    {
        // Another area's leaf: the Delete key does nothing, no object of the open area goes.
        ModalScript script;
        Select(other);
        Press(VK_DELETE);
        // Return does nothing here either: no step is queued for a dialog that it might open.
        Press(VK_RETURN);
    }
    EXPECT_EQ(viewer->InstanceFile->CreatureList.size(), creatures);
    EXPECT_FALSE(pane->PrepareMenu(pane->FindGroupNode(AreaNode("kr_clearing"), 1))) << "groups have no menu";
    // PrepareMenu sets up the items for the node without opening the menu, so their state can be
    // checked directly. It returns false for a node that has no menu, as for the group above.
    ASSERT_TRUE(pane->PrepareMenu(other));
    EXPECT_FALSE(pane->miDelete->Visible());
    EXPECT_EQ(pane->miObjectFocus->Caption(), Tlk(67389)) << "each item keeps its own caption";
    // The menu hides these two items for another area's leaf, yet their actions stay enabled, so
    // visibility and enabling have to be kept apart.
    EXPECT_TRUE(pane->actLocationAdjust->Enabled());
    EXPECT_TRUE(pane->actAddToPalette->Enabled());

    // Variables of an open-area leaf mark the viewer modified on OK.
    TTreeNode* creature = Leaf("kr_clearing", 1);
    // Cleared before each step that should mark the viewer, otherwise the mark of an earlier step
    // would satisfy the check.
    viewer->AreaModified = false;
    {
        ModalScript script;
        script.Popup("pmMainArea", "miVariables");
        script.Form("TdlgVarTable", Match::Any(), [](TForm& form, Driver&) { form.SetModalResult(mrOk); });
        ASSERT_TRUE(driver.SelectNode(creature));
        RightClick(creature);
    }
    EXPECT_TRUE(viewer->IsModified());
    // Adjust Location opens the location dialog on the leaf's creature; its OK moves it and marks
    // the viewer modified.
    TKRBase* placed = pane->GetOpenAreaObject(creature);
    ASSERT_NE(placed, nullptr);
    viewer->AreaModified = false;
    {
        ModalScript script;
        script.Popup("pmMainArea", "miLocationAdjust");
        script.Form("TdlgLocation", Match::Any(), [](TForm& form, Driver& d) {
            auto* x = dynamic_cast<TEdit*>(form.FindComponent("ePositionX"));
            // A failed ASSERT returns from this callback only, before OK is clicked; the checks
            // after the block still run.
            ASSERT_NE(x, nullptr);
            d.Focus(x);
            d.Paste(x, u"12.5");
            d.Click(static_cast<TControl*>(form.FindComponent("bOK")));
        });
        ASSERT_TRUE(driver.SelectNode(creature));
        RightClick(creature);
    }
    EXPECT_FLOAT_EQ(placed->Position.x, 12.5f);
    EXPECT_TRUE(viewer->IsModified());

    // A door leaf offers neither Cut nor Copy.
    ASSERT_TRUE(pane->PrepareMenu(Leaf("kr_clearing", 8)));
    EXPECT_FALSE(pane->miCut->Visible());
    EXPECT_FALSE(pane->miCopy->Visible());
    EXPECT_TRUE(pane->miDelete->Visible());

    // Cut removes the object as one undo step.
    Select(Leaf("kr_clearing", 1));
    viewer->AreaModified = false;
    pane->actCut->Execute();
    EXPECT_EQ(viewer->InstanceFile->CreatureList.size(), creatures - 1);
    EXPECT_EQ(frame->ClipBoard->Objects.size(), 1u);
    EXPECT_TRUE(viewer->IsModified());
    // The leaf goes together with the object, without a refresh. Count is an int, hence the cast
    // of the size.
    EXPECT_EQ(pane->FindGroupNode(AreaNode("kr_clearing"), 1)->Count(), static_cast<int>(creatures - 1));

    // Refresh Area rebuilds the groups from the instance file.
    Select(AreaNode("kr_clearing"));
    pane->actRescanInstances->Execute();
    // The same count as before the refresh: groups that were added to and not rebuilt would list
    // the creatures twice.
    EXPECT_EQ(pane->FindGroupNode(AreaNode("kr_clearing"), 1)->Count(), static_cast<int>(creatures - 1));
}

TEST_F(ContentsCommandsTest, RenamingTheOpenAreaAndDeleteDuringTheEdit) {
    StartOn("kr_clearing");
    Select(AreaNode("kr_clearing"));
    Press(VK_F2);
    driver.ProcessMessages();
    // The edit has to survive a repaint of the tree and the messages that follow, which the next
    // check confirms.
    pane->tvMain->Repaint();
    driver.ProcessMessages();
    EXPECT_TRUE(pane->EditActive);
    {
        // The in-place editor holds the focus: the tree's Delete leaves the node alone.
        ModalScript script;
        uint16_t key = VK_DELETE;
        // The handler is called directly, because a real key press would go to the focused editor
        // and never reach the tree. The edit goes on afterwards and is finished by the typing
        // below.
        pane->tvMainKeyDown(pane->tvMain, key, 0);
    }
    driver.Type(pane->tvMain, u"Quiet Clearing");
    Press(VK_RETURN);
    // Unlike a closed area, whose new name goes straight to its file, the open area takes the name
    // in memory and its viewer is marked modified.
    EXPECT_EQ(NameOf(viewer->Area->Name), "Quiet Clearing");
    EXPECT_TRUE(viewer->IsModified());
    EXPECT_EQ(AreaNode("kr_clearing")->Text(), u"Quiet Clearing");
    // Only area nodes are renamed.
    EXPECT_FALSE(driver.EditNode(Script(u"mod_onload"), u"other"));
}

TEST_F(ContentsCommandsTest, CreateCopyOntoAnExistingNameAsksAndNoShowsTheBrowserAgain) {
    StartOn("kr_clearing");
    // Makes a browser step that enters the given name and clicks OK. The step runs later, and
    // captures only a pointer, which stays valid because the callers pass string literals.
    auto chooseName = [](const char16_t* name) {
        return [name](TForm& form, Driver& d) {
            auto& browser = static_cast<TdlgResOpen&>(form);
            browser.cbResRef->SetText(name);
            d.Click(browser.bOK);
        };
    };
    Old(Work("kr_hollow_talk.dlg"));
    {
        ModalScript script;
        // Three browsers but two questions: No to overwriting shows the browser again, the name
        // with a path in it brings it back without a question, and Cancel on the last question
        // ends the command.
        script.Form("TdlgResOpen", Match::Any(), chooseName(u"kr_hollow_talk"));
        script.Box(Match::Exact(Format(10388, "kr_hollow_talk")), Match::Exact(Tlk(63391)), IDNO);
        script.Form("TdlgResOpen", Match::Any(), chooseName(u"..\\evil"));
        script.Form("TdlgResOpen", Match::Any(), chooseName(u"kr_hollow_talk"));
        script.Box(Match::Exact(Format(10388, "kr_hollow_talk")), Match::Any(), IDCANCEL);
        Select(Conversation(u"kr_sample_talk"));
        pane->actCopyResource->Execute();
    }
    EXPECT_FALSE(Rewritten(Work("kr_hollow_talk.dlg")));
    {
        ModalScript script;
        script.Form("TdlgResOpen", Match::Any(), chooseName(u"kr_hollow_talk"));
        script.Box(Match::Exact(Format(10388, "kr_hollow_talk")), Match::Any(), IDYES);
        Select(Conversation(u"kr_sample_talk"));
        pane->actCopyResource->Execute();
    }
    // The file still had its backdated time after the first round, so a recent time can only come
    // from the Yes just given.
    EXPECT_TRUE(Rewritten(Work("kr_hollow_talk.dlg")));
    EXPECT_EQ(fs::file_size(Work("kr_hollow_talk.dlg")), fs::file_size(Work("kr_sample_talk.dlg")));
    EXPECT_EQ(pane->tvMain->Selected()->Text(), u"kr_hollow_talk");
    // Overwriting has to reuse the existing leaf; adding one without looking would make this count
    // 2.
    int leaves = 0;
    for (int i = 0; i < pane->ConversationsNode->Count(); ++i)
        leaves += pane->ConversationsNode->Item(i)->Text() == u"kr_hollow_talk" ? 1 : 0;
    EXPECT_EQ(leaves, 1);
}

// The resource browser's delete command goes through the same deletion.
TEST_F(ContentsCommandsTest, TheBrowsersDeleteClearsReferencesThroughTheMainWindow) {
    StartOn("kr_clearing");
    auto* browser = Create<TdlgResOpen>(frame);
    // DeleteResource is given only a name, so the type must be set first to say which resource is
    // meant.
    browser->SetResType(2009);
    {
        ModalScript script;
        // Only the question about references is expected on this path, not the one naming the
        // script that the pane asks first.
        script.Box(Match::Exact(Tlk(67420)), Match::Exact(Tlk(63391)), IDYES);
        EXPECT_TRUE(browser->DeleteResource(CExoString("x2_chest_guard")));
    }
    browser->Free();
    EXPECT_FALSE(fs::exists(Work("x2_chest_guard.kss")));
    EXPECT_EQ(Script(u"x2_chest_guard"), nullptr);
    TKRPlaceableTemplate chest;
    ASSERT_TRUE(chest.Load("plc_chest_big", 2044));
    EXPECT_TRUE(chest.OnUsed.IsEmpty());
    EXPECT_NE(frame->GetModuleModified(), 0);
}

// Under Xvfb: the pane's pop-up menu on an area node, and the question before a script's
// references are cleared, over the main window.
class ContentsScreen : public ContentsCommandsTest {};

TEST_F(ContentsScreen, SavesThePopupAndTheClearingQuestion) {
    if (!std::getenv("KRT_MAINWINDOW_XVFB")) GTEST_SKIP() << "runs under Xvfb only";
    StartOn("kr_clearing");
    ASSERT_TRUE(plat::testkit::WaitForExposed(frame));
    ASSERT_TRUE(driver.SelectNode(AreaNode("kr_clearing")));
    // The real menu and box, as the user sees them.
    ModalHost* scripted = SetModalHost(nullptr);
    bool grabbed = false;
    // Registered before the click, because the real menu blocks until it is closed. If the
    // callback never runs, grabbed stays false and the check after the click fails.
    plat::testkit::WhenShown(true, [&] {
        const plat::testkit::Image image = plat::testkit::GrabFromDisplay(frame);
        grabbed = plat::testkit::SaveImage(image, KR_CONTENTSMENU_SCREENSHOT);
    });
    RightClick(AreaNode("kr_clearing"));
    EXPECT_TRUE(grabbed);
    // Reset, so that the picture of the menu cannot stand in for that of the question.
    grabbed = false;
    plat::testkit::WhenShown(false, [&] {
        const plat::testkit::Image image = plat::testkit::GrabFromDisplay(frame);
        grabbed = plat::testkit::SaveImage(image, KR_CLEARINGQUESTION_SCREENSHOT);
    });
    // Escape on the question cancels: the script stays.
    EXPECT_FALSE(frame->DeleteScript(nullptr, CExoString("kr_door_gate")));
    // Puts back the scripted host that was replaced above, so that later dialogs are answered by
    // scripts again.
    SetModalHost(scripted);
    EXPECT_TRUE(grabbed);
    EXPECT_TRUE(fs::exists(Work("kr_door_gate.kss")));
}

}  // namespace
