/*
 * Turns font glyphs into GL display lists and checks them by drawing a letter and reading the
 * pixels back. Both tests build a surface and a context, reserve 256 consecutive lists, fill them
 * from a font and call the list at base plus the character code. One covers bitmap glyphs placed
 * by the raster position, the other outline glyphs moved by the modelview matrix. The program has
 * its own main, because a QGuiApplication has to exist while the tests run.
 */
#include "plat/gl/fontlists.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>

#include "plat/gl/context.h"

namespace plat::gl {
namespace {

class Target : public WindowTarget {
public:
    unsigned long NativeWindow() const override { return 0; }
    Size ClientSize() const override { return {64, 32}; }
    void Present(const Image&) override {}
};

TEST(FontListsTest, BitmapListsDrawGlyphsAndAdvanceTheRasterPosition) {
    Target target;
    Surface* surface = GetSurface(target);
    Context* context = CreateContext(surface);
    ASSERT_TRUE(MakeCurrent(surface, context));
    const GLuint base = glGenLists(256);
    ASSERT_TRUE(UseFontBitmaps(FontSpec{"DejaVu Sans", 20, false, false}, 0, 256, base));
    EXPECT_TRUE(glIsList(base + 'W'));
    GLint unpack = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    // 4 is GL's initial unpack alignment, so any other value here would mean that building the
    // lists had changed it for later uploads.
    EXPECT_EQ(unpack, 4) << "unpack alignment restored";

    glViewport(0, 0, 64, 32);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit equals one pixel with this projection, so the raster position set below can be read
    // as pixel coordinates.
    glOrtho(0, 64, 0, 32, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glRasterPos2i(2, 8);
    glCallList(base + 'W');
    GLfloat raster[4] = {};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    // The position started at x = 2, so a value above 10 means that the list moved it by more than
    // 8 pixels.
    EXPECT_GT(raster[0], 10.0f) << "the glyph advanced the raster position";
    const Image frame = ReadPixels(surface);
    int lit = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) lit += (frame.Pixel(x, y) & 0xFF) > 128;
    EXPECT_GT(lit, 10) << "the glyph put pixels down";
    // Lists are deleted while their context is still current, since glDeleteLists acts on the
    // current context.
    glDeleteLists(base, 256);
    DeleteContext(context);
    ReleaseSurface(target);
}


// Counts pixels whose low byte, the red channel, is above 128. The glyphs are white on black, so
// one channel is enough, and faint edge pixels are left out.
int LitPixels(const Image& frame) {
    int lit = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) lit += (frame.Pixel(x, y) & 0xFF) > 128;
    return lit;
}

TEST(FontListsTest, OutlineListsTessellateWithHolesAndAdvance) {
    Target target;
    Surface* surface = GetSurface(target);
    Context* context = CreateContext(surface);
    ASSERT_TRUE(MakeCurrent(surface, context));
    const GLuint base = glGenLists(256);
    // The range starts at character 0, so the character code is also the index into this array.
    GlyphMetrics metrics[256];
    ASSERT_TRUE(UseFontOutlines(FontSpec{"DejaVu Sans", 0, false, false}, 0, 256, base, 0.001f, 0.2f,
                                OutlineFormat::Polygons, metrics));
    EXPECT_GT(metrics['O'].cellIncX, 0.3f);
    EXPECT_LT(metrics['O'].cellIncX, 1.5f) << "em units";
    EXPECT_GT(metrics['O'].blackBoxY, 0.5f);

    glViewport(0, 0, 64, 32);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The 'O' fills the view: its black box maps onto the 64 x 32 pixels.
    const GlyphMetrics& o = metrics['O'];
    // originY is the top edge of the black box, so the bottom is originY - blackBoxY.
    glOrtho(o.originX, o.originX + o.blackBoxX, o.originY - o.blackBoxY, o.originY, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glCallList(base + 'O');
    GLfloat modelview[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // GL matrices are stored by column, which puts the x translation at index 12.
    EXPECT_FLOAT_EQ(modelview[12], o.cellIncX) << "the list ends by advancing";
    const Image frame = ReadPixels(surface);
    EXPECT_GT(LitPixels(frame), 200);
    EXPECT_EQ(frame.Pixel(32, 16) & 0xFF, 0u) << "the hole of the O stays empty";
    EXPECT_EQ(frame.Pixel(1, 16) & 0xFF, 255u) << "the ring is filled";

    // The range now starts at 'O' with a count of 1, so the glyph lands in list base itself and
    // not in base + 'O'.
    ASSERT_TRUE(UseFontOutlines(FontSpec{"DejaVu Sans", 0, false, false}, 'O', 1, base, 0.01f, 0.0f,
                                OutlineFormat::Lines, nullptr));
    // Clears the advance left by the filled glyph. Otherwise the outline would be drawn one cell
    // to the right of the view.
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    glCallList(base);
    const int outlinePixels = LitPixels(ReadPixels(surface));
    EXPECT_GT(outlinePixels, 20);
    EXPECT_LT(outlinePixels, LitPixels(frame)) << "line loops draw only the outline";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteLists(base, 256);
    DeleteContext(context);
    ReleaseSurface(target);
}

}  // namespace
}  // namespace plat::gl

int main(int argc, char** argv) {
    // Headless even when run outside ctest (test discovery runs the binary without the test environment).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The final 0 keeps a value that is already set, so the caller's environment wins. Both
    // variables must be in place before QGuiApplication and GL start, because they are read at
    // that time.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
