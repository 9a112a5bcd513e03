/*
 * Builds the form that edits one item, moves the item's data onto its controls and back, and
 * writes the result either to a blueprint file or into a placed item. The constructor makes the
 * controls and picks object or blueprint mode; FormShow, SetTemplate or InitNewItem then fills the
 * form, and bOKClick validates and collects it through FormToItem. In between, edits live in the
 * controls and in working copies such as FContainer and FVarTable. CheckResRef serves both ends:
 * with loading set it records the name to open, and without it it approves the name to save under.
 * FBaseItem has to be set before anything that reads BaseItemRow, and FCopy, FObjectMode and
 * FSaveAsBlueprint together decide which path is taken.
 */
#include "item/dlgitemedit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "dialogs/dlgvartable.h"
#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "palette/dlgpalettechooser.h"
#include "item/itemtexts.h"
#include "module/scriptvariables.h"
#include "objects/baseitems.h"
#include "objects/container.h"
#include "objects/dialogs/instanceupdater.h"
#include "objects/iteminstance.h"
#include "objects/itemproperties.h"
#include "objects/itemtemplate.h"
#include "panels/veyrapanel.h"
#include "plat/ui/dialogs.h"
#include "services/locedit.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "moduleservices/uniquetags.h"
#include "services/numberentry.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "veyra/scene/camera.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// String table ids. They go through GetTlkString, except kMinPropsText, which goes through
// FormatTlkString so that the required number can be put into it.
constexpr uint32_t kCaption = 63838;
constexpr uint32_t kNoCategoryText = 67083;
constexpr uint32_t kUnsafeNameQuestion = 67085;
constexpr uint32_t kNameTakenText = 57960;
constexpr uint32_t kMinPropsText = 67105;
constexpr uint32_t kPartSearchText = 67092;
constexpr int kItemPalette = 10;

// By Tag; entry 1 does nothing, 0 clears.
constexpr LocalizationEntry kItemEditLocalization[] = {
    {0, 0, 0},          {-1, -1, -1},       {-1, 7105, 7106},   {7090, -1, -1},     {5846, -1, -1},
    {2297, -1, -1},     {7095, -1, -1},     {153, -1, -1},      {7094, -1, -1},     {63255, -1, -1},
    {7098, -1, -1},     {7099, -1, -1},     {7100, -1, -1},     {7101, -1, -1},     {7102, 7103, 7104},
    {7107, -1, -1},     {4819, -1, -1},     {7108, -1, -1},     {7109, -1, -1},     {7210, -1, -1},
    {6808, 7111, 7112}, {7304, 7110, 7113}, {7116, -1, -1},     {7304, 7118, 7117}, {-1, 7122, 7122},
    {7123, -1, -1},     {-1, 7124, 7134},   {7304, 57993, 7126}, {7127, -1, -1},    {7128, -1, -1},
    {-1, 7129, 7129},   {-1, 7135, 7136},   {-1, 7137, 7138},   {7139, -1, -1},     {4821, -1, -1},
    {7140, -1, -1},     {7141, -1, -1},     {7142, -1, -1},     {7143, -1, -1},     {7144, -1, -1},
    {1518, -1, -1},     {7145, -1, -1},     {7146, -1, -1},     {7147, -1, -1},     {7148, -1, -1},
    {7149, -1, -1},     {7150, -1, -1},     {7151, -1, -1},     {7152, -1, -1},     {7153, -1, -1},
    {7154, -1, -1},     {7155, -1, -1},     {7156, -1, -1},     {156, 7173, 7174},  {157, 7173, 7174},
    {7175, 7137, 7176}, {7177, -1, -1},     {7180, -1, -1},     {7181, -1, -1},     {7190, -1, -1},
    {137, -1, -1},      {5581, 7115, 7191}, {7240, 7192, 7193}, {63288, 7194, 7195}, {7197, -1, -1},
    {7198, -1, -1},     {7199, -1, -1},     {7200, -1, -1},     {7185, 7202, 7203}, {7188, 7201, 7204},
    {5197, 7205, 7206}, {67, 7207, 7208},   {8016, -1, -1},     {-1, 10603, 10603}, {63256, -1, -1},
    {63257, -1, -1},    {309, -1, -1},      {9186, -1, -1},     {58351, -1, -1},    {58350, -1, -1},
    {7922, 83315, 83314}, {83646, 83647, 83647}, {83691, -1, -1}};
// A control's tag is its row index in the table, so a row added or dropped in the middle would
// shift the texts of the controls behind it. The assertion catches a change in the row count, but
// not two rows that have been swapped.
static_assert(sizeof(kItemEditLocalization) / sizeof(kItemEditLocalization[0]) == 83);

// Tags of the controls (the rows above).
enum Tag : int {
    // The values must match the row positions: kTagCost is 9 and row 9 holds 63255. Several
    // controls may share a tag when they need the same text, as lCost and lCost2 do, and as the
    // three language buttons do with kTagLocButton. Controls whose content is data rather than a
    // label take kTagNone, whose row changes nothing.
    kTagNone = 1, kTagNumber = 2, kTagForm = 3, kTagGeneral = 4, kTagAppearance = 5, kTagProperties = 6,
    kTagDescription = 7, kTagComments = 8, kTagCost = 9, kTagWeight = 10, kTagArmor = 11, kTagCharges = 12,
    kTagAddCost = 13, kTagStolen = 14, kTagDamage = 15, kTagCritical = 16, kTagDamageType = 17, kTagStack = 18,
    kTagCategory = 19, kTagPlot = 20, kTagCategoryButton = 21, kTagName = 22, kTagLocButton = 23,
    kTagNameEdit = 24, kTagTag = 25, kTagTagEdit = 26, kTagUniqueTag = 27, kTagBase = 28, kTagResRef = 29,
    kTagResRefEdit = 30, kTagAvailable = 56, kTagAssigned = 57, kTagMin = 58, kTagMax = 59, kTagAdd = 61,
    kTagRemove = 62, kTagEdit = 63, kTagTypeDesc = 64, kTagUnidentified = 65, kTagIdentified = 66,
    kTagStatistics = 67, kTagUpdate = 69, kTagOK = 70, kTagCancel = 71, kTagIdentifiedBox = 72,
    kTagPreview = 73, kTagLevel = 74, kTagLore = 75, kTagACType = 76, kTagMaxDex = 77, kTagACCheck = 78,
    kTagArcane = 79, kTagVariables = 80, kTagCursed = 81,
};

// The owner and the parent are separate arguments because controls on a tab page are owned by the
// form but sit inside the page, so their coordinates count from the page's corner.
template <class T>
T* Put(TWinControl* parent, TComponent* owner, const char* name, int tag, int x, int y, int w, int h) {
    T* control = New<T>(owner, parent, name);
    control->SetTag(tag);
    control->SetBounds(x, y, w, h);
    return control;
}

// The text passed in is the English caption; it stands until the constructor calls
// LocalizeControls, which replaces it if the tag's row has one.
TLabel* PutLabel(TWinControl* parent, TComponent* owner, const char* name, int tag, const char16_t* text, int x,
                 int y, int w = 110) {
    TLabel* label = Put<TLabel>(parent, owner, name, tag, x, y, w, 16);
    label->SetCaption(text);
    return label;
}

