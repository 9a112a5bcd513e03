// The Area Transition dialog: links a door or trigger of the area being edited (the source)
// to a door, trigger or waypoint of any area of the module, one way or both, picked from
// lists or with the mouse in a 3-D view of the target area. Linking to a trigger places a
// waypoint "WP_" + the trigger's tag at its centre and links to that. On OK the changed areas'
// instance files are written into the work folder and the module is marked modified.
//
// How the door and trigger dialogs use it:
//
//   TKRDoorInstance copy;                 // or a TKRTriggerInstance, filled from the controls
//   TdlgAreaTransition dialog(owner, host, placedDoorOrNull, &copy, shareContextOrNull);
//   dialog.SetOneWay(objectsEdited > 1);  // several objects: only Current To Target
//   if (dialog.ShowModal() == mrOk) {
//       // copy.LinkedTo and copy.LinkedToFlags (1 door, 2 waypoint) now hold the link; the
//       // caller copies them into its controls. The placed objects of the areas that got a
//       // link (the target, new waypoints) were changed and saved by the dialog itself.
//   }
//
// `placedObject` is the caller's real placed object (null for a blueprint); it is never
// offered as a target and never changed. Without a current area viewer ShowModal explains
// that an area must be open and returns mrCancel; the copy stays as it was.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "veymath/vector.h"

namespace plat::gl { class Context; }
class CVeyObject;
class DialogHost;
class Scene;
class TFuncP;
class TGITFile;
class TKRBase;
class TKRDoorInstance;
class TKRObject;
class TKRTriggerInstance;
class TKRWaypointInstance;
class TVeyraPanel;
class TVeyraPanelEventHandlerForArea;

class TdlgAreaTransition : public plat::ui::TForm {
    PLAT_CLASS(TdlgAreaTransition, plat::ui::TForm)
public:
    using TObject = plat::rtl::TObject;
    // The directions of gbConnect, in the order of bOKClick.
    enum Direction : int32_t { kBothWays = 0, kCurrentToTarget = 1, kTargetToCurrent = 2 };

    // `host` (the main window, may be null) finds the open viewers' instance files and keeps
    // its contents pane in step; `source` is the caller's copy of a placed door, trigger or
    // waypoint; none of the pointers is owned.
    TdlgAreaTransition(plat::rtl::TComponent* owner, DialogHost* host, TKRBase* placedObject, TKRBase* source,
                       plat::gl::Context* shareContext);
    ~TdlgAreaTransition() override;

    // One way only: Current To Target is checked, Both Ways and Target To Current stay off.
    void SetOneWay(bool oneWay);
    int ShowModal() override;

    // Published handlers.
    void FormShow(TObject* sender);
    void FormPaint(TObject* sender);
    void FormResize(TObject* sender);
    void cbAreasChange(TObject* sender);
    void rbTargetTypeClick(TObject* sender);
    void bOKClick(TObject* sender);
    void bCancelClick(TObject* sender);
    void vpAreaMouseDown(TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x, int y);
    void vpAreaMouseMove(TObject* sender, plat::ui::TShiftState shift, int x, int y);
    void lbAreaDoorsClick(TObject* sender);
    void lbAreaTriggersClick(TObject* sender);
    void lbAreaWaypointsClick(TObject* sender);
    void bBrowseAreaTransitionBitmapClick(TObject* sender) { (void)sender; }

    // The overlay drawn after each frame of the panel: tile grid, the chosen door's or
    // waypoint's box and the trigger outlines.
    void DrawOverlay();
    // Loads the area as the target (lists, panel objects, camera); `area` is an area list index.
    void LoadTargetArea(int area);
    // The candidate under client point (x, y) of the panel for the checked type: its index in
    // the type's candidate list, -1 for none.
    int PickCandidate(int x, int y);
    void UpdateDirectionControls();

