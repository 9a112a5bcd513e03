// The engine panel offscreen: construction, frames with the panel's settings,
// the head light, swapping, scene resets, refusals, console lines, several
// panels, and panels without an engine or a context.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "panelfixture.h"
#include "panels_internal.h"
#include "veyra/render/console.h"
#include "veyra/render/engine_internal.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/veyra.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/partrender.h"
#include "veyra/scene/scene.h"

namespace {

using namespace paneltest;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using namespace plat::ui;

class VeyraPanelTest : public PanelTest {};

constexpr int kWidth = 64, kHeight = 48;

TEST_F(VeyraPanelTest, ConstructionGivesSceneCameraAndContext) {
    CountingVeyraPanel* panel = NewEnginePanel(0, kWidth, kHeight);
    ASSERT_NE(panel->GetVeyra(), nullptr);
    ASSERT_NE(panel->GetScene(), nullptr);
    ASSERT_NE(panel->GetCamera(), nullptr);
    EXPECT_EQ(panel->Parent(), form);
    EXPECT_STREQ(panel->GetScene()->name, "scene");
    EXPECT_NE(panel->GetScene()->bspRoot, nullptr);  // the 32 x 32 tile grid
    float nearDistance = 0, farDistance = 0;
    panel->GetCamera()->GetNearFar(&nearDistance, &farDistance);
    EXPECT_FLOAT_EQ(nearDistance, 0.1f);
    EXPECT_FLOAT_EQ(farDistance, 350.0f);
    EXPECT_EQ(panel->GetCamera()->GetScene(), panel->GetScene());
    // A half turn from the default orientation, so the camera looks towards positive z. That is
    // why the tests place their objects at a positive z to have them ahead of it.
    EXPECT_EQ(panel->GetCamera()->GetOrientation(), (Quaternion{0, 0, 1, 0}));
    EXPECT_EQ(panel->GetCamera()->GetPosition(), (Vector{0, 0, 0}));
    EXPECT_NE(panel->Context(), nullptr);
    // The panel holds no context of its own making: it is the one the engine reports.
    EXPECT_EQ(panel->Context(), panel->GetVeyra()->GetContext());
    EXPECT_FALSE(PartRender().bumpPass);
    EXPECT_EQ(VeyGetDefaultLightState(), 1);
}

TEST_F(VeyraPanelTest, FrameDrawsTheSceneAndPresentsIt) {
    CountingVeyraPanel* panel = NewEnginePanel(0, kWidth, kHeight);
    // A pure blue background, so that a pixel of the crate can be told from a cleared one.
    panel->BGRed = 0.0f, panel->BGGreen = 0.0f, panel->BGBlue = 1.0f;
    ASSERT_NE(AddCrate(panel, 3.0f), nullptr);
    panel->VeyraAnimate(0.02f);
    EXPECT_EQ(panel->presented, 1);
    const plat::gl::Image& frame = panel->LastFrame();
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    EXPECT_EQ(FramePixel(frame, 1, 1) & 0xFFFFFF, Rgb(0, 0, 1));
    EXPECT_EQ(FramePixel(frame, 1, 1) >> 24, 0u);  // cleared with alpha 0
    const uint32_t crate = FramePixel(frame, kWidth / 2, kHeight / 2) & 0xFFFFFF;
    EXPECT_NE(crate, Rgb(0, 0, 1));
    EXPECT_NE(crate, 0u);  // lit, not black
    // The panel stands at the form's top left corner, so the same coordinates name the same pixel
    // in the grab and in the frame.
    auto grab = driver.Grab(form);
    EXPECT_EQ(grab.Pixel(kWidth / 2, kHeight / 2) & 0xFFFFFF, crate);  // the host shows the frame
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VeyraPanelTest, FrameStartedInsideAFrameReturnsWithoutDrawing) {
    CountingVeyraPanel* panel = NewEnginePanel(0, kWidth, kHeight);
    ASSERT_NE(AddCrate(panel, 3.0f), nullptr);
    int nested = 0;
    // The first program use starts a second frame from inside the first. The counter keeps that to
    // one attempt, so a panel that did draw the inner frame would fail the count below and not
    // recurse without end.
    Programs().onUse = [&] {
        if (nested++ == 0) panel->VeyraAnimate(0.02f);
    };
    panel->VeyraAnimate(0.02f);
    EXPECT_GT(nested, 0);
    // One frame presented is the outer one; the inner call must return before it presents
    // anything.
    EXPECT_EQ(panel->presented, 1);
}

TEST_F(VeyraPanelTest, HeadLightAfterAFrameFollowsTheSetting) {
    struct Case {
        bool defaultLighting;
        int stateAfter;
    };
    // The light's state is global to the engine, so both settings are tried in turn, each on a new
    // panel, and the second round also shows that the first left nothing behind.
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        CountingVeyraPanel* panel = NewEnginePanel(0, kWidth, kHeight);
        ASSERT_NE(AddCrate(panel, 3.0f), nullptr);
        panel->SetDefaultLight(c.defaultLighting);
        EXPECT_EQ(VeyGetDefaultLightState(), c.defaultLighting ? 1 : 0);
        // Stays at -1 if the frame uses no program, so a frame that draws nothing fails the check
        // below. Otherwise it ends as the state at the last program use.
        int duringFrame = -1;
        Programs().onUse = [&] { duringFrame = VeyGetDefaultLightState(); };
        panel->VeyraAnimate(0.02f);
        // The hook refers to a local of this round, so it must go before the round ends.
        Programs().onUse = nullptr;
        // The head light is on while drawing in both cases; the setting shows in the state left
        // after the frame.
        EXPECT_EQ(duringFrame, 1) << c.defaultLighting;
        EXPECT_EQ(VeyGetDefaultLightState(), c.stateAfter) << c.defaultLighting;
        panel->Free();
    }
}

