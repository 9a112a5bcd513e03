/*
 * Edits the contents of a creature's inventory, a store or a plain container on working copies,
 * which mbOkClick assigns back to the caller's objects, so Cancel leaves those unchanged. The
 * constructor builds the controls, the copies and the equipment rules, then trims the layout to
 * the kind. Items come from two palette trees and move between the list grids, the slot images and
 * the trash. FSelected points into the working lists without owning its entry, so code that
 * removes an entry has to clear or replace it.
 */
#include "item/dlginventory.h"

#include <string>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "palette/palettedata.h"
#include "item/dlgitemedit.h"
#include "item/dlgitemwizard.h"
#include "item/itemdialoghost.h"
#include "item/itemtexts.h"
#include "item/trashpicture.h"
#include "objects/baseitems.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "objects/store.h"
#include "plat/rtl/classes.h"
#include "plat/ui/dialogs.h"
#include "services/helpwindow.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "moduleservices/itemicons.h"
#include "services/pictures.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using namespace inventory;
using plat::rtl::TObject;

namespace {

// Talk-table references for message boxes. EditEntry shows the first two when an entry of a
// blueprint form is to be edited; miEditClick shows the third when the chosen blueprint is
// FOwnResRef.
constexpr uint32_t kBlueprintEditText = 67312;
constexpr uint32_t kBlueprintEditCaption = 67130;
constexpr uint32_t kOwnBlueprintText = 67321;
constexpr int kScrollBarRoom = 20;

// Tags index this table: {caption, short hint, long hint}.
enum Tag : int {
    // The order is tied to kTexts, which is indexed by these values: a tag added or moved here
    // needs the same change there, or the controls after it get their neighbours' texts.
    kTagNone, kTagDialog, kTagStandard, kTagNatural, kTagContents, kTagArmor, kTagWeapon, kTagPotions, kTagRings,
    kTagMisc, kTagStandardPalette, kTagCustomPalette, kTagRing, kTagHelmet, kTagPrimary, kTagArmorSlot,
    kTagSecondary, kTagCloak, kTagAmulet, kTagGauntlets, kTagBoots, kTagBelt, kTagArrows, kTagBolts, kTagBullets,
    kTagClaw1, kTagClaw2, kTagSpecial, kTagHide, kTagClawImage, kTagHideImage, kTagNew, kTagOptions,
    kTagSelected, kTagInfinite, kTagBMBuy, kTagSell, kTagBuy, kTagDropable, kTagPickpocketable, kTagTrash,
    kTagOk, kTagCancel, kTagEdit, kTagCopy,
};
// One entry a tag, in the order of the enum. kTagOk is 41, so the OK button takes entry 41, {5197,
// 7205, 7206}: 5197 for the caption, 7205 for the short hint and 7206 for the long one.
const LocalizationEntry kTexts[] = {
    {-1, -1, -1},     {7871, -1, -1},  {7666, -1, -1},   {7667, -1, -1},   {7507, -1, -1},   {335, -1, -1},
    {500, -1, -1},    {7508, -1, -1},  {7509, -1, -1},   {1592, -1, -1},   {498, -1, -1},    {499, -1, -1},
    {-1, 7510, 7510}, {-1, 7511, 7511}, {-1, 7512, 7512}, {-1, 7668, 7668}, {-1, 7669, 7669}, {-1, 7670, 7670},
    {-1, 7671, 7671}, {-1, 7672, 7672}, {-1, 7673, 7673}, {-1, 7674, 7674}, {-1, 7675, 7675}, {-1, 7676, 7676},
    {-1, 7677, 7677}, {7678, -1, -1},  {7679, -1, -1},   {516, -1, -1},    {6809, -1, -1},   {-1, 7680, 7680},
    {-1, 7681, 7681}, {72, 7692, 7692}, {195, -1, -1},   {7694, -1, -1},   {7695, 7712, 7712}, {7696, -1, -1},
    {7697, -1, -1},   {7699, -1, -1},  {7707, 7710, 7710}, {7708, 7711, 7711}, {-1, 7709, 7709}, {5197, 7205, 7206},
    {67, 7207, 7208}, {7839, -1, -1},  {7840, -1, -1},
};

// The hint tag of each slot's image.
constexpr std::array<int, kShownSlots> kSlotTags = {
    kTagHelmet, kTagArmorSlot, kTagBoots, kTagGauntlets, kTagPrimary, kTagSecondary, kTagCloak, kTagRing, kTagRing,
    kTagAmulet, kTagBelt, kTagArrows, kTagBullets, kTagBolts, kTagClawImage, kTagClawImage, kTagClawImage,
    kTagHideImage,
};

// Positions of the slot images: left, top, width, height.
// Height added to the lists (backpack, store pages, palettes) so that more than one tall item shows.
constexpr int kListRoom = 150;

// Indexed by slot, in the same order as kSlotTags, kSlots and the image table in MakeControls; the
// four have to change together. The last four entries are the natural slots, placed relative to
// the Natural page, so they may overlap the numbers of the others.
constexpr std::array<std::array<int, 4>, kShownSlots> kSlotBounds = {{
    {88, 4, 64, 64},   {88, 72, 64, 96},  {88, 268, 64, 64}, {156, 72, 64, 64}, {4, 4, 64, 128},
    {224, 4, 64, 128}, {156, 4, 64, 64},  {224, 136, 32, 32}, {4, 136, 32, 32}, {156, 140, 32, 32},
    {88, 172, 64, 32}, {4, 268, 32, 64},  {40, 268, 32, 64}, {224, 268, 32, 64}, {8, 24, 64, 160},
    {80, 24, 64, 160}, {152, 24, 64, 160}, {224, 24, 64, 96},
}};

// Creates a control, places it and tags it for Localize. A control without a text of its own
// passes kTagNone and gets the tag -1 instead of an index into kTexts.
template <class T>
T* Put(TWinControl* parent, plat::rtl::TComponent* owner, const char* name, int x, int y, int w, int h, int tag) {
    T* control = New<T>(owner, parent, name);
    control->SetBounds(x, y, w, h);
    control->SetTag(tag == kTagNone ? -1 : tag);
    return control;
}

CExoString WorkFolder() {
    if (!g_pExoBase || !g_pExoBase->Aliases) return CExoString();
    CExoString folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    const int length = folder.GetLength();
    // The length is tested first so that the last character is not read from an empty string.
    // Either kind of slash at the end counts, so no second one is added.
    if (length == 0 || (folder.Text()[length - 1] != '\\' && folder.Text()[length - 1] != '/'))
        folder = folder + CExoString("\\");
    return folder;
}

// The first part of a control's hint: the name of what it shows.
UString ShortHint(const TControl& control) {
    // The hint has the form "short|long": "Helmet|Worn on the head" gives "Helmet". Without a bar,
    // find returns npos and substr hands back the whole hint.
    const UString hint = control.Hint();
    return hint.substr(0, hint.find(u'|'));
}

UString Decimal(int32_t value) { return ItemWide(CExoString(std::to_string(value).c_str())); }

// The name is taken in the current editing language. A null item gives an empty string, so a
// caller can pass on an entry whose item was not found.
UString ItemName(const TKRItem* item) {
    if (item == nullptr) return UString();
    CExoString name;
    item->LocName.GetText(EditingLanguage, name);
    return ItemWide(name);
}

}  // namespace

