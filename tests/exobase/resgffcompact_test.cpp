// Writing back a GFF file read from outside whose structs share one block of field indices: the
// compaction before the write must not pack the shared block once per struct.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "support/gffimage.h"
#include "support/scratchfolder.h"

namespace {

constexpr uint32_t kTypeByte = 0;
constexpr uint32_t kFieldsShared = 100;
constexpr uint32_t kStructsSharing = 20;

TEST(GffCompaction, StructsSharingOneFieldIndexBlockWriteBackWhole) {
  krtest::GffImage image;
  std::vector<uint32_t> indices;
  for (uint32_t i = 0; i < kFieldsShared; ++i) {
    image.fields.push_back({kTypeByte, image.Label("F" + std::to_string(i)), i});
    indices.push_back(i);
  }
  const uint32_t block = krtest::GffImage::Words(image.fieldIndices, indices);
  for (uint32_t s = 0; s <= kStructsSharing; ++s) image.structs.push_back({s == 0 ? 0xFFFFFFFF : s, block, kFieldsShared});
  // A block behind the shared one, so that the top struct's indices cannot grow in place.
  image.structs.push_back({99, krtest::GffImage::Words(image.fieldIndices, {0, 1}), 2});
  krtest::GffFromBytes file(image.Bytes());
  ASSERT_TRUE(file.Loaded());
  CResGFF& gff = file.Gff();
  CResStruct top;
  ASSERT_TRUE(gff.GetTopLevelStruct(&top));
  // The new field moves the top struct's indices; the old block stays in use by the others.
  ASSERT_TRUE(gff.SetInt(&top, 5, "Added"));
  krtest::ScratchFolder folder;
  ASSERT_TRUE(gff.WriteFile((folder.Path() + "\\shared.utc").c_str()));

  krtest::GffFromBytes written(krtest::ReadHostFile(folder.HostPath() + "/shared.utc"));
  ASSERT_TRUE(written.Loaded());
  CResStruct writtenTop;
  ASSERT_TRUE(written.Gff().GetTopLevelStruct(&writtenTop));
  EXPECT_EQ(written.Gff().GetFieldCount(&writtenTop), kFieldsShared + 1);
  bool found = false;
  EXPECT_EQ(written.Gff().GetInt(&writtenTop, "Added", found), 5);
  EXPECT_TRUE(found);
  CResStruct last;
  last.m_nStructIndex = kStructsSharing;
  EXPECT_EQ(written.Gff().GetFieldCount(&last), kFieldsShared);
  EXPECT_EQ(written.Gff().GetByte(&last, "F99", found), 99);
  EXPECT_TRUE(found);
}

}  // namespace