// One square facing the camera 2 ahead of it, with its back behind.
const char* const kSquareModel = R"(newmodel kr_panelsquare
beginmodelgeom kr_panelsquare
node dummy kr_panelsquare
  parent NULL
endnode
node trimesh kr_panelsquare_face
  parent kr_panelsquare
  diffuse 0.8 0.8 0.8
  ambient 0.5 0.5 0.5
  verts 4
    -1 -1 0
    1 -1 0
    1 1 0
    -1 1 0
  faces 2
    0 2 1 1 0 0 0 0
    0 3 2 1 0 0 0 0
endnode
endmodelgeom kr_panelsquare
donemodel kr_panelsquare
)";

TEST_F(VeyraPanelTest, FillOffDrawsFrontFacesAsLines) {
    CountingVeyraPanel* panel = NewEnginePanel(0, kWidth, kHeight);
    panel->BGRed = 1.0f, panel->BGGreen = 0.0f, panel->BGBlue = 0.0f;
    // With culling on, the back face would not be drawn at all, and the last step needs to see it.
    panel->EnableCull = false;
    // Must be in place before the object is created, as that is when the model's text is asked
    // for. The key is the lower-case file name.
    overrides["kr_panelsquare.mdl"] = kSquareModel;
    Gob* square = VeyObjectCreate("kr_panelsquare", nullptr, nullptr);
    ASSERT_NE(square, nullptr);
    square->AddToScene(panel->GetScene());
    square->SetPosition(Vector{0.0f, 0.0f, 2.0f});
    panel->VeyraAnimate(0.02f);
    // A point off both diagonals: in line mode the triangles' edges cross the centre.
    const uint32_t front = FramePixel(panel->LastFrame(), kWidth / 2 + 5, kHeight / 2 + 1) & 0xFFFFFF;
    EXPECT_NE(front, Rgb(1, 0, 0));
    // The same point now lies between the lines, so the background shows through where the filled
    // face was.
    panel->EnableFill = false;
    panel->VeyraAnimate(0.02f);
    EXPECT_EQ(FramePixel(panel->LastFrame(), kWidth / 2 + 5, kHeight / 2 + 1) & 0xFFFFFF, Rgb(1, 0, 0));
    // Turned round, the square shows its back face, still filled.
    square->SetOrientation(Quaternion{0.0f, 0.0f, 1.0f, 0.0f});
    panel->VeyraAnimate(0.02f);
    EXPECT_NE(FramePixel(panel->LastFrame(), kWidth / 2 + 5, kHeight / 2 + 1) & 0xFFFFFF, Rgb(1, 0, 0));
    // GL returns two values for this query, the front mode and then the back mode. They are read
    // after the frame, so they are the state the panel left in the context.
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);  // front
    EXPECT_EQ(modes[1], GL_FILL);  // back
}

