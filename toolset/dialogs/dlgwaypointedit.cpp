/*
 * Moves a waypoint's properties between their stored form and a tabbed set of controls, in one of
 * two ways. For a blueprint, LoadBlueprint fills the controls, and OK checks the resource name in
 * CheckResRef and writes the file in SaveBlueprint. For placed waypoints, the constructor and
 * AddInstance collect pointers, InstancesToControls refills the controls after each addition, and
 * OK writes straight into those objects through ControlsToInstances, with no file involved.
 * ResRef, VariableTable and the three text binders hold values beside the controls between loading
 * and storing. In the second way an empty text, an unselected appearance or a greyed check box is
 * skipped on the way back, which is how differing values survive OK.
 */
#include "dialogs/dlgwaypointedit.h"

#include "dialogs/blueprintdialog_internal.h"
#include "dialogs/blueprintresref.h"
#include "dialogs/dlgvartable.h"
#include "dialogs/memotext_internal.h"
#include "dialogs/situatedframes_internal.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "palette/dlgpalettechooser.h"
#include "module/scriptvariables.h"
#include "objects/dialogs/instanceupdater.h"
#include "objects/instancelinks.h"
#include "objects/waypointinstance.h"
#include "objects/waypointtemplate.h"
#include "plat/ui/dialogs.h"
#include "services/helpwindow.h"
#include "services/localize.h"
#include "services/locedit.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

// String ids passed to GetTlkString when OK is refused; the first is the caption for both the tag
// and the category message.
constexpr uint32_t kRefusalCaption = 63838;
constexpr uint32_t kNoTagText = 67079;
constexpr uint32_t kNoCategoryText = 67083;
constexpr uint32_t kResRefTakenText = 57960;
constexpr uint32_t kResRefTakenCaption = 57995;

// By control Tag.
const LocalizationEntry kWaypointTexts[23] = {
    {-1, -1, -1},   {-1, -1, -1},   {7492, -1, -1}, {7119, -1, -1},   {7120, -1, -1},    {7268, -1, -1},
    {7094, -1, -1}, {5197, 7205, 7206}, {67, 7207, 7208}, {154, -1, -1}, {7123, -1, -1}, {7435, -1, -1},
    {7210, -1, -1}, {7304, -1, -1}, {7128, -1, -1}, {-1, 7129, 7129}, {7493, -1, -1},  {7494, -1, -1},
    {7495, -1, -1}, {7496, -1, -1}, {7515, -1, -1}, {-1, -1, -1},     {7922, 83315, 83314},
};

}  // namespace

// The order matters: BuildForm creates the controls that every later step uses, and the appearance
// list and text binders must be ready before InstancesToControls fills them. An instance passed
// here must outlive the dialog's use of it, since only its pointer is kept.
TdlgWaypointEdit::TdlgWaypointEdit(plat::rtl::TComponent* owner, int mode, TKRWaypointInstance* instance)
    : TForm(owner), VariableTable(std::make_unique<TKRScriptVariableTable>()),
      LocNameEdit(std::make_unique<TKRTLocEdit>()), DescriptionEdit(std::make_unique<TKRTLocEdit>()),
      MapNoteEdit(std::make_unique<TKRTLocEdit>()) {
    // 1.
    BuildForm();
    LocalizeControls(this, kWaypointTexts);
    instancesUpdated_ = false;
    bUpdateInstancesInArea->SetVisible(false);
    if (g_pExoBase && g_pExoBase->Aliases) ResourceDirectory = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    // 2.
    PaletteChooser = new TdlgPaletteChooser(this);
    PaletteChooser->LoadPalette(kWaypointPalette);
    // 255 stands for "no category chosen", which bOKClick refuses for a blueprint. The chooser
    // must exist by now, because SetPaletteCategory asks it for the name to show.
    SetPaletteCategory(255);
    Mode = mode;
    // 3.
    plat::rtl::TStringList appearances;
    FillWaypointAppearances(appearances);
    cbAppearance->Items().Assign(appearances);
    pcWaypoint->SetActivePage(tsBasic);
    SetActiveControl(eTag);
    // 4.
    LocNameEdit->BindEdit(eLocName);
    LocNameEdit->SetLanguageButton(bLocName);
    DescriptionEdit->BindMemo(mDescription);
    DescriptionEdit->SetLanguageButton(bDescription);
    MapNoteEdit->BindEdit(eMapNote);
    MapNoteEdit->SetLanguageButton(bMapNote);
    MapNoteEnabledMixed = false;
    // These start disabled to match an unticked xbHasMapNote; cbHasMapNoteClick enables them once
    // the box is ticked.
    for (TControl* c : std::initializer_list<TControl*>{lMapNote, eMapNote, bMapNote, xbMapNoteEnabled}) c->SetEnabled(false);
    if (instance) {
        // 5.
        bOK->SetEnabled(true);
        // Set before InstancesToControls, which changes the text of eResRef: in instance mode
        // eResRefChange leaves bOK alone, so an empty shared name cannot disable the OK button
        // enabled above.
        InstanceMode = true;
        EditedInstances.push_back(instance);
        InstancesToControls();
        for (TControl* c : std::initializer_list<TControl*>{lPaletteCategory, ePaletteCategory, bPaletteCategory})
            c->SetVisible(false);
        lResRef->SetEnabled(false);
        eResRef->SetEnabled(false);
        eResRef->SetColor(clBtnFace);
    } else {
        // 6.
        InstanceMode = false;
        if (Mode == 0) {
            lResRef->SetEnabled(false);
            eResRef->SetEnabled(false);
            eResRef->SetColor(clBtnFace);
            // Offered only for an existing blueprint, whose resource name is locked just above, so
            // the prototype sent to the updater carries the loaded ResRef.
            bUpdateInstancesInArea->SetVisible(true);
        }
    }
}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and deleting them needs the full types. The binders are released while the controls they are
// bound to still exist; the form's base part is destroyed after this body.
TdlgWaypointEdit::~TdlgWaypointEdit() {
    LocNameEdit.reset();
    DescriptionEdit.reset();
    MapNoteEdit.reset();
}

