// What the object dialogs ask of the main window, which lies above them: the creature
// palette trees of its palette pane, its blueprint editor, the refreshes and edits of its
// module contents pane and the open area viewers' instance files. The main window implements it
// and hands itself to the dialogs that need it.
#pragma once

#include <cstdint>

class CExoString;
class CResRef;
class TGITFile;

namespace plat::ui {
class TTreeNode;
class TTreeView;
}  // namespace plat::ui

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // The palette pane's standard (custom false) or custom creature tree; null when the pane
    // has none. The tree stays the main window's.
    virtual plat::ui::TTreeView* CreaturePaletteTree(bool custom) = 0;
    // Opens the blueprint editor of the node's kind on a node of one of the main window's own
    // palette trees, as a copy or not, and returns the editor's modal result; mrNone while no
    // editor can be opened.
    virtual int EditBlueprint(plat::ui::TTreeNode* node, bool copy) = 0;
    // The module contents pane reads its conversations, or its scripts, from the work folder
    // again; nothing without a pane.
    virtual void RefreshContentsConversations() = 0;
    virtual void RefreshContentsScripts() = 0;

    // The live instance file of the open area viewer showing that area; null when none shows
    // it. The file stays the viewer's: callers never free it.
    virtual TGITFile* OpenAreaInstanceFile(const CResRef& area) {
        (void)area;
        return nullptr;
    }
    // The module contents pane renames the leaf of a placed object (kind code, index in the
    // area's list of that kind) and re-sorts its group; nothing without a pane.
    virtual void RenameInstanceNode(const CResRef& area, int32_t kind, const CExoString& text, int32_t index) {
        (void)area, (void)kind, (void)text, (void)index;
    }
    // The module contents pane lists a new script of the work folder; nothing without a pane.
    virtual void AddScriptToInventory(const CResRef& script) { (void)script; }
};
