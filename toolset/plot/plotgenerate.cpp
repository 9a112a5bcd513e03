/*
 * Turns a plot held in memory into blueprints, scripts, conversations and journal entries in the
 * work folder. Prewrite comes first: it loads the journal, numbers cast and steps, and collects
 * script texts and conversation lines in their PrewriteData. Write(true) then saves the item
 * blueprints, runs GenerateNode for the steps before GenerateCastMember for the members, because
 * steps change the blueprints that members save, and ends with compiling and the journal.
 * Write(false) follows the same route but clears script links and inventory items instead of
 * saving. Write releases the journal, so each Write needs its own Prewrite.
 */
#include "plot/plotgenerate.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "compiler/scriptcompiler.h"
#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "module/resourcefilename.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "plot/journal.h"
#include "plot/plotacquire.h"
#include "plot/plotscripts.h"
#include "script/scriptcreator.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"

namespace {

// These are indexes into a blueprint's Scripts array and must keep to the order of the label
// tables named beside them, or a script lands on another event.
constexpr int kCreatureScriptDeath = 10;  // TKRCreature::kScriptLabels
constexpr int kSituatedOnDeath = 2;       // TKRSituated::kScriptLabels
constexpr int kSituatedOnOpen = 7;
constexpr uint16_t kJournalFileType = TJournalFile::kJournalFileType;

// Empty when the alias list is not up yet; SaveBlueprint takes that as a failed save.
CExoString WorkFolder() {
    if (!g_pExoBase || !g_pExoBase->Aliases) return CExoString();
    return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
}

// Makes files just written visible to lookups by resref, which both the script compiler and the
// search for unique names depend on.
void RescanWorkFolder() {
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
}

CExoString FileName(const CResRef& resRef, uint16_t type) {
    return resRef.CopyToString() + CExoString(".") + ExoExtensionOfType(type);
}

void Report(const TPlotProgress& progress, TPlotWriteStep step, const CExoString& name) {
    if (progress) progress(step, name);
}

// Saves the blueprint as "<work folder>\<resref>.<extension>"; false for an unsafe name.
bool SaveBlueprint(TKRTemplate* blueprint, const CResRef& resRef, uint16_t type) {
    const CExoString folder = WorkFolder();
    CExoString path;
    const CExoString extension = CExoString(".") + ExoExtensionOfType(type);
    if (!blueprint || folder.IsEmpty() || !NewResourceFilePath(folder, resRef.CopyToString(), extension, path))
        return false;
    return blueprint->SaveToFile(path.Text());
}

// The data part of a cast blueprint, for its resref; null for none or another kind.
TKRObject* ObjectOf(TKRTemplate* blueprint) {
    // The cast has to go through the concrete kind, since the resref sits in the TKRObject part,
    // which a TKRTemplate pointer does not reach directly.
    if (!blueprint) return nullptr;
    if (TKRCreatureTemplate* creature = blueprint->AsCreature()) return creature;
    if (TKRDoorTemplate* door = blueprint->AsDoor()) return door;
    if (TKRPlaceableTemplate* placeable = blueprint->AsPlaceable()) return placeable;
    return nullptr;
}

// 0xFFFF tells GenerateCastMember that there is no blueprint file to save for this member.
uint16_t TypeOfKind(int32_t kind) {
    switch (kind) {
        case kPlotKindCreature: return kPlotTypeCreature;
        case kPlotKindDoor: return kPlotTypeDoor;
        case kPlotKindPlaceable: return kPlotTypePlaceable;
        default: return 0xFFFF;
    }
}

// Null for a door, so the item handling in GenerateNode and RemoveGeneratedItems skips door steps
// altogether.
TKRContainer* InventoryOf(TPlotNode* node) {
    if (node->CastCreature) return node->CastCreature;
    if (node->CastPlaceable) return node->CastPlaceable;
    return nullptr;
}

CResRef LootResRef(const TPlotNode* node) {
    return node->ItemLoot && node->ItemLoot->Template ? node->ItemLoot->Template->TemplateResRef : CResRef();
}

// An inventory entry of the item blueprint with no position, placed in the first free cell.
void AddInventoryItem(TKRContainer* inventory, const CResRef& resRef, uint8_t flags) {
    // An exception ends here, so one item that cannot be added does not stop the rest of the plot
    // from being generated.
    try {
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->ResRef = std::make_unique<CResRef>(resRef);
        entry->flags = flags;
        inventory->AddEntry(entry, TKRContainer::kBlueprintForm);
    } catch (const std::exception&) {
    }
}

// The counterpart of AddInventoryItem. It works on the blueprint in memory alone; a saved file
// keeps its items.
void RemoveInventoryItem(TKRContainer* inventory, const CResRef& resRef) {
    try {
        inventory->RemoveItemByResRef(resRef, 0);
    } catch (const std::exception&) {
    }
}

// A new line of the conversation: an entry (NPC) or a reply (player).
std::unique_ptr<SyncStruct> NewLine(bool isReply, const CExoLocString& text, const CResRef& active,
                                    const CResRef& script, const char* comment) {
    // Active takes the script that decides whether the line is offered, Script the one that runs
    // with the line. The show scripts go to the first and the action script to the second.
    auto dialogue = std::make_unique<TDialogue>();
    dialogue->Text = text;
    dialogue->Active = active;
    dialogue->Script = script;
    dialogue->Comment = CExoString(comment);
    return std::make_unique<SyncStruct>(std::move(dialogue), -1, -1, isReply);
}

// Moves a root entry to a position counted from the top, as the generator lays out greetings; the
// conversation's own orders count from the bottom child.
void PlaceRootEntry(TDataFile& file, SyncStruct* entry, int32_t positionFromTop) {
    // The entry must already be in the file, because the count of root entries includes it.
    if (!entry) return;
    const int32_t count = file.Entries.GetChildren(-1, nullptr);
    // With 4 root entries, position 0 becomes order 3 and position 2 becomes order 1. A position
    // past the end, say 9, is clamped to 3 and becomes order 0, the bottom.
    file.SetOrder(entry, count - 1 - std::min(std::max(positionFromTop, 0), count - 1));
}

// Adds the line strictly at the top level, then hangs it under the parent.
SyncStruct* AddUnder(TDataFile& file, std::unique_ptr<SyncStruct> line, SyncStruct* parent) {
    // The parent's index is looked up after the line was added, so it is valid for the list as it
    // then stands. With a null parent the line stays at the top level.
    SyncStruct* added = file.AddNode(line, true);
    if (added && parent) file.MoveNode(added, file.IndexOf(parent));
    return added;
}

// Compares addresses and never reads through the member pointer, so two members with the same
// blueprint still count as different.
bool BelongsTo(const TPlotSummary& plot, const TPlotCastMember* member) {
    for (const auto& held : plot.CastList)
        if (held.get() == member) return true;
    return false;
}

bool BelongsTo(const TPlotSummary& plot, const TPlotProp* prop) {
    for (const auto& held : plot.PropList)
        if (held.get() == prop) return true;
    return false;
}

}  // namespace

