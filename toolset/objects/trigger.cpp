/*
 * Resets, copies, compares, reads and writes a trigger's fields. The constructor sets the
 * defaults, ReadGFF overwrites them from a GFF struct, and WriteGFF stores them under the same
 * labels. The fields are listed by hand in these methods, so a new one has to be added to
 * SetDefaults, Assign, Equals, ReadGFF and WriteGFF alike. The variable table is reached through a
 * pointer that must not be null when it is copied, compared, read or written.
 */
#include "objects/trigger.h"

#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "objects/portraits.h"

// The body runs after the member initialisers in the class, so the values in SetDefaults win; a
// default changed in the header alone has no effect.
TKRTrigger::TKRTrigger() { SetDefaults(); }

// Covers the fields this class declares. Tag, LocName, TemplateResRef and the variable table keep
// their values, so calling it on a used trigger does not give a blank one.
void TKRTrigger::SetDefaults() {
    Type = 0;
    Faction = 1;
    AutoRemoveKey = 0;
    HighlightHeight = 3.0f;
    KeyName = CExoString();
    PortraitId = 0;
    Portrait = CResRef();
    Cursor = 0;
    OnClick = ScriptHeartbeat = ScriptOnEnter = ScriptOnExit = ScriptUserDefine = CResRef();
    LinkedTo = CExoString();
    LinkedToFlags = 0;
    LoadScreenID = 0;
    TrapDetectable = 1;
    TrapDetectDC = 10;
    TrapDisarmable = 1;
    DisarmDC = 10;
    TrapFlag = 0;
    TrapOneShot = 1;
    TrapType = 0;
    OnDisarm = OnTrapTriggered = CResRef();
}

TKRTrigger& TKRTrigger::Assign(const TKRTrigger& source) {
    if (&source == this) return *this;
    TKRObject::Assign(source);
    Type = source.Type;
    Faction = source.Faction;
    AutoRemoveKey = source.AutoRemoveKey;
    HighlightHeight = source.HighlightHeight;
    KeyName = source.KeyName;
    PortraitId = source.PortraitId;
    Portrait = source.Portrait;
    Cursor = source.Cursor;
    OnClick = source.OnClick;
    ScriptHeartbeat = source.ScriptHeartbeat;
    ScriptOnEnter = source.ScriptOnEnter;
    ScriptOnExit = source.ScriptOnExit;
    ScriptUserDefine = source.ScriptUserDefine;
    LinkedTo = source.LinkedTo;
    LinkedToFlags = source.LinkedToFlags;
    LoadScreenID = source.LoadScreenID;
    TrapDetectable = source.TrapDetectable;
    TrapDetectDC = source.TrapDetectDC;
    TrapDisarmable = source.TrapDisarmable;
    DisarmDC = source.DisarmDC;
    TrapFlag = source.TrapFlag;
    TrapOneShot = source.TrapOneShot;
    TrapType = source.TrapType;
    OnDisarm = source.OnDisarm;
    OnTrapTriggered = source.OnTrapTriggered;
    // The table object is assigned, not the pointer, so this trigger goes on using the table it
    // had.
    VarTable->Assign(*source.VarTable);
    return *this;
}

// The chain stops at the first difference, and the variable tables are compared last, once the
// fields before them match. HighlightHeight is compared exactly, so 3.0 and 3.5 differ, and so do
// two values a rounding step apart.
bool TKRTrigger::Equals(const TKRTrigger& other) const {
    return TKRObject::Equals(other) && LinkedToFlags == other.LinkedToFlags &&
           TrapDetectable == other.TrapDetectable && TrapDisarmable == other.TrapDisarmable &&
           TrapOneShot == other.TrapOneShot && HighlightHeight == other.HighlightHeight &&
           AutoRemoveKey == other.AutoRemoveKey && Faction == other.Faction && Cursor == other.Cursor &&
           TrapDetectDC == other.TrapDetectDC && DisarmDC == other.DisarmDC && TrapFlag == other.TrapFlag &&
           TrapType == other.TrapType && Type == other.Type && OnClick == other.OnClick &&
           OnDisarm == other.OnDisarm && OnTrapTriggered == other.OnTrapTriggered &&
           PortraitId == other.PortraitId && ScriptHeartbeat == other.ScriptHeartbeat &&
           ScriptOnEnter == other.ScriptOnEnter && ScriptOnExit == other.ScriptOnExit &&
           ScriptUserDefine == other.ScriptUserDefine && KeyName == other.KeyName && LinkedTo == other.LinkedTo &&
           LoadScreenID == other.LoadScreenID && VarTable->Equals(*other.VarTable);
}

