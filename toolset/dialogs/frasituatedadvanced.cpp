/*
 * Shows and edits properties that situated objects share, in two ways. LoadFromObject and
 * SaveToObject copy one object into the controls and back. AddObject gathers several objects,
 * ShowCommonValues shows the values they agree on, and ApplyToObjects writes back what was
 * changed. Changes are tracked in marks_ and in the Modified flags of two edits, while filling_
 * keeps the frame's own filling from counting as a change. The faction list and the open state
 * list must be filled before a value can be selected in them, the first by Initialize, the second
 * by one of the FillOpenStates methods.
 */
#include "dialogs/frasituatedadvanced.h"

#include <cstring>
#include <set>

#include "build/reseditor.h"
#include "dialogs/dlgportrait.h"
#include "dialogs/dlgvartable.h"
#include "dialogs/situatedframes_internal.h"
#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "module/scriptvariables.h"
#include "objects/door.h"
#include "objects/placeable.h"
#include "objects/portraits.h"
#include "objects/ruletables.h"
#include "objects/situated.h"
#include "plat/ui/graphics.h"
#include "module/factionsystem.h"
#include "services/localize.h"
#include "services/pictures.h"
#include "services/resrefrules.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

// The positive tags given in the constructor lie between 1 and 14 and match the row indices of
// this table, so a new row belongs at the end or the tags must move with it. Controls tagged -1
// have no row.
const LocalizationEntry kAdvancedTable[] = {
    {-1, -1, -1},   {7497, -1, -1}, {7128, -1, -1}, {-1, 7129, 7129}, {7382, -1, -1}, {7183, -1, -1},
    {7304, -1, -1}, {147, -1, -1},  {7304, -1, -1}, {7493, -1, -1},   {7389, -1, -1}, {7498, -1, -1},
    {7499, -1, -1}, {7922, -1, -1}, {7304, 83315, 83314},
};

constexpr uint16_t kConversationType = 2029;
constexpr uint16_t kTgaType = 3;
constexpr int32_t kNoFaction = -1;
constexpr uint8_t kNoOpenState = 255;

// One choice of the open state box: the animation a model must have for it to be offered, the
// string shown, and the number stored in AnimationState.
struct OpenStateName {
    const char* animation;
    uint32_t strRef;
    int value;
};
const OpenStateName kOpenStates[] = {
    {"default", 63795, 0}, {"open", 63796, 1}, {"close", 63790, 2},
    {"dead", 63797, 3},    {"on", 63798, 4},   {"off", 63799, 5},
};
// Doors take these rows as they stand, without looking at a model. The values overlap those of
// kOpenStates with other meanings: 1 is string 67263 here but 63796 there, so a value makes sense
// only together with the kind of object.
const OpenStateName kDoorStates[] = {{"", 63790, 0}, {"", 67263, 1}, {"", 67264, 2}};

// Comparing each object with the first is enough to prove them all equal. An empty list gives
// false, so a caller may read objects[0] after a true result; a single object always agrees with
// itself.
template <class Get> bool AllEqual(const std::vector<TKRSituated*>& objects, Get get) {
    for (size_t i = 1; i < objects.size(); ++i)
        if (!(get(objects[i]) == get(objects[0]))) return false;
    return !objects.empty();
}

}  // namespace

