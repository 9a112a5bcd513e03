// The condition pages (abilities, class, feats, gender, items, race, skills, skill checks,
// random, alignment) and the text of a condition script.
#include <algorithm>
#include <cstdio>

#include "dlgscriptwizard.h"
#include "dlgscriptwizard_internal.h"
#include "module/expansions.h"
#include "objects/ruletables.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "services/textconversion.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace scriptwizard;

namespace {

// These three arrays run in parallel and share the index of the control arrays on the abilities
// page. Entry i names the controls, supplies the constant written by WriteAbilities and gives the
// check box tag, so an ability has to be moved or added in all of them together.
constexpr const char* kAbilityNames[6] = {"Str", "Dex", "Con", "Int", "Wis", "Cha"};
constexpr const char* kAbilityConstants[6] = {"ABILITY_STRENGTH",     "ABILITY_DEXTERITY", "ABILITY_CONSTITUTION",
                                              "ABILITY_INTELLIGENCE", "ABILITY_WISDOM",    "ABILITY_CHARISMA"};
constexpr int kAbilityTags[6] = {23, 24, 25, 26, 27, 28};

// Fills the first "%s" only, and the inserted text is not scanned again, so a percent sign in a
// tag or constant comes through unchanged. A format without "%s" is returned as it is.
std::string Format(const char* format, const std::string& a) {
    std::string text(format);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, a);
    return text;
}

// The talk-table text of the StrRef in a table cell; "" when the cell holds none above 0 or
// the talk table has no text for it, so that such rows are not offered as blank entries.
UString NameText(const C2DA* table, int32_t row, const char* column) {
    int32_t strRef = 0;
    if (!ReadTableInteger(table, row, CExoString(column), strRef) || strRef <= 0) return UString();
    return Tlk(strRef);
}

}  // namespace

