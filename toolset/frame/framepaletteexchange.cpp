// The palette pane's export of one blueprint and its import into the custom palettes, through
// the main window's export and import file dialogs.
#include "frame/framainpalette.h"
#include "frame/frame.h"
#include "exchange/moduleexchange.h"

using namespace plat::ui;

void TfraMainPalette::miExportClick(plat::rtl::TObject*) {
    if (frmFrame == nullptr) return;
    TTreeView* tree = GetActiveTreeView();
    TTreeNode* node = tree != nullptr ? tree->Selected() : nullptr;
    const PaletteData* data = node != nullptr ? NodeData(node) : nullptr;
    if (data == nullptr || data->ResRef.IsEmpty()) return;
    ExportSingleResource(data->ResRef, static_cast<uint16_t>(data->ResourceType), frmFrame->dlgSaveExport, frmFrame);
}

bool TfraMainPalette::ImportIntoCustomPalette() {
    if (frmFrame == nullptr) return false;
    TTreeView* tree = GetActiveTreeView();
    uint16_t type = 0;
    if (tree != nullptr && IsCustomTree(tree))
        if (const PaletteKind* kind = PaletteKindOfIndex(IndexOfTree(tree))) type = kind->ResourceType;
    if (!ImportResourceFile(type, frmFrame->dlgOpenImport, frmFrame)) return false;
    ReloadAll();
    return true;
}
