// A dialog with one control of each basic kind, for layout checks and for
// looking at the layer's forms as real windows.
#pragma once
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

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

}  // namespace plat::testkit
