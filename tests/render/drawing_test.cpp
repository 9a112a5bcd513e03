/*
 * Draws small shapes through the render API and reads pixels back to see which calls drew, where,
 * and in which colour. The fixture sets a projection in which one unit is one pixel, so
 * coordinates in a test can be compared directly with the pixels it samples. Vertex and index data
 * go through pool buffers that are filled and unlocked before drawing. Many checks sample one
 * pixel inside a shape and one outside, and end by making sure that no GL error was left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/rendertestsupport.h"
#include "veyra/render/renderapi.h"

namespace {

// Red is in the lowest byte and alpha in the highest, so 0xFF0000FF is opaque red.
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u, kClear = 0x00000000u;

// Window coordinates 0..64 map to pixels through an orthographic projection.
class DrawingTest : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        veyMatrixMode(0);
        veyOrtho(0, kSize, 0, kSize, -1, 1);
        // Leaves the model matrix current, so that a translation in a test moves the shapes and
        // not the projection.
        veyMatrixMode(2);
    }
    // The unlock is needed as well as the copy: it uploads the bytes, and a buffer that was never
    // unlocked is not drawn.
    int Buffer(int kind, const void* bytes, int size) {
        const int handle = veyBufferCreate(kind, size, 0, 0, nullptr);
        std::memcpy(veyBufferLock(handle, 0, 0, 0), bytes, static_cast<size_t>(size));
        veyBufferUnlock(handle);
        return handle;
    }
    // Six corners for two triangles that share the diagonal from (x0, y0) to (x1, y1).
    static List<Vector> Rectangle(float x0, float y0, float x1, float y1, float z = 0) {
        List<Vector> list;
        for (const Vector& v : {Vector(x0, y0, z), Vector(x1, y0, z), Vector(x1, y1, z), Vector(x0, y0, z),
                                Vector(x1, y1, z), Vector(x0, y1, z)})
            list.Add(v);
        return list;
    }
};

// 16 bytes without padding, three floats and then four colour bytes, as the coloured vertex draw
// reads them from the buffer.
struct ColouredVertex {
    float position[3];
    uint8_t colour[4];
};

TEST_F(DrawingTest, ClearFlags) {
    struct Case {
        int flags;
        bool colour, depth, stencil;
    };
    const Case cases[] = {{1, true, false, false}, {2, false, true, true}, {4, false, false, true},
                          {7, true, true, true}};
    for (const Case& c : cases) {
        glClearColor(0, 0, 0, 0);
        glClearDepth(0.25);
        glClearStencil(9);
        // Fills the planes with known old values: clear colour, depth 0.25 and stencil 9. The
        // clear under test then uses red, 1.0 and 3, so each plane shows whether its flag touched
        // it. Flag 2 covers depth and stencil together.
        veyClear(1 | 2);
        glClearColor(1, 0, 0, 1);
        glClearDepth(1.0);
        veyClearStencil(3);
        veyClear(c.flags);
        float depth = 0;
        uint8_t stencil = 0;
        glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        glReadPixels(5, 5, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
        EXPECT_EQ(PixelAt(5, 5), c.colour ? kRed : kClear) << c.flags;
        EXPECT_NEAR(depth, c.depth ? 1.0f : 0.25f, 1e-3f) << c.flags;
        EXPECT_EQ(stencil, c.stencil ? 3 : 9) << c.flags;
    }
}

TEST_F(DrawingTest, VertexListInTheCurrentColour) {
    veyColor4f(0, 1, 0, 1);
    veyDrawVertexList(3, Rectangle(0, 0, 32, 64));
    EXPECT_EQ(PixelAt(10, 10), kGreen);
    EXPECT_EQ(PixelAt(50, 10), kClear);
    veyTranslatef(32, 0, 0);
    veyColor4f(0, 0, 1, 1);
    veyDrawVertexList(3, Rectangle(0, 0, 32, 64));
    EXPECT_EQ(PixelAt(50, 10), kBlue) << "the model matrix applies";
    veyDrawVertexList(42, Rectangle(0, 0, 64, 64));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "an unknown mode draws nothing";
}

TEST_F(DrawingTest, ColouredVertices) {
    const ColouredVertex vertices[3] = {{{0, 0, 0}, {255, 0, 0, 255}},
                                        {{128, 0, 0}, {255, 0, 0, 255}},
                                        {{0, 128, 0}, {255, 0, 0, 255}}};
    const int buffer = Buffer(0, vertices, sizeof vertices);
    // Four vertices need 64 bytes and the buffer has 48, so the whole call is dropped rather than
    // cut to three.
    veyDrawColoredVertices(3, buffer, 4);
    EXPECT_EQ(PixelAt(10, 10), kClear) << "more vertices than the buffer holds: skipped";
    veyDrawColoredVertices(3, buffer, 3);
    EXPECT_EQ(PixelAt(10, 10), kRed);
    EXPECT_EQ(GLRender::GetState().vertexArrayEnabled[5], false) << "colour is disabled afterwards";
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0) << "the array buffer binding is reset";
}

TEST_F(DrawingTest, NeverUnlockedBuffersAreNotDrawn) {
    // Has room for three coloured vertices, so the size is no reason to skip the draw; only the
    // missing unlock is.
    const int buffer = veyBufferCreate(0, 48, 0, 0, nullptr);
    veyDrawColoredVertices(3, buffer, 3);
    veyDrawTexturedVertices(3, buffer, 2);
    veyEnableVertexArray(7);
    veyPositionPointer(12, buffer);
    const uint16_t indices[3] = {0, 1, 2};
    veyDrawElements(3, 3, 0, Buffer(1, indices, sizeof indices));
    EXPECT_EQ(PixelAt(10, 10), kClear);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawingTest, ColouredFacesDrawInColourRuns) {
    // Vertices 0 to 3 are the corners of the left half of the window, and 4 and 5 are the right
    // edge. The red faces fill x from 0 to 32 and the green ones x from 32 to 64.
    const float positions[] = {0, 0, 0, 32, 0, 0, 32, 64, 0, 0, 64, 0, 64, 0, 0, 64, 64, 0};
    const uint32_t colours[] = {0xFF0000FFu, 0xFF00FF00u};
    const int positionBuffer = Buffer(0, positions, sizeof positions);
    const int colourBuffer = Buffer(0, colours, sizeof colours);
    List<MaxFace> faces;
    auto face = [&](int16_t a, int16_t b, int16_t c, int32_t colour) {
        MaxFace f;
        f.vertexIndices[0] = a;
        f.vertexIndices[1] = b;
        f.vertexIndices[2] = c;
        // The face's surfaceId serves as the index into the colour buffer.
        f.surfaceId = colour;
        faces.Add(f);
    };
    face(0, 1, 2, 0);
    face(0, 2, 3, 0);
    face(1, 4, 5, 1);
    face(1, 5, 2, 1);
    face(0, 4, 9, 1);   // vertex 9 is beyond the positions: skipped
    face(0, 4, 5, 2);   // colour 2 is beyond the colours: skipped
    // The -1 is stored in 16 bits and reads as 65535 without a sign, far beyond the six positions.
    face(0, 4, -1, 1);  // index 65535
    veyDrawColoredFaces(0, faces, positionBuffer, 0, colourBuffer);
    EXPECT_EQ(PixelAt(10, 40), kRed);
    EXPECT_EQ(PixelAt(50, 40), kGreen);
    EXPECT_EQ(PixelAt(50, 5), kGreen);
    // Element 1 is the green part, which is 0 in the red run, so 1.0 means the green run came
    // last.
    EXPECT_EQ(GLRender::GetState().colour[1], 1.0f) << "the last run's colour stays current";
}

TEST_F(DrawingTest, IndexedElements) {
    const float positions[] = {0, 0, 0, 64, 0, 0, 64, 64, 0, 0, 64, 0};
    // The two leading 9s name no vertex, since there are only four, and must be stepped over by a
    // start of 2. The remaining six indices make the two triangles of the full square.
    const uint16_t indices[] = {9, 9, 0, 1, 2, 0, 2, 3};
    const int positionBuffer = Buffer(0, positions, sizeof positions);
    const int indexBuffer = Buffer(1, indices, sizeof indices);
    veyEnableVertexArray(7);
    veyPositionPointer(12, positionBuffer);
    veyColor4f(0, 0, 1, 1);
    // Starting at 3, six indices would end at 9, but the buffer holds 8. The last draw below
    // starts at 2 and ends exactly at 8.
    veyDrawElements(3, 6, 3, indexBuffer);
    EXPECT_EQ(PixelAt(32, 32), kClear) << "a range beyond the index buffer is skipped";
    // Takes indices 0, 1, 2, the triangle below the diagonal, so (50, 10) is covered and (10, 50)
    // is not.
    veyDrawElements(3, 3, 2, indexBuffer);
    EXPECT_EQ(PixelAt(50, 10), kBlue) << "byte offset is first x 2";
    EXPECT_EQ(PixelAt(10, 50), kClear);
    veyDrawElements(3, 6, 2, indexBuffer);
    EXPECT_EQ(PixelAt(10, 50), kBlue);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawingTest, DepthAndStencilTests) {
    veyEnable(11);
    veyDepthFunc(1);
    veyColor4f(1, 0, 0, 1);
    // The nearer rectangle has to come first; in the other order red would end on top even without
    // a depth test. Its z of 0.5 becomes depth 0.25, and the -0.5 of the next one becomes 0.75.
    veyDrawVertexList(3, Rectangle(0, 0, 64, 64, 0.5f));   // nearer (ortho flips z)
    veyColor4f(0, 1, 0, 1);
    veyDrawVertexList(3, Rectangle(0, 0, 64, 64, -0.5f));  // farther
    EXPECT_EQ(PixelAt(30, 30), kRed) << "the far rectangle fails the depth test";
    veyDisable(11);

    // Removes the red of the depth part, which would otherwise still show at (50, 30).
    veyClear(1 | 2);
    veyEnable(10);
    veyStencilFunc(7, 1, 0xFF);
    veyStencilOp(0, 0, 2);
    // With colour writes off, the next rectangle leaves its mark only in the stencil, as 1 over
    // the left half. Writes must be on again before the blue rectangle, which covers the whole
    // window but passes only where that 1 stands.
    veyColorMask(false, false, false, false);
    veyDrawVertexList(3, Rectangle(0, 0, 32, 64));
    veyColorMask(true, true, true, true);
    veyStencilFunc(2, 1, 0xFF);
    veyStencilOp(0, 0, 0);
    veyColor4f(0, 0, 1, 1);
    veyDrawVertexList(3, Rectangle(0, 0, 64, 64));
    veyDisable(10);
    EXPECT_EQ(PixelAt(10, 30), kBlue);
    EXPECT_EQ(PixelAt(50, 30), kClear);
}

}  // namespace
