// The control's window: messages, font, caret, scroll bars, clipboard, and
// painting the pending area into the off-screen drawing.
#include "sedit/sedit.h"

#include <string>

#include "plat/sys/codepage.h"
#include "plat/ui/forms.h"
#include "plat/ui/messages.h"

using namespace plat::ui;

// Converts points to pixels, rounding halves away from zero: 10 points at 96 pixels per inch give
// 960, (960 + 36) / 72 = 13, and so -13. Windows takes a negative font height as the character
// height without internal leading. The product is formed in 64 bits so that it cannot overflow an
// int.
int SEditFontHeight(int points, int pixelsPerInch) {
    const long long product = static_cast<long long>(points) * pixelsPerInch;
    const long long rounded = product >= 0 ? (product + 36) / 72 : -((-product + 36) / 72);
    return -static_cast<int>(rounded);
}

// Sets only what needs no window. The font is measured and the scroll bars are set up when
// WM_CREATE arrives in WndProc.
TSEdit::TSEdit(plat::rtl::TComponent* owner) : TCustomControl(owner) {
    InitializeFonts();
    SetTabStop(true);
    SetCursor(crIBeam);
    SetColor(ColorBack);
    backBuffer_.SetPixelFormat(pf32bit);
}

TSEdit::~TSEdit() = default;

// ---- font ----

void TSEdit::InitializeFonts() {
    // Taken once from a temporary model and kept as a static copy, so the pointer handed to
    // SetColorScheme stays valid and all controls share the same defaults.
    static const TSEditColorScheme defaults = TSEditModel().ColorScheme();
    SetColorScheme(&defaults);
    fontName_ = "Courier New";
    fontPointSize_ = 10;
    // A placeholder cell that lasts until SetFont can measure the real font.
    SetCharacterSize(1, 1);
}

// Before the window exists this only records the name and size; WM_CREATE calls it again with the
// recorded values to apply them. That second call finds nothing changed, which is why the steps
// after the window test run regardless of the comparison.
void TSEdit::SetFont(const std::string& name, int pointSize) {
    if (name != fontName_ || pointSize != fontPointSize_) MarkDisplayOutOfDate();
    fontName_ = name;
    fontPointSize_ = pointSize;
    if (!windowCreated_) return;
    textFont_.SetName(plat::sys::AnsiToUtf16(fontName_));
    textFont_.SetHeight(SEditFontHeight(fontPointSize_, Screen ? Screen->PixelsPerInch() : 96));
    // The order matters: the cell size comes first, then the gutter and drawing offsets, then the
    // visible area that is worked out from them.
    GetFontCharacteristics();
    CalculateGutterColumns();
    CalculateDrawingOffsets();
    UpdateVisibleAreaAndScrollBars();
    InvalidateAll();
    if (Visible()) PaintIfOutOfDate();
}

// A fixed-pitch cell: the width of one character and the font's height.
void TSEdit::GetFontCharacteristics() {
    // The font is measured on a small bitmap of its own, so the control's canvas is not touched.
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.Canvas().Font().Assign(textFont_);
    SetCharacterSize(probe.Canvas().TextWidth(u"x"), probe.Canvas().TextHeight(u"Wg"));
}

// ---- caret ----

void TSEdit::InitializeCaret() {
    // Any earlier caret goes first, since its height may belong to another font. The hidden flag
    // is set to match, because Windows creates a caret hidden.
    DestroyCaret();
    CreateCaret(2, CharHeight());
    SetCaretHidden(true);  // a new caret starts hidden
    UpdateCaretPosition();
}

// Moves the caret whenever the control has the focus, but shows it only if its column is not
// scrolled off to the left, where it would stand in the gutter.
void TSEdit::DisplayCaret() {
    if (!Focused()) return;
    const TSEditPoint caret = GetCaretXY();
    const TSEditPoint p = GetXYPixelsFromCaret(caret.X, caret.Y);
    SetCaretPos(p.X, p.Y);
    // Windows counts HideCaret calls and wants as many ShowCaret calls. Testing the flag here and
    // in ConcealCaret keeps the two balanced.
    if (caret.X >= FirstColumn() && CaretHidden()) {
        ShowCaret();
        SetCaretHidden(false);
    }
}

plat::ui::TPoint TSEdit::DefaultContextPoint() const {
    const TSEditPoint caret = GetCaretXY();
    const TSEditPoint p = GetXYPixelsFromCaret(caret.X, caret.Y);
    // A caret scrolled out of sight leaves the menu in the middle, as for any control.
    if (p.X < 0 || p.Y < 0 || p.X >= Width() || p.Y >= Height()) return TCustomControl::DefaultContextPoint();
    // Half a line down, so the menu opens at the middle of the caret's row.
    return {p.X, p.Y + CharHeight() / 2};
}

