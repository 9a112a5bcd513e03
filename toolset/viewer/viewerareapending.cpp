#include "viewerareapending.h"

namespace viewer_pending {

bool HasDialog(int32_t) { return false; }
bool HasBlueprintDialog(int32_t) { return false; }

int EditTrigger(plat::rtl::TComponent*, const CResRef&, TKRTriggerInstance*, const std::vector<TKRBase*>&,
                const CExoString&) {
    return kNotHandled;
}
int EditDoor(plat::rtl::TComponent*, TKRDoorInstance*, const CResRef&, plat::gl::Context*) { return kNotHandled; }
int EditDoors(plat::rtl::TComponent*, const std::vector<TKRDoorInstance*>&) { return kNotHandled; }
int EditWaypoint(plat::rtl::TComponent*, TKRWaypointInstance*, const std::vector<TKRBase*>&) { return kNotHandled; }
int EditStore(plat::rtl::TComponent*, TKRStoreInstance*) { return kNotHandled; }
int EditPlaceable(plat::rtl::TComponent*, TKRPlaceableInstance*, plat::gl::Context*) { return kNotHandled; }
int NewBlueprint(plat::rtl::TComponent*, BlueprintRequest&) { return kNotHandled; }

}  // namespace viewer_pending
