// The warning dialog with its "Never warn again" box.
#pragma once
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TdlgWarning : public plat::ui::TForm {
    PLAT_CLASS(TdlgWarning, plat::ui::TForm)
public:
    explicit TdlgWarning(plat::rtl::TComponent* owner);
    void FormShow(plat::rtl::TObject* sender);

    plat::ui::TLabel* lWarning;
    plat::ui::TCheckBox* xbNoDisplay;
    plat::ui::TButton *bYes, *bNo, *bOk;
};
