#pragma once

// Procedural texture controllers: they rewrite a texture's image while it is
// in use (Perlin noise, Wave and Varrow ripples, Life) or cycle its frames.
// A controller is made by the TXI parser, initialised after each upload and
// updated from the texture's Bind once per texture frame.

#include <cstdint>
#include <string>

#include "veylist/list.h"

class CVeyTextureBasic;
struct OpenResource;

class TextureController {
public:
    explicit TextureController(CVeyTextureBasic* texture) : owner(texture) {}
    virtual ~TextureController();
    TextureController(const TextureController&) = delete;
    TextureController& operator=(const TextureController&) = delete;

    virtual void Update() = 0;
    virtual void Init() = 0;
    // One TXI line; list keys read their value lines from the stream (null: none).
    virtual void ParseLine(const char* line, OpenResource* stream);
    // A copy of the texture's pixels as the base of distortion.
    virtual void CopyBase();
    // The base copy displaced by a one-byte field, in the shared distortion
    // buffer; null (use the channel mapping) when the texture is not a power of
    // two in both directions or passes the buffer.
    virtual const uint8_t* Distort(const uint8_t* field);

    // A new image of the texture's size from a one-byte field through the
    // channel scales and translations; the caller frees it.
    uint8_t* MapChannels(const uint8_t* field);
    // Uploads a one-byte field: distorted when distort is set and possible,
    // otherwise through the channel mapping.
    void UploadField(const uint8_t* field);

    CVeyTextureBasic* owner;
    int lastFrame = 0;
    int distort = 0;
    int distortangle = 1;
    float distortionamplitude = 5.0f;
    float speed = 1.0f;
    List<float> channelscale;
    List<float> channeltranslate;
    uint8_t* baseCopy = nullptr;  // owned
    uint8_t initialised = 0;
    uint8_t active = 1;  // materials switch it

protected:
    // Whether the texture's size differs from the one the buffers were made for
    // (a reload at another downsample level); Init then starts again.
    bool SizeChanged() const;
    void RecordSize();
    bool ReadyForFrame(int minimumFrames);

    int sizeWidth = 0, sizeHeight = 0, sizeBytes = 0;
    int baseWidth = 0, baseHeight = 0, baseBytes = 0;
};

inline constexpr int kDistortBufferBytes = 262144;

class PerlinTextureController : public TextureController {
public:
    using TextureController::TextureController;
    ~PerlinTextureController() override;
    void Update() override;
    void Init() override;
    // An n x n field of octaves of random grids (n at least 1).
    virtual uint8_t* Generate(int n);

    uint8_t* noiseA = nullptr;
    uint8_t* noiseB = nullptr;
    float phase = 0.0f;
};

class WaveTextureController : public TextureController {
public:
    using TextureController::TextureController;
    ~WaveTextureController() override;
    void Update() override;
    void Init() override;

    float* current = nullptr;
    float* previous = nullptr;
};

class LifeTextureController : public TextureController {
public:
    using TextureController::TextureController;
    ~LifeTextureController() override;
    void Update() override;
    void Init() override;

    uint8_t* state = nullptr;
};

class VarrowTextureController : public TextureController {
public:
    explicit VarrowTextureController(CVeyTextureBasic* texture) : TextureController(texture) { lastFrame = -1; }
    ~VarrowTextureController() override;
    void Update() override;
    void Init() override;
    void ParseLine(const char* line, OpenResource* stream) override;
    virtual void Step();

    int gridWidth = 15;
    int gridHeight = 15;
    float* next = nullptr;
    float* current = nullptr;
    float* previous = nullptr;
    float blend = 0.0f;
    uint8_t* output = nullptr;
};

class CycleTIDTextureController : public TextureController {
public:
    using TextureController::TextureController;
    void Update() override;
    void Init() override {}
    void ParseLine(const char* line, OpenResource* stream) override;

    float fps = 1.0f;
    int frameIndex = 0;
    float accumulator = 0.0f;
};

// The controller of a proceduretype word (compared exactly), or null.
TextureController* VeyCreateTextureController(const std::string& kind, CVeyTextureBasic* texture);
// The Varrow step accumulator and phase counter shared by all Varrow textures.
void VeyResetVarrowState();
float VeyVarrowAccumulator();
int VeyVarrowPhase();
