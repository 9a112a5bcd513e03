// Patterned images and synthesized sounds described by the sample's image and sound lists.
//
// images.txt: <name> <group> <format> <width> <height> <pattern> <colour> [<colour>]
//   format tga24, tga32, tgagrey, tgarle or bmp; pattern solid, checker (8-pixel squares),
//   stripes (8-pixel bands) or gradient (left to right); colours RRGGBB or RRGGBBAA.
// sounds.txt: <name> <group> <rate> <channels> <milliseconds> <tone Hz, 0 for silence>
#pragma once

#include <string>
#include <vector>

#include "diagnostics.h"
#include "formats.h"

namespace samplegame {

struct MediaItem {
    std::string group;
    Resource resource;
    int line = 0;
};

bool ReadImageList(const std::string& fileName, const std::string& text, Diagnostics& diagnostics,
                   std::vector<MediaItem>& items);
bool ReadSoundList(const std::string& fileName, const std::string& text, Diagnostics& diagnostics,
                   std::vector<MediaItem>& items);

}  // namespace samplegame
