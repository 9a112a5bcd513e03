// Loading a texture's pixels through the image hooks, recolouring, downsampling,
// uploading and unloading.

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "veyra/render/imageops.h"
#include "veyra/render/imagereaders.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texture.h"
#include "veyra/render/texture_internal.h"
#include "veyra/render/texturebudget.h"
#include "veyra/render/texturecontrollers.h"

namespace {

// Checked in LoadImage before the frame tables are sized; a larger range loads nothing.
constexpr int kMaxFileRangeFrames = 256;
constexpr int kMaxPaletteRowsPerTexture = 15;

// Turns the two kinds a compressed loader reports into the texture's format number. For example,
// kind 3 with block kind 4 gives 13, while kind 1 with block kind 4 gives 8. A pair not listed
// returns the format passed in.
int FormatOfCompressed(int kind, int blockKind, int format) {
    if (kind == 1 || kind == 2) {
        if (blockKind == 3) return 7;
        if (blockKind == 4) return 8;
    }
    if (kind == 3) {
        if (blockKind == 3) return 12;
        if (blockKind == 4) return 13;
    }
    return format;
}

// Rounds down: 300 gives 8, since 256 is the largest power of two within it. Values of 1 or less
// give 0, so a side of 1 allows no further halving.
int FloorLog2(int n) {
    int log = 0;
    while (n > 1) n >>= 1, ++log;
    return log;
}

}  // namespace

// An empty file name falls back to the texture's name. Registration here is paired with
// UnregisterTexture in the destructor.
CVeyTextureBasic::CVeyTextureBasic(const std::string& textureName, const std::string& textureFileName)
    : fontInfo(new CVeyFontInfo), name(textureName), fileName(textureFileName.empty() ? textureName : textureFileName) {
    RegisterTexture(this);
}

CVeyTextureBasic::~CVeyTextureBasic() {
    delete fontInfo;
    delete[] paletteRows;
    delete controller;
    TextureSystemState& state = TextureSystem();
    // Only a loaded texture that is not temporary is taken off the memory totals: once from the
    // overall sum and once from either the reserved or the normal pool, as reservedGroup says.
    if (temporary == 0 && loaded != 0) {
        const int size = GetMemorySize();
        state.totalUse -= size;
        (reservedGroup != 0 ? state.reservedUse : state.normalUse) -= size;
    }
    if (!glNames.empty()) veyDeleteTextures(static_cast<int>(glNames.size()), glNames.data());
    FreePixels();
    // The registry and the queue hold textures by pointer, so both must let go of this one before
    // its memory is released.
    UnregisterTexture(this);
    DequeueTexture(this);
}

// Image access.
uint8_t* VeyLoadImage(const char* imageName, int* width, int* height, int* bytesPerPixel, int* compressedSize,
                      int* compressedKind, int* format, float* alphaMean, bool allowCompressed,
                      int64_t* compressedBytes) {
    *compressedSize = 0;
    *compressedBytes = 0;
    // The hooks are tried in a fixed order, compressed, then 4PC, then TGA, and the first non-null
    // result wins. The compressed size was zeroed beforehand, so a hit from the later two reports
    // 0, which is how the callers tell plain pixels from compressed blocks.
    if (allowCompressed && VeyLoadCompressedHook != nullptr) {
        int kind = 0, blockKind = 0, size = 0;
        int64_t available = 0;
        uint8_t* pixels =
            VeyLoadCompressedHook(imageName, &kind, width, height, &blockKind, &size, alphaMean, &available);
        if (pixels != nullptr) {
            *format = FormatOfCompressed(kind, blockKind, *format);
            *compressedKind = kind;
            *bytesPerPixel = blockKind;
            *compressedSize = size;
            *compressedBytes = available;
            return pixels;
        }
    }
    if (VeyLoad4PCHook != nullptr) {
        uint8_t* pixels = VeyLoad4PCHook(imageName, width, height, alphaMean, format);
        if (pixels != nullptr) {
            *bytesPerPixel = 2;
            *compressedKind = 0;
            return pixels;
        }
    }
    if (VeyLoadTGAHook != nullptr) {
        uint8_t* pixels = VeyLoadTGAHook(imageName, width, height, bytesPerPixel);
        if (pixels != nullptr) {
            // The format follows from the pixel size: 1 byte gives 3, 3 bytes give 1 and 4 bytes
            // give 0. Another size leaves the caller's format unchanged.
            if (*bytesPerPixel == 1) *format = 3;
            if (*bytesPerPixel == 3) *format = 1;
            if (*bytesPerPixel == 4) *format = 0;
            *compressedKind = 0;
            return pixels;
        }
    }
    return nullptr;
}

