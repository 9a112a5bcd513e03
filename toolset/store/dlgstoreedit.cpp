/*
 * Edits a store in a tabbed modal dialog, either one placed in an area or a blueprint. The
 * constructor builds the controls and a working store, FormShow fills the controls through
 * LoadFromStore, and SaveToStore writes them back. Stock is edited directly on the working store,
 * while prices, names, scripts and restrictions stay in the controls until they are saved. OK
 * either assigns the result to the placed store or writes a .UTM file to the work folder. For a
 * blueprint, BlueprintResRef and ResourceType must be set before the form is shown, because
 * FormShow loads from them; CheckResRef in mode 1 sets them.
 */
#include "store/dlgstoreedit.h"

#include <algorithm>

#include "build/reseditor.h"
#include "dialogs/buttonstrip.h"
#include "dialogs/dlgvartable.h"
#include "dialogs/situatedframes_internal.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "palette/dlgpalettechooser.h"
#include "item/dlgchooser.h"
#include "item/dlginventory.h"
#include "module/resourcefilename.h"
#include "module/scriptvariables.h"
#include "objects/baseitems.h"
#include "objects/dialogs/instanceupdater.h"
#include "objects/storeinstance.h"
#include "objects/storetemplate.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "script/editor/editscript.h"
#include "services/helpwindow.h"
#include "services/locedit.h"
#include "services/messageboxes.h"
#include "moduleservices/uniquetags.h"
#include "services/numberentry.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;
using situated_frames::DataOf;
using situated_frames::Narrow;
using situated_frames::TextOf;
using situated_frames::Wide;

namespace {

constexpr uint16_t kScriptType = 2009;
constexpr uint32_t kNoCategoryText = 67083;
constexpr uint32_t kCleanedResRefText = 67085;
constexpr uint32_t kResRefTakenText = 57960;
constexpr uint32_t kErrorCaption = 63838;
// Nine digits, matching the SetMaxLength(9) on the three price boxes, so the longest number that
// can be typed is still in range.
constexpr int32_t kMaxPrice = 999999999;
constexpr int32_t kDefaultIdentifyPrice = 100;
// Put into the buying limit and the store's gold when their check box is ticked and the box holds
// no earlier number.
constexpr int32_t kDefaultLimit = 10000;
// Mark up starts at 1 while both mark downs start at 0. The two mark downs share one maximum,
// which udMarkDownChangingEx relies on.
constexpr int16_t kMarkUpMin = 1, kMarkUpMax = 1000, kMarkDownMax = 100;

// Takes the value as 32 bits so that clamping comes before narrowing: 70000 with a high of 1000
// gives 1000, where a plain cast to 16 bits would give 4464. The low bound must not exceed the
// high one.
int16_t Clamped(int32_t value, int16_t low, int16_t high) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, low, high));
}

// The number of the box, or `fallback` when its text is none.
int32_t NumberOf(const TEdit* edit, int32_t fallback) {
    const CExoString text = TextOf(edit);
    const char* p = text.Text();
    if (p == nullptr || *p == 0) return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(p, &end, 10);
    // Rejects text without digits and text with anything after them, so "12x" gives the fallback
    // instead of 12.
    if (end == p || *end != 0) return fallback;
    // Keeps a number too large for 32 bits at the limit instead of letting it wrap: 5000000000
    // becomes 2147483647.
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

void ShowNumber(TEdit* edit, int32_t value) { edit->SetText(plat::rtl::ToUString(std::to_string(value))); }

// An empty result means there is nowhere to write, and SaveBlueprint then counts the save as
// failed.
CExoString WorkFolder() {
    if (g_pExoBase == nullptr || g_pExoBase->Aliases == nullptr) return CExoString();
    return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
}

// Without a resource manager this reports that nothing exists, so CheckResRef treats every name as
// free.
bool ResExists(const CResRef& resRef, uint16_t type) { return g_pExoResMan != nullptr && g_pExoResMan->Exists(resRef, type); }

}  // namespace

// Appends one row of string numbers and returns its index, which the caller stores as the
// control's tag. The constructor adds two rows first, so the first call here, for bOk, returns 2
// and the next, for bCancel, returns 3.
int TdlgStoreEdit::LocRow(int32_t caption, int32_t shortHint, int32_t longHint) {
    Loc.push_back({caption, shortHint, longHint});
    return static_cast<int>(Loc.size()) - 1;
}

TdlgStoreEdit::TdlgStoreEdit(plat::rtl::TComponent* owner, bool instanceMode, bool resRefEditable,
                             TKRStoreInstance* placedStore)
    : TForm(owner), InstanceMode(instanceMode), ResRefEditable(resRefEditable), SourceStore(placedStore),
      VariableTable(std::make_unique<TKRScriptVariableTable>()), LocNameEdit(std::make_unique<TKRTLocEdit>()) {
    SetName("dlgStoreEdit");
    SetCaption(u"Store");
    SetPosition(poOwnerFormCenter);
    SetBorderStyle(bsDialog);
    SetShowHint(true);
    SetClientWidth(560);
    SetClientHeight(470);
    // Row 0 holds no text, and row 1 holds the form's own caption, which the form's tag of 1
    // selects. Both must be in place before SetUpControls, since LocRow hands out the indexes that
    // follow.
    Loc.push_back({-1, -1, -1});
    Loc.push_back({7873, -1, -1});
    SetTag(1);
    SetUpControls();
    // Runs after every LocRow call, because the tags index this table and a later push_back could
    // move its storage.
    LocalizeControls(this, Loc.data());

    LocNameEdit->BindEdit(eName);
    LocNameEdit->SetLanguageButton(bName);
    bUpdateInstancesInArea->SetVisible(false);
    for (TEdit* e : {eIdentifyPrice, eMaxBuyPrice, eStoreGold}) e->OnEnter = [](TObject* s) { GetMaskEditInteger(s); };
    PaletteChooser = new TdlgPaletteChooser(this);
    PaletteChooser->LoadPalette(kStorePalette);
    // The category 255 means none chosen, and bOkClick refuses to save a blueprint with it. The
    // name shown comes from PaletteChooser, so the chooser has to exist and have its palette
    // loaded first.
    SetPaletteCategory(255);

    // The item tree is a whole chooser form embedded in the panel on the restrictions page. Its
    // tree events are redirected here so that a selection updates the buttons and a double click
    // adds the item.
    BaseItemChooser = new TdlgChooser(this);
    BaseItemChooser->SetEmbedded(true);
    BaseItemChooser->SetParent(pBaseItemChooser);
    BaseItemChooser->SetAlign(alClient);
    BaseItemChooser->tvDisplay->OnClick = [this](TObject*) { UpdateRestrictionButtons(); };
    BaseItemChooser->tvDisplay->OnChange = [this](TObject*, TTreeNode*) { UpdateRestrictionButtons(); };
    BaseItemChooser->tvDisplay->OnDblClick = [this](TObject* s) { bRestrictedItemsAddClick(s); };
    BaseItemChooser->Show();
    BaseItemChooser->FillFrom2DA("BASEITEMS", "NAME");
    if (TTreeNode* top = BaseItemChooser->tvDisplay->Items().GetFirstNode()) BaseItemChooser->tvDisplay->SetSelected(top);

    pcProperties->SetActivePage(tsBasic);
    // The resref is locked by default. It is opened below for a blueprint whose resref may be
    // edited, and by SetSaveAsBlueprint.
    eResRef->SetReadOnly(true);
    eResRef->SetColor(clBtnFace);
    if (InstanceMode) {
        // A placed store needs no resref check, and eResRefChange leaves the button alone in that
        // case, so OK is enabled here.
        bOk->SetEnabled(true);
        for (TControl* c : std::initializer_list<TControl*>{lPaletteCategory, ePaletteCategory, bPaletteCategory})
            c->SetVisible(false);
        WorkInstance = std::make_unique<TKRStoreInstance>(nullptr);
        // The copy takes the inventory edits, so the placed store is not written to until
        // bOkClick. The qualified call runs the TKRStore version of Assign and bypasses an
        // override.
        if (SourceStore != nullptr) WorkInstance->TKRStore::Assign(*SourceStore);
    } else {
        // Stays empty until FormShow loads it, as the resref and type are not passed to the
        // constructor.
        WorkTemplate = std::make_unique<TKRStoreTemplate>();
        if (ResRefEditable) {
            eResRef->SetReadOnly(false);
            eResRef->SetColor(clWindow);
        } else {
            bUpdateInstancesInArea->SetVisible(true);
        }
    }
    UpdateRestrictionButtons();
}

