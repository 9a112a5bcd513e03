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
    sgItems->SetColCount(3);
    sgItems->SetRowCount(2);
    sgItems->SetFixedRows(1);
    sgItems->SetFixedCols(0);
    sgItems->SetDefaultColWidth(128);
    sgItems->SetDefaultRowHeight(17);
    sgItems->SetColWidths(0, 27);
    sgItems->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goColSizing |
                        goRowSelect | goThumbTracking);
    sgItems->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState st) { sgItemsDrawCell(s, c, r, rect, st); };
    sgItems->OnSelectCell = [this](TObject* s, int c, int r, bool& can) { sgItemsSelectCell(s, c, r, can); };
    sgItems->OnKeyPress = [this](TObject* s, char16_t& key) { sgItemsKeyPress(s, key); };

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

    OnResize = [this](TObject* s) { FormResize(s); };
    LocalizeControls(this, kLocalization);
    lInstructions->SetCaption(u"Calling function should place usage instructions here.");
    SetBorderStyle(bsSizeable);
    SetConstraints({.MinWidth = 240, .MinHeight = 300});
}

TdlgMultiSelect::~TdlgMultiSelect() = default;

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

void TdlgMultiSelect::FormResize(TObject*) { LayOutInstructions(lInstructions->Caption()); }

void TdlgMultiSelect::SetColumnCount(int n) {
    sgItems->SetColCount(n + 1);
    ShowGrid();
}

void TdlgMultiSelect::SetColumnTitle(int i, const UString& text) {
    if (i >= 0 && i < sgItems->ColCount() - 1) sgItems->SetCells(i + 1, 0, text);
    ShowGrid();
}

void TdlgMultiSelect::SetRowCount(int n) {
    sgItems->SetRowCount(n + 1);
    rowChecked_.assign(n > 0 ? static_cast<size_t>(n) : 0, 0);
}

void TdlgMultiSelect::SetColumn(int i, const plat::rtl::TStrings* strings) {
    if (i >= 0 && i < sgItems->ColCount() - 1 && strings && strings->Count() == sgItems->RowCount() - 1)
        for (int r = 0; r < strings->Count(); ++r) sgItems->SetCells(i + 1, r + 1, (*strings)[r]);
    ShowGrid();
}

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

bool TdlgMultiSelect::IsSelected(int index) const {
    if (index < 0) return false;
    if (lbItems->Visible()) return index < lbItems->Items().Count() && lbItems->Selected(index);
    if (sgItems->Visible()) return index < sgItems->RowCount() - 1 && static_cast<size_t>(index) < rowChecked_.size() &&
                                   rowChecked_[static_cast<size_t>(index)] != 0;
    return false;
}

void TdlgMultiSelect::DrawCheckBox(TCanvas& canvas, int x, int y, bool checked) {
    canvas.Brush().Color = clWindow;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(Rect(x + 1, y + 1, x + 14, y + 15));
    auto line = [&](TColor color, int x0, int y0, int x1, int y1) {
        canvas.Pen().Color = color;
        canvas.MoveTo(x0, y0);
        canvas.LineTo(x1, y1);
    };
    line(clBtnShadow, x + 1, y + 13, x + 1, y + 1);
    line(clBtnShadow, x + 1, y + 2, x + 13, y + 2);
    line(cl3DLight, x + 12, y + 3, x + 12, y + 14);
    line(cl3DLight, x + 12, y + 13, x + 1, y + 13);
    line(cl3DDkShadow, x + 2, y + 12, x + 2, y + 2);
    line(cl3DDkShadow, x + 2, y + 3, x + 12, y + 3);
    line(clBtnHighlight, x + 11, y + 4, x + 11, y + 13);
    line(clBtnHighlight, x + 11, y + 12, x + 2, y + 12);
    if (!checked) return;
    for (int k = 0; k < 3; ++k) {
        line(clBtnText, x + 4, y + 7 + k, x + 7, y + 10 + k);
        line(clBtnText, x + 6, y + 9 + k, x + 11, y + 4 + k);
    }
}

void TdlgMultiSelect::sgItemsDrawCell(TObject*, int col, int row, TRect rect, TGridDrawState) {
    if (col != 0 || row <= 0 || row >= sgItems->RowCount()) return;
    DrawCheckBox(sgItems->Canvas(), rect.Left, rect.Top, static_cast<size_t>(row - 1) < rowChecked_.size() &&
                                                             rowChecked_[static_cast<size_t>(row - 1)] != 0);
}

void TdlgMultiSelect::sgItemsSelectCell(TObject*, int col, int row, bool& canSelect) {
    if (row == 0) {
        canSelect = false;
        return;
    }
    canSelect = true;
    size_t tick = static_cast<size_t>(row - 1);
    if (col == 0 && tick < rowChecked_.size()) {
        rowChecked_[tick] = rowChecked_[tick] == 0 ? 1 : 0;
        sgItems->Invalidate();
    }
}

// Space ticks or unticks the current row, as a click on its check box does.
void TdlgMultiSelect::sgItemsKeyPress(TObject*, char16_t& key) {
    if (key != u' ') return;
    key = 0;
    size_t tick = static_cast<size_t>(sgItems->Row() - 1);
    if (sgItems->Row() > 0 && tick < rowChecked_.size()) {
        rowChecked_[tick] = rowChecked_[tick] == 0 ? 1 : 0;
        sgItems->Invalidate();
    }
}

void TdlgMultiSelect::bSelectAllClick(TObject*) {
    if (sgItems->Visible()) {
        std::fill(rowChecked_.begin(), rowChecked_.end(), uint8_t(1));
        sgItems->Invalidate();
    } else if (lbItems->Visible()) {
        lbItems->SelectAll();
    }
}

void TdlgMultiSelect::bSelectNoneClick(TObject*) {
    if (sgItems->Visible()) {
        std::fill(rowChecked_.begin(), rowChecked_.end(), uint8_t(0));
        sgItems->Invalidate();
    } else if (lbItems->Visible()) {
        lbItems->ClearSelection();
        lbItems->SetItemIndex(-1);
    }
}

void TdlgMultiSelect::bOKClick(TObject*) { SetModalResult(mrOk); }
void TdlgMultiSelect::bCancelClick(TObject*) { SetModalResult(mrCancel); }