// Gives two bytes per pixel, a value and then a layer, the layout VeyRecolourLayeredImage reads.
// The hook's third output is not passed on.
uint8_t* VeyLoadLayeredImage(const char* imageName, int* width, int* height, int* bytesPerPixel) {
    if (VeyLoadPLTHook == nullptr) return nullptr;
    uint32_t third = 0;
    uint8_t* pixels = VeyLoadPLTHook(imageName, width, height, &third);
    if (pixels != nullptr) *bytesPerPixel = 2;
    return pixels;
}

// Returns a buffer to whoever allocated it: to the matching free hook when the flag is set,
// otherwise to std::free. Images built with malloc must therefore carry a flag of 0.
void VeyFreeImage(uint8_t* pixels, const VeyImageSize& size, uint8_t& fromHook, bool isPLT) {
    if (pixels == nullptr) return;
    if (fromHook != 0) {
        // The flag is the caller's own and is cleared here, so when a malloc'd replacement takes
        // the pixel pointer, as in ApplyDownsample, its later release goes to std::free.
        fromHook = 0;
        if (isPLT && VeyFreePLTHook != nullptr) {
            VeyFreePLTHook(pixels, size.width, size.height);
            return;
        }
        if (!isPLT && VeyFreeImageHook != nullptr) {
            VeyFreeImageHook(pixels, size.width, size.height, size.bytesPerPixel, size.compressedSize,
                             size.compressedKind);
            return;
        }
    }
    std::free(pixels);
}

// Expands value and layer pairs to four bytes per pixel, with rows[layer] choosing the palette row
// for each layer. Returns a malloc'd image, or null on bad arguments or when memory runs out; the
// input stays with the caller.
uint8_t* VeyRecolourLayeredImage(const uint8_t* pairs, int width, int height, const int* rows, int count) {
    if (pairs == nullptr || rows == nullptr || count <= 0 || count > kMaxPaletteRowsPerTexture || width <= 0 ||
        height <= 0)
        return nullptr;
    const uint8_t* palette = VeyPaletteBuffer();
    const int paletteRows = VeyPaletteRowCount();
    for (int i = 0; i < count; ++i)
        if (rows[i] < 0 || rows[i] >= paletteRows) return nullptr;
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* out = static_cast<uint8_t*>(std::malloc(pixelCount * 4));
    if (out == nullptr) return nullptr;
    for (size_t p = 0; p < pixelCount; ++p) {
        const uint8_t value = pairs[2 * p], layer = pairs[2 * p + 1];
        // The layer byte comes from image data and indexes rows, so one out of range gives up the
        // whole image.
        if (layer >= count) {
            std::free(out);
            return nullptr;
        }
        // A palette row is 256 entries of 4 bytes. With row 2 and value 10 the entry is 2 * 256 +
        // 10 = 522, at byte 2088.
        std::memcpy(out + 4 * p, palette + (static_cast<size_t>(rows[layer]) * 256 + value) * 4, 4);
    }
    return out;
}

