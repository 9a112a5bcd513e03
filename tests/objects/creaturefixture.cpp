/*
 * Gives creature tests a small set of rule tables and puts the shared state back afterwards. SetUp
 * runs the item fixture, writes the tables as text, replaces the global SkillCount and then loads
 * everything through ReloadTables. The loaded set is owned by the fixture and reached by the code
 * under test through g_pTwoDimArrays, so TearDown clears that pointer before freeing the set.
 */
#include "creaturefixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace krtest {

void CreatureTest::SetUp() {
    ItemTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it must be checked
    // here before going on.
    if (HasFatalFailure()) return;
    WriteTable("appearance", TwoDaText({"LABEL", "MODELTYPE", "MOVERATE"},
                                       {{"Human", "P", "NORM"}, {"Boulder", "F", "FAST"}, {"Wisp", "p", ""}}));
    // NORM appears in rows 0 and 2 with different rates. A search from row 1 finds 1.75, not 2.0,
    // which shows where it starts.
    WriteTable("creaturespeed", TwoDaText({"Label", "WALKRATE", "2DAName"}, {{"Player", "2.0", "NORM"},
                                                                             {"Slow", "1.0", "SLOW"},
                                                                             {"Normal", "1.75", "NORM"},
                                                                             {"Fast", "2.5", "FAST"},
                                                                             {"Default", "0", "DEFAULT"}}));
    // Row numbers are the spell ids used in the tests, and an empty cell means the class lacks
    // that spell.
    WriteTable("spells", TwoDaText({"Label", "Bard", "Cleric", "Druid", "Paladin", "Ranger", "Wiz_Sorc", "Innate"},
                                   {{"Spark", "", "1", "", "", "", "1", "1"},
                                    {"Bolt", "", "", "", "", "", "3", "3"},
                                    {"Mend", "2", "4", "", "", "", "", "4"},
                                    {"Lost", "", "", "", "", "", "", "0"},
                                    {"Storm", "", "", "", "", "", "9", "9"}}));
    WriteTable("metamagic", TwoDaText({"Label", "LevelAdjustment"}, {{"None", "0"}, {"Empower", "2"}, {"Odd", ""}}));
    // Class ids index this vector directly, so they must stay below 11.
    std::vector<std::vector<std::string>> classes(11, {"", "", "", ""});
    classes[kBard] = {"Bard", "6", "CLS_SAVTHR_BARD", "CLS_ATK_2"};
    classes[kCleric] = {"Cleric", "8", "CLS_SAVTHR_CLER", "CLS_ATK_2"};
    classes[kFighter] = {"Fighter", "10", "CLS_SAVTHR_FIGHT", "CLS_ATK_1"};
    classes[kWizard] = {"Wizard", "4", "CLS_SAVTHR_WIZ", "CLS_ATK_3"};
    classes[kSorcerer] = {"Sorcerer", "4", "CLS_SAVTHR_WIZ", "CLS_ATK_3"};
    WriteTable("classes", TwoDaText({"Label", "HitDie", "SavingThrowTable", "AttackBonusTable"}, classes));
    for (const char* name : {"cls_savthr_bard", "cls_savthr_cler", "cls_savthr_fight", "cls_savthr_wiz"})
        WriteTable(name, TwoDaText({"Level", "FortSave", "RefSave", "WillSave"},
                                   {{"1", "2", "0", "0"}, {"2", "3", "0", "0"}, {"3", "3", "1", "1"}}));
    WriteTable("skills", TwoDaText({"Label"}, {{"Hide"}, {"Listen"}, {"Lore"}, {"Search"}}));
    // Row 0 is blank, so real portraits start at 1.
    WriteTable("portraits", TwoDaText({"BaseResRef"}, {{""}, {"hu_m_01"}, {"el_f_02"}}));
    WriteTable("racialtypes", TwoDaText({"Label", "CRModifier"}, {{"Human", "1.0"}, {"Rock", "0.5"}}));
    WriteTable("feat", TwoDaText({"Label", "CRValue"}, {{"Alert", "1"}, {"Dodge", "0.5"}}));
    WriteTable("fractionalcr", TwoDaText({"Min", "Denominator", "Label"}, {{"0.5", "2", "1/2"}, {"0", "4", "1/4"}}));
    for (const char* name : {"gender", "surfacemat", "visualeffects", "capart", "statescripts", "creaturesize",
                             "placeables"})
        WriteTable(name, TwoDaText({"Label"}, {{name}}));
    savedSkillCount = SkillCount;
    SkillCount = kFixtureSkills;
    ReloadTables();
}

void CreatureTest::ReloadTables() {
    // Cleared first, so a failed load does not leave the global pointing at the freed old set.
    g_pTwoDimArrays = nullptr;
    tables = std::make_unique<TTwoDimArrays>();
    ASSERT_TRUE(tables->LoadAll());
    g_pTwoDimArrays = tables.get();
}

void CreatureTest::TearDown() {
    g_pTwoDimArrays = nullptr;
    tables.reset();
    SkillCount = savedSkillCount;
    ItemTest::TearDown();
}

}  // namespace krtest
