/*
 * Sets up the engine's GL context on a host window and hands out one shared, counted engine
 * instance. Init walks from surface to pixel format to context through a replaceable binding, and
 * runs the process-wide render setup once, when a context is first current. Resize then publishes
 * the screen size and interface scale, which stay at 0 and 1 until it is called. Acquire and
 * release calls must be paired, since the last release destroys the instance.
 */
#include "veyra/render/veyra.h"

#include "veyra/render/console.h"
#include "veyra/render/engine_internal.h"
#include "veyra/render/enginehooks.h"
#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"

namespace engine_internal {

// -1 until a default light call follows Init, then 1 for on or 0 for off.
int16_t g_defaultLightState = -1;

bool ContextBinding::LoadEntryPoints() {
    return plat::gl::LoadEntryPoints() && GLRender::HasRequiredEntryPoints();
}

namespace {
ContextBinding g_platformBinding;
ContextBinding* g_binding = &g_platformBinding;

// Process-wide: they outlive any one instance, so a second instance does not
// load GL or initialise the render layer again.
bool g_firstTimeDone = false;
CVeyra* g_instance = nullptr;
int32_t g_userCount = 0;
int32_t g_guiScale = 1;
int32_t g_screenWidth = 0;
int32_t g_screenHeight = 0;
}  // namespace

// Null restores the platform binding. Only the pointer is kept, so the binding must outlive its
// use.
void SetContextBinding(ContextBinding* binding) { g_binding = binding != nullptr ? binding : &g_platformBinding; }
bool FirstTimeDone() { return g_firstTimeDone; }

}  // namespace engine_internal

using namespace engine_internal;

CVeyra::~CVeyra() = default;

// Unchecked cast: valid only when the object really is a CVeyInternalGL.
CVeyInternalGL* CVeyInternal::AsInternalGL() { return static_cast<CVeyInternalGL*>(this); }

bool CVeyInternalGL::Init(plat::gl::WindowTarget*, plat::gl::WindowTarget* window, int width, int height,
                          uint8_t colourBits, int, bool fullScreen) {
    g_defaultLightState = -1;
    // Display modes are never changed: full screen is refused before anything is touched.
    if (fullScreen) return false;
    fullScreen_ = 0;
    width_ = width;
    height_ = height;
    // Window style and geometry belong to the host's layout; the surface follows
    // the host's client size.
    if (window == nullptr) return false;
    plat::gl::Surface* surface = g_binding->GetSurface(*window);
    if (surface == nullptr) return false;
    plat::gl::PixelFormatRequest request;
    request.colorBits = colourBits;
    request.depthBits = 32;  // served as 24
    request.stencilBits = 8;
    request.doubleBuffer = true;
    const int format = g_binding->ChoosePixelFormat(surface, request);
    if (format == 0 || !g_binding->SetPixelFormat(surface, format)) return false;
    // Every engine context shares the one real context: no sharing call can fail.
    plat::gl::Context* context = g_binding->CreateContext(surface);
    if (context == nullptr) return false;
    // Must precede the entry point loading, which needs a current context.
    if (!g_binding->MakeCurrent(surface, context)) {
        g_binding->DeleteContext(context);
        return false;
    }
    if (!g_firstTimeDone) {
        // Without every entry point the first draw would call through null.
        if (!g_binding->LoadEntryPoints()) {
            // The context is released before it is deleted. g_firstTimeDone stays false, so a
            // later Init tries the loading again.
            g_binding->MakeCurrent(nullptr, nullptr);
            g_binding->DeleteContext(context);
            return false;
        }
        veyInit();
        g_firstTimeDone = true;
        VeyCreateMasterPalette();
    }
    context_ = context;
    return true;
}

bool CVeyInternalGL::MakeCurrent(plat::gl::Surface* surface, plat::gl::Context* context) {
    return g_binding->MakeCurrent(surface, context);
}

void CVeyInternalGL::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    g_screenWidth = width;
    g_screenHeight = height;
    // An empty side becomes 1 for the viewport only; the stored sizes keep the 0.
    veyViewport(0, 0, width == 0 ? 1 : width, height == 0 ? 1 : height);
    int32_t scale = 1;
    // Takes the largest factor for which both sides fit: 1920 by 1080 reaches 1600 by 1080 and
    // gives 2, while 1920 by 1079 falls back to 1.
    for (int32_t n = 8; n >= 2; --n) {
        if (width >= 800 * n && height >= 540 * n) {
            scale = n;
            break;
        }
    }
    g_guiScale = scale;
}

void CVeyInternalGL::Shutdown(bool freeTextures) {
    if (freeTextures) VeyTextureShutdown();
    if (displayModeChanged_ != 0) {
        displayModeChanged_ = 0;
        fullScreen_ = 0;
    }
    status_ = 0;
}

CVeyInternalGL::~CVeyInternalGL() {
    VeyConsoleDeleteTraceList();
    VeyConsoleDeletePostedStrings();
    VeyDeleteAllFonts();
    Shutdown(true);
}

// Creates the instance on first use but does not call Init.
CVeyra* VeyAcquireEngine() {
    if (g_instance == nullptr) g_instance = new CVeyInternalGL;
    ++g_userCount;
    return g_instance;
}

void VeyReleaseEngine() {
    if (g_instance == nullptr) return;
    // Tests the count before the decrement: after two acquires the first release sees 2 and keeps
    // the instance, the second sees 1 and deletes it.
    if (g_userCount-- == 1) {
        delete g_instance;
        g_instance = nullptr;
        g_userCount = 0;
    }
}

int32_t VeyGetGuiScale() { return g_guiScale; }
int32_t VeyGetScreenWidth() { return g_screenWidth; }
int32_t VeyGetScreenHeight() { return g_screenHeight; }

void VeyDefaultLightOn() {
    veyEnableLight(0);
    g_defaultLightState = 1;
}

void VeyDefaultLightOff() {
    veyDisableLight(0);
    g_defaultLightState = 0;
}

int VeyGetDefaultLightState() { return g_defaultLightState; }
