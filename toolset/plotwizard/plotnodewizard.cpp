// The plot node wizard's form: construction, the page table with its navigation hooks and step
// marks, the first three pages, the faction check, loading and saving the node, and the
// reduced greetings mode. The six content pages are in plotnodepages.cpp.
#include "plotwizard/plotnodewizard.h"

#include "dialogs/frasituatedlock.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/menus.h"
#include "module/factionsystem.h"
#include "plotwizard/progressframe.h"
#include "services/krtoptions.h"
#include "services/locedit.h"
#include "services/messageboxes.h"
#include "services/numberentry.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// EditCastGreetings takes this same width off the client area when it hides the progress frame, so
// both uses have to share the constant.
constexpr int kStepListWidth = 170;
constexpr uint32_t kFactionCaption = 63840;

UString Tlk(uint32_t strRef) { return plat::rtl::FromUtf8(GetTlkString(strRef).Text()); }
UString U(const CExoString& text) { return plat::rtl::FromUtf8(text.Text()); }
// The temporary UTF-8 string lives until the end of the full expression, so the pointer from
// c_str() stays valid while the CExoString is built from it.
CExoString C(const UString& text) { return CExoString(plat::rtl::ToUtf8(text).c_str()); }

// Indexed by page number: entry i must caption the sheet at index i in SetupPages. Adding or
// moving a page means changing both arrays and the pn constants together.
const int32_t kStepCaptions[pnPageCount] = {3561, 3565, 3575, 7682, 7368, 7382, 3596, 3615, 10562};

// Reads the edit as a whole number and returns 0 for anything it can't take completely. "250"
// gives 250 and "-5" gives -5, while "", "12a" and "3000000000" all give 0. Callers can't tell a
// typed 0 from bad input.
int32_t EditInteger(const TEdit* edit) {
    int32_t value = 0;
    const std::string text = plat::rtl::ToUtf8(edit->Text());
    if (text.empty()) return 0;
    char* end = nullptr;
    // Parsing into 64 bits lets the range check below see values too large for int32_t. Input
    // beyond even 64 bits comes back clamped to the long long limits, which that check also turns
    // into 0.
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0') return 0;
    if (v > INT32_MAX || v < INT32_MIN) return 0;
    value = static_cast<int32_t>(v);
    return value;
}

}  // namespace

namespace {
// The editor is a function-local static, so it is built on the first call and does not depend on
// the initialization order of other source files. Every wizard in the process shares this one
// instance.
TNodeScriptEditor& ScriptEditor() {
    static TNodeScriptEditor editor;
    return editor;
}
}  // namespace

// Replaces the shared editor, so wizards that are already open also get the new one the next time
// they ask for it.
void TdlgPlotNodeWizard::SetScriptEditor(TNodeScriptEditor editor) { ScriptEditor() = std::move(editor); }

const TNodeScriptEditor& TdlgPlotNodeWizard::GetScriptEditor() { return ScriptEditor(); }

// Adds a localization row and returns its index, which the caller stores as the control's Tag. The
// tag is thus a position in loc_: rows may only be appended, and never removed or reordered once a
// tag has been handed out. Controls without a row carry -1 instead.
int TdlgPlotNodeWizard::LocTag(int32_t caption, int32_t hint, int32_t longHint) {
    loc_.push_back({caption, hint, longHint});
    return static_cast<int>(loc_.size()) - 1;
}

// The sheet belongs to the form and sits in pcSteps, but its tab stays hidden, so the user moves
// between pages through the wizard's navigation and can't click past a page's test.
TTabSheet* TdlgPlotNodeWizard::NewSheet(const char* name) {
    TTabSheet* sheet = New<TTabSheet>(this, pcSteps, name);
    sheet->SetPageControl(pcSteps);
    sheet->SetTag(-1);
    sheet->SetTabVisible(false);
    return sheet;
}

// The order of the build steps matters. The pages create the controls and their loc_ rows,
// Localize reads those rows, SetupControlsAndLists binds the edits and fills the lists, and
// LoadNode then finds its selections in those lists. The owned node for a null argument comes
// first, because filling the lists already compares against node_.
TdlgPlotNodeWizard::TdlgPlotNodeWizard(plat::rtl::TComponent* owner, int32_t position, TPlotNode* node,
                                       TPlotSummary* plot)
    : TdlgWizard(owner), plot_(plot), node_(node), position_(position) {
    SetName("dlgPlotNodeWizard");
    // Rows 0 to 6: the form's caption and the wizard's buttons.
    loc_.push_back({-1, -1, -1});
    loc_.push_back({3560, -1, -1});
    // These fixed rows must be in place before the first LocTag call. Anything pushed ahead of
    // them would shift the indexes they are expected at.
    for (const LocalizationEntry& row : kWizardButtonRows) loc_.push_back(row);
    SetClientWidth(760);
    SetClientHeight(540);
    fraProgress = new TfraProgress(this);
    fraProgress->SetParent(this);
    fraProgress->SetAlign(alLeft);
    fraProgress->SetWidth(kStepListWidth);
    // Disabled because the list only displays progress; choosing a step in it is not a way to
    // navigate.
    fraProgress->dgMain->SetEnabled(false);
    // A null node means a new one is being made. The form owns it until GetNode hands it over
    // after OK. newNode_ also decides the default prerequisite, the villain preselection and
    // whether unvisited pages count as seen.
    if (!node_) {
        ownedNode_ = std::make_unique<TPlotNode>();
        ownedNode_->Summary = plot_;
        node_ = ownedNode_.get();
        newNode_ = true;
    }
    BuildBasicPages();
    BuildContentPages();
    Localize();
    SetupControlsAndLists();
    SetPageCount(pnPageCount);
    LoadNode();
    // Every page of an existing node counts as seen, so its step list can be drawn with real marks
    // at once, after LoadNode has filled the controls that the marks are computed from.
    if (!newNode_) UpdateSteps(true);
}

TdlgPlotNodeWizard::~TdlgPlotNodeWizard() = default;

// Must run after both page builders. LocalizeControls gets a bare pointer into loc_, and
// shrink_to_fit can move the storage, so the pointer is taken after it.
void TdlgPlotNodeWizard::Localize() {
    loc_.shrink_to_fit();
    LocalizeControls(this, loc_.data());
}

// Passes ownership of a new node to the caller, but only once the dialog has closed with mrOk.
// After any other result the form still owns that node and destroys it with itself, so the caller
// must check the modal result before keeping the pointer. A node passed to the constructor is
// returned as it is and was never owned here. Greetings mode has no node to return.
TPlotNode* TdlgPlotNodeWizard::GetNode() {
    if (greetingsMode_) return nullptr;
    if (ownedNode_ && ModalResult() == mrOk) ownedNode_.release();
    return node_;
}