// The order of the steps matters: controls first, then the working copies, the rules that work on
// them, the texts, the layout and at last the rows and the selection. The form does not take over
// the container or store passed in. A zero gender letter counts as 'm' when item icons are
// composed.
TdlgInventory::TdlgInventory(TComponent* owner, bool instanceForm, uint8_t kind, char genderLetter,
                             std::vector<TKRItemInstance*>* callerList, TKRStore* store, TKRContainer* container)
    : TForm(owner), FInstanceForm(instanceForm), FKind(kind), FGender(genderLetter ? genderLetter : 'm'),
      FCallerList(callerList), FCallerStore(store), FCallerContainer(container) {
    MakeControls();
    const int32_t form = instanceForm ? TKRContainer::kPlacedForm : TKRContainer::kBlueprintForm;
    // The kind decides which copy is made: a store gets FWorkStore, the other kinds get FWork, and
    // the copy that does not apply stays null. Later code tests these pointers to learn what it
    // can work on.
    if (container != nullptr && kind != kStore) {
        FWork = std::make_unique<TKRContainer>(kind, form);
        FWork->Assign(*container);
    }
    if (store != nullptr && kind == kStore) {
        FWorkStore = std::make_unique<TKRStore>(form);
        FWorkStore->Assign(*store);
    }
    FNoContainer = std::make_unique<TKRContainer>(TKRContainer::kStorePage, form);
    // The rules need a container even in a store, which has no equipment, so an empty one stands
    // in. Both containers are made before this line and have to live as long as the rules, which
    // go on using them.
    FRules = std::make_unique<EquipmentRules>(FWork ? *FWork : *FNoContainer, *this);
    // The callbacks let the rules change slots and the backpack without knowing the controls: a
    // changed slot is redrawn and a longer backpack gets its rows.
    FRules->SlotChanged = [this](int slot) { DrawSlot(slot); };
    FRules->BackpackGrew = [this] { SyncRows(dgBackpack); };
    Localize();
    // Read after Localize so that the localised text is kept. SelectEntry replaces this caption
    // with a slot's name and needs the general one to go back to.
    FSelectedCaption = lSelected->Caption();
    ApplyLayout();
    if (FWork) {
        SetupGrid(dgBackpack, FWork->Items.get());
        // The first item starts as the selection, matching row 0 set by SetupGrid. An empty list
        // selects nothing, which also clears the options.
        SelectEntry(FWork->HasEntries() ? FWork->Items->front().get() : nullptr, -1);
    }
    if (FWorkStore) {
        // The grids of all pages are prepared, but the selection comes from page 0 alone, the
        // armor page that ApplyLayout has made active.
        for (int page = 0; page < TKRStore::kPageCount; ++page) {
            const TKRContainer* container = FWorkStore->Page(page);
            SetupGrid(PageGrid(page), container ? container->Items.get() : nullptr);
        }
        const TKRContainer* armor = FWorkStore->Page(0);
        SelectEntry(armor && armor->HasEntries() ? armor->Items->front().get() : nullptr, -1);
    }
    if (!FInstanceForm) {
        cbDropable->SetEnabled(false);
        cbPickpocketable->SetEnabled(false);
    }
    if (FKind == kCreature)
        for (int slot = 0; slot < kShownSlots; ++slot) DrawSlot(slot);
    pgInventory->SetActivePage(tsStandard);
    CopyPalettes();
    // The window opens on the backpack, which holds the item shown selected: the keyboard on a
    // slot would select that slot instead.
    SetActiveControl(dgBackpack);
    OnShow = [this](TObject* s) { FormShow(s); };
}

// The palette nodes point at records in FRecords. The nodes go first, because the members are
// destroyed before the base class frees the child controls.
TdlgInventory::~TdlgInventory() {
    tvItems->Items().Clear();
    tvCustomItems->Items().Clear();
    FSelected = nullptr;
}

