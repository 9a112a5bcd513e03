/*
 * Links a placed door or trigger of the open area with a door, trigger or waypoint of a chosen
 * target area, in either or both directions. The constructor lists the areas, loads the current
 * one and shows the link the source already holds. Loading an area fills the candidate vectors,
 * the list boxes and the preview panel together, and each list item carries an index into its
 * vector. Clicks in a list or in the panel end up as a list selection, which OK reads. OK then
 * writes tags and link flags, places waypoints where a trigger is the destination, and saves the
 * instance files it changed.
 */
#include "dialogs/dlgareatransition.h"

#include <cstring>
#include <exception>
#include <string>

#include "dialogs/dialoghost.h"
#include "services/funcp.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/resgff.h"
#include "module/area.h"
#include "module/areafile.h"
#include "module/resourcefilename.h"
#include "module/scenesegmenthit.h"
#include "areaview/areaoverlays.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "objects/triggerinstance.h"
#include "objects/triggertemplate.h"
#include "objects/waypointinstance.h"
#include "panels/veyrapanel.h"
#include "plat/gl/context.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/helpwindow.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "cameras/veyrapaneleventhandlerforarea.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/hitinfo.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

constexpr uint16_t kAreaType = 2012;
constexpr uint16_t kInstanceFileType = 2023;
constexpr int32_t kAreaTransitionTrigger = 1;
// World units along one side of a tile: an area 8 tiles wide spans 80 units, and its middle lies
// at 8 * 5 = 40.
constexpr float kTileSize = 10.0f;
constexpr const char* kWaypointModel = "gi_waypoint";
constexpr intptr_t kDoorUserTag = TKRDoorInstance::kUserTag;

constexpr uint32_t kQuestionCaption = 63391;
constexpr uint32_t kIncompleteText = 66905;
constexpr uint32_t kNoAreaOpenText = 66906;
constexpr uint32_t kAreaUnreadableText = 66907;
constexpr uint32_t kSourceTagIsBlueprintText = 66908;
constexpr uint32_t kTargetTagIsBlueprintText = 66909;
constexpr uint32_t kNoSourceText = 66910;
constexpr uint32_t kAlreadyLinkedText = 66911;
constexpr uint32_t kConfirmText = 67050;
constexpr uint32_t kContinueText = 67052;

const Vector kSelectedTriggerColour{0.8f, 0.8f, 1.0f};
const Vector kTriggerColour{0.4f, 0.4f, 1.0f};

// Rows 0 and 1 leave a control as it is: LocalizeControls gives Tag 0 the row 1.
const LocalizationEntry kTexts[] = {
    {-1, -1, -1},   {-1, -1, -1},   {1082, -1, -1}, {7157, -1, -1}, {7168, -1, -1}, {7165, -1, -1},
    {7162, -1, -1}, {7163, -1, -1}, {7158, -1, -1}, {5349, -1, -1}, {7167, -1, -1}, {6588, -1, -1},
    {7161, -1, -1}, {7160, -1, -1}, {7159, -1, -1}, {7164, -1, -1}, {5197, -1, -1}, {67, -1, -1},
};
// Each value is the position of a text in kTexts and is stored as the Tag of a control, so the
// order here must follow the table: kRowForm is 2 and picks the third entry, kRowCancel is 17 and
// picks the last. A new row has to be inserted in both places.
enum TextRow : int {
    kRowForm = 2,
    kRowTargetArea,
    kRowConnect,
    kRowBothWays,
    kRowCurrentToTarget,
    kRowTargetToCurrent,
    kRowTargetType,
    kRowDoor,
    kRowTrigger,
    kRowWaypoint,
    kRowDoors,
    kRowTriggers,
    kRowWaypoints,
    kRowDisplay,
    kRowOK,
    kRowCancel,
};

UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }

// Goes through the concrete instance class to reach the part that holds the tag. Objects that are
// not a door, trigger or waypoint give null, which TagOf turns into an empty tag.
TKRObject* DataOf(TKRBase* object) {
    if (object == nullptr) return nullptr;
    if (TKRDoorInstance* door = object->AsDoor()) return door;
    if (TKRTriggerInstance* trigger = object->AsTrigger()) return trigger;
    if (TKRWaypointInstance* waypoint = object->AsWaypoint()) return waypoint;
    return nullptr;
}

CExoString TagOf(TKRBase* object) {
    TKRObject* data = DataOf(object);
    return data != nullptr ? data->Tag : CExoString();
}

// Zero means that no kind is recorded. Waypoints get it too, since only doors and triggers hold a
// link; ShowHeldLink reads zero as "may be a door or a waypoint".
uint8_t LinkFlagsOf(TKRBase* object) {
    if (object == nullptr) return 0;
    if (TKRDoorInstance* door = object->AsDoor()) return door->LinkedToFlags;
    if (TKRTriggerInstance* trigger = object->AsTrigger()) return trigger->LinkedToFlags;
    return 0;
}

CExoString LinkOf(TKRBase* object) {
    if (object == nullptr) return CExoString();
    if (TKRDoorInstance* door = object->AsDoor()) return door->LinkedTo;
    if (TKRTriggerInstance* trigger = object->AsTrigger()) return trigger->LinkedTo;
    return CExoString();
}

bool SameText(const CExoString& a, const CExoString& b) { return !(a != b); }

// The vectors may hold null for objects whose model could not be made; deleting null does nothing,
// so no test is needed.
void DeleteObjects(std::vector<CVeyObject*>& objects) {
    for (CVeyObject* object : objects) delete object;
    objects.clear();
}

// Makes the panel's own object for a placed one, at the same position and orientation. It returns
// null for an empty model name or a failed creation, and the callers store that null so their
// vectors keep matching indices.
CVeyObject* MakePanelObject(const char* model, Scene* scene, TKRBase* placed, intptr_t userTag) {
    if (model == nullptr || *model == 0) return nullptr;
    CVeyObject* object = VeyObjectCreate(model, nullptr, nullptr);
    if (object == nullptr) return nullptr;
    object->SetPosition(placed->Position);
    object->SetOrientation(placed->Orientation);
    object->AddToScene(scene);
    object->SetUserTag(userTag);
    // Stored as a TKRBase pointer. PickCandidate casts to the same type before it compares,
    // because the address of a derived object may differ from that of its base.
    object->SetUserData(placed);
    return object;
}

}  // namespace

// ---- helpers others call -------------------------------------------------------------------

