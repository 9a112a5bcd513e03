// The main window's side of what the resource browser and its choosers ask.
// Until the deletion of scripts and conversations comes, the
// window answers as it does with nothing open; the contents pane drops the nodes.
#include "frame/frame.h"

#include "frame/framaininventory.h"
#include "module/ifo.h"
#include "module/module.h"
#include "plat/ui/treeview.h"


bool TfrmFrame::DeleteScript(plat::ui::TWinControl*, const CExoString&) { return false; }

bool TfrmFrame::DeleteConversation(plat::ui::TWinControl*, const CExoString&) { return false; }

void TfrmFrame::RemoveScriptNode(const CExoString& name) { fraInventory->RemoveScriptNode(CResRef(name)); }

void TfrmFrame::RemoveConversationNode(const CExoString& name) {
    fraInventory->RemoveConversationNode(CResRef(name));
}

TModuleInfoHolder* TfrmFrame::ModuleInfoHolder() { return Module ? Module->ModuleInfo.get() : nullptr; }

// ConfirmExportOfOpenArea is the import and export check of frameexchange.cpp.
