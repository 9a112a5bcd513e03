/*
 * Runs a dialog box for choosing resources by type, location, name filter and typed text. The
 * constructor builds the controls; types, mode and a proposed name can be set before the box is
 * shown, and FormShow then fits the type box to them and fills the list for the first time. Later
 * changes in the controls go through RefreshList, which collects names and then shows them. Both
 * steps process pending messages, so handlers can run inside a refresh; `refreshDepth` makes such
 * a nested refresh do nothing. OK stores the selected names for GetSelectedResRefs and records
 * them as recent names.
 */
#include "build/resopen.h"

#include <algorithm>
#include <cctype>

#include "build/resrefmru.h"
#include "exobase/c2da.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "plat/rtl/sysutils.h"
#include "services/dlgprogress.h"
#include "services/localize.h"
#include "services/messagequeue.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;
using plat::rtl::ToAnsi;
using plat::rtl::ToUString;

// The resource whose source the module location lists. While it is null, that location gives no
// names.
CRes* ResOpenModuleFilter = nullptr;

void SetResOpenModuleFilter(CRes* resource) { ResOpenModuleFilter = resource; }

namespace {

// Caption, short hint and long hint by Tag.
const LocalizationEntry kLocalization[] = {
    {0, 0, 0},          {-1, -1, -1},       {7889, -1, -1},     {70, -1, -1},       {67, -1, -1},
    {7890, -1, -1},     {7891, -1, -1},     {7892, -1, -1},     {-1, 7893, -1},     {53145, -1, -1},
    {53146, -1, -1},    {53147, -1, -1},    {53148, -1, -1},    {63244, -1, -1},
    // The list's commands: delete, export.
    {7841, -1, 7960},   {7958, -1, 7959},
};

struct TypeTableRow {
    uint16_t type;
    uint32_t nameStrRef;
};

// The types the browser offers, in the order the type box shows them.
constexpr TypeTableRow kTypeTable[] = {
    {0, 63451},    {4, 67204},    {8, 67205},    {2009, 67206}, {2012, 67207}, {2029, 67208}, {2042, 67209},
    {2027, 67210}, {2040, 67211}, {2025, 67212}, {2051, 67213}, {2044, 67214}, {2035, 67215}, {2032, 67216},
    {2058, 67217}, {2060, 67218}, {2071, 112036}, {2065, 2655}, {2066, 2656},
};

constexpr uint16_t kResType2daTable = 2017;
constexpr int kFilterDropDownMax = 32;
constexpr int kTypeDropDownCount = 16;
constexpr int kSlowListViewItems = 500;
constexpr uint32_t kStrRefClearingList = 101023;
constexpr uint32_t kStrRefCount = 67200;

// The type number itself is kept in the item's object pointer, so a combo entry carries its type
// without an allocation. The pointer must never be dereferenced; TypeOfObject turns it back into
// the number.
void* TypeObject(uint16_t type) { return reinterpret_cast<void*>(static_cast<intptr_t>(type)); }
uint16_t TypeOfObject(void* object) { return static_cast<uint16_t>(reinterpret_cast<intptr_t>(object)); }

UString Wide(const CExoString& text) { return ToUString(text.Text()); }

// True for a decimal integer (optionally signed) or "0x" and hexadecimal digits.
bool HoldsInteger(const std::string& cell) {
    if (cell.size() > 2 && cell[0] == '0' && (cell[1] == 'x' || cell[1] == 'X'))
        return std::all_of(cell.begin() + 2, cell.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    // A sign alone is not enough: for "-" `start` is 1 and equals the size, so the test fails, as
    // it does for an empty cell.
    size_t start = !cell.empty() && (cell[0] == '-' || cell[0] == '+') ? 1 : 0;
    return cell.size() > start &&
           std::all_of(cell.begin() + static_cast<std::ptrdiff_t>(start), cell.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

TdlgResOpen::TdlgResOpen(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgResOpen");
    SetCaption(u"Open Resource");
    SetTag(2);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(632);
    SetClientHeight(453);

    for (const TypeTableRow& row : kTypeTable) resTypes.push_back({row.type, GetTlkString(row.nameStrRef)});
    // The end marker closes the table; the loops in InitLists and RestrictTypeCombo stop at it.
    resTypes.push_back({kResTypeTableEnd, CExoString()});

    pResourceList = New<TPanel>(this, this, "pResourceList");
    pResourceList->SetTag(1);
    pResourceList->SetAlign(alTop);
    pResourceList->SetHeight(22);
    pResourceList->SetBevelOuter(bvNone);
    lResListTitle = New<TLabel>(this, pResourceList, "lResListTitle");
    lResListTitle->SetTag(5);
    lResListTitle->SetBounds(8, 4, 200, 15);
    lResourceCount = New<TLabel>(this, pResourceList, "lResourceCount");
    lResourceCount->SetTag(8);
    lResourceCount->SetBounds(424, 4, 200, 15);
    lResourceCount->SetAnchors(akTop | akRight);
    lResourceCount->SetShowHint(true);

    pSelection = New<TPanel>(this, this, "pSelection");
    pSelection->SetTag(1);
    pSelection->SetAlign(alBottom);
    pSelection->SetHeight(132);
    pSelection->SetBevelOuter(bvNone);
    lResNameTitle = New<TLabel>(this, pSelection, "lResNameTitle");
    lResNameTitle->SetTag(6);
    lResNameTitle->SetBounds(8, 10, 90, 15);
    cbResRef = New<TComboBox>(this, pSelection, "cbResRef");
    cbResRef->SetTag(1);
    cbResRef->SetBounds(104, 6, 200, 21);
    cbResRef->SetStyle(csDropDown);
    cbResRef->SetMaxLength(16);
    lResTypeTitle = New<TLabel>(this, pSelection, "lResTypeTitle");
    lResTypeTitle->SetTag(7);
    lResTypeTitle->SetBounds(8, 40, 90, 15);
    cbResType = New<TComboBox>(this, pSelection, "cbResType");
    cbResType->SetTag(1);
    cbResType->SetBounds(104, 36, 200, 21);
    cbResType->SetStyle(csDropDownList);
    cbResType->SetDropDownCount(kTypeDropDownCount);
    lResRefFilter = New<TLabel>(this, pSelection, "lResRefFilter");
    lResRefFilter->SetTag(13);
    lResRefFilter->SetBounds(8, 70, 90, 15);
    cbResRefFilter = New<TComboBox>(this, pSelection, "cbResRefFilter");
    cbResRefFilter->SetTag(1);
    cbResRefFilter->SetBounds(104, 66, 200, 21);
    cbResRefFilter->SetStyle(csDropDownList);

    gbFilters = New<TGroupBox>(this, pSelection, "gbFilters");
    gbFilters->SetTag(9);
    gbFilters->SetBounds(320, 2, 200, 90);
    rbAllResources = New<TRadioButton>(this, gbFilters, "rbAllResources");
    rbAllResources->SetTag(10);
    rbAllResources->SetBounds(10, 18, 180, 17);
    rbModuleResourcesOnly = New<TRadioButton>(this, gbFilters, "rbModuleResourcesOnly");
    rbModuleResourcesOnly->SetTag(11);
    rbModuleResourcesOnly->SetBounds(10, 40, 180, 17);
    rbModuleResourcesOnly->SetChecked(true);  // before the handlers are wired: no refresh yet
    rbHakPakResourcesOnly = New<TRadioButton>(this, gbFilters, "rbHakPakResourcesOnly");
    rbHakPakResourcesOnly->SetTag(12);
    rbHakPakResourcesOnly->SetBounds(10, 62, 180, 17);

    bOK = New<TButton>(this, pSelection, "bOK");
    bOK->SetTag(3);
    bOK->SetBounds(468, 100, 75, 25);
    bOK->SetAnchors(akRight | akBottom);
    bOK->SetDefault(true);
    bCancel = New<TButton>(this, pSelection, "bCancel");
    bCancel->SetTag(4);
    bCancel->SetBounds(549, 100, 75, 25);
    bCancel->SetAnchors(akRight | akBottom);
    bCancel->SetCancel(true);

    lvResources = New<TListView>(this, this, "lvResources");
    lvResources->SetTag(1);
    lvResources->SetAlign(alClient);
    lvResources->SetReadOnly(true);
    lvResources->SetViewStyle(vsList);

    BuildCommands();
    InitLists();
    LocalizeControls(this, kLocalization);
    syncSelection = true;
    openMode = true;
    refreshDepth = 0;
    cbResType->SetItemIndex(-1);
    // The type box stays closed to the user until AddResType or EnableResType opens it.
    cbResType->SetEnabled(false);
    cbResRef->SetText(UString());
    if (ResRefMRULists == nullptr) LoadResRefMRULists();
    SetBorderStyle(bsSizeable);

    // The handlers are wired last, so that the set-up above cannot start a refresh of a half-built
    // dialog.
    OnShow = [this](TObject* s) { FormShow(s); };
    cbResType->OnChange = [this](TObject* s) { cbResTypeChange(s); };
    cbResRefFilter->OnChange = [this](TObject* s) { cbResRefFilterChange(s); };
    cbResRef->OnChange = [this](TObject* s) { cbResRefChange(s); };
    for (TRadioButton* rb : {rbAllResources, rbModuleResourcesOnly, rbHakPakResourcesOnly})
        rb->OnClick = [this](TObject* s) { rbResourceLocationFilterClick(s); };
    lvResources->OnSelectItem = [this](TObject* s, TListItem* i, bool sel) { lvResourcesSelectItem(s, i, sel); };
    lvResources->OnDblClick = [this](TObject* s) { lvResourcesDblClick(s); };
    lvResources->OnEditing = [this](TObject* s, TListItem* i, bool& allow) { lvResourcesEditing(s, i, allow); };
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };
    BindCommands();
}

TdlgResOpen::~TdlgResOpen() {
    allowedTypes.reset();
    candidateNames.clear();
    chosenNames.Clear();
    filterPatterns.clear();
    // Emptying a long list is slow; the user sees why the window lingers.
    if (lvResources && lvResources->Items().Count() > kSlowListViewItems) {
        auto* progress = new TdlgProgress(this, false);
        progress->SetTitle(GetTlkString(kStrRefClearingList));
        progress->Show();
        // Freed here by hand, so that the slow work happens while the progress box is up. The
        // pointer is cleared, since it no longer refers to a list.
        lvResources->Free();
        lvResources = nullptr;
        progress->Free();
    }
}

// Puts the dialog back to no restriction, no chosen names and no pattern, and offers the whole
// type table. It only adds to the type box, so it expects that box to be empty.
void TdlgResOpen::InitLists() {
    allowedTypes.reset();
    candidateNames.clear();
    chosenNames.Clear();
    filterPatterns.clear();
    currentPattern.clear();
    presetFilterIndex = 0;
    resTypeCount = 0;
    for (const TResTypeEntry& entry : resTypes) {
        if (entry.Type == kResTypeTableEnd) break;
        cbResType->Items().AddObject(Wide(entry.Name), TypeObject(entry.Type));
        ++resTypeCount;
    }
}

void TdlgResOpen::PumpMessages() {
    if (Application) Application->ProcessMessages();
}

void TdlgResOpen::AddResType(uint16_t type) {
    // A null `allowedTypes` means that the box keeps the full table. The first call creates the
    // list, which makes FormShow cut the type box down to it, and enables the box.
    if (!allowedTypes) {
        allowedTypes = std::make_unique<std::vector<uint16_t>>();
        cbResType->SetEnabled(true);
    }
    if (std::find(allowedTypes->begin(), allowedTypes->end(), type) == allowedTypes->end()) allowedTypes->push_back(type);
}

void TdlgResOpen::SetResType(uint16_t type) {
    int index = cbResType->Items().IndexOfObject(TypeObject(type));
    if (index >= 0) cbResType->SetItemIndex(index);
}

uint16_t TdlgResOpen::GetResType() const {
    int index = cbResType->ItemIndex();
    // 0xFFFF stands for no selection; LoadNameFilters tests for it.
    if (index < 0) return 0xFFFF;
    return TypeOfObject(cbResType->Items().Objects(index));
}

void TdlgResOpen::EnableResType(bool enable) { cbResType->SetEnabled(enable); }

void TdlgResOpen::SetMultiSelect(bool multiSelect) { lvResources->SetMultiSelect(multiSelect); }

void TdlgResOpen::SetSaveMode(bool saveMode) {
    SetCaption(Wide(FormatTlkString(saveMode ? 8269 : 7889)));
    bOK->SetCaption(Wide(GetTlkString(saveMode ? 5185 : 70)));
    // In save mode the typed text does not narrow the list, and it is kept when the type or the
    // filter changes.
    openMode = !saveMode;
}

// Only stored: the filters are read in FormShow, which applies the index if it is above 0 and
// below the number of patterns.
void TdlgResOpen::SetFilterIndex(int index) { presetFilterIndex = index; }

void TdlgResOpen::SetResRef(const CExoString& text) { cbResRef->SetText(Wide(text)); }

CExoString TdlgResOpen::GetResRef() const { return CExoString(ToAnsi(cbResRef->Text()).c_str()); }

void TdlgResOpen::GetSelectedResRefs(plat::rtl::TStrings* strings) const {
    if (strings == nullptr) return;
    strings->BeginUpdate();
    strings->Clear();
    // Each name keeps its object, which holds the type number chosen at OK. A name that was only
    // typed is not here and comes from GetResRef.
    for (int i = 0; i < chosenNames.Count(); ++i) strings->AddObject(chosenNames[i], chosenNames.Objects(i));
    strings->EndUpdate();
}

TResRefList* TdlgResOpen::FindMRUList(uint16_t type) const { return FindResRefMRUList(type); }

void TdlgResOpen::ShowMRUList() {
    TResRefList* list = FindMRUList(GetResType());
    if (list == nullptr) return;
    // Replacing the items empties the text, which stays what it was.
    const UString text = cbResRef->Text();
    list->AssignTo(&cbResRef->Items());
    cbResRef->SetText(text);
}

void TdlgResOpen::RecordMRU() {
    if (ResRefMRULists == nullptr) LoadResRefMRULists();
    const uint16_t type = GetResType();
    TResRefList* list = FindMRUList(type);
    if (list == nullptr) {
        list = new TResRefList(type, kResRefMRUCapacity);
        ResRefMRULists->push_back(list);
    }
    for (int i = 0; i < chosenNames.Count(); ++i) list->Add(chosenNames[i]);
    if (!cbResRef->Text().empty()) list->Add(cbResRef->Text());
}

void TdlgResOpen::LoadNameFilters() {
    cbResRefFilter->Items().Clear();
    // The box items and `filterPatterns` run in parallel: position 0 is the blank entry with an
    // empty pattern, meaning no filter. cbResRefFilterChange and FormShow use the box index
    // directly in the pattern list.
    cbResRefFilter->Items().Add(UString());
    cbResRefFilter->SetItemIndex(0);
    filterPatterns.assign(1, std::string());
    currentPattern.clear();
    const uint16_t type = GetResType();
    if (type != 0xFFFF) {
        // The filter table depends on the type: its name is "rrf_" and the type's extension. Where
        // there is none, the box holds the blank entry only.
        const CExoString tableName = CExoString("rrf_") + ExoExtensionOfType(type);
        const CResRef tableRef(tableName);
        if (g_pExoResMan && g_pExoResMan->Exists(tableRef, kResType2daTable)) {
            C2DA table(tableRef);
            if (table.Load()) {
                for (int row = 0; row < table.m_nNumRows; ++row) {
                    CExoString pattern, stringRef, label;
                    table.GetString(row, CExoString("Filter"), pattern);
                    table.GetString(row, CExoString("StringRef"), stringRef);
                    // A numeric cell names a string in the string table; with other content the
                    // row's own "Label" column gives the text.
                    if (HoldsInteger(stringRef.Text())) {
                        int32_t strRef = 0;
                        table.GetInteger(row, CExoString("StringRef"), strRef);
                        label = GetTlkString(static_cast<uint32_t>(strRef));
                    } else {
                        table.GetString(row, CExoString("Label"), label);
                    }
                    // Skipping comes before either list grows, so positions stay equal: if the
                    // second of three rows has no pattern, the third gets index 2 in both.
                    if (label.IsEmpty() || pattern.IsEmpty()) continue;
                    cbResRefFilter->Items().Add(Wide(label));
                    filterPatterns.emplace_back(pattern.Text());
                }
            }
        }
    }
    cbResRefFilter->SetDropDownCount(std::min(cbResRefFilter->Items().Count(), kFilterDropDownMax));
}

// Rebuilds the box in the order of the AddResType calls, not of the table; a type that is not in
// the table is left out. `allowedTypes` must exist, which FormShow checks.
void TdlgResOpen::RestrictTypeCombo() {
    cbResType->Items().Clear();
    for (uint16_t type : *allowedTypes)
        for (const TResTypeEntry& entry : resTypes) {
            if (entry.Type == kResTypeTableEnd) break;
            if (entry.Type == type) {
                cbResType->Items().AddObject(Wide(entry.Name), TypeObject(entry.Type));
                break;
            }
        }
}

TResLocation TdlgResOpen::GetLocation() const {
    if (rbAllResources->Checked()) return kResLocationAll;
    if (rbHakPakResourcesOnly->Checked()) return kResLocationHakPaks;
    return kResLocationModule;
}

void TdlgResOpen::CollectNames(uint16_t type) {
    if (refreshDepth > 1) return;  // a refresh started from inside a pump does nothing
    candidateNames.clear();
    if (g_pExoResMan == nullptr) return;
    TResManNameSource source(*g_pExoResMan, &ResOpenModuleFilter);
    // The text, pattern and mode are copied into the query before collection starts, so input
    // handled during the pump does not alter a pass under way.
    TResNameQuery query;
    query.type = type;
    query.location = GetLocation();
    query.pattern = currentPattern;
    query.typed = ToAnsi(cbResRef->Text());
    query.openMode = openMode;
    candidateNames = CollectResNames(source, query, &TdlgResOpen::PumpMessages);
}

void TdlgResOpen::FillListView() {
    if (refreshDepth > 1) return;
    TMousePtr hourglass;
    TListItems& items = lvResources->Items();
    items.BeginUpdate();
    try {
        // Clearing the items can report a deselection, and lvResourcesSelectItem would then empty
        // the typed text. The flag holds it off, and the guard object raises it again if Clear
        // throws.
        syncSelection = false;
        struct SyncBack { bool& flag; ~SyncBack() { flag = true; } } syncBack{syncSelection};
        items.Clear();
        syncSelection = true;
        // Messages are processed at items 0, 100, 200 and so on. A refresh started by them returns
        // before it could clear `candidateNames`, so this loop keeps its data.
        for (size_t i = 0; i < candidateNames.size(); ++i) {
            items.Add()->SetCaption(ToUString(candidateNames[i]));
            if (i % kResNamePumpInterval == 0) PumpMessages();
        }
    } catch (const std::exception&) {
        // The list keeps what was added.
    }
    items.EndUpdate();
    lResourceCount->SetCaption(Wide(FormatTlkString(kStrRefCount, items.Count())));

    const UString typed = cbResRef->Text();
    if (typed.empty()) return;
    // An exact lookup, whatever order the names come in.
    TListItem* match = nullptr;
    for (int i = 0; i < items.Count() && !match; ++i)
        if (items[i]->Caption() == typed) match = items[i];
    if (match) {
        lvResources->SetSelected(match);
        match->MakeVisible();
    } else {
        lvResources->SetSelected(nullptr);
    }
}

void TdlgResOpen::RefreshList() {
    // Depth 1 is the working refresh. A handler run by its pump raises the depth to 2, passes both
    // steps without effect and brings it back to 1.
    ++refreshDepth;
    CollectNames(GetResType());
    FillListView();
    --refreshDepth;
}

void TdlgResOpen::FormShow(TObject*) {
    chosenNames.Clear();
    // Keys typed as the box comes up are read while its lists fill: the name is selected before
    // then, so that typing replaces it from the first key.
    if (cbResRef->CanFocus()) cbResRef->SetFocus();
    cbResRef->SelectAll();
    const UString proposed = cbResRef->Text();
    if (allowedTypes) {
        // Rebuilding the box loses its index, so the type itself is remembered and looked up
        // again. If it is no longer offered, the index stays at -1 and the first entry is taken
        // below.
        const uint16_t remembered = GetResType();
        RestrictTypeCombo();
        cbResType->SetItemIndex(-1);
        SetResType(remembered);
    }
    if (cbResType->ItemIndex() < 0 && cbResType->Items().Count() > 0) cbResType->SetItemIndex(0);
    // Needs the final type, since the filter table depends on it, and must come before the preset
    // index, because it resets the pattern.
    LoadNameFilters();
    if (presetFilterIndex > 0 && presetFilterIndex < static_cast<int>(filterPatterns.size())) {
        cbResRefFilter->SetItemIndex(presetFilterIndex);
        currentPattern = filterPatterns[static_cast<size_t>(presetFilterIndex)];
    }
    ++refreshDepth;
    {
        // The caller's initial name never narrows the first list.
        const bool savedOpenMode = openMode;
        // With the flag off, the name test ignores the typed text; the guard object restores the
        // mode on leaving the block, also on an exception.
        openMode = false;
        struct Restore { bool& flag; bool value; ~Restore() { flag = value; } } restore{openMode, savedOpenMode};
        CollectNames(GetResType());
    }
    lResourceCount->SetCaption(UString());
    PumpMessages();
    FillListView();
    --refreshDepth;
    ShowMRUList();
    if (cbResRef->CanFocus()) cbResRef->SetFocus();
    // Typing replaces the name at once, unless the designer has begun typing already.
    if (cbResRef->Text() == proposed) cbResRef->SelectAll();
}

void TdlgResOpen::cbResTypeChange(TObject*) {
    LoadNameFilters();
    // In open mode the old text would narrow the new type's list, so it goes; in save mode the
    // proposed name stays.
    if (openMode) cbResRef->SetText(UString());
    RefreshList();
}

void TdlgResOpen::cbResRefFilterChange(TObject*) {
    const int index = cbResRefFilter->ItemIndex();
    if (index < 0 || index >= static_cast<int>(filterPatterns.size())) return;
    currentPattern = filterPatterns[static_cast<size_t>(index)];
    // An empty pattern counts as not contained, as a new filter chosen.
    if (openMode && (currentPattern.empty() || ToAnsi(cbResRef->Text()).find(currentPattern) == std::string::npos))
        cbResRef->SetText(UString());
    RefreshList();
}

void TdlgResOpen::rbResourceLocationFilterClick(TObject*) { RefreshList(); }

void TdlgResOpen::cbResRefChange(TObject*) {
    FilterComboResRefText(cbResRef);
    const UString before = cbResRef->Text();
    RefreshList();
    // A key handled during the pump starts a nested refresh that does nothing, so the changed text
    // is noticed here and the list is built once more. At a depth above 0 this second refresh
    // would be turned away as well.
    if (refreshDepth == 0 && cbResRef->Text() != before) RefreshList();
}

void TdlgResOpen::lvResourcesSelectItem(TObject*, TListItem*, bool) {
    if (!syncSelection) return;
    // Reads the list's current selection, not the item passed in, so that a deselection with
    // nothing left empties the text.
    TListItem* selected = lvResources->Selected();
    cbResRef->SetText(selected ? selected->Caption() : UString());
}

void TdlgResOpen::lvResourcesDblClick(TObject*) {
    // The selection handler has put the name in the text box, so a double click takes the same
    // path as the OK button; with a blank text it does nothing.
    if (!cbResRef->Text().empty()) bOK->Click();
}

void TdlgResOpen::lvResourcesEditing(TObject*, TListItem*, bool& allowEdit) { allowEdit = false; }

void TdlgResOpen::bOKClick(TObject*) {
    // Nothing selected and nothing typed leaves the box open. A typed name alone is enough, and
    // then `chosenNames` stays empty.
    if (lvResources->SelCount() == 0 && cbResRef->Text().empty()) return;
    chosenNames.Clear();
    const uint16_t type = GetResType();
    for (int i = 0; i < lvResources->Items().Count(); ++i) {
        TListItem* item = lvResources->Items()[i];
        if (item->Selected()) chosenNames.AddObject(item->Caption(), TypeObject(type));
    }
    // Comes after the loop, because it records `chosenNames`, together with the typed text, under
    // the type now selected.
    RecordMRU();
    SetModalResult(mrOk);
}

void TdlgResOpen::bCancelClick(TObject*) { SetModalResult(mrCancel); }
