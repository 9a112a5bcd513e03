#pragma once

// Render parts: one part per model node of an engine object's render tree,
// holding the node's current local transform, with one kind per node kind.
// Animation writes into parts through the controller field table.

#include <cstdint>

#include "veylist/list.h"
#include "veylist/safepointer.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

struct MdlNode;
class CVeyObject;
struct Gob;
struct Part;
struct PartLight;
struct PartCamera;
struct PartTriMesh;
struct PartAnimMesh;
struct PartEmitter;
struct PartReference;
struct PartProjection;
struct PartShadow;
struct PartBeam;
struct PartAABB;
struct PartDanglyMesh;
struct PartSkin;
struct PartTrigger;
struct TileData;
struct CHitInfo;
struct ShadowCast;
struct CVeyShadowData;
class Material;
class VertexPrimitive;

// The part interface the editor holds.
class CVeyPart {
public:
    virtual ~CVeyPart() = default;
    virtual const char* GetName() = 0;
    virtual void WorldToLocal(Vector* point, Quaternion* orientation) = 0;
    virtual void GetWorldTransform(Vector* position, Quaternion* orientation) = 0;
    virtual List<Part*>* GetChildren() = 0;
    virtual Part* GetParent() = 0;
    virtual Gob* GetGob() = 0;
    // Start and end in the parent's frame; the deepest part hit last, or null.
    virtual Part* HitTest(Vector start, Vector end, Vector* hit, CHitInfo* info, float factor) = 0;
};

// Where a controller's values land in a part: `count` floats at `values`;
// orientations are stored (w, x, y, z). Empty for an unknown code or a value
// count that does not fit the field.
struct ControllerField {
    float* values = nullptr;
    int count = 0;
    bool orientation = false;
    // A one-byte field instead: the value is clamped to 0..255 into it.
    uint8_t* byteValue = nullptr;
    explicit operator bool() const { return values != nullptr || byteValue != nullptr; }
};

// Controller codes of the model formats (the emitter's own are in emitter.h).
inline constexpr uint32_t kControllerCodePosition = 8;
inline constexpr uint32_t kControllerCodeOrientation = 20;
inline constexpr uint32_t kControllerCodeScale = 36;
inline constexpr uint32_t kControllerCodeColor = 76;
inline constexpr uint32_t kControllerCodeRadius = 88;
inline constexpr uint32_t kControllerCodeShadowRadius = 96;
inline constexpr uint32_t kControllerCodeVerticalDisplacement = 100;
inline constexpr uint32_t kControllerCodeSelfIllumColor = 100;
inline constexpr uint32_t kControllerCodeAlpha = 128;
inline constexpr uint32_t kControllerCodeMultiplier = 140;

struct Part : CVeyPart {
    Part(MdlNode* partNode, Gob* partOwner);
    ~Part() override;
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    // Slots 1 to 7.
    const char* GetName() override;
    void WorldToLocal(Vector* point, Quaternion* orientation) override;
    void GetWorldTransform(Vector* position, Quaternion* orientation) override;
    List<Part*>* GetChildren() override { return &children; }
    Part* GetParent() override { return parent; }
    Gob* GetGob() override { return owner; }
    Part* HitTest(Vector start, Vector end, Vector* hit, CHitInfo* info, float factor) override;

    // Slots 8 to 30.
    virtual int HitTestGeometry(Vector* start, Vector* end, Vector* hit, CHitInfo* info, float factor);
    virtual PartLight* AsLight() { return nullptr; }
    virtual PartCamera* AsCamera() { return nullptr; }
    virtual PartTriMesh* AsTriMesh() { return nullptr; }
    virtual PartAnimMesh* AsAnimMesh() { return nullptr; }
    virtual PartEmitter* AsEmitter() { return nullptr; }
    virtual PartReference* AsReference() { return nullptr; }
    virtual PartProjection* AsProjection() { return nullptr; }
    virtual PartShadow* AsShadow() { return nullptr; }
    virtual PartBeam* AsBeam() { return nullptr; }
    virtual PartAABB* AsAABB() { return nullptr; }
    virtual PartDanglyMesh* AsDanglyMesh() { return nullptr; }
    virtual PartSkin* AsSkin() { return nullptr; }
    virtual PartTrigger* AsTrigger() { return nullptr; }
    virtual Part* AsDummy() { return this; }
    // Render hooks: the shadow volume a mesh casts from a light, the colour
    // state a part sets before it draws, and the draw itself.
    virtual void CastShadowVolume(const ShadowCast& cast) { (void)cast; }
    virtual void ApplyLitState() {}
    virtual void Draw() {}
    virtual void Simulate(float seconds);
    virtual void Bind(Part* root);
    virtual Vector GetDisplacement() { return {}; }
    virtual void AccumulateBounds(Vector* min, Vector* max, float factor);
    virtual void GetBoundingSphere(Vector* centre, float* radius);

