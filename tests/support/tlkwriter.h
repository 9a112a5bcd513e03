#pragma once
// Builds talk-table files for tests: header, fixed-size entries, then the texts.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace krtest {

struct TlkEntryContent {
  uint32_t flags = 0x1;           // 0x1 text, 0x2 sound name, 0x4 sound length
  std::string text;
  std::string soundName;          // at most 16 characters are stored
  float soundLength = 0.0f;       // stored only in 40-byte entries
  // When set, the entry's text offset and length are written as given instead of pointing at the text.
  bool rawTextPlacement = false;
  uint32_t rawTextOffset = 0;
  uint32_t rawTextLength = 0;
};

struct TlkFileContent {
  std::string version = "V3.0";   // "V3.0" gives 40-byte entries, anything else 36-byte entries
  std::string signature = "TLK ";
  uint32_t languageId = 0;
  std::vector<TlkEntryContent> entries;
  // When set, the header's entry count is this instead of the number of entries.
  bool overrideEntryCount = false;
  uint32_t entryCount = 0;
};

// A table whose entries up to the highest StrRef given hold these texts (one empty
// entry when none is given); the others are empty.
TlkFileContent TlkFromTexts(const std::map<uint32_t, std::string>& texts);

// Size in bytes of one entry of a table of that version.
uint32_t TlkEntrySize(const std::string& version);

// The whole file as bytes.
std::vector<uint8_t> BuildTlk(const TlkFileContent& content);

// Writes bytes to a host path; false when the file cannot be written whole.
bool WriteBytesToFile(const std::string& hostPath, const std::vector<uint8_t>& bytes);

// Writes `<folder>/<name>.tlk` and, when `feminine` is given, `<folder>/<name>f.tlk`.
bool WriteTlkPair(const std::string& hostFolder, const std::string& name, const TlkFileContent& masculine,
                  const TlkFileContent* feminine);

}  // namespace krtest
