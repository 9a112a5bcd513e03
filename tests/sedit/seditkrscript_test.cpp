// The KRScript highlighter: its tokens, keyword lookup and engine structure names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sedit/seditkrscript.h"
#include "sedit/seditlines.h"

namespace {

// Feeds script rows to the KRScript highlighter and compares the resulting tokens, then tests its
// word lookup directly. Parse hands the rows to a new syntax manager and turns each row's spans
// back into text, so expected values can be written as tokens. In the lookup tests a word's hash
// picks a bucket, and the order of filing in that bucket decides which case variant is accepted.
// Names that are added stay in the highlighter object, so they colour rows parsed with it later.
struct Token {
    int32_t type;
    std::u16string text;
    bool operator==(const Token&) const = default;
};

// Returns one token list per row, empty for a row with no spans. The unique_ptr takes over the
// manager that CreateSyntaxManager returns, and the line list is declared first so that it is
// destroyed after the manager that was given its address.
std::vector<std::vector<Token>> Parse(TSEditSyntaxHighlighter& h, const std::vector<std::u16string>& rows) {
    TSEditLineList lines;
    for (const auto& row : rows) lines.Add(row);
    std::unique_ptr<TSEditSyntaxManager> manager(h.CreateSyntaxManager());
    manager->SetLines(&lines);
    std::vector<std::vector<Token>> result;
    for (int i = 0; i < lines.Count(); ++i) {
        std::vector<Token> tokens;
        // Last is inclusive, hence the + 1: in "int nX" the span 0 to 2 has length 3 and gives
        // "int".
        for (const TSEditSyntaxSpan& span : manager->GetSequence(i)->Spans())
            tokens.push_back({span.Type, rows[static_cast<size_t>(i)].substr(static_cast<size_t>(span.First),
                                                                           static_cast<size_t>(span.Last - span.First + 1))});
        result.push_back(tokens);
    }
    return result;
}

TEST(SEditKRScript, Tokens) {
    TSEditSyntaxHighlighterKRScript h;
    struct Case {
        std::u16string line;
        std::vector<Token> tokens;
    } cases[] = {
        {u"int nX = 0x1F; // note",
         {{ttKeyword, u"int"}, {ttText, u" "}, {ttIdentifier, u"nX"}, {ttText, u" = "}, {ttNumber, u"0x1F"},
          {ttText, u"; "}, {ttLineComment, u"// note"}}},
        {u"#include \"k_inc\"", {{ttDirective, u"#include \"k_inc\""}}},
        {u"\"a // b\" // c /* d", {{ttString, u"\"a // b\""}, {ttText, u" "}, {ttLineComment, u"// c /* d"}}},
        {u"\"q\\\"r\" \"open", {{ttString, u"\"q\\\"r\""}, {ttText, u" "}, {ttString, u"\"open"}}},
        {u"0.5 08 0x 017 1.5f", {{ttNumber, u"0"}, {ttText, u"."}, {ttNumber, u"5"}, {ttText, u" "}, {ttNumber, u"0"},
                                  {ttNumber, u"8"}, {ttText, u" "}, {ttNumber, u"0x"}, {ttText, u" "},
                                  {ttNumber, u"017"}, {ttText, u" "}, {ttNumber, u"1.5f"}}},
        {u"'a' / b", {{ttText, u"'"}, {ttIdentifier, u"a"}, {ttText, u"' / "}, {ttIdentifier, u"b"}}},
        {u"/*/ x */y", {{ttBlockComment, u"/*/ x */"}, {ttIdentifier, u"y"}}},
        {u"TRUE True true OBJECT_SELF", {{ttKeyword, u"TRUE"}, {ttText, u" "}, {ttIdentifier, u"True"}, {ttText, u" "},
                                         {ttIdentifier, u"true"}, {ttText, u" "}, {ttKeyword, u"OBJECT_SELF"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(h, {c.line})[0], c.tokens) << std::string(c.line.begin(), c.line.end());
}

// The comment state has to travel from row to row apart from the spans: rows 3 and 4 are empty and
// have no span to carry it, yet row 5 must still begin inside the comment.
TEST(SEditKRScript, BlockCommentAcrossRows) {
    TSEditSyntaxHighlighterKRScript h;
    const auto rows = Parse(h, {u"int a;", u"x = 1; /* one", u"two", u"", u"", u"three */ if (b)"});
    EXPECT_EQ(rows[1].back(), (Token{ttBlockComment, u"/* one"}));
    EXPECT_EQ(rows[2], (std::vector<Token>{{ttBlockComment, u"two"}}));
    EXPECT_TRUE(rows[3].empty());
    EXPECT_EQ(rows[5], (std::vector<Token>{{ttBlockComment, u"three */"}, {ttText, u" "}, {ttKeyword, u"if"},
                                          {ttText, u" ("}, {ttIdentifier, u"b"}, {ttText, u")"}}));
}

TEST(SEditKRScript, KeywordBucketsAndEngineStructures) {
    TSEditSyntaxHighlighterKRScript h;
    // The next three checks trace the hash: it is 0 for no characters, and a character adds the
    // class of (hash xor character), kept to 8 bits. For "ab", 'a' gives 2, 2 xor 98 is 96, and
    // the result is 2 plus the class of character 96.
    EXPECT_EQ(h.HashWord(u""), 0);
    EXPECT_EQ(h.HashWord(u"a"), h.CharacterClass('a'));
    EXPECT_EQ(h.HashWord(u"ab"), (h.CharacterClass('a') + h.CharacterClass((h.CharacterClass('a') ^ 'b') & 255)) & 255);
    EXPECT_EQ(h.CharacterClass('A'), 1);
    EXPECT_EQ(h.CharacterClass('a'), 2);
    EXPECT_EQ(h.CharacterClass('_'), 0);
    EXPECT_EQ(h.CharacterClass('1'), 0);
    // The range runs from the first column to the column after the last, so 1 to 6 in "xwhile"
    // picks "while".
    EXPECT_TRUE(h.IsKeyword(u"xwhile", 1, 6));
    EXPECT_FALSE(h.IsKeyword(u"While", 0, 5));
    EXPECT_FALSE(h.IsKeyword(u"effect", 0, 6));

    TSEditLineList spec;
    for (const char16_t* line : {u"// identifier specification", u"#define ENGINE_NUM_STRUCTURES   3 ",
                                 u"#define ENGINE_STRUCTURE_0 effect", u"#define ENGINE_STRUCTURE_2 talent",
                                 u"#define ENGINE_STRUCTURE_1  location ", u"#define ENGINE_STRUCTURE_2 itemproperty"})
        spec.Add(line);
    h.AddEngineStructures(&spec);
    // Each name is looked for from the line of the last match onward.
    EXPECT_TRUE(h.IsKeyword(u"effect", 0, 6));
    EXPECT_TRUE(h.IsKeyword(u"location", 0, 8));
    // Structure 1 matches in row 4, so the search for structure 2 starts there and reaches
    // itemproperty in row 5; talent in row 3 lies behind it and is not filed.
    EXPECT_TRUE(h.IsKeyword(u"itemproperty", 0, 12));
    EXPECT_FALSE(h.IsKeyword(u"talent", 0, 6));
    EXPECT_EQ(Parse(h, {u"effect eX;"})[0][0], (Token{ttKeyword, u"effect"}));
}

// The keyword test answers what a case-insensitive search of the word's bucket followed by an
// exact comparison of the match answers, for keywords, their other cases, words of other letters
// and case variants of one word filed in one bucket, whichever comes first.
TEST(SEditKRScript, KeywordTestMatchesTheBucketSearch) {
    TSEditSyntaxHighlighterKRScript h;
    // Two case variants of one word that fall into one bucket, the upper-case one filed first.
    std::u16string first, second;
    // Tries two letters followed by q until two words differing only in the first letter's case
    // share a hash. Both loop conditions watch first, so the search ends at the first such pair.
    for (char16_t a = u'a'; a <= u'z' && first.empty(); ++a)
        for (char16_t b = u'a'; b <= u'z' && first.empty(); ++b) {
            const std::u16string lower{a, b, u'q'};
            const std::u16string mixed{static_cast<char16_t>(a - 32), b, u'q'};
            if (h.HashWord(lower) == h.HashWord(mixed)) {
                first = mixed;
                second = lower;
            }
        }
    ASSERT_FALSE(first.empty());
    // The order of these two calls matters: a search ignoring case meets the capitalised word for
    // either spelling, so the lower-case one then fails the exact comparison.
    h.AddKeyword(first);
    h.AddKeyword(second);
    h.AddKeyword(u"\u00e9t\u00e9");  // non-ASCII, compared through the code page
    std::vector<std::u16string> words = {first, second, u"while", u"WHILE", u"While", u"int", u"Int", u"object",
                                         u"oTarget", u"\u00e9t\u00e9", u"\u00c9T\u00c9", u"\u00e9T\u00e9", u"x",
                                         u"_", u"returnx", u"retur"};
    for (const std::u16string& word : words) {
        const plat::rtl::TStringList& bucket = h.Bucket(h.HashWord(word));
        const int index = bucket.IndexOf(word);
        const bool expected = index >= 0 && bucket.Get(index) == word;
        const std::u16string line = u"(" + word + u")";
        EXPECT_EQ(h.IsKeyword(line, 1, static_cast<int>(word.size()) + 1), expected)
            << std::string(word.begin(), word.end());
    }
    EXPECT_TRUE(h.IsKeyword(first, 0, static_cast<int>(first.size())));
    EXPECT_FALSE(h.IsKeyword(second, 0, static_cast<int>(second.size())));  // the first variant filed answers
}

// A negative or non-numeric count adds no names, a count too large for 64 bits adds the names that
// are present, and a count of 1 adds structure 0 alone.
TEST(SEditKRScript, BadStructureCounts) {
    struct Case {
        const char16_t* count;
        bool first, second;
    } cases[] = {
        {u"-4", false, false}, {u"many", false, false}, {u"99999999999999999999", true, true}, {u"1", true, false},
    };
    for (const Case& c : cases) {
        TSEditSyntaxHighlighterKRScript h;
        TSEditLineList spec;
        spec.Add(std::u16string(u"#define ENGINE_NUM_STRUCTURES ") + c.count);
        spec.Add(u"#define ENGINE_STRUCTURE_0 first");
        spec.Add(u"#define ENGINE_STRUCTURE_1 second");
        h.AddEngineStructures(&spec);
        EXPECT_EQ(h.IsKeyword(u"first", 0, 5), c.first);
        EXPECT_EQ(h.IsKeyword(u"second", 0, 6), c.second);
    }
    TSEditSyntaxHighlighterKRScript h;
    // A null list is accepted, and a list without a count row adds no name even though it defines
    // structure 0.
    h.AddEngineStructures(nullptr);
    TSEditLineList none;
    none.Add(u"#define ENGINE_STRUCTURE_0 lonely");
    h.AddEngineStructures(&none);
    EXPECT_FALSE(h.IsKeyword(u"lonely", 0, 6));
}

// The keyword test against the bucket search it stands for (the first keyword of the word's
// bucket matching it ignoring case, which must then match exactly) over every keyword, its other
// cases and its near misses, with names added in several cases and twice.
TEST(SEditKRScript, KeywordTestOverEveryKeywordItsCasesAndNearMisses) {
    TSEditSyntaxHighlighterKRScript h;
    for (const char16_t* name : {u"effect", u"EFFECT", u"Effect", u"location", u"location", u"itemproperty",
                                 u"\u00e9t\u00e9", u"\u00c9t\u00e9", u"x", u"_"})
        h.AddKeyword(name);
    const std::vector<std::u16string> keywords = {
        u"action", u"break", u"case", u"char", u"const", u"continue", u"default", u"do", u"else", u"FALSE",
        u"float", u"for", u"if", u"int", u"object", u"OBJECT_INVALID", u"OBJECT_SELF", u"return", u"string",
        u"struct", u"switch", u"TRUE", u"vector", u"void", u"while", u"effect", u"EFFECT", u"Effect",
        u"location", u"itemproperty", u"\u00e9t\u00e9", u"\u00c9t\u00e9", u"x", u"_"};
    const auto upper = [](std::u16string w) {
        for (char16_t& c : w)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        return w;
    };
    const auto lower = [](std::u16string w) {
        for (char16_t& c : w)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        return w;
    };
    // Collects ten variants of each of the 34 words, less the two empty strings left by cutting
    // the only letter off "x" and "_", which makes 338.
    std::vector<std::u16string> words;
    for (const std::u16string& k : keywords) {
        std::u16string capital = lower(k);
        capital[0] = upper(capital.substr(0, 1))[0];
        std::u16string changed = k;
        // Putting q last, or r where the word ends in q already, guarantees a word that differs
        // from k.
        changed.back() = changed.back() == u'q' ? u'r' : u'q';
        for (const std::u16string& w : {k, upper(k), lower(k), capital, k.substr(0, k.size() - 1), k + u"x",
                                        u"x" + k, k + u"_", k + u"1", changed})
            if (!w.empty()) words.push_back(w);
    }
    int keywordsFound = 0;
    for (const std::u16string& word : words) {
        const plat::rtl::TStringList& bucket = h.Bucket(h.HashWord(word));
        const int index = bucket.IndexOf(word);
        const bool expected = index >= 0 && bucket.Get(index) == word;
        // Counts the expected matches so that the check after the loop can tell a real run from
        // one where both sides were false throughout.
        keywordsFound += expected;
        // Also inside a longer text, between characters that end identifiers.
        const std::u16string line = u"a(" + word + u")b";
        EXPECT_EQ(h.IsKeyword(line, 2, static_cast<int>(word.size()) + 2), expected)
            << std::string(word.begin(), word.end());
        EXPECT_EQ(h.IsKeyword(word, 0, static_cast<int>(word.size())), expected)
            << std::string(word.begin(), word.end());
    }
    // Every built-in keyword and the names added first in their case are found.
    EXPECT_GE(keywordsFound, 25 + 4);
    EXPECT_TRUE(h.IsKeyword(u"effect", 0, 6));
    EXPECT_TRUE(h.IsKeyword(u"location", 0, 8));
    EXPECT_FALSE(h.IsKeyword(u"Location", 0, 8));
    // An empty range and one that ends before it starts hold no word, while bounds outside the
    // text, such as -3 and 60, still find the word within it.
    EXPECT_FALSE(h.IsKeyword(u"effect", 0, 0));
    EXPECT_FALSE(h.IsKeyword(u"effect", 4, 2));
    EXPECT_TRUE(h.IsKeyword(u"effect", -3, 60));
}

}  // namespace
