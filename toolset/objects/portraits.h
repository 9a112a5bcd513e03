// Portraits: the row of the portraits table a portrait resref names, and back.
// Without a table, the "portraits" table is loaded for the call and freed after it.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"

class C2DA;

// The row whose "po_" + BaseResRef equals the name, both lower-cased; 0 when none,
// when the table cannot be loaded, and for row 0. A null name counts as empty.
int GetPortraitIndex(const char* name, C2DA* portraits = nullptr);
int GetPortraitIndex(const CExoString& name, C2DA* portraits = nullptr);
int GetPortraitIndexFromResRef(const CResRef& resRef, C2DA* portraits = nullptr);

// "po_" + BaseResRef of the row + the size letter (h, l, m, s or t; others add nothing),
// lower-cased and cut to a resref's 16 characters; empty when the cell cannot be read.
CExoString GetPortraitResRef(uint16_t row, char sizeLetter, C2DA* portraits = nullptr);
