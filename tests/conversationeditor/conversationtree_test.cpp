// The conversation tree frame without drawing: the conversion from and to DLG files, adding,
// copy and paste within and across files, links, delete and cut, the drop rules, node texts and
// images, the journal check, the backup timer and references to nodes that went away.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "conversationeditor/convmessages.h"
#include "conversation/datafile.h"
#include "conversationeditor/dlgconfirmation.h"
#include "conversation/dlgfile.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "plot/journal.h"
#include "treefixture.h"

namespace krtest {
namespace {

using plat::testkit::Match;
using plat::ui::TTreeNode;

// Hello offers three replies; Ask leads on to Again, which links back to Ask.
DlgLayout Ferry() {
  DlgLayout layout;
  layout.entries.resize(3);
  layout.replies.resize(3);
  layout.entries[0].text = "Hello";
  layout.entries[0].speaker = "KR_DOCKHAND";
  layout.entries[0].children = {Child(0), Child(1), Child(2, "kr_cond")};
  layout.entries[1].text = "Bye";
  layout.entries[2].text = "Again";
  layout.entries[2].comment = "second time";
  layout.entries[2].children = {Link(0, "loop", "kr_act")};
  layout.replies[0].text = "Ask";
  layout.replies[0].children = {Child(2)};
  layout.replies[1].text = "Leave";
  layout.replies[1].children = {Child(1)};
  layout.replies[2].text = "Pay";
  layout.starting = {Child(0)};
  return layout;
}

constexpr const char* kFerryTree =
    "E Hello\n"
    "  R Ask\n"
    "    E Again\n"
    "      R -> Ask\n"
    "  R Leave\n"
    "    E Bye\n"
    "  R Pay\n";

std::string Describe(const CExoString& name) {
  TDataFile file;
  if (ReadConversationFile(&file, name, false) != kConversationReadFromFile) return "unreadable";
  return DescribeConversation(file);
}

CExoString TextOf(const TTreeNode* node) {
  CExoString text;
  if (const TTreeLink* data = TfraConversationTree::DataOf(node)) data->Dialogue->Text.GetString(0, text);
  return text;
}

using ConversationTree = ConversationTreeTest;

TEST_F(ConversationTree, FillAndBuildKeepEveryOrderLinkAndField) {
  struct Case {
    const char* name;
    DlgLayout layout;
  };
  const Case cases[] = {{"ferry", Ferry()}, {"bush", BushLayout(60)}, {"chain", ChainLayout(3000)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TfraConversationTree* frame = LoadLayout(c.layout, c.name);
    const std::string before = Describe(CExoString(c.name));
    ASSERT_TRUE(frame->SaveFile(CExoString((std::string(c.name) + "2").c_str()), false));
    EXPECT_FALSE(frame->Modified);
    EXPECT_EQ(Describe(CExoString((std::string(c.name) + "2").c_str())), before);
  }
  TSearchResult again, pay;
  again.Index = 2;
  pay.Index = 2;
  pay.IsEntry = false;
  std::vector<TSearchResult*> hits{&again, &pay};
  TfraConversationTree* frame = NewFrame();
  ASSERT_TRUE(frame->LoadFile(CExoString("ferry"), &hits));
  EXPECT_EQ(again.Node, NodeAt(*frame, {0, 0, 0}));
  EXPECT_EQ(pay.Node, NodeAt(*frame, {0, 2}));
  EXPECT_EQ(DescribeTree(*frame), kFerryTree);
  const TTreeLink* link = TfraConversationTree::DataOf(NodeAt(*frame, {0, 0, 0, 0}));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->LinkNode, NodeAt(*frame, {0, 0}));
  EXPECT_EQ(link->Dialogue->Comment, CExoString("loop"));
  EXPECT_EQ(link->Dialogue->Active, CResRef("kr_act"));
  EXPECT_EQ(frame->TotalWords, 6);
  EXPECT_EQ(frame->SpeakerList.size(), 2u);
}

TEST_F(ConversationTree, AddedRepliesFollowInTheOrderAdded) {
  TfraConversationTree* frame = LoadLayout(Ferry(), "ferry");
  TTreeNode* bye = NodeAt(*frame, {0, 1, 0});
  for (const char* text : {"one", "two", "three"}) {
    TTreeNode* added = frame->AddNode(bye);
    ASSERT_NE(added, nullptr);
    TfraConversationTree::DataOf(added)->Dialogue->Text.AddString(0, CExoString(text));
  }
  ASSERT_EQ(bye->Count(), 3);
  EXPECT_TRUE(TfraConversationTree::DataOf(bye->Item(0))->IsReply);
  EXPECT_TRUE(frame->Modified);
  ASSERT_TRUE(frame->SaveFile(CExoString("ferry"), false));
  TfraConversationTree* again = NewFrame();
  ASSERT_TRUE(again->LoadFile(CExoString("ferry"), nullptr));
  TTreeNode* reread = NodeAt(*again, {0, 1, 0});
  ASSERT_EQ(reread->Count(), 3);
  EXPECT_EQ(TextOf(reread->Item(0)), CExoString("one"));
  EXPECT_EQ(TextOf(reread->Item(2)), CExoString("three"));
  // A new entry under a reply speaks as the entry above the reply.
  TTreeNode* entry = again->AddNode(NodeAt(*again, {0, 2}));
  EXPECT_EQ(TfraConversationTree::DataOf(entry)->Dialogue->Speaker, CExoString("KR_DOCKHAND"));
}

TEST_F(ConversationTree, PasteKeepsLinksInTheFileAndResolvesThemAcross) {
  TfraConversationTree* ferry = LoadLayout(Ferry(), "ferry");
  // Within the file: Again (with its link to Ask) pasted under Pay; the link stays on Ask.
  ferry->SelectNode(NodeAt(*ferry, {0, 2}));
  TTreeNode* copy = ferry->PasteNode(NodeAt(*ferry, {0, 0, 0}));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Parent(), NodeAt(*ferry, {0, 2}));
  EXPECT_EQ(TfraConversationTree::DataOf(copy->Item(0))->LinkNode, NodeAt(*ferry, {0, 0}));