// Builds the controls and fills the conversation list once. The faction and open state boxes stay
// empty here because their contents depend on the module and on the object being edited.
TfraSituatedAdvanced::TfraSituatedAdvanced(plat::rtl::TComponent* owner)
    : TFrame(owner), variables_(std::make_unique<TKRScriptVariableTable>()) {
    SetName("fraSituatedAdvanced");
    SetTag(-1);
    auto label = [this](const char* name, int tag) {
        TLabel* l = New<TLabel>(this, this, name);
        l->SetTag(tag);
        return l;
    };
    lFaction = label("lFaction", 1);
    cbFaction = New<TComboBox>(this, this, "cbFaction");
    cbFaction->SetTag(-1);
    cbFaction->SetStyle(csDropDownList);
    cbFaction->OnChange = [this](TObject* s) { eTextChange(s); };
    lTemplate = label("lTemplate", 2);
    eTemplate = New<TEdit>(this, this, "eTemplate");
    eTemplate->SetTag(3);
    eTemplate->SetReadOnly(true);
    eTemplate->SetMaxLength(CResRef::kMaxLength);
    eTemplate->OnChange = [this](TObject* s) { eTextChange(s); };
    lConversation = label("lConversation", 4);
    cbConversation = New<TComboBox>(this, this, "cbConversation");
    cbConversation->SetTag(-1);
    cbConversation->SetMaxLength(CResRef::kMaxLength);
    cbConversation->OnChange = [this](TObject* s) { cbConversationChange(s); };
    bBrowseConversation = New<TButton>(this, this, "bBrowseConversation");
    bBrowseConversation->SetTag(6);
    bBrowseConversation->SetWidth(25);
    bBrowseConversation->OnClick = [this](TObject* s) { bBrowseConversationClick(s); };
    bEditConversation = New<TButton>(this, this, "bEditConversation");
    bEditConversation->SetTag(5);
    bEditConversation->SetFlowJoin(true);
    lPortrait = label("lPortrait", 7);
    pPortrait = New<TPanel>(this, this, "pPortrait");
    pPortrait->SetTag(-1);
    pPortrait->SetCaption(u"");
    pPortrait->SetBevelOuter(bvLowered);
    pPortrait->SetWidth(68);
    pPortrait->SetHeight(104);
    imgPortrait = New<TImage>(this, pPortrait, "imgPortrait");
    imgPortrait->SetTag(-1);
    imgPortrait->SetBounds(2, 2, 64, 100);
    imgPortrait->SetStretch(true);
    imgPortrait->OnClick = [this](TObject* s) { imgPortraitClick(s); };
    ePortrait = New<TEdit>(this, this, "ePortrait");
    ePortrait->SetTag(-1);
    ePortrait->SetReadOnly(true);
    ePortrait->SetMaxLength(CResRef::kMaxLength);
    ePortrait->OnChange = [this](TObject* s) { eTextChange(s); };
    bPortrait = New<TButton>(this, this, "bPortrait");
    bPortrait->SetTag(8);
    bPortrait->SetWidth(25);
    bPortrait->OnClick = [this](TObject* s) { imgPortraitClick(s); };
    bUpdateInstancesInArea = New<TButton>(this, this, "bUpdateInstancesInArea");
    bUpdateInstancesInArea->SetTag(9);
    bUpdateInstancesInArea->SetVisible(false);
    xbInterrupt = New<TCheckBox>(this, this, "xbInterrupt");
    xbInterrupt->SetTag(10);
    xbInterrupt->OnClick = [this](TObject* s) { xbInterruptClick(s); };
    lOpenState = label("lOpenState", 12);
    cbOpenState = New<TComboBox>(this, this, "cbOpenState");
    cbOpenState->SetTag(-1);
    cbOpenState->SetStyle(csDropDownList);
    // Sorting by label means an item's position says nothing about its state, so each item carries
    // its value as data and selection goes through ItemWithValue.
    cbOpenState->SetSorted(true);
    cbOpenState->OnChange = [this](TObject* s) { cbOpenStateChange(s); };
    lVariables = label("lVariables", 13);
    bVariables = New<TButton>(this, this, "bVariables");
    bVariables->SetTag(14);
    bVariables->SetWidth(25);
    bVariables->OnClick = [this](TObject* s) { bVariablesClick(s); };
    // Comes after the last control is built, since the texts are handed out by the tags set above.
    Localize();
    plat::rtl::TStringList conversations;
    FillStringsWithResRefs(&conversations, kConversationType, CExoString(""));
    SetConversationList(conversations);
}

// Defined here and not in the header because the unique_ptr needs the complete
// TKRScriptVariableTable to delete it, and the header only declares that class.
TfraSituatedAdvanced::~TfraSituatedAdvanced() = default;

void TfraSituatedAdvanced::Localize() { LocalizeControls(this, kAdvancedTable); }

// Run this before loading an object: SelectFaction can only find a faction that FillFactions has
// already listed.
void TfraSituatedAdvanced::Initialize() {
    Clear();
    FillFactions();
}

// Empties the values but keeps the lists. The open state goes back to the first item, if there is
// one, and the interrupt box and the change marks are left alone. filling_ ends as false whatever
// it was before, so callers that go on filling must set it again afterwards.
void TfraSituatedAdvanced::Clear() {
    filling_ = true;
    eTemplate->SetText(u"");
    cbFaction->SetItemIndex(-1);
    cbConversation->SetItemIndex(-1);
    cbConversation->SetText(u"");
    ePortrait->SetText(u"");
    portraitId_ = 0;
    imgPortrait->Picture().Bitmap().SetSize(0, 0);
    imgPortrait->Picture().Changed();
    cbOpenState->SetItemIndex(cbOpenState->Items().Count() > 0 ? 0 : -1);
    variables_->Clear();
    filling_ = false;
}

