/*
 * Runs a pair of scroll bars laid over the edges of a host widget. The range, page and position
 * are kept in the state array, and Push copies them to the Qt bars. User actions travel the other
 * way: Qt's signals become Win32 scroll codes and reach the handler through Report, and the stored
 * position changes only when Set or SetPos is called in answer. The host widget carries the
 * address of its ScrollBars object in a property, through which ScrollBarsOf finds it.
 */
#include "scrollbars.h"

#include <QEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

#include "ui_internal.h"

namespace plat::ui {

namespace {
constexpr const char* kProperty = "platScrollBars";

int CodeOf(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
        case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
        case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
        case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
        case QAbstractSlider::SliderToMinimum: return SB_TOP;
        case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
        default: return -1;  // thumb moves come through sliderMoved
    }
}

QAbstractSlider::SliderAction ActionOf(int code) {
    switch (code) {
        case SB_LINEUP: return QAbstractSlider::SliderSingleStepSub;
        case SB_LINEDOWN: return QAbstractSlider::SliderSingleStepAdd;
        case SB_PAGEUP: return QAbstractSlider::SliderPageStepSub;
        case SB_PAGEDOWN: return QAbstractSlider::SliderPageStepAdd;
        case SB_TOP: return QAbstractSlider::SliderToMinimum;
        case SB_BOTTOM: return QAbstractSlider::SliderToMaximum;
        default: return QAbstractSlider::SliderNoAction;
    }
}
}  // namespace

// The host is the QObject parent of this object and of both bars, so all of them are deleted with
// it.
ScrollBars::ScrollBars(TControl* control, QWidget* host, Handler handler)
    : QObject(host), link_(LinkOf(control)), host_(host), handler_(std::move(handler)) {
    for (int bar : {SB_HORZ, SB_VERT}) {
        auto* b = new QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, host);
        b->setTracking(false);  // the value is ours; the thumb follows the pointer alone
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
        b->installEventFilter(this);
        bars_[Index(bar)] = b;
        QObject::connect(b, &QAbstractSlider::actionTriggered, this, [this, bar](int action) { Action(bar, action); });
        QObject::connect(b, &QAbstractSlider::sliderMoved, this, [this, bar](int pos) {
            // Stored before the report, so a handler that calls Get sees where the thumb is now.
            state_[Index(bar)].info.TrackPos = pos;
            Report(bar, SB_THUMBTRACK, pos);
        });
        QObject::connect(b, &QAbstractSlider::sliderReleased, this, [this, bar] { Released(bar); });
    }
    host->installEventFilter(this);
}

QScrollBar* ScrollBars::Bar(int bar) const { return bars_[Index(bar)]; }

bool ScrollBars::Set(int bar, int min, int max, int page, int pos) {
    State& st = state_[Index(bar)];
    const bool wasShown = st.shown;
    max = std::max(max, min);
    page = std::clamp(page, 0, max - min + 1);
    st.info.Min = min;
    st.info.Max = max;
    st.info.Page = page;
    // The last position shows the last full page: a range of 0 to 99 with page 10 allows 0 to 90.
    // Page 0 takes nothing off, so there the limit is 99.
    st.info.Pos = std::clamp(pos, min, std::max(min, max - std::max(page - 1, 0)));
    // During a drag TrackPos keeps following the pointer and is not overwritten by the new
    // position.
    if (!bars_[Index(bar)] || !bars_[Index(bar)]->isSliderDown()) st.info.TrackPos = st.info.Pos;
    // A page that covers the whole range needs no bar: 0 to 9 with page 10 hides it, with page 9
    // it shows. With page 0 it shows whenever max is above min.
    st.shown = max > min && (page == 0 || page < max - min + 1);
    Push(bar);
    // The length of each bar depends on whether the other is shown, so both are placed again when
    // one appears or goes.
    if (wasShown != st.shown) Place();
    return wasShown != st.shown;
}

bool ScrollBars::SetPos(int bar, int pos) {
    const TScrollInfo& i = state_[Index(bar)].info;
    return Set(bar, i.Min, i.Max, i.Page, pos);
}

TScrollInfo ScrollBars::Get(int bar) const { return state_[Index(bar)].info; }

void ScrollBars::Push(int bar) {
    QScrollBar* b = bars_[Index(bar)];
    if (!b) return;
    const State& st = state_[Index(bar)];
    QSignalBlocker block(b);
    // Qt's maximum is the last reachable position, not the end of the range: 0 to 99 with page 10
    // gives 90. Page 0 counts as 1 here and gives 99.
    b->setRange(st.info.Min, std::max(st.info.Min, st.info.Max - std::max(st.info.Page, 1) + 1));
    b->setPageStep(std::max(st.info.Page, 1));
    b->setSingleStep(1);
    // A dragged thumb stays under the pointer until it is let go.
    if (!b->isSliderDown()) b->setValue(st.info.Pos);
    b->setVisible(st.shown);
}

// With only the vertical bar shown, a host of 100 by 80 leaves 83 by 80; a host smaller than a bar
// gives 0, not a negative size.
TRect ScrollBars::Client(int width, int height) const {
    return Rect(0, 0, std::max(0, width - (Shown(SB_VERT) ? kExtent : 0)),
                std::max(0, height - (Shown(SB_HORZ) ? kExtent : 0)));
}

