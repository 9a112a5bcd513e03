// A modal chooser: the user ticks rows of a grid (the check cells of
// column 0) or selects items of a multi-select list, then confirms with OK.
#pragma once
#include <cstdint>
#include <vector>

#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/grids.h"
#include "plat/ui/stdctrls.h"

class TdlgMultiSelect : public plat::ui::TForm {
    PLAT_CLASS(TdlgMultiSelect, plat::ui::TForm)
public:
    explicit TdlgMultiSelect(plat::rtl::TComponent* owner);
    ~TdlgMultiSelect() override;

    // Sets the instruction text and moves the list and the grid below it.
    void SetInstructions(const plat::ui::UString& text);
    // n text columns after the check column; shows the grid.
    void SetColumnCount(int n);
    void SetColumnTitle(int i, const plat::ui::UString& text);
    // n data rows, all unticked; does not show the grid.
    void SetRowCount(int n);
    // Fills text column i when the list has one string per data row; shows the grid.
    void SetColumn(int i, const plat::rtl::TStrings* strings);
    // Replaces the list's items and shows the list.
    void SetItems(const plat::rtl::TStrings* strings);
    void ShowGrid();
    void ShowList();
    // Whether data row or list item `index` is ticked or selected in the mode shown.
    bool IsSelected(int index) const;

    void FormResize(plat::rtl::TObject* sender);
    void sgItemsSelectCell(plat::rtl::TObject* sender, int col, int row, bool& canSelect);
    void bSelectAllClick(plat::rtl::TObject* sender);
    void bSelectNoneClick(plat::rtl::TObject* sender);
    void bOKClick(plat::rtl::TObject* sender);
    void bCancelClick(plat::rtl::TObject* sender);

    plat::ui::TLabel *lInstructionsWidthReference, *lInstructions;
    plat::ui::TStringGrid* sgItems;
    plat::ui::TListBox* lbItems;
    plat::ui::TButton *bSelectAll, *bSelectNone, *bOK, *bCancel;
    plat::ui::TBevel* bvBottom;

private:
    // Ticks or unticks every data row.
    void TickAll(bool ticked);
    void LayOutInstructions(const plat::ui::UString& text);
};
