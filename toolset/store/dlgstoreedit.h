// "Store": the dialog of a store blueprint or a placed store. It edits the name, tag, prices
// (sell mark-up, buy mark-down and the mark-down for stolen goods, kept in that order when an
// arrow steps them), identification, buy limit and gold, the base item types the store refuses
// or alone buys, its two scripts, inventory pages, comment and local variables.
//
// Modes, chosen by the caller:
//  - blueprint: TdlgStoreEdit(owner, false, resRefEditable, nullptr), then CheckResRef(resref, 1)
//    and ShowModal; OK saves "<resref>.UTM" into the work folder (resref editable: a copy under
//    the typed resref). Read BlueprintResRef, PaletteCategory, ResourceType and LocNameText()
//    after OK.
//  - instance: TdlgStoreEdit(owner, true, false, placedStore); OK writes the edits into the
//    placed store.
//  - instance to blueprint: TdlgStoreEdit(owner, true, true, placedStore), SetSaveAsBlueprint(true),
//    CheckResRef(proposed, 1); OK saves a new blueprint with the placed store's stock.
// SetInstance gives the open area's instance file for "Update instances in area"; after the
// dialog closes the caller marks the area modified when IsModified() is true.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "services/localize.h"

class TdlgChooser;
class TdlgPaletteChooser;
class TGITFile;
class TKRScriptVariableTable;
class TKRStore;
class TKRStoreInstance;
class TKRStoreTemplate;
class TKRTLocEdit;

class TdlgStoreEdit : public plat::ui::TForm {
    PLAT_CLASS(TdlgStoreEdit, plat::ui::TForm)
public:
    static constexpr uint16_t kStoreType = 2051;
    static constexpr uint16_t kOldStoreType = 2050;
    static constexpr int32_t kStorePalette = 18;

    TdlgStoreEdit(plat::rtl::TComponent* owner, bool instanceMode, bool resRefEditable, TKRStoreInstance* placedStore);
    ~TdlgStoreEdit() override;

    // Mode 1 (before showing): takes the blueprint's resref and proposes the file name. Mode 0:
    // checks a typed resref, asking about a cleaned form; true when it became BlueprintResRef.
    bool CheckResRef(const CResRef& resRef, int mode);
    void SetInstance(TGITFile* areaInstanceFile) { AreaInstanceFile = areaInstanceFile; }
    void SetPaletteCategory(uint8_t category);
    void SetSaveAsBlueprint(bool saveAsBlueprint);
    bool IsModified() const { return InstancesUpdated; }
    CExoString LocNameText() const;

    void LoadFromStore(const TKRStore& store);
    void SaveToStore(TKRStore& store);
    bool SaveBlueprint();
    // The store the inventory button edits: the placed copy in instance modes, the blueprint
    // otherwise.
    TKRStore* EditedStore() const;

    void FormShow(plat::rtl::TObject* sender);
    void bOkClick(plat::rtl::TObject* sender);
    void bInventoryClick(plat::rtl::TObject* sender);
    void bVariablesClick(plat::rtl::TObject* sender);
    void bPaletteCategoryClick(plat::rtl::TObject* sender);
    void bUniqueTagClick(plat::rtl::TObject* sender);
    void bUpdateInstancesInAreaClick(plat::rtl::TObject* sender);
    void eResRefChange(plat::rtl::TObject* sender);
    void udMarkUpChangingEx(plat::rtl::TObject* sender, bool& allow, int16_t value);
    void udMarkDownChangingEx(plat::rtl::TObject* sender, bool& allow, int16_t value);
    void udBMMarkDownChangingEx(plat::rtl::TObject* sender, bool& allow, int16_t value);
    void cbBlackMarketClick(plat::rtl::TObject* sender);
    void xbWillIdentifyClick(plat::rtl::TObject* sender);
    void xbHasMaxBuyPriceClick(plat::rtl::TObject* sender);
    void xbHasLimitedGoldClick(plat::rtl::TObject* sender);
    void eIdentifyPriceExit(plat::rtl::TObject* sender);
    void eMaxBuyPriceExit(plat::rtl::TObject* sender);
    void eStoreGoldExit(plat::rtl::TObject* sender);
    void bBrowseScriptClick(plat::ui::TComboBox* box);
    void bEditScriptClick(plat::ui::TComboBox* box);
    void bRestrictedItemsAddClick(plat::rtl::TObject* sender);
    void bRestrictedItemsRemoveClick(plat::rtl::TObject* sender);
    void bRestrictedItemsRemoveAllClick(plat::rtl::TObject* sender);
    void UpdateRestrictionButtons();

