/*
 * Takes the engine through acquire, Init, Resize, drawing and release against fake windows, with
 * hooks and a program backend that count what the engine calls. FailingBinding stands between Init
 * and the platform calls, so a chosen step fails and the clean-up can be counted. First-time
 * set-up happens once per process, whichever case comes first, so cases that depend on it read
 * FirstTimeDone() before Init and derive their expectations from the answer. Contexts and surfaces
 * outlive the engine instance, which is why the cases delete them by hand while the FakeTarget
 * objects still exist.
 */
#include <gtest/gtest.h>

#include "support/rendertestsupport.h"
#include "veyra/render/engine_internal.h"
#include "veyra/render/enginehooks.h"
#include "veyra/render/renderapi.h"

namespace {

using rendertest::FakeTarget;
using rendertest::Programs;

// File-scope counters, because the hooks in SetUp are lambdas without captures and can reach
// nothing local to a case.
int g_fontDeletions = 0;
int g_masterPalettes = 0;
int g_textureShutdowns = 0;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        GLRender::SetProgramBackend(&Programs());
        VeyHooks().deleteAllFonts = [] { ++g_fontDeletions; };
        VeyHooks().createMasterPalette = [] { ++g_masterPalettes; };
        VeyHooks().textureShutdown = [] { ++g_textureShutdowns; };
        // Starting from zero lets the cases compare with absolute counts, whatever earlier cases
        // released.
        g_fontDeletions = g_textureShutdowns = 0;
    }
    void TearDown() override {
        // Cases register bindings that live on their own stack. The pointer has to go before the
        // next case calls Init, or it would refer to a destroyed object.
        engine_internal::SetContextBinding(nullptr);
        VeyHooks() = VeyEngineHooks{};
    }
};

// The user count runs 1, 2, 1, 2, 1, 0 here, and the deletion hooks fire at the step to 0. The
// acquire in the middle has to return the same instance, since one user still holds it.
TEST_F(EngineTest, AcquireAndReleaseCountUsers) {
    CVeyra* first = VeyAcquireEngine();
    CVeyra* second = VeyAcquireEngine();
    EXPECT_EQ(first, second);
    VeyReleaseEngine();
    EXPECT_EQ(g_fontDeletions, 0) << "one user left";
    EXPECT_EQ(VeyAcquireEngine(), first);
    VeyReleaseEngine();
    VeyReleaseEngine();
    EXPECT_EQ(g_fontDeletions, 1) << "the last release deletes the instance";
    EXPECT_EQ(g_textureShutdowns, 1) << "the destructor shuts textures down";
    VeyReleaseEngine();
    EXPECT_EQ(g_fontDeletions, 1) << "a release beyond the acquisitions does nothing";
}

TEST_F(EngineTest, OneTimeSetUpRunsOncePerProcessAndSharesObjects) {
    const int buildsBefore = Programs().builds;
    // Another case in this process may have done the set-up already. With wasDone false the build
    // count grows by one, with wasDone true it stays, so the case passes in whatever order the
    // cases run.
    const bool wasDone = engine_internal::FirstTimeDone();
    FakeTarget firstView({16, 16}), secondView({16, 16});
    CVeyra* engine = VeyAcquireEngine();
    ASSERT_TRUE(engine->Init(&firstView, &firstView, 16, 16, 32, 60, false));
    EXPECT_FALSE(engine->IsFullScreen());
    // Neither 1 nor 0, the values reported after the light has been switched on or off.
    EXPECT_EQ(VeyGetDefaultLightState(), -1);
    plat::gl::Context* firstContext = engine->GetContext();
    EXPECT_EQ(Programs().builds, buildsBefore + (wasDone ? 0 : 1));
    GLuint texture = 0;
    // The texture is made in the first view's context, which Init left current.
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    VeyReleaseEngine();  // the instance dies; the process-wide set-up stays

    CVeyra* again = VeyAcquireEngine();
    ASSERT_TRUE(again->Init(&secondView, &secondView, 16, 16, 32, 60, false));
    plat::gl::Context* secondContext = again->GetContext();
    EXPECT_NE(secondContext, firstContext);
    EXPECT_EQ(Programs().builds, buildsBefore + (wasDone ? 0 : 1)) << "no second initialisation";
    // Deleting the first context before asking about the texture is the point of the case: the
    // name stays valid only if the second context shares its objects.
    ASSERT_TRUE(plat::gl::DeleteContext(firstContext));
    // glIsTexture needs a current context, and the one that made the texture has just been
    // deleted.
    ASSERT_TRUE(again->MakeCurrent(plat::gl::GetSurface(secondView), secondContext));
    EXPECT_TRUE(glIsTexture(texture)) << "a texture of the first view, after it deleted its context";
    glDeleteTextures(1, &texture);
    plat::gl::DeleteContext(secondContext);
    plat::gl::ReleaseSurface(firstView);
    plat::gl::ReleaseSurface(secondView);
    VeyReleaseEngine();
}

