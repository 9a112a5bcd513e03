// What the object popup's entries do: properties, spawn points and waypoints, numbered sets,
// reversing doors, the animations, muting sounds, popup texts, the location dialog, variables
// and the lights of the popup tiles.
#include <algorithm>
#include <cmath>
#include <string>

#include "conversationeditor/dlgaddpopuptext.h"
#include "dialogs/dlgvartable.h"
#include "module/area.h"
#include "module/areatile.h"
#include "areaview/dlgtileproperties.h"
#include "objects/creatureinstance.h"
#include "objects/dialogs/dlglocation.h"
#include "objects/doorinstance.h"
#include "objects/instancedata.h"
#include "objects/encounterinstance.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "services/krtoptions.h"
#include "services/tlkstrings.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/scene.h"
#include "viewer/viewerarea.h"
#include "viewerarea_internal.h"

using namespace plat::ui;
using viewer_internal::Wide;

namespace {


// Case counts. A text shorter than the prefix is no match and no error, since compare clamps the
// length: "WP" does not start with "WP_".
bool StartsWith(const CExoString& text, const std::string& prefix) {
    return viewer_internal::TextOf(text).compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// Turns a position counted from 0 into a number counted from 1: "Patrol" at position 0 gives
// "Patrol_01". Two digits are the minimum, not a limit, so position 99 gives "Patrol_100".
CExoString TfrmViewerArea::SetMemberTag(const CExoString& name, size_t position) {
    CExoString tag;
    tag.Format("%s_%02d", viewer_internal::TextOf(name).c_str(), static_cast<int>(position + 1));
    return tag;
}

// Tries numbers from 01 upwards until no tag equals the candidate. For "Guard" with WP_Guard_01
// and WP_Guard_02 taken, n goes 1, 2, 3 and the result is WP_Guard_03. If WP_Guard_01 exists
// twice, n jumps from 1 to 3 and 02 is passed over, so the result is free but not always the
// lowest. Case counts in the comparison.
CExoString TfrmViewerArea::NextCreatureWaypointTag(const CExoString& creatureTag, const std::vector<CExoString>& tags) {
    const std::string base = viewer_internal::TextOf(creatureTag);
    int n = 1;
    CExoString candidate;
    // Each pass counts every equal tag, so that doubles raise the number twice; the walk ends
    // with the first pass that found none (at most one pass per tag and one more).
    for (size_t pass = 0; pass <= tags.size() + 1; ++pass) {
        candidate.Format("WP_%s_%02d", base.c_str(), n);
        int equal = 0;
        for (const CExoString& tag : tags)
            if (viewer_internal::TextOf(tag) == viewer_internal::TextOf(candidate)) ++equal;
        if (equal == 0) break;
        n += equal;
    }
    return candidate;
}

void TfrmViewerArea::actInstancePropertiesExecute(TObject*) { ShowSelectedProperties(); }

void TfrmViewerArea::actNewTemplateFromInstanceExecute(TObject*) { AddSelectedToPalette(); }

void TfrmViewerArea::actEncounterAddSpawnPointExecute(TObject*) {
    // The encounter is the one the right click left in CurrentPolygon, not an entry of
    // SelectionList.
    TKREncounterInstance* encounter = CurrentPolygon != nullptr ? CurrentPolygon->AsEncounter() : nullptr;
    if (encounter == nullptr || !InstanceFile) return;
    // The quaternion takes w first, so 1, 0, 0, 0 means no rotation.
    InstanceFile->AddSpawnPoint(encounter, PopupHitPoint, Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    SetModified(true);
}

void TfrmViewerArea::actWaypointCreateSetExecute(TObject*) {
    if (SelectionList.empty()) return;
    UString name;
    if (!InputQuery(Wide(GetTlkString(63782)), Wide(GetTlkString(kSetNamePromptStrRef)), name)) return;
    const CExoString base(plat::rtl::ToAnsi(name).c_str());
    // The number is the place in the selection, so the order of selecting sets the order of the
    // set. An entry that is not a waypoint is skipped but uses up its number.
    for (size_t i = 0; i < SelectionList.size(); ++i)
        if (TKRWaypointInstance* waypoint = SelectionList[i] != nullptr ? SelectionList[i]->AsWaypoint() : nullptr)
            waypoint->Tag = SetMemberTag(base, i);
    SetModified(true);
}

void TfrmViewerArea::actDoorReverseExecute(TObject*) {
    // A quaternion holds half the angle, so 90 degrees here makes a turn of 180 degrees about the
    // z axis: w is practically 0 and z is 1. Reversing twice gives the negated quaternion, which
    // is the same orientation as at the start.
    const Quaternion half(static_cast<float>(std::cos(M_PI / 2.0)), 0.0f, 0.0f, static_cast<float>(std::sin(M_PI / 2.0)));
    for (TKRBase* object : SelectionList) {
        if (object == nullptr || object->AsDoor() == nullptr) continue;
        const Quaternion turned = Quaternion::Multiply(half, object->Orientation);
        object->SetOrientation(turned.w, turned.x, turned.y, turned.z);
        SetModified(true);
    }
}

// Prepares the redraw: the edit mode changes, the polygon is remembered in RedrawnPolygon, and the
// object kind is set to match it, encounter or trigger.
void TfrmViewerArea::actPolygonRedrawExecute(TObject*) {
    if (CurrentPolygon == nullptr) return;
    SetEditMode(10);
    if (FrameLink != nullptr) FrameLink->SetStatusMode(2);
    RedrawnPolygon = CurrentPolygon;
    if (CurrentPolygon->AsEncounter() != nullptr) SetObjectKind(kKindEncounter);
    else if (CurrentPolygon->AsTrigger() != nullptr) SetObjectKind(kKindTrigger);
}

// Shared by all Animate entries except Destroyed. The states come from the two tables and run from
// 0 to 5, so narrowing to uint8_t loses nothing.
void TfrmViewerArea::actAnimateExecute(const char* name, int32_t state) {
    PlaySelectionAnimation(name, false);
    SetSelectionAnimationState(static_cast<uint8_t>(state));
}

void TfrmViewerArea::actAnimatePlaceableDestroyedExecute(TObject*) {
    for (TKRBase* object : SelectionList) {
        if (object == nullptr || object->SceneObject == nullptr) continue;
        // "off" is played and advanced with Update before "dead" starts, so the object does not go
        // into "dead" straight from whatever it was playing. Objects without a scene object are
        // passed over.
        object->SceneObject->PlayAnimation("off", 4.0f, AnimOnce, 0.0f);
        object->SceneObject->Update(2.0f);
    }
    // The name and the state repeat the Destroyed row of kPlaceableAnimations, whose state is not
    // passed to this handler; change both together.
    PlaySelectionAnimation("dead", false);
    SetSelectionAnimationState(3);
}

void TfrmViewerArea::actSoundTurnOffExecute(TObject*) {
    for (TKRBase* object : SelectionList)
        if (TKRSoundInstance* sound = object != nullptr ? object->AsSound() : nullptr) sound->SetPlayInToolset(false);
}

void TfrmViewerArea::actSoundTurnOnExecute(TObject*) {
    for (TKRBase* object : SelectionList)
        if (TKRSoundInstance* sound = object != nullptr ? object->AsSound() : nullptr) sound->SetPlayInToolset(true);
}

void TfrmViewerArea::actInstanceDeleteExecute(TObject*) { DeleteSelection(true, true, true); }

void TfrmViewerArea::actCreatureAddWaypointExecute(TObject*) {
    if (SelectionList.size() != 1 || !InstanceFile || !Area) return;
    TKRCreatureInstance* creature = SelectionList.front() != nullptr ? SelectionList.front()->AsCreature() : nullptr;
    if (creature == nullptr) return;
    // Only tags beginning with "WP_" are collected, as no other could equal a candidate. The list
    // is built before the new waypoint is added, so its own tag cannot count as taken.
    std::vector<CExoString> tags;
    for (const auto& entry : InstanceFile->WaypointList)
        if (TKRWaypointInstance* waypoint = entry->AsWaypoint(); waypoint != nullptr && StartsWith(waypoint->Tag, "WP_"))
            tags.push_back(waypoint->Tag);
    const CExoString tag = NextCreatureWaypointTag(creature->Tag, tags);
    TKRWaypointInstance* waypoint =
        InstanceFile->AddWaypointInstance(nullptr, PopupHitPoint, Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    if (waypoint == nullptr) return;
    waypoint->Tag = tag;
    // The node is addressed by index, and size - 1 takes the new waypoint to be the last in
    // WaypointList.
    if (FrameLink != nullptr)
        FrameLink->RenameInstanceNode(Area->ResRef, kInstanceWaypoint, tag,
                                      static_cast<int32_t>(InstanceFile->WaypointList.size()) - 1);
    SetModified(true);
}

void TfrmViewerArea::actAddPopupTextExecute(TObject*) {
    if (SelectionList.empty()) return;
    auto* dialog = new TdlgAddPopupText(this);
    const int result = dialog->ShowModal();
    // Read before Free, as the dialog is gone afterwards.
    const CExoString name = dialog->GetFileName();
    dialog->Free();
    if (result == mrCancel || result == mrNone) return;
    for (TKRBase* object : SelectionList) {
        TKRPlaceableInstance* placeable = object != nullptr ? object->AsPlaceable() : nullptr;
        if (placeable == nullptr) continue;
        placeable->Conversation = CResRef(name);
        placeable->OnUsed = CResRef("kr_startconv");
        // The OnUsed script runs when the placeable is used, so the object must be non-static and
        // useable for the text to appear.
        placeable->Static = 0;
        placeable->Useable = 1;
    }
    // Once, after the loop, because all the placeables share the one conversation.
    if (FrameLink != nullptr) FrameLink->AddConversationNode(CResRef(name));
    SetModified(true);
}

void TfrmViewerArea::actLocationAdjustExecute(TObject*) {
    if (SelectionList.empty() || !Area) return;
    // The area's size is scaled by 10 units per tile: a height of 8 becomes 80. The dialog gets a
    // pointer to SelectionList itself and reports changes through the callback, which is why its
    // modal result is not looked at.
    auto* dialog = new TdlgLocation(
        this, [this](int32_t) { SetModified(true); }, 10.0f * static_cast<float>(Area->Height),
        10.0f * static_cast<float>(Area->Width), &SelectionList);
    dialog->ShowModal();
    dialog->Free();
}

void TfrmViewerArea::actVariablesExecute(TObject*) {
    // Only the first object's table is edited; the menu offers Variables for a single selection.
    // The dialog receives the table itself, and the area is marked as modified only on OK.
    TKRObject* data = SelectionList.empty() ? nullptr : InstanceObjectData(SelectionList.front());
    if (data == nullptr || data->VarTable == nullptr) return;
    auto* dialog = new TdlgVarTable(this, data->VarTable);
    const int result = dialog->ShowModal();
    dialog->Free();
    if (result == mrOk) SetModified(true);
}

void TfrmViewerArea::actTilePropertiesExecute(TObject*) {
    if (!Area) return;
    // PopupTiles stands in as the selection while the dialog is open, and the saved list is put
    // back on OK and cancel alike.
    const std::vector<TAreaTile*> saved = TileSelectionList;
    TileSelectionList = PopupTiles;
    auto* dialog = new TdlgTileProperties(this, &PopupTiles);
    if (dialog->ShowModal() == mrOk) {
        SetModified(true);
        for (TAreaTile* tile : PopupTiles)
            if (tile != nullptr) tile->SetupLightsAndAnimations(ViewScene, Area->m_pLightColors.get());
        // The static geometry is refreshed after all tiles have their new lights, so one refresh
        // covers the lot, and only when area lighting is in use.
        if (Settings != nullptr && Settings->UseAreaLighting != 0 && ViewScene != nullptr) {
            ViewScene->RefreshStaticGeometry();
            StaticGeometryFresh = true;
        }
    }
    dialog->Free();
    TileSelectionList = saved;
}
