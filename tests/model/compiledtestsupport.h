// Helpers of the compiled-image tests: a text model holding every node kind,
// a field-by-field description of a model for comparing trees, and the image
// bytes of a model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "veyra/model/modeldata.h"

namespace compiledtest {

// A text model "every" with a dummy root and one node of every kind the text
// reader makes, two texture sets, colours, an extra index group, and an
// animation with two events and keyed controllers.
std::string EveryKindText();

// Completes a model read from EveryKindText through the render layer: extra
// buffers 0 and 4 and a single index buffer on the trimesh, a trigger node
// under the root, and on the skin what its first binding leaves behind
// (merged vertex count, position, normal, bone weight and index buffers,
// bone map and bone slots).
void CompleteEveryKind(Model* model);

// Every field the image stores, of the model, its animations and all nodes,
// with the contents of every buffer. Pointers appear as the names they reach.
std::string DescribeModel(Model* model);

// Checks that every node's tree and parent are the tree and node holding it.
void ExpectLinked(Model* model);

std::vector<uint8_t> ImageOf(const Model* model);
std::string AsString(const std::vector<uint8_t>& bytes);

}  // namespace compiledtest
