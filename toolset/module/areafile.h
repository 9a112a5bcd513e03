// Single values of an area file for lists and trees that show areas without loading them.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"

// The area's "Name" in the language (gender 0, with the localized string's fallbacks); the
// resource name itself when the file cannot be read or the text is empty.
CExoString ReadAreaName(const char* resref, int32_t language);
void ReadAreaName(const CExoString& resref, int32_t language, CExoString& name);
// The same, but false, with `name` empty, when the file cannot be read.
bool TryReadAreaName(const CExoString& resref, int32_t language, CExoString& name);
// The area's "Tag"; the resource name itself when the file cannot be read or the tag is empty.
CExoString ReadAreaTag(const char* resref);
