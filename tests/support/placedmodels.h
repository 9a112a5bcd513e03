// Text models for placed-object tests: box meshes under a dummy root, with
// the node lines (position, orientation, scale) a test wants on each node.
#pragma once

#include <string>

#include "veymath/vector.h"

namespace krtest {

// A trimesh node holding the box low..high in its own frame (12 faces),
// hung below `parent`; `extra` lines ("position 1 0 0", "scale 2") go before
// "endnode".
std::string BoxMeshNode(const std::string& name, const std::string& parent, const Vector& low, const Vector& high,
                        const std::string& extra = "");

// A plain dummy node below `parent`.
std::string DummyNode(const std::string& name, const std::string& parent, const std::string& extra = "");

// The whole model text: a dummy root named after the model carrying
// `rootExtra` lines, then `body`.
std::string PlacedModelText(const std::string& name, const std::string& body, const std::string& rootExtra = "");

}  // namespace krtest