// Creates the controls of the condition pages and connects their handlers, but puts no game data
// into them. The lists are filled later by SetUpConditionPages and the Fill methods, and
// BuildConditionScript reads the result back from the same controls.
void TdlgScriptWizard::BuildConditionPages() {
    TTabSheet* options = Pages[kCondOptions];
    lCondOptionsTitle = NewLabel(this, options, "lCondOptionsTitle", 6, 16, 12, 500);
    struct OptionBox {
        TCheckBox** box;
        const char* name;
        int tag;
    };
    // The table stores the address of each member, so the loop below can assign the new check box
    // straight to it. The order here is also the order on the page.
    const OptionBox boxes[] = {
        {&xbCondOptions_Ability, "xbCondOptions_Ability", 7},
        {&xbCondOptions_Class, "xbCondOptions_Class", 8},
        {&xbCondOptions_Gender, "xbCondOptions_Gender", 9},
        {&xbCondOptions_Race, "xbCondOptions_Race", 10},
        {&xbCondOptions_Alignment, "xbCondOptions_Alignment", 98},
        {&xbCondOptions_Feats, "xbCondOptions_Feats", 11},
        {&xbCondOptions_Skills, "xbCondOptions_Skills", 12},
        {&xbCondOptions_SkillCheck, "xbCondOptions_SkillCheck", 13},
        {&xbCondOptions_Item, "xbCondOptions_Item", 14},
        {&xbCondOptions_LocalVariable, "xbCondOptions_LocalVariable", 15},
        {&xbCondOptions_Random, "xbCondOptions_Random", 16},
    };
    for (size_t i = 0; i < std::size(boxes); ++i) {
        // Six boxes go in a column. Index 7, the skill check box, gets column 1 and row 1, which
        // puts it at x = 32 + 250 = 282 and y = 44 + 28 = 72.
        const int column = static_cast<int>(i) / 6, row = static_cast<int>(i) % 6;
        *boxes[i].box = NewCheck(this, options, boxes[i].name, boxes[i].tag, 32 + column * 250, 44 + row * 28, 230);
    }

    TTabSheet* abilities = Pages[kCondAbilities];
    NewLabel(this, abilities, "lCondAbilitiesTitle", 22, 16, 12, 500);
    for (int i = 0; i < 6; ++i) {
        const std::string base = std::string("CondAbility_") + kAbilityNames[i];
        const int y = 44 + i * 32;
        xbCondAbility[i] = NewCheck(this, abilities, ("xb" + base).c_str(), kAbilityTags[i], 32, y, 150);
        cbCondAbility_Operator[i] = NewCombo(this, abilities, ("cb" + base + "_Operator").c_str(), false, 190, y, 140);
        eCondAbility_Value[i] = NewEdit(this, abilities, ("e" + base + "_Value").c_str(), 2, 345, y, 40);
        udCondAbility[i] = NewUpDown(this, abilities, ("ud" + base).c_str(), eCondAbility_Value[i], 0, 99, 8);
        // An ability starts unticked, so its operator and value start disabled.
        // xbCondAbility_Click switches the same three controls, and a control added to the row
        // belongs in both places.
        for (TWinControl* control : std::initializer_list<TWinControl*>{cbCondAbility_Operator[i], eCondAbility_Value[i],
                                                                        udCondAbility[i]})
            control->SetEnabled(false);
        xbCondAbility[i]->OnClick = [this](TObject* s) { xbCondAbility_Click(s); };
        eCondAbility_Value[i]->OnExit = [this](TObject* s) { eCondAbilityIntValueExit(s); };
    }

    TTabSheet* classes = Pages[kCondClass];
    NewLabel(this, classes, "lCondClassTitle", 29, 16, 12, 500);
    cbCondClass_Classes = NewCombo(this, classes, "cbCondClass_Classes", true, 16, 40, 200);
    bCondClass_Add = NewButton(this, classes, "bCondClass_Add", 44, 226, 38);
    // Each pair of choices sits on its own panel so that the two pairs do not exclude each other.
    const auto choicePanel = [this, classes](const char* name, int x, int y, int width, int height) {
        auto* panel = New<TPanel>(this, classes, name);
        panel->SetTag(1);
        panel->SetBevelOuter(bvNone);
        panel->SetBounds(x, y, width, height);
        return panel;
    };
    // The radio buttons are parented to the panel rather than the page, since buttons with the
    // same parent form one group. Moving them onto the page would let the level choice clear the
    // combination choice.
    TPanel* levelChoice = choicePanel("pCondClass_Level", 16, 68, 300, 52);
    rbCondClass_Any = NewRadio(this, levelChoice, "rbCondClass_Any", 93, 0, 4, 200);
    rbCondClass_Specific = NewRadio(this, levelChoice, "rbCondClass_Specific", 94, 0, 28, 140);
    eCondClass_Level = NewEdit(this, levelChoice, "eCondClass_Level", 2, 144, 27, 40);
    udCondClass_Level = NewUpDown(this, levelChoice, "udCondClass_Level", eCondClass_Level, 1, 20, 1);
    // Column 0 holds the class and column 1 the level. The cell texts are for display, while the
    // objects behind them carry the numbers that WriteClasses reads. Row 0 is the heading, so
    // restrictions start at row 1.
    sgCondClass_All = New<TStringGrid>(this, classes, "sgCondClass_All");
    sgCondClass_All->SetTag(1);
    sgCondClass_All->SetBounds(16, 130, 300, 200);
    sgCondClass_All->SetColCount(2);
    sgCondClass_All->SetRowCount(2);
    sgCondClass_All->SetFixedCols(0);
    sgCondClass_All->SetFixedRows(1);
    sgCondClass_All->SetColWidths(0, 180);
    sgCondClass_All->SetColWidths(1, 100);
    bCondClass_Remove = NewButton(this, classes, "bCondClass_Remove", 45, 326, 130);
    TPanel* combination = choicePanel("pCondClass_Combination", 326, 166, 200, 52);
    rbCondClass_AllowAny = NewRadio(this, combination, "rbCondClass_AllowAny", 95, 0, 4, 200);
    rbCondClass_AllowOnly = NewRadio(this, combination, "rbCondClass_AllowOnly", 92, 0, 28, 200);
    // The defaults are set before the handlers are connected further down, so no handler runs
    // while the page is still being built. The level field is disabled below to match the choice
    // of any level.
    rbCondClass_Any->SetChecked(true);
    rbCondClass_AllowAny->SetChecked(true);
    // The level controls wait for rbCondClass_LevelClick. The two combination buttons wait for
    // UpdateClassCombination, because combining means nothing until there are two restrictions.
    for (TWinControl* control : std::initializer_list<TWinControl*>{eCondClass_Level, udCondClass_Level,
                                                                    rbCondClass_AllowAny, rbCondClass_AllowOnly})
        control->SetEnabled(false);
    bCondClass_Add->OnClick = [this](TObject* s) { bCondClass_AddClick(s); };
    bCondClass_Remove->OnClick = [this](TObject* s) { bCondClass_RemoveClick(s); };
    rbCondClass_Any->OnClick = [this](TObject* s) { rbCondClass_LevelClick(s); };
    rbCondClass_Specific->OnClick = [this](TObject* s) { rbCondClass_LevelClick(s); };
    rbCondClass_AllowOnly->OnClick = [this](TObject* s) { rbCondClass_AllowOnlyClick(s); };
    eCondClass_Level->OnChange = [this](TObject* s) { eNumberOnlyChange(s); };

    // Two lists with the arrow buttons between them: feats, then skills.
    const auto pairPage = [this](TTabSheet* page, const char* title, int titleTag, const char* allName, int allTag,
                                 const char* requiredName, int requiredTag, TListBox*& all, TListBox*& required,
                                 TButton*& toRequired, TButton*& toAll, const char* toRequiredName,
                                 const char* toAllName) {
        NewLabel(this, page, title, titleTag, 16, 12, 500);
        NewLabel(this, page, (std::string("l") + allName).c_str(), allTag, 16, 40, 200);
        NewLabel(this, page, (std::string("l") + requiredName).c_str(), requiredTag, 300, 40, 200);
        all = NewList(this, page, allName, true, true, 16, 60, 210, 270);
        required = NewList(this, page, requiredName, true, true, 300, 60, 210, 270);
        // The buttons must exist before the double-click handlers below are made. Those lambdas
        // copy the pointer as it is at that moment, so creating a button afterwards would leave
        // them holding an earlier value.
        toRequired = NewButton(this, page, toRequiredName, 37, 236, 140, 54);
        toAll = NewButton(this, page, toAllName, 38, 236, 176, 54);
        toRequired->OnClick = [this](TObject* s) { bCond_ToRequiredClick(s); };
        toAll->OnClick = [this](TObject* s) { bCond_ToAllClick(s); };
        // A double click passes the button as sender instead of the list, because
        // bCond_ToRequiredClick and bCond_ToAllClick decide which lists to use by comparing the
        // sender with the buttons.
        all->OnDblClick = [this, toRequired](TObject*) { bCond_ToRequiredClick(toRequired); };
        required->OnDblClick = [this, toAll](TObject*) { bCond_ToAllClick(toAll); };
    };
    pairPage(Pages[kCondFeats], "lCondFeatsTitle", 34, "lbCondFeats_All", 35, "lbCondFeats_Required", 36,
             lbCondFeats_All, lbCondFeats_Required, bCondFeats_ToRequired, bCondFeats_ToAll, "bCondFeats_ToRequired",
             "bCondFeats_ToAll");
    pairPage(Pages[kCondSkill], "lCondSkillsTitle", 49, "lbCondSkills_All", 50, "lbCondSkills_Required", 51,
             lbCondSkills_All, lbCondSkills_Required, bCondSkills_ToRequired, bCondSkills_ToAll,
             "bCondSkills_ToRequired", "bCondSkills_ToAll");

    TTabSheet* gender = Pages[kCondGender];
    NewLabel(this, gender, "lCondGenderTitle", 39, 16, 12, 500);
    NewLabel(this, gender, "lCondGender", 40, 16, 40, 500);
    lbCondGender = NewList(this, gender, "lbCondGender", true, true, 16, 60, 240, 200);

    TTabSheet* items = Pages[kCondItem];
    NewLabel(this, items, "lCondItemTitle", 41, 16, 12, 500);
    NewLabel(this, items, "lCondItem_Tag", 43, 16, 40, 240);
    eCondItem_Tag = NewEdit(this, items, "eCondItem_Tag", 32, 16, 60, 240);
    bCondItem_Add = NewButton(this, items, "bCondItem_Add", 44, 266, 58);
    NewLabel(this, items, "lCondItem_List", 42, 16, 92, 240);
    lbCondItem = NewList(this, items, "lbCondItem", true, true, 16, 112, 240, 210);
    bCondItem_Remove = NewButton(this, items, "bCondItem_Remove", 45, 266, 112);
    // Add follows the text of the tag field through eCondItem_TagChange. Remove starts disabled
    // because nothing is selected in the empty list.
    bCondItem_Add->SetEnabled(false);
    bCondItem_Remove->SetEnabled(false);
    eCondItem_Tag->OnChange = [this](TObject* s) { eCondItem_TagChange(s); };
    bCondItem_Add->OnClick = [this](TObject* s) { bListBox_AddClick(s); };
    bCondItem_Remove->OnClick = [this](TObject* s) { bRemoveFromListBoxClick(s); };
    lbCondItem->OnClick = [this](TObject* s) { lbClick(s); };

    TTabSheet* race = Pages[kCondRace];
    NewLabel(this, race, "lCondRaceTitle", 48, 16, 12, 500);
    gbCondRace_Accepted = New<TGroupBox>(this, race, "gbCondRace_Accepted");
    gbCondRace_Accepted->SetTag(31);
    gbCondRace_Accepted->SetBounds(16, 36, 180, 300);
    gbCondRace_Rejected = New<TGroupBox>(this, race, "gbCondRace_Rejected");
    gbCondRace_Rejected->SetTag(30);
    gbCondRace_Rejected->SetBounds(300, 36, 180, 300);
    NewLabel(this, gbCondRace_Accepted, "lCondRace_PlayerAccept", 32, 8, 16, 160);
    lbCondRace_Player_Accept = NewList(this, gbCondRace_Accepted, "lbCondRace_Player_Accept", true, true, 8, 34, 164, 110);
    NewLabel(this, gbCondRace_Accepted, "lCondRace_OtherAccept", 33, 8, 150, 160);
    lbCondRace_Other_Accept = NewList(this, gbCondRace_Accepted, "lbCondRace_Other_Accept", true, true, 8, 168, 164, 120);
    NewLabel(this, gbCondRace_Rejected, "lCondRace_PlayerReject", 32, 8, 16, 160);
    lbCondRace_Player_Reject = NewList(this, gbCondRace_Rejected, "lbCondRace_Player_Reject", true, true, 8, 34, 164, 110);
    NewLabel(this, gbCondRace_Rejected, "lCondRace_OtherReject", 33, 8, 150, 160);
    lbCondRace_Other_Reject = NewList(this, gbCondRace_Rejected, "lbCondRace_Other_Reject", true, true, 8, 168, 164, 120);
    bCondRace_Player_ToReject = NewButton(this, race, "bCondRace_Player_ToReject", 37, 220, 90, 54);
    bCondRace_Player_ToAccept = NewButton(this, race, "bCondRace_Player_ToAccept", 38, 220, 124, 54);
    bCondRace_Other_ToReject = NewButton(this, race, "bCondRace_Other_ToReject", 37, 220, 224, 54);
    bCondRace_Other_ToAccept = NewButton(this, race, "bCondRace_Other_ToAccept", 38, 220, 258, 54);
    // The two buttons of a direction share one handler, which tells the player races from the
    // others by the sender. The double clicks below therefore pass the matching button.
    for (TButton* button : {bCondRace_Player_ToAccept, bCondRace_Other_ToAccept})
        button->OnClick = [this](TObject* s) { bCond_ToAcceptClick(s); };
    for (TButton* button : {bCondRace_Player_ToReject, bCondRace_Other_ToReject})
        button->OnClick = [this](TObject* s) { bCond_ToRejectClick(s); };
    lbCondRace_Player_Reject->OnDblClick = [this](TObject*) { bCond_ToAcceptClick(bCondRace_Player_ToAccept); };
    lbCondRace_Other_Reject->OnDblClick = [this](TObject*) { bCond_ToAcceptClick(bCondRace_Other_ToAccept); };
    lbCondRace_Player_Accept->OnDblClick = [this](TObject*) { bCond_ToRejectClick(bCondRace_Player_ToReject); };
    lbCondRace_Other_Accept->OnDblClick = [this](TObject*) { bCond_ToRejectClick(bCondRace_Other_ToReject); };

    TTabSheet* checks = Pages[kCondSkillCheck];
    NewLabel(this, checks, "lCondSkillCheckTitle", 52, 16, 12, 500);
    NewLabel(this, checks, "lCondSkillcheck_All", 53, 16, 40, 200);
    lbCondSkillcheck_All = NewList(this, checks, "lbCondSkillcheck_All", false, false, 16, 60, 180, 270);
    auto* difficulty = New<TGroupBox>(this, checks, "gbCondSkillCheck_Difficulty");
    difficulty->SetTag(54);
    difficulty->SetBounds(206, 56, 110, 104);
    rbCondSkillCheck_Easy = NewRadio(this, difficulty, "rbCondSkillCheck_Easy", 55, 8, 20, 94);
    rbCondSkillCheck_Medium = NewRadio(this, difficulty, "rbCondSkillCheck_Medium", 56, 8, 46, 94);
    rbCondSkillCheck_Hard = NewRadio(this, difficulty, "rbCondSkillCheck_Hard", 57, 8, 72, 94);
    rbCondSkillCheck_Easy->SetChecked(true);
    bCondSkillCheck_Add = NewButton(this, checks, "bCondSkillCheck_Add", 44, 224, 176);
    NewLabel(this, checks, "lCondSkillCheck_Checks", 58, 326, 40, 200);
    lbCondSkillCheck_Checks = NewList(this, checks, "lbCondSkillCheck_Checks", true, false, 326, 60, 200, 240);
    bCondSkillCheck_Remove = NewButton(this, checks, "bCondSkillCheck_Remove", 45, 326, 306);
    // Both buttons depend on a choice in a list, and neither list has one yet.
    bCondSkillCheck_Add->SetEnabled(false);
    bCondSkillCheck_Remove->SetEnabled(false);
    bCondSkillCheck_Add->OnClick = [this](TObject* s) { bCondSkillCheck_AddClick(s); };
    bCondSkillCheck_Remove->OnClick = [this](TObject* s) { bRemoveFromListBoxClick(s); };
    lbCondSkillcheck_All->OnClick = [this](TObject* s) { lbClick(s); };
    lbCondSkillCheck_Checks->OnClick = [this](TObject* s) { lbClick(s); };

    TTabSheet* random = Pages[kCondRandom];
    NewLabel(this, random, "lCondRandomTitle", 81, 16, 12, 500);
    NewLabel(this, random, "lCondRandom_1", 82, 16, 48, 160);
    eCondRandom_1 = NewEdit(this, random, "eCondRandom_1", 4, 180, 46, 60);
    udCondRandom_1 = NewUpDown(this, random, "udCondRandom_1", eCondRandom_1, 1, 1000, 1);
    NewLabel(this, random, "lCondRandom_2", 83, 16, 80, 160);
    eCondRandom_2 = NewEdit(this, random, "eCondRandom_2", 4, 180, 78, 60);
    udCondRandom_2 = NewUpDown(this, random, "udCondRandom_2", eCondRandom_2, 1, 1000, 100);
    // Connected only after both pairs of controls exist. Each handler reads its own up-down and
    // changes a limit of the other one, so a change event during building could otherwise reach an
    // up-down that has not been created.
    eCondRandom_1->OnChange = [this](TObject* s) { eCondRandom_1Change(s); };
    eCondRandom_2->OnChange = [this](TObject* s) { eCondRandom_2Change(s); };

    TTabSheet* alignment = Pages[kCondAlignment];
    NewLabel(this, alignment, "lCondAlignmentTitle", 99, 16, 12, 500);
    xbCondAlignment_Good = NewCheck(this, alignment, "xbCondAlignment_Good", 100, 32, 44, 160);
    xbCondAlignment_Neutral = NewCheck(this, alignment, "xbCondAlignment_Neutral", 101, 32, 72, 160);
    xbCondAlignment_Evil = NewCheck(this, alignment, "xbCondAlignment_Evil", 102, 32, 100, 160);
    xbCondAlignment_Lawful = NewCheck(this, alignment, "xbCondAlignment_Lawful", 103, 260, 44, 160);
    // Neutral occurs once on each alignment axis, so there are two boxes with the same tag. They
    // are ticked independently, and WriteAlignment counts them in different groups.
    xbCondAlignment_Neutral2 = NewCheck(this, alignment, "xbCondAlignment_Neutral2", 101, 260, 72, 160);
    xbCondAlignment_Chaos = NewCheck(this, alignment, "xbCondAlignment_Chaos", 104, 260, 100, 160);
}