void TSEdit::ConcealCaret() {
    if (CaretHidden()) return;
    SetCaretHidden(true);
    HideCaret();
}

// ---- messages ----

void TSEdit::WndProc(TMessage& message) {
    // Cases that break are also passed on to the base class; those that return have dealt with the
    // message completely.
    switch (message.Msg) {
        case WM_CREATE:
            // Must be set first: SetFont and ApplyScrollInfo do nothing useful to the window while
            // it is false.
            windowCreated_ = true;
            CalculateVisibleArea();
            UpdateScrollBars(true);
            SetFont(fontName_, fontPointSize_);
            ScrollToCaret();
            break;
        case WM_SETFOCUS:
            InitializeCaret();
            break;
        case WM_KILLFOCUS:
            DestroyCaret();
            break;
        case WM_ERASEBKGND:
            // Painting fills the background itself.
            message.Result = 1;
            return;
        case WM_GETDLGCODE:
            // Keeps a dialog from using the arrow keys, Tab and character keys for its own
            // navigation, so that they reach the editor.
            message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
            return;
        case WM_MOUSEWHEEL:
            // The wheel distance is the signed high word of WParam: 0xFF88 there must come out as
            // -120, not 65416, or turning the wheel backwards would scroll the wrong way.
            HandleWheel(static_cast<int16_t>((message.WParam >> 16) & 0xFFFF), SystemWheelScrollLines());
            message.Result = 0;
            return;
        default:
            break;
    }
    TCustomControl::WndProc(message);
}

void TSEdit::Scroll(int bar, int code, int pos) {
    if (bar == SB_VERT) HandleVerticalScroll(code, pos);
    else HandleHorizontalScroll(code, pos);
}

void TSEdit::GeometryChanged() {
    TCustomControl::GeometryChanged();
    // Size changes before WM_CREATE are skipped, because the visible area is calculated there
    // anyway.
    if (windowCreated_) {
        UpdateVisibleAreaAndScrollBars();
        PaintIfOutOfDate();
    }
}

void TSEdit::ApplyScrollInfo(int bar, const TSEditScrollInfo& info, bool redraw) {
    if (!windowCreated_) return;
    SetScrollInfo(bar, info.Min, info.Max, info.Page, info.Pos, redraw);
}

bool TSEdit::ClipboardHasText() const { return Clipboard().HasText(); }

std::u16string TSEdit::ClipboardText() const { return Clipboard().AsText(); }

void TSEdit::SetClipboardText(const std::u16string& text) { Clipboard().SetAsText(text); }

void TSEdit::FireChange() {
    // The model's own handling runs before the event, so a listener is called after it.
    TSEditModel::FireChange();
    plat::rtl::Fire(OnChange, this);
}

// ---- painting ----

void TSEdit::Paint() {
    // The off-screen drawing is renewed only if its size is wrong or the display is out of date;
    // otherwise a repaint is a plain copy.
    if (backBuffer_.Width() != ClientWidth() || backBuffer_.Height() != ClientHeight() || !DisplayUpToDate())
        PaintNow();
    Canvas().Draw(0, 0, backBuffer_);
}

