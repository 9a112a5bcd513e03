// The source-code edit control without its window: lines, caret, selection,
// virtual space, undo history, user edits, bookmarks and the special row, the
// view's layout and scrolling maths and the record of what needs repainting.
// TSEdit puts it on a window; on its own it runs headless, with the window's
// services (scroll bars, caret, painting, clipboard) as overridable hooks.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sedit/seditlines.h"
#include "sedit/sedithistory.h"
#include "sedit/seditsyntax.h"

// 0x00BBGGRR.
using TSEditColor = int32_t;

struct TSEditColorScheme {
    TSEditColor SelectedText, SelectedBack, Text, Back, Highlight, Comment, Directive, Identifier, Keyword,
        Number, String, Error, Margin;
};

struct TSEditRect {
    int Left = -1, Top = -1, Right = -1, Bottom = -1;
    bool operator==(const TSEditRect&) const = default;
};

// Key codes, modifier and button bits as the window layer delivers them.
namespace sedit_input {
inline constexpr uint16_t kBack = 8, kTab = 9, kReturn = 13, kEscape = 27, kPrior = 33, kNext = 34, kEnd = 35,
                          kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kInsert = 45, kDelete = 46;
inline constexpr uint16_t kShift = 1, kAlt = 2, kCtrl = 4, kLeftButton = 8, kRightButton = 16, kMiddleButton = 32;
enum Button { Left = 0, Right = 1, Middle = 2 };
enum Cursor { IBeam, Arrow, Drag, SizeAll };
}  // namespace sedit_input

// Search flags.
using TSEditSearchOptions = uint8_t;
inline constexpr TSEditSearchOptions soMatchCase = 1 << 0, soWholeWord = 1 << 1, soBackward = 1 << 2,
                                     soSelectionOnly = 1 << 3, soReplaceAll = 1 << 4, soWrapRound = 1 << 5;
// The options a find or replace dialog hands over.
struct TSEditFindOptions {
    bool MatchCase = false, WholeWord = false, Down = true, ReplaceAll = false;
};

struct TSEditScrollInfo {
    int Min = 0, Max = 0, Page = 0, Pos = 0;
};

class TSEditModel {
public:
    // The most bookmark numbers a control keeps; BookmarkAssign refuses more.
    static constexpr int kMaxBookmarks = 10000;
    static constexpr int kMaxScrollColumn = 1023;
    // Longest row an insertion may pad or build: a caret far out in virtual
    // space must not make the text grow without limit.
    static constexpr int kMaxRowLength = 1 << 22;

    TSEditModel();
    virtual ~TSEditModel();
    TSEditModel(const TSEditModel&) = delete;
    TSEditModel& operator=(const TSEditModel&) = delete;

    // ---- settings ----
    // Not owned; null makes a base highlighter of the control's own.
    void SetSyntaxHighlighter(TSEditSyntaxHighlighter* highlighter);
    TSEditSyntaxHighlighter* SyntaxHighlighter() const { return highlighter_; }
    void SetColorScheme(const TSEditColorScheme* scheme);
    TSEditColorScheme ColorScheme() const;
    int TabLength() const { return tabLength_; }
    void SetTabLength(int length);
    int GetDistanceToNextTabStop(int column) const;
    void ToggleInsertAndOverstrike() { InsertMode = !InsertMode; }
    TSEditLineProperty* GetLineProperty(int row) { return lines_.Property(row); }
    void SetHighlight(int row, bool on);
    bool GetHighlight(int row) const;
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    bool InsertMode = true;
    bool KeepTrailingSpaces = false;
    bool EndOfLineCaretWrap = false;
    bool ReadOnly = false;
    int FirstRowNumber = 0;
    TSEditColor ColorSelectedText = 0xFFFFFF, ColorSelectedBack = 0x800000, ColorText = 0x000000,
                ColorBack = 0xFFFFFF, ColorMargin = 0x808080, ColorHighlight = 0x0000FF, ColorComment = 0x008000,
                ColorDirective = 0x000080, ColorIdentifier = 0x000000, ColorKeyword = 0xFF0000,
                ColorNumber = 0x800080, ColorString = 0x800000, ColorError = 0x0000FF;
    // Fired after every user edit (TSEdit also fires its OnChange).
    std::function<void()> OnModelChange;

