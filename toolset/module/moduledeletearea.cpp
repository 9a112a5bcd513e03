// Taking an area out of the open module: its list entries and its files in the work directory.
#include <cstddef>
#include <memory>
#include <vector>

#include "exobase/exoresman.h"
#include "module/module.h"
#include "module/progress_internal.h"
#include "module/resourcefilename.h"
#include "plat/sys/file.h"
#include "services/tlkstrings.h"

namespace {

// "The area %s was taken out of the module, but none of its files was deleted: the name is not a
// resource name."
constexpr uint32_t kUnsafeAreaNameStrRef = 113300;

// The three files of an area, found whatever their letter case; a missing one is no error.
void DeleteAreaFiles(const CExoString& folder, const CExoString& name) {
    for (const char* extension : {".are", ".git", ".gic"}) {
        CExoString path;
        if (ResourceFilePath(folder, name, CExoString(extension), path)) plat::sys::DeleteFile(path.Text());
    }
}

}  // namespace

void TModule::DeleteArea(const CResRef& name) {
    if (ModuleInfo) {
        const CExoString text = name.CopyToString();
        // A name from a module file that is no resource name would build a path outside the
        // work directory: its entries still go, but no file is deleted for it.
        const bool safe = IsSafeResourceName(text);
        bool refused = false;
        std::vector<std::unique_ptr<CResRef>>& areas = ModuleInfo->Areas;
        for (size_t i = areas.size(); i-- > 0;) {
            if (areas[i] && *areas[i] == name) {
                areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
                if (!safe) {
                    refused = true;
                } else if (!WorkDirectory.IsEmpty()) {
                    DeleteAreaFiles(WorkDirectory, text);
                }
            }
            if (ModuleInfo->EntryArea == name) ModuleInfo->EntryArea = CResRef();
        }
        if (refused) PostModuleMessage(FormatTlkString(kUnsafeAreaNameStrRef, text));
    }
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
}