// Redraws the pending cells in the off-screen drawing in layers: background, gutter separator,
// gutter, text, then the margin line. It ends by asking for a window repaint, which copies the
// result to the screen.
void TSEdit::PaintNow() {
    if (!windowCreated_) return;
    const int width = ClientWidth(), height = ClientHeight();
    if (width <= 0 || height <= 0) return;
    // A resized bitmap no longer holds a usable picture, so everything is marked invalid. This has
    // to come before PendingRepaint is read below.
    if (backBuffer_.Width() != width || backBuffer_.Height() != height) {
        backBuffer_.SetSize(width, height);
        UpdateVisibleAreaAndScrollBars();
        InvalidateAll();
    }
    ConcealCaret();
    TSEditRect pending = PendingRepaint();
    TRect area;
    if (IsAllInvalid()) {
        area = Rect(0, 0, width, height);
    } else if (pending.Top < 0 || pending.Bottom < 0 || pending.Right < 0) {
        // A negative top, bottom or right edge gives no usable cell range, so the whole client
        // area is redrawn and the range is worked out anew from its pixels. The left edge of -1
        // brings in the gutter.
        area = Rect(0, 0, width, height);
        const TSEditRect cells = GetRowColRectangle({0, 0, width - 1, height - 1});
        pending = {-1, cells.Top, cells.Right, cells.Bottom};
    } else {
        const TSEditRect pixels = GetXYRectangle(pending);
        // Clipped to the drawing, since the pending cells may lie partly outside the view.
        area = Rect(std::max(pixels.Left, 0), std::max(pixels.Top, 0), std::min(pixels.Right, width),
                    std::min(pixels.Bottom, height));
        // A range that starts left of the first visible column also covers the gutter, so the area
        // is widened to the left edge.
        if (pending.Left < FirstColumn()) area.Left = 0;
    }
    // Nothing pending is in view, so the request counts as done without drawing.
    if (area.Right <= area.Left || area.Bottom <= area.Top) {
        ClearPendingRepaint();
        MarkDisplayUpToDate();
        return;
    }

    TCanvas& canvas = backBuffer_.Canvas();
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = ColorBack;
    canvas.FillRect(area);
    canvas.Brush().Color = ColorMargin;
    const int separator = GutterSeparatorX();
    if (separator >= area.Left && separator >= 0) canvas.FillRect(Rect(separator, area.Top, separator + 1, area.Bottom));
    canvas.Font().Assign(textFont_);
    if (GutterVisible() && GutterTextRight() >= area.Left) PaintGutterRows(canvas, pending, area);
    PaintTextRows(canvas, pending);
    if (MarginVisible()) {
        // With the margin at column 80, the first visible column 10 and cells 8 pixels wide, the
        // line stands 560 pixels right of TextLeft. Once scrolled past, x falls below TextLeft and
        // the line is left out, so it does not cross the gutter.
        const int x = (MarginColumn() - FirstColumn()) * CharWidth() + TextLeft();
        if (x <= area.Right && x >= TextLeft()) {
            canvas.Brush().Color = ColorMargin;
            canvas.FillRect(Rect(x, area.Top, x + 1, area.Bottom));
        }
    }
    // The display is marked up to date before Invalidate, so the Paint that follows only copies
    // the drawing and does not start another round.
    ClearPendingRepaint();
    MarkDisplayUpToDate();
    Invalidate();
    DisplayCaret();
}

void TSEdit::PaintGutterRows(TCanvas& canvas, const TSEditRect& pending, const TRect& area) {
    const int first = std::max(pending.Top, TopRow());
    // Rows below the last line of text get no number, even if they are visible.
    const int last = std::min({pending.Bottom, GetLineCount() - 1, LastRow()});
    canvas.Brush().Color = ColorBack;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(Rect(area.Left, area.Top, std::min(GutterTextRight() + 1, area.Right), area.Bottom));
    for (int row = first; row <= last; ++row) {
        const int y = GetXYPixelsFromCaret(0, row).Y;
        const int number = BookmarkIndexAtLine(row);
        if (number >= 0) {
            const UString text = plat::sys::AnsiToUtf16(std::to_string(number));
            // The bookmark number ends one blank cell before the widest line number: with 4 digits
            // and 8-pixel cells, 40 pixels left of GutterTextRight.
            const int right = GutterTextRight() - (LineNumberDigits() + 1) * CharWidth();
            canvas.Font().SetColor(ColorKeyword);
            canvas.TextOut(right - canvas.TextWidth(text), y, text);
        }
        // Rows count from 0 internally; FirstRowNumber shifts them to the numbering shown.
        const UString text = plat::sys::AnsiToUtf16(std::to_string(row + FirstRowNumber));
        canvas.Font().SetColor(row == SpecialLine() ? ColorError : ColorText);
        canvas.TextOut(GutterTextRight() - canvas.TextWidth(text), y, text);
    }
}

// Draws the part of each row that is both pending and visible. Rows and columns are inclusive at
// both ends. Empty lines and the space after a line's end need no drawing, as PaintNow has already
// filled the background.
void TSEdit::PaintTextRows(TCanvas& canvas, const TSEditRect& pending) {
    if (pending.Right < 0) return;
    const int left = std::max(FirstColumn(), pending.Left), right = std::min(LastColumn(), pending.Right);
    const int first = std::max(TopRow(), pending.Top), last = std::min({pending.Bottom, GetLineCount() - 1, LastRow()});
    TSEditSyntaxSequence spans;
    for (int row = first; row <= last; ++row) {
        if (row >= GetLineCount()) {
            ShowDebugMessage("TSEdit::PaintTextLine(): this->m_slLines->Count <= a_nLine\nthis->m_slLines->Count = " +
                             std::to_string(GetLineCount()) + ", a_nLine = " + std::to_string(row));
            continue;
        }
        const int length = GetLineLength(row);
        if (length <= 0) continue;
        // The last column of a line is its length less one, so a line of 5 characters ends at
        // column 4.
        const int rowRight = std::min(right, length - 1);
        if (rowRight < left) continue;
        GetSyntaxSequenceWithSelection(spans, row, left, rowRight);
        const bool highlighted = GetHighlight(row);
        for (const TSEditSyntaxSpan& span : spans.Spans()) {
            // Spans may reach beyond the range to be drawn. Those wholly outside are skipped and
            // the rest are cut: with columns 5 to 9 wanted, a span from 3 to 12 is drawn from 5 to
            // 9.
            if (span.Last < left || span.First > rowRight || span.Last < span.First) continue;
            PaintTextSubString(canvas, row, std::max(span.First, left), std::min(span.Last, rowRight), span, highlighted);
        }
    }
}

