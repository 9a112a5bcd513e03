// The wizard's frame: the buttons and their actions, the type and name pages, the page
// order, the operations several pages share, and Finish with the file and the compile.
#include "dlgscriptwizard.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "compiler/scriptcompiler.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "script/scriptlistlink.h"
#include "objects/instancelinks.h"
#include "objects/ruletables.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "services/krtoptions.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "module/expansions.h"
#include "dlgscriptwizard_internal.h"
#include "services/textconversion.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace scriptwizard;

namespace {

constexpr uint16_t kResTypeSource = 2009;
constexpr uint16_t kResTypeCompiled = 2010;
// Limits both the typing in the name box and the length at which RunNameFilter allows Finish.
constexpr int kMaxScriptName = 16;

struct TagText {
    int tag;
    LocalizationEntry entry;
};

// Caption (and hints) by tag; tag 1 is a control without text.
constexpr TagText kTagTexts[] = {
    {2, {63411, -1, -1}},     {3, {63410, -1, -1}},     {4, {63412, -1, -1}},     {5, {63413, -1, -1}},
    {6, {63414, -1, -1}},     {7, {143, -1, -1}},       {8, {144, -1, -1}},       {9, {150, -1, -1}},
    {10, {148, -1, -1}},      {11, {326, -1, -1}},      {12, {327, -1, -1}},      {13, {6598, -1, -1}},
    {14, {63415, -1, -1}},    {15, {63416, -1, -1}},    {16, {63402, -1, -1}},    {17, {7729, 7733, 7733}},
    {18, {7730, 7734, 7734}}, {19, {7731, 7732, 7732}}, {20, {67, 7207, 7208}},   {21, {5844, -1, -1}},
    {22, {63420, -1, -1}},    {23, {135, -1, -1}},      {24, {133, -1, -1}},      {25, {132, -1, -1}},
    {26, {134, -1, -1}},      {27, {136, -1, -1}},      {28, {131, -1, -1}},      {29, {63421, -1, -1}},
    {30, {63422, -1, -1}},    {31, {63423, -1, -1}},    {32, {6837, -1, -1}},     {33, {6699, -1, -1}},
    {34, {63424, -1, -1}},    {35, {57926, -1, -1}},    {36, {63425, -1, -1}},    {37, {5581, -1, -1}},
    {38, {7240, -1, -1}},     {39, {63426, -1, -1}},    {40, {63427, -1, -1}},    {41, {63428, -1, -1}},
    {42, {63429, -1, -1}},    {43, {63430, -1, -1}},    {44, {62476, -1, -1}},    {45, {7654, -1, -1}},
    {46, {63431, -1, -1}},    {47, {63432, -1, -1}},    {48, {63433, -1, -1}},    {49, {63434, -1, -1}},
    {50, {63435, -1, -1}},    {51, {63436, -1, -1}},    {52, {63437, -1, -1}},    {53, {58249, -1, -1}},
    {54, {7212, -1, -1}},     {55, {5544, -1, -1}},     {56, {5545, -1, -1}},     {57, {5546, -1, -1}},
    {58, {63438, -1, -1}},    {59, {63440, -1, -1}},    {60, {63441, -1, -1}},    {61, {63442, -1, -1}},
    {62, {63443, -1, -1}},    {63, {63445, -1, -1}},    {64, {7304, -1, -1}},     {65, {53169, -1, -1}},
    {66, {63446, -1, -1}},    {67, {63447, -1, -1}},    {68, {63449, -1, -1}},    {69, {63450, -1, -1}},
    {71, {63452, -1, -1}},    {72, {63512, -1, -1}},    {73, {63516, -1, -1}},    {74, {63519, -1, -1}},
    {75, {63452, -1, -1}},    {76, {63525, -1, -1}},    {77, {1056, -1, -1}},     {78, {63529, -1, -1}},
    {79, {66496, -1, -1}},    {80, {63531, -1, -1}},    {81, {63538, -1, -1}},    {82, {63539, -1, -1}},
    {83, {63541, -1, -1}},    {84, {66421, -1, -1}},    {85, {66422, -1, -1}},    {86, {66423, -1, -1}},
    {87, {66424, -1, -1}},    {88, {66481, -1, -1}},    {89, {66485, -1, -1}},    {92, {66529, -1, -1}},
    {93, {66530, -1, -1}},    {94, {66531, -1, -1}},    {95, {66532, -1, -1}},    {96, {66760, -1, -1}},
    {97, {66761, -1, -1}},    {98, {142, -1, -1}},      {99, {68789, -1, -1}},    {100, {265, -1, -1}},
    {101, {264, -1, -1}},     {102, {266, -1, -1}},     {103, {268, -1, -1}},     {104, {267, -1, -1}},
    {105, {3856, -1, -1}},
};
// One more than the highest tag, 105, so that a tag can index the table directly. A new row with a
// higher tag needs this count raised, or the fill in Localization writes past the array.
constexpr int kTagCount = 106;

// Spreads kTagTexts into an array indexed by tag, once, on the first call. Tags without a row,
// such as 1, 70 and 90, keep -1 in all three places. The static array keeps the returned pointer
// valid for the rest of the run.
const LocalizationEntry* Localization() {
    static const std::array<LocalizationEntry, kTagCount> table = [] {
        std::array<LocalizationEntry, kTagCount> rows;
        rows.fill({-1, -1, -1});
        for (const TagText& row : kTagTexts) rows[static_cast<size_t>(row.tag)] = row.entry;
        return rows;
    }();
    return table.data();
}

// The folder behind an alias, or an empty text while the alias list does not exist or the path has
// no text, so callers never handle a null pointer.
std::string AliasFolder(const char* alias) {
    if (!g_pExoBase || !g_pExoBase->Aliases) return std::string();
    const CExoString& path = g_pExoBase->Aliases->GetAliasPath(CExoString(alias));
    return path.Text() ? path.Text() : "";
}

}  // namespace