int PickTriggerByOutline(const std::vector<TKRTriggerInstance*>& triggers, const Vector& start,
                         const Vector& direction) {
    // Follows the view ray to the horizontal plane through each vertex and asks whether the point
    // reached lies inside the outline. From z 20 with direction z -0.5, a vertex at height 0 is
    // reached at (0 - 20) / -0.5 = 40 along the ray. All vertex heights are tried because an
    // outline need not be level. The result is an index into `triggers`, or -1.
    int found = -1;
    for (size_t i = 0; i < triggers.size(); ++i) {
        TKRTriggerInstance* trigger = triggers[i];
        if (trigger == nullptr) continue;
        for (int k = 0; k < trigger->Vertices.Count(); ++k) {
            const Vector* point = trigger->Vertices[k];
            // A level ray never reaches a horizontal plane, and the division below would be by
            // zero.
            if (point == nullptr || direction.z == 0.0f) continue;
            const float height = trigger->Position.z + point->z;
            const float along = (height - start.z) / direction.z;
            const Vector at = start + direction * along;
            if (TKRPolygon::ContainsPoint(trigger->Vertices, trigger->Position, at)) {
                // The break ends only the vertex loop. Later triggers are still tried, so where
                // outlines overlap the last one in the list wins.
                found = static_cast<int>(i);
                break;
            }
        }
    }
    return found;
}

// Writes the destination's tag and kind into a door or trigger; other objects are left alone. A
// null on either side keeps the old link, which is what happens when no waypoint could be made for
// a trigger.
void SetTransitionLink(TKRBase* object, TKRBase* destination) {
    if (object == nullptr || destination == nullptr) return;
    const CExoString tag = TagOf(destination);
    // Everything that is not a door is flagged as a waypoint. A trigger must therefore not be
    // passed as destination; MakeLink hands over a waypoint made for it instead.
    const uint8_t flags = destination->AsDoor() != nullptr ? TKRDoor::kLinkDoor : TKRDoor::kLinkWaypoint;
    if (TKRDoorInstance* door = object->AsDoor()) {
        door->LinkedTo = tag;
        door->LinkedToFlags = flags;
    } else if (TKRTriggerInstance* trigger = object->AsTrigger()) {
        trigger->LinkedTo = tag;
        trigger->LinkedToFlags = flags;
    }
}

// ---- construction --------------------------------------------------------------------------

TdlgAreaTransition::TdlgAreaTransition(plat::rtl::TComponent* owner, DialogHost* host, TKRBase* placedObject,
                                       TKRBase* source, plat::gl::Context* shareContext)
    : TForm(owner), Host(host) {
    SetName("dlgAreaTransition");
    SetCaption(u"Area Transition");
    SetPosition(poOwnerFormCenter);
    SetClientWidth(820);
    SetClientHeight(540);
    TSizeConstraints limits;
    limits.MinWidth = 600;
    limits.MinHeight = 300;
    SetConstraints(limits);
    BuildControls();
    // Has to follow BuildControls, since the texts are chosen by the tags given there.
    LocalizeControls(this, kTexts);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnResize = [this](TObject* s) { FormResize(s); };

    // The three typed pointers are views of this same object, kept so that later code can ask for
    // its kind without another cast. None of them is owned.
    Source = source;
    if (source != nullptr) {
        SourceDoor = source->AsDoor();
        SourceTrigger = source->AsTrigger();
        SourceWaypoint = source->AsWaypoint();
    }
    // The object that is never offered as a target, so that it can't be linked to itself. It is
    // compared by address with the entries of the instance file, so `placedObject` is the one to
    // use when `source` is not itself such an entry.
    Excluded = placedObject != nullptr ? placedObject : source;
    if (TInstanceViewerLink* viewer = CurrentInstanceViewer()) {
        CurrentFile = viewer->GetInstanceFile();
        if (viewer->GetArea() != nullptr) CurrentArea = viewer->GetArea()->ResRef;
        // When the viewer has no area, or one without a resref, the instance file is asked for it.
        // The resref is needed to recognise the current area in the list.
        if (!CurrentArea.IsSet() && CurrentFile != nullptr) CurrentFile->GetAreaResRef(CurrentArea);
    }
    if (shareContext != nullptr && vpArea->Context() != nullptr) plat::gl::ShareLists(shareContext, vpArea->Context());
    PanelScene = vpArea->GetScene();

    // The controller chains the panel's mouse handlers set above and calls the overlay after
    // each frame; both go in the destructor, the controller first.
    AfterRender = std::make_unique<TBMemFuncP2<TdlgAreaTransition, void>>(this, &TdlgAreaTransition::DrawOverlay);
    CameraController = std::make_unique<TVeyraPanelEventHandlerForArea>(vpArea, this, AfterRender.get());

    // Stays empty when the alias table is missing. The area list is then empty as well, and
    // SaveInstanceFile reports a failure instead of writing.
    if (g_pExoBase != nullptr && g_pExoBase->Aliases != nullptr)
        WorkDirectory = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    // Uses WorkDirectory for the search and CurrentArea for the first selection, so both must be
    // set before this call.
    FillAreaList();

    UpdateDirectionControls();
    // A waypoint holds no link of its own, so a waypoint source can only be linked to: the target
    // names it. A door starts with doors as targets, anything else with triggers, and both of
    // those start with links in both directions.
    if (SourceWaypoint != nullptr) {
        rbTargetTrigger->SetChecked(true);
        rbTargetToCurrent->SetChecked(true);
    } else {
        (SourceDoor != nullptr ? rbTargetDoor : rbTargetTrigger)->SetChecked(true);
        rbBothWays->SetChecked(true);
    }
    // Starts with the current area as target. This sets TargetArea, which ShowHeldLink relies on
    // to search that area first without loading it again.
    for (int i = 0; i < static_cast<int>(AreaList.size()); ++i)
        if (AreaList[static_cast<size_t>(i)] == CurrentArea && CurrentFile != nullptr) LoadTargetArea(i);
    ShowHeldLink();
}

TdlgAreaTransition::~TdlgAreaTransition() {
    // The panel's objects go while the scene and the list boxes still exist, and before the
    // instance file whose placed objects they point to is freed.
    ClearTargets();
    CameraController.reset();
    AfterRender.reset();
    // A borrowed file belongs to an open viewer and must outlive the dialog. Only a file made by
    // LoadTargetArea is cleared and deleted.
    if (TargetFileOwned && TargetFile != nullptr) {
        TargetFile->Clear();
        delete TargetFile;
    }
    TargetFile = nullptr;
}

