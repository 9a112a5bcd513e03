// The plot node wizard: the modal wizard in which the designer describes one step of a plot
// (its cast member, what happens, the conversation, lock, items, prerequisite, greetings and
// journal entry), and its reduced form that edits one cast member's two other greetings.
// The page tests, the step marks and the count bookkeeping of saving are plain functions over
// the control states, so they can be checked without the form.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "plot/plotsummary.h"

// Pages of the node wizard, in table order.
enum TPlotNodePage : int32_t {
    pnBasic = 0,
    pnPlotType = 1,
    pnConvType = 2,
    pnLock = 3,
    pnItems = 4,
    pnConv = 5,
    pnConvCondition = 6,
    pnConvOther = 7,
    pnJournal = 8,
    pnPageCount = 9
};

// What the page tests read of the controls. Check states count whether the control is enabled
// or not.
struct TPlotNodeControls {
    bool NameEmpty = true;
    int32_t CastKind = kPlotKindNone;  // the chosen cast type
    bool MemberSelected = false;       // in the list of the chosen kind
    bool MemberIsCreature = false;
    bool MemberHasPlotless = false;    // the selected member has a plotless greeting
    bool Conversation = true, Villain = false, OpenObject = false;
    bool VillainTalks = false, VillainHasInventory = false, Container = false;
    bool Quest = true, Single = false, Exchange = false, FreeForm = false;
    bool HasConversation = true;  // the wizard's has-conversation flag
    bool UnlockerConversation = false, UnlockerConversationEnabled = false;
    bool Give = false, Take = false;
    bool GiveProp = false, TakeProp = false, LootProp = false;  // a prop entry is selected
    int32_t GoldGive = 0, GoldTake = 0;
    bool GreetingEmpty = true, AcceptEmpty = true, ActionEmpty = true, RejectEmpty = true;
    bool NoPrerequisite = false, PrerequisiteSelected = false;
    bool PlotlessEmpty = false, UndefinedEmpty = false;
};

namespace plotnode {

bool CanGoNext(int32_t page, const TPlotNodeControls& c);
bool IsSkipped(int32_t page, const TPlotNodeControls& c);
// The step mark of a page: 1 green when it can go on and was seen, 3 yellow when it can go on
// unseen, 0 when it cannot and was seen, 2 red when it cannot and was not seen.
int32_t StepMark(bool canGoNext, bool seen);

// The rows of the Conversation page's text table.
enum TConvRow { crNone, crUnlocker, crQuest, crSingle, crGiveOnly, crTakeOnly, crGiveAndTake };
TConvRow ConversationRow(const TPlotNodeControls& c, bool unlockerSelected);
struct TConvTexts {
    int32_t Desc, DescGreeting, Greeting, DescAccept, Accept, DescAction, Action, DescReject, Reject;  // -1 unchanged
};
TConvTexts ConversationTexts(TConvRow row);
// The Journal page's condition text; -1 leaves it unchanged.
int32_t CompletionText(const TPlotNodeControls& c);

// What the faction check decides before it asks anything.
enum TFactionQuestion { fqNone, fqWarnSpeaks, fqAskHostile, fqAskFriendly };
// `speaksElsewhere`: the member's conversation count, less this node when it already counts.
TFactionQuestion FactionQuestion(bool villain, bool villainTalks, int32_t reputation, int32_t speaksElsewhere);

// The choices of saving that move the cast members' counts.
struct TNodeSaveChoice {
    TPlotCastMember* Member = nullptr;    // the selected member (M)
    TPlotCastMember* Unlocker = nullptr;  // the selected unlocker (U), null when none
    bool HasConv = false;                 // Conversation or the villain-talks box
    bool UnlockerConv = false;            // open-object with the unlocker box enabled and checked
    bool Villain = false;
    bool NoPrerequisite = false;
    bool ConversationType = false;  // the Conversation plot type is checked
};
// Moves the conversation and to-be-killed counts from the node's old values to the chosen
// ones, sets the member, the flags and, for a creature, Killable and its blueprint's "Plot"
// flag. A door's or placeable's flags come from ApplyLockFlags once its lock is saved. Saving
// the same choice again changes no count. A to-be-killed count saturates at 255 and 0.
void ApplySaveCounts(TPlotNode* node, const TNodeSaveChoice& choice);
// After the lock is saved into a door's or placeable's blueprint: its "Plot" flag is set when
// it is locked with a required key named, or the node is a conversation; the node is Killable
// when neither.
void ApplyLockFlags(TPlotNode* node, bool conversationType);
// The editing language's text, else the talk-table text of the string's StrRef.
CExoString LocalizedText(const CExoLocString& text);
// The member has a text of its own for the editing language as its plotless greeting.
bool HasPlotlessGreeting(const TPlotCastMember* member);
// The shown name of a member: a creature's first name, a blank and its last name, else the
// blueprint's name; the editing language.
CExoString CastMemberName(const TPlotCastMember* member);
// Members the lists offer to this node: a member with a blueprint that no other node needs
// dead (or that is this node's own member).
bool MemberListed(const TPlotCastMember* member, const TPlotNode* node);

}  // namespace plotnode

