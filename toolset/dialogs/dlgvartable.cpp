/*
 * Lets the user edit a table of named int, float and string variables on a private copy, which
 * replaces the source table only on OK. The constructor copies the source and fills the list,
 * whose rows hold plain pointers to the copy's variables. Selecting a row loads the edit fields;
 * adding or replacing checks the name and type for duplicates, stores the fields in the variable,
 * rewrites its row and sorts again. Because rows point into the copy, a row has to go before its
 * variable does. Whether the fields were edited since the last load or store decides which buttons
 * are enabled.
 */
#include "dialogs/dlgvartable.h"

#include <cmath>

#include "dialogs/buttonstrip.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/format.h"
#include "plat/ui/dialogs.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// The rows line up with the tags 1 to 9 given out in the constructor. Rows 4, 5 and 6 hold the
// same references as the list's three column headings, so field labels and headings read alike.
const LocalizationEntry kVarTableTable[] = {
    {-1, -1, -1},   {7922, -1, -1},  {5197, -1, -1}, {67, -1, -1},   {67072, -1, -1},
    {966, -1, -1},  {3048, -1, -1},  {7346, -1, -1}, {62476, -1, -1}, {7841, -1, -1},
};

constexpr int kMaxEditChars = 1024;
constexpr uint32_t kDuplicateCaption = 63840;
constexpr const char* kDuplicateText =
    "A variable with the current name and type already exists. Edit that one directly if you wish to change it "
    "or remove it.";

// A null text becomes an empty string, so callers need no check of their own.
UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }
UString Tlk(uint32_t strRef) { return Wide(GetTlkString(strRef)); }
CExoString Narrow(const UString& text) {
    const std::string ansi = plat::rtl::ToAnsi(text);
    return CExoString(ansi.c_str(), static_cast<int>(ansi.size()));
}

// Packs a type code into the pointer slot of a list entry. It is a number, not an address:
// GetVariableTypeFromCombo casts it back, and it must not be dereferenced.
void* DataOf(int32_t code) { return reinterpret_cast<void*>(static_cast<intptr_t>(code)); }

// The shortest text in the fixed format ('.' as the point, whatever the desktop's locale) that
// reads back as the same float.
UString FloatText(float value) {
    // Tries ever more digits until the text reads back as the same float. For 1.5, one digit gives
    // "2", which fails, and two digits give "1.5". For 0.1f, one digit is already enough, which
    // avoids the long tail its double value would show.
    for (int precision = 1; precision <= 9; ++precision) {
        const std::string text = plat::sys::FormatAnsi("%.*g", precision, static_cast<double>(value));
        if (static_cast<float>(plat::sys::StrToDoubleC(text.c_str())) == value) return plat::rtl::ToUString(text);
    }
    // Nine significant digits identify any finite float, so the loop normally returns first. A NaN
    // ends up here, because it does not even equal itself.
    return plat::rtl::ToUString(plat::sys::FormatAnsi("%.9g", static_cast<double>(value)));
}

// A float in the fixed format that fits in 32 bits; false otherwise.
bool ReadFloat(const UString& text, float& value) {
    double read = 0.0;
    if (!plat::rtl::TryStrToFloat(text, read)) return false;
    const float narrowed = static_cast<float>(read);
    // 1e39 is a valid double but too large for a float: it narrows to infinity and is refused. The
    // caller's value is untouched on failure, so callers set their default beforehand.
    if (!std::isfinite(narrowed)) return false;
    value = narrowed;
    return true;
}

// Accepts a null item, so handlers can pass the current selection without checking it first.
TKRScriptVariable* VariableOf(TListItem* item) { return item ? static_cast<TKRScriptVariable*>(item->Data()) : nullptr; }

int CompareNames(const TKRScriptVariable& a, const TKRScriptVariable& b) {
    return plat::rtl::AnsiCompareText(Wide(a.Name), Wide(b.Name));
}

}  // namespace

