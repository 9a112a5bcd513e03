/*
 * Draws a list of steps as a one-column grid, with a state mark and a caption in each row. Two
 * parallel vectors hold the data: Captions gives the row count and the text, States the id,
 * parent, mark and depth, and an index into either one is also the grid row. Adding a step,
 * clearing the list or setting a state ends in UpdateGrid, which resizes the grid and asks for a
 * repaint; the draw handler then reads both vectors by row. Callers name steps by id, which
 * IndexOfStep turns into a row by a linear search.
 */
#include "plotwizard/progressframe.h"

#include <cstdlib>

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// The three marks, drawn pixel by pixel on a white ground that the list masks out.
void MakeMark(int which, TBitmap& b) {
    b.SetSize(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) b.SetPixel(x, y, clWhite);
    // Paints a 2 by 2 block whose top left pixel is x, y, so strokes are two pixels thick. Neither
    // coordinate may pass 14, or the block leaves the 16 by 16 bitmap.
    auto dot = [&b](int x, int y, TColor c) {
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) b.SetPixel(x + dx, y + dy, c);
    };
    switch (which) {
    case 0: {  // green check
        const TColor green = RGB(0, 160, 0);
        // The short stroke falls from (2,7) to (5,10), and the long one then rises from (6,10) to
        // (13,3).
        for (int i = 0; i < 4; ++i) dot(2 + i, 7 + i, green);
        for (int i = 0; i < 8; ++i) dot(6 + i, 10 - i, green);
        break;
    }
    case 1: {  // red cross
        const TColor red = RGB(208, 0, 0);
        for (int i = 0; i < 11; ++i) {
            dot(2 + i, 2 + i, red);
            dot(12 - i, 2 + i, red);
        }
        break;
    }
    default: {  // yellow exclamation mark on a dark edge
        const TColor yellow = RGB(240, 200, 0), edge = RGB(128, 96, 0);
        for (int y = 1; y < 15; ++y)
            for (int x = 5; x < 11; ++x) b.SetPixel(x, y, edge);
        for (int y = 2; y < 10; ++y)
            for (int x = 6; x < 10; ++x) b.SetPixel(x, y, yellow);
        // Row 10 keeps the edge colour, which parts the bar from the dot below it.
        for (int y = 11; y < 14; ++y)
            for (int x = 6; x < 10; ++x) b.SetPixel(x, y, yellow);
        break;
    }
    }
}

}  // namespace

TfraProgress::TfraProgress(plat::rtl::TComponent* owner) : TFrame(owner) {
    SetName("fraProgress");
    SetTag(-1);
    ilMain = new TImageList(this);
    ilMain->SetWidth(16);
    ilMain->SetHeight(16);
    // The order of adding fixes the image indexes 0, 1 and 2, which the draw handler reaches as
    // the state minus 1.
    for (int i = 0; i < 3; ++i) {
        TBitmap mark;
        MakeMark(i, mark);
        ilMain->AddMasked(mark, clWhite);
    }
    dgMain = New<TDrawGrid>(this, this, "dgMain");
    dgMain->SetTag(-1);
    dgMain->SetAlign(alClient);
    dgMain->SetFixedCols(0);
    dgMain->SetFixedRows(0);
    dgMain->SetColCount(1);
    dgMain->SetRowCount(0);
    dgMain->SetDefaultRowHeight(16);
    dgMain->SetOptions(0);
    dgMain->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        dgMainDrawCell(s, c, r, rect, st);
    };
    OnResize = [this](TObject* s) { FrameResize(s); };
}

TfraProgress::~TfraProgress() { FreeStates(); }

