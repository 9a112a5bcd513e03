// Tool bars with tool buttons, and the status bar with panels.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "plat/ui/controls.h"
#include "plat/ui/forms.h"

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
    // A wrapable bar starts a new row of buttons where the next one would pass
    // its width, and grows to the rows it needs.
    bool Wrapable() const { return wrapable_; }
    void SetWrapable(bool w);
    int ButtonCount() const;
    TToolButton* Buttons(int index) const;
    // Places the buttons left to right: in one row, or in rows within the
    // bar's width when it is wrapable (a separator that would begin a row
    // takes no room).
    void ArrangeButtons();
    // One row high, or as many rows as the buttons need at that width when wrapable.
    TSize NaturalSize(int availableWidth) const override;
    void GeometryChanged() override;

private:
    // Each visible button's place when the rows are width pixels wide (0: one row).
    std::vector<std::pair<TToolButton*, TRect>> ButtonPlaces(int width) const;
    int RowHeight() const;
    TImageList* images_ = nullptr;  // not owned
    bool showCaptions_ = false;
    bool wrapable_ = false;
    int buttonWidth_ = 23, buttonHeight_ = 22;
    int arrangedWidth_ = -1;  // the width the buttons were last placed for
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

class TFloatingBandWindow;
struct DockAccess;  // the docking functions, in docking.cpp

// Its child controls are bands, each behind an 11-pixel grip, placed left to
// right in rows of RowSize pixels; a new child goes at the end of the last row.
// Hidden bands take no space, and rows without a visible band close up. A band
// can float in its own tool window (ManualFloat) and dock again (ManualDock).
class TControlBar : public TWinControl {
    PLAT_CLASS(TControlBar, TWinControl)
public:
    static constexpr int kGripWidth = 11;
    explicit TControlBar(TComponent* owner);
    ~TControlBar() override;
    int RowSize() const { return rowSize_; }
    void SetRowSize(int size);
    // Places every child control by its row and order.
    void ArrangeBands();
    int BandRow(const TControl* band) const;  // -1 for a control that is no docked band
    int RowCount() const;
    // The docked band whose grip is under (x, y) in the bar; null when none.
    TControl* BandAtGrip(int x, int y) const;
    // The bands floating from this bar, in the order they were floated.
    std::vector<TControl*> FloatingBands() const;
    // The user drags a band by its grip to (x, y) in the bar: it goes to the
    // row under y (a new last row when below the rows), before the first band
    // whose grip starts at or right of x. OnBandMove follows.
    void UserMoveBand(TControl* band, int x, int y);
    // The mouse on a grip, in screen coordinates: a press picks the band.
    // Once the pointer has moved 5 pixels, the band follows it by
    // UserMoveBand's rules (keeping the pointer's place on the grip) while it
    // is over the bar or less than half a row below it, and sits back where
    // it was elsewhere. A release at least 5 pixels from the press keeps the
    // place shown, firing OnBandMove once when the band's row or order
    // changed, or floats the band with its window's top-left at the release
    // point away from the bar.
    void UserGripPress(TPoint screen);
    void UserGripDrag(TPoint screen);
    void UserGripRelease(TPoint screen);
    // Escape during a grip drag: the band goes back where it was and the
    // drag ends without OnBandMove (the rest of the gesture is ignored).
    void UserGripCancel();
    bool GripDragging() const { return gripBand_ != nullptr; }
    // One line per named band: name, "docked" or "floating", then visible=0|1,
    // row=, order= (its place among the docked bands), left= and top= (the
    // floating window's screen position, when known), width= and height=
    // (the undocked size).
    UString SaveLayout() const;
    // Restores a SaveLayout text onto the bands of this bar with the same
    // names. Unknown names, repeated names and malformed lines are skipped;
    // bands the text does not list stay docked after the listed ones. A
    // floating position off every screen moves onto the primary screen.
    // Returns the number of lines applied.
    int LoadLayout(const UString& text);
    TSize NaturalSize(int availableWidth) const override;
    void GeometryChanged() override;
    void PaintTo(TBitmap& bitmap);