// LocNameEdit is bound to eName and bName, so it is released ahead of the other members, while the
// form's controls still exist.
TdlgStoreEdit::~TdlgStoreEdit() { LocNameEdit.reset(); }

// Creates the controls page by page with small helpers that also give each one its text row and
// bounds. It must run once, before the constructor localizes the form or uses a control pointer.
void TdlgStoreEdit::SetUpControls() {
    TPanel* strip = NewButtonStrip(this, "pButtons");
    bOk = New<TButton>(this, strip, "bOk");
    bOk->SetTag(LocRow(5197, 7205, 7206));
    bOk->SetDefault(true);
    bOk->OnClick = [this](TObject* s) { bOkClick(s); };
    bCancel = New<TButton>(this, strip, "bCancel");
    bCancel->SetTag(LocRow(67, 7207, 7208));
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);
    bCancel->SetFlowJoin(true);

    pcProperties = New<TPageControl>(this, this, "pcProperties");
    pcProperties->SetTag(-1);
    pcProperties->SetAlign(alClient);
    auto page = [this](const char* name, int32_t strRef) {
        TTabSheet* sheet = New<TTabSheet>(this, pcProperties, name);
        sheet->SetPageControl(pcProperties);
        sheet->SetTag(LocRow(strRef));
        return sheet;
    };
    tsBasic = page("tsBasic", 7119);
    tsAdvanced = page("tsAdvanced", 7120);
    tsRestrictions = page("tsRestrictions", 84379);
    tsComments = page("tsComments", 7094);

    auto label = [this](TWinControl* parent, const char* name, int32_t strRef, int x, int y, int w = 110) {
        TLabel* l = New<TLabel>(this, parent, name);
        l->SetTag(LocRow(strRef));
        l->SetBounds(x, y + 3, w, 18);
        return l;
    };
    // A negative hint gives the box the tag -1 in place of a row, so no row is added for it.
    auto edit = [this](TWinControl* parent, const char* name, int x, int y, int w, int32_t hint = -1) {
        TEdit* e = New<TEdit>(this, parent, name);
        e->SetTag(hint < 0 ? -1 : LocRow(-1, hint, hint));
        e->SetBounds(x, y, w, 24);
        return e;
    };
    auto button = [this](TWinControl* parent, const char* name, int32_t strRef, int x, int y, int w, int32_t shortHint = -1,
                         int32_t longHint = -1) {
        TButton* b = New<TButton>(this, parent, name);
        b->SetTag(LocRow(strRef, shortHint, longHint));
        b->SetBounds(x, y, w, 24);
        return b;
    };
    auto check = [this](TWinControl* parent, const char* name, int32_t strRef, int x, int y, int w) {
        TCheckBox* c = New<TCheckBox>(this, parent, name);
        c->SetTag(LocRow(strRef));
        c->SetBounds(x, y, w, 22);
        return c;
    };
    auto group = [this](TWinControl* parent, const char* name, int32_t strRef, int x, int y, int w, int h) {
        TGroupBox* g = New<TGroupBox>(this, parent, name);
        g->SetTag(LocRow(strRef));
        g->SetBounds(x, y, w, h);
        return g;
    };
    // Places the arrows against the right edge of the box they drive, so the box must already have
    // its bounds: eMarkUp at 150 with width 60 puts them at 210.
    auto upDown = [this](TWinControl* parent, const char* name, TEdit* associate, int16_t low, int16_t high, int32_t hint) {
        TUpDown* ud = New<TUpDown>(this, parent, name);
        ud->SetTag(LocRow(-1, hint, hint));
        ud->SetMin(low);
        ud->SetMax(high);
        ud->SetAssociate(associate);
        ud->SetBounds(associate->Left() + associate->Width(), associate->Top(), 17, 24);
        return ud;
    };

    // Basic.
    lLocName = label(tsBasic, "lLocName", 154, 12, 12);
    eName = edit(tsBasic, "eName", 130, 12, 330, 7122);
    bName = button(tsBasic, "bName", 7304, 466, 12, 30, 7118, 7117);
    lTag = label(tsBasic, "lTag", 7123, 12, 42);
    eTag = edit(tsBasic, "eTag", 130, 42, 330, 7124);
    eTag->SetMaxLength(kMaxTagLength);
    eTag->OnChange = [](TObject* s) { FilterEditTagText(s); };
    bUniqueTag = button(tsBasic, "bUniqueTag", 7304, 466, 42, 30, 7124, 7126);
    bUniqueTag->OnClick = [this](TObject* s) { bUniqueTagClick(s); };
    lPaletteCategory = label(tsBasic, "lPaletteCategory", 7210, 12, 72);
    ePaletteCategory = edit(tsBasic, "ePaletteCategory", 130, 72, 330);
    ePaletteCategory->SetReadOnly(true);
    ePaletteCategory->SetColor(clBtnFace);
    bPaletteCategory = button(tsBasic, "bPaletteCategory", 7304, 466, 72, 30, 7110, 7113);
    bPaletteCategory->OnClick = [this](TObject* s) { bPaletteCategoryClick(s); };
    bInventory = button(tsBasic, "bInventory", 7185, 12, 104, 140, 7202, 7203);
    bInventory->OnClick = [this](TObject* s) { bInventoryClick(s); };

    gbPricing = group(tsBasic, "gbPricing", 7798, 12, 138, 260, 140);
    lMarkUp = label(gbPricing, "lMarkUp", 7799, 10, 20);
    eMarkUp = edit(gbPricing, "eMarkUp", 150, 20, 60);
    udMarkUp = upDown(gbPricing, "udMarkUp", eMarkUp, kMarkUpMin, kMarkUpMax, 7803);
    lMarkDown = label(gbPricing, "lMarkDown", 7800, 10, 50);
    eMarkDown = edit(gbPricing, "eMarkDown", 150, 50, 60);
    udMarkDown = upDown(gbPricing, "udMarkDown", eMarkDown, 0, kMarkDownMax, 7804);
    xbWillIdentify = check(gbPricing, "xbWillIdentify", 84369, 10, 80, 240);
    xbWillIdentify->OnClick = [this](TObject* s) { xbWillIdentifyClick(s); };
    lIdentifyPrice = label(gbPricing, "lIdentifyPrice", 84370, 10, 106);
    eIdentifyPrice = edit(gbPricing, "eIdentifyPrice", 150, 106, 90, 84376);
    eIdentifyPrice->SetMaxLength(9);
    eIdentifyPrice->OnExit = [this](TObject* s) { eIdentifyPriceExit(s); };

    gbStolen = group(tsBasic, "gbStolen", 7801, 284, 138, 250, 90);
    cbBlackMarket = check(gbStolen, "cbBlackMarket", 7802, 10, 20, 230);
    cbBlackMarket->OnClick = [this](TObject* s) { cbBlackMarketClick(s); };
    lStolenMarkDown = label(gbStolen, "lStolenMarkDown", 7800, 10, 50);
    eBMMarkDown = edit(gbStolen, "eBMMarkDown", 150, 50, 60);
    udBMMarkDown = upDown(gbStolen, "udBMMarkDown", eBMMarkDown, 0, kMarkDownMax, 7806);

    gbRestrictions = group(tsBasic, "gbRestrictions", 84379, 12, 286, 522, 84);
    xbHasMaxBuyPrice = check(gbRestrictions, "xbHasMaxBuyPrice", 84371, 10, 20, 200);
    xbHasMaxBuyPrice->OnClick = [this](TObject* s) { xbHasMaxBuyPriceClick(s); };
    lMaxBuyPrice = label(gbRestrictions, "lMaxBuyPrice", 84372, 230, 20);
    eMaxBuyPrice = edit(gbRestrictions, "eMaxBuyPrice", 350, 20, 120, 84377);
    eMaxBuyPrice->SetMaxLength(9);
    eMaxBuyPrice->OnExit = [this](TObject* s) { eMaxBuyPriceExit(s); };
    xbHasLimitedGold = check(gbRestrictions, "xbHasLimitedGold", 84373, 10, 50, 200);
    xbHasLimitedGold->OnClick = [this](TObject* s) { xbHasLimitedGoldClick(s); };
    lStoreGold = label(gbRestrictions, "lStoreGold", 84374, 230, 50);
    eStoreGold = edit(gbRestrictions, "eStoreGold", 350, 50, 120, 84378);
    eStoreGold->SetMaxLength(9);
    eStoreGold->OnExit = [this](TObject* s) { eStoreGoldExit(s); };

    // These handlers read and move the neighbouring up-downs, so they are attached once all three
    // exist.
    udMarkUp->OnChangingEx = [this](TObject* s, bool& allow, int16_t v, TUpDownDirection) { udMarkUpChangingEx(s, allow, v); };
    udMarkDown->OnChangingEx = [this](TObject* s, bool& allow, int16_t v, TUpDownDirection) {
        udMarkDownChangingEx(s, allow, v);
    };
    udBMMarkDown->OnChangingEx = [this](TObject* s, bool& allow, int16_t v, TUpDownDirection) {
        udBMMarkDownChangingEx(s, allow, v);
    };
    // Typed text reaches the up-down when the box loses focus. SaveToStore reads the up-down's
    // position and not the text, so without this step a typed number could be missed.
    eMarkUp->OnExit = [this](TObject* s) { udMarkUp->SetPosition(Clamped(ClampEditInteger(s, kMarkUpMin, kMarkUpMax), kMarkUpMin, kMarkUpMax)); };
    eMarkDown->OnExit = [this](TObject* s) { udMarkDown->SetPosition(Clamped(ClampEditInteger(s, 0, kMarkDownMax), 0, kMarkDownMax)); };
    eBMMarkDown->OnExit = [this](TObject* s) {
        udBMMarkDown->SetPosition(Clamped(ClampEditInteger(s, 0, kMarkDownMax), 0, kMarkDownMax));
    };
    for (TEdit* e : {eIdentifyPrice, eMaxBuyPrice, eStoreGold})
        e->OnKeyDown = [](TObject* s, uint16_t& key, TShiftState shift) { EditEnterKeyDown(s, key, shift); };

    // Advanced.
    lResRef = label(tsAdvanced, "lResRef", 7128, 12, 12, 130);
    eResRef = edit(tsAdvanced, "eResRef", 150, 12, 200, 7129);
    eResRef->SetMaxLength(CResRef::kMaxLength);
    eResRef->OnChange = [this](TObject* s) { eResRefChange(s); };
    gbEvents = group(tsAdvanced, "gbEvents", 2302, 12, 48, 522, 94);
    // Builds one event row and stores the new controls through the reference parameters, which are
    // the form's own members.
    auto scriptRow = [&](const char* labelName, int32_t labelRef, const char* comboName, const char* browseName,
                         const char* editName, int y, TLabel*& l, TComboBox*& box, TButton*& browse, TButton*& editButton) {
        l = label(gbEvents, labelName, labelRef, 10, y, 120);
        box = New<TComboBox>(this, gbEvents, comboName);
        box->SetTag(LocRow(-1, 7276, 7276));
        box->SetBounds(140, y, 200, 24);
        box->SetMaxLength(CResRef::kMaxLength);
        // Capturing box by value copies the pointer it refers to at this moment, so the handler
        // stays valid after scriptRow returns. That is why box must be assigned before the
        // handlers are made. The list is filled when the combo is first entered, which spares the
        // form a resource listing while it is built.
        box->OnEnter = [box](TObject*) { FillResRefComboIfEmpty(box, kScriptType, CExoString()); };
        box->OnChange = [](TObject* s) { FilterComboResRefText(s); };
        browse = button(gbEvents, browseName, 7304, 346, y, 30);
        browse->OnClick = [this, box](TObject*) { bBrowseScriptClick(box); };
        editButton = button(gbEvents, editName, 7183, 382, y, 70, 7513, 7513);
        editButton->OnClick = [this, box](TObject*) { bEditScriptClick(box); };
    };
    scriptRow("lOnOpenStore", 7807, "cbOnOpenStore", "bOnOpenStore", "bOnOpenStoreEdit", 20, lOnOpenStore, cbOnOpenStore,
              bOnOpenStore, bOnOpenStoreEdit);
    scriptRow("lOnStoreClosed", 84375, "cbOnStoreClosed", "bOnStoreClosed", "bEditOnStoreClosed", 54, lOnStoreClosed,
              cbOnStoreClosed, bOnStoreClosed, bEditOnStoreClosed);
    bUpdateInstancesInArea = button(tsAdvanced, "bUpdateInstancesInArea", 7188, 12, 156, 200, 7201, 7201);
    bUpdateInstancesInArea->OnClick = [this](TObject* s) { bUpdateInstancesInAreaClick(s); };
    bVariables = button(tsAdvanced, "bVariables", 7922, 222, 156, 130, 83315, 83314);
    bVariables->OnClick = [this](TObject* s) { bVariablesClick(s); };

    // Restrictions.
    rbWillNotBuy = New<TRadioButton>(this, tsRestrictions, "rbWillNotBuy");
    rbWillNotBuy->SetTag(LocRow(84389));
    rbWillNotBuy->SetBounds(12, 10, 500, 22);
    rbWillNotBuy->SetChecked(true);
    rbWillOnlyBuy = New<TRadioButton>(this, tsRestrictions, "rbWillOnlyBuy");
    rbWillOnlyBuy->SetTag(LocRow(84390));
    rbWillOnlyBuy->SetBounds(12, 34, 500, 22);
    lBaseItems = label(tsRestrictions, "lBaseItems", 7726, 12, 62, 200);
    pBaseItemChooser = New<TPanel>(this, tsRestrictions, "pBaseItemChooser");
    pBaseItemChooser->SetTag(-1);
    pBaseItemChooser->SetCaption(u"");
    pBaseItemChooser->SetBevelOuter(bvNone);
    pBaseItemChooser->SetBounds(12, 86, 220, 280);
    bRestrictedItemsAdd = button(tsRestrictions, "bRestrictedItemsAdd", 5581, 244, 140, 44);
    bRestrictedItemsAdd->OnClick = [this](TObject* s) { bRestrictedItemsAddClick(s); };
    bRestrictedItemsRemove = button(tsRestrictions, "bRestrictedItemsRemove", 7240, 244, 174, 44);
    bRestrictedItemsRemove->OnClick = [this](TObject* s) { bRestrictedItemsRemoveClick(s); };
    bRestrictedItemsRemoveAll = button(tsRestrictions, "bRestrictedItemsRemoveAll", 84388, 244, 208, 44);
    bRestrictedItemsRemoveAll->OnClick = [this](TObject* s) { bRestrictedItemsRemoveAllClick(s); };
    bRestrictedItemsAddAll = button(tsRestrictions, "bRestrictedItemsAddAll", 84387, 244, 242, 44);
    bRestrictedItemsAddAll->SetVisible(false);
    bRestrictedItemsAddAll->SetEnabled(false);
    bRestrictedItemsAddAll->OnClick = [this](TObject*) { UpdateRestrictionButtons(); };
    lRestrictedItems = label(tsRestrictions, "lRestrictedItems", 84391, 300, 62, 200);
    lbRestrictedItems = New<TListBox>(this, tsRestrictions, "lbRestrictedItems");
    lbRestrictedItems->SetTag(-1);
    // Sorting moves rows as names are added, so an id is kept as the row's object and never worked
    // out from its position. It also means SaveToStore writes the listed ids in name order.
    lbRestrictedItems->SetSorted(true);
    lbRestrictedItems->SetBounds(300, 86, 234, 280);
    lbRestrictedItems->OnClick = [this](TObject*) { UpdateRestrictionButtons(); };
    lbRestrictedItems->OnDblClick = [this](TObject* s) { bRestrictedItemsRemoveClick(s); };

    // Comments.
    mComments = New<TMemo>(this, tsComments, "mComments");
    mComments->SetTag(-1);
    mComments->SetAlign(alClient);
    mComments->SetScrollBars(ssVertical);

    OnShow = [this](TObject* s) { FormShow(s); };
}

