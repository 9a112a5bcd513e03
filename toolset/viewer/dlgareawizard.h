// The Area Wizard: a name and a tileset, a size in tiles, and two finish options; on Finish the
// caller takes a new area built from the entries. The decisions are the form model's.
#pragma once
#include <memory>
#include <vector>

#include "dialogs/dlgwizard.h"
#include "exobase/exostring.h"
#include "services/localize.h"
#include "viewer/areawizardmodel.h"

class TArea;
class TKRTLocEdit;
namespace plat::rtl {
class TStrings;
class TStringList;
}  // namespace plat::rtl

class TdlgAreaWizard : public TdlgWizard {
    PLAT_CLASS(TdlgAreaWizard, TdlgWizard)
public:
    using TObject = plat::rtl::TObject;

    explicit TdlgAreaWizard(plat::rtl::TComponent* owner);
    ~TdlgAreaWizard() override;

    void Localize() override;

    // The names of the module's areas, not owned; only the default name reads them. Call
    // before the form is shown.
    void SetAreaNames(const plat::rtl::TStrings* names) { AreaNames = names; }
    // A new area the caller owns, its display name and its tileset resref; without a selected
    // tileset the area is null, the name empty and the resref empty.
    void CreateArea(TArea*& area, CExoString& name, CResRef& tileSet);
    bool GetLaunchProperties() const { return Model.GetLaunchProperties(); }
    bool GetOpenArea() const { return Model.GetOpenArea(); }

    // The controls refilled on every show: default name, tilesets, size and presets.
    void FillControls();

    // Published handlers.
    void FormShow(TObject* sender);
    void tsNameAndTilesetShow(TObject* sender);
    void eNameChange(TObject* sender);
    void lbTileSetsClick(TObject* sender);
    void lbTileSetsDblClick(TObject* sender);
    void lbSizeClick(TObject* sender);
    void lbSizeDblClick(TObject* sender);
    void eLengthWidthEnter(TObject* sender);
    void eLengthWidthExit(TObject* sender);

    plat::ui::TTabSheet *tsNameAndTileSet, *tsSize, *tsFinish;
    plat::ui::TLabel *lTitleNameAndTileset, *lDescriptionNameAndTileSet, *lName, *lTileSet;
    plat::ui::TEdit* eName;
    plat::ui::TListBox* lbTileSets;
    plat::ui::TLabel *lTitleSize, *lDescriptionSize, *lHeight, *lWidth;
    plat::ui::TEdit *eHeight, *eWidth;
    plat::ui::TUpDown *udHeight, *udWidth;
    plat::ui::TPaintBox* pbIllustration;
    plat::ui::TListBox* lbSize;
    plat::ui::TLabel *lTitleFinish, *lDescriptionFinish;
    plat::ui::TCheckBox *xbLaunchAreaDialog, *xbOpenNewArea;

    TAreaWizardModel Model;

protected:
    void SetupPages() override;

private:
    void PaintIllustration();

    std::vector<LocalizationEntry> table_;
    std::unique_ptr<plat::rtl::TStringList> TileSetResRefs;  // parallel to lbTileSets
    const plat::rtl::TStrings* AreaNames = nullptr;          // not owned; may be null
    std::unique_ptr<TKRTLocEdit> NameBinding;
    int32_t RememberedSide = 0;
};
