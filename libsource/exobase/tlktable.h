#pragma once
// CTlkTable: the program's talk table. A main and a custom pair of TLK files, each a masculine file
// and its feminine variant (the name + "f"); a StrRef with bit 0x01000000 reads the custom pair.
#include <cstdint>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "exobase/tlkfile.h"

// The result of a fetch.
struct TlkString_st {
  CExoString Text;
  CResRef SoundResRef;
  float SoundLength = 0.0f;
};

class CTlkTable {
 public:
  static constexpr uint32_t kNoStrRef = 0xFFFFFFFF;
  static constexpr uint32_t kCustomBit = 0x01000000;

  // No files, gender 0. Installs itself as the talk table of localized strings.
  CTlkTable();
  virtual ~CTlkTable();

  CTlkTable(const CTlkTable&) = delete;
  CTlkTable& operator=(const CTlkTable&) = delete;

  // Opens a pair by alias name ("HD0:dialog"): a talk-table resource of the name's base wins over the
  // file under the alias; the feminine file is optional.
  bool OpenFile(const CExoString& name);
  bool OpenCustomFile(const CExoString& name);
  void CloseCustomFile();

  // Text, sound name and sound length of a StrRef in the current gender.
  bool Fetch(uint32_t strRef, TlkString_st& result);

  // Language id of the main masculine file; 0 without one.
  uint32_t GetLanguageID();

  // The file slot a fetch reads: 0 masculine, 1 feminine; any other value fetches empty texts.
  uint8_t CurrentGender = 0;

 private:
  // Bridges localized strings' talk-table lookups to this table.
  class LocStringBridge : public CExoLocStringTalkTable {
   public:
    explicit LocStringBridge(CTlkTable& table) : m_table(table) {}
    void SetCurrentGender(uint8_t gender) override { m_table.CurrentGender = gender; }
    bool FetchText(uint32_t strRef, CExoString& text) override;

   private:
    CTlkTable& m_table;
  };

  static bool OpenPair(CTlkFile* pair[2], const CExoString& name);
  static void ClosePair(CTlkFile* pair[2]);

  CTlkFile* m_pMainFiles[2] = {nullptr, nullptr};    // owned; slot 1 may be slot 0's object
  CTlkFile* m_pCustomFiles[2] = {nullptr, nullptr};  // owned; the same
  LocStringBridge m_cLocStringBridge{*this};
};
