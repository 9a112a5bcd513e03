// Texture upload: a texture's image (one frame of a sheet, a compressed mip
// chain, a bump map or six cube faces) into the bound GL texture.

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "veyra/render/enginehooks.h"
#include "veyra/render/glcodes_internal.h"
#include "veyra/render/glrender.h"
#include "veyra/render/imageops.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/texture.h"

namespace {

constexpr int kTarget2D = 0;
constexpr int kWrapS = 0, kWrapT = 1, kMagFilter = 2, kMinFilter = 3;
constexpr int kClampToEdge = 2, kRepeat = 3, kNearest = 4, kLinear = 5, kLinearMipmapLinear = 6,
              kNearestMipmapNearest = 7;
constexpr int kFormatBGRA = 4;

struct FrameRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Frames count from left to right, then down the rows. Frame 5 of a 256 x 128 sheet cut 4 by 2 is
// 64 x 64 at x = 5 % 4 * 64 = 64 and y = 5 / 4 * 64 = 64. The frame number is not checked here:
// frame 8 of that sheet gives y = 128, which FrameInside turns down. Counts below one are taken as
// one, so nothing is divided by zero.
FrameRect FrameOf(int width, int height, int numx, int numy, int frame) {
    numx = std::max(numx, 1);
    numy = std::max(numy, 1);
    FrameRect rect;
    rect.width = width / numx;
    rect.height = height / numy;
    rect.x = frame % numx * rect.width;
    rect.y = frame / numx * rect.height;
    return rect;
}

// Must pass before a cell is copied out of a sheet. A negative frame number gives a negative x or
// y, and a sheet with more columns than pixels across gives width 0; both are refused.
bool FrameInside(const FrameRect& rect, int width, int height) {
    return rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= width &&
           rect.y + rect.height <= height;
}

void SetParameters(CVeyTexture* texture) {
    const int clampBits = texture->GetClamp();
    const bool filter = texture->IsFiltered();
    // Bit 0 of the clamp value governs S and bit 1 governs T, so 2 repeats S and clamps T, and 3
    // clamps both.
    veyTexParameter(kTarget2D, kWrapS, (clampBits & 1) != 0 ? kClampToEdge : kRepeat);
    veyTexParameter(kTarget2D, kWrapT, (clampBits & 2) != 0 ? kClampToEdge : kRepeat);
    veyTexParameter(kTarget2D, kMagFilter, filter ? kLinear : kNearest);
    // A mipmap filter is set only for a texture marked as having levels; GL treats a texture whose
    // filter needs absent levels as incomplete.
    if (texture->IsMipMapped())
        veyTexParameter(kTarget2D, kMinFilter, filter ? kLinearMipmapLinear : kNearestMipmapNearest);
    else
        veyTexParameter(kTarget2D, kMinFilter, filter ? kLinear : kNearest);
}

// The data is a chain in which each level is a header of GetMipHeaderSize bytes followed by its
// image data. position stays on the data of the current level and size is its length. An
// untranslatable format, or a first level that does not fit, defines nothing.
void UploadCompressed(CVeyTexture* texture, const uint8_t* data) {
    GLenum format = 0;
    if (!glcodes::Translate(glcodes::kPixelFormat, texture->GetFormat(), format)) return;
    const int64_t available = texture->GetCompressedBytes();
    const int64_t header = texture->GetMipHeaderSize();
    int width = texture->GetWidth(), height = texture->GetHeight();
    int64_t position = header;
    int64_t size = texture->GetCompressedSize();
    // Every level's header and data must lie within the bytes the chain holds.
    if (size <= 0 || position + size > available) return;
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, static_cast<GLsizei>(size), data + position);
    if (!texture->IsMipMapped()) return;
    int level = 0;
    // The raw halves run on to zero while the sizes used stop at one, so a long thin image gets
    // its full chain: 8 x 2 gives 4 x 1, 2 x 1 and 1 x 1, and the loop ends when both halves are
    // 0.
    for (width /= 2, height /= 2; width != 0 || height != 0; width /= 2, height /= 2) {
        const int levelWidth = std::max(width, 1), levelHeight = std::max(height, 1);
        // Steps over this level's data and the next level's header: with a header of 4 and 32
        // bytes of data, position 4 moves to 40.
        const int64_t next = position + size + header;
        const int64_t nextSize = texture->GetCompressedLevelSize(levelWidth, levelHeight);
        if (next + nextSize > available) {
            // A short chain: the levels defined so far make the whole texture.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
            return;
        }
        position = next;
        size = nextSize;
        ++level;
        glCompressedTexImage2D(GL_TEXTURE_2D, level, format, levelWidth, levelHeight, 0, static_cast<GLsizei>(size),
                               data + position);
    }
}

