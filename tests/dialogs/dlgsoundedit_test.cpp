// The sound properties dialog on the built sample game: its number rules, enabling rules,
// refusals, preview playback through a recording playback, the rebuild of a placed sound and
// the UTS file written into the work folder and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dlgsoundedit.h"
#include "palette/dlgpalettechooser.h"
#include "plat/sys/paths.h"
#include "exobase/tlktable.h"
#include "objects/soundinstance.h"
#include "objects/soundplayback.h"
#include "objects/soundtemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "services/tlkstrings.h"
#include "sound/exosound.h"
#include "sound/exosound_internal.h"
#include "support/scratchfolder.h"
#include "sampledialogfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

// Runs the sound dialog against a sample game and checks its boxes, the objects and files it
// writes, and the calls it makes to a playback. SetUp installs a maker of recording playbacks,
// which append their calls to this shared log, so the log can be read even after a playback is
// destroyed. It is emptied before each test, and within a test wherever only the later calls
// matter. A scripted subclass answers the wave browser, the mono check and the category chooser
// without opening them. Playback also needs a sound system, which each test starts for itself when
// it wants one.
std::vector<std::string> gCalls;

// The group, volume and sound are logged with their values. Distances, position and pitch are
// logged by name only, so no expectation depends on how a float is printed.
class RecordingPlayback final : public TSoundPlayback {
public:
    void SetPriorityGroup(uint8_t group) override { gCalls.push_back("group " + std::to_string(group)); }
    void SetPositional(bool positional) override { gCalls.push_back(positional ? "positional" : "ambient"); }
    void SetDistances(float, float) override { gCalls.push_back("distances"); }
    void SetPosition(float, float, float, float) override { gCalls.push_back("position"); }
    void SetLooping(bool looping) override { gCalls.push_back(looping ? "looping" : "once"); }
    void SetVolume(uint8_t volume) override { gCalls.push_back("volume " + std::to_string(volume)); }
    void SetPitchVariance(float) override { gCalls.push_back("pitch"); }
    void SetResRef(const CResRef& sound) override {
        // The text is tested first because building a std::string from a null pointer is
        // undefined. An empty resref is logged as "sound " with nothing after it.
        gCalls.push_back("sound " + std::string(sound.CopyToString().Text() ? sound.CopyToString().Text() : ""));
    }
    uint32_t Play() override {
        gCalls.push_back("play");
        return 100;
    }
    void Stop() override { gCalls.push_back("stop"); }
    // It never reports itself as playing, yet the preview test expects a "stop" before the second
    // sound. The dialog therefore may not make that stop depend on this answer.
    bool IsPlaying() override { return false; }
};
std::unique_ptr<TSoundPlayback> MakeRecording() { return std::make_unique<RecordingPlayback>(); }

// The dialog with its browser, mono check and category chooser answered by the test.
class ScriptedSoundEdit : public TdlgSoundEdit {
public:
    using TdlgSoundEdit::TdlgSoundEdit;
    std::vector<UString> browsed;             // the names the browser hands back
    std::vector<UString> keptByCheck;         // the names the mono check keeps
    bool checkCancels = false, checkAsked = false;
    bool lastMultiSelect = true, lastMono = false;
    int lastFilter = -2;
    uint8_t chosenCategory = 255;

protected:
    // The arguments are kept for the test to inspect. The prepared names are then appended to
    // those already in the list, and the browser counts as confirmed.
    bool BrowseSounds(plat::rtl::TStrings& names, bool multiSelect, bool monoCheck, int filterIndex) override {
        lastMultiSelect = multiSelect;
        lastMono = monoCheck;
        lastFilter = filterIndex;
        for (const auto& name : browsed) names.Add(name);
        return true;
    }
    // A cancelled check returns before it touches the names. Otherwise they are replaced by
    // keptByCheck, which starts empty, so a test that gets as far as the check on OK must fill it
    // first or the sound list is emptied.
    bool CheckSounds(plat::rtl::TStrings& names) override {
        checkAsked = true;
        if (checkCancels) return false;
        names.Clear();
        for (const auto& name : keptByCheck) names.Add(name);
        return true;
    }
    // The choice is passed through the chooser's ChosenId and not through the return value, which
    // only says that the chooser was confirmed.
    int ShowChooser() override {
        PaletteChooser->ChosenId = chosenCategory;
        return mrOk;
    }
};

