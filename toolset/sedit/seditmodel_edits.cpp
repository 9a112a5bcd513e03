// User edits and the clipboard: each edit leaves one undo record that undo
// and redo replay exactly.
#include "plat/sys/codepage.h"
#include "sedit/seditmodel.h"

namespace {

// The length is signed so that it compares properly with columns, which can be -1 at the end of a
// range.
int Len(const std::u16string& s) { return static_cast<int>(s.size()); }

}  // namespace

// Cut at its line breaks; a final break gives a final empty line.
void TSEditModel::TextToLines(const std::u16string& text, plat::rtl::TStrings& lines) {
    std::vector<std::u16string> parts;
    SplitText(text, parts);
    lines.Clear();
    for (auto& part : parts) lines.Add(part);
}

// The character goes to the ANSI code page and back, so the result is what that code page can hold
// of it.
std::u16string TSEditModel::ConvertedCharacter(char16_t ch) const {
    return plat::sys::AnsiToUtf16(plat::sys::Utf16ToAnsi(std::u16string(1, ch)));
}

// The caret is shown where an edit left it; the row it left keeps its blanks,
// so the text stays as the history recorded it.
void TSEditModel::DisplayCaretAfterEdit() {
    if (caretX_ < firstColumn_) {
        if (!caretHidden_) ConcealCaret();
    } else {
        DisplayCaret();
    }
}

// Call this before the text or the selection changes, since it reads the caret, the selection and
// the selected text as they stand. The caller still has to fill in the inserted lines and the
// inserted end, and may change the kind. Range ends are inclusive: an end one column before its
// start means an empty range, and column -1 means that nothing on that row belongs to it.
std::unique_ptr<TSEditDiff> TSEditModel::NewRecord() {
    auto r = std::make_unique<TSEditDiff>();
    r->CaretBefore = GetCaretXY();
    if (SelectionExists()) {
        r->Kind = dkReplace;
        r->RemovedStart = GetSelStart();
        r->RemovedEnd = GetSelEnd();
        CopySelectedText(&r->RemovedLines);
    } else {
        r->Kind = dkInsert;
        r->RemovedStart = r->RemovedEnd = GetCaretXY();
    }
    r->InsertedStart = r->RemovedStart;
    // By default an edit is a group of its own; DropSelection clears this on its removal record so
    // that the removal and the insertion form one group.
    r->ClosesGroup = true;
    return r;
}

// The history takes over the record here, so it must be complete by now. The change event fires
// last, when text, history and the modified flag agree.
void TSEditModel::FinishRecord(std::unique_ptr<TSEditDiff> record) {
    history_.Add(record.release());
    modified_ = true;
    FireChange();
}

// The edits index lines_ with the caret row, so it is brought into range first. The second test
// also catches the -1 that a count of zero would give.
void TSEditModel::CheckCaretRow() {
    if (caretY_ >= GetLineCount()) {
        ShowDebugMessage("Caret is beyond end of file!");
        caretY_ = GetLineCount() - 1;
    }
    if (caretY_ < 0) caretY_ = 0;
}

void TSEditModel::EditInsertCharacter(char16_t ch) {
    // A row holds no line break or control character.
    if (ch < 32 || caretX_ > kMaxRowLength) return;
    auto r = NewRecord();
    const std::u16string converted = ConvertedCharacter(ch);
    r->InsertedLines.Add(converted);
    CheckCaretRow();
    DeleteSelectedText();
    // Read after the selection is gone and before the caret advances: the inclusive end of one
    // character is its own column. A character typed at column 5 is recorded as 5 to 5, and the
    // caret then goes to 6.
    r->InsertedEnd = GetCaretXY();
    const TSEditPoint after = InsertTextAtRowCol(converted, caretX_, caretY_);
    caretX_ = after.X;
    displayUpToDate_ = false;
    FinishRecord(std::move(r));
    PaintIfOutOfDate();
}

