#pragma once

// Textures: shared texture data (CVeyTextureBasic) named by a texture name and
// a file name, reached through handles (CVeyTexture), described by TXI files,
// loaded lazily at the next refresh, recoloured through palette rows and
// uploaded as one GL texture per frame. Operations on a null texture, or on a
// handle that reaches no texture data, answer 0, false or null.

#include <cstdint>
#include <string>
#include <vector>

#include "veylist/list.h"
#include "veylist/safepointer.h"
#include "veymath/vector.h"

class CVeyTextureBasic;
class TextureController;
struct OpenResource;

// Font metrics of a texture that is a font sheet.
struct CVeyFontInfo {
    int numchars = 0;
    float fontheight = 0, baselineheight = 0, texturewidth = 0, spacingR = 0, spacingB = 0, caretindent = 0;
    List<Vector> upperleftcoords, lowerrightcoords;
    int isdoublebyte = 0;
    float fontwidth = 0;
    int numcharspersheet = 0;
    int rows = 0, cols = 0;
    List<int> dbmapping;
};

class CVeyTexture : public SafePointerList<CVeyTexture> {
public:
    CVeyTexture() = default;
    explicit CVeyTexture(CVeyTexture* targetData) { target.Assign(targetData); }
    CVeyTexture(const CVeyTexture&) = delete;
    CVeyTexture& operator=(const CVeyTexture&) = delete;
    // A handle clears its target and releases the texture data it pointed at.
    virtual ~CVeyTexture();

    virtual CVeyTextureBasic* AsBasic() { return nullptr; }
    virtual CVeyTexture* Resolve() { return target ? target.Get() : this; }
    virtual bool IsCubeMap();
    virtual bool IsMissing();
    virtual bool IsDiffuseBumpMap();
    virtual bool IsSpecularBumpMap();
    virtual bool IsBumpMap();
    virtual bool UsesGlobalAlpha();
    virtual bool IsLoaded();
    virtual bool IsEnvironmentMapped();
    virtual bool HasController();
    virtual void DisableDistortion();
    virtual void EnableDistortion();
    virtual CVeyFontInfo* GetFontInfo();
    virtual uint8_t* GetPixels();
    virtual const char* GetName();
    virtual int GetWidth();
    virtual int GetHeight();
    virtual int GetBytesPerPixel();
    virtual int GetNumX();
    virtual int GetNumY();
    virtual int GetClamp();
    virtual int GetCompressedSize();
    virtual int GetCompressedLevelSize(int width, int height);
    virtual int GetMipHeaderSize();
    virtual bool IsMipMapped();
    virtual bool IsFiltered();
    virtual void SetFilter(bool on);
    virtual bool MapsTexelsToPixels();
    virtual float GetBumpMapScaling();
    virtual float GetBumpIntensity();
    virtual Vector GetSpecularColor();
    virtual int GetFormat();
    virtual int GetCompressedKind();
    virtual void SetFrame(int index);
    virtual uint32_t Upload(int mode, uint8_t* pixels);
    virtual void FreePixels();
    virtual void Bind(int frame);
    virtual void LeaveReservedGroup();
    virtual void Reload();
    // Bytes of the compressed chain that follow the pixel pointer (0: uncompressed).
    int64_t GetCompressedBytes();

    // Nothing for null or while a safe pointer still points at the texture;
    // otherwise deletes it.
    static void Release(CVeyTexture* texture);
    static void SetPaletteRows(CVeyTexture* texture, const char* fileName, const int* rows, int count);
    static int Replace(CVeyTexture* texture, const char* expectedName, const char* fileName, const char* newFileName,
                       const int* rows, int count);
    static void SetEnvironmentMapped(CVeyTexture* texture, bool on);

    SafePointer<CVeyTexture> target;

protected:
    CVeyTextureBasic* Data();
};

class CVeyTextureBasic : public CVeyTexture {
public:
    // Longest texture and file names; longer ones are refused, never cut.
    static constexpr size_t kMaxNameLength = 31;

    CVeyTextureBasic(const std::string& textureName, const std::string& textureFileName);
    ~CVeyTextureBasic() override;

    CVeyTextureBasic* AsBasic() override { return this; }
    CVeyTexture* Resolve() override { return this; }

    // Reads "<file name>.txi" (through the resource hook when one is installed).
    void LoadDescription(const std::string& descriptionFileName);
    // One TXI line; list keys read their value lines from the stream (null: none).
    void ParseDescriptionLine(const char* line, OpenResource* stream);
    void LoadImage();
    void LoadLayeredImage();
    void LoadPixels();
    void ApplyDownsample();
    void Refresh();
    uint32_t UploadToGL(int mode);
    void Unload();
    // The memory the texture needs after its pending downsampling.
    int GetMemorySize();

