// The memory of GFF sections: a block keeps its bytes whatever room its growth takes (the heap, a
// kept mapping, a fresh one, more of its reservation, a larger reservation) and when it shrinks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "exobase/gffsectionmemory_internal.h"

namespace {

constexpr size_t kChecked = 64u << 10;  // the front bytes filled with the pattern

uint8_t PatternAt(size_t n) { return static_cast<uint8_t>(n * 7 + (n >> 8)); }

TEST(GffSectionMemory, GrowingAndShrinkingKeepTheBytes) {
  // A mapping given back first, so that a growing heap block can take it.
  gff::SectionFree(gff::SectionAlloc(1u << 20));
  const size_t kSizes[] = {100, 20u << 10, 200u << 10, 3u << 20, 5u << 20, 300u << 20, 4u << 20, 1u << 10};
  uint8_t* block = static_cast<uint8_t*>(gff::SectionAlloc(kSizes[0]));
  ASSERT_NE(block, nullptr);
  size_t size = kSizes[0];
  for (size_t n = 0; n < size; ++n) block[n] = PatternAt(n);
  for (size_t step = 1; step < sizeof kSizes / sizeof kSizes[0]; ++step) {
    const size_t grown = kSizes[step];
    SCOPED_TRACE(grown);
    block = static_cast<uint8_t*>(gff::SectionRealloc(block, grown));
    ASSERT_NE(block, nullptr);
    const size_t kept = grown < size ? grown : size;
    for (size_t n = 0; n < kept && n < kChecked; ++n) {
      ASSERT_EQ(block[n], PatternAt(n)) << n;
    }
    // The last byte of every size past the pattern is marked, and read back after a growth.
    if (grown > size && size > kChecked) {
      EXPECT_EQ(block[size - 1], 0xA5);
    }
    for (size_t n = kept; n < grown && n < kChecked; ++n) block[n] = PatternAt(n);
    if (grown > kChecked) block[grown - 1] = 0xA5;
    size = grown;
  }
  gff::SectionFree(block);
}

}  // namespace