  // Across files: Hello's subtree re-points the link at the pasted Ask.
  TfraConversationTree* other = LoadLayout(ChainLayout(1), "other");
  other->SelectNode(other->RootNode());
  TTreeNode* hello = other->PasteNode(NodeAt(*ferry, {0}));
  ASSERT_NE(hello, nullptr);
  EXPECT_EQ(TfraConversationTree::DataOf(hello->Item(0)->Item(0)->Item(0))->LinkNode, hello->Item(0));

  // Across files, a link whose target stays behind becomes a full copy of the target's subtree.
  other->SelectNode(hello->Item(2));
  TTreeNode* again = other->PasteNode(NodeAt(*ferry, {0, 0, 0}));
  ASSERT_NE(again, nullptr);
  const TTreeNode* replaced = again->Item(0);
  EXPECT_EQ(TfraConversationTree::DataOf(replaced)->LinkNode, nullptr);
  EXPECT_EQ(TextOf(replaced), CExoString("Ask"));
  EXPECT_EQ(TfraConversationTree::DataOf(replaced)->Dialogue->Active, CResRef("kr_act"));
  // Ask's own child is Again, met again inside the copy: it becomes a link to it.
  ASSERT_EQ(replaced->Count(), 1);
  EXPECT_EQ(TfraConversationTree::DataOf(replaced->Item(0))->LinkNode, again);
  // Nothing in the pasted file points into the other one: it saves whole.
  ASSERT_TRUE(other->SaveFile(CExoString("other"), false));
  TDataFile file;
  ASSERT_EQ(ReadConversationFile(&file, CExoString("other"), false), kConversationReadFromFile);
  EXPECT_EQ(file.Entries.Count() + file.Replies.Count(), 13);

  // The scrap page keeps links into other trees as they are.
  TfraConversationTree* scrap = NewFrame();
  scrap->ResolveExternalLinks = false;
  scrap->SelectNode(nullptr);
  TTreeNode* kept = scrap->PasteNode(NodeAt(*ferry, {0, 0, 0}));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Parent(), nullptr);
  EXPECT_EQ(TfraConversationTree::DataOf(kept->Item(0))->LinkNode, NodeAt(*ferry, {0, 0}));
  // Closing the file takes those links with it.
  delete hosts.front();
  hosts.erase(hosts.begin());
  EXPECT_EQ(kept->Count(), 0);
}

