/*
 * Edits one placeable, either a placed instance in place or a working blueprint that is saved on
 * OK. The constructor fills the lists, chooses between instance, existing, copied and new
 * blueprint, and then shows the values through PlaceableToControls; ControlsToPlaceable carries
 * them back. Items go through WorkingContainer, a separate copy, so the inventory editor does not
 * touch the placeable itself. While loading_ is set, the click and change handlers that test it
 * ignore changes made by code, and treasureStandIn_ keeps a BodyBag value that the list cannot
 * show.
 */
#include "dialogs/dlgplaceableedit.h"

#include <cmath>
#include <string>

#include "dialogs/blueprintresref.h"
#include "dialogs/dialoghost.h"
#include "dialogs/frasituatedadvanced.h"
#include "dialogs/frasituatedbasic.h"
#include "dialogs/frasituatedscripts.h"
#include "dialogs/situatedframes_internal.h"
#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "palette/dlgpalettechooser.h"
#include "module/expansions.h"
#include "objects/container.h"
#include "objects/dialogs/instanceupdater.h"
#include "objects/gitfile.h"
#include "objects/iteminstance.h"
#include "objects/placeable.h"
#include "objects/placeableinstance.h"
#include "objects/placeabletemplate.h"
#include "panels/veyrapanel.h"
#include "services/helpwindow.h"
#include "services/krtoptions.h"
#include "services/localize.h"
#include "services/messagequeue.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

constexpr uint32_t kRefusalCaption = 63838;
constexpr uint32_t kMissingModelText = 67117;
// Half a turn about the vertical axis: the quaternion's angle is half the turn.
constexpr float kPreviewHalfAngle = 1.5707963705062866f;

// The localisation table by Tag.
enum Tag : int {
    kTagForm = 1, kTagOK, kTagCancel, kTagDefaults, kTagBasic, kTagDescription, kTagComments, kTagAdvanced,
    kTagEvents, kTagLock, kTagTrap, kTagTrapFlag, kTagTrapGroup, kTagUseable, kTagInventory, kTagStatic,
    kTagCategoryLabel, kTagCategoryButton, kTagTreasure, kTagInventoryButton,
};
// The rows must stay in the order of the enum, because a Tag is the row index: kTagDefaults is 4
// and picks 7255. A new tag needs its row at the same position, and row 0 stays a filler since
// tags start at 1.
const LocalizationEntry kPlaceableTable[] = {
    {-1, -1, -1},     {7691, -1, -1},   {5197, 7205, 7206}, {67, 7207, 7208}, {7255, -1, -1},
    {7119, -1, -1},   {7268, -1, -1},   {7094, -1, -1},     {7120, -1, -1},   {2302, -1, -1},
    {7682, -1, -1},   {1663, -1, -1},   {7684, -1, -1},     {7685, -1, -1},   {7687, -1, -1},
    {7688, -1, -1},   {63231, -1, -1},  {7210, -1, -1},     {7304, -1, 7113}, {61905, -1, -1},
    {7185, 7202, 7203},
};

}  // namespace

