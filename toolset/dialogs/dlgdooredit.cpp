/*
 * Runs the property dialog of a door, which edits placed instances, an existing blueprint, a copy
 * of one, or a new blueprint. The constructor adds the door's own controls to the inherited pages,
 * fills the lists from 2DA tables and then moves the door's values into the controls, since a
 * value can be shown only once its list item exists. DoorToControls and ControlsToDoor carry one
 * door's values each way; their plural forms serve a group, where a blank control stands for
 * values that differ. Which path a handler takes depends on EditedInstance, WorkingBlueprint and
 * the size of DoorList. Nothing returns to a placed door before OK, which for a blueprint also
 * writes its file.
 */
#include "dialogs/dlgdooredit.h"

#include <string>

#include "build/reseditor.h"
#include "dialogs/blueprintresref.h"
#include "dialogs/dlgareatransition.h"
#include "dialogs/frasituatedadvanced.h"
#include "dialogs/frasituatedbasic.h"
#include "dialogs/frasituatedscripts.h"
#include "dialogs/situatedframes_internal.h"
#include "dialogs/transitionscript.h"
#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "palette/dlgpalettechooser.h"
#include "module/area.h"
#include "module/tileset.h"
#include "objects/dialogs/instanceupdater.h"
#include "objects/door.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "panels/veyrapanel.h"
#include "script/editor/editscript.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/resrefrules.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/hitinfo.h"
#include "loadscreen/dlgloadscreen.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

constexpr uint32_t kRefusalCaption = 63838;
constexpr uint32_t kMissingModelText = 67117;
// What the preview is asked for while no appearance is selected.
const char* const kNoAppearanceModel = "0";

// The localisation table by Tag.
enum Tag : int {
    kTagForm = 1, kTagOK, kTagCancel, kTagDefaults, kTagBasic, kTagDescription, kTagComments, kTagAdvanced,
    kTagEvents, kTagLock, kTagTrap, kTagTrapFlag, kTagTrapGroup, kTagGenericAppearance, kTagCategoryLabel,
    kTagCategoryButton, kTagAreaTransition, kTagLinkedTo, kTagLinkedToFlags, kTagLinkedToNothing, kTagLinkedToDoor,
    kTagLinkedToWaypoint, kTagSetupAreaTransition, kTagLoadScreen, kTagBrowseLoadScreen, kTagPartyRequired,
};
// Indexed by the Tag values above, so a new enumerator needs its row at the same position. Row 0
// is blank because the tags start at 1; kTagAreaTransition, for example, is 17, and row 17 holds
// string 1082.
const LocalizationEntry kDoorTable[] = {
    {-1, -1, -1},   {7302, -1, -1}, {5197, 7205, 7206}, {67, 7207, 7208}, {7255, -1, -1},   {7119, -1, -1},
    {7268, -1, -1}, {7094, -1, -1}, {7120, -1, -1},     {2302, -1, -1},   {7682, -1, -1},   {1663, -1, -1},
    {7684, -1, -1}, {7685, -1, -1}, {7683, -1, -1},     {7210, -1, -1},   {7304, -1, 7113}, {1082, -1, -1},
    {7435, -1, -1}, {7436, -1, -1}, {7444, -1, -1},     {5349, -1, -1},   {6588, -1, -1},   {7439, -1, -1},
    {7166, -1, -1}, {7304, -1, -1}, {7438, -1, -1},
};

// Returns the control with its concrete type, so a call can wrap New inside an assignment. The
// literal caption stands until LocalizeControls replaces it from the table.
template <class Control> Control* Tagged(Control* control, int tag, const char16_t* caption) {
    control->SetTag(tag);
    control->SetCaption(caption);
    return control;
}

// A cell as text; "" for "****", a missing cell or a missing column.
CExoString Cell(C2DA& table, int row, const char* column) {
    CExoString value;
    if (!table.GetString(row, CExoString(column), value)) return CExoString();
    return value;
}

// CompareNoCase is used here as true for equal texts, not as a three-way order where 0 means
// equal.
bool SameText(const CExoString& a, const CExoString& b) { return a.CompareNoCase(b); }

// The tileset of the open area; empty while none is open.
CExoString OpenAreaTileSet() {
    TInstanceViewerLink* viewer = CurrentInstanceViewer();
    // No viewer, a viewer without an area and an area without a tileset all end in the same empty
    // result, so callers need only test for that.
    TArea* area = viewer != nullptr ? viewer->GetArea() : nullptr;
    if (area == nullptr || area->m_pTileSet == nullptr) return CExoString();
    return area->m_pTileSet->GetResRef();
}

}  // namespace

