// Image lists: equal-sized images stored and drawn by index.
#pragma once
#include <vector>

#include "plat/ui/graphics.h"

namespace plat::ui {

class TImageList : public rtl::TComponent {
    PLAT_CLASS(TImageList, rtl::TComponent)
public:
    explicit TImageList(TComponent* owner) : TComponent(owner) {}
    int Width() const { return width_; }
    void SetWidth(int w);
    int Height() const { return height_; }
    void SetHeight(int h);
    int Count() const { return static_cast<int>(images_.size()); }
    // Copies the image, cut or padded to the list's size; with a mask colour,
    // those pixels become transparent. Returns the index.
    int Add(const TBitmap& image, const TBitmap* mask = nullptr);
    int AddMasked(const TBitmap& image, TColor maskColor);
    void Replace(int index, const TBitmap& image);
    void Delete(int index);
    void Clear();
    bool GetBitmap(int index, TBitmap& out) const;
    // Draws image `index` onto the canvas with its top-left at (x, y).
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;
    // Makes image `index` overlay number `overlay` (0 to 3). False when either is out of range.
    bool Overlay(int index, int overlay);
    // Draws image `index` with overlay number `overlay`'s image on top (both greyed when disabled).
    void DrawOverlay(TCanvas& canvas, int x, int y, int index, int overlay, bool enabled = true) const;
    const TBitmap* Image(int index) const;

private:
    void Fit(const TBitmap& image, TBitmap& out) const;
    int width_ = 16, height_ = 16;
    std::vector<TBitmap*> images_;  // owned
    int overlays_[4] = {-1, -1, -1, -1};  // image indexes
public:
    ~TImageList() override;
};

}  // namespace plat::ui
