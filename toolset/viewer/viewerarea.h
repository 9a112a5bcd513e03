// The area viewer: the editing window of one area of the open module. It owns the area, its
// instance file, the engine scene and camera it is drawn with, and answers what the area and
// the instance file ask of their window. The main window binds it through TViewerFrameLink,
// paints it from its idle handler and calls the document hooks of TfrmViewer.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "module/areaviewerlink.h"
#include "objects/gitfile.h"
#include "module/tileset.h"
#include "objects/instancelinks.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/glhost.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"
#include "viewer/clipboard.h"
#include "viewer/viewer.h"
#include "viewer/viewerframelink.h"

class CExoStreamingSoundSource;
class CVeyObject;
class CVeyra;
class TAreaTile;
class TKRBase;
class TKRContainer;
class TKRCreatureInstance;
class TKRDoorInstance;
class TKREncounterInstance;
class TKRItemInstance;
class TKRSoundInstance;
class TKRStoreInstance;
class TKRTriggerInstance;
class TKRWaypointInstance;
class TKRPlaceableInstance;
class TKRPolygon;
class TKRTemplate;
class TTileDoor;
class TTileSetTile;
class TKRTOptions;
class TfrmObjectList;
class TdlgAreaProperties;
class TdlgProgress;
class TTilePainter;
struct TAreaAudio;
struct CHitInfo;
struct Camera;
struct Gob;
class Scene;

// The 3-D panel of the viewer: a GL host whose context is the one the engine's Init makes on
// it, never one of its own.
class TViewerGLPanel : public plat::ui::TGLHost {
    PLAT_CLASS(TViewerGLPanel, plat::ui::TGLHost)
public:
    explicit TViewerGLPanel(plat::rtl::TComponent* owner) : TGLHost(owner) {}
    // Takes the context over (the host deletes it); null deletes the one held.
    void TakeContext(plat::gl::Context* context) { AdoptContext(context); }
    // The viewer draws its frames itself.
    bool Render() override;
    std::function<void()> OnRender;

protected:
    plat::gl::Context* MakeContext(plat::gl::Surface*) override { return nullptr; }
};

// A door hook of a tileset tile, in the tile's frame.
struct TTileDoorHook {
    const TTileDoor* Door = nullptr;  // not owned; null: no hook
    Vector Position;
    Quaternion Orientation;
};

class TfrmViewerArea : public TfrmViewer, public TAreaViewerLink, public TInstanceViewerLink {
    PLAT_CLASS(TfrmViewerArea, TfrmViewer)
public:
    // Visibility bits of the kinds.
    enum VisibilityBit : int32_t {
        kShowCreatures = 2,
        kShowDoors = 4,
        kShowEncounters = 8,
        kShowItems = 16,
        kShowPlaceables = 32,
        kShowSounds = 64,
        kShowStores = 128,
        kShowTriggers = 256,
        kShowWaypoints = 512,
        kShowStartLocation = 1024,
    };
    // Object kinds of the palettes and mode buttons.
    enum ObjectKind : int32_t {
        kKindTileGroup = 0,
        kKindTerrain = 1,
        kKindCrosser = 2,
        kKindCreature = 3,
        kKindEncounter = 5,
        kKindItem = 6,
        kKindTrigger = 7,
        kKindWaypoint = 8,
        kKindSound = 9,
        kKindStartLocation = 10,
        kKindPlaceable = 11,
        kKindDoor = 12,
        kKindStore = 13,
    };
    static constexpr uint32_t kSaveFailedStrRef = 67368;
    static constexpr uint32_t kSavedStrRef = 67383;
    static constexpr uint32_t kValidatedStrRef = 67387;
    static constexpr uint32_t kBadStartLocationStrRef = 67379;
    static constexpr uint32_t kErrorCaptionStrRef = 63838;
    static constexpr uint32_t kWarningCaptionStrRef = 63840;
    static constexpr uint32_t kCreaturesOffGroundStrRef = 67375;
    static constexpr uint32_t kCreaturesOffGroundAskedStrRef = 67376;
    static constexpr uint32_t kObjectsOffGroundStrRef = 67378;
    static constexpr uint32_t kNewFilterStrRef = 67335;
    static constexpr uint32_t kNewTitleStrRef = 67334;
    // The cursor slots of the move and paint cursors.
    static constexpr int kMoveCursor = 35;
    static constexpr int kPaintCursor = 36;

    explicit TfrmViewerArea(plat::rtl::TComponent* owner);
    ~TfrmViewerArea() override;

    // ---- Document hooks.
    bool New() override;
    bool Open() override;
    // True only when the area, instance and comment files were written.
    bool Save() override;
    bool IsModified() override { return AreaModified; }
    // The timed backup: the area's files as they stand written into `folder` (which exists),
    // without checks or questions and leaving the modified state as it is. The files go again
    // when the area is saved or the view closes, whose work they would otherwise undo.
    bool WriteBackup(const std::string& folder);
    void DropBackup();

    // ---- Lifetime and binding.
    // Binds the main window's items; null only stores the null link.
    void AttachFrame(TViewerFrameLink* frame);
    TViewerFrameLink* Frame() const { return FrameLink; }
    void ApplyViewSettings();
    // Red in the low byte, then green, then blue.
    void SetBackgroundColor(uint32_t color);
    void RestoreIdleHandler();
    bool ValidateBeforeSave(bool interactive);
    bool CheckStartLocation();
    void ApplyVisibilityToList(TInstanceList* list, bool visible);
    void ApplyFog();
    void RemoveFog();