// Builds the controls, then attaches the handlers, and copies and lists the variables last. A null
// table is allowed: the dialog starts empty and OK has nothing to write to.
TdlgVarTable::TdlgVarTable(plat::rtl::TComponent* owner, TKRScriptVariableTable* table)
    : TForm(owner), SourceTable(table), WorkTable(std::make_unique<TKRScriptVariableTable>()) {
    SetName("dlgVarTable");
    SetCaption(u"Scripting Variables");
    SetTag(1);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(520);
    SetClientHeight(400);

    pButtons = NewButtonStrip(this, "pButtons");
    bOK = New<TButton>(this, pButtons, "bOK");
    bOK->SetTag(2);
    bOK->SetDefault(true);
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    bCancel = New<TButton>(this, pButtons, "bCancel");
    bCancel->SetTag(3);
    bCancel->SetCancel(true);
    bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };

    pVariables = New<TPanel>(this, this, "pVariables");
    pVariables->SetTag(-1);
    pVariables->SetCaption(u"");
    pVariables->SetAlign(alClient);
    pVariables->SetBevelOuter(bvNone);

    TPanel* editRow = New<TPanel>(this, pVariables, "pEdits");
    editRow->SetTag(-1);
    editRow->SetCaption(u"");
    editRow->SetAlign(alBottom);
    editRow->SetHeight(130);
    editRow->SetBevelOuter(bvNone);
    lName = New<TLabel>(this, editRow, "lName");
    lName->SetTag(4);
    eName = New<TEdit>(this, editRow, "eName");
    eName->SetTag(-1);
    eName->SetMaxLength(kMaxEditChars);
    lType = New<TLabel>(this, editRow, "lType");
    lType->SetTag(5);
    cbType = New<TComboBox>(this, editRow, "cbType");
    cbType->SetTag(-1);
    cbType->SetStyle(csDropDownList);
    lValue = New<TLabel>(this, editRow, "lValue");
    lValue->SetTag(6);
    eValue = New<TEdit>(this, editRow, "eValue");
    eValue->SetTag(-1);
    eValue->SetMaxLength(kMaxEditChars);
    bReplace = New<TButton>(this, editRow, "bReplace");
    bReplace->SetTag(7);
    bAdd = New<TButton>(this, editRow, "bAdd");
    bAdd->SetTag(8);
    bDelete = New<TButton>(this, editRow, "bDelete");
    bDelete->SetTag(9);

    lvVariables = New<TListView>(this, pVariables, "lvVariables");
    lvVariables->SetTag(-1);
    lvVariables->SetAlign(alClient);
    lvVariables->SetViewStyle(vsReport);
    // Rows are not edited in place; changes go through the fields and buttons, where the duplicate
    // check is made.
    lvVariables->SetReadOnly(true);
    lvVariables->SetRowSelect(true);
    lvVariables->AddColumn(Tlk(67072), 150);
    lvVariables->AddColumn(Tlk(966), 80);
    lvVariables->AddColumn(Tlk(3048), 250);

    LocalizeControls(this, kVarTableTable);
    SetBorderStyle(bsSizeable);

    // Each entry carries its type code, so the order of the list does not have to follow the
    // numbering of the codes.
    cbType->Items().AddObject(u"int", DataOf(TKRScriptVariable::kInteger));
    cbType->Items().AddObject(u"float", DataOf(TKRScriptVariable::kFloat));
    cbType->Items().AddObject(u"string", DataOf(TKRScriptVariable::kString));
    cbType->SetItemIndex(0);

    bAdd->OnClick = [this](TObject* s) { bAddClick(s); };
    bReplace->OnClick = [this](TObject* s) { bReplaceClick(s); };
    bDelete->OnClick = [this](TObject* s) { bDeleteClick(s); };
    cbType->OnChange = [this](TObject* s) { cbTypeChange(s); };
    eName->OnChange = [this](TObject* s) { eNameChange(s); };
    eValue->OnChange = [this](TObject* s) { eValueChange(s); };
    eValue->OnExit = [this](TObject* s) { eValueExit(s); };
    lvVariables->OnColumnClick = [this](TObject* s, TListColumn* c) { lvVariablesColumnClick(s, c); };
    lvVariables->OnCompare = [this](TObject* s, TListItem* a, TListItem* b, intptr_t d, int& r) {
        lvVariablesCompare(s, a, b, d, r);
    };
    lvVariables->OnSelectItem = [this](TObject* s, TListItem* i, bool on) { lvVariablesSelectItem(s, i, on); };
    lvVariables->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { lvVariablesKeyDown(s, k, sh); };

    UpdateButtons(false);
    // The type starts as int, so the empty value field becomes "0". The name is still empty, so no
    // button becomes enabled through this.
    NormaliseValue();
    if (SourceTable) WorkTable->Assign(*SourceTable);
    FillList();
}

