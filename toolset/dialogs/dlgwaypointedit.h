// "Waypoint Properties": the dialog of a waypoint blueprint (UTW) or of one or more placed
// waypoints of the open area: tag, name, appearance, map note, description, comments and
// variables. Several placed waypoints show what they share and take only what was set.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TdlgPaletteChooser;
class TGITFile;
class TKRScriptVariableTable;
class TKRTLocEdit;
class TKRWaypoint;
class TKRWaypointInstance;

class TdlgWaypointEdit : public plat::ui::TForm {
    PLAT_CLASS(TdlgWaypointEdit, plat::ui::TForm)
public:
    static constexpr uint16_t kWaypointType = 2058;
    static constexpr int32_t kWaypointPalette = 16;

    // `mode` 1 a copy that becomes a new blueprint, 0 an existing blueprint or placed
    // waypoints; `instance` the first placed waypoint, or null for a blueprint.
    TdlgWaypointEdit(plat::rtl::TComponent* owner, int mode, TKRWaypointInstance* instance);
    ~TdlgWaypointEdit() override;

    void SetResourceDirectory(const CExoString& folder);
    void SetInstance(TGITFile* area) { AreaInstanceFile = area; }
    void SetInstanceMode(bool instanceMode);
    void SetPaletteCategory(uint8_t category);
    void LoadBlueprint(const CResRef& resRef);
    void AddInstance(TKRWaypointInstance* instance);
    bool InstancesUpdated() const { return instancesUpdated_; }

    void WaypointToControls(const TKRWaypoint& waypoint);
    void ControlsToWaypoint(TKRWaypoint& waypoint);
    void InstancesToControls();
    void ControlsToInstances();
    bool CheckResRef();
    bool SaveBlueprint();
    // The "waypoint" row of the selected appearance; -1 for none.
    int SelectedAppearance() const;

    void FormShow(plat::rtl::TObject* sender);
    void bOKClick(plat::rtl::TObject* sender);
    void bCancelClick(plat::rtl::TObject* sender);
    void cbHasMapNoteClick(plat::rtl::TObject* sender);
    void bPaletteCategoryClick(plat::rtl::TObject* sender);
    void bUpdateInstancesInAreaClick(plat::rtl::TObject* sender);
    void bVariablesClick(plat::rtl::TObject* sender);
    void eTagChange(plat::rtl::TObject* sender);
    void eResRefChange(plat::rtl::TObject* sender);

    plat::ui::TPageControl* pcWaypoint;
    plat::ui::TTabSheet *tsBasic, *tsAdvanced, *tsDescription, *tsComments;
    plat::ui::TLabel *lTag, *lLocName, *lAppearance, *lPaletteCategory, *lLinkedTo, *lMapNote, *lResRef;
    plat::ui::TEdit *eTag, *eLocName, *ePaletteCategory, *eLinkedTo, *eMapNote, *eResRef;
    plat::ui::TButton *bLocName, *bPaletteCategory, *bMapNote, *bDescription, *bUpdateInstancesInArea, *bVariables,
        *bOK, *bCancel;
    plat::ui::TComboBox* cbAppearance;
    plat::ui::TCheckBox *xbHasMapNote, *xbMapNoteEnabled;
    plat::ui::TMemo *mDescription, *mComments;

    int Mode = 0;
    bool InstanceMode = false;
    std::vector<TKRWaypointInstance*> EditedInstances;  // not owned
    TGITFile* AreaInstanceFile = nullptr;               // not owned
    std::unique_ptr<TKRScriptVariableTable> VariableTable;
    std::unique_ptr<TKRTLocEdit> LocNameEdit, DescriptionEdit, MapNoteEdit;
    CResRef ResRef;
    CExoString ProposedResRef;
    CExoString ResourceDirectory;
    bool MapNoteEnabledMixed = false;
    uint8_t PaletteCategory = 255;
    TdlgPaletteChooser* PaletteChooser = nullptr;  // owned through the component tree

protected:
    // Seams for tests: the palette chooser, the variables dialog, the instance updater on the
    // prototype, and a placed waypoint's model rebuilt after its appearance changed.
    virtual int ShowChooser();
    virtual int ShowVariables();
    virtual void RunUpdater(TKRWaypointInstance& prototype);
    virtual void RebuildWaypointModel(TKRWaypointInstance& waypoint);

private:
    void BuildForm();
    void SelectAppearance(int row);

    bool instancesUpdated_ = false;
};
