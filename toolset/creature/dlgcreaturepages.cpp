// The creature dialog's Feats, Spells and Special Abilities pages: their controls, what they
// show of the form model's pages, the designer's edits, and the spell limits check of OK.
#include <algorithm>
#include <string>

#include "creature/dlgcreatureedit.h"
#include "creature/creatureeditlocalize.h"
#include "creature/spelllimits.h"
#include "dialogs/propertyset.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/listview.h"
#include "services/helpwindow.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// Builds the three pages' controls, binds their events and moves data between them and the page
// objects inside Form. A handler passes the user's change to its page object, lets that recompute
// cells, items or summary, then calls a Show method to copy the result back. The Showing flag
// marks such copying, and the handlers that test it then return without treating it as an edit.
// Controls must be built before anything is shown, and the page's lists filled before the matching
// Show call.
UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }
// Typed text passes through here on its way from a control to a page object, the opposite
// direction to Wide.
CExoString Narrow(const UString& text) { return CExoString(plat::rtl::ToAnsi(text).c_str()); }
UString Tlk(uint32_t strRef) { return Wide(GetTlkString(strRef)); }

// String references for the class radio captions, indexed by slot and used when a slot has no
// class.
constexpr uint32_t kEmptySlotCaptions[TCreatureForm::kClassSlots] = {7560, 7561, 7562};
constexpr uint32_t kNoSpellsInFileText = 3749;

// The whole text at once, which the memo shows from its first line.
void ShowLines(TMemo* memo, const std::vector<CExoString>& lines) {
    UString text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The break goes in front of each line but the first, so three lines get two breaks and
        // the text has no blank line at its end. An empty list clears the memo.
        if (i > 0) text += u"\r\n";
        text += Wide(lines[i]);
    }
    memo->SetText(text);
}

void ShowItems(TComboBox* box, const std::vector<CreaturePageItem>& items, int index) {
    plat::rtl::TStrings& out = box->Items();
    out.BeginUpdate();
    out.Clear();
    for (const CreaturePageItem& item : items) out.Add(Wide(item.Text));
    out.EndUpdate();
    // Set last, because the index refers to the new items and clearing the box drops the earlier
    // selection.
    box->SetItemIndex(index);
}

void ShowCells(TStringGrid* grid, const std::vector<std::vector<CExoString>>& cells) {
    // Row 0 is the header, so data row i lands in grid row i + 1 and five rows need six. The
    // minimum of two keeps one ordinary row below the fixed header even for an empty list.
    grid->SetRowCount(std::max<int>(2, static_cast<int>(cells.size()) + 1));
    for (size_t row = 0; row < cells.size(); ++row)
        for (size_t col = 0; col < cells[row].size(); ++col)
            grid->SetCells(static_cast<int>(col), static_cast<int>(row) + 1, Wide(cells[row][col]));
}

}  // namespace

// --- construction ----------------------------------------------------------------------------------