TdlgVarTable::~TdlgVarTable() {
    // The items point into the work table: empty the list before the table goes.
    lvVariables->Items().Clear();
}

UString TdlgVarTable::TypeName(int32_t type) {
    switch (type) {
        case TKRScriptVariable::kInteger: return u"int";
        case TKRScriptVariable::kFloat: return u"float";
        case TKRScriptVariable::kString: return u"string";
        default: return UString();
    }
}

UString TdlgVarTable::ValueText(const TKRScriptVariable& variable) {
    switch (variable.Type) {
        case TKRScriptVariable::kInteger: return plat::rtl::IntToStr(variable.Value.Int);
        case TKRScriptVariable::kFloat: return FloatText(variable.Value.Float);
        // A string variable may have no string object yet and is then shown as empty.
        case TKRScriptVariable::kString: return variable.Value.String ? Wide(*variable.Value.String) : UString();
        default: return UString();
    }
}

int32_t TdlgVarTable::GetVariableTypeFromCombo() const {
    const int index = cbType->ItemIndex();
    // No selected type counts as int. This can happen after selecting a row whose type code is not
    // in the list, since the lookup then gives -1.
    if (index < 0) return TKRScriptVariable::kInteger;
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(cbType->Items().GetObject(index)));
}

// A variable is identified by name and type together, so an int and a float may share a name. The
// variable being edited does not clash with itself; adding passes null, so every match counts.
bool TdlgVarTable::IsDuplicate(const CExoString& name, int32_t type, const TKRScriptVariable* editing,
                               bool showMessage) {
    const int found = WorkTable->Find(name.Text() ? name.Text() : "", type);
    if (found < 0) return false;
    if (WorkTable->GetAt(found) == editing) return false;
    if (showMessage) {
        const CExoString caption = GetTlkString(kDuplicateCaption);
        ShowMessageBox(this, kDuplicateText, caption.Text() ? caption.Text() : "", MB_OK | MB_ICONINFORMATION, nullptr);
    }
    return true;
}

// Writes the edit fields into the variable without checking for duplicates, so callers have to do
// that first. A number that cannot be read is stored as 0.
void TdlgVarTable::StoreEdits(TKRScriptVariable* variable) {
    if (!variable) return;
    variable->SetName(plat::rtl::ToAnsi(eName->Text()).c_str());
    switch (GetVariableTypeFromCombo()) {
        case TKRScriptVariable::kInteger:
            variable->SetInt(plat::rtl::StrToIntDef(eValue->Text(), 0));
            break;
        case TKRScriptVariable::kFloat: {
            float value = 0.0f;
            ReadFloat(eValue->Text(), value);
            variable->SetFloat(value);
            break;
        }
        default:
            variable->SetString(plat::rtl::ToAnsi(eValue->Text()).c_str());
            break;
    }
}

