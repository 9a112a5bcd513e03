/*
 * Owns the nodes of one kind and keeps two indexes beside them: the children of each parent and
 * the links to each target. A node's position in m_nodes is its identity for parents and links, so
 * nodes are only appended. A sibling group marked `dense` holds its nodes at the positions their
 * orders name, which lets moves touch just the span that changes; a group that is not dense takes
 * slower paths until Renumber restores it. Code that changes a node's `Parent` or `Order` has to
 * keep its group and that mark in step.
 */
#include "conversation/dialoguelist.h"

#include <algorithm>

bool CompareOrder(const SyncStruct* a, const SyncStruct* b) { return a->Order < b->Order; }

TDialogueList::~TDialogueList() = default;

TDialogueList::TDialogueList(TDialogueList&& other) noexcept { *this = std::move(other); }

TDialogueList& TDialogueList::operator=(TDialogueList&& other) noexcept {
  if (&other == this) return *this;
  m_nodes = std::move(other.m_nodes);
  m_childrenByParent = std::move(other.m_childrenByParent);
  m_childrenOfFarParent = std::move(other.m_childrenOfFarParent);
  m_linksToTarget = std::move(other.m_linksToTarget);
  other.m_nodes.clear();
  other.m_childrenByParent.clear();
  other.m_childrenOfFarParent.clear();
  other.m_linksToTarget.clear();
  // IndexOfNode compares this pointer with the list asked, so without the update the moved nodes
  // would count as foreign. Their indexes, and the node pointers in the sibling groups, stay valid
  // because the nodes themselves do not move in memory.
  for (const std::unique_ptr<SyncStruct>& node : m_nodes) node->m_ownerList = this;
  return *this;
}

SyncStruct* TDialogueList::Get(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return m_nodes[static_cast<size_t>(index)].get();
}

// Appends the node with the parent and order it has, without shifting or renumbering its siblings.
// The group is left marked as not dense, so a caller that puts the node in its proper place has to
// set the mark again.
SyncStruct* TDialogueList::Add(std::unique_ptr<SyncStruct> node) {
  if (!node) return nullptr;
  const int32_t index = Count();
  SyncStruct* added = node.get();
  m_nodes.push_back(std::move(node));
  added->m_ownerList = this;
  added->m_ownerIndex = index;
  FileChild(added);
  if (const LinkSyncStruct* link = added->AsLink()) m_linksToTarget[link->Target].push_back(index);
  return added;
}

int32_t TDialogueList::IndexOf(const TDialogue* payload) const {
  // Asked rarely: a map beside the nodes cost every read of a conversation more than it saved.
  if (!payload) return -1;
  for (int32_t i = 0; i < Count(); ++i)
    if (m_nodes[static_cast<size_t>(i)]->Dialogue.get() == payload) return i;
  return -1;
}

int32_t TDialogueList::IndexOfNode(const SyncStruct* node) const {
  if (!node) return -1;
  return node->m_ownerList == this ? node->m_ownerIndex : -1;
}

// Near parents -1, 0, 1 and so on use slots 0, 1, 2 of a vector. Everything else goes to a map, so
// one huge or very negative parent cannot make the vector grow to match.
bool TDialogueList::NearParent(int32_t parent) { return parent >= -1 && parent < kNearParents - 1; }

TDialogueList::Siblings& TDialogueList::FileChild(SyncStruct* node) {
  Siblings* slot;
  if (NearParent(node->Parent)) {
    const size_t at = static_cast<size_t>(node->Parent + 1);
    // Growing at least doubles the size: with 4 slots, parent 4 needs slot 5 and gets 8 slots. It
    // also moves the groups, so a Siblings pointer taken before this call may no longer be valid
    // after it.
    if (at >= m_childrenByParent.size()) m_childrenByParent.resize(std::max(at + 1, 2 * m_childrenByParent.size()));
    slot = &m_childrenByParent[at];
  } else {
    slot = &m_childrenOfFarParent[node->Parent];
  }
  Siblings& siblings = *slot;
  siblings.nodes.push_back(node);
  siblings.dense = false;
  return siblings;
}

