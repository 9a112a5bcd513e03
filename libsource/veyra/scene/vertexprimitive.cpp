/*
 * Routes a mesh part's buffers to the vertex arrays used for drawing it. Bind settles the vertex
 * colour array and then calls the virtual SetupArrays, where the flat version binds the mesh
 * node's buffers and the skinned version adds bone weights and indices on top. Dangly and animated
 * primitives own extra position buffers, filled from the node when they are built and again on
 * each Update, and the flat version finds them through AsDangly and AsAnim. A buffer number of -1
 * means the buffer does not exist.
 */
#include "veyra/scene/vertexprimitive.h"

#include <cstring>

#include "veyra/model/modeldata.h"
#include "veyra/render/material.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

namespace {

// Vertex array codes of the render API.
enum VertexArray : int {
    kArrayTexCoord0 = 0,
    kArrayNormal = 4,
    kArrayColor = 5,
    kArrayCustomColor = 6,
    kArrayPosition = 7,
    kArrayWeight = 8,
    kArrayBoneIndex = 9,
    kArrayTangent = 10,
    kArrayHandedness = 11,
    kArrayStaticLightDir = 12,
};

// The mesh node's tangents; its handedness is the scalar buffer and its
// custom colours the colour buffer.
constexpr int kTangentBuffer = 3;

// Lock flags: write, and read the CPU copy of a node buffer without uploading it.
constexpr int kLockWrite = 1;
constexpr int kLockReadCpuOnly = 24;

int VertexCount(const MdlNodeTriMesh* mesh) { return mesh != nullptr && mesh->vertexCount > 0 ? mesh->vertexCount : 0; }

// Copies count values of `size` bytes from a node buffer into a dynamic one.
void CopyBuffer(int source, int target, int bytes) {
    // Both buffers are locked before either pointer is tested, and both unlocks run whatever the
    // outcome, so a failed lock skips the copy but leaves the lock calls paired.
    auto* to = static_cast<uint8_t*>(veyBufferLock(target, 0, 0, kLockWrite));
    const auto* from = static_cast<const uint8_t*>(veyBufferLock(source, 0, 0, kLockReadCpuOnly));
    if (to != nullptr && from != nullptr) {
        // The copy is cut to the smaller buffer. For 100 positions the caller asks for 1200 bytes;
        // if the source holds 960, only 960 are copied and the rest of the target stays as it was.
        const int available = veyBufferGetSize(source) < veyBufferGetSize(target) ? veyBufferGetSize(source)
                                                                                 : veyBufferGetSize(target);
        std::memcpy(to, from, static_cast<size_t>(bytes < available ? bytes : available));
    }
    veyBufferUnlock(target);
    veyBufferUnlock(source);
}

}  // namespace

// A null part gives a null meshNode, which is why the methods below test meshNode before they use
// it.
VertexPrimitive::VertexPrimitive(PartTriMesh* owningPart)
    : meshNode(owningPart != nullptr ? MdlNode::AsTriMesh(owningPart->node) : nullptr), part(owningPart) {}

void VertexPrimitive::Bind() {
    if (part != nullptr && part->ownsBuffer != 0 && PreferredLightObject == nullptr)
        veyEnableVertexArray(kArrayColor);
    else
        veyDisableVertexArray(kArrayColor);
    // The derived class's SetupArrays runs after the colour array has been switched above, so what
    // it enables or disables has the last word.
    SetupArrays();
    dirty = 0;
}

VertexPrimitiveFlat::VertexPrimitiveFlat(PartTriMesh* owningPart) : VertexPrimitive(owningPart) {
    MdlNodeTriMesh* mesh = meshNode;
    Material* material = owningPart != nullptr ? owningPart->material : nullptr;
    // A tangent slot is created only for a mesh with vertices whose material has a bump map and
    // whose node has tangents, handedness and normals. In all other cases tangentSlot stays -1.
    if (VertexCount(mesh) > 0 && material != nullptr && material->HasBumpMap() && mesh->extraBuffers[kTangentBuffer] != -1 &&
        mesh->scalarBuffer != -1 && mesh->normalBuffer != -1)
        tangentSlot = veyBufferCreateSmall();
}

VertexPrimitiveFlat::~VertexPrimitiveFlat() { veyBufferFree(tangentSlot); }

void VertexPrimitiveFlat::CreateTangentBuffer() { veyReservedCall20(&tangentSlot, meshNode, this); }
void VertexPrimitiveFlat::UpdateTangentBuffer() { veyReservedCall21(&tangentSlot, meshNode, this); }
void VertexPrimitiveFlat::ReleaseTangentBuffer() { veyReservedCall22(&tangentSlot, meshNode, this); }

