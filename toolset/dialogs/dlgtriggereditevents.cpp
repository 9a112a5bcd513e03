// The trigger dialog's Events page (the five event scripts, browse, edit, script sets, the
// OnClick rules with the cursor) and its Area Transition page (link, destination kind, loading
// screen and the area transition dialog).
#include <string>

#include "build/reseditor.h"
#include "dialogs/dlgareatransition.h"
#include "dialogs/dlgtriggeredit.h"
#include "dialogs/frmtrap.h"
#include "dialogs/propertyset.h"
#include "dialogs/situatedframes_internal.h"
#include "dialogs/transitionscript.h"
#include "exobase/exoresman.h"
#include "objects/triggerinstance.h"
#include "plat/sys/file.h"
#include "script/editor/editscript.h"
#include "services/resrefrules.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

constexpr uint32_t kEventChangedStatus = 67125;

// One row per event. The suffix completes the component names ("l", "cb", "bBrowse" and "bEdit" in
// front of it), while setKey and setKeyStrRef identify the entry in a script set. The two names
// can differ, as OnUserDefine and OnUserDefined do, so neither can stand in for the other.
struct EventDesign {
    const char* suffix;
    int captionTag;
    const char* setKey;
    int32_t setKeyStrRef;
};
// In TdlgTriggerEdit::Event order.
const EventDesign kEvents[TdlgTriggerEdit::kEventCount] = {
    {"OnClick", 22, "OnClick", 7434},     {"OnEnter", 23, "OnEnter", 7229},
    {"OnExit", 24, "OnExit", 7231},       {"OnHeartbeat", 25, "OnHeartbeat", 7232},
    {"OnUserDefine", 26, "OnUserDefined", 2314},
};

}  // namespace

// Builds one row of label, box, browse button and edit button per event and stores each control
// under the event's index. EventOf relies on these parallel arrays to get from a clicked button
// back to its box.
void TdlgTriggerEdit::BuildEventsPage() {
    for (int i = 0; i < kEventCount; ++i) {
        const std::string suffix = kEvents[i].suffix;
        TLabel* caption = New<TLabel>(this, tsEvents, "l" + suffix);
        caption->SetTag(kEvents[i].captionTag);
        caption->SetWidth(90);
        lEvents[static_cast<size_t>(i)] = caption;
        TComboBox* box = New<TComboBox>(this, tsEvents, "cb" + suffix);
        box->SetTag(27);
        // A script name is a resref, so typing stops at the resref limit; LoadScriptSet cuts its
        // values to the same length.
        box->SetMaxLength(CResRef::kMaxLength);
        box->SetFlowJoin(true);
        box->OnEnter = [this](TObject* s) { cbOnScriptEnter(s); };
        // The OnClick box has its own handlers because its text also drives the cursor list. The
        // other four boxes only need their text filtered and their mark set.
        if (i == kOnClick) {
            box->OnChange = [this](TObject* s) { cbOnClickChange(s); };
            box->OnClick = [this](TObject* s) { cbAutoComplete(s); };
            box->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { cbOnClickKeyDown(s, key, shift); };
        } else {
            box->OnChange = [this](TObject* s) { cbAutoComplete(s); };
        }
        cbEvents[static_cast<size_t>(i)] = box;
        TButton* browse = New<TButton>(this, tsEvents, "bBrowse" + suffix);
        browse->SetTag(28);
        browse->SetWidth(25);
        browse->SetFlowJoin(true);
        browse->OnClick = [this](TObject* s) { bBrowseClick(s); };
        bBrowseEvents[static_cast<size_t>(i)] = browse;
        TButton* edit = New<TButton>(this, tsEvents, "bEdit" + suffix);
        edit->SetTag(29);
        edit->SetFlowJoin(true);
        // The OnClick edit button can also create a transition script when the box is empty, which
        // bEditClick does not do.
        if (i == kOnClick) edit->OnClick = [this](TObject* s) { bEditOnClickClick(s); };
        else edit->OnClick = [this](TObject* s) { bEditClick(s); };
        bEditEvents[static_cast<size_t>(i)] = edit;
    }
    bLoadScriptSet = New<TButton>(this, tsEvents, "bLoadScriptSet");
    bLoadScriptSet->SetTag(59);
    bLoadScriptSet->OnClick = [this](TObject* s) { bLoadScriptSetClick(s); };
    bSaveScriptSet = New<TButton>(this, tsEvents, "bSaveScriptSet");
    bSaveScriptSet->SetTag(60);
    bSaveScriptSet->SetFlowJoin(true);
    bSaveScriptSet->OnClick = [this](TObject* s) { bSaveScriptSetClick(s); };
    dlgOpen = new TOpenDialog(this);
    dlgSave = new TSaveDialog(this);
}

