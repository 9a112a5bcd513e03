// The model of one area: a rectangle of width x height placed tiles from the area's tileset,
// the code grid (terrain at tile corners, crossers on edges, height levels at centres) and the
// height grid (corner height levels) the tiles leave, the area's properties, its lighting, and
// the pools of tiles taken out by undoable edits. Cell (row, column) is index row x width +
// column; its lower-left corner lies at (10 x column, 10 x row).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "module/expansions.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

class C2DA;
class Scene;
class TAreaGroup;
class TAreaTile;
class TAreaViewerLink;
class TTileSet;
class TTileSetTile;
class TUserAction;
class TdlgProgress;
struct Gob;

// Corner terrains and heights, then the edge crossers (the tileset's descriptor).
using TTileDescriptor = std::array<int16_t, 12>;

// One item of the area clipboard; kind 2 carries a copied placed tile (not owned).
struct TAreaClipItem {
    static constexpr int32_t kTileKind = 2;
    int32_t Kind = 0;
    TAreaTile* Tile = nullptr;
};

// The nine values an area hands to a new instance file, in this order.
struct TAreaAudio {
    int32_t AmbientSndDay = 0;
    int32_t AmbientSndNight = 0;
    uint8_t AmbientSndDayVol = 0;
    uint8_t AmbientSndNitVol = 0;
    int32_t EnvAudio = 0;
    int32_t MusicBattle = 0;
    int32_t MusicDay = 0;
    int32_t MusicNight = 0;
    int32_t MusicDelay = 0;
};

class TArea {
public:
    static constexpr float kTileSize = 10.0f;
    static constexpr uint32_t kClosingTitleStrRef = 57965;

    // An empty area: no tiles, grids of the size to be filled by the caller, the property
    // defaults, the "lightcolor" table opened, and the area notification installed in the undo
    // manager. `selection` is the viewer's tile selection (not owned), or null.
    TArea(Scene* scene, int16_t width, int16_t height, std::vector<TAreaTile*>* selection);
    // Frees the groups, the parked tiles and the grid tiles (taken out of the scene first) under
    // a progress dialog, then the rest of what the area owns.
    ~TArea();
    TArea(const TArea&) = delete;
    TArea& operator=(const TArea&) = delete;

    int32_t GetMinX() const { return m_nMinX; }
    int32_t GetMinY() const { return m_nMinY; }
    int32_t GetMaxX() const { return m_nMaxX; }
    int32_t GetMaxY() const { return m_nMaxY; }
    // Null for an index outside the grid and for an empty cell.
    TAreaTile* GetTileByIndex(int32_t index) const;
    TAreaTile* GetTile(int32_t row, int32_t column) const { return GetTileByIndex(row * Width + column); }
    TTileSetTile* GetCurrentTile() const { return m_pCurrentTile; }
    void SetCurrentTile(TTileSetTile* tile) { m_pCurrentTile = tile; }
    void SetViewer(TAreaViewerLink* viewer) { m_pViewer = viewer; }
    TAreaViewerLink* GetViewer() const { return m_pViewer; }
    Scene* GetScene() const { return m_pScene; }
    void GetAreaAudio(TAreaAudio& audio) const;
    int32_t GetCellCount() const { return static_cast<int32_t>(Width) * Height; }
    // The middle of the area's extent, at the height of the tile there (0 without one).
    Vector GroundCentre() const;

    // Writes what the tile leaves in the code and height grids at the cell.
    void StampTileCodes(int32_t cellIndex, TAreaTile* tile);

    // ---- Undo.
    // The undo manager's change notification: the bound area's viewer updates its commands.
    static void NotifyUndoChange(TArea* area);
    // Commits a new edit: redo tiles purged, the instance file's pending objects deleted, the
    // tile history trimmed, the action pushed and the undo position stored.
    void RecordAction(TUserAction* action);
    // The newest action of the undo stack for an edit that continues it; an empty one is pushed
    // first when the stack is empty. Null without an undo manager.
    static TUserAction* NewestAction();
    void TrimTileHistory();
    void RewindTileHistory();
    void PurgeRedoTiles();
    // Undo, then the history rewound when an action was undone.
    void UndoWithHistory();
    // Nothing on an empty redo stack; else the history trimmed, then Redo.
    void RedoWithHistory();
    // Destroys a tile taken out of the grid, with its group.
    void DestroyParkedTile(TAreaTile* tile);