    // ---- Frame, console and form events.
    void FormPaint(TObject* sender);
    // Whether the idle loop's next pass should draw: something may have changed (input, a window
    // exposed or resized, a repaint asked for) within the last moments, which also lets the fades
    // a change starts (lights, shadows, tiles) finish; a camera button is held; or the scene
    // moves by itself. A still view is not drawn again.
    bool FrameWanted();
    // Whether no frame is due: nothing changed since the last settle time ran out, no camera
    // button is held and the scene does not move. Only reads.
    bool Still();
    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void FormResize(TObject* sender);
    void FormDestroy(TObject* sender);
    void MakeContextCurrent();
    void ConsoleToggle();
    void CommandBoxKeyPress(TObject* sender, char16_t& key);
    void GridToggle();
    void UndoClick(TObject* sender);
    void RedoClick(TObject* sender);

    // ---- Area properties.
    // Edits the area's properties in the Area Properties dialog; OK commits them.
    void AreaPropertiesClick(TObject* sender);
    // The commit of OK and Apply: the dialog's values into the area, its audio block and its
    // variables; the sounds restarted, the module tree entry renamed, the light pushed.
    void ApplyAreaPropertiesAndRename(TdlgAreaProperties& dialog, TAreaAudio* audio);
    // The live preview: only the environment values into the area, then the light and fog.
    void ApplyAreaProperties(TdlgAreaProperties& dialog);

    // ---- Object commands.
    // For exactly one selected creature, door or placeable (else false): its conversation in
    // the main window's conversation editor; a name the editor returns becomes its conversation.
    bool EditConversation();

    // ---- Visibility, overlays and ghosts.
    void SetKindVisible(int32_t bit, bool visible);
    bool IsKindVisible(int32_t bit) const { return (VisibilityBits & bit) != 0; }
    bool IsTagSelectable(intptr_t tag) const;
    void DrawTriggerOverlays(int32_t objectKind, TKRPolygon* currentPolygon);
    void DrawEncounterOverlays(int32_t objectKind, TKRPolygon* currentPolygon);
    void DrawPolygonList(int32_t objectKind, TKRPolygon* currentPolygon, const Vector& colour,
                         const Vector& selectedColour, TInstanceList& list);
    void DrawSoundRanges(TKRBase* firstSelectedSound);
    void DrawDoorArrows();
    void DrawPlaceableArrow(TKRPlaceableInstance* placeable);
    void DrawCreatureWalkPaths();
    void SetPlacementTemplate(TKRTemplate* blueprint);
    void SetPaintTile(const CExoString& modelName);
    void SetPaintIndex(int16_t index) { PaintIndex = index; }
    // The mode and the previous mode; the mode's side effects come with the mouse handling.
    void SetEditMode(int32_t mode);
    void SetEditModeAndResetGhosts(int32_t mode) override;
    void ClearGhosts();
    void UpdateGhosts();

    // ---- Walkable ground.
    bool CheckWalkablePlacement(bool interactive);
    // Appends every object of the list off walkable ground to `failures`; true when none was.
    bool CheckPointsWalkable(const TInstanceList& list, std::vector<TKRBase*>& failures);
    bool CheckOutlinesWalkable(const TInstanceList& list, std::vector<TKRBase*>& failures);
    bool PointWalkable(const Vector& point);

    // ---- Selection helpers.
    // Instance-file kind code of an object (1 creature ... 15 sound); 0 for other objects.
    static int32_t KindCodeOf(TKRBase* object);
    static int32_t CountOfKind(int32_t kind, const std::vector<TKRBase*>& list);
    static bool AllOfKind(int32_t kind, const std::vector<TKRBase*>& list);
    // The StrRef the object-properties item shows for a selection; 0 for none (item hidden).
    static uint32_t ObjectPropertiesStrRef(const std::vector<TKRBase*>& selection);

    // ---- Tile frames and door hooks.
    Vector WorldToTileLocal(const TAreaTile* tile, int32_t row, int32_t column, const Vector& world) const;
    void TileLocalToWorld(const TAreaTile* tile, int32_t row, int32_t column, Quaternion& orientation,
                          Vector& point) const;
    // The door hook of the tileset tile nearest to the point (tile frame), closer than 15.
    static TTileDoorHook NearestTileDoorHook(const TTileSetTile* tile, const Vector& local);
    // The hook of the placed tile under (x, y) nearest to the point, in world coordinates.
    TTileDoorHook TileDoorHookAt(const Vector& world) const;

    // Appends the waypoints of the list (all of the instance file's without one) whose tag is
    // "WP_" + the creature's tag + "_" followed by exactly two characters.
    void CollectCreatureWaypoints(TKRCreatureInstance* creature, std::vector<TKRBase*>* target,
                                  const TInstanceList* waypoints = nullptr);
    // The creature's position, then its numbered waypoints 01, 02, ... up to the first missing.
    std::vector<Vector> WalkPathPoints(TKRCreatureInstance* creature);

    // ---- Ambience, placed sounds and the listener.
    // Starts, keeps or stops the ambient and music streams for the area, the day or night,
    // the ambient switch and the sound settings.
    void ApplyAreaSounds();
    void SetAmbientEnabled(bool on);
    // Once a frame: steps the placed sounds, places the listener, updates the sound system.
    void UpdateListener();
    // The listener for the point under the view: raised by head height, a sixth of the way
    // towards the camera.
    static Vector ListenerPosition(const Vector& pointUnderView, const Vector& cameraPosition);
    Vector ListenerPoint;  // where the listener was put last
    std::unique_ptr<CHitInfo> ListenerHitInfo;

