/*
 * Lets the user pick several entries, either from a plain list box or from a grid with titled
 * columns and a tick box per row. Both controls share one rectangle, and which of them is visible
 * is the only record of the mode: SetItems shows the list, the column setters show the grid. The
 * select buttons and IsSelected ask that visibility to know where to act. For the grid, column and
 * row counts must be set before the texts, because a column that does not fit the current size is
 * not written.
 */
#include "objects/dialogs/dlgmultiselect.h"

#include <algorithm>

#include "services/localize.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// Caption, short hint and long hint by Tag.
const LocalizationEntry kLocalization[] = {
    {0, 0, 0}, {-1, -1, -1}, {5197, 7205, 7206}, {67, 7207, 7208}, {61627, -1, -1}, {65992, -1, -1},
};

}  // namespace

TdlgMultiSelect::TdlgMultiSelect(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgMultiSelect");
    SetCaption(u"dlgMultiSelect");
    SetTag(1);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(323);
    SetClientHeight(490);

    // This label shares the place of lInstructions and lends only its width. The anchors make it
    // follow the form, while the visible label changes its own size to fit its text.
    lInstructionsWidthReference = New<TLabel>(this, this, "lInstructionsWidthReference");
    lInstructionsWidthReference->SetTag(1);
    lInstructionsWidthReference->SetBounds(8, 8, 306, 17);
    lInstructionsWidthReference->SetAnchors(akLeft | akTop | akRight);
    lInstructionsWidthReference->SetWordWrap(true);
    lInstructions = New<TLabel>(this, this, "lInstructions");
    lInstructions->SetTag(1);
    lInstructions->SetBounds(8, 8, 306, 17);
    lInstructions->SetAnchors(akLeft | akTop | akRight);
    lInstructions->SetWordWrap(true);

    sgItems = New<TStringGrid>(this, this, "sgItems");
    sgItems->SetTag(-1);
    sgItems->SetBounds(6, 32, 310, 377);
    sgItems->SetAnchors(akLeft | akTop | akRight | akBottom);
    // The column count includes the tick column and the row count includes the title row, so
    // callers' columns and rows are shifted by one in both directions.
    sgItems->SetColCount(3);
    sgItems->SetRowCount(2);
    sgItems->SetFixedRows(1);
    sgItems->SetFixedCols(0);
    sgItems->SetDefaultColWidth(128);
    sgItems->SetDefaultRowHeight(17);
    sgItems->SetColWidths(0, 27);
    sgItems->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goColSizing |
                        goRowSelect | goThumbTracking);
    // Column 0 ticks the row: a click on its box or Space on the row.
    sgItems->SetCheckColumn(0, true);
    sgItems->OnSelectCell = [this](TObject* s, int c, int r, bool& can) { sgItemsSelectCell(s, c, r, can); };

    bSelectAll = New<TButton>(this, this, "bSelectAll");
    bSelectAll->SetTag(4);
    bSelectAll->SetCaption(u"Select All");
    bSelectAll->SetBounds(80, 416, 113, 25);
    bSelectAll->SetAnchors(akRight | akBottom);
    bSelectAll->OnClick = [this](TObject* s) { bSelectAllClick(s); };
    bSelectNone = New<TButton>(this, this, "bSelectNone");
    bSelectNone->SetTag(5);
    bSelectNone->SetCaption(u"Select None");
    bSelectNone->SetBounds(200, 416, 113, 25);
    bSelectNone->SetAnchors(akRight | akBottom);
    bSelectNone->OnClick = [this](TObject* s) { bSelectNoneClick(s); };
    bvBottom = New<TBevel>(this, this, "bvBottom");
    bvBottom->SetTag(1);
    bvBottom->SetBounds(6, 448, 310, 2);
    bvBottom->SetAnchors(akLeft | akRight | akBottom);
    bOK = New<TButton>(this, this, "bOK");
    bOK->SetTag(2);
    bOK->SetCaption(u"OK");
    bOK->SetBounds(161, 456, 75, 25);
    bOK->SetAnchors(akRight | akBottom);
    bOK->SetDefault(true);
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    bCancel = New<TButton>(this, this, "bCancel");
    bCancel->SetTag(3);
    bCancel->SetCaption(u"Cancel");
    bCancel->SetBounds(241, 456, 75, 25);
    bCancel->SetAnchors(akRight | akBottom);
    bCancel->SetCancel(true);
    bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };

    // Created last, so it lies in front of the grid until a mode is chosen.
    lbItems = New<TListBox>(this, this, "lbItems");
    lbItems->SetTag(1);
    lbItems->SetBounds(6, 32, 310, 377);
    lbItems->SetAnchors(akLeft | akTop | akRight | akBottom);
    lbItems->SetMultiSelect(true);

    // Connected after the labels, grid and list exist, because the handler lays all of them out.
    OnResize = [this](TObject* s) { FormResize(s); };
    LocalizeControls(this, kLocalization);
    lInstructions->SetCaption(u"Calling function should place usage instructions here.");
    SetBorderStyle(bsSizeable);
    SetConstraints({.MinWidth = 240, .MinHeight = 300});
}