// Brings the value field into a form that suits the chosen type. For int, "007" becomes "7" and
// "abc" becomes "0". A float is replaced only when it cannot be read, so "1.50" stays as typed,
// and a string is left alone.
void TdlgVarTable::NormaliseValue() {
    const int32_t type = GetVariableTypeFromCombo();
    if (type == TKRScriptVariable::kInteger) {
        const UString normal = plat::rtl::IntToStr(plat::rtl::StrToIntDef(eValue->Text(), 0));
        if (normal != eValue->Text()) eValue->SetText(normal);
    } else if (type == TKRScriptVariable::kFloat) {
        float value = 0.0f;
        if (!ReadFloat(eValue->Text(), value)) eValue->SetText(FloatText(0.0f));
    }
}

// The flag tells whether the fields were changed since they were last loaded or stored. While they
// are being edited, Add and Replace are offered; otherwise only Delete is, so that it acts on the
// row the fields show. Add and Replace also need a name, and Replace and Delete a selected row.
void TdlgVarTable::UpdateButtons(bool editing) {
    const bool named = !eName->Text().empty();
    const bool selected = lvVariables->Selected() != nullptr;
    bAdd->SetEnabled(editing && named);
    bReplace->SetEnabled(editing && selected && named);
    bDelete->SetEnabled(!editing && selected);
}

void TdlgVarTable::FillItem(TListItem* item, TKRScriptVariable* variable) {
    item->SetData(variable);
    item->SetCaption(Wide(variable->Name));
    // Replacing reuses an existing row, so the old type and value texts have to go before the new
    // ones are added.
    item->SubItems().Clear();
    item->SubItems().Add(TypeName(variable->Type));
    item->SubItems().Add(ValueText(*variable));
}

void TdlgVarTable::FillList() {
    lvVariables->Items().BeginUpdate();
    lvVariables->Items().Clear();
    for (TKRScriptVariable* variable : WorkTable->GetList()) FillItem(lvVariables->Items().Add(), variable);
    lvVariables->Items().EndUpdate();
    Sort();
}

void TdlgVarTable::Sort() { lvVariables->AlphaSort(); }

// Equal types or values are ordered by name. The sign is flipped at the end, so a descending sort
// reverses the names within a group too. Values are compared as displayed text, so "10" comes
// before "9".
int TdlgVarTable::Compare(const TKRScriptVariable& a, const TKRScriptVariable& b) const {
    int result = 0;
    bool ascending = NameAscending;
    switch (SortComparator) {
        case SortColumn::kName:
            result = CompareNames(a, b);
            break;
        case SortColumn::kType:
            ascending = TypeAscending;
            result = plat::rtl::AnsiCompareText(TypeName(a.Type), TypeName(b.Type));
            if (result == 0) result = CompareNames(a, b);
            break;
        case SortColumn::kValue:
            ascending = ValueAscending;
            result = plat::rtl::AnsiCompareText(ValueText(a), ValueText(b));
            if (result == 0) result = CompareNames(a, b);
            break;
    }
    return ascending ? result : -result;
}

void TdlgVarTable::lvVariablesCompare(TObject*, TListItem* a, TListItem* b, intptr_t, int& compare) {
    const TKRScriptVariable* first = VariableOf(a);
    const TKRScriptVariable* second = VariableOf(b);
    // A row without a variable compares as equal, so the sort has no order to impose on it.
    compare = first && second ? Compare(*first, *second) : 0;
}

// A click flips the direction of the clicked column and makes it the sort key. Each column keeps
// its own direction, so returning to one reverses the order it had last time. A null column counts
// as the name column.
void TdlgVarTable::lvVariablesColumnClick(TObject*, TListColumn* column) {
    const int index = column ? column->Index() : 0;
    if (index == 1) {
        TypeAscending = !TypeAscending;
        SortComparator = SortColumn::kType;
    } else if (index == 2) {
        ValueAscending = !ValueAscending;
        SortComparator = SortColumn::kValue;
    } else {
        NameAscending = !NameAscending;
        SortComparator = SortColumn::kName;
    }
    Sort();
}

