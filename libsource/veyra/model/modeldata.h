#pragma once

// Model and animation trees of typed nodes. The records are plain structures
// without virtual tables: every tree and node carries its own callbacks,
// installed by the constructor of its kind, and a node's kind is told by its
// type flags (a node is of kind T when (typeFlags & T) == T).

#include <cstdint>
#include <cstdio>

#include "veylist/list.h"
#include "veylist/safepointer.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"
#include "veyra/render/maxface.h"

class CVeyTexture;
struct Part;
struct Gob;
struct MaxTree;
struct Model;
struct Animation;
struct MdlNode;

// Tree type codes; kCompiledTreeBit marks a model loaded from a compiled image.
inline constexpr uint8_t kTreePlain = 1;
inline constexpr uint8_t kTreeModel = 2;
inline constexpr uint8_t kTreeAnimation = 5;
inline constexpr uint8_t kCompiledTreeBit = 0x80;

// Node kind bits; each kind holds the bits of its bases.
enum NodeTypeFlags : int {
    kNodeDummy = 1,
    kNodeLight = 3,
    kNodeEmitter = 5,
    kNodeCamera = 9,
    kNodeReference = 17,
    kNodeTriMesh = 33,
    kNodeSkin = 97,
    kNodeAnimMesh = 161,
    kNodeDanglyMesh = 289,
    kNodeAABB = 545,
    kNodeTrigger = 1057,
};

// Controller types: the byte position of the animated value in the part.
inline constexpr uint32_t kControllerPosition = 8;
inline constexpr uint32_t kControllerOrientation = 20;
inline constexpr uint32_t kControllerScale = 36;

// Field sizes, with their terminating NUL.
inline constexpr int kNodeNameSize = 32;
inline constexpr int kTreeNameSize = 64;
inline constexpr int kTextureNameSize = 64;
inline constexpr int kEventNameSize = 32;
inline constexpr int kFlareNameSize = 128;

// A key of a time-sorted list: events are VeyKey<char[32]>.
template <class T>
struct VeyKey {
    float time = 0.0f;
    T value{};
};
using ModelEvent = VeyKey<char[kEventNameSize]>;

struct NewController {
    uint32_t type = 0;
    uint16_t rowCount = 0;
    uint16_t timeIndex = 0;  // index of the first key time in controllerData
    uint16_t dataIndex = 0;  // index of the first value
    uint8_t columns = 0;     // low four bits: values a key carries; 0x10: bezier
    uint8_t pad = 0;
};
inline constexpr uint8_t kBezierColumnsBit = 0x10;
// Floats a node's controller data may hold (16-bit indices).
inline constexpr int kMaxControllerData = 65536;

using TreeDestroyFn = void (*)(MaxTree* tree);
using TreeParseLineFn = int (*)(MaxTree* tree, char* line);
using NodeDestroyFn = void (*)(MdlNode* node);
using NodeParseLineFn = int (*)(MdlNode* node, char* line);
using NodePostProcessFn = void (*)(MdlNode* node);
// Animation playback installs the evaluation; arguments are its own.
using NodeAnimateFn = void (*)(MdlNode* node, Part* part, void* arguments);
using NodeCloneFn = MdlNode* (*)(MdlNode* node);
using NodeCreatePartFn = Part* (*)(MdlNode* node, Gob* object);

struct MaxTree {
    explicit MaxTree(const char* treeName);
    ~MaxTree();
    MaxTree(const MaxTree&) = delete;
    MaxTree& operator=(const MaxTree&) = delete;

    TreeDestroyFn Destroy;
    TreeParseLineFn ParseLine;
    char name[kTreeNameSize] = {};
    MdlNode* root = nullptr;
    int nodeCounter = 0;
    List<MdlNode*> textureNodes;           // compiled models only
    List<unsigned long> bufferHandles;     // compiled models only
    void* compiledSource = nullptr;        // not owned here; set by the compiled reader
    uint8_t type = kTreePlain;
    // Roots replaced by a later "parent NULL" node; freed with the tree.
    List<MdlNode*> detachedRoots;

    static int GetType(const MaxTree* tree);
    static Model* AsModel(MaxTree* tree);
    static Animation* AsAnimation(MaxTree* tree);
    static MdlNode* FindNode(MaxTree* tree, const char* nodeName);
    // Tears the tree down and frees it; null and a tree being destroyed do nothing.
    static void Free(MaxTree* tree);
    static MaxTree* BindNodeNumbers(MaxTree* tree, MaxTree* reference);
};

struct Model : MaxTree {
    explicit Model(const char* modelName);
    ~Model();

