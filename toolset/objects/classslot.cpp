/*
 * Handles one class slot by value, although its spell lists own their entries through pointers:
 * Assign makes new entries, Equals compares what the entries hold, and FindSpell hands out a
 * pointer into them.
 */
#include "objects/classslot.h"

void TKRClass::Clear() {
    ClassId = kEmptySlot;
    Level = 0;
    for (auto& list : SpellLists) list.clear();
}

TKRClass& TKRClass::Assign(const TKRClass& source) {
    // Without this test, Clear would empty the source before it is copied.
    if (&source == this) return *this;
    Clear();
    ClassId = source.ClassId;
    Level = source.Level;
    for (int i = 0; i < kSpellListCount; ++i)
        for (const auto& entry : source.SpellLists[i]) SpellLists[i].push_back(std::make_unique<KRSpellEntry>(*entry));
    return *this;
}

bool TKRClass::Equals(const TKRClass& other) const {
    if (ClassId != other.ClassId || Level != other.Level) return false;
    for (int i = 0; i < kSpellListCount; ++i) {
        const auto& mine = SpellLists[i];
        const auto& theirs = other.SpellLists[i];
        if (mine.size() != theirs.size()) return false;
        for (size_t n = 0; n < mine.size(); ++n)
            if (mine[n]->Spell != theirs[n]->Spell || mine[n]->Flags != theirs[n]->Flags ||
                mine[n]->MetaMagic != theirs[n]->MetaMagic)
                return false;
    }
    return true;
}

// The slot still owns the returned entry, so the pointer is valid only until Clear or Assign
// empties the lists.
KRSpellEntry* TKRClass::FindSpell(uint16_t spell, int list) const {
    if (list < 0 || list > kLastSearchedList) return nullptr;
    for (const auto& entry : SpellLists[list])
        if (entry->Spell == spell) return entry.get();
    return nullptr;
}
