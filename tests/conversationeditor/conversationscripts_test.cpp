// The conversation editor's script fields, token insertion and spelling over a scratch work
// folder, with the script editor and the wizard replaced by recording stand-ins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "build/resopen.h"
#include "conversationeditor/convtree_internal.h"
#include "conversation/dialogue.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "conversationeditor/fraconversationtree.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "services/dlgtokenselector.h"
#include "treefixture.h"

namespace krtest {
namespace {

using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using plat::ui::TForm;
using plat::ui::TTreeNode;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

DlgLayout ScriptLayout() {
  DlgLayout layout;
  DlgLine entry;
  entry.text = "Open the gate";
  entry.script = "kr_open";
  // The condition sits on the reference from the entry to reply 0, not on the reply line. So the
  // node at {0, 0} has kr_check as its condition and no action script of its own.
  entry.children = {Child(0, "kr_check")};
  DlgLine reply;
  reply.text = "Thanks";
  layout.entries = {entry};
  layout.replies = {reply};
  layout.starting = {Child(0)};
  layout.endConversation = "kr_end";
  return layout;
}

class ConversationScriptsTest : public ConversationTreeTest {
 protected:
  void SetUp() override {
    ConversationTreeTest::SetUp();
    WriteBytes("kr_open.kss", Bytes("void main() { OpenGate(); }\n"));
    WriteBytes("kr_check.kss", Bytes("int StartingConditional() { return 1; }\n"));
    WriteBytes("kr_end.kss", Bytes("void main() {}\n"));
    WriteLayout(ScriptLayout(), "talk_s.dlg");
    editor = new TdlgConversationEditor(nullptr);
    editor->EditScriptFunction = [this](const CExoString& name, bool condition) {
      edits.push_back(std::string(name.Text() ? name.Text() : "") + (condition ? " condition" : ""));
      return CExoString(editReturns.c_str());
    };
    // A failed open ends SetUp here and leaves frame null, since tab 0 is there to ask for only
    // once the file is open.
    ASSERT_TRUE(editor->OpenFile(CExoString(plat::sys::FromHost(work).c_str()), CExoString("talk_s"), CExoString()));
    frame = TdlgConversationEditor::FrameOf(editor->FileTab(0));
  }
  void TearDown() override {
    // The reverse of SetUp: the editor was made after the base set-up, so it goes before the base
    // tear-down.
    editor->Free();
    ConversationTreeTest::TearDown();
  }
  bool Lists(plat::ui::TComboBox* combo, const char16_t* name) const { return combo->Items().IndexOf(name) >= 0; }

