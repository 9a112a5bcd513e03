// The Build's result list as the designer's work list: a double click opens the editor in
// which a finding is fixed, and the list's popup menu writes every line into a text file.
#include <strings.h>

#include "build/buildhost.h"
#include "verify/verifymodule.h"
#include "verify/verifymodule_internal.h"
#include "objects/gitfile.h"
#include "objects/placedbase.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "services/textconversion.h"

using namespace verify;

namespace {

constexpr uint32_t kStrRefOpenOtherArea = 7991;
constexpr uint32_t kStrRefOpenOtherAreaCaption = 58260;
constexpr uint32_t kStrRefExportFailed = 113113;
constexpr uint32_t kStrRefWarningCaption = 58000;

bool IsBlueprintType(int32_t type) {
    for (uint16_t kind : kVerifyKinds)
        if (kind == type) return true;
    return false;
}

}  // namespace

std::string ExportLinesText(const plat::rtl::TStrings& lines) {
    std::string text;
    for (int i = 0; i < lines.Count(); ++i) text += WideToNarrow(lines[i]) + "\r\n";
    return text;
}

void TdlgVerifyModule::lbResultsDblClick(plat::rtl::TObject*) {
    const VerifyReport* record = Report(lbResults->ItemIndex());
    if (!record) return;
    const int32_t type = record->Type;
    if (type == kTypeScript) {
        // A missing or failing script shows its compiler messages; an unused one just opens.
        buildhost::EditScript(this, record->Name, record->Kind != 0);
    } else if (type == kTypeArea) {
        buildhost::ShowAreaProperties(record->Name);
    } else if (type == kTypeModuleInfo) {
        buildhost::ShowModuleProperties();
    } else if (IsBlueprintType(type) && record->Index < 0) {
        buildhost::SelectBlueprint(static_cast<uint16_t>(type), record->Name);
    } else if (IsBlueprintType(type)) {
        TGITFile* viewed = buildhost::ViewerInstances();
        CResRef open;
        if (viewed) viewed->GetAreaResRef(open);
        // Only a view with unsaved changes has something to lose by the switch.
        if (viewed && buildhost::ViewerModified() && strcasecmp(ResRefToString(open).Text(), record->Name.Text()) != 0) {
            const int answer = ShowMessageBox(this, GetTlkString(kStrRefOpenOtherArea).Text(),
                                              GetTlkString(kStrRefOpenOtherAreaCaption).Text(),
                                              plat::ui::MB_YESNO | plat::ui::MB_ICONQUESTION, nullptr);
            if (answer != plat::ui::IDYES) return;
        }
        // The record is copied: opening another area may rebuild the list's owner state.
        const VerifyReport target = *record;
        if (!buildhost::SelectArea(target.Name)) return;
        TGITFile* instances = buildhost::ViewerInstances();
        TInstanceList* list = instances ? instances->GetInstanceListByResType(static_cast<uint16_t>(target.Type)) : nullptr;
        if (!list || target.Index >= static_cast<int32_t>(list->size())) return;
        TKRBase* object = (*list)[static_cast<size_t>(target.Index)].get();
        if (!object) return;
        buildhost::SetObjectMode();
        buildhost::SelectInstance(object);
        buildhost::CenterCameraOn(object);
        buildhost::ShowObjectProperties(object, target.Field);
    } else if (type == kTypeConversation) {
        buildhost::EditConversation(this, record->Name);
    } else if (type == kTypeJournal) {
        buildhost::EditJournal();
    }
}

bool TdlgVerifyModule::ExportToFile(const std::string& path) {
    const std::string text = ExportLinesText(lbResults->Items());
    std::unique_ptr<plat::sys::File> file = plat::sys::File::Open(path, "wb");
    bool written = false;
    if (file) {
        written = file->Write(text.data(), 1, text.size()) == text.size();
        written = file->Close() == 0 && written;
    }
    if (!written) {
        // The designer would otherwise believe the report was saved.
        ShowMessageBox(this, FormatTlkString(kStrRefExportFailed, path).Text(),
                       GetTlkString(kStrRefWarningCaption).Text(), plat::ui::MB_OK | plat::ui::MB_ICONWARNING, nullptr);
    }
    return written;
}

void TdlgVerifyModule::actExportExecute(plat::rtl::TObject*) {
    if (lbResults->Items().Count() == 0) return;
    // The save dialog may change the current directory; it comes back here.
    plat::sys::ScopedCurrentDirectory keep;
    if (sdResults->Execute()) ExportToFile(sdResults->FileName());
}
