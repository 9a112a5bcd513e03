/*
 * Lists placed objects in a tree under six kind nodes and turns a double-click on one into a
 * selection in the area viewer. Fill rebuilds the tree from two lists, with KindOf choosing the
 * parent node for each object and the raw object pointer stored as the node's data. The
 * double-click handler takes that pointer back and only compares its address with the entries of
 * the viewer's instance file until a match proves the object is still there. After that it presses
 * the toolbar buttons, replaces the selection and moves the camera.
 */
#include "areaview/frmobjectlist.h"

#include "objects/creatureinstance.h"
#include "objects/encounterinstance.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "plat/rtl/sysutils.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

constexpr int kBorderIconSystemMenu = 1;
constexpr unsigned kWarningOk = 0x30;  // warning icon, OK button
constexpr uint32_t kObjectGoneStrRef = 67425;
constexpr uint32_t kErrorCaptionStrRef = 63838;
// Kind node captions, in the order the nodes are created.
constexpr uint32_t kKindStrRefs[] = {6585, 7368, 7367, 7369, 6798, 7371};

// A null Text() is replaced by an empty literal, so the conversion is always handed a real
// character pointer.
UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }

UString NameOf(const CExoLocString& name) {
    CExoString text;
    name.GetText(EditingLanguage, text);
    return Wide(text);
}

// The kinds listed, in the order an object is tested for them.
enum class ListedKind { kNone, kCreature, kItem, kPlaceable, kEncounter, kSpawnPoint, kTrigger, kWaypoint };

// Tries the casts one after another and takes the first that succeeds. The object must not be null
// and must still exist, because the casts are calls on it; anything that matches no cast is kNone
// and gets no node.
ListedKind KindOf(TKRBase* object) {
    if (object->AsCreature() != nullptr) return ListedKind::kCreature;
    if (object->AsItem() != nullptr) return ListedKind::kItem;
    if (object->AsPlaceable() != nullptr) return ListedKind::kPlaceable;
    if (object->AsEncounter() != nullptr) return ListedKind::kEncounter;
    if (object->AsSpawnPoint() != nullptr) return ListedKind::kSpawnPoint;
    if (object->AsTrigger() != nullptr) return ListedKind::kTrigger;
    if (object->AsWaypoint() != nullptr) return ListedKind::kWaypoint;
    return ListedKind::kNone;
}

// Clicks the button first and sets it down afterwards, so it ends up pressed whatever state it had
// before. Without an instance frame nothing happens, and the callers carry on regardless.
void PressButton(TAreaViewButton button) {
    if (g_pInstanceFrame == nullptr) return;
    g_pInstanceFrame->ClickAreaViewButton(button);
    g_pInstanceFrame->SetAreaViewButtonDown(button, true);
}

}  // namespace

TfrmObjectList::TfrmObjectList(plat::rtl::TComponent* owner, TInstanceViewerLink* viewer)
    : TForm(owner), viewer_(viewer) {
    SetName("frmObjectList");
    SetCaption(u"Inaccessable Objects");
    SetFormStyle(fsStayOnTop);
    SetBorderIcons(kBorderIconSystemMenu);
    SetPosition(poDesktopCenter);
    SetClientWidth(260);
    SetClientHeight(320);

    tvObjectList = New<TTreeView>(this, this, "tvObjectList");
    tvObjectList->SetAlign(alClient);
    tvObjectList->SetReadOnly(true);
    tvObjectList->OnDblClick = [this](TObject* sender) { tvObjectListDblClick(sender); };
}

// Clearing the tree destroys its nodes, so the cached kind pointers are reset with it and cannot
// be used after their nodes are gone.
void TfrmObjectList::Clear() {
    tvObjectList->Items().Clear();
    for (TTreeNode*& node : kindNodes_) node = nullptr;
}

void TfrmObjectList::Fill(const std::vector<TKRBase*>* first, const std::vector<TKRBase*>* second) {
    TTreeNodes& items = tvObjectList->Items();
    items.BeginUpdate();
    Clear();
    // The kind nodes have to exist before any object is added, since AddObjects uses them as
    // parents. They get no object pointer, which is how the double-click handler tells them from
    // object nodes, and a kind without objects still shows its caption.
    for (int kind = 0; kind < kKindCount; ++kind)
        kindNodes_[kind] = items.Add(nullptr, Wide(GetTlkString(kKindStrRefs[kind])));
    AddObjects(first);
    AddObjects(second);
    // Sorting waits until both lists are in. It may reorder the nodes freely, because kindNodes_
    // holds pointers to them and not positions.
    tvObjectList->AlphaSort(true);
    items.EndUpdate();
}

// Searches by object address, so an encounter gets one node even when it occurs in both lists or
// when its spawn points come first. The argument must really be an encounter, as the result of
// AsEncounter is used unchecked.
TTreeNode* TfrmObjectList::EncounterNode(TKRBase* encounter) {
    TTreeNode* encounters = kindNodes_[kEncounters];
    for (int i = 0; i < encounters->Count(); ++i)
        if (encounters->Item(i)->Data() == encounter) return encounters->Item(i);
    return tvObjectList->Items().AddChildObject(encounters, NameOf(encounter->AsEncounter()->LocName), encounter);
}