void TdlgInventory::MakeControls() {
    SetName("dlgInventory");
    SetCaption(u"Inventory");
    SetTag(kTagDialog);
    SetPosition(poMainFormCenter);
    SetBorderStyle(bsDialog);
    SetClientWidth(620);
    // The height is that of the side panels plus the bottom panel: 512 + 150 for the panels and 48
    // below them give 710. The width is twice 310. A change of kListRoom moves all of these
    // together.
    SetClientHeight(560 + kListRoom);

    pLeft = Put<TPanel>(this, this, "pLeft", 0, 0, 310, 512 + kListRoom, kTagNone);
    pLeft->SetCaption(u"");
    pgInventory = Put<TPageControl>(pLeft, this, "pgInventory", 4, 4, 302, 366, kTagNone);
    auto sheet = [this](TPageControl* pages, const char* name, const char16_t* caption, int tag) {
        TTabSheet* page = New<TTabSheet>(this, pages, name);
        page->SetPageControl(pages);
        page->SetCaption(caption);
        page->SetTag(tag);
        return page;
    };
    tsStandard = sheet(pgInventory, "tsStandard", u"Standard", kTagStandard);
    tsNatural = sheet(pgInventory, "tsNatural", u"Natural", kTagNatural);
    // The addresses of the named image members in slot order. The loop below stores each image
    // twice, in its member and in FSlotImages, and SlotOfImage uses the latter to turn a control
    // back into a slot number.
    TImage** images[kShownSlots] = {&imHelmet, &imArmor,  &imBoots,  &imGauntlets, &imPrimary,  &imSecondary,
                                    &imCloak,  &imRing2,  &imRing1,  &imAmulet,    &imBelt,     &imArrows,
                                    &imBullets, &imBolts, &imCWeapon1, &imCWeapon2, &imCWeapon3, &imCArmor};
    for (int slot = 0; slot < kShownSlots; ++slot) {
        const auto& b = kSlotBounds[slot];
        // A panel under the image, a little larger, takes the keyboard for the slot (Tab reaches
        // it) and shows the focus as a frame round the picture.
        TPanel* holder = Put<TPanel>(kSlots[slot].natural ? tsNatural : tsStandard, this,
                                     (std::string(kSlots[slot].image) + "Slot").c_str(), b[0] - 2, b[1] - 2, b[2] + 4,
                                     b[3] + 4, kTagNone);
        holder->SetCaption(u"");
        holder->SetBevelOuter(bvNone);
        holder->SetTabStop(true);
        holder->OnEnter = [this, slot, holder](TObject*) {
            holder->SetColor(clHighlight);
            SelectEntry(FRules->SlotEntry(slot), slot);
        };
        holder->OnExit = [holder](TObject*) { holder->SetColor(clBtnFace); };
        holder->OnKeyDown = [this, slot](TObject*, uint16_t& key, TShiftState shift) {
            // Return alone takes the item off. A natural slot is left as it is, as with a double
            // click, and the key is set to 0 so that it is not handled further.
            if (key != VK_RETURN || shift != 0) return;
            key = 0;
            if (!IsNaturalSlot(slot) && FKind != kStore) UnequipToBackpack(slot);
        };
        FSlotHolders[slot] = holder;
        TImage* image = Put<TImage>(kSlots[slot].natural ? tsNatural : tsStandard, this, kSlots[slot].image, b[0],
                                    b[1], b[2], b[3], kSlotTags[slot]);
        image->SetStretch(true);
        image->OnMouseDown = [this](TObject* s, TMouseButton bt, TShiftState sh, int x, int y) {
            imEquippedMouseDown(s, bt, sh, x, y);
        };
        image->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& accept) {
            imEquippedDragOver(s, src, x, y, st, accept);
        };
        image->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { imEquippedDragDrop(s, src, x, y); };
        // Natural slots get no double-click handler, because their items are not moved to the
        // backpack.
        if (!kSlots[slot].natural) image->OnDblClick = [this](TObject* s) { imEquippedDblClick(s); };
        *images[slot] = image;
        FSlotImages[slot] = image;
    }
    auto label = [this](TWinControl* parent, const char* name, const char16_t* text, int x, int y, int w, int tag) {
        TLabel* l = Put<TLabel>(parent, this, name, x, y, w, 16, tag);
        l->SetCaption(text);
        return l;
    };
    lClaw1 = label(tsNatural, "lClaw1", u"Claw 1", 8, 4, 64, kTagClaw1);
    lClaw2 = label(tsNatural, "lClaw2", u"Claw 2", 80, 4, 64, kTagClaw2);
    lSpecial = label(tsNatural, "lSpecial", u"Special Attack", 152, 4, 70, kTagSpecial);
    lHide = label(tsNatural, "lHide", u"Hide", 224, 4, 64, kTagHide);

    pcContents = Put<TPageControl>(pLeft, this, "pcContents", 4, 374, 302, 134 + kListRoom, kTagNone);
    pcContents->OnChange = [this](TObject* s) { pcContentsChange(s); };
    tsContents = sheet(pcContents, "tsContents", u"Backpack", kTagContents);
    tsArmor = sheet(pcContents, "tsArmor", u"Armor", kTagArmor);
    tsWeapon = sheet(pcContents, "tsWeapon", u"Weapons", kTagWeapon);
    tsPotions = sheet(pcContents, "tsPotions", u"Potions", kTagPotions);
    tsRings = sheet(pcContents, "tsRings", u"Rings", kTagRings);
    tsMisc = sheet(pcContents, "tsMisc", u"Miscellaneous", kTagMisc);
    // Builds one list grid. The six grids share their draw, select, drag and key handlers, which
    // tell them apart by the sender through GridList; the double click and mouse-up handlers go to
    // the backpack alone, as its rows can be equipped.
    auto grid = [this](TTabSheet* page, const char* name, bool backpack) {
        TDrawGrid* g = Put<TDrawGrid>(page, this, name, 0, 0, 292, 104 + kListRoom, kTagNone);
        g->SetColCount(2);
        g->SetFixedCols(0);
        g->SetFixedRows(0);
        g->SetRowCount(1);
        // dgDrawCell paints the whole cell itself, background and selection included, so the
        // grid's own drawing is turned off.
        g->SetDefaultDrawing(false);
        g->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
        g->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState st) { dgDrawCell(s, c, r, rect, st); };
        g->OnSelectCell = [this](TObject* s, int c, int r, bool& can) { dgBackpackSelectCell(s, c, r, can); };
        g->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            dgBackpackMouseDown(s, b, sh, x, y);
        };
        g->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& accept) {
            dgBackpackDragOver(s, src, x, y, st, accept);
        };
        g->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { dgBackpackDragDrop(s, src, x, y); };
        g->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState sh) { dgBackpackKeyDown(s, key, sh); };
        if (backpack) {
            g->OnDblClick = [this](TObject* s) { dgBackpackDblClick(s); };
            g->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
                dgBackpackMouseUp(s, b, sh, x, y);
            };
        }
        return g;
    };
    dgBackpack = grid(tsContents, "dgBackpack", true);
    dgArmor = grid(tsArmor, "dgArmor", false);
    dgWeapons = grid(tsWeapon, "dgWeapons", false);
    dgPotions = grid(tsPotions, "dgPotions", false);
    dgRings = grid(tsRings, "dgRings", false);
    dgMisc = grid(tsMisc, "dgMisc", false);

    pRight = Put<TPanel>(this, this, "pRight", 310, 0, 310, 512 + kListRoom, kTagNone);
    pRight->SetCaption(u"");
    pPalette = Put<TPanel>(pRight, this, "pPalette", 4, 4, 302, 330 + kListRoom, kTagNone);
    pPalette->SetCaption(u"");
    pcPalettes = Put<TPageControl>(pPalette, this, "pcPalettes", 2, 2, 298, 294 + kListRoom, kTagNone);
    tsStandardPalette = sheet(pcPalettes, "tsStandardPalette", u"Standard", kTagStandardPalette);
    tsCustomPalette = sheet(pcPalettes, "tsCustomPalette", u"Custom", kTagCustomPalette);
    auto tree = [this](TTabSheet* page, const char* name) {
        TTreeView* t = Put<TTreeView>(page, this, name, 0, 0, 290, 266 + kListRoom, kTagNone);
        t->SetAlign(alClient);
        // The trees start their drags themselves. The grids and slot images start them from their
        // mouse-down handlers, after the selection has been moved to what is under the mouse.
        t->SetDragMode(dmAutomatic);
        t->SetReadOnly(true);
        t->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            tvItemsMouseDown(s, b, sh, x, y);
        };
        t->OnDblClick = [this](TObject* s) { tvItemsDblClick(s); };
        // Return on a blueprint puts it in, as a double click does.
        t->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) {
            // A category node has no record, so Return on it is not consumed and keeps its usual
            // effect in the tree.
            if (key != VK_RETURN || shift != 0 || SelectedBlueprint(s) == nullptr) return;
            key = 0;
            tvItemsDblClick(s);
        };
        return t;
    };
    tvItems = tree(tsStandardPalette, "tvItems");
    tvCustomItems = tree(tsCustomPalette, "tvCustomItems");
    mbNew = Put<TButton>(pPalette, this, "mbNew", 4, 300 + kListRoom, 75, 25, kTagNew);
    mbNew->SetCaption(u"New");
    mbNew->OnClick = [this](TObject* s) { mbNewClick(s); };

    pOptions = Put<TPanel>(pRight, this, "pOptions", 4, 338 + kListRoom, 302, 170, kTagNone);
    pOptions->SetCaption(u"");
    gbOptions = Put<TGroupBox>(pOptions, this, "gbOptions", 2, 2, 298, 164, kTagOptions);
    gbOptions->SetCaption(u"Options");
    lSelected = label(gbOptions, "lSelected", u"Selected Item:", 8, 18, 120, kTagSelected);
    meSelectedName = Put<TMemo>(gbOptions, this, "meSelectedName", 8, 36, 282, 40, kTagNone);
    meSelectedName->SetReadOnly(true);
    pCreatureOptions = Put<TPanel>(gbOptions, this, "pCreatureOptions", 6, 80, 286, 78, kTagNone);
    pCreatureOptions->SetCaption(u"");
    cbDropable = Put<TCheckBox>(pCreatureOptions, this, "cbDropable", 4, 4, 200, 17, kTagDropable);
    cbDropable->SetCaption(u"Dropable");
    cbPickpocketable = Put<TCheckBox>(pCreatureOptions, this, "cbPickpocketable", 4, 26, 200, 17, kTagPickpocketable);
    cbPickpocketable->SetCaption(u"Pickpocketable");
    pStoreOptions = Put<TPanel>(gbOptions, this, "pStoreOptions", 6, 80, 286, 78, kTagNone);
    pStoreOptions->SetCaption(u"");
    cbInfinite = Put<TCheckBox>(pStoreOptions, this, "cbInfinite", 4, 2, 200, 17, kTagInfinite);
    cbInfinite->SetCaption(u"Infinite");
    lSell = label(pStoreOptions, "lSell", u"Sell price:", 4, 22, 140, kTagSell);
    lSellValue = label(pStoreOptions, "lSellValue", u"0", 150, 22, 90, kTagNone);
    lSellgp = label(pStoreOptions, "lSellgp", u"gp", 244, 22, 30, kTagNone);
    lBuy = label(pStoreOptions, "lBuy", u"Buy price:", 4, 40, 140, kTagBuy);
    lBuyValue = label(pStoreOptions, "lBuyValue", u"1", 150, 40, 90, kTagNone);
    lBuygp = label(pStoreOptions, "lBuygp", u"gp", 244, 40, 30, kTagNone);
    lBMBuy = label(pStoreOptions, "lBMBuy", u"Black market buy price:", 4, 58, 140, kTagBMBuy);
    lBMBuyValue = label(pStoreOptions, "lBMBuyValue", u"1", 150, 58, 90, kTagNone);
    lBMgp = label(pStoreOptions, "lBMgp", u"gp", 244, 58, 30, kTagNone);
    // One handler serves the three boxes and finds the flag from the sender.
    for (TCheckBox* box : {cbDropable, cbPickpocketable, cbInfinite})
        box->OnClick = [this](TObject* s) { cbFlagClick(s); };

    pBottom = Put<TPanel>(this, this, "pBottom", 0, 512 + kListRoom, 620, 48, kTagNone);
    pBottom->SetCaption(u"");
    pTrash = Put<TPanel>(pBottom, this, "pTrash", 4, 4, 40, 40, kTagNone);
    pTrash->SetCaption(u"");
    imTrash = Put<TImage>(pTrash, this, "imTrash", 4, 4, 32, 32, kTagTrash);
    DrawTrashPicture(imTrash);
    imTrash->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& accept) {
        imTrashDragOver(s, src, x, y, st, accept);
    };
    imTrash->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { imTrashDragDrop(s, src, x, y); };
    mbOk = Put<TButton>(pBottom, this, "mbOk", 452, 12, 75, 25, kTagOk);
    mbOk->SetCaption(u"OK");
    mbOk->OnClick = [this](TObject* s) { mbOkClick(s); };
    mbCancel = Put<TButton>(pBottom, this, "mbCancel", 536, 12, 75, 25, kTagCancel);
    mbCancel->SetCaption(u"Cancel");
    mbCancel->SetModalResult(mrCancel);
    mbCancel->SetCancel(true);

    pmInventory = new TPopupMenu(this);
    pmInventory->SetName("pmInventory");
    pmInventory->OnPopup = [this](TObject* s) { pmInventoryPopup(s); };
    auto item = [this](const char* name, const char16_t* caption, int tag) {
        auto* menuItem = new TMenuItem(this);
        menuItem->SetName(name);
        menuItem->SetCaption(caption);
        menuItem->SetTag(tag);
        // Both menu items share this handler, which compares the sender with miCopy to learn
        // whether a copy is wanted.
        menuItem->OnClick = [this](TObject* s) { miEditClick(s); };
        pmInventory->Items()->Add(menuItem);
        return menuItem;
    };
    miEdit = item("miEdit", u"&Edit", kTagEdit);
    miCopy = item("miCopy", u"Edit &Copy", kTagCopy);
}

