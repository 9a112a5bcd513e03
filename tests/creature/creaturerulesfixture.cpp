/*
 * Turns generated tables, ini resources and texts into files of a temporary game, loads them, and
 * points the global rule-table cache, base item array and talk table at the result. SetUp runs
 * from files to rescan to loaded tables to globals, and TearDown takes the globals away before it
 * frees what they pointed to. The blank creatures get a skill list sized by the global SkillCount,
 * so they can be made only after SetUp has set it. Items written during a test end with a rescan
 * of their own.
 */
#include "creaturerulesfixture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "exobase/c2da.h"
#include "objects/itemtemplate.h"
#include "services/tlkstrings.h"
#include "support/creaturetables.h"
#include "support/tlkwriter.h"

namespace krtest {

KRItemPropertyDef Property(uint16_t name, uint16_t subtype, uint8_t costTable, uint16_t costValue) {
    KRItemPropertyDef property;
    property.PropertyName = name;
    property.Subtype = subtype;
    property.CostTable = costTable;
    property.CostValue = costValue;
    return property;
}

namespace {

// The caller owns the returned table. The cache keeps plain pointers, so TearDown has to delete
// each table loaded here.
C2DA* LoadedTable(const char* name) {
    auto* table = new C2DA(CResRef(name));
    table->Load();
    return table;
}

}  // namespace

void CreatureRulesTest::SetUp() {
    ObjectModelTest::SetUp();
    if (HasFatalFailure()) return;
    // The files are written before Rescan, and the tables are loaded only after it, so the new
    // override resources are known by then.
    for (const auto& [name, text] : CreatureRuleTables()) temp.WriteFile("user/override/" + name + ".2da", text);
    for (const auto& [name, text] : CreatureRuleIniResources()) temp.WriteFile("user/override/" + name + ".ini", text);
    Rescan();
    ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));

    ASSERT_TRUE(WriteTlkPair(temp.HostPathOf("install"), "dialog", TlkFromTexts(CreatureRuleTexts()), nullptr));
    tlk = std::make_unique<CTlkTable>();
    ASSERT_TRUE(tlk->OpenFile(CExoString("HD0INSTALL:dialog")));
    g_pTlkTable = tlk.get();

    cache.AppearanceTable = LoadedTable("appearance");
    cache.RacialTypesTable = LoadedTable("racialtypes");
    cache.GenderTable = LoadedTable("gender");
    cache.ClassesTable = LoadedTable("classes");
    cache.FeatTable = LoadedTable("feat");
    cache.SkillsTable = LoadedTable("skills");
    g_pTwoDimArrays = &cache;
    // SkillCount is a global that outlives the test, so its value is kept for TearDown to put
    // back. The new value can be taken only once the skills table is loaded.
    savedSkillCount = SkillCount;
    SkillCount = TableRowCount(cache.SkillsTable);
    baseItems.Load();
    g_pBaseItemArray = &baseItems;
}

void CreatureRulesTest::TearDown() {
    g_pBaseItemArray = nullptr;
    g_pTwoDimArrays = nullptr;
    SkillCount = savedSkillCount;
    // The tables hold resources of the fixture's resource manager, which goes next.
    for (C2DA** table : {&cache.AppearanceTable, &cache.RacialTypesTable, &cache.GenderTable, &cache.ClassesTable,
                         &cache.FeatTable, &cache.SkillsTable}) {
        // The loop runs over the addresses of the cache members so that each can be set to null
        // after its table is deleted.
        delete *table;
        *table = nullptr;
    }
    g_pTlkTable = nullptr;
    tlk.reset();
    ObjectModelTest::TearDown();
}

void CreatureRulesTest::WriteItem(const std::string& resRef, int32_t baseItem,
                                  const std::vector<KRItemPropertyDef>& properties, uint8_t paletteCategory) {
    TKRItemTemplate item;
    item.BaseItem = baseItem;
    item.TemplateResRef = CResRef(resRef.c_str());
    item.PaletteID = paletteCategory;
    for (const KRItemPropertyDef& property : properties) item.AddProperty(property);
    // Fatal on failure, but only for this function: the caller goes on unless it checks for it.
    ASSERT_TRUE(item.SaveToFile(temp.HostPathOf("user/override/" + resRef + ".uti").c_str()));
    Rescan();
}

void CreatureRulesTest::WriteFixtureItems() {
    // The three claws share base item 0 and differ in the cost value of property 0, which is 1, 2
    // or 3; claw_b also has a second property.
    WriteItem("claw_a", 0, {Property(0, 0, 1, 1)});
    WriteItem("claw_b", 0, {Property(0, 0, 1, 2), Property(1, 0, 1, 1)});
    WriteItem("claw_c", 0, {Property(0, 0, 1, 3)});
    WriteItem("bite_a", 1, {Property(0, 0, 1, 1)});
    WriteItem("hide_a", 2, {Property(2, 0, 1, 1)});
    WriteItem("helm_a", 3, {});
    WriteItem("sword_a", 4, {});
    WriteItem("lantern_a", 15, {});
    WriteItem("chest_a", 5, {});
}

std::unique_ptr<TKRCreatureTemplate> CreatureRulesTest::NewBlueprint() const {
    auto blueprint = std::make_unique<TKRCreatureTemplate>();
    // One zero for each row of the skills table, so that a skill can be set by its row number
    // without growing the list.
    blueprint->Skills.assign(static_cast<size_t>(SkillCount), 0);
    return blueprint;
}

std::unique_ptr<TKRCreatureInstance> CreatureRulesTest::NewPlaced() const {
    auto placed = std::make_unique<TKRCreatureInstance>(nullptr, nullptr);
    placed->Skills.assign(static_cast<size_t>(SkillCount), 0);
    return placed;
}

std::vector<std::string> CreatureRulesTest::WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp.HostPathOf("work"))) {
        std::string name = entry.path().filename().string();
        // The character is taken as unsigned because tolower is undefined for negative values
        // other than EOF.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        names.push_back(name);
    }
    // A directory iterator has no fixed order, so the names are sorted to let tests compare whole
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<int> FeatsOf(const TKRCreature& creature) { return {creature.Feats.begin(), creature.Feats.end()}; }

std::vector<int> SpellsOf(const TKRCreature& creature, int slot, int level) {
    std::vector<int> spells;
    for (const auto& entry : creature.Classes[slot].SpellLists[level]) spells.push_back(entry->Spell);
    return spells;
}

}  // namespace krtest
