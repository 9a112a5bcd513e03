// The conversation search dialog and the editor's search over a scratch work folder: its history
// and options, find in the shown text and find next with the wrap question, result lists over
// open and closed files, the replace loop and the bookmarks, all with the boxes scripted.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "conversationeditor/convoptions.h"
#include "conversationeditor/convtree_internal.h"
#include "conversation/dialogue.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "conversationeditor/dlgconversationsearch.h"
#include "conversationeditor/fraconversationtree.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "services/tlkstrings.h"
#include "treefixture.h"

namespace krtest {
namespace {

using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using plat::ui::IDNO;
using plat::ui::IDOK;
using plat::ui::IDYES;
using plat::ui::TForm;
using plat::ui::TTreeNode;

DlgLine Line(const std::string& text, std::vector<DlgReference> children = {}) {
  DlgLine line;
  line.text = text;
  line.children = std::move(children);
  return line;
}

// Entry 0 "apple pie" with reply 0 below it; entry 1 "apple at the start" with a link to reply 0.
DlgLayout FruitLayout(const std::string& word = "apple") {
  DlgLayout layout;
  layout.entries = {Line(word + " pie", {Child(0)}), Line(word + " at the start", {Link(0)})};
  layout.replies = {Line("I like " + word + "s and one " + word + ".")};
  layout.starting = {Child(0), Child(1)};
  return layout;
}

std::string Text(const TTreeNode* node) {
  const TTreeLink* data = TfraConversationTree::DataOf(node);
  if (data == nullptr) return "";
  CExoString text;
  data->Dialogue->Text.GetString(0, text);
  return text.Text() ? text.Text() : "";
}

class ConversationSearchTest : public ConversationTreeTest {
 protected:
  void SetUp() override {
    ConversationTreeTest::SetUp();
    dlgConversationSearch = new TdlgConversationSearch(nullptr);
    editor = new TdlgConversationEditor(nullptr);
  }
  void TearDown() override {
    editor->Free();
    dlgConversationSearch->Free();
    dlgConversationSearch = nullptr;
    ConversationTreeTest::TearDown();
  }
  CExoString WorkFolder() const { return CExoString(plat::sys::FromHost(work).c_str()); }
  TfraConversationTree* Frame(int tab) const { return TdlgConversationEditor::FrameOf(editor->FileTab(tab)); }
  // The search dialog answered with a text and, unless -1, a scope.
  static void SearchAnswers(ModalScript& script, const std::u16string& text, int scope = -1) {
    script.Form("TdlgConversationSearch", Match::Any(), [text, scope](TForm& form, Driver& d) {
      auto& dialog = static_cast<TdlgConversationSearch&>(form);
      dialog.cbSearch->SetText(text);
      if (scope >= 0) dialog.SetScope(scope);
      d.Click(dialog.bOK);
    });
  }
  std::string Selection() const {
    const std::u16string text = editor->mText->Text();
    return conversationtree::Ansi(text.substr(editor->mText->SelStart(), editor->mText->SelLength())).Text();
  }
  std::string Results() const {
    std::string out;
    for (int i = 0; i < editor->SearchResultCount(); ++i) {
      const TSearchResult* r = editor->SearchResultAt(i);
      out += (r->Node != nullptr ? "node " : "") + std::to_string(r->Index) + (r->IsEntry ? "E " : "R ") +
             (r->FileName.Text() ? r->FileName.Text() : "") + "|";
    }
    return out;
  }

  TdlgConversationEditor* editor = nullptr;
};

TEST_F(ConversationSearchTest, TheDialogKeepsItsHistoryRefusesAnEmptyTextAndKeepsOneGender) {
  TdlgConversationSearch& dialog = *dlgConversationSearch;
  ModalScript script;
  for (const char16_t* text : {u"alpha", u"beta", u"alpha"}) SearchAnswers(script, text);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dialog.ShowModal(), plat::ui::mrOk);
  ASSERT_EQ(dialog.cbSearch->Items().Count(), 2);
  EXPECT_EQ(dialog.cbSearch->Items()[0], u"alpha");
  EXPECT_EQ(dialog.cbSearch->Items()[1], u"beta");

  // An empty text is refused with its message and the dialog stays; Cancel restores the first
  // history item.
  script.Form("TdlgConversationSearch", Match::Any(), [](TForm& form, Driver& d) {
    auto& search = static_cast<TdlgConversationSearch&>(form);
    search.cbSearch->SetText(u"");
    d.Click(search.bOK);
    EXPECT_EQ(search.ModalResult(), plat::ui::mrNone);
    search.cbSearch->SetText(u"gamma");
    d.Click(search.bCancel);
  });
  script.Box(Match::Any(), Match::Any(), IDOK);  // the empty text refused
  EXPECT_EQ(dialog.ShowModal(), plat::ui::mrCancel);
  script.VerifyAllUsed();
  EXPECT_STREQ(dialog.GetSearchText().Text(), "alpha");

