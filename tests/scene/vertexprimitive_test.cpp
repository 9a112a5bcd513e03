// Vertex primitives on llvmpipe: the attribute arrays and buffers a Bind
// leaves in the GL for each kind of mesh part.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "scenetestsupport.h"
#include "support/rendertestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/bufferpool_internal.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/vertexprimitive.h"

namespace {

// GL attribute locations of the render API's array codes.
constexpr GLuint kLocation[] = {1, 10, 11, 12, 7, 2, 3, 0, 9, 8, 4, 5, 6};

// Models reach the loader as text held in files_, and the static helpers read back from GL what
// Bind left there, taking the render API's array codes and not GL locations.
class VertexPrimitives : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The hook gets the map's address while it is still empty; Make adds the model texts
        // afterwards.
        scenetest::InstallModelHook(&files_);
    }
    void TearDown() override {
        // Objects and models go first, while the hook and the render fixture they were created
        // under still stand; the rest is undone in reverse order of SetUp.
        scenetest::FreeAllObjectsAndModels();
        scenetest::RemoveModelHook();
        RenderFixture::TearDown();
    }

    // The text has to be in files_ under name + ".mdl" before the object is created by its bare
    // name. The result can be null, so callers assert on it.
    Gob* Make(const std::string& name, const std::string& body) {
        files_[name + ".mdl"] = scenetest::ModelText(name, body);
        return VeyObjectCreate(name.c_str(), nullptr, nullptr);
    }

    static bool Enabled(int array) {
        GLint enabled = 0;
        // The code is an index into kLocation: code 7 asks for location 0, code 0 for location 1.
        glGetVertexAttribiv(kLocation[array], GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        return enabled != 0;
    }
    static GLuint BoundName(int array) {
        GLint name = 0;
        // This is the buffer recorded when the attribute pointer was set, not the current
        // GL_ARRAY_BUFFER binding, and switching the array off does not clear it.
        glGetVertexAttribiv(kLocation[array], GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &name);
        return static_cast<GLuint>(name);
    }
    static GLuint GLNameOf(int handle) {
        bufferpool::EntryView view;
        // Gives 0 both when the pool does not know the handle and when the entry has no GL buffer,
        // so two failed lookups compare equal.
        return bufferpool::Get(handle, view) ? view.glName : 0;
    }

    std::map<std::string, std::string> files_;
};

// One triangle with one set of texture coordinates. The parent has to be the model's own name as
// passed to Make, and extra must consist of whole lines, since it lands just before endnode.
std::string Mesh(const std::string& kind, const std::string& parent, const std::string& extra = "") {
    return "node " + kind + " m\n  parent " + parent +
           "\n  verts 3\n    0 0 0\n    1 0 0\n    0 1 0\n  tverts 3\n    0 0 0\n    1 0 0\n    0 1 0\n"
           "  faces 1\n    0 1 2 1 0 1 2 1\n" + extra + "endnode\n";
}

TEST_F(VertexPrimitives, StaticMeshFeedsTheNodesBuffers) {
    const std::string extra = "  tverts1 3\n    0 0 0\n    0.5 0 0\n    0 0.5 0\n";
    Gob* object = Make("v_flat", Mesh("trimesh", "v_flat", extra));
    ASSERT_NE(object, nullptr);
    PartTriMesh* part = object->FindPart("m")->AsTriMesh();
    ASSERT_NE(part->vertexPrimitive, nullptr);
    VertexPrimitive* primitive = part->vertexPrimitive;
    ASSERT_NE(primitive->AsFlat(), nullptr);
    EXPECT_EQ(primitive->AsAnim(), nullptr);
    EXPECT_EQ(primitive->AsFlat()->tangentSlot, -1);  // no bump map
    EXPECT_EQ(primitive->isStatic, 1);
    MdlNodeTriMesh* node = MdlNode::AsTriMesh(part->node);
    // Marked dirty by hand so that the zero read after Bind shows that Bind cleared the flag.
    primitive->MarkDirty();
    primitive->Bind();
    EXPECT_EQ(primitive->dirty, 0);
    // Codes 7, 4, 0 and 1 must come from the node's own buffers; code 1 has one because the model
    // text adds tverts1. The -1 rows check that Bind leaves those arrays off.
    const struct {
        int array;
        int buffer;  // -1: switched off
    } expected[] = {
        {7, node->positionBuffer}, {4, node->normalBuffer}, {0, node->texCoordBuffers[0]},
        {1, node->texCoordBuffers[1]}, {2, -1}, {3, -1}, {5, -1}, {8, -1}, {9, -1},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.array);
        EXPECT_EQ(Enabled(e.array), e.buffer != -1);
        if (e.buffer != -1) {
            // Without this check a buffer that never reached GL would pass the next line as 0 ==
            // 0.
            EXPECT_NE(GLNameOf(e.buffer), 0u);
            EXPECT_EQ(BoundName(e.array), GLNameOf(e.buffer));
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VertexPrimitives, AnimatedMeshDrawsItsOwnPositionsAndTextureCoordinates) {
    const std::string extra = "  animverts 3\n    0 0 0\n    1 0 0\n    0 1 0\n  sampleperiod 1\n";
    Gob* object = Make("v_anim", Mesh("animmesh", "v_anim", extra));
    ASSERT_NE(object, nullptr);
    PartTriMesh* part = object->FindPart("m")->AsTriMesh();
    VertexPrimitiveAnim* anim = part->vertexPrimitive->AsAnim();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->isStatic, 0);
    MdlNodeTriMesh* node = MdlNode::AsTriMesh(part->node);
    // Positions take three floats (12 bytes) a vertex and texture coordinates two (8 bytes), so
    // the three vertices need 36 and 24 bytes.
    ASSERT_EQ(veyBufferGetSize(anim->positionBuffer), node->vertexCount * 12);
    ASSERT_EQ(veyBufferGetSize(anim->texCoordBuffer), node->vertexCount * 8);
    anim->Bind();
    EXPECT_TRUE(Enabled(7));
    EXPECT_EQ(BoundName(7), GLNameOf(anim->positionBuffer));
    EXPECT_TRUE(Enabled(0));
    EXPECT_EQ(BoundName(0), GLNameOf(anim->texCoordBuffer));
    EXPECT_EQ(GLNameOf(node->positionBuffer), 0u);  // the node's positions stay on the CPU
    // The copies hold the node's values.
    const auto* copied = static_cast<const float*>(veyBufferLock(anim->positionBuffer, 0, 0, 24));
    const auto* original = static_cast<const float*>(veyBufferLock(node->positionBuffer, 0, 0, 24));
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(original, nullptr);
    // Nine floats compared exactly: the values are copied, not computed, so no tolerance is due.
    for (int i = 0; i < node->vertexCount * 3; ++i) EXPECT_EQ(copied[i], original[i]) << i;
    veyBufferUnlock(anim->positionBuffer);
    veyBufferUnlock(node->positionBuffer);
}

