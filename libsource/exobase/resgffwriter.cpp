// Building GFF files: sections live in growable owned buffers; blocks of field indices and list
// indices that must grow move to the end of their section, and compaction squeezes out the gaps.
// List indices are kept as a layout of blocks over the lists' elements (gfflistlayout_internal.h),
// so a move costs no copy; the bytes are made when the file is written.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exobase/asciicase_internal.h"
#include "exobase/exobase.h"
#include "exobase/gfflabelcache_internal.h"
#include "exobase/gffreplacedfiles_internal.h"
#include "exobase/gfflistlayout_internal.h"
#include "exobase/gffformat_internal.h"
#include "exobase/gffsectionmemory_internal.h"
#include "exobase/resgff.h"
#include "exobase/resgff_internal.h"
#include "exobase/exoaliaslist.h"
#include "plat/sys/changedwrite.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"

using namespace gff;

namespace {

constexpr uint32_t kInitialStructCapacity = 110;
constexpr uint32_t kInitialFieldCapacity = 646;
constexpr uint32_t kInitialLabelCapacity = 98;
constexpr uint32_t kInitialFieldDataCapacity = 1836;
constexpr uint32_t kInitialFieldIndicesCapacity = 4052;
constexpr uint32_t kInitialListIndicesCapacity = 4052;

// Growth steps double at every growth; past this they stop doubling so sums stay in 32 bits.
constexpr uint32_t kMaxGrowthStep = 0x10000000;

void DoubleGrowth(uint32_t& growth) { growth = growth >= kMaxGrowthStep ? kMaxGrowthStep : growth * 2; }

// A copy of `size` bytes in a buffer of `capacity` bytes (at least one byte).
uint8_t* CopyInto(const uint8_t* source, uint64_t size, uint64_t capacity) {
  uint8_t* buffer = static_cast<uint8_t*>(SectionAlloc(capacity ? capacity : 1));
  if (buffer && source && size) std::memcpy(buffer, source, size);
  return buffer;
}

}  // namespace

// ---- turning a view into owned copies ----

bool CResGFF::CopyViewIntoOwned() {
  if (m_pHeader && !m_bViewing) return true;

  uint64_t structs = 0, fields = 0, labels = 0, fieldData = 0, fieldIndices = 0, listIndices = 0;
  uint64_t structCap = kInitialStructCapacity, fieldCap = kInitialFieldCapacity, labelCap = kInitialLabelCapacity;
  uint64_t fieldDataCap = kInitialFieldDataCapacity, fieldIndicesCap = kInitialFieldIndicesCapacity;
  uint64_t listIndicesCap = kInitialListIndicesCapacity;
  if (m_pHeader) {
    structs = HeaderValue(kStructCount);
    fields = HeaderValue(kFieldCount);
    labels = HeaderValue(kLabelCount);
    fieldData = HeaderValue(kFieldDataSize);
    fieldIndices = HeaderValue(kFieldIndicesSize);
    listIndices = HeaderValue(kListIndicesSize);
    structCap = structs + m_nStructGrowth;
    fieldCap = fields + m_nFieldGrowth;
    labelCap = labels + m_nLabelGrowth;
    fieldDataCap = fieldData + m_nFieldDataGrowth;
    fieldIndicesCap = fieldIndices + m_nFieldIndicesGrowth;
    listIndicesCap = listIndices + m_nListIndicesGrowth;
    if (structCap > 0xFFFFFFFF || fieldCap > 0xFFFFFFFF || labelCap > 0xFFFFFFFF || fieldDataCap > 0xFFFFFFFF ||
        fieldIndicesCap > 0xFFFFFFFF || listIndicesCap > 0xFFFFFFFF)
      return false;
  }

  uint8_t* header = static_cast<uint8_t*>(SectionAlloc(kHeaderSize));
  if (header) std::memset(header, 0, kHeaderSize);
  uint8_t* newStructs = CopyInto(m_pStructs, structs * kStructRecordSize, structCap * kStructRecordSize);
  uint8_t* newFields = CopyInto(m_pFields, fields * kFieldRecordSize, fieldCap * kFieldRecordSize);
  uint8_t* newLabels = CopyInto(m_pLabels, labels * kLabelSize, labelCap * kLabelSize);
  uint8_t* newFieldData = CopyInto(m_pFieldData, fieldData, fieldDataCap);
  uint8_t* newFieldIndices = CopyInto(m_pFieldIndices, fieldIndices, fieldIndicesCap);
  uint8_t* newListIndices = CopyInto(m_pListIndices, listIndices, listIndices);
  if (!header || !newStructs || !newFields || !newLabels || !newFieldData || !newFieldIndices || !newListIndices) {
    SectionFree(header);
    SectionFree(newStructs);
    SectionFree(newFields);
    SectionFree(newLabels);
    SectionFree(newFieldData);
    SectionFree(newFieldIndices);
    SectionFree(newListIndices);
    return false;
  }
  if (m_pHeader) std::memcpy(header, m_pHeader, kHeaderSize);

  if (m_bViewing) {
    if (m_bDemanded) ReleaseBinding();
    DropView();
  } else {
    FreeOwned();
  }
  m_pHeader = header;
  m_pStructs = newStructs;
  m_nStructCapacity = static_cast<uint32_t>(structCap);
  m_pFields = newFields;
  m_nFieldCapacity = static_cast<uint32_t>(fieldCap);
  m_pLabels = newLabels;
  m_nLabelCapacity = static_cast<uint32_t>(labelCap);
  m_pFieldData = newFieldData;
  m_nFieldDataCapacity = static_cast<uint32_t>(fieldDataCap);
  m_pFieldIndices = newFieldIndices;
  m_nFieldIndicesCapacity = static_cast<uint32_t>(fieldIndicesCap);
  m_nFieldIndicesLeftBehind = 0;
  m_pListIndices = newListIndices;
  m_nListIndicesCapacity = static_cast<uint32_t>(listIndicesCap);
  m_nListIndicesLeftBehind = 0;
  m_nCopiedFields = static_cast<uint32_t>(fields);
  m_nCopiedFieldIndices = static_cast<uint32_t>(fieldIndices);
  m_builtListFields.clear();
  m_pListLayout = TakeListLayout();
  m_pListLayout->Reset(static_cast<uint32_t>(listIndices));
  m_pLabelCache = std::make_unique<LabelCache>();
  m_pLabelCache->SetBuiltFrom(static_cast<uint32_t>(structs), static_cast<uint32_t>(labels));
  m_bLoaded = true;
  return true;
}

// ---- section growth ----

namespace {

// Growing a section by the step, which then doubles; kept out of line so the common case (room
// left) stays a compare in the callers.
[[gnu::noinline]] bool GrowSection(uint8_t*& section, uint32_t& capacity, uint32_t& growth, uint64_t needed,
                                   uint64_t recordSize) {
  const uint64_t newCapacity = needed + growth;
  if (newCapacity > 0xFFFFFFFF) return false;
  uint8_t* grown = static_cast<uint8_t*>(SectionRealloc(section, newCapacity * recordSize));
  if (!grown) return false;
  section = grown;
  capacity = static_cast<uint32_t>(newCapacity);
  DoubleGrowth(growth);
  return true;
}

// The last of `count` labels with these bytes, or `count` when none has them.
[[gnu::noinline]] uint32_t SearchLabels(const uint8_t* labels, uint32_t count, uint64_t low, uint64_t high) {
  for (uint32_t n = count; n-- > 0;) {
    const uint8_t* stored = labels + static_cast<size_t>(n) * kLabelSize;
    uint64_t storedLow, storedHigh;
    std::memcpy(&storedLow, stored, 8);
    std::memcpy(&storedHigh, stored + 8, 8);
    if (storedLow == low && storedHigh == high) return n;
  }
  return count;
}

}  // namespace