// Read-only state and background colour are changed as a pair, so code that unlocks a box again
// has to restore both, as SetResRefEditable and InitNewItem do for eResRef.
void Grey(TEdit* edit) {
    edit->SetReadOnly(true);
    edit->SetColor(clInactiveBorder);
}

TEdit* PutBox(TWinControl* parent, TComponent* owner, const char* name, int x, int y, int w = 110) {
    TEdit* edit = Put<TEdit>(parent, owner, name, kTagNone, x, y, w, 21);
    Grey(edit);
    edit->SetText(u"");
    return edit;
}

TMemo* PutMemo(TWinControl* parent, TComponent* owner, const char* name, int x, int y, int w, int h) {
    TMemo* memo = Put<TMemo>(parent, owner, name, kTagNone, x, y, w, h);
    memo->Lines().Clear();
    return memo;
}

// The byte count is passed along with the pointer, so the length comes from the converted text and
// not from a search for its end.
CExoString Ansi(const UString& text) {
    const std::string ansi = ItemAnsi(text);
    return CExoString(ansi.c_str(), static_cast<int>(ansi.size()));
}

CExoString ResRefText(const CResRef& resRef) { return ResRefToString(resRef); }

// With no resource manager the answer is false, so names count as free. A true answer also proves
// that the manager exists, which CheckResRef relies on when it calls MakeUniqueResRef straight
// after this test.
bool ExistsAs(const CResRef& resRef, uint16_t type) { return g_pExoResMan && g_pExoResMan->Exists(resRef, type); }

}  // namespace

// A non-null item means an instance is edited in place; null means a blueprint, whose data arrives
// later through SetTemplate, InitNewItem or FormShow. The item pointer is kept without taking
// ownership, so the item must outlive the dialog.
TdlgItemEdit::TdlgItemEdit(TComponent* owner, TKRItemInstance* item, void* renderContext, bool copy)
    : TForm(owner), FCopy(copy) {
    (void)renderContext;  // the one engine's textures are shared by every panel
    // This has to run first, since everything below touches controls that it creates.
    MakeControls();
    if (item) {
        FItemObject = item;
        FResType = item->ResourceType;
        // The container form follows the mode: an item that exists as an object holds its contents
        // as placed instances, a blueprint holds them as blueprint entries. FormToTemplate depends
        // on this choice when it copies the contents out.
        FContainer = std::make_unique<TKRContainer>(TKRContainer::kItem, TKRContainer::kPlacedForm);
        FObjectMode = true;
        FObjectPropertyCount = item->CountProperties();
    } else {
        FResType = kResTypeUti;
        FContainer = std::make_unique<TKRContainer>(TKRContainer::kItem, TKRContainer::kBlueprintForm);
        FObjectMode = false;
    }
    bUpdateInstancesInArea->SetVisible(false);
    FProperties = std::make_unique<ItemPropertiesArray>();
    // Without FCopy the resref names a resource that already exists, so it is locked. Updating
    // instances is offered just for such an existing blueprint, not for a copy and not for an
    // instance.
    if (!FCopy) {
        Grey(eResRef);
        if (!item) bUpdateInstancesInArea->SetVisible(true);
    }
    for (TEdit* box : {eCharges, eStackSize, eAddCost}) box->OnChange = [](TObject* s) { FilterEditIntegerText(s); };
    FNameEdit = std::make_unique<TKRTLocEdit>();
    FNameEdit->BindEdit(eName);
    FNameEdit->SetLanguageButton(bLocName);
    FDescUnidentifiedEdit = std::make_unique<TKRTLocEdit>();
    FDescUnidentifiedEdit->BindMemo(meDescUnidentified);
    FDescUnidentifiedEdit->SetLanguageButton(bDescUnidentified);
    FDescIdentifiedEdit = std::make_unique<TKRTLocEdit>();
    FDescIdentifiedEdit->BindMemo(meDescIdentified);
    FDescIdentifiedEdit->SetLanguageButton(bDescIdentified);
    tvAssigned->SetSortType(stText);
    FVarTable = std::make_unique<TKRScriptVariableTable>();
    // The chooser is given the form as its owner, so it is not deleted in the destructor. Its
    // palette must be loaded before SetPaletteCategory can look up a category name.
    FPaletteChooser = new TdlgPaletteChooser(this);
    FPaletteChooser->LoadPalette(kItemPalette);
    // Stands for no choice yet; bOKClick refuses to save a blueprint while this value remains.
    FPaletteCategory = kNoCategory;
    // Runs after the controls have their tags and default captions, because it selects the texts
    // by tag and would otherwise be overwritten.
    LocalizeControls(this, kItemEditLocalization);
    pgAdvanced->SetActivePage(tsGeneral);
    // SaveTemplate writes a file when both this flag and its own write argument are set.
    FWriteFile = true;

    // The preview's camera looks down onto the item from the front, lit by the default light.
    if (vpItem && vpItem->GetCamera()) {
        Camera* camera = vpItem->GetCamera();
        // This is the square root of one half: the squares of the two components add up to 1, so
        // the quaternion has unit length and turns the camera without scaling.
        const float half = 0.70710678f;
        const Quaternion turn(half, half, 0.0f, 0.0f);
        // The turn is combined with the orientation the camera already has instead of replacing
        // it, so running this twice would turn the camera twice.
        camera->SetOrientation(Quaternion::Multiply(turn, camera->GetOrientation()));
        camera->SetPosition(0.0f, 2.25f, 0.85f);
        vpItem->SetDefaultLight(true);
        vpItem->VeyraAnimate(0.1f);
    }
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
    OnMouseWheelDown = [this](TObject* s, TShiftState sh, TPoint p, bool& h) { FormMouseWheelDown(s, sh, p, h); };
    OnMouseWheelUp = [this](TObject* s, TShiftState sh, TPoint p, bool& h) { FormMouseWheelUp(s, sh, p, h); };
}

TdlgItemEdit::~TdlgItemEdit() {
    DeletePreview();
    ClearIconList();
    ClearAssigned();
    // The tree nodes carry the ItemPropertyChoice objects as bare data pointers, so they are
    // deleted by hand, and before Clear removes the nodes that lead to them.
    for (TTreeNode* n = tvMaster->Items().GetFirstNode(); n; n = n->GetNext())
        delete static_cast<ItemPropertyChoice*>(n->Data());
    tvMaster->Items().Clear();
    FreeArmorPartTables(FArmorPartLists);
    // The language editors are bound to edits, memos and buttons of this form, so they go while
    // those controls still exist; the base class takes the controls down after this body.
    FNameEdit.reset();
    FDescUnidentifiedEdit.reset();
    FDescIdentifiedEdit.reset();
}

