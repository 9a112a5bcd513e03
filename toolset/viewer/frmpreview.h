// The preview window: the model of a palette blueprint, a placed instance or a tileset tile
// (or the tile group it belongs to) in a 3-D panel of its own, beside the common fields and
// one page of the kind's fields. Items can be shown as their inventory icon instead. The main
// window makes one hidden instance at start-up and paints it from its idle handler while it
// is visible.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "veymath/vector.h"

class TKRBase;
class TKRCreature;
class TKRDoor;
class TKREncounter;
class TKRItem;
class TKRItemTemplate;
class TKRObject;
class TKRPlaceable;
class TKRSituated;
class TKRSound;
class TKRStore;
class TKRTemplate;
class TKRTrigger;
class TKRWaypoint;
class TTileSetTile;
class TVeyraPanel;
class TVeyraPanelEventHandlerForObject;
class TViewerFrameLink;
class TfrmViewerArea;
struct Gob;

class TfrmPreview : public plat::ui::TForm {
    PLAT_CLASS(TfrmPreview, plat::ui::TForm)
public:
    using TObject = plat::rtl::TObject;

    // Captions of the kind pages.
    static constexpr uint32_t kCreatureCaption = 7867;
    static constexpr uint32_t kDoorCaption = 7302;
    static constexpr uint32_t kEncounterCaption = 7256;
    static constexpr uint32_t kItemCaption = 7090;
    static constexpr uint32_t kPlaceableCaption = 7691;
    static constexpr uint32_t kSoundCaption = 7300;
    static constexpr uint32_t kStoreCaption = 7873;
    static constexpr uint32_t kTriggerCaption = 7301;
    static constexpr uint32_t kWaypointCaption = 7492;
    static constexpr uint32_t kTerrainCaption = 8282;
    // Texts of the encounter's spawn option and of the trigger types 0, 1 and 2.
    static constexpr uint32_t kSpawnSingleShot = 7216;
    static constexpr uint32_t kSpawnContinuous = 67134;
    static constexpr uint32_t kTriggerGeneric = 1076;
    static constexpr uint32_t kTriggerTransition = 1082;
    static constexpr uint32_t kTriggerTrap = 1663;

    // The main window is the owner; `frame` is its link (may be null), through which closing
    // unchecks its Show Preview Window action.
    TfrmPreview(plat::rtl::TComponent* owner, TViewerFrameLink* frame);
    ~TfrmPreview() override;

    // Removes the models, the terrain tile, the icon and every field's text.
    void Clear();
    // The common fields and the page of the blueprint's kind; an unknown kind clears.
    void ShowTemplate(TKRTemplate* blueprint);
    void ShowTemplateModel(TKRTemplate* blueprint, bool halfTurn);
    void ShowItemModel(TKRItemTemplate* blueprint);
    // The fields and a fresh model of a placed object.
    void ShowInstance(TKRBase* instance);
    // The tile of the viewer's tileset whose model is `modelName`, or the tile group it is in.
    void ShowTerrain(TfrmViewerArea* viewer, const CExoString& modelName);

    void FormPaint(TObject* sender);
    // Whether the idle loop draws the preview now: something happened on the display a moment
    // ago (input, a resize, work posted) or it was given a new model, the right button turns a
    // tile, or the model moves by itself. A still preview would otherwise cost a core in software.
    bool FrameWanted();
    void FormClose(TObject* sender, plat::ui::TCloseAction& action);
    void apPreviewMouseDown(TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x, int y);
    void apPreviewMouseMove(TObject* sender, plat::ui::TShiftState shift, int x, int y);
    void apPreviewMouseUp(TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x, int y);
    void rbDClick(TObject* sender);

    // The module's name of the faction, read afresh; "" for an unknown one.
    static CExoString GetFactionName(int32_t faction);
    // The talk-table text of the trap row's TrapName; "" for a missing row.
    static CExoString GetTrapName(int32_t trapType);
    // The texts of the kind fields that are formatted.
    static CExoString ChallengeRatingText(float rating);
    static CExoString VolumeText(int volume);
    static CExoString TriggerTypeText(int32_t type);
    // The page of a blueprint resource type (either type of a kind), null for any other.
    plat::ui::TTabSheet* PageForResourceType(int32_t type) const;

