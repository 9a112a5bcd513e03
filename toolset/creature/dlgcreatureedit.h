// "Creature Editor": the properties dialog of one creature: a blueprint of the palette, a copy
// of one, a placed creature, a placed creature to be saved as a new blueprint, or a blueprint
// handed in by its caller. The values live in the form model (creatureform.h); this window shows
// them and feeds the designer's edits back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "creature/creatureform.h"
#include "item/colorpicker.h"
#include "item/itemdialoghost.h"
#include "plat/rtl/strings.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/grids.h"
#include "plat/ui/listview.h"
#include "plat/ui/stdctrls.h"

namespace plat::gl { class Context; }
class DialogHost;
class TdlgPaletteChooser;
class TGITFile;
class TKRCreatureInstance;
class TKRCreatureTemplate;
class TKRItemInstance;
class TKRTLocEdit;
class TVeyraPanel;
struct Gob;

// The dialog gives the idle handler back to itself after an inventory editor closed
// (PreviewIdleOwner) and takes the colour picker's picks (TColorPickerOwner).
class TdlgCreatureEdit : public plat::ui::TForm, public PreviewIdleOwner, public TColorPickerOwner {
    PLAT_CLASS(TdlgCreatureEdit, plat::ui::TForm)
public:
    static constexpr uint32_t kRefusalCaption = 63838;
    static constexpr uint32_t kSafeNameText = 67085;
    static constexpr uint32_t kNameTakenText = 67071;
    static constexpr uint32_t kEmptyClass2Caption = 7561;
    static constexpr uint32_t kEmptyClass3Caption = 7562;

    // `shareContext`: the GL context of the caller's 3-D view, or null. `instance` stays the
    // caller's.
    TdlgCreatureEdit(plat::rtl::TComponent* owner, bool instanceMode, bool resRefEditable,
                     plat::gl::Context* shareContext, TKRCreatureInstance* instance);
    ~TdlgCreatureEdit() override;

    // --- the callers' set-up ---
    void SetInstanceMode(bool instanceMode);
    bool CheckResRef(const CResRef& resRef, bool existing);
    void AllowResRefEdit(bool allow);
    void SetFolder(const CExoString& folder);
    // The instance file whose creatures "Update instances in current area" changes; null takes
    // the main window's open area when the button is pressed.
    void SetArea(TGITFile* area) { FArea = area; }
    void SetPaletteCategory(uint8_t id);
    // Null detaches a handed-in blueprint (the caller keeps it); a second one is ignored.
    void EditObject(TKRCreatureTemplate* blueprint);
    bool InstancesUpdated() const { return FInstancesUpdated; }
    // Copies the form into the blueprint and, unless writing is off, writes its file.
    bool SaveBlueprint(TKRCreatureTemplate* blueprint);
    void StartIdleAnimation();
    void SetWriteFile(bool write) { Form.FWriteFile = write; }

    // --- results ---
    const CResRef& ResRef() const { return Form.FResRef; }
    uint8_t PaletteCategory() const { return Form.FPaletteCategory; }
    const CExoLocString& FirstName() const { return Form.FirstName; }
    TKRCreatureTemplate* SavedTemplate() const { return FSavedTemplate.get(); }

    TCreatureForm Form;

    // --- handlers ---
    void FormShow(plat::rtl::TObject* sender);
    void FormPaint(plat::rtl::TObject* sender);
    void FormClose(plat::rtl::TObject* sender, plat::ui::TCloseAction& action);
    void bOKClick(plat::rtl::TObject* sender);
    void bCancelClick(plat::rtl::TObject* sender);
    void eResRefExit(plat::rtl::TObject* sender);
    void eResRefChange(plat::rtl::TObject* sender);
    void eTagChange(plat::rtl::TObject* sender);
    void bRandomNameClick(plat::rtl::TObject* sender);
    void bRandomLastNameClick(plat::rtl::TObject* sender);
    void bUniqueTagClick(plat::rtl::TObject* sender);
    void bPaletteCategoryClick(plat::rtl::TObject* sender);
    void bEditSoundSetClick(plat::rtl::TObject* sender);
    void bVariablesClick(plat::rtl::TObject* sender);
    void bUpdateInstancesInAreaClick(plat::rtl::TObject* sender);
    void xbLootableClick(plat::rtl::TObject* sender);
    void eDecayTimeExit(plat::rtl::TObject* sender);
    void cbFactionChange(plat::rtl::TObject* sender);
    void pcPropertiesChange(plat::rtl::TObject* sender);
    void sgSkillsSelectCell(plat::rtl::TObject* sender, int col, int row, bool& canSelect);
    void sgSkillsSetEditText(plat::rtl::TObject* sender, int col, int row, const plat::ui::UString& value);
    void sgSkillsGetEditMask(plat::rtl::TObject* sender, int col, int row, plat::ui::UString& value);
    void sgSkillsExit(plat::rtl::TObject* sender);
    void CommitSkillCell();

