// "Inventory": the modal dialog that edits the inventory of a creature (equipment slots and
// backpack), a placeable (backpack) or a store (five pages) on working copies. Blueprints come
// from copies of the main window's item palettes by drag or double-click; entries move between
// backpack and slots, go to the trash or away with Delete, and carry the Dropable,
// Pickpocketable and Infinite flags. OK writes the copies back; Cancel leaves the caller's
// container and store as they were. The equipment rules are inventory::EquipmentRules.
//
// Creature callers set the size category, feat list and model letter before ShowModal. The feat
// list receives the feats granted by the required-feat question at once, also when the dialog is
// then cancelled: callers pass a copy of the creature's feats and give the creature the feats
// beyond the copy's length at opening only after OK.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "item/inventoryrules.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/grids.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

struct PaletteData;
class TKRItemInstance;
class TKRStore;

class TdlgInventory : public plat::ui::TForm, public inventory::InventoryPrompts {
    PLAT_CLASS(TdlgInventory, plat::ui::TForm)
public:
    static constexpr uint8_t kCreature = 0;
    static constexpr uint8_t kPlaceable = 2;
    static constexpr uint8_t kStore = 3;
    static constexpr uint16_t kResTypeUti = 2025;
    static constexpr int kIconColumnWidth = 84;

    // `store` for stores, `container` for creatures and placeables; the other is null.
    // `callerList` is the caller's list of dropped items, kept for it and never filled.
    TdlgInventory(plat::rtl::TComponent* owner, bool instanceForm, uint8_t kind, char genderLetter,
                  std::vector<TKRItemInstance*>* callerList, TKRStore* store, TKRContainer* container);
    ~TdlgInventory() override;

    void SetSizeCategory(int size) { FRules->SizeCategory = size; }
    void SetFeatList(std::vector<uint16_t>* feats) { FRules->Feats = feats; }
    void SetModelLetter(char letter) { FRules->ModelLetter = letter; }
    void SetOwnResRef(const CResRef& resRef) { FOwnResRef = resRef; }
    const CResRef& OwnResRef() const { return FOwnResRef; }

    // The working copies.
    TKRContainer* WorkContainer() const { return FWork.get(); }
    TKRStore* WorkStore() const { return FWorkStore.get(); }
    inventory::EquipmentRules& Rules() { return *FRules; }
    KRInventoryObjectRef* SelectedEntry() const { return FSelected; }
    uint8_t Kind() const { return FKind; }

    TKRItem* GetItemFromInventoryObject(const KRInventoryObjectRef* entry) { return FRules->ItemOf(entry); }
    void SelectEntry(KRInventoryObjectRef* entry, int slot);
    std::unique_ptr<KRInventoryObjectRef> TakeFromBackpack(int row);
    void EditEntry(plat::ui::TDrawGrid* grid, InventoryEntryList* list, KRInventoryObjectRef* entry);
    void ShowStorePrices(KRInventoryObjectRef* entry);
    // The grid of a store page (0 to 4) or of the backpack (-1).
    plat::ui::TDrawGrid* PageGrid(int page) const;
    InventoryEntryList* GridList(plat::ui::TDrawGrid* grid) const;
    plat::ui::TImage* SlotImage(int slot) const { return FSlotImages[slot]; }
    // The control that takes the keyboard for the slot.
    plat::ui::TPanel* SlotStop(int slot) const { return FSlotHolders[slot]; }
    int SlotOfImage(plat::rtl::TObject* control) const;
    // The tree of the palette page, 0 standard, 1 custom.
    void CopyPalettes();
    void CopyCustomPalette();

