// The sound wizard: timing, positioning and the wave list between the palette and name pages;
// the blueprint takes its play values from the timing and positioning default tables.
#include "build/resopensound.h"
#include "dialogs/dlgblueprintwizards.h"
#include "dialogs/situatedframes_internal.h"
#include "exobase/c2da.h"
#include "objects/soundtemplate.h"

using namespace plat::ui;
using plat::rtl::TObject;
using situated_frames::Narrow;

namespace {

constexpr uint16_t kWaveType = 4;
constexpr uint16_t kDeleteKey = 46;
// Offsets of the sound browser's filter entries for single-shot and looping sounds.
constexpr int kSingleShotFilterOffset = 0;
// Added to the category's filter number: a CategoryFilter of 3 becomes 13 for a looping sound and
// stays 3 for a single shot.
constexpr int kLoopingFilterOffset = 10;
constexpr int kLoopingTimingRow = 0;
// Rows of the "sounddefaultstim" table that CreateBlueprint reads; they have to match the row
// order of that table.
constexpr int kSingleShotTimingRow = 4;

// Copies a cell into a template field, converted to the field's own type. When the cell cannot be
// read the field keeps the value it had, so a gap in the table leaves the template's value
// standing.
template <typename T>
void ReadInteger(const C2DA& table, int row, const char* column, T& field) {
    int32_t value = 0;
    if (table.GetInteger(row, CExoString(column), value)) field = static_cast<T>(value);
}

}  // namespace

// Builds the three sheets of its own and hands over to Start last, when the controls that
// SetupPages refers to exist. No timing or positioning button is checked here, so those pages hold
// Next back until the user picks one.
TdlgSoundWizard::TdlgSoundWizard(plat::rtl::TComponent* owner, uint8_t category) : TdlgBlueprintWizard(owner, category) {
    SetName("dlgSoundWizard");
    SetCaption(u"Sound Wizard");
    SetCaptionRow(61945);
    // Places a choice button at a given height; the matching description sits 24 pixels lower and
    // indented, as with 80 and 104.
    auto radio = [this](TWinControl* page, const char* name, int32_t strRef, int top) {
        TRadioButton* button = New<TRadioButton>(this, page, name);
        button->SetTag(LocRow(strRef));
        button->SetBounds(12, top, 300, 22);
        return button;
    };
    auto description = [this](TWinControl* page, const char* name, int32_t strRef, int top) {
        TLabel* l = New<TLabel>(this, page, name);
        l->SetTag(LocRow(strRef));
        l->SetWordWrap(true);
        l->SetBounds(36, top, 476, 34);
        return l;
    };

    tsTiming = AddStepSheet("tsTiming");
    lTimingTitle = AddTitle(tsTiming, "lTimingTitle", 67159);
    lTimingInstructions = AddInstructions(tsTiming, "lTimingInstructions", 67160);
    rbLooping = radio(tsTiming, "rbLooping", 7607, 80);
    lLoopingDesc = description(tsTiming, "lLoopingDesc", 67161, 104);
    rbSingleShot = radio(tsTiming, "rbSingleShot", 67162, 150);
    lSingleShotDesc = description(tsTiming, "lSingleShotDesc", 67164, 174);
    for (TRadioButton* button : {rbLooping, rbSingleShot}) {
        button->OnClick = [this](TObject* s) { rbTimingClick(s); };
        button->OnDblClick = [this](TObject* s) { rbDblClick(s); };
    }

    tsPositioning = AddStepSheet("tsPositioning");
    lPositioningTitle = AddTitle(tsPositioning, "lPositioningTitle", 7620);
    lPositioningInstructions = AddInstructions(tsPositioning, "lPositioningInstructions", 67174);
    rbAreaWide = radio(tsPositioning, "rbAreaWide", 67175, 80);
    lAreaWideDesc = description(tsPositioning, "lAreaWideDesc", 67176, 104);
    rbPositionalRandom = radio(tsPositioning, "rbPositionalRandom", 6892, 150);
    lPositionalRandomDesc = description(tsPositioning, "lPositionalRandomDesc", 67178, 174);
    rbPositional = radio(tsPositioning, "rbPositional", 6891, 220);
    lPositionalDesc = description(tsPositioning, "lPositionalDesc", 67177, 244);
    for (TRadioButton* button : {rbAreaWide, rbPositionalRandom, rbPositional}) {
        button->OnClick = [this](TObject* s) { rbPositioningClick(s); };
        button->OnDblClick = [this](TObject* s) { rbDblClick(s); };
    }

    tsWaveList = AddStepSheet("tsWaveList");
    lWaveListTitle = AddTitle(tsWaveList, "lWaveListTitle", 67084);
    lWaveListInstructions = AddInstructions(tsWaveList, "lWaveListInstructions", 67166);
    lbWaves = New<TListBox>(this, tsWaveList, "lbWaves");
    lbWaves->SetTag(-1);
    lbWaves->SetBounds(12, 74, 360, 250);
    lbWaves->OnClick = [this](TObject* s) { lbWavesClick(s); };
    lbWaves->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { lbWavesKeyDown(s, key, shift); };
    bAddWaves = New<TButton>(this, tsWaveList, "bAddWaves");
    bAddWaves->SetTag(LocRow(7628));
    bAddWaves->SetBounds(384, 74, 128, 26);
    bAddWaves->OnClick = [this](TObject* s) { bAddWavesClick(s); };
    bRemoveWave = New<TButton>(this, tsWaveList, "bRemoveWave");
    bRemoveWave->SetTag(LocRow(7654));
    bRemoveWave->SetBounds(384, 108, 128, 26);
    // Stays off until a wave is selected; lbWavesClick turns it on.
    bRemoveWave->SetEnabled(false);
    bRemoveWave->OnClick = [this](TObject*) { RemoveSelectedWave(); };

    xbLaunchPropertiesDialog->SetChecked(true);
    Start(kPageCount);
}

