/*
 * Forwards requests to the main window through g_pBuildHost, so that callers need neither its
 * class nor a null check. The pointer is tested anew on each call, so installing or removing the
 * host takes effect at once. Without a host, actions do nothing and queries return null or false,
 * except for the two questions asked before an export or a build, whose answers let the work go
 * on. The test and the call read the pointer separately and without a lock.
 */
#include "build/buildhost.h"

#include "plat/ui/treeview.h"

// A plain pointer that nothing here deletes; whoever sets it must reset it before the object goes
// away.
BuildHost* g_pBuildHost = nullptr;

namespace buildhost {

// The tree is emptied without a host, so nodes from an earlier fill do not stay behind.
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

// The test is the reverse of the other bool helpers: with no host there is no open area to ask
// about, so the export may proceed.
bool ConfirmExportOfOpenArea(plat::ui::TWinControl* dialog, const plat::rtl::TStrings* exportList) {
    return !g_pBuildHost || g_pBuildHost->ConfirmExportOfOpenArea(dialog, exportList);
}

TModule* CurrentModule() { return g_pBuildHost ? g_pBuildHost->CurrentModule() : nullptr; }
// Without a host nothing can be unsaved, so the build neither stops nor turns to a saved copy.
BuildAreaChoice AskSaveOpenArea() {
    return g_pBuildHost ? g_pBuildHost->AskSaveOpenArea() : BuildAreaChoice::kBuildFromView;
}
void UpdatePalettePane() {
    if (g_pBuildHost) g_pBuildHost->UpdatePalettePane();
}
void ReloadCustomPalettes() {
    if (g_pBuildHost) g_pBuildHost->ReloadCustomPalettes();
}
void SaveCustomPalettes(const CExoString& directory) {
    if (g_pBuildHost) g_pBuildHost->SaveCustomPalettes(directory);
}
void SelectBlueprint(uint16_t type, const CExoString& resRef) {
    if (g_pBuildHost) g_pBuildHost->SelectBlueprint(type, resRef);
}
bool SelectArea(const CExoString& resRef) { return g_pBuildHost && g_pBuildHost->SelectArea(resRef); }
// The host's bool result is dropped here, so callers cannot tell whether the area existed.
void ShowAreaProperties(const CExoString& resRef) {
    if (g_pBuildHost) g_pBuildHost->ShowAreaProperties(resRef);
}
void ShowModuleProperties() {
    if (g_pBuildHost) g_pBuildHost->ShowModuleProperties();
}
void SetObjectMode() {
    if (g_pBuildHost) g_pBuildHost->SetObjectMode();
}
TArea* ViewerArea() { return g_pBuildHost ? g_pBuildHost->ViewerArea() : nullptr; }
TGITFile* ViewerInstances() { return g_pBuildHost ? g_pBuildHost->ViewerInstances() : nullptr; }
bool ViewerModified() { return g_pBuildHost && g_pBuildHost->ViewerModified(); }
void SelectInstance(TKRBase* object) {
    if (g_pBuildHost) g_pBuildHost->SelectInstance(object);
}
void CenterCameraOn(TKRBase* object) {
    if (g_pBuildHost) g_pBuildHost->CenterCameraOn(object);
}
void ShowObjectProperties(TKRBase* object, const CExoString& textField) {
    if (g_pBuildHost) g_pBuildHost->ShowObjectProperties(object, textField);
}
void EditScript(plat::ui::TWinControl* owner, const CExoString& name, bool compile) {
    if (g_pBuildHost) g_pBuildHost->EditScript(owner, name, compile);
}
void EditConversation(plat::ui::TWinControl* owner, const CExoString& name) {
    if (g_pBuildHost) g_pBuildHost->EditConversation(owner, name);
}
void EditJournal() {
    if (g_pBuildHost) g_pBuildHost->EditJournal();
}

}  // namespace buildhost
