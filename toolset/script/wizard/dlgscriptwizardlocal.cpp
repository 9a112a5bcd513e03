// The local-variable pages: tests of a condition script and assignments of an action script,
// on the speaking player character's integer, float and string variables.
#include <cstdio>
#include <cstdlib>

#include "dlgscriptwizard.h"
#include "dlgscriptwizard_internal.h"
#include "services/textconversion.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace scriptwizard;

namespace {

// These values are both the codes stored with the items of a type list and the row numbers of
// kTypes, so the enum and the table must keep the same order.
enum VariableType : int32_t { kInteger = 0, kFloat = 1, kString = 2 };
// The codes equal the positions at which FillRightHandList adds its two entries. A constant is
// text to be written into the script, while a variable is the name of another local variable to be
// read.
enum RightHand : int32_t { kConstant = 0, kVariable = 1 };

// What differs from one type to the next: the text numbers handed to Tlk for the lists, and the
// script functions that read and write such a variable.
struct TypeRow {
    int32_t caption;
    const char* read;
    const char* write;
    int32_t constantCaption;
    int32_t variableCaption;
};
// Indexed by VariableType without a range check, so kTypes[kFloat] must be the GetLocalFloat row.
// A further type needs a row here, an enum value and a new upper bound for the loop in
// FillTypeList.
constexpr TypeRow kTypes[] = {
    {10514, "GetLocalInt", "SetLocalInt", 10517, 10520},
    {10515, "GetLocalFloat", "SetLocalFloat", 10518, 10521},
    {10516, "GetLocalString", "SetLocalString", 10519, 10522},
};

// The code that travels with the chosen item of a type or right-hand list; 0 without a choice.
int32_t ChosenCode(TComboBox* list) {
    // Without a choice the index is negative and must not reach Objects. The 0 returned then
    // equals both kInteger and kConstant, so callers go on as if an integer constant had been
    // picked.
    const int index = list->ItemIndex();
    return index < 0 ? 0 : FromObject(list->Items().Objects(index));
}

// Selects by the code an item carries, not by its position. Without a match the selection stays as
// it was, and of several matches the last one wins.
void SelectCode(TComboBox* list, int32_t code) {
    for (int i = 0; i < list->Items().Count(); ++i)
        if (FromObject(list->Items().Objects(i)) == code) list->SetItemIndex(i);
}

void FillTypeList(TComboBox* list) {
    list->Items().Clear();
    for (int32_t type = kInteger; type <= kString; ++type) list->Items().AddObject(Tlk(kTypes[type].caption), ToObject(type));
    SelectCode(list, kInteger);
}

// Refills the right-hand list with the type's two entries, keeping the selected position.
void FillRightHandList(TComboBox* list, int32_t type, int position) {
    // The position arrives by value, so clearing the list cannot disturb it even when the caller
    // took it from this same list.
    list->Items().Clear();
    list->Items().AddObject(Tlk(kTypes[type].constantCaption), ToObject(kConstant));
    list->Items().AddObject(Tlk(kTypes[type].variableCaption), ToObject(kVariable));
    // A position of -1, which means nothing was selected, falls back to the constant entry.
    list->SetItemIndex(position >= 0 && position < 2 ? position : 0);
}

// Serves both sides of an expression: kInteger with the name nCount gives
// GetLocalInt(GetPCSpeaker(), "nCount").
std::string ReadCall(int32_t type, const std::string& name) {
    return std::string(kTypes[type].read) + "(GetPCSpeaker(), \"" + TdlgScriptWizard::EscapeLiteral(name) + "\")";
}

// The constant as the script writes it: integers as typed, floats with a point and six
// decimals, strings inside quotes.
std::string ConstantText(int32_t type, const std::string& value) {
    // The text is parsed and printed again, so 2 becomes 2.000000 and 0.12345678 is rounded to
    // 0.123457.
    if (type == kFloat) {
        char text[64];
        std::snprintf(text, sizeof text, "%f", std::strtod(value.c_str(), nullptr));
        return text;
    }
    if (type == kString) return "\"" + TdlgScriptWizard::EscapeLiteral(value) + "\"";
    return value;
}

}  // namespace