TdlgPlaceableEdit::TdlgPlaceableEdit(plat::rtl::TComponent* owner, int32_t containerForm, bool copyMode,
                                     TKRPlaceableInstance* instance, CResRef resRef, plat::gl::Context* shareContext)
    : TdlgSituatedEdit(owner, copyMode, resRef, shareContext), ContainerForm(containerForm) {
    SetName("dlgPlaceableEdit");
    SetCaption(u"Edit Placeables");
    SetTag(kTagForm);
    bOK->SetTag(kTagOK);
    bOK->SetModalResult(mrOk);
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    bCancel->SetTag(kTagCancel);
    bDefaults->SetTag(kTagDefaults);
    bDefaults->OnClick = [this](TObject* s) { bDefaultsClick(s); };
    tsBasic->SetTag(kTagBasic);
    tsDescription->SetTag(kTagDescription);
    tsComments->SetTag(kTagComments);
    tsAdvanced->SetTag(kTagAdvanced);
    tsEvents->SetTag(kTagEvents);
    tsLock->SetTag(kTagLock);
    tsTrap->SetTag(kTagTrap);
    xbTrapFlag->SetTag(kTagTrapFlag);
    gbTrap->SetTag(kTagTrapGroup);
    OnShow = [this](TObject* s) { FormShow(s); };

    bInventory = New<TButton>(this, pButtons, "bInventory");
    bInventory->SetTag(kTagInventoryButton);
    bInventory->SetCaption(u"Inventory...");
    bInventory->OnClick = [this](TObject* s) { bInventoryClick(s); };
    bInventory->SetBounds(8, 8, 100, 25);

    pPlaceableBasic = NewRow(this, tsBasic, "pPlaceableBasic", alBottom, 112);
    pPaletteCategory = NewRow(this, pPlaceableBasic, "pPaletteCategory", alTop, 34);
    lPaletteCategory = New<TLabel>(this, pPaletteCategory, "lPaletteCategory");
    lPaletteCategory->SetTag(kTagCategoryLabel);
    lPaletteCategory->SetCaption(u"Category");
    ePaletteCategory = New<TEdit>(this, pPaletteCategory, "ePaletteCategory");
    ePaletteCategory->SetTag(-1);
    ePaletteCategory->SetReadOnly(true);
    bPaletteCategory = New<TButton>(this, pPaletteCategory, "bPaletteCategory");
    bPaletteCategory->SetTag(kTagCategoryButton);
    bPaletteCategory->SetWidth(25);
    bPaletteCategory->SetFlowJoin(true);
    bPaletteCategory->OnClick = [this](TObject* s) { bPaletteCategoryClick(s); };
    xbUseable = New<TCheckBox>(this, pPlaceableBasic, "xbUseable");
    xbUseable->SetTag(kTagUseable);
    xbUseable->OnClick = [this](TObject* s) { xbUseableClick(s); };
    xbInventory = New<TCheckBox>(this, pPlaceableBasic, "xbInventory");
    xbInventory->SetTag(kTagInventory);
    xbInventory->OnClick = [this](TObject* s) { xbInventoryClick(s); };
    xbStatic = New<TCheckBox>(this, pPlaceableBasic, "xbStatic");
    xbStatic->SetTag(kTagStatic);
    xbStatic->OnClick = [this](TObject* s) { xbStaticClick(s); };

    pTreasurePile = NewRow(this, tsAdvanced, "pTreasurePile", alBottom, 36);
    lTreasurePile = New<TLabel>(this, pTreasurePile, "lTreasurePile");
    lTreasurePile->SetTag(kTagTreasure);
    lTreasurePile->SetCaption(u"Treasure Model");
    cbTreasurePile = New<TComboBox>(this, pTreasurePile, "cbTreasurePile");
    cbTreasurePile->SetTag(-1);
    cbTreasurePile->SetStyle(csDropDownList);
    // A choice by the designer turns the shown item into a real value, which ControlsToPlaceable
    // may then write. Selections made while loading do not count as a choice.
    cbTreasurePile->OnChange = [this](TObject*) {
        if (!loading_) treasureStandIn_ = false;
    };

    fraSituatedBasic1->cbAppearanceType->OnChange = [this](TObject* s) { fraSituatedBasic1cbAppearanceTypeChange(s); };
    fraSituatedAdvanced1->eTemplate->OnChange = [this](TObject* s) { fraSituatedAdvanced1eTemplateChange(s); };
    fraSituatedAdvanced1->bUpdateInstancesInArea->OnClick = [this](TObject* s) {
        fraSituatedAdvanced1bUpdateInstancesInAreaClick(s);
    };

    // Localisation, then the placeable's event rows.
    LocalizeControls(this, kPlaceableTable);
    InitFrames();
    fraSituatedScripts1->SetObjectKind(1);

    // Both lists must be filled before a placeable is added or shown, since selecting an
    // appearance or a treasure model looks for an item that is already there.
    LoadAppearances();
    LoadTreasures();

    WorkingContainer = std::make_unique<TKRContainer>(TKRContainer::kPlaceable, containerForm);
    AreaInstanceFile = nullptr;
    instancesUpdated_ = false;
    // Hidden unless the dialog edits an existing blueprint; instances, copies and new blueprints
    // leave it so.
    fraSituatedAdvanced1->bUpdateInstancesInArea->SetVisible(false);
    PaletteChooser = new TdlgPaletteChooser(this);
    PaletteChooser->LoadPalette(kPlaceablePalette);
    SetPaletteCategory(kNoCategory);

    // The instance is tested first, so a resref passed along with it is ignored. An instance has
    // no palette category to choose, which is why that row is hidden and bOKClick returns before
    // asking for one.
    if (instance != nullptr) {
        EditedInstance = instance;
        bOK->SetEnabled(true);
        pPaletteCategory->SetVisible(false);
        AddPlaceable(instance);
    } else if (resRef.IsSet()) {
        WorkingBlueprint = std::make_unique<TKRPlaceableTemplate>();
        char name[CResRef::kMaxLength + 1];
        resRef.CopyToBuffer(name);
        WorkingBlueprint->Load(name, -1);
        SetPaletteCategoryFromTemplate(*WorkingBlueprint);
        // A copy takes over the loaded values but gets a proposed resref of its own, set in both
        // the blueprint and the edit box, so that it does not start out under the name of its
        // source.
        if (CopyMode) {
            const CResRef proposed = blueprint_resref::CopyProposal(resRef.CopyToString(), kPlaceableType);
            WorkingBlueprint->TemplateResRef = proposed;
            blueprint_resref::OfferForEdit(fraSituatedAdvanced1->eTemplate, proposed);
        } else {
            fraSituatedAdvanced1->bUpdateInstancesInArea->SetVisible(true);
        }
        AddPlaceable(WorkingBlueprint.get());
    } else {
        // The defaults are put into the controls first and then written into the fresh blueprint
        // by ControlsToPlaceable. Without that write, the PlaceableToControls call below would
        // replace them with whatever the blueprint was constructed with.
        NewBlueprint = true;
        ResetToDefaults();
        WorkingBlueprint = std::make_unique<TKRPlaceableTemplate>();
        const CResRef proposed = blueprint_resref::NewProposal("PLACEABLE", kPlaceableType);
        WorkingBlueprint->TemplateResRef = proposed;
        blueprint_resref::OfferForEdit(fraSituatedAdvanced1->eTemplate, proposed);
        SetPaletteCategory(kNoCategory);
        AddPlaceable(WorkingBlueprint.get());
        ControlsToPlaceable(WorkingBlueprint.get());
    }
    PlaceableToControls(EditedPlaceable());
    pcProperties->SetActivePage(tsBasic);
    WriteFlag = true;
}

