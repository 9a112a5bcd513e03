/*
 * Builds the four-page wizard that collects a base item, a name with optional magic settings and a
 * palette category, then creates an item blueprint from them. Build makes and fills the controls,
 * and SetupPages gives each page a callback that stores its choices plus, before the last page, a
 * test of whether it is complete. Control events mostly end in UpdateNextButton, so that such a
 * test is made again. The last page runs Finish, which passes the stored choices through
 * CreateItem to BuildWizardItem; FBlueprint stays null unless that succeeded.
 */
#include "item/dlgitemwizard.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "item/dlgchooser.h"
#include "item/itemtexts.h"
#include "item/itemwizardmagic.h"
#include "objects/baseitems.h"
#include "objects/itemtemplate.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/treeview.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// These values are the page indexes given to SetPage, in the order the designer sees them. The
// category page relies on nothing from the quality page, but the quality page's Magical box is set
// when the chooser page stores its row.
enum WizardPage { kPageChooser = 0, kPageQuality = 1, kPageCategory = 2, kPageFinish = 3 };

// What a build that failed lacks: the model parts of the base item, or a free name.
constexpr uint32_t kNoModelPartsText = 114006;
constexpr uint32_t kNoFreeNameText = 114007;
constexpr uint32_t kErrorCaption = 63838;

// Tags: 1 the form, 2 to 6 the wizard buttons, then the controls below in this order.
enum WizardTag {
    // Each tag is also the row of its control in kItemWizardLocalization. Numbering runs on from
    // 7, so kTagTitleItemType is 8 and kTagLaunch is 23; a tag inserted in between needs a row
    // inserted at the same place. The step sheets and pSubChooser share this one.
    kTagSheet = 7,
    kTagTitleItemType,
    kTagChooser,
    kTagTitleNameAndQuality,
    kTagDescriptionNameAndQuality,
    kTagName,
    kTagNameEdit,
    kTagItemLevel,
    kTagItemQuality,
    kTagMagical,
    kTagPaletteSelect,
    kTagDescriptionPaletteSelect,
    kTagPaletteSelector,
    kTagTitleFinish,
    kTagDescriptionFinish,
    kTagDescriptionTuning,
    kTagLaunch,
    kTagCount
};

// Rows 2 to 6 are the wizard buttons' own (kWizardButtonRows), copied in when the form localises.
constexpr LocalizationEntry kItemWizardLocalization[kTagCount] = {
    {-1, -1, -1},
    {7869, -1, -1},
    {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1},
    {61949, -1, -1},
    {7726, -1, -1},
    {7727, -1, -1},
    {154, -1, -1},
    {7749, -1, -1},
    {7750, -1, -1},
    {-1, 7752, 7752},
    {7753, 7754, 7754},
    {7772, 7773, 7773},
    {62487, 66865, 66865},
    {7760, -1, -1},
    {7761, -1, -1},
    {-1, 7779, 7779},
    {7731, -1, -1},
    {7775, -1, -1},
    {7774, -1, -1},
    {7776, 7777, 7777},
};

// The quality items in order, lowest first.
constexpr uint32_t kQualityTexts[kItemWizardQualities] = {7770, 6669, 5836, 7771};

// Base item rows that are always magical.
bool AlwaysMagical(int32_t row) {
    // Compared with FBaseItem, the row number in the base item table, so renumbering those rows
    // would break the rule.
    return row == 44 || row == 45 || row == 46 || row == 49 || row == 54 || row == 75;
}

// Property columns that are never magical.
bool NeverMagical(int32_t column) {
    // Compared with the PropColumn of a base item, not with its row: column 13 covers whichever
    // rows name that column.
    return column == 11 || column == 13 || column == 14 || column == 15 || column == 18 || column == 19 ||
           column == 20;
}

UString Tlk(uint32_t strRef) { return ItemWide(GetTlkString(strRef)); }

struct Box {
    int Left, Top, Width, Height;
};

}  // namespace

TdlgItemWizard::TdlgItemWizard(plat::rtl::TComponent* owner) : TdlgWizard(owner) { Build(kNoCategory); }

TdlgItemWizard::TdlgItemWizard(plat::rtl::TComponent* owner, uint8_t category) : TdlgWizard(owner) {
    Build(category);
}

