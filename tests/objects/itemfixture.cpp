/*
 * Builds the small world the item tests run in: a string table, base items, property and cost
 * tables, and on request the armour tables. SetUp writes the files first, then loads them and
 * publishes the string table and base items through global pointers, which TearDown clears again.
 * MakeItem reads those base items, so it works only between the two. The prices and sizes expected
 * by the tests come straight from the rows written here, and changing a cell means working those
 * numbers out again.
 */
#include "itemfixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "services/tlkstrings.h"
#include "support/tlkwriter.h"

namespace krtest {

// A name may fill all 16 characters with no terminating null, so the length is bounded instead of
// read up to a null.
std::string NameOf(const CResRef& resRef) { return std::string(resRef.Text(), strnlen(resRef.Text(), 16)); }

void ItemTest::SetUp() {
    ObjectModelTest::SetUp();
    if (HasFatalFailure()) return;
    AddFolderAlias("TLKTEST", "tlk");
    const TlkFileContent texts = TlkFromTexts({{63838, "Editor"},
                                               {63840, "Warning"},
                                               {67202, "There is no free cell for this item."},
                                               {67203, "Item %s.%s in %s.%s is missing."},
                                               {67232, "Blueprint %s is missing."},
                                               {1505, "None"}});
    // The string table is opened through the TLKTEST alias, so the alias and the file must both
    // exist before OpenFile.
    ASSERT_TRUE(WriteTlkPair(temp.HostPathOf("tlk"), "dialog", texts, nullptr));
    tlk = std::make_unique<CTlkTable>();
    ASSERT_TRUE(tlk->OpenFile(CExoString("TLKTEST:dialog")));
    g_pTlkTable = tlk.get();

    // The constants such as kBlade are row numbers, so the table has 81 rows and those not set
    // below stay blank. An id of 81 or more, such as 999, has no row.
    std::vector<std::vector<std::string>> rows(81, std::vector<std::string>(12, ""));
    // InvSlotWidth InvSlotHeight ModelType ItemClass BaseCost Stacking ItemMultiplier RotateOnGround
    // DefaultModel Part1EnvMap RangedWeapon Label
    rows[kBlade] = {"1", "3", "2", "w_blade", "10", "1", "1", "0", "w_blade_def", "0", "", "Blade"};
    rows[kRing] = {"1", "1", "0", "it_ring", "100", "1", "2", "1", "", "1", "", "Ring"};
    rows[kArmour] = {"2", "3", "3", "aa", "0", "1", "1", "2", "", "0", "", "Armour"};
    rows[kHelm] = {"2", "2", "1", "helm", "15", "1", "1", "0", "", "0", "", "Helm"};
    rows[kBag] = {"2", "2", "0", "it_bag", "5", "1", "1", "0", "", "0", "", "Bag"};
    rows[kArrow] = {"1", "1", "0", "w_arrow", "1", "99", "1", "0", "", "0", "", "Arrow"};
    rows[kSlab] = {"7", "5", "0", "it_slab", "1", "1", "1", "0", "", "0", "", "Slab"};
    rows[kWide] = {"2", "4", "0", "it_wide", "1", "1", "1", "0", "", "0", "", "Wide"};
    rows[kCloak] = {"2", "2", "1", "it_cloak", "20", "1", "1", "0", "", "0", "", "Cloak"};
    WriteTable("baseitems", TwoDaText({"InvSlotWidth", "InvSlotHeight", "ModelType", "ItemClass", "BaseCost",
                                       "Stacking", "ItemMultiplier", "RotateOnGround", "DefaultModel",
                                       "Part1EnvMap", "RangedWeapon", "Label"},
                                      rows));
    // Property numbers are row numbers here as well. Property 0 has a cost of 1 and no subtype
    // table; property 15 has a blank cost and takes its subtype costs from iprp_spellcost.
    std::vector<std::vector<std::string>> definitions(16, {"", "", "", "", ""});
    definitions[0] = {"100", "Costly", "", "1", "1"};
    definitions[15] = {"115", "CastSpell", "iprp_spellcost", "", "1"};
    WriteTable("itempropdef", TwoDaText({"Name", "Label", "SubTypeResRef", "Cost", "CostTableResRef"}, definitions));
    WriteTable("itemprops", TwoDaText({"0_All"}, {{"1"}}));
    WriteTable("iprp_costtable", TwoDaText({"Name"}, {{""}, {"iprp_base"}}));
    WriteTable("iprp_base", TwoDaText({"Cost"}, {{"1"}, {"1000000"}, {"-1"}, {"0"}, {"10"}, {"6"}}));
    WriteTable("iprp_spellcost", TwoDaText({"Cost"}, {{"1"}, {"2"}}));
    g_pBaseItemArray = &baseItems;
    // Loading comes last because it reads the baseitems table written above.
    baseItems.Load();
}

// The globals are cleared before the string table is destroyed, so they never point to a dead
// object. This also holds when SetUp stopped early, as resetting an empty pointer does nothing.
void ItemTest::TearDown() {
    g_pBaseItemArray = nullptr;
    g_pTlkTable = nullptr;
    tlk.reset();
    ObjectModelTest::TearDown();
}

// May be called again within a test: tables are overwritten, and without a robe one left by an
// earlier call is removed. The existence check covers a first call, when there is nothing to
// remove.
void ItemTest::WriteArmourTables(bool withRobe) {
    // Chest rows give armour classes 0, 4 (3.5), 3 (3.49), 5 and 7; every other table has
    // two rows costing 1 and 2.
    WriteTable("parts_chest", TwoDaText({"COSTMODIFIER", "ACBONUS"},
                                        {{"0", "0"}, {"10", "3.5"}, {"20", "3.49"}, {"30", "5"}, {"40", "7"}, {"1", ""}}));
    for (const char* name : {"parts_pelvis", "parts_belt", "parts_legs", "parts_shin", "parts_foot", "parts_shoulder",
                             "parts_bicep", "parts_forearm", "parts_hand", "parts_neck"})
        WriteTable(name, TwoDaText({"COSTMODIFIER", "ACBONUS"}, {{"1", "2"}, {"2", "1"}}));
    if (withRobe) {
        WriteTable("parts_robe", TwoDaText({"COSTMODIFIER", "ACBONUS", "HIDERFoot", "HIDETorso"},
                                           {{"0", "0", "", ""}, {"5", "0", "1", "0"}}));
    } else if (temp.Exists("user/override/parts_robe.2da")) {
        RemoveTable("parts_robe");
    }
    // The row number is the armour class. Eight rows cover classes 0 to 7, the highest bonus in
    // the chest table.
    WriteTable("armor", TwoDaText({"Cost"}, {{"1"}, {"5"}, {"10"}, {"15"}, {"100"}, {"200"}, {"300"}, {"400"}}));
}

// Expects a fresh item. Model types above 2 become 3, the armour layout with 19 parts, and an
// unknown base item gets type 0 with one part. Only types 1 and 3 get colours.
void ItemTest::MakeItem(TKRItem& item, int32_t baseItem) {
    item.BaseItem = baseItem;
    const CKRBaseItem* row = g_pBaseItemArray->GetBaseItem(baseItem);
    item.SetModelType(row ? (row->ModelType <= 2 ? row->ModelType : 3) : 0);
    if (item.ModelType == 1 || item.ModelType == 3) item.EnsureColors();
    item.StackSize = 1;
}

// The remaining fields, such as ChanceAppear and Param1Value, keep their defaults; tests that need
// others set them on the returned copy.
KRItemPropertyDef ItemTest::Property(uint16_t name, uint16_t subtype, uint8_t costTable, uint16_t costValue) {
    KRItemPropertyDef property;
    property.PropertyName = name;
    property.Subtype = subtype;
    property.CostTable = costTable;
    property.CostValue = costValue;
    return property;
}

}  // namespace krtest