void TdlgItemEdit::MakeControls() {
    // The number helper below compares boxes with this member, and the charges and cost boxes are
    // made before the stack box. Null lets both of them pass as ordinary boxes; a leftover value
    // would make the comparison meaningless.
    eStackSize = nullptr;
    SetName("dlgItemEdit");
    SetCaption(u"Item Editor");
    SetTag(kTagForm);
    SetPosition(poScreenCenter);
    SetShowHint(true);
    SetBorderStyle(bsDialog);
    SetClientWidth(760);
    SetClientHeight(520);

    pgAdvanced = Put<TPageControl>(this, this, "pgAdvanced", kTagNone, 8, 8, 500, 468);
    // The form owns the sheet, while the page control displays it and has to be told about it
    // through SetPageControl.
    auto page = [&](const char* name, int tag, const char16_t* caption) {
        TTabSheet* sheet = New<TTabSheet>(this, pgAdvanced, name);
        sheet->SetPageControl(pgAdvanced);
        sheet->SetTag(tag);
        sheet->SetCaption(caption);
        return sheet;
    };
    tsGeneral = page("tsGeneral", kTagGeneral, u"General");
    tsAppearance = page("tsAppearance", kTagAppearance, u"Appearance");
    tsProperties = page("tsProperties", kTagProperties, u"Properties");
    tsDescription = page("tsDescription", kTagDescription, u"Description");
    tsComments = page("tsComments", kTagComments, u"Comments");
    pgAdvanced->OnChange = [this](TObject* s) { pgAdvancedChange(s); };

    vpItem = new TVeyraPanel(this);
    vpItem->SetName("vpItem");
    vpItem->SetParent(this);
    vpItem->SetTag(kTagPreview);
    vpItem->SetBounds(516, 30, 236, 446);
    vpItem->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        vpItemMouseDown(s, b, sh, x, y);
    };
    vpItem->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { vpItemMouseMove(s, sh, x, y); };
    vpItem->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        vpItemMouseUp(s, b, sh, x, y);
    };
    vpItem->OnMouseWheelDown = [this](TObject* s, TShiftState sh, TPoint p, bool& h) {
        vpItemMouseWheelDown(s, sh, p, h);
    };
    vpItem->OnMouseWheelUp = [this](TObject* s, TShiftState sh, TPoint p, bool& h) { vpItemMouseWheelUp(s, sh, p, h); };
    bUpdateInstancesInArea = Put<TButton>(this, this, "bUpdateInstancesInArea", kTagUpdate, 8, 486, 220, 25);
    bUpdateInstancesInArea->SetCaption(u"Update instances in current area");
    bUpdateInstancesInArea->OnClick = [this](TObject* s) { bUpdateInstancesInAreaClick(s); };
    // OK has no modal result of its own because bOKClick must validate first; Cancel needs no
    // handler and carries mrCancel directly. The button is made before eResRef, whose change
    // handler enables and disables it.
    bOK = Put<TButton>(this, this, "bOK", kTagOK, 596, 486, 75, 25);
    bOK->SetCaption(u"OK");
    bOK->SetDefault(true);
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    bCancel = Put<TButton>(this, this, "bCancel", kTagCancel, 677, 486, 75, 25);
    bCancel->SetCaption(u"Cancel");
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);

    // General.
    TWinControl* g = tsGeneral;
    lName = PutLabel(g, this, "lName", kTagName, u"Name", 8, 10);
    eName = Put<TEdit>(g, this, "eName", kTagNameEdit, 120, 8, 300, 21);
    bLocName = Put<TButton>(g, this, "bLocName", kTagLocButton, 424, 8, 25, 21);
    bLocName->SetCaption(u"...");
    lScriptName = PutLabel(g, this, "lScriptName", kTagTag, u"Tag", 8, 36);
    eTag = Put<TEdit>(g, this, "eTag", kTagTagEdit, 120, 34, 300, 21);
    eTag->SetMaxLength(32);
    // Characters are filtered on each change, so pasted text is covered as well as typed text.
    eTag->OnChange = [](TObject* s) { FilterEditTagText(s); };
    bUniqueTag = Put<TButton>(g, this, "bUniqueTag", kTagUniqueTag, 424, 34, 25, 21);
    bUniqueTag->SetCaption(u"...");
    bUniqueTag->OnClick = [this](TObject* s) { bUniqueTagClick(s); };
    lResRef = PutLabel(g, this, "lResRef", kTagResRef, u"Blueprint Name", 8, 62);
    eResRef = Put<TEdit>(g, this, "eResRef", kTagResRefEdit, 120, 60, 300, 21);
    // The same limit of 16 characters is the upper bound that eResRefChange tests.
    eResRef->SetMaxLength(16);
    eResRef->OnChange = [this](TObject* s) { eResRefChange(s); };
    eResRef->OnExit = [this](TObject* s) { eResRefExit(s); };
    lBase = PutLabel(g, this, "lBase", kTagBase, u"Base Item", 8, 88);
    eBaseName = PutBox(g, this, "eBaseName", 120, 86, 300);
    lPaletteCategory = PutLabel(g, this, "lPaletteCategory", kTagCategory, u"Palette Category", 8, 114);
    ePaletteCategory = PutBox(g, this, "ePaletteCategory", 120, 112, 300);
    bPaletteCategory = Put<TButton>(g, this, "bPaletteCategory", kTagCategoryButton, 424, 112, 25, 21);
    bPaletteCategory->SetCaption(u"...");
    bPaletteCategory->OnClick = [this](TObject* s) { bPaletteCategoryClick(s); };
    cbStolen = Put<TCheckBox>(g, this, "cbStolen", kTagStolen, 120, 140, 120, 17);
    cbStolen->SetCaption(u"Stolen");
    cbPlotItem = Put<TCheckBox>(g, this, "cbPlotItem", kTagPlot, 250, 140, 120, 17);
    cbPlotItem->SetCaption(u"Plot Item");
    // Statistics in two columns.
    int y = 168;
    // The lambda captures y by reference, so raising y moves the next row down. A box starts 112
    // right of its label: the left column runs from 8, with the box at 120 to 230, and the right
    // column from 248, with the box at 360 to 470.
    auto stat = [&](TLabel*& label, TEdit*& box, const char* labelName, const char* boxName, int tag,
                    const char16_t* caption, int x) {
        label = PutLabel(g, this, labelName, tag, caption, x, y + 2);
        box = PutBox(g, this, boxName, x + 112, y, 110);
    };
    stat(lCost, meCost, "lCost", "meCost", kTagCost, u"Total Cost", 8);
    stat(lWeight, meWeight, "lWeight", "meWeight", kTagWeight, u"Weight", 248);
    y += 26;
    stat(lDamage, meDamage, "lDamage", "meDamage", kTagDamage, u"Damage", 8);
    stat(lCritical, meCritical, "lCritical", "meCritical", kTagCritical, u"Critical", 248);
    y += 26;
    stat(lDamageType, eDamageType, "lDamageType", "eDamageType", kTagDamageType, u"Damage Type", 8);
    stat(lArmor, meArmor, "lArmor", "meArmor", kTagArmor, u"Armor Class", 248);
    y += 26;
    stat(lACType, eACType, "lACType", "eACType", kTagACType, u"Armor Type", 8);
    stat(lMaxDex, eMaxDexBonus, "lMaxDex", "eMaxDexBonus", kTagMaxDex, u"Max Dex Bonus", 248);
    y += 26;
    stat(lACCheck, eACCheck, "lACCheck", "eACCheck", kTagACCheck, u"Armor Check", 8);
    stat(lArcaneFailure, eArcaneFailure, "lArcaneFailure", "eArcaneFailure", kTagArcane, u"Arcane Failure", 248);
    y += 26;
    stat(lRequiredLevel, meLevel, "lRequiredLevel", "meLevel", kTagLevel, u"Required Level", 8);
    stat(lRequiredLore, meLore, "lRequiredLore", "meLore", kTagLore, u"Required Lore", 248);
    meCritical->SetText(u"0");
    y += 34;
    // Makes a label, an edit and an up-down as one unit, at the current y like the statistics. The
    // tag kTagNumber is shared by the edit and its arrows, while the label gets its own.
    auto number = [&](TLabel*& label, TEdit*& box, TUpDown*& upDown, const char* labelName, const char* boxName,
                      const char* upDownName, int tag, const char16_t* caption, int x, int16_t min, int16_t max) {
        label = PutLabel(g, this, labelName, tag, caption, x, y + 2);
        box = Put<TEdit>(g, this, boxName, kTagNumber, x + 112, y, 70, 21);
        if (std::string_view(boxName) == "eStackSize") eStackSize = box;
        upDown = Put<TUpDown>(g, this, upDownName, kTagNumber, x + 182, y, 17, 21);
        upDown->SetMin(min);
        upDown->SetMax(max);
        // The stack box shows the position plus the offset, so it is not the up-down's associate.
        if (box != eStackSize) upDown->SetAssociate(box);
        upDown->SetPosition(min);
        // The up-down is captured by value, since the reference parameter names a member and the
        // handler runs long after this call has ended.
        box->OnEnter = [this, upDown](TObject*) { NumberEnter(upDown); };
        box->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
            // Enter moves the focus to the OK button without pressing it. Leaving the box fires
            // its OnExit, which is where the typed number is taken over, and zeroing the key stops
            // it from being handled further.
            if (key == VK_RETURN) {
                key = 0;
                bOK->SetFocus();
            }
        };
    };
    number(lCharges, eCharges, udCharges, "lCharges", "eCharges", "udCharges", kTagCharges, u"Charges", 8, 0, 250);
    number(lAddCost, eAddCost, udAddCost, "lAddCost", "eAddCost", "udAddCost", kTagAddCost, u"Additional Cost", 248,
           0, 32767);
    y += 26;
    // Both limits are the same until a base item is known; ItemToForm and InitNewItem then call
    // ShowStackRange. The position is not the stack size itself: the number shown is the position
    // plus kStackOffset.
    number(lStackSize, eStackSize, udStackSize, "lStackSize", "eStackSize", "udStackSize", kTagStack, u"Stack Size", 8,
           -32767, -32767);
    lStackRange = PutLabel(g, this, "lStackRange", kTagNone, u"(1 - 1)", 212, y + 2);
    eCharges->OnExit = [this](TObject* s) { eChargesExit(s); };
    eAddCost->OnExit = [this](TObject* s) { eAddCostExit(s); };
    eStackSize->OnExit = [this](TObject*) { ApplyStackSize(); };
    // Clicking the arrows does not make the box lose focus, so the cost is refreshed here as well
    // as on exit.
    udAddCost->OnClick = [this](TObject*, TUDBtnType) { RefreshCost(); };
    // With no associate, the arrows do not update the box by themselves. The text and
    // FValueOnEnter are both brought up to the new position before ApplyStackSize runs, the same
    // order that ItemToForm uses.
    udStackSize->OnClick = [this](TObject*, TUDBtnType) {
        eStackSize->SetText(ItemWide(std::to_string(udStackSize->Position() + kStackOffset)));
        FValueOnEnter = udStackSize->Position();
        ApplyStackSize();
    };

    // Appearance: the armour class of armour; the part choices come with the appearance page.
    lArmorClass2 = PutLabel(tsAppearance, this, "lArmorClass2", kTagArmor, u"Armor Class", 8, 10);
    meArmor2 = PutBox(tsAppearance, this, "meArmor2", 120, 8);
    MakeAppearanceControls();

    // Properties.
    TWinControl* p = tsProperties;
    lAvailable = PutLabel(p, this, "lAvailable", kTagAvailable, u"Available Properties", 8, 8, 200);
    tvMaster = Put<TTreeView>(p, this, "tvMaster", kTagNone, 8, 26, 200, 300);
    tvMaster->SetReadOnly(true);
    // Double-clicks share their methods with the buttons below, so a rule added to one way of
    // working also holds for the other.
    tvMaster->OnDblClick = [this](TObject*) { AddSelectedProperty(); };
    lAssigned = PutLabel(p, this, "lAssigned", kTagAssigned, u"Assigned Properties", 284, 8, 200);
    tvAssigned = Put<TTreeView>(p, this, "tvAssigned", kTagNone, 284, 26, 204, 300);
    tvAssigned->SetReadOnly(true);
    tvAssigned->OnDblClick = [this](TObject*) { EditProperty(); };
    for (TTreeView* tree : {tvMaster, tvAssigned}) {
        tree->OnClick = [this](TObject* s) { TreeClick(s); };
        // The tree is captured by value because the loop variable is gone by the time a mouse
        // event arrives.
        tree->OnMouseDown = [tree](TObject*, TMouseButton, TShiftState, int x, int y) {
            // A press selects the node under the pointer; one on empty space unselects.
            tree->SetSelected(tree->GetNodeAt(x, y));
        };
    }
    bAdd = Put<TButton>(p, this, "bAdd", kTagAdd, 216, 120, 60, 25);
    bAdd->SetCaption(u"->");
    bAdd->OnClick = [this](TObject*) { AddSelectedProperty(); };
    bRemove = Put<TButton>(p, this, "bRemove", kTagRemove, 216, 152, 60, 25);
    bRemove->SetCaption(u"<-");
    bRemove->OnClick = [this](TObject*) { RemoveSelectedProperty(); };
    bEdit = Put<TButton>(p, this, "bEdit", kTagEdit, 284, 332, 120, 25);
    bEdit->SetCaption(u"Edit Property");
    bEdit->OnClick = [this](TObject*) { EditProperty(); };
    lCost2 = PutLabel(p, this, "lCost2", kTagCost, u"Total Cost", 8, 336);
    meCost2 = PutBox(p, this, "meCost2", 120, 334, 88);
    lMin = PutLabel(p, this, "lMin", kTagMin, u"Min # of Properties", 8, 364);
    eMin = PutBox(p, this, "eMin", 120, 362, 88);
    lMax = PutLabel(p, this, "lMax", kTagMax, u"Max # of Castspell", 8, 390);
    eMax = PutBox(p, this, "eMax", 120, 388, 88);
    cbIdentified = Put<TCheckBox>(p, this, "cbIdentified", kTagIdentifiedBox, 284, 366, 150, 17);
    cbIdentified->SetCaption(u"Identified");
    xbCursed = Put<TCheckBox>(p, this, "xbCursed", kTagCursed, 284, 390, 150, 17);
    xbCursed->SetCaption(u"Undroppable");

    // Description.
    TWinControl* d = tsDescription;
    lUnidentified = PutLabel(d, this, "lUnidentified", kTagUnidentified, u"Unidentified Description", 8, 8, 200);
    meDescUnidentified = PutMemo(d, this, "meDescUnidentified", 8, 26, 440, 80);
    bDescUnidentified = Put<TButton>(d, this, "bDescUnidentified", kTagLocButton, 452, 26, 25, 21);
    bDescUnidentified->SetCaption(u"...");
    lIdentified = PutLabel(d, this, "lIdentified", kTagIdentified, u"Identified Description", 8, 112, 200);
    meDescIdentified = PutMemo(d, this, "meDescIdentified", 8, 130, 440, 80);
    bDescIdentified = Put<TButton>(d, this, "bDescIdentified", kTagLocButton, 452, 130, 25, 21);
    bDescIdentified->SetCaption(u"...");
    lTypeDesc = PutLabel(d, this, "lTypeDesc", kTagTypeDesc, u"Item Type Description", 8, 216, 200);
    // The type description comes from the base item's row and the statistics are generated, so
    // neither memo is read back by FormToItem and both are read-only.
    meDescType = PutMemo(d, this, "meDescType", 8, 234, 440, 70);
    meDescType->SetReadOnly(true);
    lStatistics = PutLabel(d, this, "lStatistics", kTagStatistics, u"Statistics", 8, 310, 200);
    meDescStats = PutMemo(d, this, "meDescStats", 8, 328, 440, 70);
    meDescStats->SetReadOnly(true);
    bVariables = Put<TButton>(d, this, "bVariables", kTagVariables, 8, 406, 100, 25);
    bVariables->SetCaption(u"Variables...");
    bVariables->OnClick = [this](TObject* s) { bVariablesClick(s); };

    mComments = PutMemo(tsComments, this, "mComments", 8, 8, 476, 420);
    mComments->SetTag(kTagNone);
}

