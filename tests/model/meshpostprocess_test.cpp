// Mesh post-processing with hand-computed expectations read back from the
// buffers' CPU copies, and the limits and degenerate inputs it must survive.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "modeltestsupport.h"
#include "veyra/model/meshpostprocess.h"
#include "veyra/model/modeldata.h"

namespace {

using modeltest::BufferValues;
using modeltest::ModelTest;
using modeltest::Node;

// Each non-zero part of the unit normal halfway between +y and +z, about 0.7071.
const float kHalfRoot = std::sqrt(0.5f);

// Wraps the lines in a node named "n" under "root". Read finds the mesh again by that name.
std::string Mesh(const std::string& kind, const std::string& lines) {
    return "node " + kind + " n\n parent root\n" + lines + "\nendnode";
}

// Two faces folded along their shared edge 0-1: +z and +y normals.
const char* kFold =
    " verts 4\n  0 0 0\n  1 0 0\n  0 1 0\n  0 0 1\n faces 2\n  0 1 2 %d 0 0 0 1\n  1 0 3 %d 0 0 0 2\n";

// Puts one smoothing group into both faces. Group 0 leaves the fold hard, while a shared non-zero
// group smooths across it.
std::string Fold(int group) {
    char text[256];
    std::snprintf(text, sizeof text, kFold, group, group);
    return text;
}

// Gives the tests a one-call path from node text to a finished mesh, whose merged counts, planes
// and buffers they then check.
class MeshPostProcess : public ModelTest {
protected:
    // Returns null when the model cannot be read, so callers assert on it before use. The serial
    // number gives each model of a test its own name (m1, m2), which allows several reads in one
    // test. For other mesh kinds the caller casts the result.
    MdlNodeTriMesh* Read(const std::string& kind, const std::string& lines) {
        Model* model = ReadGeometry(Mesh(kind, lines), "m" + std::to_string(++serial_));
        return model != nullptr ? MdlNode::AsTriMesh(Node(model, "n")) : nullptr;
    }
    int serial_ = 0;
};

// With group 0 the two faces share no vertex, 2 * 3 = 6, and each keeps its own plane's normal.
// With group 1 the corners on the fold are shared, which leaves 4.
TEST_F(MeshPostProcess, FlatAndSmoothNormals) {
    MdlNodeTriMesh* flat = Read("trimesh", Fold(0));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->vertexCount, 6);
    const std::vector<float> flatNormals = BufferValues<float>(flat->normalBuffer);
    EXPECT_EQ(std::vector<float>(flatNormals.begin(), flatNormals.begin() + 3), (std::vector<float>{0, 0, 1}));
    // Three floats per vertex, so 9 is where vertex 3 starts, the first corner of the second face.
    EXPECT_EQ(std::vector<float>(flatNormals.begin() + 9, flatNormals.begin() + 12), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(flat->faces[0].surfaceId, 1);
    EXPECT_EQ(flat->faces[1].surfaceId, 2);

    MdlNodeTriMesh* smooth = Read("trimesh", Fold(1));
    ASSERT_NE(smooth, nullptr);
    EXPECT_EQ(smooth->vertexCount, 4);
    const std::vector<float> normals = BufferValues<float>(smooth->normalBuffer);
    ASSERT_EQ(normals.size(), 12u);
    // Vertex 0 lies on the fold, so +z and +y are added and brought to unit length. Vertex 2, at
    // floats 6 to 8, belongs to the first face alone and keeps +z.
    EXPECT_NEAR(normals[1], kHalfRoot, 1e-6);
    EXPECT_NEAR(normals[2], kHalfRoot, 1e-6);
    EXPECT_EQ(std::vector<float>(normals.begin() + 6, normals.begin() + 9), (std::vector<float>{0, 0, 1}));
    // Bounds start at the origin; the centre is the mean of the text vertices.
    EXPECT_FLOAT_EQ(smooth->bmax.x, 1.0f);
    // The four x values are 0, 1, 0 and 0, with mean 0.25; y and z come out the same.
    EXPECT_FLOAT_EQ(smooth->center.x, 0.25f);
    // The farthest vertex is 0.75 from the centre on one axis and 0.25 on the other two, so the
    // radius is the root of 0.6875, about 0.829.
    EXPECT_NEAR(smooth->radius, std::sqrt(0.75f * 0.75f + 2 * 0.0625f), 1e-6);
    // Planes and the shared edge.
    EXPECT_EQ(smooth->faces[0].normal.z, 1.0f);
    // Entry e is the neighbour across the edge from corner e to the next one, and -1 marks an open
    // edge. The fold is edge 0 in both faces, though they run along it in opposite directions.
    EXPECT_EQ(smooth->faces[0].adjacentFaces[0], 1);
    EXPECT_EQ(smooth->faces[1].adjacentFaces[0], 0);
    EXPECT_EQ(smooth->faces[0].adjacentFaces[1], -1);
    EXPECT_EQ(smooth->postProcess, nullptr);
}

// Group 0 alone would give 6 vertices. As the normals come from the text by vertex index, both
// faces bring the same data to vertices 0 and 1, the corners merge, and 4 remain.
TEST_F(MeshPostProcess, GivenNormalsAreUsedByVertexIndex) {
    MdlNodeTriMesh* mesh = Read("trimesh", Fold(0) + " normals 4\n  1 0 0\n  1 0 0\n  0 1 0\n  0 1 0\n");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount, 4);
    const std::vector<float> normals = BufferValues<float>(mesh->normalBuffer);
    EXPECT_EQ(std::vector<float>(normals.begin(), normals.begin() + 3), (std::vector<float>{1, 0, 0}));
}

