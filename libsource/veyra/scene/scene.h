#pragma once

// Object scenes: a named container of engine objects with a light manager,
// a wind manager, fog, ambient light, highlights and per-scene console
// variables. The editor holds a scene through CVeyScene.

#include <cstdint>

#include "veylist/list.h"
#include "veylist/safepointer.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"
#include "veyra/render/enginehooks.h"
#include "veyra/render/texture.h"
#include "veyra/scene/frameview.h"

class CVeyTriangleBin;
class LightManager;
class WindManager;
struct BSPNode;
struct Model;
struct CHitInfo;
struct Gob;
struct Part;
struct PartEmitter;
struct PartLight;
struct PartTriMesh;
struct TileData;
struct nodedata;

class CVeyScene : public SafePointerList<CVeyScene> {
public:
    virtual ~CVeyScene() = default;
    virtual Gob* FindObject(const char* objectName) = 0;
    virtual float GetObjectScale(Gob* object) = 0;
    virtual void Render() = 0;
    virtual void Update(float seconds) = 0;
    virtual void CreateTileGrid(int width, int height, int border, uint8_t grass, float tileSize) = 0;
    virtual Gob* AddTile(const char* modelName, const Vector* tilePosition, int rotation, int meshesOnly, const Quaternion* tileOrientation) = 0;
    virtual void SetTileLightColors(const Vector* tilePosition, const Vector* color1, const Vector* color2) = 0;
    virtual Gob* SetTileSourceLights(const Vector* tilePosition, Gob* object1, Gob* object2) = 0;
    virtual bool ReplaceTileTexture(const Vector* tilePosition, const char* newName, const char* oldName) = 0;
    virtual void RemoveTile(const Vector* tilePosition) = 0;
    virtual int HitTest(const float* start, const float* end, Vector* hit, CHitInfo* info) = 0;
    virtual void RefreshStaticGeometry();
    virtual void GetFogRange(float* start, float* end) = 0;
    virtual void SetFogRange(float start, float end) = 0;
    virtual void DisableFog() = 0;
    virtual void EnableFog() = 0;
    virtual void SetFogColor(const Vector* colour) = 0;
    virtual void SetFocus(const Vector* focusPosition) = 0;
    virtual bool SetFadeGeometryMode(int mode) = 0;
    virtual bool IsFadeGeometryFollowMode() = 0;
    virtual void FinishGrassBins() = 0;
    virtual void EnableEmitterUpdates() = 0;
    virtual void DisableEmitterUpdates() = 0;
    virtual void SetPreferredLightObject(Gob* object) = 0;
    virtual void SetStoredObject(Gob* object) = 0;
    virtual int CountTileSourceLights(const Vector* tilePosition) = 0;
    virtual int CountTileMainLights(const Vector* tilePosition) = 0;
    virtual void MoveObjectToFront(Gob* object) = 0;
    virtual void MoveObjectToBack(Gob* object) = 0;
    virtual void MoveObjectAfter(Gob* object, Gob* other) = 0;
    virtual void MoveObjectBefore(Gob* object, Gob* other) = 0;
    virtual void SetObjectHighlight(Gob* object, const Vector* colour) = 0;
    virtual void ClearObjectHighlight(Gob* object) = 0;
    virtual void SetHighlightTexture(const char* textureName) = 0;
    virtual Vector GetObjectLightSample(Gob* object) = 0;
    virtual void SetSharedFloat(float value) = 0;
    virtual void SetSharedInt(int value) = 0;
    virtual void AddPolygon(List<Vector> points, List<int> indices) = 0;
    virtual void ClearPolygons() = 0;
    virtual void SetGlobalWind(const Vector* direction, float angleA, float angleB) = 0;
    virtual void SetSkyObjects(Gob* sky0, Gob* sky1, Gob* sky2, Gob* sky3) = 0;
    virtual void SetSkyBlend(float fraction, int index) = 0;
    virtual void SetSkyOverlay(Gob* overlay) = 0;
    virtual void HideSky() = 0;
    virtual void ShowSky() = 0;
    virtual void ResetSky() = 0;
    virtual void SetShowWalkmesh(uint8_t show) = 0;
    virtual uint8_t GetShowWalkmesh() = 0;
    virtual void AddPartTreeForward(Part* part) = 0;
    virtual void AddPartTree(Part* part) = 0;
    virtual void VisitPartTree(Part* part) = 0;
    virtual void RemovePartTree(Part* part) = 0;
    virtual void DrawHighlights() = 0;
    virtual void DrawSolidMeshes() = 0;
    virtual void DrawVisibleObjects() = 0;
    virtual void DrawTileFadeMeshes() = 0;
    virtual void DrawGrass() = 0;
    virtual void DrawFadingMeshes() = 0;
    virtual void DrawObjectShadowVolumes(PartLight* light) = 0;
    virtual void DrawStaticShadowParts() = 0;
    virtual void DrawBeams() = 0;
    virtual void DrawStaticShadowVolumes(PartLight* light) = 0;
    virtual void DrawEmitters() = 0;
    virtual void DrawTriggers() = 0;
    virtual void DrawTriggerVolumes(uint8_t pass) = 0;
    virtual void InsertObject(Gob* object) = 0;
    virtual void AddObject(Gob* object) = 0;
    virtual void RemoveObject(Gob* object) = 0;
    virtual void RenderTileScene() = 0;
    virtual void DrawShadowVolumes(int stage, uint8_t clear) = 0;
    virtual void DrawShadowCasters() = 0;
    virtual void DrawStaticGeometry() = 0;
    virtual void DrawLensFlares() = 0;
    virtual void SetWindPeriod(float seconds) = 0;
    virtual void RebuildStaticLighting() = 0;
    virtual void BeforeDrawObjects() = 0;
    virtual void CreateGrassBinGrid(int columns, int rows) = 0;
    virtual void SetTileSourceLight(Gob* object, Gob** holder, Part* marker) = 0;
    virtual void RenderObjects() = 0;
    virtual void ApplyFog() = 0;
    virtual uint8_t AreEmitterUpdatesEnabled() = 0;
    virtual uint8_t GetGrassFlag() = 0;
    virtual float GetGrassDistance() = 0;
    virtual uint8_t HasTriangleBins() = 0;
    virtual void AddMeshToGrassBins(PartTriMesh* mesh) = 0;
    virtual Gob* GetStoredObject() = 0;
    virtual void DrawExtras() = 0;
};

