/*
 * Edits one trigger, either as a blueprint file or as one or more triggers already placed in an
 * area. The constructor builds the controls and loads the blueprint, but the values go into the
 * controls when the dialog is first shown, because the type, cursor and faction combos are
 * searched by value and must be filled first. The mapping functions carry values between a trigger
 * and the controls, keeping aside what a combo cannot show so that it is not lost. OK validates
 * first, then either writes the controls to the placed triggers or saves a .UTT file, and the
 * dialog stays open when a step refuses.
 */
#include "dialogs/dlgtriggeredit.h"

#include <algorithm>
#include <cmath>

#include "dialogs/blueprintdialog_internal.h"
#include "dialogs/blueprintresref.h"
#include "dialogs/dlgportrait.h"
#include "dialogs/dlgvartable.h"
#include "dialogs/frmtrap.h"
#include "dialogs/memotext_internal.h"
#include "dialogs/situatedframes_internal.h"
#include "exobase/c2da.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "palette/dlgpalettechooser.h"
#include "module/area.h"
#include "module/scriptvariables.h"
#include "module/tileset.h"
#include "objects/dialogs/instanceupdater.h"
#include "objects/instancelinks.h"
#include "objects/portraits.h"
#include "objects/triggerinstance.h"
#include "objects/triggertemplate.h"
#include "plat/ui/graphics.h"
#include "module/factionsystem.h"
#include "services/helpwindow.h"
#include "services/localize.h"
#include "services/locedit.h"
#include "services/messageboxes.h"
#include "services/numberentry.h"
#include "services/pictures.h"
#include "services/resrefrules.h"
#include "loadscreen/dlgloadscreen.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

constexpr uint32_t kRefusalCaption = 63838;
constexpr uint32_t kNoCategoryText = 67083;
// Caption of the cursor list's first entry, which stands for row 0 and has no picture.
constexpr uint32_t kTextOnlyCursorStrRef = 67124;
// The type combo's entries in order, and the type each stands for.
constexpr uint32_t kTypeStrRefs[3] = {1082, 1076, 1663};
constexpr int32_t kHighlightSteps = 100;  // tenths: 0.0 to 10.0

// By control Tag.
const LocalizationEntry kTriggerTexts[63] = {
    {-1, -1, -1},      {5197, 7205, 7206}, {67, 7207, 7208},  {154, -1, -1},     {-1, 7122, 7122},
    {7304, 7118, 7117}, {7301, -1, -1},    {7210, -1, -1},    {-1, -1, -1},      {7304, -1, 7113},
    {7119, -1, -1},    {7120, -1, -1},     {2302, -1, -1},    {7094, -1, -1},    {1663, -1, -1},
    {1082, -1, -1},    {7128, -1, -1},     {-1, 7262, 7262},  {7123, 7124, 7134}, {7123, 7124, 7134},
    {7433, -1, -1},    {-1, -1, -1},       {7434, -1, -1},    {7229, -1, -1},    {7231, -1, -1},
    {7232, -1, -1},    {7233, -1, -1},     {-1, 7276, 7277},  {7304, 7276, 7278}, {7183, 7279, 7280},
    {7435, -1, -1},    {-1, -1, -1},       {7436, -1, -1},    {7444, -1, -1},    {6588, -1, -1},
    {5349, -1, -1},    {-1, -1, -1},       {-1, -1, -1},      {7439, -1, -1},    {7440, -1, -1},
    {-1, -1, -1},      {7441, -1, -1},     {-1, -1, -1},      {7224, -1, -1},    {-1, -1, -1},
    {7437, -1, -1},    {-1, -1, -1},       {7443, -1, -1},    {-1, -1, -1},      {147, -1, -1},
    {-1, -1, -1},      {-1, -1, -1},       {7442, -1, -1},    {-1, -1, -1},      {-1, -1, -1},
    {7188, 7201, 7201}, {7166, -1, -1},    {-1, -1, -1},      {7304, -1, -1},    {3748, -1, -1},
    {3747, -1, -1},    {7922, -1, -1},     {7304, 83315, 83314},
};

// Gives an empty path while the alias list is not set up.
CExoString WorkFolder() {
    if (g_pExoBase && g_pExoBase->Aliases) return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    return CExoString();
}

// Without a resource manager every name counts as free.
bool ResourceExists(const CResRef& name, uint16_t type) { return g_pExoResMan && g_pExoResMan->Exists(name, type); }

}  // namespace