// The texture's loading.
void CVeyTextureBasic::LoadImage() {
    FreePixels();
    if (fileName.empty()) fileName = name;
    if (fileRange > 0) {
        if (fileRange > kMaxFileRangeFrames) return;
        std::vector<uint8_t*> frames(static_cast<size_t>(fileRange), nullptr);
        // Each frame keeps its own flag, so a load that stops halfway can still release the frames
        // it already has.
        std::vector<uint8_t> frameFromHook(frames.size(), 0);
        int frameWidth = 0, frameHeight = 0, frameBytes = 0;
        bool complete = true;
        for (int i = 0; i < fileRange && complete; ++i) {
            int w = 0, h = 0, b = 0, size = 0, kind = 0;
            int64_t bytes = 0;
            // Frame 3 of "water" is looked up as "water3" and, failing that, as "water03".
            // Compressed images are refused because the frames are joined as plain rows of pixels.
            std::string frameName = fileName + std::to_string(i);
            uint8_t* image = VeyLoadImage(frameName.c_str(), &w, &h, &b, &size, &kind, &format, &alphaMean, false,
                                          &bytes);
            if (image == nullptr) {
                frameName = fileName + "0" + std::to_string(i);
                image = VeyLoadImage(frameName.c_str(), &w, &h, &b, &size, &kind, &format, &alphaMean, false, &bytes);
            }
            if (image == nullptr) {
                complete = false;
                break;
            }
            frames[static_cast<size_t>(i)] = image;
            frameFromHook[static_cast<size_t>(i)] = VeyFreeImageHook != nullptr ? 1 : 0;
            if (i == 0) {
                frameWidth = w, frameHeight = h, frameBytes = b;
            } else if (w != frameWidth || h != frameHeight || b != frameBytes) {
                complete = false;  // every frame has the first one's size
            }
        }
        // Computed in 64 bits, so large sides cannot overflow before the limits below are tested.
        const int64_t frameSize = int64_t{frameWidth} * frameHeight * frameBytes;
        const int64_t total = frameSize * fileRange;
        // The joined height must fit in 65535: 256 frames of 256 rows make 65536 and are refused,
        // while 255 such frames pass this test.
        if (complete && (frameSize <= 0 || total > kVeyMaxImageBytes || int64_t{frameHeight} * fileRange > 65535))
            complete = false;
        // Null both for an incomplete set and for a failed allocation. The loop below then copies
        // nothing but still frees each loaded frame.
        uint8_t* joined = complete ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(total))) : nullptr;
        for (size_t i = 0; i < frames.size(); ++i) {
            if (frames[i] == nullptr) continue;
            if (joined != nullptr)
                std::memcpy(joined + i * static_cast<size_t>(frameSize), frames[i], static_cast<size_t>(frameSize));
            VeyFreeImage(frames[i], VeyImageSize{frameWidth, frameHeight, frameBytes, 0, 0}, frameFromHook[i], false);
        }
        if (joined == nullptr) return;
        pixels = joined;
        pixelsFromHook = 0;
        compressedSize = 0;
        compressedKind = 0;
        width = frameWidth;
        // Frames are stacked downwards in order, so four 64 x 64 frames become one image 64 wide
        // and 256 high.
        height = frameHeight * fileRange;
        bytesPerPixel = frameBytes;
        return;
    }
    // Compressed data is accepted only for a flat texture with a single frame and no controller,
    // since Refresh starts a controller only on uncompressed pixels.
    const bool allowCompressed = cube == 0 && numx * numy == 1 && controller == nullptr;
    // Working on copies keeps the texture's old size when the load fails; LoadPixels falls back on
    // those members.
    int w = width, h = height, b = bytesPerPixel;
    pixels = VeyLoadImage(fileName.c_str(), &w, &h, &b, &compressedSize, &compressedKind, &format, &alphaMean,
                          allowCompressed, &compressedBytes);
    if (pixels == nullptr) return;
    width = w, height = h, bytesPerPixel = b;
    pixelsFromHook = VeyFreeImageHook != nullptr ? 1 : 0;
}

void CVeyTextureBasic::LoadLayeredImage() {
    FreePixels();
    if (fileName.empty()) fileName = name;
    int w = 0, h = 0, b = 0;
    pixels = VeyLoadLayeredImage(fileName.c_str(), &w, &h, &b);
    format = 0;
    if (pixels == nullptr) return;
    width = w, height = h, bytesPerPixel = b;
    compressedSize = 0;
    compressedKind = 0;
    pixelsFromHook = VeyFreePLTHook != nullptr ? 1 : 0;
}

void CVeyTextureBasic::ClampFrames() {
    // Every frame is at least one pixel.
    const int faceHeight = cube != 0 ? height / 6 : height;
    // Splitting a 4-pixel width into 8 columns would leave empty frames, so numx becomes 4. For a
    // cube the rows are counted within one of the six stacked faces.
    numx = static_cast<int16_t>(std::clamp<int>(numx, 1, std::max(width, 1)));
    numy = static_cast<int16_t>(std::clamp<int>(numy, 1, std::max(faceHeight, 1)));
}

