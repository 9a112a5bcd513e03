/*
 * Sets up the data the item wizard tests run on. SetUp writes the talk texts, the base item table
 * and the item value table, and a test then adds the wizard tables and palette it needs.
 * FakeResources swaps the existence test and the save for ones over two fixture members: the set
 * that Present fills and a list of saved names. Present and the existence test build the same key,
 * so the two must change together.
 */
#include "itemwizardfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "exobase/exobase.h"
#include "objects/itemtemplate.h"

namespace krtest {

namespace {

// One line of the base item table. Cells are kept as text because they go into the table
// unchanged; the name serves both as talk text and as Label.
struct BaseRow {
    int32_t row;
    const char* modelType;
    const char* itemClass;
    const char* stacking;
    const char* propColumn;
    const char* name;
};

// Names are StrRefs 600 + row.
const BaseRow kBaseRows[] = {
    {kWzBlade, "2", "w_blade", "1", "0", "Blade"},        {kWzRing, "0", "it_ring", "1", "4", "Ring"},
    {kWzArmour, "3", "aa", "1", "6", "Armour"},           {kWzHelm, "1", "helm", "1", "7", "Helm"},
    {kWzArrow, "0", "w_arrow", "99", "5", "Arrow"},       {kWzStaff, "0", "it_staff", "1", "3", "Staff"},
    {kWzTrap, "0", "it_trap", "1", "12", "Trap"},         {20, "0", "it_n11", "1", "11", "Never 11"},
    {21, "0", "it_n13", "1", "13", "Never 13"},           {22, "0", "it_n14", "1", "14", "Never 14"},
    {23, "0", "it_n15", "1", "15", "Never 15"},           {24, "0", "it_n18", "1", "18", "Never 18"},
    {25, "0", "it_n19", "1", "19", "Never 19"},           {26, "0", "it_n20", "1", "20", "Never 20"},
    {27, "0", "it_helm16", "1", "16", "Free 16"},         {kWzLockTools, "0", "it_lock", "1", "11", "Lock Tools"},
    {45, "0", "it_kit", "1", "4", "Trap Kit"},            {kWzWand, "0", "it_wand", "1", "10", "Wand"},
    {kWzPotion, "0", "it_potion", "10", "8", "Potion"},   {kWzScroll, "0", "it_scroll", "1", "9", "Scroll"},
    {kWzSpellScroll, "0", "it_sscroll", "1", "9", "Spell Scroll"},
    {kWzCloak, "1", "cloak", "1", "4", "Cloak"},          {kWzFixed, "0", "it_fixed", "1", "4", "Fixed"},
};

}  // namespace

void ItemWizardTest::SetUp() {
    ItemEditTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    std::map<uint32_t, std::string> texts = {
        {7869, "Item Wizard"}, {7770, "Low"},       {6669, "Medium"},     {5836, "High"},
        {7771, "Legendary"},   {114006, "No parts for %s"}, {114007, "No name left for %s"},
        {7776, "Launch Item Editor"}};
    // Must match the Name cell written below: row 111 gets text 711 in both places.
    for (const BaseRow& row : kBaseRows) texts[static_cast<uint32_t>(600 + row.row)] = row.name;
    OpenTexts(texts);
    const std::vector<std::string> columns = {"ModelType", "ItemClass", "BaseCost", "Stacking", "ItemMultiplier",
                                              "PropColumn", "Name", "Label"};
    // Rows are addressed by index without a check, so 112 is the highest row used, 111, plus one.
    // Rows not listed keep blank cells.
    std::vector<std::vector<std::string>> rows(112, std::vector<std::string>(columns.size(), ""));
    for (const BaseRow& row : kBaseRows)
        rows[static_cast<size_t>(row.row)] = {row.modelType, row.itemClass, "10", row.stacking, "1",
                                              row.propColumn, std::to_string(600 + row.row), row.name};
    WriteTable("baseitems", TwoDaText(columns, rows));
    baseItems.Load();
    // Rows 4, 9, 14 and 19 serve levels 0 to 3, and a quality takes quality + 1 quarters of the
    // value. 1001 does not divide by four, so rounding shows: level 0 gives 250, 500, 750 and
    // 1001.
    std::vector<std::vector<std::string>> values(20, {"0"});
    values[4] = {"1001"};
    values[9] = {"2000"};
    values[14] = {"4000"};
    values[19] = {"8000"};
    WriteTable("itemvalue", TwoDaText({"MAXSINGLEITEMVALUE"}, values));
    // The work folder is a resource folder, as the open module's is.
    ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
}

void ItemWizardTest::WriteWizardTable(const std::string& name, const std::vector<std::vector<std::string>>& rows) {
    WriteTable(name, TwoDaText({"Value", "Prop", "SubProp", "CostTable", "CostVal", "ParamTable", "Param"}, rows));
}

namespace {

// Calls itself for each node with children, so nesting follows the specs to any depth. It returns
// void because ASSERT_TRUE needs that.
void AddPaletteNodes(CResGFF& gff, const CResList& list, const std::vector<PaletteNodeSpec>& nodes) {
    for (const PaletteNodeSpec& node : nodes) {
        CResStruct element;
        ASSERT_TRUE(gff.AddListElement(&element, &list, 0));
        gff.SetString(&element, CExoString(node.caption.c_str()), "DELETE_ME");
        // The field is one byte, so ids must stay within 0 to 255; a negative id leaves the field
        // out.
        if (node.id >= 0) gff.SetByte(&element, static_cast<uint8_t>(node.id), "ID");
        // A node without children gets no LIST field at all, rather than an empty one.
        if (node.children.empty()) continue;
        CResList children;
        ASSERT_TRUE(gff.AddList(&children, &element, "LIST"));
        AddPaletteNodes(gff, children, node.children);
    }
}

}  // namespace

void ItemWizardTest::WritePalette(const std::vector<PaletteNodeSpec>& nodes) {
    BlueprintBuilder palette("ITP ");
    CResList main;
    ASSERT_TRUE(palette.Gff().AddList(&main, &palette.Top(), "MAIN"));
    AddPaletteNodes(palette.Gff(), main, nodes);
    WriteBlueprint(palette, "itempal", 2030);
}

void ItemWizardTest::Present(const std::string& name, uint16_t type) {
    std::string key = name + "." + std::to_string(type);
    // The lambda takes unsigned char because tolower is undefined for negative char values.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    present.insert(key);
}

ItemWizardResources ItemWizardTest::FakeResources() {
    ItemWizardResources resources = ProgramItemWizardResources();
    // Looks in the set at call time, so names added after FakeResources still count. The lambda
    // holds this, so the result must not outlive the fixture.
    resources.Exists = [this](const CResRef& name, uint16_t type) {
        // Text may be null, which std::string cannot be built from, so an empty name stands in.
        std::string key = std::string(name.CopyToString().Text() ? name.CopyToString().Text() : "") + "." +
                          std::to_string(type);
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        return present.count(key) > 0;
    };
    // Writes nothing and reports success; names keep their case and order, and repeats are kept.
    resources.Save = [this](TKRItemTemplate&, const CResRef& resRef) {
        saved.push_back(resRef.CopyToString().Text() ? resRef.CopyToString().Text() : "");
        return true;
    };
    return resources;
}

}  // namespace krtest
