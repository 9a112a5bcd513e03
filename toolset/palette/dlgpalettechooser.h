// "Select Category": the modal chooser of a blueprint's palette category, filled once with the
// categories of the kind's custom palette as the module shows it (its saved palette, else the
// game's default one). The caller sets ChosenId before showing it and reads it after OK; 255
// means none.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "palette/paletteloader.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

class TdlgPaletteChooser : public plat::ui::TForm {
    PLAT_CLASS(TdlgPaletteChooser, plat::ui::TForm)
public:
    explicit TdlgPaletteChooser(plat::rtl::TComponent* owner);
    ~TdlgPaletteChooser() override;

    // Once per dialog: the palette of the index (a custom index 10..18), empty categories pruned.
    void LoadPalette(int32_t index);
    void ClearSelection();
    // The caption of the category: the shown palette's, else the game's default custom or
    // standard palette's of the kind (a game blueprint is filed there); texts 67426 for 255 and
    // 67427 for an id none of them has.
    CExoString GetCategoryName(uint8_t id) const;
    // The selected leaf's id becomes ChosenId, unless it has none.
    void StoreChoice();

    void tvPaletteClick(plat::rtl::TObject* sender);
    void tvPaletteDblClick(plat::rtl::TObject* sender);
    void bOkClick(plat::rtl::TObject* sender);

    plat::ui::TTreeView* tvPalette;
    plat::ui::TButton *bOk, *bCancel;

    PaletteCategoryList Categories;
    std::unique_ptr<TKRPaletteLoader> Loader;  // made by LoadPalette
    uint8_t ChosenId = kNoCategory;

private:
    // The kind's other palettes that name categories, read on the first id the shown one lacks.
    struct OtherPalette {
        plat::ui::TTreeView* Tree = nullptr;  // hidden, owned by the form
        PaletteCategoryList Categories;
        TKRPaletteLoader Loader;
    };
    void LoadOtherPalettes() const;
    int32_t paletteIndex_ = 0;
    mutable std::vector<std::unique_ptr<OtherPalette>> others_;
    mutable bool othersLoaded_ = false;
};
