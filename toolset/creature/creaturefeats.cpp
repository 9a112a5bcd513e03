/*
 * Holds a list of feats with a tick on each, and turns a creature's feat ids into ticks and back.
 * FeatList owns the definitions, while RowList and Cells show those of the chosen category.
 * LoadFeatDefinitions must run before LoadFeats, because an id without a definition goes to
 * KeptFeats instead of being ticked. A tick changes the definition itself, so it outlasts a change
 * of filter and reaches the summary even when its row is not listed.
 */
#include "creature/creaturefeats.h"

#include <algorithm>

#include "creature/creaturepagetext.h"
#include "exobase/c2da.h"
#include "module/expansions.h"
#include "objects/ruletables.h"
#include "plat/sys/codepage.h"
#include "services/tlkstrings.h"

namespace {

// Also the size of the caption array, so CategoryCaption's range check guards the lookup.
constexpr int kKnownCategories = 7;
// Caption StrRef of each "ToolsCategories" value.
constexpr uint32_t kCategoryCaptions[kKnownCategories] = {57926, 57929, 57927, 57930, 57931, 57928, 57932};
// The order of filter items and summary groups: ascending caption StrRefs.
constexpr int kCategoryOrder[] = {2, 5, 1, 3, 4, 6};

using creaturepages::View;

}  // namespace

uint32_t TCreatureFeatPage::CategoryCaption(int category) {
    return category >= 0 && category < kKnownCategories ? kCategoryCaptions[category] : 0;
}

// RowList points into FeatList and is emptied first, so no row refers to a freed feat.
void TCreatureFeatPage::FreeFeatDefinitions() {
    RowList.clear();
    FeatList.clear();
}

void TCreatureFeatPage::LoadFeatDefinitions() {
    FreeFeatDefinitions();
    C2DA table{CResRef("feat")};
    if (!table.Load()) return;
    const int categoryColumn = table.GetColumnIndex(CExoString("ToolsCategories"));
    if (categoryColumn < 0) return;
    for (int row = 0, rows = creaturepages::StorableRowCount(TableRowCount(&table)); row < rows; ++row) {
        if (!IsFeatAvailable(row)) continue;
        int32_t strRef = 0;
        // A feat without a name number, or with 0, is not offered; a creature that has it keeps
        // the id through KeptFeats.
        if (!ReadTableInteger(&table, row, CExoString("FEAT"), strRef) || strRef == 0) continue;
        auto feat = std::make_unique<TKRFeatStructDef>();
        feat->Name = GetTlkString(static_cast<uint32_t>(strRef));
        int32_t value = 0;
        if (ReadTableInteger(&table, row, categoryColumn, value)) feat->Category = static_cast<uint8_t>(value);
        value = 0;
        if (ReadTableInteger(&table, row, CExoString("Description"), value)) feat->Description = static_cast<uint32_t>(value);
        feat->FeatId = static_cast<uint16_t>(row);
        FeatList.push_back(std::move(feat));
    }
    // Feats of equal name stay in table row order, since the sort is stable.
    std::stable_sort(FeatList.begin(), FeatList.end(), [](const auto& a, const auto& b) {
        return plat::sys::AnsiCompareStr(View(a->Name), View(b->Name)) < 0;
    });
}

// An item's position is not its category: item 1 carries category 2. FillFeatTable therefore reads
// the item's Object and takes 0 as no filter.
void TCreatureFeatPage::FillFeatFilter() {
    FilterItems.clear();
    FilterItems.push_back({GetTlkString(kCategoryCaptions[0]), 0});
    for (int category : kCategoryOrder) FilterItems.push_back({GetTlkString(kCategoryCaptions[category]), category});
    FilterIndex = 0;
}

