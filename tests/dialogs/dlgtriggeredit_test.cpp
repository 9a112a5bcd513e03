// The trigger properties dialog on the built sample game: each type's blueprint through the
// dialog and back out of the UTT, the controls that follow the type, highlight-height entry,
// the proposed resref, the refusals, cursor rows past a skipped row, the event marks, script
// sets, browse and edit through recording doubles, and placed triggers edited together.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/dlgtriggeredit.h"
#include "dialogs/frmtrap.h"
#include "dialogs/propertyset.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "palette/dlgpalettechooser.h"
#include "module/scriptvariables.h"
#include "objects/triggerinstance.h"
#include "objects/triggertemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "services/locedit.h"
#include "services/tlkstrings.h"
#include "sampledialogfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// The dialog with recording doubles for the browser, the script editor, the chooser, the
// variables dialog and the updater.
class RecordingTriggerEdit : public TdlgTriggerEdit {
public:
    using TdlgTriggerEdit::TdlgTriggerEdit;
    // Goes into the box by SetText, as if the user had picked a script in the browser. The test of
    // the event marks finds it again as the OnEnter script of the placed trigger.
    std::string browsed = "kr_browsed";   // what the browser puts into its box
    std::string edited;                   // what the editor saves under ("" = not saved)
    std::vector<std::string> editorOpenedOn;
    int updates = 0;
    // Lies outside the 0.0 to 10.0 that the height box accepts, so an updater that never ran
    // cannot be taken for one that was handed a real height.
    float updatedHeight = -1.0f;
    std::string transitionScript;             // what the transition script is made as ("" = failed)
    std::vector<std::string> transitionTags;  // the tags it was made for

protected:
    void BrowseScript(TComboBox* box) override { box->SetText(plat::rtl::ToUString(browsed)); }
    // The name is recorded before anything is saved, and a null text is stored as "", so a test
    // can compare against "" to see that the editor opened on a new script. With `edited` empty
    // the box keeps its text, like an editor closed without saving.
    void EditScriptInBox(TComboBox* box, const CExoString& name) override {
        editorOpenedOn.emplace_back(name.Text() ? name.Text() : "");
        if (!edited.empty()) box->SetText(plat::rtl::ToUString(edited));
    }
    int ShowChooser() override {
        // Category 1 is what the blueprint tests later expect as PaletteID, so a click on the
        // palette button always gives the dialog a category it can save.
        PaletteChooser->ChosenId = 1;
        return mrOk;
    }
    int ShowVariables() override { return mrCancel; }
    // The tag is read from the edit box at the moment of the call, so the list holds the tag the
    // dialog was showing then. An empty `transitionScript` becomes an empty resref, which the
    // dialog has to treat as a script that could not be made.
    CResRef MakeTransitionScript() override {
        transitionTags.push_back(plat::rtl::ToAnsi(eTag->Text()));
        return CResRef(CExoString(transitionScript.c_str()));
    }
    void RunUpdater(TKRTriggerInstance& prototype) override {
        ++updates;
        // Copied out during the call, so the test can check the height after the dialog has closed
        // without holding on to the prototype.
        updatedHeight = prototype.HighlightHeight;
    }
};

class SampleTriggerDialog : public SampleDialogFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenSampleGame(true)); }
    void TearDown() override {
        // Pending messages are handled before the check for open forms, so the check sees the
        // state after they have run. The global string table pointer is reset last, so that the
        // next test does not start with this one's.
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        g_pTlkTable = nullptr;
    }
    // Mode 0 edits the named blueprint or, when an instance is given, that placed trigger; mode 1
    // starts a new blueprint as a copy of the named one. The tests end each dialog with Free() and
    // read whatever they need from it before that.
    RecordingTriggerEdit* Open(const char* resRef, int mode, TKRTriggerInstance* instance = nullptr) {
        return Create<RecordingTriggerEdit>(nullptr, nullptr, CExoString("kr_clearing"), CResRef(CExoString(resRef)),
                                            instance, mode);
    }
    // Shows the dialog modally, runs `act` on it and closes it through `close` (OK or Cancel).
    int Run(RecordingTriggerEdit* dlg, const std::function<void(Driver&)>& act, bool ok) {
        // The handler has to be registered before ShowModal, which does not return until the
        // dialog closes. `act` therefore runs inside the modal loop, and the final click on OK or
        // Cancel is what ends it and sets the result. Callers may capture locals by reference,
        // since they outlive the call.
        ModalScript script;
        script.Form("dlgTriggerEdit", Match::Any(), [&](TForm&, Driver& d) {
            act(d);
            d.Click(ok ? dlg->bOK : dlg->bCancel);
        });
        return dlg->ShowModal();
    }
    static std::string Text(const TControl* control) { return plat::rtl::ToAnsi(control->Text()); }
    static UString Tlk(uint32_t strRef) { return plat::rtl::ToUString(GetTlkString(strRef).Text()); }
    static void Enter(TEdit* edit, const char* text) {
        // OnEnter comes first because the dialog goes back to the value held on entry when the new
        // text is no number. OnExit then reads the text, limits it and writes it back in its final
        // form.
        edit->OnEnter(edit);
        edit->SetText(plat::rtl::ToUString(text));
        edit->OnExit(edit);
    }
    // A placed trigger made from a sample blueprint.
    static std::unique_ptr<TKRTriggerInstance> Placed(const char* blueprint, const char* tag) {
        TKRTriggerTemplate source;
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        // A blueprint that fails to load is reported and the test goes on.
        EXPECT_TRUE(source.Load(blueprint, -1));
        auto placed = std::make_unique<TKRTriggerInstance>();
        placed->CopyFromTemplate(&source);
        // Set after the copy from the template, so the copy cannot overwrite the tag that tells
        // the placed triggers apart.
        placed->Tag = CExoString(tag);
        return placed;
    }

    Driver driver;
};

