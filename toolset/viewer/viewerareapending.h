// The property dialogs of the area view's instances that this build does not have yet: door,
// the multi-object editor of doors, placeable, trigger, waypoint and store. Each call answers
// kNotHandled until its dialog is wired here; the viewer does everything around the call and
// keeps the entries that need one disabled (HasDialog).
#pragma once
#include <cstdint>
#include <vector>

#include "exobase/exostring.h"

namespace plat::gl { class Context; }
namespace plat::rtl { class TComponent; }
class TKRBase;
class TKRDoorInstance;
class TKRPlaceableInstance;
class TKRStoreInstance;
class TKRTemplate;
class TKRTriggerInstance;
class TKRWaypointInstance;

namespace viewer_pending {

// Neither OK nor Cancel: nothing was shown.
inline constexpr int kNotHandled = -1;

// Whether the instance dialog of the instance list kind stands.
bool HasDialog(int32_t kindCode);
// Whether the new-blueprint dialog of the kind stands (Add to Palette).
bool HasBlueprintDialog(int32_t kindCode);

// Instance mode; the modal result.
int EditTrigger(plat::rtl::TComponent* owner, const CResRef& area, TKRTriggerInstance* trigger,
                const std::vector<TKRBase*>& others, const CExoString& folder);
int EditDoor(plat::rtl::TComponent* owner, TKRDoorInstance* door, const CResRef& tileset, plat::gl::Context* share);
int EditDoors(plat::rtl::TComponent* owner, const std::vector<TKRDoorInstance*>& doors);
int EditWaypoint(plat::rtl::TComponent* owner, TKRWaypointInstance* waypoint, const std::vector<TKRBase*>& others);
int EditStore(plat::rtl::TComponent* owner, TKRStoreInstance* store);
int EditPlaceable(plat::rtl::TComponent* owner, TKRPlaceableInstance* placeable, plat::gl::Context* share);

// New-blueprint mode on a blueprint built from an instance (door, placeable, trigger, waypoint
// or store, by kind code), its name and the preselected category already set. On OK the dialog
// has saved it: `resRef` and `category` take the dialog's.
struct BlueprintRequest {
    TKRTemplate* Blueprint = nullptr;  // not owned
    int32_t KindCode = 0;
    CResRef Area;                      // trigger, waypoint
    CResRef TileSet;                   // door
    CExoString Folder;
    plat::gl::Context* Share = nullptr;
    bool CancelEnabled = true;
    CResRef ResRef;                    // out
    uint8_t Category = 255;            // out
};
int NewBlueprint(plat::rtl::TComponent* owner, BlueprintRequest& request);

}  // namespace viewer_pending