namespace {

bool InOrder(const std::vector<SyncStruct*>& nodes) {
  for (size_t j = 0; j < nodes.size(); ++j)
    if (nodes[j]->Order != static_cast<int32_t>(j)) return false;
  return true;
}

}  // namespace

bool TDialogueList::Siblings::Ordered() const {
  // The mark promises that the node at position j has order j. The ends are compared too, so an
  // order changed there from outside sends the callers to the slower path.
  if (!dense) return false;
  const int32_t count = static_cast<int32_t>(nodes.size());
  // Checked at the ends only: a full check would cost what the order keeps from costing.
  return count == 0 || (nodes.front()->Order == 0 && nodes.back()->Order == count - 1);
}

// Takes the node out of its parent's children; dense orders above it move down by one, which is
// what renumbering would give.
void TDialogueList::UnfileChild(SyncStruct* node) {
  Siblings* bucket = ChildrenOf(node->Parent);
  if (!bucket) return;
  Siblings& siblings = *bucket;
  std::vector<SyncStruct*>& children = siblings.nodes;
  const int32_t order = node->Order;
  // In a dense group the order is also the position. Taking order 2 out of 0..4 turns 3 and 4 into
  // 2 and 3, and the group stays dense.
  if (siblings.Ordered() && order >= 0 && order < static_cast<int32_t>(children.size()) &&
      children[static_cast<size_t>(order)] == node) {
    children.erase(children.begin() + order);
    for (size_t j = static_cast<size_t>(order); j < children.size(); ++j) --children[j]->Order;
  } else {
    const auto at = std::find(children.begin(), children.end(), node);
    if (at == children.end()) return;
    children.erase(at);
    // The orders are left with whatever gap the node made; Renumber closes it.
    siblings.dense = false;
  }
  // An empty group must not stay behind: Renumber reads the first child of any group ChildrenOf
  // returns.
  if (children.empty()) Forget(node->Parent);
}

// Needs a dense group, with the node at the position its order names and `position` inside the
// group. Moving b from 1 to 3 in a b c d gives a c d b, and only positions 1 to 3 are renumbered.
void TDialogueList::MoveWithin(Siblings& siblings, SyncStruct* node, int32_t position) {
  std::vector<SyncStruct*>& nodes = siblings.nodes;
  const int32_t from = node->Order;
  if (from < position)
    std::rotate(nodes.begin() + from, nodes.begin() + from + 1, nodes.begin() + position + 1);
  else
    std::rotate(nodes.begin() + position, nodes.begin() + from, nodes.begin() + from + 1);
  for (int32_t j = std::min(from, position); j <= std::max(from, position); ++j)
    nodes[static_cast<size_t>(j)]->Order = j;
}

TDialogueList::Siblings* TDialogueList::ChildrenOf(int32_t parent) {
  if (NearParent(parent)) {
    const size_t at = static_cast<size_t>(parent + 1);
    return at < m_childrenByParent.size() && !m_childrenByParent[at].nodes.empty() ? &m_childrenByParent[at] : nullptr;
  }
  const auto bucket = m_childrenOfFarParent.find(parent);
  return bucket == m_childrenOfFarParent.end() ? nullptr : &bucket->second;
}

void TDialogueList::Forget(int32_t parent) {
  if (!NearParent(parent)) {
    m_childrenOfFarParent.erase(parent);
    return;
  }
  const size_t at = static_cast<size_t>(parent + 1);
  // The slot is emptied but not removed, since the slots after it are found by their parent's
  // number.
  if (at < m_childrenByParent.size()) m_childrenByParent[at] = Siblings();
}

const TDialogueList::Siblings* TDialogueList::ChildrenOf(int32_t parent) const {
  return const_cast<TDialogueList*>(this)->ChildrenOf(parent);
}

