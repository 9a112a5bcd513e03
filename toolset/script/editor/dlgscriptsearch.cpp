#include "editor/dlgscriptsearch.h"

#include "plat/rtl/sysutils.h"

using namespace plat::ui;

TdlgScriptSearch* dlgScriptSearch = nullptr;

namespace {

// Captions by Tag; Tags 13 and 14 (the combo boxes) have none.
const LocalizationEntry kTexts[] = {
    {-1, -1, -1},   {5197, -1, -1},  {67, -1, -1},    {7833, -1, -1},  {7834, -1, -1},  {7835, -1, -1},
    {7836, -1, -1}, {7895, -1, -1},  {7896, -1, -1},  {7897, -1, -1},  {7898, -1, -1},  {7899, -1, -1},
    {7900, -1, -1}, {-1, -1, -1},    {-1, -1, -1},    {7347, -1, -1},  {7346, -1, -1},  {10356, -1, -1},
    {10357, -1, -1}, {10358, -1, -1}, {10356, -1, -1},
};

}  // namespace

template <class T>
T* TdlgScriptSearch::Add(TWinControl* parent, const char* name, int32_t tag) {
    T* control = New<T>(this, parent, name);
    control->SetTag(tag);
    return control;
}

TdlgScriptSearch::TdlgScriptSearch(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgScriptSearch");
    SetTag(12);
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(420);

    pTop = Add<TPanel>(this, "pTop", -1);
    pTop->SetAlign(alTop);
    pTop->SetBevelOuter(bvNone);
    pEntry = Add<TPanel>(pTop, "pEntry", -1);
    pEntry->SetAlign(alTop);
    pEntry->SetBevelOuter(bvNone);
    lFind = Add<TLabel>(pEntry, "lFind", 3);
    cbFind = Add<TComboBox>(pEntry, "cbFind", 13);
    lReplace = Add<TLabel>(pEntry, "lReplace", 4);
    cbReplace = Add<TComboBox>(pEntry, "cbReplace", 14);
    bGo = Add<TButton>(pEntry, "bGo", 1);
    bGo->SetDefault(true);
    bCancel = Add<TButton>(pEntry, "bCancel", 2);
    bCancel->SetFlowJoin(true);
    bCancel->SetCancel(true);
    pPermanent = Add<TPanel>(pTop, "pPermanent", -1);
    pPermanent->SetAlign(alClient);
    pPermanent->SetBevelOuter(bvNone);
    gbConditions = Add<TGroupBox>(pPermanent, "gbConditions", 5);
    gbConditions->SetAlign(alClient);
    xbMatchCase = Add<TCheckBox>(gbConditions, "xbMatchCase", 6);
    xbWholeWord = Add<TCheckBox>(gbConditions, "xbWholeWord", 7);
    xbFindInFiles = Add<TCheckBox>(gbConditions, "xbFindInFiles", 20);

    pSwappable = Add<TPanel>(this, "pSwappable", -1);
    pSwappable->SetAlign(alClient);
    pSwappable->SetBevelOuter(bvNone);
    pScopeAndReplace = Add<TPanel>(pSwappable, "pScopeAndReplace", -1);
    pScopeAndReplace->SetAlign(alClient);
    pScopeAndReplace->SetBevelOuter(bvNone);
    // Scope and the replace options side by side.
    gbScope = Add<TGroupBox>(pScopeAndReplace, "gbScope", 15);
    gbScope->SetBounds(8, 4, 198, 80);
    xbBackwards = Add<TCheckBox>(gbScope, "xbBackwards", 8);
    xbSelectedOnly = Add<TCheckBox>(gbScope, "xbSelectedOnly", 11);
    xbSelectedOnly->SetVisible(false);
    gbReplace = Add<TGroupBox>(pScopeAndReplace, "gbReplace", 16);
    gbReplace->SetBounds(214, 4, 198, 80);
    xbPrompt = Add<TCheckBox>(gbReplace, "xbPrompt", 10);
    xbPrompt->SetChecked(true);
    xbReplaceAll = Add<TCheckBox>(gbReplace, "xbReplaceAll", 9);
    pFindInFiles = Add<TPanel>(pSwappable, "pFindInFiles", -1);
    pFindInFiles->SetAlign(alClient);
    pFindInFiles->SetBevelOuter(bvNone);
    gbSearchFilesScope = Add<TGroupBox>(pFindInFiles, "gbSearchFilesScope", 17);
    gbSearchFilesScope->SetAlign(alClient);
    rbFindInOpenFiles = Add<TRadioButton>(gbSearchFilesScope, "rbFindInOpenFiles", 18);
    rbFindInOpenFiles->SetChecked(true);
    rbFindInAllFiles = Add<TRadioButton>(gbSearchFilesScope, "rbFindInAllFiles", 19);

    bGo->OnClick = [this](plat::rtl::TObject* s) { bGoClick(s); };
    bCancel->OnClick = [this](plat::rtl::TObject* s) { bCancelClick(s); };
    xbFindInFiles->OnClick = [this](plat::rtl::TObject* s) { xbFindInFilesClick(s); };
    OnShow = [this](plat::rtl::TObject* s) { FormShow(s); };
    LocalizeControls(this, kTexts);
    SetReplaceMode(false);
}

void TdlgScriptSearch::AddToHistory(const UString& text, plat::rtl::TStrings& items) {
    const UString wanted = plat::rtl::AnsiLowerCase(text);
    for (int i = 0; i < items.Count(); ++i) {
        if (plat::rtl::AnsiLowerCase(items.Get(i)) == wanted) {
            items.Delete(i);
            break;
        }
    }
    items.Insert(0, text);
}

void TdlgScriptSearch::SetFindInFilesMode(bool on) {
    xbFindInFiles->SetVisible(on);
    pFindInFiles->SetVisible(on);
    pScopeAndReplace->SetVisible(!on);
    UpdateLayout();
}

void TdlgScriptSearch::SetReplaceMode(bool on) {
    lReplace->SetVisible(on);
    cbReplace->SetVisible(on);
    gbReplace->SetVisible(on);
    if (on) SetFindInFilesMode(false);
    UpdateLayout();
}

void TdlgScriptSearch::UpdateLayout() {
    // Fixed band heights: the Replace row pushes the buttons down, so the entry band grows by a row
    // to keep them above Conditions; the options band shows for replacing and searching files.
    constexpr int kEntryHeight = 70, kReplaceRow = 30, kConditionsHeight = 92, kOptionsHeight = 90;
    pEntry->SetHeight(kEntryHeight + (cbReplace->Visible() ? kReplaceRow : 0));
    pTop->SetHeight(pEntry->Height() + kConditionsHeight);
    const bool options = xbFindInFiles->Checked() || cbReplace->Visible();
    pSwappable->SetVisible(options);
    SetClientHeight(pTop->Height() + (options ? kOptionsHeight : 0));
}

void TdlgScriptSearch::bGoClick(plat::rtl::TObject*) {
    const UString find = cbFind->Text();
    AddToHistory(find, cbFind->Items());
    cbFind->SetText(find);
    if (cbReplace->Visible()) {
        const UString replace = cbReplace->Text();
        AddToHistory(replace, cbReplace->Items());
        cbReplace->SetText(replace);
    }
    SetModalResult(mrOk);
}

void TdlgScriptSearch::bCancelClick(plat::rtl::TObject*) { SetModalResult(mrCancel); }

void TdlgScriptSearch::FormShow(plat::rtl::TObject*) {
    if (cbFind->CanFocus()) cbFind->SetFocus();
}

void TdlgScriptSearch::xbFindInFilesClick(plat::rtl::TObject*) { UpdateLayout(); }
