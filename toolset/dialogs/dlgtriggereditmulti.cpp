// Placed triggers edited together: the controls show what every edited trigger shares and
// leave the rest unset; OK writes only what the designer set into each.
#include "dialogs/dlgtriggeredit.h"
#include "dialogs/frmtrap.h"
#include "dialogs/memotext_internal.h"
#include "dialogs/situatedframes_internal.h"
#include "module/scriptvariables.h"
#include "objects/triggerinstance.h"
#include "services/locedit.h"
#include "services/numberentry.h"

using namespace plat::ui;
using namespace situated_frames;

namespace {

// Which fields every edited trigger shares with the first.
struct Shared {
    // Every flag starts true and can only be cleared. With one trigger the comparison loop does
    // not run, so all of its values are shown.
    bool templateResRef = true, tag = true, locName = true, comment = true, autoRemoveKey = true, faction = true,
         cursor = true, highlightHeight = true, keyName = true, linkedTo = true, linkedToFlags = true,
         loadScreen = true, onClick = true, onDisarm = true, onTrapTriggered = true, portrait = true,
         heartbeat = true, onEnter = true, onExit = true, userDefine = true, detectable = true, detectDC = true,
         disarmable = true, disarmDC = true, oneShot = true, trapType = true, type = true;
};

// A differing value is shown as the grayed state, which ControlsToInstances reads as "leave
// alone". For a shared value graying is switched off, so the designer can only choose between on
// and off.
void ShowCheck(TCheckBox* box, bool shared, uint8_t value) {
    if (shared) {
        box->SetAllowGrayed(false);
        box->SetChecked(value != 0);
    } else {
        box->SetAllowGrayed(true);
        box->SetState(cbGrayed);
    }
}

}  // namespace

