// Armour items per second priced by the cost rule, each with eight properties,
// beside one load of the armour part tables.
#include <benchmark/benchmark.h>

#include <string>

#include "objects/baseitems.h"
#include "objects/item.h"
#include "support/scratchfolder.h"
#include "support/tlkwriter.h"

namespace {

// Prices one armour item repeatedly and, for scale, loads the armour part tables repeatedly. This
// helper writes the small 2da files from which the fixture loads the base items and publishes them
// through g_pBaseItemArray. The item built in BM_ArmourCost refers to those tables by row number,
// so their rows and its fields must be changed together.
void WriteTable(const std::string& folder, const std::string& name, const std::string& text) {
    krtest::WriteBytesToFile(folder + "/" + name + ".2da", {text.begin(), text.end()});
}

struct Fixture {
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    CKRBaseItemArray baseItems;
    Fixture() {
        const std::string tables = folder.MakeSubfolder("tables");
        // One base item, row 0, with ModelType 3; the benchmark sets the same model type on its
        // item.
        WriteTable(tables, "baseitems", "2DA V2.0\n\n InvSlotWidth InvSlotHeight ModelType ItemClass BaseCost Stacking ItemMultiplier\n0 2 3 3 aa 0 1 1\n");
        std::string parts = "2DA V2.0\n\n COSTMODIFIER ACBONUS\n";
        // The cost modifier equals the row and the armour bonus wraps after 8: row 10 has modifier
        // 10 and bonus 1.
        for (int row = 0; row < 40; ++row) parts += std::to_string(row) + " " + std::to_string(row) + " " + std::to_string(row % 9) + "\n";
        for (const char* name : {"parts_chest", "parts_pelvis", "parts_belt", "parts_legs", "parts_shin", "parts_foot",
                                 "parts_shoulder", "parts_bicep", "parts_forearm", "parts_hand", "parts_neck", "parts_robe"})
            WriteTable(tables, name, parts);
        std::string armour = "2DA V2.0\n\n Cost\n";
        // Costs rise by 50 per row, from 0 to 450.
        for (int row = 0; row < 10; ++row) armour += std::to_string(row) + " " + std::to_string(row * 50) + "\n";
        WriteTable(tables, "armor", armour);
        WriteTable(tables, "itempropdef", "2DA V2.0\n\n Name SubTypeResRef Cost CostTableResRef\n0 1 **** 1 1\n1 2 **** 2 1\n");
        WriteTable(tables, "itemprops", "2DA V2.0\n\n 0_Armour\n0 1\n1 1\n");
        // Row 1 names iprp_bonuscost, and both property definitions point to it with
        // CostTableResRef 1.
        WriteTable(tables, "iprp_costtable", "2DA V2.0\n\n Name\n0 ****\n1 iprp_bonuscost\n");
        WriteTable(tables, "iprp_bonuscost", "2DA V2.0\n\n Cost\n0 0.5\n1 1\n2 1.5\n3 2\n");
        services.AddResourceFolder("TABLES", tables);
        baseItems.Load();
        g_pBaseItemArray = &baseItems;
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_ArmourCost(benchmark::State& state) {
    TheFixture();
    TKRItem item;
    item.BaseItem = 0;
    item.SetModelType(3);
    item.StackSize = 1;
    // Gives each part a different row, so the parts have different cost modifiers.
    for (int i = 0; i < TKRItem::kArmorParts; ++i) item.Parts[i] = static_cast<uint8_t>(i);
    // Remainders 2 and 4 yield four property and value pairs, each used twice: i = 6 is property 0
    // with cost value 2, whose row in iprp_bonuscost reads 1.5.
    for (int i = 0; i < 8; ++i) {
        KRItemPropertyDef property;
        property.PropertyName = static_cast<uint16_t>(i % 2);
        property.CostTable = 1;
        property.CostValue = static_cast<uint16_t>(i % 4);
        item.AppendProperty(property);
    }
    for (auto _ : state) benchmark::DoNotOptimize(item.CalculateCost());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArmourCost)->Unit(benchmark::kMillisecond);

void BM_LoadArmourPartTables(benchmark::State& state) {
    TheFixture();
    for (auto _ : state) {
        // An empty set of tables for each pass, so no pass starts with the results of the one
        // before.
        ArmorPartTables tables;
        LoadArmorPartTables(tables, false);
        benchmark::DoNotOptimize(tables.size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadArmourPartTables)->Unit(benchmark::kMillisecond);

}  // namespace
