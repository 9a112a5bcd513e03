// The node wizard's page tests, step marks, text tables and the count bookkeeping of saving.
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/placeabletemplate.h"
#include "plotwizard/plotnodewizard.h"
#include "services/tlkstrings.h"

namespace plotnode {

namespace {

// Each flag starts true and is tested only when its part of the page applies, so an unused part
// cannot block the page. With Exchange and Give set, no GiveProp, a creature member and GoldGive
// 5, the gold alone satisfies the gift.
bool ItemsCanGoNext(const TPlotNodeControls& c) {
    if (!c.Exchange && !c.Container && !c.VillainHasInventory) return true;
    bool give = true, take = true, loot = true;
    // Gold to give counts for a creature member only, in step with UpdateGiveControls, which
    // disables that edit for other kinds. Gold to take has no such condition.
    if (c.Exchange && c.Give) give = c.GiveProp || (c.MemberIsCreature && c.GoldGive != 0);
    if (c.Exchange && c.Take) take = c.TakeProp || c.GoldTake != 0;
    // An exchange gives or takes something.
    if (c.Exchange && !c.Give && !c.Take) take = false;
    if (c.Container || c.VillainHasInventory) loot = c.LootProp;
    return give && take && loot;
}

bool ConvCanGoNext(const TPlotNodeControls& c) {
    // The unlocker's line is needed even though the opened object itself does not talk.
    if (c.OpenObject && c.UnlockerConversation && c.UnlockerConversationEnabled) return !c.GreetingEmpty;
    // This comes after the unlocker test because an opened object can need the unlocker's greeting
    // while HasConversation is false.
    if (!c.HasConversation || c.FreeForm) return true;
    // In these cases SetConversationTexts hides the accept, action and reject edits, so they must
    // not be required here.
    if (c.Single || (c.OpenObject && c.UnlockerConversation)) return !c.GreetingEmpty;
    return !c.GreetingEmpty && !c.AcceptEmpty && !c.ActionEmpty && !c.RejectEmpty;
}

const TKRObject* ObjectOf(const TKRTemplate* t) {
    // The As... calls go through a non-const pointer; the object is handed back as const. A null
    // template gives null.
    auto* blueprint = const_cast<TKRTemplate*>(t);
    if (!blueprint) return nullptr;
    if (auto* c = blueprint->AsCreature()) return c;
    if (auto* d = blueprint->AsDoor()) return d;
    if (auto* p = blueprint->AsPlaceable()) return p;
    return nullptr;
}

}  // namespace

// Prefers a non-empty string in the editing language and falls back to the talk table entry, so an
// empty translation does not hide a valid StrRef.
CExoString LocalizedText(const CExoLocString& s) {
    CExoString text;
    if (s.GetString(EditingLanguage, text, 0) && !text.IsEmpty()) return text;
    if (s.StrRef != CExoLocString::kNoStrRef) return GetTlkString(s.StrRef);
    return text;
}

namespace {

CExoString LocText(const CExoLocString& s) { return LocalizedText(s); }

void Lower(int32_t& count) {
    if (count > 0) --count;
}

// The count is an unsigned byte, so lowering 0 would wrap to 255 and the member would count as
// still to be killed.
void LowerKill(uint8_t& count) {
    if (count > 0) --count;
}

// Stops at 255; wrapping to 0 would make ApplySaveCounts mark a villain as Plot and not killable.
void RaiseKill(uint8_t& count) {
    if (count < 255) ++count;
}

}  // namespace

// Decides from the control snapshot alone, without touching the dialog. An unknown page number
// cannot be passed.
bool CanGoNext(int32_t page, const TPlotNodeControls& c) {
    switch (page) {
    case pnBasic: return !c.NameEmpty && c.CastKind != kPlotKindNone && c.MemberSelected;
    case pnPlotType: return c.Conversation || c.Villain || c.OpenObject;
    case pnConvType: return c.Quest || c.Single || c.FreeForm || c.Exchange;
    case pnLock: return true;
    case pnItems: return ItemsCanGoNext(c);
    case pnConv: return ConvCanGoNext(c);
    case pnConvCondition: return c.NoPrerequisite || c.PrerequisiteSelected;
    case pnConvOther: return !c.PlotlessEmpty && !c.UndefinedEmpty;
    case pnJournal: return true;
    default: return false;
    }
}

bool IsSkipped(int32_t page, const TPlotNodeControls& c) {
    switch (page) {
    case pnConvType:
    case pnConvCondition: return !c.HasConversation;
    case pnLock: return !c.OpenObject;
    case pnItems:
        return !((c.OpenObject && c.Container) || (c.Conversation && c.Exchange) ||
                 (c.Villain && c.VillainTalks && c.Exchange) || (c.Villain && c.VillainHasInventory));
    // Matches the two ways ConvCanGoNext can demand a line: the member's own conversation that is
    // not free form, or an enabled and ticked unlocker conversation.
    case pnConv:
        return !((c.HasConversation && !c.FreeForm) || (c.UnlockerConversationEnabled && c.UnlockerConversation));
    // The plotless greeting belongs to the member, so the page drops out once the member has one.
    case pnConvOther: return !(c.HasConversation && c.MemberSelected && !c.MemberHasPlotless);
    default: return false;
    }
}

// Adds 2 for a page not yet seen and 1 for a page that can be passed: unseen and passable gives 3,
// seen and passable 1, unseen and blocked 2, seen and blocked 0.
int32_t StepMark(bool canGoNext, bool seen) {
    if (canGoNext) return seen ? 1 : 3;
    return seen ? 0 : 2;
}

// The unlocker is tested first and so wins over the conversation type. An exchange with neither
// Give nor Take gives crNone, which leaves the present texts standing.
TConvRow ConversationRow(const TPlotNodeControls& c, bool unlockerSelected) {
    if (c.OpenObject && unlockerSelected && c.UnlockerConversation) return crUnlocker;
    if (c.Quest) return crQuest;
    if (c.Single) return crSingle;
    if (c.Exchange) {
        if (c.Give && c.Take) return crGiveAndTake;
        if (c.Give) return crGiveOnly;
        if (c.Take) return crTakeOnly;
    }
    return crNone;
}

// A value of -1 means the row has no such text; SetConversationTexts skips it and leaves that
// control alone.
TConvTexts ConversationTexts(TConvRow row) {
    switch (row) {
    case crUnlocker: return {3639, 3640, 3641, -1, -1, -1, -1, -1, -1};
    case crQuest: return {3642, 3643, 3644, 3645, 3646, 3647, 3648, 3649, 3650};
    case crSingle: return {3636, 3637, 3638, -1, -1, -1, -1, -1, -1};
    case crGiveOnly: return {3651, 3643, 3653, 3654, 3655, 3656, 3657, 3658, 3659};
    case crTakeOnly: return {3660, 3661, 3662, 3663, 3664, 3665, 3666, 3667, 3668};
    case crGiveAndTake: return {3669, 3661, 3662, 3663, 3664, 3670, 3671, 3667, 3668};
    default: return {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    }
}

int32_t CompletionText(const TPlotNodeControls& c) {
    if (c.Conversation) {
        if (c.Quest) return 3672;
        if (c.Single) return 3673;
        if (c.FreeForm) return 3675;
        if (c.Exchange) {
            if (c.Give && c.Take) return 3677;
            if (c.Give) return 3674;
            if (c.Take) return 3676;
        }
        return -1;
    }
    if (c.Villain) return c.VillainHasInventory ? 3679 : 3678;
    if (c.OpenObject) return c.Container ? 3682 : 3680;
    return -1;
}

// The limit is 10: a silent villain at 10 or more brings the hostile question, anyone else at 9 or
// less the friendly one. A silent villain who speaks elsewhere gets the warning whatever the
// reputation.
TFactionQuestion FactionQuestion(bool villain, bool villainTalks, int32_t reputation, int32_t speaksElsewhere) {
    if (villain && !villainTalks) {
        if (speaksElsewhere > 0) return fqWarnSpeaks;
        return reputation >= 10 ? fqAskHostile : fqNone;
    }
    return reputation < 10 ? fqAskFriendly : fqNone;
}

// Moves this node's share of the members' counts from the old choice to the new one. The node must
// still hold its old values on entry, as they decide what is taken away. Both members in the
// choice may be null.
void ApplySaveCounts(TPlotNode* node, const TNodeSaveChoice& choice) {
    TPlotCastMember* m = choice.Member;
    TPlotCastMember* o = node->CastMember;
    const bool changed = m != o;
    TPlotCastMember* u = choice.Unlocker;
    TPlotCastMember* v = node->Unlocker;
    // Take the old counts away where the old value no longer stands.
    if (node->HasConv && o && ((!choice.HasConv && !changed) || changed)) Lower(o->ConvNodeCount);
    if (node->UnlockerConv && v && ((!choice.UnlockerConv && u == v) || u != v)) Lower(v->ConvNodeCount);
    if (node->Enemy && o && ((!choice.Villain && !changed) || changed)) LowerKill(o->IsToBeKilled);

    // These are read before the node is overwritten below. Saving unchanged choices finds the old
    // shares still standing, so no count moves.
    const bool wasVillainOfM = node->Enemy && !changed;
    const bool wasConvOfM = node->HasConv && !changed;
    const bool wasUnlockerConvOfU = node->UnlockerConv && u == v;
    node->SetCastMember(m);
    if (m) {
        if (choice.NoPrerequisite) m->HasStartNode = true;
        if (choice.Villain && !wasVillainOfM) RaiseKill(m->IsToBeKilled);
        if (TKRCreatureTemplate* creature = node->CastCreature) {
            // The flags follow the member's total, not this node alone: if the count drops from 2
            // to 1 the creature stays killable, and at 0 it becomes Plot.
            node->Killable = m->IsToBeKilled > 0;
            creature->Plot = m->IsToBeKilled == 0 ? 1 : 0;
        }
    }
    node->Enemy = choice.Villain;
    node->HasConv = choice.HasConv;
    if (m && choice.HasConv && !wasConvOfM) ++m->ConvNodeCount;
    node->Unlocker = u;
    node->UnlockerConv = choice.UnlockerConv;
    // The unlocker may be the same member as m; its count then rises once for each role.
    if (u && choice.UnlockerConv && !wasUnlockerConvOfU) ++u->ConvNodeCount;
}

void ApplyLockFlags(TPlotNode* node, bool conversationType) {
    TKRSituated* object = nullptr;
    if (node->CastDoor) object = node->CastDoor;
    else if (node->CastPlaceable) object = node->CastPlaceable;
    if (!object) return;
    // A key protects the object only if it is locked, requires a key and names one; a missing name
    // alone makes k false.
    const bool k = object->Locked != 0 && object->KeyRequired != 0 && !object->KeyName.IsEmpty();
    object->Plot = (k || conversationType) ? 1 : 0;
    node->Killable = !(k || conversationType);
}

bool HasPlotlessGreeting(const TPlotCastMember* member) {
    if (!member) return false;
    CExoString text;
    // Unlike LocalizedText, this does not go on to the talk table when the editing language has no
    // string.
    return member->GreetPlotless.GetString(EditingLanguage, text, 0) && !text.IsEmpty();
}

CExoString CastMemberName(const TPlotCastMember* member) {
    if (!member || !member->Template) return CExoString();
    // Creatures come first because their name is joined from two strings; the other kinds use
    // LocName. A missing member or template gives an empty name.
    if (TKRCreatureTemplate* creature = member->Template->AsCreature()) {
        return LocText(creature->FirstName) + CExoString(" ") + LocText(creature->LastName);
    }
    const TKRObject* object = ObjectOf(member->Template);
    return object ? LocText(object->LocName) : CExoString();
}

bool MemberListed(const TPlotCastMember* member, const TPlotNode* node) {
    if (!member || !ObjectOf(member->Template)) return false;
    // A member marked to be killed is left out, except for the node that already uses it, so that
    // editing this node still shows its own member.
    return member->IsToBeKilled == 0 || (node && node->CastMember == member);
}

}  // namespace plotnode