// Room for one more record; grows by the step (which then doubles) when the section is full.
inline bool CResGFF::ReserveRecords(uint8_t*& section, uint32_t& capacity, uint32_t& growth, uint32_t count,
                                    uint32_t recordSize) {
  return count < capacity || GrowSection(section, capacity, growth, count, recordSize);
}

// Capacity for a block that is new (oldSize 0, blockStart = used) or grows from oldSize to newSize.
// The block grows in place when it is the last one; otherwise its new place is the section's end.
inline bool CResGFF::ReserveBlock(uint8_t*& section, uint32_t& capacity, uint32_t& growth, uint32_t used,
                                  uint32_t blockStart, uint32_t oldSize, uint32_t newSize, uint32_t& newStart) {
  const bool inPlace = static_cast<uint64_t>(blockStart) + oldSize == used;
  newStart = inPlace ? blockStart : used;
  const uint64_t newUsed = static_cast<uint64_t>(newStart) + newSize;
  if (newUsed > 0xFFFFFFFF) return false;
  return newUsed < capacity || GrowSection(section, capacity, growth, newUsed, 1);
}

// Commits a reserved block: moves the old bytes when the block left its place.
void CResGFF::PlaceBlock(uint8_t* section, uint32_t sizeHeaderOffset, uint32_t* leftBehind, uint32_t blockStart,
                         uint32_t oldSize, uint32_t newSize, uint32_t newStart) {
  if (newStart != blockStart && oldSize) {
    std::memcpy(section + newStart, section + blockStart, oldSize);
    if (leftBehind) *leftBehind += oldSize;
  }
  SetHeaderValue(sizeHeaderOffset, newStart + newSize);
}

// The list indices' ReserveBlock: the same rules and the same failures, with the capacity only
// counted, since the layout holds no bytes of its own.
[[gnu::noinline]] bool CResGFF::ReserveListRoom(uint32_t used, uint32_t blockStart, uint32_t oldSize,
                                               uint32_t newSize, uint32_t& newStart) {
  const bool inPlace = static_cast<uint64_t>(blockStart) + oldSize == used;
  newStart = inPlace ? blockStart : used;
  const uint64_t newUsed = static_cast<uint64_t>(newStart) + newSize;
  if (newUsed > 0xFFFFFFFF) return false;
  if (newUsed < m_nListIndicesCapacity) return true;
  const uint64_t newCapacity = newUsed + m_nListIndicesGrowth;
  if (newCapacity > 0xFFFFFFFF) return false;
  m_nListIndicesCapacity = static_cast<uint32_t>(newCapacity);
  DoubleGrowth(m_nListIndicesGrowth);
  return true;
}

// Turns the whole list section into plain bytes.
bool CResGFF::FlattenLists() {
  if (!m_pListLayout || !m_pListLayout->HasBlocks()) return true;
  const uint32_t used = HeaderValue(kListIndicesSize);
  uint8_t* flat = static_cast<uint8_t*>(SectionAlloc(used ? used : 1));
  if (!flat) return false;
  m_pListLayout->CopyRange(m_pListIndices, 0, used, flat);
  SectionFree(m_pListIndices);
  m_pListIndices = flat;
  m_pListLayout->Reset(used);
  if (m_pLabelCache) m_pLabelCache->ForgetLayoutLists();
  return true;
}

// ---- structs and fields ----

inline bool CResGFF::AddStructRecord(uint32_t structId, uint32_t& structIndex) {
  const uint32_t count = HeaderValue(kStructCount);
  if (!ReserveRecords(m_pStructs, m_nStructCapacity, m_nStructGrowth, count, kStructRecordSize)) return false;
  uint8_t* record = m_pStructs + static_cast<size_t>(count) * kStructRecordSize;
  WriteU32LE(record, structId);
  WriteU32LE(record + 4, kNone);
  WriteU32LE(record + 8, 0);
  SetHeaderValue(kStructCount, count + 1);
  structIndex = count;
  return true;
}

// The label index for a label the cache does not know: the last label with these bytes, else
// `labelCount` with room reserved for appending it. False when that room cannot be had.
bool CResGFF::LookUpLabel(uint64_t packedLow, uint64_t packedHigh, uint32_t labelCount, uint32_t& labelIndex) {
  labelIndex = SearchLabels(m_pLabels, labelCount, packedLow, packedHigh);
  if (labelIndex != labelCount) {
    m_pLabelCache->Remember(packedLow, packedHigh, labelIndex);
    return true;
  }
  return ReserveRecords(m_pLabels, m_nLabelCapacity, m_nLabelGrowth, labelCount, kLabelSize);
}

// Adds a field to a struct. All memory is reserved before anything changes, so a failure leaves the
// file as it was (a section that grew stays grown). Every adding operation goes through here, so the
// sections are read into locals once: stores through the byte pointers would otherwise make the
// compiler reload every member after each of them.
[[gnu::always_inline]] inline bool CResGFF::AddPackedField(uint32_t structIndex, uint64_t packedLow,
                                                           uint64_t packedHigh, uint32_t type, uint32_t data,
                                                           uint32_t& fieldIndex, uint32_t& labelIndex) {
  if (!MakeOwnedCopies()) return false;
  uint8_t* const header = m_pHeader;
  uint8_t* const structs = m_pStructs;
  if (!structs || structIndex >= ReadU32LE(header + kStructCount)) return false;
  uint8_t* const structRecord = structs + static_cast<size_t>(structIndex) * kStructRecordSize;
  const uint32_t structData = ReadU32LE(structRecord + 4);
  const uint32_t structFields = ReadU32LE(structRecord + 8);
  const uint32_t fieldCount = ReadU32LE(header + kFieldCount);
  if (structFields == 0xFFFFFFFF || fieldCount == 0xFFFFFFFF) return false;
  if (!ReserveRecords(m_pFields, m_nFieldCapacity, m_nFieldGrowth, fieldCount, kFieldRecordSize)) return false;

  // The last label with these bytes. Labels are only ever appended, and only when none matches,
  // so a label once found stays the last of its bytes.
  const uint32_t labelCount = ReadU32LE(header + kLabelCount);
  uint32_t label = m_pLabelCache->Find(packedLow, packedHigh);
  if (label >= labelCount && !LookUpLabel(packedLow, packedHigh, labelCount, label)) return false;

  // The struct's field indices: none for one field, a new block of two at the end for two, else
  // the block grows in place when it is the last one and moves to the end when it is not.
  uint32_t blockStart = 0, oldSize = 0, newSize = 0, newStart = 0;
  if (structFields >= 1) {
    const uint32_t used = ReadU32LE(header + kFieldIndicesSize);
    blockStart = used;
    newSize = 8;
    if (structFields >= 2) {
      if (structFields >= 0x3FFFFFFF) return false;
      blockStart = structData;
      oldSize = structFields * 4;
      newSize = oldSize + 4;
      if (!Fits(blockStart, oldSize, used)) return false;
    }
    if (!ReserveBlock(m_pFieldIndices, m_nFieldIndicesCapacity, m_nFieldIndicesGrowth, used, blockStart, oldSize,
                      newSize, newStart))
      return false;
  }

  // Commit.
  uint8_t* const record = m_pFields + static_cast<size_t>(fieldCount) * kFieldRecordSize;
  WriteU32LE(record, type);
  WriteU32LE(record + 4, label);
  WriteU32LE(record + 8, data);
  WriteU32LE(header + kFieldCount, fieldCount + 1);
  if (label == labelCount) {
    uint8_t* const stored = m_pLabels + static_cast<size_t>(labelCount) * kLabelSize;
    std::memcpy(stored, &packedLow, 8);
    std::memcpy(stored + 8, &packedHigh, 8);
    WriteU32LE(header + kLabelCount, labelCount + 1);
    m_pLabelCache->Remember(packedLow, packedHigh, labelCount);
  }
  m_pLabelCache->NoteField(LabelCacheSlot(packedLow, packedHigh), fieldCount);
  if (structFields == 0) {
    WriteU32LE(structRecord + 4, fieldCount);
  } else {
    uint8_t* const indices = m_pFieldIndices;
    if (newStart != blockStart && oldSize) {
      // Never overlapping: the old block ends before the section's end, where the new one starts.
      std::memcpy(indices + newStart, indices + blockStart, oldSize);
      m_nFieldIndicesLeftBehind += oldSize;
    }
    WriteU32LE(header + kFieldIndicesSize, newStart + newSize);
    if (structFields == 1) WriteU32LE(indices + newStart, structData);
    WriteU32LE(indices + newStart + newSize - 4, fieldCount);
    WriteU32LE(structRecord + 4, newStart);
  }
  WriteU32LE(structRecord + 8, structFields + 1);
  fieldIndex = fieldCount;
  labelIndex = label;
  return true;
}

