#include "exobase/resgff.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "exobase/exoresman.h"
#include "exobase/gfffieldlookup_internal.h"
#include "exobase/gfflabelcache_internal.h"
#include "exobase/gfflistlayout_internal.h"
#include "exobase/gffformat_internal.h"
#include "exobase/gffsectionmemory_internal.h"

using namespace gff;

CResGFF::CResGFF() { SetCallerOwned(true); }

CResGFF::CResGFF(uint16_t type, const char* fileType, const CResRef& resRef) {
  if (fileType) {
    for (int i = 0; i < 4 && fileType[i] != '\0'; ++i) m_szFileType[i] = fileType[i];
  }
  SetCallerOwned(true);
  // Read as a copy of its own: the object the key entry holds, a holder's or nobody's, stays as
  // it is, and no holder ever shares this one, which its owner deletes.
  if (g_pExoResMan && g_pExoResMan->DemandCopy(this, resRef, type)) m_bDemanded = true;
}

CResGFF::~CResGFF() {
  if (m_bViewing || m_bDemanded) ReleaseBinding();
  DropView();
  FreeOwned();
}

// Gives up the demand the constructor took.
void CResGFF::ReleaseBinding() {
  if (!m_bDemanded) return;
  m_bDemanded = false;
  DropView();
  Release();
}

// ---- after-read hook and the bounds check ----

bool CResGFF::CheckBounds(const uint8_t* data, uint32_t size) const {
  (void)data;
  if (size < kHeaderSize) return false;
  struct Section {
    uint32_t offsetField;
    uint32_t countField;
    uint32_t recordSize;
  };
  static const Section kSections[] = {
      {kStructOffset, kStructCount, kStructRecordSize},    {kFieldOffset, kFieldCount, kFieldRecordSize},
      {kLabelOffset, kLabelCount, kLabelSize},             {kFieldDataOffset, kFieldDataSize, 1},
      {kFieldIndicesOffset, kFieldIndicesSize, 1},         {kListIndicesOffset, kListIndicesSize, 1},
  };
  for (const Section& section : kSections) {
    const uint64_t offset = ReadU32LE(data + section.offsetField);
    const uint64_t count = ReadU32LE(data + section.countField);
    if (count != 0 && !Fits(offset, count * section.recordSize, size)) return false;
  }
  return true;
}

void CResGFF::SetUpView(uint8_t* data) {
  ForgetLists();
  m_plainStruct = PlainStruct();
  m_pFieldLookup.reset();
  m_pStructStates = nullptr;
  m_nStructStates = 0;
  m_nUnhintable = ~0ull;
  m_pHeader = data;
  auto sectionAt = [&](uint32_t offsetField, uint32_t countField) -> uint8_t* {
    return HeaderValue(countField) != 0 ? data + HeaderValue(offsetField) : nullptr;
  };
  m_pStructs = sectionAt(kStructOffset, kStructCount);
  m_pFields = sectionAt(kFieldOffset, kFieldCount);
  m_pLabels = sectionAt(kLabelOffset, kLabelCount);
  m_pFieldData = sectionAt(kFieldDataOffset, kFieldDataSize);
  m_pFieldIndices = sectionAt(kFieldIndicesOffset, kFieldIndicesSize);
  m_pListIndices = sectionAt(kListIndicesOffset, kListIndicesSize);
  m_nStructCapacity = m_nFieldCapacity = m_nLabelCapacity = 0;
  m_nFieldDataCapacity = m_nFieldIndicesCapacity = m_nListIndicesCapacity = 0;
  m_nFieldIndicesLeftBehind = m_nListIndicesLeftBehind = 0;
  m_bViewing = true;
  m_bLoaded = true;
}

void CResGFF::DropView() {
  ForgetLists();
  m_plainStruct = PlainStruct();
  m_pFieldLookup.reset();
  m_pStructStates = nullptr;
  m_nStructStates = 0;
  m_nUnhintable = ~0ull;
  if (!m_bViewing) return;
  m_pHeader = m_pStructs = m_pFields = m_pLabels = nullptr;
  m_pFieldData = m_pFieldIndices = m_pListIndices = nullptr;
  m_bViewing = false;
  m_bLoaded = false;
}

