// The exact bytes the GFF writer puts out: the benchmark tree (blocks moved and compacted), a file
// whose few moved blocks stay below the compaction threshold, and the benchmark tree extended
// after being read back, with and without new lists. Each file is pinned by its size and checksum,
// so any change in layout, growth or compaction shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "support/gffbenchtree.h"
#include "support/gffimage.h"
#include "support/scratchfolder.h"

namespace {

using krtest::ReadHostFile;

// FNV-1a over every byte.
uint64_t Checksum(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001B3ull;
  }
  return hash;
}

class GffWrittenBytes : public ::testing::Test {
 protected:
  std::vector<uint8_t> Write(CResGFF& gff) {
    EXPECT_TRUE(gff.WriteFile((folder.Path() + "\\pinned.git").c_str()));
    return ReadHostFile(folder.HostPath() + "/pinned.git");
  }

  // The bytes of the benchmark tree with 300 elements, to read back and extend.
  std::vector<uint8_t> SmallTreeBytes() {
    CResGFF gff;
    krtest::BuildGffBenchmarkTree(gff, 300);
    return Write(gff);
  }

  krtest::ScratchFolder folder;
  krtest::BaseServices services{folder};
};

TEST_F(GffWrittenBytes, BenchmarkTree) {
  CResGFF gff;
  krtest::BuildGffBenchmarkTree(gff, 12000);
  const std::vector<uint8_t> bytes = Write(gff);
  EXPECT_EQ(bytes.size(), 5124389u);
  EXPECT_EQ(Checksum(bytes), 2315746631147466131ull);
}

// Blocks that move while the copies they leave behind stay below 1 % of the file: the copies are
// written where they are, without compaction.
TEST_F(GffWrittenBytes, SmallMovesAreWrittenWithoutCompaction) {
  CResGFF gff;
  CResStruct top, element, first, other;
  CResList items, others;
  ASSERT_TRUE(gff.CreateFile(&top, "GIT ", "V3.2"));
  for (uint32_t n = 0; n < 10000; ++n) ASSERT_TRUE(gff.SetDword(&top, n, ("F" + std::to_string(n % 50)).c_str()));
  ASSERT_TRUE(gff.AddList(&items, &top, "Items"));
  ASSERT_TRUE(gff.AddList(&others, &top, "Other"));
  for (uint32_t n = 0; n < 300; ++n) {
    ASSERT_TRUE(gff.AddListElement(&element, &items, n));
    if (n == 0) first = element;
    ASSERT_TRUE(gff.SetDword(&element, n, "Slot"));
    ASSERT_TRUE(gff.SetByte(&element, 1, "Kind"));
  }
  ASSERT_TRUE(gff.AddListElement(&other, &others, 5));
  ASSERT_TRUE(gff.SetByte(&first, 2, "Late"));  // the first element's block moves
  ASSERT_TRUE(gff.AddListElement(&element, &items, 300));  // the whole list moves
  const std::vector<uint8_t> bytes = Write(gff);
  ASSERT_GE(bytes.size(), 56u);
  // The copies left behind are still there.
  EXPECT_GT(krtest::GetU32(bytes, 44), 4u * 10002 + 8u * 299 + 12u);
  EXPECT_GT(krtest::GetU32(bytes, 52), 4u * 302 + 8u);
  EXPECT_EQ(bytes.size(), 176656u);
  EXPECT_EQ(Checksum(bytes), 2751705344479494781ull);
}

// The tree read back, then extended: new elements in the outer list and in inner lists.
TEST_F(GffWrittenBytes, ExtendedAfterReading) {
  krtest::GffFromBytes file(SmallTreeBytes());
  ASSERT_TRUE(file.Loaded());
  CResGFF& gff = file.Gff();
  CResStruct top, element, inner;
  CResList items, innerList;
  ASSERT_TRUE(gff.GetTopLevelStruct(&top));
  ASSERT_TRUE(gff.GetList(&items, &top, "Items"));
  for (uint32_t n = 0; n < 50; ++n) {
    ASSERT_TRUE(gff.GetListElement(&element, &items, n * 5));
    ASSERT_TRUE(gff.GetList(&innerList, &element, "Inner"));
    ASSERT_TRUE(gff.AddListElement(&inner, &innerList, 2));
    ASSERT_TRUE(gff.SetDword(&inner, n, "Slot"));
    ASSERT_TRUE(gff.SetString(&element, CExoString("more"), "Extra"));
    ASSERT_TRUE(gff.AddListElement(&element, &items, 3));
    ASSERT_TRUE(gff.SetInt(&element, -1, "Int"));
  }
  const std::vector<uint8_t> bytes = Write(gff);
  EXPECT_EQ(bytes.size(), 132505u);
  EXPECT_EQ(Checksum(bytes), 17103170243334144992ull);
}

}  // namespace

namespace {

// The tree read back, given new lists beside the lists it had, written, extended again and written
// once more: every list, read or new, is packed in field order each time.
TEST_F(GffWrittenBytes, ListsAddedAfterReading) {
  krtest::GffFromBytes file(SmallTreeBytes());
  ASSERT_TRUE(file.Loaded());
  CResGFF& gff = file.Gff();
  CResStruct top, element, added;
  CResList items, innerList, addedList;
  ASSERT_TRUE(gff.GetTopLevelStruct(&top));
  ASSERT_TRUE(gff.GetList(&items, &top, "Items"));
  std::vector<uint64_t> sizes, sums;
  for (uint32_t round = 0; round < 2; ++round) {
    for (uint32_t n = 0; n < 60; ++n) {
      ASSERT_TRUE(gff.GetListElement(&element, &items, n * 4 + round));
      ASSERT_TRUE(gff.AddList(&addedList, &element, round == 0 ? "Added" : "Later"));
      for (uint32_t i = 0; i <= n % 3; ++i) {
        ASSERT_TRUE(gff.AddListElement(&added, &addedList, 8));
        ASSERT_TRUE(gff.SetDword(&added, n + i, "Slot"));
      }
      ASSERT_TRUE(gff.GetList(&innerList, &element, "Inner"));
      ASSERT_TRUE(gff.AddListElement(&added, &innerList, 9));
      ASSERT_TRUE(gff.AddListElement(&element, &items, 3));
      ASSERT_TRUE(gff.AddList(&addedList, &element, "Fresh"));
    }
    const std::vector<uint8_t> bytes = Write(gff);
    sizes.push_back(bytes.size());
    sums.push_back(Checksum(bytes));
  }
  EXPECT_EQ(sizes, (std::vector<uint64_t>{135961, 143417}));
  EXPECT_EQ(sums, (std::vector<uint64_t>{12887952112539298013ull, 6452023406211403149ull}));
}

}  // namespace
