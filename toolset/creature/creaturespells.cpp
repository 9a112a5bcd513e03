/*
 * Keeps, for each class slot of a creature, the spells its class can use with a count per
 * metamagic row, and converts between those counts and the creature's or a file's flat spell
 * entries. BuildClassSpellList must come first, since loading only raises counts of spells already
 * listed; entries from a creature that match nothing are kept aside and written back on store. The
 * visible items point into the checked slot's list, so they must be refilled after it is rebuilt.
 * An edited count goes into the definition, then the slot's summary, then the joined summary.
 */
#include "creature/creaturespells.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "creature/creaturepagetext.h"
#include "dialogs/propertyset.h"
#include "exobase/c2da.h"
#include "module/expansions.h"
#include "objects/ruletables.h"
#include "plat/sys/codepage.h"
#include "services/tlkstrings.h"

namespace {

// The creature's flag of each METAMAGIC row.
constexpr uint8_t kMetamagicFlags[TCreatureSpellPage::kMetamagicRows] = {0, 8, 1, 2, 4, 16, 32};
// Rows in the order the summary and the feat untick look at them.
constexpr int kMetamagicOrder[] = {1, 3, 2, 4, 5, 6};
// Caption StrRefs of spell levels 0 to 9.
constexpr uint32_t kSpellLevelCaptions[TCreatureSpellPage::kSpellLevels] = {2275, 690,  725,  687,  684,
                                                                            1026, 1014, 2214, 2215, 2216};
constexpr const char* kSummarySeparator = "----------------------------------------------------------";

using creaturepages::Number;
using creaturepages::View;

// A slot's definitions by spell id, the first of each id in list order: counting a creature's or a
// file's entries looks each up once instead of walking the list for every entry.
using SpellIndex = std::unordered_map<uint16_t, TKRSpellStructDef*>;

// The index borrows pointers from the list and must not outlive its definitions. Sorting the list
// does not hurt it, as only the owning pointers move.
SpellIndex IndexSpells(const std::vector<std::unique_ptr<TKRSpellStructDef>>& list) {
    SpellIndex index;
    index.reserve(list.size());
    for (const auto& spell : list) index.emplace(spell->SpellId, spell.get());
    return index;
}

// The spells.2da column of a class row; null for a class without spells.
const char* SpellColumnOfClass(int32_t classRow) {
    // Rows 9 and 10 share one column, so both classes get the same spells and levels.
    switch (classRow) {
        case 1: return "Bard";
        case 2: return "Cleric";
        case 3: return "Druid";
        case 6: return "Paladin";
        case 7: return "Ranger";
        case 9:
        case 10: return "Wiz_Sorc";
        default: return nullptr;
    }
}

}  // namespace

// -1 stands for a row that needs no feat.
TCreatureSpellPage::TCreatureSpellPage() { std::fill(std::begin(FeatRequired), std::end(FeatRequired), -1); }

// --- the meta-magic table ------------------------------------------------------------------------

void TCreatureSpellPage::LoadMetamagicTable() {
    // Reset before the table is opened, so a missing table or a short one leaves nameless rows
    // without a feat or level adjustment, not values from an earlier load.
    for (int row = 0; row < kMetamagicRows; ++row) {
        MetamagicNames[row] = CExoString();
        FeatRequired[row] = -1;
        Adjustments[row] = 0;
    }
    C2DA table{CResRef("METAMAGIC")};
    if (!table.Load()) return;
    for (int row = 0; row < kMetamagicRows && row < TableRowCount(&table); ++row) {
        int32_t value = 0;
        if (ReadTableInteger(&table, row, CExoString("Name"), value))
            MetamagicNames[row] = GetTlkString(static_cast<uint32_t>(value));
        if (ReadTableInteger(&table, row, CExoString("FeatRequired"), value) && value >= 0) FeatRequired[row] = value;
        value = 0;
        if (ReadTableInteger(&table, row, CExoString("LevelAdjustment"), value)) Adjustments[row] = value;
    }
}