// ---- Set-up ---------------------------------------------------------------------

void TdlgScriptWizard::SetUpConditionPages() {
    // The flag makes the set-up run once for each time it is raised. The fill methods clear their
    // lists, so a second run would throw away choices already made on these pages.
    if (!conditionPagesPending) return;
    conditionPagesPending = false;
    // The feat lists and the two lists of the skills page are not filled here. They have their own
    // methods, FillFeatLists and FillSkillLists.
    FillAbilityOperators();
    FillClassList();
    FillGenderList();
    ResetConditionLocalPage();
    FillRaceLists();
    FillSkillCheckList();
}

void TdlgScriptWizard::FillAbilityOperators() {
    for (TComboBox* list : cbCondAbility_Operator) {
        list->Items().Clear();
        FillOperatorList(list, true);
        // Selecting the first entry gives WriteAbilities a valid operator index even if the user
        // ticks an ability and never opens the list.
        list->SetItemIndex(0);
    }
}

// Offers the available player classes by name, with the table row as the object behind each entry,
// and resets the restriction grid. The grid has to be emptied along with the list, since a
// restricted class is taken out of the list and would otherwise appear in both.
void TdlgScriptWizard::FillClassList() {
    cbCondClass_Classes->Items().Clear();
    // "Any" leads: the list sorts only the classes after it.
    cbCondClass_Classes->SetSorted(false);
    // kAnyClass stands in place of a table row. Code that reads the object back has to test for it
    // before using the number as a row, as WriteClasses does.
    cbCondClass_Classes->Items().AddObject(u"Any", ToObject(kAnyClass));
    std::vector<std::pair<UString, int32_t>> classes;
    for (int32_t row = 0; row < TableRowCount(classesTable); ++row) {
        int32_t player = 0;
        // A class is skipped when it is unavailable, when its PlayerClass cell cannot be read or
        // when the cell holds 0 or less.
        if (!IsClassAvailable(row) || !ReadTableInteger(classesTable, row, CExoString("PlayerClass"), player) ||
            player <= 0)
            continue;
        const UString text = NameText(classesTable, row, "Name");
        if (!text.empty()) classes.emplace_back(text, row);
    }
    // The stable sort keeps classes whose names compare equal in table order.
    // bCondClass_RemoveClick uses the same comparison to find the place for a returning class, so
    // the two must stay alike.
    std::stable_sort(classes.begin(), classes.end(), [](const auto& a, const auto& b) {
        return plat::rtl::AnsiCompareText(a.first, b.first) < 0;
    });
    for (const auto& [text, row] : classes) cbCondClass_Classes->Items().AddObject(text, ToObject(row));
    cbCondClass_Classes->SetItemIndex(0);
    rbCondClass_Any->SetChecked(true);
    udCondClass_Level->SetPosition(1);
    // Two rows are the smallest grid: the heading and one blank row. Both the texts and the
    // objects of that row are cleared, because ClassRestrictionCount looks at the text and
    // WriteClasses at the object.
    sgCondClass_All->SetRowCount(2);
    for (int col = 0; col < 2; ++col) {
        sgCondClass_All->SetCells(col, 1, UString());
        sgCondClass_All->SetObjects(col, 1, nullptr);
    }
    sgCondClass_All->SetCells(0, 0, Tlk(144));
    sgCondClass_All->SetCells(1, 0, Tlk(67442));
}