void TdlgAreaTransition::BuildControls() {
    pBottom = New<TPanel>(this, this, "pBottom");
    pBottom->SetAlign(alBottom);
    pBottom->SetHeight(40);
    pBottom->SetCaption(u"");
    pBottom->SetBevelOuter(bvNone);
    bOK = New<TButton>(this, pBottom, "bOK");
    bOK->SetTag(kRowOK);
    bOK->SetDefault(true);
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    bCancel = New<TButton>(this, pBottom, "bCancel");
    bCancel->SetTag(kRowCancel);
    bCancel->SetCancel(true);
    bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };

    TPanel* pLeft = New<TPanel>(this, this, "pLeft");
    pLeft->SetAlign(alLeft);
    pLeft->SetWidth(260);
    pLeft->SetCaption(u"");
    pLeft->SetBevelOuter(bvNone);
    lTargetArea = New<TLabel>(this, pLeft, "lTargetArea");
    lTargetArea->SetTag(kRowTargetArea);
    cbAreas = New<TComboBox>(this, pLeft, "cbAreas");
    cbAreas->SetStyle(csDropDownList);
    cbAreas->OnChange = [this](TObject* s) { cbAreasChange(s); };

    gbConnect = New<TGroupBox>(this, pLeft, "gbConnect");
    gbConnect->SetTag(kRowConnect);
    // The parent decides which buttons exclude each other. With direction and target type in
    // separate group boxes, one choice of each can be checked at the same time.
    auto radio = [this](TWinControl* parent, const char* name, int row) {
        TRadioButton* button = New<TRadioButton>(this, parent, name);
        button->SetTag(row);
        return button;
    };
    rbBothWays = radio(gbConnect, "rbBothWays", kRowBothWays);
    rbCurrentToTarget = radio(gbConnect, "rbCurrentToTarget", kRowCurrentToTarget);
    rbTargetToCurrent = radio(gbConnect, "rbTargetToCurrent", kRowTargetToCurrent);
    rbBothWays->SetChecked(true);
    gbTargetType = New<TGroupBox>(this, pLeft, "gbTargetType");
    gbTargetType->SetTag(kRowTargetType);
    rbTargetDoor = radio(gbTargetType, "rbTargetDoor", kRowDoor);
    rbTargetTrigger = radio(gbTargetType, "rbTargetTrigger", kRowTrigger);
    rbTargetWaypoint = radio(gbTargetType, "rbTargetWaypoint", kRowWaypoint);
    for (TRadioButton* button : {rbTargetDoor, rbTargetTrigger, rbTargetWaypoint})
        button->OnClick = [this](TObject* s) { rbTargetTypeClick(s); };

    // Builds one caption and list pair and hands the label and the list back through the reference
    // parameters. The form owns everything made here, so nothing needs freeing.
    auto listPanel = [&](const char* panelName, const char* labelName, int row, const char* listName,
                         TLabel*& label, TListBox*& list) {
        TPanel* panel = New<TPanel>(this, pLeft, panelName);
        panel->SetCaption(u"");
        panel->SetBevelOuter(bvNone);
        label = New<TLabel>(this, panel, labelName);
        label->SetTag(row);
        label->SetAlign(alTop);
        list = New<TListBox>(this, panel, listName);
        // Sorting separates the item order from the order of loading. If "gate" is loaded as 0 and
        // "arch" as 1, "arch" is item 0 but carries 1. An item position must therefore never be
        // used directly as an index into a target vector.
        list->SetSorted(true);
        list->SetHeight(150);
        return panel;
    };
    // The three panels share the left side, and UpdateDirectionControls shows just the one for the
    // checked target type.
    pAreaDoors = listPanel("pAreaDoors", "lAvailableDoors", kRowDoors, "lbAreaDoors", lAvailableDoors, lbAreaDoors);
    pAreaTriggers = listPanel("pAreaTriggers", "lAvailableTriggers", kRowTriggers, "lbAreaTriggers",
                              lAvailableTriggers, lbAreaTriggers);
    pAreaWaypoints = listPanel("pAreaWaypoints", "lAvailableWaypoints", kRowWaypoints, "lbAreaWaypoints",
                               lAvailableWaypoints, lbAreaWaypoints);
    lbAreaDoors->OnClick = [this](TObject* s) { lbAreaDoorsClick(s); };
    lbAreaTriggers->OnClick = [this](TObject* s) { lbAreaTriggersClick(s); };
    lbAreaWaypoints->OnClick = [this](TObject* s) { lbAreaWaypointsClick(s); };

    pClient = New<TPanel>(this, this, "pClient");
    pClient->SetAlign(alClient);
    pClient->SetCaption(u"");
    pClient->SetBevelOuter(bvNone);
    stAreaDisplayCaption = New<TStaticText>(this, pClient, "stAreaDisplayCaption");
    stAreaDisplayCaption->SetTag(kRowDisplay);
    stAreaDisplayCaption->SetAlign(alTop);
    lAreaDisplayStatus = New<TLabel>(this, pClient, "lAreaDisplayStatus");
    lAreaDisplayStatus->SetAlign(alBottom);
    lAreaDisplayStatus->SetCaption(u"");
    vpArea = New<TVeyraPanel>(this, pClient, "vpArea");
    vpArea->SetAlign(alClient);
    vpArea->BGRed = vpArea->BGGreen = vpArea->BGBlue = 0.0f;
    vpArea->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        vpAreaMouseDown(s, b, sh, x, y);
    };
    vpArea->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { vpAreaMouseMove(s, sh, x, y); };
    SetTag(kRowForm);
}

void TdlgAreaTransition::FillAreaList() {
    cbAreas->Items().Clear();
    // The box sorts by display name while AreaList keeps the order in which the files were found.
    // Each item therefore carries its index into AreaList as its object value.
    cbAreas->SetSorted(true);
    AreaList.clear();
    if (WorkDirectory.IsEmpty()) return;
    const std::string folder = WorkDirectory.Text();
    // No separator is added between folder and pattern, so the alias path has to end in one.
    const auto entries = plat::sys::FindFiles(folder + "*.ARE");
    if (!entries) return;
    for (const plat::sys::FindEntry& entry : *entries) {
        if (entry.IsDirectory()) continue;
        const size_t dot = entry.name.rfind('.');
        // Cuts at the last dot: "area001.are" gives "area001", while "a.b.are" gives "a.b", which
        // still has to pass the name test below.
        const CExoString stem(entry.name.substr(0, dot).c_str());
        // Only names that can be resources of the folder: a name with dots or path
        // characters never becomes a path below.
        if (!IsSafeResourceName(stem)) continue;
        const int index = static_cast<int>(AreaList.size());
        AreaList.push_back(CResRef(stem));
        const CExoString name = ReadAreaName(stem.Text(), EditingLanguage);
        cbAreas->Items().AddObject(Wide(name), reinterpret_cast<void*>(static_cast<intptr_t>(index)));
    }
    // Looks for the current area through the carried indices, since the item positions come from
    // the sorting. When the area has no file in the folder, nothing is selected.
    for (int i = 0; i < cbAreas->Items().Count(); ++i)
        if (AreaList[static_cast<size_t>(reinterpret_cast<intptr_t>(cbAreas->Items().Objects(i)))] == CurrentArea)
            cbAreas->SetItemIndex(i);
}

