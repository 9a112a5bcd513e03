// The seven new-blueprint wizards: door, encounter, placeable, sound, store, trigger and
// waypoint. Each shows a palette page, pages of its own and a name page, and on Finish builds
// its blueprint, writes it into the module's work folder and rescans that folder.
//
// Running one: construct it with the owner and the palette category to preselect (255 for
// none), ShowModal, and after OK read NewResRef (the new blueprint's resref), PaletteCategory
// and GetLaunchProperties() (open the property dialog when true); the resource type is
// GetResourceType(). NewBlueprintWizard makes the wizard of a blueprint type; the caller frees it with Free().
//
// The door and placeable wizards can also build their blueprint without writing it (the plot
// wizard's use): clear SaveToWorkFolder before ShowModal, and take the blueprint with
// TakeTemplate after OK.
#pragma once
#include <cstdint>
#include <memory>

#include "dialogs/dlgblueprintwizard.h"
#include "objects/encounter.h"
#include "plat/rtl/strings.h"

class DialogHost;
class TfraEncounterCreatureList;
class TKRDoorTemplate;
class TKRPlaceableTemplate;

class TdlgDoorWizard : public TdlgBlueprintWizard {
    PLAT_CLASS(TdlgDoorWizard, TdlgBlueprintWizard)
public:
    // The GL context of the area view is kept for the wizard's life; no page uses it.
    TdlgDoorWizard(plat::rtl::TComponent* owner, void* shareContext, uint8_t category);
    ~TdlgDoorWizard() override;
    int GetPaletteType() const override { return 13; }
    int GetResourceType() const override { return 2042; }
    bool CreateBlueprint();
    // The blueprint made on Finish; the caller owns it afterwards. Null before Finish.
    std::unique_ptr<TKRDoorTemplate> TakeTemplate();

    void* ShareContext;
    bool SaveToWorkFolder = true;
    std::unique_ptr<TKRDoorTemplate> Template;

protected:
    void SetupPages() override;
};

class TdlgPlaceableWizard : public TdlgBlueprintWizard {
    PLAT_CLASS(TdlgPlaceableWizard, TdlgBlueprintWizard)
public:
    TdlgPlaceableWizard(plat::rtl::TComponent* owner, void* shareContext, uint8_t category);
    ~TdlgPlaceableWizard() override;
    int GetPaletteType() const override { return 17; }
    int GetResourceType() const override { return 2044; }
    bool CreateBlueprint();
    std::unique_ptr<TKRPlaceableTemplate> TakeTemplate();

    void* ShareContext;
    bool SaveToWorkFolder = true;
    std::unique_ptr<TKRPlaceableTemplate> Template;

protected:
    void SetupPages() override;
};

class TdlgStoreWizard : public TdlgBlueprintWizard {
    PLAT_CLASS(TdlgStoreWizard, TdlgBlueprintWizard)
public:
    TdlgStoreWizard(plat::rtl::TComponent* owner, uint8_t category);
    int GetPaletteType() const override { return 18; }
    int GetResourceType() const override { return 2051; }
    bool CreateBlueprint();

protected:
    void SetupPages() override;
};

class TdlgEncounterWizard : public TdlgBlueprintWizard {
    PLAT_CLASS(TdlgEncounterWizard, TdlgBlueprintWizard)
public:
    // The creature list page copies the host's creature palettes; the host may be null.
    TdlgEncounterWizard(plat::rtl::TComponent* owner, DialogHost* host, uint8_t category);
    ~TdlgEncounterWizard() override;
    int GetPaletteType() const override { return 12; }
    int GetResourceType() const override { return 2040; }
    void Localize() override;
    bool CreateBlueprint();

    plat::ui::TTabSheet* tsCreatureList;
    plat::ui::TLabel *lTitleCreatureList, *lInstructionsCreatureList;
    plat::ui::TPanel* pCreatureListFrame;
    TfraEncounterCreatureList* CreatureListFrame = nullptr;
    TKREncounterCreatureList CreatureList;

protected:
    void SetupPages() override;
};

class TdlgSoundWizard : public TdlgBlueprintWizard {
    PLAT_CLASS(TdlgSoundWizard, TdlgBlueprintWizard)
public:
    enum Page : int { kPalettePage, kTimingPage, kPositioningPage, kWaveListPage, kNamePage, kPageCount };

