// One EGL display, one configuration, one real engine context.
//
// Every context an engine view creates is a logical handle on the real engine
// context, so the renderer's process-wide state caches stay true for every view
// and objects are shared without any sharing call. Views draw into their own
// surface: a window surface on a native X11 window, or a pbuffer sized to the
// view's client area whose frames are read back and handed to the view.

#include <GL/glew.h>
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "plat/gl/context.h"
#include "x11_display.h"

namespace plat::gl {

// One record per target, owned by the map in DisplayState. Callers hold plain pointers to it,
// valid until ReleaseSurface erases the entry.
class Surface {
public:
    WindowTarget* target = nullptr;  // not owned; outlives the surface
    EGLSurface egl = EGL_NO_SURFACE;
    bool isWindow = false;
    Size size;
    int pixelFormat = 0;
};

// Several handles may carry the same real context, so freeing a handle that is not private must
// leave real alone.
class Context {
public:
    bool isPrivate = false;
    EGLContext real = EGL_NO_CONTEXT;  // owned only when private
};

namespace {

constexpr int kTheOnePixelFormat = 1;

// engine and root are set together, so a non-null engine implies a root. currentSurface is set
// only alongside a current context, which lets RefreshPbuffer read currentContext without a null
// check.
struct DisplayState {
    // Tells a display not yet opened from one that failed to open; a failure is remembered and not
    // retried.
    bool tried = false;
    bool ok = false;
    bool surfaceless = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext engine = EGL_NO_CONTEXT;  // the real engine context, kept until exit
    EGLSurface root = EGL_NO_SURFACE;    // its 1 x 1 pbuffer
    std::map<WindowTarget*, std::unique_ptr<Surface>> surfaces;
    std::set<Context*> contexts;
    Surface* currentSurface = nullptr;
    Context* currentContext = nullptr;
};

DisplayState& State() {
    static DisplayState state;
    return state;
}

// The sizes are minimums, and the first configuration returned is taken. eglChooseConfig also
// succeeds when nothing matches, so the count has to be checked as well. Window support is
// demanded only where window surfaces can be made.
bool ChooseConfig(DisplayState& s) {
    const EGLint surfaceBits = s.surfaceless ? EGL_PBUFFER_BIT : (EGL_WINDOW_BIT | EGL_PBUFFER_BIT);
    const EGLint attributes[] = {
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
        EGL_SURFACE_TYPE, surfaceBits,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_NONE};
    EGLint count = 0;
    return eglChooseConfig(s.display, attributes, &s.config, 1, &count) == EGL_TRUE && count > 0;
}

EGLSurface MakePbuffer(DisplayState& s, Size size) {
    const EGLint attributes[] = {EGL_WIDTH, std::max(1, size.width), EGL_HEIGHT, std::max(1, size.height),
                                 EGL_NONE};
    return eglCreatePbufferSurface(s.display, s.config, attributes);
}

// eglCreateContext makes a context for the API bound on the calling thread, hence the bind here.
// The compatibility profile keeps display lists and glBegin, which the font code relies on.
EGLContext MakeRealContext(DisplayState& s, EGLContext share) {
    eglBindAPI(EGL_OPENGL_API);
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    return eglCreateContext(s.display, s.config, share, attributes);
}

// The engine context and its root pbuffer, made at first use.
bool EnsureEngineContext(DisplayState& s) {
    if (s.engine != EGL_NO_CONTEXT) return true;
    if (!Initialize()) return false;
    // Root and context stay in locals until both exist, so a failure leaves the state untouched
    // and a later call can try again.
    EGLSurface root = MakePbuffer(s, Size{1, 1});
    if (root == EGL_NO_SURFACE) return false;
    EGLContext engine = MakeRealContext(s, EGL_NO_CONTEXT);
    if (engine == EGL_NO_CONTEXT) {
        eglDestroySurface(s.display, root);
        return false;
    }
    s.root = root;
    s.engine = engine;
    return true;
}

// Looks the pointer up without dereferencing it, so callers can test a handle before touching its
// fields.
bool IsLive(const DisplayState& s, Context* context) { return context != nullptr && s.contexts.count(context) != 0; }

bool IsKnownSurface(const DisplayState& s, const Surface* surface) {
    if (surface == nullptr) return false;
    for (const auto& entry : s.surfaces)
        if (entry.second.get() == surface) return true;
    return false;
}

// Parks the engine context on the root pbuffer, or releases everything when
// no engine context exists yet. The logical current context becomes none.
void ParkEngineContext(DisplayState& s) {
    // Keeping the engine context bound to the root lets GL calls still reach a context after a
    // view's surface or handle has gone.
    if (s.engine != EGL_NO_CONTEXT)
        eglMakeCurrent(s.display, s.root, s.root, s.engine);
    else if (s.display != EGL_NO_DISPLAY)
        eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    s.currentSurface = nullptr;
    s.currentContext = nullptr;
}

// An offscreen surface follows its target's client size.
bool RefreshPbuffer(DisplayState& s, Surface& surface) {
    if (surface.isWindow) return true;
    Size wanted = surface.target->ClientSize();
    // The same clamp as in MakePbuffer, so that the recorded size is the real one: an empty client
    // area of 0 x 0 is stored as 1 x 1 and compares equal next time.
    wanted.width = std::max(1, wanted.width);
    wanted.height = std::max(1, wanted.height);
    if (surface.egl != EGL_NO_SURFACE && wanted.width == surface.size.width && wanted.height == surface.size.height)
        return true;
    // The new pbuffer is made before the old one goes, so a failed creation leaves the old surface
    // and its size in use. The old contents are not carried over.
    EGLSurface fresh = MakePbuffer(s, wanted);
    if (fresh == EGL_NO_SURFACE) return false;
    if (surface.egl != EGL_NO_SURFACE) {
        // Rebind before destroying the old pbuffer: EGL postpones destroying a surface that is
        // current, and drawing would go on into the old one.
        if (s.currentSurface == &surface) {
            EGLContext real = s.currentContext->real;
            eglMakeCurrent(s.display, fresh, fresh, real);
        }
        eglDestroySurface(s.display, surface.egl);
    }
    surface.egl = fresh;
    surface.size = wanted;
    return true;
}

Image ReadCurrent(Size size) {
    Image image;
    if (size.width <= 0 || size.height <= 0) return image;
    image.width = size.width;
    image.height = size.height;
    const size_t rowBytes = static_cast<size_t>(size.width) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(size.height));
    GLint previousPack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousPack);
    // With an alignment of 8, a row of 3 pixels, 12 bytes, would be padded to 16 and the read
    // would run past the tightly sized buffer. The previous value is put back afterwards for the
    // renderer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousPack);
    image.rgba.resize(bottomUp.size());
    // GL returns the bottom row first, so the rows are reversed: with a height of 3, output row 0
    // comes from row 2 of the buffer.
    for (int row = 0; row < size.height; ++row)
        std::copy_n(bottomUp.data() + rowBytes * static_cast<size_t>(size.height - 1 - row), rowBytes,
                    image.rgba.data() + rowBytes * static_cast<size_t>(row));
    return image;
}

}  // namespace