    // Controls.
    plat::ui::TPanel *pClient, *pBottom, *pAreaDoors, *pAreaTriggers, *pAreaWaypoints;
    plat::ui::TLabel *lTargetArea, *lAvailableDoors, *lAvailableTriggers, *lAvailableWaypoints, *lAreaDisplayStatus;
    plat::ui::TComboBox* cbAreas;
    plat::ui::TGroupBox *gbConnect, *gbTargetType;
    plat::ui::TRadioButton *rbBothWays, *rbCurrentToTarget, *rbTargetToCurrent;
    plat::ui::TRadioButton *rbTargetDoor, *rbTargetTrigger, *rbTargetWaypoint;
    plat::ui::TListBox *lbAreaDoors, *lbAreaTriggers, *lbAreaWaypoints;
    plat::ui::TStaticText* stAreaDisplayCaption;
    TVeyraPanel* vpArea;
    plat::ui::TButton *bOK, *bCancel;

    // State. The source views: at most one is set.
    TKRBase* Source = nullptr;                      // not owned
    TKRDoorInstance* SourceDoor = nullptr;          // not owned
    TKRTriggerInstance* SourceTrigger = nullptr;    // not owned
    TKRWaypointInstance* SourceWaypoint = nullptr;  // not owned
    TKRBase* Excluded = nullptr;                    // not owned: the real placed object, else the copy
    CResRef CurrentArea;
    TGITFile* CurrentFile = nullptr;  // the current viewer's; not owned
    int TargetArea = -1;              // index into AreaList
    TGITFile* TargetFile = nullptr;   // owned only while TargetFileOwned
    bool TargetFileOwned = false;
    std::vector<CResRef> AreaList;
    std::vector<TKRDoorInstance*> TargetDoors;          // not owned
    std::vector<TKRTriggerInstance*> TargetTriggers;    // not owned
    std::vector<TKRWaypointInstance*> TargetWaypoints;  // not owned
    std::vector<CVeyObject*> DoorObjects;               // owned; parallel to TargetDoors
    std::vector<CVeyObject*> WaypointObjects;           // owned; parallel to TargetWaypoints
    int TargetWidth = 0, TargetHeight = 0;              // tiles
    float TargetWorldWidth = 0.0f, TargetWorldHeight = 0.0f;
    CExoString WorkDirectory;
    bool OneWay = false;

private:
    void BuildControls();
    void FillAreaList();
    // Shows the destination the source's link already names: the area holding it, its kind
    // checked and its entry chosen. A link to nothing the module holds leaves the current area.
    void ShowHeldLink();
    // Whether the area's instance file (an open viewer's, else the saved one) holds a door
    // (`door`) or a waypoint of the tag.
    bool AreaHoldsTag(const CResRef& area, const CExoString& tag, bool door);
    // Chooses the entry of the list whose candidate has the tag; false when none has.
    bool ChooseCandidate(plat::ui::TListBox* list, const std::vector<TKRBase*>& candidates, const CExoString& tag);
    void ClearTargets();
    void RenderPanel();
    int Ask(uint32_t strRef, unsigned flags);
    void Warn(uint32_t strRef);
    // Whether the object's tag is its blueprint's (the blueprint loaded by its template resref).
    static bool TagIsBlueprintTag(TKRBase* object);
    bool MakeLink(int direction, TKRBase* target);
    // The waypoint placed for a trigger in the file (the current area's or the target's).
    TKRWaypointInstance* MakeWaypointFor(TKRTriggerInstance* trigger, TGITFile* file, const CResRef& area);
    bool SaveInstanceFile(TGITFile* file, const CResRef& area);

    DialogHost* Host = nullptr;  // not owned; may be null
    Scene* PanelScene = nullptr;  // the panel's
    std::unique_ptr<TFuncP> AfterRender;
    std::unique_ptr<TVeyraPanelEventHandlerForArea> CameraController;
};

// The last trigger whose outline contains the point where the ray from `start` along
// `direction` meets the horizontal plane at the height of one of the outline's points; -1 for
// none. Points are relative to each trigger's position.
int PickTriggerByOutline(const std::vector<TKRTriggerInstance*>& triggers, const Vector& start,
                         const Vector& direction);
// Sets the object's link to the destination's tag (flags 1 for a door, 2 for a waypoint); an
// object that is neither door nor trigger is left unchanged.
void SetTransitionLink(TKRBase* object, TKRBase* destination);
