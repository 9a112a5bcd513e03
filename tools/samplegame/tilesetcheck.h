// The check of a tileset text (.set): its [GENERAL] section must say Type=SET and
// Version=V1.0, or the editor refuses the file.
#pragma once

#include <string>

#include "diagnostics.h"

namespace samplegame {

bool CheckTilesetText(const std::string& file, const std::string& text, Diagnostics& diagnostics);

}  // namespace samplegame
