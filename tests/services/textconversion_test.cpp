// The conversions between the ANSI code page and UTF-16: round trips, the
// default character, NUL-terminated input and the capacity cut on whole characters.
#include <gtest/gtest.h>

#include <string>

#include "plat/sys/codepage.h"
#include "services/textconversion.h"

namespace {

class TextConversionTest : public ::testing::Test {
protected:
    void TearDown() override { plat::sys::SetAnsiCodePage(1252); }
};

TEST_F(TextConversionTest, RoundTripsOnTheWesternPage) {
    plat::sys::SetAnsiCodePage(1252);
    struct Case {
        std::string narrow;
        std::u16string wide;
    };
    const Case cases[] = {{"", u""},
                          {"abc", u"abc"},
                          {"kr_tone440", u"kr_tone440"},
                          {"caf\xE9 \x80", u"caf\u00E9 \u20AC"},
                          {"\xFF\x9F", u"\u00FF\u0178"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.narrow);
        EXPECT_EQ(NarrowToWide(c.narrow), c.wide);
        EXPECT_EQ(WideToNarrow(c.wide), c.narrow);
    }
    EXPECT_EQ(NarrowToWide(static_cast<const char*>(nullptr)), u"");
    EXPECT_EQ(WideToNarrow(static_cast<const char16_t*>(nullptr)), "");
    // Input ends at its first NUL.
    EXPECT_EQ(WideToNarrow(std::u16string_view(u"ab\0cd", 5)), "ab");
    EXPECT_EQ(NarrowToWide(std::string_view("ab\0cd", 5)), u"ab");
}

TEST_F(TextConversionTest, UnmappableCharactersBecomeTheDefaultCharacter) {
    plat::sys::SetAnsiCodePage(1252);
    // A CJK ideograph and a Greek letter that a best-fit mapping would turn into "a".
    EXPECT_EQ(WideToNarrow(u"x\u6C34y\u03B1"), "x?y?");
    // A long text, then a short one: the short result holds only its own text.
    const std::string first = WideToNarrow(std::u16string(500, u'w'));
    EXPECT_EQ(first.size(), 500u);
    EXPECT_EQ(WideToNarrow(u"ok"), "ok");
}

TEST_F(TextConversionTest, OverlongInputIsCutOnACharacterBoundary) {
    plat::sys::SetAnsiCodePage(1252);
    EXPECT_EQ(WideToNarrow(std::u16string(20000, u'a')).size(), kConvertedTextCapacity);
    EXPECT_EQ(NarrowToWide(std::string(20000, 'a')).size(), kConvertedTextCapacity);

    plat::sys::SetAnsiCodePage(932);
    ASSERT_EQ(plat::sys::AnsiCodePage(), 932);
    const std::u16string kanji = u"\u6C34";  // two bytes in code page 932
    ASSERT_EQ(WideToNarrow(kanji).size(), 2u);
    // One ASCII letter, then double-byte characters: 11999 bytes would end inside one.
    std::u16string mixed = u"a";
    for (int i = 0; i < 6000; ++i) mixed += kanji;
    const std::string narrow = WideToNarrow(mixed);
    EXPECT_EQ(narrow.size(), kConvertedTextCapacity);
    EXPECT_EQ(NarrowToWide(narrow).size(), 1u + 5999u);
    // Without the letter the last whole character ends at byte 11998.
    const std::string even = WideToNarrow(mixed.substr(1));
    EXPECT_EQ(even.size(), kConvertedTextCapacity - 1);
    EXPECT_EQ(NarrowToWide(even), mixed.substr(1, 5999));
}

}  // namespace