// An instance takes precedence over a resref, and with neither the dialog starts a new blueprint.
// `copyMode` matters only on the resref path.
TdlgDoorEdit::TdlgDoorEdit(plat::rtl::TComponent* owner, bool copyMode, TKRDoorInstance* instance, CResRef resRef,
                           const CExoString& tileSet, plat::gl::Context* shareContext)
    : TdlgSituatedEdit(owner, copyMode, resRef, shareContext), TileSetName(tileSet) {
    SetName("dlgDoorEdit");
    SetCaption(u"Door Properties");
    SetTag(kTagForm);
    bOK->SetTag(kTagOK);
    // The button closes the dialog by default; bOKClick takes that result back first and grants it
    // again only when everything has been accepted.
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

    // Basic page: the generic door and the palette category under the frame.
    pDoorBasic = NewRow(this, tsBasic, "pDoorBasic", alBottom, 76);
    pGenericAppearance = NewRow(this, pDoorBasic, "pGenericAppearance", alTop, 34);
    lGenericAppearance = Tagged(New<TLabel>(this, pGenericAppearance, "lGenericAppearance"), kTagGenericAppearance,
                                u"Generic Appearance");
    cbGenericType = New<TComboBox>(this, pGenericAppearance, "cbGenericType");
    // Tag -1 marks a control that has no row in kDoorTable; the other boxes and edits that show
    // data get the same.
    cbGenericType->SetTag(-1);
    cbGenericType->SetStyle(csDropDownList);
    cbGenericType->OnChange = [this](TObject* s) { cbGenericTypeChange(s); };
    pPaletteCategory = NewRow(this, pDoorBasic, "pPaletteCategory", alTop, 34);
    lPaletteCategory = Tagged(New<TLabel>(this, pPaletteCategory, "lPaletteCategory"), kTagCategoryLabel, u"Category");
    ePaletteCategory = New<TEdit>(this, pPaletteCategory, "ePaletteCategory");
    ePaletteCategory->SetTag(-1);
    // The category is shown as text but chosen through the button beside it, so typing is blocked.
    ePaletteCategory->SetReadOnly(true);
    bPaletteCategory = Tagged(New<TButton>(this, pPaletteCategory, "bPaletteCategory"), kTagCategoryButton, u"...");
    bPaletteCategory->SetWidth(25);
    bPaletteCategory->SetFlowJoin(true);
    bPaletteCategory->OnClick = [this](TObject* s) { bPaletteCategoryClick(s); };

    // The Area Transition page, second after Basic.
    tsAreaTransition = New<TTabSheet>(this, pcProperties, "tsAreaTransition");
    tsAreaTransition->SetPageControl(pcProperties);
    tsAreaTransition->SetPageIndex(1);
    Tagged(tsAreaTransition, kTagAreaTransition, u"Area Transition");
    lLinkedTo = Tagged(New<TLabel>(this, tsAreaTransition, "lLinkedTo"), kTagLinkedTo, u"Destination Tag");
    eLinkedTo = New<TEdit>(this, tsAreaTransition, "eLinkedTo");
    eLinkedTo->SetTag(-1);
    eLinkedTo->SetMaxLength(kMaxTagLength);
    eLinkedTo->OnChange = [this](TObject* s) { eLinkedToChange(s); };
    lLinkedToFlags = Tagged(New<TLabel>(this, tsAreaTransition, "lLinkedToFlags"), kTagLinkedToFlags,
                            u"Destination Type");
    pLinkedToFlags = New<TPanel>(this, tsAreaTransition, "pLinkedToFlags");
    pLinkedToFlags->SetTag(-1);
    pLinkedToFlags->SetCaption(u"");
    pLinkedToFlags->SetBevelOuter(bvNone);
    rbLinkedToNothing = Tagged(New<TRadioButton>(this, pLinkedToFlags, "rbLinkedToNothing"), kTagLinkedToNothing,
                               u"None");
    rbLinkedToNothing->OnClick = [this](TObject* s) { rbLinkedToNothingClick(s); };
    rbLinkedToDoor = Tagged(New<TRadioButton>(this, pLinkedToFlags, "rbLinkedToDoor"), kTagLinkedToDoor, u"Door");
    rbLinkedToDoor->OnClick = [this](TObject* s) { rbLinkedToSomethingClick(s); };
    rbLinkedToWaypoint = Tagged(New<TRadioButton>(this, pLinkedToFlags, "rbLinkedToWaypoint"), kTagLinkedToWaypoint,
                                u"Waypoint");
    rbLinkedToWaypoint->OnClick = [this](TObject* s) { rbLinkedToSomethingClick(s); };
    bSetupAreaTransition = Tagged(New<TButton>(this, tsAreaTransition, "bSetupAreaTransition"),
                                  kTagSetupAreaTransition, u"Setup Area Transition");
    bSetupAreaTransition->OnClick = [this](TObject* s) { bSetupAreaTransitionClick(s); };
    lAreaTransitionBitmap = Tagged(New<TLabel>(this, tsAreaTransition, "lAreaTransitionBitmap"), kTagLoadScreen,
                                   u"Loading Screen");
    eLoadScreen = New<TEdit>(this, tsAreaTransition, "eLoadScreen");
    eLoadScreen->SetTag(-1);
    eLoadScreen->SetReadOnly(true);
    bBrowseAreaTransitionBitmap = Tagged(New<TButton>(this, tsAreaTransition, "bBrowseAreaTransitionBitmap"),
                                         kTagBrowseLoadScreen, u"...");
    bBrowseAreaTransitionBitmap->SetWidth(25);
    bBrowseAreaTransitionBitmap->SetFlowJoin(true);
    bBrowseAreaTransitionBitmap->OnClick = [this](TObject* s) { bBrowseAreaTransitionBitmapClick(s); };
    lPartyRequired = Tagged(New<TLabel>(this, tsAreaTransition, "lPartyRequired"), -1, u"Party Required");
    xbPartyRequired = Tagged(New<TCheckBox>(this, tsAreaTransition, "xbPartyRequired"), kTagPartyRequired,
                             u"Party Required");
    for (TControl* unused : {static_cast<TControl*>(lPartyRequired), static_cast<TControl*>(xbPartyRequired)}) {
        unused->SetVisible(false);
        unused->SetEnabled(false);
    }

    // Advanced page: the secret door's difficulty class, kept but never shown.
    pSecretDoor = NewRow(this, tsAdvanced, "pSecretDoor", alBottom, 34);
    lSecretDoorDC = Tagged(New<TLabel>(this, pSecretDoor, "lSecretDoorDC"), -1, u"Secret Door DC");
    // NewDCBox fills the two members passed last, so the handlers below can be attached only after
    // this call.
    NewDCBox(pSecretDoor, "eSecretDoorDC", "udSecretDoorDC", eSecretDoorDC, udSecretDoorDC);
    eSecretDoorDC->OnEnter = [this](TObject* s) { eEditUpDownEnter(s); };
    eSecretDoorDC->OnExit = [this](TObject* s) { eDCExit(s); };
    pSecretDoor->SetVisible(false);

    // From here on, handlers of the inherited frames are replaced by the door's own. A replaced
    // handler no longer runs by itself; where the frame's work is still needed, the new one calls
    // it.
    fraSituatedBasic1->cbAppearanceType->OnChange = [this](TObject* s) { fraSituatedBasic1cbAppearanceTypeChange(s); };
    fraSituatedAdvanced1->eTemplate->OnChange = [this](TObject* s) { fraSituatedAdvanced1eTemplateChange(s); };
    fraSituatedAdvanced1->cbConversation->OnChange = [this](TObject* s) { fraSituatedAdvanced1cbConversationChange(s); };
    fraSituatedAdvanced1->bUpdateInstancesInArea->OnClick = [this](TObject* s) {
        fraSituatedAdvanced1bUpdateInstancesInAreaClick(s);
    };
    TfraSituatedScripts::EventRow& click = fraSituatedScripts1->RowAt(TfraSituatedScripts::kOnClick);
    click.box->OnChange = [this](TObject* s) { cbOnClickChange(s); };
    click.edit->OnClick = [this](TObject* s) { bEditOnClickClick(s); };

    // Runs after every door control exists and has its tag, since it finds captions by tag.
    LocalizeControls(this, kDoorTable);
    InitFrames();

    // Doors are never hit through: only fully opaque objects count while the dialog lives.
    savedFaintThreshold_ = FaintObjectThreshold;
    FaintObjectThreshold = 1.0f;

    AreaInstanceFile = nullptr;
    instancesUpdated_ = false;
    // Hidden by default; only the branch for an existing blueprint opened without copying shows it
    // again.
    fraSituatedAdvanced1->bUpdateInstancesInArea->SetVisible(false);
    fraSituatedScripts1->SetObjectKind(0);
    PaletteChooser = new TdlgPaletteChooser(this);
    PaletteChooser->LoadPalette(kDoorPalette);
    SetPaletteCategory(kNoCategory);
    pcProperties->SetActivePage(tsBasic);

    // Both lists are filled before any door is shown, because DoorToControls selects items by
    // their row number and would find none in an empty box.
    LoadGenericDoors();
    LoadAppearances();

    if (instance != nullptr) {
        EditedInstance = instance;
        bOK->SetEnabled(true);
        // A placed door is not filed under a palette category, so the row is hidden, and bOKClick
        // skips the category check on this path too.
        pPaletteCategory->SetVisible(false);
        // The edited door enters DoorList first. SetInstances appends behind it, so
        // DoorList.front() is this door whenever a group is edited.
        AddDoor(instance);
        DoorToControls(instance);
    } else if (resRef.IsSet()) {
        WorkingBlueprint = std::make_unique<TKRDoorTemplate>();
        // One byte more than the longest resref, for the terminating zero.
        char name[CResRef::kMaxLength + 1];
        resRef.CopyToBuffer(name);
        WorkingBlueprint->Load(name, -1);
        SetPaletteCategoryFromTemplate(*WorkingBlueprint);
        AddDoor(WorkingBlueprint.get());
        DoorToControls(WorkingBlueprint.get());
        if (CopyMode) {
            // The source is already loaded and shown, so only the name changes: the copy keeps the
            // source's values but is offered under a proposed resref, set both in the blueprint
            // and in the edit box.
            const CResRef proposed = blueprint_resref::CopyProposal(resRef.CopyToString(), kDoorType);
            WorkingBlueprint->TemplateResRef = proposed;
            blueprint_resref::OfferForEdit(fraSituatedAdvanced1->eTemplate, proposed);
        } else {
            fraSituatedAdvanced1->bUpdateInstancesInArea->SetVisible(true);
        }
    } else {
        NewBlueprint = true;
        WorkingBlueprint = std::make_unique<TKRDoorTemplate>();
        // This path runs the other way round: the defaults go into the controls first and
        // ControlsToDoor then copies them into the empty blueprint. The Defaults button can later
        // reload them from there.
        ResetToDefaults();
        const CResRef proposed = blueprint_resref::NewProposal("DOOR", kDoorType);
        WorkingBlueprint->TemplateResRef = proposed;
        blueprint_resref::OfferForEdit(fraSituatedAdvanced1->eTemplate, proposed);
        SetPaletteCategory(kNoCategory);
        AddDoor(WorkingBlueprint.get());
        ControlsToDoor(WorkingBlueprint.get());
    }
    UpdateSetupAreaTransition();
    WriteFlag = true;
}

