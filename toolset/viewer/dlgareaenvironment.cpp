// Area environments: the lighting schemes of "environment", the sky boxes and the
// player-versus-player rules; the environment sub-dialog; the Visual page of the Area
// Properties dialog with the push and pull between the working copy and the sub-dialog.
#include <cmath>
#include <limits>

#include "exobase/c2da.h"
#include "module/environmentscheme.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "services/krtoptions.h"
#include "services/numberentry.h"
#include "services/tlkstrings.h"
#include "viewer/dlgarea_internal.h"
#include "viewer/dlgareaproperties.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// Text() may be null, so an empty literal takes its place before the conversion.
UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }

// List entries carry a row number in their pointer-sized data slot. The pointer is never followed,
// only turned back by FromData; going through intptr_t keeps the casts valid where pointers are
// wider than 32 bits.
void* AsData(int32_t number) { return reinterpret_cast<void*>(static_cast<intptr_t>(number)); }
int32_t FromData(void* data) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(data)); }

// The float times 100.0, truncated toward zero, kept to its low byte; values no 32-bit
// integer holds give 0.
uint8_t OpacityPercent(float alpha) {
    // 0.5 gives 50. Truncation shows with values a float cannot hold exactly: 0.29 is stored
    // slightly low and gives 28.
    const double product = std::trunc(static_cast<double>(alpha) * 100.0);
    // The test is written as a negated range check so that NaN, which fails both comparisons, also
    // returns 0; converting it to an integer would be undefined.
    if (!(product >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
          product <= static_cast<double>(std::numeric_limits<int32_t>::max())))
        return 0;
    // Only the low byte is kept, so an alpha of 3.0 gives 300 and comes out as 44.
    return static_cast<uint8_t>(static_cast<int32_t>(product) & 0xFF);
}

}  // namespace

// ---- Tables.

std::vector<TListChoice> ListLightingSchemes() {
    std::vector<TListChoice> choices;
    C2DA table(CResRef("environment"));
    table.Load();
    for (int32_t row = 0; row < table.m_nNumRows; ++row) {
        int32_t strRef = 0;
        // A row without a STRREF is left out, but the others keep their own row number: if row 1
        // is skipped, the second choice still carries row 2, which ReadLightingScheme needs.
        if (!table.GetInteger(row, CExoString("STRREF"), strRef)) continue;
        choices.push_back({GetTlkString(static_cast<uint32_t>(strRef)), row});
    }
    table.Unload();
    return choices;
}

// Replaces the environment's values with those of the row, so custom settings held there are lost.
// It touches no controls; the caller shows the result with PushEnvironment.
void ReadLightingScheme(int32_t row, TAreaEnvironment& environment) {
    C2DA table(CResRef("environment"));
    table.Load();
    TEnvironmentScheme scheme;
    ReadEnvironmentScheme(table, row, scheme);
    TAreaEnvironment& e = environment;
    e.DayNightCycle = scheme.DayNightCycle;
    e.IsNight = static_cast<uint8_t>(scheme.IsNight);
    e.SunAmbientColor = scheme.SunAmbientColor;
    e.SunDiffuseColor = scheme.SunDiffuseColor;
    e.MoonAmbientColor = scheme.MoonAmbientColor;
    e.MoonDiffuseColor = scheme.MoonDiffuseColor;
    e.SunFogColor = scheme.SunFogColor;
    e.MoonFogColor = scheme.MoonFogColor;
    e.SunFogAmount = scheme.SunFogAmount;
    e.MoonFogAmount = scheme.MoonFogAmount;
    e.SunShadows = scheme.SunShadows;
    e.MoonShadows = scheme.MoonShadows;
    e.ChanceRain = scheme.ChanceRain;
    e.ChanceSnow = scheme.ChanceSnow;
    e.ChanceLightning = scheme.ChanceLightning;
    e.WindPower = scheme.WindPower;
    e.SkyBox = scheme.SkyBox;
    float clip = 0.0f;
    // Read from the table directly and not from the scheme. A row without the cell gets 45, the
    // same start value as the dialog's up-down.
    e.FogClipDist = table.GetFloat(row, CExoString("FOG_CLIP_DIST"), clip) ? clip : 45.0f;
    // The scheme holds a fraction, while the working copy and the 0..100 number box use a
    // percentage.
    e.ShadowOpacity = OpacityPercent(scheme.ShadowAlpha);
    // The table has to stay loaded until here because the clip distance is read after the scheme.
    table.Unload();
}

