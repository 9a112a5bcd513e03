/*
 * Builds a new creature blueprint page by page and, while WriteFile is set, saves it in the
 * WORKTEMP folder. A record in pages_ can hold a test that enables Next and a step, run by
 * NextPage, that carries the page's controls into blueprint_ before ShowPage moves on. The steps
 * and rules_ work on the same blueprint_, so replacing that object means pointing rules_ at the
 * new one. The racial type step resets the blueprint, so it must run before the steps that add
 * classes, appearance, faction, name and category. The last step fills the remaining fields and
 * closes the dialog with mrOk.
 */
#include "creature/dlgcreaturewizard.h"

#include <algorithm>
#include <string>
#include <vector>

#include "creature/classslots.h"
#include "creature/creaturehitpoints.h"
#include "creature/creaturelistfiles_internal.h"
#include "creature/creaturesummary.h"
#include "dialogs/dlgportrait.h"
#include "dialogs/dlgwizard.h"
#include "exobase/c2da.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/krnamegen.h"
#include "module/resourcefilename.h"
#include "objects/creaturetemplate.h"
#include "objects/portraits.h"
#include "objects/ruletables.h"
#include "panels/veyrapanel.h"
#include "plat/gl/context.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/graphics.h"
#include "module/factionsystem.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/pictures.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "veyra/scene/gob.h"
#include "cameras/veyrapaneleventhandlerforobject.h"

using namespace plat::ui;
using creaturerules::ReadInteger;
using creaturerules::ReadString;
using creaturerules::RowCount;
using plat::rtl::TObject;

namespace {

UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }
CExoString Narrow(const UString& text) { return CExoString(plat::sys::Utf16ToAnsi(text).c_str()); }
// List items carry a plain number, such as a table row or faction id, in their object pointer. It
// is never a real address and must not be dereferenced; FromObject turns it back. Number 0 becomes
// a null pointer and is still a valid entry.
void* AsObject(int value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }
int FromObject(void* object) { return static_cast<int>(reinterpret_cast<intptr_t>(object)); }
// Tests the text shown for the gender, not its number. An empty text, as with nothing selected,
// gives false.
bool BeginsWithMOrF(const UString& text) { return !text.empty() && (text[0] == u'M' || text[0] == u'F'); }
// The part-based player appearances are the first rows of the table.
constexpr int kFirstNonPlayerAppearance = 7;
// Thirteen characters of the race label leave three of a resref's sixteen free when
// MakeUniqueResRef looks for an unused name.
constexpr int kRaceLabelPrefix = 13;

// Caption, short hint, long hint by Tag.
const LocalizationEntry kWizardTexts[59] = {
    {-1, -1, -1},         {7765, -1, -1},      {7729, 7733, 7733},  {7730, 7734, 7734},  {7731, 7732, 7732},
    {67, 7207, 7208},     {5844, -1, -1},      {1504, -1, -1},      {7738, -1, -1},      {7739, -1, -1},
    {-1, -1, -1},         {7744, -1, -1},      {7740, -1, -1},      {7741, -1, -1},      {7742, -1, -1},
    {-1, 7747, 7747},     {7743, 7755, 7755},  {144, -1, -1},       {2318, -1, -1},      {-1, -1, -1},
    {-1, 7746, 7746},     {-1, 7745, 7745},    {7758, -1, -1},      {7756, -1, -1},      {7757, -1, -1},
    {150, -1, -1},        {2297, -1, -1},      {147, -1, -1},       {-1, -1, -1},        {-1, -1, -1},
    {-1, -1, -1},         {7442, -1, -1},      {154, -1, -1},       {7759, -1, -1},      {-1, -1, -1},
    {7760, -1, -1},       {7761, -1, -1},      {-1, -1, -1},        {7762, -1, -1},      {7763, -1, -1},
    {-1, -1, -1},         {7765, -1, -1},      {7764, -1, -1},      {7766, -1, -1},      {7737, -1, -1},
    {7735, -1, -1},       {7731, -1, -1},      {7767, -1, -1},      {7768, -1, -1},      {7769, -1, -1},
    {-1, -1, -1},         {63402, -1, -1},     {154, -1, -1},       {258, -1, -1},       {-1, -1, -1},
    {7224, -1, -1},       {63834, -1, -1},     {63835, -1, -1},     {-1, -1, -1},
};

}  // namespace

// The preview's model comes through a static pointer, so another maker can be put in its place for
// all wizards at once. The default uses the blueprint alone and ignores the second argument.
TdlgCreatureWizard::PreviewModelMaker TdlgCreatureWizard::MakePreviewModel = &TdlgCreatureWizard::BlueprintModel;

Gob* TdlgCreatureWizard::BlueprintModel(TKRCreatureTemplate& blueprint, const CExoString&) {
    return blueprint.BuildModel();
}

TdlgCreatureWizard::TdlgCreatureWizard(plat::rtl::TComponent* owner, plat::gl::Context* shareContext, uint8_t)
    : TForm(owner) {
    SetName("dlgCreatureWizard");
    SetCaption(u"Creature Wizard");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(760);
    SetClientHeight(470);
    BuildControls();
    BindEvents();
    // The texts are looked up by Tag, so this has to follow BuildControls, which creates the
    // controls and sets their tags.
    LocalizeControls(this, kWizardTexts);

    // Sharing needs both contexts, so it is skipped when the caller passes none or the panel has
    // none. It is done before the preview object is created on the panel.
    if (shareContext != nullptr && vpAppearance->Context() != nullptr)
        plat::gl::ShareLists(shareContext, vpAppearance->Context());
    preview_ = std::make_unique<TVeyraPanelEventHandlerForObject>(vpAppearance, this, nullptr);

    blueprint_ = std::make_unique<TKRCreatureTemplate>();
    // The reset comes before rules_ and the faction selection: rules_ is given the finished
    // object, and the selection below reads the FactionID set here.
    ResetBlueprint();
    LaunchEditor = false;
    LoadReviewLabels();

    rules_ = std::make_unique<TCreatureListFiles>(blueprint_.get(), nullptr);
    // Each name is stored together with its table row. The row, not the position in the list,
    // identifies the entry afterwards, which matters for cbAppearance because it sorts its items.
    const auto fill = [](plat::rtl::TStrings& items, const TCreatureNameList& names) {
        items.BeginUpdate();
        for (size_t i = 0; i < names.size(); ++i) items.AddObject(Wide(names[i]), AsObject(names.Object(i)));
        items.EndUpdate();
    };
    fill(cbAppearance->Items(), rules_->AppearanceNames);
    fill(lbClasses->Items(), rules_->ClassNames);
    // A class row without a name is listed for its row but never offered, here as on every refill.
    RemoveInvalidClassItems(lbClasses);
    fill(cbGender->Items(), rules_->GenderNames);
    fill(lbRacialType->Items(), rules_->RaceNames);
    // Nothing is selected at the start, so the tests of the racial type and class pages keep Next
    // off until a choice is made. The appearance is selected later by ApplyRacialType.
    cbAppearance->SetItemIndex(-1);
    lbClasses->SetItemIndex(-1);
    lbRacialType->SetItemIndex(-1);

    FillFactionList();
    SelectFaction(blueprint_->FactionID);

    paletteLoader_.Init(tvPaletteSelector, &paletteCategories_);
    // The palette the blueprint goes into: the module's saved custom palette where it has one,
    // whose names its categories carry in the main window.
    paletteLoader_.LoadPalette(kCreaturePalette, nullptr, true, nullptr);
    // The saved palette lists its blueprints too; the page offers only the categories to file into.
    std::vector<TTreeNode*> blueprints;
    // The nodes are collected first and deleted in a second loop, because deleting one during the
    // walk would leave GetNext working on a node that is gone. A node with data is a blueprint;
    // categories have none.
    for (TTreeNode* node = tvPaletteSelector->Items().GetFirstNode(); node; node = node->GetNext())
        if (NodeData(node) != nullptr) blueprints.push_back(node);
    for (TTreeNode* node : blueprints) DeletePaletteNode(node);
    paletteLoader_.PruneEmptyCategories();

    // ShowPage dereferences the panels in pages_, so the records must be filled before the first
    // page is shown.
    FillPages();
    ShowPage(kStartPage);
    // On by default. A caller that clears it before showing the wizard gets the finished blueprint
    // without a file and can take it with DetachTemplate.
    WriteFile = true;
}