    plat::ui::TPageControl* pcProperties;
    plat::ui::TTabSheet *tsBasic, *tsAdvanced, *tsRestrictions, *tsComments;
    plat::ui::TLabel *lLocName, *lTag, *lPaletteCategory;
    plat::ui::TEdit *eName, *eTag, *ePaletteCategory;
    plat::ui::TButton *bName, *bUniqueTag, *bPaletteCategory, *bInventory;
    plat::ui::TGroupBox *gbPricing, *gbStolen, *gbRestrictions;
    plat::ui::TLabel *lMarkUp, *lMarkDown, *lIdentifyPrice, *lStolenMarkDown, *lMaxBuyPrice, *lStoreGold;
    plat::ui::TEdit *eMarkUp, *eMarkDown, *eIdentifyPrice, *eBMMarkDown, *eMaxBuyPrice, *eStoreGold;
    plat::ui::TUpDown *udMarkUp, *udMarkDown, *udBMMarkDown;
    plat::ui::TCheckBox *xbWillIdentify, *cbBlackMarket, *xbHasMaxBuyPrice, *xbHasLimitedGold;
    plat::ui::TLabel* lResRef;
    plat::ui::TEdit* eResRef;
    plat::ui::TGroupBox* gbEvents;
    plat::ui::TLabel *lOnOpenStore, *lOnStoreClosed;
    plat::ui::TComboBox *cbOnOpenStore, *cbOnStoreClosed;
    plat::ui::TButton *bOnOpenStore, *bOnOpenStoreEdit, *bOnStoreClosed, *bEditOnStoreClosed;
    plat::ui::TButton *bUpdateInstancesInArea, *bVariables;
    plat::ui::TRadioButton *rbWillNotBuy, *rbWillOnlyBuy;
    plat::ui::TLabel *lBaseItems, *lRestrictedItems;
    plat::ui::TPanel* pBaseItemChooser;
    plat::ui::TListBox* lbRestrictedItems;
    plat::ui::TButton *bRestrictedItemsAdd, *bRestrictedItemsRemove, *bRestrictedItemsRemoveAll, *bRestrictedItemsAddAll;
    plat::ui::TMemo* mComments;
    plat::ui::TButton *bOk, *bCancel;

    bool InstanceMode;
    bool ResRefEditable;
    bool SaveAsBlueprint = false;
    CResRef BlueprintResRef;
    CExoString ResRefText;
    uint16_t ResourceType = kStoreType;
    TKRStoreInstance* SourceStore;  // not owned
    std::unique_ptr<TKRStoreInstance> WorkInstance;
    std::unique_ptr<TKRStoreTemplate> WorkTemplate;
    std::unique_ptr<TKRStoreTemplate> SavedTemplate;
    std::unique_ptr<TKRScriptVariableTable> VariableTable;
    uint8_t PaletteCategory = 255;
    TdlgPaletteChooser* PaletteChooser = nullptr;  // owned through the component tree
    TdlgChooser* BaseItemChooser = nullptr;        // owned through the component tree
    int32_t MaxBuyPriceMinimum = -1;
    int32_t StoreGoldMinimum = -1;
    TGITFile* AreaInstanceFile = nullptr;  // not owned
    bool InstancesUpdated = false;
    // Restricted ids the list cannot show (no name in the base item table), in their order;
    // written back after the listed ones.
    std::vector<int32_t> UnlistedRestrictions;

protected:
    // The modal parts, which tests answer.
    virtual int ShowInventory(TKRStore& store);
    virtual int ShowChooser();
    virtual int ShowVariables();
    virtual void RunUpdater(TKRStoreInstance& source);

private:
    void SetUpControls();
    void ListRestrictions(const std::vector<int32_t>& ids);
    void FillBaseBlueprint(TKRStoreTemplate& blueprint);
    void RefreshScriptLists();
    int LocRow(int32_t caption, int32_t shortHint = -1, int32_t longHint = -1);

    std::unique_ptr<TKRTLocEdit> LocNameEdit;
    std::vector<LocalizationEntry> Loc;
    // One guard per up-down: set while the dialog moves another up-down.
    bool MarkUpGuard = false, MarkDownGuard = false, BMMarkDownGuard = false;
};
