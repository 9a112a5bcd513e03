/*
 * Works out the contents pane's menu items, key commands and acceptable resource names from plain
 * values. The three functions share no state and do not call one another; each result depends on
 * the arguments alone, and carrying it out is left to the caller.
 */
#include "frame/contentsrules.h"


namespace contents {

namespace {
constexpr uint16_t kKeyReturn = 0x0D;
constexpr uint16_t kKeyDelete = 0x2E;
constexpr uint16_t kKeyF2 = 0x71;
constexpr int32_t kDoorKind = 8;
}  // namespace

MenuChoice MenuFor(MenuNodeKind node, int32_t instanceKind) {
    MenuChoice choice;
    if (node == MenuNodeKind::Group) return choice;
    choice.Shown = true;
    // The starting set for each shown kind; the cases add to it or take from it, and InvalidLeaf
    // keeps it as it is.
    uint32_t visible = kMiSeparatorClipboard | kMiDelete;
    switch (node) {
    case MenuNodeKind::Area:
        visible |= kMiAreaView | kMiProperties | kMiCopyResource | kMiSeparatorResources | kMiAreaExport;
        break;
    case MenuNodeKind::Resource:
        visible |= kMiEdit | kMiCopyResource;
        break;
    case MenuNodeKind::OpenLeaf:
        visible |= kMiObjectFocus | kMiLocationAdjust | kMiVariables | kMiProperties | kMiSeparatorResources |
                   kMiAddToPalette;
        if (instanceKind != kDoorKind) visible |= kMiCut | kMiCopy;
        break;
    case MenuNodeKind::OtherLeaf:
        // The start is 32 + 1024 = 1056; adding object focus (2) gives 1058, and removing Delete
        // (1024) leaves 34.
        visible = (visible | kMiObjectFocus) & ~kMiDelete;
        break;
    case MenuNodeKind::Root:
        visible = (visible | kMiNew) & ~(kMiSeparatorClipboard | kMiDelete);
        break;
    case MenuNodeKind::InvalidLeaf:
    case MenuNodeKind::Group:
        break;
    }
    choice.Visible = visible;
    return choice;
}

KeyCommand KeyCommandFor(uint16_t key, bool shift, bool ctrl, bool alt, bool editActive, bool hasSelection) {
    if (!shift && !ctrl && !alt) {
        if (key == kKeyReturn) return KeyCommand::Edit;
        if (key == kKeyDelete) return editActive ? KeyCommand::None : KeyCommand::Delete;
        if (key == kKeyF2) return hasSelection ? KeyCommand::Rename : KeyCommand::None;
        return KeyCommand::None;
    }
    if (shift && !ctrl && !alt && key == kKeyReturn) return KeyCommand::GoTo;
    return KeyCommand::None;
}

bool IsResRefName(const CExoString& name) {
    const char* text = name.Text();
    if (text == nullptr || *text == 0) return false;
    int length = 0;
    for (const char* c = text; *c != 0; ++c, ++length) {
        const bool word = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_';
        // `length` counts the characters before this one: the 16th is seen at 15 and passes, a
        // 17th is seen at 16 and fails.
        if (!word || length >= 16) return false;
    }
    return true;
}

}  // namespace contents
