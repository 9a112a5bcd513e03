/*
 * Builds small texture files as byte strings, so that readers can be tested without sample files
 * on disk. The builders write their headers at fixed offsets, mostly through PutU32 and PutF32,
 * and end with a payload that is filler or supplied by the caller. Except in Tga, the payload is
 * independent of the sizes in the header, so a caller can build a file that is too short for what
 * its header claims.
 */
#pragma once

// Byte fixtures of the render resource formats, written from their layouts.

#include <cstdint>
#include <cstring>
#include <string>

namespace rendertest {

// Lowest byte first whatever the host's byte order: 0xABCD1234 is appended as 34 12 CD AB.
inline void PutU32(std::string& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Stores the bit pattern, not a converted number: 1.0f is appended as 00 00 80 3F.
inline void PutF32(std::string& bytes, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutU32(bytes, bits);
}

inline std::string ShortDds(uint32_t width, uint32_t height, uint32_t blockKind, uint32_t topSize, float alpha,
                     size_t payload) {
    std::string bytes;
    PutU32(bytes, width);
    PutU32(bytes, height);
    PutU32(bytes, blockKind);
    PutU32(bytes, topSize);
    PutF32(bytes, alpha);
    bytes.append(payload, '\x11');
    return bytes;
}

inline std::string StandardDds(uint32_t width, uint32_t height, const char* fourCC, size_t payload) {
    std::string bytes(128, '\0');
    std::memcpy(&bytes[0], "DDS ", 4);
    std::string words;
    // Height comes before width here, at offsets 12 and 16, the reverse of ShortDds. Header bytes
    // that are not set stay zero.
    PutU32(words, height);
    PutU32(words, width);
    std::memcpy(&bytes[12], words.data(), 8);
    std::memcpy(&bytes[84], fourCC, 4);
    bytes.append(payload, '\x22');
    return bytes;
}

inline std::string Ktx(uint32_t internalFormat, uint32_t width, uint32_t height, uint32_t keyValueBytes,
                uint32_t levelBytes, size_t payload) {
    std::string bytes(64, '\0');
    std::string words;
    PutU32(words, internalFormat);
    std::memcpy(&bytes[28], words.data(), 4);
    words.clear();
    PutU32(words, width);
    PutU32(words, height);
    std::memcpy(&bytes[36], words.data(), 8);
    words.clear();
    PutU32(words, keyValueBytes);
    std::memcpy(&bytes[60], words.data(), 4);
    // The key-value bytes push the level size back: it lands at offset 64 + keyValueBytes,
    // followed by the payload.
    bytes.append(keyValueBytes, 'k');
    PutU32(bytes, levelBytes);
    bytes.append(payload, '\x33');
    return bytes;
}

inline std::string Plt(uint32_t compression, uint32_t width, uint32_t height, const std::string& payload,
                const char* signature = "PLT ") {
    // Takes exactly four bytes, so a signature passed in must have at least four. The whole header
    // is 24 bytes.
    std::string bytes(signature, 4);
    bytes += "V1  ";
    PutU32(bytes, 0xABCD1234u);
    PutU32(bytes, compression);
    PutU32(bytes, width);
    PutU32(bytes, height);
    return bytes + payload;
}

inline std::string FourPc(uint32_t width, uint32_t height, float alpha, uint32_t format, size_t payload) {
    std::string bytes;
    PutU32(bytes, width);
    PutU32(bytes, height);
    PutF32(bytes, alpha);
    PutU32(bytes, format);
    bytes.append(payload, '\x44');
    return bytes;
}

// An uncompressed TGA (type 2) of the given depth, pixels filled with `fill`.
inline std::string Tga(int width, int height, int bits, char fill = '\x55') {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = static_cast<char>(bits);
    // A depth below a multiple of 8 rounds down to whole bytes. A 3x2 image at 24 bits gets 3 * 2
    // * 3 = 18 bytes.
    bytes.append(static_cast<size_t>(width) * height * (bits / 8), fill);
    return bytes;
}

}  // namespace rendertest
