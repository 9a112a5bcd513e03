/*
 * Runs the dialog that edits an item generator blueprint: its name, tag, treasure value, comment
 * and list of item resrefs. CheckResRef with loading set names the blueprint and must come before
 * the dialog is shown; FormShow then loads it and ObjectToForm fills the controls. OK goes the
 * other way, through SaveTemplate and FormToObject to a file in the work folder. FContents is the
 * working copy of the list: drags from the item tree append to it, drops on the trash erase from
 * it, and the grid draws it. The tree can also open the item editor on existing or new items.
 */
#include "item/dlgitemgeneratoredit.h"

#include <string>

#include "exobase/c2da.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "palette/palettedata.h"
#include "item/dlgchooser.h"
#include "item/dlgitemedit.h"
#include "item/itemdialoghost.h"
#include "item/itemtexts.h"
#include "item/trashpicture.h"
#include "objects/baseitems.h"
#include "objects/itemtemplate.h"
#include "services/locedit.h"
#include "moduleservices/itemicons.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// Takes the parent first and the owner second, the reverse of New; swapping them can still
// compile, as the form often serves as both.
template <class T>
T* Put(TWinControl* parent, TComponent* owner, const char* name, int x, int y, int w, int h) {
    T* control = New<T>(owner, parent, name);
    control->SetBounds(x, y, w, h);
    return control;
}

TLabel* PutLabel(TWinControl* parent, TComponent* owner, const char* name, const char16_t* text, int x, int y) {
    TLabel* label = Put<TLabel>(parent, owner, name, x, y, 110, 16);
    label->SetCaption(text);
    return label;
}

CExoString Ansi(const UString& text) {
    const std::string ansi = ItemAnsi(text);
    return CExoString(ansi.c_str(), static_cast<int>(ansi.size()));
}

CExoString NameText(const CResRef& resRef) { return ResRefToString(resRef); }

bool ExistsAs(const CResRef& resRef, uint16_t type) { return g_pExoResMan && g_pExoResMan->Exists(resRef, type); }

// The work folder with a trailing separator.
CExoString WorkFolder() {
    // Without the alias list the result is empty, which SaveTemplate treats as a failed save.
    if (!g_pExoBase || !g_pExoBase->Aliases) return CExoString();
    CExoString folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    const int length = folder.GetLength();
    if (length == 0 || (folder.Text()[length - 1] != '\\' && folder.Text()[length - 1] != '/'))
        folder = folder + CExoString("\\");
    return folder;
}

}  // namespace

// Builds an empty form. Loading is left to FormShow because FResRef is not known until CheckResRef
// has been called on the finished dialog.
TdlgItemGeneratorEdit::TdlgItemGeneratorEdit(TComponent* owner, bool viewOnly, bool newBlueprint)
    : TForm(owner), FViewOnly(viewOnly), FNewBlueprint(newBlueprint) {
    MakeControls();
    // Created after MakeControls, since it binds to the name box and its button.
    FNameEdit = std::make_unique<TKRTLocEdit>();
    FNameEdit->BindEdit(eName);
    FNameEdit->SetLanguageButton(bName);
    pcProperties->SetActivePage(tsBasic);
    FillTreasureValues();
    eResRef->SetReadOnly(true);
    eResRef->SetColor(clInactiveBorder);
    // The resref can be typed just for a new blueprint; an existing one keeps its name, and in
    // view-only mode the box stays locked as well.
    if (!FViewOnly) {
        FTemplate = std::make_unique<TKRItemGeneratorTemplate>();
        if (FNewBlueprint) {
            eResRef->SetReadOnly(false);
            eResRef->SetColor(clWindow);
        }
    }
    dgContents->SetColWidths(0, kIconColumnWidth);
    // The name column takes the width left over by the icon column, less 5 pixels.
    dgContents->SetColWidths(1, dgContents->Width() - kIconColumnWidth - 5);
    SetContentsRows();
    FillItemTree();
    OnShow = [this](TObject* s) { FormShow(s); };
}

