/*
 * Checks the string list: sorted insertion, duplicate handling, line splitting, change events,
 * index errors and file encodings. Sorting and the duplicates policy work together, as Add returns
 * the index at which an item went in and compares without regard to case. Text is held as UTF-16
 * and converted when a file is loaded or saved.
 */
#include "plat/rtl/strings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "plat/rtl/exceptions.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"

namespace {

using namespace plat::rtl;

TEST(StringListTest, SortedAddUsesAnsiOrderAndKeepsEqualItemsInInsertionOrder) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupAccept);
    EXPECT_EQ(list.Add(u"beta"), 0);
    // "Alpha" goes in before "beta" and moves it to index 1. The two later spellings of beta then
    // land behind it at 2 and 3.
    EXPECT_EQ(list.Add(u"Alpha"), 0);
    int a = 1, b = 2;
    int i1 = list.AddObject(u"BETA", &a);
    int i2 = list.AddObject(u"beta", &b);
    EXPECT_EQ(i1, 2);
    EXPECT_EQ(i2, 3);
    // The attached pointer shows which of the equal items sits at index 3, which the text alone
    // would not settle.
    EXPECT_EQ(list.Objects(3), &b);
    EXPECT_EQ(list.IndexOf(u"ALPHA"), 0);
    EXPECT_EQ(list.Add(u"a-b"), 0);  // hyphens count: '-' sorts before 'l'
}

TEST(StringListTest, DuplicatesPolicy) {
    struct Case { TDuplicates policy; int expectedCount; bool throws; };
    for (const Case& c : {Case{dupIgnore, 1, false}, Case{dupAccept, 2, false}, Case{dupError, 1, true}}) {
        TStringList list;
        list.SetSorted(true);
        list.SetDuplicates(c.policy);
        list.Add(u"x");
        bool threw = false;
        try {
            // Differs from the stored "x" in case alone, so it counts as a duplicate. It is
            // dropped silently, added or refused with an exception, depending on the policy.
            list.Add(u"X");
        } catch (const EStringListError&) {
            threw = true;
        }
        EXPECT_EQ(list.Count(), c.expectedCount) << int(c.policy);
        EXPECT_EQ(threw, c.throws) << int(c.policy);
    }
}

TEST(StringListTest, TextSplitsAtEveryLineEndAndJoinsWithCrLf) {
    TStringList list;
    list.SetText(u"a\r\nb\nc\rd");
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[3], u"d");
    EXPECT_EQ(list.Text(), u"a\r\nb\r\nc\r\nd\r\n");
    // The second line end closes an empty line, giving "one" and "". The last line end does not
    // open a third item.
    list.SetText(u"one\r\n\r\n");
    EXPECT_EQ(list.Count(), 2);
}

TEST(StringListTest, OnChangeFiresPerChangeOrOnceAtTheLastEndUpdate) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&](plat::rtl::TObject*) { ++changes; };
    list.Add(u"a");
    list.Add(u"b");
    EXPECT_EQ(changes, 2);
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add(u"c");
    list.Delete(0);
    // Closes the inner of two nested updates, so the count must stay at 2. The outer EndUpdate
    // then reports the add and the delete as one change.
    list.EndUpdate();
    EXPECT_EQ(changes, 2);
    list.EndUpdate();
    EXPECT_EQ(changes, 3);
}

TEST(StringListTest, OutOfRangeIndexThrows) {
    TStringList list;
    EXPECT_THROW(list.Get(0), EStringListError);
    EXPECT_THROW(list.Delete(-1), EStringListError);
}

TEST(StringListTest, SaveWritesAnsiCrLfAndLoadReadsAnsiOrUnicode) {
    auto dir = std::filesystem::temp_directory_path() / ("krt-rtl-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string ansiPath = plat::sys::FromHost((dir / "a.txt").string());
    TStringList list;
    list.Add(u"caf\u00e9");
    list.Add(u"x");
    list.SaveToFile(ansiPath);
    std::ifstream in(dir / "a.txt", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The accented letter takes the single byte E9 in the ANSI file, where UTF-8 would need two.
    // The last item also gets a line end.
    EXPECT_EQ(bytes, std::string("caf\xE9\r\nx\r\n"));

    // FF FE marks the file as UTF-16 with the low byte first. The length 8 is given because the
    // text contains zero bytes, and the literal is split so that the letter a is not read as a hex
    // digit of \xFE. The temporary stream closes the file at the end of the statement, before it
    // is loaded.
    std::ofstream(dir / "u.txt", std::ios::binary) << std::string("\xFF\xFE" "a\0\n\0b\0", 8);
    TStringList unicode;
    unicode.LoadFromFile(plat::sys::FromHost((dir / "u.txt").string()));
    ASSERT_EQ(unicode.Count(), 2);
    EXPECT_EQ(unicode[1], u"b");
    EXPECT_THROW(unicode.LoadFromFile(plat::sys::FromHost((dir / "missing.txt").string())), EFOpenError);
    std::filesystem::remove_all(dir);
}

}  // namespace