// Defined here because the header only forward-declares the container and template classes, and
// their unique_ptr members need the complete types to be destroyed.
TdlgPlaceableEdit::~TdlgPlaceableEdit() = default;

// Gives null when there is neither an instance nor a blueprint. The dialog keeps the ownership it
// has, so callers must not delete the result.
TKRPlaceable* TdlgPlaceableEdit::EditedPlaceable() const {
    if (EditedInstance != nullptr) return EditedInstance;
    return WorkingBlueprint.get();
}

// --- lists ----------------------------------------------------------------------------------------

// Rows the installed expansions lack are left out; a row is shown by its StrRef's text, else by
// its label; a row with neither is not offered.
void TdlgPlaceableEdit::LoadAppearances() {
    // Loaded once and kept, because BuildPreview later reads the model name and the reflection
    // from the same table.
    if (!AppearanceTable) {
        AppearanceTable = std::make_unique<C2DA>(CResRef("placeables"));
        AppearanceTable->Load();
    }
    TComboBox* box = fraSituatedBasic1->cbAppearanceType;
    box->Items().BeginUpdate();
    box->Items().Clear();
    for (int row = 0; row < AppearanceTable->m_nNumRows; ++row) {
        // Skipped rows make item positions differ from row numbers, so each item carries its row
        // as data. If row 1 is left out, row 2 becomes item 1; code must therefore select with
        // ItemWithValue and read with SelectedAppearance, not with the item index.
        if (!IsPlaceableAppearanceAvailable(row)) continue;
        int32_t strRef = 0;
        CExoString label;
        if (AppearanceTable->GetInteger(row, CExoString("StrRef"), strRef))
            box->Items().AddObject(Tlk(static_cast<uint32_t>(strRef)), DataOf(row));
        else if (AppearanceTable->GetString(row, CExoString("Label"), label))
            box->Items().AddObject(Wide(label), DataOf(row));
    }
    box->Items().EndUpdate();
}