void TdlgAreaTransition::ShowHeldLink() {
    // Finds the object that the source's link leads to and selects it, so the dialog opens on the
    // existing link. When no area holds the tag, the selections made by the constructor stay as
    // they are.
    if (CurrentFile == nullptr) return;
    const CExoString link = LinkOf(Source);
    if (link.IsEmpty()) return;
    // The flags say which kind the link leads to; a link without them may lead to either.
    const uint8_t flags = LinkFlagsOf(Source);
    std::vector<bool> kinds;  // true: door
    // Each test rules out one kind: kLinkDoor leaves only doors, kLinkWaypoint only waypoints, and
    // zero leaves both, with doors tried first.
    if (flags != TKRDoor::kLinkWaypoint) kinds.push_back(true);
    if (flags != TKRDoor::kLinkDoor) kinds.push_back(false);
    // The current area first, as loaded; then the others in the list's order.
    std::vector<int> order;
    if (TargetArea >= 0) order.push_back(TargetArea);
    for (int i = 0; i < static_cast<int>(AreaList.size()); ++i)
        if (i != TargetArea) order.push_back(i);
    for (const int area : order) {
        for (const bool door : kinds) {
            // The tag test spares the cost of loading every area into the panel. The area already
            // loaded skips it, because its candidates can be searched directly.
            if (area != TargetArea && !AreaHoldsTag(AreaList[static_cast<size_t>(area)], link, door)) continue;
            // This sets TargetArea to `area`. If the choice below fails, the second kind is then
            // searched in the lists just loaded, without another load.
            if (area != TargetArea) LoadTargetArea(area);
            const std::vector<TKRBase*> candidates =
                door ? std::vector<TKRBase*>(TargetDoors.begin(), TargetDoors.end())
                     : std::vector<TKRBase*>(TargetWaypoints.begin(), TargetWaypoints.end());
            // The tag test and the loaded lists can disagree, for instance when the area could not
            // be loaded completely. The search then simply goes on.
            if (!ChooseCandidate(door ? lbAreaDoors : lbAreaWaypoints, candidates, link)) continue;
            for (int i = 0; i < cbAreas->Items().Count(); ++i)
                if (reinterpret_cast<intptr_t>(cbAreas->Items().Objects(i)) == area) cbAreas->SetItemIndex(i);
            (door ? rbTargetDoor : rbTargetWaypoint)->SetChecked(true);
            // Needed after the type is checked: it shows the matching list and, for a waypoint,
            // limits the direction to current-to-target.
            UpdateDirectionControls();
            return;
        }
    }
}

bool TdlgAreaTransition::AreaHoldsTag(const CResRef& area, const CExoString& tag, bool door) {
    // An area open in a viewer is judged by its live objects alone. If the tag is missing there
    // the answer is false, even when the saved file still has it.
    if (TGITFile* open = Host != nullptr ? Host->OpenAreaInstanceFile(area) : nullptr) {
        for (const auto& placed : door ? open->DoorList : open->WaypointList)
            if (placed.get() != Excluded && SameText(TagOf(placed.get()), tag)) return true;
        return false;
    }
    // Only the tags are needed: the saved file is read without making any object.
    CResGFF gff(kInstanceFileType, "GIT ", area);
    CResStruct top;
    CResList list;
    // A file that is missing, unreadable or without the list counts as not holding the tag, so one
    // bad area doesn't stop the search through the others.
    if (!gff.IsLoaded() || !gff.GetTopLevelStruct(&top) || !gff.GetList(&list, &top, door ? "Door List" : "WaypointList"))
        return false;
    const uint32_t count = gff.GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        bool found = false;
        // `found` is set by GetString, so it must be tested after the comparison. Without it, a
        // missing field could pass for a match with its default text.
        if (gff.GetListElement(&element, &list, i) && SameText(gff.GetString(&element, "Tag", found), tag) && found)
            return true;
    }
    return false;
}

// Selects the first item, in sorted order, whose candidate has the tag. The item's carried index
// is checked against the vector before use, and without a match the selection is not touched.
bool TdlgAreaTransition::ChooseCandidate(TListBox* list, const std::vector<TKRBase*>& candidates,
                                         const CExoString& tag) {
    for (int item = 0; item < list->Items().Count(); ++item) {
        const auto index = static_cast<size_t>(reinterpret_cast<intptr_t>(list->Items().Objects(item)));
        if (index < candidates.size() && SameText(TagOf(candidates[index]), tag)) {
            list->SetItemIndex(item);
            return true;
        }
    }
    return false;
}

// ---- state of the controls -----------------------------------------------------------------

int TdlgAreaTransition::ShowModal() {
    // Without an open area there is no source area to link from.
    if (CurrentFile == nullptr) {
        Warn(kNoAreaOpenText);
        SetModalResult(mrCancel);
        return mrCancel;
    }
    return TForm::ShowModal();
}

// Allows only links from the source to the target. The update comes first so the other two
// directions are disabled, then the remaining one is checked. Passing false enables them again but
// does not bring back an earlier choice.
void TdlgAreaTransition::SetOneWay(bool oneWay) {
    OneWay = oneWay;
    UpdateDirectionControls();
    if (oneWay) rbCurrentToTarget->SetChecked(true);
}

void TdlgAreaTransition::UpdateDirectionControls() {
    // A waypoint can't store a link, so with a waypoint as target only the source can name the
    // other side. For doors and triggers the other directions return, unless SetOneWay has closed
    // them.
    if (rbTargetWaypoint->Checked()) {
        rbCurrentToTarget->SetChecked(true);
        rbBothWays->SetEnabled(false);
        rbTargetToCurrent->SetEnabled(false);
    } else {
        rbBothWays->SetEnabled(!OneWay);
        rbTargetToCurrent->SetEnabled(!OneWay);
    }
    const bool door = rbTargetDoor->Checked(), trigger = rbTargetTrigger->Checked(),
               waypoint = rbTargetWaypoint->Checked();
    // The constructor calls this before any type is checked. The panels then keep their visibility
    // until a type is known.
    if (!door && !trigger && !waypoint) return;
    pAreaDoors->SetVisible(door);
    pAreaTriggers->SetVisible(trigger);
    pAreaWaypoints->SetVisible(waypoint);
}

