// What the area viewer asks of the main window that hosts it: the menu items and tool buttons
// it binds, checks and enables, the status hint and edit mode buttons, the idle handler, the
// module's modified mark and start location, the blueprint being placed and the repaint
// request. The main window implements it; a viewer without one skips these calls.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

namespace plat::rtl { class TObject; }
namespace plat::ui {
class TAction;
class TMenuItem;
class TToolButton;
class TTreeView;
}  // namespace plat::ui

class DialogHost;
class TKRStartPositionInstance;

// The main window's items the viewer works; any may be null.
struct TViewerFrameItems {
    plat::ui::TMenuItem* miUndo = nullptr;
    plat::ui::TToolButton* sbUndo = nullptr;
    plat::ui::TMenuItem* miRedo = nullptr;
    plat::ui::TToolButton* sbRedo = nullptr;
    plat::ui::TMenuItem* miEditAreaProperties = nullptr;
    plat::ui::TMenuItem* miObjectProperties = nullptr;
    plat::ui::TMenuItem* miRefresh = nullptr;
    plat::ui::TMenuItem* miFog = nullptr;
    plat::ui::TToolButton* tbFog = nullptr;
    plat::ui::TMenuItem* miFadeGeometry = nullptr;
    plat::ui::TMenuItem* miFadeGeometryNever = nullptr;
    plat::ui::TMenuItem* miFadeGeometryObjectModeOnly = nullptr;
    plat::ui::TMenuItem* miFadeGeometryAlways = nullptr;
    plat::ui::TMenuItem* miDisplayGrid = nullptr;
    plat::ui::TMenuItem* miDisplayShadows = nullptr;
    plat::ui::TToolButton* tbDisplayShadows = nullptr;
    plat::ui::TMenuItem* miUseAreaLighting = nullptr;
    plat::ui::TToolButton* tbUseAreaLighting = nullptr;
    plat::ui::TMenuItem* miResize = nullptr;
    plat::ui::TMenuItem* miRotateArea = nullptr;
    plat::ui::TAction* actShowPaneVisualCameraControls = nullptr;
    plat::ui::TMenuItem* miCamera = nullptr;
    plat::ui::TMenuItem* miVerifyArea = nullptr;
    plat::ui::TMenuItem* miAreaStats = nullptr;
    // Unchecked when the preview window closes.
    plat::ui::TAction* actShowPreviewWindow = nullptr;
};

class TViewerFrameLink {
public:
    virtual ~TViewerFrameLink() = default;

    virtual const TViewerFrameItems& Items() = 0;
    // The status bar's hint for an edit mode.
    virtual void SetStatusMode(int mode) = 0;
    // The handler of the terrain and object mode buttons.
    virtual void sbModeChange(plat::rtl::TObject* sender) = 0;
    // The main window's render-on-idle handler back as the application's idle handler.
    virtual void RestoreIdleHandler() = 0;
    // The module's modified mark.
    virtual void SetModified(int32_t value) = 0;

    // The module's start location: entry area ("" for none), position and facing.
    virtual void GetModuleEntryArea(CExoString& name) = 0;
    virtual Vector GetModuleEntryPosition() = 0;
    virtual Quaternion GetModuleEntryOrientation() = 0;
    virtual void SetStartLocation(const CExoString& areaName, const Quaternion& orientation, float x, float y,
                                  float z) = 0;
    // Leaves the module without a start location: entry area "" and position (0, 0, 0).
    virtual void ClearModuleEntry() = 0;
    // The start-location marker, owned by the main window; the viewer of the entry area makes
    // and destroys it through this reference.
    virtual TKRStartPositionInstance*& StartLocationMarker() = 0;

    // The resref of the blueprint chosen for placing.
    virtual CExoString& PlacementResRef() = 0;
    // Set by whoever wants the view drawn again; the viewer clears it after each frame.
    virtual bool& RepaintRequested() = 0;

    // The area's entry of the module contents tree: its text, and its instance groups built anew.
    virtual void RenameAreaNode(const CResRef& resRef, const CExoString& text) {
        (void)resRef;
        (void)text;
    }
    virtual void RefreshAreaNode(const CResRef& resRef) { (void)resRef; }
    // The conversation editor on the work folder's conversation (a new one for ""), shown
    // modally; the name of the conversation it opened first, "" for none.
    virtual CExoString OpenConversationEditor(const CExoString& name) {
        (void)name;
        return CExoString();
    }

    // Object editing. The module contents tree selects the leaf of the open area holding
    // (kind code, index), or nothing with (-1, -1); a leaf's text becomes the tag.
    virtual void SelectInstanceNode(int32_t kind, int32_t index) { (void)kind, (void)index; }
    virtual void RenameInstanceNode(const CResRef& area, int32_t kind, const CExoString& text, int32_t index) {
        (void)area, (void)kind, (void)text, (void)index;
    }
    // The tree of the palette page on show; null for none.
    virtual plat::ui::TTreeView* ActivePaletteTree() { return nullptr; }
    // The palette's start-location button released.
    virtual void ReleaseStartLocationButton() {}
    // Instance commands. A saved blueprint filed under its category in the custom palette
    // `paletteIndex` (10 items ... 18 stores); the terrain or object mode applied again with the
    // status hint of mode 1; a conversation added under Conversations of the contents tree; the
    // main window as the host of the object dialogs, null for none.
    virtual void UpdateBlueprintNode(const CResRef& resRef, uint8_t category, int32_t paletteIndex,
                                     uint16_t resourceType) {
        (void)resRef, (void)category, (void)paletteIndex, (void)resourceType;
    }
    virtual void ReapplyEditMode() {}
    virtual void AddConversationNode(const CResRef& resRef) { (void)resRef; }
    virtual DialogHost* Dialogs() { return nullptr; }
    // The rule tables and the rest of the game data read again from the files as they stand,
    // with the open area kept: the viewer's Refresh.
    virtual void ReloadGameData() {}
};
