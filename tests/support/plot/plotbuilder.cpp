/*
 * Builds plots in memory for tests, going from blueprints to cast members and props and then to
 * steps that point at them. The free functions make blueprints with a resref, tag and type set,
 * and PlotBuilder appends objects to the one summary it owns. Its appending methods return raw
 * pointers that stay usable because the summary keeps the objects, and Take hands that summary
 * over without moving it in memory. After Take the builder holds no plot, so no other method may
 * be called on it. FullPlot runs the whole sequence once with fixed contents.
 */
#include "support/plot/plotbuilder.h"

#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"

namespace krtest {

namespace {

// Both numeric arguments are 0, so every text made here lands in the same slot of its localized
// string.
CExoLocString Text(const char* text) {
    CExoLocString result;
    result.AddString(0, CExoString(text), 0);
    return result;
}

// Returns the concrete blueprint type rather than a base pointer, so the callers can go on to set
// fields such as KeyName without a cast. The tag doubles as the displayed name.
template <class Blueprint>
Blueprint* Named(Blueprint* blueprint, const char* resRef, const char* tag, uint16_t type) {
    blueprint->TemplateResRef = CResRef(resRef);
    blueprint->Tag = CExoString(tag);
    blueprint->LocName = Text(tag);
    blueprint->SetResourceType(type);
    return blueprint;
}

}  // namespace

TKRCreatureTemplate* NewCreature(const char* resRef, const char* tag) {
    auto* creature = Named(new TKRCreatureTemplate(), resRef, tag, kPlotTypeCreature);
    creature->FirstName = Text(tag);
    return creature;
}

TKRDoorTemplate* NewDoor(const char* resRef, const char* tag, const char* keyName) {
    auto* door = Named(new TKRDoorTemplate(), resRef, tag, kPlotTypeDoor);
    door->KeyName = CExoString(keyName);
    return door;
}

TKRPlaceableTemplate* NewPlaceable(const char* resRef, const char* tag, const char* keyName) {
    auto* placeable = Named(new TKRPlaceableTemplate(), resRef, tag, kPlotTypePlaceable);
    placeable->KeyName = CExoString(keyName);
    return placeable;
}

TKRItemTemplate* NewItem(const char* resRef, const char* tag) {
    return Named(new TKRItemTemplate(), resRef, tag, kPlotTypeItem);
}

void PutInventoryEntry(TKRContainer& inventory, const char* resRef) {
    // A container without an item list is left as it is, so the call then adds nothing.
    if (!inventory.Items) return;
    auto entry = std::make_unique<KRInventoryObjectRef>();
    // The column is the list size before the push: with two entries present the new one gets x =
    // 2, y = 0. This finds a free column only while the earlier entries were placed the same way.
    entry->x = static_cast<int16_t>(inventory.Items->size());
    entry->y = 0;
    entry->ResRef = std::make_unique<CResRef>(resRef);
    inventory.Items->push_back(std::move(entry));
}

PlotBuilder::PlotBuilder() : plot_(std::make_unique<TPlotSummary>()) {}

PlotBuilder& PlotBuilder::Id(int32_t id) {
    plot_->SetPlotId(id);
    return *this;
}

// The raw pointer is taken before the move, since the unique_ptr is empty afterwards. It does not
// own the member, which lives as long as the plot.
TPlotCastMember* PlotBuilder::Cast(int32_t type, TKRTemplate* blueprint) {
    auto member = std::make_unique<TPlotCastMember>();
    member->Type = type;
    member->Summary = plot_.get();
    // Read before the insertion, so the first member gets 0 and the second 1.
    member->CastID = plot_->GetCastCount();
    member->SetTemplate(blueprint);
    TPlotCastMember* added = member.get();
    plot_->InsertCastMember(std::move(member), -1);
    return added;
}

// The -1 passed on insertion, here as for members and steps, asks for the end of the list, so
// props keep the order of the calls.
TPlotProp* PlotBuilder::Prop(TKRItemTemplate* item, bool copyBlueprint) {
    auto prop = std::make_unique<TPlotProp>(item, copyBlueprint);
    TPlotProp* added = prop.get();
    plot_->InsertProp(std::move(prop), -1);
    return added;
}

// The member and the prerequisite are stored as plain pointers, so both should belong to this same
// plot. A null prerequisite makes a step that waits for no other.
TPlotNode* PlotBuilder::Node(TPlotCastMember* member, TPlotNode* prerequisite) {
    auto node = std::make_unique<TPlotNode>();
    node->Summary = plot_.get();
    node->SetCastMember(member);
    node->PreReq = prerequisite;
    TPlotNode* added = node.get();
    plot_->InsertNode(std::move(node), -1);
    // Set after the insertion, when the count already includes this step: ids run 1, 2, 3, while
    // CastIDs start from 0.
    added->SetId(plot_->GetNodeCount());
    return added;
}

// Members and props are made before the steps because the steps keep pointers to them. The key and
// the amulet tie the steps together: the first gives the key, the second takes it and yields the
// amulet as loot, and the third takes the amulet.
std::unique_ptr<TPlotSummary> FullPlot() {
    PlotBuilder builder;
    builder.Id(7);
    TPlotSummary& plot = builder.Plot();
    plot.Name = Text("The lost amulet");
    plot.JournalName = Text("Amulet quest");
    plot.JournalTag = CExoString("p007_amulet");
    plot.WizCreated = false;
    plot.AddScript(CResRef("p007q001_act"), false);
    plot.AddResource(CExoString("p007_giver"), kPlotTypeCreature);

    TPlotCastMember* giver = builder.Cast(kPlotGiver, NewCreature("kr_wayfarer", "KR_WAYFARER"));
    giver->IsToBeKilled = 3;
    giver->GreetPlotless = Text("Safe travels.");
    giver->GreetUndefined = Text("Not now.");
    // The door's key name equals the tag of the key prop made below; change both together.
    TPlotCastMember* villain = builder.Cast(kPlotVillain, NewDoor("kr_door_tsample", "KR_DOOR", "KR_KEY"));
    TPlotCastMember* extra = builder.Cast(kPlotExtra, NewPlaceable("kr_chest001", "KR_CHEST"));
    TPlotProp* amulet = builder.Prop(NewItem("kr_amulet001", "KR_AMULET"));
    // Passes false for copyBlueprint where the amulet uses the default true, so the plot holds a
    // prop of each kind.
    TPlotProp* key = builder.Prop(NewItem("kr_key001", "KR_KEY"), false);

    TPlotNode* first = builder.Node(giver);
    first->Name = Text("Meet the wayfarer");
    first->Comments = CExoString("The start");
    first->JournalEntry = Text("A wayfarer lost an amulet.");
    first->XP = 50;
    first->HasConv = true;
    first->GoldGive = 10;
    first->SetItemGive(key);
    first->Conversation.ConvGreet = Text("Have you seen my amulet?");
    first->Conversation.ConvAccept = Text("I will look.");
    first->Conversation.ConvAction = Text("Take this key.");
    first->Conversation.ConvReject = Text("No time.");

    TPlotNode* second = builder.Node(villain, first);
    second->Name = Text("Open the door");
    second->Unlocker = extra;
    second->UnlockerConv = true;
    second->PreReqIsConv = true;
    second->Killable = true;
    second->Enemy = true;
    second->ItemGivePickable = true;
    second->SetItemTake(key);
    second->SetItemLoot(amulet);
    second->ItemLootPickable = true;
    second->GoldTake = 5;
    second->JournalEnd = true;
    second->Conversation.ConvIsSingle = true;
    second->Conversation.ConvIsFreeForm = true;
    // The eight script texts all differ, so a value that ends up in the wrong field shows when the
    // fields are compared.
    second->Conversation.ScriptCondGreet = CExoString("return TRUE;");
    second->Conversation.ScriptCondAccept = CExoString("return FALSE;");
    second->Conversation.ScriptActAction = CExoString("ActionOpen();");
    second->Conversation.ScriptActReject = CExoString("ActionWait();");
    second->Conversation.ScriptCHGreet = CExoString("#include \"p_greet\"");
    second->Conversation.ScriptCHAccept = CExoString("#include \"p_accept\"");
    second->Conversation.ScriptAHAction = CExoString("#include \"p_action\"");
    second->Conversation.ScriptAHReject = CExoString("#include \"p_reject\"");

    // Hangs on the first step, not the second, so the prerequisites form a branch with two
    // followers rather than a chain.
    TPlotNode* third = builder.Node(giver, first);
    third->Name = Text("Return the amulet");
    third->HasConv = true;
    third->SetItemTake(amulet);
    third->JournalEntry = Text("The amulet is back.");
    return builder.Take();
}

}  // namespace krtest