// The triangles touch in vertex 0 only, and both face +z, so that corner has equal data in each. A
// trimesh needs two equal corners to join faces and keeps 6 vertices, while the other two kinds
// merge the single corner and get 5.
TEST_F(MeshPostProcess, SingleSharedCornerMergesOnlyInDanglyAndAnimatedMeshes) {
    const std::string lines =
        " verts 5\n  0 0 0\n  1 0 0\n  0 1 0\n  -1 0 0\n  0 -1 0\n faces 2\n  0 1 2 0 0 0 0 0\n  0 3 4 0 0 0 0 0\n";
    struct Case {
        const char* kind;
        int merged;
    };
    for (const Case& c : {Case{"trimesh", 6}, Case{"danglymesh", 5}, Case{"animmesh", 5}}) {
        SCOPED_TRACE(c.kind);
        MdlNodeTriMesh* mesh = Read(c.kind, lines);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->vertexCount, c.merged);
    }
}

// The middle face names vertex 0 twice and has no area. The given normals keep all corners of one
// vertex equal, so the merge leaves its repeated index in place and the face can be recognised.
TEST_F(MeshPostProcess, DegenerateMergedFacesAreRemovedFromTrimeshesOnly) {
    const std::string lines =
        " verts 4\n  0 0 1\n  1 0 1\n  0 1 1\n  1 1 1\n normals 4\n  0 0 1\n  0 0 1\n  0 0 1\n  0 0 1\n"
        " faces 3\n  0 1 2 1 0 0 0 0\n  0 1 0 1 0 0 0 5\n  1 3 2 1 0 0 0 7\n";
    MdlNodeTriMesh* mesh = Read("trimesh", lines);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->faces.count, 2);
    EXPECT_EQ(mesh->vertexCount, 4);
    // The text's third face has moved up to index 1 and brought its surface number 7 along.
    EXPECT_EQ(mesh->faces[1].surfaceId, 7);
    EXPECT_FLOAT_EQ(mesh->faces[1].normal.z, 1.0f);
    // The plane stores minus the dot product of normal and point: the faces lie at z = 1, which
    // gives -1.
    EXPECT_FLOAT_EQ(mesh->faces[1].distance, -1.0f);
    // Neighbours use the numbering after the removal. The shared edge 1-2 is edge 1 of the first
    // face and, with corners 1 3 2, edge 2 of the other.
    EXPECT_EQ(mesh->faces[0].adjacentFaces[1], 1);
    EXPECT_EQ(mesh->faces[1].adjacentFaces[2], 0);
    EXPECT_EQ(mesh->indexBuffers.count, 1);
    EXPECT_EQ(BufferValues<uint16_t>(static_cast<int>(mesh->indexBuffers[0])),
              (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    // Two right triangles of area 0.5 each.
    EXPECT_FLOAT_EQ(mesh->surfaceArea, 1.0f);
    for (const char* kept : {"danglymesh", "animmesh"}) {
        SCOPED_TRACE(kept);
        EXPECT_EQ(Read(kept, lines)->faces.count, 3);
    }
}

// Along the diagonal 0-2 the second face uses other texture vertices than the first, so none of
// its corners can be shared and 6 vertices result. Adjacency goes by position alone and still
// joins the faces.
TEST_F(MeshPostProcess, SeamSplitsVerticesButNotNeighbours) {
    MdlNodeTriMesh* mesh = Read("trimesh",
                                " verts 4\n  0 0 0\n  1 0 0\n  1 1 0\n  0 1 0\n tverts 6\n  0 0 0\n  1 0 0\n  1 1 0\n"
                                "  0.5 0 0\n  0.5 0.5 0\n  0 0.5 0\n faces 2\n  0 1 2 1 0 1 2 0\n  0 2 3 1 3 4 5 0\n");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount, 6);
    EXPECT_EQ(mesh->texCoordSetCount, 1);
    EXPECT_EQ(mesh->faces[0].adjacentFaces[2], 1);
    EXPECT_EQ(mesh->faces[1].adjacentFaces[0], 0);
    // Two floats per vertex. Vertex 3 starts at 6 and is the second face's first corner, with
    // texture vertex 3 at (0.5, 0).
    const std::vector<float> uv = BufferValues<float>(mesh->texCoordBuffers[0]);
    EXPECT_EQ(std::vector<float>(uv.begin() + 6, uv.begin() + 8), (std::vector<float>{0.5f, 0.0f}));
}