namespace scriptwizard {

UString Tlk(int32_t strRef) {
    CExoString text = GetTlkString(static_cast<uint32_t>(strRef));
    return NarrowToWide(text.Text());
}

std::string TlkNarrow(int32_t strRef) {
    CExoString text = GetTlkString(static_cast<uint32_t>(strRef));
    return text.Text() ? text.Text() : "";
}

std::string Narrow(const UString& text) { return WideToNarrow(std::u16string_view(text)); }

// List entries carry a number in their object slot; this reads it back. The text alone would not
// do, since it is a display caption.
int32_t ItemNumber(TListBox* list, int index) { return FromObject(list->Items().Objects(index)); }

// Compares the whole text exactly, so entries differing only in case count as different. Callers
// use -1 to decide that an entry may be added without making a duplicate.
int IndexOfText(plat::rtl::TStrings& items, const UString& text) {
    for (int i = 0; i < items.Count(); ++i)
        if (items[i] == text) return i;
    return -1;
}

TTabSheet* NewPage(TdlgScriptWizard* form, const char* name) {
    auto* page = New<TTabSheet>(form, nullptr, name);
    page->SetTag(1);
    page->SetPageControl(form->pcSteps);
    // With its tab hidden a page cannot be picked by the user; it is reached through ShowPage,
    // which keeps the page order in the hands of NextPageIndex and PrevPageIndex.
    page->SetTabVisible(false);
    return page;
}

// A control of the wizard's pages with its tag and place; `height` is the kind's standard one.
template <class Control>
Control* NewPlaced(TdlgScriptWizard* form, TWinControl* parent, const char* name, int tag, int x, int y, int width,
                   int height) {
    auto* control = New<Control>(form, parent, name);
    control->SetTag(tag);
    control->SetBounds(x, y, width, height);
    return control;
}

TLabel* NewLabel(TdlgScriptWizard* form, TWinControl* parent, const char* name, int tag, int x, int y, int width) {
    return NewPlaced<TLabel>(form, parent, name, tag, x, y, width, 17);
}

TCheckBox* NewCheck(TdlgScriptWizard* form, TWinControl* parent, const char* name, int tag, int x, int y,
                    int width) {
    return NewPlaced<TCheckBox>(form, parent, name, tag, x, y, width, 19);
}

TRadioButton* NewRadio(TdlgScriptWizard* form, TWinControl* parent, const char* name, int tag, int x, int y,
                       int width) {
    return NewPlaced<TRadioButton>(form, parent, name, tag, x, y, width, 19);
}

TButton* NewButton(TdlgScriptWizard* form, TWinControl* parent, const char* name, int tag, int x, int y,
                   int width) {
    return NewPlaced<TButton>(form, parent, name, tag, x, y, width, 25);
}

TEdit* NewEdit(TdlgScriptWizard* form, TWinControl* parent, const char* name, int maxLength, int x, int y,
               int width) {
    // Tag 1 marks the box as having no caption to localize, so its text is left to the user and
    // the code.
    auto* edit = NewPlaced<TEdit>(form, parent, name, 1, x, y, width, 21);
    edit->SetMaxLength(maxLength);
    return edit;
}

TListBox* NewList(TdlgScriptWizard* form, TWinControl* parent, const char* name, bool multi, bool sorted, int x,
                  int y, int width, int height) {
    auto* list = New<TListBox>(form, parent, name);
    list->SetTag(1);
    list->SetMultiSelect(multi);
    list->SetSorted(sorted);
    list->SetBounds(x, y, width, height);
    return list;
}

TComboBox* NewCombo(TdlgScriptWizard* form, TWinControl* parent, const char* name, bool sorted, int x, int y,
                    int width) {
    auto* combo = New<TComboBox>(form, parent, name);
    combo->SetTag(1);
    combo->SetStyle(csDropDownList);
    combo->SetSorted(sorted);
    combo->SetBounds(x, y, width, 21);
    return combo;
}

TUpDown* NewUpDown(TdlgScriptWizard* form, TWinControl* parent, const char* name, TEdit* associate, int16_t min,
                   int16_t max, int16_t position) {
    auto* upDown = New<TUpDown>(form, parent, name);
    upDown->SetTag(1);
    // Sits flush against the right edge of its edit box, so the box must already have its final
    // bounds. A box at x 100 and 50 wide puts the arrows at x 150.
    upDown->SetBounds(associate->Left() + associate->Width(), associate->Top(), 17, associate->Height());
    upDown->SetMin(min);
    upDown->SetMax(max);
    upDown->SetAssociate(associate);
    // The position comes last, when the range and the linked box are already set, so it is applied
    // within the final limits and has a box to appear in.
    upDown->SetPosition(position);
    return upDown;
}

}  // namespace scriptwizard

