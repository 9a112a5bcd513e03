// "Item Editor": the modal form in which the designer edits one item: a blueprint of the module,
// a copy of one under a new name, a new blueprint of a base item, a placed item (in an area or
// an inventory), a placed item saved as a blueprint, or a blueprint lent by the caller. The form
// works on its own copies; OK writes a UTI file into the work folder or the placed item.
//
// Set-up calls made before ShowModal decide what is shown; nothing is loaded before the form is
// shown. The rules (resref check, the save checks, the new-item defaults, the property labels
// and counts, the displayed cost) run on a constructed form without showing it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "item/colorpicker.h"
#include "item/itemdialoghost.h"
#include "objects/item.h"
#include "objects/objectdata.h"
#include "plat/rtl/streams.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"
#include "veymath/vector.h"

class C2DA;
class CKRBaseItem;
class ItemPropertiesArray;
struct Gob;
namespace plat::rtl { class TMemoryStream; }
namespace plat::ui { class TImageList; class TListView; }
class TdlgPaletteChooser;
class TGITFile;
class TKRContainer;
class TKRItemInstance;
class TKRItemTemplate;
class TKRScriptVariableTable;
class TKRTLocEdit;
class TVeyraPanel;

// One choice of the available-properties tree.
struct ItemPropertyChoice {
    uint16_t Property = 0;
    uint16_t Subtype = 0;
    uint8_t CostTable = 0;
};

class TdlgItemEdit : public plat::ui::TForm, public TColorPickerOwner, public PreviewIdleOwner {
    PLAT_CLASS(TdlgItemEdit, plat::ui::TForm)
public:
    static constexpr int32_t kResTypeUti = 2025;
    static constexpr int32_t kResTypeBti = 2024;
    static constexpr uint8_t kNoCategory = 255;
    static constexpr int kMaxProperties = 255;
    static constexpr int kMaxCastSpells = 8;
    // Base item rows with rules of their own.
    static constexpr int32_t kPotionBaseItem = 49;
    static constexpr int32_t kSpellBookBaseItem = 54;
    static constexpr int32_t kScrollBaseItem = 75;
    static constexpr int32_t kCloakBaseItem = 80;
    // Property types with rules of their own.
    static constexpr uint16_t kBonusSpellProperty = 13;
    static constexpr uint16_t kCastSpellProperty = 15;
    static constexpr uint16_t kSingleProperty = 44;
    static constexpr uint16_t kClassProperty = 63;
    static constexpr uint16_t kNumberedProperty = 70;
    static constexpr int kStackOffset = 32768;

    // `item`: the placed item to edit, or none for blueprint work; `copy`: the resref box is
    // editable and a free name is proposed. The rendering context is the shared engine's.
    TdlgItemEdit(plat::rtl::TComponent* owner, TKRItemInstance* item, void* renderContext, bool copy);
    ~TdlgItemEdit() override;

    // Set-up calls of the modes.
    void SetInstanceMode(bool objectMode) { FObjectMode = objectMode; }
    void SetFolder(const CExoString& path);
    void SetArea(TGITFile* area) { FArea = area; }
    void SetResRefEditable(bool editable);
    bool CheckResRef(CResRef& resRef, bool loading);
    void InitNewItem(int32_t baseItem);
    // Shows the blueprint; the dialog does not own it and never frees it. None forgets it.
    void SetTemplate(TKRItemTemplate* blueprint);
    void SetPaletteCategory(uint8_t id);
    void DisableComments();
    bool InstancesUpdated() const { return FInstancesUpdated; }
    void SetWriteFile(bool write) { FWriteFile = write; }
    void SetResType(int32_t type) { FResType = type; }
    // Fills the blueprint from the form; writes it when `write` and FWriteFile are both set.
    bool SaveTemplate(TKRItemTemplate& blueprint, bool write);

    // Results read by the callers after OK.
    const CResRef& ResRef() const { return FResRef; }
    uint8_t PaletteCategory() const { return FPaletteCategory; }
    CExoLocString LocalizedName() const;
    TKRItemTemplate* SavedTemplate() const { return FSavedTemplate.get(); }
    TKRItemTemplate* Blueprint() const { return FBlueprint; }

