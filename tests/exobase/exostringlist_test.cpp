/*
 * Checks CExoStringList, which owns its strings and either sorts them or keeps them in order of
 * arrival. AddAll feeds texts through Add and collects the strings that were refused, and Contents
 * reads the held ones back by index. In the constructor, a first argument of 0 sorts and 1
 * appends; the second is the duplicate policy, where 0 keeps duplicates, 1 refuses them and 2 also
 * calls the notifier.
 */
#include "exobase/exostringlist.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Contents(const CExoStringList& list) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list.GetCount(); ++i) texts.push_back(list.GetString(i)->Text());
    return texts;
}

// Adds each text; returns the strings the list did not take.
std::vector<std::unique_ptr<CExoString>> AddAll(CExoStringList& list, const std::vector<std::string>& texts) {
    std::vector<std::unique_ptr<CExoString>> refused;
    for (const std::string& text : texts) {
        auto string = std::make_unique<CExoString>(text.c_str());
        // Add empties the pointer only when it keeps the string, so a pointer still set afterwards
        // means a refusal.
        list.Add(string);
        if (string) refused.push_back(std::move(string));
    }
    return refused;
}

TEST(ExoStringListTest, SortedInsertionUnderBothPolicies) {
    struct Case {
        int32_t policy;
        std::vector<std::string> added;
        std::vector<std::string> held;
        size_t refused;
    };
    // Order is by unsigned byte, so the empty text comes first and 0xE9 after 'z'. In the third
    // case the second "f", "a" and "z" are the 3 refused.
    const Case cases[] = {
        {1, {"b", "a", "c", "b"}, {"a", "b", "c"}, 1},
        {0, {"b", "a", "c", "b"}, {"a", "b", "b", "c"}, 0},
        {1, {"m", "a", "z", "f", "q", "f", "a", "z", "\xE9", ""}, {"", "a", "f", "m", "q", "z", "\xE9"}, 3},
        {0, {"d", "d", "d", "a"}, {"a", "d", "d", "d"}, 0},
        {1, {"k", "c", "x", "e", "g", "i", "h", "g"}, {"c", "e", "g", "h", "i", "k", "x"}, 1},
    };
    for (const Case& c : cases) {
        CExoStringList list(0, c.policy, 0);
        auto refused = AddAll(list, c.added);
        EXPECT_EQ(Contents(list), c.held) << "policy " << c.policy;
        EXPECT_EQ(refused.size(), c.refused);
    }
}

TEST(ExoStringListTest, AddReportsIndexAndOwnership) {
    CExoStringList list(0, 1, 0);
    auto b = std::make_unique<CExoString>("b");
    EXPECT_EQ(list.Add(b), 0);
    EXPECT_EQ(b, nullptr);  // taken
    auto a = std::make_unique<CExoString>("a");
    // "a" sorts before "b", so it also lands at index 0 and pushes "b" to 1.
    EXPECT_EQ(list.Add(a), 0);
    auto again = std::make_unique<CExoString>("b");
    EXPECT_EQ(list.Add(again), -1);
    ASSERT_NE(again, nullptr);  // still the caller's
    EXPECT_STREQ(again->Text(), "b");
    EXPECT_EQ(list.GetCount(), 2);

    // Without sorting, the second "z" is kept even though the policy is 1.
    CExoStringList unsorted(1, 1, 0);
    AddAll(unsorted, {"z", "a", "z"});
    EXPECT_EQ(Contents(unsorted), (std::vector<std::string>{"z", "a", "z"}));
}

// The notifier lambda captures nothing, so it can record its calls only in a variable with static
// storage.
std::vector<std::string> g_notified;

TEST(ExoStringListTest, PolicyTwoRefusesAndNotifies) {
    g_notified.clear();
    CExoStringList::SetDuplicateNotifier([](const char* message, const char* caption) {
        g_notified.push_back(std::string(caption) + ": " + message);
    });
    CExoStringList list(0, 2, 0);
    auto refused = AddAll(list, {"x", "y", "x"});
    // The notifier is shared by all lists, so it is removed before other tests can trigger it.
    CExoStringList::SetDuplicateNotifier(nullptr);
    EXPECT_EQ(Contents(list), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(refused.size(), 1u);
    EXPECT_EQ(g_notified, (std::vector<std::string>{"Error: ExoStringList: Duplicate string detected."}));
}

TEST(ExoStringListTest, Merge) {
    CExoStringList first(0, 1, 0);
    CExoStringList second(0, 1, 0);
    AddAll(first, {"a", "c"});
    AddAll(second, {"b", "c"});

    // The last two arguments have the constructor's meaning and apply to the result: sorted, with
    // the second "c" refused.
    auto merged = first.Merge(&second, 0, 1);
    EXPECT_EQ(Contents(*merged), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(merged->GetCapacity() >= first.GetCapacity() + second.GetCount(), true);
    // The inputs are copied, not taken.
    EXPECT_EQ(Contents(first), (std::vector<std::string>{"a", "c"}));

    auto kept = first.Merge(&second, 0, 0);
    EXPECT_EQ(Contents(*kept), (std::vector<std::string>{"a", "b", "c", "c"}));

    // Appending keeps both "c" strings despite policy 1, as in any unsorted list.
    auto appended = first.Merge(&second, 1, 1);
    EXPECT_EQ(Contents(*appended), (std::vector<std::string>{"a", "c", "b", "c"}));

    // A null second list gives a plain copy of the first.
    auto alone = first.Merge(nullptr, 0, 1);
    EXPECT_EQ(Contents(*alone), (std::vector<std::string>{"a", "c"}));
}

}  // namespace