[[gnu::noinline]] bool CResGFF::AddPackedFieldChecked(uint32_t structIndex, uint64_t low, uint64_t high,
                                                      uint32_t type, uint32_t data, uint32_t& fieldIndex,
                                                      uint32_t& labelIndex) {
  return AddPackedField(structIndex, low, high, type, data, fieldIndex, labelIndex);
}

// AddField with every check and every growth; the label is packed again here, so that the
// inline fast path need not keep its words for the call.
bool CResGFF::AddFieldChecked(const CResStruct* pStruct, const char* label, uint32_t type, uint32_t data) {
  if (!pStruct || !label || !m_pHeader) return false;
  uint64_t packedLow, packedHigh;
  PackLabelWords(label, packedLow, packedHigh);
  uint32_t fieldIndex, labelIndex;
  return AddPackedField(pStruct->m_nStructIndex, packedLow, packedHigh, type, data, fieldIndex, labelIndex);
}

[[gnu::always_inline]] inline bool CResGFF::AddPackedFieldFast(uint32_t structIndex, uint64_t low, uint64_t high,
                                                               uint32_t type, uint32_t data, uint32_t& fieldIndex,
                                                               uint32_t& labelIndex, bool mayMove) {
  return AddPackedFieldFast(structIndex, low, high, LabelCacheSlot(low, high), type, data, fieldIndex, labelIndex,
                            mayMove);
}

// Inline in every setter: the fast case costs no call; anything else goes to AddFieldChecked.
[[gnu::always_inline]] inline bool CResGFF::AddField(const CResStruct* pStruct, const char* label, uint32_t type,
                                                     uint32_t data) {
  if (pStruct && label) {
    uint64_t low, high;
    PackLabelWords(label, low, high);
    uint32_t fieldIndex, labelIndex;
    if (AddPackedFieldFast(pStruct->m_nStructIndex, low, high, type, data, fieldIndex, labelIndex)) return true;
  }
  return AddFieldChecked(pStruct, label, type, data);
}

// Adds a field whose value is a new block of `length` bytes at the end of the field data and
// returns the block for the caller to fill; null when nothing was added.
uint8_t* CResGFF::AddFieldWithRoomChecked(uint32_t structIndex, uint64_t low, uint64_t high, uint32_t type,
                                          uint32_t length) {
  if (!m_pHeader || !MakeOwnedCopies()) return nullptr;
  const uint32_t used = HeaderValue(kFieldDataSize);
  uint32_t start;
  if (!ReserveBlock(m_pFieldData, m_nFieldDataCapacity, m_nFieldDataGrowth, used, used, 0, length, start))
    return nullptr;
  uint32_t fieldIndex, labelIndex;
  if (!AddPackedField(structIndex, low, high, type, start, fieldIndex, labelIndex)) return nullptr;
  PlaceBlock(m_pFieldData, kFieldDataSize, nullptr, start, 0, length, start);
  return m_pFieldData + start;
}

// The common case of AddFieldWithRoomChecked, inline, with the value filled in by `fill`: owned
// copies with room for `room` bytes (at least `length`) left in the field data and a field that
// AddPackedFieldFast adds without moving a block. The value is filled first, while its registers are
// free of the field's: past the field data's size its bytes are no part of the file until the field
// is added, and `fill` may write up to `room` bytes. False, with nothing changed, when it does not
// apply.
template <class Fill>
[[gnu::always_inline]] inline bool CResGFF::AddFilledFieldFast(uint32_t structIndex, uint64_t low, uint64_t high,
                                                               uint32_t slot, uint32_t type, uint32_t length,
                                                               uint32_t room, Fill fill) {
  // Both capacities are 0 unless the sections are owned copies.
  if (m_nFieldCapacity == 0) return false;
  const uint32_t used = ReadU32LE(m_pHeader + kFieldDataSize);
  if (static_cast<uint64_t>(used) + room >= m_nFieldDataCapacity) return false;
  fill(m_pFieldData + used);
  uint32_t fieldIndex, labelIndex;
  if (!AddPackedFieldFast(structIndex, low, high, slot, type, used, fieldIndex, labelIndex, false)) return false;
  WriteU32LE(m_pHeader + kFieldDataSize, used + length);
  return true;
}

// AddFilledFieldFast giving the place of the value, for the caller to fill after the field is added
// (which pays where the filling needs more registers than it frees).
[[gnu::always_inline]] inline uint8_t* CResGFF::AddFieldWithRoomFast(uint32_t structIndex, uint64_t low,
                                                                     uint64_t high, uint32_t slot, uint32_t type,
                                                                     uint32_t length) {
  if (m_nFieldCapacity == 0) return nullptr;
  uint8_t* const header = m_pHeader;
  const uint32_t used = ReadU32LE(header + kFieldDataSize);
  if (static_cast<uint64_t>(used) + length >= m_nFieldDataCapacity) return nullptr;
  uint32_t fieldIndex, labelIndex;
  if (!AddPackedFieldFast(structIndex, low, high, slot, type, used, fieldIndex, labelIndex, false)) return nullptr;
  WriteU32LE(header + kFieldDataSize, used + length);
  return m_pFieldData + used;
}

bool CResGFF::CreateFile(CResStruct* pTopLevel, const char* fileType, const char* version) {
  (void)version;  // every file is written as "V3.2"
  if (!pTopLevel || !fileType || std::strlen(fileType) < 4) return false;
  if (m_bViewing) {
    if (m_bDemanded) ReleaseBinding();
    DropView();
  }
  if (!MakeOwnedCopies()) return false;
  std::memcpy(m_pHeader + kFileTypeOffset, fileType, 4);
  std::memcpy(m_pHeader + kVersionOffset, "V3.2", 4);
  uint32_t index;
  if (!AddStructRecord(kNone, index)) return false;
  pTopLevel->m_nStructIndex = index;
  return true;
}

bool CResGFF::AddLabeledStruct(CResStruct* pChild, const CResStruct* pParent, const char* label, uint32_t structId) {
  uint64_t low, high;
  PackLabelWords(label, low, high);
  const uint32_t index = AddPackedStructFast(pParent->m_nStructIndex, low, high, LabelCacheSlot(low, high), structId);
  if (index == kNone) return AddPackedStructChecked(pChild, pParent, low, high, structId);
  pChild->m_nStructIndex = index;
  return true;
}

