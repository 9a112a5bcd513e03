/*
 * Checks CExoLinkedList by walking it from both ends after insertions and removals, so that a
 * broken link in either direction shows up as a wrong sequence. The list stores pointers to ints
 * on the test's stack. The position returned by an insertion serves as the handle for a later
 * removal.
 */
#include "exobase/exolinkedlist.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<int> Forward(const CExoLinkedList<int>& list) {
    std::vector<int> values;
    CExoLinkedListPosition position = list.GetHeadPos();
    // GetNext moves the position and returns the value found there, so the walk ends at the first
    // null pointer.
    for (int* value = list.GetAtPos(position); value; value = list.GetNext(position)) values.push_back(*value);
    return values;
}

std::vector<int> Backward(const CExoLinkedList<int>& list) {
    std::vector<int> values;
    CExoLinkedListPosition position = list.GetTailPos();
    for (int* value = list.GetAtPos(position); value; value = list.GetPrev(position)) values.push_back(*value);
    return values;
}

TEST(ExoLinkedListTest, InsertAndRemoveKeepLinksAndCount) {
    int a = 1, b = 2, c = 3, d = 4;
    CExoLinkedList<int> list;
    CExoLinkedListPosition bPosition = list.AddTail(&b);
    list.AddHead(&a);
    list.AddTail(&d);
    CExoLinkedListPosition cPosition = list.AddBefore(&c, list.GetTailPos());
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Backward(list), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(list.Count(), 4u);

    // Before the head: the new node becomes the head.
    int zero = 0;
    list.AddBefore(&zero, list.GetHeadPos());
    EXPECT_EQ(*list.GetHead(), 0);

    // Both positions were taken before further nodes were added, so they must stay valid while
    // their neighbours change.
    EXPECT_EQ(list.Remove(cPosition), &c);
    EXPECT_EQ(list.Remove(bPosition), &b);
    EXPECT_EQ(list.RemoveHead(), &zero);
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 4}));
    EXPECT_EQ(Backward(list), (std::vector<int>{4, 1}));
    EXPECT_EQ(list.Count(), 2u);
}

TEST(ExoLinkedListTest, EndsAndNullPositions) {
    int only = 7;
    CExoLinkedList<int> list;
    EXPECT_EQ(list.RemoveHead(), nullptr);
    EXPECT_EQ(list.AddBefore(&only, nullptr), nullptr);
    EXPECT_EQ(list.Remove(nullptr), nullptr);
    EXPECT_EQ(list.GetAtPos(nullptr), nullptr);
    EXPECT_EQ(list.Count(), 0u);

    list.AddTail(&only);
    CExoLinkedListPosition position = list.GetHeadPos();
    // Stepping past the only node returns null and also sets the position to null, and a further
    // step from null must be harmless.
    EXPECT_EQ(list.GetNext(position), nullptr);
    EXPECT_EQ(position, nullptr);
    EXPECT_EQ(list.GetNext(position), nullptr);

    EXPECT_EQ(list.RemoveHead(), &only);
    EXPECT_EQ(list.GetHeadPos(), nullptr);
    EXPECT_EQ(list.GetTailPos(), nullptr);
    EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
