/*
 * Exercises the growing array with ints and strings: how its capacity grows, where inserts land
 * and what shrinking drops. The strings show whether elements keep their values when the array
 * moves, shrinks or is copied.
 */
#include "exobase/exoarraylist.h"

#include <vector>

#include <gtest/gtest.h>

#include "exobase/exostring.h"

namespace {

TEST(ExoArrayListTest, CapacityDoublesFromSixteen) {
    CExoArrayList<int> list;
    EXPECT_EQ(list.GetCapacity(), 0);
    std::vector<int> capacities;
    for (int i = 0; i < 40; ++i) {
        list.Add(i);
        // Records a capacity only when it changes: 16 at the first add, 32 at the 17th, 64 at the
        // 33rd.
        if (capacities.empty() || capacities.back() != list.GetCapacity()) capacities.push_back(list.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{16, 32, 64}));
    for (int i = 0; i < 40; ++i) EXPECT_EQ(list[i], i);
}

TEST(ExoArrayListTest, AddingOwnElementWhileGrowing) {
    // Room for one element, so the second Add must grow while its argument still refers to element
    // 0.
    CExoArrayList<CExoString> list(1);
    list.Add(CExoString("first"));
    list.Add(list[0]);  // the array moves while the value is read
    list.Add(list[1]);
    ASSERT_EQ(list.GetCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(list[i].Text(), "first");
}

TEST(ExoArrayListTest, InsertAtAndSetCapacity) {
    CExoArrayList<CExoString> list;
    list.Add("a");
    list.Add("c");
    list.InsertAt("b", 1);
    list.InsertAt("start", 0);
    // Count is 4 here (start, a, b, c), so index 4 is one past the last element.
    list.InsertAt(list[0], 4);  // index == count appends
    list.InsertAt("far", 99);   // outside: appended rather than written past the end
    const char* expected[] = {"start", "a", "b", "c", "start", "far"};
    ASSERT_EQ(list.GetCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(list[i].Text(), expected[i]);

    list.SetCapacity(100);
    EXPECT_EQ(list.GetCapacity(), 100);
    EXPECT_STREQ(list[5].Text(), "far");
    // Shrinking below the count cuts the tail: of six elements "start" and "a" remain.
    list.SetCapacity(2);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list[1].Text(), "a");
    list.SetCapacity(0);
    EXPECT_EQ(list.GetCount(), 0);

    CExoArrayList<CExoString> copy;
    copy.Add("x");
    CExoArrayList<CExoString> other(copy);
    copy[0] = "changed";
    EXPECT_STREQ(other[0].Text(), "x");
}

}  // namespace