  // At least one gender stays checked.
  dialog.xbFemale->SetChecked(false);
  script.Box(Match::Any(), Match::Any(), IDOK);
  dialog.xbMale->SetChecked(false);
  script.VerifyAllUsed();
  EXPECT_TRUE(dialog.xbMale->Checked());
  EXPECT_FALSE(dialog.xbFemale->Checked());

  // Scope mapping, values out of range ignored, and replace mode freezing the buttons.
  for (const int scope : {2, 1, 0, 7, -1}) {
    dialog.SetScope(scope);
    EXPECT_EQ(dialog.GetScope(), scope > 2 || scope < 0 ? 0 : scope) << scope;
  }
  dialog.SetScope(1);
  dialog.SetReplaceMode(true);
  EXPECT_TRUE(dialog.cbReplace->Visible());
  for (auto* button : {dialog.rbCurrentFile, dialog.rbCurrentlyOpen, dialog.rbAllFiles})
    EXPECT_FALSE(button->Enabled());
  EXPECT_EQ(dialog.GetScope(), 1);
  dialog.SetReplaceMode(false);
  EXPECT_FALSE(dialog.cbReplace->Visible());
  EXPECT_TRUE(dialog.rbAllFiles->Enabled());
}

TEST_F(ConversationSearchTest, FindInTextHonoursWholeWordsAndMatchesLiterally) {
  const struct {
    const char16_t* text;
    const char* pattern;
    bool whole;
    int start;  // -1: no match
  } cases[] = {
      {u"apples and pears", "apple", true, -1},   {u"kr_apple here", "apple", true, -1},
      {u"an apple.", "apple", true, 3},           {u"apple pie", "apple", true, 0},
      {u"pineapple", "apple", false, 4},          {u"100% sure", "0%", false, 2},
      {u"a.*b and a.*b", "a.*b", false, 0},       {u"[x] (y)", "(y)", false, 4},
  };
  for (const auto& c : cases) {
    dlgConversationSearch->xbWholeWord->SetChecked(c.whole);
    editor->ControlsLive = false;
    editor->mText->SetText(c.text);
    editor->ControlsLive = true;
    const bool found = editor->FindInText(CExoString(c.pattern));
    EXPECT_EQ(found, c.start >= 0) << c.pattern;
    if (!found) continue;
    EXPECT_EQ(editor->mText->SelStart(), c.start) << c.pattern;
    EXPECT_EQ(editor->mText->SelLength(), static_cast<int>(std::string(c.pattern).size()));
  }
}

TEST_F(ConversationSearchTest, FindNextStepsThroughTheFileAndAsksToStartAgain) {
  WriteLayout(FruitLayout(), "talk_a.dlg");
  ASSERT_TRUE(editor->OpenFile(WorkFolder(), CExoString("talk_a"), CExoString()));
  TfraConversationTree* frame = Frame(0);
  ModalScript script;
  // No search text yet: Find next opens the Find dialog, whose OK runs the search.
  SearchAnswers(script, u"apple");
  editor->actFindNextText->Execute();
  script.VerifyAllUsed();
  EXPECT_EQ(Text(frame->tvMain->Selected()), "apple pie");
  EXPECT_EQ(editor->mText->SelStart(), 0);  // a match at the first character
  EXPECT_EQ(Selection(), "apple");
  editor->actFindNextText->Execute();
  EXPECT_EQ(Text(frame->tvMain->Selected()), "I like apples and one apple.");
  EXPECT_EQ(editor->mText->SelStart(), 7);
  editor->actFindNextText->Execute();
  EXPECT_EQ(editor->mText->SelStart(), 22);
  editor->actFindNextText->Execute();
  EXPECT_EQ(Text(frame->tvMain->Selected()), "apple at the start");
  // Past the last match: No stays, Yes starts again from the root.
  script.Box(Match::Any(), Match::Any(), IDNO);
  editor->actFindNextText->Execute();
  script.VerifyAllUsed();
  EXPECT_EQ(Text(frame->tvMain->Selected()), "apple at the start");
  script.Box(Match::Any(), Match::Any(), IDYES);
  editor->actFindNextText->Execute();
  script.VerifyAllUsed();
  EXPECT_EQ(Text(frame->tvMain->Selected()), "apple pie");
  EXPECT_EQ(Selection(), "apple");
}

TEST_F(ConversationSearchTest, ModuleSearchListsOpenFilesFromTheirTreesThenClosedFilesAndOpensAHit) {
  WriteLayout(FruitLayout(), "talk_a.dlg");
  WriteLayout(FruitLayout("pear"), "talk_b.dlg");
  DlgLayout closed;
  closed.entries = {Line("no fruit"), Line("an apple a day", {Child(0)})};
  closed.replies = {Line("apple again")};
  closed.starting = {Child(0), Child(1)};
  WriteLayout(closed, "talk_c.dlg");
  WriteLayout(FruitLayout("plum"), "talk_d.dlg");
  WriteBytes("junk.dlg", {'n', 'o', 't', ' ', 'a', ' ', 'd', 'l', 'g'});
  ASSERT_TRUE(editor->OpenFile(WorkFolder(), CExoString("talk_a"), CExoString()));
  ASSERT_TRUE(editor->OpenTab(CExoString("talk_b")));
  // An unsaved change in an open tab is searched as it stands.
  TTreeNode* pear = NodeAt(*Frame(1), {0});
  TfraConversationTree::DataOf(pear)->Dialogue->Text.AddString(0, CExoString("apple now"), 0);

  ModalScript script;
  SearchAnswers(script, u"apple", 2);
  editor->actFindInFiles->Execute();
  script.VerifyAllUsed();
  EXPECT_EQ(Results(), "node -1R |node -1R |node -1R |node -1R |1E talk_c|0R talk_c|");
  EXPECT_EQ(editor->pcBottom->ActivePage(), editor->tsSearch);
  EXPECT_EQ(editor->lbSearchResults->Items()[3], u"<talk_b> - apple now");
  EXPECT_EQ(editor->lbSearchResults->Items()[4], u"<talk_c> - an apple a day");

  // The open files only.
  SearchAnswers(script, u"apple", 1);
  editor->actFindText->Execute();
  EXPECT_EQ(Results(), "node -1R |node -1R |node -1R |node -1R |");

  // A double click on a closed file's hit opens its tab and selects the match.
  SearchAnswers(script, u"apple", 2);
  editor->actFindInFiles->Execute();
  editor->lbSearchResults->SetItemIndex(5);
  editor->lbSearchResults->OnDblClick(editor->lbSearchResults);
  ASSERT_EQ(editor->FileTabCount(), 3);
  EXPECT_EQ(editor->pcMainText->ActivePage(), editor->FindTab(CExoString("talk_c")));
  EXPECT_EQ(Text(Frame(2)->tvMain->Selected()), "apple again");
  EXPECT_EQ(Selection(), "apple");
  EXPECT_NE(editor->SearchResultAt(4)->Node, nullptr);  // bound while the tab loaded
  // Closing the tab lets go of the nodes; the hit opens the file again.
  ASSERT_TRUE(editor->CloseTab(editor->FindTab(CExoString("talk_c"))));
  EXPECT_EQ(editor->SearchResultAt(4)->Node, nullptr);
  editor->GoToResult(4);
  EXPECT_EQ(Text(Frame(2)->tvMain->Selected()), "an apple a day");
  EXPECT_EQ(editor->mText->SelStart(), 3);
  script.VerifyAllUsed();
}

TEST_F(ConversationSearchTest, ReplaceAsksAtEveryMatchUntilYesToAllOrCancel) {
  WriteLayout(FruitLayout(), "talk_a.dlg");
  ASSERT_TRUE(editor->OpenFile(WorkFolder(), CExoString("talk_a"), CExoString()));
  TfraConversationTree* frame = Frame(0);
  auto replaceWith = [](ModalScript& script, const std::u16string& text) {
    script.Form("TdlgConversationSearch", Match::Any(), [text](TForm& form, Driver& d) {
      auto& dialog = static_cast<TdlgConversationSearch&>(form);
      EXPECT_TRUE(dialog.cbReplace->Visible());
      dialog.cbSearch->SetText(u"apple");
      dialog.cbReplace->SetText(text);
      d.Click(dialog.bOK);
    });
  };
  ModalScript script;
  // Yes, then Cancel: one replacement is kept.
  replaceWith(script, u"pear");
  script.Dlg(Match::Any(), plat::ui::mrYes);
  script.Dlg(Match::Any(), plat::ui::mrCancel);
  editor->actReplace->Execute();
  script.VerifyAllUsed();
  EXPECT_EQ(Text(NodeAt(*frame, {0})), "pear pie");
  EXPECT_EQ(Text(NodeAt(*frame, {1})), "apple at the start");
  EXPECT_TRUE(frame->IsModified());
  EXPECT_FALSE(dlgConversationSearch->cbReplace->Visible());

  // Yes to All replaces every further match without asking; the end asks to start again.
  ASSERT_TRUE(frame->SelectNode(frame->RootNode()));
  replaceWith(script, u"fig");
  script.Dlg(Match::Any(), plat::ui::mrYesToAll);
  script.Box(Match::Any(), Match::Any(), IDNO);
  editor->actReplace->Execute();
  script.VerifyAllUsed();
  EXPECT_EQ(Text(NodeAt(*frame, {0, 0})), "I like figs and one fig.");
  EXPECT_EQ(Text(NodeAt(*frame, {1})), "fig at the start");
  EXPECT_EQ(Text(NodeAt(*frame, {0})), "pear pie");
}

TEST_F(ConversationSearchTest, ReplaceKeepsTheLineBreaksAtTheEndOfTheText) {
  // The stored text drops carriage returns as typed text does; the line breaks themselves stay.
  struct Case {
    std::string before, after;
  };
  const std::vector<Case> cases = {
      {"apple pie\r\n", "pear pie\n"},
      {"apple\r\n", "pear\n"},
      {"pie and apple\r\n\r\n", "pie and pear\n\n"},
      {"apple\nat the end\n", "pear\nat the end\n"},
      {"no break after apple", "no break after pear"},
  };
  DlgLayout layout;
  for (uint32_t i = 0; i < cases.size(); ++i) {
    layout.entries.push_back(Line(cases[i].before));
    layout.starting.push_back(Child(i));
  }
  WriteLayout(layout, "talk_breaks.dlg");
  ASSERT_TRUE(editor->OpenFile(WorkFolder(), CExoString("talk_breaks"), CExoString()));
  TfraConversationTree* frame = Frame(0);
  ASSERT_TRUE(frame->SelectNode(frame->RootNode()));
  ModalScript script;
  script.Form("TdlgConversationSearch", Match::Any(), [](TForm& form, Driver& d) {
    auto& dialog = static_cast<TdlgConversationSearch&>(form);
    dialog.cbSearch->SetText(u"apple");
    dialog.cbReplace->SetText(u"pear");
    d.Click(dialog.bOK);
  });
  script.Dlg(Match::Any(), plat::ui::mrYesToAll);
  script.Box(Match::Any(), Match::Any(), IDNO);
  editor->actReplace->Execute();
  script.VerifyAllUsed();
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(Text(NodeAt(*frame, {static_cast<int>(i)})), cases[i].after) << cases[i].before;
}

TEST_F(ConversationSearchTest, BookmarksAndResultsNeverOutliveTheirNodes) {
  WriteLayout(FruitLayout(), "talk_a.dlg");
  WriteLayout(FruitLayout("pear"), "talk_b.dlg");
  ASSERT_TRUE(editor->OpenFile(WorkFolder(), CExoString("talk_a"), CExoString()));
  ASSERT_TRUE(editor->OpenTab(CExoString("talk_b")));
  TfraConversationTree* a = Frame(0);
  TfraConversationTree* b = Frame(1);
  TTreeNode* first = NodeAt(*a, {0});
  TTreeNode* second = NodeAt(*a, {1});
  // Through the frame's command, as the tree's menu sends it.
  ASSERT_TRUE(a->SelectNode(first));
  a->actSetBookmark->Execute();
  a->actSetBookmark->Execute();
  EXPECT_EQ(editor->lbBookmarks->Items().Count(), 0);
  editor->ToggleBookmark(first);
  editor->ToggleBookmark(second);
  editor->ToggleBookmark(NodeAt(*b, {0}));
  ASSERT_EQ(editor->lbBookmarks->Items().Count(), 3);
  EXPECT_EQ(editor->lbBookmarks->Items()[0].substr(0, 11), u"[talk_a] - ");

  // Going to a bookmark selects its tab and node.
  editor->GoToBookmark(2);
  EXPECT_EQ(editor->pcMainText->ActivePage(), editor->FileTab(1));
  EXPECT_EQ(b->tvMain->Selected(), NodeAt(*b, {0}));

  // A search hit and a bookmark on the same node; deleting the node removes the line and
  // clears the hit, which a double click then ignores.
  ModalScript script;
  SearchAnswers(script, u"apple", 1);
  editor->actFindText->Execute();
  ASSERT_EQ(editor->SearchResultAt(2)->Node, second);
  ASSERT_TRUE(a->SelectNode(second));
  a->actDelete->Execute();
  script.VerifyAllUsed();
  EXPECT_EQ(editor->lbBookmarks->Items().Count(), 2);
  EXPECT_EQ(editor->SearchResultAt(2)->Node, nullptr);
  editor->SelectTab(editor->FileTab(1));
  editor->GoToResult(2);
  EXPECT_EQ(editor->pcMainText->ActivePage(), editor->FileTab(1));
  EXPECT_EQ(editor->FileTabCount(), 2);

  // Closing a tab removes its bookmarks.
  ASSERT_TRUE(editor->CloseTab(editor->FileTab(1)));
  ASSERT_EQ(editor->lbBookmarks->Items().Count(), 1);
  EXPECT_EQ(editor->lbBookmarks->Items().Objects(0), first);
}

}  // namespace
}  // namespace krtest
