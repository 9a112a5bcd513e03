/*
 * Carries the state that doors and placeables have in common between memory and GFF structures,
 * and resets, copies and compares it. Each operation walks the fields by hand, so a new field
 * needs an entry in SetDefaults, CopyFrom, Compare, ReadGFF and WriteGFF, or it is silently lost
 * in one of them. ReadGFF passes the values already held as fallbacks, so its result depends on
 * the object's state before the call. The last four of these methods end by handing the local
 * variables to VarTable, which must not be null by then.
 */
#include "objects/situated.h"

#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "objects/portraits.h"

// Entry i is the label of Scripts[i]; ReadGFF and WriteGFF pair them by index alone. Moving an
// entry would load a script into another event's slot, and an initialiser left out would be a null
// label, since the array's size is fixed by kScriptCount.
const char* const TKRSituated::kScriptLabels[kScriptCount] = {
    "OnClosed", "OnDamaged",       "OnDeath", "OnDisarm",     "OnHeartbeat", "OnLock", "OnMeleeAttacked",
    "OnOpen",   "OnSpellCastAt", "OnTrapTriggered", "OnUnlock", "OnUserDefined", "OnClick"};

// The fields start from the initialisers in the class, not from SetDefaults. Both hold the same
// numbers, such as 10 hit points and a Hardness of 5, so a changed default has to be changed in
// both places.
TKRSituated::TKRSituated() = default;

TKRSituated::~TKRSituated() = default;

// Description and the local variables are not touched here, so an object that is reused keeps its
// old ones.
void TKRSituated::SetDefaults() {
    LocName.Clear();
    TemplateResRef = CResRef();
    Tag = CExoString();
    ResourceType = kNoResourceType;
    AutoRemoveKey = 0;
    CloseLockDC = 0;
    Conversation = CResRef();
    Interruptable = 1;
    Faction = 1;
    Plot = 0;
    KeyName = CExoString();
    KeyRequired = 0;
    Lockable = 1;
    Locked = 0;
    OpenLockDC = 0;
    PortraitId = 0;
    Portrait = CResRef();
    TrapDetectable = 1;
    TrapDetectDC = 0;
    TrapDisarmable = 1;
    DisarmDC = 0;
    TrapFlag = 0;
    TrapOneShot = 1;
    TrapType = 0;
    AnimationState = 0;
    Appearance = 0;
    HP = 10;
    CurrentHP = 10;
    Hardness = 5;
    Fort = 5;
    Ref = 0;
    Will = 0;
    for (CResRef& script : Scripts) script = CResRef();
}

// The inherited Assign brings over the object data, then the fields declared in this class follow
// one by one.
TKRSituated& TKRSituated::CopyFrom(const TKRSituated& source) {
    if (&source == this) return *this;
    Assign(source);
    AutoRemoveKey = source.AutoRemoveKey;
    CloseLockDC = source.CloseLockDC;
    Conversation = source.Conversation;
    Interruptable = source.Interruptable;
    Faction = source.Faction;
    Plot = source.Plot;
    KeyName = source.KeyName;
    KeyRequired = source.KeyRequired;
    Lockable = source.Lockable;
    Locked = source.Locked;
    OpenLockDC = source.OpenLockDC;
    PortraitId = source.PortraitId;
    Portrait = source.Portrait;
    TrapDetectable = source.TrapDetectable;
    TrapDetectDC = source.TrapDetectDC;
    TrapDisarmable = source.TrapDisarmable;
    DisarmDC = source.DisarmDC;
    TrapFlag = source.TrapFlag;
    TrapOneShot = source.TrapOneShot;
    TrapType = source.TrapType;
    AnimationState = source.AnimationState;
    Appearance = source.Appearance;
    HP = source.HP;
    CurrentHP = source.CurrentHP;
    Hardness = source.Hardness;
    Fort = source.Fort;
    Ref = source.Ref;
    Will = source.Will;
    for (int i = 0; i < kScriptCount; ++i) Scripts[i] = source.Scripts[i];
    // Copies the contents into this object's own table instead of sharing the pointer, so later
    // changes to one object's variables do not show in the other.
    VarTable->Assign(*source.VarTable);
    return *this;
}