    // ---- The links of the area and of the instance file.
    void UpdateUndoRedo(int32_t undoCount, int32_t redoCount) override;
    int32_t GetUndoPosition() override { return UndoPosition; }
    void SetUndoPosition(int32_t position) override { UndoPosition = position; }
    std::vector<TAreaTile*>& TileSelection() override { return TileSelectionList; }
    bool GetRematch() override { return Rematch; }
    void SetRematch(bool on) override { Rematch = on; }
    std::vector<int32_t>& ChangedCells() override { return ChangedCellList; }
    std::vector<TAreaTile*>& StrokeTiles() override { return StrokeTileList; }
    std::vector<int16_t>& WorkingCodeGrid() override { return CodeGrid; }
    std::vector<int16_t>& WorkingHeightGrid() override { return HeightGrid; }
    void ApplyTileChanges(int32_t flags) override;
    void DissolveGroupsInTopRow(int32_t flags) override;
    void DissolveGroupsInRightColumn(int32_t flags) override;
    void CenterCameraOn(const Vector& position) override;
    void DeletePendingInstances() override;
    void TrimHistory() override;
    void RewindHistory() override;
    void RotateInstances(int32_t quarterTurns, float oldWidth, float oldHeight, float newWidth, float newHeight,
                         TdlgProgress* progress) override;
    bool GetStartLocation(Vector& position, Quaternion& orientation) override;
    void SetStartLocation(const Vector& position, const Quaternion& orientation) override;
    plat::rtl::TComponent* OwnerWindow() override { return this; }
    TGITFile* GetInstanceFile() override { return InstanceFile.get(); }
    TArea* GetArea() override { return Area.get(); }
    std::vector<TKRBase*>& Selection() override { return SelectionList; }
    TKRPolygon* GetCurrentPolygon() override { return CurrentPolygon; }
    void SetCurrentPolygon(TKRPolygon* polygon) override { CurrentPolygon = polygon; }
    bool GetModified() override { return AreaModified; }
    void SetModified(bool modified) override;
    void UpdateObjectPropertiesItem() override;

    // ---- Form components.
    TViewerGLPanel* GLPanel;
    plat::ui::TPanel* ConsolePanel;
    plat::ui::TEdit* CommandBox;
    plat::ui::TPanel* ResponseBox;
    plat::ui::TPanel* pCameraControls;
    plat::ui::TMainMenu* AreaMenu;
    plat::ui::TMenuItem *Edit, *Undo, *Redo;

    // ---- State.
    CVeyra* Engine = nullptr;                    // acquired; released last
    plat::gl::Context* GLContext = nullptr;      // held by GLPanel once made
    Camera* ViewCamera = nullptr;                // owned
    Scene* ViewScene = nullptr;                  // owned
    std::unique_ptr<TArea> Area;
    std::unique_ptr<TGITFile> InstanceFile;
    std::unique_ptr<CHitInfo> HitInfo;
    std::unique_ptr<CExoStreamingSoundSource> AmbientStream, MusicStream;
    TViewerFrameLink* FrameLink = nullptr;       // not owned
    // The editor settings: the program's, or defaults of the viewer's own without them.
    TKRTOptions* Settings = nullptr;             // not owned
    std::unique_ptr<TKRTOptions> OwnSettings;
    TfrmObjectList* ObjectListWindow = nullptr;  // owned as a component

    std::vector<TKRBase*> SelectionList;  // not owned
    std::vector<TAreaTile*> PopupTiles;   // not owned
    std::vector<TAreaTile*> TileSelectionList, StrokeTileList;
    std::vector<int32_t> ChangedCellList;
    std::vector<Gob*> Ghosts;             // owned, never in the scene
    std::vector<TKRBase*> WalkErrors, WalkWarnings;  // not owned
    std::vector<int16_t> CodeGrid, HeightGrid;
    TKRPolygon* CurrentPolygon = nullptr;  // not owned
    TTileSetTile* PaintTile = nullptr;     // not owned

    uint32_t WalkableMask = 0;
    int32_t VisibilityBits = 0;
    int32_t EditMode = 0, PreviousMode = 0, ObjectKind = kKindCrosser;
    int32_t PolygonBeingDrawn = 0;
    int32_t HeldCameraButton = 0;
    int32_t UndoPosition = 0;
    int32_t DayNight = 1;
    int32_t GroupOrientation = 0;
    int32_t PaintTestResult = 1;
    int16_t PaintIndex = -1;
    bool Rematch = false;
    bool AreaModified = false;
    // The timed backup's area file; empty while none was written.
    std::string BackupPath;
    bool AmbientOn = false;
    bool FailureMarkerSet = false;
    Vector FailureMarker;
    Vector GroundPoint, BandStart, HitPoint;
    plat::ui::TPoint LastMouse;
    float HeightStep = 0.0f;      // the tileset's "Transition"
    float SelectorHeight = 0.0f;  // the tileset's "SelectorHeight"
    float Background[3] = {0.0f, 0.0f, 0.0f};
    float CameraDistance = 50.0f, CameraYaw = 0.0f, CameraPitch = 0.0f;
    Vector CameraLookAt;

