// Draw grids and string grids: fixed rows and columns, owner drawing,
// refusable cell selection, check cells and in-place cell editing.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "plat/rtl/strings.h"
#include "plat/ui/controls.h"

namespace plat::ui {

class InplaceEditor;  // private to the layer

using TGridOptions = uint32_t;
inline constexpr TGridOptions goFixedVertLine = 1, goFixedHorzLine = 2, goVertLine = 4, goHorzLine = 8,
                              goRangeSelect = 0x10, goDrawFocusSelected = 0x20, goRowSizing = 0x40,
                              goColSizing = 0x80, goRowMoving = 0x100, goColMoving = 0x200, goEditing = 0x400,
                              goTabs = 0x800, goRowSelect = 0x1000, goAlwaysShowEditor = 0x2000,
                              goThumbTracking = 0x4000;
using TGridDrawState = uint32_t;
inline constexpr TGridDrawState gdSelected = 1, gdFocused = 2, gdFixed = 4;

using TSelectCellEvent = std::function<void(TObject* sender, int col, int row, bool& canSelect)>;
using TDrawCellEvent = std::function<void(TObject* sender, int col, int row, TRect rect, TGridDrawState state)>;
using TGetEditEvent = std::function<void(TObject* sender, int col, int row, UString& value)>;
using TSetEditEvent = std::function<void(TObject* sender, int col, int row, const UString& value)>;
using TCheckCellEvent = std::function<void(TObject* sender, int col, int row, bool& allow)>;

class TCustomGrid : public TCustomControl {
    PLAT_CLASS(TCustomGrid, TCustomControl)
public:
    explicit TCustomGrid(TComponent* owner);
    ~TCustomGrid() override;

    int ColCount() const { return colCount_; }
    void SetColCount(int n);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int n);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int n);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int n);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int w);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int h);
    int ColWidths(int col) const;
    void SetColWidths(int col, int w);
    // May change while drawing.
    int RowHeights(int row) const;
    void SetRowHeights(int row, int h);
    TGridOptions Options() const { return options_; }
    // Taking goEditing away closes the editor; goAlwaysShowEditor opens it on a focused grid.
    void SetOptions(TGridOptions o);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool d) { defaultDrawing_ = d; }
    int GridLineWidth() const { return 1; }

    int Row() const { return row_; }
    int Col() const { return col_; }
    // Through OnSelectCell, which may refuse; then OnClick.
    void SetRow(int row) { MoveTo(col_, row); }
    void SetCol(int col) { MoveTo(col, row_); }
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    int LeftCol() const { return leftCol_; }
    // Client rectangle of a cell; empty when scrolled out of view.
    TRect CellRect(int col, int row) const;
    // The cell at client (x, y); false outside every cell.
    bool MouseToCell(int x, int y, int& col, int& row) const;
    // The canvas of OnDrawCell; valid only while painting.
    TCanvas& Canvas();
    void PaintTo(TBitmap& bitmap);
    // The in-place editor is open. It is already closed when OnSetEditText
    // reports the text it stored on closing.
    bool EditorMode() const { return editing_; }

    // Check cells: below the fixed rows, a cell of a check column that code gave a mark shows a
    // check box (the others, a blank row's, show nothing). Only a click on one or Space on its
    // row turns it (the current cell's, else the row's first check cell); the arrows only move.
    bool CheckColumn(int col) const { return checkCols_.count(col) != 0; }
    void SetCheckColumn(int col, bool check);
    bool IsCheckCell(int col, int row) const;
    bool CellChecked(int col, int row) const;
    // Fires nothing.
    void SetCellChecked(int col, int row, bool checked);
    // The cell shows no box again.
    void ClearCheckCell(int col, int row);

    // User entry points.
    // A click on the cell: selects it, and turns it when it is a check cell.
    bool UserSelectCell(int col, int row);
    // OnCheckCell may refuse; then the mark turns and OnClick fires.
    bool UserToggleCell(int col, int row);
    // Opens the editor on the current cell (OnGetEditMask, OnGetEditText),
    // types `text` over the cell text (OnSetEditText per change) and closes it
    // with Enter (OnSetEditText once more, EditorMode false).
    bool UserEditCell(const UString& text);

    FlowKind Flow() const override { return FlowKind::Stretch; }
    TSize NaturalSize(int availableWidth) const override;
    unsigned WantedKeys() const override;
    // Brings the scroll bars up to date too: vertical while the scrolled rows
    // exceed the client height, horizontal likewise for the columns.
    void Invalidate() override;
    TRect ClientRect() const override;
    // The bars move TopRow and LeftCol; a dragged thumb moves them while it
    // is dragged with goThumbTracking, else when it is let go.
    void Scroll(int bar, int code, int pos) override;

    TSelectCellEvent OnSelectCell;
    TDrawCellEvent OnDrawCell;
    TGetEditEvent OnGetEditMask, OnGetEditText;
    TSetEditEvent OnSetEditText;
    // Before a check cell turns by the user; CellChecked still says the mark it had.
    TCheckCellEvent OnCheckCell;