void TfraSituatedAdvanced::ResetToDefaults() {
    Clear();
    variables_->Clear();
}

// The first faction of the module's list is never offered.
void TfraSituatedAdvanced::FillFactions() {
    FactionSystem factions;
    factions.Load();
    std::vector<int32_t> ids;
    factions.GetFactionIds(&ids);
    cbFaction->Items().BeginUpdate();
    cbFaction->Items().Clear();
    for (size_t i = 1; i < ids.size(); ++i)
        cbFaction->Items().AddObject(plat::rtl::ToUString(factions.GetFactionName(ids[i])), DataOf(ids[i]));
    cbFaction->Items().EndUpdate();
}

// Gives the id stored with the selected item, not its position, because the list skips one faction
// and the two need not match. With nothing selected the result is kNoFaction.
int TfraSituatedAdvanced::SelectedFactionId() const {
    auto& items = const_cast<TComboBox*>(cbFaction)->Items();
    const int index = cbFaction->ItemIndex();
    if (index < 0 || index >= items.Count()) return kNoFaction;
    return static_cast<int>(ValueOf(items.GetObject(index)));
}

// The stored faction is unsigned, so 0xFFFFFFFF arrives here as -1 and clears the selection
// without a search.
void TfraSituatedAdvanced::SelectFaction(int32_t id) { cbFaction->SetItemIndex(id < 0 ? -1 : ItemWithValue(cbFaction, id)); }

int TfraSituatedAdvanced::SelectedOpenState() const {
    auto& items = const_cast<TComboBox*>(cbOpenState)->Items();
    const int index = cbOpenState->ItemIndex();
    if (index < 0 || index >= items.Count()) return -1;
    return static_cast<int>(ValueOf(items.GetObject(index)));
}

void TfraSituatedAdvanced::SelectOpenState(int value) { cbOpenState->SetItemIndex(ItemWithValue(cbOpenState, value)); }

// Changes live in two places, the marks for boxes and buttons and the Modified flags for the two
// edits. Both must be reset together, or IsModified would still report a change.
void TfraSituatedAdvanced::ClearModified() {
    marks_ = Marks{};
    eTemplate->SetModified(false);
    ePortrait->SetModified(false);
}

bool TfraSituatedAdvanced::IsModified() const {
    return marks_.faction || marks_.conversation || marks_.interrupt || marks_.openState || marks_.variables ||
           eTemplate->Modified() || ePortrait->Modified();
}

// Clear runs first because it switches filling_ off at its end. ClearModified runs last, so flags
// raised while the controls were being filled do not survive. A null object just leaves the frame
// cleared.
void TfraSituatedAdvanced::LoadFromObject(TKRSituated* object) {
    Clear();
    if (!object) return;
    filling_ = true;
    eTemplate->SetText(Wide(object->TemplateResRef));
    // Only the low 16 bits are kept, as in 0x10005 becoming 5.
    portraitId_ = static_cast<uint16_t>(object->PortraitId & 0xFFFF);
    ePortrait->SetText(Wide(GetPortraitResRef(portraitId_, 0)));
    ShowPortraitImage();
    SelectFaction(static_cast<int32_t>(object->Faction));
    cbConversation->SetText(Wide(object->Conversation));
    xbInterrupt->SetAllowGrayed(false);
    // The box has the opposite sense of the field: checked means Interruptable is 0. SaveToObject
    // and ApplyToObjects turn it round again.
    xbInterrupt->SetChecked(object->Interruptable == 0);
    SelectOpenState(object->AnimationState);
    variables_->Assign(*object->VarTable);
    filling_ = false;
    ClearModified();
}

// A faction the list does not offer (the module's first, or one its faction file lacks) is
// kept as stored unless the designer chose in the faction box.
void TfraSituatedAdvanced::SaveToObject(TKRSituated* object) {
    if (!object) return;
    // Unlike ApplyToObjects, this writes the fields without asking whether they were changed, so
    // the frame should have been loaded from the object or filled for it first.
    object->TemplateResRef = ResRefOf(eTemplate);
    object->Conversation = ResRefOf(cbConversation);
    object->PortraitId = portraitId_;
    object->Interruptable = xbInterrupt->State() == cbUnchecked ? 1 : 0;
    const int faction = SelectedFactionId();
    if (faction != kNoFaction || marks_.faction) object->Faction = static_cast<uint32_t>(faction);
    const int state = SelectedOpenState();
    // With no state selected the stored one is kept, for instance when the model offers no known
    // animation and the list is empty.
    if (state >= 0) object->AnimationState = static_cast<uint8_t>(state);
    object->VarTable->Assign(*variables_);
}

