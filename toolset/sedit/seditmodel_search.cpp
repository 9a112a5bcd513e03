// Finding text forward and backward over the rows, and replacing it. A
// forward search without match case folds only A to Z; a backward one folds
// through the code page's lower-casing.
#include "plat/rtl/sysutils.h"
#include "sedit/seditmodel.h"

namespace {

int Len(const std::u16string& s) { return static_cast<int>(s.size()); }

}  // namespace

void TSEditModel::ConvertFindOptions(TSEditFindOptions find, TSEditSearchOptions& options) {
    options = 0;
    if (find.MatchCase) options |= soMatchCase;
    if (find.WholeWord) options |= soWholeWord;
    if (!find.Down) options |= soBackward;
    if (find.ReplaceAll) options |= soReplaceAll;
}

bool TSEditModel::IsWholeWord(const std::u16string& s, int first, int last) const {
    const int n = Len(s);
    if (first < 0 || first >= n || last < 0 || last >= n || last < first) return false;
    if (first > 0 && IsIdentChar(s[static_cast<size_t>(first - 1)])) return false;
    if (last + 1 < n && IsIdentChar(s[static_cast<size_t>(last + 1)])) return false;
    for (int i = first; i <= last; ++i)
        if (!IsIdentChar(s[static_cast<size_t>(i)])) return false;
    return true;
}

int TSEditModel::FindTextInStringForward(const std::u16string& s, const std::u16string& text, int from,
                                         TSEditSearchOptions options) const {
    return FindInStringForward(s, text, from, options, -1);
}

// `textIsWord` is 1 or 0 when the caller knows whether every character of the text is one of a
// word's, else -1. A match that keeps case is the text itself, so its characters need no test.
int TSEditModel::FindInStringForward(const std::u16string& s, const std::u16string& text, int from,
                                     TSEditSearchOptions options, int textIsWord) const {
    from = std::max(from, 0);
    if (text.empty() || s.empty() || from >= Len(s)) return -1;
    size_t at;
    if (options & soMatchCase) at = s.find(text, static_cast<size_t>(from));
    else at = plat::rtl::LowerCase(s).find(plat::rtl::LowerCase(text), static_cast<size_t>(from));
    if (at == std::u16string::npos) return -1;
    const int found = static_cast<int>(at);
    if (!(options & soWholeWord)) return found;
    const int last = found + Len(text) - 1;
    if (!(options & soMatchCase) || textIsWord < 0) return IsWholeWord(s, found, last) ? found : -1;
    if (textIsWord == 0) return -1;
    if (found > 0 && IsIdentChar(s[static_cast<size_t>(found - 1)])) return -1;
    if (last + 1 < Len(s) && IsIdentChar(s[static_cast<size_t>(last + 1)])) return -1;
    return found;
}

int TSEditModel::FindTextInStringBackward(const std::u16string& s, const std::u16string& text, int before,
                                          TSEditSearchOptions options) const {
    if (text.empty() || s.empty() || before <= 0) return -1;
    const int end = std::min(before, Len(s));
    if (Len(text) > end) return -1;
    const size_t last = static_cast<size_t>(end - Len(text));
    size_t at;
    if (options & soMatchCase) at = s.rfind(text, last);
    else at = plat::rtl::AnsiLowerCase(s).rfind(plat::rtl::AnsiLowerCase(text), last);
    if (at == std::u16string::npos) return -1;
    const int found = static_cast<int>(at);
    if ((options & soWholeWord) && !IsWholeWord(s, found, found + Len(text) - 1)) return -1;
    return found;
}

int TSEditModel::FindTextInLineForward(int row, const std::u16string& text, int from,
                                       TSEditSearchOptions options) const {
    if (row < 0 || row >= GetLineCount()) return -1;
    return FindTextInStringForward(lines_.Ref(row), text, from, options);
}

int TSEditModel::FindTextInLineBackward(int row, const std::u16string& text, int before,
                                        TSEditSearchOptions options) const {
    if (row < 0 || row >= GetLineCount()) return -1;
    return FindTextInStringBackward(lines_.Ref(row), text, before, options);
}