// The result is null if the table is not loaded and may be null for an unknown row. Callers test
// it each time and fall back to zeros and empty texts.
const CKRBaseItem* TdlgItemEdit::BaseItemRow() const {
    return g_pBaseItemArray ? g_pBaseItemArray->GetBaseItem(FBaseItem) : nullptr;
}

void TdlgItemEdit::ShowMessage(const CExoString& text) {
    ShowMessageBox(this, text.Text() ? text.Text() : "", GetTlkString(kCaption).Text(), MB_OK, this);
}

// SaveTemplate joins the folder and the file name without a separator, so one is ensured here:
// \"work\" becomes \"work\\\", while \"work/\" stays as it is. The length is tested first, because
// an empty string has no last character to look at.
void TdlgItemEdit::SetFolder(const CExoString& path) {
    FFolder = path;
    const int length = FFolder.GetLength();
    if (length == 0 || (FFolder.Text()[length - 1] != '\\' && FFolder.Text()[length - 1] != '/'))
        FFolder = FFolder + CExoString("\\");
}

// In object mode, true switches the dialog from changing the placed item to saving it as a
// blueprint. False just clears the flag and leaves the look of the box alone.
void TdlgItemEdit::SetResRefEditable(bool editable) {
    if (!editable) {
        FSaveAsBlueprint = false;
        return;
    }
    FSaveAsBlueprint = true;
    eResRef->SetReadOnly(false);
    eResRef->SetColor(clWindow);
    // The flag has to be set by now: in object mode eResRefChange returns early without it, and OK
    // would not follow the length of the name.
    eResRefChange(eResRef);
}

