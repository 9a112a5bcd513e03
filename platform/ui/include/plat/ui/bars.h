// Tool bars with tool buttons, and the status bar with panels.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "plat/ui/controls.h"

namespace plat::ui {

class TImageList;
class TToolBar;
class TStatusBar;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

// Placed by its tool bar, left to right in creation order.
class TToolButton : public TGraphicControl {
    PLAT_CLASS(TToolButton, TGraphicControl)
public:
    explicit TToolButton(TComponent* owner);
    ~TToolButton() override;
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle s);
    // Adjacent grouped check buttons act as radio buttons.
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool g) { grouped_ = g; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool a) { allowAllUp_ = a; }
    bool Down() const { return down_; }
    // Fires nothing; releases the group's other buttons.
    void SetDown(bool down);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i) { imageIndex_ = i; Invalidate(); }
    TToolBar* ToolBar() const;
    void SetParent(TWinControl* parent) override;
    // Down by the group rules, then OnClick (or the action).
    void UserClick() override;
    void ActionChanged() override;
    void PaintTo(TBitmap& bitmap);

private:
    std::vector<TToolButton*> GroupPeers();
    TToolButtonStyle style_ = tbsButton;
    bool grouped_ = false, allowAllUp_ = false, down_ = false;
    int imageIndex_ = -1;
};

class TToolBar : public TWinControl {
    PLAT_CLASS(TToolBar, TWinControl)
public:
    explicit TToolBar(TComponent* owner);
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images) { images_ = images; ArrangeButtons(); }
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool s) { showCaptions_ = s; ArrangeButtons(); }
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int w) { buttonWidth_ = w; ArrangeButtons(); }
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int h) { buttonHeight_ = h; ArrangeButtons(); }
    int ButtonCount() const;
    TToolButton* Buttons(int index) const;
    // Places the buttons in one row.
    void ArrangeButtons();
    TSize NaturalSize(int availableWidth) const override;

private:
    TImageList* images_ = nullptr;  // not owned
    bool showCaptions_ = false;
    int buttonWidth_ = 23, buttonHeight_ = 22;
};

class TStatusPanel {
public:
    const UString& Text() const { return text_; }
    void SetText(const UString& t);
    int Width() const { return width_; }
    void SetWidth(int w);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);

private:
    friend class TStatusBar;
    explicit TStatusPanel(TStatusBar* bar) : bar_(bar) {}
    TStatusBar* bar_;  // not owned
    UString text_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
};

class TStatusBar : public TWinControl {
    PLAT_CLASS(TStatusBar, TWinControl)
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;
    TStatusPanel* AddPanel();
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    TStatusPanel* Panels(int index) const;
    void ClearPanels();
    // With SimplePanel, one text fills the bar and the panels are not shown.
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool s);
    const UString& SimpleText() const { return simpleText_; }
    void SetSimpleText(const UString& t);
    // Client rectangle of a panel; the last one takes the rest of the bar.
    TRect PanelRect(int index) const;
    void PaintTo(TBitmap& bitmap);
    TSize NaturalSize(int availableWidth) const override { (void)availableWidth; return {200, 19}; }

private:
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
    bool simplePanel_ = false;
    UString simpleText_;
};

// Its child controls are bands, each behind an 11-pixel grip, placed left to
// right in rows of RowSize pixels; a new child goes at the end of the last row.
class TControlBar : public TWinControl {
    PLAT_CLASS(TControlBar, TWinControl)
public:
    static constexpr int kGripWidth = 11;
    explicit TControlBar(TComponent* owner);
    int RowSize() const { return rowSize_; }
    void SetRowSize(int size);
    // Places every child control by its row and order.
    void ArrangeBands();
    int BandRow(const TControl* band) const;  // -1 for a control that is no band
    int RowCount() const;
    // The user drags a band by its grip to (x, y) in the bar: it goes to the
    // row under y (a new last row when below the rows), before the first band
    // whose grip starts at or right of x. OnBandMove follows.
    void UserMoveBand(TControl* band, int x, int y);
    TSize NaturalSize(int availableWidth) const override;

    std::function<void(rtl::TObject* sender, TControl* band)> OnBandMove;

private:
    struct Band {
        TControl* control;  // not owned
        int row;
    };
    void SyncBands() const;
    int rowSize_ = 26;
    mutable std::vector<Band> bands_;  // by row, then left to right
};

}  // namespace plat::ui
