// Finding and replacing: the searches as a table, then selection, replace
// one and all both ways with their undo records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sedit/seditkrscript.h"
#include "sedit/seditmodel.h"

namespace {

using Lines = std::vector<std::u16string>;

// Searches and edits small texts through TSEditModel and checks positions, counts, caret,
// colouring and undo records. FindTable calls the two search methods directly; the later tests use
// FindAndSelectText and FindAndReplaceText, where the caret left by one call decides what the next
// one finds. The colouring tests keep a model and its KRScript highlighter together in ScriptModel
// and compare the rows, flattened by Colouring, with the same text set in a new model. Replacing
// all forward is also checked against single replacements made one call at a time, through undo
// and redo.
Lines SearchRows(const TSEditModel& m) {
    Lines rows;
    for (int i = 0; i < m.GetLineCount(); ++i) rows.push_back(m.GetLine(i));
    return rows;
}

// The expected columns come from this text: in row 0 alpha stands at 0 and 11 and beta at 6, in
// row 1 abc stands at 0 and 5, in row 2 the two umlauts stand at 0 and 6, and row 3 is alpha
// alone.
const char16_t* const kSearchText = u"Alpha beta alpha\nabcd abc\n\xe4 and \xc4\nalpha";

struct FindCase {
    const char* name;
    std::u16string text;
    TSEditSearchOptions options;
    // Points are column then row, both counted from 0. A limit that does not lie after the start
    // leaves a forward search unbounded, which is why 0, 0 serves as no limit.
    TSEditPoint start, limit, found;
};

TEST(SEditSearch, FindTable) {
    TSEditModel m;
    m.SetText(kSearchText);
    const TSEditPoint none{-1, -1};
    // A forward whole-word search gives up when the first occurrence is part of a longer word: in
    // "abcd abc" it fails from column 0, though abc stands alone at 5. The limit case fails
    // because alpha covers 11 to 15 and the limit is 14. Case folding depends on direction:
    // forward from column 1 the small umlaut misses the capital at 6, while backward finds it.
    const std::vector<FindCase> cases = {
        {"forward folds case", u"alpha", 0, {0, 0}, {0, 0}, {0, 0}},
        {"forward match case", u"alpha", soMatchCase, {0, 0}, {0, 0}, {11, 0}},
        {"forward from inside a row", u"alpha", 0, {1, 0}, {0, 0}, {11, 0}},
        {"forward on a later row", u"ALPHA", 0, {12, 0}, {0, 0}, {0, 3}},
        {"whole word tests only the first occurrence", u"abc", soWholeWord, {0, 1}, {0, 1}, none},
        {"whole word finds a word", u"beta", soWholeWord, {0, 0}, {0, 0}, {6, 0}},
        {"whole word needs identifier characters", u" beta", soWholeWord, {0, 0}, {0, 0}, none},
        {"whole word keeping case tests only the first occurrence", u"abc", soWholeWord | soMatchCase, {0, 1},
         {0, 1}, none},
        {"whole word keeping case at a row's start", u"alpha", soWholeWord | soMatchCase, {0, 0}, {0, 0}, {11, 0}},
        {"whole word keeping case at a row's end", u"abc", soWholeWord | soMatchCase, {5, 1}, {0, 0}, {5, 1}},
        {"whole word keeping case, a row of its own", u"alpha", soWholeWord | soMatchCase, {12, 0}, {0, 0}, {0, 3}},
        {"whole word keeping case needs identifier characters", u"a beta", soWholeWord | soMatchCase, {0, 0},
         {0, 0}, none},
        {"whole word keeping case, a letter beyond ASCII", u"\xe4", soWholeWord | soMatchCase, {0, 2}, {0, 0},
         {0, 2}},
        {"forward folds only A to Z", u"\xe4", 0, {1, 2}, {0, 0}, none},
        {"backward folds through the code page", u"\xe4", soBackward, {7, 2}, {0, 0}, {6, 2}},
        {"backward lies wholly left of the column", u"alpha", soBackward, {15, 0}, {0, 0}, {0, 0}},
        {"backward over rows", u"alpha", soBackward, {0, 3}, {0, 0}, {11, 0}},
        {"backward last before the column", u"abc", soBackward | soWholeWord, {8, 1}, {0, 0}, {5, 1}},
        {"wrap returns the real column", u"beta", soWrapRound, {7, 0}, {7, 0}, {6, 0}},
        {"no wrap, nothing after", u"beta", 0, {7, 0}, {7, 0}, none},
        {"backward wrap with nothing to find", u"zzz", soBackward | soWrapRound, {3, 1}, {3, 1}, none},
        {"backward wrap finds right of the start", u"alpha", soBackward | soWrapRound, {0, 0}, {0, 0}, {0, 3}},
        {"a limit after the start bounds it", u"alpha", 0, {1, 0}, {14, 0}, none},
        {"empty text", u"", 0, {0, 0}, {0, 0}, none},
        {"a line break never matches a row", u"alpha\nabcd", 0, {0, 0}, {0, 0}, none},
        {"huge text", std::u16string(100000, u'a'), soBackward | soWrapRound, {0, 3}, {0, 3}, none},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so a failed search is compared with a fresh point and not with
        // the previous result.
        TSEditPoint found;
        const bool ok = (c.options & soBackward) ? m.FindTextBackward(c.text, c.options, c.start, c.limit, found)
                                                 : m.FindTextForward(c.text, c.options, c.start, c.limit, found);
        EXPECT_EQ(ok, c.found.Y >= 0);
        EXPECT_EQ(found, c.found);
    }
    EXPECT_EQ(m.DebugMessageCount(), 0);
    // Setting all eight low bits beforehand shows that ConvertFindOptions overwrites the value
    // instead of adding to it. Searching down has no bit of its own, so default options give 0.
    TSEditSearchOptions options = 0xFF;
    TSEditModel::ConvertFindOptions({true, true, false, true}, options);
    EXPECT_EQ(options, soMatchCase | soWholeWord | soBackward | soReplaceAll);
    TSEditModel::ConvertFindOptions({}, options);
    EXPECT_EQ(options, 0);
}

TEST(SEditSearch, FindAndSelectBothWays) {
    TSEditModel m;
    m.SetText(kSearchText);
    EXPECT_TRUE(m.FindAndSelectText(u"alpha", TSEditFindOptions{}, TSEditPoint{0, 0}));
    EXPECT_EQ(m.GetSelStart(), (TSEditPoint{0, 0}));
    // The selection's end is inclusive: five letters from column 0 end at 4, while the caret
    // stands after them at 5.
    EXPECT_EQ(m.GetSelEnd(), (TSEditPoint{4, 0}));
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{5, 0}));
    // The next find goes on from the caret.
    EXPECT_TRUE(m.FindAndSelectText(u"alpha", TSEditSearchOptions{0}, TSEditPoint{0, 0}));
    EXPECT_EQ(m.GetSelStart(), (TSEditPoint{11, 0}));
    TSEditFindOptions up;
    up.Down = false;
    // Backward from the caret after the last find finds that one again.
    EXPECT_TRUE(m.FindAndSelectText(u"alpha", up, TSEditPoint{0, 0}));
    EXPECT_EQ(m.GetSelStart(), (TSEditPoint{11, 0}));
    // A backward find leaves the caret at the start of the match, so the next one looks left of
    // column 11 and reaches column 0.
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{11, 0}));
    EXPECT_TRUE(m.FindAndSelectText(u"alpha", up, TSEditPoint{0, 0}));
    EXPECT_EQ(m.GetSelStart(), (TSEditPoint{0, 0}));
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{0, 0}));
    // Nothing found changes nothing.
    EXPECT_FALSE(m.FindAndSelectText(u"omega", TSEditSearchOptions{0}, TSEditPoint{0, 0}));
    EXPECT_EQ(m.GetSelStart(), (TSEditPoint{0, 0}));
    EXPECT_EQ(SearchRows(m), (Lines{u"Alpha beta alpha", u"abcd abc", u"\xe4 and \xc4", u"alpha"}));
}