// Creates the controls of both pages and wires their events. The type, operator and right-hand
// lists get no entries here; the two Reset methods fill them. The handlers capture this, so the
// controls must not outlive the dialog.
void TdlgScriptWizard::BuildLocalPages() {
    TTabSheet* condition = Pages[kCondLocal];
    NewLabel(this, condition, "lCondLocalTitle", 46, 16, 12, 500);
    cbCondLocal_LHandType = NewCombo(this, condition, "cbCondLocal_LHandType", true, 16, 44, 110);
    eCondLocal_LHand = NewEdit(this, condition, "eCondLocal_LHand", 32, 132, 44, 120);
    cbCondLocal_Operator = NewCombo(this, condition, "cbCondLocal_Operator", false, 258, 44, 60);
    cbCondLocal_RHandType = NewCombo(this, condition, "cbCondLocal_RHandType", true, 16, 76, 236);
    eCondLocal_RHand = NewEdit(this, condition, "eCondLocal_RHand", 0, 258, 76, 160);
    bCondLocal_Add = NewButton(this, condition, "bCondLocal_Add", 44, 428, 74);
    NewLabel(this, condition, "lCondLocal", 47, 16, 108, 300);
    lbCondLocal = NewList(this, condition, "lbCondLocal", true, true, 16, 128, 402, 200);
    bCondLocal_Remove = NewButton(this, condition, "bCondLocal_Remove", 45, 428, 128);
    // Both edits start empty, so there is nothing to add yet; eCondLocal_Change enables the button
    // once both hold text.
    bCondLocal_Add->SetEnabled(false);
    bCondLocal_Remove->SetEnabled(false);
    // Only the left-hand type has a change handler, because the operators and right-hand captions
    // depend on it. The other two lists are simply read when Add is clicked.
    cbCondLocal_LHandType->OnChange = [this](TObject* s) { cbCondLocal_LHandTypeChange(s); };
    eCondLocal_LHand->OnChange = [this](TObject* s) { eCondLocal_Change(s); };
    eCondLocal_RHand->OnChange = [this](TObject* s) { eCondLocal_Change(s); };
    bCondLocal_Add->OnClick = [this](TObject* s) { bCondLocal_AddClick(s); };
    // The remove and list-click handlers are shared with the action page, so a change to either
    // affects both pages.
    bCondLocal_Remove->OnClick = [this](TObject* s) { bRemoveFromListBoxClick(s); };
    lbCondLocal->OnClick = [this](TObject* s) { lbClick(s); };

    TTabSheet* action = Pages[kActionLocal];
    NewLabel(this, action, "lActionLocalTitle", 66, 16, 12, 500);
    NewLabel(this, action, "lActionLocal_Name", 67, 16, 44, 100);
    cbActionLocal_LHandType = NewCombo(this, action, "cbActionLocal_LHandType", true, 120, 42, 110);
    eActionLocal_Name = NewEdit(this, action, "eActionLocal_Name", 32, 236, 42, 182);
    NewLabel(this, action, "lActionLocal_Value", 88, 16, 76, 100);
    cbActionLocal_RHandType = NewCombo(this, action, "cbActionLocal_RHandType", true, 120, 74, 110);
    eActionLocal_Value = NewEdit(this, action, "eActionLocal_Value", 0, 236, 74, 182);
    bActionLocal_Add = NewButton(this, action, "bActionLocal_Add", 44, 428, 72);
    NewLabel(this, action, "lActionLocal", 47, 16, 108, 300);
    lbActionLocal = NewList(this, action, "lbActionLocal", true, true, 16, 128, 402, 200);
    bActionLocal_Remove = NewButton(this, action, "bActionLocal_Remove", 45, 428, 128);
    bActionLocal_Add->SetEnabled(false);
    bActionLocal_Remove->SetEnabled(false);
    cbActionLocal_LHandType->OnChange = [this](TObject* s) { cbActionLocal_LHandTypeChange(s); };
    eActionLocal_Name->OnChange = [this](TObject* s) { eActionLocalChange(s); };
    eActionLocal_Value->OnChange = [this](TObject* s) { eActionLocalChange(s); };
    bActionLocal_Add->OnClick = [this](TObject* s) { bActionLocal_AddClick(s); };
    bActionLocal_Remove->OnClick = [this](TObject* s) { bRemoveFromListBoxClick(s); };
    lbActionLocal->OnClick = [this](TObject* s) { lbClick(s); };
}

