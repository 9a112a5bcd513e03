/*
 * Lets a caller pick a resource name in the modal browser and keeps the name lists of controls up
 * to date. The two browse functions set up a TResEditor, run Execute and then send a new list to
 * the caller's callback, whatever the modal result. That list, like the one for a combo box, comes
 * from FillStringsWithResRefs, which asks the resource manager for the names.
 */
#include "build/reseditor.h"

#include <memory>

#include "build/resopen.h"
#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/stdctrls.h"

using plat::rtl::ToAnsi;
using plat::rtl::ToUString;
using plat::rtl::TStringList;

TResEditor::TResEditor(plat::rtl::TComponent* owner) : owner(owner) {}

TResEditor::~TResEditor() = default;

// The browser starts from the control's text if there is a control, otherwise from resRef. After
// OK the choice goes to resRef, to the control and to one callback, onChosen before
// onChosenMethod; any other result leaves all of them alone.
int TResEditor::Execute() {
    if (owner == nullptr) return 0;
    // The deleter calls Free on every way out, also when ShowModal throws.
    std::unique_ptr<TdlgResOpen, void (*)(TdlgResOpen*)> browser(plat::ui::Create<TdlgResOpen>(owner),
                                                                   [](TdlgResOpen* dlg) { dlg->Free(); });
    browser->SetResType(static_cast<uint16_t>(resType));
    browser->EnableResType(enableResType);
    if (control)
        browser->SetResRef(CExoString(ToAnsi(control->Text()).c_str()));
    else
        browser->SetResRef(resRef);
    const int result = browser->ShowModal();
    if (result == plat::ui::mrOk) {
        resRef = browser->GetResRef();
        if (control) control->SetText(ToUString(resRef.Text()));
        if (onChosen)
            onChosen(resRef, browser->GetResType());
        else if (onChosenMethod)
            onChosenMethod(resRef, browser->GetResType());
    }
    return result;
}

CExoString BrowseForResRef(plat::rtl::TComponent* owner, plat::ui::TControl* control, uint16_t type,
                           const CExoString& firstEntry, const TResRefListCallback& refresh) {
    TResEditor request(owner);
    request.SetControl(control);
    request.SetResType(type);
    const int result = request.Execute();
    ListResRefsToCallback(refresh, type, firstEntry);
    return result == plat::ui::mrOk ? request.resRef : CExoString();
}

int BrowseForResRefInto(plat::rtl::TComponent* owner, const CExoString& initialName, CExoString& name, uint16_t type,
                        const CExoString& firstEntry, const TResRefListCallback& refresh) {
    TResEditor request(owner);
    request.resRef = initialName;
    request.SetResType(type);
    const int result = request.Execute();
    ListResRefsToCallback(refresh, type, firstEntry);
    name = request.resRef;  // unchanged unless OK
    return result;
}

// WORKTEMP: is rescanned before the query, so files added there since the last scan are found.
// This happens even when strings is null.
void FillStringsWithResRefs(plat::rtl::TStrings* strings, uint16_t type, const CExoString& firstEntry) {
    std::unique_ptr<CExoStringList> names;
    if (g_pExoResMan) {
        g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        names.reset(g_pExoResMan->GetResOfType(type, false));
    }
    if (strings == nullptr) return;
    strings->BeginUpdate();
    strings->Clear();
    if (!firstEntry.IsEmpty()) strings->Add(ToUString(firstEntry.Text()));
    // Names are cut to the length a CResRef can hold. Without a resource manager names is null,
    // and the list has firstEntry at most.
    for (int32_t i = 0; names && i < names->GetCount(); ++i)
        strings->Add(ToUString(names->GetString(i)->Left(CResRef::kMaxLength).Text()));
    strings->EndUpdate();
}

void FillComboWithResRefs(plat::ui::TComboBox* combo, uint16_t type, const CExoString& firstEntry) {
    if (combo == nullptr) return;
    TStringList names;
    FillStringsWithResRefs(&names, type, firstEntry);
    // Replacing the items empties the text, which stays what was typed.
    const plat::rtl::UString text = combo->Text();
    combo->Items().Assign(names);
    combo->SetText(text);
}

// Fills on first use; a combo box that has items is left as it is.
void FillResRefComboIfEmpty(plat::ui::TComboBox* combo, uint16_t type, const CExoString& firstEntry) {
    if (combo && combo->Items().Count() == 0) FillComboWithResRefs(combo, type, firstEntry);
}

// Passes over an empty combo box, which FillResRefComboIfEmpty can still fill later.
void RefreshComboItemsIfFilled(plat::ui::TComboBox* combo, const plat::rtl::TStrings& strings) {
    if (combo == nullptr || combo->Items().Count() == 0) return;
    const plat::rtl::UString text = combo->Text();
    combo->Items().Assign(strings);
    combo->SetText(text);
}

// The list is built even without a callback, so WORKTEMP: is rescanned in either case.
void ListResRefsToCallback(const TResRefListCallback& refresh, uint16_t type, const CExoString& firstEntry) {
    TStringList names;
    FillStringsWithResRefs(&names, type, firstEntry);
    if (refresh) refresh(names);
}
