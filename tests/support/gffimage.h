#pragma once
// Lays out GFF files by hand for tests: the sections are given record by record and placed one after
// the other behind the header, independently of the writer under test.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace krtest {

inline void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t GetU32(const std::vector<uint8_t>& in, size_t at) {
  return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
         static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

struct GffImage {
  std::string fileType = "UTC ";
  std::string version = "V3.2";
  std::vector<std::array<uint32_t, 3>> structs;  // id, data, field count
  std::vector<std::array<uint32_t, 3>> fields;   // type, label index, data
  std::vector<std::string> labels;               // each padded (or cut) to 16 bytes
  std::vector<uint8_t> fieldData;
  std::vector<uint8_t> fieldIndices;
  std::vector<uint8_t> listIndices;

  // Offsets of the header fields, for corrupting a laid-out file.
  enum HeaderField : size_t {
    kStructOffset = 8, kStructCount = 12, kFieldOffset = 16, kFieldCount = 20, kLabelOffset = 24,
    kLabelCount = 28, kFieldDataOffset = 32, kFieldDataSize = 36, kFieldIndicesOffset = 40,
    kFieldIndicesSize = 44, kListIndicesOffset = 48, kListIndicesSize = 52,
  };

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < 4; ++i) out.push_back(i < fileType.size() ? fileType[i] : ' ');
    for (size_t i = 0; i < 4; ++i) out.push_back(i < version.size() ? version[i] : ' ');
    uint32_t offset = 56;
    auto section = [&](uint32_t count, uint32_t bytes) {
      AppendU32(out, offset);
      AppendU32(out, count);
      offset += bytes;
    };
    section(static_cast<uint32_t>(structs.size()), static_cast<uint32_t>(12 * structs.size()));
    section(static_cast<uint32_t>(fields.size()), static_cast<uint32_t>(12 * fields.size()));
    section(static_cast<uint32_t>(labels.size()), static_cast<uint32_t>(16 * labels.size()));
    section(static_cast<uint32_t>(fieldData.size()), static_cast<uint32_t>(fieldData.size()));
    section(static_cast<uint32_t>(fieldIndices.size()), static_cast<uint32_t>(fieldIndices.size()));
    section(static_cast<uint32_t>(listIndices.size()), static_cast<uint32_t>(listIndices.size()));
    for (const auto& record : structs)
      for (uint32_t value : record) AppendU32(out, value);
    for (const auto& record : fields)
      for (uint32_t value : record) AppendU32(out, value);
    for (const std::string& label : labels)
      for (size_t i = 0; i < 16; ++i) out.push_back(i < label.size() ? static_cast<uint8_t>(label[i]) : 0);
    out.insert(out.end(), fieldData.begin(), fieldData.end());
    out.insert(out.end(), fieldIndices.begin(), fieldIndices.end());
    out.insert(out.end(), listIndices.begin(), listIndices.end());
    return out;
  }

  // Adds a label and returns its index.
  uint32_t Label(const std::string& text) {
    labels.push_back(text);
    return static_cast<uint32_t>(labels.size() - 1);
  }
  // Appends bytes to the field data and returns their offset.
  uint32_t Data(const std::vector<uint8_t>& bytes) {
    const uint32_t at = static_cast<uint32_t>(fieldData.size());
    fieldData.insert(fieldData.end(), bytes.begin(), bytes.end());
    return at;
  }
  uint32_t DataU32Prefixed(const std::string& text) {
    std::vector<uint8_t> bytes;
    AppendU32(bytes, static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return Data(bytes);
  }
  // Appends 32-bit values to the field indices or list indices and returns their byte offset.
  static uint32_t Words(std::vector<uint8_t>& section, const std::vector<uint32_t>& values) {
    const uint32_t at = static_cast<uint32_t>(section.size());
    for (uint32_t value : values) AppendU32(section, value);
    return at;
  }
};

}  // namespace krtest