std::vector<UString> ListEntries(TListBox* list) {
    std::vector<UString> out;
    for (int i = 0; i < list->Items().Count(); ++i) out.push_back(list->Items()[i]);
    return out;
}

class SampleSoundDialog : public SampleDialogFixture {
protected:
    void SetUp() override {
        // A fatal failure inside a helper only leaves that helper. The macro makes SetUp stop too,
        // so no test goes on with a half-opened game.
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame(true));
        gCalls.clear();
        SetSoundPlaybackMaker(MakeRecording);
    }
    void TearDown() override {
        SetSoundPlaybackMaker(nullptr);
        StopSoundSystem();
        // Pending messages are handled before the check for open forms, so a form still waiting to
        // close is not counted as left over.
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        g_pTlkTable = nullptr;
    }
    void StartSoundSystem() {
        // The flag is static and has to be cleared before the constructor runs, so that the sound
        // system starts without its stream thread.
        CExoSoundInternal::s_bStartStreamThread = false;
        system = std::make_unique<CExoSound>(8, 8, CExoString("provider"));
        g_pExoSound = system.get();
    }
    void StopSoundSystem() {
        // The global only borrows the object that system owns. It is cleared first so that it
        // never points at a destroyed sound system.
        g_pExoSound = nullptr;
        system.reset();
    }
    // The arguments choose the kind of editing: a resref opens that blueprint, with copy set it
    // opens a copy of it, an empty resref starts a new blueprint, and an instance opens a placed
    // sound.
    ScriptedSoundEdit* Open(const char* resRef, bool copy = false, TKRSoundInstance* instance = nullptr) {
        return Create<ScriptedSoundEdit>(nullptr, copy, instance, CResRef(CExoString(resRef)));
    }
    // Types into a number box as a designer does and leaves it.
    void Enter(TEdit* edit, const char* text) {
        // The form is not shown, so no focus moves and the enter and exit handlers are called by
        // hand around the change of text.
        edit->OnEnter(edit);
        edit->SetText(plat::rtl::ToUString(text));
        edit->OnExit(edit);
    }
    std::string Text(TControl* control) { return plat::rtl::ToAnsi(control->Text()); }

    Driver driver;
    std::unique_ptr<CExoSound> system;
};