void TCreatureFeatPage::FillFeatTable() {
    // An index outside the filter list counts as category 0, so all feats are listed.
    const int category =
        FilterIndex >= 0 && FilterIndex < static_cast<int>(FilterItems.size()) ? FilterItems[FilterIndex].Object : 0;
    RowList.clear();
    Cells.clear();
    for (const auto& feat : FeatList) {
        if (category != 0 && feat->Category != category) continue;
        RowList.push_back(feat.get());
        // A category outside 0 to 6 gives caption 0 and an empty cell; the feat is still listed.
        const uint32_t caption = CategoryCaption(feat->Category);
        Cells.push_back({feat->Name, caption != 0 ? GetTlkString(caption) : CExoString(),
                         CExoString(feat->Selected ? "1" : "0")});
    }
    Cells.push_back(std::vector<CExoString>(kColumnCount));
}

bool TCreatureFeatPage::SelectCell(int col, int row) { return col == kTickColumn ? ToggleFeat(row) : ChooseRow(row); }

bool TCreatureFeatPage::ChooseRow(int row) {
    if (row < 1 || row > ListedCount()) return false;
    HelpContext = static_cast<int32_t>(RowList[static_cast<size_t>(row - 1)]->Description);
    return true;
}

// Ticking also makes the row current, since ChooseRow does the range check and sets the help.
bool TCreatureFeatPage::ToggleFeat(int row) {
    if (!ChooseRow(row)) return false;
    TKRFeatStructDef& feat = *RowList[static_cast<size_t>(row - 1)];
    // The cell's "1"/"0" stays until the next fill; the tick box shows the flag.
    feat.Selected = feat.Selected ? 0 : 1;
    UpdateFeatSummary();
    // Called after the flag and summary have changed, so the receiver already finds the feat
    // unticked. Ticking a feat does not call it.
    if (feat.Category == kMetamagicCategory && !feat.Selected && OnMetamagicUnticked)
        OnMetamagicUnticked(feat.FeatId);
    return true;
}

// Groups follow kCategoryOrder, which holds 1 to 6, so a ticked feat of another category is absent
// from the summary although StoreFeats still writes it.
void TCreatureFeatPage::UpdateFeatSummary() {
    Summary.clear();
    for (int category : kCategoryOrder) {
        bool headed = false;
        for (const auto& feat : FeatList) {
            if (!feat->Selected || feat->Category != category) continue;
            // The heading waits for the first ticked feat, so an empty group leaves no line.
            if (!headed) Summary.push_back(GetTlkString(kCategoryCaptions[category]));
            headed = true;
            Summary.push_back(CExoString("     ") + feat->Name);
        }
    }
}

// An id without a definition changes nothing.
void TCreatureFeatPage::SelectFeat(uint16_t featId) {
    for (const auto& feat : FeatList) {
        if (feat->FeatId != featId) continue;
        feat->Selected = 1;
        return;
    }
}

bool TCreatureFeatPage::IsFeatSelected(uint16_t featId) const {
    return std::any_of(FeatList.begin(), FeatList.end(),
                       [featId](const auto& feat) { return feat->FeatId == featId && feat->Selected; });
}

bool TCreatureFeatPage::HasFeat(uint16_t featId) const {
    return IsFeatSelected(featId) || std::find(KeptFeats.begin(), KeptFeats.end(), featId) != KeptFeats.end();
}

void TCreatureFeatPage::StoreFeats(std::vector<uint16_t>& feats) const {
    feats.clear();
    for (const auto& feat : FeatList)
        if (feat->Selected && std::find(feats.begin(), feats.end(), feat->FeatId) == feats.end())
            feats.push_back(feat->FeatId);
    for (uint16_t kept : KeptFeats) feats.push_back(kept);
}

// An unknown id is kept once even if the creature lists it twice. The ticks must be set before the
// table is filled, since the cells copy them as "1" or "0".
void TCreatureFeatPage::LoadFeats(const std::vector<uint16_t>& feats) {
    KeptFeats.clear();
    for (uint16_t id : feats) {
        const bool offered = std::any_of(FeatList.begin(), FeatList.end(),
                                         [id](const auto& feat) { return feat->FeatId == id; });
        if (offered)
            SelectFeat(id);
        else if (std::find(KeptFeats.begin(), KeptFeats.end(), id) == KeptFeats.end())
            KeptFeats.push_back(id);
    }
    FillFeatTable();
    UpdateFeatSummary();
}
