// The base highlighter's tokens and the syntax manager's incremental reparse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sedit/seditkrscript.h"
#include "sedit/seditlines.h"
#include "sedit/seditsyntax.h"

namespace {

// Cuts single rows into tokens with the base highlighter, then checks that a syntax manager
// updated after edits ends with the same spans and states as a full parse. The tests change the
// line list first and then tell the manager which rows or columns changed; it parses on from there
// until a row ends in the state it had before. RowsParsed shows how many rows that took, and Spans
// flattens a manager's whole result for comparison.
struct SyntaxToken {
    int32_t type;
    std::u16string text;
    bool operator==(const SyntaxToken&) const = default;
};

// Each span must start right after the one before it and the last must reach the end of the row,
// so an empty row has to come out with no spans at all.
std::vector<SyntaxToken> Tokens(TSEditSyntaxHighlighter& h, const std::u16string& line) {
    TSEditLineList lines;
    lines.Add(line);
    std::unique_ptr<TSEditSyntaxManager> manager(h.CreateSyntaxManager());
    manager->SetLines(&lines);
    std::vector<SyntaxToken> tokens;
    const TSEditSyntaxSequence* s = manager->GetSequence(0);
    int expectedFirst = 0;
    for (const TSEditSyntaxSpan& span : s->Spans()) {
        EXPECT_EQ(span.First, expectedFirst) << "spans leave no gaps";
        expectedFirst = span.Last + 1;
        tokens.push_back({span.Type, line.substr(static_cast<size_t>(span.First), static_cast<size_t>(span.Last - span.First + 1))});
    }
    EXPECT_EQ(expectedFirst, static_cast<int>(line.size()));
    return tokens;
}

// An f belongs to a number only after a decimal part: 3.5f is one token and 12f is two. A second
// point ends the number, and a single quote left open makes a string up to the end of the row.
TEST(SEditSyntax, BaseHighlighterTokens) {
    TSEditSyntaxHighlighter h;
    struct Case {
        std::u16string line;
        std::vector<SyntaxToken> tokens;
    } cases[] = {
        {u"value = 3.5f + \"a\\\"b\" ;",
         {{ttIdentifier, u"value"}, {ttText, u" = "}, {ttNumber, u"3.5f"}, {ttText, u" + "},
          {ttString, u"\"a\\\"b\""}, {ttText, u" ;"}}},
        {u"12f", {{ttNumber, u"12"}, {ttIdentifier, u"f"}}},
        {u"1.2.3", {{ttNumber, u"1.2"}, {ttText, u"."}, {ttNumber, u"3"}}},
        {u"'open", {{ttString, u"'open"}}},
        {u"_x9 \u00E9t\u00E9", {{ttIdentifier, u"_x9"}, {ttText, u" "}, {ttIdentifier, u"\u00E9t\u00E9"}}},
        {u"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(h, c.line), c.tokens) << std::string(c.line.begin(), c.line.end());
}

TEST(SEditSyntax, SequenceLookups) {
    TSEditSyntaxSequence s;
    // The two states differ so that an answer taken from the start state can be told from one
    // taken from the end state.
    s.SetStartState(1);
    s.SetEndState(0);
    // With no spans the start state answers. The index goes into a throwaway int that lives until
    // the full expression ends.
    EXPECT_EQ(s.SpanAtColumn(0, *std::make_unique<int>()).Type, 1);
    s.AddSpan(ttIdentifier, 0, 2);
    s.AddSpan(ttText, 3, 3);
    int index = 7;
    EXPECT_EQ(s.SpanAtColumn(3, index).Type, ttText);
    EXPECT_EQ(index, 1);
    // Column 9 lies past the last span, so the type is the end state, 0, and the index becomes -1.
    EXPECT_EQ(s.SpanAtColumn(9, index).Type, 0);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(s.SpanAtColumn(-1, index).Type, 1);
    EXPECT_EQ(s.SpanAt(5).First, -1);
    int32_t type = 0, first = 0, last = 0;
    EXPECT_FALSE(s.GetSpan(2, type, first, last));
    // A column left of the row counts as found, with the start state as its type, whereas a column
    // past the last span does not.
    EXPECT_TRUE(s.TypeAtColumn(-3, index, type, first, last));
    EXPECT_EQ(type, 1);
    EXPECT_FALSE(s.TypeAtColumn(4, index, type, first, last));
    EXPECT_EQ(first, -1);
}

// A block comment opened above a long text reparses to its close and back,
// touching only the rows whose state changes.
TEST(SEditSyntax, BlockCommentReparsesUntilTheStatesAgree) {
    TSEditSyntaxHighlighterKRScript h;
    TSEditLineList lines;
    for (int i = 0; i < 200; ++i) lines.Add(i == 150 ? u"end */ int x;" : u"int a = 1;");
    std::unique_ptr<TSEditSyntaxManager> manager(h.CreateSyntaxManager());
    manager->SetLines(&lines);
    EXPECT_EQ(manager->StateAt(10, 0), ttKeyword);

    lines.Insert(5, u"/* open");
    manager->ResetRowsParsed();
    // The inserted row moves the closing row from 150 to 151. That row ends in the same state as
    // before, so the reparse stops there, and rows 5 to 151 make 147 rows.
    EXPECT_EQ(manager->InsertLines(5, 1), 151);
    EXPECT_EQ(manager->RowsParsed(), 151 - 5 + 1);
    EXPECT_EQ(manager->StateAt(100, 0), ttBlockComment);
    EXPECT_EQ(manager->GetSequence(100)->GetEndState(), ttBlockComment);
    EXPECT_EQ(manager->StateAt(151, 0), ttBlockComment);
    EXPECT_EQ(manager->StateAt(151, 8), ttKeyword);
    EXPECT_EQ(manager->StateAt(152, 0), ttKeyword);
    EXPECT_EQ(manager->StateAt(151, -1), ttBlockComment);

    lines.Delete(5);
    manager->ResetRowsParsed();
    // The arguments are the first and last deleted row, both inclusive, so 5, 5 stands for one
    // row. Row 150 is parsed again although its text is unchanged, because it no longer starts
    // inside a comment.
    EXPECT_EQ(manager->DeleteLines(5, 5), 150);
    EXPECT_EQ(manager->StateAt(100, 0), ttKeyword);
    EXPECT_EQ(manager->RowsParsed(), 150 - 5 + 1);

    // Typing inside a row reparses that row alone.
    lines.Put(20, u"int ab = 1;");
    manager->ResetRowsParsed();
    EXPECT_EQ(manager->ParseLine(20), 20);
    EXPECT_EQ(manager->RowsParsed(), 1);
    // A last row before the first gives -1, and a row number past the end gives no sequence.
    EXPECT_EQ(manager->DeleteLines(3, 2), -1);
    EXPECT_EQ(manager->GetSequence(999), nullptr);
}

TEST(SEditSyntax, EmptyLinesCarryTheCommentOn) {
    TSEditSyntaxHighlighterKRScript h;
    TSEditLineList lines;
    for (const char16_t* line : {u"a /* b", u"", u"c */ d"}) lines.Add(line);
    std::unique_ptr<TSEditSyntaxManager> manager(h.CreateSyntaxManager());
    manager->SetLines(&lines);
    EXPECT_EQ(manager->GetSequence(1)->SpanCount(), 0);
    // An empty row passes the state it starts in on as its end state.
    EXPECT_EQ(manager->GetSequence(1)->GetEndState(), ttBlockComment);
    EXPECT_EQ(manager->StateAt(2, 0), ttBlockComment);
    EXPECT_EQ(manager->StateAt(2, 5), ttIdentifier);
}

}  // namespace

// Every row's spans and end state.
std::vector<std::vector<int32_t>> Spans(TSEditSyntaxManager& manager) {
    std::vector<std::vector<int32_t>> rows;
    for (int row = 0; row < manager.SequenceCount(); ++row) {
        std::vector<int32_t> spans;
        const TSEditSyntaxSequence* s = manager.GetSequence(row);
        for (const TSEditSyntaxSpan& span : s->Spans()) spans.insert(spans.end(), {span.Type, span.First, span.Last});
        spans.insert(spans.end(), {s->GetStartState(), s->GetEndState()});
        rows.push_back(std::move(spans));
    }
    return rows;
}

// An edit at any column of a row, reparsed from that column on, colours every row as parsing
// the edited text afresh: tokens that end just before the edit and look at the character after
// their end ("/" before "/" or "*") are cut again, as are comments and strings running over it.
TEST(SEditSyntax, ReparseFromTheEditedColumnMatchesAFreshParse) {
    TSEditSyntaxHighlighterKRScript h;
    const std::vector<std::u16string> rows = {u"int a = b/c; // n", u"s = \"q\\\" r\" + 0x1F*2;", u"/* a */ x /y",
                                              u"if (oTarget) return 017;", u"#define X 1"};
    // The empty insert makes a plain deletion when one character is removed and leaves the row as
    // it was otherwise.
    const std::vector<std::u16string> inserts = {u"/", u"*", u"/*", u"*/", u"\"", u"x", u"0x", u" ", u"//", u""};
    for (size_t row = 0; row < rows.size(); ++row) {
        for (const std::u16string& insert : inserts) {
            for (size_t column = 0; column <= rows[row].size(); ++column) {
                for (const bool removeOne : {false, true}) {
                    if (removeOne && column == rows[row].size()) continue;
                    TSEditLineList lines;
                    for (const auto& text : rows) lines.Add(text);
                    // This extra row shows whether a changed end state is carried on to the rows
                    // below the edit.
                    lines.Add(u"int tail;");
                    std::u16string text = rows[row];
                    if (removeOne) text.erase(column, 1);
                    text.insert(column, insert);
                    lines.Put(static_cast<int>(row), text);
                    // The tail after the edit, whole or in part, or none.
                    const int tail = static_cast<int>(text.size() - column - insert.size());
                    for (const int unchanged : {0, tail, tail / 2}) {
                        std::unique_ptr<TSEditSyntaxManager> edited(h.CreateSyntaxManager());
                        TSEditLineList before;
                        for (const auto& r : rows) before.Add(r);
                        before.Add(u"int tail;");
                        // The old text is parsed first so that the manager holds old spans to
                        // reparse from; only then is the edited row put in.
                        edited->SetLines(&before);
                        before.Put(static_cast<int>(row), text);
                        if (unchanged == 0)
                            edited->ParseLineFrom(static_cast<int>(row), static_cast<int>(column));
                        else
                            edited->ParseEditedLine(static_cast<int>(row), static_cast<int>(column),
                                                    static_cast<int>(rows[row].size()), unchanged);
                        std::unique_ptr<TSEditSyntaxManager> fresh(h.CreateSyntaxManager());
                        fresh->SetLines(&lines);
                        ASSERT_EQ(Spans(*edited), Spans(*fresh))
                            << "row " << row << " column " << column << " inserting "
                            << std::string(insert.begin(), insert.end()) << (removeOne ? " over one" : "")
                            << " tail " << unchanged;
                    }
                }
            }
        }
    }
}