void TdlgTriggerEdit::BuildAreaTransitionPage() {
    lLinkedTo = New<TLabel>(this, tsAreaTransition, "lLinkedTo");
    lLinkedTo->SetTag(30);
    eLinkedTo = New<TEdit>(this, tsAreaTransition, "eLinkedTo");
    eLinkedTo->SetTag(31);
    eLinkedTo->SetMaxLength(kMaxTagLength);
    eLinkedTo->SetFlowJoin(true);
    eLinkedTo->OnChange = [this](TObject* s) { eTagChange(s); };
    lDestination = New<TLabel>(this, tsAreaTransition, "lDestination");
    lDestination->SetTag(32);
    // Shared set-up for the three destination buttons. The click handlers are attached afterwards,
    // since None disables the tag field and the other two enable it.
    auto radio = [this](const char* name, int tag) {
        TRadioButton* r = New<TRadioButton>(this, tsAreaTransition, name);
        r->SetTag(tag);
        r->SetFlowJoin(true);
        r->SetWidth(90);
        return r;
    };
    rbLinkedToNone = radio("rbLinkedToNone", 33);
    rbLinkedToWaypoint = radio("rbLinkedToWaypoint", 34);
    rbLinkedToDoor = radio("rbLinkedToDoor", 35);
    rbLinkedToNone->OnClick = [this](TObject* s) { rbLinkedToNothingClick(s); };
    rbLinkedToWaypoint->OnClick = [this](TObject* s) { rbLinkedToSomethingClick(s); };
    rbLinkedToDoor->OnClick = [this](TObject* s) { rbLinkedToSomethingClick(s); };
    bSetupAreaTransition = New<TButton>(this, tsAreaTransition, "bSetupAreaTransition");
    bSetupAreaTransition->SetTag(38);
    bSetupAreaTransition->SetWidth(160);
    bSetupAreaTransition->OnClick = [this](TObject* s) { bSetupAreaTransitionClick(s); };
    lLoadScreen = New<TLabel>(this, tsAreaTransition, "lLoadScreen");
    lLoadScreen->SetTag(56);
    eLoadScreen = New<TEdit>(this, tsAreaTransition, "eLoadScreen");
    eLoadScreen->SetTag(57);
    // The field only displays the loading screen; the choice is made through the browse button
    // beside it.
    eLoadScreen->SetReadOnly(true);
    eLoadScreen->SetColor(clBtnFace);
    eLoadScreen->SetFlowJoin(true);
    bBrowseAreaTransitionBitmap = New<TButton>(this, tsAreaTransition, "bBrowseAreaTransitionBitmap");
    bBrowseAreaTransitionBitmap->SetTag(58);
    bBrowseAreaTransitionBitmap->SetWidth(25);
    bBrowseAreaTransitionBitmap->SetFlowJoin(true);
    bBrowseAreaTransitionBitmap->OnClick = [this](TObject* s) { bBrowseAreaTransitionBitmapClick(s); };
}

// ---- Script lists and marks.

void TdlgTriggerEdit::ReloadScriptLists() {
    // Without a resource manager there is nothing to list, so the boxes keep the entries they
    // have.
    if (!g_pExoResMan) return;
    // The directory is refreshed before the listing, so that scripts written to it since the last
    // look are among the names.
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    ListResRefsToCallback([this](plat::rtl::TStrings& names) { RefreshScriptLists(names); }, kScriptType, CExoString());
    // Refilled lists can put a script on another row, so each box is pointed at the row that
    // matches its text. Text that is not in the list gives -1, which means no row.
    for (TComboBox* box : cbEvents) box->SetItemIndex(box->Items().IndexOf(box->Text()));
}

