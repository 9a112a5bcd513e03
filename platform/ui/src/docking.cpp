// Floating and docking of control-bar bands, grip and caption drags, and the
// bar's layout as text.
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <string>

#include "plat/rtl/exceptions.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/bars.h"
#include "ui_internal.h"

namespace plat::ui {

namespace {

// Both kinds of drag, by grip and by caption, share this limit. A move counts as a click while it
// stays below 5 pixels on both axes: (4, 4) is still a click, (5, 0) is a drag.
constexpr int kDragThreshold = 5;

// Screen coordinates go through the widgets, so real pointer events (which
// report them) and code agree wherever the window manager put the windows.
TPoint ToScreen(const TControl* control, TPoint p) {
    QWidget* w = WidgetOf(control);
    if (!w) return control->ClientToScreen(p);
    const QPoint q = w->mapToGlobal(QPoint(p.X, p.Y));
    return {q.x(), q.y()};
}

TPoint FromScreen(const TControl* control, TPoint p) {
    QWidget* w = WidgetOf(control);
    if (!w) {
        // Without a widget the control's own origin on the screen is subtracted: with the origin
        // at (100, 50), the screen point (130, 60) becomes (30, 10).
        const TPoint origin = control->ClientToScreen({0, 0});
        return {p.X - origin.X, p.Y - origin.Y};
    }
    const QPoint q = w->mapFromGlobal(QPoint(p.X, p.Y));
    return {q.x(), q.y()};
}

TPoint GlobalOf(const QMouseEvent* event) {
    const QPoint q = event->globalPosition().toPoint();
    return {q.x(), q.y()};
}

// A window whose caption strip lies off every screen moves into the primary
// screen's available area, so it can always be reached again.
TPoint OntoScreen(TPoint at, TSize band) {
    // Only the caption strip is tested, since the window is dragged by it; a window whose body
    // alone is on a screen counts as out of reach. The width is at least 1 so the rectangle is
    // never empty, because an empty one intersects nothing.
    const QRect strip(at.X, at.Y, std::max(band.cx, 1), TFloatingBandWindow::kCaptionHeight);
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().intersects(strip)) return at;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return at;
    const QRect area = primary->availableGeometry();
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires. For an area from 0 to 1919 and a window 2000 wide, right + 1 - w is -80, so the
    // limit becomes 0 and the window sits at the left edge. The + 1 is there because
    // QRect::right() is the last pixel inside.
    const int w = band.cx, h = band.cy + TFloatingBandWindow::kCaptionHeight;
    return {std::clamp(at.X, area.left(), std::max(area.left(), area.right() + 1 - w)),
            std::clamp(at.Y, area.top(), std::max(area.top(), area.bottom() + 1 - h))};
}

// Compares names without regard to case, as LoadLayout matches the text's names to bands. The
// sizes are compared first because std::equal reads b for the length of a, and the cast is needed
// because std::tolower is undefined for negative values.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Declared ahead because GripEvents needs it while its body needs DockAccess, which is defined
// further down.
bool SwallowGripEvent(TControlBar* bar, bool release);

// While a grip drag runs, Escape from any window of the program cancels it.
class GripEscapeFilter : public QObject {
public:
    explicit GripEscapeFilter(TControlBar* bar) : link_(LinkOf(bar)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // The type test stands first: the cast to QKeyEvent is valid only for key events.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape ||
            !Alive(link_))
            return false;
        auto* bar = static_cast<TControlBar*>(link_->Control());
        // Escape is consumed only while the bar reports a grip drag; otherwise it goes on to
        // whichever window it was meant for.
        if (!bar->GripDragging()) return false;
        FromQt(link_, [bar] { bar->UserGripCancel(); }, false);
        return true;
    }

private:
    ViewLink link_;
};

QPointer<GripEscapeFilter> g_gripEscape;  // installed while a grip drag runs

void UnwatchGripEscape();

// Keeps at most one filter on the application: an earlier one is taken off before the new one goes
// in. The filter has no parent, so UnwatchGripEscape is what gets rid of it.
void WatchGripEscape(TControlBar* bar) {
    UnwatchGripEscape();
    if (!qApp) return;
    g_gripEscape = new GripEscapeFilter(bar);
    qApp->installEventFilter(g_gripEscape);
}

void UnwatchGripEscape() {
    if (!g_gripEscape) return;
    // Removal takes effect at once, while the deletion waits for the event loop: an Escape runs
    // eventFilter, UserGripCancel and EndGripDrag, and so arrives here from inside the very object
    // being dropped.
    if (qApp) qApp->removeEventFilter(g_gripEscape);
    g_gripEscape->deleteLater();  // it may be running right now
    g_gripEscape = nullptr;
}