// Sorts the whole of `out`, with what it held before, but returns the number of this parent's
// children only. If `out` holds a node of order 5 and the children have orders 0 and 1, it ends as
// 0, 1, 5 and the result is 2.
int32_t TDialogueList::GetChildren(int32_t parent, std::vector<SyncStruct*>* out) const {
  const Siblings* siblings = ChildrenOf(parent);
  if (!siblings) {
    if (out) std::stable_sort(out->begin(), out->end(), CompareOrder);
    return 0;
  }
  const std::vector<SyncStruct*>& children = siblings->nodes;
  if (out && out->empty() && InOrder(children)) {
    // Each sits at its own order: the sorts below would leave them as they are.
    out->assign(children.begin(), children.end());
  } else if (out) {
    // Children in list order first, so that equal orders keep it.
    std::vector<SyncStruct*> sorted = children;
    std::sort(sorted.begin(), sorted.end(),
              [this](const SyncStruct* a, const SyncStruct* b) { return IndexOfNode(a) < IndexOfNode(b); });
    out->insert(out->end(), sorted.begin(), sorted.end());
    std::stable_sort(out->begin(), out->end(), CompareOrder);
  }
  return static_cast<int32_t>(children.size());
}

// Gives -1 for a node this list does not own and 0 for one without links.
int32_t TDialogueList::GetLinksTo(const SyncStruct* node, std::vector<SyncStruct*>* out) const {
  const int32_t index = IndexOfNode(node);
  if (index < 0) return -1;
  const auto bucket = m_linksToTarget.find(index);
  if (bucket == m_linksToTarget.end()) return 0;
  int32_t count = 0;
  for (int32_t linkIndex : bucket->second) {
    SyncStruct* candidate = Get(linkIndex);
    const LinkSyncStruct* link = candidate ? candidate->AsLink() : nullptr;
    // The link was filed under the target it had when added; `Target` can be written from outside,
    // so it is compared again.
    if (!link || link->Target != index) continue;
    ++count;
    if (out) out->push_back(candidate);
  }
  return count;
}

// Gives the children orders 0..n-1 in their present sequence; equal orders are settled by list
// index.
void TDialogueList::Renumber(int32_t parent) {
  Siblings* siblings = ChildrenOf(parent);
  if (!siblings || siblings->Ordered()) return;
  std::vector<SyncStruct*>& children = siblings->nodes;
  const size_t count = children.size();
  int32_t lowest = children[0]->Order;
  int32_t highest = lowest;
  for (const SyncStruct* child : children) {
    lowest = std::min(lowest, child->Order);
    highest = std::max(highest, child->Order);
  }
  // Set early because both ways out below leave the group dense.
  siblings->dense = true;
  // Distinct orders in a narrow range are renumbered by one pass over the range, without a sort.
  const int64_t range = static_cast<int64_t>(highest) - lowest + 1;
  // Three children allow a range of up to 8: orders 2, 5, 9 span exactly 8 and become 0, 1, 2,
  // while 2, 5, 10 span 9 and are sorted.
  if (range <= 2 * static_cast<int64_t>(count) + 2) {
    std::vector<SyncStruct*> byOrder(static_cast<size_t>(range), nullptr);
    bool distinct = true;
    for (SyncStruct* child : children) {
      SyncStruct*& slot = byOrder[static_cast<size_t>(child->Order - lowest)];
      if (slot) {
        // `children` is still untouched here, so the sort below starts from the full group.
        distinct = false;
        break;
      }
      slot = child;
    }
    if (distinct) {
      children.clear();
      for (SyncStruct* child : byOrder)
        if (child) {
          child->Order = static_cast<int32_t>(children.size());
          children.push_back(child);
        }
      return;
    }
  }
  std::vector<SyncStruct*> sorted = children;
  std::sort(sorted.begin(), sorted.end(), [this](const SyncStruct* a, const SyncStruct* b) {
    if (a->Order != b->Order) return a->Order < b->Order;
    return IndexOfNode(a) < IndexOfNode(b);
  });
  for (size_t j = 0; j < sorted.size(); ++j) sorted[j]->Order = static_cast<int32_t>(j);
  children = std::move(sorted);
}