TEST_F(SampleSoundDialog, NumberBoxesFollowTheirRanges) {
    auto* dlg = Open("kr_snd_birds");
    struct Case {
        int16_t startTenths;  // the outer radius before typing, set through the up-down
        const char* outer;
        const char* shownOuter;
        const char* shownInner;
    };
    // Never below the inner radius of that moment: an outer radius shrinks at most tenfold.
    const Case radii[] = {{80, "25", "25.0", "2.5"},  {80, "500", "320.0", "32.0"}, {3200, "8", "32.0", "3.2"},
                          {80, "0.1", "0.8", "0.2"}, {80, "abc", "8.0", "0.8"},    {20, "0", "0.2", "0.2"}};
    // At 320.0 the inner radius is 32.0, so typing 8 stops at 32.0 and the inner radius then
    // becomes 3.2. From 8.0 the text 0.1 stops at 0.8; a tenth of that would be 0.08, but the
    // inner radius shows no less than 0.2. The upper end is 320.0, and a text that is no number
    // brings the old value back.
    for (const Case& c : radii) {
        dlg->udDistanceMax->SetPosition(c.startTenths);
        // The handler is called directly after the position is set, so that both radius boxes take
        // the starting value before anything is typed.
        dlg->udDistanceMaxClick(dlg->udDistanceMax, btNext);
        Enter(dlg->eDistanceMax, c.outer);
        EXPECT_EQ(Text(dlg->eDistanceMax), c.shownOuter) << c.outer;
        EXPECT_EQ(Text(dlg->eDistanceMin), c.shownInner) << c.outer;
    }
    Enter(dlg->eDistanceMax, "5");
    // The up-down counts in tenths, so a typed 5 becomes position 50. If the two fell out of step,
    // the next arrow click would start from an old radius.
    EXPECT_EQ(dlg->udDistanceMax->Position(), 50);
    struct Height {
        const char* typed;
        const char* shown;
    };
    // These cases build on each other. 1.25 is rounded to 1.3, and the invalid "x" then shows the
    // 1.3 left by the case before it.
    for (const Height& h : {Height{"10", "4.8"}, Height{"-10", "-4.8"}, Height{"1.25", "1.3"}, Height{"x", "1.3"}}) {
        Enter(dlg->eElevation, h.typed);
        EXPECT_EQ(Text(dlg->eElevation), h.shown) << h.typed;
    }
    Enter(dlg->eInterval, "75");
    EXPECT_EQ(Text(dlg->eInterval), "60.00");
    // The up-down counts in hundredths of a second and the saved sound in milliseconds, so the
    // limit of 60.00 is 6000 here and 60000 in Interval below.
    EXPECT_EQ(dlg->udInterval->Position(), 6000);
    Enter(dlg->eInterval, "nonsense");
    EXPECT_EQ(Text(dlg->eInterval), "60.00");
    Enter(dlg->ePitchVariation, "7");
    EXPECT_EQ(Text(dlg->ePitchVariation), "1.00");
    // The bar has a hundred steps for the range up to 1.00, so the limited value puts it at its
    // end.
    EXPECT_EQ(dlg->tbPitchVariation->Position(), 100);
    Enter(dlg->eRandomRangeX, "1000");
    EXPECT_EQ(Text(dlg->eRandomRangeX), "640.0");
    // Only the 12 of the morning and of the afternoon.
    dlg->rbTimeSpecific->SetChecked(true);
    for (TCheckBox* box : dlg->HourBoxes) box->SetChecked(false);
    dlg->HourBoxes[0]->SetChecked(true);
    dlg->HourBoxes[12]->SetChecked(true);
    TKRSound out;
    dlg->SaveToObject(out);
    // Hour box n is bit n of the mask: boxes 0 and 12 give 1 + 4096 = 4097.
    EXPECT_EQ(out.Hours, (1u << 0) | (1u << 12));
    EXPECT_EQ(out.Times, 0);
    EXPECT_EQ(out.Interval, 60000u);
    EXPECT_FLOAT_EQ(out.MaxDistance, 5.0f);
    // The inner radius is written as one tenth of the outer one.
    EXPECT_FLOAT_EQ(out.MinDistance, 0.5f);
    EXPECT_FLOAT_EQ(out.Elevation, 1.3f);
    dlg->Free();
}

