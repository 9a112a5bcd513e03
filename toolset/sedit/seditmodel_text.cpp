// The text model: settings, reading, replacing the whole text, loading and
// saving, the programmatic edits and the selection state.
#include <cstdio>
#include <vector>

#include "plat/rtl/exceptions.h"
#include "plat/rtl/streams.h"
#include "plat/sys/codepage.h"
#include "sedit/seditmodel.h"

namespace {

int Len(const std::u16string& s) { return static_cast<int>(s.size()); }

// Wider than IsWhiteSpace: every code up to 32 counts, so control characters at the end of a row
// are trimmed along with spaces and tabs.
bool IsTrailingBlank(char16_t c) { return c <= 32; }

bool IsWhiteSpace(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }

// A NUL counts as an end too, which keeps SetLine and the list form of InsertTextAtRowCol in step
// with SplitText, where a NUL ends the text.
bool IsLineBreakOrEnd(char16_t c) { return c == u'\r' || c == u'\n' || c == 0; }

}  // namespace

TSEditModel::TSEditModel() {
    // The model holds at least one row, even when empty. The row is there before the syntax
    // manager is handed the rows.
    lines_.Add(std::u16string());
    SetSyntaxHighlighter(nullptr);
    CalculateDrawingOffsets();
}

TSEditModel::~TSEditModel() {
    // The manager was created by the highlighter, so it goes first. A highlighter passed in by the
    // caller is not deleted here.
    syntaxManager_.reset();
    if (ownsHighlighter_) delete highlighter_;
}

// ---- settings ----

void TSEditModel::SetSyntaxHighlighter(TSEditSyntaxHighlighter* highlighter) {
    // The old manager belongs to the highlighter that may be deleted just below, so it is released
    // before that.
    syntaxManager_.reset();
    // The highlighter in use, given again, stays as it is.
    if (!highlighter || highlighter != highlighter_) {
        if (ownsHighlighter_) delete highlighter_;
        // Null stands for the default highlighter, which the model makes and owns. One given by
        // the caller stays the caller's and has to live as long as the model uses it.
        ownsHighlighter_ = highlighter == nullptr;
        highlighter_ = highlighter ? highlighter : new TSEditSyntaxHighlighter();
    }
    syntaxManager_.reset(highlighter_->CreateSyntaxManager());
    // A new manager is created even for the same highlighter, so it has to be given the rows
    // again.
    syntaxManager_->SetLines(&lines_);
    InvalidateAll();
    displayUpToDate_ = false;
}

void TSEditModel::SetColorScheme(const TSEditColorScheme* scheme) {
    // Null leaves the present colours as they are.
    if (!scheme) return;
    ColorSelectedText = scheme->SelectedText;
    ColorSelectedBack = scheme->SelectedBack;
    ColorText = scheme->Text;
    ColorBack = scheme->Back;
    ColorHighlight = scheme->Highlight;
    ColorComment = scheme->Comment;
    ColorDirective = scheme->Directive;
    ColorIdentifier = scheme->Identifier;
    ColorKeyword = scheme->Keyword;
    ColorNumber = scheme->Number;
    ColorString = scheme->String;
    ColorError = scheme->Error;
    ColorMargin = scheme->Margin;
}

TSEditColorScheme TSEditModel::ColorScheme() const {
    // The values are matched to the fields by position, so this order must follow the declaration
    // of TSEditColorScheme.
    return {ColorSelectedText, ColorSelectedBack, ColorText,   ColorBack,   ColorHighlight,
            ColorComment,      ColorDirective,    ColorIdentifier, ColorKeyword, ColorNumber,
            ColorString,       ColorError,        ColorMargin};
}

void TSEditModel::SetTabLength(int length) {
    if (length < 0) length = 0;
    // The length is kept at 1 or more because GetDistanceToNextTabStop divides by it.
    tabLength_ = length == 0 ? 1 : length;
}

int TSEditModel::GetDistanceToNextTabStop(int column) const {
    // The result runs from 1 to the tab length and is never 0, so a tab always moves on. With a
    // length of 4, column 5 gives 4 - 1 = 3 and column 8 gives 4.
    return tabLength_ - (std::max(column, 0) % tabLength_);
}

void TSEditModel::SetHighlight(int row, bool on) {
    if (TSEditLineProperty* p = lines_.Property(row)) {
        // An unchanged flag returns early, which avoids a needless repaint.
        if (p->Highlight == on) return;
        p->Highlight = on;
        InvalidateRow(row);
        displayUpToDate_ = false;
    }
}