void TdlgAreaTransition::FormShow(TObject*) { RecreateHelpWindow(); }
void TdlgAreaTransition::FormPaint(TObject*) { RenderPanel(); }
void TdlgAreaTransition::FormResize(TObject*) {}

void TdlgAreaTransition::cbAreasChange(TObject*) {
    const int item = cbAreas->ItemIndex();
    if (item < 0) return;
    const int area = static_cast<int>(reinterpret_cast<intptr_t>(cbAreas->Items().Objects(item)));
    // Choosing the loaded area again does not reload it, which would drop the selection in the
    // candidate lists.
    if (area != TargetArea) LoadTargetArea(area);
}

void TdlgAreaTransition::rbTargetTypeClick(TObject*) {
    UpdateDirectionControls();
    // The boxes and the trigger highlight depend on the checked type, so the panel is drawn again.
    RenderPanel();
}

void TdlgAreaTransition::lbAreaDoorsClick(TObject*) { RenderPanel(); }
void TdlgAreaTransition::lbAreaTriggersClick(TObject*) { RenderPanel(); }
void TdlgAreaTransition::lbAreaWaypointsClick(TObject*) { RenderPanel(); }
void TdlgAreaTransition::bCancelClick(TObject*) { SetModalResult(mrCancel); }

void TdlgAreaTransition::RenderPanel() {
    // A paint can arrive while the controller does not exist: before the constructor has made it
    // or after the destructor has released it.
    if (CameraController) CameraController->Render();
}

int TdlgAreaTransition::Ask(uint32_t strRef, unsigned flags) {
    return ShowMessageBox(this, GetTlkString(strRef).Text(), GetTlkString(kQuestionCaption).Text(), flags, nullptr);
}

void TdlgAreaTransition::Warn(uint32_t strRef) {
    ShowMessageBox(this, GetTlkString(strRef).Text(), "", MB_OK | MB_ICONWARNING, nullptr);
}

// ---- the target area -----------------------------------------------------------------------

void TdlgAreaTransition::ClearTargets() {
    // Items, vectors and panel objects are emptied together, because the items' indices and the
    // parallel object vectors only make sense as a set. The panel objects also point to placed
    // objects, so this must run before the file that holds those is cleared or replaced.
    for (TListBox* list : {lbAreaDoors, lbAreaTriggers, lbAreaWaypoints}) list->Items().Clear();
    TargetDoors.clear();
    TargetTriggers.clear();
    TargetWaypoints.clear();
    DeleteObjects(DoorObjects);
    DeleteObjects(WaypointObjects);
}

void TdlgAreaTransition::LoadTargetArea(int area) {
    // Reads the area's size, obtains its instance file and rebuilds the candidates and the preview
    // from it. An index outside AreaList is ignored and keeps the target that is loaded.
    if (area < 0 || area >= static_cast<int>(AreaList.size())) return;
    TMousePtr wait;
    try {
        const CResRef resRef = AreaList[static_cast<size_t>(area)];
        const CExoString name = resRef.CopyToString();
        // Set before anything is read, so it names the chosen area even when loading fails.
        TargetArea = area;
        bool readable = false;
        {
            CResGFF gff(kAreaType, "ARE ", resRef);
            CResStruct top;
            // The size is tested before the signature so that the four bytes compared are really
            // there, and the structure is read only after both tests pass.
            if (gff.IsLoaded() && gff.GetSize() >= 4 && std::memcmp(gff.CRes::GetData(), "ARE ", 4) == 0 &&
                gff.GetTopLevelStruct(&top)) {
                bool found = false;
                const int32_t width = gff.GetInt(&top, "Width", found, 0);
                const int32_t height = gff.GetInt(&top, "Height", found, 0);
                // A side outside 1 to kMaxSide makes the file count as unreadable and keeps the
                // previous size. A valid 8 by 6 area gives a world size of 80 by 60.
                if (width >= 1 && width <= TArea::kMaxSide && height >= 1 && height <= TArea::kMaxSide) {
                    TargetWidth = width;
                    TargetHeight = height;
                    TargetWorldWidth = static_cast<float>(width) * kTileSize;
                    TargetWorldHeight = static_cast<float>(height) * kTileSize;
                    readable = true;
                }
            }
        }
        // Must come before the file is exchanged below: the candidates and panel objects still
        // point into the old one.
        ClearTargets();

        TGITFile* open = nullptr;
        if (resRef == CurrentArea) {
            open = CurrentFile;
            // The viewer's area is what counts, saved or not.
            TInstanceViewerLink* viewer = CurrentInstanceViewer();
            if (viewer != nullptr && viewer->GetArea() != nullptr && viewer->GetArea()->Width > 0) {
                TargetWidth = viewer->GetArea()->Width;
                TargetHeight = viewer->GetArea()->Height;
                TargetWorldWidth = static_cast<float>(TargetWidth) * kTileSize;
                TargetWorldHeight = static_cast<float>(TargetHeight) * kTileSize;
            }
        } else if (Host != nullptr) {
            open = Host->OpenAreaInstanceFile(resRef);
        }
        // An open viewer's objects are live whatever its files on disk hold.
        if (open != nullptr) readable = true;
        if (open != nullptr) {
            // Changing to a viewer's file ends the life of the dialog's own. When the old file was
            // borrowed, the pointer is simply replaced.
            if (TargetFileOwned && TargetFile != nullptr) {
                TargetFile->Clear();
                delete TargetFile;
            }
            TargetFile = open;
            TargetFileOwned = false;
        } else {
            // A borrowed file must not be cleared or loaded into, as that would wipe a viewer's
            // live objects. So a new file is made in its place, while one the dialog already owns
            // is emptied and used again.
            if (!TargetFileOwned || TargetFile == nullptr) {
                TargetFile = new TGITFile(nullptr, nullptr);
                TargetFileOwned = true;
            } else {
                TargetFile->Clear();
            }
            TargetFile->SetLoadMode(kGitLoadAll);
            TargetFile->Load(name);
            // An empty resref after loading is the sign that the instance file gave nothing
            // usable.
            CResRef loaded;
            TargetFile->GetAreaResRef(loaded);
            if (!loaded.IsSet()) readable = false;
        }
        // The warning does not end the load: whatever the file does hold is still listed below,
        // and the user can choose another area.
        if (!readable) {
            const CExoString text = FormatTlkString(kAreaUnreadableText, name);
            ShowMessageBox(this, text.Text(), "", MB_OK | MB_ICONWARNING, nullptr);
        }

        for (auto& placed : TargetFile->DoorList) {
            TKRDoorInstance* door = placed->AsDoor();
            if (door == nullptr || placed.get() == Excluded) continue;
            // Taken before push_back, so it is the position the door is about to get. The same
            // number goes into the list item.
            const int index = static_cast<int>(TargetDoors.size());
            TargetDoors.push_back(door);
            const CExoString model = door->GetModelName();
            CVeyObject* object = MakePanelObject(model.Text(), PanelScene, door, kDoorUserTag);
            // Stored even when null, so that door i and DoorObjects[i] belong together.
            // DrawOverlay uses one index for both.
            DoorObjects.push_back(object);
            lbAreaDoors->Items().AddObject(Wide(door->Tag), reinterpret_cast<void*>(static_cast<intptr_t>(index)));
            if (object != nullptr) {
                // The panel's object stands in for the door's own while the box is measured.
                CVeyObject* own = door->SceneObject;
                door->SceneObject = object;
                door->UpdateBoundingBox();
                // Put back at once. The door may belong to an open viewer, and the panel's object
                // is deleted by the next ClearTargets.
                door->SceneObject = own;
            }
        }
        for (auto& placed : TargetFile->TriggerList) {
            TKRTriggerInstance* trigger = placed->AsTrigger();
            // Triggers of other types are not offered. Those that are get no panel object:
            // DrawOverlay draws their outlines and PickTriggerByOutline finds them.
            if (trigger == nullptr || placed.get() == Excluded || trigger->Type != kAreaTransitionTrigger) continue;
            const int index = static_cast<int>(TargetTriggers.size());
            TargetTriggers.push_back(trigger);
            lbAreaTriggers->Items().AddObject(Wide(trigger->Tag),
                                              reinterpret_cast<void*>(static_cast<intptr_t>(index)));
        }
        for (auto& placed : TargetFile->WaypointList) {
            TKRWaypointInstance* waypoint = placed->AsWaypoint();
            if (waypoint == nullptr || placed.get() == Excluded) continue;
            const int index = static_cast<int>(TargetWaypoints.size());
            TargetWaypoints.push_back(waypoint);
            // All waypoints share one marker model. As with doors, a null is stored to keep the
            // two vectors in step.
            WaypointObjects.push_back(MakePanelObject(kWaypointModel, PanelScene, waypoint, kWaypointUserTag));
            lbAreaWaypoints->Items().AddObject(Wide(waypoint->Tag),
                                               reinterpret_cast<void*>(static_cast<intptr_t>(index)));
        }

        // Half the number of tiles times 10 is the number times 5: an area of 8 by 6 tiles is
        // centred at (40, 30) on the ground.
        CameraController->LookAt(Vector(static_cast<float>(TargetWidth) * 5.0f,
                                        static_cast<float>(TargetHeight) * 5.0f, 0.0f),
                                 Vector(0.0f, 0.0f, 100.0f));
        RenderPanel();
    } catch (const std::exception&) {
        // A target that cannot be shown leaves the lists as far as they were filled.
    }
}