// Gives each page its callbacks. After the sheet come the enter, next and back callbacks, then the
// test that lets Next be pressed. The timing and positioning pages need a checked button, the wave
// list at least one wave.
void TdlgSoundWizard::SetupPages() {
    auto onLast = [this] { return IsLastPage(); };
    SetPalettePage(kPalettePage, [this] { return SoundPaletteOnNext(); });
    SetPage(kTimingPage, tsTiming, nullptr, nullptr, nullptr,
            [this] { return rbLooping->Checked() || rbSingleShot->Checked(); }, onLast);
    SetPage(kPositioningPage, tsPositioning, nullptr, nullptr, nullptr,
            [this] { return rbAreaWide->Checked() || rbPositionalRandom->Checked() || rbPositional->Checked(); },
            onLast);
    SetPage(kWaveListPage, tsWaveList, nullptr, [this] { return WaveListOnNext(); }, nullptr,
            [this] { return lbWaves->Items().Count() > 0; }, onLast);
    SetNamePage(kNamePage, onLast);
    SetOnFinish([this] { return CreateBlueprint(); });
}

// Runs when the palette page is left and prepares the wave list for the chosen category. Waves
// picked earlier are dropped, as they were browsed under the former category's filter; this
// happens even if the category is the same as before.
bool TdlgSoundWizard::SoundPaletteOnNext() {
    CategoryFilter = 0;
    C2DA table(CResRef(CExoString("soundcatfilters")));
    int32_t filter = 0;
    // Stored one higher so that 0 can mean "no filter": a table value of 0 becomes 1, and a
    // missing table or cell leaves 0.
    if (table.Load() && table.GetInteger(PaletteCategory, CExoString("Filter"), filter)) CategoryFilter = filter + 1;
    lbWaves->Items().Clear();
    bAddWaves->SetEnabled(true);
    bRemoveWave->SetEnabled(false);
    return true;
}

