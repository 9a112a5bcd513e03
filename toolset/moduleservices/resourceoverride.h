// The warning before a new resource name would override a standard game
// resource or a resource of the open module's hak files.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"

// `isFree` := no hak holds (resRef, type) and it is no standard resource (a
// resource only the module's work folder holds is free). Unless quiet, warns
// of a standard resource ("Standard Resource Warning") or else of a hak
// resource ("ResourceInHak") while that setting is on; with `ask` the warning
// asks Yes or No and the result is false only for No, without it the
// warning has only OK and the result is true.
bool CheckStandardResourceOverride(const CResRef& resRef, uint16_t type, bool& isFree, bool quiet, bool ask);