    // ---- Edit modes, mouse, keys and camera, camera strip and Scene menu.
    using TfrmViewer::KeyDown;
    using TfrmViewer::KeyUp;
    static constexpr uint32_t kAreaHintStrRef = 67331;
    static constexpr uint32_t kStartLocationDeleteStrRef = 67350;
    static constexpr float kMinCameraDistance = 3.0f;
    static constexpr float kMaxCameraDistance = 450.0f;
    static bool IsObjectMode(int32_t mode) { return mode >= 7 && mode <= 11; }
    void SetObjectKind(int32_t kind) { ObjectKind = kind; }
    void CancelPendingPolygon();
    bool InsideArea(float x, float y) const;
    // True (and the input refused) while an area-wide pass walks the instance lists.
    bool InstancesBusy() const;
    void GLPanelMouseDown(TObject* sender, plat::ui::TMouseButton button, TShiftState shift, int x, int y);
    // Where the first selected object shows in the view, for the keyboard's right click.
    void SelectionContextPoint(plat::ui::TPoint& point, bool& given);
    void GLPanelMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void GLPanelMouseUp(TObject* sender, plat::ui::TMouseButton button, TShiftState shift, int x, int y);
    void GLPanelDblClick(TObject* sender);
    void UpdateGroundPoint(int x, int y);
    // 0 nothing usable, 1 ground, 2 an object carrying the stop tag; `result` takes the point.
    int32_t FindDropPoint(Vector start, Vector end, intptr_t stopTag, bool staticOnly, Vector& result);
    // What a key of the view runs.
    enum class TViewKeyCommand : uint8_t {
        ContextMenu,
        RemoveOutlinePoint,
        Cancel,
        DeleteSelection,
        CameraWhileHeld,
        PanForward,
        PanBack,
        PanLeft,
        PanRight,
        PitchUp,
        PitchDown,
        TurnClockwise,
        TurnCounterClockwise,
        ZoomIn,
        ZoomOut,
        ResetCamera,
    };
    struct TViewKey {
        uint16_t key;
        TViewKeyCommand command;
        bool onlyInView = false;  // only while the view itself has the keyboard, not a key it is sent
        bool exactShift = false;  // only with exactly `shift` held; else with any modifiers
        TShiftState shift = 0;
    };
    // The keys KeyDown answers, each with its command: the first entry that fits a key runs.
    static const std::vector<TViewKey>& KeyBindings();
    void KeyDown(TObject* sender, uint16_t& key, TShiftState shift) override;
    void KeyUp(TObject* sender, uint16_t& key, TShiftState shift) override;
    void RunKeyCommand(TViewKeyCommand command);
    void MouseWheelDown(TObject* sender, TShiftState shift, bool& handled, TPoint mousePos) override;
    void MouseWheelUp(TObject* sender, TShiftState shift, bool& handled, TPoint mousePos) override;
    // Ctrl+wheel in mode 7; true when some object's scale changed.
    bool ScaleSelection(bool up);
    bool DeleteSelection(bool copyGrid, bool newStep, bool undoOnRefusal);
    // Moves the look-at point and the camera by the step, the look-at point kept over the area:
    // a held key or a long drag stops at its edge instead of flying off into the void.
    void ShiftCamera(Vector step);
    // The point brought over the area (its height kept).
    Vector OverArea(Vector point) const;
    void CameraPanForward(bool backward);
    void CameraPanSideways(bool right);
    void CameraOrbit(int32_t pitchSteps, int32_t yawSteps);
    void CameraZoom(bool in);
    void ResetCamera();
    void CenterCameraOnStartLocation();
    void PerformHeldCameraAction();
    void ShowCameraControls(bool show);
    void GLPanelResize(TObject* sender);
    void miRefreshClick(TObject* sender);
    // The area's sun or moon and fog pushed into the view, its baked ground light rebuilt.
    void RelightView();
    void miDisplayGridClick(TObject* sender);
    void miDisplayShadowsClick(TObject* sender);
    void miFogClick(TObject* sender);
    void miUseAreaLightingClick(TObject* sender);
    void miFadeGeometryNeverClick(TObject* sender);
    void miFadeGeometryObjectModeOnlyClick(TObject* sender);
    void miFadeGeometryAlwaysClick(TObject* sender);
    void ReseatObjects();
    void bGobRotateRandomClick(TObject* sender);
    void ClearQueuedCells() { QueuedCells.clear(); }
    void RotateArea(int32_t direction);
    plat::ui::TBitBtn *bPanLeft = nullptr, *bPanRight = nullptr, *bPanForward = nullptr, *bPanBackwards = nullptr,
                      *bRotateClockwise = nullptr, *bRotateCounterClockwise = nullptr, *bPitchUp = nullptr,
                      *bPitchDown = nullptr, *bZoomIn = nullptr, *bZoomOut = nullptr,
                      *bGobRotateClockwise = nullptr, *bGobRotateCounter = nullptr, *bGobRotateRandom = nullptr;
    bool LeftDown = false, RightDown = false, MiddleDown = false;
    bool DoubleClickGuard = false, ShiftHeld = false, CtrlHeld = false, CrosserDrag = false;
    bool StaticGeometryFresh = false, MoveRecordOpen = false;
    // Refreshes (F5) of the static geometry since the view opened; only read back.
    int RefreshCount = 0;
    Vector LastSnapped;
    plat::ui::TPoint PressPosition;
    TKRCreatureInstance* ClickedCreature = nullptr;  // not owned
    TKRPolygon* RedrawnPolygon = nullptr;            // not owned
    TKRTemplate* PlacementBlueprint = nullptr;       // not owned
    std::vector<int32_t> QueuedCells;

