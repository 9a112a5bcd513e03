/*
 * Matches the word at the caret against a sorted list and swaps in a chosen entry.
 * CompletionWordAtCaret yields the word's inclusive columns and its text, FindClosestMatch turns
 * that text into a list index, and ReplaceWordAtCaret takes the same word record back. The record
 * holds plain columns, so it must be taken again after any edit or caret move.
 */
#include "sedit/seditcompletion.h"

#include "plat/rtl/sysutils.h"

int CountMatchingCharacters(const std::u16string& a, const std::u16string& b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return static_cast<int>(i);
}

int FindClosestMatch(const std::u16string& word, const plat::rtl::TStrings* list) {
    if (!list || list->Count() == 0) return -1;
    const int count = list->Count();
    int lo = 0, hi = count - 1, i = count / 2;
    for (;;) {
        // Binary search, which ends on an exact match or next to the place where the word would
        // stand; the list must be sorted in AnsiCompareStr order.
        const int order = plat::rtl::AnsiCompareStr(word, list->Strings(i));
        if (order == 0) break;
        if (order < 0) {
            if (lo < i) {
                hi = i - 1;
                i = (i + lo) / 2;
                continue;
            }
            break;
        }
        if (i >= hi) break;
        if (hi == i + 1) {
            i = hi;
            break;
        }
        lo = i + 1;
        i = (i + hi) / 2;
    }
    auto matching = [&](int k) { return k >= 0 && k < count ? CountMatchingCharacters(word, list->Strings(k)) : 0; };
    // The search can stop one entry off. For "Get" in Alpha, GetItem, Set it ends at 0, where the
    // common prefixes are 0 here and 3 at the next entry, so 1 is returned. Ties keep i.
    const int p = matching(i - 1), m = matching(i), q = matching(i + 1);
    if (p > m && p > q) return i - 1;
    if (q > m && q > p) return i + 1;
    return i;
}

TSEditCompletionWord CompletionWordAtCaret(const TSEditModel& target) {
    TSEditCompletionWord w;
    const TSEditPoint caret = target.GetCaretXY();
    const std::u16string row = target.GetLine(caret.Y);
    const int n = static_cast<int>(row.size());
    // In virtual space past the row's end no character touches the caret.
    const int c = caret.X;
    const TSEditSyntaxHighlighter* h = target.SyntaxHighlighter();
    auto ident = [&](int x) { return x >= 0 && x < n && h->IsIdentifierChar(row[static_cast<size_t>(x)]); };
    int start = c - 1, end = c;
    while (ident(start)) --start;
    while (ident(end)) ++end;
    // Neither scan moved, so no word touches the caret: the range is empty (End is Start - 1) and
    // Text gets the characters beside the caret, at most two, clipped to the row.
    if (end == c && start == c - 1) {
        w.Start = c;
        w.End = c - 1;
        w.Present = false;
        const int from = std::max(c - 1, 0), to = std::min(c + 1, n);
        if (to > from) w.Text = row.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
        return w;
    }
    w.Start = start + 1;
    w.End = end > c ? end - 1 : c - 1;
    w.Present = true;
    w.Text = row.substr(static_cast<size_t>(w.Start), static_cast<size_t>(w.End - w.Start + 1));
    return w;
}

void ReplaceWordAtCaret(TSEditModel& target, const TSEditCompletionWord& word, const std::u16string& text) {
    const int row = target.GetCaretXY().Y;
    if (word.Present) {
        const TSEditDiff* before = target.History().Current();
        target.EditReplaceText(text, word.Start, row, word.End, row);
        // After the inserted text, which may span rows when it holds a line break.
        const TSEditDiff* edit = target.History().Current();
        // An unchanged current record means that nothing was recorded, and the caret then stays.
        // InsertedEnd is inclusive, hence the + 1.
        if (edit && edit != before) target.SetCaretXY({edit->InsertedEnd.X + 1, edit->InsertedEnd.Y});
    } else if (!text.empty()) {
        target.ClearSelection();
        target.EditReplaceSelection(text);
    }
}