    std::function<void(rtl::TObject* sender, TControl* band)> OnBandMove;

protected:
    void Notification(TComponent* component, rtl::TOperation operation) override;

private:
    friend class TFloatingBandWindow;
    friend struct DockAccess;
    struct Band {
        TControl* control;  // not owned
        int row;
        TSize undock{0, 0};            // 0: the band's own size
        std::optional<TPoint> floatAt;  // where it last floated (screen)
    };
    void SyncBands() const;
    Band* FindBand(const TControl* band) const;
    // Rows holding a visible band, top to bottom.
    std::vector<int> ShownRows() const;
    // Moves the band's record to the row under y, before the first shown band at or right of x.
    void PlaceBand(TControl* band, int x, int y);
    void ForgetWindow(TFloatingBandWindow* window);
    // The docked bands' order and rows, and putting them back (bands that
    // came or went since are kept or skipped).
    using Arrangement = std::vector<std::pair<TControl*, int>>;
    Arrangement CurrentArrangement() const;
    void RestoreArrangement(const Arrangement& arrangement);
    void EndGripDrag();
    int rowSize_ = 26;
    mutable std::vector<Band> bands_;  // by row, then left to right
    std::vector<TFloatingBandWindow*> floating_;  // not owned (owned by the form)
    TControl* gripBand_ = nullptr;  // the band being dragged by its grip
    TPoint gripPress_{}, gripOffset_{};
    Arrangement gripHome_;        // the bands as they were at the grip press
    bool gripMoving_ = false;     // past the threshold
    bool gripSwallow_ = false;    // the rest of a cancelled gesture goes nowhere
};

// The tool window a band floats in: owned by the bar's form (so it stays above
// it), titled with the band's caption, with a drawn caption strip above the
// band. Dragging the strip moves the window; releasing it at least 5 pixels
// from the press over the bar (or half a row below it) docks the band there,
// and a double-click docks it back where it sat before it floated (at the end
// of the bar when it floated hidden). The close button hides
// the band. Left and Top are the window's screen position.
class TFloatingBandWindow : public TCustomForm {
    PLAT_CLASS(TFloatingBandWindow, TCustomForm)
public:
    static constexpr int kCaptionHeight = 15;
    ~TFloatingBandWindow() override;
    TControl* Band() const { return band_; }
    // The bar the band docks back into; null once that bar is gone.
    TControlBar* Bar() const { return bar_; }
    // Moves the window (screen coordinates of its top-left corner).
    void MoveTo(TPoint screen);
    // The mouse on the caption strip, in screen coordinates.
    void UserCaptionPress(TPoint screen);
    void UserCaptionDrag(TPoint screen);
    void UserCaptionRelease(TPoint screen);
    void UserCaptionDblClick();
    void PaintCaption(TBitmap& bitmap);

protected:
    void Notification(TComponent* component, rtl::TOperation operation) override;

private:
    friend class TControlBar;
    friend struct DockAccess;
    TFloatingBandWindow(TCustomForm* owner, TControlBar* bar, TControl* band);
    // Sizes the window around a band of the given size.
    void SetBandSize(TSize size);
    // Hides or shows the window as the band's Visible says.
    void FollowBand();
    // From now on the band's showing and hiding reach FollowBand.
    void WatchBand();
    // Lets the band go (before it docks or when it dies).
    void ReleaseBand();
    TControl* band_;      // not owned; a child while it floats
    TControlBar* bar_;    // not owned
    TSize bandSize_{};
    std::optional<TPoint> dockedAt_;  // the band's grip in the bar before it floated
    bool captionDrag_ = false;
    TPoint captionPress_{};
    TPoint captionGrab_{};  // pointer offset from the window's top-left
    struct Hooks;
    std::unique_ptr<Hooks> hooks_;  // the Qt side
};

// Docking of control-bar bands.
// True while the band floats in its tool window.
bool Floating(const TControl* band);
// The bar a docked band sits in, the window a floating one floats in, else null.
TWinControl* HostDockSite(const TControl* band);
// Floats a band of a control bar (or moves a floating one): the window's
// top-left goes to the rectangle's, and a non-empty rectangle sets the
// undocked size. Throws EInvalidOperation for a control on no bar or form.
void ManualFloat(TControl* band, const TRect& screen);
// Docks the band into the bar: at (x, y) in the bar by UserMoveBand's rules,
// else at the end of the last row. A floating band's window goes. OnBandMove
// does not fire. False for a null band or bar.
bool ManualDock(TControl* band, TControlBar* bar, std::optional<TPoint> at = std::nullopt);
// The band's size while it floats; for a docked band the size it will float
// at: the one set, else its current size.
int UndockWidth(const TControl* band);
int UndockHeight(const TControl* band);
void SetUndockWidth(TControl* band, int width);
void SetUndockHeight(TControl* band, int height);

}  // namespace plat::ui