TdlgDoorEdit::~TdlgDoorEdit() { FaintObjectThreshold = savedFaintThreshold_; }

// A borrowed pointer to whichever door is being edited; null until the constructor has set
// EditedInstance or WorkingBlueprint.
TKRDoor* TdlgDoorEdit::EditedDoor() const {
    if (EditedInstance != nullptr) return EditedInstance;
    return WorkingBlueprint.get();
}

// --- lists ----------------------------------------------------------------------------------------

// Each model goes in at the index its item took in the sorted box, so both keep one order.
void TdlgDoorEdit::LoadGenericDoors() {
    C2DA table(CResRef("genericdoors"));
    cbGenericType->Items().Clear();
    genericModels_.clear();
    // Sorting is on before the first item goes in, so AddObject reports the final place among the
    // items added so far.
    cbGenericType->SetSorted(true);
    if (table.Load()) {
        for (int row = 0; row < table.m_nNumRows; ++row) {
            int32_t strRef = 0;
            if (!table.GetInteger(row, CExoString("Name"), strRef)) continue;
            // With "Arch" and "Oak" already listed, "Gate" lands at index 1, and its model is
            // inserted at 1 as well, moving Oak's model to 2.
            const int index = cbGenericType->Items().AddObject(Tlk(static_cast<uint32_t>(strRef)), DataOf(row));
            // A vector can insert only at positions from 0 to its size; an index outside that
            // range would give an invalid iterator.
            if (index < 0 || index > static_cast<int>(genericModels_.size())) continue;
            genericModels_.insert(genericModels_.begin() + index, Cell(table, row, "ModelName"));
        }
    }
    table.Unload();
}