// Adds one feat to the available list unless it is out of range, unavailable, nameless or already
// listed. It does not clear anything, so it can also be called for a single row on a filled list.
void TdlgScriptWizard::AddFeatRow(int32_t row) {
    if (row < 0 || row >= TableRowCount(featTable) || !IsFeatAvailable(row)) return;
    for (int i = 0; i < lbCondFeats_All->Count(); ++i)
        if (ItemNumber(lbCondFeats_All, i) == row) return;
    const UString text = NameText(featTable, row, "FEAT");
    if (text.empty()) return;
    // The name is compared with both lists, so a feat already moved to the required side is not
    // offered again. It also means that of two rows with the same name only the first one added is
    // listed.
    if (IndexOfText(lbCondFeats_All->Items(), text) >= 0 || IndexOfText(lbCondFeats_Required->Items(), text) >= 0)
        return;
    lbCondFeats_All->Items().AddObject(text, ToObject(row));
}

void TdlgScriptWizard::FillFeatLists() {
    lbCondFeats_All->Clear();
    lbCondFeats_Required->Clear();
    for (int32_t row = 0; row < TableRowCount(featTable); ++row) AddFeatRow(row);
    // Both lists being empty at this point means that no row of the feat table passed the tests in
    // AddFeatRow, and the user is told so.
    if (lbCondFeats_All->Count() == 0 && lbCondFeats_Required->Count() == 0) ShowMessage(Tlk(63409));
}

