// The encounter properties dialog on the built sample game: the count and spawn rules, the
// kept values the boxes cannot show, the validation messages, each mode and the UTE file
// written into the work folder and read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialoghost.h"
#include "dialogs/dlgencounteredit.h"
#include "dialogs/fraencountercreaturelist.h"
#include "exobase/tlktable.h"
#include "palette/dlgpalettechooser.h"
#include "palette/palettedata.h"
#include "objects/encounterinstance.h"
#include "objects/encountertemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "services/locedit.h"
#include "services/tlkstrings.h"
#include "support/scratchfolder.h"
#include "sampledialogfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

// Replaces the modal category chooser with a fixed answer. Storing the id in PaletteChooser and
// returning mrOk leaves the dialog in the state a user's choice would, so bPaletteCategoryClick
// can run without a second window to script.
class ChoosingEncounterEdit : public TdlgEncounterEdit {
public:
    using TdlgEncounterEdit::TdlgEncounterEdit;
    // The category ShowChooser hands over; the new blueprint test expects this 1 in
    // PaletteCategory and later as PaletteID in the saved blueprint.
    uint8_t chosenCategory = 1;

protected:
    int ShowChooser() override {
        PaletteChooser->ChosenId = chosenCategory;
        return mrOk;
    }
};

class SampleEncounterDialog : public SampleDialogFixture {
protected:
    // A fatal assertion inside OpenSampleGame only returns from that function. The wrapper passes
    // the failure on to SetUp, so that the test body does not run without a game.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame(true));
    }
    // Queued messages are worked off before the check for open forms, so a form whose closing is
    // still pending is not counted. The global string table pointer is cleared last and does not
    // reach into the next test.
    void TearDown() override {
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        g_pTlkTable = nullptr;
    }
    // The arguments pick the mode: an empty resref starts a new blueprint, a resref opens that
    // blueprint, copy makes a new one from it, and an instance edits a placed encounter. Each test
    // frees the dialog it gets.
    ChoosingEncounterEdit* Open(const char* resRef, bool copy = false, TKREncounterInstance* instance = nullptr) {
        return Create<ChoosingEncounterEdit>(nullptr, nullptr, copy, instance, CResRef(CExoString(resRef)));
    }
    // Calls the enter and exit handlers by hand around the text change, so a box that remembers
    // its old value on entry and corrects itself on exit behaves as it does under a user.
    void Enter(TEdit* edit, const char* text) {
        edit->OnEnter(edit);
        edit->SetText(plat::rtl::ToUString(text));
        edit->OnExit(edit);
    }
    std::string Text(TControl* control) { return plat::rtl::ToAnsi(control->Text()); }
    // A null text becomes an empty string, because building a std::string from a null pointer is
    // undefined.
    std::string Tlk(uint32_t strRef) { return GetTlkString(strRef).Text() ? GetTlkString(strRef).Text() : ""; }

    Driver driver;
};

TEST_F(SampleEncounterDialog, CountsStayOrdered) {
    auto* dlg = Open("kr_enc_beasts");
    // Traced through the table: maximum 0 is raised to 1 and pulls the minimum down to 1; 12 is
    // cut to 8; minimum 6 fits under 8. Maximum 3 then drags the minimum to 3, and minimum 5
    // pushes the maximum up to 5. The text abc brings back 5, and -4 becomes 1. The box just typed
    // into wins and the other one follows.
    struct Case {
        bool maximum;  // typed into the maximum box, else into the minimum box
        const char* typed;
        const char* shownMax;
        const char* shownMin;
    };
    // From 4 and 2, each case after the one before.
    const Case cases[] = {{true, "0", "1", "1"},  {true, "12", "8", "1"}, {false, "6", "8", "6"},
                          {true, "3", "3", "3"},  {false, "5", "5", "5"}, {true, "abc", "5", "5"},
                          {false, "-4", "5", "1"}};
    // One dialog serves all cases, so their order matters: moving a case changes the values that
    // the later ones start from.
    for (const Case& c : cases) {
        Enter(c.maximum ? dlg->eMaxCreatures : dlg->eRecCreatures, c.typed);
        EXPECT_EQ(Text(dlg->eMaxCreatures), c.shownMax) << c.typed;
        EXPECT_EQ(Text(dlg->eRecCreatures), c.shownMin) << c.typed;
    }
    // The respawn count has an upper limit of 32000, so 99999 is cut to it.
    Enter(dlg->eRespawns, "99999");
    EXPECT_EQ(Text(dlg->eRespawns), "32000");
    // The reset time has a lower limit of 1, so 0 is raised.
    Enter(dlg->eResetTime, "0");
    EXPECT_EQ(Text(dlg->eResetTime), "1");
    dlg->Free();
}

