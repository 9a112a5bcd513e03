/*
 * Keeps one record for each copied pair and finds it by source, by new node or by data through
 * maps that hold indexes into the record vector. Records are only appended here, so a stored index
 * stays good. A miss gives null, as does a record without that side.
 */
#include "conversationeditor/convoptions.h"

bool TCopySyncList::Add(const void* newNode, const void* sourceNode, SyncStruct* data) {
  if (newNode == nullptr && sourceNode == nullptr) return false;
  if (sourceNode != nullptr && bySource_.count(sourceNode)) return false;
  if (newNode != nullptr && byNew_.count(newNode)) return false;
  const size_t index = records_.size();
  records_.push_back({newNode, sourceNode, data});
  if (sourceNode != nullptr) bySource_[sourceNode] = index;
  if (newNode != nullptr) byNew_[newNode] = index;
  // emplace keeps the first record for data that is added again, so FindNewByData answers with the
  // earliest pair.
  if (data != nullptr) byData_.emplace(data, index);
  return true;
}

const void* TCopySyncList::FindNewBySource(const void* source) const {
  auto found = bySource_.find(source);
  return found == bySource_.end() ? nullptr : records_[found->second].NewNode;
}

const void* TCopySyncList::FindNewByData(const SyncStruct* data) const {
  auto found = byData_.find(data);
  return found == byData_.end() ? nullptr : records_[found->second].NewNode;
}

const void* TCopySyncList::FindSourceByNew(const void* newNode) const {
  auto found = byNew_.find(newNode);
  return found == byNew_.end() ? nullptr : records_[found->second].SourceNode;
}

SyncStruct* TCopySyncList::FindDataByNew(const void* newNode) const {
  auto found = byNew_.find(newNode);
  return found == byNew_.end() ? nullptr : records_[found->second].Data;
}
