// The script wizard: writes a simple condition or action script from ticked choices, one
// page per choice, saves it as a source file in the module's work folder and compiles it.
// Callers construct it, call SetDirectory and SetScriptKind, show it modally and, on OK, read
// GetScriptName and GetStartEditor; the wizard never opens the script editor itself.
#pragma once
#include <cstdint>
#include <string>

#include "exobase/exostring.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/grids.h"
#include "plat/ui/stdctrls.h"

class C2DA;

class TdlgScriptWizard : public plat::ui::TForm {
    PLAT_CLASS(TdlgScriptWizard, plat::ui::TForm)
public:
    explicit TdlgScriptWizard(plat::rtl::TComponent* owner);

    // The folder (Windows form) that receives the source file; without one, the folder of
    // the "WORKTEMP" alias.
    void SetDirectory(const std::string& directory);
    // 0 condition, 1 action: selects the kind and presses Next; other values do nothing.
    void SetScriptKind(int32_t kind);
    std::string GetScriptName() const;
    bool GetStartEditor() const;

    // The page indices of pcSteps.
    enum Page : int32_t {
        kType = 0, kCondOptions, kCondAbilities, kCondClass, kCondFeats, kCondGender, kCondItem, kCondLocal,
        kCondRace, kCondSkill, kCondSkillCheck, kActionReward, kActionLocal, kDone, kActionOptions,
        kActionActions, kCondRandom, kActionTake, kCondAlignment, kPageCount
    };
    int32_t CurrentPage() const { return pcSteps->ActivePageIndex(); }
    int32_t NextPageIndex(int32_t page);
    int32_t PrevPageIndex(int32_t page);

    // The script texts the current page state gives (without writing anything).
    void BuildConditionScript();
    void BuildActionScript();
    const std::string& ScriptText() const { return scriptText; }

    // Shared checks of typed values.
    static bool StartsWithLetter(const std::string& text);
    static bool IsIntegerText(const std::string& text);
    static bool IsFloatText(const std::string& text);
    // The operator at a position of an operator list: "==", "!=", "<", ">", else "".
    static std::string OperatorText(int32_t index);
    // The text inside a string literal of the script: backslashes and double quotes escaped.
    static std::string EscapeLiteral(const std::string& text);
    // True when the text may stand inside a string literal of the script: no control
    // character, and short enough for the compiler's longest literal once escaped.
    static bool IsLiteralText(const std::string& text);
    static constexpr size_t kMaxLiteralText = 255;

    // Event handlers.
    void actNextStepExecute(plat::rtl::TObject* sender);
    void actPrevStepExecute(plat::rtl::TObject* sender);
    void actFinishExecute(plat::rtl::TObject* sender);
    void actEnableNextButtonExecute(plat::rtl::TObject* sender);
    void eDone_ScriptNameChange(plat::rtl::TObject* sender);
    void eNumberOnlyChange(plat::rtl::TObject* sender);
    void bRemoveFromListBoxClick(plat::rtl::TObject* sender);
    void lbClick(plat::rtl::TObject* sender);
    void bListBox_AddClick(plat::rtl::TObject* sender);
    // Condition pages.
    void xbCondAbility_Click(plat::rtl::TObject* sender);
    void eCondAbilityIntValueExit(plat::rtl::TObject* sender);
    void bCondClass_AddClick(plat::rtl::TObject* sender);
    void bCondClass_RemoveClick(plat::rtl::TObject* sender);
    void rbCondClass_LevelClick(plat::rtl::TObject* sender);
    void rbCondClass_AllowOnlyClick(plat::rtl::TObject* sender);
    void bCond_ToRequiredClick(plat::rtl::TObject* sender);
    void bCond_ToAllClick(plat::rtl::TObject* sender);
    void bCond_ToAcceptClick(plat::rtl::TObject* sender);
    void bCond_ToRejectClick(plat::rtl::TObject* sender);
    void eCondItem_TagChange(plat::rtl::TObject* sender);
    void bCondSkillCheck_AddClick(plat::rtl::TObject* sender);
    void eCondRandom_1Change(plat::rtl::TObject* sender);
    void eCondRandom_2Change(plat::rtl::TObject* sender);
    void cbCondLocal_LHandTypeChange(plat::rtl::TObject* sender);
    void eCondLocal_Change(plat::rtl::TObject* sender);
    void bCondLocal_AddClick(plat::rtl::TObject* sender);
    // Action pages.
    void eActionRewards_ItemChange(plat::rtl::TObject* sender);
    void bAction_ItemsClick(plat::rtl::TObject* sender);
    void bActionRewards_AddClick(plat::rtl::TObject* sender);
    void eActionTake_ItemChange(plat::rtl::TObject* sender);
    void actActionActionButtonPressExecute(plat::rtl::TObject* sender);
    void tbActionActions_ModFactionChange(plat::rtl::TObject* sender);
    void cbActionLocal_LHandTypeChange(plat::rtl::TObject* sender);
    void eActionLocalChange(plat::rtl::TObject* sender);
    void bActionLocal_AddClick(plat::rtl::TObject* sender);

