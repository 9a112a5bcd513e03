// The colour swatch dialog: up to 32 swatches coloured from a rule table's TOOLSETRED,
// TOOLSETGREEN and TOOLSETBLUE columns; returns the chosen swatch's index and colour.
#pragma once
#include <array>

#include "plat/ui/actnlist.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TdlgColorSelection : public plat::ui::TForm {
    PLAT_CLASS(TdlgColorSelection, plat::ui::TForm)
public:
    static constexpr int kSwatchCount = 32;
    enum Mode { kMainLightColors = 0, kSourceLightColors = 1, kTileColors = 2 };

    explicit TdlgColorSelection(plat::rtl::TComponent* owner);

    // 0: the 32 main-light colours of "lightcolor"; 1: its 16 source-light colours (the even
    // rows, left half only); 2: the colours of "tilecolor". Any other mode does nothing.
    void SetMode(int mode);
    // Selects swatch n (0..31) as a click on it would; any other n does nothing.
    void SelectIndex(int n);
    // False when `out` is null or nothing is selected.
    bool GetIndex(int* out) const;
    bool GetColor(plat::ui::TColor* out) const;

    void actHitPanelExecute(plat::rtl::TObject* sender);
    void actDblHitPanelExecute(plat::rtl::TObject* sender);

    plat::ui::TPanel *MainPanel, *pExtra, *BottomPanel;
    plat::ui::TButton *OKButton, *CancelButton;
    std::array<plat::ui::TPanel*, kSwatchCount> Panels{};  // Panel0 .. Panel31
    plat::ui::TShape *SelectLeftShape, *SelectRightShape;
    plat::ui::TActionList* alMain;
    plat::ui::TAction *actHitPanel, *actDblHitPanel;

private:
    void FillSwatches(const char* tableName);
    // The swatch's index, or -1 when the control is not one of the swatches.
    int SwatchIndexOf(const plat::rtl::TObject* control) const;

    int selectedIndex_ = -1;
    plat::ui::TColor selectedColor_ = 0;
    bool halfMode_ = false;
};
