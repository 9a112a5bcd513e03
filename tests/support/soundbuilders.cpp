/*
 * Builds small sound files as byte vectors and reads WAVE files back. The WAV builders prepare a
 * format body and sample data and leave the chunk framing to BuildRiff, while the SMU builder
 * repeats one fixed frame after a text signature. In the other direction, ReadWaveContent walks
 * the chunks of a file into samples, which PeakLevel can then reduce to one number. Nothing is
 * shared between calls.
 */
#include "support/soundbuilders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "support/mediabuilders.h"

namespace support {

namespace {

uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at) {
    // The top byte is widened to unsigned before the shift, since a set high bit would not fit a
    // signed int. The caller must make sure that four bytes exist at the offset.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}
uint16_t ReadU16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

std::vector<uint8_t> PcmWave(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data) {
    return BuildRiff("WAVE", {{"fmt ", WaveFormatBody(1, channels, rate, bits, false)}, {"data", data}});
}

std::vector<uint8_t> SilentPcmWave(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames) {
    // 8-bit PCM is unsigned with its midpoint at 0x80; 16-bit PCM is signed, so silence is zero.
    const uint8_t silence = bits == 8 ? 0x80 : 0x00;
    return PcmWave(channels, rate, bits, std::vector<uint8_t>(size_t(frames) * channels * (bits / 8), silence));
}

std::vector<uint8_t> ToneWave(uint16_t channels, uint32_t rate, uint32_t frames, double hertz, double amplitude) {
    std::vector<uint8_t> data;
    data.reserve(size_t(frames) * channels * 2);
    const double step = 2.0 * 3.14159265358979323846 * hertz / rate;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        // An amplitude of 1.0 peaks at 32767; keep it within -1..1 so that the rounded value fits
        // int16_t.
        const auto sample = static_cast<int16_t>(std::lround(std::sin(step * frame) * amplitude * 32767.0));
        for (uint16_t channel = 0; channel < channels; ++channel) AppendU16LE(data, static_cast<uint16_t>(sample));
    }
    return PcmWave(channels, rate, 16, data);
}

std::vector<uint8_t> ImaAdpcmWave(uint16_t channels, uint32_t rate, uint32_t blocks) {
    const uint16_t blockAlign = static_cast<uint16_t>(256 * channels);
    // After the 4-byte header per channel the block holds 4-bit samples, and the header's
    // predictor supplies one more. Mono gives (256 - 4) * 8 / 4 + 1 = 505, and stereo gives (512 -
    // 8) * 8 / 8 + 1 = 505 too.
    const uint16_t samplesPerBlock = static_cast<uint16_t>((blockAlign - 4 * channels) * 8 / (4 * channels) + 1);
    std::vector<uint8_t> format;
    AppendU16LE(format, 0x11);
    AppendU16LE(format, channels);
    AppendU32LE(format, rate);
    // Average bytes per second, rounded down: mono at 22050 Hz gives 22050 * 256 / 505 = 11177.
    AppendU32LE(format, rate * blockAlign / samplesPerBlock);
    AppendU16LE(format, blockAlign);
    AppendU16LE(format, 4);
    // Size of the format extension that follows, which is just the 16-bit samplesPerBlock.
    AppendU16LE(format, 2);
    AppendU16LE(format, samplesPerBlock);
    std::vector<uint8_t> fact;
    AppendU32LE(fact, blocks * samplesPerBlock);
    // Each block starts with a 4-byte header per channel (predictor 0, step index 0).
    std::vector<uint8_t> data(size_t(blocks) * blockAlign, 0);
    return BuildRiff("WAVE", {{"fmt ", format}, {"fact", fact}, {"data", data}});
}

std::vector<uint8_t> SilentFrame44100() {
    // A Layer III frame takes 144 * bitrate / rate bytes: 144 * 128000 / 44100 = 417.9, cut to 417
    // as there is no padding byte.
    std::vector<uint8_t> frame(417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = 0x04;
    return frame;
}

std::vector<uint8_t> SmuFile(int frames, const std::vector<uint8_t>& tail) {
    std::vector<uint8_t> bytes;
    AppendBytes(bytes, "SMU V1.0");
    const std::vector<uint8_t> frame = SilentFrame44100();
    for (int index = 0; index < frames; ++index) bytes.insert(bytes.end(), frame.begin(), frame.end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

std::string PriorityGroupsTable(const std::string& columns, const std::vector<std::string>& rows) {
    std::string text = "2DA V2.0\n\n" + columns + "\n";
    for (size_t row = 0; row < rows.size(); ++row) text += std::to_string(row) + " " + rows[row] + "\n";
    return text;
}

WaveContent ReadWaveContent(const std::vector<uint8_t>& bytes) {
    WaveContent content;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return content;
    size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = ReadU32(bytes, at + 4);
        const size_t body = at + 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && body + 16 <= bytes.size()) {
            content.formatTag = ReadU16(bytes, body);
            content.channels = ReadU16(bytes, body + 2);
            content.rate = ReadU32(bytes, body + 4);
            content.bits = ReadU16(bytes, body + 14);
            haveFormat = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // A size field larger than the file is cut to the bytes present, and an odd last byte
            // is dropped by the loop below.
            const size_t end = std::min<size_t>(bytes.size(), body + static_cast<size_t>(size));
            for (size_t sample = body; sample + 2 <= end; sample += 2)
                content.samples.push_back(static_cast<int16_t>(ReadU16(bytes, sample)));
            // Reading stops at the first data chunk, so the format counts only if its chunk came
            // earlier.
            content.valid = haveFormat;
            return content;
        }
        // RIFF chunks are padded to even length: a 5-byte body moves on by 8 + 5 + 1 = 14 bytes.
        at = body + size + (size & 1);
    }
    return content;
}

int64_t ReadHostFileSize(const std::string& hostPath) {
    struct stat info {};
    if (stat(hostPath.c_str(), &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

int PeakLevel(const std::vector<int16_t>& samples) {
    int peak = 0;
    // Widening to int first lets -32768 become 32768, which int16_t cannot hold.
    for (int16_t sample : samples) peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return peak;
}

}  // namespace support
