// The area view's set-up under the headless GL view: the camera placed and
// tilted, the render state read back from GL and the engine switches, the
// shadows by the setting and the shadow distance; the view clear; and the
// console command "SetGLLight0" through the real console.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <memory>

#include "areaview/viewsetup.h"
#include "services/krtoptions.h"
#include "support/rendertestsupport.h"
#include "veyra/render/console.h"
#include "veyra/render/enginehooks.h"
#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/lightmanager.h"
#include "veyra/scene/partrender.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/scenedraw.h"

namespace {

// Gives each test a fresh scene and camera, and points the global KRTOptions at an options object
// owned by the fixture. A test may change that object, or set the pointer to null, without
// touching the next test, because TearDown puts the earlier pointer back.
class ViewSetUp : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        rendertest::RenderFixture::SetUp();
        if (HasFatalFailure()) return;
        scene_ = Scene::Create("setupscene");
        camera_ = Camera::Create("setupcamera");
        ASSERT_NE(scene_, nullptr);
        ASSERT_NE(camera_, nullptr);
        previousOptions_ = KRTOptions;
        KRTOptions = &options_;
    }
    void TearDown() override {
        KRTOptions = previousOptions_;
        // The camera goes before the scene, because after a set-up call its object belongs to that
        // scene.
        delete camera_;
        delete scene_;
        rendertest::RenderFixture::TearDown();
    }

    Scene* scene_ = nullptr;
    Camera* camera_ = nullptr;
    TKRTOptions options_;
    TKRTOptions* previousOptions_ = nullptr;
};

bool Enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

TEST_F(ViewSetUp, CameraLooksAtTheOriginFromTheNegativeYSideAndAbove) {
    SetUpAreaCamera(camera_, scene_, 100, 1);
    const Quaternion q = camera_->GetOrientation();
    // A turn by angle t about the x axis has the quaternion (cos(t/2), sin(t/2), 0, 0), so the
    // constant is half of the tilt, and zero y and z mean the camera neither rolls nor pans.
    EXPECT_FLOAT_EQ(q.w, std::cos(kAreaCameraHalfTilt));
    EXPECT_FLOAT_EQ(q.x, std::sin(kAreaCameraHalfTilt));
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    const Vector p = camera_->GetPosition();
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    // A tilt of twice the half angle: about 60 degrees, (0, -86.6, 50) at distance 100.
    const double tilt = 2.0 * static_cast<double>(kAreaCameraHalfTilt);
    // Turning the point (0, 0, 100) about x by the tilt gives (0, -100 sin t, 100 cos t). These
    // two checks follow the constant; the two after them use fixed numbers and so fail if the
    // constant itself changes.
    EXPECT_NEAR(p.y, -100.0 * std::sin(tilt), 1e-3);
    EXPECT_NEAR(p.z, 100.0 * std::cos(tilt), 1e-3);
    EXPECT_NEAR(p.y, -86.6, 0.01);
    EXPECT_NEAR(p.z, 50.0, 0.01);
    EXPECT_EQ(camera_->GetObject()->GetScene(), scene_);
}

TEST_F(ViewSetUp, RenderStateAndEngineSwitchesAreSet) {
    // The three engine values start out different from what the set-up leaves, so the checks below
    // pass only if the call really writes them.
    PartRender().bumpPass = true;
    BeamsOn = 1;
    MaxShadowDistance = 25.0f;
    SetUpAreaCamera(camera_, scene_, 50, 0);
    EXPECT_TRUE(Enabled(GL_LIGHTING));
    EXPECT_TRUE(Enabled(GL_TEXTURE_2D));
    EXPECT_TRUE(Enabled(GL_CULL_FACE));
    EXPECT_TRUE(Enabled(GL_DEPTH_TEST));
    EXPECT_TRUE(Enabled(GL_ALPHA_TEST));
    // The engine keeps its own lighting flag beside GL's. Both are checked, because a switch made
    // in one place alone would let them drift apart.
    EXPECT_TRUE(GLRender::GetState().lightingEnabled);
    GLint value = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_BACK);
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(PartRender().bumpPass);
    EXPECT_EQ(BeamsOn, 0);
    EXPECT_FLOAT_EQ(MaxShadowDistance, 400.0f);
    // GL holds an error until it is read, so this one check covers the GL calls made before it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ViewSetUp, DefaultLightFollowsTheArgumentWithItsGreyColours) {
    SetUpAreaCamera(camera_, scene_, 50, 1);
    EXPECT_EQ(VeyGetDefaultLightState(), 1);
    EXPECT_TRUE(GLRender::GetState().lights[0].enabled);
    // The light set-up loads the stored colours into light 0.
    ASSERT_NE(scene_->lightManager, nullptr);
    // The colours are read back after this call, since switching the light on is not what puts
    // them into light 0.
    scene_->lightManager->SetupHeadLight();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(GLRender::GetState().lights[0].diffuse[i], 0.75f);
        EXPECT_FLOAT_EQ(GLRender::GetState().lights[0].ambient[i], 0.75f);
    }
    // A second set-up with 0 has to switch off what the first one switched on; the light does not
    // simply stay as it was.
    SetUpAreaCamera(camera_, scene_, 50, 0);
    EXPECT_EQ(VeyGetDefaultLightState(), 0);
    EXPECT_FALSE(GLRender::GetState().lights[0].enabled);
}

