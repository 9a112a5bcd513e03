#pragma once
// The whole numbers the plot editors read from their edit boxes and grid cells.

#include <cstdint>

#include <string>

// A whole number in decimals with an optional sign; false for anything else or beyond 32 bits.
bool ReadWholeNumber(const std::u16string& text, int32_t& value);