std::vector<TListChoice> ListSkyBoxes() {
    std::vector<TListChoice> choices;
    C2DA table(CResRef("skyboxes"));
    table.Load();
    for (int32_t row = 0; row < table.m_nNumRows; ++row) {
        const CExoString text = areadialog::StrRefOrLabel(table, row, "STRING_REF", "LABEL");
        // Rows with neither a StrRef text nor a label are dropped, so a choice is identified by
        // its row and not by its position.
        if (!text.IsEmpty()) choices.push_back({text, row});
    }
    table.Unload();
    return choices;
}

std::vector<TListChoice> ListPlayerVsPlayer() {
    std::vector<TListChoice> choices;
    C2DA table(CResRef("pvpsettings"));
    table.Load();
    for (int32_t row = 0; row < table.m_nNumRows; ++row) {
        int32_t strRef = 0, value = 0;
        CExoString text;
        if (table.GetInteger(row, CExoString("strref"), strRef)) text = GetTlkString(static_cast<uint32_t>(strRef));
        table.GetInteger(row, CExoString("value"), value);
        // Unlike in the other lists, the second member holds the "value" column here and not the
        // table row, so it must not be used to index the table.
        choices.push_back({text, value});
    }
    table.Unload();
    return choices;
}

// ---- The environment sub-dialog.

template <class T>
T* TdlgEnvironment::Add(TWinControl* parent, const char* name, int32_t caption, int32_t shortHint, int32_t longHint) {
    // A control's tag is its index in table_, so rows may be appended but not removed or reordered
    // once controls exist.
    return areadialog::AddLocalized<T>(this, table_, parent, name, caption, shortHint, longHint);
}

TEdit* TdlgEnvironment::AddNumber(TWinControl* parent, const char* edit, const char* upDown, TUpDown*& upDownOut,
                                  int min, int max, int position) {
    // The template hooks the box's OnEnter to OnEditUpDownEnter of this form, so that method has
    // to stay callable from there.
    return areadialog::AddNumberBox(this, table_, parent, edit, upDown, upDownOut, min, max, position);
}

TPanel* TdlgEnvironment::AddColour(TWinControl* parent, const char* label, const char* panel, TLabel*& labelOut,
                                   int32_t caption) {
    labelOut = Add<TLabel>(parent, label, caption);
    TPanel* swatch = Add<TPanel>(parent, panel);
    swatch->SetHeight(21);
    swatch->SetBevelOuter(bvLowered);
    // One handler serves every swatch: the clicked panel arrives as the sender, and the panel's
    // own colour is the stored value until PullEnvironment reads it.
    swatch->OnClick = [this](TObject* sender) { actBrowseColorExecute(sender); };
    return swatch;
}