TEST_F(ViewSetUp, ShadowsFollowTheDisplayShadowsSetting) {
    struct Case {
        int32_t displayShadows;
        bool options;
        bool on;
    };
    // With options the setting decides: 1 is on and 0 is off. Without an options object shadows
    // are on, and that case carries a setting of 0 to show that the result does not come from the
    // setting.
    for (const Case& c : {Case{1, true, true}, Case{0, true, false}, Case{0, false, true}}) {
        options_.DisplayShadows = c.displayShadows;
        KRTOptions = c.options ? &options_ : nullptr;
        // Both flags start as the opposite of the expected result, so a set-up that leaves them
        // alone fails in each case.
        VeyShadows = {!c.on, !c.on};
        SetUpAreaCamera(camera_, scene_, 50, 1);
        EXPECT_EQ(VeyShadows.drawStaticShadows, c.on) << c.displayShadows << c.options;
        EXPECT_EQ(VeyShadows.buildStaticShadows, c.on) << c.displayShadows << c.options;
        EXPECT_EQ(StencilShadowsOn(), c.on);
    }
}

TEST_F(ViewSetUp, WithoutCameraOnlyTheRenderStateIsSet) {
    // Beams start switched on, so finding them off shows that a null camera does not end the call
    // before the state is set.
    BeamsOn = 1;
    SetUpAreaCamera(nullptr, scene_, 50, 1);
    EXPECT_EQ(BeamsOn, 0);
    EXPECT_TRUE(Enabled(GL_DEPTH_TEST));
}

TEST_F(ViewSetUp, ClearViewClearsColourAndDepthAndSetViewportSetsGL) {
    // The view is first filled with white and depth 0.25. The clear colour stays white afterwards,
    // so a pixel of 0 needs ClearView to choose its own colour.
    glClearColor(1, 1, 1, 1);
    glClearDepth(0.25);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    ClearView();
    EXPECT_EQ(PixelAt(10, 10), 0u);
    float depth = 0;
    glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);
    // Four different numbers, so that swapped arguments would show up.
    SetViewport(4, 8, 30, 20);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 4);
    EXPECT_EQ(viewport[1], 8);
    EXPECT_EQ(viewport[2], 30);
    EXPECT_EQ(viewport[3], 20);
}

TEST_F(ViewSetUp, SetGLLight0IsOnOnlyForAnArgumentStartingWithOne) {
    struct Case {
        const char* line;
        bool on;
    };
    // The first character of the argument decides: "1abc" and "10" switch the light on, while "-1"
    // starts with a minus sign and switches it off, as does a missing argument.
    const Case cases[] = {{"SetGLLight0 1", true},  {"SetGLLight0 0", false}, {"SetGLLight0 1abc", true},
                          {"SetGLLight0", false},   {"SetGLLight0 10", true}, {"SetGLLight0 on", false},
                          {"SetGLLight0 ", false},  {"SetGLLight0 -1", false}};
    for (const Case& c : cases) {
        // Start from the opposite state so each line must switch it.
        if (c.on) {
            // The engine's record and GL are set separately, because both are compared after the
            // command has run.
            veyDisableLight(0);
            glDisable(GL_LIGHT0);
        } else {
            veyEnableLight(0);
            glEnable(GL_LIGHT0);
        }
        VeyConsoleExecute(c.line);
        EXPECT_EQ(GLRender::GetState().lights[0].enabled, c.on) << c.line;
        EXPECT_EQ(Enabled(GL_LIGHT0), c.on) << c.line;
    }
}

}  // namespace