// Runs while FCategories, whose address the loader was given in Init, still exists; members are
// destroyed only after this body.
TdlgItemWizard::~TdlgItemWizard() { FPaletteLoader.Clear(); }

// Shared by both constructors. The order matters: BuildPages must create the controls before they
// are localised or filled, and pSubChooser must exist before the chooser is placed in it. A
// category of kNoCategory leaves the palette tree without a preselected node.
void TdlgItemWizard::Build(uint8_t category) {
    SetName("dlgItemWizard");
    SetCaption(u"Item Wizard");
    SetClientWidth(540);
    SetClientHeight(420);
    FResources = ProgramItemWizardResources();
    BuildPages();
    // A writable copy is needed because the table is constant. The button rows land from index 2
    // on, over the blank rows 2 to 6, so tag and row number still agree.
    std::array<LocalizationEntry, kTagCount> table;
    std::copy(std::begin(kItemWizardLocalization), std::end(kItemWizardLocalization), table.begin());
    std::copy(std::begin(kWizardButtonRows), std::end(kWizardButtonRows), table.begin() + 2);
    LocalizeControls(this, table.data());

    // The base item list: the row chooser without its buttons, filling its panel.
    Chooser = new TdlgChooser(this);
    Chooser->SetEmbedded(true);
    Chooser->SetParent(pSubChooser);
    Chooser->SetAlign(alClient);
    // Click and change share a handler, so moving the selection by keyboard refreshes the Next
    // button as well as the mouse does.
    Chooser->tvDisplay->OnClick = [this](TObject* s) { tvDisplayClick(s); };
    Chooser->tvDisplay->OnChange = [this](TObject* s, TTreeNode*) { tvDisplayClick(s); };
    Chooser->tvDisplay->OnDblClick = [this](TObject* s) { tvDisplayDblClick(s); };
    Chooser->Show();
    Chooser->FillFrom2DA("BASEITEMS", "NAME");
    // Starts with the first row selected, which already satisfies the chooser page's test. An
    // empty table has no first node and leaves nothing selected.
    if (TTreeNode* top = Chooser->tvDisplay->Items().GetFirstNode()) Chooser->tvDisplay->SetSelected(top);

    FPaletteLoader.Init(tvPaletteSelector, &FCategories);
    FPaletteLoader.LoadPalette(kFirstCustomPalette, nullptr, false, nullptr);
    FPaletteLoader.PruneEmptyCategories();
    // The search comes after pruning, so it cannot return a node that pruning then removes. A
    // category that is not found leaves the selection as it is.
    if (category != kNoCategory)
        if (TTreeNode* node = FPaletteLoader.FindCategoryNode(category)) tvPaletteSelector->SetSelected(node);
    // Selecting a node above can raise OnChange, which sets this flag through MarkTreePress. Left
    // set, it would make the first real mouse press skip its own selection.
    FTreePressed = false;

    SetPageCount(kPageCount);
    UpdateNextButton();

    // BuildPages has already added items to both groups, so they are emptied first; otherwise each
    // would hold eight. The position of an item is what CreateItem passes on: "6-10" is level 1,
    // and the last quality text is quality 3.
    rgItemLevel->Items().Clear();
    for (const char16_t* level : {u"1-5", u"6-10", u"11-15", u"16-20"}) rgItemLevel->Items().Add(level);
    rgItemQuality->Items().Clear();
    for (uint32_t strRef : kQualityTexts) rgItemQuality->Items().Add(Tlk(strRef));
}