// Brings the page back to an integer compared with a constant. The operator and right-hand lists
// are filled for the integer type to agree with the selection FillTypeList makes.
void TdlgScriptWizard::ResetConditionLocalPage() {
    lbCondLocal->Clear();
    eCondLocal_LHand->Clear();
    eCondLocal_RHand->Clear();
    FillTypeList(cbCondLocal_LHandType);
    FillRightHandList(cbCondLocal_RHandType, kInteger, 0);
    cbCondLocal_Operator->Items().Clear();
    FillOperatorList(cbCondLocal_Operator, true);
    cbCondLocal_Operator->SetItemIndex(0);
}

void TdlgScriptWizard::ResetActionLocalPage() {
    lbActionLocal->Clear();
    eActionLocal_Name->Clear();
    eActionLocal_Value->Clear();
    FillTypeList(cbActionLocal_LHandType);
    FillRightHandList(cbActionLocal_RHandType, kInteger, 0);
}

void TdlgScriptWizard::cbCondLocal_LHandTypeChange(TObject*) {
    const int32_t type = ChosenCode(cbCondLocal_LHandType);
    const int chosen = cbCondLocal_Operator->ItemIndex();
    // The caption is copied before the list is cleared. The operator is found again by its text,
    // since strings and numbers are given different operator lists.
    const UString caption = chosen >= 0 ? cbCondLocal_Operator->Items()[chosen] : UString();
    cbCondLocal_Operator->Items().Clear();
    FillOperatorList(cbCondLocal_Operator, type != kString);
    const int again = IndexOfText(cbCondLocal_Operator->Items(), caption);
    // An operator the new type does not offer is replaced by the first one in the list.
    cbCondLocal_Operator->SetItemIndex(again >= 0 ? again : 0);
    FillRightHandList(cbCondLocal_RHandType, type, cbCondLocal_RHandType->ItemIndex());
}

void TdlgScriptWizard::cbActionLocal_LHandTypeChange(TObject*) {
    FillRightHandList(cbActionLocal_RHandType, ChosenCode(cbActionLocal_LHandType),
                      cbActionLocal_RHandType->ItemIndex());
}

void TdlgScriptWizard::eCondLocal_Change(TObject*) {
    // Looks only for empty fields; whether the text is a valid name or number is decided when Add
    // is clicked.
    bCondLocal_Add->SetEnabled(!eCondLocal_LHand->Text().empty() && !eCondLocal_RHand->Text().empty());
}

void TdlgScriptWizard::eActionLocalChange(TObject*) {
    bActionLocal_Add->SetEnabled(!eActionLocal_Name->Text().empty() && !eActionLocal_Value->Text().empty());
}

