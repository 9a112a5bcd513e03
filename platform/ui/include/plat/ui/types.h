// Value types, constants and event signatures shared by every control.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "plat/rtl/classes.h"

namespace plat::ui {

using rtl::TComponent;
using rtl::TNotifyEvent;
using rtl::TObject;
using UString = std::u16string;

// 0x00BBGGRR; system colours have the high byte 0x80 and are fixed.
using TColor = int32_t;
constexpr TColor RGB(int r, int g, int b) { return (b << 16) | (g << 8) | r; }
inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                        clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                        clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;
inline constexpr TColor clScrollBar = int32_t(0x80000000), clBackground = int32_t(0x80000001),
                        clActiveCaption = int32_t(0x80000002), clWindow = int32_t(0x80000005),
                        clWindowFrame = int32_t(0x80000006), clWindowText = int32_t(0x80000008),
                        clInactiveBorder = int32_t(0x8000000B), clHighlight = int32_t(0x8000000D),
                        clHighlightText = int32_t(0x8000000E), clBtnFace = int32_t(0x8000000F),
                        clBtnShadow = int32_t(0x80000010), clGrayText = int32_t(0x80000011),
                        clBtnText = int32_t(0x80000012), clBtnHighlight = int32_t(0x80000014),
                        cl3DDkShadow = int32_t(0x80000015), cl3DLight = int32_t(0x80000016),
                        clInfoText = int32_t(0x80000017), clInfoBk = int32_t(0x80000018);
// A system colour resolved to its fixed RGB value; other colours unchanged.
TColor ColorToRGB(TColor color);

struct TPoint {
    int X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};
struct TSize {
    int cx = 0, cy = 0;
    bool operator==(const TSize&) const = default;
};
// Right and bottom are exclusive.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    bool Intersects(const TRect& o) const {
        return Left < o.Right && o.Left < Right && Top < o.Bottom && o.Top < Bottom;
    }
    bool operator==(const TRect&) const = default;
};
inline TRect Rect(int l, int t, int r, int b) { return {l, t, r, b}; }
inline TRect Bounds(int l, int t, int w, int h) { return {l, t, l + w, t + h}; }

// Shift state bits.
using TShiftState = uint16_t;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32,
                             ssDouble = 64;
enum TMouseButton { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

// Windows virtual-key codes.
inline constexpr uint16_t VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17,
                          VK_MENU = 18, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
                          VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
                          VK_INSERT = 45, VK_DELETE = 46, VK_F1 = 112, VK_F2 = 113, VK_F3 = 114,
                          VK_F4 = 115, VK_F5 = 116, VK_F10 = 121, VK_F12 = 123, VK_APPS = 93;

// Keys a control takes before the dialog-key step sees them.
inline constexpr unsigned DLGC_WANTARROWS = 0x0001, DLGC_WANTTAB = 0x0002, DLGC_WANTALLKEYS = 0x0004,
                          DLGC_WANTCHARS = 0x0080;
// Enter only (a memo with WantReturns, an edit with its own Enter handling).
inline constexpr unsigned DLGC_WANTRETURN = 0x1000;

// Modal results.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                              mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

// Cursors.
using TCursor = int16_t;
inline constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                         crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                         crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                         crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                         crHandPoint = -21, crSizeAll = -22;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
using TAnchors = uint8_t;
inline constexpr TAnchors akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
                 poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// Wheel turns: `wheelDelta` is positive away from the user (up), WHEEL_DELTA per
// notch; `mousePos` is in screen coordinates. Setting `handled` stops the routing.
inline constexpr int WHEEL_DELTA = 120;
using TMouseWheelEvent =
    std::function<void(TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* sender, TShiftState shift, TPoint mousePos, bool& handled)>;

using TKeyEvent = std::function<void(TObject* sender, uint16_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, char16_t& key)>;
using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum TDragMode { dmManual, dmAutomatic };
// `source` is the dragged control itself.
using TDragOverEvent = std::function<void(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept)>;
using TDragDropEvent = std::function<void(TObject* sender, TObject* source, int x, int y)>;
using TEndDragEvent = std::function<void(TObject* sender, TObject* target, int x, int y)>;
using TStartDragEvent = std::function<void(TObject* sender)>;
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
using TTabChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;
using TIdleEvent = std::function<void(TObject* sender, bool& done)>;
using TShortCutEvent = std::function<void(uint16_t key, TShiftState shift, bool& handled)>;
using THelpEvent = std::function<bool(uint16_t command, intptr_t data, bool& callHelp)>;

// Windows messages the layer knows by number.
inline constexpr uint32_t WM_CREATE = 0x0001, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008, WM_CLOSE = 0x0010,
                          WM_ERASEBKGND = 0x0014, WM_GETDLGCODE = 0x0087, WM_KEYDOWN = 0x0100, WM_CHAR = 0x0102,
                          WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115, WM_MOUSEWHEEL = 0x020A, WM_DROPFILES = 0x0233,
                          WM_USER = 0x0400;
// WM_MOUSEWHEEL: wparam is MK_ keys in the low word and the delta (signed) in the
// high word; lparam the screen x and y as signed 16-bit halves.
inline constexpr unsigned MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008,
                          MK_MBUTTON = 0x0010;
// Scroll bars and their actions (WM_HSCROLL/WM_VSCROLL: the code in the low
// word of wparam, the thumb position in the high word).
inline constexpr int SB_HORZ = 0, SB_VERT = 1;
inline constexpr int SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2,
                     SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5,
                     SB_TOP = 6, SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;
struct TScrollInfo {
    int Min = 0, Max = 0, Page = 0, Pos = 0;
    int TrackPos = 0;  // the thumb while the user drags it, else Pos
};
struct TMessage {
    uint32_t Msg = 0;
    uintptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};

}  // namespace plat::ui
