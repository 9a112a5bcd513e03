/*
 * Checks the bytes of render resources against their headers and hands out header and pixel
 * pointers into them. AfterRead does the check and sets m_bParsed last, GetInfo then decodes
 * header words on demand, and BeforeFree drops the pointers so that the next bytes are parsed
 * afresh. The pointers aim into m_pData, which therefore has to outlive their use; a run-length
 * encoded PLT image is different, as it gets a decoded buffer of its own.
 */
#include "veyra/render/renderres.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

// Builds the value byte by byte, so neither host byte order nor alignment matters: 00 02 00 00
// gives 512. Widening before the shift keeps a high top byte out of the sign bit of int.
uint32_t ReadU32LE(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

float ReadF32LE(const uint8_t* bytes) {
    const uint32_t bits = ReadU32LE(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// GetInfo returns dimensions as int, so larger header values are refused during the parse.
constexpr int64_t kMaxDimension = std::numeric_limits<int32_t>::max();

// Sorts GL internal formats by the size of their 4x4 blocks: 3 for 8 bytes, 4 for 16 bytes, 0 for
// a format not listed.
uint8_t KtxBlockKind(uint32_t internalFormat) {
    switch (internalFormat) {
    case 0x9270: case 0x9271: case 0x9274: case 0x9275: case 0x9276: case 0x9277:
        return 3;
    case 0x9272: case 0x9273: case 0x9278: case 0x9279:
        return 4;
    default:
        return 0;
    }
}

// Reads the four-character code at offset 84, so the caller must first know that the whole
// standard header is present.
uint8_t DdsBlockKind(const uint8_t* header) {
    if (std::memcmp(header + 84, "DXT5", 4) == 0) return 4;
    if (std::memcmp(header + 84, "DXT1", 4) == 0) return 3;
    return 0;
}

}  // namespace

// Rounds both sides up to whole 4x4 blocks: 5x4 pixels of kind 3 take 2 * 1 * 8 = 16 bytes, and
// 1x1 of kind 4 still takes 16. An unknown kind 0 is counted with 8-byte blocks.
int64_t VeyBlockLevelSize(int64_t width, int64_t height, uint8_t blockKind) {
    return (width + 3) / 4 * ((height + 3) / 4) * (blockKind == 4 ? 16 : 8);
}

// Text has no header to check, so any non-null data is accepted. The text ends at m_nTextSize; no
// terminator is looked for or added here.
bool CResRenderText::AfterRead() {
    if (m_pData == nullptr) return false;
    if (m_bParsed) return true;
    m_nTextSize = m_nSize;
    m_pTextData = m_pData;
    m_bParsed = 1;
    return true;
}

bool CResRenderText::BeforeFree() {
    m_bParsed = 0;
    m_nTextSize = 0;
    m_pTextData = nullptr;
    return true;
}

bool CRes4PC::AfterRead() {
    if (m_pData == nullptr) return false;
    if (m_bParsed) return true;
    // Pointers set without m_bParsed mean an unfinished state, which is refused, not overwritten.
    // The failures below return before assigning either pointer, so a failed parse can be tried
    // again.
    if (m_pHeader != nullptr || m_pPixels != nullptr) return false;
    uint8_t* data = static_cast<uint8_t*>(m_pData);
    if (m_nSize < kHeaderBytes) return false;
    const int64_t width = ReadU32LE(data);
    const int64_t height = ReadU32LE(data + 4);
    if (width > kMaxDimension || height > kMaxDimension) return false;
    // 64 bits are enough here: with both sides at the limit the product is 2^63 - 2^33 + 2. A 4x4
    // image needs 32 bytes, thus a resource of at least 48.
    if (width * height * 2 > int64_t{m_nSize} - kHeaderBytes) return false;
    m_pHeader = data;
    m_pPixels = data + kHeaderBytes;
    m_bParsed = 1;
    return true;
}

bool CRes4PC::BeforeFree() {
    m_bParsed = 0;
    m_pPixels = nullptr;
    m_pHeader = nullptr;
    return true;
}

// Gives the words undecoded; the third is a bit pattern that the caller has to reinterpret as a
// float.
bool CRes4PC::GetInfo(uint32_t words[4]) const {
    if (m_pHeader == nullptr) return false;
    for (int i = 0; i < 4; ++i) words[i] = ReadU32LE(m_pHeader + 4 * i);
    return true;
}

bool CResDDS::AfterRead() {
    if (m_pData == nullptr) return false;
    if (m_bParsed) return true;
    if (m_pPixels != nullptr || m_pShortHeader != nullptr || m_pDDSHeader != nullptr) return false;
    uint8_t* data = static_cast<uint8_t*>(m_pData);
    // The size test comes first so that the comparison does not read past a resource shorter than
    // four bytes.
    const bool standard = m_nSize >= 4 && std::memcmp(data, "DDS ", 4) == 0;
    const uint32_t headerBytes = standard ? kStandardHeaderBytes : kShortHeaderBytes;
    if (m_nSize < headerBytes) return false;
    int64_t width, height, topLevel;
    if (standard) {
        // The standard header stores height before width, the reverse of the short one.
        width = ReadU32LE(data + 16);
        height = ReadU32LE(data + 12);
        topLevel = VeyBlockLevelSize(width, height, DdsBlockKind(data));
    } else {
        width = ReadU32LE(data);
        height = ReadU32LE(data + 4);
        // The short header states its own first-level size, so nothing is computed from the block
        // kind.
        topLevel = ReadU32LE(data + 12);
    }
    // The first level must lie inside the resource.
    if (width > kMaxDimension || height > kMaxDimension || topLevel > kMaxDimension) return false;
    // Smaller levels are not checked here; code that walks the chain has to bound itself with
    // GetBytesAvailable.
    if (topLevel > int64_t{m_nSize} - headerBytes) return false;
    (standard ? m_pDDSHeader : m_pShortHeader) = data;
    m_pPixels = data + headerBytes;
    m_bParsed = 1;
    return true;
}

bool CResDDS::BeforeFree() {
    m_bParsed = 0;
    m_pPixels = nullptr;
    m_pShortHeader = nullptr;
    m_pDDSHeader = nullptr;
    return true;
}

// A successful parse sets just one of the two header pointers, so that pointer identifies the
// layout.
int CResDDS::GetKind() const {
    if (m_pShortHeader != nullptr) return 1;
    if (m_pDDSHeader != nullptr) return 2;
    return 0;
}

bool CResDDS::GetInfo(int& width, int& height, uint8_t& blockKind, int& topLevelSize, float& alphaMean) const {
    if (m_pShortHeader != nullptr) {
        width = static_cast<int>(ReadU32LE(m_pShortHeader));
        height = static_cast<int>(ReadU32LE(m_pShortHeader + 4));
        blockKind = m_pShortHeader[8];
        topLevelSize = static_cast<int>(ReadU32LE(m_pShortHeader + 12));
        alphaMean = ReadF32LE(m_pShortHeader + 16);
        return true;
    }
    if (m_pDDSHeader != nullptr) {
        width = static_cast<int>(ReadU32LE(m_pDDSHeader + 16));
        height = static_cast<int>(ReadU32LE(m_pDDSHeader + 12));
        blockKind = DdsBlockKind(m_pDDSHeader);
        topLevelSize = static_cast<int>(VeyBlockLevelSize(width, height, blockKind));
        // The standard header carries no alpha mean, so one is chosen by block kind.
        alphaMean = blockKind == 4 ? 0.5f : 1.0f;
        return true;
    }
    return false;
}

int64_t CResDDS::GetBytesAvailable() const {
    if (m_pPixels == nullptr) return 0;
    return int64_t{m_nSize} - (m_pPixels - static_cast<const uint8_t*>(m_pData));
}

bool CResKTX::AfterRead() {
    if (m_pData == nullptr) return false;
    if (m_bParsed) return true;
    if (m_pPixels != nullptr || m_pHeader != nullptr) return false;
    uint8_t* data = static_cast<uint8_t*>(m_pData);
    if (m_nSize < kHeaderBytes) return false;
    const int64_t keyValueBytes = ReadU32LE(data + 60);
    // Summed in 64 bits, since a key/value length near 2^32 would wrap in 32. With 32 key/value
    // bytes the size word is at 96 and the level's bytes start at 100.
    const int64_t levelStart = kHeaderBytes + keyValueBytes;
    // The first level's size word and its bytes must lie inside the resource.
    if (levelStart + 4 > m_nSize) return false;
    const int64_t width = ReadU32LE(data + 36);
    const int64_t height = ReadU32LE(data + 40);
    if (width > kMaxDimension || height > kMaxDimension) return false;
    const int64_t levelBytes = ReadU32LE(data + levelStart);
    if (levelBytes > int64_t{m_nSize} - levelStart - 4) return false;
    m_pHeader = data;
    m_pPixels = data + levelStart;
    m_bParsed = 1;
    return true;
}

bool CResKTX::BeforeFree() {
    m_bParsed = 0;
    m_pPixels = nullptr;
    m_pHeader = nullptr;
    return true;
}

bool CResKTX::GetInfo(int& width, int& height, uint8_t& blockKind, int& topLevelSize, float& alphaMean) const {
    if (m_pHeader == nullptr) return false;
    width = static_cast<int>(ReadU32LE(m_pHeader + 36));
    height = static_cast<int>(ReadU32LE(m_pHeader + 40));
    blockKind = KtxBlockKind(ReadU32LE(m_pHeader + 28));
    topLevelSize = static_cast<int>(VeyBlockLevelSize(width, height, blockKind));
    // Written as a negated range test so that NaN is replaced too. An incoming 0.3 stays, while 0
    // or 1 gives way to the default for the block kind.
    if (!(alphaMean > 0.0f && alphaMean < 1.0f)) alphaMean = blockKind == 4 ? 0.5f : 1.0f;
    return true;
}

// The count includes the four-byte size word, because m_pPixels points at it.
int64_t CResKTX::GetBytesAvailable() const {
    if (m_pPixels == nullptr) return 0;
    return int64_t{m_nSize} - (m_pPixels - static_cast<const uint8_t*>(m_pData));
}

// Example: 82 05 01 07 08 with decodedSize 5 writes 05 three times, then copies 07 08. A
// decodedSize of 0 succeeds without reading the payload.
bool VeyDecodePLTRuns(const uint8_t* payload, uint32_t payloadSize, uint8_t* out, uint32_t decodedSize) {
    uint32_t in = 0;
    uint32_t written = 0;
    while (written < decodedSize) {
        if (in >= payloadSize) return false;
        const uint8_t control = payload[in++];
        uint32_t count = (control & 0x7Fu) + 1;
        // Trims a last run that goes past the image. The loop condition keeps the subtraction from
        // wrapping.
        if (count > decodedSize - written) count = decodedSize - written;
        if (control & 0x80u) {
            if (in >= payloadSize) return false;
            std::memset(out + written, payload[in++], count);
        } else {
            if (count > payloadSize - in) {
                // Keeps the literal bytes that are present, yet still reports failure.
                std::memcpy(out + written, payload + in, payloadSize - in);
                return false;
            }
            std::memcpy(out + written, payload + in, count);
            in += count;
        }
        written += count;
    }
    return true;
}

// The decoded buffer belongs to this class, so it is released here.
CResPLT::~CResPLT() { CResPLT::BeforeFree(); }

bool CResPLT::AfterRead() {
    if (m_pData == nullptr) return false;
    if (m_bParsed) return true;
    if (m_pHeader != nullptr || m_pPixels != nullptr) return false;
    uint8_t* data = static_cast<uint8_t*>(m_pData);
    if (m_nSize < kHeaderBytes) return false;
    // Set before the checks, so each failure below calls BeforeFree; a leftover pointer would make
    // the guard above refuse the next parse.
    m_pHeader = data;
    if (std::memcmp(data, "PLT ", 4) != 0) {
        BeforeFree();
        return false;
    }
    const int64_t width = ReadU32LE(data + 16);
    const int64_t height = ReadU32LE(data + 20);
    const int64_t decoded = width * height * 2;
    m_nPayloadSize = m_nSize - kHeaderBytes;
    if (width > kMaxDimension || height > kMaxDimension || decoded > kMaxDimension) {
        BeforeFree();
        return false;
    }
    m_bCompressed = ReadU32LE(data + 12) != 0;
    m_nDecodedSize = static_cast<uint32_t>(decoded);
    if (!m_bCompressed) {
        if (decoded > m_nPayloadSize) {
            BeforeFree();
            return false;
        }
        m_pPixels = data + kHeaderBytes;
    } else {
        // The buffer starts zeroed and has kRoomAfterBytes spare bytes behind the image.
        uint8_t* pixels = new (std::nothrow) uint8_t[static_cast<size_t>(decoded) + kRoomAfterBytes]();
        if (pixels == nullptr) {
            BeforeFree();
            return false;
        }
        m_pPixels = pixels;
        // Ownership is recorded before decoding so that BeforeFree releases the buffer if the
        // stream turns out short.
        m_bOwnsDecoded = 1;
        if (!VeyDecodePLTRuns(data + kHeaderBytes, m_nPayloadSize, pixels, m_nDecodedSize)) {
            BeforeFree();
            return false;
        }
    }
    m_bParsed = 1;
    return true;
}

bool CResPLT::BeforeFree() {
    // Must run before the flag and pointer are cleared. A raw image points into m_pData and must
    // not be deleted.
    if (m_bOwnsDecoded) delete[] m_pPixels;
    m_bOwnsDecoded = 0;
    m_bCompressed = 0;
    m_bParsed = 0;
    m_nDecodedSize = 0;
    m_nPayloadSize = 0;
    m_pPixels = nullptr;
    m_pHeader = nullptr;
    return true;
}

bool CResPLT::GetInfo(int& width, int& height, uint32_t& thirdWord) const {
    if (m_pHeader == nullptr) return false;
    width = static_cast<int>(ReadU32LE(m_pHeader + 16));
    height = static_cast<int>(ReadU32LE(m_pHeader + 20));
    thirdWord = ReadU32LE(m_pHeader + 8);
    return true;
}