// ---- drawing and picking -------------------------------------------------------------------

namespace {

// Turns the selected item into its object through the carried index. No selection, or an index
// past the end, gives null, which bOKClick reports as an incomplete choice.
template <class T>
T* Selected(TListBox* list, const std::vector<T*>& candidates) {
    const int item = list->ItemIndex();
    if (item < 0) return nullptr;
    const auto index = static_cast<size_t>(reinterpret_cast<intptr_t>(list->Items().Objects(item)));
    return index < candidates.size() ? candidates[index] : nullptr;
}

// The same lookup, but it yields the index, since DrawOverlay needs it for the target vector and
// for the object vector beside it. -1 stands for no usable selection.
template <class T>
int SelectedIndex(TListBox* list, const std::vector<T*>& candidates) {
    const int item = list->ItemIndex();
    if (item < 0) return -1;
    const auto index = static_cast<size_t>(reinterpret_cast<intptr_t>(list->Items().Objects(item)));
    return index < candidates.size() ? static_cast<int>(index) : -1;
}

// The bounds are relative to the object, so a position and orientation must place them. These come
// from the panel's object when there is one and otherwise from the placed object, so a door
// without a model still gets its box.
void DrawBoxAround(TKRBase* object, CVeyObject* shown) {
    const Vector position = shown != nullptr ? shown->GetPosition() : object->Position;
    const Quaternion orientation = shown != nullptr ? shown->GetOrientation() : object->Orientation;
    DrawSelectionBox(object->BoundsMin, object->BoundsMax, position, orientation);
}

}  // namespace

void TdlgAreaTransition::DrawOverlay() {
    // Before the first area with a valid size is loaded there is no grid to draw.
    if (TargetWidth > 0 && TargetHeight > 0) DrawTileGrid(1, TargetWidth, TargetHeight, 0, 0);
    if (rbTargetDoor->Checked()) {
        const int door = SelectedIndex(lbAreaDoors, TargetDoors);
        if (door >= 0) DrawBoxAround(TargetDoors[static_cast<size_t>(door)], DoorObjects[static_cast<size_t>(door)]);
    }
    // Stays -1 while another type is checked, so no trigger is highlighted then. The outlines are
    // drawn for every type, as they are the only sign of the triggers in the panel.
    const int chosenTrigger = rbTargetTrigger->Checked() ? SelectedIndex(lbAreaTriggers, TargetTriggers) : -1;
    for (size_t i = 0; i < TargetTriggers.size(); ++i) {
        TKRTriggerInstance* trigger = TargetTriggers[i];
        DrawPolygonOutline(trigger, trigger->Position, trigger->Orientation, trigger->Position,
                           static_cast<int>(i) == chosenTrigger ? kSelectedTriggerColour : kTriggerColour, 0);
    }
    if (rbTargetWaypoint->Checked()) {
        const int waypoint = SelectedIndex(lbAreaWaypoints, TargetWaypoints);
        if (waypoint >= 0)
            DrawBoxAround(TargetWaypoints[static_cast<size_t>(waypoint)],
                          WaypointObjects[static_cast<size_t>(waypoint)]);
    }
}