// A null `instance` means a blueprint is edited, otherwise a placed trigger. Mode matters mostly
// for blueprints: 1 makes a new one from the blueprint named, any other value edits that blueprint
// itself. BuildForm must come first, since each later step works on the controls it creates.
TdlgTriggerEdit::TdlgTriggerEdit(plat::rtl::TComponent* owner, plat::gl::Context* shareContext,
                                 const CExoString& areaResRef, const CResRef& blueprint, TKRTriggerInstance* instance,
                                 int mode)
    : TForm(owner), LocNameEdit(std::make_unique<TKRTLocEdit>()), VariableTable(std::make_unique<TKRScriptVariableTable>()),
      ShareContext(shareContext), AreaResRef(areaResRef) {
    // 1. and 2.
    BuildForm();
    // The tags given in BuildForm are the indices into this table: lTriggerType has tag 20 and so
    // takes the row that starts with 7433. A control added with a new tag needs a row of its own
    // at that index.
    LocalizeControls(this, kTriggerTexts);
    ClearEventMarks();
    // The trap page's script boxes share this dialog's list refresh and change marks through the
    // two callbacks, so the frame needs no knowledge of the dialog.
    frmTrap = new TfrmTrap(this, [this](plat::rtl::TStrings& names) { RefreshScriptLists(names); });
    frmTrap->SetParent(tsTrap);
    frmTrap->SetAlign(alClient);
    frmTrap->SetOnScriptChanged([this](TComboBox* box) { MarkEventChanged(box); });
    // 3.
    LocNameEdit->BindEdit(eLocName);
    LocNameEdit->SetLanguageButton(bLocName);
    // 4.
    PaletteChooser = new TdlgPaletteChooser(this);
    PaletteChooser->LoadPalette(kTriggerPalette);
    // 255 stands for no category chosen; bOkClick refuses to save a blueprint while it is set.
    PaletteCategory = 255;
    // 5.
    PortraitId = -1;
    Mode = mode;
    InstanceMode = instance != nullptr;
    ResRef = blueprint;
    FirstInstance = instance;
    InstanceCopy = std::make_unique<TKRTriggerInstance>(instance);
    ResourceDirectory = WorkFolder();
    // 6.
    bUpdateInstancesInArea->SetVisible(false);
    // Turns true once the update button has run the updater.
    instancesUpdated_ = false;
    // 7.
    Blueprint = std::make_unique<TKRTriggerTemplate>();
    // Text() is checked for null before it goes to Load, so a blank name is passed as an empty C
    // string.
    const CExoString name = ResRef.CopyToString();
    Blueprint->Load(name.Text() ? name.Text() : "", -1);
    // With no file of the current type under this name there is no stored category to keep, so the
    // designer has to choose one before OK will save.
    if (!ResourceExists(ResRef, kTriggerType)) Blueprint->PaletteID = 255;
    // 8.
    if (InstanceMode) {
        // A placed trigger is not saved under a file name, so the name's length does not decide
        // whether OK is enabled, and the palette category controls have no use.
        bOK->SetEnabled(true);
        lPaletteCategory->SetVisible(false);
        ePaletteCategory->SetVisible(false);
        bPaletteCategory->SetVisible(false);
        // SetInstances and AddInstance append behind this entry without looking for duplicates.
        // Validate relies on the list's size, so callers should pass just the further triggers.
        EditedInstances.push_back(instance);
    } else if (Mode == 1) {
        // 9.
        ResRef = Blueprint->TemplateResRef;
        // The line above has to run first: ResRef keeps the name of the blueprint copied from,
        // while the template takes the new name that the dialog will propose.
        Blueprint->TemplateResRef = SuggestNewResRef(Blueprint->TemplateResRef);
        SetPaletteCategory(Blueprint->PaletteID);
    } else {
        // 10.
        bUpdateInstancesInArea->SetVisible(true);
        // An existing blueprint keeps its name and its category, and is the one case in which the
        // update button for placed triggers is offered.
        SetPaletteCategory(Blueprint->PaletteID);
    }
}

TdlgTriggerEdit::~TdlgTriggerEdit() {
    // The combo outlives this destructor's body and the members, while its entries point at
    // bitmaps owned by cursorBitmaps_. Without the handler a late repaint cannot reach them.
    // LocNameEdit goes next, while the edit and the button bound to it still exist.
    cbCursor->OnDrawItem = nullptr;
    LocNameEdit.reset();
}

