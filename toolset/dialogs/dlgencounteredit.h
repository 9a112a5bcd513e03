// "Encounter Properties": the dialog of an encounter blueprint or of a placed encounter. It
// edits the name, tag, difficulty, creature counts, spawn option, palette category, the
// creatures it may spawn, the event scripts with script sets, faction, reset and respawn
// rules, variables and comment. OK writes a placed encounter back, or saves a blueprint as a
// UTE file into the module's work folder.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exostring.h"
#include "objects/encounter.h"
#include "plat/rtl/strings.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "services/localize.h"

class DialogHost;
class TdlgPaletteChooser;
class TfraEncounterCreatureList;
class TKREncounterInstance;
class TKREncounterTemplate;
class TKRScriptVariableTable;
class TKRTLocEdit;

class TdlgEncounterEdit : public plat::ui::TForm {
    PLAT_CLASS(TdlgEncounterEdit, plat::ui::TForm)
public:
    static constexpr uint16_t kEncounterType = 2040;
    static constexpr uint16_t kScriptType = 2009;
    static constexpr int32_t kEncounterPalette = 12;
    static constexpr int kScriptCount = 5;

    // A placed encounter selects instance mode; otherwise the resref names the blueprint,
    // empty for a new one. The host gives the creature palettes and the blueprint editor.
    TdlgEncounterEdit(plat::rtl::TComponent* owner, DialogHost* mainFrame, bool copyMode, TKREncounterInstance* instance,
                      const CResRef& resRef);
    ~TdlgEncounterEdit() override;

    void EncounterToControls(const TKREncounter& encounter);
    void ControlsToEncounter(TKREncounter& encounter);
    void SetPaletteCategory(uint8_t category);
    bool Validate();
    bool SaveBlueprint(TKREncounterTemplate& blueprint, bool& cancelled);
    void UpdateInstancesInArea();
    void RefreshScriptLists(plat::rtl::TStrings& names);
    bool LoadScriptSet(const std::string& fileName);
    void SaveScriptSet(const std::string& fileName);
    const TKRTLocEdit& LocName() const { return *LocNameEdit; }
    TKREncounterTemplate* Blueprint() const { return EditedBlueprint.get(); }

    // The spawn-control rule: reset is allowed with spawn option 0.
    void ApplySpawnControl();

    void bOKClick(plat::rtl::TObject* sender);
    void eMaxCreaturesExit(plat::rtl::TObject* sender);
    void eRecCreaturesExit(plat::rtl::TObject* sender);
    void udMaxCreaturesClick(plat::rtl::TObject* sender, plat::ui::TUDBtnType button);
    void udRecCreaturesClick(plat::rtl::TObject* sender, plat::ui::TUDBtnType button);
    void cbDifficultyChange(plat::rtl::TObject* sender);
    void cbFactionChange(plat::rtl::TObject* sender);
    void xbResetClick(plat::rtl::TObject* sender);
    void xbRespawnInfiniteClick(plat::rtl::TObject* sender);
    void eTemplateChange(plat::rtl::TObject* sender);
    void bPaletteCategoryClick(plat::rtl::TObject* sender);
    void bVariablesClick(plat::rtl::TObject* sender);
    void bLoadScriptSetClick(plat::rtl::TObject* sender);
    void bSaveScriptSetClick(plat::rtl::TObject* sender);

    plat::ui::TPageControl* pcEncounter;
    plat::ui::TTabSheet *tsBasic, *tsCreatureList, *tsEvents, *tsAdvanced, *tsComments;
    plat::ui::TLabel *lLocName, *lTag, *lDifficulty, *lMaxCreatures, *lRecCreatures, *lSpawnOption, *lPaletteCategory;
    plat::ui::TEdit *eLocName, *eTag, *eMaxCreatures, *eRecCreatures, *ePaletteCategory;
    plat::ui::TButton *bLocName, *bPaletteCategory;
    plat::ui::TComboBox *cbDifficulty, *cbSpawnOption;
    plat::ui::TUpDown *udMaxCreatures, *udRecCreatures;
    plat::ui::TPanel* pCreatureListFrame;
    std::array<plat::ui::TLabel*, kScriptCount> stScripts{};
    std::array<plat::ui::TComboBox*, kScriptCount> cbScripts{};  // OnEnter, OnExhausted, OnExit, OnHeartbeat, OnUserDefined
    std::array<plat::ui::TButton*, kScriptCount> bBrowseScripts{}, bEditScripts{};
    plat::ui::TButton *bLoadScriptSet, *bSaveScriptSet;
    plat::ui::TLabel *lFaction, *lActive, *lReset, *lResetTime, *lRespawns, *lPlayerTriggeredOnly, *lRespawnInfinite,
        *lTemplate;
    plat::ui::TComboBox* cbFaction;
    plat::ui::TCheckBox *xbActive, *xbPlayerTriggeredOnly, *xbReset, *xbRespawnInfinite;
    plat::ui::TEdit *eResetTime, *eRespawns, *eTemplate;
    plat::ui::TUpDown *udResetTime, *udRespawns;
    plat::ui::TButton *bUpdateInstancesInArea, *bVariables, *bOK, *bCancel;
    plat::ui::TMemo* mComments;
    plat::ui::TOpenDialog* dlgOpen;
    plat::ui::TSaveDialog* dlgSave;

    bool CopyMode = false;
    TKREncounterInstance* EditedInstance = nullptr;  // not owned
    std::unique_ptr<TKREncounterTemplate> EditedBlueprint;
    CResRef ResultResRef;
    uint8_t PaletteCategory = 255;
    TdlgPaletteChooser* PaletteChooser = nullptr;       // owned through the component tree
    TfraEncounterCreatureList* CreatureListFrame = nullptr;  // owned through the component tree
    TKREncounterCreatureList CreatureList;
    std::vector<int32_t> DifficultyValues;
    int32_t DifficultyValue = 0;
    std::unique_ptr<TKRScriptVariableTable> VariableTable;
    std::unique_ptr<TKRTLocEdit> LocNameEdit;
    DialogHost* MainFrame = nullptr;  // not owned

protected:
    virtual int ShowChooser();
    virtual int ShowVariables();

private:
    void LoadDifficulties();
    void LoadFactions();
    int32_t maxCreatures_ = 4, recCreatures_ = 2;
    // What the loaded encounter held where the boxes cannot show it: kept unless changed.
    int32_t storedDifficultyIndex_ = -1;
    uint32_t storedFaction_ = 1;
    bool factionChanged_ = false;
    std::vector<LocalizationEntry> locTable_;
};
