#pragma once
// A GL context for targets whose reader builds GL objects: the render core's engine context on
// the surfaceless EGL display, made current once per process and kept until exit.

namespace krfuzz {

// Makes the context current on first call; false when no EGL display or context is available.
bool EnsureGLContext();

}  // namespace krfuzz