void ScrollBars::Place() {
    if (!host_) return;
    const int w = host_->width(), h = host_->height();
    const bool horz = Shown(SB_HORZ), vert = Shown(SB_VERT);
    // When both bars are shown each stops kExtent short of the corner, so they do not overlap.
    if (QScrollBar* b = bars_[Index(SB_VERT)]) b->setGeometry(w - kExtent, 0, kExtent, std::max(0, h - (horz ? kExtent : 0)));
    if (QScrollBar* b = bars_[Index(SB_HORZ)]) b->setGeometry(0, h - kExtent, std::max(0, w - (vert ? kExtent : 0)), kExtent);
    // Child widgets created later would otherwise lie above the bars.
    for (QScrollBar* b : bars_)
        if (b && b->isVisible()) b->raise();
}

bool ScrollBars::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) {
        Place();
        return false;
    }
    // A turn over a bar is the control's: the bar must not move by itself.
    if (event->type() == QEvent::Wheel) {
        auto* we = static_cast<QWheelEvent*>(event);
        auto* bar = qobject_cast<QWidget*>(watched);
        if (!bar || !host_ || !Alive(link_)) return true;
        // The host is watched too; for it the mapping leaves the point unchanged.
        const QPoint p = bar->mapTo(host_, we->position().toPoint());
        // A sideways turn counts only when there is no vertical one.
        const int delta = we->angleDelta().y() != 0 ? we->angleDelta().y() : we->angleDelta().x();
        TControl* control = link_->Control();
        FromQt(link_, [&] { control->UserMouseWheel(ShiftOf(we->modifiers(), we->buttons()), delta, p.x(), p.y()); });
        return true;
    }
    // The release of a line or page part ends the scroll (a thumb ends with sliderReleased).
    if (event->type() == QEvent::MouseButtonRelease)
        for (int bar : {SB_HORZ, SB_VERT})
            if (watched == bars_[Index(bar)] && !bars_[Index(bar)]->isSliderDown()) Report(bar, SB_ENDSCROLL, 0);
    return false;
}

void ScrollBars::Report(int bar, int code, int pos) {
    if (!Alive(link_) || !handler_) return;
    // The copy keeps the function alive during the call even if the handler destroys this object.
    Handler handler = handler_;
    FromQt(link_, [&] { handler(bar, code, pos); });
}

void ScrollBars::Action(int bar, int action) {
    const int code = CodeOf(action);
    if (code < 0) return;
    QScrollBar* b = bars_[Index(bar)];
    // The bar moves only when the control sets a new position.
    if (b) b->setSliderPosition(b->value());
    Report(bar, code, 0);
}

void ScrollBars::Released(int bar) {
    QScrollBar* b = bars_[Index(bar)];
    // Read before the reports, because the handler may set a new position. After SB_THUMBPOSITION
    // the tracking position returns to the stored one and Push moves the thumb there, so a thumb
    // whose move the handler did not accept jumps back.
    const int pos = b ? b->sliderPosition() : 0;
    Report(bar, SB_THUMBPOSITION, pos);
    state_[Index(bar)].info.TrackPos = state_[Index(bar)].info.Pos;
    Push(bar);
    Report(bar, SB_ENDSCROLL, 0);
}

bool ScrollBars::UserAction(int bar, int code, int pos) {
    // The guarded pointer turns null if a handler deletes the bar; the thumb branch tests it
    // before letting go.
    QPointer<QScrollBar> b = bars_[Index(bar)];
    if (!b || !Shown(bar)) return false;
    switch (code) {
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // Qt emits sliderMoved only while the slider is held down.
            if (!b->isSliderDown()) b->setSliderDown(true);
            const int target = std::clamp(pos, b->minimum(), b->maximum());
            // Qt emits nothing for an unchanged position, so this track step is reported by hand.
            if (b->sliderPosition() == target) {
                state_[Index(bar)].info.TrackPos = target;
                Report(bar, SB_THUMBTRACK, target);
            } else {
                b->setSliderPosition(target);  // sliderMoved: SB_THUMBTRACK
            }
            if (code == SB_THUMBPOSITION && b) b->setSliderDown(false);  // sliderReleased
            return true;
        }
        default: {
            const auto action = ActionOf(code);
            if (action == QAbstractSlider::SliderNoAction) return false;
            b->triggerAction(action);
            Report(bar, SB_ENDSCROLL, 0);
            return true;
        }
    }
}

ScrollBars* ScrollBarsOf(const TControl* control) {
    QWidget* w = WidgetOf(control);
    // A widget without the property yields 0, which becomes null.
    return w ? reinterpret_cast<ScrollBars*>(w->property(kProperty).value<quintptr>()) : nullptr;
}

ScrollBars* EnsureScrollBars(TControl* control, ScrollBars::Handler handler) {
    // Bars that exist already keep their first handler; the one passed now is dropped.
    if (ScrollBars* bars = ScrollBarsOf(control)) return bars;
    QWidget* w = WidgetOf(control);
    if (!w) return nullptr;
    auto* bars = new ScrollBars(control, w, std::move(handler));
    w->setProperty(kProperty, QVariant::fromValue(reinterpret_cast<quintptr>(bars)));
    return bars;
}

}  // namespace plat::ui