TdlgItemGeneratorEdit::~TdlgItemGeneratorEdit() {
    // The nodes point into FRecords, so they are removed while the records still exist. The name
    // editor goes next, before the form destroys the controls it is bound to.
    tvItems->Items().Clear();
    FNameEdit.reset();
}

void TdlgItemGeneratorEdit::MakeControls() {
    SetName("dlgItemGeneratorEdit");
    SetCaption(u"Item Generator Editor");
    SetPosition(poMainFormCenter);
    SetBorderStyle(bsDialog);
    SetClientWidth(600);
    SetClientHeight(440);

    pcProperties = Put<TPageControl>(this, this, "pcProperties", 8, 8, 370, 380);
    auto page = [&](const char* name, const char16_t* caption) {
        TTabSheet* sheet = New<TTabSheet>(this, pcProperties, name);
        sheet->SetPageControl(pcProperties);
        sheet->SetCaption(caption);
        return sheet;
    };
    tsBasic = page("tsBasic", u"Basic");
    tsAdvanced = page("tsAdvanced", u"Advanced");
    tsComments = page("tsComments", u"Comments");

    lName = PutLabel(tsBasic, this, "lName", u"Name", 8, 12);
    eName = Put<TEdit>(tsBasic, this, "eName", 80, 8, 236, 21);
    bName = Put<TButton>(tsBasic, this, "bName", 320, 8, 25, 21);
    bName->SetCaption(u"...");
    lTag = PutLabel(tsBasic, this, "lTag", u"Tag", 8, 40);
    eTag = Put<TEdit>(tsBasic, this, "eTag", 80, 36, 265, 21);
    dgContents = Put<TDrawGrid>(tsBasic, this, "dgContents", 8, 66, 340, 276);
    dgContents->SetColCount(2);
    // Without fixed rows or columns, a grid row number is also an index into FContents, which
    // drawing and deleting rely on.
    dgContents->SetFixedCols(0);
    dgContents->SetFixedRows(0);
    dgContents->SetRowCount(1);
    // Default drawing is off, so dgContentsDrawCell has to paint everything in a cell, including
    // the background and the selection colour.
    dgContents->SetDefaultDrawing(false);
    dgContents->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    dgContents->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        dgContentsDrawCell(s, c, r, rect, st);
    };
    dgContents->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        dgContentsMouseDown(s, b, sh, x, y);
    };
    dgContents->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& accept) {
        dgContentsDragOver(s, src, x, y, st, accept);
    };
    dgContents->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { dgContentsDragDrop(s, src, x, y); };

    lResRef = PutLabel(tsAdvanced, this, "lResRef", u"Template ResRef", 8, 12);
    eResRef = Put<TEdit>(tsAdvanced, this, "eResRef", 120, 8, 225, 21);
    eResRef->OnChange = [this](TObject* s) { eResRefChange(s); };
    lValue = PutLabel(tsAdvanced, this, "lValue", u"Treasure Value", 8, 40);
    cbTreasureValue = Put<TComboBox>(tsAdvanced, this, "cbTreasureValue", 120, 36, 225, 21);
    cbTreasureValue->SetStyle(csDropDownList);
    cbScaleByLevel = Put<TCheckBox>(tsAdvanced, this, "cbScaleByLevel", 8, 68, 200, 17);
    cbScaleByLevel->SetCaption(u"Scale by Level");

    mComments = Put<TMemo>(tsComments, this, "mComments", 8, 8, 340, 334);
    mComments->Lines().Clear();

    Panel1 = Put<TPanel>(this, this, "Panel1", 386, 8, 206, 380);
    Panel1->SetCaption(u"");
    tvItems = Put<TTreeView>(Panel1, this, "tvItems", 4, 4, 198, 340);
    // The tree starts its drags by itself, while the grid starts them in dgContentsMouseDown.
    tvItems->SetDragMode(dmAutomatic);
    tvItems->SetReadOnly(true);
    tvItems->SetSortType(stText);
    tvItems->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        tvItemsMouseDown(s, b, sh, x, y);
    };
    mbNew = Put<TButton>(Panel1, this, "mbNew", 4, 350, 75, 25);
    mbNew->SetCaption(u"New");
    mbNew->OnClick = [this](TObject* s) { mbNewClick(s); };

    pmPalette = new TPopupMenu(this);
    pmPalette->SetName("pmPalette");
    auto addItem = [this](const char* name, const char16_t* caption) {
        auto* item = new TMenuItem(this);
        item->SetName(name);
        item->SetCaption(caption);
        pmPalette->Items()->Add(item);
        return item;
    };
    miEdit = addItem("miEdit", u"&Edit");
    miEdit->OnClick = [this](TObject* s) { miEditClick(s); };
    miEditCopy = addItem("miEditCopy", u"Edit &Copy");
    miDelete = addItem("miDelete", u"&Delete");
    miExport = addItem("miExport", u"E&xport");
    miImport = addItem("miImport", u"&Import");
    tvItems->SetPopupMenu(pmPalette);

    Panel2 = Put<TPanel>(this, this, "Panel2", 8, 394, 584, 40);
    Panel2->SetCaption(u"");
    imTrash = Put<TImage>(Panel2, this, "imTrash", 6, 4, 32, 32);
    DrawTrashPicture(imTrash);
    imTrash->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& accept) {
        imTrashDragOver(s, src, x, y, st, accept);
    };
    imTrash->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { imTrashDragDrop(s, src, x, y); };
    Button2 = Put<TButton>(Panel2, this, "Button2", 502, 8, 75, 25);
    Button2->SetCaption(u"Cancel");
    // Cancel closes the dialog through its modal result. The OK button has none, because bOkClick
    // closes the dialog only if saving succeeds.
    Button2->SetModalResult(mrCancel);
    Button2->SetCancel(true);
    bOk = Put<TButton>(Panel2, this, "bOk", 420, 8, 75, 25);
    bOk->SetCaption(u"Ok");
    bOk->OnClick = [this](TObject* s) { bOkClick(s); };
}

