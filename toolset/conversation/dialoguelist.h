// An owning list of the nodes of one kind (entries or replies) of a conversation. A node's index is
// its position; nodes are only appended, so indices stay valid for the life of the list.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "conversation/dialogue.h"

// Ascending `Order`; the sort of every child list.
bool CompareOrder(const SyncStruct* a, const SyncStruct* b);

class TDialogueList {
 public:
  TDialogueList() = default;
  ~TDialogueList();
  TDialogueList(const TDialogueList&) = delete;
  TDialogueList& operator=(const TDialogueList&) = delete;
  // The nodes move with their list and are told so.
  TDialogueList(TDialogueList&& other) noexcept;
  TDialogueList& operator=(TDialogueList&& other) noexcept;

  int32_t Count() const { return static_cast<int32_t>(m_nodes.size()); }
  // Room for that many nodes in all, so that appending them moves none.
  void Reserve(int32_t count) { m_nodes.reserve(static_cast<size_t>(std::max(count, 0))); }
  // Null when the index is out of range.
  SyncStruct* Get(int32_t index) const;
  // Appends the node as it is (parent and order unchanged); returns it, null for a null node.
  SyncStruct* Add(std::unique_ptr<SyncStruct> node);
  // Index of the node whose payload is that object, -1 when none.
  int32_t IndexOf(const TDialogue* payload) const;
  // Index of the node, -1 when it is not in this list.
  int32_t IndexOfNode(const SyncStruct* node) const;

  // The number of nodes whose `Parent` is the index; with an out list, they are appended to it
  // and the whole out list is then sorted by ascending order.
  int32_t GetChildren(int32_t parent, std::vector<SyncStruct*>* out) const;
  // The number of links whose `Target` is the node's index, appended to the out list; -1 when
  // the node is null or not in the list.
  int32_t GetLinksTo(const SyncStruct* node, std::vector<SyncStruct*>* out) const;
  // The parent's children, sorted by order, get the orders 0, 1, 2, ...
  void Renumber(int32_t parent);

  // Appends the node below its `Parent` at the position of its `Order` (the bottom when
  // negative): an order of -1 makes it the last shown child. Returns the node.
  SyncStruct* AddChild(std::unique_ptr<SyncStruct> node);
  // Moves the node to the position (clamped to the number of its siblings), shifting the siblings
  // between the old and the new position by one. False when the node is not in the list.
  bool SetOrder(SyncStruct* node, int32_t position);
  // Hangs the node under another parent as its last shown child; the old parent's children are
  // renumbered. False when the node is not in the list.
  bool Reparent(SyncStruct* node, int32_t newParent);
  // The text of the node and of every link to it. False for a null node.
  bool SetText(SyncStruct* node, const CExoLocString& text);
  // Every node whose parent is the old index gets the new one.
  void ReplaceParent(int32_t oldIndex, int32_t newIndex);
  // A new link to the real node behind `node` (a link given yields a link to its target), hung
  // last under the parent. Null when that node is not in the list.
  LinkSyncStruct* CreateLink(SyncStruct* node, int32_t parent);
  // The real node reached from the node through link targets; null when there is none.
  SyncStruct* ResolveLink(SyncStruct* node) const;
  // Appends a copy of each node of the other list; copied links' targets are moved by this list's
  // count taken before the first append. Orders and parents are copied unchanged.
  bool AppendCopies(const TDialogueList* other);

 private:
  // The children of one parent. While `dense` is set their orders are 0..n-1 once each and
  // `nodes` holds them by order, so that taking one out or moving one touches only the nodes
  // between the old and the new place.
  struct Siblings {
    std::vector<SyncStruct*> nodes;  // not owned
    bool dense = false;
    // Dense and still as filed: every node sits at its order (orders are changed only here).
    bool Ordered() const;
  };

  // Parents from -1 up to this bound are kept by index, any other in a map.
  static constexpr int32_t kNearParents = 1 << 20;
  static bool NearParent(int32_t parent);
  Siblings& FileChild(SyncStruct* node);
  // Drops the parent's (empty) children.
  void Forget(int32_t parent);
  void UnfileChild(SyncStruct* node);
  Siblings* ChildrenOf(int32_t parent);
  const Siblings* ChildrenOf(int32_t parent) const;
  // Moves the node of dense siblings from its order to the position.
  static void MoveWithin(Siblings& siblings, SyncStruct* node, int32_t position);

  std::vector<std::unique_ptr<SyncStruct>> m_nodes;
  // Lookups kept beside the nodes so that long conversations are not walked once per operation.
  std::vector<Siblings> m_childrenByParent;  // at parent + 1; empty for a parent without children
  std::unordered_map<int32_t, Siblings> m_childrenOfFarParent;
  std::unordered_map<int32_t, std::vector<int32_t>> m_linksToTarget;
};