// Without a feats page, rows that need a feat count as unavailable, while rows that need none stay
// open.
bool TCreatureSpellPage::MetamagicAvailable(int row) const {
    if (row < 0 || row >= kMetamagicRows) return false;
    if (FeatRequired[row] < 0) return true;
    return Feats != nullptr && Feats->IsFeatSelected(static_cast<uint16_t>(FeatRequired[row]));
}

// The match is exact: flag 8 gives row 1, but a combination such as 3 gives -1, and its entry is
// then not counted.
int TCreatureSpellPage::MetamagicRowOfFlag(uint8_t flag) {
    for (int row = 0; row < kMetamagicRows; ++row)
        if (kMetamagicFlags[row] == flag) return row;
    return -1;
}

uint8_t TCreatureSpellPage::MetamagicFlagOfRow(int row) {
    return row >= 0 && row < kMetamagicRows ? kMetamagicFlags[row] : 0;
}

// --- the class spell lists ---------------------------------------------------------------------

void TCreatureSpellPage::FreeClassSpellList(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    // The listed items point into the list.
    if (slot == CheckedSlot) Items.clear();
    ClassSpells[slot].clear();
}

void TCreatureSpellPage::BuildClassSpellList(int slot, int32_t classRow) {
    if (slot < 0 || slot >= kSlots) return;
    FreeClassSpellList(slot);
    // Recorded before the early returns, so a class without a spell column still keeps its row and
    // merely has an empty list.
    ClassRow[slot] = classRow;
    const char* column = SpellColumnOfClass(classRow);
    if (column == nullptr) return;
    C2DA table{CResRef("spells")};
    if (!table.Load()) return;
    const int levelColumn = table.GetColumnIndex(CExoString(column));
    if (levelColumn < 0) return;
    // Stops at the rows a 16-bit spell id can hold; the cast to SpellId below relies on it.
    for (int row = 0, rows = creaturepages::StorableRowCount(TableRowCount(&table)); row < rows; ++row) {
        if (!IsSpellAvailable(row)) continue;
        int32_t level = 0, master = 0, strRef = 0;
        // An unreadable level cell means the class does not have the spell. A level of 0 is a
        // valid value and is kept.
        if (!ReadTableInteger(&table, row, levelColumn, level)) continue;
        if (ReadTableInteger(&table, row, CExoString("Master"), master)) continue;  // a sub-spell
        if (!ReadTableInteger(&table, row, CExoString("Name"), strRef) || strRef == 0) continue;
        auto spell = std::make_unique<TKRSpellStructDef>();
        spell->SpellId = static_cast<uint16_t>(row);
        spell->Name = GetTlkString(static_cast<uint32_t>(strRef));
        // Clamped before narrowing, so a level of 300 becomes 255 instead of wrapping to 44.
        spell->Level = static_cast<uint8_t>(std::clamp<int32_t>(level, 0, 255));
        int32_t description = 0;
        if (ReadTableInteger(&table, row, CExoString("SpellDesc"), description))
            spell->Description = static_cast<uint32_t>(description);
        ClassSpells[slot].push_back(std::move(spell));
    }
    // The rows arrive in table order; this puts them in the order last chosen by column.
    SortList(slot);
}

// Takes a negative row as no class. If the slot is the checked one, Items is empty afterwards
// until FillSpellList runs, and the joined summary stays as it was until UpdateSpellSummary.
void TCreatureSpellPage::ClassChanged(int slot, int32_t classRow) {
    if (slot < 0 || slot >= kSlots) return;
    // The kept entries belong to the former class and would otherwise be stored into the new one.
    for (auto& kept : KeptEntries[slot]) kept.clear();
    if (classRow < 0) {
        FreeClassSpellList(slot);
        ClassRow[slot] = -1;
    } else {
        BuildClassSpellList(slot, classRow);
    }
    ClassSummary[slot].clear();
    // Chooses the last filter item, which FillSpellLevelFilter makes the one for all levels.
    if (!LevelItems.empty()) LevelIndex = static_cast<int>(LevelItems.size()) - 1;
}

uint8_t TCreatureSpellPage::GetMemorizedCount(const TKRSpellStructDef& spell, int row) {
    return row >= 0 && row < kMetamagicRows ? spell.Counts[row] : 0;
}

