// Finding and replacing: the searches as a table, then selection, replace
// one and all both ways with their undo records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sedit/seditmodel.h"

namespace {

using Lines = std::vector<std::u16string>;

Lines Rows(const TSEditModel& m) {
    Lines rows;
    for (int i = 0; i < m.GetLineCount(); ++i) rows.push_back(m.GetLine(i));
    return rows;
}

// The table relies on these columns: row 0 has "alpha" at 0 and 11 and "beta" at 6, row 1 has
// "abc" at 0 inside "abcd" and as a word at 5, and row 2 has the small umlaut at 0 and the capital
// one at 6.
const char16_t* const kText = u"Alpha beta alpha\nabcd abc\n\xe4 and \xc4\nalpha";

struct FindCase {
    const char* name;
    std::u16string text;
    TSEditSearchOptions options;
    // Points are column first, then row, both from 0. A limit that lies before the start does not
    // bound a forward search, which is why many cases simply pass {0, 0}.
    TSEditPoint start, limit, found;
};

TEST(SEditSearch, FindTable) {
    TSEditModel m;
    m.SetText(kText);
    const TSEditPoint none{-1, -1};
    // Some cases turn on a single column. Backward from 15, the "alpha" at 11 to 15 is not wholly
    // to the left, so the one at 0 is found. Forward from 1 with the limit at 14, the same
    // occurrence ends too late and nothing is found. The whole word search forward in row 1 meets
    // "abc" inside "abcd" and gives up on the row, while the backward one meets the word at 5
    // first.
    const std::vector<FindCase> cases = {
        {"forward folds case", u"alpha", 0, {0, 0}, {0, 0}, {0, 0}},
        {"forward match case", u"alpha", soMatchCase, {0, 0}, {0, 0}, {11, 0}},
        {"forward from inside a row", u"alpha", 0, {1, 0}, {0, 0}, {11, 0}},
        {"forward on a later row", u"ALPHA", 0, {12, 0}, {0, 0}, {0, 3}},
        {"whole word tests only the first occurrence", u"abc", soWholeWord, {0, 1}, {0, 1}, none},
        {"whole word finds a word", u"beta", soWholeWord, {0, 0}, {0, 0}, {6, 0}},
        {"whole word needs identifier characters", u" beta", soWholeWord, {0, 0}, {0, 0}, none},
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
        TSEditPoint found;
        // The direction lies in the choice of method, so the test picks it from the same flag that
        // it passes on.
        const bool ok = (c.options & soBackward) ? m.FindTextBackward(c.text, c.options, c.start, c.limit, found)
                                                 : m.FindTextForward(c.text, c.options, c.start, c.limit, found);
        // A row of -1 marks a case that must fail. The found point is compared as well, so a
        // failed search has to set it to {-1, -1}.
        EXPECT_EQ(ok, c.found.Y >= 0);
        EXPECT_EQ(found, c.found);
    }
    EXPECT_EQ(m.DebugMessageCount(), 0);
    // All bits are set beforehand to show that the conversion replaces the options instead of
    // adding to them.
    TSEditSearchOptions options = 0xFF;
    // The one false value is Down, and it turns into soBackward. With the defaults Down is true,
    // so the second conversion gives no bits at all.
    TSEditModel::ConvertFindOptions({true, true, false, true}, options);
    EXPECT_EQ(options, soMatchCase | soWholeWord | soBackward | soReplaceAll);
    TSEditModel::ConvertFindOptions({}, options);
    EXPECT_EQ(options, 0);
}

TEST(SEditSearch, FindAndSelectBothWays) {
    TSEditModel m;
    m.SetText(kText);
    EXPECT_TRUE(m.FindAndSelectText(u"alpha", TSEditFindOptions{}, TSEditPoint{0, 0}));
    EXPECT_EQ(m.GetSelStart(), (TSEditPoint{0, 0}));
    // The selection's end is its last character, not the place behind it: "alpha" from 0 ends at
    // 4, while the caret goes to 5.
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
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{11, 0}));
    EXPECT_TRUE(m.FindAndSelectText(u"alpha", up, TSEditPoint{0, 0}));
    EXPECT_EQ(m.GetSelStart(), (TSEditPoint{0, 0}));
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{0, 0}));
    // Nothing found changes nothing.
    EXPECT_FALSE(m.FindAndSelectText(u"omega", TSEditSearchOptions{0}, TSEditPoint{0, 0}));
    EXPECT_EQ(m.GetSelStart(), (TSEditPoint{0, 0}));
    EXPECT_EQ(Rows(m), (Lines{u"Alpha beta alpha", u"abcd abc", u"\xe4 and \xc4", u"alpha"}));
}

