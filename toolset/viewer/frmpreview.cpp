// The preview window's form: its controls, localisation, lifetime, painting, the mouse of
// terrain previews, the 2-D choice and closing.
#include "viewer/frmpreview.h"

#include <cmath>

#include "veyrapaneleventhandlerforobject.h"
#include "plat/ui/actnlist.h"
#include "plat/sys/clock.h"
#include "plat/ui/graphics.h"
#include "plat/ui/windowstate.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "veymath/quaternion.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/scene.h"
#include "veyra/scene/sceneanimates.h"
#include "veyrapanel.h"
#include "viewer/viewerframelink.h"

using namespace plat::ui;

namespace {

// By Tag: the form, the common labels, the kind labels and the 2-D choice.
constexpr LocalizationEntry kPreviewLocalization[] = {
    {0, 0, 0},          {7901, -1, -1},  {154, -1, -1},  {7123, -1, -1},   {7094, -1, -1},
    {7224, -1, -1},     {5160, -1, -1},  {7556, -1, -1}, {7435, -1, -1},   {7423, -1, -1},
    {7212, -1, -1},     {7215, -1, -1},  {63255, -1, -1}, {7225, -1, -1},  {7637, -1, -1},
    {7433, -1, -1},     {67644, -1, -1}, {67645, -1, -1}, {7128, 7129, -1},
};
// Controls with no text of their own to translate carry this Tag, which is no row of
// kPreviewLocalization.
constexpr int kNoLocalization = -1;
// These values are row numbers in kPreviewLocalization, so a row inserted there shifts the ones
// after it and the constants must follow. kTagName = 2, for example, picks the row starting with
// 154. Several labels may share a Tag, as the five faction labels do.
constexpr int kTagForm = 1, kTagName = 2, kTagTag = 3, kTagComments = 4, kTagFaction = 5,
              kTagChallengeRating = 6, kTagLocked = 7, kTagDestination = 8, kTagTrap = 9, kTagDifficulty = 10,
              kTagSpawnOption = 11, kTagCost = 12, kTagActive = 13, kTagVolume = 14, kTagTriggerType = 15,
              kTag2D = 16, kTag3D = 17, kTagResRef = 18;
constexpr int kMaxEditLength = 1023;
constexpr float kTwoPi = 6.28318530717958647692f;
// Frames still follow a change this long: the fades it starts (as the area view does).
constexpr uint32_t kSettleMilliseconds = 1200;

// The form owns the control while parent decides where it appears, so a control deep inside a page
// still belongs to the form.
template <class T>
T* Add(TfrmPreview* form, TWinControl* parent, const char* name, int tag) {
    T* control = New<T>(form, parent, name);
    control->SetTag(tag);
    return control;
}

// Labels end at x = 118 and the edits start at 120, leaving a two-pixel gap. Callers pass a
// label's top two pixels below its edit's, such as 8 and 6, to line up the text.
TLabel* AddLabel(TfrmPreview* form, TWinControl* parent, const char* name, int tag, int top) {
    auto* label = Add<TLabel>(form, parent, name, tag);
    label->SetBounds(8, top, 110, 17);
    return label;
}

// The edits just display values: they are read-only and take the button-face colour to look it.
// The right edge, 120 + 140 = 260, fits the 272-pixel properties panel.
TEdit* AddEdit(TfrmPreview* form, TWinControl* parent, const char* name, int top) {
    auto* edit = Add<TEdit>(form, parent, name, kNoLocalization);
    edit->SetBounds(120, top, 140, 21);
    edit->SetReadOnly(true);
    edit->SetColor(clBtnFace);
    edit->SetMaxLength(kMaxEditLength);
    return edit;
}

TCheckBox* AddCheck(TfrmPreview* form, TWinControl* parent, const char* name, int tag, int top) {
    auto* check = Add<TCheckBox>(form, parent, name, tag);
    check->SetBounds(8, top, 250, 17);
    // Disabled because the box reports a state of the previewed object and is not there to be
    // changed.
    check->SetEnabled(false);
    return check;
}

TTabSheet* AddPage(TfrmPreview* form, TPageControl* pages, const char* name) {
    // The form is the owner and so frees the page; SetPageControl is what makes it a tab of pages.
    auto* page = new TTabSheet(form);
    page->SetName(name);
    page->SetTag(kNoLocalization);
    page->SetPageControl(pages);
    return page;
}

}  // namespace

// Gives null when there is no preview window or when it is of some other type, so callers have to
// test the result.
TfrmPreview* PreviewForm() { return dynamic_cast<TfrmPreview*>(PreviewWindow); }

namespace {

TfrmPreview* MakeForm(plat::rtl::TComponent* owner, TViewerFrameLink* frame) {
    return Create<TfrmPreview>(owner, frame);
}

// Starts at the default and is changed only through SetPreviewWindowMaker, which turns null back
// into the default. MakePreviewWindow can therefore call it without a test.
PreviewWindowMaker g_previewMaker = &MakeForm;

}  // namespace