void CResGFF::FreeOwned() {
  if (m_bViewing) return;
  if (m_pListLayout) {
    // The layout's vectors hold at most twice the most they held: a list per field, and a block
    // per list and per element added (each element a struct of its own).
    const uint64_t fields = m_pHeader ? HeaderValue(kFieldCount) : 0;
    const uint64_t structs = m_pHeader ? HeaderValue(kStructCount) : 0;
    const uint64_t roomBound = 2 * sizeof(BuiltList) * fields + 2 * sizeof(ListBlock) * (fields + structs);
    KeepListLayout(std::move(m_pListLayout), roomBound);
  }
  SectionFree(m_pHeader);
  SectionFree(m_pStructs);
  SectionFree(m_pFields);
  SectionFree(m_pLabels);
  SectionFree(m_pFieldData);
  SectionFree(m_pFieldIndices);
  SectionFree(m_pListIndices);
  m_pHeader = m_pStructs = m_pFields = m_pLabels = nullptr;
  m_pFieldData = m_pFieldIndices = m_pListIndices = nullptr;
  m_nStructCapacity = m_nFieldCapacity = m_nLabelCapacity = 0;
  m_nFieldDataCapacity = m_nFieldIndicesCapacity = m_nListIndicesCapacity = 0;
  m_nFieldIndicesLeftBehind = m_nListIndicesLeftBehind = 0;
  m_nCopiedFields = 0;
  std::vector<BuiltListField>().swap(m_builtListFields);
  m_pListLayout.reset();
  m_pLabelCache.reset();
  m_bLoaded = false;
}

bool CResGFF::AfterRead() {
  uint8_t* data = static_cast<uint8_t*>(CRes::GetData());
  const uint32_t size = CRes::GetSize();
  if (!data) return false;
  DropView();
  FreeOwned();
  if (size >= 4 && std::memcmp(data, "BIC ", 4) == 0) {
    if (!ValidateBic(data, size)) {
      DropView();
      return false;
    }
    return true;
  }
  if (!CheckBounds(data, size)) return false;
  SetUpView(data);
  return true;
}

bool CResGFF::BeforeFree() {
  DropView();
  return true;
}

// ---- record access ----

bool CResGFF::StructRecord(uint32_t structIndex, uint32_t& id, uint32_t& data, uint32_t& fieldCount) const {
  if (!m_pHeader || !m_pStructs || structIndex >= HeaderValue(kStructCount)) return false;
  const uint8_t* record = m_pStructs + static_cast<size_t>(structIndex) * kStructRecordSize;
  id = ReadU32LE(record);
  data = ReadU32LE(record + 4);
  fieldCount = ReadU32LE(record + 8);
  return true;
}

bool CResGFF::FieldIndexOf(uint32_t structIndex, uint32_t n, uint32_t& fieldIndex) const {
  uint32_t id, data, count;
  if (!StructRecord(structIndex, id, data, count) || n >= count) return false;
  if (count == 1) {
    fieldIndex = data;
  } else {
    const uint64_t slot = static_cast<uint64_t>(data) + 4ull * n;
    if (!m_pFieldIndices || !Fits(slot, 4, HeaderValue(kFieldIndicesSize))) return false;
    fieldIndex = ReadU32LE(m_pFieldIndices + slot);
  }
  return fieldIndex < HeaderValue(kFieldCount);
}

bool CResGFF::FieldRecord(uint32_t fieldIndex, FieldRef& field) const {
  if (!m_pHeader || !m_pFields || fieldIndex >= HeaderValue(kFieldCount)) return false;
  const uint8_t* record = m_pFields + static_cast<size_t>(fieldIndex) * kFieldRecordSize;
  field.index = fieldIndex;
  field.type = ReadU32LE(record);
  field.data = ReadU32LE(record + 8);
  return true;
}

void CResGFF::ForgetLists() {
  for (ListMemo& memo : m_listMemo) memo.structIndex = ~0ull;
}

inline bool CResGFF::UsePlainStruct(uint32_t structIndex) const {
  return m_bViewing && (m_plainStruct.index == structIndex || LoadPlainStruct(structIndex));
}

bool CResGFF::LoadPlainStruct(uint32_t structIndex) const {
  if (!m_bViewing || !m_pHeader || !m_pStructs || structIndex >= HeaderValue(kStructCount)) return false;
  // A struct seen before needs only its state; the first visit checks it and its neighbours.
  if (HoldCheckedStruct(structIndex)) return true;
  if (m_pStructStates && m_pStructStates[structIndex] != kStructUnknown) return false;
  CheckStructs(structIndex);
  return HoldCheckedStruct(structIndex);
}