// ---- steps ----

void PrewriteCastMember(TPlotCastMember* member) {
    // Replaces what an earlier run left. Prewrite does this for the whole cast before the first
    // step, since a step may write into the conversation of its cast member or of its unlocker.
    if (!member) return;
    member->PrewriteData = std::make_unique<TPlotCastPrewriteData>();
    member->PrewriteData->Conversation = std::make_unique<TDataFile>();
}

void AddCastGreetings(TPlotCastMember* member) {
    if (!member || !member->PrewriteData || !member->PrewriteData->Conversation) return;
    TDataFile& file = *member->PrewriteData->Conversation;
    // Called after the steps have placed their greetings, as the position of the plotless line
    // counts on them being there.
    const CResRef plotless = BuildPlotlessScript(member);
    auto line = NewLine(false, member->GreetPlotless, plotless, CResRef(), kPlotlessComment);
    // Step greetings take positions 0 to count - 1, so the plotless line goes to position count,
    // right below them. With 3 steps that is position 3.
    PlaceRootEntry(file, file.AddNode(line, false), member->Summary ? member->Summary->GetNodeCount() : 0);
    // This line has no condition script, so unlike the plotless greeting it is not tied to the
    // state of the plot.
    line = NewLine(false, member->GreetUndefined, CResRef(), CResRef(), kUndefinedComment);
    file.AddNode(line, false);
}