void TSEditModel::EditOverstrikeCharacter(char16_t ch) {
    if (ch < 32 || caretX_ > kMaxRowLength) return;
    CheckCaretRow();
    auto r = NewRecord();
    r->Kind = dkReplace;
    if (SelectionExists()) {
        // Overstriking a selection also takes the character just after it, so the recorded range
        // grows by one. With columns 2 to 4 selected the record covers 2 to 5, and the typed
        // character lands at 2.
        r->RemovedEnd.X += 1;
        CopyText(&r->RemovedLines, r->RemovedStart, r->RemovedEnd);
        DeleteSelectedText();
    } else {
        const std::u16string& row = lines_.Ref(caretY_);
        // Past the end of the row there is no character to replace, so an empty string is
        // recorded.
        r->RemovedLines.Add(caretX_ < Len(row) ? std::u16string(1, row[static_cast<size_t>(caretX_)]) : std::u16string());
    }
    r->InsertedEnd = GetCaretXY();
    r->InsertedLines.Add(ConvertedCharacter(ch));
    history_.Add(r.release());
    modified_ = true;

    int spanStart = -1;
    // The colouring to the left of the caret is taken before the row changes, because
    // MarkOneRowChange needs the former state to go with the new parse.
    const int32_t before = TypeBefore(caretY_, caretX_ - 1, spanStart);
    // The row must reach the caret before the insertion below, since a string insert beyond the
    // end throws.
    PadSpacesFromEOLToCaret();
    std::u16string& row = lines_.Ref(caretY_);
    // At the end of the row nothing is erased, and overstriking simply appends.
    if (caretX_ < Len(row)) row.erase(static_cast<size_t>(caretX_), 1);
    // Inserted as typed; the record holds it as the code page has it.
    row.insert(static_cast<size_t>(caretX_), 1, ch);
    const int last = ParseLine(caretY_);
    MarkOneRowChange(caretY_, caretX_, last, before, spanStart, true);
    ++caretX_;
    displayUpToDate_ = false;
    UpdateScrollBarHorizontal(true);
    FireChange();
    PaintIfOutOfDate();
}

// Splits the row at the caret, gives the new row the indentation of the old one and drops the
// blanks that stood right after the caret. For a row of four blanks, "ab", two blanks and "cd"
// with the caret at 6, the upper row keeps its first six characters, the new row is four blanks
// and "cd", and the caret goes to column 4.
void TSEditModel::EditNewLine() {
    auto r = NewRecord();
    CheckCaretRow();
    const bool hadSelection = SelectionExists();
    DeleteSelectedText();
    // The position is read only now, because deleting the selection moves the caret.
    const int y = caretY_, x = caretX_;
    const int n = GetLeadingWhiteSpace(y);
    std::u16string& row = lines_.Ref(y);
    std::u16string newRow;
    if (x <= Len(row)) {
        size_t blanks = static_cast<size_t>(x);
        while (blanks < row.size() && row[blanks] <= 32) ++blanks;
        const int removedBlanks = static_cast<int>(blanks) - x;
        newRow = std::u16string(static_cast<size_t>(n), u' ') + row.substr(blanks);
        if (removedBlanks > 0) {
            // The blanks moved off the front of the new row are part of the
            // record, so undo gives the row back exactly.
            const std::u16string blankText = row.substr(static_cast<size_t>(x), static_cast<size_t>(removedBlanks));
            // The dropped blanks directly follow the selection, so they extend its last recorded
            // line and its end. Without a selection they are the whole removed text: two blanks at
            // column 6 give a range of 6 to 7.
            if (hadSelection) {
                const int last = r->RemovedLines.Count() - 1;
                r->RemovedLines.Put(last, r->RemovedLines.Get(last) + blankText);
                r->RemovedEnd.X += removedBlanks;
            } else {
                r->RemovedLines.Clear();
                r->RemovedLines.Add(blankText);
                r->RemovedEnd = {x + removedBlanks - 1, y};
            }
            r->Kind = dkReplace;
        }
        // Two lines stand for one line break: the empty first line ends the old row and the second
        // holds the new row's indentation. Without indentation the end column is -1, so nothing on
        // the new row counts as inserted.
        r->InsertedLines.Add(std::u16string());
        r->InsertedLines.Add(std::u16string(static_cast<size_t>(n), u' '));
        r->InsertedEnd = {n - 1, r->InsertedStart.Y + 1};
        // The row is cut only after its tail has been copied into the new row, and before the
        // insertion into lines_, which can move the row that this reference names.
        row.resize(static_cast<size_t>(x));
    } else {
        // In virtual space the new row stays empty and the row is not padded:
        // the record says just that, so redo makes the same rows.
        r->InsertedStart = {Len(row), y};
        if (!hadSelection) r->RemovedStart = r->RemovedEnd = r->InsertedStart;
        r->InsertedLines.Add(std::u16string());
        r->InsertedLines.Add(std::u16string());
        r->InsertedEnd = {-1, y + 1};
    }
    lines_.Insert(y + 1, newRow);
    caretX_ = n;
    caretY_ = y + 1;
    // The syntax manager gets its new row before the parse, so that both number the rows alike.
    syntaxManager_->InsertLines(y + 1, 1);
    ParseLines(y, y + 1);
    // With the caret at column 0 the whole content moves down, and a bookmark on the row goes with
    // it. Otherwise the bookmark stays with the upper part.
    BookmarkUpdatePositions(y, 1, x == 0);
    InvalidateRowCol(-1, y, lastColumn_, lastRow_);
    displayUpToDate_ = false;
    CalculateGutterColumns();
    UpdateScrollBars(true);
    FinishRecord(std::move(r));
    PaintIfOutOfDate();
}

