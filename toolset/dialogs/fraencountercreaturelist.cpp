/*
 * Moves creatures from two palette trees into an encounter's list and shows that list in a grid.
 * SetMainFrame fills the trees with copies of the host's; adding goes from the selected node
 * through InsertFromResRef, while removing erases the entry directly, and both end in RefreshGrid.
 * Grid row n stands for list entry n - 1, row 0 being the headings, so the grid has to be
 * refreshed whenever entries are added, removed or moved. Editing works on the matching node of
 * the host's tree and then copies the custom tree back.
 */
#include "dialogs/fraencountercreaturelist.h"

#include <cstdio>
#include <memory>

#include "dialogs/dialoghost.h"
#include "dialogs/situatedframes_internal.h"
#include "palette/palettedata.h"
#include "palette/paletteloader.h"
#include "plat/ui/graphics.h"
#include "services/localize.h"
#include "services/resrefrules.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

// Tag 1 .. 10: the labels, buttons, pages, actions and menu items.
const LocalizationEntry kCreatureListTable[] = {
    {-1, -1, -1},   {7218, -1, -1}, {7211, -1, -1}, {5581, -1, 7830}, {7240, -1, 7831}, {7221, -1, -1},
    {7222, -1, -1}, {7240, -1, 7831}, {7828, -1, 7830}, {7829, -1, 7832}, {7840, -1, -1},
};
// Heading strings in column order: rating, name, tag, ResRef and the single-spawn box. RefreshGrid
// fills the columns by the same positions.
constexpr uint32_t kHeaders[5] = {7242, 7241, 7123, 7128, 67132};
constexpr int kColumns = 5;
constexpr int kSingleSpawnColumn = 4;
// Side of the drawn check box in pixels; it fits the default row height of 15 set in the
// constructor.
constexpr int kBoxSize = 13;

// Both trees share these handlers. The add action looks up the tree of the active page, so it
// needs no hint about which tree was double-clicked.
TTreeView* AddTree(TfraEncounterCreatureList* frame, TTabSheet* page, const char* name) {
    auto* tree = New<TTreeView>(frame, page, name);
    tree->SetTag(-1);
    tree->SetAlign(alClient);
    tree->SetReadOnly(true);
    tree->SetRightClickSelect(true);
    tree->OnDblClick = [frame](TObject* s) { frame->actAddCreatureExecute(s); };
    tree->OnMouseDown = [frame](TObject* s, TMouseButton b, TShiftState shift, int x, int y) {
        frame->tvAvailableCreaturesMouseDown(s, b, shift, x, y);
    };
    return tree;
}

}  // namespace