// A leaf, as for the setters: room for the record and the fast field, else nothing changed.
uint32_t CResGFF::AddPackedStructFast(uint32_t parentIndex, uint64_t low, uint64_t high, uint32_t slot,
                                      uint32_t structId) {
  const uint32_t structCapacity = m_nStructCapacity;  // 0 unless owned, as the field capacity
  if (structCapacity == 0) return kNone;
  uint8_t* const header = m_pHeader;
  const uint32_t structCount = ReadU32LE(header + kStructCount);  // below the capacity, so never kNone
  if (structCount >= structCapacity) return kNone;
  // The record goes into the room past the last struct first, which frees its registers; it
  // becomes part of the file only with the count below.
  uint8_t* const record = m_pStructs + static_cast<size_t>(structCount) * kStructRecordSize;
  WriteU32LE(record, structId);
  WriteU32LE(record + 4, kNone);
  WriteU32LE(record + 8, 0);
  uint32_t fieldIndex, labelIndex;
  if (!AddPackedFieldFast(parentIndex, low, high, slot, kTypeStruct, structCount, fieldIndex, labelIndex, false))
    return kNone;
  WriteU32LE(header + kStructCount, structCount + 1);
  return structCount;
}

bool CResGFF::AddPackedStructChecked(CResStruct* pChild, const CResStruct* pParent, uint64_t low, uint64_t high,
                                     uint32_t structId) {
  if (!m_pHeader || !MakeOwnedCopies()) return false;
  const uint32_t structCount = HeaderValue(kStructCount);
  if (!ReserveRecords(m_pStructs, m_nStructCapacity, m_nStructGrowth, structCount, kStructRecordSize)) return false;
  uint32_t fieldIndex, labelIndex;
  if (!AddPackedField(pParent->m_nStructIndex, low, high, kTypeStruct, structCount, fieldIndex, labelIndex))
    return false;
  uint32_t structIndex = structCount;
  AddStructRecord(structId, structIndex);  // room was reserved: the record cannot fail
  pChild->m_nStructIndex = structIndex;
  return true;
}

bool CResGFF::AddLabeledList(CResList* pList, const CResStruct* pStruct, const char* label) {
  uint64_t low, high;
  PackLabelWords(label, low, high);
  return AddPackedList(pList, pStruct->m_nStructIndex, low, high, LabelCacheSlot(low, high));
}

bool CResGFF::AddPackedList(CResList* pList, uint32_t structIndex, uint64_t low, uint64_t high, uint32_t slot) {
  if (!m_pHeader || !MakeOwnedCopies()) return false;
  // A new block goes to the section's end.
  const uint32_t start = HeaderValue(kListIndicesSize);
  uint32_t newStart;
  if (start + uint64_t{4} >= m_nListIndicesCapacity && !ReserveListRoom(start, start, 0, 4, newStart)) return false;
  // No field with the label is newer than this one (all ones when not known): a struct whose first
  // field came after it has no earlier field with the label. The slot holds the label when the
  // fast path finds it there.
  LabelCache& cache = *m_pLabelCache;
  uint32_t newestBefore = cache.LastField(slot);
  uint32_t fieldIndex, labelIndex;
  if (!AddPackedFieldFast(structIndex, low, high, slot, kTypeList, start, fieldIndex, labelIndex, true)) {
    if (!AddPackedFieldChecked(structIndex, low, high, kTypeList, start, fieldIndex, labelIndex)) return false;
    newestBefore = 0xFFFFFFFF;
  }
  const uint32_t list = m_pListLayout->NewList(start);
  m_builtListFields.push_back(BuiltListField{fieldIndex, list});
  SetHeaderValue(kListIndicesSize, start + 4);
  pList->m_nStructIndex = structIndex;
  std::memcpy(pList->m_szLabel, &low, 8);
  std::memcpy(pList->m_szLabel + 8, &high, 8);
  // The handle's list is most likely the next one added to: remember what the search finds for it,
  // which is the new field unless the struct already had a field with this label.
  uint32_t found = fieldIndex;
  if (cache.IsBuilt(structIndex, labelIndex)) {
    // Every field of a struct made here is sound, and only fields with the label's index have its
    // bytes: the search comes down to comparing indices.
    const uint8_t* record = m_pStructs + static_cast<size_t>(structIndex) * kStructRecordSize;
    const uint32_t count = ReadU32LE(record + 8);
    const uint8_t* position = m_pFieldIndices + (count >= 2 ? ReadU32LE(record + 4) : 0);
    // The struct's first field is its oldest.
    if (count >= 2 && ReadU32LE(position) <= newestBefore) {
      const uint8_t* const fields = m_pFields;
#pragma GCC unroll 4
      for (const uint8_t* const last = position + 4 * static_cast<size_t>(count - 1); position < last; position += 4) {
        const uint32_t earlier = ReadU32LE(position);
        if (ReadU32LE(fields + static_cast<size_t>(earlier) * kFieldRecordSize + 4) == labelIndex) {
          found = earlier;
          break;
        }
      }
    }
  } else {
    FieldRef field;
    if (!FindPackedField(structIndex, low, high, field)) return true;
    found = field.index;
  }
  cache.RememberList(structIndex, low, high, found, found == fieldIndex ? list : LabelCache::kNoList);
  return true;
}

// FindList while building, from what was remembered of the handle's list when possible; also gives
// the layout's list at the field's offset, or -1 when no list of the layout lives there.
[[gnu::always_inline]] inline bool CResGFF::FindBuiltList(const CResList* pList, FieldRef& field, uint32_t& count,
                                                          int64_t& layoutList) {
  uint64_t low, high;
  PackHandleLabel(pList->m_szLabel, low, high);
  ListLayout& layout = *m_pListLayout;
  const uint32_t listIndicesSize = HeaderValue(kListIndicesSize);
  if (LabelCache::ListEntry* entry = m_pLabelCache->FindList(pList->m_nStructIndex, low, high)) {
    if (entry->fieldIndex >= HeaderValue(kFieldCount)) return false;
    const uint8_t* record = m_pFields + static_cast<size_t>(entry->fieldIndex) * kFieldRecordSize;
    field.index = entry->fieldIndex;
    field.type = ReadU32LE(record);
    field.data = ReadU32LE(record + 8);
    if (field.type != kTypeList) return false;
    if (!m_pListIndices || !Fits(field.data, 4, listIndicesSize)) return false;
    if (entry->layoutList != LabelCache::kNoList && layout.IsLiveAt(entry->layoutList, field.data)) {
      layoutList = entry->layoutList;
      count = layout.Count(entry->layoutList);
    } else {
      count = ListWord(field.data);
      layoutList = layout.LiveListAt(field.data);
      if (layoutList >= 0) entry->layoutList = static_cast<uint32_t>(layoutList);
    }
    return true;
  }
  return SearchBuiltList(pList, low, high, field, count, layoutList);
}

// FindBuiltList for a handle nothing was remembered for: the search, then remembered.
bool CResGFF::SearchBuiltList(const CResList* pList, uint64_t low, uint64_t high, FieldRef& field, uint32_t& count,
                              int64_t& layoutList) {
  if (!FindList(pList, field, count)) return false;
  layoutList = m_pListLayout->LiveListAt(field.data);
  m_pLabelCache->RememberList(pList->m_nStructIndex, low, high, field.index,
                              layoutList >= 0 ? static_cast<uint32_t>(layoutList) : LabelCache::kNoList);
  return true;
}