// Removes the selection, the character before the caret or the line break before the row, in that
// order of choice. At the very start of the text it returns early, and the unused record is freed
// without reaching the history.
void TSEditModel::EditBackSpace() {
    CheckCaretRow();
    auto r = NewRecord();
    r->Kind = dkDelete;
    if (SelectionExists()) {
        DeleteSelectedText();
    } else if (caretX_ > 0) {
        --caretX_;
        r->RemovedStart = r->RemovedEnd = GetCaretXY();
        r->RemovedLines.Clear();
        std::u16string& row = lines_.Ref(caretY_);
        if (caretX_ < Len(row)) {
            r->RemovedLines.Add(std::u16string(1, row[static_cast<size_t>(caretX_)]));
            int spanStart = -1;
            const int32_t before = TypeBefore(caretY_, caretX_ - 1, spanStart);
            row.erase(static_cast<size_t>(caretX_), 1);
            const int last = ParseLine(caretY_);
            MarkOneRowChange(caretY_, caretX_, last, before, spanStart, false);
            UpdateScrollBarHorizontal(true);
        }
        // In virtual space nothing is removed: the record holds no lines, so
        // undo does not pad the row.
        displayUpToDate_ = false;
    } else if (caretY_ > 0) {
        const int above = caretY_ - 1;
        // The caret goes to the seam, so the length of the row above is read before the other row
        // is appended to it.
        caretX_ = Len(lines_.Ref(above));
        r->RemovedLines.Clear();
        r->RemovedLines.Add(std::u16string());
        r->RemovedLines.Add(std::u16string());
        lines_.Ref(above) += lines_.Ref(caretY_);
        lines_.Delete(caretY_);
        syntaxManager_->DeleteLines(caretY_, caretY_);
        caretY_ = above;
        ParseLine(above);
        BookmarkUpdatePositions(above, -1, false);
        InvalidateRowCol(-1, above, lastColumn_, lastRow_);
        displayUpToDate_ = false;
        CalculateGutterColumns();
        UpdateScrollBars(true);
        r->RemovedStart = GetCaretXY();
        // The removed range is just the line break: it runs from the seam to column -1 of the next
        // row, before that row's first character.
        r->RemovedEnd = {-1, caretY_ + 1};
    } else {
        return;
    }
    r->InsertedStart = GetCaretXY();
    // An end one column before the start says that nothing was inserted.
    r->InsertedEnd = {caretX_ - 1, caretY_};
    FinishRecord(std::move(r));
    PaintIfOutOfDate();
}

