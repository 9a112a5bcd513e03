// "Tile Properties": the colours of the two main lights and two source lights of the selected
// placed tiles and whether each of their three animation loops runs. Only what the tiles' models
// have is offered; each control shows the value of the first tile that supports it, and OK
// writes the dialog's values into every tile of the list.
#pragma once
#include <cstdint>
#include <vector>

#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TAreaTile;

class TdlgTileProperties : public plat::ui::TForm {
    PLAT_CLASS(TdlgTileProperties, plat::ui::TForm)
public:
    // `tiles` is the caller's selection, not owned; it must outlive the dialog.
    TdlgTileProperties(plat::rtl::TComponent* owner, std::vector<TAreaTile*>* tiles);

    void FormShow(plat::rtl::TObject* sender);
    void bOKClick(plat::rtl::TObject* sender);
    void bCancelClick(plat::rtl::TObject* sender);
    void bDefaultsClick(plat::rtl::TObject* sender);
    void pMainLight1Click(plat::rtl::TObject* sender);
    void pMainLight2Click(plat::rtl::TObject* sender);
    void pSourceLight1Click(plat::rtl::TObject* sender);
    void pSourceLight2Click(plat::rtl::TObject* sender);
    void pCustomColor1Click(plat::rtl::TObject* sender);
    void pCustomColor2Click(plat::rtl::TObject* sender);

    // The swatch of a source-light value, and the value of a source-light swatch (the 16
    // swatches of the left half).
    static int SourceLightSwatch(uint32_t value) { return static_cast<int>((value / 4) * 8 + value % 4); }
    static uint32_t SourceLightValue(int swatch) { return static_cast<uint32_t>((swatch / 4) * 2 + swatch % 4); }

    plat::ui::TPanel* pProperties;
    plat::ui::TLabel *lMainLight1, *lMainLight2, *lSourceLight1, *lSourceLight2, *lCustomColor1, *lCustomColor2;
    plat::ui::TCheckBox *xbAnimLoop1, *xbAnimLoop2, *xbAnimLoop3;
    plat::ui::TPanel *pMainLight1, *pMainLight2, *pSourceLight1, *pSourceLight2, *pCustomColor1, *pCustomColor2;
    plat::ui::TButton *bOK, *bCancel, *bDefaults;

    // The colour indices the panels show; written into the tiles by OK.
    uint32_t m_nMainLight1 = 0, m_nMainLight2 = 0;
    uint32_t m_nCustomColor1 = 0, m_nCustomColor2 = 0;
    uint32_t m_nSourceLight1 = 0, m_nSourceLight2 = 0;

private:
    void Localize();
    void ResetControls();
    void LoadFromTiles();
    void LoadFromTile(TAreaTile* tile);
    void ApplyToTile(TAreaTile* tile) const;
    // Shows the swatch dialog in `mode` on the value's swatch; on OK paints the panel and
    // stores the chosen value.
    void PickColor(plat::ui::TPanel* panel, int mode, uint32_t& value);

    std::vector<TAreaTile*>* tiles_;  // not owned
};