// Item i stands for row i: row 0 goes first after the others are listed.
void TdlgPlaceableEdit::LoadTreasures() {
    C2DA table(CResRef("bodybag"));
    cbTreasurePile->Items().Clear();
    // A table that fails to load leaves the list empty. SelectedTreasure then finds nothing, and
    // ControlsToPlaceable leaves BodyBag alone.
    if (!table.Load()) return;
    auto text = [&table](int row) {
        int32_t strRef = 0;
        if (table.GetInteger(row, CExoString("Name"), strRef)) return Tlk(static_cast<uint32_t>(strRef));
        CExoString label;
        table.GetString(row, CExoString("LABEL"), label);
        return Wide(label);
    };
    for (int row = 1; row < table.m_nNumRows; ++row) cbTreasurePile->Items().AddObject(text(row), DataOf(row));
    if (table.m_nNumRows > 0) cbTreasurePile->Items().InsertObject(0, text(0), DataOf(0));
    table.Unload();
}

int TdlgPlaceableEdit::SelectedAppearance() const { return SelectedValue(fraSituatedBasic1->cbAppearanceType); }
int TdlgPlaceableEdit::SelectedTreasure() const { return SelectedValue(cbTreasurePile); }

// --- set-up ---------------------------------------------------------------------------------------

void TdlgPlaceableEdit::SetInstances(TGITFile* areaInstanceFile, const std::vector<TKRPlaceableInstance*>& placed) {
    AreaInstanceFile = areaInstanceFile;
    for (TKRPlaceableInstance* placeable : placed) PlaceableList.push_back(placeable);
}

void TdlgPlaceableEdit::SetPaletteCategoryFromTemplate(const TKRPlaceableTemplate& blueprint) {
    SetPaletteCategory(blueprint.PaletteID);
}

void TdlgPlaceableEdit::AddPlaceable(TKRPlaceable* placeable) {
    if (placeable == nullptr) return;
    PlaceableList.push_back(placeable);
    PrepareFrames(placeable);
    cbTreasurePile->SetItemIndex(placeable->BodyBag < cbTreasurePile->Items().Count() ? placeable->BodyBag : -1);
}

// --- transfer -------------------------------------------------------------------------------------

void TdlgPlaceableEdit::ShowPages(bool useable) {
    for (TTabSheet* page : {tsLock, tsTrap}) {
        page->SetEnabled(useable);
        page->SetTabVisible(useable);
    }
}

// Contents and treasure model are open only when both boxes are checked. Testing Useable too
// matters for loaded data, where Inventory can be stored as set on a placeable that is not
// useable.
void TdlgPlaceableEdit::ApplyInventoryRule() {
    const bool open = xbUseable->Checked() && xbInventory->Checked();
    bInventory->SetEnabled(open);
    cbTreasurePile->SetEnabled(open);
}

// Changes only what is enabled or visible, never a check mark, so it can run after loading without
// altering the stored values. The clearing of boxes belongs to xbUseableClick.
void TdlgPlaceableEdit::ApplyUseableRule() {
    const bool useable = xbUseable->Checked();
    xbInventory->SetEnabled(useable);
    ApplyInventoryRule();
    ShowPages(useable);
}