bool Initialize() {
    DisplayState& s = State();
    if (s.tried) return s.ok;
    s.tried = true;
    if (void* x11 = detail::GuiX11Display()) {
        s.display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, x11, nullptr);
        s.surfaceless = false;
    } else {
        s.display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        s.surfaceless = true;
    }
    if (s.display == EGL_NO_DISPLAY) return false;
    EGLint major = 0, minor = 0;
    if (eglInitialize(s.display, &major, &minor) != EGL_TRUE) {
        // Clearing the display keeps ParkEngineContext from making EGL calls on one that did not
        // initialise.
        s.display = EGL_NO_DISPLAY;
        return false;
    }
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE || !ChooseConfig(s)) return false;
    s.ok = true;
    return true;
}

bool IsSurfaceless() { return State().ok && State().surfaceless; }

Surface* GetSurface(WindowTarget& target) {
    DisplayState& s = State();
    if (!Initialize()) return nullptr;
    auto found = s.surfaces.find(&target);
    if (found != s.surfaces.end()) return found->second.get();
    auto surface = std::make_unique<Surface>();
    surface->target = &target;
    const unsigned long window = target.NativeWindow();
    if (window != 0 && !s.surfaceless) {
        // On the X11 platform this call expects a pointer to the window id, not the id itself.
        EGLNativeWindowType native = static_cast<EGLNativeWindowType>(window);
        surface->egl = eglCreatePlatformWindowSurface(s.display, s.config, &native, nullptr);
        surface->isWindow = surface->egl != EGL_NO_SURFACE;
        surface->size = target.ClientSize();
    }
    // Also the fallback when creating the window surface failed: isWindow is still false then, and
    // a pbuffer is made instead. If that fails too, nothing is stored and the next call starts
    // afresh.
    if (!surface->isWindow && !RefreshPbuffer(s, *surface)) return nullptr;
    Surface* result = surface.get();
    s.surfaces.emplace(&target, std::move(surface));
    return result;
}