TfrmPreview* MakePreviewWindow(plat::rtl::TComponent* owner, TViewerFrameLink* frame) {
    return g_previewMaker(owner, frame);
}

void SetPreviewWindowMaker(PreviewWindowMaker maker) { g_previewMaker = maker != nullptr ? maker : &MakeForm; }

TfrmPreview::TfrmPreview(plat::rtl::TComponent* owner, TViewerFrameLink* frame) : TForm(owner), FrameLink(frame) {
    // The order matters: localisation works on the controls' Tags, so they must exist, and the
    // controller needs apPreview with its mouse handlers already set in order to pass events on to
    // them.
    BuildDesign();
    LocalizeControls(this, kPreviewLocalization);
    Objects.clear();
    TerrainTile = nullptr;
    LookAt = Vector(0.0f, 0.0f, 0.0f);
    Controller = std::make_unique<TVeyraPanelEventHandlerForObject>(apPreview, this, nullptr);
    // The nine object pages start without tabs, and BuildDesign has already hidden the terrain
    // page's, so a new window shows no tab at all.
    for (TTabSheet* page : {tsCreature, tsDoor, tsEncounter, tsItem, tsPlaceable, tsSound, tsStore, tsTrigger,
                            tsWaypoint})
        page->SetTabVisible(false);
}

TfrmPreview::~TfrmPreview() {
    // Detached first so that a close raised during destruction does not reach FormClose and the
    // frame's action.
    OnClose = nullptr;
    // The panel takes its own mouse handlers back before anything else goes.
    Controller.reset();
    // Runs while the panel and the other controls still exist, since the form frees them only
    // after this body ends.
    Clear();
    Objects.clear();
    Image2D.reset();
}