SyncStruct* TDialogueList::AddChild(std::unique_ptr<SyncStruct> node) {
  if (!node) return nullptr;
  const int32_t position = std::max(node->Order, 0);
  const Siblings* before = ChildrenOf(node->Parent);
  // Has to be read before Add, which clears the mark.
  const bool ordered = !before || before->Ordered();
  const int32_t count = GetChildren(node->Parent, nullptr);
  node->Order = count + 1;
  SyncStruct* added = Add(std::move(node));
  // Looked up again because Add may have moved the groups.
  Siblings& siblings = *ChildrenOf(added->Parent);
  if (ordered) {
    // Above orders 0..n-1, order n shifts the same siblings as n + 1 would.
    added->Order = count;
    siblings.dense = true;
    // With siblings 0, 1, 2 and a wanted order of 1, the node starts at 3 and moves to 1, and the
    // old 1 and 2 become 2 and 3. A wanted order of 9 is cut to 3, the child shown first.
    MoveWithin(siblings, added, std::min(position, count));
  } else {
    SetOrder(added, position);
  }
  return added;
}

bool TDialogueList::SetOrder(SyncStruct* node, int32_t position) {
  if (IndexOfNode(node) < 0) return false;
  if (position == node->Order) return true;
  Siblings* bucket = ChildrenOf(node->Parent);
  std::vector<SyncStruct*>* siblings = bucket ? &bucket->nodes : nullptr;
  const int32_t others = siblings ? static_cast<int32_t>(siblings->size()) - 1 : 0;
  const int32_t newOrder = std::clamp(position, 0, std::max(others, 0));
  const int32_t oldOrder = node->Order;
  if (bucket && bucket->Ordered() && oldOrder >= 0 && oldOrder <= others &&
      bucket->nodes[static_cast<size_t>(oldOrder)] == node) {
    MoveWithin(*bucket, node, newOrder);
    return true;
  }
  // From here only the orders change, not the positions in the group, so the two may disagree. A
  // move from 4 to 1 raises siblings 1..3 by one, and a move from 1 to 4 lowers 2..4 by one.
  if (bucket) bucket->dense = false;
  if (siblings) {
    for (SyncStruct* sibling : *siblings) {
      if (sibling == node) continue;
      if (newOrder <= sibling->Order && sibling->Order < oldOrder)
        ++sibling->Order;
      else if (oldOrder < sibling->Order && sibling->Order <= newOrder)
        --sibling->Order;
    }
  }
  node->Order = newOrder;
  return true;
}

bool TDialogueList::Reparent(SyncStruct* node, int32_t newParent) {
  if (IndexOfNode(node) < 0) return false;
  const int32_t oldParent = node->Parent;
  if (newParent != oldParent) {
    // Must run while `Parent` and `Order` still describe the old place, since the node is looked
    // up by them.
    UnfileChild(node);
    node->Parent = newParent;
    Siblings* target = ChildrenOf(newParent);
    const bool ordered = !target || target->Ordered();
    node->Order = -1;
    // The returned group is used from here on, because `target` may be invalid once the slots have
    // grown.
    Siblings& siblings = FileChild(node);
    if (ordered) {
      // The last shown child: below every sibling, each of which moves up by one.
      siblings.nodes.pop_back();
      siblings.nodes.insert(siblings.nodes.begin(), node);
      for (SyncStruct* sibling : siblings.nodes) ++sibling->Order;
      siblings.dense = true;
    }
    // Does nothing for a group made dense above. In an unordered one, order -1 sorts the node
    // ahead of siblings numbered from 0.
    Renumber(newParent);
  }
  Renumber(oldParent);
  return true;
}