// A row is offered when it belongs to no tileset, has no visible model, or names the dialog's
// tileset in one of its four tileset cells; with no tileset every row is offered. Only rows with
// a name are listed, sorted once, with row 0 on top.
void TdlgDoorEdit::LoadAppearances() {
    TComboBox* box = fraSituatedBasic1->cbAppearanceType;
    // Sorting stays off while the rows are added and is switched on once at the end, so the box is
    // not reordered for each of them.
    box->SetSorted(false);
    box->Items().Clear();
    appearanceModels_.clear();
    C2DA table(CResRef("doortypes"));
    if (table.Load()) {
        for (int row = 0; row < table.m_nNumRows; ++row) {
            const CExoString own = Cell(table, row, "Tileset");
            int32_t visible = 1;
            // A missing cell counts as a visible model, so such a row must still pass the tileset
            // test.
            if (!table.GetInteger(row, CExoString("VisibleModel"), visible)) visible = 1;
            bool taken = own.IsEmpty() || visible == 0 || TileSetName.IsEmpty() || SameText(own, TileSetName);
            // Looks at TileSet0 to TileSet2 and stops at the first match. An empty cell cannot
            // match, since an empty TileSetName has already taken the row above.
            for (int i = 0; i < 3 && !taken; ++i) {
                const std::string column = "TileSet" + std::to_string(i);
                taken = SameText(Cell(table, row, column.c_str()), TileSetName);
            }
            if (!taken) continue;
            int32_t strRef = 0;
            if (!table.GetInteger(row, CExoString("StringRefGame"), strRef)) continue;
            box->Items().AddObject(Tlk(static_cast<uint32_t>(strRef)), DataOf(row));
            // Keyed by table row, not by position, because sorting and the move below change the
            // order of the box.
            appearanceModels_[row] = Cell(table, row, "Model");
        }
    }
    table.Unload();
    box->SetSorted(true);
    // Sorting is switched off again so that the box keeps the place given to row 0 by the move.
    box->SetSorted(false);
    const int generic = ItemWithValue(box, 0);
    // Index 0 means the row is already on top, and a negative index that it is not listed; neither
    // needs a move.
    if (generic > 0) box->Items().Move(generic, 0);
}

// Yields the table row stored with the selected item, not its position in the box; negative when
// nothing is selected.
int TdlgDoorEdit::SelectedAppearance() const { return SelectedValue(fraSituatedBasic1->cbAppearanceType); }
int TdlgDoorEdit::SelectedGenericType() const { return SelectedValue(cbGenericType); }

// --- set-up ---------------------------------------------------------------------------------------

void TdlgDoorEdit::SetInstances(TGITFile* areaInstanceFile, const std::vector<TKRDoorInstance*>& placed) {
    AreaInstanceFile = areaInstanceFile;
    for (TKRDoorInstance* door : placed) DoorList.push_back(door);
    UpdateSetupAreaTransition();
}

