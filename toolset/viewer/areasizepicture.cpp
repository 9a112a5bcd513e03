/*
 * Paints a top-down tile grid in layers: background, block, optional edge strips, then the grid
 * lines, which come last so that no fill covers them.
 */
#include "viewer/areasizepicture.h"

#include <algorithm>

#include "plat/ui/graphics.h"

using namespace plat::ui;

void PaintAreaSizePicture(TCanvas& canvas, int columns, int rows, bool markEdge) {
    constexpr int kFrame = 80, kMargin = 10;
    columns = std::clamp(columns, 1, 32);
    rows = std::clamp(rows, 1, 32);
    // Square tiles as large as the longer side allows, the block centred in the picture.
    const int tile = std::max(1, kFrame / std::max(columns, rows));
    // Whole-pixel tiles leave slack that the centring shares out: 32 columns give tile 2, width 64
    // and left 10 + 8 = 18.
    const int width = tile * columns, height = tile * rows;
    const int left = kMargin + (kFrame - width) / 2, top = kMargin + (kFrame - height) / 2;
    canvas.Brush().Color = static_cast<TColor>(0x00F0F0F0);
    canvas.FillRect(TRect{0, 0, kFrame + 2 * kMargin, kFrame + 2 * kMargin});
    canvas.Brush().Color = static_cast<TColor>(0x00507850);
    canvas.FillRect(TRect{left, top, left + width, top + height});
    if (markEdge) {
        canvas.Brush().Color = static_cast<TColor>(0x0040A0D0);
        canvas.FillRect(TRect{left, top, left + width, top + tile});
        canvas.FillRect(TRect{left + width - tile, top, left + width, top + height});
    }
    canvas.Pen().Color = static_cast<TColor>(0x00C0D8C0);
    // Running up to and including the count draws one line more than there are tiles, which closes
    // the block's far side.
    for (int i = 0; i <= columns; ++i) {
        canvas.MoveTo(left + i * tile, top);
        canvas.LineTo(left + i * tile, top + height + 1);
    }
    for (int i = 0; i <= rows; ++i) {
        canvas.MoveTo(left, top + i * tile);
        canvas.LineTo(left + width + 1, top + i * tile);
    }
}