void TdlgVarTable::lvVariablesSelectItem(TObject*, TListItem* item, bool selected) {
    TKRScriptVariable* variable = VariableOf(item);
    // Deselection is ignored, so the fields keep their text when the selection goes away.
    if (!selected || !variable) return;
    eName->SetText(Wide(variable->Name));
    cbType->SetItemIndex(cbType->Items().IndexOfObject(DataOf(variable->Type)));
    eValue->SetText(ValueText(*variable));
    // Comes after the fields are set, so that it overrides an editing state their change handlers
    // may have switched on.
    UpdateButtons(false);
}

void TdlgVarTable::eNameChange(TObject*) { UpdateButtons(true); }

void TdlgVarTable::eValueChange(TObject*) { UpdateButtons(true); }

void TdlgVarTable::cbTypeChange(TObject*) {
    // Text that suited the old type may not suit the new one: going from string to int turns "abc"
    // into "0".
    NormaliseValue();
    UpdateButtons(true);
}

// Done on leaving the field and not on each key, so that unfinished input such as a lone "-" can
// be typed.
void TdlgVarTable::eValueExit(TObject*) { NormaliseValue(); }

void TdlgVarTable::bAddClick(TObject*) {
    // Checked before the new variable joins WorkTable, so the search sees only the variables that
    // were there already.
    if (IsDuplicate(Narrow(eName->Text()), GetVariableTypeFromCombo(), nullptr, true)) return;
    auto* variable = new TKRScriptVariable();
    WorkTable->GetList().push_back(variable);
    StoreEdits(variable);
    FillItem(lvVariables->Items().Add(), variable);
    UpdateButtons(false);
    Sort();
}

void TdlgVarTable::bReplaceClick(TObject*) {
    TListItem* item = lvVariables->Selected();
    TKRScriptVariable* variable = VariableOf(item);
    if (!variable) return;
    // Passing the variable itself allows a change of value alone, where name and type still match
    // its own entry.
    if (IsDuplicate(Narrow(eName->Text()), GetVariableTypeFromCombo(), variable, true)) return;
    StoreEdits(variable);
    FillItem(item, variable);
    UpdateButtons(false);
    Sort();
}

void TdlgVarTable::bDeleteClick(TObject*) {
    TListItem* item = lvVariables->Selected();
    TKRScriptVariable* variable = VariableOf(item);
    if (!variable) return;
    // The position is read while the row still exists; it is needed below to choose the next
    // selection.
    const int index = item->Index();
    // The row goes first, because it points to the variable that is removed next.
    item->Delete();
    WorkTable->Remove(variable);
    const int count = lvVariables->Items().Count();
    if (count == 0) {
        // The fields still hold the deleted variable's text, so treating them as edited lets it be
        // added again.
        UpdateButtons(true);
        return;
    }
    // Selects the row that moved into the gap, or the new last row. With three rows, deleting row
    // 0 selects row 0 again, and deleting row 2 selects row 1.
    lvVariables->Items()[index < count ? index : count - 1]->SetSelected(true);
}

void TdlgVarTable::lvVariablesKeyDown(TObject*, uint16_t& key, TShiftState) {
    // Goes through the button, so the key follows the same enabled rule and does nothing while the
    // fields are being edited.
    if (key == VK_DELETE && bDelete->Enabled()) bDelete->Click();
}

void TdlgVarTable::bOKClick(TObject*) {
    SetModalResult(mrOk);
    // The whole copy is assigned at once, so additions, replacements and deletions reach the
    // source together. Closing with Cancel skips this and leaves the source as it was.
    if (SourceTable) SourceTable->Assign(*WorkTable);
}

void TdlgVarTable::bCancelClick(TObject*) { SetModalResult(mrCancel); }