// Creates the controls and connects their handlers, but loads no values. A tag of -1 marks a
// control that has no row in the text table; the other tags must match that table.
void TdlgTriggerEdit::BuildForm() {
    SetName("dlgTriggerEdit");
    SetTag(6);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(520);
    SetClientHeight(440);
    auto tagged = [](auto* c, int tag) {
        c->SetTag(tag);
        return c;
    };
    auto label = [&](TWinControl* parent, const char* name, int tag) { return tagged(New<TLabel>(this, parent, name), tag); };
    auto edit = [&](TWinControl* parent, const char* name, int tag, int maxLength) {
        TEdit* e = tagged(New<TEdit>(this, parent, name), tag);
        e->SetMaxLength(maxLength);
        e->SetFlowJoin(true);
        return e;
    };
    // A width of 0 leaves the button at its default width.
    auto button = [&](TWinControl* parent, const char* name, int tag, bool join, int width) {
        TButton* b = tagged(New<TButton>(this, parent, name), tag);
        b->SetFlowJoin(join);
        if (width > 0) b->SetWidth(width);
        return b;
    };
    auto readOnly = [](TEdit* e) {
        e->SetReadOnly(true);
        e->SetColor(clBtnFace);
    };

    sbStatus = tagged(New<TStatusBar>(this, this, "sbStatus"), -1);
    sbStatus->AddPanel()->SetWidth(300);
    TPanel* pButtons = tagged(New<TPanel>(this, this, "pButtons"), -1);
    pButtons->SetCaption(u"");
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(40);
    pButtons->SetBevelOuter(bvNone);
    bOK = button(pButtons, "bOK", 1, false, 0);
    bOK->SetDefault(true);
    bOK->OnClick = [this](TObject* s) { bOkClick(s); };
    bCancel = button(pButtons, "bCancel", 2, true, 0);
    bCancel->SetCancel(true);
    bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };

    pcTrigger = tagged(New<TPageControl>(this, this, "pcTrigger"), -1);
    pcTrigger->SetAlign(alClient);
    auto page = [&](const char* name, int tag) {
        TTabSheet* p = tagged(New<TTabSheet>(this, pcTrigger, name), tag);
        p->SetPageControl(pcTrigger);
        return p;
    };
    tsProperties = page("tsProperties", 10);
    tsAdvanced = page("tsAdvanced", 11);
    tsTrap = page("tsTrap", 14);
    tsAreaTransition = page("tsAreaTransition", 15);
    tsEvents = page("tsEvents", 12);
    tsComments = page("tsComments", 13);

    // Properties page.
    lLocName = label(tsProperties, "lLocName", 3);
    eLocName = edit(tsProperties, "eLocName", 4, 0);
    bLocName = button(tsProperties, "bLocName", 5, true, 25);
    lTag = label(tsProperties, "lTag", 18);
    eTag = edit(tsProperties, "eTag", 19, kMaxTagLength);
    eTag->OnChange = [this](TObject* s) { eTagChange(s); };
    lTriggerType = label(tsProperties, "lTriggerType", 20);
    cbTriggerType = tagged(New<TComboBox>(this, tsProperties, "cbTriggerType"), 21);
    cbTriggerType->SetStyle(csDropDownList);
    cbTriggerType->SetFlowJoin(true);
    cbTriggerType->OnChange = [this](TObject* s) { cbTriggerTypeChange(s); };
    lPaletteCategory = label(tsProperties, "lPaletteCategory", 7);
    ePaletteCategory = edit(tsProperties, "ePaletteCategory", 8, 0);
    readOnly(ePaletteCategory);
    bPaletteCategory = button(tsProperties, "bPaletteCategory", 9, true, 25);
    bPaletteCategory->OnClick = [this](TObject* s) { bPaletteCategoryClick(s); };
    lTemplateName = label(tsProperties, "lTemplateName", 16);
    eTemplateName = edit(tsProperties, "eTemplateName", 17, CResRef::kMaxLength);
    eTemplateName->OnChange = [this](TObject* s) { eTemplateNameChange(s); };

    // Advanced page.
    lAutoRemoveKey = label(tsAdvanced, "lAutoRemoveKey", 39);
    xbAutoRemoveKey = tagged(New<TCheckBox>(this, tsAdvanced, "xbAutoRemoveKey"), 40);
    xbAutoRemoveKey->SetCaption(u"");
    xbAutoRemoveKey->SetFlowJoin(true);
    lKeyName = label(tsAdvanced, "lKeyName", 41);
    eKeyName = edit(tsAdvanced, "eKeyName", 42, kMaxTagLength);
    // The key name goes through the same filter and the same length limit as the trigger's own
    // tag.
    eKeyName->OnChange = [this](TObject* s) { eTagChange(s); };
    lFaction = label(tsAdvanced, "lFaction", 43);
    cbFaction = tagged(New<TComboBox>(this, tsAdvanced, "cbFaction"), 44);
    cbFaction->SetStyle(csDropDownList);
    cbFaction->SetFlowJoin(true);
    lHighlightHeight = label(tsAdvanced, "lHighlightHeight", 45);
    eHighlightHeight = edit(tsAdvanced, "eHighlightHeight", 46, 8);
    eHighlightHeight->SetWidth(60);
    eHighlightHeight->OnEnter = [this](TObject* s) { eHighlightHeightEnter(s); };
    eHighlightHeight->OnExit = [this](TObject* s) { eHighlightHeightExit(s); };
    eHighlightHeight->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) {
        eHighlightHeightKeyDown(s, key, shift);
    };
    udHighlightHeight = tagged(New<TUpDown>(this, tsAdvanced, "udHighlightHeight"), -1);
    udHighlightHeight->SetMin(0);
    udHighlightHeight->SetMax(kHighlightSteps);
    udHighlightHeight->SetFlowJoin(true);
    udHighlightHeight->OnClick = [this](TObject* s, TUDBtnType b) { udHighlightHeightClick(s, b); };
    lCursor = label(tsAdvanced, "lCursor", 47);
    cbCursor = tagged(New<TComboBox>(this, tsAdvanced, "cbCursor"), 48);
    cbCursor->SetStyle(csOwnerDrawFixed);
    // Leaves room for a 32 pixel picture drawn one pixel below the top of the entry.
    cbCursor->SetItemHeight(33);
    cbCursor->SetWidth(110);
    cbCursor->SetFlowJoin(true);
    cbCursor->OnDrawItem = [this](TObject* s, int index, TRect rect, TOwnerDrawState state) {
        cbCursorDrawItem(s, index, rect, state);
    };
    lPortrait = label(tsAdvanced, "lPortrait", 49);
    ePortrait = edit(tsAdvanced, "ePortrait", 50, 0);
    readOnly(ePortrait);
    bPortraitSelect = button(tsAdvanced, "bPortraitSelect", 52, true, 0);
    bPortraitSelect->OnClick = [this](TObject* s) { bPortraitSelectClick(s); };
    imgPortrait = tagged(New<TImage>(this, tsAdvanced, "imgPortrait"), 51);
    // Flowed below the portrait's row: placed at the page's corner it drew over the first labels.
    imgPortrait->SetWidth(64);
    imgPortrait->SetHeight(100);
    imgPortrait->OnClick = [this](TObject* s) { bPortraitSelectClick(s); };
    lVariables = label(tsAdvanced, "lVariables", 61);
    bVariablesEdit = button(tsAdvanced, "bVariablesEdit", 62, true, 25);
    bVariablesEdit->OnClick = [this](TObject* s) { bVariablesEditClick(s); };
    bUpdateInstancesInArea = button(tsAdvanced, "bUpdateInstancesInArea", 55, false, 0);
    bUpdateInstancesInArea->OnClick = [this](TObject* s) { bUpdateInstancesInAreaClick(s); };

    BuildEventsPage();
    BuildAreaTransitionPage();

    mComments = tagged(New<TMemo>(this, tsComments, "mComments"), -1);
    mComments->SetAlign(alClient);
    OnShow = [this](TObject* s) { FormShow(s); };
}

// ---- Set-up by the caller.

void TdlgTriggerEdit::SetResourceDirectory(const CExoString& folder) {
    // Replaces the work folder set by the constructor as the place where SaveBlueprint writes the
    // file.
    ResourceDirectory = blueprint_dialog::WithTrailingBackslash(folder);
}

// Adds to the triggers already being edited and does not replace them; null entries are dropped.
void TdlgTriggerEdit::SetInstances(TGITFile* area, const std::vector<TKRTriggerInstance*>& triggers) {
    AreaInstanceFile = area;
    for (TKRTriggerInstance* trigger : triggers)
        if (trigger) EditedInstances.push_back(trigger);
}

// The number and the name shown for it change together here, so set the category through this
// function and not through the field.
void TdlgTriggerEdit::SetPaletteCategory(uint8_t category) {
    PaletteCategory = category;
    ePaletteCategory->SetText(Wide(PaletteChooser->GetCategoryName(category)));
}

