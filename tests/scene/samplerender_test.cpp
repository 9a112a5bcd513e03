// Every sample model drawn in an object scene through a camera, with the
// built-in programs built from the sample game's shaders.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "scenetestsupport.h"
#include "support/rendertestsupport.h"
#include "support/samplebridgefixture.h"
#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/shaderprograms.h"
#include "veyra/render/veyra.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

namespace {

// Draws sample models one at a time into a 64 by 64 target and expects each to leave pixels off
// the clear colour without a GL error. SetUp initialises the engine and then discards program
// state, the test builds one scene and camera for all models, and TearDown deletes these before
// the GL context goes. DrawnPixels reads back the framebuffer, so it is called after veyFinish.
constexpr int kSize = 64;

class SampleRendering : public krtest::SampleBridgeTest {
protected:
    void SetUp() override {
        krtest::SampleBridgeTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function. Stopping here
        // leaves engine_ null, and TearDown then skips the context, surface and engine release.
        if (HasFatalFailure()) return;
        GLRender::SetProgramBackend(&GLRender::BuiltinProgramBackend());
        engine_ = VeyAcquireEngine();
        ASSERT_TRUE(engine_->Init(&target_, &target_, kSize, kSize, 32, 60, false));
        // The sample game's programs, built as they are first used, not an earlier case's.
        rendertest::DeleteBuiltinPrograms();
        GLRender::ResetForTesting();
    }
    void TearDown() override {
        delete camera_;
        delete scene_;
        if (engine_ != nullptr) {
            plat::gl::DeleteContext(engine_->GetContext());
            plat::gl::ReleaseSurface(target_);
            VeyReleaseEngine();
        }
        krtest::SampleBridgeTest::TearDown();
    }
    void FreeUsers() override { scenetest::FreeAllObjectsAndModels(); }

    // Pixels that differ from the clear colour.
    int DrawnPixels() {
        std::vector<uint32_t> pixels(kSize * kSize);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int drawn = 0;
        // On a little-endian machine the bytes R, G, B, A read as 0xAABBGGRR. The mask drops
        // alpha, so opaque blue, 0xFFFF0000, becomes 0x00FF0000 and counts as not drawn.
        for (uint32_t pixel : pixels) drawn += (pixel & 0x00FFFFFFu) != 0x00FF0000u ? 1 : 0;
        return drawn;
    }

    rendertest::FakeTarget target_{{kSize, kSize}};
    CVeyra* engine_ = nullptr;
    Scene* scene_ = nullptr;
    Camera* camera_ = nullptr;
};

TEST_F(SampleRendering, EverySampleModelDrawsThroughACamera) {
    scene_ = Scene::Create("samplescene");
    camera_ = Camera::Create("sampleeye");
    camera_->SetScene(scene_);
    camera_->SetViewport(0, 0, kSize, kSize);
    camera_->SetFieldOfView(60.0f);
    camera_->SetPosition(0.0f, 0.0f, 12.0f);  // looking down at the origin
    for (const char* name : {"kr_box", "kr_lamp", "kr_swing_base", "kr_swing"}) {
        SCOPED_TRACE(name);
        Gob* object = VeyObjectCreate(name, nullptr, nullptr);
        ASSERT_NE(object, nullptr);
        object->AddToScene(scene_);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        veyClear(3);
        camera_->Render();
        veyFinish();
        EXPECT_GT(DrawnPixels(), 0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Deleted before the next model is drawn, so each pixel count belongs to one model.
        delete object;
    }
}

}  // namespace