// Routes the pointer on a bar's grips to its entry points.
class GripEvents : public QObject {
public:
    // The bar's widget is the parent, so the filter goes when the widget does. The bar itself is
    // reached only through the link, which is checked for each event.
    GripEvents(TControlBar* bar, QWidget* widget) : QObject(widget), link_(LinkOf(bar)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        (void)watched;
        if (!Alive(link_)) return false;
        auto* bar = static_cast<TControlBar*>(link_->Control());
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        const TPoint at = GlobalOf(me);
        if (type == QEvent::MouseButtonPress) {
            // The hit test needs the position within the widget, while the bar's entry points take
            // screen coordinates. A press with another button or outside a grip returns false, so
            // the widget handles it as usual.
            const QPoint local = me->position().toPoint();
            if (me->button() != Qt::LeftButton || !bar->BandAtGrip(local.x(), local.y())) return false;
            FromQt(link_, [&] { bar->UserGripPress(at); });
            return true;
        }
        if (!bar->GripDragging()) {
            // After Escape the moves and the release of that gesture go nowhere.
            if (!SwallowGripEvent(bar, type == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton))
                return false;
            return true;
        }
        // The release of another button during the drag is consumed but does not end it; only the
        // left button's release drops the band.
        if (type == QEvent::MouseMove) FromQt(link_, [&] { bar->UserGripDrag(at); });
        else if (me->button() == Qt::LeftButton) FromQt(link_, [&] { bar->UserGripRelease(at); });
        return true;
    }

private:
    ViewLink link_;
};

}  // namespace

void InstallGripEvents(TControlBar* bar) {
    if (QWidget* w = WidgetOf(bar)) w->installEventFilter(new GripEvents(bar, w));
}

// Private parts of the bar and its windows that the docking functions share.
struct DockAccess {
    static void FollowBand(TFloatingBandWindow* window) { window->FollowBand(); }
    static void Float(TControl* band, const TRect& screen);
    static bool Dock(TControl* band, TControlBar* bar, std::optional<TPoint> at);
    // The bar's record of a docked band, or null when the band is floating or on no control bar.
    // Callers write through the pointer, and it should be fetched again after anything that
    // rebuilds the bar's list, such as RestoreArrangement.
    static TControlBar::Band* Record(const TControl* band) {
        auto* bar = band ? dynamic_cast<TControlBar*>(band->Parent()) : nullptr;
        return bar ? bar->FindBand(band) : nullptr;
    }
    // A floating band reports its window's size. A docked one reports its recorded size, axis by
    // axis, with the current bounds standing in where nothing positive is recorded: a record of
    // 200 x 0 on bounds of 150 x 26 gives 200 x 26. A null band gives zeros.
    static TSize Undocked(const TControl* band) {
        if (!band) return {};
        if (auto* window = dynamic_cast<TFloatingBandWindow*>(band->Parent())) return window->bandSize_;
        const TControlBar::Band* record = Record(band);
        const TRect r = band->BoundsRect();
        return {record && record->undock.cx > 0 ? record->undock.cx : r.Width(),
                record && record->undock.cy > 0 ? record->undock.cy : r.Height()};
    }
    // Sets the positive parts of the undocked size.
    static void SetUndocked(TControl* band, int width, int height) {
        if (!band) return;
        if (auto* window = dynamic_cast<TFloatingBandWindow*>(band->Parent())) {
            // Zero means that the axis stays as it is, which is how SetUndockWidth and
            // SetUndockHeight each change one side: 300 x 0 on a window of 200 x 40 makes it 300 x
            // 40.
            window->SetBandSize({width > 0 ? width : window->bandSize_.cx, height > 0 ? height : window->bandSize_.cy});
        } else if (TControlBar::Band* record = Record(band)) {
            if (width > 0) record->undock.cx = width;
            if (height > 0) record->undock.cy = height;
        }
    }
    // Tells whether a pointer event belongs to a gesture already cancelled. UserGripCancel raises
    // the flag, and the left button's release, itself still swallowed, clears it, so the next
    // gesture is handled normally.
    static bool SwallowGripEvent(TControlBar* bar, bool release) {
        if (!bar->gripSwallow_) return false;
        if (release) bar->gripSwallow_ = false;
        return true;
    }
};

namespace {
bool SwallowGripEvent(TControlBar* bar, bool release) { return DockAccess::SwallowGripEvent(bar, release); }
}  // namespace