void PrewriteNode(TPlotNode* node) {
    if (!node) return;
    // Fresh objects on each run keep script text of an earlier Prewrite from being written again.
    node->ScriptCreator = std::make_unique<TScriptCreator>();
    node->PrewriteData = std::make_unique<TPlotNodePrewriteData>();
    // A prerequisite without an ID ends the work here. The step keeps its new, empty PrewriteData,
    // and GenerateNode writes no script for an empty text.
    if (node->PreReq && node->PreReq->ID == -1) return;
    if (!node->PreReq && node->CastMember) node->CastMember->HasStartNode = true;
    // Each prop is set again to itself because Prewrite may just have renamed its blueprint, while
    // the step holds a resref of its own, such as ItemGiveResRef, which is tested below.
    node->SetItemGive(node->ItemGive);
    node->SetItemTake(node->ItemTake);
    node->SetItemLoot(node->ItemLoot);
    // Without a conversation, a door or a placeable that holds no loot is handled by being opened.
    // A placeable with loot gets no open script; its item goes through the acquire line below.
    if (node->HasConv) {
        BuildNodeConversation(node);
    } else if (node->CastDoor || (node->CastPlaceable && !node->ItemLoot)) {
        BuildOpenScript(node);
        if (node->Unlocker) {
            if (node->UnlockerConv) BuildNodeConversation(node);
            BuildUsedScript(node);
        }
    }
    if (node->Enemy) BuildDeathScript(node);
    // Acquire lines of all steps gather in one script, which Write saves once after the steps and
    // members are done.
    if (node->ItemGiveResRef.IsSet() || node->ItemLoot) BuildAcquireLine(node);
    if (node->HasJournalEntry()) AddNodeJournalEntry(node);
}

void BuildNodeConversation(TPlotNode* node) {
    if (!node) return;
    // An unlocker takes the conversation over from the cast member, so the lines go into the
    // unlocker's file.
    TPlotCastMember* speaker = node->Unlocker ? node->Unlocker : node->CastMember;
    if (!speaker || !speaker->PrewriteData || !speaker->PrewriteData->Conversation) return;
    TDataFile& file = *speaker->PrewriteData->Conversation;
    TPlotNodeConversation& conversation = node->Conversation;
    // A free-form conversation is pasted at the top level as it is. The return leaves the action
    // and show texts unbuilt, so GenerateNode writes none of them for this step.
    if (conversation.ConvIsFreeForm) {
        if (conversation.FreeFormFile) file.Paste(nullptr, conversation.FreeFormFile.get());
        return;
    }

    const CResRef show = BuildShowScript(node);
    auto line = NewLine(false, conversation.ConvGreet, show, CResRef(), kGreetingComment);
    SyncStruct* greeting = file.AddNode(line, false);
    // IDs start at 1 and positions at 0, so step 1 has its greeting at the top and later steps
    // follow in order.
    PlaceRootEntry(file, greeting, node->ID - 1);
    // A single-line conversation stops at the greeting. Otherwise the greeting gets two player
    // replies: accept, which leads to the action line, and reject, which leads nowhere and runs
    // nothing.
    if (!conversation.ConvIsSingle) {
        const CResRef showY = BuildShowYScript(node);
        SyncStruct* accept =
            AddUnder(file, NewLine(true, conversation.ConvAccept, showY, CResRef(), kGreetingComment), greeting);
        const CResRef action = BuildActionScript(node);
        auto actionLine = NewLine(false, conversation.ConvAction, CResRef(), action, kActionComment);
        // QuestEntry has to equal the ID that AddNodeJournalEntry gives the entry, and Quest the
        // tag of the plot's category, or the line would point to no entry.
        if (node->JournalInConversation()) {
            actionLine->Dialogue->Quest = node->Summary ? node->Summary->JournalTag : CExoString();
            actionLine->Dialogue->QuestEntry = node->ID;
        }
        AddUnder(file, std::move(actionLine), accept);
        AddUnder(file, NewLine(true, conversation.ConvReject, CResRef(), CResRef(), kRejectionComment), greeting);
    }
    // Both endings get the script, so it runs whether the player finishes the conversation or
    // breaks it off. It is set on the speaker's whole file and thus covers that speaker's other
    // steps too.
    if (node->Enemy) {
        file.EndConversation = CResRef(kPlotConversationEndScript);
        file.EndConverAbort = CResRef(kPlotConversationEndScript);
    }
}