TdlgCreatureWizard::~TdlgCreatureWizard() {
    // The idle event would otherwise call into this destroyed wizard until its caller puts
    // its own handler back.
    if (const auto* idle = Application->OnIdle.target<CreatureWizardIdle>(); idle && idle->Wizard == this)
        Application->OnIdle = nullptr;
    // The order is set by hand rather than left to the order in which the members are declared:
    // first the model, then the preview object made for vpAppearance, then the palette data.
    previewModel_.reset();
    preview_.reset();
    paletteLoader_.Clear();
}

// --- construction ----------------------------------------------------------------------------------

void TdlgCreatureWizard::BuildControls() {
    pButtons = New<TPanel>(this, this, "pButtons");
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(40);
    pButtons->SetCaption(u"");
    pButtons->SetBevelOuter(bvNone);
    // A tag of -1 is no row of kWizardTexts; it marks controls without a text of their own there,
    // such as this panel.
    pButtons->SetTag(-1);
    const auto button = [&](TWinControl* parent, const char* name, int x, int y, int w, const char16_t* caption,
                            int tag) {
        auto* b = New<TButton>(this, parent, name);
        b->SetBounds(x, y, w, 25);
        b->SetCaption(caption);
        b->SetTag(tag);
        return b;
    };
    bHelp = button(pButtons, "bHelp", 8, 8, 80, u"&Help", -1);
    bHelp->SetVisible(false);
    bBack = button(pButtons, "bBack", 400, 8, 82, u"&Back", 2);
    bBack->SetEnabled(false);
    bNext = button(pButtons, "bNext", 486, 8, 82, u"&Next", 3);
    bNext->SetDefault(true);
    // Shares its position with bNext, so the two must not be visible together; ShowPage and
    // UpdateNextButton swap them.
    bFinish = button(pButtons, "bFinish", 486, 8, 82, u"&Finish", 4);
    bFinish->SetVisible(false);
    bFinish->SetEnabled(false);
    bCancel = button(pButtons, "bCancel", 670, 8, 82, u"&Cancel", 5);
    bCancel->SetCancel(true);

    vpAppearance = New<TVeyraPanel>(this, this, "vpAppearance");
    vpAppearance->SetAlign(alRight);
    vpAppearance->SetWidth(300);
    vpAppearance->SetTag(50);
    vpAppearance->DefaultLightRed = vpAppearance->DefaultLightGreen = vpAppearance->DefaultLightBlue = 0.7f;
    vpAppearance->DefaultAmbientRed = vpAppearance->DefaultAmbientGreen = vpAppearance->DefaultAmbientBlue = 0.7f;
    vpAppearance->BGRed = vpAppearance->BGGreen = vpAppearance->BGBlue = 0.4f;
    vpAppearance->SetDefaultLight(true);
    // The preview answers the mouse alone and shows no focus: no stop of the Tab order.
    vpAppearance->SetTabStop(false);

    // Takes what the button bar and the preview leave: 760 less 300 gives 460 pixels of width. The
    // widest page control, mSummary, ends at 442, so wider controls need a larger form.
    pSteps = New<TPanel>(this, this, "pSteps");
    pSteps->SetAlign(alClient);
    pSteps->SetCaption(u"");
    pSteps->SetBevelOuter(bvNone);
    pSteps->SetTag(-1);
    // The pages fill the same area on top of each other and start hidden; ShowPage makes one of
    // them visible at a time.
    const auto page = [&](const char* name) {
        auto* p = New<TPanel>(this, pSteps, name);
        p->SetAlign(alClient);
        p->SetCaption(u"");
        p->SetBevelOuter(bvNone);
        p->SetTag(-1);
        p->SetVisible(false);
        return p;
    };
    // A bold label is a title: 20 high and on one line. The others are 30 high and wrap, since
    // their text is a longer description put in by LocalizeControls.
    const auto label = [&](TWinControl* parent, const char* name, int x, int y, int w, const char16_t* caption,
                           int tag, bool bold = false) {
        auto* l = New<TLabel>(this, parent, name);
        l->SetBounds(x, y, w, bold ? 20 : 30);
        l->SetWordWrap(!bold);
        l->SetCaption(caption);
        l->SetTag(tag);
        if (bold) l->Font().SetStyle(fsBold);
        return l;
    };
    const auto edit = [&](TWinControl* parent, const char* name, int x, int y, int w, int tag) {
        auto* e = New<TEdit>(this, parent, name);
        e->SetBounds(x, y, w, 21);
        e->SetTag(tag);
        return e;
    };
    const auto listBox = [&](TWinControl* parent, const char* name, int x, int y, int w, int h, int tag) {
        auto* l = New<TListBox>(this, parent, name);
        l->SetBounds(x, y, w, h);
        l->SetTag(tag);
        return l;
    };

    pStart = page("pStart");
    lTitleStart = label(pStart, "lTitleStart", 12, 12, 420, u"Creature Wizard", 41, true);
    lDescriptionStart1 = label(pStart, "lDescriptionStart1", 12, 44, 420, u"", 42);
    lDescriptionStart2 = label(pStart, "lDescriptionStart2", 12, 84, 420, u"", 43);
    lDescriptionStart3 = label(pStart, "lDescriptionStart3", 12, 124, 420, u"", 44);
    xbDoNotShowAgain = New<TCheckBox>(this, pStart, "xbDoNotShowAgain");
    xbDoNotShowAgain->SetBounds(12, 360, 300, 17);
    xbDoNotShowAgain->SetTag(45);
    xbDoNotShowAgain->SetVisible(false);

    pRacialType = page("pRacialType");
    lTitleRacialType = label(pRacialType, "lTitleRacialType", 12, 12, 420, u"Racial Type", 7, true);
    lDescriptionRacialType1 = label(pRacialType, "lDescriptionRacialType1", 12, 40, 420, u"", 8);
    lDescriptionRacialType2 = label(pRacialType, "lDescriptionRacialType2", 12, 72, 420, u"", 9);
    lbRacialType = listBox(pRacialType, "lbRacialType", 12, 108, 420, 300, 10);

    pClassLevel = page("pClassLevel");
    lTitleClassLevel = label(pClassLevel, "lTitleClassLevel", 12, 12, 420, u"Classes and Levels", 11, true);
    lDescriptionClassLevel1 = label(pClassLevel, "lDescriptionClassLevel1", 12, 36, 420, u"", 12);
    lDescriptionClassLevel2 = label(pClassLevel, "lDescriptionClassLevel2", 12, 66, 420, u"", 13);
    lDescriptionClassLevel3 = label(pClassLevel, "lDescriptionClassLevel3", 12, 96, 420, u"", 14);
    lbClasses = listBox(pClassLevel, "lbClasses", 12, 132, 170, 240, 15);
    bClassAdd = button(pClassLevel, "bClassAdd", 12, 378, 170, u"Add Class", 16);
    bClassAdd->SetEnabled(false);
    lClass = label(pClassLevel, "lClass", 196, 132, 120, u"Class", 17);
    lLevel = label(pClassLevel, "lLevel", 330, 132, 60, u"Level", 18);
    for (int i = 0; i < kClassSlots; ++i) {
        // Control names count from 1 while the arrays count from 0: index 0 holds eClass1,
        // eClass1Level, udClass1Level and bClass1Delete.
        const std::string n = std::to_string(i + 1);
        const int y = 156 + i * 30;
        eClass[i] = edit(pClassLevel, ("eClass" + n).c_str(), 196, y, 124, 19);
        // The user cannot type here; the class comes from the list. An empty text marks a free
        // slot, which CanLeaveClassLevel and DeleteClassSlot rely on.
        eClass[i]->SetReadOnly(true);
        eClass[i]->SetColor(clBtnFace);
        eClassLevel[i] = edit(pClassLevel, ("eClass" + n + "Level").c_str(), 330, y, 36, 20);
        // Two digits are enough for the up-down's range of 1 to 60, though they also admit numbers
        // up to 99, which CanLeaveClassLevel has to catch.
        eClassLevel[i]->SetMaxLength(2);
        eClassLevel[i]->SetText(u"1");
        udClassLevel[i] = New<TUpDown>(this, pClassLevel, "udClass" + n + "Level");
        udClassLevel[i]->SetMin(1);
        udClassLevel[i]->SetMax(60);
        udClassLevel[i]->SetWrap(false);
        // Associating an up-down can move it next to its edit box, so the bounds are set
        // afterwards. They put it at 366, where the box of width 36 starting at 330 ends.
        udClassLevel[i]->SetAssociate(eClassLevel[i]);
        udClassLevel[i]->SetBounds(366, y, 17, 21);
        udClassLevel[i]->SetPosition(1);
        udClassLevel[i]->SetTag(20);
        bClassDelete[i] = button(pClassLevel, ("bClass" + n + "Delete").c_str(), 386, y, 40, u"X", 21);
        // A free slot's level and delete controls stay disabled, as there is no class for them to
        // act on.
        eClassLevel[i]->SetEnabled(false);
        udClassLevel[i]->SetEnabled(false);
        bClassDelete[i]->SetEnabled(false);
        // The same four controls again as one record, the form in which the shared class slot
        // functions take them. The record holds pointers, so both views show the same state.
        slots_[i] = ClassSlotControls{eClass[i], eClassLevel[i], udClassLevel[i], bClassDelete[i]};
    }

    pAppearancePortrait = page("pAppearancePortrait");
    lTitleAppearance = label(pAppearancePortrait, "lTitleAppearance", 12, 12, 420, u"Appearance", 22, true);
    lDescriptionAppearance1 = label(pAppearancePortrait, "lDescriptionAppearance1", 12, 40, 420, u"", 23);
    lDescriptionAppearance2 = label(pAppearancePortrait, "lDescriptionAppearance2", 12, 72, 420, u"", 24);
    lGender = label(pAppearancePortrait, "lGender", 12, 112, 90, u"Gender", 25);
    cbGender = New<TComboBox>(this, pAppearancePortrait, "cbGender");
    cbGender->SetBounds(110, 110, 200, 21);
    cbGender->SetStyle(csDropDownList);
    cbGender->SetTag(28);
    lAppearance = label(pAppearancePortrait, "lAppearance", 12, 144, 90, u"Appearance", 26);
    cbAppearance = New<TComboBox>(this, pAppearancePortrait, "cbAppearance");
    cbAppearance->SetBounds(110, 142, 200, 21);
    cbAppearance->SetStyle(csDropDownList);
    // Sorting separates an item's position from its table row. Code must go through SelectedObject
    // and SelectAppearanceItem instead of using the item index as a row.
    cbAppearance->SetSorted(true);
    cbAppearance->SetDropDownCount(32);
    cbAppearance->SetTag(29);
    lPortrait = label(pAppearancePortrait, "lPortrait", 12, 180, 90, u"Portrait", 27);
    pPortrait = New<TPanel>(this, pAppearancePortrait, "pPortrait");
    pPortrait->SetBounds(110, 180, 64, 100);
    pPortrait->SetCaption(u"");
    pPortrait->SetTag(-1);
    imgPortrait = New<TImage>(this, pPortrait, "imgPortrait");
    imgPortrait->SetBounds(0, 0, 64, 100);
    imgPortrait->SetTag(30);
    bPortraitSelect = button(pAppearancePortrait, "bPortraitSelect", 190, 180, 120, u"Select Portrait", 31);

    pFaction = page("pFaction");
    lTitleFaction = label(pFaction, "lTitleFaction", 12, 12, 420, u"Faction", 55, true);
    lDescFaction1 = label(pFaction, "lDescFaction1", 12, 40, 420, u"", 56);
    lDescFaction2 = label(pFaction, "lDescFaction2", 12, 72, 420, u"", 57);
    lbFactions = listBox(pFaction, "lbFactions", 12, 108, 420, 300, 58);

    pName = page("pName");
    lTitleName = label(pName, "lTitleName", 12, 12, 420, u"Name", 32, true);
    lDescriptionName = label(pName, "lDescriptionName", 12, 40, 420, u"", 33);
    lCreatureName = label(pName, "lCreatureName", 12, 84, 90, u"Name", 52);
    eCreatureName = edit(pName, "eCreatureName", 110, 82, 200, 34);
    bRandom = button(pName, "bRandom", 320, 80, 90, u"Random", 51);
    lLastName = label(pName, "lLastName", 12, 116, 90, u"Last Name", 53);
    eLastName = edit(pName, "eLastName", 110, 114, 200, 54);
    bRandomLastName = button(pName, "bRandomLastName", 320, 112, 90, u"Random", 51);

    pPaletteSelect = page("pPaletteSelect");
    lPaletteSelect = label(pPaletteSelect, "lPaletteSelect", 12, 12, 420, u"Palette Category", 35, true);
    Label4 = label(pPaletteSelect, "Label4", 12, 40, 420, u"", 36);
    tvPaletteSelector = New<TTreeView>(this, pPaletteSelect, "tvPaletteSelector");
    tvPaletteSelector->SetBounds(12, 76, 420, 330);
    tvPaletteSelector->SetReadOnly(true);
    tvPaletteSelector->SetTag(37);

    pReview = page("pReview");
    lTitleReview = label(pReview, "lTitleReview", 12, 12, 420, u"Review", 38, true);
    lDescriptionReview = label(pReview, "lDescriptionReview", 12, 40, 420, u"", 39);
    mSummary = New<TMemo>(this, pReview, "mSummary");
    mSummary->SetBounds(12, 76, 430, 340);
    mSummary->SetReadOnly(true);
    mSummary->SetScrollBars(ssVertical);
    mSummary->SetTag(40);

    pFinish = page("pFinish");
    lFinishDescription = label(pFinish, "lFinishDescription", 12, 12, 420, u"Finish", 46, true);
    lDescriptionFinish1 = label(pFinish, "lDescriptionFinish1", 12, 40, 420, u"", 47);
    lDescriptionFinish2 = label(pFinish, "lDescriptionFinish2", 12, 80, 420, u"", 48);
    xbLaunchCreatureEditor = New<TCheckBox>(this, pFinish, "xbLaunchCreatureEditor");
    xbLaunchCreatureEditor->SetBounds(12, 130, 300, 17);
    xbLaunchCreatureEditor->SetCaption(u"Lauch Creature Editor");
    xbLaunchCreatureEditor->SetTag(49);
    // The form's own tag also points into kWizardTexts: row 1 has the same StrRef as row 41, the
    // title of the start page.
    SetTag(1);
}

