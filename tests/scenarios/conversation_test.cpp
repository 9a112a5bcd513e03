// A conversation made in the running editor on the sample module: a journal category with one
// entry made in the journal editor, a new conversation written in the conversation editor (two
// lines of the speaker with the player's reply between them, the second line with a condition
// script of the module and the journal update), saved under a name, test-played to its end,
// given to the clearing's creature in its properties dialog and the module saved; the module
// opened again and the conversation opened from the creature's popup; the module file read back
// by its own layout, the conversation, the journal and the area's instances field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "build/resopen.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "conversationeditor/dlgconversationinput.h"
#include "conversationeditor/dlgconversationtest.h"
#include "conversationeditor/fraconversationtree.h"
#include "creature/dlgcreatureedit.h"
#include "exobase/exoresman.h"
#include "frame/framaininventory.h"
#include "exobase/resgff.h"
#include "objects/creatureinstance.h"
#include "objects/gitfile.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/displaygrab.h"
#include "plat/testkit/modalscript.h"
#include "plot/journal.h"
#include "plotforms/journaleditor.h"
#include "scenariofixture.h"
#include "support/gffdump.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// These numbers are used twice: to look up entries in the saved module file and to open the same
// resources through CResGFF near the end of the test.
constexpr uint16_t kTypeDlg = 2029, kTypeInstances = 2023, kTypeJrl = 2056;
const char* const kTalk = "toll_talk";  // outside the game's own name space
// The quest has two names on purpose. The editor's quest box lists the display name, while the
// conversation line stores the tag, so both are checked separately below.
const char16_t* const kQuestName = u"The toll bridge";
const char* const kQuestTag = "q_toll_bridge";
const char16_t* const kLines[] = {u"Halt, traveller. The bridge costs a coin.", u"Here is your coin.",
                                  u"Pass, then, and mind the planks."};

std::string ConversationText(const UString& text) { return plat::rtl::ToAnsi(text); }

// The helpers that drive the interface use the fixture's driver and viewer, so an area must be
// open before RightClickOn is called. The two static ones only read a GFF that the caller has
// already loaded.
class Conversation : public krtest::ScenarioTest {
protected:
    // A right click on the object's foot in the area view, the script answering what it opens.
    void RightClickOn(const TKRBase& object) {
        int px = 0, py = 0;
        // A failed assertion here leaves only this helper, and the test runs on without the click.
        // The caller notices through its own script.VerifyAllUsed(), since the popup it waits for
        // never came.
        ASSERT_TRUE(PixelOver(object.Position.x, object.Position.y, px, py));
        driver.MouseMove(viewer->GLPanel, 0, px, py);
        driver.MouseDown(viewer->GLPanel, mbRight, ssRight, px, py);
        driver.MouseUp(viewer->GLPanel, mbRight, 0, px, py);
        driver.ProcessMessages();
    }
    // The Add button on the selected node, the line's text typed into the box that asks for it.
    TTreeNode* AddLine(TdlgConversationEditor& editor, Driver& d, TTreeNode* under, const char16_t* line) {
        // The parent is selected first because Add works on the selected node. The checks are
        // EXPECT and not ASSERT since gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns a node.
        EXPECT_TRUE(d.SelectNode(under));
        ModalScript script;
        // The answer is queued before Add is clicked: the input box is modal, so the click does
        // not return until the script has filled in the text and pressed OK.
        script.Form("dlgConversationInput", Match::Any(), [line](TForm& form, Driver& input) {
            auto& box = static_cast<TdlgConversationInput&>(form);
            input.Paste(box.TextMemo, line);
            input.Click(box.OKButton);
        });
        // The old child count doubles as the index of the new node, which relies on Add appending
        // at the end. With no children yet, before is 0 and the new line is Item(0).
        const int before = under->Count();
        d.Click(editor.tbAdd);
        script.VerifyAllUsed();
        EXPECT_EQ(under->Count(), before + 1);
        // When nothing was added the result is null rather than an out-of-range Item, and each
        // caller stops on it with ASSERT_NE.
        TTreeNode* added = under->Count() > before ? under->Item(before) : nullptr;
        if (added != nullptr) {
            // Leaves the new line selected, which makes it the editor's current node. The test
            // depends on this when it fills in the condition and quest right after adding the last
            // line.
            EXPECT_TRUE(d.SelectNode(added));
        }
        return added;
    }
    static std::string Field(CResGFF& gff, const CResStruct& s, const char* label) {
        return krtest::FindGffField(krtest::DumpGffFields(gff, s), label).value;
    }
    // Packs the single link of a list into one string as index, condition script and child flag,
    // so one comparison covers all three. A link to entry 1 under visit_known reads "1 visit_known
    // 0"; with no condition the middle is empty and two spaces remain, "0  0". Any other number of
    // links yields "count N", which matches no expected value and shows the number in the failure.
    static std::string Reference(CResGFF& gff, const CResStruct& s, const char* list) {
        const std::vector<CResStruct> refs = krtest::GffListElements(gff, s, list);
        if (refs.size() != 1) return "count " + std::to_string(refs.size());
        return Field(gff, refs[0], "Index") + " " + Field(gff, refs[0], "Active") + " " + Field(gff, refs[0], "IsChild");
    }
};