void AddNodeJournalEntry(TPlotNode* node) {
    // The category exists from Prewrite until Write releases the journal; outside that span
    // nothing is added.
    if (!node || !node->Summary || !node->Summary->JournalCategory) return;
    TJournalEntry* entry = node->Summary->JournalCategory->AddEntry();
    entry->SetID(node->ID);
    entry->End = node->JournalEnd;
    entry->Text = node->JournalEntry;
}

namespace {

// Writes one of a step's or cast member's script texts and lists it with the plot; false when
// it has none or the write failed (a failed write also clears allWritten).
bool WritePlotScript(TPlotSummary* plot, const TPlotProgress& progress, bool& allWritten, const CResRef& name,
                     const std::string& text, bool conditional) {
    // Having no text is not a failure: the result is false so that callers set no link, but
    // allWritten stays as it was.
    if (text.empty()) return false;
    // A script the designer changed by hand and chose to keep is compiled as it stands.
    const bool kept = plot && plot->IsKept(name.CopyToString(), kPlotTypeScriptSource);
    if (!kept && !WriteScriptSource(name, text)) {
        allWritten = false;
        return false;
    }
    // A kept script is listed as well, so it is compiled with the others, but it is not reported
    // as written.
    if (plot) plot->AddScript(name, conditional);
    if (!kept) Report(progress, TPlotWriteStep::FileWritten, FileName(name, kPlotTypeScriptSource));
    return true;
}

}  // namespace

