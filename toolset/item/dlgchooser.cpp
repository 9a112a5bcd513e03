/*
 * Shows the texts of one 2DA column as a tree and hands back the table row of the picked node in
 * FChosenRow. The constructor builds the controls, FillFrom2DA then adds the nodes, and selecting
 * one enables OK. OK and a double click share m_bOkClick, which stores the row before it closes
 * the form with mrOk. Read FChosenRow only after mrOk, because a cancelled form leaves it as it
 * was.
 */
#include "item/dlgchooser.h"

#include "exobase/c2da.h"
#include "exobase/tlktable.h"
#include "item/itemtexts.h"
#include "plat/rtl/sysutils.h"
#include "services/localize.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// Tag 1 the dialog, 2 OK, 3 Cancel.
constexpr LocalizationEntry kChooserLocalization[] = {
    {-1, -1, -1}, {7751, -1, -1}, {5197, 7205, 7206}, {67, 7207, 7208}};

}  // namespace

TdlgChooser::TdlgChooser(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgChooser");
    SetCaption(u"Select Type");
    SetTag(1);
    SetPosition(poMainFormCenter);
    SetClientWidth(281);
    SetClientHeight(383);
    tvDisplay = New<TTreeView>(this, this, "tvDisplay");
    tvDisplay->SetTag(0);
    tvDisplay->SetBounds(8, 8, 265, 334);
    tvDisplay->SetAnchors(akLeft | akTop | akRight | akBottom);
    tvDisplay->SetReadOnly(true);
    tvDisplay->OnClick = [this](TObject* s) { tvDisplayClick(s); };
    tvDisplay->OnChange = [this](TObject* s, TTreeNode*) { tvDisplayClick(s); };
    tvDisplay->OnDblClick = [this](TObject* s) { m_bOkClick(s); };
    m_bOk = New<TButton>(this, this, "m_bOk");
    m_bOk->SetTag(2);
    m_bOk->SetCaption(u"OK");
    m_bOk->SetBounds(117, 350, 75, 25);
    m_bOk->SetAnchors(akRight | akBottom);
    m_bOk->SetDefault(true);
    m_bOk->OnClick = [this](TObject* s) { m_bOkClick(s); };
    m_bCancel = New<TButton>(this, this, "m_bCancel");
    m_bCancel->SetTag(3);
    m_bCancel->SetCaption(u"Cancel");
    m_bCancel->SetBounds(198, 350, 75, 25);
    m_bCancel->SetAnchors(akRight | akBottom);
    m_bCancel->SetModalResult(mrCancel);
    // Has to follow the SetTag calls, because the tag is the index into the table: tag 2 picks
    // {5197, 7205, 7206} for OK.
    LocalizeControls(this, kChooserLocalization);
    SetBorderStyle(bsSizeable);
    m_bOk->SetEnabled(false);
}

void TdlgChooser::SetEmbedded(bool embedded) {
    if (!embedded) return;
    m_bOk->SetVisible(false);
    m_bCancel->SetVisible(false);
    tvDisplay->SetAlign(alClient);
    SetBorderStyle(bsNone);
}

// A table that does not load or lacks the column leaves the tree as it was.
void TdlgChooser::FillFrom2DA(const char* table, const char* column) {
    C2DA rows{CResRef(table)};
    if (!rows.Load()) return;
    const int columnIndex = rows.GetColumnIndex(CExoString(column));
    if (columnIndex < 0) return;
    tvDisplay->Items().BeginUpdate();
    for (int row = 0; row < rows.m_nNumRows; ++row) {
        int32_t strRef = 0;
        if (!rows.GetInteger(row, columnIndex, strRef) || strRef == 0) continue;
        CExoString text;
        if (!FetchEditorText(static_cast<uint32_t>(strRef), text)) continue;
        TTreeNode* node = tvDisplay->Items().Add(nullptr, ItemWide(text));
        // The state index carries the table row, since skipped rows and sorting change a node's
        // position: if row 0 has no text, row 1 may come first but is still returned as 1.
        node->SetStateIndex(row);
    }
    tvDisplay->Items().EndUpdate();
    tvDisplay->AlphaSort(false);
}

void TdlgChooser::tvDisplayClick(TObject*) { m_bOk->SetEnabled(tvDisplay->Selected() != nullptr); }

void TdlgChooser::m_bOkClick(TObject*) {
    TTreeNode* node = tvDisplay->Selected();
    if (!node) return;
    FChosenRow = node->StateIndex();
    SetModalResult(mrOk);
}
