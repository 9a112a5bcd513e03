// What the module contents pane and the find window ask of the main window when they go to an
// area or a placed object: opening the area, the module commands around it, the selection-mode
// and filter buttons, and the few steps on the current area viewer that the instance file's
// viewer link does not cover. The main window implements it and installs it in
// g_pContentsFrame; while none is installed the pane and the find window go nowhere.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "plat/ui/types.h"

namespace plat::rtl { class TObject; }
namespace plat::ui { class TAction; }

class TKRBase;

class TContentsFrameLink {
public:
    virtual ~TContentsFrameLink() = default;

    // Shows the area (its resref text) in a viewer, opening it when needed; true on success.
    virtual bool SelectArea(const CExoString& areaName) = 0;
    // Whether every open area has its own editor tab.
    virtual bool GetTabsEnabled() = 0;
    // The module commands off while an area opens, and back on afterwards together with the
    // area commands of the viewer that is then current.
    virtual void SuspendModuleCommands() = 0;
    virtual void ResumeModuleCommands() = 0;
    // The main window's Open, New and Save actions.
    virtual plat::ui::TAction* OpenAction() = 0;
    virtual plat::ui::TAction* NewAction() = 0;
    virtual plat::ui::TAction* SaveAction() = 0;

    // Sets the filter button of the instance kind code (1 creatures ... 15 sounds) down and
    // applies it to the current viewer; other codes set nothing.
    virtual void ShowInstanceKind(int32_t kind) = 0;
    // The object-selection mode button: pressed, set down without its handler, clicked.
    virtual bool ObjectModeDown() = 0;
    virtual void SetObjectModeDown() = 0;
    virtual void ClickObjectMode() = 0;
    // The selection-mode handler, as the mode buttons run it (null: no button).
    virtual void sbModeChange(plat::rtl::TObject* sender) = 0;

    // The current viewer in object selection: a terrain mode becomes object selection with
    // creatures as the placing kind, and pasting objects drops what is not yet placed.
    virtual void EnterObjectSelection() = 0;
    // The placed object in the preview window.
    virtual void ShowInPreview(TKRBase* object) = 0;
    // The keyboard focus to the current viewer's 3-D panel.
    virtual void FocusViewerPanel() = 0;
    // Where on the screen the current viewer shows what its camera looks at (the middle of its
    // 3-D panel); false without a shown viewer.
    virtual bool ViewCentreOnScreen(plat::ui::TPoint& at) = 0;
};

// The main window's link; null while none exists. Not owned.
extern TContentsFrameLink* g_pContentsFrame;