TEST_F(VeyraPanelTest, WithoutAutoSwapNothingIsShownUntilSwapBuffers) {
    CountingVeyraPanel* panel = NewEnginePanel(0, kWidth, kHeight);
    panel->BGRed = 0.0f, panel->BGGreen = 1.0f, panel->BGBlue = 0.0f;
    panel->AutoSwap = false;
    panel->VeyraAnimate(0.02f);
    EXPECT_EQ(panel->presented, 0);
    // The frame has been drawn but not read back for the host, so there is no last frame yet.
    EXPECT_TRUE(panel->LastFrame().Empty());
    // Presents the frame already drawn, with no second VeyraAnimate call.
    panel->SwapBuffers();
    EXPECT_EQ(panel->presented, 1);
    EXPECT_EQ(FramePixel(panel->LastFrame(), 1, 1) & 0xFFFFFF, Rgb(0, 1, 0));
    // The frame the host asks for (an exposed window, a grab) is presented all the same.
    panel->BGRed = 1.0f, panel->BGGreen = 0.0f;
    // The colour changed after the last frame, so red here proves that Render drew a new one and
    // did not show the green one again.
    ASSERT_TRUE(panel->Render());
    EXPECT_EQ(panel->presented, 2);
    EXPECT_EQ(FramePixel(panel->LastFrame(), 1, 1) & 0xFFFFFF, Rgb(1, 0, 0));
}

TEST_F(VeyraPanelTest, ResetSceneMakesAFreshSceneWithTheCameraBack) {
    // InitBSP decides whether the new scene gets its tile grid; the rest of the reset must be the
    // same either way.
    for (const bool initBsp : {true, false}) {
        CountingVeyraPanel* panel = NewEnginePanel(0, kWidth, kHeight);
        Gob* crate = AddCrate(panel, 3.0f);
        ASSERT_NE(crate, nullptr);
        // Moves and turns the camera away from its starting pose, so the checks below can tell a
        // restored camera from one that was never touched.
        panel->GetCamera()->SetPosition(5.0f, 1.0f, 2.0f);
        panel->GetCamera()->SetOrientation(Quaternion{});
        panel->InitBSP = initBsp;
        panel->ResetScene();
        Scene* scene = panel->GetScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->bspRoot != nullptr, initBsp);
        EXPECT_EQ(panel->GetCamera()->GetScene(), scene);
        EXPECT_EQ(panel->GetCamera()->GetPosition(), (Vector{0, 0, 0}));
        EXPECT_EQ(panel->GetCamera()->GetOrientation(), (Quaternion{0, 0, 1, 0}));
        EXPECT_EQ(crate->GetScene(), nullptr) << "the crate left with the old scene";
        panel->VeyraAnimate(0.02f);
        EXPECT_EQ(panel->presented, 1);
        // The reset takes the crate out of its scene but does not destroy it, so the test deletes
        // it before the next round.
        delete crate;
        panel->Free();
    }
}

TEST_F(VeyraPanelTest, SettersRefuseWithTheMessage) {
    CountingVeyraPanel* panel = NewEnginePanel(0, kWidth, kHeight);
    CVeyra* veyra = panel->GetVeyra();
    Scene* scene = panel->GetScene();
    Camera* camera = panel->GetCamera();
    // The match is exact, so the line breaks, the run of spaces and the tabs are all part of the
    // expected text.
    const std::u16string tail =
        u"\n                             This is not currently allowed. If you need this\n\t\t\t\t\t\t\t feature, please "
        u"talk to Merrowyn.";
    {
        ModalScript script;
        // The boxes are listed in the order of the setter calls below, one for each refused
        // setter, and each is answered with OK.
        for (const char16_t* what : {u"Veyra", u"Scene", u"Camera"})
            script.Box(Match::Exact(u"Application tried to reset VeyraPanel->" + std::u16string(what) + tail),
                       Match::Exact(u"VeyraPanelError"), IDOK, MB_OK | MB_ICONERROR);
        panel->SetVeyra(nullptr);
        panel->SetScene(nullptr);
        panel->SetCamera(nullptr);
    }
    // The null pointers were refused, so the panel must still hold the objects it had before the
    // calls.
    EXPECT_EQ(panel->GetVeyra(), veyra);
    EXPECT_EQ(panel->GetScene(), scene);
    EXPECT_EQ(panel->GetCamera(), camera);
}

