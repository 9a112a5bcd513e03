// "Random Item Generator Chooser": assigns random item generator blueprints, by resref, to the
// random list of an inventory container. The palette tree lists the main window's generator
// palettes; OK writes the assigned list into the container. The form is not localised.
#pragma once
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "plat/ui/forms.h"
#include "plat/ui/grids.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/treeview.h"

struct PaletteData;
class TKRContainer;

class TdlgGeneratorChooser : public plat::ui::TForm {
    PLAT_CLASS(TdlgGeneratorChooser, plat::ui::TForm)
public:
    static constexpr uint16_t kResTypeUtg = 2055;

    explicit TdlgGeneratorChooser(plat::rtl::TComponent* owner);
    // The container is not owned; its random list is read now and written on OK.
    TdlgGeneratorChooser(plat::rtl::TComponent* owner, TKRContainer* container);
    ~TdlgGeneratorChooser() override;

    // Published handlers.
    void bAssignClick(plat::rtl::TObject* sender);
    void bRemoveClick(plat::rtl::TObject* sender);
    void bRemoveAllClick(plat::rtl::TObject* sender);
    void bOkClick(plat::rtl::TObject* sender);

    const std::vector<CResRef>& Assigned() const { return FAssigned; }

    plat::ui::TGroupBox *gbPalette, *gbAssigned;
    plat::ui::TTreeView* tvGeneratorPalette;
    plat::ui::TStringGrid* sgAssigned;
    plat::ui::TButton *bAssign, *bRemove, *bRemoveAll, *bOk, *bCancel;

private:
    void MakeControls();
    void FillPaletteTree();
    // Rows: the header, one a resref, then an empty one.
    void DrawGrid();

    std::vector<CResRef> FAssigned;
    TKRContainer* FContainer = nullptr;                  // not owned
    std::vector<std::unique_ptr<PaletteData>> FRecords;  // the data of the palette tree's nodes
};
