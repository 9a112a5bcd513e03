#pragma once

// Module-wide state of the texture system, shared by the texture, palette and
// budget units.

#include <cstdint>
#include <vector>

#include "veylist/list.h"

class CVeyTextureBasic;

struct TextureSystemState {
    std::vector<CVeyTextureBasic*> all;  // ordered by key
    std::vector<CVeyTextureBasic*> normalGroup;
    std::vector<CVeyTextureBasic*> reservedGroup;
    std::vector<CVeyTextureBasic*> refreshQueue;
    uint8_t* palette = nullptr;  // paletteRows x 256 RGBA entries
    int paletteRows = 0;
    int binds = 0;  // per-frame statistics
    int switches = 0;
    int uploads = 0;
    // Budget.
    int memoryLimit = 16777216;
    float reservedShare = 0.5f;
    int normalUse = 0, reservedUse = 0, totalUse = 0;
    float overBudgetTime = 0.0f;
    int frameCounter = 0;
    List<int> glNameList;
    uint32_t largestGLName = 0;
    int textureCount = 0;
};
TextureSystemState& TextureSystem();

// Registration in the key-ordered list and the texture's group, and removal from both.
void RegisterTexture(CVeyTextureBasic* texture);
void UnregisterTexture(CVeyTextureBasic* texture);
// Takes the texture out of the refresh queue.
void DequeueTexture(CVeyTextureBasic* texture);