    // ---- Controls.
    TVeyraPanel* apPreview;
    plat::ui::TPanel *p2D, *pProperties, *pCommon, *pChoice;
    plat::ui::TImage* img2D;
    plat::ui::TRadioButton *rb2D, *rb3D;
    plat::ui::TLabel *lName, *lTag, *lResRef, *lComments;
    plat::ui::TEdit *eName, *eTag, *eResRef;
    plat::ui::TMemo* mComments;
    plat::ui::TPageControl* pcProperties;
    plat::ui::TTabSheet *tsCreature, *tsDoor, *tsEncounter, *tsItem, *tsPlaceable, *tsSound, *tsStore, *tsTrigger,
        *tsWaypoint, *tsTerrain;
    plat::ui::TLabel *lChallengeRating, *lCreatureFaction;
    plat::ui::TEdit *eChallengeRating, *eCreatureFaction;
    plat::ui::TLabel *lDoorFaction, *lDoorDestination, *lDoorTrap;
    plat::ui::TEdit *eDoorFaction, *eDoorDestination, *eDoorTrap;
    plat::ui::TCheckBox* xbDoorLocked;
    plat::ui::TLabel *lDifficulty, *lEncounterFaction, *lSpawnOption;
    plat::ui::TEdit *eDifficulty, *eEncounterFaction, *eSpawnOption;
    plat::ui::TLabel* lCost;
    plat::ui::TEdit* eItemCost;
    plat::ui::TLabel *lPlaceableFaction, *lPlaceableTrap;
    plat::ui::TEdit *ePlaceableFaction, *ePlaceableTrap;
    plat::ui::TCheckBox* xbPlaceableLocked;
    plat::ui::TLabel *lActive, *lVolume;
    plat::ui::TCheckBox* xbActive;
    plat::ui::TEdit* eVolume;
    plat::ui::TLabel *lTriggerFaction, *lTriggerType, *lTriggerDestination, *lTriggerTrap;
    plat::ui::TEdit *eTriggerFaction, *eTriggerType, *eTriggerDestination, *eTriggerTrap;

    // ---- State.
    std::vector<Gob*> Objects;  // owned: the models of the present preview
    std::unique_ptr<TVeyraPanelEventHandlerForObject> Controller;
    TViewerFrameLink* FrameLink = nullptr;  // not owned
    Vector BoundCentre;
    float BoundRadius = 0.0f;
    Vector LookAt;  // of a terrain preview
    TTileSetTile* TerrainTile = nullptr;  // not owned
    int LastX = 0;
    bool RightDrag = false;
    std::unique_ptr<plat::ui::TBitmap> Image2D;

private:
    void BuildDesign();
    void FillCommon(const TKRObject& data);
    void ShowPage(plat::ui::TTabSheet* page, uint32_t captionStrRef);
    void FillCreature(const TKRCreature& creature);
    void FillDoor(const TKRDoor& door);
    void FillEncounter(const TKREncounter& encounter);
    void FillItem(const TKRItem& item);
    void FillPlaceable(const TKRPlaceable& placeable);
    void FillSound(const TKRSound& sound);
    void FillStore();
    void FillTrigger(const TKRTrigger& trigger);
    void FillWaypoint();
    void FillTrap(const TKRSituated& situated, plat::ui::TLabel* label, plat::ui::TEdit* edit);
    // Adds the model to the panel's scene and the list, gives it to the controller and reads
    // its bounding sphere.
    void TakeModel(Gob* model, int mode);
    // The camera on its own +Z axis at twice the radius, looking at the origin.
    void FrameObject();
    void FrameTerrain(int width, int height);
    void SetImage(const TKRItem* item);
    void UpdateImagePanel(bool item);
    bool ShowingItem = false;
    // The display activity seen at the last frame (none yet), and until when frames still follow
    // it (the fades a change starts).
    uint64_t seenActivity_ = ~uint64_t{0};
    uint32_t settleUntil_ = 0;
};

// The program's preview window (PreviewWindow), or null when there is none.
TfrmPreview* PreviewForm();

// Makes a preview window through the installed maker (the form itself by default); a maker
// that throws or answers null stands for a window that cannot be made.
using PreviewWindowMaker = TfrmPreview* (*)(plat::rtl::TComponent* owner, TViewerFrameLink* frame);
TfrmPreview* MakePreviewWindow(plat::rtl::TComponent* owner, TViewerFrameLink* frame);
// Installs a maker; null puts the default back.
void SetPreviewWindowMaker(PreviewWindowMaker maker);