CExoString TdlgStoreEdit::LocNameText() const { return LocNameEdit->GetText(); }

// Returns the working store of the current mode, still owned by the form. It is not the placed
// store itself, and it does not reflect unsaved values in the controls.
TKRStore* TdlgStoreEdit::EditedStore() const {
    if (InstanceMode) return WorkInstance.get();
    return WorkTemplate.get();
}

void TdlgStoreEdit::SetPaletteCategory(uint8_t category) {
    PaletteCategory = category;
    ePaletteCategory->SetText(Wide(PaletteChooser->GetCategoryName(category)));
}

// Turns the editing of a placed store into saving it as a new blueprint, which needs a resref and
// a palette category, so those controls are opened. Call it before the form is shown: FormShow
// reads the flag to choose the page and fill in the proposed resref.
void TdlgStoreEdit::SetSaveAsBlueprint(bool saveAsBlueprint) {
    SaveAsBlueprint = saveAsBlueprint;
    if (!saveAsBlueprint) return;
    eResRef->SetReadOnly(false);
    eResRef->SetColor(clWindow);
    for (TControl* c : std::initializer_list<TControl*>{lPaletteCategory, ePaletteCategory, bPaletteCategory}) {
        c->SetVisible(true);
        c->SetEnabled(true);
    }
}