void TdlgInventory::Localize() { LocalizeControls(this, kTexts); }

// Hides what the kind does not use and gives the room to the lists. It relies on the controls made
// by MakeControls and runs before the first selection, so that the grids have their final size and
// page by then.
void TdlgInventory::ApplyLayout() {
    TTabSheet* storeTabs[] = {tsArmor, tsWeapon, tsPotions, tsRings, tsMisc};
    switch (FKind) {
        case kCreature:
            pStoreOptions->Hide();
            pCreatureOptions->Show();
            for (TTabSheet* tab : storeTabs) tab->SetTabVisible(false);
            // Only creatures show slots, and DrawSlot returns early for the other kinds, so the
            // names of the empty pictures are needed here alone.
            for (int slot = 0; slot < kShownSlots; ++slot) FEmptyPictures[slot] = CExoString(kSlots[slot].emptyPicture);
            pcContents->SetActivePage(tsContents);
            break;
        case kStore:
            tsContents->SetTabVisible(false);
            pgInventory->Hide();
            pCreatureOptions->Hide();
            pStoreOptions->Show();
            pcContents->SetActivePage(tsArmor);
            // The pages take the room of the equipment.
            pcContents->SetBounds(4, 4, 302, 504 + kListRoom);
            // The grids keep the 30 pixels of difference to the page control that MakeControls
            // gave them: 104 against 134 there, 474 against 504 here, before kListRoom is added to
            // both.
            for (TDrawGrid* grid : {dgArmor, dgWeapons, dgPotions, dgRings, dgMisc}) grid->SetHeight(474 + kListRoom);
            break;
        // Any kind other than a creature or a store gets the backpack alone, without equipment or
        // options.
        default:
            pgInventory->Hide();
            pOptions->Hide();
            for (TTabSheet* tab : storeTabs) tab->SetTabVisible(false);
            pcContents->SetActivePage(tsContents);
            pcContents->SetBounds(4, 4, 302, 504 + kListRoom);
            dgBackpack->SetHeight(474 + kListRoom);
            break;
    }
}

void TdlgInventory::SetupGrid(TDrawGrid* grid, InventoryEntryList* list) {
    grid->SetColWidths(0, kIconColumnWidth);
    // The name column leaves room for the vertical scroll bar, so the icons never scroll away.
    grid->SetColWidths(1, grid->Width() - kIconColumnWidth - 5 - kScrollBarRoom);
    // There is one row more than entries, so the grid has a row even for an empty or missing list,
    // and that last row stands for "nothing selected". Code that turns a row into an entry
    // therefore has to check it against the list's size.
    grid->SetRowCount(static_cast<int>(list ? list->size() : 0) + 1);
    grid->SetRow(0);
}

void TdlgInventory::SyncRows(TDrawGrid* grid) {
    // To be called after each change to the length of a list. It keeps the extra empty row and
    // repaints, because the rows after an insertion or removal now show other entries.
    const InventoryEntryList* list = GridList(grid);
    grid->SetRowCount(static_cast<int>(list ? list->size() : 0) + 1);
    grid->Invalidate();
}

// The order of the cases is that of the store's pages; GridList uses it in the other direction. A
// number outside 0 to 4 falls back to the backpack, so callers check for a negative page first.
TDrawGrid* TdlgInventory::PageGrid(int page) const {
    switch (page) {
        case 0: return dgArmor;
        case 1: return dgWeapons;
        case 2: return dgPotions;
        case 3: return dgRings;
        case 4: return dgMisc;
        default: return dgBackpack;
    }
}

// Finds the working list behind a grid. The result is null when the form has no matching copy, for
// example for the backpack of a store, and belongs to the working container, so it must not be
// freed.
InventoryEntryList* TdlgInventory::GridList(TDrawGrid* grid) const {
    if (grid == dgBackpack) return FWork ? FWork->Items.get() : nullptr;
    if (!FWorkStore) return nullptr;
    for (int page = 0; page < TKRStore::kPageCount; ++page)
        if (PageGrid(page) == grid) {
            TKRContainer* container = FWorkStore->Page(page);
            return container ? container->Items.get() : nullptr;
        }
    return nullptr;
}

// Returns -1 for a control that is not a slot image. The drag handlers depend on this, since they
// pass any drag source here to find out whether it came from a slot.
int TdlgInventory::SlotOfImage(TObject* control) const {
    for (int slot = 0; slot < kShownSlots; ++slot)
        if (FSlotImages[slot] == control) return slot;
    return -1;
}

void TdlgInventory::DrawSlot(int slot) {
    if (slot < 0 || slot >= kShownSlots || FKind != kCreature) return;
    TImage* image = FSlotImages[slot];
    const KRInventoryObjectRef* entry = FRules->SlotEntry(slot);
    if (entry != nullptr) {
        const TKRItem* item = FRules->ItemOf(entry);
        // An entry without an item keeps the picture shown.
        if (item == nullptr) return;
        TBitmap icon;
        // When no icon can be composed the picture is set to 0 by 0, so that the icon of the
        // former item does not stay in the slot.
        if (ComposeItemIcon(*item, &icon, FGender)) image->Picture().Bitmap().Assign(icon);
        else image->Picture().Bitmap().SetSize(0, 0);
    } else {
        // The empty picture goes through a memory stream: it is converted from TGA to BMP there
        // and loaded from it into the image.
        plat::rtl::TMemoryStream stream;
        if (ComposeBMPFromTGA(&stream, 0, 0, FEmptyPictures[slot])) LoadBitmapFromStream(&stream, &image->Picture().Bitmap());
        else image->Picture().Bitmap().SetSize(0, 0);
    }
    image->Picture().Changed();
    image->Invalidate();
}

void TdlgInventory::FormShow(TObject*) { RecreateHelpWindow(); }

void TdlgInventory::Warn(uint32_t strRef) {
    // Shows a talk-table text under the common warning caption, with OK as the only button, so
    // there is no result to return.
    ShowMessageBox(this, GetTlkString(strRef).Text(), GetTlkString(kWarningCaption).Text(), MB_OK | MB_ICONWARNING, nullptr);
}

bool TdlgInventory::Ask(const CExoString& question) {
    // Closing the box in another way than by Yes counts as No.
    return ShowMessageBox(this, question.Text(), GetTlkString(kQuestionCaption).Text(), MB_YESNO | MB_ICONQUESTION,
                          nullptr) == IDYES;
}

// ----- Selection and flags