// Serves both skill pages. The skills page passes its second list so that a required skill is not
// offered twice, and the skill check page passes null because its second list holds script text
// rather than skill names.
void TdlgScriptWizard::AddSkillRow(int32_t row, TListBox* available, TListBox* other) {
    if (row < 0 || row >= TableRowCount(skillTable) || !IsSkillAvailable(row)) return;
    for (int i = 0; i < available->Count(); ++i)
        if (ItemNumber(available, i) == row) return;
    const UString text = NameText(skillTable, row, "NAME");
    if (text.empty()) return;
    if (IndexOfText(available->Items(), text) >= 0 || (other && IndexOfText(other->Items(), text) >= 0)) return;
    available->Items().AddObject(text, ToObject(row));
}

void TdlgScriptWizard::FillSkillLists() {
    lbCondSkills_All->Clear();
    lbCondSkills_Required->Clear();
    for (int32_t row = 0; row < TableRowCount(skillTable); ++row)
        AddSkillRow(row, lbCondSkills_All, lbCondSkills_Required);
}

// Lists the genders without an availability test. The row number behind each entry is what
// WriteGender later turns into a constant.
void TdlgScriptWizard::FillGenderList() {
    lbCondGender->Clear();
    for (int32_t row = 0; row < TableRowCount(genderTable); ++row) {
        const UString text = NameText(genderTable, row, "NAME");
        if (!text.empty()) lbCondGender->Items().AddObject(text, ToObject(row));
    }
}

// Puts the named races on the rejected side, so the user builds the condition by moving races to
// the accepted side. WriteRace counts what ended up where.
void TdlgScriptWizard::FillRaceLists() {
    for (TListBox* list : {lbCondRace_Player_Accept, lbCondRace_Other_Accept, lbCondRace_Player_Reject,
                           lbCondRace_Other_Reject})
        list->Clear();
    for (int32_t row = 0; row < TableRowCount(raceTable); ++row) {
        const UString text = NameText(raceTable, row, "Name");
        if (text.empty()) continue;
        int32_t player = 0;
        ReadTableInteger(raceTable, row, CExoString("PlayerRace"), player);
        (player >= 1 ? lbCondRace_Player_Reject : lbCondRace_Other_Reject)->Items().AddObject(text, ToObject(row));
    }
}

void TdlgScriptWizard::FillSkillCheckList() {
    lbCondSkillcheck_All->Clear();
    for (int32_t row = 0; row < TableRowCount(skillTable); ++row) AddSkillRow(row, lbCondSkillcheck_All, nullptr);
    lbCondSkillCheck_Checks->Clear();
    // Refilling the list leaves no skill selected, so Add goes back to disabled until
    // lbCondSkillcheck_All is clicked.
    bCondSkillCheck_Add->SetEnabled(false);
}

// ---- Page behaviour -------------------------------------------------------------

void TdlgScriptWizard::xbCondAbility_Click(TObject* sender) {
    // All six boxes share this handler. The sender is looked up in the array to find the index,
    // which also selects the operator, the value and the up-down of that ability.
    for (int i = 0; i < 6; ++i) {
        if (xbCondAbility[i] != sender) continue;
        const bool on = xbCondAbility[i]->Checked();
        cbCondAbility_Operator[i]->SetEnabled(on);
        eCondAbility_Value[i]->SetEnabled(on);
        udCondAbility[i]->SetEnabled(on);
    }
}

// The value is tested when the field loses focus rather than while typing, so that a half-finished
// entry is not refused. A sender that is not an edit field is ignored.
void TdlgScriptWizard::eCondAbilityIntValueExit(TObject* sender) {
    auto* edit = dynamic_cast<TEdit*>(sender);
    if (edit != nullptr && !IsIntegerText(Narrow(edit->Text()))) Refuse(kStrRefNotANumber, edit);
}

// Counts the restrictions without the heading. The grid keeps at least one row below the heading,
// so a single row with an empty class cell counts as none: a row count of 2 gives 0 or 1, and a
// row count of 4 gives 3.
int32_t TdlgScriptWizard::ClassRestrictionCount() const {
    const int rows = sgCondClass_All->RowCount() - 1;
    if (rows == 1 && sgCondClass_All->Cells(0, 1).empty()) return 0;
    return rows;
}

// Has to run after each change in the number of restrictions. With fewer than two, allowing any
// and requiring all come to the same test.
void TdlgScriptWizard::UpdateClassCombination() {
    const bool several = ClassRestrictionCount() >= 2;
    rbCondClass_AllowAny->SetEnabled(several);
    rbCondClass_AllowOnly->SetEnabled(several);
}

// Moves the chosen class from the drop-down list into the grid together with its level. Taking it
// out of the list is what keeps a class from being restricted twice.
void TdlgScriptWizard::bCondClass_AddClick(TObject*) {
    const int index = cbCondClass_Classes->ItemIndex();
    if (index < 0) return;
    const int32_t number = FromObject(cbCondClass_Classes->Items().Objects(index));
    const int32_t level = udCondClass_Level->Position();
    // Any class with any level, or with level 1, is refused because it would restrict nothing: the
    // test would be GetHitDice(GetPCSpeaker()) >= 1. Any class from level 2 up is a real condition
    // on the total level.
    if (number == kAnyClass && (rbCondClass_Any->Checked() || level == 1)) {
        ShowMessage(Tlk(66727));
        return;
    }
    int row = 1;
    // The first restriction goes into the blank row 1. After that the grid grows: with two
    // restrictions the row count is 3, so the new one is written to row 3 and the row count
    // becomes 4.
    if (ClassRestrictionCount() > 0) {
        row = sgCondClass_All->RowCount();
        sgCondClass_All->SetRowCount(row + 1);
    }
    sgCondClass_All->SetCells(0, row, cbCondClass_Classes->Items()[index]);
    sgCondClass_All->SetObjects(0, row, ToObject(number));
    if (rbCondClass_Any->Checked()) {
        sgCondClass_All->SetCells(1, row, Tlk(67443));
        // kAnyLevel is stored instead of a number, and WriteClasses later turns it into level 1.
        sgCondClass_All->SetObjects(1, row, ToObject(kAnyLevel));
    } else {
        sgCondClass_All->SetCells(1, row, NarrowToWide(std::to_string(level)));
        sgCondClass_All->SetObjects(1, row, ToObject(level));
    }
    // Deleted only after its text and number have been copied into the grid, because index points
    // to a different entry, or to none, from here on.
    cbCondClass_Classes->Items().Delete(index);
    if (cbCondClass_Classes->Items().Count() > 0)
        cbCondClass_Classes->SetItemIndex(0);
    else
        bCondClass_Add->SetEnabled(false);
    UpdateClassCombination();
}

