// Saving tabs into the work folder: Save, Save As, Save All and the compile
// that may follow a save.
#include "build/resopen.h"
#include "editor/dlgscripteditor.h"
#include "editor/dlgscripteditor_internal.h"
#include "exobase/exoresman.h"
#include "script/scriptlistlink.h"
#include "objects/instancelinks.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "services/krtoptions.h"
#include "moduleservices/resourceoverride.h"
#include "services/resrefrules.h"
#include "services/scriptservices.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace scripteditor;

namespace {

void WarnName(TWinControl* owner, uint32_t strRef, const CExoString& name) {
    Box(owner, FormatTlkString(strRef, name), GetTlkString(kCaptionError), MB_OK | MB_ICONWARNING);
}

void Warn(TWinControl* owner, uint32_t strRef) {
    Box(owner, GetTlkString(strRef), GetTlkString(kCaptionError), MB_OK | MB_ICONWARNING);
}

void RescanWorkFolder() {
    // The resource manager reads the folder again after a save, so that it knows a file written
    // there directly.
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
}

}  // namespace

std::string TdlgScriptEditor::ScriptPath(const CExoString& name) const {
    // Only a resource name ever becomes part of a path, so a file stays inside the work folder.
    const std::string text = name.Text() ? name.Text() : "";
    // An empty result stands for "no path": WriteFile treats it as a failed save and writes
    // nothing.
    if (saveFolder_.empty() || !IsSafeScriptName(text)) return std::string();
    return saveFolder_ + "\\" + text + ".kss";
}

bool TdlgScriptEditor::ValidateScriptName(const CExoString& name) {
    const std::string text = name.Text() ? name.Text() : "";
    // An empty name gets its own message; one that is too long or has other characters is named in
    // the second warning.
    if (text.empty()) {
        Warn(this, 67224);
        return false;
    }
    if (text.size() > 16 || !IsSafeScriptName(text)) {
        WarnName(this, 67221, name);
        return false;
    }
    return true;
}

bool TdlgScriptEditor::WriteFile(int index, bool& existed) {
    TScriptEditorFile* file = File(index);
    const std::string path = ScriptPath(ResRefToString(file->Name));
    // This must be asked before writing, because afterwards the file exists in either case.
    // FinishSave uses the answer to tell a new script from an overwritten one.
    existed = !path.empty() && plat::sys::FileExists(path);
    if (path.empty() || !file->Editor->SaveToFile(path)) {
        Warn(this, 67222);
        return false;
    }
    // A save reported as successful counts only if the file is really there.
    if (!plat::sys::FileExists(path)) {
        Warn(this, 67223);
        return false;
    }
    return true;
}

// What every successful save of tab `index` updates but the module mark.
void TdlgScriptEditor::FinishSave(int index, bool existed) {
    TScriptEditorFile* file = File(index);
    // A script that was already on disk is not added to the inventory a second time.
    if (!existed) AddScriptToInventory(file->Name);
    SetTabCaption(index, ResRefToString(file->Name));
    RescanWorkFolder();
    // Only the first tab, and only when it holds the caller's script, sets the resulting name;
    // saving other tabs leaves it alone.
    if (index == 0 && file->CallersScript) resultName_ = ResRefToString(file->Name);
    // The change state is held twice, in the file entry and in the editor, and both must be reset
    // together.
    file->Modified = 0;
    file->Editor->SetModified(false);
}

bool TdlgScriptEditor::Save() {
    TScriptEditorFile* file = CurrentFile();
    if (!file) return false;
    const CExoString name = ResRefToString(file->Name);
    const std::string text = name.Text() ? name.Text() : "";
    // Save and SaveAs call each other: a tab without a usable name goes to the dialog, which sets
    // the name and calls Save again. Cancelling the dialog ends this with false.
    if (text.empty()) return SaveAs();
    if (text.size() > 16) {
        WarnName(this, 67221, name);
        return SaveAs();
    }
    // A name from a caller (a blueprint, a conversation) that is no resource name is saved anew.
    if (!IsSafeScriptName(text)) return SaveAs();
    bool existed = false;
    // After a failed write the tab stays marked as changed, and the module is not marked.
    if (!WriteFile(activeIndex_, existed)) return false;
    FinishSave(activeIndex_, existed);
    ReparseCurrentScript();
    // The reparse comes first, so that an active filter runs again on its outcome.
    if (!eFilter->Text().empty()) actFilter->Execute();
    actSave->SetEnabled(false);
    UpdateSaveAll();
    if (g_pInstanceFrame) g_pInstanceFrame->MarkModuleModified();
    return true;
}

