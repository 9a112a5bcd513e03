/*
 * Implements a tool bar with its buttons, a status bar with text panels, and a bar of movable
 * bands. The tool bar computes button places in one routine, used both to measure its height and
 * to set the bounds, so the two agree. The band bar keeps a record per child, ordered by row, and
 * brings those records up to date with its child list before reading them; moving a band edits the
 * records and then arranges everything again. Buttons, status bar and band bar each draw
 * themselves into a bitmap in PaintTo.
 */
#include "plat/ui/bars.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "plat/ui/actnlist.h"
#include "plat/ui/imglist.h"
#include "ui_internal.h"

namespace plat::ui {

namespace {

// Whether the button shows a picture of the bar's image list, and a caption.
bool ShowsImage(const TToolBar& bar, const TToolButton& button) {
    // An index outside the list counts as no image, so measuring and painting treat such a button
    // as a caption-only one.
    return bar.Images() && button.ImageIndex() >= 0 && button.ImageIndex() < bar.Images()->Count();
}
bool ShowsCaption(const TToolBar& bar, const TToolButton& button) {
    return bar.ShowCaptions() && !button.Caption().empty();
}

// The left and top sides take one colour, the right and bottom the other; swapping them turns a
// raised edge into a sunken one. Right and bottom are exclusive, hence the - 1.
void DrawEdge(TCanvas& canvas, const TRect& r, bool sunken) {
    canvas.Pen().Color = sunken ? clBtnShadow : clBtnHighlight;
    canvas.MoveTo(r.Left, r.Bottom - 1);
    canvas.LineTo(r.Left, r.Top);
    canvas.LineTo(r.Right - 1, r.Top);
    canvas.Pen().Color = sunken ? clBtnHighlight : clBtnShadow;
    canvas.LineTo(r.Right - 1, r.Bottom - 1);
    canvas.LineTo(r.Left, r.Bottom - 1);
}

}  // namespace

// ---- TToolButton ----

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) { AttachBitmapView(this); }

TToolButton::~TToolButton() { DetachBitmapView(this); }

// Null while the button has no parent or sits on some other control, so callers test the result.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(parent_); }