// Mode 1 prepares the form for a source resref: it records the source, proposes a name and finds
// the resource type. Other modes check a name typed by the user before a save. On success
// BlueprintResRef holds the name to use, and a false result means the caller must not go on.
bool TdlgStoreEdit::CheckResRef(const CResRef& resRef, int mode) {
    if (mode == 1) {
        BlueprintResRef = resRef;
        CResRef proposed = resRef;
        if (ResRefEditable) {
            // The proposal for an editable resref starts from the name without its reserved prefix
            // and is then made unique, so the source blueprint is not the default target of the
            // save.
            const CResRef stripped(StripReservedPrefix(resRef.CopyToString()));
            if (g_pExoResMan == nullptr || !g_pExoResMan->MakeUniqueResRef(stripped, kStoreType, proposed)) return false;
        }
        ResRefText = proposed.CopyToString();
        // The current type wins when the resref exists in both. If it exists in neither,
        // ResourceType keeps the value it had.
        if (ResExists(resRef, kStoreType))
            ResourceType = kStoreType;
        else if (ResExists(resRef, kOldStoreType))
            ResourceType = kOldStoreType;
        return true;
    }
    ResourceType = kStoreType;
    CResRef r = resRef;
    const CResRef cleaned = MakeResRefFromName(r.CopyToString(), 0, CExoString("store"));
    // The name is compared with its cleaned form, and a difference needs the user's consent.
    // Declining ends the check and leaves BlueprintResRef unchanged.
    if (!(cleaned.CopyToString() == r.CopyToString())) {
        if (ShowMessageBox(this, GetTlkString(kCleanedResRefText).Text(), GetTlkString(kErrorCaption).Text(),
                           MB_YESNO | MB_ICONQUESTION, this) != IDYES)
            return false;
        r = cleaned;
        // A cleaned name that is taken is swapped for a unique one here. A name that needed no
        // cleaning gets no such help and runs into the message about a taken resref below.
        if (ResExists(cleaned, kStoreType) && g_pExoResMan != nullptr) {
            CResRef unique;
            if (g_pExoResMan->MakeUniqueResRef(cleaned, kStoreType, unique)) r = unique;
        }
    }
    // With an editable resref, a store of the older type under the same name also counts as taken.
    const bool isFree = !ResExists(r, kStoreType) && (!ResRefEditable || !ResExists(r, kOldStoreType));
    bool outside = true;
    if (!CheckReservedResRef(r, outside, false)) return false;
    if (isFree) {
        BlueprintResRef = r;
        return true;
    }
    ShowMessageBox(this, GetTlkString(kResRefTakenText).Text(), GetTlkString(kErrorCaption).Text(), MB_OK | MB_ICONERROR,
                   this);
    // SaveBlueprint puts ResRefText back into the box after a refusal, so the user sees the last
    // accepted resref again and not the taken one.
    ResRefText = BlueprintResRef.CopyToString();
    return false;
}