// The reverse of bCondClass_AddClick: the class goes back to the drop-down list and its row leaves
// the grid. The text and number are read first, since the row is overwritten further down.
void TdlgScriptWizard::bCondClass_RemoveClick(TObject*) {
    if (ClassRestrictionCount() == 0) return;
    // Row 0 is the heading, so a current row of 0 is taken as the first restriction.
    const int row = std::max(1, sgCondClass_All->Row());
    const UString text = sgCondClass_All->Cells(0, row);
    const int32_t number = FromObject(sgCondClass_All->Objects(0, row));
    // "Any" keeps its place at the head of the list; the classes go in sorted.
    int at = cbCondClass_Classes->Items().Count();
    if (number == kAnyClass) {
        at = 0;
    } else {
        // Finds the first class whose name sorts after the returning one. With Any, Cleric and
        // Wizard in the list, Fighter goes in at index 2, before Wizard. If no name sorts after
        // it, the index stays at the count and the class goes to the end.
        for (int i = 0; i < cbCondClass_Classes->Items().Count(); ++i) {
            if (FromObject(cbCondClass_Classes->Items().Objects(i)) == kAnyClass) continue;
            if (plat::rtl::AnsiCompareText(cbCondClass_Classes->Items()[i], text) > 0) {
                at = i;
                break;
            }
        }
    }
    cbCondClass_Classes->Items().InsertObject(at, text, ToObject(number));
    if (cbCondClass_Classes->ItemIndex() < 0) cbCondClass_Classes->SetItemIndex(0);
    // The last restriction is blanked instead of deleted, because the grid keeps one row under the
    // heading. The empty class text is what makes ClassRestrictionCount return 0 afterwards.
    if (ClassRestrictionCount() == 1) {
        for (int col = 0; col < 2; ++col) {
            sgCondClass_All->SetCells(col, 1, UString());
            sgCondClass_All->SetObjects(col, 1, nullptr);
        }
    } else {
        const int last = sgCondClass_All->RowCount() - 1;
        // The rows below move up by one, texts and objects together, and the surplus last row is
        // then cut off. Moving only the texts would make the script test a different class from
        // the one on display.
        for (int r = row; r < last; ++r)
            for (int col = 0; col < 2; ++col) {
                sgCondClass_All->SetCells(col, r, sgCondClass_All->Cells(col, r + 1));
                sgCondClass_All->SetObjects(col, r, sgCondClass_All->Objects(col, r + 1));
            }
        sgCondClass_All->SetRowCount(last);
    }
    UpdateClassCombination();
}

void TdlgScriptWizard::rbCondClass_LevelClick(TObject*) {
    const bool specific = rbCondClass_Specific->Checked();
    eCondClass_Level->SetEnabled(specific);
    udCondClass_Level->SetEnabled(specific);
}

// Choosing that all restrictions must hold brings up a question when many are listed. Any class is
// a condition on the total level and not a class of its own, so it is allowed for in the count.
void TdlgScriptWizard::rbCondClass_AllowOnlyClick(TObject*) {
    const int32_t count = ClassRestrictionCount();
    bool anyListed = false;
    for (int row = 1; row <= count; ++row)
        if (FromObject(sgCondClass_All->Objects(0, row)) == kAnyClass) anyListed = true;
    // Four restrictions raise the question only if Any is not among them, and five or more raise
    // it in either case. Three classes plus Any therefore pass without a question.
    if (count < 5 && !(count == 4 && !anyListed)) return;
    const CExoString question = FormatTlkString(66722);
    const CExoString caption = FormatTlkString(63391);
    if (ShowAppMessageBox(question.Text(), caption.Text(), MB_YESNO | MB_ICONQUESTION, this) == IDYES)
        sgCondClass_All->SetRowCount(4);
}

// The sender decides which page is meant, so the double-click handlers must pass one of these
// buttons. With another sender nothing moves.
void TdlgScriptWizard::bCond_ToRequiredClick(TObject* sender) {
    if (sender == bCondFeats_ToRequired) MoveSelectedItems(lbCondFeats_All, lbCondFeats_Required);
    if (sender == bCondSkills_ToRequired) MoveSelectedItems(lbCondSkills_All, lbCondSkills_Required);
}

void TdlgScriptWizard::bCond_ToAllClick(TObject* sender) {
    if (sender == bCondFeats_ToAll) MoveSelectedItems(lbCondFeats_Required, lbCondFeats_All);
    if (sender == bCondSkills_ToAll) MoveSelectedItems(lbCondSkills_Required, lbCondSkills_All);
}

void TdlgScriptWizard::bCond_ToAcceptClick(TObject* sender) {
    if (sender == bCondRace_Player_ToAccept) MoveSelectedItems(lbCondRace_Player_Reject, lbCondRace_Player_Accept);
    if (sender == bCondRace_Other_ToAccept) MoveSelectedItems(lbCondRace_Other_Reject, lbCondRace_Other_Accept);
}

void TdlgScriptWizard::bCond_ToRejectClick(TObject* sender) {
    if (sender == bCondRace_Player_ToReject) MoveSelectedItems(lbCondRace_Player_Accept, lbCondRace_Player_Reject);
    if (sender == bCondRace_Other_ToReject) MoveSelectedItems(lbCondRace_Other_Accept, lbCondRace_Other_Reject);
}

void TdlgScriptWizard::eCondItem_TagChange(TObject*) { bCondItem_Add->SetEnabled(!eCondItem_Tag->Text().empty()); }