#include "dialogs/dlgwizard.h"

class TKRTLocEdit;
class TfraProgress;
class TfraSituatedLock;
namespace plat::ui { class TCustomEdit; class TPopupMenu; class TMenuItem; }

// Opens the script editor modally on a script and returns the name it was saved under; the
// wizard calls the editor through this so that tests can stand in for it.
using TNodeScriptEditor = std::function<CExoString(plat::rtl::TComponent* owner, const CExoString& name,
                                                   bool conditionScript)>;

class TdlgPlotNodeWizard : public TdlgWizard {
    PLAT_CLASS(TdlgPlotNodeWizard, TdlgWizard)
public:
    // `position`: the nodes before it may be the prerequisite; a new node passes the node count.
    // A null node makes a new one, which the dialog owns until it closed with OK.
    TdlgPlotNodeWizard(plat::rtl::TComponent* owner, int32_t position, TPlotNode* node, TPlotSummary* plot);
    ~TdlgPlotNodeWizard() override;

    void Localize() override;
    // The node being edited. After OK on a new node the caller takes it over.
    TPlotNode* GetNode();
    bool IsNewNode() const { return newNode_; }
    void SetStartNode(bool start);
    void EditCastGreetings(TPlotCastMember* member);
    // An empty editor restores the script editor window.
    static void SetScriptEditor(TNodeScriptEditor editor);
    static const TNodeScriptEditor& GetScriptEditor();

    // Reading and writing the node.
    void LoadNode();
    void SaveNode();
    TPlotNodeControls ReadControls() const;
    bool UpdateSteps(bool rebuild);
    int32_t GetPageStepState(int32_t page) const;
    void ResetPageMarks();
    bool CheckCastFaction();
    void SetDefaultText(plat::ui::TCustomEdit* control, TKRTLocEdit* binding, const CExoString& text);
    void SetConversationTexts();
    void SetCompletionText();
    // Edits one custom section pair through a temporary script; false when it could not be
    // written (the working copies stay as they are).
    bool EditNodeScript(bool conditional, CExoString& header, CExoString& body);
    // The selections.
    TPlotCastMember* SelectedMember() const;
    TPlotCastMember* SelectedUnlocker() const;
    TPlotProp* SelectedProp(plat::ui::TComboBox* list) const;
    TPlotNode* SelectedPrerequisite() const;
    int32_t SelectedCastKind() const;
    bool IsForcedEnd() const { return forcedEnd_; }
    bool HasConversation() const { return hasConv_; }
    // The eight custom script sections' working copies, in the conversation's order.
    CExoString ScriptTexts[8];

    // Handlers of the first three pages.
    void cbCastTypeChange(plat::rtl::TObject* sender);
    void cbCastMemberChange(plat::rtl::TObject* sender);
    void ePlotNodeNameChange(plat::rtl::TObject* sender);
    void rbPlotTypeClick(plat::rtl::TObject* sender);
    void rbPlotTypeDoubleClick(plat::rtl::TObject* sender);
    void xbVillainTalksClick(plat::rtl::TObject* sender);
    void xbContainerClick(plat::rtl::TObject* sender);
    void xbVillainHasInventoryClick(plat::rtl::TObject* sender);
    void rbConvTypeClick(plat::rtl::TObject* sender);
    void rbConvTypeDblClick(plat::rtl::TObject* sender);
    // Handlers of the content pages.
    void cbPlaceableUnlockerChange(plat::rtl::TObject* sender);
    void xbTakeItemFromPlayerClick(plat::rtl::TObject* sender);
    void xbGiveItemToPlayerClick(plat::rtl::TObject* sender);
    void cbItemChange(plat::rtl::TObject* sender);
    void eGoldAmountEdit(plat::rtl::TObject* sender);
    void eGoldAmountEnter(plat::rtl::TObject* sender);
    void eGoldAmountExit(plat::rtl::TObject* sender);
    void eExperienceExit(plat::rtl::TObject* sender);
    void eConversationNodeChange(plat::rtl::TObject* sender);
    void bConvGreetingScriptClick(plat::rtl::TObject* sender);
    void bConvActionScriptClick(plat::rtl::TObject* sender);
    void miInsertTokenClick(plat::rtl::TObject* sender);
    void rbPrerequisiteClick(plat::rtl::TObject* sender);
    void rbPrerequisiteDblClick(plat::rtl::TObject* sender);
    void cbCompletionPlotNodeChange(plat::rtl::TObject* sender);
    void mConvOtherChange(plat::rtl::TObject* sender);
    void xbJournalClick(plat::rtl::TObject* sender);
    void bConvOtherOKClick(plat::rtl::TObject* sender);