// The caller keeps ownership, so the blueprint must stay alive as long as the dialog may use it. A
// non-null one also stops FormShow from loading by name; null leaves that loading in place.
void TdlgItemEdit::SetTemplate(TKRItemTemplate* blueprint) {
    FBlueprint = blueprint;
    if (!blueprint) return;
    // The category is set separately because ItemToForm works on the fields common to blueprints
    // and instances, and PaletteID is not among those it handles.
    SetPaletteCategory(blueprint->PaletteID);
    ItemToForm(*blueprint);
}

void TdlgItemEdit::SetPaletteCategory(uint8_t id) {
    FPaletteCategory = id;
    ePaletteCategory->SetText(ItemWide(FPaletteChooser->GetCategoryName(id)));
}

// A memo is disabled here instead of made read-only, so it cannot take the focus either.
// FormToItem still reads its text.
void TdlgItemEdit::DisableComments() {
    mComments->SetEnabled(false);
    mComments->SetColor(clInactiveBorder);
}

CExoLocString TdlgItemEdit::LocalizedName() const { return FNameEdit->LocString; }

// When loading, this stores which resource to open and which name to offer. When saving, it turns
// the wanted name into an acceptable one, and writes it to resRef only on success; false means
// that the caller must not go on.
bool TdlgItemEdit::CheckResRef(CResRef& resRef, bool loading) {
    if (loading) {
        FResRef = resRef;
        if (FCopy) {
            // For a copy, FResRef keeps the source, which FormShow needs for loading, while
            // FResRefText gets a fresh name. The reserved prefix is dropped first so that the copy
            // does not start out with it.
            const CResRef stripped(StripReservedPrefix(ResRefText(resRef)));
            CResRef unique;
            if (!g_pExoResMan || !g_pExoResMan->MakeUniqueResRef(stripped, kResTypeUti, unique)) return false;
            FResRefText = ResRefText(unique);
        } else {
            FResRefText = ResRefText(resRef);
        }
        // A UTI is tried before a BTI, so it wins if both exist under the name. If neither exists,
        // FResType keeps its earlier value.
        if (ExistsAs(FResRef, kResTypeUti)) FResType = kResTypeUti;
        else if (ExistsAs(FResRef, kResTypeBti)) FResType = kResTypeBti;
        return true;
    }
    FResType = kResTypeUti;
    const CExoString given = ResRefText(resRef);
    // MakeResRefFromName gives the usable form of what was typed. If it differs from the input the
    // user is asked, and any answer but Yes ends the save with the old name still in place.
    CResRef name = MakeResRefFromName(given, 0, CExoString("item"));
    if (!(ResRefText(name) == given)) {
        const CExoString question = GetTlkString(kUnsafeNameQuestion);
        if (ShowAppMessageBox(question.Text() ? question.Text() : "", GetTlkString(kCaption).Text(),
                              MB_YESNO | MB_ICONQUESTION, this) != IDYES)
            return false;
        CResRef unique;
        // The adjusted name may collide with an existing blueprint that the user never typed, so
        // it is replaced by a unique one. A name that needed no adjusting is not replaced; it
        // falls through to the name-taken message.
        if (ExistsAs(name, kResTypeUti) && g_pExoResMan->MakeUniqueResRef(name, kResTypeUti, unique)) name = unique;
    }
    bool free = !ExistsAs(name, kResTypeUti);
    if (free) {
        FResRefText = ResRefText(name);
        // For a copy, a BTI of the same name also counts as taken, although the new file will be a
        // UTI.
        if (FCopy && ExistsAs(name, kResTypeBti)) free = false;
    }
    bool outsideReserved = true;
    if (!CheckReservedResRef(name, outsideReserved, false)) return false;
    if (free) {
        FResRef = name;
        resRef = name;
        return true;
    }
    ShowMessage(GetTlkString(kNameTakenText));
    // The remembered text returns to the last accepted name, so the next attempt does not begin
    // from the refused one.
    FResRefText = ResRefText(FResRef);
    return false;
}

