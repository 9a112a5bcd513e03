#pragma once
// The list indices of a GFF being built, kept so that growing a list costs no copy of it.
//
// The section reads exactly as if every block had been copied as the file format's growth rules
// say: the bytes as read (or as last compacted) come first, then blocks in the order they were
// placed. A block is a list's count word and that many element words; a block that was left
// behind by a move keeps the count it had, and its elements are the first ones of its list,
// since elements are only ever appended. Only the file write turns this back into bytes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "exobase/gffwords_internal.h"

namespace gff {

struct ListBlock {
  uint32_t start;  // offset in the section
  uint32_t list;   // index into ListLayout::lists
  uint32_t count;  // elements in this block
};

// A list's elements (struct indices) are `count` words of the layout's pool from `first` on; a
// full list moves to a run of twice its room at the pool's end, so lists cost no allocation each.
struct BuiltList {
  uint64_t first;
  uint32_t count;
  uint32_t room;
  uint32_t liveBlock;  // the block its field points at
};

class ListLayout {
 public:
  // Bytes of the section held as plain bytes, in front of every block.
  uint32_t RawSize() const { return m_rawSize; }
  bool HasBlocks() const { return m_blockCount != 0; }
  size_t ListCount() const { return m_listCount; }

  // The word at `offset`; offset + 4 must lie inside the section. Reads past the plain bytes
  // may fall across blocks at any alignment.
  uint32_t WordAt(const uint8_t* raw, uint64_t offset) const;
  // Copies `length` bytes of the section from `offset` on.
  void CopyRange(const uint8_t* raw, uint64_t offset, uint64_t length, uint8_t* out) const;

  // The list whose live block starts at `offset`, or -1.
  int64_t LiveListAt(uint64_t offset) const;
  bool HasList(uint32_t list) const { return list < m_listCount; }
  // Whether the list's live block starts at `offset` (what LiveListAt(offset) == list says).
  bool IsLiveAt(uint32_t list, uint64_t offset) const {
    if (list >= m_listCount) return false;
    const uint32_t live = m_lists[list].liveBlock;
    return live != kNoBlock && m_blocks[live].start == offset;
  }
  // The elements of the list, which its live block holds all of.
  uint32_t Count(uint32_t list) const { return m_lists[list].count; }
  // Writes the list's live block as the section holds it: the count, then the elements.
  void WriteLiveBlock(uint32_t list, uint8_t* out) const {
    const BuiltList& built = m_lists[list];
    WriteU32LE(out, built.count);
    if (built.count == 0) return;
    const uint32_t* elements = m_pool.get() + built.first;
    if constexpr (std::endian::native == std::endian::little) {
      const size_t bytes = 4 * static_cast<size_t>(built.count);
      if (bytes > 16) {
        std::memcpy(out + 4, elements, bytes);
      } else if (bytes >= 8) {
        // Most lists are this short: two overlapping words in place of a call.
        const uint8_t* const from = reinterpret_cast<const uint8_t*>(elements);
        uint64_t first, last;
        std::memcpy(&first, from, 8);
        std::memcpy(&last, from + bytes - 8, 8);
        std::memcpy(out + 4, &first, 8);
        std::memcpy(out + 4 + bytes - 8, &last, 8);
      } else {
        std::memcpy(out + 4, elements, 4);
      }
    } else {
      for (uint32_t n = 0; n < built.count; ++n) WriteU32LE(out + 4 + 4 * static_cast<size_t>(n), elements[n]);
    }
  }
  // A new list holding `count` elements read from the section at `offset` + 4.
  uint32_t AdoptList(const uint8_t* raw, uint64_t offset, uint32_t count);
  // A new empty list whose first block is placed at `start`, with room for the two elements a
  // list's first growth would give it.
  [[gnu::always_inline]] uint32_t NewList(uint32_t start) {
    if (m_listCount == m_listRoom || m_blockCount == m_blockRoom || m_poolUsed + 2 > m_poolRoom) [[unlikely]]
      return NewListGrowing(start);
    const uint32_t list = static_cast<uint32_t>(m_listCount++);
    m_lists[list] = BuiltList{m_poolUsed, 0, 2, m_blockCount};
    m_poolUsed += 2;
    m_blocks[m_blockCount++] = ListBlock{start, list, 0};
    return list;
  }
  // Appends `element` to the list. Its live block grows in place when it is the last block and
  // begins at `start`; otherwise a new block holding every element begins at `start`, the end
  // of the section, and the old one stays behind as it was.
  [[gnu::always_inline]] void Append(uint32_t list, uint32_t element, uint32_t start) {
    BuiltList& built = m_lists[list];
    if (built.count == built.room) Grow(built);
    m_pool[built.first + built.count] = element;
    const uint32_t count = ++built.count;
    if (built.liveBlock + uint64_t{1} == m_blockCount && m_blocks[built.liveBlock].start == start) {
      m_blocks[built.liveBlock].count = count;
      return;
    }
    built.liveBlock = m_blockCount;
    if (m_blockCount == m_blockRoom) GrowBlocks();
    m_blocks[m_blockCount++] = ListBlock{start, list, count};
  }
  // Append for a list whose live block starts at `start`, in a section of `used` bytes, done at
  // once where it is simple: the block grows in place when it is the last one, else a copy with the
  // new element goes to `used`, the section's end (where the last block ends, and every live
  // block before it). False, with nothing changed, when the list has no live block at `start`,
  // the section would reach `limit` bytes, the list's run of the pool is full or the blocks have
  // no room: the caller then takes the general path. Else gives the elements' block and count.
  // `list` is one of the layout's (HasList).
  [[gnu::always_inline]] bool TryAppend(uint32_t list, uint32_t element, uint32_t start, uint32_t used,
                                        uint32_t limit, uint32_t& newStart, uint32_t& newCount) {
    BuiltList& built = m_lists[list];
    const uint32_t count = built.count;
    if (count == built.room) return false;
    const uint32_t live = built.liveBlock;
    const uint32_t blocks = m_blockCount;
    if (live + uint64_t{1} == blocks) {
      ListBlock& block = m_blocks[live];
      if (block.start != start || used + uint64_t{4} >= limit) return false;
      block.count = count + 1;
      newStart = start;
    } else {
      if (live == kNoBlock || m_blocks[live].start != start) return false;
      if (used + 8 + 4ull * count >= limit || blocks == m_blockRoom) return false;
      m_blocks[blocks] = ListBlock{used, list, count + 1};
      m_blockCount = blocks + 1;
      built.liveBlock = blocks;
      newStart = used;
    }
    m_pool[built.first + count] = element;
    built.count = count + 1;
    newCount = count + 1;
    return true;
  }