// Creates the controls of the first three pages and hooks up their handlers; values come later
// from LoadNode. Captions are not set here: each captioned control gets a loc_ index as its tag,
// and Localize supplies the text. Controls that show data or stay hidden have tag -1.
void TdlgPlotNodeWizard::BuildBasicPages() {
    auto label = [this](TWinControl* parent, const char* name, int32_t strRef) {
        TLabel* l = New<TLabel>(this, parent, name);
        l->SetTag(LocTag(strRef));
        l->SetWordWrap(true);
        return l;
    };
    auto langButton = [this](TWinControl* parent, const char* name) {
        TButton* b = New<TButton>(this, parent, name);
        b->SetTag(LocTag(7304, 7118, 7117));
        b->SetWidth(24);
        return b;
    };
    // Basic.
    tsBasic = NewSheet("tsBasic");
    label(tsBasic, "lTitleBasic", 3561)->Font().SetStyle(fsBold);
    label(tsBasic, "lDescBasic", 3562);
    label(tsBasic, "lPlotNodeName", 3563);
    ePlotNodeName = New<TEdit>(this, tsBasic, "ePlotNodeName");
    ePlotNodeName->SetTag(-1);
    ePlotNodeName->OnChange = [this](TObject* s) { ePlotNodeNameChange(s); };
    bPlotNodeName = langButton(tsBasic, "bPlotNodeName");
    label(tsBasic, "lComments", 7094);
    mComments = New<TMemo>(this, tsBasic, "mComments");
    mComments->SetTag(-1);
    mComments->SetHeight(60);
    mComments->OnChange = [this](TObject* s) { ePlotNodeNameChange(s); };
    label(tsBasic, "lCastMember", 3564)->Font().SetStyle(fsBold);
    label(tsBasic, "lCastType", 966);
    cbCastType = New<TComboBox>(this, tsBasic, "cbCastType");
    cbCastType->SetTag(-1);
    cbCastType->SetStyle(csDropDownList);
    cbCastType->OnChange = [this](TObject* s) { cbCastTypeChange(s); };
    label(tsBasic, "lCastName", 154);
    // One list per cast kind, all sharing a handler. They start hidden, and ShowMemberList reveals
    // the one that matches the chosen cast type.
    auto memberList = [this](const char* name) {
        TComboBox* list = New<TComboBox>(this, tsBasic, name);
        list->SetTag(-1);
        list->SetStyle(csDropDownList);
        list->SetDropDownCount(16);
        list->SetVisible(false);
        list->OnChange = [this](TObject* s) { cbCastMemberChange(s); };
        return list;
    };
    cbCreatures = memberList("cbCreatures");
    cbDoors = memberList("cbDoors");
    cbPlaceables = memberList("cbPlaceables");
    ePlotNodeTag = New<TEdit>(this, tsBasic, "ePlotNodeTag");
    ePlotNodeTag->SetTag(-1);
    // Display only: LoadNode fills it from the node's BaseName, and SaveNode does not write it
    // back.
    ePlotNodeTag->SetReadOnly(true);
    ePlotNodeTag->SetVisible(false);

    // Plot type.
    tsPlotType = NewSheet("tsPlotType");
    label(tsPlotType, "lTitlePlotType", 3565)->Font().SetStyle(fsBold);
    label(tsPlotType, "lDescPlotType", 3566);
    auto radio = [this](TWinControl* parent, const char* name, int32_t strRef) {
        TRadioButton* r = New<TRadioButton>(this, parent, name);
        r->SetTag(LocTag(strRef));
        return r;
    };
    auto box = [this](TWinControl* parent, const char* name, int32_t strRef) {
        TCheckBox* b = New<TCheckBox>(this, parent, name);
        b->SetTag(LocTag(strRef));
        return b;
    };
    rbPlotTypeConversation = radio(tsPlotType, "rbPlotTypeConversation", 7382);
    label(tsPlotType, "lDescPlotConversation", 3567);
    rbPlotTypeVillain = radio(tsPlotType, "rbPlotTypeVillain", 3568);
    lDescVillain = label(tsPlotType, "lDescVillain", 3569);
    xbVillainTalks = box(tsPlotType, "xbVillainTalks", 3570);
    xbVillainHasInventory = box(tsPlotType, "xbVillainHasInventory", 3571);
    xbVillainSurrenders = New<TCheckBox>(this, tsPlotType, "xbVillainSurrenders");
    xbVillainSurrenders->SetTag(-1);
    xbVillainSurrenders->SetVisible(false);
    rbPlotTypeOpenObject = radio(tsPlotType, "rbPlotTypeOpenObject", 3572);
    lDescOpenObject = label(tsPlotType, "lDescOpenObject", 3573);
    xbContainer = box(tsPlotType, "xbContainer", 3574);
    rbActivateObject = New<TRadioButton>(this, tsPlotType, "rbActivateObject");
    rbActivateObject->SetTag(-1);
    rbActivateObject->SetVisible(false);
    // The three buttons share one handler, which reads the state of the whole group and ignores
    // the sender, so it can serve whichever button was clicked.
    for (TRadioButton* r : {rbPlotTypeConversation, rbPlotTypeVillain, rbPlotTypeOpenObject}) {
        r->OnClick = [this](TObject* s) { rbPlotTypeClick(s); };
        r->OnDblClick = [this](TObject* s) { rbPlotTypeDoubleClick(s); };
    }
    xbVillainTalks->OnClick = [this](TObject* s) { xbVillainTalksClick(s); };
    xbVillainHasInventory->OnClick = [this](TObject* s) { xbVillainHasInventoryClick(s); };
    xbContainer->OnClick = [this](TObject* s) { xbContainerClick(s); };

    // Conversation type.
    tsConvType = NewSheet("tsConvType");
    label(tsConvType, "lTitleConvType", 3575)->Font().SetStyle(fsBold);
    label(tsConvType, "lDescConvType", 3576);
    rbConvTypeQuest = radio(tsConvType, "rbConvTypeQuest", 3577);
    label(tsConvType, "lDescConvQuest", 3578);
    rbConvTypeSingle = radio(tsConvType, "rbConvTypeSingle", 3580);
    label(tsConvType, "lDescConvSingle", 3581);
    rbConvTypeExchangeItems = radio(tsConvType, "rbConvTypeExchangeItems", 3582);
    label(tsConvType, "lDescConvExchange", 3583);
    // Hidden, so the user can't pick it; LoadNode checks it for a node whose conversation is
    // already free form. SaveNode then leaves the stored conversation texts alone. It shares the
    // click handlers so that it behaves like the visible types.
    rbConvTypeFreeForm = New<TRadioButton>(this, tsConvType, "rbConvTypeFreeForm");
    rbConvTypeFreeForm->SetTag(-1);
    rbConvTypeFreeForm->SetVisible(false);
    for (TRadioButton* r : {rbConvTypeQuest, rbConvTypeSingle, rbConvTypeExchangeItems, rbConvTypeFreeForm}) {
        r->OnClick = [this](TObject* s) { rbConvTypeClick(s); };
        r->OnDblClick = [this](TObject* s) { rbConvTypeDblClick(s); };
    }
}

