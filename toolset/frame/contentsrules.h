// The rules of the module contents pane that need no widget: which pop-up items each kind of
// node offers, what a key does, and which names may become a file of the work folder.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"

namespace contents {

// What a node of the tree is, for its pop-up menu.
enum class MenuNodeKind {
    Root,              // Areas, Conversations or Scripts
    Area,              // an area node
    Resource,          // a conversation or script leaf
    OpenLeaf,          // a placed object's leaf of the open area, with a current viewer
    OtherLeaf,         // a placed object's leaf of another area (or with no current viewer)
    InvalidLeaf,       // a leaf whose kind is 0 or whose index is negative
    Group,             // a group node or a placeholder: no menu
};

// The pop-up items, one bit each.
enum MenuItemBit : uint32_t {
    kMiNew = 1u << 0,
    kMiObjectFocus = 1u << 1,
    kMiLocationAdjust = 1u << 2,
    kMiAreaView = 1u << 3,
    kMiEdit = 1u << 4,
    kMiSeparatorClipboard = 1u << 5,
    kMiCopyResource = 1u << 6,
    kMiCut = 1u << 7,
    kMiCopy = 1u << 8,
    kMiPaste = 1u << 9,
    kMiDelete = 1u << 10,
    kMiSeparatorResources = 1u << 11,
    kMiRefreshArea = 1u << 12,
    kMiAddToPalette = 1u << 13,
    kMiAreaExport = 1u << 14,
    kMiVariables = 1u << 15,
    kMiProperties = 1u << 16,
};
// The items a right click sets: the first hidden, the separator before the clipboard items and
// Delete shown, before the node's own additions. The trailing separator before Variables is
// never touched.
inline constexpr uint32_t kMiManaged = kMiNew | kMiEdit | kMiProperties | kMiObjectFocus | kMiLocationAdjust |
                                       kMiAreaView | kMiCut | kMiCopy | kMiPaste | kMiCopyResource |
                                       kMiSeparatorResources | kMiAddToPalette | kMiRefreshArea | kMiAreaExport |
                                       kMiVariables | kMiSeparatorClipboard | kMiDelete;

struct MenuChoice {
    bool Shown = false;    // false: no menu at all
    uint32_t Visible = 0;  // of kMiManaged, the items shown
};

// The menu of a node kind; `instanceKind` is the leaf's kind code (doors, 8, offer no Cut or Copy).
MenuChoice MenuFor(MenuNodeKind node, int32_t instanceKind);

// What a key pressed on the tree runs.
enum class KeyCommand { None, Edit, Delete, Rename, GoTo };
// Enter edits, Delete deletes unless the in-place editor holds the focus and F2 renames when a
// node is selected, all without modifiers; Shift+Enter goes to the node.
KeyCommand KeyCommandFor(uint16_t key, bool shift, bool ctrl, bool alt, bool editActive, bool hasSelection);

// A resource name that may be joined into a path of the work folder: 1 to 16 letters, digits
// and underscores.
bool IsResRefName(const CExoString& name);

}  // namespace contents
