// The control a 3-D panel draws into through platform/gl.
#pragma once
#include <memory>

#include "plat/gl/context.h"
#include "plat/ui/controls.h"

namespace plat::ui {

// Visible under an X11 display, a native child window with an EGL window
// surface; otherwise a client-sized pbuffer whose last frame the control paints
// (so grabs and screenshots include it). Offscreen it needs no display at all.
// It renders only when asked (Render), or, with a native window, when exposed.
class TGLHost : public TCustomControl, public gl::WindowTarget {
    PLAT_CLASS(TGLHost, TCustomControl)
public:
    explicit TGLHost(TComponent* owner);
    ~TGLHost() override;

    // The surface, made on first use; null without a GL display.
    gl::Surface* Surface();
    // The host's context: the one handed in by AdoptContext, else made on
    // first use by MakeContext (a logical handle on the engine context).
    gl::Context* Context();
    // Makes this host's surface current with its context.
    bool MakeCurrent();
    // Makes the surface current, runs Paint (OnPaint) and swaps. Panels with a
    // drawing sequence of their own replace it (a native window's expose calls it).
    virtual bool Render();
    // The last frame swapped on the pbuffer. A window surface keeps only the frames
    // CaptureFrame draws: reading every frame back would cost the program a copy each.
    const gl::Image& LastFrame() const { return lastFrame_; }
    // Renders once and keeps the frame as LastFrame, a window surface's too (read back
    // before its swap), for pictures of the panel; false when no frame was swapped.
    bool CaptureFrame();

    unsigned long NativeWindow() const override;
    gl::Size ClientSize() const override;
    void Present(const gl::Image& frame) override;
    bool KeepsWindowFrames() const override { return capturing_; }

    void Paint() override;
    FlowKind Flow() const override { return FlowKind::Stretch; }
    TSize NaturalSize(int availableWidth) const override { (void)availableWidth; return {150, 150}; }
    TNotifyEvent OnPaint;

protected:
    // Makes the context Context() answers when none was adopted; null leaves
    // the host without one (it then never makes anything current).
    virtual gl::Context* MakeContext(gl::Surface* surface) { return gl::CreateContext(surface); }
    // Takes ownership of a context made elsewhere (an engine view's Init), in
    // place of the one the host holds, which is deleted.
    void AdoptContext(gl::Context* context);

private:
    gl::Surface* surface_ = nullptr;  // owned by platform/gl, released in the destructor
    gl::Context* context_ = nullptr;  // deleted in the destructor
    gl::Image lastFrame_;
    bool pbufferPresented_ = false;  // the pbuffer swapped a frame since the surface was made
    bool capturing_ = false;
    unsigned presents_ = 0;
    bool rendering_ = false;
};

}  // namespace plat::ui
