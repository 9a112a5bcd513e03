// "Scripting Variables": lists, adds, replaces, deletes and sorts the local variables of one
// object on a private copy, written back into the caller's table only on OK.
#pragma once
#include <cstdint>
#include <memory>

#include "module/scriptvariables.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/listview.h"
#include "plat/ui/stdctrls.h"

class TdlgVarTable : public plat::ui::TForm {
    PLAT_CLASS(TdlgVarTable, plat::ui::TForm)
public:
    // `table` stays the caller's; it changes only through OK.
    TdlgVarTable(plat::rtl::TComponent* owner, TKRScriptVariableTable* table);
    ~TdlgVarTable() override;

    // The code of the chosen type, 1 when none is chosen.
    int32_t GetVariableTypeFromCombo() const;
    // True when another variable than `editing` has exactly this name and type; with
    // `showMessage` the designer is told so.
    bool IsDuplicate(const CExoString& name, int32_t type, const TKRScriptVariable* editing, bool showMessage);
    void StoreEdits(TKRScriptVariable* variable);
    void NormaliseValue();
    void UpdateButtons(bool editing);
    // Integers in decimal, floats in the fixed number format ('.' as the point), strings as
    // stored, other types empty.
    static plat::ui::UString ValueText(const TKRScriptVariable& variable);
    static plat::ui::UString TypeName(int32_t type);

    void bAddClick(plat::rtl::TObject* sender);
    void bReplaceClick(plat::rtl::TObject* sender);
    void bDeleteClick(plat::rtl::TObject* sender);
    void bOKClick(plat::rtl::TObject* sender);
    void bCancelClick(plat::rtl::TObject* sender);
    void cbTypeChange(plat::rtl::TObject* sender);
    void eNameChange(plat::rtl::TObject* sender);
    void eValueChange(plat::rtl::TObject* sender);
    void eValueExit(plat::rtl::TObject* sender);
    void lvVariablesColumnClick(plat::rtl::TObject* sender, plat::ui::TListColumn* column);
    void lvVariablesCompare(plat::rtl::TObject* sender, plat::ui::TListItem* a, plat::ui::TListItem* b, intptr_t data,
                            int& compare);
    void lvVariablesSelectItem(plat::rtl::TObject* sender, plat::ui::TListItem* item, bool selected);
    void lvVariablesKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);

    const TKRScriptVariableTable& GetWorkTable() const { return *WorkTable; }

    plat::ui::TPanel* pVariables;
    plat::ui::TPanel* pButtons;
    plat::ui::TListView* lvVariables;
    plat::ui::TLabel *lName, *lType, *lValue;
    plat::ui::TEdit *eName, *eValue;
    plat::ui::TComboBox* cbType;
    plat::ui::TButton *bReplace, *bAdd, *bDelete, *bOK, *bCancel;

private:
    enum class SortColumn { kName, kType, kValue };
    void FillList();
    void FillItem(plat::ui::TListItem* item, TKRScriptVariable* variable);
    void Sort();
    int Compare(const TKRScriptVariable& a, const TKRScriptVariable& b) const;

    TKRScriptVariableTable* SourceTable;  // the caller's; not owned
    std::unique_ptr<TKRScriptVariableTable> WorkTable;
    SortColumn SortComparator = SortColumn::kName;
    bool NameAscending = true, TypeAscending = true, ValueAscending = true;
};