void ReleaseSurface(WindowTarget& target) {
    DisplayState& s = State();
    auto found = s.surfaces.find(&target);
    if (found == s.surfaces.end()) return;
    Surface* surface = found->second.get();
    // The surface must not be current when it is destroyed, and currentSurface must not keep
    // pointing at the record erased below.
    if (s.currentSurface == surface) ParkEngineContext(s);
    if (surface->egl != EGL_NO_SURFACE) eglDestroySurface(s.display, surface->egl);
    s.surfaces.erase(found);
}

int ChoosePixelFormat(Surface* surface, const PixelFormatRequest& request) {
    if (!IsKnownSurface(State(), surface)) return 0;
    if (request.colorBits > 32 || request.stencilBits > 8) return 0;
    return kTheOnePixelFormat;
}

bool SetPixelFormat(Surface* surface, int format) {
    if (!IsKnownSurface(State(), surface) || format != kTheOnePixelFormat) return false;
    surface->pixelFormat = format;
    return true;
}

bool DescribePixelFormat(Surface* surface, int format, PixelFormatDescription* out) {
    DisplayState& s = State();
    if (!IsKnownSurface(s, surface) || format != kTheOnePixelFormat || out == nullptr) return false;
    // Reports what the configuration really has, which may exceed the minimums asked for in
    // ChooseConfig; a failed query leaves 0.
    auto attribute = [&](EGLint name) {
        EGLint value = 0;
        eglGetConfigAttrib(s.display, s.config, name, &value);
        return static_cast<int>(value);
    };
    out->redBits = attribute(EGL_RED_SIZE);
    out->greenBits = attribute(EGL_GREEN_SIZE);
    out->blueBits = attribute(EGL_BLUE_SIZE);
    out->alphaBits = attribute(EGL_ALPHA_SIZE);
    out->colorBits = out->redBits + out->greenBits + out->blueBits + out->alphaBits;
    out->depthBits = attribute(EGL_DEPTH_SIZE);
    out->stencilBits = attribute(EGL_STENCIL_SIZE);
    out->doubleBuffer = surface->isWindow;
    out->needPalette = false;
    return true;
}

Context* CreateContext(Surface* surface) {
    DisplayState& s = State();
    if (!IsKnownSurface(s, surface) || !EnsureEngineContext(s)) return nullptr;
    auto* context = new Context;
    context->real = s.engine;
    s.contexts.insert(context);
    return context;
}

Context* CreatePrivateContext(Surface* surface) {
    DisplayState& s = State();
    if (!IsKnownSurface(s, surface) || !EnsureEngineContext(s)) return nullptr;
    // Passing the engine context as the share partner puts the new one in its share group, so the
    // engine context has to exist first.
    EGLContext real = MakeRealContext(s, s.engine);
    if (real == EGL_NO_CONTEXT) return nullptr;
    auto* context = new Context;
    context->isPrivate = true;
    context->real = real;
    s.contexts.insert(context);
    return context;
}

bool ShareLists(Context* first, Context* second) {
    const DisplayState& s = State();
    return IsLive(s, first) && IsLive(s, second);
}

