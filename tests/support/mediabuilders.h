#pragma once

// Byte builders for TGA, BMP and WAV data and LTR letter tables, written from the
// formats' layouts.

#include <cstdint>
#include <string>
#include <vector>

class CRes;

namespace support {

void AppendU16LE(std::vector<uint8_t>& out, uint16_t value);
void AppendU32LE(std::vector<uint8_t>& out, uint32_t value);
void AppendF32LE(std::vector<uint8_t>& out, float value);
void AppendBytes(std::vector<uint8_t>& out, const std::string& bytes);

// An 18-byte TGA header followed by id bytes, colour-map bytes and pixel (or packed) bytes.
struct TgaSpec {
  uint8_t imageType = 2;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t depth = 24;
  std::vector<uint8_t> id;
  uint16_t colourMapLength = 0;
  uint8_t colourMapEntryBits = 0;
  std::vector<uint8_t> colourMap;
  std::vector<uint8_t> pixels;
  uint8_t descriptor = 0;
};
std::vector<uint8_t> BuildTga(const TgaSpec& spec);

// A 4PC image: width, height, the alpha mean's 32 bits and the format code, then the
// pixels (two bytes each) as given.
struct FourPcSpec {
  uint32_t width = 0;
  uint32_t height = 0;
  float alphaMean = 1.0f;
  uint32_t format = 9;
  std::vector<uint8_t> pixels;
};
std::vector<uint8_t> Build4pc(const FourPcSpec& spec);

// A PLT image: "PLT ", a version text, the third word, the compression word, width and
// height, then the pixel bytes (value, layer pairs when raw) as given.
struct PltSpec {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t thirdWord = 0;
  uint32_t compression = 0;
  std::string signature = "PLT ";
  std::vector<uint8_t> pixels;
};
std::vector<uint8_t> BuildPlt(const PltSpec& spec);

// A block-compressed mip chain from width x height down to 1 x 1 (or `levels` levels
// when positive): each level (blocks of 8 bytes for block kind 3, 16 for 4) filled with
// the byte level + 1, preceded by a 32-bit size word when `sizeWords` is set (the KTX
// layout) and by nothing otherwise (the DDS layout).
std::vector<uint8_t> BuildMipChain(int width, int height, int blockKind, bool sizeWords, int levels = 0);

// A baseline JPEG of a width x height RGB image (3 bytes a pixel, top row first).
std::vector<uint8_t> BuildJpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality);

// "BM" file header and a 40-byte info header, then palette and pixel bytes as given.
struct BmpSpec {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitCount = 8;
  uint32_t compression = 0;
  uint32_t usedColours = 0;
  uint32_t pixelOffset = 0;  // 0: right after the palette
  std::vector<uint8_t> palette;
  std::vector<uint8_t> pixels;
};
std::vector<uint8_t> BuildBmp(const BmpSpec& spec);

// One RIFF chunk: id, 32-bit size, body and, for an odd size, one pad byte.
struct RiffChunk {
  std::string id;
  std::vector<uint8_t> body;
  bool pad = true;
};
// "RIFF", a size (computed when riffSize is negative), the form type, then the chunks.
std::vector<uint8_t> BuildRiff(const std::string& form, const std::vector<RiffChunk>& chunks,
                               int64_t riffSize = -1);
// A PCM fmt body of 16 bytes, or 18 with the extra size.
std::vector<uint8_t> WaveFormatBody(uint16_t formatTag, uint16_t channels, uint32_t rate,
                                    uint16_t bits, bool withExtraSize);

// LTR letter tables: "LTR V1.0", N, then every table in the file order. Tables start at 0
// (no letter for any fraction); set cumulative values with the setters.
class LtrWriter {
 public:
  explicit LtrWriter(int letterCount);
  // kind 0 start, 1 middle, 2 end.
  void SetSingle(int kind, int letter, float value);
  void SetPair(int kind, int after, int letter, float value);
  void SetTriple(int kind, int first, int second, int letter, float value);
  // Makes `letter` the only choice of a table (value 1.0 from that letter on).
  void ForceSingle(int kind, int letter);
  void ForcePair(int kind, int after, int letter);
  void ForceTriple(int kind, int first, int second, int letter);
  std::vector<uint8_t> Bytes() const;

 private:
  int n_;
  std::vector<float> singles_[3], pairs_[3], triples_[3];
};

// Hands bytes to a resource as the manager does after a read: a buffer with the spare bytes
// the class asks for (zeroed here), then the after-read hook, whose result is returned.
bool LoadResourceBytes(CRes& res, const std::vector<uint8_t>& bytes);

}  // namespace support
