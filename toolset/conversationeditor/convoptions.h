// What the conversation editor window shares with all its tree frames, the record of a tree being
// copied or converted, and one search hit.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "exobase/exostring.h"

namespace plat::ui { class TControl; class TTreeNode; }
class SyncStruct;

// Drag modes.
inline constexpr int32_t kDragMove = 1, kDragLink = 2, kDragInsertBefore = 3;

class TConversationOptions {
 public:
  void Clear() { *this = TConversationOptions(); }

  plat::ui::TControl* Window = nullptr;         // receives the notifications; not owned
  plat::ui::TTreeNode* CopySource = nullptr;    // marked by Copy, in any frame; not owned
  plat::ui::TTreeNode* PendingDelete = nullptr; // the node being deleted; not owned
  int32_t DragMode = 0;
};

// One search hit: the tree node once the file is shown, the index in its node list and the list.
struct TSearchResult {
  plat::ui::TTreeNode* Node = nullptr;  // not owned
  int32_t Index = -1;
  bool IsEntry = true;
  CExoString FileName;
  CExoString SearchText;
};

struct TCopySync {
  const void* NewNode = nullptr;     // not owned
  const void* SourceNode = nullptr;  // not owned
  SyncStruct* Data = nullptr;        // not owned
};

// Pairs of (source, new) nodes. Look-ups go through maps beside the records, so converting a
// long conversation stays linear.
class TCopySyncList {
 public:
  virtual ~TCopySyncList() = default;

  // Refused when both nodes are null or either is already recorded.
  bool Add(const void* newNode, const void* sourceNode, SyncStruct* data);
  const void* FindNewBySource(const void* source) const;
  const void* FindNewByData(const SyncStruct* data) const;
  const void* FindSourceByNew(const void* newNode) const;
  SyncStruct* FindDataByNew(const void* newNode) const;
  int32_t Count() const { return static_cast<int32_t>(records_.size()); }

 private:
  std::vector<TCopySync> records_;
  std::unordered_map<const void*, size_t> bySource_, byNew_;
  std::unordered_map<const SyncStruct*, size_t> byData_;
};
