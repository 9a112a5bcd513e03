// Fixture of the item form tests: a talk table with the texts the forms show, base item,
// property, cost and parameter tables in the override folder, and the base item table
// installed as the program's.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "exobase/tlktable.h"
#include "objects/baseitems.h"
#include "objects/objectdata.h"
#include "support/objectmodelfixture.h"

namespace krtest {

// Base item rows of the fixture table.
enum ItemEditBaseItem : int32_t {
    kEdBlade = 0,    // three parts, cost 10, multiplier 1, 1d8, crit 19-20 x2, MinProps 0, MaxProps 3
    kEdRing = 1,     // simple, cost 100, multiplier 2
    kEdArmour = 2,   // armour
    kEdHelm = 3,     // coloured
    kEdArrow = 5,    // simple, stacks of 99
    kEdShield = 14,  // simple, BaseAC 2
    kEdWand = 46,
    kEdPotion = 49,
};

// Property rows: 0 "Costly" (cost table 1), 13 "Bonus Spell" (caster subtypes), 15 "Cast Spell"
// (spells, cost table 2, parameter table 0), 44 "Light", 63 "Class Only" (player classes),
// 70 "Numbered".
class ItemEditTest : public ObjectModelTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void OpenTexts(const std::map<uint32_t, std::string>& extra);

    static KRItemPropertyDef Property(uint16_t name, uint16_t subtype, uint8_t costTable, uint16_t costValue);

    std::unique_ptr<CTlkTable> tlk;
    CKRBaseItemArray baseItems;
};

}  // namespace krtest