// The list's block grows in place when it is the last one, else a copy with the new element
// goes to the end of the section and the old block stays behind.
bool CResGFF::AddListElementChecked(CResStruct* pElement, const CResList* pList, uint32_t structId) {
  if (!pElement || !pList || !m_pHeader) return false;
  if (!MakeOwnedCopies()) return false;
  FieldRef field;
  uint32_t count;
  int64_t list;
  if (!FindBuiltList(pList, field, count, list)) return false;
  // Stores through the byte pointers could alias the members, so what is used after them is read
  // into locals first.
  uint8_t* const header = m_pHeader;
  const uint32_t used = ReadU32LE(header + kListIndicesSize);
  const uint64_t oldSize = 4 + 4ull * count;
  if (!Fits(field.data, oldSize, used) || oldSize + 4 > 0xFFFFFFFF) return false;
  const uint32_t structCount = ReadU32LE(header + kStructCount);
  if (!ReserveRecords(m_pStructs, m_nStructCapacity, m_nStructGrowth, structCount, kStructRecordSize)) return false;
  uint32_t newStart;
  if (!ReserveListRoom(used, field.data, static_cast<uint32_t>(oldSize), static_cast<uint32_t>(oldSize + 4), newStart))
    return false;
  ListLayout& layout = *m_pListLayout;
  if (list < 0) {
    // A block read from the file (or one no list of this build owns) becomes a list of its own.
    const bool inPlace = newStart == field.data;
    if (inPlace && !FlattenLists()) return false;
    list = layout.AdoptList(m_pListIndices, field.data, count);
    if (inPlace) layout.TruncateRaw(field.data);
  }
  if (newStart != field.data) m_nListIndicesLeftBehind += static_cast<uint32_t>(oldSize);
  uint8_t* const fieldRecord = m_pFields + static_cast<size_t>(field.index) * kFieldRecordSize;
  // The element's struct record; room was reserved, so it cannot fail.
  uint8_t* const record = m_pStructs + static_cast<size_t>(structCount) * kStructRecordSize;
  WriteU32LE(record, structId);
  WriteU32LE(record + 4, kNone);
  WriteU32LE(record + 8, 0);
  WriteU32LE(header + kStructCount, structCount + 1);
  layout.Append(static_cast<uint32_t>(list), structCount, newStart);
  WriteU32LE(header + kListIndicesSize, newStart + static_cast<uint32_t>(oldSize) + 4);
  WriteU32LE(fieldRecord + 8, newStart);
  pElement->m_nStructIndex = structCount;
  return true;
}

// ---- values ----

bool CResGFF::AddPackedValueChecked(const CResStruct* pStruct, uint64_t low, uint64_t high, uint32_t type,
                                    uint32_t data) {
  if (!pStruct || !m_pHeader) return false;
  uint32_t fieldIndex, labelIndex;
  return AddPackedField(pStruct->m_nStructIndex, low, high, type, data, fieldIndex, labelIndex);
}

bool CResGFF::AddLabeledValue(const CResStruct* pStruct, const char* label, uint32_t type, uint32_t data) {
  return AddField(pStruct, label, type, data);
}

namespace {

// A name's shown 16 bytes lower-cased, as one vector of two words.
typedef uint64_t LoweredName __attribute__((vector_size(16)));

[[gnu::always_inline]] inline LoweredName LowerName(const CResRef& value) {
  LoweredName shown;
  std::memcpy(&shown, value.Text(), sizeof shown);
  return asciicase::AsciiLowerWords(shown);
}

// A name's value: its length, then its shown text lower-cased.
[[gnu::always_inline]] inline void FillResRef(uint8_t* bytes, const CResRef& value, int length) {
  bytes[0] = static_cast<uint8_t>(length);
  const LoweredName lowered = LowerName(value);
  uint8_t loweredBytes[CResRef::kMaxLength];
  std::memcpy(loweredBytes, &lowered, sizeof lowered);
  CopyShortBytes(bytes + 1, loweredBytes, static_cast<size_t>(length));
}

}  // namespace

bool CResGFF::SetPackedResRef(uint32_t structIndex, uint64_t low, uint64_t high, uint32_t slot,
                              const CResRef& value) {
  const int length = value.GetLength();
  // All 16 lowered bytes go in one store, those past the name into room beyond the value.
  if (AddFilledFieldFast(structIndex, low, high, slot, kTypeResRef, static_cast<uint32_t>(1 + length),
                         1 + CResRef::kMaxLength, [&](uint8_t* bytes) {
                           bytes[0] = static_cast<uint8_t>(length);
                           const LoweredName lowered = LowerName(value);
                           std::memcpy(bytes + 1, &lowered, sizeof lowered);
                         }))
    return true;
  return SetResRefChecked(structIndex, low, high, value);
}

[[gnu::noinline]] bool CResGFF::SetResRefChecked(uint32_t structIndex, uint64_t low, uint64_t high,
                                                 const CResRef& value) {
  const int length = value.GetLength();
  uint8_t* bytes = AddFieldWithRoomChecked(structIndex, low, high, kTypeResRef, static_cast<uint32_t>(1 + length));
  if (!bytes) return false;
  FillResRef(bytes, value, length);
  return true;
}

namespace {

// A label known only at run time, packed and handed with its cache slot to `setPacked`.
template <typename SetPacked>
bool WithRunTimeLabel(const CResStruct* pStruct, const char* label, SetPacked setPacked) {
  if (!pStruct || !label) return false;
  uint64_t low, high;
  PackLabelWords(label, low, high);
  return setPacked(pStruct->m_nStructIndex, low, high, LabelCacheSlot(low, high));
}

}  // namespace

bool CResGFF::SetLabeledResRef(const CResStruct* pStruct, const CResRef& value, const char* label) {
  return WithRunTimeLabel(pStruct, label, [&](uint32_t structIndex, uint64_t low, uint64_t high, uint32_t slot) {
    return SetPackedResRef(structIndex, low, high, slot, value);
  });
}

namespace {

// A string's or binary's value: its length, then its bytes.
[[gnu::always_inline]] inline void FillCountedBytes(uint8_t* bytes, const uint8_t* from, uint32_t length) {
  WriteU32LE(bytes, length);
  CopyShortBytes(bytes + 4, from, length);
}

// Values up to this length are copied without a call, so the setters' fast paths call nothing.
constexpr uint32_t kShortValue = 64;

}  // namespace

bool CResGFF::SetPackedString(uint32_t structIndex, uint64_t low, uint64_t high, uint32_t slot,
                              const CExoString& value) {
  const uint32_t length = static_cast<uint32_t>(value.GetLength());
  const uint8_t* const text = reinterpret_cast<const uint8_t*>(value.Text());
  if (length <= kShortValue &&
      AddFilledFieldFast(structIndex, low, high, slot, kTypeExoString, 4 + length, 4 + length,
                         [&](uint8_t* bytes) { FillCountedBytes(bytes, text, length); }))
    return true;
  return SetStringChecked(structIndex, low, high, value);
}

[[gnu::noinline]] bool CResGFF::SetStringChecked(uint32_t structIndex, uint64_t low, uint64_t high,
                                                 const CExoString& value) {
  const uint32_t length = static_cast<uint32_t>(value.GetLength());
  if (static_cast<uint64_t>(length) + 4 > 0xFFFFFFFF) return false;
  uint8_t* bytes = AddFieldWithRoomChecked(structIndex, low, high, kTypeExoString, 4 + length);
  if (!bytes) return false;
  FillCountedBytes(bytes, reinterpret_cast<const uint8_t*>(value.Text()), length);
  return true;
}

bool CResGFF::SetLabeledString(const CResStruct* pStruct, const CExoString& value, const char* label) {
  return WithRunTimeLabel(pStruct, label, [&](uint32_t structIndex, uint64_t low, uint64_t high, uint32_t slot) {
    return SetPackedString(structIndex, low, high, slot, value);
  });
}