void TdlgDoorEdit::SetPaletteCategoryFromTemplate(const TKRDoorTemplate& blueprint) {
    SetPaletteCategory(blueprint.PaletteID);
}

void TdlgDoorEdit::AddDoor(TKRDoor* door) {
    if (door == nullptr) return;
    DoorList.push_back(door);
    PrepareFrames(door);
}

void TdlgDoorEdit::RefreshScriptLists(plat::rtl::TStrings& names) {
    TdlgSituatedEdit::RefreshScriptLists(names);
    // The base refreshes its own lists first; the frame is left out while it does not exist.
    if (fraSituatedScripts1 != nullptr) fraSituatedScripts1->RefreshScriptLists(names);
}

// --- transfer -------------------------------------------------------------------------------------

void TdlgDoorEdit::SetGenericEnabled(bool enabled) {
    pGenericAppearance->SetEnabled(enabled);
    cbGenericType->SetEnabled(enabled);
}

void TdlgDoorEdit::SetLinkedToEnabled(bool enabled) {
    lLinkedTo->SetEnabled(enabled);
    eLinkedTo->SetEnabled(enabled);
}

// Any flag value other than waypoint or door checks None. The tag box is enabled here explicitly,
// so the result does not depend on whether SetChecked raises a click.
void TdlgDoorEdit::CheckLinkKind(uint8_t flags) {
    TRadioButton* button = flags == TKRDoor::kLinkWaypoint ? rbLinkedToWaypoint
                           : flags == TKRDoor::kLinkDoor   ? rbLinkedToDoor
                                                           : rbLinkedToNothing;
    button->SetChecked(true);
    SetLinkedToEnabled(button != rbLinkedToNothing);
}

// -1 means that no button is checked, the state DoorsToControls leaves for a group with differing
// link types. It is distinct from kLinkNone, which is a real choice.
int TdlgDoorEdit::CheckedLinkKind() const {
    if (rbLinkedToWaypoint->Checked()) return TKRDoor::kLinkWaypoint;
    if (rbLinkedToDoor->Checked()) return TKRDoor::kLinkDoor;
    if (rbLinkedToNothing->Checked()) return TKRDoor::kLinkNone;
    return -1;
}

// A row of -1 empties the box and means that there is no common screen; both saving methods then
// leave LoadScreenID alone.
void TdlgDoorEdit::ShowLoadScreen(int row) {
    loadScreenRow_ = row;
    eLoadScreen->SetText(row < 0 ? UString() : Wide(GetLoadScreenName(row, true)));
}

void TdlgDoorEdit::DoorToControls(TKRDoor* door) {
    if (door == nullptr) return;
    LoadFromObject(*door);
    // Setting the boxes may raise their change handlers. The flag makes those return at once, so
    // loading a door does not build previews from half-set controls.
    loading_ = true;
    TComboBox* appearances = fraSituatedBasic1->cbAppearanceType;
    // An appearance that LoadAppearances filtered out is not in the box and leaves it unselected.
    // ControlsToDoor writes only a selected appearance, so such a door keeps its own.
    appearances->SetItemIndex(ItemWithValue(appearances, static_cast<int>(door->Appearance)));
    cbGenericType->SetItemIndex(ItemWithValue(cbGenericType, static_cast<int>(door->GenericType)));
    loading_ = false;
    // The muted change handler would have done this, so it is done by hand.
    SetGenericEnabled(door->Appearance == 0);
    // On a placed door the appearance is shown but cannot be changed.
    if (EditedInstance != nullptr) SetAppearanceEnabled(false);
    eLinkedTo->SetText(Wide(door->LinkedTo));
    CheckLinkKind(door->LinkedToFlags);
    ShowLoadScreen(door->LoadScreenID);
    const bool visible = door->HasVisibleModel != 0;
    TfraSituatedAdvanced* advanced = fraSituatedAdvanced1;
    advanced->lOpenState->SetEnabled(visible);
    advanced->cbOpenState->SetEnabled(visible);
    // A door without a visible model cannot have its open state chosen: the boxes are disabled and
    // state 1 is selected whatever the door held.
    if (!visible) advanced->SelectOpenState(1);
}

// The inherited fields are saved first and the door's own follow. The target may also be a
// temporary door, as in the area transition and instance update handlers.
void TdlgDoorEdit::ControlsToDoor(TKRDoor* door) {
    if (door == nullptr) return;
    SaveToObject(*door);
    const int appearance = SelectedAppearance();
    if (appearance >= 0) door->Appearance = static_cast<uint32_t>(appearance);
    door->GenericType = static_cast<uint32_t>(SelectedGenericType());
    door->LinkedTo = TextOf(eLinkedTo);
    const int kind = CheckedLinkKind();
    // With no button checked the kind is -1, which must not reach the byte field; it is stored as
    // kLinkNone.
    door->LinkedToFlags = static_cast<uint8_t>(kind > 0 ? kind : TKRDoor::kLinkNone);
    if (loadScreenRow_ != -1) door->LoadScreenID = static_cast<uint16_t>(loadScreenRow_);
}

