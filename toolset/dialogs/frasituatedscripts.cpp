/*
 * Shows one row per script event, with a combo box and browse and edit buttons, and moves the
 * names between the rows, the objects and script set files. The table kRows drives everything: it
 * names the controls, the script field on the object and the key in a set file. ScriptOf turns an
 * object and a row into the field to read or write, or null where the object's kind has no such
 * script. Each row carries its own changed mark; loading or showing common values clears the
 * marks, and ApplyToObjects writes the marked rows to the collected objects.
 */
#include "dialogs/frasituatedscripts.h"

#include <string>

#include "build/reseditor.h"
#include "dialogs/propertyset.h"
#include "dialogs/situatedframes_internal.h"
#include "editor/editscript.h"
#include "objects/door.h"
#include "objects/placeable.h"
#include "objects/situated.h"
#include "plat/sys/file.h"
#include "services/localize.h"
#include "services/resrefrules.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

// The resource type handed to both the drop-down fill and the browser.
constexpr uint16_t kScriptType = 2009;
constexpr int kNoField = -1;
// Caption tags follow the tags 1 to 5 used by the boxes and buttons, so row i has tag 6 + i.
constexpr int kFirstCaptionTag = 6;
constexpr uint32_t kPlaceableClickStrRef = 7434;

// The caption and the set file key have separate string references because they differ for some
// rows, for instance 7233 and 2314 for OnUserDefined.
struct RowDesign {
    const char* panel;
    const char* caption;
    const char* box;
    int32_t captionStrRef;
    const char* setKey;
    int32_t setKeyStrRef;
    int field;  // index into TKRSituated::Scripts, or kNoField for the kind's own script
};

// In the order of TfraSituatedScripts::Row.
const RowDesign kRows[TfraSituatedScripts::kRowCount] = {
    {"pOnClosed", "stOnClosed", "cbOnClosed", 7546, "OnClose", 7546, 0},
    {"pOnDamaged", "stOnDamaged", "cbOnDamaged", 2307, "OnDamaged", 2307, 1},
    {"pOnDeath", "stOnDeath", "cbOnDeath", 2313, "OnDeath", 2313, 2},
    {"pOnLock", "stOnLock", "cbOnLock", 7542, "OnLock", 7542, 5},
    {"pOnMeleeAttacked", "stOnMeleeAttacked", "cbOnMeleeAttacked", 2306, "OnPhysicalAttacked", 2306, 6},
    {"pOnOpen", "stOnOpen", "cbOnOpen", 7543, "OnOpen", 7543, 7},
    {"pOnSpellCastAt", "stOnSpellCastAt", "cbOnSpellCastAt", 2305, "OnSpellCast", 2305, 8},
    {"pOnUnlocked", "stOnUnlock", "cbOnUnlock", 7539, "OnUnlock", 7539, 10},
    {"pOnUserDefined", "stOnUserDefined", "cbOnUserDefined", 7233, "OnUserDefined", 2314, 11},
    {"pOnHeatbeat", "stOnHeartbeat", "cbOnHeartbeat", 7232, "OnHeartbeat", 7232, 4},
    {"pOnClick", "stOnClick", "cbOnClick", 7549, "OnClick", 7434, 12},
    {"pOnFailToOpen", "stOnFailToOpen", "cbOnFailToOpen", 7538, "OnFailToOpen", 7538, kNoField},
    {"pOnInvDisturbed", "stOnInvDisturbed", "cbOnInvDisturbed", 7505, "OnDisturbed", 7505, kNoField},
    {"pOnUsed", "stOnUsed", "cbOnUsed", 7540, "OnUse", 7540, kNoField},
};

using R = TfraSituatedScripts::Row;
// Both orders name each of the 14 rows once. They differ in one place: loading takes kOnLock
// before kOnMeleeAttacked, saving the other way round. A new row has to be added to both, as well
// as to kRows.
const R kLoadOrder[] = {R::kOnClick, R::kOnClosed, R::kOnDamaged, R::kOnDeath, R::kOnFailToOpen,
                        R::kOnInvDisturbed, R::kOnHeartbeat, R::kOnLock, R::kOnMeleeAttacked, R::kOnOpen,
                        R::kOnSpellCastAt, R::kOnUnlock, R::kOnUsed, R::kOnUserDefined};
const R kSaveOrder[] = {R::kOnClick, R::kOnClosed, R::kOnDamaged, R::kOnDeath, R::kOnFailToOpen,
                        R::kOnInvDisturbed, R::kOnHeartbeat, R::kOnMeleeAttacked, R::kOnLock, R::kOnOpen,
                        R::kOnSpellCastAt, R::kOnUnlock, R::kOnUsed, R::kOnUserDefined};