TEST_F(SampleTriggerDialog, EachTypeGoesThroughTheDialogIntoTheUtt) {
    struct Case {
        const char* resRef;
        int32_t type;
        int cursorRow;
        bool trapPage, factionEnabled;
        const char* linkedTo;
        uint8_t linkedToFlags;
    };
    // The type decides the rest of each row: only type 2 has the trap page, and only type 1 has
    // cursor row 1 and a locked faction. Link flags are 0 for no link and 2 for a waypoint; a
    // door, used in later tests, is 1.
    const Case cases[] = {
        {"kr_trg_generic", 0, 0, false, true, "", 0},
        {"kr_trg_transit", 1, 1, false, false, "KR_WP_NOTE", 2},
        {"kr_trg_trap", 2, 0, true, true, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resRef);
        auto* dlg = Open(c.resRef, 0);
        EXPECT_TRUE(dlg->bUpdateInstancesInArea->Visible());
        const int result = Run(dlg, [&](Driver& d) {
            EXPECT_EQ(dlg->SelectedType(), c.type);
            EXPECT_EQ(dlg->CursorRowOfSelection(), c.cursorRow);
            EXPECT_FALSE(dlg->cbCursor->Enabled());
            EXPECT_EQ(dlg->tsTrap->TabVisible(), c.trapPage);
            EXPECT_FALSE(dlg->tsAreaTransition->TabVisible());
            EXPECT_EQ(dlg->cbFaction->Enabled(), c.factionEnabled);
            // An existing blueprint keeps its type and resref.
            EXPECT_FALSE(dlg->cbTriggerType->Enabled());
            EXPECT_TRUE(dlg->eTemplateName->ReadOnly());
            EXPECT_EQ(Text(dlg->eLinkedTo), c.linkedTo);
            d.SelectTab(dlg->pcTrigger, dlg->tsAdvanced);
            d.Click(dlg->bUpdateInstancesInArea);
            d.SelectTab(dlg->pcTrigger, dlg->tsComments);
            d.Paste(dlg->mComments, u"Checked by the dialog.");
        }, true);
        EXPECT_EQ(result, mrOk);
        EXPECT_TRUE(dlg->InstancesUpdated());
        EXPECT_EQ(dlg->updates, 1);
        EXPECT_FLOAT_EQ(dlg->updatedHeight, 0.1f);
        EXPECT_EQ(dlg->ResRef, CResRef(CExoString(c.resRef)));
        // The checks on the dialog's own members stand above this line because Free destroys it.
        // What follows reads the saved resource back field by field, so it tests what was written
        // and not what the controls showed.
        dlg->Free();
        CResGFF gff(TdlgTriggerEdit::kTriggerType, "UTT ", CResRef(CExoString(c.resRef)));
        ASSERT_TRUE(gff.IsLoaded());
        CResStruct top;
        ASSERT_TRUE(gff.GetTopLevelStruct(&top));
        bool found = false;
        EXPECT_EQ(gff.GetInt(&top, "Type", found), c.type);
        EXPECT_EQ(gff.GetByte(&top, "TrapFlag", found), c.type == 2 ? 1 : 0);
        EXPECT_EQ(gff.GetByte(&top, "Cursor", found), c.cursorRow);
        EXPECT_EQ(gff.GetString(&top, "LinkedTo", found), CExoString(c.linkedTo));
        EXPECT_EQ(gff.GetByte(&top, "LinkedToFlags", found), c.linkedToFlags);
        EXPECT_EQ(gff.GetWord(&top, "LoadScreenID", found), 0);
        // The transition's faction box was disabled, yet its faction is still 1: a disabled box
        // must not change the stored value.
        EXPECT_EQ(gff.GetDword(&top, "Faction", found), 1u);
        EXPECT_FLOAT_EQ(gff.GetFloat(&top, "HighlightHeight", found), 0.1f);
        EXPECT_EQ(gff.GetResRef(&top, "TemplateResRef", found), CResRef(CExoString(c.resRef)));
        EXPECT_EQ(gff.GetByte(&top, "PaletteID", found), 1);
        const CExoString comment = gff.GetString(&top, "Comment", found);
        EXPECT_STREQ(comment.Text(), "Checked by the dialog.");
        EXPECT_EQ(gff.GetByte(&top, "TrapType", found), c.type == 2 ? 1 : 0);
    }
}