// The right and bottom edges lie outside, so two adjoining rectangles never both hold the same
// point.
static bool Inside(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

// Where a drop docks into the bar: the bar and half a row below it, for a new row.
static bool OverBar(const TControlBar* bar, TPoint p) {
    // With a client height of 52 and a row size of 26, y from 0 to 64 counts as over the bar, and
    // the last 13 pixels are the space below it.
    TRect r = bar->ClientRect();
    r.Bottom += bar->RowSize() / 2;
    return Inside(r, p);
}

// ---- TFloatingBandWindow ----

// The Qt side of a floating window: the caption strip and the filters that
// bring the pointer, the band's showing and hiding, and window moves in.
struct TFloatingBandWindow::Hooks {
    // These are QPointers because Qt may destroy the widgets or the filter on its own; they then
    // read as null instead of dangling.
    QPointer<BitmapWidget> strip;
    QPointer<QObject> bandFilter;
    QPointer<QWidget> bandWidget;
};

namespace {

// Turns pointer events on the caption strip into calls of the window's UserCaption methods. A
// release or double click may dock the band and free the window, so the window is not touched
// after such a call.
class CaptionEvents : public QObject {
public:
    CaptionEvents(TFloatingBandWindow* window, QObject* parent) : QObject(parent), link_(LinkOf(window)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        (void)watched;
        if (!Alive(link_)) return false;
        auto* window = static_cast<TFloatingBandWindow*>(link_->Control());
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseMove:
            case QEvent::MouseButtonRelease: {
                auto* me = static_cast<QMouseEvent*>(event);
                const TPoint at = GlobalOf(me);
                // Moves are sorted out before the button test because button() is NoButton for a
                // move and would fail it. They are passed on even when no button is down;
                // UserCaptionDrag ignores them unless a press started a drag.
                if (event->type() == QEvent::MouseMove) FromQt(link_, [&] { window->UserCaptionDrag(at); });
                else if (me->button() != Qt::LeftButton) return true;
                else if (event->type() == QEvent::MouseButtonPress) FromQt(link_, [&] { window->UserCaptionPress(at); });
                else FromQt(link_, [&] { window->UserCaptionRelease(at); });
                return true;
            }
            case QEvent::MouseButtonDblClick:
                FromQt(link_, [&] { window->UserCaptionDblClick(); });
                return true;
            default:
                return false;
        }
    }

private:
    ViewLink link_;
};

// On the band's widget: our Visible pushes show and hide to it, and the window follows.
class BandVisibilityEvents : public QObject {
public:
    BandVisibilityEvents(TFloatingBandWindow* window, QObject* parent) : QObject(parent), link_(LinkOf(window)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        (void)watched;
        // These two events report the band's own showing and hiding, not the one that comes from
        // its window being shown or hidden, so the window following the band does not set off a
        // further round.
        if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) && Alive(link_)) {
            auto* window = static_cast<TFloatingBandWindow*>(link_->Control());
            FromQt(link_, [&] { DockAccess::FollowBand(window); }, false);
        }
        // The filter only watches; the band's widget still gets the event.
        return false;
    }

private:
    ViewLink link_;
};

}  // namespace

// Builds an empty window: the band is not moved in here. DockAccess::Float must follow with
// SetParent, SetBandSize, MoveTo, WatchBand and FollowBand, in that order.
TFloatingBandWindow::TFloatingBandWindow(TCustomForm* owner, TControlBar* bar, TControl* band)
    : TCustomForm(owner), band_(band), bar_(bar) {
    neverActive_ = true;
    borderStyle_ = bsToolWindow;
    caption_ = band->Caption();
    hooks_ = std::make_unique<Hooks>();
    QWidget* w = WidgetOf(this);
    // Qt then shows the window without activating it, so a band that floats does not take
    // activation from the form in use.
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* strip = new BitmapWidget();
    strip->setParent(w);
    strip->control = this;
    strip->paint = [this](TBitmap& bitmap) { PaintCaption(bitmap); };
    strip->installEventFilter(new CaptionEvents(this, strip));
    strip->show();
    hooks_->strip = strip;
    // Both pointers are plain ones; these notifications let Notification clear them when the band
    // or the bar is freed first.
    band->FreeNotification(this);
    if (bar) bar->FreeNotification(this);
    // The close button hides the band, which hides the window; nothing is freed.
    OnClose = [this](TObject*, TCloseAction& action) {
        action = caNone;
        if (band_) band_->SetVisible(false);
    };
    SyncView();
}

TFloatingBandWindow::~TFloatingBandWindow() {
    ReleaseBand();
    // The strip is a child of the form's widget and can outlive this body, while its control and
    // paint callback both refer to this window. Clearing them keeps a late paint from reaching a
    // destroyed object.
    if (hooks_->strip) {
        hooks_->strip->control = nullptr;
        hooks_->strip->paint = nullptr;
    }
}

void TFloatingBandWindow::WatchBand() {
    QWidget* bw = WidgetOf(band_);
    // A filter already in place is kept, so a second call does not make the window follow each
    // change twice.
    if (!bw || hooks_->bandFilter) return;
    hooks_->bandWidget = bw;
    // The filter's parent is this window's widget although it is installed on the band's. The
    // band's widget lives on after docking, so ReleaseBand has to take the filter off.
    hooks_->bandFilter = new BandVisibilityEvents(this, WidgetOf(this));
    bw->installEventFilter(hooks_->bandFilter);
}

// Cuts all ties to the band without freeing it, so it can move to a bar. Afterwards band_ is null,
// and the methods that need a band return early or fall back. A second call does no harm.
void TFloatingBandWindow::ReleaseBand() {
    if (hooks_->bandWidget && hooks_->bandFilter) hooks_->bandWidget->removeEventFilter(hooks_->bandFilter);
    delete hooks_->bandFilter.data();
    hooks_->bandWidget = nullptr;
    if (band_) {
        band_->RemoveFreeNotification(this);
        RemoveFreeNotification(band_);
        band_ = nullptr;
    }
}

