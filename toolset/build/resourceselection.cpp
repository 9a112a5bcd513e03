/*
 * Builds a dialog in which the user picks one blueprint from a standard or a custom tree, with a
 * tool bar to switch the blueprint type. One table of button rows drives the tool bar, its images
 * and the lookup by type. ShowObjectType fills both trees and has to run before there is anything
 * to pick. Selection and page changes lead to UpdateOk, which enables OK only for a node that
 * carries a blueprint. The caller then reads the name and the type from the dialog.
 */
#include "build/resourceselection.h"

#include <iterator>

#include "build/buildhost.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/graphics.h"
#include "services/localize.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// By tag: the form, OK, Cancel, the two pages, then the nine buttons.
const LocalizationEntry kLocalization[] = {
    {0, 0, 0},         {-1, -1, -1},      {7889, -1, -1},    {5197, -1, -1},    {67, -1, -1},
    {5835, -1, -1},    {6593, -1, -1},    {-1, 67681, 67681}, {-1, 67682, 67682}, {-1, 67683, 67683},
    {-1, 67684, 67684}, {-1, 67685, 67685}, {-1, 67687, 67687}, {-1, 67686, 67686}, {-1, 67688, 67688},
    {-1, 67689, 67689},
};

// A row's position in kButtons is also its image index and, plus 7, its tag. The button arrays in
// the constructor and in ButtonOfType and the localization rows from 7 on follow the same order,
// so a change to one means changing them all.
struct ButtonRow {
    const char* name;
    uint16_t type;
    const char16_t* glyph;
    TColor colour;
};

// In tool-bar order, which is not the order of the palette kinds.
constexpr ButtonRow kButtons[] = {
    {"tbCreatures", 2027, u"C", 0x3050C0},  {"tbDoors", 2042, u"D", 0x306090},     {"tbEncounters", 2040, u"E", 0x2020A0},
    {"tbItems", 2025, u"I", 0x208060},      {"tbStores", 2051, u"$", 0x20A0A0},    {"tbPlaceables", 2044, u"P", 0x805030},
    {"tbSounds", 2035, u"S", 0xA03080},     {"tbTriggers", 2032, u"T", 0x2080C0},  {"tbWaypoints", 2058, u"W", 0x808020},
};
// For example, tbItems is at index 3, so it gets image 3 and tag 10.
constexpr int kFirstButtonTag = 7;

// A small square with the kind's letter, for the tool bar.
void AddGlyph(TImageList& images, const char16_t* letter, TColor colour) {
    TBitmap bitmap;
    bitmap.SetSize(16, 16);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().Color = colour;
    canvas.FillRect(Rect(0, 0, 16, 16));
    canvas.Font().SetColor(clWhite);
    // Set after the fill, which needs a solid brush. A clear brush lets the letter be drawn
    // without a box behind it.
    canvas.Brush().Style = bsClear;
    canvas.TextOut(4, 1, letter);
    // Images are added in table order, which makes the image index equal the row index.
    images.Add(bitmap);
}

}  // namespace

TdlgResourceSelection::TdlgResourceSelection(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgResourceSelection");
    SetCaption(u"Select Resources");
    SetTag(2);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(224);
    SetClientHeight(426);

    ilPalette = new TImageList(this);
    ilPalette->SetName("ilPalette");
    ilPalette->SetWidth(16);
    ilPalette->SetHeight(16);
    for (const ButtonRow& row : kButtons) AddGlyph(*ilPalette, row.glyph, row.colour);

    pTop = New<TPanel>(this, this, "pTop");
    pTop->SetTag(1);
    pTop->SetAlign(alTop);
    pTop->SetHeight(26);
    pTop->SetBevelOuter(bvNone);
    tbPaletteSwitcher = New<TToolBar>(this, pTop, "tbPaletteSwitcher");
    tbPaletteSwitcher->SetTag(1);
    tbPaletteSwitcher->SetAlign(alClient);
    tbPaletteSwitcher->SetImages(ilPalette);
    // Addresses of the members, so that the loop can fill them; same order as kButtons.
    TToolButton** buttons[] = {&tbCreatures, &tbDoors, &tbEncounters, &tbItems, &tbStores,
                               &tbPlaceables, &tbSounds, &tbTriggers, &tbWaypoints};
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        TToolButton* button = New<TToolButton>(this, tbPaletteSwitcher, kButtons[i].name);
        button->SetTag(kFirstButtonTag + static_cast<int>(i));
        // The buttons are not grouped, so tbObjectClick releases the others itself.
        button->SetStyle(tbsCheck);
        button->SetImageIndex(static_cast<int>(i));
        button->SetShowHint(true);
        button->OnClick = [this](TObject* s) { tbObjectClick(s); };
        *buttons[i] = button;
    }

    pBottom = New<TPanel>(this, this, "pBottom");
    pBottom->SetTag(1);
    pBottom->SetAlign(alBottom);
    pBottom->SetHeight(41);
    pBottom->SetBevelOuter(bvNone);
    bOk = New<TButton>(this, pBottom, "bOk");
    bOk->SetTag(3);
    bOk->SetBounds(62, 8, 75, 25);
    bOk->SetAnchors(akRight | akBottom);
    bOk->SetDefault(true);
    // Nothing is selected in the empty trees yet; UpdateOk enables the button later.
    bOk->SetEnabled(false);
    bCancel = New<TButton>(this, pBottom, "bCancel");
    bCancel->SetTag(4);
    bCancel->SetBounds(142, 8, 75, 25);
    bCancel->SetAnchors(akRight | akBottom);
    bCancel->SetCancel(true);

    pcMain = New<TPageControl>(this, this, "pcMain");
    pcMain->SetTag(1);
    pcMain->SetAlign(alClient);
    tsStandard = New<TTabSheet>(this, nullptr, "tsStandard");
    tsStandard->SetTag(5);
    // The page is created without a parent, and this call attaches it to the page control.
    tsStandard->SetPageControl(pcMain);
    tsCustom = New<TTabSheet>(this, nullptr, "tsCustom");
    tsCustom->SetTag(6);
    tsCustom->SetPageControl(pcMain);
    tvStandard = New<TTreeView>(this, tsStandard, "tvStandard");
    tvCustom = New<TTreeView>(this, tsCustom, "tvCustom");
    for (TTreeView* tree : {tvStandard, tvCustom}) {
        tree->SetTag(1);
        tree->SetAlign(alClient);
        tree->SetReadOnly(true);
        tree->OnChange = [this](TObject* s, TTreeNode* n) { tvChange(s, n); };
        tree->OnDblClick = [this](TObject* s) { tvDblClick(s); };
    }

    // Runs after all controls have their tags, because the table is indexed by tag.
    LocalizeControls(this, kLocalization);
    pcMain->SetActivePage(tsStandard);
    // Each tree keeps its own selection, so switching pages can change whether OK is allowed.
    pcMain->OnChange = [this](TObject*) { UpdateOk(); };
    SetBorderStyle(bsSizeable);
    shownType = 0xFFFF;
    bOk->OnClick = [this](TObject*) { SetModalResult(mrOk); };
    bCancel->OnClick = [this](TObject*) { SetModalResult(mrCancel); };
}