void TdlgPlaceableEdit::PlaceableToControls(TKRPlaceable* placeable) {
    if (placeable == nullptr) return;
    LoadFromObject(*placeable);
    // Copies the items into the buffer that the inventory editor changes; they return to a
    // placeable only through ControlsToPlaceable.
    WorkingContainer->Assign(static_cast<const TKRContainer&>(*placeable));
    // Setting the boxes may fire their click handlers. Without this guard, checking Useable could
    // clear the Static value just loaded, and the handlers would apply rules to half-filled
    // controls.
    loading_ = true;
    TComboBox* appearances = fraSituatedBasic1->cbAppearanceType;
    appearances->SetItemIndex(ItemWithValue(appearances, static_cast<int>(placeable->Appearance)));
    const int treasure = ItemWithValue(cbTreasurePile, placeable->BodyBag);
    cbTreasurePile->SetItemIndex(treasure >= 0 ? treasure : (cbTreasurePile->Items().Count() > 0 ? 0 : -1));
    treasureStandIn_ = treasure < 0;
    xbInventory->SetChecked(placeable->HasInventory != 0);
    xbStatic->SetChecked(placeable->Static != 0);
    const int row = SelectedAppearance();
    if (row >= 0) {
        C2DA table(CResRef("placeables"));
        int32_t isStatic = 0;
        // The row's Static column decides whether the box is available: 0 disables and unchecks it
        // even if the placeable stores Static as set. When the table or the cell cannot be read,
        // the box keeps the stored value set above.
        if (table.Load() && table.GetInteger(row, CExoString("Static"), isStatic)) {
            xbStatic->SetEnabled(isStatic != 0);
            xbStatic->SetChecked(isStatic != 0 && placeable->Static != 0);
        }
        table.Unload();
    }
    xbUseable->SetChecked(placeable->Useable != 0);
    loading_ = false;
    // Called directly, and only after the guard is lifted, because the muted click handlers did
    // not apply the enabling rules.
    ApplyUseableRule();
    if (fraSituatedAdvanced1->ePortrait->Text().empty() && row >= 0) {
        SetDefaultPortraitByAppearance(row);
        fraSituatedAdvanced1->FillOpenStates(row);
    }
}

// Without a selected treasure model (an empty "bodybag" table), or while the first item only
// stands in for a value the table lacks, BodyBag stays as it is.
void TdlgPlaceableEdit::ControlsToPlaceable(TKRPlaceable* placeable) {
    if (placeable == nullptr) return;
    SaveToObject(*placeable);
    TKRContainer& inventory = *placeable;
    // Containers of the same form are copied as they are. A blueprint's items going into a placed
    // container, as when filling a placed prototype, need the converting calls instead. The
    // opposite case, placed items into a blueprint, matches neither branch and leaves the target's
    // items unchanged.
    if (WorkingContainer->ContainerForm == inventory.ContainerForm) {
        inventory.Assign(*WorkingContainer);
    } else if (inventory.ContainerForm == TKRContainer::kPlacedForm &&
               WorkingContainer->ContainerForm == TKRContainer::kBlueprintForm) {
        inventory.AssignRandomList(*WorkingContainer);
        inventory.AssignFromBlueprint(*WorkingContainer);
    }
    const int row = SelectedAppearance();
    // Without a selected appearance the placeable keeps the one it has.
    if (row >= 0) placeable->Appearance = static_cast<uint32_t>(row);
    placeable->Useable = xbUseable->Checked() ? 1 : 0;
    placeable->Static = xbStatic->Checked() ? 1 : 0;
    placeable->HasInventory = xbInventory->Checked() ? 1 : 0;
    const int treasure = SelectedTreasure();
    if (treasure >= 0 && !treasureStandIn_) placeable->BodyBag = static_cast<uint8_t>(treasure);
}

void TdlgPlaceableEdit::ResetToDefaults() {
    TdlgSituatedEdit::ResetToDefaults();
    if (cbTreasurePile->Items().Count() > 0) cbTreasurePile->SetItemIndex(0);
    treasureStandIn_ = false;
    TComboBox* appearances = fraSituatedBasic1->cbAppearanceType;
    if (appearances->Items().Count() > 0) appearances->SetItemIndex(0);
    // The boxes are cleared without running their click rules. For a new blueprint, the enabling
    // follows when the constructor calls PlaceableToControls.
    loading_ = true;
    xbUseable->SetChecked(false);
    xbInventory->SetChecked(false);
    loading_ = false;
}

