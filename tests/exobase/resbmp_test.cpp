/*
 * Checks how a bitmap resource finds its headers, palette and pixels in the loaded bytes, and
 * which images it refuses. Each case builds a byte image, loads it with LoadResourceBytes and then
 * inspects the fields of CResBmp, which point into the loaded buffer and are not copies. A refused
 * image must leave m_pPixels null and m_bParsed false.
 */
#include "exobase/resbmp.h"

#include <cstring>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "support/mediabuilders.h"

namespace {

using support::LoadResourceBytes;
using support::BmpSpec;
using support::BuildBmp;

TEST(ResBmpTest, HeadersPaletteAndRowLengths) {
  struct Case {
    uint16_t bits;
    int32_t width;
    int32_t height;
    uint32_t usedColours;
    // Row length in 4-byte words, as rows are padded to that size: width * bits / 32, rounded up.
    // For 24 bits and width 5 that is 120 / 32 = 3.75, so 4.
    int32_t rowWords;
  } cases[] = {
      {4, 9, 2, 16, 2},    // ceiling(9 / 8)
      {4, 8, 1, 2, 1},
      {8, 5, 3, 2, 2},     // ceiling(5 / 4)
      {8, 4, -2, 256, 1},  // top-down: rows are the absolute height
      {24, 5, 2, 0, 4},    // ceiling(15 / 4)
      {24, 4, 1, 0, 3},
      {8, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, width " << c.width);
    BmpSpec spec;
    spec.bitCount = c.bits;
    spec.width = c.width;
    spec.height = c.height;
    spec.usedColours = c.usedColours;
    // Palette entries take 4 bytes each. A 24-bit image has none, so its pixels follow the headers
    // directly at 54.
    if (c.bits != 24) spec.palette.assign(c.usedColours * 4, 0x55);
    spec.pixels.assign(static_cast<size_t>(c.rowWords) * 4 * (c.height < 0 ? -c.height : c.height), 0);
    CResBmp bmp;
    ASSERT_TRUE(LoadResourceBytes(bmp, BuildBmp(spec)));
    const uint8_t* data = static_cast<uint8_t*>(bmp.GetData());
    EXPECT_EQ(bmp.m_nRowLength, c.rowWords);
    EXPECT_EQ(bmp.m_pFileHeader, data);
    EXPECT_EQ(bmp.m_pInfoHeader, data + 14);
    EXPECT_EQ(bmp.m_pPixels, data + 54 + spec.palette.size());
    if (c.bits == 24) {
      // -1 stands for "no palette".
      EXPECT_EQ(bmp.m_nPaletteEntries, -1);
      EXPECT_EQ(bmp.m_pPalette, nullptr);
    } else {
      EXPECT_EQ(bmp.m_nPaletteEntries, static_cast<int32_t>(c.usedColours));
      EXPECT_EQ(bmp.m_pPalette, data + 54);
    }
    EXPECT_TRUE(bmp.m_bParsed);
    // The pointers lead into the buffer about to be freed, so they have to be cleared first.
    bmp.BeforeFree();
    EXPECT_EQ(bmp.m_pPixels, nullptr);
    EXPECT_FALSE(bmp.m_bParsed);
  }
}

TEST(ResBmpTest, HandWrittenEightBitImage) {
  // 14-byte file header, 40-byte info header, 2 palette entries, one row of 4 bytes.
  const std::vector<uint8_t> bytes = {
      'B', 'M', 66, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,                   // pixels at 62
      40, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0,      // 3 x 1, 8 bits
      4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,       // 2 colours used
      0, 0, 0, 0, 255, 255, 255, 0,                                     // palette
      0, 1, 0, 0};                                                      // the row
  CResBmp bmp;
  ASSERT_TRUE(LoadResourceBytes(bmp, bytes));
  EXPECT_EQ(bmp.m_nPaletteEntries, 2);
  // Three 8-bit pixels are padded to 4 bytes, which is one word.
  EXPECT_EQ(bmp.m_nRowLength, 1);
  EXPECT_EQ(bmp.m_pPixels, static_cast<uint8_t*>(bmp.GetData()) + 62);
}

TEST(ResBmpTest, RefusedImages) {
  // A valid image of two 4-byte rows. Each case below spoils one property, so a refusal can be put
  // down to that property.
  BmpSpec good;
  good.width = 4;
  good.height = 2;
  good.bitCount = 8;
  good.usedColours = 2;
  good.palette.assign(8, 0);
  good.pixels.assign(8, 0);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  auto with = [&](const char* name, auto change) {
    BmpSpec spec = good;
    change(spec);
    cases.push_back({name, BuildBmp(spec)});
  };
  with("run-length compression", [](BmpSpec& s) { s.compression = 1; });
  with("16 bits", [](BmpSpec& s) { s.bitCount = 16; });
  with("32 bits", [](BmpSpec& s) { s.bitCount = 32; });
  with("1 bit", [](BmpSpec& s) { s.bitCount = 1; });
  // Three rows of 4 bytes need 12, but only 8 are there.
  with("rows past the end", [](BmpSpec& s) { s.height = 3; });
  with("top-down rows past the end", [](BmpSpec& s) { s.height = -3; });
  // 300 entries would take 1200 bytes. The offset stays at 54 + 8 = 62, where the pixels really
  // are, so only the palette is at fault.
  with("palette past the end", [](BmpSpec& s) {
    s.usedColours = 300;
    s.pixelOffset = 62;
  });
  with("pixel offset past the end", [](BmpSpec& s) {
    s.pixelOffset = 1000;
    s.pixels.clear();
  });
  with("negative width", [](BmpSpec& s) { s.width = -4; });
  std::vector<uint8_t> wrongMagic = BuildBmp(good);
  wrongMagic[1] = 'A';
  cases.push_back({"not BM", wrongMagic});
  std::vector<uint8_t> shortHeaders = BuildBmp(good);
  // One byte less than the 14 + 40 bytes of the two headers.
  shortHeaders.resize(53);
  cases.push_back({"short headers", shortHeaders});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CResBmp bmp;
    EXPECT_FALSE(LoadResourceBytes(bmp, c.bytes));
    EXPECT_EQ(bmp.m_pPixels, nullptr);
    EXPECT_FALSE(bmp.m_bParsed);
  }
}

}  // namespace
