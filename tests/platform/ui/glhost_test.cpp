// The GL host offscreen: a pbuffer frame shown in the control and its grabs.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "plat/testkit/uitest.h"
#include "plat/ui/glhost.h"

namespace {

using namespace plat::ui;

class GLHostTest : public plat::testkit::UiTest {};

TEST_F(GLHostTest, ClearedColourReachesTheGrabAndFollowsResizes) {
    auto* form = new TForm(Application);
    form->SetClientWidth(200);
    form->SetClientHeight(120);
    auto* host = New<TGLHost>(form, form, "glView");
    host->SetBounds(10, 10, 80, 60);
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

}  // namespace