    // Shows the form model's lists, numbers, switches and derived values in the controls.
    void ShowForm();
    // Shows its free texts (names, tag, resref, scripts, comments): on loading only, so that an
    // edit elsewhere never replaces what the designer is typing.
    void ShowTexts();

    plat::ui::TPageControl* pcProperties;
    plat::ui::TTabSheet *tsBasic, *tsStatistics, *tsAppearance, *tsClasses, *tsSkills, *tsScripts, *tsAdvanced,
        *tsFeats1, *tsSpells2, *tsSpecialAbilities2, *tsTemplate, *tsComments;
    TVeyraPanel* vpCreature;
    plat::ui::TPanel* Panel1;
    plat::ui::TButton *bInventory, *bOK, *bCancel;

    // Basic
    plat::ui::TGroupBox *gbProfile, *gbPortrait, *gbConversation;
    plat::ui::TLabel *lFirstName, *lLastName, *lRace, *lAppearance, *lPhenotype, *lGender, *lDescription, *lTag,
        *lCRBasic, *lPaletteCategory;
    plat::ui::TEdit *eFirstName, *eLastName, *eTag, *eCRBasic, *ePaletteCategory, *ePortrait;
    plat::ui::TMemo* eDescription;
    plat::ui::TButton *bLocFirstName, *bLocLastName, *bLocDescription, *bRandomName, *bRandomLastName, *bUniqueTag,
        *bPaletteCategory, *bPortrait, *bBrowseConversation, *sbEditConversation;
    plat::ui::TComboBox *cbRace, *cbAppearance, *cbPhenotype, *cbGenders, *cbConversation;
    plat::ui::TImage* imgPortrait;
    plat::ui::TCheckBox* xbNoInterrupt;

    // Statistics
    plat::ui::TGroupBox *gbAbilityScores, *gbAC, *gbSaves, *gbHP, *gbMovementRate;
    plat::ui::TEdit* eAbility[TCreatureForm::kAbilityCount];
    plat::ui::TUpDown* udAbility[TCreatureForm::kAbilityCount];
    plat::ui::TEdit *eRacialMod[TCreatureForm::kAbilityCount], *eAbilityTotal[TCreatureForm::kAbilityCount],
        *eAbilityBonus[TCreatureForm::kAbilityCount];
    plat::ui::TEdit *eNaturalAC, *eACBase, *eACBonus, *eACSize, *eACTotal;
    plat::ui::TUpDown* udNaturalAC;
    plat::ui::TEdit *eSaveBase[TCreatureForm::kSaveCount], *eSaveModifier[TCreatureForm::kSaveCount],
        *eSaveBonus[TCreatureForm::kSaveCount], *eSaveTotal[TCreatureForm::kSaveCount];
    plat::ui::TUpDown* udSaveBonus[TCreatureForm::kSaveCount];
    plat::ui::TEdit *eHitPoints, *eHPBonus, *eHPTotal;
    plat::ui::TUpDown* udHitPoints;
    plat::ui::TComboBox* cbMovementRate;

    // Classes
    plat::ui::TGroupBox *gbClasses, *gbAlignment;
    plat::ui::TComboBox* cbClass[TCreatureForm::kClassSlots];
    plat::ui::TEdit* eClassLevel[TCreatureForm::kClassSlots];
    plat::ui::TUpDown* udClassLevel[TCreatureForm::kClassSlots];
    plat::ui::TComboBox *cbStartingPackage, *cbAlignment;
    plat::ui::TLabel *lStartingPackage, *lAlignment;
    plat::ui::TButton* bCreatureLevelupWizard;

    // Skills
    plat::ui::TStringGrid* sgSkills;

    // Scripts
    plat::ui::TGroupBox* gbScripts;
    plat::ui::TComboBox* cbScript[TCreatureForm::kScriptCount];
    plat::ui::TButton* sbBrowse[TCreatureForm::kScriptCount];
    plat::ui::TButton* sbEdit[TCreatureForm::kScriptCount];
    plat::ui::TButton *bLoadScriptSet, *bSaveScriptSet;