// The journal comes first because the conversation's quest box must offer the new category, and
// the conversation must be saved before the creature's dialog can list it. The entry's ID is
// carried in entryId from the first step to the last file check.
TEST_F(Conversation, WrittenTestPlayedGivenToTheCreatureAndSaved) {
    StartShown();
    OpenSampleModuleFromTheMenu();
    ASSERT_NE(frame->Module, nullptr);
    Open("kr_clearing");
    Milestone("01-sample-module");

    // The journal editor: a category for the toll bridge with one entry.
    int32_t entryId = -1;
    {
        ModalScript script;
        script.Form("TdlgJournalEditor", Match::Any(), [&](TForm& form, Driver& d) {
            auto& journal = static_cast<TdlgJournalEditor&>(form);
            TTreeNode* root = journal.tvMain->Items().GetFirstNode();
            ASSERT_TRUE(d.SelectNode(root));
            // The existing categories are remembered by pointer, so the new one is found wherever
            // the tree puts it, with no assumption that it comes last.
            std::vector<TTreeNode*> before;
            for (int i = 0; i < root->Count(); ++i) before.push_back(root->Item(i));
            d.Click(journal.bAdd);
            ASSERT_EQ(root->Count(), static_cast<int>(before.size()) + 1);
            TTreeNode* category = nullptr;
            for (int i = 0; i < root->Count(); ++i)
                if (std::find(before.begin(), before.end(), root->Item(i)) == before.end()) category = root->Item(i);
            ASSERT_NE(category, nullptr);
            ASSERT_TRUE(d.SelectNode(category));
            d.Focus(journal.eCatName);
            d.Paste(journal.eCatName, kQuestName);
            d.Focus(journal.eTag);
            d.Paste(journal.eTag, plat::rtl::ToUString(kQuestTag));
            d.Tab(journal.eTag);
            // The same Add button as above, now with a category selected instead of the root, so
            // it makes an entry under that category.
            d.Click(journal.bAdd);
            ASSERT_EQ(category->Count(), 1);
            ASSERT_TRUE(d.SelectNode(category->Item(0)));
            // The editor picks the ID itself. It is kept here because the conversation, the
            // reopened editor and both saved files must all show this same number.
            entryId = TdlgJournalEditor::EntryOf(category->Item(0))->ID;
            d.Focus(journal.mEntryText);
            d.Paste(journal.mEntryText, u"Paid the toll at the bridge.");
            d.Tab(journal.mEntryText);
            ASSERT_TRUE(d.SelectNode(category));
            EXPECT_EQ(ConversationText(category->Text()), ConversationText(kQuestName));
            Picture(form, driver, "02-journal-editor");
            d.Click(journal.bOk);
        });
        driver.Choose(frame->JournalEditor1);
        script.VerifyAllUsed();
    }
    // Assertions inside the form's lambda leave only the lambda. If one failed before the ID was
    // read, entryId is still -1 and the test stops here instead of comparing against a meaningless
    // number.
    ASSERT_GT(entryId, 0);

    // The conversation editor from the Tools menu opens on a new file.
    TTreeNode* firstLine = nullptr;
    {
        ModalScript script;
        script.Form("dlgConversationEditor", Match::Any(), [&](TForm& form, Driver& d) {
            auto& editor = static_cast<TdlgConversationEditor&>(form);
            ASSERT_EQ(editor.FileTabCount(), 1);
            TfraConversationTree* tree = TdlgConversationEditor::FrameOf(editor.FileTab(0));
            ASSERT_NE(tree, nullptr);
            ASSERT_EQ(editor.CurrentFrame(), tree);
            firstLine = AddLine(editor, d, tree->RootNode(), kLines[0]);
            ASSERT_NE(firstLine, nullptr);
            TTreeNode* reply = AddLine(editor, d, firstLine, kLines[1]);
            ASSERT_NE(reply, nullptr);
            EXPECT_TRUE(TfraConversationTree::DataOf(reply)->IsReply);
            TTreeNode* secondLine = AddLine(editor, d, reply, kLines[2]);
            ASSERT_NE(secondLine, nullptr);
            // Everything set on the data tabs below goes to the current node, so this makes sure
            // that it is the second speaker line and not its parent.
            ASSERT_EQ(editor.CurrentNode(), TfraConversationTree::DataOf(secondLine));

            // The second line: said only when the module's condition script agrees, and it
            // updates the toll quest.
            d.SelectTab(editor.pcData, editor.tsDataTab1);
            d.Focus(editor.cbCondition);
            // IndexOf gives the position in the list, so 0 is a valid find here. The quest list
            // further down is stricter and demands a position after the first item.
            const int known = editor.cbCondition->Items().IndexOf(u"visit_known");
            ASSERT_GE(known, 0);
            d.Pick(editor.cbCondition, known);
            EXPECT_EQ(editor.CurrentNode()->Dialogue->Active, CResRef("visit_known"));
            EXPECT_NE(editor.mConditionScript->Text().find(u"true once the speaker has visited"), std::u16string::npos)
                << "the condition's source is previewed";
            d.SelectTab(editor.pcData, editor.tsDataTab3);
            const int quest = editor.cbQuest->Items().IndexOf(kQuestName);
            ASSERT_GT(quest, 0) << "the new category is offered";
            d.Pick(editor.cbQuest, quest);
            // Picking the quest fills the entry box with that category's entries. The journal step
            // made exactly one, so item 0 is the right one to pick.
            ASSERT_EQ(editor.cbQuestEntry->Items().Count(), 1);
            d.Pick(editor.cbQuestEntry, 0);
            // The list was picked by display name, but what the line keeps is the category's tag,
            // together with the entry's ID.
            EXPECT_EQ(editor.CurrentNode()->Dialogue->Quest, CExoString(kQuestTag));
            EXPECT_EQ(editor.CurrentNode()->Dialogue->QuestEntry, entryId);

            // Saved under its name through the resource browser.
            ModalScript save;
            // A second script nested in the first: the resource browser opens on top of the
            // conversation editor while that editor's own handler is still running.
            save.Form("TdlgResOpen", Match::Any(), [](TForm& browserForm, Driver& b) {
                auto& browser = static_cast<TdlgResOpen&>(browserForm);
                browser.cbResRef->SetText(plat::rtl::ToUString(kTalk));
                b.Click(browser.bOK);
            });
            d.Click(editor.tbSave);
            save.VerifyAllUsed();
            EXPECT_FALSE(tree->Modified);
            EXPECT_EQ(editor.FileTab(0)->FileName, CExoString(kTalk));
            Picture(form, driver, "03-conversation-written");

            // Test play from the first line: the line with the reply to choose, then the last
            // line, Done.
            ASSERT_TRUE(d.SelectNode(firstLine));
            ModalScript play;
            play.Popup("pmMain", "miTest");
            play.Form("dlgConversationTest", Match::Any(), [&](TForm& testForm, Driver& t) {
                auto& test = static_cast<TdlgConversationTest&>(testForm);
                EXPECT_EQ(test.lCurrentText->Caption(), kLines[0]);
                const std::vector<TLabel*> options = test.OptionLabels();
                ASSERT_EQ(options.size(), 1u);
                EXPECT_EQ(options[0]->Caption(), kLines[1]);
                t.Click(options[0]);
                EXPECT_EQ(test.lCurrentText->Caption(), kLines[2]) << "the line that answers the reply";
                EXPECT_TRUE(test.OptionLabels().empty()) << "the conversation ends here";
                EXPECT_EQ(test.History().size(), 2u);
                Picture(testForm, driver, "04-test-played");
                t.Click(test.bDone);
            });
            const TRect row = tree->tvMain->NodeRect(firstLine);
            // This one call runs the whole play script: the popup opens, miTest is chosen, and the
            // test dialog is played and closed before the call returns.
            d.ContextMenu(tree->tvMain, row.Left + 2, row.Top + 2);
            play.VerifyAllUsed();
            d.Click(editor.bOK);
        });
        driver.Choose(frame->miConvEditor);
        script.VerifyAllUsed();
    }
    // The module's contents list the new conversation.
    {
        TfraMainInventory* contents = frame->fraInventory;
        ASSERT_NE(contents->ConversationsNode, nullptr);
        // ToggleNode flips the state, so it is called only on a collapsed node; on an open one it
        // would hide the very entry being looked for.
        if (!contents->ConversationsNode->Expanded()) driver.ToggleNode(contents->ConversationsNode);
        TTreeNode* listed = contents->FindChildByText(plat::rtl::ToUString(kTalk), contents->ConversationsNode);
        ASSERT_NE(listed, nullptr);
        EXPECT_TRUE(driver.SelectNode(listed));
    }
    Milestone("05-conversation-in-contents");

    // The clearing's creature talks through the new conversation, chosen in its properties.
    driver.Click(frame->sbModeObject);
    TGITFile* git = viewer->InstanceFile.get();
    ASSERT_FALSE(git->CreatureList.empty());
    // A borrowed pointer into the open area's instance list. It must not be used once the module
    // is closed, which is why it is fetched again after the module is reopened.
    TKRCreatureInstance* wayfarer = git->CreatureList.front()->AsCreature();
    {
        ModalScript script;
        script.Popup("pmViewerArea", "pmiProperties");
        script.Form("dlgCreatureEdit", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgCreatureEdit&>(form);
            d.SelectTab(dialog.pcProperties, dialog.tsBasic);
            // The creature starts with another conversation, so the later match with kTalk proves
            // a real change.
            EXPECT_EQ(ConversationText(dialog.cbConversation->Text()), "kr_sample_talk");
            ModalScript browse;
            browse.Form("TdlgResOpen", Match::Any(), [](TForm& browserForm, Driver& b) {
                auto& browser = static_cast<TdlgResOpen&>(browserForm);
                TListItem* found = nullptr;
                for (int i = 0; i < browser.lvResources->Items().Count(); ++i)
                    if (ConversationText(browser.lvResources->Items()[i]->Caption()) == kTalk) found = browser.lvResources->Items()[i];
                ASSERT_NE(found, nullptr) << "the new conversation is offered";
                EXPECT_TRUE(b.SelectItem(found));
                b.Click(browser.bOK);
            });
            d.Click(dialog.bBrowseConversation);
            browse.VerifyAllUsed();
            EXPECT_EQ(ConversationText(dialog.cbConversation->Text()), kTalk);
            d.Click(dialog.bOK);
        });
        RightClickOn(*wayfarer);
        script.VerifyAllUsed();
    }
    EXPECT_EQ(wayfarer->Conversation, CResRef(kTalk));
    driver.Choose(frame->miFileSave);
    EXPECT_FALSE(viewer->IsModified());
    Milestone("06-creature-given-the-talk-and-saved");

    // The module file by its own layout, then its files field by field.
    const std::string file = UserModule("kr_sample.mod");
    const krtest::ErfContents contents = ReadModule(file);
    EXPECT_NE(krtest::FindErfEntry(contents, kTalk, kTypeDlg), nullptr);
    EXPECT_NE(krtest::FindErfEntry(contents, "module", kTypeJrl), nullptr);
    EXPECT_NE(krtest::FindErfEntry(contents, "kr_clearing", kTypeInstances), nullptr);
    driver.Choose(frame->miFileClose);
    ASSERT_EQ(frame->Module, nullptr);

    // Opened again: Edit Conversation on the creature shows the line with its condition and
    // journal update as they were written.
    OpenSampleModuleFromTheMenu();
    ASSERT_NE(frame->Module, nullptr);
    Open("kr_clearing");
    if (viewer->EditMode != 7) driver.Click(frame->sbModeObject);
    ASSERT_FALSE(viewer->InstanceFile->CreatureList.empty());
    wayfarer = viewer->InstanceFile->CreatureList.front()->AsCreature();
    EXPECT_EQ(wayfarer->Conversation, CResRef(kTalk));
    {
        // The creature is selected by a plain click first, and the selection is checked to hold it
        // alone, so that the popup's command acts on this creature.
        ClickGround(wayfarer->Position.x, wayfarer->Position.y);
        ASSERT_EQ(viewer->SelectionList, std::vector<TKRBase*>{wayfarer});
        ModalScript script;
        script.Popup("pmViewerArea", "pmiConversationEdit");
        script.Form("dlgConversationEditor", Match::Any(), [&](TForm& form, Driver& d) {
            auto& editor = static_cast<TdlgConversationEditor&>(form);
            ASSERT_EQ(editor.FileTabCount(), 1);
            EXPECT_EQ(editor.FileTab(0)->FileName, CExoString(kTalk));
            TfraConversationTree* tree = TdlgConversationEditor::FrameOf(editor.FileTab(0));
            // The tree is expanded before its depth is checked. One child at each level confirms
            // that the chain came back as written, with no duplicate or stray line.
            tree->actExpandAll->Execute();
            TTreeNode* root = tree->RootNode();
            ASSERT_EQ(root->Count(), 1);
            ASSERT_EQ(root->Item(0)->Count(), 1);
            ASSERT_EQ(root->Item(0)->Item(0)->Count(), 1);
            TTreeNode* last = root->Item(0)->Item(0)->Item(0);
            ASSERT_TRUE(d.SelectNode(last));
            EXPECT_EQ(editor.mText->Text(), kLines[2]);  // the line exactly as written
            EXPECT_EQ(ConversationText(editor.cbCondition->Text()), "visit_known");
            EXPECT_EQ(editor.cbQuest->Text(), kQuestName);
            EXPECT_EQ(ConversationText(editor.cbQuestEntry->Text()), std::to_string(entryId));
            Picture(form, driver, "07-opened-from-the-creature");
            d.Click(editor.bOK);
        });
        RightClickOn(*wayfarer);
        script.VerifyAllUsed();
    }
    // The editor was closed with OK and nothing changed, so the creature must still name the same
    // conversation.
    EXPECT_EQ(wayfarer->Conversation, CResRef(kTalk));
    driver.Choose(frame->miFileClose);
    ASSERT_EQ(frame->Module, nullptr);

    // With the module closed, its file is registered as a resource source so that CResGFF can load
    // the files by name and type. The block below ends the life of the GFF objects before the file
    // is removed again.
    ASSERT_TRUE(g_pExoResMan->AddEncapsulatedResourceFile(CExoString("MODULES:kr_sample")));
    {
        CResGFF dlg(kTypeDlg, "DLG ", CResRef(kTalk));
        ASSERT_TRUE(dlg.IsLoaded());
        CResStruct top;
        ASSERT_TRUE(dlg.GetTopLevelStruct(&top));
        const std::vector<CResStruct> entries = krtest::GffListElements(dlg, top, "EntryList");
        const std::vector<CResStruct> replies = krtest::GffListElements(dlg, top, "ReplyList");
        const std::vector<CResStruct> starting = krtest::GffListElements(dlg, top, "StartingList");
        ASSERT_EQ(entries.size(), 2u);
        ASSERT_EQ(replies.size(), 1u);
        ASSERT_EQ(starting.size(), 1u);
        // The texts, the links between the lines, the condition on the link to the second line
        // and the journal update on it.
        const std::string line[] = {ConversationText(kLines[0]), ConversationText(kLines[1]), ConversationText(kLines[2])};
        // The starting link points to entry 0 and has no condition, so the text after the space is
        // empty.
        EXPECT_EQ(Field(dlg, starting[0], "Index") + " " + Field(dlg, starting[0], "Active"), "0 ");
        // The dump writes a localized text as its string reference followed by the texts stored in
        // the file. A reference of -1 with the words under 0 shows that the text itself was saved.
        EXPECT_EQ(Field(dlg, entries[0], "Text"), "strref=-1 0=" + line[0]);
        EXPECT_EQ(Field(dlg, replies[0], "Text"), "strref=-1 0=" + line[1]);
        EXPECT_EQ(Field(dlg, entries[1], "Text"), "strref=-1 0=" + line[2]);
        EXPECT_EQ(Reference(dlg, entries[0], "RepliesList"), "0  0");
        // The condition sits on the link from the reply to entry 1, not on the entry, whereas the
        // quest fields checked below belong to the entry itself.
        EXPECT_EQ(Reference(dlg, replies[0], "EntriesList"), "1 visit_known 0");
        EXPECT_EQ(krtest::GffListElements(dlg, entries[1], "RepliesList").size(), 0u);
        EXPECT_EQ(Field(dlg, entries[1], "Quest"), kQuestTag);
        EXPECT_EQ(Field(dlg, entries[1], "QuestEntry"), std::to_string(entryId));
        EXPECT_EQ(Field(dlg, entries[0], "Quest"), "");

        CResGFF jrl(kTypeJrl, "JRL ", CResRef("module"));
        ASSERT_TRUE(jrl.IsLoaded());
        ASSERT_TRUE(jrl.GetTopLevelStruct(&top));
        const CResStruct* toll = nullptr;
        const std::vector<CResStruct> categories = krtest::GffListElements(jrl, top, "Categories");
        // The category is found by tag, so its place in the list does not matter. toll points into
        // categories, which therefore has to stay unchanged while it is used.
        for (const CResStruct& category : categories)
            if (Field(jrl, category, "Tag") == kQuestTag) toll = &category;
        ASSERT_NE(toll, nullptr);
        EXPECT_EQ(Field(jrl, *toll, "Name"), "strref=-1 0=" + ConversationText(kQuestName));
        const std::vector<CResStruct> tollEntries = krtest::GffListElements(jrl, *toll, "EntryList");
        ASSERT_EQ(tollEntries.size(), 1u);
        EXPECT_EQ(Field(jrl, tollEntries[0], "ID"), std::to_string(entryId));
        EXPECT_EQ(Field(jrl, tollEntries[0], "Text"), "strref=-1 0=Paid the toll at the bridge.");
        // The new category plus at least two others: saving the journal must add to the module's
        // quests and not replace them.
        EXPECT_GE(categories.size(), 3u) << "the sample quests are kept";

        CResGFF gitFile(kTypeInstances, "GIT ", CResRef("kr_clearing"));
        ASSERT_TRUE(gitFile.IsLoaded());
        ASSERT_TRUE(gitFile.GetTopLevelStruct(&top));
        const std::vector<CResStruct> creatures = krtest::GffListElements(gitFile, top, "Creature List");
        ASSERT_FALSE(creatures.empty());
        // Element 0 is the creature edited above as the front of CreatureList, so this relies on
        // the list keeping its order when saved.
        EXPECT_EQ(Field(gitFile, creatures[0], "Conversation"), kTalk);
    }
    g_pExoResMan->RemoveEncapsulatedResourceFile(CExoString("MODULES:kr_sample"));
}

}  // namespace
