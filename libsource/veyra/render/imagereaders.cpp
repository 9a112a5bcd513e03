/*
 * Reads loose TGA, JPEG, 4PC and PLT files into malloc'd pixel buffers and makes those readers the
 * defaults of the engine's image hooks. A name is screened before anything is opened; then the
 * file is measured and its header checked against that size, and pixel memory is allocated after
 * those checks pass. The file position is shared state: reading the header leaves it at the first
 * pixel byte, where ReadPixels continues. JPEG files take a separate path through VeyReadJPEGFile.
 * The pixel readers write their results after the whole read has succeeded, so a null return
 * leaves the caller's variables as they were.
 */
#include "veyra/render/imagereaders.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "plat/sys/file.h"
#include "veyra/render/imageops.h"

VeyLoadTGAHookFn VeyLoadTGAHook = &VeyReadImageFile;
VeyTGAInfoHookFn VeyTGAInfoHook = &VeyReadImageInfoFile;
VeyLoad4PCHookFn VeyLoad4PCHook = &VeyRead4PCFile;
Vey4PCInfoHookFn Vey4PCInfoHook = &VeyRead4PCInfoFile;
VeyLoadPLTHookFn VeyLoadPLTHook = &VeyReadPLTFile;
// Null means nothing is installed, so a caller has to test these three before calling through
// them.
VeyLoadCompressedHookFn VeyLoadCompressedHook = nullptr;
VeyFreeImageHookFn VeyFreeImageHook = nullptr;
VeyFreePLTHookFn VeyFreePLTHook = nullptr;

namespace {

// Longest file names, with their extension, of the loose readers.
constexpr size_t kMaxImagePath = 255;
// With ".plt" counted in, this leaves 27 characters for the name itself.
constexpr size_t kMaxPLTPath = 31;

// Little-endian whatever the host's byte order, and p needs no alignment. The casts come before
// the shifts because a top byte of 0x80 or more would otherwise be shifted into the sign bit of an
// int.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// An open loose file with its size.
struct LooseFile {
    std::unique_ptr<plat::sys::File> file;
    // Stays -1 when nothing was opened or the seek to the end failed, so the minimum-size tests of
    // the header readers refuse such a file too.
    int64_t size = -1;

    // A short read counts as failure, though the buffer may be partly filled by then.
    bool Read(void* buffer, size_t bytes) { return bytes == 0 || file->Read(buffer, 1, bytes) == bytes; }
};

LooseFile OpenLoose(const std::string& path, size_t maxPath) {
    LooseFile loose;
    // An overlong path looks to the caller like a file that does not exist.
    if (path.size() > maxPath) return loose;
    loose.file = plat::sys::File::Open(path, "rb");
    if (loose.file == nullptr) return loose;
    if (loose.file->Seek(0, SEEK_END) == 0) loose.size = loose.file->Tell();
    // Measuring left the position at the end; the header readers expect to start at byte 0.
    loose.file->Seek(0, SEEK_SET);
    return loose;
}

// The name as given, else with the extension added.
LooseFile OpenAsGivenOrWith(const char* name, const char* extension) {
    LooseFile loose = OpenLoose(name, kMaxImagePath);
    if (loose.file == nullptr) loose = OpenLoose(std::string(name) + extension, kMaxImagePath);
    return loose;
}

struct TgaHeader {
    int width = 0, height = 0, bytes = 0;
};

// The header of an uncompressed true-colour or grey TGA whose pixels the file holds.
bool ReadTgaHeader(LooseFile& loose, TgaHeader& header) {
    uint8_t raw[18];
    if (loose.size < 18 || !loose.Read(raw, sizeof raw)) return false;
    const uint8_t idLength = raw[0], colourMapType = raw[1], imageType = raw[2], depth = raw[16];
    // Types 2 and 3 are the uncompressed true-colour and grey ones. An id field or colour map
    // would lie between header and pixels; refusing both fixes the pixel start at byte 18.
    if (idLength != 0 || colourMapType != 0 || (imageType != 2 && imageType != 3)) return false;
    if (depth != 8 && depth != 24 && depth != 32) return false;
    header.width = ReadU16(raw + 12);
    header.height = ReadU16(raw + 14);
    header.bytes = depth / 8;
    // The product needs 64 bits: 65535 x 65535 pixels of 4 bytes are 17,179,344,900 bytes. A side
    // of 0 gives 0 and is refused below.
    const int64_t pixels = int64_t{header.width} * header.height * header.bytes;
    return pixels > 0 && pixels <= kVeyMaxImageBytes && loose.size - 18 >= pixels;
}

// Reads from the current position, so the header must have been consumed and the byte count
// checked beforehand. After a short read the buffer is freed here; null leaves the caller nothing
// to release.
uint8_t* ReadPixels(LooseFile& loose, int64_t bytes) {
    auto* pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
    if (pixels != nullptr && !loose.Read(pixels, static_cast<size_t>(bytes))) {
        std::free(pixels);
        return nullptr;
    }
    return pixels;
}

bool Read4PCHeader(LooseFile& loose, uint32_t* words) {
    uint8_t raw[16];
    if (loose.size < 16 || !loose.Read(raw, sizeof raw)) return false;
    for (int i = 0; i < 4; ++i) words[i] = ReadU32(raw + 4 * i);
    return true;
}

template <class T>
void Set(T* out, T value) {
    // Lets callers pass null for results they don't want.
    if (out != nullptr) *out = value;
}

}  // namespace