void TdlgCreatureEdit::BuildFeatSpellPages() {
    // Sets the tag looked up from the control's name and returns the control with its own type, so
    // creation and tagging fit in one expression.
    const auto named = [](auto* control, const char* name) {
        control->SetTag(CreatureEditTagOf(name));
        return control;
    };
    const auto label = [&](TWinControl* parent, const char* name, int x, int y, const char16_t* caption) {
        auto* l = named(New<TLabel>(this, parent, name), name);
        // Three pixels lower than the given y, so that a label and a combo box placed with the
        // same y line up: for y = 8 the label sits at 11 and the box at 8.
        l->SetBounds(x, y + 3, 88, 15);
        l->SetCaption(caption);
        return l;
    };
    const auto combo = [&](TWinControl* parent, const char* name, int x, int y, int w) {
        auto* c = named(New<TComboBox>(this, parent, name), name);
        c->SetBounds(x, y, w, 21);
        // The user can only choose from the list, not type, so the handlers need to read just the
        // item index.
        c->SetStyle(csDropDownList);
        return c;
    };
    const auto button = [&](TWinControl* parent, const char* name, int x, int y, int w, const char16_t* caption) {
        auto* b = named(New<TButton>(this, parent, name), name);
        b->SetBounds(x, y, w, 23);
        b->SetCaption(caption);
        return b;
    };
    // Creates two controls, hence the reference parameters. The memo's parent is the group, so its
    // position counts from the group's corner: with h = 150 it is 124 high, runs from 18 to 142
    // and leaves 8 pixels below.
    const auto summary = [&](TWinControl* parent, const char* groupName, const char* memoName, int y, int h,
                             TGroupBox*& group, TMemo*& memo) {
        group = named(New<TGroupBox>(this, parent, groupName), groupName);
        group->SetBounds(4, y, 456, h);
        group->SetCaption(u"Summary");
        memo = named(New<TMemo>(this, group, memoName), memoName);
        memo->SetBounds(8, 18, 440, h - 26);
        memo->SetReadOnly(true);
        memo->SetScrollBars(ssVertical);
    };
    // The "?" buttons keep their texts.
    const auto help = [&](TWinControl* parent, const char* name, int x, int y) {
        auto* b = button(parent, name, x, y, 24, u"?");
        b->SetTag(-1);
        return b;
    };

    // Feats
    lFeatsFilter = label(tsFeats1, "lFeatsFilter", 8, 8, u"Filter");
    cbFeatsFilter = combo(tsFeats1, "cbFeatsFilter", 100, 8, 220);
    bFeatsHelp = help(tsFeats1, "bFeatsHelp", 432, 7);
    sgFeatsTable = named(New<TStringGrid>(this, tsFeats1, "sgFeatsTable"), "sgFeatsTable");
    sgFeatsTable->SetBounds(4, 36, 456, 300);
    sgFeatsTable->SetColCount(TCreatureFeatPage::kColumnCount);
    sgFeatsTable->SetFixedCols(0);
    sgFeatsTable->SetFixedRows(1);
    sgFeatsTable->SetRowCount(2);
    sgFeatsTable->SetDefaultRowHeight(18);
    sgFeatsTable->SetColWidths(0, 181);
    sgFeatsTable->SetColWidths(1, 107);
    sgFeatsTable->SetColWidths(2, 66);
    // Whole rows are selected and no cell can be typed in; the tick column is the one place where
    // this grid takes a change.
    sgFeatsTable->SetOptions((sgFeatsTable->Options() | goRowSelect) & ~goEditing);
    sgFeatsTable->SetHelpContext(TCreatureFeatPage::kDefaultHelpContext);
    sgFeatsTable->SetCheckColumn(TCreatureFeatPage::kTickColumn, true);
    summary(tsFeats1, "gbFeatSummary", "meFeatsSummary", 342, 150, gbFeatSummary, meFeatsSummary);

    // Spells
    gbClass = named(New<TGroupBox>(this, tsSpells2, "gbClass"), "gbClass");
    gbClass->SetBounds(4, 4, 456, 44);
    gbClass->SetCaption(u"Class");
    for (int slot = 0; slot < TCreatureForm::kClassSlots; ++slot) {
        // Names run from rbClass1 while slots count from 0, and the tag lookup uses the name.
        const std::string name = "rbClass" + std::to_string(slot + 1);
        rbClass[slot] = named(New<TRadioButton>(this, gbClass, name), name.c_str());
        // A step of 148 for a width of 144 puts the buttons at 8, 156 and 304, four pixels apart
        // and inside the 456-wide group.
        rbClass[slot]->SetBounds(8 + slot * 148, 18, 144, 19);
        rbClass[slot]->SetHelpContext(7504);
        // Stays disabled until ShowClassRadios takes the state from Form.ClassRadioEnabled.
        rbClass[slot]->SetEnabled(false);
    }
    rbClass[0]->SetChecked(true);
    lSpellLevel = label(tsSpells2, "lSpellLevel", 8, 54, u"Spell Level");
    cbSpellLevels = combo(tsSpells2, "cbSpellLevels", 84, 54, 130);
    cbSpellLevels->SetHelpContext(7502);
    lMetamagic = label(tsSpells2, "lMetamagic", 228, 54, u"Metamagic");
    cbMetamagic = combo(tsSpells2, "cbMetamagic", 304, 54, 156);
    cbMetamagic->SetHelpContext(7503);
    lvSpellTable = named(New<TListView>(this, tsSpells2, "lvSpellTable"), "lvSpellTable");
    lvSpellTable->SetBounds(4, 82, 456, 230);
    lvSpellTable->SetViewStyle(vsReport);
    lvSpellTable->SetRowSelect(true);
    // The column order is fixed by ShowSpellList: the count is the item's caption, the one part a
    // list view edits in place, and the other three are its subitems in this order.
    lvSpellTable->AddColumn(u"Count", 60);
    lvSpellTable->AddColumn(u"Name", 221);
    lvSpellTable->AddColumn(u"Spell Level", 75);
    lvSpellTable->AddColumn(u"Casting Level", 80);
    lvSpellTable->SetHelpContext(TCreatureSpellPage::kDefaultHelpContext);
    summary(tsSpells2, "gbSummary", "meSummary", 316, 144, gbSummary, meSummary);
    meSummary->SetHelpContext(7506);
    bClearSpellList = button(tsSpells2, "bClearSpellList", 4, 466, 130, u"Clear");
    bSaveSpellSet = button(tsSpells2, "bSaveSpellSet", 140, 466, 130, u"Save");
    bLoadSpellSet = button(tsSpells2, "bLoadSpellSet", 276, 466, 130, u"Load");
    bSpellsHelp = help(tsSpells2, "bSpellsHelp", 436, 466);

    // Special abilities
    lFilter = label(tsSpecialAbilities2, "lFilter", 8, 8, u"Filter");
    cbSpecialAbilitiesFilter = combo(tsSpecialAbilities2, "cbSpecialAbilitiesFilter", 100, 8, 220);
    bSpecialAbilitiesHelp = help(tsSpecialAbilities2, "bSpecialAbilitiesHelp", 432, 7);
    sgSpecialAbilitiesTable =
        named(New<TStringGrid>(this, tsSpecialAbilities2, "sgSpecialAbilitiesTable"), "sgSpecialAbilitiesTable");
    sgSpecialAbilitiesTable->SetBounds(4, 36, 456, 300);
    sgSpecialAbilitiesTable->SetColCount(TCreatureAbilityPage::kColumnCount);
    sgSpecialAbilitiesTable->SetFixedCols(0);
    sgSpecialAbilitiesTable->SetFixedRows(1);
    sgSpecialAbilitiesTable->SetRowCount(2);
    sgSpecialAbilitiesTable->SetDefaultRowHeight(18);
    const int abilityWidths[TCreatureAbilityPage::kColumnCount] = {124, 87, 83, 57};
    for (int col = 0; col < TCreatureAbilityPage::kColumnCount; ++col)
        sgSpecialAbilitiesTable->SetColWidths(col, abilityWidths[col]);
    // Editing stays on here, unlike in the feat grid; CanSelectCell limits which cells can be
    // reached.
    sgSpecialAbilitiesTable->SetOptions(sgSpecialAbilitiesTable->Options() | goEditing);
    sgSpecialAbilitiesTable->SetHelpContext(TCreatureAbilityPage::kDefaultHelpContext);
    summary(tsSpecialAbilities2, "gbSpecialAbilitiesSummary", "meSpecialAbilitiesSummary", 342, 150,
            gbSpecialAbilitiesSummary, meSpecialAbilitiesSummary);
    meSpecialAbilitiesSummary->SetHelpContext(7506);

    // Bound last, so that none of the settings made above can run a handler while controls are
    // still being created.
    BindFeatSpellPageEvents();
}