// Tries the field of the plain struct whose label was copied last, the one a walk over the fields
// asks for next.
inline bool CResGFF::MatchHintedField(uint32_t structIndex, uint64_t wantedLow, uint64_t wantedHigh,
                                      FieldRef& field) const {
  const PlainStruct& plain = m_plainStruct;
  if (plain.hinted != structIndex || m_labelCopy.low != wantedLow || m_labelCopy.high != wantedHigh) return false;
  field = {PlainFieldIndex(plain.position), plain.type, plain.data};
  return true;
}

// The first field of the struct whose 16-byte label equals the label cut to 16 and NUL-padded.
// A field with a label index outside the label section, or a broken field reference, ends the search.
// Labels are compared as two 64-bit words; the bounds of the struct's index block are checked once
// when the whole block fits, else slot by slot as the search reaches it.
inline bool CResGFF::FindField(const CResStruct* pStruct, const char* label, FieldRef& field) const {
  if (!pStruct || !label || !m_pHeader) return false;
  uint64_t wantedLow, wantedHigh;
  PackLabelWords(label, wantedLow, wantedHigh);
  return FindPackedField(pStruct->m_nStructIndex, wantedLow, wantedHigh, field);
}

// FindField with the label already in its 16-byte stored form.
bool CResGFF::FindPackedField(uint32_t structIndex, uint64_t wantedLow, uint64_t wantedHigh, FieldRef& field) const {
  if (UsePlainStruct(structIndex)) {
    // Every reference was checked and a label matches at most once: start where the caller
    // most likely is and go round once.
    PlainStruct& plain = m_plainStruct;
    if (MatchHintedField(structIndex, wantedLow, wantedHigh, field)) return true;
    const uint32_t count = plain.count;
    uint32_t position = plain.next < count ? plain.next : 0;
    for (uint32_t tried = 0; tried < count; ++tried) {
      const uint32_t fieldIndex = PlainFieldIndex(position);
      const uint8_t* record = m_pFields + static_cast<size_t>(fieldIndex) * kFieldRecordSize;
      const uint8_t* stored = m_pLabels + static_cast<size_t>(ReadU32LE(record + 4)) * kLabelSize;
      if (LabelIs(stored, wantedLow, wantedHigh)) {
        field.index = fieldIndex;
        field.type = ReadU32LE(record);
        field.data = ReadU32LE(record + 8);
        plain.next = position + 1;
        return true;
      }
      if (++position == count) position = 0;
    }
    return false;
  }
  if (!m_pHeader || !m_pStructs || structIndex >= HeaderValue(kStructCount)) return false;
  const uint8_t* structRecord = m_pStructs + static_cast<size_t>(structIndex) * kStructRecordSize;
  const uint32_t data = ReadU32LE(structRecord + 4);
  const uint32_t count = ReadU32LE(structRecord + 8);
  if (count == 0) return false;
  const uint32_t fieldCount = HeaderValue(kFieldCount);
  const uint32_t labelCount = HeaderValue(kLabelCount);
  if (!m_pLabels) return false;
  const uint32_t indicesSize = HeaderValue(kFieldIndicesSize);
  const bool wholeBlockFits = count == 1 || (m_pFieldIndices && Fits(data, 4ull * count, indicesSize));
  for (uint32_t n = 0; n < count; ++n) {
    uint32_t fieldIndex;
    if (count == 1) {
      fieldIndex = data;
    } else {
      const uint64_t slot = static_cast<uint64_t>(data) + 4ull * n;
      if (!wholeBlockFits && (!m_pFieldIndices || !Fits(slot, 4, indicesSize))) return false;
      fieldIndex = ReadU32LE(m_pFieldIndices + slot);
    }
    if (fieldIndex >= fieldCount) return false;
    const uint8_t* record = m_pFields + static_cast<size_t>(fieldIndex) * kFieldRecordSize;
    const uint32_t labelIndex = ReadU32LE(record + 4);
    if (labelIndex >= labelCount) return false;
    const uint8_t* stored = m_pLabels + static_cast<size_t>(labelIndex) * kLabelSize;
    if (LabelIs(stored, wantedLow, wantedHigh)) {
      field.index = fieldIndex;
      field.type = ReadU32LE(record);
      field.data = ReadU32LE(record + 8);
      return true;
    }
  }
  return false;
}