// The pointers are kept but not owned, so the objects must outlive their use here. The open state
// list is built for the first object alone and serves those added later; it has to exist before
// ShowCommonValues selects in it.
void TfraSituatedAdvanced::AddObject(TKRSituated* object) {
    if (!object) return;
    objects_.push_back(object);
    if (objects_.size() == 1) FillOpenStatesForObjects();
    ShowCommonValues();
}

// Starts from cleared controls and fills in a field only when all objects agree, so a blank one
// means that they differ. With factions 2 and 2 the faction is selected; with 2 and 3 the box
// stays empty.
void TfraSituatedAdvanced::ShowCommonValues() {
    Clear();
    if (objects_.empty()) return;
    filling_ = true;
    const auto& o = objects_;
    if (AllEqual(o, [](TKRSituated* s) { return s->TemplateResRef; })) eTemplate->SetText(Wide(o[0]->TemplateResRef));
    if (AllEqual(o, [](TKRSituated* s) { return s->PortraitId; })) {
        portraitId_ = static_cast<uint16_t>(o[0]->PortraitId & 0xFFFF);
        ePortrait->SetText(Wide(GetPortraitResRef(portraitId_, 0)));
        ShowPortraitImage();
    }
    if (AllEqual(o, [](TKRSituated* s) { return s->Faction; })) SelectFaction(static_cast<int32_t>(o[0]->Faction));
    if (AllEqual(o, [](TKRSituated* s) { return s->Conversation; })) cbConversation->SetText(Wide(o[0]->Conversation));
    xbInterrupt->SetAllowGrayed(true);
    // The comparison is on zero or not zero, so 1 and 2 count as the same setting. Real
    // differences show as the grayed state, which is why graying is allowed here and not in
    // LoadFromObject.
    if (AllEqual(o, [](TKRSituated* s) { return s->Interruptable == 0; }))
        xbInterrupt->SetChecked(o[0]->Interruptable == 0);
    else
        xbInterrupt->SetState(cbGrayed);
    if (AllEqual(o, [](TKRSituated* s) { return s->AnimationState; }))
        SelectOpenState(o[0]->AnimationState);
    else
        cbOpenState->SetItemIndex(-1);
    // Variable tables are not merged: the button is offered for one object only, and with more the
    // frame's table is emptied.
    const bool one = o.size() == 1;
    lVariables->SetVisible(one);
    bVariables->SetVisible(one);
    if (one)
        variables_->Assign(*o[0]->VarTable);
    else
        variables_->Clear();
    filling_ = false;
    ClearModified();
}

// Writes the changed fields to every gathered object and leaves the others as they were, so
// differing values survive an edit of something else. The marks stay set afterwards; ClearModified
// resets them.
void TfraSituatedAdvanced::ApplyToObjects() {
    if (!IsModified()) return;
    const int faction = SelectedFactionId();
    const int state = SelectedOpenState();
    for (TKRSituated* object : objects_) {
        if (eTemplate->Modified()) object->TemplateResRef = ResRefOf(eTemplate);
        if (ePortrait->Modified()) object->PortraitId = portraitId_;
        if (marks_.faction) object->Faction = static_cast<uint32_t>(faction);
        if (marks_.conversation) object->Conversation = ResRefOf(cbConversation);
        // The designer can click the box and then bring it back to gray. The mark is set by then,
        // but gray still means that each object keeps its own value.
        if (marks_.interrupt && xbInterrupt->State() != cbGrayed)
            object->Interruptable = xbInterrupt->State() == cbChecked ? 0 : 1;
        if (marks_.openState) object->AnimationState = state >= 0 ? static_cast<uint8_t>(state) : kNoOpenState;
    }
    // The table is copied for a single object whenever any field was changed, not just the
    // variables. With several objects it was emptied, and copying it would wipe their variables.
    if (objects_.size() == 1) objects_[0]->VarTable->Assign(*variables_);
}