class Scene : public CVeyScene, public VeyCurrentSceneView {
public:
    static constexpr int kNameSize = 64;

    // A new scene with a unique name made from `sceneName` (null: an empty name).
    static Scene* Create(const char* sceneName);
    // The wind of the scene's manager at `position` scaled by `factor` into `out`;
    // no wind without a scene or manager.
    static Vector* SampleWind(Vector* out, const Scene* scene, const Vector* position, float factor);
    explicit Scene(const char* sceneName);
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Gob* FindObject(const char* objectName) override;
    float GetObjectScale(Gob* object) override;
    void Render() override;
    void Update(float seconds) override;
    void CreateTileGrid(int width, int height, int border, uint8_t grass, float tileSize) override;
    Gob* AddTile(const char* modelName, const Vector* tilePosition, int rotation, int meshesOnly, const Quaternion* tileOrientation) override;
    void SetTileLightColors(const Vector* tilePosition, const Vector* color1, const Vector* color2) override;
    Gob* SetTileSourceLights(const Vector* tilePosition, Gob* object1, Gob* object2) override;
    bool ReplaceTileTexture(const Vector* tilePosition, const char* newName, const char* oldName) override;
    void RemoveTile(const Vector* tilePosition) override;
    int HitTest(const float* start, const float* end, Vector* hit, CHitInfo* info) override;
    void GetFogRange(float* start, float* end) override;
    void SetFogRange(float start, float end) override;
    void DisableFog() override;
    void EnableFog() override;
    void SetFogColor(const Vector* colour) override;
    void SetFocus(const Vector* focusPosition) override;
    bool SetFadeGeometryMode(int mode) override;
    bool IsFadeGeometryFollowMode() override;
    void FinishGrassBins() override;
    void EnableEmitterUpdates() override;
    void DisableEmitterUpdates() override;
    void SetPreferredLightObject(Gob* object) override;
    void SetStoredObject(Gob* object) override;
    int CountTileSourceLights(const Vector* tilePosition) override;
    int CountTileMainLights(const Vector* tilePosition) override;
    void MoveObjectToFront(Gob* object) override;
    void MoveObjectToBack(Gob* object) override;
    void MoveObjectAfter(Gob* object, Gob* other) override;
    void MoveObjectBefore(Gob* object, Gob* other) override;
    void SetObjectHighlight(Gob* object, const Vector* colour) override;
    void ClearObjectHighlight(Gob* object) override;
    void SetHighlightTexture(const char* textureName) override;
    Vector GetObjectLightSample(Gob* object) override;
    void SetSharedFloat(float value) override;
    void SetSharedInt(int value) override;
    void AddPolygon(List<Vector> points, List<int> indices) override;
    void ClearPolygons() override;
    void SetGlobalWind(const Vector* direction, float angleA, float angleB) override;
    void SetSkyObjects(Gob* sky0, Gob* sky1, Gob* sky2, Gob* sky3) override;
    void SetSkyBlend(float fraction, int index) override;
    void SetSkyOverlay(Gob* overlay) override;
    void HideSky() override;
    void ShowSky() override;
    void ResetSky() override;
    void SetShowWalkmesh(uint8_t show) override;
    uint8_t GetShowWalkmesh() override;
    void AddPartTreeForward(Part* part) override;
    void AddPartTree(Part* part) override;
    void VisitPartTree(Part* part) override;
    void RemovePartTree(Part* part) override;
    void DrawHighlights() override;
    void DrawSolidMeshes() override;
    void DrawVisibleObjects() override;
    void DrawTileFadeMeshes() override;
    void DrawGrass() override;
    void DrawFadingMeshes() override;
    void DrawObjectShadowVolumes(PartLight* light) override;
    void DrawStaticShadowParts() override;
    void DrawBeams() override;
    void DrawStaticShadowVolumes(PartLight* light) override;
    void DrawEmitters() override;
    void DrawTriggers() override;
    void DrawTriggerVolumes(uint8_t pass) override;
    void InsertObject(Gob* object) override;
    void AddObject(Gob* object) override;
    void RemoveObject(Gob* object) override;
    void RenderTileScene() override;
    void DrawShadowVolumes(int stage, uint8_t clear) override;
    void DrawShadowCasters() override;
    void DrawStaticGeometry() override;
    void DrawLensFlares() override;
    void SetWindPeriod(float seconds) override;
    void RebuildStaticLighting() override;
    void BeforeDrawObjects() override;
    void CreateGrassBinGrid(int columns, int rows) override;
    void SetTileSourceLight(Gob* object, Gob** holder, Part* marker) override;
    void RenderObjects() override;
    void ApplyFog() override;
    uint8_t AreEmitterUpdatesEnabled() override;
    uint8_t GetGrassFlag() override;
    float GetGrassDistance() override;
    uint8_t HasTriangleBins() override;
    void AddMeshToGrassBins(PartTriMesh* mesh) override;
    Gob* GetStoredObject() override;
    void DrawExtras() override;