void TdlgTriggerEdit::SetTriggerData(const TKRTrigger& trigger) {
    // The qualified call copies the part that every trigger has and leaves the template's own
    // fields alone. FormShow reads the blueprint into the controls once, so this has to be called
    // before the dialog is shown.
    Blueprint->TKRTrigger::Assign(trigger);
    Blueprint->VarTable->Assign(*trigger.VarTable);
    ResRef = Blueprint->TemplateResRef;
    // The data brings no palette category along, so the designer has to choose one before OK will
    // save.
    SetPaletteCategory(255);
}

void TdlgTriggerEdit::AddInstance(TKRTriggerInstance* instance) {
    if (instance) EditedInstances.push_back(instance);
}

// ---- Type.

int32_t TdlgTriggerEdit::SelectedType() const {
    // Goes from the combo's position through its string reference to the stored type: position 0
    // is 1082 and gives 1 (area transition), position 1 is 1076 and gives 0, position 2 is 1663
    // and gives 2 (trap). With nothing selected the result is 0.
    const int index = cbTriggerType->ItemIndex();
    if (index < 0 || index >= 3) return 0;
    return kTypeStrRefs[index] == 1082 ? 1 : (kTypeStrRefs[index] == 1663 ? 2 : 0);
}

// The reverse of SelectedType. It looks for the entry by its text, so the combo has to be filled
// beforehand; a type outside 0 to 2 leaves nothing selected.
void TdlgTriggerEdit::SelectType(int32_t type) {
    const uint32_t strRef = type == 0 ? 1076 : type == 1 ? 1082 : type == 2 ? 1663 : 0;
    int found = -1;
    if (strRef != 0)
        for (int i = 0; i < cbTriggerType->Items().Count() && found < 0; ++i)
            if (cbTriggerType->Items()[i] == Tlk(strRef)) found = i;
    cbTriggerType->SetItemIndex(found);
}

void TdlgTriggerEdit::cbTriggerTypeChange(TObject*) { UpdateControls(); }

// Works out from the current type, mode and link choice what may be edited. Besides enabling
// controls it can change the selected cursor, so it has to run after the values are loaded.
void TdlgTriggerEdit::UpdateControls() {
    const int32_t type = SelectedType();
    const bool transition = type == 1, trap = type == 2;
    lFaction->SetEnabled(!transition);
    cbFaction->SetEnabled(!transition);
    tsTrap->SetTabVisible(trap);
    if (type == 0) {
        // The cursor of a plain trigger matters only when it can be clicked, that is, when it has
        // an OnClick script. With such a script, row 0 is replaced by row 2, while a selected row
        // 5 stays as it is.
        const bool clickable = !cbEvents[kOnClick]->Text().empty();
        cbCursor->SetEnabled(clickable);
        if (clickable && CursorRowOfSelection() == 0) SelectCursorRow(2);
    } else {
        cbCursor->SetEnabled(false);
        // The type fixes the cursor here: row 1 for an area transition, row 0 for a trap.
        SelectCursorRow(transition ? 1 : 0);
    }
    // The name can be typed only while a new blueprint is made. For an existing blueprint it is
    // the name of the file being edited, and for a placed trigger it tells which blueprint it came
    // from.
    const bool newBlueprint = Mode == 1 && !InstanceMode;
    eTemplateName->SetReadOnly(!newBlueprint);
    eTemplateName->SetColor(newBlueprint ? clWindow : clBtnFace);
    // An existing blueprint keeps its type; a new one and placed triggers may change it.
    cbTriggerType->SetEnabled(Mode == 1 || InstanceMode);
    // The destination belongs to a placed trigger, so a blueprint never shows this tab, even when
    // its type is area transition.
    tsAreaTransition->SetTabVisible(transition && InstanceMode);
    lLinkedTo->SetEnabled(!rbLinkedToNone->Checked());
    eLinkedTo->SetEnabled(!rbLinkedToNone->Checked());
}

CResRef TdlgTriggerEdit::SuggestNewResRef(const CResRef& resRef) const {
    // A placed trigger edited in mode 0 goes on referring to its blueprint, so the name must not
    // change.
    if (InstanceMode && Mode == 0) return resRef;
    const CResRef stripped(StripReservedPrefix(resRef.CopyToString()));
    CResRef unique = stripped;
    if (!g_pExoResMan) return unique;
    if (ResourceExists(stripped, kTriggerType)) {
        // A name taken under the current type is made unique against that type, and the search
        // ends here.
        g_pExoResMan->MakeUniqueResRef(stripped, kTriggerType, unique);
        return unique;
    }
    // A name free under the current type may still be taken under the old one, so it is made
    // unique there first. The outcome can in turn collide with the current type, which the check
    // below settles with one more pass.
    g_pExoResMan->MakeUniqueResRef(stripped, kOldTriggerType, unique);
    if (ResourceExists(unique, kTriggerType)) {
        // The output starts as the name at hand, so it holds a usable value even if the call
        // leaves it alone.
        CResRef again = unique;
        g_pExoResMan->MakeUniqueResRef(unique, kTriggerType, again);
        unique = again;
    }
    return unique;
}

// ---- Cursors, factions, portrait, loading screen.

