/*
 * Builds image, sound and letter-table data in memory for tests, mostly by appending little-endian
 * fields to a byte vector through the small Append helpers. The builders copy what their spec says
 * without checking that the fields agree, so a test can also describe inconsistent data. LtrWriter
 * instead collects its tables first and lays them out in file order when asked for the bytes.
 * BuildJpeg leaves the encoding to libjpeg, and LoadResourceBytes passes finished bytes on to a
 * resource object.
 */
#include "support/mediabuilders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "exobase/res.h"

namespace support {

void AppendU16LE(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void AppendU32LE(std::vector<uint8_t>& out, uint32_t value) {
  // Lowest byte first: 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendF32LE(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  // Copies the bit pattern rather than converting the value: 1.0f becomes 0x3f800000, written 00
  // 00 80 3f.
  std::memcpy(&bits, &value, sizeof(bits));
  AppendU32LE(out, bits);
}

void AppendBytes(std::vector<uint8_t>& out, const std::string& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> BuildTga(const TgaSpec& spec) {
  std::vector<uint8_t> out;
  // The length field is one byte, so an id must stay within 255 bytes for the header to match it.
  out.push_back(static_cast<uint8_t>(spec.id.size()));
  // The flag follows the declared length, not the colour-map bytes, so a spec may declare a map
  // and supply none.
  out.push_back(spec.colourMapLength != 0 ? 1 : 0);
  out.push_back(spec.imageType);
  AppendU16LE(out, 0);  // first colour-map entry
  AppendU16LE(out, spec.colourMapLength);
  out.push_back(spec.colourMapEntryBits);
  AppendU16LE(out, 0);  // x origin
  AppendU16LE(out, 0);  // y origin
  AppendU16LE(out, spec.width);
  AppendU16LE(out, spec.height);
  out.push_back(spec.depth);
  out.push_back(spec.descriptor);
  out.insert(out.end(), spec.id.begin(), spec.id.end());
  out.insert(out.end(), spec.colourMap.begin(), spec.colourMap.end());
  out.insert(out.end(), spec.pixels.begin(), spec.pixels.end());
  return out;
}

std::vector<uint8_t> Build4pc(const FourPcSpec& spec) {
  std::vector<uint8_t> out;
  AppendU32LE(out, spec.width);
  AppendU32LE(out, spec.height);
  AppendF32LE(out, spec.alphaMean);
  AppendU32LE(out, spec.format);
  out.insert(out.end(), spec.pixels.begin(), spec.pixels.end());
  return out;
}

std::vector<uint8_t> BuildPlt(const PltSpec& spec) {
  std::vector<uint8_t> out;
  AppendBytes(out, spec.signature);
  AppendBytes(out, "V1  ");
  AppendU32LE(out, spec.thirdWord);
  AppendU32LE(out, spec.compression);
  AppendU32LE(out, spec.width);
  AppendU32LE(out, spec.height);
  out.insert(out.end(), spec.pixels.begin(), spec.pixels.end());
  return out;
}

std::vector<uint8_t> BuildMipChain(int width, int height, int blockKind, bool sizeWords, int levels) {
  std::vector<uint8_t> out;
  int level = 0;
  // Runs until both sides reach 0, counting a side that gets there first as 1. For 8 x 2 and block
  // kind 3 the levels are 8 x 2, 4 x 1, 2 x 1 and 1 x 1, taking 16, 8, 8 and 8 bytes.
  for (int w = width, h = height; (w != 0 || h != 0) && (levels <= 0 || level < levels); w /= 2, h /= 2, ++level) {
    const uint32_t blocksAcross = static_cast<uint32_t>((w < 1 ? 1 : w) + 3) / 4;
    const uint32_t blocksDown = static_cast<uint32_t>((h < 1 ? 1 : h) + 3) / 4;
    const uint32_t size = blocksAcross * blocksDown * (blockKind == 4 ? 16 : 8);
    if (sizeWords) AppendU32LE(out, size);
    out.insert(out.end(), size, static_cast<uint8_t>(level + 1));
  }
  return out;
}

std::vector<uint8_t> BuildBmp(const BmpSpec& spec) {
  // 54 is the 14-byte file header plus the 40-byte info header; with a 1024-byte palette the
  // pixels start at 1078.
  const uint32_t pixelOffset =
      spec.pixelOffset != 0 ? spec.pixelOffset : static_cast<uint32_t>(54 + spec.palette.size());
  std::vector<uint8_t> out;
  AppendBytes(out, "BM");
  AppendU32LE(out, static_cast<uint32_t>(pixelOffset + spec.pixels.size()));
  AppendU32LE(out, 0);  // reserved
  AppendU32LE(out, pixelOffset);
  AppendU32LE(out, 40);
  AppendU32LE(out, static_cast<uint32_t>(spec.width));
  // The cast keeps the two's complement bits, so a negative height, which marks top-down rows in a
  // BMP, survives.
  AppendU32LE(out, static_cast<uint32_t>(spec.height));
  AppendU16LE(out, 1);  // planes
  AppendU16LE(out, spec.bitCount);
  AppendU32LE(out, spec.compression);
  AppendU32LE(out, static_cast<uint32_t>(spec.pixels.size()));
  AppendU32LE(out, 2835);
  AppendU32LE(out, 2835);
  AppendU32LE(out, spec.usedColours);
  AppendU32LE(out, 0);  // important colours
  out.insert(out.end(), spec.palette.begin(), spec.palette.end());
  // Only an explicit offset beyond the palette needs filling; a smaller one changes the header
  // field but does not move the pixels.
  if (out.size() < pixelOffset) out.resize(pixelOffset, 0);
  out.insert(out.end(), spec.pixels.begin(), spec.pixels.end());
  return out;
}

std::vector<uint8_t> BuildRiff(const std::string& form, const std::vector<RiffChunk>& chunks,
                               int64_t riffSize) {
  // Built first because the RIFF size covers the form type and the chunks but not the 8 bytes
  // before them. A 4-byte form with one 3-byte chunk gives 4 + 8 + 3 + 1 = 16.
  std::vector<uint8_t> body;
  AppendBytes(body, form);
  for (const RiffChunk& chunk : chunks) {
    AppendBytes(body, chunk.id);
    AppendU32LE(body, static_cast<uint32_t>(chunk.body.size()));
    body.insert(body.end(), chunk.body.begin(), chunk.body.end());
    // The pad byte keeps the next chunk on an even offset and is left out of the chunk's own size,
    // though it counts in the RIFF size.
    if (chunk.pad && (chunk.body.size() & 1) != 0) body.push_back(0);
  }
  std::vector<uint8_t> out;
  AppendBytes(out, "RIFF");
  AppendU32LE(out, riffSize < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(riffSize));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> WaveFormatBody(uint16_t formatTag, uint16_t channels, uint32_t rate,
                                    uint16_t bits, bool withExtraSize) {
  std::vector<uint8_t> out;
  // Bytes for one sample across all channels: 2 channels of 16 bits give 4, and at a rate of 22050
  // the byte rate below is 88200.
  const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
  AppendU16LE(out, formatTag);
  AppendU16LE(out, channels);
  AppendU32LE(out, rate);
  AppendU32LE(out, rate * block);
  AppendU16LE(out, block);
  AppendU16LE(out, bits);
  if (withExtraSize) AppendU16LE(out, 0);
  return out;
}

// Each kind gets n single values, n * n pair values and n * n * n triple values, all held flat
// with the chosen letter as the fastest index.
LtrWriter::LtrWriter(int letterCount) : n_(letterCount) {
  const size_t n = static_cast<size_t>(letterCount);
  for (int kind = 0; kind < 3; ++kind) {
    singles_[kind].assign(n, 0.0f);
    pairs_[kind].assign(n * n, 0.0f);
    triples_[kind].assign(n * n * n, 0.0f);
  }
}

void LtrWriter::SetSingle(int kind, int letter, float value) { singles_[kind][letter] = value; }

void LtrWriter::SetPair(int kind, int after, int letter, float value) {
  pairs_[kind][static_cast<size_t>(after) * n_ + letter] = value;
}

void LtrWriter::SetTriple(int kind, int first, int second, int letter, float value) {
  // With 26 letters, first 1, second 2 and letter 3 land at (1 * 26 + 2) * 26 + 3 = 731. Indexes
  // are not checked, so each must lie in 0 to n_ - 1.
  triples_[kind][(static_cast<size_t>(first) * n_ + second) * n_ + letter] = value;
}

void LtrWriter::ForceSingle(int kind, int letter) {
  // Entries before the letter keep their values, so the letter is the sole choice only if those
  // are still 0. With 3 letters, forcing letter 1 gives 0, 1.5, 1.5.
  for (int i = letter; i < n_; ++i) SetSingle(kind, i, 1.5f);
}

void LtrWriter::ForcePair(int kind, int after, int letter) {
  for (int i = letter; i < n_; ++i) SetPair(kind, after, i, 1.5f);
}

void LtrWriter::ForceTriple(int kind, int first, int second, int letter) {
  for (int i = letter; i < n_; ++i) SetTriple(kind, first, second, i, 1.5f);
}

std::vector<uint8_t> LtrWriter::Bytes() const {
  std::vector<uint8_t> out;
  AppendBytes(out, "LTR V1.0");
  out.push_back(static_cast<uint8_t>(n_));
  const size_t n = static_cast<size_t>(n_);
  for (int kind = 0; kind < 3; ++kind) {
    for (float v : singles_[kind]) AppendF32LE(out, v);
  }
  // The file groups pairs by preceding letter and puts the three kinds inside each group, whereas
  // memory keeps each kind apart, hence this loop order. Triples follow the same scheme under
  // their first two letters.
  for (size_t j = 0; j < n; ++j) {
    for (int kind = 0; kind < 3; ++kind) {
      for (size_t i = 0; i < n; ++i) AppendF32LE(out, pairs_[kind][j * n + i]);
    }
  }
  for (size_t j = 0; j < n; ++j) {
    for (size_t k = 0; k < n; ++k) {
      for (int kind = 0; kind < 3; ++kind) {
        for (size_t i = 0; i < n; ++i) AppendF32LE(out, triples_[kind][(j * n + k) * n + i]);
      }
    }
  }
  return out;
}

bool LoadResourceBytes(CRes& res, const std::vector<uint8_t>& bytes) {
  // At least one zero byte follows the data even when the class asks for no room; m_nSize leaves
  // the spare bytes out.
  const size_t spare = res.m_bRoomAfter ? CRes::kRoomAfterBytes : 1;
  auto* buffer = static_cast<uint8_t*>(::operator new(bytes.size() + spare));
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  std::memset(buffer + bytes.size(), 0, spare);
  // The resource holds the raw pointer from here on; nothing in this function frees it.
  res.m_pData = buffer;
  res.m_nSize = static_cast<uint32_t>(bytes.size());
  return res.AfterRead();
}

// Expects width * height * 3 bytes in rgb, as rows are read by pointer without a bounds check. The
// standard libjpeg error handler ends the process on a fatal error instead of returning.
std::vector<uint8_t> BuildJpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one with malloc and enlarges it as needed, which is
    // why it is released with free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    // Must be set before jpeg_set_defaults, which picks its settings from the input colour space.
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + static_cast<size_t>(info.next_scanline) * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer pointer and size are final only after jpeg_finish_compress, so the copy waits for
    // it.
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&info);
    return out;
}

}  // namespace support
