// Acts on forms as a user would, through the same entry points as the widgets.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/ui/bars.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/grids.h"
#include "plat/ui/listview.h"
#include "plat/ui/menus.h"
#include "plat/ui/messages.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

namespace plat::testkit {

using ui::TShiftState;
using ui::UString;

// A captured image of a control: 0xAARRGGBB, top row first.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // clNone outside.
    ui::TColor Pixel(int x, int y) const;
};

// Every action fails the test (naming the control) when the control is
// disabled or not showing, and then does nothing. After each action pending
// messages are processed.
class Driver {
public:
    void Click(ui::TControl* control);
    void DoubleClick(ui::TControl* control);
    void Focus(ui::TWinControl* control);
    // Key down, key press (when the key has a character), key up.
    void Key(ui::TWinControl* control, uint16_t key, TShiftState shift = 0);
    void Tab(ui::TWinControl* from, bool forward = true);
    // Per character: OnKeyDown, OnKeyPress, the edit's change, OnKeyUp.
    void Type(ui::TWinControl* control, const UString& text);
    // Replaces the whole text as a paste over a select-all would.
    void Paste(ui::TCustomEdit* edit, const UString& text);
    void Pick(ui::TComboBox* combo, int index);
    void Select(ui::TCustomListBox* list, int index, TShiftState shift = 0);
    // Clicks the item as the mouse does: the press on its row (OnMouseDown),
    // the selection with OnClick, then the release (OnMouseUp).
    void ClickItem(ui::TCustomListBox* list, int index, TShiftState shift = 0);
    void Check(ui::TCheckListBox* list, int index);
    void Choose(ui::TMenuItem* item);
    void SelectTab(ui::TPageControl* pages, ui::TTabSheet* sheet);
    void Spin(ui::TUpDown* upDown, ui::TUDBtnType button);
    void Slide(ui::TTrackBar* bar, int position);
    void Pick(ui::TRadioGroup* group, int index);
    void ContextMenu(ui::TControl* control, int x = 2, int y = 2);
    void Hover(ui::TControl* control);
    void CloseWindow(ui::TCustomForm* form);
    // Drops files (host or Windows paths) from the desktop onto the form;
    // fails the test when the form does not take them.
    void DropFiles(ui::TWinControl* form, const std::vector<std::string>& paths);
    // Clicks the item's row (Ctrl adds to a multi-selection); true when it is selected after.
    bool SelectItem(ui::TListItem* item, TShiftState shift = 0);
    // Clicks the item's check box.
    void CheckItem(ui::TListItem* item);
    void ClickColumn(ui::TListView* view, int column);
    // Opens the in-place editor on the item's caption, types `text` over it
    // and presses Enter; true when the edit was allowed.
    bool EditItem(ui::TListItem* item, const UString& text);
    // Clicks the cell (it must be in view); true when it is the current cell after.
    bool SelectCell(ui::TCustomGrid* grid, int col, int row);
    // Selects the cell, opens its in-place editor, types `text` over the cell
    // text (through the cell's edit mask) and presses Enter.
    bool EditCell(ui::TCustomGrid* grid, int col, int row, const UString& text);
    // Clicks the node's row (the node must be shown); true when it became selected.
    bool SelectNode(ui::TTreeNode* node);
    // Clicks the node's expand box.
    void ToggleNode(ui::TTreeNode* node);
    // Opens the in-place editor on the node, types `text` over its caption and
    // presses Enter; true when the edit was allowed. To end an edit another
    // way, open it with Key(VK_F2), then Type and Key(VK_ESCAPE), Focus
    // elsewhere or (in a grid) Key(VK_TAB)/Key(VK_DOWN).
    bool EditNode(ui::TTreeNode* node, const UString& text);
    // Presses the left button on `source` at `from`, moves past the drag
    // threshold, then to `at` on `target` (in the source's coordinates when the
    // target is null) and releases there: the layer's drag loop runs as with
    // the mouse, so the source must start the drag itself (dmAutomatic or
    // BeginDrag). True when the drag ended in a drop.
    bool Drag(ui::TControl* source, ui::TPoint from, ui::TControl* target, ui::TPoint at);
    // As Drag, but presses Escape (in the focused control, else the source's
    // form) over `at` before the release: the drag is cancelled.
    void DragAndEscape(ui::TControl* source, ui::TPoint from, ui::TControl* target, ui::TPoint at);
    // Drags `node` onto the row of `onto` in `target` (below the last row when null).
    bool DragNode(ui::TTreeNode* node, ui::TTreeView* target, ui::TTreeNode* onto);
    // Drags a docked band by its grip (pressed at its middle) to `at` in the
    // bar's client coordinates: inside the bar the band moves there, outside
    // it floats with its window's top-left at that point.
    void DragBand(ui::TControl* band, ui::TPoint at);
    // Drags a floating band's window by its caption strip (pressed 4 pixels
    // in) until the pointer is at `at` in `over`'s client coordinates (screen
    // coordinates when `over` is null); over the band's bar it docks there.
    void DragFloatingBand(ui::TControl* band, ui::TControl* over, ui::TPoint at);
    // Double-clicks a floating band's caption strip: it docks back.
    void DockFloatingBand(ui::TControl* band);
    // Presses the close button of a floating band's window: the band hides.
    void CloseFloatingBand(ui::TControl* band);
    // The plain mouse: presses `button` at (x, y) on the control, moves the
    // pointer to (x, y), lets `button` go at (x, y), each through the same
    // entry point as a real event. `shift` is the event's state: the keys and
    // the buttons held (ssLeft, ssRight, ssMiddle) while it happens.
    void MouseDown(ui::TControl* control, ui::TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(ui::TControl* control, TShiftState shift, int x, int y);
    void MouseUp(ui::TControl* control, ui::TMouseButton button, TShiftState shift, int x, int y);
    // Turns the wheel with the pointer at (x, y) on the control: `delta` is
    // WHEEL_DELTA (120) per notch, positive away from the user. The turn is
    // routed as a real one (the form's handlers, then the control and its
    // parents); true when something took it.
    bool Wheel(ui::TControl* control, int delta, TShiftState shift = 0, int x = 2, int y = 2);
    // Acts on the control's scroll bar `bar` (SB_VERT, SB_HORZ), which must be
    // shown: SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_TOP and
    // SB_BOTTOM click that part (SB_ENDSCROLL follows); SB_THUMBTRACK drags
    // the thumb to `pos` and holds it; SB_THUMBPOSITION drags it to `pos` and
    // lets go.
    void ScrollBar(ui::TControl* control, int bar, int code, int pos = 0);
    // One idle pass (actions update, OnIdle).
    void Idle();
    void ProcessMessages();
    // Moves the fake clock and runs due timers.
    void AdvanceTime(uint32_t ms);
    // Saves a PNG to $KRT_SCREENSHOT_DIR (default <build>/screenshots/) as
    // <Suite>.<Test>.<name>.png; returns the path.
    std::string Screenshot(ui::TWinControl* control, std::string_view name);
    Image Grab(ui::TWinControl* control);

    // False (and the test fails) when a user could not act on the control now.
    bool CanAct(const ui::TControl* control, const char* action);
};

// Counts the paints of a control's window surface while alive, running OnPaint at each one, as
// the display draws it (the control itself is not changed).
class PaintWatch {
public:
    explicit PaintWatch(ui::TControl* control);
    ~PaintWatch();
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;
    int Count() const { return count_; }
    std::function<void()> OnPaint;

private:
    struct Filter;
    std::unique_ptr<Filter> filter_;
    int count_ = 0;
};

}  // namespace plat::testkit
