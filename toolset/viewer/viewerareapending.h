// The property dialogs of the area view's placed doors, placeables, triggers, waypoints and
// stores, in instance mode and in new-blueprint mode (Add to Palette), in one place; the viewer
// does everything around each call.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "exobase/exostring.h"

namespace plat::gl { class Context; }
namespace plat::rtl { class TComponent; }
namespace plat::ui { class TCustomForm; }
class DialogHost;
class TGITFile;
class TKRBase;
class TKRDoorInstance;
class TKRPlaceableInstance;
class TKRSituated;
class TKRStoreInstance;
class TKRTemplate;
class TKRTriggerInstance;
class TKRWaypointInstance;

namespace viewer_pending {

// Neither OK nor Cancel: nothing was shown.
inline constexpr int kNotHandled = -1;

// While alive, the property dialogs shown open on the tab sheet of that name when they have
// one (the Build's jump to a misspelt text); an empty name leaves their first page.
class ScopedPageRequest {
public:
    explicit ScopedPageRequest(std::string sheetName);
    ~ScopedPageRequest();
    ScopedPageRequest(const ScopedPageRequest&) = delete;
    ScopedPageRequest& operator=(const ScopedPageRequest&) = delete;
};
// Turns the dialog to the requested page, if any; called before it is shown.
void ShowRequestedPage(plat::ui::TCustomForm* dialog);

// Whether the instance dialog of the instance list kind stands.
bool HasDialog(int32_t kindCode);
// Whether the new-blueprint dialog of the kind stands (Add to Palette).
bool HasBlueprintDialog(int32_t kindCode);

// Instance mode; the modal result. `host` (the main window) and `share` (the viewer's GL
// context) may be null.
int EditTrigger(plat::rtl::TComponent* owner, DialogHost* host, plat::gl::Context* share, const CResRef& area,
                TKRTriggerInstance* trigger, const std::vector<TKRBase*>& others, const CExoString& folder);
int EditDoor(plat::rtl::TComponent* owner, DialogHost* host, TKRDoorInstance* door, const CResRef& tileset,
             plat::gl::Context* share);
// Two or more placed doors or placeables together in the multi-object editor.
int EditSituated(plat::rtl::TComponent* owner, const std::vector<TKRSituated*>& objects);
int EditWaypoint(plat::rtl::TComponent* owner, TKRWaypointInstance* waypoint, const std::vector<TKRBase*>& others);
int EditStore(plat::rtl::TComponent* owner, TKRStoreInstance* store);
int EditPlaceable(plat::rtl::TComponent* owner, DialogHost* host, TKRPlaceableInstance* placeable,
                  plat::gl::Context* share);

// New-blueprint mode on a blueprint built from an instance (door, placeable, trigger, waypoint
// or store, by kind code), its name and the preselected category already set. On OK the dialog
// has saved it: `resRef` and `category` take the dialog's.
struct BlueprintRequest {
    TKRTemplate* Blueprint = nullptr;  // not owned
    TKRBase* Instance = nullptr;       // the placed object it was built from; not owned
    int32_t KindCode = 0;
    CResRef Area;                      // trigger, waypoint
    CResRef TileSet;                   // door
    CExoString Folder;
    TGITFile* InstanceFile = nullptr;  // the open area's; not owned
    DialogHost* Host = nullptr;        // not owned; may be null
    plat::gl::Context* Share = nullptr;
    bool CancelEnabled = true;
    CResRef ResRef;                    // in: the name; out: the saved blueprint's
    uint8_t Category = 255;            // in: preselected; out: chosen
};
int NewBlueprint(plat::rtl::TComponent* owner, BlueprintRequest& request);
// Heads a property dialog that makes a new blueprint of a placed object with the command's name,
// so that it is not taken for the dialog of the object itself.
void CaptionAsNewBlueprint(plat::ui::TCustomForm* dialog);

}  // namespace viewer_pending