// Each control's Tag is its row in kWaypointTexts, so a new control with its own text needs a new
// row at the matching index. Tags can be shared: the four small edit buttons all use 13. Controls
// with tag 1 or -1 get no text of their own.
void TdlgWaypointEdit::BuildForm() {
    SetName("dlgWaypointEdit");
    SetTag(2);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(440);
    SetClientHeight(330);
    auto tagged = [](auto* c, int tag) {
        c->SetTag(tag);
        return c;
    };
    // A width of 0 keeps the button's default width.
    auto button = [&](TWinControl* parent, const char* name, int tag, bool join, int width) {
        TButton* b = tagged(New<TButton>(this, parent, name), tag);
        b->SetFlowJoin(join);
        if (width > 0) b->SetWidth(width);
        return b;
    };
    auto edit = [&](TWinControl* parent, const char* name, int maxLength) {
        TEdit* e = tagged(New<TEdit>(this, parent, name), 1);
        e->SetMaxLength(maxLength);
        e->SetFlowJoin(true);
        return e;
    };
    TPanel* pButtons = tagged(New<TPanel>(this, this, "pButtons"), -1);
    pButtons->SetCaption(u"");
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(40);
    pButtons->SetBevelOuter(bvNone);
    bOK = button(pButtons, "bOK", 7, false, 0);
    bOK->SetDefault(true);
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    bCancel = button(pButtons, "bCancel", 8, true, 0);
    bCancel->SetCancel(true);
    bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };
    pcWaypoint = tagged(New<TPageControl>(this, this, "pcWaypoint"), -1);
    pcWaypoint->SetAlign(alClient);
    auto page = [&](const char* name, int tag) {
        TTabSheet* p = tagged(New<TTabSheet>(this, pcWaypoint, name), tag);
        p->SetPageControl(pcWaypoint);
        return p;
    };
    tsBasic = page("tsBasic", 3);
    tsAdvanced = page("tsAdvanced", 4);
    tsDescription = page("tsDescription", 5);
    tsComments = page("tsComments", 6);

    // Basic page.
    lTag = tagged(New<TLabel>(this, tsBasic, "lTag"), 10);
    eTag = edit(tsBasic, "eTag", kMaxTagLength);
    eTag->OnChange = [this](TObject* s) { eTagChange(s); };
    lLocName = tagged(New<TLabel>(this, tsBasic, "lLocName"), 9);
    eLocName = edit(tsBasic, "eLocName", 0);
    bLocName = button(tsBasic, "bLocName", 13, true, 25);
    lAppearance = tagged(New<TLabel>(this, tsBasic, "lAppearance"), 20);
    cbAppearance = tagged(New<TComboBox>(this, tsBasic, "cbAppearance"), -1);
    cbAppearance->SetStyle(csDropDownList);
    cbAppearance->SetFlowJoin(true);
    lPaletteCategory = tagged(New<TLabel>(this, tsBasic, "lPaletteCategory"), 12);
    ePaletteCategory = edit(tsBasic, "ePaletteCategory", 0);
    ePaletteCategory->SetReadOnly(true);
    ePaletteCategory->SetColor(clBtnFace);
    bPaletteCategory = button(tsBasic, "bPaletteCategory", 13, true, 25);
    bPaletteCategory->OnClick = [this](TObject* s) { bPaletteCategoryClick(s); };
    lLinkedTo = tagged(New<TLabel>(this, tsBasic, "lLinkedTo"), 11);
    eLinkedTo = edit(tsBasic, "eLinkedTo", kMaxTagLength);
    // The link stays hidden, but the edit still carries LinkedTo from loading to storing.
    // ControlsToWaypoint reads it back from here, so without the edit a saved blueprint would lose
    // its link.
    lLinkedTo->SetVisible(false);
    eLinkedTo->SetVisible(false);

    // Advanced page.
    xbHasMapNote = tagged(New<TCheckBox>(this, tsAdvanced, "xbHasMapNote"), 17);
    xbHasMapNote->OnClick = [this](TObject* s) { cbHasMapNoteClick(s); };
    lMapNote = tagged(New<TLabel>(this, tsAdvanced, "lMapNote"), 18);
    eMapNote = edit(tsAdvanced, "eMapNote", 0);
    bMapNote = button(tsAdvanced, "bMapNote", 13, true, 25);
    xbMapNoteEnabled = tagged(New<TCheckBox>(this, tsAdvanced, "xbMapNoteEnabled"), 19);
    lResRef = tagged(New<TLabel>(this, tsAdvanced, "lResRef"), 14);
    eResRef = tagged(New<TEdit>(this, tsAdvanced, "eResRef"), 15);
    eResRef->SetMaxLength(CResRef::kMaxLength);
    eResRef->SetFlowJoin(true);
    eResRef->OnChange = [this](TObject* s) { eResRefChange(s); };
    bUpdateInstancesInArea = button(tsAdvanced, "bUpdateInstancesInArea", 16, false, 0);
    bUpdateInstancesInArea->OnClick = [this](TObject* s) { bUpdateInstancesInAreaClick(s); };
    bVariables = button(tsAdvanced, "bVariables", 22, false, 0);
    bVariables->OnClick = [this](TObject* s) { bVariablesClick(s); };

    // Description and comments.
    bDescription = button(tsDescription, "bDescription", 13, false, 25);
    bDescription->SetAlign(alBottom);
    mDescription = tagged(New<TMemo>(this, tsDescription, "mDescription"), 1);
    mDescription->SetAlign(alClient);
    mComments = tagged(New<TMemo>(this, tsComments, "mComments"), 1);
    mComments->SetAlign(alClient);
    OnShow = [this](TObject* s) { FormShow(s); };
}