// Loads the store into the controls each time the form is shown, so edits still held in the
// controls from an earlier showing are replaced.
void TdlgStoreEdit::FormShow(TObject*) {
    RecreateHelpWindow();
    RefreshScriptLists();
    for (TEdit* e : {eMarkUp, eMarkDown, eBMMarkDown}) {
        e->OnEnter = [](TObject* s) { GetMaskEditInteger(s); };
        e->OnChange = [](TObject* s) { FilterEditIntegerText(s); };
        e->OnKeyDown = [](TObject* s, uint16_t& key, TShiftState shift) { EditEnterKeyDown(s, key, shift); };
    }
    if (InstanceMode) {
        if (SourceStore != nullptr) LoadFromStore(*SourceStore);
        if (SaveAsBlueprint) {
            // Has to follow LoadFromStore, which puts the store's own template resref into the box
            // and would overwrite the proposed name.
            eResRef->SetText(Wide(ResRefText));
            pcProperties->SetActivePage(tsAdvanced);
            if (eResRef->CanFocus()) eResRef->SetFocus();
        }
        return;
    }
    const CExoString name = BlueprintResRef.CopyToString();
    WorkTemplate->Load(name.Text() ? name.Text() : "", ResourceType);
    // The category is part of the loaded template, so this replaces the 255 set by the constructor
    // and can run no earlier than the load.
    SetPaletteCategory(WorkTemplate->PaletteID);
    LoadFromStore(*WorkTemplate);
    if (ResRefEditable) eResRef->SetText(Wide(ResRefText));
}

// Shows the ids that have a base item name and sets the others aside in UnlistedRestrictions, so
// that saving does not drop them. With ids 4, 9 and 12 where 9 has no name, the box shows 4 and
// 12, and SaveToStore appends 9 after them.
void TdlgStoreEdit::ListRestrictions(const std::vector<int32_t>& ids) {
    lbRestrictedItems->Items().Clear();
    UnlistedRestrictions.clear();
    for (int32_t id : ids) {
        const CKRBaseItem* base = g_pBaseItemArray != nullptr ? g_pBaseItemArray->GetBaseItem(id) : nullptr;
        const CExoString name = base != nullptr ? base->GetName() : CExoString();
        if (name.IsEmpty()) {
            UnlistedRestrictions.push_back(id);
            continue;
        }
        lbRestrictedItems->Items().AddObject(Wide(name), DataOf(id));
    }
}