// Binds each localized text to its edit and language button, then fills the lists. Needs the
// controls of both page builders and must finish before LoadNode. List entries carry object
// pointers, and selections are found by pointer and not by position, so entries can be filtered
// without breaking lookups.
void TdlgPlotNodeWizard::SetupControlsAndLists() {
    NameText = std::make_unique<TKRTLocEdit>(ePlotNodeName);
    NameText->SetLanguageButton(bPlotNodeName);
    JournalText = std::make_unique<TKRTLocEdit>(mJournalEntry);
    JournalText->SetLanguageButton(bEditJournalEntry);
    GreetingText = std::make_unique<TKRTLocEdit>(mGreeting);
    GreetingText->SetLanguageButton(bGreeting);
    ActionText = std::make_unique<TKRTLocEdit>(mAction);
    ActionText->SetLanguageButton(bAction);
    PlotlessText = std::make_unique<TKRTLocEdit>(mPlotlessGreeting);
    PlotlessText->SetLanguageButton(bPlotlessGreeting);
    UndefinedText = std::make_unique<TKRTLocEdit>(mUndefinedGreeting);
    UndefinedText->SetLanguageButton(bUndefinedGreeting);
    AcceptText = std::make_unique<TKRTLocEdit>(eAccept);
    AcceptText->SetLanguageButton(bAccept);
    RejectText = std::make_unique<TKRTLocEdit>(eReject);
    RejectText->SetLanguageButton(bReject);
    // Entering a greeting or action memo selects its whole text.
    for (TMemo* memo : {mGreeting, mAction, mPlotlessGreeting, mUndefinedGreeting}) {
        TKRTLocEdit* binding = memo == mGreeting ? GreetingText.get()
                               : memo == mAction ? ActionText.get()
                               : memo == mPlotlessGreeting ? PlotlessText.get()
                                                           : UndefinedText.get();
        // The lambda captures memo by value, so each binding selects the text of its own memo
        // after the loop has moved on.
        binding->SavedOnEnter = [memo](TObject*) { memo->SelectAll(); };
    }
    // The defaults go in first. LoadNode and cbCastMemberChange replace them when the cast member
    // already has greetings of its own.
    SetDefaultText(mPlotlessGreeting, PlotlessText.get(), GetTlkString(3620));
    SetDefaultText(mUndefinedGreeting, UndefinedText.get(), GetTlkString(3623));
    // Without an options object the labels simply keep their normal colour.
    if (KRTOptions) {
        for (TLabel* l : {lPlotlessGreeting, lUndefinedGreeting, lDescGreeting, lDescAction})
            l->Font().SetColor(KRTOptions->NPCTextColor);
        for (TLabel* l : {lDescAccept, lDescReject}) l->Font().SetColor(KRTOptions->PlayerTextColor);
    }
    // The object slot holds the cast kind as an integer, not an address. SelectedCastKind converts
    // it back the same way, and nothing may dereference it. Because code compares this value, the
    // order of the entries is free.
    cbCastType->Items().AddObject(Tlk(7241), reinterpret_cast<void*>(static_cast<intptr_t>(kPlotKindCreature)));
    cbCastType->Items().AddObject(Tlk(6591), reinterpret_cast<void*>(static_cast<intptr_t>(kPlotKindPlaceable)));
    cbCastType->Items().AddObject(Tlk(62019), reinterpret_cast<void*>(static_cast<intptr_t>(kPlotKindDoor)));
    // The blank first row stands for "no unlocker". It must go in before the cast loop, because
    // LoadNode falls back to index 0.
    cbPlaceableUnlocker->Items().AddObject(u"", nullptr);
    if (plot_)
        for (const auto& member : plot_->CastList) AddCastMember(member.get());
    FillItemList(cbGiveItemToPlayer, false);
    FillItemList(cbItemKeyTags, true);
    FillItemList(cbTakeItemFromPlayer, false);
    FillItemList(cbLootItem, false);
    const int32_t count = plot_ ? plot_->GetNodeCount() : 0;
    // Only nodes before this one's position may be its prerequisite. With five nodes and position
    // 3, nodes 0, 1 and 2 are offered; with two nodes and position 5, the limit is 2, so the loop
    // never reads past the end. Without a plot the limit is at most 0 and GetNode is never called.
    const int32_t last = std::min(count, position_);
    for (int32_t i = 0; i < last; ++i) {
        TPlotNode* earlier = plot_->GetNode(i);
        // A node can't be its own prerequisite.
        if (earlier == node_) continue;
        cbCompletionPlotNode->Items().AddObject(U(GetNodeNameText(earlier)), earlier);
    }
    // With no earlier node to depend on, only "no prerequisite" makes sense, so the other choices
    // are disabled and that one is checked.
    if (cbCompletionPlotNode->Items().Count() == 0) {
        for (TControl* c : std::initializer_list<TControl*>{rbPrerequisiteIsPlotState, lDescPlotState,
                                                           rbPrerequisiteIsConversation, lDescConversation})
            c->SetEnabled(false);
        SetPrerequisiteListEnabled(false);
        rbPrerequisiteNone->SetChecked(true);
    }
}

// Fills a list with the plot's props, showing tags for the key list and localized names for the
// others. Row 0 is blank with a null object, meaning no item. Props without a template have
// nothing to show and are left out, so a row number is not an index into PropList.
void TdlgPlotNodeWizard::FillItemList(TComboBox* list, bool tags) {
    list->Items().AddObject(u"", nullptr);
    if (!plot_) return;
    for (const auto& prop : plot_->PropList) {
        if (!prop->Template) continue;
        if (tags) {
            list->Items().AddObject(U(prop->Template->Tag), prop.get());
        } else {
            list->Items().AddObject(U(plotnode::LocalizedText(prop->Template->LocName)), prop.get());
        }
    }
}

// Puts a member in the list of its kind if MemberListed accepts it for this node. A placeable goes
// into the unlocker list too, since it can also be what unlocks the object.
void TdlgPlotNodeWizard::AddCastMember(TPlotCastMember* member) {
    if (!plotnode::MemberListed(member, node_)) return;
    TComboBox* list = MemberList(member->GetKind());
    if (!list) return;
    list->Items().AddObject(U(plotnode::CastMemberName(member)), member);
    if (member->GetKind() == kPlotKindPlaceable)
        cbPlaceableUnlocker->Items().AddObject(U(plotnode::CastMemberName(member)), member);
}

// Returns null for any kind without a list, including kPlotKindNone, so callers have to test the
// result.
TComboBox* TdlgPlotNodeWizard::MemberList(int32_t kind) const {
    switch (kind) {
    case kPlotKindCreature: return cbCreatures;
    case kPlotKindDoor: return cbDoors;
    case kPlotKindPlaceable: return cbPlaceables;
    default: return nullptr;
    }
}

// Reverses the integer-to-pointer cast made when the type list was filled. No selection gives
// kPlotKindNone.
int32_t TdlgPlotNodeWizard::SelectedCastKind() const {
    const int i = cbCastType->ItemIndex();
    if (i < 0) return kPlotKindNone;
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(cbCastType->Items().Objects(i)));
}

