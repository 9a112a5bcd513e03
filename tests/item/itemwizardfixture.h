// Fixture of the item wizard tests: the item form fixture with base items of every model type
// and of the property columns the wizard tells apart, named in the talk table, an item value
// table, a custom item palette with nested and loose nodes, a scripted random source and a
// resource-existence test over a set of names.
#pragma once
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "item/itemrandom.h"
#include "item/itemwizardbuild.h"
#include "itemeditfixture.h"

namespace krtest {

// Base item rows of the wizard fixture.
enum ItemWizardBaseItem : int32_t {
    kWzBlade = 0,    // three parts, w_blade, melee (column 0)
    kWzRing = 1,     // simple, it_ring, rods (4)
    kWzArmour = 2,   // armour, ammunition column for nothing: armor (6)
    kWzHelm = 3,     // coloured, helm, helmet (7)
    kWzArrow = 5,    // simple, w_arrow, stacks of 99, ammunition (5)
    kWzStaff = 7,    // simple, it_staff, staff (3)
    kWzTrap = 8,     // simple, it_trap, trap (12)
    kWzNever = 20,   // rows 20 to 26: columns 11, 13, 14, 15, 18, 19, 20
    kWzLockTools = 44,
    kWzWand = 46,    // wands (10)
    kWzPotion = 49,  // potion (8)
    kWzScroll = 54,  // scroll (9)
    kWzSpellScroll = 75,
    kWzCloak = 80,   // coloured, cloak
    kWzFixed = 111,  // simple, it_fixed, rods (4)
};

// Draws handed out in order; 0 once they run out (counted).
class ScriptedRandom : public TItemRandomSource {
public:
    explicit ScriptedRandom(std::vector<int> draws = {}) : draws_(draws.begin(), draws.end()) {}
    int Draw() override {
        ++drawn;
        if (draws_.empty()) return 0;
        const int next = draws_.front();
        draws_.pop_front();
        return next;
    }
    int drawn = 0;

private:
    std::deque<int> draws_;
};

// One palette node: a category (with an id or none) and its children.
struct PaletteNodeSpec {
    std::string caption;
    int id = -1;  // -1: no ID field
    std::vector<PaletteNodeSpec> children;
};

class ItemWizardTest : public ItemEditTest {
protected:
    void SetUp() override;

    // The wizard table: one line per row, cells Value Prop SubProp CostTable CostVal ParamTable Param.
    void WriteWizardTable(const std::string& name, const std::vector<std::vector<std::string>>& rows);
    void WritePalette(const std::vector<PaletteNodeSpec>& nodes);
    // Resources the existence test finds: "name.type" in lower case.
    ItemWizardResources FakeResources();
    void Present(const std::string& name, uint16_t type);

    std::set<std::string> present;
    std::vector<std::string> saved;  // resrefs FakeResources saved
};

}  // namespace krtest