TEST(SEditSearch, ReplaceOneAndAllWithTheirUndo) {
    const Lines original{u"Alpha beta alpha", u"abcd abc", u"\xe4 and \xc4", u"alpha"};
    {
        TSEditModel m;
        m.SetText(kSearchText);
        EXPECT_EQ(m.FindAndReplaceText(u"alpha", u"x", TSEditSearchOptions{0}, TSEditPoint{0, 0}), 1);
        EXPECT_EQ(m.GetLine(0), u"x beta alpha");
        EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{0, 0}));
        EXPECT_TRUE(m.Modified());
        m.EditUndo();
        EXPECT_EQ(SearchRows(m), original);
    }
    {
        // A replacement holding the text is not searched again.
        TSEditModel m;
        m.SetText(kSearchText);
        // The count of 3 is two matches in row 0 and one in row 3. With soWrapRound set, searching
        // the inserted words as well would never run out of matches.
        EXPECT_EQ(m.FindAndReplaceText(u"alpha", u"alpha alpha", soReplaceAll | soWrapRound, TSEditPoint{0, 0}), 3);
        EXPECT_EQ(m.GetLine(0), u"alpha alpha beta alpha alpha");
        EXPECT_EQ(m.GetLine(3), u"alpha alpha");
        EXPECT_EQ(m.History().Count(), 3);
        // Undo takes back the latest record first, so row 3 has its old text again while row 0
        // still holds the new one.
        m.EditUndo();
        EXPECT_EQ(m.GetLine(3), u"alpha");
        EXPECT_EQ(m.GetLine(0), u"alpha alpha beta alpha alpha");
        m.EditUndo();
        m.EditUndo();
        EXPECT_EQ(SearchRows(m), original);
    }
    {
        TSEditModel m;
        m.SetText(kSearchText);
        // The backward search starts at the caret, which has to stand behind the last alpha for
        // that one to be found.
        m.SetCaretXY({5, 3});
        EXPECT_EQ(m.FindAndReplaceText(u"alpha", u"", soBackward, TSEditPoint{0, 0}), 1);
        EXPECT_EQ(m.GetLine(3), u"");
        EXPECT_EQ(m.FindAndReplaceText(u"alpha", u"b", soBackward | soReplaceAll, TSEditPoint{0, 0}), 2);
        EXPECT_EQ(m.GetLine(0), u"b beta b");
        // The last match of a backward run is the leftmost one, so the caret ends at the start of
        // row 0.
        EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{0, 0}));
        EXPECT_EQ(m.History().Count(), 3);
        for (int i = 0; i < 3; ++i) m.EditUndo();
        EXPECT_EQ(SearchRows(m), original);
    }
    {
        // Within the selection only; the range's end moves with the replacements.
        TSEditModel m;
        m.SetText(kSearchText);
        // Columns 6 to 14 take in the a at 9 and the one at 11 but not the one at 15. Each
        // replacement adds a character, so the end moves from 14 to 16 while the last a moves to
        // 17 and stays outside.
        m.SetSelection(6, 0, 14, 0, true);
        EXPECT_EQ(m.FindAndReplaceText(u"a", u"AA", soMatchCase | soReplaceAll | soSelectionOnly, TSEditPoint{0, 0}), 2);
        EXPECT_EQ(m.GetLine(0), u"Alpha betAA AAlpha");
        m.SetSelection(6, 0, 14, 0, true);
        EXPECT_EQ(m.FindAndReplaceText(u"AA", u"a", soMatchCase | soReplaceAll | soSelectionOnly | soBackward,
                                       TSEditPoint{0, 0}),
                  2);
        EXPECT_EQ(m.GetLine(0), u"Alpha beta alpha");
    }
    {
        TSEditModel m;
        m.SetText(kSearchText);
        // An empty text and one with a line break match nothing, so the count is 0 and no undo
        // record is made.
        EXPECT_EQ(m.FindAndReplaceText(u"", u"x", soReplaceAll, TSEditPoint{0, 0}), 0);
        EXPECT_EQ(m.FindAndReplaceText(u"a\nb", u"x", soReplaceAll, TSEditPoint{0, 0}), 0);
        EXPECT_FALSE(m.CanUndo());
    }
}

