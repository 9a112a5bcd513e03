// "Door Properties": the dialog of a door blueprint, of a placed door, or of the values a caller
// makes a blueprint of itself. Beside the pages of the situated dialog it offers the door types
// of the area's tileset with the generic doors, a 3-D preview of the door's model in its closed
// state, the palette category, the area transition (destination tag and kind, the loading
// screen, the link set up in a view of the target area) and the click script that a transition
// generates, and the copy into the placed doors of the open area. OK writes a placed door back,
// or saves a blueprint as a UTD file into the module's work folder (only when the write flag is
// set; a caller that clears it reads the values back itself).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "dialogs/dlgsituated.h"

class TdlgLoadScreen;
class TGITFile;
class TKRDoor;
class TKRDoorInstance;
class TKRDoorTemplate;

class TdlgDoorEdit : public TdlgSituatedEdit {
    PLAT_CLASS(TdlgDoorEdit, TdlgSituatedEdit)
public:
    static constexpr uint16_t kDoorType = 2042;
    static constexpr int32_t kDoorPalette = 13;

    // A placed door selects instance mode; otherwise the resref names the blueprint, empty for a
    // new one. `tileSet` (may be empty) filters the door types.
    TdlgDoorEdit(plat::rtl::TComponent* owner, bool copyMode, TKRDoorInstance* instance, CResRef resRef,
                 const CExoString& tileSet, plat::gl::Context* shareContext);
    ~TdlgDoorEdit() override;

    // Keeps the area's instance file for the instance update and counts its placed doors.
    void SetInstances(TGITFile* areaInstanceFile, const std::vector<TKRDoorInstance*>& placed);
    void SetPaletteCategoryFromTemplate(const TKRDoorTemplate& blueprint);
    // Nothing happens for a null door.
    void DoorToControls(TKRDoor* door);
    void ControlsToDoor(TKRDoor* door);
    // Several doors: the values all of them share, and only the values that are set.
    void DoorsToControls(TKRDoor* first);
    void ControlsToDoors(TKRDoor* first);
    void BuildPreview() override;
    bool ValidateProperties() override { return true; }
    void RefreshScriptLists(plat::rtl::TStrings& names) override;
    void ResetToDefaults();
    // Writes the blueprint into the work folder; `cancelled` tells a refusal of the designer's.
    bool SaveBlueprint(TKRDoorTemplate& blueprint, bool& cancelled);
    void AddDoor(TKRDoor* door);
    // The "doortypes" row of the selected appearance, the "genericdoors" row of the selected
    // generic type; -1 for none.
    int SelectedAppearance() const;
    int SelectedGenericType() const;
    // The model the preview shows for the selection; empty when there is nothing to show.
    CExoString PreviewModelName() const;
    // The door the dialog edits: the placed one or the working blueprint.
    TKRDoor* EditedDoor() const;
    // The "loadscreens" row the door takes; -1 while none is set.
    int LoadScreenRow() const { return loadScreenRow_; }
    // The generic door model of each item of cbGenericType, in item order.
    const std::vector<CExoString>& GenericModels() const { return genericModels_; }

    // Handlers.
    void bOKClick(plat::rtl::TObject* sender);
    void bDefaultsClick(plat::rtl::TObject* sender);
    void cbGenericTypeChange(plat::rtl::TObject* sender);
    void fraSituatedBasic1cbAppearanceTypeChange(plat::rtl::TObject* sender);
    void cbAppearanceTypeChange(plat::rtl::TObject* sender) { fraSituatedBasic1cbAppearanceTypeChange(sender); }
    void bSetupAreaTransitionClick(plat::rtl::TObject* sender);
    void cbOnClickChange(plat::rtl::TObject* sender);
    void bEditOnClickClick(plat::rtl::TObject* sender);
    void rbLinkedToNothingClick(plat::rtl::TObject* sender);
    void rbLinkedToSomethingClick(plat::rtl::TObject* sender);
    void fraSituatedAdvanced1bUpdateInstancesInAreaClick(plat::rtl::TObject* sender);
    void eLinkedToChange(plat::rtl::TObject* sender);
    void fraSituatedAdvanced1eTemplateChange(plat::rtl::TObject* sender);
    void fraSituatedAdvanced1cbConversationChange(plat::rtl::TObject* sender);
    void bBrowseAreaTransitionBitmapClick(plat::rtl::TObject* sender);
    // Beside the base's: Setup Area Transition needs an open area.
    void FormShow(plat::rtl::TObject* sender);

    // Basic page.
    plat::ui::TPanel* pDoorBasic;
    plat::ui::TPanel* pGenericAppearance;
    plat::ui::TLabel* lGenericAppearance;
    plat::ui::TComboBox* cbGenericType;
    // Area Transition page.
    plat::ui::TTabSheet* tsAreaTransition;
    plat::ui::TLabel *lLinkedTo, *lLinkedToFlags, *lAreaTransitionBitmap, *lPartyRequired;
    plat::ui::TEdit *eLinkedTo, *eLoadScreen;
    plat::ui::TPanel* pLinkedToFlags;
    plat::ui::TRadioButton *rbLinkedToNothing, *rbLinkedToDoor, *rbLinkedToWaypoint;
    plat::ui::TButton *bSetupAreaTransition, *bBrowseAreaTransitionBitmap;
    plat::ui::TCheckBox* xbPartyRequired;
    // Advanced page.
    plat::ui::TPanel* pSecretDoor;
    plat::ui::TLabel* lSecretDoorDC;
    plat::ui::TEdit* eSecretDoorDC;
    plat::ui::TUpDown* udSecretDoorDC;

    TKRDoorInstance* EditedInstance = nullptr;  // not owned
    std::unique_ptr<TKRDoorTemplate> WorkingBlueprint;
    CExoString TileSetName;
    // The edited door first, then in blueprint mode the open area's placed doors (not owned).
    std::vector<TKRDoor*> DoorList;

protected:
    virtual int ShowLoadScreenPicker(TdlgLoadScreen& picker);
    // The model's engine object; null when it cannot be loaded.
    virtual Gob* CreatePreviewModel(const CExoString& modelName);
    // Copies the prototype into the placed doors made from its blueprint.
    virtual void RunInstanceUpdater(TKRDoorInstance& prototype, TGITFile* openArea);
    // The script editor on the click-script box's script (a new one for an empty name).
    virtual void EditClickScript(const CExoString& name);

private:
    void LoadGenericDoors();
    void LoadAppearances();
    void SetGenericEnabled(bool enabled);
    void SetLinkedToEnabled(bool enabled);
    void CheckLinkKind(uint8_t flags);
    // 2 waypoint, 1 door, 0 none; -1 while no button is checked.
    int CheckedLinkKind() const;
    void UpdateSetupAreaTransition();
    void ShowLoadScreen(int row);

    // The area transition dialog over the temporary copy `source` filled from the controls, with
    // the real placed door (or none) left out of its targets; one way only when asked. True on
    // its OK, the link then in the copy's LinkedTo and LinkedToFlags.
    virtual bool RunAreaTransition(TKRDoorInstance& source, TKRDoorInstance* placed, bool oneWay);
    // Whether the area transition dialog can be opened at all.
    virtual bool AreaTransitionAvailable() const;
    // The click script generated for a transition from the door of that tag; empty on failure.
    virtual CResRef MakeTransitionScript(const CExoString& tag);

    std::vector<CExoString> genericModels_;       // parallel to the items of cbGenericType
    std::map<int, CExoString> appearanceModels_;  // by "doortypes" row
    int loadScreenRow_ = -1;
    float savedFaintThreshold_ = 0.25f;
    bool loading_ = false;
};