// The next mip level of a width x height image: each side halved (not below 1), each byte (each
// nibble of two-byte pixels) the rounded mean of the two or four source values it covers.
std::vector<uint8_t> NextLevel(const uint8_t* pixels, int width, int height, int bytes) {
    const int newWidth = std::max(width / 2, 1), newHeight = std::max(height / 2, 1);
    std::vector<uint8_t> out(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * static_cast<size_t>(bytes));
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(bytes);
    for (int i = 0; i < newHeight; ++i) {
        // The clamp matters for a side of one pixel, where both indices become 0 and the same row
        // counts twice without shifting the mean. An odd side loses its last row: height 5 gives
        // two rows, made from rows 0 to 3.
        const int y0 = std::min(2 * i, height - 1), y1 = std::min(2 * i + 1, height - 1);
        for (int j = 0; j < newWidth; ++j) {
            const int x0 = std::min(2 * j, width - 1), x1 = std::min(2 * j + 1, width - 1);
            const uint8_t* a = pixels + static_cast<size_t>(y0) * row + static_cast<size_t>(x0) * bytes;
            const uint8_t* b = pixels + static_cast<size_t>(y0) * row + static_cast<size_t>(x1) * bytes;
            const uint8_t* c = pixels + static_cast<size_t>(y1) * row + static_cast<size_t>(x0) * bytes;
            const uint8_t* d = pixels + static_cast<size_t>(y1) * row + static_cast<size_t>(x1) * bytes;
            uint8_t* target = out.data() + (static_cast<size_t>(i) * newWidth + j) * bytes;
            for (int k = 0; k < bytes; ++k) {
                // The two nibbles are separate channels; a mean over the whole byte would let the
                // remainder of the high one spill into the low one. Nibbles 15, 15, 0 and 0 give
                // (30 + 2) / 4 = 8, and the largest sum, 60 + 2, still gives 15.
                if (bytes == 2) {
                    const int low = ((a[k] & 15) + (b[k] & 15) + (c[k] & 15) + (d[k] & 15) + 2) / 4;
                    const int high = ((a[k] >> 4) + (b[k] >> 4) + (c[k] >> 4) + (d[k] >> 4) + 2) / 4;
                    target[k] = static_cast<uint8_t>((high << 4) | low);
                } else {
                    target[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) >> 2);
                }
            }
        }
    }
    return out;
}

// Levels 1 and on, down to 1 x 1, made here: the software rasteriser would otherwise compile a
// blit program per texture format to make them on first upload.
void UploadLowerLevels(const uint8_t* data, int width, int height, int bytes, GLenum format, GLenum type) {
    std::vector<uint8_t> level;
    for (int index = 1; width > 1 || height > 1; ++index) {
        // From the second pass on, data points into level itself. NextLevel reads it into a vector
        // of its own, and the assignment replaces the old buffer only afterwards.
        level = NextLevel(data, width, height, bytes);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        glTexImage2D(GL_TEXTURE_2D, index, static_cast<GLint>(format), width, height, 0, format, type, level.data());
        data = level.data();
    }
}

// replace counts only for a texture without mip levels; a mipmapped one has level 0 and the chain
// below it defined again on each call.
void UploadPlain(CVeyTexture* texture, const uint8_t* data, int width, int height, bool replace) {
    const int bytes = texture->GetBytesPerPixel();
    GLenum format = GL_LUMINANCE, type = GL_UNSIGNED_BYTE;
    if (bytes == 4) format = GL_RGBA;
    if (bytes == 3) format = GL_RGB;
    if (bytes == 2) format = GL_RGBA, type = GL_UNSIGNED_SHORT_4_4_4_4;
    if (texture->IsMipMapped()) {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, type, data);
        UploadLowerLevels(data, width, height, bytes, format, type);
    } else if (replace) {
        // Writes into existing storage, so an earlier upload must already have defined level 0 at
        // this size or larger.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, data);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, type, data);
    }
}

}  // namespace

void VeyUploadTextureFrame(CVeyTexture* texture, bool replace, int frame) {
    if (texture == nullptr || texture->GetPixels() == nullptr) return;
    // Rows are packed without padding. With GL's default alignment of 4, a row of three RGB pixels
    // would be read as 12 bytes instead of 9 and the image would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int width = texture->GetWidth(), height = texture->GetHeight();
    const int numx = texture->GetNumX(), numy = texture->GetNumY();
    const int bytes = texture->GetBytesPerPixel();
    uint8_t* pixels = texture->GetPixels();
    // A compressed texture goes up as a whole chain; frame, replace and the sheet counts play no
    // part.
    if (texture->GetCompressedSize() > 0) {
        UploadCompressed(texture, pixels);
        SetParameters(texture);
        return;
    }
    FrameRect rect = FrameOf(width, height, numx, numy, frame);
    uint8_t* copy = nullptr;
    const uint8_t* source = pixels;
    // A single-frame texture is uploaded straight from its own pixels and copy stays null, which
    // std::free accepts. A sheet needs its cell cut out first, because the upload reads
    // consecutive rows of rect.width pixels.
    if (numx > 1 || numy > 1) {
        if (!FrameInside(rect, width, height)) return;
        copy = VeyCopySubImage(pixels, width, bytes, rect.x, rect.y, rect.width, rect.height);
        if (copy == nullptr) return;
        source = copy;
    }
    if (texture->IsBumpMap()) {
        VeyPrepareBumpMap(source, texture->GetBumpMapScaling(), rect.width, rect.height, 0);
    } else {
        UploadPlain(texture, source, rect.width, rect.height, replace);
    }
    SetParameters(texture);
    std::free(copy);
}

