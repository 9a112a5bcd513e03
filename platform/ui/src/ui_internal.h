// Private to the layer: the Qt side of controls and the conversions to Qt types.
#pragma once
#include <QCursor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

#include "plat/ui/controls.h"
#include "plat/ui/forms.h"

class QFileDialog;

namespace plat::ui {

inline QString ToQt(const UString& s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}
inline UString FromQt(const QString& s) {
    return UString(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}
// The parts of a hint before and after '|', without the access mark a command's caption brings
// (a tool tip and the status bar have no use for it).
UString ShortHint(const UString& hint);
UString LongHint(const UString& hint);
// Caption with '&' as the mnemonic marker, for Qt ('&&' kept).
QString CaptionToQt(const UString& caption);
// Caption as it is displayed: '&' markers removed.
UString DisplayCaption(const UString& caption);

QFont ToQtFont(const TFont& font);
QColor ToQtColor(TColor color);
TColor FromQtColor(const QColor& color);
int TextWidth(const TFont& font, const UString& text);
int TextHeight(const TFont& font);
int WrappedTextHeight(const TFont& font, const UString& text, int width);

class TOpenDialog;
// "desc|mask;mask|..." as Qt's name filters.
QStringList QtFilters(const UString& filter);
// The dialog's filters, folder and file as the component asks for them.
void PrepareFileDialog(QFileDialog& dialog, const TOpenDialog& d);

// Routes a widget's input to the control's user entry points.
class ControlEvents : public QObject {
public:
    explicit ControlEvents(TControl* control, QObject* parent) : QObject(parent), control_(control) {}
    void Detach() { control_ = nullptr; }
    TControl* Control() const { return control_; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Let unhandled non-character keys through to the widget (edits' caret movement).
    bool passNavigationKeys = false;
    // Typed characters go to the widget after OnKeyPress (memos, combo edits).
    bool qtInsertsText = false;

private:
    TControl* control_;  // null once the control is gone
    // The press just taken was the second of a double click, whose release is no new click.
    bool doubleClickPressed_ = false;
};

struct ControlView {
    ControlView(TControl* control, QWidget* widget);
    ~ControlView();
    QPointer<QWidget> widget;
    // Where children's widgets go; the widget itself unless a frame holds an inner area.
    QPointer<QWidget> container;
    ControlEvents* events = nullptr;  // child of the widget
    TControl* control;                // not owned
};

// A Qt-side handle on a control that turns null once the control or its widget is gone.
using ViewLink = QPointer<ControlEvents>;
inline ViewLink LinkOf(const TControl* c) { return c && c->View() ? ViewLink(c->View()->events) : ViewLink(); }
inline bool Alive(const ViewLink& link) { return link && link->Control(); }
void FromQt(const ViewLink& link, const std::function<void()>& body, bool needsInput = true);

// Runs a Qt-side callback for a control: exceptions go to HandleException,
// nothing happens once the control is gone or its form does not take input.
void FromQt(ControlView* view, const std::function<void()>& body, bool needsInput = true);
// Nesting depth of Qt callbacks; deferred deletes wait until it is 0.
int QtCallbackDepth();

// The drag loop's side of the mouse and key entry points (dragdrop.cpp).
// The pointer is at (x, y) on `control`: a pending drag starts past the
// threshold; true when a running drag took the move.
bool DragPointerMoved(TControl* control, int x, int y);
// True when the release (of the button that started the drag) ended a drag
// that the pointer had moved.
bool DragPointerReleased(TControl* control, TMouseButton button, int x, int y);
// Notes where and with which button a press happened, for a BeginDrag from
// its handlers.
void DragPointerPressed(TControl* control, TMouseButton button, int x, int y);
// Escape cancels a running drag; true when it did.
bool DragKeyDown(uint16_t key);
bool DragRunning();

// The numeric keypad's virtual keys: digits 0-9 are VK_NUMPAD0 + n, whatever the NumLock state.
inline constexpr uint16_t VK_NUMPAD0 = 96, VK_MULTIPLY = 106, VK_ADD = 107, VK_SUBTRACT = 109, VK_DECIMAL = 110,
                          VK_DIVIDE = 111;

// Virtual key of a Qt key event (the keypad flag among the modifiers tells the keypad's keys
// from the main block's), and the shift state of modifiers.
uint16_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

// Alt plus a top-level item's mnemonic opens that item's menu in the window's menu bar; false
// when no shown, enabled item has it.
class TMainMenu;
bool OpenMenuByMnemonic(TMainMenu* menu, QWidget* window, uint16_t key);

// Whether the form may take the user's input now: no modal form blocks it.
bool TakesInput(const TCustomForm* form);
// A click on a window a modal form blocks gives the keyboard back to the modal form (or to the
// message box or file dialog over it), as the window manager may have activated the blocked one.
void ReturnInputToModalForm();

// The frame the window manager puts around a top-level window: its own once it is framed, else
// that of another shown window of the program; empty when none is known yet.
QMargins FrameMarginsOf(QWidget* window);
// Once the window manager has framed a window that opened wholly on its screen as far as could be
// known before, moves and cuts it so that its frame lies on the screen too.
void KeepFramedWindowOnScreen(QWidget* window);

class TBitmap;
// Whether the control has the keyboard and its window shows where the keyboard is: it was moved
// there by a key, as every toolkit shows the focus (a mouse click hides it again).
bool ShowsKeyboardFocus(const TControl* control);
// The dotted focus frame of a control the program draws itself, one pixel inside `r`.
void DrawFocusFrame(TBitmap& bitmap, const TRect& r);

// Creates the view of a control: the widget goes under the parent's container.
void AttachView(TControl* control, QWidget* widget);
QWidget* WidgetOf(const TControl* control);
QWidget* ContainerOf(const TControl* control);

// Paints into `picture`, a grab of `root` at its origin, the frame of every GL host the grab
// shows, where the host stands. A host on a native window, whose pixels no grab can see, or
// one that has not drawn yet renders a frame first (TGLHost::CaptureFrame).
void PaintGLHostFrames(QWidget* root, QImage& picture);

class TBitmap;

// The Qt cursor of a cursor number: a standard shape, or an image set with
// TScreen::SetCursorImage.
QCursor CursorOf(TCursor cursor);

// The view of a control that draws itself: it shows what `paint` draws into a bitmap of the
// widget's size.
class BitmapWidget : public QWidget {
public:
    TControl* control = nullptr;  // not owned; cleared when the control goes
    std::function<void(TBitmap&)> paint;
protected:
    void paintEvent(QPaintEvent*) override;
};

// Gives the control a BitmapWidget that paints through its PaintTo, for further set-up.
template <class T> BitmapWidget* AttachBitmapView(T* control) {
    auto* widget = new BitmapWidget();
    widget->control = control;
    widget->paint = [control](TBitmap& bitmap) { control->PaintTo(bitmap); };
    AttachView(control, widget);
    return widget;
}
// Cuts the widget's link to a control that is going.
void DetachBitmapView(TControl* control);

// Bottom-up merge sort: any answer of `compare` keeps every element, so a comparator that
// is not a strict weak order gives some order, never a crash. Equal elements keep their order.
template <class T> void StableMergeSort(std::vector<T*>& items, const std::function<int(T*, T*)>& compare) {
    std::vector<T*> buffer(items.size());
    for (size_t width = 1; width < items.size(); width *= 2) {
        for (size_t left = 0; left < items.size(); left += 2 * width) {
            const size_t mid = std::min(left + width, items.size());
            const size_t right = std::min(left + 2 * width, items.size());
            size_t i = left, j = mid, k = left;
            while (i < mid && j < right) buffer[k++] = compare(items[j], items[i]) < 0 ? items[j++] : items[i++];
            while (i < mid) buffer[k++] = items[i++];
            while (j < right) buffer[k++] = items[j++];
        }
        items.swap(buffer);
    }
}

struct LayoutEngine {
    static void Layout(TWinControl* container);
    static int ContentHeight(const TWinControl* container, int width);
    static int ContentWidth(const TWinControl* container);
};

class TMenuItem;
// True while a menu line is kept out of view: at either end of its menu or after another line.
bool MenuLineHidden(const TMenuItem& item);
// Whether the item shows as enabled: its own flag and, for a submenu, an item in it that can be
// chosen (one that fills or enables its items as it opens, through OnClick, counts as such).
bool MenuItemShownEnabled(const TMenuItem& item);

// Brings Qt's active window and the active form in line with the window that holds the
// display's keyboard, now and once more a moment later (displayfocus.cpp). A focus change the
// window manager makes while a modal form still blocks the window is turned away by Qt, and the
// display sends none again: the window then holds the keyboard while nothing counts as active.
void SyncActivationWithDisplay();

// Sends a key that Qt hands to a closed window (one the window manager gave the keyboard to after
// it was closed) on to the shown window that holds the keyboard; true when it was (displayfocus.cpp).
bool ForwardKeyOfClosedWindow(QObject* receiver, QEvent* event);

}  // namespace plat::ui