TEST_F(ConversationTree, PasteAsLinkInBothModesAndNeverAtTheTop) {
  TfraConversationTree* frame = LoadLayout(Ferry(), "ferry");
  TTreeNode* bye = NodeAt(*frame, {0, 1, 0});
  TTreeNode* pay = NodeAt(*frame, {0, 2});
  TTreeNode* linkUnderBye = frame->PasteLink(pay, bye, 1);
  ASSERT_NE(linkUnderBye, nullptr);
  EXPECT_EQ(linkUnderBye->Parent(), bye);
  EXPECT_EQ(TfraConversationTree::DataOf(linkUnderBye)->LinkNode, pay);
  TTreeNode* linkUnderPay = frame->PasteLink(pay, bye, 0);
  ASSERT_NE(linkUnderPay, nullptr);
  EXPECT_EQ(linkUnderPay->Parent(), pay);
  EXPECT_EQ(TfraConversationTree::DataOf(linkUnderPay)->LinkNode, bye);
  // A link to a link ends on the line itself; a link under a link or at the top is refused.
  EXPECT_EQ(TfraConversationTree::DataOf(frame->PasteLink(linkUnderBye, NodeAt(*frame, {0, 0, 0}), 1))->LinkNode, pay);
  EXPECT_EQ(frame->PasteLink(NodeAt(*frame, {0}), linkUnderBye, 1), nullptr);
  EXPECT_EQ(frame->PasteLink(NodeAt(*frame, {0}), frame->RootNode(), 1), nullptr);

  options.CopySource = NodeAt(*frame, {0});
  frame->SelectNode(frame->RootNode());
  frame->UpdateActions();
  EXPECT_FALSE(frame->actPasteAsLink->Enabled());
  EXPECT_TRUE(frame->actPaste->Enabled());
  options.CopySource = linkUnderPay;  // a copied link is no starting line
  frame->UpdateActions();
  EXPECT_FALSE(frame->actPaste->Enabled());
  options.CopySource = NodeAt(*frame, {0, 1, 0});
  frame->SelectNode(NodeAt(*frame, {0, 2}));
  frame->UpdateActions();
  EXPECT_TRUE(frame->actPasteAsLink->Enabled());
  frame->actPasteAsLink->Execute();  // paste mode 1: the link goes under the selection
  EXPECT_EQ(TfraConversationTree::DataOf(NodeAt(*frame, {0, 2})->GetLastChild())->LinkNode, NodeAt(*frame, {0, 1, 0}));
}

TEST_F(ConversationTree, DeleteAndCutAskOnceAboutLinksAndRemoveThem) {
  TfraConversationTree* frame = LoadLayout(Ferry(), "ferry");
  NotificationWindow window(&options);
  options.Window = &window;
  TfraConversationTree* scrap = NewFrame();
  scrap->ResolveExternalLinks = false;
  frame->PasteLink(NodeAt(*frame, {0, 1, 0}), NodeAt(*frame, {0, 2}), 1);  // Pay -> Bye
  {
    plat::testkit::ModalScript script;
    script.Box(Match::Any(), Match::Any(), plat::ui::IDNO);
    frame->SelectNode(NodeAt(*frame, {0, 1}));
    EXPECT_FALSE(frame->DeleteSelected(true));
  }
  EXPECT_EQ(DescribeTree(*frame), std::string(kFerryTree) + "    E -> Bye\n");
  {
    // Leave's subtree holds Bye, the target of Pay's link: one question, then both go. The scrap
    // page keeps a copy, which a cut leaves as the copy source.
    plat::testkit::ModalScript script;
    script.Box(Match::Any(), Match::Any(), plat::ui::IDYES);
    window.scrap = scrap;
    options.CopySource = NodeAt(*frame, {0, 1});
    EXPECT_TRUE(frame->DeleteSelected(true));
    window.scrap = nullptr;
  }
  EXPECT_EQ(DescribeTree(*scrap), "R Leave\n  E Bye\n");
  EXPECT_NE(options.CopySource, nullptr);
  EXPECT_EQ(options.CopySource, scrap->tvMain->Selected());
  EXPECT_EQ(DescribeTree(*frame), "E Hello\n  R Ask\n    E Again\n      R -> Ask\n  R Pay\n");
  ASSERT_FALSE(window.sent.empty());
  bool removedAsCut = false;
  for (const auto& sent : window.sent)
    if (sent.message == WM_CONV_NODEREMOVED) removedAsCut = sent.second == 1;
  EXPECT_TRUE(removedAsCut);
  EXPECT_EQ(options.PendingDelete, nullptr);
  // Without a window the frame removes the node itself; Delete of a line without links asks nothing.
  options.Window = nullptr;
  frame->SelectNode(NodeAt(*frame, {0, 1}));
  EXPECT_TRUE(frame->DeleteSelected(false));
  EXPECT_EQ(DescribeTree(*frame), "E Hello\n  R Ask\n    E Again\n      R -> Ask\n");
}