    // ---- reading the text ----
    int GetLineCount() const { return lines_.Count(); }
    std::u16string GetLine(int row) const;
    int GetLineLength(int row) const;
    void GetLines(plat::rtl::TStrings* list) const;
    std::u16string GetText() const;
    std::u16string GetSelectedText() const;
    int CharAt(int x, int y) const;
    int CharAt(TSEditPoint p) const { return CharAt(p.X, p.Y); }
    int GetLeadingWhiteSpace(int row) const;
    void CopyText(plat::rtl::TStrings* list, int x1, int y1, int x2, int y2) const;
    void CopyText(plat::rtl::TStrings* list, TSEditPoint start, TSEditPoint end) const {
        CopyText(list, start.X, start.Y, end.X, end.Y);
    }
    void CopySelectedText(plat::rtl::TStrings* list) const;
    const TSEditLineList& Lines() const { return lines_; }

    // ---- replacing the whole text (history cleared, modified flag kept) ----
    void SetText(const std::u16string& text);
    void SetLines(const plat::rtl::TStrings* list);
    // 8-bit text in the ANSI code page; CR LF, LF and CR end lines; a NUL ends the text.
    bool LoadFromFile(const std::string& fileName);
    // ANSI code page, every line followed by CR LF.
    bool SaveToFile(const std::string& fileName);
    void DeleteAll();

    // ---- programmatic edits (no record, no modified flag, no change event) ----
    void SetLine(const std::u16string& text, int row);
    void AddLine(const std::u16string& text) { InsertLine(text, GetLineCount()); }
    void InsertLine(const std::u16string& text, int row);
    void DeleteLine(int row);
    TSEditPoint InsertTextAtRowCol(const std::u16string& text, int x, int y);
    TSEditPoint InsertTextAtRowCol(const std::u16string& text, TSEditPoint p) { return InsertTextAtRowCol(text, p.X, p.Y); }
    TSEditPoint InsertTextAtRowCol(const plat::rtl::TStrings* lines, int x, int y);
    TSEditPoint InsertTextAtRowCol(const plat::rtl::TStrings* lines, TSEditPoint p) { return InsertTextAtRowCol(lines, p.X, p.Y); }
    void InsertTextAtCaret(const std::u16string& text);
    void InsertTextAtCaret(const plat::rtl::TStrings* lines);
    void DeleteText(int x1, int y1, int x2, int y2);
    void DeleteText(TSEditPoint start, TSEditPoint end) { DeleteText(start.X, start.Y, end.X, end.Y); }
    void DeleteSelectedText();
    void PadSpacesFromEOLToCol(int row, int column);
    void PadSpacesFromEOLToCaret() { PadSpacesFromEOLToCol(caretY_, caretX_); }
    void RemoveTrailingSpaces();
    void ConvertTabsToSpaces();
    void ConvertTabsToSpaces(plat::rtl::TStrings* list) const;

    // ---- user edits (one undo record each, modified flag, change event) ----
    void EditInsertCharacter(char16_t ch);
    void EditOverstrikeCharacter(char16_t ch);
    void EditNewLine();
    void EditBackSpace();
    void EditDeleteChar();
    void EditTab(bool forward);
    void EditReplaceSelection(const std::u16string& text);
    void EditReplaceText(const std::u16string& text, int x1, int y1, int x2, int y2);
    void ClipboardPaste();
    void ClipboardCut();
    void ClipboardCopy();
    bool CanCopy() const { return SelectionExists(); }
    bool CanCut() const { return SelectionExists(); }
    bool CanPaste() const { return ClipboardHasText(); }

    // ---- undo ----
    void EditUndo();
    void EditRedo();
    bool CanUndo() const { return history_.CanStepBack(); }
    bool CanRedo() const { return history_.CanStepForward(); }
    const TSEditHistory& History() const { return history_; }