void TdlgWaypointEdit::SetResourceDirectory(const CExoString& folder) {
    ResourceDirectory = blueprint_dialog::WithTrailingBackslash(folder);
}

// Switches the palette and resource name controls between the two ways of working. It does not
// touch EditedInstances or Mode.
void TdlgWaypointEdit::SetInstanceMode(bool instanceMode) {
    InstanceMode = instanceMode;
    const bool blueprint = !instanceMode;
    for (TControl* c : std::initializer_list<TControl*>{lPaletteCategory, ePaletteCategory, bPaletteCategory}) {
        c->SetEnabled(blueprint);
        c->SetVisible(blueprint);
    }
    lResRef->SetEnabled(blueprint);
    eResRef->SetEnabled(blueprint);
    eResRef->SetColor(blueprint ? clWindow : clBtnFace);
    // Called directly because the text itself has not changed: on a return to blueprint mode this
    // recomputes whether bOK may be enabled from the length of the name.
    eResRefChange(eResRef);
}

// Keeps the stored id and the displayed name in step; assigning PaletteCategory alone would leave
// the old name on screen.
void TdlgWaypointEdit::SetPaletteCategory(uint8_t category) {
    PaletteCategory = category;
    ePaletteCategory->SetText(Wide(PaletteChooser->GetCategoryName(category)));
}

void TdlgWaypointEdit::FormShow(TObject*) { RecreateHelpWindow(); }