// The text holds one group of three indices and one of two. The two faces add a third group of 6
// at the end, and the text lists are emptied once their buffers exist.
TEST_F(MeshPostProcess, TextIndexGroupsComeBeforeTheFaceGroup) {
    MdlNodeTriMesh* mesh = Read("trimesh", Fold(1) + " vertexindices 2\n  3\n  0\n  1\n  70000\n  2\n  3\n  2\n");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->indexBuffers.count, 3);
    EXPECT_EQ(mesh->vertexIndicesCount.count, 3);
    EXPECT_EQ(mesh->vertexIndicesCount[2], 6);
    EXPECT_EQ(mesh->vertexIndices.count, 0);
    // Indices are stored in sixteen bits, so 70000 wraps to 70000 - 65536 = 4464.
    EXPECT_EQ(BufferValues<uint16_t>(static_cast<int>(mesh->indexBuffers[0])),
              (std::vector<uint16_t>{0, 1, 70000 & 0xFFFF}));
    EXPECT_EQ(BufferValues<uint16_t>(static_cast<int>(mesh->indexBuffers[2])),
              (std::vector<uint16_t>{0, 1, 2, 1, 0, 3}));
    EXPECT_EQ(mesh->primitiveKind, 3);
    EXPECT_EQ(mesh->indexBuffer, -1);
}

TEST_F(MeshPostProcess, ColourBytesKeepTheirLowEightBits) {
    MdlNodeTriMesh* mesh = Read("trimesh",
                                " verts 3\n  0 0 0\n  1 0 0\n  0 1 0\n colors 3\n  1 1 1\n  0.5 0.5 0.5\n  1.2 0 -0.5\n"
                                " faces 1\n  0 1 2 1 0 0 0 0\n");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(BufferValues<uint8_t>(mesh->colorBuffer),
              (std::vector<uint8_t>{255, 255, 255, 255, 128, 128, 128, 255, 50, 0, 129, 255}));
}

