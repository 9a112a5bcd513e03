// The creature properties dialog on the sample game, driven as a designer would: its modes and
// what OK writes, the resref refusals, the localised form, the variables dialog, the hand-over of
// a blueprint, and "Update instances in current area" with its question declined.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "creature/dlgcreatureedit.h"
#include "creatureformfixture.h"
#include "dialogs/dlgsoundsetselect.h"
#include "dialogs/dlgvartable.h"
#include "palette/dlgpalettechooser.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "module/scriptvariables.h"
#include "objects/creatureinstance.h"
#include "objects/dialogs/instanceupdater.h"
#include "panels/veyrapanel.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "services/tlkstrings.h"
#include "veymath/quaternion.h"
#include "veymath/vector.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// A string with null text becomes an empty one, so the comparisons below never convert from null.
UString Tlk(uint32_t strRef) {
    const CExoString text = GetTlkString(strRef);
    return plat::rtl::ToUString(text.Text() ? text.Text() : "");
}

// The tests make their own dialogs and delete them after ShowModal; the fixture supplies the work
// folder, the reading back of what was written and the clearing of the idle event.
class CreatureEditDialog : public krtest::CreatureFormTest {
protected:
    void TearDown() override {
        Application->OnIdle = nullptr;
        CreatureFormTest::TearDown();
    }
    // The real path behind WORKTEMP, in the form SetFolder is given; Saved reads the same folder
    // back through the alias.
    CExoString WorkFolder() const { return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")); }
    std::unique_ptr<TKRCreatureTemplate> Saved(const char* resRef) {
        // The dialog has written since the folder was last listed; the listing is renewed so that
        // the new file can be found.
        g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        auto blueprint = std::make_unique<TKRCreatureTemplate>();
        // A fatal assertion needs a function returning void, so a failed load is noted here and
        // the blueprint is returned anyway.
        EXPECT_TRUE(blueprint->Load(resRef, 2027)) << resRef;
        return blueprint;
    }
    Driver driver;
};

TEST_F(CreatureEditDialog, BlueprintModeWritesItsFileAndIsLocalised) {
    // The two flags choose the mode. In these tests the first is true when a placed creature is
    // edited and the second when the result is a new blueprint: false and false edit a blueprint,
    // false and true copy one, true and false change an instance, true and true save an instance
    // as a blueprint.
    auto* dialog = new TdlgCreatureEdit(nullptr, false, false, nullptr, nullptr);
    ASSERT_TRUE(dialog->CheckResRef(CResRef("kr_wayfarer"), true));
    dialog->SetFolder(WorkFolder());
    // Captions and "short|long" hints from the talk table; Tag -1 keeps the design text.
    EXPECT_EQ(dialog->Caption(), u"Creature Properties");  // the command's text without its ellipsis
    EXPECT_EQ(dialog->tsBasic->Caption(), Tlk(7119));
    EXPECT_EQ(dialog->eTag->Hint(), Tlk(7124) + u"|" + Tlk(7134));
    EXPECT_EQ(dialog->bUpdateInstancesInArea->Caption(), Tlk(7188));
    EXPECT_EQ(dialog->vpCreature->Tag(), -1);
    EXPECT_EQ(dialog->eACTotal->Tag(), 1);
    ModalScript script;
    // The handler is queued now and runs while ShowModal below is waiting. A failed ASSERT inside
    // it leaves the handler, not the test.
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_TRUE(dialog->bUpdateInstancesInArea->Visible());
        EXPECT_EQ(dialog->eFirstName->Text(), u"Ansel");
        d.SelectTab(dialog->pcProperties, dialog->tsStatistics);
        // Each ability header stands over its own column, clear of the next header, with
        // room for its whole text.
        struct Column {
            const char* header;
            uint32_t strRef;
            TControl* first;
            TControl* last;
        };
        // The score column spans two controls, the edit box and its up-down, so its header must
        // reach the right edge of the second. The other columns are one box wide. The order is
        // left to right, which the overlap check relies on.
        const Column columns[] = {{"lAbilityScore", 7463, dialog->eAbility[0], dialog->udAbility[0]},
                                  {"lRacialModifier", 10415, dialog->eRacialMod[0], dialog->eRacialMod[0]},
                                  {"lTotal", 7405, dialog->eAbilityTotal[0], dialog->eAbilityTotal[0]},
                                  {"lAbilityBonus", 7404, dialog->eAbilityBonus[0], dialog->eAbilityBonus[0]}};
        const TLabel* previous = nullptr;
        for (const Column& column : columns) {
            // The labels are looked up by name; a missing component or one that is no label both
            // give null and stop here.
            auto* header = dynamic_cast<TLabel*>(dialog->FindComponent(column.header));
            ASSERT_NE(header, nullptr) << column.header;
            EXPECT_EQ(header->Caption(), Tlk(column.strRef)) << column.header;
            // Positions count from the parent, so the comparisons that follow mean something only
            // when header and column share one.
            EXPECT_EQ(header->Parent(), column.first->Parent()) << column.header;
            EXPECT_LE(header->Left(), column.first->Left()) << column.header;
            EXPECT_GE(header->Left() + header->Width(), column.last->Left() + column.last->Width()) << column.header;
            EXPECT_LE(header->Top() + header->Height(), column.first->Top()) << column.header;
            // The height the text takes when wrapped to the label's width must fit, or its last
            // line would be cut off.
            EXPECT_LE(header->NaturalSize(header->Width()).cy, header->Height()) << column.header;
            if (previous != nullptr) {
                EXPECT_LE(previous->Left() + previous->Width(), header->Left()) << column.header;
            }
            previous = header;
        }
        d.Focus(dialog->eAbility[0]);
        dialog->eAbility[0]->UserReplaceText(u"16x");
        EXPECT_EQ(dialog->eAbility[0]->Text(), u"16") << "digits only while typing";
        // Leaving the box is what makes the typed score count: the total is read only after the
        // focus has moved on.
        d.Focus(dialog->eAbility[1]);
        EXPECT_EQ(dialog->eAbilityTotal[0]->Text(), u"16");
        d.SelectTab(dialog->pcProperties, dialog->tsBasic);
        d.Focus(dialog->eFirstName);
        dialog->eFirstName->UserReplaceText(u"Anselm");
        // OK ends the modal loop, so ShowModal returns mrOk once this handler is done.
        d.Click(dialog->bOK);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(Application->OnIdle, nullptr) << "closing hands the idle event back";
    // Closing does not destroy the dialog, which is why its result could be read first and the
    // delete is left to the test.
    delete dialog;
    auto saved = Saved("kr_wayfarer");
    EXPECT_EQ(saved->Str, 16);
    CExoString first;
    saved->FirstName.GetString(0, first);
    EXPECT_STREQ(first.Text(), "Anselm");
    EXPECT_EQ(saved->PaletteID, 1);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(work) / "kr_wayfarer.utc"));
}