// Fails one step of Init and counts what it deletes.
class FailingBinding : public engine_internal::ContextBinding {
public:
    // The value picks the call that fails; kNone passes all of them on to the base class.
    enum Step { kNone, kSurface, kChoose, kSet, kCreate, kMakeCurrent, kEntryPoints };
    explicit FailingBinding(Step step) : step_(step) {}
    plat::gl::Surface* GetSurface(plat::gl::WindowTarget& target) override {
        return step_ == kSurface ? nullptr : ContextBinding::GetSurface(target);
    }
    int ChoosePixelFormat(plat::gl::Surface* surface, const plat::gl::PixelFormatRequest& request) override {
        // Recorded ahead of the failure test, so the request can be read even when this step is
        // the one that fails.
        requestedDepth = request.depthBits;
        // Zero is the "no format found" answer, as in the Windows call of the same name.
        return step_ == kChoose ? 0 : ContextBinding::ChoosePixelFormat(surface, request);
    }
    bool SetPixelFormat(plat::gl::Surface* surface, int format) override {
        return step_ != kSet && ContextBinding::SetPixelFormat(surface, format);
    }
    plat::gl::Context* CreateContext(plat::gl::Surface* surface) override {
        return step_ == kCreate ? nullptr : ContextBinding::CreateContext(surface);
    }
    bool MakeCurrent(plat::gl::Surface* surface, plat::gl::Context* context) override {
        // Binding a real context fails, but a null context, which unbinds the current one, still
        // goes through, so clean-up code can detach before it deletes.
        if (step_ == kMakeCurrent && context != nullptr) return false;
        return ContextBinding::MakeCurrent(surface, context);
    }
    bool DeleteContext(plat::gl::Context* context) override {
        ++deletions;
        return ContextBinding::DeleteContext(context);
    }
    bool LoadEntryPoints() override {
        // Counts attempts, failed ones included, which shows whether Init entered the first-time
        // set-up.
        ++loads;
        return step_ != kEntryPoints && ContextBinding::LoadEntryPoints();
    }
    int deletions = 0;
    int loads = 0;
    int requestedDepth = 0;

private:
    Step step_;
};

// Steps up to context creation leave nothing to delete, so 0 deletions are expected; once a
// context exists and cannot be made current, exactly 1 is.
TEST_F(EngineTest, FailingInitPathsReleaseWhatTheyMade) {
    struct Case {
        const char* what;
        FailingBinding::Step step;
        int deletions;
    };
    const Case cases[] = {
        {"no surface", FailingBinding::kSurface, 0},
        {"no pixel format", FailingBinding::kChoose, 0},
        {"pixel format not set", FailingBinding::kSet, 0},
        {"no context", FailingBinding::kCreate, 0},
        {"not made current", FailingBinding::kMakeCurrent, 1},
    };
    CVeyra* engine = VeyAcquireEngine();
    FakeTarget view({8, 8});
    // One engine instance goes through all the cases, so a failed Init must leave it fit for
    // another try. The binding is new each time and its deletion count starts at 0.
    for (const Case& c : cases) {
        FailingBinding binding(c.step);
        engine_internal::SetContextBinding(&binding);
        EXPECT_FALSE(engine->Init(&view, &view, 8, 8, 32, 60, false)) << c.what;
        EXPECT_EQ(binding.deletions, c.deletions) << c.what;
        EXPECT_EQ(engine->GetContext(), nullptr) << c.what;
    }
    // The last binding died with the loop body; the calls below must not reach it.
    engine_internal::SetContextBinding(nullptr);
    EXPECT_FALSE(engine->Init(&view, nullptr, 8, 8, 32, 60, false)) << "no window";
    EXPECT_FALSE(engine->Init(&view, &view, 8, 8, 32, 60, true)) << "full screen is refused";
    EXPECT_FALSE(engine->IsFullScreen());
    // The cases that fail after kSurface did obtain a real surface for this view.
    plat::gl::ReleaseSurface(view);
    VeyReleaseEngine();
}

TEST_F(EngineTest, MissingEntryPointsLeaveTheFirstTimeFlagClear) {
    CVeyra* engine = VeyAcquireEngine();
    FakeTarget view({8, 8});
    FailingBinding binding(FailingBinding::kEntryPoints);
    engine_internal::SetContextBinding(&binding);
    const bool wasDone = engine_internal::FirstTimeDone();
    // Entry points are loaded only during first-time set-up. If that is done, the failing step is
    // not reached and Init succeeds; otherwise Init fails. Both outcomes equal wasDone.
    EXPECT_EQ(engine->Init(&view, &view, 8, 8, 32, 60, false), wasDone);
    EXPECT_EQ(binding.requestedDepth, 32) << "asks for 32 depth bits, served as 24";
    if (!wasDone) {
        EXPECT_FALSE(engine_internal::FirstTimeDone());
        EXPECT_EQ(binding.deletions, 1) << "the context made for the failed Init is deleted";
        EXPECT_EQ(engine->GetContext(), nullptr);
    } else {
        // An earlier case of this process did the first-time set-up, so that Init made a context.
        plat::gl::DeleteContext(engine->GetContext());
    }
    // The retry shows that a failed set-up can be repeated: with the flag still clear, Init loads
    // the entry points once more, and this time sets the flag.
    FailingBinding working(FailingBinding::kNone);
    engine_internal::SetContextBinding(&working);
    ASSERT_TRUE(engine->Init(&view, &view, 8, 8, 32, 60, false));
    EXPECT_TRUE(engine_internal::FirstTimeDone());
    EXPECT_EQ(working.loads, wasDone ? 0 : 1);
    plat::gl::DeleteContext(engine->GetContext());
    plat::gl::ReleaseSurface(view);
    VeyReleaseEngine();
}