TdlgMultiSelect::~TdlgMultiSelect() = default;

// Auto-sizing is on only while caption and width are set, so the label grows to the height of the
// wrapped text and then keeps it. Grid and list then start 8 below it and keep their bottom edge:
// with a label 34 high, the top moves from 32 to 50 and the height from 377 to 359. Keeping the
// bottom lets this run again on every resize without drift.
void TdlgMultiSelect::LayOutInstructions(const UString& text) {
    lInstructions->SetAutoSize(true);
    lInstructions->SetCaption(text);
    lInstructions->SetWidth(lInstructionsWidthReference->Width());
    lInstructions->SetAutoSize(false);
    int bottom = lbItems->Top() + lbItems->Height();
    int top = lInstructions->Top() + lInstructions->Height() + 8;
    lbItems->SetBounds(lbItems->Left(), top, lbItems->Width(), bottom - top);
    sgItems->SetBounds(sgItems->Left(), top, sgItems->Width(), bottom - top);
}

void TdlgMultiSelect::SetInstructions(const UString& text) { LayOutInstructions(text); }

// A new width can wrap the same text into a different number of lines, so the current caption is
// laid out again.
void TdlgMultiSelect::FormResize(TObject*) { LayOutInstructions(lInstructions->Caption()); }

void TdlgMultiSelect::SetColumnCount(int n) {
    sgItems->SetColCount(n + 1);
    ShowGrid();
}

// Column i of the caller is grid column i + 1, and titles go in row 0. An index out of range
// writes nothing but still switches to the grid.
void TdlgMultiSelect::SetColumnTitle(int i, const UString& text) {
    if (i >= 0 && i < sgItems->ColCount() - 1) sgItems->SetCells(i + 1, 0, text);
    ShowGrid();
}

// Sets the number of rows below the titles and unticks them all, so earlier choices do not carry
// over. Going from 5 rows to 3 unticks rows 1 to 3 and clears the check cells of 4 and 5, which
// are no longer in the grid. The mode is not changed.
void TdlgMultiSelect::SetRowCount(int n) {
    const int before = sgItems->RowCount();
    sgItems->SetRowCount(n + 1);
    for (int row = 1; row < std::max(before, n + 1); ++row) {
        if (row <= n) sgItems->SetCellChecked(0, row, false);
        else sgItems->ClearCheckCell(0, row);
    }
}

void TdlgMultiSelect::SetColumn(int i, const plat::rtl::TStrings* strings) {
    // The strings are written only if there is exactly one per row; a null or a list of another
    // length leaves the column as it was.
    if (i >= 0 && i < sgItems->ColCount() - 1 && strings && strings->Count() == sgItems->RowCount() - 1)
        for (int r = 0; r < strings->Count(); ++r) sgItems->SetCells(i + 1, r + 1, (*strings)[r]);
    ShowGrid();
}

// Replaces the whole list, so a null leaves it empty; the list is shown in either case.
void TdlgMultiSelect::SetItems(const plat::rtl::TStrings* strings) {
    lbItems->Items().Clear();
    if (strings)
        for (int i = 0; i < strings->Count(); ++i) lbItems->Items().Add((*strings)[i]);
    ShowList();
}

void TdlgMultiSelect::ShowGrid() {
    sgItems->SetVisible(true);
    lbItems->SetVisible(false);
}

void TdlgMultiSelect::ShowList() {
    lbItems->SetVisible(true);
    sgItems->SetVisible(false);
}

// The index counts from 0 in both modes, and the grid adds one for the title row: with three items
// the last index 2 reads row 3. An index outside the items gives false.
bool TdlgMultiSelect::IsSelected(int index) const {
    if (index < 0) return false;
    if (lbItems->Visible()) return index < lbItems->Items().Count() && lbItems->Selected(index);
    if (sgItems->Visible()) return index < sgItems->RowCount() - 1 && sgItems->CellChecked(0, index + 1);
    return false;
}

// The title row cannot be selected.
void TdlgMultiSelect::sgItemsSelectCell(TObject*, int, int row, bool& canSelect) { canSelect = row != 0; }

void TdlgMultiSelect::TickAll(bool ticked) {
    for (int row = 1; row < sgItems->RowCount(); ++row) sgItems->SetCellChecked(0, row, ticked);
}

void TdlgMultiSelect::bSelectAllClick(TObject*) {
    if (sgItems->Visible()) {
        TickAll(true);
    } else if (lbItems->Visible()) {
        lbItems->SelectAll();
    }
}

void TdlgMultiSelect::bSelectNoneClick(TObject*) {
    if (sgItems->Visible()) {
        TickAll(false);
    } else if (lbItems->Visible()) {
        lbItems->ClearSelection();
        // Clearing the selection and dropping the current item are separate steps, so both are
        // done to leave no item current.
        lbItems->SetItemIndex(-1);
    }
}

// Both buttons only set the result and leave ticks and selection alone, so the caller must check
// the result before it asks IsSelected.
void TdlgMultiSelect::bOKClick(TObject*) { SetModalResult(mrOk); }
void TdlgMultiSelect::bCancelClick(TObject*) { SetModalResult(mrCancel); }