void TdlgTriggerEdit::FillCursors() {
    cbCursor->Items().BeginUpdate();
    // The entries hold plain pointers into cursorBitmaps_, so they are cleared before the bitmaps
    // are released. The items, CursorRows and cursorBitmaps_ run in parallel: each entry adds one
    // element to all three.
    cbCursor->Items().Clear();
    CursorRows.clear();
    cursorBitmaps_.clear();
    cbCursor->Items().Add(Tlk(kTextOnlyCursorStrRef));
    CursorRows.push_back(0);
    cursorBitmaps_.push_back(nullptr);
    C2DA cursors{CResRef(CExoString("Cursors"))};
    if (cursors.Load()) {
        const CExoString column("ResRef");
        // Starts at 1 because the text entry added above already stands for row 0.
        for (int row = 1; row < cursors.m_nNumRows; ++row) {
            CExoString name;
            if (!cursors.GetString(row, column, name) || name.IsEmpty()) continue;
            std::unique_ptr<TBitmap> picture = LoadTGAToBitmap(32, 32, name);
            // A row without a name or a loadable picture gets no entry. If row 2 is skipped, list
            // positions 0, 1 and 2 hold rows 0, 1 and 3, which is why a position must be
            // translated through CursorRows.
            if (!picture) continue;
            picture->SetSize(32, 32);
            // Each entry carries its row, so a skipped row moves no later cursor.
            cbCursor->Items().AddObject(UString(), picture.get());
            CursorRows.push_back(row);
            // Moving the owner leaves the bitmap where it is in memory, so the pointer given to
            // the combo stays valid.
            cursorBitmaps_.push_back(std::move(picture));
        }
        cursors.Unload();
    }
    cbCursor->Items().EndUpdate();
    cbCursor->SetItemIndex(-1);
}

// Returns a row of the Cursors table, not a list position. kNoCursorRow tells ControlsToTrigger to
// write back the stored row.
int TdlgTriggerEdit::CursorRowOfSelection() const {
    const int index = cbCursor->ItemIndex();
    if (index < 0 || static_cast<size_t>(index) >= CursorRows.size()) return kNoCursorRow;
    return CursorRows[static_cast<size_t>(index)];
}

// A row that is not on offer clears the selection.
void TdlgTriggerEdit::SelectCursorRow(int row) {
    int found = -1;
    for (size_t i = 0; i < CursorRows.size() && found < 0; ++i)
        if (CursorRows[i] == row) found = static_cast<int>(i);
    cbCursor->SetItemIndex(found);
}

void TdlgTriggerEdit::cbCursorDrawItem(TObject*, int index, TRect rect, TOwnerDrawState state) {
    TCanvas& canvas = cbCursor->Canvas();
    canvas.Brush().Color = (state & odSelected) != 0 ? clHighlight : clWindow;
    canvas.FillRect(rect);
    // The background is already painted at this point, so a call without a valid entry still
    // leaves a clean box.
    if (index < 0 || index >= cbCursor->Items().Count()) return;
    if (auto* picture = static_cast<TBitmap*>(cbCursor->Items().GetObject(index)))
        canvas.Draw(rect.Left + 1, rect.Top + 1, *picture);
    canvas.Font().SetColor((state & odSelected) != 0 ? clHighlightText : clWindowText);
    // The picture covers 32 pixels from an offset of 1, so text at 34 begins just to the right of
    // it. Entries with a picture have an empty text.
    canvas.TextOut(rect.Left + 34, rect.Top + 5, cbCursor->Items()[index]);
}

// The first faction of the module's list is never offered; each entry carries its faction id.
void TdlgTriggerEdit::FillFactions() {
    // Loads the module's factions afresh at each fill, into an object that lives only as long as
    // this call.
    FactionSystem factions;
    factions.Load();
    std::vector<int32_t> ids;
    factions.GetFactionIds(&ids);
    cbFaction->Items().BeginUpdate();
    cbFaction->Items().Clear();
    for (size_t i = 1; i < ids.size(); ++i)
        cbFaction->Items().AddObject(plat::rtl::ToUString(factions.GetFactionName(ids[i])), DataOf(ids[i]));
    cbFaction->Items().EndUpdate();
}

void TdlgTriggerEdit::ShowPortrait(int32_t portraitId) {
    PortraitId = portraitId;
    // Emptied before anything is loaded, so an id with no picture shows a blank image and not the
    // previous portrait.
    imgPortrait->Picture().Bitmap().SetSize(0, 0);
    if (portraitId < 0 || portraitId > 0xFFFF) {
        ePortrait->SetText(u"");
        imgPortrait->Picture().Changed();
        return;
    }
    // The edit shows this bare name; the picture is loaded under the same name with "m" appended.
    const CExoString name = GetPortraitResRef(static_cast<uint16_t>(portraitId), 0);
    ePortrait->SetText(Wide(name));
    if (!name.IsEmpty())
        if (std::unique_ptr<TBitmap> picture = LoadTGAToBitmap(0, 0, name + CExoString("m")))
            imgPortrait->Picture().Bitmap().Assign(*picture);
    imgPortrait->Picture().Changed();
}

void TdlgTriggerEdit::ShowLoadScreen(int32_t loadScreenId) {
    LoadScreenId = loadScreenId;
    // A negative id means no loading screen and shows an empty edit.
    eLoadScreen->SetText(loadScreenId < 0 ? UString() : Wide(GetLoadScreenName(loadScreenId, true)));
}

// Both outputs are changed only when the picker closes with OK. The picker is freed either way.
bool TdlgTriggerEdit::ChoosePortrait(int32_t& id, CExoString& resRef) {
    auto* picker = new TdlgPortrait(this);
    picker->SetSelectedResRef(TextOf(ePortrait));
    // The filters' choices are preset; the designer turns them on.
    picker->FilterGender = 3;
    picker->FilterRace = 7;
    const bool ok = picker->ShowModal() == mrOk;
    if (ok) {
        id = picker->GetSelectedId();
        resRef = picker->GetSelectedResRef();
    }
    picker->Free();
    return ok;
}

void TdlgTriggerEdit::bPortraitSelectClick(TObject*) {
    int32_t id = PortraitId;
    CExoString name;
    if (!ChoosePortrait(id, name)) return;
    ShowPortrait(id);
    // ShowPortrait has just filled the edit from the id. The picker's own name goes over it, so it
    // stays visible even for a negative id, for which ShowPortrait clears the edit.
    ePortrait->SetText(Wide(name));
}

