#pragma once

// Vertex primitives: which buffers of a mesh part's node feed which vertex
// attribute when the part is drawn, and, for meshes whose vertices move per
// object, the per-object dynamic buffers that replace the node's positions.

#include <cstdint>

#include "veymath/vector.h"

struct MdlNodeTriMesh;
struct PartTriMesh;
class VertexPrimitiveFlat;
class VertexPrimitiveSkinned;
class VertexPrimitiveAnim;
class VertexPrimitiveDangly;

class VertexPrimitive {
public:
    explicit VertexPrimitive(PartTriMesh* owningPart);
    virtual ~VertexPrimitive() = default;
    VertexPrimitive(const VertexPrimitive&) = delete;
    VertexPrimitive& operator=(const VertexPrimitive&) = delete;

    virtual VertexPrimitiveFlat* AsFlat() { return nullptr; }
    virtual VertexPrimitiveSkinned* AsSkinned() { return nullptr; }
    virtual VertexPrimitiveAnim* AsAnim() { return nullptr; }
    virtual VertexPrimitiveDangly* AsDangly() { return nullptr; }
    // Refreshes the dynamic buffers from the node.
    virtual void Update() = 0;
    virtual void Prepare() {}
    // Sets up the vertex arrays for a draw.
    virtual void Bind();
    virtual void SetupArrays() = 0;
    // The mesh's vertex colours changed.
    virtual void OnVertexColorsChanged() {}
    // Its colour buffers were created or freed.
    virtual void MarkDirty() { dirty = 1; }

    MdlNodeTriMesh* meshNode = nullptr;
    PartTriMesh* part = nullptr;
    int vertexWordCount = 0;
    int isStatic = 1;
    uint8_t dirty = 0;
};

class VertexPrimitiveFlat : public VertexPrimitive {
public:
    explicit VertexPrimitiveFlat(PartTriMesh* owningPart);
    ~VertexPrimitiveFlat() override;

    VertexPrimitiveFlat* AsFlat() override { return this; }
    void Update() override {}
    void SetupArrays() override;
    virtual void CreateTangentBuffer();
    virtual void UpdateTangentBuffer();
    virtual void ReleaseTangentBuffer();
    // Draws the node's index batches with the part's render hint.
    void DrawBatches();
    // Draws the batches with the environment texture (the object's, else the
    // material's) on the environment unit.
    void DrawEnvironmentMapped();

    int tangentSlot = -1;
};

class VertexPrimitiveSkinned : public VertexPrimitiveFlat {
public:
    explicit VertexPrimitiveSkinned(PartTriMesh* skinPart);
    VertexPrimitiveSkinned* AsSkinned() override { return this; }
    void SetupArrays() override;
};

class VertexPrimitiveDangly : public VertexPrimitiveFlat {
public:
    explicit VertexPrimitiveDangly(PartTriMesh* owningPart);
    ~VertexPrimitiveDangly() override;

    VertexPrimitiveDangly* AsDangly() override { return this; }
    void Update() override;

    int positionBuffer = -1;
    Vector* state = nullptr;  // one per vertex, owned
};

class VertexPrimitiveAnim : public VertexPrimitiveFlat {
public:
    explicit VertexPrimitiveAnim(PartTriMesh* owningPart);
    ~VertexPrimitiveAnim() override;

    VertexPrimitiveAnim* AsAnim() override { return this; }
    void Update() override;

    int positionBuffer = -1;
    int texCoordBuffer = -1;
};