void TCreatureSpellPage::SetMemorizedCount(TKRSpellStructDef& spell, int row, int count) {
    if (row < 0 || row >= kMetamagicRows) return;
    spell.Counts[row] = static_cast<uint8_t>(std::clamp(count, 0, static_cast<int>(kCountLimit)));
}

void TCreatureSpellPage::ClearMetamagicCounts(int row) {
    // Row 0 holds the plain counts and is refused, so losing a feat cannot wipe ordinary spells.
    if (row < 1 || row >= kMetamagicRows) return;
    for (auto& list : ClassSpells)
        for (auto& spell : list) spell->Counts[row] = 0;
}

// Stops at the first row that names the feat. A row without a feat holds -1, which no 16-bit id
// equals. Neither the items nor the summaries are refreshed here.
void TCreatureSpellPage::ClearMetamagicOfFeat(uint16_t featId) {
    for (int row : kMetamagicOrder) {
        if (FeatRequired[row] != featId) continue;
        ClearMetamagicCounts(row);
        return;
    }
}

namespace {

// False means the entry has no place in the counts, by its flag or its spell, and the caller
// decides whether to keep it. A count already at its limit still returns true, so the surplus is
// dropped, not kept.
bool CountInto(const SpellIndex& index, const KRSpellEntry& entry) {
    const int row = TCreatureSpellPage::MetamagicRowOfFlag(entry.MetaMagic);
    if (row < 0) return false;
    const auto found = index.find(entry.Spell);
    if (found == index.end()) return false;
    // More than the byte holds saturates.
    TKRSpellStructDef& spell = *found->second;
    if (spell.Counts[row] < TCreatureSpellPage::kCountLimit) ++spell.Counts[row];
    return true;
}

}  // namespace

// Follows the same rules as CountInto but walks the list, which suits a single entry; the bulk
// loads use an index.
bool TCreatureSpellPage::CountMemorizedSpell(int slot, const KRSpellEntry& entry) {
    if (slot < 0 || slot >= kSlots) return false;
    const int row = MetamagicRowOfFlag(entry.MetaMagic);
    if (row < 0) return false;
    for (auto& spell : ClassSpells[slot]) {
        if (spell->SpellId != entry.Spell) continue;
        if (spell->Counts[row] < kCountLimit) ++spell->Counts[row];
        return true;
    }
    return false;
}

// Turns each count into that many equal entries at the level the spell is cast from. A level 3
// spell with an adjustment of 2 and a count of 2 puts two entries in list 5. The slot is used
// unchecked, so callers must pass a valid one.
void TCreatureSpellPage::ExpandClassSpells(int slot, std::vector<KRSpellEntry> (&lists)[kCastingLevels]) const {
    for (auto& list : lists) list.clear();
    // A casting level beyond the creature's lists has nowhere to go.
    const auto add = [&](int castingLevel, const KRSpellEntry& entry, int count) {
        if (castingLevel < 0 || castingLevel >= kCastingLevels) return;
        for (int i = 0; i < count; ++i) lists[castingLevel].push_back(entry);
    };
    for (const auto& spell : ClassSpells[slot]) {
        // The members are spell, metamagic and flags: plain entries carry flags 1, metamagic ones
        // 0.
        add(spell->Level, KRSpellEntry{spell->SpellId, 0, 1}, spell->Counts[0]);
        for (int row = 1; row < kMetamagicRows; ++row)
            add(spell->Level + Adjustments[row], KRSpellEntry{spell->SpellId, kMetamagicFlags[row], 0},
                spell->Counts[row]);
    }
}

void TCreatureSpellPage::StoreClassSpells(int slot, TKRClass& into) const {
    // Done before the slot check, so a slot out of range leaves the class with empty lists.
    for (auto& list : into.SpellLists) list.clear();
    if (slot < 0 || slot >= kSlots) return;
    std::vector<KRSpellEntry> lists[kCastingLevels];
    ExpandClassSpells(slot, lists);
    for (int level = 0; level < kCastingLevels; ++level) {
        for (const KRSpellEntry& entry : lists[level])
            into.SpellLists[level].push_back(std::make_unique<KRSpellEntry>(entry));
        // Entries the page could not count go back at the level they came from, after the counted
        // ones, so a load and store does not lose them.
        for (const KRSpellEntry& entry : KeptEntries[slot][level])
            into.SpellLists[level].push_back(std::make_unique<KRSpellEntry>(entry));
    }
}

