// A dialog with one control of each basic kind, for layout checks and for
// looking at the layer's forms as real windows.
#pragma once
#include "plat/ui/bars.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/glhost.h"
#include "plat/ui/grids.h"
#include "plat/ui/listview.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

namespace plat::testkit {

class TfrmSample : public ui::TForm {
    PLAT_CLASS(TfrmSample, ui::TForm)
public:
    explicit TfrmSample(ui::TComponent* owner);
    ui::TLabel *lName, *lKind, *lCount, *lNote;
    ui::TEdit *eName, *eCount;
    ui::TComboBox* cbKind;
    ui::TUpDown* udCount;
    ui::TButton* bBrowse;
    ui::TCheckBox* xbEnabled;
    ui::TPageControl* pcMain;
    ui::TTabSheet *tsGeneral, *tsList;
    ui::TGroupBox* gbMode;
    ui::TRadioButton *rbFast, *rbSafe;
    ui::TListBox* lbItems;
    ui::TProgressBar* pbProgress;
    ui::TPanel* pButtons;
    ui::TButton *bOK, *bCancel, *bHelp;
};

// A window with one control of each kind of the richer controls around an
// embedded sample dialog's worth of basic ones.
class TfrmGallery : public ui::TForm {
    PLAT_CLASS(TfrmGallery, ui::TForm)
public:
    explicit TfrmGallery(ui::TComponent* owner);
    ui::TToolBar* tbMain;
    ui::TToolButton *tbNew, *tbOpen, *tbSep, *tbPaint, *tbSelect;
    ui::TStatusBar* sbMain;
    ui::TTreeView* tvAreas;
    ui::TPanel* pRight;
    ui::TListView* lvObjects;
    ui::TStringGrid* sgTable;
    ui::TPanel* pBottom;
    ui::TPaintBox* pbSwatch;
    ui::TGLHost* glView;
    ui::TEdit* eFilter;
    ui::TComboBox* cbKind;
    ui::TCheckBox* xbShowAll;
    ui::TButton* bApply;
};

}  // namespace plat::testkit