bool MakeCurrent(Surface* surface, Context* context) {
    DisplayState& s = State();
    if (context == nullptr) {
        ParkEngineContext(s);
        return true;
    }
    if (!IsLive(s, context)) return false;
    EGLSurface draw = s.root;
    if (surface != nullptr) {
        // RefreshPbuffer may replace surface->egl, so it has to run before that value is copied
        // into draw.
        if (!IsKnownSurface(s, surface) || !RefreshPbuffer(s, *surface)) return false;
        draw = surface->egl;
    }
    if (eglMakeCurrent(s.display, draw, draw, context->real) != EGL_TRUE) return false;
    s.currentSurface = surface;
    s.currentContext = context;
    return true;
}

Context* CurrentContext() { return State().currentContext; }
Surface* CurrentSurface() { return State().currentSurface; }

bool DeleteContext(Context* context) {
    DisplayState& s = State();
    if (!IsLive(s, context)) return false;
    // Parking first means the context is no longer current when it is destroyed, and
    // currentContext does not dangle.
    if (s.currentContext == context) ParkEngineContext(s);
    if (context->isPrivate) eglDestroyContext(s.display, context->real);
    s.contexts.erase(context);
    delete context;
    return true;
}

bool IsWindowSurface(const Surface* surface) {
    return IsKnownSurface(State(), surface) && surface->isWindow;
}

bool SwapBuffers(Surface* surface) {
    DisplayState& s = State();
    if (!IsKnownSurface(s, surface)) return false;
    if (surface->isWindow) {
        // The back buffer still holds the frame until the swap.
        if (surface->target->KeepsWindowFrames()) {
            Image frame = ReadPixels(surface);
            if (!frame.Empty()) surface->target->Present(frame);
        }
        return eglSwapBuffers(s.display, surface->egl) == EGL_TRUE;
    }
    Image frame = ReadPixels(surface);
    if (frame.Empty()) return false;
    surface->target->Present(frame);
    return true;
}

Image ReadPixels(Surface* surface) {
    DisplayState& s = State();
    if (!IsKnownSurface(s, surface)) return Image{};
    Size size = surface->size;
    // A native window changes size without this record being updated, so the target is asked. A
    // pbuffer is read at its recorded size, since it may not have followed the target yet.
    if (surface->isWindow) size = surface->target->ClientSize();
    if (s.currentSurface == surface && s.currentContext != nullptr) return ReadCurrent(size);
    // Read through the engine context on that surface, then restore.
    if (!EnsureEngineContext(s)) return Image{};
    // The EGL bindings are saved next to the logical pair because the two can differ: after
    // ParkEngineContext the pair is none while the engine context is bound to the root.
    Surface* previousSurface = s.currentSurface;
    Context* previousContext = s.currentContext;
    EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
    EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
    EGLContext previousReal = eglGetCurrentContext();
    // Binds through EGL directly; MakeCurrent would remake a pbuffer whose target changed size,
    // and the frame to be read would be lost.
    if (eglMakeCurrent(s.display, surface->egl, surface->egl, s.engine) != EGL_TRUE) return Image{};
    Image image = ReadCurrent(size);
    if (previousReal != EGL_NO_CONTEXT)
        eglMakeCurrent(s.display, previousDraw, previousRead, previousReal);
    else
        eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    s.currentSurface = previousSurface;
    s.currentContext = previousContext;
    return image;
}

// eglGetError also resets the code, so a second call in a row returns 0x3000.
int LastError() { return static_cast<int>(eglGetError()); }

bool LoadEntryPoints() {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) return false;
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    // Debian's GLEW is built for GLX: under EGL it reports the missing GLX
    // display after the GL entry points have loaded through libglvnd.
    if (result != GLEW_OK && result != GLEW_ERROR_NO_GLX_DISPLAY) return false;
    // The tolerated error proves nothing about loading, so a few of the entry points are tested
    // directly.
    return glCreateShader != nullptr && glGenBuffers != nullptr && glUseProgram != nullptr;
}

}  // namespace plat::gl