void TdlgCreatureWizard::BindEvents() {
    OnShow = [this](TObject* s) { FormShow(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    bNext->OnClick = [this](TObject* s) { bNextClick(s); };
    // Finish runs the same handler as Next, because finishing is simply the last page's step,
    // FinishWizard, called through NextPage.
    bFinish->OnClick = [this](TObject* s) { bNextClick(s); };
    bBack->OnClick = [this](TObject* s) { bBackClick(s); };
    bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };
    lbRacialType->OnClick = [this](TObject* s) { lbRacialTypeClick(s); };
    lbRacialType->OnDblClick = [this](TObject* s) { lbRacialTypeDblClick(s); };
    lbClasses->OnClick = [this](TObject* s) { lbClassesClick(s); };
    lbClasses->OnDblClick = [this](TObject*) { AddSelectedClass(); };
    bClassAdd->OnClick = [this](TObject*) { AddSelectedClass(); };
    for (int i = 0; i < kClassSlots; ++i) {
        // The up-down needs no handler of its own: it writes its position into the associated edit
        // box, whose change event arrives here.
        eClassLevel[i]->OnChange = [this](TObject* s) { eClassLevelChange(s); };
        // The slot number is captured by value and counts from 1, as DeleteClassSlot expects.
        bClassDelete[i]->OnClick = [this, i](TObject*) { DeleteClassSlot(i + 1); };
    }
    cbGender->OnChange = [this](TObject* s) { cbGenderChange(s); };
    cbAppearance->OnChange = [this](TObject* s) { cbAppearanceChange(s); };
    bPortraitSelect->OnClick = [this](TObject* s) { bPortraitSelectClick(s); };
    imgPortrait->OnClick = [this](TObject* s) { bPortraitSelectClick(s); };
    bRandom->OnClick = [this](TObject* s) { bRandomClick(s); };
    bRandomLastName->OnClick = [this](TObject* s) { bRandomLastNameClick(s); };
    eCreatureName->OnChange = [this](TObject*) { UpdateNextButton(); };
    lbFactions->OnClick = [this](TObject*) { UpdateNextButton(); };
    lbFactions->OnDblClick = [this](TObject* s) { lbFactionsDblClick(s); };
    tvPaletteSelector->OnChange = [this](TObject* s, TTreeNode* n) { tvPaletteSelectorChange(s, n); };
    tvPaletteSelector->OnDblClick = [this](TObject* s) { tvPaletteSelectorDblClick(s); };
    tvPaletteSelector->OnClick = [this](TObject*) { UpdateNextButton(); };
    // Expanding or collapsing a category selects it; the mouse press that follows must not
    // select another node.
    const auto selectOnToggle = [this](TObject*, TTreeNode* node, bool&) {
        if (node) tvPaletteSelector->SetSelected(node);
        treeClick_ = true;
    };
    tvPaletteSelector->OnExpanding = selectOnToggle;
    tvPaletteSelector->OnCollapsing = selectOnToggle;
    tvPaletteSelector->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
        // When an expand, a collapse or a selection change has set the flag, this press selects
        // nothing and only clears it. Otherwise the node under the mouse is selected; a press on
        // empty space finds none and keeps the selection.
        if (!treeClick_)
            if (TTreeNode* node = tvPaletteSelector->GetNodeAt(x, y)) tvPaletteSelector->SetSelected(node);
        // Cleared last, because the SetSelected above can raise the change event, whose handler
        // sets the flag again. Left set, it would swallow the next press.
        treeClick_ = false;
    };
}

