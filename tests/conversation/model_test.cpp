// The conversation model: sibling orders, links, texts, the parent check, speakers, the word rule
// and pasting a fragment.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "conversation/datafile.h"
#include "conversation/dialoguelist.h"

namespace {

std::unique_ptr<SyncStruct> Node(bool isReply, int32_t parent, const char* text = "", const char* speaker = "") {
  auto node = std::make_unique<SyncStruct>(nullptr, parent, -1, isReply);
  node->Dialogue->Text.AddString(0, CExoString(text));
  node->Dialogue->Speaker = CExoString(speaker);
  return node;
}

SyncStruct* Add(TDataFile& file, bool isReply, int32_t parent, const char* text = "", const char* speaker = "") {
  std::unique_ptr<SyncStruct> node = Node(isReply, parent, text, speaker);
  return file.AddNode(node, true);
}

CExoString TextOf(const SyncStruct* node) {
  CExoString text;
  node->Dialogue->Text.GetString(0, text);
  return text;
}

// Three entries a, b, c added in turn under reply 0.
struct ThreeChildren {
  ThreeChildren() {
    Add(file, false, -1, "root");
    Add(file, true, 0, "reply");
    a = Add(file, false, 0, "a");
    b = Add(file, false, 0, "b");
    c = Add(file, false, 0, "c");
  }
  TDataFile file;
  SyncStruct* a;
  SyncStruct* b;
  SyncStruct* c;
};

TEST(ConversationOrder, ChildrenAddedInTurnShowInTheOrderAdded) {
  ThreeChildren three;
  EXPECT_EQ(three.a->Order, 2);
  EXPECT_EQ(three.b->Order, 1);
  EXPECT_EQ(three.c->Order, 0);
  std::vector<SyncStruct*> shown;
  ASSERT_EQ(three.file.GetChildren(three.file.GetReply(0), &shown), 3);
  EXPECT_EQ(shown, (std::vector<SyncStruct*>{three.c, three.b, three.a}));
}

TEST(ConversationOrder, SetOrderShiftsTheRangeBetweenTheOldAndTheNewPosition) {
  struct Case {
    int node;  // 0 a, 1 b, 2 c
    int32_t position;
    int32_t a, b, c;
  } const cases[] = {
      {2, 10, 1, 0, 2},  // beyond the count: to the top
      {2, 1, 2, 0, 1},   // bottom up by one
      {0, 0, 0, 2, 1},   // top to the bottom
      {0, 1, 1, 2, 0},   // top down by one
      {1, 1, 2, 1, 0},   // no change
      {2, -4, 2, 1, 0},  // negative: the bottom
  };
  for (const Case& test : cases) {
    ThreeChildren three;
    SyncStruct* nodes[] = {three.a, three.b, three.c};
    EXPECT_TRUE(three.file.SetOrder(nodes[test.node], test.position));
    EXPECT_EQ(three.a->Order, test.a) << "case " << (&test - cases);
    EXPECT_EQ(three.b->Order, test.b) << "case " << (&test - cases);
    EXPECT_EQ(three.c->Order, test.c) << "case " << (&test - cases);
  }
}

TEST(ConversationOrder, AChildAddedAtAPositionTakesItAndShiftsTheOnesAbove) {
  ThreeChildren three;
  auto node = Node(false, 0, "d");
  node->Order = 1;
  SyncStruct* d = three.file.AddNode(node, true);
  EXPECT_EQ(d->Order, 1);
  EXPECT_EQ(three.a->Order, 3);
  EXPECT_EQ(three.b->Order, 2);
  EXPECT_EQ(three.c->Order, 0);
}

TEST(ConversationOrder, ReparentMakesTheNodeTheLastShownAndRenumbersTheOldParent) {
  ThreeChildren three;
  Add(three.file, true, 0, "second reply");
  EXPECT_TRUE(three.file.MoveNode(three.b, 1));
  EXPECT_EQ(three.b->Parent, 1);
  EXPECT_EQ(three.b->Order, 0);
  EXPECT_EQ(three.a->Order, 1);
  EXPECT_EQ(three.c->Order, 0);
  EXPECT_TRUE(three.file.MoveNode(three.a, 1));
  EXPECT_EQ(three.a->Order, 0);
  EXPECT_EQ(three.b->Order, 1);
  EXPECT_EQ(three.c->Order, 0);
  EXPECT_FALSE(three.file.MoveNode(three.a, 2));  // no reply 2
  EXPECT_FALSE(three.file.MoveNode(three.a, -2));
  EXPECT_TRUE(three.file.MoveNode(three.a, -1));
  EXPECT_EQ(three.a->Parent, -1);
}

// The children of one parent of a list, bottom first; a link shows as "~" and its text.
std::string Shown(const TDialogueList& list, int32_t parent) {
  std::vector<SyncStruct*> children;
  list.GetChildren(parent, &children);
  std::string out;
  for (const SyncStruct* child : children) {
    out += out.empty() ? "" : " ";
    out += (child->AsLink() ? "~" : "") + std::string(TextOf(child).Text());
  }
  return out;
}

TEST(ConversationOrder, EveryParentIndexKeepsTheSameOrders) {
  // Small parent indices, those past a million lines and the ones no line has, taken in turn.
  const int32_t parents[] = {-1, 0, 7, (1 << 20) - 2, (1 << 20) - 1, 1 << 20, (1 << 20) + 9, INT32_MAX, -5, INT32_MIN};
  for (const int32_t parent : parents) {
    SCOPED_TRACE(parent);
    const bool small = parent >= -1 && parent < 1000;
    const int32_t other = small ? (1 << 20) + 1 : 3;
    const int32_t third = small ? INT32_MAX - 1 : 4;
    TDialogueList list;
    auto add = [&](const char* text, int32_t order) {
      std::unique_ptr<SyncStruct> node = Node(false, parent, text);
      node->Order = order;
      return list.AddChild(std::move(node));
    };
    SyncStruct* a = add("a", -1);
    SyncStruct* b = add("b", -1);
    SyncStruct* c = add("c", -1);
    EXPECT_EQ(Shown(list, parent), "c b a");
    add("d", 1);
    EXPECT_EQ(Shown(list, parent), "c d b a");
    EXPECT_TRUE(list.SetOrder(a, 0));
    EXPECT_EQ(Shown(list, parent), "a c d b");
    EXPECT_TRUE(list.Reparent(b, other));
    EXPECT_EQ(Shown(list, parent), "a c d");
    EXPECT_EQ(Shown(list, other), "b");
    ASSERT_NE(list.CreateLink(c, parent), nullptr);
    EXPECT_EQ(Shown(list, parent), "~c a c d");
    EXPECT_EQ(list.GetLinksTo(c, nullptr), 1);
    list.ReplaceParent(parent, third);
    EXPECT_EQ(list.GetChildren(parent, nullptr), 0);
    EXPECT_EQ(Shown(list, third), "~c a c d");
    EXPECT_TRUE(list.Reparent(b, third));
    EXPECT_EQ(Shown(list, third), "b ~c a c d");
    EXPECT_EQ(list.GetChildren(other, nullptr), 0);
    // Moved with its list, every parent's children stay found.
    TDialogueList moved(std::move(list));
    EXPECT_EQ(Shown(moved, third), "b ~c a c d");
    EXPECT_EQ(moved.GetChildren(third, nullptr), 5);
  }
}

TEST(ConversationLinks, ALinkToALinkIsALinkToTheRealNode) {
  ThreeChildren three;
  Add(three.file, true, 0, "second reply");
  LinkSyncStruct* first = three.file.CreateLink(three.a, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Target, three.file.IndexOf(three.a));
  EXPECT_EQ(first->Parent, 1);
  EXPECT_EQ(first->Order, 0);
  EXPECT_FALSE(first->IsReply);
  LinkSyncStruct* second = three.file.CreateLink(first, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Target, three.file.IndexOf(three.a));
  EXPECT_EQ(second->Order, 0);
  EXPECT_EQ(first->Order, 1);
  EXPECT_EQ(three.file.ResolveLink(second), three.a);
  EXPECT_EQ(three.file.Entries.GetLinksTo(three.a, nullptr), 2);
  EXPECT_EQ(three.file.Entries.GetLinksTo(nullptr, nullptr), -1);
  // The top level is left as it was.
  EXPECT_EQ(three.file.GetEntry(0)->Order, 0);
  SyncStruct stranger;
  EXPECT_EQ(three.file.CreateLink(&stranger, 0), nullptr);
}

// A list of nodes (parent, order) put in as they are, orders unchecked, so that siblings may be
// in order or not; with `ordered` every parent's children are then renumbered.
std::unique_ptr<TDialogueList> ListOf(const std::vector<std::pair<int32_t, int32_t>>& nodes, bool ordered) {
  auto list = std::make_unique<TDialogueList>();
  for (const auto& [parent, order] : nodes) list->Add(std::make_unique<SyncStruct>(nullptr, parent, order, false));
  if (ordered)
    for (int32_t parent = -1; parent < 4; ++parent) list->Renumber(parent);
  return list;
}

// Parent and order of every node, the children of every parent as shown, the links to each node.
std::vector<int32_t> Shape(const TDialogueList& list) {
  std::vector<int32_t> shape;
  for (int32_t i = 0; i < list.Count(); ++i) {
    shape.push_back(list.Get(i)->Parent);
    shape.push_back(list.Get(i)->Order);
    shape.push_back(list.GetLinksTo(list.Get(i), nullptr));
  }
  for (int32_t parent = -1; parent < 4; ++parent) {
    std::vector<SyncStruct*> children;
    shape.push_back(1000 + list.GetChildren(parent, &children));
    for (const SyncStruct* child : children) shape.push_back(list.IndexOfNode(child));
  }
  return shape;
}

// A link is hung as adding it at the top level and moving it under its parent would hang it,
// whether the top level and the parent's children are in order or not.
TEST(ConversationLinks, ALinkHangsAsAddingItAtTheTopAndMovingItThereWould) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> nodes;
    bool ordered;
    int32_t target;
    int32_t parent;
  } const cases[] = {
      {"both in order", {{-1, 0}, {-1, 1}, {0, 0}, {0, 1}, {1, 0}}, true, 2, 0},
      {"top in order, parent not", {{-1, 0}, {-1, 1}, {0, 4}, {0, 4}, {0, -2}}, false, 0, 0},
      {"top not in order", {{-1, 3}, {-1, 3}, {-1, 0}, {0, 0}, {0, 1}}, false, 3, 0},
      {"top with gaps and ties", {{-1, 5}, {-1, 2}, {-1, 2}, {-1, 9}, {1, 0}}, false, 1, 1},
      {"a parent without children", {{-1, 0}, {-1, 1}, {0, 0}}, true, 1, 3},
      {"no top level", {{0, 0}, {0, 1}, {1, 0}}, true, 2, 1},
      {"at the top itself", {{-1, 0}, {-1, 1}, {0, 0}}, true, 2, -1},
      {"at the top, not in order", {{-1, 1}, {-1, 1}, {0, 0}}, false, 2, -1},
  };
  for (const Case& test : cases) {
    std::unique_ptr<TDialogueList> made = ListOf(test.nodes, test.ordered);
    std::unique_ptr<TDialogueList> moved = ListOf(test.nodes, test.ordered);
    LinkSyncStruct* link = made->CreateLink(made->Get(test.target), test.parent);
    ASSERT_NE(link, nullptr) << test.name;
    EXPECT_EQ(link->Parent, test.parent) << test.name;
    // What creating a link is defined as: a copy added at the top as the last shown, then moved.
    auto copy = std::make_unique<LinkSyncStruct>(std::make_unique<TDialogue>(*moved->Get(test.target)->Dialogue), -1,
                                                 -1, false, test.target);
    SyncStruct* added = moved->AddChild(std::move(copy));
    moved->Reparent(added, test.parent);
    EXPECT_EQ(Shape(*made), Shape(*moved)) << test.name;
    // Both go on alike: a second link and a move after it.
    made->CreateLink(made->Get(0), test.parent < 0 ? 0 : test.parent);
    auto second = std::make_unique<LinkSyncStruct>(std::make_unique<TDialogue>(*moved->Get(0)->Dialogue), -1, -1, false, 0);
    moved->Reparent(moved->AddChild(std::move(second)), test.parent < 0 ? 0 : test.parent);
    made->Reparent(made->Get(1), 2);
    moved->Reparent(moved->Get(1), 2);
    EXPECT_EQ(Shape(*made), Shape(*moved)) << test.name;
  }
}