void TdlgStoreEdit::LoadFromStore(const TKRStore& store) {
    int32_t markUp = store.MarkUp, markDown = store.MarkDown;
    const int32_t bmMarkDown = store.BM_MarkDown;
    // Restores the order the up-downs expect: mark up is at least mark down, which is at least the
    // stolen goods mark down when that trade is on. Stored values of 50, 80 and 90 with the black
    // market on become 90, 90 and 90; with it off they become 80, 80 and 90.
    if (store.BlackMarket != 0 && markDown < bmMarkDown) markDown = bmMarkDown;
    if (markUp < markDown) markUp = markDown;
    // Set from the top of the chain downwards, so whatever a changing handler does to a lower
    // up-down is replaced by the lines that follow.
    udMarkUp->SetPosition(Clamped(markUp, kMarkUpMin, kMarkUpMax));
    udMarkDown->SetPosition(Clamped(markDown, 0, kMarkDownMax));
    udBMMarkDown->SetPosition(Clamped(bmMarkDown, 0, kMarkDownMax));
    cbBlackMarket->SetChecked(store.BlackMarket != 0);
    // Called directly so that the enabled state is right even when the tick did not change.
    cbBlackMarketClick(cbBlackMarket);

    // A negative amount means the feature is off, so the ticks are derived from the numbers. The
    // boxes are filled after the ticks because the click handlers write a default or -1 into them,
    // which would otherwise replace the stored values.
    xbWillIdentify->SetChecked(store.IdentifyPrice >= 0);
    xbHasMaxBuyPrice->SetChecked(store.MaxBuyPrice >= 0);
    xbHasLimitedGold->SetChecked(store.StoreGold >= 0);
    ShowNumber(eIdentifyPrice, store.IdentifyPrice);
    ShowNumber(eMaxBuyPrice, store.MaxBuyPrice);
    ShowNumber(eStoreGold, store.StoreGold);
    lIdentifyPrice->SetEnabled(xbWillIdentify->Checked());
    eIdentifyPrice->SetEnabled(xbWillIdentify->Checked());
    lMaxBuyPrice->SetEnabled(xbHasMaxBuyPrice->Checked());
    eMaxBuyPrice->SetEnabled(xbHasMaxBuyPrice->Checked());
    lStoreGold->SetEnabled(xbHasLimitedGold->Checked());
    eStoreGold->SetEnabled(xbHasLimitedGold->Checked());
    // The minimum of -1 lets the exit handlers leave the marker for no limit in place, while 0
    // applies once a limit is in use.
    MaxBuyPriceMinimum = xbHasMaxBuyPrice->Checked() ? 0 : -1;
    StoreGoldMinimum = xbHasLimitedGold->Checked() ? 0 : -1;

    BlueprintResRef = store.TemplateResRef;
    eResRef->SetText(Wide(store.TemplateResRef));
    LocNameEdit->SetLocString(store.LocName);
    // A store without a tag is offered its template resref as one, and saving then stores it.
    eTag->SetText(Wide(store.Tag.IsEmpty() ? store.TemplateResRef.CopyToString() : store.Tag));

    // One list is shown at a time. WillOnlyBuy decides the mode, and WillNotBuy is used when it is
    // empty, also when both are.
    if (store.WillOnlyBuy.empty()) {
        rbWillNotBuy->SetChecked(true);
        ListRestrictions(store.WillNotBuy);
    } else {
        rbWillOnlyBuy->SetChecked(true);
        ListRestrictions(store.WillOnlyBuy);
    }
    cbOnOpenStore->SetText(Wide(store.OnOpenStore));
    cbOnStoreClosed->SetText(Wide(store.OnStoreClosed));
    mComments->SetText(Wide(store.Comment));
    // The form edits its own copy of the variables, which goes back to a store in SaveToStore.
    VariableTable->Assign(*store.VarTable);
    UpdateRestrictionButtons();
}

// Writes the form's values into the given store and leaves its inventory pages alone. Callers that
// also copy a working store must do so first, or that copy would overwrite what is written here.
void TdlgStoreEdit::SaveToStore(TKRStore& store) {
    store.TemplateResRef = BlueprintResRef;
    store.MarkUp = udMarkUp->Position();
    store.MarkDown = udMarkDown->Position();
    store.BM_MarkDown = udBMMarkDown->Position();
    store.BlackMarket = cbBlackMarket->Checked() ? 1 : 0;
    // An unticked box holds the text -1, which is saved as it stands. A box with no readable
    // number falls back to the default fee here, but to -1, no limit, in the next two lines.
    store.IdentifyPrice = NumberOf(eIdentifyPrice, kDefaultIdentifyPrice);
    store.MaxBuyPrice = NumberOf(eMaxBuyPrice, -1);
    store.StoreGold = NumberOf(eStoreGold, -1);
    store.OnOpenStore = situated_frames::ResRefOf(cbOnOpenStore);
    store.OnStoreClosed = situated_frames::ResRefOf(cbOnStoreClosed);
    store.Tag = TextOf(eTag);
    store.LocName = LocNameEdit->LocString;
    store.Comment = TextOf(mComments);
    // Both lists are emptied so that the one for the unselected mode does not keep its old ids.
    store.WillNotBuy.clear();
    store.WillOnlyBuy.clear();
    std::vector<int32_t>& list = rbWillOnlyBuy->Checked() ? store.WillOnlyBuy : store.WillNotBuy;
    for (int i = 0; i < lbRestrictedItems->Items().Count(); ++i)
        list.push_back(static_cast<int32_t>(situated_frames::ValueOf(lbRestrictedItems->Items().Objects(i))));
    // Ids that could not be shown follow the listed ones, in whichever list the radio buttons
    // select.
    list.insert(list.end(), UnlistedRestrictions.begin(), UnlistedRestrictions.end());
    store.VarTable->Assign(*VariableTable);
}

// Lowering mark up below mark down pulls mark down along: with both at 80, a step to 79 sets mark
// down to 79. A proposed value under the minimum of 1 is ignored, as it cannot become the
// position.
void TdlgStoreEdit::udMarkUpChangingEx(TObject*, bool&, int16_t value) {
    if (MarkUpGuard) return;
    if (value >= 1 && value < udMarkDown->Position()) {
        // The guard makes udMarkDownChangingEx return at once, so a change made here does not come
        // back to mark up.
        MarkDownGuard = true;
        udMarkDown->SetPosition(value);
        MarkDownGuard = false;
    }
}

// Mark down sits between its two neighbours and can push either. With mark up 90, mark down 90 and
// stolen 50, a change to 95 raises mark up to 95, and a change to 40 lowers stolen to 40.
void TdlgStoreEdit::udMarkDownChangingEx(TObject*, bool& allow, int16_t value) {
    if (MarkDownGuard) return;
    // Refused before a neighbour is touched, otherwise mark up would be raised for a value that
    // mark down cannot take.
    if (value > udBMMarkDown->Max()) {
        allow = false;
        return;
    }
    if (value > udMarkUp->Position()) {
        MarkUpGuard = true;
        udMarkUp->SetPosition(value);
        MarkUpGuard = false;
    }
    if (value < udBMMarkDown->Position()) {
        BMMarkDownGuard = true;
        udBMMarkDown->SetPosition(value);
        BMMarkDownGuard = false;
    }
}

