#include "itemeditfixture.h"

#include <gtest/gtest.h>
#include <vector>

#include "services/tlkstrings.h"
#include "support/tlkwriter.h"

namespace krtest {

void ItemEditTest::SetUp() {
    ObjectModelTest::SetUp();
    if (HasFatalFailure()) return;
    AddFolderAlias("TLKTEST", "tlk");
    OpenTexts({});

    std::vector<std::vector<std::string>> rows(50, std::vector<std::string>(14, ""));
    // ModelType ItemClass BaseCost Stacking ItemMultiplier MinProps MaxProps PropColumn NumDice DieToRoll
    // CritThreat CritHitMult BaseAC Label
    rows[kEdBlade] = {"2", "w_blade", "10", "1", "1", "0", "3", "0", "1", "8", "2", "2", "0", "Blade"};
    rows[kEdRing] = {"0", "it_ring", "100", "1", "2", "1", "3", "0", "", "", "", "", "0", "Ring"};
    rows[kEdArmour] = {"3", "aa", "0", "1", "1", "0", "3", "1", "", "", "", "", "0", "Armour"};
    rows[kEdHelm] = {"1", "helm", "15", "1", "1", "0", "3", "1", "", "", "", "", "0", "Helm"};
    rows[kEdArrow] = {"0", "w_arrow", "1", "99", "1", "0", "3", "0", "", "", "", "", "0", "Arrow"};
    rows[kEdShield] = {"0", "it_shield", "5", "1", "1", "0", "3", "1", "", "", "", "", "2", "Shield"};
    rows[kEdWand] = {"0", "it_wand", "50", "1", "1", "1", "1", "0", "", "", "", "", "0", "Wand"};
    rows[kEdPotion] = {"0", "it_potion", "5", "10", "1", "1", "1", "0", "", "", "", "", "0", "Potion"};
    WriteTable("baseitems", TwoDaText({"ModelType", "ItemClass", "BaseCost", "Stacking", "ItemMultiplier", "MinProps",
                                       "MaxProps", "PropColumn", "NumDice", "DieToRoll", "CritThreat", "CritHitMult",
                                       "BaseAC", "Label"},
                                      rows));
    std::vector<std::vector<std::string>> definitions(71, {"", "", "", "", "", ""});
    // Name Label SubTypeResRef Cost CostTableResRef Param1ResRef
    definitions[0] = {"100", "Costly", "", "1", "1", ""};
    definitions[13] = {"113", "BonusSpell", "iprp_casters", "1", "0", ""};
    definitions[15] = {"115", "CastSpell", "IPRP_SPELLS", "", "2", ""};
    definitions[44] = {"144", "Light", "", "1", "0", "0"};
    definitions[63] = {"163", "ClassOnly", "iprp_classes", "1", "0", ""};
    definitions[70] = {"170", "Numbered", "iprp_numbered", "1", "0", ""};
    WriteTable("itempropdef",
               TwoDaText({"Name", "Label", "SubTypeResRef", "Cost", "CostTableResRef", "Param1ResRef"}, definitions));
    std::vector<std::vector<std::string>> available(71, {"", ""});
    for (int p : {0, 13, 15, 44, 63, 70}) available[p] = {"1", "1"};
    available[44] = {"", "1"};  // not on weapons
    WriteTable("itemprops", TwoDaText({"0_Melee", "1_Other"}, available));
    WriteTable("iprp_costtable", TwoDaText({"Name"}, {{""}, {"iprp_base"}, {"iprp_spellcost"}}));
    // Rows 1 and 2 share a name.
    WriteTable("iprp_base", TwoDaText({"Name", "Cost"}, {{"****", "1"}, {"301", "10"}, {"301", "20"}, {"302", "-1"}}));
    WriteTable("iprp_spellcost", TwoDaText({"Name", "Cost", "PotionCost", "WandCost"},
                                           {{"310", "1", "1", ""}, {"311", "2", "", "1"}, {"312", "3", "1", "1"}}));
    WriteTable("iprp_spells", TwoDaText({"Name", "GeneralUse", "PotionUse", "WandUse", "SPELLINDEX", "Cost"},
                                        {{"320", "1", "1", "1", "0", "1"}, {"321", "1", "", "1", "1", "2"}}));
    WriteTable("iprp_paramtable", TwoDaText({"Name", "TableResRef"}, {{"330", "iprp_light"}}));
    std::vector<std::vector<std::string>> lights;
    for (int i = 0; i < 300; ++i) lights.push_back({"340"});
    lights[1] = {"341"};
    WriteTable("iprp_light", TwoDaText({"Name"}, lights));
    WriteTable("iprp_casters", TwoDaText({"name", "SpellCaster"}, {{"350", "1"}, {"351", ""}, {"352", "1"}}));
    WriteTable("iprp_classes", TwoDaText({"name", "PlayerClass"}, {{"360", "0"}, {"361", "1"}}));
    WriteTable("iprp_numbered", TwoDaText({"name"}, {{"370"}, {"371"}}));
    g_pBaseItemArray = &baseItems;
    baseItems.Load();
}

void ItemEditTest::OpenTexts(const std::map<uint32_t, std::string>& extra) {
    std::map<uint32_t, std::string> texts = {
        {67, "Cancel"},          {5197, "OK"},        {63838, "Editor"},     {1505, "None"},
        {100, "Costly"},         {113, "Bonus Spell"}, {115, "Cast Spell"},  {144, "Light"},
        {163, "Class Only"},     {170, "Numbered"},   {301, "Plus One"},     {302, "Minus One"},
        {310, "Single Use"},     {311, "Five Charges"}, {312, "Unlimited"},  {320, "Fire Bolt"},
        {321, "Frost Ray"},      {330, "Brightness"}, {340, "Dim"},          {341, "Bright"},
        {350, "Mage"},           {351, "Fighter"},    {352, "Priest"},       {360, "Commoner"},
        {361, "Ranger"},         {370, "Zero"},       {371, "One"},          {7751, "Select Type"},
        {7865, "Select Property Parameters"}};
    for (const auto& [strRef, text] : extra) texts[strRef] = text;
    g_pTlkTable = nullptr;
    tlk.reset();
    ASSERT_TRUE(WriteTlkPair(temp.HostPathOf("tlk"), "dialog", TlkFromTexts(texts), nullptr));
    tlk = std::make_unique<CTlkTable>();
    ASSERT_TRUE(tlk->OpenFile(CExoString("TLKTEST:dialog")));
    g_pTlkTable = tlk.get();
}

void ItemEditTest::TearDown() {
    g_pBaseItemArray = nullptr;
    g_pTlkTable = nullptr;
    tlk.reset();
    ObjectModelTest::TearDown();
}

KRItemPropertyDef ItemEditTest::Property(uint16_t name, uint16_t subtype, uint8_t costTable, uint16_t costValue) {
    KRItemPropertyDef property;
    property.PropertyName = name;
    property.Subtype = subtype;
    property.CostTable = costTable;
    property.CostValue = costValue;
    return property;
}

}  // namespace krtest
