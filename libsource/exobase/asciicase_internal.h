#pragma once
// Lower-casing ASCII bytes a word at a time, for names copied a word at a time.
#include <cstdint>

namespace asciicase {

// 'A'..'Z' lower-cased in each byte of a 64-bit word or of a vector of them: a byte below 0x80
// whose low seven bits lie in 'A'..'Z' gains 0x20; no sum carries into the next byte.
template <class Words>
inline Words AsciiLowerWords(Words bytes) {
  const Words sevenBits = bytes & 0x7F7F7F7F7F7F7F7Full;
  const Words fromA = sevenBits + 0x3F3F3F3F3F3F3F3Full;   // top bit set from 'A' on
  const Words aboveZ = sevenBits + 0x2525252525252525ull;  // top bit set after 'Z'
  const Words upper = fromA & ~aboveZ & ~bytes & 0x8080808080808080ull;
  return bytes | (upper >> 2);
}

inline uint64_t AsciiLowerEightBytes(uint64_t bytes) { return AsciiLowerWords(bytes); }

}  // namespace asciicase
