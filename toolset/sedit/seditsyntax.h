// Syntax colouring of the source-code edit control: token spans, one token
// sequence per line, the highlighter that cuts a line into tokens and the
// manager that reparses lines incrementally, carrying the block-comment state
// from one line to the next.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::rtl { class TStrings; class TStringList; }

// Token types; they double as the lexical state at a line boundary.
enum TSEditTokenType : int32_t {
    ttText = 0,
    ttBlockComment = 1,
    ttLineComment = 2,
    ttDirective = 3,
    ttIdentifier = 4,
    ttKeyword = 5,
    ttNumber = 6,
    ttString = 7,
    ttError = 8,
    ttSelection = 9,  // made only by painting
};

struct TSEditSyntaxSpan {
    int32_t Type = ttText;
    int32_t First = -1, Last = -1;  // columns, Last inclusive
};

class TSEditSyntaxSequence {
public:
    void AddSpan(int32_t type, int32_t first, int32_t last) { spans_.push_back({type, first, last}); }
    void AddSpan(const TSEditSyntaxSpan& span) { spans_.push_back(span); }
    void Clear() { spans_.clear(); }
    int SpanCount() const { return static_cast<int>(spans_.size()); }
    int32_t GetStartState() const { return startState_; }
    void SetStartState(int32_t state) { startState_ = state; }
    // Keeps the first `count` spans.
    void KeepSpans(int count) { spans_.resize(static_cast<size_t>(std::clamp(count, 0, SpanCount()))); }
    int32_t GetEndState() const { return endState_; }
    void SetEndState(int32_t state) { endState_ = state; }
    bool GetSpan(int index, int32_t& type, int32_t& first, int32_t& last) const;
    // (0, -1, -1) outside the list.
    TSEditSyntaxSpan SpanAt(int index) const;
    TSEditSyntaxSpan SpanAtColumn(int column, int& index) const;
    bool TypeAtColumn(int column, int& index, int32_t& type, int32_t& first, int32_t& last) const;
    const std::vector<TSEditSyntaxSpan>& Spans() const { return spans_; }
    // Appends the spans, each moved along by `shift` columns.
    void AddShiftedSpans(const TSEditSyntaxSpan* first, const TSEditSyntaxSpan* end, int32_t shift) {
        for (; first != end; ++first) spans_.push_back({first->Type, first->First + shift, first->Last + shift});
    }

private:
    int32_t startState_ = 0, endState_ = 0;
    std::vector<TSEditSyntaxSpan> spans_;
};

class TSEditSyntaxManager;
class TSEditLineList;

// Identifier characters are told apart without the C library's locale: ASCII
// letters and digits, the underscore, and the letters of the Latin, Greek,
// Cyrillic, kana, CJK and Hangul blocks.
bool SEditIsLetterBeyondAscii(char16_t ch);
inline bool SEditIsLetter(char16_t ch) {
    if (ch < 0x80) return static_cast<unsigned>((ch | 0x20) - u'a') < 26u;
    return SEditIsLetterBeyondAscii(ch);
}
inline bool SEditIsDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

// The base highlighter colours identifiers, numbers and quoted strings. Texts
// are whole lines; columns and results index into them, -1 meaning that the
// token runs unterminated to the end of the line.
class TSEditSyntaxHighlighter {
public:
    TSEditSyntaxHighlighter();
    virtual ~TSEditSyntaxHighlighter();
    TSEditSyntaxHighlighter(const TSEditSyntaxHighlighter&) = delete;
    TSEditSyntaxHighlighter& operator=(const TSEditSyntaxHighlighter&) = delete;

