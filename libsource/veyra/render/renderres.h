#pragma once

// The resource classes of the render formats: text resources (models, texture
// descriptions, shaders, materials), 16-bit 4PC textures, DDS and KTX mip
// chains and PLT layered textures. Each parses its bytes once they are read;
// a resource whose bytes do not hold what their header announces fails the
// parse, so its demand fails.

#include <cstdint>

#include "exobase/res.h"

inline constexpr uint16_t kResTypeTGA = 3;
inline constexpr uint16_t kResTypePLT = 6;
inline constexpr uint16_t kResTypeMDL = 2002;
inline constexpr uint16_t kResTypeTXI = 2022;
inline constexpr uint16_t kResTypeDDS = 2033;
inline constexpr uint16_t kResType4PC = 2059;
inline constexpr uint16_t kResTypeSHD = 2069;
inline constexpr uint16_t kResTypeMTR = 2072;
inline constexpr uint16_t kResTypeKTX = 2073;

// A text resource kept as read: its bytes and their count.
class CResRenderText : public CRes {
public:
    CResRenderText() { m_bRoomBefore = true; }
    bool AfterRead() override;
    bool BeforeFree() override;
    void* GetTextData() const { return m_pTextData; }
    uint32_t GetTextSize() const { return m_nTextSize; }

    int32_t m_bParsed = 0;
    uint32_t m_nTextSize = 0;
    void* m_pTextData = nullptr;  // into the resource data
};
class CResMDL : public CResRenderText {};
class CResTXI : public CResRenderText {};
class CResSHD : public CResRenderText {};
class CResMTR : public CResRenderText {};

// 4PC: four header words (width, height, alpha mean as float bits, format
// code), then width x height pixels of two bytes.
class CRes4PC : public CRes {
public:
    static constexpr uint32_t kHeaderBytes = 16;
    CRes4PC() { m_bRoomBefore = true; }
    bool AfterRead() override;
    bool BeforeFree() override;
    // False without a header.
    bool GetInfo(uint32_t words[4]) const;
    uint8_t* GetPixels() const { return m_pPixels; }

    int32_t m_bParsed = 0;
    uint8_t* m_pPixels = nullptr;        // into the data
    const uint8_t* m_pHeader = nullptr;  // the data start
};

// DDS: the standard 128-byte header when the first word is "DDS ", otherwise
// the engine's short 20-byte header; the mip chain follows, largest first.
class CResDDS : public CRes {
public:
    static constexpr uint32_t kShortHeaderBytes = 20;
    static constexpr uint32_t kStandardHeaderBytes = 128;
    CResDDS() { m_bRoomBefore = true; }
    bool AfterRead() override;
    bool BeforeFree() override;
    // 1 short header, 2 standard header, 0 not parsed.
    int GetKind() const;
    // Block kind 3 (8-byte blocks), 4 (16-byte blocks) or 0 (unknown).
    bool GetInfo(int& width, int& height, uint8_t& blockKind, int& topLevelSize, float& alphaMean) const;
    uint8_t* GetPixels() const { return m_pPixels; }
    // Bytes of the resource from the pixel pointer on.
    int64_t GetBytesAvailable() const;

    int32_t m_bParsed = 0;
    uint8_t* m_pPixels = nullptr;
    const uint8_t* m_pShortHeader = nullptr;
    const uint8_t* m_pDDSHeader = nullptr;
};

// KTX: the published 64-byte header and its key/value data; the pixel pointer
// is at the 32-bit size word in front of the first level.
class CResKTX : public CRes {
public:
    static constexpr uint32_t kHeaderBytes = 64;
    CResKTX() { m_bRoomBefore = true; }
    bool AfterRead() override;
    bool BeforeFree() override;
    // alphaMean comes in as the starting value: kept when strictly between 0 and 1.
    bool GetInfo(int& width, int& height, uint8_t& blockKind, int& topLevelSize, float& alphaMean) const;
    uint8_t* GetPixels() const { return m_pPixels; }
    int64_t GetBytesAvailable() const;

    int32_t m_bParsed = 0;
    uint8_t* m_pPixels = nullptr;
    const uint8_t* m_pHeader = nullptr;
};

// PLT: "PLT ", version, a third word, compression word, width, height, then
// (value, layer) byte pairs, raw or run-length encoded.
class CResPLT : public CRes {
public:
    static constexpr uint32_t kHeaderBytes = 24;
    CResPLT() { m_bRoomAfter = true; }
    ~CResPLT() override;
    bool AfterRead() override;
    bool BeforeFree() override;
    // Width, height and the word at offset 8; false while no header is set.
    bool GetInfo(int& width, int& height, uint32_t& thirdWord) const;
    uint8_t* GetPixels() const { return m_pPixels; }
    const uint8_t* GetHeader() const { return m_pHeader; }

    int32_t m_bOwnsDecoded = 0;
    int32_t m_bCompressed = 0;
    int32_t m_bParsed = 0;
    uint32_t m_nDecodedSize = 0;
    uint32_t m_nPayloadSize = 0;
    uint8_t* m_pPixels = nullptr;  // into the data, or owned when decoded
    const uint8_t* m_pHeader = nullptr;
};

// Decodes the run-length stream into exactly `decodedSize` bytes: a control
// byte c gives (c & 0x7F) + 1 bytes, repeated from the next byte when bit 7 is
// set, else copied literally. Runs are clamped to both buffers; false when
// the payload ends before the image is complete.
bool VeyDecodePLTRuns(const uint8_t* payload, uint32_t payloadSize, uint8_t* out, uint32_t decodedSize);

// Top-level byte size of a block-compressed image.
int64_t VeyBlockLevelSize(int64_t width, int64_t height, uint8_t blockKind);