void TfrmObjectList::AddObjects(const std::vector<TKRBase*>* objects) {
    if (objects == nullptr) return;
    TTreeNodes& items = tvObjectList->Items();
    for (TKRBase* object : *objects) {
        if (object == nullptr) continue;
        switch (KindOf(object)) {
        case ListedKind::kCreature:
            items.AddChildObject(kindNodes_[kCreatures], NameOf(object->AsCreature()->FirstName), object);
            break;
        case ListedKind::kItem:
            items.AddChildObject(kindNodes_[kItems], NameOf(object->AsItem()->LocName), object);
            break;
        case ListedKind::kPlaceable:
            items.AddChildObject(kindNodes_[kPlaceables], NameOf(object->AsPlaceable()->LocName), object);
            break;
        case ListedKind::kEncounter:
            EncounterNode(object);
            break;
        case ListedKind::kSpawnPoint: {
            TKREncounterInstance* encounter = object->AsSpawnPoint()->Owner;
            // A spawn point without its encounter has no node to go under.
            if (encounter == nullptr) break;
            // Spawn points are captioned with their encounter's name. If the encounter itself has
            // not been met yet, its node is made here and found again when the encounter's own
            // turn comes.
            items.AddChildObject(EncounterNode(encounter), NameOf(encounter->LocName), object);
            break;
        }
        case ListedKind::kTrigger:
            items.AddChildObject(kindNodes_[kTriggers], NameOf(object->AsTrigger()->LocName), object);
            break;
        case ListedKind::kWaypoint:
            items.AddChildObject(kindNodes_[kWaypoints], NameOf(object->AsWaypoint()->LocName), object);
            break;
        case ListedKind::kNone:
            break;
        }
    }
}

// The node's object may have been deleted since the list was filled, so it is looked up by
// identity in the instance file's lists before anything of it is read.
void TfrmObjectList::tvObjectListDblClick(TObject*) {
    TTreeNode* node = tvObjectList->Selected();
    // A click on a kind node ends here, before any button is pressed.
    if (node == nullptr || node->Data() == nullptr) return;
    auto* object = static_cast<TKRBase*>(node->Data());
    // Object mode is switched on before the lookup, so it stays on even when the warning below is
    // shown.
    PressButton(TAreaViewButton::sbModeObject);

    TGITFile* file = viewer_ != nullptr ? viewer_->GetInstanceFile() : nullptr;
    struct KindList {
        TInstanceList* list;
        TAreaViewButton button;
    };
    // Becomes true only when the object is found through a file, which in turn needs a viewer.
    // Past the warning's return, viewer_ is therefore known not to be null.
    bool present = false;
    TKREncounterInstance* spawnEncounter = nullptr;
    if (file != nullptr) {
        const KindList lists[] = {
            {&file->CreatureList, TAreaViewButton::sbDrawCreatures},
            {&file->ItemList, TAreaViewButton::sbDrawItems},
            {&file->PlaceableList, TAreaViewButton::sbDrawPlaceables},
            {&file->EncounterList, TAreaViewButton::sbDrawEncounters},
            {&file->TriggerList, TAreaViewButton::sbDrawTriggers},
            {&file->WaypointList, TAreaViewButton::sbDrawWaypoints},
        };
        for (const KindList& kind : lists) {
            // The address test has to come before KindOf, which calls into the object and must not
            // run on a deleted one.
            if (!ListContains(kind.list, object)) continue;
            const ListedKind listed = KindOf(object);
            // Only the listed kinds, each from its own list.
            if (listed == ListedKind::kNone || listed == ListedKind::kSpawnPoint) break;
            present = true;
            PressButton(kind.button);
            if (listed == ListedKind::kEncounter) viewer_->SetCurrentPolygon(object->AsEncounter());
            if (listed == ListedKind::kTrigger) viewer_->SetCurrentPolygon(object->AsTrigger());
            break;
        }
        if (!present) {
            // Spawn points are not in the file's own lists but owned by their encounters, so each
            // encounter is searched in turn. The comparison again uses addresses only.
            for (const std::unique_ptr<TKRBase>& entry : file->EncounterList) {
                TKREncounterInstance* encounter = entry != nullptr ? entry->AsEncounter() : nullptr;
                if (encounter == nullptr) continue;
                for (const std::unique_ptr<TKREncounterSpawnPoint>& spawnPoint : encounter->SpawnPoints)
                    if (spawnPoint != nullptr && static_cast<TKRBase*>(spawnPoint.get()) == object) spawnEncounter = encounter;
                if (spawnEncounter != nullptr) break;
            }
            if (spawnEncounter != nullptr) {
                present = true;
                PressButton(TAreaViewButton::sbDrawEncounters);
            }
        }
    }

    if (!present) {
        ShowMessageBoxHidePreview(this, GetTlkString(kObjectGoneStrRef).Text(), GetTlkString(kErrorCaptionStrRef).Text(),
                                  kWarningOk);
        return;
    }
    std::vector<TKRBase*>& selection = viewer_->Selection();
    selection.clear();
    // The clicked object goes in first; for a spawn point its encounter follows as the second
    // entry and also becomes the current polygon.
    selection.push_back(object);
    viewer_->CenterCameraOn(object->Position);
    if (spawnEncounter != nullptr) {
        selection.push_back(spawnEncounter);
        viewer_->SetCurrentPolygon(spawnEncounter);
    }
}