TEST_F(CreatureEditDialog, CopyModeRefusesTakenNamesAndNeedsACategoryForAPlacedCreature) {
    auto* copy = new TdlgCreatureEdit(nullptr, false, true, nullptr, nullptr);
    ASSERT_TRUE(copy->CheckResRef(CResRef("kr_wayfarer"), true));
    copy->SetFolder(WorkFolder());
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_FALSE(copy->bUpdateInstancesInArea->Visible());
        EXPECT_EQ(copy->eResRef->Text(), u"wayfarer001");
        d.SelectTab(copy->pcProperties, copy->tsAdvanced);
        d.Focus(copy->eResRef);
        copy->eResRef->UserReplaceText(u"kr_boulder");
        d.Focus(copy->eDecayTime);
        // The box is queued after the focus has left the resref, so the refusal of the taken name
        // is expected from OK and not from leaving the box.
        script.Box(Match::Exact(Tlk(TdlgCreatureEdit::kNameTakenText)), Match::Any(), IDOK);
        d.Click(copy->bOK);
        EXPECT_EQ(copy->ModalResult(), mrNone);
        // The accepted name is the one CheckResRef was given, not the "wayfarer001" proposed when
        // the dialog opened.
        EXPECT_EQ(copy->eResRef->Text(), u"kr_wayfarer") << "back to the last accepted name";
        // An empty name disables OK; leaving the box restores the name.
        d.Focus(copy->eResRef);
        copy->eResRef->UserReplaceText(u"");
        EXPECT_FALSE(copy->bOK->Enabled());
        d.Focus(copy->eDecayTime);
        EXPECT_EQ(copy->eResRef->Text(), u"kr_wayfarer");
        d.Click(copy->bCancel);
    });
    EXPECT_EQ(copy->ShowModal(), mrCancel);
    delete copy;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(work) / "kr_boulder.utc"));

    // A placed creature saved as a blueprint: a category is needed, the inventory becomes resrefs.
    auto wayfarer = Blueprint("kr_wayfarer");
    // The dialog gets a bare pointer to this local, so it must be deleted before the test body
    // ends.
    TKRCreatureInstance placed(nullptr, wayfarer.get(), Quaternion{1, 0, 0, 0}, Vector{0, 0, 0});
    auto* save = new TdlgCreatureEdit(nullptr, true, true, nullptr, &placed);
    save->AllowResRefEdit(true);
    save->SetFolder(WorkFolder());
    // Set before showing, so the box already holds the name when the form opens.
    save->Form.FResRefText = "kr_from_placed";
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_EQ(save->pcProperties->ActivePage(), save->tsAdvanced);
        EXPECT_EQ(save->eResRef->Text(), u"kr_from_placed");
        EXPECT_TRUE(save->ePaletteCategory->Visible());
        // The first OK finds no category, shows this message and stays open; with category 1 set,
        // the second OK goes through and the file carries PaletteID 1.
        script.Box(Match::Exact(Tlk(67083)), Match::Any(), IDOK);
        d.Click(save->bOK);
        EXPECT_EQ(save->ModalResult(), mrNone);
        save->SetPaletteCategory(1);
        d.Click(save->bOK);
    });
    ASSERT_EQ(save->ShowModal(), mrOk);
    delete save;
    auto fromPlaced = Saved("kr_from_placed");
    // Items is a pointer that may be null as well as a list that may be empty; both are ruled out
    // before the first element is read.
    ASSERT_TRUE(fromPlaced->Items && !fromPlaced->Items->empty());
    ASSERT_TRUE((*fromPlaced->Items)[0]->ResRef);
    EXPECT_EQ(*(*fromPlaced->Items)[0]->ResRef, CResRef("kr_amulet001"));
    EXPECT_EQ(fromPlaced->PaletteID, 1);
}

