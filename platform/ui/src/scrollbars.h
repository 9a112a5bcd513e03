// Private to the layer: the pair of scroll bars a drawn control or a scroll
// box shows at its right and bottom edges.
#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

#include "plat/ui/controls.h"
#include "ui_internal.h"

class QScrollBar;
class QWidget;

namespace plat::ui {

// Bars are children of the host widget, placed over its right and bottom
// edges; the rest of the host is the control's client area. The state is
// kept here and pushed to the bars under a signal blocker; a user action
// (or the driver) reaches the handler with Win32 scroll codes.
class ScrollBars : public QObject {
public:
    using Handler = std::function<void(int bar, int code, int pos)>;
    static constexpr int kExtent = 17;

    ScrollBars(TControl* control, QWidget* host, Handler handler);
    // Win32 rules: the page is at most the range, the position within
    // [min, max - page + 1]. True when a bar appeared or went.
    bool Set(int bar, int min, int max, int page, int pos);
    bool SetPos(int bar, int pos);
    TScrollInfo Get(int bar) const;
    bool Shown(int bar) const { return state_[Index(bar)].shown; }
    // The client area of a host of this size.
    TRect Client(int width, int height) const;
    // Places the bars in the host.
    void Place();
    QScrollBar* Bar(int bar) const;

    // The user's action on a bar part: line and page codes, SB_TOP and
    // SB_BOTTOM click the part (then SB_ENDSCROLL); SB_THUMBTRACK drags the
    // thumb to `pos` and holds it; SB_THUMBPOSITION drags it there and lets go.
    // False when the bar is not shown.
    bool UserAction(int bar, int code, int pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct State {
        TScrollInfo info;
        bool shown = false;
    };
    static int Index(int bar) { return bar == SB_VERT ? 1 : 0; }
    void Push(int bar);
    void Report(int bar, int code, int pos);
    void Action(int bar, int action);
    void Released(int bar);

    ViewLink link_;  // the control

    QPointer<QWidget> host_;
    QPointer<QScrollBar> bars_[2];
    State state_[2];
    Handler handler_;
};

// The bars of a control's widget, made on first use with `handler`.
ScrollBars* EnsureScrollBars(TControl* control, ScrollBars::Handler handler);
// The bars of a control, or null.
ScrollBars* ScrollBarsOf(const TControl* control);

}  // namespace plat::ui