void TFloatingBandWindow::Notification(TComponent* component, rtl::TOperation operation) {
    TCustomForm::Notification(component, operation);
    if (operation != rtl::opRemove) return;
    // Without its bar the window goes on floating, but a drop or double click no longer finds
    // anywhere to dock.
    if (component == bar_) bar_ = nullptr;
    if (component == band_) {
        // The band died while floating: the empty window goes too.
        band_ = nullptr;
        hooks_->bandWidget = nullptr;
        // The window leaves the bar's list before it is hidden and released, so the bar does not
        // list a window without a band. When the window is itself being destroyed, the hide and
        // release are skipped, as its end is already under way.
        if (bar_) bar_->ForgetWindow(this);
        if (!Destroying()) {
            SetVisible(false);
            Release();
        }
    }
}

void TFloatingBandWindow::SetBandSize(TSize size) {
    size.cx = std::max(size.cx, 1);
    size.cy = std::max(size.cy, 1);
    bandSize_ = size;
    // The limits from the last call pin the old size and would hold SetBounds to it, so they are
    // lifted first. The new ones then give the same minimum and maximum, and the user cannot
    // resize the window.
    SetConstraints({});
    SetBounds(Left(), Top(), size.cx, size.cy + kCaptionHeight);
    SetConstraints({size.cx, size.cy + kCaptionHeight, size.cx, size.cy + kCaptionHeight});
    if (band_) band_->SetBounds(0, kCaptionHeight, size.cx, size.cy);
    if (hooks_->strip) {
        hooks_->strip->setGeometry(0, 0, size.cx, kCaptionHeight);
        hooks_->strip->update();
    }
}

void TFloatingBandWindow::MoveTo(TPoint screen) {
    SetBounds(screen.X, screen.Y, width_, height_);
    if (QWidget* w = WidgetOf(this)) w->move(screen.X, screen.Y);
}

// Brings the window's title and visibility in line with the band's. Float calls it once to show
// the finished window, and later the visibility filter does, which is also how the close button
// comes to hide the window.
void TFloatingBandWindow::FollowBand() {
    if (!band_) return;
    SetCaption(band_->Caption());
    if (QWidget* w = WidgetOf(this)) w->setWindowTitle(ToQt(DisplayCaption(caption_)));
    if (band_->Visible() != Visible()) SetVisible(band_->Visible());
}

void TFloatingBandWindow::UserCaptionPress(TPoint screen) {
    if (!EnabledChain() || !Visible() || !band_) return;
    captionDrag_ = true;
    captionPress_ = screen;
    // The pointer's distance from the window's corner, kept for the whole drag. With the window at
    // (300, 200) and a press at (340, 206) it is (40, 6); dragging to (400, 300) then puts the
    // window at (360, 294).
    captionGrab_ = {screen.X - Left(), screen.Y - Top()};
}

void TFloatingBandWindow::UserCaptionDrag(TPoint screen) {
    if (!captionDrag_) return;
    // The window follows from the first pixel, with no threshold; UserCaptionRelease puts it back
    // if the move turns out to be a click.
    MoveTo({screen.X - captionGrab_.X, screen.Y - captionGrab_.Y});
}

void TFloatingBandWindow::UserCaptionRelease(TPoint screen) {
    if (!captionDrag_) return;
    captionDrag_ = false;
    // A click without a move leaves the window alone, even over the bar.
    if (std::abs(screen.X - captionPress_.X) < kDragThreshold && std::abs(screen.Y - captionPress_.Y) < kDragThreshold) {
        // The press point less the grab distance is the position before the drag, which undoes the
        // few pixels the window has followed.
        MoveTo({captionPress_.X - captionGrab_.X, captionPress_.Y - captionGrab_.Y});
        return;
    }
    MoveTo({screen.X - captionGrab_.X, screen.Y - captionGrab_.Y});
    TControlBar* bar = bar_;
    if (!bar || !band_ || !bar->Showing() || !bar->EnabledChain()) return;
    // The pointer, not the window's rectangle, decides whether the drop is over the bar. The grab
    // distance then only shifts the column: a pointer at x 120 in the bar with a grab of 40 docks
    // the band at 80.
    const TPoint p = FromScreen(bar, screen);
    // Over the bar, the band docks with its grip where the window's left edge is.
    if (OverBar(bar, p)) ManualDock(band_, bar, TPoint{p.X - captionGrab_.X, p.Y});  // frees this
}

void TFloatingBandWindow::UserCaptionDblClick() {
    // Ends the drag so that the release following the double click finds none and does nothing.
    captionDrag_ = false;
    if (!EnabledChain() || !Visible() || !band_ || !bar_) return;
    ManualDock(band_, bar_, dockedAt_);  // frees this
}