void TToolButton::SetParent(TWinControl* parent) {
    // Read before the base call changes the parent, so the bar the button leaves can close the
    // gap.
    TToolBar* old = ToolBar();
    TGraphicControl::SetParent(parent);
    if (old) old->ArrangeButtons();
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

void TToolButton::SetStyle(TToolButtonStyle s) {
    style_ = s;
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
    Invalidate();
}

// The run of adjacent grouped check buttons this one belongs to.
std::vector<TToolButton*> TToolButton::GroupPeers() {
    // Returns the others in the run, without this button. With grouped check buttons A and B, a
    // separator, then a grouped C, the peers of A are just B, and C has none. Hidden buttons still
    // count as part of a run.
    std::vector<TToolButton*> peers;
    TToolBar* bar = ToolBar();
    if (!bar || !grouped_ || style_ != tbsCheck) return peers;
    int count = bar->ButtonCount(), index = 0;
    while (index < count && bar->Buttons(index) != this) ++index;
    auto member = [](TToolButton* b) { return b->grouped_ && b->style_ == tbsCheck; };
    int first = index, last = index;
    while (first > 0 && member(bar->Buttons(first - 1))) --first;
    while (last + 1 < count && member(bar->Buttons(last + 1))) ++last;
    for (int i = first; i <= last; ++i)
        if (bar->Buttons(i) != this) peers.push_back(bar->Buttons(i));
    return peers;
}

// Pressing a button releases its peers; releasing one presses no other, so code can leave a group
// with none down. Click is not called here.
void TToolButton::SetDown(bool down) {
    if (down == down_) return;
    down_ = down;
    if (down)
        for (TToolButton* peer : GroupPeers())
            if (peer->down_) {
                peer->down_ = false;
                peer->Invalidate();
            }
    Invalidate();
}

void TToolButton::UserClick() {
    if (!EnabledChain() || !Showing() || style_ == tbsSeparator || style_ == tbsDivider) return;
    if (style_ == tbsCheck) {
        // A grouped button that is already down stays down unless allowAllUp_ is set; one without
        // peers toggles like an ungrouped button. Click follows in either case, after the state
        // has changed.
        bool grouped = grouped_ && !GroupPeers().empty();
        if (!down_) SetDown(true);
        else if (!grouped || allowAllUp_) SetDown(false);
    }
    Click();
}

void TToolButton::ActionChanged() {
    TGraphicControl::ActionChanged();
    if (auto* action = dynamic_cast<TAction*>(action_)) {
        imageIndex_ = action->ImageIndex();
        // Written directly rather than through SetDown, so following the action does not release
        // neighbouring buttons.
        if (style_ == tbsCheck) down_ = action->Checked();
    }
    Invalidate();
}

void TToolButton::PaintTo(TBitmap& bitmap) {
    bitmap.SetSize(std::max(ClientWidth(), 0), std::max(ClientHeight(), 0));
    bitmap.Fill(clBtnFace);
    TCanvas& canvas = bitmap.Canvas();
    TRect r = Rect(0, 0, bitmap.Width(), bitmap.Height());
    // A separator shows just the background; a divider adds a vertical line in the middle.
    if (style_ == tbsSeparator || style_ == tbsDivider) {
        if (style_ == tbsDivider) {
            canvas.Pen().Color = clBtnShadow;
            canvas.MoveTo(r.Right / 2, 2);
            canvas.LineTo(r.Right / 2, r.Bottom - 2);
        }
        return;
    }
    if (down_) {
        canvas.Brush().Color = cl3DLight;
        canvas.FillRect(r);
        DrawEdge(canvas, r, true);
    }
    TToolBar* bar = ToolBar();
    // A pressed button moves its content one pixel right and down. With a 16-pixel image the
    // picture starts at y 3 and the caption at 3 + 16 + 1 = 20; pressed, they start at 4 and 21.
    // RowHeight reckons with the same 3 and 1.
    int y = 3 + (down_ ? 1 : 0);
    const bool image = bar && ShowsImage(*bar, *this);
    if (image) {
        int x = (r.Right - bar->Images()->Width()) / 2 + (down_ ? 1 : 0);
        bar->Images()->Draw(canvas, x, y, imageIndex_, EnabledChain());
        y += bar->Images()->Height() + 1;
    }
    if (bar && bar->ShowCaptions()) {
        canvas.Font().Assign(font_);
        canvas.Font().SetColor(EnabledChain() ? clBtnText : clGrayText);
        canvas.Brush().Style = bsClear;
        UString text = DisplayCaption(caption_);
        // Without an image above it the caption sits in the middle of the button.
        if (!image) y = (r.Bottom - canvas.TextHeight(text)) / 2 + (down_ ? 1 : 0);
        canvas.TextOut((r.Right - canvas.TextWidth(text)) / 2, y, text);
    }
}

// ---- TToolBar ----

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
    tabStop_ = false;
    AttachView(this, new QWidget());
}

// Counts tool buttons alone; other controls on the bar are skipped here and in Buttons, so an
// index is a position among the buttons.
int TToolBar::ButtonCount() const {
    int n = 0;
    for (TControl* c : controls_) n += dynamic_cast<TToolButton*>(c) != nullptr;
    return n;
}

// The index is counted down at buttons only, since the cast is tested first. A negative index or
// one past the end gives null.
TToolButton* TToolBar::Buttons(int index) const {
    for (TControl* c : controls_)
        if (auto* b = dynamic_cast<TToolButton*>(c); b && index-- == 0) return b;
    return nullptr;
}

void TToolBar::SetWrapable(bool w) {
    if (w == wrapable_) return;
    wrapable_ = w;
    ArrangeButtons();
    // Wrapping changes NaturalSize as well as the button places, so the bar's own height has to be
    // worked out again.
    RequestLayout();
}

// The bar's ButtonHeight, or what its buttons show: a caption goes below the button's image, if
// it has one, so a row of buttons that show either an image or a caption is one line high, and
// a row of captions only one line of text with its margins.
int TToolBar::RowHeight() const {
    if (!showCaptions_) return buttonHeight_;
    // ButtonHeight is the minimum here. With a 16-pixel image and 13-pixel text, a button showing
    // both needs 3 + 16 + 1 + 13 + 4 = 37, one with the image alone 23, and one with text alone
    // 20; the tallest sets the height of every row.
    int height = buttonHeight_;
    for (int i = 0; i < ButtonCount(); ++i) {
        const TToolButton* b = Buttons(i);
        if (!b->Visible() || b->Style() == tbsSeparator || b->Style() == tbsDivider) continue;
        const bool image = ShowsImage(*this, *b);
        int shown = image ? images_->Height() : 0;
        // A button without an image reserves a line of text even if its caption is empty.
        if (ShowsCaption(*this, *b) || !image) shown += (image ? 1 : 0) + TextHeight(b->Font());
        height = std::max(height, 3 + shown + 4);
    }
    return height;
}