bool TdlgTriggerEdit::ChooseLoadScreen(int32_t& id, CExoString& text) {
    auto* picker = new TdlgLoadScreen(this);
    picker->SetForTransition(true);
    TInstanceViewerLink* viewer = CurrentInstanceViewer();
    // With no area viewer open, or an area without a tileset, the picker shows its screens
    // unfiltered.
    TArea* area = viewer ? viewer->GetArea() : nullptr;
    if (area && area->m_pTileSet) picker->SetTileSetFilter(area->m_pTileSet->GetResRef());
    // The picker is given row 0 when no screen is set yet.
    picker->SetLoadScreen(id < 0 ? 0 : id);
    const bool ok = picker->ShowModal() == mrOk;
    if (ok) id = picker->GetLoadScreen(&text, true);
    picker->Free();
    return ok;
}

void TdlgTriggerEdit::bBrowseAreaTransitionBitmapClick(TObject*) {
    int32_t id = LoadScreenId;
    CExoString text;
    if (!ChooseLoadScreen(id, text)) return;
    LoadScreenId = id;
    eLoadScreen->SetText(Wide(text));
}

// ---- Highlight height, in tenths on the up-down.

void TdlgTriggerEdit::SetHighlightHeight(float value) {
    // A NaN or an infinite height counts as 0. The inner limit of 1000 keeps a huge value from
    // overflowing the conversion to an integer, and the outer one holds the result to 0 to 100:
    // 2.5 gives position 25, while 300 gives 3000, then 1000, then 100, shown as 10.0.
    const double tenths = std::isfinite(value) ? 10.0 * value : 0.0;
    udHighlightHeight->SetPosition(
        static_cast<int16_t>(std::clamp(RoundHalfUp(std::clamp(tenths, 0.0, 1000.0)), 0, kHighlightSteps)));
    eHighlightHeight->SetText(Wide(FixedToString(udHighlightHeight->Position(), 1)));
}

void TdlgTriggerEdit::eHighlightHeightEnter(TObject* sender) { GetMaskEditFloat(sender); }

void TdlgTriggerEdit::eHighlightHeightExit(TObject* sender) {
    // An edit left empty (placed triggers that differ) stays empty.
    if (eHighlightHeight->Text().empty()) return;
    const float value = ClampEditFloat(sender, 1, 0.0f, 10.0f);
    // The tenths of the text as rewritten, so that 2.05 shows 2.1 and holds 21 (the float
    // itself lies just below 2.05).
    const float shown = ParseFloat(TextOf(eHighlightHeight), value);
    // ControlsToTrigger reads the up-down and not the text, so a typed height counts only once it
    // is carried over here.
    udHighlightHeight->SetPosition(static_cast<int16_t>(std::clamp(RoundHalfUp(10.0 * shown), 0, kHighlightSteps)));
}

void TdlgTriggerEdit::eHighlightHeightKeyDown(TObject* sender, uint16_t& key, TShiftState shift) {
    EditEnterKeyDown(sender, key, shift);
}

void TdlgTriggerEdit::udHighlightHeightClick(TObject*, TUDBtnType) {
    eHighlightHeight->SetText(Wide(FixedToString(udHighlightHeight->Position(), 1)));
}

// ---- Text filters and small handlers.

void TdlgTriggerEdit::eTagChange(TObject* sender) {
    auto* e = dynamic_cast<TEdit*>(sender);
    if (!e) return;
    // The filter may rewrite the text and so disturb the modified flag. The flag is saved and put
    // back, so that filtering alone neither marks the edit as changed nor hides a change.
    const bool modified = e->Modified();
    FilterEditTagText(sender);
    e->SetModified(modified);
}

void TdlgTriggerEdit::eTemplateNameChange(TObject* sender) {
    FilterEditResRefText(sender);
    // Measured after the filter has run, so characters it removed do not count towards a valid
    // name.
    const size_t n = eTemplateName->Text().size();
    bOK->SetEnabled(InstanceMode || (n >= 1 && n <= static_cast<size_t>(CResRef::kMaxLength)));
}

int TdlgTriggerEdit::ShowChooser() { return PaletteChooser->ShowModal(); }

// The variables dialog edits this dialog's own table; the trigger receives the result in
// ControlsToTrigger.
int TdlgTriggerEdit::ShowVariables() { return blueprint_dialog::ShowVariablesDialog(this, VariableTable.get()); }

void TdlgTriggerEdit::bPaletteCategoryClick(TObject*) {
    blueprint_dialog::ChoosePaletteCategory(PaletteChooser, PaletteCategory, [this] { return ShowChooser(); },
                                            [this](uint8_t id) { SetPaletteCategory(id); });
}

void TdlgTriggerEdit::bVariablesEditClick(TObject*) { ShowVariables(); }

void TdlgTriggerEdit::RunUpdater(TKRTriggerInstance& prototype) {
    TKRInstanceUpdater updater(this);
    updater.SetTrigger(&prototype);
    updater.Run(blueprint_dialog::OpenAreaInstanceFile());
}

void TdlgTriggerEdit::bUpdateInstancesInAreaClick(TObject*) {
    // The updater works from the controls as they stand, whether or not the blueprint has been
    // saved. The prototype is a fresh trigger, so fields without a control hold their defaults in
    // it.
    TKRTriggerInstance prototype;
    ControlsToTrigger(prototype);
    RunUpdater(prototype);
    instancesUpdated_ = true;
}

// ---- Show.

void TdlgTriggerEdit::ClearControls() {
    // Stays true while code, and not the designer, changes the fields.
    loading_ = true;
    cbFaction->SetItemIndex(-1);
    cbTriggerType->SetItemIndex(-1);
    for (int i = kOnEnter; i < kEventCount; ++i) {
        cbEvents[static_cast<size_t>(i)]->SetItemIndex(-1);
        cbEvents[static_cast<size_t>(i)]->SetText(u"");
    }
    LocNameEdit->SetLocString(CExoLocString());
    for (TEdit* e : {eKeyName, eLinkedTo, eTag, eTemplateName}) e->SetText(u"");
    eHighlightHeight->SetText(Wide(FloatToFixedString(0.0f, 2)));
    udHighlightHeight->SetPosition(0);
    xbAutoRemoveKey->SetChecked(false);
    frmTrap->Clear();
    loading_ = false;
}