TEST_F(VeyraPanelTest, PanelWithoutEngineShowsTheMessageAndDrawsNothing) {
    // Has to be set before the panel is made, since the constructor is what asks for the engine
    // and shows the message.
    panels_internal::SetEngineSource([]() -> CVeyra* { return nullptr; }, [] {});
    CountingVeyraPanel* panel = nullptr;
    {
        ModalScript script;
        script.Box(Match::Exact(u"Veyra Object was NULL"), Match::Exact(u"VeyraPanelError"), IDOK,
                   MB_OK | MB_ICONERROR);
        panel = NewEnginePanel(0, kWidth, kHeight);
    }
    // Put back before the checks, because a failed ASSERT leaves the test at once and the empty
    // source would stay in place for the tests that follow.
    panels_internal::SetEngineSource(nullptr, nullptr);
    EXPECT_EQ(panel->GetVeyra(), nullptr);
    EXPECT_EQ(panel->Context(), nullptr);
    ASSERT_NE(panel->GetScene(), nullptr);
    // The scene and the camera both exist without an engine, but the camera has not been put into
    // the scene.
    EXPECT_EQ(panel->GetCamera()->GetScene(), nullptr);
    // Remembered so that the calls below can be shown to leave the current context alone,
    // whichever it was.
    plat::gl::Context* before = plat::gl::CurrentContext();
    panel->VeyraAnimate(0.02f);
    panel->SwapBuffers();
    EXPECT_FALSE(panel->Render());
    EXPECT_EQ(panel->presented, 0);
    EXPECT_EQ(plat::gl::CurrentContext(), before);
    EXPECT_EQ(panel->ConsoleCommand("gobs.num"), "1");  // console lines need no context
    panel->Free();
}

// An Init that cannot make a context (no GL display) leaves the panel without one.
class NoContextBinding : public engine_internal::ContextBinding {
public:
    plat::gl::Context* CreateContext(plat::gl::Surface*) override { return nullptr; }
};

TEST_F(VeyraPanelTest, PanelWhoseInitFailedMakesNoGlCall) {
    NoContextBinding binding;
    // The binding is a local, and only the panel's construction needs it. It is taken out right
    // after that, before a failed check could end the test with the engine still pointing at it.
    engine_internal::SetContextBinding(&binding);
    CountingVeyraPanel* panel = NewEnginePanel(0, kWidth, kHeight);
    engine_internal::SetContextBinding(nullptr);
    // Here the engine is present and the context alone is missing, so a check for a null engine
    // would not be enough to keep the panel from calling GL.
    ASSERT_NE(panel->GetVeyra(), nullptr);
    EXPECT_EQ(panel->Context(), nullptr);
    EXPECT_EQ(plat::gl::CurrentContext(), nullptr);
    panel->VeyraAnimate(0.02f);
    panel->SwapBuffers();
    // Changing the light is included because it reaches the engine outside a frame, where the
    // checks made by drawing do not apply.
    panel->SetDefaultLight(true);
    EXPECT_EQ(panel->presented, 0);
    EXPECT_EQ(plat::gl::CurrentContext(), nullptr);
    EXPECT_EQ(panel->ConsoleCommand("gobs.num"), "1");
    panel->Free();
}

TEST_F(VeyraPanelTest, ConsoleCommandReturnsTheReply) {
    CountingVeyraPanel* panel = NewEnginePanel(0, kWidth, kHeight);
    EXPECT_EQ(panel->ConsoleCommand("gobs.num"), "1");  // the panel's camera
    ASSERT_NE(AddCrate(panel, 3.0f), nullptr);
    // The command counts the gobs of the whole program, here the camera and the crate, which is
    // why the fixture must leave none behind between tests.
    EXPECT_EQ(panel->ConsoleCommand("gobs.num"), "2");
    // Compared with the engine's own reply to an empty line, so the panel must pass it on
    // unchanged, whatever it says.
    EXPECT_EQ(panel->ConsoleCommand(""), std::string(VeyConsoleExecute("")));
}

TEST_F(VeyraPanelTest, TwoPanelsDrawInTurnEachItsOwnScene) {
    CountingVeyraPanel* red = NewEnginePanel(0, kWidth, kHeight);
    // 80 pixels wide against 64, so a frame drawn at the other panel's size would show in the
    // width check.
    CountingVeyraPanel* green = NewEnginePanel(100, kWidth + 16, kHeight);
    red->BGRed = 1.0f, red->BGGreen = 0.0f, red->BGBlue = 0.0f;
    green->BGRed = 0.0f, green->BGGreen = 1.0f, green->BGBlue = 0.0f;
    ASSERT_NE(AddCrate(red, 3.0f), nullptr);
    // The second round draws the red panel again after the green one, which would reveal colours
    // or sizes carried over from one panel to the other.
    for (int round = 0; round < 2; ++round) {
        red->VeyraAnimate(0.02f);
        green->VeyraAnimate(0.02f);
        EXPECT_EQ(FramePixel(red->LastFrame(), 1, 1) & 0xFFFFFF, Rgb(1, 0, 0)) << round;
        EXPECT_NE(FramePixel(red->LastFrame(), kWidth / 2, kHeight / 2) & 0xFFFFFF, Rgb(1, 0, 0)) << round;
        EXPECT_EQ(green->LastFrame().width, kWidth + 16);
        // The crate is in the red panel's scene alone, so the centre of the green panel must show
        // bare background.
        EXPECT_EQ(FramePixel(green->LastFrame(), (kWidth + 16) / 2, kHeight / 2) & 0xFFFFFF, Rgb(0, 1, 0)) << round;
    }
    // Both panels share one engine, which is why each frame has to set its own context, scene and
    // settings again.
    EXPECT_EQ(red->GetVeyra(), green->GetVeyra());
}

