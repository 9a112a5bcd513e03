/*
 * Exercises the GL context layer without a window, using fake targets that hand out a client size
 * and keep the frame presented to them. The tests follow one path: a target gives a surface, a
 * surface gives a context, and MakeCurrent joins the two before GL calls draw. Results come back
 * through SwapBuffers, which delivers an image to the target, or through ReadPixels. What is
 * current is shared by the whole layer, so the tests watch CurrentSurface and CurrentContext after
 * deletes, releases and reads.
 */
#include "plat/gl/context.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace plat::gl {
namespace {

// An offscreen view: no native window, a client size the test sets.
class FakeTarget : public WindowTarget {
public:
    explicit FakeTarget(Size size) : size_(size) {}
    unsigned long NativeWindow() const override { return 0; }
    Size ClientSize() const override { return size_; }
    // Keeps the frame and counts the call, so a test can tell that exactly one present happened
    // and then inspect its pixels.
    void Present(const Image& frame) override {
        last = frame;
        ++presented;
    }
    void SetSize(Size size) { size_ = size; }

    Image last;
    int presented = 0;

private:
    Size size_;
};

class GlContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs its GL
        // calls on a layer that failed to start.
        ASSERT_TRUE(Initialize());
        ASSERT_TRUE(IsSurfaceless()) << "tests run without a GUI application";
    }
    void TearDown() override {
        for (Context* context : contexts_) DeleteContext(context);
        for (FakeTarget* target : targets_) ReleaseSurface(*target);
        MakeCurrent(nullptr, nullptr);
    }
    // Records the context for deletion after the test. A null result is returned but not recorded,
    // which leaves the caller to assert on it.
    Context* NewContext(Surface* surface) {
        Context* context = CreateContext(surface);
        if (context != nullptr) contexts_.push_back(context);
        return context;
    }
    void Track(FakeTarget& target) { targets_.push_back(&target); }

    std::vector<Context*> contexts_;
    std::vector<FakeTarget*> targets_;
};