void VeyUploadCubeMapFrame(CVeyTexture* texture, bool replace, int frame) {
    if (texture == nullptr || texture->GetPixels() == nullptr) return;
    GLRender::State& state = GLRender::GetState();
    glActiveTexture(GL_TEXTURE0);
    // The binding cache no longer knows what unit 0 holds.
    state.activeUnit = 0;
    state.unitKind[0] = -1;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // The faces are filtered without mip levels, so none are generated: generating them face by
    // face, while the cube's other faces are still undefined, crashes Mesa's software rasteriser.
    static constexpr GLenum kFaces[6] = {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
                                         GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                         GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    // Goes entry by entry with kFaces, and the shared index is also the face's place in the image
    // from the top. Reordering one array without the other would turn or swap faces.
    static constexpr int kRotations[6] = {3, 1, 0, 2, 2, 0};
    // The six faces lie one below another, so a 64 x 384 image has faces 64 high.
    const int width = texture->GetWidth(), faceHeight = texture->GetHeight() / 6;
    const int bytes = texture->GetBytesPerPixel();
    const int numx = texture->GetNumX(), numy = texture->GetNumY();
    GLenum format = GL_LUMINANCE;
    if (bytes == 4) format = GL_RGBA;
    if (bytes == 3) format = GL_RGB;
    if (bytes == 2) format = GL_LUMINANCE_ALPHA;
    const size_t faceBytes = static_cast<size_t>(width) * static_cast<size_t>(faceHeight) * static_cast<size_t>(bytes);
    for (int face = 0; face < 6 && faceBytes > 0; ++face) {
        const uint8_t* data = texture->GetPixels() + static_cast<size_t>(face) * faceBytes;
        FrameRect rect{0, 0, width, faceHeight};
        uint8_t* frameCopy = nullptr;
        if (numx * numy > 1) {
            // With several frames each face is a sheet of its own, and the same cell is taken from
            // each. A failure here ends the loop, not the function, so the unbinding below still
            // happens and faces already sent stay defined.
            rect = FrameOf(width, faceHeight, numx, numy, frame);
            if (!FrameInside(rect, width, faceHeight)) break;
            frameCopy = VeyCopySubImage(data, width, bytes, rect.x, rect.y, rect.width, rect.height);
            if (frameCopy == nullptr) break;
            data = frameCopy;
        }
        // A face that is not square cannot turn and is left out.
        uint8_t* turned = VeyRotateImage(data, rect.width, rect.height, bytes, kRotations[face]);
        if (turned != nullptr) {
            if (replace)
                glTexSubImage2D(kFaces[face], 0, 0, 0, rect.width, rect.height, format, GL_UNSIGNED_BYTE, turned);
            else
                glTexImage2D(kFaces[face], 0, static_cast<GLint>(format), rect.width, rect.height, 0, format,
                             GL_UNSIGNED_BYTE, turned);
        }
        std::free(turned);
        std::free(frameCopy);
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

void VeyUploadNormalMapLevels(const uint8_t* heights, int width, int height, int sourceWidth, int sourceHeight,
                              float bumpScaling, bool) {
    uint8_t* map = VeyHeightToNormalMap(heights, width, height, sourceWidth, sourceHeight, bumpScaling);
    if (map == nullptr) return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    veyTexParameter(kTarget2D, kMagFilter, kLinear);
    veyTexParameter(kTarget2D, kMinFilter, kLinearMipmapLinear);
    veyTexImage2D(kTarget2D, 0, GL_RGBA8, width, height, 0, kFormatBGRA, map);
    // Each level is made from the one before, so width and height must keep the old size until the
    // downsample call has returned. A 4 x 1 map goes on to 2 x 1 and 1 x 1; a null result stops
    // the chain.
    for (int level = 1; map != nullptr && (width > 1 || height > 1); ++level) {
        const int nextWidth = width > 1 ? width / 2 : 1, nextHeight = height > 1 ? height / 2 : 1;
        map = VeyDownsampleNormalMap(map, width, height, nextWidth, nextHeight);
        width = nextWidth;
        height = nextHeight;
        if (map != nullptr) veyTexImage2D(kTarget2D, level, GL_RGBA8, width, height, 0, kFormatBGRA, map);
    }
    std::free(map);
}
