#pragma once
// Little-endian words, the header, record sizes, the stored label form of GFF files and short
// copies: the part the reader's inline paths in resgff.h need (gffformat_internal.h has the rest).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace gff {

inline uint32_t ReadU32LE(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, 4);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
  return value;
}

inline void WriteU32LE(uint8_t* p, uint32_t value) {
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
  std::memcpy(p, &value, 4);
}

// Header: file type, version, then six (offset, count or size) pairs.
constexpr uint32_t kHeaderSize = 56;
constexpr uint32_t kFileTypeOffset = 0;
constexpr uint32_t kVersionOffset = 4;
constexpr uint32_t kStructOffset = 8;
constexpr uint32_t kStructCount = 12;
constexpr uint32_t kFieldOffset = 16;
constexpr uint32_t kFieldCount = 20;
constexpr uint32_t kLabelOffset = 24;
constexpr uint32_t kLabelCount = 28;
constexpr uint32_t kFieldDataOffset = 32;
constexpr uint32_t kFieldDataSize = 36;
constexpr uint32_t kFieldIndicesOffset = 40;
constexpr uint32_t kFieldIndicesSize = 44;
constexpr uint32_t kListIndicesOffset = 48;
constexpr uint32_t kListIndicesSize = 52;

constexpr uint32_t kStructRecordSize = 12;  // id, data, field count
constexpr uint32_t kFieldRecordSize = 12;   // type, label index, data
constexpr uint32_t kLabelSize = 16;

constexpr uint32_t kNone = 0xFFFFFFFF;

// What the reader knows of a viewed struct (see gfffieldlookup_internal.h).
enum StructState : uint8_t { kStructUnknown = 0, kStructPlain = 1, kStructScan = 2 };

// 16 label bytes read as two little-endian words, cut at the first NUL and NUL-padded.
inline void CutLabelWords(uint64_t& low, uint64_t& high) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  // The lowest set bit of `zeros` is the top bit of the first NUL byte.
  const uint64_t lowZeros = (low - kOnes) & ~low & kHighs;
  if (lowZeros) {
    low &= ((lowZeros & (0 - lowZeros)) >> 7) - 1;
    high = 0;
    return;
  }
  const uint64_t highZeros = (high - kOnes) & ~high & kHighs;
  if (highZeros) high &= ((highZeros & (0 - highZeros)) >> 7) - 1;
}

// Whether the compiler sees the label in an array of 16 bytes or more (known when inlined).
inline bool LabelFillsWords(const char* label) {
  constexpr size_t kUnknownSize = static_cast<size_t>(-1);
  const size_t room = __builtin_object_size(label, 1);
  return std::endian::native == std::endian::little && room != kUnknownSize && room >= 16;
}

// The 16-byte stored form of a label (cut to 16, NUL-padded) as the two words a memcpy of those
// bytes gives; built in registers, so comparing it with stored labels never waits on byte stores.
// A label the compiler sees in an array of 16 bytes or more is read as two words; any other is
// read byte by byte, up to its first NUL. (Inlined with a short literal label, GCC warns about the
// unrolled reads past the literal that the NUL stops before.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
inline void PackLabelWords(const char* label, uint64_t& low, uint64_t& high) {
  if (LabelFillsWords(label)) {
    std::memcpy(&low, label, 8);
    std::memcpy(&high, label + 8, 8);
    CutLabelWords(low, high);
    return;
  }
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(label);
  low = high = 0;
  int i = 0;
#pragma GCC unroll 8
  for (; i < 8; ++i) {
    const uint64_t c = bytes[i];
    if (c == 0) break;
    low |= c << (8 * i);
  }
  if (i == 8) {
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
      const uint64_t c = bytes[8 + j];
      if (c == 0) break;
      high |= c << (8 * j);
    }
  }
  if constexpr (std::endian::native == std::endian::big) {
    low = __builtin_bswap64(low);
    high = __builtin_bswap64(high);
  }
}
#pragma GCC diagnostic pop

// The stored form of a handle's 16 label bytes, all readable: cut at the first NUL and NUL-padded
// (what PackLabelWords gives for them, without a loop over the bytes).
inline void PackHandleLabel(const char* label, uint64_t& low, uint64_t& high) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&low, label, 8);
    std::memcpy(&high, label + 8, 8);
    CutLabelWords(low, high);
  } else {
    PackLabelWords(label, low, high);
  }
}

// Whether a stored 16-byte label equals the packed one, read as two words.
inline bool LabelIs(const uint8_t* stored, uint64_t wantedLow, uint64_t wantedHigh) {
  uint64_t storedLow, storedHigh;
  std::memcpy(&storedLow, stored, 8);
  std::memcpy(&storedHigh, stored + 8, 8);
  return storedLow == wantedLow && storedHigh == wantedHigh;
}

// The word that a memcpy of `count` (at most 8) bytes into a zero word gives, without a loop, so
// that it folds to a constant for a literal.
template <size_t... I>
[[gnu::always_inline]] inline uint64_t KnownLabelWord(const unsigned char* bytes, size_t count,
                                                      std::index_sequence<I...>) {
  const uint64_t word = ((I < count ? static_cast<uint64_t>(bytes[I]) << (8 * I) : 0) | ...);
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(word);
  return word;
}

// PackLabelWords for a label whose length the compiler knows (a literal), where the words fold to
// constants; false, with nothing read, for any other label.
[[gnu::always_inline]] inline bool PackKnownLabel(const char* label, uint64_t& low, uint64_t& high) {
  if (!__builtin_constant_p(__builtin_strlen(label))) return false;
  const size_t length = __builtin_strlen(label);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(label);
  low = KnownLabelWord(bytes, length < 8 ? length : 8, std::make_index_sequence<8>());
  high = length > 8 ? KnownLabelWord(bytes + 8, length < 16 ? length - 8 : 8, std::make_index_sequence<8>()) : 0;
  return true;
}

// The slot of the writer's label cache for a label's words (of 256): one multiply, so that a
// literal label's slot is a constant where the label is packed. The first eight bytes tell most
// labels apart; the rotated high word mixes in the rest of long ones.
inline uint32_t LabelCacheSlot(uint64_t low, uint64_t high) {
  return static_cast<uint32_t>(((low ^ std::rotl(high, 29)) * 0x9E3779B97F4A7C15ull) >> 56);
}

// Copies `length` bytes between blocks that do not overlap. Values and field-index blocks are
// mostly a few bytes long, and a call to memcpy costs more than copying them: up to 64 bytes go as
// at most four moves of a fixed size, which may overlap each other.
[[gnu::always_inline]] inline void CopyShortBytes(uint8_t* to, const uint8_t* from, size_t length) {
  struct Bytes16 {
    uint64_t low, high;
  };
  auto move = [&](size_t at, auto word) {
    std::memcpy(&word, from + at, sizeof word);
    std::memcpy(to + at, &word, sizeof word);
  };
  if (length > 64) {
    std::memcpy(to, from, length);
  } else if (length > 32) {
    move(0, Bytes16{});
    move(16, Bytes16{});
    move(length - 32, Bytes16{});
    move(length - 16, Bytes16{});
  } else if (length >= 16) {
    move(0, Bytes16{});
    move(length - 16, Bytes16{});
  } else if (length >= 8) {
    move(0, uint64_t{});
    move(length - 8, uint64_t{});
  } else if (length >= 4) {
    move(0, uint32_t{});
    move(length - 4, uint32_t{});
  } else if (length > 0) {
    to[0] = from[0];
    to[length / 2] = from[length / 2];
    to[length - 1] = from[length - 1];
  }
}

}  // namespace gff