    float bumpMapScaling = 1.0f;
    float bumpIntensity = 1.0f;
    float alphaMean = -1.0f;
    float gamma = 1.0f;
    TextureController* controller = nullptr;  // owned
    CVeyFontInfo* fontInfo = nullptr;          // owned
    int* paletteRows = nullptr;                // owned, 256 entries
    std::vector<uint32_t> glNames;
    uint8_t* pixels = nullptr;
    Vector specularColor{1.0f, 1.0f, 1.0f};
    uint32_t currentGLName = 0;
    int compressedSize = 0;
    int64_t compressedBytes = 0;  // bytes of the chain that follow the pixel pointer
    int width = 2;
    int height = 2;
    int bytesPerPixel = 0;
    int format = 7;
    int compressedKind = 0;
    std::string name;
    std::string fileName;
    int16_t downsampleMax = 15;
    int16_t downsampleMin = 0;
    int16_t currentLevel = 0;
    int16_t appliedLevel = 0;
    int16_t clamp = 0;
    int16_t numx = 1;
    int16_t numy = 1;
    int16_t fileRange = 0;
    int16_t defaultWidth = 2;
    int16_t defaultHeight = 2;
    int16_t paletteRowCount = 0;
    uint32_t key = 0;
    uint8_t temporary = 0;
    uint8_t reservedGroup = 0;
    uint8_t isBumpMap = 0;
    uint8_t isDiffuseBumpMap = 1;
    uint8_t isSpecularBumpMap = 1;
    uint8_t isEnvironmentMapped = 0;
    uint8_t pltReplacement = 0;
    uint8_t cube = 0;
    uint8_t mipmap = 1;
    uint8_t filter = 1;
    uint8_t useGlobalAlpha = 0;
    uint8_t mapTexelsToPixels = 0;
    uint8_t loaded = 0;
    uint8_t missing = 0;
    uint8_t cubeNormaliser = 0;
    uint8_t pixelsFromHook = 0;
    uint8_t sizeDirty = 1;
    uint8_t builtIn = 0;
    int cachedMemorySize = -1;

private:
    void ClampFrames();
};

// A new handle on the texture data of that name (null when a name is refused).
CVeyTexture* VeyTextureAcquire(const char* name, const char* fileName, int matchByName);
CVeyTexture* VeyNullTexture();
// With existing texture data, a new handle on it; otherwise the texture data
// found by (file name, rows) or a new one, described and queued for refresh.
CVeyTexture* VeyTextureFindOrCreate(const char* name, CVeyTexture* existing, const char* fileName, const int* rows,
                                    int count, int matchByName);
CVeyTextureBasic* VeyTextureFind(const char* name, const char* fileName, const int* rows, int count,
                                 int matchByName);
// Lower-cased file-name characters multiplied in unsigned 32-bit arithmetic,
// the modulus taken after each, then the palette-row terms.
uint32_t VeyTextureKey(const char* fileName, const int* rows, int count);
// Every texture data, ordered by key.
const std::vector<CVeyTextureBasic*>& VeyAllTextures();

void VeyTextureReadDescription(CVeyTexture* texture, const char* fileName);
void VeyTextureApplyDescriptionLine(CVeyTexture* texture, const char* line);
void VeyTextureSetAnimated(CVeyTexture* texture, bool on);
uint32_t VeyTextureGLName(CVeyTexture* texture);
void VeyBindTexture(uint32_t glName, bool cube);
// Binds counted since the last per-frame update.
int VeyTextureBindCount();

// Image access through the image hooks. Pixels from a hook go back through the
// free hooks when they are installed, others to std::free.
uint8_t* VeyLoadImage(const char* name, int* width, int* height, int* bytesPerPixel, int* compressedSize,
                      int* compressedKind, int* format, float* alphaMean, bool allowCompressed,
                      int64_t* compressedBytes);
uint8_t* VeyLoadLayeredImage(const char* name, int* width, int* height, int* bytesPerPixel);
struct VeyImageSize {
    int width = 0, height = 0, bytesPerPixel = 0, compressedSize = 0, compressedKind = 0;
};
void VeyFreeImage(uint8_t* pixels, const VeyImageSize& size, uint8_t& fromHook, bool isPLT);
// A 4-byte image of PLT pixels through the texture's palette rows; null when
// there are more than 15 rows, a layer is not below the row count or a row
// lies beyond the palette buffer.
uint8_t* VeyRecolourLayeredImage(const uint8_t* pairs, int width, int height, const int* rows, int count);

// Palettes: rows of 256 RGBA entries, 256 rows per palette image.
int VeyLoadPalette(int index, const char* name);  // the index, or -1
void VeyFreePalettes();
const uint8_t* VeyPaletteBuffer();
int VeyPaletteRowCount();
// The master palette texture of every palette row (the engine's first GL initialisation).
void VeyCreateMasterPaletteTexture();
// Empties the default-texture slot (the engine's shutdown with textures).
void VeyReleaseDefaultTexture();

void VeyBatchLoadBegin();
void VeyBatchLoadEnd();
