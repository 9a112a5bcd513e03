#pragma once

// Where the render core meets modules built on top of it. Each hook does nothing
// until its module installs it, so the core stands and draws without them.

#include <cstdint>

class CVeyTexture;

// The texture system's entries (texture.h, textureupload.cpp). The table below
// starts with them, so every program that links the render core has them.
void VeyCreateMasterPaletteTexture();
void VeyReleaseDefaultTexture();
void VeyUploadTextureFrame(CVeyTexture* texture, bool replace, int frame);
void VeyUploadCubeMapFrame(CVeyTexture* texture, bool replace, int frame);
void VeyUploadNormalMapLevels(const uint8_t* heights, int width, int height, int sourceWidth, int sourceHeight,
                              float bumpScaling, bool replace);

struct VeyEngineHooks {
    // Texture system: the master palette texture after the first context, and
    // its shutdown entry.
    void (*createMasterPalette)() = &VeyCreateMasterPaletteTexture;
    void (*textureShutdown)() = &VeyReleaseDefaultTexture;
    // Texture uploads behind veyUploadTexture, veyUploadCubeMap and veyUploadNormalMap.
    void (*uploadTexture)(CVeyTexture* texture, bool replace, int frame) = &VeyUploadTextureFrame;
    void (*uploadCubeMap)(CVeyTexture* texture, bool replace, int frame) = &VeyUploadCubeMapFrame;
    void (*uploadNormalMap)(const uint8_t* heights, int width, int height, int sourceWidth, int sourceHeight,
                            float bumpScaling, bool replace) = &VeyUploadNormalMapLevels;
    // Deletes every loaded engine font, last first (scene graph).
    void (*deleteAllFonts)() = nullptr;
    // Shows a message box with an OK button and no owner window (the editor's
    // interface installs it); none installed shows nothing.
    void (*messageBox)(const char* caption, const char* text) = nullptr;
};
VeyEngineHooks& VeyHooks();

void VeyCreateMasterPalette();
void VeyTextureShutdown();
void VeyDeleteAllFonts();
void VeyMessageBox(const char* caption, const char* text);

// The scene being updated or rendered, as the shader uploads read it. The scene
// graph sets it while a scene updates or renders and clears it after.
struct VeyWindPointSource {
    float position[3] = {0, 0, 0};
    float radius = 0.0f;
    float timeRemaining = 0.0f;
    float intensity = 0.0f;
};
class VeyCurrentSceneView {
public:
    virtual ~VeyCurrentSceneView() = default;
    virtual uint32_t FrameNumber() const = 0;
    virtual int WindPointSourceCount() const = 0;
    virtual VeyWindPointSource WindPointSource(int index) const = 0;
};
void VeySetCurrentScene(const VeyCurrentSceneView* scene);  // not owned; null: none
const VeyCurrentSceneView* VeyGetCurrentScene();

// The two stencil-shadow switches of VeyShadowsOn and VeyShadowsOff: one for the
// visibility pass (draw static shadow volumes), one for building them.
struct VeyShadowFlags {
    bool drawStaticShadows = true;
    bool buildStaticShadows = true;
};
extern VeyShadowFlags VeyShadows;