// Fills the form from whichever source applies: the instance, or a blueprint loaded by FResRef.
// Nothing is loaded after InitNewItem or SetTemplate, since both have filled the form already; the
// lists at the end are built in each case.
void TdlgItemEdit::FormShow(TObject*) {
    StartIdleAnimation();
    if (!FNewFromBase) {
        if (FObjectMode && FItemObject) {
            if (!FSaveAsBlueprint) {
                // An instance edited in place is not filed in the palette, and bOKClick does not
                // ask for a category on this path.
                lPaletteCategory->SetVisible(false);
                ePaletteCategory->SetVisible(false);
                bPaletteCategory->SetVisible(false);
                ItemToForm(*FItemObject);
            } else {
                // ItemToForm overwrites FResRefText with the item's own template name. The name
                // chosen for the new blueprint is saved around the call, or the save would aim at
                // the original.
                const CExoString kept = FResRefText;
                ItemToForm(*FItemObject);
                FResRefText = kept;
                eResRef->SetText(ItemWide(kept));
                if (eResRef->CanFocus()) eResRef->SetFocus();
            }
        } else if (!FBlueprint) {
            FOwnedBlueprint = std::make_unique<TKRItemTemplate>();
            FBlueprint = FOwnedBlueprint.get();
            const CExoString name = ResRefText(FResRef);
            // The blueprint is found through FResRef, so CheckResRef must have been called with
            // loading set before the form is shown.
            FBlueprint->Load(name.Text() ? name.Text() : "", -1);
            SetPaletteCategory(FBlueprint->PaletteID);
            const CExoString kept = FResRefText;
            ItemToForm(*FBlueprint);
            // Only a copy gets its new name back; for an existing blueprint, the name that
            // ItemToForm took from the loaded data stands.
            if (FCopy) {
                FResRefText = kept;
                eResRef->SetText(ItemWide(kept));
            }
        }
    }
    // These lists come after the loading above, which sets the base item and FPropColumn.
    FillMasterTree();
    ShowAppearanceLists();
    if (vpItem) vpItem->VeyraAnimate(0.1f);
}

// Puts an item onto the controls and working copies; FormToItem is its counterpart. It replaces
// FResRef and FResRefText as well, so a caller with a name of its own must restore it afterwards.
void TdlgItemEdit::ItemToForm(TKRItem& item) {
    FBaseItem = item.BaseItem;
    const CKRBaseItem* base = BaseItemRow();
    FMinProps = base ? base->MinProps : 0;
    FMaxProps = base ? base->MaxProps : 0;
    eMin->SetText(ItemWide(std::to_string(FMinProps)));
    ShowWeightAndCritical(base);
    ShowStackRange();
    eMax->SetText(ItemWide(std::to_string(FMaxProps)));
    ClearAssigned();
    FResRef = item.TemplateResRef;
    FResRefText = ResRefText(item.TemplateResRef);
    eResRef->SetText(ItemWide(FResRefText));
    eTag->SetText(ItemWide(item.Tag));
    FProperties->BaseItem = FBaseItem;
    // Model types 0, 1 and 2 are kept and anything higher is treated as 3, the armour case. Type 2
    // has three parts, type 3 has kArmorParts and the others have one; a missing base item gives
    // type 0 and thus one part.
    FModelType = base ? (base->ModelType <= 2 ? base->ModelType : 3) : 0;
    FPartCount = FModelType == 2 ? 3 : FModelType == 3 ? TKRItem::kArmorParts : 1;
    FDescUnidentifiedEdit->SetLocString(item.Description);
    FDescIdentifiedEdit->SetLocString(item.DescIdentified);
    cbPlotItem->SetChecked(item.Plot != 0);
    cbIdentified->SetChecked(item.Identified != 0);
    xbCursed->SetChecked(item.Cursed != 0);
    // The value is limited before it is narrowed to 16 bits: 40000 becomes 32767, whereas a bare
    // cast would give -25536.
    udAddCost->SetPosition(static_cast<int16_t>(std::clamp<int32_t>(item.AddCost, 0, 32767)));
    cbStolen->SetChecked(item.Stolen != 0);
    // The field can hold up to 255, but the up-down ends at 250, so 255 shows as 250.
    udCharges->SetPosition(static_cast<int16_t>(std::min<int32_t>(item.Charges, 250)));
    // Armour needs its part lists before the appearance is loaded, because its parts are handled
    // as positions in those lists.
    if (FModelType == 3) SetUpArmorParts();
    LoadAppearance(item);
    eStackSize->SetText(ItemWide(std::to_string(item.StackSize)));
    FValueOnEnter = udStackSize->Position();
    ApplyStackSize();
    CExoString text;
    // A description id of 0 means that the base item has none, and the memo is then left as it is.
    if (base && base->Description != 0 && FetchEditorText(static_cast<uint32_t>(base->Description), text))
        meDescType->SetText(ItemWide(text));
    mComments->SetText(ItemWide(item.Comment));
    // An item without a tag is offered its blueprint name as one.
    if (eTag->Text().empty()) eTag->SetText(ItemWide(FResRefText));
    ShowDamage(base);
    FNameEdit->SetLocString(item.LocName);
    eBaseName->SetText(ItemWide(base ? base->GetName() : CExoString()));
    ShowDamageType(base);
    ShowArmorType();
    FPropColumn = base ? base->PropColumn : 0;
    FillAssignedFrom(item);
    // With no properties there is nothing to identify, so the box is ticked and locked. This
    // overrides the value set from the item further up.
    if (item.CountProperties() > 0) {
        cbIdentified->SetEnabled(true);
    } else {
        cbIdentified->SetChecked(true);
        cbIdentified->SetEnabled(false);
    }
    // The contents are copied, as the variables are below, so edits go to the copies and reach an
    // item through ApplyToObject or the template methods.
    FContainer->Assign(item);
    FPreviewRequested = true;
    ShowArmorStatistics();
    FVarTable->Assign(*item.VarTable);
    CreateModel();
    BuildIcon();
}

