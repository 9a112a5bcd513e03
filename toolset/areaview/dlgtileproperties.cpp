/*
 * Edits the light colours and animation loops of a set of area tiles. LoadFromTiles creates each
 * tile's model to see which lights and loops it has, and enables just the matching controls; the
 * first tile that offers a part supplies its value. Light values live in the dialog's fields and
 * loop states in the check boxes, and colour clicks go through PickColor. The tiles themselves
 * change only in bOKClick, which writes the same settings to each of them.
 */
#include "areaview/dlgtileproperties.h"

#include <memory>
#include <string>

#include "module/areatile.h"
#include "services/helpwindow.h"
#include "services/localize.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "areaview/dlgcolorselection.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// Rows by Tag: 0 unused, 1 the properties panel, 2 the form, 3-11 labels and loop boxes,
// 12 the colour panels, 13 unused, 14-16 the buttons.
const LocalizationEntry kTilePropertiesTable[] = {
    {0, -1, -1},       {-1, -1, -1},      {7909, -1, -1},    {7910, -1, -1},    {7911, -1, -1},
    {7912, -1, -1},    {7913, -1, -1},    {7914, 7975, 7975}, {7915, 7975, 7975}, {7916, 7975, 7975},
    {7917, -1, -1},    {7918, -1, -1},    {-1, 7974, 7974},  {-1, 7976, 7976},  {5197, 7205, 7206},
    {67, 7207, 7208},  {7255, -1, -1},
};

constexpr int kBorderIconSystemMenu = 1;
const char* const kLoopNames[3] = {"AnimLoop01", "AnimLoop02", "AnimLoop03"};

// Lets a unique_ptr release the form through Free, so every return path of the methods below
// disposes of the temporary swatch dialog.
struct FreeForm {
    void operator()(TForm* form) const { form->Free(); }
};
using SwatchDialog = std::unique_ptr<TdlgColorSelection, FreeForm>;

struct FreeObject {
    void operator()(Gob* object) const { delete object; }
};

// Paints the panel in the colour of the swatch, or in the form colour when the value names no
// swatch (the dialog would otherwise still hold the colour of an earlier selection).
void PaintFromSwatch(TPanel* panel, TdlgColorSelection& swatches, int swatch) {
    swatches.SelectIndex(swatch);
    // SelectIndex ignores a number out of range, so the index is read back and compared. If swatch
    // 5 was selected before and 40 is asked for, GetIndex still gives 5, which differs from 40,
    // and the panel gets the form colour.
    int selected = -1;
    TColor color = clBtnFace;
    if (!swatches.GetIndex(&selected) || selected != swatch || !swatches.GetColor(&color)) color = clBtnFace;
    panel->SetColor(color);
}

}  // namespace

