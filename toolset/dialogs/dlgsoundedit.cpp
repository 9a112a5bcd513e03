/*
 * Edits the properties of one sound, either an instance or a blueprint that is opened, copied or
 * new. The constructor makes the controls in code and loads the object into them; from then on the
 * controls hold the state, and a few members keep the last good number for boxes whose text cannot
 * be read. Clicks and list changes run small enabling rules that overwrite one another, so the
 * order in which they are called decides the result. OK validates first, then reads the controls
 * back into the instance and rebuilds its model, or into the blueprint and writes that as a .UTS
 * file in the work folder. A refusal at any step leaves the dialog open.
 */
#include "dialogs/dlgsoundedit.h"

#include <cmath>
#include <string>

#include "build/resopensound.h"
#include "dialogs/blueprintresref.h"
#include "dialogs/dlgvartable.h"
#include "dialogs/situatedframes_internal.h"
#include "exobase/c2da.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "palette/dlgpalettechooser.h"
#include "module/scriptvariables.h"
#include "objects/dialogs/instanceupdater.h"
#include "objects/soundinstance.h"
#include "objects/soundplayback.h"
#include "objects/soundtemplate.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "services/helpwindow.h"
#include "services/localize.h"
#include "services/locedit.h"
#include "services/messageboxes.h"
#include "services/numberentry.h"
#include "services/resrefrules.h"
#include "services/toolsetglobals.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

constexpr uint32_t kNoSoundsText = 67143;
constexpr uint32_t kNoCategoryText = 67083;
constexpr uint32_t kRefusalCaption = 63838;

// The up-down beside the box counts in tenths, so these two limits are its 2 and 3200 in the
// constructor. Change both places together.
constexpr float kMinOuterRadius = 0.2f;
constexpr float kMaxOuterRadius = 320.0f;
constexpr float kMinInnerRadius = 0.2f;
constexpr float kMaxRange = 640.0f;

// The localisation of each control, by name; the constructor numbers the tags in the order
// the controls are made.
struct NamedEntry {
    const char* name;
    LocalizationEntry entry;
};
const NamedEntry kSoundEditTexts[] = {
    {"bOK", {5197, 7205, 7206}}, {"bCancel", {67, 7207, 7208}}, {"tsBasic", {7119, -1, -1}},
    {"tsPositioning", {7620, -1, -1}}, {"tsAdvanced", {7120, -1, -1}}, {"lPaletteCategory", {7210, -1, -1}},
    {"bPaletteCategory", {7304, -1, 7113}}, {"lLocName", {154, -1, -1}}, {"eLocName", {-1, 7122, 7122}},
    {"bLocName", {7304, 7118, 7117}}, {"lTag", {7123, -1, -1}}, {"eTag", {-1, 7124, 7134}}, {"lGain", {7637, -1, -1}},
    {"lComments", {7094, -1, -1}}, {"lSoundList", {7629, -1, -1}}, {"bPlay", {7636, -1, -1}},
    {"bStop", {66934, -1, -1}}, {"bAdd", {7628, -1, -1}}, {"bRemoveSound", {7654, -1, -1}},
    {"bMoveUp", {7655, -1, -1}}, {"bMoveDown", {7656, -1, -1}}, {"rbOmnipresent", {7621, -1, -1}},
    {"rbPositionalRandom", {7622, -1, -1}}, {"rbPositional", {7623, -1, -1}}, {"gbRadii", {63392, -1, -1}},
    {"lDistanceMax", {7624, -1, -1}}, {"lDistanceMin", {7625, -1, -1}}, {"gbRandomRange", {63393, -1, -1}},
    {"lRandomRangeX", {7626, -1, -1}}, {"lRandomRangeY", {7627, -1, -1}}, {"gbHeight", {7634, -1, -1}},
    {"lElevation", {7634, -1, -1}}, {"lTemplateResRef", {7128, 7129, -1}}, {"eTemplateResRef", {-1, 7129, 7129}},
    {"lPitchVariation", {58330, -1, -1}}, {"lVolumeVariation", {7635, -1, -1}},
    {"bUpdateInstancesInArea", {7188, 7201, 7201}}, {"xbActive", {7225, -1, -1}}, {"gbTimes", {7630, -1, -1}},
    {"rbTimeAlways", {7653, -1, -1}}, {"rbTimeNight", {7652, -1, -1}}, {"rbTimeDay", {7651, -1, -1}},
    {"rbTimeSpecific", {63394, -1, -1}}, {"lAM", {63395, -1, -1}}, {"lPM", {63396, -1, -1}},
    {"gbPlayStyle", {63397, -1, -1}}, {"rbLooping", {7607, -1, -1}}, {"rbOnce", {63398, -1, -1}},
    {"rbContinuous", {63399, -1, -1}}, {"gbPlayOrder", {63400, -1, -1}}, {"rbSequential", {63401, -1, -1}},
    {"rbRandom", {63402, -1, -1}}, {"gbInterval", {7617, -1, -1}}, {"lInterval", {7618, -1, -1}},
    {"lIntervalVariation", {7619, -1, -1}}, {"bVariables", {7922, 83315, 83314}},
};

// Looks a control up by name, and the first match wins. A name that is not in the table gets three
// times -1 instead of an error, so renaming a control without renaming its row quietly drops its
// texts.
LocalizationEntry TextsOf(const std::string& name) {
    for (const auto& e : kSoundEditTexts)
        if (name == e.name) return e.entry;
    return {-1, -1, -1};
}

CExoString Fixed(float value, int decimals) { return FloatToFixedString(value, decimals); }
void SetNumber(TEdit* edit, float value, int decimals) { edit->SetText(Wide(Fixed(value, decimals))); }
// A NaN comes back as NaN, because both comparisons fail for it. Callers that read a box therefore
// replace NaN before they clamp.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The number in a box, or NaN when its text is none.
float NumberIn(const TControl* edit) {
    // NaN doubles as the fallback for text that does not parse, and the next line folds infinities
    // into it, so callers need a single isnan test before they use their own fallback.
    const float v = ParseFloat(TextOf(edit), NAN);
    return std::isfinite(v) ? v : NAN;
}

}  // namespace