int TSEditModel::FindTextInLineBackward(int row, const std::u16string& text, TSEditSearchOptions options) const {
    if (row < 0 || row >= GetLineCount()) return -1;
    return FindTextInLineBackward(row, text, GetLineLength(row), options);
}

// A limit after the start bounds the search: an occurrence must end at or
// before the limit (the limit column is the last one it may cover). A limit
// at or before the start lets the search run to the end of the text, and
// wrap round then goes on from the top to the limit.
bool TSEditModel::FindTextForward(const std::u16string& text, TSEditSearchOptions options, TSEditPoint start,
                                  TSEditPoint limit, TSEditPoint& found) const {
    return FindForward(text, options, start, limit, found, TextIsWord(text, options));
}

int TSEditModel::TextIsWord(const std::u16string& text, TSEditSearchOptions options) const {
    if (!(options & soWholeWord) || !(options & soMatchCase)) return -1;
    return std::all_of(text.begin(), text.end(), [&](char16_t c) { return IsIdentChar(c); }) ? 1 : 0;
}

bool TSEditModel::FindForward(const std::u16string& text, TSEditSearchOptions options, TSEditPoint start,
                              TSEditPoint limit, TSEditPoint& found, int textIsWord) const {
    found = {-1, -1};
    const int count = GetLineCount();
    if (text.empty() || start.Y < 0 || start.Y >= count) return false;
    const int n = Len(text);
    const bool bounded = ComparePoints(limit, start) > 0;
    auto inLimit = [&](int x, int row) { return !bounded || row < limit.Y || x + n - 1 <= limit.X; };
    // The rows searched are all in range.
    const auto findInRow = [&](int row, int from) {
        return FindInStringForward(lines_.Ref(row), text, from, options, textIsWord);
    };
    int x = findInRow(start.Y, start.X);
    if (x >= 0) {
        if (!inLimit(x, start.Y)) return false;
        found = {x, start.Y};
        return true;
    }
    const int lastRow = bounded ? std::min(limit.Y, count - 1) : count - 1;
    for (int row = start.Y + 1; row <= lastRow; ++row) {
        x = findInRow(row, 0);
        if (x < 0) continue;
        if (!inLimit(x, row)) return false;
        found = {x, row};
        return true;
    }
    if (bounded || !(options & soWrapRound)) return false;
    const int limitRow = std::clamp(limit.Y, 0, count - 1);
    for (int row = 0; row <= limitRow; ++row) {
        x = findInRow(row, 0);
        if (x >= 0) {
            found = {x, row};
            return true;
        }
    }
    return false;
}

// Mirrors the forward search: a limit before the start bounds it (an
// occurrence must start at or after the limit).
bool TSEditModel::FindTextBackward(const std::u16string& text, TSEditSearchOptions options, TSEditPoint start,
                                   TSEditPoint limit, TSEditPoint& found) const {
    found = {-1, -1};
    const int count = GetLineCount();
    if (text.empty() || start.Y < 0 || start.Y >= count) return false;
    const bool bounded = limit.Y >= 0 && ComparePoints(limit, start) < 0;
    auto inLimit = [&](int x, int row) { return !bounded || row > limit.Y || x >= limit.X; };
    int x = FindTextInLineBackward(start.Y, text, start.X, options);
    if (x >= 0) {
        if (!inLimit(x, start.Y)) return false;
        found = {x, start.Y};
        return true;
    }
    const int firstRow = bounded ? limit.Y : 0;
    for (int row = start.Y - 1; row >= firstRow; --row) {
        x = FindTextInLineBackward(row, text, options);
        if (x < 0) continue;
        if (!inLimit(x, row)) return false;
        found = {x, row};
        return true;
    }
    if (bounded || !(options & soWrapRound)) return false;
    const int limitRow = std::clamp(limit.Y, 0, count - 1);
    for (int row = count - 1; row >= limitRow; --row) {
        x = FindTextInLineBackward(row, text, options);
        if (x >= 0) {
            found = {x, row};
            return true;
        }
    }
    return false;
}

bool TSEditModel::FindAndSelectText(const std::u16string& text, TSEditFindOptions find, TSEditPoint limit) {
    TSEditSearchOptions options = 0;
    ConvertFindOptions(find, options);
    return FindAndSelectText(text, options, limit);
}

