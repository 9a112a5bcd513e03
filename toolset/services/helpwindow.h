// The context-help window: one talk-table text in an always-on-top, sizeable
// window whose bounds live in the settings across re-creation and sessions.
#pragma once
#include <cstdint>

#include "plat/ui/forms.h"

namespace plat::ui { class TPanel; class TToolBar; class TMemo; class TButton; }

class TfrmHelp : public plat::ui::TForm {
    PLAT_CLASS(TfrmHelp, plat::ui::TForm)
public:
    // Takes its bounds from the settings' help-window bounds.
    explicit TfrmHelp(plat::rtl::TComponent* owner);
    // Stores its bounds back into the settings.
    ~TfrmHelp() override;
    // Shows the StrRef's text, carriage returns removed.
    void ShowHelp(int32_t strRef);
    int32_t GetHelpStrRef() const { return helpStrRef_; }
    // Hides the window; it is not destroyed.
    void bCloseClick(plat::rtl::TObject* sender);

    plat::ui::TPanel* pHelp;
    plat::ui::TToolBar* tbHelp;
    plat::ui::TMemo* mHelp;
    plat::ui::TPanel* pControl;
    plat::ui::TButton* bClose;

private:
    int32_t helpStrRef_ = -1;
};

// The program's help window, created through the application object on the
// first help request; null until then and after it is destroyed.
extern TfrmHelp* frmHelp;

// Replaces an existing help window with a new one showing the same text and
// as visible as before (the bounds pass through the settings); nothing
// without a window.
void RecreateHelpWindow();
