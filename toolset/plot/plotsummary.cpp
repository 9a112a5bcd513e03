/*
 * Keeps the working model of one plot: its cast, props and steps, and the lists of scripts and
 * resources that belong to it. The summary owns members, props and steps through unique pointers,
 * and a member or prop in turn owns its blueprint. Steps only borrow pointers to members, props
 * and other steps, and cache views or copies of their data, so removing something also visits the
 * steps that refer to it. Lookups answer a miss with null or -1. The plot's prefix goes into each
 * step's base name, so the plot id has to be set before the step ids.
 */
#include "plot/plotsummary.h"

#include <algorithm>

#include "conversation/datafile.h"
#include "exobase/exobase.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "plot/journal.h"
#include "script/scriptcreator.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

namespace {

// The data part of a cast blueprint, for its tag; null for none or another kind.
const TKRObject* CastObjectOf(TKRTemplate* blueprint) {
    if (!blueprint) return nullptr;
    if (TKRCreatureTemplate* creature = blueprint->AsCreature()) return creature;
    if (TKRDoorTemplate* door = blueprint->AsDoor()) return door;
    if (TKRPlaceableTemplate* placeable = blueprint->AsPlaceable()) return placeable;
    return nullptr;
}

// The inventory of a cast blueprint: creatures and placeables have one, doors none.
TKRContainer* InventoryOf(TKRTemplate* blueprint) {
    if (!blueprint) return nullptr;
    if (TKRCreatureTemplate* creature = blueprint->AsCreature()) return creature;
    if (TKRPlaceableTemplate* placeable = blueprint->AsPlaceable()) return placeable;
    return nullptr;
}

// The key of a door or placeable blueprint; null for other kinds.
CExoString* KeyNameOf(TKRTemplate* blueprint) {
    // The result points into the blueprint itself, so ReplacePropItem can rewrite the key in place
    // through it.
    if (!blueprint) return nullptr;
    if (TKRDoorTemplate* door = blueprint->AsDoor()) return &door->KeyName;
    if (TKRPlaceableTemplate* placeable = blueprint->AsPlaceable()) return &placeable->KeyName;
    return nullptr;
}

// Compares by address, not by content. Null gives -1 at once, which lets RemoveCastMember accept a
// null member without a check of its own.
template <class T>
int32_t IndexIn(const std::vector<std::unique_ptr<T>>& list, const T* item) {
    if (!item) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == item) return static_cast<int32_t>(i);
    return -1;
}

// The range test comes before the cast to size_t, since a negative index would turn into a huge
// one. Callers can thus pass the -1 of a failed search and get null.
template <class T>
T* At(const std::vector<std::unique_ptr<T>>& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

// Takes ownership and returns where the item ended up. An index outside the list means append: in
// a list of three, index 1 inserts there and returns 1, while -1, 3 or 7 append and return 3. A
// null item is refused with -1, so the lists never receive null entries this way and the loops can
// dereference without checking.
template <class T>
int32_t InsertInto(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> item, int32_t index) {
    if (!item) return -1;
    if (index >= 0 && static_cast<size_t>(index) < list.size()) {
        list.insert(list.begin() + index, std::move(item));
        return index;
    }
    list.push_back(std::move(item));
    return static_cast<int32_t>(list.size()) - 1;
}

}  // namespace

// Accepts a resource only if its name is a non-empty, normalised resource name and its type has a
// known file extension. The type is range-checked before it is narrowed to 16 bits, as the cast
// would otherwise wrap it: 65537 would pass as type 1.
bool IsSafePlotResource(const CExoString& name, int32_t type) {
    if (name.IsEmpty() || !IsNormalisedResRef(name)) return false;
    if (type < 0 || type >= kResTypeInvalid) return false;
    return !ExoExtensionOfType(static_cast<uint16_t>(type)).IsEmpty();
}

// ---- cast members and props ----

TPlotCastMember::~TPlotCastMember() { delete Template; }

// Takes over the blueprint but does not free the one held before; ReplaceMemberTemplate deletes
// that first. Kind is derived anew from the blueprint, and stays kPlotKindNone for null or for a
// kind that cannot be cast.
void TPlotCastMember::SetTemplate(TKRTemplate* blueprint) {
    Template = blueprint;
    Kind = kPlotKindNone;
    if (!blueprint) return;
    if (blueprint->AsCreature()) Kind = kPlotKindCreature;
    else if (blueprint->AsDoor()) Kind = kPlotKindDoor;
    else if (blueprint->AsPlaceable()) Kind = kPlotKindPlaceable;
}