void TdlgInventory::SelectEntry(KRInventoryObjectRef* entry, int slot) {
    // Set before the boxes below are changed. Should changing a box run cbFlagClick, the flag is
    // then written to the new entry, not to the one selected before, and with a null entry nothing
    // is written.
    FSelected = entry;
    // A slot's selection is headed by the slot's name, so that the designer knows which slot the
    // keyboard is on also while it is empty.
    lSelected->SetCaption(slot >= 0 && slot < kShownSlots ? ShortHint(*FSlotImages[slot]) + u":" : FSelectedCaption);
    const TKRItem* item = FRules->ItemOf(entry);
    if (entry == nullptr) {
        meSelectedName->SetText(UString());
        if (FKind == kCreature) {
            cbDropable->SetChecked(false);
            cbPickpocketable->SetChecked(false);
            cbDropable->SetEnabled(false);
            cbPickpocketable->SetEnabled(false);
        } else if (FKind == kStore) {
            cbInfinite->SetChecked(false);
            cbInfinite->SetEnabled(false);
            ShowStorePrices(nullptr);
        }
        return;
    }
    meSelectedName->SetText(ItemName(item));
    if (FKind == kCreature) {
        // Items in natural slots cannot be made dropable or pickpocketable, so both boxes are
        // locked for them. A list entry arrives with slot -1.
        const bool natural = IsNaturalSlot(slot);
        cbDropable->SetEnabled(!natural);
        cbPickpocketable->SetEnabled(!natural);
        // For this base item the flag is not a choice: selecting the entry sets it in the working
        // copy and locks the box, so the checked state shown below agrees with what OK will write.
        if (item && item->BaseItem == kAlwaysDropableBaseItem) {
            entry->flags |= kInventoryDropable;
            cbDropable->SetEnabled(false);
        }
        cbDropable->SetChecked((entry->flags & kInventoryDropable) != 0);
        cbPickpocketable->SetChecked((entry->flags & kInventoryPickpocketable) != 0);
    } else if (FKind == kStore) {
        cbInfinite->SetEnabled(true);
        cbInfinite->SetChecked((entry->flags & kInventoryInfinite) != 0);
        ShowStorePrices(entry);
    }
}

void TdlgInventory::cbFlagClick(TObject* sender) {
    // With nothing selected there is no entry to take the flag, as when SelectEntry has just reset
    // the boxes.
    if (FSelected == nullptr) return;
    auto* box = static_cast<TCheckBox*>(sender);
    const uint8_t bit = box == cbDropable ? kInventoryDropable
                        : box == cbPickpocketable ? kInventoryPickpocketable
                                                  : kInventoryInfinite;
    // Copies the state of the box into the bit instead of toggling it, so running this twice for
    // one change does no harm. The other bits of the flags stay as they are.
    if (box->Checked()) FSelected->flags |= bit;
    else FSelected->flags &= static_cast<uint8_t>(~bit);
}

void TdlgInventory::ShowStorePrices(KRInventoryObjectRef* entry) {
    if (!FWorkStore) return;
    TKRItem* item = FRules->ItemOf(entry);
    const bool plot = item && item->Plot != 0;
    // A plot item is not priced by its cost: the cost goes in as 0 and the plot flag is passed on,
    // leaving the result to ComputeStorePrices. The same 0 is used when no item is selected.
    const int32_t cost = item && !plot ? item->CalculateCost() : 0;
    const StorePrices prices = ComputeStorePrices(*FWorkStore, item != nullptr, cost, plot);
    // The title, the value and the unit are greyed together when the store has no black market
    // price to show.
    for (TLabel* l : {lBMBuy, lBMBuyValue, lBMgp}) l->SetEnabled(prices.blackMarketEnabled);
    lSellValue->SetCaption(Decimal(prices.sell));
    lBuyValue->SetCaption(Decimal(prices.buy));
    lBMBuyValue->SetCaption(Decimal(prices.blackMarket));
}

// ----- Grids

void TdlgInventory::dgDrawCell(TObject* sender, int column, int row, TRect rect, TGridDrawState) {
    auto* grid = static_cast<TDrawGrid*>(sender);
    const InventoryEntryList* list = GridList(grid);
    TCanvas& canvas = grid->Canvas();
    const bool current = row == grid->Row();
    // The current row is drawn in the highlight colour only while the grid has the focus, and in a
    // paler one otherwise. The background is filled before the checks below, so the empty last row
    // is painted too.
    canvas.Brush().Color = current ? (grid->Focused() ? clHighlight : clInactiveBorder) : clWindow;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(rect);
    if (list == nullptr || row < 0 || row >= static_cast<int>(list->size())) {
        // A row that showed a tall item may have become the empty row after a removal, so its
        // height goes back to the default. It is set only if it differs, to avoid changing the
        // layout at each paint.
        if (row >= 0 && grid->RowHeights(row) != grid->DefaultRowHeight())
            grid->SetRowHeights(row, grid->DefaultRowHeight());
        return;
    }
    const TKRItem* item = FRules->ItemOf((*list)[row].get());
    if (item == nullptr) return;
    const CKRBaseItem* base = EquipmentRules::BaseItemRow(item->BaseItem);
    // A missing base item or a size of 0 counts as one square, so the row does not shrink to
    // nothing.
    const int slotWidth = base && base->InvSlotWidth ? base->InvSlotWidth : 1;
    const int slotHeight = base && base->InvSlotHeight ? base->InvSlotHeight : 1;
    // A square is 32 pixels high and the icon gets 5 above and below: an item three squares high
    // needs 3 * 32 + 10 = 106. Heights are set here, while drawing, so a row gets its size when it
    // is first painted.
    const int height = slotHeight * 32 + 10;
    if (grid->RowHeights(row) != height) grid->SetRowHeights(row, height);
    if (column == 1) {
        const UString text = ItemName(item);
        canvas.Font().SetColor(current && grid->Focused() ? clHighlightText : clWindowText);
        canvas.Brush().Style = bsClear;
        canvas.TextOut(rect.Left + 5, rect.Top + (rect.Bottom - rect.Top - canvas.TextHeight(text)) / 2, text);
        return;
    }
    TBitmap icon;
    if (ComposeItemIcon(*item, &icon, FGender))
        canvas.Draw(rect.Left + (rect.Right - rect.Left) / 2 - slotWidth * 16, rect.Top + 5, icon);
}

void TdlgInventory::dgBackpackSelectCell(TObject* sender, int, int row, bool&) {
    InventoryEntryList* list = GridList(static_cast<TDrawGrid*>(sender));
    // The empty last row selects nothing, and that also disables the option boxes. The slot is -1
    // as the entry comes from a list.
    SelectEntry(list && row >= 0 && row < static_cast<int>(list->size()) ? (*list)[row].get() : nullptr, -1);
}

void TdlgInventory::pcContentsChange(TObject*) {
    TTabSheet* page = pcContents->ActivePage();
    // This handler is there for the store pages. Each page's grid remembers its row, so after a
    // change of page the selection has to follow the row of the grid now visible, or the options
    // would go on changing an entry on a hidden page.
    if (page == tsContents || page == nullptr) return;
    for (int p = 0; p < TKRStore::kPageCount; ++p) {
        TDrawGrid* grid = PageGrid(p);
        if (grid->Parent() != page) continue;
        InventoryEntryList* list = GridList(grid);
        const int row = grid->Row();
        SelectEntry(list && row >= 0 && row < static_cast<int>(list->size()) ? (*list)[row].get() : nullptr, -1);
    }
}

void TdlgInventory::dgBackpackMouseDown(TObject* sender, TMouseButton button, TShiftState, int x, int y) {
    auto* grid = static_cast<TDrawGrid*>(sender);
    int column = 0, row = 0;
    if (!grid->MouseToCell(x, y, column, row)) return;
    // The row is moved before the drag begins, because the drop targets do not get the dragged
    // entry: they read the current row of the source grid.
    grid->SetRow(row);
    InventoryEntryList* list = GridList(grid);
    KRInventoryObjectRef* entry = list && row < static_cast<int>(list->size()) ? (*list)[row].get() : nullptr;
    SelectEntry(entry, -1);
    if (button == mbLeft) {
        grid->BeginDrag(false);
    } else if (button == mbRight) {
        EditEntry(grid, list, entry);
        // The editor may have changed the item and with it the cost, so the prices are worked out
        // again.
        if (FKind == kStore) ShowStorePrices(FSelected);
    }
}

const PaletteData* TdlgInventory::SelectedBlueprint(TObject* source) const {
    // Doubles as the test for a drag from a palette: another source gives null, and so does a
    // category node, which has no record. The record stays owned by FRecords.
    if (source != tvItems && source != tvCustomItems) return nullptr;
    const TTreeNode* node = static_cast<TTreeView*>(source)->Selected();
    return node ? static_cast<const PaletteData*>(node->Data()) : nullptr;
}

