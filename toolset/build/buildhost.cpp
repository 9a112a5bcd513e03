#include "build/buildhost.h"

#include "plat/ui/treeview.h"

BuildHost* g_pBuildHost = nullptr;

namespace buildhost {

void CopyPaletteTree(uint16_t type, bool custom, plat::ui::TTreeView& tree) {
    if (g_pBuildHost) g_pBuildHost->CopyPaletteTree(type, custom, tree);
    else tree.Items().Clear();
}

bool DeleteScript(plat::ui::TWinControl* owner, const CExoString& name) {
    return g_pBuildHost && g_pBuildHost->DeleteScript(owner, name);
}

bool DeleteConversation(plat::ui::TWinControl* owner, const CExoString& name) {
    return g_pBuildHost && g_pBuildHost->DeleteConversation(owner, name);
}

void RemoveScriptNode(const CExoString& name) {
    if (g_pBuildHost) g_pBuildHost->RemoveScriptNode(name);
}

void RemoveConversationNode(const CExoString& name) {
    if (g_pBuildHost) g_pBuildHost->RemoveConversationNode(name);
}

void MarkModuleModified() {
    if (g_pBuildHost) g_pBuildHost->MarkModuleModified();
}

TModuleInfoHolder* ModuleInfoHolder() { return g_pBuildHost ? g_pBuildHost->ModuleInfoHolder() : nullptr; }

bool ConfirmExportOfOpenArea(plat::ui::TWinControl* dialog, const plat::rtl::TStrings* exportList) {
    return !g_pBuildHost || g_pBuildHost->ConfirmExportOfOpenArea(dialog, exportList);
}

}  // namespace buildhost