// Keeps the pointer to the vector without copying it, so the vector and its tiles must stay valid
// while the dialog can still load or apply. A null pointer is allowed and leaves the controls
// disabled.
TdlgTileProperties::TdlgTileProperties(plat::rtl::TComponent* owner, std::vector<TAreaTile*>* tiles)
    : TForm(owner), tiles_(tiles) {
    SetName("dlgTileProperties");
    SetCaption(u"Tile Properties");
    SetTag(2);
    SetBorderStyle(bsDialog);
    SetBorderIcons(kBorderIconSystemMenu);
    SetPosition(poMainFormCenter);
    SetShowHint(true);
    SetClientWidth(306);
    SetClientHeight(193);

    pProperties = New<TPanel>(this, this, "pProperties");
    pProperties->SetTag(1);
    pProperties->SetBevelOuter(bvLowered);
    pProperties->SetBounds(8, 8, 290, 144);

    auto label = [this](const char* name, int tag, int left, int top) {
        TLabel* l = New<TLabel>(this, pProperties, name);
        l->SetTag(tag);
        l->SetBounds(left, top, 84, 13);
        return l;
    };
    auto colourPanel = [this](const char* name, int left, int top, int helpContext) {
        TPanel* p = New<TPanel>(this, pProperties, name);
        // The colour panels share one tag and therefore one row of the text table.
        p->SetTag(12);
        p->SetBevelOuter(bvLowered);
        p->SetBounds(left, top, 41, 21);
        p->SetHelpContext(helpContext);
        return p;
    };
    lMainLight1 = label("lMainLight1", 3, 12, 16);
    pMainLight1 = colourPanel("pMainLight1", 100, 12, 7987);
    lMainLight2 = label("lMainLight2", 4, 12, 48);
    pMainLight2 = colourPanel("pMainLight2", 100, 44, 7987);
    lSourceLight1 = label("lSourceLight1", 10, 12, 80);
    pSourceLight1 = colourPanel("pSourceLight1", 100, 76, 7987);
    lSourceLight2 = label("lSourceLight2", 11, 12, 112);
    pSourceLight2 = colourPanel("pSourceLight2", 100, 108, 7987);
    // The two custom colour pairs occupy the same place and both start hidden.
    lCustomColor1 = label("lCustomColor1", 5, 156, 112);
    lCustomColor1->SetVisible(false);
    pCustomColor1 = colourPanel("pCustomColor1", 240, 108, 7980);
    pCustomColor1->SetVisible(false);
    lCustomColor2 = label("lCustomColor2", 6, 156, 112);
    lCustomColor2->SetVisible(false);
    pCustomColor2 = colourPanel("pCustomColor2", 240, 108, 7980);
    pCustomColor2->SetVisible(false);

    auto loopBox = [this](const char* name, int tag, int top) {
        TCheckBox* box = New<TCheckBox>(this, pProperties, name);
        box->SetTag(tag);
        box->SetAlignment(taLeftJustify);
        box->SetHelpContext(7978);
        box->SetBounds(156, top, 122, 17);
        return box;
    };
    xbAnimLoop1 = loopBox("xbAnimLoop1", 7, 14);
    xbAnimLoop2 = loopBox("xbAnimLoop2", 8, 46);
    xbAnimLoop3 = loopBox("xbAnimLoop3", 9, 78);

    // Has no modal result of its own, unlike Cancel: bOKClick sets it after the tiles have been
    // written.
    bOK = New<TButton>(this, this, "bOK");
    bOK->SetTag(14);
    bOK->SetDefault(true);
    bOK->SetBounds(8, 160, 75, 25);
    bCancel = New<TButton>(this, this, "bCancel");
    bCancel->SetTag(15);
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);
    bCancel->SetBounds(91, 160, 75, 25);
    bDefaults = New<TButton>(this, this, "bDefaults");
    bDefaults->SetTag(16);
    bDefaults->SetBounds(223, 160, 75, 25);

    OnShow = [this](TObject* sender) { FormShow(sender); };
    bOK->OnClick = [this](TObject* sender) { bOKClick(sender); };
    bCancel->OnClick = [this](TObject* sender) { bCancelClick(sender); };
    bDefaults->OnClick = [this](TObject* sender) { bDefaultsClick(sender); };
    pMainLight1->OnClick = [this](TObject* sender) { pMainLight1Click(sender); };
    pMainLight2->OnClick = [this](TObject* sender) { pMainLight2Click(sender); };
    pSourceLight1->OnClick = [this](TObject* sender) { pSourceLight1Click(sender); };
    pSourceLight2->OnClick = [this](TObject* sender) { pSourceLight2Click(sender); };
    pCustomColor1->OnClick = [this](TObject* sender) { pCustomColor1Click(sender); };
    pCustomColor2->OnClick = [this](TObject* sender) { pCustomColor2Click(sender); };

    Localize();
    // Must precede loading, because LoadFromTile skips any control that is already enabled.
    ResetControls();
    LoadFromTiles();
}

void TdlgTileProperties::Localize() { LocalizeControls(this, kTilePropertiesTable); }

void TdlgTileProperties::FormShow(TObject*) { RecreateHelpWindow(); }

// Null entries are skipped, and with no vector at all the dialog still closes with OK.
void TdlgTileProperties::bOKClick(TObject*) {
    if (tiles_ != nullptr)
        for (TAreaTile* tile : *tiles_)
            if (tile != nullptr) ApplyToTile(tile);
    SetModalResult(mrOk);
}