void TdlgCreatureEdit::BindFeatSpellPageEvents() {
    cbFeatsFilter->OnChange = [this](TObject* s) { cbFeatsFilterChange(s); };
    sgFeatsTable->OnSelectCell = [this](TObject* s, int c, int r, bool& ok) { sgFeatsTableSelectCell(s, c, r, ok); };
    sgFeatsTable->OnCheckCell = [this](TObject* s, int c, int r, bool& ok) { sgFeatsTableCheckCell(s, c, r, ok); };
    // Reads the context at the moment of the click, so the help follows the row chosen last, whose
    // context the grid's handlers have stored.
    bFeatsHelp->OnClick = [this](TObject*) { ShowContextHelp(sgFeatsTable->HelpContext()); };

    for (TRadioButton* button : rbClass) button->OnClick = [this](TObject* s) { rbClassClick(s); };
    cbSpellLevels->OnChange = [this](TObject* s) { cbSpellLevelsChange(s); };
    cbMetamagic->OnChange = [this](TObject* s) { cbMetamagicChange(s); };
    // An item that does not lead to an entry of the page's list cannot be edited, since its count
    // would have nowhere to go.
    lvSpellTable->OnEditing = [this](TObject*, TListItem* item, bool& allow) {
        allow = item != nullptr && SpellItemIndex(item) >= 0;
    };
    lvSpellTable->OnEdited = [this](TObject* s, TListItem* item, UString& text) { lvSpellTableEdited(s, item, text); };
    // A single click opens the count for editing, whichever column was hit.
    lvSpellTable->OnClick = [this](TObject*) {
        if (TListItem* item = lvSpellTable->ItemFocused()) item->EditCaption();
    };
    lvSpellTable->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key != VK_F2) return;
        if (TListItem* item = lvSpellTable->ItemFocused()) item->EditCaption();
        // Marks the key as handled, so the list view does not process it further.
        key = 0;
    };
    // Escape ends a count edit instead of closing the dialog.
    lvSpellTable->OnEnter = [this](TObject*) { bCancel->SetCancel(false); };
    lvSpellTable->OnExit = [this](TObject*) { bCancel->SetCancel(true); };
    // Also called for deselection, which the page is told through the flag. The page works out the
    // help context, so it is copied only afterwards.
    lvSpellTable->OnSelectItem = [this](TObject*, TListItem* item, bool selected) {
        Form.SpellPage.SelectItem(SpellItemIndex(item), selected);
        lvSpellTable->SetHelpContext(Form.SpellPage.HelpContext);
    };
    lvSpellTable->OnColumnClick = [this](TObject*, TListColumn* column) {
        // Sorting reorders the page's items, and each view item holds an index into them, so the
        // view must be rebuilt at once.
        Form.SpellPage.SortByColumn(column->Index());
        ShowSpellList();
    };
    bClearSpellList->OnClick = [this](TObject* s) { bClearSpellListClick(s); };
    bSaveSpellSet->OnClick = [this](TObject* s) { bSaveSpellSetClick(s); };
    bLoadSpellSet->OnClick = [this](TObject* s) { bLoadSpellSetClick(s); };
    bSpellsHelp->OnClick = [this](TObject*) { ShowContextHelp(lvSpellTable->HelpContext()); };

    cbSpecialAbilitiesFilter->OnChange = [this](TObject*) {
        // A box without a selection reports -1, which becomes the first filter.
        Form.AbilityPage.FilterIndex = std::max(0, cbSpecialAbilitiesFilter->ItemIndex());
        Form.AbilityPage.FillSpecialAbilityTable();
        ShowSpecialAbilityTable();
    };
    sgSpecialAbilitiesTable->OnSelectCell = [this](TObject* s, int c, int r, bool& ok) {
        sgSpecialAbilitiesTableSelectCell(s, c, r, ok);
    };
    sgSpecialAbilitiesTable->OnGetEditMask = [](TObject*, int, int, UString& value) { value = u"09;; "; };
    sgSpecialAbilitiesTable->OnSetEditText = [this](TObject*, int, int, const UString&) {
        // Text arriving while the cell editor is still open is unfinished and left alone; it is
        // committed once the editor has closed.
        if (!sgSpecialAbilitiesTable->EditorMode()) CommitSpecialAbilityCell();
    };
    // Catches an edit still open when the focus leaves the grid. CommitSpecialAbilityCell does
    // nothing if no listed row is being edited.
    sgSpecialAbilitiesTable->OnExit = [this](TObject*) { CommitSpecialAbilityCell(); };
    sgSpecialAbilitiesTable->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState state) {
        sgSpecialAbilitiesTableDrawCell(s, c, r, rect, state);
    };
    bSpecialAbilitiesHelp->OnClick = [this](TObject*) { ShowContextHelp(sgSpecialAbilitiesTable->HelpContext()); };
}