void TSEditModel::EditDeleteChar() {
    CheckCaretRow();
    auto r = NewRecord();
    r->Kind = dkDelete;
    if (SelectionExists()) {
        DeleteSelectedText();
    } else if (caretX_ < Len(lines_.Ref(caretY_))) {
        std::u16string& row = lines_.Ref(caretY_);
        r->RemovedLines.Clear();
        r->RemovedLines.Add(std::u16string(1, row[static_cast<size_t>(caretX_)]));
        int spanStart = -1;
        const int32_t before = TypeBefore(caretY_, caretX_ - 1, spanStart);
        row.erase(static_cast<size_t>(caretX_), 1);
        const int last = ParseLine(caretY_);
        MarkOneRowChange(caretY_, caretX_, last, before, spanStart, false);
        displayUpToDate_ = false;
        UpdateScrollBarHorizontal(true);
    } else if (caretY_ + 1 < GetLineCount()) {
        // Joining rows from virtual space pads the row up to the caret, so the caret column is
        // limited here.
        if (caretX_ > kMaxRowLength) return;
        const int y = caretY_, length = Len(lines_.Ref(y));
        r->RemovedLines.Clear();
        r->RemovedLines.Add(std::u16string());
        r->RemovedLines.Add(std::u16string());
        if (caretX_ > length) {
            // The padding that joins the rows at the caret is recorded as
            // inserted, so undo takes it away again.
            r->Kind = dkReplace;
            r->RemovedStart = {length, y};
            r->InsertedStart = r->RemovedStart;
            // For a row of length 3 with the caret at 6, three blanks are recorded as inserted at
            // columns 3 to 5.
            r->InsertedLines.Add(std::u16string(static_cast<size_t>(caretX_ - length), u' '));
            r->InsertedEnd = {caretX_ - 1, y};
        } else {
            r->InsertedEnd = {caretX_ - 1, y};
        }
        r->RemovedEnd = {-1, y + 1};
        // The padding comes after the record has been filled from the old length and before the
        // rows are joined, so that the lower row's text starts at the caret.
        PadSpacesFromEOLToCaret();
        lines_.Ref(y) += lines_.Ref(y + 1);
        lines_.Delete(y + 1);
        syntaxManager_->DeleteLines(y + 1, y + 1);
        ParseLine(y);
        BookmarkUpdatePositions(y, -1, false);
        InvalidateRowCol(-1, y, lastColumn_, lastRow_);
        displayUpToDate_ = false;
        CalculateGutterColumns();
        UpdateScrollBars(true);
        FinishRecord(std::move(r));
        PaintIfOutOfDate();
        // This branch finishes its own record, because the shared ending below would declare the
        // inserted range empty and lose the padding.
        return;
    } else {
        return;
    }
    r->InsertedStart = r->RemovedStart;
    r->InsertedEnd = {r->RemovedStart.X - 1, r->RemovedStart.Y};
    FinishRecord(std::move(r));
    PaintIfOutOfDate();
}