int32_t TdlgInventory::BlueprintBaseItem(const PaletteData* record) const {
    if (record == nullptr) return -1;
    TKRItemTemplate blueprint;
    const CExoString name = record->ResRef.CopyToString();
    // The blueprint is loaded from its resource at each call, also while dragging, because the
    // palette record is not asked for the base item. -1 stands for "no record" and for "not
    // loadable".
    if (!blueprint.Load(name.Text(), record->ResourceType)) return -1;
    return blueprint.BaseItem;
}

void TdlgInventory::dgBackpackDragOver(TObject*, TObject* source, int, int, TDragState, bool& accept) {
    // Three sources can be accepted: a blueprint whose base item suits the grid, a backpack row
    // that holds an item, and a filled slot that is not natural. The empty last row is refused,
    // since it has nothing to drag.
    accept = false;
    if (const PaletteData* record = SelectedBlueprint(source)) {
        accept = GridAcceptsBaseItem(BlueprintBaseItem(record));
    } else if (source == dgBackpack) {
        const InventoryEntryList* list = GridList(dgBackpack);
        accept = list && dgBackpack->Row() < static_cast<int>(list->size());
    } else {
        const int slot = SlotOfImage(source);
        accept = slot >= 0 && !IsNaturalSlot(slot) && FRules->SlotEntry(slot) != nullptr;
    }
}

// Loads the blueprint and adds it in the shape the form works with: an instance of its own in an
// instance form, or just the resref in a blueprint form. A blueprint that does not load returns
// false silently; the warning is for an item the container refuses.
bool TdlgInventory::AddToList(TKRContainer& target, const PaletteData* record) {
    TKRItemTemplate blueprint;
    const CExoString name = record->ResRef.CopyToString();
    if (!blueprint.Load(name.Text(), record->ResourceType)) return false;
    bool added = false;
    if (FInstanceForm) {
        auto* item = new TKRItemInstance(nullptr, &blueprint);
        added = target.AddItemInstance(item);
        // A refused instance was not taken over by the list, so it is freed here. One that was
        // added belongs to the list.
        if (!added) delete item;
    } else {
        added = target.AddItemByResRef(std::make_unique<CResRef>(record->ResRef));
    }
    if (!added) Warn(kNoRoomText);
    return added;
}

void TdlgInventory::AddFromPalette(const PaletteData* record) {
    if (record == nullptr) return;
    TDrawGrid* grid = dgBackpack;
    TKRContainer* target = FWork.get();
    if (FKind == kStore) {
        TKRItemTemplate blueprint;
        const CExoString name = record->ResRef.CopyToString();
        if (!FWorkStore || !blueprint.Load(name.Text(), record->ResourceType)) return;
        const CKRBaseItem* base = EquipmentRules::BaseItemRow(blueprint.BaseItem);
        // In a store the base item's panel decides the page, not the page that is open. The page
        // is then brought to the front so that the new row is seen. An item without a page is not
        // added.
        const int page = base ? StorePageOfPanel(base->StorePanel) : -1;
        if (page < 0) return;
        grid = PageGrid(page);
        target = FWorkStore->Page(page);
        pcContents->SetActivePage(static_cast<TTabSheet*>(grid->Parent()));
    }
    if (target == nullptr || !target->Items || !AddToList(*target, record)) return;
    // With three entries after the addition, the grid gets four rows and row 2 becomes current,
    // which is the new entry, since additions go to the end of the list.
    grid->SetRowCount(static_cast<int>(target->Items->size()) + 1);
    grid->SetRow(static_cast<int>(target->Items->size()) - 1);
    SelectEntry(target->Items->back().get(), -1);
    grid->Invalidate();
}

void TdlgInventory::dgBackpackDragDrop(TObject*, TObject* source, int, int) {
    if (const PaletteData* record = SelectedBlueprint(source)) {
        // The test made while dragging is repeated here, as the drop does not rely on an earlier
        // answer.
        if (GridAcceptsBaseItem(BlueprintBaseItem(record))) AddFromPalette(record);
        return;
    }
    const int slot = SlotOfImage(source);
    // A backpack row dropped on the backpack gives slot -1 and so stays where it is.
    if (slot >= 0 && FKind == kCreature) UnequipToBackpack(slot);
}

void TdlgInventory::tvItemsDblClick(TObject* sender) {
    const PaletteData* record = SelectedBlueprint(sender);
    if (record && GridAcceptsBaseItem(BlueprintBaseItem(record))) AddFromPalette(record);
}

void TdlgInventory::RemoveAtRow(TDrawGrid* grid) {
    InventoryEntryList* list = GridList(grid);
    const int row = grid->Row();
    if (list == nullptr || row < 0 || row >= static_cast<int>(list->size())) return;
    // Cleared before the erase frees the entry, because redrawing and selecting could otherwise
    // meet a pointer to freed memory.
    if (FSelected == (*list)[row].get()) FSelected = nullptr;
    list->erase(list->begin() + row);
    SyncRows(grid);
    // The same row now holds the entry that followed: after removing row 1 of four, the former row
    // 2 is selected. Removing the last entry lands on the empty row and selects nothing.
    SelectEntry(row < static_cast<int>(list->size()) ? (*list)[row].get() : nullptr, -1);
}

void TdlgInventory::dgBackpackKeyDown(TObject* sender, uint16_t& key, TShiftState shift) {
    if (key == VK_DELETE) {
        RemoveAtRow(static_cast<TDrawGrid*>(sender));
    } else if (key == VK_RETURN && shift == 0 && sender == dgBackpack && FKind == kCreature) {
        // The list's default action, as a double click: the item goes to its slot.
        key = 0;
        // Unlike the mouse, the keyboard starts no drag, so the item can be equipped at once.
        EquipBackpackRow();
    } else if ((key == 'I' || key == 'i') && cbInfinite->Enabled() && FKind == kStore && FSelected) {
        cbInfinite->SetChecked(!cbInfinite->Checked());
        // Writes the new state into the entry. If SetChecked has already run the handler, this
        // repeats the same write without effect.
        cbFlagClick(cbInfinite);
    }
}

void TdlgInventory::imTrashDragOver(TObject*, TObject* source, int, int, TDragState, bool& accept) {
    // Palette blueprints are refused: the trash removes entries from the inventory and does not
    // delete blueprints.
    accept = source != tvItems && source != tvCustomItems;
}

void TdlgInventory::imTrashDragDrop(TObject*, TObject* source, int, int) {
    // The source is a grid or a slot image. A grid removes its current row, which the mouse-down
    // handler set to the row being dragged.
    if (auto* grid = dynamic_cast<TDrawGrid*>(source); grid && GridList(grid)) {
        RemoveAtRow(grid);
        return;
    }
    const int slot = SlotOfImage(source);
    if (slot < 0) return;
    // The entry taken out is owned by this local and freed when the method ends, so the selection
    // is cleared before that.
    std::unique_ptr<KRInventoryObjectRef> removed = FRules->TakeFromSlot(slot);
    if (removed && FSelected == removed.get()) FSelected = nullptr;
    SelectEntry(nullptr, -1);
}

std::unique_ptr<KRInventoryObjectRef> TdlgInventory::TakeFromBackpack(int row) {
    InventoryEntryList* list = FWork ? FWork->Items.get() : nullptr;
    if (list == nullptr || row < 0 || row >= static_cast<int>(list->size())) return nullptr;
    // Ownership is moved out first, so erasing the list element, now null, does not free the
    // entry. The caller has to put the entry somewhere, or it is freed.
    std::unique_ptr<KRInventoryObjectRef> entry = std::move((*list)[row]);
    list->erase(list->begin() + row);
    if (FSelected == entry.get()) FSelected = nullptr;
    SyncRows(dgBackpack);
    return entry;
}

// ----- Equipment

void TdlgInventory::AfterEquip(int slot) {
    // The selection follows the item into its slot. The slot passed in should be the one the rules
    // really used, not the one asked for, as the two can differ.
    SelectEntry(FRules->SlotEntry(slot), slot);
    pgInventory->SetFocus();
}