// Reads the model name from the table, rebuilds the list from that model and then chooses a
// selection that still exists.
void TfraSituatedAdvanced::FillOpenStates(int appearanceRow) {
    CExoString model;
    const C2DA* table = g_pTwoDimArrays ? g_pTwoDimArrays->PlaceablesTable : nullptr;
    // Holds the table loaded here when no shared one is available. It must live until the row has
    // been read, since table then points into it.
    std::unique_ptr<C2DA> loaded;
    if (!table) {
        loaded = std::make_unique<C2DA>(CResRef("placeables"));
        if (loaded->Load()) table = loaded.get();
    }
    ReadTableString(table, appearanceRow, CExoString("ModelName"), model);
    // Must be read before the refill, which empties the list and the selection with it.
    const int remembered = SelectedOpenState();
    FillOpenStatesFromModel(model);
    // Tries the earlier state, then 0, then 4. If 3 was selected and the new model has only "on"
    // and "off", 3 and 0 are not found and 4, "on", is chosen. When none of them is listed, the
    // first item is taken.
    for (int wanted : {remembered, 0, 4}) {
        if (wanted < 0) continue;
        const int index = ItemWithValue(cbOpenState, wanted);
        if (index >= 0) {
            cbOpenState->SetItemIndex(index);
            return;
        }
    }
    cbOpenState->SetItemIndex(cbOpenState->Items().Count() > 0 ? 0 : -1);
}

// A temporary engine object lends its model's animation lists, then goes at once. The chain
// of supermodels stops at a model already walked, so a loop cannot hold it.
void TfraSituatedAdvanced::FillOpenStatesFromModel(const CExoString& modelName) {
    cbOpenState->Items().Clear();
    // A name that is empty or too long for a resref leaves the list empty, as does a model that
    // cannot be created.
    if (modelName.IsEmpty() || modelName.GetLength() > CResRef::kMaxLength) return;
    Gob* object = VeyObjectCreate(modelName.Text(), "", nullptr);
    if (!object) return;
    std::set<const Model*> walked;
    cbOpenState->Items().BeginUpdate();
    // The insert reports false for a model seen before, which ends the walk: with A based on B and
    // B on A, it visits A and B and stops at the second A.
    for (Model* model = object->model; model && walked.insert(model).second; model = model->supermodel)
        for (int i = 0; i < model->animations.count; ++i) {
            const Animation* animation = model->animations[i];
            if (!animation) continue;
            // Names must match exactly, including case. Animations outside the table are passed
            // over.
            for (const OpenStateName& state : kOpenStates)
                if (std::strcmp(animation->name, state.animation) == 0)
                    cbOpenState->Items().AddObject(Tlk(state.strRef), DataOf(state.value));
        }
    cbOpenState->Items().EndUpdate();
    // The items hold their own text and a number, nothing that points into the model, so the
    // object can go now. The lists walked above belong to it and must not be read after this.
    delete object;
}

// The first object decides the list: fixed rows for a door, model animations for a placeable,
// nothing for other kinds.
void TfraSituatedAdvanced::FillOpenStatesForObjects() {
    const int remembered = SelectedOpenState();
    cbOpenState->Items().Clear();
    if (!objects_.empty()) {
        TKRSituated* first = objects_[0];
        if (first->AsDoor()) {
            for (const OpenStateName& state : kDoorStates)
                cbOpenState->Items().AddObject(Tlk(state.strRef), DataOf(state.value));
        } else if (TKRPlaceable* placeable = first->AsPlaceable()) {
            FillOpenStatesFromModel(placeable->GetModelName());
        }
    }
    // Keeps the earlier state if the new list has it, otherwise takes the first item, or none when
    // the list is empty.
    const int index = remembered >= 0 ? ItemWithValue(cbOpenState, remembered) : -1;
    cbOpenState->SetItemIndex(index >= 0 ? index : cbOpenState->Items().Count() > 0 ? 0 : -1);
    cbOpenState->SetEnabled(cbOpenState->Items().Count() > 0);
}