// The common receiver for a new list of script names, used as the callback for listing, browsing
// and editing. It passes the names to the five event boxes and to the trap frame, if there is one,
// so a script made through one box can turn up in the others.
void TdlgTriggerEdit::RefreshScriptLists(plat::rtl::TStrings& names) {
    for (TComboBox* box : cbEvents) RefreshComboItemsIfFilled(box, names);
    if (frmTrap) frmTrap->RefreshScriptLists(names);
}

// Finds the row of a box, browse button or edit button by comparing pointers, so one handler can
// serve several rows. A control outside the event rows gives -1, and the click handlers then do
// nothing.
int TdlgTriggerEdit::EventOf(TObject* control) const {
    for (int i = 0; i < kEventCount; ++i) {
        const size_t at = static_cast<size_t>(i);
        if (control == cbEvents[at] || control == bBrowseEvents[at] || control == bEditEvents[at]) return i;
    }
    return -1;
}

// Records that a script was changed by the user. Marks 0 to 4 are the page's events in Event
// order, 5 is the trap frame's disarm script and 6 its triggered script. ControlsToInstances
// writes only marked scripts, so a change that skips this method is not stored when several
// triggers are edited.
void TdlgTriggerEdit::MarkEventChanged(TControl* control) {
    int mark = EventOf(control);
    if (frmTrap && control == frmTrap->cbOnDisarm) mark = 5;
    if (frmTrap && control == frmTrap->cbOnTrapTriggered) mark = 6;
    // InstancesToControls holds loading_ while it fills the boxes, so a value that is merely shown
    // does not count as an edit.
    if (mark >= 0 && !loading_) eventMarks_[static_cast<size_t>(mark)] = true;
    ShowEventChangedStatus();
}

void TdlgTriggerEdit::ShowEventChangedStatus() {
    if (AnyEventChanged() && sbStatus->Panels(0)) sbStatus->Panels(0)->SetText(Tlk(kEventChangedStatus));
}

bool TdlgTriggerEdit::AnyEventChanged() const {
    for (bool mark : eventMarks_)
        if (mark) return true;
    return false;
}

// After this, ControlsToInstances leaves each script alone until its box is marked again.
void TdlgTriggerEdit::ClearEventMarks() { eventMarks_.fill(false); }

// ---- Combo handlers.

void TdlgTriggerEdit::cbOnScriptEnter(TObject* sender) {
    // The list is filled when the box is first entered, not when the page is built, so opening the
    // dialog does not wait for a listing.
    if (auto* box = dynamic_cast<TComboBox*>(sender)) FillResRefComboIfEmpty(box, kScriptType, CExoString());
}

void TdlgTriggerEdit::cbAutoComplete(TObject* sender) {
    FilterComboResRefText(sender);
    MarkEventChanged(dynamic_cast<TControl*>(sender));
}

// The cursor follows OnClick on a generic trigger: none without a script, entry 2 in place of
// entry 0 with one.
void TdlgTriggerEdit::ApplyCursorRuleForOnClick() {
    // Only type 0 ties the cursor to the script; for other types the cursor list is left as it is.
    if (SelectedType() != 0) return;
    const bool clickable = !cbEvents[kOnClick]->Text().empty();
    cbCursor->SetEnabled(clickable);
    // Only row 0 is replaced: with a script set, row 0 becomes 2, while a row such as 3 is the
    // designer's choice and stays.
    if (clickable && CursorRowOfSelection() == 0) SelectCursorRow(2);
}

void TdlgTriggerEdit::cbOnClickChange(TObject* sender) {
    FilterComboResRefText(sender);
    // Without a script the cursor returns to row 0 and its list is disabled.
    if (cbEvents[kOnClick]->Text().empty()) {
        SelectCursorRow(0);
        cbCursor->SetEnabled(false);
        return;
    }
    ApplyCursorRuleForOnClick();
    FilterComboResRefText(sender);
    MarkEventChanged(cbEvents[kOnClick]);
}