bool GenerateNode(TPlotNode* node, bool writeMode, const TPlotProgress& progress) {
    // A step that was never prewritten counts as done, so it does not spoil the result of the
    // whole plot.
    if (!node || !node->PrewriteData) return true;
    TPlotSummary* plot = node->Summary;
    bool allWritten = true;
    auto writeScript = [&](const CResRef& name, const std::string& text, bool conditional) {
        return WritePlotScript(plot, progress, allWritten, name, text, conditional);
    };

    if (writeMode && (node->HasConv || node->UnlockerConv)) {
        writeScript(NodeScriptName(node, "_action"), node->PrewriteData->ActionScript, false);
        writeScript(NodeScriptName(node, "_show_y"), node->PrewriteData->ShowYScript, true);
        writeScript(NodeScriptName(node, "_show"), node->PrewriteData->ShowScript, true);
    }

    TKRDoorTemplate* door = node->CastDoor;
    TKRPlaceableTemplate* placeable = node->CastPlaceable;
    // Null when the unlocker is a creature or a door; the OnUsed handling below is for placeables
    // alone.
    TKRPlaceableTemplate* unlocker =
        node->Unlocker && node->Unlocker->Template ? node->Unlocker->Template->AsPlaceable() : nullptr;

    if (node->HasConv) {
        if (placeable) {
            // With its inventory off, using the placeable opens no container window and the OnUsed
            // script can start the conversation.
            placeable->HasInventory = 0;
            placeable->OnUsed = CResRef(kConversationPlaceableScript);
        }
        if (door) {
            // The door must be locked, since OnFailToOpen fires when someone tries a locked door,
            // and that event starts the conversation.
            door->Locked = 1;
            door->OnFailToOpen = CResRef(kConversationDoorScript);
        }
    } else if (door || (placeable && !node->ItemLoot)) {
        // The casts give both branches one type; the two template classes are otherwise unrelated
        // pointers to the conditional operator.
        TKRSituated* situated = door ? static_cast<TKRSituated*>(door) : static_cast<TKRSituated*>(placeable);
        if (writeMode) {
            const CResRef open = MemberScriptName(node->CastMember, "onopen");
            // The empty alternative makes this a temporary copy of the text, which the reference
            // keeps alive to the end of the block.
            const std::string& text =
                node->CastMember->PrewriteData ? node->CastMember->PrewriteData->OpenScript : std::string();
            // One script serves both events, so smashing the object counts like opening it. If it
            // was not written, both slots keep what they held.
            if (writeScript(open, text, false)) {
                situated->Scripts[kSituatedOnDeath] = open;
                situated->Scripts[kSituatedOnOpen] = open;
            }
            if (unlocker) {
                CResRef used = MemberScriptName(node->Unlocker, "onused");
                const std::string& usedText =
                    node->Unlocker->PrewriteData ? node->Unlocker->PrewriteData->UsedScript : std::string();
                // Unlike the open script, a missing or failed used script clears the slot.
                if (!writeScript(used, usedText, false)) used = CResRef();
                unlocker->OnUsed = used;
            }
        } else {
            // Undo mode: the links are cleared so that the blueprints in memory no longer name
            // generated scripts.
            situated->Scripts[kSituatedOnDeath] = CResRef();
            situated->Scripts[kSituatedOnOpen] = CResRef();
            if (unlocker) unlocker->OnUsed = CResRef();
        }
    }

    // Players can click a placeable only when it is useable and not static, so both are forced for
    // the step's own placeable and for the unlocker, in either mode.
    for (TKRPlaceableTemplate* used : {placeable, unlocker}) {
        if (!used) continue;
        used->Useable = 1;
        used->Static = 0;
    }

    if (TKRContainer* inventory = InventoryOf(node)) {
        // The item goes into the inventory only if it can be got from there, by killing the holder
        // or by picking its pocket. RemoveGeneratedItems repeats this condition, so the two must
        // change together.
        if (node->ItemGiveResRef.IsSet() && (node->Killable || node->ItemGivePickable)) {
            const uint8_t flags = kInventoryDropable | (node->ItemGivePickable ? kInventoryPickpocketable : 0);
            if (writeMode) AddInventoryItem(inventory, node->ItemGiveResRef, flags);
            else RemoveInventoryItem(inventory, node->ItemGiveResRef);
        }
        if (node->ItemLoot) {
            // Must come after the conversation branch above, which switches the inventory off; a
            // placeable with loot needs it on again.
            if (placeable) placeable->HasInventory = 1;
            const uint8_t flags = kInventoryDropable | (node->ItemLootPickable ? kInventoryPickpocketable : 0);
            if (writeMode) AddInventoryItem(inventory, LootResRef(node), flags);
            else RemoveInventoryItem(inventory, LootResRef(node));
        }
    }
    return allWritten;
}