TdlgEnvironment::TdlgEnvironment(plat::rtl::TComponent* owner) : TForm(owner) {
    // Takes index 0 before anything else, so the form's own row is 1 and no control added later
    // can be tagged 0.
    table_.push_back({0, 0, 0});
    SetName("dlgEnvironment");
    // Taken before the push, when the size is still the index of the row about to be added.
    SetTag(static_cast<int>(table_.size()));
    table_.push_back({57918, -1, -1});
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(560);
    SetClientHeight(452);

    pButtons = Add<TPanel>(this, "pButtons");
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(41);
    pButtons->SetBevelOuter(bvNone);
    // Gets no modal result, so pressing it leaves the dialog open and only runs bApplyClick.
    bApply = Add<TButton>(pButtons, "bApply", 7088);
    bApply->SetBounds(304, 8, 75, 25);
    bOK = Add<TButton>(pButtons, "bOK", 5197, 7205, 7206);
    bOK->SetBounds(388, 8, 75, 25);
    bOK->SetDefault(true);
    // Ends ShowModal with the value that bCustomizeClick tests before it applies anything.
    bOK->SetModalResult(mrOk);
    bCancel = Add<TButton>(pButtons, "bCancel", 67, 7207, 7208);
    bCancel->SetBounds(472, 8, 75, 25);
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);

    gbSun = Add<TGroupBox>(this, "gbSun");
    gbSun->SetBounds(8, 8, 268, 170);
    pSunAmbientColor = AddColour(gbSun, "stSunAmbientColor", "pSunAmbientColor", stSunAmbientColor, 7314);
    pSunDiffuseColor = AddColour(gbSun, "stSunDiffuseColor", "pSunDiffuseColor", stSunDiffuseColor, 7315);
    pSunFogColor = AddColour(gbSun, "stSunFogColor", "pSunFogColor", stSunFogColor, 7317);
    stSunFogAmount = Add<TLabel>(gbSun, "stSunFogAmount", 7316);
    eSunFogAmount = AddNumber(gbSun, "eSunFogAmount", "udSunFogAmount", udSunFogAmount, 0, 200, 0);
    stSunShadows = Add<TLabel>(gbSun, "stSunShadows", 7318);
    xbSunShadows = Add<TCheckBox>(gbSun, "xbSunShadows");

    gbMoon = Add<TGroupBox>(this, "gbMoon");
    gbMoon->SetBounds(284, 8, 268, 170);
    pMoonAmbientColor = AddColour(gbMoon, "stMoonAmbientColor", "pMoonAmbientColor", stMoonAmbientColor, 7319);
    pMoonDiffuseColor = AddColour(gbMoon, "stMoonDiffuseColor", "pMoonDiffuseColor", stMoonDiffuseColor, 7320);
    pMoonFogColor = AddColour(gbMoon, "stMoonFogColor", "pMoonFogColor", stMoonFogColor, 7406);
    stMoonFogAmount = Add<TLabel>(gbMoon, "stMoonFogAmount", 7321);
    eMoonFogAmount = AddNumber(gbMoon, "eMoonFogAmount", "udMoonFogAmount", udMoonFogAmount, 0, 200, 0);
    stMoonShadows = Add<TLabel>(gbMoon, "stMoonShadows", 7407);
    xbMoonShadows = Add<TCheckBox>(gbMoon, "xbMoonShadows");

    gbWeather = Add<TGroupBox>(this, "gbWeather");
    gbWeather->SetBounds(8, 184, 268, 212);
    stShadowOpacity = Add<TLabel>(gbWeather, "stShadowOpacity", 58294);
    eShadowOpacity = AddNumber(gbWeather, "eShadowOpacity", "udShadowOpacity", udShadowOpacity, 0, 100, 100);
    stFogClipDistance = Add<TLabel>(gbWeather, "stFogClipDistance", 84336);
    eFogClipDistance =
        AddNumber(gbWeather, "eFogClipDistance", "udFogClipDistance", udFogClipDistance, 30, 9999, 45);
    // Four digits are enough for the upper limit of 9999.
    eFogClipDistance->SetMaxLength(4);
    stRain = Add<TLabel>(gbWeather, "stRain", 7410);
    eRain = AddNumber(gbWeather, "eRain", "udRain", udRain, 0, 100, 0);
    stSnow = Add<TLabel>(gbWeather, "stSnow", 7409);
    eSnow = AddNumber(gbWeather, "eSnow", "udSnow", udSnow, 0, 100, 0);
    stLightning = Add<TLabel>(gbWeather, "stLightning", 7411);
    eLightning = AddNumber(gbWeather, "eLightning", "udLightning", udLightning, 0, 100, 0);
    stWindPower = Add<TLabel>(gbWeather, "stWindPower", 7408);
    tbWindPower = Add<TTrackBar>(gbWeather, "tbWindPower");
    tbWindPower->SetMax(2);
    // The bar's two ends named under them, on a row of their own.
    pWindScale = Add<TPanel>(gbWeather, "pWindScale");
    pWindScale->SetCaption(u"");
    pWindScale->SetBevelOuter(bvNone);
    pWindScale->SetHeight(14);
    lWindMin = Add<TLabel>(pWindScale, "lWindMin", 7181);
    lWindMax = Add<TLabel>(pWindScale, "lWindMax", 7422);
    for (TLabel* end : {lWindMin, lWindMax}) end->SetLeft(0);
    OnResize = [this](TObject*) { PlaceWindScale(); };  // once the flow has placed the bar

    gbDayNight = Add<TGroupBox>(this, "gbDayNight", 7310);
    gbDayNight->SetBounds(284, 184, 268, 120);
    rbDayNightCycle = Add<TRadioButton>(gbDayNight, "rbDayNightCycle", 7311);
    rbAlwaysDay = Add<TRadioButton>(gbDayNight, "rbAlwaysDay", 7312);
    rbAlwaysNight = Add<TRadioButton>(gbDayNight, "rbAlwaysNight", 7313);
    stSkyBox = Add<TLabel>(this, "stSkyBox", 75763);
    stSkyBox->SetBounds(292, 314, 80, 17);
    cbSkyBox = Add<TComboBox>(this, "cbSkyBox");
    cbSkyBox->SetStyle(csDropDownList);
    cbSkyBox->SetBounds(376, 312, 176, 21);

    // Limits are enforced on leaving a box and not while typing, because the first digit of 45 is
    // below the minimum of 30 and would be replaced before the second could be entered.
    eSunFogAmount->OnExit = [this](TObject* sender) { eFogAmountExit(sender); };
    eMoonFogAmount->OnExit = [this](TObject* sender) { eFogAmountExit(sender); };
    eShadowOpacity->OnExit = [this](TObject* sender) { eShadowOpacityExit(sender); };
    eFogClipDistance->OnExit = [this](TObject* sender) { eFogClipDistanceExit(sender); };
    for (TEdit* edit : {eRain, eSnow, eLightning})
        edit->OnExit = [this](TObject* sender) { OnWeatherChanceExit(sender); };
    rbDayNightCycle->OnClick = [this](TObject* sender) { rbDayNightCycleClick(sender); };
    rbAlwaysDay->OnClick = [this](TObject* sender) { rbAlwaysDayClick(sender); };
    rbAlwaysNight->OnClick = [this](TObject* sender) { rbAlwaysNightClick(sender); };
    bApply->OnClick = [this](TObject* sender) { bApplyClick(sender); };

    // These calls come after the last Add: localising needs the complete table, and the ranges
    // need the up-downs to exist.
    Localize();
    SetupEditRanges();
    FillSkyBoxes();
}

