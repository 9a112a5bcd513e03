// The store data part shared by store blueprints and placed stores: prices,
// gold, the base item types it refuses or alone buys, two scripts, and its stock
// on five pages (item blueprint resrefs in a blueprint, placed items in a
// placed store).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "objects/container.h"
#include "objects/objectdata.h"

class TKRStore : public TKRObject {
public:
    static constexpr int kPageCount = 5;
    // The page ids, in the order the pages are declared and written.
    static constexpr std::array<uint32_t, kPageCount> kPageIds = {0, 4, 2, 3, 1};
    // The struct id of each "WillNotBuy" and "WillOnlyBuy" element.
    static constexpr uint32_t kBaseItemStructId = 97869;

    // Five empty pages of that form.
    explicit TKRStore(int32_t pageForm);
    ~TKRStore();

    // Object data, then each page (same form copies, blueprint into placed makes placed
    // items, any other pair stays), the numbers, scripts, lists and local variables.
    TKRStore& Assign(const TKRStore& source);
    // The numbers, object data but Comment, the scripts and the base item lists.
    bool Compare(const TKRStore& other) const;
    // Compare, the pages pairwise and the local variables.
    bool Equals(const TKRStore& other) const;
    // Missing numbers take the values of a store file without them, not the values held.
    void ReadGFF(CResGFF& gff, const CResStruct& structure);
    void WriteGFF(CResGFF& gff, const CResStruct& structure) const;
    // "StoreList": elements dispatched by struct id 0 to 4; other ids are skipped.
    void ReadBlueprintPages(CResGFF& gff, const CResStruct& structure);
    void ReadInstancePages(CResGFF& gff, const CResStruct& structure);
    // "StoreList" with all five pages, each element's struct id its page id, even when empty.
    void WriteBlueprintPages(CResGFF& gff, const CResStruct& structure);
    void WriteInstancePages(CResGFF& gff, const CResStruct& structure);

    // The page of that id (0 to 4), or null.
    TKRContainer* Page(uint32_t pageId) const;

    int32_t MarkUp = 100;
    int32_t MarkDown = 65;
    int32_t BlackMarket = 0;
    int32_t BM_MarkDown = 25;
    int32_t IdentifyPrice = 100;
    int32_t MaxBuyPrice = -1;
    int32_t StoreGold = -1;
    std::vector<int32_t> WillNotBuy;
    std::vector<int32_t> WillOnlyBuy;
    CResRef OnOpenStore;
    CResRef OnStoreClosed;
    // In the order of kPageIds.
    std::array<std::unique_ptr<TKRContainer>, kPageCount> Pages;
};