void TdlgTriggerEdit::FormShow(TObject*) {
    // 1. and 2.
    RecreateHelpWindow();
    // A message box hides the dialog while it is up; showing it again reloads nothing.
    if (shown_) return;
    // Only the help window above is renewed each time the dialog shows; loading again would
    // discard what the designer has entered.
    shown_ = true;
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    // 3.
    cbTriggerType->Items().Clear();
    // SelectedType translates positions through the same array, so the entries must be added in
    // its order and without gaps.
    for (uint32_t strRef : kTypeStrRefs) cbTriggerType->Items().Add(Tlk(strRef));
    // 4. and 5.
    ClearControls();
    ReloadScriptLists();
    // 6.
    FillCursors();
    // The type, cursor and faction lists must be complete before the values are loaded:
    // TriggerToControls searches them, and in an empty list it would find nothing to select.
    FillFactions();
    // 7.
    if (InstanceMode) InstancesToControls();
    else TriggerToControls(*Blueprint);
    // 8.
    pcTrigger->SetActivePage(tsProperties);
    // Comes last because it depends on the loaded type, OnClick script and link choice.
    UpdateControls();
}

// ---- Mapping.

void TdlgTriggerEdit::SetLinkRadios(int32_t flags) {
    // Exactly one of the three buttons ends up checked: 2 is a waypoint, 1 a door, and any other
    // value means no link.
    rbLinkedToWaypoint->SetChecked(flags == 2);
    rbLinkedToDoor->SetChecked(flags == 1);
    rbLinkedToNone->SetChecked(flags != 1 && flags != 2);
}

int32_t TdlgTriggerEdit::LinkFlagsOfRadios() const {
    return rbLinkedToWaypoint->Checked() ? 2 : (rbLinkedToDoor->Checked() ? 1 : 0);
}

void TdlgTriggerEdit::TriggerToControls(const TKRTrigger& t) {
    loading_ = true;
    eTemplateName->SetText(Wide(t.TemplateResRef));
    eTag->SetText(Wide(t.Tag));
    eKeyName->SetText(Wide(t.KeyName));
    LocNameEdit->SetLocString(t.LocName);
    eLinkedTo->SetText(Wide(t.LinkedTo));
    SetLinkRadios(t.LinkedToFlags);
    ShowLoadScreen(t.LoadScreenID);
    SelectType(t.Type);
    // Kept beside the combo because the module's first faction is not offered: a trigger in it
    // finds no entry, the combo stays unselected and ControlsToTrigger writes this value back.
    storedFaction_ = t.Faction;
    cbFaction->SetItemIndex(cbFaction->Items().IndexOfObject(DataOf(static_cast<intptr_t>(t.Faction))));
    storedCursorRow_ = t.Cursor;
    SelectCursorRow(t.Cursor);
    ShowPortrait(t.PortraitId);
    xbAutoRemoveKey->SetChecked(t.AutoRemoveKey != 0);
    SetHighlightHeight(t.HighlightHeight);
    cbEvents[kOnClick]->SetText(Wide(t.OnClick));
    cbEvents[kOnHeartbeat]->SetText(Wide(t.ScriptHeartbeat));
    cbEvents[kOnEnter]->SetText(Wide(t.ScriptOnEnter));
    cbEvents[kOnExit]->SetText(Wide(t.ScriptOnExit));
    cbEvents[kOnUserDefine]->SetText(Wide(t.ScriptUserDefine));
    frmTrap->SelectTrapType(t.TrapType);
    frmTrap->xbTrapOneShot->SetChecked(t.TrapOneShot != 0);
    // The detection and disarm values are set after this call, so the trigger's own values are the
    // ones left showing, whatever the call fills in for the trap type.
    frmTrap->UpdateTrapInfo();
    frmTrap->xbTrapDetectable->SetChecked(t.TrapDetectable != 0);
    frmTrap->udDetectionDC->SetPosition(t.TrapDetectDC);
    frmTrap->xbTrapDisarmable->SetChecked(t.TrapDisarmable != 0);
    frmTrap->udDisarmDC->SetPosition(t.DisarmDC);
    frmTrap->cbOnDisarm->SetText(Wide(t.OnDisarm));
    frmTrap->cbOnTrapTriggered->SetText(Wide(t.OnTrapTriggered));
    mComments->SetText(Wide(t.Comment));
    // A copy, so that edits in the variables dialog do not reach the trigger before
    // ControlsToTrigger runs.
    VariableTable->Assign(*t.VarTable);
    loading_ = false;
}

