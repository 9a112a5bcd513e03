// Giving the program-wide services back, and the state the main window keeps
// for the open module: start location and palette category lists.
#include <cmath>

#include "build/resrefmru.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/tlktable.h"
#include "frame/dlgfindinstance.h"
#include "frame/frame.h"
#include "services/spelling/spelling.h"
#include "module/ifo.h"
#include "module/module.h"
#include "module/undomanager.h"
#include "objects/baseitems.h"
#include "objects/ruletables.h"
#include "objects/startposition.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "sound/exosound.h"
#include "veyra/render/veyrainterface.h"
#include "veymath/angles.h"
#include "viewer/clipboard.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

// Takes the main window down in two stages and keeps the module's start location in step with its
// marker. Shutdown closes the module while the global services still exist and then frees those
// services; the destructor frees the viewers, the palette lists and what else the window holds,
// and clears the global pointers to it. Both go through FreeAndClear, which leaves null behind, so
// the clipboard can be freed in either place without being deleted twice. The start location
// itself is kept in the module information, and the getters fall back to fixed values without it.
constexpr float kRadiansPerDegree = 0.017453292f;

// Clears the pointer before the object goes, so nothing freed later can reach it.
template <class T> void FreeAndClear(T*& pointer) {
    T* object = pointer;
    pointer = nullptr;
    delete object;
}

// Gives null both for no module and for a module without information, so callers need a single
// test.
TIFO* ModuleInfo(TModule* module) { return module ? module->ModuleInfo.get() : nullptr; }

}  // namespace

// The layout is stored and the module closed first, while the global services freed further down
// are still there.
void TfrmFrame::Shutdown() {
    StoreLayout();
    if (PreviewWindow) {
        TCustomForm* preview = PreviewWindow;
        // Cleared before the window is freed, so that code run during Free does not find a window
        // that is going.
        PreviewWindow = nullptr;
        preview->Free();
    }
    FreeBuildDialog();
    CloseModule(true);
    FreeResRefMRULists();
    FreeAndClear(g_pBaseItemArray);
    if (ClipBoard) ClipBoard->Clear();
    FreeAndClear(ClipBoard);
    // Clear runs while the global pointer still leads to the object; FreeAndClear nulls that
    // pointer before the deletion.
    if (g_pTwoDimArrays) g_pTwoDimArrays->Clear();
    FreeAndClear(g_pTwoDimArrays);
    FreeAndClear(StartLocationMarker);
    FreeAndClear(g_pExoBase);
    FreeAndClear(g_pExoResMan);
    FreeAndClear(g_pVeyraInterface);
    FreeAndClear(g_pTlkTable);
    if (g_pExoSound) {
        // The saved settings are put back only if sound was started, and before the object that
        // applies them is freed.
        if (SoundStarted) RestoreSoundDevice(*g_pExoSound);
        FreeAndClear(g_pExoSound);
    }
    SoundStarted = false;
}

void TfrmFrame::RestoreSoundDevice(CExoSound& sound) {
    sound.Set2D3DBias(ToolsetGlobals.SavedBias2D3D);
    sound.SetVoiceVolume(ToolsetGlobals.SavedVoiceVolume);
    sound.SetMusicVolume(ToolsetGlobals.SavedMusicVolume);
    sound.SetSoundFXVolume(ToolsetGlobals.SavedSoundFXVolume);
    sound.SetSpeakerType(ToolsetGlobals.SavedSpeakerType);
    sound.SetEnvironmentEffects(ToolsetGlobals.SavedEnvironmentEffects);
    sound.SetEnvironmentEffectsLevel(ToolsetGlobals.SavedEnvironmentEffectsLevel);
}

