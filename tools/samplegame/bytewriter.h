// Little-endian byte building for the sample game's file writers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace samplegame {

using Bytes = std::vector<uint8_t>;

// U16, U32 and U64 emit the low byte first by shifting, so the output is the same on any host byte
// order.
class ByteWriter {
public:
    void U8(uint8_t value) { bytes_.push_back(value); }
    void U16(uint16_t value) {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) U8(static_cast<uint8_t>(value >> shift));
    }
    void U64(uint64_t value) {
        for (int shift = 0; shift < 64; shift += 8) U8(static_cast<uint8_t>(value >> shift));
    }
    // The float's bit pattern is copied into an integer and written like one: 1.0f is 0x3F800000
    // and comes out as 00 00 80 3F.
    void F32(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void F64(double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        U64(bits);
    }
    // Adds neither a length nor a terminator; callers write those themselves where a format needs
    // them.
    void Text(const std::string& text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    // `text` cut or NUL-padded to `width` bytes.
    void Padded(const std::string& text, size_t width) {
        // A text that fills the width gets no NUL, so a 16-character name in a 16-byte field is
        // unterminated.
        for (size_t i = 0; i < width; ++i) U8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
    void Append(const Bytes& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
    void PatchU32(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    size_t Size() const { return bytes_.size(); }
    const Bytes& Data() const { return bytes_; }
    // Moves the buffer out, so it is the last call on a writer.
    Bytes Take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

}  // namespace samplegame