void TdlgTriggerEdit::InstancesToControls() {
    // With nothing to show, the controls and the loading_ flag stay untouched.
    if (EditedInstances.empty()) return;
    // Set for the whole fill, so that change handlers reaching MarkEventChanged do not mark the
    // loaded scripts as edited.
    loading_ = true;
    const TKRTriggerInstance& first = *EditedInstances.front();
    Shared s;
    // Comparing each trigger with the first is enough, since values that all equal the first also
    // equal each other. Tags "a", "a", "b" clear the flag at the third trigger, and &= keeps it
    // cleared from then on.
    for (size_t i = 1; i < EditedInstances.size(); ++i) {
        const TKRTrigger& t = *EditedInstances[i];
        s.templateResRef &= t.TemplateResRef == first.TemplateResRef;
        s.tag &= t.Tag == first.Tag;
        s.locName &= !(t.LocName != first.LocName);
        s.comment &= t.Comment == first.Comment;
        s.autoRemoveKey &= t.AutoRemoveKey == first.AutoRemoveKey;
        s.faction &= t.Faction == first.Faction;
        s.cursor &= t.Cursor == first.Cursor;
        s.highlightHeight &= t.HighlightHeight == first.HighlightHeight;
        s.keyName &= t.KeyName == first.KeyName;
        s.linkedTo &= t.LinkedTo == first.LinkedTo;
        s.linkedToFlags &= t.LinkedToFlags == first.LinkedToFlags;
        s.loadScreen &= t.LoadScreenID == first.LoadScreenID;
        s.onClick &= t.OnClick == first.OnClick;
        s.onDisarm &= t.OnDisarm == first.OnDisarm;
        s.onTrapTriggered &= t.OnTrapTriggered == first.OnTrapTriggered;
        s.portrait &= t.PortraitId == first.PortraitId;
        s.heartbeat &= t.ScriptHeartbeat == first.ScriptHeartbeat;
        s.onEnter &= t.ScriptOnEnter == first.ScriptOnEnter;
        s.onExit &= t.ScriptOnExit == first.ScriptOnExit;
        s.userDefine &= t.ScriptUserDefine == first.ScriptUserDefine;
        s.detectable &= t.TrapDetectable == first.TrapDetectable;
        s.detectDC &= t.TrapDetectDC == first.TrapDetectDC;
        s.disarmable &= t.TrapDisarmable == first.TrapDisarmable;
        s.disarmDC &= t.DisarmDC == first.DisarmDC;
        s.oneShot &= t.TrapOneShot == first.TrapOneShot;
        s.trapType &= t.TrapType == first.TrapType;
        s.type &= t.Type == first.Type;
    }
    // A differing value is shown as empty text. Emptiness alone does not decide what is written
    // back: for these fields the modified flag or the event mark does.
    auto text = [](TControl* c, bool shared, const UString& value) { c->SetText(shared ? value : UString()); };
    text(eTemplateName, s.templateResRef, Wide(first.TemplateResRef));
    text(eTag, s.tag, Wide(first.Tag));
    // An empty name stands for differing names, and ControlsToInstances skips a name that equals
    // the empty one.
    LocNameEdit->SetLocString(s.locName ? first.LocName : CExoLocString());
    text(mComments, s.comment, Wide(first.Comment));
    text(eKeyName, s.keyName, Wide(first.KeyName));
    text(eLinkedTo, s.linkedTo, Wide(first.LinkedTo));
    // -1 stands for no common loading screen; it is the value ControlsToInstances refuses to
    // write. The portrait below follows the same rule.
    ShowLoadScreen(s.loadScreen ? first.LoadScreenID : -1);
    if (s.type) SelectType(first.Type);
    else cbTriggerType->SetItemIndex(-1);
    storedFaction_ = first.Faction;
    // The row is looked up by the faction number stored with each entry, because row and number
    // need not agree. A number missing from the list gives -1, the same as differing factions, and
    // is not written back.
    cbFaction->SetItemIndex(s.faction ? cbFaction->Items().IndexOfObject(DataOf(static_cast<intptr_t>(first.Faction))) : -1);
    storedCursorRow_ = first.Cursor;
    if (s.cursor) SelectCursorRow(first.Cursor);
    else cbCursor->SetItemIndex(-1);
    ShowPortrait(s.portrait ? first.PortraitId : -1);
    if (s.highlightHeight) {
        SetHighlightHeight(first.HighlightHeight);
        // Read back from the spinner after the height is set, so the later comparison is made with
        // the rounded tenths and not with the exact stored height.
        loadedHeightTenths_ = udHighlightHeight->Position();
    } else {
        // -1 means there was no common height to compare with, so whatever the designer enters
        // counts as a change.
        loadedHeightTenths_ = -1;
        udHighlightHeight->SetPosition(0);
        // Emptied after the position is reset, because empty text is the sign for "not set"; a
        // position of 0 would look like a real height.
        eHighlightHeight->SetText(u"");
    }
    text(cbEvents[kOnClick], s.onClick, Wide(first.OnClick));
    text(cbEvents[kOnEnter], s.onEnter, Wide(first.ScriptOnEnter));
    text(cbEvents[kOnExit], s.onExit, Wide(first.ScriptOnExit));
    text(cbEvents[kOnHeartbeat], s.heartbeat, Wide(first.ScriptHeartbeat));
    text(cbEvents[kOnUserDefine], s.userDefine, Wide(first.ScriptUserDefine));
    if (s.trapType) frmTrap->SelectTrapType(first.TrapType);
    else frmTrap->cbTrapType->SetItemIndex(-1);
    // A position cannot express "no value", so differing DCs are shown by emptying the edit field.
    // ControlsToInstances checks that text before it uses the position.
    if (s.detectDC) frmTrap->udDetectionDC->SetPosition(first.TrapDetectDC);
    else frmTrap->eDetectionDC->SetText(u"");
    if (s.disarmDC) frmTrap->udDisarmDC->SetPosition(first.DisarmDC);
    else frmTrap->eDisarmDC->SetText(u"");
    text(frmTrap->cbOnDisarm, s.onDisarm, Wide(first.OnDisarm));
    text(frmTrap->cbOnTrapTriggered, s.onTrapTriggered, Wide(first.OnTrapTriggered));
    // 4. and 5.
    ShowCheck(xbAutoRemoveKey, s.autoRemoveKey, first.AutoRemoveKey);
    ShowCheck(frmTrap->xbTrapOneShot, s.oneShot, first.TrapOneShot);
    ShowCheck(frmTrap->xbTrapDetectable, s.detectable, first.TrapDetectable);
    ShowCheck(frmTrap->xbTrapDisarmable, s.disarmable, first.TrapDisarmable);
    if (s.linkedToFlags) {
        SetLinkRadios(first.LinkedToFlags);
    } else {
        // With no button checked, ControlsToInstances finds no destination kind and keeps each
        // trigger's own flags.
        for (TRadioButton* r : {rbLinkedToNone, rbLinkedToWaypoint, rbLinkedToDoor}) r->SetChecked(false);
    }
    // 7. and 8.
    frmTrap->UpdateTrapInfo();
    // Variables are edited only for a single trigger. With several, the table is emptied and its
    // controls hidden, and ControlsToInstances leaves every trigger's variables as they are.
    const bool one = EditedInstances.size() == 1;
    if (one) VariableTable->Assign(*first.VarTable);
    else VariableTable->Clear();
    lVariables->SetVisible(one);
    bVariablesEdit->SetVisible(one);
    // Cleared after the fill, so that from here on a set flag means the designer typed something.
    for (TEdit* e : {eTag, eKeyName, eLinkedTo}) e->SetModified(false);
    mComments->SetModified(false);
    loading_ = false;
}