// A selection over several rows shifts those rows by one tab length. Otherwise a forward tab
// inserts blanks up to the next tab stop, while a backward one only moves the caret and leaves no
// record.
void TSEditModel::EditTab(bool forward) {
    CheckCaretRow();
    if (SelectionExists() && selStartY_ != selEndY_) {
        // The selection is set up as a block before the record is made, so the record takes the
        // removed text from the adjusted selection.
        SetupBlockSelection();
        auto r = NewRecord();
        r->Kind = dkReplace;
        const int first = std::max(selStartY_, 0);
        int last = std::min(selEndY_, GetLineCount() - 1);
        // An end column of -1 means the selection stops before the first character of its last
        // row, so that row is not shifted: an end of -1 on row 5 makes row 4 the last.
        if (selEndX_ == -1) last = std::min(last, selEndY_ - 1);
        for (int row = first; row <= last; ++row) {
            std::u16string& s = lines_.Ref(row);
            if (forward) {
                s.insert(0, static_cast<size_t>(tabLength_), u' ');
            } else {
                // Only leading blanks are taken, at most one tab length: with a length of 4, a row
                // indented by two loses just those two.
                size_t n = 0;
                while (n < s.size() && n < static_cast<size_t>(tabLength_) && s[n] == u' ') ++n;
                s.erase(0, n);
            }
        }
        // The rows have new lengths now, so the block is set up again before its text and end are
        // recorded as the inserted side.
        SetupBlockSelection();
        // This tells HandleKeyDown to leave the selection as it is; otherwise it would clear or
        // recompute it after the key.
        selectionSettled_ = true;
        const int parsed = ParseLines(first, std::max(last, first));
        InvalidateRows(first, std::min(lastRow_, parsed));
        CopySelectedText(&r->InsertedLines);
        r->InsertedEnd = GetSelEnd();
        displayUpToDate_ = false;
        UpdateScrollBarHorizontal(true);
        FinishRecord(std::move(r));
        PaintIfOutOfDate();
        return;
    }
    if (!forward) {
        ClearSelection();
        selectionSettled_ = true;
        // The caret goes back to the previous tab stop. With a length of 4, column 6 goes to 4,
        // column 4 to 0, and column 0 stays.
        const int remainder = caretX_ % tabLength_;
        caretX_ = std::max(remainder != 0 ? caretX_ - remainder : caretX_ - tabLength_, 0);
        displayUpToDate_ = false;
        PaintIfOutOfDate();
        return;
    }
    if (caretX_ > kMaxRowLength) return;
    auto r = NewRecord();
    DeleteSelectedText();
    // The distance is measured after the selection is deleted, since that can move the caret.
    const int k = GetDistanceToNextTabStop(caretX_);
    const std::u16string spaces(static_cast<size_t>(k), u' ');
    const TSEditPoint after = InsertTextAtRowCol(spaces, caretX_, caretY_);
    caretX_ = after.X;
    r->InsertedLines.Add(spaces);
    r->InsertedEnd = {caretX_ - 1, caretY_};
    displayUpToDate_ = false;
    FinishRecord(std::move(r));
    PaintIfOutOfDate();
}

void TSEditModel::EditReplaceSelection(const std::u16string& text) {
    CheckCaretRow();
    auto r = NewRecord();
    DeleteSelectedText();
    TextToLines(text, r->InsertedLines);
    InsertTextAtCaret(text);
    // The insertion leaves the caret just after the new text, so the inclusive end is one column
    // back. After a text ending in a line break this gives -1 on the last row.
    r->InsertedEnd = {caretX_ - 1, caretY_};
    displayUpToDate_ = false;
    FinishRecord(std::move(r));
    PaintIfOutOfDate();
}

void TSEditModel::EditReplaceText(const std::u16string& text, int x1, int y1, int x2, int y2) {
    std::vector<std::u16string> parts;
    SplitText(text, parts);
    ReplaceTextWithRows(parts, x1, y1, x2, y2, false);
}