TEST_F(SampleTriggerDialog, ANewBlueprintIsRefusedInOrderThenSaved) {
    // A copy of a trap proposes the name without its reserved prefix.
    auto* dlg = Open("kr_trg_trap", 1);
    // Until the save, ResRef still names the blueprint that was copied. It becomes the new name
    // only after an accepted OK, as the check after ShowModal shows.
    EXPECT_EQ(dlg->ResRef, CResRef(CExoString("kr_trg_trap")));
    ModalScript script;
    script.Form("dlgTriggerEdit", Match::Any(), [&](TForm&, Driver& d) {
        // The proposal drops "kr_" from "kr_trg_trap" and adds a three-digit number, starting at
        // 001.
        EXPECT_EQ(Text(dlg->eTemplateName), "trg_trap001");
        EXPECT_FALSE(dlg->eTemplateName->ReadOnly());
        EXPECT_TRUE(dlg->cbTriggerType->Enabled());
        // An empty name disables OK; 17 characters cannot be typed.
        d.Paste(dlg->eTemplateName, u"");
        EXPECT_FALSE(dlg->bOK->Enabled());
        EXPECT_FALSE(dlg->Validate());
        d.Paste(dlg->eTemplateName, u"abcdefghijklmnopq");
        EXPECT_EQ(Text(dlg->eTemplateName), "abcdefghijklmnop");
        // A name that is taken, then no category.
        d.Paste(dlg->eTemplateName, u"kr_trg_generic");
        d.Click(dlg->bOK);
        // 255 stands for no category. It is set only after the first refusal, so each click on OK
        // has one reason to fail: first the taken name, then the missing category.
        dlg->SetPaletteCategory(255);
        d.Paste(dlg->eTemplateName, u"trg_spikes");
        d.Click(dlg->bOK);
        // Both refusals must leave the dialog open with no result, otherwise the steps below would
        // run on a closed form.
        EXPECT_EQ(dlg->ModalResult(), mrNone);
        d.SelectTab(dlg->pcTrigger, dlg->tsProperties);
        // The chooser double sets category 1, which removes the last reason to refuse, so the next
        // OK saves.
        d.Click(dlg->bPaletteCategory);
        d.Click(dlg->bOK);
    });
    // Answers for the two refusals, in the order they come up: the taken name, then the missing
    // category. They are registered before ShowModal because the boxes appear while it is running.
    script.Box(Match::Exact(Tlk(57960)), Match::Exact(Tlk(57961)), IDOK);
    script.Box(Match::Exact(Tlk(67083)), Match::Exact(Tlk(63838)), IDOK);
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(dlg->ResRef, CResRef(CExoString("trg_spikes")));
    dlg->Free();
    TKRTriggerTemplate saved;
    ASSERT_TRUE(saved.Load("trg_spikes", TdlgTriggerEdit::kTriggerType));
    EXPECT_EQ(saved.Type, 2);
    EXPECT_EQ(saved.TrapFlag, 1);
    EXPECT_EQ(saved.TrapType, 1);
    EXPECT_EQ(saved.PaletteID, 1);
    // The tag comes over from the copied trap unchanged; typing another resref does not rename it.
    EXPECT_EQ(saved.Tag, CExoString("KR_TRG_TRAP"));
}