    // ---- caret and selection ----
    void SetCaretX(int x) { caretX_ = std::max(x, 0); }
    void SetCaretY(int y) { caretY_ = std::clamp(y, 0, GetLineCount() - 1); }
    void SetCaretXY(TSEditPoint p) { SetCaretX(p.X); SetCaretY(p.Y); }
    TSEditPoint GetCaretXY() const { return {caretX_, caretY_}; }
    void SetCaretXYOld(TSEditPoint p) { oldCaretX_ = p.X; oldCaretY_ = p.Y; }
    void SetCaretXYOld(int x, int y) { oldCaretX_ = x; oldCaretY_ = y; }
    TSEditPoint GetCaretXYOld() const { return {oldCaretX_, oldCaretY_}; }
    bool SelectionExists() const { return anchorY_ != -1; }
    int GetSelStartX() const { return selStartX_; }
    int GetSelStartY() const { return selStartY_; }
    int GetSelEndX() const { return selEndX_; }
    int GetSelEndY() const { return selEndY_; }
    TSEditPoint GetSelStart() const { return {selStartX_, selStartY_}; }
    TSEditPoint GetSelEnd() const { return {selEndX_, selEndY_}; }
    TSEditPoint GetAnchor() const { return {anchorX_, anchorY_}; }
    void SetSelStartX(int v) { selStartX_ = std::max(v, 0); }
    void SetSelStartY(int v) { selStartY_ = std::max(v, 0); }
    void SetSelEndX(int v) { selEndX_ = v; }
    void SetSelEndY(int v) { selEndY_ = std::max(v, 0); }
    void SetSelStart(int x, int y) { SetSelStartX(x); SetSelStartY(y); }
    void SetSelStart(TSEditPoint p) { SetSelStart(p.X, p.Y); }
    void SetSelEnd(int x, int y) { SetSelEndX(x); SetSelEndY(y); }
    void SetSelEnd(TSEditPoint p) { SetSelEnd(p.X, p.Y); }
    void SetSelection(int startX, int startY, int endX, int endY, bool caretAtEnd);
    void SetSelection(TSEditPoint start, TSEditPoint end, bool caretAtEnd) {
        SetSelection(start.X, start.Y, end.X, end.Y, caretAtEnd);
    }
    void ClearSelection();
    void SelectAll();
    bool SelectionSettled() const { return selectionSettled_; }
    void SetSelectionSettled(bool settled) { selectionSettled_ = settled; }
    static int ComparePoints(TSEditPoint a, TSEditPoint b);
    static TSEditPoint MinPoint(TSEditPoint a, TSEditPoint b) { return ComparePoints(a, b) <= 0 ? a : b; }
    static TSEditPoint MaxPoint(TSEditPoint a, TSEditPoint b) { return ComparePoints(a, b) >= 0 ? a : b; }
    static bool IsPointInRange(TSEditPoint p, TSEditPoint start, TSEditPoint end) {
        return ComparePoints(p, start) >= 0 && ComparePoints(p, end) <= 0;
    }
    static TSEditRect GetRowDifference(TSEditPoint a, TSEditPoint b) {
        return {-1, std::min(a.Y, b.Y), -1, std::max(a.Y, b.Y)};
    }
    static int ForceUnsigned(int v) { return std::max(v, 0); }
    // Widens the selection to whole rows (block indent).
    void SetupBlockSelection();
    // Trims the caret row whatever KeepTrailingSpaces says, then goes to its end.
    void MoveToEndOfLine();

    // ---- caret movement (the caret only; the key handling updates the rest) ----
    void MoveForwardChar();
    void MoveBackwardChar();
    void MoveForwardWord();
    void MoveBackwardWord();
    void MoveToStartOfLine() { caretX_ = 0; }
    void MoveForwardLine();
    void MoveBackwardLine();
    void MoveForwardPage();
    void MoveBackwardPage();
    void MoveToTopOfViewable() { SetCaretY(topRow_); }
    void MoveToBottomOfViewable() { SetCaretY(lastRow_ - 1); }
    void MoveToStartOfText() { caretX_ = 0; caretY_ = 0; }
    void MoveToEndOfText();
    void MoveForwardBlock() {}
    void MoveBackwardBlock() {}
    void Escape() { ClearSelection(); }