void TFloatingBandWindow::PaintCaption(TBitmap& bitmap) {
    bitmap.SetSize(std::max(bandSize_.cx, 1), kCaptionHeight);
    bitmap.Fill(clHighlight);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font().Assign(font_);
    canvas.Font().SetColor(clHighlightText);
    canvas.Brush().Style = bsClear;
    const UString text = DisplayCaption(band_ ? band_->Caption() : caption_);
    // The text is clipped 2 pixels in from either side and starts at 3, so a long caption is cut
    // off before the edge. Half the spare height above it centres it vertically.
    canvas.TextRect(Rect(2, 0, bitmap.Width() - 2, kCaptionHeight), 3, (kCaptionHeight - canvas.TextHeight(text)) / 2,
                    text);
}

// ---- Floating and docking ----

void DockAccess::Float(TControl* band, const TRect& screen) {
    // An empty rectangle, such as a grip drop passes, gives only a place. The size then stays as
    // it is for a floating band, or comes from the undocked size of a docked one.
    const bool sized = screen.Width() > 0 && screen.Height() > 0;
    if (auto* window = dynamic_cast<TFloatingBandWindow*>(band->Parent())) {
        if (sized) window->SetBandSize({screen.Width(), screen.Height()});
        window->MoveTo(OntoScreen({screen.Left, screen.Top}, window->bandSize_));
        return;
    }
    auto* bar = dynamic_cast<TControlBar*>(band->Parent());
    if (!bar) throw rtl::EInvalidOperation(u"Only a band of a control bar can float");
    // The form owns the new window, so it has to exist. Both exceptions are thrown before anything
    // has changed, leaving the band docked as it was.
    TCustomForm* form = bar->ParentForm();
    if (!form) throw rtl::EInvalidOperation(u"The control bar is on no form");
    const TControlBar::Band* record = bar->FindBand(band);
    const TRect bounds = band->BoundsRect();
    TSize size{record->undock.cx > 0 ? record->undock.cx : bounds.Width(),
               record->undock.cy > 0 ? record->undock.cy : bounds.Height()};
    if (sized) size = {screen.Width(), screen.Height()};
    auto* window = new TFloatingBandWindow(form, bar, band);
    // Taken before SetParent changes the bounds, and measured from the grip's left edge as
    // PlaceBand expects, so a double click on the caption can return the band here. A hidden band
    // records no place.
    if (band->Visible()) window->dockedAt_ = TPoint{bounds.Left - TControlBar::kGripWidth, bounds.Top};
    bar->floating_.push_back(window);
    // The bar keeps a plain pointer to the window and learns through this when the window is
    // freed.
    window->FreeNotification(bar);
    band->SetParent(window);
    // Comes after SetParent because it also places the band below the caption, in the window's
    // coordinates.
    window->SetBandSize(size);
    window->MoveTo(OntoScreen({screen.Left, screen.Top}, window->bandSize_));
    // Only now, so the band's move to the window shows nothing early.
    window->WatchBand();
    // Closes the gap the band left in its row. FollowBand comes last, so a visible band's window
    // appears once, already sized and placed.
    bar->ArrangeBands();
    window->FollowBand();
}

bool DockAccess::Dock(TControl* band, TControlBar* bar, std::optional<TPoint> at) {
    if (!band || !bar) return false;
    // A band already on this bar is only moved, and only if a position is given; that also counts
    // as success.
    if (band->Parent() == static_cast<TWinControl*>(bar)) {
        if (at) bar->PlaceBand(band, at->X, at->Y);
        return true;
    }
    // Starts with nothing known: a zero undocked size makes Undocked fall back to the bounds, and
    // no floating position is set.
    TControlBar::Band old{band, 0, {0, 0}, std::nullopt};
    auto* window = dynamic_cast<TFloatingBandWindow*>(band->Parent());
    if (window) {
        // The window's size and position are saved before it goes, so the band's new record on the
        // bar still has them for the next float and for SaveLayout.
        old.undock = window->bandSize_;
        old.floatAt = TPoint{window->Left(), window->Top()};
        if (window->bar_) window->bar_->ForgetWindow(window);
        // Done before SetParent, so that whatever the move does to the band no longer reaches the
        // window about to go.
        window->ReleaseBand();
    } else if (const TControlBar::Band* record = Record(band)) {
        // Copied by value: the band comes from another bar, and that bar's record need not survive
        // the change of parent.
        old = *record;
    }
    band->SetParent(bar);
    if (TControlBar::Band* record = bar->FindBand(band)) {
        record->undock = old.undock;
        record->floatAt = old.floatAt;
    }
    if (at) bar->PlaceBand(band, at->X, at->Y);
    else bar->ArrangeBands();
    // The window goes last, once the band no longer sits in it. Callers that run inside the
    // window, such as its caption handlers, must not use it after this call.
    if (window && !window->Destroying()) {
        window->SetVisible(false);
        window->Free();
    }
    return true;
}

bool Floating(const TControl* band) { return band && dynamic_cast<TFloatingBandWindow*>(band->Parent()); }

TWinControl* HostDockSite(const TControl* band) {
    if (!band) return nullptr;
    if (auto* window = dynamic_cast<TFloatingBandWindow*>(band->Parent())) return window;
    if (auto* bar = dynamic_cast<TControlBar*>(band->Parent())) return bar;
    return nullptr;
}