TEST(ConversationLinks, TextOfARealNodeReachesItsLinksAndALinksTextOnlyTheLink) {
  ThreeChildren three;
  LinkSyncStruct* link = three.file.CreateLink(three.a, 0);
  ASSERT_NE(link, nullptr);
  CExoLocString text;
  text.AddString(0, CExoString("changed"));
  EXPECT_TRUE(three.file.SetText(three.a, text));
  EXPECT_EQ(TextOf(link), CExoString("changed"));
  CExoLocString own;
  own.AddString(0, CExoString("link only"));
  EXPECT_TRUE(three.file.SetText(link, own));
  EXPECT_EQ(TextOf(link), CExoString("link only"));
  EXPECT_EQ(TextOf(three.a), CExoString("changed"));
  EXPECT_FALSE(three.file.SetText(nullptr, own));
}

TEST(ConversationNodes, TheParentCheckRefusesTheOtherListsCountAndKeepsTheNodeWithTheCaller) {
  TDataFile file;
  Add(file, false, -1);
  std::unique_ptr<SyncStruct> reply = Node(true, 1);  // one entry: index 1 is the count
  SyncStruct* const kept = reply.get();
  EXPECT_EQ(file.AddNode(reply, true), nullptr);
  EXPECT_EQ(reply.get(), kept);
  EXPECT_EQ(file.Replies.Count(), 0);
  reply->Parent = -1;
  EXPECT_EQ(file.AddNode(reply, true), kept);
  EXPECT_EQ(reply, nullptr);
  std::unique_ptr<SyncStruct> unchecked = Node(true, 7);
  EXPECT_NE(file.AddNode(unchecked, false), nullptr);
}