// Looks only at the list of the current cast type. The hidden lists keep their own selections,
// which are ignored until their type is chosen again.
TPlotCastMember* TdlgPlotNodeWizard::SelectedMember() const {
    TComboBox* list = MemberList(SelectedCastKind());
    if (!list || list->ItemIndex() < 0) return nullptr;
    return static_cast<TPlotCastMember*>(list->Items().Objects(list->ItemIndex()));
}

// Returns null both for no selection and for the blank row, whose object is null, so callers treat
// the two alike.
TPlotCastMember* TdlgPlotNodeWizard::SelectedUnlocker() const {
    const int i = cbPlaceableUnlocker->ItemIndex();
    if (i < 0) return nullptr;
    return static_cast<TPlotCastMember*>(cbPlaceableUnlocker->Items().Objects(i));
}

// Serves all four prop lists, including the key list. As with the unlocker, the blank row and an
// index of -1 both give null.
TPlotProp* TdlgPlotNodeWizard::SelectedProp(TComboBox* list) const {
    const int i = list->ItemIndex();
    if (i < 0) return nullptr;
    return static_cast<TPlotProp*>(list->Items().Objects(i));
}

// Unlike the item lists, this one has no blank row: index 0 is a real node and only a negative
// index means none.
TPlotNode* TdlgPlotNodeWizard::SelectedPrerequisite() const {
    const int i = cbCompletionPlotNode->ItemIndex();
    if (i < 0) return nullptr;
    return static_cast<TPlotNode*>(cbCompletionPlotNode->Items().Objects(i));
}

// With a kind that has no list, MemberList returns null, no list matches, and all three are
// hidden.
void TdlgPlotNodeWizard::ShowMemberList(int32_t kind) {
    for (TComboBox* list : {cbCreatures, cbDoors, cbPlaceables}) list->SetVisible(list == MemberList(kind));
}

// Takes a snapshot of the form as plain values, so the tests in plotnode work without touching
// controls. The navigation, skip and step tests all go through it, often several times per change,
// so it must stay free of side effects.
TPlotNodeControls TdlgPlotNodeWizard::ReadControls() const {
    TPlotNodeControls c;
    c.NameEmpty = ePlotNodeName->Text().empty();
    c.CastKind = SelectedCastKind();
    TPlotCastMember* member = SelectedMember();
    c.MemberSelected = member != nullptr;
    c.MemberIsCreature = member && member->GetKind() == kPlotKindCreature;
    c.MemberHasPlotless = plotnode::HasPlotlessGreeting(member);
    c.Conversation = rbPlotTypeConversation->Checked();
    c.Villain = rbPlotTypeVillain->Checked();
    c.OpenObject = rbPlotTypeOpenObject->Checked();
    c.VillainTalks = xbVillainTalks->Checked();
    c.VillainHasInventory = xbVillainHasInventory->Checked();
    c.Container = xbContainer->Checked();
    c.Quest = rbConvTypeQuest->Checked();
    c.Single = rbConvTypeSingle->Checked();
    c.Exchange = rbConvTypeExchangeItems->Checked();
    c.FreeForm = rbConvTypeFreeForm->Checked();
    // This comes from a cached field and not from a control. Handlers that change the plot type or
    // the talking box must refresh hasConv_ before they update steps or buttons, or the tests see
    // the old state.
    c.HasConversation = hasConv_;
    c.UnlockerConversation = xbUnlockerConversation->Checked();
    // Checked and enabled are passed separately, because a box can stay checked while it is
    // disabled.
    c.UnlockerConversationEnabled = xbUnlockerConversation->Enabled();
    c.Give = xbGiveItemToPlayer->Checked();
    c.Take = xbTakeItemFromPlayer->Checked();
    // Selecting the blank row counts as having no prop, although its index is valid.
    c.GiveProp = SelectedProp(cbGiveItemToPlayer) != nullptr;
    c.TakeProp = SelectedProp(cbTakeItemFromPlayer) != nullptr;
    c.LootProp = SelectedProp(cbLootItem) != nullptr;
    c.GoldGive = EditInteger(eGoldToGiveToPlayer);
    c.GoldTake = EditInteger(eGoldToTakeFromPlayer);
    c.GreetingEmpty = mGreeting->Text().empty();
    c.AcceptEmpty = eAccept->Text().empty();
    c.ActionEmpty = mAction->Text().empty();
    c.RejectEmpty = eReject->Text().empty();
    c.NoPrerequisite = rbPrerequisiteNone->Checked();
    c.PrerequisiteSelected = cbCompletionPlotNode->ItemIndex() >= 0;
    c.PlotlessEmpty = mPlotlessGreeting->Text().empty();
    c.UndefinedEmpty = mUndefinedGreeting->Text().empty();
    return c;
}

// Registers each page with its sheet and its navigation hooks. Pages start from the defaults below
// and the switch overrides what a page needs. The lambdas outlive the loop, so they capture i by
// value and read the controls afresh on each call. The final hook returns whether all pages pass,
// without redrawing the step list.
void TdlgPlotNodeWizard::SetupPages() {
    TTabSheet* sheets[pnPageCount] = {tsBasic, tsPlotType, tsConvType, tsLock, tsItems,
                                      tsConv, tsConvCondition, tsConvOther, tsJournal};
    for (int32_t i = 0; i < pnPageCount; ++i) {
        TWizardAction enter = [this] { UpdateSteps(true); };
        TWizardTest next = [] { return true; };
        switch (i) {
        // The villain type is preselected on the way out of Basic, so the Plot Type page's enter
        // action already sees it when it enables the villain's options.
        case pnBasic: next = [this] { PreselectVillain(); return true; }; break;
        // The cast kind may have changed since the last visit, so the available types are worked
        // out on every entry, before the step list is redrawn from them.
        case pnPlotType: enter = [this] { EnableTypesByCastKind(); UpdateSteps(true); };
            // CheckCastFaction can refuse the move by returning false, which happens on its
            // warning or when the user cancels its question.
            next = [this] { return CheckCastFaction(); };
            break;
        case pnLock: enter = [this] { LockPageEnter(); }; break;
        case pnConv: enter = [this] { SetConversationTexts(); UpdateSteps(true); }; break;
        case pnConvCondition: enter = [this] { ConditionPageEnter(); }; break;
        case pnJournal: enter = [this] { SetCompletionText(); UpdateSteps(true); }; break;
        default: break;
        }
        // The on-enter actions change texts the tests read: Next and Finish follow them.
        SetPage(i, sheets[i], [this, enter] { enter(); UpdateNextButton(); }, next, [] { return true; },
                [this, i] { return plotnode::CanGoNext(i, ReadControls()); }, [this] { return UpdateSteps(false); });
        // Basic, Plot Type and Journal apply to every node and get no skip test. The others drop
        // out or come back depending on the current choices.
        if (i != pnBasic && i != pnPlotType && i != pnJournal)
            SetSkipTest(i, [this, i] { return plotnode::IsSkipped(i, ReadControls()); });
    }
    SetOnFinish([this] { return Finish(); });
}

bool TdlgPlotNodeWizard::Finish() {
    SaveNode();
    return true;
}