int32_t TfraProgress::AddStep(const UString& caption, int32_t id, int32_t parentId) {
    Captions.push_back(caption);
    // With ids 0, 1 and 3 taken, asking for 1 gives 2.
    if (IndexOfStep(id) >= 0) id = NextFreeStepId();
    // The new step is not in the list yet, so it cannot become its own parent.
    if (IndexOfStep(parentId) < 0) parentId = -1;
    auto state = std::make_unique<TProgressState>();
    state->Id = id;
    state->ParentId = parentId;
    // The depth is worked out once, here, so a parent has to be added before its children.
    if (parentId != -1) state->Depth = GetStepDepth(parentId) + 1;
    States.push_back(std::move(state));
    UpdateGrid();
    return id;
}

void TfraProgress::Clear() {
    Captions.clear();
    FreeStates();
    UpdateGrid();
}

void TfraProgress::SetStepState(int32_t id, int32_t state) {
    const int32_t row = IndexOfStep(id);
    if (row < 0) return;
    States[static_cast<size_t>(row)]->State = state;
    UpdateGrid();
}

int32_t TfraProgress::GetStepState(int32_t id) const {
    const int32_t row = IndexOfStep(id);
    return row < 0 ? 0 : States[static_cast<size_t>(row)]->State;
}

void TfraProgress::SelectStep(int32_t id) {
    const int32_t row = IndexOfStep(id);
    if (row < 0) return;
    dgMain->SetRow(row);
    dgMain->Invalidate();
}

int32_t TfraProgress::IndexOfStep(int32_t id) const {
    for (size_t i = 0; i < States.size(); ++i)
        if (States[i]->Id == id) return static_cast<int32_t>(i);
    return -1;
}

int32_t TfraProgress::StepIdAt(int32_t row) const {
    if (row < 0 || static_cast<size_t>(row) >= States.size()) return -1;
    return States[static_cast<size_t>(row)]->Id;
}

int32_t TfraProgress::GetStepDepth(int32_t id) const {
    const int32_t row = IndexOfStep(id);
    return row < 0 ? 0 : States[static_cast<size_t>(row)]->Depth;
}

int32_t TfraProgress::NextFreeStepId() const {
    int32_t id = 0;
    while (IndexOfStep(id) >= 0) ++id;
    return id;
}

UString TfraProgress::StepCaption(int32_t row) const {
    if (row < 0 || static_cast<size_t>(row) >= Captions.size()) return {};
    return Captions[static_cast<size_t>(row)];
}

void TfraProgress::UpdateGrid() {
    dgMain->SetRowCount(static_cast<int>(Captions.size()));
    // Follows the row count, so the width is read from the grid with its new rows.
    FrameResize(this);
    dgMain->Invalidate();
}

void TfraProgress::FreeStates() {
    while (!States.empty()) States.erase(States.begin());
}

void TfraProgress::FrameResize(TObject*) { dgMain->SetDefaultColWidth(dgMain->ClientWidth()); }

void TfraProgress::dgMainDrawCell(TObject*, int, int row, TRect rect, TGridDrawState state) {
    // Also covers an empty list, where no row has a caption.
    if (row < 0 || static_cast<size_t>(row) >= Captions.size()) return;
    TCanvas& canvas = dgMain->Canvas();
    if (state & gdSelected) {
        canvas.Brush().Color = clHighlight;
        canvas.Brush().Style = bsSolid;
        canvas.FillRect(rect);
        canvas.Font().SetColor(clHighlightText);
    } else {
        canvas.Font().SetColor(clWindowText);
    }
    // Set after the highlight is filled, so the caption is drawn over it without a background of
    // its own.
    canvas.Brush().Style = bsClear;
    const int32_t id = StepIdAt(row);
    const int32_t mark = GetStepState(id);
    const int x = rect.Left + kStepIndent * GetStepDepth(id);
    if (mark >= 1 && mark <= 3) ilMain->Draw(canvas, x, rect.Top, mark - 1, true);
    // At depth 1 the mark starts 20 pixels from the left edge and the caption 40. The caption
    // keeps its place when the row has no mark.
    canvas.TextOut(x + kStepIndent, rect.Top, Captions[static_cast<size_t>(row)]);
}