// Does two jobs. With loading set it records which blueprint to open and which name to show;
// otherwise it tests whether a name is free and takes it over in FResRef if so.
bool TdlgItemGeneratorEdit::CheckResRef(CResRef& resRef, bool loading) {
    if (loading) {
        FResRef = resRef;
        if (FNewBlueprint) {
            // For a new blueprint FResRef keeps the name of the source, which FormShow loads,
            // while FResRefText receives a unique name for the copy. If no unique name can be made
            // the call fails, with FResRef already set.
            CResRef unique;
            if (!g_pExoResMan || !g_pExoResMan->MakeUniqueResRef(resRef, kResTypeUtg, unique)) return false;
            FResRefText = NameText(unique);
        } else {
            FResRefText = NameText(resRef);
        }
        // A kResTypeUtg resource is preferred over a kResTypeBtg one of the same name. If neither
        // exists FResType keeps its earlier value.
        if (ExistsAs(FResRef, kResTypeUtg)) FResType = kResTypeUtg;
        else if (ExistsAs(FResRef, kResTypeBtg)) FResType = kResTypeBtg;
        return true;
    }
    FResType = kResTypeUtg;
    // A new blueprint must not share its name with either type, while an existing one is tested
    // against kResTypeUtg alone.
    const bool free = !ExistsAs(resRef, kResTypeUtg) && !(FNewBlueprint && ExistsAs(resRef, kResTypeBtg));
    if (free) {
        FResRef = resRef;
        return true;
    }
    // The name is taken, so the text goes back to that of FResRef, which has not changed.
    FResRefText = NameText(FResRef);
    return false;
}

