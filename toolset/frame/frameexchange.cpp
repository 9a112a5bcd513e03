// Export and import from the main window: the File menu's package export and import, the
// export and import of one area, the checks that keep an import off the areas open in area
// viewers, and the refresh of the module after an import.
#include <memory>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "module/areafile.h"
#include "module/area.h"
#include "exchange/moduleexchange.h"
#include "module/ifo.h"
#include "module/module.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/ui/messages.h"
#include "services/tlkstrings.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

constexpr uint32_t kStrRefSaveOpenAreaFirst = 67412;
constexpr uint32_t kStrRefAreaOpenInViewer = 67413;
constexpr uint32_t kStrRefErrorCaption = 63838;
constexpr uint32_t kStrRefQuestionCaption = 63391;
constexpr uint16_t kTypeArea = 2012;
constexpr uint16_t kTypeErf = 9997;

std::string TextOf(const CExoString& text) { return text.Text() ? text.Text() : ""; }

CResRef ResRefOf(const plat::rtl::UString& name) { return CResRef(CExoString(plat::rtl::ToAnsi(name).c_str())); }

// Frees the import list however the import ends.
struct ImportListGuard {
    // A reference to the owner's pointer, so the destructor also nulls the owner's member. If
    // FinishImport has already freed the list, the pointer is null and the delete does nothing.
    plat::rtl::TStringList*& list;
    ~ImportListGuard() {
        delete list;
        list = nullptr;
    }
};

}  // namespace

// Returns a separate list of pointers in which the current viewer comes first and is not repeated,
// and null entries are left out. The viewers themselves are not owned by it.
std::vector<TfrmViewerArea*> TfrmFrame::ViewersCurrentFirst() {
    std::vector<TfrmViewerArea*> viewers;
    if (AreaViewer != nullptr) viewers.push_back(AreaViewer);
    for (TfrmViewerArea* viewer : OpenViewers())
        if (viewer != nullptr && viewer != AreaViewer) viewers.push_back(viewer);
    return viewers;
}

// If several viewers show the same area, the current one wins because it is searched first.
// Viewers without an area are passed over.
TfrmViewerArea* TfrmFrame::FindOpenViewerOfArea(const CResRef& resRef) {
    for (TfrmViewerArea* viewer : ViewersCurrentFirst())
        if (viewer->GetArea() != nullptr && viewer->GetArea()->ResRef == resRef) return viewer;
    return nullptr;
}