// An existing node's pages count as seen even if the user has not opened them in this session, so
// their marks show at once whether they are complete.
int32_t TdlgPlotNodeWizard::GetPageStepState(int32_t page) const {
    const bool seen = IsPageDone(page) || !newNode_;
    return plotnode::StepMark(plotnode::CanGoNext(page, ReadControls()), seen);
}

// Does two jobs: it returns whether every page passes its test, and with rebuild set it redraws
// the step list. Skipped pages still count towards the result, although they are left out of the
// list. Greetings mode never redraws, since the progress frame is hidden there.
bool TdlgPlotNodeWizard::UpdateSteps(bool rebuild) {
    const TPlotNodeControls c = ReadControls();
    bool all = true;
    for (int32_t i = 0; i < pnPageCount; ++i)
        if (!plotnode::CanGoNext(i, c)) all = false;
    if (rebuild && !greetingsMode_) {
        fraProgress->Clear();
        for (int32_t i = 0; i < pnPageCount; ++i) {
            if (plotnode::IsSkipped(i, c)) continue;
            // Steps are keyed by page number and not by row. If page 2 is skipped the keys run 0,
            // 1, 3, so later calls can keep using page numbers.
            fraProgress->AddStep(Tlk(static_cast<uint32_t>(kStepCaptions[i])), i, -1);
            fraProgress->SetStepState(i, GetPageStepState(i));
            if (i == GetCurrentPage()) fraProgress->SelectStep(i);
        }
    }
    return all;
}

// Basic and Plot Type keep their done marks; the pages from Conversation Type on depend on the
// plot type and its options, so they have to be visited again after a change. For an existing node
// GetPageStepState still treats them as seen.
void TdlgPlotNodeWizard::ResetPageMarks() {
    for (int32_t i = pnConvType; i < pnPageCount; ++i) SetPageDone(i, false);
}

// Acts only for a new node whose Plot Type page is not done yet. After that the user's own choice
// stands, even if they go back to Basic.
void TdlgPlotNodeWizard::PreselectVillain() {
    if (!newNode_ || IsPageDone(pnPlotType)) return;
    TPlotCastMember* member = SelectedMember();
    if (member && member->Type == kPlotVillain) rbPlotTypeVillain->SetChecked(true);
}

// --- Basic page.

void TdlgPlotNodeWizard::cbCastTypeChange(TObject*) {
    const int32_t kind = SelectedCastKind();
    if (kind != kPlotKindNone) {
        ShowMemberList(kind);
        SetLockControlsEnabled(kind != kPlotKindCreature);
    }
    UpdateNextButton();
}

// A member that already has greetings brings them into the two memos, and they are marked as
// modified. For a member without them, the defaults return only while the plotless memo is
// unmodified, so typed text is not lost. That one flag decides for both memos.
void TdlgPlotNodeWizard::cbCastMemberChange(TObject*) {
    TPlotCastMember* member = SelectedMember();
    if (plotnode::HasPlotlessGreeting(member)) {
        PlotlessText->SetLocString(member->GreetPlotless);
        UndefinedText->SetLocString(member->GreetUndefined);
        mPlotlessGreeting->SetModified(true);
        mUndefinedGreeting->SetModified(true);
    } else if (!mPlotlessGreeting->Modified()) {
        SetDefaultText(mPlotlessGreeting, PlotlessText.get(), GetTlkString(3620));
        SetDefaultText(mUndefinedGreeting, UndefinedText.get(), GetTlkString(3623));
    }
    UpdateNextButton();
}

void TdlgPlotNodeWizard::ePlotNodeNameChange(TObject*) { UpdateNextButton(); }

// --- Plot type page.

void TdlgPlotNodeWizard::EnableTypesByCastKind() {
    const int32_t kind = SelectedCastKind();
    const bool creature = kind == kPlotKindCreature;
    const bool object = kind == kPlotKindDoor || kind == kPlotKindPlaceable;
    rbPlotTypeVillain->SetEnabled(creature);
    lDescVillain->SetEnabled(creature);
    rbPlotTypeOpenObject->SetEnabled(object);
    lDescOpenObject->SetEnabled(object);
    if (!creature && rbPlotTypeVillain->Checked()) rbPlotTypeVillain->SetChecked(false);
    if (!object && rbPlotTypeOpenObject->Checked()) rbPlotTypeOpenObject->SetChecked(false);
    const bool villain = creature && rbPlotTypeVillain->Checked();
    xbVillainTalks->SetEnabled(villain);
    xbVillainHasInventory->SetEnabled(villain);
    xbVillainSurrenders->SetEnabled(villain);
    xbContainer->SetEnabled(object && rbPlotTypeOpenObject->Checked() && kind == kPlotKindPlaceable);
}

void TdlgPlotNodeWizard::rbPlotTypeClick(TObject*) {
    const bool villain = rbPlotTypeVillain->Checked();
    xbVillainTalks->SetEnabled(villain);
    xbVillainHasInventory->SetEnabled(villain);
    xbVillainSurrenders->SetEnabled(villain);
    const bool open = rbPlotTypeOpenObject->Checked();
    xbContainer->SetEnabled(open && SelectedCastKind() == kPlotKindPlaceable);
    // Refreshed before UpdateSteps and UpdateNextButton, because ReadControls copies this field
    // into every page test.
    hasConv_ = rbPlotTypeConversation->Checked() || xbVillainTalks->Checked();
    UpdateItemExchange();
    SetLockControlsEnabled(open);
    UpdateUnlockerBox();
    ResetPageMarks();
    UpdateSteps(true);
    UpdateNextButton();
}

// A double click moves on only if Next is enabled, so it can't get round the page's test.
void TdlgPlotNodeWizard::rbPlotTypeDoubleClick(TObject*) {
    if (bNext->Enabled()) NextPage();
}

void TdlgPlotNodeWizard::xbVillainTalksClick(TObject*) {
    // The box is available only under the Villain type, where the conversation button is not
    // checked, so the box alone settles whether there is a conversation.
    hasConv_ = xbVillainTalks->Checked();
    UpdateItemExchange();
    ResetPageMarks();
    UpdateSteps(true);
    UpdateNextButton();
}

void TdlgPlotNodeWizard::xbContainerClick(TObject*) {
    // The type is checked first so that a change to this box under another type leaves the loot
    // controls alone. The villain's inventory box below works the same way for its own type.
    if (rbPlotTypeOpenObject->Checked()) SetLootControlsEnabled(xbContainer->Checked());
    ResetPageMarks();
    UpdateSteps(true);
    UpdateNextButton();
}

void TdlgPlotNodeWizard::xbVillainHasInventoryClick(TObject*) {
    if (rbPlotTypeVillain->Checked()) SetLootControlsEnabled(xbVillainHasInventory->Checked());
    ResetPageMarks();
    UpdateSteps(true);
    UpdateNextButton();
}

// --- Conversation type page.

void TdlgPlotNodeWizard::rbConvTypeClick(TObject*) {
    // Whether items and gold can change hands depends on the conversation type, so the exchange
    // controls are updated before the Next test reads the form.
    UpdateItemExchange();
    UpdateNextButton();
}

