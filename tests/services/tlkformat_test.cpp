// Talk-table formatting with hostile texts, and the small text helpers.
#include <gtest/gtest.h>

#include "servicesfixture.h"
#include "services/tlkstrings.h"

namespace {

// Turns a null Text() into an empty string, since a std::string must not be built from null.
std::string Text(const CExoString& s) { return s.Text() ? s.Text() : ""; }

TEST(FormatTlkTextTest, TypedConversionsAndHostileTexts) {
    struct Case { const char* format; std::vector<TlkFormatArg> args; const char* expected; };
    // 2.25 is exact in binary, so "%0.1f" meets a tie and gives the even digit, 2.2. A null
    // expected text marks the case checked by length alone.
    const Case cases[] = {
        {"no conversions", {}, "no conversions"},
        {"%03d|%0.1f|%s", {7, 2.25, "x"}, "007|2.2|x"},
        {"%d of %d", {3}, "3 of "},                  // missing argument renders empty
        {"%s%s%s%s%n", {}, ""},                      // reads and writes nothing
        {"%n%d", {5}, "5"},                          // %n consumes no argument
        {"%s", {42}, ""},                            // wrong kind renders empty
        {"%hs and %ls", {"a", "b"}, "a and b"},
        {"100%% sure %c", {'!'}, "100% sure !"},
        {"%x %X %u", {255, 255, 4u}, "ff FF 4"},
        {"%-4d|%+d", {1, 2}, "1   |+2"},
        {"%*d", {5, 6}, ""},                         // '*' widths are never read
        {"%y %", {}, "%y %"},                        // not conversions: kept as typed
        {"%99999999999d", {1}, nullptr},             // huge width is capped, no crash
    };
    for (const Case& c : cases) {
        std::string out = FormatTlkText(c.format, c.args);
        // The width 99999999999 does not fit a 32-bit int; the conversion comes out 4096
        // characters long instead.
        if (c.expected) EXPECT_EQ(out, c.expected) << c.format;
        else EXPECT_EQ(out.size(), 4096u) << c.format;
    }
    // The 4096 cap is for a conversion's width, not for the whole result: 100000 literal
    // characters plus "!" give 100001.
    std::string longText(100000, 'z');
    EXPECT_EQ(FormatTlkText(longText + "%s", {"!"}).size(), 100001u);
}

class TlkStringsTest : public krtest::ServicesTest {};

TEST_F(TlkStringsTest, FetchesFromTheMainFileAndMissingStrRefsAreEmpty) {
    OpenTalkTable({{1, "Hello %s, %d items"}, {2, "plain"}});
    tlk->CurrentGender = 1;  // a slot left by another fetch does not matter
    EXPECT_EQ(Text(GetTlkString(2)), "plain");
    EXPECT_EQ(Text(FormatTlkString(1, "Ann", 3)), "Hello Ann, 3 items");
    EXPECT_EQ(Text(FormatTlkString(2)), "plain");
    // Neither 0xFFFFFFFF nor 999 is in the two-entry table. Formatting a missing text gives an
    // empty string whatever the arguments are.
    EXPECT_EQ(Text(GetTlkString(0xFFFFFFFF)), "");
    EXPECT_EQ(Text(FormatTlkString(0xFFFFFFFF, 1)), "");
    EXPECT_EQ(Text(GetTlkString(999)), "");
}

TEST(TlkHelpersTest, CharsetFollowsTheLanguage) {
    struct Case { uint32_t language; uint8_t charset; };
    for (const Case& c : {Case{0, 0}, Case{5, 238}, Case{128, 129}, Case{129, 136}, Case{130, 136}, Case{131, 128}, Case{4, 0}}) {
        SetFontCharsetForLanguage(c.language);
        EXPECT_EQ(FontCharset, c.charset) << c.language;
    }
    // FontCharset is a global that outlives this test, so it is set to 1 for whatever runs next in
    // the process.
    FontCharset = 1;
}

TEST(TlkHelpersTest, EscapeStripAndFindTextMatch) {
    // The literal is split because a hex escape takes in all hex digits after it, and "b" is one.
    EXPECT_EQ(Text(EscapeExtendedChars("a\x97" "b")), "a--b");
    // Byte by byte: 0x80 and the carriage return vanish, 0xE9 stays, 0x85 becomes three dots and
    // 0xA9 becomes "(c)".
    EXPECT_EQ(Text(EscapeExtendedChars("x\x80y\xE9\r\x85\xA9")), "xy\xE9...(c)");
    EXPECT_EQ(Text(StripCarriageReturns("a\r\nb\r")), "a\nb");
    // The result is a 1-based position, or 0 for no match. In "bobcat cat" the whole-word search
    // passes over position 4, where a letter precedes, and finds 8.
    struct Case { const char* text; const char* pattern; bool matchCase, whole; int expected; };
    for (const Case& c : {Case{"cat food", "cat", false, true, 1}, Case{"bobcat cat", "cat", false, true, 8},
                          Case{"cats", "cat", false, true, 0}, Case{"The CAT", "cat", false, false, 5},
                          Case{"The CAT", "cat", true, false, 0}})
        EXPECT_EQ(FindTextMatch(c.text, c.pattern, c.matchCase, c.whole), c.expected) << c.text;
}

}  // namespace