TfrmFrame::~TfrmFrame() {
    // The viewers reach this window's link while they go; they go before it does.
    for (TfrmViewerArea* viewer : OpenViewers()) delete viewer;
    AreaViewer = nullptr;
    // The viewers' paste lists point into the clipboard: it goes after them.
    FreeAndClear(ClipBoard);
    // Handlers bound to this window go with it.
    if (Application) {
        Application->OnIdle = nullptr;
        Application->OnHelp = nullptr;
        Application->OnHint = nullptr;
    }
    // The pane's trees free their node data before the lists and the loader go.
    if (fraPalettes) fraPalettes->ReleaseLists();
    PlacementBlueprint.reset();
    FreeAndClear(PaletteLoader);
    FreeCategoryLists();
    FreeAndClear(g_pUndoManager);
    FreeAndClear(KRTOptions);
    FreeAndClear(ToolsetGlobals.MessageQueue);
    FreeAndClear(ImportedAreaNames);
    FreeAndClear(Module);
    // Detached only while it is tied to this window's menu item; a dialog given another item keeps
    // it.
    if (dlgFindInstance && dlgFindInstance->MenuItem == miFindInstance) dlgFindInstance->MenuItem = nullptr;
    AboutText = "";
    ModuleFileName = "";
    PlacementResRef = "";
    // Each of these globals is cleared only while it still points to this window, so one that has
    // since been given another object stays as it is.
    if (ToolsetGlobals.OwnerWindow == this) ToolsetGlobals.OwnerWindow = nullptr;
    if (frmFrame == this) frmFrame = nullptr;
    if (g_pInstanceFrame == this) g_pInstanceFrame = nullptr;
    if (g_pConversationHost == this) g_pConversationHost = nullptr;
    if (g_pContentsFrame == this) g_pContentsFrame = nullptr;
    if (g_pBuildHost == this) g_pBuildHost = nullptr;
    if (g_pPlotHost == this) g_pPlotHost = nullptr;
    if (g_pItemDialogHost == this) g_pItemDialogHost = nullptr;
}

// Fills each slot without freeing what it held, so FreeCategoryLists must run before a second
// call.
void TfrmFrame::CreateCategoryLists() {
    for (auto*& list : CategoryLists) list = new PaletteCategoryList();
}

void TfrmFrame::FreeCategoryLists() {
    // The pane's trees hold entries of the lists: it lets them go first.
    if (fraPalettes) fraPalettes->ReleaseLists();
    for (auto*& list : CategoryLists) FreeAndClear(list);
}

void TfrmFrame::GetModuleEntryArea(CExoString& name) const {
    const TIFO* info = ModuleInfo(Module);
    name = info ? info->EntryArea.CopyToString() : CExoString();
}

Vector TfrmFrame::GetModuleEntryPosition() const {
    const TIFO* info = ModuleInfo(Module);
    return info ? Vector(info->EntryX, info->EntryY, info->EntryZ) : Vector(0.0f, 0.0f, 0.0f);
}

// The stored facing is a flat vector, turned here into a rotation with yaw alone. Without module
// information the facing is (0, 1).
Quaternion TfrmFrame::GetModuleEntryOrientation() const {
    const TIFO* info = ModuleInfo(Module);
    const Vector facing = info ? Vector(info->EntryDirX, info->EntryDirY, 0.0f) : Vector(0.0f, 1.0f, 0.0f);
    return EulerDegreesToQuaternion(VectorYawDegrees(facing), 0.0f, 0.0f);
}

// Does nothing unless both the marker and the module information exist, so the two cannot drift
// apart here.
void TfrmFrame::SetStartLocation(const CExoString& areaName, const Quaternion& orientation, float x, float y, float z) {
    TIFO* info = ModuleInfo(Module);
    if (!StartLocationMarker || !info) return;
    info->EntryX = x;
    info->EntryY = y;
    info->EntryZ = z;
    info->EntryArea = CResRef(areaName);
    StartLocationMarker->SetPosition(x, y, z);
    // The stored facing is the sine and cosine of the negated yaw: yaw 0 gives (0, 1), while yaw
    // 90 gives an angle of about -1.5708 and so (-1, 0), up to rounding.
    const float angle = -QuaternionYawDegrees(orientation) * kRadiansPerDegree;
    info->EntryDirX = std::sin(angle);
    info->EntryDirY = std::cos(angle);
    // The marker takes the full rotation, while the module information keeps only its yaw.
    StartLocationMarker->SetOrientation(orientation.w, orientation.x, orientation.y, orientation.z);
    SetModified(1);
}
