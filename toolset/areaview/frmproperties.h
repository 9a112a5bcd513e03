// The plain base of the module and area property dialogs: a dialog form centred on the main
// window with OK and Cancel. Property dialogs derive from it and keep its layout.
#pragma once

#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TfrmProperties : public plat::ui::TForm {
    PLAT_CLASS(TfrmProperties, plat::ui::TForm)
public:
    explicit TfrmProperties(plat::rtl::TComponent* owner);

    plat::ui::TButton* m_bCancel;
    plat::ui::TButton* m_bOK;
};