CExoString TPlotCastMember::GetTag() const {
    const TKRObject* object = CastObjectOf(Template);
    return object ? object->Tag : CExoString();
}

// The prop owns its item blueprint, so erasing a prop from PropList frees the item as well.
TPlotProp::~TPlotProp() { delete Template; }

// ---- nodes ----

TPlotCastPrewriteData::TPlotCastPrewriteData() = default;
TPlotCastPrewriteData::~TPlotCastPrewriteData() = default;

TPlotNodeConversation::TPlotNodeConversation() = default;
TPlotNodeConversation::~TPlotNodeConversation() = default;

TPlotNode::~TPlotNode() = default;

// The base name is the plot's prefix, "q" and the id padded to three digits: prefix "p005" and id
// 12 give "p005q012". The prefix is read at the moment of the call, so a later SetPlotId leaves
// names already built as they are. Without a summary the name has no prefix.
void TPlotNode::SetId(int32_t id) {
    ID = id;
    BaseName.Format("%sq%03d", Summary ? Summary->NamePrefix.Text() : "", id);
}

// Caches the member's blueprint and its typed view, so that users of the step need not ask for the
// kind again. These are borrowed pointers into the member's blueprint: whoever swaps that
// blueprint has to call this again, as ReplaceMemberTemplate does. The member's ConvNodeCount is
// not touched here.
void TPlotNode::SetCastMember(TPlotCastMember* member) {
    CastMember = member;
    CastKind = kPlotKindNone;
    CastTemplate = member ? member->Template : nullptr;
    CastCreature = CastTemplate ? CastTemplate->AsCreature() : nullptr;
    CastDoor = CastTemplate ? CastTemplate->AsDoor() : nullptr;
    CastPlaceable = CastTemplate ? CastTemplate->AsPlaceable() : nullptr;
    if (CastCreature) CastKind = kPlotKindCreature;
    else if (CastDoor) CastKind = kPlotKindDoor;
    else if (CastPlaceable) CastKind = kPlotKindPlaceable;
}

// The resource name and tag are copied along with the pointer, and null clears all three.
// JournalInConversation and CompletesOnAcquire test the copied resource name, so an item without
// one does not count as given.
void TPlotNode::SetItemGive(TPlotProp* prop) {
    ItemGive = prop;
    const TKRItemTemplate* item = prop ? prop->Template : nullptr;
    ItemGiveResRef = item ? item->TemplateResRef : CResRef();
    ItemGiveTag = item ? item->Tag : CExoString();
}

void TPlotNode::SetItemTake(TPlotProp* prop) {
    ItemTake = prop;
    const TKRItemTemplate* item = prop ? prop->Template : nullptr;
    ItemTakeTag = item ? item->Tag : CExoString();
}

void TPlotNode::SetItemLoot(TPlotProp* prop) { ItemLoot = prop; }

// Either embedded text or a talk table reference is enough; an entry that has only a StrRef has no
// strings of its own.
bool TPlotNode::HasJournalEntry() const {
    return JournalEntry.GetStringCount() > 0 || JournalEntry.StrRef != CExoLocString::kNoStrRef;
}

// True when the journal entry can be set during the talk itself. Hostility, loot or an unlocker
// rules that out, and so does a given item that is picked up or comes from a killable member. A
// step handing over its item with none of these flags still qualifies.
bool TPlotNode::JournalInConversation() const {
    if (!HasJournalEntry()) return false;
    if (Enemy || ItemLoot || Unlocker) return false;
    return !(ItemGiveResRef.IsSet() && (Killable || ItemGivePickable));
}

// A looted item is enough by itself, while a given item also needs to be pickable or tied to a
// hostile or killable member. Whenever this holds, JournalInConversation is false, but both can be
// false: a hostile step without an item is such a case.
bool TPlotNode::CompletesOnAcquire() const {
    return ItemLoot != nullptr || (ItemGiveResRef.IsSet() && (ItemGivePickable || Enemy || Killable));
}