  // Drops every block and list: the section is `rawSize` plain bytes (after the caller has
  // written them out with CopyRange, or compacted them).
  void Reset(uint32_t rawSize);
  // Cuts the plain bytes to `size`; only allowed while there are no blocks.
  void TruncateRaw(uint32_t size) { m_rawSize = size; }

 private:
  const ListBlock& BlockAt(uint64_t offset) const;
  // Twice the room for blocks, and NewList when something must grow; out of line, so that the
  // callers hold no registers for the growth.
  void GrowBlocks();
  void GrowLists();
  uint32_t NewListGrowing(uint32_t start);
  // The first of `room` more words of the pool.
  uint64_t TakeRun(uint32_t room) {
    const uint64_t first = m_poolUsed;
    m_poolUsed += room;
    if (m_poolUsed > m_poolRoom) GrowPool();
    return first;
  }
  // Room in the pool for its first m_poolUsed words; the words past them are not cleared.
  void GrowPool();
  // Twice the room for a full list.
  void Grow(BuiltList& built);
  uint8_t ByteAt(const uint8_t* raw, uint64_t offset) const;
  uint32_t BlockWord(const ListBlock& block, uint64_t word) const;

  uint32_t m_rawSize = 0;
  static constexpr uint32_t kNoBlock = 0xFFFFFFFF;

  std::unique_ptr<ListBlock[]> m_blocks;  // rising starts, each beginning where the last one ended
  uint32_t m_blockCount = 0;  // at most one block per 4 bytes of the section
  uint32_t m_blockRoom = 0;
  std::unique_ptr<BuiltList[]> m_lists;
  size_t m_listCount = 0;  // below 2^32: a list per field at most
  size_t m_listRoom = 0;
  std::unique_ptr<uint32_t[]> m_pool;  // every list's elements, in its first m_poolUsed words
  uint64_t m_poolRoom = 0;
  uint64_t m_poolUsed = 0;
  mutable size_t m_lastBlock = 0;  // where the last search landed
};

}  // namespace gff