void TdlgCreatureWizard::FillPages() {
    // The three arrays run in page order and must match the page constants used as indexes, such
    // as kClassLevelPage. A new or moved page needs the same change in all of them.
    TPanel* const panels[kPageCount] = {pStart, pRacialType, pClassLevel, pAppearancePortrait, pFaction,
                                        pName,  pPaletteSelect, pReview, pFinish};
    // A null entry means that leaving the page carries nothing into the blueprint, as on the start
    // and review pages. A step that returns false keeps the wizard on its page.
    const Check onNext[kPageCount] = {nullptr,
                                      &TdlgCreatureWizard::ApplyRacialType,
                                      &TdlgCreatureWizard::ApplyClassLevels,
                                      &TdlgCreatureWizard::ApplyAppearance,
                                      &TdlgCreatureWizard::ApplyFaction,
                                      &TdlgCreatureWizard::ApplyName,
                                      &TdlgCreatureWizard::ApplyPaletteCategory,
                                      nullptr,
                                      &TdlgCreatureWizard::FinishWizard};
    // The finish page has no test, which UpdateNextButton takes as Next being off for good there.
    const Check canNext[kPageCount] = {&TdlgCreatureWizard::CanLeaveStart,      &TdlgCreatureWizard::CanLeaveRacialType,
                                       &TdlgCreatureWizard::CanLeaveClassLevel, &TdlgCreatureWizard::CanLeaveAppearance,
                                       &TdlgCreatureWizard::CanLeaveFaction,    &TdlgCreatureWizard::CanLeaveName,
                                       &TdlgCreatureWizard::CanLeavePalette,    &TdlgCreatureWizard::CanLeaveReview,
                                       nullptr};
    for (int i = 0; i < kPageCount; ++i) pages_[i] = PageRecord{panels[i], false, onNext[i], canNext[i]};
}

// --- callers ---------------------------------------------------------------------------------------

void TdlgCreatureWizard::GetResRef(CResRef& resRef) const { resRef = blueprint_->TemplateResRef; }

// Ownership passes to the caller. A fresh blueprint takes its place, so the wizard's methods still
// have an object to work on, though one that ResetBlueprint has not yet filled with its defaults.
std::unique_ptr<TKRCreatureTemplate> TdlgCreatureWizard::DetachTemplate() {
    std::unique_ptr<TKRCreatureTemplate> detached = std::move(blueprint_);
    blueprint_ = std::make_unique<TKRCreatureTemplate>();
    // rules_ keeps plain pointers to the blueprint under two names. Both must move to the new
    // object, or later rule calls would change the one now owned by the caller.
    rules_->Blueprint = blueprint_.get();
    rules_->Creature = blueprint_.get();
    return detached;
}

void TdlgCreatureWizard::SelectFaction(int32_t factionId) {
    // An id that is not in the list gives index -1, which clears the selection and so keeps Next
    // off on the faction page.
    lbFactions->SetItemIndex(lbFactions->Items().IndexOfObject(AsObject(factionId)));
}

// --- page machinery --------------------------------------------------------------------------------

void TdlgCreatureWizard::ShowPage(int page) {
    // Set first, because UpdateNextButton and FocusPage read current_ to find the page they work
    // on.
    current_ = page;
    for (int i = 0; i < kPageCount; ++i) pages_[i].Panel->SetVisible(i == page);
    UpdateNextButton();
    bBack->SetEnabled(page != kStartPage);
    // The finish page has no test, so UpdateNextButton has only disabled Next. Here Finish takes
    // its place and becomes the default button, so Return finishes.
    if (page == kFinishPage) {
        bFinish->SetVisible(true);
        bFinish->SetEnabled(true);
        bFinish->SetDefault(true);
        bNext->SetVisible(false);
    }
    // Comes last, since a control can take the focus only once its page is visible and the buttons
    // are enabled.
    FocusPage();
}

void TdlgCreatureWizard::FocusPage() {
    // The constructor shows the start page before the form is on screen, when no control can take
    // the focus yet.
    if (!Showing()) return;
    // The page's first control, else the button that goes on: the keyboard left on the page
    // going away would pass to Back or Cancel, and the next Return would go back or close.
    const TWinControl* page = pages_[current_].Panel;
    if (FocusFirstOnPage(page)) return;
    // Finish is tried first. It is hidden while Next is in use, so CanFocus passes over it there
    // and the focus goes to Next.
    for (TButton* goOn : {bFinish, bNext})
        if (goOn->CanFocus()) {
            goOn->SetFocus();
            return;
        }
}