// Makes a new entry for the slot and leaves the palette as it is. As in AddToList, an instance
// form stores an item of its own and a blueprint form stores the resref.
void TdlgInventory::EquipFromPalette(const PaletteData* record, int slot) {
    TKRItemTemplate blueprint;
    const CExoString name = record->ResRef.CopyToString();
    if (!blueprint.Load(name.Text(), record->ResourceType)) return;
    auto entry = std::make_unique<KRInventoryObjectRef>();
    if (FInstanceForm) entry->Instance = std::make_unique<TKRItemInstance>(nullptr, &blueprint);
    else entry->ResRef = std::make_unique<CResRef>(record->ResRef);
    // Equip may report another slot than the one asked for, so the selection uses this value.
    int placed = slot;
    // A refused entry is freed with `entry`.
    if (FRules->Equip(entry, slot, &placed)) AfterEquip(placed);
}

void TdlgInventory::EquipFromBackpack(int row, int slot) {
    InventoryEntryList* list = FWork ? FWork->Items.get() : nullptr;
    if (list == nullptr || row < 0 || row >= static_cast<int>(list->size())) return;
    // Checked before the entry is taken out, so an item that does not fit leaves the backpack and
    // its selection untouched.
    if (!SlotAccepts(slot, FRules->BaseItemOf((*list)[row].get()))) return;
    std::unique_ptr<KRInventoryObjectRef> entry = TakeFromBackpack(row);
    int placed = slot;
    if (FRules->Equip(entry, slot, &placed)) {
        AfterEquip(placed);
        return;
    }
    // Equip has refused and `entry` still owns the item, so it goes back to its old place: taking
    // b from a, b, c leaves a, c, and inserting at 1 restores a, b, c. Without this the item would
    // be lost when `entry` is destroyed.
    list->insert(list->begin() + row, std::move(entry));
    SyncRows(dgBackpack);
}

void TdlgInventory::UnequipToBackpack(int slot) {
    if (FRules->SlotEntry(slot) == nullptr || !FWork || !FWork->Items) return;
    // Unequip appends to the backpack, so the old size is the index of the item that arrives: with
    // four entries before, it is at index 4. If Unequip ever inserted elsewhere, the wrong row
    // would be selected.
    const int before = static_cast<int>(FWork->Items->size());
    if (!FRules->Unequip(slot)) return;
    SyncRows(dgBackpack);
    dgBackpack->SetRow(before);
    SelectEntry((*FWork->Items)[before].get(), -1);
}

void TdlgInventory::imEquippedMouseDown(TObject* sender, TMouseButton button, TShiftState, int, int) {
    const int slot = SlotOfImage(sender);
    if (slot < 0) return;
    KRInventoryObjectRef* entry = FRules->SlotEntry(slot);
    // Also done for an empty slot, so that the caption names the slot that was clicked.
    SelectEntry(entry, slot);
    pgInventory->SetFocus();
    if (button == mbRight) {
        // No grid is passed, so EditEntry has no rows to update. The slot is redrawn here instead,
        // as the edit may have changed the icon.
        EditEntry(nullptr, FWork ? FWork->Equipment.get() : nullptr, entry);
        DrawSlot(slot);
    } else if (button == mbLeft && entry != nullptr) {
        static_cast<TImage*>(sender)->BeginDrag(false);
    }
}

void TdlgInventory::imEquippedDragOver(TObject* sender, TObject* source, int, int, TDragState, bool& accept) {
    const int slot = SlotOfImage(sender);
    // Stays null if the source is unknown or holds no item. The branches only find the base item
    // of what is dragged; SlotAccepts makes the decision for all sources.
    const CKRBaseItem* base = nullptr;
    if (const PaletteData* record = SelectedBlueprint(source)) {
        base = EquipmentRules::BaseItemRow(BlueprintBaseItem(record));
    } else if (source == dgBackpack) {
        const InventoryEntryList* list = GridList(dgBackpack);
        const int row = dgBackpack->Row();
        if (list && row >= 0 && row < static_cast<int>(list->size())) base = FRules->BaseItemOf((*list)[row].get());
    } else if (const int from = SlotOfImage(source); from >= 0) {
        base = FRules->BaseItemOf(FRules->SlotEntry(from));
    }
    accept = SlotAccepts(slot, base);
}

// The source decides how the item gets to the slot: a blueprint becomes a new entry, a backpack
// row is moved out of its list and another slot's entry is moved or exchanged by the rules.
void TdlgInventory::imEquippedDragDrop(TObject* sender, TObject* source, int, int) {
    const int slot = SlotOfImage(sender);
    if (slot < 0) return;
    if (const PaletteData* record = SelectedBlueprint(source)) {
        EquipFromPalette(record, slot);
    } else if (source == dgBackpack) {
        EquipFromBackpack(dgBackpack->Row(), slot);
    } else if (const int from = SlotOfImage(source); from >= 0) {
        // An item dropped on the left hand can end up in the right one. If the left hand is still
        // empty after a successful move, the right hand is selected; for other slots the target
        // itself is.
        if (FRules->MoveBetweenSlots(from, slot))
            AfterEquip(FRules->SlotEntry(slot) || slot != kLeftHand ? slot : kRightHand);
    }
}

void TdlgInventory::imEquippedDblClick(TObject* sender) {
    const int slot = SlotOfImage(sender);
    if (slot < 0 || IsNaturalSlot(slot) || FKind == kStore) return;
    UnequipToBackpack(slot);
}

// Only notes the double click. The work is done when the button is released, because the
// mouse-down handler begins a drag on this grid and equipping takes the row away.
void TdlgInventory::dgBackpackDblClick(TObject*) { FPendingDblClick = true; }

void TdlgInventory::dgBackpackMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    if (!FPendingDblClick) return;
    // Reset before equipping, so that one double click equips once, whatever happens during the
    // call.
    FPendingDblClick = false;
    EquipBackpackRow();
}

void TdlgInventory::EquipBackpackRow() {
    if (!FWork || !FWork->Equipment || !FWork->Items) return;
    const int row = dgBackpack->Row();
    if (row < 0 || row >= static_cast<int>(FWork->Items->size())) return;
    // The rules pick the slot from the item's base item and from which slots are filled, which the
    // callback tells them. A negative result means that no slot suits, and the item stays in the
    // backpack.
    const int target = AutoEquipTarget(FRules->BaseItemOf((*FWork->Items)[row].get()),
                                       [this](int slot) { return FRules->SlotEntry(slot) != nullptr; });
    if (target >= 0) EquipFromBackpack(row, target);
}

// ----- Editing entries and palette blueprints

void TdlgInventory::RestartOwnerIdle() {
    // Called after an item editor has closed. The editor was given the viewer's render context, so
    // that is made current for the viewer again before the owner's idle handler is put back.
    if (g_pItemDialogHost) g_pItemDialogHost->MakeViewerContextCurrent();
    RestoreOwnerIdleHandler(Owner());
}

void TdlgInventory::EditEntry(TDrawGrid* grid, InventoryEntryList* list, KRInventoryObjectRef* entry) {
    // In a blueprint form the entries are mere references, so there is no item to edit here. The
    // user is told so, and the blueprint is selected in the palette, where it can be edited.
    if (!FInstanceForm) {
        ShowMessageBox(this, GetTlkString(kBlueprintEditText).Text(), GetTlkString(kBlueprintEditCaption).Text(),
                       MB_OK | MB_ICONWARNING, nullptr);
        if (entry && entry->ResRef) LocateBlueprint(*entry->ResRef);
        return;
    }
    if (entry == nullptr || !entry->Instance) return;
    // Remembers the length of the list so that entries added while the editor is open can be told
    // from the older ones.
    const size_t opened = list ? list->size() : 0;
    void* context = g_pItemDialogHost ? g_pItemDialogHost->ViewerRenderContext() : nullptr;
    auto* editor = new TdlgItemEdit(this, entry->Instance.get(), context, false);
    editor->SetInstanceMode(true);
    editor->SetFolder(WorkFolder());
    editor->DisableComments();
    const int result = editor->ShowModal();
    delete editor;
    if (grid != nullptr && list != nullptr) {
        if (result != mrOk)
            while (list->size() > opened) {
                if (FSelected == list->back().get()) FSelected = nullptr;
                list->pop_back();
            }
        SyncRows(grid);
    }
    RestartOwnerIdle();
}

