#pragma once

// CVeyraInterface: the bridge that makes the engine read its models, texture
// descriptions, shaders, materials and images through the resource manager,
// and the nine slots through which texture packs are added. Construct one
// after the resource manager exists; the hooks stay installed after its
// destruction, and a pointer the bridge no longer knows is then ignored.

#include <cstdint>

// The texture memory limit handed to the texture system at construction.
extern int g_nMaxTexMem;

class CVeyraInterface {
public:
    static constexpr int kResourceFileSlots = 9;
    static constexpr uint16_t kNoImageType = 0xFFFF;

    // Installs the ten hooks, loads the seven palettes and sets the limit.
    CVeyraInterface();
    // Deletes the layered-texture holders, then the model holders, then frees the palettes.
    ~CVeyraInterface();
    CVeyraInterface(const CVeyraInterface&) = delete;
    CVeyraInterface& operator=(const CVeyraInterface&) = delete;

    // Slots 0 to 8 of encapsulated texture packs; 1 on success, 0 with the slot unchanged.
    static int AddResourceFile(int slot, const char* path);
    static int RemoveResourceFile(int slot);
    static int SetResourceFile(int slot, const char* path);
    static const char* GetResourceFile(int slot);  // "" for an empty or unknown slot

    // The type id of the image to load for a name, or kNoImageType.
    static uint16_t ChooseImageType(const char* name, bool allowKTX, bool allowDDS, bool allow4PC, bool allowTGA);

    // The hook routines.
    static void* OpenResource(const char* name, const char* type, int* size);
    static void CloseResource(void* data);
    static uint8_t* LoadTGA(const char* name, int* width, int* height, int* bytesPerPixel);
    static uint8_t* LoadCompressed(const char* name, int* kind, int* width, int* height, int* blockKind,
                                   int* topLevelSize, float* alphaMean, int64_t* bytesAvailable);
    static uint8_t* Load4PC(const char* name, int* width, int* height, float* alphaMean, int* format);
    static uint8_t* LoadPLT(const char* name, int* width, int* height, uint32_t* thirdWord);
    static void FreeImage(uint8_t* pixels, int width, int height, int bytesPerPixel, int compressedSize, int kind);
    static void FreePLT(uint8_t* pixels, int width, int height);
    static int GetTGAInfo(const char* name, int* width, int* height, int* bytesPerPixel);
    static int Get4PCInfo(const char* name, uint32_t* words);

    // Holders currently listed, for checks.
    static int OpenModelCount();
    static int LayeredTextureCount();
};