// Works out places without moving anything, so NaturalSize can try a width the bar does not have
// yet. A width of 0 or less means no wrapping. Hidden buttons get no entry and take no space.
std::vector<std::pair<TToolButton*, TRect>> TToolBar::ButtonPlaces(int width) const {
    std::vector<std::pair<TToolButton*, TRect>> places;
    const bool wrap = wrapable_ && width > 0;
    const int h = RowHeight();
    int x = 0, y = 0;
    bool rowStart = true;
    for (int i = 0; i < ButtonCount(); ++i) {
        TToolButton* b = Buttons(i);
        if (!b->Visible()) continue;
        const bool separator = b->Style() == tbsSeparator || b->Style() == tbsDivider;
        int w = separator ? 8 : buttonWidth_;
        if (showCaptions_ && !separator) w = std::max(w, TextWidth(b->Font(), DisplayCaption(b->Caption())) + 8);
        // With a width of 60 and buttons 23 wide, the third would end at 69 and so starts a new
        // row. The first button of a row is placed even if it is wider than the bar, since moving
        // it down would not help.
        if (wrap && !rowStart && x + w > width) {
            x = 0;
            y += h;
            rowStart = true;
        }
        // A separator that would begin a wrapped row shrinks to zero width, so the next button
        // starts at the left edge. rowStart stays true, which collapses a run of separators too.
        // On the first row a leading separator keeps its width.
        if (separator && rowStart && y > 0) {
            places.emplace_back(b, Bounds(0, y, 0, h));
            continue;
        }
        places.emplace_back(b, Bounds(x, y, w, h));
        x += w;
        rowStart = false;
    }
    return places;
}

void TToolBar::ArrangeButtons() {
    // Recorded before the buttons move, so GeometryChanged can tell a new width from other
    // changes.
    arrangedWidth_ = width_;
    for (const auto& [b, r] : ButtonPlaces(width_)) {
        b->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        b->Invalidate();
    }
}

// The row count comes from the lowest button: with rows 22 high, a top of 44 gives 44 / 22 + 1 = 3
// rows and a height of 70. The width is fixed, whatever the buttons need.
TSize TToolBar::NaturalSize(int availableWidth) const {
    int rows = 1;
    if (wrapable_)
        for (const auto& [b, r] : ButtonPlaces(availableWidth)) rows = std::max(rows, r.Top / RowHeight() + 1);
    return {200, rows * RowHeight() + 4};
}

// A wrapable bar places its rows again for its new width.
void TToolBar::GeometryChanged() {
    // A change of height or position alone leaves the rows as they are.
    if (wrapable_ && width_ != arrangedWidth_) ArrangeButtons();
}

// ---- TStatusBar ----

void TStatusPanel::SetText(const UString& t) { text_ = t; bar_->Invalidate(); }
void TStatusPanel::SetWidth(int w) { width_ = std::max(w, 0); bar_->Invalidate(); }
void TStatusPanel::SetAlignment(TAlignment a) { alignment_ = a; bar_->Invalidate(); }

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
    tabStop_ = false;
    align_ = alBottom;
    AttachBitmapView(this);
}

TStatusBar::~TStatusBar() { DetachBitmapView(this); }

// The bar owns the panel. The returned pointer survives the adding of further panels, but not
// ClearPanels or the end of the bar.
TStatusPanel* TStatusBar::AddPanel() {
    panels_.push_back(std::unique_ptr<TStatusPanel>(new TStatusPanel(this)));
    Invalidate();
    return panels_.back().get();
}

TStatusPanel* TStatusBar::Panels(int index) const {
    return index >= 0 && index < PanelCount() ? panels_[static_cast<size_t>(index)].get() : nullptr;
}

void TStatusBar::ClearPanels() { panels_.clear(); Invalidate(); }
void TStatusBar::SetSimplePanel(bool s) { simplePanel_ = s; Invalidate(); }
void TStatusBar::SetSimpleText(const UString& t) { simpleText_ = t; Invalidate(); }