void TdlgInventory::LocateBlueprint(const CResRef& resRef) {
    // The custom palette is searched first, so it wins if both hold the resref. Without a match,
    // the page and the selection stay as they are.
    for (TTreeView* tree : {tvCustomItems, tvItems}) {
        for (int i = 0; i < tree->Items().Count(); ++i) {
            TTreeNode* node = tree->Items().Item(i);
            const auto* record = static_cast<const PaletteData*>(node->Data());
            if (record && record->ResRef == resRef) {
                pcPalettes->SetActivePage(tree == tvItems ? tsStandardPalette : tsCustomPalette);
                tree->SetSelected(node);
                return;
            }
        }
    }
}

void TdlgInventory::OwnNodeRecords(TTreeView* tree) {
    // Gives the tree its own copies of the records, as the copied nodes still point at those of
    // the host, which can change when a blueprint is edited. GetNext walks through all levels;
    // category nodes without a record are passed over.
    for (TTreeNode* node = tree->Items().GetFirstNode(); node; node = node->GetNext()) {
        const auto* shared = static_cast<const PaletteData*>(node->Data());
        if (shared == nullptr) continue;
        auto record = std::make_unique<PaletteData>(*shared);
        node->SetData(record.get());
        // The address given to the node stays valid here: moving the unique_ptr, or growing the
        // vector later, moves the pointer and not the record.
        FRecords.push_back(std::move(record));
    }
}

void TdlgInventory::CopyPalettes() {
    tvItems->Items().BeginUpdate();
    tvItems->Items().Clear();
    if (g_pItemDialogHost) g_pItemDialogHost->CopyPaletteTree(kResTypeUti, false, tvItems);
    // Has to follow each copy of a palette directly, before something reads the nodes.
    OwnNodeRecords(tvItems);
    tvItems->Items().EndUpdate();
    CopyCustomPalette();
}

// Separate from CopyPalettes because editing and creating blueprints change the custom palette,
// and only that one has to be read again. It replaces all nodes, so node pointers into this tree
// and its selection are lost; callers select again by index.
void TdlgInventory::CopyCustomPalette() {
    tvCustomItems->Items().BeginUpdate();
    tvCustomItems->Items().Clear();
    if (g_pItemDialogHost) g_pItemDialogHost->CopyPaletteTree(kResTypeUti, true, tvCustomItems);
    OwnNodeRecords(tvCustomItems);
    tvCustomItems->Items().EndUpdate();
}

TTreeView* TdlgInventory::ActivePaletteTree() const {
    return pcPalettes->ActivePage() == tsCustomPalette ? tvCustomItems : tvItems;
}

void TdlgInventory::tvItemsMouseDown(TObject* sender, TMouseButton button, TShiftState, int x, int y) {
    if (button != mbRight) return;
    auto* tree = static_cast<TTreeView*>(sender);
    // The selection is dropped first, so a right click beside the nodes leaves none selected and
    // opens no menu. A category is selected but gets no menu either.
    tree->SetSelected(nullptr);
    TTreeNode* node = tree->GetNodeAt(x, y);
    if (node == nullptr) return;
    tree->SetSelected(node);
    if (node->Data() == nullptr) return;
    // Set before Popup, because pmInventoryPopup reads it to decide which items to show.
    FPopupFromCustom = tree == tvCustomItems;
    pmInventory->SetPopupComponent(tree);
    const TPoint at = tree->ClientToScreen(TPoint{x, y});
    pmInventory->Popup(at.X, at.Y);
}

void TdlgInventory::pmInventoryPopup(TObject*) {
    miCopy->SetVisible(true);
    miCopy->SetEnabled(true);
    // Edit is offered for custom blueprints alone, while Copy is offered for both palettes. Both
    // need the host, which does the editing.
    miEdit->SetVisible(FPopupFromCustom && g_pItemDialogHost != nullptr);
    miEdit->SetEnabled(FPopupFromCustom && g_pItemDialogHost != nullptr);
    miCopy->SetVisible(g_pItemDialogHost != nullptr);
}

void TdlgInventory::miEditClick(TObject* sender) {
    TTreeView* tree = ActivePaletteTree();
    TTreeNode* node = tree->Selected();
    const auto* record = node ? static_cast<const PaletteData*>(node->Data()) : nullptr;
    if (record == nullptr || g_pItemDialogHost == nullptr) return;
    // The form can be open for the contents of a blueprint that is itself in the palette. That one
    // must not be opened a second time from here, so a warning is shown instead.
    if (FOwnResRef.GetLength() > 0 && record->ResRef == FOwnResRef) {
        Warn(kOwnBlueprintText);
        return;
    }
    // Worked out before the edit, because the node may no longer exist once the custom palette has
    // been copied again.
    const bool custom = tree == tvCustomItems;
    const int result =
        g_pItemDialogHost->EditPaletteBlueprint(kResTypeUti, custom ? 1 : 0, node->AbsoluteIndex(), sender == miCopy);
    // A blueprint copied from the standard palette is saved as a custom one, so that page is shown
    // after OK.
    if (result == mrOk && !custom) pcPalettes->SetActivePage(tsCustomPalette);
    CopyCustomPalette();
    // The host's index is used in the fresh copy, which has the same order. A negative index means
    // that the host has nothing selected.
    const int selected = g_pItemDialogHost->SelectedPaletteNode(kResTypeUti, true);
    if (TTreeNode* again = selected >= 0 ? tvCustomItems->Items().Item(selected) : nullptr)
        tvCustomItems->SetSelected(again);
    g_pItemDialogHost->RestoreIdleHandler();
}

void TdlgInventory::mbNewClick(TObject*) {
    auto* wizard = new TdlgItemWizard(this);
    if (wizard->ShowModal() == mrOk) {
        if (g_pItemDialogHost) {
            tvCustomItems->Items().BeginUpdate();
            // The host's palette is updated first and copied below, so the new blueprint shows up
            // in this form's tree as well.
            g_pItemDialogHost->UpdatePaletteBlueprint(wizard->GetResRef(), wizard->GetPaletteCategory(), kResTypeUti);
            tvCustomItems->Items().EndUpdate();
        }
        CopyCustomPalette();
        const int selected = g_pItemDialogHost ? g_pItemDialogHost->SelectedPaletteNode(kResTypeUti, true) : -1;
        if (selected >= 0) {
            pcPalettes->SetActivePage(tsCustomPalette);
            if (TTreeNode* node = tvCustomItems->Items().Item(selected)) tvCustomItems->SetSelected(node);
        }
        if (wizard->LaunchEditorChecked()) {
            void* context = g_pItemDialogHost ? g_pItemDialogHost->ViewerRenderContext() : nullptr;
            // This editor works on a blueprint, not on an entry: it gets no item, instance mode is
            // off, and the wizard's resref is passed through CheckResRef before the form is shown.
            auto* editor = new TdlgItemEdit(this, nullptr, context, false);
            editor->SetInstanceMode(false);
            editor->SetFolder(WorkFolder());
            CResRef name = wizard->GetResRef();
            editor->CheckResRef(name, true);
            editor->ShowModal();
            delete editor;
            RestartOwnerIdle();
        }
    }
    // Deleted last, because its resref, category and check box are still read after it has closed.
    delete wizard;
}

void TdlgInventory::mbOkClick(TObject*) {
    if (FWorkStore && FCallerStore) {
        for (int page = 0; page < TKRStore::kPageCount; ++page) {
            TKRContainer* mine = FWorkStore->Page(page);
            TKRContainer* theirs = FCallerStore->Page(page);
            // Assigned page by page, so the other fields of the caller's store are not written. A
            // page missing on either side is skipped.
            if (mine && theirs) theirs->Assign(*mine);
        }
    } else if (FWork && FCallerContainer) {
        // The whole container is assigned, equipment and backpack together, while the working copy
        // stays with this form and is freed with it.
        FCallerContainer->Assign(*FWork);
    }
    SetModalResult(mrOk);
}