// Returns an index into the target vector of the checked type, or -1 when nothing of that type is
// under the mouse. Both mouse handlers read the result against that same type.
int TdlgAreaTransition::PickCandidate(int x, int y) {
    Camera* camera = vpArea->GetCamera();
    if (camera == nullptr) return -1;
    // Mouse coordinates count from the top, while the camera counts from the bottom: in a panel
    // 400 high, y 30 becomes 370.
    const int flippedY = vpArea->ClientHeight() - y;
    // Triggers have no object in the scene that a pick could hit, so their outlines are tested
    // against the view ray instead.
    if (rbTargetTrigger->Checked())
        return PickTriggerByOutline(TargetTriggers, camera->GetPosition(), camera->ScreenToDirection(x, flippedY));
    const bool doors = rbTargetDoor->Checked();
    if (!doors && !rbTargetWaypoint->Checked()) return -1;
    CHitInfo query(0, kAllWalkSurfaces, 0);
    // The door dialog raises the faint limit to 1 for its preview: every object would be faint.
    query.skipFaint = 0;
    Vector hit;
    if (camera->Pick(x, flippedY, &hit, &query) == 0) return -1;
    CVeyObject* object = query.hitObject.Get();
    if (object == nullptr) return -1;
    // The user data is only compared with the candidates' addresses and never followed. An object
    // of another kind, such as a waypoint while doors are checked, matches nothing and gives -1.
    void* data = object->GetUserData();
    if (doors) {
        for (size_t i = 0; i < TargetDoors.size(); ++i)
            if (static_cast<TKRBase*>(TargetDoors[i]) == data) return static_cast<int>(i);
    } else {
        for (size_t i = 0; i < TargetWaypoints.size(); ++i)
            if (static_cast<TKRBase*>(TargetWaypoints[i]) == data) return static_cast<int>(i);
    }
    return -1;
}

void TdlgAreaTransition::vpAreaMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    if (button != mbLeft) return;
    const int picked = PickCandidate(x, y);
    if (picked < 0) return;
    TListBox* list = rbTargetDoor->Checked() ? lbAreaDoors : rbTargetTrigger->Checked() ? lbAreaTriggers : lbAreaWaypoints;
    // The pick gives a vector index, but the list is sorted, so the item is found by the index it
    // carries.
    const int item = list->Items().IndexOfObject(reinterpret_cast<void*>(static_cast<intptr_t>(picked)));
    if (item >= 0) list->SetItemIndex(item);
    RenderPanel();
}

void TdlgAreaTransition::vpAreaMouseMove(TObject*, TShiftState, int x, int y) {
    const int picked = PickCandidate(x, y);
    CExoString tag;
    if (picked >= 0) {
        const auto index = static_cast<size_t>(picked);
        if (rbTargetDoor->Checked())
            tag = TargetDoors[index]->Tag;
        else if (rbTargetTrigger->Checked())
            tag = TargetTriggers[index]->Tag;
        else
            tag = TargetWaypoints[index]->Tag;
    }
    // Runs on each move, so the label is emptied again when the mouse leaves a candidate.
    lAreaDisplayStatus->SetCaption(Wide(tag));
}

// ---- OK: the link --------------------------------------------------------------------------

bool TdlgAreaTransition::TagIsBlueprintTag(TKRBase* object) {
    // Tells whether an object still has the tag of its blueprint. A link stores nothing but a tag
    // and a kind, and other objects placed from the same blueprint may share that tag, so the link
    // could lead to the wrong one. Waypoints and objects without a loadable blueprint give false.
    if (object == nullptr) return false;
    if (TKRDoorInstance* door = object->AsDoor()) {
        TKRDoorTemplate blueprint;
        const CExoString name = door->TemplateResRef.CopyToString();
        // The order of the tests matters: without a resref no blueprint is loaded, and the tags
        // are compared only after a successful load.
        return door->TemplateResRef.IsSet() && blueprint.Load(name.Text(), -1) && SameText(blueprint.Tag, door->Tag);
    }
    if (TKRTriggerInstance* trigger = object->AsTrigger()) {
        TKRTriggerTemplate blueprint;
        const CExoString name = trigger->TemplateResRef.CopyToString();
        return trigger->TemplateResRef.IsSet() && blueprint.Load(name.Text(), -1) &&
               SameText(blueprint.Tag, trigger->Tag);
    }
    return false;
}