// Gives back the step's share in the member's count of conversation steps. HasConv stays set, so a
// second call would count down twice; DeleteNode calls it just before the step is destroyed.
void TPlotNode::ReleaseConversation() {
    if (HasConv && CastMember) --CastMember->ConvNodeCount;
}

CExoString GetNodeNameText(const TPlotNode* node) {
    CExoString text;
    if (node) node->Name.GetText(EditingLanguage, text, 0);
    return text;
}

// ---- the plot ----

TPlotSummary::TPlotSummary() { SetPlotId(0); }

TPlotSummary::~TPlotSummary() = default;

// Pads the id to at least three digits: 5 gives "p005", 1234 gives "p1234". The constructor calls
// this with 0, so the prefix is never empty.
void TPlotSummary::SetPlotId(int32_t id) {
    ID = id;
    NamePrefix.Format("p%03d", id);
}

TPlotCastMember* TPlotSummary::GetCastMember(int32_t index) const { return At(CastList, index); }

int32_t TPlotSummary::IndexOfCastMember(const TPlotCastMember* member) const { return IndexIn(CastList, member); }

int32_t TPlotSummary::InsertCastMember(std::unique_ptr<TPlotCastMember> member, int32_t index) {
    return InsertInto(CastList, std::move(member), index);
}

// n counts from one among the members of the given type only, as the short-circuit leaves the
// counter alone for others. In a cast of giver, extra, villain, extra, asking for extra 2 returns
// the last member. An n of 0 or less finds nothing.
TPlotCastMember* TPlotSummary::FindCastMember(int32_t type, int32_t n) const {
    int32_t seen = 0;
    for (const auto& member : CastList)
        if (member->Type == type && ++seen == n) return member.get();
    return nullptr;
}

TKRTemplate* TPlotSummary::GetPlotGiverTemplate() const {
    const TPlotCastMember* member = GetPlotGiver();
    return member ? member->Template : nullptr;
}

TKRTemplate* TPlotSummary::GetVillainTemplate() const {
    const TPlotCastMember* member = GetVillain();
    return member ? member->Template : nullptr;
}

// Extras are numbered from zero for callers, whereas the search counts from one, hence i + 1 here
// and in the other extra methods.
TKRTemplate* TPlotSummary::GetExtraTemplate(int32_t i) const {
    const TPlotCastMember* member = GetExtra(i + 1);
    return member ? member->Template : nullptr;
}

// Worked out by subtraction: five members including a giver and a villain leave three extras. It
// relies on the cast holding at most one of each.
int32_t TPlotSummary::GetExtraCount() const {
    return GetCastCount() - (GetPlotGiver() ? 1 : 0) - (GetVillain() ? 1 : 0);
}

TPlotCastMember* TPlotSummary::AppendMember(int32_t type, TKRTemplate* blueprint) {
    auto member = std::make_unique<TPlotCastMember>();
    member->Type = type;
    member->Summary = this;
    member->SetTemplate(blueprint);
    CastList.push_back(std::move(member));
    return CastList.back().get();
}

void TPlotSummary::ReplaceMemberTemplate(TPlotCastMember* member, TKRTemplate* blueprint) {
    // Setting the same blueprint again must stop here, or the delete below would free the very
    // object about to be stored.
    if (member->Template == blueprint) return;
    delete member->Template;
    member->SetTemplate(blueprint);
    // The steps' views of the old blueprint would point at freed memory.
    for (const auto& node : NodeList)
        if (node->CastMember == member) node->SetCastMember(member);
}

void TPlotSummary::SetPlotGiverTemplate(TKRTemplate* blueprint) {
    TPlotCastMember* giver = GetPlotGiver();
    if (!giver) {
        AppendMember(kPlotGiver, blueprint);
    } else if (blueprint) {
        ReplaceMemberTemplate(giver, blueprint);
    } else {
        RemoveCastMember(giver);
    }
}

void TPlotSummary::SetVillainTemplate(TKRTemplate* blueprint) {
    TPlotCastMember* villain = GetVillain();
    if (!villain) {
        if (blueprint) AppendMember(kPlotVillain, blueprint);
    } else if (blueprint) {
        ReplaceMemberTemplate(villain, blueprint);
    } else {
        RemoveCastMember(villain);
    }
}

