/*
 * Serves images and TXI texts from static maps. A test fills a map by name, the loader calls the
 * installed hook, and the hook looks the name up and answers null when there is no such entry.
 * SetUp empties the maps and installs the hooks; TearDown looks for textures still alive and then
 * puts the file readers back. The hooks are plain functions without a fixture object, so the maps
 * and the free counter have to be static.
 */
#include "texturetestsupport.h"

#include <cstdlib>
#include <cstring>

#include "plat/sys/random.h"
#include "veyra/render/frameclock.h"
#include "veyra/render/imagereaders.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/texturebudget.h"
#include "veyra/render/texturecontrollers.h"

namespace rendertest {

namespace {

// The pointer leads into the map and holds only while the entry is there.
const TestImage* Find(std::map<std::string, TestImage>& images, const char* name) {
    auto found = images.find(name);
    return found != images.end() ? &found->second : nullptr;
}

// Copying leaves the entry intact, so an image can be loaded again after an unload. The extra byte
// keeps the request above zero: malloc(0) may return null, which here means not found.
uint8_t* CopyOf(const TestImage& image) {
    auto* pixels = static_cast<uint8_t*>(std::malloc(image.pixels.size() + 1));
    std::memcpy(pixels, image.pixels.data(), image.pixels.size());
    return pixels;
}

uint8_t* ServeTga(const char* name, int* width, int* height, int* bytes) {
    const TestImage* image = Find(TextureFixture::Tga(), name);
    if (image == nullptr) return nullptr;
    *width = image->width, *height = image->height, *bytes = image->bytes;
    return CopyOf(*image);
}

uint8_t* Serve4pc(const char* name, int* width, int* height, float* alphaMean, int* format) {
    const TestImage* image = Find(TextureFixture::FourPc(), name);
    if (image == nullptr) return nullptr;
    *width = image->width, *height = image->height, *alphaMean = image->alphaMean, *format = image->format;
    return CopyOf(*image);
}

uint8_t* ServePlt(const char* name, int* width, int* height, uint32_t* third) {
    const TestImage* image = Find(TextureFixture::Plt(), name);
    if (image == nullptr) return nullptr;
    *width = image->width, *height = image->height, *third = 0;
    return CopyOf(*image);
}

// For these images bytes holds the block kind. size covers the top level only and available the
// whole chain: 32 and 56 for an 8 x 8 DXT1 chain.
uint8_t* ServeCompressed(const char* name, int* kind, int* width, int* height, int* blockKind, int* size,
                         float* alphaMean, int64_t* available) {
    const TestImage* image = Find(TextureFixture::Compressed(), name);
    if (image == nullptr) return nullptr;
    *kind = image->kind, *width = image->width, *height = image->height, *blockKind = image->bytes;
    *size = image->topLevelSize, *alphaMean = image->alphaMean;
    *available = static_cast<int64_t>(image->pixels.size());
    return CopyOf(*image);
}

// Pairs with the malloc in CopyOf. The count lets a test tell that pixels came back through the
// hook.
void FreeImage(uint8_t* pixels, int, int, int, int, int) {
    ++TextureFixture::FreedThroughHook();
    std::free(pixels);
}
void FreePlt(uint8_t* pixels, int, int) {
    ++TextureFixture::FreedThroughHook();
    std::free(pixels);
}

// Gives out the map's own text, which is why CloseTxi has nothing to free; the entry must stay
// until the reader is done. The size leaves out the terminating zero.
void* ServeTxi(const char* name, const char* extension, int* size) {
    if (std::strcmp(extension, "txi") != 0) return nullptr;
    auto found = TextureFixture::Txi().find(name);
    if (found == TextureFixture::Txi().end()) return nullptr;
    *size = static_cast<int>(found->second.size());
    return found->second.data();
}
void CloseTxi(void*) {}

}  // namespace

// Built on first use and kept for the whole run, so entries would outlast a test if SetUp did not
// clear them. The other maps work the same way.
std::map<std::string, TestImage>& TextureFixture::Tga() {
    static std::map<std::string, TestImage> images;
    return images;
}
std::map<std::string, TestImage>& TextureFixture::FourPc() {
    static std::map<std::string, TestImage> images;
    return images;
}
std::map<std::string, TestImage>& TextureFixture::Plt() {
    static std::map<std::string, TestImage> images;
    return images;
}
std::map<std::string, TestImage>& TextureFixture::Compressed() {
    static std::map<std::string, TestImage> images;
    return images;
}
std::map<std::string, std::string>& TextureFixture::Txi() {
    static std::map<std::string, std::string> texts;
    return texts;
}
int& TextureFixture::FreedThroughHook() {
    static int count = 0;
    return count;
}

// To be called inside a test, since SetUp sets both hooks to null.
void TextureFixture::InstallFreeHooks() {
    VeyFreeImageHook = &FreeImage;
    VeyFreePLTHook = &FreePlt;
}

void TextureFixture::SetUp() {
    RenderFixture::SetUp();
    Tga().clear();
    FourPc().clear();
    Plt().clear();
    Compressed().clear();
    Txi().clear();
    FreedThroughHook() = 0;
    VeyLoadTGAHook = &ServeTga;
    VeyLoad4PCHook = &Serve4pc;
    VeyLoadPLTHook = &ServePlt;
    VeyLoadCompressedHook = &ServeCompressed;
    VeyFreeImageHook = nullptr;
    VeyFreePLTHook = nullptr;
    VeyResourceOpenHook = &ServeTxi;
    VeyResourceCloseHook = &CloseTxi;
    // A fixed frame time, fresh varrow state and a fixed seed keep one test's animation from
    // depending on the tests before it.
    VeyFrameTime = 0.1f;
    VeyResetVarrowState();
    plat::sys::CrtSrand(1);
}

// The check uses EXPECT, not ASSERT, so the clean-up below still runs when a texture is left.
void TextureFixture::TearDown() {
    // Every texture but the built-in master palette was released by the test.
    for (CVeyTextureBasic* texture : VeyAllTextures())
        EXPECT_NE(texture->builtIn, 0) << "left alive: " << texture->name;
    VeyTextureRefreshPass();
    // The hooks are global: left in place, they would serve the test maps to whatever runs next in
    // this process.
    VeyLoadTGAHook = &VeyReadImageFile;
    VeyLoad4PCHook = &VeyRead4PCFile;
    VeyLoadPLTHook = &VeyReadPLTFile;
    VeyLoadCompressedHook = nullptr;
    VeyFreeImageHook = nullptr;
    VeyFreePLTHook = nullptr;
    VeyResourceOpenHook = nullptr;
    VeyResourceCloseHook = nullptr;
    VeyFreePalettes();
    RenderFixture::TearDown();
}

// The value is copied in memory order, so on a little-endian machine its lowest byte is red and
// its highest alpha: 0x80FFFFFF is white at half alpha. An entry of the same name is replaced.
void TextureFixture::AddRgba(const std::string& name, int width, int height, uint32_t rgba) {
    TestImage image;
    image.width = width, image.height = height, image.bytes = 4;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4) std::memcpy(&image.pixels[i], &rgba, 4);
    Tga()[name] = image;
}

// The texture must be bound already. A level that was never defined reports 0 x 0 and gives an
// empty result, which tests use to see where a chain ends.
std::vector<uint8_t> TextureFixture::ReadLevel(unsigned target, int level, unsigned format, int* width,
                                               int* height) {
    const GLenum queryTarget = target;
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(queryTarget, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(queryTarget, level, GL_TEXTURE_HEIGHT, &h);
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    const int channels = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : format == GL_LUMINANCE_ALPHA ? 2 : 1;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * channels);
    // Rows must come without padding, as out has none: with the default alignment of 4, a 2-pixel
    // luminance row would take up 4 bytes instead of 2.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!out.empty()) glGetTexImage(queryTarget, level, format, GL_UNSIGNED_BYTE, out.data());
    return out;
}

}  // namespace rendertest