// Saved only while their row is shown.
bool SavedOnlyWhenShown(R row) { return row == R::kOnFailToOpen || row == R::kOnInvDisturbed || row == R::kOnUsed; }

// Index 1 belongs to the combo boxes, 2 and 3 to the browse and edit buttons, 4 and 5 to the
// script set buttons. From index 6 on come the row captions in the order of kRows, so row 13 uses
// index 19.
const LocalizationEntry kScriptsTable[] = {
    {-1, -1, -1},     {-1, 7276, 7277}, {7304, 7276, 7278}, {7183, 7279, 7280}, {3748, -1, -1}, {3747, -1, -1},
    {7546, -1, -1},   {2307, -1, -1},   {2313, -1, -1},     {7542, -1, -1},     {2306, -1, -1}, {7543, -1, -1},
    {2305, -1, -1},   {7539, -1, -1},   {7233, -1, -1},     {7232, -1, -1},     {7549, -1, -1}, {7538, -1, -1},
    {7505, -1, -1},   {7540, -1, -1},
};

// The kind's own script of a row outside the common ones; null when the object is not of the
// row's kind.
CResRef* KindScript(TKRSituated* object, int row) {
    if (row == R::kOnFailToOpen) {
        TKRDoor* door = object->AsDoor();
        return door ? &door->OnFailToOpen : nullptr;
    }
    TKRPlaceable* placeable = object->AsPlaceable();
    if (!placeable) return nullptr;
    // Expects one of the rows marked kNoField: any row other than kOnFailToOpen and
    // kOnInvDisturbed ends up at OnUsed.
    return row == R::kOnInvDisturbed ? &placeable->OnInvDisturbed : &placeable->OnUsed;
}

// Callers must check for null, which is returned when a row belongs to the other kind. The common
// rows always give a pointer into the object's Scripts array.
CResRef* ScriptOf(TKRSituated* object, int row) {
    return kRows[row].field == kNoField ? KindScript(object, row) : &object->Scripts[kRows[row].field];
}

}  // namespace

TfraSituatedScripts::TfraSituatedScripts(plat::rtl::TComponent* owner) : TFrame(owner) {
    SetName("fraSituatedScripts");
    SetTag(-1);
    pButtons = New<TPanel>(this, this, "pScriptSetButtons");
    pButtons->SetTag(-1);
    pButtons->SetCaption(u"");
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(33);
    pButtons->SetBevelOuter(bvNone);
    bLoadScriptSet = New<TButton>(this, pButtons, "bLoadScriptSet");
    bLoadScriptSet->SetTag(4);
    bLoadScriptSet->SetBounds(4, 4, 110, 25);
    bLoadScriptSet->OnClick = [this](TObject* s) { bLoadScriptSetClick(s); };
    bSaveScriptSet = New<TButton>(this, pButtons, "bSaveScriptSet");
    bSaveScriptSet->SetTag(5);
    bSaveScriptSet->SetBounds(120, 4, 110, 25);
    bSaveScriptSet->OnClick = [this](TObject* s) { bSaveScriptSetClick(s); };
    for (int i = 0; i < kRowCount; ++i) {
        const RowDesign& design = kRows[i];
        EventRow& row = rows_[static_cast<size_t>(i)];
        // Drops the "cb" of the box name: "cbOnClosed" gives "OnClosed", and the buttons become
        // "bBrowseOnClosed" and "bEditOnClosed".
        const std::string suffix = std::string(design.box).substr(2);
        row.panel = New<TPanel>(this, this, design.panel);
        row.panel->SetTag(-1);
        row.panel->SetCaption(u"");
        row.panel->SetAlign(alTop);
        row.panel->SetHeight(27);
        row.panel->SetBevelOuter(bvNone);
        row.caption = New<TStaticText>(this, row.panel, design.caption);
        row.caption->SetTag(kFirstCaptionTag + i);
        row.caption->SetBounds(6, 6, 128, 17);
        row.box = New<TComboBox>(this, row.panel, design.box);
        row.box->SetTag(1);
        row.box->SetMaxLength(CResRef::kMaxLength);
        row.box->SetBounds(138, 3, 170, 21);
        // Typing and picking from the list both lead to the same handler, so either one marks the
        // row.
        row.box->OnChange = [this](TObject* s) { cbOnEventChange(s); };
        row.box->OnClick = [this](TObject* s) { cbOnEventChange(s); };
        row.box->OnEnter = [this](TObject* s) { cbOnEventEnter(s); };
        row.browse = New<TButton>(this, row.panel, "bBrowse" + suffix);
        row.browse->SetTag(2);
        row.browse->SetBounds(312, 2, 25, 23);
        row.browse->OnClick = [this](TObject* s) { bBrowseClick(s); };
        row.edit = New<TButton>(this, row.panel, "bEdit" + suffix);
        row.edit->SetTag(3);
        row.edit->SetBounds(341, 2, 60, 23);
        row.edit->OnClick = [this](TObject* s) { bEditClick(s); };
    }
    // Created with the frame as owner, which frees them along with its other components.
    dlgOpen = new TOpenDialog(this);
    dlgSave = new TSaveDialog(this);
    Localize();
    plat::rtl::TStringList none;
    RefreshScriptLists(none);
}

