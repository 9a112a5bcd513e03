#include "sedit/seditsyntax.h"

#include "plat/rtl/strings.h"
#include "sedit/seditlines.h"

namespace {

int Length(const std::u16string& text) { return static_cast<int>(text.size()); }

}  // namespace

bool SEditIsLetterBeyondAscii(char16_t ch) {
    if (ch < 0xAA) return false;
    if (ch == 0xAA || ch == 0xB5 || ch == 0xBA) return true;
    if (ch < 0xC0) return false;
    if (ch <= 0xFF) return ch != 0xD7 && ch != 0xF7;
    if (ch <= 0x024F) return true;                   // Latin extended
    if (ch >= 0x0370 && ch <= 0x052F) return ch != 0x037E && ch != 0x0387;  // Greek, Cyrillic
    if (ch >= 0x1E00 && ch <= 0x1FFF) return true;   // Latin and Greek additions
    if (ch >= 0x3041 && ch <= 0x30FF) return ch != 0x30FB;  // kana
    if (ch >= 0x4E00 && ch <= 0x9FFF) return true;   // CJK ideographs
    return ch >= 0xAC00 && ch <= 0xD7A3;             // Hangul
}

// ---- TSEditSyntaxSequence ----

bool TSEditSyntaxSequence::GetSpan(int index, int32_t& type, int32_t& first, int32_t& last) const {
    if (index < 0 || index >= SpanCount()) return false;
    const TSEditSyntaxSpan& s = spans_[static_cast<size_t>(index)];
    type = s.Type;
    first = s.First;
    last = s.Last;
    return true;
}

TSEditSyntaxSpan TSEditSyntaxSequence::SpanAt(int index) const {
    if (index < 0 || index >= SpanCount()) return {};
    return spans_[static_cast<size_t>(index)];
}

TSEditSyntaxSpan TSEditSyntaxSequence::SpanAtColumn(int column, int& index) const {
    index = -1;
    if (column < 0 || spans_.empty()) return {startState_, -1, -1};
    if (column > spans_.back().Last) return {endState_, -1, -1};
    for (size_t i = 0; i < spans_.size(); ++i)
        if (column >= spans_[i].First && column <= spans_[i].Last) {
            index = static_cast<int>(i);
            return spans_[i];
        }
    return {};
}

bool TSEditSyntaxSequence::TypeAtColumn(int column, int& index, int32_t& type, int32_t& first, int32_t& last) const {
    index = -1;
    first = last = -1;
    if (column < 0) {
        type = startState_;
        return true;
    }
    for (size_t i = 0; i < spans_.size(); ++i)
        if (column >= spans_[i].First && column <= spans_[i].Last) {
            index = static_cast<int>(i);
            type = spans_[i].Type;
            first = spans_[i].First;
            last = spans_[i].Last;
            return true;
        }
    return false;
}

// ---- TSEditSyntaxHighlighter ----

TSEditSyntaxHighlighter::TSEditSyntaxHighlighter() {
    buckets_.reserve(256);
    for (int i = 0; i < 256; ++i) buckets_.push_back(std::make_unique<plat::rtl::TStringList>());
    FillCharacterClasses();
}

TSEditSyntaxHighlighter::~TSEditSyntaxHighlighter() = default;

// Only spreads keywords over the buckets; codes 128 to 255 follow the same
// rule as the lower-case letters, so adding and finding agree.
void TSEditSyntaxHighlighter::FillCharacterClasses() {
    for (int code = 0; code < 256; ++code) {
        const char16_t ch = static_cast<char16_t>(code);
        int32_t value = 0;
        if (SEditIsLetter(ch) || ch == u'_') {
            if (code >= 'A' && code <= 'Z') value = code - 64;
            else if (code >= 97) value = code - 95;
        }
        characterClass_[code] = value;
    }
}

bool TSEditSyntaxHighlighter::IsKeyword(const std::u16string&, int, int) const { return false; }

TSEditSyntaxManager* TSEditSyntaxHighlighter::CreateSyntaxManager() { return new TSEditSyntaxManager(this); }

void TSEditSyntaxHighlighter::GetToken(const std::u16string& text, int from, int& end, int32_t& type) const {
    if (from < 0 || from >= Length(text)) return;
    // The finders scan the whole text from the token's start, so their
    // results are already columns of the text.
    const char16_t c = text[static_cast<size_t>(from)];
    if (IsIdentifierStart(c)) {
        end = FindIdentifierEnd(text, from);
        type = IsKeyword(text, from, end < 0 ? Length(text) : end) ? ttKeyword : ttIdentifier;
    } else if (SEditIsDigit(c)) {
        end = FindNumberEnd(text, from);
        type = ttNumber;
    } else if (c == u'"' || c == u'\'') {
        end = FindStringEnd(text, from);
        type = ttString;
    } else {
        end = FindNextTokenStart(text, from);
        type = ttText;
    }
}