// --- showing the pages -----------------------------------------------------------------------------

void TdlgCreatureEdit::ShowFeatSpellPages() {
    // The old value is kept and put back instead of plain false, because Show methods nest:
    // ShowSpellsPage and ShowSpellList run inside this one, and clearing the flag there would let
    // the combo box set further down trigger its handler.
    const bool showing = Showing;
    Showing = true;
    ShowItems(cbFeatsFilter, Form.FeatPage.FilterItems, Form.FeatPage.FilterIndex);
    sgFeatsTable->SetCells(0, 0, Tlk(TCreatureFeatPage::kNameHeader));
    sgFeatsTable->SetCells(1, 0, Tlk(TCreatureFeatPage::kCategoryHeader));
    sgFeatsTable->SetCells(2, 0, Tlk(TCreatureFeatPage::kTickHeader));
    ShowFeatTable();
    lvSpellTable->Column(1)->SetCaption(Tlk(TCreatureSpellPage::kNameHeader));
    lvSpellTable->Column(2)->SetCaption(Tlk(TCreatureSpellPage::kLevelHeader));
    lvSpellTable->Column(3)->SetCaption(Tlk(TCreatureSpellPage::kCastingLevelHeader));
    ShowClassRadios();
    ShowSpellsPage();
    std::vector<CreaturePageItem> filters;
    // The ability page keeps plain texts, so they are wrapped to suit ShowItems, which reads only
    // the text; the 0 has no effect.
    for (const CExoString& text : Form.AbilityPage.FilterItems) filters.push_back({text, 0});
    ShowItems(cbSpecialAbilitiesFilter, filters, Form.AbilityPage.FilterIndex);
    // Must stay in the grid's column order, since the position in this array is the column the
    // caption goes to.
    const uint32_t headers[TCreatureAbilityPage::kColumnCount] = {
        TCreatureAbilityPage::kNameHeader, TCreatureAbilityPage::kTypeHeader, TCreatureAbilityPage::kCasterLevelHeader,
        TCreatureAbilityPage::kUsesHeader};
    for (int col = 0; col < TCreatureAbilityPage::kColumnCount; ++col)
        sgSpecialAbilitiesTable->SetCells(col, 0, Tlk(headers[col]));
    ShowSpecialAbilityTable();
    Showing = showing;
}