// The picture is emptied first, so portrait 0 or an image that fails to load shows a blank panel
// and not the previous portrait.
void TfraSituatedAdvanced::ShowPortraitImage() {
    TBitmap& shown = imgPortrait->Picture().Bitmap();
    shown.SetSize(0, 0);
    if (portraitId_ != 0) {
        CExoString name = GetPortraitResRef(portraitId_, 'm');
        // If the 'm' image is not found, the last character of the name is replaced by 'l', so a
        // name ending in "_m" is tried as "_l". The same happens when there is no resource manager
        // to ask. The test for an empty name also protects back().
        if (!name.IsEmpty() && !(g_pExoResMan && g_pExoResMan->Exists(CResRef(name), kTgaType))) {
            std::string other = name.Text();
            other.back() = 'l';
            name = CExoString(other.c_str());
        }
        if (!name.IsEmpty())
            if (std::unique_ptr<TBitmap> bitmap = LoadTGAToBitmap(0, 0, name)) shown.Assign(*bitmap);
    }
    imgPortrait->Picture().Changed();
}

// The text is turned into a portrait id and back, so the edit shows the name that belongs to the
// id. The id is what gets saved; the Modified flag on the edit tells ApplyToObjects to write it.
void TfraSituatedAdvanced::SetPortraitByResRef(const CExoString& text) {
    portraitId_ = static_cast<uint16_t>(GetPortraitIndex(text));
    ePortrait->SetText(Wide(GetPortraitResRef(portraitId_, 0)));
    ePortrait->SetModified(true);
    ShowPortraitImage();
}

// The text is put back after the list is replaced, because it may name a conversation that the
// list does not hold.
void TfraSituatedAdvanced::SetConversationList(plat::rtl::TStrings& names) {
    const UString text = cbConversation->Text();
    cbConversation->Items().Assign(names);
    cbConversation->SetText(text);
}

int TfraSituatedAdvanced::ShowPortraitPicker(TdlgPortrait& picker) { return picker.ShowModal(); }

// The picker is made on first use and then reused, starting each time from the current portrait.
// Any answer but mrOk leaves id, text and Modified flag untouched.
void TfraSituatedAdvanced::imgPortraitClick(TObject*) {
    if (!picker_) picker_ = new TdlgPortrait(this);
    picker_->SetSelectedId(portraitId_);
    picker_->SetMode(false);
    if (ShowPortraitPicker(*picker_) != mrOk) return;
    portraitId_ = picker_->GetSelectedId();
    ePortrait->SetText(Wide(picker_->GetSelectedResRef().Left(CResRef::kMaxLength)));
    ePortrait->SetModified(true);
    ShowPortraitImage();
}

// The callback lets the browser hand back a new list of names, which goes through
// SetConversationList so that the text in the box is kept.
void TfraSituatedAdvanced::BrowseConversation(TComboBox* box) {
    BrowseForResRef(this, box, kConversationType, CExoString(""),
                    [this](plat::rtl::TStrings& names) { SetConversationList(names); });
}

// The text before and after is compared, so closing the browser without a new choice does not
// count as a change.
void TfraSituatedAdvanced::bBrowseConversationClick(TObject*) {
    const UString before = cbConversation->Text();
    BrowseConversation(cbConversation);
    if (cbConversation->Text() != before) {
        FilterComboResRefText(cbConversation);
        marks_.conversation = true;
    }
}

// The filter also runs while the frame is being filled; only the mark is held back then.
void TfraSituatedAdvanced::cbConversationChange(TObject* sender) {
    FilterComboResRefText(sender);
    if (!filling_) marks_.conversation = true;
}

// Shared by the template and portrait edits and the faction box, so the sender decides which
// change is recorded.
void TfraSituatedAdvanced::eTextChange(TObject* sender) {
    if (filling_) return;
    if (sender == eTemplate) {
        FilterEditResRefText(sender);
        eTemplate->SetModified(true);
    } else if (sender == ePortrait) {
        ePortrait->SetModified(true);
    } else if (sender == cbFaction) {
        marks_.faction = true;
    }
}

// A click that ends on gray sets no mark, as gray stands for no decision.
void TfraSituatedAdvanced::xbInterruptClick(TObject*) {
    if (!filling_ && xbInterrupt->State() != cbGrayed) marks_.interrupt = true;
}

void TfraSituatedAdvanced::cbOpenStateChange(TObject*) {
    if (!filling_) marks_.openState = true;
}

// The dialog works with the frame's own table, not the object's; the object gets it through
// SaveToObject or ApplyToObjects.
int TfraSituatedAdvanced::ShowVariables() {
    auto* dialog = new TdlgVarTable(this, variables_.get());
    const int result = dialog->ShowModal();
    dialog->Free();
    return result;
}

void TfraSituatedAdvanced::bVariablesClick(TObject*) {
    if (ShowVariables() == mrOk) marks_.variables = true;
}