    // ---- selection gestures ----
    void SelectFromOldToNewCaret();
    void UpdateSelectionRange();
    void SelectWordAtCaret();

    // ---- keyboard and mouse (the window's handlers call these) ----
    // OnKeyDown first (FireKeyDown), then exactly one per-modifier handler.
    void HandleKeyDown(uint16_t& key, uint16_t shift);
    bool KeyDownNoShiftState(uint16_t key);
    bool KeyDownShift(uint16_t key);
    bool KeyDownCtrl(uint16_t key);
    bool KeyDownCtrlShift(uint16_t key);
    void HandleKeyPress(char16_t& ch);
    void HandleMouseDown(int button, uint16_t shift, int x, int y);
    void HandleMouseMove(uint16_t shift, int x, int y);
    void HandleMouseUp(int button, uint16_t shift, int x, int y);
    void HandleDblClick();
    // The drop of a dragged selection at the caret (Alt cancels, Ctrl copies).
    void DropSelection(uint16_t shift);
    bool Dragging() const { return dragging_; }
    bool DragPending() const { return dragPending_; }

    // ---- search and replace ----
    static void ConvertFindOptions(TSEditFindOptions find, TSEditSearchOptions& options);
    bool FindAndSelectText(const std::u16string& text, TSEditFindOptions find, TSEditPoint limit);
    int FindAndReplaceText(const std::u16string& text, const std::u16string& replacement, TSEditFindOptions find,
                           TSEditPoint limit);
    bool FindAndSelectText(const std::u16string& text, TSEditSearchOptions options, TSEditPoint limit);
    // Returns the number of replacements, each its own undo record.
    int FindAndReplaceText(const std::u16string& text, const std::u16string& replacement,
                           TSEditSearchOptions options, TSEditPoint limit);
    bool FindTextForward(const std::u16string& text, TSEditSearchOptions options, TSEditPoint start,
                         TSEditPoint limit, TSEditPoint& found) const;
    bool FindTextBackward(const std::u16string& text, TSEditSearchOptions options, TSEditPoint start,
                          TSEditPoint limit, TSEditPoint& found) const;
    int FindTextInLineForward(int row, const std::u16string& text, int from, TSEditSearchOptions options) const;
    int FindTextInLineBackward(int row, const std::u16string& text, int before, TSEditSearchOptions options) const;
    int FindTextInLineBackward(int row, const std::u16string& text, TSEditSearchOptions options) const;
    int FindTextInStringForward(const std::u16string& s, const std::u16string& text, int from,
                                TSEditSearchOptions options) const;
    int FindTextInStringBackward(const std::u16string& s, const std::u16string& text, int before,
                                 TSEditSearchOptions options) const;
    bool IsWholeWord(const std::u16string& s, int first, int last) const;

    // ---- bookmarks and the special row ----
    int BookmarkAdd(int row);
    bool BookmarkAssign(int number, int row);
    int BookmarkGetLine(int number) const;
    int BookmarkIndexAtLine(int row) const;
    bool BookmarkJumpTo(int number);
    bool BookmarkRemove(int number);
    void BookmarkRemoveAll();
    bool BookmarkRemoveAtLine(int row) { return BookmarkRemove(BookmarkIndexAtLine(row)); }
    bool BookmarkSpecialAssign(int row, bool on);
    bool BookmarkSpecialJumpTo();
    void BookmarkUpdatePositions(int row, int delta, bool includeRow);
    int BookmarkSlotCount() const { return static_cast<int>(bookmarks_.size()); }
    int SpecialLine() const { return specialLine_; }