void TdlgCreatureEdit::ShowFeatTable() {
    // Comes first because it sets the row count that the loop below runs over.
    ShowCells(sgFeatsTable, Form.FeatPage.Cells);
    // Each feat's tick box; the blank row below the feats has none.
    const int listed = Form.FeatPage.ListedCount();
    for (int row = 1; row < sgFeatsTable->RowCount(); ++row) {
        if (row <= listed)
            sgFeatsTable->SetCellChecked(TCreatureFeatPage::kTickColumn, row,
                                         Form.FeatPage.RowList[static_cast<size_t>(row - 1)]->Selected != 0);
        else sgFeatsTable->ClearCheckCell(TCreatureFeatPage::kTickColumn, row);
    }
    ShowLines(meFeatsSummary, Form.FeatPage.Summary);
    sgFeatsTable->Invalidate();
}

void TdlgCreatureEdit::ShowClassRadios() {
    for (int slot = 0; slot < TCreatureForm::kClassSlots; ++slot) {
        CExoString name;
        // The name lookup is a callback that may not be set, so it is tested before the call. When
        // it is missing or returns false, the slot counts as empty and takes its caption from the
        // table above.
        const bool chosen = Form.SpellPage.SlotClassName && Form.SpellPage.SlotClassName(slot, name);
        rbClass[slot]->SetCaption(chosen ? Wide(name) : Tlk(kEmptySlotCaptions[slot]));
        rbClass[slot]->SetEnabled(Form.ClassRadioEnabled[slot]);
    }
}

// Copies the page as it stands and recomputes nothing, so callers fill the lists and the summary
// beforehand.
void TdlgCreatureEdit::ShowSpellsPage() {
    const bool showing = Showing;
    Showing = true;
    TCreatureSpellPage& page = Form.SpellPage;
    ShowItems(cbSpellLevels, page.LevelItems, page.LevelIndex);
    ShowItems(cbMetamagic, page.MetamagicItems, page.MetamagicIndex);
    ShowSpellList();
    ShowLines(meSummary, page.Summary);
    Showing = showing;
}

void TdlgCreatureEdit::ShowSpellList() {
    TCreatureSpellPage& page = Form.SpellPage;
    const bool showing = Showing;
    Showing = true;
    // The page decides whether metamagic applies to the current list, so label, box and index are
    // refreshed with each new list and not just when the page opens.
    cbMetamagic->SetEnabled(page.MetamagicEnabled);
    lMetamagic->SetEnabled(page.MetamagicEnabled);
    cbMetamagic->SetItemIndex(page.MetamagicIndex);
    // The first column's caption changes with the list shown, which is why it is set here while
    // the other three are set once in ShowFeatSpellPages.
    lvSpellTable->Column(0)->SetCaption(Tlk(page.CountColumnCaption));
    TListItems& items = lvSpellTable->Items();
    items.BeginUpdate();
    items.Clear();
    for (size_t i = 0; i < page.Items.size(); ++i) {
        const TCreatureSpellPage::Item& shown = page.Items[i];
        TListItem* item = items.Add();
        item->SetCaption(Wide(shown.Count));
        item->SubItems().Add(Wide(shown.Name));
        item->SubItems().Add(Wide(shown.Level));
        item->SubItems().Add(Wide(shown.CastingLevel));
        // The item's index in the page's list, which is rebuilt with the view.
        item->SetData(reinterpret_cast<void*>(static_cast<intptr_t>(i) + 1));
    }
    items.EndUpdate();
    lvSpellTable->SetHelpContext(page.HelpContext);
    Showing = showing;
}