// Passes a pointer into the vector, which a later push_back could move, so call it again if
// controls are added afterwards.
void TdlgEnvironment::Localize() { LocalizeControls(this, table_.data()); }

void TdlgEnvironment::PlaceWindScale() {
    // The bar and the scale panel share a parent, while the labels sit inside the panel.
    // Subtracting the panel's left turns the bar's position into panel coordinates: a bar at 90
    // and a panel at 10 give 80.
    const int left = tbWindPower->Left() - pWindScale->Left();
    lWindMin->SetLeft(left);
    // Aligns the label's right edge with the bar's. It depends on the width of the localised text:
    // left 80, bar 150 and label 40 give 190.
    lWindMax->SetLeft(left + tbWindPower->Width() - lWindMax->Width());
    for (TLabel* end : {lWindMin, lWindMax}) end->SetTop(0);
}

// The limits here repeat those given to AddNumber and those in the exit handlers. A changed limit
// has to be changed in all three places, or the arrows and the typed text will accept different
// ranges.
void TdlgEnvironment::SetupEditRanges() {
    for (TEdit* edit : {eLightning, eRain, eSnow, eShadowOpacity, eFogClipDistance}) {
        edit->OnChange = [](TObject* sender) { FilterEditIntegerText(sender); };
        edit->OnKeyDown = [](TObject* sender, uint16_t& key, TShiftState shift) { EditEnterKeyDown(sender, key, shift); };
    }
    const struct {
        TUpDown* upDown;
        int min, max, position;
    } ranges[] = {
        {udSunFogAmount, 0, 200, 0}, {udMoonFogAmount, 0, 200, 0}, {udLightning, 0, 100, 0},
        {udRain, 0, 100, 0},         {udSnow, 0, 100, 0},          {udShadowOpacity, 0, 100, 100},
        {udFogClipDistance, 30, 9999, 45},
    };
    for (const auto& range : ranges) {
        range.upDown->SetMin(static_cast<int16_t>(range.min));
        range.upDown->SetMax(static_cast<int16_t>(range.max));
        // Set after the minimum and maximum, because the up-down keeps its position within the
        // range it has at that moment.
        range.upDown->SetPosition(static_cast<int16_t>(range.position));
    }
}

