/*
 * Exercises the byte string CExoString and the 16-byte resource name CResRef through construction,
 * comparison, slicing, searching, formatting and assignment. Most tests run a table of cases
 * through one loop and put the input in the failure message. Expected texts are mainly literals or
 * std::string results, so the classes are not judged by their own output. Several CResRef tests
 * also read the object's 32 raw bytes, because its comparison ignores case and would hide a wrong
 * stored half.
 */
#include "exobase/exostring.h"

#include <locale.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

// The text passes through c_str(), so anything after an embedded NUL would be lost.
CExoString FromStd(const std::string& text) { return CExoString(text.c_str()); }

TEST(ExoStringTest, EmptyFormsBehaveAlike) {
    CExoString defaulted;
    CExoString fromNull(static_cast<const char*>(nullptr));
    CExoString fromEmpty("");
    CExoString fromEmptyResRef{CResRef()};
    CExoString formattedEmpty;
    formattedEmpty.Format("%s", "");
    // Pointers are kept so that the loop sees the original objects; a copy could turn one empty
    // form into another.
    const CExoString* all[] = {&defaulted, &fromNull, &fromEmpty, &fromEmptyResRef, &formattedEmpty};
    for (const CExoString* s : all) {
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_EQ(s->GetLength(), 0);
        // An empty string still hands out a terminated buffer, so callers can give Text() to C
        // functions without a null test.
        ASSERT_NE(s->Text(), nullptr);
        EXPECT_STREQ(s->Text(), "");
        EXPECT_TRUE(*s == defaulted);
        EXPECT_TRUE(*s == "");
        EXPECT_TRUE(*s == static_cast<const char*>(nullptr));
        // Both directions are tried, since the two operands may have become empty in different
        // ways.
        EXPECT_TRUE(s->CompareNoCase(defaulted));
        EXPECT_TRUE(defaulted.CompareNoCase(*s));
        EXPECT_FALSE(*s < defaulted);
        EXPECT_TRUE(*s < CExoString("A"));
        EXPECT_EQ((*s)[0], 0);
        EXPECT_TRUE(s->Left(3).IsEmpty());
        EXPECT_TRUE(s->UpperCase().IsEmpty());
        EXPECT_EQ(s->Find('a'), -1);
        EXPECT_EQ(s->Find(CExoString("a")), -1);
        EXPECT_EQ(s->AsInt(), 0);
        EXPECT_EQ(s->AsFloat(), 0.0f);
        EXPECT_TRUE((*s + *s).IsEmpty());
    }
}