TEST_F(ConversationTree, DropRules) {
  TfraConversationTree* frame = LoadLayout(Ferry(), "ferry");
  frame->PasteLink(NodeAt(*frame, {0, 1, 0}), NodeAt(*frame, {0, 2}), 1);  // Pay -> Bye
  struct Case {
    const char* what;
    std::vector<int> dragged, target;
    int32_t mode;
    bool accepted;
    const char* tree;  // after the drop
  };
  const Case cases[] = {
      {"entry onto entry inserts before", {0, 1, 0}, {0}, kDragMove, true,
       "E Bye\nE Hello\n  R Ask\n    E Again\n      R -> Ask\n  R Leave\n  R Pay\n    E -> Bye\n"},
      {"entry onto reply goes last", {0, 0, 0}, {0, 1}, kDragMove, true,
       "E Hello\n  R Ask\n  R Leave\n    E Bye\n    E Again\n      R -> Ask\n  R Pay\n    E -> Bye\n"},
      {"entry onto the root goes last", {0, 1, 0}, {}, kDragMove, true,
       "E Hello\n  R Ask\n    E Again\n      R -> Ask\n  R Leave\n  R Pay\n    E -> Bye\nE Bye\n"},
      {"reply onto the root", {0, 2}, {}, kDragMove, false, nullptr},
      {"onto its own descendant", {0}, {0, 0, 0}, kDragMove, false, nullptr},
      {"onto itself", {0, 0}, {0, 0}, kDragMove, false, nullptr},
      {"reply under a link", {0, 1}, {0, 2, 0}, kDragMove, false, nullptr},
      {"link onto a reply of the other kind", {0, 1, 0}, {0, 0}, kDragLink, true,
       "E Hello\n  R Ask\n    E Again\n      R -> Ask\n  R Leave\n    E Bye\n      R -> Ask\n  R Pay\n    E -> Bye\n"},
      {"link between lines of one kind", {0, 1}, {0, 2}, kDragLink, false, nullptr},
      {"link with a link as parent", {0, 2, 0}, {0, 0}, kDragLink, false, nullptr},
  };
  const std::string start = DescribeTree(*frame);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TfraConversationTree* f = LoadLayout(Ferry(), "ferry");
    f->PasteLink(NodeAt(*f, {0, 1, 0}), NodeAt(*f, {0, 2}), 1);
    ASSERT_EQ(DescribeTree(*f), start);
    TTreeNode* dragged = NodeAt(*f, c.dragged);
    TTreeNode* target = NodeAt(*f, c.target);
    EXPECT_EQ(f->DropNode(dragged, target, c.mode), c.accepted);
    EXPECT_EQ(DescribeTree(*f), c.accepted ? std::string(c.tree) : start);
  }
}

TEST_F(ConversationTree, NodeTextsAndImages) {
  settings.ShowNames = true;
  DlgLayout layout = Ferry();
  layout.entries[1].text = std::string(300, 'x');
  layout.replies[1].text = "";
  layout.replies[2].sound = "kr_tone";
  TfraConversationTree* frame = LoadLayout(layout, "texts");
  // Without a talk table the markers and the missing speaker read empty.
  struct TextCase {
    std::vector<int> path;
    std::string text;
  };
  const TextCase texts[] = {
      {{0}, "[KR_DOCKHAND] - Hello"},
      {{0, 0, 0}, "[] - Again"},                      // an entry without a speaker
      {{0, 0, 0, 0}, "Ask"},                          // a link shows its target
      {{0, 1}, "[]"},                                 // a reply with children and no text
      {{0, 1, 0}, "[] - " + std::string(250, 'x')},   // cut for display
      {{0, 2}, "Pay []"},                             // a reply that ends the conversation
      {{}, ""},                                       // the root keeps its own text
  };
  for (const TextCase& c : texts) {
    EXPECT_EQ(std::string(frame->NodeText(NodeAt(*frame, c.path)).Text()), c.text);
    if (!c.path.empty()) {
      EXPECT_EQ(NodeAt(*frame, c.path)->Text(), plat::rtl::ToUString(c.text));
    }
  }
  EXPECT_EQ(TextOf(NodeAt(*frame, {0, 1, 0})).GetLength(), 300);
  settings.ShowNames = false;
  frame->RefreshAllTexts();
  EXPECT_EQ(frame->NodeText(NodeAt(*frame, {0})), CExoString("Hello"));
  // Giving the reply a line takes its end marker away.
  ASSERT_NE(frame->AddNode(NodeAt(*frame, {0, 2})), nullptr);
  EXPECT_EQ(NodeAt(*frame, {0, 2})->Text(), u"Pay");

  struct ImageCase {
    uint32_t mask;
    std::vector<int> path;
    int image;
  };
  const ImageCase images[] = {
      {0, {}, -1},       {0, {0}, 1},         // the root; an entry with no sibling below it
      {0, {0, 0}, 2},    {0, {0, 2}, 3},      // a reply; one with a condition
      {1, {0, 0, 0}, 4}, {1, {0, 0}, 2},      // comments highlighted: Again has one
      {8, {0, 2}, 6},    {8 | 1, {0, 2}, 3},  // sounds; the comment bit is the one tested
      {16, {0, 2}, 3},
  };
  for (const ImageCase& c : images) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask);
    frame->SetHighlightMask(c.mask);
    EXPECT_EQ(frame->NodeImage(NodeAt(*frame, c.path)), c.image);
    EXPECT_EQ(NodeAt(*frame, c.path)->ImageIndex(), c.image);
  }
}