    // ---- Tile edits. Given an action an edit appends its (undo, redo) step pair; given none
    // it is a replay that puts parked tiles back.
    // The cell's corner codes and heights; level is the corner average toward zero, Z the level
    // times the height step, and the descriptor's heights are relative to the level.
    void ReadNeighbourhood(int32_t row, int32_t column, Vector& position, int32_t& level, TTileDescriptor& descriptor);
    void PlaceTile(int32_t row, int32_t column, Vector position, int32_t orientation, TUserAction* action);
    void RemoveTile(TAreaTile* tile, int32_t row, int32_t column, TUserAction* action);
    // Row and column -1: the undo replay; below -1: the redo replay.
    void ReplaceTile(int32_t row, int32_t column, Vector position, int32_t orientation, TUserAction* action);
    void RaiseTile(TAreaTile* tile, TUserAction* action);
    void LowerTile(TAreaTile* tile, TUserAction* action);
    void ChangeTileHeight(TAreaTile* tile, bool raise, bool newAction);
    // stepIndex >= 0: the pair of an earlier replacement of this cell in the same stroke.
    void ReplaceTileInStroke(int32_t row, int32_t column, int32_t stepIndex, Vector position);
    void PlaceNewTile(int32_t row, int32_t column, Vector position);
    void ReplaceTileDirect(int32_t row, int32_t column, Vector position);
    void MatchTile(int32_t row, int32_t column, TAreaTile* tile);
    void RematchTiles(std::vector<int32_t>* changedCells, bool newAction);
    void PlaceGroup(int32_t row, int32_t column, int32_t orientation, Vector position);
    TAreaGroup* PlaceGroupTiles(std::vector<TAreaClipItem*>* items, TdlgProgress* progress);
    void RebuildGroups();
    // A new, empty area without scene: its first terrain and tiles, its preset and its scheme.
    void InitialiseTerrain();

    // ---- File.
    // False when the resource could not be read as an area (nothing changed then) or its size is
    // outside 1 to 32; true otherwise.
    bool ReadGFF(const char* resref, bool withScene);
    bool WriteGFF(const char* path);
    bool WriteGFF(const CExoString& path);

    // ---- Resize: side 0 the top row, side 1 the right column; sizes stay within 2 to 32.
    void ResizeRemoveEdge(uint8_t side, int32_t startAction);
    void ResizeAddEdge(uint8_t side, int32_t startAction);
    void RemoveEdge(uint8_t side, int32_t fromHistory, TUserAction* action);
    void AddEdge(uint8_t side, int32_t fromHistory, TUserAction* action);
    // The grid work; false when the edge is at its limit and nothing changed.
    bool RemoveTopRow(int32_t fromHistory);
    bool RemoveRightColumn(int32_t fromHistory);
    bool AddTopRow();
    bool AddRightColumn();
    bool RestoreTopRow(int32_t fromHistory);
    bool RestoreRightColumn(int32_t fromHistory);
    // Warns that placed objects went with the removed edges, and records the warning in the action
    // so that a redo gives it again.
    void WarnObjectsRemoved(TUserAction* action);
    // Only records it: the designer was asked before the objects were deleted.
    void AddObjectsRemovedWarning(TUserAction* action);

    // ---- Rotation by counter-clockwise quarter turns.
    void RotateWithUndo(int32_t quarterTurns);
    void Rotate(int32_t quarterTurns, TUserAction* action);

    static constexpr uint32_t kReadTitleStrRef = 10376;
    static constexpr uint32_t kGroupMisfitStrRef = 2737;
    static constexpr uint32_t kGroupMisfitCaptionStrRef = 63838;
    static constexpr uint32_t kObjectsRemovedStrRef = 67276;
    static constexpr uint32_t kObjectsRemovedCaptionStrRef = 63840;
    static constexpr uint32_t kRotateTitleStrRef = 53179;
    static constexpr uint32_t kRotateStatusStrRef = 10338;
    static constexpr uint32_t kRotateTaskStrRef = 53177;
    static constexpr int32_t kMinSide = 2;
    static constexpr int32_t kMaxSide = 32;

    // ---- Lighting.
    void ApplySunLight();
    void ApplyLightingScheme();
    void RelightTiles();
    void LoadTileLightColours();
    void RandomizeTileLights(TAreaTile* tile);