bool TdlgCreatureWizard::CanGoNext(int page) {
    const Check canNext = pages_[page].CanNext;
    return canNext != nullptr && (this->*canNext)();
}

void TdlgCreatureWizard::UpdateNextButton() {
    // Returns without touching bFinish, which ShowPage manages for this case.
    if (pages_[current_].CanNext == nullptr) {
        bNext->SetEnabled(false);
        return;
    }
    // The test may do more than look: on the palette page it also stores the chosen category. It
    // therefore has to run after a selection changes, not just when Next is clicked.
    const bool enabled = CanGoNext(current_);
    bNext->SetEnabled(enabled);
    // This is also how Next returns after Back from the finish page: the review page's test
    // passes, Next is shown as the default again and Finish is hidden.
    if (enabled) {
        bNext->SetVisible(true);
        bNext->SetDefault(true);
        bFinish->SetVisible(false);
    }
}

void TdlgCreatureWizard::NextPage() {
    PageRecord& page = pages_[current_];
    // A step that fails has to tell the user itself, because here the wizard just stays on the
    // page.
    if (page.OnNext != nullptr && !(this->*page.OnNext)()) return;
    // Set only after the step succeeded and not cleared by going back. ApplyClassLevels uses it to
    // see that levels are already in the blueprint.
    page.Done = true;
    if (current_ < kPageCount - 1) ShowPage(current_ + 1);
}

void TdlgCreatureWizard::PreviousPage() {
    // Going back undoes nothing in the blueprint; the steps overwrite their values when the user
    // passes the pages again.
    if (current_ > kStartPage) ShowPage(current_ - 1);
}

void TdlgCreatureWizard::bNextClick(TObject*) { NextPage(); }
void TdlgCreatureWizard::bBackClick(TObject*) { PreviousPage(); }
void TdlgCreatureWizard::bCancelClick(TObject*) { SetModalResult(mrCancel); }

// --- helpers ---------------------------------------------------------------------------------------

int TdlgCreatureWizard::SelectedObject(TListBox* list) const {
    const int index = list->ItemIndex();
    // Gives -1 for no selection, otherwise the row or id stored with the item. A stored 0 is a
    // valid answer, so callers must test for a negative value.
    return index < 0 ? -1 : FromObject(list->Items().Objects(index));
}

int TdlgCreatureWizard::SelectedObject(TComboBox* box) const {
    const int index = box->ItemIndex();
    return index < 0 ? -1 : FromObject(box->Items().Objects(index));
}

int TdlgCreatureWizard::SelectedRace() const { return SelectedObject(lbRacialType); }

bool TdlgCreatureWizard::RacePlayable() const {
    int32_t player = 0;
    // Reads the race from the blueprint, not from the list, so Race must be set first. A missing
    // column or value counts as not playable.
    return ReadInteger(rules_->RaceTable, blueprint_->Race, "PlayerRace", player) && player > 0;
}

CExoString TdlgCreatureWizard::GenderLabel(int gender) const {
    if (gender < 0 || static_cast<size_t>(gender) >= rules_->GenderLabels.size()) return CExoString();
    return rules_->GenderLabels[static_cast<size_t>(gender)];
}

void TdlgCreatureWizard::SelectAppearanceItem(int row) {
    cbAppearance->SetItemIndex(cbAppearance->Items().IndexOfObject(AsObject(row)));
}

void TdlgCreatureWizard::SaveColours() {
    // A blueprint without colours is saved as zeros, so FinishBlueprint has a full set to write
    // back in either case.
    for (int i = 0; i < TKRCreature::kColorCount; ++i)
        savedColours_[i] = blueprint_->HasColors() ? blueprint_->Colors[static_cast<size_t>(i)] : 0;
}

// --- the blueprint ---------------------------------------------------------------------------------

void TdlgCreatureWizard::ResetBlueprint() {
    // Clears what the pages and the rules build up, so that ApplyRacialType can start again on the
    // same object. The object is kept because rules_ points at it.
    TKRCreatureTemplate& b = *blueprint_;
    b.TemplateResRef = CResRef();
    b.Conversation = CResRef();
    b.Portrait = CResRef();
    b.IsPC = b.Race = b.Phenotype = 0;
    b.Wings = b.Tail = 0;
    b.PortraitId = 0;
    b.NaturalAC = 0;
    b.FortBonus = b.RefBonus = b.WillBonus = 0;
    b.CRAdjust = 0;
    b.Plot = b.Lootable = 0;
    b.FactionID = 1;
    b.PaletteID = 255;
    // Gender 2 is neither 0 nor 1. cbGenderChange relies on that: above 1 there is no earlier male
    // or female choice to go back to.
    b.Gender = 2;
    b.SetAppearance(0);
    b.Str = b.Dex = b.Con = b.Int = b.Wis = b.Cha = 8;
    b.PerceptionRange = 11;
    b.WalkRate = 7;
    b.ChallengeRating = 1.0f;
    b.GoodEvil = b.LawfulChaotic = 50;
    b.HitPoints = b.CurrentHitPoints = b.MaxHitPoints = 0;
    b.LevelCount = 0;
    b.DecayTime = 5000;
    // The value 255 stands for no package chosen yet; FinishBlueprint looks for one as long as it
    // is still there.
    b.StartingPackage = 255;
    // The list is zeroed and never made shorter, and a negative SkillCount counts as 0. With 10
    // entries and a SkillCount of 28 it becomes 28 zeros; with 30 entries it stays at 30.
    b.Skills.assign(std::max(b.Skills.size(), static_cast<size_t>(std::max(SkillCount, 0))), 0);
    b.ClearFeats();
    for (TKRClass& slot : b.Classes) slot.Clear();
    b.ClearEquipment();
    b.ClearItems();
}

