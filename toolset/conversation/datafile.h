// One conversation in memory: the flat lists of replies and entries with the file's own settings.
// It is the exchange form between the DLG file, the conversation tree and the generators.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "conversation/dialoguelist.h"
#include "exobase/exostring.h"

class TDataFile {
 public:
  TDataFile() = default;
  ~TDataFile() = default;
  TDataFile(const TDataFile&) = delete;
  TDataFile& operator=(const TDataFile&) = delete;

  // Null when the index is negative or past the end.
  SyncStruct* GetReply(int32_t index) const { return Replies.Get(index); }
  SyncStruct* GetEntry(int32_t index) const { return Entries.Get(index); }
  // `Replies` when it holds the payload, else `Entries` when it does, else null.
  TDialogueList* ListOf(const TDialogue* payload);
  // The node's index in its own list, -1 when it is in neither.
  int32_t IndexOf(const SyncStruct* node) const;

  // Records the tag unless an equal one (exact comparison, empty equals null) is present; false
  // when it was present.
  bool AddSpeaker(const CExoString& tag);
  // Adds the node to the list of its kind as a child of its `Parent` (see AddChild) and records
  // its speaker. With `checkParent`, a parent that is neither -1 nor an index of the other list
  // refuses the node: the result is null and `node` still owns it. On success `node` is empty and
  // the result is the added node, owned by the list.
  SyncStruct* AddNode(std::unique_ptr<SyncStruct>& node, bool checkParent);

  // The node's children in display order from the bottom (ascending order); for a null or unknown
  // node, the top-level nodes of both lists. Returns the count.
  int32_t GetChildren(const SyncStruct* node, std::vector<SyncStruct*>* out) const;
  // Moves the node under another parent of the other list (-1: top level). False when the node is
  // in neither list or the parent is not valid.
  bool MoveNode(SyncStruct* node, int32_t newParent);
  // A negative position is taken as 0.
  bool SetOrder(SyncStruct* node, int32_t position);
  bool SetText(SyncStruct* node, const CExoLocString& text);
  LinkSyncStruct* CreateLink(SyncStruct* node, int32_t parent);
  SyncStruct* ResolveLink(SyncStruct* node);
  // The words of every node that is no link.
  int32_t CountWords() const;
  // Grafts the nodes of another conversation (a fragment whose top-level nodes are entries) under
  // the target: under a new empty reply for an entry, directly under a reply, or at the top level
  // for none. The other conversation's parents are rewritten in the process. False for none.
  bool Paste(SyncStruct* target, TDataFile* other);

  TDialogueList Replies;
  TDialogueList Entries;
  uint32_t DelayReply = 0;
  uint32_t DelayEntry = 0;
  CResRef EndConversation;  // run when the conversation ends normally
  CResRef EndConverAbort;   // run when it is aborted
  std::vector<CExoString> Speakers;
  bool PreventZoomIn = false;

 private:
  TDialogueList* OwnList(const SyncStruct* node);
  const TDialogueList* OwnList(const SyncStruct* node) const;
};