TEST_F(SampleSoundDialog, LoadingAppliesThePlayAndPositionRules) {
    auto* dlg = Open("kr_snd_wind");
    // Three sounds: looping cannot be chosen, random order can.
    EXPECT_EQ(ListEntries(dlg->lbSounds), (std::vector<UString>{u"kr_tone330", u"kr_tone440", u"kr_tone550"}));
    EXPECT_FALSE(dlg->rbLooping->Enabled());
    EXPECT_TRUE(dlg->rbRandom->Enabled());
    EXPECT_TRUE(dlg->rbRandom->Checked());
    EXPECT_TRUE(dlg->rbOmnipresent->Checked());
    EXPECT_FALSE(dlg->gbRadii->Enabled());
    EXPECT_EQ(Text(dlg->eInterval), "3.00");
    EXPECT_EQ(dlg->tbVolume->Position(), 80);
    EXPECT_FALSE(dlg->HourBoxes[0]->Enabled());
    // A looping sound stored at a random position opens as playing everywhere, one sound in it.
    TKRSound looping;
    // The stored fields contradict each other on purpose: one looping wave, but with random order
    // and random position. Loading has to settle this in the controls, and saving must then write
    // the settled values and not the stored ones.
    looping.Sounds = {u"kr_tone440"};
    looping.Looping = 1;
    looping.Positional = 1;
    looping.RandomPosition = 1;
    looping.Random = 1;
    // Checked before the load so that the disabled labels afterwards are known to be its effect
    // and not the state the dialog opened in.
    EXPECT_TRUE(dlg->PitchVariationScale.Labels[1]->Enabled());
    dlg->LoadFromObject(looping);
    // The variation bars go off with their scales; the volume bar's scale stays.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(dlg->PitchVariationScale.Labels[i]->Enabled()) << i;
        EXPECT_FALSE(dlg->VolumeVariationScale.Labels[i]->Enabled()) << i;
        EXPECT_TRUE(dlg->VolumeScale.Labels[i]->Enabled()) << i;
    }
    EXPECT_TRUE(dlg->rbOmnipresent->Checked());
    EXPECT_FALSE(dlg->rbPositionalRandom->Enabled());
    EXPECT_FALSE(dlg->rbRandom->Enabled());
    EXPECT_TRUE(dlg->rbSequential->Checked());
    // A looping sound holds a single wave, so Add is off as long as the list has one.
    EXPECT_FALSE(dlg->bAdd->Enabled());
    TKRSound out;
    dlg->SaveToObject(out);
    EXPECT_EQ(out.Positional, 0);
    EXPECT_EQ(out.RandomPosition, 0);
    EXPECT_EQ(out.Random, 0);
    // Removing the only sound of a looping sound gives Add back; the browser then takes one.
    dlg->lbSounds->SetItemIndex(0);
    // In a list box with multiple selection the focused entry and the selected entries are
    // separate, so both are set.
    dlg->lbSounds->SetSelected(0, true);
    dlg->bRemoveSoundClick(nullptr);
    EXPECT_TRUE(dlg->bAdd->Enabled());
    dlg->browsed = {u"kr_tone330"};
    dlg->bAddClick(nullptr);
    // A looping sound may take just one wave, so the browser is opened for a single choice. Mono
    // is not asked for because the sound plays everywhere.
    EXPECT_FALSE(dlg->lastMultiSelect);
    EXPECT_FALSE(dlg->lastMono);
    EXPECT_FALSE(dlg->bAdd->Enabled());
    dlg->Free();
}

TEST_F(SampleSoundDialog, AddFiltersByTheCategoryAndOkChecksTheWaves) {
    auto* dlg = Open("kr_snd_birds");
    // The category is set before Add is clicked because the browser's starting filter is derived
    // from it.
    dlg->SetPaletteCategory(1);
    dlg->rbPositional->SetChecked(true);
    dlg->browsed = {u"kr_silence", u"kr_tone550"};
    dlg->bAddClick(nullptr);
    // Only a sound with a position needs mono waves, which is why the radio button was set before
    // the click.
    EXPECT_TRUE(dlg->lastMono);
    EXPECT_TRUE(dlg->lastMultiSelect);
    // Row 1 of "soundcatfilters" names filter 2, which is entry 3 of the browser.
    EXPECT_EQ(dlg->lastFilter, 3);
    // Cancelling the check keeps the dialog open with the list as it was.
    dlg->checkCancels = true;
    EXPECT_FALSE(dlg->Validate());
    const int before = dlg->lbSounds->Items().Count();
    dlg->checkCancels = false;
    std::vector<UString> kept = ListEntries(dlg->lbSounds);
    // The search must find its entry, since erasing at end() is undefined. It does, because Add
    // has just put kr_silence in the list.
    kept.erase(std::find(kept.begin(), kept.end(), u"kr_silence"));
    dlg->keptByCheck = kept;
    EXPECT_TRUE(dlg->Validate());
    EXPECT_EQ(dlg->lbSounds->Items().Count(), before - 1);
    EXPECT_EQ(dlg->lbSounds->Items().IndexOf(u"kr_silence"), -1);
    // Everywhere in the area the check is not asked; an empty list is refused.
    dlg->rbOmnipresent->SetChecked(true);
    // The earlier calls of Validate have already set this flag. It is cleared so that the last
    // assertion speaks only of the call made while the sound plays everywhere.
    dlg->checkAsked = false;
    dlg->lbSounds->Items().Clear();
    plat::testkit::ModalScript script;
    script.Box(Match::Exact(u"A sound needs at least one wave in its sound list."), Match::Any(), IDOK);
    EXPECT_FALSE(dlg->Validate());
    EXPECT_FALSE(dlg->checkAsked);
    dlg->Free();
}