TfraEncounterCreatureList::TfraEncounterCreatureList(plat::rtl::TComponent* owner) : TFrame(owner) {
    SetName("fraEncounterCreatureList");
    SetTag(-1);
    SetBounds(0, 0, 560, 320);
    pCreatureListControl = New<TPanel>(this, this, "pCreatureListControl");
    pCreatureListControl->SetTag(-1);
    pCreatureListControl->SetCaption(u"");
    pCreatureListControl->SetBevelOuter(bvNone);
    pCreatureListControl->SetAlign(alLeft);
    pCreatureListControl->SetWidth(220);
    lAvailableCreatures = New<TLabel>(this, pCreatureListControl, "lAvailableCreatures");
    lAvailableCreatures->SetTag(1);
    lAvailableCreatures->SetAlign(alTop);
    TPanel* pButtons = New<TPanel>(this, pCreatureListControl, "pCreatureButtons");
    pButtons->SetTag(-1);
    pButtons->SetCaption(u"");
    pButtons->SetBevelOuter(bvNone);
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(33);
    bAddCreature = New<TButton>(this, pButtons, "bAddCreature");
    bAddCreature->SetTag(3);
    bAddCreature->OnClick = [this](TObject* s) { actAddCreatureExecute(s); };
    bRemoveCreature = New<TButton>(this, pButtons, "bRemoveCreature");
    bRemoveCreature->SetTag(4);
    bRemoveCreature->SetFlowJoin(true);
    bRemoveCreature->OnClick = [this](TObject* s) { bRemoveCreatureClick(s); };
    pcCreaturePalettes = New<TPageControl>(this, pCreatureListControl, "pcCreaturePalettes");
    pcCreaturePalettes->SetTag(-1);
    pcCreaturePalettes->SetAlign(alClient);
    pcCreaturePalettes->OnChange = [this](TObject* s) { pcCreaturePalettesChange(s); };
    tsStandardPalette = New<TTabSheet>(this, pcCreaturePalettes, "tsStandardPalette");
    tsStandardPalette->SetTag(5);
    tsStandardPalette->SetPageControl(pcCreaturePalettes);
    tsCustomPalette = New<TTabSheet>(this, pcCreaturePalettes, "tsCustomPalette");
    tsCustomPalette->SetTag(6);
    tsCustomPalette->SetPageControl(pcCreaturePalettes);
    tvStandardCreatures = AddTree(this, tsStandardPalette, "tvStandardCreatures");
    tvCustomCreatures = AddTree(this, tsCustomPalette, "tvCustomCreatures");
    pcCreaturePalettes->SetActivePage(tsStandardPalette);
    spCreatureList = New<TSplitter>(this, this, "spCreatureList");
    spCreatureList->SetTag(-1);
    spCreatureList->SetAlign(alLeft);

    pCreatureList = New<TPanel>(this, this, "pCreatureList");
    pCreatureList->SetTag(-1);
    pCreatureList->SetCaption(u"");
    pCreatureList->SetBevelOuter(bvNone);
    pCreatureList->SetAlign(alClient);
    lCreatureList = New<TLabel>(this, pCreatureList, "lCreatureList");
    lCreatureList->SetTag(2);
    lCreatureList->SetAlign(alTop);
    sgCreatureList = New<TStringGrid>(this, pCreatureList, "sgCreatureList");
    sgCreatureList->SetTag(-1);
    sgCreatureList->SetAlign(alClient);
    sgCreatureList->SetDefaultRowHeight(15);
    // With goRowSelect the whole row is highlighted, but the select event still reports the
    // clicked column, which the single-spawn toggle depends on.
    sgCreatureList->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect | goColSizing);
    sgCreatureList->OnSelectCell = [this](TObject* s, int c, int r, bool& can) { sgCreatureListSelectCell(s, c, r, can); };
    sgCreatureList->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        sgCreatureListDrawCell(s, c, r, rect, st);
    };
    sgCreatureList->OnDblClick = [this](TObject* s) { bRemoveCreatureClick(s); };
    // Delete removes the current row whatever modifier keys are held.
    sgCreatureList->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState) {
        if (key == VK_DELETE) bRemoveCreatureClick(s);
    };

    alCreatures = new TActionList(this);
    alCreatures->SetName("alCreatures");
    // Builds an action owned by the frame and listed in alCreatures.
    auto action = [this](const char* name, int tag, TNotifyEvent execute) {
        auto* a = new TAction(this);
        a->SetName(name);
        a->SetTag(tag);
        a->SetActionList(alCreatures);
        a->SetOnExecute(std::move(execute));
        return a;
    };
    actAddCreature = action("actAddCreature", 7, [this](TObject* s) { actAddCreatureExecute(s); });
    actEditCreature = action("actEditCreature", 8, [this](TObject* s) { actEditCreatureExecute(s); });
    // Shares its handler with actEditCreature; the handler tells the two apart by the sender.
    actEditCopy = action("actEditCopy", 10, [this](TObject* s) { actEditCreatureExecute(s); });
    pmAvailableCreatures = new TPopupMenu(this);
    pmAvailableCreatures->SetName("pmAvailableCreatures");
    // The menu is opened by tvAvailableCreaturesMouseDown instead, and only over a node that
    // carries palette data.
    pmAvailableCreatures->SetAutoPopup(false);
    auto item = [this](const char* name, int tag, TAction* a) {
        auto* m = new TMenuItem(this);
        m->SetName(name);
        m->SetTag(tag);
        pmAvailableCreatures->Items()->Add(m);
        m->SetAction(a);
        return m;
    };
    miAddCreature = item("miAddCreature", 8, actAddCreature);
    miEditCreature = item("miEditCreature", 9, actEditCreature);
    miEditCopy = item("miEditCopy", 10, actEditCopy);
    // Matches the standard page being active at the start: its creatures are edited as copies.
    // pcCreaturePalettesChange swaps the two items later.
    miEditCreature->SetVisible(false);
    sgCreatureList->SetRowCount(2);
    SetHeader();
    const int widths[kColumns] = {44, 110, 90, 90, 64};
    for (int c = 0; c < kColumns; ++c) sgCreatureList->SetColWidths(c, widths[c]);
}

