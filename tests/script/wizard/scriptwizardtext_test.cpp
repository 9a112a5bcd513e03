// The scripts the wizard writes, byte for byte, for the choices whose texts differ; each one
// also compiles against the sample game's identifier specification and includes. Then the
// escaping of typed text and the refusals of the pages.
#include <gtest/gtest.h>

#include <functional>

#include "module/expansions.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "wizardfixture.h"

namespace {

using namespace plat::ui;
using krtest::ScriptWizardTest;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using W = TdlgScriptWizard;

// One row of the script table. The test wraps body in the header, the includes and the opening and
// closing lines that belong to kind, so body holds just what the choice itself adds. Kind 0 gives
// an int StartingConditional() that ends with return TRUE, and kind 1 gives a void main().
struct Case {
    const char* name;
    int32_t kind;
    std::function<void(Driver&, W*)> act;  // from the options page; the test goes on to the name page
    const char* includes;
    const char* body;
};

// Leaves the current page through its own button. The actions use it between option pages, and the
// test repeats it until the wizard stands on its name page.
void Next(Driver& d, W* w) { d.Click(w->bNext); }

// The positions passed to Pick and Select count entries in the wizard's lists, not rows of the 2da
// tables. The name of a row is typed as the script name, so it also appears in the expected header
// and in the name of the compiled file.
const Case kCases[] = {
    {"sc_strength", 0,
     [](Driver& d, W* w) {
         d.Click(w->xbCondOptions_Ability);
         Next(d, w);
         d.Click(w->xbCondAbility[0]);
         d.Paste(w->eCondAbility_Value[0], u"12");
     },
     "", "\tif(!(GetAbilityScore(GetPCSpeaker(), ABILITY_STRENGTH) == 12))\n\t\treturn FALSE;\n"},
    {"sc_class_any", 0,
     [](Driver& d, W* w) {
         d.Click(w->xbCondOptions_Class);
         Next(d, w);
         // The list reads Any, Bard, Fighter, Monk, Rogue, Wizard, which puts Wizard at 5. No
         // level is chosen here, and the expected script then asks for at least 1.
         d.Pick(w->cbCondClass_Classes, 5);  // Wizard
         d.Click(w->bCondClass_Add);
     },
     "",
     "\n\t// c10691\n\tint iPassed = 0;\n\tif(GetLevelByClass(CLASS_TYPE_WIZARD, GetPCSpeaker()) >= 1)\n"
     "\t\tiPassed = 1;\n\tif(iPassed == 0)\n\t\treturn FALSE;\n"},
    {"sc_class_two", 0,
     [](Driver& d, W* w) {
         d.Click(w->xbCondOptions_Class);
         Next(d, w);
         d.Click(w->rbCondClass_Specific);
         d.Paste(w->eCondClass_Level, u"5");
         d.Pick(w->cbCondClass_Classes, 0);  // Any
         d.Click(w->bCondClass_Add);
         // Paste replaces what the field held: the expected test for the second class asks for 3,
         // not 53.
         d.Paste(w->eCondClass_Level, u"3");
         // Any has left the list once it was added, so Bard moves to 0 and Fighter to 1. In the
         // script the first class sets iPassed without a guard, and the second one is tested just
         // when iPassed is still 0, so one match is enough.
         d.Pick(w->cbCondClass_Classes, 1);  // Fighter, after Bard
         d.Click(w->bCondClass_Add);
     },
     "",
     "\n\t// c10691\n\tint iPassed = 0;\n\tif(GetHitDice(GetPCSpeaker()) >= 5)\n\t\tiPassed = 1;\n"
     "\tif((iPassed == 0) && (GetLevelByClass(CLASS_TYPE_FIGHTER, GetPCSpeaker()) >= 3))\n\t\tiPassed = 1;\n"
     "\tif(iPassed == 0)\n\t\treturn FALSE;\n"},
    {"sc_class_only", 0,
     [](Driver& d, W* w) {
         d.Click(w->xbCondOptions_Class);
         Next(d, w);
         d.Pick(w->cbCondClass_Classes, 3);  // Monk
         // Added before the specific level is switched on, so Monk gets level 1 and Any gets the 7
         // pasted below.
         d.Click(w->bCondClass_Add);
         d.Click(w->rbCondClass_Specific);
         d.Paste(w->eCondClass_Level, u"7");
         d.Pick(w->cbCondClass_Classes, 0);  // Any
         d.Click(w->bCondClass_Add);
         // Turns the rows from alternatives into joint demands. The iPassed variable disappears,
         // and each row becomes a refusal of its own with the comparison reversed: Monk below 1
         // fails, and so does a hit dice total below 7.
         d.Click(w->rbCondClass_AllowOnly);
     },
     "",
     "\n\t// c10691\n\tif(GetLevelByClass(CLASS_TYPE_MONK, GetPCSpeaker()) < 1)\n\t\treturn FALSE;\n"
     "\tif(GetHitDice(GetPCSpeaker()) < 7)\n\t\treturn FALSE;\n"},
    {"sc_gender_one", 0,
     [](Driver& d, W* w) {
         d.Click(w->xbCondOptions_Gender);
         Next(d, w);
         // Female stands before Male in the list, although the gender table has them the other way
         // round. One chosen gender becomes a single "not equal" refusal.
         d.Select(w->lbCondGender, 0);  // Female
     },
     "", "\n\t// c10606\n\tif(GetGender(GetPCSpeaker()) != GENDER_FEMALE)\n\t\treturn FALSE;\n"},
    {"sc_gender_all", 0,
     [](Driver& d, W* w) {
         d.Click(w->xbCondOptions_Gender);
         Next(d, w);
         d.Select(w->lbCondGender, 0);
         // With ssCtrl the second entry joins the selection instead of replacing it. Both genders
         // chosen means nobody is refused, so the body is empty and even the comment line is left
         // out.
         d.Select(w->lbCondGender, 1, ssCtrl);
     },
     "", ""},
    {"sc_race_one", 0,
     [](Driver& d, W* w) {
         d.Click(w->xbCondOptions_Race);
         Next(d, w);
         // Position 1 is Elf because the list holds Dwarf and Elf but not Beast, whose PlayerRace
         // cell is 0.
         d.Select(w->lbCondRace_Player_Reject, 1);  // Elf
         d.Click(w->bCondRace_Player_ToAccept);
     },
     "", "\n\t// c10615\n\tif(GetRacialType(GetPCSpeaker()) != RACIAL_TYPE_ELF)\n\t\treturn FALSE;\n"},
    {"sc_race_two", 0,
     [](Driver& d, W* w) {
         d.Click(w->xbCondOptions_Race);
         Next(d, w);
         d.Select(w->lbCondRace_Player_Reject, 0);
         d.Select(w->lbCondRace_Player_Reject, 1, ssCtrl);
         // Both offered races are now accepted, so no test names Dwarf or Elf. The script refuses
         // RACIAL_TYPE_BEAST instead and carries another comment line, c10687 in place of c10615.
         d.Click(w->bCondRace_Player_ToAccept);
     },
     "", "\n\t// c10687\n\tif(GetRacialType(GetPCSpeaker()) == RACIAL_TYPE_BEAST)\n\t\treturn FALSE;\n"},
    {"sc_alignment", 0,
     [](Driver& d, W* w) {
         d.Click(w->xbCondOptions_Alignment);
         Next(d, w);
         // Two of the three good-evil choices are ticked, so the script tests for the one left out
         // and refuses evil. On the law-chaos side a single tick gives the opposite form, a
         // refusal of whatever is not lawful.
         d.Click(w->xbCondAlignment_Good);
         d.Click(w->xbCondAlignment_Neutral);
         d.Click(w->xbCondAlignment_Lawful);
     },
     "",
     "\n\t// c68790\n\tif(GetAlignmentGoodEvil(GetPCSpeaker()) == ALIGNMENT_EVIL)\n\t\treturn FALSE;\n"
     "\tif(GetAlignmentLawChaos(GetPCSpeaker()) != ALIGNMENT_LAWFUL)\n\t\treturn FALSE;\n"},
    {"sc_align_none", 0,
     [](Driver& d, W* w) {
         d.Click(w->xbCondOptions_Alignment);
         // Nothing is ticked on the page. Unlike the case with both genders, the comment line is
         // still written, followed by no test.
         Next(d, w);
     },
     "", "\n\t// c68790\n"},
    {"sc_feats_skills", 0,
     [](Driver& d, W* w) {
         d.Click(w->xbCondOptions_Feats);
         d.Click(w->xbCondOptions_Skills);
         Next(d, w);
         // Alertness comes first in the list, so Toughness is at 1 although it is row 0 of the
         // feat table. The page for skills follows the one for feats, and the script keeps that
         // order.
         d.Select(w->lbCondFeats_All, 1);  // Toughness
         d.Click(w->bCondFeats_ToRequired);
         Next(d, w);
         d.Select(w->lbCondSkills_All, 2);  // Spot
         d.Click(w->bCondSkills_ToRequired);
     },
     "",
     "\n\t// c10686\n\tif(!GetHasFeat(FEAT_TOUGHNESS, GetPCSpeaker()))\n\t\treturn FALSE;\n"
     "\n\t// c10685\n\tif(!GetHasSkill(SKILL_SPOT, GetPCSpeaker()))\n\t\treturn FALSE;\n"},
    {"sc_items_checks", 0,
     [](Driver& d, W* w) {
         d.Click(w->xbCondOptions_SkillCheck);
         d.Click(w->xbCondOptions_Item);
         Next(d, w);
         // The skill check page comes before the item page, yet the script writes the item test
         // first. This case also expects the kr_i0_tool include, which the feats and skills case
         // above does without.
         d.ClickItem(w->lbCondSkillcheck_All, 1);  // Lore
         d.Click(w->rbCondSkillCheck_Medium);
         d.Click(w->bCondSkillCheck_Add);
         Next(d, w);
         d.Type(w->eCondItem_Tag, u"kr_key");
         d.Click(w->bCondItem_Add);
         // The second click must add nothing: the body has one HasItem test for kr_key.
         d.Click(w->bCondItem_Add);
     },
     "#include \"kr_i0_tool\"\n\n",
     "\n\t// c10613\n\tif(!HasItem(GetPCSpeaker(), \"kr_key\"))\n\t\treturn FALSE;\n"
     "\n\t// c10710\n\tif(!(AutoDC(DC_MEDIUM, SKILL_LORE, GetPCSpeaker())))\n\t\treturn FALSE;\n"},
    {"sc_random", 0,
     [](Driver& d, W* w) {
         d.Click(w->xbCondOptions_Random);
         // The page is left as it opens. The expected test fails for Random(100) >= 1, so of the
         // results 0 to 99 just 0 passes, a chance of one in a hundred.
         Next(d, w);
     },
     "", "\n\t// c63403\n\tif(Random(100) >= 1)\n\t\treturn FALSE;\n"},
    {"sc_locals", 0,
     [](Driver& d, W* w) {
         d.Click(w->xbCondOptions_LocalVariable);
         Next(d, w);
         // The first row relies on what the page opens with: an integer variable, a constant on
         // the right and the equality operator. The expected tests do not follow the order of
         // adding: nA is added last but written second, between fRate and nCount.
         d.Type(w->eCondLocal_LHand, u"nCount");
         d.Type(w->eCondLocal_RHand, u"3");
         d.Click(w->bCondLocal_Add);
         d.Pick(w->cbCondLocal_LHandType, 0);  // Float
         d.Paste(w->eCondLocal_LHand, u"fRate");
         // The number is written back with six decimals, so 1.5 becomes 1.500000 in the script.
         d.Paste(w->eCondLocal_RHand, u"1.5");
         d.Click(w->bCondLocal_Add);
         d.Pick(w->cbCondLocal_LHandType, 2);  // String
         d.Paste(w->eCondLocal_LHand, u"sSaid");
         // The pasted text holds two quotes and one backslash. Each of them gets a backslash in
         // front in the script, since a bare quote would end the string constant early.
         d.Paste(w->eCondLocal_RHand, u"a \"quoted\" \\ word");
         d.Click(w->bCondLocal_Add);
         d.Pick(w->cbCondLocal_LHandType, 1);  // Integer
         d.Pick(w->cbCondLocal_RHandType, 1);  // a variable
         // Position 3 is "greater than", so this operator list is not in alphabetical order, where
         // that text would stand second.
         d.Pick(w->cbCondLocal_Operator, 3);
         d.Paste(w->eCondLocal_LHand, u"nA");
         d.Paste(w->eCondLocal_RHand, u"nB");
         d.Click(w->bCondLocal_Add);
         // Adding the same comparison again leaves one row, as the single nA test in the body
         // shows.
         d.Click(w->bCondLocal_Add);
     },
     "",
     "\n\t// c10684\n\tif(!(GetLocalFloat(GetPCSpeaker(), \"fRate\") == 1.500000))\n\t\treturn FALSE;\n"
     "\tif(!(GetLocalInt(GetPCSpeaker(), \"nA\") > GetLocalInt(GetPCSpeaker(), \"nB\")))\n\t\treturn FALSE;\n"
     "\tif(!(GetLocalInt(GetPCSpeaker(), \"nCount\") == 3))\n\t\treturn FALSE;\n"
     "\tif(!(GetLocalString(GetPCSpeaker(), \"sSaid\") == \"a \\\"quoted\\\" \\\\ word\"))\n\t\treturn FALSE;\n"},
    {"at_party_gold", 1,
     [](Driver& d, W* w) {
         d.Click(w->xbActionOptions_Rewards);
         Next(d, w);
         // The letter is dropped while typing, which leaves 100. Giving the gold to the party
         // calls RewardPartyGP and brings in the kr_i0_tool include, while the next case pays one
         // player with GiveGoldToCreature and needs none.
         d.Type(w->eActionRewards_Gold, u"1x00");
         d.Click(w->xbActionRewards_GoldParty);
     },
     "#include \"kr_i0_tool\"\n\n", "\t// c10608\n\tRewardPartyGP(100, GetPCSpeaker());\n\n"},
    {"at_rewards", 1,
     [](Driver& d, W* w) {
         d.Click(w->xbActionOptions_Rewards);
         Next(d, w);
         d.Type(w->eActionRewards_Gold, u"10");
         // A reward of 0 XP still writes its call. Compare at_take_zero, where taking 0 gold
         // writes nothing.
         d.Type(w->eActionRewards_XP, u"0");
         // The space and the exclamation mark do not survive, and CreateItemOnObject receives
         // "kramulet".
         d.Type(w->eActionRewards_Item, u"kr amulet!");
         d.Click(w->bActionRewards_Add);
     },
     "",
     "\t// c10608\n\tGiveGoldToCreature(GetPCSpeaker(), 10);\n\n\t// c10609\n\tGiveXPToCreature(GetPCSpeaker(), 0);\n"
     "\n\t// c10610\n\tCreateItemOnObject(\"kramulet\", GetPCSpeaker(), 1);\n\n"},
    {"at_take", 1,
     [](Driver& d, W* w) {
         d.Click(w->xbActionOptions_Take);
         Next(d, w);
         d.Type(w->eActionTake_Gold, u"50");
         d.Click(w->rbActionTake_GoldKeep);
         // XP is taken by giving a negative amount: 200 typed here becomes -200 in
         // GiveXPToCreature. The choice made for gold above ends up as the FALSE in
         // TakeGoldFromCreature.
         d.Type(w->eActionTake_XP, u"200");
         d.Type(w->eActionTake_Item, u"kr_a");
         d.Click(w->bActionTake_Add);
         // A tag to take keeps its quote and backslash, unlike the item name in at_rewards, so
         // both must be escaped in the script. The two items share one oItemToTake, declared once
         // and assigned again, because a second declaration would not compile.
         d.Paste(w->eActionTake_Item, u"tag\"x\\y");
         d.Click(w->bActionTake_Add);
     },
     "",
     "\n\t// c66425\n\tTakeGoldFromCreature(50, GetPCSpeaker(), FALSE);\n\n\t// c66426\n"
     "\tGiveXPToCreature(GetPCSpeaker(), -200);\n\n\t// c66746\n\tobject oItemToTake;\n"
     "\toItemToTake = GetItemPossessedBy(GetPCSpeaker(), \"kr_a\");\n\tif(GetIsObjectValid(oItemToTake) != 0)\n"
     "\t\tDestroyObject(oItemToTake);\n\toItemToTake = GetItemPossessedBy(GetPCSpeaker(), \"tag\\\"x\\\\y\");\n"
     "\tif(GetIsObjectValid(oItemToTake) != 0)\n\t\tDestroyObject(oItemToTake);\n"},
    {"at_take_zero", 1,
     [](Driver& d, W* w) {
         d.Click(w->xbActionOptions_Take);
         Next(d, w);
         d.Type(w->eActionTake_Gold, u"0");
         // Taking 0 gold leaves the whole body empty, without even the comment line, whichever way
         // the gold would have gone.
         d.Click(w->rbActionTake_GoldKeep);
     },
     "", ""},
    {"at_attack", 1,
     [](Driver& d, W* w) {
         d.Click(w->xbActionOptions_Actions);
         Next(d, w);
         // The slider position does not reach the script, because choosing the attack fixes the
         // change at -100. The next case shows a slider at work: position 3 gives 30.
         d.Slide(w->tbActionActions_ModFaction, 4);
         d.Click(w->rbActionActions_Attack);
     },
     "#include \"kr_i0_generic\"\n\n",
     "\n\t// c63404\n\tAdjustReputation(GetPCSpeaker(), OBJECT_SELF, -100);\n\tDetermineCombatRound(GetPCSpeaker());\n"},
    {"at_faction", 1,
     [](Driver& d, W* w) {
         d.Click(w->xbActionOptions_Actions);
         Next(d, w);
         d.Slide(w->tbActionActions_ModFaction, 3);
     },
     "", "\n\t// c63405\n\tAdjustReputation(GetPCSpeaker(), OBJECT_SELF, 30);\n"},
    {"at_store_plain", 1,
     [](Driver& d, W* w) {
         d.Click(w->xbActionOptions_Actions);
         Next(d, w);
         d.Click(w->rbActionActions_OpenStore);
         // With no expansion installed the store opens through plain OpenStore and needs no
         // include. The test of the appraise box below covers the other call.
         d.Type(w->eActionActions_StoreTag, u"kr_shop");
     },
     "",
     "\n\t// c53089\n\tobject oStore = GetNearestObjectByTag(\"kr_shop\");\n"
     "\tif(GetObjectType(oStore) == OBJECT_TYPE_STORE)\n\t\tOpenStore(oStore, GetPCSpeaker());\n\telse\n"
     "\t\tActionSpeakStringByStrRef(53090, TALKVOLUME_TALK);\n"},
    {"at_locals", 1,
     [](Driver& d, W* w) {
         d.Click(w->xbActionOptions_Variables);
         Next(d, w);
         d.Type(w->eActionLocal_Name, u"nGold");
         // The minus sign is kept for an integer. This row is added first but written second,
         // after the float.
         d.Type(w->eActionLocal_Value, u"-5");
         d.Click(w->bActionLocal_Add);
         d.Pick(w->cbActionLocal_LHandType, 0);  // Float
         d.Pick(w->cbActionLocal_RHandType, 1);  // a variable
         d.Paste(w->eActionLocal_Name, u"fCopy");
         d.Paste(w->eActionLocal_Value, u"fRate");
         d.Click(w->bActionLocal_Add);
         d.Pick(w->cbActionLocal_LHandType, 2);  // String
         // The right-hand side was switched to a variable for the float, so it is set back to a
         // constant for the string.
         d.Pick(w->cbActionLocal_RHandType, 0);
         d.Paste(w->eActionLocal_Name, u"sNote");
         // The text ends in a backslash and a quote, which become four characters in the script,
         // \\\". Escaping the quote alone would leave \\", an escaped backslash followed by the
         // end of the string.
         d.Paste(w->eActionLocal_Value, u"say \"hi\\\"");
         d.Click(w->bActionLocal_Add);
     },
     "",
     "\t// c10607\n\tSetLocalFloat(GetPCSpeaker(), \"fCopy\", GetLocalFloat(GetPCSpeaker(), \"fRate\"));\n"
     "\tSetLocalInt(GetPCSpeaker(), \"nGold\", -5);\n"
     "\tSetLocalString(GetPCSpeaker(), \"sNote\", \"say \\\"hi\\\\\\\"\");\n\n"},
};

// Runs the table through the real pages: open, act, go on to the name page, enter the name and
// finish. The finished text is then compared as a whole, and the compiled file is looked up in the
// work folder.
TEST_F(ScriptWizardTest, WritesTheExactScriptOfEachChoiceAndItCompiles) {
    ModalScript script;
    for (const Case& test : kCases) {
        W* w = Open(test.kind);
        test.act(driver, w);
        while (w->CurrentPage() != W::kDone) Next(driver, w);
        driver.Paste(w->eDone_ScriptName, plat::rtl::FromUtf8(test.name));
        driver.Click(w->bFinish);
        const std::string entry = test.kind == 0 ? "int StartingConditional()\n{\n" : "void main()\n{\n";
        const std::string end = test.kind == 0 ? "\n\treturn TRUE;\n}\n" : "}\n";
        // Masked hides the creation date, the one line that depends on the day of the run. For
        // sc_align_none the text after the header is the opening of StartingConditional, the line
        // c68790, and then return TRUE with the closing brace.
        EXPECT_EQ(Masked(w->ScriptText()), Header(test.name) + test.includes + entry + test.body + end) << test.name;
        // WorkFile gives an empty string for a file that does not exist, so this fails both for a
        // missing compiled script and for an empty one.
        EXPECT_FALSE(WorkFile(std::string(test.name) + ".kcs").empty()) << test.name << " does not compile";
        // The next round opens a new wizard over the same pointer, so this one has to go first.
        // Clearing the pointer keeps TearDown from freeing the form a second time if the loop ends
        // here.
        w->Free();
        wizard = nullptr;
    }
    // The queue collects over the whole table, so one posted message from any row fails here, and
    // the first one is shown.
    EXPECT_EQ(posted.Count(), 0) << (posted.Count() > 0 ? plat::rtl::ToUtf8(posted[0]) : "");
}

// Checks when the script uses the appraise call and its include. Three variants run with an
// expansion installed: box left ticked, box unticked, and an attack chosen after the store. A last
// wizard runs with none installed.
TEST_F(ScriptWizardTest, TheAppraiseIncludeFollowsItsEnabledTickedBox) {
    // Set before the wizard is opened, because the box appears or stays hidden according to this
    // value.
    InstalledExpansions = 1;
    ModalScript script;
    struct Variant {
        bool untick, attackAfter;
        bool include;
        const char* storeLine;
    };
    for (const Variant& v : {Variant{false, false, true, "\t\tgplotAppraiseOpenStore(oStore, GetPCSpeaker());\n"},
                             Variant{true, false, false, "\t\tOpenStore(oStore, GetPCSpeaker());\n"},
                             Variant{false, true, false, nullptr}}) {
        W* w = Open(1);
        driver.Click(w->xbActionOptions_Actions);
        Next(driver, w);
        EXPECT_TRUE(w->xbActionActions_UseAppraise->Visible());
        driver.Click(w->rbActionActions_OpenStore);
        driver.Type(w->eActionActions_StoreTag, u"kr_shop");
        if (v.untick) driver.Click(w->xbActionActions_UseAppraise);
        if (v.attackAfter) {
            // The attack replaces the store although its tag was already typed and the box is
            // still ticked. The include must go with it, or the script would pull in a file it
            // never uses.
            driver.Click(w->rbActionActions_Attack);
            EXPECT_FALSE(w->tbActionActions_ModFaction->Enabled());
            EXPECT_EQ(w->eActionActions_ModFaction->Text(), u"-100");
        }
        Next(driver, w);
        // Builds the text directly, without going through the name page or writing a file, since
        // just the text is examined.
        w->BuildActionScript();
        const std::string& text = w->ScriptText();
        EXPECT_EQ(text.find("#include \"kr_i0_plot\"") != std::string::npos, v.include);
        // The attack variant has no store line to look for. It is checked for the absence of
        // oStore instead.
        if (v.storeLine) {
            EXPECT_NE(text.find(v.storeLine), std::string::npos);
        }
        if (v.attackAfter) {
            EXPECT_EQ(text.find("oStore"), std::string::npos);
        }
        w->Free();
        wizard = nullptr;
    }
    // Needed for the last check, and it also leaves the global at 0 for tests that run later in
    // the same process.
    InstalledExpansions = 0;
    W* w = Open(1);
    EXPECT_FALSE(w->xbActionActions_UseAppraise->Visible());
    EXPECT_FALSE(w->xbActionActions_UseAppraise->Checked());
}

// Goes through entries that the Add buttons must turn down. A refusal has three parts: the right
// message, a list that stays empty, and the focus on the field at fault. The end of the test shows
// an entry that is accepted.
TEST_F(ScriptWizardTest, RefusesNamesAndValuesThatWouldChangeTheScript) {
    struct Case {
        const char* what;
        int32_t kind;
        // Pointers to members, because the wizard does not exist yet when the table is built. They
        // let one loop serve the condition page and the action page.
        TEdit* W::*name;
        TEdit* W::*value;
        int typeIndex, rightIndex;  // positions in the sorted type and right-hand lists
        const char16_t* nameText;
        const char16_t* valueText;
        const char16_t* message;
        TEdit* W::*focus;
    };
    // Must outlive the table below, which keeps a bare pointer to its characters.
    const std::u16string thousand(1000, u'a');
    // Two messages are expected: c10523 for names and strings, c10524 for numbers. The value
    // 4294967296 is 2 to the power of 32, one more than the largest unsigned 32-bit number, so it
    // has to be refused and not wrapped round to 0.
    const Case cases[] = {
        {"condition string of a thousand characters", 0, &W::eCondLocal_LHand, &W::eCondLocal_RHand, 2, 0, u"s",
         thousand.c_str(), u"c10523", &W::eCondLocal_RHand},
        {"condition name not a letter", 0, &W::eCondLocal_LHand, &W::eCondLocal_RHand, 1, 0, u"1st", u"3", u"c10523",
         &W::eCondLocal_LHand},
        {"condition value not an integer", 0, &W::eCondLocal_LHand, &W::eCondLocal_RHand, 1, 0, u"n", u"3.5",
         u"c10524", &W::eCondLocal_RHand},
        {"condition value beyond 32 bits", 0, &W::eCondLocal_LHand, &W::eCondLocal_RHand, 1, 0, u"n", u"4294967296",
         u"c10524", &W::eCondLocal_RHand},
        {"condition float not a number", 0, &W::eCondLocal_LHand, &W::eCondLocal_RHand, 0, 0, u"f", u"1,5x",
         u"c10524", &W::eCondLocal_RHand},
        {"condition variable not a letter", 0, &W::eCondLocal_LHand, &W::eCondLocal_RHand, 2, 1, u"s", u"_x",
         u"c10523", &W::eCondLocal_RHand},
        {"condition string with a tab", 0, &W::eCondLocal_LHand, &W::eCondLocal_RHand, 2, 0, u"s", u"a\tb",
         u"c10523", &W::eCondLocal_RHand},
        {"action string constant not a letter", 1, &W::eActionLocal_Name, &W::eActionLocal_Value, 2, 0, u"s",
         u"1 gold", u"c10523", &W::eActionLocal_Value},
        {"action value not an integer", 1, &W::eActionLocal_Name, &W::eActionLocal_Value, 1, 0, u"n", u"many",
         u"c10524", &W::eActionLocal_Value},
        {"action string with an escape character", 1, &W::eActionLocal_Name, &W::eActionLocal_Value, 2, 0, u"s", u"a\x1b" u"b",
         u"c10523", &W::eActionLocal_Value},
    };
    for (const Case& test : cases) {
        W* w = Open(test.kind);
        driver.Click(test.kind == 0 ? w->xbCondOptions_LocalVariable : w->xbActionOptions_Variables);
        Next(driver, w);
        TComboBox* type = test.kind == 0 ? w->cbCondLocal_LHandType : w->cbActionLocal_LHandType;
        TComboBox* right = test.kind == 0 ? w->cbCondLocal_RHandType : w->cbActionLocal_RHandType;
        driver.Pick(type, test.typeIndex);
        driver.Pick(right, test.rightIndex);
        driver.Paste(w->*test.name, test.nameText);
        driver.Paste(w->*test.value, test.valueText);
        {
            ModalScript script;
            // The answer has to be in place before the click, because the box is modal and the
            // click does not return until it is closed.
            script.Box(Match::Exact(test.message), Match::Any(), IDOK);
            driver.Click(test.kind == 0 ? w->bCondLocal_Add : w->bActionLocal_Add);
        }
        EXPECT_EQ((test.kind == 0 ? w->lbCondLocal : w->lbActionLocal)->Count(), 0) << test.what;
        // For the bad name "1st" this is the left field, and for a bad value it is the right one.
        EXPECT_EQ(w->ActiveControl(), w->*test.focus) << test.what;
        w->Free();
        wizard = nullptr;
    }

    // A string constant of a condition may begin with anything but a control character.
    W* w = Open(0);
    // This wizard is not freed here. The fixture still points to it, and TearDown frees it.
    driver.Click(w->xbCondOptions_LocalVariable);
    Next(driver, w);
    driver.Pick(w->cbCondLocal_LHandType, 2);
    // A string can be compared in one way, while an integer offers four operators, as checked
    // below.
    EXPECT_EQ(w->cbCondLocal_Operator->Items().Count(), 1);
    driver.Paste(w->eCondLocal_LHand, u"sWord");
    // The same text is refused as a string constant on the action page, in the table above.
    driver.Paste(w->eCondLocal_RHand, u"1 gold");
    driver.Click(w->bCondLocal_Add);
    ASSERT_EQ(w->lbCondLocal->Count(), 1);
    // Back to integer keeps the equality operator chosen.
    driver.Pick(w->cbCondLocal_LHandType, 1);
    EXPECT_EQ(w->cbCondLocal_Operator->Items().Count(), 4);
    EXPECT_EQ(w->cbCondLocal_Operator->ItemIndex(), 0);
}

// Follows the class page through its limits: Any at level 1 is refused, an added class leaves the
// list, a removed one returns, and the "allow only" choice shortens a list that is too long.
TEST_F(ScriptWizardTest, ClassRestrictionsRefuseAnyAtLevelOneAndCutLongLists) {
    ModalScript script;
    W* w = Open(0);
    driver.Click(w->xbCondOptions_Class);
    Next(driver, w);
    script.Box(Match::Exact(u"c66727"), Match::Any(), IDOK);
    // The level is still 1 here, which every character has, so Any would restrict nothing.
    driver.Pick(w->cbCondClass_Classes, 0);
    driver.Click(w->bCondClass_Add);
    // Row 0 of the grid is its heading, so the first restriction would stand in row 1.
    EXPECT_TRUE(w->sgCondClass_All->Cells(0, 1).empty());
    // The five classes at any level; then "Any" at level 2.
    for (int i = 0; i < 5; ++i) {
        // Position 0 is Any. The class just added leaves the list and the next one moves up to 1,
        // so the same position picks Bard, Fighter, Monk, Rogue and Wizard in turn.
        driver.Pick(w->cbCondClass_Classes, 1);
        driver.Click(w->bCondClass_Add);
    }
    // One heading row and five classes.
    EXPECT_EQ(w->sgCondClass_All->RowCount(), 6);
    EXPECT_TRUE(w->rbCondClass_AllowOnly->Enabled());
    driver.Click(w->rbCondClass_Specific);
    driver.Paste(w->eCondClass_Level, u"2x");
    EXPECT_EQ(w->eCondClass_Level->Text(), u"2");
    driver.Pick(w->cbCondClass_Classes, 0);
    driver.Click(w->bCondClass_Add);
    // Any was the last entry, so the list is empty and there is nothing left to add.
    EXPECT_FALSE(w->bCondClass_Add->Enabled());
    EXPECT_EQ(w->sgCondClass_All->RowCount(), 7);
    // Removing the first row moves the others up and gives its class back.
    driver.SelectCell(w->sgCondClass_All, 0, 1);
    driver.Click(w->bCondClass_Remove);
    EXPECT_EQ(w->sgCondClass_All->RowCount(), 6);
    EXPECT_EQ(w->cbCondClass_Classes->Items().Count(), 1);
    // Six rows less the heading are five restrictions, too many for "allow only". The wizard asks
    // first, and after Yes the grid has 4 rows: the heading and three restrictions.
    script.Box(Match::Exact(u"c66722"), Match::Exact(u"Question"), IDYES, MB_YESNO | MB_ICONQUESTION);
    driver.Click(w->rbCondClass_AllowOnly);
    EXPECT_EQ(w->sgCondClass_All->RowCount(), 4);
    EXPECT_TRUE(w->rbCondClass_AllowOnly->Checked());
}

}  // namespace