    // ---- Tile painting, tile doors and sounds, the eraser and tile selection.
    static constexpr uint32_t kHeightLimitStrRef = 67388;
    // A paint or a raise the tiles refuse says so in the message pane; the place is marked red.
    static constexpr uint32_t kNothingPaintedStrRef = 113281;
    static constexpr uint32_t kNotRaisedStrRef = 113282;
    static constexpr uint32_t kAtLowestHeightStrRef = 113297;
    void SayWhyNothingChanged(uint32_t strRef);
    static constexpr uint32_t kTileObjectsChangedStrRef = 67337;
    static constexpr uint32_t kTileDoorsChangedStrRef = 67339;
    static constexpr uint32_t kTileSoundsChangedStrRef = 67341;
    static constexpr uint32_t kTileQuestionCaptionStrRef = 63391;
    // The painter of the open area, given the viewer's paint index, tile and group turn.
    TTilePainter& Painter();
    void TakePainterResults();
    // Kinds 0 and 1 at the ground point; crossers at a snapped edge; mode 3 at the ground point.
    bool PaintAt(const Vector& point, bool left, bool shift, bool ctrl, bool test);
    bool PaintCrosserAt(const Vector& edge, bool test);
    bool RaiseLowerAt(const Vector& point, bool left, bool shift, bool ctrl, bool test);
    void DragTerrainAt(const Vector& corner);
    // A drag from one ground point to the next: every corner nearest to a point of the way
    // between them is painted in order, however far apart the two pointer events came.
    void DragTerrainAlong(const Vector& from, const Vector& to);
    // The same for a crosser: every edge nearest to a point of the way, from the last painted one;
    // gives the edge the way ends at.
    Vector DragCrosserAlong(const Vector& from, const Vector& to);
    // Walks the way from one ground point to the next; `paint` gets each snapped point that
    // differs from the one before, starting after `last`. Gives the last snapped point.
    Vector WalkDrag(const Vector& from, const Vector& to, Vector last,
                  const std::function<Vector(const Vector& ground, const Vector& last)>& snap,
                  const std::function<void(const Vector& point)>& paint);
    void TestPaintAt(bool force, const Vector& point);
    void EndPaintStroke();
    // Takes the failure marker away, the painter's too: the painter hands its marker back to the
    // view after each operation.
    void ClearFailureMarker();
    void PlaceTileGroup(int32_t row, int32_t column, int32_t orientation, const Vector& position);
    void ReconcileTileDoors(std::vector<TTileDoor>& before, std::vector<TTileDoor>& after);
    void ReconcileTileSounds(std::vector<TTileSound>& before, std::vector<TTileSound>& after);
    // Asks before modified door or sound instances go; false when the designer refused.
    bool CommitTileObjects();
    std::unique_ptr<TTilePainter> PainterState;
    TArea* PainterArea = nullptr;  // the area the painter was made for
    std::vector<TTileDoor> PendingTileDoors;
    std::vector<TTileSound> PendingTileSounds;
    std::vector<TKRBase*> InstancesToDelete;  // not owned
    bool ModifiedDoor = false, ModifiedSound = false;
    bool TileQuestions = true;
    // The eraser: erases the tile at the point and what follows from it.
    void EraseTileAt(bool newStep, float x, float y);
    void QueueTileForErase(TAreaTile* tile);
    // The working code grid with the erased tiles' crossers cleared.
    std::vector<int16_t> EraseQueuedTiles();
    void RecheckTileGroup(std::vector<int16_t>& grid, int32_t row, int32_t column);
    // The tile part of Delete; false when a locked or misfitting neighbour refused, or the
    // designer refused the door and sound question.
    bool EraseSelectedTiles(bool copyGrid, bool newStep, bool undoOnRefusal);
    void TileCellOf(const TAreaTile* tile, int32_t& row, int32_t& column) const;
    TTileDescriptor EraseConfiguration(const std::vector<int16_t>& grid, int32_t row, int32_t column) const;
    // Selection by a click (false off the area) and by the band of mode 6.
    bool SelectTileAt(bool keep);
    void FinishTileRubberBand();
    void SelectTilesInRect(int32_t firstRow, int32_t lastRow, int32_t lastColumn, int32_t firstColumn);
    // Before a shrink: the groups reaching into the last column or row erased without questions,
    // and the objects standing there deleted (the count; the flag is cleared once used).
    void EraseGroupedTilesOfLastColumn(bool newStep);
    void EraseGroupedTilesOfLastRow(bool newStep);
    int32_t DeleteInstancesInLastRow(bool& newStep);
    int32_t DeleteInstancesInLastColumn(bool& newStep);
    int32_t DeleteInstancesInBand(bool& newStep, float minX, float maxX, float minY, float maxY);
    // The placed objects in the band (bounds included), in the batches the deletion takes them:
    // each kind of object, the triggers, the encounters, the spawn points of the others, the doors.
    std::vector<std::vector<TKRBase*>> InstancesInBand(float minX, float maxX, float minY, float maxY) const;
    // How many placed objects a resize to `rows` x `columns` would delete.
    int32_t CountInstancesBeyond(int32_t rows, int32_t columns) const;
    std::vector<TAreaTile*> EraseQueue;  // not owned

