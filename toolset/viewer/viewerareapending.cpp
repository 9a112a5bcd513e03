/*
 * Runs modal property dialogs for placed objects and for new blueprints made from them. Each Edit
 * function checks its object, builds the dialog, hands it to ShowAndFree and returns the modal
 * result, or kNotHandled when there is nothing to edit. NewBlueprint serves five kinds through one
 * request, filling the dialog from it and writing the chosen name and category back. A page
 * request lives in one shared string, which ScopedPageRequest sets and clears and ShowAndFree
 * consults before showing.
 */
#include "viewerareapending.h"

#include "dialogs/dlgdooredit.h"
#include "dialogs/dlgmultiedit.h"
#include "dialogs/dlgplaceableedit.h"
#include "store/dlgstoreedit.h"
#include "dialogs/dlgtriggeredit.h"
#include "dialogs/dlgwaypointedit.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/gitfile.h"
#include "objects/placeableinstance.h"
#include "objects/placeabletemplate.h"
#include "objects/storeinstance.h"
#include "objects/template.h"
#include "objects/triggerinstance.h"
#include "objects/triggertemplate.h"
#include "objects/waypointinstance.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/forms.h"
#include "services/tlkstrings.h"
#include "services/windowtitle.h"

namespace viewer_pending {

namespace {

// The tab sheet the next property dialogs open on; one request at a time, on the UI thread.
std::string& RequestedSheet() {
    // An empty string stands for no request. The reference lets the constructor, the destructor
    // and ShowRequestedPage work on the same string.
    static std::string sheet;
    return sheet;
}

// Shows a dialog the caller made modally, frees it and answers its result.
template <class Dialog>
int ShowAndFree(Dialog* dialog) {
    ShowRequestedPage(dialog);
    const int result = dialog->ShowModal();
    dialog->Free();
    return result;
}

}  // namespace

// The new name replaces one already set.
ScopedPageRequest::ScopedPageRequest(std::string sheetName) { RequestedSheet() = std::move(sheetName); }

// Clears the name rather than restoring an earlier one, so scopes should not be nested: the end of
// the inner one would also end the outer request.
ScopedPageRequest::~ScopedPageRequest() { RequestedSheet().clear(); }

void ShowRequestedPage(plat::ui::TCustomForm* dialog) {
    if (dialog == nullptr || RequestedSheet().empty()) return;
    // The name is looked up among the dialog's components. If it is missing or is no tab sheet,
    // the cast gives null and the dialog keeps the page it has.
    auto* sheet = dynamic_cast<plat::ui::TTabSheet*>(dialog->FindComponent(RequestedSheet()));
    if (sheet != nullptr && sheet->PageControl() != nullptr) sheet->PageControl()->SetActivePage(sheet);
}

// Lists the kinds for which this code has a dialog; NewBlueprint has a case for the same five. A
// kind added here therefore needs an Edit function and, because HasBlueprintDialog forwards to
// this, a case there too.
bool HasDialog(int32_t kindCode) {
    switch (kindCode) {
        case kInstanceTrigger: case kInstanceWaypoint: case kInstanceStore: case kInstancePlaceable:
        case kInstanceDoor: return true;
        default: return false;
    }
}

bool HasBlueprintDialog(int32_t kindCode) { return HasDialog(kindCode); }

// Opens one dialog on the main trigger and adds the others to it as further instances. The null
// check comes before the dialog is made, so a refusal leaves nothing to free.
int EditTrigger(plat::rtl::TComponent* owner, DialogHost* host, plat::gl::Context* share, const CResRef& area,
                TKRTriggerInstance* trigger, const std::vector<TKRBase*>& others, const CExoString& folder) {
    if (trigger == nullptr) return kNotHandled;
    auto* dialog = new TdlgTriggerEdit(owner, share, CExoString(area), trigger->TemplateResRef, trigger, 0);
    dialog->SetHost(host);
    dialog->SetResourceDirectory(folder);
    for (TKRBase* other : others)
        if (TKRTriggerInstance* more = other != nullptr ? other->AsTrigger() : nullptr) dialog->AddInstance(more);
    return ShowAndFree(dialog);
}

int EditDoor(plat::rtl::TComponent* owner, DialogHost* host, TKRDoorInstance* door, const CResRef& tileset,
             plat::gl::Context* share) {
    if (door == nullptr) return kNotHandled;
    auto* dialog = new TdlgDoorEdit(owner, false, door, CResRef(), tileset.CopyToString(), share);
    dialog->SetHost(host);
    return ShowAndFree(dialog);
}

// Takes placed doors and placeables through their common base, so one dialog can edit both
// together.
int EditSituated(plat::rtl::TComponent* owner, const std::vector<TKRSituated*>& objects) {
    if (objects.empty()) return kNotHandled;
    auto* dialog = new TdlgSituatedMultiEditor(owner);
    for (TKRSituated* object : objects) dialog->AddObject(object);
    return ShowAndFree(dialog);
}

int EditWaypoint(plat::rtl::TComponent* owner, TKRWaypointInstance* waypoint, const std::vector<TKRBase*>& others) {
    if (waypoint == nullptr) return kNotHandled;
    auto* dialog = new TdlgWaypointEdit(owner, 0, waypoint);
    for (TKRBase* other : others)
        if (TKRWaypointInstance* more = other != nullptr ? other->AsWaypoint() : nullptr) dialog->AddInstance(more);
    return ShowAndFree(dialog);
}

int EditStore(plat::rtl::TComponent* owner, TKRStoreInstance* store) {
    if (store == nullptr) return kNotHandled;
    // The third argument is false for editing the placed store; NewBlueprint passes true there.
    return ShowAndFree(new TdlgStoreEdit(owner, true, false, store));
}

int EditPlaceable(plat::rtl::TComponent* owner, DialogHost* host, TKRPlaceableInstance* placeable,
                  plat::gl::Context* share) {
    if (placeable == nullptr) return kNotHandled;
    // The form constant marks a placed object here, where NewBlueprint passes kBlueprintForm and
    // no instance.
    auto* dialog = new TdlgPlaceableEdit(owner, TKRContainer::kPlacedForm, false, placeable, CResRef(), share);
    dialog->SetHost(host);
    return ShowAndFree(dialog);
}

// The caption of the Add to Palette command.
constexpr uint32_t kAddToPaletteCaption = 63781;

// Puts the command's title and a colon in front of the caption the dialog already has, so it must
// run after construction and once per dialog; a second call would add the prefix again. A null
// string from the table counts as empty.
void CaptionAsNewBlueprint(plat::ui::TCustomForm* dialog) {
    const CExoString command = GetTlkString(kAddToPaletteCaption);
    dialog->SetCaption(WindowTitle(plat::rtl::ToUString(command.Text() != nullptr ? command.Text() : "")) + u": " +
                       dialog->Caption());
}

// Each case prepares the dialog fully before showing it: name, data, category, Cancel button,
// caption. Name and category are copied back after any modal result, Cancel included, so the
// caller must check the result before using them. ShowAndFree is not used, because these values
// have to be read between ShowModal and Free.
int NewBlueprint(plat::rtl::TComponent* owner, BlueprintRequest& request) {
    // Needed for waypoints and stores as well, although their cases go on to read only Instance.
    if (request.Blueprint == nullptr) return kNotHandled;
    switch (request.KindCode) {
        case kInstancePlaceable: {
            TKRPlaceableTemplate* blueprint = request.Blueprint->AsPlaceable();
            if (blueprint == nullptr) return kNotHandled;
            // Set before the controls are filled from the blueprint. This changes the caller's
            // object, and it stays changed after Cancel.
            blueprint->TemplateResRef = request.ResRef;
            auto* dialog = new TdlgPlaceableEdit(owner, TKRContainer::kBlueprintForm, false, nullptr, CResRef(),
                                                 request.Share);
            dialog->SetHost(request.Host);
            dialog->PlaceableToControls(blueprint);
            dialog->SetPaletteCategory(request.Category);
            dialog->bCancel->SetEnabled(request.CancelEnabled);
            CaptionAsNewBlueprint(dialog);
            const int result = dialog->ShowModal();
            // Must come before Free, after which the dialog's fields are gone.
            request.ResRef = dialog->BlueprintResRef;
            request.Category = dialog->PaletteCategory;
            dialog->Free();
            return result;
        }
        case kInstanceDoor: {
            TKRDoorTemplate* blueprint = request.Blueprint->AsDoor();
            if (blueprint == nullptr) return kNotHandled;
            blueprint->TemplateResRef = request.ResRef;
            auto* dialog = new TdlgDoorEdit(owner, false, nullptr, CResRef(), request.TileSet.CopyToString(),
                                            request.Share);
            dialog->SetHost(request.Host);
            dialog->DoorToControls(blueprint);
            dialog->SetPaletteCategory(request.Category);
            dialog->bCancel->SetEnabled(request.CancelEnabled);
            CaptionAsNewBlueprint(dialog);
            const int result = dialog->ShowModal();
            request.ResRef = dialog->BlueprintResRef;
            request.Category = dialog->PaletteCategory;
            dialog->Free();
            return result;
        }
        case kInstanceTrigger: {
            TKRTriggerTemplate* blueprint = request.Blueprint->AsTrigger();
            if (blueprint == nullptr) return kNotHandled;
            blueprint->TemplateResRef = request.ResRef;
            // No placed trigger is given and the last argument is 1, where EditTrigger passes the
            // trigger and 0. The data comes from SetTriggerData instead.
            auto* dialog = new TdlgTriggerEdit(owner, request.Share, CExoString(request.Area), request.ResRef, nullptr, 1);
            dialog->SetHost(request.Host);
            dialog->SetResourceDirectory(request.Folder);
            // The list of instances is empty: the dialog works on the blueprint, not on placed
            // triggers.
            dialog->SetInstances(request.InstanceFile, {});
            dialog->SetTriggerData(*blueprint);
            dialog->SetPaletteCategory(request.Category);
            dialog->bCancel->SetEnabled(request.CancelEnabled);
            CaptionAsNewBlueprint(dialog);
            const int result = dialog->ShowModal();
            request.ResRef = dialog->ResRef;
            request.Category = dialog->PaletteCategory;
            dialog->Free();
            return result;
        }
        case kInstanceWaypoint: {
            // Reads the placed object, not the blueprint, so a request without a matching Instance
            // is refused.
            TKRWaypointInstance* waypoint = request.Instance != nullptr ? request.Instance->AsWaypoint() : nullptr;
            if (waypoint == nullptr) return kNotHandled;
            // The placed waypoint fills the controls; with the blueprint layout OK saves a new
            // blueprint and leaves the waypoint alone.
            auto* dialog = new TdlgWaypointEdit(owner, 0, waypoint);
            dialog->SetResourceDirectory(request.Folder);
            dialog->SetInstance(request.InstanceFile);
            dialog->SetInstanceMode(false);
            dialog->SetPaletteCategory(request.Category);
            const CExoString name(request.ResRef);
            // The name goes straight into the edit field, since the constructor took only the
            // waypoint. Null text becomes an empty field.
            dialog->eResRef->SetText(plat::rtl::ToUString(name.Text() != nullptr ? name.Text() : ""));
            dialog->bCancel->SetEnabled(request.CancelEnabled);
            CaptionAsNewBlueprint(dialog);
            const int result = dialog->ShowModal();
            request.ResRef = dialog->ResRef;
            request.Category = dialog->PaletteCategory;
            dialog->Free();
            return result;
        }
        case kInstanceStore: {
            TKRStoreInstance* store = request.Instance != nullptr ? request.Instance->AsStore() : nullptr;
            if (store == nullptr) return kNotHandled;
            auto* dialog = new TdlgStoreEdit(owner, true, true, store);
            dialog->SetSaveAsBlueprint(true);
            // The name is checked before anything is shown. On failure the dialog is freed here,
            // the request keeps its values and the caller gets the same answer as for a kind
            // without a dialog.
            if (!dialog->CheckResRef(request.ResRef, 1)) {
                dialog->Free();
                return kNotHandled;
            }
            dialog->SetInstance(request.InstanceFile);
            dialog->SetPaletteCategory(request.Category);
            dialog->bCancel->SetEnabled(request.CancelEnabled);
            CaptionAsNewBlueprint(dialog);
            const int result = dialog->ShowModal();
            request.ResRef = dialog->BlueprintResRef;
            request.Category = dialog->PaletteCategory;
            dialog->Free();
            return result;
        }
        default:
            // The door's dialog comes with other work.
            return kNotHandled;
    }
}

}  // namespace viewer_pending