// Fills the list from the STRREF column of the table. If the table does not load the list stays
// empty, and FValue carries the stored value through a save.
void TdlgItemGeneratorEdit::FillTreasureValues() {
    cbTreasureValue->Items().Clear();
    C2DA table{CResRef("TreasureScale")};
    if (!table.Load()) return;
    const int column = table.GetColumnIndex(CExoString("STRREF"));
    for (int row = 0; row < table.m_nNumRows; ++row) {
        int32_t strRef = -1;
        CExoString text;
        if (column >= 0 && table.GetInteger(row, column, strRef) && strRef >= 0)
            FetchEditorText(static_cast<uint32_t>(strRef), text);
        // One entry a row, so that an entry's index is its row.
        cbTreasureValue->Items().Add(ItemWide(text));
    }
}

// Copies the host's two item palettes into the tree. The copied nodes still point at the palettes'
// own data, so OwnNodeRecords has to follow before the nodes are used.
void TdlgItemGeneratorEdit::FillItemTree() {
    tvItems->Items().BeginUpdate();
    // Nodes go before records, because the old nodes point into FRecords.
    tvItems->Items().Clear();
    FRecords.clear();
    if (g_pItemDialogHost) {
        g_pItemDialogHost->CopyPaletteTree(kResTypeUti, false, tvItems);
        g_pItemDialogHost->CopyPaletteTree(kResTypeUti, true, tvItems);
    }
    OwnNodeRecords();
    tvItems->AlphaSort(true);
    for (TTreeNode* node = tvItems->Items().GetFirstNode(); node; node = node->getNextSibling()) node->Expand(false);
    tvItems->Items().EndUpdate();
}

// Replaces the data pointer of each copied node with a record of this dialog, so the tree does not
// depend on how long the palette keeps its own. GetNext reaches nodes at all depths; nodes without
// data stay null.
void TdlgItemGeneratorEdit::OwnNodeRecords() {
    for (TTreeNode* node = tvItems->Items().GetFirstNode(); node; node = node->GetNext()) {
        const auto* shared = static_cast<const PaletteData*>(node->Data());
        node->SetData(shared ? NewRecord(shared->ResourceType, shared->ResRef) : nullptr);
    }
}

// FRecords holds pointers to the records, so their addresses stay valid when the vector grows. A
// record lives until the tree is refilled or the dialog is destroyed, even if its node goes
// earlier.
PaletteData* TdlgItemGeneratorEdit::NewRecord(int32_t resourceType, const CResRef& resRef) {
    auto record = std::make_unique<PaletteData>();
    record->ResourceType = resourceType;
    record->ResRef = resRef;
    FRecords.push_back(std::move(record));
    return FRecords.back().get();
}

const PaletteData* TdlgItemGeneratorEdit::NodeRecord(const TTreeNode* node) {
    return node ? static_cast<const PaletteData*>(node->Data()) : nullptr;
}

void TdlgItemGeneratorEdit::FormShow(TObject*) {
    if (FViewOnly) return;
    FTemplate = std::make_unique<TKRItemGeneratorTemplate>();
    // Loads by FResRef and not by FResRefText, which for a new blueprint is a proposed name that
    // does not exist yet.
    FTemplate->Load(NameText(FResRef).Text(), -1);
    ObjectToForm(*FTemplate);
}

void TdlgItemGeneratorEdit::ObjectToForm(TKRItemGenerator& generator) {
    cbScaleByLevel->SetChecked(generator.Scale != 0);
    // The stored value is kept beside the list. If it is 9 and the list has 5 entries, nothing is
    // selected, and FormToObject writes the 9 back unless the user picks an entry.
    FValue = generator.Value;
    cbTreasureValue->SetItemIndex(FValue < cbTreasureValue->Items().Count() ? FValue : -1);
    FResRef = generator.TemplateResRef;
    // A new blueprint shows the free name proposed for it, not the one it was made from.
    if (!FNewBlueprint) FResRefText = NameText(FResRef);
    eResRef->SetText(ItemWide(FResRefText));
    // Empty resrefs are dropped here, so they also disappear from the blueprint when it is saved.
    FContents.clear();
    for (const CResRef& entry : generator.ResRefList)
        if (entry.GetLength() > 0) FContents.push_back(entry);
    SetContentsRows();
    FNameEdit->SetLocString(generator.LocName);
    // A new blueprint starts with its proposed resref as tag instead of the source's tag, and a
    // blueprint without a tag is offered its resref.
    if (FNewBlueprint || generator.Tag.IsEmpty()) eTag->SetText(ItemWide(FResRefText));
    else eTag->SetText(ItemWide(generator.Tag));
    mComments->SetText(ItemWide(generator.Comment));
}