void ManualFloat(TControl* band, const TRect& screen) {
    if (band) DockAccess::Float(band, screen);
}

bool ManualDock(TControl* band, TControlBar* bar, std::optional<TPoint> at) { return DockAccess::Dock(band, bar, at); }

int UndockWidth(const TControl* band) { return DockAccess::Undocked(band).cx; }
int UndockHeight(const TControl* band) { return DockAccess::Undocked(band).cy; }
void SetUndockWidth(TControl* band, int width) { DockAccess::SetUndocked(band, width, 0); }
void SetUndockHeight(TControl* band, int height) { DockAccess::SetUndocked(band, 0, height); }

// ---- The bar's side ----

void TControlBar::Notification(TComponent* component, rtl::TOperation operation) {
    TWinControl::Notification(component, operation);
    // Catches a window that is freed without ForgetWindow, so floating_ keeps no dead pointer.
    if (operation == rtl::opRemove) std::erase(floating_, component);
}

void TControlBar::ForgetWindow(TFloatingBandWindow* window) { std::erase(floating_, window); }

std::vector<TControl*> TControlBar::FloatingBands() const {
    std::vector<TControl*> bands;
    for (TFloatingBandWindow* window : floating_)
        if (window->Band()) bands.push_back(window->Band());
    return bands;
}

// Lists the docked bands in order with their rows. The pointers may go stale while a drag holds
// the list, so they serve only for comparison, as in RestoreArrangement.
TControlBar::Arrangement TControlBar::CurrentArrangement() const {
    SyncBands();
    Arrangement arrangement;
    for (const Band& b : bands_) arrangement.emplace_back(b.control, b.row);
    return arrangement;
}

void TControlBar::RestoreArrangement(const Arrangement& arrangement) {
    SyncBands();
    std::vector<Band> restored;
    for (const auto& entry : arrangement) {
        // By pointer only: a band that left meanwhile is skipped, never touched.
        const auto* control = entry.first;
        auto it = std::find_if(bands_.begin(), bands_.end(), [control](const Band& b) { return b.control == control; });
        if (it == bands_.end()) continue;
        // Starts from the current record and replaces just the row, so an undocked size or
        // floating position changed since the snapshot is kept.
        Band b = *it;
        b.row = entry.second;
        restored.push_back(b);
    }
    // Bands that joined meanwhile stay on the last row.
    const int last = restored.empty() ? 0 : restored.back().row;
    for (const Band& b : bands_)
        if (std::none_of(restored.begin(), restored.end(), [&](const Band& r) { return r.control == b.control; })) {
            restored.push_back(b);
            restored.back().row = last;
        }
    bands_ = std::move(restored);
    ArrangeBands();
}

// Clears the drag but leaves gripPress_ and gripOffset_ alone, because UserGripRelease still reads
// them afterwards. The swallow flag is also left to the callers, which need different values.
void TControlBar::EndGripDrag() {
    gripBand_ = nullptr;
    gripMoving_ = false;
    gripHome_.clear();
    UnwatchGripEscape();
    if (QWidget* w = WidgetOf(this)) {
        if (cursor_ == crDefault) w->unsetCursor();
        else w->setCursor(CursorOf(cursor_));
    }
}

void TControlBar::UserGripPress(TPoint screen) {
    // A press while a drag is still recorded means its release never came; the old drag is dropped
    // without moving its band any further.
    if (gripBand_) EndGripDrag();
    gripSwallow_ = false;
    if (!EnabledChain() || !Showing()) return;
    const TPoint p = FromScreen(this, screen);
    TControl* band = BandAtGrip(p.X, p.Y);
    if (!band) return;
    const TRect r = band->BoundsRect();
    gripBand_ = band;
    gripPress_ = screen;
    // Measured from the grip's left edge. A press at x 14 on a grip starting at 10 gives 4, so a
    // pointer later at 214 places the band at 210. Placing uses only the X part; for Y the pointer
    // itself picks the row.
    gripOffset_ = {p.X - (r.Left - kGripWidth), p.Y - r.Top};
    gripHome_ = CurrentArrangement();
    WatchGripEscape(this);
}

// Each move places the band afresh from the arrangement at the press, so the
// rules see the same neighbours as at the release and the band never hops
// back and forth between two places.
void TControlBar::UserGripDrag(TPoint screen) {
    if (!gripBand_ || !FindBand(gripBand_)) return;  // the band may have gone or floated meanwhile
    // The threshold is tested only until it is first passed; after that the band keeps following,
    // even back near the press.
    if (!gripMoving_) {
        if (std::abs(screen.X - gripPress_.X) < kDragThreshold && std::abs(screen.Y - gripPress_.Y) < kDragThreshold)
            return;
        gripMoving_ = true;
        if (QWidget* w = WidgetOf(this)) w->setCursor(Qt::SizeAllCursor);
    }
    RestoreArrangement(gripHome_);
    const TPoint p = FromScreen(this, screen);
    // Off the bar the band shows where it was until the release floats it.
    if (EnabledChain() && OverBar(this, p)) PlaceBand(gripBand_, p.X - gripOffset_.X, p.Y);
}