TfraEncounterCreatureList::~TfraEncounterCreatureList() {
    // The copies share the palette pane's node data: empty them without freeing it.
    tvStandardCreatures->Items().Clear();
    tvCustomCreatures->Items().Clear();
}

// The grid headings are cells rather than controls, so they are written separately from the
// table's captions.
void TfraEncounterCreatureList::Localize() {
    LocalizeControls(this, kCreatureListTable);
    // The add action's caption comes first from the table's remove text; the menu item shows
    // the add text.
    SetHeader();
}

void TfraEncounterCreatureList::SetHeader() {
    // The fixed heading row needs at least one ordinary row below it, so the count is raised
    // before SetFixedRows.
    if (sgCreatureList->RowCount() < 2) sgCreatureList->SetRowCount(2);
    sgCreatureList->SetFixedRows(1);
    sgCreatureList->SetFixedCols(0);
    sgCreatureList->SetColCount(kColumns);
    for (int c = 0; c < kColumns; ++c) sgCreatureList->SetCells(c, 0, Tlk(kHeaders[c]));
}

// Replaces all nodes of the target, so node pointers taken from it earlier must not be used
// afterwards. A null source empties it. The copy is a snapshot: later changes in the source show
// only after another call.
void TfraEncounterCreatureList::CopyTree(TTreeView* source, TTreeView* target) {
    target->Items().BeginUpdate();
    if (source != nullptr)
        target->Items().Assign(source->Items());
    else
        target->Items().Clear();
    target->Items().EndUpdate();
}

void TfraEncounterCreatureList::SetMainFrame(DialogHost* host) {
    MainFrame = host;
    CopyTree(host ? host->CreaturePaletteTree(false) : nullptr, tvStandardCreatures);
    CopyTree(host ? host->CreaturePaletteTree(true) : nullptr, tvCustomCreatures);
}

// Ratings from 1 up are shown as whole numbers, smaller ones with three decimals: 3.6 gives "4",
// 0.5 gives "0.500".
UString TfraEncounterCreatureList::RatingText(float rating) {
    char text[64];
    std::snprintf(text, sizeof text, rating >= 1.0f ? "%.0f" : "%.3f", static_cast<double>(rating));
    return plat::rtl::ToUString(text);
}

void TfraEncounterCreatureList::RefreshGrid(TKREncounterCreatureList* list) {
    // The count comes from CreatureList, not from the argument, and is reported on every refresh,
    // as 0 when there is no list.
    if (OnListChanged) OnListChanged(CreatureList ? static_cast<int>(CreatureList->size()) : 0);
    const int selected = sgCreatureList->Row();
    // The grid is cut back to the heading and one blank row, so nothing of a longer earlier list
    // remains. SetHeader follows the row changes to put the fixed row and headings back.
    sgCreatureList->SetRowCount(1);
    sgCreatureList->SetRowCount(2);
    for (int c = 0; c < kColumns; ++c) sgCreatureList->SetCells(c, 1, u"");
    SetHeader();
    // An empty list leaves that blank row 1, which stands for no entry; this is why the handlers
    // compare the row with the list size.
    if (list == nullptr || list->empty()) return;
    sgCreatureList->SetRowCount(static_cast<int>(list->size()) + 1);
    for (size_t i = 0; i < list->size(); ++i) {
        const TKREncounterCreature& e = *(*list)[i];
        const int row = static_cast<int>(i) + 1;
        sgCreatureList->SetCells(1, row, Wide(e.Name));
        sgCreatureList->SetCells(2, row, Wide(e.Tag));
        sgCreatureList->SetCells(3, row, Wide(e.ResRef));
        sgCreatureList->SetCells(0, row, RatingText(e.CR));
        // No text here: sgCreatureListDrawCell paints the box over this cell.
        sgCreatureList->SetCells(4, row, u"");
    }
    // Restores the row number, not the creature: after an insertion further up, the same row holds
    // another entry. A row that no longer exists is not restored.
    if (selected >= 1 && selected < sgCreatureList->RowCount()) sgCreatureList->SetRow(selected);
}