TEST_F(SampleSoundDialog, PreviewPlaysThroughTheSoundSystemOnly) {
    auto* dlg = Open("kr_snd_wind");
    dlg->lbSounds->SetItemIndex(1);
    dlg->bPlayClick(nullptr);
    // Without a sound system the click does nothing: no playback is made and no call is logged.
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(dlg->PreviewSource, nullptr);
    StartSoundSystem();
    dlg->bPlayClick(nullptr);
    // The first play creates the preview and sets its group, volume and ambient mode once. The
    // second play below logs only stop, the new sound and play, which shows that the same preview
    // is used again.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"sound kr_tone440", "group 0", "volume 127", "ambient", "play"}));
    gCalls.clear();
    dlg->lbSounds->SetItemIndex(0);
    dlg->bPlayClick(nullptr);
    dlg->bStopClick(nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"stop", "sound kr_tone330", "play", "stop"}));
    // A name with no wave plays nothing.
    gCalls.clear();
    dlg->lbSounds->Items().Add(u"kr_nosuchwave");
    // The sample sound has three waves, so the name just added is entry 3.
    dlg->lbSounds->SetItemIndex(3);
    dlg->bPlayClick(nullptr);
    // The log lacks even a "stop", so the missing wave has to be noticed before the preview is
    // touched.
    EXPECT_TRUE(gCalls.empty());
    // Closing stops and frees the preview.
    dlg->Free();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"stop"}));
}

TEST_F(SampleSoundDialog, OkOnAPlacedSoundWritesAndRebuildsIt) {
    StartSoundSystem();
    TKRSoundTemplate wind;
    ASSERT_TRUE(wind.Load("kr_snd_wind", -1));
    TKRSoundInstance placed;
    placed.CopyFromTemplate(&wind);
    auto* dlg = Open("", false, &placed);
    EXPECT_FALSE(dlg->bPaletteCategory->Visible());
    // Making the sound positional below causes OK to run the mono check, so the check has to be
    // told to keep all three waves.
    dlg->keptByCheck = {u"kr_tone330", u"kr_tone440", u"kr_tone550"};
    plat::testkit::ModalScript script;
    script.Form("dlgSoundEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dlg->pcSound, dlg->tsPositioning);
        d.Click(dlg->rbPositional);
        d.Click(dlg->bOK);
    });
    // Calls made while the placed sound and the dialog were set up are dropped, so the first entry
    // afterwards comes from the dialog's own run.
    gCalls.clear();
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    // The dialog works on the placed sound it was given but does not own it, so the result can
    // still be read after the dialog is freed.
    dlg->Free();
    EXPECT_EQ(placed.Positional, 1);
    ASSERT_NE(placed.SoundSource, nullptr);
    ASSERT_FALSE(gCalls.empty());
    // A rebuilt source starts with its priority group, whereas the dialog's preview starts with
    // its sound. The first entry therefore tells the two apart.
    EXPECT_EQ(gCalls[0], "group " + std::to_string(placed.Priority));
}