    // World bounds.
    int32_t m_nMinX = 0, m_nMinY = 0, m_nMaxX = 0, m_nMaxY = 0;
    std::vector<TAreaTile*>* m_pTileSelection = nullptr;  // the viewer's; not owned
    std::vector<TAreaTile*> m_lTiles;                      // owned; width x height, null for empty cells
    std::vector<TAreaTile*> m_lUnplacedTiles;              // owned; taken out by undoing a placement
    std::vector<TAreaTile*> m_lReplacedTiles;              // owned; replaced, or in removed edges
    std::vector<TAreaTile*> m_lRedoTiles;                  // owned; only a redo brings them back
    std::vector<TAreaGroup*> m_lGroups;                    // owned
    TTileSetTile* m_pCurrentTile = nullptr;                // not owned
    Scene* m_pScene = nullptr;                             // not owned
    Gob* m_pSun = nullptr;                                 // owned
    TAreaViewerLink* m_pViewer = nullptr;                  // not owned
    std::vector<int16_t> m_lCodeGrid;                      // (2w + 1) x (2h + 1)
    int16_t m_nCodeRowLength = 0, m_nCodeRowCount = 0;
    std::vector<int16_t> m_lHeightGrid;                    // (w + 1) x (h + 1)
    int16_t m_nHeightRowLength = 0, m_nHeightRowCount = 0;

    uint32_t Version = 0;
    int32_t ID = -1;
    int32_t Creator_ID = -1;
    std::vector<TExpansion*> m_lExpansions;  // owned
    TTileSet* m_pTileSet = nullptr;          // owned
    // Colour-index choices of the lighting scheme: main light 1, main light 2, source lights.
    uint32_t m_aTileLightColours[3][4] = {};
    CExoLocString Name;
    CExoString Comments;
    uint8_t Height = 0;
    uint8_t Width = 0;
    CResRef ResRef;
    CExoString Tag;
    int32_t ModSpotCheck = 0, ModListenCheck = 0;
    // Colours: red in bits 0-7, green 8-15, blue 16-23.
    uint32_t MoonAmbientColor = 0, MoonDiffuseColor = 0;
    uint8_t MoonFogAmount = 0;
    uint32_t MoonFogColor = 0;
    uint8_t MoonShadows = 0;
    uint32_t SunAmbientColor = 0, SunDiffuseColor = 0;
    uint8_t SunFogAmount = 0;
    uint32_t SunFogColor = 0;
    uint8_t SunShadows = 0;
    uint8_t ShadowOpacity = 0;  // percent
    int32_t IsNight = 0;
    uint8_t LightingScheme = 0;
    float FogClipDist = 45.0f;
    uint8_t SkyBox = 0;
    CResRef OnEnter, OnExit, OnHeartbeat, OnUserDefined;
    uint8_t ChanceLightning = 0, ChanceRain = 0, ChanceSnow = 0, WindPower = 0;
    uint8_t PlayerVsPlayer = 3;
    uint8_t NoRest = 0;
    std::unique_ptr<C2DA> m_pLightColors;  // "lightcolor", handed to every tile's light set-up
    TAreaAudio m_sAudio;
    int32_t Interior = 0, Natural = 0, Underground = 0;
    uint16_t LoadScreenID = 0;
    uint8_t DayNightCycle = 0;

private:
    // The start location before and after the last turn of the area (quarter turns 0: none yet),
    // so that the turn back gives it back exactly and a turn again what the turn made.
    struct StartTurn {
        Vector position, turnedPosition;
        Quaternion orientation, turnedOrientation;
        int32_t turns = 0;
    };
    StartTurn m_sLastStartTurn;
    // The cell of a position: truncated offsets from the minimum over the tile size.
    void CellOf(const Vector& position, int32_t& row, int32_t& column) const;
    int32_t CellIndexOf(const Vector& position) const;
    // A new tile of the current tile in the scene, with random light colours.
    TAreaTile* NewTileOfCurrent(const Vector& position, int32_t orientation);
    void ChangeLevel(TAreaTile* tile, int32_t delta, TUserAction* action);
    // Grids and bounds for a new size; the viewer's working copies follow.
    void SyncViewerGrids();
    // The newest action for an edit that continues it; without an undo manager the area's own
    // unrecorded action, so that an edit never turns into a replay.
    TUserAction* ContinuedAction();
    // Moves the last parked tile of the cell to the end of the replaced-tile pool.
    void BringParkedTileLast(int32_t cellIndex);
    void StampCell(int32_t row, int32_t column);
    bool RemoveEdgeCells(bool row, int32_t fromHistory);
    bool AddEdgeCells(bool row, bool restore, int32_t fromHistory);
    // True when every corner of the top line (a row) or the right line (a column) holds the
    // tileset's border terrain, the line inside it does not, and no grouped tile stands between.
    bool RimAlongOuterEdge(bool row) const;

    // Ages a pool from its last tile to its first, destroying tiles whose age passes the limit.
    void AgePool(std::vector<TAreaTile*>& pool, bool destroyAtLimit, int32_t depth);

    // An action recorded while the program has no undo manager.
    std::unique_ptr<TUserAction> m_pUnrecordedAction;
};
