// The steps of turning a plot into module resources (TPlotSummary::Prewrite and Write run them
// in order): the cast's conversations and greetings, each step's conversation lines, scripts and
// journal entry, and the blueprint fields and inventory items that make the cast take part.
#pragma once
#include <set>
#include <string>

#include "exobase/exostring.h"
#include "plot/plotsummary.h"

class TPlotCastMember;
class TPlotNode;

// Conversation comments of the generated lines.
inline constexpr const char* kGreetingComment = "Greeting node. Must stay at root level.";
inline constexpr const char* kActionComment =
    "Action node. Item exchanges, journal updates, and other scripted actions happen here.";
inline constexpr const char* kRejectionComment = "Rejection node";
inline constexpr const char* kPlotlessComment = "Plotless greeting";
inline constexpr const char* kUndefinedComment = "Undefined greeting";
// Event scripts of the game that start a placeable's or a door's conversation.
inline constexpr const char* kConversationPlaceableScript = "kr_g0_convplac";
inline constexpr const char* kConversationDoorScript = "kr_g0_convdoor";

// A new scratch record with an empty conversation.
void PrewriteCastMember(TPlotCastMember* member);
// The plotless and the undefined greeting at the root of the member's conversation.
void AddCastGreetings(TPlotCastMember* member);
// A new script creator and scratch record, then the step's conversation lines, scripts,
// item-acquired line and journal entry.
void PrewriteNode(TPlotNode* node);
// The step's greeting, accept, action and reject lines in its speaker's conversation.
void BuildNodeConversation(TPlotNode* node);
void AddNodeJournalEntry(TPlotNode* node);
// Writes the step's scripts (write mode) and sets the blueprint fields and inventory items of
// its cast member and unlocker.
bool GenerateNode(TPlotNode* node, bool writeMode, const TPlotProgress& progress);
// Writes the member's conversation and scripts (write mode), sets them on its blueprint, gives
// a copied blueprint a free name, and saves the blueprint (write mode).
bool GenerateCastMember(TPlotCastMember* member, bool writeMode, const TPlotProgress& progress);
// Takes the items the write put into the cast's inventories out of the blueprints in memory.
void RemoveGeneratedItems(TPlotNode* node);
// A name for a copy of the item blueprint that neither exists nor is in `names`, which then
// holds it too.
CResRef MakeUniqueItemResRef(const CResRef& resRef, std::set<std::string>& names);