// --- preview --------------------------------------------------------------------------------------

Gob* TdlgPlaceableEdit::CreatePreviewModel(const CExoString& modelName) {
    return VeyObjectCreate(modelName.Text(), "", nullptr);
}

void TdlgPlaceableEdit::BuildPreview(int appearanceRow) {
    // The old object goes first, so a missing or failing model leaves no preview of the previous
    // appearance behind.
    DeletePreviewObject();
    PlacePreviewCamera();
    CExoString model;
    if (AppearanceTable) AppearanceTable->GetString(appearanceRow, CExoString("ModelName"), model);
    // The order of the tests matters: the length is checked before a CResRef is made from the
    // name, and the resource manager is checked for null before it is asked. A row without a model
    // name gets the same message as a missing model.
    if (model.IsEmpty() || model.GetLength() > CResRef::kMaxLength || g_pExoResMan == nullptr ||
        !g_pExoResMan->Exists(CResRef(model), kModelType)) {
        ShowMessageBox(this, GetTlkString(kMissingModelText).Text(), GetTlkString(kRefusalCaption).Text(), MB_OK, nullptr);
        return;
    }
    TMousePtr wait;
    Gob* object = CreatePreviewModel(model);
    if (object == nullptr) return;
    CExoString reflection;
    AppearanceTable->GetString(appearanceRow, CExoString("Reflection"), reflection);
    const CExoString environmentMap = PlaceableEnvironmentMap(reflection);
    // Without an options object the environment map is used; with one, its setting decides.
    if (!environmentMap.IsEmpty() && (KRTOptions == nullptr || KRTOptions->UseEnvironmentMapping))
        object->SetEnvironmentTexture(environmentMap.Text());
    // The cosine of the half angle is about 0 and the sine about 1, so the quaternion is close to
    // (0, 0, 0, 1), which turns the model by 180 degrees.
    object->SetOrientation(Quaternion{std::cos(kPreviewHalfAngle), 0.0f, 0.0f, std::sin(kPreviewHalfAngle)});
    object->AddToScene(vpAppearance->GetScene());
    PreviewObject = object;
    FormPaint(this);
}

// PlaceableToControls selects the appearance without building a preview, so the first one is built
// here, when the form is shown.
void TdlgPlaceableEdit::FormShow(TObject*) {
    RecreateHelpWindow();
    vpAppearance->AutoSwap = false;
    const int row = SelectedAppearance();
    if (row >= 0) BuildPreview(row);
    StartIdleAnimation();
}

// --- handlers -------------------------------------------------------------------------------------

void TdlgPlaceableEdit::xbUseableClick(TObject*) {
    if (loading_) return;
    const bool useable = xbUseable->Checked();
    loading_ = true;
    if (!useable) xbInventory->SetChecked(false);
    if (useable) xbStatic->SetChecked(false);
    loading_ = false;
    xbStatic->SetEnabled(!useable);
    ApplyUseableRule();
}

void TdlgPlaceableEdit::xbInventoryClick(TObject*) {
    if (loading_) return;
    ApplyInventoryRule();
}

void TdlgPlaceableEdit::xbStaticClick(TObject*) {
    if (loading_) return;
    TComboBox* states = fraSituatedAdvanced1->cbOpenState;
    if (xbStatic->Checked()) {
        // A static placeable is held at open state 0, looked up by value because the position in
        // the list need not match. Unchecking only unlocks the list and does not bring back the
        // earlier state.
        states->SetItemIndex(ItemWithValue(states, 0));
        states->SetEnabled(false);
    } else {
        states->SetEnabled(true);
    }
}

