// The level-up wizard over the sample game's classes: existing classes as lowest levels in their
// own slots, levels added to them and to a new class, hit points recomputed even when nothing was
// added, a class the list does not offer keeping the later classes in their slots, and a failing
// slot leaving the creature as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "creature/creaturelistfiles.h"
#include "creature/frmcreaturelevelupwizard.h"
#include "creatureformfixture.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "services/tlkstrings.h"

namespace {

using namespace plat::ui;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Drives the level-up wizard form in code: a test levels a creature through TCreatureListFiles,
// opens the form over it, moves the level counters or adds a class from the list, then applies and
// reads the creature back. The form takes a template and an instance pointer, and the tests fill
// one and pass null for the other. The fixture owns the form, so Open frees the previous one and
// TearDown frees the last before the base class cleans up. Most tests call ApplyLevels directly;
// the failing one goes through the OK button because it also checks the message box and the modal
// result.
class LevelupWizard : public krtest::CreatureFormTest {
protected:
    void TearDown() override {
        delete form;
        CreatureFormTest::TearDown();
    }
    // A human of that class and level, levelled by the rules as the creature wizard does.
    template <class Creature>
    static void Level(Creature& creature, const char* className, int levels, int slot) {
        // Filled only when empty, so a second call on the same creature, as for Fighter and then
        // Rogue, keeps the ranks it already has.
        if (creature.Skills.empty()) creature.Skills.assign(static_cast<size_t>(SkillCount), 0);
        creature.Race = 6;
        // The cast to the type the creature is not gives null, which yields the same
        // template-or-instance pair that the form takes.
        TCreatureListFiles rules(dynamic_cast<TKRCreatureTemplate*>(&creature),
                                 dynamic_cast<TKRCreatureInstance*>(&creature));
        float hitPoints = 0.0f;
        // A fatal assertion returns from this helper only, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_EQ(rules.LevelUpClass(CExoString(className), levels, hitPoints, slot), 0) << className;
    }
    TfrmCreatureLevelupWizard* Open(TKRCreatureTemplate* blueprint, TKRCreatureInstance* placed) {
        delete form;
        form = new TfrmCreatureLevelupWizard(nullptr, blueprint, placed);
        return form;
    }
    void AddClass(const char16_t* name) {
        // IndexOf gives -1 for a class that is not offered, which must not reach SetItemIndex as a
        // selection.
        const int item = form->lbClasses->Items().IndexOf(name);
        ASSERT_GE(item, 0);
        form->lbClasses->SetItemIndex(item);
        form->AddSelectedClass();
    }
    static std::string Text(const UString& text) { return plat::rtl::ToAnsi(text); }
    TfrmCreatureLevelupWizard* form = nullptr;
};

TEST_F(LevelupWizard, ExistingClassesAreLowestLevelsAndNewOnesAreAdded) {
    TKRCreatureTemplate fighter;
    ASSERT_NO_FATAL_FAILURE(Level(fighter, "Fighter", 5, 1));
    Open(&fighter, nullptr);
    EXPECT_EQ(form->Caption(), plat::rtl::ToUString(GetTlkString(40546).Text()));
    EXPECT_EQ(Text(form->eClass[0]->Text()), "Fighter");
    EXPECT_EQ(form->udClassLevel[0]->Position(), 5);
    // The level already held is the counter's lower bound, so the wizard can add levels but not
    // take them away.
    EXPECT_EQ(form->udClassLevel[0]->Min(), 5);
    EXPECT_EQ(form->lbClasses->Items().IndexOf(u"Fighter"), -1);
    EXPECT_EQ(form->lbClasses->ItemIndex(), -1);
    // The counter holds the total level of the class, not the number to add: going from 5 to 7
    // adds two.
    form->udClassLevel[0]->SetPosition(7);
    ASSERT_NO_FATAL_FAILURE(AddClass(u"Rogue"));
    EXPECT_TRUE(form->bClassDelete[1]->Enabled());
    form->udClassLevel[1]->SetPosition(3);
    ASSERT_TRUE(form->ApplyLevels());
    EXPECT_EQ(fighter.Classes[0].ClassId, 4);
    EXPECT_EQ(fighter.Classes[0].Level, 7);
    EXPECT_EQ(fighter.Classes[1].ClassId, 8);
    EXPECT_EQ(fighter.Classes[1].Level, 3);
    EXPECT_EQ(fighter.CurrentHitPoints, fighter.HitPoints);
    EXPECT_GE(fighter.MaxHitPoints, 10);
}

TEST_F(LevelupWizard, NothingAddedStillRecomputesTheHitPoints) {
    TKRCreatureInstance placed(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(Level(placed, "Fighter", 4, 1));
    const uint16_t levelBefore = placed.Classes[0].Level;
    placed.HitPoints = 10;
    placed.Con = 14;  // modifier 2
    // Cleared so that the value checked below can only come from the recomputation.
    placed.MaxHitPoints = 0;
    Open(nullptr, &placed);
    ASSERT_TRUE(form->ApplyLevels());
    EXPECT_EQ(placed.Classes[0].Level, levelBefore);
    EXPECT_EQ(placed.HitPoints, 10);
    EXPECT_EQ(placed.CurrentHitPoints, 10);
    // 10 + 4 * 2 = 18, or 22 with feat 40, which adds one point for each of the four levels.
    EXPECT_EQ(placed.MaxHitPoints, 10 + 4 * 2 + (placed.HasFeat(40) ? 4 : 0));
    // Constitution 3 (modifier -4): one point a level at least.
    placed.Con = 3;
    // The plain sum would be 2 + 4 * -4 = -14, so the floor of one point a level applies and gives
    // 4. The bonus of feat 40 still goes on top of that floor.
    placed.HitPoints = 2;
    ASSERT_TRUE(form->ApplyLevels());
    EXPECT_EQ(placed.MaxHitPoints, 4 + (placed.HasFeat(40) ? 4 : 0));
}

TEST_F(LevelupWizard, AClassTheListDoesNotOfferKeepsTheLaterClassesInTheirSlots) {
    TKRCreatureTemplate creature;
    ASSERT_NO_FATAL_FAILURE(Level(creature, "Fighter", 2, 1));
    creature.Classes[1].ClassId = 12;  // "Unfinished": no name, not offered
    creature.Classes[1].Level = 1;
    // Slot 3 counts from one and is Classes[2], which leaves the class set by hand between two
    // ordinary ones.
    ASSERT_NO_FATAL_FAILURE(Level(creature, "Rogue", 2, 3));
    Open(&creature, nullptr);
    EXPECT_EQ(Text(form->eClass[0]->Text()), "Fighter");
    EXPECT_EQ(Text(form->eClass[1]->Text()), "Unfinished");
    EXPECT_TRUE(form->SlotLocked(1));
    EXPECT_FALSE(form->udClassLevel[1]->Enabled());
    EXPECT_FALSE(form->bClassDelete[1]->Visible());
    EXPECT_EQ(Text(form->eClass[2]->Text()), "Rogue");
    EXPECT_EQ(form->udClassLevel[2]->Min(), 2);
    EXPECT_EQ(form->lbClasses->Items().IndexOf(u"--INVALID--"), -1);
    // Slots count from one here as well, so this aims at the Rogue shown in eClass[2].
    form->DeleteClassSlot(3);
    EXPECT_EQ(Text(form->eClass[2]->Text()), "Rogue") << "an existing class cannot be removed";
    form->udClassLevel[2]->SetPosition(4);
    ASSERT_TRUE(form->ApplyLevels());
    EXPECT_EQ(creature.Classes[0].ClassId, 4);
    EXPECT_EQ(creature.Classes[1].ClassId, 12);
    EXPECT_EQ(creature.Classes[1].Level, 1);
    EXPECT_EQ(creature.Classes[2].ClassId, 8);
    EXPECT_EQ(creature.Classes[2].Level, 4);
}

TEST_F(LevelupWizard, AFailingSlotLeavesTheCreatureUnchanged) {
    TKRCreatureTemplate creature;
    ASSERT_NO_FATAL_FAILURE(Level(creature, "Wardkeeper", 9, 1));
    TKRCreatureTemplate before;
    // Copied before the form opens, so that a change made by opening it would also show in the
    // final comparison.
    before.Assign(creature);
    Open(&creature, nullptr);
    form->udClassLevel[0]->SetPosition(12);  // beyond the class's highest level
    // This second slot could level without trouble; it is there to show that its result is dropped
    // along with the failing one.
    ASSERT_NO_FATAL_FAILURE(AddClass(u"Rogue"));
    ModalScript script;
    // The answer has to be queued before the click, since the box is modal and would otherwise
    // wait for a user.
    script.Box(Match::Contains(u"Wardkeeper"), Match::Exact(plat::rtl::ToUString(GetTlkString(63838).Text())), IDOK);
    form->bOKClick(form->bOK);
    script.VerifyAllUsed();
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_TRUE(creature.Equals(before));
    EXPECT_EQ(creature.Classes[1].ClassId, -1) << "the slot that levelled is not kept either";
}

}  // namespace
