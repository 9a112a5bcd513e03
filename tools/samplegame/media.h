// Patterned images and synthesized sounds described by the sample's image and sound lists.
//
// images.txt: <name> <group> <format> <width> <height> <pattern> <colour> [<colour>]
//   format tga24, tga32, tgagrey, tgarle, bmp, plt or pltrle (layered, raw or run-length:
//   the pattern's red channel is each pixel's value, its layer the row's band of ten from the
//   top); pattern solid, checker (8-pixel squares), frame (a 3-pixel border of the second
//   colour), stripes (8-pixel bands), gradient (left to
//   right) or rows (first to second colour from the top row down, each row darkening to the
//   left: entry x holds (x + 1) / width of the row's colour); colours RRGGBB or RRGGBBAA.
// sounds.txt: <name> <group> <rate> <channels> <milliseconds> <tone Hz, 0 for silence> [wav|smu]
//   wav (the default) is a tone or silence; smu is silent music at 48000 Hz (MPEG frames).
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