void TdlgEnvironment::FillSkyBoxes() {
    cbSkyBox->Items().Clear();
    // The row is stored with the entry so that PushEnvironment can find a sky box by row and
    // PullEnvironment can read it back, whatever its position in the list.
    for (const TListChoice& choice : ListSkyBoxes()) cbSkyBox->Items().AddObject(Wide(choice.Text), AsData(choice.Row));
}

void TdlgEnvironment::EnableSunControls(bool enabled) {
    // The element type is spelled out because a braced list of pointers to different control
    // classes has no single type to deduce.
    for (TControl* control : std::initializer_list<TControl*>{
             stSunAmbientColor, stSunDiffuseColor, stSunFogColor, stSunFogAmount, stSunShadows, pSunAmbientColor,
             pSunDiffuseColor, pSunFogColor, eSunFogAmount, udSunFogAmount, xbSunShadows})
        control->SetEnabled(enabled);
}

void TdlgEnvironment::EnableMoonControls(bool enabled) {
    for (TControl* control : std::initializer_list<TControl*>{
             stMoonAmbientColor, stMoonDiffuseColor, stMoonFogColor, stMoonFogAmount, stMoonShadows,
             pMoonAmbientColor, pMoonDiffuseColor, pMoonFogColor, eMoonFogAmount, udMoonFogAmount, xbMoonShadows})
        control->SetEnabled(enabled);
}

// Covers wind, snow, rain and lightning only. Shadow opacity and fog clip distance sit in the same
// group box but stay editable for interior areas.
void TdlgEnvironment::EnableWeatherControls(bool enabled) {
    for (TControl* control : std::initializer_list<TControl*>{stWindPower, tbWindPower, lWindMin, lWindMax, stSnow,
                                                              eSnow, udSnow, stRain, eRain, udRain, stLightning,
                                                              eLightning, udLightning})
        control->SetEnabled(enabled);
}

void TdlgEnvironment::actBrowseColorExecute(TObject* sender) {
    auto* panel = dynamic_cast<TPanel*>(sender);
    if (panel == nullptr) return;
    TColorDialog dialog(this);
    dialog.SetColor(panel->Color());
    // The saved custom colours are loaded before the dialog opens and written back only after it
    // is confirmed, so cancelling leaves both the swatch and the options as they were.
    if (KRTOptions != nullptr) dialog.CustomColors().Assign(*KRTOptions->CustomColors);
    if (!dialog.Execute()) return;
    panel->SetColor(dialog.Color());
    if (KRTOptions != nullptr) {
        // AddStrings appends, so without clearing first the list would grow by a full set on each
        // confirmed choice.
        KRTOptions->CustomColors->Clear();
        KRTOptions->CustomColors->AddStrings(dialog.CustomColors());
    }
}

