/*
 * Keeps the replies and entries of a conversation consistent with each other. A node's `Parent` is
 * an index into the opposite list, so the calls that place nodes or list children first pick the
 * list that owns the node, then turn to the other one to check the parent or find the children.
 * Paste joins two conversations by rewriting parents to their future indexes before it copies the
 * nodes over.
 */
#include "conversation/datafile.h"

#include <algorithm>

TDialogueList* TDataFile::ListOf(const TDialogue* payload) {
  if (Replies.IndexOf(payload) >= 0) return &Replies;
  if (Entries.IndexOf(payload) >= 0) return &Entries;
  return nullptr;
}

TDialogueList* TDataFile::OwnList(const SyncStruct* node) {
  if (Replies.IndexOfNode(node) >= 0) return &Replies;
  if (Entries.IndexOfNode(node) >= 0) return &Entries;
  return nullptr;
}

const TDialogueList* TDataFile::OwnList(const SyncStruct* node) const {
  return const_cast<TDataFile*>(this)->OwnList(node);
}

int32_t TDataFile::IndexOf(const SyncStruct* node) const {
  const int32_t reply = Replies.IndexOfNode(node);
  return reply >= 0 ? reply : Entries.IndexOfNode(node);
}

bool TDataFile::AddSpeaker(const CExoString& tag) {
  for (const CExoString& known : Speakers)
    if (known == tag) return false;
  Speakers.push_back(tag);
  return true;
}

SyncStruct* TDataFile::AddNode(std::unique_ptr<SyncStruct>& node, bool checkParent) {
  if (!node) return nullptr;
  TDialogueList& own = node->IsReply ? Replies : Entries;
  const TDialogueList& other = node->IsReply ? Entries : Replies;
  // A parent below -1 names no node either, so it is refused as well.
  if (checkParent && (node->Parent < -1 || node->Parent >= other.Count())) return nullptr;
  // Read before the move below, which leaves `node` empty.
  const CExoString speaker = node->Dialogue->Speaker;
  SyncStruct* added = own.AddChild(std::move(node));
  AddSpeaker(speaker);
  return added;
}

int32_t TDataFile::GetChildren(const SyncStruct* node, std::vector<SyncStruct*>* out) const {
  const int32_t reply = Replies.IndexOfNode(node);
  if (reply >= 0) return Entries.GetChildren(reply, out);
  const int32_t entry = Entries.IndexOfNode(node);
  if (entry >= 0) return Replies.GetChildren(entry, out);
  // Each list numbers its top-level nodes on its own, so orders repeat across the two, and the
  // stable sort puts an entry before a reply of equal order: entries 0 and 1 with reply 0 give
  // entry 0, reply 0, entry 1.
  std::vector<SyncStruct*> top;
  int32_t count = Entries.GetChildren(-1, &top);
  std::vector<SyncStruct*> topReplies;
  count += Replies.GetChildren(-1, &topReplies);
  if (out) {
    top.insert(top.end(), topReplies.begin(), topReplies.end());
    std::stable_sort(top.begin(), top.end(), CompareOrder);
    out->insert(out->end(), top.begin(), top.end());
  }
  return count;
}

bool TDataFile::MoveNode(SyncStruct* node, int32_t newParent) {
  TDialogueList* own = OwnList(node);
  if (!own) return false;
  const TDialogueList& other = own == &Replies ? Entries : Replies;
  // Reparent does not check the range, so a parent that names no node is refused here.
  if (newParent < -1 || newParent >= other.Count()) return false;
  return own->Reparent(node, newParent);
}

bool TDataFile::SetOrder(SyncStruct* node, int32_t position) {
  TDialogueList* own = OwnList(node);
  return own && own->SetOrder(node, std::max(position, 0));
}

bool TDataFile::SetText(SyncStruct* node, const CExoLocString& text) {
  TDialogueList* own = OwnList(node);
  // A node in neither list has no links to update, so either list can set its text.
  return (own ? own : &Replies)->SetText(node, text);
}

LinkSyncStruct* TDataFile::CreateLink(SyncStruct* node, int32_t parent) {
  TDialogueList* own = OwnList(node);
  return own ? own->CreateLink(node, parent) : nullptr;
}

SyncStruct* TDataFile::ResolveLink(SyncStruct* node) {
  TDialogueList* own = OwnList(node);
  return own ? own->ResolveLink(node) : nullptr;
}

int32_t TDataFile::CountWords() const {
  int32_t words = 0;
  for (const TDialogueList* list : {&Replies, &Entries})
    for (int32_t i = 0; i < list->Count(); ++i) {
      const SyncStruct* node = list->Get(i);
      // A link carries a copy of its target's text, which would otherwise count twice.
      if (!node->AsLink()) words += CountDialogueWords(node->Dialogue.get());
    }
  return words;
}

bool TDataFile::Paste(SyncStruct* target, TDataFile* other) {
  if (!other) return false;
  int32_t anchor = IndexOf(target);
  if (anchor >= 0 && Entries.IndexOfNode(target) >= 0) {
    std::unique_ptr<SyncStruct> reply = std::make_unique<SyncStruct>(nullptr, anchor, -1, true);
    SyncStruct* added = AddNode(reply, true);
    anchor = added ? Replies.IndexOfNode(added) : -1;
  }
  // Taken after the new reply is in. Copies are appended, so node n of the other list becomes base
  // + n here: with entryBase 2, replies under entry 1 get parent 3.
  const int32_t replyBase = Replies.Count();
  const int32_t entryBase = Entries.Count();
  // Counting down, a parent already rewritten to a higher index is never rewritten again.
  for (int32_t n = other->Entries.Count() - 1; n >= 0; --n) other->Replies.ReplaceParent(n, entryBase + n);
  for (int32_t n = other->Replies.Count() - 1; n >= 0; --n) other->Entries.ReplaceParent(n, replyBase + n);
  // Comes after the loop above, which could take the anchor for one of the other conversation's
  // own reply indexes and shift it.
  other->Entries.ReplaceParent(-1, anchor);
  Replies.AppendCopies(&other->Replies);
  Entries.AppendCopies(&other->Entries);
  return true;
}