bool GenerateCastMember(TPlotCastMember* member, bool writeMode, const TPlotProgress& progress) {
    if (!member) return true;
    TPlotSummary* plot = member->Summary;
    TPlotCastPrewriteData* data = member->PrewriteData.get();
    bool allWritten = true;
    auto writeScript = [&](const CResRef& name, const std::string& text, bool conditional) {
        return WritePlotScript(plot, progress, allWritten, name, text, conditional);
    };

    // Stays unset in undo mode or for a member without conversation steps, and the assignments
    // below then clear the blueprint's link.
    CResRef conversation;
    if (writeMode && member->ConvNodeCount > 0 && data) {
        conversation = MemberConversationName(member);
        // A conversation the designer chose to keep is left untouched on disk but still listed
        // with the plot.
        if (plot && plot->IsKept(conversation.CopyToString(), kResTypeDlg)) {
            plot->AddResource(conversation, kResTypeDlg);
        } else if (WriteConversationFile(data->Conversation.get(), conversation.CopyToString())) {
            if (plot) plot->AddResource(conversation, kResTypeDlg);
            Report(progress, TPlotWriteStep::FileWritten, FileName(conversation, kResTypeDlg));
        } else {
            allWritten = false;
        }
        writeScript(MemberScriptName(member, "plotless"), data->PlotlessScript, true);
    }

    CResRef death;
    // The name is passed on only once the script is written, so the death slot never names a
    // script that failed to save.
    if (member->IsToBeKilled != 0 && writeMode && data) {
        const CResRef name = MemberScriptName(member, "ondeath");
        if (writeScript(name, data->DeathScript, false)) death = name;
    }

    TKRTemplate* blueprint = member->Template;
    if (TKRCreatureTemplate* creature = blueprint ? blueprint->AsCreature() : nullptr) {
        creature->Conversation = conversation;
        // Doors and placeables get no death script here, because GenerateNode has already filled
        // their slots.
        creature->Scripts[kCreatureScriptDeath] = death;
    } else if (TKRDoorTemplate* door = blueprint ? blueprint->AsDoor() : nullptr) {
        door->Conversation = conversation;
    } else if (TKRPlaceableTemplate* placeable = blueprint ? blueprint->AsPlaceable() : nullptr) {
        placeable->Conversation = conversation;
    }

    TKRObject* object = ObjectOf(blueprint);
    const uint16_t type = TypeOfKind(member->Kind);
    if (!object || type == 0xFFFF) return allWritten;
    // A blueprint found in ReplacedResList by type and resref keeps its name, so the save goes
    // over the same file instead of leaving one more copy beside it.
    bool ownCopy = false;
    if (plot)
        for (const TPlotNamedValue& replaced : plot->ReplacedResList)
            ownCopy = ownCopy || (replaced.Value == type && object->TemplateResRef == CResRef(replaced.Name));
    if (member->CopyBlueprint && !ownCopy && g_pExoResMan) {
        CResRef unique;
        if (g_pExoResMan->MakeUniqueResRef(object->TemplateResRef, type, unique)) object->TemplateResRef = unique;
    }
    // Saving comes after the links, the items and the final resref are set, since the file holds
    // the blueprint as it stands now.
    if (writeMode && object->TemplateResRef.IsSet()) {
        if (SaveBlueprint(blueprint, object->TemplateResRef, type)) {
            if (plot) plot->AddResource(object->TemplateResRef, type);
            // Rescanned after each member, not once at the end: the next copy of the same
            // blueprint asks for a unique name, and would be given this one again if the new file
            // were not yet known.
            RescanWorkFolder();
            Report(progress, TPlotWriteStep::FileWritten, FileName(object->TemplateResRef, type));
        } else {
            allWritten = false;
        }
    }
    return allWritten;
}

void RemoveGeneratedItems(TPlotNode* node) {
    if (!node) return;
    // Run after the members are saved. The files keep the items, while the blueprints in memory
    // lose them, so the next Write does not add them a second time.
    TKRContainer* inventory = InventoryOf(node);
    if (!inventory) return;
    if (node->ItemGiveResRef.IsSet() && (node->Killable || node->ItemGivePickable))
        RemoveInventoryItem(inventory, node->ItemGiveResRef);
    if (node->ItemLoot) RemoveInventoryItem(inventory, LootResRef(node));
}