TRect TStatusBar::PanelRect(int index) const {
    if (!Panels(index)) return {};
    int left = 0;
    for (int i = 0; i < index; ++i) left += panels_[static_cast<size_t>(i)]->width_;
    // The last panel stretches to the bar's right edge: widths 50 and 80 in a 300-pixel bar give 0
    // to 50 and 50 to 300. If the earlier panels already pass that edge, the last one is empty
    // rather than negative.
    int right = index == PanelCount() - 1 ? std::max(ClientWidth(), left) : left + panels_[static_cast<size_t>(index)]->width_;
    return Rect(left, 0, right, ClientHeight());
}

void TStatusBar::PaintTo(TBitmap& bitmap) {
    bitmap.SetSize(std::max(ClientWidth(), 0), std::max(ClientHeight(), 0));
    bitmap.Fill(color_);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font().Assign(font_);
    canvas.Brush().Style = bsClear;
    int textTop = (bitmap.Height() - canvas.TextHeight(u"")) / 2;
    // The simple text replaces the panels while it is on; they keep their contents for when it is
    // turned off.
    if (simplePanel_) {
        canvas.TextOut(4, textTop, simpleText_);
        return;
    }
    for (int i = 0; i < PanelCount(); ++i) {
        TRect r = PanelRect(i);
        DrawEdge(canvas, Rect(r.Left, r.Top + 2, r.Right - 2, r.Bottom), true);
        const TStatusPanel& panel = *panels_[static_cast<size_t>(i)];
        int width = canvas.TextWidth(panel.text_);
        // For a panel from 50 to 150 and text 30 wide, x is 114 right-aligned, 85 centred and 54
        // left-aligned. Text too wide for its panel is clipped inside the edge by TextRect.
        int x = panel.alignment_ == taRightJustify ? r.Right - 6 - width
                : panel.alignment_ == taCenter      ? (r.Left + r.Right - width) / 2
                                                    : r.Left + 4;
        canvas.TextRect(Rect(r.Left + 1, r.Top + 3, r.Right - 3, r.Bottom - 1), x, textTop, panel.text_);
    }
}

// ---- TControlBar ----

void InstallGripEvents(TControlBar* bar);  // docking.cpp

TControlBar::TControlBar(TComponent* owner) : TWinControl(owner) {
    tabStop_ = false;
    AttachBitmapView(this);
    InstallGripEvents(this);
}

TControlBar::~TControlBar() {
    // A grip drag still under way is ended while the view is attached.
    if (gripBand_) EndGripDrag();
    DetachBitmapView(this);
    // Bands floating from here stay afloat, with nowhere to dock back.
    for (TFloatingBandWindow* window : floating_) window->bar_ = nullptr;
}

void TControlBar::SetRowSize(int size) {
    // At least 1, because PlaceBand divides by it.
    rowSize_ = std::max(size, 1);
    ArrangeBands();
}

// Callers run this before they use bands_, as children come and go without the records being told.
// It can move or drop records, so pointers and iterators into bands_ do not outlast it.
void TControlBar::SyncBands() const {
    // Children that left are dropped by pointer only; new ones join the last row.
    std::erase_if(bands_, [this](const Band& b) {
        return std::find(controls_.begin(), controls_.end(), b.control) == controls_.end();
    });
    for (TControl* c : controls_)
        if (std::none_of(bands_.begin(), bands_.end(), [c](const Band& b) { return b.control == c; }))
            bands_.push_back({c, bands_.empty() ? 0 : bands_.back().row, {0, 0}, std::nullopt});
    // Rows left empty close up.
    int last = -1, next = -1;
    // Rows 0, 2, 2, 5 become 0, 1, 1, 2. This relies on the records being ordered by row, which
    // PlaceBand preserves.
    for (Band& b : bands_) {
        if (b.row != last) { last = b.row; ++next; }
        b.row = next;
    }
}

TControlBar::Band* TControlBar::FindBand(const TControl* band) const {
    SyncBands();
    for (Band& b : bands_)
        if (b.control == band) return &b;
    return nullptr;
}

std::vector<int> TControlBar::ShownRows() const {
    SyncBands();
    std::vector<int> rows;
    for (const Band& b : bands_)
        if (b.control->Visible() && (rows.empty() || rows.back() != b.row)) rows.push_back(b.row);
    return rows;
}