void TdlgEnvironment::OnWeatherChanceExit(TObject* sender) { ClampEditInteger(sender, 0, 100); }
void TdlgEnvironment::eShadowOpacityExit(TObject* sender) { ClampEditInteger(sender, 0, 100); }
// These bounds must match the up-down's range. Typing 10 gives 30 on leaving the box.
void TdlgEnvironment::eFogClipDistanceExit(TObject* sender) { ClampEditInteger(sender, 30, 9999); }
void TdlgEnvironment::eFogAmountExit(TObject* sender) { ClampEditInteger(sender, 0, 200); }
void TdlgEnvironment::OnEditUpDownEnter(TObject* sender) { GetMaskEditInteger(sender); }

// A day and night cycle uses both sets of lights, so both groups can be edited.
void TdlgEnvironment::rbDayNightCycleClick(TObject*) {
    EnableSunControls(true);
    EnableMoonControls(true);
}

// The disabled moon colours and fog amount keep their values, and PullEnvironment still reads
// them, so switching back to the cycle loses nothing.
void TdlgEnvironment::rbAlwaysDayClick(TObject*) {
    EnableSunControls(true);
    EnableMoonControls(false);
}

// Mirror case of rbAlwaysDayClick: here the sun settings are closed and keep their values.
void TdlgEnvironment::rbAlwaysNightClick(TObject*) {
    EnableSunControls(false);
    EnableMoonControls(true);
}

void TdlgEnvironment::bApplyClick(TObject*) {
    // The owner does the work, as it holds the working copy. Under any other kind of owner the
    // button does nothing.
    if (auto* properties = dynamic_cast<TdlgAreaProperties*>(Owner())) properties->ApplyEnvironment();
}

// ---- The Visual page of the Area Properties dialog.

void TdlgAreaProperties::FillLightingSchemes() {
    lvLightingSchemes->Items().Clear();
    for (const TListChoice& choice : ListLightingSchemes()) {
        TListItem* item = lvLightingSchemes->Items().Add();
        item->SetCaption(Wide(choice.Text));
        // Sorting below moves the items, so the row has to travel with each item and cannot be
        // taken from its index.
        item->SetData(AsData(choice.Row));
    }
    lvLightingSchemes->AlphaSort();
}

void TdlgAreaProperties::SelectLightingScheme() {
    TListItems& items = lvLightingSchemes->Items();
    for (int i = 0; i < items.Count(); ++i) {
        // Compares the stored rows, not positions. If no item carries the scheme's row, the
        // selection is left as it is.
        if (FromData(items[i]->Data()) != Values.LightingScheme) continue;
        items[i]->SetSelected(true);
        return;
    }
}

void TdlgAreaProperties::lvLightingSchemesMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
    TListItem* item = lvLightingSchemes->GetItemAt(x, y);
    if (item == nullptr) {
        // A click on empty space chooses nothing, so the item of the current scheme is selected
        // again.
        SelectLightingScheme();
        return;
    }
    item->SetSelected(true);
    // Set even when the current scheme is clicked again, because that click also reloads the
    // scheme's values over any custom ones.
    Values.SchemeChanged = true;
    Values.LightingScheme = static_cast<uint8_t>(FromData(item->Data()));
    ApplyLightingScheme(Values.LightingScheme);
}

// The order matters: the row is first read into Values, and PushEnvironment then shows what Values
// holds. Pushing first would display the previous scheme.
void TdlgAreaProperties::ApplyLightingScheme(int32_t row) {
    ReadLightingScheme(row, Values.Environment);
    SelectLightingScheme();
    PushEnvironment();
}

