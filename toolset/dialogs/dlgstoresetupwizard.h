// The store set-up wizard: from one selected placed store, or from the object that is to sell
// (a creature, door or placeable), it places the missing half at that object's place, writes and
// compiles the script that opens the store, writes the shopkeeper's conversation offering it,
// attaches the conversation to the shopkeeper and offers to move a hostile shopkeeper into
// another faction.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dlgwizard.h"
#include "exobase/exostring.h"

class DialogHost;
class FactionSystem;
class TfraBlueprintSelect;
class TGITFile;
class TInstanceViewerLink;
class TKRBase;
class TKRCreatureInstance;
class TKRDoorInstance;
class TKRPlaceableInstance;
class TKRStoreInstance;

class TdlgStoreSetupWizard : public TdlgWizard {
    PLAT_CLASS(TdlgStoreSetupWizard, TdlgWizard)
public:
    enum Page : int { kConversationPage = 0, kStorePage, kShopkeeperPage, kFinishPage, kPageCount };

    // The area viewer as owner, the selected object and the instance file of its area (the
    // viewer's own; the placed objects go there). Neither is owned.
    TdlgStoreSetupWizard(plat::rtl::TComponent* owner, TKRBase* selected, TGITFile* area);
    ~TdlgStoreSetupWizard() override;

    // A placed store, creature, door or placeable.
    static bool CanRun(const TKRBase* selected);
    bool CanRun() const;
    // Finish changed the area (also when it stopped on a failure after placing or changing an object).
    bool GetCreated() const { return Created; }
    // Where the module contents pane is refreshed; null refreshes nothing. Not owned.
    void SetHost(DialogHost* host) { Host = host; }

    void Localize() override;

    // The open-store script for the store tag: false, and `text` untouched, when the tag holds
    // a control character (a backslash and a double quote are escaped).
    static bool BuildOpenStoreScript(const CExoString& storeTag, bool appraise, std::string& text);

    void eConversationChange(plat::rtl::TObject* sender);
    void eResRefChange(plat::rtl::TObject* sender);

    bool ConversationCanNext();
    bool ConversationOnNext();
    void FinishOnEnter();
    bool CreateStore();

    plat::ui::TTabSheet *tsConversation, *tsChooseStore, *tsChooseShopkeeper, *tsFinish;
    plat::ui::TLabel *lTitleConversation, *lConversationInstructions, *lGreeting, *lReplyYes, *lReplyNo,
        *lConversationResRef, *lOpenStoreScriptResRef;
    plat::ui::TMemo* mGreeting;
    plat::ui::TEdit *eReplyYes, *eReplyNo, *eConversationResRef, *eOpenStoreScriptResRef;
    plat::ui::TCheckBox* xbUseAppraiseCheck;
    plat::ui::TLabel *lTitleChooseStore, *lChooseStoreInstructions;
    plat::ui::TPanel* pPalettesStore;
    plat::ui::TLabel *lTitleChooseShopkeeper, *lChooseShopkeeper;
    plat::ui::TPanel* pPalettesShopkeeper;
    plat::ui::TLabel *lTitleFinish, *lInstructionsFinish1, *lInstructionsFinish2, *lInstructionsFinish3;
    plat::ui::TPanel* pFaction;
    plat::ui::TLabel *lChangeFaction, *lOldFaction;
    plat::ui::TEdit* eOldFaction;
    plat::ui::TCheckBox* xbUseSuggestedFaction;
    plat::ui::TComboBox* cbFaction;
    TfraBlueprintSelect* StoreSelect;
    TfraBlueprintSelect* ShopkeeperSelect;

    TGITFile* Area = nullptr;                          // not owned
    TKRStoreInstance* SelectedStore = nullptr;         // selected, or placed by Finish; not owned
    TKRBase* Shopkeeper = nullptr;                     // the selected shopkeeper; not owned
    TKRCreatureInstance* ShopkeeperCreature = nullptr; // selected, or placed by Finish; not owned
    TKRDoorInstance* ShopkeeperDoor = nullptr;
    TKRPlaceableInstance* ShopkeeperPlaceable = nullptr;
    uint16_t ShopkeeperType = 2027;
    std::unique_ptr<FactionSystem> Factions;
    bool Created = false;

protected:
    void SetupPages() override;

private:
    plat::ui::TTabSheet* NewSheet(const char* name);
    int LocTag(int32_t caption);
    void BlueprintChosen(uint8_t chosen);
    // The designer's answer to the overwrite question for an existing resource; true to go on.
    bool MayOverwrite(const plat::ui::TEdit* edit, uint16_t type);
    void ShowError(const CExoString& text);
    // `tag`, or when another placed object of the module carries it already, the first of its
    // base with 001, 002, ... that none does (`placed`, the object given it, does not count).
    CExoString TagOfItsOwn(const CExoString& tag, const TKRBase* placed) const;
    // Places the store, or the creature, that is missing; false after reporting why not.
    bool PlaceMissingHalf(CExoString& storeTag);
    void AttachConversation(const CResRef& conversation);

    DialogHost* Host = nullptr;  // not owned
    std::vector<LocalizationEntry> Loc;
};

// The area viewer's command: runs the wizard on the viewer's only selected object when it can
// run there, with the viewer's instance file, and marks the area modified when Finish changed
// it. The wizard's modal result.
int RunStoreSetupWizard(plat::rtl::TComponent* owner, TInstanceViewerLink* viewer, DialogHost* host);