// Undoes the offset of one: data 1 gives index 0, while unset data gives -1. A null item or an
// index past the end of the page's list also gives -1, so callers need only test for a negative
// result.
int TdlgCreatureEdit::SpellItemIndex(TListItem* item) const {
    if (item == nullptr) return -1;
    const intptr_t index = reinterpret_cast<intptr_t>(item->Data()) - 1;
    if (index < 0 || index >= static_cast<intptr_t>(Form.SpellPage.Items.size())) return -1;
    return static_cast<int>(index);
}

void TdlgCreatureEdit::ShowSpecialAbilityTable() {
    ShowCells(sgSpecialAbilitiesTable, Form.AbilityPage.Cells);
    ShowLines(meSpecialAbilitiesSummary, Form.AbilityPage.Summary);
    // The uses column is the current one.
    if (sgSpecialAbilitiesTable->Col() != TCreatureAbilityPage::kUsesColumn && Form.AbilityPage.ListedCount() > 0) {
        // Moving the column can call the select handler. With Showing set it still answers whether
        // the cell may be selected, but commits nothing and does not change the page's row.
        const bool showing = Showing;
        Showing = true;
        sgSpecialAbilitiesTable->SetCol(TCreatureAbilityPage::kUsesColumn);
        Showing = showing;
    }
    sgSpecialAbilitiesTable->Invalidate();
}

void TdlgCreatureEdit::ShowContextHelp(int32_t strRef) {
    // The help window is created on first use and then shared through the global pointer. If it
    // cannot be created, the request is dropped silently.
    if (frmHelp == nullptr && Application != nullptr) Application->CreateForm(frmHelp);
    if (frmHelp == nullptr) return;
    // The text is set before the window appears, and a window already open just changes its text.
    frmHelp->ShowHelp(strRef);
    if (!frmHelp->Visible()) frmHelp->Show();
}

// --- feats -----------------------------------------------------------------------------------------

void TdlgCreatureEdit::cbFeatsFilterChange(TObject*) {
    if (Showing) return;
    // Without a selection the index is -1, which is raised to 0, the first filter. The page then
    // refills its rows, and only after that is the grid redrawn from them.
    Form.FeatPage.FilterIndex = std::max(0, cbFeatsFilter->ItemIndex());
    Form.FeatPage.FillFeatTable();
    ShowFeatTable();
}

void TdlgCreatureEdit::sgFeatsTableSelectCell(TObject*, int, int row, bool& canSelect) {
    // The page has the final word: a refused row is not selected and the help context stays as it
    // was.
    canSelect = Form.FeatPage.ChooseRow(row);
    if (canSelect) sgFeatsTable->SetHelpContext(Form.FeatPage.HelpContext);
}

void TdlgCreatureEdit::sgFeatsTableCheckCell(TObject*, int, int row, bool& allow) {
    // The page toggles the feat before the grid changes its box, and a refusal keeps the box as it
    // was. The grid draws the allowed tick itself, so only the summary needs showing again.
    allow = Form.FeatPage.ToggleFeat(row);
    if (!allow) return;
    sgFeatsTable->SetHelpContext(Form.FeatPage.HelpContext);
    ShowLines(meFeatsSummary, Form.FeatPage.Summary);
}

// --- spells ----------------------------------------------------------------------------------------

void TdlgCreatureEdit::SpellsPageActivated() {
    TCreatureSpellPage& page = Form.SpellPage;
    // Everything is computed anew on entry, in this order: the lists, then each slot's own
    // summary, then the combined one.
    page.FillMetamagicList();
    page.FillSpellList();
    for (int slot = 0; slot < TCreatureForm::kClassSlots; ++slot) page.BuildClassSpellSummary(slot);
    page.UpdateSpellSummary();
    // Must come before the test below, which asks the radio button for the enabled state that this
    // call sets.
    ShowClassRadios();
    if (!rbClass[page.CheckedSlot]->Enabled()) {
        // The checked slot may no longer have a usable class. Slot 0 then takes over, and the
        // spell list is filled again because the one above was made for the slot just left.
        page.CheckedSlot = 0;
        rbClass[0]->SetChecked(true);
        page.FillSpellList();
    }
    ShowSpellsPage();
}