TdlgScriptWizard::TdlgScriptWizard(plat::rtl::TComponent* owner) : TForm(owner) {
    BuildDesign();
    // Captions are assigned by tag, so every control must exist and carry its tag before this
    // call.
    LocalizeControls(this, Localization());
    for (TTabSheet* page : Pages) page->SetTabVisible(false);
    // Both page sets start as pending; the set-up work waits until NextPageIndex leaves the type
    // page and the kind of script is known.
    conditionPagesPending = true;
    actionPagesPending = true;
    // Without the rule tables the wizard still opens; the pointers are then simply not assigned
    // here.
    if (g_pTwoDimArrays != nullptr) {
        classesTable = g_pTwoDimArrays->ClassesTable;
        featTable = g_pTwoDimArrays->FeatTable;
        genderTable = g_pTwoDimArrays->GenderTable;
        raceTable = g_pTwoDimArrays->RacialTypesTable;
        skillTable = g_pTwoDimArrays->SkillsTable;
    }
    // With no expansion installed the appraise option is cleared as well as hidden, so a box the
    // user cannot see cannot influence the script.
    if (InstalledExpansions == 0) {
        xbActionActions_UseAppraise->SetChecked(false);
        xbActionActions_UseAppraise->SetVisible(false);
    }
    ShowPage(kType);
    // The button row comes first among the form's children, and with no kind chosen yet only
    // Cancel of it is enabled: the keyboard starts on the first kind instead, so that Return or
    // Space does not close the wizard.
    SetActiveControl(rbConditionScript);
}

void TdlgScriptWizard::BuildDesign() {
    SetName("dlgScriptWizard");
    SetTag(2);
    SetPosition(poOwnerFormCenter);
    SetBorderStyle(bsDialog);
    SetClientWidth(540);
    SetClientHeight(400);

    alSteps = new TActionList(this);
    alSteps->SetName("alSteps");
    // Each action shares its tag with the button it is attached to (17, 18 and 19), so both look
    // up the same caption and hints. The form is the owner of the actions.
    const auto addAction = [this](const char* name, int tag) {
        auto* action = new TAction(this);
        action->SetName(name);
        action->SetTag(tag);
        action->SetActionList(alSteps);
        return action;
    };
    actPrevStep = addAction("actPrevStep", 17);
    actNextStep = addAction("actNextStep", 18);
    actFinish = addAction("actFinish", 19);

    auto* pButtons = New<TPanel>(this, this, "pButtons");
    pButtons->SetTag(1);
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(41);
    pButtons->SetBevelOuter(bvNone);
    bHelp = NewButton(this, pButtons, "bHelp", 21, 8, 8);
    bHelp->SetVisible(false);
    bBack = NewButton(this, pButtons, "bBack", 17, 214, 8);
    bBack->SetAction(actPrevStep);
    bNext = NewButton(this, pButtons, "bNext", 18, 294, 8);
    bNext->SetAction(actNextStep);
    // Return presses Next on the way through the pages; the step handlers hand this role to Finish
    // on the name page and take it back when the user leaves it.
    bNext->SetDefault(true);
    bFinish = NewButton(this, pButtons, "bFinish", 19, 374, 8);
    bFinish->SetAction(actFinish);
    bCancel = NewButton(this, pButtons, "bCancel", 20, 456, 8);
    bCancel->SetCancel(true);
    for (TButton* button : {bBack, bNext, bFinish, bCancel}) button->SetShowHint(true);

    pcSteps = New<TPageControl>(this, this, "pcSteps");
    pcSteps->SetTag(1);
    pcSteps->SetAlign(alClient);
    // The order must match the page constants, because Pages is indexed with them: Pages[kType]
    // has to be "tsType". It is not the order in which the user sees the pages; the two order
    // tables further down decide that.
    static const char* const kPageNames[kPageCount] = {
        "tsType", "tsCondOptions", "tsCondAbilities", "tsCondClass", "tsCondFeats", "tsCondGender", "tsCondItem",
        "tsCondLocal", "tsCondRace", "tsCondSkill", "tsCondSkillCheck", "tsActionReward", "tsActionLocal", "tsDone",
        "tsActionOptions", "tsActionActions", "tsCondRandom", "tsActionTake", "tsCondAlignment"};
    for (int i = 0; i < kPageCount; ++i) Pages[i] = NewPage(this, kPageNames[i]);

    TTabSheet* type = Pages[kType];
    lScriptType = NewLabel(this, type, "lScriptType", 3, 16, 16, 480);
    rbConditionScript = NewRadio(this, type, "rbConditionScript", 4, 32, 48, 440);
    rbActionScript = NewRadio(this, type, "rbActionScript", 5, 32, 76, 440);

    TTabSheet* done = Pages[kDone];
    lDoneTitle = NewLabel(this, done, "lDoneTitle", 65, 16, 16, 480);
    lDone_EnterName = NewLabel(this, done, "lDone_EnterName", 68, 16, 56, 480);
    eDone_ScriptName = NewEdit(this, done, "eDone_ScriptName", kMaxScriptName, 16, 76, 200);
    xbDone_StartEditor = NewCheck(this, done, "xbDone_StartEditor", 69, 16, 112, 480);

    BuildConditionPages();
    BuildActionPages();
    BuildLocalPages();

    // Nothing can be stepped or finished before a kind is chosen; a click on either radio button
    // enables Next through actEnableNextButtonExecute.
    actPrevStep->SetEnabled(false);
    actNextStep->SetEnabled(false);
    actFinish->SetEnabled(false);
    // Handlers are connected at the end, after the controls they read have been built.
    actPrevStep->SetOnExecute([this](TObject* s) { actPrevStepExecute(s); });
    actNextStep->SetOnExecute([this](TObject* s) { actNextStepExecute(s); });
    actFinish->SetOnExecute([this](TObject* s) { actFinishExecute(s); });
    bCancel->OnClick = [this](TObject*) { SetModalResult(mrCancel); };
    rbConditionScript->OnClick = [this](TObject* s) { actEnableNextButtonExecute(s); };
    rbActionScript->OnClick = [this](TObject* s) { actEnableNextButtonExecute(s); };
    eDone_ScriptName->OnChange = [this](TObject* s) { eDone_ScriptNameChange(s); };
}

