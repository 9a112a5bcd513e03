// Records what the area view's overlay helpers hand to the render API: each
// draw's buffer, primitive, vertices, the line width and the model matrix in
// force, under the headless GL view of the render fixture.
#pragma once

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "areaview/overlaybuffers_internal.h"
#include "support/rendertestsupport.h"
#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"

namespace overlaytest {

struct RecordedDraw {
    overlay::BufferId id;
    int primitive;
    std::vector<overlay::Vertex> vertices;
    float lineWidth;
    Matrix4x4 model;
};

inline std::vector<RecordedDraw>& Draws() {
    static std::vector<RecordedDraw> draws;
    return draws;
}

inline float CurrentLineWidth() {
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    return width;
}

inline void Record(overlay::BufferId id, int primitive, const overlay::Vertex* vertices, int count) {
    Draws().push_back({id, primitive, std::vector<overlay::Vertex>(vertices, vertices + count), CurrentLineWidth(),
                       GLRender::GetState().stacks[2].current});
}

inline bool IsIdentity(const Matrix4x4& matrix) {
    const Matrix4x4 identity;
    return std::equal(std::begin(matrix.m), std::end(matrix.m), std::begin(identity.m));
}

inline size_t ModelDepth() { return GLRender::GetState().stacks[2].saved.size(); }

class OverlayTest : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        rendertest::RenderFixture::SetUp();
        overlay::ResetBuffersForTesting();
        overlay::SetDrawObserver(&Record);
        Draws().clear();
        veyMatrixMode(2);
    }
    void TearDown() override {
        overlay::SetDrawObserver(nullptr);
        rendertest::RenderFixture::TearDown();
    }
};

// An edge as two rounded corner triples, lower first, so that edges compare
// whatever their direction.
using Corner = std::array<int, 3>;
using Edge = std::pair<Corner, Corner>;

inline Corner Round(const overlay::Vertex& v) {
    return {static_cast<int>(std::lround(v.x * 100)), static_cast<int>(std::lround(v.y * 100)),
            static_cast<int>(std::lround(v.z * 100))};
}

inline Edge MakeEdge(const Corner& a, const Corner& b) { return a < b ? Edge{a, b} : Edge{b, a}; }

// The edges a sequence of draws shows: loops close, line lists pair up.
inline std::set<Edge> EdgesOf(const std::vector<RecordedDraw>& draws) {
    std::set<Edge> edges;
    for (const RecordedDraw& draw : draws) {
        const auto& v = draw.vertices;
        if (draw.primitive == overlay::kLineLoop) {
            for (size_t i = 0; i < v.size(); ++i) {
                const Corner a = Round(v[i]);
                const Corner b = Round(v[(i + 1) % v.size()]);
                if (a != b) edges.insert(MakeEdge(a, b));
            }
        } else {
            for (size_t i = 0; i + 1 < v.size(); i += 2) edges.insert(MakeEdge(Round(v[i]), Round(v[i + 1])));
        }
    }
    return edges;
}

// The twelve edges of the box with the given corners.
inline std::set<Edge> BoxEdges(float x0, float y0, float z0, float x1, float y1, float z1) {
    std::vector<overlay::Vertex> corners;
    for (float z : {z0, z1})
        for (float y : {y0, y1})
            for (float x : {x0, x1}) corners.push_back({x, y, z, 0, 0, 0, 0});
    std::set<Edge> edges;
    for (size_t i = 0; i < corners.size(); ++i)
        for (size_t j = i + 1; j < corners.size(); ++j) {
            const Corner a = Round(corners[i]);
            const Corner b = Round(corners[j]);
            const int differing = (a[0] != b[0]) + (a[1] != b[1]) + (a[2] != b[2]);
            if (differing == 1) edges.insert(MakeEdge(a, b));
        }
    return edges;
}

}  // namespace overlaytest