int32_t TPlotSummary::SetExtraTemplate(TKRTemplate* blueprint, int32_t i) {
    TPlotCastMember* extra = GetExtra(i + 1);
    if (!extra) {
        extra = AppendMember(kPlotExtra, nullptr);
        i = IndexOfCastMember(extra);
    }
    if (blueprint) {
        ReplaceMemberTemplate(extra, blueprint);
    } else {
        RemoveCastMember(extra);
    }
    return i;
}

// The index and the result are positions in the whole cast list, not among the extras. A null
// blueprint adds nothing and returns -1.
int32_t TPlotSummary::InsertExtra(TKRTemplate* blueprint, int32_t index, bool copyBlueprint) {
    if (!blueprint) return -1;
    auto member = std::make_unique<TPlotCastMember>();
    member->Type = kPlotExtra;
    member->CopyBlueprint = copyBlueprint;
    member->Summary = this;
    member->SetTemplate(blueprint);
    return InsertCastMember(std::move(member), index);
}

void TPlotSummary::SetPlotGiverCopy(bool copyBlueprint) {
    if (TPlotCastMember* member = GetPlotGiver()) member->CopyBlueprint = copyBlueprint;
}

void TPlotSummary::SetVillainCopy(bool copyBlueprint) {
    if (TPlotCastMember* member = GetVillain()) member->CopyBlueprint = copyBlueprint;
}

void TPlotSummary::SetExtraCopy(int32_t i, bool copyBlueprint) {
    if (TPlotCastMember* member = GetExtra(i + 1)) member->CopyBlueprint = copyBlueprint;
}

// Returns the position among the extras, the numbering GetExtraTemplate takes: in giver, extra,
// villain, extra, the last one gives 1 although its cast position is 3.
int32_t TPlotSummary::IndexOfExtraTemplate(const TKRTemplate* blueprint) const {
    if (!blueprint) return -1;
    int32_t extra = 0;
    for (const auto& member : CastList) {
        if (member->Type != kPlotExtra) continue;
        if (member->Template == blueprint) return extra;
        ++extra;
    }
    return -1;
}

bool TPlotSummary::RemoveCastMember(TPlotCastMember* member) {
    const int32_t index = IndexOfCastMember(member);
    if (index < 0) return false;
    // No step keeps a reference to the freed member.
    for (const auto& node : NodeList) {
        if (node->CastMember == member) node->SetCastMember(nullptr);
        if (node->Unlocker == member) node->Unlocker = nullptr;
    }
    // Erasing destroys the member and with it the blueprint it owns, so the steps have to be
    // detached before this point.
    CastList.erase(CastList.begin() + index);
    return true;
}

TPlotProp* TPlotSummary::GetProp(int32_t index) const { return At(PropList, index); }

TKRItemTemplate* TPlotSummary::GetPropTemplate(int32_t index) const {
    const TPlotProp* prop = GetProp(index);
    return prop ? prop->Template : nullptr;
}

int32_t TPlotSummary::InsertProp(std::unique_ptr<TPlotProp> prop, int32_t index) {
    return InsertInto(PropList, std::move(prop), index);
}

// Goes through the setters rather than clearing the pointers, so the copied resource name and tags
// disappear too. It has to run before the prop is freed.
void TPlotSummary::ForgetProp(const TPlotProp* prop) {
    for (const auto& node : NodeList) {
        if (node->ItemGive == prop) node->SetItemGive(nullptr);
        if (node->ItemTake == prop) node->SetItemTake(nullptr);
        if (node->ItemLoot == prop) node->SetItemLoot(nullptr);
    }
}

int32_t TPlotSummary::SetPropTemplate(TKRItemTemplate* blueprint, int32_t index) {
    TPlotProp* prop = GetProp(index);
    if (!prop) {
        PropList.push_back(std::make_unique<TPlotProp>(blueprint, true));
        return GetPropCount() - 1;
    }
    if (blueprint) {
        // The blueprint held already stays; freeing it would leave the prop holding freed memory.
        if (prop->Template == blueprint) return index;
        // The old blueprint is still needed here, since its resource name and tag are what the
        // cast is searched for; it may be deleted only afterwards.
        ReplacePropItem(prop->Template, blueprint, true, false);
        delete prop->Template;
        prop->Template = blueprint;
    } else {
        ForgetProp(prop);
        PropList.erase(PropList.begin() + index);
    }
    return index;
}