TEST(ExoStringTest, DerivedStrings) {
    struct Case {
        const char* name;
        CExoString result;
        const char* expected;
    };
    const CExoString abc("abc");
    const CExoString abcdef("abcdef");
    // Together with "yz" this makes 3002 characters, far past what the object holds itself, so
    // Right has to cut from a heap block.
    const std::string longText(3000, 'x');
    // Lengths past the end are cut to what is there: six letters from 4 with a count of 10 give
    // "ef". A count of -1 means "the rest" to SubString, so from 2 it gives "cdef", but Right(-1)
    // is empty. A start of -1 gives an empty result; it does not count from the end.
    const Case cases[] = {
        {"Left 0", abc.Left(0), ""},
        {"Left 2", abc.Left(2), "ab"},
        {"Left beyond", abc.Left(10), "abc"},
        {"Right -1", abc.Right(-1), ""},
        {"Right 10", abc.Right(10), "abc"},
        {"Right 1", abc.Right(1), "c"},
        {"SubString 3,2", abc.SubString(3, 2), ""},
        {"SubString 0,0", abc.SubString(0, 0), ""},
        {"SubString -1,2", abc.SubString(-1, 2), ""},
        {"SubString 2,-1", abcdef.SubString(2, -1), "cdef"},
        {"SubString 4,10", abcdef.SubString(4, 10), "ef"},
        {"one byte", CExoString("q").UpperCase(), "Q"},
        {"high byte kept", CExoString("\xE9x1a").UpperCase(), "\xE9X1A"},
        {"lower ASCII only", CExoString("AbC\xC9").LowerCase(), "abc\xC9"},
        {"plus", abc + CExoString("de"), "abcde"},
        {"plus empty", CExoString() + abc, "abc"},
        {"first n", CExoString("abcdef", 3), "abc"},
        {"first n stops at NUL", CExoString("ab\0cd", 4), "ab"},
        {"first n below 1", CExoString("abc", 0), ""},
        {"integer", CExoString(-42), "-42"},
        {"long right", FromStd(longText + "yz").Right(2), "yz"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.result.Text(), c.expected) << c.name;
}

TEST(ExoStringTest, ByteAccessAndSearch) {
    CExoString abc("abc");
    // The index equal to the length and any negative index read as 0 instead of touching memory
    // outside the text.
    EXPECT_EQ(abc[3], 0);
    EXPECT_EQ(abc[-1], 0);
    EXPECT_EQ(abc[1], 'b');
    // Indexing yields the unsigned byte value; a signed char would give -23 here.
    EXPECT_EQ(CExoString("\xE9")[0], 233);

    struct Case {
        const char* text;
        const char* needle;
        int start;
        int expected;
    };
    // The start is inclusive: "c" from 3 skips the one at 2 and finds 5. Starts at or past the
    // length, and negative ones, find nothing. An empty needle is not found either, unlike
    // std::string::find. In "aab" the search for "ab" must step back to 1 after failing on the
    // second letter at 0.
    const Case substringCases[] = {
        {"abcabc", "c", 1, 2}, {"abcabc", "c", 3, 5}, {"abcabc", "", 0, -1}, {"abcabc", "bc", 6, -1},
        {"abcabc", "bc", 7, -1}, {"abcabc", "a", -1, -1}, {"aab", "ab", 0, 1}, {"abc", "abcd", 0, -1},
    };
    for (const Case& c : substringCases)
        EXPECT_EQ(CExoString(c.text).Find(CExoString(c.needle), c.start), c.expected) << c.text << " " << c.needle;

    EXPECT_EQ(abc.Find('a', 4), -1);
    EXPECT_EQ(abc.Find('a', 0), 0);
    EXPECT_EQ(abc.Find('c', 3), -1);
    // The terminator does not count as part of the text, whereas strchr would find it.
    EXPECT_EQ(abc.Find('\0', 0), -1);
    EXPECT_EQ(CExoString("x\xE9y").Find('\xE9', 0), 1);
}

TEST(ExoStringTest, Ordering) {
    EXPECT_TRUE(CExoString("B") > CExoString("A"));
    EXPECT_TRUE(CExoString() < CExoString("A"));
    // Ordering is by byte value and keeps case apart: 'a' is 97 and 'Z' is 90.
    EXPECT_TRUE(CExoString("a") > CExoString("Z"));
    // Bytes compare unsigned: 0xE9 sorts after every ASCII byte.
    EXPECT_TRUE(CExoString("ab\xE9") > CExoString("abz"));
    EXPECT_TRUE(CExoString("ab\xE9") >= CExoString("ab\xE9"));
    EXPECT_TRUE(CExoString("ab") < CExoString("abc"));
    EXPECT_TRUE(CExoString("x") != "y");
    EXPECT_TRUE(CExoString("Door01").CompareNoCase(CExoString("DOOR01")));
    EXPECT_FALSE(CExoString("ab").CompareNoCase(CExoString("abc")));
    // Only ASCII letters fold.
    EXPECT_FALSE(CExoString("\xE9").CompareNoCase(CExoString("\xC9")));
}

TEST(ExoStringTest, AssignmentReusesOrReplaces) {
    CExoString s("longer text");
    // The address is remembered to show that a shorter text is written into the existing buffer: 5
    // characters replace 11 and Text() must not move.
    const char* buffer = s.Text();
    s = "short";
    EXPECT_EQ(s.Text(), buffer);
    EXPECT_STREQ(s.Text(), "short");
    s = s;
    EXPECT_STREQ(s.Text(), "short");
    // Source and destination overlap by all but one byte, so the old text must stay readable until
    // the copy is done, and the copy must allow for overlap.
    s = s.Text() + 1;  // a pointer into its own buffer
    EXPECT_STREQ(s.Text(), "hort");
    s = "";
    EXPECT_TRUE(s.IsEmpty());
    s = CExoString("again");
    EXPECT_STREQ(s.Text(), "again");
}

// Texts of 22 characters are held in the object, longer ones in a heap block;
// every copy, move and assignment between the two forms keeps the text.
TEST(ExoStringTest, ShortAndLongTextsCopyMoveAndAssign) {
    // Lengths 1, 22, 23 and 300 lie on both sides of the 22-character limit. The capital at the
    // end of the two middle texts marks the last byte, so losing it is noticed, and it gives
    // LowerCase something to change there.
    const std::string lengths[] = {std::string(1, 'a'), std::string(21, 'b') + "B", std::string(22, 'c') + "C",
                                   std::string(300, 'd')};
    for (const std::string& first : lengths) {
        // Pairing every length with every other covers short to short, short to long, long to
        // short and long to long.
        for (const std::string& second : lengths) {
            CExoString a(first.c_str());
            CExoString b(second.c_str());
            CExoString copied(a);
            EXPECT_EQ(std::string(copied.Text()), first);
            copied = b;
            EXPECT_EQ(std::string(copied.Text()), second);
            EXPECT_EQ(copied.GetLength(), int(second.size()));
            EXPECT_TRUE(copied == b);
            CExoString moved(std::move(copied));
            EXPECT_EQ(std::string(moved.Text()), second);
            // A moved-from string must be empty, which is more than the usual "valid but
            // unspecified", so reading it after the move is intended.
            EXPECT_TRUE(copied.IsEmpty());
            a = std::move(moved);
            EXPECT_EQ(std::string(a.Text()), second);
            EXPECT_TRUE(moved.IsEmpty());
            // With 23 characters the source lies in the heap block while the remaining 22 fit in
            // the object, so that block must outlive the copy. With one character the result is
            // empty.
            a = a.Text() + 1;  // a pointer into its own text
            EXPECT_EQ(std::string(a.Text()), second.substr(1));
            EXPECT_EQ(a.GetLength(), int(second.size()) - 1);
            std::string lower = second;
            for (char& c : lower) c = char(tolower(c));
            EXPECT_EQ(std::string(CExoString(second.c_str()).LowerCase().Text()), lower);
            EXPECT_EQ(std::string((b + CExoString(first.c_str())).Text()), second + first);
            CExoString formatted(first.c_str());
            // The string is an argument of its own Format, so the result has to be complete before
            // the old text is overwritten.
            formatted.Format("%s|%s", formatted.Text(), second.c_str());
            EXPECT_EQ(std::string(formatted.Text()), first + "|" + second);
        }
    }
    // The texts differ only in length, one at the limit of the in-object form and one just past
    // it.
    EXPECT_FALSE(CExoString(std::string(22, 'x').c_str()) == CExoString(std::string(23, 'x').c_str()));
    CExoString nul;
    // The %c writes a NUL as the third of five characters; the length must stop at it and agree
    // with what Text() shows.
    nul.Format("ab%cde", 0);
    EXPECT_EQ(nul.GetLength(), 2);
    EXPECT_TRUE(nul == CExoString("ab"));
}

// The length-taking constructor copies short texts in overlapping blocks: a NUL anywhere in them,
// in either block or where they overlap, ends the text, and bytes from 0x80 up are kept. The text
// fills a heap block of its length, so that a sanitised build catches any read past it.
TEST(ExoStringTest, LengthTakingConstructorStopsAtAnyNul) {
    // Lengths run to 24 so that the heap form is reached too; a nulAt of -1 leaves the text
    // without any NUL.
    for (int length = 1; length <= 24; ++length) {
        for (int nulAt = -1; nulAt < length; ++nulAt) {
            const std::unique_ptr<char[]> block(new char[size_t(length)]);
            char* text = block.get();
            // Even positions get letters from 'a' to 'w', odd ones 0x85 up to 0xF3. No byte is
            // zero by chance and no two are equal, so a byte copied from the wrong place shows.
            for (int i = 0; i < length; ++i) text[i] = char(i % 2 == 0 ? 'a' + i : 0x80 + 5 * i);
            if (nulAt >= 0) text[nulAt] = 0;
            // strnlen is needed because the block has no terminator when nulAt is -1.
            const std::string expected(text, strnlen(text, size_t(length)));
            const CExoString made(text, length);
            EXPECT_EQ(std::string(made.Text(), size_t(made.GetLength())), expected) << length << " " << nulAt;
            // The stored length was checked above; this checks that the terminator sits at the
            // same place.
            EXPECT_EQ(std::strlen(made.Text()), expected.size()) << length << " " << nulAt;
        }
    }
}

TEST(ExoStringTest, NumberConversions) {
    struct Case {
        const char* text;
        int32_t asInt;
    };
    // Parsing skips leading blanks, takes a sign and stops at the first character that is no
    // digit, giving 0 if there was none. Values outside 32 bits are held at the nearest limit and
    // do not wrap.
    const Case cases[] = {
        {"42abc", 42}, {"  -17", -17}, {"+8", 8}, {"x1", 0}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(CExoString(c.text).AsInt(), c.asInt) << c.text;
    EXPECT_FLOAT_EQ(CExoString("2.5").AsFloat(), 2.5f);
    EXPECT_FLOAT_EQ(CExoString("-1e2x").AsFloat(), -100.0f);
}

TEST(ExoStringTest, FormatKeepsLongResults) {
    const std::string longText(5000, 'k');
    CExoString s("old");
    // The result is 5000 + 1 + 1 = 5002 characters; the later one-character Format checks that a
    // long string can become short again.
    s.Format("%s|%d", longText.c_str(), 7);
    EXPECT_EQ(s.GetLength(), 5002);
    EXPECT_EQ(std::string(s.Text()), longText + "|7");
    s.Format("%s", "x");
    EXPECT_STREQ(s.Text(), "x");
}

// The user-interface toolkit may set a comma-decimal locale; conversions and
// formatting must keep the "C" rules.
TEST(ExoStringTest, ConversionsIgnoreCommaLocale) {
    locale_t comma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", locale_t(0));
    if (!comma) GTEST_SKIP() << "no comma-decimal locale installed";
    // uselocale changes the calling thread only, and its return value is needed to undo the
    // change.
    locale_t previous = uselocale(comma);
    char check[16];
    snprintf(check, sizeof check, "%.1f", 2.5);
    EXPECT_STREQ(check, "2,5");  // the locale is really in effect

    EXPECT_FLOAT_EQ(CExoString("2.5").AsFloat(), 2.5f);
    CExoString formatted;
    formatted.Format("%.2f", 1.25);
    EXPECT_STREQ(formatted.Text(), "1.25");

    // The old locale must be back in force before the comma locale is freed, since freeing one in
    // use is undefined. The checks above use EXPECT, so a failure still reaches this point.
    uselocale(previous);
    freelocale(comma);
}

TEST(ResRefTest, HalvesAndLengths) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // The lengths 15, 16 and 20 surround the limit: 16 fill the name exactly, and 20 are cut to
    // the first 16.
    const Case cases[] = {
        {"MyDoor_01", "MyDoor_01"},
        {std::string(15, 'A'), std::string(15, 'A')},
        {std::string(16, 'B'), std::string(16, 'B')},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
        {"", ""},
    };
    for (const Case& c : cases) {
        CResRef resRef(c.text.c_str());
        EXPECT_EQ(resRef.GetLength(), int(c.shown.size())) << c.text;
        // A full name has no room for a terminator in its 16 bytes, so it must be read by its
        // length.
        EXPECT_EQ(std::string(resRef.Text(), size_t(resRef.GetLength())), c.shown);
        EXPECT_STREQ(resRef.CopyToString().Text(), c.shown.c_str());
        EXPECT_STREQ(CExoString(resRef).Text(), c.shown.c_str());
        char buffer[17];
        // The buffer has room for 16 characters and a NUL; filling it with 'z' proves that
        // CopyToBuffer writes the terminator itself.
        memset(buffer, 'z', sizeof buffer);
        resRef.CopyToBuffer(buffer);
        EXPECT_STREQ(buffer, c.shown.c_str());
        EXPECT_EQ(resRef.IsSet(), !c.shown.empty());
        EXPECT_EQ(resRef.IsEmpty(), c.shown.empty());
    }
    // Byte layout: lower-cased half first, then the stored case.
    CResRef door("MyDoor");
    const char* bytes = reinterpret_cast<const char*>(&door);
    EXPECT_EQ(std::string(bytes, 16), std::string("mydoor\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(std::string(bytes + 16, 16), std::string("MyDoor\0\0\0\0\0\0\0\0\0\0", 16));
}

// The compared half lowers 'A'..'Z' only, each byte on its own, whatever its neighbours: every
// byte value at every position of a raw key, beside bytes that could carry into it.
TEST(ResRefTest, LowersOnlyAsciiCapitalsOfEveryByte) {
    // '@' lies just below 'A' and 'Z' is the last capital; 0x7F and 0x80 lie on either side of the
    // top bit, and 0xFF is the largest byte.
    const char neighbours[] = {'\0', 'Z', '@', '\x7F', '\x80', '\xFF'};
    for (int value = 0; value < 256; ++value) {
        for (char neighbour : neighbours) {
            for (int position = 0; position < 16; ++position) {
                char key[16];
                memset(key, neighbour, sizeof key);
                key[position] = char(value);
                // An array of exactly 16 chars selects the raw-key constructor, so a zero byte
                // does not end the key and the bytes after it still count.
                const CResRef resRef(key);
                const char* bytes = reinterpret_cast<const char*>(&resRef);
                for (int i = 0; i < 16; ++i) {
                    const char byte = key[i];
                    const char lowered = (byte >= 'A' && byte <= 'Z') ? char(byte - 'A' + 'a') : byte;
                    ASSERT_EQ(bytes[i], lowered) << value << " at " << position << ", byte " << i;
                    ASSERT_EQ(bytes[16 + i], byte);
                }
            }
        }
    }
}

// A name given as a literal is folded where it is named; it must equal the name made at run time.
TEST(ResRefTest, LiteralNamesEqualNamesMadeAtRunTime) {
    const std::pair<CResRef, const char*> cases[] = {
        {CResRef(""), ""},
        {CResRef("a"), "a"},
        {CResRef("Template_01"), "Template_01"},
        {CResRef("ABCDEFGHIJKLMNO"), "ABCDEFGHIJKLMNO"},
        {CResRef("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKLMNOP"},
        {CResRef("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOPQRST"},
        {CResRef("Ab\0CD"), "Ab\0CD"},
    };
    for (const auto& [literal, text] : cases) {
        // Reading through a volatile pointer keeps the compiler from knowing the text, so this
        // name cannot be folded at compile time.
        const char* volatile hidden = text;
        const CResRef atRunTime(static_cast<const char*>(hidden));
        // All 32 bytes are compared, as operator== would accept a difference in the stored case.
        EXPECT_EQ(memcmp(&literal, &atRunTime, sizeof literal), 0) << text;
    }
}

TEST(ResRefTest, Comparisons) {
    CResRef door("MyDoor_01");
    EXPECT_TRUE(door == CResRef("mydoor_01"));
    EXPECT_TRUE(door == "MYDOOR_01");
    // One character fewer and one more must both differ, so a shared prefix is not enough.
    EXPECT_TRUE(door != "mydoor_0");
    EXPECT_TRUE(door != "mydoor_012");
    EXPECT_TRUE(CResRef() == "");
    EXPECT_TRUE(CResRef() == static_cast<const char*>(nullptr));
    EXPECT_TRUE(door != static_cast<const char*>(nullptr));

    // A text longer than 16 equals the name of its first 16 characters.
    const std::string sixteen(16, 'q');
    CResRef full(sixteen.c_str());
    EXPECT_TRUE(full == (sixteen + "extra").c_str());
    EXPECT_TRUE(full != std::string(15, 'q').c_str());
    EXPECT_TRUE(CResRef(std::string(15, 'q').c_str()) != sixteen.c_str());
}

TEST(ResRefTest, RawAndLengthPrefixedConstructors) {
    // Raw 16-byte keys are taken as they are, with no terminator search.
    const char key[16] = {'D', 'i', 'a', 'l', 'o', 'g', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    CResRef fromKey(key);
    EXPECT_TRUE(fromKey == "dialog");
    EXPECT_EQ(fromKey.GetLength(), 6);
    const char fullKey[16] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'};
    CResRef fromFullKey(fullKey);
    EXPECT_EQ(fromFullKey.GetLength(), 16);
    EXPECT_TRUE(fromFullKey == "abcdefghijklmnop");

    // Only the first 7 characters are taken, which drops "xyz"; the cast selects the constructor
    // with a length.
    EXPECT_TRUE(CResRef("Chest01xyz", static_cast<unsigned char>(7)) == "chest01");
    EXPECT_TRUE(CResRef(static_cast<const char*>(nullptr), static_cast<unsigned char>(3)).IsEmpty());

    CResRef assigned;
    assigned = fromKey;
    EXPECT_TRUE(assigned == fromKey);
    // "Other" is one letter shorter than "Dialog", so a byte left over from the old name would
    // show as "Otherg".
    assigned.SetText(CExoString("Other"));
    EXPECT_STREQ(CExoString(assigned).Text(), "Other");
}

}  // namespace