    // ---- layout, scrolling and repaint bookkeeping ----
    void SetGutterVisible(bool visible);
    bool GutterVisible() const { return gutterVisible_; }
    void SetMarginVisible(bool visible);
    bool MarginVisible() const { return marginVisible_; }
    void SetMinGutterColumns(int n) { gutterMinColumns_ = n > 1 ? n : 1; }
    int GutterMinColumns() const { return gutterMinColumns_; }
    // The character cell in pixels (from the font; 1 until it exists).
    void SetCharacterSize(int width, int height);
    int CharWidth() const { return charWidth_; }
    int CharHeight() const { return charHeight_; }
    void CalculateGutterColumns();
    void CalculateDrawingOffsets();
    void CalculateVisibleArea();
    void UpdateVisibleAreaAndScrollBars();
    int GutterColumns() const { return gutterColumns_; }
    int LineNumberDigits() const { return lineNumberDigits_; }
    int BookmarkDigits() const { return bookmarkDigits_; }
    int GutterSeparatorX() const { return gutterSeparatorX_; }
    int GutterTextRight() const { return gutterTextRight_; }
    int TextLeft() const { return textLeft_; }
    int TextTop() const { return textTop_; }
    int MarginColumn() const { return marginColumn_; }
    int FirstColumn() const { return firstColumn_; }
    int TopRow() const { return topRow_; }
    int LastColumn() const { return lastColumn_; }
    int LastRow() const { return lastRow_; }
    int VisibleColumns() const { return visibleColumns_; }
    int VisibleRows() const { return visibleRows_; }
    int ScrollColumn() const { return scrollColumn_; }
    int ScrollRow() const { return scrollRow_; }

    TSEditPoint GetXYPixelsFromRowCol(int column, int row) const;
    TSEditPoint GetRowColFromXYPixels(int x, int y) const;
    TSEditPoint GetXYPixelsFromCaret(int x, int y) const { return GetXYPixelsFromRowCol(x - firstColumn_, y - topRow_); }
    TSEditPoint GetCaretXYFromPixels(int x, int y) const;
    TSEditRect GetRowColRectangle(const TSEditRect& pixels) const;
    TSEditRect GetXYRectangle(const TSEditRect& positions) const;
    bool IsXYInsideTextArea(int x, int y) const;

    void ScrollX(int dx);
    void ScrollY(int dy);
    void ScrollForwardLine(bool moveCaret);
    void ScrollBackwardLine(bool moveCaret);
    void ScrollForwardPage();
    void ScrollBackwardPage();
    void ScrollToCaret() { ScrollToPoint(caretX_, caretY_); }
    void ScrollToPoint(int column, int row);
    int GetTopLine() const { return topRow_; }
    int GetNumLinesVisible() const { return lastRow_ - topRow_; }
    void SetTopLine(int row);
    void FocusOnLine(int row);
    void UpdateScrollBars(bool redraw);
    void UpdateScrollBarHorizontal(bool redraw);
    void UpdateScrollBarVertical(bool redraw);
    // The scroll position as the window's bars act on it (line, page, thumb, ends).
    void HandleHorizontalScroll(int code, int trackPos);
    void HandleVerticalScroll(int code, int trackPos);
    // Rows for one wheel turn of `delta` (120 a notch) with `linesPerNotch` lines.
    void HandleWheel(int delta, int linesPerNotch);
    const TSEditScrollInfo& ScrollInfo(int bar) const { return scrollInfo_[bar == 1 ? 1 : 0]; }

    void InvalidateRowCol(int left, int top, int right, int bottom);
    void InvalidateRows(int first, int last) { InvalidateRowCol(firstColumn_, first, lastColumn_, last); }
    void InvalidateRow(int row) { InvalidateRows(row, row); }
    void InvalidateCols(int first, int last) { InvalidateRowCol(first, topRow_, last, lastRow_); }
    void InvalidateCol(int column) { InvalidateCols(column, column); }
    void InvalidateAll() { pending_ = {-1, topRow_, lastColumn_, lastRow_}; }
    bool IsAllInvalid() const { return pending_ == TSEditRect{-1, topRow_, lastColumn_, lastRow_}; }
    const TSEditRect& PendingRepaint() const { return pending_; }
    void ClearPendingRepaint() { pending_ = {}; }
    bool DisplayUpToDate() const { return displayUpToDate_; }
    void MarkDisplayOutOfDate() { displayUpToDate_ = false; }
    void PaintGutter(int row);