// A key press marks the event by itself. This covers a box emptied from the keyboard, where
// cbOnClickChange returns before it reaches its own mark.
void TdlgTriggerEdit::cbOnClickKeyDown(TObject*, uint16_t&, TShiftState) { MarkEventChanged(cbEvents[kOnClick]); }

void TdlgTriggerEdit::BrowseScript(TComboBox* box) {
    BrowseForResRef(this, box, kScriptType, CExoString(),
                    [this](plat::rtl::TStrings& names) { RefreshScriptLists(names); });
}

// The name to open is passed apart from the box because they can differ: bEditOnClickClick passes
// a newly made script, or an empty name, while the box is still empty.
void TdlgTriggerEdit::EditScriptInBox(TComboBox* box, const CExoString& name) {
    EditScriptForCombo(this, name, box, [this](plat::rtl::TStrings& names) { RefreshScriptLists(names); }, true, false);
}

void TdlgTriggerEdit::bBrowseClick(TObject* sender) {
    const int event = EventOf(sender);
    if (event < 0) return;
    TComboBox* box = cbEvents[static_cast<size_t>(event)];
    BrowseScript(box);
    // The change rules are run by hand, since text put into the box from code does not fire its
    // change event.
    if (event == kOnClick) cbOnClickChange(box);
    else cbAutoComplete(box);
}

void TdlgTriggerEdit::bEditClick(TObject* sender) {
    const int event = EventOf(sender);
    if (event < 0) return;
    TComboBox* box = cbEvents[static_cast<size_t>(event)];
    EditScriptInBox(box, TextOf(box));
    FilterComboResRefText(box);
    MarkEventChanged(box);
}

// Three cases, tried in order: a named script is opened; an empty box on a linked trigger gets a
// new transition script; otherwise the editor starts with an empty name.
void TdlgTriggerEdit::bEditOnClickClick(TObject*) {
    TComboBox* box = cbEvents[kOnClick];
    if (!box->Text().empty()) {
        EditScriptInBox(box, TextOf(box));
        MarkEventChanged(box);
        return;
    }
    // Both parts are needed: a destination kind other than none, and a tag to lead to.
    if (!rbLinkedToNone->Checked() && !eLinkedTo->Text().empty()) {
        // A trigger that leads somewhere gets its own copy of the standard transition script.
        const CResRef script = MakeTransitionScript();
        // An unset name means no script was made, so the editor stays closed and the event stays
        // unmarked.
        if (!script.IsSet()) return;
        EditScriptInBox(box, script.CopyToString());
        // The new script exists even if the editor did not put its name in the box. In that case
        // the lists are refreshed to include it and the name is entered here, so the trigger does
        // use it.
        if (box->Text().empty()) {
            ListResRefsToCallback([this](plat::rtl::TStrings& names) { RefreshScriptLists(names); }, kScriptType,
                                  CExoString());
            box->SetText(Wide(script));
        }
        MarkEventChanged(box);
        return;
    }
    EditScriptInBox(box, CExoString());
    // The box may have gained a name in the editor, so the cursor has to be brought in line with
    // it.
    ApplyCursorRuleForOnClick();
    MarkEventChanged(box);
}

// ---- Script sets.

bool TdlgTriggerEdit::LoadScriptSet(const std::string& fileName) {
    if (!plat::sys::FileExists(fileName)) return false;
    TPropertySet set(fileName);
    for (int i = 0; i < kEventCount; ++i) {
        CExoString value;
        // An entry that cannot be read is skipped, so a partial set changes only the events it
        // contains.
        if (!set.ReadResRef(value, CExoString(kEvents[i].setKey), kEvents[i].setKeyStrRef)) continue;
        TComboBox* box = cbEvents[static_cast<size_t>(i)];
        const UString text = Wide(value.Left(CResRef::kMaxLength));
        // An equal value is passed over, so loading a set that matches the boxes marks nothing as
        // changed.
        if (box->Text() == text) continue;
        // Text set from code fires nothing here: the box's own change rules run as for typing.
        box->SetText(text);
        if (i == kOnClick) cbOnClickChange(box);
        else cbAutoComplete(box);
    }
    return true;
}