    // Loading and reading back.
    void ItemToForm(TKRItem& item);
    void FormToItem(TKRItem& item);
    void FormToTemplate(TKRItemTemplate& blueprint);
    void ApplyToObject(TKRItemInstance& object);

    // The property pane.
    void FillMasterTree();
    CExoString PropertyText(const KRItemPropertyDef& property);
    CExoString PropertyStatisticsText(const KRItemPropertyDef& property);
    void FillStatisticsDescription();
    void UpdateSpellDescription();
    void AddSelectedProperty();
    void EditProperty();
    void RemoveSelectedProperty();
    bool ValidateProperties();
    int AssignedCount() const;
    int AssignedCountOfType(uint16_t type) const;
    // The assigned records in tree order.
    std::vector<KRItemPropertyDef> AssignedProperties() const;
    // The property types whose change rebuilds the preview.
    static bool RefreshesPreview(uint16_t type);
    // Set when a change asked for the preview model to be rebuilt since the last read.
    bool TakePreviewRequest();

    // The statistics.
    int32_t TorsoArmorClass() const;
    int32_t DisplayedCost(int32_t armorClass);
    void ShowRequiredLevelAndLore(int32_t cost);
    void ShowArmorType();
    void ApplyStackSize();
    void RefreshCost();
    int32_t StackSize() const;

    // The part searches and the appearance data of the item shown.
    static uint8_t FindIconPart(const CKRBaseItem* base, uint8_t part, int* found, uint8_t start);
    static uint8_t FindModelPart(const CKRBaseItem* base, uint8_t part, int* found, uint8_t start);
    uint8_t FindPartPosition(const TKRItem& item, int part) const;
    void LoadAppearance(const TKRItem& item);
    void SetUpArmorParts();

    // The Appearance page (lists, part changes, the preview model, the icon and the colours).
    void FillIconList();
    void FillSimpleList(plat::rtl::TStrings* list);
    void FillWeaponPartLists(uint8_t part, plat::rtl::TStrings* models, plat::rtl::TStrings* colours);
    void FillArmorPartCombos();
    void ShowAppearanceLists();
    void CreateModel();
    void BuildIcon();
    void RefreshAppearance();
    void SetSimplePart(uint8_t n);
    void SetWeaponPartModel(int part, uint8_t tens);
    void SetWeaponPartColor(int part, uint8_t digit);
    void SetArmorPart(int part, int position);
    void OnColorPicked(int slot, uint8_t color) override;
    void MakeColorBlock(uint16_t (&block)[10]) const;
    // The row of the armour part list entry at a position; 0 outside the list.
    uint8_t ArmorRow(int part, int position) const;
    void cbSimpleChange(plat::rtl::TObject* sender);
    void lvSimpleChange(plat::rtl::TObject* sender);
    void lvSimpleClick(plat::rtl::TObject* sender);
    void cbWeaponChange(int part);
    void cbWeaponColorChange(int part);
    void cbArmorChange(plat::ui::TComboBox* combo);
    void rbGenderClick(plat::rtl::TObject* sender);
    void bColorChooserClick(plat::rtl::TObject* sender);