    TfraProgress* fraProgress;
    plat::ui::TTabSheet *tsBasic, *tsPlotType, *tsConvType, *tsLock, *tsItems, *tsConv, *tsConvCondition,
        *tsConvOther, *tsJournal;
    // Basic.
    plat::ui::TEdit *ePlotNodeName, *ePlotNodeTag;
    plat::ui::TButton* bPlotNodeName;
    plat::ui::TMemo* mComments;
    plat::ui::TComboBox *cbCastType, *cbCreatures, *cbDoors, *cbPlaceables;
    // Plot type.
    plat::ui::TRadioButton *rbPlotTypeConversation, *rbPlotTypeVillain, *rbPlotTypeOpenObject, *rbActivateObject;
    plat::ui::TLabel *lDescVillain, *lDescOpenObject;
    plat::ui::TCheckBox *xbVillainTalks, *xbVillainHasInventory, *xbVillainSurrenders, *xbContainer;
    // Conversation type.
    plat::ui::TRadioButton *rbConvTypeQuest, *rbConvTypeSingle, *rbConvTypeExchangeItems, *rbConvTypeFreeForm;
    // Lock.
    TfraSituatedLock* fraLock;
    plat::ui::TLabel *lItemKeyTags, *lPlaceableUnlocker;
    plat::ui::TComboBox *cbItemKeyTags, *cbPlaceableUnlocker;
    plat::ui::TCheckBox* xbUnlockerConversation;
    // Items.
    plat::ui::TCheckBox *xbTakeItemFromPlayer, *xbGiveItemToPlayer, *xbItemToGivePickpocketable,
        *xbItemToLootPickpocketable;
    plat::ui::TLabel *lDescTake, *lGoldTake, *lDescGive, *lGoldGive, *lLootTitle, *lDescLoot;
    plat::ui::TComboBox *cbTakeItemFromPlayer, *cbGiveItemToPlayer, *cbLootItem;
    plat::ui::TEdit *eGoldToTakeFromPlayer, *eGoldToGiveToPlayer;
    // Conversation.
    plat::ui::TLabel *lDescConv, *lDescGreeting, *lDescAccept, *lDescAction, *lDescReject;
    plat::ui::TMemo *mGreeting, *mAction;
    plat::ui::TEdit *eAccept, *eReject;
    plat::ui::TButton *bGreeting, *bAccept, *bAction, *bReject, *bConvGreetingScript, *bConvActionScript;
    plat::ui::TPanel* pConvSubNodes;
    plat::ui::TPopupMenu* pmConversation;
    plat::ui::TMenuItem* miInsertToken;
    // Conversation condition.
    plat::ui::TRadioButton *rbPrerequisiteNone, *rbPrerequisiteIsPlotState, *rbPrerequisiteIsConversation;
    plat::ui::TLabel *lDescPlotState, *lDescConversation, *lCompletionPlotNode;
    plat::ui::TComboBox* cbCompletionPlotNode;
    // Other conversation.
    plat::ui::TMemo *mDescConvOther, *mPlotlessGreeting, *mUndefinedGreeting;
    plat::ui::TLabel *lPlotlessGreeting, *lUndefinedGreeting;
    plat::ui::TButton *bPlotlessGreeting, *bUndefinedGreeting, *bConvOtherOK;
    // Journal.
    plat::ui::TLabel* lJournalCompletionCondition;
    plat::ui::TCheckBox *xbJournal, *xbEnd;
    plat::ui::TMemo* mJournalEntry;
    plat::ui::TButton* bEditJournalEntry;
    plat::ui::TEdit* eExperience;

    // The localized-string bindings: name, journal, greeting, accept, action, reject, plotless,
    // undefined.
    std::unique_ptr<TKRTLocEdit> NameText, JournalText, GreetingText, AcceptText, ActionText, RejectText,
        PlotlessText, UndefinedText;

protected:
    void SetupPages() override;

private:
    void BuildBasicPages();
    void BuildContentPages();
    void SetupControlsAndLists();
    void AddCastMember(TPlotCastMember* member);
    plat::ui::TComboBox* MemberList(int32_t kind) const;
    void ShowMemberList(int32_t kind);
    void EnableTypesByCastKind();
    void SetLockControlsEnabled(bool enabled);
    void UpdateItemExchange();
    void UpdateTakeControls();
    void UpdateGiveControls();
    void SetLootControlsEnabled(bool enabled);
    void UpdateLootPickpocket();
    void UpdateUnlockerBox();
    void UpdateJournalControls();
    void SetPrerequisiteListEnabled(bool enabled);
    void ForceJournalEnd();
    void LockPageEnter();
    void ConditionPageEnter();
    void PreselectVillain();
    void FillItemList(plat::ui::TComboBox* list, bool tags);
    plat::ui::TTabSheet* NewSheet(const char* name);
    bool Finish();

    TPlotSummary* plot_;
    TPlotNode* node_;
    std::unique_ptr<TPlotNode> ownedNode_;  // a node the dialog made, until OK hands it over
    int32_t position_;
    bool newNode_ = false;
    bool hasConv_ = false;
    bool forcedEnd_ = false;
    bool loading_ = false;
    bool greetingsMode_ = false;
    TPlotCastMember* greetingsMember_ = nullptr;
    int32_t goldOnEnter_ = 0;
    plat::ui::TCustomEdit* tokenTarget_ = nullptr;
    std::vector<LocalizationEntry> loc_;  // the form's Tag table
public:
    // A row of the Tag table for a caption (and hints); its Tag.
    int LocTag(int32_t caption, int32_t hint = -1, int32_t longHint = -1);
};
