/*
 * Checks the conversion helpers for numbers, dates, file names and UTF-8. StrToIntDef answers bad
 * input with the caller's default, whereas StrToInt and StrToFloat throw EConvertError.
 */
#include "plat/rtl/sysutils.h"

#include <gtest/gtest.h>

#include "plat/rtl/exceptions.h"

namespace {

using namespace plat::rtl;

TEST(SysUtilsTest, StrToIntDefAcceptsDecimalAndHexOnly) {
    struct Case { const char16_t* text; int32_t expected; };
    // Hex may use all 32 bits and wraps to a signed value, so $FFFFFFFF is -1. Decimal must fit
    // the signed range: 2147483648 is one too large and gives the default 5.
    const Case cases[] = {{u"12", 12}, {u" -7 ", -7}, {u"$1F", 31}, {u"0x10", 16}, {u"$FFFFFFFF", -1},
                          {u"", 5}, {u"1.5", 5}, {u"2147483648", 5}, {u"0x", 5}, {u"abc", 5}};
    for (const Case& c : cases) EXPECT_EQ(StrToIntDef(UString(c.text), 5), c.expected) << ToUtf8(c.text);
    EXPECT_THROW(StrToInt(u"x"), EConvertError);
}

TEST(SysUtilsTest, FloatsUseThePointWhateverTheLocale) {
    EXPECT_DOUBLE_EQ(StrToFloat(u"1.25"), 1.25);
    EXPECT_THROW(StrToFloat(u"1,25"), EConvertError);
    EXPECT_EQ(FloatToStr(0.1), u"0.1");
    EXPECT_EQ(FloatToStr(-3), u"-3");
}

TEST(SysUtilsTest, DatesCountDaysFrom18991230AndFormatFixed) {
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526.0);
    // A date is a whole number of days and a time a fraction of one, so they can be added.
    // 13:05:09 is 47109 of 86400 seconds, about 0.545.
    TDateTime t = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0);
    EXPECT_EQ(DateTimeToStr(t), u"29/02/2024 13:05:09");
}

TEST(SysUtilsTest, FileNameHelpersWorkOnWindowsForm) {
    struct Case { const char* name; const char* ext; const char* changed; };
    // A dot counts as the start of an extension only after the last backslash, so the one in the
    // directory a.b is left alone.
    for (const Case& c : {Case{"Z:\\a\\krtoolset", ".ini", "Z:\\a\\krtoolset.ini"},
                          Case{"Z:\\a.b\\file.txt", ".bak", "Z:\\a.b\\file.bak"},
                          Case{"Z:\\a.b\\file", ".x", "Z:\\a.b\\file.x"}})
        EXPECT_EQ(ChangeFileExt(c.name, c.ext), c.changed);
    EXPECT_EQ(ExtractFileName("Z:\\dir\\x.mod"), "x.mod");
    EXPECT_EQ(ExtractFilePath("Z:\\dir\\x.mod"), "Z:\\dir\\");
    EXPECT_EQ(ExtractFileDir("Z:\\dir\\x.mod"), "Z:\\dir");
    // The root keeps its backslash, unlike the deeper directory above.
    EXPECT_EQ(ExtractFileDir("Z:\\x.mod"), "Z:\\");
    EXPECT_EQ(ExtractFileExt("Z:\\d.x\\file"), "");
}

TEST(SysUtilsTest, Utf8RoundTripsAndBadBytesBecomeReplacement) {
    // The last character lies outside the 16-bit range, so it takes a surrogate pair in UTF-16 and
    // four bytes in UTF-8.
    UString s = u"a\u00e9\u4e2d\U0001F600";
    EXPECT_EQ(FromUtf8(ToUtf8(s)), s);
    // C3 opens a two-byte sequence that ends too early. In the next case FF is invalid by itself,
    // and decoding carries on with the z after it.
    EXPECT_EQ(FromUtf8("\xC3"), u"\uFFFD");
    EXPECT_EQ(FromUtf8("a\xFFz"), u"a\uFFFDz");
}

}  // namespace