TEST_F(EngineTest, ResizeSetsViewportScreenSizeAndGuiScale) {
    CVeyra* engine = VeyAcquireEngine();
    FakeTarget view({8, 8});
    ASSERT_TRUE(engine->Init(&view, &view, 8, 8, 32, 60, false));
    struct Case {
        int width, height, scale;
    };
    // The expected scale is the smaller of width / 800 and height / 540 in whole numbers, held
    // between 1 and 8. For 4000 x 3000 that is min(5, 5) = 5, for 1600 x 1079 min(2, 1) = 1, and
    // 8000 x 6000 gives 10 and is cut to 8.
    const Case cases[] = {{1600, 1080, 2}, {1599, 1080, 1}, {1600, 1079, 1}, {2400, 1620, 3}, {4000, 3000, 5},
                          {6400, 4320, 8}, {8000, 6000, 8}, {799, 540, 1},   {0, 0, 1}};
    for (const Case& c : cases) {
        engine->Resize(c.width, c.height);
        EXPECT_EQ(VeyGetGuiScale(), c.scale) << c.width << " x " << c.height;
        EXPECT_EQ(VeyGetScreenWidth(), c.width);
        EXPECT_EQ(VeyGetScreenHeight(), c.height);
    }
    // The viewport still belongs to the last case, 0 x 0. The screen size reports the zeros as
    // given, while the viewport is raised to 1.
    int viewport[4] = {};
    veyGetViewport(viewport);
    EXPECT_EQ(viewport[2], 1) << "a zero size gives a 1 x 1 viewport";
    EXPECT_EQ(viewport[3], 1);
    GLint glViewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, glViewport);
    EXPECT_EQ(glViewport[2], 1);
    plat::gl::DeleteContext(engine->GetContext());
    plat::gl::ReleaseSurface(view);
    VeyReleaseEngine();
}

TEST_F(EngineTest, TwoViewsDrawInTurn) {
    CVeyra* engine = VeyAcquireEngine();
    FakeTarget left({16, 16}), right({16, 16});
    ASSERT_TRUE(engine->Init(&left, &left, 16, 16, 32, 60, false));
    // A second Init replaces the context that the engine reports, so this one has to be saved
    // first.
    plat::gl::Context* leftContext = engine->GetContext();
    ASSERT_TRUE(engine->Init(&right, &right, 16, 16, 32, 60, false));
    plat::gl::Context* rightContext = engine->GetContext();
    GLRender::ResetForTesting();
    List<Vector> triangle;
    // The long edge runs from (3, -1) to (-1, 3) and passes through (1, 1), so this one triangle
    // covers the whole square from -1 to 1.
    triangle.Add(Vector(-1, -1, 0));
    triangle.Add(Vector(3, -1, 0));
    triangle.Add(Vector(-1, 3, 0));
    struct View {
        FakeTarget* target;
        plat::gl::Context* context;
        float red;
    };
    // The second round returns to the left view after the right one was current, which would
    // expose state remembered from one context and wrongly assumed in the other.
    for (int round = 0; round < 2; ++round) {
        for (const View& view : {View{&left, leftContext, 1.0f}, View{&right, rightContext, 0.0f}}) {
            plat::gl::Surface* surface = plat::gl::GetSurface(*view.target);
            ASSERT_TRUE(engine->MakeCurrent(surface, view.context));
            veyViewport(0, 0, 16, 16);
            glClearColor(0, 0, 0, 1);
            veyClear(1);
            veyColor4f(view.red, 1.0f - view.red, 0.0f, 1.0f);
            veyDrawVertexList(3, triangle);
            ASSERT_TRUE(plat::gl::SwapBuffers(surface));
        }
        // Red is the lowest byte of a pixel and alpha the highest, so 0xFF0000FF is opaque red and
        // 0xFF00FF00 opaque green. Both views are read after both were drawn, so a draw that
        // landed in the wrong one shows up.
        EXPECT_EQ(left.last.Pixel(8, 8), 0xFF0000FFu) << "round " << round;
        EXPECT_EQ(right.last.Pixel(8, 8), 0xFF00FF00u) << "round " << round;
    }
    plat::gl::DeleteContext(leftContext);
    plat::gl::DeleteContext(rightContext);
    plat::gl::ReleaseSurface(left);
    plat::gl::ReleaseSurface(right);
    VeyReleaseEngine();
}

}  // namespace