void TdlgAreaTransition::bOKClick(TObject*) {
    // Keeps the dialog open when one of the checks below returns early.
    SetModalResult(mrNone);
    if (Source == nullptr) {
        Warn(kNoSourceText);
        return;
    }
    TKRBase* target = nullptr;
    if (rbTargetDoor->Checked())
        target = Selected(lbAreaDoors, TargetDoors);
    else if (rbTargetTrigger->Checked())
        target = Selected(lbAreaTriggers, TargetTriggers);
    else if (rbTargetWaypoint->Checked())
        target = Selected(lbAreaWaypoints, TargetWaypoints);
    // TargetArea is tested as well as the selection, because it is used further down as an index
    // into AreaList.
    if (TargetArea < 0 || TargetFile == nullptr || target == nullptr) {
        Warn(kIncompleteText);
        return;
    }
    const int direction = rbBothWays->Checked() ? kBothWays : rbCurrentToTarget->Checked() ? kCurrentToTarget
                                                                                          : kTargetToCurrent;
    // These two say whose link is written: the target's when it is to lead back to the source, and
    // the source's when it leads to the target. Both ways sets both.
    const bool targetNamesSource = direction == kBothWays || direction == kTargetToCurrent;
    const bool sourceNamesTarget = direction == kBothWays || direction == kCurrentToTarget;
    // The side that is being named is the one whose tag matters. The blueprint is read from its
    // resource only when the direction calls for it, and No is the default button, so a quick
    // Enter does not accept a doubtful tag.
    if (targetNamesSource && (SourceTrigger != nullptr || SourceDoor != nullptr) && TagIsBlueprintTag(Source) &&
        Ask(kSourceTagIsBlueprintText, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (sourceNamesTarget && (target->AsDoor() != nullptr || target->AsTrigger() != nullptr) &&
        TagIsBlueprintTag(target) && Ask(kTargetTagIsBlueprintText, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (Ask(kConfirmText, MB_YESNO | MB_ICONQUESTION) != IDYES) return;

    // Which instance files the link changes: the target's when it is named or gets a waypoint,
    // the current area's when a waypoint is placed there.
    const bool targetChanged = targetNamesSource || (sourceNamesTarget && target->AsTrigger() != nullptr);
    const bool currentChanged = targetNamesSource && SourceTrigger != nullptr;
    if (MakeLink(direction, target)) {
        const CResRef targetArea = AreaList[static_cast<size_t>(TargetArea)];
        bool saved = true;
        // The call stands before `&& saved`, so a failed first save would not keep a second one
        // from running. Each failure is reported by SaveInstanceFile itself.
        if (targetChanged && TargetFile != CurrentFile) saved = SaveInstanceFile(TargetFile, targetArea) && saved;
        // When the target lies in the current area both changes are in one file, and it is saved
        // once.
        if (currentChanged || (targetChanged && TargetFile == CurrentFile))
            saved = SaveInstanceFile(CurrentFile, CurrentArea) && saved;
        (void)saved;
        if (g_pInstanceFrame != nullptr) g_pInstanceFrame->MarkModuleModified();
    }
    SetModalResult(mrOk);
}

bool TdlgAreaTransition::MakeLink(int direction, TKRBase* target) {
    if (target == nullptr) {
        Warn(kIncompleteText);
        return false;
    }
    const bool sourceNamesTarget = direction == kBothWays || direction == kCurrentToTarget;
    const bool targetNamesSource = direction == kBothWays || direction == kTargetToCurrent;
    // Gathers one line for each side that would lose an existing link, so the user answers a
    // single question. It is asked before anything is changed, and a refusal therefore leaves both
    // objects and both files as they were.
    std::string message;
    auto note = [&message](TKRBase* object) {
        const CExoString link = LinkOf(object);
        if (link.IsEmpty()) return;
        const CExoString line = FormatTlkString(kAlreadyLinkedText, TagOf(object), link);
        message += std::string(line.Text() ? line.Text() : "") + "\n";
    };
    // Only the sides about to be written are looked at: a link that the chosen direction leaves
    // alone is not mentioned.
    if (sourceNamesTarget) note(Source);
    if (targetNamesSource) note(target);
    if (!message.empty()) {
        const CExoString more = GetTlkString(kContinueText);
        message += more.Text() ? more.Text() : "";
        if (ShowMessageBox(this, message.c_str(), GetTlkString(kQuestionCaption).Text(), MB_YESNO | MB_ICONQUESTION,
                           nullptr) != IDYES)
            return false;
    }
    const CResRef targetArea = AreaList[static_cast<size_t>(TargetArea)];
    if (sourceNamesTarget) {
        TKRBase* destination = target;
        // A link leads to a door or a waypoint, so a trigger as target gets a waypoint in its own
        // area and the source is linked to that.
        if (TKRTriggerInstance* trigger = target->AsTrigger()) destination = MakeWaypointFor(trigger, TargetFile, targetArea);
        SetTransitionLink(Source, destination);
    }
    if (targetNamesSource) {
        TKRBase* destination = Source;
        // The same for the way back. With trigger "T1" as source and door "D1" as target, both
        // ways, T1 is linked to "D1" as a door, a waypoint "WP_T1" is placed in the current area,
        // and D1 is linked to "WP_T1" as a waypoint.
        if (SourceTrigger != nullptr) destination = MakeWaypointFor(SourceTrigger, CurrentFile, CurrentArea);
        SetTransitionLink(target, destination);
    }
    return true;
}

TKRWaypointInstance* TdlgAreaTransition::MakeWaypointFor(TKRTriggerInstance* trigger, TGITFile* file,
                                                         const CResRef& area) {
    if (trigger == nullptr || file == nullptr) return nullptr;
    // The bounds are relative to the trigger, so its position is added to their middle. With x
    // from -2 to 4 and a position of 10, the middle is 1 and the waypoint goes to x 11.
    const Vector centre = trigger->BoundsMin + (trigger->BoundsMax - trigger->BoundsMin) * 0.5f + trigger->Position;
    // The identity rotation, with w first: the waypoint is not turned, whatever the trigger's
    // orientation.
    const Quaternion facing{1.0f, 0.0f, 0.0f, 0.0f};
    TKRWaypointInstance* waypoint = nullptr;
    if (file == CurrentFile) {
        // The current area's undo history takes the new waypoint, and it stands on the ground.
        waypoint = file->AddWaypointInstance(nullptr, centre, facing);
        if (waypoint == nullptr) return nullptr;
        CHitInfo query(0, kAllWalkSurfaces, 0);
        // The new waypoint already stands in the scene on this line, so the ground search would
        // otherwise hit it.
        if (waypoint->SceneObject != nullptr) query.excluded.Add(waypoint->SceneObject);
        const Vector start(centre.x, centre.y, trigger->BoundsMax.z + 0.1f);
        const Vector end(centre.x, centre.y, trigger->BoundsMin.z - 0.1f);
        Vector hit;
        // Without a hit the waypoint keeps the height of the trigger's middle.
        if (SceneSegmentHit(file->GetScene(), start, end, &hit, &query) != 0)
            waypoint->SetPosition(centre.x, centre.y, hit.z);
    } else {
        // Another area's file: the undo history belongs to the current area and must never
        // replay a step on a file that goes away with this dialog or with its viewer.
        waypoint = new TKRWaypointInstance(file->GetScene(), nullptr, facing.w, facing.x, facing.y, facing.z, centre.x,
                                           centre.y, centre.z);
        // Takes the undo step of the insertion and is dropped at the end of this block, so the
        // step never reaches the history.
        TUserAction unrecorded;
        file->InsertWaypointInstance(waypoint, 0, &unrecorded);
    }
    // The tag is set here for both branches, and before MakeLink reads it: SetTransitionLink
    // copies the destination's tag into the link.
    waypoint->Tag = CExoString("WP_") + trigger->Tag;
    int32_t index = 0;
    // The contents pane identifies an object by its place in the area's list, so the new waypoint
    // is looked up by address after it was inserted.
    for (size_t i = 0; i < file->WaypointList.size(); ++i)
        if (file->WaypointList[i].get() == waypoint) index = static_cast<int32_t>(i);
    if (Host != nullptr) Host->RenameInstanceNode(area, kInstanceWaypoint, waypoint->Tag, index);
    return waypoint;
}

bool TdlgAreaTransition::SaveInstanceFile(TGITFile* file, const CResRef& area) {
    if (file == nullptr) return false;
    CExoString path;
    // Each step needs the one before it: a folder, then a path built from a usable name, then the
    // write. A failure in any of them leads to the same message and false.
    if (WorkDirectory.IsEmpty() || !ResourceFilePath(WorkDirectory, area.CopyToString(), CExoString(".git"), path) ||
        !file->Save(path)) {
        WarnResourceFileProblem(this, area, kInstanceFileType, false);
        return false;
    }
    return true;
}