// Shows the first door in full, then blanks each field on which another door differs. With link
// tags "A", "A" and "B" the tag box ends up empty, while a load screen shared by all three stays.
void TdlgDoorEdit::DoorsToControls(TKRDoor* first) {
    if (first == nullptr) return;
    DoorToControls(first);
    bool sameAppearance = true, sameGeneric = true, sameLink = true, sameFlags = true, sameScreen = true;
    for (TKRDoor* door : DoorList) {
        if (door == first) continue;
        // Each flag can only go from true to false, so one differing door settles it whatever
        // follows.
        sameAppearance = sameAppearance && door->Appearance == first->Appearance;
        sameGeneric = sameGeneric && door->GenericType == first->GenericType;
        sameLink = sameLink && door->LinkedTo == first->LinkedTo;
        sameFlags = sameFlags && door->LinkedToFlags == first->LinkedToFlags;
        sameScreen = sameScreen && door->LoadScreenID == first->LoadScreenID;
    }
    // Differing appearances blank the generic type as well, because it has meaning only under
    // appearance 0. No single model represents the group then, so the preview goes too.
    if (!sameAppearance) {
        fraSituatedBasic1->cbAppearanceType->SetItemIndex(-1);
        cbGenericType->SetItemIndex(-1);
        DeletePreviewObject();
    } else if (!sameGeneric) {
        cbGenericType->SetItemIndex(-1);
        DeletePreviewObject();
    }
    if (!sameLink) eLinkedTo->SetText(u"");
    // With all three unchecked, CheckedLinkKind returns -1 and saving leaves every door its own
    // type.
    if (!sameFlags)
        for (TRadioButton* button : {rbLinkedToNothing, rbLinkedToDoor, rbLinkedToWaypoint}) button->SetChecked(false);
    if (!sameScreen) ShowLoadScreen(-1);
}

// SaveToObject is called once, for the first door. The loop then gives the door-only fields to
// every door in the list, the first included, and skips those whose control is blank.
void TdlgDoorEdit::ControlsToDoors(TKRDoor* first) {
    if (first == nullptr) return;
    SaveToObject(*first);
    // The controls are read once before the loop, so every door receives the same values.
    const int appearance = SelectedAppearance();
    const int generic = SelectedGenericType();
    const int kind = CheckedLinkKind();
    const CExoString linkedTo = TextOf(eLinkedTo);
    for (TKRDoor* door : DoorList) {
        if (appearance >= 0) {
            door->Appearance = static_cast<uint32_t>(appearance);
            // Nested under the appearance test: a group with mixed appearances keeps its generic
            // types along with them.
            if (generic >= 0) door->GenericType = static_cast<uint32_t>(generic);
        }
        // An empty box cannot be told from differing tags, so it changes nothing; each door keeps
        // its own tag.
        if (!linkedTo.IsEmpty()) door->LinkedTo = linkedTo;
        if (kind >= 0) door->LinkedToFlags = static_cast<uint8_t>(kind);
        if (loadScreenRow_ != -1) door->LoadScreenID = static_cast<uint16_t>(loadScreenRow_);
    }
}

void TdlgDoorEdit::ResetToDefaults() {
    TdlgSituatedEdit::ResetToDefaults();
    loading_ = true;
    for (TComboBox* box : {fraSituatedBasic1->cbAppearanceType, cbGenericType})
        box->SetItemIndex(box->Items().Count() > 0 ? 0 : -1);
    loading_ = false;
    SetGenericEnabled(SelectedAppearance() == 0);
    eLinkedTo->SetText(u"");
    rbLinkedToWaypoint->SetChecked(false);
    // The default destination type is a door, which also enables the tag box just emptied.
    CheckLinkKind(TKRDoor::kLinkDoor);
}

// --- preview --------------------------------------------------------------------------------------

// Row 0 shows the selected generic door; with none selected there is nothing to show. A list is
// never read at the index of no item.
CExoString TdlgDoorEdit::PreviewModelName() const {
    const int appearance = SelectedAppearance();
    if (appearance < 0) return CExoString(kNoAppearanceModel);
    if (appearance > 0) {
        const auto model = appearanceModels_.find(appearance);
        // A row without an entry gives an empty name, which BuildPreview reports as a missing
        // model.
        return model != appearanceModels_.end() ? model->second : CExoString();
    }
    const int generic = SelectedGenericType();
    if (generic < 0) return CExoString();
    // genericModels_ follows the order of the items, so the row is turned back into a position:
    // row 7 shown as item 2 reads genericModels_[2].
    const int index = ItemWithValue(cbGenericType, generic);
    if (index < 0 || index >= static_cast<int>(genericModels_.size())) return CExoString();
    return genericModels_[static_cast<size_t>(index)];
}

// BuildPreview has already ruled out an empty name and found the model resource before it calls
// this.
Gob* TdlgDoorEdit::CreatePreviewModel(const CExoString& modelName) {
    return VeyObjectCreate(modelName.Text(), "", nullptr);
}

