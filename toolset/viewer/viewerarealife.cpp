// The viewer's construction and destruction, its binding to the main window, and the document
// operations: new, open, save with its checks, and the modified flag.
#include <algorithm>
#include <cstring>
#include <string>

#include "exobase/c2da.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/tlktable.h"
#include "module/area.h"
#include "module/areatile.h"
#include "module/scenesegmenthit.h"
#include "module/tileset.h"
#include "module/undomanager.h"
#include "areaview/frmobjectlist.h"
#include "objects/polygon.h"
#include "objects/startposition.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/bars.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/resrefrules.h"
#include "services/shownpath.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "sound/exosound.h"
#include "sound/exostreamingsoundsource.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/veyra.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/hitinfo.h"
#include "veyra/scene/scene.h"
#include "viewer/tilepainter.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"

using namespace plat::ui;
using namespace viewer_internal;

namespace {

constexpr float kNearPlane = 0.1f;
constexpr float kFarPlane = 500.0f;
// Passed to WarnResourceFileProblem when Save cannot write the area.
constexpr uint16_t kAreaResourceType = 2012;

// Bit i for every row i of "surfacemat" whose WALK is not 0; rows past 31 have no bit.
uint32_t ReadWalkableMask() {
    C2DA table(CResRef("surfacemat"));
    // The mask stays 0 when the table does not load or has no WALK column, and CheckStartLocation
    // then accepts no surface. With only rows 1 and 3 walkable it is 2 + 8 = 10.
    uint32_t mask = 0;
    if (table.Load()) {
        const int walk = table.GetColumnIndex(CExoString("WALK"));
        // The bound of 32 keeps the shift below the width of uint32_t; a shift by 32 or more is
        // undefined.
        for (int row = 0; row < table.m_nNumRows && row < 32; ++row) {
            int32_t value = 0;
            if (walk >= 0 && table.GetInteger(row, walk, value) && value != 0) mask |= 1u << row;
        }
        table.Unload();
    }
    return mask;
}

// The name between the last backslash (or slash) and the last dot.
std::string StemOf(const std::string& path) {
    // Only the last dot cuts: "maps\old.field.are" gives "old.field". A name without a dot is
    // returned whole.
    std::string name = plat::rtl::ExtractFileName(path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

// Both names are lowered first, so "Field01" and "FIELD01" count as the same area.
bool SameResRef(const CExoString& a, const CResRef& b) {
    return plat::sys::LowerCase(TextOf(a)) == plat::sys::LowerCase(TextOf(CExoString(b)));
}

// Enables a menu item that has something to run: its action (which keeps itself off without a
// handler) or a click handler; an item with neither stays off.
void EnableWhenHandled(TMenuItem* item) {
    if (item == nullptr) return;
    if (auto* action = dynamic_cast<TAction*>(item->Action())) {
        action->SetEnabled(true);
        return;
    }
    item->SetEnabled(static_cast<bool>(item->OnClick));
}

void SetChecked(TMenuItem* item, bool on) {
    if (item != nullptr) item->SetChecked(on);
}

void SetDown(TToolButton* button, bool on) {
    if (button != nullptr) button->SetDown(on);
}

// While it lives, the engine's complaints about models it refuses or cuts are kept, the first
// of each model; Post sends them to the message log, so a designer learns why an object shows
// nothing.
class ModelRefusals {
public:
    // The listener is handed this object's address, so the object must stay where it is until the
    // listener is taken off; that is why copying is deleted.
    ModelRefusals() { VeySetModelWarningListener(&ModelRefusals::Keep, this); }
    ~ModelRefusals() { VeySetModelWarningListener(nullptr, nullptr); }
    ModelRefusals(const ModelRefusals&) = delete;
    ModelRefusals& operator=(const ModelRefusals&) = delete;
    void Post() {
        // The listener comes off before the messages go out, so a collector takes nothing more
        // after its Post. Open calls it once both the area and its instances are loaded.
        VeySetModelWarningListener(nullptr, nullptr);
        if (ToolsetGlobals.MessageQueue != nullptr)
            for (const Refusal& refusal : refusals_) {
                const std::string line = refusal.model.empty() ? "Model: " + refusal.text
                                                               : "Model " + refusal.model + ": " + refusal.text;
                ToolsetGlobals.MessageQueue->Post(CExoString(line.c_str()), false);
            }
        refusals_.clear();
    }

private:
    struct Refusal {
        std::string model;
        std::string text;
    };
    // A static function, since the engine calls back through a plain function pointer; data
    // carries the collector given at registration.
    static void Keep(void* data, const char* modelName, const char* text) {
        auto* self = static_cast<ModelRefusals*>(data);
        // A null name or text becomes an empty string, because a std::string must not be built
        // from a null pointer.
        Refusal refusal{modelName != nullptr ? modelName : "", text != nullptr ? text : ""};
        for (const Refusal& kept : self->refusals_) {
            // A named model is matched by its name alone, so a second complaint about it is
            // dropped even when the text differs. A nameless complaint is matched by its text, and
            // so appears once for each wording.
            if (!refusal.model.empty() ? kept.model == refusal.model : kept.text == refusal.text) return;
        }
        self->refusals_.push_back(std::move(refusal));
    }
    std::vector<Refusal> refusals_;
};

}  // namespace

TfrmViewerArea::TfrmViewerArea(plat::rtl::TComponent* owner) : TfrmViewer(owner) {
    BuildDesign();
    CaptionText = CExoString(plat::sys::Utf16ToAnsi(Caption()).c_str());
    Settings = KRTOptions;
    // Without shared options the viewer makes its own and keeps them in OwnSettings, so Settings
    // is not null from here on and the other methods read it untested.
    if (Settings == nullptr) {
        OwnSettings = std::make_unique<TKRTOptions>();
        Settings = OwnSettings.get();
    }

    // Paired with VeyReleaseEngine at the end of the destructor, which runs only when an engine
    // was obtained here.
    Engine = VeyAcquireEngine();
    ViewCamera = Camera::Create("camera");
    ViewScene = Scene::Create("mainscene");
    // Without a sound system both streams stay null, which is why the destructor tests each before
    // stopping it.
    if (g_pExoSound != nullptr) {
        AmbientStream = std::make_unique<CExoStreamingSoundSource>();
        MusicStream = std::make_unique<CExoStreamingSoundSource>();
    }
    WalkableMask = ReadWalkableMask();
    // The area is given the viewer's scene and the address of TileSelectionList, so both must
    // outlive it; the destructor resets Area in its body, before it deletes the scene.
    Area = std::make_unique<TArea>(ViewScene, 2, 2, &TileSelectionList);
    Area->Width = 2;
    Area->Height = 2;
    Area->SetViewer(this);
    // A new viewer starts the history of its area.
    if (g_pUndoManager != nullptr) g_pUndoManager->Clear(Area.get(), g_pUndoManager->GetDepth());
    InstanceFile = std::make_unique<TGITFile>(this, ViewScene);
    if (ViewCamera != nullptr) ViewCamera->SetNearFar(kNearPlane, kFarPlane);

    ViewerKind = 1;
    CameraDistance = 50.0f;
    CameraYaw = CameraPitch = 0.0f;
    CameraLookAt = Vector(0.0f, 0.0f, 0.0f);
    ZoomSpeed = 1.0f;
    MoveSpeed = 0.25f;
    RotateSpeed = 3.0f;
    SetEditMode(1);
    // SetEditMode moves the former EditMode into PreviousMode, so both are set once more here: a
    // return to the previous mode in a fresh viewer then leads to mode 1.
    EditMode = PreviousMode = 1;
    ObjectKind = kKindCrosser;
    // Minus one means nothing is chosen to paint; the press handler tests for 0 or more before it
    // says that a crosser or terrain press painted nothing.
    PaintIndex = -1;
    GroupOrientation = 0;
    PaintTestResult = 1;
    AmbientOn = g_pExoSound != nullptr;
    Background[0] = Background[1] = Background[2] = 0.0f;
    HitInfo = std::make_unique<CHitInfo>(0, kAllWalkSurfaces, 0);
    FailureMarkerSet = false;
    // 1 stands for day and 2 for night, as Open sets it from the area's IsNight.
    DayNight = 1;
    ConsoleToggle();
    // The main window's menus stand in for the viewer's own Edit menu.
    if (AreaMenu != nullptr && Edit != nullptr) AreaMenu->Items()->Remove(Edit);
}

// The order matters throughout: the menus lose their handlers first, then go the history, the
// objects, the area, the camera with the scene, and last the engine. Each step frees things that
// the later ones still hold up.
TfrmViewerArea::~TfrmViewerArea() {
    DropBackup();
    UnbindFrame();
    // The base form's destruction must not call back into this part of the object.
    OnDestroy = nullptr;
    OnPaint = nullptr;
    GLPanel->OnRender = nullptr;
    // Actions of the history name this area's objects; they go before the objects do.
    if (g_pUndoManager != nullptr && g_pUndoManager->GetData() == Area.get())
        g_pUndoManager->Clear(nullptr, g_pUndoManager->GetDepth());
    PopupTiles.clear();
    // The selection, the move lists and the object list window hold plain pointers to instances,
    // so they are emptied before the instance file is destroyed.
    ForgetInstancePointers();
    InstanceFile.reset();
    // The start marker is reached through the frame, not through the instance file, so it needs a
    // step of its own, and this has to come while ViewScene still exists.
    DestroyStartMarker();
    SelectionList.clear();
    CodeGrid.clear();
    HeightGrid.clear();
    ClearGhosts();
    ClearPasteGhosts();
    TileSelectionList.clear();
    StrokeTileList.clear();
    ChangedCellList.clear();
    WalkErrors.clear();
    WalkWarnings.clear();
    if (AmbientStream) AmbientStream->Stop();
    if (MusicStream) MusicStream->Stop();
    AmbientStream.reset();
    MusicStream.reset();
    HitInfo.reset();
    // Cut first, so that the area's own destruction cannot call into a viewer that is half taken
    // down.
    if (Area) Area->SetViewer(nullptr);
    Area.reset();
    // The camera and the scene give their GL names back with the viewer's context current.
    if (Engine != nullptr && GLContext != nullptr) Engine->MakeCurrent(GLPanel->Surface(), GLContext);
    delete ViewCamera;
    ViewCamera = nullptr;
    delete ViewScene;
    ViewScene = nullptr;
    // The panel lets go of the context only now, because the two deletions above needed it
    // current.
    if (GLContext != nullptr) GLPanel->TakeContext(nullptr);
    GLContext = nullptr;
    if (Engine != nullptr) VeyReleaseEngine();
    Engine = nullptr;
}

// Open calls this before it loads again, and the destructor before it drops the instance file. A
// new member that keeps pointers to instances has to be cleared here too, or it dangles after the
// next load.
void TfrmViewerArea::ForgetInstancePointers() {
    SelectionList.clear();
    CurrentPolygon = nullptr;
    WalkErrors.clear();
    WalkWarnings.clear();
    if (InstanceFile && InstanceFile->MoveObjects) InstanceFile->MoveObjects->clear();
    if (InstanceFile) InstanceFile->MovePositions.clear();
    if (ObjectListWindow != nullptr) ObjectListWindow->Fill(nullptr, nullptr);
}

void TfrmViewerArea::DestroyStartMarker() {
    if (FrameLink == nullptr) return;
    // A reference to the frame's own pointer, so the null written at the end is seen by everyone
    // who asks the frame for the marker.
    TKRStartPositionInstance*& marker = FrameLink->StartLocationMarker();
    if (marker == nullptr) return;
    // The frame has a single marker for all its viewers; one that stands in another scene is left
    // alone.
    if (marker->OwnerScene != ViewScene) return;
    // The marker may be selected, and the selection would otherwise keep a pointer to a deleted
    // object.
    std::erase(SelectionList, static_cast<TKRBase*>(marker));
    if (marker->SceneObject != nullptr) marker->SceneObject->AddToScene(nullptr);
    delete marker;
    marker = nullptr;
}

// Takes over the main window's menu items and buttons for this viewer and sets their checks from
// the settings. A null frame only clears the link; handlers set earlier are taken off by
// UnbindFrame, which needs the link still set.
void TfrmViewerArea::AttachFrame(TViewerFrameLink* frame) {
    FrameLink = frame;
    if (frame == nullptr) return;
    const TViewerFrameItems& items = frame->Items();
    // These handlers capture the viewer itself, so UnbindFrame has to clear them before the viewer
    // is gone.
    const auto undo = [this](TObject* sender) { UndoClick(sender); };
    const auto redo = [this](TObject* sender) { RedoClick(sender); };
    if (items.miUndo != nullptr) items.miUndo->OnClick = undo;
    if (items.sbUndo != nullptr) items.sbUndo->OnClick = undo;
    if (items.miRedo != nullptr) items.miRedo->OnClick = redo;
    if (items.sbRedo != nullptr) items.sbRedo->OnClick = redo;
    if (items.miEditAreaProperties != nullptr) {
        items.miEditAreaProperties->OnClick = [this](TObject* sender) { AreaPropertiesClick(sender); };
        items.miEditAreaProperties->SetEnabled(true);
    }
    if (items.miObjectProperties != nullptr)
        items.miObjectProperties->OnClick = [this](TObject* sender) { ObjectPropClick(sender); };
    // Undo and Redo are enabled by the history's counts, so that an empty history offers nothing
    // to undo.
    if (g_pUndoManager != nullptr)
        UpdateUndoRedo(g_pUndoManager->GetUndoCount(), g_pUndoManager->GetRedoCount());
    else
        UpdateUndoRedo(0, 0);

    const TKRTOptions& settings = *Settings;
    SetChecked(items.miFog, settings.ShowFog != 0);
    SetDown(items.tbFog, settings.ShowFog != 0);
    // FadeGeometry picks one of three items: with the value 1 only the object-mode item is checked
    // and the other two are cleared.
    SetChecked(items.miFadeGeometryNever, settings.FadeGeometry == 0);
    SetChecked(items.miFadeGeometryObjectModeOnly, settings.FadeGeometry == 1);
    SetChecked(items.miFadeGeometryAlways, settings.FadeGeometry == 2);
    SetChecked(items.miDisplayGrid, settings.DisplayGrid != 0);
    SetChecked(items.miDisplayShadows, settings.DisplayShadows != 0);
    SetDown(items.tbDisplayShadows, settings.DisplayShadows != 0);
    SetChecked(items.miUseAreaLighting, settings.UseAreaLighting != 0);
    SetDown(items.tbUseAreaLighting, settings.UseAreaLighting != 0);
    // The action, the menu item and the camera panel all follow the one CameraControls setting, so
    // the three agree from the start.
    if (items.actShowPaneVisualCameraControls != nullptr)
        items.actShowPaneVisualCameraControls->SetChecked(settings.CameraControls != 0);
    SetChecked(items.miCamera, settings.CameraControls != 0);
    EnableWhenHandled(items.miCamera);
    pCameraControls->SetVisible(settings.CameraControls != 0);
    EnableWhenHandled(items.miResize);
    EnableWhenHandled(items.miRotateArea);
    EnableWhenHandled(items.miVerifyArea);
    EnableWhenHandled(items.miAreaStats);
    BindSceneItems(items);
}

// Runs from FormDestroy and again from the destructor; a second pass writes the same values.
// FrameLink is kept, since the destructor still reaches the start marker through it.
void TfrmViewerArea::UnbindFrame() {
    if (FrameLink == nullptr) return;
    const TViewerFrameItems& items = FrameLink->Items();
    UnbindSceneItems(items);
    for (TMenuItem* item : {items.miUndo, items.miRedo, items.miEditAreaProperties, items.miObjectProperties}) {
        if (item == nullptr) continue;
        item->OnClick = nullptr;
    }
    for (TToolButton* button : {items.sbUndo, items.sbRedo}) {
        if (button != nullptr) button->OnClick = nullptr;
    }
    for (TMenuItem* item : {items.miUndo, items.miRedo, items.miEditAreaProperties, items.miRefresh, items.miFog,
                            items.miFadeGeometry, items.miDisplayGrid, items.miDisplayShadows,
                            items.miUseAreaLighting, items.miResize, items.miRotateArea, items.miVerifyArea,
                            items.miAreaStats}) {
        if (item == nullptr) continue;
        // An item that shows an action goes off with its action.
        if (auto* action = dynamic_cast<TAction*>(item->Action())) action->SetEnabled(false);
        else item->SetEnabled(false);
    }
    for (TToolButton* button :
         {items.sbUndo, items.sbRedo, items.tbFog, items.tbDisplayShadows, items.tbUseAreaLighting}) {
        if (button != nullptr) button->SetEnabled(false);
    }
}

void TfrmViewerArea::FormDestroy(TObject*) { UnbindFrame(); }

void TfrmViewerArea::ApplyViewSettings() {
    SetBackgroundColor(static_cast<uint32_t>(Settings->BackgroundColor));
    ApplyAreaSounds();
}

// The lowest byte goes to Background[0], and each byte is scaled from 0..255 to 0..1. For example
// 0x00FF8000 gives 0, 128 / 255 or about 0.502, and 1. The top byte is ignored.
void TfrmViewerArea::SetBackgroundColor(uint32_t color) {
    Background[0] = static_cast<float>(color & 0xFF) / 255.0f;
    Background[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    Background[2] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
}

void TfrmViewerArea::RestoreIdleHandler() {
    if (FrameLink != nullptr) FrameLink->RestoreIdleHandler();
}

void TfrmViewerArea::SetModified(bool modified) {
    AreaModified = modified;
    if (FrameLink != nullptr) FrameLink->SetModified(1);
}

void TfrmViewerArea::UpdateUndoRedo(int32_t undoCount, int32_t redoCount) {
    if (FrameLink == nullptr) return;
    const TViewerFrameItems& items = FrameLink->Items();
    if (items.miUndo != nullptr) items.miUndo->SetEnabled(undoCount > 0);
    if (items.sbUndo != nullptr) items.sbUndo->SetEnabled(undoCount > 0);
    if (items.miRedo != nullptr) items.miRedo->SetEnabled(redoCount > 0);
    if (items.sbRedo != nullptr) items.sbRedo->SetEnabled(redoCount > 0);
}

void TfrmViewerArea::ApplyVisibilityToList(TInstanceList* list, bool visible) {
    if (list == nullptr) return;
    // A list can hold empty entries, so each is tested before use.
    for (const auto& object : *list)
        if (object) object->SetVisible(visible);
}

// Asks for a tile set file and gives that tile set to the present area. A cancelled dialog, or a
// file without the set extension, changes nothing in the area and still returns true.
bool TfrmViewerArea::New() {
    const std::string remembered = plat::sys::GetCurrentDirectory();
    dlgOpen->SetFilter(Wide(GetTlkString(kNewFilterStrRef)));
    dlgOpen->SetTitle(Wide(GetTlkString(kNewTitleStrRef)));
    if (!dlgOpen->Execute()) return true;
    // A file dialog can move the process's current directory, so the one noted before it is put
    // back.
    plat::sys::SetCurrentDirectory(remembered);
    std::string chosen = dlgOpen->FileName();
    if (chosen.find(".set") == std::string::npos && chosen.find(".SET") == std::string::npos) return true;
    const size_t slash = chosen.rfind('\\');
    if (slash != std::string::npos) chosen = chosen.substr(slash + 1);
    // Together with the cut at the backslash this turns "C:\sets\forest.set" into "forest", the
    // resource name the tile set is loaded by.
    const size_t dot = chosen.rfind('.');
    if (dot != std::string::npos) chosen.resize(dot);
    auto* tileSet = new TTileSet;
    tileSet->SetResRef(CResRef(chosen.c_str()));
    tileSet->Load();
    // The area holds its tile set by a plain pointer, so the old one is deleted by hand before the
    // pointer is replaced.
    delete Area->m_pTileSet;
    Area->m_pTileSet = tileSet;
    // Both heights are copies of the tile set's values and must be taken again whenever the tile
    // set changes; Open does the same.
    HeightStep = tileSet->m_fTransition;
    SelectorHeight = tileSet->m_fSelectorHeight;
    return true;
}

bool TfrmViewerArea::Open() {
    const std::string areaName = StemOf(TextOf(FileName));
    // The objects of the previous load go; nothing may point at them afterwards.
    ForgetInstancePointers();
    // Declared before the area is read, so that it hears about models from both the area and the
    // instances. On the early return its destructor takes the listener off and nothing is posted.
    ModelRefusals refusals;
    // An area file that cannot be read opens nothing; the caller keeps the empty view.
    if (!Area->ReadGFF(areaName.c_str(), true)) return false;
    // An area file without a resource name takes that of its file, since the entry test below and
    // CheckStartLocation compare by ResRef.
    if (Area->ResRef.IsEmpty()) Area->ResRef = CResRef(areaName.c_str());
    DayNight = Area->IsNight != 0 ? 2 : 1;
    if (Area->m_pTileSet != nullptr) {
        HeightStep = Area->m_pTileSet->m_fTransition;
        SelectorHeight = Area->m_pTileSet->m_fSelectorHeight;
    }
    // One code for each corner, edge and centre, and one height for each corner. An area 4 wide
    // and 3 high gets 9 * 7 = 63 codes and 5 * 4 = 20 heights.
    CodeGrid.assign(static_cast<size_t>(2 * Area->Width + 1) * (2 * Area->Height + 1), 0);
    HeightGrid.assign(static_cast<size_t>(Area->Width + 1) * (Area->Height + 1), 0);

    // The camera starts over the middle of the area: with maxima of 40 and 60 it looks at (20, 30,
    // 0).
    CameraLookAt = Vector(static_cast<float>(Area->GetMaxX()) / 2.0f, static_cast<float>(Area->GetMaxY()) / 2.0f,
                          0.0f);
    CameraYaw = CameraPitch = 0.0f;
    PlaceCameraOverLookAt();

    if (FrameLink != nullptr) {
        CExoString entryArea;
        FrameLink->GetModuleEntryArea(entryArea);
        if (!entryArea.IsEmpty() && SameResRef(entryArea, Area->ResRef)) {
            // The old marker goes whichever scene it stands in, unlike in DestroyStartMarker, as
            // this area is the module's entry and gets a new one. The selection was emptied above,
            // so it cannot still hold the old marker.
            TKRStartPositionInstance*& marker = FrameLink->StartLocationMarker();
            if (marker != nullptr) {
                if (marker->SceneObject != nullptr) marker->SceneObject->AddToScene(nullptr);
                delete marker;
                marker = nullptr;
            }
            const Vector position = FrameLink->GetModuleEntryPosition();
            const Quaternion facing = FrameLink->GetModuleEntryOrientation();
            marker = new TKRStartPositionInstance(ViewScene, facing.w, facing.x, facing.y, facing.z, position.x,
                                                  position.y, position.z);
            marker->AddToScene();
        }
    }

    InstanceFile->Load(CExoString(areaName.c_str()));
    InstanceFile->Viewer = this;
    refusals.Post();
    ApplyAreaSounds();

    if (Settings->ShowFog != 0)
        ApplyFog();
    else
        RemoveFog();

    // The frame's marker may stand in another viewer's scene, so it is shown or hidden only when
    // it belongs to this one.
    if (FrameLink != nullptr && FrameLink->StartLocationMarker() != nullptr &&
        FrameLink->StartLocationMarker()->OwnerScene == ViewScene)
        FrameLink->StartLocationMarker()->SetVisible(IsKindVisible(kShowStartLocation));
    struct ListBit {
        int32_t kind;
        int32_t bit;
    };
    static constexpr ListBit kLists[] = {
        {kInstanceCreature, kShowCreatures}, {kInstanceDoor, kShowDoors},         {kInstanceEncounter, kShowEncounters},
        {kInstanceItem, kShowItems},         {kInstancePlaceable, kShowPlaceables}, {kInstanceSound, kShowSounds},
        {kInstanceStore, kShowStores},       {kInstanceTrigger, kShowTriggers},   {kInstanceWaypoint, kShowWaypoints},
    };
    // Applied after the load, because the instances exist only from then on.
    for (const ListBit& entry : kLists)
        ApplyVisibilityToList(InstanceFile->GetInstanceList(entry.kind), IsKindVisible(entry.bit));
    return true;
}

// Puts the camera CameraDistance away from the look-at point along its own z axis. With no yaw or
// pitch that axis points straight up, so a look-at of (20, 30, 0) and a distance of 50 give the
// position (20, 30, 50).
void TfrmViewerArea::PlaceCameraOverLookAt() {
    if (ViewCamera == nullptr) return;
    const Quaternion orientation = EulerDegreesToQuaternion(CameraYaw, CameraPitch, 0.0f);
    ViewCamera->SetOrientation(orientation);
    const Vector axisZ = Quaternion::Rotate(orientation, Vector(0.0f, 0.0f, 1.0f));
    const Vector position = CameraLookAt + CameraDistance * axisZ;
    ViewCamera->SetPosition(position.x, position.y, position.z);
}

// Returns true only when the checks passed and both the area and the instance file were written.
// The modified flag and the backup are touched only after that.
bool TfrmViewerArea::Save() {
    // A half-drawn outline must not reach the file; it is removed together with the selection that
    // holds it, and as an undoable step.
    if (PolygonBeingDrawn == 1) {
        InstanceFile->DeleteInstancesWithUndo(&SelectionList, 1);
        SelectionList.clear();
        CurrentPolygon = nullptr;
        PolygonBeingDrawn = 0;
    }
    // The checks come before the first write, so a refused save leaves the files on disk as they
    // were.
    if (!ValidateBeforeSave(false)) return false;

    // The area stays modified until all three files are written, so that a failed save is
    // asked about again and packed by nothing stale.
    const std::string path = TextOf(FileName);
    if (!Area->WriteGFF(path.c_str())) {
        if (FrameLink != nullptr) FrameLink->SetModified(1);
        WarnResourceFileProblem(this, CResRef(StemOf(path).c_str()), kAreaResourceType, false);
        return false;
    }
    if (!InstanceFile->Save(FileName)) {
        if (FrameLink != nullptr) FrameLink->SetModified(1);
        CExoString folder;
        if (g_pExoBase != nullptr && g_pExoBase->Aliases)
            folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
        const CExoString text = FormatTlkString(kSaveFailedStrRef, ShownPath(folder));
        ShowMessageBox(this, text.Text(), GetTlkString(kErrorCaptionStrRef).Text(), MB_OK | MB_ICONWARNING, nullptr);
        return false;
    }
    SetModified(false);
    // The backup is dropped only once the real files are complete; until then it may be the newest
    // full copy.
    DropBackup();
    CExoString name;
    Area->Name.GetText(EditingLanguage, name);
    if (ToolsetGlobals.MessageQueue != nullptr)
        ToolsetGlobals.MessageQueue->Post(FormatTlkString(kSavedStrRef, name), false);
    return true;
}

// Writes the area and its instances under the same file name in another folder. True also means
// there was nothing to write, so that a caller sees false only for a failed write. The modified
// flag is not cleared, as the designer's own file has not been saved.
bool TfrmViewerArea::WriteBackup(const std::string& folder) {
    // A polygon still being drawn is left for the next backup.
    if (!Area || !InstanceFile || PolygonBeingDrawn == 1 || FileName.IsEmpty()) return true;
    const std::string path = folder + "\\" + plat::rtl::ExtractFileName(TextOf(FileName));
    // Noted before the first write, so that DropBackup also removes what a failed write left
    // behind.
    if (BackupPath.empty()) BackupPath = path;
    if (!Area->WriteGFF(path.c_str())) return false;
    // The instance file remembers the area of the name it was written under: the same.
    return InstanceFile->Save(CExoString(path.c_str()));
}

// Save and the destructor both call this. The emptied path makes a second call do nothing, and the
// results of the deletions are not looked at, so a missing file does no harm.
void TfrmViewerArea::DropBackup() {
    if (BackupPath.empty()) return;
    for (const char* extension : {".are", ".git", ".gic"})
        plat::sys::DeleteFile(plat::rtl::ChangeFileExt(BackupPath, extension));
    BackupPath.clear();
}

bool TfrmViewerArea::ValidateBeforeSave(bool interactive) {
    SelectionList.clear();
    // The start location comes first, and a failure ends the checks at once, so the designer gets
    // one problem at a time.
    if (!CheckStartLocation()) return false;
    if (!CheckWalkablePlacement(interactive)) return false;
    if (ToolsetGlobals.MessageQueue != nullptr)
        ToolsetGlobals.MessageQueue->Post(GetTlkString(kValidatedStrRef), false);
    return true;
}

// Passes at once when there is no frame, no entry area, or an entry in some other area. Otherwise
// the entry point has to stand over walkable ground.
bool TfrmViewerArea::CheckStartLocation() {
    if (FrameLink == nullptr) return true;
    CExoString entryArea;
    FrameLink->GetModuleEntryArea(entryArea);
    if (entryArea.IsEmpty() || !SameResRef(entryArea, Area->ResRef)) return true;

    HitInfo->Set(0, kAllWalkSurfaces, 0);
    HitInfo->mode = 1;
    const Vector entry = FrameLink->GetModuleEntryPosition();
    Vector hit;
    // The probe starts 1 above the entry, so that a point lying exactly on the ground is still
    // crossed, and runs to 500 below it: an entry at z = 2 is tested from 3 down to -498.
    const int kind = SceneSegmentHit(ViewScene, Vector(entry.x, entry.y, entry.z + 1.0f),
                                     Vector(entry.x, entry.y, entry.z - 500.0f), &hit, HitInfo.get());
    // The hit's surface bit must be in the mask. With a mask of 10, bit 8 (row 3) passes, while
    // bit 4 (row 2) gives 0 and fails.
    if (kind == 1 && (static_cast<uint32_t>(HitInfo->hitSurfaceBit) & WalkableMask) != 0) return true;

    DestroyStartMarker();
    FrameLink->ClearModuleEntry();
    ShowMessageBox(this, GetTlkString(kBadStartLocationStrRef).Text(), GetTlkString(kErrorCaptionStrRef).Text(),
                   MB_OK | MB_ICONWARNING, nullptr);
    return false;
}