void TdlgCreatureEdit::rbClassClick(TObject* sender) {
    // Ignores changes made by the Show methods, which are not the user's.
    if (Showing) return;
    for (int slot = 0; slot < TCreatureForm::kClassSlots; ++slot)
        if (sender == rbClass[slot]) Form.SpellPage.CheckedSlot = slot;
    // The page fills its list from CheckedSlot, so the slot is stored first. Lists for level and
    // metamagic remain as they are, and only the spell list is redrawn.
    Form.SpellPage.FillSpellList();
    ShowSpellList();
}

void TdlgCreatureEdit::cbSpellLevelsChange(TObject*) {
    if (Showing) return;
    Form.SpellPage.LevelIndex = cbSpellLevels->ItemIndex();
    Form.SpellPage.FillSpellList();
    ShowSpellList();
}

void TdlgCreatureEdit::cbMetamagicChange(TObject*) {
    if (Showing) return;
    // No selection counts as the first entry.
    Form.SpellPage.MetamagicIndex = std::max(0, cbMetamagic->ItemIndex());
    Form.SpellPage.FillSpellList();
    ShowSpellList();
}

void TdlgCreatureEdit::lvSpellTableEdited(TObject*, TListItem* item, UString& text) {
    const int index = SpellItemIndex(item);
    // The item no longer matches an entry, so the typed text is not passed to the page.
    if (index < 0) return;
    CExoString caption = Narrow(text);
    const TCreatureSpellPage::CommitResult result = Form.SpellPage.CommitSpellCount(index, caption);
    if (result == TCreatureSpellPage::kRefusedHighLevel) Ask(TCreatureSpellPage::kHighCastingLevelText, MB_OK);
    // The text goes back to the list view from the variable handed to the page, so the cell shows
    // the count as the commit left it, not necessarily as typed.
    text = Wide(caption);
    // Other results leave the stored counts as they were, so the summary needs no redraw.
    if (result == TCreatureSpellPage::kStored) ShowLines(meSummary, Form.SpellPage.Summary);
}

void TdlgCreatureEdit::bClearSpellListClick(TObject*) {
    TCreatureSpellPage& page = Form.SpellPage;
    // Rebuilds the list of the checked slot alone. The level and metamagic choices are filled
    // before the spell list that depends on them, and the slot's summary before the combined one.
    page.BuildClassSpellList(page.CheckedSlot);
    page.FillSpellLevelFilter();
    page.FillMetamagicList();
    page.FillSpellList();
    page.BuildClassSpellSummary(page.CheckedSlot);
    page.UpdateSpellSummary();
    ShowSpellsPage();
}

void TdlgCreatureEdit::bSaveSpellSetClick(TObject*) {
    auto* dialog = new TSaveDialog(this);
    // Cancelling the file choice saves nothing; the dialog is deleted in either case.
    if (ChooseScriptSetToSave(*dialog)) Form.SpellPage.SaveSpellSet(dialog->FileName());
    delete dialog;
}

void TdlgCreatureEdit::bLoadSpellSetClick(TObject*) {
    auto* dialog = new TOpenDialog(this);
    if (ChooseScriptSetToLoad(*dialog)) {
        // A result of 0 brings the message and leaves the controls untouched; any other result
        // redraws the whole page, since levels, list and summary may all differ.
        if (Form.SpellPage.LoadSpellSet(dialog->FileName()) == 0)
            ShowMessageBox(this, GetTlkString(kNoSpellsInFileText).Text(),
                           GetTlkString(TSpellLimitCheck::kWarningCaption).Text(), MB_OK | MB_ICONINFORMATION, nullptr);
        else
            ShowSpellsPage();
    }
    delete dialog;
}

// --- special abilities -----------------------------------------------------------------------------

void TdlgCreatureEdit::sgSpecialAbilitiesTableSelectCell(TObject*, int col, int row, bool& canSelect) {
    canSelect = Form.AbilityPage.CanSelectCell(col, row);
    // While the page is being shown, the answer about the cell is all that is wanted; no edit is
    // committed and no row chosen.
    if (!canSelect || Showing) return;
    // The commit works on the page's EditedRow, so it has to run before SelectCell is told about
    // the new row, or the typed values could end up with the wrong ability.
    if (sgSpecialAbilitiesTable->EditorMode()) CommitSpecialAbilityCell();
    Form.AbilityPage.SelectCell(row);
    sgSpecialAbilitiesTable->SetHelpContext(Form.AbilityPage.HelpContext);
}

