// "Placeable Properties": the dialog of a placeable blueprint, of a placed placeable, or of the
// values a caller makes a blueprint of itself. Beside the pages of the situated dialog it offers
// the appearance from the "placeables" table with its 3-D preview, the treasure model of the
// "bodybag" table, Useable, Inventory and Static, the inventory editor, the palette category and
// the copy into the placed placeables of the open area. OK writes a placed placeable back, or
// saves a blueprint as a UTP file into the module's work folder (only when the write flag is
// set; a caller that clears it reads the values back itself).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "dialogs/dlgsituated.h"

class TGITFile;
class TKRContainer;
class TKRItemInstance;
class TKRPlaceable;
class TKRPlaceableInstance;
class TKRPlaceableTemplate;

class TdlgPlaceableEdit : public TdlgSituatedEdit {
    PLAT_CLASS(TdlgPlaceableEdit, TdlgSituatedEdit)
public:
    static constexpr uint16_t kPlaceableType = 2044;
    static constexpr int32_t kPlaceablePalette = 17;

    // `containerForm` 0 holds items as blueprint resrefs, 1 as placed items. A placed placeable
    // selects instance mode; otherwise the resref names the blueprint, empty for a new one.
    TdlgPlaceableEdit(plat::rtl::TComponent* owner, int32_t containerForm, bool copyMode,
                      TKRPlaceableInstance* instance, CResRef resRef, plat::gl::Context* shareContext);
    ~TdlgPlaceableEdit() override;

    // Keeps the area's instance file for the instance update and lists its placed placeables.
    void SetInstances(TGITFile* areaInstanceFile, const std::vector<TKRPlaceableInstance*>& placed);
    void SetContainerForm(int32_t form) { ContainerForm = form; }
    void SetPaletteCategoryFromTemplate(const TKRPlaceableTemplate& blueprint);
    // Nothing happens for a null placeable.
    void PlaceableToControls(TKRPlaceable* placeable);
    void ControlsToPlaceable(TKRPlaceable* placeable);
    bool ValidateProperties() override { return true; }
    void RefreshScriptLists(plat::rtl::TStrings& names) override { TdlgSituatedEdit::RefreshScriptLists(names); }
    using TdlgSituatedEdit::BuildPreview;
    // The preview of that "placeables" row.
    void BuildPreview(int appearanceRow);
    void ResetToDefaults();
    // Writes the blueprint into the work folder; `cancelled` tells a refusal of the designer's.
    bool SaveBlueprint(TKRPlaceableTemplate& blueprint, bool& cancelled);
    void AddPlaceable(TKRPlaceable* placeable);
    // The row of the selected appearance, or of the selected treasure model; -1 for none.
    int SelectedAppearance() const;
    int SelectedTreasure() const;
    // The placeable the dialog edits: the placed one or the working blueprint.
    TKRPlaceable* EditedPlaceable() const;

    // Enabling rules.
    void ApplyUseableRule();
    void ApplyInventoryRule();

    // Handlers.
    // Replaces the base's: the preview of the selected appearance.
    void FormShow(plat::rtl::TObject* sender);
    void bOKClick(plat::rtl::TObject* sender);
    void bDefaultsClick(plat::rtl::TObject* sender);
    void bInventoryClick(plat::rtl::TObject* sender);
    void xbUseableClick(plat::rtl::TObject* sender);
    void xbInventoryClick(plat::rtl::TObject* sender);
    void xbStaticClick(plat::rtl::TObject* sender);
    void fraSituatedBasic1cbAppearanceTypeChange(plat::rtl::TObject* sender);
    void cbAppearanceTypeChange(plat::rtl::TObject* sender) { fraSituatedBasic1cbAppearanceTypeChange(sender); }
    void fraSituatedAdvanced1bUpdateInstancesInAreaClick(plat::rtl::TObject* sender);
    void fraSituatedAdvanced1eTemplateChange(plat::rtl::TObject* sender);

    plat::ui::TPanel* pPlaceableBasic;
    plat::ui::TCheckBox *xbUseable, *xbInventory, *xbStatic;
    plat::ui::TPanel* pTreasurePile;
    plat::ui::TLabel* lTreasurePile;
    plat::ui::TComboBox* cbTreasurePile;
    plat::ui::TButton* bInventory;

    TKRPlaceableInstance* EditedInstance = nullptr;  // not owned
    std::unique_ptr<TKRPlaceableTemplate> WorkingBlueprint;
    int32_t ContainerForm = 0;
    std::unique_ptr<TKRContainer> WorkingContainer;
    std::vector<TKRPlaceable*> PlaceableList;  // not owned

protected:
    // The model's engine object; null when it cannot be loaded.
    virtual Gob* CreatePreviewModel(const CExoString& modelName);
    // Copies the prototype into the placed placeables made from its blueprint.
    virtual void RunInstanceUpdater(TKRPlaceableInstance& prototype, TGITFile* openArea);

private:
    void LoadAppearances();
    void LoadTreasures();
    void ShowPages(bool useable);
    bool loading_ = false;
    // The first treasure item shows for a BodyBag the table lacks until the designer chooses.
    bool treasureStandIn_ = false;
};