TEST_F(SampleEncounterDialog, SpawnControlAndInfiniteRespawn) {
    auto* dlg = Open("kr_enc_beasts");
    // The sample resets, respawns without end and lets reset be chosen.
    EXPECT_TRUE(dlg->xbReset->Enabled());
    // Endless respawn lives in the check box alone: the number box shows 0 and is shut.
    EXPECT_TRUE(dlg->xbRespawnInfinite->Checked());
    EXPECT_EQ(Text(dlg->eRespawns), "0");
    EXPECT_TRUE(dlg->xbRespawnInfinite->Enabled());
    EXPECT_FALSE(dlg->eRespawns->Enabled());
    TKREncounter out;
    dlg->ControlsToEncounter(out);
    // With the box checked, -1 is written and the 0 shown in eRespawns is ignored. Once it is
    // unchecked, the typed 7 goes out instead.
    EXPECT_EQ(out.Respawns, -1);
    dlg->xbRespawnInfinite->SetChecked(false);
    EXPECT_TRUE(dlg->eRespawns->Enabled());
    Enter(dlg->eRespawns, "7");
    dlg->ControlsToEncounter(out);
    EXPECT_EQ(out.Respawns, 7);
    // Reset governs both boxes. eRespawns shuts although the infinite box is unchecked, so its
    // state depends on the two check boxes together.
    dlg->xbReset->SetChecked(false);
    EXPECT_FALSE(dlg->eResetTime->Enabled());
    EXPECT_FALSE(dlg->eRespawns->Enabled());
    // Reset is checked again so that the disabled controls below can only come from the spawn
    // option.
    dlg->xbReset->SetChecked(true);
    // Spawn option 1 disables them all, whatever their values.
    dlg->cbSpawnOption->SetItemIndex(1);
    // Called directly, so the check does not depend on whether setting the index from code raises
    // a change event.
    dlg->ApplySpawnControl();
    for (TControl* c : std::initializer_list<TControl*>{dlg->xbReset, dlg->eResetTime, dlg->xbRespawnInfinite, dlg->eRespawns})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    dlg->Free();
}

TEST_F(SampleEncounterDialog, ValuesTheBoxesCannotShowAreKept) {
    auto* dlg = Open("kr_enc_beasts");
    // No difficulty row has index 9 and no faction row stands for 0, so both combo boxes end up
    // without a selection. Difficulty 17 is a value of its own, kept apart from the index.
    TKREncounter odd;
    odd.DifficultyIndex = 9;
    odd.Difficulty = 17;
    odd.Faction = 0;
    dlg->EncounterToControls(odd);
    EXPECT_EQ(dlg->cbDifficulty->ItemIndex(), -1);
    EXPECT_EQ(dlg->cbFaction->ItemIndex(), -1);
    TKREncounter out;
    // Writing with nothing selected must give back what was loaded. Taking ItemIndex as it stands
    // would store -1 in place of 9.
    dlg->ControlsToEncounter(out);
    EXPECT_EQ(out.DifficultyIndex, 9);
    EXPECT_EQ(out.Difficulty, 17);
    EXPECT_EQ(out.Faction, 0u);
    // A second load in the same dialog has to replace the kept values; if the first ones stayed, 9
    // and 0 would come out here instead of -3 and 4000.
    odd.DifficultyIndex = -3;
    odd.Faction = 4000;
    dlg->EncounterToControls(odd);
    dlg->ControlsToEncounter(out);
    EXPECT_EQ(out.DifficultyIndex, -3);
    EXPECT_EQ(out.Faction, 4000u);
    // Untouched, the difficulty keeps the value of its row; choosing a row takes that row's.
    TKREncounterTemplate beasts;
    ASSERT_TRUE(beasts.Load("kr_enc_beasts", -1));
    dlg->EncounterToControls(beasts);
    dlg->ControlsToEncounter(out);
    EXPECT_EQ(out.DifficultyIndex, 2);
    EXPECT_EQ(out.Difficulty, 3);
    EXPECT_EQ(out.Faction, 1u);
    // Row 3 carries difficulty 4, so index and value change together. Faction row 1 writes 2,
    // which shows that the row number is not the faction number. The change handlers are called by
    // hand after each selection.
    dlg->cbDifficulty->SetItemIndex(3);
    dlg->cbDifficultyChange(nullptr);
    dlg->cbFaction->SetItemIndex(1);
    dlg->cbFactionChange(nullptr);
    dlg->ControlsToEncounter(out);
    EXPECT_EQ(out.DifficultyIndex, 3);
    EXPECT_EQ(out.Difficulty, 4);
    EXPECT_EQ(out.Faction, 2u);
    dlg->Free();
}