// Checks the name, then the value, and leaves at the first failure through Refuse, which is handed
// the edit at fault, so a refused entry never reaches the list.
void TdlgScriptWizard::bCondLocal_AddClick(TObject*) {
    const int32_t type = ChosenCode(cbCondLocal_LHandType);
    const int32_t rightHand = ChosenCode(cbCondLocal_RHandType);
    const std::string name = Narrow(eCondLocal_LHand->Text());
    const std::string value = Narrow(eCondLocal_RHand->Text());
    if (!StartsWithLetter(name) || !IsLiteralText(name)) return Refuse(kStrRefNotALetter, eCondLocal_LHand);
    if (!IsLiteralText(value)) return Refuse(kStrRefNotALetter, eCondLocal_RHand);
    // A variable on the right is a name and must start with a letter, while a string constant such
    // as 7th may start with a digit.
    if (rightHand == kVariable && !StartsWithLetter(value)) return Refuse(kStrRefNotALetter, eCondLocal_RHand);
    if (rightHand == kConstant && ((type == kInteger && !IsIntegerText(value)) || (type == kFloat && !IsFloatText(value))))
        return Refuse(kStrRefNotANumber, eCondLocal_RHand);
    // The right-hand variable is read with the type chosen on the left, so a float is compared
    // with a float.
    const std::string right = rightHand == kVariable ? ReadCall(type, value) : ConstantText(type, value);
    // OperatorText receives only a position, not the type, so a position must mean the same
    // operator in the number list and in the string list.
    const std::string test =
        ReadCall(type, name) + " " + OperatorText(cbCondLocal_Operator->ItemIndex()) + " " + right;
    const UString entry = NarrowToWide(test);
    // An identical test is not listed twice, and the user gets no message about it.
    if (IndexOfText(lbCondLocal->Items(), entry) < 0) lbCondLocal->Items().Add(entry);
    eCondLocal_LHand->SetFocus();
}

void TdlgScriptWizard::bActionLocal_AddClick(TObject*) {
    const int32_t type = ChosenCode(cbActionLocal_LHandType);
    const int32_t rightHand = ChosenCode(cbActionLocal_RHandType);
    const std::string name = Narrow(eActionLocal_Name->Text());
    const std::string value = Narrow(eActionLocal_Value->Text());
    if (!StartsWithLetter(name) || !IsLiteralText(name)) return Refuse(kStrRefNotALetter, eActionLocal_Name);
    if (!IsLiteralText(value)) return Refuse(kStrRefNotALetter, eActionLocal_Value);
    // Stricter than the condition page: here a string constant must start with a letter as well,
    // so 7th is refused.
    if ((rightHand == kVariable || type == kString) && !StartsWithLetter(value))
        return Refuse(kStrRefNotALetter, eActionLocal_Value);
    if (rightHand == kConstant && ((type == kInteger && !IsIntegerText(value)) || (type == kFloat && !IsFloatText(value))))
        return Refuse(kStrRefNotANumber, eActionLocal_Value);
    const std::string right = rightHand == kVariable ? ReadCall(type, value) : ConstantText(type, value);
    // The entry is a finished statement: a float fSpeed set to 1.5 is listed as
    // SetLocalFloat(GetPCSpeaker(), "fSpeed", 1.500000);
    const std::string statement = std::string(kTypes[type].write) + "(GetPCSpeaker(), \"" + EscapeLiteral(name) +
                                  "\", " + right + ");";
    const UString entry = NarrowToWide(statement);
    if (IndexOfText(lbActionLocal->Items(), entry) < 0) lbActionLocal->Items().Add(entry);
}

// Every listed test becomes its own early return, so the script goes on only when all of them
// hold. The parentheses make the negation cover the whole comparison and not just its left side.
void TdlgScriptWizard::WriteLocalChecks() {
    if (lbCondLocal->Count() == 0) return;
    scriptText += "\n";
    AppendComment(10684);
    for (int i = 0; i < lbCondLocal->Count(); ++i)
        scriptText += "\tif(!(" + Narrow(lbCondLocal->Items()[i]) + "))\n\t\treturn FALSE;\n";
}

// The entries already end in a semicolon and are written in list order. If one variable is
// assigned two different values, the later entry decides.
void TdlgScriptWizard::WriteLocalAssignments() {
    if (lbActionLocal->Count() == 0) return;
    AppendComment(10607);
    for (int i = 0; i < lbActionLocal->Count(); ++i) scriptText += "\t" + Narrow(lbActionLocal->Items()[i]) + "\n";
    scriptText += "\n";
}
