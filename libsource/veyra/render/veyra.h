#pragma once

// The engine instance: one per process, counted by its users, through which
// every 3-D view gets its GL context. The first successful Init loads the GL
// entry points and initialises the render layer, once per process.

#include <cstdint>

#include "plat/gl/context.h"

class CVeyInternal;
class CVeyInternalGL;

class CVeyra {
public:
    virtual ~CVeyra();
    virtual bool IsFullScreen() = 0;
    virtual void* GetDevice() = 0;
    // Prepares the view's surface and makes its context current. The parent is
    // ignored; views pass their own target twice.
    virtual bool Init(plat::gl::WindowTarget* parent, plat::gl::WindowTarget* window, int width, int height,
                      uint8_t colourBits, int refreshHz, bool fullScreen) = 0;
    // The context of the last successful Init; the view keeps it and deletes it
    // through plat::gl::DeleteContext.
    virtual plat::gl::Context* GetContext() = 0;
    virtual bool MakeCurrent(plat::gl::Surface* surface, plat::gl::Context* context) = 0;
    virtual void Resize(int width, int height) = 0;
    virtual CVeyInternal* AsInternal() = 0;
    virtual CVeyInternalGL* AsInternalGL() = 0;
    virtual void Shutdown(bool freeTextures) = 0;
    virtual int32_t GetStatus() = 0;
};

// A full-screen display mode; kept for the record, never applied.
struct VeyDisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t frequency = 0;
};

class CVeyInternal : public CVeyra {
public:
    bool IsFullScreen() override { return fullScreen_ != 0; }
    plat::gl::Context* GetContext() override { return nullptr; }
    CVeyInternal* AsInternal() override { return this; }
    CVeyInternalGL* AsInternalGL() override;
    int32_t GetStatus() override { return status_; }

protected:
    VeyDisplayMode displayMode_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t displayModeChanged_ = 0;
    int32_t fullScreen_ = 0;
    int32_t status_ = 0;
};

class CVeyInternalGL : public CVeyInternal {
public:
    ~CVeyInternalGL() override;
    void* GetDevice() override { return nullptr; }
    bool Init(plat::gl::WindowTarget* parent, plat::gl::WindowTarget* window, int width, int height,
              uint8_t colourBits, int refreshHz, bool fullScreen) override;
    plat::gl::Context* GetContext() override { return context_; }
    bool MakeCurrent(plat::gl::Surface* surface, plat::gl::Context* context) override;
    void Resize(int width, int height) override;
    void Shutdown(bool freeTextures) override;

private:
    plat::gl::Context* context_ = nullptr;  // owned by the view that called Init
};

CVeyra* VeyAcquireEngine();
void VeyReleaseEngine();
int32_t VeyGetGuiScale();
// The size published by the last Resize, for aspect computations.
int32_t VeyGetScreenWidth();
int32_t VeyGetScreenHeight();
