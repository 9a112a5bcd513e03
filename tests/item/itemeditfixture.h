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
#include "support/samplefolders.h"

namespace krtest {

// Base item rows of the fixture table.
enum ItemEditBaseItem : int32_t {
    kEdBlade = 0,    // three parts 10..12, cost 10, 1d8, crit 19-20 x2, weapon type 3, column 0
    kEdRing = 1,     // simple 1..5, cost 100, multiplier 2, MinProps 1, armour type 2, column 1
    kEdArmour = 2,   // armour
    kEdHelm = 3,     // coloured, MinProps 2
    kEdArrow = 5,    // simple, stacks of 99
    kEdShield = 14,  // simple, BaseAC 2
    kEdWand = 46,
    kEdPotion = 49,
    kEdScroll = 75,  // cast spells set the identified description
};

// Property rows: 0 "Costly" (cost table 1), 13 "Bonus Spell" (caster subtypes), 15 "Cast Spell"
// (spells, cost table 2, parameter table 0), 44 "Light", 63 "Class Only" (player classes),
// 70 "Numbered".
class ItemEditTest : public ObjectModelTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void WriteArmourTables();
    void OpenTexts(const std::map<uint32_t, std::string>& extra);

    static KRItemPropertyDef Property(uint16_t name, uint16_t subtype, uint8_t costTable, uint16_t costValue);

    std::unique_ptr<CTlkTable> tlk;
    CKRBaseItemArray baseItems;
    // The preview panel's engine reads the sample game's shaders.
    std::unique_ptr<ServeSampleFolders> served;
};

}  // namespace krtest