TEST_F(SampleEncounterDialog, ValidationShowsEveryMessageInOrder) {
    // A new blueprint has no creature yet, and the two lines below also empty its resref and its
    // name, so one press of OK finds three things wrong.
    auto* dlg = Open("");
    dlg->eTemplate->SetText(u"");
    dlg->eLocName->SetText(u"");
    plat::testkit::ModalScript script;
    // The boxes are scripted in the order they must appear. The category message 67083 is not
    // among them although no category was chosen: it comes up only when these checks pass, as the
    // new blueprint test shows.
    script.Box(Match::Exact(plat::rtl::ToUString(Tlk(67135))), Match::Any(), IDOK);
    script.Box(Match::Exact(plat::rtl::ToUString(Tlk(67127))), Match::Any(), IDOK);
    script.Box(Match::Exact(plat::rtl::ToUString(Tlk(67126))), Match::Any(), IDOK);
    dlg->bOKClick(nullptr);
    // mrNone keeps the dialog open after a refusal, so the user can correct the entries.
    EXPECT_EQ(dlg->ModalResult(), mrNone);
    dlg->Free();
}

TEST_F(SampleEncounterDialog, APlacedEncounterIsWrittenWithoutCategoryOrFile) {
    TKREncounterTemplate beasts;
    ASSERT_TRUE(beasts.Load("kr_enc_beasts", -1));
    TKREncounterInstance placed;
    // The placed encounter takes over the blueprint's one creature, which is counted again after
    // the dialog has written its values back.
    placed.CopyFromTemplate(&beasts);
    auto* dlg = Open("", false, &placed);
    EXPECT_FALSE(dlg->bPaletteCategory->Visible());
    plat::testkit::ModalScript script;
    // The step is only stored here; it runs once ShowModal opens the form. That is why it can
    // capture dlg by reference and why it has to be set up first.
    script.Form("dlgEncounterEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.Focus(dlg->eTag);
        d.Paste(dlg->eTag, u"KR_PLACED");
        d.Click(dlg->bOK);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    dlg->Free();
    // Read after the dialog is gone, so the new tag must have reached the instance itself.
    EXPECT_EQ(placed.Tag, CExoString("KR_PLACED"));
    EXPECT_EQ(placed.CreatureList.size(), 1u);
}

TEST_F(SampleEncounterDialog, NewBlueprintRefusalsAndTheSavedFile) {
    auto* dlg = Open("");
    const std::string proposed = Text(dlg->eTemplate);
    EXPECT_FALSE(proposed.empty());
    // The preselected row is 1, whose difficulty value is 2; both numbers are looked for in the
    // saved blueprint below.
    EXPECT_EQ(dlg->cbDifficulty->ItemIndex(), 1);
    // The list owns its creatures through unique_ptr. One entry is needed here, or the message
    // about the creatures would come before the one about the category.
    dlg->CreatureList.push_back(std::make_unique<TKREncounterCreature>(CResRef(CExoString("kr_boulder")), true));
    {
        // Each script lives in its own block, so it has ended before the next one is set up.
        plat::testkit::ModalScript script;
        script.Box(Match::Exact(plat::rtl::ToUString(Tlk(67083))), Match::Any(), IDOK);
        dlg->bOKClick(nullptr);
        EXPECT_EQ(dlg->ModalResult(), mrNone);
    }
    // Goes through the overridden ShowChooser, which supplies category 1 and lifts the refusal
    // seen above.
    dlg->bPaletteCategoryClick(nullptr);
    EXPECT_EQ(dlg->PaletteCategory, 1);
    // A new blueprint does not overwrite an existing one.
    dlg->eTemplate->SetText(u"kr_enc_beasts");
    {
        plat::testkit::ModalScript script;
        script.Box(Match::Exact(plat::rtl::ToUString(Tlk(57960))), Match::Any(), IDOK);
        dlg->bOKClick(nullptr);
        EXPECT_EQ(dlg->ModalResult(), mrNone);
    }
    // An unused name clears the last refusal, so this press of OK needs no scripted message.
    dlg->eTemplate->SetText(u"kr_enc_new");
    dlg->LocNameEdit->SetText(CExoString("New Beasts"));
    dlg->xbRespawnInfinite->SetChecked(true);
    dlg->bOKClick(nullptr);
    EXPECT_EQ(dlg->ModalResult(), mrOk);
    EXPECT_EQ(dlg->ResultResRef, CResRef(CExoString("kr_enc_new")));
    dlg->Free();
    TKREncounterTemplate saved;
    // Loaded after the dialog is freed, so the values below come from the written blueprint and
    // not from the controls.
    ASSERT_TRUE(saved.Load("kr_enc_new", TKREncounterTemplate::kTypeUt));
    EXPECT_EQ(saved.PaletteID, 1);
    EXPECT_EQ(saved.DifficultyIndex, 1);
    EXPECT_EQ(saved.Difficulty, 2);
    // Neither count was touched, so 4 and 2 are the values a new encounter starts with.
    EXPECT_EQ(saved.MaxCreatures, 4);
    EXPECT_EQ(saved.RecCreatures, 2);
    EXPECT_EQ(saved.SpawnOption, 1);
    ASSERT_EQ(saved.CreatureList.size(), 1u);
    EXPECT_EQ(saved.CreatureList[0]->ResRef, CResRef(CExoString("kr_boulder")));
}

TEST_F(SampleEncounterDialog, ACopyProposesAFreeResRef) {
    auto* dlg = Open("kr_enc_beasts", true);
    // The kr_ prefix is dropped for the proposal. rfind with position 0 tests only the start of
    // the text, so an ending that makes the name free is allowed.
    EXPECT_EQ(Text(dlg->eTemplate).rfind("enc_beasts", 0), 0u) << Text(dlg->eTemplate);
    EXPECT_FALSE(dlg->eTemplate->ReadOnly());
    EXPECT_FALSE(dlg->bUpdateInstancesInArea->Visible());
    plat::testkit::ModalScript script;
    script.Form("dlgEncounterEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.Screenshot(dlg, "encounter_properties");
        // Each page has to be selected before its picture is taken, since the picture shows the
        // current page.
        d.SelectTab(dlg->pcEncounter, dlg->tsCreatureList);
        d.Screenshot(dlg, "encounter_properties_creatures");
        d.SelectTab(dlg->pcEncounter, dlg->tsAdvanced);
        d.Screenshot(dlg, "encounter_properties_advanced");
        d.Click(dlg->bCancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
}

// The sample's mixed company names a creature whose blueprint is missing: it is listed,
// marked invalid and written back.
TEST_F(SampleEncounterDialog, AMissingCreatureIsListedAndKept) {
    auto* dlg = Open("kr_enc_mixed");
    ASSERT_EQ(dlg->CreatureList.size(), 3u);
    int invalid = 0;
    // The comparison adds 1 for each creature whose Valid is 0, so the sum is the number of
    // invalid entries.
    for (const auto& e : dlg->CreatureList) invalid += e->Valid == 0;
    EXPECT_EQ(invalid, 1);
    // One row more than there are creatures: 3 entries give 4 rows.
    EXPECT_EQ(dlg->CreatureListFrame->sgCreatureList->RowCount(), 4);
    TKREncounter out;
    dlg->ControlsToEncounter(out);
    ASSERT_EQ(out.CreatureList.size(), 3u);
    bool kept = false;
    // Collects over all entries, so the check does not depend on the position the creature is
    // written to.
    for (const auto& e : out.CreatureList) kept |= e->ResRef == CResRef(CExoString("kr_lost_hermit"));
    EXPECT_TRUE(kept);
    dlg->Free();
}

}  // namespace
