#pragma once
// CResTLK: a talk-table resource; the raw bytes are read in place by CTlkResFile.
#include "exobase/res.h"

class CResTLK : public CRes {
 public:
  CResTLK() = default;
  ~CResTLK() override = default;
};
