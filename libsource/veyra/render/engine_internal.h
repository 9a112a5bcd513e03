#pragma once

// The GL calls of the engine instance, replaceable so that tests can make any
// step of Init fail, and process-wide state shared with the render API.

#include <cstdint>

#include "plat/gl/context.h"

namespace engine_internal {

class ContextBinding {
public:
    virtual ~ContextBinding() = default;
    virtual plat::gl::Surface* GetSurface(plat::gl::WindowTarget& target) { return plat::gl::GetSurface(target); }
    virtual int ChoosePixelFormat(plat::gl::Surface* surface, const plat::gl::PixelFormatRequest& request) {
        return plat::gl::ChoosePixelFormat(surface, request);
    }
    virtual bool SetPixelFormat(plat::gl::Surface* surface, int format) {
        return plat::gl::SetPixelFormat(surface, format);
    }
    virtual plat::gl::Context* CreateContext(plat::gl::Surface* surface) { return plat::gl::CreateContext(surface); }
    virtual bool MakeCurrent(plat::gl::Surface* surface, plat::gl::Context* context) {
        return plat::gl::MakeCurrent(surface, context);
    }
    virtual bool DeleteContext(plat::gl::Context* context) { return plat::gl::DeleteContext(context); }
    // GLEW, then GL 2.0 and every entry point the render layer uses.
    virtual bool LoadEntryPoints();
};

// Null restores the platform binding. Not owned.
void SetContextBinding(ContextBinding* binding);

// -1 after Init (unknown), 1 after VeyDefaultLightOn, 0 after VeyDefaultLightOff.
extern int16_t g_defaultLightState;

bool FirstTimeDone();

}  // namespace engine_internal