    // ---- Object editing: picking and selection, moving and rotating, placing and outlines,
    // and the object modes' share of the pointer handlers.
    static constexpr uint32_t kBadOutlineStrRef = 67328;
    static constexpr uint32_t kNothingToPlaceStrRef = 67342;
    static constexpr uint32_t kItemNotPlaceableStrRef = 67364;
    // A placing click that meets no ground the object can stand on.
    static constexpr uint32_t kNoGroundStrRef = 113283;
    // A placing click with no blueprint armed to place.
    static constexpr uint32_t kNoBlueprintStrRef = 114005;
    // Object kind 14 places nothing.
    static constexpr int32_t kKindNotPlaceable = 14;
    // Picks at the pointer and selects what lies there; the instance picked or null.
    TKRBase* PickAndSelectObject(int x, int y, TShiftState shift);
    TKRPolygon* PickPolygon(int x, int y, TInstanceList& list, TShiftState shift);
    TKRPolygon* PickTrigger(int x, int y, TShiftState shift);
    TKRPolygon* PickEncounter(int x, int y, TShiftState shift);
    // Renumbers the pick orders; mode 1 sends the current polygon to the back, any other mode
    // brings it to the front.
    void ReorderPolygons(int32_t mode, TInstanceList& list);
    void ReorderTriggers(int32_t mode);
    void ReorderEncounters(int32_t mode);
    // The band between the band start and the ground point, turned by the camera yaw; the
    // point-object kinds answer how many were added.
    int32_t BandSelectObjects(const std::vector<TKRBase*>& list);
    void BandSelectPolygons(TInstanceList& list);
    int32_t BandSelectCreatures();
    int32_t BandSelectDoors();
    int32_t BandSelectItems();
    int32_t BandSelectPlaceables();
    int32_t BandSelectSounds();
    int32_t BandSelectStores();
    int32_t BandSelectWaypoints();
    void BandSelectTriggers();
    void BandSelectEncounters();
    void FinishObjectRubberBand();
    // Turns the selection by pi / steps about Z (direction 1 counter-clockwise), snapped.
    void RotateSelection(int32_t steps, int32_t direction);
    void MovePolygons(float x, float y, float z);
    void UpdateSelectedSoundSources();
    void MoveSelectionStep(int x, int y, bool height, float hitX, float hitY, float hitZ);
    // The dispatch of a press in mode 10 by the object kind.
    void PlaceAtCursor(plat::ui::TMouseButton button, TShiftState shift, int y, int x);
    void PlaceCreature(plat::ui::TMouseButton button, int x, int y);
    void PlacePlaceable(plat::ui::TMouseButton button, int x, int y);
    void PlaceDoor(plat::ui::TMouseButton button, int x, int y);
    void PlaceItem(plat::ui::TMouseButton button, int x, int y);
    void PlaceStore(plat::ui::TMouseButton button, int x, int y);
    void PlaceSound(plat::ui::TMouseButton button, int x, int y);
    void PlaceWaypoint(plat::ui::TMouseButton button, int x, int y);
    void PlaceStartLocation(plat::ui::TMouseButton button, TShiftState shift, int x, int y);
    void ReportKindNotPlaceable();
    void PlacePolygonPoint(int x, int y, bool close);
    bool ValidatePolygon(TKRPolygon* polygon);
    // The object modes' share of the press, move, release and double-click.
    void ObjectModePress(plat::ui::TMouseButton button, TShiftState shift, int x, int y);
    void ObjectModeMove(TShiftState shift, int x, int y);
    void ObjectModeRelease(plat::ui::TMouseButton button, TShiftState shift);
    // True when the double-click closed an outline.
    bool ObjectModeDoubleClick();
    // Closes the move record when one is open; a second call does nothing.
    void CloseMoveRecord();
    // Opens a record of the selection for a turn when none is open: the turn, however many
    // steps it takes, becomes one undo step once its button is released.
    void OpenTurnRecord();
    // A held strip button let go: a turn it made is recorded.
    void ReleaseHeldButton();
    // The end of a move in mode 9, by the release (which snaps a moved door) or by Escape.
    void FinishMove(bool snapDoor);
    Vector PolygonReference;  // the ground point of the last polygon pick
    Vector MoveReference;     // the ground point of the last move step
    bool MultiSelection = false;

    // ---- The clipboard: copying and cutting a block of tiles, the paste list with its ghosts,
    // and placing what is pasted.
    static constexpr uint32_t kPasteTilesTaskStrRef = 58252;
    static constexpr uint32_t kPasteObjectsTitleStrRef = 58253;
    static constexpr uint32_t kPasteTilesTitleStrRef = 58254;
    static constexpr uint32_t kBlockMisfitStrRef = 58255;
    static constexpr uint32_t kLightingTaskStrRef = 58256;
    static constexpr uint32_t kBlockUnmatchedStrRef = 58257;
    static constexpr uint32_t kCutTilesStrRef = 58265;
    // What a cut keeps of its copy: the sorted tiles' centres, the block's rows and columns (-1
    // none) and its base height.
    struct TTileCutRecord {
        std::vector<Vector> Centres;
        int32_t FirstRow = -1, LastRow = -1, FirstColumn = -1, LastColumn = -1;
        int16_t BaseHeight = 0;
    };
    // The selected tiles into the emptied clipboard, sorted row by row, with the doors standing
    // strictly inside the block.
    void CopyTiles(TMainClipBoard& clipboard, TTileCutRecord* cut = nullptr);
    // The base height of the block on the working corner-height grid (loaded by the caller).
    int16_t ComputeBlockBaseHeight(int32_t firstRow, int32_t firstColumn, int32_t lastRow, int32_t lastColumn) const;
    // Copies, then erases the block and levels its corners to the base height, one undo step.
    void CutSelection(TMainClipBoard& clipboard);
    // The paste list of the clipboard's objects around `centre`, with their ghosts; mode 11.
    void BeginObjectPaste(TMainClipBoard& clipboard, const Vector& centre, TdlgProgress* progress);
    // The paste list of the clipboard's tiles and doors with their ghosts; mode 5.
    void BeginTilePaste(TMainClipBoard& clipboard, TdlgProgress* progress);
    // Places the block at the cursor; true when it was placed.
    bool PasteTiles();
    void RotatePasteBlock();
    void ClearPasteGhosts();
    // Places the pasted objects at the ground under the pointer as one undo step.
    void PasteObjects(int x, int y);
    void DrawPasteGhosts();
    float FirstPasteTileZ() const;
    std::vector<TPasteItem> PasteList;
    TMainClipBoard* PasteSource = nullptr;  // not owned; outlives the viewer
    bool TilePasted = false;

