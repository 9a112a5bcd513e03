// The overlay helpers under the headless GL view: the vertices each hands to
// the render API, its colours, the line width it leaves, its buffer made once
// (the growing ones doubling) and the model matrix stack left balanced.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "module/areatile.h"
#include "areaview/areaoverlays.h"
#include "objects/polygon.h"
#include "overlayrecorder.h"

namespace {

using overlay::BufferId;
using overlay::Vertex;
using overlaytest::Draws;
using overlaytest::RecordedDraw;

// Each test calls one or more overlay helpers and then reads back what reached the render API. The
// inherited fixture resets the buffers, installs Record as the draw observer, empties the shared
// Draws list and selects matrix mode 2, so draw indices start from zero in each test. Vertices,
// colours and the width at draw time come from the recorded draws, while the width left behind,
// the stack depth and the current matrix are read from the live state after the call. Tests of
// plain calculations use TEST without the fixture, since they draw nothing.
class Overlays : public overlaytest::OverlayTest {};

void ExpectVertex(const Vertex& v, const Vector& p, const char* what, size_t index) {
    EXPECT_FLOAT_EQ(v.x, p.x) << what << " vertex " << index;
    EXPECT_FLOAT_EQ(v.y, p.y) << what << " vertex " << index;
    EXPECT_FLOAT_EQ(v.z, p.z) << what << " vertex " << index;
}

// The ASSERT guards the indexing in the loop, but it returns from this function only: the calling
// test carries on after a wrong count.
void ExpectSequence(const RecordedDraw& draw, const std::vector<Vector>& expected, const char* what) {
    ASSERT_EQ(draw.vertices.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) ExpectVertex(draw.vertices[i], expected[i], what, i);
}

// The vertex count is not part of this check: a draw with no vertices passes.
void ExpectColour(const RecordedDraw& draw, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    for (const Vertex& v : draw.vertices) {
        EXPECT_EQ(v.r, r);
        EXPECT_EQ(v.g, g);
        EXPECT_EQ(v.b, b);
        EXPECT_EQ(v.a, a);
    }
}

TEST(OverlayColourTests, ComponentsBecomeTruncatedClampedBytes) {
    struct Case {
        float component;
        uint8_t expected;
    };
    // Truncation shows in 0.5, which gives 127.5 and so 127, and in 0.999, which gives 254.7 and
    // so 254; rounding would give 128 and 255. The values outside 0 to 1 and the NaN need handling
    // before the cast, because converting a float that does not fit an integer type is undefined
    // in C++.
    const Case cases[] = {{0, 0},     {1, 255},   {0.5f, 127}, {0.999f, 254}, {2, 255},
                          {-1, 0},    {1e30f, 255}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_EQ(overlay::ColourByte(c.component), c.expected) << c.component;
}

TEST_F(Overlays, GridDrawsTheBorderThenInnerLinesFromIndexZero) {
    // The first argument switches the inner lines, then come columns and rows of 10 units each, so
    // 2 by 3 spans 20 by 30. Every side is a separate segment of a line list, which is why each
    // corner appears twice.
    DrawTileGrid(0, 2, 3, 0, 0);
    ASSERT_EQ(Draws().size(), 1u);
    const float z = 0.005f;
    const std::vector<Vector> border = {{0, 0, z},   {20, 0, z},  {20, 0, z}, {20, 30, z},
                                        {20, 30, z}, {0, 30, z},  {0, 30, z}, {0, 0, z}};
    ExpectSequence(Draws()[0], border, "border only");
    EXPECT_EQ(Draws()[0].primitive, overlay::kLines);
    ExpectColour(Draws()[0], 255, 0, 0, 255);

    // Inner lines start at column 0 and row 0, so the first of each retraces a border side. The
    // count is 8 for the border, 2 x 2 for columns and 2 x 3 for rows: 18 vertices.
    DrawTileGrid(1, 2, 3, 100, 200);
    ASSERT_EQ(Draws().size(), 2u);
    std::vector<Vector> inner = {{100, 200, z}, {120, 200, z}, {120, 200, z}, {120, 230, z},
                                 {120, 230, z}, {100, 230, z}, {100, 230, z}, {100, 200, z},
                                 {100, 200, z}, {100, 230, z}, {110, 200, z}, {110, 230, z},  // columns 0, 1
                                 {100, 200, z}, {120, 200, z}, {100, 210, z}, {120, 210, z},  // rows 0, 1, 2
                                 {100, 220, z}, {120, 220, z}};
    ExpectSequence(Draws()[1], inner, "with inner lines");
    EXPECT_FLOAT_EQ(overlaytest::CurrentLineWidth(), 2.0f);
    EXPECT_FLOAT_EQ(Draws()[1].lineWidth, 2.0f);
}

TEST_F(Overlays, GridOfTheLargestAreaFitsItsFixedBuffer) {
    // 8 + 2 x 32 + 2 x 32 = 136 vertices, just under the capacity of 140. A 40 by 32 grid would
    // need 152. The width of -1 must be refused on its own account, since the same sum gives only
    // 10 and would pass a check on capacity.
    DrawTileGrid(1, 32, 32, 0, 0);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].vertices.size(), 136u);
    DrawTileGrid(1, 40, 32, 0, 0);  // past the buffer (no area is this large): nothing
    DrawTileGrid(1, -1, 2, 0, 0);
    EXPECT_EQ(Draws().size(), 1u);
    const overlay::BufferState grid = overlay::GetBufferState(BufferId::TileGrid);
    EXPECT_EQ(grid.capacity, 140);
    EXPECT_EQ(grid.creations, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Overlays, TileCursorsDrawTwelveEdgesInALoopAndFourSegments) {
    // The point is the tile's centre, followed by the base height and the box's height: 15, 25, 1,
    // 4 gives x 10 to 20, y 20 to 30 and z 1 to 5. The last argument selects the colour.
    DrawTileCursor(15, 25, 1, 4, 1);
    DrawTileMarker(15, 25, 1, 4, 0);
    ASSERT_EQ(Draws().size(), 4u);
    for (size_t i = 0; i < 4; i += 2) {
        EXPECT_EQ(Draws()[i].primitive, overlay::kLineLoop);
        EXPECT_EQ(Draws()[i].vertices.size(), 8u);
        EXPECT_EQ(Draws()[i + 1].primitive, overlay::kLines);
        EXPECT_EQ(Draws()[i + 1].vertices.size(), 8u);
        // The loop gives at most 8 edges and the segments 4, so matching all 12 box edges means
        // that none is drawn twice. Vertex order is left open.
        EXPECT_EQ(overlaytest::EdgesOf({Draws()[i], Draws()[i + 1]}), overlaytest::BoxEdges(10, 20, 1, 20, 30, 5));
    }
    ExpectColour(Draws()[0], 0, 255, 0, 255);
    // The failure marker in a colour the red grid does not have.
    ExpectColour(Draws()[3], 255, 255, 0, 255);
    EXPECT_EQ(Draws()[0].id, BufferId::TileCursor);
    EXPECT_EQ(Draws()[2].id, BufferId::TileMarker);
    EXPECT_FLOAT_EQ(overlaytest::CurrentLineWidth(), 2.0f);
}

TEST_F(Overlays, EdgeCursorIsSizedByThePointsPlaceOnTheGrid) {
    struct Case {
        float x, y;
        float halfX, halfY;
    };
    // On each axis the half size is 5 when the coordinate lies on a multiple of 10 and 2.5
    // otherwise. The last case shows that a small deviation still counts as on the line. Corners
    // are compared in hundredths, so 15.004 and 15 are equal here and the test does not settle
    // whether the centre is snapped.
    const Case cases[] = {{20, 25, 5, 2.5f}, {25, 25, 2.5f, 2.5f}, {20, 30, 5, 5}, {25, 30, 2.5f, 5},
                          {20.004f, 29.996f, 5, 5}};
    for (const Case& c : cases) {
        // EdgesOf merges every draw it is given, so the previous case's box has to go first. The
        // buffer is kept across the cases, which the single creation below relies on.
        Draws().clear();
        DrawEdgeCursor(c.x, c.y, 0, 3, 1);
        ASSERT_EQ(Draws().size(), 2u);
        EXPECT_EQ(overlaytest::EdgesOf(Draws()),
                  overlaytest::BoxEdges(c.x - c.halfX, c.y - c.halfY, 0, c.x + c.halfX, c.y + c.halfY, 3))
            << c.x << ", " << c.y;
    }
    EXPECT_EQ(overlay::GetBufferState(BufferId::EdgeCursor).creations, 1);
}

TEST_F(Overlays, SelectedTileBoxDrawsThreeBlueLoopsAtTheCurrentWidth) {
    // A width other than the 1 and 2 the other helpers leave shows that this one neither sets nor
    // resets it.
    veyLineWidth(3.0f);
    DrawSelectedTileBox(15, 25, 2, 6);
    ASSERT_EQ(Draws().size(), 3u);
    EXPECT_EQ(Draws()[0].vertices.size(), 8u);
    EXPECT_EQ(Draws()[1].vertices.size(), 4u);
    EXPECT_EQ(Draws()[2].vertices.size(), 4u);
    for (const RecordedDraw& draw : Draws()) {
        EXPECT_EQ(draw.primitive, overlay::kLineLoop);
        EXPECT_FLOAT_EQ(draw.lineWidth, 3.0f);
        ExpectColour(draw, 0, 0, 255, 255);
    }
    // The faces y = 20 and y = 30.
    for (const Vertex& v : Draws()[1].vertices) EXPECT_FLOAT_EQ(v.y, 20);
    for (const Vertex& v : Draws()[2].vertices) EXPECT_FLOAT_EQ(v.y, 30);
    // The two face loops cover only the eight edges lying in y = 20 and y = 30, so the four edges
    // running along y must come from the first loop. Edges drawn twice collapse in the set.
    EXPECT_EQ(overlaytest::EdgesOf(Draws()), overlaytest::BoxEdges(10, 20, 2, 20, 30, 8));
    EXPECT_FLOAT_EQ(overlaytest::CurrentLineWidth(), 3.0f);
}

TEST_F(Overlays, SelectedTileBoxesTruncateEachTilesPosition) {
    TAreaTile first(nullptr);
    TAreaTile second(nullptr);
    first.SetPosition(1.0f, 15.7f, 25.9f, 1.9f);
    second.SetPosition(1.0f, 35.2f, 5.5f, 0.0f);
    // The null entry is skipped, leaving two tiles of three draws. The first position becomes 15,
    // 25, 1 before the box is built, hence z from 1 to 3.5: the height of 2.5 is not truncated.
    DrawSelectedTileBoxes({&first, nullptr, &second}, 2.5f);
    ASSERT_EQ(Draws().size(), 6u);
    EXPECT_EQ(overlaytest::EdgesOf({Draws()[0], Draws()[1], Draws()[2]}),
              overlaytest::BoxEdges(10, 20, 1, 20, 30, 3.5f));
    EXPECT_EQ(overlaytest::EdgesOf({Draws()[3], Draws()[4], Draws()[5]}), overlaytest::BoxEdges(30, 0, 0, 40, 10, 2.5f));
    EXPECT_EQ(overlay::GetBufferState(BufferId::SelectedTileBox).creations, 1);
}

TEST_F(Overlays, ObjectBoxDrawsInTheObjectsFrameAndPopsIt) {
    const Vector position{30, 40, 2};
    const Quaternion orientation = EulerDegreesToQuaternion(90, 0, 0);
    const size_t depth = overlaytest::ModelDepth();
    veyMatrixMode(1);  // the caller's matrix mode is put back
    DrawObjectBox({-1, -2, 0}, {1, 2, 3}, position, orientation, {0.5f, 1.2f, std::numeric_limits<float>::quiet_NaN()});
    ASSERT_EQ(Draws().size(), 2u);
    // The vertices stay in the object's own coordinates; position and orientation reach the draw
    // through the model matrix alone.
    EXPECT_EQ(overlaytest::EdgesOf(Draws()), overlaytest::BoxEdges(-1, -2, 0, 1, 2, 3));
    ExpectColour(Draws()[0], 127, 255, 0, 255);
    Matrix4x4 expected;
    expected.SetPositionOrientation(position, orientation);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(Draws()[0].model.m[i], expected.m[i], 1e-5f) << i;
    EXPECT_EQ(overlaytest::ModelDepth(), depth);
    EXPECT_TRUE(overlaytest::IsIdentity(GLRender::GetState().stacks[2].current));
    EXPECT_EQ(GLRender::GetState().currentStack, 1);
    // An empty stack 1 shows that nothing was left pushed on the caller's stack, which was the
    // selected one when the helper was entered.
    EXPECT_TRUE(GLRender::GetState().stacks[1].saved.empty());
    EXPECT_FLOAT_EQ(overlaytest::CurrentLineWidth(), 2.0f);

    DrawSelectionBox({0, 0, 0}, {1, 1, 1}, {}, {});
    ASSERT_EQ(Draws().size(), 4u);
    ExpectColour(Draws()[3], 0, 255, 0, 255);
    EXPECT_EQ(Draws()[3].id, BufferId::ObjectBox);
    EXPECT_EQ(overlay::GetBufferState(BufferId::ObjectBox).creations, 1);
}

// The first list becomes the vertices used while drawing, the second the ground outline used
// otherwise. Tests put a lone 9, 9, 9 in the list that should not be read, so a wrong choice shows
// up in the sequence.
std::unique_ptr<TKRPolygon> Polygon(const std::vector<Vector>& vertices, const std::vector<Vector>& outline) {
    auto polygon = std::make_unique<TKRPolygon>();
    for (const Vector& v : vertices) polygon->Vertices.Add(new Vector(v));
    for (const Vector& v : outline) polygon->GroundOutline.Add(new Vector(v));
    return polygon;
}

TEST_F(Overlays, PolygonBeingDrawnShowsItsVerticesAndTheSegmentToTheCurrentPoint) {
    auto polygon = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, {{9, 9, 9}});
    const Vector position{10, 20, 1};
    const size_t depth = overlaytest::ModelDepth();
    DrawPolygonOutline(polygon.get(), position, {}, {12, 26, 1}, {1, 0, 0.5f}, 1);
    ASSERT_EQ(Draws().size(), 1u);
    const RecordedDraw& draw = Draws()[0];
    EXPECT_EQ(draw.primitive, overlay::kLineLoop);
    // The current point is made relative to the position: 12, 26, 1 less 10, 20, 1 is 2, 6, 0. It
    // is joined to the last vertex, then each side follows as a pair, giving 2n entries for n
    // vertices. Because the primitive is a loop, the step from 4, 3, 0 to 0, 0, 0 also draws the
    // closing side, and the final return retraces the first segment.
    ExpectSequence(draw, {{2, 6, 0}, {4, 3, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 3, 0}}, "being drawn");
    ExpectColour(draw, 255, 0, 127, 127);
    EXPECT_FLOAT_EQ(draw.lineWidth, 1.5f);
    EXPECT_FLOAT_EQ(draw.model.m[12], 10);
    EXPECT_FLOAT_EQ(draw.model.m[13], 20);
    EXPECT_FLOAT_EQ(overlaytest::CurrentLineWidth(), 1.0f);
    EXPECT_EQ(overlaytest::ModelDepth(), depth);
}