bool TdlgScriptEditor::SaveAs() {
    TScriptEditorFile* file = CurrentFile();
    if (!file) return false;
    auto* browser = new TdlgResOpen(this);
    browser->AddResType(kScriptSourceType);
    browser->SetResType(kScriptSourceType);
    browser->SetResRef(ResRefToString(file->Name));
    browser->SetSaveMode(true);
    bool chosen = false;
    // Each refused name leads back to the dialog with continue. Every way out is a break, so the
    // browser is freed in one place below the loop.
    while (true) {
        if (browser->ShowModal() != mrOk) break;
        const CExoString typed = browser->GetResRef();
        if (typed.GetLength() == 0) {
            Warn(this, 67224);
            continue;
        }
        const CResRef cleaned = MakeResRefFromName(typed, 0, CExoString());
        CResRef target = file->Name;
        if (CResRef(typed) != file->Name) {
            // If cleaning changed the typed name, the user must accept the cleaned one; any answer
            // but Yes reopens the dialog.
            if (CResRef(typed) != cleaned &&
                Box(this, GetTlkString(67085), GetTlkString(kCaptionError), MB_YESNO | MB_ICONQUESTION) != IDYES)
                continue;
            target = cleaned;
        }
        const CExoString targetText = ResRefToString(target);
        // Two tabs must not share a name, or they would write to the same file.
        if (FindTab(targetText) >= 0) {
            Warn(this, 67255);
            continue;
        }
        bool notReserved = true;
        // The cleaned name is put into the dialog, so the user goes on from the form that was
        // checked.
        if (!CheckReservedResRef(cleaned, notReserved, false)) {
            browser->SetResRef(ResRefToString(cleaned));
            continue;
        }
        bool isFree = false;
        if (!CheckStandardResourceOverride(cleaned, kScriptSourceType, isFree, false, true)) continue;
        if (isFree && ScriptExists(targetText)) {
            // The second button, No, is the default, so pressing Enter does not overwrite the
            // script. No asks for another name, while Cancel gives up the whole save.
            const int answer = Box(this, FormatTlkString(10388, targetText), FormatTlkString(57964),
                                   MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
            if (answer == IDNO) continue;
            if (answer != IDYES) break;
        }
        // The tab gets its new name only after all checks have passed; a cancelled dialog leaves
        // it as it was.
        file->Name = target;
        chosen = true;
        break;
    }
    browser->Free();
    return chosen && Save();
}

void TdlgScriptEditor::actSaveExecute(TObject*) {
    if (Save()) CompileAfterSave();
}

void TdlgScriptEditor::actSaveAsExecute(TObject*) {
    if (SaveAs()) CompileAfterSave();
}

void TdlgScriptEditor::actSaveAllExecute(TObject*) {
    int written = 0;
    for (int index = 0; index < TabCount(); ++index) {
        TScriptEditorFile* file = File(index);
        if (!file->Modified) continue;
        const CExoString name = ResRefToString(file->Name);
        const std::string text = name.Text() ? name.Text() : "";
        if (text.empty() || !IsSafeScriptName(text)) {
            if (text.size() > 16) WarnName(this, 67221, name);
            // SaveAs works on the current tab, so this one has to be selected first. Its own call
            // of Save does the updates and marks the module, which is why it is not counted in
            // written.
            SelectTab(index, true);
            SaveAs();
            continue;
        }
        bool existed = false;
        // A tab that cannot be written does not keep the remaining ones from being saved.
        if (!WriteFile(index, existed)) continue;
        FinishSave(index, existed);
        ++written;
        // Tabs in the background need no reparse, as that concerns the current script.
        if (index == activeIndex_) {
            ReparseCurrentScript();
            if (!eFilter->Text().empty()) actFilter->Execute();
        }
        // The value 2 shows the message once and then becomes 1, so later tabs in this loop
        // compile without it.
        if (compileOnSave_ == 2) {
            Box(this, GetTlkString(67250), GetTlkString(67253), MB_OK | MB_ICONINFORMATION);
            compileOnSave_ = 1;
            if (KRTOptions) KRTOptions->AutoCompile = 1;
        }
        // Compiling goes by name here, because actCompileExecute handles the current tab only.
        if (compileOnSave_ == 1) CompileScript(name, this);
    }
    TScriptEditorFile* current = CurrentFile();
    // The button is set from the tab's state, since its save may have failed or been cancelled.
    actSave->SetEnabled(current && current->Modified);
    UpdateSaveAll();
    if (written > 0 && g_pInstanceFrame) g_pInstanceFrame->MarkModuleModified();
}

void TdlgScriptEditor::CompileAfterSave() {
    if (compileOnSave_ == 2) {
        Box(this, GetTlkString(67250), GetTlkString(67253), MB_OK | MB_ICONINFORMATION);
        compileOnSave_ = 1;
    }
    if (compileOnSave_ == 1) {
        // The flag tells actCompileExecute that the text is already on disk, which avoids a second
        // save. It must be set before the action runs.
        compileStartedBySave_ = true;
        actCompile->Execute();
    }
    if (KRTOptions) KRTOptions->AutoCompile = compileOnSave_;
}