TEST(ConversationNodes, SpeakersAreRecordedOnceEachTheEmptyTagToo) {
  TDataFile file;
  Add(file, false, -1, "", "");
  Add(file, false, -1, "", "Guard");
  Add(file, false, -1, "", "");
  Add(file, false, -1, "", "guard");
  Add(file, false, -1, "", "Guard");
  ASSERT_EQ(file.Speakers.size(), 3u);
  EXPECT_EQ(file.Speakers[0], CExoString(""));
  EXPECT_EQ(file.Speakers[1], CExoString("Guard"));
  EXPECT_EQ(file.Speakers[2], CExoString("guard"));
  EXPECT_FALSE(file.AddSpeaker(CExoString()));
}

TEST(ConversationWords, OnlyBlanksAndLineFeedsSeparateWords) {
  struct Case {
    const char* text;
    int32_t words;
  } const cases[] = {
      {"", 0},
      {"one\r\ntwo three", 3},
      {"two  blanks", 2},
      {"tab\tjoined", 1},
      {"  leading and trailing  ", 3},
      {"\n\n", 0},
      {"line\nfeed", 2},
  };
  for (const Case& test : cases) EXPECT_EQ(CountTextWords(CExoString(test.text)), test.words) << test.text;
  TDataFile file;
  SyncStruct* entry = Add(file, false, -1, "three words here");
  Add(file, true, 0, "two words");
  file.CreateLink(entry, 0);
  EXPECT_EQ(file.CountWords(), 5);  // the link is not counted
}