    // Node contents of the tile grid (every one does nothing without a BSP root).
    static void CreateNodeContents(BSPNode* node, void* context = nullptr);
    // Files the part by kind; a given model gains one use. False without a BSP root.
    bool AddStaticPart(Part* part, Model* model);
    void RemoveStaticPart(Part* part);
    // Gives the leaf at the position the record and files every part with its model.
    void AddTileParts(TileData* tile, List<Part*>* parts, const Vector* position);
    // Unfiles and deletes the parts of the tile there, its object and its record.
    void RemoveTileAt(const Vector* position);
    TileData* GetTileDataAt(const Vector* position);
    // The first texture of every mesh of the tile there, its parts first, then its object's tree.
    void GetTileTexturesAt(const Vector* position, List<CVeyTexture*>* textures);
    void InsertObjectInNode(Gob* object);
    void RemoveObjectFromNode(Gob* object);
    // The shadow and beam volumes of the tile meshes for the large shadow lights.
    void BuildStaticShadows();

    // The visibility pass of a tile scene and its steps: it walks the BSP with
    // the view volume of `frameView` into the program-wide render lists.
    void PrepareFrame();
    void ClearRenderLists();
    void UpdateFadePlanes();
    static void CollectNode(BSPNode* node, Scene* scene, const List<Plane>* planes);
    void CollectTileMeshes(nodedata* contents, const List<Plane>* planes);
    int DecideTileFade(PartTriMesh* mesh);
    void AdvanceFadeOut();
    void AdvanceFadeIn();
    void DistributeTileMeshes(TileData* tile);
    void AddSolidMesh(PartTriMesh* mesh);
    void AddTileFadeMesh(PartTriMesh* mesh);
    // The drawing passes' commit: alpha = next alpha, decision undecided again.
    static void CommitTileFades(const List<TileData*>& tiles);
    void DrawSky();
    // The stencil shadow disc around the shadow light, and one object's shadow volume.
    void DrawShadowDisc(int stencilBit);
    void DrawObjectShadowVolume(Gob* object, PartLight* light);
    // Files the bin by the sphere around its box; false without a BSP root.
    bool AddGrassBin(CVeyTriangleBin* bin);