    // Template (its tab hidden)
    plat::ui::TLabel* lTemplateInstructions;
    plat::ui::TListBox* lbTemplates;
    plat::ui::TButton *bApplySelectedTemplates, *bCancelTemplates;

    // Advanced
    plat::ui::TLabel *lResRef, *lTreasurePile, *lDecayTime;
    plat::ui::TEdit *eResRef, *eDecayTime, *eCRAdjustment, *eCRCalculated, *eChallengeRating, *eSubRace, *eDeity,
        *eSoundSet;
    plat::ui::TUpDown *udDecayTime, *udCRAdjustment;
    plat::ui::TGroupBox *gbInterface, *gbFaction, *gbCR, *gbSpecial, *gbSound, *gbPerception;
    plat::ui::TComboBox *cbTreasurePile, *cbFaction, *cbPerceptionRange;
    plat::ui::TCheckBox *xbLootable, *cbDisarmable, *xbPlot, *xbNoPermanentDeath, *xbImmortal;
    plat::ui::TButton *bEditSoundSet, *bUpdateInstancesInArea, *bVariables, *sbFactionEditor, *bChooseTemplates;

    // Comments
    plat::ui::TMemo* mComments;

    TdlgPaletteChooser* PaletteChooser = nullptr;  // owned as a component of the dialog

    // --- the 3-D preview (dlgcreaturepreview.cpp) ---
    // Deletes and rebuilds the creature's objects; resetCamera re-frames the camera, otherwise
    // the creature keeps the place and turn the designer gave it.
    void BuildPreviewModel(bool resetCamera);
    void AttachTail();
    void AttachWings();
    void AttachWeapons();
    // The single changes of the Appearance page, on the living model.
    void ChangeHead(uint8_t head);
    void SetBodyPart(int index, uint8_t number);
    void UpdateBodyPartModel(int index, uint8_t oldNumber);
    void ChangeTail(uint32_t row);
    void ChangeWings(uint32_t row);

    // --- the Appearance page and the panel's mouse (dlgcreatureappearance.cpp) ---
    void EnableAppearanceControls(bool partBased);
    void FillBodyPartLists();
    void FillHeadList();
    void FillBodyPartList(int index, plat::ui::TComboBox* combo);
    void FillTailList();
    void FillWingList();
    void cbAppearanceChange(plat::rtl::TObject* sender);
    void cbPhenotypeChange(plat::rtl::TObject* sender);
    void cbGendersChange(plat::rtl::TObject* sender);
    void cbHeadChange(plat::rtl::TObject* sender);
    void cbBodyPartChange(plat::ui::TComboBox* combo);
    void cbWingsChange(plat::rtl::TObject* sender);
    void cbTailChange(plat::rtl::TObject* sender);
    void vpCreatureMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                             int x, int y);
    void vpCreatureMouseMove(plat::rtl::TObject* sender, plat::ui::TShiftState shift, int x, int y);
    void vpCreatureMouseUp(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                           int x, int y);
    void vpCreatureMouseWheelDown(plat::rtl::TObject* sender, plat::ui::TShiftState shift, plat::ui::TPoint at,
                                  bool& handled);
    void vpCreatureMouseWheelUp(plat::rtl::TObject* sender, plat::ui::TShiftState shift, plat::ui::TPoint at,
                                bool& handled);

    // Appearance
    plat::ui::TComboBox *cbHead, *cbNeck, *cbTorso, *cbPelvis, *cbBicepRight, *cbBicepLeft, *cbForearmRight,
        *cbForearmLeft, *cbHandRight, *cbHandLeft, *cbThighRight, *cbThighLeft, *cbShinRight, *cbShinLeft,
        *cbFootRight, *cbFootLeft, *cbWings, *cbTail;
    plat::ui::TLabel *lHead, *lNeck, *lTorso, *lPelvis, *lRightBicep, *lLeftBicep, *lRightForearm, *lLeftForearm,
        *lRightHand, *lLeftHand, *lRightThigh, *lLeftThigh, *lRightShin, *lLeftShin, *lRightFoot, *lLeftFoot,
        *lWings, *lTail;
    plat::ui::TButton* bColor;

    // The preview's engine objects (see BuildPreviewModel for who owns which).
    Gob* FCreatureObject = nullptr;
    Gob* FHelmetObject = nullptr;
    Gob* FRobeObject = nullptr;
    Gob* FWingsObject = nullptr;
    Gob* FTailObject = nullptr;
    Gob* FRightHandObject = nullptr;
    Gob* FLeftHandObject = nullptr;
    std::vector<Gob*> FPreviewObjects;  // not owned: the objects that idle, the creature first
    uint16_t FPreviousAppearance = 0;
    static constexpr unsigned kPanBit = 1, kRotateBit = 2;
    unsigned FDragFlags = 0;
    float FDragAnchor[2] = {0.0f, 0.0f};  // x and z on the plane y = 0

