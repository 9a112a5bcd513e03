// The variables dialog and the sound set chooser on the built sample game's talk table, rule
// tables and sound sets, with the sample installation's script and spell sets. Run offscreen
// with the suite, and under Xvfb as real windows (DialogsUnderXvfb), saving their pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/dlgsoundsetselect.h"
#include "dialogs/dlgvartable.h"
#include "dialogs/propertyset.h"
#include "exobase/resgff.h"
#include "exobase/tlktable.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "services/tlkstrings.h"
#include "sound/exosound.h"
#include "sound/exosound_internal.h"
#include "sound/exosoundsource.h"
#include "sound/exosoundsource_internal.h"
#include "support/scratchfolder.h"
#include "sampledialogfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

// Copies the rows into a vector, so one comparison checks the texts, their number and their order
// together.
std::vector<UString> Entries(TListBox* list) {
    std::vector<UString> out;
    for (int i = 0; i < list->Items().Count(); ++i) out.push_back(list->Items()[i]);
    return out;
}

// Opens the sample without the work folder, since these tests only read from the game and keep
// their edits in memory.
class SampleGameDialogs : public SampleDialogFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame(false));
    }
    // Pending messages run before the check for open forms, so a close that is still queued is not
    // counted as a form left behind. The global talk table points at this fixture's own `tlk`
    // member and is cleared before that member is destroyed.
    void TearDown() override {
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        g_pTlkTable = nullptr;
    }

    Driver driver;
};