bool TdlgCreatureWizard::ApplyRacialType() {
    // Runs in two situations: as the racial type page's step, and from ApplyClassLevels to rebuild
    // the base before levelling. The second must leave the class slots as the user filled them,
    // which the tests of current_ below take care of.
    ResetBlueprint();
    TKRCreatureTemplate& b = *blueprint_;
    const int race = std::max(SelectedRace(), 0);
    b.Race = static_cast<uint8_t>(race);

    CExoString prefix;
    if (static_cast<size_t>(race) < rules_->RaceLabels.size())
        prefix = rules_->RaceLabels[static_cast<size_t>(race)].Left(kRaceLabelPrefix);
    CResRef unique;
    if (g_pExoResMan) g_pExoResMan->MakeUniqueResRef(CResRef(prefix), kBlueprintType, unique);

    const bool playable = RacePlayable();
    for (TControl* control : std::initializer_list<TControl*>{lLastName, eLastName, bRandomLastName, bRandom})
        control->SetVisible(playable);
    // A race that is not playable starts with the unique resref as its name and has no last name
    // or random buttons. Playable races get their names in ApplyAppearance.
    if (!playable) eCreatureName->SetText(Wide(unique.CopyToString()));

    int32_t value = 0;
    if (current_ == kRacialTypePage) {
        if (ReadInteger(rules_->RaceTable, race, "ToolsetDefaultClass", value)) {
            // Deleting slot 1 moves the later classes up, so repeating it once per slot empties
            // them all. Calls on an already empty slot return at once.
            for (int i = 0; i < kClassSlots; ++i) DeleteClassSlot(1);
            // The default class is selected and then added the way a click on Add Class would do
            // it, so the list and the buttons follow.
            lbClasses->SetItemIndex(lbClasses->Items().IndexOfObject(AsObject(value)));
            AddSelectedClass();
        }
        if (ReadInteger(rules_->RaceTable, race, "DefaultLevel", value))
            udClassLevel[0]->SetPosition(static_cast<int16_t>(std::clamp(value, 1, 60)));
    }

    // SetAppearance takes 16 bits, so a value outside 0 to 65535 is ignored rather than cut. The
    // appearance 0 from ResetBlueprint then stays.
    if (ReadInteger(rules_->RaceTable, race, "Appearance", value) && value >= 0 && value <= 0xFFFF)
        b.SetAppearance(static_cast<uint16_t>(value));
    SelectAppearanceItem(b.Appearance);

    CExoString portrait;
    if (ReadString(rules_->AppearanceTable, b.Appearance, "PORTRAIT", portrait)) {
        // The column may hold the name with or without its prefix. "po_Bear" and "Bear" both give
        // the base "Bear_", and from it the portrait "po_Bear_".
        CExoString base = portrait;
        if (portrait.LowerCase().Left(3) == CExoString("po_")) base = portrait.Right(portrait.GetLength() - 3);
        base = base + CExoString("_");
        ShowPortraitImage(PortraitResRef(base, CExoString("m")));
        b.Portrait = CResRef((CExoString("po_") + base).Left(16));
        b.PortraitId = GetPortraitIndexFromResRef(b.Portrait);
    } else {
        ShowPortraitImage(CExoString());
    }

    // Called after appearance and portrait are set, since the racial defaults work on the same
    // blueprint. What follows reads portrait, gender and colours from it again.
    if (lbRacialType->ItemIndex() >= 0)
        rules_->ApplyRacialDefaults(Narrow(lbRacialType->Items()[lbRacialType->ItemIndex()]));
    const CExoString portraitName = b.Portrait.CopyToString();
    // The size letter needs a character of its own: a name of 15 still fits into a resref's 16,
    // one of 16 does not and keeps the image already shown.
    if (!portraitName.IsEmpty() && portraitName.GetLength() < 16) ShowPortraitImage(portraitName + CExoString("m"));
    cbGender->SetItemIndex(b.Gender < cbGender->Items().Count() ? b.Gender : -1);
    SaveColours();
    // On the racial type page the preview's result decides whether the page may be left. In a
    // rebuild the preview is left to ApplyClassLevels, which refreshes it after levelling.
    return current_ == kRacialTypePage ? RebuildPreview() : true;
}

bool TdlgCreatureWizard::ApplyClassLevels() {
    TKRCreatureTemplate& b = *blueprint_;
    // The user has come back to this page, so the blueprint already carries levels. Without
    // starting again from the race, the new levels would be added on top of them.
    if (pages_[kClassLevelPage].Done) {
        ResetBlueprint();
        ApplyRacialType();
    }
    float hitPoints = 0.0f;
    bool failed = false;
    for (int i = 0; i < kClassSlots; ++i) {
        const CExoString name = Narrow(eClass[i]->Text());
        // The level comes from the up-down, not from the text. CanLeaveClassLevel lets the page go
        // only when the two agree.
        const int levels = udClassLevel[i]->Position();
        // Zero means success. hitPoints goes in by reference and gathers the points of all slots,
        // so it must not be reset inside the loop.
        if (rules_->LevelUpClass(name, levels, hitPoints, i + 1) == 0) continue;
        const CExoString text = FormatTlkString(kLevellingFailedText, levels, name, rules_->GetMessageText());
        ShowMessageBox(this, text.Text(), FormatTlkString(kRefusalCaption).Text(), MB_OK | MB_ICONWARNING, nullptr);
        // The loop goes on after a failure, so the user hears about each class that was refused,
        // not just the first.
        failed = true;
    }
    // One refused class discards the levels of the others too. The blueprint returns to its state
    // after the race, ready for another try.
    if (failed) {
        ResetBlueprint();
        ApplyRacialType();
        return false;
    }
    // The sum is rounded once after the last class, so fractions from several classes are not
    // rounded away one by one.
    ApplyLevelledHitPoints(b, RoundAccumulatedHitPoints(hitPoints), b.LevelCount);
    RebuildPreview();
    return true;
}

bool TdlgCreatureWizard::ApplyAppearance() {
    TKRCreatureTemplate& b = *blueprint_;
    const int row = SelectedObject(cbAppearance);
    if (row >= 0) b.SetAppearance(static_cast<uint16_t>(row));
    CExoString moveRate;
    const C2DA* speeds = g_pTwoDimArrays ? g_pTwoDimArrays->CreatureSpeedTable : nullptr;
    if (ReadString(rules_->AppearanceTable, b.Appearance, "MOVERATE", moveRate)) {
        // The appearance names its speed by label; the matching row number becomes the walk rate.
        // Row 0 is not considered, and without a match WalkRate keeps its value, which is 7 after
        // a reset.
        for (int speed = 1; speed < RowCount(speeds); ++speed) {
            CExoString name;
            if (ReadString(speeds, speed, "2DAName", name) && name == moveRate) {
                b.WalkRate = speed;
                break;
            }
        }
    }
    if (RacePlayable()) {
        CKRNameGen names;
        // The second argument selects the kind of name: 2 asks for a last name, 1 is passed for
        // gender 1 and 0 for other genders. Leaving the page replaces names typed earlier.
        eCreatureName->SetText(Wide(names.GetRandomName(b.Race, b.Gender == 1 ? 1 : 0)));
        eLastName->SetText(Wide(names.GetRandomName(b.Race, 2)));
    }
    return true;
}

bool TdlgCreatureWizard::ApplyFaction() {
    const int faction = SelectedObject(lbFactions);
    // With nothing selected, faction is -1. This test keeps that from reaching the 16-bit
    // FactionID, where it would turn into 65535.
    if (lbFactions->ItemIndex() < 0) return false;
    blueprint_->FactionID = static_cast<uint16_t>(faction);
    return true;
}

bool TdlgCreatureWizard::ApplyName() {
    TKRCreatureTemplate& b = *blueprint_;
    const CExoString firstName = Narrow(eCreatureName->Text());
    const CExoString lastName = Narrow(eLastName->Text());
    // Resrefs are kept in lower case, as the resref boxes keep them.
    CExoString resRef = MakeResRefFromName(firstName, 0, CExoString("creature")).CopyToString().LowerCase();
    bool isFree = true;
    CheckReservedResRef(CResRef(resRef), isFree, true);
    // A reserved name loses its first three characters: "ab_goblin" becomes "goblin". A name of
    // three or fewer becomes empty, and the next step then finds a replacement.
    if (!isFree) resRef = resRef.Right(std::max(resRef.GetLength() - 3, 0));
    CResRef name(resRef);
    // An empty name or one already in use is exchanged for a unique one. If none can be made, the
    // name stays as it is.
    if (g_pExoResMan && (resRef.IsEmpty() || g_pExoResMan->Exists(name, kBlueprintType))) {
        CResRef unique;
        if (g_pExoResMan->MakeUniqueResRef(name, kBlueprintType, unique)) name = unique;
    }
    b.TemplateResRef = name;
    b.FirstName.AddString(EditingLanguage, firstName, 0);
    b.LastName.AddString(EditingLanguage, lastName, 0);
    b.Tag = MakeTagFromName(firstName, 0);
    // Emptied first, then filled by ComputeChallengeRating. BuildSummary reads it, so the summary
    // has to be written after the rating.
    ChallengeRatingText = CExoString();
    b.ComputeChallengeRating(nullptr, nullptr, &ChallengeRatingText);
    mSummary->SetText(Wide(BuildSummary()));
    return true;
}