    int ParseLine(int row);
    int ParseLines(int first, int last);
    TSEditSyntaxSequence* GetSyntaxSequence(int row) const;
    bool GetSyntaxSpan(int row, int index, int32_t& type, int32_t& first, int32_t& last) const;
    // The row's spans between the columns with the selection cut in as type-9 spans.
    void GetSyntaxSequenceWithSelection(TSEditSyntaxSequence& result, int row, int firstColumn, int lastColumn);
    TSEditColor GetColorBack(int32_t tokenType, bool highlighted) const;
    TSEditColor GetColorText(int32_t tokenType) const;
    const TSEditSyntaxManager* SyntaxManager() const { return syntaxManager_.get(); }

    // Trims the row left behind (unless KeepTrailingSpaces) and shows the caret.
    void UpdateCaretPosition();
    // Internal errors that the control's own logic should never reach: logged
    // (and counted), never fatal.
    void ShowDebugMessage(const std::string& text);
    int DebugMessageCount() const { return debugMessages_; }

    // The view size used headless (TSEdit takes its client size instead).
    void SetViewSize(int width, int height) { viewWidth_ = width; viewHeight_ = height; }

protected:
    // Window services; the defaults run headless.
    virtual int ViewClientWidth() const { return viewWidth_; }
    virtual int ViewClientHeight() const { return viewHeight_; }
    virtual void ApplyScrollInfo(int bar, const TSEditScrollInfo& info, bool redraw) { (void)bar; (void)info; (void)redraw; }
    // Paints the pending area; headless nothing is drawn and it stays pending.
    virtual void PaintNow() {}
    virtual void DisplayCaret();
    virtual void ConcealCaret();
    virtual bool ClipboardHasText() const { return clipboardHasText_; }
    virtual std::u16string ClipboardText() const { return clipboard_; }
    virtual void SetClipboardText(const std::u16string& text) { clipboard_ = text; clipboardHasText_ = true; }
    virtual void FireChange() { if (OnModelChange) OnModelChange(); }

    // Input services; the defaults run headless.
    virtual void FireKeyDown(uint16_t& key, uint16_t shift) { (void)key; (void)shift; }
    virtual void FireKeyPress(char16_t& ch) { (void)ch; }
    virtual void FireMouseDown(int button, uint16_t shift, int x, int y) { (void)button; (void)shift; (void)x; (void)y; }
    virtual void FireMouseMove(uint16_t shift, int x, int y) { (void)shift; (void)x; (void)y; }
    virtual void FireMouseUp(int button, uint16_t shift, int x, int y) { (void)button; (void)shift; (void)x; (void)y; }
    virtual void FireDblClick() {}
    virtual bool HasFocus() const { return true; }
    virtual void TakeFocus() {}
    virtual void SetMouseCursor(sedit_input::Cursor shape) { mouseCursor_ = shape; }
    virtual sedit_input::Cursor MouseCursor() const { return mouseCursor_; }
    // The application cursor shows the drag shape while dragging.
    virtual void BeginDragCursor() {}
    virtual void EndDragCursor() {}