    // Static vertex lighting (nothing without a BSP root). A static light's change
    // marks the leaves its sphere reaches; the next visibility pass relights them.
    void MarkLightDirty(PartLight* light);
    // Lights the tile meshes of every dirty leaf again, then refreshes the built grass.
    void RelightDirtyNodes();

    // The scene as the render core sees it.
    uint32_t FrameNumber() const override;
    int WindPointSourceCount() const override;
    VeyWindPointSource WindPointSource(int index) const override;

    Gob* skyObjects[4] = {};
    Gob* skyOverlay = nullptr;
    float skyBlend = 0.0f;
    int currentSky = -1;
    int nextSky = -1;
    uint8_t skyOff = 1;
    PartLight* shadowLight = nullptr;
    Gob* storedObject = nullptr;
    List<PartLight*> ShadowLights;
    List<PartLight*> SceneLights;
    List<Gob*> HighlightObjects;
    List<Vector> HighlightColors;
    SafePointer<CVeyTexture> highlightTexture;
    float highlightPhase = 0.0f;
    int bufferHandles[3] = {-1, -1, -1};
    int shadowBatchCounts[2] = {0, 0};
    void* shadowBatchPointers[2] = {nullptr, nullptr};
    List<int> shadowBatchEntries;
    uint8_t grassBinsBuilt = 0;
    uint8_t emitterUpdates = 1;
    List<List<Vector>> polygons;
    List<List<int>> polygonIndices;
    char name[kNameSize] = {};
    List<Gob*> objects;
    int fogOn = 0;
    float fogStart = 5.0f;
    float fogEnd = 40.0f;
    int fogMode = 0;
    float fogDensity = 0.1f;
    Vector fogColor{1.0f, 1.0f, 1.0f};
    LightManager* lightManager = nullptr;  // owned
    WindManager* windManager = nullptr;    // owned
    Vector ambient;
    List<PartEmitter*> emitters;
    BSPNode* bspRoot = nullptr;
    Vector focus;
    float triggerPhase = 0.0f;
    int fadePlaneState = 1;
    List<TileData*> tilesSeen;
    int frameCounter = 0;
    List<List<CVeyTriangleBin*>> grassBins;
    List<BSPNode*> visitedNodes;
    uint8_t showWalkmesh = 0;
    // The camera being rendered, as the frame passes read it.
    FrameView frameView;
    int highlightVertexCount = 0;
};

// Every live scene, in creation order.
List<Scene*>& SceneRegistry();
// The first scene of that name, ignoring case; null when none.
Scene* SceneRegistryFind(const char* sceneName);
// The scene being updated or rendered; null otherwise.
extern Scene* CurrentScene;
// The object whose lights rank first; null by default, and null again once it dies.
extern Gob* PreferredLightObject;