// Stolen goods may not pay better than ordinary ones, so raising this value lifts mark down with
// it: at a mark down of 60, a change to 65 makes both 65.
void TdlgStoreEdit::udBMMarkDownChangingEx(TObject*, bool&, int16_t value) {
    if (BMMarkDownGuard) return;
    if (udMarkDown->Position() < value) {
        MarkDownGuard = true;
        udMarkDown->SetPosition(value);
        MarkDownGuard = false;
    }
}

// Switching the trade off locks the percentage but keeps it, and SaveToStore writes it either way.
void TdlgStoreEdit::cbBlackMarketClick(TObject*) {
    const bool on = cbBlackMarket->Checked();
    lStolenMarkDown->SetEnabled(on);
    eBMMarkDown->SetEnabled(on);
    udBMMarkDown->SetEnabled(on);
    eBMMarkDown->SetReadOnly(!on);
}

// Ticking fills in the default fee when the box holds -1 or no number, and keeps another number.
// Unticking writes -1, so a fee of 250 that is switched off and on again returns as 100.
void TdlgStoreEdit::xbWillIdentifyClick(TObject*) {
    const bool on = xbWillIdentify->Checked();
    if (on) {
        if (NumberOf(eIdentifyPrice, -1) == -1) ShowNumber(eIdentifyPrice, kDefaultIdentifyPrice);
    } else {
        ShowNumber(eIdentifyPrice, -1);
    }
    lIdentifyPrice->SetEnabled(on);
    eIdentifyPrice->SetEnabled(on);
}

void TdlgStoreEdit::xbHasMaxBuyPriceClick(TObject*) {
    const bool on = xbHasMaxBuyPrice->Checked();
    if (on && NumberOf(eMaxBuyPrice, -1) == -1) ShowNumber(eMaxBuyPrice, kDefaultLimit);
    if (!on) ShowNumber(eMaxBuyPrice, -1);
    // Must change with the tick, because eMaxBuyPriceExit clamps to it and a minimum of 0 would
    // turn the -1 for no limit into a limit of 0.
    MaxBuyPriceMinimum = on ? 0 : -1;
    lMaxBuyPrice->SetEnabled(on);
    eMaxBuyPrice->SetEnabled(on);
}

void TdlgStoreEdit::xbHasLimitedGoldClick(TObject*) {
    const bool on = xbHasLimitedGold->Checked();
    if (on && NumberOf(eStoreGold, -1) == -1) ShowNumber(eStoreGold, kDefaultLimit);
    if (!on) ShowNumber(eStoreGold, -1);
    StoreGoldMinimum = on ? 0 : -1;
    lStoreGold->SetEnabled(on);
    eStoreGold->SetEnabled(on);
}

void TdlgStoreEdit::eIdentifyPriceExit(TObject* sender) { ClampEditInteger(sender, 0, kMaxPrice); }
void TdlgStoreEdit::eMaxBuyPriceExit(TObject* sender) { ClampEditInteger(sender, MaxBuyPriceMinimum, kMaxPrice); }
void TdlgStoreEdit::eStoreGoldExit(TObject* sender) { ClampEditInteger(sender, StoreGoldMinimum, kMaxPrice); }

void TdlgStoreEdit::bUniqueTagClick(TObject*) { eTag->SetText(Wide(MakeUniqueItemTag())); }

void TdlgStoreEdit::eResRefChange(TObject* sender) {
    FilterEditResRefText(sender);
    // A placed store edited in place keeps its resref; only a resref being chosen gates OK.
    if (InstanceMode && !SaveAsBlueprint) return;
    // Counted after the filter has run, so characters it removed do not help an otherwise empty
    // resref to pass.
    const size_t n = eResRef->Text().size();
    bOk->SetEnabled(n >= 1 && n <= static_cast<size_t>(CResRef::kMaxLength));
}

// Does nothing while neither list has been filled, which leaves the first listing to the moment a
// combo is entered.
void TdlgStoreEdit::RefreshScriptLists() {
    if (cbOnOpenStore->Items().Count() == 0 && cbOnStoreClosed->Items().Count() == 0) return;
    ListResRefsToCallback(
        [this](plat::rtl::TStrings& names) {
            RefreshComboItemsIfFilled(cbOnOpenStore, names);
            RefreshComboItemsIfFilled(cbOnStoreClosed, names);
        },
        kScriptType, CExoString());
}

void TdlgStoreEdit::bBrowseScriptClick(TComboBox* box) {
    // The chosen name is meant for the combo passed in, but the fresh listing goes to both because
    // they offer the same scripts.
    BrowseForResRef(this, box, kScriptType, CExoString(), [this](plat::rtl::TStrings& names) {
        RefreshComboItemsIfFilled(cbOnOpenStore, names);
        RefreshComboItemsIfFilled(cbOnStoreClosed, names);
    });
}

void TdlgStoreEdit::bEditScriptClick(TComboBox* box) {
    EditScriptForCombo(
        this, TextOf(box), box,
        [this](plat::rtl::TStrings& names) {
            RefreshComboItemsIfFilled(cbOnOpenStore, names);
            RefreshComboItemsIfFilled(cbOnStoreClosed, names);
        },
        true, false);
}

void TdlgStoreEdit::UpdateRestrictionButtons() {
    // The list box exists before the chooser is created in the constructor, so the chooser is
    // checked for null.
    bRestrictedItemsAdd->SetEnabled(BaseItemChooser != nullptr && BaseItemChooser->tvDisplay->Selected() != nullptr);
    bRestrictedItemsRemove->SetEnabled(lbRestrictedItems->ItemIndex() >= 0);
}

void TdlgStoreEdit::bRestrictedItemsAddClick(TObject*) {
    TTreeNode* node = BaseItemChooser->tvDisplay->Selected();
    if (node == nullptr) return;
    // A tree node carries its base item id in the state index, the same id that the list box keeps
    // as the row's object.
    const int32_t id = node->StateIndex();
    for (int i = 0; i < lbRestrictedItems->Items().Count(); ++i)
        if (situated_frames::ValueOf(lbRestrictedItems->Items().Objects(i)) == id) return;
    lbRestrictedItems->Items().AddObject(node->Text(), DataOf(id));
    UpdateRestrictionButtons();
}

void TdlgStoreEdit::bRestrictedItemsRemoveClick(TObject*) {
    const int index = lbRestrictedItems->ItemIndex();
    // A double click can arrive with no row selected, in which case the index is negative and
    // nothing is deleted.
    if (index >= 0 && index < lbRestrictedItems->Items().Count()) lbRestrictedItems->Items().Delete(index);
    UpdateRestrictionButtons();
}

