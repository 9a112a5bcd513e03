// GL rendering contexts over EGL: one display, one configuration and one real
// engine context shared by every engine view through logical handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::gl {

struct Size {
    int width = 0;
    int height = 0;
};

// A frame read back from a surface: RGBA, 4 bytes per pixel, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool Empty() const { return width <= 0 || height <= 0; }
    // 0xAABBGGRR of pixel (x, y), y counted from the top; 0 outside the image.
    uint32_t Pixel(int x, int y) const;
};

// What a view offers to draw into. Implemented by the UI layer's GL host.
struct WindowTarget {
    virtual ~WindowTarget() = default;
    // The native X11 window of a visible panel, 0 when there is none (offscreen).
    virtual unsigned long NativeWindow() const = 0;
    virtual Size ClientSize() const = 0;
    // Receives every frame swapped on an offscreen surface, for painting and grabs,
    // and a window surface's frames while KeepsWindowFrames() answers true.
    virtual void Present(const Image& frame) = 0;
    // While true, a window surface reads each frame back before its swap and hands
    // it to Present. Off by default: the read-back copies every frame.
    virtual bool KeepsWindowFrames() const { return false; }
};

class Surface;   // a window surface or a client-sized pbuffer, one per target
class Context;   // a logical engine context or a private real context

struct PixelFormatRequest {
    int colorBits = 32;
    int depthBits = 24;
    int stencilBits = 8;
    bool doubleBuffer = true;
};

struct PixelFormatDescription {
    int colorBits = 0;
    int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
    bool doubleBuffer = false;
    bool needPalette = false;
};

// Opens the process's one EGL display: the X11 platform on the application's
// X11 connection when the GUI runs under xcb, the surfaceless platform otherwise.
// Later calls return the first result.
bool Initialize();
// True once the display is open and the surfaceless platform is in use.
bool IsSurfaceless();

// The surface of a target, made on first use; null when the display is missing.
// The target must outlive the surface; call ReleaseSurface before it dies.
Surface* GetSurface(WindowTarget& target);
// Destroys the target's surface; when it was current the engine context moves
// to the root pbuffer.
void ReleaseSurface(WindowTarget& target);

// The one configuration is index 1. A requested depth of 32 is served as 24.
int ChoosePixelFormat(Surface* surface, const PixelFormatRequest& request);
bool SetPixelFormat(Surface* surface, int format);
bool DescribePixelFormat(Surface* surface, int format, PixelFormatDescription* out);

// A new logical handle on the real engine context (created with the root pbuffer
// at the first call and kept until exit). Objects and lists are shared by all.
Context* CreateContext(Surface* surface);
// A real context of its own in the engine's share group, for stand-alone panels.
Context* CreatePrivateContext(Surface* surface);
// Sharing always holds inside the one share group.
bool ShareLists(Context* first, Context* second);
// Null context releases the current one. A null surface with a context uses the
// root pbuffer. An offscreen surface whose target changed size is remade first.
bool MakeCurrent(Surface* surface, Context* context);
Context* CurrentContext();
Surface* CurrentSurface();
// Frees the handle; other handles on the engine context are not affected.
bool DeleteContext(Context* context);

// True for a surface on a native window, false for a pbuffer (or an unknown surface).
bool IsWindowSurface(const Surface* surface);

// Window surfaces swap (reading the frame back first while their target keeps its
// frames); offscreen surfaces read the frame back and present it.
bool SwapBuffers(Surface* surface);
// The surface's current colour buffer (an offscreen surface: its last frame).
Image ReadPixels(Surface* surface);

// The display's error code of the last failing call on this thread (0x3000,
// success, when it had none), for messages that name it.
int LastError();

// Loads the GL entry points with the engine context current. Accepts GLEW's
// "no GLX display" answer, under which the entry points still load.
bool LoadEntryPoints();

}  // namespace plat::gl
