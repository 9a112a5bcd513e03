#pragma once
// The common cases of adding a field and a list element while building: inline in the writer's
// adding operations and in the simple setters and AddListElement of resgff.h, which include it.
#include "exobase/gffformat_internal.h"
#include "exobase/gfflabelcache_internal.h"
#include "exobase/gfflistlayout_internal.h"
#include "exobase/gffwords_internal.h"
#include "exobase/resgff.h"

// The common case of AddPackedField, inline: owned copies, a remembered label and room left in the
// sections touched; with `mayMove` false, also a struct's block of field indices that grows in place
// (moving it calls a copy, whose spills the setters would pay for every field). False when it does
// not apply, with nothing changed; AddPackedField then does the same with every check.
[[gnu::always_inline]] inline bool CResGFF::AddPackedFieldFast(uint32_t structIndex, uint64_t low, uint64_t high,
                                                               uint32_t slot, uint32_t type, uint32_t data,
                                                               uint32_t& fieldIndex, uint32_t& labelIndex,
                                                               bool mayMove) {
  // Only owned copies have a label cache: none with no file yet and while viewing
  // (CopyViewIntoOwned makes it last, FreeOwned drops it).
  gff::LabelCache* const cache = m_pLabelCache.get();
  if (!cache) return false;
  uint8_t* const header = m_pHeader;
  if (structIndex >= gff::ReadU32LE(header + gff::kStructCount)) return false;
  const uint32_t fieldCount = gff::ReadU32LE(header + gff::kFieldCount);
  if (fieldCount >= m_nFieldCapacity) return false;
  uint32_t label;
  if (!cache->FindForField(low, high, slot, fieldCount, label)) return false;
  // The record goes into the room past the last field at once, which frees its registers; it
  // becomes part of the file only with the count below.
  uint8_t* const record = m_pFields + static_cast<size_t>(fieldCount) * gff::kFieldRecordSize;
  gff::WriteU32LE(record, type);
  gff::WriteU32LE(record + 4, label);
  gff::WriteU32LE(record + 8, data);
  uint8_t* const structRecord = m_pStructs + static_cast<size_t>(structIndex) * gff::kStructRecordSize;
  const uint32_t structData = gff::ReadU32LE(structRecord + 4);
  const uint32_t structFields = gff::ReadU32LE(structRecord + 8);
  // A struct of one field holds the field's index; one of two gets a new block at the end; a
  // longer one grows in place when it is the last block, else moves to the end. The tests are in
  // 64 bits, so that they also turn away field counts that would wrap.
  if (structFields == 0) {
    gff::WriteU32LE(structRecord + 4, fieldCount);
  } else {
    const uint64_t used = gff::ReadU32LE(header + gff::kFieldIndicesSize);
    uint8_t* const indices = m_pFieldIndices;
    if (structFields == 1) {
      if (used + 8 >= m_nFieldIndicesCapacity) return false;
      gff::WriteU32LE(indices + used, structData);
      gff::WriteU32LE(indices + used + 4, fieldCount);
      gff::WriteU32LE(header + gff::kFieldIndicesSize, static_cast<uint32_t>(used + 8));
      gff::WriteU32LE(structRecord + 4, static_cast<uint32_t>(used));
    } else {
      const uint64_t oldSize = 4ull * structFields;
      if (structData + oldSize == used) [[likely]] {
        if (used + 4 >= m_nFieldIndicesCapacity) return false;
        gff::WriteU32LE(indices + used, fieldCount);
        gff::WriteU32LE(header + gff::kFieldIndicesSize, static_cast<uint32_t>(used + 4));
      } else {
        if (!mayMove || structData + oldSize > used || used + oldSize + 4 >= m_nFieldIndicesCapacity) return false;
        gff::CopyShortBytes(indices + used, indices + structData, oldSize);
        m_nFieldIndicesLeftBehind += static_cast<uint32_t>(oldSize);
        gff::WriteU32LE(indices + used + oldSize, fieldCount);
        gff::WriteU32LE(header + gff::kFieldIndicesSize, static_cast<uint32_t>(used + oldSize + 4));
        gff::WriteU32LE(structRecord + 4, static_cast<uint32_t>(used));
      }
    }
  }
  gff::WriteU32LE(header + gff::kFieldCount, fieldCount + 1);
  gff::WriteU32LE(structRecord + 8, structFields + 1);
  fieldIndex = fieldCount;
  labelIndex = label;
  return true;
}

// A handle whose list was remembered, with that list's live block where its field points and room
// left everywhere. The handle's raw label bytes are looked up: the remembered labels are in the
// stored form, so a match means the handle holds that form too. An entry holding a list of the
// layout is one of a list field (an empty one holds none), so only the field's data is read.
[[gnu::always_inline]] inline bool CResGFF::AddListElementFast(const CResList* pList, uint32_t structId,
                                                               uint32_t& element) {
  const uint32_t structCapacity = m_nStructCapacity;  // 0 unless owned, as the field capacity
  if (structCapacity == 0) return false;
  uint8_t* const header = m_pHeader;
  const uint32_t structCount = gff::ReadU32LE(header + gff::kStructCount);
  if (structCount >= structCapacity) return false;
  uint64_t low, high;
  std::memcpy(&low, pList->m_szLabel, 8);
  std::memcpy(&high, pList->m_szLabel + 8, 8);
  const gff::LabelCache::ListEntry* entry = m_pLabelCache->KeyedList(pList->m_nStructIndex, low, high);
  if (!entry) return false;
  gff::ListLayout& layout = *m_pListLayout;
  const uint32_t list = entry->layoutList;
  if (!layout.HasList(list)) return false;
  uint8_t* const fieldData = m_pFields + static_cast<size_t>(entry->fieldIndex) * gff::kFieldRecordSize + 8;
  const uint32_t start = gff::ReadU32LE(fieldData);
  uint32_t newStart, newCount;
  if (!layout.TryAppend(list, structCount, start, gff::ReadU32LE(header + gff::kListIndicesSize), m_nListIndicesCapacity,
                        newStart, newCount))
    return false;
  uint8_t* const record = m_pStructs + static_cast<size_t>(structCount) * gff::kStructRecordSize;
  gff::WriteU32LE(record, structId);
  gff::WriteU32LE(record + 4, gff::kNone);
  gff::WriteU32LE(record + 8, 0);
  gff::WriteU32LE(header + gff::kStructCount, structCount + 1);
  gff::WriteU32LE(header + gff::kListIndicesSize, newStart + 4 + 4 * newCount);
  if (newStart != start) {
    m_nListIndicesLeftBehind += 4 * newCount;
    gff::WriteU32LE(fieldData, newStart);
  }
  element = structCount;
  return true;
}