void TfraEncounterCreatureList::sgCreatureListDrawCell(TObject*, int col, int row, TRect rect, TGridDrawState) {
    // Skips other columns, the heading and the blank row of an empty list.
    if (col != kSingleSpawnColumn || row < 1 || CreatureList == nullptr ||
        static_cast<size_t>(row) > CreatureList->size())
        return;
    TCanvas& canvas = sgCreatureList->Canvas();
    const int l = rect.Left, t = rect.Top;
    canvas.Brush().Color = clWindow;
    canvas.FillRect(Rect(l, t, l + kBoxSize, t + kBoxSize));
    // Shadow on the left and top edges and highlight on the right and bottom make the box look
    // sunken.
    canvas.Pen().Color = clBtnShadow;
    canvas.MoveTo(l, t + kBoxSize - 1);
    canvas.LineTo(l, t);
    canvas.LineTo(l + kBoxSize, t);
    canvas.Pen().Color = clBtnHighlight;
    canvas.MoveTo(l + kBoxSize - 1, t + 1);
    canvas.LineTo(l + kBoxSize - 1, t + kBoxSize - 1);
    canvas.LineTo(l, t + kBoxSize - 1);
    if ((*CreatureList)[static_cast<size_t>(row - 1)]->SingleSpawn != 0) {
        canvas.Pen().Color = clBtnText;
        // The tick is drawn twice, one pixel apart, to thicken it. For a cell at (200, 30) the
        // first stroke runs from (203, 35) to (205, 37) and up towards (210, 32).
        for (int d = 0; d < 2; ++d) {
            canvas.MoveTo(l + 3, t + 5 + d);
            canvas.LineTo(l + 5, t + 7 + d);
            canvas.LineTo(l + 10, t + 2 + d);
        }
    }
}

void TfraEncounterCreatureList::sgCreatureListSelectCell(TObject*, int col, int row, bool& canSelect) {
    // The heading row cannot become the current row.
    if (row == 0) {
        canSelect = false;
        return;
    }
    // Selecting a cell in the box column flips the mark in the list entry itself, any nonzero
    // value becoming 0. The row is still selected, and the list-changed handler is not called, as
    // the count stays the same.
    if (col == kSingleSpawnColumn && CreatureList != nullptr && row >= 1 &&
        static_cast<size_t>(row) <= CreatureList->size()) {
        TKREncounterCreature& e = *(*CreatureList)[static_cast<size_t>(row - 1)];
        e.SingleSpawn = e.SingleSpawn ? 0 : 1;
        sgCreatureList->Invalidate();
    }
}

// Any active page other than the custom one counts as standard.
TTreeView* TfraEncounterCreatureList::ActiveTree() const {
    return pcCreaturePalettes->ActivePage() == tsCustomPalette ? tvCustomCreatures : tvStandardCreatures;
}

bool TfraEncounterCreatureList::InsertFromResRef(const CResRef& resRef) {
    if (CreatureList == nullptr) return false;
    // Ratings compute silently: a missing item counts nothing and goes to the message log.
    TQuietMissingBlueprints quiet;
    // The quiet guard has to exist before this line and lasts until the return, so it covers both
    // building the entry and inserting it.
    auto entry = std::make_unique<TKREncounterCreature>(resRef, true);
    // A refused duplicate stays in `entry` and is freed here.
    return InsertEncounterCreatureSorted(entry, *CreatureList);
}

void TfraEncounterCreatureList::actAddCreatureExecute(TObject*) {
    TTreeNode* node = ActiveTree()->Selected();
    const PaletteData* data = NodeData(node);
    // A node without palette data adds nothing.
    if (data == nullptr) return;
    // The answer is not needed: a refused duplicate leaves the list as it was, and the refresh
    // shows the same rows.
    InsertFromResRef(data->ResRef);
    RefreshGrid(CreatureList);
}

// Serves the button, a double-click in the grid and the Delete key. Of three entries, removing row
// 2 leaves row 2 selected, now holding the former third; removing row 3 leaves no row to restore.
void TfraEncounterCreatureList::bRemoveCreatureClick(TObject*) {
    if (CreatureList == nullptr || CreatureList->empty()) return;
    const int row = sgCreatureList->Row();
    if (row < 1 || static_cast<size_t>(row) > CreatureList->size()) return;
    CreatureList->erase(CreatureList->begin() + (row - 1));
    RefreshGrid(CreatureList);
}

