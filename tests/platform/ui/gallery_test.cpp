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
    for (TControl* c : std::initializer_list<TControl*>{form->tvAreas, form->lvObjects, form->sgTable, form->pbSwatch,
                                                         form->sbMain, form->tbMain, form->eFilter, form->bApply}) {
        EXPECT_TRUE(c->Showing()) << c->Name();
        EXPECT_GT(c->Width(), 0) << c->Name();
        EXPECT_GT(c->Height(), 0) << c->Name();
    }
    form->Free();
}

}  // namespace