TEST_F(SampleTriggerDialog, TheProposedResRefAvoidsBothBlueprintTypes) {
    // A blueprint file already holding the first free name for the older type.
    std::ofstream(workHost + "/trg_generic001.utt") << "not read";
    // The file was written straight to disk, so the resource manager has to read the directory
    // again before it knows the name. Its content is not a valid blueprint, so the name alone
    // moves the proposal from 001 to 002. The trap's name is still free and stays at 001.
    services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:"));
    auto* dlg = Open("kr_trg_generic", 1);
    EXPECT_EQ(dlg->SuggestNewResRef(CResRef(CExoString("kr_trg_generic"))), CResRef(CExoString("trg_generic002")));
    EXPECT_EQ(dlg->SuggestNewResRef(CResRef(CExoString("kr_trg_trap"))), CResRef(CExoString("trg_trap001")));
    dlg->Free();
    // Placed triggers keep their blueprint's name.
    auto placed = Placed("kr_trg_generic", "KR_ONE");
    dlg = Open("kr_trg_generic", 0, placed.get());
    EXPECT_EQ(dlg->SuggestNewResRef(CResRef(CExoString("kr_trg_generic"))), CResRef(CExoString("kr_trg_generic")));
    dlg->Free();
}

TEST_F(SampleTriggerDialog, TheControlsFollowTheTypeOfAPlacedTrigger) {
    auto placed = Placed("kr_trg_generic", "KR_ONE");
    placed->OnClick = CResRef(CExoString("kr_click"));
    auto* dlg = Open("kr_trg_generic", 0, placed.get());
    Run(dlg, [&](Driver& d) {
        // A generic trigger with a click script shows cursor row 2 in place of row 0.
        EXPECT_EQ(dlg->CursorRowOfSelection(), 2);
        EXPECT_TRUE(dlg->cbCursor->Enabled());
        EXPECT_TRUE(dlg->cbTriggerType->Enabled());
        EXPECT_FALSE(dlg->ePaletteCategory->Visible());
        struct Case {
            uint32_t entry;  // the StrRef of the type's entry
            int cursorRow;
            bool cursorEnabled, trapPage, transitionPage, factionEnabled;
        };
        // The order matters, as each type is picked on top of the one before. The run goes through
        // transition and trap and ends on generic, which shows that the pages and locks of the
        // earlier types are undone.
        const Case cases[] = {{1082, 1, false, false, true, false}, {1663, 0, false, true, false, true},
                              {1076, 0, true, false, false, true}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.entry);
            d.Pick(dlg->cbTriggerType, dlg->cbTriggerType->Items().IndexOf(Tlk(c.entry)));
            // The table gives row 0 for entry 1076, but kr_click is still set on this trigger, so
            // the generic type comes back to row 2 and not to row 0.
            EXPECT_EQ(dlg->CursorRowOfSelection(), c.entry == 1076 ? 2 : c.cursorRow);
            EXPECT_EQ(dlg->cbCursor->Enabled(), c.cursorEnabled);
            EXPECT_EQ(dlg->tsTrap->TabVisible(), c.trapPage);
            EXPECT_EQ(dlg->tsAreaTransition->TabVisible(), c.transitionPage);
            EXPECT_EQ(dlg->cbFaction->Enabled(), c.factionEnabled);
        }
        d.Pick(dlg->cbTriggerType, dlg->cbTriggerType->Items().IndexOf(Tlk(1082)));
        // "None" turns the link off.
        d.SelectTab(dlg->pcTrigger, dlg->tsAreaTransition);
        d.Click(dlg->rbLinkedToNone);
        EXPECT_FALSE(dlg->eLinkedTo->Enabled());
        d.Click(dlg->rbLinkedToDoor);
        EXPECT_TRUE(dlg->eLinkedTo->Enabled());
        EXPECT_TRUE(dlg->bSetupAreaTransition->Enabled());
    }, true);
    dlg->Free();
    // The last pick was the transition, which gives type 1, no trap flag and cursor row 1. The
    // last radio button clicked was the door, which gives link flag 1.
    EXPECT_EQ(placed->Type, 1);
    EXPECT_EQ(placed->TrapFlag, 0);
    EXPECT_EQ(placed->Cursor, 1);
    EXPECT_EQ(placed->LinkedToFlags, 1);
}