bool TdlgCreatureWizard::ApplyPaletteCategory() {
    // PaletteCategory was stored by CanLeavePalette when it allowed Next, so the tree need not be
    // read again.
    blueprint_->PaletteID = PaletteCategory;
    return true;
}

bool TdlgCreatureWizard::FinishWizard() {
    // When the blueprint cannot be written, the wizard stays open with everything entered, and
    // LaunchEditor is not set.
    if (!FinishBlueprint()) return false;
    LaunchEditor = xbLaunchCreatureEditor->Checked();
    SetModalResult(mrOk);
    return true;
}

// Gives an empty string when there is no folder or no usable file name; FinishBlueprint treats
// that like a failed save.
CExoString TdlgCreatureWizard::BlueprintPath() const {
    if (g_pExoBase == nullptr || !g_pExoBase->Aliases) return CExoString();
    const CExoString folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    if (folder.IsEmpty()) return CExoString();
    const CExoString name = blueprint_->TemplateResRef.CopyToString();
    const CExoString extension = CExoString(".") + ExoExtensionOfType(kBlueprintType);
    CExoString path;
    // A file of this blueprint in another letter case keeps its spelling.
    std::string pattern = folder.Text();
    // The folder may come with or without a closing separator. It is known not to be empty here,
    // so back() is allowed.
    if (pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    if (auto entries = plat::sys::FindFiles(pattern + name.Text() + extension.Text())) {
        for (const plat::sys::FindEntry& entry : *entries) {
            const size_t dot = entry.name.rfind('.');
            // Directories are passed over, as are names without a dot, which could not be split
            // into name and extension.
            if (entry.IsDirectory() || dot == std::string::npos) continue;
            if (ResourceFilePath(folder, CExoString(entry.name.substr(0, dot).c_str()),
                                 CExoString(entry.name.substr(dot).c_str()), path))
                return path;
        }
    }
    // No existing file matched, so the path is made from the blueprint's own resref.
    if (!ResourceFilePath(folder, name, extension, path)) return CExoString();
    return path;
}

bool TdlgCreatureWizard::FinishBlueprint() {
    TKRCreatureTemplate& b = *blueprint_;
    if (b.HasBodyParts() && savedBodyParts_) {
        // The smaller of the two counts is copied, so neither the saved parts nor the blueprint's
        // array is overrun when their sizes differ.
        std::copy_n(savedBodyParts_->begin(), std::min<size_t>(savedBodyParts_->size(), b.BodyPartCount),
                    b.BodyParts.get());
        b.AppearanceHead = savedHead_;
    }
    // The array is allocated anew, so a blueprint that had no colours gets one as well, with the
    // values SaveColours kept.
    b.Colors = std::make_unique<uint8_t[]>(TKRCreature::kColorCount);
    std::copy_n(savedColours_, TKRCreature::kColorCount, b.Colors.get());
    b.CurrentHitPoints = b.HitPoints;
    if (b.StartingPackage == 255) {
        const C2DA* packages = rules_->PackageTable.get();
        bool found = false;
        // Slots form the outer loop, so the first class decides: its first matching package row
        // wins, and a later class counts only when the earlier ones have no package.
        for (int slot = 0; slot < kClassSlots && !found; ++slot) {
            for (int row = 0; row < RowCount(packages); ++row) {
                int32_t classId = 0;
                // The empty slot marker is excluded, so a table row that happens to hold the same
                // number is not taken for a match.
                if (ReadInteger(packages, row, "ClassID", classId) && classId == b.Classes[slot].ClassId &&
                    b.Classes[slot].ClassId != TKRClass::kEmptySlot) {
                    b.StartingPackage = static_cast<uint8_t>(row);
                    found = true;
                    break;
                }
            }
        }
    }
    b.SetResourceType(kBlueprintType);
    if (!WriteFile) return true;
    const CExoString path = BlueprintPath();
    if (path.IsEmpty() || !b.SaveToFile(path.Text())) {
        WarnResourceFileProblem(this, b.TemplateResRef, kBlueprintType, false);
        return false;
    }
    // Makes the resource manager read the folder again, so the new file can be found by lookups
    // and unique name searches that follow.
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    return true;
}

// --- racial type page ------------------------------------------------------------------------------

bool TdlgCreatureWizard::CanLeaveRacialType() { return lbRacialType->ItemIndex() >= 0; }

void TdlgCreatureWizard::lbRacialTypeClick(TObject*) { bNext->SetEnabled(true); }
void TdlgCreatureWizard::lbRacialTypeDblClick(TObject*) { NextPage(); }

// --- class and level page --------------------------------------------------------------------------

bool TdlgCreatureWizard::CanLeaveClassLevel() {
    // The first slot must hold a class. Checking it alone is enough, because DeleteClassSlot
    // closes gaps and filled slots stay together.
    if (eClass[0]->Text().empty()) return false;
    for (int i = 0; i < kClassSlots; ++i) {
        if (i > 0 && eClass[i]->Text().empty()) continue;
        // Typed text and up-down can disagree, for example with "75" above the maximum of 60. Next
        // stays off until they match, since ApplyClassLevels uses the up-down's value.
        if (LevelTextValue(eClassLevel[i]->Text()) != udClassLevel[i]->Position()) return false;
    }
    return true;
}

ClassChoices TdlgCreatureWizard::Choices() const {
    ClassChoices choices;
    for (size_t i = 0; i < rules_->ClassNames.size(); ++i)
        choices.emplace_back(Wide(rules_->ClassNames[i]), rules_->ClassNames.Object(i));
    return choices;
}

void TdlgCreatureWizard::AddSelectedClass() {
    if (AddSelectedClassToSlot(lbClasses, bClassAdd, slots_, kClassSlots)) UpdateNextButton();
}

void TdlgCreatureWizard::lbClassesClick(TObject*) { EnableClassAdd(lbClasses, bClassAdd, slots_, kClassSlots); }

void TdlgCreatureWizard::RefreshClassList() {
    RefillClassList(lbClasses, Choices(), slots_, kClassSlots);
    // Refilling the list drops what was selected in it, so Add stays off until a class is clicked
    // again.
    bClassAdd->SetEnabled(false);
}

void TdlgCreatureWizard::DeleteClassSlot(int slot) {
    const int k = slot - 1;
    // Slots count from 1. A number out of range or an empty slot changes nothing, which lets
    // ApplyRacialType call this more often than there are classes.
    if (k < 0 || k >= kClassSlots || eClass[k]->Text().empty()) return;
    // Filled slots close up: each takes the next one's class and level.
    int last = k;
    // With classes A, B and C, deleting slot 1 moves B to slot 1 and C to slot 2; last then points
    // at the third slot, which is emptied below.
    while (last + 1 < kClassSlots && !eClass[last + 1]->Text().empty()) {
        FillClassSlot(slots_[last], eClass[last + 1]->Text(), udClassLevel[last + 1]->Position());
        ++last;
    }
    EmptyClassSlot(slots_[last]);
    RefreshClassList();
    // Deleting the only class leaves slot 1 empty, and Next has to be switched off.
    if (slot == 1) UpdateNextButton();
}

void TdlgCreatureWizard::eClassLevelChange(TObject* sender) {
    // The text is cleaned first, because the test behind UpdateNextButton compares that text with
    // the up-down.
    KeepLevelDigits(sender);
    UpdateNextButton();
}

// --- appearance and portrait page ------------------------------------------------------------------

bool TdlgCreatureWizard::CanLeaveAppearance() {
    const int row = SelectedObject(cbAppearance);
    if (row < 0 || blueprint_->PortraitId == 0) return false;
    CExoString modelType, race;
    // A model type beginning with "S" names its model in the RACE column, and that model must
    // exist or the page cannot be left. Other types are accepted without this check.
    if (ReadString(rules_->AppearanceTable, row, "MODELTYPE", modelType) && modelType.Left(1) == CExoString("S")) {
        if (!ReadString(rules_->AppearanceTable, row, "RACE", race) || g_pExoResMan == nullptr) return false;
        return g_pExoResMan->Exists(CResRef(race), kModelType);
    }
    return true;
}

void TdlgCreatureWizard::cbGenderChange(TObject*) {
    TKRCreatureTemplate& b = *blueprint_;
    const uint8_t oldGender = b.Gender;
    // The player appearances, rows 0 to 6, need a male or female gender, so another choice is
    // taken back: to the "M" entry when the old gender was above 1, otherwise to the old gender.
    if (!BeginsWithMOrF(cbGender->Text()) && b.Appearance < kFirstNonPlayerAppearance) {
        if (b.Gender > 1) cbGender->SetItemIndex(std::max(rules_->GenderLabels.IndexOf(CExoString("M")), -1));
        else cbGender->SetItemIndex(b.Gender);
    }
    if (cbGender->ItemIndex() >= 0) b.Gender = static_cast<uint8_t>(cbGender->ItemIndex());
    // The model is rebuilt only for a player appearance whose gender really changed; a choice
    // taken back to the old gender leaves the preview alone.
    if (BeginsWithMOrF(cbGender->Text()) && b.Appearance < kFirstNonPlayerAppearance && b.Gender != oldGender)
        RebuildPreview();
    UpdateNextButton();
}

void TdlgCreatureWizard::cbAppearanceChange(TObject*) {
    TKRCreatureTemplate& b = *blueprint_;
    const int row = SelectedObject(cbAppearance);
    // The counterpart of the rule in cbGenderChange: while the gender is neither male nor female,
    // a player appearance is refused and the list returns to the blueprint's row.
    if (!BeginsWithMOrF(cbGender->Text()) && row >= 0 && row < kFirstNonPlayerAppearance) {
        SelectAppearanceItem(b.Appearance);
    } else if (row >= 0) {
        const bool changed = row != b.Appearance;
        b.SetAppearance(static_cast<uint16_t>(row));
        if (changed) RebuildPreview();
    }
    UpdateNextButton();
}

void TdlgCreatureWizard::bPortraitSelectClick(TObject*) {
    TKRCreatureTemplate& b = *blueprint_;
    auto picker = std::make_unique<TdlgPortrait>(this);
    // The picker takes a 16-bit id, so the stored number is clamped instead of being cut to its
    // lower bits.
    picker->SetSelectedId(static_cast<uint16_t>(std::clamp<int32_t>(b.PortraitId, 0, 0xFFFF)));
    picker->FilterRace = b.Race;
    picker->FilterGender = b.Gender;
    if (picker->ShowModal() == mrOk) {
        b.PortraitId = picker->GetSelectedId();
        ShowPortraitImage(PortraitResRef(picker->SelectedBaseResRef, CExoString("m")));
    }
    // CanLeaveAppearance refuses portrait id 0, so a new choice here can switch Next on.
    UpdateNextButton();
}

void TdlgCreatureWizard::ShowPortraitImage(const CExoString& resRef) {
    std::unique_ptr<TBitmap> bitmap;
    if (!resRef.IsEmpty() && g_pExoResMan && g_pExoResMan->Exists(CResRef(resRef), kPortraitImageType))
        bitmap = LoadTGAToBitmap(0, 0, resRef);
    if (!bitmap) {
        // An empty bitmap is assigned so that a missing portrait does not leave the previous one
        // on show.
        TBitmap empty;
        imgPortrait->Picture().Assign(empty);
        return;
    }
    // A 128 by 128 image is shown at 70 by 110, other sizes at 64 by 100. The panel takes the same
    // size so its frame fits the picture.
    const bool large = bitmap->Width() == 128 && bitmap->Height() == 128;
    const int width = large ? 70 : 64, height = large ? 110 : 100;
    imgPortrait->SetBounds(0, 0, width, height);
    pPortrait->SetWidth(width);
    pPortrait->SetHeight(height);
    imgPortrait->Picture().Assign(*bitmap);
}

// --- faction page ----------------------------------------------------------------------------------

void TdlgCreatureWizard::FillFactionList() {
    FactionSystem factions;
    factions.Load();
    std::vector<int32_t> ids;
    factions.GetFactionIds(&ids);
    lbFactions->Items().BeginUpdate();
    // Starts at 1, so the first faction id is not offered. The item carries the faction's id, not
    // its position, and ApplyFaction stores that id.
    for (size_t i = 1; i < ids.size(); ++i)
        lbFactions->Items().AddObject(plat::rtl::ToUString(factions.GetFactionName(ids[i])), AsObject(ids[i]));
    lbFactions->Items().EndUpdate();
}

bool TdlgCreatureWizard::CanLeaveFaction() { return lbFactions->ItemIndex() >= 0; }

void TdlgCreatureWizard::lbFactionsDblClick(TObject*) {
    // A double click goes through the state of Next, so it cannot leave the page when the button
    // could not.
    if (bNext->Enabled()) NextPage();
}

// --- name page -------------------------------------------------------------------------------------

bool TdlgCreatureWizard::CanLeaveName() { return !eCreatureName->Text().empty(); }

void TdlgCreatureWizard::bRandomClick(TObject*) {
    CKRNameGen names;
    eCreatureName->SetText(Wide(names.GetRandomName(blueprint_->Race, blueprint_->Gender == 1 ? 1 : 0)));
}

void TdlgCreatureWizard::bRandomLastNameClick(TObject*) {
    CKRNameGen names;
    eLastName->SetText(Wide(names.GetRandomName(blueprint_->Race, 2)));
}

CExoString TdlgCreatureWizard::BuildSummary() {
    CreatureSummaryTexts texts;
    texts.FirstName = Narrow(eCreatureName->Text());
    texts.LastName = Narrow(eLastName->Text());
    if (lbRacialType->ItemIndex() >= 0) texts.RacialType = Narrow(lbRacialType->Items()[lbRacialType->ItemIndex()]);
    texts.Gender = Narrow(cbGender->Text());
    texts.Appearance = Narrow(cbAppearance->Text());
    texts.ChallengeRating = ChallengeRatingText;
    // The leading :: picks the free function; inside the class the plain name would find this
    // method, which takes no arguments.
    return ::BuildSummary(*blueprint_, *rules_, texts);
}

// --- palette page ----------------------------------------------------------------------------------

bool TdlgCreatureWizard::CanLeavePalette() {
    TTreeNode* node = tvPaletteSelector->Selected();
    // A node with children only groups categories, so a blueprint cannot be filed there.
    if (node == nullptr || node->HasChildren()) return false;
    const uint8_t id = paletteLoader_.GetNodeCategoryId(node);
    if (id == kNoCategory) return false;
    // The test stores its answer for ApplyPaletteCategory. A rejected node leaves the earlier
    // category in place, but Next is off then.
    PaletteCategory = id;
    return true;
}

void TdlgCreatureWizard::tvPaletteSelectorChange(TObject*, TTreeNode*) {
    // The selection has already changed, so the flag keeps the mouse press that follows from
    // selecting another node.
    treeClick_ = true;
    UpdateNextButton();
}

void TdlgCreatureWizard::tvPaletteSelectorDblClick(TObject*) {
    // The state of Next is renewed for the node now selected before it is used, so a double click
    // on a grouping node stays on the page.
    UpdateNextButton();
    if (bNext->Enabled()) NextPage();
}