// ---- Appearance.

int TdlgWaypointEdit::SelectedAppearance() const {
    // List positions and appearance rows are different numbers: each item carries its row as its
    // object. If the list held rows 0, 2 and 5, index 2 would give 5. The result is -1 with
    // nothing selected, which the storing methods take as "leave the appearance alone".
    const int index = cbAppearance->ItemIndex();
    auto& items = const_cast<TComboBox*>(cbAppearance)->Items();
    if (index < 0 || index >= items.Count()) return -1;
    return static_cast<int>(ValueOf(items.GetObject(index)));
}

// A row without an entry shows the first entry.
void TdlgWaypointEdit::SelectAppearance(int row) {
    // Searches by the row stored with each item, the reverse of SelectedAppearance. With rows 0, 2
    // and 5 listed, row 5 selects index 2, while row 3 is not found and selects index 0. An empty
    // list selects nothing.
    const int found = cbAppearance->Items().IndexOfObject(DataOf(row));
    cbAppearance->SetItemIndex(found >= 0 ? found : (cbAppearance->Items().Count() > 0 ? 0 : -1));
}

// ---- Blueprint.

void TdlgWaypointEdit::LoadBlueprint(const CResRef& resRef) {
    // 1.
    auto blueprint = std::make_unique<TKRWaypointTemplate>();
    const CExoString name = resRef.CopyToString();
    // Text() can be null for an empty name, so an empty literal is passed instead.
    blueprint->Load(name.Text() ? name.Text() : "", -1);
    SetPaletteCategory(blueprint->PaletteID);
    // 2.
    WaypointToControls(*blueprint);
    // 3.
    if (Mode == 1) {
        // A copy gets a proposed name in the edit only. ResRef still names the source blueprint
        // until SaveBlueprint replaces it with what the edit holds.
        ProposedResRef = blueprint_resref::CopyProposal(ResRef.CopyToString(), kWaypointType).CopyToString();
        eResRef->SetText(Wide(ProposedResRef));
    }
}

void TdlgWaypointEdit::WaypointToControls(const TKRWaypoint& w) {
    ResRef = w.TemplateResRef;
    eResRef->SetText(Wide(ResRef));
    LocNameEdit->SetLocString(w.LocName);
    // A waypoint without a tag shows its resource name as the tag, and storing the controls then
    // makes that its real tag.
    eTag->SetText(w.Tag.IsEmpty() ? Wide(ResRef) : Wide(w.Tag));
    SelectAppearance(w.Appearance);
    eLinkedTo->SetText(Wide(w.LinkedTo));
    mComments->SetText(Wide(w.Comment));
    DescriptionEdit->SetLocString(w.Description);
    xbHasMapNote->SetAllowGrayed(false);
    xbHasMapNote->SetChecked(w.HasMapNote != 0);
    // Must come before the stored MapNoteEnabled is shown, because the handler sets that box to a
    // default. With HasMapNote 1 and MapNoteEnabled 0, the handler ticks the box and the lines
    // below untick it; in the reverse order the stored 0 would be lost.
    cbHasMapNoteClick(xbHasMapNote);
    xbMapNoteEnabled->SetAllowGrayed(false);
    xbMapNoteEnabled->SetChecked(w.MapNoteEnabled != 0);
    MapNoteEdit->SetLocString(w.MapNote);
    // Copies into the dialog's own table, so edits to the variables reach a waypoint only when the
    // controls are stored.
    VariableTable->Assign(*w.VarTable);
}

// Writes every field without regard to blanks, unlike ControlsToInstances, so an emptied text is
// stored as empty. TemplateResRef comes from ResRef and not from the edit, so a caller saving
// under a new name must set ResRef first.
void TdlgWaypointEdit::ControlsToWaypoint(TKRWaypoint& w) {
    w.LocName = LocNameEdit->LocString;
    w.Tag = TextOf(eTag);
    const int appearance = SelectedAppearance();
    if (appearance >= 0) w.Appearance = static_cast<uint8_t>(appearance);
    w.LinkedTo = TextOf(eLinkedTo);
    w.Description = DescriptionEdit->LocString;
    w.Comment = MemoText(mComments);
    w.TemplateResRef = ResRef;
    w.HasMapNote = xbHasMapNote->Checked() ? 1 : 0;
    w.MapNoteEnabled = xbMapNoteEnabled->Checked() ? 1 : 0;
    w.MapNote = MapNoteEdit->LocString;
    w.VarTable->Assign(*VariableTable);
}