    // ---- The object popup, the property dialogs and the instance commands.
    static constexpr uint32_t kInventoryWarningStrRef = 67646;
    static constexpr uint32_t kNothingNewStrRef = 67343;
    static constexpr uint32_t kInventoryOfferStrRef = 67347;
    static constexpr uint32_t kBlueprintAddedStrRef = 67381;
    static constexpr uint32_t kBlueprintAddedCaptionStrRef = 67382;
    static constexpr uint32_t kSetNamePromptStrRef = 9090;
    // Hit tags of the scene objects the popup tells apart.
    static constexpr intptr_t kTagStartLocation = 14;
    // The menu and its actions; built with the window.
    void BuildObjectPopup();
    // The right press in modes 1 and 7: the entries that fit what lies under the pointer and
    // what is selected, then the menu at the cursor. `popUp` false decides without opening it.
    void ShowObjectPopup(int x, int y, TShiftState shift, bool popUp = true);
    void PopUpObjectMenu();
    // The menu's OnPopup: the tiles it works on, grown by their groups.
    void pmViewerAreaPopup(TObject* sender);
    void ExpandTileGroups();
    void SetupPlaceableAnimationMenu();
    // The double-click and the main window's Object Properties.
    void ObjectPropClick(TObject* sender);
    void ShowSelectedProperties();
    // `textField` names a localized-string field the dialog is to show (its page is turned to).
    void ShowObjectProperties(TKRBase* instance, const CExoString& textField = CExoString());
    // Whether this build has the property dialog of the instance list kind, and of the
    // selection (several doors or placeables go to the multi-object editor); Add to Palette's
    // new-blueprint dialog of the kind.
    static bool HasPropertyDialog(int32_t kindCode);
    bool SelectionHasPropertyDialog() const;
    static bool HasBlueprintDialog(int32_t kindCode);
    bool EditInventory();
    void PlaySelectionAnimation(const char* name, bool loop);
    void SetSelectionAnimationState(uint8_t value);
    // After OK in the item, creature or placeable dialog: the object's data before the dialog
    // (`before`) and after it become one undo step on top of the history.
    void RecordPropertyEdit(TKRBase* object, std::unique_ptr<TKRBase> before);
    // Puts the data of `data` (a copy of the same kind) back on the placed object.
    void RestoreInstanceData(TKRBase& target, const TKRBase& data);
    void RunLevelUpWizard();
    void RunStoreSetupWizard();
    // The popup's handlers.
    void actInstancePropertiesExecute(TObject* sender);
    void actNewTemplateFromInstanceExecute(TObject* sender);
    void actWaypointCreateSetExecute(TObject* sender);
    void actPolygonRedrawExecute(TObject* sender);
    void actEncounterAddSpawnPointExecute(TObject* sender);
    void actDoorReverseExecute(TObject* sender);
    void actAnimateExecute(const char* name, int32_t state);
    void actAnimatePlaceableDestroyedExecute(TObject* sender);
    void actSoundTurnOffExecute(TObject* sender);
    void actSoundTurnOnExecute(TObject* sender);
    void actInstanceDeleteExecute(TObject* sender);
    void actTilePropertiesExecute(TObject* sender);
    void actCreatureAddWaypointExecute(TObject* sender);
    void actAddPopupTextExecute(TObject* sender);
    void actLocationAdjustExecute(TObject* sender);
    void actVariablesExecute(TObject* sender);
    // The Create Set tag of the object at `position` (from 0) of the selection.
    static CExoString SetMemberTag(const CExoString& name, size_t position);
    // The next "WP_<tag>_NN" not among the tags (passes compared with case).
    static CExoString NextCreatureWaypointTag(const CExoString& creatureTag, const std::vector<CExoString>& tags);