// Any page other than the standard one counts as the custom page.
TTreeView* TdlgResourceSelection::ActiveTree() const {
    return pcMain->ActivePage() == tsStandard ? tvStandard : tvCustom;
}

// The cast is unchecked: a node's data must be either a PaletteData or null. A null node, meaning
// no selection, gives null too.
const PaletteData* TdlgResourceSelection::BlueprintOf(const TTreeNode* node) {
    return node ? static_cast<const PaletteData*>(node->Data()) : nullptr;
}

// Null also tells ShowObjectType that a type has no palettes. Type 2044 is found at index 5 and
// gives tbPlaceables.
TToolButton* TdlgResourceSelection::ButtonOfType(uint16_t type) const {
    TToolButton* const buttons[] = {tbCreatures, tbDoors, tbEncounters, tbItems, tbStores,
                                    tbPlaceables, tbSounds, tbTriggers, tbWaypoints};
    for (size_t i = 0; i < std::size(kButtons); ++i)
        if (kButtons[i].type == type) return buttons[i];
    return nullptr;
}

// Both trees are emptied first, so nodes of the previous type never remain, even when the new type
// is unknown.
void TdlgResourceSelection::ShowObjectType(uint16_t type, bool hideToolbar) {
    pTop->SetVisible(!hideToolbar);
    tvStandard->Items().Clear();
    tvCustom->Items().Clear();
    if (ButtonOfType(type) != nullptr) {
        // The second argument chooses the palette: false for standard, true for custom.
        buildhost::CopyPaletteTree(type, false, *tvStandard);
        buildhost::CopyPaletteTree(type, true, *tvCustom);
        tvStandard->Invalidate();
        tvCustom->Invalidate();
        shownType = type;
    } else {
        shownType = 0xFFFF;
    }
    // Refilling the trees changes the selection without a click, so an OK button enabled for the
    // previous type must be checked again.
    UpdateOk();
}

// Affects only the button; ShowObjectType still shows a type whose button is disabled.
void TdlgResourceSelection::EnableObjectType(uint16_t type, bool enabled) {
    if (TToolButton* button = ButtonOfType(type)) button->SetEnabled(enabled);
}

// To offer just a few types, call this first and EnableObjectType for each of them afterwards. The
// reverse order would disable them again.
void TdlgResourceSelection::DisableAllTypes() {
    for (const ButtonRow& row : kButtons) EnableObjectType(row.type, false);
}

// Reads the page that is active at the time of the call, so a selection on the other page does not
// count.
CExoString TdlgResourceSelection::GetSelected() const {
    const PaletteData* data = BlueprintOf(ActiveTree()->Selected());
    return data ? CExoString(data->ResRef) : CExoString();
}

// Releases all buttons before pressing the sender, so one stays down at most. Clicking tbDoors
// shows type 2042, and clicking the pressed button again reloads its trees and leaves it down. A
// sender that is not one of the nine leaves them all released.
void TdlgResourceSelection::tbObjectClick(TObject* sender) {
    for (const ButtonRow& row : kButtons) ButtonOfType(row.type)->SetDown(false);
    for (const ButtonRow& row : kButtons) {
        TToolButton* button = ButtonOfType(row.type);
        if (button != sender) continue;
        button->SetDown(true);
        ShowObjectType(row.type, false);
        return;
    }
}

void TdlgResourceSelection::UpdateOk() { bOk->SetEnabled(BlueprintOf(ActiveTree()->Selected()) != nullptr); }

void TdlgResourceSelection::tvChange(TObject*, TTreeNode*) { UpdateOk(); }

void TdlgResourceSelection::tvDblClick(TObject*) {
    // A double click on a category has no blueprint to return, so the dialog stays open.
    if (BlueprintOf(ActiveTree()->Selected()) != nullptr) SetModalResult(mrOk);
}
