#include "exobase/gfflistlayout_internal.h"

#include <algorithm>
#include <cstring>

#include "exobase/gffformat_internal.h"

namespace gff {

namespace {
constexpr uint64_t kKeptPoolWords = 4u << 20;  // 16 MB
uint64_t BlockEnd(const ListBlock& block) { return block.start + 4ull + 4ull * block.count; }
}  // namespace

// Lookups mostly fall in one of the last two blocks (appending to the newest list, or to the
// list whose elements' lists came after it), or in the block of the last search or one of the
// three after it (walking the section in order), so those are tried before the search.
const ListBlock& ListLayout::BlockAt(uint64_t offset) const {
  const size_t count = m_blockCount;
  if (m_blocks[count - 1].start <= offset) return m_blocks[count - 1];
  if (count >= 2 && m_blocks[count - 2].start <= offset) return m_blocks[count - 2];
  if (m_lastBlock < count && m_blocks[m_lastBlock].start <= offset) {
    for (size_t n = m_lastBlock; n + 1 < count && n < m_lastBlock + 4; ++n) {
      if (offset < m_blocks[n + 1].start) {
        m_lastBlock = n;
        return m_blocks[n];
      }
    }
  }
  const ListBlock* const after =
      std::upper_bound(m_blocks.get(), m_blocks.get() + count, offset,
                       [](uint64_t value, const ListBlock& block) { return value < block.start; });
  m_lastBlock = static_cast<size_t>(after - 1 - m_blocks.get());
  return *(after - 1);
}

namespace {

// Moves the array into one of twice its room (at least 1024), keeping its first `used` entries.
template <typename Entry, typename Room>
void GrowArray(std::unique_ptr<Entry[]>& array, Room& room, size_t used) {
  const Room grown = std::max<Room>(1024, 2 * room);
  std::unique_ptr<Entry[]> moved(new Entry[grown]);
  std::copy_n(array.get(), used, moved.get());
  array = std::move(moved);
  room = grown;
}

}  // namespace

[[gnu::noinline]] void ListLayout::GrowLists() { GrowArray(m_lists, m_listRoom, m_listCount); }

// Blocks start at least 4 bytes apart in a section below 4 GB: the room stays below 2^31.
[[gnu::noinline]] void ListLayout::GrowBlocks() { GrowArray(m_blocks, m_blockRoom, m_blockCount); }

[[gnu::noinline]] uint32_t ListLayout::NewListGrowing(uint32_t start) {
  if (m_listCount == m_listRoom) GrowLists();
  const uint32_t list = static_cast<uint32_t>(m_listCount++);
  if (m_blockCount == m_blockRoom) GrowBlocks();
  m_lists[list] = BuiltList{TakeRun(2), 0, 2, m_blockCount};
  m_blocks[m_blockCount++] = ListBlock{start, list, 0};
  return list;
}

uint32_t ListLayout::BlockWord(const ListBlock& block, uint64_t word) const {
  return word == 0 ? block.count : m_pool[m_lists[block.list].first + word - 1];
}

uint8_t ListLayout::ByteAt(const uint8_t* raw, uint64_t offset) const {
  if (offset < m_rawSize) return raw[offset];
  const ListBlock& block = BlockAt(offset);
  const uint64_t local = offset - block.start;
  return static_cast<uint8_t>(BlockWord(block, local / 4) >> (8 * (local % 4)));
}

uint32_t ListLayout::WordAt(const uint8_t* raw, uint64_t offset) const {
  if (offset + 4 <= m_rawSize) return ReadU32LE(raw + offset);
  if (offset >= m_rawSize) {
    const ListBlock& block = BlockAt(offset);
    const uint64_t local = offset - block.start;
    if (local % 4 == 0 && offset + 4 <= BlockEnd(block)) return BlockWord(block, local / 4);
  }
  uint8_t bytes[4];
  for (uint32_t i = 0; i < 4; ++i) bytes[i] = ByteAt(raw, offset + i);
  return ReadU32LE(bytes);
}

void ListLayout::CopyRange(const uint8_t* raw, uint64_t offset, uint64_t length, uint8_t* out) const {
  while (length > 0) {
    if (offset < m_rawSize) {
      const uint64_t n = std::min<uint64_t>(length, m_rawSize - offset);
      std::memcpy(out, raw + offset, n);
      out += n;
      offset += n;
      length -= n;
      continue;
    }
    const ListBlock& block = BlockAt(offset);
    const uint64_t n = std::min<uint64_t>(length, BlockEnd(block) - offset);
    uint64_t local = offset - block.start;
    uint64_t left = n;
    while (left > 0 && local % 4 != 0) {
      *out++ = static_cast<uint8_t>(BlockWord(block, local / 4) >> (8 * (local % 4)));
      ++local;
      --left;
    }
    if (left >= 4 && local == 0) {
      WriteU32LE(out, block.count);
      out += 4;
      local += 4;
      left -= 4;
    }
    // The element words come straight from the pool.
    if (left >= 4) {
      const uint32_t* elements = m_pool.get() + m_lists[block.list].first + (local / 4 - 1);
      const uint64_t words = left / 4;
      for (uint64_t w = 0; w < words; ++w) WriteU32LE(out + 4 * w, elements[w]);
      out += 4 * words;
      local += 4 * words;
      left -= 4 * words;
    }
    for (; left > 0; --left, ++local) *out++ = static_cast<uint8_t>(BlockWord(block, local / 4) >> (8 * (local % 4)));
    offset += n;
    length -= n;
  }
}

int64_t ListLayout::LiveListAt(uint64_t offset) const {
  if (offset < m_rawSize || m_blockCount == 0) return -1;
  const ListBlock& block = BlockAt(offset);
  if (block.start != offset) return -1;
  const uint32_t blockIndex = static_cast<uint32_t>(&block - m_blocks.get());
  return m_lists[block.list].liveBlock == blockIndex ? block.list : -1;
}

void ListLayout::GrowPool() {
  const uint64_t room = std::max<uint64_t>({m_poolUsed, 2 * m_poolRoom, 1024});
  std::unique_ptr<uint32_t[]> grown(new uint32_t[room]);
  if (m_pool) std::memcpy(grown.get(), m_pool.get(), (m_poolUsed < m_poolRoom ? m_poolUsed : m_poolRoom) * 4);
  m_pool = std::move(grown);
  m_poolRoom = room;
}

uint32_t ListLayout::AdoptList(const uint8_t* raw, uint64_t offset, uint32_t count) {
  const uint32_t room = count + 1;
  const uint64_t first = TakeRun(room);
  for (uint32_t n = 0; n < count; ++n) m_pool[first + n] = WordAt(raw, offset + 4 + 4ull * n);
  if (m_listCount == m_listRoom) GrowLists();
  m_lists[m_listCount] = BuiltList{first, count, room, kNoBlock};
  return static_cast<uint32_t>(m_listCount++);
}

void ListLayout::Grow(BuiltList& built) {
  // The last run of the pool grows where it is; any other moves to the end.
  const uint32_t room = built.room < 2 ? 2 : built.room * 2;
  if (built.first + built.room == m_poolUsed) {
    TakeRun(room - built.room);
  } else {
    const uint64_t first = TakeRun(room);
    std::copy_n(m_pool.get() + built.first, built.count, m_pool.get() + first);
    built.first = first;
  }
  built.room = room;
}

void ListLayout::Reset(uint32_t rawSize) {
  m_rawSize = rawSize;
  m_lastBlock = 0;
  m_blockCount = 0;
  m_listCount = 0;
  // The elements are in the plain bytes now. The pool's room is kept for the lists built next
  // (a build would otherwise grow it again from nothing, copying it at every step), unless large.
  if (m_poolRoom > kKeptPoolWords) {
    m_pool.reset();
    m_poolRoom = 0;
  }
  m_poolUsed = 0;
}

}  // namespace gff
