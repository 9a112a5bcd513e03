/*
 * Keeps a list of equally sized bitmaps and draws them by index, plain, greyed or with a second
 * image on top. Whatever is added is cropped by Fit to the list's size and kept as a copy that the
 * list owns. Transparency sits in the top byte of a pixel: masking clears it, and Draw skips such
 * pixels. Overlay slots hold indexes into the same list, so Delete and Clear adjust them too.
 */
#include "plat/ui/imglist.h"

#include <algorithm>

namespace plat::ui {

TImageList::~TImageList() {
    for (TBitmap* b : images_) delete b;
}

// A new size drops all the images, since they were fitted to the old one; setting the same size
// keeps them.
void TImageList::SetWidth(int w) {
    if (w == width_) return;
    width_ = w;
    Clear();
}

void TImageList::SetHeight(int h) {
    if (h == height_) return;
    height_ = h;
    Clear();
}

// Crops from the top left corner without scaling: a 20 by 10 image in a 16 by 16 list loses its 4
// right-hand columns and fills rows 0 to 9 only.
void TImageList::Fit(const TBitmap& image, TBitmap& out) const {
    out.SetSize(width_, height_);
    for (int y = 0; y < std::min(height_, image.Height()); ++y)
        for (int x = 0; x < std::min(width_, image.Width()); ++x)
            out.Pixels()[static_cast<size_t>(y) * width_ + x] = image.Pixels()[static_cast<size_t>(y) * image.Width() + x];
}

int TImageList::Add(const TBitmap& image, const TBitmap* mask) {
    auto* b = new TBitmap();
    Fit(image, *b);
    if (mask) {
        // White mask pixels are transparent.
        TBitmap m;
        Fit(*mask, m);
        for (size_t i = 0; i < b->Pixels().size(); ++i)
            if ((m.Pixels()[i] & 0xFFFFFF) == 0xFFFFFF) b->Pixels()[i] &= 0x00FFFFFFu;
    }
    images_.push_back(b);
    return Count() - 1;
}

int TImageList::AddMasked(const TBitmap& image, TColor maskColor) {
    auto* b = new TBitmap();
    Fit(image, *b);
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x)
            if (b->Pixel(x, y) == ColorToRGB(maskColor)) b->Pixels()[static_cast<size_t>(y) * b->Width() + x] &= 0x00FFFFFFu;
    images_.push_back(b);
    return Count() - 1;
}

void TImageList::Replace(int index, const TBitmap& image) {
    if (index < 0 || index >= Count()) return;
    Fit(image, *images_[static_cast<size_t>(index)]);
}

void TImageList::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    delete images_[static_cast<size_t>(index)];
    images_.erase(images_.begin() + index);
    // Slots follow the images as they shift down: after deleting 2, slots holding 2, 0 and 5 hold
    // -1, 0 and 4.
    for (int& o : overlays_)
        if (o == index) o = -1;
        else if (o > index) --o;
}

void TImageList::Clear() {
    for (TBitmap* b : images_) delete b;
    images_.clear();
    for (int& o : overlays_) o = -1;
}

bool TImageList::GetBitmap(int index, TBitmap& out) const {
    const TBitmap* b = Image(index);
    if (!b) return false;
    out.Assign(*b);
    return true;
}

// The list keeps ownership: the pointer dies with a Delete of that image, a Clear or a change of
// size.
const TBitmap* TImageList::Image(int index) const {
    return index >= 0 && index < Count() ? images_[static_cast<size_t>(index)] : nullptr;
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
    const TBitmap* b = Image(index);
    if (!b) return;
    for (int sy = 0; sy < b->Height(); ++sy)
        for (int sx = 0; sx < b->Width(); ++sx) {
            uint32_t p = b->Pixels()[static_cast<size_t>(sy) * b->Width() + sx];
            if ((p >> 24) == 0) continue;
            TColor c = b->Pixel(sx, sy);
            if (!enabled) {
                int gray = ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3;
                // Halving and adding 128 fades into the light half: black becomes 128, white 255.
                gray = 128 + gray / 2;
                c = RGB(gray, gray, gray);
            }
            canvas.SetPixel(x + sx, y + sy, c);
        }
}

bool TImageList::Overlay(int index, int overlay) {
    if (overlay < 0 || overlay > 3 || index < 0 || index >= Count()) return false;
    overlays_[overlay] = index;
    return true;
}

void TImageList::DrawOverlay(TCanvas& canvas, int x, int y, int index, int overlay, bool enabled) const {
    Draw(canvas, x, y, index, enabled);
    if (overlay >= 0 && overlay <= 3) Draw(canvas, x, y, overlays_[overlay], enabled);
}

}  // namespace plat::ui