private:
    void BuildAppearancePage();
    void BindPreviewEvents();
    // The Appearance page after a load: its controls enabled by the appearance, its lists filled.
    void ShowAppearancePage();
    void DestroyPreview();
    // The body-part boxes in the order of their body-part index table.
    std::vector<std::pair<int, plat::ui::TComboBox*>> BodyPartBoxes() const;
    // Objects the current full rebuild attached again; the rest of an earlier build goes.
    unsigned FAttachedThisBuild = 0;
    static constexpr unsigned kWingsAttached = 1, kTailAttached = 2, kWeaponsAttached = 4;
    Gob* FCloakObject = nullptr;  // dies with the creature; kept to delete it first
    Gob* MakePreviewObject(const CExoString& model);

public:
    // --- the Feats, Spells and Special Abilities pages (dlgcreaturepages.cpp) ---
    static constexpr uint32_t kCategoryRefusal = 67083;
    // Class slot 1 to 3 against its class tables; false keeps the dialog open.
    bool CheckClassSpells(int slot);
    // The help window with the StrRef's text, shown when hidden.
    void ShowContextHelp(int32_t strRef);
    void ShowFeatSpellPages();
    void ShowFeatTable();
    void ShowClassRadios();
    void ShowSpellsPage();
    void ShowSpellList();
    void ShowSpecialAbilityTable();
    void SpellsPageActivated();
    void cbFeatsFilterChange(plat::rtl::TObject* sender);
    void sgFeatsTableSelectCell(plat::rtl::TObject* sender, int col, int row, bool& canSelect);
    void sgFeatsTableCheckCell(plat::rtl::TObject* sender, int col, int row, bool& allow);
    void rbClassClick(plat::rtl::TObject* sender);
    void cbSpellLevelsChange(plat::rtl::TObject* sender);
    void cbMetamagicChange(plat::rtl::TObject* sender);
    void lvSpellTableEdited(plat::rtl::TObject* sender, plat::ui::TListItem* item, plat::ui::UString& text);
    void bClearSpellListClick(plat::rtl::TObject* sender);
    void bSaveSpellSetClick(plat::rtl::TObject* sender);
    void bLoadSpellSetClick(plat::rtl::TObject* sender);
    void sgSpecialAbilitiesTableSelectCell(plat::rtl::TObject* sender, int col, int row, bool& canSelect);
    void sgSpecialAbilitiesTableDrawCell(plat::rtl::TObject* sender, int col, int row, plat::ui::TRect rect,
                                         plat::ui::TGridDrawState state);
    void CommitSpecialAbilityCell();
    // The index in the Spells page's items of a list view item; -1 for none.
    int SpellItemIndex(plat::ui::TListItem* item) const;

    // Feats
    plat::ui::TLabel* lFeatsFilter;
    plat::ui::TComboBox* cbFeatsFilter;
    plat::ui::TStringGrid* sgFeatsTable;
    plat::ui::TGroupBox* gbFeatSummary;
    plat::ui::TMemo* meFeatsSummary;
    plat::ui::TButton* bFeatsHelp;
    // Spells
    plat::ui::TGroupBox *gbClass, *gbSummary;
    plat::ui::TRadioButton* rbClass[TCreatureForm::kClassSlots];
    plat::ui::TLabel *lSpellLevel, *lMetamagic;
    plat::ui::TComboBox *cbSpellLevels, *cbMetamagic;
    plat::ui::TListView* lvSpellTable;
    plat::ui::TMemo* meSummary;
    plat::ui::TButton *bClearSpellList, *bSaveSpellSet, *bLoadSpellSet, *bSpellsHelp;
    // Special abilities
    plat::ui::TLabel* lFilter;
    plat::ui::TComboBox* cbSpecialAbilitiesFilter;
    plat::ui::TStringGrid* sgSpecialAbilitiesTable;
    plat::ui::TGroupBox* gbSpecialAbilitiesSummary;
    plat::ui::TMemo* meSpecialAbilitiesSummary;
    plat::ui::TButton* bSpecialAbilitiesHelp;