// Every row's colouring, as spans and the state it ends in.
std::vector<std::vector<int32_t>> Colouring(const TSEditModel& m) {
    // Spans go in as triples of type, first and last column, followed by the end state. Without
    // that state an empty row inside a comment would look the same as an empty row outside one.
    std::vector<std::vector<int32_t>> rows;
    for (int row = 0; row < m.GetLineCount(); ++row) {
        std::vector<int32_t> spans;
        int32_t type = 0, first = 0, last = 0;
        for (int i = 0; m.GetSyntaxSpan(row, i, type, first, last); ++i) spans.insert(spans.end(), {type, first, last});
        const TSEditSyntaxSequence* sequence = m.GetSyntaxSequence(row);
        // The -1 marks a row that has no sequence, so missing colouring shows up as a difference.
        spans.push_back(sequence ? sequence->GetEndState() : -1);
        rows.push_back(std::move(spans));
    }
    return rows;
}

// A model holding the text, coloured as a script.
struct ScriptModel {
    explicit ScriptModel(const std::u16string& text) {
        model.SetSyntaxHighlighter(&krscript);
        model.SetText(text);
    }
    TSEditSyntaxHighlighterKRScript krscript;  // outlives the model
    TSEditModel model;
};

// The temporary model lives until Colouring has returned, and the result holds plain numbers, so
// nothing in it refers to the destroyed model.
std::vector<std::vector<int32_t>> FreshColouring(const std::u16string& text) { return Colouring(ScriptModel(text).model); }