TEST_F(ConversationTree, JournalCheckAsksPerTagAndRemembersToAll) {
  {
    TJournalFile journal;
    journal.AddCategory()->Tag = CExoString("kr_q_known");
    ASSERT_TRUE(journal.Save());
  }
  DlgLayout layout = Ferry();
  layout.entries[0].quest = "KR_Q_KNOWN";  // case differs: passes
  layout.entries[1].quest = "kr_q_gone";
  layout.entries[2].quest = "kr_q_kept";
  layout.replies[0].quest = "kr_q_gone";   // cleared without a question
  layout.replies[1].quest = "kr_q_kept";   // kept without a question
  layout.replies[2].quest = "kr_q_once";
  auto press = [](int32_t code) {
    return [code](plat::ui::TForm& form, plat::testkit::Driver& d) {
      auto& dialog = static_cast<TdlgConfirmation&>(form);
      EXPECT_FALSE(dialog.xbRememberResponse->Visible());
      EXPECT_EQ(dialog.Caption(), u"");  // without a talk table
      d.Click(code == TdlgConfirmation::kYesToAll ? dialog.bYesAll
                                                  : (code == TdlgConfirmation::kNoToAll ? dialog.bNoAll : dialog.bNo));
    };
  };
  TfraConversationTree* frame;
  {
    plat::testkit::ModalScript script;
    script.Form("dlgConfirmation", Match::Any(), press(TdlgConfirmation::kYesToAll));
    script.Form("dlgConfirmation", Match::Any(), press(TdlgConfirmation::kNoToAll));
    script.Form("dlgConfirmation", Match::Any(), press(TdlgConfirmation::kNo));
    frame = LoadLayout(layout, "quests");
  }
  EXPECT_TRUE(frame->Modified);
  auto quest = [&](const std::vector<int>& path) { return std::string(TfraConversationTree::DataOf(NodeAt(*frame, path))->Dialogue->Quest.Text()); };
  auto questEntry = [&](const std::vector<int>& path) { return TfraConversationTree::DataOf(NodeAt(*frame, path))->Dialogue->QuestEntry; };
  EXPECT_EQ(quest({0}), "KR_Q_KNOWN");
  EXPECT_EQ(quest({0, 1, 0}), "");
  EXPECT_EQ(questEntry({0, 1, 0}), -1);
  EXPECT_EQ(quest({0, 0}), "");
  EXPECT_EQ(quest({0, 0, 0}), "kr_q_kept");
  EXPECT_EQ(quest({0, 1}), "kr_q_kept");
  EXPECT_EQ(quest({0, 2}), "kr_q_once");
}

TEST_F(ConversationTree, TimerBacksUpAModifiedFileUnderItsName) {
  TfraConversationTree* frame = LoadLayout(Ferry(), "ferry");
  TfraConversationTree* scrap = NewFrame();
  EXPECT_EQ(frame->tMain->Interval(), 300000u);
  frame->AddNode(NodeAt(*frame, {0, 2}));
  scrap->AddNode(scrap->RootNode());
  ASSERT_TRUE(frame->Modified && scrap->Modified);
  driver.AdvanceTime(300001);
  EXPECT_TRUE(frame->Modified);
  EXPECT_TRUE(scrap->Modified);
  EXPECT_TRUE(plat::sys::FileExists(WorkPath("ferry.bak")));
  EXPECT_FALSE(plat::sys::FileExists(WorkPath(".bak")));
}

TEST_F(ConversationTree, ACopySourceRemovedByAnotherFrameIsForgotten) {
  TfraConversationTree* ferry = LoadLayout(Ferry(), "ferry");
  TfraConversationTree* other = LoadLayout(ChainLayout(2), "other");
  TTreeNode* bye = NodeAt(*ferry, {0, 1, 0});
  ferry->SelectNode(bye);
  ferry->actCopy->Execute();
  ASSERT_EQ(options.CopySource, bye);
  // Dropped on the other frame's reply: moved there, so gone from this tree.
  ASSERT_TRUE(other->DropNode(bye, NodeAt(*other, {0, 0}), kDragMove));
  EXPECT_EQ(options.CopySource, nullptr);
  EXPECT_EQ(DescribeTree(*other), "E Entry 0\n  R Reply 0\n    E Bye\n");
  EXPECT_EQ(DescribeTree(*ferry).find("Bye"), std::string::npos);
  other->SelectNode(other->RootNode());
  other->UpdateActions();
  EXPECT_FALSE(other->actPaste->Enabled());
  const std::string before = DescribeTree(*other);
  other->actPaste->Execute();
  EXPECT_EQ(DescribeTree(*other), before);
}

