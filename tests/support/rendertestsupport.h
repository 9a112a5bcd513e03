#pragma once

// Headless GL for render tests: an offscreen view, a minimal program set that
// stands in for the built-in programs, and a fixture with a current engine view.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "plat/gl/context.h"
#include "veyra/render/glrender.h"
#include "veyra/render/veyra.h"

namespace rendertest {

class FakeTarget : public plat::gl::WindowTarget {
public:
    explicit FakeTarget(plat::gl::Size size) : size_(size) {}
    unsigned long NativeWindow() const override { return 0; }
    plat::gl::Size ClientSize() const override { return size_; }
    void Present(const plat::gl::Image& frame) override { last = frame; }
    void SetSize(plat::gl::Size size) { size_ = size; }
    plat::gl::Image last;

private:
    plat::gl::Size size_;
};

// GLSL 1.20 programs for built-in ids 0 (positions in the current colour),
// 3 (vertex colour, texture coordinates read) and 4 (vertex colour); indexed
// draws with positions only use program 0.
class TestPrograms : public GLRender::ProgramBackend {
public:
    void BuildBuiltinPrograms() override;
    void UseBuiltinProgram(int id) override;
    ShaderProgram* GetCustomProgram(const char*, const char*) override { return nullptr; }
    void CustomUpload(ShaderProgram&) override {}
    ShaderProgram* ChooseElementsProgram(unsigned* matrices) override;
    // Builds the programs again unless the built-in records hold the ones last built. The engine
    // readies its programs only at the first start of the process, on the one context every
    // engine context shares, and a fixture with the engine's own programs may have come between.
    void Ready();

    int builds = 0;
    int lastElementsMode = 0;  // the program mode seen by the last indexed draw
    int uses[GLRender::kBuiltinProgramCount] = {};

private:
    int globalColourLocation_ = -1;
    uint32_t built_[GLRender::kBuiltinProgramCount] = {};  // the records' names after the last build
};

TestPrograms& Programs();

// Deletes the built-in programs, whichever backend built them, and empties their records; the
// engine's own programs are then built again as they are first used.
void DeleteBuiltinPrograms();

// Acquires the engine, runs Init on a 64 x 64 offscreen view, installs and readies the test
// programs and clears the render layer's caches.
class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kSize = 64;
    void SetUp() override;
    void TearDown() override;
    // 0xAABBGGRR at (x, y) with y from the bottom, as GL counts.
    uint32_t PixelAt(int x, int y);

    FakeTarget target_{{kSize, kSize}};
    CVeyra* engine_ = nullptr;
    plat::gl::Context* context_ = nullptr;
    plat::gl::Surface* surface_ = nullptr;
};

}  // namespace rendertest