void TdlgDoorEdit::BuildPreview() {
    // The old object goes first, so each early return below leaves an empty preview and not the
    // model of the previous selection.
    DeletePreviewObject();
    PlacePreviewCamera();
    // The generic door with no generic type selected names no model: nothing to show or report.
    if (SelectedAppearance() == 0 && SelectedGenericType() < 0) return;
    const CExoString model = PreviewModelName();
    // The order of the tests matters: the length is checked before a CResRef is made from the
    // name, and the resource manager is checked for null before it is asked.
    if (model.IsEmpty() || model.GetLength() > CResRef::kMaxLength || g_pExoResMan == nullptr ||
        !g_pExoResMan->Exists(CResRef(model), kModelType)) {
        ShowMessageBox(this, GetTlkString(kMissingModelText).Text(), GetTlkString(kRefusalCaption).Text(), MB_OK, nullptr);
        return;
    }
    TMousePtr wait;
    Gob* object = CreatePreviewModel(model);
    // If creation fails the preview stays empty, since the old object was already removed.
    if (object == nullptr) return;
    object->PlayAnimation("closed", 1.0f, 0, 0.0f);
    object->AddToScene(vpAppearance->GetScene());
    // Kept so that the next DeletePreviewObject can remove it; the repaint then shows the new
    // model.
    PreviewObject = object;
    FormPaint(this);
}

void TdlgDoorEdit::FormShow(TObject* sender) {
    // Checked again on showing, because the open area may have changed since the constructor ran.
    UpdateSetupAreaTransition();
    TdlgSituatedEdit::FormShow(sender);
}

// --- handlers -------------------------------------------------------------------------------------

void TdlgDoorEdit::fraSituatedBasic1cbAppearanceTypeChange(TObject*) {
    // DoorToControls and ResetToDefaults set the generic state themselves while the flag is up.
    if (loading_) return;
    SetGenericEnabled(SelectedAppearance() == 0);
    BuildPreview();
}

void TdlgDoorEdit::cbGenericTypeChange(TObject*) {
    if (loading_) return;
    BuildPreview();
}

void TdlgDoorEdit::rbLinkedToNothingClick(TObject*) { SetLinkedToEnabled(false); }
void TdlgDoorEdit::rbLinkedToSomethingClick(TObject*) { SetLinkedToEnabled(true); }
void TdlgDoorEdit::eLinkedToChange(TObject* sender) { FilterEditTagText(sender); }

void TdlgDoorEdit::fraSituatedAdvanced1eTemplateChange(TObject* sender) {
    TEdit* edit = fraSituatedAdvanced1->eTemplate;
    // This handler took the place of the frame's own, so the frame's work is called by hand before
    // the text is filtered.
    fraSituatedAdvanced1->eTextChange(sender);
    FilterEditResRefText(edit);
    edit->SetModified(true);
    // The length is read after filtering, so it is that of the text which remains. A placed door
    // is not saved under this name, so its OK button stays as it is.
    if (EditedInstance == nullptr) {
        const size_t length = edit->Text().size();
        bOK->SetEnabled(length >= 1 && length <= CResRef::kMaxLength);
    }
}

void TdlgDoorEdit::fraSituatedAdvanced1cbConversationChange(TObject* sender) {
    TdlgSituatedEdit::fraSituatedAdvanced1cbConversationChange(sender);
}

int TdlgDoorEdit::ShowLoadScreenPicker(TdlgLoadScreen& picker) { return picker.ShowModal(); }

// The picker filters by the open area's tileset, else by the one the dialog was given.
void TdlgDoorEdit::bBrowseAreaTransitionBitmapClick(TObject*) {
    TdlgLoadScreen picker(this);
    picker.SetForTransition(true);
    CExoString tileSet = OpenAreaTileSet();
    if (tileSet.IsEmpty()) tileSet = TileSetName;
    if (!tileSet.IsEmpty()) picker.SetTileSetFilter(tileSet);
    // With no common screen the picker opens on row 0; cancelling returns before the stored -1 is
    // touched.
    picker.SetLoadScreen(loadScreenRow_ < 0 ? 0 : loadScreenRow_);
    if (ShowLoadScreenPicker(picker) != mrOk) return;
    CExoString text;
    // Row and text come from the same call, so the number that is saved and the name that is shown
    // stay in step.
    loadScreenRow_ = picker.GetLoadScreen(&text, true);
    eLoadScreen->SetText(Wide(text));
}

void TdlgDoorEdit::UpdateSetupAreaTransition() {
    bSetupAreaTransition->SetEnabled(AreaTransitionAvailable() && CurrentInstanceViewer() != nullptr);
}

void TdlgDoorEdit::bSetupAreaTransitionClick(TObject*) {
    // The button was enabled at an earlier moment; the viewer may have gone since, so it is tested
    // again.
    if (CurrentInstanceViewer() == nullptr) return;
    // A temporary door takes the present, perhaps unsaved, control values as the source for the
    // dialog. After OK only its link tag and link type return to the controls; otherwise it is
    // dropped.
    TKRDoorInstance copy;
    ControlsToDoor(&copy);
    // EditedInstance is null for a blueprint. With several doors the link is set up one way only.
    if (!RunAreaTransition(copy, EditedInstance, DoorList.size() > 1)) return;
    eLinkedTo->SetText(Wide(copy.LinkedTo));
    CheckLinkKind(copy.LinkedToFlags);
}

bool TdlgDoorEdit::AreaTransitionAvailable() const { return true; }

