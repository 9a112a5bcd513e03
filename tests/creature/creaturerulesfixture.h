// The creature rules over the fixture game of support/creaturetables.h: its tables and ini
// resources in the override folder, its talk table, the rule-table cache and base item table
// installed, the work folder registered, and item blueprints written on request.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exobase/tlktable.h"
#include "objects/baseitems.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/objectdata.h"
#include "objects/ruletables.h"
#include "support/objectmodelfixture.h"

namespace krtest {

// A property record: name, subtype, cost table, cost value.
KRItemPropertyDef Property(uint16_t name, uint16_t subtype, uint8_t costTable, uint16_t costValue);

class CreatureRulesTest : public ObjectModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An item blueprint in the override folder.
    void WriteItem(const std::string& resRef, int32_t baseItem, const std::vector<KRItemPropertyDef>& properties,
                   uint8_t paletteCategory = 3);
    // The fixture's items: claw_a, claw_b, claw_c, bite_a, hide_a, helm_a, sword_a, lantern_a, chest_a.
    void WriteFixtureItems();
    // A creature blueprint of race 0 and appearance 0 with the fixture's skill list.
    std::unique_ptr<TKRCreatureTemplate> NewBlueprint() const;
    std::unique_ptr<TKRCreatureInstance> NewPlaced() const;
    // Files of the work folder, lower-cased names.
    std::vector<std::string> WorkFiles() const;

    TTwoDimArrays cache;
    CKRBaseItemArray baseItems;
    std::unique_ptr<CTlkTable> tlk;
    int savedSkillCount = 0;
};

// The feat list as ints, for readable comparisons.
std::vector<int> FeatsOf(const TKRCreature& creature);
// The spells of one spell list of a class slot.
std::vector<int> SpellsOf(const TKRCreature& creature, int slot, int level);

}  // namespace krtest
