// What the object dialogs ask of the main window, which lies above them: the creature
// palette trees of its palette pane, its blueprint editor, the refreshes and edits of its
// module contents pane, the open area viewers' instance files, and the conversation and
// inventory editors. The main window implements it
// and hands itself to the dialogs that need it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"

namespace plat::rtl {
class TComponent;
}  // namespace plat::rtl

class CResRef;
class TGITFile;

namespace plat::ui {
class TTreeNode;
class TTreeView;
}  // namespace plat::ui

class TKRContainer;
class TKRItemInstance;

// One conversation editor, made for one edit.
class ConversationEditorLink {
public:
    virtual ~ConversationEditorLink() = default;
    // Open conversation `name` of the work `folder` in a tab of their own; false when nothing
    // was opened. The speaker tag and the object's resrefs are handed on as they are.
    virtual bool OpenFile(const CExoString& folder, const CExoString& name, const CExoString& speakerTag) = 0;
    virtual bool OpenFileForObject(const CExoString& folder, const CExoString& name, const CResRef& objectResRef,
                                   const CResRef& objectTemplate) = 0;
    // Starts a new conversation.
    virtual void New() = 0;
    virtual int ShowModal() = 0;
    // After a modal OK: the name of the conversation the editor shows.
    virtual CExoString ShownConversation() const = 0;
};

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
    // A conversation editor owned by `owner`; null while none can be made.
    virtual std::unique_ptr<ConversationEditorLink> MakeConversationEditor(plat::rtl::TComponent* owner) {
        (void)owner;
        return nullptr;
    }
    // Runs the inventory editor modally over `owner` on a placeable's container, whose items are
    // placed items when `instanceForm` is set and blueprint resrefs otherwise; OK writes the edit
    // into the container. `droppedItems` is never filled: no item leaves the inventory for the
    // area, and the placeable dialog passes none. Returns the
    // editor's modal result; mrNone while no editor can be opened.
    virtual int EditPlaceableInventory(plat::rtl::TComponent* owner, bool instanceForm,
                                       std::vector<TKRItemInstance*>* droppedItems, TKRContainer& container) {
        (void)owner, (void)instanceForm, (void)droppedItems, (void)container;
        return 0;
    }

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