    // Handlers.
    void FormShow(plat::rtl::TObject* sender);
    void dgDrawCell(plat::rtl::TObject* sender, int column, int row, plat::ui::TRect rect, plat::ui::TGridDrawState state);
    void dgBackpackSelectCell(plat::rtl::TObject* sender, int column, int row, bool& canSelect);
    void pcContentsChange(plat::rtl::TObject* sender);
    void dgBackpackMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                             int x, int y);
    void dgBackpackDragOver(plat::rtl::TObject* sender, plat::rtl::TObject* source, int x, int y,
                            plat::ui::TDragState state, bool& accept);
    void dgBackpackDragDrop(plat::rtl::TObject* sender, plat::rtl::TObject* source, int x, int y);
    void dgBackpackKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void dgBackpackDblClick(plat::rtl::TObject* sender);
    void dgBackpackMouseUp(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                           int x, int y);
    void imEquippedMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                             int x, int y);
    void imEquippedDragOver(plat::rtl::TObject* sender, plat::rtl::TObject* source, int x, int y,
                            plat::ui::TDragState state, bool& accept);
    void imEquippedDragDrop(plat::rtl::TObject* sender, plat::rtl::TObject* source, int x, int y);
    void imEquippedDblClick(plat::rtl::TObject* sender);
    void imTrashDragOver(plat::rtl::TObject* sender, plat::rtl::TObject* source, int x, int y,
                         plat::ui::TDragState state, bool& accept);
    void imTrashDragDrop(plat::rtl::TObject* sender, plat::rtl::TObject* source, int x, int y);
    void tvItemsMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                          int x, int y);
    void pmInventoryPopup(plat::rtl::TObject* sender);
    void miEditClick(plat::rtl::TObject* sender);
    void tvItemsDblClick(plat::rtl::TObject* sender);
    void mbNewClick(plat::rtl::TObject* sender);
    void cbFlagClick(plat::rtl::TObject* sender);
    void mbOkClick(plat::rtl::TObject* sender);

    plat::ui::TPanel *pLeft, *pRight, *pBottom, *pPalette, *pOptions, *pCreatureOptions, *pStoreOptions, *pTrash;
    plat::ui::TPageControl *pgInventory, *pcContents, *pcPalettes;
    plat::ui::TTabSheet *tsStandard, *tsNatural, *tsContents, *tsArmor, *tsWeapon, *tsPotions, *tsRings, *tsMisc,
        *tsStandardPalette, *tsCustomPalette;
    plat::ui::TImage *imHelmet, *imArmor, *imBoots, *imGauntlets, *imPrimary, *imSecondary, *imCloak, *imRing1,
        *imRing2, *imAmulet, *imBelt, *imArrows, *imBullets, *imBolts, *imCWeapon1, *imCWeapon2, *imCWeapon3,
        *imCArmor, *imTrash;
    plat::ui::TLabel *lClaw1, *lClaw2, *lSpecial, *lHide, *lSelected, *lSell, *lSellValue, *lSellgp, *lBuy,
        *lBuyValue, *lBuygp, *lBMBuy, *lBMBuyValue, *lBMgp;
    plat::ui::TDrawGrid *dgBackpack, *dgArmor, *dgWeapons, *dgPotions, *dgRings, *dgMisc;
    plat::ui::TTreeView *tvItems, *tvCustomItems;
    plat::ui::TButton *mbNew, *mbOk, *mbCancel;
    plat::ui::TGroupBox* gbOptions;
    plat::ui::TMemo* meSelectedName;
    plat::ui::TCheckBox *cbDropable, *cbPickpocketable, *cbInfinite;
    plat::ui::TPopupMenu* pmInventory;
    plat::ui::TMenuItem *miEdit, *miCopy;

private:
    void Warn(uint32_t strRef) override;
    bool Ask(const CExoString& question) override;

    void MakeControls();
    void Localize();
    void ApplyLayout();
    void SetupGrid(plat::ui::TDrawGrid* grid, InventoryEntryList* list);
    void SyncRows(plat::ui::TDrawGrid* grid);
    void DrawSlot(int slot);
    const PaletteData* SelectedBlueprint(plat::rtl::TObject* source) const;
    int32_t BlueprintBaseItem(const PaletteData* record) const;
    // Adds the blueprint to the backpack or the store page it belongs to.
    void AddFromPalette(const PaletteData* record);
    bool AddToList(TKRContainer& target, const PaletteData* record);
    void EquipFromPalette(const PaletteData* record, int slot);
    void EquipFromBackpack(int row, int slot);
    void AfterEquip(int slot);
    void UnequipToBackpack(int slot);
    // Equips the entry at the backpack's row in the slot the automatic rule picks.
    void EquipBackpackRow();
    void RemoveAtRow(plat::ui::TDrawGrid* grid);
    void LocateBlueprint(const CResRef& resRef);
    plat::ui::TTreeView* ActivePaletteTree() const;
    void OwnNodeRecords(plat::ui::TTreeView* tree);
    void RestartOwnerIdle();

    bool FInstanceForm = false;
    uint8_t FKind = kCreature;
    char FGender = 'm';
    std::vector<TKRItemInstance*>* FCallerList = nullptr;  // not owned
    TKRStore* FCallerStore = nullptr;                      // not owned
    TKRContainer* FCallerContainer = nullptr;              // not owned
    std::unique_ptr<TKRContainer> FWork;
    std::unique_ptr<TKRStore> FWorkStore;
    std::unique_ptr<TKRContainer> FNoContainer;  // rules over stores, which have no equipment
    std::unique_ptr<inventory::EquipmentRules> FRules;
    CResRef FOwnResRef;
    KRInventoryObjectRef* FSelected = nullptr;
    bool FPendingDblClick = false;
    bool FPopupFromCustom = false;
    std::array<plat::ui::TImage*, inventory::kShownSlots> FSlotImages{};
    std::array<plat::ui::TPanel*, inventory::kShownSlots> FSlotHolders{};  // the slots' keyboard stops
    plat::ui::UString FSelectedCaption;  // the heading of a backpack entry's selection
    std::array<CExoString, TKRContainer::kEquipmentSlots> FEmptyPictures;
    std::vector<std::unique_ptr<PaletteData>> FRecords;
};