// Writes all five events, empty ones included, under the keys LoadScriptSet reads. Flush comes
// last, once every entry is in the set.
void TdlgTriggerEdit::SaveScriptSet(const std::string& fileName) {
    TPropertySet set(fileName);
    for (int i = 0; i < kEventCount; ++i)
        set.WriteResRef(CExoString(kEvents[i].setKey), TextOf(cbEvents[static_cast<size_t>(i)]), kEvents[i].setKeyStrRef);
    set.Flush();
}

void TdlgTriggerEdit::bLoadScriptSetClick(TObject*) {
    if (!ChooseScriptSetToLoad(*dlgOpen)) return;
    LoadScriptSet(dlgOpen->FileName());
}

void TdlgTriggerEdit::bSaveScriptSetClick(TObject*) {
    if (!ChooseScriptSetToSave(*dlgSave)) return;
    SaveScriptSet(dlgSave->FileName());
}

// ---- Area transition.

void TdlgTriggerEdit::rbLinkedToNothingClick(TObject*) {
    // Only the enabled state changes. The tag text stays, so switching back to waypoint or door
    // brings the earlier tag back into use.
    lLinkedTo->SetEnabled(false);
    eLinkedTo->SetEnabled(false);
}

void TdlgTriggerEdit::rbLinkedToSomethingClick(TObject*) {
    lLinkedTo->SetEnabled(true);
    eLinkedTo->SetEnabled(true);
}

// Uses the tag as it now stands in the edit field, including a change not yet confirmed with OK.
CResRef TdlgTriggerEdit::MakeTransitionScript() { return CreateTransitionScript(this, Host, TextOf(eTag)); }

// Runs the modal dialog on the given copy and returns true only for OK. The caller decides what to
// do with the copy, so a cancelled dialog changes no control here.
bool TdlgTriggerEdit::RunAreaTransition(TKRTriggerInstance& workingCopy) {
    auto* dialog = new TdlgAreaTransition(this, Host, FirstInstance, &workingCopy, ShareContext);
    // The working copy stands for a single trigger, so with several being edited the dialog is put
    // into its one-way mode.
    if (EditedInstances.size() > 1) dialog->SetOneWay(true);
    const bool ok = dialog->ShowModal() == mrOk;
    dialog->Free();
    return ok;
}

void TdlgTriggerEdit::bSetupAreaTransitionClick(TObject*) {
    // The copy starts from InstanceCopy and then takes the current control values, so the dialog
    // works with edits that have not been confirmed yet.
    TKRTriggerInstance workingCopy(InstanceCopy.get());
    ControlsToTrigger(workingCopy);
    if (RunAreaTransition(workingCopy)) TakeAreaTransition(workingCopy);
}

void TdlgTriggerEdit::TakeAreaTransition(const TKRTriggerInstance& linked) {
    ListResRefsToCallback([this](plat::rtl::TStrings& names) { RefreshScriptLists(names); }, kScriptType, CExoString());
    // A single trigger can be shown again in full. With several, only the link fields are taken
    // over, because loading the whole copy would fill in fields that were left blank for differing
    // between the triggers.
    if (EditedInstances.size() <= 1) {
        TriggerToControls(linked);
        UpdateControls();
    } else {
        eLinkedTo->SetText(Wide(linked.LinkedTo));
        SetLinkRadios(linked.LinkedToFlags);
        lLinkedTo->SetEnabled(!rbLinkedToNone->Checked());
        eLinkedTo->SetEnabled(!rbLinkedToNone->Checked());
    }
    // Text set from code does not count as typed, and ControlsToInstances writes LinkedTo only if
    // the field is modified. Without this line the new link would be lost when several triggers
    // are edited.
    eLinkedTo->SetModified(true);
}