TEST_F(CreatureEditDialog, InstanceModeWritesIntoThePlacedCreatureOnly) {
    auto wayfarer = Blueprint("kr_wayfarer");
    TKRCreatureInstance placed(nullptr, wayfarer.get(), Quaternion{1, 0, 0, 0}, Vector{0, 0, 0});
    // Four points of damage that the edit must carry along: with 20 points in full and 16 left,
    // raising the full value to 21 must leave 17.
    placed.CurrentHitPoints = static_cast<int16_t>(placed.HitPoints - 4);
    auto* dialog = new TdlgCreatureEdit(nullptr, true, false, nullptr, &placed);
    dialog->SetFolder(WorkFolder());
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_FALSE(dialog->ePaletteCategory->Visible());
        EXPECT_FALSE(dialog->bUpdateInstancesInArea->Visible());
        d.SelectTab(dialog->pcProperties, dialog->tsStatistics);
        // One step up, which gives the + 1 expected below.
        d.Spin(dialog->udHitPoints, btNext);
        d.Click(dialog->bOK);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    delete dialog;
    // The blueprint the creature was made from still has the old value, so this also shows that
    // the edit did not reach it.
    EXPECT_EQ(placed.HitPoints, wayfarer->HitPoints + 1);
    EXPECT_EQ(placed.CurrentHitPoints, placed.HitPoints - 4) << "the damage is kept";
    EXPECT_TRUE(std::filesystem::is_empty(work)) << "nothing is written";
}