// A replace-all case: the text, what is found and what replaces it, and how many replacements.
struct ReplaceCase {
    const char* name;
    std::u16string text, find, replacement;
    int expected;
};

// Replacing within a row edits it in place: the text, each row's colouring (also of rows below
// whose comment or string state a replacement changes), one undo record per replacement and
// each undo step come out as replacing one find after the other, colouring the text afresh.
TEST(SEditSearch, ReplaceAllWithinRowsColoursAndUndoesAsOneReplacementAtATime) {
    const std::vector<ReplaceCase> cases = {
        {"plain words", u"int a = b;\nint b = a + b;\n", u"b", u"count", 3},
        {"a replacement opens a comment over later rows", u"x = 1; // q\ny = 2;\nz = 3; q\nw = 4;", u"q", u"/*", 2},
        {"a replacement closes it again", u"/* a\nb\nc */ d\ne", u"a", u"*/", 1},
        {"quotes open and close strings", u"s = Q;\nt = QQ;\nu = 1;", u"Q", u"\"", 3},
        {"an empty replacement", u"oTarget+oTarget;\n  (oTarget)", u"oTarget", u"", 3},
        {"at the end of rows", u"ab\nab\nab", u"b", u"bcd", 3},
        {"a replacement holding the text", u"aa a\na", u"a", u"aa", 4},
        {"a replacement after a slash starts a comment", u"a /b;\nc /b /b", u"b", u"/x", 3},
        {"a replacement after a star closes a comment", u"/* a *b c\nd", u"b", u"/ e", 1},
        {"a replacement joins words into a keyword", u"in t;\nvo id f() { in t x; }", u" ", u"", 8},
        {"a replacement opens a string over later finds", u"s = Q + a + Q;\nt = a;", u"a", u"\"", 2},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptModel allModel(c.text);
        TSEditModel& all = allModel.model;
        const std::u16string original = all.GetText();
        ASSERT_EQ(all.FindAndReplaceText(c.find, c.replacement, soMatchCase | soReplaceAll, TSEditPoint{0, 0}),
                  c.expected);
        EXPECT_EQ(all.History().Count(), c.expected);
        EXPECT_EQ(Colouring(all), FreshColouring(all.GetText()));

        // One replacement a call, from where the last one left the caret.
        ScriptModel singleModel(c.text);
        TSEditModel& single = singleModel.model;
        // steps[i] is the text after i replacements and steps[0] the untouched text, so undo and
        // redo can both be checked by index.
        std::vector<std::u16string> steps{single.GetText()};
        for (int i = 0; i < c.expected; ++i) {
            ASSERT_EQ(single.FindAndReplaceText(c.find, c.replacement, soMatchCase, TSEditPoint{0, 0}), 1);
            // The call leaves the caret at the start of the replacement. Moving it past the
            // inserted text keeps the next call from matching there: with a replaced by aa it
            // would otherwise find the first new a again.
            single.SetCaretXY({single.GetCaretXY().X + static_cast<int>(c.replacement.size()), single.GetCaretXY().Y});
            steps.push_back(single.GetText());
        }
        EXPECT_EQ(all.GetText(), steps.back());
        // The loop moved the caret past the last replacement too, so that length is taken off
        // before comparing with replace all, which leaves the caret at the start.
        EXPECT_EQ(all.GetCaretXY(), (TSEditPoint{single.GetCaretXY().X - static_cast<int>(c.replacement.size()),
                                                 single.GetCaretXY().Y}));
        // After the first undo c.expected - 1 replacements remain, so the index runs down from
        // there to 0. Colouring is compared at every step because an undo can also open or close a
        // comment over later rows.
        for (int i = c.expected - 1; i >= 0; --i) {
            all.EditUndo();
            EXPECT_EQ(all.GetText(), steps[static_cast<size_t>(i)]) << "undo to step " << i;
            EXPECT_EQ(Colouring(all), FreshColouring(all.GetText())) << "undo to step " << i;
        }
        EXPECT_EQ(all.GetText(), original);
        for (int i = 1; i <= c.expected; ++i) {
            all.EditRedo();
            EXPECT_EQ(all.GetText(), steps[static_cast<size_t>(i)]) << "redo to step " << i;
        }
        EXPECT_EQ(Colouring(all), FreshColouring(all.GetText()));
    }
}