namespace {

// What checking a struct needs of the view, read once for a run of structs.
struct StructCheck {
  const uint8_t* fields;
  const uint8_t* labels;
  const uint8_t* fieldIndices;
  uint32_t fieldCount;
  uint32_t labelCount;
  uint32_t fieldIndicesSize;
  bool labelsDistinct;
  uint32_t* labelStamps;
};

// Whether the struct is plain (see gfffieldlookup_internal.h).
inline bool StructIsPlain(const StructCheck& check, uint32_t structIndex, uint32_t data, uint32_t count) {
  if (!check.labels || !check.fields) return false;
  if (count == 0) return true;
  if (count == 1) {
    // One field cannot repeat a label: plain when its references are sound.
    return data < check.fieldCount &&
           ReadU32LE(check.fields + static_cast<size_t>(data) * kFieldRecordSize + 4) < check.labelCount;
  }
  if (!check.labelsDistinct || !check.fieldIndices || !Fits(data, 4ull * count, check.fieldIndicesSize)) return false;
  const uint32_t stamp = structIndex + 1;  // below the struct count, so no wrap
  const uint8_t* slots = check.fieldIndices + data;
  for (uint32_t n = 0; n < count; ++n) {
    const uint32_t fieldIndex = ReadU32LE(slots + 4u * static_cast<size_t>(n));
    if (fieldIndex >= check.fieldCount) return false;
    const uint32_t labelIndex = ReadU32LE(check.fields + static_cast<size_t>(fieldIndex) * kFieldRecordSize + 4);
    if (labelIndex >= check.labelCount || check.labelStamps[labelIndex] == stamp) return false;
    check.labelStamps[labelIndex] = stamp;
  }
  return true;
}

// Bit n set, for a mask of label indices: an OR from a table takes fewer instructions than a shift.
constexpr auto kLabelBits = [] {
  std::array<uint64_t, 64> bits{};
  for (size_t n = 0; n < bits.size(); ++n) bits[n] = 1ull << n;
  return bits;
}();

// Whether every 32-bit word of the section is below `limit` (at most 2^31). Sixteen words a step,
// as four vectors: a word is at least `limit` exactly when, its top bit flipped, it is greater
// than limit - 1 flipped, as signed words. Of the words left over, one below 2^31 is below
// `limit` exactly when word - limit has its top bit set.
bool WordsBelow(const uint8_t* words, uint32_t size, uint32_t limit) {
  typedef uint32_t Words __attribute__((vector_size(16)));
  typedef int32_t SignedWords __attribute__((vector_size(16)));
  if (limit == 0 || limit > 0x80000000u) return size < 4 && limit <= 0x80000000u;
  const uint32_t count = size / 4;
  uint32_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    const SignedWords greatest = SignedWords{} + static_cast<int32_t>((limit - 1) ^ 0x80000000u);
    const Words flip = Words{} + 0x80000000u;
    auto atLimit = [&](const uint8_t* at) {
      Words vector;
      std::memcpy(&vector, at, sizeof vector);
      return reinterpret_cast<Words>(reinterpret_cast<SignedWords>(vector ^ flip) > greatest);
    };
    Words over = {};
    const uint8_t* at = words;
    for (const uint8_t* const end = words + 64 * static_cast<size_t>(count / 16); at != end; at += 64) {
      over |= (atLimit(at) | atLimit(at + 16)) | (atLimit(at + 32) | atLimit(at + 48));
    }
    n = count / 16 * 16;
    for (int lane = 0; lane < 4; ++lane) {
      if (over[lane] != 0) return false;
    }
  }
  uint32_t ored = 0, differences = 0xFFFFFFFF;
  for (; n < count; ++n) {
    const uint32_t word = ReadU32LE(words + 4u * static_cast<size_t>(n));
    ored |= word;
    differences &= word - limit;
  }
  return (ored & 0x80000000u) == 0 && (differences & 0x80000000u) != 0;
}