void TfraSituatedScripts::Localize() {
    LocalizeControls(this, kScriptsTable);
    // The table holds just the door's caption for this row, so the caption for the current kind is
    // set again after the general pass.
    rows_[R::kOnClick].caption->SetCaption(Tlk(kind_ == 0 ? kRows[R::kOnClick].captionStrRef : kPlaceableClickStrRef));
}

// Zero means door and any other value is stored as 1. Just the visibility of rows and one caption
// change; the texts and marks in hidden rows stay.
void TfraSituatedScripts::SetObjectKind(int kind) {
    kind_ = kind == 0 ? 0 : 1;
    const bool door = kind_ == 0;
    rows_[R::kOnClick].panel->SetVisible(true);
    rows_[R::kOnFailToOpen].panel->SetVisible(door);
    rows_[R::kOnInvDisturbed].panel->SetVisible(!door);
    rows_[R::kOnUsed].panel->SetVisible(!door);
    rows_[R::kOnClick].caption->SetCaption(Tlk(door ? kRows[R::kOnClick].captionStrRef : kPlaceableClickStrRef));
}

// Finds the row by comparing control pointers, which lets all rows share one set of handlers.
// Gives -1 for a control that is not a row's box or button, and the handlers then return.
int TfraSituatedScripts::RowOf(TObject* control) const {
    for (int i = 0; i < kRowCount; ++i) {
        const EventRow& row = rows_[static_cast<size_t>(i)];
        if (control == row.box || control == row.browse || control == row.edit) return i;
    }
    return -1;
}

void TfraSituatedScripts::ClearMarks() {
    for (EventRow& row : rows_) row.changed = false;
}

// Leaves the changed marks alone; LoadFromObject and ShowCommonValues drop them with ClearMarks
// after the fill.
void TfraSituatedScripts::Clear() {
    filling_ = true;
    for (EventRow& row : rows_) row.box->SetText(u"");
    filling_ = false;
}

void TfraSituatedScripts::LoadFromObject(TKRSituated* object) {
    Clear();
    if (object) {
        filling_ = true;
        for (int i = 0; i < kRowCount; ++i)
            if (CResRef* script = ScriptOf(object, i)) rows_[static_cast<size_t>(i)].box->SetText(Wide(*script));
        filling_ = false;
    }
    ClearMarks();
}

// Ignores the marks and writes each row the object has, so an empty box overwrites the script
// there too.
void TfraSituatedScripts::SaveToObject(TKRSituated* object) {
    if (!object) return;
    for (int i = 0; i < kRowCount; ++i)
        if (CResRef* script = ScriptOf(object, i)) *script = ResRefOf(rows_[static_cast<size_t>(i)].box);
}

// Shows the shared values anew for each added object and so drops earlier marks; add the objects
// before editing starts.
void TfraSituatedScripts::AddObject(TKRSituated* object) {
    if (!object) return;
    objects_.push_back(object);
    ShowCommonValues();
}

void TfraSituatedScripts::ShowCommonValues() {
    Clear();
    if (objects_.empty()) return;
    filling_ = true;
    for (int i = 0; i < kRowCount; ++i) {
        // The kind's own rows compare only the objects of that kind.
        const CResRef* first = nullptr;
        // With two doors and one placeable, kOnFailToOpen compares the doors alone and kOnUsed
        // shows the placeable's script.
        bool equal = true;
        for (TKRSituated* object : objects_) {
            const CResRef* script = ScriptOf(object, i);
            if (!script) continue;
            if (!first) first = script;
            else if (*script != *first) equal = false;
        }
        // If no object has the row, first stays null and the box remains empty. Differing scripts
        // also leave it empty, but unmarked, so they are not overwritten.
        if (first && equal) rows_[static_cast<size_t>(i)].box->SetText(Wide(*first));
    }
    filling_ = false;
    ClearMarks();
}

// Marks stay set after writing. A marked row is skipped for objects of the other kind, because
// ScriptOf gives null for them.
void TfraSituatedScripts::ApplyToObjects() {
    for (TKRSituated* object : objects_)
        for (int i = 0; i < kRowCount; ++i) {
            if (!rows_[static_cast<size_t>(i)].changed) continue;
            if (CResRef* script = ScriptOf(object, i)) *script = ResRefOf(rows_[static_cast<size_t>(i)].box);
        }
}