// Timing limits the later pages. Random positioning is offered for single shots alone, and the
// wave list starts afresh because looping sounds take one wave, single shots several, and the two
// use different browser filters.
void TdlgSoundWizard::rbTimingClick(TObject*) {
    const bool singleShot = rbSingleShot->Checked();
    rbPositionalRandom->SetEnabled(singleShot);
    lPositionalRandomDesc->SetEnabled(singleShot);
    // Leaves the positioning page without a choice, so its Next test fails until the user picks
    // one of the two remaining buttons.
    if (!singleShot && rbPositionalRandom->Checked()) rbPositionalRandom->SetChecked(false);
    lbWaves->Items().Clear();
    bAddWaves->SetEnabled(true);
    bRemoveWave->SetEnabled(false);
    UpdateNextButton();
}

void TdlgSoundWizard::rbPositioningClick(TObject*) { UpdateNextButton(); }

void TdlgSoundWizard::rbDblClick(TObject*) {
    // Brings the button up to date first, since the next line relies on its enabled state to
    // decide whether the page may be left.
    UpdateNextButton();
    if (bNext->Enabled()) NextPage();
}

// Shows the sound browser and adds the picked names to the list. Returns false on cancel with the
// list untouched. A filterIndex of 0 leaves the browser on the filter it opens with.
bool TdlgSoundWizard::BrowseSounds(plat::rtl::TStrings& names, bool multiSelect, bool monoCheck, int filterIndex) {
    auto* browser = new TdlgResOpenSound(this);
    // Frees the browser on every way out of the method, including cancel and an exception.
    struct Free {
        TdlgResOpenSound* form;
        ~Free() { form->Free(); }
    } free{browser};
    browser->SetResType(kWaveType);
    browser->SetMultiSelect(multiSelect);
    browser->rbAllResources->SetChecked(true);
    browser->checkMono = monoCheck;
    if (filterIndex > 0) browser->SetFilterIndex(filterIndex);
    if (browser->ShowModal() != mrOk) return false;
    browser->GetSelectedResRefs(&names);
    return true;
}

bool TdlgSoundWizard::CheckSounds(plat::rtl::TStrings& names) { return CheckSoundList(names, this); }

void TdlgSoundWizard::bAddWavesClick(TObject*) {
    const bool looping = rbLooping->Checked();
    const int offset = looping ? kLoopingFilterOffset : kSingleShotFilterOffset;
    // Without a category filter the offset must not be added, or a looping sound would ask for
    // entry 10 instead of none.
    const int filterIndex = CategoryFilter != 0 ? CategoryFilter + offset : 0;
    plat::rtl::TStringList chosen;
    // Several waves can be picked at once for a single shot, one for a looping sound. The mono
    // check is asked for unless the sound is area-wide, the same exception WaveListOnNext makes.
    if (BrowseSounds(chosen, !looping, !rbAreaWide->Checked(), filterIndex))
        for (int i = 0; i < chosen.Count(); ++i) lbWaves->Items().Add(chosen[i]);
    // A looping sound plays exactly one wave.
    if (looping && lbWaves->Items().Count() > 0) bAddWaves->SetEnabled(false);
    UpdateNextButton();
}

void TdlgSoundWizard::RemoveSelectedWave() {
    const int index = lbWaves->ItemIndex();
    if (index >= 0 && index < lbWaves->Items().Count()) lbWaves->Items().Delete(index);
    // Taking away the one wave of a looping sound makes room for another, so Add opens again.
    if (rbLooping->Checked() && lbWaves->Items().Count() == 0) bAddWaves->SetEnabled(true);
    // The deletion may have left nothing selected, so the selection is asked for afresh.
    bRemoveWave->SetEnabled(lbWaves->ItemIndex() >= 0);
    UpdateNextButton();
}

void TdlgSoundWizard::lbWavesClick(TObject*) { bRemoveWave->SetEnabled(lbWaves->ItemIndex() >= 0); }