    // Outside the pages.
    plat::ui::TPageControl* pcSteps;
    plat::ui::TTabSheet* Pages[kPageCount];
    plat::ui::TButton *bBack, *bNext, *bFinish, *bCancel, *bHelp;
    plat::ui::TActionList* alSteps;
    plat::ui::TAction *actPrevStep, *actNextStep, *actFinish;
    // Type and name pages.
    plat::ui::TLabel* lScriptType;
    plat::ui::TRadioButton *rbConditionScript, *rbActionScript;
    plat::ui::TLabel *lDoneTitle, *lDone_EnterName;
    plat::ui::TEdit* eDone_ScriptName;
    plat::ui::TCheckBox* xbDone_StartEditor;

    // Condition options.
    plat::ui::TLabel* lCondOptionsTitle;
    plat::ui::TCheckBox *xbCondOptions_Ability, *xbCondOptions_Class, *xbCondOptions_Gender, *xbCondOptions_Race,
        *xbCondOptions_Feats, *xbCondOptions_Skills, *xbCondOptions_SkillCheck, *xbCondOptions_Item,
        *xbCondOptions_LocalVariable, *xbCondOptions_Random, *xbCondOptions_Alignment;
    // Abilities, in the order strength, dexterity, constitution, intelligence, wisdom, charisma.
    plat::ui::TCheckBox* xbCondAbility[6];
    plat::ui::TComboBox* cbCondAbility_Operator[6];
    plat::ui::TEdit* eCondAbility_Value[6];
    plat::ui::TUpDown* udCondAbility[6];
    // Class.
    plat::ui::TComboBox* cbCondClass_Classes;
    plat::ui::TButton *bCondClass_Add, *bCondClass_Remove;
    plat::ui::TStringGrid* sgCondClass_All;
    plat::ui::TRadioButton *rbCondClass_Any, *rbCondClass_Specific, *rbCondClass_AllowAny, *rbCondClass_AllowOnly;
    plat::ui::TEdit* eCondClass_Level;
    plat::ui::TUpDown* udCondClass_Level;
    // Feats and skills.
    plat::ui::TListBox *lbCondFeats_All, *lbCondFeats_Required, *lbCondSkills_All, *lbCondSkills_Required;
    plat::ui::TButton *bCondFeats_ToRequired, *bCondFeats_ToAll, *bCondSkills_ToRequired, *bCondSkills_ToAll;
    // Gender and items.
    plat::ui::TListBox *lbCondGender, *lbCondItem;
    plat::ui::TEdit* eCondItem_Tag;
    plat::ui::TButton *bCondItem_Add, *bCondItem_Remove;
    // Local variables of a condition.
    plat::ui::TComboBox *cbCondLocal_LHandType, *cbCondLocal_Operator, *cbCondLocal_RHandType;
    plat::ui::TEdit *eCondLocal_LHand, *eCondLocal_RHand;
    plat::ui::TButton *bCondLocal_Add, *bCondLocal_Remove;
    plat::ui::TListBox* lbCondLocal;
    // Race.
    plat::ui::TGroupBox *gbCondRace_Accepted, *gbCondRace_Rejected;
    plat::ui::TListBox *lbCondRace_Player_Accept, *lbCondRace_Other_Accept, *lbCondRace_Player_Reject,
        *lbCondRace_Other_Reject;
    plat::ui::TButton *bCondRace_Player_ToAccept, *bCondRace_Other_ToAccept, *bCondRace_Player_ToReject,
        *bCondRace_Other_ToReject;
    // Skill checks.
    plat::ui::TListBox *lbCondSkillcheck_All, *lbCondSkillCheck_Checks;
    plat::ui::TRadioButton *rbCondSkillCheck_Easy, *rbCondSkillCheck_Medium, *rbCondSkillCheck_Hard;
    plat::ui::TButton *bCondSkillCheck_Add, *bCondSkillCheck_Remove;
    // Random.
    plat::ui::TEdit *eCondRandom_1, *eCondRandom_2;
    plat::ui::TUpDown *udCondRandom_1, *udCondRandom_2;
    // Alignment.
    plat::ui::TCheckBox *xbCondAlignment_Good, *xbCondAlignment_Neutral, *xbCondAlignment_Evil,
        *xbCondAlignment_Lawful, *xbCondAlignment_Neutral2, *xbCondAlignment_Chaos;

