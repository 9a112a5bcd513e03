// The GL host offscreen: a pbuffer frame shown in the control and its grabs; under X11, the
// grab of a host on a native window.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QGuiApplication>

#include "plat/testkit/displaygrab.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/glhost.h"

namespace {

using namespace plat::ui;

// A 200 x 120 form, not yet shown, with an 80 x 60 GL host named "glView" at (10, 10).
TForm* NewHostForm(TGLHost*& host) {
    auto* form = new TForm(Application);
    form->SetClientWidth(200);
    form->SetClientHeight(120);
    host = New<TGLHost>(form, form, "glView");
    host->SetBounds(10, 10, 80, 60);
    return form;
}

class GLHostTest : public plat::testkit::UiTest {};

TEST_F(GLHostTest, ClearedColourReachesTheGrabAndFollowsResizes) {
    TGLHost* host = nullptr;
    auto* form = NewHostForm(host);
    float red = 1.0f;
    int paints = 0;
    host->OnPaint = [&](TObject*) {
        ++paints;
        glClearColor(red, 0.0f, 1.0f - red, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    form->Show();
    EXPECT_EQ(host->NativeWindow(), 0u);  // offscreen: a pbuffer
    ASSERT_TRUE(host->Render());
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(host->LastFrame().width, 80);
    EXPECT_EQ(host->LastFrame().height, 60);
    auto image = driver.Grab(form);
    EXPECT_EQ(image.Pixel(50, 40), RGB(255, 0, 0));
    EXPECT_EQ(image.Pixel(95, 40), ColorToRGB(clBtnFace));  // outside the host
    EXPECT_EQ(paints, 1);  // painting the widget does not render

    host->SetBounds(10, 10, 120, 90);
    red = 0.0f;
    ASSERT_TRUE(host->Render());
    EXPECT_EQ(host->LastFrame().width, 120);
    EXPECT_EQ(host->LastFrame().height, 90);
    image = driver.Grab(form);
    EXPECT_EQ(image.Pixel(120, 90), RGB(0, 0, 255));
    driver.Screenshot(form, "glhost");
    form->Free();
}

TEST_F(GLHostTest, AGrabDrawsAShownHostThatHasNotDrawnYetUnderWhatCoversIt) {
    TGLHost* host = nullptr;
    auto* form = NewHostForm(host);
    auto* hidden = New<TGLHost>(form, form, "hiddenView");
    hidden->SetBounds(100, 10, 80, 60);
    hidden->SetVisible(false);
    // A panel over the host's right part, as a tool bar over a view.
    auto* cover = New<TPanel>(form, form, "cover");
    cover->SetBounds(60, 0, 40, 120);
    int paints = 0, hiddenPaints = 0;
    // Cleared transparent: a window shows the colour alone, and so does the picture.
    host->OnPaint = [&](TObject*) {
        ++paints;
        glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    hidden->OnPaint = [&](TObject*) { ++hiddenPaints; };
    form->Show();
    const auto image = driver.Grab(form);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(hiddenPaints, 0);
    EXPECT_EQ(image.Pixel(30, 40), RGB(0, 0, 255));
    EXPECT_EQ(image.Pixel(70, 40), ColorToRGB(clBtnFace)) << "the frame was painted over the panel";
    EXPECT_EQ(host->LastFrame().width, 80);
    driver.Grab(form);
    EXPECT_EQ(paints, 1);  // a host that has a frame shows it
    form->Free();
}

}  // namespace

namespace {

using namespace plat::ui;

// Under an X11 display a shown host draws into its native window, whose pixels a grab of the
// widgets cannot see: the grab reads the host's own frame back.
class GLHostWindowTest : public plat::testkit::UiTest {};

TEST_F(GLHostWindowTest, AGrabShowsTheNativeWindowsFreshFrame) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X11 display";
    TGLHost* host = nullptr;
    auto* form = NewHostForm(host);
    float red = 0.0f;
    host->OnPaint = [&](TObject*) {
        glClearColor(red, 1.0f - red, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    form->Show();
    ASSERT_TRUE(plat::testkit::WaitForExposed(form));
    ASSERT_NE(host->NativeWindow(), 0u);
    ASSERT_TRUE(host->Render());
    EXPECT_TRUE(host->LastFrame().Empty()) << "a window surface read back a frame nobody asked for";
    auto image = driver.Grab(form);
    EXPECT_EQ(image.Pixel(50, 40), RGB(0, 255, 0));
    EXPECT_EQ(host->LastFrame().width, 80);
    ASSERT_TRUE(host->Render());
    red = 1.0f;
    image = driver.Grab(form);
    EXPECT_EQ(image.Pixel(50, 40), RGB(255, 0, 0));
    EXPECT_EQ(image.Pixel(150, 40), ColorToRGB(clBtnFace));
    driver.Screenshot(form, "glhost window");
    form->Free();
}

}  // namespace

namespace {

using namespace plat::ui;

// A host that supplies its own context: a private one, or one made elsewhere.
class PrivateHost : public TGLHost {
public:
    using TGLHost::TGLHost;
    using TGLHost::AdoptContext;
    int made = 0;

protected:
    plat::gl::Context* MakeContext(plat::gl::Surface* surface) override {
        ++made;
        return plat::gl::CreatePrivateContext(surface);
    }
};

class NoContextHost : public TGLHost {
public:
    using TGLHost::TGLHost;

protected:
    plat::gl::Context* MakeContext(plat::gl::Surface*) override { return nullptr; }
};

class GLHostContextTest : public plat::testkit::UiTest {};

TEST_F(GLHostContextTest, SubclassesSupplyTheirContext) {
    auto* form = new TForm(Application);
    auto* own = New<PrivateHost>(form, form, "own");
    own->SetBounds(0, 0, 40, 30);
    auto* none = New<NoContextHost>(form, form, "none");
    none->SetBounds(50, 0, 40, 30);
    form->Show();
    plat::gl::Context* context = own->Context();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(own->Context(), context);  // made once
    EXPECT_EQ(own->made, 1);
    own->OnPaint = [](TObject*) {
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    ASSERT_TRUE(own->Render());
    EXPECT_EQ(plat::gl::CurrentContext(), context);
    EXPECT_EQ(own->LastFrame().Pixel(5, 5), 0xFF00FF00u);

    EXPECT_EQ(none->Context(), nullptr);
    EXPECT_FALSE(none->MakeCurrent());
    EXPECT_FALSE(none->Render());

    // An adopted context replaces the one held, which is deleted.
    plat::gl::Context* adopted = plat::gl::CreateContext(own->Surface());
    own->AdoptContext(adopted);
    EXPECT_EQ(own->Context(), adopted);
    EXPECT_EQ(plat::gl::CurrentContext(), nullptr);  // the deleted one was current
    EXPECT_FALSE(plat::gl::DeleteContext(context));
    EXPECT_EQ(own->made, 1);
    form->Free();
}

}  // namespace
