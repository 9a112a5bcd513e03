// One class slot of a creature: the class, its level and fourteen spell lists.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// One known or memorised spell.
struct KRSpellEntry {
    uint16_t Spell = 0;      // GFF "Spell"
    uint8_t MetaMagic = 0;   // GFF "SpellMetaMagic"
    uint8_t Flags = 0;       // GFF "SpellFlags"
};

class TKRClass {
public:
    static constexpr int32_t kEmptySlot = -1;
    static constexpr int kSpellListCount = 14;
    // FindSpell looks only in lists 0 to this.
    static constexpr int kLastSearchedList = 10;

    TKRClass() = default;
    TKRClass(const TKRClass&) = delete;
    TKRClass& operator=(const TKRClass&) = delete;

    // Empty slot: class -1, level 0, every list emptied.
    void Clear();
    // Clears, then copies the class, the level and every entry of every list in order.
    TKRClass& Assign(const TKRClass& source);
    // Class, level and, list by list, the same entries in the same order.
    bool Equals(const TKRClass& other) const;
    // The first entry of the list with that spell; null when none or the list is not 0 to 10.
    KRSpellEntry* FindSpell(uint16_t spell, int list) const;

    int32_t ClassId = kEmptySlot;
    uint16_t Level = 0;
    std::vector<std::unique_ptr<KRSpellEntry>> SpellLists[kSpellListCount];
};
