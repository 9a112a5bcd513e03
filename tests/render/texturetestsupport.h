#pragma once

// Texture tests: a GL fixture whose image and resource hooks serve images and
// TXI texts from memory, and which checks that every texture a test made is
// gone again when it ends.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/rendertestsupport.h"
#include "veyra/render/texture.h"

namespace rendertest {

struct TestImage {
    int width = 0, height = 0, bytes = 0;
    std::vector<uint8_t> pixels;
    int format = 0;            // 4PC images
    float alphaMean = 1.0f;    // 4PC images
    int kind = 0;              // compressed images: 1, 2 or 3
    int topLevelSize = 0;      // compressed images
};

class TextureFixture : public RenderFixture {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Images by name for the TGA, 4PC, PLT and compressed hooks; TXI texts by file name.
    static std::map<std::string, TestImage>& Tga();
    static std::map<std::string, TestImage>& FourPc();
    static std::map<std::string, TestImage>& Plt();
    static std::map<std::string, TestImage>& Compressed();
    static std::map<std::string, std::string>& Txi();
    // Images handed back through the free hook (when installed with InstallFreeHooks).
    static int& FreedThroughHook();
    static void InstallFreeHooks();

    // A texture of width x height one-colour RGBA pixels served as a TGA.
    static void AddRgba(const std::string& name, int width, int height, uint32_t rgba = 0xFF336699u);
    // Level `level` of the bound 2-D (or cube face) texture.
    static std::vector<uint8_t> ReadLevel(unsigned target, int level, unsigned format, int* width = nullptr,
                                          int* height = nullptr);
};

}  // namespace rendertest
