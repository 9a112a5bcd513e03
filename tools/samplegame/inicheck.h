// The check of an ini resource (.ini): the editor drops the whole text when a line under
// a section header holds no "=", and a text without a header gives it nothing to read.
#pragma once

#include <string>

#include "diagnostics.h"

namespace samplegame {

bool CheckIniText(const std::string& file, const std::string& text, Diagnostics& diagnostics);

}  // namespace samplegame