// Stops at the first difference. Two objects that differ only in Portrait count as equal, which
// fits WriteGFF: it would store the same PortraitId for both.
bool TKRSituated::Compare(const TKRSituated& other) const {
    if (!Equals(other)) return false;
    if (AutoRemoveKey != other.AutoRemoveKey || CloseLockDC != other.CloseLockDC) return false;
    if (!(Conversation == other.Conversation)) return false;
    if (Interruptable != other.Interruptable || Faction != other.Faction || Plot != other.Plot) return false;
    if (!(KeyName == other.KeyName)) return false;
    if (KeyRequired != other.KeyRequired || Lockable != other.Lockable || Locked != other.Locked ||
        OpenLockDC != other.OpenLockDC || PortraitId != other.PortraitId)
        return false;
    if (TrapDetectable != other.TrapDetectable || TrapDetectDC != other.TrapDetectDC ||
        TrapDisarmable != other.TrapDisarmable || DisarmDC != other.DisarmDC || TrapFlag != other.TrapFlag ||
        TrapOneShot != other.TrapOneShot || TrapType != other.TrapType)
        return false;
    if (AnimationState != other.AnimationState || Appearance != other.Appearance || HP != other.HP ||
        CurrentHP != other.CurrentHP || Hardness != other.Hardness || Fort != other.Fort || Ref != other.Ref ||
        Will != other.Will)
        return false;
    for (int i = 0; i < kScriptCount; ++i)
        if (!(Scripts[i] == other.Scripts[i])) return false;
    return VarTable->Equals(*other.VarTable);
}

// Each getter sets found anew, so a test of found speaks only for the read directly before it.
// Fields whose result is used without such a test simply take the fallback passed as the last
// argument.
void TKRSituated::ReadGFF(CResGFF& gff, const CResStruct& s) {
    bool found = false;
    TemplateResRef = gff.GetResRef(&s, "TemplateResRef", found, TemplateResRef);
    Tag = gff.GetString(&s, "Tag", found, Tag);
    LocName = gff.GetLocString(&s, "LocName", found, LocName);
    Description = gff.GetLocString(&s, "Description", found, Description);
    AutoRemoveKey = gff.GetByte(&s, "AutoRemoveKey", found, AutoRemoveKey);
    CloseLockDC = gff.GetByte(&s, "CloseLockDC", found, CloseLockDC);
    Conversation = gff.GetResRef(&s, "Conversation", found, Conversation);
    // The field is one byte in the file while the member is a 32-bit integer, so the fallback is
    // narrowed to match; a held value outside 0 to 255 would not survive.
    Interruptable = gff.GetByte(&s, "Interruptable", found, static_cast<uint8_t>(Interruptable));
    Faction = gff.GetDword(&s, "Faction", found, Faction);

    // Older files name the plot flag "Invulnerable".
    Plot = gff.GetByte(&s, "Plot", found, Plot);
    // This must directly follow the read of "Plot", while found still tells whether that field
    // exists. With both fields missing, Plot keeps its earlier value, because the first read has
    // already returned it.
    if (!found) Plot = gff.GetByte(&s, "Invulnerable", found, Plot);

    KeyRequired = gff.GetByte(&s, "KeyRequired", found, KeyRequired);
    Lockable = gff.GetByte(&s, "Lockable", found, Lockable);
    Locked = gff.GetByte(&s, "Locked", found, Locked);
    OpenLockDC = gff.GetByte(&s, "OpenLockDC", found, OpenLockDC);

    // Older files name the portrait by resref; its row is looked up and stored instead.
    PortraitId = gff.GetWord(&s, "PortraitId", found, 0);
    // A stored row wins, and the resref is cleared so that no outdated name stays beside it.
    if (found) {
        Portrait = CResRef();
    } else {
        // The resref goes into a local and only its row is kept. When the file has neither field,
        // the Portrait already held is looked up, so PortraitId is replaced even then.
        const CResRef portrait = gff.GetResRef(&s, "Portrait", found, Portrait);
        PortraitId = GetPortraitIndexFromResRef(portrait);
    }

    TrapDetectable = gff.GetByte(&s, "TrapDetectable", found, TrapDetectable);
    TrapDetectDC = gff.GetByte(&s, "TrapDetectDC", found, TrapDetectDC);
    TrapDisarmable = gff.GetByte(&s, "TrapDisarmable", found, TrapDisarmable);
    DisarmDC = gff.GetByte(&s, "DisarmDC", found, DisarmDC);
    TrapFlag = gff.GetByte(&s, "TrapFlag", found, TrapFlag);
    TrapOneShot = gff.GetByte(&s, "TrapOneShot", found, TrapOneShot);
    TrapType = gff.GetByte(&s, "TrapType", found, TrapType);
    KeyName = gff.GetString(&s, "KeyName", found, KeyName);
    AnimationState = gff.GetByte(&s, "AnimationState", found, AnimationState);

    // Older files hold the appearance as a byte.
    if (gff.GetFieldType(&s, "Appearance") == CResGFF::FIELD_BYTE)
        Appearance = gff.GetByte(&s, "Appearance", found, 0);
    else
        Appearance = gff.GetDword(&s, "Appearance", found, Appearance);

    HP = gff.GetShort(&s, "HP", found, HP);
    // The fallback is the HP read just above, not the CurrentHP held before, so the order of these
    // two lines matters. A file with HP 40 and no "CurrentHP" gives 40 for both.
    CurrentHP = gff.GetShort(&s, "CurrentHP", found, HP);
    Hardness = gff.GetByte(&s, "Hardness", found, Hardness);
    Fort = gff.GetByte(&s, "Fort", found, Fort);
    Ref = gff.GetByte(&s, "Ref", found, Ref);
    Will = gff.GetByte(&s, "Will", found, Will);
    for (int i = 0; i < kScriptCount; ++i) Scripts[i] = gff.GetResRef(&s, kScriptLabels[i], found, Scripts[i]);
    VarTable->ReadGFF(&gff, &s);
}