// The resource manager knows only files that exist, and the items of this run are saved later, in
// Write. The names set carries the resrefs already handed out, so two copied props cannot share
// one.
CResRef MakeUniqueItemResRef(const CResRef& resRef, std::set<std::string>& names) {
    CResRef unique = resRef;
    if (g_pExoResMan) g_pExoResMan->MakeUniqueResRef(resRef, kPlotTypeItem, unique);
    CExoString text = unique.CopyToString();
    const int length = text.GetLength();
    // "sword001" splits into stem "sword" and digits "001", so number is 1. If it is taken, the
    // loop forms "sword001" once more, then "sword002". A name without three digits at the end
    // starts at 0 and loses its last three characters: "ring" gives "r000".
    const CExoString stem = text.Left(length > 3 ? length - 3 : 0);
    const CExoString digits = text.Right(length < 3 ? length : 3);
    int32_t number = 0;
    bool isNumber = digits.GetLength() == 3;
    for (int i = 0; i < digits.GetLength(); ++i)
        if (digits[i] < '0' || digits[i] > '9') isNumber = false;
    if (isNumber) number = digits.AsInt();
    // Names are compared in lower case, so two that differ only in case count as the same.
    auto taken = [&](const CResRef& name) {
        if (names.count(name.CopyToString().LowerCase().Text())) return true;
        return g_pExoResMan && g_pExoResMan->Exists(name, kPlotTypeItem);
    };
    // Each pass forms the name from the stem and the number, the first one from its own number.
    while (taken(unique) && number < 1000) {
        CExoString candidate;
        candidate.Format("%s%03d", stem.Text(), number);
        unique = CutPlotName(candidate);
        ++number;
    }
    names.insert(unique.CopyToString().LowerCase().Text());
    return unique;
}

// ---- the plot ----

bool TPlotSummary::CanGenerate() const {
    // Later stages use the blueprints of props and cast members without checking them again, so a
    // plot that lacks one is refused here.
    for (const auto& prop : PropList)
        if (!prop || !prop->Template) return false;
    for (size_t i = 0; i < NodeList.size(); ++i) {
        const TPlotNode* node = NodeList[i].get();
        if (!node || !node->CastMember || !node->CastMember->Template || !BelongsTo(*this, node->CastMember))
            return false;
        // Unlocker, props and prerequisite may be absent, but one that is set must belong to this
        // plot.
        if (node->Unlocker && !BelongsTo(*this, node->Unlocker)) return false;
        for (const TPlotProp* prop : {node->ItemGive, node->ItemTake, node->ItemLoot})
            if (prop && !BelongsTo(*this, prop)) return false;
        if (node->PreReq && IndexOfNode(node->PreReq) < 0) return false;
    }
    return true;
}

bool TPlotSummary::Prewrite() {
    // Refused before anything is changed, so a plot that cannot be generated keeps its tags, IDs
    // and resrefs.
    if (!CanGenerate()) return false;
    Journal = std::make_unique<TJournalFile>();
    // A failed load alone is fine: the module may simply have no journal yet. The flag is set only
    // when there is one that cannot be read, and Write(true) then stops.
    JournalUnreadable = !Journal->Load() && TJournalFile::HeldButUnreadable();
    if (JournalTag.IsEmpty()) {
        CExoString name;
        if (!Name.GetText(EditingLanguage, name, 0)) name = CExoString();
        // At most 32 characters, so a name of 40 loses its last 8. A tag that is already set is
        // kept, even if the plot's name has changed since.
        JournalTag = name.Left(32);
    }
    // The category belongs to Journal, so the pointer is cleared wherever Journal is reset.
    JournalCategory = Journal->AddCategory();
    JournalCategory->Name = JournalName;
    JournalCategory->Tag = JournalTag;
    // Has to precede the steps, whose PrewriteNode calls add their acquire lines.
    PrepareAcquireScript();
    for (size_t i = 0; i < CastList.size(); ++i) {
        TPlotCastMember* member = CastList[i].get();
        member->CastID = static_cast<int32_t>(i);
        member->Summary = this;
        PrewriteCastMember(member);
    }
    std::set<std::string> names;
    for (const auto& prop : PropList) {
        if (!prop->Template || !prop->CopyBlueprint) continue;
        prop->Template->TemplateResRef = MakeUniqueItemResRef(prop->Template->TemplateResRef, names);
        // Cleared once the copy has its own resref, so a later Prewrite keeps that name instead of
        // choosing another.
        prop->CopyBlueprint = false;
    }
    for (size_t i = 0; i < NodeList.size(); ++i) {
        TPlotNode* node = NodeList[i].get();
        node->Summary = this;
        // The first step gets ID 1. The same number places its greeting and identifies its journal
        // entry, so reordering NodeList changes both.
        node->SetId(static_cast<int32_t>(i) + 1);
        PrewriteNode(node);
    }
    for (const auto& member : CastList) AddCastGreetings(member.get());
    return true;
}

