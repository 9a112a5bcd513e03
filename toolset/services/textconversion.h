// Conversions between the program's 8-bit text in the ANSI code page and the
// UTF-16 text of the platform's controls and string lists.
//
// Both return their result by value rather than in a shared buffer: every
// caller copies the text at once, so nothing depends on a buffer that the next
// call would overwrite. A result holds at most kConvertedTextCapacity characters
// (UTF-16 units, or bytes of the narrow text); longer input is cut at that
// length on a character boundary, never inside a double-byte character or a
// surrogate pair. Input is read up to its first NUL.
#pragma once

#include <string>
#include <string_view>

#include "plat/rtl/strings.h"

inline constexpr size_t kConvertedTextCapacity = 11999;

// ANSI code page to UTF-16; a null pointer gives an empty text.
plat::rtl::UString NarrowToWide(std::string_view text);
plat::rtl::UString NarrowToWide(const char* text);
// UTF-16 to the ANSI code page without look-alike substitutions: characters the
// page lacks become its default character "?".
std::string WideToNarrow(std::u16string_view text);
std::string WideToNarrow(const char16_t* text);