    // ---- Blueprints from instances and adding them to the palette.
    static bool SameAsBlueprintCreature(TKRCreatureInstance* instance);
    static bool SameAsBlueprintDoor(TKRDoorInstance* instance);
    static bool SameAsBlueprintEncounter(TKREncounterInstance* instance);
    static bool SameAsBlueprintItem(TKRItemInstance* instance);
    static bool SameAsBlueprintPlaceable(TKRPlaceableInstance* instance);
    static bool SameAsBlueprintSound(TKRSoundInstance* instance);
    static bool SameAsBlueprintStore(TKRStoreInstance* instance);
    static bool SameAsBlueprintTrigger(TKRTriggerInstance* instance);
    static bool SameAsBlueprintWaypoint(TKRWaypointInstance* instance);
    static std::unique_ptr<TKRTemplate> MakeBlueprintDoor(TKRDoorInstance* instance);
    static std::unique_ptr<TKRTemplate> MakeBlueprintEncounter(TKREncounterInstance* instance);
    static std::unique_ptr<TKRTemplate> MakeBlueprintPlaceable(TKRPlaceableInstance* instance);
    static std::unique_ptr<TKRTemplate> MakeBlueprintSound(TKRSoundInstance* instance);
    static std::unique_ptr<TKRTemplate> MakeBlueprintTrigger(TKRTriggerInstance* instance);
    static std::unique_ptr<TKRTemplate> MakeBlueprintWaypoint(TKRWaypointInstance* instance);
    // The palette category of the blueprint the instance was made from; 255 when it is gone.
    static uint8_t SourceCategory(const CResRef& templateResRef, int32_t kindCode);
    // The name, or the first free one of its first 13 characters and three digits.
    static CResRef UniqueResRef(const CResRef& name, uint16_t type);
    // The blueprint name for an instance's new blueprint: unique against the standard type
    // when one of the name stands, else against the module's.
    static CResRef BlueprintName(const CResRef& name, int32_t kindCode);
    // The changed items of a container (and of the containers of its items), renamed.
    static void CollectChangedItems(TKRContainer& container, std::vector<TKRItemInstance*>& items);
    // Asks to turn the changed items into blueprints: the count when done, minus it for No.
    int32_t OfferInventoryItems(TKRContainer& container);
    bool AddItemBlueprint(TKRItemInstance& item, bool allowCancel);
    void AddSelectedToPalette();
    void AddInstanceToPalette(TKRBase* instance);

    plat::ui::TPopupMenu* pmViewerArea = nullptr;
    plat::ui::TActionList* alViewerArea = nullptr;
    plat::ui::TAction *actNewTemplateFromInstance = nullptr, *actLocationAdjust = nullptr,
                      *actWaypointCreateSet = nullptr, *actPolygonRedraw = nullptr, *actAddPopupText = nullptr,
                      *actCreatureAddWaypoint = nullptr, *actConversationEdit = nullptr, *actInventoryEdit = nullptr,
                      *actWizardCreatureLevelup = nullptr, *actEncounterAddSpawnPoint = nullptr,
                      *actWizardStoreSetup = nullptr, *actDoorReverse = nullptr, *actSoundTurnOff = nullptr,
                      *actSoundTurnOn = nullptr, *actInstanceDelete = nullptr, *actTileProperties = nullptr,
                      *actVariables = nullptr, *actInstanceProperties = nullptr;
    plat::ui::TAction *actAnimateOpened1 = nullptr, *actAnimateOpened2 = nullptr, *actAnimateClosed = nullptr,
                      *actAnimatePlaceableDefault = nullptr, *actAnimatePlaceableOpen = nullptr,
                      *actAnimatePlaceableClosed = nullptr, *actAnimatePlaceableDestroyed = nullptr,
                      *actAnimatePlaceableActivate = nullptr, *actAnimatePlaceableDeactivated = nullptr;
    plat::ui::TMenuItem *pmiAnimate = nullptr, *pmiAnimatePlaceable = nullptr, *miPlaceableDefault = nullptr,
                        *miPlaceableOpen = nullptr, *miPlaceableClosed = nullptr, *miPlaceableDestroyed = nullptr,
                        *miPlaceableActivated = nullptr, *miPlaceableDeactivated = nullptr;
    Vector PopupHitPoint;  // the ground under the right click that opened the menu
    // The offer made blueprints of the instance's items: its dialog has no Cancel.
    bool InventoryBlueprintsMade = false;

private:
    // The point objects of the move: every selected instance but doors and outlines.
    void MovePointObjects(int y, bool height);
    void FollowWithDoorGhost(int x, int y);
    // The common steps of placing a point object; `place` creates the instance at the pick.
    template <class Create>
    void PlacePointObject(plat::ui::TMouseButton button, int x, int y, int32_t queryMode, bool meshParts,
                          bool emptyFirst, Create create);
    int PickAt(int x, int y, Vector& hit);
    void BuildCameraStrip();
    void ReseatList(TInstanceList& list, bool takeOutFirst);
    void ReseatOutlines(TInstanceList& list);
    void ReseatOne(TKRBase* object);
    void SnapMovedDoor();
    void UpdateStartLocationFromSelection();
    void CameraDrag(TShiftState shift, int x, int y);
    void BindSceneItems(const TViewerFrameItems& items);
    void UnbindSceneItems(const TViewerFrameItems& items);
    void BuildDesign();
    void PlaceCameraOverLookAt();
    // Empties what points into the instance file's objects before the file drops them.
    void ForgetInstancePointers();
    void DestroyStartMarker();
    void DrawFrameMarks();
    void DrawPaintCursor();
    float TileBaseHeight(const Vector& point) const;
    void UnbindFrame();
    bool destroyedArrowsReady_ = false;
    Quaternion destroyedArrows_[2];
    // The display activity count last seen (none yet: never equal), and the tick until which
    // frames go on after it moved (animations go on a little longer, then rest).
    uint64_t seenActivity_ = ~uint64_t{0};
    uint32_t settleUntil_ = 0;
};