// A fragment: entry f0 at the top, reply fr0 under it, entry f1 under fr0, and a link to f0
// under fr0.
void MakeFragment(TDataFile& other) {
  Add(other, false, -1, "f0", "Fragment");
  Add(other, true, 0, "fr0");
  Add(other, false, 0, "f1");
  other.CreateLink(other.GetEntry(0), 0);
}

TEST(ConversationPaste, OntoAnEntryUnderOneNewEmptyReply) {
  TDataFile file;
  Add(file, false, -1, "e0");
  Add(file, true, 0, "r0");
  TDataFile other;
  MakeFragment(other);
  ASSERT_TRUE(file.Paste(file.GetEntry(0), &other));
  ASSERT_EQ(file.Replies.Count(), 3);
  ASSERT_EQ(file.Entries.Count(), 4);
  const SyncStruct* added = file.GetReply(1);
  EXPECT_EQ(TextOf(added), CExoString(""));
  EXPECT_EQ(added->Parent, 0);
  EXPECT_EQ(file.GetEntry(1)->Parent, 1);  // f0 under the new reply
  EXPECT_EQ(file.GetReply(2)->Parent, 1);  // fr0 under f0
  EXPECT_EQ(file.GetEntry(2)->Parent, 2);  // f1 under fr0
  const LinkSyncStruct* link = file.GetEntry(3)->AsLink();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Parent, 2);
  EXPECT_EQ(link->Target, 1);
  EXPECT_EQ(file.Entries.GetLinksTo(file.GetEntry(1), nullptr), 1);
  EXPECT_EQ(file.Speakers.size(), 1u);  // not extended by the paste
  std::vector<SyncStruct*> under;
  EXPECT_EQ(file.GetChildren(added, &under), 1);
}