TEST_F(SampleSoundDialog, BlueprintRefusalsAndTheSavedFile) {
    // A new blueprint without a category is refused and nothing is written.
    auto* dlg = Open("");
    const std::string proposed = Text(dlg->eTemplateResRef);
    EXPECT_FALSE(proposed.empty());
    EXPECT_EQ(CResRef(CExoString(Text(dlg->eLocName).c_str())), CResRef(CExoString(proposed.c_str())));
    dlg->browsed = {u"kr_tone440"};
    // A new blueprint is positional from the start, so OK runs the mono check on it. The one wave
    // has to pass, or the refusals below would not be about the category and the resref.
    dlg->keptByCheck = {u"kr_tone440"};
    dlg->bAddClick(nullptr);
    {
        plat::testkit::ModalScript script;
        script.Box(Match::Exact(u"Choose a palette category for the blueprint before saving it."), Match::Any(), IDOK);
        dlg->bOKClick(nullptr);
        // A refused OK leaves the modal result at mrNone, which is what keeps a shown dialog open.
        EXPECT_EQ(dlg->ModalResult(), mrNone);
    }
    // A new blueprint under the resref of an existing one is refused too.
    dlg->bPaletteCategoryClick(nullptr);
    dlg->chosenCategory = 2;
    dlg->bPaletteCategoryClick(nullptr);
    // The first click confirmed the chooser's starting value of 255; the second choice has to
    // replace it.
    EXPECT_EQ(dlg->PaletteCategory, 2);
    dlg->eTemplateResRef->SetText(u"kr_snd_wind");
    {
        plat::testkit::ModalScript script;
        script.Box(Match::Contains(u"already exists"), Match::Exact(u"Resref in use"), IDOK);
        dlg->bOKClick(nullptr);
        EXPECT_EQ(dlg->ModalResult(), mrNone);
    }
    dlg->eTemplateResRef->SetText(u"kr_snd_new");
    Enter(dlg->eInterval, "12.3449");
    dlg->bOKClick(nullptr);
    EXPECT_EQ(dlg->ModalResult(), mrOk);
    EXPECT_EQ(dlg->ResultResRef, CResRef(CExoString("kr_snd_new")));
    dlg->Free();
    // The file may be found under the platform's path with a backslash or under the host's own
    // path, and either one is enough.
    ASSERT_TRUE(plat::sys::FileExists(plat::sys::FromHost(workHost) + "\\kr_snd_new.UTS") ||
                plat::sys::FileExists(workHost + "/kr_snd_new.UTS"));
    TKRSoundTemplate saved;
    ASSERT_TRUE(saved.Load("kr_snd_new", TKRSoundTemplate::kTypeUt));
    EXPECT_EQ(saved.PaletteID, 2);
    EXPECT_EQ(saved.Sounds, (std::vector<plat::rtl::UString>{u"kr_tone440"}));
    EXPECT_EQ(saved.Interval, 12340u);  // shown as 12.34, truncated to milliseconds
    EXPECT_EQ(saved.Positional, 1);
    // The radii, the volume and the times were never touched in the dialog, so these are the
    // values a new blueprint starts with. The inner radius is again a tenth of the outer one: 0.8
    // for 8.0.
    EXPECT_FLOAT_EQ(saved.MaxDistance, 8.0f);
    EXPECT_FLOAT_EQ(saved.MinDistance, 0.8f);
    EXPECT_EQ(saved.Volume, 127);
    EXPECT_EQ(saved.Times, 3);
}

