// A text of `count` copies of one character; pads fixed-width names with NULs.
#pragma once
#include <string>

std::string StringOfChar(char character, int count);