// Whether every field record's label index is below `limit` (at most 256). The aligned 16-byte
// chunks of the records are folded by their place in a 48-byte period, four records, into the
// greatest byte at each place, three vectors a period; then the greatest bytes of a label index
// are looked at. The records at either end, whose label indices may lie partly outside the
// chunks, are read one by one.
bool LabelIndicesBelow(const uint8_t* fields, uint32_t fieldCount, uint32_t limit) {
  typedef uint8_t Bytes __attribute__((vector_size(16)));
  constexpr size_t kChunk = sizeof(Bytes), kPeriod = 3 * kChunk;
  const size_t size = static_cast<size_t>(fieldCount) * kFieldRecordSize;
  const size_t head = (kChunk - reinterpret_cast<uintptr_t>(fields) % kChunk) % kChunk;
  const size_t chunks = size > head ? (size - head) / kChunk : 0;
  const Bytes* const aligned = static_cast<const Bytes*>(__builtin_assume_aligned(fields + head, kChunk));
  auto fold = [](Bytes& greatest, Bytes bytes) { greatest = greatest > bytes ? greatest : bytes; };
  // Four periods a step, each chunk into its own vector, so that no chunk waits on another.
  constexpr size_t kStep = 12;
  Bytes greatest[kStep] = {};
  const Bytes* chunk = aligned;
  for (const Bytes* const end = aligned + chunks / kStep * kStep; chunk != end; chunk += kStep) {
#pragma GCC unroll 12
    for (size_t n = 0; n < kStep; ++n) fold(greatest[n], chunk[n]);
  }
  for (size_t n = 0; n < chunks % kStep; ++n) fold(greatest[n], chunk[n]);
  for (size_t n = 3; n < kStep; ++n) fold(greatest[n % 3], greatest[n]);
  uint8_t bytes[kPeriod];
  std::memcpy(bytes, greatest, kPeriod);
  bool below = true;
  for (size_t n = 0; n < kPeriod; ++n) {
    const size_t place = (head + n) % kFieldRecordSize;  // where the byte lies in its record
    if (place == 4) below = below && bytes[n] < limit;
    else if (place > 4 && place < 8) below = below && bytes[n] == 0;
  }
  for (const uint32_t n : {0u, 1u, fieldCount - 2, fieldCount - 1}) {
    if (n < fieldCount) below = below && ReadU32LE(fields + static_cast<size_t>(n) * kFieldRecordSize + 4) < limit;
  }
  return below;
}

// Whether a mask not seen before for structs of `count` fields has a bit per field; remembered
// when it has.
[[gnu::noinline]] bool VerifyMask(uint64_t mask, uint32_t count, uint64_t* verifiedMasks) {
  if (std::popcount(mask) != static_cast<int>(count)) return false;
  verifiedMasks[count] = mask;
  return true;
}