TEST_F(ConversationTree, LongAndDeepConversationsFillWithoutRecursion) {
  TfraConversationTree* frame = LoadLayout(ChainLayout(20000), "deep");
  TTreeNode* last = frame->RootNode();
  int depth = 0;
  while (last->getFirstChild()) {
    last = last->getFirstChild();
    ++depth;
  }
  EXPECT_EQ(depth, 20000);
  std::unique_ptr<TDataFile> built = frame->BuildDataFile();
  EXPECT_EQ(built->Entries.Count() + built->Replies.Count(), 20000);
}

}  // namespace
}  // namespace krtest

namespace krtest {
namespace {

TEST_F(ConversationTree, SpellingWalkCoversTheSubtreeAndStopsWhenTheTreeChanges) {
  settings.CheckSpellingConv = false;  // the grammar check stays on
  DlgLayout layout = Ferry();
  layout.entries[1].strRef = 5;        // no text of its own: the talk table's (none here)
  layout.entries[1].text = "";
  TfraConversationTree* frame = LoadLayout(layout, "ferry");
  std::vector<std::string> visited;
  frame->SpellCheckStep = [&](TTreeNode* node) {
    visited.push_back(TextOf(node).Text());
    return true;
  };
  frame->SelectNode(NodeAt(*frame, {0, 1}));
  {
    plat::testkit::ModalScript script;
    script.Box(Match::Any(), Match::Any(), plat::ui::IDOK, plat::ui::MB_ICONINFORMATION | plat::ui::MB_OK);
    frame->actSpellCheck->Execute();
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"Leave", ""}));  // Leave's subtree only
  // Without children the walk goes on to the end; a step that changes the tree ends it there.
  visited.clear();
  frame->SelectNode(NodeAt(*frame, {0, 1, 0}));
  frame->SpellCheckStep = [&](TTreeNode* node) {
    visited.push_back(TextOf(node).Text());
    if (visited.size() == 2) node->Delete();
    return true;
  };
  {
    plat::testkit::ModalScript script;
    script.Box(Match::Any(), Match::Any(), plat::ui::IDOK);
    frame->actSpellCheck->Execute();
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"", "Pay"}));
  // The step of the editor: with spelling off the line takes its shown text as its own.
  TfraConversationTree* plain = LoadLayout(layout, "plain");
  plain->SelectNode(NodeAt(*plain, {0, 1, 0}));
  {
    plat::testkit::ModalScript script;
    script.Box(Match::Any(), Match::Any(), plat::ui::IDOK);
    plain->actSpellCheck->Execute();
  }
  CExoString own;
  EXPECT_TRUE(TfraConversationTree::DataOf(NodeAt(*plain, {0, 1, 0}))->Dialogue->Text.GetString(0, own));
}

TEST_F(ConversationTree, DraggedWithTheMouseInAShownFrame) {
  TfraConversationTree* frame = LoadLayout(Ferry(), "ferry");
  hosts.back()->Show();
  frame->actExpandAll->Execute();
  ASSERT_TRUE(driver.DragNode(NodeAt(*frame, {0, 1, 0}), frame->tvMain, NodeAt(*frame, {0})));
  EXPECT_EQ(options.DragMode, kDragMove);
  EXPECT_EQ(DescribeTree(*frame), "E Bye\nE Hello\n  R Ask\n    E Again\n      R -> Ask\n  R Leave\n  R Pay\n");
  EXPECT_EQ(NodeAt(*frame, {1, 1})->Text(), u"Leave []");
  EXPECT_TRUE(frame->Modified);
  // A reply is not taken by the root.
  EXPECT_FALSE(driver.DragNode(NodeAt(*frame, {1, 2}), frame->tvMain, frame->RootNode()));
}

}  // namespace
}  // namespace krtest