    // Action options.
    plat::ui::TCheckBox *xbActionOptions_Rewards, *xbActionOptions_Take, *xbActionOptions_Variables,
        *xbActionOptions_Actions;
    // Rewards.
    plat::ui::TEdit *eActionRewards_Gold, *eActionRewards_XP, *eActionRewards_Item;
    plat::ui::TCheckBox *xbActionRewards_GoldParty, *xbActionRewards_XPParty;
    plat::ui::TButton *bActionRewards_Items, *bActionRewards_Add, *bActionRewards_Remove;
    plat::ui::TListBox* lbActionRewards;
    // Take.
    plat::ui::TEdit *eActionTake_Gold, *eActionTake_XP, *eActionTake_Item;
    plat::ui::TRadioButton *rbActionTake_GoldDestroy, *rbActionTake_GoldKeep, *rbActionTake_ItemDestroy,
        *rbActionTake_ItemKeep;
    plat::ui::TButton *bActionTake_Add, *bActionTake_Remove;
    plat::ui::TListBox* lbActionTake_Item;
    // Local variables of an action.
    plat::ui::TComboBox *cbActionLocal_LHandType, *cbActionLocal_RHandType;
    plat::ui::TEdit *eActionLocal_Name, *eActionLocal_Value;
    plat::ui::TButton *bActionLocal_Add, *bActionLocal_Remove;
    plat::ui::TListBox* lbActionLocal;
    // Actions.
    plat::ui::TRadioButton *rbActionActions_NoAction, *rbActionActions_Attack, *rbActionActions_OpenStore;
    plat::ui::TLabel *lActionActions_StoreTag, *lActionActions_ModFaction, *lActionActions_BottomRange,
        *lActionActions_MidRange, *lActionActions_TopRange;
    plat::ui::TEdit *eActionActions_StoreTag, *eActionActions_ModFaction;
    plat::ui::TCheckBox* xbActionActions_UseAppraise;
    plat::ui::TTrackBar* tbActionActions_ModFaction;

private:
    void BuildDesign();
    void BuildConditionPages();
    void BuildActionPages();
    void BuildLocalPages();
    void ShowPage(int32_t page);
    void RunNameFilter();

    // Page set-up, once per kind.
    void SetUpConditionPages();
    void SetUpActionPages();
    void FillAbilityOperators();
    void FillClassList();
    void FillFeatLists();
    void FillSkillLists();
    void FillGenderList();
    void FillRaceLists();
    void FillSkillCheckList();
    void AddFeatRow(int32_t row);
    void AddSkillRow(int32_t row, plat::ui::TListBox* available, plat::ui::TListBox* other);
    void ResetConditionLocalPage();
    void ResetActionLocalPage();
    void ResetRewardsPage();
    void ResetTakePage();
    void ResetActionsPage();
    void UpdateClassCombination();
    int32_t ClassRestrictionCount() const;

    // Shared operations.
    void MoveSelectedItems(plat::ui::TListBox* from, plat::ui::TListBox* to);
    void DeleteSelectedItems(plat::ui::TListBox* list);
    void FillOperatorList(plat::ui::TComboBox* list, bool numeric);
    void AppendComment(int32_t strRef);
    void AppendHeader(const std::string& name);
    // Message 10523 or 10524 with the focus put back into the box.
    void Refuse(int32_t strRef, plat::ui::TWinControl* focus);
    // False (after the refusal) when the typed text holds a control character.
    bool AcceptLiteralText(const std::string& text, plat::ui::TWinControl* box);

    // The blocks of the script texts.
    void WriteAbilities();
    void WriteClasses();
    void WriteGender();
    void WriteRace();
    void WriteAlignment();
    void WriteLocalChecks();
    void WriteRewards();
    void WriteTakes();
    void WriteLocalAssignments();
    void WriteActions();
    // The constant-column text of a table row ("" when missing).
    std::string TableConstant(const C2DA* table, int32_t row, const char* column) const;

    // Finish's steps after the text is built: false keeps the wizard open.
    bool WriteScriptFile(const std::string& name);
    void CompileWrittenScript(const std::string& name);

    bool conditionPagesPending = true;
    bool actionPagesPending = true;
    const C2DA* classesTable = nullptr;  // borrowed from the rule-table cache; null without one
    const C2DA* featTable = nullptr;
    const C2DA* genderTable = nullptr;
    const C2DA* raceTable = nullptr;
    const C2DA* skillTable = nullptr;
    std::string scriptText;
    std::string directory;
    bool updatingText = false;  // a filter's own replacement of a box text is under way
};