public:
    // --- the services that reach outside the dialog (dlgcreaturescripts.cpp,
    // dlgcreatureinventory.cpp, dlgcreaturetemplate.cpp) ---
    static constexpr uint16_t kScriptType = 2009;
    static constexpr uint16_t kConversationType = 2029;
    static constexpr uint32_t kInventoryWarningText = 67646;
    static constexpr uint32_t kWarningCaption = 63840;
    static constexpr uint32_t kTemplateFailedText = 67089;
    // The index of the script box of a browse or edit button, or of the box itself; -1 for none.
    int ScriptBoxOf(plat::rtl::TObject* control) const;
    // Every script box whose list is filled takes the names; texts stay.
    void RefreshScriptLists(const plat::rtl::TStrings& names);
    // The module's scripts listed again (after a rescan) and handed to RefreshScriptLists.
    void RelistScripts();
    // Script sets: false when the file could not be read.
    bool LoadScriptSet(const std::string& fileName);
    void SaveScriptSet(const std::string& fileName);
    void ApplyPreviewColors();
    void SetPartColor(int channel, uint8_t value);
    void ApplySelectedTemplate();
    // Rebuilds cbFaction from the module's faction file, selecting FFactionId again.
    void RefillFactions();

    void cbOnScriptEnter(plat::rtl::TObject* sender);
    void cbOnScriptChange(plat::rtl::TObject* sender);
    void sbBrowseClick(plat::rtl::TObject* sender);
    void sbEditClick(plat::rtl::TObject* sender);
    void bLoadScriptSetClick(plat::rtl::TObject* sender);
    void bSaveScriptSetClick(plat::rtl::TObject* sender);
    void bBrowseConversationClick(plat::rtl::TObject* sender);
    void sbEditConversationClick(plat::rtl::TObject* sender);
    void sbFactionEditorClick(plat::rtl::TObject* sender);
    void bPortraitClick(plat::rtl::TObject* sender);
    void bInventoryClick(plat::rtl::TObject* sender);
    void bColorClick(plat::rtl::TObject* sender);
    void bChooseTemplatesClick(plat::rtl::TObject* sender);
    void bApplySelectedTemplatesClick(plat::rtl::TObject* sender);
    void lbTemplatesDblClick(plat::rtl::TObject* sender);
    void bCancelTemplatesClick(plat::rtl::TObject* sender);
    void bCreatureLevelupWizardClick(plat::rtl::TObject* sender);

    // PreviewIdleOwner and TColorPickerOwner.
    void RestartPreviewIdle() override { StartIdleAnimation(); }
    void OnColorPicked(int slot, uint8_t color) override { SetPartColor(slot, color); }

private:
    // The resource browser bound to the box, and the script editor on its script.
    void BrowseScript(plat::ui::TComboBox* box);
    void EditScriptInBox(plat::ui::TComboBox* box);
    void BrowseConversation();
    // The main window, whose contents pane lists the module's conversations; null without one.
    static DialogHost* MainWindowHost();
    void Setup(bool instanceMode, bool resRefEditable);
    void BuildControls();
    void BindEvents();
    void LocalizeDialog();
    void ShowList(plat::ui::TComboBox* box, const CreatureFormList& list);
    // The number an edit shows after the up-down or the form set it.
    void ShowNumber(plat::ui::TEdit* edit, plat::ui::TUpDown* upDown, int value);
    void ReadTexts();
    void LoadForm(const TKRCreature& data);
    void ShowPortrait();
    void SaveInstance();
    bool SaveNewBlueprint();
    int Ask(uint32_t text, unsigned flags);
    void BuildFeatSpellPages();
    void BindFeatSpellPageEvents();
    void BuildServiceControls();
    void BindServiceEvents();
    // The Template page away and the Advanced page shown.
    void LeaveTemplatePage();
    // The form loaded from a creature a service changed, keeping the resref being edited.
    void ReloadForm(const TKRCreature& data);

    TKRCreatureInstance* FInstance = nullptr;  // the caller's
    TGITFile* FArea = nullptr;                 // not owned
    bool FObjectSupplied = false;
    bool FInstancesUpdated = false;
    bool FLoadedTemplateOwned = true;
    std::unique_ptr<TKRCreatureTemplate> FLoadedTemplate;
    std::unique_ptr<TKRCreatureTemplate> FSavedTemplate;
    std::unique_ptr<TKRTLocEdit> FirstNameEdit, LastNameEdit, DescriptionEdit;
    bool Showing = false;  // ShowForm is writing the controls
    bool FApplyingColors = false;  // SetPartColor is drawing; a pick meanwhile waits for it
    bool FColorsPending = false;
    int EditedSkillRow = 1;
};