// Brings the map note controls in line with the three states of xbHasMapNote. Ticked enables them
// and ticks xbMapNoteEnabled as a default; unticked disables and clears it. Greyed, for placed
// waypoints that differ, disables it and greys it only if MapNoteEnabledMixed says that value
// differs too. Code that loads stored values calls this first and then sets xbMapNoteEnabled
// itself.
void TdlgWaypointEdit::cbHasMapNoteClick(TObject*) {
    const TCheckBoxState state = xbHasMapNote->State();
    const bool on = state == cbChecked;
    if (on) {
        xbMapNoteEnabled->SetEnabled(true);
        xbMapNoteEnabled->SetAllowGrayed(false);
        xbMapNoteEnabled->SetChecked(true);
    } else if (state == cbGrayed) {
        xbMapNoteEnabled->SetEnabled(false);
        if (MapNoteEnabledMixed) {
            xbMapNoteEnabled->SetAllowGrayed(true);
            xbMapNoteEnabled->SetState(cbGrayed);
        } else {
            xbMapNoteEnabled->SetChecked(false);
        }
    } else {
        xbMapNoteEnabled->SetEnabled(false);
        xbMapNoteEnabled->SetAllowGrayed(false);
        xbMapNoteEnabled->SetChecked(false);
    }
    for (TControl* c : std::initializer_list<TControl*>{lMapNote, eMapNote, bMapNote}) c->SetEnabled(on);
    eMapNote->SetColor(on ? clWindow : clInactiveBorder);
}

// ---- Placed waypoints.

void TdlgWaypointEdit::AddInstance(TKRWaypointInstance* instance) {
    if (!instance) return;
    // The pointer is kept without a check for duplicates. The refill that follows compares the
    // whole collection again and overwrites whatever the controls held, so additions belong before
    // any editing.
    EditedInstances.push_back(instance);
    InstancesToControls();
}

// Blanks the controls, compares every waypoint with the first, and then shows only the values that
// are equal throughout. Blank, unselected or greyed controls are what ControlsToInstances later
// skips. For example, waypoints with appearances 1 and 2 leave the list at -1, and OK keeps both
// rows as they are.
void TdlgWaypointEdit::InstancesToControls() {
    // 1.
    for (TControl* c : std::initializer_list<TControl*>{eLocName, eTag, eLinkedTo, mComments, mDescription}) c->SetText(u"");
    LocNameEdit->SetLocString(CExoLocString());
    DescriptionEdit->SetLocString(CExoLocString());
    cbAppearance->SetItemIndex(-1);
    if (EditedInstances.empty()) return;
    // 2.
    const TKRWaypointInstance& first = *EditedInstances.front();
    // All flags start true and can only turn false, so a single waypoint, for which the loop never
    // runs, counts as shared in every field.
    bool templateResRef = true, locName = true, tag = true, appearance = true, linkedTo = true, comment = true,
         description = true, hasMapNote = true, mapNoteEnabled = true, mapNote = true;
    for (size_t i = 1; i < EditedInstances.size(); ++i) {
        const TKRWaypoint& w = *EditedInstances[i];
        templateResRef &= w.TemplateResRef == first.TemplateResRef;
        locName &= !(w.LocName != first.LocName);
        tag &= w.Tag == first.Tag;
        appearance &= w.Appearance == first.Appearance;
        linkedTo &= w.LinkedTo == first.LinkedTo;
        comment &= w.Comment == first.Comment;
        description &= !(w.Description != first.Description);
        hasMapNote &= w.HasMapNote == first.HasMapNote;
        mapNoteEnabled &= w.MapNoteEnabled == first.MapNoteEnabled;
        mapNote &= !(w.MapNote != first.MapNote);
    }
    // 3.
    ResRef = templateResRef ? first.TemplateResRef : CResRef();
    eResRef->SetText(Wide(ResRef));
    if (locName) LocNameEdit->SetLocString(first.LocName);
    // A shared but empty tag falls back to the shared resource name, which is itself empty when
    // the templates differ.
    if (tag) eTag->SetText(first.Tag.IsEmpty() ? Wide(ResRef) : Wide(first.Tag));
    if (appearance) SelectAppearance(first.Appearance);
    if (linkedTo) eLinkedTo->SetText(Wide(first.LinkedTo));
    if (comment) mComments->SetText(Wide(first.Comment));
    if (description) DescriptionEdit->SetLocString(first.Description);
    MapNoteEdit->SetLocString(mapNote ? first.MapNote : CExoLocString());
    // 4. and 5.
    MapNoteEnabledMixed = !mapNoteEnabled;
    if (hasMapNote) {
        xbHasMapNote->SetAllowGrayed(false);
        xbHasMapNote->SetChecked(first.HasMapNote != 0);
    } else {
        xbHasMapNote->SetAllowGrayed(true);
        xbHasMapNote->SetState(cbGrayed);
    }
    // The handler reads MapNoteEnabledMixed, so that flag is set beforehand, and the real state of
    // xbMapNoteEnabled is applied afterwards. If two waypoints both have a map note but only one
    // has it enabled, the handler ticks the box and the code below greys it.
    cbHasMapNoteClick(xbHasMapNote);
    if (mapNoteEnabled) {
        xbMapNoteEnabled->SetAllowGrayed(false);
        xbMapNoteEnabled->SetChecked(first.MapNoteEnabled != 0);
    } else {
        xbMapNoteEnabled->SetAllowGrayed(true);
        xbMapNoteEnabled->SetState(cbGrayed);
    }
    // 6.
    const bool one = EditedInstances.size() == 1;
    // Variable tables are not compared or merged. With several waypoints the table is emptied and
    // its button hidden, and ControlsToInstances then leaves their tables untouched.
    if (one) VariableTable->Assign(*first.VarTable);
    else VariableTable->Clear();
    bVariables->SetVisible(one);
}

