// "Select Type": lists the rows of one 2DA table by the talk-table texts of one column and
// returns the row picked. Also embedded in other forms, where only its tree shows and the host
// hooks the tree's events.
#pragma once
#include <cstdint>

#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

class TdlgChooser : public plat::ui::TForm {
    PLAT_CLASS(TdlgChooser, plat::ui::TForm)
public:
    explicit TdlgChooser(plat::rtl::TComponent* owner);

    // Set: no buttons, no border, the tree fills the form. Clear: nothing changes.
    void SetEmbedded(bool embedded);
    // Adds one node per row whose integer in the column is present and not 0 and whose text is
    // found, then keeps the tree sorted by text. Table and column names ignore case.
    void FillFrom2DA(const char* table, const char* column);

    void tvDisplayClick(plat::rtl::TObject* sender);
    void m_bOkClick(plat::rtl::TObject* sender);

    plat::ui::TTreeView* tvDisplay;
    plat::ui::TButton *m_bOk, *m_bCancel;

    int32_t FChosenRow = 0;  // the row of the node chosen with OK
};