void TdlgItemWizard::BuildPages() {
    auto sheet = [this](const char* name) { return AddStepSheet(name, kTagSheet); };
    auto label = [this](TWinControl* parent, const char* name, int tag, Box bounds, bool title) {
        TLabel* l = New<TLabel>(this, parent, name);
        l->SetTag(tag);
        l->SetWordWrap(!title);
        l->SetBounds(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
        if (title) l->Font().SetStyle(fsBold);
        return l;
    };
    tsChooser = sheet("tsChooser");
    lTitleItemType = label(tsChooser, "lTitleItemType", kTagTitleItemType, {12, 10, 500, 18}, true);
    lChooser = label(tsChooser, "lChooser", kTagChooser, {12, 34, 500, 34}, false);
    pSubChooser = New<TPanel>(this, tsChooser, "pSubChooser");
    pSubChooser->SetTag(kTagSheet);
    pSubChooser->SetBounds(12, 74, 500, 270);
    pSubChooser->SetBevelOuter(bvNone);

    tsQuality = sheet("tsQuality");
    lTitleNameAndQuality = label(tsQuality, "lTitleNameAndQuality", kTagTitleNameAndQuality, {12, 10, 500, 18}, true);
    lDescriptionNameAndQuality =
        label(tsQuality, "lDescriptionNameAndQuality", kTagDescriptionNameAndQuality, {12, 34, 500, 48}, false);
    lName = label(tsQuality, "lName", kTagName, {12, 96, 90, 18}, false);
    eName = New<TEdit>(this, tsQuality, "eName");
    eName->SetTag(kTagNameEdit);
    eName->SetBounds(110, 92, 260, 24);
    // Set before OnChange is attached, so this text does not call eNameChange. It also means the
    // name test passes from the start.
    eName->SetText(u"Item001");
    eName->OnChange = [this](TObject* s) { eNameChange(s); };
    xbMagical = New<TCheckBox>(this, tsQuality, "xbMagical");
    xbMagical->SetTag(kTagMagical);
    xbMagical->SetCaption(u"Magical");
    xbMagical->SetBounds(12, 128, 300, 22);
    xbMagical->OnClick = [this](TObject* s) { xbMagicalClick(s); };
    auto radioGroup = [this](const char* name, int tag, int left) {
        TRadioGroup* group = New<TRadioGroup>(this, tsQuality, name);
        group->SetTag(tag);
        group->SetBounds(left, 160, 240, 150);
        // Both groups stay disabled until xbMagicalClick finds the Magical box checked.
        group->SetEnabled(false);
        return group;
    };
    rgItemLevel = radioGroup("rgItemLevel", kTagItemLevel, 12);
    for (const char16_t* level : {u"1-5", u"6-10", u"11-15", u"16-20"}) rgItemLevel->Items().Add(level);
    rgItemLevel->OnClick = [this](TObject* s) { rgItemLevelClick(s); };
    rgItemQuality = radioGroup("rgItemQuality", kTagItemQuality, 272);
    for (const char16_t* quality : {u"Low", u"Medium", u"HIgh", u"Godly"}) rgItemQuality->Items().Add(quality);
    rgItemQuality->OnClick = [this](TObject* s) { rgItemQualityClick(s); };

    tsCategory = sheet("tsCategory");
    pPaletteSelect = New<TPanel>(this, tsCategory, "pPaletteSelect");
    pPaletteSelect->SetTag(-1);
    pPaletteSelect->SetAlign(alClient);
    pPaletteSelect->SetBevelOuter(bvNone);
    lPaletteSelect = label(pPaletteSelect, "lPaletteSelect", kTagPaletteSelect, {12, 10, 500, 18}, true);
    lDescriptionPaletteSelect =
        label(pPaletteSelect, "lDescriptionPaletteSelect", kTagDescriptionPaletteSelect, {12, 34, 500, 34}, false);
    tvPaletteSelector = New<TTreeView>(this, pPaletteSelect, "tvPaletteSelector");
    tvPaletteSelector->SetTag(kTagPaletteSelector);
    tvPaletteSelector->SetBounds(12, 74, 500, 270);
    tvPaletteSelector->SetReadOnly(true);
    tvPaletteSelector->OnClick = [this](TObject* s) { tvPaletteSelectorClick(s); };
    tvPaletteSelector->OnDblClick = [this](TObject* s) { tvPaletteSelectorDblClick(s); };
    // Expanding and collapsing are treated as presses on the node too: it becomes selected and the
    // flag tells the mouse handler to leave the selection alone. The permission argument is
    // untouched, so the tree still opens or closes.
    tvPaletteSelector->OnExpanding = [this](TObject*, TTreeNode* node, bool&) { MarkTreePress(node); };
    tvPaletteSelector->OnCollapsing = [this](TObject*, TTreeNode* node, bool&) { MarkTreePress(node); };
    tvPaletteSelector->OnChange = [this](TObject*, TTreeNode* node) {
        MarkTreePress(node);
        UpdateNextButton();
    };
    tvPaletteSelector->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        tvPaletteSelectorMouseDown(s, b, sh, x, y);
    };

    tsFinish = sheet("tsFinish");
    lTitleFinish = label(tsFinish, "lTitleFinish", kTagTitleFinish, {12, 10, 500, 18}, true);
    lDescriptionFinish = label(tsFinish, "lDescriptionFinish", kTagDescriptionFinish, {12, 34, 500, 36}, false);
    lDescriptionTuning = label(tsFinish, "lDescriptionTuning", kTagDescriptionTuning, {12, 76, 500, 36}, false);
    cbLaunch = New<TCheckBox>(this, tsFinish, "cbLaunch");
    cbLaunch->SetTag(kTagLaunch);
    cbLaunch->SetCaption(u"Launch Item Editor");
    cbLaunch->SetBounds(12, 124, 400, 22);
}

