// What the item dialogs ask of the window that opened them and of the main window. A dialog
// with a 3-D preview of its own implements PreviewIdleOwner (panels/previewidleowner.h), so that
// a dialog it opens can give the idle handler back to it; the main window implements
// ItemDialogHost and installs it in g_pItemDialogHost, which stays null while no main window
// exists. Every caller skips its call when the window it needs is absent.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "panels/previewidleowner.h"

namespace plat::rtl { class TComponent; }
namespace plat::ui { class TTreeView; }

class ItemDialogHost {
public:
    virtual ~ItemDialogHost() = default;

    // Appends the nodes of the main window's standard or custom palette tree of a blueprint type
    // to the tree; a top-level category the tree already holds (same text, no data) takes the
    // children. Node data are the palette's {resource type, resref} records, which stay the
    // palette's: a caller that keeps the nodes past the palette's next change copies them.
    virtual void CopyPaletteTree(uint16_t resourceType, bool custom, plat::ui::TTreeView* target) = 0;
    // Re-installs the main window's idle handler.
    virtual void RestoreIdleHandler() = 0;
    // Makes the current area viewer's GL context current again; nothing without a viewer.
    virtual void MakeViewerContextCurrent() = 0;
    // The context nested previews share their display lists with; null for none.
    virtual void* ViewerRenderContext() { return nullptr; }
    // Files a blueprint saved into the work folder under that category of the main window's
    // custom palette of its type and selects its node there; false when the palette did not
    // take it.
    virtual bool UpdatePaletteBlueprint(const CResRef&, uint8_t /*category*/, uint16_t /*resourceType*/) {
        return false;
    }
    // Opens the blueprint editor on the node at that absolute index of the main window's
    // standard (palette 0) or custom (palette 1) tree of the type, selecting it there first; the
    // editor's modal result, 0 when none was opened.
    virtual int EditPaletteBlueprint(uint16_t /*resourceType*/, int /*palette*/, int /*absoluteIndex*/, bool /*copy*/) {
        return 0;
    }
    // The absolute index of the selected node of the main window's palette tree; -1 for none.
    virtual int SelectedPaletteNode(uint16_t /*resourceType*/, bool /*custom*/) { return -1; }
};

// The main window; null while it does not exist. Not owned.
extern ItemDialogHost* g_pItemDialogHost;

// Gives the idle handler back after a nested dialog with its own preview closed: to `owner` when
// it has a preview of its own, else to the main window.
void RestoreOwnerIdleHandler(plat::rtl::TComponent* owner);
