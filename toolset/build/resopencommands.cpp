// The browser's commands on the selected items of its list: deleting module
// resources of the shown type, from the popup menu or the Delete key.
#include <vector>

#include "build/buildhost.h"
#include "build/resopen.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;
using plat::rtl::ToAnsi;

namespace {

// An action and the menu item linked to it carry the same tag number.
constexpr int kTagDelete = 14;
constexpr int kTagExport = 15;
constexpr uint32_t kStrRefNotModuleFile = 58001;
constexpr uint32_t kStrRefDeleteCaption = 58002;
constexpr uint32_t kStrRefDeleteOne = 58003;
constexpr uint32_t kStrRefDeleteSeveral = 67201;
constexpr uint32_t kStrRefNotModuleFileCaption = 57995;
// Scripts and conversations go through the build host when deleted, because each also has a node
// to remove there. Files of other types are deleted directly.
constexpr uint16_t kResTypeScript = 2009;
constexpr uint16_t kResTypeConversation = 2029;

// Restores the list-to-name-box synchronisation when a walk ends.
struct SyncPause {
    // Refers to the dialog's own flag, so the dialog must outlive the pause.
    bool& flag;
    // The earlier value is put back instead of true, so a pause inside another leaves the flag
    // false until the outer one ends.
    bool saved;
    explicit SyncPause(bool& f) : flag(f), saved(f) { flag = false; }
    ~SyncPause() { flag = saved; }
};

}  // namespace

// Only creates the objects, all owned by the dialog; BindCommands attaches the behaviour. The
// actions come first because the menu items are linked to them.
void TdlgResOpen::BuildCommands() {
    alOpenResource = new TActionList(this);
    alOpenResource->SetName("alOpenResource");
    actDeleteResource = new TAction(this);
    actDeleteResource->SetName("actDeleteResource");
    actDeleteResource->SetCaption(u"Delete");
    actDeleteResource->SetTag(kTagDelete);
    actDeleteResource->SetActionList(alOpenResource);
    actExportResource = new TAction(this);
    actExportResource->SetName("actExportResource");
    actExportResource->SetCaption(u"Export");
    actExportResource->SetTag(kTagExport);
    actExportResource->SetActionList(alOpenResource);
    actExportResource->SetVisible(false);

    pmResource = new TPopupMenu(this);
    pmResource->SetName("pmResource");
    pmResource->SetAutoPopup(false);  // shown by lvResourcesContextPopup, only over a selection
    miDelete = new TMenuItem(this);
    miDelete->SetName("miDelete");
    miDelete->SetTag(kTagDelete);
    pmResource->Items()->Add(miDelete);
    miDelete->SetAction(actDeleteResource);
    miExport = new TMenuItem(this);
    miExport->SetName("miExport");
    miExport->SetTag(kTagExport);
    pmResource->Items()->Add(miExport);
    miExport->SetAction(actExportResource);
    miExport->SetVisible(false);
}

// Needs the list and the result of BuildCommands, since it uses both. The handlers are not
// virtual, so these lambdas call this class's versions even in a derived dialog, which has to
// assign its own again.
void TdlgResOpen::BindCommands() {
    actDeleteResource->SetOnExecute([this](TObject* s) { actDeleteResourceExecute(s); });
    lvResources->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { lvResourcesKeyDown(s, key, shift); };
    lvResources->OnMouseUp = [this](TObject* s, TMouseButton button, TShiftState, int x, int y) {
        // The event gives coordinates relative to the list, while the popup expects screen
        // coordinates.
        if (button == mbRight) lvResourcesContextPopup(s, lvResources->ClientToScreen({x, y}));
    };
}

void TdlgResOpen::lvResourcesKeyDown(TObject*, uint16_t& key, TShiftState) {
    if (key == VK_DELETE) actDeleteResource->Execute();
}

void TdlgResOpen::lvResourcesContextPopup(TObject*, TPoint mousePos) {
    if (lvResources->SelCount() == 0) return;
    pmResource->SetPopupComponent(lvResources);
    pmResource->Popup(mousePos.X, mousePos.Y);
}

// Asks once for the whole selection, then deletes name by name. The items are gathered first
// because deleting a row shifts the indices of the rows after it. With three rows selected and one
// of them missing from the module, two rows go, and the third stays after its box.
void TdlgResOpen::actDeleteResourceExecute(TObject*) {
    std::vector<TListItem*> selected;
    for (int i = 0; i < lvResources->Items().Count(); ++i)
        if (lvResources->Items()[i]->Selected()) selected.push_back(lvResources->Items()[i]);
    if (selected.empty()) return;
    const uint32_t question = selected.size() == 1 ? kStrRefDeleteOne : kStrRefDeleteSeveral;
    const int answer = ShowMessageBox(this, FormatTlkString(question).Text(), FormatTlkString(kStrRefDeleteCaption).Text(),
                                      MB_YESNO | MB_ICONQUESTION, nullptr);
    // Every answer but Yes leaves the files and the list as they were.
    if (answer != IDYES) return;
    // Removing items must not rewrite the name box.
    SyncPause pause(syncSelection);
    for (TListItem* item : selected) {
        if (item->Deleted()) continue;
        // The row goes only after its file has been deleted, so a failed deletion keeps the name
        // visible.
        if (DeleteResource(CExoString(ToAnsi(item->Caption()).c_str()))) item->Delete();
    }
}

// The type comes from the type box at the time of the call, not from the list item. The path stays
// empty when a condition for building it fails, and an empty path ends in the same box as a
// missing file.
bool TdlgResOpen::DeleteResource(const CExoString& name) {
    const uint16_t type = GetResType();
    std::string path;
    // A list caption may come from a hak's key table; only a plain resource name is
    // joined to the work folder, so nothing outside it is ever named.
    if (!name.IsEmpty() && IsNormalisedResRef(name) && g_pExoBase && g_pExoBase->Aliases) {
        // The folder text and the name are joined with nothing between them, so the folder text
        // must end in its own separator.
        const CExoString& folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
        if (!folder.IsEmpty())
            path = std::string(folder.Text()) + name.Text() + "." + ExoExtensionOfType(type).LowerCase().Text();
    }
    if (path.empty() || type == 0xFFFF || !plat::sys::FileExists(path)) {
        ShowMessageBox(this, FormatTlkString(kStrRefNotModuleFile, name.Text()).Text(),
                       FormatTlkString(kStrRefNotModuleFileCaption).Text(), MB_OK | MB_ICONINFORMATION, nullptr);
        return false;
    }
    if (type == kResTypeScript) {
        const bool deleted = buildhost::DeleteScript(this, name);
        // The node is removed only after a successful deletion, so a refused or failed one keeps
        // its node.
        if (deleted) buildhost::RemoveScriptNode(name);
        return deleted;
    }
    if (type == kResTypeConversation) {
        const bool deleted = buildhost::DeleteConversation(this, name);
        if (deleted) buildhost::RemoveConversationNode(name);
        return deleted;
    }
    // A failure returns before the module is marked as modified, since nothing has changed.
    if (!plat::sys::DeleteFile(path)) return false;
    buildhost::MarkModuleModified();
    // Done after the file is gone; an earlier refresh would still find it in the folder.
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    return true;
}