bool TSEditModel::GetHighlight(int row) const {
    const TSEditLineProperty* p = lines_.PropertyIfAny(row);
    return p && p->Highlight;
}

// ---- reading ----

std::u16string TSEditModel::GetLine(int row) const {
    if (row < 0 || row >= GetLineCount()) return {};
    return lines_.Ref(row);
}

int TSEditModel::GetLineLength(int row) const {
    // -1 tells a row that does not exist from an empty one, which gives 0.
    if (row < 0 || row >= GetLineCount()) return -1;
    return Len(lines_.Ref(row));
}

void TSEditModel::GetLines(plat::rtl::TStrings* list) const {
    if (!list) return;
    list->Clear();
    for (int i = 0; i < GetLineCount(); ++i) list->Add(lines_.Ref(i));
}

std::u16string TSEditModel::GetText() const {
    std::u16string text;
    for (int i = 0; i < GetLineCount(); ++i) {
        text += lines_.Ref(i);
        // The last row gets a line break as well. SetText drops one final break, so feeding this
        // text back gives the same number of rows.
        text += u"\r\n";
    }
    return text;
}

std::u16string TSEditModel::GetSelectedText() const {
    if (!SelectionExists()) return {};
    plat::rtl::TStringList list;
    CopySelectedText(&list);
    std::u16string text = list.Text();
    // The list's text has a line break after its last item, which is not part of the selection, so
    // its two characters are cut off.
    if (text.size() >= 2) text.resize(text.size() - 2);
    return text;
}

int TSEditModel::CharAt(int x, int y) const {
    if (x < 0 || y < 0 || y >= GetLineCount()) return -1;
    const std::u16string& row = lines_.Ref(y);
    // Columns past the end of a row read as spaces; -1 is kept for positions left of column 0 or
    // outside the rows.
    return x >= Len(row) ? u' ' : row[static_cast<size_t>(x)];
}

int TSEditModel::GetLeadingWhiteSpace(int row) const {
    if (row < 0 || row >= GetLineCount()) return 0;
    const std::u16string& s = lines_.Ref(row);
    int n = 0;
    while (n < Len(s) && IsWhiteSpace(s[static_cast<size_t>(n)])) ++n;
    // A row of nothing but white space gives its full length.
    return n;
}

// Both end columns are included, and x2 = -1 takes nothing from row y2 but keeps the line break
// before it. For rows "abcd" and "efgh", (2, 0) to (1, 1) gives "cd" and "ef".
void TSEditModel::CopyText(plat::rtl::TStrings* list, int x1, int y1, int x2, int y2) const {
    if (!list) return;
    list->Clear();
    if (y1 < 0 || y1 >= GetLineCount() || y2 < y1) return;
    x1 = std::max(x1, 0);
    // An end below the last row becomes the last character of the text; in an empty last row that
    // is column -1.
    if (y2 >= GetLineCount()) {
        y2 = GetLineCount() - 1;
        x2 = Len(lines_.Ref(y2)) - 1;
    }
    x2 = std::max(x2, -1);
    const std::u16string& start = lines_.Ref(y1);
    // A start beyond the row's text still adds an empty item, so that the line break after it is
    // counted.
    if (x1 >= Len(start)) list->Add(std::u16string());
    else if (y2 > y1) list->Add(start.substr(static_cast<size_t>(x1)));
    else if (x2 >= 0) {
        const int last = std::min(x2, Len(start) - 1);
        list->Add(last >= x1 ? start.substr(static_cast<size_t>(x1), static_cast<size_t>(last - x1 + 1)) : std::u16string());
    }
    if (y2 > y1) {
        for (int row = y1 + 1; row < y2; ++row) list->Add(lines_.Ref(row));
        const std::u16string& end = lines_.Ref(y2);
        // The empty item stands for the line break that ends the row above.
        if (x2 == -1) list->Add(std::u16string());
        else list->Add(end.substr(0, static_cast<size_t>(std::min(x2 + 1, Len(end)))));
    }
}

void TSEditModel::CopySelectedText(plat::rtl::TStrings* list) const {
    // Without a selection the list is left as it was, not cleared.
    if (!SelectionExists()) return;
    CopyText(list, selStartX_, selStartY_, selEndX_, selEndY_);
}

// ---- replacing the whole text ----