// Clears the visible rows; ids held in UnlistedRestrictions remain and are still saved.
void TdlgStoreEdit::bRestrictedItemsRemoveAllClick(TObject*) {
    lbRestrictedItems->Items().Clear();
    UpdateRestrictionButtons();
}

// Opens the inventory editor directly on the given store and returns its modal result. The store
// must outlive the call, and the dialog is freed here once it closes.
int TdlgStoreEdit::ShowInventory(TKRStore& store) {
    auto* dialog = new TdlgInventory(this, InstanceMode, TdlgInventory::kStore, 'm', nullptr, &store, nullptr);
    dialog->SetOwnResRef(BlueprintResRef);
    const int result = dialog->ShowModal();
    dialog->Free();
    return result;
}

int TdlgStoreEdit::ShowChooser() { return PaletteChooser->ShowModal(); }

// Edits the form's own VariableTable, so a store receives the changes when SaveToStore runs.
int TdlgStoreEdit::ShowVariables() {
    auto* dialog = new TdlgVarTable(this, VariableTable.get());
    const int result = dialog->ShowModal();
    dialog->Free();
    return result;
}

// The updater gets a pointer to the source, which therefore has to live until Run returns.
void TdlgStoreEdit::RunUpdater(TKRStoreInstance& source) {
    TKRInstanceUpdater updater(this);
    updater.SetStore(&source);
    updater.Run(AreaInstanceFile);
}

void TdlgStoreEdit::bInventoryClick(TObject*) {
    TKRStore* store = EditedStore();
    if (store == nullptr) return;
    // The inventory editor prices the stock with the form's values; the store keeps its own.
    const int32_t markUp = store->MarkUp, markDown = store->MarkDown, blackMarket = store->BlackMarket,
                  bmMarkDown = store->BM_MarkDown;
    // The four values are lent to the store for the length of the modal call and put back
    // afterwards, whatever the dialog returned. The working store thus takes the form's prices in
    // no other way than through a save.
    store->MarkUp = udMarkUp->Position();
    store->MarkDown = udMarkDown->Position();
    store->BlackMarket = cbBlackMarket->Checked() ? 1 : 0;
    store->BM_MarkDown = udBMMarkDown->Position();
    ShowInventory(*store);
    store->MarkUp = markUp;
    store->MarkDown = markDown;
    store->BlackMarket = blackMarket;
    store->BM_MarkDown = bmMarkDown;
}

void TdlgStoreEdit::bVariablesClick(TObject*) { ShowVariables(); }

void TdlgStoreEdit::bPaletteCategoryClick(TObject*) {
    PaletteChooser->ClearSelection();
    // Starts the chooser at the current category. Without mrOk the category stays as it was.
    PaletteChooser->ChosenId = PaletteCategory;
    if (ShowChooser() == mrOk) SetPaletteCategory(PaletteChooser->ChosenId);
    PaletteChooser->Hide();
}

// Builds a blueprint from the working store plus the form's values. SaveToStore comes last so that
// unsaved edits in the controls win over the copied fields.
void TdlgStoreEdit::FillBaseBlueprint(TKRStoreTemplate& blueprint) {
    if (InstanceMode) {
        if (WorkInstance != nullptr)
            for (size_t i = 0; i < blueprint.Pages.size(); ++i)
                blueprint.Pages[i]->AssignFromInstances(*WorkInstance->Pages[i]);
    } else if (WorkTemplate != nullptr) {
        blueprint.TKRStore::Assign(*WorkTemplate);
    }
    SaveToStore(blueprint);
}

// Writes the blueprint file and returns true when it is really on disk. A refused resref ends it
// before a template is built, with the box reset to ResRefText.
bool TdlgStoreEdit::SaveBlueprint() {
    // Saving uses the current type even when the blueprint was loaded from the older one.
    ResourceType = kStoreType;
    if (ResRefEditable) {
        const bool accepted = CheckResRef(situated_frames::ResRefOf(eResRef), 0);
        if (accepted) ResRefText = BlueprintResRef.CopyToString();
        eResRef->SetText(Wide(ResRefText));
        if (!accepted) return false;
    }
    SavedTemplate = std::make_unique<TKRStoreTemplate>();
    FillBaseBlueprint(*SavedTemplate);
    SavedTemplate->SetResourceType(kStoreType);
    SavedTemplate->PaletteID = PaletteCategory;
    CExoString path;
    const CExoString folder = WorkFolder();
    bool written = false;
    if (!folder.IsEmpty() && ResourceFilePath(folder, ResRefToString(BlueprintResRef), CExoString(".UTM"), path))
        written = SavedTemplate->SaveToFile(path.Text());
    // Makes the resource manager list the work folder again, so that a new file is found by later
    // lookups.
    if (g_pExoResMan != nullptr) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    // The path is examined only after a reported success, since it may not have been filled in
    // otherwise.
    if (written && plat::sys::FileExists(path.Text())) return true;
    WarnResourceFileProblem(this, BlueprintResRef, kStoreType, false);
    return false;
}

void TdlgStoreEdit::bOkClick(TObject*) {
    // The form stays open unless one of the paths below sets mrOk, so a missing category or a
    // failed save lets the user correct it.
    SetModalResult(mrNone);
    if (InstanceMode && !SaveAsBlueprint) {
        if (SourceStore != nullptr) {
            // Brings over the stock edited on the working copy. The form's values must follow,
            // because this assignment also copies the old prices and names.
            SourceStore->TKRStore::Assign(*WorkInstance);
            SaveToStore(*SourceStore);
        }
        SetModalResult(mrOk);
        return;
    }
    // A blueprint must have a palette category, so this is checked before a name is tested or a
    // file written.
    if (PaletteCategory == 255) {
        ShowMessageBox(this, GetTlkString(kNoCategoryText).Text(), GetTlkString(kErrorCaption).Text(), MB_OK | MB_ICONERROR,
                       this);
        return;
    }
    if (SaveBlueprint()) SetModalResult(mrOk);
}

// Sends the form's current values to the placed stores without saving the blueprint first. The
// updater takes an instance, so the blueprint is copied into a temporary one that lives until the
// run ends.
void TdlgStoreEdit::bUpdateInstancesInAreaClick(TObject*) {
    TKRStoreTemplate blueprint;
    FillBaseBlueprint(blueprint);
    TKRStoreInstance placed(nullptr);
    placed.TKRStore::Assign(blueprint);
    RunUpdater(placed);
    // Set after every run, whatever the updater changed, and not cleared if the dialog is
    // cancelled later.
    InstancesUpdated = true;
}
