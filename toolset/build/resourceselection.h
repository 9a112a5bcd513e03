// A chooser of one blueprint from copies of the main window's standard and
// custom palette trees of a blueprint type.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "plat/ui/bars.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/imglist.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

class TdlgResourceSelection : public plat::ui::TForm {
    PLAT_CLASS(TdlgResourceSelection, plat::ui::TForm)
public:
    explicit TdlgResourceSelection(plat::rtl::TComponent* owner);

    // Fills both trees with the palettes of the type; a type without palettes leaves
    // them empty and shownType 0xFFFF.
    void ShowObjectType(uint16_t type, bool hideToolbar);
    // Types without a button are ignored.
    void EnableObjectType(uint16_t type, bool enabled);
    void DisableAllTypes();
    // The resref of the active tree's selected blueprint, its case kept; "" otherwise.
    CExoString GetSelected() const;
    uint16_t GetSelectedType() const { return shownType; }

    void tbObjectClick(plat::rtl::TObject* sender);
    void tvChange(plat::rtl::TObject* sender, plat::ui::TTreeNode* node);
    void tvDblClick(plat::rtl::TObject* sender);

    plat::ui::TPanel *pTop, *pBottom;
    plat::ui::TToolBar* tbPaletteSwitcher;
    plat::ui::TToolButton *tbCreatures, *tbDoors, *tbEncounters, *tbItems, *tbStores, *tbPlaceables, *tbSounds,
        *tbTriggers, *tbWaypoints;
    plat::ui::TImageList* ilPalette;
    plat::ui::TPageControl* pcMain;
    plat::ui::TTabSheet *tsStandard, *tsCustom;
    plat::ui::TTreeView *tvStandard, *tvCustom;
    plat::ui::TButton *bOk, *bCancel;
    uint16_t shownType = 0xFFFF;

    plat::ui::TTreeView* ActiveTree() const;

private:
    // The blueprint resref a node carries, or null for a category node.
    static const struct PaletteData* BlueprintOf(const plat::ui::TTreeNode* node);
    plat::ui::TToolButton* ButtonOfType(uint16_t type) const;
    void UpdateOk();
};