void TControlBar::UserGripRelease(TPoint screen) {
    TControl* band = gripBand_;
    // Moved out first because EndGripDrag clears gripHome_, and the arrangement is still needed
    // below.
    const Arrangement home = std::move(gripHome_);
    EndGripDrag();
    gripSwallow_ = false;
    // The band may have gone or moved away during the drag.
    if (!band || !FindBand(band)) return;
    // Undoes the preview from the drag. A drop that ends near the press therefore leaves the band
    // where it began, even if it wandered far in between.
    RestoreArrangement(home);
    if (!EnabledChain()) return;
    if (std::abs(screen.X - gripPress_.X) < kDragThreshold && std::abs(screen.Y - gripPress_.Y) < kDragThreshold) return;
    const TPoint p = FromScreen(this, screen);
    if (!OverBar(this, p)) {
        ManualFloat(band, Bounds(screen.X, screen.Y, 0, 0));
        return;
    }
    // OnBandMove fires only when a row or the order differs from before, so a drop that lands in
    // the same slot is silent. A drop that floats the band has returned above without it.
    const Arrangement before = CurrentArrangement();
    PlaceBand(band, p.X - gripOffset_.X, p.Y);
    if (CurrentArrangement() != before) rtl::Fire(OnBandMove, this, band);
}

void TControlBar::UserGripCancel() {
    if (!gripBand_) return;
    const Arrangement home = std::move(gripHome_);
    EndGripDrag();
    // The button is still down at this point, so the rest of the gesture has to be ignored until
    // its release.
    gripSwallow_ = true;
    RestoreArrangement(home);
}

// ---- Layout text ----

namespace {

// One parsed line, for example "Tools docked visible=1 row=0 order=1 width=200 height=26": the
// name, the state word and the numbers by key.
struct LayoutLine {
    std::string name;
    bool floating = false;
    std::map<std::string, int> values;
};

// The whole text must be a number, so an empty text, "12x" and "+5" fail. The limit of a million
// either way keeps later sums, such as LoadLayout's new row numbers, well clear of overflow.
bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= -1000000 && value <= 1000000;
}

// One line, or false when it is malformed.
bool ParseLine(const std::string& line, LayoutLine& out) {
    // Splits at blanks, tabs and carriage returns, so text with CRLF line ends parses too.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    if (words.size() < 2 || (words[1] != "docked" && words[1] != "floating")) return false;
    out.name = words[0];
    out.floating = words[1] == "floating";
    for (size_t w = 2; w < words.size(); ++w) {
        // "row=2" becomes key row with value 2. A word without a key or a key given twice spoils
        // the whole line, while an unknown key with a valid number is accepted and has no effect.
        const size_t eq = words[w].find('=');
        if (eq == std::string::npos || eq == 0) return false;
        const std::string key = words[w].substr(0, eq);
        int value = 0;
        if (!ParseInt(words[w].substr(eq + 1), value) || out.values.count(key)) return false;
        out.values[key] = value;
    }
    auto has = [&](const char* key) { return out.values.count(key) > 0; };
    // The check with has comes first because operator[] would add a missing key with the value 0
    // and make it look present.
    if (!has("visible") || (out.values["visible"] != 0 && out.values["visible"] != 1)) return false;
    if (has("left") != has("top")) return false;
    for (const char* key : {"width", "height"})
        if (has(key) && (out.values[key] < 1 || out.values[key] > 32767)) return false;
    // Only a docked line needs a row and an order, neither of them negative; a floating line may
    // leave them out.
    if (!out.floating && (!has("row") || !has("order") || out.values["row"] < 0 || out.values["order"] < 0))
        return false;
    return true;
}

}  // namespace

UString TControlBar::SaveLayout() const {
    SyncBands();
    std::string text;
    auto visible = [&](const TControl* band) { text += band->Visible() ? " visible=1" : " visible=0"; };
    // Starting at -1 makes the first band begin a new row, which resets the order count.
    int row = -1, order = 0;
    for (const Band& b : bands_) {
        if (b.row != row) { row = b.row; order = 0; }
        // A band without a name cannot be found again and gets no line, but still uses up an order
        // number: with an unnamed band in the middle, its neighbours are saved as 0 and 2.
        if (b.control->Name().empty()) { ++order; continue; }
        text += b.control->Name() + " docked";
        visible(b.control);
        text += " row=" + std::to_string(b.row) + " order=" + std::to_string(order++);
        if (b.floatAt) text += " left=" + std::to_string(b.floatAt->X) + " top=" + std::to_string(b.floatAt->Y);
        text += " width=" + std::to_string(UndockWidth(b.control)) + " height=" + std::to_string(UndockHeight(b.control));
        text += "\n";
    }
    for (const TFloatingBandWindow* window : floating_) {
        const TControl* band = window->Band();
        if (!band || band->Name().empty()) continue;
        text += band->Name() + " floating";
        visible(band);
        text += " left=" + std::to_string(window->Left()) + " top=" + std::to_string(window->Top());
        text += " width=" + std::to_string(window->bandSize_.cx) + " height=" + std::to_string(window->bandSize_.cy);
        text += "\n";
    }
    return rtl::FromUtf8(text);
}

