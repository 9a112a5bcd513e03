// Writers of the binary formats the sample game installs: key files with their VLT archives,
// encapsulated files (ERF, HAK, MOD), talk tables, TGA, BMP and PLT images and PCM WAV sounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytewriter.h"

namespace samplegame {

struct Resource {
    std::string name;  // resref, at most 16 characters
    uint16_t type = 0;
    Bytes bytes;
};

// One VLT archive as the key file lists it: `listedName` is the stored name ("data\\base_2da.vlt").
struct Archive {
    std::string listedName;
    std::vector<Resource> resources;
};

Bytes WriteVlt(const std::vector<Resource>& resources);
// The key file over already written archives; `archiveSizes` are the VLT file sizes.
Bytes WriteKey(const std::vector<Archive>& archives, const std::vector<uint32_t>& archiveSizes);
// `signature` is "ERF ", "HAK " or "MOD "; the description is one English text.
Bytes WriteEncapsulated(const std::string& signature, const std::string& description,
                        const std::vector<Resource>& resources);

struct TalkEntry {
    std::string text;  // already in the file's code page
    std::string sound;
    float soundLength = 0.0f;
    bool hasSoundLength = false;
};
// A dense V3.0 table: entry n is StrRef n; an entry without text or sound keeps its flags clear.
Bytes WriteTlk(const std::vector<TalkEntry>& entries, uint32_t languageId);

struct Pixel {
    uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};
// Top-down pixels, `width` per row.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<Pixel> pixels;
};
enum class TgaKind { kTrueColour24, kTrueColour32, kGrey8, kRunLength24 };
Bytes WriteTga(const Image& image, TgaKind kind);
// 24-bit uncompressed, rows bottom-up and padded to four bytes.
Bytes WriteBmp(const Image& image);
// A layered image: one (value, layer) byte pair a pixel, top-down, `width` per row.
struct LayeredImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pairs;
};
// "PLT " "V1  ", a zero word, the compression word (0 raw, 1 run-length), width, height, then
// the pairs with rows bottom-up. Run-length packets work on bytes: a control byte c is
// followed by one byte repeated (c & 0x7F) + 1 times when bit 7 is set, else by that many
// literal bytes.
Bytes WritePlt(const LayeredImage& image, bool runLength);
// 16-bit PCM.
Bytes WriteWav(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels);

}  // namespace samplegame