    // The preview: idle rendering and the mouse.
    enum class DragMode { None, Move, Turn };
    void StartIdleAnimation();
    void RestartPreviewIdle() override { StartIdleAnimation(); }
    void PreviewIdle(bool& done);
    void FormPaint(plat::rtl::TObject* sender);
    void FormClose(plat::rtl::TObject* sender, plat::ui::TCloseAction& action);
    Vector MousePointOnGround(int x, int y) const;
    void vpItemMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                         int x, int y);
    void vpItemMouseMove(plat::rtl::TObject* sender, plat::ui::TShiftState shift, int x, int y);
    void vpItemMouseUp(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                       int x, int y);
    void vpItemMouseWheelDown(plat::rtl::TObject* sender, plat::ui::TShiftState shift, plat::ui::TPoint mousePos,
                              bool& handled);
    void vpItemMouseWheelUp(plat::rtl::TObject* sender, plat::ui::TShiftState shift, plat::ui::TPoint mousePos,
                            bool& handled);
    void FormMouseWheelDown(plat::rtl::TObject* sender, plat::ui::TShiftState shift, plat::ui::TPoint mousePos,
                            bool& handled);
    void FormMouseWheelUp(plat::rtl::TObject* sender, plat::ui::TShiftState shift, plat::ui::TPoint mousePos,
                          bool& handled);

    // Events.
    void FormShow(plat::rtl::TObject* sender);
    void bOKClick(plat::rtl::TObject* sender);
    void eResRefChange(plat::rtl::TObject* sender);
    void eResRefExit(plat::rtl::TObject* sender);
    void bUniqueTagClick(plat::rtl::TObject* sender);
    void bPaletteCategoryClick(plat::rtl::TObject* sender);
    void bVariablesClick(plat::rtl::TObject* sender);
    void bUpdateInstancesInAreaClick(plat::rtl::TObject* sender);
    void pgAdvancedChange(plat::rtl::TObject* sender);
    void NumberEnter(plat::ui::TUpDown* upDown);
    void eChargesExit(plat::rtl::TObject* sender);
    void eAddCostExit(plat::rtl::TObject* sender);
    // The tree's help context: the selected property's description, or the tree's own.
    void TreeClick(plat::rtl::TObject* sender);

    plat::ui::TPageControl* pgAdvanced;
    plat::ui::TTabSheet *tsGeneral, *tsAppearance, *tsProperties, *tsDescription, *tsComments;
    plat::ui::TButton *bOK, *bCancel, *bUpdateInstancesInArea;
    TVeyraPanel* vpItem = nullptr;
    // General.
    plat::ui::TLabel *lName, *lScriptName, *lResRef, *lBase, *lPaletteCategory;
    plat::ui::TEdit *eName, *eTag, *eResRef, *eBaseName, *ePaletteCategory;
    plat::ui::TButton *bLocName, *bUniqueTag, *bPaletteCategory;
    plat::ui::TCheckBox *cbStolen, *cbPlotItem;
    plat::ui::TLabel *lCost, *lWeight, *lDamage, *lCritical, *lDamageType, *lArmor, *lACType, *lMaxDex, *lACCheck,
        *lArcaneFailure, *lRequiredLevel, *lRequiredLore, *lCharges, *lAddCost, *lStackSize, *lStackRange;
    plat::ui::TEdit *meCost, *meWeight, *meDamage, *meCritical, *eDamageType, *meArmor, *eACType, *eMaxDexBonus,
        *eACCheck, *eArcaneFailure, *meLevel, *meLore, *eCharges, *eAddCost, *eStackSize;
    plat::ui::TUpDown *udCharges, *udAddCost, *udStackSize;
    // Appearance.
    plat::ui::TLabel* lArmorClass2;
    plat::ui::TEdit* meArmor2;
    plat::ui::TImage* icItem;
    plat::ui::TPanel *pSimpleIcon, *pSimple, *pWeapon, *pArmorControls, *pArmorIconControls, *pAppearance, *pView;
    plat::ui::TListView* lvSimple;
    plat::ui::TImageList* ilSimple;
    plat::ui::TComboBox* cbSimple;
    plat::ui::TComboBox *cbWeaponBottom, *cbWeaponMiddle, *cbWeaponTop, *cbWeaponBottomColor, *cbWeaponMiddleColor,
        *cbWeaponTopColor;
    plat::ui::TComboBox *cbNeck, *cbTorso, *cbBelt, *cbPelvis, *cbShoulderRight, *cbShoulderLeft, *cbBicepRight,
        *cbBicepLeft, *cbForearmRight, *cbForearmLeft, *cbHandRight, *cbHandLeft, *cbThighs, *cbShins, *cbFeet,
        *cbRobe;
    plat::ui::TRadioButton *rbMale, *rbFemale, *rbModel, *rbColor, *rb2D, *rb3D;
    plat::ui::TButton* bColorChooser;
    // Properties.
    plat::ui::TLabel *lAvailable, *lAssigned, *lCost2, *lMin, *lMax;
    plat::ui::TTreeView *tvMaster, *tvAssigned;
    plat::ui::TButton *bAdd, *bRemove, *bEdit;
    plat::ui::TEdit *meCost2, *eMin, *eMax;
    plat::ui::TCheckBox *cbIdentified, *xbCursed;
    // Description.
    plat::ui::TLabel *lUnidentified, *lIdentified, *lTypeDesc, *lStatistics;
    plat::ui::TMemo *meDescUnidentified, *meDescIdentified, *meDescType, *meDescStats;
    plat::ui::TButton *bDescUnidentified, *bDescIdentified, *bVariables;
    // Comments.
    plat::ui::TMemo* mComments;

    // State (see the modes above).
    TKRItemInstance* FItemObject = nullptr;
    bool FObjectMode = false;
    bool FCopy = false;
    bool FNewFromBase = false;
    bool FSaveAsBlueprint = false;
    bool FWriteFile = true;
    CResRef FResRef;
    CExoString FResRefText;
    CExoString FFolder;
    int32_t FResType = kResTypeUti;
    int32_t FBaseItem = 0;
    int32_t FModelType = 0;
    int32_t FPartCount = 1;
    uint8_t FMinProps = 0;
    uint8_t FMaxProps = 0;
    int32_t FPropColumn = 0;
    uint16_t FMaxStack = 1;
    uint8_t FPaletteCategory = kNoCategory;
    int32_t FValueOnEnter = 0;
    bool FInstancesUpdated = false;
    int32_t FObjectPropertyCount = 0;  // the placed item's own list when the dialog opened
    std::unique_ptr<ItemPropertiesArray> FProperties;
    std::unique_ptr<TKRTLocEdit> FNameEdit, FDescUnidentifiedEdit, FDescIdentifiedEdit;
    std::unique_ptr<TKRContainer> FContainer;
    std::unique_ptr<TKRScriptVariableTable> FVarTable;
    TdlgPaletteChooser* FPaletteChooser = nullptr;  // owned by the form
    TGITFile* FArea = nullptr;
    // Appearance data: part choices (armour: positions in the part lists), colours, the armour
    // part-to-table map and the sorted armour part lists.
    std::vector<uint8_t> FParts;
    std::vector<uint8_t> FColors;
    uint8_t FPartTable[TKRItem::kArmorParts] = {};
    ArmorPartTables FArmorPartLists;
    uint8_t FRobeHidden[TKRItem::kArmorParts] = {};
    std::unique_ptr<C2DA> FPartNames;  // "CAPART", loaded on first need
    char FGender = 'm';
    std::unique_ptr<plat::rtl::TMemoryStream> FIconStream;
    Gob* FPreview = nullptr;      // in the panel's scene
    Gob* FRobePreview = nullptr;  // dies with FPreview
    DragMode FDragMode = DragMode::None;
    float FDragAnchor[2] = {0.0f, 0.0f};