// Fills pixels from the first source that works, corrects them, then clamps the frames and
// downsamples. The order matters: gamma and the bump map check need the final colours, and the
// downsampling needs the full-size image.
void CVeyTextureBasic::LoadPixels() {
    missing = 0;
    if (paletteRowCount > 0) {
        LoadImage();
        // With palette rows set, a plain 3- or 4-byte image still takes precedence. Anything else
        // is dropped by LoadLayeredImage, which frees the pixels before it reads the layered
        // image.
        if (pixels == nullptr || (bytesPerPixel != 3 && bytesPerPixel != 4)) {
            LoadLayeredImage();
            compressedSize = 0;
            if (pixels != nullptr) {
                uint8_t* colours = VeyRecolourLayeredImage(pixels, width, height, paletteRows, paletteRowCount);
                // The pairs are released even if recolouring returned null, in which case the
                // texture goes on as if no image had been found.
                VeyFreeImage(pixels, VeyImageSize{width, height, 2, 0, 0}, pixelsFromHook, true);
                pixels = colours;
                pixelsFromHook = 0;
            }
            bytesPerPixel = 4;
            alphaMean = 1.0f;
        }
    } else {
        LoadImage();
    }
    // Compressed blocks are skipped, as gamma works on individual pixel bytes.
    if (pixels != nullptr && compressedSize == 0) VeyGammaCorrect(width, height, bytesPerPixel, pixels, gamma);
    if (pixels == nullptr) {
        if (isBumpMap != 0) bytesPerPixel = 1;
        width = std::max(width, 2);
        height = std::max(height, 2);
    } else if (isBumpMap != 0 && bytesPerPixel > 1) {
        // A bump map is a one-byte height map: anything else becomes a flat 2 x 2 one.
        FreePixels();
        pixels = static_cast<uint8_t*>(std::calloc(4, 1));
        width = height = 2;
        bytesPerPixel = 1;
        compressedSize = 0;
        compressedKind = 0;
        format = 3;
    }
    if (pixels == nullptr) {
        // A controller needs an image to write into, so a missing file gives it an even one, with
        // 127 in each byte, at the default size. Without a controller the texture is marked
        // missing.
        if (controller != nullptr) {
            width = defaultWidth;
            height = defaultHeight;
            bytesPerPixel = 4;
            format = 0;
            compressedSize = 0;
            const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
            pixels = static_cast<uint8_t*>(std::malloc(bytes));
            if (pixels != nullptr) std::memset(pixels, 127, bytes);
        } else {
            missing = 1;
        }
    }
    if (pixels != nullptr) ClampFrames();
    ApplyDownsample();
    // Set even when the image is missing, so Refresh does not look for the file again on each call
    // while the level stays the same.
    loaded = 1;
    sizeDirty = 1;
}

// Reduces the pixels to currentLevel. The level is counted from the full-size image, not from
// appliedLevel, so the pixels must not have been reduced already. With no pixels or level 0, it
// only records the level.
void CVeyTextureBasic::ApplyDownsample() {
    if (currentLevel == appliedLevel || pixels == nullptr || currentLevel == 0) {
        appliedLevel = currentLevel;
        return;
    }
    const int level = currentLevel;
    uint8_t* replaced = nullptr;
    VeyImageSize oldSize{width, height, bytesPerPixel, compressedSize, compressedKind};
    if (compressedSize > 0) {
        size_t kept = 0;
        // Cuts the larger mip levels off the front instead of filtering. A 256 x 128 image at
        // level 2 becomes 64 x 32; on null the old image and its size stay.
        replaced = VeyDropMipLevels(width, height, bytesPerPixel, pixels, static_cast<size_t>(compressedBytes), level,
                                    GetMipHeaderSize(), &kept);
        if (replaced != nullptr) {
            VeyFreeImage(pixels, oldSize, pixelsFromHook, false);
            pixels = replaced;
            compressedBytes = static_cast<int64_t>(kept);
            width = std::max(width >> level, 1);
            height = std::max(height >> level, 1);
            // Must follow the new width and height, because it is the size of the level that is
            // now the largest.
            compressedSize = GetCompressedLevelSize(width, height);
        }
    } else if (bytesPerPixel == 4) {
        // The smaller side limits the reduction: 64 x 8 at level 4 gives min(6, 3, 4) = 3, a
        // filter of 8 x 8 pixels and a result of 8 x 1.
        const int n = std::min({FloorLog2(width), FloorLog2(height), level});
        if (n > 0) {
            replaced = VeyBoxFilterImage(width, height, pixels, 1 << n);
            if (replaced != nullptr) {
                VeyFreeImage(pixels, oldSize, pixelsFromHook, false);
                pixels = replaced;
                width >>= n;
                height >>= n;
            }
        }
    } else {
        int done = 0;
        // Halves step by step until a side is down to 2. At level 3 a 16 x 4 image becomes 8 x 2
        // and stops after one step, so currentLevel is lowered to 1 below.
        while (done < level && width > 2 && height > 2) {
            replaced = VeyHalveImage(width, height, bytesPerPixel, pixels);
            if (replaced == nullptr) break;
            // The size is built anew on each pass, since the buffer being freed has the dimensions
            // of the previous step.
            VeyFreeImage(pixels, VeyImageSize{width, height, bytesPerPixel, 0, 0}, pixelsFromHook, false);
            pixels = replaced;
            width /= 2;
            height /= 2;
            ++done;
        }
        if (done < level) currentLevel = static_cast<int16_t>(done);
    }
    appliedLevel = currentLevel;
    sizeDirty = 1;
}