// Stores the check as a finished script expression rather than as a skill number, for example
// "AutoDC(DC_EASY, " followed by the skill constant and ", GetPCSpeaker())". BuildConditionScript
// only has to wrap it in an if. Easy is the result whenever neither Medium nor Hard is checked.
void TdlgScriptWizard::bCondSkillCheck_AddClick(TObject*) {
    const int index = lbCondSkillcheck_All->ItemIndex();
    if (index < 0) return;
    const char* difficulty = rbCondSkillCheck_Medium->Checked() ? "DC_MEDIUM, "
                             : rbCondSkillCheck_Hard->Checked() ? "DC_HARD, "
                                                                : "DC_EASY, ";
    const std::string constant = TableConstant(skillTable, ItemNumber(lbCondSkillcheck_All, index), "Constant");
    lbCondSkillCheck_Checks->Items().Add(NarrowToWide("AutoDC(" + std::string(difficulty) + constant + ", GetPCSpeaker())"));
}

// The two random handlers keep the first number from exceeding the second: a first number of 30
// raises the minimum of the second to 30. Text that is not a whole number, such as an empty field
// during typing, leaves the limits alone.
void TdlgScriptWizard::eCondRandom_1Change(TObject*) {
    if (IsIntegerText(Narrow(eCondRandom_1->Text()))) udCondRandom_2->SetMin(udCondRandom_1->Position());
}

void TdlgScriptWizard::eCondRandom_2Change(TObject*) {
    if (IsIntegerText(Narrow(eCondRandom_2->Text()))) udCondRandom_1->SetMax(udCondRandom_2->Position());
}

// ---- The condition text -------------------------------------------------------

void TdlgScriptWizard::BuildConditionScript() {
    // Rebuilds the whole script text from the pages. Each written test returns FALSE when it fails
    // and only the end returns TRUE, so the ticked conditions must all hold. A ticked option with
    // an empty list adds nothing for classes, feats, items, skills and skill checks.
    const std::string name = GetScriptName();
    scriptText.clear();
    AppendHeader(name);
    // These two are worked out before the function is opened because the include line has to stand
    // above it. The same values guard the sections further down, so the include is written exactly
    // when an AutoDC or HasItem test follows.
    const bool checks = xbCondOptions_SkillCheck->Checked() && lbCondSkillCheck_Checks->Count() > 0;
    const bool items = xbCondOptions_Item->Checked() && lbCondItem->Count() > 0;
    if (checks || items) scriptText += "#include \"kr_i0_tool\"\n\n";
    scriptText += "int StartingConditional()\n{\n";
    if (xbCondOptions_Ability->Checked()) WriteAbilities();
    if (xbCondOptions_Class->Checked() && ClassRestrictionCount() > 0) WriteClasses();
    if (xbCondOptions_Feats->Checked() && lbCondFeats_Required->Count() > 0) {
        scriptText += "\n";
        AppendComment(10686);
        for (int i = 0; i < lbCondFeats_Required->Count(); ++i)
            scriptText += Format("\tif(!GetHasFeat(%s, GetPCSpeaker()))\n\t\treturn FALSE;\n",
                                 TableConstant(featTable, ItemNumber(lbCondFeats_Required, i), "Constant"));
    }
    if (xbCondOptions_Gender->Checked()) WriteGender();
    if (items) {
        scriptText += "\n";
        AppendComment(10613);
        // The tag is typed by the user and ends up between quotes in the script, so it goes
        // through EscapeLiteral. A raw quote in it would end the string early.
        for (int i = 0; i < lbCondItem->Count(); ++i)
            scriptText += Format("\tif(!HasItem(GetPCSpeaker(), \"%s\"))\n\t\treturn FALSE;\n",
                                 EscapeLiteral(Narrow(lbCondItem->Items()[i])));
    }
    if (xbCondOptions_LocalVariable->Checked()) WriteLocalChecks();
    if (xbCondOptions_Race->Checked()) WriteRace();
    if (xbCondOptions_Alignment->Checked()) WriteAlignment();
    if (xbCondOptions_Skills->Checked() && lbCondSkills_Required->Count() > 0) {
        scriptText += "\n";
        AppendComment(10685);
        for (int i = 0; i < lbCondSkills_Required->Count(); ++i)
            scriptText += Format("\tif(!GetHasSkill(%s, GetPCSpeaker()))\n\t\treturn FALSE;\n",
                                 TableConstant(skillTable, ItemNumber(lbCondSkills_Required, i), "Constant"));
    }
    if (checks) {
        scriptText += "\n";
        AppendComment(10710);
        // The stored text is a complete call, so it is negated as it stands and needs no table
        // lookup here.
        for (int i = 0; i < lbCondSkillCheck_Checks->Count(); ++i)
            scriptText += Format("\tif(!(%s))\n\t\treturn FALSE;\n", Narrow(lbCondSkillCheck_Checks->Items()[i]));
    }
    if (xbCondOptions_Random->Checked()) {
        scriptText += "\n";
        AppendComment(63403);
        char line[96];
        // Random(n) gives 0 to n - 1, so the first number is the count of passing results. With 25
        // and 100 the line reads Random(100) >= 25: results 0 to 24 pass, a chance of 25 in 100.
        // Equal numbers pass every time.
        std::snprintf(line, sizeof line, "\tif(Random(%d) >= %d)\n\t\treturn FALSE;\n", udCondRandom_2->Position(),
                      udCondRandom_1->Position());
        scriptText += line;
    }
    scriptText += "\n\treturn TRUE;\n}\n";
}

// Writes one test for each ticked ability by negating the comparison the user chose. With an
// operator of >= and a value of 12, the script returns FALSE unless the score is at least 12. The
// number comes from the up-down and not from the text field.
void TdlgScriptWizard::WriteAbilities() {
    for (int i = 0; i < 6; ++i) {
        if (!xbCondAbility[i]->Checked()) continue;
        char line[160];
        std::snprintf(line, sizeof line, "\tif(!(GetAbilityScore(GetPCSpeaker(), %s) %s %d))\n\t\treturn FALSE;\n",
                      kAbilityConstants[i], OperatorText(cbCondAbility_Operator[i]->ItemIndex()).c_str(),
                      static_cast<int>(udCondAbility[i]->Position()));
        scriptText += line;
    }
}

