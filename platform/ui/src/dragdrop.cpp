// The internal drag loop. It is fed only by the mouse and key entry points, so
// real Qt input (moves and the release go to the pressed widget) and the test
// driver run the same code.
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <cstdlib>

#include "plat/ui/forms.h"
#include "ui_internal.h"

namespace plat::ui {

namespace {

constexpr int kDragThreshold = 5;

struct DragLoop {
    TControl* source = nullptr;  // not owned; null once freed
    TControl* target = nullptr;  // not owned; the control under the pointer, null once freed
    bool pending = false;        // waits for the threshold
    bool running = false;
    bool moved = false;          // the pointer left the start point
    bool accepted = false;       // the target's last answer
    TPoint start;                // screen point the threshold counts from
    TMouseButton button = mbLeft;  // whose release ends the drag
    TCursor savedCursor = crDefault;
};

DragLoop g_drag;
TPoint g_pointer;  // last known pointer position, screen coordinates
TMouseButton g_pressed = mbLeft;  // the button of the last press
int g_drops = 0;   // drops so far, for DragAndDrop's answer

// Forgets the source or the target when it is freed.
class DragWatcher : public rtl::TComponent {
public:
    DragWatcher() : TComponent(nullptr) {}
protected:
    void Notification(TComponent* component, rtl::TOperation operation) override {
        if (operation != rtl::opRemove) return;
        if (component == g_drag.source) g_drag.source = nullptr;
        if (component == g_drag.target) {
            g_drag.target = nullptr;
            g_drag.accepted = false;
        }
    }
};

DragWatcher& Watcher() {
    static DragWatcher* watcher = new DragWatcher();  // lives until exit
    return *watcher;
}

void Watch(TControl* c) {
    if (c) c->FreeNotification(&Watcher());
}

// Stops watching a live control that is neither the source nor the target.
void Unwatch(TControl* c) {
    if (!c || c == g_drag.source || c == g_drag.target) return;
    c->RemoveFreeNotification(&Watcher());
    Watcher().RemoveFreeNotification(c);
}

// One control, tracked for the length of a call sequence that may free it.
class Tracked : public rtl::TComponent {
public:
    explicit Tracked(TControl* c) : TComponent(nullptr), control(c) {
        if (c) c->FreeNotification(this);
    }
    ~Tracked() override {
        if (control) {
            control->RemoveFreeNotification(this);
            RemoveFreeNotification(control);
        }
    }
    TControl* control;
protected:
    void Notification(TComponent* component, rtl::TOperation operation) override {
        if (operation == rtl::opRemove && component == control) control = nullptr;
    }
};

// Escape cancels the drag wherever the keyboard focus is.
class EscapeFilter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape ||
            !g_drag.running)
            return false;
        if (g_drag.source && g_drag.source->View())
            FromQt(g_drag.source->View(), [] { DragKeyDown(VK_ESCAPE); }, false);
        else
            SafeCall([] { DragKeyDown(VK_ESCAPE); });
        return true;
    }
};

EscapeFilter* g_escapeFilter = nullptr;  // installed while a drag runs

// Forms front to back: modal forms innermost first, the active form, then the
// others, later ones above earlier ones.
std::vector<TCustomForm*> FormsFrontToBack() {
    std::vector<TCustomForm*> order;
    auto add = [&order](TCustomForm* f) {
        if (f && std::find(order.begin(), order.end(), f) == order.end()) order.push_back(f);
    };
    if (Application) {
        const auto& modal = Application->ModalForms();
        for (auto it = modal.rbegin(); it != modal.rend(); ++it) add(*it);
    }
    if (Screen) {
        add(Screen->ActiveForm());
        for (int i = Screen->FormCount() - 1; i >= 0; --i) add(Screen->Forms(i));
    }
    return order;
}

// The deepest visible, enabled control under `p` (in `parent`'s coordinates);
// later children lie above earlier ones.
TControl* DeepestAt(TWinControl* parent, TPoint p) {
    const TPoint origin = parent->ChildOrigin();  // a scrolled scroll box
    p = {p.X - origin.X, p.Y - origin.Y};
    for (int i = parent->ControlCount() - 1; i >= 0; --i) {
        TControl* c = parent->Controls(i);
        if (!c->Visible() || !c->Enabled() || c->Destroying()) continue;
        const TRect r = c->BoundsRect();
        if (!r.Contains(p)) continue;
        if (auto* wc = dynamic_cast<TWinControl*>(c)) return DeepestAt(wc, {p.X - r.Left, p.Y - r.Top});
        return c;
    }
    return parent;
}

