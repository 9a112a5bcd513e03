#pragma once
// The fixed layout of GFF files, shared by the reader and the writer (words, the header, record sizes,
// label packing and short copies are in gffwords_internal.h).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "exobase/gffwords_internal.h"

namespace gff {

// Field type ids.
enum : uint32_t {
  kTypeByte = 0,
  kTypeChar = 1,
  kTypeWord = 2,
  kTypeShort = 3,
  kTypeDword = 4,
  kTypeInt = 5,
  kTypeDword64 = 6,
  kTypeInt64 = 7,
  kTypeFloat = 8,
  kTypeDouble = 9,
  kTypeExoString = 10,
  kTypeResRef = 11,
  kTypeLocString = 12,
  kTypeBinary = 13,
  kTypeStruct = 14,
  kTypeList = 15,
};

// True when [offset, offset + length) lies inside a block of `size` bytes; computed in 64 bits.
inline bool Fits(uint64_t offset, uint64_t length, uint64_t size) { return offset + length <= size; }

}  // namespace gff

// Header and list-word access of the reader and writer, inline for both.
#include "exobase/gfflistlayout_internal.h"
#include "exobase/resgff.h"

inline uint32_t CResGFF::HeaderValue(uint32_t offset) const { return gff::ReadU32LE(m_pHeader + offset); }

inline void CResGFF::SetHeaderValue(uint32_t offset, uint32_t value) { gff::WriteU32LE(m_pHeader + offset, value); }

inline uint32_t CResGFF::ListWord(uint64_t offset) const {
  if (!m_pListLayout || offset + 4 <= m_pListLayout->RawSize()) return gff::ReadU32LE(m_pListIndices + offset);
  return m_pListLayout->WordAt(m_pListIndices, offset);
}

inline bool CResGFF::MakeOwnedCopies() { return (m_pHeader && !m_bViewing) || CopyViewIntoOwned(); }
