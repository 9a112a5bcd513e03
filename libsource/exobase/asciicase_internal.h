#pragma once
// Lower-casing eight ASCII bytes at once, for names copied a word at a time.
#include <cstdint>

namespace asciicase {

// 'A'..'Z' lower-cased in each of eight bytes: a byte below 0x80 whose low seven bits lie in
// 'A'..'Z' gains 0x20; no sum carries into the next byte.
inline uint64_t AsciiLowerEightBytes(uint64_t bytes) {
  const uint64_t sevenBits = bytes & 0x7F7F7F7F7F7F7F7Full;
  const uint64_t fromA = sevenBits + 0x3F3F3F3F3F3F3F3Full;   // top bit set from 'A' on
  const uint64_t aboveZ = sevenBits + 0x2525252525252525ull;  // top bit set after 'Z'
  const uint64_t upper = fromA & ~aboveZ & ~bytes & 0x8080808080808080ull;
  return bytes | (upper >> 2);
}

}  // namespace asciicase
