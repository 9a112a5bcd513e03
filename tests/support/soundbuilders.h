#pragma once

// Byte builders for the sound tests: WAV files (PCM and IMA ADPCM), SMU music
// files of silent MPEG-1 Layer III frames, a PriorityGroups table, and a reader
// for the WAVE files the audio library's wave-output backend writes.

#include <cstdint>
#include <string>
#include <vector>

namespace support {

// A PCM WAV: "fmt " (16 bytes) and "data" holding `data` as given.
std::vector<uint8_t> PcmWave(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data);
// `frames` sample frames of silence (16-bit or 8-bit).
std::vector<uint8_t> SilentPcmWave(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames);
// 16-bit PCM sine tone of `frames` sample frames, every channel alike.
std::vector<uint8_t> ToneWave(uint16_t channels, uint32_t rate, uint32_t frames, double hertz, double amplitude);
// IMA ADPCM (tag 0x11, 4 bits, 256-byte blocks per channel) of `blocks` silent blocks.
std::vector<uint8_t> ImaAdpcmWave(uint16_t channels, uint32_t rate, uint32_t blocks);

// One silent MPEG-1 Layer III frame at 44100 Hz, 128 kbit/s: header FF FB 90 04,
// zero side information and main data, 417 bytes.
std::vector<uint8_t> SilentFrame44100();
// "SMU V1.0" followed by `frames` silent frames and then `tail`.
std::vector<uint8_t> SmuFile(int frames, const std::vector<uint8_t>& tail = {});

// A PriorityGroups table text: the header line, the column line, then rows
// given as their cells (already joined with spaces, "****" for empty).
std::string PriorityGroupsTable(const std::string& columns, const std::vector<std::string>& rows);

// The PCM content of a WAVE file: its format and the 16-bit samples of its data
// chunk (clamped to the bytes present). Valid is false when it is not RIFF WAVE.
struct WaveContent {
    bool valid = false;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    std::vector<int16_t> samples;
};
WaveContent ReadWaveContent(const std::vector<uint8_t>& bytes);
// Size of a host file, -1 when missing.
int64_t ReadHostFileSize(const std::string& hostPath);
// Largest absolute sample value.
int PeakLevel(const std::vector<int16_t>& samples);

}  // namespace support