// Adds to the counts already present, so the class list must be freshly built or the spells are
// counted twice. A counted entry's own level is not remembered; on store it is worked out again
// from the spell and its metamagic.
void TCreatureSpellPage::LoadClassSpells(int slot, const TKRClass& from) {
    if (slot < 0 || slot >= kSlots) return;
    const SpellIndex index = IndexSpells(ClassSpells[slot]);
    for (int level = 0; level < kCastingLevels; ++level) {
        KeptEntries[slot][level].clear();
        for (const auto& entry : from.SpellLists[level])
            if (entry && !CountInto(index, *entry)) KeptEntries[slot][level].push_back(*entry);
    }
}

// --- the list and its controls -------------------------------------------------------------------

void TCreatureSpellPage::FillSpellLevelFilter() {
    LevelItems.clear();
    C2DA table{CResRef("IPRP_SPELLLVCOST")};
    if (table.Load()) {
        for (int row = 0, rows = TableRowCount(&table); row < rows; ++row) {
            int32_t strRef = 0;
            if (!ReadTableInteger(&table, row, CExoString("Name"), strRef)) continue;
            // The filter's values stop at the last spell level.
            if (static_cast<int>(LevelItems.size()) >= kSpellLevels) break;
            // The value is the item's position, not the table row, so a row with an unreadable
            // name leaves no gap in the levels.
            LevelItems.push_back({GetTlkString(static_cast<uint32_t>(strRef)), static_cast<int32_t>(LevelItems.size())});
        }
    }
    // Must stay last: ClassChanged returns to this choice by taking the last index.
    LevelItems.push_back({GetTlkString(kAllLevelsText), kAllLevels});
    LevelIndex = static_cast<int>(LevelItems.size()) - 1;
}

int TCreatureSpellPage::LevelFilter() const {
    return LevelIndex >= 0 && LevelIndex < static_cast<int>(LevelItems.size()) ? LevelItems[LevelIndex].Object
                                                                                : kAllLevels;
}

void TCreatureSpellPage::FillMetamagicList() {
    MetamagicItems.clear();
    // Opened just for its row count; names and feats come from LoadMetamagicTable, which has to
    // run before this.
    C2DA table{CResRef("METAMAGIC")};
    const int rows = table.Load() ? std::min(TableRowCount(&table), kMetamagicRows) : 0;
    for (int row = 0; row < rows; ++row) {
        if (!MetamagicAvailable(row)) continue;
        // The row is stored with the item because skipped rows shift positions: if only rows 0 and
        // 3 are available, index 1 means row 3.
        MetamagicItems.push_back({MetamagicNames[row], row});
    }
    MetamagicIndex = 0;
}

// Falls back to row 0, the plain spell, when the list is empty or nothing is selected.
int TCreatureSpellPage::SelectedMetamagicRow() const {
    return MetamagicIndex >= 0 && MetamagicIndex < static_cast<int>(MetamagicItems.size())
               ? MetamagicItems[MetamagicIndex].Object
               : 0;
}

void TCreatureSpellPage::FillSpellList() {
    const int slot = std::clamp(CheckedSlot, 0, kSlots - 1);
    if (ClassRow[slot] == kOneSpellClass) {
        MetamagicEnabled = false;
        CountColumnCaption = kOneSpellCountHeader;
        // Set before the row is read below, so this class shows the first metamagic item even if
        // another was selected.
        MetamagicIndex = 0;
    } else {
        MetamagicEnabled = true;
        CountColumnCaption = kCountHeader;
    }
    const int row = SelectedMetamagicRow();
    const int adjustment = LevelAdjustment(row);
    const int filter = LevelFilter();
    Items.clear();
    for (const auto& spell : ClassSpells[slot]) {
        if (filter != kAllLevels && spell->Level != filter) continue;
        // The count belongs to the selected metamagic row alone. The last two columns are the
        // spell's own level and the level it is cast from.
        Items.push_back({spell.get(), Number(GetMemorizedCount(*spell, row)), spell->Name, Number(spell->Level),
                         Number(spell->Level + adjustment)});
    }
    // Refilling drops the selection, so the help must not stay on the former spell.
    HelpContext = kDefaultHelpContext;
}

