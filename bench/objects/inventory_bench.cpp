// Items per second placed into a placeable container and repacked, beside reading
// and writing the same container's "ItemList" through the GFF reader and writer.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "objects/baseitems.h"
#include "objects/container.h"
#include "objects/iteminstance.h"
#include "support/scratchfolder.h"
#include "support/tlkwriter.h"

namespace {

// Times two jobs on a container of items with mixed grid sizes: filling and repacking it, and
// passing its item list through a GFF document in memory. The fixture writes a small baseitems
// table, loads it and publishes it through g_pBaseItemArray, so each benchmark calls TheFixture
// before it creates items. Fill supplies the same sequence of items to both.
constexpr int kItems = 1000;

// Base items 0 to 7: every size from 1 x 1 to 2 x 4.
struct Fixture {
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    CKRBaseItemArray baseItems;
    Fixture() {
        const std::string tables = folder.MakeSubfolder("tables");
        std::string text = "2DA V2.0\n\n InvSlotWidth InvSlotHeight ModelType ItemClass BaseCost Stacking ItemMultiplier\n";
        // Width alternates and height grows every second row: row 5 is 1 + 5 % 2 = 2 wide and 1 +
        // 5 / 2 = 3 high.
        for (int row = 0; row < 8; ++row)
            text += std::to_string(row) + " " + std::to_string(1 + row % 2) + " " + std::to_string(1 + row / 2) +
                    " 0 it_test 1 1 1\n";
        krtest::WriteBytesToFile(tables + "/baseitems.2da", {text.begin(), text.end()});
        services.AddResourceFolder("TABLES", tables);
        baseItems.Load();
        g_pBaseItemArray = &baseItems;
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void Fill(TKRContainer& container) {
    for (int i = 0; i < kItems; ++i) {
        auto item = std::make_unique<TKRItemInstance>(nullptr);
        // Cycles through the eight sizes, 125 items of each.
        item->BaseItem = i % 8;
        item->SetModelType(0);
        // The unique_ptr gives up the item here, so from this call on the container is responsible
        // for it.
        container.AddItemInstance(item.release());
    }
}

void BM_PlaceAndRepack(benchmark::State& state) {
    TheFixture();
    for (auto _ : state) {
        // Built inside the loop so that each pass starts empty; construction and destruction are
        // timed too.
        TKRContainer container(TKRContainer::kPlaceable, TKRContainer::kPlacedForm);
        Fill(container);
        container.RepackItems();
        benchmark::DoNotOptimize(container.Items->size());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PlaceAndRepack)->Unit(benchmark::kMillisecond);

void BM_WriteAndReadItemList(benchmark::State& state) {
    TheFixture();
    TKRContainer container(TKRContainer::kPlaceable, TKRContainer::kPlacedForm);
    // Filled once before timing, so placement cost stays out of the write and read figure.
    Fill(container);
    for (auto _ : state) {
        CResGFF gff;
        CResStruct top;
        gff.CreateFile(&top, "UTP ", "V3.2");
        container.WriteInstanceLists(gff, top);
        // A separate empty container receives the list, which leaves the source unchanged for the
        // next pass.
        TKRContainer back(TKRContainer::kPlaceable, TKRContainer::kPlacedForm);
        back.ReadInstanceLists(gff, top);
        benchmark::DoNotOptimize(back.Items->size());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_WriteAndReadItemList)->Unit(benchmark::kMillisecond);

}  // namespace
