/*
 * Lets the user build a list of generator resrefs by moving palette entries into a grid. FAssigned
 * is the list being edited; the buttons change it and then call DrawGrid, which rebuilds the grid
 * from it, so the grid is never the source of the data. With a container, the list starts from its
 * random list and OK replaces that list; without one, the caller reads Assigned() after the form
 * closes.
 */
#include "item/dlggeneratorchooser.h"

#include "palette/palettedata.h"
#include "item/itemdialoghost.h"
#include "item/itemtexts.h"
#include "objects/container.h"
#include "services/resrefrules.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

template <class T>
T* Put(TWinControl* parent, TComponent* owner, const char* name, int x, int y, int w, int h) {
    T* control = New<T>(owner, parent, name);
    control->SetBounds(x, y, w, h);
    return control;
}

const PaletteData* NodeRecord(const TTreeNode* node) {
    return node ? static_cast<const PaletteData*>(node->Data()) : nullptr;
}

}  // namespace

TdlgGeneratorChooser::TdlgGeneratorChooser(TComponent* owner) : TForm(owner) {
    MakeControls();
    FillPaletteTree();
    DrawGrid();
}

TdlgGeneratorChooser::TdlgGeneratorChooser(TComponent* owner, TKRContainer* container)
    : TForm(owner), FContainer(container) {
    MakeControls();
    FillPaletteTree();
    // Empty resrefs are left out here, so they are also gone from the container after OK.
    if (container && container->RandomList)
        for (const CResRef& resRef : *container->RandomList)
            if (resRef.GetLength() > 0) FAssigned.push_back(resRef);
    DrawGrid();
}

// The nodes point at records owned by FRecords, which is destroyed right after this body, while
// the tree itself lives on until the base class is destroyed. Clearing the nodes first keeps them
// from pointing at freed records.
TdlgGeneratorChooser::~TdlgGeneratorChooser() { tvGeneratorPalette->Items().Clear(); }

void TdlgGeneratorChooser::MakeControls() {
    SetName("dlgGeneratorChooser");
    SetCaption(u"Random Item Generator Chooser");
    SetPosition(poMainFormCenter);
    SetBorderStyle(bsDialog);
    SetClientWidth(456);
    SetClientHeight(360);

    gbPalette = Put<TGroupBox>(this, this, "gbPalette", 8, 8, 200, 308);
    gbPalette->SetCaption(u"Item Generator Palette");
    tvGeneratorPalette = Put<TTreeView>(gbPalette, this, "tvGeneratorPalette", 8, 20, 184, 280);
    tvGeneratorPalette->SetReadOnly(true);
    tvGeneratorPalette->SetSortType(stText);

    bAssign = Put<TButton>(this, this, "bAssign", 214, 110, 30, 25);
    bAssign->SetCaption(u"->");
    bAssign->OnClick = [this](TObject* s) { bAssignClick(s); };
    bRemove = Put<TButton>(this, this, "bRemove", 214, 144, 30, 25);
    bRemove->SetCaption(u"<-");
    bRemove->OnClick = [this](TObject* s) { bRemoveClick(s); };
    bRemoveAll = Put<TButton>(this, this, "bRemoveAll", 214, 178, 30, 25);
    bRemoveAll->SetCaption(u"<<");
    bRemoveAll->OnClick = [this](TObject* s) { bRemoveAllClick(s); };

    gbAssigned = Put<TGroupBox>(this, this, "gbAssigned", 250, 8, 198, 308);
    gbAssigned->SetCaption(u"Assigned Templates");
    sgAssigned = Put<TStringGrid>(gbAssigned, this, "sgAssigned", 8, 20, 182, 280);
    sgAssigned->SetColCount(1);
    sgAssigned->SetFixedCols(0);
    sgAssigned->SetRowCount(2);
    sgAssigned->SetFixedRows(1);
    sgAssigned->SetColWidths(0, 159);
    sgAssigned->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);

    bOk = Put<TButton>(this, this, "bOk", 292, 326, 75, 25);
    bOk->SetCaption(u"Ok");
    bOk->SetDefault(true);
    bOk->OnClick = [this](TObject* s) { bOkClick(s); };
    bCancel = Put<TButton>(this, this, "bCancel", 373, 326, 75, 25);
    bCancel->SetCaption(u"Cancel");
    bCancel->SetModalResult(mrCancel);
    bCancel->SetCancel(true);
}

void TdlgGeneratorChooser::FillPaletteTree() {
    tvGeneratorPalette->Items().BeginUpdate();
    if (g_pItemDialogHost) {
        g_pItemDialogHost->CopyPaletteTree(kResTypeUtg, false, tvGeneratorPalette);
        g_pItemDialogHost->CopyPaletteTree(kResTypeUtg, true, tvGeneratorPalette);
    }
    // The records are copied, so the tree outlives a change of the palette.
    for (TTreeNode* node = tvGeneratorPalette->Items().GetFirstNode(); node; node = node->GetNext()) {
        const PaletteData* shared = NodeRecord(node);
        if (!shared) continue;
        FRecords.push_back(std::make_unique<PaletteData>(*shared));
        node->SetData(FRecords.back().get());
    }
    tvGeneratorPalette->AlphaSort(true);
    // Opens the top level only: getNextSibling stays on that level and false leaves the branches
    // below closed.
    for (TTreeNode* node = tvGeneratorPalette->Items().GetFirstNode(); node; node = node->getNextSibling())
        node->Expand(false);
    tvGeneratorPalette->Items().EndUpdate();
}

void TdlgGeneratorChooser::DrawGrid() {
    const int count = static_cast<int>(FAssigned.size());
    // Three resrefs give five rows: the header in row 0, the resrefs in rows 1 to 3 and an empty
    // row 4, so the grid keeps a row below its fixed one when nothing is assigned.
    sgAssigned->SetRowCount(count + 2);
    sgAssigned->SetCells(0, 0, u"Template Name");
    for (int i = 0; i < count; ++i) sgAssigned->SetCells(0, i + 1, ItemWide(ResRefToString(FAssigned[i])));
    sgAssigned->SetCells(0, count + 1, u"");
}

void TdlgGeneratorChooser::bAssignClick(TObject*) {
    const PaletteData* record = NodeRecord(tvGeneratorPalette->Selected());
    if (!record) return;
    // Duplicates are accepted, so the same generator can be assigned several times.
    FAssigned.push_back(record->ResRef);
    DrawGrid();
}

void TdlgGeneratorChooser::bRemoveClick(TObject*) {
    const int row = sgAssigned->Row();
    // The header and the empty last row stand for no resref. Grid row 2 is FAssigned[1], hence the
    // step of one in the erase.
    if (row < 1 || row > static_cast<int>(FAssigned.size())) return;
    FAssigned.erase(FAssigned.begin() + (row - 1));
    DrawGrid();
}

void TdlgGeneratorChooser::bRemoveAllClick(TObject*) {
    FAssigned.clear();
    DrawGrid();
}

void TdlgGeneratorChooser::bOkClick(TObject*) {
    if (FContainer && FContainer->RandomList) {
        // Clearing first makes OK replace the old entries instead of adding to them. Nothing in
        // the container changes before this point, so Cancel needs no undo.
        FContainer->ClearResRefs();
        for (const CResRef& resRef : FAssigned) FContainer->RandomList->push_back(resRef);
    }
    SetModalResult(mrOk);
}
