#pragma once
// A talk-table file: a stream opened by alias name, or the bytes of a talk-table resource in memory.
#include <cstdint>

#include "exobase/exofile.h"
#include "exobase/exostring.h"
#include "exobase/reshelper.h"
#include "exobase/restlk.h"

class CTlkFile : public CExoFile {
 public:
  static constexpr uint32_t kHeaderSize = 20;

  // Opens "<alias>:<name>" with the tlk extension, read-only.
  explicit CTlkFile(const CExoString& aliasName);
  ~CTlkFile() override;

  // Reads the 20-byte header from the start; true when it is complete and begins "TLK ".
  bool ReadHeader();

  uint32_t GetLanguageID() const;
  uint32_t GetEntryCount() const;
  uint32_t GetStringDataOffset() const;
  // "V3.0" tables have 40-byte entries with a sound length; every other version 36-byte entries.
  uint32_t GetEntrySize() const;

 protected:
  // A memory file with no bytes yet, for CTlkResFile.
  CTlkFile();

  uint8_t m_aHeader[kHeaderSize] = {};
};

// A talk table found by the resource manager, read from the resource's bytes in memory. Holds one
// demand on the resource from construction to destruction.
class CTlkResFile : public CResHelper<CResTLK, 2018>, public CTlkFile {
 public:
  explicit CTlkResFile(const CResRef& name);
  ~CTlkResFile() override;

 private:
  bool m_bDemanded = false;
};