    // `end` is exclusive.
    virtual bool IsKeyword(const std::u16string& text, int start, int end) const;
    virtual bool IsIdentifierChar(char16_t ch) const { return SEditIsLetter(ch) || SEditIsDigit(ch) || ch == u'_'; }
    virtual bool IsIdentifierStart(char16_t ch) const { return SEditIsLetter(ch) || ch == u'_'; }
    // The caller owns the manager.
    virtual TSEditSyntaxManager* CreateSyntaxManager();
    // Sets end and type for the token at `from`; nothing at the end of the text.
    virtual void GetToken(const std::u16string& text, int from, int& end, int32_t& type) const;
    virtual bool IsContinuingState(int32_t state) const { return state < 2; }
    virtual int GetTokenEnd(const std::u16string& text, int from) const;
    virtual int FindNextTokenStart(const std::u16string& text, int from) const;
    virtual int FindBlockCommentEnd(const std::u16string& text, int from) const { (void)text; return from; }
    virtual int FindLineCommentEnd(const std::u16string& text, int from) const;
    virtual int FindDirectiveEnd(const std::u16string& text, int from) const { (void)text; return from; }
    virtual int FindIdentifierEnd(const std::u16string& text, int from) const {
        size_t i = static_cast<size_t>(std::max(from, 0));
        while (i < text.size() && (SEditIsLetter(text[i]) || SEditIsDigit(text[i]) || text[i] == u'_')) ++i;
        return static_cast<int>(i);
    }
    virtual int FindKeywordEnd(const std::u16string& text, int from) const { return FindIdentifierEnd(text, from); }
    virtual int FindNumberEnd(const std::u16string& text, int from) const;
    virtual int FindStringEnd(const std::u16string& text, int from) const;

    // The finder for a token of type `state` that began on an earlier line,
    // called on the line from column 0 (states 0 to 7; others as state 0).
    int ContinueToken(int32_t state, const std::u16string& text) const;
    int32_t CharacterClass(int code) const { return characterClass_[code & 255]; }
    const plat::rtl::TStringList& Bucket(int index) const { return *buckets_[static_cast<size_t>(index & 255)]; }

protected:
    plat::rtl::TStringList& MutableBucket(int index) { return *buckets_[static_cast<size_t>(index & 255)]; }
    void FillCharacterClasses();

private:
    int32_t characterClass_[256] = {};
    std::vector<std::unique_ptr<plat::rtl::TStringList>> buckets_;
};

class TSEditSyntaxManager {
public:
    explicit TSEditSyntaxManager(TSEditSyntaxHighlighter* highlighter) : highlighter_(highlighter) {}
    virtual ~TSEditSyntaxManager();
    TSEditSyntaxManager(const TSEditSyntaxManager&) = delete;
    TSEditSyntaxManager& operator=(const TSEditSyntaxManager&) = delete;

    // Binds the lines (not owned) and parses them all.
    void SetLines(const plat::rtl::TStrings* lines);
    int AppendLines(int n);
    int InsertLines(int first, int n);
    int DeleteLines(int first, int last);
    void Clear() { sequences_.clear(); }
    int SequenceCount() const { return static_cast<int>(sequences_.size()); }
    TSEditSyntaxSequence* GetSequence(int row);
    int32_t StateAt(int row, int column) const;
    bool GetSpan(int row, int index, int32_t& type, int32_t& first, int32_t& last) const;
    void ReparseAll() { ParseLine(0); }
    // Returns the last row reparsed, at least `row`.
    int ParseLine(int row) { return ParseEditedLine(row, 0, -1, 0); }
    // ParseLine after an edit of the row that left its columns before `column` as they were:
    // the row's tokens that end well before it are kept.
    int ParseLineFrom(int row, int column) { return ParseEditedLine(row, column, -1, 0); }
    // ParseLineFrom for a row that was `oldLength` long when last parsed and whose last
    // `unchangedTail` characters are also as they were: once a token starts where one started
    // in that tail, the rest of the row's tokens are the ones it had, moved along.
    int ParseEditedLine(int row, int column, int oldLength, int unchangedTail);
    int ParseLines(int first, int last);
    virtual int32_t ComputeEndState(int row, bool unterminated);
    // Rows whose spans a parse rebuilt since the counter was last reset.
    int64_t RowsParsed() const { return rowsParsed_; }
    void ResetRowsParsed() { rowsParsed_ = 0; }

private:
    TSEditSyntaxHighlighter* highlighter_;     // not owned
    const plat::rtl::TStrings* lines_ = nullptr;  // not owned
    const TSEditLineList* ownLines_ = nullptr;    // lines_ when it is the control's own list
    std::vector<std::unique_ptr<TSEditSyntaxSequence>> sequences_;
    std::vector<TSEditSyntaxSpan> previous_;  // an edited row's spans after those kept
    int64_t rowsParsed_ = 0;
};