void TPlotSummary::SetPropCopy(int32_t index, bool copyBlueprint) {
    if (TPlotProp* prop = GetProp(index)) prop->CopyBlueprint = copyBlueprint;
}

int32_t TPlotSummary::IndexOfProp(const TPlotProp* prop) const { return IndexIn(PropList, prop); }

// The null check keeps a search for nothing from matching a prop that has no blueprint.
int32_t TPlotSummary::IndexOfPropTemplate(const TKRItemTemplate* blueprint) const {
    if (!blueprint) return -1;
    for (size_t i = 0; i < PropList.size(); ++i)
        if (PropList[i]->Template == blueprint) return static_cast<int32_t>(i);
    return -1;
}

// Exchanges an item throughout the cast's inventories and keys. Inventories are matched by
// resource name and keys by tag, so the two can change independently. With a new item tagged
// "vault" and replaceKeyTags set, a door keyed to the old tag "gate" becomes keyed to "vault";
// without the flag or a new item the key is cleared. The new item enters an inventory only if
// reAdd is set and the old one was removed from it.
void TPlotSummary::ReplacePropItem(const TKRItemTemplate* oldItem, const TKRItemTemplate* newItem,
                                   bool replaceKeyTags, bool reAdd) {
    if (!oldItem) return;
    const bool addNew = reAdd && newItem && newItem->TemplateResRef.IsSet();
    const CExoString keyTag = replaceKeyTags && newItem ? newItem->Tag : CExoString();
    for (const auto& member : CastList) {
        if (TKRContainer* inventory = InventoryOf(member->Template)) {
            if (oldItem->TemplateResRef.IsSet() && inventory->RemoveItemByResRef(oldItem->TemplateResRef, 0)) {
                if (addNew) inventory->AddItemByResRef(std::make_unique<CResRef>(newItem->TemplateResRef));
                inventory->RepackItems();
            }
        }
        // An item without a tag is no key: keyless doors and placeables keep having none.
        CExoString* key = KeyNameOf(member->Template);
        if (key && !oldItem->Tag.IsEmpty() && *key == oldItem->Tag) *key = keyTag;
    }
}

TPlotNode* TPlotSummary::GetNode(int32_t index) const { return At(NodeList, index); }

int32_t TPlotSummary::IndexOfNode(const TPlotNode* node) const { return IndexIn(NodeList, node); }

int32_t TPlotSummary::InsertNode(std::unique_ptr<TPlotNode> node, int32_t index) {
    return InsertInto(NodeList, std::move(node), index);
}

// Steps that required the deleted one end up with no prerequisite; they do not inherit its own.
// Both this and the conversation count are settled before the erase, while the pointer is still
// valid.
bool TPlotSummary::DeleteNode(int32_t index) {
    TPlotNode* node = GetNode(index);
    if (!node) return false;
    node->ReleaseConversation();
    for (const auto& other : NodeList)
        if (other->PreReq == node) other->PreReq = nullptr;
    NodeList.erase(NodeList.begin() + index);
    return true;
}

// Moves the lower step ahead of the upper one, or returns false with the order unchanged. Both
// MoveNodeUp and MoveNodeDown end here, so the rules for prerequisites and hostile steps hold in
// either direction.
bool TPlotSummary::SwapNodeWithNext(int32_t index) {
    if (index < 0 || index >= GetNodeCount() - 1) return false;
    TPlotNode* upper = NodeList[static_cast<size_t>(index)].get();
    TPlotNode* lower = NodeList[static_cast<size_t>(index) + 1].get();
    // Checks first: a refused swap changes nothing.
    bool movePrerequisite = false;
    // In an ordered list this means the lower step requires the upper one. A step with a
    // conversation may not lose that link, so the swap is refused; otherwise the prerequisite is
    // moved further up.
    if (lower->PreReq && IndexOfNode(lower->PreReq) >= index) {
        if (lower->HasConv) return false;
        movePrerequisite = true;
    }
    // A step that turns its member hostile must not come before the neighbouring step with the
    // same member.
    if (lower->Enemy && lower->CastMember == upper->CastMember) return false;
    // Has to happen before the swap, while index - 1 still lies directly above the pair. Swapping
    // steps 2 and 3 makes step 1 the new prerequisite; at index 0 GetNode(-1) returns null and
    // none remains.
    if (movePrerequisite) lower->PreReq = GetNode(index - 1);
    std::swap(NodeList[static_cast<size_t>(index)], NodeList[static_cast<size_t>(index) + 1]);
    return true;
}

