/*
 * Pins down how List grows, shifts, shrinks and copies. The tests read count, capacity and items
 * directly, because when the array is replaced, kept or freed is part of the behaviour checked,
 * not just which items are held.
 */
#include "veylist/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Items(const List<int>& list) { return std::vector<int>(list.begin(), list.end()); }

TEST(ListTest, GrowsTo16ThenDoubles) {
    List<int> list;
    EXPECT_EQ(list.capacity, 0);
    list.Add(1);
    EXPECT_EQ(list.capacity, 16);
    // The 17th item no longer fits in 16 places, so the capacity doubles to 32.
    for (int i = 2; i <= 17; ++i) list.Add(i);
    EXPECT_EQ(list.capacity, 32);
    EXPECT_EQ(list.count, 17);
    EXPECT_EQ(list[16], 17);
}

TEST(ListTest, AddingAnItemOfTheListItselfWhileGrowing) {
    List<int> list;
    for (int i = 0; i < 16; ++i) list.Add(i * 10);
    // list[3] lies in the array that this Add has to replace, so its value must be carried over
    // before the old array goes.
    list.Add(list[3]);
    EXPECT_EQ(list[16], 30);
}

TEST(ListTest, RemoveInsertAndSetCount) {
    List<int> list;
    for (int value : {1, 2, 3, 2, 4}) list.Add(value);
    list.Remove(2);  // the last occurrence
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 4}));
    list.RemoveAt(0);
    EXPECT_EQ(Items(list), (std::vector<int>{2, 3, 4}));
    list.InsertAt(1, 9);
    EXPECT_EQ(Items(list), (std::vector<int>{2, 9, 3, 4}));
    list.Remove(7);
    EXPECT_EQ(list.count, 4);
    // SetCount fits the array to the count, so capacity drops to 2 as well. Writing count directly
    // leaves the array alone, whereas SetCount(0) releases it and leaves items null.
    list.SetCount(2);
    EXPECT_EQ(list.capacity, 2);
    EXPECT_EQ(Items(list), (std::vector<int>{2, 9}));
    list.count = 0;  // empties and keeps the array
    EXPECT_NE(list.items, nullptr);
    list.SetCount(0);
    EXPECT_EQ(list.items, nullptr);
}

TEST(ListTest, CopyAssignmentReplacesTheItems) {
    List<List<int>> source;
    List<int> inner;
    inner.Add(5);
    source.Add(inner);
    List<List<int>> target;
    target.Add(List<int>());
    target.Add(List<int>());
    target = source;
    ASSERT_EQ(target.count, 1);
    EXPECT_EQ(target[0][0], 5);
    EXPECT_NE(target[0].items, source[0].items) << "element lists are copied item by item";
}

}  // namespace
