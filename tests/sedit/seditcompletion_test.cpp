// Completion without its popup: the closest entry, the word at the caret and
// the replacement as one user edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sedit/seditcompletion.h"
#include "sedit/seditkrscript.h"

namespace {

void Fill(plat::rtl::TStringList& list, const std::vector<std::u16string>& names) {
    for (const auto& n : names) list.Add(n);
}

TEST(SEditCompletion, ClosestMatchTable) {
    plat::rtl::TStringList names;
    Fill(names, {u"GetAbility", u"GetArea", u"GetLocalInt", u"GetLocalString", u"GetName", u"SetLocalInt"});
    struct Case {
        std::u16string word;
        int index;
    } cases[] = {
        {u"GetName", 4},  {u"GetLoc", 2},   {u"GetLocalS", 3}, {u"SetL", 5},
        {u"A", 0},        {u"Zzz", 5},      {u"GetAr", 1},     {u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word.begin(), c.word.end()));
        const int got = FindClosestMatch(c.word, &names);
        if (c.word == u"GetLoc") {
            // Either entry that shares the longest beginning.
            EXPECT_TRUE(got == 2 || got == 3);
        } else {
            EXPECT_EQ(got, c.index);
        }
    }
    const plat::rtl::TStringList empty;
    EXPECT_EQ(FindClosestMatch(u"x", &empty), -1);
    EXPECT_EQ(FindClosestMatch(u"x", nullptr), -1);
    EXPECT_EQ(CountMatchingCharacters(u"GetLocal", u"GetLoc"), 6);
    // Thousands of entries in byte order.
    plat::rtl::TStringList many;
    for (int i = 0; i < 5000; ++i) many.Add(u"n" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"_" +
                                            std::u16string(static_cast<size_t>(i / 26 + 1), u'x'));
    many.Sort();
    const int at = FindClosestMatch(u"nq_xx", &many);
    ASSERT_GE(at, 0);
    EXPECT_EQ(many.Strings(at).substr(0, 5), u"nq_xx");
}

TEST(SEditCompletion, WordBoundsAndReplacementIsAUserEdit) {
    TSEditSyntaxHighlighterKRScript krscript;
    TSEditModel m;
    m.SetSyntaxHighlighter(&krscript);
    int changes = 0;
    m.OnModelChange = [&] { ++changes; };
    m.SetText(u"x = GetLoc(oPC);");
    m.SetCaretXY({7, 0});  // inside the word
    TSEditCompletionWord w = CompletionWordAtCaret(m);
    EXPECT_TRUE(w.Present);
    EXPECT_EQ(w.Text, u"GetLoc");
    ReplaceWordAtCaret(m, w, u"GetLocalInt");
    EXPECT_EQ(m.GetLine(0), u"x = GetLocalInt(oPC);");
    EXPECT_EQ(m.GetCaretXY(), (TSEditPoint{15, 0}));
    EXPECT_TRUE(m.Modified());
    EXPECT_EQ(changes, 1);
    m.EditUndo();
    EXPECT_EQ(m.GetLine(0), u"x = GetLoc(oPC);");
    // Right after "(" with no identifier on either side: inserted at the caret.
    m.SetText(u"f( )");
    m.SetCaretXY({2, 0});
    w = CompletionWordAtCaret(m);
    EXPECT_FALSE(w.Present);
    EXPECT_EQ(w.Text, u"( ");
    ReplaceWordAtCaret(m, w, u"oPC");
    EXPECT_EQ(m.GetLine(0), u"f(oPC )");
    // Identifier characters only on the left.
    m.SetText(u"  abc");
    m.SetCaretXY({5, 0});
    w = CompletionWordAtCaret(m);
    EXPECT_TRUE(w.Present);
    EXPECT_EQ(w.Start, 2);
    EXPECT_EQ(w.End, 4);
    // A caret in virtual space: nothing touches it, so the entry goes in there.
    m.SetText(u"abc");
    m.SetCaretXY({6, 0});
    w = CompletionWordAtCaret(m);
    EXPECT_FALSE(w.Present);
    EXPECT_EQ(w.Text, u"");
    ReplaceWordAtCaret(m, w, u"x");
    EXPECT_EQ(m.GetLine(0), u"abc   x");
    // A caret in virtual space of an empty row.
    m.SetText(u"");
    m.SetCaretXY({40, 0});
    w = CompletionWordAtCaret(m);
    EXPECT_FALSE(w.Present);
    EXPECT_EQ(w.Text, u"");
}

}  // namespace