bool TPlotSummary::MoveNodeUp(int32_t index) {
    if (index <= 0 || index >= GetNodeCount()) return false;
    return SwapNodeWithNext(index - 1);
}

bool TPlotSummary::MoveNodeDown(int32_t index) {
    if (index < 0 || index >= GetNodeCount() - 1) return false;
    return SwapNodeWithNext(index);
}

// Matches the blueprint by address and only through CastMember; a step that has it just as its
// unlocker is not counted. The nodes list is optional and emptied first, so old results do not
// linger.
int32_t TPlotSummary::FindNodesOfCastTemplate(const TKRTemplate* blueprint, std::vector<TPlotNode*>* nodes) const {
    if (nodes) nodes->clear();
    int32_t count = 0;
    for (const auto& node : NodeList) {
        if (!node->CastMember || node->CastMember->Template != blueprint) continue;
        ++count;
        if (nodes) nodes->push_back(node.get());
    }
    return count;
}

// A step counts once, however many ways it uses the item: giving, taking or looting it, or having
// a cast door or placeable whose key is the item's tag.
int32_t TPlotSummary::FindNodesUsingItem(const TKRItemTemplate* item, std::vector<TPlotNode*>* nodes) const {
    if (nodes) nodes->clear();
    if (!item) return 0;
    auto holds = [item](const TPlotProp* prop) { return prop && prop->Template == item; };
    int32_t count = 0;
    for (const auto& node : NodeList) {
        bool uses = holds(node->ItemGive) || holds(node->ItemTake) || holds(node->ItemLoot);
        // Doors and placeables without a key have an empty KeyName, which an untagged item would
        // otherwise match.
        if (!uses && !item->Tag.IsEmpty()) {
            const CExoString* key = nullptr;
            if (node->CastKind == kPlotKindDoor && node->CastDoor) key = &node->CastDoor->KeyName;
            if (node->CastKind == kPlotKindPlaceable && node->CastPlaceable) key = &node->CastPlaceable->KeyName;
            uses = key && *key == item->Tag;
        }
        if (!uses) continue;
        ++count;
        if (nodes) nodes->push_back(node.get());
    }
    return count;
}

void TPlotSummary::AddResource(const CResRef& resRef, int32_t type) { AddResource(resRef.CopyToString(), type); }

// Name and type together identify a resource, so one name may appear once for each type, and
// repeated calls add nothing.
void TPlotSummary::AddResource(const CExoString& name, int32_t type) {
    if (name.IsEmpty() || IndexOfResource(name, type) >= 0) return;
    ResList.push_back({name, type});
}

// Records the script with 1 for a condition or 0 for an action, then lists its source, compiled
// code and debug file as resources. Only the resources are checked for duplicates: adding one
// script twice leaves two script entries but three resources.
void TPlotSummary::AddScript(const CResRef& resRef, bool conditional) {
    const CExoString name = resRef.CopyToString();
    ScriptList.push_back({name, conditional ? 1 : 0});
    AddResource(name, kPlotTypeScriptSource);
    AddResource(name, kPlotTypeScriptCode);
    AddResource(name, kPlotTypeScriptDebug);
}

int32_t TPlotSummary::IndexOfResource(const CExoString& name, int32_t type) const {
    for (size_t i = 0; i < ResList.size(); ++i)
        if (ResList[i].Value == type && ResList[i].Name == name) return static_cast<int32_t>(i);
    return -1;
}

// For an index outside the list, type is set to kResTypeInvalid, so the caller's variable never
// keeps a stale value.
CExoString TPlotSummary::GetResource(int32_t index, int32_t& type) const {
    if (index < 0 || static_cast<size_t>(index) >= ResList.size()) {
        type = kResTypeInvalid;
        return CExoString();
    }
    type = ResList[static_cast<size_t>(index)].Value;
    return ResList[static_cast<size_t>(index)].Name;
}