void TdlgCreatureEdit::CommitSpecialAbilityCell() {
    TCreatureAbilityPage& page = Form.AbilityPage;
    const int row = page.EditedRow;
    // Covers the time before a row was chosen and a list that has since become shorter, so the
    // exit handler may call this freely.
    if (row < 1 || row > page.ListedCount()) return;
    // Grid row 3 is Cells[2], as the header takes row 0. This is a reference that is used again
    // after the commit, so the page's commit must not resize or refill Cells.
    std::vector<CExoString>& cells = page.Cells[static_cast<size_t>(row - 1)];
    // Only these two columns can be typed in; the name and type cells are never read back.
    for (int col : {TCreatureAbilityPage::kCasterLevelColumn, TCreatureAbilityPage::kUsesColumn})
        cells[static_cast<size_t>(col)] = Narrow(sgSpecialAbilitiesTable->Cells(col, row));
    page.CommitSpecialAbilityCell();
    // Written back because the page may have adjusted the values; grid, page and summary then
    // agree.
    for (int col : {TCreatureAbilityPage::kCasterLevelColumn, TCreatureAbilityPage::kUsesColumn})
        sgSpecialAbilitiesTable->SetCells(col, row, Wide(cells[static_cast<size_t>(col)]));
    ShowLines(meSpecialAbilitiesSummary, page.Summary);
}

void TdlgCreatureEdit::sgSpecialAbilitiesTableDrawCell(TObject*, int col, int row, TRect rect, TGridDrawState) {
    TCanvas& canvas = sgSpecialAbilitiesTable->Canvas();
    const TCreatureAbilityPage& page = Form.AbilityPage;
    const bool listed = row >= 1 && row <= page.ListedCount();
    TColor fill = row == 0 ? clBtnFace : clWindow;
    TColor text = clWindowText;
    // Uses can be edited for every listed ability, the caster level only where UserType is 1. The
    // listed test stands first and protects the RowList index.
    const bool editable = listed && (col == TCreatureAbilityPage::kUsesColumn ||
                                     (col == TCreatureAbilityPage::kCasterLevelColumn &&
                                      page.RowList[static_cast<size_t>(row - 1)]->UserType == 1));
    // Only an editable current cell is highlighted, and in a paler colour when the grid lacks the
    // focus, so the text colour changes with focus alone.
    if (editable && col == sgSpecialAbilitiesTable->Col() && row == sgSpecialAbilitiesTable->Row()) {
        const bool focused = sgSpecialAbilitiesTable->Focused();
        fill = focused ? clHighlight : clInactiveBorder;
        if (focused) text = clHighlightText;
    }
    canvas.Brush().Color = fill;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(rect);
    // The blank row has its background painted above and then stops; the header is not listed
    // either but still needs its text.
    if (row != 0 && !listed) return;
    canvas.Font().SetColor(text);
    const UString shown = sgSpecialAbilitiesTable->Cells(col, row);
    // Centred vertically: in an 18-pixel row, text 13 high starts (18 - 13) / 2 = 2 pixels below
    // the top.
    canvas.TextRect(rect, rect.Left + 2, rect.Top + (rect.Bottom - rect.Top - canvas.TextHeight(shown)) / 2, shown);
}

// --- the spell limits check ------------------------------------------------------------------------

bool TdlgCreatureEdit::CheckClassSpells(int slot) {
    // The check reaches the user only through these two callbacks: Warn passes on the dialog's
    // answer and the setting that controls it, Refuse just informs.
    SpellLimitPrompts prompts;
    prompts.Warn = [](const CExoString& text, int32_t* setting) {
        return ShowWarningDialog(text.Text(), GetTlkString(TSpellLimitCheck::kWarningCaption).Text(), setting, true,
                                 nullptr);
    };
    prompts.Refuse = [this](const CExoString& text) {
        ShowMessageBox(this, text.Text(), GetTlkString(TSpellLimitCheck::kErrorCaption).Text(), MB_OK, nullptr);
    };
    // Without loaded options the check gets a null settings pointer.
    TSpellLimitCheck check(Form, KRTOptions ? &KRTOptions->CreatureSpells : nullptr, prompts);
    // Callers count slots from 1 and the check from 0, so slot 1 becomes index 0.
    return check.CheckClassSpells(slot - 1);
}