// The storing callbacks return true without checking anything; completeness is judged by the
// separate tests. Storing and testing are kept apart because the tests are repeated on each
// refresh of the Next button.
void TdlgItemWizard::SetupPages() {
    SetPage(kPageChooser, tsChooser, nullptr,
            [this] {
                // The node is kept as well as its row because CreateItem quotes its text when no
                // model parts are found. The row comes from the node's state index. Applying the
                // magical rule here means that storing this page again also resets the Magical
                // box.
                FChosenNode = Chooser->tvDisplay->Selected();
                if (FChosenNode) FBaseItem = FChosenNode->StateIndex();
                ApplyMagicalRule();
                return true;
            },
            nullptr, [this] { return Chooser->tvDisplay->Selected() != nullptr; }, nullptr);
    SetPage(kPageQuality, tsQuality, nullptr,
            [this] {
                FName = CExoString(ItemAnsi(eName->Text()).c_str());
                return true;
            },
            nullptr,
            [this] {
                if (eName->Text().empty()) return false;
                // Level and quality count only for a magical item. With the box checked, level
                // "6-10" (index 1) and no quality (index -1), the page is incomplete; with the box
                // cleared, the same state passes.
                return !xbMagical->Checked() || (rgItemLevel->ItemIndex() >= 0 && rgItemQuality->ItemIndex() >= 0);
            },
            nullptr);
    SetPage(kPageCategory, tsCategory, nullptr,
            [this] {
                // PaletteNodeChosen put the category in FPendingCategory while testing the page;
                // only here does it become the choice that CreateItem uses.
                FPaletteCategory = FPendingCategory;
                return true;
            },
            nullptr, [this] { return PaletteNodeChosen(); }, nullptr);
    SetPage(kPageFinish, tsFinish, nullptr,
            [this] {
                // Returns true even when the build failed. The outcome is carried by FBlueprint,
                // which the finish callback below tests, so Finish has to run before that
                // callback.
                Finish();
                return true;
            },
            nullptr, nullptr, nullptr);
    SetOnFinish([this] { return FBlueprint != nullptr; });
}

// Accepts only a childless node with a category id. Besides answering, it records the id in
// FPendingCategory; a refused node leaves the earlier value there.
bool TdlgItemWizard::PaletteNodeChosen() {
    TTreeNode* node = tvPaletteSelector->Selected();
    if (!node || node->HasChildren()) return false;
    const uint8_t id = FPaletteLoader.GetNodeCategoryId(node);
    if (id == kNoCategory) return false;
    FPendingCategory = id;
    return true;
}

// The row rule is tested first and wins over the column rule. Row 44 is checked and locked
// whatever its column; another row with column 13 is cleared and locked; the rest start cleared
// but free. Without a base item array or entry, only the row rule can lock the box.
void TdlgItemWizard::ApplyMagicalRule() {
    const CKRBaseItem* base = g_pBaseItemArray ? g_pBaseItemArray->GetBaseItem(FBaseItem) : nullptr;
    if (AlwaysMagical(FBaseItem)) {
        xbMagical->SetChecked(true);
        xbMagical->SetEnabled(false);
    } else if (base && NeverMagical(base->PropColumn)) {
        xbMagical->SetChecked(false);
        xbMagical->SetEnabled(false);
    } else {
        xbMagical->SetChecked(false);
        xbMagical->SetEnabled(true);
    }
    // Setting the box fires its click only when the state changes; the groups follow it either way.
    xbMagicalClick(xbMagical);
}