    TdlgSoundWizard(plat::rtl::TComponent* owner, uint8_t category);
    int GetPaletteType() const override { return 14; }
    int GetResourceType() const override { return 2035; }
    bool CreateBlueprint();

    bool SoundPaletteOnNext();
    bool WaveListOnNext();
    void rbTimingClick(plat::rtl::TObject* sender);
    void rbPositioningClick(plat::rtl::TObject* sender);
    void rbDblClick(plat::rtl::TObject* sender);
    void bAddWavesClick(plat::rtl::TObject* sender);
    void RemoveSelectedWave();
    void lbWavesClick(plat::rtl::TObject* sender);
    void lbWavesKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);

    plat::ui::TTabSheet *tsTiming, *tsPositioning, *tsWaveList;
    plat::ui::TLabel *lTimingTitle, *lTimingInstructions, *lLoopingDesc, *lSingleShotDesc;
    plat::ui::TRadioButton *rbLooping, *rbSingleShot;
    plat::ui::TLabel *lPositioningTitle, *lPositioningInstructions, *lAreaWideDesc, *lPositionalRandomDesc,
        *lPositionalDesc;
    plat::ui::TRadioButton *rbAreaWide, *rbPositionalRandom, *rbPositional;
    plat::ui::TLabel *lWaveListTitle, *lWaveListInstructions;
    plat::ui::TListBox* lbWaves;
    plat::ui::TButton *bAddWaves, *bRemoveWave;
    // The sound browser's filter entry of the palette category, 0 for none.
    int CategoryFilter = 0;

protected:
    void SetupPages() override;
    // The sound browser: true on OK with the chosen names appended to `names`.
    virtual bool BrowseSounds(plat::rtl::TStrings& names, bool multiSelect, bool monoCheck, int filterIndex);
    // The single-channel check of positioned sounds; false when the designer cancels.
    virtual bool CheckSounds(plat::rtl::TStrings& names);
};

class TdlgTriggerWizard : public TdlgBlueprintWizard {
    PLAT_CLASS(TdlgTriggerWizard, TdlgBlueprintWizard)
public:
    enum Page : int { kPalettePage, kTypePage, kNamePage, kPageCount };
    enum TriggerKind : int { kGeneric = 0, kAreaTransition = 1, kTrap = 2 };

    TdlgTriggerWizard(plat::rtl::TComponent* owner, uint8_t category);
    int GetPaletteType() const override { return 15; }
    int GetResourceType() const override { return 2032; }
    bool CreateBlueprint();
    // The trap row of a trap trigger's palette category.
    static int TrapRowOfCategory(uint8_t category);

    bool TriggerPaletteOnNext();
    void TypeOnEnter();
    bool TypeOnNext();
    bool NameOnBack();

    plat::ui::TTabSheet* tsType;
    plat::ui::TLabel *lTriggerTypeTitle, *lTriggerTypeInstructions;
    plat::ui::TListBox* lbTriggerType;
    int TriggerType = kGeneric;
    bool AskTriggerType = false;
    bool CameBackFromName = false;

protected:
    void SetupPages() override;
};

class TdlgWaypointWizard : public TdlgBlueprintWizard {
    PLAT_CLASS(TdlgWaypointWizard, TdlgBlueprintWizard)
public:
    enum Page : int { kBasicPage, kPalettePage, kPageCount };

    TdlgWaypointWizard(plat::rtl::TComponent* owner, uint8_t category);
    int GetPaletteType() const override { return 16; }
    int GetResourceType() const override { return 2058; }
    bool GetLaunchProperties() const override;
    bool CreateBlueprint();
    bool BasicCanNext();

    plat::ui::TTabSheet* tsBasic;
    plat::ui::TLabel *lWaypointTitle, *lTag, *lAppearance;
    plat::ui::TEdit* eTag;
    plat::ui::TComboBox* cbAppearance;
    plat::ui::TCheckBox* xbLaunchWaypointDialog;

protected:
    void SetupPages() override;
};

// The wizard of a blueprint type (door, encounter, placeable, sound, store, trigger, waypoint),
// null for any other type. `host` feeds the encounter wizard's creature palettes. The caller
// frees the wizard with Free() after its modal run.
TdlgBlueprintWizard* NewBlueprintWizard(plat::rtl::TComponent* owner, uint16_t resourceType,
                                                        uint8_t category, DialogHost* host, void* shareContext);