TEST_F(CreatureEditDialog, HandedInBlueprintVariablesAndUpdatingInstances) {
    // EditObject: once loads it, twice keeps the first, null detaches it.
    auto supplied = Blueprint("kr_twoclass");
    // Handed in second and expected to be ignored: "Mira" below is the name from the first
    // blueprint.
    auto other = Blueprint("kr_wayfarer");
    {
        auto* dialog = new TdlgCreatureEdit(nullptr, false, false, nullptr, nullptr);
        dialog->EditObject(supplied.get());
        dialog->EditObject(other.get());
        EXPECT_EQ(dialog->eFirstName->Text(), u"Mira");
        EXPECT_FALSE(dialog->bUpdateInstancesInArea->Visible());
        // OK must still return mrOk; the result is then fetched from the dialog with SaveBlueprint
        // in place of a file.
        dialog->SetWriteFile(false);
        dialog->SetPaletteCategory(1);
        ModalScript script;
        script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) { d.Click(dialog->bOK); });
        ASSERT_EQ(dialog->ShowModal(), mrOk);
        // Filled after the modal loop has ended but before the dialog is deleted, as the edited
        // values are still held by it.
        TKRCreatureTemplate filled;
        EXPECT_TRUE(dialog->SaveBlueprint(&filled));
        // The offered feat first, then the one without a definition.
        EXPECT_EQ(filled.Feats, (std::vector<uint16_t>{7, 40}));
        EXPECT_TRUE(std::filesystem::is_empty(work)) << "writing is off";
        // The detach must come before the delete. Reading supplied afterwards checks that it
        // outlived the dialog.
        dialog->EditObject(nullptr);
        delete dialog;  // the blueprint stays ours
        EXPECT_EQ(supplied->Classes[0].ClassId, 9);
    }

    // The variables dialog edits the dialog's copy only.
    auto* dialog = new TdlgCreatureEdit(nullptr, false, false, nullptr, nullptr);
    ASSERT_TRUE(dialog->CheckResRef(CResRef("kr_wayfarer"), true));
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dialog->pcProperties, dialog->tsAdvanced);
        // Queued inside the outer handler, just before the click that opens the inner dialog. That
        // click returns when the inner dialog has closed, so the count after it already includes
        // the new variable.
        script.Form("TdlgVarTable", Match::Any(), [&](TForm& form, Driver& v) {
            auto& table = static_cast<TdlgVarTable&>(form);
            v.Focus(table.eName);
            v.Type(table.eName, u"nAdded");
            v.Focus(table.eValue);
            v.Type(table.eValue, u"3");
            v.Click(table.bAdd);
            v.Click(table.bOK);
        });
        d.Click(dialog->bVariables);
        // The blueprint's one variable and nAdded. The last check of the test reads the blueprint
        // again and still finds one.
        EXPECT_EQ(dialog->Form.FVariables->GetList().size(), 2u);
        // "Update instances": the updater's first question declined still marks the update.
        script.Box(Match::Exact(Tlk(TKRInstanceUpdater::kAskAllAreasText)), Match::Any(), IDCANCEL);
        d.Click(dialog->bUpdateInstancesInArea);
        EXPECT_TRUE(dialog->InstancesUpdated());
        d.Click(dialog->bCancel);
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    delete dialog;
    EXPECT_EQ(Blueprint("kr_wayfarer")->VarTable->GetList().size(), 1u) << "Cancel writes nothing";
}