// Selecting the node can raise OnChange, which calls this method again. The comparison with the
// current selection stops that second call from selecting once more.
void TdlgItemWizard::MarkTreePress(TTreeNode* node) {
    if (node && tvPaletteSelector->Selected() != node) tvPaletteSelector->SetSelected(node);
    FTreePressed = true;
}

// Each attempt starts from a new blueprint, so nothing from a failed build carries over into the
// next.
void TdlgItemWizard::Finish() {
    FLaunchEditor = cbLaunch->Checked();
    FBlueprint = std::make_unique<TKRItemTemplate>();
    if (CreateItem(FBlueprint.get())) return;
    // The wizard stays with the designer's choices: another item type or name may build.
    FBlueprint.reset();
}

// Name, base item and category come from the values stored by the pages, while the magic settings
// are read straight from the controls. Level and Quality may be -1, or left over from an earlier
// choice, when Magical is false. FRandom is dereferenced, so it must be set before the wizard
// finishes.
bool TdlgItemWizard::CreateItem(TKRItemTemplate* blueprint) {
    if (!blueprint) return false;
    ItemWizardChoices choices;
    choices.Name = FName;
    choices.BaseItem = FBaseItem;
    choices.PaletteCategory = FPaletteCategory;
    choices.Magical = xbMagical->Checked();
    choices.Level = rgItemLevel->ItemIndex();
    choices.Quality = rgItemQuality->ItemIndex();
    CResRef resRef;
    const ItemWizardResult result = BuildWizardItem(*blueprint, choices, FResources, *FRandom, FSaveFile, resRef);
    switch (result) {
    case ItemWizardResult::Built:
        FResRef = resRef;
        return true;
    // Each failure tells the designer its own reason, then leaves the switch for the shared
    // ending, which blanks FResRef so that it never names an item that was not built.
    case ItemWizardResult::NotWritten:
        WarnResourceFileProblem(this, resRef, kItemWizardUti, true);
        break;
    case ItemWizardResult::NoUniqueName:
        ShowMessageBox(this, FormatTlkString(kNoFreeNameText, FName).Text(), GetTlkString(kErrorCaption).Text(), MB_OK,
                       this);
        break;
    case ItemWizardResult::NoModelParts: {
        const CExoString kind(FChosenNode ? ItemAnsi(FChosenNode->Text()).c_str() : "");
        ShowMessageBox(this, FormatTlkString(kNoModelPartsText, kind).Text(), GetTlkString(kErrorCaption).Text(),
                       MB_OK, this);
        break;
    }
    }
    FResRef = CResRef();
    return false;
}

void TdlgItemWizard::tvDisplayClick(TObject*) { UpdateNextButton(); }

void TdlgItemWizard::tvDisplayDblClick(TObject*) {
    // The button is refreshed first, because its enabled state decides whether the double click
    // may move on as Next would.
    UpdateNextButton();
    if (bNext->Enabled()) NextPage();
}

void TdlgItemWizard::eNameChange(TObject*) { UpdateNextButton(); }

// Also called directly by ApplyMagicalRule. Disabling the groups does not clear their choices, and
// the button is refreshed because the box changes what the page requires.
void TdlgItemWizard::xbMagicalClick(TObject*) {
    const bool magical = xbMagical->Checked();
    rgItemLevel->SetEnabled(magical);
    rgItemQuality->SetEnabled(magical);
    UpdateNextButton();
}

void TdlgItemWizard::rgItemLevelClick(TObject*) { UpdateNextButton(); }

void TdlgItemWizard::rgItemQualityClick(TObject*) { UpdateNextButton(); }

void TdlgItemWizard::tvPaletteSelectorClick(TObject*) { UpdateNextButton(); }

void TdlgItemWizard::tvPaletteSelectorDblClick(TObject*) {
    UpdateNextButton();
    if (bNext->Enabled()) NextPage();
}

void TdlgItemWizard::tvPaletteSelectorMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
    // Selects by position only when no tree event has already dealt with this press. The mouse
    // button is not examined, so a right press selects too; a press where there is no node changes
    // nothing.
    if (!FTreePressed)
        if (TTreeNode* node = tvPaletteSelector->GetNodeAt(x, y)) tvPaletteSelector->SetSelected(node);
    // Must come last: the selection just made can raise OnChange and set the flag again, which
    // would make the next press be ignored here.
    FTreePressed = false;
}