// Reads the controls into locals, then writes to every edited trigger just those fields that hold
// a value. Each kind of control has its own sign for "not set": row -1, a grayed box, empty text,
// an id of -1, an unmodified field or an unmarked event. InstancesToControls has to leave exactly
// these signs, or differing values would be overwritten.
void TdlgTriggerEdit::ControlsToInstances() {
    const CExoString comment = MemoText(mComments);
    const int factionIndex = cbFaction->ItemIndex();
    const bool factionSet = factionIndex >= 0;
    const uint32_t faction = factionSet ? static_cast<uint32_t>(ValueOf(cbFaction->Items().GetObject(factionIndex))) : 0;
    // A shown height the designer left as it was is not written: its rounding would change it.
    const bool heightSet = !eHighlightHeight->Text().empty() &&
                           (loadedHeightTenths_ < 0 || udHighlightHeight->Position() != loadedHeightTenths_);
    // The spinner counts tenths. If 20 was loaded and still stands, nothing is written; if it was
    // moved to 21, every trigger gets 2.1.
    const float height = static_cast<float>(udHighlightHeight->Position() / 10.0);
    const bool flagsSet = rbLinkedToWaypoint->Checked() || rbLinkedToDoor->Checked() || rbLinkedToNone->Checked();
    const int32_t flags = LinkFlagsOfRadios();
    const bool typeSet = cbTriggerType->ItemIndex() >= 0;
    const int32_t type = SelectedType();
    const int cursor = CursorRowOfSelection();
    const int trapType = frmTrap->SelectedTrapType();
    // An empty name counts as not set, so each trigger then keeps its own.
    const bool nameSet = LocNameEdit->LocString != CExoLocString();
    auto checkSet = [](const TCheckBox* box) { return box->State() != cbGrayed; };
    // Listed in Event order, because the loop below picks entries by the event constants.
    const CResRef scripts[kEventCount] = {ResRefOf(cbEvents[kOnClick]), ResRefOf(cbEvents[kOnEnter]),
                                          ResRefOf(cbEvents[kOnExit]), ResRefOf(cbEvents[kOnHeartbeat]),
                                          ResRefOf(cbEvents[kOnUserDefine])};
    for (TKRTriggerInstance* instance : EditedInstances) {
        TKRTrigger& t = *instance;
        if (nameSet) t.LocName = LocNameEdit->LocString;
        // An emptied but modified field is written too, which makes the tag empty in every edited
        // trigger.
        if (eTag->Modified()) t.Tag = TextOf(eTag);
        if (mComments->Modified()) t.Comment = comment;
        if (factionSet) t.Faction = faction;
        if (checkSet(xbAutoRemoveKey)) t.AutoRemoveKey = xbAutoRemoveKey->Checked() ? 1 : 0;
        if (cursor >= 0) t.Cursor = static_cast<uint8_t>(cursor);
        if (heightSet) t.HighlightHeight = height;
        if (eLinkedTo->Modified()) t.LinkedTo = TextOf(eLinkedTo);
        if (flagsSet) t.LinkedToFlags = static_cast<uint8_t>(flags);
        if (LoadScreenId != -1) t.LoadScreenID = static_cast<uint16_t>(LoadScreenId);
        if (PortraitId != -1) t.PortraitId = PortraitId;
        if (typeSet) {
            t.Type = type;
            // TrapFlag follows the type: type 2 gives 1, any other type gives 0. Both are written
            // together so that they cannot disagree.
            t.TrapFlag = type == 2 ? 1 : 0;
        }
        // The mark decides, not the text: a marked box that is empty clears the script in every
        // trigger, and an unmarked one leaves differing scripts alone.
        if (EventMarked(kOnClick)) t.OnClick = scripts[kOnClick];
        if (EventMarked(kOnEnter)) t.ScriptOnEnter = scripts[kOnEnter];
        if (EventMarked(kOnExit)) t.ScriptOnExit = scripts[kOnExit];
        if (EventMarked(kOnHeartbeat)) t.ScriptHeartbeat = scripts[kOnHeartbeat];
        if (EventMarked(kOnUserDefine)) t.ScriptUserDefine = scripts[kOnUserDefine];
        if (checkSet(frmTrap->xbTrapDetectable)) t.TrapDetectable = frmTrap->xbTrapDetectable->Checked() ? 1 : 0;
        if (!frmTrap->eDetectionDC->Text().empty()) t.TrapDetectDC = static_cast<uint8_t>(frmTrap->udDetectionDC->Position());
        if (checkSet(frmTrap->xbTrapDisarmable)) t.TrapDisarmable = frmTrap->xbTrapDisarmable->Checked() ? 1 : 0;
        if (!frmTrap->eDisarmDC->Text().empty()) t.DisarmDC = static_cast<uint8_t>(frmTrap->udDisarmDC->Position());
        if (checkSet(frmTrap->xbTrapOneShot)) t.TrapOneShot = frmTrap->xbTrapOneShot->Checked() ? 1 : 0;
        if (trapType >= 0) t.TrapType = static_cast<uint8_t>(trapType);
        // 5 and 6 are the marks MarkEventChanged sets for the trap frame's two script boxes.
        if (EventMarked(5)) t.OnDisarm = ResRefOf(frmTrap->cbOnDisarm);
        if (EventMarked(6)) t.OnTrapTriggered = ResRefOf(frmTrap->cbOnTrapTriggered);
        if (eKeyName->Modified()) t.KeyName = TextOf(eKeyName);
        // Matches the fill: with several triggers VariableTable was cleared, and assigning it
        // would wipe their variables.
        if (EditedInstances.size() == 1) t.VarTable->Assign(*VariableTable);
    }
}