// Preview, portrait and open states all depend on the row, so they are renewed together. The
// default portrait is requested even if one is already set, whereas PlaceableToControls asks for
// it only when the portrait is empty.
void TdlgPlaceableEdit::fraSituatedBasic1cbAppearanceTypeChange(TObject*) {
    if (loading_) return;
    const int row = SelectedAppearance();
    if (row < 0) return;
    BuildPreview(row);
    SetDefaultPortraitByAppearance(row);
    fraSituatedAdvanced1->FillOpenStates(row);
}

void TdlgPlaceableEdit::fraSituatedAdvanced1eTemplateChange(TObject* sender) {
    TEdit* edit = fraSituatedAdvanced1->eTemplate;
    // This handler takes the edit's OnChange, so the frame's own text handling has to be called
    // from here.
    fraSituatedAdvanced1->eTextChange(sender);
    FilterEditResRefText(edit);
    edit->SetModified(true);
    // Blueprint mode needs a name of 1 to kMaxLength characters before OK is offered, measured
    // after filtering. An instance keeps OK enabled whatever the text is.
    if (EditedInstance == nullptr) {
        const size_t length = edit->Text().size();
        bOK->SetEnabled(length >= 1 && length <= CResRef::kMaxLength);
    }
}

// Does nothing without a host. The flag tells the editor whether it handles placed items or
// blueprint resrefs, and its changes stay in WorkingContainer until ControlsToPlaceable runs.
void TdlgPlaceableEdit::bInventoryClick(TObject*) {
    if (Host == nullptr) return;
    Host->EditPlaceableInventory(this, ContainerForm != TKRContainer::kBlueprintForm, nullptr, *WorkingContainer);
}

void TdlgPlaceableEdit::RunInstanceUpdater(TKRPlaceableInstance& prototype, TGITFile* openArea) {
    TKRInstanceUpdater updater(this);
    updater.SetPlaceable(&prototype);
    updater.Run(openArea);
}

void TdlgPlaceableEdit::fraSituatedAdvanced1bUpdateInstancesInAreaClick(TObject*) {
    // The prototype is a temporary filled from the controls, so placed copies receive what the
    // dialog shows now, including changes not yet saved to the blueprint.
    TKRPlaceableInstance prototype;
    ControlsToPlaceable(&prototype);
    RunInstanceUpdater(prototype, InstanceUpdateArea());
    instancesUpdated_ = true;
}

// Goes back to the values held by the edited object rather than to general defaults. After an OK
// whose save did not succeed, the working blueprint already holds the values of that attempt, and
// these are what comes back.
void TdlgPlaceableEdit::bDefaultsClick(TObject*) {
    if (WorkingBlueprint)
        PlaceableToControls(WorkingBlueprint.get());
    else if (EditedInstance != nullptr)
        PlaceableToControls(EditedInstance);
    else
        ResetToDefaults();
}

// --- OK -------------------------------------------------------------------------------------------

bool TdlgPlaceableEdit::SaveBlueprint(TKRPlaceableTemplate& blueprint, bool& cancelled) {
    return WriteBlueprint(blueprint, blueprint.TemplateResRef, "placeable", kPlaceableType, ".UTP", cancelled);
}

// A new blueprint refuses an existing resref as a copy does: only an existing blueprint saves
// over its own file.
void TdlgPlaceableEdit::bOKClick(TObject*) {
    // Set before any check, so each early return and each refused save leaves the dialog open;
    // only the successful paths set mrOk again.
    SetModalResult(mrNone);
    if (!ValidateProperties()) return;
    if (EditedInstance != nullptr) {
        ControlsToPlaceable(EditedInstance);
        SetModalResult(mrOk);
        return;
    }
    if (!PaletteCategoryChosen()) return;
    TKRPlaceableTemplate& blueprint = *WorkingBlueprint;
    // The controls must be written into the blueprint before AcceptBlueprint, which gets its
    // resref, and before the callback saves it.
    ControlsToPlaceable(&blueprint);
    if (AcceptBlueprint(blueprint.TemplateResRef, kPlaceableType,
                        [&](bool& cancelled) { return SaveBlueprint(blueprint, cancelled); }))
        SetModalResult(mrOk);
}