bool CResGFF::SetPackedData(uint32_t structIndex, uint64_t low, uint64_t high, uint32_t slot, const void* data,
                            uint32_t length) {
  if (length <= kShortValue && (data || !length)) {
    if (uint8_t* bytes = AddFieldWithRoomFast(structIndex, low, high, slot, kTypeBinary, 4 + length)) {
      FillCountedBytes(bytes, static_cast<const uint8_t*>(data), length);
      return true;
    }
  }
  return SetDataChecked(structIndex, low, high, data, length);
}

[[gnu::noinline]] bool CResGFF::SetDataChecked(uint32_t structIndex, uint64_t low, uint64_t high, const void* data,
                                               uint32_t length) {
  if (!data && length) return false;
  if (static_cast<uint64_t>(length) + 4 > 0xFFFFFFFF) return false;
  uint8_t* bytes = AddFieldWithRoomChecked(structIndex, low, high, kTypeBinary, 4 + length);
  if (!bytes) return false;
  FillCountedBytes(bytes, static_cast<const uint8_t*>(data), length);
  return true;
}

bool CResGFF::SetLabeledData(const CResStruct* pStruct, const void* data, uint32_t length, const char* label) {
  return WithRunTimeLabel(pStruct, label, [&](uint32_t structIndex, uint64_t low, uint64_t high, uint32_t slot) {
    return SetPackedData(structIndex, low, high, slot, data, length);
  });
}

namespace {

// A localized string's entry as looked up: its text in place, or null when it is not there.
struct LocEntry {
  const uint8_t* text;
  uint32_t length;
  int32_t id;
};

[[gnu::always_inline]] inline LocEntry LocEntryAt(const CExoLocString& value, int32_t n) {
  LocEntry entry{nullptr, 0, 0};
  if (const CExoString* text = value.StringAt(n, entry.id)) {
    entry.text = reinterpret_cast<const uint8_t*>(text->Text());
    entry.length = static_cast<uint32_t>(text->GetLength());
  }
  return entry;
}

// Size of what follows, StrRef, number of strings, then per string id, length and text; the texts
// are copied in place. True when every entry was there.
template <class EntryAt>
[[gnu::always_inline]] inline bool FillLocString(uint8_t* stored, const CExoLocString& value, uint32_t size,
                                                 int32_t count, EntryAt entryAt) {
  WriteU32LE(stored, size - 4);
  WriteU32LE(stored + 4, value.StrRef);
  WriteU32LE(stored + 8, static_cast<uint32_t>(count < 0 ? 0 : count));
  uint8_t* out = stored + 12;
  bool allTaken = true;
  for (int32_t n = 0; n < count; ++n) {
    const LocEntry entry = entryAt(n);
    if (!entry.text) {
      allTaken = false;
      WriteU32LE(out, 0xFFFFFFFE);
      WriteU32LE(out + 4, 0);
      out += 8;
      continue;
    }
    WriteU32LE(out, static_cast<uint32_t>(entry.id));
    WriteU32LE(out + 4, entry.length);
    CopyShortBytes(out + 8, entry.text, entry.length);
    out += 8 + static_cast<size_t>(entry.length);
  }
  return allTaken;
}

}  // namespace

// Most strings have one or two short entries, which CExoLocString holds in place: with room for
// the longest such value left in the field data, they are copied in one pass past its end (where
// the bytes are no part of the file until the field is added), and the field is added after them.
// Any other string goes to the checked path.
bool CResGFF::SetPackedLocString(uint32_t structIndex, uint64_t low, uint64_t high, uint32_t slot,
                                 const CExoLocString& value) {
  constexpr int32_t kKept = 2;
  constexpr uint32_t kRoom = 12 + kKept * (8 + kShortValue);
  const int32_t count = value.GetStringCount();
  // Both capacities are 0 unless the sections are owned copies.
  if (count <= kKept && m_nFieldCapacity != 0) {
    const uint32_t used = ReadU32LE(m_pHeader + kFieldDataSize);
    if (static_cast<uint64_t>(used) + kRoom < m_nFieldDataCapacity) {
      uint8_t* const stored = m_pFieldData + used;
      uint8_t* out = stored + 12;
      bool isShort = true;
      for (int32_t n = 0; n < count; ++n) {
        const LocEntry entry = LocEntryAt(value, n);  // every entry below the count is there
        if (entry.length > kShortValue) {
          isShort = false;
          break;
        }
        WriteU32LE(out, static_cast<uint32_t>(entry.id));
        WriteU32LE(out + 4, entry.length);
        CopyShortBytes(out + 8, entry.text, entry.length);
        out += 8 + static_cast<size_t>(entry.length);
      }
      if (isShort) {
        const uint32_t size = static_cast<uint32_t>(out - stored);
        WriteU32LE(stored, size - 4);
        WriteU32LE(stored + 4, value.StrRef);
        WriteU32LE(stored + 8, static_cast<uint32_t>(count < 0 ? 0 : count));
        uint32_t fieldIndex, labelIndex;
        if (AddPackedFieldFast(structIndex, low, high, slot, kTypeLocString, used, fieldIndex, labelIndex, false)) {
          WriteU32LE(m_pHeader + kFieldDataSize, used + size);
          return true;
        }
      }
    }
  }
  return SetLocStringChecked(structIndex, low, high, value);
}

[[gnu::noinline]] bool CResGFF::SetLocStringChecked(uint32_t structIndex, uint64_t low, uint64_t high,
                                                    const CExoLocString& value) {
  const int32_t count = value.GetStringCount();
  uint64_t size = 12;
  for (int32_t n = 0; n < count; ++n) size += 8 + static_cast<uint64_t>(value.GetStringLength(n));
  if (size > 0xFFFFFFFF) return false;
  uint8_t* stored = AddFieldWithRoomChecked(structIndex, low, high, kTypeLocString, static_cast<uint32_t>(size));
  if (!stored) return false;
  return FillLocString(stored, value, static_cast<uint32_t>(size), count,
                       [&](int32_t n) { return LocEntryAt(value, n); });
}

bool CResGFF::SetLabeledLocString(const CResStruct* pStruct, const CExoLocString& value, const char* label) {
  return WithRunTimeLabel(pStruct, label, [&](uint32_t structIndex, uint64_t low, uint64_t high, uint32_t slot) {
    return SetPackedLocString(structIndex, low, high, slot, value);
  });
}

// ---- compaction and writing ----

namespace {
// How far ahead Compact asks for the records it will visit.
constexpr size_t kRecordsAhead = 16;
}  // namespace