TEST(SEditSearch, ReplaceOneAndAllWithTheirUndo) {
    const Lines original{u"Alpha beta alpha", u"abcd abc", u"\xe4 and \xc4", u"alpha"};
    {
        TSEditModel m;
        m.SetText(kText);
        // Only the first match is replaced, found without regard to case, and the replacement goes
        // in as given: "Alpha" becomes a small "x".
        EXPECT_EQ(m.FindAndReplaceText(u"alpha", u"x", TSEditSearchOptions{0}, TSEditPoint{0, 0}), 1);
        EXPECT_EQ(m.GetLine(0), u"x beta alpha");
        EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{0, 0}));
        EXPECT_TRUE(m.Modified());
        m.EditUndo();
        EXPECT_EQ(Rows(m), original);
    }
    {
        // A replacement holding the text is not searched again.
        TSEditModel m;
        m.SetText(kText);
        // Three matches, two in row 0 and one in row 3. The search goes on behind each
        // replacement; otherwise "alpha alpha" would match itself without end.
        EXPECT_EQ(m.FindAndReplaceText(u"alpha", u"alpha alpha", soReplaceAll | soWrapRound, TSEditPoint{0, 0}), 3);
        EXPECT_EQ(m.GetLine(0), u"alpha alpha beta alpha alpha");
        EXPECT_EQ(m.GetLine(3), u"alpha alpha");
        // Each replacement has its own undo record. The first undo therefore restores only row 3,
        // the last one replaced, and three are needed for the whole text.
        EXPECT_EQ(m.History().Count(), 3);
        m.EditUndo();
        EXPECT_EQ(m.GetLine(3), u"alpha");
        EXPECT_EQ(m.GetLine(0), u"alpha alpha beta alpha alpha");
        m.EditUndo();
        m.EditUndo();
        EXPECT_EQ(Rows(m), original);
    }
    {
        TSEditModel m;
        m.SetText(kText);
        // A backward search needs the caret behind the match, here at the end of row 3. From the
        // top of the text there would be nothing to the left.
        m.SetCaretXY({5, 3});
        EXPECT_EQ(m.FindAndReplaceText(u"alpha", u"", soBackward, TSEditPoint{0, 0}), 1);
        EXPECT_EQ(m.GetLine(3), u"");
        // The caret is still in row 3, now empty, so both matches of row 0 lie before it. Their
        // two records and the one from the single replacement make three.
        EXPECT_EQ(m.FindAndReplaceText(u"alpha", u"b", soBackward | soReplaceAll, TSEditPoint{0, 0}), 2);
        EXPECT_EQ(m.GetLine(0), u"b beta b");
        EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{0, 0}));
        EXPECT_EQ(m.History().Count(), 3);
        for (int i = 0; i < 3; ++i) m.EditUndo();
        EXPECT_EQ(Rows(m), original);
    }
    {
        // Within the selection only; the range's end moves with the replacements.
        TSEditModel m;
        m.SetText(kText);
        // Columns 6 to 14 are "beta alph", which holds the "a" at 9 and at 11 but not the one at
        // 15. Each replacement makes the row one longer, so the end moves from 14 to 15 and then
        // 16, while the last "a" moves to 17 and stays outside.
        m.SetSelection(6, 0, 14, 0, true);
        EXPECT_EQ(m.FindAndReplaceText(u"a", u"AA", soMatchCase | soReplaceAll | soSelectionOnly, TSEditPoint{0, 0}), 2);
        EXPECT_EQ(m.GetLine(0), u"Alpha betAA AAlpha");
        // In the longer row the same columns hold both pairs, at 9 and at 12, so the backward run
        // takes back exactly what the forward run did.
        m.SetSelection(6, 0, 14, 0, true);
        EXPECT_EQ(m.FindAndReplaceText(u"AA", u"a", soMatchCase | soReplaceAll | soSelectionOnly | soBackward,
                                       TSEditPoint{0, 0}),
                  2);
        EXPECT_EQ(m.GetLine(0), u"Alpha beta alpha");
    }
    {
        TSEditModel m;
        m.SetText(kText);
        // An empty search text and one with a line break match nothing, and a run without a
        // replacement must leave no undo record.
        EXPECT_EQ(m.FindAndReplaceText(u"", u"x", soReplaceAll, TSEditPoint{0, 0}), 0);
        EXPECT_EQ(m.FindAndReplaceText(u"a\nb", u"x", soReplaceAll, TSEditPoint{0, 0}), 0);
        EXPECT_FALSE(m.CanUndo());
    }
}

}  // namespace