bool TDialogueList::SetText(SyncStruct* node, const CExoLocString& text) {
  if (!node) return false;
  node->Dialogue->Text = text;
  std::vector<SyncStruct*> links;
  // Each link holds its own copy of the target's text, so the copies are brought up to date here.
  if (GetLinksTo(node, &links) > 0)
    for (SyncStruct* link : links) link->Dialogue->Text = text;
  return true;
}

void TDialogueList::ReplaceParent(int32_t oldIndex, int32_t newIndex) {
  if (oldIndex == newIndex) return;
  Siblings* bucket = ChildrenOf(oldIndex);
  if (!bucket) return;
  // Taken out first, because FileChild can move or grow the groups during the loop. The nodes keep
  // their orders, so joining a parent that already has children can give equal orders until the
  // group is renumbered.
  std::vector<SyncStruct*> moved = std::move(bucket->nodes);
  Forget(oldIndex);
  for (SyncStruct* node : moved) {
    node->Parent = newIndex;
    FileChild(node);
  }
}

SyncStruct* TDialogueList::ResolveLink(SyncStruct* node) const {
  SyncStruct* current = node;
  int32_t steps = 0;
  while (current) {
    const LinkSyncStruct* link = current->AsLink();
    if (!link) return current;
    // Links name real nodes; a chain longer than the list can only be a loop.
    if (++steps > Count()) return nullptr;
    current = Get(link->Target);
  }
  return nullptr;
}

LinkSyncStruct* TDialogueList::CreateLink(SyncStruct* node, int32_t parent) {
  SyncStruct* real = ResolveLink(node);
  // Also catches a null result and a node that belongs to another list.
  const int32_t target = IndexOfNode(real);
  if (target < 0) return nullptr;
  auto link = std::make_unique<LinkSyncStruct>(std::make_unique<TDialogue>(*real->Dialogue), -1, -1,
                                               real->IsReply, target);
  const Siblings* top = ChildrenOf(-1);
  if (parent == -1 || (top && !top->Ordered())) {
    // Added at the top and moved under the parent: unordered top-level siblings get renumbered.
    LinkSyncStruct* added = static_cast<LinkSyncStruct*>(AddChild(std::move(link)));
    Reparent(added, parent);
    return added;
  }
  // With the top level in order, adding there and moving away again leaves it as it was: the link
  // goes straight under the parent, as the last shown child, without shifting the top level twice.
  const Siblings* before = ChildrenOf(parent);
  const bool ordered = !before || before->Ordered();
  link->Parent = parent;
  LinkSyncStruct* added = static_cast<LinkSyncStruct*>(Add(std::move(link)));
  if (ordered) {
    Siblings& siblings = *ChildrenOf(parent);
    siblings.nodes.pop_back();
    siblings.nodes.insert(siblings.nodes.begin(), added);
    // The link still has order -1, so it becomes 0 while siblings 0 and 1 become 1 and 2.
    for (SyncStruct* sibling : siblings.nodes) ++sibling->Order;
    siblings.dense = true;
  }
  Renumber(parent);
  return added;
}

bool TDialogueList::AppendCopies(const TDialogueList* other) {
  if (!other) return false;
  const int32_t base = Count();
  // Fixed before the loop, so appending a list to itself ends after one round.
  const int32_t copies = other->Count();
  for (int32_t i = 0; i < copies; ++i) {
    std::unique_ptr<SyncStruct> copy = other->Get(i)->Clone();
    // Targets index this same list and move with the copies: target 2 with base 10 becomes 12.
    // This comes before Add, which files the link under its target. Parents index the other list
    // and are copied unchanged, so Paste rewrites them beforehand.
    if (LinkSyncStruct* link = copy->AsLink()) link->Target += base;
    Add(std::move(copy));
  }
  return true;
}
