// One line of a conversation: its payload (TDialogue) and the node that places it among its
// siblings (SyncStruct), with the two node kinds built on it: links to a line shown elsewhere and
// the nodes of the conversation tree.
#pragma once
#include <cstdint>
#include <memory>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"

namespace plat::ui { class TTreeNode; }

class LinkSyncStruct;
class TDialogueList;
class TTreeLink;

// The payload of a line. `Active` belongs to the connection from the parent and is kept with the
// child (or with the link node).
class TDialogue {
 public:
  TDialogue() = default;
  TDialogue(const TDialogue& other) { Assign(other); }
  TDialogue& operator=(const TDialogue&) = delete;

  void Assign(const TDialogue& other);

  CExoLocString Text;
  CResRef Active;
  CResRef Script;
  CResRef Sound;
  int32_t Delay = -1;  // -1: the default delay
  int32_t Animation = 0;
  bool AnimLoop = true;
  CExoString Comment;  // for a link node, the link comment
  CExoString Speaker;  // empty: the conversation's owner (entries only)
  CExoString Quest;    // journal category tag
  int32_t QuestEntry = -1;
};

// A node of one of the two flat lists of a conversation. `Parent` indexes the other list (-1 for
// a top-level line); `Order` is the position among the siblings counted from the child shown last
// (0 is the bottom child), -1 before the node is placed. Once a node is in a list, its `Parent`
// and `Order` change only through the list's operations, which keep its child index current.
class SyncStruct {
 public:
  SyncStruct();
  // Takes the payload (a new empty one when null).
  SyncStruct(std::unique_ptr<TDialogue> dialogue, int32_t parent, int32_t order, bool isReply);
  virtual ~SyncStruct();
  SyncStruct(const SyncStruct&) = delete;
  SyncStruct& operator=(const SyncStruct&) = delete;

  virtual LinkSyncStruct* AsLink() { return nullptr; }
  virtual TTreeLink* AsTreeLink() { return nullptr; }
  const LinkSyncStruct* AsLink() const { return const_cast<SyncStruct*>(this)->AsLink(); }

  // Copies the payload's contents, the order, the parent and the reply flag.
  virtual void Assign(const SyncStruct& other);
  // A new node of the same kind with the same contents.
  virtual std::unique_ptr<SyncStruct> Clone() const;

  std::unique_ptr<TDialogue> Dialogue;
  int32_t Order = -1;
  int32_t Parent = -1;
  bool IsReply = false;

 private:
  friend class TDialogueList;
  // The list that owns the node and its index there, kept by that list (never copied), so that
  // finding a node's index costs no look-up.
  const TDialogueList* m_ownerList = nullptr;
  int32_t m_ownerIndex = -1;
};

// A further place of a line: continues at `Target`, a node of the same list that is no link. Of
// the payload (a copy of the target's), only `Active` and `Comment` are the link's own.
class LinkSyncStruct : public SyncStruct {
 public:
  LinkSyncStruct() = default;
  LinkSyncStruct(std::unique_ptr<TDialogue> dialogue, int32_t parent, int32_t order, bool isReply,
                 int32_t target)
      : SyncStruct(std::move(dialogue), parent, order, isReply), Target(target) {}

  LinkSyncStruct* AsLink() override { return this; }
  void Assign(const SyncStruct& other) override;
  std::unique_ptr<SyncStruct> Clone() const override;

  int32_t Target = -1;
};

// The data of a node of the conversation tree.
class TTreeLink : public SyncStruct {
 public:
  TTreeLink() = default;
  // Takes the payload (a new empty one when null).
  TTreeLink(std::unique_ptr<TDialogue> dialogue, int32_t parent, int32_t order, bool isReply)
      : SyncStruct(std::move(dialogue), parent, order, isReply) {}

  TTreeLink* AsTreeLink() override { return this; }
  std::unique_ptr<SyncStruct> Clone() const override;

  plat::ui::TTreeNode* LinkNode = nullptr;  // the tree node of the link target; null when no link. Not owned.
  int32_t WordCount = 0;                    // words of the text as last counted
};

// The words of a text: maximal runs of characters other than blank (0x20) and line feed (0x0A);
// carriage returns and tabs count as word characters. The one rule of every word count.
int32_t CountTextWords(const CExoString& text);

// The text's own entry of the language, gender 0, in place: what GetText shows when there is
// one. Null when there is none.
const CExoString* OwnText(const CExoLocString& text, int32_t language);
// The text in the editing language, gender 0, with the localized string's fallbacks.
CExoString GetDialogueText(const TDialogue* dialogue);
// The words of that text; 0 for none.
int32_t CountDialogueWords(const TDialogue* dialogue);