void TfraSituatedScripts::RefreshScriptLists(plat::rtl::TStrings& names) {
    for (EventRow& row : rows_) RefreshComboItemsIfFilled(row.box, names);
}

// The names are asked for when a box is entered, not when the frame is built.
void TfraSituatedScripts::cbOnEventEnter(TObject* sender) {
    if (auto* box = dynamic_cast<TComboBox*>(sender)) FillResRefComboIfEmpty(box, kScriptType, CExoString(""));
}

void TfraSituatedScripts::cbOnEventChange(TObject* sender) {
    const int row = RowOf(sender);
    if (row < 0) return;
    // The filter also runs on text set by code; only the mark depends on filling_.
    FilterComboResRefText(sender);
    if (!filling_) rows_[static_cast<size_t>(row)].changed = true;
}

// Marks the row itself instead of counting on a change event from SetText. A text equal to the
// current one returns early, so loading a set that changes nothing leaves nothing to apply.
void TfraSituatedScripts::SetRowText(int row, const UString& text) {
    EventRow& r = rows_[static_cast<size_t>(row)];
    if (r.box->Text() == text) return;
    r.box->SetText(text);
    FilterComboResRefText(r.box);
    r.changed = true;
}

// The callback lets the browser pass new script names on to every row, not just to the one being
// browsed.
void TfraSituatedScripts::BrowseScript(TComboBox* box) {
    BrowseForResRef(this, box, kScriptType, CExoString(""),
                    [this](plat::rtl::TStrings& names) { RefreshScriptLists(names); });
}

void TfraSituatedScripts::EditScriptInBox(TComboBox* box) {
    EditScriptForCombo(this, TextOf(box), box, [this](plat::rtl::TStrings& names) { RefreshScriptLists(names); },
                       true, false);
}

// The browser and the editor put their name into the box from code, which fires nothing:
// a name that differs from the one before marks the row here.
void TfraSituatedScripts::bBrowseClick(TObject* sender) {
    const int row = RowOf(sender);
    if (row < 0) return;
    TComboBox* box = rows_[static_cast<size_t>(row)].box;
    // Kept so that closing the browser without a new name leaves the row unmarked.
    const UString before = box->Text();
    BrowseScript(box);
    if (box->Text() != before) {
        FilterComboResRefText(box);
        rows_[static_cast<size_t>(row)].changed = true;
    }
}

void TfraSituatedScripts::bEditClick(TObject* sender) {
    const int row = RowOf(sender);
    if (row < 0) return;
    TComboBox* box = rows_[static_cast<size_t>(row)].box;
    const UString before = box->Text();
    EditScriptInBox(box);
    if (box->Text() != before) {
        FilterComboResRefText(box);
        rows_[static_cast<size_t>(row)].changed = true;
    }
}

// Changes the boxes and marks only; the objects get the scripts when ApplyToObjects or
// SaveToObject runs. Rows of the other kind are filled too, though hidden, and are skipped on
// writing.
bool TfraSituatedScripts::LoadScriptSet(const std::string& fileName) {
    // Checked before the property set is opened, so a missing file returns false with the rows
    // untouched.
    if (!plat::sys::FileExists(fileName)) return false;
    TPropertySet set(fileName);
    for (R row : kLoadOrder) {
        CExoString value;
        // A key that cannot be read leaves its row as it is. Longer values are cut to kMaxLength,
        // the limit also set on the boxes.
        if (set.ReadResRef(value, CExoString(kRows[row].setKey), kRows[row].setKeyStrRef))
            SetRowText(row, Wide(value.Left(CResRef::kMaxLength)));
    }
    return true;
}

void TfraSituatedScripts::SaveScriptSet(const std::string& fileName) {
    TPropertySet set(fileName);
    for (R row : kSaveOrder) {
        // For a door this skips kOnInvDisturbed and kOnUsed, for a placeable kOnFailToOpen, so
        // leftover text in a hidden row does not reach the file.
        if (SavedOnlyWhenShown(row) && !rows_[row].panel->Visible()) continue;
        // A shown row is written even when its box is empty.
        set.WriteResRef(CExoString(kRows[row].setKey), TextOf(rows_[row].box), kRows[row].setKeyStrRef);
    }
    set.Flush();
}

void TfraSituatedScripts::bLoadScriptSetClick(TObject*) {
    if (!ChooseScriptSetToLoad(*dlgOpen)) return;
    LoadScriptSet(dlgOpen->FileName());
}

void TfraSituatedScripts::bSaveScriptSetClick(TObject*) {
    if (!ChooseScriptSetToSave(*dlgSave)) return;
    SaveScriptSet(dlgSave->FileName());
}
