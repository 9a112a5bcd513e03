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
// The member has a text of its own for the editing language as its plotless greeting.
bool HasPlotlessGreeting(const TPlotCastMember* member);
// The shown name of a member: a creature's first name, a blank and its last name, else the
// blueprint's name; the editing language.
CExoString CastMemberName(const TPlotCastMember* member);
// Members the lists offer to this node: a member with a blueprint that no other node needs
// dead (or that is this node's own member).
bool MemberListed(const TPlotCastMember* member, const TPlotNode* node);

}  // namespace plotnode