    uint8_t reservedFlag = 0;
    uint8_t tilePrepared = 0;
    uint8_t classification = 0;  // 1 effect, 2 tile, 4 character, 8 door
    uint8_t fogEnabled = 1;
    int useCount = 0;
    List<Animation*> animations;  // owned
    Model* supermodel = nullptr;  // a user of it, not owning
    Vector bmin{-5.0f, -5.0f, -1.0f};
    Vector bmax{5.0f, 5.0f, 10.0f};
    float radius = 7.0f;
    float animationScale = 1.0f;
    char supermodelName[kTreeNameSize] = {};

    static int AddUser(Model* model, void* user);
    // At 0 the model is freed (and leaves the cache).
    static int RemoveUser(Model* model, void* user);
    static int Release(Model* model, void* user) { return RemoveUser(model, user); }
    static void Destroy(MaxTree* tree);

    // The cache (modelcache.cpp).
    static Model* FindOrLoad(const char* modelName);
    static Model* LoadFromFile(std::FILE* file);
    static Model* FindCached(const char* modelName);
    static void AddToCache(Model* model);
    static void RemoveFromCache(Model* model);
    // Links the named supermodel; a link that would let the chain reach this
    // model again is refused (the name stays, supermodel stays null).
    static void SetSupermodel(Model* model, const char* supermodelName);

    // Animations (modelanimation.cpp). The named animation of the model or,
    // failing that, of its supermodels; at the end of the chain its "default".
    static Animation* FindAnimation(Model* model, const char* animationName);
    // The product of the animation scales of the models below the one that
    // holds the animation; 1.0 for no animation or none in the chain.
    static float GetInheritedAnimationScale(Model* model, Animation* animation);
};

struct Animation : MaxTree {
    explicit Animation(const char* animationName);
    ~Animation();

    float length = 1.0f;
    float transTime = 0.25f;
    char animRoot[kTreeNameSize] = {};
    List<ModelEvent> events;  // sorted by time

    // Inserts before the first event whose time is not smaller.
    static void AddEvent(Animation* animation, float time, const char* eventName);
    static void PruneToAnimRoot(Animation* animation);
};

struct MdlNode {
    explicit MdlNode(const char* nodeName);
    ~MdlNode();
    MdlNode(const MdlNode&) = delete;
    MdlNode& operator=(const MdlNode&) = delete;

    NodeDestroyFn Destroy;
    NodeParseLineFn ParseLine;
    NodePostProcessFn PostProcess;
    NodeAnimateFn Animate = nullptr;        // installed by animation playback
    NodeCloneFn Clone;
    NodeCreatePartFn CreatePart = nullptr;  // installed by the part family
    int inheritColor = 0;
    int index = 0;
    char name[kNodeNameSize] = {};
    MaxTree* tree = nullptr;  // not owned
    MdlNode* parent = nullptr;  // not owned
    List<MdlNode*> children;  // owned
    List<NewController> controllers;
    List<float> controllerData;
    int typeFlags = kNodeDummy;

    bool Is(int kind) const { return (typeFlags & kind) == kind && typeFlags != 0; }
    static struct MdlNodeLight* AsLight(MdlNode* node);
    static struct MdlNodeEmitter* AsEmitter(MdlNode* node);
    static struct MdlNodeCamera* AsCamera(MdlNode* node);
    static struct MdlNodeReference* AsReference(MdlNode* node);
    static struct MdlNodeTriMesh* AsTriMesh(MdlNode* node);
    static struct MdlNodeSkin* AsSkin(MdlNode* node);
    static struct MdlNodeAnimMesh* AsAnimMesh(MdlNode* node);
    static struct MdlNodeDanglyMesh* AsDanglyMesh(MdlNode* node);
    static struct MdlNodeAABB* AsAABB(MdlNode* node);
    static struct MdlNodeTrigger* AsTrigger(MdlNode* node);

    static MdlNode* FindByName(MdlNode* node, const char* nodeName);
    // Runs the Destroy callback of every child, last child first.
    static void DestroyChildren(MdlNode* node);
    // Deletes a node by its kind, most derived first.
    static void Delete(MdlNode* node);
    static void SortChildren(MdlNode* node);
    static MdlNode* BindNodeNumbers(MdlNode* node, MdlNode* reference);
    // Base keywords: position, orientation, scale, wirecolor, inheritcolor, parent.
    static int ParseBaseLine(MdlNode* node, char* line);
};

int CompareChildNodes(MdlNode* a, MdlNode* b);