namespace krtest {
namespace {

// Everything a filled tree shows and keeps, one line a node in tree order: kind, link target
// (its position in tree order), shown text, images, expanded and selected marks, the payload's
// condition and comment and the word count.
std::string DescribeFilledTree(const TfraConversationTree& frame) {
  std::vector<const TTreeNode*> order;
  for (TTreeNode* node = frame.RootNode(); node; node = node->GetNext()) order.push_back(node);
  auto position = [&](const TTreeNode* node) {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == node) return std::to_string(i);
    return std::string("?");
  };
  std::string out;
  for (const TTreeNode* node : order) {
    out += std::string(2 * static_cast<size_t>(node->Level()), ' ');
    const TTreeLink* data = TfraConversationTree::DataOf(node);
    if (data == nullptr)
      out += "root";
    else
      out += std::string(data->IsReply ? "R" : "E") + (data->LinkNode ? "->" + position(data->LinkNode) : "");
    out += " '" + plat::rtl::ToAnsi(node->Text()) + "' " + std::to_string(node->ImageIndex()) + "/" +
           std::to_string(node->SelectedIndex());
    if (node->Expanded()) out += " open";
    if (node->Selected()) out += " selected";
    if (data != nullptr) {
      if (!data->Dialogue->Active.IsEmpty()) out += " if " + std::string(data->Dialogue->Active.CopyToString().Text());
      if (!data->Dialogue->Comment.IsEmpty()) out += " // " + std::string(data->Dialogue->Comment.Text());
      out += " w" + std::to_string(data->WordCount);
    }
    out += "\n";
  }
  out += "words " + std::to_string(frame.TotalWords) + ", speakers " + std::to_string(frame.SpeakerList.size()) + "\n";
  return out;
}

// A link shown before the line it leads to, a reply left without text over a child, a reply whose
// only child is a link the reader cannot tie to a line, speakers and conditions.
DlgLayout Ahead() {
  DlgLayout layout;
  layout.entries.resize(3);
  layout.replies.resize(3);
  layout.entries[0].text = "Well met";
  layout.entries[0].speaker = "KR_GUARD";
  layout.entries[0].children = {Child(0), Child(1, "kr_cond"), Child(2)};
  layout.entries[1].text = "Move along";
  layout.entries[1].children = {Link(2, "short way", "kr_act")};
  layout.entries[2].text = "Off you go";
  layout.entries[2].speaker = "KR_CAPTAIN";
  layout.replies[0].children = {Child(1)};
  layout.replies[1].text = "Wait";
  layout.replies[1].children = {Link(7)};
  layout.replies[2].text = "Fine, I go";
  layout.replies[2].children = {Child(2)};
  layout.starting = {Child(0)};
  return layout;
}

TEST_F(ConversationTree, FillingShowsEveryTextImageAndLinkAsBefore) {
  struct Case {
    const char* name;
    DlgLayout layout;
    bool showNames;
    const char* expected;
  };
  const Case cases[] = {
      {"ferry", Ferry(), true,
         "root '' -1/-1 open selected\n"
         "  E '[KR_DOCKHAND] - Hello' 1/1 w1\n"
         "    R 'Ask' 2/2 w1\n"
         "      E '[] - Again' 1/1 // second time w1\n"
         "        R->2 'Ask' 3/3 if kr_act // loop w0\n"
         "    R 'Leave' 2/2 w1\n"
         "      E '[] - Bye' 1/1 w1\n"
         "    R 'Pay []' 3/3 if kr_cond w1\n"
         "words 6, speakers 2\n"},
      {"ahead", Ahead(), true,
         "root '' -1/-1 open selected\n"
         "  E '[KR_GUARD] - Well met' 1/1 w2\n"
         "    R '[]' 2/2 w0\n"
         "      E '[] - Move along' 1/1 w2\n"
         "        R->6 'Fine, I go' 3/3 if kr_act // short way w0\n"
         "    R 'Wait []' 3/3 if kr_cond w1\n"
         "    R 'Fine, I go' 2/2 w3\n"
         "      E '[KR_CAPTAIN] - Off you go' 1/1 w3\n"
         "words 11, speakers 3\n"},
      {"aheadnonames", Ahead(), false,
         "root '' -1/-1 open selected\n"
         "  E 'Well met' 1/1 w2\n"
         "    R '[]' 2/2 w0\n"
         "      E 'Move along' 1/1 w2\n"
         "        R->6 'Fine, I go' 3/3 if kr_act // short way w0\n"
         "    R 'Wait []' 3/3 if kr_cond w1\n"
         "    R 'Fine, I go' 2/2 w3\n"
         "      E 'Off you go' 1/1 w3\n"
         "words 11, speakers 3\n"},
      {"bush", BushLayout(12), false,
         "root '' -1/-1 open selected\n"
         "  E 'Entry line number 0' 1/1 w4\n"
         "    R 'Reply line 0' 2/2 w3\n"
         "      E 'Entry line number 1' 2/2 w4\n"
         "        R 'Reply line 2' 2/2 w3\n"
         "          E 'Entry line number 3' 1/1 w4\n"
         "            R 'Reply line 6' 2/2 w3\n"
         "              E->1 'Entry line number 0' 1/1 // back to the start w0\n"
         "            R 'Reply line 7 []' 2/2 w3\n"
         "        R 'Reply line 3' 2/2 w3\n"
         "          E 'Entry line number 4' 2/2 w4\n"
         "            R 'Reply line 8 []' 2/2 w3\n"
         "            R 'Reply line 9' 2/2 w3\n"
         "              E->1 'Entry line number 0' 1/1 // back to the start w0\n"
         "          E->1 'Entry line number 0' 1/1 // back to the start w0\n"
         "      E->1 'Entry line number 0' 1/1 // back to the start w0\n"
         "    R 'Reply line 1' 2/2 w3\n"
         "      E 'Entry line number 2' 1/1 w4\n"
         "        R 'Reply line 4 []' 2/2 w3\n"
         "        R 'Reply line 5 []' 2/2 w3\n"
         "words 50, speakers 1\n"},
      {"chain", ChainLayout(5), true,
         "root '' -1/-1 open selected\n"
         "  E '[] - Entry 0' 1/1 w2\n"
         "    R 'Reply 0' 2/2 w2\n"
         "      E '[] - Entry 1' 1/1 w2\n"
         "        R 'Reply 1' 2/2 w2\n"
         "          E '[] - Entry 2' 1/1 w2\n"
         "words 10, speakers 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.ShowNames = c.showNames;
    TfraConversationTree* frame = LoadLayout(c.layout, c.name);
    EXPECT_EQ(DescribeFilledTree(*frame), c.expected);
    // Loading again into the same frame gives the same tree.
    ASSERT_TRUE(frame->LoadFile(CExoString(c.name), nullptr));
    EXPECT_EQ(DescribeFilledTree(*frame), c.expected);
  }
}

// Two starting lines with their speakers the other way round from the file, two lines that
// only lead to each other, so that no node shows them (their words still count), links to a line
// with an accented text and to a line shown further down, and two lines that share a speaker.
DlgLayout Unreached() {
  DlgLayout layout;
  layout.entries.resize(4);
  layout.replies.resize(3);
  layout.entries[0].text = "Caf\xE9 cr\xE8me";
  layout.entries[0].speaker = "KR_BARISTA";
  layout.entries[0].children = {Child(0)};
  layout.entries[1].text = "Nobody ever hears this line";
  layout.entries[1].speaker = "KR_GHOST";
  layout.entries[1].children = {Child(2)};
  layout.entries[2].text = "Hi there";
  layout.entries[2].speaker = "KR_ARCHER";
  layout.entries[2].children = {Child(1)};
  layout.entries[3].text = "Once more";
  layout.entries[3].speaker = "KR_ARCHER";
  layout.replies[0].text = "Again";
  layout.replies[0].children = {Link(0, "loop"), Link(3)};
  layout.replies[1].text = "Coffee";
  layout.replies[1].children = {Link(0), Child(3)};
  layout.replies[2].text = "Echo";
  layout.replies[2].children = {Child(1)};
  layout.starting = {Child(2), Child(0)};
  return layout;
}

TEST_F(ConversationTree, FillingTakesSpeakersInTreeOrderAndCountsLinesNoNodeShows) {
  settings.ShowNames = true;
  TfraConversationTree* frame = LoadLayout(Unreached(), "unreached");
  const char* expected =
      "root '' -1/-1 open selected\n"
      "  E '[KR_ARCHER] - Hi there' 2/2 w2\n"
      "    R 'Coffee' 2/2 w1\n"
      "      E->5 '[KR_BARISTA] - Caf\xE9 cr\xE8me' 2/2 w0\n"
      "      E '[KR_ARCHER] - Once more' 1/1 w2\n"
      "  E '[KR_BARISTA] - Caf\xE9 cr\xE8me' 1/1 w2\n"
      "    R 'Again' 2/2 w1\n"
      "      E->5 '[KR_BARISTA] - Caf\xE9 cr\xE8me' 2/2 // loop w0\n"
      "      E->4 '[KR_ARCHER] - Once more' 1/1 w0\n"
      "words 14, speakers 3\n";
  EXPECT_EQ(DescribeFilledTree(*frame), expected);
  std::string tags;
  for (const TConversationSpeaker& speaker : frame->SpeakerList) tags += "[" + std::string(speaker.Tag.Text()) + "]";
  EXPECT_EQ(tags, "[][KR_ARCHER][KR_BARISTA]");
  ASSERT_TRUE(frame->LoadFile(CExoString("unreached"), nullptr));
  EXPECT_EQ(DescribeFilledTree(*frame), expected);
}

}  // namespace
}  // namespace krtest