// Brings the GL copy up to date: gets pixels if needed, uploads them, then frees them. A loaded
// texture therefore normally has no pixels in memory.
void CVeyTextureBasic::Refresh() {
    if (loaded == 0) {
        LoadPixels();
    } else if (pixels == nullptr && currentLevel != appliedLevel && builtIn == 0) {
        // Uploaded pixels are gone: a new level needs the image again.
        loaded = 0;
        appliedLevel = 0;
        LoadPixels();
    } else {
        ApplyDownsample();
    }
    if (pixels != nullptr) {
        UploadToGL(0);
        // A mean of -1 marks it as not yet known. It is measured from the pixels while they still
        // exist; compressed images count as 1.
        if (alphaMean == -1.0f)
            alphaMean = compressedSize > 0 ? 1.0f : VeyImageAlphaMean(pixels, width, height, bytesPerPixel);
        // Has to come before the pixels are freed, as a controller may copy them as its base
        // image.
        if (compressedSize == 0 && controller != nullptr) controller->Init();
    }
    FreePixels();
}

uint32_t CVeyTextureBasic::UploadToGL(int mode) {
    if (pixels == nullptr) {
        currentGLName = 0;
        return 0;
    }
    constexpr int kCubeCapability = 12;
    const int frames = numx * numy;
    // There is one GL name per frame. A currentGLName of 0 forces a new set, and the old names are
    // deleted first so they do not leak.
    if (glNames.empty() || currentGLName == 0) {
        if (!glNames.empty()) veyDeleteTextures(static_cast<int>(glNames.size()), glNames.data());
        glNames.assign(static_cast<size_t>(frames), 0);
        if (cube != 0) veyEnable(kCubeCapability);
        veyGenTextures(frames, glNames.data());
        if (cube != 0) veyDisable(kCubeCapability);
        currentGLName = glNames[0];
    }
    // Existing names are kept when numx or numy has changed since they were made, so the loop
    // stops at the smaller count.
    const int count = std::min(frames, static_cast<int>(glNames.size()));
    for (int i = 0; i < count; ++i) {
        VeyBindTexture(glNames[static_cast<size_t>(i)], cube != 0);
        if (cube != 0)
            veyUploadCubeMap(this, mode != 0, i);
        else
            veyUploadTexture(this, mode != 0, i);
    }
    if (cube != 0) veyDisable(kCubeCapability);
    if (strcasecmp(fileName.c_str(), "NullTex") == 0) veySetNullTexture(currentGLName);
    ++TextureSystem().uploads;
    return currentGLName;
}

// Puts the texture back to its state before loading, at its minimum downsample level, so the next
// Refresh reads the image again.
void CVeyTextureBasic::Unload() {
    FreePixels();
    appliedLevel = 0;
    currentLevel = downsampleMin;
    sizeDirty = 1;
    loaded = 0;
    if (!glNames.empty()) veyDeleteTextures(static_cast<int>(glNames.size()), glNames.data());
    // Emptied so that neither the destructor nor the next upload deletes the same names twice.
    glNames.clear();
    currentGLName = 0;
}