// The first argument of each pointer call is the byte stride of one vertex: 12 for three floats, 8
// for two texture coordinates, 4 for a packed colour or a single handedness value.
void VertexPrimitiveFlat::SetupArrays() {
    MdlNodeTriMesh* mesh = meshNode;
    if (mesh == nullptr || part == nullptr) return;
    if (part->ownsBuffer == 1) {
        veyColorPointer(4, part->ownedBuffer);
        veyEnableVertexArray(kArrayColor);
    }
    if (part->extraBuffer != -1) {
        veyStaticLightDirPointer(12, part->extraBuffer);
        veyEnableVertexArray(kArrayStaticLightDir);
    }
    MdlNodeTriMesh::UploadBuffers(mesh);
    for (int set = 1; set <= 3; ++set) {
        if (mesh->texCoordBuffers[set] == -1) continue;
        // The texture unit has to be selected before its coordinate pointer is set, because the
        // pointer goes to the active unit. Set 0 is handled after sets 1 to 3, so unit 0 is the
        // active one on return.
        veyClientActiveTexture(set);
        veyTexCoordPointer(8, mesh->texCoordBuffers[set]);
        veyEnableVertexArray(kArrayTexCoord0 + set);
    }
    VertexPrimitiveAnim* anim = AsAnim();
    // An animated primitive's coordinate buffer is used even when it is -1, which disables the
    // array of unit 0. Positions differ: there a -1 falls back to the node's buffer.
    const int texCoords = anim != nullptr ? anim->texCoordBuffer : mesh->texCoordBuffers[0];
    veyClientActiveTexture(0);
    if (texCoords != -1) {
        veyTexCoordPointer(8, texCoords);
        veyEnableVertexArray(kArrayTexCoord0);
    } else {
        veyDisableVertexArray(kArrayTexCoord0);
    }
    if (mesh->colorBuffer != -1) {
        veyCustomColorPointer(4, mesh->colorBuffer);
        veyEnableVertexArray(kArrayCustomColor);
    }
    if (mesh->normalBuffer != -1) {
        veyNormalPointer(12, mesh->normalBuffer);
        veyEnableVertexArray(kArrayNormal);
    }
    if (mesh->extraBuffers[kTangentBuffer] != -1 && mesh->scalarBuffer != -1) {
        veyTangentPointer(12, mesh->extraBuffers[kTangentBuffer]);
        veyEnableVertexArray(kArrayTangent);
        veyHandednessPointer(4, mesh->scalarBuffer);
        veyEnableVertexArray(kArrayHandedness);
    }
    // Starts from the node's shared positions and replaces them with the per-object buffer of an
    // animated or dangly primitive, so that two objects sharing one node can have different
    // shapes.
    int positions = mesh->positionBuffer;
    if (anim != nullptr && anim->positionBuffer != -1) positions = anim->positionBuffer;
    if (VertexPrimitiveDangly* dangly = AsDangly(); dangly != nullptr && dangly->positionBuffer != -1)
        positions = dangly->positionBuffer;
    if (positions != -1) {
        veyPositionPointer(12, positions);
        veyEnableVertexArray(kArrayPosition);
    }
}

VertexPrimitiveSkinned::VertexPrimitiveSkinned(PartTriMesh* skinPart) : VertexPrimitiveFlat(skinPart) {}

void VertexPrimitiveSkinned::SetupArrays() {
    // The flat setup comes first because skinning only adds two attributes; positions, normals and
    // texture coordinates are still the node's.
    VertexPrimitiveFlat::SetupArrays();
    MdlNodeSkin* skin = MdlNode::AsSkin(part != nullptr ? part->node : nullptr);
    veyEnableVertexArray(kArrayBoneIndex);
    veyEnableVertexArray(kArrayWeight);
    if (skin == nullptr) return;
    veyWeightPointer(16, skin->boneWeightBuffer);
    veyIndexPointer(8, skin->boneIndexBuffer);
}

VertexPrimitiveDangly::VertexPrimitiveDangly(PartTriMesh* owningPart) : VertexPrimitiveFlat(owningPart) {
    const int vertices = VertexCount(meshNode);
    // Twelve bytes a vertex, the stride SetupArrays uses for positions. The size must stay in step
    // with the byte count in Update.
    veyBufferCreate(0, vertices * 12, 0, 0, &positionBuffer);
    isStatic = 0;
    // During construction a virtual call reaches the version of the class being built, so this
    // runs the dangly Update and gives the new buffer its rest positions.
    Update();
    // At least one element is allocated, even for a mesh without vertices, and the trailing
    // parentheses value-initialise each entry.
    state = new Vector[vertices > 0 ? vertices : 1]();
}

VertexPrimitiveDangly::~VertexPrimitiveDangly() {
    veyBufferFree(positionBuffer);
    delete[] state;
}

void VertexPrimitiveDangly::Update() {
    if (meshNode == nullptr) return;
    CopyBuffer(meshNode->positionBuffer, positionBuffer, VertexCount(meshNode) * 12);
}

VertexPrimitiveAnim::VertexPrimitiveAnim(PartTriMesh* owningPart) : VertexPrimitiveFlat(owningPart) {
    const int vertices = VertexCount(meshNode);
    veyBufferCreate(0, vertices * 12, 0, 0, &positionBuffer);
    veyBufferCreate(0, vertices * 8, 0, 0, &texCoordBuffer);
    Update();
    isStatic = 0;
}

VertexPrimitiveAnim::~VertexPrimitiveAnim() {
    veyBufferFree(positionBuffer);
    veyBufferFree(texCoordBuffer);
}

// Overwrites both dynamic buffers with the node's data, so any animated values written to them
// before are lost.
void VertexPrimitiveAnim::Update() {
    if (meshNode == nullptr) return;
    const int vertices = VertexCount(meshNode);
    CopyBuffer(meshNode->positionBuffer, positionBuffer, vertices * 12);
    CopyBuffer(meshNode->texCoordBuffers[0], texCoordBuffer, vertices * 8);
}