void TSEdit::PaintTextSubString(TCanvas& canvas, int row, int x1, int x2, const TSEditSyntaxSpan& span,
                                bool highlighted) {
    if (x1 > x2) {
        ShowDebugMessage("TSEdit::PaintTextSubString(): a_nX1 > a_nX2\na_nLine = " + std::to_string(row) +
                         ", a_nX1 = " + std::to_string(x1) + ", a_nX2 = " + std::to_string(x2));
        return;
    }
    // Clipping to the visible columns can leave an empty range, hence the second test before the
    // substring length is computed.
    x1 = std::max(x1, FirstColumn());
    x2 = std::min(x2, LastColumn());
    if (x1 > x2) {
        ShowDebugMessage("TSEdit::PaintTextSubString(): a_nX1 > a_nX2, AFTER max/min!!!!!!\na_nLine = " +
                         std::to_string(row) + ", a_nX1 = " + std::to_string(x1) + ", a_nX2 = " + std::to_string(x2));
        return;
    }
    const std::u16string& line = Lines().Ref(row);
    const std::u16string part = line.substr(static_cast<size_t>(x1), static_cast<size_t>(x2 - x1 + 1));
    // Drawn as the ANSI code page has the characters.
    const UString shown = plat::sys::AnsiToUtf16(plat::sys::Utf16ToAnsi(part));
    const TSEditPoint p = GetXYPixelsFromCaret(x1, row);
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = GetColorBack(span.Type, highlighted);
    canvas.Font().SetColor(GetColorText(span.Type));
    // The rectangle is measured in cells, not by the width of the text: columns 4 to 6 at 8 pixels
    // each take 24 pixels, which keeps neighbouring spans aligned.
    canvas.TextRect(Rect(p.X, p.Y, p.X + (x2 - x1 + 1) * CharWidth(), p.Y + CharHeight()), p.X, p.Y, shown);
}

// ---- input ----

void TSEdit::FireKeyDown(uint16_t& key, uint16_t shift) { plat::rtl::Fire(OnKeyDown, this, key, shift); }
void TSEdit::FireKeyPress(char16_t& ch) { plat::rtl::Fire(OnKeyPress, this, ch); }
// The button arrives as a plain number and is cast unchecked, so its values must match those of
// TMouseButton.
void TSEdit::FireMouseDown(int button, uint16_t shift, int x, int y) {
    plat::rtl::Fire(OnMouseDown, this, static_cast<TMouseButton>(button), shift, x, y);
}
void TSEdit::FireMouseMove(uint16_t shift, int x, int y) { plat::rtl::Fire(OnMouseMove, this, shift, x, y); }
void TSEdit::FireMouseUp(int button, uint16_t shift, int x, int y) {
    plat::rtl::Fire(OnMouseUp, this, static_cast<TMouseButton>(button), shift, x, y);
}
void TSEdit::FireDblClick() { plat::rtl::Fire(OnDblClick, this); }

void TSEdit::TakeFocus() {
    if (CanFocus()) SetFocus();
}

void TSEdit::SetMouseCursor(sedit_input::Cursor shape) {
    // Indexed by the Cursor value, so the order must follow that enum: IBeam, Arrow, Drag,
    // SizeAll.
    static const TCursor shapes[] = {crIBeam, crArrow, crDrag, crSizeAll};
    SetCursor(shapes[shape]);
}

sedit_input::Cursor TSEdit::MouseCursor() const {
    switch (Cursor()) {
        case crArrow: return sedit_input::Arrow;
        case crDrag: return sedit_input::Drag;
        case crSizeAll: return sedit_input::SizeAll;
        // Any other cursor is reported as the I-beam.
        default: return sedit_input::IBeam;
    }
}

// Changes the cursor of the whole screen, not just the control's, and remembers the old one. Each
// call needs its EndDragCursor before the next, or the drag cursor itself would be saved as the
// one to restore.
void TSEdit::BeginDragCursor() {
    if (!Screen) return;
    savedScreenCursor_ = Screen->Cursor();
    Screen->SetCursor(crDrag);
}

void TSEdit::EndDragCursor() {
    if (Screen) Screen->SetCursor(savedScreenCursor_);
}
