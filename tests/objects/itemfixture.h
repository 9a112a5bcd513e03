// Fixture of the item tests: fixture base item, property and armour tables in the
// override folder, the talk-table texts of the item messages, and the base item
// table installed as the program's.
#pragma once
#include <memory>
#include <string>

#include "exobase/tlktable.h"
#include "objects/baseitems.h"
#include "objects/item.h"
#include "support/objectmodelfixture.h"

namespace krtest {

// Base item rows of the fixture table.
enum FixtureBaseItem : int32_t {
    kBlade = 0,   // three parts, 1 x 3, cost 10, multiplier 1
    kRing = 1,    // simple, 1 x 1, cost 100, multiplier 2, environment map, rotated about Y on the ground
    kArmour = 2,  // armour, 2 x 3, rotated about X on the ground
    kHelm = 3,    // coloured, 2 x 2
    kBag = 4,     // simple, 2 x 2
    kArrow = 5,   // simple, 1 x 1, stacks of 99
    kSlab = 6,    // simple, 7 x 5: fills an item page
    kWide = 7,    // simple, 2 x 4
    kCloak = 80,  // coloured, 2 x 2
};

// Properties of the fixture tables: 0 costs (definition cost 1) times the cost-table row
// (0: 1, 1: 1e6, 2: -1, 3: 0); 15 casts spells (subtype cost times the cost-table row).
class ItemTest : public ObjectModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteArmourTables(bool withRobe);
    // An item of that base item with the model type its row gives.
    static void MakeItem(TKRItem& item, int32_t baseItem);
    static KRItemPropertyDef Property(uint16_t name, uint16_t subtype, uint8_t costTable, uint16_t costValue);

    std::unique_ptr<CTlkTable> tlk;
    CKRBaseItemArray baseItems;
};

std::string NameOf(const CResRef& resRef);

}  // namespace krtest