void TfraEncounterCreatureList::tvAvailableCreaturesMouseDown(TObject* sender, TMouseButton button, TShiftState,
                                                              int x, int y) {
    miEditCreature->SetVisible(pcCreaturePalettes->ActivePage() == tsCustomPalette);
    // The cast relies on AddTree being the place where this handler is attached, always to a
    // TTreeView.
    auto* tree = static_cast<TTreeView*>(sender);
    TTreeNode* node = tree->GetNodeAt(x, y);
    // A click beside the nodes keeps the selection. A right click selects first, so the menu
    // actions work on the node under the mouse.
    if (node != nullptr) tree->SetSelected(node);
    if (NodeData(node) != nullptr && button == mbRight) {
        // The mouse position is relative to the tree, while the popup takes screen coordinates.
        const TPoint at = tree->ClientToScreen(TPoint{x, y});
        pmAvailableCreatures->Popup(at.X, at.Y);
    }
}

void TfraEncounterCreatureList::pcCreaturePalettesChange(TObject*) {
    const bool custom = pcCreaturePalettes->ActivePage() == tsCustomPalette;
    miEditCreature->SetVisible(custom);
    // One edit item shows at a time: edit in place for custom creatures, edit a copy for standard
    // ones.
    miEditCopy->SetVisible(!custom);
}

void TfraEncounterCreatureList::actEditCreatureExecute(TObject* sender) {
    if (MainFrame == nullptr) return;
    const bool custom = pcCreaturePalettes->ActivePage() == tsCustomPalette;
    // A standard creature is always edited as a copy; on the custom page the sender decides.
    const bool copy = !custom || sender == actEditCopy || sender == miEditCopy;
    TTreeView* tree = ActiveTree();
    TTreeNode* node = tree->Selected();
    const PaletteData* data = NodeData(node);
    if (data == nullptr) return;
    // 2. Where the creature stands in the list now.
    bool found = false;
    size_t index = 0;
    if (CreatureList != nullptr) {
        TQuietMissingBlueprints quiet;
        // A throwaway entry is built just to look up the slot. This happens before the edit, since
        // the edit may change the values the lookup works with. The index is used later only if
        // found is true.
        TKREncounterCreature scratch(data->ResRef, true);
        found = FindEncounterCreatureSlot(scratch, *CreatureList, index);
    }
    // 3. The same node of the main window's tree, edited there.
    TTreeView* source = MainFrame->CreaturePaletteTree(custom);
    // The frame's tree was copied node for node, so the same absolute index names the same
    // creature in the host's tree. This holds only while both have the same nodes in the same
    // order.
    TTreeNode* twin = source ? source->Items().Item(node->AbsoluteIndex()) : nullptr;
    if (twin == nullptr) return;
    source->SetSelected(twin);
    const int result = MainFrame->EditBlueprint(twin, copy);
    if (!custom && result == mrOk) pcCreaturePalettes->SetActivePage(tsCustomPalette);
    // 4. The custom tree again, with the main window's selection.
    TTreeView* customSource = MainFrame->CreaturePaletteTree(true);
    // Runs after every edit, whatever its result. On the custom page it replaces the nodes, so
    // node must not be used below; the creature is found again through the host's selection and
    // its index.
    CopyTree(customSource, tvCustomCreatures);
    TTreeNode* selected = customSource ? customSource->Selected() : nullptr;
    TTreeNode* mine = selected ? tvCustomCreatures->Items().Item(selected->AbsoluteIndex()) : nullptr;
    if (mine != nullptr) tvCustomCreatures->SetSelected(mine);
    // 5. An edit in place rebuilds the creature's entry.
    const PaletteData* edited = NodeData(mine);
    // The size is checked again because the index was taken before the editor ran. A copy leaves
    // the encounter's list alone.
    if (edited != nullptr && found && !copy && CreatureList != nullptr && index < CreatureList->size()) {
        // The old entry goes first, or the rebuilt one could be refused as its duplicate.
        // Inserting anew also moves the creature to the slot its new rating calls for.
        CreatureList->erase(CreatureList->begin() + static_cast<std::ptrdiff_t>(index));
        InsertFromResRef(edited->ResRef);
        RefreshGrid(CreatureList);
    }
}