void CResGFF::Compact() {
  if (m_nFieldIndicesLeftBehind == 0 && m_nListIndicesLeftBehind == 0) return;
  if (!m_pHeader || !m_pStructs || !m_pFields || !m_pFieldIndices || !m_pListIndices || !m_pListLayout) return;
  const uint32_t structCount = HeaderValue(kStructCount);
  const uint32_t fieldCount = HeaderValue(kFieldCount);
  const uint64_t fileSize = kHeaderSize + 12ull * structCount + 12ull * fieldCount +
                            16ull * HeaderValue(kLabelCount) + HeaderValue(kFieldDataSize) +
                            HeaderValue(kFieldIndicesSize) + HeaderValue(kListIndicesSize);
  const uint64_t leftBehind = static_cast<uint64_t>(m_nFieldIndicesLeftBehind) + m_nListIndicesLeftBehind;
  if (leftBehind * 100 / fileSize < 1) return;
  if (m_pLabelCache) m_pLabelCache->ForgetLists();

  // The packed sections are sized by what goes into them: blocks that several structs or fields
  // share (in a file as read) are copied once for each. Blocks made while building are never
  // shared, so without blocks from a file their sum is no more than the section's size.
  const uint32_t fieldIndicesSize = HeaderValue(kFieldIndicesSize);
  uint64_t packedFieldIndices = fieldIndicesSize;
  if (m_nCopiedFieldIndices != 0) {
    packedFieldIndices = 0;
    for (uint32_t s = 0; s < structCount; ++s) {
      const uint8_t* record = m_pStructs + static_cast<size_t>(s) * kStructRecordSize;
      const uint32_t count = ReadU32LE(record + 8);
      if (count >= 2 && Fits(ReadU32LE(record + 4), 4ull * count, fieldIndicesSize)) packedFieldIndices += 4ull * count;
    }
  }
  if (m_nFieldIndicesLeftBehind == fieldIndicesSize) {
    SetHeaderValue(kFieldIndicesSize, 0);
    m_nFieldIndicesLeftBehind = 0;
  } else if (packedFieldIndices > 0xFFFFFFFF) {
    // Left as it is; the write refuses a file past 4 GB.
  } else if (uint8_t* packed = static_cast<uint8_t*>(
                 SectionAlloc(std::max<uint64_t>({packedFieldIndices, m_nFieldIndicesCapacity, 1})))) {
    // The buffer keeps its capacity, so later growth goes on from the same capacity.
    if (packedFieldIndices > m_nFieldIndicesCapacity) m_nFieldIndicesCapacity = static_cast<uint32_t>(packedFieldIndices);
    // Stores through the records could alias the members, so the sections are held in locals.
    uint8_t* const structs = m_pStructs;
    const uint8_t* const indices = m_pFieldIndices;
    uint32_t position = 0;
    for (uint32_t s = 0; s < structCount; ++s) {
      uint8_t* record = structs + static_cast<size_t>(s) * kStructRecordSize;
      const uint32_t count = ReadU32LE(record + 8);
      if (count < 2) continue;
      const uint32_t start = ReadU32LE(record + 4);
      const uint64_t length = 4ull * count;
      if (!Fits(start, length, fieldIndicesSize)) {
        WriteU32LE(record + 4, kNone);
        WriteU32LE(record + 8, 0);
        continue;
      }
      CopyShortBytes(packed + position, indices + start, length);
      WriteU32LE(record + 4, position);
      position += static_cast<uint32_t>(length);
    }
    SectionFree(m_pFieldIndices);
    m_pFieldIndices = packed;
    SetHeaderValue(kFieldIndicesSize, position);
    m_nFieldIndicesLeftBehind = 0;
    m_nCopiedFieldIndices = 0;
  }

  // The list fields in field order, each with the block it points at (or none when it is broken):
  // those of the file as read, found by a pass over its fields, then those added since. A block
  // that is a built list's live block is written from the list; any other from the section's bytes.
  const uint32_t listIndicesSize = HeaderValue(kListIndicesSize);
  struct ListField {
    uint32_t field;
    uint32_t start;
    uint64_t length;  // 0: broken
    int64_t list;     // the built list whose live block this is, or -1
  };
  const ListLayout& layout = *m_pListLayout;
  const uint32_t copiedFields = std::min(m_nCopiedFields, fieldCount);
  uint8_t* const fields = m_pFields;
  size_t copiedLists = 0;
  for (uint32_t f = 0; f < copiedFields; ++f)
    copiedLists += ReadU32LE(fields + static_cast<size_t>(f) * kFieldRecordSize) == kTypeList;
  if (m_nListIndicesLeftBehind == listIndicesSize) {
    SetHeaderValue(kListIndicesSize, 0);
    m_pListLayout->Reset(0);
    m_nListIndicesLeftBehind = 0;
    return;
  }
  // The list part of Compact when every list field was added here, in one pass that packs the blocks
  // and re-points the fields. Each such field has a block of its own: the live block of its list,
  // whose elements are structs added to it (each struct is added to one list only) or adopted from
  // the plain bytes, or a block of the plain bytes. So the packed blocks take at most a count word
  // per field, a word per struct and twice the plain bytes. Should they still not fit (or that room
  // cannot be had), the fields are pointed back and false says so.
  auto packBuiltLists = [&]() -> bool {
    const uint64_t bound = std::min<uint64_t>(
        listIndicesSize, 4ull * m_builtListFields.size() + 4ull * structCount + 2ull * layout.RawSize());
    uint8_t* const packed = static_cast<uint8_t*>(SectionAlloc(bound ? bound : 1));
    if (!packed) return false;
    const std::unique_ptr<uint32_t[]> oldStarts(new uint32_t[m_builtListFields.size()]);
    const uint8_t* const listIndices = m_pListIndices;
    size_t moved = 0;
    uint32_t position = 0;
    bool fits = true;
    const BuiltListField* const builtFields = m_builtListFields.data();
    const size_t builtCount = m_builtListFields.size();
    for (size_t n = 0; n < builtCount; ++n) {
      // The records lie far apart, so each is a cache miss: they are asked for well ahead.
      if (n + kRecordsAhead < builtCount) {
        const uint32_t ahead = builtFields[n + kRecordsAhead].field;
        if (ahead < fieldCount) __builtin_prefetch(fields + static_cast<size_t>(ahead) * kFieldRecordSize, 1);
      }
      const BuiltListField& built = builtFields[n];
      if (built.field < copiedFields || built.field >= fieldCount) continue;
      uint8_t* const record = fields + static_cast<size_t>(built.field) * kFieldRecordSize;
      if (ReadU32LE(record) != kTypeList) continue;
      const uint32_t start = ReadU32LE(record + 8);
      uint32_t newStart = kNone;
      if (Fits(start, 4, listIndicesSize)) {
        const int64_t list = layout.IsLiveAt(built.list, start) ? built.list : layout.LiveListAt(start);
        const uint64_t length = 4 + 4ull * (list >= 0 ? layout.Count(static_cast<uint32_t>(list)) : ListWord(start));
        if (Fits(start, length, listIndicesSize)) {
          if (!Fits(position, length, bound)) {
            fits = false;
            break;
          }
          if (list >= 0) {
            layout.WriteLiveBlock(static_cast<uint32_t>(list), packed + position);
          } else {
            layout.CopyRange(listIndices, start, length, packed + position);
          }
          newStart = position;
          position += static_cast<uint32_t>(length);
        }
      }
      oldStarts[moved++] = start;
      WriteU32LE(record + 8, newStart);
    }
    if (!fits) {
      size_t n = 0;
      for (const BuiltListField& built : m_builtListFields) {
        if (n == moved) break;
        if (built.field < copiedFields || built.field >= fieldCount) continue;
        uint8_t* const record = fields + static_cast<size_t>(built.field) * kFieldRecordSize;
        if (ReadU32LE(record) == kTypeList) WriteU32LE(record + 8, oldStarts[n++]);
      }
      SectionFree(packed);
      return false;
    }
    SectionFree(m_pListIndices);
    m_pListIndices = packed;
    m_pListLayout->Reset(position);
    SetHeaderValue(kListIndicesSize, position);
    m_nListIndicesLeftBehind = 0;
    return true;
  };
  if (copiedLists == 0 && packBuiltLists()) return;
  const std::unique_ptr<ListField[]> listFields(new ListField[copiedLists + m_builtListFields.size()]);
  size_t listCount = 0;
  uint64_t packedListIndices = 0;
  // `made` is the list the field was made with, if any: most often still the one it points at.
  auto addListField = [&](uint32_t field, int64_t made) __attribute__((always_inline)) {
    const uint8_t* record = fields + static_cast<size_t>(field) * kFieldRecordSize;
    if (ReadU32LE(record) != kTypeList) return;
    const uint32_t start = ReadU32LE(record + 8);
    uint64_t length = 0;
    int64_t list = -1;
    if (Fits(start, 4, listIndicesSize)) {
      list = made >= 0 && layout.IsLiveAt(static_cast<uint32_t>(made), start) ? made : layout.LiveListAt(start);
      length = 4 + 4ull * (list >= 0 ? layout.Count(static_cast<uint32_t>(list)) : ListWord(start));
      if (!Fits(start, length, listIndicesSize)) length = 0;
    }
    packedListIndices += length;
    listFields[listCount++] = ListField{field, start, length, list};
  };
  for (uint32_t f = 0; f < copiedFields; ++f) addListField(f, -1);
  for (const BuiltListField& built : m_builtListFields) {
    if (built.field >= copiedFields && built.field < fieldCount) addListField(built.field, built.list);
  }
  if (packedListIndices > 0xFFFFFFFF) {
    // Left as it is; the write refuses a file past 4 GB.
  } else if (uint8_t* packed = static_cast<uint8_t*>(SectionAlloc(packedListIndices ? packedListIndices : 1))) {
    uint32_t position = 0;
    const uint8_t* const listIndices = m_pListIndices;
    for (size_t n = 0; n < listCount; ++n) {
      const ListField& list = listFields[n];
      uint8_t* record = fields + static_cast<size_t>(list.field) * kFieldRecordSize;
      if (list.length == 0) {
        WriteU32LE(record + 8, kNone);
        continue;
      }
      if (list.list >= 0) {
        layout.WriteLiveBlock(static_cast<uint32_t>(list.list), packed + position);
      } else {
        layout.CopyRange(listIndices, list.start, list.length, packed + position);
      }
      WriteU32LE(record + 8, position);
      position += static_cast<uint32_t>(list.length);
    }
    SectionFree(m_pListIndices);
    m_pListIndices = packed;
    m_pListLayout->Reset(position);
    SetHeaderValue(kListIndicesSize, position);
    m_nListIndicesLeftBehind = 0;
  }
}