// glClear obeys the scissor box, so the same helper fills the whole surface or just a strip. Alpha
// is fixed at 1, which is why the expected pixels have 0xFF in their top byte.
void ClearTo(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

TEST_F(GlContextTest, OnePixelFormatServesDepth32As24) {
    FakeTarget target({8, 8});
    Track(target);
    Surface* surface = GetSurface(target);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(GetSurface(target), surface) << "one surface per target";
    PixelFormatRequest request;
    // Asks for more depth than the format has. The request still yields format 1, whose
    // description reports 24 bits, so a caller must read the depth from the description and not
    // from its own request.
    request.depthBits = 32;
    const int format = ChoosePixelFormat(surface, request);
    ASSERT_EQ(format, 1);
    EXPECT_TRUE(SetPixelFormat(surface, format));
    // Format 1 has just been accepted, so this refusal is about the number 2 and not about the
    // surface.
    EXPECT_FALSE(SetPixelFormat(surface, 2));
    PixelFormatDescription description;
    ASSERT_TRUE(DescribePixelFormat(surface, format, &description));
    EXPECT_EQ(description.colorBits, 32);
    EXPECT_EQ(description.alphaBits, 8);
    EXPECT_EQ(description.depthBits, 24);
    EXPECT_EQ(description.stencilBits, 8);
    EXPECT_FALSE(description.needPalette);
}

TEST_F(GlContextTest, CompatibilityProfileLoadsEntryPoints) {
    FakeTarget target({4, 4});
    Track(target);
    Surface* surface = GetSurface(target);
    Context* context = NewContext(surface);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(MakeCurrent(surface, context));
    ASSERT_TRUE(LoadEntryPoints());
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // The profile mask is a bit field, so the test looks for the bit instead of comparing the
    // whole value.
    EXPECT_NE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0);
    // Fixed function and display lists are part of the compatibility profile.
    const GLuint list = glGenLists(1);
    EXPECT_NE(list, 0u);
    glDeleteLists(list, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlContextTest, OffscreenSwapPresentsTopRowFirst) {
    FakeTarget target({6, 4});
    Track(target);
    Surface* surface = GetSurface(target);
    Context* context = NewContext(surface);
    ASSERT_TRUE(MakeCurrent(surface, context));
    ClearTo(1, 0, 0);
    glEnable(GL_SCISSOR_TEST);
    // The box covers 6 x 1 pixels from GL's lower left origin, so the blue clear leaves the three
    // rows above it red. In the presented image, where row 0 is the top, blue must therefore
    // appear at y = 3.
    glScissor(0, 0, 6, 1);  // GL's bottom row
    ClearTo(0, 0, 1);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_TRUE(SwapBuffers(surface));
    ASSERT_EQ(target.presented, 1);
    ASSERT_EQ(target.last.width, 6);
    ASSERT_EQ(target.last.height, 4);
    // Pixels carry red in the low byte and blue in the third, with alpha on top: opaque red is
    // 0xFF0000FF and opaque blue 0xFFFF0000.
    EXPECT_EQ(target.last.Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(target.last.Pixel(5, 3), 0xFFFF0000u);
    EXPECT_EQ(target.last.Pixel(6, 0), 0u) << "outside the image";
}

TEST_F(GlContextTest, PbufferFollowsClientSizeAtMakeCurrent) {
    FakeTarget target({3, 3});
    Track(target);
    Surface* surface = GetSurface(target);
    Context* context = NewContext(surface);
    ASSERT_TRUE(MakeCurrent(surface, context));
    target.SetSize({10, 7});
    // The same pair is made current again because that call is where the new client size is picked
    // up. After it the surface is 10 x 7, so (9, 6) is its last pixel.
    ASSERT_TRUE(MakeCurrent(surface, context));
    ClearTo(0, 1, 0);
    Image frame = ReadPixels(surface);
    EXPECT_EQ(frame.width, 10);
    EXPECT_EQ(frame.height, 7);
    EXPECT_EQ(frame.Pixel(9, 6), 0xFF00FF00u);
    target.SetSize({0, 0});
    ASSERT_TRUE(MakeCurrent(surface, context)) << "an empty client area still gets a 1 x 1 surface";
    EXPECT_EQ(ReadPixels(surface).width, 1);
}

TEST_F(GlContextTest, LogicalContextsShareObjectsAfterDeletion) {
    FakeTarget first({4, 4}), second({4, 4});
    Track(first);
    Track(second);
    Surface* firstSurface = GetSurface(first);
    Surface* secondSurface = GetSurface(second);
    // Created without NewContext because this test deletes the context itself, and a second delete
    // of the same handle is expected to fail.
    Context* firstContext = CreateContext(firstSurface);
    Context* secondContext = NewContext(secondSurface);
    ASSERT_TRUE(MakeCurrent(firstSurface, firstContext));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A name from glGenTextures becomes a texture when it is first bound. Without this bind, the
    // glIsTexture check below would fail even with sharing in place.
    glBindTexture(GL_TEXTURE_2D, texture);
    EXPECT_TRUE(ShareLists(firstContext, secondContext));
    ASSERT_TRUE(DeleteContext(firstContext));
    // Deleting the context that is current also leaves nothing current, so the test has to make
    // the second pair current before it calls GL again.
    EXPECT_EQ(CurrentContext(), nullptr);
    EXPECT_FALSE(DeleteContext(firstContext)) << "a deleted handle is unknown";
    EXPECT_FALSE(MakeCurrent(firstSurface, firstContext));
    ASSERT_TRUE(MakeCurrent(secondSurface, secondContext));
    EXPECT_TRUE(glIsTexture(texture));
    glDeleteTextures(1, &texture);
}

TEST_F(GlContextTest, EachSurfaceKeepsItsOwnFrame) {
    FakeTarget first({2, 2}), second({2, 2});
    Track(first);
    Track(second);
    Surface* firstSurface = GetSurface(first);
    Surface* secondSurface = GetSurface(second);
    Context* firstContext = NewContext(firstSurface);
    Context* secondContext = NewContext(secondSurface);
    ASSERT_TRUE(MakeCurrent(firstSurface, firstContext));
    ClearTo(1, 0, 0);
    ASSERT_TRUE(MakeCurrent(secondSurface, secondContext));
    // The two surfaces now hold different colours, red and blue, so a read that took the wrong
    // surface would show up in the pixel value.
    ClearTo(0, 0, 1);
    // Reading a surface that is not current restores the current pair.
    EXPECT_EQ(ReadPixels(firstSurface).Pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(CurrentSurface(), secondSurface);
    EXPECT_EQ(ReadPixels(secondSurface).Pixel(1, 1), 0xFFFF0000u);
}

TEST_F(GlContextTest, ReleasingTheCurrentSurfaceParksTheEngineContext) {
    FakeTarget target({2, 2});
    Surface* surface = GetSurface(target);
    Context* context = NewContext(surface);
    ASSERT_TRUE(MakeCurrent(surface, context));
    // The surface goes while it is current and its context is still alive. Both current values
    // must become null, yet the context stays usable, as the last check shows.
    ReleaseSurface(target);
    EXPECT_EQ(CurrentSurface(), nullptr);
    EXPECT_EQ(CurrentContext(), nullptr);
    // The engine context still works on the root pbuffer.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    EXPECT_NE(texture, 0u);
    glDeleteTextures(1, &texture);
    EXPECT_TRUE(MakeCurrent(nullptr, context)) << "null surface means the root pbuffer";
}

TEST_F(GlContextTest, PrivateContextSharesObjectsButNotState) {
    FakeTarget engineView({2, 2}), panel({2, 2});
    Track(engineView);
    Track(panel);
    Surface* engineSurface = GetSurface(engineView);
    Surface* panelSurface = GetSurface(panel);
    Context* engine = NewContext(engineSurface);
    Context* own = CreatePrivateContext(panelSurface);
    ASSERT_NE(own, nullptr);
    // CreatePrivateContext does not go through NewContext, so the context is recorded by hand to
    // be deleted with the others.
    contexts_.push_back(own);
    ASSERT_TRUE(MakeCurrent(engineSurface, engine));
    // Green is set to 1 because GL's initial clear colour is 0 in every channel. Reading 0 in the
    // private context then proves that this setting did not carry over.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    ASSERT_TRUE(MakeCurrent(panelSurface, own));
    EXPECT_TRUE(glIsTexture(texture));
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[1], 0.0f) << "a private context has its own state";
    ASSERT_TRUE(MakeCurrent(engineSurface, engine));
    glDeleteTextures(1, &texture);
}

TEST_F(GlContextTest, UnknownHandlesAreRefused) {
    FakeTarget target({2, 2});
    Track(target);
    Surface* surface = GetSurface(target);
    // Refusal takes the form of each function's return type: format 0, a null context, false or an
    // empty image.
    EXPECT_EQ(ChoosePixelFormat(nullptr, PixelFormatRequest{}), 0);
    EXPECT_EQ(CreateContext(nullptr), nullptr);
    EXPECT_FALSE(SwapBuffers(nullptr));
    EXPECT_TRUE(ReadPixels(nullptr).Empty());
    EXPECT_FALSE(DeleteContext(nullptr));
    // This pointer is not null but was not returned by any create call, so a null check alone
    // would not refuse it.
    EXPECT_FALSE(MakeCurrent(surface, reinterpret_cast<Context*>(&target)));
}

}  // namespace
}  // namespace plat::gl