// A struct without "Faction", "HighlightHeight" and "TrapDetectDC" gives 0, 0.0 and 0, where a new
// trigger has 1, 3.0 and 10. Description is not assigned here.
void TKRTrigger::ReadGFF(CResGFF& gff, const CResStruct& structure) {
    bool found = false;
    TemplateResRef = gff.GetResRef(&structure, "TemplateResRef", found);
    Tag = gff.GetString(&structure, "Tag", found);
    LocName = gff.GetLocString(&structure, "LocalizedName", found);
    AutoRemoveKey = gff.GetByte(&structure, "AutoRemoveKey", found, 0);
    Faction = gff.GetDword(&structure, "Faction", found, 0);
    Cursor = gff.GetByte(&structure, "Cursor", found, 0);
    HighlightHeight = gff.GetFloat(&structure, "HighlightHeight", found, 0.0f);
    KeyName = gff.GetString(&structure, "KeyName", found);
    LinkedTo = gff.GetString(&structure, "LinkedTo", found);
    // The current value is the fallback here and on the next line, so a new trigger keeps 0 and a
    // reused one keeps what it last held.
    LinkedToFlags = gff.GetByte(&structure, "LinkedToFlags", found, LinkedToFlags);
    LoadScreenID = gff.GetWord(&structure, "LoadScreenID", found, LoadScreenID);
    // The flag tells whether the field is there, not whether its row is nonzero: a stored 0 still
    // counts and skips the older form. It has to be tested before the next read overwrites it.
    PortraitId = gff.GetWord(&structure, "PortraitId", found, 0);
    if (found) {
        Portrait = CResRef();
    } else {
        // Older files name the portrait instead of its row; Portrait itself keeps its value.
        const CResRef portrait = gff.GetResRef(&structure, "Portrait", found);
        // From here on the row stands for the portrait, and WriteGFF stores that row, so a trigger
        // read in the older form is saved in the newer one.
        PortraitId = GetPortraitIndexFromResRef(portrait);
    }
    Type = gff.GetInt(&structure, "Type", found, 0);
    // Missing, this flag and TrapDisarmable read as 1, but TrapFlag and TrapOneShot as 0. A struct
    // without these trap numbers therefore differs from a new trigger in TrapOneShot and the two
    // DCs.
    TrapDetectable = gff.GetByte(&structure, "TrapDetectable", found, 1);
    TrapDetectDC = gff.GetByte(&structure, "TrapDetectDC", found, 0);
    TrapDisarmable = gff.GetByte(&structure, "TrapDisarmable", found, 1);
    DisarmDC = gff.GetByte(&structure, "DisarmDC", found, 0);
    TrapFlag = gff.GetByte(&structure, "TrapFlag", found, 0);
    TrapOneShot = gff.GetByte(&structure, "TrapOneShot", found, 0);
    TrapType = gff.GetByte(&structure, "TrapType", found, 0);
    OnDisarm = gff.GetResRef(&structure, "OnDisarm", found);
    OnTrapTriggered = gff.GetResRef(&structure, "OnTrapTriggered", found);
    OnClick = gff.GetResRef(&structure, "OnClick", found);
    ScriptHeartbeat = gff.GetResRef(&structure, "ScriptHeartbeat", found);
    ScriptOnEnter = gff.GetResRef(&structure, "ScriptOnEnter", found);
    ScriptOnExit = gff.GetResRef(&structure, "ScriptOnExit", found);
    ScriptUserDefine = gff.GetResRef(&structure, "ScriptUserDefine", found);
    VarTable->ReadGFF(&gff, &structure);
}

void TKRTrigger::WriteGFF(CResGFF& gff, const CResStruct& structure) const {
    gff.SetString(&structure, Tag, "Tag");
    gff.SetResRef(&structure, TemplateResRef, "TemplateResRef");
    gff.SetLocString(&structure, LocName, "LocalizedName");
    gff.SetByte(&structure, AutoRemoveKey, "AutoRemoveKey");
    gff.SetDword(&structure, Faction, "Faction");
    gff.SetByte(&structure, Cursor, "Cursor");
    gff.SetFloat(&structure, HighlightHeight, "HighlightHeight");
    gff.SetString(&structure, KeyName, "KeyName");
    gff.SetString(&structure, LinkedTo, "LinkedTo");
    gff.SetByte(&structure, LinkedToFlags, "LinkedToFlags");
    gff.SetWord(&structure, LoadScreenID, "LoadScreenID");
    // The field is 16 bits wide, so rows 0 to 65535 are stored exactly, while 65536 would become
    // 0.
    gff.SetWord(&structure, static_cast<uint16_t>(PortraitId), "PortraitId");
    gff.SetInt(&structure, Type, "Type");
    gff.SetByte(&structure, TrapDetectable, "TrapDetectable");
    gff.SetByte(&structure, TrapDetectDC, "TrapDetectDC");
    gff.SetByte(&structure, TrapDisarmable, "TrapDisarmable");
    gff.SetByte(&structure, DisarmDC, "DisarmDC");
    gff.SetByte(&structure, TrapFlag, "TrapFlag");
    gff.SetByte(&structure, TrapOneShot, "TrapOneShot");
    gff.SetByte(&structure, TrapType, "TrapType");
    gff.SetResRef(&structure, OnDisarm, "OnDisarm");
    gff.SetResRef(&structure, OnTrapTriggered, "OnTrapTriggered");
    gff.SetResRef(&structure, OnClick, "OnClick");
    gff.SetResRef(&structure, ScriptHeartbeat, "ScriptHeartbeat");
    gff.SetResRef(&structure, ScriptOnEnter, "ScriptOnEnter");
    gff.SetResRef(&structure, ScriptOnExit, "ScriptOnExit");
    gff.SetResRef(&structure, ScriptUserDefine, "ScriptUserDefine");
    VarTable->WriteGFF(&gff, &structure);
}
