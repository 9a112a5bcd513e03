// The Special Abilities page of the creature dialog without its window: the spells creatures may
// use as innate abilities, with their uses and caster levels, the filter by kind, the cell commit
// rules and the summary. Entries of abilities the page does not offer are kept as loaded and
// written back after the page's own.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "creature/creaturefeats.h"
#include "objects/creature.h"

// One offered ability.
struct TKRSpecialAbilityStructDef {
    uint16_t SpellId = 0;      // row of spells.2da
    uint8_t CasterLevel = 0;   // 0 to 15
    CExoString Name;           // talk-table text of "NAME"
    uint8_t Uses = 0;          // 0 = not given
    uint8_t UserType = 0;      // 1 has a caster level, 2 has none
    uint32_t Description = 0;  // "SpellDesc" StrRef, 0 when empty
};

class TCreatureAbilityPage {
public:
    static constexpr int kColumnCount = 4;
    static constexpr int kCasterLevelColumn = 2, kUsesColumn = 3;
    static constexpr uint8_t kCasterLevelLimit = 15;
    static constexpr uint8_t kUsesLimit = 255;
    static constexpr int32_t kDefaultHelpContext = 7567;
    static constexpr uint32_t kAllCaption = 53253, kCasterCaption = 2295, kPlainCaption = 53252;
    static constexpr uint32_t kNameHeader = 67072, kTypeHeader = 966, kCasterLevelHeader = 2301, kUsesHeader = 67080;

    TCreatureAbilityPage() = default;
    TCreatureAbilityPage(const TCreatureAbilityPage&) = delete;
    TCreatureAbilityPage& operator=(const TCreatureAbilityPage&) = delete;

    void LoadSpecialAbilityDefinitions();
    void FreeSpecialAbilityDefinitions();
    void FillSpecialAbilityFilter();
    void FillSpecialAbilityTable();
    int ListedCount() const { return static_cast<int>(RowList.size()); }
    // Whether cell (col, row) may become the current one; an accepted cell becomes the edited row.
    bool CanSelectCell(int col, int row) const;
    void SelectCell(int row);
    // Applies the texts of the edited row's cells and writes the stored values back into them.
    void CommitSpecialAbilityCell();
    void ResetSpecialAbilityUses();
    // False when the page offers no such ability.
    bool CountSpecialAbility(const KRSpecialAbility& entry);
    void UpdateSpecialAbilitySummary();
    // The page's abilities, one entry per use, then the kept entries unchanged.
    void StoreSpecialAbilities(std::vector<KRSpecialAbility>& entries) const;
    // Object to page: uses reset, every entry counted or kept, the table and summary rebuilt.
    void LoadSpecialAbilities(const std::vector<KRSpecialAbility>& entries);

    std::vector<std::unique_ptr<TKRSpecialAbilityStructDef>> AbilityList;  // owned, sorted by name
    std::vector<TKRSpecialAbilityStructDef*> RowList;  // not owned; table row r shows entry r - 1
    std::vector<CExoString> FilterItems;               // item index = the user type, 0 all
    int FilterIndex = 0;
    std::vector<std::vector<CExoString>> Cells;        // rows 1 onwards, the last row blank
    std::vector<CExoString> Summary;
    int32_t HelpContext = kDefaultHelpContext;
    int EditedRow = 1;
    std::vector<KRSpecialAbility> KeptAbilities;

private:
    void WriteRow(int row);
};
