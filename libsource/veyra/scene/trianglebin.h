#pragma once

// Grass on tile meshes: the program-wide grass descriptions, one per surface
// number, and the bins that gather the faces of walk meshes whose surface has
// a description. A bin holds one triangle list per description, and each list
// builds the blade quads covering its faces into pooled vertex buffers.

#include <cstdint>

#include "veylist/list.h"
#include "veylist/safepointer.h"
#include "veymath/vector.h"
#include "veyra/render/maxface.h"
#include "veyra/render/texture.h"

class Scene;
struct MdlNodeTriMesh;
struct PartTriMesh;

// One grass description: its blades' texture, how many blades a unit of face
// area carries, their colours and how often each of the four blade kinds grows.
struct CVeyGrassInfo {
    char textureName[32] = {};
    float density = 0.0f;
    int reserved = 0;
    Vector diffuse;
    Vector ambient;
    float kindWeights[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    uint8_t set = 0;
};

// The descriptions, indexed by surface number; empty until someone adds one.
List<CVeyGrassInfo>& VeyGrassInfos();
// Whether description `index` exists and is set.
bool VeyGrassInfoIsSet(int index);

// Blade buffers: four corners a blade, three floats a corner in each vertex
// buffer (corner position, blade root, texture coordinates and sway weight),
// four colour bytes a corner.
inline constexpr int kBladeVertexBytes = 48;
inline constexpr int kBladeColorBytes = 16;

// The faces of one description within a bin, in world space.
struct CVeyTriangleList {
    explicit CVeyTriangleList(int grassIndex);
    ~CVeyTriangleList();
    CVeyTriangleList(const CVeyTriangleList&) = delete;
    CVeyTriangleList& operator=(const CVeyTriangleList&) = delete;

    // Frees any old buffers, then makes and fills the blade buffers.
    void Build();
    // Frees the blade buffers; the faces stay.
    void Free();

    List<float> corners;  // nine a face
    List<MaxFace> faces;
    List<PartTriMesh*> parts;  // the part of each face, unowned
    List<int> bladeCounts;     // one a face
    int grassIndex = 0;
    int vertexBuffers[3] = {-1, -1, -1};
    int colorBuffer = -1;
    uint8_t hasVertexBuffers = 0;
    uint8_t hasColorBuffer = 0;
    List<int> indices;  // 0 to 4 x totalBlades - 1 once built
    int totalBlades = 0;
    uint8_t built = 0;
    SafePointer<CVeyTexture> texture;
};

class CVeyTriangleBin {
public:
    CVeyTriangleBin();
    ~CVeyTriangleBin();
    CVeyTriangleBin(const CVeyTriangleBin&) = delete;
    CVeyTriangleBin& operator=(const CVeyTriangleBin&) = delete;

    // Adds the face of the part's node to the list of the face's surface; a face
    // that would carry no blade is dropped.
    void AddFace(const MaxFace& face, PartTriMesh* part, MdlNodeTriMesh* node);
    // Builds every list's blades, then the centre and radius.
    void Finish();
    void BuildAll();
    // Rebuilds the lists whose blades are built.
    void RebuildBuilt();
    void FreeAll();
    // centre = (min + max) / 2, radius = |max - min| / 2.
    void ComputeBounds();
    // Whether any face was taken in; an empty bin has no box.
    bool HasFaces() const { return faceCount > 0; }

    Vector boxMin;
    Vector boxMax;
    Vector centre;
    float radius = 0.0f;
    List<CVeyTriangleList*> lists;  // owned
    int faceCount = 0;
};

// Edge of one grass bin's square, in world units.
inline constexpr float kGrassBinSize = 2.6f;

// Deletes every bin of the scene's grass grid and empties the grid.
void DeleteGrassBinGrid(Scene* scene);