// One face line of the text, until post-processing ends.
struct MaxFace_PostProcess {
    int vertexIndices[3] = {};
    int texIndices[12] = {};  // three for each of up to four sets; the text fills the first three
    int smoothGroup = 0;
    int materialId = 0;
    int normalIndices[3] = {};
};

// A merged render vertex.
enum class NodeVertexKind : uint8_t { Plain, Animated, Dangly };
inline constexpr uint16_t kVertexTexture0 = 1;
inline constexpr uint16_t kVertexColor = 0x10;
inline constexpr uint16_t kVertexTangent = 0x20;

struct NodeVertex {
    virtual ~NodeVertex() = default;
    Vector position;
    Vector texCoords[4];
    Vector normal;
    Vector color{1.0f, 1.0f, 1.0f};
    float tangent[4] = {};
    uint8_t mirror = 0;
    uint16_t flags = 0;
    NodeVertexKind kind = NodeVertexKind::Plain;

    bool Equals(const NodeVertex& other) const;
    bool SameVectors(const NodeVertex& other) const;  // the seven vectors and the mirror byte
    struct NodeVertexAnim* AsAnim();
    struct NodeVertexDangly* AsDangly();
};
struct NodeVertexAnim : NodeVertex {
    List<Vector> sampledPositions;
    List<Vector> sampledTexCoords;
    bool Equals(const NodeVertexAnim& other) const { return SameVectors(other); }
};
struct NodeVertexDangly : NodeVertex {
    float constraint = 0.0f;
    bool Equals(const NodeVertexDangly& other) const { return SameVectors(other) && constraint == other.constraint; }
};

struct MdlNodeTriMesh_PostProcess {
    ~MdlNodeTriMesh_PostProcess();
    List<Vector> verts;
    List<Vector> tverts0;
    List<Vector> tverts1;
    List<Vector> tverts2;
    List<Vector> tverts3;
    List<Vector> colors;
    List<Vector4> tangents;
    List<MaxFace_PostProcess> faces;
    List<Vector> normals;
    List<NodeVertex*> vertices;  // owned
    List<int> mirror;
    List<Vector>& TVerts(int set);
};

struct MdlNodeLight : MdlNode {
    explicit MdlNodeLight(const char* nodeName);
    ~MdlNodeLight();
    float flareRadius = 0.0f;
    List<SafePointer<CVeyTexture>> flareTextures;
    List<float> flareSizes;
    List<float> flarePositions;
    List<Vector> flareColorShifts;
    List<char*> textureNames;  // each a kFlareNameSize buffer, owned
    int lightPriority = 5;
    int ambientOnly = 0;
    int isDynamic = 1;
    int affectDynamic = 1;
    int shadow = 1;
    int generateFlare = 0;
    int fadingLight = 1;
    static void ReleaseFlareTextures(MdlNodeLight* light);
};

struct MdlNodeEmitter : MdlNode {
    explicit MdlNodeEmitter(const char* nodeName);
    float deadspace = 0.0f;
    float blastRadius = 0.0f;
    float blastLength = 0.0f;
    int xgrid = 0;
    int ygrid = 0;
    int spawnType = 0;
    char update[32] = {};
    char render[32] = {};
    char blend[32] = {};
    char texture[64] = {};
    char chunkName[16] = {};
    int twoSidedTex = 0;
    int loop = 0;
    int16_t renderOrder = 0;
    uint32_t emitterFlags = 0;
};

struct MdlNodeCamera : MdlNode {
    explicit MdlNodeCamera(const char* nodeName);
};

struct MdlNodeReference : MdlNode {
    explicit MdlNodeReference(const char* nodeName);
    char refModel[kTreeNameSize] = {};
    int reattachable = 0;
};

struct MdlNodeTrigger : MdlNode {
    explicit MdlNodeTrigger(const char* nodeName);
};

using MeshStepFn = void (*)(struct MdlNodeTriMesh* mesh);