void TdlgPlotNodeWizard::rbConvTypeDblClick(TObject*) {
    if (bNext->Enabled()) NextPage();
}

// --- The faction check.

bool TdlgPlotNodeWizard::CheckCastFaction() {
    TPlotCastMember* member = SelectedMember();
    TKRCreatureTemplate* creature = member && member->Template ? member->Template->AsCreature() : nullptr;
    if (!creature) return true;
    int32_t reputation = -1;
    {
        // The inner scope destroys the temporary faction system as soon as the reputation is read,
        // before any message box opens.
        FactionSystem defaults;
        defaults.LoadDefaults();
        reputation = defaults.GetReputation(0, creature->FactionID, true);
    }
    int32_t speaks = member->ConvNodeCount;
    // Counts only the member's other speaking nodes. If this node is already saved with the member
    // and a conversation, it is part of ConvNodeCount: a count of 1 becomes 0, and a count of 2
    // becomes 1. A node not yet tied to this member takes nothing off.
    if (node_->CastMember == member && node_->HasConv) --speaks;
    const CExoString caption = GetTlkString(kFactionCaption);
    switch (plotnode::FactionQuestion(rbPlotTypeVillain->Checked(), xbVillainTalks->Checked(), reputation, speaks)) {
    case plotnode::fqWarnSpeaks:
        ShowAppMessageBox(GetTlkString(3683).Text(), caption.Text(), MB_OK | MB_ICONWARNING, this);
        return false;
    case plotnode::fqAskHostile:
    case plotnode::fqAskFriendly: {
        // Repeats the condition on the two controls passed to FactionQuestion, and picks both the
        // question text and the faction to set, so the two can't disagree.
        const bool hostile = rbPlotTypeVillain->Checked() && !xbVillainTalks->Checked();
        const int answer = ShowAppMessageBox(GetTlkString(hostile ? 3685 : 3652).Text(), caption.Text(),
                                             MB_YESNOCANCEL | MB_ICONQUESTION, this);
        // Cancel stays on the page, No goes on with the faction unchanged, and Yes goes on after
        // changing it. The change goes straight into the creature template here; it does not wait
        // for SaveNode.
        if (answer == IDCANCEL) return false;
        if (answer == IDYES) creature->FactionID = hostile ? 1 : 2;
        return true;
    }
    default: return true;
    }
}

// --- Start node and greetings mode.

void TdlgPlotNodeWizard::SetStartNode(bool start) {
    if (start) rbPrerequisiteNone->SetChecked(true);
    else if (rbPrerequisiteNone->Checked()) {
        rbPrerequisiteNone->SetChecked(false);
        // The click handler is called directly so that the controls depending on the prerequisite
        // choice follow the change made in code.
        rbPrerequisiteClick(rbPrerequisiteNone);
    }
    SetPrerequisiteListEnabled(!start);
    if (start && plot_) {
        TPlotCastMember* giver = nullptr;
        for (const auto& member : plot_->CastList)
            if (member->Type == kPlotGiver) {
                giver = member.get();
                break;
            }
        TComboBox* list = giver ? MemberList(giver->GetKind()) : nullptr;
        // The giver may have been filtered out by AddCastMember. The index is then -1 and the
        // current cast selection stays as it is.
        const int index = list ? list->Items().IndexOfObject(giver) : -1;
        if (index >= 0) {
            // The type must be selected before cbCastMemberChange runs, because SelectedMember
            // looks only in the list of the current type. The lines after the loop repeat the
            // steps a user's choice of type and member would trigger.
            for (int i = 0; i < cbCastType->Items().Count(); ++i)
                if (static_cast<int32_t>(reinterpret_cast<intptr_t>(cbCastType->Items().Objects(i))) ==
                    giver->GetKind())
                    cbCastType->SetItemIndex(i);
            ShowMemberList(giver->GetKind());
            SetLockControlsEnabled(giver->GetKind() != kPlotKindCreature);
            list->SetItemIndex(index);
            cbCastMemberChange(list);
        }
    }
    UpdateSteps(true);
    UpdateNextButton();
}

// Reduces the wizard to the Other Greetings page with its own OK button, to edit a member's
// greetings without a node. Call it after construction and before showing the form. The member is
// not owned and must stay alive until the dialog closes. With a null member the default texts
// remain, and OK will report mrCancel.
void TdlgPlotNodeWizard::EditCastGreetings(TPlotCastMember* member) {
    // Set before the page is shown, since it stops UpdateSteps from rebuilding the hidden progress
    // list and makes GetNode return null.
    greetingsMode_ = true;
    fraProgress->SetVisible(false);
    SetClientWidth(ClientWidth() - kStepListWidth);
    mDescConvOther->SetVisible(false);
    bNext->SetVisible(false);
    bBack->SetVisible(false);
    bFinish->SetVisible(false);
    bConvOtherOK->SetVisible(true);
    ShowPage(pnConvOther);
    greetingsMember_ = member;
    if (member) {
        PlotlessText->SetLocString(member->GreetPlotless);
        UndefinedText->SetLocString(member->GreetUndefined);
    }
}

void TdlgPlotNodeWizard::bConvOtherOKClick(TObject*) {
    // Writes both greetings straight to the member and does not go through SaveNode. mrOk is
    // reported only if there was a member to change.
    if (greetingsMember_) {
        greetingsMember_->GreetPlotless = PlotlessText->LocString;
        greetingsMember_->GreetUndefined = UndefinedText->LocString;
        greetingsMember_ = nullptr;
        SetModalResult(mrOk);
    } else {
        SetModalResult(mrCancel);
    }
}

// --- Loading and saving.

