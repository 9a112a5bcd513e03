// The Feats page of the creature dialog without its window: the feats the game offers, sorted
// by name, the ticks of the creature's feats, the category filter and the summary grouped by
// category. Feats of the creature that the page cannot show are remembered as they were loaded
// and written back after the ticked ones.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "exobase/exostring.h"

// One entry of a filter or choice list: its text and the value it stands for.
struct CreaturePageItem {
    CExoString Text;
    int32_t Object = 0;
};

// One offered feat.
struct TKRFeatStructDef {
    CExoString Name;           // talk-table text of "FEAT"
    uint8_t Selected = 0;      // the creature has the feat
    uint8_t Category = 0;      // "ToolsCategories", 0 when empty
    uint32_t Description = 0;  // "Description" StrRef, 0 when empty
    uint16_t FeatId = 0;       // row of feat.2da
};

class TCreatureFeatPage {
public:
    static constexpr int kColumnCount = 3;
    static constexpr int kTickColumn = 2;
    static constexpr int kMetamagicCategory = 4;
    static constexpr int32_t kDefaultHelpContext = 7567;
    static constexpr uint32_t kNameHeader = 67072, kCategoryHeader = 966, kTickHeader = 67081;

    TCreatureFeatPage() = default;
    TCreatureFeatPage(const TCreatureFeatPage&) = delete;
    TCreatureFeatPage& operator=(const TCreatureFeatPage&) = delete;

    // --- set-up ---
    void LoadFeatDefinitions();
    void FreeFeatDefinitions();
    void FillFeatFilter();

    // --- the table ---
    // Rebuilds the row list and the cells for the selected filter item.
    void FillFeatTable();
    int ListedCount() const { return static_cast<int>(RowList.size()); }
    // A click on cell (col, row): false for a row that lists no feat. Column 2 ticks or unticks.
    bool SelectCell(int col, int row);
    // The row becomes the current one (its feat's help); false for a row that lists no feat.
    bool ChooseRow(int row);
    // Ticks or unticks the row's feat; false for a row that lists no feat.
    bool ToggleFeat(int row);
    void UpdateFeatSummary();

    // --- the creature's feats ---
    void SelectFeat(uint16_t featId);
    bool IsFeatSelected(uint16_t featId) const;
    // Selected, or kept from the load because the page cannot show it.
    bool HasFeat(uint16_t featId) const;
    // The ticked feats in list order, each once, then the kept ones unchanged.
    void StoreFeats(std::vector<uint16_t>& feats) const;
    // Object to page: every id selected or kept, then the table and summary rebuilt.
    void LoadFeats(const std::vector<uint16_t>& feats);

    // The caption StrRef of a category; 0 for a value outside the known ones.
    static uint32_t CategoryCaption(int category);

    std::vector<std::unique_ptr<TKRFeatStructDef>> FeatList;  // owned, sorted by name
    std::vector<TKRFeatStructDef*> RowList;                    // not owned; table row r shows entry r - 1
    std::vector<CreaturePageItem> FilterItems;                 // each carries its category, item 0 all
    int FilterIndex = 0;
    // Cells of rows 1 onwards, the last row blank.
    std::vector<std::vector<CExoString>> Cells;
    std::vector<CExoString> Summary;
    int32_t HelpContext = kDefaultHelpContext;
    // Feat ids of the loaded creature without a definition, in their order.
    std::vector<uint16_t> KeptFeats;
    // Called with the feat id when a meta-magic feat is unticked.
    std::function<void(uint16_t)> OnMetamagicUnticked;
};