TEST_F(Overlays, PolygonNotBeingDrawnShowsItsClosedGroundOutline) {
    auto polygon = Polygon({{9, 9, 9}}, {{0, 0, 0.1f}, {2, 0, 0.2f}, {2, 2, 0.3f}, {0, 2, 0.4f}});
    DrawPolygonOutline(polygon.get(), {}, {}, {100, 100, 0}, {0, 1, 0}, 0);
    ASSERT_EQ(Draws().size(), 1u);
    const Vector p0{0, 0, 0.1f}, p1{2, 0, 0.2f}, p2{2, 2, 0.3f}, p3{0, 2, 0.4f};
    // The last point and the first lead the sequence, followed by all four sides as pairs, the
    // closing one included: 10 entries. The current point at 100, 100 plays no part in this mode.
    ExpectSequence(Draws()[0], {p3, p0, p0, p1, p1, p2, p2, p3, p3, p0}, "ground outline");
    EXPECT_EQ(overlaytest::EdgesOf(Draws()).size(), 4u);
}

TEST_F(Overlays, PolygonOfOneVertexBeingDrawnIsTheSegmentToTheCurrentPoint) {
    auto polygon = Polygon({{1, 1, 0}}, {});
    DrawPolygonOutline(polygon.get(), {}, {}, {5, 1, 0}, {1, 1, 1}, 1);
    ASSERT_EQ(Draws().size(), 1u);
    ExpectSequence(Draws()[0], {{5, 1, 0}, {1, 1, 0}}, "one vertex");
    EXPECT_EQ(overlaytest::EdgesOf(Draws()).size(), 1u);
}