TCreatureSpellPage::CommitResult TCreatureSpellPage::CommitSpellCount(int item, CExoString& caption) {
    if (item < 0 || item >= static_cast<int>(Items.size()) || Items[item].Definition == nullptr) return kRestored;
    TKRSpellStructDef& spell = *Items[item].Definition;
    const int row = SelectedMetamagicRow();
    const int castingLevel = spell.Level + LevelAdjustment(row);
    long value = 0;
    // Text that is no number, and -1, put the stored count back into the caption.
    if (!creaturepages::ParseDecimal(caption, value) || value == -1) {
        caption = Number(GetMemorizedCount(spell, row));
        return kRestored;
    }
    // Spells cast from these levels cannot be given a count here: a positive number is refused and
    // the old caption restored, while zero or less changes nothing.
    if (castingLevel >= kCheckedLevels) {
        if (value > 0) {
            caption = Number(GetMemorizedCount(spell, row));
            return kRefusedHighLevel;
        }
        return kLeftUnstored;
    }
    // This class knows a spell or does not, so 7 becomes 1.
    if (ClassRow[CheckedSlot] == kOneSpellClass && value > 1) value = 1;
    // A count is a byte: typed numbers beyond it are held at its ends.
    value = std::clamp<long>(value, 0, kCountLimit);
    SetMemorizedCount(spell, row, static_cast<int>(value));
    // The slot's lines must be rebuilt first, because UpdateSpellSummary merely joins the lines it
    // finds.
    BuildClassSpellSummary(CheckedSlot);
    UpdateSpellSummary();
    caption = Number(static_cast<int>(value));
    Items[item].Count = caption;
    return kStored;
}

void TCreatureSpellPage::SelectItem(int item, bool selected) {
    if (selected && item >= 0 && item < static_cast<int>(Items.size()) && Items[item].Definition)
        HelpContext = static_cast<int32_t>(Items[item].Definition->Description);
    else
        HelpContext = kDefaultHelpContext;
}

// Orders ascending in all cases, so sorting by count puts spells with none first. The count is the
// sum over all metamagic rows, not just the one shown.
int TCreatureSpellPage::Compare(const TKRSpellStructDef& a, const TKRSpellStructDef& b) const {
    switch (SpellComparator) {
        case kByCount: {
            int sumA = 0, sumB = 0;
            for (int row = 0; row < kMetamagicRows; ++row) {
                sumA += a.Counts[row];
                sumB += b.Counts[row];
            }
            return sumA - sumB;
        }
        case kByLevel: return static_cast<int>(a.Level) - static_cast<int>(b.Level);
        case kByName:
        default: return plat::sys::AnsiCompareStr(View(a.Name), View(b.Name));
    }
}

void TCreatureSpellPage::SortList(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    // Stable, so ties keep their former order: sorting by name and then by level leaves the names
    // in order within a level.
    std::stable_sort(ClassSpells[slot].begin(), ClassSpells[slot].end(),
                     [this](const auto& a, const auto& b) { return Compare(*a, *b) < 0; });
}

void TCreatureSpellPage::SortByColumn(int column) {
    // Columns past the name both sort by the spell's own level. The choice stays in force for
    // lists built later.
    SpellComparator = column == 0 ? kByCount : column == 1 ? kByName : kByLevel;
    SortList(CheckedSlot);
    FillSpellList();
}

// --- summaries -----------------------------------------------------------------------------------

