/*
 * Builds the small set of game data that the item form tests run on and takes it down again. SetUp
 * writes the talk table first, then the tables that point into it by text number, and loads the
 * base items last from the finished files. The tables also refer to one another by row number, so
 * moving a row changes what other rows mean. The forms reach the talk table and base items through
 * global pointers, which TearDown clears before the talk table is freed. Tests call OpenTexts
 * again for other texts, and WriteArmourTables when they need armour, as SetUp does not write
 * those tables.
 */
#include "itemeditfixture.h"

#include <gtest/gtest.h>
#include <vector>

#include "services/tlkstrings.h"
#include "support/tlkwriter.h"

namespace krtest {

void ItemEditTest::SetUp() {
    ObjectModelTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so the failure has to be
    // asked for here before going on without its folders.
    if (HasFatalFailure()) return;
    // The alias has to exist before OpenTexts, which opens the table as TLKTEST:dialog.
    AddFolderAlias("TLKTEST", "tlk");
    served = std::make_unique<ServeSampleFolders>(KR_SAMPLE_SHADER_DIR, KR_SAMPLE_MODEL_DIR);
    OpenTexts({});

    // One row per line: the columns below, in this order.
    const std::vector<std::string> columns = {"ModelType", "ItemClass", "BaseCost", "Stacking", "ItemMultiplier",
                                              "MinProps", "MaxProps", "PropColumn", "NumDice", "DieToRoll",
                                              "CritThreat", "CritHitMult", "BaseAC", "MinRange", "MaxRange",
                                              "ILRStackSize", "WeaponType", "AC_Enchant", "ChargesStarting",
                                              "TenthLBS", "Description", "Label"};
    // The row number is the base item number, so 76 rows are needed for the scroll at 75. Rows not
    // filled below stay blank in every column.
    std::vector<std::vector<std::string>> rows(76, std::vector<std::string>(columns.size(), ""));
    // The assignment replaces the whole row, so each list must give all 22 cells, blanks included.
    // PropColumn picks the column of itemprops: 0 here, hence 0_Melee, where Light is left blank.
    rows[kEdBlade] = {"2", "w_blade", "10", "1", "1", "0", "3", "0", "1", "8", "2", "2", "0", "10", "12", "1", "3", "",
                      "", "40", "", "Blade"};
    // Description 380 is the text "A plain ring." from OpenTexts.
    rows[kEdRing] = {"0", "it_ring", "100", "1", "2", "1", "3", "1", "", "", "", "", "0", "1", "5", "1", "", "2",
                     "", "1", "380", "Ring"};
    rows[kEdArmour] = {"3", "aa", "0", "1", "1", "0", "3", "1", "", "", "", "", "0", "0", "0", "1", "", "1", "", "",
                       "", "Armour"};
    rows[kEdHelm] = {"1", "helm", "15", "1", "1", "2", "3", "1", "", "", "", "", "0", "1", "3", "1", "", "", "",
                     "", "", "Helm"};
    rows[kEdArrow] = {"0", "w_arrow", "1", "99", "1", "0", "3", "0", "", "", "", "", "0", "1", "2", "1", "", "", "",
                      "", "", "Arrow"};
    rows[kEdShield] = {"0", "it_shield", "5", "1", "1", "0", "3", "1", "", "", "", "", "2", "1", "2", "1", "", "", "",
                       "", "", "Shield"};
    // MinProps and MaxProps are both 1, so a wand has exactly one allowed count, and it starts
    // with 10 charges.
    rows[kEdWand] = {"0", "it_wand", "50", "1", "1", "1", "1", "1", "", "", "", "", "0", "1", "2", "1", "", "", "10",
                     "", "", "Wand"};
    rows[kEdPotion] = {"0", "it_potion", "5", "10", "1", "1", "1", "1", "", "", "", "", "0", "1", "2", "1", "", "", "",
                       "", "", "Potion"};
    rows[kEdScroll] = {"0", "it_scroll", "5", "1", "1", "0", "9", "1", "", "", "", "", "0", "1", "2", "1", "", "", "",
                       "", "", "Scroll"};
    WriteTable("baseitems", TwoDaText(columns, rows));
    // 71 rows make 70 the last valid property number. The rows left blank have neither a name nor
    // a label.
    std::vector<std::vector<std::string>> definitions(71, {"", "", "", "", "", ""});
    // Name Label SubTypeResRef Cost CostTableResRef Param1ResRef
    definitions[0] = {"100", "Costly", "", "1", "1", ""};
    definitions[13] = {"113", "BonusSpell", "iprp_casters", "1", "0", ""};
    // The subtype table is named in capitals here but written as iprp_spells below, so finding it
    // relies on a lookup that ignores case. Cost table 2 is iprp_spellcost.
    definitions[15] = {"115", "CastSpell", "IPRP_SPELLS", "", "2", ""};
    // The last cell is a row of iprp_paramtable, and row 0 there names iprp_light. Cost table 0
    // has a blank name, so Light has a parameter but no cost values to choose.
    definitions[44] = {"144", "Light", "", "1", "0", "0"};
    definitions[63] = {"163", "ClassOnly", "iprp_classes", "1", "0", ""};
    definitions[70] = {"170", "Numbered", "iprp_numbered", "1", "0", ""};
    WriteTable("itempropdef",
               TwoDaText({"Name", "Label", "SubTypeResRef", "Cost", "CostTableResRef", "Param1ResRef"}, definitions));
    std::vector<std::vector<std::string>> available(71, {"", ""});
    // Gives these six properties to both columns. The next line then takes Light, 44, out of the
    // first one, so it must come after the loop.
    for (int p : {0, 13, 15, 44, 63, 70}) available[p] = {"1", "1"};
    available[44] = {"", "1"};  // not on weapons
    WriteTable("itemprops", TwoDaText({"0_Melee", "1_Other"}, available));
    // The row number is the cost table number used in itempropdef: 0 names no table, 1 iprp_base
    // and 2 iprp_spellcost.
    WriteTable("iprp_costtable", TwoDaText({"Name"}, {{""}, {"iprp_base"}, {"iprp_spellcost"}}));
    // Rows 1 and 2 share a name.
    WriteTable("iprp_base", TwoDaText({"Name", "Cost"}, {{"****", "1"}, {"301", "10"}, {"301", "20"}, {"302", "-1"}, {"303", "1000000"}}));
    // The blanks separate potions from wands: row 0, Single Use, has a potion cost only, row 1,
    // Five Charges, a wand cost only, and row 2, Unlimited, has both.
    WriteTable("iprp_spellcost", TwoDaText({"Name", "Cost", "PotionCost", "WandCost"},
                                           {{"310", "1", "1", ""}, {"311", "2", "", "1"}, {"312", "3", "1", "1"}}));
    // Row 1, Frost Ray, is blank under PotionUse but set for wands. SPELLINDEX is the row in the
    // spells table, where firebolt has description 390 and frostray has none.
    WriteTable("iprp_spells", TwoDaText({"Name", "GeneralUse", "PotionUse", "WandUse", "SPELLINDEX", "Cost"},
                                        {{"320", "1", "1", "1", "0", "1"}, {"321", "1", "", "1", "1", "2"}}));
    WriteTable("iprp_paramtable", TwoDaText({"Name", "TableResRef"}, {{"330", "iprp_light"}}));
    std::vector<std::vector<std::string>> lights;
    // 300 rows go past 255, the largest number a byte can hold. Row 1 alone reads Bright, so it
    // can be told from its neighbours.
    for (int i = 0; i < 300; ++i) lights.push_back({"340"});
    lights[1] = {"341"};
    WriteTable("iprp_light", TwoDaText({"Name"}, lights));
    // Row 1, Fighter, is no caster and lies between two that are. Priest is therefore second in a
    // filtered list but still subtype 2, which shows up a mix of list position and row number.
    WriteTable("iprp_casters", TwoDaText({"name", "SpellCaster"}, {{"350", "1"}, {"351", ""}, {"352", "1"}}));
    // Here the first row is the one left out, so Ranger is first among the player classes yet has
    // subtype 1.
    WriteTable("iprp_classes", TwoDaText({"name", "PlayerClass"}, {{"360", "0"}, {"361", "1"}}));
    WriteTable("iprp_numbered", TwoDaText({"name"}, {{"370"}, {"371"}}));
    WriteTable("spells", TwoDaText({"Label", "SPELLDESC"}, {{"firebolt", "390"}, {"frostray", ""}}));
    WriteTable("itemvalue", TwoDaText({"MAXSINGLEITEMVALUE"}, {{"10"}, {"100"}, {"1000"}}));
    WriteTable("skillvsitemcost", TwoDaText({"DeviceCostMax"}, {{"50"}, {"500"}}));
    g_pBaseItemArray = &baseItems;
    // Loading comes last because it reads the baseitems table written above.
    baseItems.Load();
}

void ItemEditTest::WriteArmourTables() {
    // Chest rows give armour classes 0, 4 (3.5), 3 (3.49); every other table has two rows
    // costing 1 and 2 (armour bonus 2 and 1).
    WriteTable("parts_chest", TwoDaText({"COSTMODIFIER", "ACBONUS"}, {{"0", "0"}, {"10", "3.5"}, {"20", "3.49"}}));
    for (const char* name : {"parts_pelvis", "parts_belt", "parts_legs", "parts_shin", "parts_foot", "parts_shoulder",
                             "parts_bicep", "parts_forearm", "parts_hand", "parts_neck", "parts_robe"})
        WriteTable(name, TwoDaText({"COSTMODIFIER", "ACBONUS"}, {{"1", "2"}, {"2", "1"}}));
    // There is a row for each number from 0 to 4, so the highest class a chest row gives, 4, still
    // has its row.
    WriteTable("armor", TwoDaText({"Cost", "WEIGHT", "DEXBONUS", "ACCHECK", "ARCANEFAILURE%", "DESCRIPTIONS"},
                                  {{"1", "50", "8", "0", "0", "380"}, {"5", "100", "6", "1", "5", ""},
                                   {"10", "150", "5", "2", "10", ""}, {"15", "200", "4", "3", "15", ""},
                                   {"100", "250", "3", "4", "20", "380"}}));
}

// Builds the talk table anew from the standard texts plus the given ones and installs it. It can
// be called again during a test, and texts from an earlier call are not kept.
void ItemEditTest::OpenTexts(const std::map<uint32_t, std::string>& extra) {
    std::map<uint32_t, std::string> texts = {
        {67, "Cancel"},          {5197, "OK"},        {63838, "Editor"},     {1505, "None"},
        {100, "Costly"},         {113, "Bonus Spell"}, {115, "Cast Spell"},  {144, "Light"},
        {163, "Class Only"},     {170, "Numbered"},   {301, "Plus One"},     {302, "Minus One"},
        {310, "Single Use"},     {311, "Five Charges"}, {312, "Unlimited"},  {320, "Fire Bolt"},
        {321, "Frost Ray"},      {330, "Brightness"}, {340, "Dim"},          {341, "Bright"},
        {350, "Mage"},           {351, "Fighter"},    {352, "Priest"},       {360, "Commoner"},
        {361, "Ranger"},         {370, "Zero"},       {371, "One"},          {7751, "Select Type"},
        {7865, "Select Property Parameters"}, {303, "Huge"},
        {380, "A plain ring."}, {1033, "Slashing"}, {67610, "Medium"}, {7444, "No armour"},
        {67083, "Choose a palette category."}, {67085, "Use the name made of letters and digits?"},
        {57960, "That name is taken."}, {67092, "Some parts have no resource."},
        {67096, "Too many stored properties."}, {67098, "At most %d properties."},
        {67105, "At least %d properties."}, {67111, "At most %d cast spell properties."},
        {67118, "At most %d light property."}, {8129, "Cannot write %s."}, {8130, "File problem"},
        {63840, "Warning"}, {67311, "This name space is reserved for the game."}, {390, "Fire bolt burns."},
        {7090, "Item Editor"}, {7922, "Scripting Variables"}};
    // An extra text replaces the standard one of the same number.
    for (const auto& [strRef, text] : extra) texts[strRef] = text;
    // The global pointer is cleared before its table is freed, and the table is freed before its
    // file is written again. If an ASSERT below fails, the pointer stays null instead of naming a
    // dead table.
    g_pTlkTable = nullptr;
    tlk.reset();
    ASSERT_TRUE(WriteTlkPair(temp.HostPathOf("tlk"), "dialog", TlkFromTexts(texts), nullptr));
    tlk = std::make_unique<CTlkTable>();
    ASSERT_TRUE(tlk->OpenFile(CExoString("TLKTEST:dialog")));
    g_pTlkTable = tlk.get();
}

void ItemEditTest::TearDown() {
    served.reset();
    g_pBaseItemArray = nullptr;
    g_pTlkTable = nullptr;
    tlk.reset();
    ObjectModelTest::TearDown();
}

// Fields not named here keep the values a new KRItemPropertyDef has.
KRItemPropertyDef ItemEditTest::Property(uint16_t name, uint16_t subtype, uint8_t costTable, uint16_t costValue) {
    KRItemPropertyDef property;
    property.PropertyName = name;
    property.Subtype = subtype;
    property.CostTable = costTable;
    property.CostValue = costValue;
    return property;
}

}  // namespace krtest