// Copies the working copy into the sub-dialog's controls and changes nothing in Values, so it can
// be repeated at any time to discard unsaved edits.
void TdlgAreaProperties::PushEnvironment() {
    const TAreaEnvironment& e = Values.Environment;
    TdlgEnvironment& d = *Environment;
    d.pSunAmbientColor->SetColor(e.SunAmbientColor);
    d.pSunDiffuseColor->SetColor(e.SunDiffuseColor);
    d.pSunFogColor->SetColor(e.SunFogColor);
    d.pMoonAmbientColor->SetColor(e.MoonAmbientColor);
    d.pMoonDiffuseColor->SetColor(e.MoonDiffuseColor);
    d.pMoonFogColor->SetColor(e.MoonFogColor);
    // Only the up-down is set; its associated edit box shows the new position by itself.
    d.udSunFogAmount->SetPosition(e.SunFogAmount);
    d.udMoonFogAmount->SetPosition(e.MoonFogAmount);
    d.udShadowOpacity->SetPosition(e.ShadowOpacity);
    d.udRain->SetPosition(e.ChanceRain);
    d.udSnow->SetPosition(e.ChanceSnow);
    d.udLightning->SetPosition(e.ChanceLightning);
    // Whole metres; the up-down holds 16 bits, and its range keeps the value within 30..9999.
    const float clip = std::trunc(e.FogClipDist);
    // Limited before the cast, since a 16-bit integer cannot hold every float: 40000 becomes 9999,
    // and a low value such as 5 is left for the up-down to raise to 30. The fraction is gone for
    // good once PullEnvironment runs: 45.7 is shown as 45 and stored as 45.
    d.udFogClipDistance->SetPosition(static_cast<int16_t>(clip > 9999.0f ? 9999.0f : (clip < -32768.0f ? -32768.0f : clip)));
    d.xbSunShadows->SetChecked(e.SunShadows != 0);
    d.xbMoonShadows->SetChecked(e.MoonShadows != 0);
    // A sky box missing from the list gives index -1 and leaves the combo box without a selection,
    // which PullEnvironment then stores as 0.
    d.cbSkyBox->SetItemIndex(d.cbSkyBox->Items().IndexOfObject(AsData(e.SkyBox)));
    d.tbWindPower->SetPosition(e.WindPower);
    d.rbDayNightCycle->SetChecked(e.DayNightCycle != 0);
    d.rbAlwaysNight->SetChecked(e.IsNight != 0);
    // Unchecking a radio button does not check another, so when both flags are 0 the always-day
    // button has to be set here.
    if (!d.rbDayNightCycle->Checked() && !d.rbAlwaysNight->Checked()) d.rbAlwaysDay->SetChecked(true);
    if (e.DayNightCycle != 0) {
        d.EnableSunControls(true);
        d.EnableMoonControls(true);
    } else {
        // Without the cycle exactly one group is open: IsNight 0 opens the sun controls, any other
        // value the moon controls.
        d.EnableSunControls(e.IsNight == 0);
        d.EnableMoonControls(e.IsNight != 0);
    }
    // Interior areas have no weather to edit, so these controls are open only when Interior is 0.
    d.EnableWeatherControls(Values.Interior == 0);
}