// Whether every struct of the run is plain, in a file whose labels are distinct and at most 64,
// whose field indices and label indices are all in range: a struct's label indices then go into
// one 64-bit mask, and they are distinct exactly when the mask has a bit per field. False when
// any struct is not plain. Out of line, the loop keeps its words in registers.
[[gnu::noinline]] bool RunIsPlain(const StructCheck& check, const uint8_t* records, uint32_t runLength,
                                  uint64_t* verifiedMasks) {
  // Copied, so that the stores of new masks do not make the compiler read them again.
  const uint8_t* const labelIndices = check.fields + 4;
  const uint8_t* const fieldIndices = check.fieldIndices;
  const uint64_t fieldIndicesWords = check.fieldIndicesSize / 4;
  auto labelIndex = [&](uint32_t fieldIndex) {
    return ReadU32LE(labelIndices + static_cast<size_t>(fieldIndex) * kFieldRecordSize);
  };
  auto labelBit = [&](const uint8_t* slot) { return kLabelBits[labelIndex(ReadU32LE(slot))]; };
  // The fields of two or four slots; an OR takes a field twice at no harm.
  auto pairBits = [&](const uint8_t* slots) { return labelBit(slots) | labelBit(slots + 4); };
  auto quadBits = [&](const uint8_t* slots) { return pairBits(slots) | pairBits(slots + 8); };
  const uint8_t* const end = records + static_cast<size_t>(runLength) * kStructRecordSize;
  // A record's data word and field count, read as one word with the count on top, are below this
  // exactly for a struct of no fields, or of one field whose index is in range.
  const uint64_t plainBelowTwo = (1ull << 32) + check.fieldCount;
  for (const uint8_t* record = records; record != end; record += kStructRecordSize) {
    uint64_t countAndData;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&countAndData, record + 4, 8);
    } else {
      countAndData = static_cast<uint64_t>(ReadU32LE(record + 8)) << 32 | ReadU32LE(record + 4);
    }
    if (countAndData < plainBelowTwo) continue;
    const uint32_t data = ReadU32LE(record + 4);
    const uint32_t count = ReadU32LE(record + 8);
    if (count - 2 <= 62) {  // 2 to 64
      // A block at a word boundary holds only words checked to be field indices. Rotated, an end
      // off a word boundary is above every word count.
      const uint64_t blockEnd = data + 4ull * count;
      if (std::rotr(blockEnd, 2) > fieldIndicesWords) return false;
      const uint8_t* const slotsEnd = fieldIndices + blockEnd;
      // Pairs or quads of slots from either end of the block, and quads between them; the ones at
      // the ends may overlap the others.
      const uint8_t* const slots = fieldIndices + data;
      uint64_t mask = pairBits(slotsEnd - 8);
      if (count > 4) {
        const uint8_t* const lastQuad = slotsEnd - 16;
        mask |= quadBits(slots) | pairBits(lastQuad);
        for (const uint8_t* quad = slots + 16; quad < lastQuad; quad += 16) mask |= quadBits(quad);
      } else if (count > 2) {
        mask |= pairBits(slots);
      }
      // Structs of one kind give the same mask: it is looked at once.
      if (mask != verifiedMasks[count] && !VerifyMask(mask, count, verifiedMasks)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

// Checks the unchecked structs in the run of kStructRun around `structIndex`: a walk visits
// structs mostly in the order they are stored, and one loop over them costs less than a call for
// each.
void CResGFF::CheckStructs(uint32_t structIndex) const {
  const uint32_t structCount = HeaderValue(kStructCount);
  const uint32_t labelCount = HeaderValue(kLabelCount);
  if (!m_pFieldLookup) {
    m_pFieldLookup = std::make_unique<FieldLookup>();
    FieldLookup& lookup = *m_pFieldLookup;
    lookup.structState.assign(structCount, kStructUnknown);
    m_pStructStates = lookup.structState.data();
    m_nStructStates = structCount;
    if (m_pLabels) {
      std::vector<std::pair<uint64_t, uint64_t>> labels(labelCount);
      bool padded = true;
      for (uint32_t n = 0; n < labelCount; ++n) {
        std::memcpy(&labels[n].first, m_pLabels + static_cast<size_t>(n) * kLabelSize, 8);
        std::memcpy(&labels[n].second, m_pLabels + static_cast<size_t>(n) * kLabelSize + 8, 8);
        uint64_t low = labels[n].first, high = labels[n].second;
        CutLabelWords(low, high);
        padded = padded && low == labels[n].first && high == labels[n].second;
      }
      m_nUnhintable = padded ? 0 : ~0ull;
      std::sort(labels.begin(), labels.end());
      lookup.labelsDistinct = std::adjacent_find(labels.begin(), labels.end()) == labels.end();
      if (lookup.labelsDistinct) lookup.labelStamps.assign(labelCount, 0);
      lookup.runsByMask = lookup.labelsDistinct && labelCount <= 64 && m_pFields &&
                          LabelIndicesBelow(m_pFields, HeaderValue(kFieldCount), labelCount) &&
                          WordsBelow(m_pFieldIndices, HeaderValue(kFieldIndicesSize), HeaderValue(kFieldCount));
    }
  }
  FieldLookup& lookup = *m_pFieldLookup;
  const StructCheck check = {m_pFields,   m_pLabels, m_pFieldIndices, HeaderValue(kFieldCount), labelCount,
                             HeaderValue(kFieldIndicesSize), lookup.labelsDistinct, lookup.labelStamps.data()};
  const uint32_t first = structIndex & ~(FieldLookup::kStructRun - 1);
  const uint32_t end = structCount - first < FieldLookup::kStructRun ? structCount : first + FieldLookup::kStructRun;
  uint8_t* states = lookup.structState.data();
  const uint8_t* structs = m_pStructs;
  if (lookup.runsByMask &&
      RunIsPlain(check, structs + static_cast<size_t>(first) * kStructRecordSize, end - first, lookup.verifiedMasks)) {
    std::memset(states + first, kStructPlain, end - first);
    return;
  }
  for (uint32_t n = first; n < end; ++n) {
    if (states[n] != kStructUnknown) continue;
    const uint8_t* record = structs + static_cast<size_t>(n) * kStructRecordSize;
    states[n] = StructIsPlain(check, n, ReadU32LE(record + 4), ReadU32LE(record + 8)) ? kStructPlain : kStructScan;
  }
}

bool CResGFF::FindFieldOfTypeChecked(const CResStruct* pStruct, const char* label, uint32_t type,
                                     FieldRef& field) const {
  return FindField(pStruct, label, field) && field.type == type;
}

bool CResGFF::FindPackedFieldOfType(uint32_t structIndex, uint64_t wantedLow, uint64_t wantedHigh, uint32_t type,
                                    FieldRef& field) const {
  return m_pHeader && FindPackedField(structIndex, wantedLow, wantedHigh, field) && field.type == type;
}

bool CResGFF::FindRawFieldOfType(uint32_t structIndex, uint64_t rawLow, uint64_t rawHigh, uint32_t type,
                                 FieldRef& field) const {
  CutLabelWords(rawLow, rawHigh);
  return FindPackedFieldOfType(structIndex, rawLow, rawHigh, type, field);
}

// A hinted list is remembered here without a further call; any other is left to GetCutList, kept
// out of line so that this path saves fewer registers.
bool CResGFF::GetRawList(CResList* pList, uint32_t structIndex, uint64_t rawLow, uint64_t rawHigh, bool hinted) {
  if (!hinted) return GetCutList(pList, structIndex, rawLow, rawHigh);
  // A hinted field is the view's, which remembers every list found.
  if (!RememberList(structIndex, rawLow, rawHigh, m_plainStruct.data)) return false;
  pList->m_nStructIndex = structIndex;
  std::memcpy(pList->m_szLabel, &rawLow, 8);
  std::memcpy(pList->m_szLabel + 8, &rawHigh, 8);
  return true;
}

[[gnu::noinline]] bool CResGFF::GetCutList(CResList* pList, uint32_t structIndex, uint64_t rawLow, uint64_t rawHigh) {
  CutLabelWords(rawLow, rawHigh);
  FieldRef field;
  uint32_t count;
  if (!FindPackedList(structIndex, rawLow, rawHigh, field, count)) return false;
  pList->m_nStructIndex = structIndex;
  std::memcpy(pList->m_szLabel, &rawLow, 8);
  std::memcpy(pList->m_szLabel + 8, &rawHigh, 8);
  return true;
}

// ---- structure queries ----

bool CResGFF::GetTopLevelStruct(CResStruct* pStruct) {
  if (!pStruct) return false;
  pStruct->m_nStructIndex = 0;
  return true;
}

uint32_t CResGFF::GetStructID(const CResStruct* pStruct) {
  uint32_t id, data, count;
  if (!pStruct || !StructRecord(pStruct->m_nStructIndex, id, data, count)) return kNone;
  return id;
}

uint32_t CResGFF::GetFieldCountChecked(uint32_t structIndex) {
  // A walk asks for the count first: the struct is then at hand for its fields.
  if (UsePlainStruct(structIndex)) return m_plainStruct.count;
  uint32_t id, data, count;
  if (!StructRecord(structIndex, id, data, count)) return kNone;
  // A count whose block of field indices runs past the section reads as no fields, as a list whose
  // count claims more elements than the list indices hold reads as empty: a walk over 0..count
  // never loops over billions of fields that cannot exist.
  if (count > 1 && (!m_pFieldIndices || !Fits(data, 4ull * count, HeaderValue(kFieldIndicesSize)))) return 0;
  return count;
}

uint32_t CResGFF::GetFieldTypeChecked(uint32_t structIndex, const char* label, uint32_t fieldIndex) {
  FieldRef field;
  if (label) {
    const CResStruct handle = {structIndex};
    return FindField(&handle, label, field) ? field.type : kNone;
  }
  if (UsePlainStruct(structIndex)) {
    if (fieldIndex >= m_plainStruct.count) return kNone;
    return ReadU32LE(m_pFields + static_cast<size_t>(PlainFieldIndex(fieldIndex)) * kFieldRecordSize);
  }
  uint32_t index;
  if (!FieldIndexOf(structIndex, fieldIndex, index) || !FieldRecord(index, field)) return kNone;
  return field.type;
}

const char* CResGFF::GetFieldLabelChecked(uint32_t structIndex, uint32_t fieldIndex) {
  if (UsePlainStruct(structIndex)) return PlainFieldLabel(fieldIndex);
  uint32_t index;
  if (!FieldIndexOf(structIndex, fieldIndex, index)) return nullptr;
  const uint32_t labelIndex = ReadU32LE(m_pFields + static_cast<size_t>(index) * kFieldRecordSize + 4);
  if (!m_pLabels || labelIndex >= HeaderValue(kLabelCount)) return nullptr;
  m_plainStruct.hinted = ~0ull;  // the copy is no longer the hinted field's label
  return CopyLabel(m_pLabels + static_cast<size_t>(labelIndex) * kLabelSize);
}

// ---- values in the field data ----

// GetLocString finds the field inline (resgff.h) and reads the value here; the readers of the other
// values are inline there.

bool CResGFF::ReadLocString(uint32_t data, CExoLocString& result) const {
  const uint8_t* value;
  uint64_t room;
  if (!FieldDataRoom(data, value, room) || room < 4) return false;
  const uint32_t declared = ReadU32LE(value);
  if (declared < 8 || 4ull + declared > room) return false;
  const uint8_t* cursor = value + 12;
  const uint8_t* const end = value + 4 + declared;
  const uint32_t stringCount = ReadU32LE(value + 8);
  result.StrRef = ReadU32LE(value + 4);
  for (uint32_t left = stringCount; left != 0; --left) {
    if (end - cursor < 8) return false;
    const uint32_t id = ReadU32LE(cursor);
    const uint32_t length = ReadU32LE(cursor + 4);
    const uint8_t* text = cursor + 8;
    if (length > static_cast<uint64_t>(end - text)) return false;
    // A length past the int range gives an empty text, as the constructor takes no negative length.
    result.AddStringBytes(static_cast<int>(id / 2), reinterpret_cast<const char*>(text), static_cast<int>(length),
                          static_cast<uint8_t>(id % 2));
    cursor = text + length;
  }
  return cursor == end;
}

uint32_t CResGFF::GetDataLength(const CResStruct* pStruct, const char* label, bool& found) {
  found = false;
  FieldRef field;
  const uint8_t* bytes;
  uint32_t length;
  if (!FindFieldOfType(pStruct, label, kTypeBinary, field) || !SizedValue(field.data, bytes, length)) return 0;
  found = true;
  return length;
}

// ---- structs and lists ----

// The lists remembered while viewing are not looked at here: the inline paths have tried them.
bool CResGFF::FindList(const CResList* pList, FieldRef& field, uint32_t& count) const {
  if (!pList) return false;
  // The handle's label as the stored form: cut at its first NUL (or after 16) and NUL-padded.
  uint64_t wantedLow, wantedHigh;
  PackHandleLabel(pList->m_szLabel, wantedLow, wantedHigh);
  return FindPackedList(pList->m_nStructIndex, wantedLow, wantedHigh, field, count);
}

bool CResGFF::FindPackedList(uint32_t structIndex, uint64_t wantedLow, uint64_t wantedHigh, FieldRef& field,
                             uint32_t& count) const {
  if (!FindPackedField(structIndex, wantedLow, wantedHigh, field) || field.type != kTypeList) return false;
  return CountList(structIndex, wantedLow, wantedHigh, field, count);
}

bool CResGFF::CountList(uint32_t structIndex, uint64_t labelLow, uint64_t labelHigh, const FieldRef& field,
                        uint32_t& count) const {
  if (m_bViewing) {
    if (!RememberList(structIndex, labelLow, labelHigh, field.data)) return false;
    count = ListWord(field.data);
    return true;
  }
  if (!m_pListIndices || !Fits(field.data, 4, HeaderValue(kListIndicesSize))) return false;
  count = ListWord(field.data);
  return true;
}

// A list whose count claims more elements than the list indices hold reads as empty, so callers
// that walk 0..count never loop over elements that cannot exist.
bool CResGFF::FindWholeList(const CResList* pList, FieldRef& field, uint32_t& count) const {
  if (!FindList(pList, field, count)) return false;
  return Fits(static_cast<uint64_t>(field.data) + 4, 4ull * count, HeaderValue(kListIndicesSize));
}

uint32_t CResGFF::GetListCountChecked(const CResList* pList) {
  FieldRef field;
  uint32_t count;
  return FindWholeList(pList, field, count) ? count : 0;
}

bool CResGFF::GetListElementChecked(CResStruct* pElement, const CResList* pList, uint32_t index) {
  FieldRef field;
  uint32_t count;
  if (!pElement || !FindWholeList(pList, field, count) || index >= count) return false;
  const uint64_t slot = static_cast<uint64_t>(field.data) + 4ull * (static_cast<uint64_t>(index) + 1);
  if (!Fits(slot, 4, HeaderValue(kListIndicesSize))) return false;
  const uint32_t structIndex = ListWord(slot);
  if (structIndex >= HeaderValue(kStructCount)) return false;
  pElement->m_nStructIndex = structIndex;
  return true;
}
