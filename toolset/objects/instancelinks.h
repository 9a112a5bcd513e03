// What the instance file of an area asks of the window that shows the area and of the main
// window. The area viewer and the main window implement these; the object model reaches the
// main window through g_pInstanceFrame, which stays null while no main window exists, and
// every caller skips its call when the window it needs is absent.
#pragma once
#include <cstdint>
#include <vector>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "veymath/vector.h"

namespace plat::rtl { class TComponent; }

class TArea;
class TGITFile;
class TKRBase;
class TKRPolygon;

class TInstanceViewerLink {
public:
    virtual ~TInstanceViewerLink() = default;

    // The instance file the viewer owns (its scene's placed objects).
    virtual TGITFile* GetInstanceFile() = 0;
    // The area the viewer shows; null while none is loaded.
    virtual TArea* GetArea() = 0;
    // The window that owns questions and messages about the area; null for none.
    virtual plat::rtl::TComponent* OwnerWindow() = 0;

    // The selected placed objects (not owned by the list).
    virtual std::vector<TKRBase*>& Selection() = 0;
    // The encounter or trigger whose corners are being edited; null for none (not owned).
    virtual TKRPolygon* GetCurrentPolygon() = 0;
    virtual void SetCurrentPolygon(TKRPolygon* polygon) = 0;

    // The area's modified flag; setting it also marks the module modified.
    virtual bool GetModified() = 0;
    virtual void SetModified(bool modified) = 0;
    // The undo count stored after the last recorded edit.
    virtual int32_t GetUndoPosition() = 0;
    virtual void SetUndoPosition(int32_t position) = 0;

    // Edit mode 7 is object selection.
    virtual void SetEditModeAndResetGhosts(int32_t mode) = 0;
    // The caption and visibility of the object-properties command, from the selection's kind.
    virtual void UpdateObjectPropertiesItem() = 0;

    // For the object list window. Moves the camera so that its look-at point on the ground
    // comes to the position, keeping its height and angles.
    virtual void CenterCameraOn(const Vector& position) { (void)position; }
};

// The main window's tool buttons of the area view: object mode and the display filters.
enum class TAreaViewButton : int32_t {
    sbModeObject,
    sbDrawCreatures,
    sbDrawItems,
    sbDrawPlaceables,
    sbDrawEncounters,
    sbDrawTriggers,
    sbDrawWaypoints,
};

class TInstanceFrameLink {
public:
    virtual ~TInstanceFrameLink() = default;

    // The viewer of the open area; null when no area is open.
    virtual TInstanceViewerLink* GetCurrentViewer() = 0;

    // The module contents tree. A leaf holds (kind code, index, tag); an add does nothing when
    // the area's node or its group of that kind is missing.
    virtual void InstanceNodeAdd(const CResRef& area, int32_t kind, const CExoString& tag, const CExoString& caption,
                                 int32_t index) = 0;
    // The caption is the name's text in the editing language.
    virtual void InstanceNodeAddLocalized(const CResRef& area, int32_t kind, const CExoString& tag,
                                          const CExoLocString& name, int32_t index) = 0;
    // Deletes the open area's leaf of that kind holding the index and lowers every greater index
    // of the kind by one; nothing when no leaf holds it.
    virtual void InstanceNodeRemove(int32_t kind, int32_t index) = 0;

    // The current viewer's modified flag (which marks the module too); nothing without a viewer.
    virtual void MarkCurrentAreaModified() = 0;
    virtual void MarkModuleModified() = 0;
    // The module's modified mark as a value, and setting it back to one read earlier (0 clears
    // it), for windows that must tell whether a nested editor saved.
    virtual int32_t GetModuleModified() { return 0; }
    virtual void SetModuleModified(int32_t value) {
        if (value != 0) MarkModuleModified();
    }
    // How many saves the editor windows have reported so far; a window that opens a nested
    // editor compares it before and after to tell whether that editor saved.
    virtual int32_t EditorSavesReported() { return 0; }
    // Re-applies the editor settings to the main window after another window changed them.
    virtual void ApplySettings() {}

    // For the object list window. Runs the button's command, as a click on it does.
    virtual void ClickAreaViewButton(TAreaViewButton button) { (void)button; }
    // Shows the button pressed (down) or released.
    virtual void SetAreaViewButtonDown(TAreaViewButton button, bool down) { (void)button, (void)down; }
};

// The main window; null while it does not exist. Not owned.
extern TInstanceFrameLink* g_pInstanceFrame;

// The main window's current area viewer; null without a main window or an open area.
TInstanceViewerLink* CurrentInstanceViewer();