// Starts a new blueprint from a row of the base item table. FNewFromBase keeps FormShow from
// loading over it, and FCopy makes SaveTemplate check the name as it does for any new resource.
void TdlgItemEdit::InitNewItem(int32_t baseItem) {
    FBaseItem = baseItem;
    const CKRBaseItem* base = BaseItemRow();
    FMinProps = base ? base->MinProps : 0;
    FMaxProps = base ? base->MaxProps : 0;
    eMin->SetText(ItemWide(std::to_string(FMinProps)));
    eMax->SetText(ItemWide(std::to_string(FMaxProps)));
    SetPaletteCategory(kNoCategory);
    ShowDamage(base);
    FNewFromBase = true;
    FCopy = true;
    eResRef->SetReadOnly(false);
    eResRef->SetColor(clWindow);

    FOwnedBlueprint = std::make_unique<TKRItemTemplate>();
    FBlueprint = FOwnedBlueprint.get();
    FResRef = CResRef(base ? base->ItemClass : CExoString());
    // MakeUniqueResRef is asked for a name free among UTIs, but the name must not belong to a BTI
    // either. Each round starts from the previous result, and the limit of 1000 rounds keeps the
    // search from running on forever.
    for (int round = 0; round < 1000; ++round) {
        CResRef unique;
        if (!g_pExoResMan || !g_pExoResMan->MakeUniqueResRef(FResRef, kResTypeUti, unique)) break;
        FResRef = unique;
        FResRefText = ResRefText(unique);
        if (!ExistsAs(unique, kResTypeBti)) break;
    }

    FModelType = base ? (base->ModelType <= 2 ? base->ModelType : 3) : 0;
    // The model type is set before PartCount is read below, since the part loop is bounded by it.
    FBlueprint->SetModelType(FModelType);
    FPartCount = FModelType == 2 ? 3 : FModelType == 3 ? TKRItem::kArmorParts : 1;
    if (FModelType == 3) SetUpArmorParts();
    if (FModelType == 1 || FModelType == 3) {
        // The colour array must exist before the copy, which writes kColorCount bytes into it in
        // one go.
        FBlueprint->EnsureColors();
        const uint8_t colours[TKRItem::kColorCount] = {1, 7, 19, 16, 0, 8};
        std::memcpy(FBlueprint->Colors.get(), colours, sizeof colours);
    }
    bool anyMissing = false;
    const int parts = std::min<int>(FPartCount, FBlueprint->PartCount);
    for (int i = 0; i < parts; ++i) {
        // The search functions report failure through this flag, so it starts at 1 and only a 0
        // afterwards means that no part was found.
        int found = 1;
        if (FModelType == 3) {
            const auto& list = FArmorPartLists[FPartTable[i]];
            // Armour takes the second entry of each part's list, and row 0 if the list is shorter.
            // No resource search is made, so it cannot raise the missing-part message.
            FBlueprint->Parts[i] = list.size() > 1 ? list[1].Row : 0;
            continue;
        }
        // The search begins at the base item's lowest part number instead of at zero.
        const uint8_t start = static_cast<uint8_t>(base ? base->MinRange : 0);
        FBlueprint->Parts[i] = FModelType == 1 ? FindModelPart(base, static_cast<uint8_t>(i), &found, start)
                                               : FindIconPart(base, static_cast<uint8_t>(i), &found, start);
        if (found == 0) anyMissing = true;
    }
    // The flag is collected over the loop, so several missing parts still give a single message.
    if (anyMissing) ShowMessage(GetTlkString(kPartSearchText));

    FProperties->BaseItem = FBaseItem;
    FBlueprint->BaseItem = FBaseItem;
    FBlueprint->Charges = base ? base->ChargesStarting : 0;
    // A new item has no properties, so it counts as identified, which agrees with the ticked and
    // locked box below.
    FBlueprint->Identified = 1;
    FBlueprint->StackSize = 1;
    udCharges->SetPosition(static_cast<int16_t>(FBlueprint->Charges));
    eTag->SetText(ItemWide(FResRefText));
    CExoString text;
    if (base && base->Description != 0 && FetchEditorText(static_cast<uint32_t>(base->Description), text))
        meDescType->SetText(ItemWide(text));
    CExoLocString name;
    // The name is entered for the language currently being edited, not for the others.
    name.AddString(FNameEdit->Language, FResRefText);
    FNameEdit->SetLocString(name);
    FBlueprint->LocName = name;
    eName->SetText(ItemWide(FResRefText));
    eBaseName->SetText(ItemWide(base ? base->GetName() : CExoString()));
    eResRef->SetText(ItemWide(FResRefText));
    ShowDamageType(base);
    ShowStackRange();
    FPropColumn = base ? base->PropColumn : 0;
    cbIdentified->SetChecked(true);
    cbIdentified->SetEnabled(false);
    // Reads the parts and colours chosen above, so it has to follow the search.
    LoadAppearance(*FBlueprint);
    FPreviewRequested = true;
    ShowArmorStatistics();
    FVarTable->Assign(*FBlueprint->VarTable);
    RefreshAppearance();
}

// Collects the fields that blueprints and instances share. Properties and container contents are
// left out; FormToTemplate and ApplyToObject add these in their own ways.
void TdlgItemEdit::FormToItem(TKRItem& item) {
    item.BaseItem = FBaseItem;
    // Has to come before the part loop, which relies on the item's PartCount.
    item.SetModelType(FModelType);
    item.ResourceType = FResType;
    item.Tag = Ansi(eTag->Text());
    item.LocName = FNameEdit->LocString;
    item.Description = FDescUnidentifiedEdit->LocString;
    item.DescIdentified = FDescIdentifiedEdit->LocString;
    // The name is taken from the edit box and not from FResRef, which is why SaveTemplate writes
    // the approved name into the box before it collects the form.
    item.TemplateResRef = CResRef(Ansi(eResRef->Text()));
    item.Charges = static_cast<uint8_t>(std::clamp<int>(udCharges->Position(), 0, 250));
    // The cost is read back from the displayed text, so the box must be up to date at this point.
    item.Cost = LeadingInteger(Ansi(meCost->Text()));
    item.Stolen = cbStolen->Checked() ? 1 : 0;
    item.Plot = cbPlotItem->Checked() ? 1 : 0;
    item.Identified = cbIdentified->Checked() ? 1 : 0;
    item.Cursed = xbCursed->Checked() ? 1 : 0;
    item.AddCost = udAddCost->Position();
    item.StackSize = static_cast<uint16_t>(StackSize());
    const int parts = std::min<int>(FPartCount, item.PartCount);
    for (int i = 0; i < parts && i < static_cast<int>(FParts.size()); ++i) {
        if (FModelType == 3) {
            const auto& list = FArmorPartLists[FPartTable[i]];
            // For armour FParts holds a position in the part's list, while the item stores the
            // table row found there. In a list with rows 0, 3 and 7, position 2 is stored as 7; a
            // position past the end is stored as 0.
            item.Parts[i] = FParts[i] < list.size() ? list[FParts[i]].Row : 0;
        } else {
            item.Parts[i] = FParts[i];
        }
    }
    // Model types 1 and 3 are the ones that carry colours, the same pair as in InitNewItem.
    if (FModelType == 1 || FModelType == 3) {
        item.EnsureColors();
        for (int i = 0; i < TKRItem::kColorCount && i < static_cast<int>(FColors.size()); ++i) item.Colors[i] = FColors[i];
    }
    item.Comment = Ansi(mComments->Text());
    item.VarTable->Assign(*FVarTable);
}

void TdlgItemEdit::FormToTemplate(TKRItemTemplate& blueprint) {
    FormToItem(blueprint);
    // The list is rebuilt from the assigned tree, so it is emptied first; otherwise a blueprint
    // that already had properties would get them twice.
    blueprint.ClearProperties();
    uint8_t spells = 0, singles = 0;
    for (const KRItemPropertyDef& property : AssignedProperties()) {
        blueprint.AddProperty(property);
        if (property.PropertyName == kCastSpellProperty) ++spells;
        if (property.PropertyName == kSingleProperty) ++singles;
    }
    // These counts describe the list just added and are stored beside it: with three properties,
    // two of them kCastSpellProperty, the first count is 2.
    blueprint.Property15Count = spells;
    blueprint.Property44Count = singles;
    // In object mode FContainer holds placed instances, which have to be turned into blueprint
    // entries. Otherwise both sides have the same form, and the qualified call copies the contents
    // alone, not the whole item.
    if (FObjectMode && FSaveAsBlueprint) blueprint.AssignFromInstances(*FContainer);
    else blueprint.TKRContainer::Assign(*FContainer);
}