// Replace all backward colours as replacing forward does: the rows come out coloured as the same
// text coloured afresh, with one record for each replacement.
TEST(SEditSearch, ReplaceAllBackwardColoursAsAFreshText) {
    const std::vector<ReplaceCase> cases = {
        {"words in one row", u"b + b + b;\nint b;", u"b", u"count", 4},
        {"a slash before the find", u"a /b /b;\nc /b", u"b", u"/x", 3},
        {"a comment opened by the last replacement", u"q x q\ny q\nz", u"q", u"/*", 3},
        {"quotes", u"Q a Q\nQ", u"Q", u"\"", 3},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptModel held(c.text);
        TSEditModel& m = held.model;
        // Starting from the end of the last row lets the backward run cover the whole text.
        m.SetCaretXY({m.GetLineLength(m.GetLineCount() - 1), m.GetLineCount() - 1});
        ASSERT_EQ(m.FindAndReplaceText(c.find, c.replacement, soMatchCase | soReplaceAll | soBackward,
                                       TSEditPoint{0, 0}),
                  c.expected);
        EXPECT_EQ(m.History().Count(), c.expected);
        EXPECT_EQ(Colouring(m), FreshColouring(m.GetText()));
        for (int i = 0; i < c.expected; ++i) m.EditUndo();
        EXPECT_EQ(Colouring(m), FreshColouring(m.GetText()));
    }
}

// A replacement with a line break replaces across rows; the rows it leaves are coloured as the same
// text afresh, also after finds earlier in the row that were replaced within it.
TEST(SEditSearch, ReplaceAllAcrossRowsColoursAsAFreshText) {
    struct Case {
        const char* name;
        std::u16string text, find, replacement, result;
        TSEditSearchOptions direction;
    };
    // Each replacement breaks a row in two, so the three in the first text turn its two rows into
    // five.
    const std::vector<Case> cases = {
        {"forward", u"a /* a\nb a", u"a", u"x\ny", u"x\ny /* x\ny\nb x\ny", 0},
        {"backward", u"a /* a\nb a", u"a", u"x\ny", u"x\ny /* x\ny\nb x\ny", soBackward},
        {"a break opening a comment", u"q a q\nint q;", u"q", u"/*\n", u"/*\n a /*\n\nint /*\n;", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptModel held(c.text);
        TSEditModel& m = held.model;
        if (c.direction & soBackward) m.SetCaretXY({m.GetLineLength(m.GetLineCount() - 1), m.GetLineCount() - 1});
        m.FindAndReplaceText(c.find, c.replacement, soMatchCase | soReplaceAll | c.direction, TSEditPoint{0, 0});
        // The expected text also passes through a model, so both sides are joined by GetText with
        // the same line breaks.
        TSEditModel expected;
        expected.SetText(c.result);
        EXPECT_EQ(m.GetText(), expected.GetText());
        EXPECT_EQ(Colouring(m), FreshColouring(m.GetText()));
    }
}

}  // namespace
