#include "plat/gl/fontlists.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QGuiApplication>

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
    EXPECT_EQ(unpack, 4) << "unpack alignment restored";

    glViewport(0, 0, 64, 32);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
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
    EXPECT_GT(raster[0], 10.0f) << "the glyph advanced the raster position";
    const Image frame = ReadPixels(surface);
    int lit = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) lit += (frame.Pixel(x, y) & 0xFF) > 128;
    EXPECT_GT(lit, 10) << "the glyph put pixels down";
    glDeleteLists(base, 256);
    DeleteContext(context);
    ReleaseSurface(target);
}

}  // namespace
}  // namespace plat::gl

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