TEST_F(SampleTriggerDialog, HighlightHeightIsTypedInTenths) {
    auto* dlg = Open("kr_trg_generic", 0);
    // The dialog is not shown modally here, so its show handler is called by hand before the
    // controls are read.
    dlg->FormShow(nullptr);
    EXPECT_EQ(Text(dlg->eHighlightHeight), "0.1");
    struct Case {
        const char* typed;
        const char* shown;
        int position;
    };
    // Each case after the one before: a text that is no number gives back the value on entry.
    const Case cases[] = {{"7.26", "7.3", 73}, {"12", "10.0", 100}, {"abc", "10.0", 100},
                          {"-3", "0.0", 0},    {"2.05", "2.1", 21}, {"1e9", "10.0", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Enter(dlg->eHighlightHeight, c.typed);
        EXPECT_EQ(Text(dlg->eHighlightHeight), c.shown);
        EXPECT_EQ(dlg->udHighlightHeight->Position(), c.position);
    }
    dlg->udHighlightHeight->SetPosition(35);
    // Here the value runs the other way, from the up-down position to the text: 35 tenths become
    // "3.5".
    dlg->udHighlightHeightClick(dlg->udHighlightHeight, btNext);
    EXPECT_EQ(Text(dlg->eHighlightHeight), "3.5");
    TKRTrigger out;
    dlg->ControlsToTrigger(out);
    EXPECT_FLOAT_EQ(out.HighlightHeight, 3.5f);
    dlg->Free();
}

// Row 3 of the sample's "Cursors" has no image: the entry after it carries row 4.
TEST_F(SampleTriggerDialog, CursorRowsSurviveASkippedRow) {
    auto* dlg = Open("kr_trg_generic", 1);
    TKRTrigger data;
    data.Assign(*dlg->Blueprint);
    // Without a click script the generic type locks its cursor to row 0, so row 4 could not be
    // shown or kept.
    data.OnClick = CResRef(CExoString("kr_click"));
    data.Cursor = 4;
    dlg->SetTriggerData(data);
    dlg->FormShow(nullptr);
    // CursorRows maps a list index to its row. Index 3 holds row 4, so storing the index itself
    // would write 3 and change the cursor.
    EXPECT_EQ(dlg->CursorRows, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(dlg->cbCursor->ItemIndex(), 3);
    EXPECT_EQ(dlg->CursorRowOfSelection(), 4);
    TKRTrigger out;
    dlg->ControlsToTrigger(out);
    EXPECT_EQ(out.Cursor, 4);
    // A row no entry carries shows nothing and is written back as it was.
    data.Cursor = 3;
    dlg->TriggerToControls(data);
    EXPECT_EQ(dlg->cbCursor->ItemIndex(), -1);
    // `out` still holds 4 from the step before, so reading 3 proves that the unlisted row was
    // written and not just left alone.
    dlg->ControlsToTrigger(out);
    EXPECT_EQ(out.Cursor, 3);
    // So is a faction the list does not offer.
    data.Faction = 0;
    dlg->TriggerToControls(data);
    EXPECT_EQ(dlg->cbFaction->ItemIndex(), -1);
    dlg->ControlsToTrigger(out);
    EXPECT_EQ(out.Faction, 0u);
    dlg->Free();
}

TEST_F(SampleTriggerDialog, EventMarksFollowTheCombosAndTheCursorFollowsOnClick) {
    auto placed = Placed("kr_trg_generic", "KR_ONE");
    placed->OnClick = CResRef(CExoString("kr_click"));
    placed->ScriptOnExit = CResRef(CExoString("keep_exit"));
    auto* dlg = Open("kr_trg_generic", 0, placed.get());
    Run(dlg, [&](Driver& d) {
        d.SelectTab(dlg->pcTrigger, dlg->tsEvents);
        // Filling the controls from the trigger must not count as a change, even though OnClick
        // and OnExit already hold scripts.
        EXPECT_FALSE(dlg->AnyEventChanged());
        EXPECT_TRUE(dlg->sbStatus->Panels(0)->Text().empty());
        // Clearing OnClick by program sets the cursor to row 0 and marks nothing.
        TComboBox* onClick = dlg->cbEvents[TdlgTriggerEdit::kOnClick];
        onClick->SetText(u"");
        dlg->cbOnClickChange(onClick);
        EXPECT_EQ(dlg->CursorRowOfSelection(), 0);
        EXPECT_FALSE(dlg->cbCursor->Enabled());
        EXPECT_FALSE(dlg->AnyEventChanged());
        // The "!" is dropped as a character a script name cannot hold. Typing also brings back
        // cursor row 2 and, unlike the SetText above, marks the event.
        d.Type(onClick, u"kr_door!");
        EXPECT_EQ(Text(onClick), "kr_door");
        EXPECT_EQ(dlg->CursorRowOfSelection(), 2);
        EXPECT_TRUE(dlg->cbCursor->Enabled());
        d.Type(dlg->cbEvents[TdlgTriggerEdit::kOnHeartbeat], u"kr_beat");
        d.Click(dlg->bBrowseEvents[TdlgTriggerEdit::kOnEnter]);
        d.SelectTab(dlg->pcTrigger, dlg->tsProperties);
        d.Pick(dlg->cbTriggerType, dlg->cbTriggerType->Items().IndexOf(Tlk(1663)));
        d.SelectTab(dlg->pcTrigger, dlg->tsTrap);
        d.Type(dlg->frmTrap->cbOnDisarm, u"kr_disarmed");
        // Four events were changed by the user: OnClick, OnHeartbeat, OnEnter through the browser,
        // and OnDisarm on the trap page. The other three stay unmarked, among them OnExit, which
        // holds a script nobody touched.
        const bool expected[TdlgTriggerEdit::kMarkCount] = {true, true, false, true, false, true, false};
        for (int i = 0; i < TdlgTriggerEdit::kMarkCount; ++i) EXPECT_EQ(dlg->EventMarked(i), expected[i]) << i;
        EXPECT_EQ(dlg->sbStatus->Panels(0)->Text(), Tlk(67125));
    }, true);
    dlg->Free();
    EXPECT_EQ(placed->OnClick, CResRef(CExoString("kr_door")));
    EXPECT_EQ(placed->ScriptHeartbeat, CResRef(CExoString("kr_beat")));
    EXPECT_EQ(placed->ScriptOnEnter, CResRef(CExoString("kr_browsed")));
    EXPECT_EQ(placed->ScriptOnExit, CResRef(CExoString("keep_exit")));
    EXPECT_EQ(placed->OnDisarm, CResRef(CExoString("kr_disarmed")));
    EXPECT_EQ(placed->Type, 2);
    EXPECT_EQ(placed->TrapFlag, 1);
}

TEST_F(SampleTriggerDialog, ScriptSetsLoadWhatTheyHoldAndSaveEveryEvent) {
    auto* dlg = Open("kr_trg_generic", 0);
    dlg->FormShow(nullptr);
    // Put in before loading, so the test can tell a key missing from the set, which leaves the box
    // alone, from one that overwrites it.
    dlg->cbEvents[TdlgTriggerEdit::kOnExit]->SetText(u"keep_exit");
    // The sample's set has no OnExit key and an empty OnClick.
    const std::string sampleSet = std::string(KR_SAMPLEGAME_DIR) + "/bin/linux/scripttemplates/trigger_sample.ini";
    ASSERT_TRUE(dlg->LoadScriptSet(sampleSet));
    EXPECT_EQ(Text(dlg->cbEvents[TdlgTriggerEdit::kOnEnter]), "kr_trg_enter");
    EXPECT_EQ(Text(dlg->cbEvents[TdlgTriggerEdit::kOnExit]), "keep_exit");
    EXPECT_EQ(Text(dlg->cbEvents[TdlgTriggerEdit::kOnHeartbeat]), "kr_trg_beat");
    EXPECT_EQ(Text(dlg->cbEvents[TdlgTriggerEdit::kOnUserDefine]), "kr_trg_user");
    EXPECT_TRUE(dlg->EventMarked(TdlgTriggerEdit::kOnEnter));
    EXPECT_FALSE(dlg->EventMarked(TdlgTriggerEdit::kOnExit));
    // Missing and malformed files change nothing.
    EXPECT_FALSE(dlg->LoadScriptSet(folder.HostPath() + "/missing.ini"));
    const std::string broken = folder.HostPath() + "/broken.ini";
    std::ofstream(broken) << "ResRefs]\nOnEnter\n\x01\x02=\n";
    // The result is true although nothing usable was in the file; only the missing file gives
    // false. A caller cannot take true to mean that scripts were loaded.
    EXPECT_TRUE(dlg->LoadScriptSet(broken));
    EXPECT_EQ(Text(dlg->cbEvents[TdlgTriggerEdit::kOnEnter]), "kr_trg_enter");
    const std::string written = folder.HostPath() + "/written.ini";
    dlg->SaveScriptSet(written);
    TPropertySet set(written);
    CExoString value;
    // The loaded set had no OnExit key, so finding it here shows that saving writes the boxes as
    // they stand and not just the keys that came from a file.
    ASSERT_TRUE(set.ReadResRef(value, CExoString("OnExit"), -1));
    EXPECT_EQ(value, CExoString("keep_exit"));
    ASSERT_TRUE(set.ReadResRef(value, CExoString("OnUserDefined"), -1));
    EXPECT_EQ(value, CExoString("kr_trg_user"));
    dlg->Free();
}

TEST_F(SampleTriggerDialog, TheOnClickEditButtonDependsOnTheLink) {
    auto placed = Placed("kr_trg_transit", "KR_GATE");
    auto* dlg = Open("kr_trg_transit", 0, placed.get());
    Run(dlg, [&](Driver& d) {
        d.SelectTab(dlg->pcTrigger, dlg->tsEvents);
        TButton* editOnClick = dlg->bEditEvents[TdlgTriggerEdit::kOnClick];
        // Linked to a waypoint: a transition script that cannot be made opens no editor and
        // leaves OnClick as it was.
        d.Click(editOnClick);
        EXPECT_EQ(dlg->transitionTags, std::vector<std::string>{"KR_GATE"});
        EXPECT_TRUE(dlg->editorOpenedOn.empty());
        EXPECT_TRUE(dlg->cbEvents[TdlgTriggerEdit::kOnClick]->Text().empty());
        EXPECT_FALSE(dlg->EventMarked(TdlgTriggerEdit::kOnClick));
        // One that is made is edited and becomes the OnClick script.
        dlg->transitionScript = "at_kr_gate_000";
        // `edited` is still empty, so the editor double leaves the box alone. The name found in
        // OnClick was put there by the dialog itself.
        d.Click(editOnClick);
        ASSERT_EQ(dlg->editorOpenedOn.size(), 1u);
        EXPECT_EQ(dlg->editorOpenedOn[0], "at_kr_gate_000");
        EXPECT_EQ(Text(dlg->cbEvents[TdlgTriggerEdit::kOnClick]), "at_kr_gate_000");
        EXPECT_TRUE(dlg->EventMarked(TdlgTriggerEdit::kOnClick));
        // An OnClick box that holds a name would be edited as it is, so it is emptied to reach the
        // case of a new script.
        dlg->cbEvents[TdlgTriggerEdit::kOnClick]->SetText(u"");
        dlg->editorOpenedOn.clear();
        // Linked to nothing: the editor opens on a new script.
        d.SelectTab(dlg->pcTrigger, dlg->tsAreaTransition);
        d.Click(dlg->rbLinkedToNone);
        d.SelectTab(dlg->pcTrigger, dlg->tsEvents);
        dlg->edited = "kr_gate_click";
        d.Click(editOnClick);
        ASSERT_EQ(dlg->editorOpenedOn.size(), 1u);
        EXPECT_EQ(dlg->editorOpenedOn[0], "");
        EXPECT_EQ(Text(dlg->cbEvents[TdlgTriggerEdit::kOnClick]), "kr_gate_click");
        // A named script is edited as it is.
        d.Click(editOnClick);
        EXPECT_EQ(dlg->editorOpenedOn.back(), "kr_gate_click");
        d.Click(dlg->bEditEvents[TdlgTriggerEdit::kOnExit]);
        EXPECT_EQ(dlg->editorOpenedOn.back(), "");
        // `edited` is still set, so this click also saved "kr_gate_click" into OnExit, and that is
        // what marks the event.
        EXPECT_TRUE(dlg->EventMarked(TdlgTriggerEdit::kOnExit));
    }, true);
    dlg->Free();
    EXPECT_EQ(placed->OnClick, CResRef(CExoString("kr_gate_click")));
    EXPECT_EQ(placed->LinkedToFlags, 0);
    // "None" sets the flags to 0 but keeps the target's tag.
    EXPECT_EQ(placed->LinkedTo, CExoString("KR_WP_NOTE"));
}

TEST_F(SampleTriggerDialog, PlacedTriggersShowWhatTheyShareAndTakeWhatWasSet) {
    auto first = Placed("kr_trg_generic", "KR_FIRST");
    auto second = Placed("kr_trg_generic", "KR_SECOND");
    for (TKRTriggerInstance* t : {first.get(), second.get()}) t->ScriptHeartbeat = CResRef(CExoString("kr_beat"));
    first->OnClick = CResRef(CExoString("kr_a"));
    second->OnClick = CResRef(CExoString("kr_b"));
    first->HighlightHeight = 2.0f;
    second->HighlightHeight = 3.5f;
    first->AutoRemoveKey = 1;
    first->VarTable->GetList().push_back(new TKRScriptVariable("kept", int32_t{7}));
    // Untouched, OK changes nothing.
    auto* dlg = Open("kr_trg_generic", 0, first.get());
    dlg->AddInstance(second.get());
    Run(dlg, [&](Driver&) {
        // Where the two triggers differ, the box is empty or the check box grayed; where they
        // agree, the value is shown. On OK an empty or grayed control leaves each trigger its own
        // value, as the checks after Free show.
        EXPECT_TRUE(dlg->eTag->Text().empty());
        EXPECT_EQ(Text(dlg->cbEvents[TdlgTriggerEdit::kOnHeartbeat]), "kr_beat");
        EXPECT_TRUE(dlg->cbEvents[TdlgTriggerEdit::kOnClick]->Text().empty());
        EXPECT_TRUE(dlg->eHighlightHeight->Text().empty());
        EXPECT_EQ(dlg->xbAutoRemoveKey->State(), cbGrayed);
        EXPECT_FALSE(dlg->bVariablesEdit->Visible());
        EXPECT_EQ(Text(dlg->eTemplateName), "kr_trg_generic");
    }, true);
    dlg->Free();
    EXPECT_EQ(first->Tag, CExoString("KR_FIRST"));
    EXPECT_EQ(second->Tag, CExoString("KR_SECOND"));
    EXPECT_EQ(first->OnClick, CResRef(CExoString("kr_a")));
    EXPECT_EQ(second->OnClick, CResRef(CExoString("kr_b")));
    EXPECT_FLOAT_EQ(first->HighlightHeight, 2.0f);
    EXPECT_FLOAT_EQ(second->HighlightHeight, 3.5f);
    EXPECT_EQ(first->AutoRemoveKey, 1);
    EXPECT_EQ(second->AutoRemoveKey, 0);
    EXPECT_EQ(first->VarTable->GetList().size(), 1u);
    // Set values go into both.
    dlg = Open("kr_trg_generic", 0, first.get());
    dlg->AddInstance(second.get());
    Run(dlg, [&](Driver& d) {
        d.Paste(dlg->eTag, u"KR_BOTH");
        d.SelectTab(dlg->pcTrigger, dlg->tsAdvanced);
        d.Focus(dlg->eHighlightHeight);
        d.Paste(dlg->eHighlightHeight, u"1.5");
        // Moving the focus away makes the height box run its exit handling, which takes over the
        // pasted 1.5.
        d.Focus(dlg->eKeyName);
        d.Click(dlg->xbAutoRemoveKey);
        // The box starts grayed, and the first click may lead to checked or to unchecked. A second
        // click follows only if it is needed to reach checked.
        if (dlg->xbAutoRemoveKey->State() != cbChecked) d.Click(dlg->xbAutoRemoveKey);
    }, true);
    dlg->Free();
    for (TKRTriggerInstance* t : {first.get(), second.get()}) {
        EXPECT_EQ(t->Tag, CExoString("KR_BOTH"));
        EXPECT_FLOAT_EQ(t->HighlightHeight, 1.5f);
        EXPECT_EQ(t->AutoRemoveKey, 1);
        EXPECT_EQ(t->ScriptHeartbeat, CResRef(CExoString("kr_beat")));
        EXPECT_EQ(t->TemplateResRef, CResRef(CExoString("kr_trg_generic")));
    }
    // OnClick still differed and was not touched, so each trigger keeps its own script even though
    // other fields were written to both.
    EXPECT_EQ(first->OnClick, CResRef(CExoString("kr_a")));
    EXPECT_EQ(first->VarTable->GetList().size(), 1u);
}

TEST_F(SampleTriggerDialog, LinkingSeveralTriggersWritesTheLinkIntoEach) {
    std::vector<std::unique_ptr<TKRTriggerInstance>> gates;
    for (const char* tag : {"KR_GATE_A", "KR_GATE_B", "KR_GATE_C"}) gates.push_back(Placed("kr_trg_transit", tag));
    // Only the target differs, so the box for it starts empty, while the link kind all three share
    // still shows as a waypoint.
    gates[1]->LinkedTo = CExoString("KR_ELSEWHERE");
    auto* dlg = Open("kr_trg_transit", 0, gates[0].get());
    dlg->SetInstances(nullptr, {gates[1].get(), gates[2].get()});
    Run(dlg, [&](Driver& d) {
        d.SelectTab(dlg->pcTrigger, dlg->tsAreaTransition);
        EXPECT_TRUE(dlg->eLinkedTo->Text().empty());
        EXPECT_TRUE(dlg->rbLinkedToWaypoint->Checked());
        // What the area transition dialog hands back after its OK.
        TKRTriggerInstance linked(gates[0].get());
        linked.LinkedTo = CExoString("KR_DOOR_TSAMPLE");
        linked.LinkedToFlags = 1;
        linked.Tag = CExoString("KR_NOT_TAKEN");
        // Only the link is taken from the edited copy. Its tag is ignored, so the tag box stays
        // empty for three triggers with different tags, and each keeps its own on OK.
        dlg->TakeAreaTransition(linked);
        EXPECT_TRUE(dlg->rbLinkedToDoor->Checked());
        EXPECT_TRUE(dlg->eTag->Text().empty());
    }, true);
    dlg->Free();
    for (const auto& gate : gates) {
        EXPECT_EQ(gate->LinkedTo, CExoString("KR_DOOR_TSAMPLE"));
        EXPECT_EQ(gate->LinkedToFlags, 1);
    }
    EXPECT_EQ(gates[0]->Tag, CExoString("KR_GATE_A"));
    EXPECT_EQ(gates[2]->Tag, CExoString("KR_GATE_C"));
}

}  // namespace