// Writes the form into the placed item itself, with the same steps as FormToTemplate but through
// the instance's own property method.
void TdlgItemEdit::ApplyToObject(TKRItemInstance& object) {
    FormToItem(object);
    object.ClearProperties();
    uint8_t spells = 0, singles = 0;
    for (const KRItemPropertyDef& property : AssignedProperties()) {
        object.AppendProperty(property);
        if (property.PropertyName == kCastSpellProperty) ++spells;
        if (property.PropertyName == kSingleProperty) ++singles;
    }
    object.Property15Count = spells;
    object.Property44Count = singles;
    object.TKRContainer::Assign(*FContainer);
    // An object whose three coordinates are all exactly -1 gets no model or bounding box; a single
    // other value, as in (-1, -1, 0), is enough to rebuild both. This follows FormToItem so that
    // the new parts are used.
    if (!(object.Position.x == -1.0f && object.Position.y == -1.0f && object.Position.z == -1.0f)) {
        object.RebuildModel();
        object.UpdateBoundingBox();
    }
}

// Checks, names, fills and optionally writes the blueprint. False means that the user has been
// told and the dialog should stay open; true with writing switched off means that the blueprint is
// filled but no file was made.
bool TdlgItemEdit::SaveTemplate(TKRItemTemplate& blueprint, bool write) {
    FResType = kResTypeUti;
    const int n = AssignedCount();
    const int singles = AssignedCountOfType(kSingleProperty);
    // Properties of type kSingleProperty count as one together. With five assigned, three of them
    // of that type, the total is 5 - 2 = 3, which meets a minimum of 3. The max keeps an item with
    // none of them from gaining one.
    if (n - std::max(singles - 1, 0) < FMinProps) {
        ShowMessage(FormatTlkString(kMinPropsText, static_cast<int>(FMinProps)));
        return false;
    }
    CResRef name(FResRefText);
    // An existing blueprint keeps its name and is meant to overwrite its own file, so the check
    // for taken names runs just for copies and new items.
    if (FCopy) {
        if (!CheckResRef(name, false)) return false;
        // CheckResRef may have changed the name, and FormToTemplate reads it from this box.
        eResRef->SetText(ItemWide(ResRefText(name)));
    }
    FResRef = name;
    FormToTemplate(blueprint);
    blueprint.PaletteID = FPaletteCategory;
    if (!(FWriteFile && write)) return true;
    // A name taken over from outside data names the file only when it is a plain resref.
    if (!IsNormalisedResRef(ResRefText(FResRef))) {
        WarnResourceFileProblem(this, FResRef, kResTypeUti, true);
        return false;
    }
    // The extension is written as the resource system names it, so that a case-sensitive work
    // folder never holds the blueprint under two spellings.
    const CExoString path = FFolder + ResRefText(FResRef) + CExoString(".uti");
    if (blueprint.SaveToFile(path.Text())) {
        // The working directory is read again so that the resource manager knows about the file
        // just written.
        if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        return true;
    }
    WarnResourceFileProblem(this, blueprint.TemplateResRef, kResTypeUti, true);
    return false;
}

void TdlgItemEdit::bOKClick(TObject*) {
    // Cleared first, so that each early return below leaves the dialog open; mrOk is set as the
    // last step after everything has succeeded.
    SetModalResult(mrNone);
    if (FObjectMode) {
        // A placed item may be changed without a category; one is required as soon as it is saved
        // as a blueprint.
        if (FSaveAsBlueprint && FPaletteCategory == kNoCategory) {
            ShowMessage(GetTlkString(kNoCategoryText));
            return;
        }
        if (!ValidateProperties()) return;
        if (FSaveAsBlueprint) {
            // The saved blueprint stays in this member after closing. On failure it is dropped
            // again, so a non-null value means that the save went through.
            FSavedTemplate = std::make_unique<TKRItemTemplate>();
            if (!SaveTemplate(*FSavedTemplate, true)) {
                FSavedTemplate.reset();
                return;
            }
        } else if (FItemObject) {
            ApplyToObject(*FItemObject);
        }
        SetModalResult(mrOk);
        return;
    }
    if (FPaletteCategory == kNoCategory) {
        ShowMessage(GetTlkString(kNoCategoryText));
        return;
    }
    if (!ValidateProperties()) return;
    FSavedTemplate = std::make_unique<TKRItemTemplate>();
    if (!SaveTemplate(*FSavedTemplate, true)) {
        FSavedTemplate.reset();
        return;
    }
    SetModalResult(mrOk);
}

void TdlgItemEdit::eResRefChange(TObject* sender) {
    // Filtering comes first, because the length that decides about OK must be that of the cleaned
    // text.
    FilterEditResRefText(sender);
    // When an instance is edited in place its template name is not saved under, so an empty or
    // long one must not block OK.
    if (FObjectMode && !FSaveAsBlueprint) return;
    const size_t length = eResRef->Text().size();
    bOK->SetEnabled(length >= 1 && length <= 16);
}

void TdlgItemEdit::eResRefExit(TObject*) {
    // An emptied box gets the last name back, so FResRefText never becomes empty through this
    // handler. Other text is taken over unchecked; CheckResRef judges it when a copy is saved.
    if (eResRef->Text().empty()) eResRef->SetText(ItemWide(FResRefText));
    else FResRefText = Ansi(eResRef->Text());
}

void TdlgItemEdit::bUniqueTagClick(TObject*) { eTag->SetText(ItemWide(MakeUniqueItemTag())); }

void TdlgItemEdit::bPaletteCategoryClick(TObject*) {
    FPaletteChooser->ClearSelection();
    // The chosen id is read after an OK only, so cancelling keeps the previous category.
    if (FPaletteChooser->ShowModal() == mrOk) {
        SetPaletteCategory(FPaletteChooser->ChosenId);
        FPaletteChooser->Hide();
    }
}

void TdlgItemEdit::bVariablesClick(TObject*) {
    // The table dialog works on FVarTable, the form's copy, and the variables reach an item later
    // through FormToItem. The dialog is freed right after use, or it would stay with its owner
    // until this form closes.
    auto* dialog = new TdlgVarTable(this, FVarTable.get());
    dialog->ShowModal();
    dialog->Free();
}

void TdlgItemEdit::bUpdateInstancesInAreaClick(TObject*) {
    // Works from what the form shows at this moment, through a temporary blueprint, so nothing
    // needs to be saved first. The prototype then takes over the part that blueprints and
    // instances have in common.
    TKRItemTemplate blueprint;
    FormToTemplate(blueprint);
    TKRItemInstance prototype(nullptr);
    prototype.TKRItem::Assign(blueprint);
    TKRInstanceUpdater updater(this);
    updater.SetItem(&prototype);
    updater.Run(FArea);
    // Remembers that an update was run, independently of how the dialog is closed later.
    FInstancesUpdated = true;
}

void TdlgItemEdit::pgAdvancedChange(TObject*) {
    // A time step of zero asks the preview for an update without moving its animation on.
    if (vpItem) vpItem->VeyraAnimate(0.0f);
    TTabSheet* page = pgAdvanced->ActivePage();
    if (page == tsGeneral) {
        // The armour figures and the statistics text are brought up to date when their page is
        // opened, because changes on the other pages may have made them stale.
        ShowArmorStatistics();
    } else if (page == tsDescription) {
        FillStatisticsDescription();
    }
}