// Replaces an inclusive range and returns true only when the row was changed but left uncoloured
// and unpainted, which leaves the parse and the painting to the caller. False means either that
// the work is complete or that the range was rejected and nothing changed.
bool TSEditModel::ReplaceTextWithRows(const std::vector<std::u16string>& parts, int x1, int y1, int x2, int y2,
                                      bool colourLater) {
    if (y1 < 0 || y1 >= GetLineCount() || y2 < y1) return false;
    x1 = std::max(x1, 0);
    // An end row past the text is pulled back to the last character of the last row.
    if (y2 >= GetLineCount()) {
        y2 = GetLineCount() - 1;
        x2 = GetLineLength(y2) - 1;
    }
    x2 = std::max(x2, -1);
    // The selection would name text that is about to move.
    ClearSelection();
    auto r = NewRecord();
    r->Kind = dkReplace;
    r->RemovedStart = {x1, y1};
    r->RemovedEnd = {x2, y2};
    CopyText(&r->RemovedLines, x1, y1, x2, y2);
    for (const std::u16string& part : parts) r->InsertedLines.Add(part);
    TSEditPoint after;
    bool coloured = true;
    // The short way needs the start to lie within the row, because a string replace beyond the end
    // throws. Virtual space, several rows or very long text take the general way below.
    if (y2 == y1 && parts.size() == 1 && x1 <= GetLineLength(y1) && x1 <= kMaxRowLength &&
        parts[0].size() <= static_cast<size_t>(kMaxRowLength) * 16) {
        // Within one row (a replace-all's every find): the row is edited in place and parsed
        // once, where deleting and then inserting would parse it twice.
        std::u16string& row = lines_.Ref(y1);
        const int oldLength = Len(row);
        // The count is inclusive and cut to the row. In a row of 10 characters, 3 to 5 gives 3, 3
        // to 20 gives 7, and an end before the start gives 0, which is a plain insertion.
        const int removed = x1 < Len(row) && x2 >= x1 ? std::min(x2, Len(row) - 1) - x1 + 1 : 0;
        row.replace(static_cast<size_t>(x1), static_cast<size_t>(removed), parts[0]);
        if (colourLater) {
            coloured = false;
        } else {
            // The tail is the unchanged text after the replacement. When 3 of 10 characters from
            // column 3 become 5, the row has 12 and the tail is 12 - 3 - 5 = 4.
            const int tail = Len(row) - x1 - Len(parts[0]);
            const int last = syntaxManager_->ParseEditedLine(y1, x1, oldLength, tail);
            InvalidateRows(y1, last);
        }
        SetCaretXY({x1, y1});
        UpdateScrollBarHorizontal(true);
        after = {x1 + Len(parts[0]), y1};
    } else {
        DeleteText(x1, y1, x2, y2);
        after = InsertLinesAt(parts, x1, y1);
    }
    r->InsertedStart = {x1, y1};
    r->InsertedEnd = {after.X - 1, after.Y};
    displayUpToDate_ = false;
    FinishRecord(std::move(r));
    // A row not yet coloured is not painted.
    if (coloured) PaintIfOutOfDate();
    return !coloured;
}

void TSEditModel::ClipboardPaste() {
    if (!ClipboardHasText()) return;
    CheckCaretRow();
    auto r = NewRecord();
    DeleteSelectedText();
    const std::u16string text = ClipboardText();
    TextToLines(text, r->InsertedLines);
    InsertTextAtCaret(text);
    r->InsertedEnd = {caretX_ - 1, caretY_};
    displayUpToDate_ = false;
    FinishRecord(std::move(r));
    // Keeps HandleKeyDown from selecting the pasted text when the paste came from Shift+Insert.
    selectionSettled_ = true;
    PaintIfOutOfDate();
}

void TSEditModel::ClipboardCut() {
    if (!SelectionExists()) return;
    auto r = NewRecord();
    r->Kind = dkReplace;
    r->InsertedEnd = {selStartX_ - 1, selStartY_};
    history_.Add(r.release());
    // The copy has to come before the deletion, because it reads the selected text.
    ClipboardCopy();
    DeleteSelectedText();
    modified_ = true;
    FireChange();
    PaintIfOutOfDate();
}

void TSEditModel::ClipboardCopy() {
    if (!SelectionExists()) return;
    SetClipboardText(GetSelectedText());
    // Marks the selection as dealt with, so that HandleKeyDown does not clear it after the copy
    // key.
    selectionSettled_ = true;
}