void TdlgWaypointEdit::RebuildWaypointModel(TKRWaypointInstance& waypoint) { waypoint.RebuildModel(); }

// Writes into each placed waypoint only what the controls hold. An empty text means "keep the
// stored value", even when a single waypoint is edited.
void TdlgWaypointEdit::ControlsToInstances() {
    const int appearance = SelectedAppearance();
    for (TKRWaypointInstance* instance : EditedInstances) {
        TKRWaypoint& w = *instance;
        if (!eLocName->Text().empty()) w.LocName = LocNameEdit->LocString;
        if (!eTag->Text().empty()) w.Tag = TextOf(eTag);
        // The model is rebuilt only when the row really changes, after the new row is stored, so
        // that the rebuild can use it.
        if (appearance >= 0 && w.Appearance != appearance) {
            w.Appearance = static_cast<uint8_t>(appearance);
            RebuildWaypointModel(*instance);
        }
        if (!eLinkedTo->Text().empty()) w.LinkedTo = TextOf(eLinkedTo);
        if (!mComments->Text().empty()) w.Comment = MemoText(mComments);
        if (!mDescription->Text().empty()) w.Description = DescriptionEdit->LocString;
        // Grey means the waypoints differ, so each keeps its own flag.
        if (xbHasMapNote->State() != cbGrayed) w.HasMapNote = xbHasMapNote->Checked() ? 1 : 0;
        if (!eMapNote->Text().empty()) w.MapNote = MapNoteEdit->LocString;
        if (xbMapNoteEnabled->State() != cbGrayed) w.MapNoteEnabled = xbMapNoteEnabled->Checked() ? 1 : 0;
        // With several waypoints VariableTable is empty, and assigning it would wipe the variables
        // of each one.
        if (EditedInstances.size() == 1) w.VarTable->Assign(*VariableTable);
    }
}

// ---- OK.

bool TdlgWaypointEdit::CheckResRef() {
    // 1. and 2.
    CResRef name = ResRefOf(eResRef);
    if (!blueprint_resref::MakeSafe(this, name, "waypoint", kWaypointType, eResRef)) return false;
    // 3. and 4.
    if (Mode == 0) return true;
    // Reached only when the name is for a new blueprint. An existing one is expected to be found
    // under its own name, so Mode 0 has already returned.
    if (g_pExoResMan && g_pExoResMan->Exists(ResRefOf(eResRef), kWaypointType)) {
        ShowMessageBox(this, GetTlkString(kResRefTakenText).Text(), GetTlkString(kResRefTakenCaption).Text(), MB_OK, this);
        return false;
    }
    return true;
}