// Writes the current field forms only: "Plot", "PortraitId" and a dword "Appearance", so the older
// forms that ReadGFF accepts are not produced again.
void TKRSituated::WriteGFF(CResGFF& gff, const CResStruct& s) const {
    gff.SetString(&s, Tag, "Tag");
    gff.SetLocString(&s, LocName, "LocName");
    gff.SetLocString(&s, Description, "Description");
    gff.SetResRef(&s, TemplateResRef, "TemplateResRef");
    gff.SetByte(&s, AutoRemoveKey, "AutoRemoveKey");
    gff.SetByte(&s, CloseLockDC, "CloseLockDC");
    gff.SetResRef(&s, Conversation, "Conversation");
    gff.SetByte(&s, static_cast<uint8_t>(Interruptable), "Interruptable");
    gff.SetDword(&s, Faction, "Faction");
    gff.SetByte(&s, Plot, "Plot");
    gff.SetByte(&s, KeyRequired, "KeyRequired");
    gff.SetByte(&s, Lockable, "Lockable");
    gff.SetByte(&s, Locked, "Locked");
    gff.SetByte(&s, OpenLockDC, "OpenLockDC");
    // Only the low 16 bits reach the file: row 300 is stored as 300, but 65537 would be stored as
    // 1.
    gff.SetWord(&s, static_cast<uint16_t>(PortraitId), "PortraitId");
    gff.SetByte(&s, TrapDetectable, "TrapDetectable");
    gff.SetByte(&s, TrapDetectDC, "TrapDetectDC");
    gff.SetByte(&s, TrapDisarmable, "TrapDisarmable");
    gff.SetByte(&s, DisarmDC, "DisarmDC");
    gff.SetByte(&s, TrapFlag, "TrapFlag");
    gff.SetByte(&s, TrapOneShot, "TrapOneShot");
    gff.SetByte(&s, TrapType, "TrapType");
    gff.SetString(&s, KeyName, "KeyName");
    gff.SetByte(&s, AnimationState, "AnimationState");
    gff.SetDword(&s, Appearance, "Appearance");
    gff.SetShort(&s, HP, "HP");
    gff.SetShort(&s, CurrentHP, "CurrentHP");
    gff.SetByte(&s, Hardness, "Hardness");
    gff.SetByte(&s, Fort, "Fort");
    gff.SetByte(&s, Ref, "Ref");
    gff.SetByte(&s, Will, "Will");
    for (int i = 0; i < kScriptCount; ++i) gff.SetResRef(&s, Scripts[i], kScriptLabels[i]);
    VarTable->WriteGFF(&gff, &s);
}