// Cuts at CR LF, lone LF and lone CR; n breaks give n + 1 parts; a NUL ends the text.
void TSEditModel::SplitText(const std::u16string& text, std::vector<std::u16string>& lines) {
    lines.clear();
    // When there is no NUL, find gives npos, the largest size_t, and the minimum is then the
    // text's size.
    const size_t end = std::min(text.find(u'\0'), text.size());
    size_t start = 0;
    for (size_t i = 0; i < end; ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.emplace_back(text, start, i - start);
        // The LF of a CR LF pair is skipped so that the pair makes one cut: "a\r\nb\rc" gives "a",
        // "b" and "c".
        if (c == u'\r' && i + 1 < end && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // What follows the last break is added even when empty, so the result has at least one part:
    // "" gives one empty part, "a\n" gives "a" and "".
    lines.emplace_back(text, start, end - start);
}

void TSEditModel::SetText(const std::u16string& text) {
    std::vector<std::u16string> parts;
    SplitText(text, parts);
    // As a string list reads a text: a final line break ends the last line, it does not add one.
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    lines_.Clear();
    for (auto& part : parts) lines_.Add(part);
    SetLinesPostProcess();
}

// An item with line breaks becomes several rows. A final break inside an item does add an empty
// row here, unlike in SetText.
void TSEditModel::SetLines(const plat::rtl::TStrings* list) {
    lines_.Clear();
    if (list)
        for (int i = 0; i < list->Count(); ++i) {
            std::vector<std::u16string> parts;
            SplitText(list->Get(i), parts);
            for (auto& part : parts) lines_.Add(part);
        }
    // A null or empty list still has to leave one row.
    if (lines_.Count() == 0) lines_.Add(std::u16string());
    SetLinesPostProcess();
}

// The whole file is read before the model is touched, so a failed read returns false and keeps the
// present text.
bool TSEditModel::LoadFromFile(const std::string& fileName) {
    std::string bytes;
    try {
        plat::rtl::TFileStream stream(fileName, plat::rtl::fmOpenRead | plat::rtl::fmShareDenyWrite);
        const int64_t size = stream.Size();
        // The limit is 2 to the power of 30 bytes; a larger file is refused before memory is taken
        // for it.
        if (size < 0 || size > (int64_t(1) << 30)) return false;
        bytes.resize(static_cast<size_t>(size));
        if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    } catch (const plat::rtl::Exception&) {
        return false;
    }
    // The text ends at a NUL byte.
    const size_t nul = bytes.find('\0');
    if (nul != std::string::npos) bytes.resize(nul);
    SetText(plat::sys::AnsiToUtf16(bytes));
    return true;
}

bool TSEditModel::SaveToFile(const std::string& fileName) {
    // This trims the model's own rows, not just the copy written, so the text being edited changes
    // on saving and stays trimmed even if the writing fails.
    if (!KeepTrailingSpaces) RemoveTrailingSpaces();
    const std::string bytes = plat::sys::Utf16ToAnsi(GetText());
    try {
        plat::rtl::TFileStream stream(fileName, plat::rtl::fmCreate);
        if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    } catch (const plat::rtl::Exception&) {
        return false;
    }
    return true;
}

void TSEditModel::SetLinesPostProcess() {
    // Trimming comes before the tabs are converted; a tab counts as a trailing blank, so tabs at
    // the end of a row vanish instead of turning into spaces.
    if (!KeepTrailingSpaces) RemoveTrailingSpaces();
    ConvertTabsToSpaces();
    // The manager gets the rows only once trimming and tab conversion have settled their text,
    // since token columns depend on it.
    syntaxManager_->SetLines(&lines_);
    // Must come before ScrollToCaret, which would otherwise go to the caret position of the old
    // text.
    Reset();
    InvalidateAll();
    CalculateGutterColumns();
    CalculateDrawingOffsets();
    UpdateVisibleAreaAndScrollBars();
    ScrollToCaret();
    // Row numbers kept from the old text mean nothing in the new one.
    specialLine_ = -1;
    bookmarks_.clear();
    InvalidateAll();
    displayUpToDate_ = false;
    PaintIfOutOfDate();
}

void TSEditModel::Reset() {
    caretX_ = caretY_ = oldCaretX_ = oldCaretY_ = 0;
    // -1 in these fields stands for no anchor and no selection.
    anchorX_ = anchorY_ = selCaretX_ = selCaretY_ = -1;
    selStartX_ = selStartY_ = selEndX_ = selEndY_ = -1;
    pending_ = {};
    displayUpToDate_ = false;
    // The history describes edits to the text that was replaced, so it cannot be applied to the
    // new one.
    history_.Clear();
}

void TSEditModel::DeleteAll() {
    // Done while the selected rows still exist, because it marks them for repainting.
    ClearSelection();
    lines_.Clear();
    lines_.Add(std::u16string());
    syntaxManager_->SetLines(&lines_);
    caretY_ = 0;
    InvalidateAll();
    displayUpToDate_ = false;
    UpdateScrollBars(true);
    PaintIfOutOfDate();
}

// ---- programmatic edits ----

void TSEditModel::SetLine(const std::u16string& text, int row) {
    if (row < 0 || row >= GetLineCount()) return;
    // A row holds no line break: the text is cut at its first one.
    size_t end = 0;
    while (end < text.size() && !IsLineBreakOrEnd(text[end])) ++end;
    lines_.Ref(row) = text.substr(0, end);
    // Colouring a row can change the rows below it, as when a comment is opened, so the repaint
    // runs to the last row ParseLine reports.
    const int last = ParseLine(row);
    InvalidateRows(row, last);
    displayUpToDate_ = false;
    UpdateScrollBarHorizontal(true);
    PaintIfOutOfDate();
}

void TSEditModel::InsertLine(const std::u16string& text, int row) {
    // A row equal to the line count is allowed and appends.
    if (row < 0 || row > GetLineCount()) return;
    // An empty row goes in first and the manager and bookmarks are told of it; InsertTextAtRowCol
    // then fills it. If the text has line breaks, that call adds and reports the further rows
    // itself.
    lines_.Insert(row, std::u16string());
    syntaxManager_->InsertLines(row, 1);
    BookmarkUpdatePositions(row, 1, false);
    InsertTextAtRowCol(text, 0, row);
    UpdateScrollBars(true);
    InvalidateRowCol(-1, row, lastColumn_, lastRow_);
    CalculateGutterColumns();
    displayUpToDate_ = false;
    PaintIfOutOfDate();
}

void TSEditModel::DeleteLine(int row) {
    if (row < 0 || row >= GetLineCount()) return;
    lines_.Delete(row);
    if (lines_.Count() == 0) {
        lines_.Add(std::u16string());
        // The only row was deleted and an empty one put in its place, so the manager starts afresh
        // instead of dropping a row.
        syntaxManager_->SetLines(&lines_);
    } else {
        syntaxManager_->DeleteLines(row, row);
    }
    BookmarkUpdatePositions(row, -1, false);
    UpdateScrollBars(true);
    InvalidateRowCol(-1, row, lastColumn_, lastRow_);
    CalculateGutterColumns();
    displayUpToDate_ = false;
    PaintIfOutOfDate();
}

// Gives the syntax type at the column and, through spanStart, the column where its token begins;
// both are -1 when there is none. Callers pass the column left of an edit, before and after it, to
// see whether that token changed type.
int32_t TSEditModel::TypeBefore(int row, int column, int& spanStart) const {
    spanStart = -1;
    const TSEditSyntaxSequence* s = GetSyntaxSequence(row);
    if (!s || column < 0) return -1;
    int index = -1;
    int32_t type = 0, first = -1, last = -1;
    if (!s->TypeAtColumn(column, index, type, first, last) || index < 0) return -1;
    spanStart = first;
    return type;
}

void TSEditModel::MarkOneRowChange(int row, int column, int lastParsed, int32_t typeBefore, int spanStartBefore,
                                   bool fromColumn) {
    (void)spanStartBefore;
    // The colouring went on into later rows, so whole rows are repainted and the column no longer
    // matters.
    if (lastParsed > row) {
        InvalidateRows(row, lastParsed);
        return;
    }
    int start = column;
    if (!fromColumn && typeBefore >= 0) {
        int spanStart = -1;
        const int32_t typeNow = TypeBefore(row, column - 1, spanStart);
        // An edit can recolour the token it touches on its left. If a token starts at column 4 and
        // text inserted at column 6 changes its type, the repaint starts at 4, not 6.
        if (typeNow != typeBefore && spanStart >= 0) start = spanStart;
    }
    InvalidateRowCol(std::max(start, 0), row, lastColumn_, row);
}

void TSEditModel::InsertRows(int at, const std::vector<std::u16string>& rows) {
    // Adding i keeps the rows in order. Only the text is inserted: the caller must tell the syntax
    // manager and the bookmarks.
    for (size_t i = 0; i < rows.size(); ++i) lines_.Insert(at + static_cast<int>(i), rows[i]);
}

// Joins the parts into the text with a line break between them and returns the position just after
// them, or the given one if nothing was inserted. Parts "ab" and "c" put at column 1 of "xyz" give
// rows "xab" and "cyz" and return column 1 of the second row.
TSEditPoint TSEditModel::InsertLinesAt(const std::vector<std::u16string>& parts, int x, int y) {
    if (parts.empty() || y < 0 || y >= GetLineCount()) return {x, y};
    x = std::max(x, 0);
    size_t total = 0;
    for (const auto& part : parts) total += part.size();
    if (x > kMaxRowLength || total > static_cast<size_t>(kMaxRowLength) * 16) {
        ShowDebugMessage("TSEdit::InsertTextAtRowCol(): position or text too large");
        return {x, y};
    }
    displayUpToDate_ = false;
    // A column beyond the row's end is filled up with spaces first; the insert and substr calls
    // below throw if x is greater than the length.
    PadSpacesFromEOLToCol(y, x);
    std::u16string& row = lines_.Ref(y);
    if (parts.size() == 1) {
        int spanStart = -1;
        // Read before the insertion, since parsing the row replaces the old tokens.
        const int32_t before = TypeBefore(y, x - 1, spanStart);
        row.insert(static_cast<size_t>(x), parts[0]);
        const int last = ParseLine(y);
        MarkOneRowChange(y, x, last, before, spanStart, false);
        UpdateScrollBarHorizontal(true);
        return {x + Len(parts[0]), y};
    }
    // The text right of the insertion point is set aside and joined to the last new row.
    std::u16string tail = row.substr(static_cast<size_t>(x));
    row.resize(static_cast<size_t>(x));
    row += parts[0];
    std::vector<std::u16string> rows(parts.begin() + 1, parts.end());
    // Measured before the tail is added, so that the returned column is the end of the inserted
    // text and not of the row.
    const int lastPartLength = Len(rows.back());
    rows.back() += tail;
    InsertRows(y + 1, rows);
    const int added = static_cast<int>(rows.size());
    // The manager needs its entries for the new rows before ParseLines goes over them.
    syntaxManager_->InsertLines(y + 1, added);
    ParseLines(y, y + added);
    BookmarkUpdatePositions(y, added, false);
    // Rows move down and new ones appear: their numbers are drawn too.
    InvalidateRowCol(-1, y, lastColumn_, lastRow_);
    UpdateScrollBars(true);
    CalculateGutterColumns();
    return {lastPartLength, y + added};
}

TSEditPoint TSEditModel::InsertTextAtRowCol(const std::u16string& text, int x, int y) {
    std::vector<std::u16string> parts;
    // Empty text gives one empty part, so the call can still pad the row with spaces up to x.
    SplitText(text, parts);
    return InsertLinesAt(parts, x, y);
}

TSEditPoint TSEditModel::InsertTextAtRowCol(const plat::rtl::TStrings* lines, int x, int y) {
    // An empty list has no parts at all and changes nothing. Otherwise n items bring in n - 1 line
    // breaks.
    if (!lines || lines->Count() == 0) return {x, y};
    std::vector<std::u16string> parts;
    parts.reserve(static_cast<size_t>(lines->Count()));
    for (int i = 0; i < lines->Count(); ++i) {
        // An item is one row: anything after a line break inside it is dropped.
        std::u16string item = lines->Get(i);
        size_t end = 0;
        while (end < item.size() && !IsLineBreakOrEnd(item[end])) ++end;
        item.resize(end);
        parts.push_back(std::move(item));
    }
    return InsertLinesAt(parts, x, y);
}

void TSEditModel::InsertTextAtCaret(const std::u16string& text) {
    const TSEditPoint p = InsertTextAtRowCol(text, caretX_, caretY_);
    SetCaretXY(p);
}

void TSEditModel::InsertTextAtCaret(const plat::rtl::TStrings* lines) {
    const TSEditPoint p = InsertTextAtRowCol(lines, caretX_, caretY_);
    SetCaretXY(p);
}

// The range is inclusive, as in CopyText, and x2 = -1 removes only the line break before row y2.
// Deleting (2, 0) to (0, 1) from "abcd" and "efgh" leaves "abfgh". The display is marked out of
// date, but painting is left to the caller.
void TSEditModel::DeleteText(int x1, int y1, int x2, int y2) {
    if (y1 < 0 || y1 >= GetLineCount() || y2 < y1) return;
    x1 = std::max(x1, 0);
    if (y2 >= GetLineCount()) {
        y2 = GetLineCount() - 1;
        x2 = Len(lines_.Ref(y2)) - 1;
    }
    x2 = std::max(x2, -1);
    std::u16string& start = lines_.Ref(y1);
    // A start past the row's end cuts nothing and adds no padding; what remains of row y2 then
    // follows directly on the text.
    if (x1 < Len(start)) {
        if (y2 > y1) start.resize(static_cast<size_t>(x1));
        else if (x2 >= x1)
            start.erase(static_cast<size_t>(x1), static_cast<size_t>(std::min(x2, Len(start) - 1) - x1 + 1));
    }
    const int removed = y2 - y1;
    if (removed > 0) {
        // A copy, because the row itself is deleted below after its remainder has been joined to
        // row y1.
        std::u16string end = lines_.Ref(y2);
        if (x2 >= 0) end.erase(0, static_cast<size_t>(std::min(x2 + 1, Len(end))));
        lines_.Ref(y1) += end;
        lines_.DeleteRange(y1 + 1, y2);
        // The same range as in the line above, so that rows and syntax entries stay paired; row y1
        // is parsed only after that.
        syntaxManager_->DeleteLines(y1 + 1, y2);
    }
    const int last = ParseLine(y1);
    if (removed > 0) {
        BookmarkUpdatePositions(y1, -removed, false);
        UpdateScrollBars(true);
        InvalidateRowCol(-1, y1, lastColumn_, lastRow_);
        CalculateGutterColumns();
    } else {
        InvalidateRows(y1, last);
    }
    SetCaretXY({x1, y1});
    displayUpToDate_ = false;
}

void TSEditModel::DeleteSelectedText() {
    if (!SelectionExists()) return;
    // Copied now, as the start is needed again once the text is gone.
    const TSEditPoint start = GetSelStart(), end = GetSelEnd();
    DeleteText(start, end);
    SetCaretXY(start);
    ClearSelection();
    DisplayCaretAfterEdit();
}

void TSEditModel::PadSpacesFromEOLToCol(int row, int column) {
    // A column above kMaxRowLength leaves the row short, so a caller that relies on the padding
    // must check the limit first, as InsertLinesAt does.
    if (row < 0 || row >= GetLineCount() || column > kMaxRowLength) return;
    std::u16string& s = lines_.Ref(row);
    if (Len(s) < column) s.append(static_cast<size_t>(column - Len(s)), u' ');
}

void TSEditModel::TrimRow(int row) {
    if (row < 0 || row >= GetLineCount()) return;
    std::u16string& s = lines_.Ref(row);
    size_t n = s.size();
    while (n > 0 && IsTrailingBlank(s[n - 1])) --n;
    s.resize(n);
}

void TSEditModel::RemoveTrailingSpaces() {
    for (int i = 0; i < GetLineCount(); ++i) TrimRow(i);
}

void TSEditModel::ConvertTabsToSpaces() {
    for (int i = 0; i < GetLineCount(); ++i) {
        std::u16string& s = lines_.Ref(i);
        if (s.find(u'\t') == std::u16string::npos) continue;
        std::u16string out;
        for (char16_t c : s) {
            // The distance is measured in the converted text, so earlier tabs count at full width.
            // With a tab length of 4, "a\tb\tc" puts b at column 4 and c at column 8.
            if (c == u'\t') out.append(static_cast<size_t>(GetDistanceToNextTabStop(Len(out))), u' ');
            else out += c;
        }
        s = std::move(out);
    }
}

void TSEditModel::ConvertTabsToSpaces(plat::rtl::TStrings* list) const {
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) {
        const std::u16string s = list->Get(i);
        if (s.find(u'\t') == std::u16string::npos) continue;
        std::u16string out;
        for (char16_t c : s) {
            if (c == u'\t') out.append(static_cast<size_t>(GetDistanceToNextTabStop(Len(out))), u' ');
            else out += c;
        }
        // Only items that held a tab are written back.
        list->Put(i, out);
    }
}

// ---- selection ----

int TSEditModel::ComparePoints(TSEditPoint a, TSEditPoint b) {
    // Rows decide first; columns count only within the same row.
    if (a.Y != b.Y) return a.Y > b.Y ? 1 : -1;
    if (a.X != b.X) return a.X > b.X ? 1 : -1;
    return 0;
}

void TSEditModel::SetSelection(int startX, int startY, int endX, int endY, bool caretAtEnd) {
    int top = std::min(startY, endY), bottom = std::max(startY, endY);
    if (SelectionExists()) {
        // The rows of the old selection are included so that its highlighting is painted away as
        // well.
        top = std::min({top, selStartY_, selEndY_});
        bottom = std::max({bottom, selStartY_, selEndY_});
    }
    SetSelStart(startX, startY);
    SetSelEnd(endX, endY);
    if (caretAtEnd) {
        // The anchor is the end that stays put, opposite the caret. The end column is included in
        // the selection, so the caret sits one past it: with columns 3 to 5 selected, the anchor
        // is 3 and the caret 6, or the other way round in the branch below.
        anchorX_ = selStartX_;
        anchorY_ = selStartY_;
        caretX_ = std::max(selEndX_ + 1, 0);
        caretY_ = std::clamp(selEndY_, 0, GetLineCount() - 1);
    } else {
        anchorX_ = selEndX_ + 1;
        anchorY_ = selEndY_;
        caretX_ = selStartX_;
        caretY_ = std::clamp(selStartY_, 0, GetLineCount() - 1);
    }
    selCaretX_ = caretX_;
    selCaretY_ = caretY_;
    InvalidateRows(std::max(top, 0), bottom);
    displayUpToDate_ = false;
}

void TSEditModel::ClearSelection() {
    if (!SelectionExists()) return;
    // The rows must be marked before the fields that name them are reset.
    InvalidateRows(std::max(std::min(selStartY_, selEndY_), 0), std::max(selStartY_, selEndY_));
    anchorX_ = anchorY_ = selCaretX_ = selCaretY_ = -1;
    selStartX_ = selStartY_ = selEndX_ = selEndY_ = -1;
    selectionSettled_ = false;
    displayUpToDate_ = false;
}

void TSEditModel::SelectAll() {
    const int last = GetLineCount() - 1;
    // An empty last row gives end column -1, and the caret then lands on column 0.
    SetSelection(0, 0, GetLineLength(last) - 1, last, true);
    ScrollToCaret();
    PaintIfOutOfDate();
    selectionSettled_ = true;
}

// Widens the selection to whole rows, moving the caret and anchor to match. Nothing is painted or
// marked for repainting here.
void TSEditModel::SetupBlockSelection() {
    if (!SelectionExists()) return;
    const int lastRow = GetLineCount() - 1;
    // A selection within the caret's row goes to the second branch, whichever end the caret is at.
    if (caretY_ != selEndY_) {
        // The caret is at the start.
        const int endRow = std::clamp(selEndY_, 0, lastRow);
        anchorX_ = selEndX_ = GetLineLength(endRow);
        anchorY_ = selEndY_ = endRow;
        selCaretX_ = anchorX_;
        selCaretY_ = anchorY_;
        if (selStartX_ > 0) {
            caretX_ = 0;
            caretY_ = std::clamp(selStartY_, 0, lastRow);
        }
        selStartX_ = caretX_;
    } else {
        anchorX_ = selStartX_ = 0;
        anchorY_ = selStartY_;
        selCaretX_ = 0;
        selCaretY_ = selStartY_;
        // The selection already stops before the first character of its end row, so the rows above
        // are whole.
        if (selEndX_ == -1) return;
        // The end moves to the start of the next row, which takes in the line break. A selection
        // ending at column 4 of row 3 puts the caret at column 0 of row 4, with end column -1. The
        // last row has no next one, so its own end is used.
        if (selEndY_ < lastRow) {
            caretX_ = 0;
            caretY_ = selEndY_ + 1;
        } else {
            caretX_ = GetLineLength(selEndY_);
            caretY_ = selEndY_;
        }
        selEndX_ = caretX_ - 1;
        selEndY_ = caretY_;
    }
}

void TSEditModel::MoveToEndOfLine() {
    if (caretY_ < 0 || caretY_ >= GetLineCount()) return;
    // The row is trimmed whatever KeepTrailingSpaces says, so the caret lands right after the last
    // character that is not a trailing blank.
    TrimRow(caretY_);
    InvalidateRow(caretY_);
    caretX_ = GetLineLength(caretY_);
}