int TControlBar::LoadLayout(const UString& text) {
    SyncBands();
    // Only bands docked on this bar or floating from it can be matched; a line naming something
    // else is ignored.
    std::vector<TControl*> known;
    for (const Band& b : bands_) known.push_back(b.control);
    for (TControl* band : FloatingBands()) known.push_back(band);

    struct Entry {
        TControl* band;
        LayoutLine line;
    };
    std::vector<Entry> entries;
    const std::string utf8 = rtl::ToUtf8(text);
    size_t start = 0;
    // The test is <= so that text without a final newline still has its last line read. After a
    // final newline, one empty line is tried and rejected, and then start passes the size.
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos) end = utf8.size();
        LayoutLine line;
        if (ParseLine(utf8.substr(start, end - start), line)) {
            auto band = std::find_if(known.begin(), known.end(), [&](TControl* c) { return SameName(c->Name(), line.name); });
            // The first valid line for a band wins; later ones with the same name, in whatever
            // case, are dropped.
            const bool repeated = std::any_of(entries.begin(), entries.end(),
                                              [&](const Entry& e) { return SameName(e.line.name, line.name); });
            if (band != known.end() && !repeated) entries.push_back({*band, line});
        }
        start = end + 1;
    }

    // Counts the bands whose line was applied. Text with no usable line gives 0, though the bar is
    // still arranged at the end.
    int applied = 0;
    for (Entry& e : entries) {
        auto& v = e.line.values;
        const bool placed = v.count("left") > 0;
        if (e.line.floating && !ParentForm()) continue;  // nothing to float over
        if (e.line.floating) {
            // Shown or hidden first, so a hidden band's window never flashes up.
            e.band->SetVisible(v["visible"] != 0);
            // Without a saved position the band stays where it is on the screen: at its window's
            // corner if it floats, or at its docked place if not.
            const TPoint at = placed ? TPoint{v["left"], v["top"]}
                                     : (Floating(e.band) ? TPoint{HostDockSite(e.band)->Left(), HostDockSite(e.band)->Top()}
                                                         : ToScreen(e.band, {0, 0}));
            ManualFloat(e.band, Bounds(at.X, at.Y, v.count("width") ? v["width"] : 0, v.count("height") ? v["height"] : 0));
            // Float ignores a size with one side zero, so a line giving only width=300 has changed
            // nothing yet; the single side is set here and the other kept.
            if (!v.count("width") || !v.count("height")) {
                if (v.count("width")) SetUndockWidth(e.band, v["width"]);
                if (v.count("height")) SetUndockHeight(e.band, v["height"]);
            }
        } else {
            // Docking comes before the visibility, unlike above: on a floating band, setting
            // Visible first would show or hide a window that is about to go.
            ManualDock(e.band, this);
            e.band->SetVisible(v["visible"] != 0);
            if (v.count("width")) SetUndockWidth(e.band, v["width"]);
            if (v.count("height")) SetUndockHeight(e.band, v["height"]);
            if (placed)
                if (Band* record = FindBand(e.band)) record->floatAt = TPoint{v["left"], v["top"]};
        }
        ++applied;
    }

    // The listed docked bands take their rows and order; the others follow below.
    std::vector<const Entry*> docked;
    for (const Entry& e : entries)
        if (!e.line.floating) docked.push_back(&e);
    // The sort is stable, so bands given the same row and order keep the sequence of their lines.
    std::stable_sort(docked.begin(), docked.end(), [](const Entry* a, const Entry* b) {
        const int ra = a->line.values.at("row"), rb = b->line.values.at("row");
        return ra != rb ? ra < rb : a->line.values.at("order") < b->line.values.at("order");
    });
    SyncBands();
    std::vector<Band> rows;
    // With no docked band listed it stays -1, and the remaining bands keep their rows, as -1 + 1 +
    // row is the row itself.
    int lastRow = -1;
    for (const Entry* e : docked)
        if (Band* record = FindBand(e->band)) {
            Band b = *record;
            b.row = e->line.values.at("row");
            lastRow = std::max(lastRow, b.row);
            rows.push_back(b);
        }
    for (const Band& b : bands_)
        if (std::none_of(rows.begin(), rows.end(), [&](const Band& r) { return r.control == b.control; })) {
            Band moved = b;
            // Unlisted bands move below the listed ones but keep their rows relative to each
            // other: with a last listed row of 2, a band on row 1 goes to row 4.
            moved.row = lastRow + 1 + b.row;
            rows.push_back(moved);
        }
    bands_ = std::move(rows);
    ArrangeBands();
    return applied;
}

}  // namespace plat::ui