bool TPlotSummary::Write(bool writeMode, const TPlotProgress& progress) {
    // No journal means that Prewrite has not run or that an earlier Write has used up its result.
    if (!Journal) return false;
    // A journal written over one that could not be read would hold this plot's category alone:
    // nothing is written.
    if (writeMode && JournalUnreadable) {
        Journal.reset();
        JournalCategory = nullptr;
        return false;
    }
    bool allWritten = true;
    if (writeMode) {
        for (const auto& prop : PropList) {
            if (!prop->Template) continue;
            const CResRef resRef = prop->Template->TemplateResRef;
            // Listed even when the save fails, so that deleting the plot still removes it.
            if (SaveBlueprint(prop->Template, resRef, kPlotTypeItem))
                Report(progress, TPlotWriteStep::FileWritten, FileName(resRef, kPlotTypeItem));
            else
                allWritten = false;
            AddResource(resRef, kPlotTypeItem);
        }
        RescanWorkFolder();
    }
    for (const auto& node : NodeList)
        if (!GenerateNode(node.get(), writeMode, progress)) allWritten = false;
    for (const auto& member : CastList)
        if (!GenerateCastMember(member.get(), writeMode, progress)) allWritten = false;
    if (writeMode) {
        // Not needed in undo mode, where GenerateNode has already removed the items.
        for (const auto& node : NodeList) RemoveGeneratedItems(node.get());
        // The item-acquired script is compiled but not listed as the plot's own: it stays when
        // the plot is deleted.
        if (AcquireScriptLines && SaveScriptLines(AcquireScript, *AcquireScriptLines)) {
            // The value 0 makes CompileScripts treat it as an ordinary script and not as a
            // conditional.
            ScriptList.push_back({AcquireScript.CopyToString(), 0});
            Report(progress, TPlotWriteStep::FileWritten, FileName(AcquireScript, kPlotTypeScriptSource));
        } else {
            allWritten = false;
        }
        // The sources must be known to the resource manager before the compiler asks for them by
        // name.
        RescanWorkFolder();
        CompileScripts(progress);
        RecordDigests();
        if (Journal->Save())
            Report(progress, TPlotWriteStep::FileWritten,
                   FileName(CResRef(TJournalFile::kJournalFileName), kJournalFileType));
        else
            allWritten = false;
    }
    Journal.reset();
    JournalCategory = nullptr;
    return allWritten;
}

void TPlotSummary::CompileScripts(const TPlotProgress& progress) {
    // The compiler reads its sources through the resource manager and writes through the alias,
    // so the current directory plays no part.
    CScriptCompiler compiler;
    SetUpPlotCompiler(compiler);
    // Per-file cleanup is off for the length of the batch; FinishBatch closes it, and the setting
    // is then put back.
    compiler.SetPerFileCleanup(0);
    for (const TPlotNamedValue& script : ScriptList) {
        compiler.SetCompileConditional(script.Value != 0 ? 1 : 0);
        // A script that does not compile posts a message, prefixed with its name when the compiler
        // gives a text. The batch goes on, and the result of Write is not affected.
        if (compiler.CompileFile(script.Name) < 0 && ToolsetGlobals.MessageQueue) {
            CExoString message = compiler.GetLastErrorText();
            if (message.IsEmpty()) message = script.Name;
            else message = script.Name + CExoString(": ") + message;
            ToolsetGlobals.MessageQueue->Post(message, false);
        }
        Report(progress, TPlotWriteStep::ScriptCompiled, script.Name);
    }
    compiler.FinishBatch();
    compiler.SetPerFileCleanup(1);
    RescanWorkFolder();
}