// The control under a screen point; null over no form or over a window that
// takes no input now (the windows below it are covered).
TControl* ControlAtScreen(TPoint screen) {
    for (TCustomForm* form : FormsFrontToBack()) {
        if (!form->Visible() || form->Destroying() || form->Parent()) continue;
        const TPoint p = form->ScreenToClient(screen);
        if (!form->ClientRect().Contains(p)) continue;
        if (!form->Enabled() || (Application && !Application->FormAcceptsInput(form))) return nullptr;
        return DeepestAt(form, p);
    }
    return nullptr;
}

void ShowCursor() {
    if (Screen) Screen->SetCursor(g_drag.target && g_drag.accepted ? crDrag : crNoDrop);
}

// Asks the current target about the drag at the pointer.
void AskTarget(TDragState state) {
    TControl* target = g_drag.target;
    if (!target || !g_drag.source) return;
    const TPoint p = target->ScreenToClient(g_pointer);
    const bool accept = target->DragOverAccepts(g_drag.source, p.X, p.Y, state);
    g_drag.accepted = g_drag.target == target && accept;
}

// Leaves the current target, telling it so.
void LeaveTarget() {
    TControl* old = g_drag.target;
    if (!old) return;
    AskTarget(dsDragLeave);
    const bool alive = g_drag.target == old;
    g_drag.target = nullptr;
    g_drag.accepted = false;
    if (alive) Unwatch(old);
}

// Moves the drag to the pointer: leave, enter or move on the control under it.
void DragToPointer() {
    TControl* hit = ControlAtScreen(g_pointer);
    if (hit != g_drag.target) {
        LeaveTarget();
        if (!g_drag.source) return;
        hit = ControlAtScreen(g_pointer);  // the leave handler may have changed the forms
        if (hit) {
            g_drag.target = hit;
            Watch(hit);
            AskTarget(dsDragEnter);
        }
    } else if (hit) {
        AskTarget(dsDragMove);
    }
    if (g_drag.source) ShowCursor();
}

// Ends the loop's state: the cursor comes back and nothing is watched any more.
void FinishLoop() {
    TControl* source = g_drag.source;
    TControl* target = g_drag.target;
    const TCursor saved = g_drag.savedCursor;
    const bool wasRunning = g_drag.running;
    g_drag = DragLoop{};
    Unwatch(source);
    Unwatch(target);
    if (g_escapeFilter) {
        qApp->removeEventFilter(g_escapeFilter);
        delete g_escapeFilter;
        g_escapeFilter = nullptr;
    }
    if (wasRunning && Screen) Screen->SetCursor(saved);
}

// Ends a drag without a drop: the target hears a leave, the source OnEndDrag(null).
void EndWithoutDrop() {
    LeaveTarget();
    Tracked source(g_drag.source);
    FinishLoop();
    if (source.control) rtl::Fire(source.control->OnEndDrag, source.control, nullptr, 0, 0);
}

void StartRunning() {
    if (!g_drag.source) {  // freed while waiting for the threshold
        FinishLoop();
        return;
    }
    g_drag.pending = false;
    g_drag.running = true;
    g_drag.savedCursor = Screen ? Screen->Cursor() : crDefault;
    if (!g_escapeFilter && qApp) {
        g_escapeFilter = new EscapeFilter();
        qApp->installEventFilter(g_escapeFilter);
    }
    g_drag.source->DragStarted();
    rtl::Fire(g_drag.source->OnStartDrag, g_drag.source);
    if (g_drag.source) DragToPointer();
    if (!g_drag.source) FinishLoop();  // a freed source ends the drag silently
}

}  // namespace

bool DragRunning() { return g_drag.running; }

void DragPointerPressed(TControl* control, TMouseButton button, int x, int y) {
    // A pending drag stays: Qt passes a press the widget ignores on to the
    // parents, at the same point. The release forgets a drag that never started.
    g_pointer = control->ClientToScreen({x, y});
    if (!g_drag.pending && !g_drag.running) g_pressed = button;
}