  TdlgConversationEditor* editor = nullptr;
  TfraConversationTree* frame = nullptr;
  std::vector<std::string> edits;
  std::string editReturns;
};

TEST_F(ConversationScriptsTest, PreviewsShowTheSourceBytesOrNothing) {
  editor->ScriptPreview(editor->mActionScriptPreview, CExoString("kr_open"));
  // 27 is the length of the source without its final newline, so the comparison does not depend on
  // how the memo holds the line end.
  EXPECT_EQ(editor->mActionScriptPreview->Text().substr(0, 27), u"void main() { OpenGate(); }");
  editor->ScriptPreview(editor->mActionScriptPreview, CExoString("kr_missing"));
  // The memo still held kr_open from the step before, so an empty text shows that a missing script
  // clears it.
  EXPECT_EQ(editor->mActionScriptPreview->Text(), u"");
  // A source that is no text is shown byte for byte, the NUL included.
  WriteBytes("kr_binary.kss", {'a', 0, 'b'});
  editor->ScriptPreview(editor->mConditionScript, CExoString("kr_binary"));
  // The explicit length is needed: built from the literal alone, the expected string would stop at
  // the NUL and be just "a".
  EXPECT_EQ(editor->mConditionScript->Text().substr(0, 3), std::u16string(u"a\0b", 3));
  // Names from the combos are cut and kept to resource-name characters.
  editor->cbActionScript->SetText(u"..\\kr_open_with_a_long_name");
  // The dots and the backslash are dropped before the cut, so they use up none of the 16
  // characters: kr_open_with_a_long_name keeps "kr_open_with_a_l".
  EXPECT_STREQ(TdlgConversationEditor::ScriptNameOf(editor->cbActionScript).Text(), "kr_open_with_a_l");
}

// The previews show the scripts of the line shown, and follow a script typed into its box.
TEST_F(ConversationScriptsTest, PreviewsFollowTheLineAndTheScriptsChosen) {
  ASSERT_TRUE(frame->SelectNode(NodeAt(*frame, {0})));
  EXPECT_EQ(editor->mActionScriptPreview->Text().substr(0, 27), u"void main() { OpenGate(); }");
  ASSERT_TRUE(frame->SelectNode(NodeAt(*frame, {0, 0})));
  EXPECT_EQ(editor->mConditionScript->Text().substr(0, 25), u"int StartingConditional()");
  EXPECT_EQ(editor->mActionScriptPreview->Text(), u"") << "the reply runs no script";
  struct Case {
    plat::ui::TComboBox* combo;
    plat::ui::TMemo* preview;
    const char16_t* script;
    const char16_t* shown;
  };
  // The first three rows each pick a script other than the one their box holds, so a preview that
  // was not refreshed fails the prefix comparison. The condition box, for instance, goes from
  // kr_check to kr_open.
  for (const Case& c : {Case{editor->cbCondition, editor->mConditionScript, u"kr_open", u"void main() { Open"},
                        Case{editor->cbActionScript, editor->mActionScriptPreview, u"kr_check", u"int StartingCond"},
                        Case{editor->cbEndConvScript, editor->mFileScriptPreview, u"kr_open", u"void main() { Open"},
                        Case{editor->cbCondition, editor->mConditionScript, u"kr_missing", u""}}) {
    SCOPED_TRACE(plat::rtl::ToAnsi(c.script));
    c.combo->SetText(c.script);
    c.combo->OnChange(c.combo);
    EXPECT_EQ(c.preview->Text().substr(0, std::u16string(c.shown).size()), c.shown);
  }
}

TEST_F(ConversationScriptsTest, ListsFillOnDemandAndFollowTheWizard) {
  ASSERT_TRUE(frame->SelectNode(NodeAt(*frame, {0, 0})));
  // The list is empty although the box already shows kr_check; the items come when the combo is
  // entered.
  EXPECT_EQ(editor->cbCondition->Items().Count(), 0);
  editor->cbCondition->OnEnter(editor->cbCondition);
  EXPECT_TRUE(Lists(editor->cbCondition, u"kr_check"));
  // Filling the items must not disturb the name already in the box.
  EXPECT_EQ(editor->cbCondition->Text(), u"kr_check");
  // Entering an end-script combo fills it and previews its script.
  editor->cbEndConvScript->OnEnter(editor->cbEndConvScript);
  EXPECT_TRUE(Lists(editor->cbEndConvScript, u"kr_end"));
  EXPECT_EQ(editor->mFileScriptPreview->Text().substr(0, 11), u"void main()");
  EXPECT_EQ(editor->cbActionScript->Items().Count(), 0);
  EXPECT_FALSE(frame->IsModified());

  // The wizard writes a condition into the work folder; every filled list shows it after.
  editor->RunScriptWizard = [this](int32_t kind, CExoString& name, bool& startEditor) {
    EXPECT_EQ(kind, 0);
    WriteBytes("kr_wizard.kss", Bytes("int StartingConditional() { return 0; }\n"));
    // The name and startEditor are references through which the wizard answers. With startEditor
    // true the new script goes on to the script editor, which accounts for the single record in
    // edits.
    name = "kr_wizard";
    startEditor = true;
    return true;
  };
  editReturns = "kr_wizard";
  editor->bWizardClick(editor->bConditionWizard);
  EXPECT_EQ(edits, std::vector<std::string>{"kr_wizard condition"});
  for (auto* combo : {editor->cbCondition, editor->cbEndConvScript}) EXPECT_TRUE(Lists(combo, u"kr_wizard"));
  // Combos not entered so far stay empty; the refresh after the wizard does not fill them early.
  EXPECT_EQ(editor->cbActionScript->Items().Count(), 0);
  EXPECT_EQ(editor->cbEndConvAbortScript->Items().Count(), 0);
  EXPECT_EQ(TfraConversationTree::DataOf(NodeAt(*frame, {0, 0}))->Dialogue->Active.CopyToString(),
            CExoString("kr_wizard"));
  EXPECT_TRUE(frame->IsModified());
  // A cancelled wizard changes nothing.
  editor->RunScriptWizard = [](int32_t, CExoString&, bool&) { return false; };
  editor->bWizardClick(editor->bConditionWizard);
  EXPECT_EQ(editor->cbCondition->Text(), u"kr_wizard");
}

TEST_F(ConversationScriptsTest, EditMarksTheFileOnlyWhenTheNameChanges) {
  ASSERT_TRUE(frame->SelectNode(NodeAt(*frame, {0})));
  EXPECT_EQ(editor->cbActionScript->Text(), u"kr_open");
  editReturns = "kr_open";
  editor->bEditScript->OnClick(editor->bEditScript);
  EXPECT_FALSE(frame->IsModified());
  EXPECT_EQ(editor->mActionScriptPreview->Text().substr(0, 11), u"void main()");
  // Declining to create a script returns no name and changes nothing.
  editReturns = "";
  editor->bEditScript->OnClick(editor->bEditScript);
  EXPECT_FALSE(frame->IsModified());
  editReturns = "kr_open_two";
  editor->bEditScript->OnClick(editor->bEditScript);
  EXPECT_TRUE(frame->IsModified());
  TTreeLink* data = TfraConversationTree::DataOf(NodeAt(*frame, {0}));
  EXPECT_EQ(data->Dialogue->Script.CopyToString(), CExoString("kr_open_two"));
  // Each record is the name before the edit. The third click was also sent kr_open, and its answer
  // kr_open_two reached the node afterwards.
  EXPECT_EQ(edits, (std::vector<std::string>{"kr_open", "kr_open", "kr_open"}));
  // Browsing takes the chosen name into the node; Cancel changes nothing.
  ModalScript script;
  // The answer is captured by value because the handlers run later, at the two clicks below. The
  // empty string stands for Cancel.
  for (const char16_t* answer : {u"kr_check", u""})
    script.Form("TdlgResOpen", Match::Any(), [answer](TForm& form, Driver& d) {
      auto& browser = static_cast<TdlgResOpen&>(form);
      if (*answer == 0) {
        d.Click(browser.bCancel);
        return;
      }
      browser.cbResRef->SetText(answer);
      d.Click(browser.bOK);
    });
  editor->bBrowseActionScript->OnClick(editor->bBrowseActionScript);
  editor->bBrowseActionScript->OnClick(editor->bBrowseActionScript);
  script.VerifyAllUsed();
  EXPECT_EQ(data->Dialogue->Script.CopyToString(), CExoString("kr_check"));
  EXPECT_EQ(editor->cbActionScript->Text(), u"kr_check");
  // Another sender does nothing; the end script's own button edits without the condition mark.
  editor->actLaunchScriptEditorExecute(editor->grpFileScriptPreview);
  editReturns = "kr_end2";
  editor->bEditEndConvScript->OnClick(editor->bEditEndConvScript);
  EXPECT_EQ(edits.back(), "kr_end");
  // The end script belongs to the whole conversation, so it is read from the frame and not from a
  // node.
  EXPECT_EQ(frame->EndConversationScript, CExoString("kr_end2"));
}

TEST_F(ConversationScriptsTest, TokensReplaceTheSelectionAndSpellingStoresTheShownText) {
  TTreeNode* node = NodeAt(*frame, {0});
  ASSERT_TRUE(frame->SelectNode(node));
  // In "Open the gate" the word "the" starts at offset 5, after four letters and a space.
  editor->mText->SetSelStart(5);
  editor->mText->SetSelLength(3);  // "the"
  ModalScript script;
  script.Form("TdlgTokenSelector", Match::Any(), [](TForm& form, Driver& d) {
    auto& selector = static_cast<TdlgTokenSelector&>(form);
    selector.pcMain->SetActivePage(selector.tsHighlight);
    selector.rbHighlight->SetChecked(true);
    selector.eHighlight->SetText(u"gold");
    d.Click(selector.bOK);
  });
  editor->actGetToken->Execute();
  script.VerifyAllUsed();
  CExoString text;
  // The text is read from the node, not the memo, to show that the insertion was stored. The
  // spaces on both sides of the selection remain.
  TfraConversationTree::DataOf(node)->Dialogue->Text.GetString(0, text);
  EXPECT_STREQ(text.Text(), "Open <StartHighlight>[gold]</Start> gate");
  EXPECT_TRUE(frame->IsModified());

  // Spelling with the check off: the text shown through a fallback becomes the node's own.
  settings.EnableSpellCheck = true;
  settings.CheckSpellingConv = false;
  CExoLocString femaleOnly;
  femaleOnly.AddString(0, CExoString("Only hers"), 1);
  // The string is put into the node directly, with an entry under gender 1 and none under gender
  // 0.
  TfraConversationTree::DataOf(node)->Dialogue->Text = femaleOnly;
  script.Box(Match::Any(), Match::Any(), plat::ui::IDOK);
  editor->actCheckSpelling->Execute();
  script.VerifyAllUsed();
  // Asking for gender 0 succeeds only if the command has written that entry, as the node had none
  // before.
  ASSERT_TRUE(TfraConversationTree::DataOf(node)->Dialogue->Text.GetString(0, text, 0));
  EXPECT_STREQ(text.Text(), "Only hers");
  // Switched off in the settings, the command does nothing.
  settings.EnableSpellCheck = false;
  editor->actCheckSpelling->Execute();
  // A second editor is made with the setting already off, to check how its menu item starts out.
  // It has no owner, so the test frees it.
  auto* another = new TdlgConversationEditor(nullptr);
  EXPECT_FALSE(another->miSpelling->Visible());
  another->Free();

  // Export and import are not offered.
  for (auto* action : {editor->actExportDialog, editor->actImportDialog}) {
    EXPECT_FALSE(action->Enabled());
    EXPECT_FALSE(action->Visible());
  }
}

}  // namespace
}  // namespace krtest