TEST_F(Overlays, PolygonWithoutPointsDrawsNothingAndLeavesTheStack) {
    auto empty = Polygon({}, {});
    const size_t depth = overlaytest::ModelDepth();
    // Drawing an outline leaves the width at 1, so finding 2 afterwards shows that the helper
    // returned before touching it, for a null polygon as for an empty list in either mode.
    veyLineWidth(2.0f);
    DrawPolygonOutline(nullptr, {}, {}, {}, {1, 1, 1}, 1);
    DrawPolygonOutline(empty.get(), {}, {}, {}, {1, 1, 1}, 0);
    DrawPolygonOutline(empty.get(), {}, {}, {}, {1, 1, 1}, 1);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(overlaytest::ModelDepth(), depth);
    EXPECT_FLOAT_EQ(overlaytest::CurrentLineWidth(), 2.0f);
}

TEST_F(Overlays, PolygonBufferDoublesOnlyWhenALargerOutlineArrives) {
    std::vector<Vector> many;
    for (int i = 0; i < 200; ++i) many.push_back({static_cast<float>(i), 0, 0});
    auto small = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {});
    auto large = Polygon(many, {});
    DrawPolygonOutline(small.get(), {}, {}, {}, {1, 1, 1}, 1);
    EXPECT_EQ(overlay::GetBufferState(BufferId::PolygonOutline).capacity, 256);
    // The 200 vertices outgrow 256, and one doubling to 512 is enough. The repeat and the return
    // to the small outline must reuse that buffer, so the count stays at two: the first creation
    // and the one growth.
    DrawPolygonOutline(large.get(), {}, {}, {}, {1, 1, 1}, 1);  // needs 404
    DrawPolygonOutline(large.get(), {}, {}, {}, {1, 1, 1}, 1);
    DrawPolygonOutline(small.get(), {}, {}, {}, {1, 1, 1}, 1);
    const overlay::BufferState buffer = overlay::GetBufferState(BufferId::PolygonOutline);
    EXPECT_EQ(buffer.capacity, 512);
    EXPECT_EQ(buffer.creations, 2);
    ASSERT_EQ(Draws().size(), 4u);
    EXPECT_EQ(Draws()[1].vertices.size(), 400u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(OutlineShapeTests, PointsAreScaledThenTurnedThenMoved) {
    struct Case {
        Vector point;
        Vector position;
        float headingDegrees;
        // The y scale comes before the x scale, matching the parameter order of OutlineShapePoint.
        float scaleY, scaleX;
        Vector expected;
    };
    // The third case fixes the order of steps: 0, 1 scaled by 2 in y is 0, 2, turned by 90 degrees
    // is -2, 0, and moved is 8, 20. Turning first would apply the x scale of 3 instead and end at
    // 7, 20.
    const Case cases[] = {
        {{0.25f, 0, 0}, {0, 0, 0}, 0, 2, 3, {0.75f, 0, 0}},
        {{0, 1, 0}, {10, 20, 1}, 0, 2, 3, {10, 22, 1}},
        {{0, 1, 0}, {10, 20, 1}, 90, 2, 3, {8, 20, 1}},  // +y turned a quarter counter-clockwise
        {{0.5f, 0.5f, 0}, {0, 0, 0}, 180, 4, 2, {-1, -2, 0}},
    };
    for (const Case& c : cases) {
        const Vector p = OutlineShapePoint(c.point, c.position, EulerDegreesToQuaternion(c.headingDegrees, 0, 0),
                                           c.scaleY, c.scaleX);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.headingDegrees;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.headingDegrees;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.headingDegrees;
    }
}

TEST_F(Overlays, DirectionArrowIsAClosedShapeAndTheListenerSegments) {
    const Vector position{5, 5, 1};
    DrawDirectionArrow(position, {}, {0, 0, 1}, 2, 1);
    DrawListenerMarker(position, {}, {1, 1, 0}, 1, 1);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0].primitive, overlay::kLineLoop);
    ASSERT_EQ(Draws()[0].vertices.size(), 7u);
    // The y scale of 2 puts the tip 2 units along y from the position, with the head's corner
    // halfway there and 0.5 to the side.
    ExpectVertex(Draws()[0].vertices[3], {5, 7, 1}, "arrow tip", 3);
    ExpectVertex(Draws()[0].vertices[2], {5.5f, 6, 1}, "arrow head", 2);
    // The alpha of 204 is 0.8 of 255; the colour argument carries no alpha of its own.
    ExpectColour(Draws()[0], 0, 0, 255, 204);
    EXPECT_EQ(Draws()[1].primitive, overlay::kLines);
    ASSERT_EQ(Draws()[1].vertices.size(), 16u);
    ExpectVertex(Draws()[1].vertices[2], {4.8f, 4.7f, 1}, "listener", 2);
    ExpectColour(Draws()[1], 255, 255, 0, 204);
    EXPECT_FLOAT_EQ(overlaytest::CurrentLineWidth(), 1.0f);
    EXPECT_EQ(overlay::GetBufferState(BufferId::OutlineShape).creations, 1);
    // Null points and a zero count are both ignored, so the number of draws stays at two.
    DrawOutlineShape(nullptr, 4, true, {}, {}, {1, 1, 1}, 1, 1);
    DrawOutlineShape(DirectionArrowPoints(), 0, true, {}, {}, {1, 1, 1}, 1, 1);
    EXPECT_EQ(Draws().size(), 2u);
}

TEST_F(Overlays, RadiusSphereUsesTheQuadricProgramAndRestoresTheStack) {
    const size_t depth = overlaytest::ModelDepth();
    // The sphere is followed by counting uses of program 19, not by recorded vertices. The count
    // is taken beforehand because only the increase belongs to this test: two, as a NaN radius
    // still goes through the program.
    const int uses = rendertest::Programs().uses[19];
    veyLineWidth(2.0f);
    DrawRadiusSphere({10, 10, 0}, 5, {0, 1, 0});
    DrawRadiusSphere({10, 10, 0}, std::numeric_limits<float>::quiet_NaN(), {0, 1, 0});
    EXPECT_EQ(rendertest::Programs().uses[19], uses + 2);
    EXPECT_EQ(overlaytest::ModelDepth(), depth);
    EXPECT_TRUE(overlaytest::IsIdentity(GLRender::GetState().stacks[2].current));
    EXPECT_FLOAT_EQ(GLRender::GetState().colour[3], 0.8f);
    EXPECT_FLOAT_EQ(overlaytest::CurrentLineWidth(), 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