// Copies the controls back into the generator. FResRef must already hold the final name, because
// it becomes the TemplateResRef.
void TdlgItemGeneratorEdit::FormToObject(TKRItemGenerator& generator) {
    generator.TemplateResRef = FResRef;
    generator.Scale = cbScaleByLevel->Checked() ? 1 : 0;
    const int index = cbTreasureValue->ItemIndex();
    generator.Value = index >= 0 ? static_cast<uint8_t>(index) : FValue;
    generator.ClearResRefs();
    generator.ResRefList = FContents;
    generator.Tag = Ansi(eTag->Text());
    generator.LocName = FNameEdit->LocString;
    generator.Comment = Ansi(mComments->Text());
}

void TdlgItemGeneratorEdit::eResRefChange(TObject* sender) {
    // In an existing blueprint the box is read-only, so its text needs no filtering.
    if (FNewBlueprint) FilterEditResRefText(sender);
}

// Saves the form as a blueprint file and returns whether the dialog may close. A new blueprint
// first has to pass the name check; view-only mode counts as success without writing anything.
bool TdlgItemGeneratorEdit::SaveTemplate() {
    if (FViewOnly) return true;
    const CExoString folder = WorkFolder();
    // The form is written into a fresh template, so a failed save leaves the loaded FTemplate
    // untouched.
    FSavedTemplate = std::make_unique<TKRItemGeneratorTemplate>();
    FResType = kResTypeUtg;
    CExoString name = FResRefText;
    if (FNewBlueprint) {
        name = Ansi(eResRef->Text());
        if (name.IsEmpty()) return false;
        CResRef checked(name);
        if (!CheckResRef(checked, false)) return false;
        // The name is read back from the resref, so that the box, the blueprint and the file all
        // carry the same spelling.
        name = NameText(checked);
        eResRef->SetText(ItemWide(name));
        FResRefText = name;
    }
    if (name.IsEmpty()) return false;
    // Set before FormToObject, which writes it into the blueprint.
    FResRef = CResRef(name);
    FormToObject(*FSavedTemplate);
    FSavedTemplate->SetResourceType(kResTypeUtg);
    // The extension is written as the resource system names it, so that a case-sensitive work
    // folder never holds the blueprint under two spellings.
    const CExoString path = folder + name + CExoString(".utg");
    // The conditions run from left to right, so no file is written without a folder or with a name
    // that is not normalised. All three failures give the same warning and keep the dialog open.
    if (folder.IsEmpty() || !IsNormalisedResRef(name) || !FSavedTemplate->SaveToFile(path.Text())) {
        WarnResourceFileProblem(this, FResRef, kResTypeUtg, true);
        return false;
    }
    // Lets the resource manager find the file just written, so that later lookups by name see it.
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    return true;
}

void TdlgItemGeneratorEdit::bOkClick(TObject*) {
    // Reset first, so that a failed save leaves the dialog open for another try.
    SetModalResult(mrNone);
    if (FViewOnly || SaveTemplate()) SetModalResult(mrOk);
}

// Must follow each change of FContents. The grid has one row more than the list, so an empty list
// still shows one row to drop on.
void TdlgItemGeneratorEdit::SetContentsRows() {
    dgContents->SetRowCount(static_cast<int>(FContents.size()) + 1);
    dgContents->Invalidate();
}

