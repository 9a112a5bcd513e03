#pragma once
// CRes2DA: a rule-table resource ("2DA V2.0" text) holding the raw bytes after a header check.
#include <cstdint>

#include "exobase/res.h"

class CRes2DA : public CRes {
 public:
  CRes2DA();
  ~CRes2DA() override;

  // The text after the 8-byte header, and its length; null and 0 when not parsed.
  const char* GetText() const { return m_pText; }
  uint32_t GetTextLength() const { return m_nTextLength; }

  bool AfterRead() override;
  bool BeforeFree() override;

 private:
  void Clear();

  bool m_bParsed = false;
  uint32_t m_nTextLength = 0;
  const char* m_pText = nullptr;  // into the resource's data
};