void TdlgTileProperties::bCancelClick(TObject*) { SetModalResult(mrCancel); }

// Drops the edits by reading the tiles again. They still hold their old values, because nothing is
// written to them before OK.
void TdlgTileProperties::bDefaultsClick(TObject*) {
    ResetControls();
    LoadFromTiles();
}

// Disabled means "not loaded yet" to LoadFromTile, so this also reopens each control for the first
// tile that has the matching part.
void TdlgTileProperties::ResetControls() {
    for (TControl* control : std::initializer_list<TControl*>{lMainLight1, pMainLight1, lMainLight2, pMainLight2,
                                                              lSourceLight1, pSourceLight1, lSourceLight2,
                                                              pSourceLight2})
        control->SetEnabled(false);
    for (TCheckBox* box : {xbAnimLoop1, xbAnimLoop2, xbAnimLoop3}) {
        box->SetEnabled(false);
        box->SetChecked(false);
    }
}

void TdlgTileProperties::LoadFromTiles() {
    if (tiles_ == nullptr) return;
    for (TAreaTile* tile : *tiles_)
        if (tile != nullptr) LoadFromTile(tile);
}

// Adds what this tile can offer to the controls that earlier tiles left disabled. With two tiles
// that both have the first main light, the value of the first tile is shown and the second is
// passed over.
void TdlgTileProperties::LoadFromTile(TAreaTile* tile) {
    SwatchDialog swatches(new TdlgColorSelection(this));
    swatches->SetMode(TdlgColorSelection::kMainLightColors);
    // A temporary instance used only to look up parts and animations; it is deleted on return. If
    // it cannot be created, the tile contributes nothing.
    std::unique_ptr<Gob, FreeObject> object(VeyObjectCreate(tile->m_sModel, "", nullptr));
    if (object == nullptr) return;
    const std::string model = tile->m_sModel;
    // Part names are the model name plus a suffix, so a model "abc" is searched for "abcml1".
    auto hasPart = [&](const char* suffix) { return object->FindPart((model + suffix).c_str()) != nullptr; };

    struct Light {
        const char* suffix;
        TLabel* label;
        TPanel* panel;
        // A reference to the dialog's own field, so assigning to it in the loops below stores the
        // value for OK, even though the Light itself is const.
        uint32_t& value;
        uint8_t tileValue;
    };
    const Light mainLights[2] = {{"ml1", lMainLight1, pMainLight1, m_nMainLight1, tile->m_nMainLight1},
                                 {"ml2", lMainLight2, pMainLight2, m_nMainLight2, tile->m_nMainLight2}};
    for (const Light& light : mainLights) {
        // Enabled doubles as the mark that an earlier tile has already filled this light.
        if (!hasPart(light.suffix) || light.panel->Enabled()) continue;
        light.value = light.tileValue;
        light.panel->SetEnabled(true);
        light.label->SetEnabled(true);
        PaintFromSwatch(light.panel, *swatches, static_cast<int>(light.value));
    }

    // Recolours the same swatches, so the main light panels have to be painted before this point.
    // The last main light selection survives the change, which PaintFromSwatch allows for.
    swatches->SetMode(TdlgColorSelection::kSourceLightColors);
    const Light sourceLights[2] = {{"sl1", lSourceLight1, pSourceLight1, m_nSourceLight1, tile->m_nSourceLight1},
                                   {"sl2", lSourceLight2, pSourceLight2, m_nSourceLight2, tile->m_nSourceLight2}};
    for (const Light& light : sourceLights) {
        if (!hasPart(light.suffix) || light.panel->Enabled()) continue;
        light.value = light.tileValue;
        light.label->SetEnabled(true);
        light.panel->SetEnabled(true);
        // Source light values are not swatch numbers and have to be converted first, whereas a
        // main light value is used as the swatch index directly.
        PaintFromSwatch(light.panel, *swatches, SourceLightSwatch(light.value));
    }

    TCheckBox* const boxes[3] = {xbAnimLoop1, xbAnimLoop2, xbAnimLoop3};
    const uint8_t loops[3] = {tile->m_nAnimLoop1, tile->m_nAnimLoop2, tile->m_nAnimLoop3};
    for (int n = 0; n < 3; ++n) {
        float length = -1.0f;
        // The lookup may return null and still report a length, so the loop also counts as present
        // when the preset -1 was overwritten.
        const bool present = object->GetAnimation(kLoopNames[n], nullptr, &length) != nullptr || length != -1.0f;
        if (!present || boxes[n]->Enabled()) continue;
        boxes[n]->SetChecked(loops[n] != 0);
        boxes[n]->SetEnabled(true);
    }
}