bool DragPointerMoved(TControl* control, int x, int y) {
    const TPoint previous = g_pointer;
    g_pointer = control->ClientToScreen({x, y});
    if (g_drag.pending) {
        if (std::abs(g_pointer.X - g_drag.start.X) < kDragThreshold &&
            std::abs(g_pointer.Y - g_drag.start.Y) < kDragThreshold)
            return false;
        g_drag.moved = true;
        StartRunning();
        return true;
    }
    if (!g_drag.running) return false;
    if (g_pointer == previous) return true;  // the same move, passed on to a parent
    g_drag.moved = true;
    DragToPointer();
    if (!g_drag.source) FinishLoop();
    return true;
}

bool DragPointerReleased(TControl* control, TMouseButton button, int x, int y) {
    const TPoint at = control->ClientToScreen({x, y});
    if ((g_drag.pending || g_drag.running) && button != g_drag.button) return false;
    if (g_drag.pending) {
        FinishLoop();
        return false;
    }
    if (!g_drag.running) return false;
    if (!(at == g_pointer)) {
        g_pointer = at;
        if (!(at == g_drag.start)) g_drag.moved = true;
        DragToPointer();
    }
    if (!g_drag.source) {
        FinishLoop();
        return true;
    }
    if (!g_drag.moved) {
        // A press and release in place is a click, not a drop.
        EndWithoutDrop();
        return false;
    }
    if (!g_drag.target || !g_drag.accepted) {
        EndWithoutDrop();
        return true;
    }
    Tracked source(g_drag.source), target(g_drag.target);
    const TPoint p = g_drag.target->ScreenToClient(g_pointer);
    FinishLoop();  // a drop handler may run a modal loop or start another drag
    ++g_drops;
    rtl::Fire(target.control->OnDragDrop, target.control, source.control, p.X, p.Y);
    if (source.control) rtl::Fire(source.control->OnEndDrag, source.control, target.control, p.X, p.Y);
    return true;
}

bool DragKeyDown(uint16_t key) {
    if (key != VK_ESCAPE || !g_drag.running) return false;
    if (g_drag.source) EndWithoutDrop();
    else FinishLoop();
    return true;
}

void TControl::BeginDrag(bool immediate) {
    if (g_drag.running || Destroying() || (g_drag.pending && g_drag.source && g_drag.source != this)) return;
    if (g_drag.pending) FinishLoop();
    g_drag.source = this;
    Watch(this);
    g_drag.start = g_pointer;
    g_drag.button = g_pressed;
    g_drag.pending = true;
    if (immediate) StartRunning();
}

TPoint TControl::ScreenToClient(TPoint p) const {
    const TPoint origin = ClientToScreen({0, 0});
    return {p.X - origin.X, p.Y - origin.Y};
}

bool TControl::DragOverAccepts(TControl* source, int x, int y, TDragState state) {
    bool accept = false;
    if (OnDragOver) {
        accept = true;
        rtl::Fire(OnDragOver, this, source, x, y, state, accept);
    }
    return accept;
}

bool DragAndDrop(TControl* source, TPoint from, TControl* target, TPoint at) {
    if (!source || !source->EnabledChain()) return false;
    Tracked src(source), tgt(target);
    const TPoint start = source->ClientToScreen(from);
    const TPoint end = target ? target->ClientToScreen(at) : source->ClientToScreen(at);
    auto local = [&](TPoint screen) { return src.control->ScreenToClient(screen); };
    // Past the threshold towards the end point (to the right when it is the start).
    const int dx = end.X > start.X ? kDragThreshold : end.X < start.X ? -kDragThreshold : 0;
    const int dy = end.Y > start.Y ? kDragThreshold : end.Y < start.Y ? -kDragThreshold : 0;
    const TPoint past{start.X + (dx || dy ? dx : kDragThreshold), start.Y + dy};
    const int dropsBefore = g_drops;
    source->UserMouseDown(mbLeft, ssLeft, from.X, from.Y);
    for (TPoint screen : {past, end}) {
        if (!src.control) return false;
        const TPoint p = local(screen);
        src.control->UserMouseMove(ssLeft, p.X, p.Y);
    }
    if (!src.control) return false;
    const TPoint p = local(end);
    src.control->UserMouseUp(mbLeft, 0, p.X, p.Y);
    return g_drops != dropsBefore;
}

}  // namespace plat::ui