// Writes the restrictions in one of two forms. When any of them is enough, a flag named iPassed is
// set by the first match and tested at the end; otherwise each restriction that fails returns
// FALSE at once. The caller makes sure that there is at least one.
void TdlgScriptWizard::WriteClasses() {
    scriptText += "\n";
    AppendComment(10691);
    const int32_t count = ClassRestrictionCount();
    const bool any = rbCondClass_AllowAny->Checked();
    if (any) scriptText += "\tint iPassed = 0;\n";
    for (int row = 1; row <= count; ++row) {
        const int32_t number = FromObject(sgCondClass_All->Objects(0, row));
        const int32_t levelNumber = FromObject(sgCondClass_All->Objects(1, row));
        // Any level means having the class at all, which is a class level of at least 1.
        const int level = levelNumber == kAnyLevel ? 1 : levelNumber;
        // Any class has no constant to look up, so the total level from GetHitDice is tested in
        // place of the level in one class.
        const std::string subject = number == kAnyClass
                                        ? std::string("GetHitDice(GetPCSpeaker())")
                                        : "GetLevelByClass(" + TableConstant(classesTable, number, "Constant") +
                                              ", GetPCSpeaker())";
        if (any) {
            // Later rows get the extra test of iPassed, and with it one more opening bracket,
            // which the line end two statements below closes. Row 1 gives "if(X >= 3)" and row 2
            // gives "if((iPassed == 0) && (Y >= 5))".
            scriptText += row == 1 ? "\tif" : "\tif((iPassed == 0) && ";
            scriptText += "(" + subject + " >= " + std::to_string(level) + ")";
            scriptText += row == 1 ? "\n" : ")\n";
            scriptText += "\t\tiPassed = 1;\n";
        } else {
            // The comparison is turned round because this form rejects: a required level of 3 is
            // written as "< 3" followed by return FALSE.
            scriptText += "\tif(" + subject + " < " + std::to_string(level) + ")\n\t\treturn FALSE;\n";
        }
    }
    if (any) scriptText += "\tif(iPassed == 0)\n\t\treturn FALSE;\n";
}

// With no gender selected, or with all of them, there is nothing to restrict and not even the
// comment is written.
void TdlgScriptWizard::WriteGender() {
    const int count = lbCondGender->Count();
    const int selected = lbCondGender->SelCount();
    if (selected == 0 || selected == count) return;
    scriptText += "\n";
    AppendComment(10606);
    for (int i = 0; i < count; ++i) {
        const std::string constant = TableConstant(genderTable, ItemNumber(lbCondGender, i), "CONSTANT");
        // One selected gender takes a single "!=" test. With several, the unselected ones are
        // refused one by one with "==", because a row of "!=" tests would refuse everybody. With 2
        // of 5 selected, three tests are written.
        if (selected == 1 && lbCondGender->Selected(i))
            scriptText += Format("\tif(GetGender(GetPCSpeaker()) != %s)\n\t\treturn FALSE;\n", constant);
        else if (selected > 1 && !lbCondGender->Selected(i))
            scriptText += Format("\tif(GetGender(GetPCSpeaker()) == %s)\n\t\treturn FALSE;\n", constant);
    }
}

// Chooses the shorter form when exactly one race is accepted across both groups: one "!=" test
// refuses all others, including races that have no name and so appear in no list. In the other
// form a race that is not listed passes.
void TdlgScriptWizard::WriteRace() {
    const int accepted = lbCondRace_Player_Accept->Count() + lbCondRace_Other_Accept->Count();
    if (accepted == 1) {
        const bool player = lbCondRace_Player_Accept->Count() == 1;
        TListBox* list = player ? lbCondRace_Player_Accept : lbCondRace_Other_Accept;
        scriptText += "\n";
        AppendComment(player ? 10615 : 10687);
        scriptText += Format("\tif(GetRacialType(GetPCSpeaker()) != %s)\n\t\treturn FALSE;\n",
                             TableConstant(raceTable, ItemNumber(list, 0), "Constant"));
        return;
    }
    // Each list is paired with the number of its comment text, the same numbers as in the single
    // race case above. A group with nothing rejected gets neither comment nor tests.
    const std::pair<TListBox*, int32_t> groups[] = {{lbCondRace_Player_Reject, 10615},
                                                    {lbCondRace_Other_Reject, 10687}};
    for (const auto& [list, comment] : groups) {
        if (list->Count() == 0) continue;
        scriptText += "\n";
        AppendComment(comment);
        for (int i = 0; i < list->Count(); ++i)
            scriptText += Format("\tif(GetRacialType(GetPCSpeaker()) == %s)\n\t\treturn FALSE;\n",
                                 TableConstant(raceTable, ItemNumber(list, i), "Constant"));
    }
}

void TdlgScriptWizard::WriteAlignment() {
    scriptText += "\n";
    AppendComment(68790);
    struct Axis {
        TCheckBox* boxes[3];
        const char* constants[3];
        const char* function;
    };
    // The three boxes and three constants of an axis correspond by position. ALIGNMENT_NEUTRAL
    // serves both axes, and the function named in the entry decides which one is tested.
    const Axis axes[] = {
        {{xbCondAlignment_Good, xbCondAlignment_Neutral, xbCondAlignment_Evil},
         {"ALIGNMENT_GOOD", "ALIGNMENT_NEUTRAL", "ALIGNMENT_EVIL"},
         "GetAlignmentGoodEvil"},
        {{xbCondAlignment_Lawful, xbCondAlignment_Neutral2, xbCondAlignment_Chaos},
         {"ALIGNMENT_LAWFUL", "ALIGNMENT_NEUTRAL", "ALIGNMENT_CHAOTIC"},
         "GetAlignmentLawChaos"},
    };
    for (const Axis& axis : axes) {
        const int ticked = static_cast<int>(std::count_if(std::begin(axis.boxes), std::end(axis.boxes),
                                                          [](TCheckBox* box) { return box->Checked(); }));
        // No tick or three ticks leave the axis unrestricted. The axes are handled separately, so
        // when both are restricted the speaker has to satisfy both.
        if (ticked != 1 && ticked != 2) continue;
        for (int i = 0; i < 3; ++i) {
            // With one tick this keeps the ticked box and writes "!="; with two it keeps the
            // unticked box and writes "==". Good and Neutral ticked give a single test that
            // returns FALSE when GetAlignmentGoodEvil is ALIGNMENT_EVIL.
            if (axis.boxes[i]->Checked() != (ticked == 1)) continue;
            scriptText += std::string("\tif(") + axis.function + "(GetPCSpeaker()) " + (ticked == 1 ? "!=" : "==") +
                          " " + axis.constants[i] + ")\n\t\treturn FALSE;\n";
        }
    }
}