// Tangents are expected in extra buffer 3 and their handedness, one float per vertex, in the
// scalar buffer.
TEST_F(MeshPostProcess, TangentsAndHandedness) {
    const std::string quad = " verts 4\n  0 0 0\n  1 0 0\n  1 1 0\n  0 1 0\n faces 2\n  0 1 2 1 0 1 2 0\n  0 2 3 1 0 2 3 0\n";
    struct Case {
        const char* name;
        std::string lines;
        float tangentX;
        float handedness;
    };
    // In the plain case u grows with x, so the tangent is +x. Mirroring makes u = 1 - x and turns
    // both tangent and handedness to -1. Equal texture vertices give no direction, and +x with
    // handedness 1 is expected instead. Given tangents need no texture vertices: their first three
    // values are the tangent and the fourth is the handedness.
    const Case cases[] = {
        {"plain", quad + " renderhint NormalAndSpecMapped\n tverts 4\n  0 0 0\n  1 0 0\n  1 1 0\n  0 1 0\n", 1, 1},
        {"mirrored u", quad + " renderhint NormalAndSpecMapped\n tverts 4\n  1 0 0\n  0 0 0\n  0 1 0\n  1 1 0\n", -1, -1},
        {"degenerate mapping", quad + " renderhint NormalAndSpecMapped\n tverts 4\n  0 0 0\n  0 0 0\n  0 0 0\n  0 0 0\n", 1, 1},
        {"given tangents", quad + " renderhint NormalAndSpecMapped\n tangents 4\n  0 1 0 -1\n  0 1 0 -1\n  0 1 0 -1\n  0 1 0 -1\n",
         0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MdlNodeTriMesh* mesh = Read("trimesh", c.lines);
        ASSERT_NE(mesh, nullptr);
        const std::vector<float> tangents = BufferValues<float>(mesh->extraBuffers[3]);
        const std::vector<float> handedness = BufferValues<float>(mesh->scalarBuffer);
        // Asserted, because the loop below indexes by vertexCount.
        ASSERT_EQ(tangents.size(), static_cast<size_t>(mesh->vertexCount) * 3);
        for (int i = 0; i < mesh->vertexCount; ++i) {
            EXPECT_FLOAT_EQ(tangents[3 * i], c.tangentX);
            EXPECT_FLOAT_EQ(handedness[i], c.handedness);
        }
    }
    // Without the hint a mesh without a normal-mapped material gets no tangents.
    MdlNodeTriMesh* plain = Read("trimesh", quad);
    EXPECT_EQ(plain->extraBuffers[3], -1);
    // The shared material named by the bitmap gives the hint; the mesh's own
    // hint, when set, overrides it.
    files["kr_nmmat.mtr"] = "renderhint NormalAndSpecMapped\n";
    files["kr_flatmat.mtr"] = "renderhint Normal\n";
    // Has texture vertices but no hint of its own, so only the material named by the bitmap can
    // decide whether tangents are made.
    const std::string mapped = quad + " tverts 4\n  0 0 0\n  1 0 0\n  1 1 0\n  0 1 0\n";
    EXPECT_NE(Read("trimesh", mapped + " bitmap kr_nmmat\n")->extraBuffers[3], -1);
    EXPECT_EQ(Read("trimesh", mapped + " bitmap kr_flatmat\n")->extraBuffers[3], -1);
    EXPECT_NE(Read("trimesh", mapped + " bitmap kr_flatmat\n renderhint NormalAndSpecMapped\n")->extraBuffers[3], -1);
    // Once prepared, a further run finds no post-process record and does nothing.
    plain->renderHint = 2;
    plain->PostProcess(plain);
    ComputeTangents(plain);
    EXPECT_EQ(plain->extraBuffers[3], -1);
}

// Sample row i has x = i / 3, the number of the sample, and y = i % 3, the number of the vertex,
// so a stored value tells which row it came from. 31 rows for 3 vertices make 10 whole samples
// with one row over.
TEST_F(MeshPostProcess, AnimatedMeshSamples) {
    std::string lines = " verts 3\n  0 0 0\n  1 0 0\n  0 1 0\n faces 1\n  0 1 2 1 0 0 0 0\n animverts 31\n";
    for (int i = 0; i < 31; ++i) lines += "  " + std::to_string(i / 3) + " " + std::to_string(i % 3) + " 0\n";
    auto* anim = static_cast<MdlNodeAnimMesh*>(Read("animmesh", lines));
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->vertexSampleCount, 10);
    EXPECT_EQ(anim->texCoordSampleCount, 0);  // no texture vertices to divide by
    ASSERT_NE(anim->sampledVertices, nullptr);
    // Samples are stored vertex by vertex, 10 in a row for each, while the text lists them sample
    // by sample. Vertex 1 in sample 4 is text row 4 * 3 + 1 = 13, which holds x = 4 and y = 1.
    EXPECT_EQ(anim->sampledVertices[1 * 10 + 4].x, 4.0f);
    EXPECT_EQ(anim->sampledVertices[1 * 10 + 4].y, 1.0f);
    EXPECT_EQ(anim->sampledTexCoords, nullptr);
    // The bounds take in the leftover row too: row 30 has x = 10, whereas the last whole sample
    // has x = 9.
    EXPECT_FLOAT_EQ(anim->bmax.x, 10.0f);
    EXPECT_EQ(anim->animVerts.count, 0);

    // Without vertices there is nothing to divide the rows by, so the sample count is 0. The mesh
    // still gets its one index buffer.
    auto* empty = static_cast<MdlNodeAnimMesh*>(Read("animmesh", " animverts 2\n  1 1 1\n  2 2 2\n"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->vertexSampleCount, 0);
    EXPECT_EQ(empty->vertexCount, 0);
    EXPECT_EQ(empty->indexBuffers.count, 1);
}

// Merged vertices are numbered in the order the faces first use them: 2, 1, 0 and then 3. The
// constraints have to move with them, or each weight would act on another vertex, so 10 20 30 40
// becomes 30 20 10 40.
TEST_F(MeshPostProcess, DanglyConstraintsFollowTheMergedOrder) {
    auto* dangly = static_cast<MdlNodeDanglyMesh*>(
        Read("danglymesh", " verts 4\n  0 0 0\n  1 0 0\n  1 1 0\n  0 1 0\n constraints 4\n  10\n  20\n  30\n  40\n"
                           " faces 2\n  2 1 0 1 0 0 0 0\n  0 2 3 1 0 0 0 0\n"));
    ASSERT_NE(dangly, nullptr);
    ASSERT_EQ(dangly->constraints.count, 4);
    EXPECT_EQ(std::vector<float>(dangly->constraints.begin(), dangly->constraints.end()),
              (std::vector<float>{30, 20, 10, 40}));
    EXPECT_NE(dangly->positionBuffer, -1);
    EXPECT_FLOAT_EQ(dangly->surfaceArea, 0.0f);
}

// Children are ordered by rising transparency hint, and those with equal hints, "d" and "h0", keep
// their text order. The emitter sits below "d", so the radius also has to be raised by a node
// deeper in the tree.
TEST_F(MeshPostProcess, ChildrenSortByTransparencyAndEmittersRaiseTheRadius) {
    Model* model = ReadGeometry(
        "node dummy d\n parent root\nendnode\nnode trimesh h2\n parent root\n transparencyhint 2\nendnode\n"
        "node trimesh h0\n parent root\nendnode\nnode trimesh h1\n parent root\n transparencyhint 1\nendnode\n"
        "node emitter fx\n parent d\nendnode");
    ASSERT_NE(model, nullptr);
    std::vector<std::string> order;
    for (MdlNode* child : model->root->children) order.push_back(child->name);
    EXPECT_EQ(order, (std::vector<std::string>{"d", "h0", "h1", "h2"}));
    EXPECT_FLOAT_EQ(model->radius, 40.0f);
}

// Index 9 is past the three vertices and -1 is before them. Those two faces are dropped with a
// warning, and the good face stays.
TEST_F(MeshPostProcess, BadIndicesAndMissingMirrorEntriesAreSurvived) {
    MdlNodeTriMesh* mesh = Read("trimesh", " verts 3\n  0 0 0\n  1 0 0\n  0 1 0\n faces 3\n  0 1 2 1 0 0 0 0\n"
                                           "  0 1 9 1 0 0 0 0\n  -1 1 2 1 0 0 0 0\n");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->faces.count, 1);
    EXPECT_GT(VeyModelWarningCount(), warningsBefore);
    // Only the first face has a mirror entry; the second counts as 0 and so
    // merges with nothing of the first.
    MdlNodeTriMesh* mirrored = Read("trimesh", " mirrorlist 1\n  1\n verts 4\n  0 0 0\n  1 0 0\n  1 1 0\n  0 1 0\n"
                                               " faces 2\n  0 1 2 1 0 0 0 0\n  0 2 3 1 0 0 0 0\n");
    ASSERT_NE(mirrored, nullptr);
    // The quad's diagonal would otherwise be shared and leave 4 vertices; differing mirror values
    // keep all 2 * 3 corners apart.
    EXPECT_EQ(mirrored->vertexCount, 6);
}

