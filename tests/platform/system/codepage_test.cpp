/*
 * Checks the conversions between ANSI bytes, UTF-16 and the host's UTF-8 names, and the case
 * folding and comparing that work on ANSI bytes. The page chosen by SetAnsiCodePage is shared
 * state that the conversions read, so a test picks its page before it converts, and a test that
 * picks none relies on the page in force being 1252. Most tables are checked in both directions,
 * since text must survive the way out and back.
 */
#include "plat/sys/codepage.h"

#include <gtest/gtest.h>

#include "system_fixture.h"

namespace plat::sys {
namespace {

using testing::SystemTest;

class CodePageTest : public SystemTest {};

TEST_F(CodePageTest, SingleBytePagesMapKnownBytes) {
    struct Case {
        int codePage;
        unsigned char byte;
        char16_t unicode;
    };
    const Case cases[] = {
        {1252, 0x41, u'A'},    {1252, 0x80, 0x20AC}, {1252, 0x8A, 0x0160}, {1252, 0x9F, 0x0178},
        {1252, 0xA0, 0x00A0},  {1252, 0xE9, 0x00E9}, {1252, 0xFF, 0x00FF},
        // Undefined bytes keep their own value, so they round-trip.
        {1252, 0x81, 0x0081},  {1252, 0x8D, 0x008D}, {1252, 0x8F, 0x008F}, {1252, 0x90, 0x0090},
        {1252, 0x9D, 0x009D},
        {1250, 0x8C, 0x015A},  {1250, 0xA3, 0x0141}, {1250, 0xB9, 0x0105}, {1250, 0xC8, 0x010C},
        {1250, 0xF8, 0x0159},  {1250, 0xFF, 0x02D9}, {1250, 0x83, 0x0083}, {1250, 0x98, 0x0098},
    };
    for (const Case& c : cases) {
        SetAnsiCodePage(c.codePage);
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(AnsiToUtf16(byte), std::u16string(1, c.unicode)) << c.codePage << " " << int(c.byte);
        EXPECT_EQ(Utf16ToAnsi(std::u16string(1, c.unicode)), byte) << c.codePage << " " << int(c.byte);
    }
}

TEST_F(CodePageTest, EveryByteRoundTripsOnSingleBytePages) {
    std::string all;
    // Byte 0 is left out; the string holds the 255 values 1 to 255.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    for (int codePage : {1252, 1250}) {
        SetAnsiCodePage(codePage);
        EXPECT_EQ(Utf16ToAnsi(AnsiToUtf16(all)), all) << codePage;
        EXPECT_EQ(HostToAnsi(AnsiToHost(all)), all) << codePage;
    }
}

TEST_F(CodePageTest, HostNamesMatchTheUtf16RoundTripOnEveryPage) {
    std::string ascii;
    for (int b = 1; b < 0x80; ++b) ascii += static_cast<char>(b);
    // The last text ends in 0x81, which on page 932 is a lead byte without its trail byte and on
    // 1252 an undefined byte, so a cut-off character is covered as well.
    const std::string texts[] = {ascii, "", "name\xE9.erf", "\x93\xFA\x96\x7B" "A", "dir/x\x81"};
    for (int codePage : {1252, 1250, 932, 936, 949, 950}) {
        SetAnsiCodePage(codePage);
        for (const std::string& text : texts) {
            // The direct conversion must give what the two steps through UTF-16 give, also for
            // text that is malformed on the page. A change to one path therefore has to be made in
            // the other.
            EXPECT_EQ(AnsiToHost(text), Utf16ToUtf8(AnsiToUtf16(text))) << codePage << " " << text;
            const std::string host = Utf16ToUtf8(AnsiToUtf16(text));
            EXPECT_EQ(HostToAnsi(host), Utf16ToAnsi(Utf8ToUtf16(host))) << codePage << " " << text;
        }
    }
}

TEST_F(CodePageTest, UnmappableCharactersBecomeTheDefault) {
    EXPECT_EQ(Utf16ToAnsi(u"a\u4E00b"), "a?b");
    EXPECT_EQ(Utf16ToAnsi(u"\u0105", '#'), "#");  // not in 1252
    EXPECT_EQ(Utf16ToAnsi(u"x\U0001F600"), "x?");  // one default for a surrogate pair
    EXPECT_EQ(HostToAnsi("a\xFF" "b"), "a?b");    // invalid UTF-8
}

TEST_F(CodePageTest, DoubleBytePagesConvertCharacters) {
    SetAnsiCodePage(932);
    // 93 FA and 96 7B are one character each, so five bytes become three UTF-16 units. The literal
    // is split before "A" because the compiler would otherwise read it as a further hex digit of
    // \x7B.
    EXPECT_EQ(AnsiToUtf16("\x93\xFA\x96\x7B" "A"), u"\u65E5\u672CA");
    EXPECT_EQ(Utf16ToAnsi(u"\u65E5\u672CA"), "\x93\xFA\x96\x7B" "A");
    EXPECT_EQ(Utf16ToAnsi(u"\u0105"), "?");
    // ASCII-only case folding on double-byte pages: the trail byte 0x61 stays.
    EXPECT_EQ(AnsiUpperCase("a\x82\x61"), "A\x82\x61");
    SetAnsiCodePage(949);
    EXPECT_EQ(AnsiToUtf16("\xB0\xA1"), u"\uAC00");
}

TEST_F(CodePageTest, CodePageFollowsTheTalkTableLanguage) {
    // Languages without a page of their own, such as 4 and -1, get 1252.
    const std::pair<int, int> cases[] = {{0, 1252}, {4, 1252}, {5, 1250}, {6, 1252}, {128, 949},
                                         {129, 950}, {130, 936}, {131, 932}, {-1, 1252}};
    for (auto [language, page] : cases) EXPECT_EQ(CodePageForLanguage(language), page) << language;
    // Page 437 is not taken over; the setting falls back to 1252.
    SetAnsiCodePage(437);
    EXPECT_EQ(AnsiCodePage(), 1252);
    {
        testing::ScopedEnv forced("KRTOOLSET_CODEPAGE", "1250");
        // The environment variable wins over the argument: 932 is asked for and 1250 is set.
        SetAnsiCodePage(932);
        EXPECT_EQ(AnsiCodePage(), 1250);
    }
}

TEST_F(CodePageTest, CaseFoldingCoversThePageLetters) {
    struct Case {
        int codePage;
        const char* lower;
        const char* upper;
    };
    // The distance between the cases is not constant, so adding or taking away 0x20 would not do:
    // on 1252, E0 pairs with C0 but 9A with 8A and FF with 9F; on 1250, BE pairs with BC.
    const Case cases[] = {
        {1252, "abz\xE0\xE9\xFE\x9A\x9C\x9E\xFF", "ABZ\xC0\xC9\xDE\x8A\x8C\x8E\x9F"},
        {1250, "\xB9\xB3\x9A\x9C\x9F\xE8\xF8\xBE", "\xA5\xA3\x8A\x8C\x8F\xC8\xD8\xBC"},
    };
    for (const Case& c : cases) {
        SetAnsiCodePage(c.codePage);
        EXPECT_EQ(AnsiUpperCase(c.lower), c.upper) << c.codePage;
        EXPECT_EQ(AnsiLowerCase(c.upper), c.lower) << c.codePage;
    }
    SetAnsiCodePage(1252);
    // Not letters, or without a partner: unchanged.
    EXPECT_EQ(AnsiUpperCase("\xDF\xF7\xB5" "1-"), "\xDF\xF7\xB5" "1-");
    // UpperCase and LowerCase fold only ASCII letters, whatever the page, so E9 and C9 stay as
    // they are.
    EXPECT_EQ(UpperCase("ab\xE9"), "AB\xE9");
    EXPECT_EQ(LowerCase("AB\xC9"), "ab\xC9");
}

TEST_F(CodePageTest, CollationComparesFoldedBytes) {
    struct Case {
        const char* a;
        const char* b;
        int text;  // AnsiCompareText sign
        int str;   // AnsiCompareStr sign
    };
    // AnsiCompareStr also goes by the folded text first, which is why "a" comes before "B"
    // although its byte is larger. Only when the folded texts are equal does case decide, with the
    // lower case first: "abc" before "ABC". A text that is the start of another comes before it.
    const Case cases[] = {
        {"abc", "ABC", 0, -1},       {"ABC", "abc", 0, 1},   {"abc", "abd", -1, -1},
        {"a", "B", -1, -1},          {"B", "a", 1, 1},       {"", "", 0, 0},
        {"ab", "abc", -1, -1},       {"a-b", "ab", -1, -1},  {"\xE9t\xE9", "\xC9T\xC9", 0, -1},
        {"z", "\xE9", -1, -1},  // byte order, not the locale's
    };
    // Reduces a result to -1, 0 or 1, so the tests fix the sign and not the size of the number.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(AnsiCompareText(c.a, c.b)), c.text) << c.a << " / " << c.b;
        EXPECT_EQ(sign(AnsiCompareStr(c.a, c.b)), c.str) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(AnsiSameText("Chair.MDL", "chair.mdl"));
    EXPECT_FALSE(AnsiSameText("chair", "chairs"));
    EXPECT_TRUE(SameText("Chair", "CHAIR"));
    EXPECT_FALSE(SameText("\xE9", "\xC9"));
    // By plain bytes 'a' (0x61) would come after 'B' (0x42); the result is negative only because
    // case is folded.
    EXPECT_LT(CompareText("apple", "BANANA"), 0);
}

}  // namespace
}  // namespace plat::sys