TEST(ConversationPaste, OntoAReplyAndAtTheTopLevel) {
  {
    TDataFile file;
    Add(file, false, -1, "e0");
    Add(file, true, 0, "r0");
    TDataFile other;
    MakeFragment(other);
    ASSERT_TRUE(file.Paste(file.GetReply(0), &other));
    ASSERT_EQ(file.Replies.Count(), 2);
    EXPECT_EQ(file.GetEntry(1)->Parent, 0);
    EXPECT_EQ(file.GetReply(1)->Parent, 1);
    EXPECT_EQ(file.GetEntry(2)->Parent, 1);
    EXPECT_EQ(file.GetEntry(3)->AsLink()->Target, 1);
  }
  {
    TDataFile file;
    Add(file, false, -1, "e0");
    TDataFile other;
    MakeFragment(other);
    const int32_t pastedOrder = other.GetEntry(0)->Order;
    ASSERT_TRUE(file.Paste(nullptr, &other));
    EXPECT_EQ(file.GetEntry(1)->Parent, -1);
    EXPECT_EQ(file.GetEntry(1)->Order, pastedOrder);  // copied unchanged
    EXPECT_EQ(file.GetReply(0)->Parent, 1);
    EXPECT_EQ(file.GetEntry(2)->Parent, 0);
    EXPECT_EQ(file.GetEntry(3)->AsLink()->Target, 1);
    EXPECT_FALSE(file.Paste(nullptr, nullptr));
  }
}

TEST(ConversationPaste, ARewrittenParentIsNotRewrittenAgain) {
  // This file has one entry, so the fragment's replies under entry 0 move to 1, and those under
  // entry 1 to 2; a second pass over the new value 1 would move the first ones on to 2.
  TDataFile file;
  Add(file, false, -1, "e0");
  TDataFile other;
  Add(other, false, -1, "f0");
  Add(other, false, -1, "f1");
  Add(other, true, 0, "under f0");
  Add(other, true, 1, "under f1");
  ASSERT_TRUE(file.Paste(nullptr, &other));
  EXPECT_EQ(file.GetReply(0)->Parent, 1);
  EXPECT_EQ(file.GetReply(1)->Parent, 2);
}

}  // namespace

namespace {

TEST(ConversationNodes, APayloadIsFoundInTheListThatHoldsIt) {
  TDataFile file;
  SyncStruct* top = Add(file, false, -1, "top");
  SyncStruct* reply = Add(file, true, 0, "reply");
  SyncStruct* second = Add(file, false, 0, "second");
  SyncStruct* third = Add(file, false, 0, "third");
  LinkSyncStruct* link = file.CreateLink(top, 0);
  ASSERT_NE(link, nullptr);
  struct Case {
    const char* name;
    const TDialogue* payload;
    int32_t entryIndex, replyIndex;
    const TDialogueList* list;
  };
  TDialogue foreign;
  const Case cases[] = {
      {"the first entry", top->Dialogue.get(), 0, -1, &file.Entries},
      {"a reply", reply->Dialogue.get(), -1, 0, &file.Replies},
      {"a later entry", third->Dialogue.get(), 2, -1, &file.Entries},
      {"a link's own payload", link->Dialogue.get(), file.IndexOf(link), -1, &file.Entries},
      {"a payload of no node", &foreign, -1, -1, nullptr},
      {"none", nullptr, -1, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(file.Entries.IndexOf(c.payload), c.entryIndex);
    EXPECT_EQ(file.Replies.IndexOf(c.payload), c.replyIndex);
    EXPECT_EQ(file.ListOf(c.payload), c.list);
  }
  // A payload swapped in after the node was added is found; the one it replaced no longer is.
  const TDialogue* old = second->Dialogue.get();
  std::unique_ptr<TDialogue> kept = std::move(second->Dialogue);
  second->Dialogue = std::make_unique<TDialogue>();
  EXPECT_EQ(file.Entries.IndexOf(second->Dialogue.get()), 1);
  EXPECT_EQ(file.Entries.IndexOf(old), -1);
  EXPECT_EQ(file.ListOf(old), nullptr);
  second->Dialogue = std::move(kept);
  EXPECT_EQ(file.Entries.IndexOf(old), 1);
}

}  // namespace