// Gives the recorded row, which counts hidden rows as well, or -1 for a control that is not a band
// here.
int TControlBar::BandRow(const TControl* band) const {
    const Band* b = FindBand(band);
    return b ? b->row : -1;
}

int TControlBar::RowCount() const {
    SyncBands();
    return bands_.empty() ? 0 : bands_.back().row + 1;
}

void TControlBar::ArrangeBands() {
    const std::vector<int> shown = ShownRows();
    int row = -1, x = 0;
    for (const Band& b : bands_) {
        if (!b.control->Visible()) continue;
        if (b.row != row) { row = b.row; x = 0; }
        const int line = static_cast<int>(std::find(shown.begin(), shown.end(), row) - shown.begin());
        // A width set explicitly is kept; otherwise the control's natural width is used.
        const int width = b.control->ExplicitWidth() ? b.control->BoundsRectNoLayout().Width() : b.control->NaturalSize(0).cx;
        b.control->SetBounds(x + kGripWidth, line * rowSize_ + 2, width, rowSize_ - 4);
        x += kGripWidth + width + 2;
    }
    Invalidate();
    RequestLayout();
}

void TControlBar::GeometryChanged() { ArrangeBands(); }

TControl* TControlBar::BandAtGrip(int x, int y) const {
    (void)Width();  // lays out
    SyncBands();
    for (const Band& b : bands_) {
        if (!b.control->Visible()) continue;
        const TRect r = b.control->BoundsRectNoLayout();
        // The grip is the strip just left of the band, over the full row height; subtracting 2
        // from the top undoes the margin ArrangeBands added.
        if (x >= r.Left - kGripWidth && x < r.Left && y >= r.Top - 2 && y < r.Top - 2 + rowSize_) return b.control;
    }
    return nullptr;
}

void TControlBar::PlaceBand(TControl* band, int x, int y) {
    (void)Width();  // settles the bands' places before the records change
    // Taken while the moving band is still recorded, so that y is matched against the lines now on
    // screen.
    const std::vector<int> shown = ShownRows();
    auto it = std::find_if(bands_.begin(), bands_.end(), [band](const Band& b) { return b.control == band; });
    if (it == bands_.end()) return;
    Band moving = *it;
    bands_.erase(it);
    const int line = std::clamp(y / rowSize_, 0, static_cast<int>(shown.size()));
    int row;
    if (line < static_cast<int>(shown.size())) row = shown[static_cast<size_t>(line)];
    else row = bands_.empty() ? 0 : bands_.back().row + 1;
    // Before the first shown band of the row at or right of x, else after the row's last band.
    auto at = std::find_if(bands_.begin(), bands_.end(), [&](const Band& b) {
        // Stopping at the first later row puts the band at the end of its row and keeps the
        // records ordered. A row number left unused by the move is closed up by the next
        // SyncBands.
        return b.row > row ||
               (b.row == row && b.control->Visible() && b.control->BoundsRectNoLayout().Left - kGripWidth >= x);
    });
    moving.row = row;
    bands_.insert(at, moving);
    ArrangeBands();
}

// The event fires after the bands are arranged, even if the band ends up where it was. PlaceBand
// called directly raises none.
void TControlBar::UserMoveBand(TControl* band, int x, int y) {
    if (!EnabledChain() || BandRow(band) < 0) return;
    PlaceBand(band, x, y);
    rtl::Fire(OnBandMove, this, band);
}

TSize TControlBar::NaturalSize(int) const {
    // Hidden rows take no height, and an empty bar keeps the height of one row.
    return {200, std::max(static_cast<int>(ShownRows().size()), 1) * rowSize_};
}

void TControlBar::PaintTo(TBitmap& bitmap) {
    bitmap.SetSize(std::max(ClientWidth(), 0), std::max(ClientHeight(), 0));
    bitmap.Fill(color_);
    TCanvas& canvas = bitmap.Canvas();
    SyncBands();
    // Each grip: two raised lines down the row.
    for (const Band& b : bands_) {
        if (!b.control->Visible()) continue;
        const TRect r = b.control->BoundsRectNoLayout();
        for (int x : {r.Left - kGripWidth + 3, r.Left - kGripWidth + 6})
            DrawEdge(canvas, Rect(x, r.Top + 1, x + 3, r.Bottom - 1), false);
    }
}

}  // namespace plat::ui