// Every corner has its own vertex with its own x, so nothing merges and the count stays at 32769,
// just over 32767. With one face fewer it would be 32766. The mesh object survives the refusal but
// has no vertices or buffers, and its render flag is off.
TEST_F(MeshPostProcess, MeshesBeyondSixteenBitsAreNotDrawn) {
    const int faces = 10923;  // 32769 separate corners
    std::string lines = " verts " + std::to_string(3 * faces) + "\n";
    for (int i = 0; i < 3 * faces; ++i) lines += "  " + std::to_string(i) + " " + std::to_string(i % 3) + " 0\n";
    lines += " faces " + std::to_string(faces) + "\n";
    for (int f = 0; f < faces; ++f)
        lines += "  " + std::to_string(3 * f) + " " + std::to_string(3 * f + 1) + " " + std::to_string(3 * f + 2) +
                 " 0 0 0 0 0\n";
    MdlNodeTriMesh* mesh = Read("trimesh", lines);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->render, 0);
    EXPECT_EQ(mesh->vertexCount, 0);
    EXPECT_EQ(mesh->positionBuffer, -1);
    EXPECT_EQ(mesh->indexBuffers.count, 0);
    EXPECT_GT(VeyModelWarningCount(), warningsBefore);
}

// The merges look equal vertices up through an index; they must give what the
// plain scans give: trimesh faces merge through the first earlier face sharing
// two equal corners, dangly corners with the first equal merged vertex.
TEST_F(MeshPostProcess, IndexedMergesMatchThePlainScans) {
    struct Corner {
        int position, tex;
        bool operator==(const Corner& other) const { return position == other.position && tex == other.tex; }
    };
    // Positions repeat every 7 entries and texture vertices every 5, so equal
    // data sits behind different text indices.
    const int vertexCount = 40, texCount = 30, faceCount = 120;
    // The text sets x to v % 7 and y to v % 3, so vertices 0 and 21 share a place, as do texture
    // vertices 0 and 5. A merge that compared text indices would miss such pairs.
    auto positionValue = [](int v) { return v % 7; };
    auto texValue = [](int t) { return t % 5; };
    std::string lines = " verts " + std::to_string(vertexCount) + "\n";
    for (int v = 0; v < vertexCount; ++v) lines += "  " + std::to_string(positionValue(v)) + " " + std::to_string(v % 3) + " 0\n";
    // One given normal for all vertices keeps normals out of the comparison, so position and
    // texture alone decide.
    lines += " normals " + std::to_string(vertexCount) + "\n";
    for (int v = 0; v < vertexCount; ++v) lines += "  0 0 1\n";
    lines += " tverts " + std::to_string(texCount) + "\n";
    for (int t = 0; t < texCount; ++t) lines += "  " + std::to_string(texValue(t)) + " 0 0\n";
    lines += " faces " + std::to_string(faceCount) + "\n";
    std::vector<std::array<Corner, 3>> faces;
    // The fixed seed makes each run build the same faces. Unsigned arithmetic wraps in a defined
    // way, and the upper bits are taken because the low ones of such a generator repeat quickly.
    unsigned seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(range));
    };
    for (int f = 0; f < faceCount; ++f) {
        std::array<Corner, 3> face;
        std::string indices, texIndices;
        for (Corner& corner : face) {
            corner = {next(vertexCount), next(texCount)};
            indices += std::to_string(corner.position) + " ";
            texIndices += std::to_string(corner.tex) + " ";
        }
        faces.push_back(face);
        // Three vertex indices, smoothing group 1, three texture indices and the surface number,
        // in the order the face line is read.
        lines += "  " + indices + "1 " + texIndices + "0\n";
    }
    // A corner's merged data: its position row (x from the value, y from v % 3) and texture value.
    auto data = [&](const Corner& c) { return std::array<int, 3>{positionValue(c.position), c.position % 3, texValue(c.tex)}; };

    // Plain trimesh scan.
    std::vector<std::array<int, 3>> merged;
    // Holds every face, also those left out of the expected indices later, because later faces may
    // still merge through them.
    std::vector<std::array<int, 3>> faceIndices;
    for (int f = 0; f < faceCount; ++f) {
        std::array<int, 3> found{-1, -1, -1};
        // Earlier faces are tried in rising order and the first with two hits wins, even if a
        // later one would match all three corners.
        for (int g = 0; g < f; ++g) {
            std::array<int, 3> hits{-1, -1, -1};
            int count = 0;
            for (int c = 0; c < 3; ++c) {
                // Takes the first matching corner of face g, so two equal corners of the new face
                // end up on one merged vertex.
                for (int k = 0; k < 3 && hits[c] == -1; ++k)
                    if (merged[faceIndices[g][k]] == data(faces[f][c])) hits[c] = faceIndices[g][k];
                if (hits[c] != -1) ++count;
            }
            // A single hit is not enough, and hits from different faces are never combined.
            if (count >= 2) {
                found = hits;
                break;
            }
        }
        std::array<int, 3> indices;
        for (int c = 0; c < 3; ++c) {
            if (found[c] != -1) {
                indices[c] = found[c];
            } else {
                // A corner without a hit is appended without searching the merged list, so equal
                // vertices can occur more than once; the dangly scan below differs in this.
                indices[c] = static_cast<int>(merged.size());
                merged.push_back(data(faces[f][c]));
            }
        }
        faceIndices.push_back(indices);
    }
    std::vector<uint16_t> expected;
    // Faces with a repeated index are left out, as a trimesh drops them. The vertices they added
    // stay in merged and count towards vertexCount.
    for (const auto& indices : faceIndices)
        if (indices[0] != indices[1] && indices[1] != indices[2] && indices[0] != indices[2])
            for (int index : indices) expected.push_back(static_cast<uint16_t>(index));
    MdlNodeTriMesh* mesh = Read("trimesh", lines);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount, static_cast<int>(merged.size()));
    EXPECT_EQ(BufferValues<uint16_t>(static_cast<int>(mesh->indexBuffers[0])), expected);

    // Plain dangly scan: every corner against every merged vertex.
    std::vector<std::array<int, 3>> danglyMerged;
    std::vector<uint16_t> danglyExpected;
    // Here each corner is looked up alone, in the whole list, and the first equal vertex is used.
    // No face is dropped, so all 120 * 3 = 360 indices are expected.
    for (const auto& face : faces) {
        for (const Corner& corner : face) {
            int index = -1;
            for (size_t i = 0; i < danglyMerged.size() && index == -1; ++i)
                if (danglyMerged[i] == data(corner)) index = static_cast<int>(i);
            if (index == -1) {
                index = static_cast<int>(danglyMerged.size());
                danglyMerged.push_back(data(corner));
            }
            danglyExpected.push_back(static_cast<uint16_t>(index));
        }
    }
    // Read from the same text as the trimesh, so only the mesh kind accounts for the different
    // result.
    MdlNodeTriMesh* dangly = Read("danglymesh", lines);
    ASSERT_NE(dangly, nullptr);
    EXPECT_EQ(BufferValues<uint16_t>(static_cast<int>(dangly->indexBuffers[0])), danglyExpected);
}

// Each key row holds a time and three coordinates, so 70000 rows make 280000 values, more than a
// sixteen-bit index can reach. That controller is dropped whole, and the single position before it
// stays.
TEST_F(MeshPostProcess, ControllerDataBeyondSixteenBitsIsDropped) {
    std::string lines = " position 1 2 3\n positionkey 70000\n";
    for (int i = 0; i < 70000; ++i) lines += "  0 1 2 3\n";
    Model* model = ReadGeometry("node dummy n\n parent root\n" + lines + "endnode");
    ASSERT_NE(model, nullptr);
    MdlNode* node = Node(model, "n");
    EXPECT_EQ(node->controllers.count, 1);
    // One time and the three values of the plain position.
    EXPECT_EQ(node->controllerData.count, 4);
}

}  // namespace
