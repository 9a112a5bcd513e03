// Text models of small boxes, generated from the sample's box list: creature bodies with their
// attach nodes and idle animations, body part and head models, whole creature models, wings,
// tails and cloaks.
//
// boxes.txt: <name> <group> <bitmap> <width> <depth> <height> [<extra>...]
//   The model <name> has a root dummy of its own name and one box mesh "<name>_box" textured
//   with <bitmap>, spanning x -width/2..width/2, y -depth/2..depth/2 and z 0..height. Extras:
//   node:<node>:<x>,<y>,<z>[:<parent>]  a dummy at that place under the root, or under a node
//                                       listed before it on the line
//   anim:<animation>:<length>           an animation of that length in seconds over the root
#pragma once

#include <string>
#include <vector>

#include "diagnostics.h"
#include "media.h"

namespace samplegame {

bool ReadBoxList(const std::string& fileName, const std::string& text, Diagnostics& diagnostics,
                 std::vector<MediaItem>& items);

}  // namespace samplegame
