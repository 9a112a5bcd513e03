// Finds the GUI's X11 connection without exposing Qt to the rest of the module.
#pragma once

namespace plat::gl::detail {

// The Display* of the running GUI application under xcb, else null.
void* GuiX11Display();

}  // namespace plat::gl::detail
