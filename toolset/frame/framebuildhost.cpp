// The main window's side of what the resource browser and its choosers ask.
#include "frame/frame.h"

#include "frame/framaininventory.h"
#include "frame/framainpalette.h"
#include "module/ifo.h"
#include "module/module.h"
#include "objects/placedbase.h"
#include "plat/ui/messages.h"
#include "plat/ui/treeview.h"
#include "script/editor/editscript.h"
#include "viewer/viewerarea.h"

// DeleteScript and DeleteConversation are in framedeleteresource.cpp.

void TfrmFrame::RemoveScriptNode(const CExoString& name) { fraInventory->RemoveScriptNode(CResRef(name)); }

void TfrmFrame::RemoveConversationNode(const CExoString& name) {
    fraInventory->RemoveConversationNode(CResRef(name));
}

TModuleInfoHolder* TfrmFrame::ModuleInfoHolder() { return Module ? Module->ModuleInfo.get() : nullptr; }

// ConfirmExportOfOpenArea is the import and export check of frameexchange.cpp.

// ---- What the Build dialog's results ask. Each finds nothing and does nothing when the
// viewer or the module it needs has gone while the dialog was open.

// The Build was asked for, not the closing of the area: the view keeps its changes on No.
BuildAreaChoice TfrmFrame::AskSaveOpenArea() {
    if (AreaViewer == nullptr || !AreaViewer->IsModified()) return BuildAreaChoice::kBuildFromView;
    const int answer = AskSaveArea();
    if (answer == plat::ui::IDCANCEL) return BuildAreaChoice::kStop;
    if (answer != plat::ui::IDYES) return BuildAreaChoice::kBuildFromSavedCopy;
    return AreaViewer->Save() ? BuildAreaChoice::kBuildFromView : BuildAreaChoice::kStop;
}

void TfrmFrame::UpdatePalettePane() { HidePaletteWithoutViewer(); }

void TfrmFrame::ReloadCustomPalettes() {
    if (Module) fraPalettes->ReloadCustomPalettes();
}

void TfrmFrame::SaveCustomPalettes(const CExoString& directory) {
    if (Module) fraPalettes->SaveCustomPalettes(directory);
}

void TfrmFrame::SelectBlueprint(uint16_t type, const CExoString& resRef) {
    if (Module) fraPalettes->SelectBlueprint(type, true, CResRef(resRef));
}

// ShowAreaProperties is the area command of frameareacommands.cpp.

void TfrmFrame::SetObjectMode() {
    if (AreaViewer == nullptr || ObjectModeDown()) return;
    SetObjectModeDown();
    sbModeChange(sbModeObject);
}

TArea* TfrmFrame::ViewerArea() { return AreaViewer ? AreaViewer->GetArea() : nullptr; }

TGITFile* TfrmFrame::ViewerInstances() { return AreaViewer ? AreaViewer->GetInstanceFile() : nullptr; }

bool TfrmFrame::ViewerModified() { return AreaViewer != nullptr && AreaViewer->IsModified(); }

void TfrmFrame::SelectInstance(TKRBase* object) {
    if (AreaViewer == nullptr || object == nullptr) return;
    AreaViewer->Selection().assign(1, object);
    AreaViewer->UpdateObjectPropertiesItem();
}

void TfrmFrame::CenterCameraOn(TKRBase* object) {
    if (AreaViewer == nullptr || object == nullptr) return;
    AreaViewer->CenterCameraOn(object->Position);
}

void TfrmFrame::ShowObjectProperties(TKRBase* object, const CExoString& textField) {
    if (AreaViewer == nullptr || object == nullptr) return;
    AreaViewer->ShowObjectProperties(object, textField);
}

void TfrmFrame::EditScript(plat::ui::TWinControl* owner, const CExoString& name, bool compile) {
    if (!Module) return;
    ::EditScript(owner ? static_cast<plat::rtl::TComponent*>(owner) : this, name, compile, false, true);
}

void TfrmFrame::EditConversation(plat::ui::TWinControl*, const CExoString& name) {
    if (Module) OpenConversationEditor(name);
}