TEST_F(SampleGameDialogs, VariablesOfTheSampleWayfarer) {
    TKRScriptVariableTable table;
    {
        // The inner block ends the GFF's life before the dialog opens; from there on the test
        // works on `table` alone.
        CResGFF gff(2027, "UTC ", CResRef(CExoString("kr_wayfarer")));
        ASSERT_TRUE(gff.IsLoaded());
        CResStruct top;
        ASSERT_TRUE(gff.GetTopLevelStruct(&top));
        table.ReadGFF(&gff, &top);
    }
    ASSERT_EQ(table.Count(), 1);
    // The dialog works on `table` through the pointer, so the table has to outlive it. The final
    // count is read from the table after the dialog is freed.
    auto* dlg = new TdlgVarTable(nullptr, &table);
    plat::testkit::ModalScript script;
    // The handler has to be registered before ShowModal, which does not return until the form is
    // closed. Its steps run while the form is modal and must end with a button that closes it.
    script.Form("dlgVarTable", Match::Exact(u"Variables"), [&](TForm&, Driver& d) {
        ASSERT_EQ(dlg->lvVariables->Items().Count(), 1);
        EXPECT_EQ(dlg->lvVariables->Items()[0]->Caption(), u"nTimesMet");
        EXPECT_EQ(dlg->lvVariables->Column(0)->Caption(), u"Name");
        EXPECT_EQ(dlg->bAdd->Caption(), u"Add");
        d.Focus(dlg->eName);
        d.Paste(dlg->eName, u"sGreeting");
        // Types are picked by position: 2 goes with the text value and 1 with 0.75 below.
        // Reordering the type list would change what these steps enter.
        d.Pick(dlg->cbType, 2);
        d.Focus(dlg->eValue);
        d.Paste(dlg->eValue, u"Well met, traveller");
        // Focus leaves the value box before the button is pressed, so whatever that box does on
        // losing focus comes before the add.
        d.Focus(dlg->eName);
        d.Click(dlg->bAdd);
        d.Focus(dlg->eName);
        d.Paste(dlg->eName, u"fMood");
        d.Pick(dlg->cbType, 1);
        d.Focus(dlg->eValue);
        d.Paste(dlg->eValue, u"0.75");
        d.Focus(dlg->eName);
        d.Click(dlg->bAdd);
        d.SelectItem(dlg->lvVariables->Items()[1]);
        d.Screenshot(dlg, "variables");
        d.Click(dlg->bOK);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    dlg->Free();
    // One variable came from the blueprint and two were added, which makes three.
    EXPECT_EQ(table.Count(), 3);
}

TEST_F(SampleGameDialogs, SoundSetChooserListsAndPlaysTheSampleSets) {
    // Set ahead of the constructor below, so that the flag is already off when the sound object
    // comes up.
    CExoSoundInternal::s_bStartStreamThread = false;
    auto sound = std::make_unique<CExoSound>(8, 8, CExoString("provider"));
    g_pExoSound = sound.get();
    auto* dlg = Create<TdlgSoundSetSelect>(nullptr);
    plat::testkit::ModalScript script;
    CExoString chosen;
    script.Form("dlgSoundSetSelect", Match::Exact(u"Sound Set Select"), [&](TForm&, Driver& d) {
        EXPECT_TRUE(dlg->rbMaleFemale->Checked());
        EXPECT_EQ(dlg->rbMaleFemale->Caption(), u"Both");
        // With both genders and all types the list holds all six sets in alphabetical order. The
        // name with a percent sign must come through unchanged.
        EXPECT_EQ(Entries(dlg->lbStrRefs), (std::vector<UString>{u"Cheerful Trader", u"Gruff Guard", u"Old Hermit",
                                                                 u"Shrewd Trader", u"Singer (100% Voice)",
                                                                 u"Stern Guard"}));
        std::vector<UString> types;
        for (int i = 0; i < dlg->cbTypes->Items().Count(); ++i) types.push_back(dlg->cbTypes->Items()[i]);
        EXPECT_EQ(types, (std::vector<UString>{u"All Types", u"Soldier", u"Trader", u"Wanderer"}));
        // The first press on a set plays its entry 34, the next press the entry after.
        const int guard = dlg->lbStrRefs->Items().IndexOf(u"Gruff Guard");
        d.ClickItem(dlg->lbStrRefs, guard);
        ASSERT_NE(dlg->GetPreviewSource(), nullptr);
        // This reference is used again after the second press, so the test relies on the dialog
        // keeping one preview source between presses. A dialog that built a new source for each
        // press would leave it dangling.
        CExoSoundSourceInternal& internal = *dlg->GetPreviewSource()->m_pcExoSoundSourceInternal;
        EXPECT_EQ(internal.GetResRef(), CResRef(CExoString("kr_vs_mid")));
        d.ClickItem(dlg->lbStrRefs, guard);
        EXPECT_EQ(internal.GetResRef(), CResRef(CExoString("kr_vs_high")));
        d.Screenshot(dlg, "soundsets");
        d.Click(dlg->rbFemale);
        // Index 1 is "Soldier" in the list checked above. Together with the female filter it cuts
        // the six sets to one, and "Gruff Guard" drops out.
        d.Pick(dlg->cbTypes, 1);
        EXPECT_EQ(Entries(dlg->lbStrRefs), (std::vector<UString>{u"Stern Guard"}));
        d.Select(dlg->lbStrRefs, 0);
        d.Screenshot(dlg, "soundsets_female_soldiers");
        d.Click(dlg->bOk);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    // Copied out while the dialog still exists, because the check comes after Free.
    chosen = dlg->GetSelected();
    dlg->Free();
    // The dialog goes first, as it held a source that played through the sound object. The global
    // is then cleared before the object it points to is destroyed.
    g_pExoSound = nullptr;
    sound.reset();
    EXPECT_STREQ(chosen.Text(), "Stern Guard");
}

TEST_F(SampleGameDialogs, ScriptAndSpellSetsOfTheInstallation) {
    // The host path is converted first, because the file names below are joined to it with a
    // backslash.
    const std::string folder = plat::sys::FromHost(std::string(KR_SAMPLEGAME_DIR) + "/bin/linux/scripttemplates");
    TPropertySet door(folder + "\\door_sample.ini");
    CExoString value;
    ASSERT_TRUE(door.ReadResRef(value, CExoString("OnOpen"), 7543));
    EXPECT_STREQ(value.Text(), "kr_door_open");
    ASSERT_TRUE(door.ReadResRef(value, CExoString("OnFailToOpen"), 7538));
    EXPECT_STREQ(value.Text(), "kr_door_locked");
    TPropertySet spells(folder + "\\spells_sample.ini");
    ASSERT_EQ(spells.GetSpellCount(0), 3);
    // The outputs start at 0 while 3 and 1 are expected, so a ReadSpell that wrote nothing would
    // fail the checks. Index 2 is the last of the three spells, counted from 0.
    uint16_t spell = 0;
    uint8_t first = 0, second = 0;
    spells.ReadSpell(0, 2, spell, first, second);
    EXPECT_EQ(spell, 3);
    EXPECT_EQ(second, 1);
}

}  // namespace
