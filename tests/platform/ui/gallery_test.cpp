// The gallery of every control kind, shown offscreen and saved as a screenshot.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "plat/testkit/sampleforms.h"
#include "plat/testkit/uitest.h"

namespace {

using namespace plat::ui;

class GalleryTest : public plat::testkit::UiTest {};

TEST_F(GalleryTest, EveryKindShowsAndTheScreenshotIncludesTheGLView) {
    auto* form = new plat::testkit::TfrmGallery(Application);
    form->glView->OnPaint = [](TObject*) {
        glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    form->Show();
    ASSERT_TRUE(form->glView->Render());
    driver.Screenshot(form, "gallery");
    auto image = driver.Grab(form);
    TPoint gl = form->glView->ClientToScreen({form->glView->Width() / 2, form->glView->Height() / 2});
    TPoint origin = form->ClientToScreen({0, 0});
    EXPECT_EQ(image.Pixel(gl.X - origin.X, gl.Y - origin.Y), RGB(0, 128, 0));
    // Every control but those of the page behind the active one is shown with a size.
    int controls = 0;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(form->Components(i));
        if (!c || c == form->tsAbout || c->Parent() == form->tsAbout) continue;
        ++controls;
        EXPECT_TRUE(c->Showing()) << c->Name();
        EXPECT_GT(c->Width(), 0) << c->Name();
        EXPECT_GT(c->Height(), 0) << c->Name();
    }
    EXPECT_GT(controls, 40);
    // The active sheet fills its page control below the tabs, however tall the page control is.
    EXPECT_EQ(form->tsDrawing->Width(), form->pcViews->Width());
    EXPECT_EQ(form->tsDrawing->Top() + form->tsDrawing->Height(), form->pcViews->Height());
    EXPECT_EQ(form->glView->Height(), form->tsDrawing->Height());
    form->Free();
}

}  // namespace
