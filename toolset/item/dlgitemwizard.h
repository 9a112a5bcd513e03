// "Item Wizard": a new item blueprint in four pages (base item; name with an optional magical
// level and quality; a category of the custom item palette; the choice to open the item
// editor), built and saved on Finish.
#pragma once
#include <cstdint>
#include <memory>

#include "dialogs/dlgwizard.h"
#include "exobase/exostring.h"
#include "palette/paletteloader.h"
#include "item/itemrandom.h"
#include "item/itemwizardbuild.h"

class TdlgChooser;
class TKRItemTemplate;
namespace plat::ui {
class TTreeNode;
class TTreeView;
}  // namespace plat::ui

class TdlgItemWizard : public TdlgWizard {
    PLAT_CLASS(TdlgItemWizard, TdlgWizard)
public:
    static constexpr int kPageCount = 4;

    explicit TdlgItemWizard(plat::rtl::TComponent* owner);
    // `category` preselects that category of the palette page when it exists; 255 selects none.
    TdlgItemWizard(plat::rtl::TComponent* owner, uint8_t category);
    ~TdlgItemWizard() override;

    // Fills the blueprint from the choices made and, while the save flag is set, writes it into
    // the work folder. False, with the reason shown, when the build failed.
    bool CreateItem(TKRItemTemplate* blueprint);

    // Read after OK.
    const CResRef& GetResRef() const { return FResRef; }
    uint8_t GetPaletteCategory() const { return FPaletteCategory; }
    bool LaunchEditorChecked() const { return FLaunchEditor; }
    // The blueprint made on Finish; null before and after a failed build.
    TKRItemTemplate* GetBlueprint() const { return FBlueprint.get(); }

    // On from construction; off, CreateItem writes nothing.
    void SetSaveFile(bool save) { FSaveFile = save; }
    bool GetSaveFile() const { return FSaveFile; }
    // The source of the random properties' draws (not owned); null restores the program's.
    void SetRandomSource(TItemRandomSource* random) { FRandom = random ? random : &FProgramRandom; }
    // What the build asks of the resource system; tests stand in for it.
    void SetResources(ItemWizardResources resources) { FResources = std::move(resources); }

    void tvDisplayClick(plat::rtl::TObject* sender);
    void tvDisplayDblClick(plat::rtl::TObject* sender);
    void eNameChange(plat::rtl::TObject* sender);
    void xbMagicalClick(plat::rtl::TObject* sender);
    void rgItemLevelClick(plat::rtl::TObject* sender);
    void rgItemQualityClick(plat::rtl::TObject* sender);
    void tvPaletteSelectorClick(plat::rtl::TObject* sender);
    void tvPaletteSelectorDblClick(plat::rtl::TObject* sender);
    void tvPaletteSelectorMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button,
                                    plat::ui::TShiftState shift, int x, int y);

    TdlgChooser* Chooser;  // owned by the form
    plat::ui::TTabSheet *tsChooser, *tsQuality, *tsCategory, *tsFinish;
    plat::ui::TLabel *lTitleItemType, *lChooser;
    plat::ui::TPanel* pSubChooser;
    plat::ui::TLabel *lTitleNameAndQuality, *lDescriptionNameAndQuality, *lName;
    plat::ui::TEdit* eName;
    plat::ui::TCheckBox* xbMagical;
    plat::ui::TRadioGroup *rgItemLevel, *rgItemQuality;
    plat::ui::TPanel* pPaletteSelect;
    plat::ui::TLabel *lPaletteSelect, *lDescriptionPaletteSelect;
    plat::ui::TTreeView* tvPaletteSelector;
    plat::ui::TLabel *lTitleFinish, *lDescriptionFinish, *lDescriptionTuning;
    plat::ui::TCheckBox* cbLaunch;

protected:
    void SetupPages() override;

private:
    void Build(uint8_t category);
    void BuildPages();
    // Checks and locks the Magical box by the chosen base item.
    void ApplyMagicalRule();
    bool PaletteNodeChosen();
    void MarkTreePress(plat::ui::TTreeNode* node);
    void Finish();

    CExoString FName;
    int32_t FBaseItem = -1;
    plat::ui::TTreeNode* FChosenNode = nullptr;  // a node of the chooser's tree, not owned
    std::unique_ptr<TKRItemTemplate> FBlueprint;
    bool FLaunchEditor = false;
    CResRef FResRef;
    uint8_t FPaletteCategory = kNoCategory;
    uint8_t FPendingCategory = kNoCategory;
    bool FSaveFile = true;
    TKRPaletteLoader FPaletteLoader;
    PaletteCategoryList FCategories;
    bool FTreePressed = false;
    TProgramRandomSource FProgramRandom;
    TItemRandomSource* FRandom = &FProgramRandom;  // not owned
    ItemWizardResources FResources;
};
