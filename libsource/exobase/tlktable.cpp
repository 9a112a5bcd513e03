/*
 * Looks up talk-table strings by StrRef. Opening fills a pair of slots, one per gender, and Fetch
 * picks the pair by the custom bit and the slot by CurrentGender, then reads the fixed-size entry
 * and the text it points to. Localized strings reach the same lookup through the bridge, which the
 * constructor installs and which also sets the gender.
 */
#include "exobase/tlktable.h"

#include <cstring>
#include <string>

#include "exobase/gffformat_internal.h"

namespace {

constexpr uint32_t kFlagText = 0x1;
constexpr uint32_t kFlagSound = 0x2;
constexpr uint32_t kFlagSoundLength = 0x4;

// Opens one file of a pair: the resource of that name first, else the file under the alias name.
CTlkFile* OpenTlk(const CExoString& base, const CExoString& aliasName) {
  CTlkFile* file = new CTlkResFile(CResRef(base));
  if (file->IsOpened()) return file;
  delete file;
  return new CTlkFile(aliasName);
}

}  // namespace

CTlkTable::CTlkTable() { SetLocStringTalkTable(&m_cLocStringBridge); }

CTlkTable::~CTlkTable() {
  // Another table may have installed its own bridge since, and that one must stay in place.
  if (GetLocStringTalkTable() == &m_cLocStringBridge) SetLocStringTalkTable(nullptr);
  ClosePair(m_pMainFiles);
  ClosePair(m_pCustomFiles);
}

void CTlkTable::ClosePair(CTlkFile* pair[2]) {
  // Both slots may hold the same object, which must be deleted once.
  if (pair[1] != pair[0]) delete pair[1];
  delete pair[0];
  pair[0] = pair[1] = nullptr;
}

bool CTlkTable::OpenPair(CTlkFile* pair[2], const CExoString& name) {
  // The old pair is gone even when the new one fails to open.
  ClosePair(pair);
  const int colon = name.Find(':');
  // Resources are looked up without the alias: "HD0:dialog" gives "dialog".
  const CExoString base = colon < 0 ? name : name.SubString(colon + 1);

  pair[0] = OpenTlk(base, name);
  if (!pair[0]->IsOpened() || !pair[0]->ReadHeader()) {
    delete pair[0];
    pair[0] = nullptr;
    return false;
  }

  CTlkFile* feminine = OpenTlk(base + CExoString("f"), name + CExoString("f"));
  if (!feminine->IsOpened()) {
    delete feminine;
    // Without a feminine file both genders read the masculine one, so Fetch needs no special case.
    pair[1] = pair[0];
    return true;
  }
  pair[1] = feminine;
  if (feminine->ReadHeader()) return true;
  // A feminine file that opens but has a bad header fails the whole pair, unlike one that is
  // absent.
  ClosePair(pair);
  return false;
}

bool CTlkTable::OpenFile(const CExoString& name) { return OpenPair(m_pMainFiles, name); }

bool CTlkTable::OpenCustomFile(const CExoString& name) { return OpenPair(m_pCustomFiles, name); }

void CTlkTable::CloseCustomFile() { ClosePair(m_pCustomFiles); }

uint32_t CTlkTable::GetLanguageID() { return m_pMainFiles[0] ? m_pMainFiles[0]->GetLanguageID() : 0; }

bool CTlkTable::Fetch(uint32_t strRef, TlkString_st& result) {
  for (;;) {
    if (strRef == kNoStrRef || CurrentGender > 1) {
      result.Text = CExoString();
      result.SoundResRef = CResRef();
      return true;
    }
    uint32_t index = strRef;
    CTlkFile* file;
    if (strRef & kCustomBit) {
      file = m_pCustomFiles[CurrentGender];
      if (!file) {
        // A missing custom table counts as success with a visible placeholder: 0x01000005 gives
        // "BadStrRef(16777221)".
        result.Text.Format("BadStrRef(%d)", static_cast<int>(strRef));
        return true;
      }
      // Drops the custom bit and everything above it, so 0x01000005 reads entry 5.
      index = strRef & 0x00FFFFFF;
    } else {
      file = m_pMainFiles[CurrentGender];
    }
    if (!file) {
      result.Text = CExoString();
      result.SoundResRef = CResRef();
      return false;
    }

    const uint32_t entrySize = file->GetEntrySize();
    // Entry 2 of a 40-byte table lies at 20 + 2 * 40 = 100. The 64-bit product cannot wrap before
    // it is checked against the signed range Seek takes.
    const uint64_t entryOffset = CTlkFile::kHeaderSize + static_cast<uint64_t>(index) * entrySize;
    uint8_t entry[40];
    const bool entryRead = index < file->GetEntryCount() && entryOffset <= 0x7FFFFFFF &&
                           file->Seek(static_cast<int32_t>(entryOffset), 0) &&
                           file->Read(entry, 1, entrySize) == entrySize;
    if (!entryRead) {
      // A feminine entry that cannot be read falls back to the masculine table, which stays selected.
      if (CurrentGender == 1) {
        // Gender 0 cannot enter this branch again, so the loop retries at most once.
        CurrentGender = 0;
        continue;
      }
      return false;
    }

    const uint32_t flags = gff::ReadU32LE(entry);
    float soundLength = 0.0f;
    // A 36-byte entry ends where the sound length would start, so the flag alone is not enough to
    // read it.
    if ((flags & kFlagSoundLength) && entrySize == 40) std::memcpy(&soundLength, entry + 36, 4);
    result.SoundLength = soundLength;
    if (flags & kFlagSound) {
      char soundName[16];
      std::memcpy(soundName, entry + 4, 16);
      result.SoundResRef = CResRef(soundName);
    } else {
      result.SoundResRef = CResRef();
    }
    if (!(flags & kFlagText)) {
      result.Text = CExoString();
      return true;
    }

    // The whole text must lie inside the file.
    const uint64_t textOffset = static_cast<uint64_t>(file->GetStringDataOffset()) + gff::ReadU32LE(entry + 28);
    const uint32_t textLength = gff::ReadU32LE(entry + 32);
    const uint64_t fileSize = file->GetSize();
    std::string text;
    // A text flagged as present but with length 0 is a failed fetch. The sum is 64-bit, so a large
    // offset cannot wrap past the size check.
    bool textRead = textLength != 0 && textLength <= 0x7FFFFFFF && textOffset + textLength <= fileSize && textOffset <= 0x7FFFFFFF &&
                    file->Seek(static_cast<int32_t>(textOffset), 0);
    if (textRead) {
      text.resize(textLength);
      textRead = file->Read(text.data(), 1, textLength) == textLength;
    }
    if (!textRead) {
      result.Text = CExoString();
      result.SoundResRef = CResRef();
      return false;
    }
    result.Text = CExoString(text.data(), static_cast<int>(textLength));
    return true;
  }
}

bool CTlkTable::LocStringBridge::FetchText(uint32_t strRef, CExoString& text) {
  TlkString_st result;
  // Fetching into a local result leaves the caller's text untouched on failure.
  if (!m_table.Fetch(strRef, result)) return false;
  text = result.Text;
  return true;
}