TEST_F(SampleSoundDialog, CopyProposesAFreeResRefAndShowsItsPicture) {
    auto* dlg = Open("kr_snd_wind", true);
    const std::string proposed = Text(dlg->eTemplateResRef);
    EXPECT_NE(proposed, "kr_snd_wind");
    // With position 0, rfind can match only at the start, so this is a test for the beginning of
    // the name. The proposal drops the original's "kr_" and may add something at the end.
    EXPECT_EQ(proposed.rfind("snd_wind", 0), 0u) << proposed;
    EXPECT_FALSE(dlg->eTemplateResRef->ReadOnly());
    EXPECT_FALSE(dlg->bUpdateInstancesInArea->Visible());
    // The category comes over from the copied blueprint, so a copy does not need a new choice.
    EXPECT_EQ(dlg->PaletteCategory, 2);
    plat::testkit::ModalScript script;
    script.Form("dlgSoundEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.Select(dlg->lbSounds, 1);
        d.Screenshot(dlg, "sound_properties");
        d.SelectTab(dlg->pcSound, dlg->tsPositioning);
        d.Screenshot(dlg, "sound_properties_positioning");
        d.SelectTab(dlg->pcSound, dlg->tsAdvanced);
        d.Screenshot(dlg, "sound_properties_advanced");
        // The scales read 0, 5, 10 and 0.0, 0.5, 1.0 under the bars' ends and middles.
        using Scale = decltype(dlg->VolumeScale);
        for (const auto& [scale, texts] : std::initializer_list<std::pair<const Scale*, std::array<const char16_t*, 3>>>{
                 {&dlg->VolumeScale, {u"0", u"5", u"10"}},
                 {&dlg->VolumeVariationScale, {u"0", u"5", u"10"}},
                 {&dlg->PitchVariationScale, {u"0.0", u"0.5", u"1.0"}}}) {
            // The labels are placed relative to their row and the bar is not, so the row's left
            // edge is subtracted before the two are compared.
            const int barLeft = scale->Bar->Left() - scale->Row->Left();
            for (size_t i = 0; i < 3; ++i) EXPECT_EQ(scale->Labels[i]->Caption(), texts[i]);
            TLabel* middle = scale->Labels[1];
            // Halving whole pixel widths can lose half a pixel on each side, so the middles may
            // differ by 1. The outer labels are compared exactly: the first starts where the bar
            // starts and the last ends where it ends.
            EXPECT_NEAR(middle->Left() + middle->Width() / 2, barLeft + scale->Bar->Width() / 2, 1) << scale->Bar->Name();
            EXPECT_EQ(scale->Labels[0]->Left(), barLeft) << scale->Bar->Name();
            EXPECT_EQ(scale->Labels[2]->Left() + scale->Labels[2]->Width(), barLeft + scale->Bar->Width())
                << scale->Bar->Name();
        }
        d.Click(dlg->bCancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
}

// The sample's positioned hum names a stereo wave; a damaged wave written here is no mono
// wave either. The real check offers both, nothing ticked: OK drops them, Cancel keeps all.
TEST_F(SampleSoundDialog, TheMonoCheckDropsStereoAndDamagedWaves) {
    {
        const std::string bytes = "RIFF\x10\0\0\0WAVEfmt ";  // cut off inside its format chunk
        FILE* file = std::fopen((workHost + "/kr_broken.wav").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        // The folder's listing is read again after the file is written, because the resource
        // manager would not know of the new wave otherwise.
        services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:"));
    }
    // The plain dialog is used here and not the scripted one, so Validate runs the real mono check
    // and opens its selection window.
    auto* dlg = Create<TdlgSoundEdit>(nullptr, false, nullptr, CResRef(CExoString("kr_snd_hum")));
    EXPECT_TRUE(dlg->rbPositional->Checked());
    dlg->lbSounds->Items().Add(u"kr_broken");
    {
        plat::testkit::ModalScript script;
        script.Form("dlgMultiSelect", Match::Any(), [](TForm& form, Driver& d) {
            d.Click(static_cast<TControl*>(form.FindComponent("bCancel")));
        });
        EXPECT_FALSE(dlg->Validate());
        // The list is compared whole and in order, so a cancelled check may neither drop nor move
        // an entry.
        EXPECT_EQ(ListEntries(dlg->lbSounds), (std::vector<UString>{u"kr_silence", u"kr_tone330", u"kr_broken"}));
    }
    {
        plat::testkit::ModalScript script;
        script.Form("dlgMultiSelect", Match::Any(), [](TForm& form, Driver& d) {
            d.Click(static_cast<TControl*>(form.FindComponent("bOK")));
        });
        EXPECT_TRUE(dlg->Validate());
        // Only kr_tone330 is left: it is mono, so it was not among the waves offered and needed no
        // tick to stay.
        EXPECT_EQ(ListEntries(dlg->lbSounds), (std::vector<UString>{u"kr_tone330"}));
    }
    // Playing the damaged wave goes to the playback like any other name.
    StartSoundSystem();
    dlg->lbSounds->Items().Add(u"kr_broken");
    // The check has shortened the list to one entry, so the wave added again is entry 1.
    dlg->lbSounds->SetItemIndex(1);
    dlg->bPlayClick(nullptr);
    // Before playing, the dialog asks only whether the wave exists, not whether it can be read.
    // That is why this name reaches "play" while kr_nosuchwave in the preview test logged nothing.
    EXPECT_EQ(gCalls.back(), "play");
    dlg->Free();
}

}  // namespace
