// What the object dialogs ask of the main window, which lies above them: the creature
// palette trees of its palette pane, its blueprint editor and the refreshes of its module
// contents pane. The main window implements it
// and hands itself to the dialogs that need it.
#pragma once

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
};
