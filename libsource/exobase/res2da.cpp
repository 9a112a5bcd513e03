/*
 * Checks the 8-byte header of a table resource and exposes the text behind it in place, without
 * copying.
 */
#include "exobase/res2da.h"

#include <cstring>

CRes2DA::CRes2DA() = default;

CRes2DA::~CRes2DA() = default;

void CRes2DA::Clear() {
  m_bParsed = false;
  m_nTextLength = 0;
  m_pText = nullptr;
}

bool CRes2DA::AfterRead() {
  if (m_bParsed) return true;
  const char* data = static_cast<const char*>(GetData());
  const uint32_t size = GetSize();
  // The size test must precede the compares, which read 8 bytes.
  if (!data || size < 8 || std::memcmp(data, "2DA ", 4) != 0 || std::memcmp(data + 4, "V2.0", 4) != 0) {
    Clear();
    return false;
  }
  m_pText = data + 8;
  m_nTextLength = size - 8;
  m_bParsed = true;
  return true;
}

bool CRes2DA::BeforeFree() {
  Clear();
  return true;
}