void TdlgItemGeneratorEdit::dgContentsDrawCell(TObject*, int column, int row, TRect rect, TGridDrawState state) {
    TCanvas& canvas = dgContents->Canvas();
    canvas.Brush().Color = (state & gdSelected) ? clHighlight : clWindow;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(rect);
    // The row after the last entry gets just its background. Its height goes back to the default
    // because an item may have stood there before a deletion, and it is set only when it differs,
    // so that painting does not keep changing the grid.
    if (row < 0 || row >= static_cast<int>(FContents.size())) {
        if (row >= 0 && dgContents->RowHeights(row) != dgContents->DefaultRowHeight())
            dgContents->SetRowHeights(row, dgContents->DefaultRowHeight());
        return;
    }
    // A blueprint that does not load draws as an empty item.
    TKRItemTemplate item;
    // The blueprint is read again for each cell painted; nothing is cached between the two
    // columns.
    item.Load(NameText(FContents[row]).Text(), -1);
    const CKRBaseItem* base = g_pBaseItemArray ? g_pBaseItemArray->GetBaseItem(item.BaseItem) : nullptr;
    // Without a base item the row is sized for a single slot.
    const int slotWidth = base ? base->InvSlotWidth : 1;
    const int slotHeight = base ? base->InvSlotHeight : 1;
    // Each slot is 32 pixels high, with 5 pixels above and below the icon: an item three slots
    // high gives 3 * 32 + 10 = 106.
    const int height = slotHeight * 32 + 10;
    if (dgContents->RowHeights(row) != height) dgContents->SetRowHeights(row, height);
    if (column == 1) {
        CExoString name;
        item.LocName.GetText(EditingLanguage, name);
        const UString text = ItemWide(name);
        canvas.Font().SetColor((state & gdSelected) ? clHighlightText : clWindowText);
        // A clear brush keeps the text from painting a box of its own over the cell's background.
        canvas.Brush().Style = bsClear;
        canvas.TextOut(rect.Left + 5, rect.Top + (rect.Bottom - rect.Top - canvas.TextHeight(text)) / 2, text);
        return;
    }
    TBitmap icon;
    // Centred by half the icon's width, which is 16 pixels a slot: an item two slots wide is 64
    // pixels and starts 32 left of the middle. If no icon can be composed, the cell keeps just its
    // background.
    if (ComposeItemIcon(item, &icon, 'm'))
        canvas.Draw(rect.Left + (rect.Right - rect.Left) / 2 - slotWidth * 16, rect.Top + 5, icon);
}

void TdlgItemGeneratorEdit::dgContentsMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    int column = 0, row = 0;
    if (!dgContents->MouseToCell(x, y, column, row)) return;
    // The row is selected before the drag starts, because the trash erases whichever row is
    // selected at the drop.
    dgContents->SetRow(row);
    // Passing false lets the drag begin once the mouse has moved, so a plain click just selects
    // the row.
    if (button == mbLeft) dgContents->BeginDrag(false);
}

void TdlgItemGeneratorEdit::dgContentsDragOver(TObject*, TObject* source, int, int, TDragState, bool& accept) {
    // Nodes without a record have no resref to add, so a drag of one is refused.
    accept = source == tvItems && NodeRecord(tvItems->Selected()) != nullptr;
}

void TdlgItemGeneratorEdit::dgContentsDragDrop(TObject*, TObject* source, int, int) {
    const PaletteData* record = source == tvItems ? NodeRecord(tvItems->Selected()) : nullptr;
    if (!record) return;
    // Appended without looking for duplicates, so the same item may be listed several times.
    FContents.push_back(record->ResRef);
    // The new entry takes the empty row, which is selected; a new empty row follows.
    dgContents->SetRow(static_cast<int>(FContents.size()) - 1);
    SetContentsRows();
}

void TdlgItemGeneratorEdit::imTrashDragOver(TObject*, TObject* source, int, int, TDragState, bool& accept) {
    // Accepts whatever does not come from the item tree, which leaves the palette's items out of
    // reach of the trash.
    accept = source != tvItems;
}

void TdlgItemGeneratorEdit::imTrashDragDrop(TObject*, TObject* source, int, int) {
    if (source == tvItems) return;
    const int row = dgContents->Row();
    // The empty last row can be selected and dragged too, but it has no entry to erase.
    if (row < 0 || row >= static_cast<int>(FContents.size())) return;
    FContents.erase(FContents.begin() + row);
    SetContentsRows();
}