// Returns true only when the file is written and accepted by TakeSaved; bOKClick closes the dialog
// on that result alone.
bool TdlgWaypointEdit::SaveBlueprint() {
    if (!CheckResRef()) return false;
    CExoString folder;
    if (g_pExoBase && g_pExoBase->Aliases) folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    const CResRef name = ResRefOf(eResRef);
    const std::string path = blueprint_resref::WorkFilePath(folder, name, ".UTW");
    // Set before ControlsToWaypoint, which copies ResRef into TemplateResRef; later, a copy would
    // be saved still naming its source blueprint.
    ResRef = name;
    auto blueprint = std::make_unique<TKRWaypointTemplate>();
    ControlsToWaypoint(*blueprint);
    blueprint->SetResourceType(kWaypointType);
    blueprint->PaletteID = PaletteCategory;
    const bool written = blueprint->SaveToFile(path.c_str());
    const bool ok = blueprint_resref::TakeSaved(written, path, name, ResRef);
    if (!ok) WarnResourceFileProblem(this, blueprint->TemplateResRef, kWaypointType, false);
    return ok;
}

void TdlgWaypointEdit::bOKClick(TObject*) {
    // Clears any earlier result, so each refusal below can simply return and leave the dialog
    // open.
    SetModalResult(mrNone);
    // 1.
    if (eTag->Text().empty() && (!InstanceMode || EditedInstances.size() == 1)) {
        // An empty tag is filled from the name, provided that has between 1 and kMaxTagLength
        // characters. Several placed waypoints skip this step, since an empty tag there can mean
        // that their tags differ.
        const UString name = eLocName->Text();
        if (name.empty() || static_cast<int>(name.size()) > kMaxTagLength) {
            ShowMessageBox(this, GetTlkString(kNoTagText).Text(), GetTlkString(kRefusalCaption).Text(), MB_OK, this);
            return;
        }
        eTag->SetText(name);
    }
    // 2.
    if (InstanceMode) {
        // Placed waypoints need neither a palette category nor a resource name check, so they
        // finish here.
        ControlsToInstances();
        SetModalResult(mrOk);
        return;
    }
    // 3.
    if (PaletteCategory == 255) {
        ShowMessageBox(this, GetTlkString(kNoCategoryText).Text(), GetTlkString(kRefusalCaption).Text(), MB_OK, this);
        return;
    }
    // 4.
    if (SaveBlueprint()) SetModalResult(mrOk);
}

void TdlgWaypointEdit::bCancelClick(TObject*) { SetModalResult(mrCancel); }

// ---- Other controls.

void TdlgWaypointEdit::eTagChange(TObject* sender) { FilterEditTagText(sender); }

void TdlgWaypointEdit::eResRefChange(TObject* sender) {
    FilterEditResRefText(sender);
    // For placed waypoints the name is only displayed and has no say in whether OK is available.
    if (InstanceMode) return;
    const size_t n = eResRef->Text().size();
    bOK->SetEnabled(n >= 1 && n <= static_cast<size_t>(CResRef::kMaxLength));
}

int TdlgWaypointEdit::ShowChooser() { return PaletteChooser->ShowModal(); }

// The variables dialog works on this dialog's copy, so cancelling the waypoint dialog also drops
// variable changes confirmed there.
int TdlgWaypointEdit::ShowVariables() { return blueprint_dialog::ShowVariablesDialog(this, VariableTable.get()); }

// The chooser is opened through the virtual ShowChooser, and a new choice comes back through
// SetPaletteCategory so that the id and the shown name change together.
void TdlgWaypointEdit::bPaletteCategoryClick(TObject*) {
    blueprint_dialog::ChoosePaletteCategory(PaletteChooser, PaletteCategory, [this] { return ShowChooser(); },
                                            [this](uint8_t id) { SetPaletteCategory(id); });
}

void TdlgWaypointEdit::bVariablesClick(TObject*) { ShowVariables(); }

void TdlgWaypointEdit::RunUpdater(TKRWaypointInstance& prototype) {
    TKRInstanceUpdater updater(this);
    updater.SetWaypoint(&prototype);
    updater.Run(blueprint_dialog::OpenAreaInstanceFile());
}

// Sends the current control values to placed waypoints through a temporary prototype, including
// edits not yet saved to the blueprint. The flag is set once the updater returns, whatever it
// changed, and a later Cancel does not reset it, so callers should read InstancesUpdated
// regardless of how the dialog closed.
void TdlgWaypointEdit::bUpdateInstancesInAreaClick(TObject*) {
    TKRWaypointInstance prototype;
    ControlsToWaypoint(prototype);
    RunUpdater(prototype);
    instancesUpdated_ = true;
}