TEST_F(VertexPrimitives, DanglyMeshDrawsItsOwnPositions) {
    const std::string extra = "  constraints 3\n    0\n    1\n    2\n";
    Gob* object = Make("v_dangly", Mesh("danglymesh", "v_dangly", extra));
    ASSERT_NE(object, nullptr);
    PartTriMesh* part = object->FindPart("m")->AsTriMesh();
    VertexPrimitiveDangly* dangly = part->vertexPrimitive->AsDangly();
    ASSERT_NE(dangly, nullptr);
    MdlNodeTriMesh* node = MdlNode::AsTriMesh(part->node);
    // The per-vertex state starts at zero, before any simulation step has run.
    for (int i = 0; i < node->vertexCount; ++i) EXPECT_EQ(dangly->state[i], Vector{});
    dangly->Bind();
    EXPECT_EQ(BoundName(7), GLNameOf(dangly->positionBuffer));
    // Unlike the animated mesh, the dangly one replaces only the positions; its texture
    // coordinates still come from the node.
    EXPECT_EQ(BoundName(0), GLNameOf(node->texCoordBuffers[0]));
}

TEST_F(VertexPrimitives, SkinnedMeshAddsWeightsAndBoneIndices) {
    const std::string extra = "  weights 3\n    root 1\n    root 1\n    root 1\n";
    Gob* object = Make("v_skin", Mesh("skin", "v_skin", extra));
    ASSERT_NE(object, nullptr);
    PartTriMesh* part = object->FindPart("m")->AsTriMesh();
    ASSERT_NE(part->vertexPrimitive->AsSkinned(), nullptr);
    MdlNodeSkin* skin = MdlNode::AsSkin(part->node);
    part->vertexPrimitive->Bind();
    EXPECT_TRUE(Enabled(8));
    EXPECT_TRUE(Enabled(9));
    EXPECT_EQ(BoundName(8), GLNameOf(skin->boneWeightBuffer));
    EXPECT_EQ(BoundName(9), GLNameOf(skin->boneIndexBuffer));
    // Positions stay the node's shared ones, so skinning shows up in the GL only as the two extra
    // arrays.
    EXPECT_EQ(BoundName(7), GLNameOf(skin->positionBuffer));
}

TEST_F(VertexPrimitives, OwnVertexColoursStayOnWhileALightObjectIsPreferred) {
    Gob* object = Make("v_colour", Mesh("trimesh", "v_colour"));
    ASSERT_NE(object, nullptr);
    PartTriMesh* part = object->FindPart("m")->AsTriMesh();
    // Four bytes for each of the three vertices. The colours are never written, because the test
    // looks at which buffer is bound and not at its contents.
    veyBufferCreate(0, 3 * 4, 0, 0, &part->ownedBuffer);
    void* colours = veyBufferLock(part->ownedBuffer, 0, 0, 1);
    ASSERT_NE(colours, nullptr);
    veyBufferUnlock(part->ownedBuffer);
    part->ownsBuffer = 1;
    PreferredLightObject = object;
    part->vertexPrimitive->Bind();
    // Cleared right after the Bind, so that no later code sees a global pointing at an object that
    // TearDown frees.
    PreferredLightObject = nullptr;
    EXPECT_TRUE(Enabled(5));
    EXPECT_EQ(BoundName(5), GLNameOf(part->ownedBuffer));
    // Only the flag changes; the buffer handle stays valid. The second Bind therefore has to
    // switch off the array that the first one left on.
    part->ownsBuffer = 0;
    part->vertexPrimitive->Bind();
    EXPECT_FALSE(Enabled(5));
    part->ownsBuffer = 1;  // the part frees it
}

}  // namespace