void TdlgItemGeneratorEdit::tvItemsMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    if (button != mbRight) return;
    // Cleared first, so that a right click on empty space leaves nothing selected and the menu
    // does not act on an earlier node.
    tvItems->SetSelected(nullptr);
    if (TTreeNode* node = tvItems->GetNodeAt(x, y)) tvItems->SetSelected(node);
}

void TdlgItemGeneratorEdit::miEditClick(TObject* sender) {
    const auto* item = dynamic_cast<TMenuItem*>(sender);
    const bool copy = item && item->Caption() == u"Edit &Copy";
    TTreeNode* node = tvItems->Selected();
    const PaletteData* record = NodeRecord(node);
    if (record && !(record->ResRef == FResRef)) EditTemplate(node, copy);
}

// Opens the item editor on the node's blueprint. What to load and where to save are set before
// ShowModal.
void TdlgItemGeneratorEdit::EditTemplate(TTreeNode* node, bool copy) {
    const PaletteData* record = NodeRecord(node);
    if (!record) return;
    void* context = g_pItemDialogHost ? g_pItemDialogHost->ViewerRenderContext() : nullptr;
    auto* editor = new TdlgItemEdit(this, nullptr, context, copy);
    editor->SetInstanceMode(false);
    editor->SetResType(record->ResourceType);
    // A local copy, because CheckResRef takes a reference that is not const and the record must
    // keep its name.
    CResRef name = record->ResRef;
    editor->CheckResRef(name, true);
    editor->SetFolder(WorkFolder());
    // The position is remembered instead of the node, since a node pointer would dangle if the
    // tree were rebuilt while the editor was open.
    const int position = node->AbsoluteIndex();
    if (editor->ShowModal() == mrOk)
        if (TTreeNode* again = tvItems->Items().Item(position)) tvItems->SetSelected(again);
    // The idle handler and the viewer's render context, which the editor was given, are handed
    // back before the editor is deleted.
    RestoreOwnerIdleHandler(Owner());
    if (g_pItemDialogHost) g_pItemDialogHost->MakeViewerContextCurrent();
    delete editor;
}

// Lets the user choose a base item, opens the item editor on a new item of that kind and, after
// OK, adds it to the tree. Cancelling in either dialog adds nothing.
void TdlgItemGeneratorEdit::mbNewClick(TObject*) {
    auto* chooser = new TdlgChooser(this);
    chooser->FillFrom2DA("baseitems", "name");
    // Stays null if the chooser is cancelled; the context is then left alone, and the delete at
    // the end does nothing.
    TdlgItemEdit* editor = nullptr;
    if (chooser->ShowModal() == mrOk) {
        void* context = g_pItemDialogHost ? g_pItemDialogHost->ViewerRenderContext() : nullptr;
        editor = new TdlgItemEdit(this, nullptr, context, true);
        editor->SetInstanceMode(false);
        editor->SetFolder(WorkFolder());
        editor->InitNewItem(chooser->FChosenRow);
        if (editor->ShowModal() == mrOk) {
            CExoString caption;
            editor->LocalizedName().GetText(EditingLanguage, caption);
            // An item without a name in the editing language is listed by its resref, so that the
            // node is not blank.
            if (caption.IsEmpty()) caption = NameText(editor->ResRef());
            tvItems->Items().BeginUpdate();
            // The node gets a record of its own like the copied ones, so the new item can be
            // dragged into the contents or edited at once.
            TTreeNode* added =
                tvItems->Items().AddObject(nullptr, ItemWide(caption), NewRecord(kResTypeUti, editor->ResRef()));
            // The new node stands at the top level, so sorting that level is enough.
            tvItems->AlphaSort(false);
            tvItems->Items().EndUpdate();
            tvItems->SetSelected(added);
        }
    }
    RestoreOwnerIdleHandler(Owner());
    if (editor && g_pItemDialogHost) g_pItemDialogHost->MakeViewerContextCurrent();
    delete editor;
    delete chooser;
}
