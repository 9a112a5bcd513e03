/*
 * Reads talk-table headers from a disk file or from resource bytes in memory through the same
 * stream calls. ReadHeader fills m_aHeader and the getters decode it from there, so it must
 * succeed before their values mean anything.
 */
#include "exobase/tlkfile.h"

#include <cstring>

#include "exobase/exobase.h"
#include "exobase/gffformat_internal.h"

CTlkFile::CTlkFile(const CExoString& aliasName) : CExoFile(aliasName, kResTypeTlk, CExoString("rb")) {}

CTlkFile::CTlkFile() : CExoFile(nullptr, 0) {}

CTlkFile::~CTlkFile() = default;

bool CTlkFile::ReadHeader() {
  std::memset(m_aHeader, 0, sizeof m_aHeader);
  if (!Seek(0, 0)) return false;
  if (Read(m_aHeader, 1, kHeaderSize) != kHeaderSize) return false;
  return std::memcmp(m_aHeader, "TLK ", 4) == 0;
}

uint32_t CTlkFile::GetLanguageID() const { return gff::ReadU32LE(m_aHeader + 8); }

uint32_t CTlkFile::GetEntryCount() const { return gff::ReadU32LE(m_aHeader + 12); }

uint32_t CTlkFile::GetStringDataOffset() const { return gff::ReadU32LE(m_aHeader + 16); }

uint32_t CTlkFile::GetEntrySize() const { return std::memcmp(m_aHeader + 4, "V3.0", 4) == 0 ? 40 : 36; }

CTlkResFile::CTlkResFile(const CResRef& name) : CResHelper<CResTLK, 2018>(name, true), CTlkFile() {
  if (!m_pRes) return;
  if (void* data = m_pRes->Demand()) {
    m_bDemanded = true;
    SetMemoryBuffer(data, m_pRes->GetSize());
  }
}

CTlkResFile::~CTlkResFile() {
  // Detached before the release, so the stream does not keep pointing at bytes this object no
  // longer has a demand on.
  SetMemoryBuffer(nullptr, 0);
  if (m_bDemanded && m_pRes) m_pRes->Release();
}