TEST_F(VeyraPanelTest, PanelFreedOrResizedDuringAnotherFrameLeavesItDrawing) {
    CountingVeyraPanel* drawing = NewEnginePanel(0, kWidth, kHeight);
    CountingVeyraPanel* doomed = NewEnginePanel(100, kWidth, kHeight);
    drawing->BGRed = 0.0f, drawing->BGGreen = 0.0f, drawing->BGBlue = 1.0f;
    ASSERT_NE(AddCrate(drawing, 3.0f), nullptr);
    bool done = false;
    // The hook runs at each program use, so the flag limits the freeing to one time; a second Free
    // would act on a panel that is already gone.
    Programs().onUse = [&] {
        if (done) return;
        done = true;
        doomed->Free();
        // Doubles the panel to 128 x 96 while its own frame is still being drawn.
        drawing->SetBounds(0, 0, kWidth * 2, kHeight * 2);
    };
    drawing->VeyraAnimate(0.02f);
    Programs().onUse = nullptr;
    ASSERT_TRUE(done);
    EXPECT_EQ(drawing->presented, 1);
    EXPECT_EQ(FramePixel(drawing->LastFrame(), 1, 1) & 0xFFFFFF, Rgb(0, 0, 1));
    // The crate is still at the centre of a 64 x 48 picture: the frame under way is finished at
    // the size it started with.
    EXPECT_NE(FramePixel(drawing->LastFrame(), kWidth / 2, kHeight / 2) & 0xFFFFFF, Rgb(0, 0, 1));
    drawing->VeyraAnimate(0.02f);  // the next frame follows the new size
    EXPECT_EQ(drawing->LastFrame().width, kWidth * 2);
    // The centre has moved to (64, 48), the middle of the doubled panel, and the crate must be
    // found there.
    EXPECT_NE(FramePixel(drawing->LastFrame(), kWidth, kHeight) & 0xFFFFFF, Rgb(0, 0, 1));
}

TEST_F(VeyraPanelTest, ZeroSizedPanelKeepsThePreviousViewport) {
    CountingVeyraPanel* panel = NewEnginePanel(0, kWidth, kHeight);
    panel->VeyraAnimate(0.02f);
    panel->SetBounds(0, 0, 0, 0);
    // With no area to draw in, this frame must leave the viewport of the one before as it was.
    panel->VeyraAnimate(0.02f);
    int viewport[4] = {};
    veyGetViewport(viewport);
    // The viewport is x, y, width, height, so entries 2 and 3 hold the size: still 64 x 48.
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    // A hidden panel may still be animated, and must not leave a GL error behind.
    panel->SetVisible(false);
    panel->VeyraAnimate(0.02f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VeyraPanelTest, ShaderFailureBoxReachesTheScript) {
    CountingVeyraPanel* panel = NewEnginePanel(0, kWidth, kHeight);
    // Compiling a shader needs a context, so without one the test stops here and does not wait for
    // a box that has another cause.
    ASSERT_NE(panel->Context(), nullptr);
    // Served ahead of the sample files under the name that the engine asks for, so the compiler
    // gets text it must reject.
    overrides["panelbroken.shd"] = "void main() { this is not a shader }\n";
    ModalScript script;
    // Matches part of the text only, as a compiler's log can differ from one driver to another.
    script.Box(Match::Contains(u"Could not compile shader: \"panelbroken.shd\""), Match::Exact(u"Shader Error"), IDOK);
    // The caller gets null once the box has been answered, and no half-built program.
    EXPECT_EQ(veyGetCustomProgram("vslit", "panelbroken"), nullptr);
}

}  // namespace
