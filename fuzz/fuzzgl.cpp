#include "fuzzgl.h"

#include "plat/gl/context.h"

namespace krfuzz {
namespace {

// A small offscreen view: its surface is a pbuffer, and frames are never presented.
class OffscreenTarget : public plat::gl::WindowTarget {
 public:
  unsigned long NativeWindow() const override { return 0; }
  plat::gl::Size ClientSize() const override { return {16, 16}; }
  void Present(const plat::gl::Image&) override {}
};

}  // namespace

bool EnsureGLContext() {
  static OffscreenTarget target;  // outlives the surface: both are kept until exit
  static const bool ready = [] {
    if (!plat::gl::Initialize()) return false;
    plat::gl::Surface* surface = plat::gl::GetSurface(target);
    plat::gl::Context* context = surface != nullptr ? plat::gl::CreateContext(surface) : nullptr;
    return context != nullptr && plat::gl::MakeCurrent(surface, context) && plat::gl::LoadEntryPoints();
  }();
  return ready;
}

}  // namespace krfuzz

// Under AddressSanitizer: reports raised inside the GL driver are the driver's (see the file).
extern "C" const char* __asan_default_options() { return "suppressions=" KR_FUZZ_GL_SUPPRESSIONS; }
