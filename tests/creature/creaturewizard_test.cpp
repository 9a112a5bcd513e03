// The creature wizard's pages over the sample game: the racial defaults of a player and a
// non-player race, the class slots and level edits, levelling with its hit points and its
// failures, the gender and appearance refusals, the name rules, and Finish writing the blueprint,
// failing to, or only handing it over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "creature/creaturehitpoints.h"
#include "creaturewizardfixture.h"
#include "exobase/exoresman.h"
#include "objects/creaturetemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "services/tlkstrings.h"

namespace {

using namespace plat::ui;
using krtest::CreatureWizardTest;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using Page = TdlgCreatureWizard::Page;

// A name without text gives a null pointer, which is turned into "" before a string is built from
// it.
std::string FirstName(const TKRCreature& creature) {
    CExoString text;
    creature.FirstName.GetString(0, text);
    return text.Text() ? text.Text() : "";
}

TEST_F(CreatureWizardTest, ThePlayerRaceBringsItsDefaultClassAppearanceAndPortrait) {
    NewWizard();
    EXPECT_EQ(wizard->Caption(), Tlk(7765));
    EXPECT_EQ(wizard->bClassAdd->Caption(), Tlk(7743));
    // The name buttons roll a random name, and say so.
    EXPECT_EQ(Text(wizard->bRandom->Caption()), "Random");
    EXPECT_EQ(Text(wizard->bRandomLastName->Caption()), "Random");
    EXPECT_FALSE(wizard->bBack->Enabled());
    EXPECT_EQ(wizard->lbFactions->Items().Count(), 4) << "every faction but the first";
    // The index is used to fetch an item on the next line, so the test must stop here if nothing
    // is selected.
    ASSERT_GE(wizard->lbFactions->ItemIndex(), 0);
    // The list keeps a number in each item's object pointer. The pointer is only compared and
    // never followed; the entry chosen at the start carries 1.
    EXPECT_EQ(wizard->lbFactions->Items().Objects(wizard->lbFactions->ItemIndex()), reinterpret_cast<void*>(1));
    driver.Click(wizard->bNext);
    ASSERT_NO_FATAL_FAILURE(PassRacialType(krtest::kHumanRace));
    ASSERT_EQ(wizard->CurrentPage(), Page::kClassLevelPage);
    TKRCreatureTemplate& b = *wizard->Blueprint();
    EXPECT_EQ(b.Race, krtest::kHumanRace);
    EXPECT_EQ(Text(wizard->eClass[0]->Text()), "Fighter");
    EXPECT_EQ(wizard->udClassLevel[0]->Position(), 2);
    EXPECT_EQ(Text(wizard->eClassLevel[0]->Text()), "2");
    EXPECT_EQ(wizard->lbClasses->Items().IndexOf(u"Fighter"), -1) << "the slot's class leaves the list";
    EXPECT_EQ(Text(wizard->cbAppearance->Text()), "Wayfarer");
    EXPECT_EQ(b.Gender, 0) << "the race's ini";
    EXPECT_EQ(b.PortraitId, 1) << "po_hu_m_01_";
    EXPECT_TRUE(wizard->eLastName->Visible());
    EXPECT_TRUE(wizard->bRandom->Visible());
    // A player race gets no proposed name, unlike the beast in the next test, and has the random
    // name buttons instead.
    EXPECT_TRUE(wizard->eCreatureName->Text().empty());
    // The default class and level are already valid, so the page can be left without any input.
    EXPECT_TRUE(wizard->bNext->Enabled());
}

TEST_F(CreatureWizardTest, ANonPlayerRaceHidesTheLastNameAndProposesANumberedName) {
    NewWizard();
    ASSERT_NO_FATAL_FAILURE(PassRacialType(krtest::kBeastRace));
    ASSERT_EQ(wizard->CurrentPage(), Page::kClassLevelPage);
    EXPECT_FALSE(wizard->eLastName->Visible());
    EXPECT_FALSE(wizard->lLastName->Visible());
    EXPECT_FALSE(wizard->bRandomLastName->Visible());
    EXPECT_FALSE(wizard->bRandom->Visible());
    // The three digits can differ from run to run, so the name is matched by pattern, with either
    // case for its first letter.
    EXPECT_TRUE(std::regex_match(Text(wizard->eCreatureName->Text()), std::regex("[Bb]east[0-9]{3}")))
        << Text(wizard->eCreatureName->Text());
    EXPECT_EQ(Text(wizard->eClass[0]->Text()), "Wardkeeper");
    EXPECT_EQ(wizard->udClassLevel[0]->Position(), 3);
    EXPECT_EQ(wizard->Blueprint()->Appearance, 2);

    // Levelled once; Back and Next again start over from the race without its default class,
    // so a changed level stays and no level is added twice.
    driver.Click(wizard->bNext);
    ASSERT_EQ(wizard->CurrentPage(), Page::kAppearancePage);
    // This is the default level 3 of the Wardkeeper, given when the class page was left.
    EXPECT_EQ(wizard->Blueprint()->LevelCount, 3);
    driver.Click(wizard->bBack);
    SetLevel(0, 2);
    driver.Click(wizard->bNext);
    ASSERT_EQ(wizard->CurrentPage(), Page::kAppearancePage);
    // If the second pass had added to the first, the count would be 3 + 2 = 5.
    EXPECT_EQ(wizard->Blueprint()->LevelCount, 2);
    EXPECT_EQ(wizard->Blueprint()->Classes[0].Level, 2);
    EXPECT_EQ(wizard->udClassLevel[0]->Position(), 2);
}

TEST_F(CreatureWizardTest, LevelTextsMustEqualTheirUpDown) {
    NewWizard();
    ASSERT_NO_FATAL_FAILURE(PassRacialType(krtest::kHumanRace));
    struct Case {
        const char16_t* typed;
        const char* shown;
        bool next;
    };
    // "0" and "99" stay in the box as typed but block Next, while "5x" loses its letter and passes
    // as 5. The last case follows an empty box and shows that a valid level enables Next again.
    const Case cases[] = {{u"0", "0", false}, {u"99", "99", false}, {u"5x", "5", true}, {u"", "", false},
                          {u"2", "2", true}};
    for (const Case& c : cases) {
        driver.Focus(wizard->eClassLevel[0]);
        // The text goes in as user input, so the edit's own filtering and change handling take
        // part.
        wizard->eClassLevel[0]->UserReplaceText(c.typed);
        EXPECT_EQ(Text(wizard->eClassLevel[0]->Text()), c.shown);
        EXPECT_EQ(wizard->bNext->Enabled(), c.next) << c.shown;
    }
}

// A class row without a name is never offered, not even before the list is first refilled.
TEST_F(CreatureWizardTest, TheClassListNeverOffersANamelessClass) {
    NewWizard();
    // Checked before a race is chosen, when the list still has its first filling.
    EXPECT_EQ(wizard->lbClasses->Items().IndexOf(u"--INVALID--"), -1);
    ASSERT_NO_FATAL_FAILURE(PassRacialType(krtest::kHumanRace));
    EXPECT_EQ(wizard->lbClasses->Items().IndexOf(u"--INVALID--"), -1);
    // A real class must be there, or the two checks for the nameless one would also pass on an
    // empty list.
    EXPECT_GE(wizard->lbClasses->Items().IndexOf(u"Rogue"), 0);
}

TEST_F(CreatureWizardTest, DeletingSlotOneClosesTheSlotsUp) {
    NewWizard();
    ASSERT_NO_FATAL_FAILURE(PassRacialType(krtest::kHumanRace));
    // With the Fighter that the race brings, these two fill all three class slots, which is why
    // the add button is disabled below.
    ASSERT_NO_FATAL_FAILURE(AddClass(krtest::kRogueClass));
    ASSERT_NO_FATAL_FAILURE(AddClass(krtest::kClericClass));
    // The two levels differ so that the checks after the deletion can tell whether each level
    // moved along with its class.
    SetLevel(1, 3);
    SetLevel(2, 4);
    EXPECT_FALSE(wizard->bClassAdd->Enabled());
    // Slot 0 is removed, and the others move down one place with their levels: Rogue 3 from slot 1
    // to 0 and Cleric 4 from slot 2 to 1.
    driver.Click(wizard->bClassDelete[0]);
    EXPECT_EQ(Text(wizard->eClass[0]->Text()), "Rogue");
    EXPECT_EQ(wizard->udClassLevel[0]->Position(), 3);
    EXPECT_EQ(Text(wizard->eClass[1]->Text()), "Cleric");
    EXPECT_EQ(wizard->udClassLevel[1]->Position(), 4);
    // The slot left over at the end goes back to its empty state: no class, nothing to delete and
    // level 1.
    EXPECT_TRUE(wizard->eClass[2]->Text().empty());
    EXPECT_FALSE(wizard->bClassDelete[2]->Enabled());
    EXPECT_EQ(wizard->udClassLevel[2]->Position(), 1);
    EXPECT_GE(wizard->lbClasses->Items().IndexOf(u"Fighter"), 0) << "the deleted class is offered again";
    EXPECT_EQ(wizard->lbClasses->Items().IndexOf(u"Rogue"), -1);
    EXPECT_EQ(wizard->lbClasses->Items().IndexOf(u"--INVALID--"), -1);
}

TEST_F(CreatureWizardTest, AFailedLevelIsReportedPerSlotAndTheRaceIsAppliedAgain) {
    NewWizard();
    ASSERT_NO_FATAL_FAILURE(PassRacialType(krtest::kHumanRace));
    ASSERT_NO_FATAL_FAILURE(AddClass(krtest::kWardkeeperClass));
    SetLevel(1, 12);  // beyond the class's highest level
    ModalScript script;
    // The answer is set up before the click because the message box is modal and opens while the
    // click is still being handled.
    script.Box(Match::Contains(u"Wardkeeper"), Match::Exact(Tlk(63838)), IDOK);
    driver.Click(wizard->bNext);
    // Fails if the expected box never came up, so a silent refusal does not pass.
    script.VerifyAllUsed();
    EXPECT_EQ(wizard->CurrentPage(), Page::kClassLevelPage);
    const TKRCreatureTemplate& b = *wizard->Blueprint();
    // The Fighter levels in slot 0 were valid, yet they are gone too: one failing slot undoes all
    // levelling. Race and portrait are set again, so the blueprint is as it was on entering the
    // page.
    EXPECT_EQ(b.LevelCount, 0);
    EXPECT_EQ(b.Classes[0].ClassId, -1);
    EXPECT_EQ(b.Race, krtest::kHumanRace);
    EXPECT_EQ(b.PortraitId, 1);
    EXPECT_EQ(Text(wizard->eClass[0]->Text()), "Fighter") << "the form keeps the designer's choice";
}

// The refusal says that the levels could not be given and why; it does not read as a prerequisite
// of the class on itself ("Needs level 3 in Sorcerer").
TEST_F(CreatureWizardTest, ARefusedClassIsNotNamedAsItsOwnPrerequisite) {
    NewWizard();
    ASSERT_NO_FATAL_FAILURE(PassRacialType(krtest::kHumanRace));
    ASSERT_NO_FATAL_FAILURE(AddClass(krtest::kSorcererClass));
    SetLevel(1, 3);
    ModalScript script;
    script.Box(Match::Contains(u"Sorcerer"), Match::Exact(Tlk(63838)), IDOK);
    driver.Click(wizard->bNext);
    script.VerifyAllUsed();
    // Stops the test before the first log entry is read if there is none, and also fails if a
    // second box was shown.
    ASSERT_EQ(script.Log().size(), 1u);
    const std::string text = Text(script.Log()[0].text);
    // The class name alone may appear, and the script above requires it. Only the wording of a
    // prerequisite, with "in" before the name, is refused.
    EXPECT_EQ(text.find("in Sorcerer"), std::string::npos) << text;
    EXPECT_EQ(wizard->CurrentPage(), Page::kClassLevelPage);
}

TEST(CreatureHitPoints, RoundingAndOnePointPerLevel) {
    struct Rounding {
        float accumulated;
        int expected;
    };
    // Exactly one half goes down and anything above it goes up. That 7.5 gives 7 also rules out
    // rounding halves to the even number, which would give 8.
    for (const Rounding& r : {Rounding{10.5f, 10}, {10.51f, 11}, {7.5f, 7}, {7.6f, 8}, {0.0f, 0}})
        EXPECT_EQ(RoundAccumulatedHitPoints(r.accumulated), r.expected) << r.accumulated;

    struct Case {
        int con, base, levels;
        bool toughness;
        int hitPoints, maxHitPoints;
    };
    // Constitution 6 has modifier -2, so three levels cost 6 points: 4 - 6 is raised to 3, and
    // HitPoints becomes 9 because it leaves the modifier out (9 - 6 = 3). Toughness adds one point
    // per level after that minimum, giving 6. In the last case +2 over two levels turns 20 into a
    // maximum of 24, while HitPoints stays 20.
    const Case cases[] = {
        {6, 4, 3, false, 9, 3},    // 4 - 6 would leave the three levels below one point each
        {6, 4, 3, true, 9, 6},
        {3, 0, 4, false, 20, 4},   // modifier -4
        {3, 0, 4, true, 20, 8},
        {14, 20, 2, false, 20, 24},
    };
    for (const Case& c : cases) {
        TKRCreatureTemplate creature;
        creature.Race = 6;
        creature.Con = static_cast<uint8_t>(c.con);
        creature.Classes[0].ClassId = 4;
        creature.Classes[0].Level = static_cast<uint16_t>(c.levels);
        // Feat 40 is the one that makes the toughness cases come out higher than their twins.
        if (c.toughness) creature.Feats.push_back(40);
        // The base is the total before the Constitution modifier. The level count is passed in as
        // well as being set on the class slot.
        ApplyLevelledHitPoints(creature, c.base, c.levels);
        EXPECT_EQ(creature.HitPoints, c.hitPoints) << c.con << " " << c.base;
        EXPECT_EQ(creature.MaxHitPoints, c.maxHitPoints) << c.con << " " << c.base << " " << c.toughness;
    }
}

TEST_F(CreatureWizardTest, PartBasedAppearancesRefuseGendersOtherThanMaleAndFemale) {
    NewWizard();
    ASSERT_NO_FATAL_FAILURE(PassRacialType(krtest::kHumanRace));
    driver.Click(wizard->bNext);
    ASSERT_EQ(wizard->CurrentPage(), Page::kAppearancePage);
    TKRCreatureTemplate& b = *wizard->Blueprint();
    // The refusals below apply to part-based appearances, so the test first makes sure that the
    // blueprint has one.
    ASSERT_EQ(b.Appearance, 0);
    // "Both" on the part-based Wayfarer: back to the blueprint's own gender (male).
    wizard->cbGender->UserPick(2);
    // Both sides are checked: the box must show the old entry again and the blueprint must not
    // have taken the new one.
    EXPECT_EQ(wizard->cbGender->ItemIndex(), 0);
    EXPECT_EQ(b.Gender, 0);
    wizard->cbGender->UserPick(1);
    EXPECT_EQ(b.Gender, 1);
    // An accepted gender also changes the preview model at once.
    EXPECT_EQ(wizard->PreviewModelName, CExoString("pfh0"));
    // A blueprint gender above 1 goes to the male entry.
    b.Gender = 3;
    wizard->cbGender->UserPick(3);
    EXPECT_EQ(wizard->cbGender->ItemIndex(), 0);
    EXPECT_EQ(b.Gender, 0);
    // A gender of neither kind already shown keeps a part-based appearance from being chosen.
    b.Gender = 4;
    // The box is set directly to match the blueprint, since a user pick of this gender would be
    // undone.
    wizard->cbGender->SetItemIndex(4);
    const int sylvan = wizard->cbAppearance->Items().IndexOf(u"Sylvan");
    // IndexOf gives -1 for a missing entry, and picking that would test nothing.
    ASSERT_GE(sylvan, 0);
    wizard->cbAppearance->UserPick(sylvan);
    EXPECT_EQ(Text(wizard->cbAppearance->Text()), "Wayfarer");
    EXPECT_EQ(b.Appearance, 0);
}

TEST_F(CreatureWizardTest, NamesBecomeSafeUniqueResRefsAndTags) {
    {
        // An empty file is enough, as only its name has to be taken. The block closes it before
        // the directory is read again.
        std::ofstream taken(work + "/ansel.utc");
    }
    // The file was made behind the resource manager's back, so without this refresh "ansel" would
    // still count as free and get no number.
    services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:"));
    struct Case {
        const char16_t* firstName;
        const char* resRef;  // a pattern
        const char* tag;
    };
    // The ResRef loses the prefix and the space, while the tag keeps the prefix and the letter
    // case and loses only the space. A name with no usable character falls back to "creature",
    // with a number if that is taken, and leaves the tag empty.
    const Case cases[] = {
        {u"kr_Ansel", "ansel[0-9]{3}", "kr_Ansel"},      // the reserved prefix goes; ansel is taken
        {u"Brannoc Coldhand", "brannoccoldhand", "BrannocColdhand"},
        {u"?!*", "creature([0-9]{3})?", ""},
    };
    for (const Case& c : cases) {
        // Each case starts with a new wizard, so no name, tag or ResRef is left over from the case
        // before.
        NewWizard();
        wizard->eCreatureName->SetText(c.firstName);
        wizard->eLastName->SetText(u"Vale");
        ASSERT_TRUE(wizard->ApplyName());
        const TKRCreatureTemplate& b = *wizard->Blueprint();
        // Lower-cased so that the patterns need to cover only one letter case.
        const std::string resRef = b.TemplateResRef.CopyToString().LowerCase().Text();
        EXPECT_TRUE(std::regex_match(resRef, std::regex(c.resRef))) << resRef;
        EXPECT_EQ(std::string(b.Tag.Text() ? b.Tag.Text() : ""), c.tag);
        // The name itself is stored as typed, even "?!*"; only the ResRef and the tag are cleaned
        // up.
        EXPECT_EQ(FirstName(b), Text(c.firstName));
        // The summary must show the full name after ApplyName alone, without any paging through
        // the wizard.
        EXPECT_NE(Text(wizard->mSummary->Text()).find(Text(c.firstName) + " Vale"), std::string::npos);
    }
}

}  // namespace