protected:
    void MouseDownDefault(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDownDefault(uint16_t& key, TShiftState shift) override;
    TPoint DefaultContextPoint() const override;  // on the current cell
    void KeyPressDefault(char16_t& key) override;
    void DoEnter() override;
    void DoExit() override;
    void GeometryChanged() override;
    // A cell's text changed from code: an editor open on it shows the new text.
    void CellChanged(int col, int row);
    // Default drawing of a cell's content (a string grid's text).
    virtual void DrawCellText(int col, int row, const TRect& rect, TGridDrawState state) {
        (void)col; (void)row; (void)rect; (void)state;
    }
    virtual UString CellEditText(int col, int row) const { (void)col; (void)row; return {}; }
    virtual void StoreEditText(int col, int row, const UString& text) { (void)col; (void)row; (void)text; }

private:
    bool MoveTo(int col, int row);
    // The editor on the current cell; HideEditor stores its text (the cell's
    // text from before the edit when cancelled) and reports it.
    bool ShowEditor();
    void HideEditor(bool cancel);
    void ShowEditorIfAlways();
    void EditorChanged();
    // Keeps the editor over its cell (hidden while the cell is scrolled away).
    void FollowEditor();
    int ColLeft(int col) const;
    int RowTop(int row) const;
    // The last TopRow (LeftCol) that still fills the client area.
    int MaxTopRow() const;
    int MaxLeftCol() const;
    void ScrollGridTo(int leftCol, int topRow);
    void UpdateScrollBars();
    bool updatingBars_ = false, barsDirty_ = false;

    int colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, fixedRows_ = 1;
    int defaultColWidth_ = 64, defaultRowHeight_ = 24;
    std::map<int, int> colWidths_, rowHeights_;
    std::set<int> checkCols_;
    std::map<std::pair<int, int>, bool> marks_;  // the check cells' marks, by column and row
    TGridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    bool defaultDrawing_ = true;
    int row_ = 1, col_ = 1, topRow_ = 1, leftCol_ = 1;
    bool editing_ = false;
    std::unique_ptr<InplaceEditor> editor_;
    int editCol_ = -1, editRow_ = -1;
    UString startText_;    // the cell's text when editing began
    bool storing_ = false;  // the editor is writing its own cell
    TBitmap* paintTarget_ = nullptr;  // set while painting
};

class TDrawGrid : public TCustomGrid {
    PLAT_CLASS(TDrawGrid, TCustomGrid)
public:
    explicit TDrawGrid(TComponent* owner) : TCustomGrid(owner) {}
};

class TStringGrid : public TDrawGrid {
    PLAT_CLASS(TStringGrid, TDrawGrid)
public:
    explicit TStringGrid(TComponent* owner);
    UString Cells(int col, int row) const;
    // Fires nothing.
    void SetCells(int col, int row, const UString& text);
    void* Objects(int col, int row) const;
    void SetObjects(int col, int row, void* object);
    // Column `col` (RowCount strings) and row `row` (ColCount strings) as views
    // of the cells: Put and PutObject write cells, Add fills the first empty
    // cell (-1 when none), Clear empties them; Insert and Delete throw
    // rtl::EInvalidOperation. A view lives as long as the grid.
    rtl::TStrings& Cols(int col);
    rtl::TStrings& Rows(int row);

protected:
    void DrawCellText(int col, int row, const TRect& rect, TGridDrawState state) override;
    UString CellEditText(int col, int row) const override { return Cells(col, row); }
    void StoreEditText(int col, int row, const UString& text) override { SetCells(col, row, text); }

private:
    struct CellData {
        UString text;
        void* object = nullptr;
    };
    std::map<std::pair<int, int>, CellData> cells_;
    class LineStrings;
    rtl::TStrings& Line(bool column, int index);
    std::map<std::pair<bool, int>, std::unique_ptr<LineStrings>> lines_;
public:
    ~TStringGrid() override;
};

}  // namespace plat::ui