void TfrmPreview::BuildDesign() {
    SetName("frmPreview");
    SetTag(kTagForm);
    SetCaption(u"Preview");
    SetClientWidth(640);
    SetClientHeight(420);

    // With a client area of 640 by 420, the properties panel takes 272 on the right and leaves 368
    // for the preview. Inside it the common fields take 160 at the top and the choice 30 at the
    // bottom, which leaves 230 for the pages.
    pProperties = Add<TPanel>(this, this, "pProperties", kNoLocalization);
    pProperties->SetAlign(alRight);
    pProperties->SetWidth(272);
    pProperties->SetBevelOuter(bvNone);
    pProperties->SetCaption(UString());

    pCommon = Add<TPanel>(this, pProperties, "pCommon", kNoLocalization);
    pCommon->SetAlign(alTop);
    pCommon->SetHeight(160);
    pCommon->SetBevelOuter(bvNone);
    pCommon->SetCaption(UString());
    lName = AddLabel(this, pCommon, "lName", kTagName, 8);
    eName = AddEdit(this, pCommon, "eName", 6);
    lTag = AddLabel(this, pCommon, "lTag", kTagTag, 34);
    eTag = AddEdit(this, pCommon, "eTag", 32);
    lResRef = AddLabel(this, pCommon, "lResRef", kTagResRef, 60);
    eResRef = AddEdit(this, pCommon, "eResRef", 58);
    lComments = AddLabel(this, pCommon, "lComments", kTagComments, 86);
    mComments = Add<TMemo>(this, pCommon, "mComments", kNoLocalization);
    mComments->SetBounds(8, 104, 252, 52);
    mComments->SetReadOnly(true);
    mComments->SetColor(clBtnFace);

    pChoice = Add<TPanel>(this, pProperties, "pChoice", kNoLocalization);
    pChoice->SetAlign(alBottom);
    pChoice->SetHeight(30);
    pChoice->SetBevelOuter(bvNone);
    pChoice->SetCaption(UString());
    rb3D = Add<TRadioButton>(this, pChoice, "rb3D", kTag3D);
    rb3D->SetBounds(8, 6, 80, 17);
    // Checked before the click handlers are attached: if checking raises a click, rbDClick would
    // use p2D, which is created further down.
    rb3D->SetChecked(true);
    rb2D = Add<TRadioButton>(this, pChoice, "rb2D", kTag2D);
    rb2D->SetBounds(100, 6, 80, 17);
    rb3D->OnClick = [this](TObject* sender) { rbDClick(sender); };
    rb2D->OnClick = [this](TObject* sender) { rbDClick(sender); };

    pcProperties = Add<TPageControl>(this, pProperties, "pcProperties", kNoLocalization);
    pcProperties->SetAlign(alClient);
    tsCreature = AddPage(this, pcProperties, "tsCreature");
    lCreatureFaction = AddLabel(this, tsCreature, "lCreatureFaction", kTagFaction, 8);
    eCreatureFaction = AddEdit(this, tsCreature, "eCreatureFaction", 6);
    lChallengeRating = AddLabel(this, tsCreature, "lChallengeRating", kTagChallengeRating, 34);
    eChallengeRating = AddEdit(this, tsCreature, "eChallengeRating", 32);

    tsDoor = AddPage(this, pcProperties, "tsDoor");
    lDoorFaction = AddLabel(this, tsDoor, "lDoorFaction", kTagFaction, 8);
    eDoorFaction = AddEdit(this, tsDoor, "eDoorFaction", 6);
    lDoorDestination = AddLabel(this, tsDoor, "lDoorDestination", kTagDestination, 34);
    eDoorDestination = AddEdit(this, tsDoor, "eDoorDestination", 32);
    lDoorTrap = AddLabel(this, tsDoor, "lDoorTrap", kTagTrap, 60);
    eDoorTrap = AddEdit(this, tsDoor, "eDoorTrap", 58);
    xbDoorLocked = AddCheck(this, tsDoor, "xbDoorLocked", kTagLocked, 86);

    tsEncounter = AddPage(this, pcProperties, "tsEncounter");
    lEncounterFaction = AddLabel(this, tsEncounter, "lEncounterFaction", kTagFaction, 8);
    eEncounterFaction = AddEdit(this, tsEncounter, "eEncounterFaction", 6);
    lDifficulty = AddLabel(this, tsEncounter, "lDifficulty", kTagDifficulty, 34);
    eDifficulty = AddEdit(this, tsEncounter, "eDifficulty", 32);
    lSpawnOption = AddLabel(this, tsEncounter, "lSpawnOption", kTagSpawnOption, 60);
    eSpawnOption = AddEdit(this, tsEncounter, "eSpawnOption", 58);

    tsItem = AddPage(this, pcProperties, "tsItem");
    lCost = AddLabel(this, tsItem, "lCost", kTagCost, 8);
    eItemCost = AddEdit(this, tsItem, "eItemCost", 6);

    tsPlaceable = AddPage(this, pcProperties, "tsPlaceable");
    lPlaceableFaction = AddLabel(this, tsPlaceable, "lPlaceableFaction", kTagFaction, 8);
    ePlaceableFaction = AddEdit(this, tsPlaceable, "ePlaceableFaction", 6);
    lPlaceableTrap = AddLabel(this, tsPlaceable, "lPlaceableTrap", kTagTrap, 34);
    ePlaceableTrap = AddEdit(this, tsPlaceable, "ePlaceableTrap", 32);
    xbPlaceableLocked = AddCheck(this, tsPlaceable, "xbPlaceableLocked", kTagLocked, 60);

    tsSound = AddPage(this, pcProperties, "tsSound");
    lActive = AddLabel(this, tsSound, "lActive", kTagActive, 8);
    xbActive = AddCheck(this, tsSound, "xbActive", kNoLocalization, 8);
    // The caption is in lActive, so the check box carries no text and is moved to the edit column,
    // just wide enough for its box.
    xbActive->SetBounds(120, 8, 20, 17);
    lVolume = AddLabel(this, tsSound, "lVolume", kTagVolume, 34);
    eVolume = AddEdit(this, tsSound, "eVolume", 32);

    // The store page has no controls of its own, and neither has the waypoint page; the common
    // fields above serve for them.
    tsStore = AddPage(this, pcProperties, "tsStore");

    tsTrigger = AddPage(this, pcProperties, "tsTrigger");
    lTriggerFaction = AddLabel(this, tsTrigger, "lTriggerFaction", kTagFaction, 8);
    eTriggerFaction = AddEdit(this, tsTrigger, "eTriggerFaction", 6);
    lTriggerType = AddLabel(this, tsTrigger, "lTriggerType", kTagTriggerType, 34);
    eTriggerType = AddEdit(this, tsTrigger, "eTriggerType", 32);
    lTriggerDestination = AddLabel(this, tsTrigger, "lTriggerDestination", kTagDestination, 60);
    eTriggerDestination = AddEdit(this, tsTrigger, "eTriggerDestination", 58);
    lTriggerTrap = AddLabel(this, tsTrigger, "lTriggerTrap", kTagTrap, 86);
    eTriggerTrap = AddEdit(this, tsTrigger, "eTriggerTrap", 84);

    tsWaypoint = AddPage(this, pcProperties, "tsWaypoint");
    // The terrain page never shows its tab.
    tsTerrain = AddPage(this, pcProperties, "tsTerrain");
    tsTerrain->SetTabVisible(false);

    apPreview = new TVeyraPanel(this);
    apPreview->SetName("apPreview");
    apPreview->SetTag(kNoLocalization);
    apPreview->SetAlign(alClient);
    // Lying inside the 3-D panel and filling it, this panel covers the scene when visible. It
    // starts hidden to match rb3D being checked.
    p2D = Add<TPanel>(this, apPreview, "p2D", kNoLocalization);
    p2D->SetAlign(alClient);
    p2D->SetCaption(UString());
    p2D->SetVisible(false);
    img2D = Add<TImage>(this, p2D, "img2D", kNoLocalization);
    img2D->SetAlign(alClient);
    img2D->SetCenter(true);

    // The panel's mouse goes to the object controller first, which calls these on.
    apPreview->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        apPreviewMouseDown(s, b, sh, x, y);
    };
    apPreview->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { apPreviewMouseMove(s, sh, x, y); };
    apPreview->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        apPreviewMouseUp(s, b, sh, x, y);
    };
    OnPaint = [this](TObject* sender) { FormPaint(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
}

void TfrmPreview::FormPaint(TObject*) {
    // Controller is null until the constructor has made it and again once the destructor has reset
    // it, and a paint may arrive at either time.
    if (Controller) Controller->Render();
}

// Tells whether another frame is needed. A change in the activity count asks for one at once and
// opens a settling period; after that, frames continue while the period runs, during a right drag,
// or while the scene itself animates.
bool TfrmPreview::FrameWanted() {
    const uint64_t activity = plat::ui::DisplayActivity();
    const uint32_t now = plat::sys::GetTickCount();
    if (activity != seenActivity_) {
        seenActivity_ = activity;
        settleUntil_ = now + kSettleMilliseconds;
        return true;
    }
    // The signed difference survives the tick counter's wrap. With now = 4294967000 the deadline
    // wraps to 904, yet 904 - now in 32 bits is still 1200, whereas comparing the two directly
    // would end the period at once.
    if (static_cast<int32_t>(settleUntil_ - now) > 0 || RightDrag) return true;
    Scene* scene = apPreview != nullptr ? apPreview->GetScene() : nullptr;
    return scene != nullptr && SceneAnimates(scene);
}

void TfrmPreview::FormClose(TObject*, TCloseAction&) {
    if (FrameLink == nullptr) return;
    // Clears the check on the frame's action so that it agrees with the closed window. The close
    // action is left as it came, and both the link and the action may be null.
    if (TAction* action = FrameLink->Items().actShowPreviewWindow) action->SetChecked(false);
}

// Serves both buttons and looks at their state, not the sender, so it gives the same result
// whichever one was clicked.
void TfrmPreview::rbDClick(TObject*) {
    if (rb2D->Checked()) p2D->SetVisible(true);
    if (rb3D->Checked()) p2D->SetVisible(false);
}

void TfrmPreview::apPreviewMouseDown(TObject*, TMouseButton button, TShiftState, int, int) {
    if (button == mbRight) RightDrag = true;
}

// The release of any button ends the drag, not just the right one.
void TfrmPreview::apPreviewMouseUp(TObject*, TMouseButton, TShiftState, int, int) { RightDrag = false; }

void TfrmPreview::apPreviewMouseMove(TObject*, TShiftState, int x, int) {
    // Orbiting is for terrain previews; without a tile the move changes nothing here, not even
    // LastX.
    if (TerrainTile == nullptr) return;
    Camera* camera = apPreview->GetCamera();
    const int width = apPreview->Width();
    if (RightDrag && camera != nullptr && width > 0) {
        // Dragging across the full width makes one full turn. On a panel 368 wide, moving 92
        // pixels to the left gives 2 pi / 368 * 92, a quarter turn. The width test above keeps the
        // division from meeting zero.
        const float angle = kTwoPi / static_cast<float>(width) * static_cast<float>(LastX - x);
        // A turn about the z axis, which takes the half angle: for a quarter turn both cosine and
        // sine are about 0.707. It is the left factor of the product, so the axis is the world's
        // and the camera keeps its tilt.
        const Quaternion turn(std::cos(angle / 2.0f), 0.0f, 0.0f, std::sin(angle / 2.0f));
        camera->SetPosition(0.0f, 0.0f, 0.0f);
        camera->SetOrientation(Quaternion::Multiply(turn, camera->GetOrientation()));
        // The camera's own z axis points away from what it looks at. Stepping back along it from
        // LookAt by twice BoundRadius, 10 units for a radius of 5, keeps the distance constant,
        // however many small turns add up.
        const Vector back = Quaternion::Rotate(camera->GetOrientation(), Vector(0.0f, 0.0f, 1.0f));
        const Vector position = LookAt + back * (2.0f * BoundRadius);
        camera->SetPosition(position.x, position.y, position.z);
    }
    // Recorded on moves without a drag as well. Pressing the button stores no position, so the
    // first step of a drag is measured from the last move; updating only while dragging would make
    // the view jump.
    LastX = x;
}