int TSEditSyntaxHighlighter::GetTokenEnd(const std::u16string& text, int from) const {
    int end = -1;
    int32_t type = 0;
    GetToken(text, from, end, type);
    return end;
}

int TSEditSyntaxHighlighter::FindNextTokenStart(const std::u16string& text, int from) const {
    if (text.empty()) return 0;
    for (int i = std::max(from, 0); i < Length(text); ++i) {
        const char16_t c = text[static_cast<size_t>(i)];
        if (IsIdentifierStart(c) || SEditIsDigit(c) || c == u'"' || c == u'\'') return i;
    }
    return -1;
}

int TSEditSyntaxHighlighter::FindLineCommentEnd(const std::u16string& text, int) const { return Length(text); }

int TSEditSyntaxHighlighter::FindNumberEnd(const std::u16string& text, int from) const {
    bool stop = false;
    int i = std::max(from, 0);
    for (; i < Length(text); ++i) {
        const char16_t c = text[static_cast<size_t>(i)];
        if (SEditIsDigit(c)) continue;
        if (c == u'.' && !stop) {
            stop = true;
            continue;
        }
        if (c == u'f' && stop) continue;
        break;
    }
    return i;
}

int TSEditSyntaxHighlighter::FindStringEnd(const std::u16string& text, int from) const {
    if (from < 0 || from >= Length(text)) return -1;
    const char16_t quote = text[static_cast<size_t>(from)];
    if (quote != u'"' && quote != u'\'') return -1;
    for (int i = from + 1; i < Length(text); ++i)
        if (text[static_cast<size_t>(i)] == quote && text[static_cast<size_t>(i - 1)] != u'\\') return i + 1;
    return -1;
}

int TSEditSyntaxHighlighter::ContinueToken(int32_t state, const std::u16string& text) const {
    switch (state) {
        case ttBlockComment: return FindBlockCommentEnd(text, 0);
        case ttLineComment: return FindLineCommentEnd(text, 0);
        case ttDirective: return FindDirectiveEnd(text, 0);
        case ttIdentifier: return FindIdentifierEnd(text, 0);
        case ttKeyword: return FindKeywordEnd(text, 0);
        case ttNumber: return FindNumberEnd(text, 0);
        case ttString: return FindStringEnd(text, 0);
        default: return FindNextTokenStart(text, 0);
    }
}

// ---- TSEditSyntaxManager ----

TSEditSyntaxManager::~TSEditSyntaxManager() = default;

void TSEditSyntaxManager::SetLines(const plat::rtl::TStrings* lines) {
    sequences_.clear();
    lines_ = lines;
    ownLines_ = dynamic_cast<const TSEditLineList*>(lines);
    if (lines_) AppendLines(lines_->Count());
}

int TSEditSyntaxManager::AppendLines(int n) {
    for (int k = 0; k < n; ++k) {
        sequences_.push_back(std::make_unique<TSEditSyntaxSequence>());
        ParseLine(SequenceCount() - 1);
    }
    return SequenceCount() - 1;
}

int TSEditSyntaxManager::InsertLines(int first, int n) {
    first = std::clamp(first, 0, SequenceCount());
    for (int k = 0; k < n; ++k)
        sequences_.insert(sequences_.begin() + first + k, std::make_unique<TSEditSyntaxSequence>());
    return ParseLines(first, first + n - 1);
}

int TSEditSyntaxManager::DeleteLines(int first, int last) {
    if (last < first) return -1;
    first = std::max(first, 0);
    last = std::min(last, SequenceCount() - 1);
    if (first <= last) sequences_.erase(sequences_.begin() + first, sequences_.begin() + last + 1);
    return ParseLine(first);
}

TSEditSyntaxSequence* TSEditSyntaxManager::GetSequence(int row) {
    if (row < 0 || row >= SequenceCount()) return nullptr;
    return sequences_[static_cast<size_t>(row)].get();
}

int32_t TSEditSyntaxManager::StateAt(int row, int column) const {
    if (column < 0) {
        if (row <= 0 || row - 1 >= SequenceCount()) return 0;
        return sequences_[static_cast<size_t>(row - 1)]->GetEndState();
    }
    if (sequences_.empty()) return 0;
    row = std::clamp(row, 0, SequenceCount() - 1);
    int index = -1;
    int32_t type = 0, first = -1, last = -1;
    if (sequences_[static_cast<size_t>(row)]->TypeAtColumn(column, index, type, first, last)) return type;
    return 0;
}

bool TSEditSyntaxManager::GetSpan(int row, int index, int32_t& type, int32_t& first, int32_t& last) const {
    if (row < 0 || row >= SequenceCount()) return false;
    sequences_[static_cast<size_t>(row)]->GetSpan(index, type, first, last);
    return true;
}

