// "Select Category": the modal chooser of a blueprint's palette category, filled once with the
// categories of a kind's default custom palette. The caller sets ChosenId before showing it and
// reads it after OK; 255 means none.
#pragma once
#include <cstdint>
#include <memory>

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
    // The caption of the category; texts 67426 for 255 and 67427 for an id the palette lacks.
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
};