void TdlgPlotNodeWizard::LoadNode() {
    loading_ = true;
    TPlotNode* n = node_;
    // 1. Name, tag and comments.
    NameText->SetLocString(n->Name);
    ePlotNodeTag->SetText(U(n->BaseName));
    mComments->SetText(U(n->Comments));
    // 2. Journal.
    JournalText->SetLocString(n->JournalEntry);
    xbJournal->SetChecked(n->HasJournalEntry());
    UpdateJournalControls();
    eExperience->SetText(plat::rtl::FromUtf8(std::to_string(n->XP)));
    xbEnd->SetChecked(n->JournalEnd);
    // 3. Cast type and member.
    cbCastType->SetItemIndex(-1);
    for (int i = 0; i < cbCastType->Items().Count(); ++i)
        if (static_cast<int32_t>(reinterpret_cast<intptr_t>(cbCastType->Items().Objects(i))) == n->CastKind)
            cbCastType->SetItemIndex(i);
    for (TComboBox* list : {cbCreatures, cbDoors, cbPlaceables}) list->SetItemIndex(-1);
    if (TComboBox* list = MemberList(n->CastKind)) {
        // If the member is not in the list the lookup gives -1, which leaves the list without a
        // selection.
        list->SetItemIndex(list->Items().IndexOfObject(n->CastMember));
        ShowMemberList(n->CastKind);
        SetLockControlsEnabled(n->CastKind != kPlotKindCreature);
    }
    // 4. Unlocker.
    {
        const int i = n->Unlocker ? cbPlaceableUnlocker->Items().IndexOfObject(n->Unlocker) : -1;
        // An unlocker that is missing or not listed falls back to the blank row.
        cbPlaceableUnlocker->SetItemIndex(i >= 0 ? i : 0);
    }
    // 5. Prerequisite. A node saved without one keeps none; only a new node is offered the
    // last earlier node.
    const int count = cbCompletionPlotNode->Items().Count();
    int pre = n->PreReq ? cbCompletionPlotNode->Items().IndexOfObject(n->PreReq) : -1;
    const bool keepNone = !newNode_ && pre < 0;
    // A new node offered three earlier nodes gets index 2, the nearest one before it. With none to
    // offer, count - 1 is -1, which is also "no selection".
    if (pre < 0 && !keepNone) pre = count - 1;
    cbCompletionPlotNode->SetItemIndex(pre);
    cbCompletionPlotNodeChange(cbCompletionPlotNode);
    // "None" is tested first, then the conversation condition if its button is available. Plot
    // state is the fallback for everything else, including the default picked for a new node.
    if (count == 0 || keepNone) rbPrerequisiteNone->SetChecked(true);
    else if (n->PreReqIsConv && rbPrerequisiteIsConversation->Enabled()) rbPrerequisiteIsConversation->SetChecked(true);
    else rbPrerequisiteIsPlotState->SetChecked(true);
    rbPrerequisiteClick(nullptr);
    SetPrerequisiteListEnabled(count > 0);
    // 6. Plot type.
    xbVillainSurrenders->SetChecked(false);
    // The plot type is worked out from other fields. An enemy is a villain. Otherwise a
    // conversation, or a node with neither door nor placeable, gives Conversation; only a silent
    // door or placeable is Open Object. A door that talks therefore loads as Conversation.
    if (n->Enemy) {
        rbPlotTypeVillain->SetChecked(true);
        xbVillainTalks->SetChecked(n->HasConv);
        xbVillainHasInventory->SetChecked(n->ItemLoot != nullptr);
        xbContainer->SetChecked(false);
    } else if (n->HasConv || (!n->CastDoor && !n->CastPlaceable)) {
        rbPlotTypeConversation->SetChecked(true);
        xbVillainTalks->SetChecked(false);
        xbVillainHasInventory->SetChecked(false);
        xbContainer->SetChecked(false);
    } else {
        rbPlotTypeOpenObject->SetChecked(true);
        xbVillainTalks->SetChecked(false);
        xbVillainHasInventory->SetChecked(false);
        xbContainer->SetChecked(n->ItemLoot != nullptr);
    }
    // 7. Unlocker conversation.
    xbUnlockerConversation->SetChecked(n->UnlockerConv);
    UpdateUnlockerBox();
    // 8. Conversation type and texts.
    const TPlotNodeConversation& conv = n->Conversation;
    if (!n->HasConv && !n->UnlockerConv) {
        rbConvTypeQuest->SetChecked(true);
    } else {
        // Exchange has no flag of its own in the node, so it is recognized by its items and gold:
        // a node with neither flag and 50 gold to give opens as Exchange. An item to give counts
        // only if both its resref and its tag are set. The free-form and single flags are tested
        // first and win.
        const bool exchange = !n->ItemTakeTag.IsEmpty() || n->GoldTake > 0 ||
                              (!n->ItemGiveResRef.IsEmpty() && !n->ItemGiveTag.IsEmpty()) || n->GoldGive > 0;
        if (conv.ConvIsFreeForm) rbConvTypeFreeForm->SetChecked(true);
        else if (conv.ConvIsSingle) rbConvTypeSingle->SetChecked(true);
        else if (exchange) rbConvTypeExchangeItems->SetChecked(true);
        else rbConvTypeQuest->SetChecked(true);
        // Free-form texts are not brought into the edits. SaveNode leaves them untouched too, so
        // they survive an edit of the rest of the node.
        if (!conv.ConvIsFreeForm) {
            GreetingText->SetLocString(conv.ConvGreet);
            AcceptText->SetLocString(conv.ConvAccept);
            ActionText->SetLocString(conv.ConvAction);
            RejectText->SetLocString(conv.ConvReject);
            for (TCustomEdit* e : std::initializer_list<TCustomEdit*>{mGreeting, eAccept, mAction, eReject})
                e->SetModified(true);
        }
    }
    // 9. The member's other greetings. A member without a plotless greeting keeps the default
    // texts: its empty strings would fail the Other Greetings test, which Finish also needs
    // while that page is skipped, so a silent node could never be finished.
    if (plotnode::HasPlotlessGreeting(n->CastMember)) {
        PlotlessText->SetLocString(n->CastMember->GreetPlotless);
        UndefinedText->SetLocString(n->CastMember->GreetUndefined);
        mPlotlessGreeting->SetModified(true);
        mUndefinedGreeting->SetModified(true);
    }
    // 10. Script sections.
    ScriptTexts[0] = conv.ScriptCHGreet;
    ScriptTexts[1] = conv.ScriptCHAccept;
    ScriptTexts[2] = conv.ScriptAHAction;
    ScriptTexts[3] = conv.ScriptAHReject;
    ScriptTexts[4] = conv.ScriptCondGreet;
    ScriptTexts[5] = conv.ScriptCondAccept;
    ScriptTexts[6] = conv.ScriptActAction;
    ScriptTexts[7] = conv.ScriptActReject;
    // 11. Take and give.
    eGoldToGiveToPlayer->SetText(plat::rtl::FromUtf8(std::to_string(n->GoldGive)));
    eGoldToTakeFromPlayer->SetText(plat::rtl::FromUtf8(std::to_string(n->GoldTake)));
    {
        const int i = n->ItemTake ? cbTakeItemFromPlayer->Items().IndexOfObject(n->ItemTake) : -1;
        // Either an item or gold is enough to check the box. With 100 gold and no item, it is
        // checked and the list shows the blank row, index 0. SaveNode accepts that index and
        // stores a null item with the 100 gold, so the node comes back unchanged. Giving works the
        // same way.
        xbTakeItemFromPlayer->SetChecked(i >= 0 || n->GoldTake > 0);
        cbTakeItemFromPlayer->SetItemIndex(i >= 0 ? i : 0);
        UpdateTakeControls();
    }
    {
        const int i = n->ItemGive ? cbGiveItemToPlayer->Items().IndexOfObject(n->ItemGive) : -1;
        xbGiveItemToPlayer->SetChecked(i >= 0 || n->GoldGive > 0);
        cbGiveItemToPlayer->SetItemIndex(i >= 0 ? i : 0);
        UpdateGiveControls();
    }
    xbItemToGivePickpocketable->SetChecked(n->ItemGivePickable);
    UpdateItemExchange();
    // 12. Loot.
    {
        const int i = n->ItemLoot ? cbLootItem->Items().IndexOfObject(n->ItemLoot) : -1;
        cbLootItem->SetItemIndex(i >= 0 ? i : 0);
        // The enabled state carries meaning here: SaveNode stores loot only while cbLootItem is
        // enabled.
        SetLootControlsEnabled(i >= 0);
    }
    xbItemToLootPickpocketable->SetChecked(n->ItemLootPickable);
    // 13. Lock.
    TKRSituated* object = n->CastDoor ? static_cast<TKRSituated*>(n->CastDoor)
                                      : static_cast<TKRSituated*>(n->CastPlaceable);
    cbItemKeyTags->SetItemIndex(-1);
    // Only a door or placeable has a lock to load. The door is preferred, and a creature node
    // leaves the pointer null.
    if (object) {
        fraLock->LoadFromObject(object);
        // Starts at 1 to pass over the blank row. The lock stores its key as a tag and not as a
        // prop, so the match is by text; if two props share the tag the last one is selected,
        // which saves the same text.
        for (int i = 1; i < cbItemKeyTags->Items().Count(); ++i)
            if (C(cbItemKeyTags->Items()[i]) == object->KeyName) cbItemKeyTags->SetItemIndex(i);
    }
    // No key, or a key tag that none of the props has, ends on the blank row.
    if (cbItemKeyTags->ItemIndex() < 0) cbItemKeyTags->SetItemIndex(0);
    loading_ = false;
    UpdateNextButton();
}

