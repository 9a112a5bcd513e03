// Creature class slots: clear, assign, compare and the spell search.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "objects/classslot.h"

namespace {

// Appends, so the order of the calls gives the index within a list. The list number is not checked
// here and must be a valid index of SpellLists.
void AddSpell(TKRClass& slot, int list, uint16_t spell, uint8_t metaMagic = 0, uint8_t flags = 1) {
    auto entry = std::make_unique<KRSpellEntry>();
    entry->Spell = spell;
    entry->MetaMagic = metaMagic;
    entry->Flags = flags;
    slot.SpellLists[list].push_back(std::move(entry));
}

// A wizard of level 5 with spells in the first, a middle and the last list.
void Fill(TKRClass& slot) {
    slot.ClassId = 10;
    // 300 does not fit in a byte, so a copy that narrowed the level would show.
    slot.Level = 300;
    AddSpell(slot, 0, 7);
    // Differs from the default entry in both metamagic and flags, so a copy or comparison that
    // drops either field is noticed.
    AddSpell(slot, 0, 9, 2, 0);
    AddSpell(slot, 5, 44);
    AddSpell(slot, 13, 101);
}

// Runs one slot through assign, self-assign and clear, comparing it each time with an untouched
// slot.
TEST(ClassSlot, ClearAndAssign) {
    TKRClass fresh;
    EXPECT_EQ(fresh.ClassId, -1);
    EXPECT_EQ(fresh.Level, 0);

    TKRClass source, copy;
    Fill(source);
    AddSpell(copy, 2, 99);  // replaced by the assign
    copy.Assign(source);
    EXPECT_TRUE(copy.Equals(source));
    EXPECT_EQ(copy.Level, 300);
    EXPECT_EQ(copy.SpellLists[2].size(), 0u);
    ASSERT_EQ(copy.SpellLists[0].size(), 2u);
    EXPECT_NE(copy.SpellLists[0][0].get(), source.SpellLists[0][0].get());  // deep copy
    EXPECT_EQ(copy.SpellLists[0][1]->Spell, 9);
    EXPECT_EQ(copy.SpellLists[0][1]->MetaMagic, 2);
    // Assigning a slot to itself must keep its contents; clearing the target before copying would
    // destroy the source.
    copy.Assign(copy);
    EXPECT_TRUE(copy.Equals(source));

    copy.Clear();
    EXPECT_EQ(copy.ClassId, -1);
    EXPECT_EQ(copy.Level, 0);
    for (const auto& list : copy.SpellLists) EXPECT_TRUE(list.empty());
    EXPECT_TRUE(copy.Equals(fresh));
}

TEST(ClassSlot, EqualsCases) {
    struct Case {
        const char* what;
        // Applied to one of two equally filled slots, so it is the only difference between them.
        std::function<void(TKRClass&)> change;
        bool equal;
    };
    const Case cases[] = {
        {"nothing", [](TKRClass&) {}, true},
        {"class", [](TKRClass& s) { s.ClassId = 11; }, false},
        {"level", [](TKRClass& s) { s.Level = 301; }, false},
        {"spell id", [](TKRClass& s) { s.SpellLists[5][0]->Spell = 45; }, false},
        {"flags", [](TKRClass& s) { s.SpellLists[0][0]->Flags = 0; }, false},
        {"metamagic", [](TKRClass& s) { s.SpellLists[0][1]->MetaMagic = 0; }, false},
        {"extra entry in the last list", [](TKRClass& s) { AddSpell(s, 13, 101); }, false},
        {"entries in another order", [](TKRClass& s) { std::swap(s.SpellLists[0][0], s.SpellLists[0][1]); }, false},
        {"entry moved to another list", [](TKRClass& s) { s.SpellLists[6].push_back(std::move(s.SpellLists[5][0])); s.SpellLists[5].clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKRClass a, b;
        Fill(a);
        Fill(b);
        c.change(b);
        // Compared in both directions, because a walk over only the shorter list would miss the
        // extra entry one way round.
        EXPECT_EQ(a.Equals(b), c.equal);
        EXPECT_EQ(b.Equals(a), c.equal);
    }
}

TEST(ClassSlot, FindSpellLooksInListsZeroToTenOnly) {
    TKRClass slot;
    Fill(slot);
    AddSpell(slot, 0, 9, 4, 1);  // a second entry of spell 9: the first wins
    // Lists 10 and 11 sit on either side of the search limit: the entry in 10 is found, the one in
    // 11 is not, although both exist.
    AddSpell(slot, 10, 55);
    AddSpell(slot, 11, 56);
    struct Case {
        uint16_t spell;
        int list;
        const KRSpellEntry* expected;
    };
    // Results are compared by address, which tells the two entries of spell 9 apart. The pointers
    // are taken after the last AddSpell, and each entry is a separate heap object that its list
    // owns. Spell 44 asked for in list 4 shows that neighbouring lists are not searched, and -1
    // and 14 must give null without touching the lists.
    const Case cases[] = {
        {9, 0, slot.SpellLists[0][1].get()},
        {44, 5, slot.SpellLists[5][0].get()},
        {44, 4, nullptr},
        {55, 10, slot.SpellLists[10][0].get()},
        {56, 11, nullptr},
        {101, 13, nullptr},
        {7, -1, nullptr},
        {7, 14, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spell << " in list " << c.list);
        EXPECT_EQ(slot.FindSpell(c.spell, c.list), c.expected);
    }
}

}  // namespace