// An empty folder makes WriteScriptFile fall back to the WORKTEMP alias.
void TdlgScriptWizard::SetDirectory(const std::string& folder) { directory = folder; }

// Preselects the kind, 0 for a condition and 1 for an action, and then runs the Next action, as if
// the user had answered the type page. Any other value leaves the wizard as it is.
void TdlgScriptWizard::SetScriptKind(int32_t kind) {
    if (kind != 0 && kind != 1) return;
    (kind == 0 ? rbConditionScript : rbActionScript)->SetChecked(true);
    actNextStep->Execute();
}

std::string TdlgScriptWizard::GetScriptName() const { return Narrow(eDone_ScriptName->Text()); }

bool TdlgScriptWizard::GetStartEditor() const { return xbDone_StartEditor->Checked(); }

void TdlgScriptWizard::ShowPage(int32_t page) { pcSteps->SetActivePage(Pages[page]); }

void TdlgScriptWizard::actEnableNextButtonExecute(TObject*) { actNextStep->SetEnabled(true); }

// ---- Page order ------------------------------------------------------------

namespace {

// One stop on the way through the wizard. The pointer to member names the check box on the options
// page that switches the stop on, so one constant table serves every instance of the form.
struct OrderEntry {
    int32_t page;
    TCheckBox* TdlgScriptWizard::*option;  // null for the options page and the name page
};

// The row order is the order of the pages on screen. It must begin with the options page and end
// with kDone, whose null options stop the skipping in NextPageIndex and PrevPageIndex.
constexpr OrderEntry kConditionOrder[] = {
    {TdlgScriptWizard::kCondOptions, nullptr},
    {TdlgScriptWizard::kCondAbilities, &TdlgScriptWizard::xbCondOptions_Ability},
    {TdlgScriptWizard::kCondClass, &TdlgScriptWizard::xbCondOptions_Class},
    {TdlgScriptWizard::kCondGender, &TdlgScriptWizard::xbCondOptions_Gender},
    {TdlgScriptWizard::kCondRace, &TdlgScriptWizard::xbCondOptions_Race},
    {TdlgScriptWizard::kCondAlignment, &TdlgScriptWizard::xbCondOptions_Alignment},
    {TdlgScriptWizard::kCondFeats, &TdlgScriptWizard::xbCondOptions_Feats},
    {TdlgScriptWizard::kCondSkill, &TdlgScriptWizard::xbCondOptions_Skills},
    {TdlgScriptWizard::kCondSkillCheck, &TdlgScriptWizard::xbCondOptions_SkillCheck},
    {TdlgScriptWizard::kCondItem, &TdlgScriptWizard::xbCondOptions_Item},
    {TdlgScriptWizard::kCondLocal, &TdlgScriptWizard::xbCondOptions_LocalVariable},
    {TdlgScriptWizard::kCondRandom, &TdlgScriptWizard::xbCondOptions_Random},
    {TdlgScriptWizard::kDone, nullptr},
};

// Same rules as kConditionOrder, for the action pages.
constexpr OrderEntry kActionOrder[] = {
    {TdlgScriptWizard::kActionOptions, nullptr},
    {TdlgScriptWizard::kActionReward, &TdlgScriptWizard::xbActionOptions_Rewards},
    {TdlgScriptWizard::kActionTake, &TdlgScriptWizard::xbActionOptions_Take},
    {TdlgScriptWizard::kActionLocal, &TdlgScriptWizard::xbActionOptions_Variables},
    {TdlgScriptWizard::kActionActions, &TdlgScriptWizard::xbActionOptions_Actions},
    {TdlgScriptWizard::kDone, nullptr},
};

// Row of a page in an order table, or -1 when the page does not belong to that kind of script. The
// template takes the table's length from its type.
template <size_t N> int PositionIn(const OrderEntry (&order)[N], int32_t page) {
    for (size_t i = 0; i < N; ++i)
        if (order[i].page == page) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Finds the page after `page` by walking the order table and skipping stops whose box is clear.
// With only Class and Random ticked, the options page leads past Abilities to Class, and Class
// leads past everything up to Random. It also sets the Back and Next actions, so calling it has
// visible effects.
int32_t TdlgScriptWizard::NextPageIndex(int32_t page) {
    actPrevStep->SetEnabled(true);
    actNextStep->SetEnabled(true);
    if (page == kType) {
        // The options page is where going back ends, so the chosen kind can no longer be changed
        // once this step is taken.
        actPrevStep->SetEnabled(false);
        if (rbConditionScript->Checked()) {
            SetUpConditionPages();
            return kCondOptions;
        }
        SetUpActionPages();
        return kActionOptions;
    }
    const bool condition = rbConditionScript->Checked();
    const OrderEntry* order = condition ? kConditionOrder : kActionOrder;
    const int count = condition ? static_cast<int>(std::size(kConditionOrder)) : static_cast<int>(std::size(kActionOrder));
    const int position = condition ? PositionIn(kConditionOrder, page) : PositionIn(kActionOrder, page);
    // On the last row, or for a page outside the table, the page itself is returned and Next goes
    // off, so an extra step changes nothing.
    if (position < 0 || position + 1 >= count) {
        actNextStep->SetEnabled(false);
        return page;
    }
    const OrderEntry& next = order[position + 1];
    // A switched-off page is treated as if the user stood on it and pressed Next again. The
    // recursion ends at kDone at the latest, as that row has no option to fail.
    if (next.option != nullptr && !(this->*next.option)->Checked()) return NextPageIndex(next.page);
    return next.page;
}

// The mirror of NextPageIndex, using the same tables and the same skipping, so Back visits the
// same pages in reverse as long as the boxes are unchanged. The type page and both options pages
// return themselves with Back disabled.
int32_t TdlgScriptWizard::PrevPageIndex(int32_t page) {
    actPrevStep->SetEnabled(true);
    actNextStep->SetEnabled(true);
    if (page == kType || page == kCondOptions || page == kActionOptions) {
        actPrevStep->SetEnabled(false);
        return page;
    }
    const bool condition = rbConditionScript->Checked();
    const OrderEntry* order = condition ? kConditionOrder : kActionOrder;
    const int position = condition ? PositionIn(kConditionOrder, page) : PositionIn(kActionOrder, page);
    if (position <= 0) {
        actPrevStep->SetEnabled(false);
        return page;
    }
    const OrderEntry& previous = order[position - 1];
    // Ends at the options page at the latest, since the first row has no option.
    if (previous.option != nullptr && !(this->*previous.option)->Checked()) return PrevPageIndex(previous.page);
    return previous.page;
}

void TdlgScriptWizard::actNextStepExecute(TObject*) {
    const int32_t page = NextPageIndex(CurrentPage());
    // These lists are filled on the way in, before ShowPage makes their page visible.
    if (page == kCondFeats) FillFeatLists();
    if (page == kCondSkill) FillSkillLists();
    if (page == kDone) {
        // NextPageIndex leaves Next enabled when it arrives at kDone from an earlier page, so it
        // is switched off here.
        actNextStep->SetEnabled(false);
        // A name is suggested only while the box is empty; going back and forth does not replace
        // what the user typed.
        if (eDone_ScriptName->Text().empty()) {
            CResRef unique;
            const CResRef prefix(rbConditionScript->Checked() ? "sc_" : "at_");
            // Uniqueness is asked for the compiled type, not the source. Without a resource
            // manager, or when no name is found, the suggestion is the prefix with "001", such as
            // "sc_001", which is not checked against existing scripts at this point.
            if (g_pExoResMan != nullptr && g_pExoResMan->MakeUniqueResRef(prefix, kResTypeCompiled, unique))
                eDone_ScriptName->SetText(NarrowToWide(CExoString(unique).Text()));
            else
                eDone_ScriptName->SetText(NarrowToWide(CExoString(prefix).Text()) + u"001");
        } else {
            // A kept name raises no change event, and leaving this page had disabled Finish, so
            // the filter is run by hand to judge the name again.
            RunNameFilter();
        }
        bNext->SetDefault(false);
        bFinish->SetDefault(true);
    }
    ShowPage(page);
    // Focus can move only after ShowPage, because the box lies on a page that was hidden until
    // then.
    if (page == kDone) eDone_ScriptName->SetFocus();
}

void TdlgScriptWizard::actPrevStepExecute(TObject*) {
    const int32_t current = CurrentPage();
    const int32_t page = PrevPageIndex(current);
    // PrevPageIndex enables Back on entry and does not disable it when it merely arrives at an
    // options page, so this has to be done here.
    if (page == kCondOptions || page == kActionOptions) actPrevStep->SetEnabled(false);
    // Leaving the name page undoes what arriving there set: Finish goes off and Return presses
    // Next again.
    if (current == kDone && page != kDone) {
        actNextStep->SetEnabled(true);
        actFinish->SetEnabled(false);
        bFinish->SetDefault(false);
        bNext->SetDefault(true);
    }
    ShowPage(page);
}

// ---- Name filter and shared operations --------------------------------------

void TdlgScriptWizard::eDone_ScriptNameChange(TObject*) {
    // The flag is up while RunNameFilter writes its own result into the box; without the test that
    // write would start the filter again.
    if (!updatingText) RunNameFilter();
}

// Turns the typed text into a valid resource name, writes it back if it changed, and allows Finish
// only for 1 to 16 characters. An empty box therefore keeps Finish disabled.
void TdlgScriptWizard::RunNameFilter() {
    const CResRef filtered = MakeResRefFromName(CExoString(Narrow(eDone_ScriptName->Text()).c_str()), 0, CExoString());
    const CExoString text(filtered);
    const UString wide = NarrowToWide(text.Text());
    if (wide != eDone_ScriptName->Text()) {
        updatingText = true;
        eDone_ScriptName->SetText(wide);
        updatingText = false;
    }
    // Replacing the text can move the caret, so it is put behind the last character to let typing
    // continue there.
    eDone_ScriptName->SetSelStart(static_cast<int>(wide.size()));
    const int length = text.GetLength();
    actFinish->SetEnabled(length >= 1 && length <= kMaxScriptName);
}

// Drops everything but the digits 0 to 9, so "1a2" becomes "12" and a minus sign disappears. The
// result may be empty, and no upper limit is checked here. A sender that is not an edit box is
// ignored.
void TdlgScriptWizard::eNumberOnlyChange(TObject* sender) {
    auto* edit = dynamic_cast<TEdit*>(sender);
    if (edit == nullptr || updatingText) return;
    UString digits;
    for (char16_t c : edit->Text())
        if (c >= u'0' && c <= u'9') digits += c;
    // Writing only on a difference, and under the flag, keeps the change event from looping.
    if (digits != edit->Text()) {
        updatingText = true;
        edit->SetText(digits);
        updatingText = false;
    }
    edit->SetSelStart(static_cast<int>(digits.size()));
}

void TdlgScriptWizard::MoveSelectedItems(TListBox* from, TListBox* to) {
    for (int i = 0; i < from->Count();) {
        if (!from->Selected(i)) {
            ++i;
            continue;
        }
        // A sorted list may insert the entry anywhere, so the number is attached at the index Add
        // returns, not at the end.
        const int added = to->Items().Add(from->Items()[i]);
        to->Items().PutObject(added, from->Items().Objects(i));
        // The index stays put after a deletion because the next entry slides into this place. With
        // B and C selected in A, B, C, both are taken at index 1.
        from->Items().Delete(i);
    }
}

void TdlgScriptWizard::DeleteSelectedItems(TListBox* list) {
    // Runs from the end, so a deletion shifts only entries that were already looked at.
    // Single-choice lists are tested by ItemIndex instead of Selected.
    for (int i = list->Count() - 1; i >= 0; --i)
        if (list->MultiSelect() ? list->Selected(i) : list->ItemIndex() == i) list->Items().Delete(i);
}

namespace {

// The Remove button of each list the shared operations serve.
struct ListButtons {
    TListBox* list;
    TButton* button;
};

}  // namespace

void TdlgScriptWizard::bRemoveFromListBoxClick(TObject* sender) {
    const ListButtons pairs[] = {{lbCondItem, bCondItem_Remove},
                                 {lbCondLocal, bCondLocal_Remove},
                                 {lbCondSkillCheck_Checks, bCondSkillCheck_Remove},
                                 {lbActionLocal, bActionLocal_Remove},
                                 {lbActionRewards, bActionRewards_Remove},
                                 {lbActionTake_Item, bActionTake_Remove}};
    for (const ListButtons& pair : pairs) {
        if (pair.button != sender) continue;
        DeleteSelectedItems(pair.list);
        // The chosen entries are gone, so there is nothing left to remove until the next click in
        // the list.
        pair.button->SetEnabled(false);
    }
}

// Enables a list's button only while something in the list is chosen. The last pair differs from
// the others: choosing from the list of all skills enables an Add button, not a Remove button.
void TdlgScriptWizard::lbClick(TObject* sender) {
    const ListButtons pairs[] = {{lbCondItem, bCondItem_Remove},
                                 {lbCondLocal, bCondLocal_Remove},
                                 {lbCondSkillCheck_Checks, bCondSkillCheck_Remove},
                                 {lbActionLocal, bActionLocal_Remove},
                                 {lbActionRewards, bActionRewards_Remove},
                                 {lbActionTake_Item, bActionTake_Remove},
                                 {lbCondSkillcheck_All, bCondSkillCheck_Add}};
    for (const ListButtons& pair : pairs) {
        if (pair.list != sender) continue;
        const bool chosen = pair.list->MultiSelect() ? pair.list->SelCount() > 0 : pair.list->ItemIndex() >= 0;
        pair.button->SetEnabled(chosen);
    }
}

void TdlgScriptWizard::bListBox_AddClick(TObject* sender) {
    // Serves two pages; any sender other than bCondItem_Add is taken to be the button of the
    // take-item page.
    TEdit* edit = sender == bCondItem_Add ? eCondItem_Tag : eActionTake_Item;
    TListBox* list = sender == bCondItem_Add ? lbCondItem : lbActionTake_Item;
    if (!AcceptLiteralText(Narrow(edit->Text()), edit)) return;
    // A tag already listed is passed over silently, so the generated script does not handle it
    // twice.
    if (IndexOfText(list->Items(), edit->Text()) < 0) list->Items().Add(edit->Text());
    edit->SetFocus();
}

// ASCII letters are tested directly. A byte from 0x80 up counts as a letter when its upper and
// lower case forms differ, which takes in accented letters but not signs. Digits, "_" and an empty
// text give false.
bool TdlgScriptWizard::StartsWithLetter(const std::string& text) {
    if (text.empty()) return false;
    const unsigned char first = static_cast<unsigned char>(text[0]);
    const UString wide = NarrowToWide(text.substr(0, 1));
    return (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') ||
           (first >= 0x80 && plat::rtl::AnsiUpperCase(wide) != plat::rtl::AnsiLowerCase(wide));
}

// Accepts an optional minus sign and digits within the 32-bit range: "-5" and "2147483647" pass,
// while "-", "+5" and "2147483648" do not.
bool TdlgScriptWizard::IsIntegerText(const std::string& text) {
    size_t start = text.empty() ? 0 : (text[0] == '-' ? 1 : 0);
    if (start >= text.size()) return false;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return errno == 0 && value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

bool TdlgScriptWizard::IsFloatText(const std::string& text) {
    if (text.empty() || static_cast<unsigned char>(text[0]) <= ' ') return false;
    // The character filter comes first because strtod alone would also take words such as "inf"
    // and "nan" and hexadecimal numbers.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so "1-2" fails although its characters pass the filter. The
    // value must also fit a float: "1e5" passes, "1e39" does not.
    return end == text.c_str() + text.size() && std::isfinite(value) &&
           std::fabs(value) <= std::numeric_limits<float>::max();
}

// The index is the place in the operator list, so this order and that of FillOperatorList belong
// together. An index outside 0 to 3 gives an empty text.
std::string TdlgScriptWizard::OperatorText(int32_t index) {
    static const char* const kOperators[] = {"==", "!=", "<", ">"};
    return index >= 0 && index < 4 ? kOperators[index] : "";
}

// Puts a backslash before each quote and backslash, so a"b becomes a\"b and the text cannot end
// its string literal early. Apply it once only; a second pass would escape the added backslashes
// too.
std::string TdlgScriptWizard::EscapeLiteral(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '"') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

bool TdlgScriptWizard::IsLiteralText(const std::string& text) {
    if (text.size() > kMaxLiteralText) return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

void TdlgScriptWizard::Refuse(int32_t strRef, TWinControl* focus) {
    ShowMessage(Tlk(strRef));
    // The box may be hidden or disabled at this moment, so focus is moved only when it can be
    // taken.
    if (focus != nullptr && focus->CanFocus()) focus->SetFocus();
}

bool TdlgScriptWizard::AcceptLiteralText(const std::string& text, TWinControl* box) {
    if (IsLiteralText(text)) return true;
    Refuse(kStrRefNotALetter, box);
    return false;
}

// Fills a comparison list. For values that are not numeric the loop stops after the first entry,
// leaving a single operator to choose. Captions already present are skipped, so repeated calls do
// not double them.
void TdlgScriptWizard::FillOperatorList(TComboBox* list, bool numeric) {
    for (int32_t strRef : {63408, 67652, 63407, 63406}) {
        if (!numeric && strRef != 63408) break;
        const UString caption = Tlk(strRef);
        if (IndexOfText(list->Items(), caption) < 0) list->Items().Add(caption);
    }
}

void TdlgScriptWizard::AppendComment(int32_t strRef) { scriptText += "\t// " + TlkNarrow(strRef) + "\n"; }

void TdlgScriptWizard::AppendHeader(const std::string& name) {
    const std::string wide(46, '/');
    const plat::rtl::TDateTime now = plat::rtl::Now();
    const std::string stamp = Narrow(plat::rtl::DateToStr(now) + u" " + plat::rtl::TimeToStr(now));
    // Assigns where the later lines append, which discards any script built by an earlier press of
    // Finish. The header must therefore come before every other part of the script.
    scriptText = "//::" + std::string(47, '/') + "\n";
    scriptText += "//:: FileName " + name + "\n";
    scriptText += "//::" + wide + "\n";
    scriptText += "//::" + wide + "\n";
    scriptText += "//:: Created By: Script Wizard\n";
    scriptText += "//:: Created On: " + stamp + "\n";
    scriptText += "//::" + wide + "\n";
}

// Reads a cell as plain text. The value starts out empty and is copied into the result, so the
// caller does not depend on the local string.
std::string TdlgScriptWizard::TableConstant(const C2DA* table, int32_t row, const char* column) const {
    CExoString value;
    ReadTableString(table, row, CExoString(column), value);
    return value.Text() ? value.Text() : "";
}

// ---- Finish ---------------------------------------------------------------------

void TdlgScriptWizard::actFinishExecute(TObject*) {
    // The store tag goes into the script from its box without an Add button that would have
    // checked it, so it is checked here. Returning before a modal result is set keeps the wizard
    // open with the focus on the box.
    if (rbActionScript->Checked() && rbActionActions_OpenStore->Checked() &&
        !AcceptLiteralText(Narrow(eActionActions_StoreTag->Text()), eActionActions_StoreTag))
        return;
    if (rbConditionScript->Checked())
        BuildConditionScript();
    else if (rbActionScript->Checked())
        BuildActionScript();
    // Set early and taken back with mrNone in the two cases below, an overwrite refused and a
    // failed write, so the user stays on the name page and can try again.
    SetModalResult(mrOk);
    const std::string name = GetScriptName();
    if (g_pExoResMan != nullptr && g_pExoResMan->Exists(CResRef(name.c_str()), kResTypeSource)) {
        const CExoString question = FormatTlkString(63390, name.c_str());
        const CExoString caption = FormatTlkString(63391);
        if (ShowAppMessageBox(question.Text(), caption.Text(), MB_YESNO | MB_ICONQUESTION, this) != IDYES) {
            SetModalResult(mrNone);
            return;
        }
    }
    if (!WriteScriptFile(name)) {
        SetModalResult(mrNone);
        return;
    }
    // The source is already on disk and the modal result stays mrOk whatever the compiler reports,
    // so a compile error is shown but does not keep the wizard open.
    CompileWrittenScript(name);
}

bool TdlgScriptWizard::WriteScriptFile(const std::string& name) {
    std::string folder = directory.empty() ? AliasFolder("WORKTEMP") : directory;
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    // Trailing separators were stripped above so that exactly one stands before the file name.
    const std::string path = folder + "\\" + name + ".kss";
    // Must be asked before the file is opened, because mode "w" creates it and every script would
    // then look like an existing one.
    const bool existed = plat::sys::FileExists(path);
    bool written = false;
    if (std::unique_ptr<plat::sys::File> file = plat::sys::File::Open(path, "w")) {
        written = file->Write(scriptText.data(), 1, scriptText.size()) == scriptText.size();
        // Close stands first in the condition so that it runs even after a short write; a failure
        // while closing also counts as a failed write.
        written = file->Close() == 0 && written;
    }
    if (!written) {
        WarnResourceFileProblem(this, CResRef(name.c_str()), kResTypeSource, false);
        return false;
    }
    // Only a script that is new on disk has to be listed, made known to the resource manager and
    // counted as a change to the module. Overwriting an existing file skips all three.
    if (!existed && plat::sys::FileExists(path)) {
        AddScriptToInventory(CResRef(name.c_str()));
        if (g_pExoResMan != nullptr) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        if (g_pInstanceFrame != nullptr) g_pInstanceFrame->MarkModuleModified();
    }
    return true;
}

// Compiles the source by name, so it must run after WriteScriptFile. The compiler is local to the
// call and takes all its settings before CompileFile.
void TdlgScriptWizard::CompileWrittenScript(const std::string& name) {
    CScriptCompiler compiler;
    compiler.SetIdentifierSpecification(CExoString("krscript"));
    compiler.SetGenerateDebugInfo(KRTOptions != nullptr && KRTOptions->GenerateDebugInfo ? 1 : 0);
    compiler.SetOutputAlias(CExoString("WORKTEMP"));
    compiler.SetTalkTable(g_pTlkTable);
    int32_t result = 0;
    {
        // The working directory is needed only for the compile; the inner block ends its scope
        // before any message is shown.
        plat::sys::ScopedCurrentDirectory inHD0(AliasFolder("HD0"));
        compiler.SetCompileConditional(rbConditionScript->Checked() ? 1 : 0);
        result = compiler.CompileFile(CExoString(name.c_str()));
    }
    if (result == 0) return;
    CExoString error = compiler.GetLastErrorText();
    // Without a text from the compiler the negated result serves as a string number, so -600 looks
    // up text 600. The error goes to the message queue, or to a message box when there is none.
    if (error.IsEmpty()) error = FormatTlkString(static_cast<uint32_t>(-result));
    if (ToolsetGlobals.MessageQueue != nullptr)
        ToolsetGlobals.MessageQueue->Post(error, true);
    else
        ShowMessage(NarrowToWide(error.Text()));
}