// Copies the form into the node, the cast member and the lock's object. The cast comes before the
// lock and conversation because those steps use the objects it settles. The writes go directly to
// the live data, with no step to undo them, so this belongs only at Finish.
void TdlgPlotNodeWizard::SaveNode() {
    TPlotNode* n = node_;
    // 1-3. Name, comments, journal, experience and prerequisite.
    n->Name = NameText->LocString;
    n->Comments = C(mComments->Text());
    // Unchecking the journal box discards the stored entry, even if the memo still has text.
    if (xbJournal->Checked()) n->JournalEntry = JournalText->LocString;
    else n->JournalEntry.Clear();
    n->XP = EditInteger(eExperience);
    n->JournalEnd = xbEnd->Checked();
    // The list can keep a selected node while "none" is checked, so the button decides and the
    // selection is ignored.
    n->PreReq = rbPrerequisiteNone->Checked() ? nullptr : SelectedPrerequisite();
    n->PreReqIsConv = rbPrerequisiteIsConversation->Checked();
    // 4. Nothing more without a cast type.
    if (SelectedCastKind() == kPlotKindNone) return;
    // 5-8. The member and the counts.
    const bool open = rbPlotTypeOpenObject->Checked();
    plotnode::TNodeSaveChoice choice;
    choice.Member = SelectedMember();
    choice.HasConv = rbPlotTypeConversation->Checked() || xbVillainTalks->Checked();
    // The box can be checked but disabled, so all three conditions are needed before its
    // conversation counts.
    choice.UnlockerConv = open && xbUnlockerConversation->Enabled() && xbUnlockerConversation->Checked();
    choice.Villain = rbPlotTypeVillain->Checked();
    choice.Unlocker = open ? SelectedUnlocker() : nullptr;
    choice.NoPrerequisite = rbPrerequisiteNone->Checked();
    choice.ConversationType = rbPlotTypeConversation->Checked();
    // Runs before anything below reads the node's door or placeable, because it is the call that
    // receives the newly chosen member and unlocker.
    plotnode::ApplySaveCounts(n, choice);
    TKRSituated* object = n->CastDoor ? static_cast<TKRSituated*>(n->CastDoor)
                                      : static_cast<TKRSituated*>(n->CastPlaceable);
    if (object) {
        fraLock->SaveToObject(object);
        // The key tag can only be one of the props' tags.
        object->KeyName = C(cbItemKeyTags->Text());
        plotnode::ApplyLockFlags(n, choice.ConversationType);
    }
    // 9. Conversation.
    TPlotNodeConversation& conv = n->Conversation;
    if (rbConvTypeFreeForm->Checked()) {
        // Only the flags are set. The texts stay as stored, matching LoadNode, which did not show
        // them.
        conv.ConvIsFreeForm = true;
        conv.ConvIsSingle = false;
    } else if (rbConvTypeSingle->Checked() || choice.UnlockerConv) {
        // A single greeting has no replies or action, so any left from an earlier type are
        // cleared. An unlocker's conversation is stored this way too, whichever of the remaining
        // type buttons is checked.
        conv.ConvIsSingle = true;
        conv.ConvIsFreeForm = false;
        conv.ConvGreet = GreetingText->LocString;
        conv.ConvAccept.Clear();
        conv.ConvAction.Clear();
        conv.ConvReject.Clear();
    } else {
        conv.ConvIsSingle = conv.ConvIsFreeForm = false;
        conv.ConvGreet = GreetingText->LocString;
        conv.ConvAccept = AcceptText->LocString;
        conv.ConvAction = ActionText->LocString;
        conv.ConvReject = RejectText->LocString;
    }
    // 10. The member's other greetings, for its first speaking node.
    if (choice.Member && !plotnode::HasPlotlessGreeting(choice.Member)) {
        choice.Member->GreetPlotless = PlotlessText->LocString;
        choice.Member->GreetUndefined = UndefinedText->LocString;
    }
    // 11. Script sections.
    conv.ScriptCHGreet = ScriptTexts[0];
    conv.ScriptCHAccept = ScriptTexts[1];
    conv.ScriptAHAction = ScriptTexts[2];
    conv.ScriptAHReject = ScriptTexts[3];
    conv.ScriptCondGreet = ScriptTexts[4];
    conv.ScriptCondAccept = ScriptTexts[5];
    conv.ScriptActAction = ScriptTexts[6];
    conv.ScriptActReject = ScriptTexts[7];
    // 12-14. Items and gold.
    if (xbTakeItemFromPlayer->Checked() && cbTakeItemFromPlayer->ItemIndex() >= 0) {
        n->SetItemTake(SelectedProp(cbTakeItemFromPlayer));
        n->GoldTake = EditInteger(eGoldToTakeFromPlayer);
    } else {
        n->SetItemTake(nullptr);
        n->GoldTake = 0;
    }
    if (xbGiveItemToPlayer->Checked() && cbGiveItemToPlayer->ItemIndex() >= 0) {
        n->SetItemGive(SelectedProp(cbGiveItemToPlayer));
        n->ItemGivePickable = xbItemToGivePickpocketable->Checked();
        n->GoldGive = EditInteger(eGoldToGiveToPlayer);
    } else {
        n->SetItemGive(nullptr);
        n->ItemGivePickable = false;
        n->GoldGive = 0;
    }
    // Uses the enabled state set by SetLootControlsEnabled, so a selection left in a disabled list
    // is not saved as loot.
    if (cbLootItem->Enabled() && cbLootItem->ItemIndex() >= 0) {
        n->ItemLootPickable = xbItemToLootPickpocketable->Checked();
        n->SetItemLoot(SelectedProp(cbLootItem));
    } else {
        n->SetItemLoot(nullptr);
        n->ItemLootPickable = false;
    }
}