void TdlgSoundWizard::lbWavesKeyDown(TObject*, uint16_t& key, TShiftState) {
    // Other keys are left to the list itself.
    if (key != kDeleteKey) return;
    RemoveSelectedWave();
    bRemoveWave->SetEnabled(lbWaves->ItemIndex() >= 0);
    UpdateNextButton();
}

// Checks the waves before the page is left. CheckSounds works on a copy, so a refusal leaves the
// list as the user made it, and an accepted copy replaces it with whatever changes the check made.
bool TdlgSoundWizard::WaveListOnNext() {
    if (rbAreaWide->Checked()) return true;
    plat::rtl::TStringList names;
    for (int i = 0; i < lbWaves->Items().Count(); ++i) names.Add(lbWaves->Items()[i]);
    if (!CheckSounds(names)) return false;
    lbWaves->Items().Assign(names);
    // The items were replaced, so the former selection no longer counts. A looping sound gets Add
    // back if the check left the list empty.
    bRemoveWave->SetEnabled(false);
    if (rbLooping->Checked()) bAddWaves->SetEnabled(lbWaves->Items().Count() == 0);
    return true;
}

// Turns the choices into a sound template and writes it. The template is loaded under its new name
// first, and the tables then override its values; where a table does not load, the loaded values
// stay. The result of the write is the result of the wizard's finish.
bool TdlgSoundWizard::CreateBlueprint() {
    MakeResRef(NewResRef, GetResourceType());
    const CExoString r = NewResRef.CopyToString();
    TKRSoundTemplate sound;
    sound.Load(r.Text() ? r.Text() : "", GetResourceType());
    GetTag(sound.Tag);
    sound.PaletteID = PaletteCategory;

    C2DA timing(CResRef(CExoString("sounddefaultstim")));
    if (timing.Load()) {
        const int row = rbLooping->Checked() ? kLoopingTimingRow : kSingleShotTimingRow;
        ReadInteger(timing, row, "Looping", sound.Looping);
        ReadInteger(timing, row, "Continuous", sound.Continuous);
        ReadInteger(timing, row, "Random", sound.Random);
        ReadInteger(timing, row, "Interval", sound.Interval);
        ReadInteger(timing, row, "IntervalVar", sound.IntervalVrtn);
        float pitch = 0.0f;
        // Read through a local float, so a failed read leaves PitchVariation alone.
        if (timing.GetFloat(row, CExoString("PitchVar"), pitch)) sound.PitchVariation = pitch;
    }
    for (int i = 0; i < lbWaves->Items().Count(); ++i) sound.Sounds.push_back(lbWaves->Items()[i]);

    C2DA positioning(CResRef(CExoString("sounddefaultspos")));
    if (positioning.Load()) {
        // Row and flags go together: area-wide is row 0 with both flags 0, random is row 1 with
        // both 1, and fixed is row 2 with Positional 1 and RandomPosition 0.
        int row = 2;
        if (rbAreaWide->Checked()) {
            row = 0;
            sound.Positional = 0;
            sound.RandomPosition = 0;
        } else if (rbPositionalRandom->Checked()) {
            row = 1;
            sound.Positional = 1;
            sound.RandomPosition = 1;
        } else {
            sound.Positional = 1;
            sound.RandomPosition = 0;
        }
        float value = 0.0f;
        // The local is shared by the five reads, but a cell is stored just after its own read
        // succeeded, so a value left from the cell before never reaches the wrong field.
        if (positioning.GetFloat(row, CExoString("RadiusInner"), value)) sound.SetMinDistance(value);
        if (positioning.GetFloat(row, CExoString("RadiusOuter"), value)) sound.MaxDistance = value;
        if (positioning.GetFloat(row, CExoString("RandomRngX"), value)) sound.RandomRangeX = value;
        if (positioning.GetFloat(row, CExoString("RandomRngY"), value)) sound.RandomRangeY = value;
        if (positioning.GetFloat(row, CExoString("Height"), value)) sound.SetElevation(value);
    }
    GetLocalizedName(sound.LocName);
    return WriteBlueprint(sound, NewResRef, GetResourceType());
}