private:
    const CKRBaseItem* BaseItemRow() const;
    void MakeControls();
    void MakeAppearanceControls();
    void ShowAppearanceControls();
    void ClearIconList();
    void LoadPartNames();
    CExoString PartNameCell(int part, int column) const;
    void ComputeRobeHidden();
    void DeletePreview();
    void ApplyColorsToPreview();
    plat::ui::TComboBox* ArmorCombo(int part) const;
    void ShowMessage(const CExoString& text);
    void ClearAssigned();
    plat::ui::TTreeNode* AddAssigned(const KRItemPropertyDef& property);
    void AfterPropertyChange(uint16_t type, bool spellRule);
    void ShowStackRange();
    void ShowWeightAndCritical(const CKRBaseItem* base);
    void ShowDamage(const CKRBaseItem* base);
    void ShowDamageType(const CKRBaseItem* base);
    void ShowArmorStatistics();
    void FillAssignedFrom(const TKRItem& item);
    int32_t ReadNumberBox(plat::ui::TEdit* box, int32_t min, int32_t max) const;

    TKRItemTemplate* FBlueprint = nullptr;          // shown; owned unless lent
    std::unique_ptr<TKRItemTemplate> FOwnedBlueprint;  // the loaded or new one
    std::unique_ptr<TKRItemTemplate> FSavedTemplate;
    bool FPreviewRequested = false;
};