void TdlgAreaProperties::PullEnvironment() {
    TAreaEnvironment& e = Values.Environment;
    const TdlgEnvironment& d = *Environment;
    e.SunAmbientColor = static_cast<uint32_t>(d.pSunAmbientColor->Color());
    e.SunDiffuseColor = static_cast<uint32_t>(d.pSunDiffuseColor->Color());
    e.SunFogColor = static_cast<uint32_t>(d.pSunFogColor->Color());
    e.MoonAmbientColor = static_cast<uint32_t>(d.pMoonAmbientColor->Color());
    e.MoonDiffuseColor = static_cast<uint32_t>(d.pMoonDiffuseColor->Color());
    e.MoonFogColor = static_cast<uint32_t>(d.pMoonFogColor->Color());
    // Fog amounts reach at most 200 and the positions cast below them at most 100, so a byte holds
    // each one without loss.
    e.SunFogAmount = static_cast<uint8_t>(d.udSunFogAmount->Position());
    e.MoonFogAmount = static_cast<uint8_t>(d.udMoonFogAmount->Position());
    e.ShadowOpacity = static_cast<uint8_t>(d.udShadowOpacity->Position());
    e.ChanceRain = static_cast<uint8_t>(d.udRain->Position());
    e.ChanceSnow = static_cast<uint8_t>(d.udSnow->Position());
    e.ChanceLightning = static_cast<uint8_t>(d.udLightning->Position());
    e.FogClipDist = static_cast<float>(d.udFogClipDistance->Position());
    const int sky = d.cbSkyBox->ItemIndex();
    // The entry's stored row is saved and not its position. Without a selection the result is row
    // 0.
    e.SkyBox = sky >= 0 ? static_cast<uint8_t>(FromData(d.cbSkyBox->Items().GetObject(sky))) : 0;
    e.DayNightCycle = d.rbDayNightCycle->Checked() ? 1 : 0;
    // Always day has no flag of its own: it is stored as DayNightCycle 0 with IsNight 0, the case
    // PushEnvironment turns back into the always-day button.
    e.IsNight = d.rbAlwaysNight->Checked() ? 1 : 0;
    e.WindPower = static_cast<uint8_t>(d.tbWindPower->Position());
}

void TdlgAreaProperties::ApplyEnvironment() {
    // Has to run first, because SaveEnvironmentToArea writes from Values and never looks at the
    // controls. With an owner that is not an area viewer, only the working copy changes.
    PullEnvironment();
    if (auto* viewer = dynamic_cast<TfrmViewerArea*>(Owner())) viewer->ApplyAreaProperties(*this);
}

void TdlgAreaProperties::bCustomizeClick(TObject*) {
    // Refreshes the controls on each opening, because the sub-dialog is reused. If rain was set to
    // 50 and then cancelled, the box would otherwise still show 50. Values stored earlier through
    // bApply are in the working copy and survive a cancel.
    PushEnvironment();
    if (Environment->ShowModal() == mrOk) ApplyEnvironment();
    Environment->Hide();
}

// Goes by the radio button's live state, where PushEnvironment goes by Values.Interior; this
// handler does not update that field.
void TdlgAreaProperties::rbInteriorClick(TObject*) { Environment->EnableWeatherControls(!rbInterior->Checked()); }

// Reads only the working copy, so edits in the sub-dialog reach the area only after
// PullEnvironment has run. The dialog itself is left unchanged.
void TdlgAreaProperties::SaveEnvironmentToArea(TArea& area) const {
    const TAreaEnvironment& e = Values.Environment;
    area.MoonAmbientColor = e.MoonAmbientColor;
    area.MoonDiffuseColor = e.MoonDiffuseColor;
    area.MoonFogAmount = e.MoonFogAmount;
    area.MoonFogColor = e.MoonFogColor;
    area.MoonShadows = e.MoonShadows;
    area.SunAmbientColor = e.SunAmbientColor;
    area.SunDiffuseColor = e.SunDiffuseColor;
    area.SunFogAmount = e.SunFogAmount;
    area.SunFogColor = e.SunFogColor;
    area.SunShadows = e.SunShadows;
    area.FogClipDist = e.FogClipDist;
    area.SkyBox = e.SkyBox;
    area.ShadowOpacity = e.ShadowOpacity;
    area.IsNight = e.IsNight;
    area.ChanceLightning = e.ChanceLightning;
    area.ChanceRain = e.ChanceRain;
    area.ChanceSnow = e.ChanceSnow;
    area.WindPower = e.WindPower;
}