    // The field a controller code names on this kind of part.
    ControllerField FindControllerField(uint32_t code, int valueCount);
    // The kind's own codes, beyond position, orientation and scale.
    virtual ControllerField FindKindControllerField(uint32_t code, int valueCount);

    MdlNode* node = nullptr;
    Vector position;
    Quaternion orientation;
    float scale = 1.0f;
    int nodeIndex = 0;
    uint8_t visible = 1;
    List<Part*> children;  // owned
    Part* parent = nullptr;
    Gob* owner = nullptr;
    Material* material = nullptr;  // owned
    int manualTransform = 0;
};

// Merges sphere (c2, r2) into (c1, r1).
void MergeSpheres(Vector* c1, float* r1, const Vector& c2, float r2);

struct PartTriMesh : Part {
    PartTriMesh(MdlNode* partNode, Gob* partOwner);
    ~PartTriMesh() override;

    int HitTestGeometry(Vector* start, Vector* end, Vector* hit, CHitInfo* info, float factor) override;
    PartTriMesh* AsTriMesh() override { return this; }
    Part* AsDummy() override { return nullptr; }
    void CastShadowVolume(const ShadowCast& cast) override;
    void ApplyLitState() override;
    void Draw() override;
    void GetBoundingSphere(Vector* centre, float* radius) override;
    ControllerField FindKindControllerField(uint32_t code, int valueCount) override;

    // Slots 31 to 39.
    // The colour state of the static-geometry pass.
    virtual void ApplyStaticState();
    virtual void SetTextureRotation(float angle) { textureRotation = angle; }
    // True when the local position lies closer than distance + 2 to the point.
    virtual bool IsNear(float x, float y, float z, float distance);
    virtual float GetTextureRotation() { return textureRotation; }
    virtual void PushTextureRotation();
    virtual void PopTextureRotation();
    // Only for a part without owner, whose transform the object walk does not apply.
    virtual void PushLocalTransform();
    virtual void PopLocalTransform();
    // Turns the marked vertices into near and far points; returns how many were marked.
    virtual int ExtrudeSilhouette(const ShadowCast& cast, const uint8_t* marked, CVeyShadowData* collector,
                                  int* numbers);
    // The cast into a collector (null: the scene's shadow batch); the number of silhouette edges.
    int CastShadowVolumeInto(const ShadowCast& cast, CVeyShadowData* collector);

    Vector worldBoundsMin;
    Vector worldBoundsMax;
    Vector selfIllumColor;
    VertexPrimitive* vertexPrimitive = nullptr;  // owned
    int ownedBuffer = -1;   // the part's own vertex-colour buffer (4 bytes a vertex)
    uint8_t ownsBuffer = 0; // vertex-colour mode: 0 none, 1 the own buffer
    uint8_t fogEnabled = 1;
    uint8_t renderEnabled = 1;
    TileData* tile = nullptr;
    float alpha = 1.0f;
    int tileFade = 0;
    int extraBuffer = -1;   // static-light directions, three floats a vertex
    int serial = 0;
    float textureRotation = 0.0f;
};

struct PartAnimMesh : PartTriMesh {
    using PartTriMesh::PartTriMesh;
    PartAnimMesh* AsAnimMesh() override { return this; }
    int HitTestGeometry(Vector* start, Vector* end, Vector* hit, CHitInfo* info, float factor) override;
    void Draw() override;
};

struct PartSkin : PartTriMesh {
    using PartTriMesh::PartTriMesh;
    PartSkin* AsSkin() override { return this; }
    void Draw() override;
    void Bind(Part* root) override;
};

