/*
 * Builds small Targa images in memory, loads them into CResTGA and checks where the parsed
 * pointers land and which bytes the pixels end up holding. Parsing happens during the load: it
 * steps over header, id and colour map, unpacks run-length data into separate storage, then
 * exchanges bytes 0 and 2 of colour pixels in place. The expected lists therefore show pixels
 * after that exchange. Refused images must leave the object without pixels and marked as not
 * parsed.
 */
#include "exobase/restga.h"

#include <cstring>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "support/mediabuilders.h"

namespace {

using support::BuildTga;
using support::LoadResourceBytes;
using support::TgaSpec;

// Copies count bytes from the start of the pixels so that a mismatch prints both lists. The caller
// vouches for count, since nothing here compares it with GetPixelDataSize.
std::vector<uint8_t> Pixels(const CResTGA& tga, size_t count) {
  return std::vector<uint8_t>(tga.GetPixels(), tga.GetPixels() + count);
}

TEST(ResTgaTest, RawTrueColourBecomesRedGreenBlue) {
  TgaSpec spec;
  spec.width = 2;
  spec.height = 2;
  spec.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // blue, green, red
  const std::vector<uint8_t> bytes = BuildTga(spec);
  CResTGA tga;
  int w = 0, h = 0, bits = 0;
  EXPECT_FALSE(tga.GetImageInfo(w, h, bits));
  ASSERT_TRUE(LoadResourceBytes(tga, bytes));
  ASSERT_TRUE(tga.GetImageInfo(w, h, bits));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(bits, 24);
  // The header takes 18 bytes and this image has no id or colour map, so the 2 x 2 x 3 = 12 pixel
  // bytes start right after it.
  EXPECT_EQ(tga.GetPixelDataSize(), bytes.size() - 18);
  EXPECT_EQ(tga.GetHeader(), tga.GetData());
  EXPECT_EQ(tga.GetPixels(), static_cast<uint8_t*>(tga.GetData()) + 18);
  EXPECT_FALSE(tga.m_bDecoded);
  EXPECT_FALSE(tga.m_bRunLength);
  EXPECT_EQ(Pixels(tga, 12), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
  EXPECT_TRUE(tga.AfterRead());  // parsed once: no second swap
  EXPECT_EQ(Pixels(tga, 3), (std::vector<uint8_t>{3, 2, 1}));

  // Freeing drops the parsed pointers too, so GetImageInfo fails again as it did before the load.
  tga.BeforeFree();
  EXPECT_EQ(tga.GetPixels(), nullptr);
  EXPECT_EQ(tga.GetHeader(), nullptr);
  EXPECT_EQ(tga.GetPixelDataSize(), 0u);
  EXPECT_FALSE(tga.GetImageInfo(w, h, bits));
}

TEST(ResTgaTest, IdColourMapAndDepthsLocateThePixels) {
  TgaSpec spec;
  spec.width = 1;
  spec.height = 2;
  spec.depth = 32;
  spec.id = {'i', 'd', '!'};
  spec.colourMapLength = 2;
  spec.colourMapEntryBits = 24;
  spec.colourMap = {0xA, 0xB, 0xC, 0xD, 0xE, 0xF};
  spec.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  CResTGA tga;
  ASSERT_TRUE(LoadResourceBytes(tga, BuildTga(spec)));
  const uint8_t* data = static_cast<uint8_t*>(tga.GetData());
  // The 3 id bytes follow the 18-byte header, so the map starts at 21. Its 2 entries of 24 bits
  // take 6 bytes, which puts the pixels at 27.
  EXPECT_EQ(tga.m_pColourMap, data + 21);
  EXPECT_EQ(tga.GetPixels(), data + 27);
  EXPECT_EQ(tga.GetPixelDataSize(), 8u);
  EXPECT_EQ(Pixels(tga, 8), (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));  // alpha kept
}

TEST(ResTgaTest, GreyKeepsItsBytesAndColourMappedIndicesAreSwappedToo) {
  TgaSpec grey;
  grey.imageType = 3;
  grey.width = 3;
  grey.height = 1;
  grey.depth = 8;
  grey.pixels = {10, 20, 30};
  CResTGA greyTga;
  ASSERT_TRUE(LoadResourceBytes(greyTga, BuildTga(grey)));
  EXPECT_EQ(Pixels(greyTga, 3), (std::vector<uint8_t>{10, 20, 30}));
  EXPECT_FALSE(greyTga.m_bColourMapped);

  // 8-bit pixels step one byte while bytes 0 and 2 are exchanged; the spare bytes after
  // the data take the last steps.
  TgaSpec mapped = grey;
  mapped.imageType = 1;
  mapped.width = 4;
  mapped.colourMapLength = 1;
  mapped.colourMapEntryBits = 24;
  mapped.colourMap = {7, 7, 7};
  mapped.pixels = {'a', 'b', 'c', 'd'};
  CResTGA mappedTga;
  ASSERT_TRUE(LoadResourceBytes(mappedTga, BuildTga(mapped)));
  EXPECT_TRUE(mappedTga.m_bColourMapped);
  // Traced from a b c d 0 0: the four steps exchange bytes 0 and 2, 1 and 3, 2 and 4, then 3 and
  // 5, giving c d 0 0 a b.
  EXPECT_EQ(Pixels(mappedTga, 6), (std::vector<uint8_t>{'c', 'd', 0, 0, 'a', 'b'}));
}

TEST(ResTgaTest, RunLengthPackets) {
  struct Case {
    const char* name;
    uint8_t type;
    uint8_t depth;
    uint16_t width;
    // A packet byte with the top bit set repeats one pixel, otherwise raw pixels follow; the low
    // seven bits plus one give the count. 0x83 is a run of 4 and 0x01 is 2 raw pixels, which fills
    // a width of 6.
    std::vector<uint8_t> packed;
    std::vector<uint8_t> expected;  // pixel size bytes after decoding and swapping
  } cases[] = {
      {"run and raw", 10, 24, 6, {0x83, 10, 20, 30, 0x01, 1, 2, 3, 4, 5, 6},
       {30, 20, 10, 30, 20, 10, 30, 20, 10, 30, 20, 10, 3, 2, 1, 6, 5, 4}},
      {"32 bits keep alpha", 10, 32, 2, {0x81, 1, 2, 3, 4}, {3, 2, 1, 4, 3, 2, 1, 4}},
      {"run cut at the pixel size", 10, 24, 2, {0x85, 1, 2, 3, 0x00, 9, 9, 9},
       {3, 2, 1, 3, 2, 1}},
      {"raw cut at the pixel size", 10, 24, 1, {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {3, 2, 1}},
      {"packed data ends early", 10, 24, 3, {0x02, 1, 2, 3, 4, 5}, {3, 2, 1, 0, 5, 4, 0, 0, 0}},
      {"run value cut off", 10, 24, 2, {0x00, 1, 2, 3, 0x81, 7}, {3, 2, 1, 0, 0, 0}},
      {"colour-mapped 1-byte packets", 9, 8, 4, {0x81, 'x', 0x01, 'y', 'z'},
       {'x', 'z', 0, 0}},
  };
  // Packets reaching past the image are cut, and missing data leaves zeros. A raw packet that ends
  // early keeps the bytes it has, so 4, 5 becomes 0, 5, 4 after the exchange, while a run whose
  // value is incomplete writes nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TgaSpec spec;
    spec.imageType = c.type;
    spec.depth = c.depth;
    spec.width = c.width;
    spec.height = 1;
    spec.pixels = c.packed;
    CResTGA tga;
    ASSERT_TRUE(LoadResourceBytes(tga, BuildTga(spec)));
    EXPECT_TRUE(tga.m_bDecoded);
    EXPECT_TRUE(tga.m_bRunLength);
    EXPECT_EQ(tga.m_bColourMapped, c.type == 9);
    EXPECT_EQ(tga.m_nPackedSize, c.packed.size());
    ASSERT_EQ(tga.GetPixelDataSize(), c.expected.size());
    // Decoded pixels live outside the resource data, where the packed bytes stay.
    EXPECT_NE(tga.GetPixels(), static_cast<uint8_t*>(tga.GetData()) + 18);
    if (c.type == 9) {
      // Swapped with a 1-byte step over 4 pixels: x x y z -> y z x x -> ...
      std::vector<uint8_t> decoded = {'x', 'x', 'y', 'z', 0, 0};
      for (size_t i = 0; i < 4; ++i) std::swap(decoded[i], decoded[i + 2]);
      EXPECT_EQ(Pixels(tga, 4), std::vector<uint8_t>(decoded.begin(), decoded.begin() + 4));
    } else {
      EXPECT_EQ(Pixels(tga, c.expected.size()), c.expected);
    }
  }
}

TEST(ResTgaTest, RefusedImages) {
  TgaSpec good;
  good.width = 2;
  good.height = 1;
  good.pixels = {1, 2, 3, 4, 5, 6};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Each case starts from a fresh copy of the good spec, so its one change is what causes the
  // refusal.
  auto with = [&](const char* name, auto change) {
    TgaSpec spec = good;
    change(spec);
    cases.push_back({name, BuildTga(spec)});
  };
  with("type 11", [](TgaSpec& s) { s.imageType = 11; });
  with("type 0", [](TgaSpec& s) { s.imageType = 0; });
  with("type 10 at 16 bits", [](TgaSpec& s) {
    s.imageType = 10;
    s.depth = 16;
    s.pixels = {0x81, 1, 2};
  });
  // Two pixels of 3 bytes need 6 and 5 are left. Raw images must be complete, unlike run-length
  // data, which may end early.
  with("pixels short of width x height", [](TgaSpec& s) { s.pixels.pop_back(); });
  // The claimed size is about 12.9 billion bytes, while the two packets describe just 256 pixels.
  with("huge run-length claim", [](TgaSpec& s) {
    s.imageType = 10;
    s.width = 65535;
    s.height = 65535;
    s.pixels = {0xFF, 1, 2, 3, 0xFF, 1, 2, 3};
  });
  with("colour map past the end", [](TgaSpec& s) {
    s.colourMapLength = 100;
    s.colourMapEntryBits = 24;
  });
  std::vector<uint8_t> idPastEnd = BuildTga(good);
  // Byte 0 of the header is the id length.
  idPastEnd[0] = 200;
  cases.push_back({"id past the end", idPastEnd});
  std::vector<uint8_t> shortHeader = BuildTga(good);
  shortHeader.resize(17);
  cases.push_back({"short header", shortHeader});
  cases.push_back({"empty", {}});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CResTGA tga;
    EXPECT_FALSE(LoadResourceBytes(tga, c.bytes));
    EXPECT_EQ(tga.GetPixels(), nullptr);
    EXPECT_FALSE(tga.m_bDecoded);
    EXPECT_FALSE(tga.m_bParsed);
  }
}

TEST(ResTgaTest, RefusesWhenPointersAreAlreadySet) {
  TgaSpec spec;
  spec.width = 1;
  spec.height = 1;
  spec.pixels = {1, 2, 3};
  CResTGA tga;
  uint8_t stray = 0;
  tga.m_pHeader = &stray;
  EXPECT_FALSE(LoadResourceBytes(tga, BuildTga(spec)));
  // stray is destroyed before tga, so the pointer is cleared before tga's destructor could meet a
  // dangling address.
  tga.m_pHeader = nullptr;
}

}  // namespace