TEST_F(CreatureEditDialog, AdvancedControlsAndChoosers) {
    auto* dialog = new TdlgCreatureEdit(nullptr, false, true, nullptr, nullptr);
    ASSERT_TRUE(dialog->CheckResRef(CResRef("kr_twoclass"), true));
    ModalScript script;
    script.Form("dlgCreatureEdit", Match::Any(), [&](TForm&, Driver& d) {
        // The unique tag: the same while no object takes it.
        d.Click(dialog->bUniqueTag);
        EXPECT_EQ(dialog->eTag->Text(), u"KR_CREATURE_000");
        d.Click(dialog->bUniqueTag);
        EXPECT_EQ(dialog->eTag->Text(), u"KR_CREATURE_000");
        d.SelectTab(dialog->pcProperties, dialog->tsAdvanced);
        // The resref keeps 16 resref characters.
        d.Focus(dialog->eResRef);
        // Capitals become small, and the space, "-" and "!" are dropped, which gives
        // "anamewith_morethan16"; the first 16 characters of that are "anamewith_moreth". The
        // underscore is allowed and stays.
        dialog->eResRef->UserReplaceText(u"A Name-With_More!Than16");
        EXPECT_EQ(dialog->eResRef->Text(), u"anamewith_moreth");
        // Lootable corpses have no treasure model; the decay time clamps when left.
        EXPECT_TRUE(dialog->cbTreasurePile->Enabled());
        // A click toggles the box, so this relies on it being unchecked at first, as the enabled
        // list above shows.
        d.Click(dialog->xbLootable);
        EXPECT_FALSE(dialog->cbTreasurePile->Enabled());
        d.Focus(dialog->eDecayTime);
        // Zero may stand while the box has the focus; leaving it raises the value to 5, in the
        // text and in the form's data alike.
        dialog->eDecayTime->UserReplaceText(u"0");
        d.Focus(dialog->eCRAdjustment);
        EXPECT_EQ(dialog->eDecayTime->Text(), u"5");
        EXPECT_EQ(dialog->Form.DecayTime, 5);
        // The rating follows the adjustment, also shown on the Basic page after a page change.
        dialog->eCRAdjustment->UserReplaceText(u"3");
        // Moving the focus away takes over the adjustment before the page is changed.
        d.Focus(dialog->eDecayTime);
        d.SelectTab(dialog->pcProperties, dialog->tsBasic);
        // The two boxes are compared with each other and not with a fixed number, so the test does
        // not depend on how the rating is computed.
        EXPECT_EQ(dialog->eCRBasic->Text(), dialog->eChallengeRating->Text());
        EXPECT_EQ(dialog->Form.CRAdjustment, 3);
        // The palette category through its chooser; Cancel changes nothing.
        const uint8_t category = dialog->PaletteCategory();
        script.Form("TdlgPaletteChooser", Match::Any(), [](TForm& form, Driver& c) {
            // The cast relies on the script having matched the form by its class name; the sound
            // set handler below does the same.
            c.Click(static_cast<TdlgPaletteChooser&>(form).bCancel);
        });
        d.Click(dialog->bPaletteCategory);
        EXPECT_EQ(dialog->PaletteCategory(), category);
        // The sound set through its chooser.
        d.SelectTab(dialog->pcProperties, dialog->tsAdvanced);
        script.Form("TdlgSoundSetSelect", Match::Any(), [](TForm& form, Driver& c) {
            auto& chooser = static_cast<TdlgSoundSetSelect&>(form);
            // Found by its text, so the order of the list does not matter; a missing entry gives a
            // negative index.
            const int guard = chooser.lbStrRefs->Items().IndexOf(u"Gruff Guard");
            ASSERT_GE(guard, 0);
            c.Select(chooser.lbStrRefs, guard);
            c.Click(chooser.bOk);
        });
        d.Click(dialog->bEditSoundSet);
        EXPECT_EQ(dialog->eSoundSet->Text(), u"Gruff Guard");
        d.Click(dialog->bCancel);
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    delete dialog;
}

}  // namespace