int TSEditSyntaxManager::ParseEditedLine(int row, int column, int oldLength, int unchangedTail) {
    if (row < 0) row = 0;
    const int lineCount = lines_ ? lines_->Count() : 0;
    int32_t state = StateAt(row, -1);
    bool changed = true;
    int i = row, lastHandled = row;
    while (changed && i < lineCount) {
        if (i >= SequenceCount()) break;
        // The control's own lines are read in place; other lists through a copy.
        std::u16string copy;
        const std::u16string& line = ownLines_ ? ownLines_->Ref(i) : (copy = lines_->Get(i));
        const int n = Length(line);
        TSEditSyntaxSequence& s = *sequences_[static_cast<size_t>(i)];
        const int32_t oldEnd = s.GetEndState();
        // A token is cut from the text at its start up to the character that ends it; plain
        // text also looks one further (a "/" ends it only before "/" or "*"). One whose span
        // ends before every character it looked at that the edit changed comes out the same.
        // The others are cut again from the end of the last one kept.
        int kept = 0;
        const bool sameStart = i == row && s.GetStartState() == state;
        const auto unaffected = [&](const TSEditSyntaxSpan& span) {
            return span.Last + (span.Type == ttText ? 2 : 1) < column;
        };
        if (sameStart && column > 0)
            while (kept < s.SpanCount() && unaffected(s.Spans()[static_cast<size_t>(kept)])) ++kept;
        // A token reads the text from its start on only: one that starts in the unchanged tail
        // where an old one started is that token, and so are all after it. The old spans must
        // cover the old row, so that their columns are the old row's.
        const bool resync = sameStart && unchangedTail > 0 && oldLength > 0 &&
                            unchangedTail <= std::min(n, oldLength) && s.SpanCount() > 0 &&
                            s.Spans().back().Last + 1 == oldLength;
        if (resync) previous_.assign(s.Spans().begin() + kept, s.Spans().end());
        const int shift = n - oldLength, tailStart = n - unchangedTail;
        size_t old = 0;
        // Whether the rest of the row is the old spans from the one starting at `p`.
        const auto resumes = [&](int p) {
            if (!resync || p < tailStart) return false;
            while (old < previous_.size() && previous_[old].First + shift < p) ++old;
            if (old == previous_.size() || previous_[old].First + shift != p) return false;
            s.AddShiftedSpans(previous_.data() + old, previous_.data() + previous_.size(), shift);
            return true;
        };
        s.KeepSpans(kept);
        s.SetStartState(state);
        changed = false;
        ++rowsParsed_;
        int last = kept > 0 ? s.Spans().back().Last + 1 : highlighter_->ContinueToken(state, line);
        bool resumed = false;
        if (last == -1) {
            if (n > 0) s.AddSpan(state, 0, n - 1);
        } else {
            if (last > 0 && kept == 0) s.AddSpan(state, 0, std::min(last, n) - 1);
            int p = last;
            while (p >= 0 && p < n) {
                if (resumes(p)) {
                    resumed = true;
                    break;
                }
                int end = -1;
                int32_t type = ttText;
                highlighter_->GetToken(line, p, end, type);
                last = end;
                if (end == -1) {
                    // A token that carries over must start the next row too. Plain
                    // text open at the end carries nothing: the end state decides.
                    TSEditSyntaxSequence* next = GetSequence(i + 1);
                    if (type != ttText && highlighter_->IsContinuingState(type) && next &&
                        (next->SpanCount() == 0 || next->SpanAt(0).Type != type))
                        changed = true;
                    s.AddSpan(type, p, n - 1);
                    p = n;
                } else if (p < end) {
                    s.AddSpan(type, p, std::min(end, n) - 1);
                    p = end;
                } else {
                    // A finder that does not move on would loop: take the rest as plain text.
                    s.AddSpan(ttText, p, n - 1);
                    p = n;
                }
            }
        }
        if (resumed) {
            // The row ends with the tokens it ended with: its end state stands, and the rows
            // below were coloured from it.
            lastHandled = i;
            break;
        }
        const int32_t endState = ComputeEndState(i, last == -1);
        if (endState != oldEnd) changed = true;
        state = endState;
        lastHandled = i;
        ++i;
    }
    return std::max(row, lastHandled);
}

int TSEditSyntaxManager::ParseLines(int first, int last) {
    int row = ParseLine(first);
    while (row < last) row = ParseLine(row + 1);
    return row;
}

int32_t TSEditSyntaxManager::ComputeEndState(int row, bool unterminated) {
    if (row < 0 || row >= SequenceCount()) return 0;
    TSEditSyntaxSequence& s = *sequences_[static_cast<size_t>(row)];
    int32_t state;
    if (s.SpanCount() == 0) state = s.GetStartState();
    else if (unterminated && highlighter_->IsContinuingState(s.SpanAt(s.SpanCount() - 1).Type))
        state = s.SpanAt(s.SpanCount() - 1).Type;
    else state = 0;
    s.SetEndState(state);
    return state;
}