void TCreatureSpellPage::BuildClassSpellSummary(int slot) {
    // Writes a caption for each level even when it has no spells; UpdateSpellSummary depends on
    // that fixed number of lines.
    if (slot < 0 || slot >= kSlots) return;
    std::vector<CExoString>& lines = ClassSummary[slot];
    lines.clear();
    const auto line = [](int count, const CExoString& name) {
        return CExoString("        ") + Number(count) + CExoString(" x ") + name;
    };
    for (int level = 0; level < kSpellLevels; ++level) {
        lines.push_back(CExoString("    ") + GetTlkString(kSpellLevelCaptions[level]));
        for (const auto& spell : ClassSpells[slot]) {
            // Plain spells are listed under their own level, metamagic ones under the level they
            // are cast from: a level 2 spell with an adjustment of 2 appears under level 4.
            if (spell->Level == level && spell->Counts[0] > 0) lines.push_back(line(spell->Counts[0], spell->Name));
            for (int row : kMetamagicOrder) {
                // Counts of a metamagic whose feat is not selected are left out of the text but
                // remain in the definition.
                if (spell->Level + Adjustments[row] != level || !MetamagicAvailable(row) || spell->Counts[row] == 0)
                    continue;
                lines.push_back(line(spell->Counts[row], spell->Name) + CExoString(" (") + MetamagicNames[row] +
                                CExoString(")"));
            }
        }
    }
}

void TCreatureSpellPage::UpdateSpellSummary() {
    Summary.clear();
    bool shown = false;
    for (int slot = 0; slot < kSlots; ++slot) {
        // A slot with no more lines than the level captions has no spells chosen and is skipped.
        if (ClassSummary[slot].size() <= static_cast<size_t>(kSpellLevels)) continue;
        CExoString name;
        const bool chosen = SlotClassName && SlotClassName(slot, name);
        // The first slot is shown even without a class name, under an empty heading; later slots
        // need one.
        if (slot > 0 && !chosen) continue;
        if (shown) Summary.push_back(CExoString(kSummarySeparator));
        Summary.push_back(name);
        Summary.insert(Summary.end(), ClassSummary[slot].begin(), ClassSummary[slot].end());
        shown = true;
    }
}

// --- class spell-list files ----------------------------------------------------------------------

bool TCreatureSpellPage::SaveSpellSet(const std::string& fileName) const {
    const int slot = std::clamp(CheckedSlot, 0, kSlots - 1);
    if (ClassRow[slot] < 0) return false;
    std::vector<KRSpellEntry> lists[kCastingLevels];
    ExpandClassSpells(slot, lists);
    TPropertySet set(fileName);
    // Clears the class's old entries first, or the new ones would be added to them. Entries kept
    // aside from the creature are not written.
    set.EraseSpellSet(ClassRow[slot]);
    for (const auto& list : lists)
        for (const KRSpellEntry& entry : list) set.AddSpell(ClassRow[slot], entry.Spell, entry.Flags, entry.MetaMagic);
    set.Flush();
    return true;
}

int TCreatureSpellPage::LoadSpellSet(const std::string& fileName) {
    const int slot = std::clamp(CheckedSlot, 0, kSlots - 1);
    if (ClassRow[slot] < 0) return 0;
    TPropertySet set(fileName);
    const int32_t count = set.GetSpellCount(ClassRow[slot]);
    // Checked before the list is rebuilt, so a file with nothing for this class leaves the current
    // counts alone.
    if (count <= 0) return 0;
    BuildClassSpellList(slot);
    // Has to follow the rebuild, which replaces the definitions the index points to.
    const SpellIndex index = IndexSpells(ClassSpells[slot]);
    for (int32_t i = 0; i < count; ++i) {
        // A damaged entry leaves the id on one no table reaches.
        uint16_t spell = UINT16_MAX;
        uint8_t flags = 0, metamagic = 0;
        set.ReadSpell(ClassRow[slot], i, spell, flags, metamagic);
        // Spells the class list lacks are left out; the file is the designer's own.
        CountInto(index, KRSpellEntry{spell, metamagic, flags});
    }
    // The filter and the metamagic choice are reset first because FillSpellList reads both; the
    // slot's summary then precedes the joined one.
    FillSpellLevelFilter();
    FillMetamagicList();
    FillSpellList();
    BuildClassSpellSummary(slot);
    UpdateSpellSummary();
    // This is the number of entries in the file, including those the class list lacks.
    return count;
}
