/*
 * Builds talk table files in memory and writes them to disk. BuildTlk lays out a 20-byte header, a
 * table of fixed-size entries and then the texts back to back; header and placement fields can be
 * overridden to make files that contradict their own content. TlkFromTexts prepares content from a
 * map, and WriteTlkPair saves one or two tables.
 */
#include "support/tlkwriter.h"

#include <cstdio>
#include <cstring>

namespace krtest {
namespace {

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutFourChars(std::vector<uint8_t>& out, size_t at, const std::string& text) {
  // Short text is padded with spaces and longer text is cut to four characters.
  for (size_t i = 0; i < 4; ++i) out[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

}  // namespace

// V3.0 entries have four more bytes, for the sound length at offset 36.
uint32_t TlkEntrySize(const std::string& version) { return version == "V3.0" ? 40u : 36u; }

std::vector<uint8_t> BuildTlk(const TlkFileContent& content) {
  const uint32_t kHeaderSize = 20;
  const uint32_t entrySize = TlkEntrySize(content.version);
  const uint32_t count = static_cast<uint32_t>(content.entries.size());
  const uint32_t stringDataOffset = kHeaderSize + count * entrySize;

  // Zero filling covers the rest of a short sound name and the entry bytes 20 to 27, which are not
  // written below.
  std::vector<uint8_t> out(stringDataOffset, 0);
  PutFourChars(out, 0, content.signature);
  PutFourChars(out, 4, content.version);
  PutU32(out, 8, content.languageId);
  PutU32(out, 12, content.overrideEntryCount ? content.entryCount : count);
  PutU32(out, 16, stringDataOffset);

  // Offsets count from the start of the string data: texts "ab" and "cde" get 0 and 2. The count
  // advances by the real length even for an entry with raw placement, so later entries stay
  // correct.
  uint32_t textOffset = 0;
  for (uint32_t n = 0; n < count; ++n) {
    const TlkEntryContent& entry = content.entries[n];
    const size_t at = kHeaderSize + static_cast<size_t>(n) * entrySize;
    PutU32(out, at, entry.flags);
    for (size_t i = 0; i < 16 && i < entry.soundName.size(); ++i)
      out[at + 4 + i] = static_cast<uint8_t>(entry.soundName[i]);
    const uint32_t length = static_cast<uint32_t>(entry.text.size());
    PutU32(out, at + 28, entry.rawTextPlacement ? entry.rawTextOffset : textOffset);
    PutU32(out, at + 32, entry.rawTextPlacement ? entry.rawTextLength : length);
    if (entrySize == 40) {
      uint32_t bits;
      std::memcpy(&bits, &entry.soundLength, 4);
      PutU32(out, at + 36, bits);
    }
    out.insert(out.end(), entry.text.begin(), entry.text.end());
    textOffset += length;
  }
  return out;
}

bool WriteBytesToFile(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(hostPath.c_str(), "wb");
  if (!file) return false;
  const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed write.
  const bool closed = std::fclose(file) == 0;
  return closed && written == bytes.size();
}

bool WriteTlkPair(const std::string& hostFolder, const std::string& name, const TlkFileContent& masculine,
                  const TlkFileContent* feminine) {
  if (!WriteBytesToFile(hostFolder + "/" + name + ".tlk", BuildTlk(masculine))) return false;
  return !feminine || WriteBytesToFile(hostFolder + "/" + name + "f.tlk", BuildTlk(*feminine));
}

TlkFileContent TlkFromTexts(const std::map<uint32_t, std::string>& texts) {
  TlkFileContent content;
  // The entry index is the string number, so a map with the single key 5 gives six entries, the
  // first five keeping their defaults. An empty map still gives one entry.
  content.entries.resize(texts.empty() ? 1 : texts.rbegin()->first + 1);
  for (const auto& [strRef, text] : texts) content.entries[strRef].text = text;
  return content;
}

}  // namespace krtest