bool CResGFF::WriteFile(const CExoString& aliasName, uint16_t resourceType) {
  if (!m_pHeader || !g_pExoBase || !g_pExoBase->Aliases) return false;
  const CExoString path = g_pExoBase->Aliases->ResolveFileName(aliasName, resourceType);
  if (path.IsEmpty()) return false;
  return WriteToPath(path);
}

bool CResGFF::WriteFile(const char* path) {
  if (!path || !*path) return false;
  return WriteToPath(CExoString(path));
}

namespace {

// The temporary file beside the target: the target's extension becomes "~" + extension, so its first
// three characters name no resource type and no directory rescan lists it.
std::string TemporaryPathFor(const std::string& target) {
  const size_t separator = target.find_last_of("\\/");
  const size_t dot = target.find_last_of('.');
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
    return target + ".~";
  return target.substr(0, dot) + ".~" + target.substr(dot + 1);
}

}  // namespace

bool CResGFF::WriteToPath(const CExoString& path) {
  if (!m_pHeader) return false;
  if (!MakeOwnedCopies()) return false;
  Compact();
  if (!FlattenLists()) return false;

  const uint32_t structCount = HeaderValue(kStructCount);
  const uint32_t fieldCount = HeaderValue(kFieldCount);
  const uint32_t labelCount = HeaderValue(kLabelCount);
  const uint64_t structOffset = kHeaderSize;
  const uint64_t fieldOffset = structOffset + 12ull * structCount;
  const uint64_t labelOffset = fieldOffset + 12ull * fieldCount;
  const uint64_t fieldDataOffset = labelOffset + 16ull * labelCount;
  const uint64_t fieldIndicesOffset = fieldDataOffset + HeaderValue(kFieldDataSize);
  const uint64_t listIndicesOffset = fieldIndicesOffset + HeaderValue(kFieldIndicesSize);
  if (listIndicesOffset + HeaderValue(kListIndicesSize) > 0xFFFFFFFF) return false;
  std::memcpy(m_pHeader + kVersionOffset, "V3.2", 4);
  SetHeaderValue(kStructOffset, static_cast<uint32_t>(structOffset));
  SetHeaderValue(kFieldOffset, static_cast<uint32_t>(fieldOffset));
  SetHeaderValue(kLabelOffset, static_cast<uint32_t>(labelOffset));
  SetHeaderValue(kFieldDataOffset, static_cast<uint32_t>(fieldDataOffset));
  SetHeaderValue(kFieldIndicesOffset, static_cast<uint32_t>(fieldIndicesOffset));
  SetHeaderValue(kListIndicesOffset, static_cast<uint32_t>(listIndicesOffset));

  const plat::sys::WritePiece sections[] = {
      {m_pHeader, kHeaderSize},
      {m_pStructs, 12ull * structCount},
      {m_pFields, 12ull * fieldCount},
      {m_pLabels, 16ull * labelCount},
      {m_pFieldData, HeaderValue(kFieldDataSize)},
      {m_pFieldIndices, HeaderValue(kFieldIndicesSize)},
      {m_pListIndices, HeaderValue(kListIndicesSize)},
  };

  const std::string target = path.Text();
  // A read-only target stays as it is, as when it could not be opened for writing.
  const uint32_t attributes = plat::sys::GetFileAttributes(target);
  if (attributes != plat::sys::kInvalidAttributes && (attributes & plat::sys::kAttrReadOnly)) return false;
  // A file that already holds these bytes is left as it is: its time stays, and a pass that
  // rewrites what it did not change leaves no trace.
  if (!plat::sys::WriteNeeded(target, sections, std::size(sections))) return true;
  const std::string temporary = TemporaryPathFor(target);
  bool whole;
  std::string hostTemporary;
  {
    const std::unique_ptr<plat::sys::File> file = plat::sys::File::Open(temporary, "wb");
    if (!file) return false;
    whole = GffWriteSections(*file, sections, std::size(sections)) && file->Flush() == 0;
    hostTemporary = file->HostPath();
  }
  if (whole) whole = ReplaceFile(hostTemporary, target);
  if (!whole) plat::sys::DeleteFile(temporary);
  return whole;
}

// ---- file output ----

namespace gff {
namespace {
WriteLimitHook g_writeLimitHook = nullptr;
int g_writeNumber = 0;
}  // namespace

void SetWriteLimitHookForTesting(WriteLimitHook hook) {
  g_writeLimitHook = hook;
  g_writeNumber = 0;
}

bool GffWriteSections(plat::sys::File& file, const plat::sys::WritePiece* sections, size_t count) {
  uint64_t wanted = 0;
  for (size_t n = 0; n < count; ++n) wanted += sections[n].size;
  if (!g_writeLimitHook) return file.WriteGathered(sections, count) == wanted;
  // The sections up to the first one the hook cuts short, that one as far as the hook allows.
  plat::sys::WritePiece allowed[8];
  size_t used = 0;
  bool cut = false;
  for (size_t n = 0; n < count && n < std::size(allowed) && !cut; ++n) {
    if (sections[n].size == 0) continue;
    const size_t limit = g_writeLimitHook(g_writeNumber++, sections[n].size);
    cut = limit < sections[n].size;
    allowed[used++] = plat::sys::WritePiece{sections[n].data, cut ? limit : sections[n].size};
  }
  return file.WriteGathered(allowed, used) == wanted && !cut;
}

bool ReplaceFile(const std::string& hostFrom, const std::string& to) {
  const std::string hostTo = plat::sys::ToHost(to);
  if (hostFrom.empty() || hostTo.empty()) return false;
  const HeldFile old = HoldReplacedFile(hostTo);
  const bool replaced = std::rename(hostFrom.c_str(), hostTo.c_str()) == 0;
  ReleaseReplacedFile(old, replaced);
  return replaced;
}

}  // namespace gff
