// String lists kept sorted by text (ignoring case, the platform's collation)
// and then by their objects as signed integers, without duplicate pairs.
#pragma once

#include "plat/rtl/sysutils.h"

namespace plat::rtl { class TStrings; }

// Index of the equal entry, or -1; `position` is where it is or would go.
int FindSortedString(const plat::rtl::TStrings& list, const plat::rtl::UString& text, void* object, int& position);
// Inserts (text, object) unless present; the index of the entry either way.
int AddSortedString(plat::rtl::TStrings& list, const plat::rtl::UString& text, void* object);
void AppendStrings(plat::rtl::TStrings& destination, const plat::rtl::TStrings& source);