// Does two jobs for an incoming area name: it refuses one that is open in a viewer, and it records
// an accepted one for FinishImport. Recording happens only while ImportIntoModule has a list in
// place; otherwise the name is just checked.
bool TfrmFrame::CheckNewAreaName(const CExoString& name) {
    const CResRef resRef(name);
    if (FindOpenViewerOfArea(resRef) != nullptr) {
        FrameBox(this, GetTlkString(kStrRefAreaOpenInViewer), kStrRefErrorCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (ImportedAreaNames != nullptr) {
        // The disk must be looked at now: FinishImport runs after the import, when a replaced area
        // and a new one would both have a file.
        bool existed = false;
        if (Module != nullptr && !Module->WorkDirectory.IsEmpty())
            existed = plat::sys::FileExists(TextOf(Module->WorkDirectory) + "\\" + TextOf(name) + ".are");
        // The object slot carries the number 1 or 0 itself, not an address, so it must never be
        // dereferenced or freed.
        ImportedAreaNames->AddObject(plat::rtl::ToUString(TextOf(name)),
                                     reinterpret_cast<void*>(static_cast<intptr_t>(existed ? 1 : 0)));
    }
    return true;
}

// Adds the tree node first, then refreshes the resource directory, then extends the module's area
// list. Each early exit also returns true, so the result does not tell whether the list grew.
bool TfrmFrame::AddImportedArea(const CResRef& resRef) {
    const CExoString text = resRef.CopyToString();
    fraInventory->AddAreaNode(resRef, ReadAreaName(TextOf(text).c_str(), EditingLanguage));
    if (g_pExoResMan == nullptr) return true;
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    if (Module == nullptr || !Module->ModuleInfo) return true;
    // Only the area imported joins the list, and only as a file of the module's own: the
    // resource manager also knows the areas of the haks, which are no areas of this module.
    if (Module->WorkDirectory.IsEmpty() ||
        !plat::sys::FileExists(TextOf(Module->WorkDirectory) + "\\" + TextOf(text) + ".are"))
        return true;
    std::vector<std::unique_ptr<CResRef>>& areas = Module->ModuleInfo->Areas;
    // An area already listed is not added again, and null entries are skipped.
    for (const std::unique_ptr<CResRef>& entry : areas)
        if (entry && *entry == resRef) return true;
    areas.push_back(std::make_unique<CResRef>(resRef));
    return true;
}

// Brings the window up to date after a successful import and consumes the list of recorded names.
void TfrmFrame::FinishImport() {
    SetModified(1);
    fraPalettes->ReloadAll();
    fraInventory->RefreshConversations();
    fraInventory->RefreshScripts();
    if (ImportedAreaNames != nullptr) {
        for (int i = 0; i < ImportedAreaNames->Count(); ++i) {
            const CResRef area = ResRefOf(ImportedAreaNames->Get(i));
            // A recorded 1 means the area file was there before, so its node is only refreshed. A
            // 0 adds the area unless a node for it already exists, as can happen when one name is
            // recorded twice; then it too is refreshed.
            if (reinterpret_cast<intptr_t>(ImportedAreaNames->Objects(i)) == 1)
                fraInventory->RefreshAreaNode(area);
            else if (fraInventory->FindAreaNode(area) == nullptr)
                AddImportedArea(area);
            else
                fraInventory->RefreshAreaNode(area);
        }
    }
    // Nulling the member matters because the guard in ImportIntoModule deletes the same pointer on
    // return.
    delete ImportedAreaNames;
    ImportedAreaNames = nullptr;
}

// Common path of both import commands; the type decides what ImportResourceFile takes in. Returns
// false without a module or when the import reports failure, and the module is then neither marked
// modified nor refreshed.
bool TfrmFrame::ImportIntoModule(uint16_t type) {
    if (Module == nullptr) return false;
    delete ImportedAreaNames;
    // The list must exist before ImportResourceFile runs, because CheckNewAreaName records names
    // only when it is not null.
    ImportedAreaNames = new plat::rtl::TStringList();
    ImportListGuard guard{ImportedAreaNames};
    if (!ImportResourceFile(type, dlgOpenImport, this)) return false;
    FinishImport();
    return true;
}

void TfrmFrame::actFileImportExecute(TObject*) { ImportIntoModule(kTypeErf); }

void TfrmFrame::actAreaImportExecute(TObject*) { ImportIntoModule(kTypeArea); }

void TfrmFrame::actFileExportExecute(TObject*) {
    if (Module == nullptr) return;
    ExportChosenResources(dlgSaveExport, this);
}

// Returns true only if the user agreed and the save succeeded. Any answer other than Yes stops the
// caller's operation as well, so there is no way to go on with the unsaved state.
bool TfrmFrame::SaveViewerBeforeUse(TfrmViewerArea* viewer, TWinControl* owner) {
    if (FrameBox(owner, GetTlkString(kStrRefSaveOpenAreaFirst), kStrRefQuestionCaption,
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // A save that failed leaves the file behind the view older than the view: go no further.
    return viewer->Save();
}

// An area open with unsaved changes has to be saved first. One that is closed or unmodified is
// exported without a question.
bool TfrmFrame::ExportArea(const CExoString& areaName) {
    if (Module == nullptr || areaName.IsEmpty()) return false;
    TfrmViewerArea* viewer = FindOpenViewerOfArea(CResRef(areaName));
    if (viewer != nullptr && viewer->IsModified() && !SaveViewerBeforeUse(viewer, this)) return false;
    return ExportSingleResource(CResRef(areaName), kTypeArea, dlgSaveExport, this);
}

// Offers to save each modified viewer whose area is in the list, and returns false at the first
// refusal or failed save. A null list has nothing to collide with and passes.
bool TfrmFrame::CheckImportOverOpenArea(TWinControl* dialog, const plat::rtl::TStrings* list) {
    if (list == nullptr) return true;
    for (TfrmViewerArea* viewer : ViewersCurrentFirst()) {
        if (!viewer->IsModified() || viewer->GetArea() == nullptr) continue;
        const CResRef open = viewer->GetArea()->ResRef;
        for (int i = 0; i < list->Count(); ++i) {
            // The object slot holds the resource type as a number, cut to 16 bits. With "inn"
            // modified in a viewer, an entry "inn" of type 2012 leads to the question, while "inn"
            // of another type is skipped.
            if (static_cast<uint16_t>(reinterpret_cast<intptr_t>(list->Objects(i))) != kTypeArea) continue;
            if (!(ResRefOf(list->Get(i)) == open)) continue;
            if (!SaveViewerBeforeUse(viewer, dialog)) return false;
            // One save covers the viewer, so further entries of the same name do not ask again;
            // the outer loop goes on with the next viewer.
            break;
        }
    }
    return true;
}

// Export needs the same rule as import: listed areas with unsaved changes are saved first, or the
// operation stops.
bool TfrmFrame::ConfirmExportOfOpenArea(TWinControl* dialog, const plat::rtl::TStrings* exportList) {
    return CheckImportOverOpenArea(dialog, exportList);
}

void TfrmFrame::actAreaExportExecute(TObject*) {
    TTreeNode* selected = fraInventory->tvMain->Selected();
    // Only direct children of AreasNode stand for areas, so a selection deeper in the tree or
    // elsewhere does nothing.
    if (selected == nullptr || fraInventory->AreasNode == nullptr || selected->Parent() != fraInventory->AreasNode)
        return;
    ExportArea(fraInventory->GetAreaResRef(selected));
}

// fraInventory and fraPalettes must exist before this is called. The handlers capture this window,
// so it has to outlive any use of them.
void TfrmFrame::BindExchangeHandlers() {
    actFileExport->SetOnExecute([this](TObject* s) { actFileExportExecute(s); });
    actFileImport->SetOnExecute([this](TObject* s) { actFileImportExecute(s); });
    actAreaImport->SetOnExecute([this](TObject* s) { actAreaImportExecute(s); });
    fraInventory->actAreaExport->SetOnExecute([this](TObject* s) { actAreaExportExecute(s); });
    fraPalettes->miExport->OnClick = [this](TObject* s) { fraPalettes->miExportClick(s); };
    // The import functions ask the window that exists at the time, none once it is gone.
    SetAreaImportCheck([](const CExoString& name) { return frmFrame == nullptr || frmFrame->CheckNewAreaName(name); });
}
