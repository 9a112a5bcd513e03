#include "editor/editscript.h"

#include "editor/dlgscripteditor.h"
#include "editor/dlgscripteditor_internal.h"
#include "plat/ui/stdctrls.h"
#include "services/resrefrules.h"

using namespace plat::ui;

CExoString EditScript(plat::rtl::TComponent* owner, const CExoString& name, bool compileAtOnce,
                      bool conditionScript, bool kindMayChange) {
    if (name.GetLength() > 0 && !scripteditor::ScriptExists(name)) {
        bool notReserved = true;
        if (!CheckReservedResRef(CResRef(name), notReserved, false)) return CExoString();
    }
    auto* window = new TdlgScriptEditor(owner);
    window->SetDefaultKind(conditionScript ? 1 : 0);
    window->OpenScriptInTab(name, conditionScript ? 1 : 0, kindMayChange);
    if (compileAtOnce) {
        window->Show();
        window->tbCompile->UserClick();
        window->Hide();
    }
    window->ShowModal();
    const CExoString result = window->ResultName();
    window->Free();
    return result;
}

void EditScriptForCombo(plat::rtl::TComponent* owner, const CExoString& name, TComboBox* combo,
                        const TResRefListCallback& refresh, bool refreshList, bool conditionScript) {
    const CExoString saved = EditScript(owner, name, false, conditionScript, false);
    if (!combo) return;
    if (saved.GetLength() > 0) {
        if (refreshList && refresh) ListResRefsToCallback(refresh, scripteditor::kScriptSourceType, CExoString(""));
        const UString text = scripteditor::Wide(saved);
        combo->SetItemIndex(combo->Items().IndexOf(text));
        combo->SetText(text);
    } else if (combo->Text().empty()) {
        combo->SetItemIndex(-1);
    }
}
