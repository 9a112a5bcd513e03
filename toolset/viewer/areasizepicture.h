// The picture beside the size boxes of the Area Wizard and of Resize Area: the block of tiles the
// boxes describe, seen from above, so that the picture follows the size the designer chose.
#pragma once

namespace plat::ui {
class TCanvas;
}

// Draws `columns` x `rows` tiles (each side clamped to 1..32) into the 100 x 100 picture; with
// `markEdge` the top row and the right column, where a resized area grows or shrinks, stand apart.
void PaintAreaSizePicture(plat::ui::TCanvas& canvas, int columns, int rows, bool markEdge);