// The tile stores each light in a byte, so only the low 8 bits of the dialog's wider fields are
// kept.
void TdlgTileProperties::ApplyToTile(TAreaTile* tile) const {
    tile->m_nMainLight1 = static_cast<uint8_t>(m_nMainLight1 & 0xFF);
    tile->m_nMainLight2 = static_cast<uint8_t>(m_nMainLight2 & 0xFF);
    tile->m_nSourceLight1 = static_cast<uint8_t>(m_nSourceLight1 & 0xFF);
    tile->m_nSourceLight2 = static_cast<uint8_t>(m_nSourceLight2 & 0xFF);
    tile->m_nAnimLoop1 = xbAnimLoop1->Checked() ? 1 : 0;
    tile->m_nAnimLoop2 = xbAnimLoop2->Checked() ? 1 : 0;
    tile->m_nAnimLoop3 = xbAnimLoop3->Checked() ? 1 : 0;
}

// Opens the swatches with the current value selected, then updates panel and value together.
// Cancel leaves both unchanged.
void TdlgTileProperties::PickColor(TPanel* panel, int mode, uint32_t& value) {
    SwatchDialog swatches(new TdlgColorSelection(this));
    // Has to come before SelectIndex, which copies the swatch's colour; otherwise OK without a
    // further click would return the colour from before the fill.
    swatches->SetMode(mode);
    const bool sourceLight = mode == TdlgColorSelection::kSourceLightColors;
    swatches->SelectIndex(sourceLight ? SourceLightSwatch(value) : static_cast<int>(value));
    if (swatches->ShowModal() != mrOk) return;
    int index = -1;
    TColor color = clBtnFace;
    // OK with nothing selected keeps the value.
    if (!swatches->GetIndex(&index) || !swatches->GetColor(&color)) return;
    panel->SetColor(color);
    // Reverses the conversion made for the preselection, so the field again holds a source light
    // value and not a swatch index.
    value = sourceLight ? SourceLightValue(index) : static_cast<uint32_t>(index);
}

// This and the following handlers differ only in the panel, mode and field they pass; the field
// goes by reference, so PickColor changes it in place.
void TdlgTileProperties::pMainLight1Click(TObject*) {
    PickColor(pMainLight1, TdlgColorSelection::kMainLightColors, m_nMainLight1);
}
void TdlgTileProperties::pMainLight2Click(TObject*) {
    PickColor(pMainLight2, TdlgColorSelection::kMainLightColors, m_nMainLight2);
}
void TdlgTileProperties::pSourceLight1Click(TObject*) {
    PickColor(pSourceLight1, TdlgColorSelection::kSourceLightColors, m_nSourceLight1);
}
void TdlgTileProperties::pSourceLight2Click(TObject*) {
    PickColor(pSourceLight2, TdlgColorSelection::kSourceLightColors, m_nSourceLight2);
}
// The new dialog starts in full mode and the tile mode does not change that, so up to 32 tile
// colours are offered.
void TdlgTileProperties::pCustomColor1Click(TObject*) {
    PickColor(pCustomColor1, TdlgColorSelection::kTileColors, m_nCustomColor1);
}
void TdlgTileProperties::pCustomColor2Click(TObject*) {
    PickColor(pCustomColor2, TdlgColorSelection::kTileColors, m_nCustomColor2);
}