bool VeyIsPlainResourceName(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    if (std::strstr(name, "..") != nullptr) return false;
    for (const char* p = name; *p != '\0'; ++p) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and the
        // test for control characters would refuse them.
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

uint8_t* VeyReadImageFile(const char* name, int* width, int* height, int* bytesPerPixel) {
    if (!VeyIsPlainResourceName(name)) return nullptr;
    LooseFile loose = OpenAsGivenOrWith(name, ".tga");
    if (loose.file == nullptr) {
        const std::string path = std::string(name) + ".jpg";
        if (path.size() > kMaxImagePath) return nullptr;
        int w = 0, h = 0, components = 0;
        uint8_t* pixels = VeyReadJPEGFile(path.c_str(), &w, &h, &components);
        if (pixels == nullptr) return nullptr;
        // The JPEG reader delivers the top row first, while images here start with the bottom row.
        VeyFlipImageRows(pixels, w, h, components);
        Set(width, w);
        Set(height, h);
        Set(bytesPerPixel, components);
        return pixels;
    }
    TgaHeader header;
    // A file that opened but has an unsuitable header ends the search; the JPEG is tried when no
    // file opened.
    if (!ReadTgaHeader(loose, header)) return nullptr;
    uint8_t* pixels = ReadPixels(loose, int64_t{header.width} * header.height * header.bytes);
    if (pixels == nullptr) return nullptr;
    VeySwapRedBlue(pixels, header.width, header.height, header.bytes);
    Set(width, header.width);
    Set(height, header.height);
    Set(bytesPerPixel, header.bytes);
    return pixels;
}

int VeyReadImageInfoFile(const char* name, int* width, int* height, int* bytesPerPixel) {
    Set(width, 0);
    Set(height, 0);
    Set(bytesPerPixel, 0);
    if (!VeyIsPlainResourceName(name)) return 0;
    LooseFile loose = OpenAsGivenOrWith(name, ".tga");
    if (loose.file != nullptr) {
        TgaHeader header;
        if (!ReadTgaHeader(loose, header)) return 0;
        Set(width, header.width);
        Set(height, header.height);
        Set(bytesPerPixel, header.bytes);
        return 1;
    }
    const std::string path = std::string(name) + ".jpg";
    if (path.size() > kMaxImagePath) return 0;
    int w = 0, h = 0, components = 0;
    // A JPEG's size is learned by decoding the whole image, so this costs as much as loading it,
    // and a corrupt file gives 0. For a TGA the header is enough.
    uint8_t* pixels = VeyReadJPEGFile(path.c_str(), &w, &h, &components);
    if (pixels == nullptr) return 0;
    std::free(pixels);
    Set(width, w);
    Set(height, h);
    Set(bytesPerPixel, components);
    return 1;
}

uint8_t* VeyRead4PCFile(const char* name, int* width, int* height, float* thirdWord, int* fourthWord) {
    if (!VeyIsPlainResourceName(name)) return nullptr;
    LooseFile loose = OpenAsGivenOrWith(name, ".4pc");
    uint32_t words[4];
    if (loose.file == nullptr || !Read4PCHeader(loose, words)) return nullptr;
    const int64_t bytes = int64_t{words[0]} * words[1] * 2;
    if (words[0] == 0 || words[1] == 0 || words[0] > 65535 || words[1] > 65535 || bytes > kVeyMaxImageBytes ||
        loose.size - 16 < bytes)
        return nullptr;
    uint8_t* pixels = ReadPixels(loose, bytes);
    if (pixels == nullptr) return nullptr;
    float alphaMean = 0;
    // The third word holds the bits of a float, not an integer to convert: 0x3F000000 becomes 0.5.
    // memcpy reinterprets them without breaking the aliasing rules.
    std::memcpy(&alphaMean, &words[2], sizeof alphaMean);
    Set(width, static_cast<int>(words[0]));
    Set(height, static_cast<int>(words[1]));
    Set(thirdWord, alphaMean);
    Set(fourthWord, static_cast<int>(words[3]));
    return pixels;
}

int VeyRead4PCInfoFile(const char* name, uint32_t* words) {
    // Cleared first so that a refused name or short file leaves four zeros. A result of 1 says
    // that the header was read, not that its sizes are usable.
    if (words != nullptr) std::memset(words, 0, 4 * sizeof *words);
    if (!VeyIsPlainResourceName(name) || words == nullptr) return 0;
    LooseFile loose = OpenAsGivenOrWith(name, ".4pc");
    return loose.file != nullptr && Read4PCHeader(loose, words) ? 1 : 0;
}

uint8_t* VeyReadPLTFile(const char* name, int* width, int* height, uint32_t* thirdWord) {
    if (!VeyIsPlainResourceName(name)) return nullptr;
    LooseFile loose = OpenLoose(std::string(name) + ".plt", kMaxPLTPath);
    uint8_t raw[24];
    if (loose.file == nullptr || loose.size < 24 || !loose.Read(raw, sizeof raw)) return nullptr;
    // Only raw pixel pairs are read here; run-length encoded files need the resource manager.
    if (std::memcmp(raw, "PLT ", 4) != 0 || ReadU32(raw + 12) != 0) return nullptr;
    const uint32_t w = ReadU32(raw + 16), h = ReadU32(raw + 20);
    const int64_t bytes = int64_t{w} * h * 2;
    if (w == 0 || h == 0 || w > 65535 || h > 65535 || bytes > kVeyMaxImageBytes || loose.size - 24 < bytes)
        return nullptr;
    uint8_t* pixels = ReadPixels(loose, bytes);
    if (pixels == nullptr) return nullptr;
    Set(width, static_cast<int>(w));
    Set(height, static_cast<int>(h));
    Set(thirdWord, ReadU32(raw + 8));
    return pixels;
}