int TSEditModel::FindAndReplaceText(const std::u16string& text, const std::u16string& replacement,
                                    TSEditFindOptions find, TSEditPoint limit) {
    TSEditSearchOptions options = 0;
    ConvertFindOptions(find, options);
    return FindAndReplaceText(text, replacement, options, limit);
}

bool TSEditModel::FindAndSelectText(const std::u16string& text, TSEditSearchOptions options, TSEditPoint limit) {
    if (text.empty()) return false;
    TSEditPoint found;
    const int n = Len(text);
    if (options & soBackward) {
        if (!FindTextBackward(text, options, GetCaretXY(), limit, found)) return false;
        SetSelection(found.X, found.Y, found.X + n - 1, found.Y, false);
        if (caretX_ < firstColumn_) ScrollToCaret();
        else ScrollToPoint(found.X, found.Y);
    } else {
        if (!FindTextForward(text, options, GetCaretXY(), limit, found)) return false;
        SetSelection(found.X, found.Y, found.X + n - 1, found.Y, true);
        if (caretX_ > lastColumn_) ScrollToCaret();
        else ScrollToPoint(found.X, found.Y);
    }
    PaintIfOutOfDate();
    return true;
}

// Forward, each search goes on after the previous replacement; backward,
// from the start of it. Replace all never wraps and stops at the end of its
// range, which moves along as replacements on the limit row change its length.
int TSEditModel::FindAndReplaceText(const std::u16string& text, const std::u16string& replacement,
                                    TSEditSearchOptions options, TSEditPoint limit) {
    if (text.empty()) return 0;
    const bool backward = options & soBackward;
    const bool all = options & soReplaceAll;
    if (all) options &= static_cast<TSEditSearchOptions>(~soWrapRound);
    TSEditPoint from = GetCaretXY();
    if ((options & soSelectionOnly) && SelectionExists()) {
        from = backward ? TSEditPoint{GetSelEndX() + 1, GetSelEndY()} : GetSelStart();
        limit = backward ? GetSelStart() : GetSelEnd();
        if (backward && GetSelEndX() < 0) from = {GetLineLength(GetSelEndY()), GetSelEndY()};
    }
    const int n = Len(text), m = Len(replacement);
    std::vector<std::u16string> rows;
    SplitText(replacement, rows);
    int replaced = 0;
    // Replace all colours a row once, after its last replacement: a row is coloured from its own
    // text and the state the row above ends in, so the colours come out as colouring after every
    // replacement gives them.
    // Columns before the first one replaced keep their tokens, and so do those after the last
    // one, once the row's tokens meet them again.
    int uncoloured = -1, firstColumn = 0, oldLength = 0, unchangedTail = 0;
    const auto colour = [&] {
        if (uncoloured < 0) return;
        InvalidateRows(uncoloured, syntaxManager_->ParseEditedLine(uncoloured, firstColumn, oldLength, unchangedTail));
        uncoloured = -1;
    };
    const int textIsWord = TextIsWord(text, options);
    TSEditPoint found;
    while (backward ? FindTextBackward(text, options, from, limit, found)
                    : FindForward(text, options, from, limit, found, textIsWord)) {
        if (found.Y != uncoloured) colour();
        const int lengthBefore = GetLineLength(found.Y);
        if (ReplaceTextWithRows(rows, found.X, found.Y, found.X + n - 1, found.Y, all)) {
            if (uncoloured != found.Y) {
                uncoloured = found.Y;
                firstColumn = found.X;
                oldLength = lengthBefore;
                unchangedTail = lengthBefore;
            }
            firstColumn = std::min(firstColumn, found.X);
            unchangedTail = std::min(unchangedTail, GetLineLength(found.Y) - (found.X + m));
        } else if (found.Y == uncoloured) {
            // Replaced across rows: the row was coloured with them.
            uncoloured = -1;
        }
        SetCaretXY(found);
        ++replaced;
        if (!all) break;
        if (backward) {
            from = found;
        } else {
            from = {found.X + m, found.Y};
            if (limit.Y == found.Y && ComparePoints(limit, found) > 0) limit.X += m - n;
        }
    }
    colour();
    ScrollToCaret();
    PaintIfOutOfDate();
    return replaced;
}
