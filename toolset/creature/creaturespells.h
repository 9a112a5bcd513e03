// The Spells page of the creature dialog without its window: per class slot the spells of the
// slot's class with how often each is memorised, plain or with a meta-magic; the level filter,
// the meta-magic choice, the listed items, the count edit, the summaries of all three slots, and
// the class spell-list files. Entries of the creature the page cannot count are kept per slot and
// casting level and written back unchanged.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "creature/creaturefeats.h"
#include "objects/classslot.h"

// One spell a class can cast.
struct TKRSpellStructDef {
    static constexpr int kRows = 7;  // METAMAGIC rows 0 (plain) to 6
    uint16_t SpellId = 0;            // row of spells.2da
    CExoString Name;                 // talk-table text of "Name"
    uint8_t Counts[kRows] = {};      // memorised count per METAMAGIC row
    uint8_t Level = 0;               // the spell's level for the class
    uint32_t Description = 0;        // "SpellDesc" StrRef, 0 when empty
};

class TCreatureSpellPage {
public:
    static constexpr int kSlots = 3;
    static constexpr int kMetamagicRows = TKRSpellStructDef::kRows;
    static constexpr int kCastingLevels = TKRClass::kSpellListCount;  // casting levels 0 to 13
    static constexpr int kSpellLevels = 10;                           // spell levels 0 to 9
    static constexpr int kAllLevels = 10;                             // the level filter's last item
    static constexpr int kCheckedLevels = 10;
    static constexpr int32_t kOneSpellClass = 9;  // one of each, no meta-magic, its own column caption
    static constexpr int32_t kDefaultHelpContext = 7567;
    static constexpr uint32_t kCountHeader = 67078, kOneSpellCountHeader = 66744, kNameHeader = 67072,
                              kLevelHeader = 7544, kCastingLevelHeader = 67077;
    static constexpr uint32_t kAllLevelsText = 6370;
    static constexpr uint32_t kHighCastingLevelText = 67082;
    static constexpr uint8_t kCountLimit = 255;

    enum Comparator { kByCount, kByName, kByLevel };
    // What CommitSpellCount did with a typed count.
    enum CommitResult { kRestored, kRefusedHighLevel, kLeftUnstored, kStored };

    // One listed item: its definition and its four column texts.
    struct Item {
        TKRSpellStructDef* Definition = nullptr;  // not owned
        CExoString Count, Name, Level, CastingLevel;
    };

    TCreatureSpellPage();
    TCreatureSpellPage(const TCreatureSpellPage&) = delete;
    TCreatureSpellPage& operator=(const TCreatureSpellPage&) = delete;

    // Reads "Name", "FeatRequired" and "LevelAdjustment" of METAMAGIC.2da.
    void LoadMetamagicTable();
    int LevelAdjustment(int row) const { return row >= 0 && row < kMetamagicRows ? Adjustments[row] : 0; }
    // The meta-magic's feat is selected, or it needs none.
    bool MetamagicAvailable(int row) const;
    // METAMAGIC row of a memorised entry's flag; -1 for a flag outside the table.
    static int MetamagicRowOfFlag(uint8_t flag);
    static uint8_t MetamagicFlagOfRow(int row);

    // --- the class spell lists ---
    void BuildClassSpellList(int slot, int32_t classRow);
    void BuildClassSpellList(int slot) { BuildClassSpellList(slot, ClassRow[slot]); }
    void FreeClassSpellList(int slot);
    // A new class for the slot: its list rebuilt, the entries kept from the creature dropped
    // and the level filter back on all levels.
    void ClassChanged(int slot, int32_t classRow);
    static uint8_t GetMemorizedCount(const TKRSpellStructDef& spell, int row);
    static void SetMemorizedCount(TKRSpellStructDef& spell, int row, int count);
    void ClearMetamagicCounts(int row);
    // The first of METAMAGIC rows 1, 3, 2, 4, 5, 6 that requires the feat loses its counts.
    void ClearMetamagicOfFeat(uint16_t featId);
    // Adds the entry to the slot's list; false when the list has no place for it.
    bool CountMemorizedSpell(int slot, const KRSpellEntry& entry);
    // The slot's 14 lists from its definitions, then the kept entries.
    void StoreClassSpells(int slot, TKRClass& into) const;
    // Counts every entry of the slot's 14 lists; the rest is kept in its casting level.
    void LoadClassSpells(int slot, const TKRClass& from);

    // --- the list and its controls ---
    void FillSpellLevelFilter();
    void FillMetamagicList();
    void FillSpellList();
    int SelectedMetamagicRow() const;
    int LevelFilter() const;
    // The typed caption of item `item`; `caption` is what the item shows afterwards.
    CommitResult CommitSpellCount(int item, CExoString& caption);
    void SelectItem(int item, bool selected);
    // The comparator of a list column; the list and later rebuilds sort with it.
    void SortByColumn(int column);
    void SortList(int slot);
    // < 0, 0, > 0 under the current comparator.
    int Compare(const TKRSpellStructDef& a, const TKRSpellStructDef& b) const;

    // --- summaries ---
    void BuildClassSpellSummary(int slot);
    void UpdateSpellSummary();

    // --- class spell-list files ---
    // The checked slot's spells into section "Spells" + class row.
    bool SaveSpellSet(const std::string& fileName) const;
    // The number of spells the file holds for the checked slot's class; 0 leaves the counts.
    int LoadSpellSet(const std::string& fileName);

    const TCreatureFeatPage* Feats = nullptr;  // not owned; the dialog's Feats page
    // The caption of a slot's class box; false when the slot has no class.
    std::function<bool(int slot, CExoString& name)> SlotClassName;

    int32_t ClassRow[kSlots] = {-1, -1, -1};
    std::vector<std::unique_ptr<TKRSpellStructDef>> ClassSpells[kSlots];
    std::vector<KRSpellEntry> KeptEntries[kSlots][kCastingLevels];
    std::vector<CExoString> ClassSummary[kSlots];
    Comparator SpellComparator = kByName;
    int CheckedSlot = 0;

    std::vector<CreaturePageItem> LevelItems;  // each carries its spell level, the last kAllLevels
    int LevelIndex = 0;
    std::vector<CreaturePageItem> MetamagicItems;  // each carries its METAMAGIC row
    int MetamagicIndex = 0;
    bool MetamagicEnabled = true;
    uint32_t CountColumnCaption = kCountHeader;
    std::vector<Item> Items;
    std::vector<CExoString> Summary;
    int32_t HelpContext = kDefaultHelpContext;

    CExoString MetamagicNames[kMetamagicRows];
    int32_t FeatRequired[kMetamagicRows];  // -1 where the cell holds no number
    int Adjustments[kMetamagicRows] = {};

private:
    void ExpandClassSpells(int slot, std::vector<KRSpellEntry> (&lists)[kCastingLevels]) const;
};
