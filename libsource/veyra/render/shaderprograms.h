#pragma once

// The engine's built-in shader programs: twenty programs built from SHD
// resources when the render layer starts, custom programs built once per
// shader pair, and the uploads that feed them. Installed as the render
// layer's program backend unless another is set.

#include "veyra/render/glrender.h"

namespace GLRender {

ProgramBackend& BuiltinProgramBackend();

}  // namespace GLRender