struct MdlNodeTriMesh : MdlNode {
    explicit MdlNodeTriMesh(const char* nodeName);
    ~MdlNodeTriMesh();
    MeshStepFn BuildVertices;
    MeshStepFn DiscardPostProcessData;
    List<MaxFace> faces;
    Vector bmin;
    Vector bmax;
    float radius = 0.0f;
    Vector center;
    Vector diffuse{0.8f, 0.8f, 0.8f};
    Vector ambient{0.2f, 0.2f, 0.2f};
    Vector specular;
    float shininess = 1.0f;
    int shadow = 1;
    int beaming = 0;
    int render = 1;
    int transparencyHint = 0;
    int renderHint = 0;
    char texture0[kTextureNameSize] = {};
    char texture1[kTextureNameSize] = {};
    char texture2[kTextureNameSize] = {};
    char materialName[kTextureNameSize] = {};
    int tileFade = 0;
    List<unsigned int*> vertexIndices;  // each array owned
    List<int> vertexIndicesLength;      // the length of each array of vertexIndices
    List<unsigned int> leftoverFaces;
    List<int> vertexIndicesCount;
    List<unsigned long> indexBuffers;
    int indexBuffer = -1;
    int indexCount = 0;
    uint8_t primitiveKind = 0;
    MdlNodeTriMesh_PostProcess* postProcess = nullptr;  // owned
    int positionBuffer = -1;
    int16_t vertexCount = 0;
    int16_t texCoordSetCount = 0;
    int texCoordBuffers[4] = {-1, -1, -1, -1};
    int normalBuffer = -1;
    int colorBuffer = -1;
    int extraBuffers[5] = {-1, -1, -1, -1, -1};
    int scalarBuffer = -1;
    uint8_t buffersUploaded = 0;
    uint8_t rotateTexture = 0;
    float surfaceArea = 0.0f;
    int reserved = 0;

    static void UploadBuffers(MdlNodeTriMesh* mesh);
    static bool HasDanglyBuffers(const MdlNodeTriMesh* mesh);
    static const char* GetTextureName(const MdlNodeTriMesh* mesh);
    // Creates the post-process record when the mesh has none.
    static MdlNodeTriMesh_PostProcess* EnsurePostProcess(MdlNodeTriMesh* mesh);
};

struct SkinVertexWeight {
    char boneNames[4][32] = {{'R', 'O', 'O', 'T'}, {'R', 'O', 'O', 'T'}, {'R', 'O', 'O', 'T'}, {'R', 'O', 'O', 'T'}};
    float weights[4] = {};
    int boneNodes[4] = {-1, -1, 0, 0};
    int pairCount = 0;
};

struct MdlNodeSkin : MdlNodeTriMesh {
    explicit MdlNodeSkin(const char* nodeName);
    ~MdlNodeSkin();
    List<SkinVertexWeight> weights;
    int boneWeightBuffer = -1;
    int boneIndexBuffer = -1;
    int16_t* boneMap = nullptr;  // owned
    int boneMapCount = 0;
    List<Quaternion> qBoneRefInv;
    List<Vector> tBoneRefInv;
    List<int> boneConstantIndices;
    int16_t boneNodes[17] = {};
};

struct MdlNodeAnimMesh : MdlNodeTriMesh {
    explicit MdlNodeAnimMesh(const char* nodeName);
    ~MdlNodeAnimMesh();
    float samplePeriod = 0.0f;
    List<Vector> animVerts;
    List<Vector> animTVerts;
    List<Vector> workVectors;
    Vector* sampledVertices = nullptr;   // owned
    float* sampledTexCoords = nullptr;   // owned; (u, v) pairs
    int vertexSampleCount = 0;
    int texCoordSampleCount = 0;
};

struct MdlNodeDanglyMesh : MdlNodeTriMesh {
    explicit MdlNodeDanglyMesh(const char* nodeName);
    List<float> constraints;
    float displacement = 0.0f;
    float tightness = 0.0f;
    float period = 0.0f;
};

struct AABB {
    Vector bmin;
    Vector bmax;
    AABB* left = nullptr;   // owned
    AABB* right = nullptr;  // owned
    int faceIndex = -1;
    int planeFlags = 0;
    // Deletes a box with both subtrees, without recursion.
    static void DeleteTree(AABB* box);
};

struct MdlNodeAABB : MdlNodeTriMesh {
    explicit MdlNodeAABB(const char* nodeName);
    ~MdlNodeAABB();
    AABB* aabbTree = nullptr;  // owned
};

// Scratch lists shared by the meshes of the model being read.
struct MeshScratchLists {
    List<Vector> texIndices[3];
    List<int> mirrorList;
};
MeshScratchLists& MeshScratch();

// Makes a node by its text type word ("dummy" and unknown words: a plain node).
MdlNode* VeyCreateNodeOfType(const char* typeWord, const char* nodeName);

// Messages for the developer about refused or cut model data, counted so
// tests can tell a clean read.
void VeyModelWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
int VeyModelWarningCount();
// Receives every model warning's text as well (after standard error), with the name of the
// model being read ("" when none is), so that a window can tell the designer; null stops it.
// One listener at a time; `data` is passed back.
using VeyModelWarningListener = void (*)(void* data, const char* modelName, const char* text);
void VeySetModelWarningListener(VeyModelWarningListener listener, void* data);