// Three cases are told apart at the end, after the controls are made. An instance wins over
// everything else; without one, a non-empty `resRef` names the blueprint to load, and an empty one
// starts a new blueprint. `copyMode` changes the loading only in the second case.
TdlgSoundEdit::TdlgSoundEdit(plat::rtl::TComponent* owner, bool copyMode, TKRSoundInstance* instance,
                             const CResRef& resRef)
    : TForm(owner), VariableTable(std::make_unique<TKRScriptVariableTable>()), LocNameEdit(std::make_unique<TKRTLocEdit>()) {
    SetName("dlgSoundEdit");
    SetTag(1);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(560);
    SetClientHeight(590);
    // A control's tag is its index in this table. Entry 0 stays blank and entry 1 belongs to the
    // form, whose tag was set to 1 above, so the first control made, bOK, gets tag 2.
    locTable_.push_back({-1, -1, -1});
    locTable_.push_back({7300, -1, -1});
    // The tag is read from the size before the row is pushed, which makes it the index of that
    // very row. Pushing first would give every control the texts of the next one.
    auto next = [this](TControl* c) {
        c->SetTag(static_cast<int>(locTable_.size()));
        locTable_.push_back(TextsOf(c->Name()));
    };
    auto row = [this](TWinControl* parent, const char* name) {
        TPanel* p = New<TPanel>(this, parent, name);
        p->SetTag(-1);
        p->SetCaption(u"");
        p->SetBevelOuter(bvNone);
        p->SetAlign(alTop);
        p->SetHeight(28);
        return p;
    };
    // Tag -1 marks a control that has no row in locTable_. Boxes that show values and plain
    // containers use it, and it takes up no number.
    auto untagged = [](TControl* c) { c->SetTag(-1); return c; };

    TPanel* pButtons = New<TPanel>(this, this, "pButtons");
    pButtons->SetTag(-1);
    pButtons->SetCaption(u"");
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(40);
    pButtons->SetBevelOuter(bvNone);
    bOK = New<TButton>(this, pButtons, "bOK");
    next(bOK);
    bOK->SetDefault(true);
    // Unlike Cancel, OK gets no modal result of its own here. bOKClick sets it once validation and
    // saving have succeeded; a fixed result would close the dialog on a refusal too.
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    bCancel = New<TButton>(this, pButtons, "bCancel");
    next(bCancel);
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);
    bCancel->SetFlowJoin(true);

    pcSound = New<TPageControl>(this, this, "pcSound");
    untagged(pcSound);
    pcSound->SetAlign(alClient);
    tsBasic = New<TTabSheet>(this, pcSound, "tsBasic");
    tsBasic->SetPageControl(pcSound);
    next(tsBasic);
    tsPositioning = New<TTabSheet>(this, pcSound, "tsPositioning");
    tsPositioning->SetPageControl(pcSound);
    next(tsPositioning);
    tsAdvanced = New<TTabSheet>(this, pcSound, "tsAdvanced");
    tsAdvanced->SetPageControl(pcSound);
    next(tsAdvanced);

    // Basic page.
    lPaletteCategory = New<TLabel>(this, tsBasic, "lPaletteCategory");
    next(lPaletteCategory);
    ePaletteCategory = New<TEdit>(this, tsBasic, "ePaletteCategory");
    untagged(ePaletteCategory);
    // Read-only, since the category is an id picked in the chooser and the text is only its name,
    // filled in by SetPaletteCategory.
    ePaletteCategory->SetReadOnly(true);
    ePaletteCategory->SetFlowJoin(true);
    bPaletteCategory = New<TButton>(this, tsBasic, "bPaletteCategory");
    next(bPaletteCategory);
    bPaletteCategory->SetWidth(25);
    bPaletteCategory->SetFlowJoin(true);
    bPaletteCategory->OnClick = [this](TObject* s) { bPaletteCategoryClick(s); };
    lLocName = New<TLabel>(this, tsBasic, "lLocName");
    next(lLocName);
    eLocName = New<TEdit>(this, tsBasic, "eLocName");
    next(eLocName);
    eLocName->SetFlowJoin(true);
    bLocName = New<TButton>(this, tsBasic, "bLocName");
    next(bLocName);
    bLocName->SetWidth(25);
    bLocName->SetFlowJoin(true);
    lTag = New<TLabel>(this, tsBasic, "lTag");
    next(lTag);
    eTag = New<TEdit>(this, tsBasic, "eTag");
    next(eTag);
    eTag->SetMaxLength(kMaxTagLength);
    eTag->SetFlowJoin(true);
    eTag->OnChange = [](TObject* s) { FilterEditTagText(s); };
    lGain = New<TLabel>(this, tsBasic, "lGain");
    next(lGain);
    tbVolume = New<TTrackBar>(this, tsBasic, "tbVolume");
    untagged(tbVolume);
    tbVolume->SetFlowJoin(true);
    VolumeScale = AddScale(tsBasic, tbVolume, "Volume");
    lComments = New<TLabel>(this, tsBasic, "lComments");
    next(lComments);
    mComments = New<TMemo>(this, tsBasic, "mComments");
    untagged(mComments);
    mComments->SetMaxLength(1024);
    mComments->SetHeight(60);
    lSoundList = New<TLabel>(this, tsBasic, "lSoundList");
    next(lSoundList);
    TPanel* pSoundButtons = row(tsBasic, "pSoundButtons");
    pSoundButtons->SetAlign(alNone);
    pSoundButtons->SetHeight(8 + 25 + 4);  // the flow's top margin, a button, room below it
    auto soundButton = [&](const char* name, TNotifyEvent click, bool join) {
        TButton* b = New<TButton>(this, pSoundButtons, name);
        next(b);
        b->SetFlowJoin(join);
        b->SetWidth(70);
        b->OnClick = std::move(click);
        return b;
    };
    bPlay = soundButton("bPlay", [this](TObject* s) { bPlayClick(s); }, false);
    bStop = soundButton("bStop", [this](TObject* s) { bStopClick(s); }, true);
    bAdd = soundButton("bAdd", [this](TObject* s) { bAddClick(s); }, true);
    bRemoveSound = soundButton("bRemoveSound", [this](TObject* s) { bRemoveSoundClick(s); }, true);
    bMoveUp = soundButton("bMoveUp", [this](TObject* s) { bMoveUpClick(s); }, true);
    bMoveDown = soundButton("bMoveDown", [this](TObject* s) { bMoveDownClick(s); }, true);
    lbSounds = New<TListBox>(this, tsBasic, "lbSounds");
    untagged(lbSounds);
    // Several rows can be selected, but only removal acts on all of them. Play and the two move
    // buttons work on the focused row, ItemIndex.
    lbSounds->SetMultiSelect(true);
    lbSounds->OnClick = [this](TObject*) { ApplySelectionRule(); };
    lbSounds->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { lbSoundsKeyDown(s, key, shift); };

    // Positioning page.
    auto radio = [&](TWinControl* parent, const char* name, TNotifyEvent click) {
        TRadioButton* r = New<TRadioButton>(this, parent, name);
        next(r);
        r->OnClick = std::move(click);
        return r;
    };
    TPanel* pPosition = row(tsPositioning, "pPosition");
    pPosition->SetHeight(72);
    rbOmnipresent = radio(pPosition, "rbOmnipresent", [this](TObject*) { ApplyPositionRule(); });
    rbPositionalRandom = radio(pPosition, "rbPositionalRandom", [this](TObject*) { ApplyPositionRule(); });
    rbPositional = radio(pPosition, "rbPositional", [this](TObject*) { ApplyPositionRule(); });
    auto group = [&](TWinControl* parent, const char* name, bool tagged) {
        TGroupBox* g = New<TGroupBox>(this, parent, name);
        if (tagged) next(g); else untagged(g);
        g->SetAlign(alTop);
        return g;
    };
    auto label = [&](TWinControl* parent, const char* name) {
        TLabel* l = New<TLabel>(this, parent, name);
        next(l);
        return l;
    };
    auto edit = [&](TWinControl* parent, const char* name, int maxLength) {
        TEdit* e = New<TEdit>(this, parent, name);
        untagged(e);
        e->SetMaxLength(maxLength);
        e->SetFlowJoin(true);
        e->OnEnter = [](TObject* s) { GetMaskEditFloat(s); };
        return e;
    };
    // An up-down holds whole 16-bit steps, so each one works in a fixed scale: tenths for
    // distances and ranges, hundredths for the two intervals. The increment is in that scale as
    // well: 10 is 1.0 per click on the outer radius but 0.10 on an interval.
    auto updown = [&](TWinControl* parent, const char* name, TEdit* associate, int lo, int hi, int step) {
        TUpDown* u = New<TUpDown>(this, parent, name);
        untagged(u);
        u->SetMin(static_cast<int16_t>(lo));
        u->SetMax(static_cast<int16_t>(hi));
        u->SetIncrement(step);
        u->SetFlowJoin(true);
        (void)associate;
        return u;
    };
    gbRadii = group(tsPositioning, "gbRadii", true);
    gbRadii->SetHeight(80);
    lDistanceMax = label(gbRadii, "lDistanceMax");
    eDistanceMax = edit(gbRadii, "eDistanceMax", 6);
    udDistanceMax = updown(gbRadii, "udDistanceMax", eDistanceMax, 2, 3200, 10);
    lDistanceMin = label(gbRadii, "lDistanceMin");
    eDistanceMin = edit(gbRadii, "eDistanceMin", 6);
    // Shown for information only: the inner radius always follows from the outer one through
    // UpdateInnerRadius.
    eDistanceMin->SetReadOnly(true);
    gbRandomRange = group(tsPositioning, "gbRandomRange", true);
    gbRandomRange->SetHeight(80);
    lRandomRangeX = label(gbRandomRange, "lRandomRangeX");
    eRandomRangeX = edit(gbRandomRange, "eRandomRangeX", 6);
    udRandomRangeX = updown(gbRandomRange, "udRandomRangeX", eRandomRangeX, 0, 3200, 1);
    lRandomRangeY = label(gbRandomRange, "lRandomRangeY");
    eRandomRangeY = edit(gbRandomRange, "eRandomRangeY", 6);
    udRandomRangeY = updown(gbRandomRange, "udRandomRangeY", eRandomRangeY, 0, 3200, 1);
    gbHeight = group(tsPositioning, "gbHeight", true);
    gbHeight->SetHeight(56);
    lElevation = label(gbHeight, "lElevation");
    eElevation = edit(gbHeight, "eElevation", 6);

    // Advanced page.
    lTemplateResRef = label(tsAdvanced, "lTemplateResRef");
    eTemplateResRef = New<TEdit>(this, tsAdvanced, "eTemplateResRef");
    next(eTemplateResRef);
    // An existing blueprint and an instance keep their resref. Only the copy and new cases at the
    // end of the constructor pass this box to OfferForEdit.
    eTemplateResRef->SetReadOnly(true);
    eTemplateResRef->SetMaxLength(CResRef::kMaxLength);
    eTemplateResRef->SetFlowJoin(true);
    eTemplateResRef->OnChange = [this](TObject* s) { eTemplateResRefChange(s); };
    lPitchVariation = label(tsAdvanced, "lPitchVariation");
    ePitchVariation = edit(tsAdvanced, "ePitchVariation", 5);
    tbPitchVariation = New<TTrackBar>(this, tsAdvanced, "tbPitchVariation");
    untagged(tbPitchVariation);
    tbPitchVariation->SetFlowJoin(true);
    PitchVariationScale = AddScale(tsAdvanced, tbPitchVariation, "PitchVariation");
    lVolumeVariation = label(tsAdvanced, "lVolumeVariation");
    tbVolumeVariation = New<TTrackBar>(this, tsAdvanced, "tbVolumeVariation");
    untagged(tbVolumeVariation);
    tbVolumeVariation->SetFlowJoin(true);
    VolumeVariationScale = AddScale(tsAdvanced, tbVolumeVariation, "VolumeVariation");
    bUpdateInstancesInArea = New<TButton>(this, tsAdvanced, "bUpdateInstancesInArea");
    next(bUpdateInstancesInArea);
    bUpdateInstancesInArea->OnClick = [this](TObject*) { UpdateInstancesInArea(); };
    // On a row of its own: with the update button hidden it would join the scale row above.
    xbActive = New<TCheckBox>(this, tsAdvanced, "xbActive");
    next(xbActive);
    gbTimes = group(tsAdvanced, "gbTimes", true);
    gbTimes->SetHeight(150);
    gbTimes->SetAlign(alBottom);
    // Shared by the four time buttons. It reads the state of rbTimeSpecific rather than the
    // sender, so it gives the same answer whichever button was clicked.
    auto timeClick = [this](TObject*) { ApplyHourRule(rbTimeSpecific->Checked()); };
    rbTimeAlways = radio(gbTimes, "rbTimeAlways", timeClick);
    rbTimeNight = radio(gbTimes, "rbTimeNight", timeClick);
    rbTimeNight->SetFlowJoin(true);
    rbTimeDay = radio(gbTimes, "rbTimeDay", timeClick);
    rbTimeDay->SetFlowJoin(true);
    rbTimeSpecific = radio(gbTimes, "rbTimeSpecific", timeClick);
    rbTimeSpecific->SetFlowJoin(true);
    gbPlayStyle = group(tsAdvanced, "gbPlayStyle", true);
    gbPlayStyle->SetHeight(48);
    gbPlayStyle->SetAlign(alNone);
    auto typeClick = [this](TObject*) { ApplyTypeRule(); };
    rbLooping = radio(gbPlayStyle, "rbLooping", typeClick);
    rbOnce = radio(gbPlayStyle, "rbOnce", typeClick);
    rbOnce->SetFlowJoin(true);
    rbContinuous = radio(gbPlayStyle, "rbContinuous", typeClick);
    rbContinuous->SetFlowJoin(true);
    gbPlayOrder = group(tsAdvanced, "gbPlayOrder", true);
    gbPlayOrder->SetHeight(48);
    gbPlayOrder->SetAlign(alNone);
    rbSequential = radio(gbPlayOrder, "rbSequential", nullptr);
    rbRandom = radio(gbPlayOrder, "rbRandom", nullptr);
    rbRandom->SetFlowJoin(true);
    gbInterval = group(tsAdvanced, "gbInterval", true);
    gbInterval->SetHeight(56);
    gbInterval->SetAlign(alNone);
    lInterval = label(gbInterval, "lInterval");
    eInterval = edit(gbInterval, "eInterval", 5);
    udInterval = updown(gbInterval, "udInterval", eInterval, 0, 6000, 10);
    lIntervalVariation = label(gbInterval, "lIntervalVariation");
    lIntervalVariation->SetFlowJoin(true);
    eIntervalVariation = edit(gbInterval, "eIntervalVariation", 5);
    udIntervalVariation = updown(gbInterval, "udIntervalVariation", eIntervalVariation, 0, 6000, 10);
    bVariables = New<TButton>(this, tsAdvanced, "bVariables");
    next(bVariables);
    bVariables->OnClick = [this](TObject* s) { bVariablesClick(s); };
    // The index is the hour of the day and also the bit in the object's Hours. The name and
    // caption turn it into a 12-hour clock: 0 becomes "xb12AM" with caption 12, 13 becomes "xb1PM"
    // with caption 1. Each half's label is made just before its first box so that it leads that
    // half in the flow.
    for (int i = 0; i < 24; ++i) {
        if (i == 0) lAM = label(gbTimes, "lAM");
        if (i == 12) lPM = label(gbTimes, "lPM");
        TCheckBox* box = New<TCheckBox>(this, gbTimes, ("xb" + std::to_string(i % 12 == 0 ? 12 : i % 12) +
                                                       (i < 12 ? "AM" : "PM")).c_str());
        untagged(box);
        box->SetCaption(plat::rtl::ToUString(std::to_string(i % 12 == 0 ? 12 : i % 12)));
        box->SetFlowJoin(true);
        HourBoxes[static_cast<size_t>(i)] = box;
    }

    // Number boxes: Enter commits, leaving clamps.
    for (TEdit* e : {eDistanceMax, eRandomRangeX, eRandomRangeY, eElevation, eInterval, eIntervalVariation, ePitchVariation})
        e->OnKeyDown = [](TObject* s, uint16_t& key, TShiftState shift) { EditEnterKeyDown(s, key, shift); };
    eDistanceMax->OnExit = [this](TObject* s) { eDistanceMaxExit(s); };
    eElevation->OnExit = [this](TObject* s) { eElevationExit(s); };
    for (TEdit* e : {eRandomRangeX, eRandomRangeY, eInterval, eIntervalVariation, ePitchVariation})
        e->OnExit = [this](TObject* s) { eRangedExit(s); };
    udDistanceMax->OnClick = [this](TObject* s, TUDBtnType b) { udDistanceMaxClick(s, b); };
    // These four handlers only rewrite the box text, which is enough because SaveToObject reads
    // the boxes. The outer radius has a handler of its own since it must also update OuterRadius
    // and the inner radius.
    udRandomRangeX->OnClick = [this](TObject*, TUDBtnType) { SetNumber(eRandomRangeX, udRandomRangeX->Position() / 10.0f, 1); };
    udRandomRangeY->OnClick = [this](TObject*, TUDBtnType) { SetNumber(eRandomRangeY, udRandomRangeY->Position() / 10.0f, 1); };
    udInterval->OnClick = [this](TObject*, TUDBtnType) { SetNumber(eInterval, udInterval->Position() / 100.0f, 2); };
    udIntervalVariation->OnClick = [this](TObject*, TUDBtnType) {
        SetNumber(eIntervalVariation, udIntervalVariation->Position() / 100.0f, 2);
    };
    tbPitchVariation->OnChange = [this](TObject* s) { tbPitchVariationChange(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnResize = [this](TObject* s) { FormResize(s); };

    // 1. and 2.
    Localize();
    pcSound->SetActivePage(tsBasic);
    SetUpControls();
    // 3.
    LocNameEdit->BindEdit(eLocName);
    LocNameEdit->SetLanguageButton(bLocName);
    // The chooser has to exist and be loaded before SetPaletteCategory asks it for a name.
    // Category 255 means that none is chosen, which bOKClick refuses for a blueprint.
    PaletteChooser = new TdlgPaletteChooser(this);
    PaletteChooser->LoadPalette(kSoundPalette);
    SetPaletteCategory(255);
    if (g_pExoBase && g_pExoBase->Aliases) WorkDirectory = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    // 4.
    CopyMode = copyMode;
    ResultResRef = resRef;
    // Must be set before LoadFromObject runs. Filling eTemplateResRef there can reach
    // eTemplateResRefChange, which looks at this member to decide whether the resref's length
    // governs the OK button.
    EditedInstance = instance;
    bUpdateInstancesInArea->SetVisible(false);

    if (instance != nullptr) {
        // The resref length rule is skipped for an instance, so OK is enabled here once and for
        // all. The palette row is hidden because only a blueprint stores a category.
        bOK->SetEnabled(true);
        bPaletteCategory->SetVisible(false);
        ePaletteCategory->SetVisible(false);
        lPaletteCategory->SetVisible(false);
        LoadFromObject(*instance);
        return;
    }
    EditedBlueprint = std::make_unique<TKRSoundTemplate>();
    const CExoString name = resRef.CopyToString();
    if (!name.IsEmpty()) {
        EditedBlueprint->Load(name.Text(), -1);
        SetPaletteCategory(EditedBlueprint->PaletteID);
        LoadFromObject(*EditedBlueprint);
        if (CopyMode) {
            // This has to follow LoadFromObject, which puts the source's resref in the box; in the
            // other order the proposal would be overwritten. ResultResRef still holds the source's
            // name at this point.
            EditedBlueprint->TemplateResRef = blueprint_resref::CopyProposal(name, kSoundType);
            blueprint_resref::OfferForEdit(eTemplateResRef, EditedBlueprint->TemplateResRef);
        } else {
            // The one case in which the button is shown: an existing blueprint opened under its
            // own resref. Instances, copies and new blueprints leave it hidden.
            bUpdateInstancesInArea->SetVisible(true);
        }
        return;
    }
    EditedBlueprint->SetDefaults();
    LoadFromObject(*EditedBlueprint);
    // The proposed resref also serves as the first display name, so a new sound does not start
    // with an empty one. Both are set after LoadFromObject, which would otherwise replace them
    // with the defaults.
    const CResRef unique = blueprint_resref::NewProposal("SOUND", kSoundType);
    EditedBlueprint->TemplateResRef = unique;
    SetPaletteCategory(255);
    blueprint_resref::OfferForEdit(eTemplateResRef, unique);
    LocNameEdit->SetText(unique.CopyToString());
}

// Playback is stopped before its object is released. LocNameEdit goes here too, while the box and
// button it was bound to still exist; the form's controls are torn down later, in the base
// destructor.
TdlgSoundEdit::~TdlgSoundEdit() {
    if (PreviewSource) PreviewSource->Stop();
    PreviewSource.reset();
    LocNameEdit.reset();
}

// Call this only when all controls have been made. It hands over the table's raw data pointer, and
// tags and rows are complete only after the last `next`.
void TdlgSoundEdit::Localize() {
    LocalizeControls(this, locTable_.data());
}

// Sets the ranges that the loaded positions rely on, so it runs before LoadFromObject. Volume bars
// run from 0 to 127 under labels from 0 to 10, which puts the label 5 near position 64; the pitch
// bar counts hundredths, so 50 stands for 0.5.
void TdlgSoundEdit::SetUpControls() {
    const char* const volume[] = {"0", "5", "10"};
    const char* const pitch[] = {"0.0", "0.5", "1.0"};
    for (int i = 0; i < 3; ++i) {
        VolumeScale.Labels[i]->SetCaption(plat::rtl::ToUString(volume[i]));
        VolumeVariationScale.Labels[i]->SetCaption(plat::rtl::ToUString(volume[i]));
        PitchVariationScale.Labels[i]->SetCaption(plat::rtl::ToUString(pitch[i]));
    }
    tbVolume->SetMax(127);
    tbVolumeVariation->SetMax(127);
    tbPitchVariation->SetMax(100);
    tbPitchVariation->SetFrequency(10);
    tbVolume->SetFrequency(16);
    tbVolumeVariation->SetFrequency(16);
}

void TdlgSoundEdit::SetPaletteCategory(uint8_t category) {
    PaletteCategory = category;
    ePaletteCategory->SetText(Wide(PaletteChooser->GetCategoryName(category)));
}

// While the dialog is open the list box is the only store of the sound names, so its row count is
// the number of sounds that the enabling rules work from.
int TdlgSoundEdit::SoundCount() const { return const_cast<TListBox*>(lbSounds)->Items().Count(); }

// Checking a radio button by program runs its click rules only when its state changes.
void TdlgSoundEdit::CheckRadio(TRadioButton* button) {
    if (!button->Checked()) button->SetChecked(true);
}

// The order of the steps matters. The list is filled first because the rules started by the radio
// buttons count its rows, and the interval rule runs again in step 7, after the buttons and the
// other rules have settled, so that its last word stands.
void TdlgSoundEdit::LoadFromObject(const TKRSound& s) {
    loading_ = true;
    // 1.
    lbSounds->Items().BeginUpdate();
    lbSounds->Items().Clear();
    for (const auto& name : s.Sounds) lbSounds->Items().Add(name);
    lbSounds->Items().EndUpdate();
    xbActive->SetChecked(s.Active != 0);
    // Both flags are remembered as loaded, because IntervalRuleAfterListChange works from them
    // later.
    LoadedContinuous = s.Continuous != 0;
    LoadedRandom = s.Random != 0;
    // 2.
    CheckRadio(s.Positional && s.RandomPosition ? rbPositionalRandom : (s.Positional ? rbPositional : rbOmnipresent));
    // 3.
    CheckRadio(s.Looping ? rbLooping : (s.Continuous ? rbContinuous : rbOnce));
    // With fewer than two sounds this choice does not last: ApplyCountRule below moves it back to
    // sequential, so such an object is also saved without its random flag.
    CheckRadio(s.Random ? rbRandom : rbSequential);
    // 4.
    CheckRadio(s.Times == 0 ? rbTimeSpecific : s.Times == 1 ? rbTimeDay : s.Times == 2 ? rbTimeNight : rbTimeAlways);
    // Bit i belongs to box i. Hours = 5 has bits 0 and 2 set and so checks 12 AM and 2 AM. The
    // boxes are filled whatever Times says; the next line only decides whether they can be
    // changed.
    for (size_t i = 0; i < HourBoxes.size(); ++i) HourBoxes[i]->SetChecked(((s.Hours >> i) & 1u) != 0);
    ApplyHourRule(s.Times == 0);
    // 5.
    ApplyIntervalRule(s.Looping == 0);
    ApplyCountRule();
    ApplyPositionRule();
    // 6.
    Elevation = s.Elevation;
    // The members keep the numbers as loaded, unrounded. SaveToObject and the exit handlers fall
    // back on them when a box holds no readable number.
    PitchVariation = s.PitchVariation;
    OuterRadius = s.MaxDistance;
    // The object's own inner radius is not read; it is derived anew from the outer radius.
    UpdateInnerRadius();
    // 7.
    if (SoundCount() > 1) {
        // Several sounds have an interval between them unless one is picked at random without
        // continuous play. Three sounds with Continuous 0 and Random 0 turn the interval boxes on;
        // with Random 1 they go off.
        ApplyIntervalRule(!(s.Continuous == 0 && s.Random != 0));
        rbLooping->SetEnabled(false);
    } else {
        // With one sound or none, an interval has a meaning only when the sound is repeated, so
        // the continuous flag alone decides.
        ApplyIntervalRule(s.Continuous != 0);
        rbLooping->SetEnabled(true);
    }
    // 8.
    tbVolume->SetPosition(s.Volume);
    tbVolumeVariation->SetPosition(s.VolumeVrtn);
    // 9.
    const int interval = static_cast<int>(s.Interval / 10);
    // The object counts in thousandths and the up-down in hundredths: 1500 / 10 gives 150, shown
    // as 1.50. The cap keeps a large value from wrapping when it is narrowed to 16 bits. The text
    // is made from the position read back, so the box shows what the up-down accepted.
    udInterval->SetPosition(static_cast<int16_t>(interval > 32767 ? 32767 : interval));
    SetNumber(eInterval, udInterval->Position() / 100.0f, 2);
    const int variation = static_cast<int>(s.IntervalVrtn / 10);
    udIntervalVariation->SetPosition(static_cast<int16_t>(variation > 32767 ? 32767 : variation));
    SetNumber(eIntervalVariation, udIntervalVariation->Position() / 100.0f, 2);
    // 10.
    SetNumber(ePitchVariation, PitchVariation, 2);
    tbPitchVariation->SetPosition(RoundHalfUp(100.0 * PitchVariation));
    // 11.
    udDistanceMax->SetPosition(static_cast<int16_t>(RoundHalfUp(10.0 * Clamp(OuterRadius, 0.0f, 3276.0f))));
    // The value is held at 3276 at most so that ten times it fits in 16 bits. A radius of 12.34
    // becomes position 123 and shows as 12.3, while OuterRadius keeps 12.34 until the box is left
    // or the up-down is clicked.
    SetNumber(eDistanceMax, udDistanceMax->Position() / 10.0f, 1);
    UpdateInnerRadius();
    // 12.
    udRandomRangeX->SetPosition(static_cast<int16_t>(RoundHalfUp(10.0 * Clamp(s.RandomRangeX, 0.0f, 3276.0f))));
    SetNumber(eRandomRangeX, udRandomRangeX->Position() / 10.0f, 1);
    udRandomRangeY->SetPosition(static_cast<int16_t>(RoundHalfUp(10.0 * Clamp(s.RandomRangeY, 0.0f, 3276.0f))));
    SetNumber(eRandomRangeY, udRandomRangeY->Position() / 10.0f, 1);
    SetNumber(eElevation, Elevation, 1);
    // 13.
    eTag->SetText(Wide(s.Tag));
    LocNameEdit->SetLocString(s.LocName);
    eTemplateResRef->SetText(Wide(s.TemplateResRef));
    mComments->SetText(Wide(s.Comment));
    // Variables are edited in the dialog's own table and reach the object only when SaveToObject
    // assigns them back, so Cancel leaves the object's table alone.
    VariableTable->Assign(*s.VarTable);
    loading_ = false;
}

// Reads the controls, not the loaded object, and reads disabled ones like enabled ones, so values
// greyed out by a rule are still stored. It changes nothing in the dialog, which lets
// UpdateInstancesInArea fill a scratch object with it while editing goes on.
void TdlgSoundEdit::SaveToObject(TKRSound& s) {
    s.Tag = TextOf(eTag);
    s.LocName = LocNameEdit->LocString;
    s.TemplateResRef = ResRefOf(eTemplateResRef);
    s.Comment = TextOf(mComments);
    s.Active = xbActive->Checked() ? 1 : 0;
    const float elevation = NumberIn(eElevation);
    s.SetElevation(std::isnan(elevation) ? Elevation : elevation);
    // Turns a box into thousandths, 1.5 becoming 1500. Unreadable text counts as 0, and so does a
    // negative number, because converting a negative float to an unsigned integer is undefined.
    auto millis = [](const TEdit* e) {
        const float v = NumberIn(e);
        return std::isnan(v) || v < 0.0f ? 0u : static_cast<uint32_t>(1000.0 * v);
    };
    s.Interval = millis(eInterval);
    s.IntervalVrtn = millis(eIntervalVariation);
    s.Looping = rbLooping->Checked() ? 1 : 0;
    s.Continuous = rbContinuous->Checked() ? 1 : 0;
    s.Random = rbRandom->Checked() ? 1 : 0;
    // Two flags carry the three choices: omnipresent is 0 and 0, positional 1 and 0, random
    // position 1 and 1. LoadFromObject decodes the same pairs.
    s.Positional = rbPositional->Checked() || rbPositionalRandom->Checked() ? 1 : 0;
    s.RandomPosition = rbPositionalRandom->Checked() ? 1 : 0;
    const float outer = NumberIn(eDistanceMax);
    s.MaxDistance = std::isnan(outer) ? OuterRadius : outer;
    // The inner radius is kept as one tenth of the outer one, not as its rounded display.
    s.SetMinDistance(InnerRadius);
    const float pitch = NumberIn(ePitchVariation);
    s.PitchVariation = std::isnan(pitch) ? PitchVariation : pitch;
    // The inverse of the choice made on loading. Loading treats any value other than 0, 1 and 2 as
    // always, so an object with an odd value comes back with 3.
    s.Times = rbTimeDay->Checked() ? 1 : rbTimeNight->Checked() ? 2 : rbTimeAlways->Checked() ? 3 : 0;
    // The hours are stored for every time setting, not just the specific one, so a pattern
    // survives a switch to day or night. 12 AM and 11 PM checked give bits 0 and 23.
    uint32_t hours = 0;
    for (size_t i = 0; i < HourBoxes.size(); ++i)
        if (HourBoxes[i]->Checked()) hours |= 1u << i;
    s.Hours = hours;
    // No member remembers the two ranges, so unreadable text becomes 0 here instead of the last
    // good number.
    const float rx = NumberIn(eRandomRangeX), ry = NumberIn(eRandomRangeY);
    s.RandomRangeX = std::isnan(rx) ? 0.0f : rx;
    s.RandomRangeY = std::isnan(ry) ? 0.0f : ry;
    s.SetVolume(tbVolume->Position());
    // The bar ends at 127, so narrowing its position to 8 bits loses nothing.
    s.VolumeVrtn = static_cast<uint8_t>(tbVolumeVariation->Position());
    // The names are rebuilt in row order, which makes the order arranged with the move buttons the
    // one that is stored.
    s.Sounds.clear();
    for (int i = 0; i < lbSounds->Items().Count(); ++i) s.Sounds.push_back(lbSounds->Items()[i]);
    // Left until the flags, distances and sound names are stored, so whatever it reads of them is
    // already the new state.
    s.ComputePriority();
    s.VarTable->Assign(*VariableTable);
}

// ---- Enabling rules.

void TdlgSoundEdit::ApplyIntervalRule(bool on) {
    // The group and its contents are switched one by one. Nothing is remembered between calls, so
    // when several rules call this in turn the last call wins.
    for (TControl* c : std::initializer_list<TControl*>{gbInterval, lInterval, eInterval, udInterval, lIntervalVariation,
                                                        eIntervalVariation, udIntervalVariation})
        c->SetEnabled(on);
}

// Looping allows one sound at most and random order needs at least two, so the two choices are
// never enabled together by this rule. When the list shrinks to one sound, a checked random order
// falls back to sequential, since its button can no longer be used.
void TdlgSoundEdit::ApplyCountRule() {
    const int n = SoundCount();
    if (n > 1) {
        rbRandom->SetEnabled(true);
        rbLooping->SetEnabled(false);
    } else {
        rbRandom->SetEnabled(false);
        rbLooping->SetEnabled(true);
        if (rbRandom->Checked()) rbSequential->SetChecked(true);
    }
    for (TControl* c : std::initializer_list<TControl*>{bPlay, bStop, bRemoveSound, bMoveUp, bMoveDown}) c->SetEnabled(n >= 1);
}

// Narrower than the count rule, which enables these buttons for any non-empty list: they also need
// a focused row to act on. bStop is left out because a playing sound can be stopped whatever row
// has the focus.
void TdlgSoundEdit::ApplySelectionRule() {
    const bool focused = lbSounds->ItemIndex() >= 0 && lbSounds->ItemIndex() < SoundCount();
    for (TControl* c : std::initializer_list<TControl*>{bPlay, bRemoveSound, bMoveUp, bMoveDown}) c->SetEnabled(focused);
}

// An omnipresent sound has no place, so radii, height and random range all go off. A plain
// positional sound gets the radii and the height, and only random position adds the range. The
// values in the boxes stay as they are.
void TdlgSoundEdit::ApplyPositionRule() {
    const bool positioned = !rbOmnipresent->Checked();
    const bool random = rbPositionalRandom->Checked();
    for (TControl* c : std::initializer_list<TControl*>{gbRadii, lDistanceMax, eDistanceMax, udDistanceMax, lDistanceMin,
                                                        eDistanceMin, gbHeight, lElevation, eElevation})
        c->SetEnabled(positioned);
    for (TControl* c : std::initializer_list<TControl*>{gbRandomRange, lRandomRangeX, eRandomRangeX, udRandomRangeX,
                                                        lRandomRangeY, eRandomRangeY, udRandomRangeY})
        c->SetEnabled(positioned && random);
}

void TdlgSoundEdit::ApplyTypeRule() {
    const bool looping = rbLooping->Checked();
    if (looping) {
        // A looping sound cannot jump between random places, so that choice moves to omnipresent
        // before its button is disabled. The change of state also runs the position rule, which
        // turns off the radius, height and range boxes.
        if (rbPositionalRandom->Checked()) rbOmnipresent->SetChecked(true);
        rbPositionalRandom->SetEnabled(false);
        // A looping sound is a single file, so another can be added only while the list is empty.
        bAdd->SetEnabled(SoundCount() == 0);
    } else {
        rbPositionalRandom->SetEnabled(true);
        bAdd->SetEnabled(true);
    }
    ApplyIntervalRule(!looping);
    for (TControl* c : std::initializer_list<TControl*>{gbPlayOrder, rbSequential, rbRandom, lPitchVariation, ePitchVariation,
                                                        tbPitchVariation, lVolumeVariation, tbVolumeVariation})
        c->SetEnabled(!looping);
    for (const TScale* scale : {&PitchVariationScale, &VolumeVariationScale})
        for (TLabel* l : scale->Labels) l->SetEnabled(!looping);
    // This is the call that decides: no interval for looping, nor for playing once with at most
    // one sound. Once with three sounds keeps it on, and so does continuous with a single one.
    ApplyIntervalRule(!(looping || (rbOnce->Checked() && SoundCount() <= 1)));
    // Has to come last. The loop above enabled the random order for every type but looping, and
    // the count rule takes that back when there are fewer than two sounds.
    ApplyCountRule();
}

void TdlgSoundEdit::ApplyHourRule(bool specific) {
    for (TCheckBox* box : HourBoxes) box->SetEnabled(specific);
    lAM->SetEnabled(specific);
    lPM->SetEnabled(specific);
    // Keeps the argument and the buttons in agreement: false with rbTimeSpecific still checked
    // moves the choice to always. From timeClick the argument is that button's own state, so this
    // does nothing there.
    if (!specific && rbTimeSpecific->Checked()) rbTimeAlways->SetChecked(true);
}

// ---- The sound list.

void TdlgSoundEdit::IntervalRuleAfterListChange() {
    // Decides by the flags remembered from loading, with the same cases as step 7 of
    // LoadFromObject. Going from one sound to two on an object loaded with both flags 0 turns the
    // interval on; removing one again turns it off.
    if (SoundCount() < 2)
        ApplyIntervalRule(LoadedContinuous);
    else
        ApplyIntervalRule(LoadedContinuous || !LoadedRandom);
}

bool TdlgSoundEdit::BrowseSounds(plat::rtl::TStrings& names, bool multiSelect, bool monoCheck, int filterIndex) {
    auto* browser = new TdlgResOpenSound(this);
    // A local guard frees the browser on each way out, including the early return on cancel, where
    // `names` is left untouched.
    struct Free { TdlgResOpenSound* form; ~Free() { form->Free(); } } free{browser};
    browser->SetResType(kWaveType);
    browser->rbAllResources->SetChecked(true);
    browser->SetMultiSelect(multiSelect);
    browser->checkMono = monoCheck;
    // A negative index means no preset, and the browser keeps the filter it starts with.
    if (filterIndex >= 0) browser->SetFilterIndex(filterIndex);
    if (browser->ShowModal() != mrOk) return false;
    browser->GetSelectedResRefs(&names);
    return true;
}

bool TdlgSoundEdit::CheckSounds(plat::rtl::TStrings& names) { return CheckSoundList(names, this); }

int TdlgSoundEdit::ShowChooser() { return PaletteChooser->ShowModal(); }

int TdlgSoundEdit::ShowVariables() {
    auto* dlg = new TdlgVarTable(this, VariableTable.get());
    const int result = dlg->ShowModal();
    // The dialog is owned by this form, but it is freed at once so that repeated clicks do not
    // pile up forms until this one closes.
    dlg->Free();
    return result;
}

void TdlgSoundEdit::bAddClick(TObject*) {
    int filter = -1;
    // Without a category there is no row to look up. An instance keeps category 255 from the
    // constructor, so its browser opens without a preset filter.
    if (PaletteCategory != 255) {
        C2DA table(CResRef(CExoString("soundcatfilters")));
        int32_t value = -1;
        if (table.Load() && table.GetInteger(PaletteCategory, CExoString("Filter"), value)) filter = value;
    }
    const bool looping = rbLooping->Checked();
    int filterIndex = -1;
    // The table value is shifted by one, and by ten more for a looping sound: 3 gives filter 4, or
    // 14 when looping. A missing table or entry leaves -1, which sets no filter.
    if (filter >= 0) filterIndex = filter + 1 + (looping ? 10 : 0);
    plat::rtl::TStringList chosen;
    // Only a sound that does not loop may take several files at once, and the browser's mono check
    // is asked for whenever the sound has a position.
    if (!BrowseSounds(chosen, !looping, !rbOmnipresent->Checked(), filterIndex)) return;
    for (int i = 0; i < chosen.Count(); ++i) lbSounds->Items().Add(chosen[i]);
    ApplyCountRule();
    if (looping) bAdd->SetEnabled(false);
    IntervalRuleAfterListChange();
}

void TdlgSoundEdit::bRemoveSoundClick(TObject*) {
    // Goes from the last row to the first because a deletion moves the later rows down. Going
    // forwards with rows 1 and 2 selected, deleting row 1 would turn row 2 into row 1, and it
    // would be passed over.
    for (int i = SoundCount() - 1; i >= 0; --i)
        if (lbSounds->Selected(i)) lbSounds->Items().Delete(i);
    ApplyCountRule();
    if (rbLooping->Checked()) bAdd->SetEnabled(SoundCount() == 0);
    IntervalRuleAfterListChange();
    // Must follow ApplyCountRule, which enables the buttons by the number of rows alone, though
    // after a removal there may be no focused row.
    ApplySelectionRule();
}

void TdlgSoundEdit::bMoveUpClick(TObject*) {
    const int i = lbSounds->ItemIndex();
    // Covers both no focused row, -1, and the first row, which has nowhere to go.
    if (i <= 0 || i >= SoundCount()) return;
    lbSounds->Items().Exchange(i, i - 1);
    // The list is multi-select, so the old selection is cleared by hand and then focus and
    // selection are put on the moved row. Repeated clicks therefore keep carrying the same sound.
    lbSounds->ClearSelection();
    lbSounds->SetItemIndex(i - 1);
    lbSounds->SetSelected(i - 1, true);
}

void TdlgSoundEdit::bMoveDownClick(TObject*) {
    const int i = lbSounds->ItemIndex();
    // With three rows the last index is 2, and 2 + 1 stops the move before Exchange is given a row
    // past the end.
    if (i < 0 || i + 1 >= SoundCount()) return;
    lbSounds->Items().Exchange(i, i + 1);
    lbSounds->ClearSelection();
    lbSounds->SetItemIndex(i + 1);
    lbSounds->SetSelected(i + 1, true);
}

void TdlgSoundEdit::lbSoundsKeyDown(TObject* sender, uint16_t& key, TShiftState shift) {
    // Shift or Alt turns the shortcuts off, while Ctrl passes because the two move keys need it.
    // For those the key is set to 0, so that the list does not also handle the arrow and shift the
    // focus away from the moved row.
    if ((shift & (ssShift | ssAlt)) == 0) {
        if (key == VK_DELETE) bRemoveSoundClick(sender);
        else if (key == VK_RETURN) bPlayClick(sender);
        else if (key == VK_UP && (shift & ssCtrl)) { bMoveUpClick(sender); key = 0; }
        else if (key == VK_DOWN && (shift & ssCtrl)) { bMoveDownClick(sender); key = 0; }
    }
    ApplySelectionRule();
}

void TdlgSoundEdit::bPlayClick(TObject*) {
    if (!SoundSystemExists()) return;
    const int i = lbSounds->ItemIndex();
    if (i < 0 || i >= SoundCount()) return;
    const CResRef name(Narrow(lbSounds->Items()[i]));
    // A listed name with no wave resource behind it is passed over without a message, and a sound
    // that is already playing goes on.
    if (!g_pExoResMan || !g_pExoResMan->Exists(name, kWaveType)) return;
    // One playback object serves all previews, so starting a sound ends the one before. It is
    // given its settings only when it is made: volume 127 and no position, whatever the volume bar
    // and the position buttons say.
    if (PreviewSource) {
        PreviewSource->Stop();
        PreviewSource->SetResRef(name);
    } else {
        PreviewSource = MakeSoundPlayback();
        if (!PreviewSource) return;
        PreviewSource->SetResRef(name);
        PreviewSource->SetPriorityGroup(0);
        PreviewSource->SetVolume(127);
        PreviewSource->SetPositional(false);
    }
    PreviewSource->Play();
}

void TdlgSoundEdit::bStopClick(TObject*) {
    // The object is kept, so the next play only has to give it a new name.
    if (PreviewSource) PreviewSource->Stop();
}

// ---- Number boxes.

void TdlgSoundEdit::UpdateInnerRadius() {
    // InnerRadius keeps the exact tenth, and only the number shown is rounded and raised to 0.2.
    // An outer radius of 12.3 gives 1.23, shown as 1.2; an outer radius of 1.0 gives 0.1, shown as
    // 0.2.
    InnerRadius = OuterRadius / 10.0f;
    const float shown = std::max(kMinInnerRadius, RoundHalfUp(InnerRadius * 10.0) / 10.0f);
    SetNumber(eDistanceMin, shown, 1);
}

void TdlgSoundEdit::eDistanceMaxExit(TObject*) {
    float v = NumberIn(eDistanceMax);
    if (std::isnan(v)) v = OuterRadius;
    v = std::max(v, kMinOuterRadius);
    // InnerRadius still belongs to the old outer radius here. With 100 before, it is 10, so a
    // typed 3 ends up as 10.0. The upper limit is applied last and therefore wins over both lower
    // ones.
    v = std::max(v, InnerRadius);
    v = std::min(v, kMaxOuterRadius);
    OuterRadius = v;
    UpdateInnerRadius();
    SetNumber(eDistanceMax, v, 1);
    udDistanceMax->SetPosition(static_cast<int16_t>(RoundHalfUp(10.0 * v)));
}

void TdlgSoundEdit::udDistanceMaxClick(TObject*, TUDBtnType) {
    // No clamping is needed, because the position already lies within the up-down's own range of 2
    // to 3200, that is 0.2 to 320.0.
    SetNumber(eDistanceMax, udDistanceMax->Position() / 10.0f, 1);
    OuterRadius = udDistanceMax->Position() / 10.0f;
    UpdateInnerRadius();
}

void TdlgSoundEdit::eElevationExit(TObject*) {
    float v = NumberIn(eElevation);
    if (std::isnan(v)) v = Elevation;
    // The height stays just inside the outer radius, above or below: a radius of 10 allows -9.8 to
    // 9.8.
    const float limit = OuterRadius - 0.2f;
    v = Clamp(v, -limit, limit);
    Elevation = v;
    SetNumber(eElevation, v, 1);
}

// One handler for five boxes, told apart by the sender. Each branch clamps the text to the box's
// range and moves the matching up-down or bar, so that the next click on it starts from the typed
// value.
void TdlgSoundEdit::eRangedExit(TObject* sender) {
    if (sender == eInterval) {
        udInterval->SetPosition(static_cast<int16_t>(RoundHalfUp(100.0 * ClampEditFloat(sender, 2, 0.0f, 60.0f))));
    } else if (sender == eIntervalVariation) {
        // The box accepts a negative variation, but its up-down starts at 0, so -5 leaves it at
        // position 0. SaveToObject stores such a value as 0 too.
        const float v = ClampEditFloat(sender, 2, -60.0f, 60.0f);
        udIntervalVariation->SetPosition(static_cast<int16_t>(RoundHalfUp(100.0 * std::max(v, 0.0f))));
    } else if (sender == ePitchVariation) {
        PitchVariation = ClampEditFloat(sender, 2, 0.0f, 1.0f);
        tbPitchVariation->SetPosition(RoundHalfUp(100.0 * PitchVariation));
    } else if (sender == eRandomRangeX) {
        udRandomRangeX->SetPosition(static_cast<int16_t>(RoundHalfUp(10.0 * ClampEditFloat(sender, 1, 0.0f, kMaxRange))));
    } else if (sender == eRandomRangeY) {
        udRandomRangeY->SetPosition(static_cast<int16_t>(RoundHalfUp(10.0 * ClampEditFloat(sender, 1, 0.0f, kMaxRange))));
    }
}

void TdlgSoundEdit::tbPitchVariationChange(TObject*) {
    const float v = tbPitchVariation->Position() / 100.0f;
    const UString text = Wide(Fixed(v, 2));
    // The text is replaced only when it differs. When eRangedExit moves the bar to match the box,
    // the same text comes out and the box is left alone.
    if (ePitchVariation->Text() != text) ePitchVariation->SetText(text);
    PitchVariation = v;
}

void TdlgSoundEdit::eTemplateResRefChange(TObject* sender) {
    // The filter runs before the length is taken, so the OK button is judged by the text that
    // stays in the box.
    FilterEditResRefText(sender);
    if (EditedInstance == nullptr) {
        const int n = static_cast<int>(eTemplateResRef->Text().size());
        bOK->SetEnabled(n >= 1 && n <= CResRef::kMaxLength);
    }
}

// ---- Form.

// A row under the bar whose three labels stand under its left end, middle and right end.
TdlgSoundEdit::TScale TdlgSoundEdit::AddScale(TWinControl* page, TTrackBar* bar, const char* name) {
    TScale scale;
    scale.Bar = bar;
    scale.Row = New<TPanel>(this, page, ("p" + std::string(name) + "Scale").c_str());
    scale.Row->SetTag(-1);
    scale.Row->SetCaption(u"");
    scale.Row->SetBevelOuter(bvNone);
    scale.Row->SetHeight(14);
    const char* const ends[] = {"Min", "Mid", "Max"};
    for (int i = 0; i < 3; ++i) {
        TLabel* l = New<TLabel>(this, scale.Row, ("l" + std::string(name) + ends[i]).c_str());
        l->SetTag(-1);
        l->SetLeft(0);
        scale.Labels[static_cast<size_t>(i)] = l;
    }
    // The handler finds its scale through the row pointer because `scale` is a local returned by
    // value; a reference to it would dangle once this method returns.
    scale.Row->OnResize = [this, row = scale.Row](TObject*) {
        for (const TScale* each : {&VolumeScale, &VolumeVariationScale, &PitchVariationScale})
            if (each->Row == row) PlaceScale(*each);
    };
    return scale;
}

void TdlgSoundEdit::PlaceScale(const TScale& scale) {
    // The labels live inside the row while the bar lies beside it on the page, so the bar's left
    // is converted to the row's coordinates. With the bar at 100, 200 wide, and the row at 8, the
    // marks are 92, 192 and 292; a 20 wide middle label goes to 182 and the right one to 272.
    const int left = scale.Bar->Left() - scale.Row->Left();
    const int width = scale.Bar->Width();
    const int at[] = {left, left + width / 2, left + width};
    for (size_t i = 0; i < scale.Labels.size(); ++i) {
        TLabel* l = scale.Labels[i];
        const int w = l->Width();
        l->SetLeft(i == 0 ? at[i] : i == 1 ? at[i] - w / 2 : at[i] - w);
        l->SetTop(0);
    }
}

void TdlgSoundEdit::FormResize(TObject*) {
    for (const TScale* scale : {&VolumeScale, &VolumeVariationScale, &PitchVariationScale}) PlaceScale(*scale);
}

void TdlgSoundEdit::FormShow(TObject*) {
    RecreateHelpWindow();
    // Loading enabled the list's buttons by row count alone; this turns them off again while no
    // row has the focus.
    ApplySelectionRule();
    tbVolume->SetTick(64);
    tbVolumeVariation->SetTick(64);
    tbPitchVariation->SetTick(50);
}

void TdlgSoundEdit::bPaletteCategoryClick(TObject*) {
    PaletteChooser->ClearSelection();
    // The chooser starts from the current category, and its choice is taken over only on OK, so
    // cancelling keeps the old one.
    PaletteChooser->ChosenId = PaletteCategory;
    if (ShowChooser() == mrOk) SetPaletteCategory(PaletteChooser->ChosenId);
    PaletteChooser->Hide();
}

void TdlgSoundEdit::bVariablesClick(TObject*) { ShowVariables(); }

bool TdlgSoundEdit::Validate() {
    // Only a sound with a position has its files checked. The check may alter `names`, so the
    // result is put back into the list and the rules are run again. The test for an empty list
    // stands below for the same reason: it must see the list as the check left it.
    if (!rbOmnipresent->Checked()) {
        plat::rtl::TStringList names;
        for (int i = 0; i < SoundCount(); ++i) names.Add(lbSounds->Items()[i]);
        if (!CheckSounds(names)) return false;
        lbSounds->Items().Assign(names);
        ApplyCountRule();
        ApplySelectionRule();
    }
    if (SoundCount() == 0) {
        ShowMessageBox(this, GetTlkString(kNoSoundsText).Text(), GetTlkString(kRefusalCaption).Text(), MB_ICONERROR, this);
        return false;
    }
    return true;
}

void TdlgSoundEdit::UpdateInstancesInArea() {
    if (!Validate()) return;
    // The controls are read into a scratch instance, so the edited blueprint keeps its values
    // until OK. Validation comes first, as for OK, because the same sound list is passed on.
    TKRSoundInstance scratch;
    SaveToObject(scratch);
    TKRInstanceUpdater updater(this);
    updater.SetSound(&scratch);
    updater.Run(AreaInstanceFile);
    InstancesUpdated = true;
}

bool TdlgSoundEdit::SaveBlueprint(TKRSoundTemplate& blueprint, bool& cancelled) {
    cancelled = false;
    if (!blueprint_resref::MakeSafe(this, blueprint.TemplateResRef, "sound", kSoundType, eTemplateResRef)) {
        cancelled = true;
        return false;
    }
    // MakeSafe may change the resref, so the path is built from it only afterwards; otherwise the
    // file name and the stored resref could differ.
    const std::string path = blueprint_resref::WorkFilePath(WorkDirectory, blueprint.TemplateResRef, ".UTS");
    blueprint.SetResourceType(kSoundType);
    if (CopyMode && plat::sys::FileExists(path) && g_pExoResMan && g_pExoResMan->Exists(blueprint.TemplateResRef, kSoundType))
        plat::sys::DeleteFile(path);
    blueprint.PaletteID = PaletteCategory;
    const bool written = blueprint.SaveToFile(path.c_str());
    return blueprint_resref::TakeSaved(written, path, blueprint.TemplateResRef, ResultResRef);
}

void TdlgSoundEdit::bOKClick(TObject*) {
    // Cleared first, so that each early return below leaves the dialog open.
    SetModalResult(mrNone);
    if (!Validate()) return;
    if (EditedInstance != nullptr) {
        SaveToObject(*EditedInstance);
        EditedInstance->RebuildModel();
        SetModalResult(mrOk);
        return;
    }
    TKRSoundTemplate& blueprint = *EditedBlueprint;
    // Tested before SaveToObject, so a refusal here leaves the blueprint unchanged. The later
    // refusals come after it was filled, which does no harm: the controls are still there and the
    // next OK reads them again.
    if (PaletteCategory == 255) {
        ShowMessageBox(this, GetTlkString(kNoCategoryText).Text(), GetTlkString(kRefusalCaption).Text(), MB_ICONERROR, this);
        return;
    }
    SaveToObject(blueprint);
    blueprint.DisplayName = LocNameEdit->GetText();
    // A new blueprint and a copy both refuse a resref that already exists; only an existing
    // blueprint saves over its own.
    const bool mayOverwrite = !CopyMode && !ResultResRef.CopyToString().IsEmpty() && ResultResRef == blueprint.TemplateResRef;
    if (!mayOverwrite && blueprint_resref::RefuseTaken(this, blueprint.TemplateResRef, kSoundType)) return;
    bool cancelled = false;
    if (SaveBlueprint(blueprint, cancelled)) {
        SetModalResult(mrOk);
        return;
    }
    // SaveBlueprint sets `cancelled` when MakeSafe was turned down, and then no warning follows;
    // any other false means that the file could not be saved.
    if (!cancelled) WarnResourceFileProblem(this, blueprint.TemplateResRef, kSoundType, false);
}
