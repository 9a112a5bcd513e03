// The main window's commands on the module as a whole: Options, Build Module and the
// Build check with its kept dialog, the conversation, faction, script and journal
// editors, the welcome dialog of the start-up and the Help menu's website item.
#include <memory>

#include "verify/verifymodule.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "conversation/dlgfile.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "frame/frame.h"
#include "frame/frmifoprop.h"
#include "module/module.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/process.h"
#include "plotforms/factioneditor.h"
#include "plotforms/journaleditor.h"
#include "script/editor/dlgscripteditor.h"
#include "options/dlgoptions.h"
#include "options/dlgwelcome.h"
#include "services/krtoptions.h"
#include "services/tlkstrings.h"

using namespace plat::ui;

namespace {

// Frees a form made with an owner once the command is done with it.
template <class Form> struct FreeForm {
    void operator()(Form* form) const { form->Free(); }
};
template <class Form> using OwnedForm = std::unique_ptr<Form, FreeForm<Form>>;

CExoString WorkFolder() {
    return g_pExoBase ? g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")) : CExoString();
}

}  // namespace

void TfrmFrame::BindModuleCommands() {
    actOptions->SetOnExecute([this](TObject* s) { actOptionsExecute(s); });
    actVerifyModule->SetOnExecute([this](TObject* s) { actVerifyModuleExecute(s); });
    actEditorConversation->SetOnExecute([this](TObject* s) { actEditorConversationExecute(s); });
    actEditorFaction->SetOnExecute([this](TObject* s) { actEditorFactionExecute(s); });
    actEditorScript->SetOnExecute([this](TObject* s) { actEditorScriptExecute(s); });
    actJournalEdit->SetOnExecute([this](TObject* s) { actJournalEditExecute(s); });
    miHelpWebsite->OnClick = [this](TObject* s) { miHelpWebsiteClick(s); };
    miHelpWebsite->SetEnabled(true);
    miViewProperties->OnClick = [this](TObject* s) { miViewPropertiesClick(s); };
    actOptions->SetEnabled(true);
}

void TfrmFrame::actOptionsExecute(TObject*) {
    StoreLayout();
    OwnedForm<TdlgOptions> dialog(new TdlgOptions(this));
    dialog->LoadFromOptions(KRTOptions);
    if (dialog->ShowModal() == mrOk) {
        const int32_t language = EditingLanguage;
        ApplySettings();
        UpdateWebsiteItem();
        // The lists of names were filled in the language before: fill them again in the new one.
        if (EditingLanguage != language && Module) {
            fraInventory->ShowNamesInEditingLanguage();
            fraPalettes->ReloadAll();
        }
    }
}

void TfrmFrame::actVerifyModuleExecute(TObject*) {
    if (!Module) return;
    OwnedForm<TdlgVerifyModule> dialog(new TdlgVerifyModule(this, true, Module->ModuleInfo.get()));
    dialog->ShowModal();
}

void TfrmFrame::FreeBuildDialog() {
    TdlgVerifyModule* dialog = BuildDialog;
    BuildDialog = nullptr;
    if (dialog) dialog->Free();
}

bool TfrmFrame::RunBuildCheck(bool runAtOnce) {
    if (!Module) return false;
    FreeBuildDialog();
    BuildDialog = new TdlgVerifyModule(this, false, Module->ModuleInfo.get());
    return BuildDialog->Run(runAtOnce);
}

CExoString TfrmFrame::OpenConversationEditor(const CExoString& name) {
    const int32_t saves = SavesReported;
    OwnedForm<TdlgConversationEditor> editor(new TdlgConversationEditor(this));
    editor->OpenFileForObject(WorkFolder(), name, CResRef(), CResRef());
    if (name.IsEmpty()) editor->actNew->Execute();
    editor->ShowModal();
    if (SavesReported != saves) {
        if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        fraInventory->RefreshConversations();
    }
    // A new conversation closed unsaved has a name but no file: nothing should come to name it.
    CExoString chosen = editor->GetCurrentFileName();
    if (!chosen.IsEmpty() && (g_pExoResMan == nullptr || !g_pExoResMan->Exists(CResRef(chosen), kResTypeDlg)))
        chosen = CExoString();
    return chosen;
}

void TfrmFrame::actEditorConversationExecute(TObject*) { OpenConversationEditor(CExoString()); }

void TfrmFrame::actEditorFactionExecute(TObject*) {
    OwnedForm<TdlgFactionEditor> dialog(new TdlgFactionEditor(this));
    if (dialog->ShowModal() == mrOk) SetModified(1);
}

void TfrmFrame::actEditorScriptExecute(TObject*) {
    OwnedForm<TdlgScriptEditor> editor(new TdlgScriptEditor(this));
    editor->ShowModal();
}

void TfrmFrame::actJournalEditExecute(TObject*) { EditJournal(); }

void TfrmFrame::EditJournal() {
    OwnedForm<TdlgJournalEditor> dialog(new TdlgJournalEditor(this));
    if (dialog->ShowModal() == mrOk) SetModified(1);
}

// The address goes through the platform's opener, which takes only http(s) addresses and
// existing local documents and never a command line.
void TfrmFrame::miHelpWebsiteClick(TObject*) {
    if (!KRTOptions || KRTOptions->WebsiteAddress.empty()) return;
    (void)plat::sys::ShellOpen(KRTOptions->WebsiteAddress);
}

void TfrmFrame::UpdateWebsiteItem() {
    const bool set = KRTOptions && !KRTOptions->WebsiteAddress.empty();
    miHelpWebsite->SetVisible(set);
    if (set && !KRTOptions->WebsiteCaption.empty())
        miHelpWebsite->SetCaption(plat::rtl::ToUString(KRTOptions->WebsiteCaption));
}

void TfrmFrame::ShowWelcome() {
    OwnedForm<TdlgWelcome> dialog(new TdlgWelcome(this));
    if (dialog->ShowModal() != mrOk) return;
    if (dialog->GetCreateNew()) {
        if (CheckInterruptedWorkDirectory()) actNew->Execute();
    } else if (dialog->GetOpenExisting()) {
        if (!CheckInterruptedWorkDirectory()) return;
        const CExoString file = dialog->GetModuleFile();
        if (file.IsEmpty()) actOpen->Execute();
        else OpenModule(file);
    }
}

// Module Properties: the dialog edits the open module's information; OK marks the module modified.
void TfrmFrame::miViewPropertiesClick(TObject*) {
    if (!Module || !Module->ModuleInfo) return;
    OwnedForm<TfrmIFOProp> dialog(new TfrmIFOProp(Application));
    dialog->SetModuleInfo(Module->ModuleInfo.get());
    dialog->LoadFromModuleInfo();
    if (dialog->ShowModal() == mrOk) SetModified(1);
}

void TfrmFrame::ShowModuleProperties() { miViewPropertiesClick(nullptr); }
