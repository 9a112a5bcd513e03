/*
 * Acts as the user of a form: mouse, keys, menus, drags and time, plus pictures of the result. The
 * usual path is that CanAct or a similar check refuses what a person could not do, the control's
 * User methods run inside SafeCall, and ProcessMessages then handles what they queued. A refusal
 * is recorded as a non-fatal test failure, so the action must also return by itself. Handlers run
 * during an action and may free the control, which is why several actions check that it is still
 * there between steps. PaintWatch stands apart and counts the paint events of one widget.
 */
#include "plat/testkit/driver.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "plat/rtl/sysutils.h"
#include "plat/testkit/fakes.h"
#include "plat/ui/dialogs.h"
#include "scrollbars.h"
#include "ui_internal.h"

namespace plat::testkit {

using namespace plat::ui;

// Points outside the image give clNone instead of reading past the pixels. Alpha is dropped:
// 0xFF112233 becomes RGB(0x11, 0x22, 0x33).
ui::TColor Image::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return clNone;
    uint32_t p = pixels[static_cast<size_t>(y) * width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

static std::string Describe(const TControl* c) {
    std::string s = c->ClassName();
    if (!c->Name().empty()) s += " \"" + c->Name() + "\"";
    return s;
}

// The null test must come first, since the later ones use the control. The last test refuses a
// control whose window is not taking input, for example because another form is modal, and is
// skipped when there is no Application.
bool Driver::CanAct(const TControl* control, const char* action) {
    if (!control) {
        ADD_FAILURE() << action << ": no control";
        return false;
    }
    if (!control->Showing()) {
        ADD_FAILURE() << action << ": " << Describe(control) << " is not showing";
        return false;
    }
    if (!control->EnabledChain()) {
        ADD_FAILURE() << action << ": " << Describe(control) << " is disabled";
        return false;
    }
    if (Application && !Application->FormAcceptsInput(control->ParentForm())) {
        ADD_FAILURE() << action << ": the window of " << Describe(control) << " does not take input now";
        return false;
    }
    return true;
}

// A point on the node's text, right of its expand box; fails for a hidden node.
static bool NodePoint(TTreeNode* node, TPoint& at, const char* action) {
    if (!node || node->Deleted() || !node->IsVisible()) {
        ADD_FAILURE() << action << ": the node is not shown";
        return false;
    }
    TRect r = node->TreeView()->NodeRect(node);
    // Rows wholly above or below the client area are refused, so a test has to scroll the node
    // into view first.
    if (r.Bottom <= 0 || r.Top >= node->TreeView()->ClientHeight()) {
        ADD_FAILURE() << action << ": the node is scrolled out of view";
        return false;
    }
    // Past the expand box, where the node's images and text start (the tree may be scrolled across).
    TTreeView* tree = node->TreeView();
    // At level 1 with an indent of 19 and no sideways scroll, x is 2 + 19 + 20 = 41. The height is
    // the middle of the row.
    at = {2 + node->Level() * tree->Indent() + 20 - tree->ScrollX(), r.Top + r.Height() / 2};
    return true;
}

bool Driver::SelectNode(TTreeNode* node) {
    TPoint at;
    // A null node returns false without recording a failure. The test has to stay first, because
    // the CanAct argument already uses the node.
    if (!node || !CanAct(node->TreeView(), "SelectNode") || !NodePoint(node, at, "SelectNode")) return false;
    TTreeView* tree = node->TreeView();
    SafeCall([&] {
        tree->UserFocus();
        tree->UserMouseDown(mbLeft, ssLeft, at.X, at.Y);
        tree->UserMouseUp(mbLeft, 0, at.X, at.Y);
        tree->UserClick();
    });
    ProcessMessages();
    // A handler may have deleted the node or moved the selection elsewhere, so success is read
    // back from the tree, with the deleted case tested first.
    return !node->Deleted() && tree->Selected() == node;
}

void Driver::ToggleNode(TTreeNode* node) {
    TPoint at;
    if (!node || !CanAct(node->TreeView(), "ToggleNode") || !NodePoint(node, at, "ToggleNode")) return;
    TTreeView* tree = node->TreeView();
    // Keeps the row's height from NodePoint but moves x onto the expand box: at level 1 with an
    // indent of 19 it is 25 instead of 41.
    at.X = 2 + node->Level() * tree->Indent() + 4 - tree->ScrollX();
    SafeCall([&] {
        tree->UserMouseDown(mbLeft, ssLeft, at.X, at.Y);
        tree->UserMouseUp(mbLeft, 0, at.X, at.Y);
    });
    ProcessMessages();
}

bool Driver::EditNode(TTreeNode* node, const UString& text) {
    TPoint at;
    // NodePoint is called only for its checks here; the point itself is not used, since the edit
    // goes straight to the tree.
    if (!node || !CanAct(node->TreeView(), "EditNode") || !NodePoint(node, at, "EditNode")) return false;
    bool edited = false;
    SafeCall([&] { edited = node->TreeView()->UserEdit(node, text); });
    ProcessMessages();
    return edited;
}

void Driver::DropFiles(TWinControl* form, const std::vector<std::string>& paths) {
    if (!CanAct(form, "DropFiles")) return;
    if (!UserDropFiles(form, paths)) ADD_FAILURE() << "DropFiles: " << Describe(form) << " does not accept files";
    ProcessMessages();
}

static bool ItemPoint(TListItem* item, TPoint& at, const char* action) {
    if (!item || item->Deleted()) {
        ADD_FAILURE() << action << ": no item";
        return false;
    }
    TRect r = item->DisplayRect();
    TListView* view = item->ListView();
    // The row must start below the column header and above the bottom edge. A last row that is
    // partly cut off still passes.
    if (r.Top < view->HeaderHeight() || r.Top >= view->ClientHeight()) {
        ADD_FAILURE() << action << ": the item is scrolled out of view";
        return false;
    }
    // With check boxes the point moves from 20 to 40 pixels, so that selecting an item does not
    // tick it. CheckItem aims at x = 6 instead.
    at = {r.Left + (view->Checkboxes() ? 40 : 20), r.Top + r.Height() / 2};
    return true;
}

bool Driver::SelectItem(TListItem* item, TShiftState shift) {
    TPoint at;
    if (!item || !CanAct(item->ListView(), "SelectItem") || !ItemPoint(item, at, "SelectItem")) return false;
    TListView* view = item->ListView();
    SafeCall([&] {
        view->UserFocus();
        // The left button counts as held during the press but not at the release, so ssLeft is
        // added to the caller's shift state only here.
        view->UserMouseDown(mbLeft, shift | ssLeft, at.X, at.Y);
        view->UserMouseUp(mbLeft, shift, at.X, at.Y);
    });
    ProcessMessages();
    return !item->Deleted() && item->Selected();
}

void Driver::CheckItem(TListItem* item) {
    TPoint at;
    if (!item || !CanAct(item->ListView(), "CheckItem") || !ItemPoint(item, at, "CheckItem")) return;
    TListView* view = item->ListView();
    SafeCall([&] {
        view->UserMouseDown(mbLeft, ssLeft, 6, at.Y);
        view->UserMouseUp(mbLeft, 0, 6, at.Y);
    });
    ProcessMessages();
}

void Driver::ClickColumn(TListView* view, int column) {
    if (!CanAct(view, "ClickColumn")) return;
    int left = 0;
    // The loop also stops at the last column, so an index that is too large reaches the check
    // below. With widths 100 and 60, column 1 is pressed at x = 100 + 30 = 130.
    for (int c = 0; c < column && c < view->ColumnCount(); ++c) left += view->Column(c)->Width();
    if (!view->Column(column)) {
        ADD_FAILURE() << "ClickColumn: no column " << column;
        return;
    }
    int x = left + view->Column(column)->Width() / 2;
    SafeCall([&] {
        view->UserMouseDown(mbLeft, ssLeft, x, 5);
        view->UserMouseUp(mbLeft, 0, x, 5);
    });
    ProcessMessages();
}

bool Driver::EditItem(TListItem* item, const UString& text) {
    TPoint at;
    if (!item || !CanAct(item->ListView(), "EditItem") || !ItemPoint(item, at, "EditItem")) return false;
    bool edited = false;
    SafeCall([&] { edited = item->ListView()->UserEditCaption(item, text); });
    ProcessMessages();
    return edited;
}

bool Driver::SelectCell(TCustomGrid* grid, int col, int row) {
    if (!CanAct(grid, "SelectCell")) return false;
    TRect r = grid->CellRect(col, row);
    // Refuses a cell with no width as well as one that starts beyond the right or bottom edge,
    // since a click there would land on something else.
    if (r.Right <= r.Left || r.Top >= grid->ClientHeight() || r.Left >= grid->ClientWidth()) {
        ADD_FAILURE() << "SelectCell: cell " << col << ", " << row << " is not in view";
        return false;
    }
    int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    SafeCall([&] {
        grid->UserFocus();
        grid->UserMouseDown(mbLeft, ssLeft, x, y);
        grid->UserMouseUp(mbLeft, 0, x, y);
    });
    ProcessMessages();
    // Read back from the grid, so a click that left the current cell elsewhere gives false.
    return grid->Col() == col && grid->Row() == row;
}

bool Driver::EditCell(TCustomGrid* grid, int col, int row, const UString& text) {
    // UserEditCell is given no position and so works on the current cell. The click must succeed
    // first, or the text would go into another cell.
    if (!SelectCell(grid, col, row)) return false;
    bool edited = false;
    SafeCall([&] { edited = grid->UserEditCell(text); });
    ProcessMessages();
    return edited;
}

bool Driver::Drag(TControl* source, TPoint from, TControl* target, TPoint at) {
    // A null target is allowed and passed on; only a real one has to be able to take input.
    if (!CanAct(source, "Drag") || (target && !CanAct(target, "Drag"))) return false;
    bool dropped = false;
    SafeCall([&] { dropped = DragAndDrop(source, from, target, at); });
    ProcessMessages();
    return dropped;
}

void Driver::DragAndEscape(TControl* source, TPoint from, TControl* target, TPoint at) {
    if (!CanAct(source, "DragAndEscape") || (target && !CanAct(target, "DragAndEscape"))) return;
    SafeCall([&] {
        // Both ends are kept as screen points, because handlers may move the source during the
        // drag. Each step converts them back with the source's position at that time.
        const TPoint start = source->ClientToScreen(from);
        // Without a target, the end point is read in the source's own coordinates.
        const TPoint end = (target ? target : source)->ClientToScreen(at);
        ViewLink link = LinkOf(source);
        source->UserMouseDown(mbLeft, ssLeft, from.X, from.Y);
        for (TPoint screen : {TPoint{start.X + 5, start.Y}, end}) {
            // A handler of the previous step may have freed the source. The rest of the gesture is
            // then dropped.
            if (!Alive(link)) return;
            const TPoint p = source->ScreenToClient(screen);
            source->UserMouseMove(ssLeft, p.X, p.Y);
        }
        // Escape goes to the control that has the focus, as a real key would, and to the source's
        // form when nothing has it.
        TWinControl* focus = Screen ? Screen->ActiveControl() : nullptr;
        if (!focus) focus = source->ParentForm();
        uint16_t key = VK_ESCAPE;
        if (focus) focus->UserKeyDown(key, 0);
        if (!Alive(link)) return;
        const TPoint p = source->ScreenToClient(end);
        // The button is still released after Escape, so the source is not left with a press that
        // never ends.
        source->UserMouseUp(mbLeft, 0, p.X, p.Y);
    });
    ProcessMessages();
}

bool Driver::DragNode(TTreeNode* node, TTreeView* target, TTreeNode* onto) {
    TPoint from, at;
    if (!node || !NodePoint(node, from, "DragNode")) return false;
    if (onto) {
        // The point is worked out in the tree of `onto` but used in `target`, so `onto` must be a
        // node of `target`.
        if (!NodePoint(onto, at, "DragNode")) return false;
    } else {
        // Without a node the drop lands 2 pixels above the bottom edge, which is empty space only
        // while the nodes do not fill the tree.
        at = {20, target->ClientHeight() - 2};
    }
    return Drag(node->TreeView(), from, target, at);
}

// Screen points through the widgets, as real pointer events report them.
static TPoint ScreenPoint(const TControl* control, TPoint p) {
    QWidget* w = WidgetOf(control);
    if (!w) return control->ClientToScreen(p);
    const QPoint q = w->mapToGlobal(QPoint(p.X, p.Y));
    return {q.x(), q.y()};
}

void Driver::DragBand(TControl* band, TPoint at) {
    auto* bar = band ? dynamic_cast<TControlBar*>(band->Parent()) : nullptr;
    if (!bar) {
        ADD_FAILURE() << "DragBand: the band is not docked in a control bar";
        return;
    }
    if (!CanAct(band, "DragBand")) return;
    const TRect r = band->BoundsRect();
    // The grip lies just left of the band, so the press goes outside the band's bounds and is
    // given in the bar's coordinates. If the grip were 10 wide and the band began at 50, x would
    // be 50 - 5 - 1 = 44.
    const TPoint from = ScreenPoint(bar, {r.Left - TControlBar::kGripWidth / 2 - 1, r.Top + r.Height() / 2});
    const TPoint to = ScreenPoint(bar, at);
    SafeCall([&] {
        bar->UserGripPress(from);
        if (!bar->GripDragging()) {
            ADD_FAILURE() << "DragBand: the press missed the band's grip";
            // Leaves only the lambda; the messages below are still processed.
            return;
        }
        // A stop halfway gives the bar a move in between, as a real pointer would, before the one
        // at the end point.
        bar->UserGripDrag({(from.X + to.X) / 2, (from.Y + to.Y) / 2});
        bar->UserGripDrag(to);
        bar->UserGripRelease(to);
    });
    ProcessMessages();
}

static TFloatingBandWindow* FloatingWindowOf(TControl* band, const char* action) {
    auto* window = band ? dynamic_cast<TFloatingBandWindow*>(band->Parent()) : nullptr;
    if (!window) ADD_FAILURE() << action << ": the band is not floating";
    return window;
}

void Driver::DragFloatingBand(TControl* band, TControl* over, TPoint at) {
    TFloatingBandWindow* window = FloatingWindowOf(band, "DragFloatingBand");
    if (!window || !CanAct(window, "DragFloatingBand")) return;
    const TPoint from = ScreenPoint(window, {4, 4});
    // `at` is relative to `over` when that is given, and is otherwise already a screen point.
    const TPoint to = over ? ScreenPoint(over, at) : at;
    SafeCall([&] {
        window->UserCaptionPress(from);
        window->UserCaptionDrag({(from.X + to.X) / 2, (from.Y + to.Y) / 2});
        window->UserCaptionDrag(to);
        window->UserCaptionRelease(to);  // may dock the band and free the window
    });
    ProcessMessages();
}

void Driver::DockFloatingBand(TControl* band) {
    TFloatingBandWindow* window = FloatingWindowOf(band, "DockFloatingBand");
    if (!window || !CanAct(window, "DockFloatingBand")) return;
    const TPoint at = ScreenPoint(window, {4, 4});
    SafeCall([&] {
        // A double click begins with a full press and release. Both happen at one point, so the
        // caption is not dragged before the band docks.
        window->UserCaptionPress(at);
        window->UserCaptionRelease(at);
        window->UserCaptionDblClick();
    });
    ProcessMessages();
}

void Driver::CloseFloatingBand(TControl* band) {
    if (TFloatingBandWindow* window = FloatingWindowOf(band, "CloseFloatingBand")) CloseWindow(window);
}

void Driver::ProcessMessages() {
    if (Application) Application->ProcessMessages();
}

// The shift state is passed on unchanged here and in MouseMove and MouseUp. A test that builds its
// own gesture has to add ssLeft itself while the button is down.
void Driver::MouseDown(TControl* control, TMouseButton button, TShiftState shift, int x, int y) {
    if (!CanAct(control, "MouseDown")) return;
    SafeCall([&] { control->UserMouseDown(button, shift, x, y); });
    ProcessMessages();
}

void Driver::MouseMove(TControl* control, TShiftState shift, int x, int y) {
    if (!CanAct(control, "MouseMove")) return;
    SafeCall([&] { control->UserMouseMove(shift, x, y); });
    ProcessMessages();
}

void Driver::MouseUp(TControl* control, TMouseButton button, TShiftState shift, int x, int y) {
    if (!CanAct(control, "MouseUp")) return;
    SafeCall([&] { control->UserMouseUp(button, shift, x, y); });
    ProcessMessages();
}

bool Driver::Wheel(TControl* control, int delta, TShiftState shift, int x, int y) {
    if (!CanAct(control, "Wheel")) return false;
    bool taken = false;
    SafeCall([&] { taken = control->UserMouseWheel(shift, delta, x, y); });
    ProcessMessages();
    return taken;
}

void Driver::ScrollBar(TControl* control, int bar, int code, int pos) {
    if (!CanAct(control, "ScrollBar")) return;
    ScrollBars* bars = ScrollBarsOf(control);
    // A bar that is not shown cannot be used by a person either, so it fails the test instead of
    // scrolling.
    if (!bars || !bars->Shown(bar)) {
        ADD_FAILURE() << "ScrollBar: " << Describe(control) << " shows no " << (bar == SB_VERT ? "vertical" : "horizontal")
                      << " scroll bar";
        return;
    }
    if (!bars->UserAction(bar, code, pos)) ADD_FAILURE() << "ScrollBar: no such part " << code;
    ProcessMessages();
}

void Driver::Click(TControl* control) {
    if (!CanAct(control, "Click")) return;
    SafeCall([&] {
        // The point is fixed at 2, 2, so a control that reacts differently by position needs
        // MouseDown and MouseUp with a chosen point.
        control->UserMouseDown(mbLeft, ssLeft, 2, 2);
        control->UserMouseUp(mbLeft, 0, 2, 2);
        control->UserClick();
    });
    ProcessMessages();
}

void Driver::DoubleClick(TControl* control) {
    if (!CanAct(control, "DoubleClick")) return;
    SafeCall([&] {
        control->UserClick();
        control->UserDblClick();
    });
    ProcessMessages();
}

void Driver::Focus(TWinControl* control) {
    if (!CanAct(control, "Focus")) return;
    SafeCall([&] { control->UserFocus(); });
    ProcessMessages();
}

// The character a key produces, or 0 for a key that types nothing, in which case Key sends no key
// press. Letter codes are the capitals: 'A' is 65, and without Shift 32 is added to give 'a', 97.
static char16_t CharOfKey(uint16_t key, TShiftState shift) {
    if (key >= 'A' && key <= 'Z') return (shift & ssShift) ? key : static_cast<char16_t>(key + 32);
    if (key >= '0' && key <= '9') return key;
    switch (key) {
        case VK_RETURN: return u'\r';
        case VK_ESCAPE: return 27;
        case VK_BACK: return 8;
        case VK_TAB: return u'\t';
        case VK_SPACE: return u' ';
        default: return 0;
    }
}

// The reverse for Type: the key that types `c` on a US keyboard, with `shift` always set as a
// second result. Type sends `c` itself as the key press, so this choice affects only the key down
// and key up.
static uint16_t KeyOfChar(char16_t c, TShiftState& shift) {
    shift = 0;
    if (c >= u'a' && c <= u'z') return static_cast<uint16_t>(c - 32);
    if (c >= u'A' && c <= u'Z') { shift = ssShift; return c; }
    if (c >= u'0' && c <= u'9') return c;
    switch (c) {
        case u' ': return VK_SPACE;
        case u'\r': return VK_RETURN;
        case u'\t': return VK_TAB;
        case u'\b': return VK_BACK;
        case u'.': return 0xBE;
        case u',': return 0xBC;
        case u'-': return 0xBD;
        case u'=': return 0xBB;
        case u'/': return 0xBF;
        case u';': return 0xBA;
        case u'\'': return 0xDE;
        case u'[': return 0xDB;
        case u']': return 0xDD;
        case u'\\': return 0xDC;
        case u'`': return 0xC0;
        default: break;
    }
    // The position in the string is the digit whose key carries the character: '@' is at index 2,
    // so it becomes the '2' key with Shift.
    static const char16_t shifted[] = u")!@#$%^&*(";
    for (int i = 0; i < 10; ++i)
        if (c == shifted[i]) { shift = ssShift; return static_cast<uint16_t>('0' + i); }
    shift = ssShift;
    return 0xE5;  // a character with no key of its own
}

namespace {
// Learns when a component is freed while a handler runs.
class FreeWatch : public plat::rtl::TComponent {
public:
    explicit FreeWatch(plat::rtl::TComponent* watched) : TComponent(nullptr), watched_(watched) {
        // Asks the watched component to report its removal, which reaches Notification below. It
        // must not be null.
        watched_->FreeNotification(this);
    }
    ~FreeWatch() override {
        // Unregisters only from a component that still exists; after its removal the pointer is
        // null and must not be used.
        if (watched_ != nullptr) watched_->RemoveFreeNotification(this);
    }
    bool Gone() const { return watched_ == nullptr; }

protected:
    void Notification(plat::rtl::TComponent* component, plat::rtl::TOperation operation) override {
        // Other components may be reported here too, so only the removal of the watched one clears
        // the pointer.
        if (operation == plat::rtl::opRemove && component == watched_) watched_ = nullptr;
        TComponent::Notification(component, operation);
    }

private:
    plat::rtl::TComponent* watched_;
};
}  // namespace

void Driver::Key(TWinControl* control, uint16_t key, TShiftState shift) {
    if (!CanAct(control, "Key")) return;
    SafeCall([&] {
        // A handler may free the control: the rest of the key is then not sent.
        FreeWatch watch(control);
        // The handlers get a copy they can change. The character and the key up are still worked
        // out from the key the test asked for.
        uint16_t k = key;
        bool taken = control->UserKeyDown(k, shift);
        if (watch.Gone()) return;
        if (!taken) {
            char16_t ch = CharOfKey(key, shift);
            // With Ctrl or Alt held, the key is a shortcut and types no character.
            if (ch && !(shift & (ssCtrl | ssAlt))) control->UserKeyPress(ch);
        }
        uint16_t up = key;
        // The key press handler may also have freed the control, so this is asked again. A control
        // that has lost its widget gets no key up.
        if (!watch.Gone() && WidgetOf(control)) control->UserKeyUp(up, shift);
    });
    ProcessMessages();
}

void Driver::Tab(TWinControl* from, bool forward) { Key(from, VK_TAB, forward ? 0 : ssShift); }

void Driver::Type(TWinControl* control, const UString& text) {
    if (!CanAct(control, "Type")) return;
    for (char16_t c : text) {
        TShiftState shift;
        uint16_t key = KeyOfChar(c, shift);
        // Follows the widget, not the control: it turns null as soon as a handler destroys the
        // widget, and the rest of the text is then not typed.
        QPointer<QWidget> alive = WidgetOf(control);
        SafeCall([&] {
            uint16_t k = key;
            // A key down that the control takes suppresses the character. `alive` is read after
            // the call, because that handler may have closed the window.
            if (!control->UserKeyDown(k, shift) && alive) {
                char16_t ch = c;
                control->UserKeyPress(ch);
            }
            uint16_t up = key;
            if (alive) control->UserKeyUp(up, shift);
        });
        ProcessMessages();
        if (!alive) return;
    }
}

// The text arrives in one replacement with no key events, so key handlers do not see it. Use Type
// when they matter.
void Driver::Paste(TCustomEdit* edit, const UString& text) {
    if (!CanAct(edit, "Paste")) return;
    SafeCall([&] { edit->UserReplaceText(text); });
    ProcessMessages();
}

void Driver::Pick(TComboBox* combo, int index) {
    if (!CanAct(combo, "Pick")) return;
    if (index < 0 || index >= combo->Items().Count()) {
        ADD_FAILURE() << "Pick: " << Describe(combo) << " has no item " << index;
        return;
    }
    SafeCall([&] { combo->UserPick(index); });
    ProcessMessages();
}

// Changes the selection without mouse events; ClickItem does the same between a press and a
// release.
void Driver::Select(TCustomListBox* list, int index, TShiftState shift) {
    if (!CanAct(list, "Select")) return;
    if (index < 0 || index >= list->Items().Count()) {
        ADD_FAILURE() << "Select: " << Describe(list) << " has no item " << index;
        return;
    }
    SafeCall([&] { list->UserSelect(index, shift); });
    ProcessMessages();
}

void Driver::ClickItem(TCustomListBox* list, int index, TShiftState shift) {
    if (!CanAct(list, "ClickItem")) return;
    if (index < 0 || index >= list->Items().Count()) {
        ADD_FAILURE() << "ClickItem: " << Describe(list) << " has no item " << index;
        return;
    }
    const TRect r = list->ItemRect(index);
    const int x = 4, y = r.Top + r.Height() / 2;
    SafeCall([&] {
        ViewLink link = LinkOf(list);
        list->UserMouseDown(mbLeft, shift | ssLeft, x, y);
        // The selection changes between press and release, and either handler may free the list,
        // so it is checked again before each further step.
        if (Alive(link)) list->UserSelect(index, shift);
        if (Alive(link)) list->UserMouseUp(mbLeft, shift, x, y);
    });
    ProcessMessages();
}

void Driver::Check(TCheckListBox* list, int index) {
    if (!CanAct(list, "Check")) return;
    SafeCall([&] { list->UserToggleCheck(index); });
    ProcessMessages();
}

void Driver::Choose(TMenuItem* item) {
    // Menu items are not controls and cannot go through CanAct. Their state is tested before the
    // menus open, so an item that is enabled only by an opening handler is refused.
    if (!item || !item->Enabled() || !item->Visible()) {
        ADD_FAILURE() << "Choose: menu item " << (item ? item->Name() : std::string("(none)")) << " is disabled or hidden";
        return;
    }
    SafeCall([&] {
        // Opens the menus above the item from the inside out, so their handlers run before the
        // choice. The top item has no parent and is skipped: for an item in Recent under File,
        // Recent opens first, then File.
        for (TMenuItem* p = item->Parent(); p && p->Parent(); p = p->Parent()) p->UserOpen();
        item->UserChoose();
    });
    ProcessMessages();
}

void Driver::SelectTab(TPageControl* pages, TTabSheet* sheet) {
    if (!CanAct(pages, "SelectTab")) return;
    // The sheet must belong to these pages; one from another page control is refused even when its
    // tab is visible.
    if (!sheet || sheet->PageControl() != pages || !sheet->TabVisible()) {
        ADD_FAILURE() << "SelectTab: the tab is not visible on " << Describe(pages);
        return;
    }
    SafeCall([&] { pages->UserSelectTab(sheet); });
    ProcessMessages();
}

void Driver::Spin(TUpDown* upDown, TUDBtnType button) {
    if (!CanAct(upDown, "Spin")) return;
    SafeCall([&] { upDown->UserClickArrow(button); });
    ProcessMessages();
}

void Driver::Slide(TTrackBar* bar, int position) {
    if (!CanAct(bar, "Slide")) return;
    SafeCall([&] { bar->UserSetPosition(position); });
    ProcessMessages();
}

void Driver::Pick(TRadioGroup* group, int index) {
    if (!CanAct(group, "Pick")) return;
    SafeCall([&] { group->UserPick(index); });
    ProcessMessages();
}

void Driver::ContextMenu(TControl* control, int x, int y) {
    if (!CanAct(control, "ContextMenu")) return;
    SafeCall([&] {
        control->UserMouseDown(mbRight, ssRight, x, y);
        control->UserMouseUp(mbRight, 0, x, y);
    });
    ProcessMessages();
}

void Driver::Hover(TControl* control) {
    // Does not use CanAct, so a disabled control can be hovered too.
    if (!control || !control->Showing()) {
        ADD_FAILURE() << "Hover: the control is not showing";
        return;
    }
    SafeCall([&] { control->UserHover(); });
    ProcessMessages();
}

void Driver::CloseWindow(TCustomForm* form) {
    // Only visibility is tested. A form that takes no input at the moment can still be asked to
    // close.
    if (!form || !form->Visible()) {
        ADD_FAILURE() << "CloseWindow: the form is not showing";
        return;
    }
    SafeCall([&] { form->UserClose(); });
    ProcessMessages();
}

void Driver::Idle() {
    // Pending messages go first, so the idle handlers see a settled state. What those handlers
    // queue is processed afterwards.
    ProcessMessages();
    if (Application) Application->Idle();
    ProcessMessages();
}

void Driver::AdvanceTime(uint32_t ms) {
    // In steps, so a timer due several times fires each time.
    while (ms > 0) {
        // 25 ms become steps of 10, 10 and 5, with messages processed after each. With 0 the loop
        // does not run, so no messages are processed either.
        uint32_t step = std::min<uint32_t>(ms, 10);
        Clock().Advance(step);
        ms -= step;
        ProcessMessages();
    }
}

// Draws the widget into a picture instead of reading the screen. Layout and pending messages have
// to finish first, or the old state would be drawn. A missing control or widget gives a null
// image.
static QImage GrabImage(TWinControl* control) {
    if (!control) return {};
    (void)control->Width();  // lays out
    if (Application) Application->ProcessMessages();
    QWidget* w = WidgetOf(control);
    if (!w) return {};
    QImage picture = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The frames of the GL hosts are added in a separate step, after the widgets have been drawn.
    PaintGLHostFrames(w, picture);
    return picture;
}

Image Driver::Grab(TWinControl* control) {
    // A null picture has size 0 by 0, so the result is an empty Image and the copy loop does not
    // run.
    QImage q = GrabImage(control);
    Image image;
    image.width = q.width();
    image.height = q.height();
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(q.constScanLine(y)), image.width,
                    &image.pixels[static_cast<size_t>(y) * image.width]);
    return image;
}

std::string Driver::Screenshot(TWinControl* control, std::string_view name) {
    QImage q = GrabImage(control);
    const char* env = std::getenv("KRT_SCREENSHOT_DIR");
    // An empty variable counts as unset and falls back to the default folder.
    std::filesystem::path dir = env && *env ? env : KRT_DEFAULT_SCREENSHOT_DIR;
    std::error_code ec;
    // The error is not looked at here; a folder that could not be made shows up as a failed save
    // below.
    std::filesystem::create_directories(dir, ec);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name keeps pictures of different tests apart. Parameterized tests have slashes in
    // theirs, which the loop below replaces: suite All/Menu, test Opens/0 and name open give
    // All_Menu.Opens_0.open.png.
    std::string file = info ? std::string(info->test_suite_name()) + "." + info->name() + "." : std::string();
    file += std::string(name) + ".png";
    for (char& c : file)
        if (c == '/') c = '_';
    std::string path = (dir / file).string();
    if (q.isNull() || !q.save(QString::fromStdString(path), "PNG")) ADD_FAILURE() << "Screenshot could not be saved to " << path;
    return path;
}

// The Qt side of PaintWatch, installed on the widget. It refers back to the watch that owns it and
// so must not outlive it.
struct PaintWatch::Filter : QObject {
    explicit Filter(PaintWatch& owner) : watch(owner) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Counted before the callback, so OnPaint already sees this event in the count. The
            // filter runs ahead of the widget's own painting.
            ++watch.count_;
            if (watch.OnPaint) watch.OnPaint();
        }
        // False lets the event go on to the widget, which would otherwise not be painted.
        return false;
    }
    PaintWatch& watch;
    QPointer<QWidget> widget;
};

PaintWatch::PaintWatch(ui::TControl* control) : filter_(std::make_unique<Filter>(*this)) {
    filter_->widget = WidgetOf(control);
    if (filter_->widget) filter_->widget->installEventFilter(filter_.get());
    else ADD_FAILURE() << "no window surface to watch";
}

PaintWatch::~PaintWatch() {
    // The widget may be destroyed before the watch. The QPointer is then null and there is nothing
    // to remove.
    if (filter_->widget) filter_->widget->removeEventFilter(filter_.get());
}

}  // namespace plat::testkit