// Overwrites only the fields that have a control and leaves the rest of `t` as it was, so a caller
// that wants to keep the other fields must fill `t` first, as SaveBlueprint does by loading a
// file.
void TdlgTriggerEdit::ControlsToTrigger(TKRTrigger& t) {
    t.LocName = LocNameEdit->LocString;
    t.Tag = TextOf(eTag);
    t.TemplateResRef = ResRefOf(eTemplateName);
    t.Type = SelectedType();
    // Values the page cannot show are written back unchanged.
    const int faction = cbFaction->ItemIndex();
    t.Faction = faction >= 0 ? static_cast<uint32_t>(ValueOf(cbFaction->Items().GetObject(faction))) : storedFaction_;
    t.AutoRemoveKey = xbAutoRemoveKey->Checked() ? 1 : 0;
    t.KeyName = TextOf(eKeyName);
    const int cursor = CursorRowOfSelection();
    t.Cursor = static_cast<uint8_t>(cursor >= 0 ? cursor : storedCursorRow_);
    // The position counts tenths, so 25 becomes 2.5.
    t.HighlightHeight = static_cast<float>(udHighlightHeight->Position() / 10.0);
    // With no portrait chosen the trigger keeps the one it has; the loading screen and the trap
    // type below follow the same rule.
    if (PortraitId >= 0) t.PortraitId = PortraitId;
    t.LinkedTo = TextOf(eLinkedTo);
    t.LinkedToFlags = static_cast<uint8_t>(LinkFlagsOfRadios());
    if (LoadScreenId != -1) t.LoadScreenID = static_cast<uint16_t>(LoadScreenId);
    t.OnClick = ResRefOf(cbEvents[kOnClick]);
    t.ScriptOnEnter = ResRefOf(cbEvents[kOnEnter]);
    t.ScriptOnExit = ResRefOf(cbEvents[kOnExit]);
    t.ScriptHeartbeat = ResRefOf(cbEvents[kOnHeartbeat]);
    t.ScriptUserDefine = ResRefOf(cbEvents[kOnUserDefine]);
    const int trapType = frmTrap->SelectedTrapType();
    if (trapType >= 0) t.TrapType = static_cast<uint8_t>(trapType);
    t.TrapOneShot = frmTrap->xbTrapOneShot->Checked() ? 1 : 0;
    t.TrapDetectable = frmTrap->xbTrapDetectable->Checked() ? 1 : 0;
    t.TrapDisarmable = frmTrap->xbTrapDisarmable->Checked() ? 1 : 0;
    t.TrapDetectDC = static_cast<uint8_t>(frmTrap->udDetectionDC->Position());
    t.DisarmDC = static_cast<uint8_t>(frmTrap->udDisarmDC->Position());
    // Derived from the type and not from a control, so the flag and the type cannot disagree.
    t.TrapFlag = t.Type == 2 ? 1 : 0;
    t.OnDisarm = ResRefOf(frmTrap->cbOnDisarm);
    t.OnTrapTriggered = ResRefOf(frmTrap->cbOnTrapTriggered);
    t.Comment = MemoText(mComments);
    t.VarTable->Assign(*VariableTable);
}

// ---- OK.

bool TdlgTriggerEdit::Validate() {
    if (!InstanceMode && eTemplateName->Text().empty()) return false;
    // Only a new blueprint can collide with another; an existing one is meant to be saved over its
    // own file.
    if (!InstanceMode && Mode == 1 && blueprint_resref::RefuseTaken(this, ResRefOf(eTemplateName), kTriggerType))
        return false;
    if (InstanceMode && eTag->Text().empty()) {
        // A placed trigger must not end up without a tag, so an empty one is taken from the name,
        // and the filter then removes what a tag may not contain.
        eTag->SetText(eLocName->Text());
        FilterEditTagText(eTag);
        // Only one trigger takes it: several that differ keep their own tags.
        eTag->SetModified(EditedInstances.size() == 1);
    }
    return true;
}

bool TdlgTriggerEdit::SaveBlueprint() {
    // 1. and 2.
    CResRef name = ResRefOf(eTemplateName);
    // The call can change `name`, so everything after it uses the variable and not the edit's
    // text.
    if (!blueprint_resref::MakeSafe(this, name, "trigger", kTriggerType, eTemplateName)) return false;
    // 3. The file of the loaded blueprint's name supplies the fields the dialog does not show.
    auto saved = std::make_unique<TKRTriggerTemplate>();
    // Checked again although Validate did so, because the name may have changed since. A new
    // blueprint must never replace an existing file.
    if (Mode == 1 && ResourceExists(name, kTriggerType)) return false;
    const CExoString source = Blueprint->TemplateResRef.CopyToString();
    if (!source.IsEmpty() && (ResourceExists(Blueprint->TemplateResRef, kTriggerType) ||
                              ResourceExists(Blueprint->TemplateResRef, kOldTriggerType)))
        saved->Load(source.Text(), -1);
    // 4. and 5.
    CExoString folder = ResourceDirectory.IsEmpty() ? WorkFolder() : ResourceDirectory;
    const std::string path = blueprint_resref::WorkFilePath(folder, name, ".UTT");
    // Has to come before ControlsToTrigger, which reads the tag from this edit.
    if (eTag->Text().empty()) eTag->SetText(Wide(name));
    // 6.
    ControlsToTrigger(*saved);
    // The fields may have been loaded from a file of the old type; the result is written as the
    // current type, matching the .UTT extension.
    saved->SetResourceType(kTriggerType);
    // Replaces the name ControlsToTrigger took from the edit, so the field inside the file agrees
    // with the file's name.
    saved->TemplateResRef = name;
    saved->DisplayName = TextOf(eLocName);
    saved->PaletteID = PaletteCategory;
    // 7. to 9.
    const bool written = saved->SaveToFile(path.c_str());
    const bool ok = blueprint_resref::TakeSaved(written, path, name, ResRef);
    // One message covers both a failed write and a file that could not be taken over afterwards.
    if (!ok) WarnResourceFileProblem(this, name, kTriggerType, false);
    return ok;
}

void TdlgTriggerEdit::bOkClick(TObject*) {
    // Reset first, so that each early return below leaves the dialog open with the designer's
    // input intact.
    SetModalResult(mrNone);
    if (!Validate()) return;
    if (InstanceMode) {
        // Placed triggers leave before the category check, since they have no palette category to
        // choose.
        ControlsToInstances();
        SetModalResult(mrOk);
        return;
    }
    if (PaletteCategory == 255) {
        ShowMessageBox(this, GetTlkString(kNoCategoryText).Text(), GetTlkString(kRefusalCaption).Text(), MB_OK, this);
        return;
    }
    // After a failed save the result stays mrNone, so the designer can correct the name and try
    // again.
    if (SaveBlueprint()) SetModalResult(mrOk);
}

void TdlgTriggerEdit::bCancelClick(TObject*) { SetModalResult(mrCancel); }