bool TdlgDoorEdit::RunAreaTransition(TKRDoorInstance& source, TKRDoorInstance* placed, bool oneWay) {
    std::unique_ptr<TdlgAreaTransition> dialog(new TdlgAreaTransition(this, GetHost(), placed, &source, ShareContext));
    if (oneWay) dialog->SetOneWay(true);
    return dialog->ShowModal() == mrOk;
}

CResRef TdlgDoorEdit::MakeTransitionScript(const CExoString& tag) { return CreateTransitionScript(this, GetHost(), tag); }

// The updater is given the address of the prototype, which must therefore live until Run returns;
// the caller's local variable does.
void TdlgDoorEdit::RunInstanceUpdater(TKRDoorInstance& prototype, TGITFile* openArea) {
    TKRInstanceUpdater updater(this);
    updater.SetDoor(&prototype);
    updater.Run(openArea);
}

void TdlgDoorEdit::fraSituatedAdvanced1bUpdateInstancesInAreaClick(TObject*) {
    // Built from the controls and not from the saved blueprint, so edits not yet confirmed with OK
    // reach the instances as well.
    TKRDoorInstance prototype;
    ControlsToDoor(&prototype);
    RunInstanceUpdater(prototype, InstanceUpdateArea());
    instancesUpdated_ = true;
}

// Reloads the values held by the objects being edited and discards what was typed since;
// ResetToDefaults is not used. A blueprint comes first, then a group, then a single placed door.
void TdlgDoorEdit::bDefaultsClick(TObject*) {
    if (WorkingBlueprint)
        DoorToControls(WorkingBlueprint.get());
    else if (DoorList.size() > 1)
        DoorsToControls(DoorList.front());
    else if (EditedInstance != nullptr)
        DoorToControls(EditedInstance);
}

void TdlgDoorEdit::cbOnClickChange(TObject* sender) { fraSituatedScripts1->cbOnEventChange(sender); }

void TdlgDoorEdit::EditClickScript(const CExoString& name) {
    EditScriptForCombo(this, name, fraSituatedScripts1->Box(TfraSituatedScripts::kOnClick),
                       [this](plat::rtl::TStrings& names) { RefreshScriptLists(names); }, true, false);
}

// A transition without a click script gets one generated for it first; when it cannot be made
// no editor opens and the box stays as it is.
void TdlgDoorEdit::bEditOnClickClick(TObject*) {
    TfraSituatedScripts::EventRow& row = fraSituatedScripts1->RowAt(TfraSituatedScripts::kOnClick);
    TComboBox* box = row.box;
    // Kept for the comparison at the end, which decides whether the frame hears of a change.
    const UString before = box->Text();
    // A script is generated only when the box is empty, a link tag is given and None is not
    // checked. With mixed link types no button is checked, and that counts as a transition too.
    if (before.empty() && !rbLinkedToNothing->Checked() && !eLinkedTo->Text().empty()) {
        const CResRef generated = MakeTransitionScript(GetTag());
        if (!generated.IsSet()) return;
        EditClickScript(generated.CopyToString());
        // If the editor left the box empty, the generated name is entered here. The lists are
        // refreshed first, so that refilling them cannot disturb the text set afterwards.
        if (box->Text().empty()) {
            ListResRefsToCallback([this](plat::rtl::TStrings& names) { RefreshScriptLists(names); }, kScriptType,
                                  CExoString(""));
            box->SetText(Wide(generated));
        }
    } else {
        EditClickScript(TextOf(box));
    }
    // The frame's handler is called directly and only on a real difference, so opening and closing
    // the editor without a new name changes nothing.
    if (box->Text() != before) fraSituatedScripts1->cbOnEventChange(box);
}

// --- OK -------------------------------------------------------------------------------------------

bool TdlgDoorEdit::SaveBlueprint(TKRDoorTemplate& blueprint, bool& cancelled) {
    return WriteBlueprint(blueprint, blueprint.TemplateResRef, "door", kDoorType, ".UTD", cancelled);
}

// A new blueprint refuses an existing resref as a copy does: only an existing blueprint saves
// over its own file.
void TdlgDoorEdit::bOKClick(TObject*) {
    // Clearing the result first means that every early return below keeps the dialog open with the
    // designer's input intact.
    SetModalResult(mrNone);
    if (!ValidateProperties()) return;
    if (EditedInstance != nullptr) {
        // Placed doors are changed in memory and no blueprint file is written on this path.
        if (DoorList.size() > 1)
            ControlsToDoors(DoorList.front());
        else
            ControlsToDoor(EditedInstance);
        SetModalResult(mrOk);
        return;
    }
    if (!PaletteCategoryChosen()) return;
    TKRDoorTemplate& blueprint = *WorkingBlueprint;
    // The controls are copied first because the check and the save below both use the blueprint's
    // TemplateResRef and contents.
    ControlsToDoor(&blueprint);
    // The lambda captures `blueprint` by reference, which holds because WorkingBlueprint keeps the
    // object alive. When AcceptBlueprint returns false the result stays mrNone.
    if (AcceptBlueprint(blueprint.TemplateResRef, kDoorType,
                        [&](bool& cancelled) { return SaveBlueprint(blueprint, cancelled); }))
        SetModalResult(mrOk);
}