    void PaintIfOutOfDate() { if (!displayUpToDate_) PaintNow(); }
    void MarkDisplayUpToDate() { displayUpToDate_ = true; }
    bool CaretHidden() const { return caretHidden_; }
    void SetCaretHidden(bool hidden) { caretHidden_ = hidden; }
    // WM_CREATE: layout, bars and the view on the caret once the window exists.
    void WindowCreated();

private:
    // Expires with the control: a key handler may close the window that holds it.
    std::shared_ptr<int> lifeToken_ = std::make_shared<int>(0);
    // Text operations shared by the edits.
    void SetLinesPostProcess();
    void Reset();
    static void SplitText(const std::u16string& text, std::vector<std::u16string>& lines);
    void TrimRow(int row);
    void InsertRows(int at, const std::vector<std::u16string>& rows);
    TSEditPoint InsertLinesAt(const std::vector<std::u16string>& parts, int x, int y);
    void MarkOneRowChange(int row, int column, int lastParsed, int32_t typeBefore, int spanStartBefore, bool fromColumn);
    int32_t TypeBefore(int row, int column, int& spanStart) const;
    // Edits made for the user.
    // EditReplaceText with the text cut into rows. A replacement within one row leaves the row
    // to the caller to colour (and paint) when `colourLater` says so; true when it did.
    bool ReplaceTextWithRows(const std::vector<std::u16string>& parts, int x1, int y1, int x2, int y2,
                             bool colourLater);
    std::unique_ptr<TSEditDiff> NewRecord();
    void FinishRecord(std::unique_ptr<TSEditDiff> record);
    void CheckCaretRow();
    void ReplayUndo(TSEditDiff& r);
    void ReplayRedo(TSEditDiff& r);
    void ClampToText(TSEditPoint& start, TSEditPoint& end) const;
    void FinishReplay(bool restoredText, TSEditPoint start, TSEditPoint end);
    TSEditPoint ClampInsertPoint(TSEditPoint p) const;
    static bool CoversMoreThanOneCharacter(TSEditPoint start, TSEditPoint end) {
        return start.Y != end.Y || start.X < end.X;
    }
    static void TextToLines(const std::u16string& text, plat::rtl::TStrings& lines);
    void DisplayCaretAfterEdit();
    std::u16string ConvertedCharacter(char16_t ch) const;

    TSEditHistory history_;
    TSEditSyntaxHighlighter* highlighter_ = nullptr;  // owned when ownsHighlighter_
    std::unique_ptr<TSEditSyntaxManager> syntaxManager_;
    bool ownsHighlighter_ = false;
    bool displayUpToDate_ = false;
    TSEditLineList lines_;
    int caretX_ = 0, caretY_ = 0, oldCaretX_ = 0, oldCaretY_ = 0;
    bool caretHidden_ = false;
    int anchorX_ = -1, anchorY_ = -1, selCaretX_ = -1, selCaretY_ = -1;
    int selStartX_ = -1, selStartY_ = -1, selEndX_ = -1, selEndY_ = -1;
    int specialLine_ = -1;
    std::vector<int32_t> bookmarks_;  // number -> row, -1 unused
    bool selectionSettled_ = false;
    int tabLength_ = 4;
    bool modified_ = false;
    bool marginVisible_ = true, gutterVisible_ = true;
    int gutterMinColumns_ = 4;

    int lineNumberDigits_ = 0, bookmarkDigits_ = 0, gutterColumns_ = 4;
    int gutterSeparatorX_ = 0, gutterTextRight_ = 0, textLeft_ = 0, textTop_ = 3, marginColumn_ = 80;
    int scrollColumn_ = 0, scrollRow_ = 0, visibleColumns_ = 0, visibleRows_ = 0;
    int firstColumn_ = 0, topRow_ = 0, lastColumn_ = 0, lastRow_ = 0;
    TSEditRect pending_;
    int charWidth_ = 1, charHeight_ = 1;
    TSEditScrollInfo scrollInfo_[2];
    int viewWidth_ = 0, viewHeight_ = 0;

    bool buttonDown_ = false, doubleClickPending_ = false, dragPending_ = false, dragging_ = false;
    int mouseDownX_ = 0, mouseDownY_ = 0;
    sedit_input::Cursor mouseCursor_ = sedit_input::IBeam;
    // The caret position under a mouse point, the point first kept near the view.
    TSEditPoint CaretFromMouse(int x, int y) const;
    bool IsIdentChar(char16_t ch) const { return highlighter_->IsIdentifierChar(ch); }
    // 1 when a whole-word search keeping case looks for a text of word characters only, 0 when
    // it looks for one with others, else -1 (the search tests each find).
    int TextIsWord(const std::u16string& text, TSEditSearchOptions options) const;
    bool FindForward(const std::u16string& text, TSEditSearchOptions options, TSEditPoint start, TSEditPoint limit,
                     TSEditPoint& found, int textIsWord) const;
    int FindInStringForward(const std::u16string& s, const std::u16string& text, int from,
                            TSEditSearchOptions options, int textIsWord) const;

    bool clipboardHasText_ = false;
    std::u16string clipboard_;
    int debugMessages_ = 0;
};