struct PartDanglyMesh : PartTriMesh {
    using PartTriMesh::PartTriMesh;
    PartDanglyMesh* AsDanglyMesh() override { return this; }
    void Simulate(float seconds) override;
    Vector GetDisplacement() override { return {}; }

    Vector lastWorldPosition;
    Quaternion lastWorldOrientation;
};

struct PartAABB : PartTriMesh {
    using PartTriMesh::PartTriMesh;
    PartAABB* AsAABB() override { return this; }
    int HitTestGeometry(Vector* start, Vector* end, Vector* hit, CHitInfo* info, float factor) override;
    void Draw() override;
};

// The node of a converted skin is a plain mesh node whose extra buffer
// kConvertedSkinNodeNumbers holds, per vertex, the number of the model node
// (in depth-first model order) it came from.
using MdlNodeConvertedSkin = struct MdlNodeTriMesh;
inline constexpr int kConvertedSkinNodeNumbers = 4;

struct PartConvertedSkin : PartTriMesh {
    using PartTriMesh::PartTriMesh;
    void Draw() override;
};

struct PartLight : Part {
    PartLight(MdlNode* partNode, Gob* partOwner);
    // Leaves its owner's light list.
    ~PartLight() override;

    PartLight* AsLight() override { return this; }
    Part* AsDummy() override { return nullptr; }
    void ApplyLitState() override;
    ControllerField FindKindControllerField(uint32_t code, int valueCount) override;

    Vector color;
    float radius = 0.0f;
    int shadow = 0;
    float shadowRadius = -1.0f;
    float verticalDisplacement = 0.0f;
    int ambientOnly = 0;
    int affectDynamic = 0;
    int isDynamic = 0;
    int priority = 0;
    float weight = 0.0f;         // the fade weight of the general light pass
    float dynamicWeight = 0.0f;  // the light manager's word: the fade weight of the dynamic pass
    float distance = 0.0f;
    float reserved = 0.0f;       // the light manager's second word
    float flareIntensity = 0.0f;
    float multiplier = 1.0f;
    float fade = 0.0f;
    Vector worldPosition;
};

struct PartCamera : Part {
    using Part::Part;
    PartCamera* AsCamera() override { return this; }
    Part* AsDummy() override { return nullptr; }
};

struct PartReference : Part {
    using Part::Part;
    ~PartReference() override;
    PartReference* AsReference() override { return this; }
    Part* AsDummy() override { return nullptr; }

    // The object made from the node, null once it died elsewhere.
    Gob* LiveObject() const;
    void SetObject(Gob* made);

    Gob* object = nullptr;  // owned
    // Cleared when the object is deleted by someone else first.
    SafePointer<CVeyObject> objectWatch;
};

struct PartProjection : Part {
    PartProjection(Part* source, PartLight* projectedLight);
    ~PartProjection() override;
    PartProjection* AsProjection() override { return this; }
    Part* AsDummy() override { return nullptr; }
    void Draw() override = 0;
    // Builds the volume's buffers from the source part and the light; false
    // when the source casts nothing.
    virtual bool BuildVolume();

    Part* sourcePart = nullptr;
    PartLight* light = nullptr;
    Vector vectors[2];  // the box of the volume's points, in world space
    int vertexBuffer = -1;
    int vertexCount = 0;
    int indexBuffer = -1;
    int indexCount = 0;
    int serial = 0;
};

struct PartShadow : PartProjection {
    using PartProjection::PartProjection;
    PartShadow* AsShadow() override { return this; }
    void Draw() override;
};

struct PartBeam : PartProjection {
    using PartProjection::PartProjection;
    PartBeam* AsBeam() override { return this; }
    void Draw() override;
};

// Tree helpers over one subtree, depth first with each part before its children.
Part* FindPartByName(Part* root, const char* name);
void CollectLightParts(Part* root, List<PartLight*>* lights);
void CollectMeshParts(Part* root, List<PartTriMesh*>* meshes);
void CollectMaterials(Part* root, List<Material*>* materials);
void SetMeshFogFlag(Part* root, bool enabled);
void ApplyMaterialParameter(Part* root, const char* parameter, const char* value, const char* materialName);
float SumMeshSurfaceArea(Part* root);
Part* PickMeshPartByArea(Part* root, float* rest);

