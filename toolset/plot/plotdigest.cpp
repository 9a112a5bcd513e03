// What generation wrote, remembered by digest, so that a save can tell the conversations and
// scripts a designer changed by hand since.
#include <memory>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "module/resourcefilename.h"
#include "plat/sys/file.h"
#include "plot/plotsummary.h"

namespace {

bool IsDigested(int32_t type) { return type == kPlotTypeConversation || type == kPlotTypeScriptSource; }

// FNV-1a over the file's bytes; 0 when there is no such file (a file's digest is never 0).
uint32_t WorkFileDigest(const CExoString& name, int32_t type) {
    if (!g_pExoBase || !g_pExoBase->Aliases || !IsSafePlotResource(name, type)) return 0;
    const CExoString folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    const CExoString extension = CExoString(".") + ExoExtensionOfType(static_cast<uint16_t>(type));
    CExoString path;
    std::unique_ptr<plat::sys::File> file;
    // The file as the program writes it, else as an older plot may have left it.
    if (!folder.IsEmpty() && NewResourceFilePath(folder, name, extension, path)) file = plat::sys::File::Open(path.Text(), "rb");
    if (!file && !folder.IsEmpty() && ResourceFilePath(folder, name, extension, path))
        file = plat::sys::File::Open(path.Text(), "rb");
    if (!file) return 0;
    uint32_t digest = 2166136261u;
    unsigned char buffer[4096];
    for (size_t read; (read = file->Read(buffer, 1, sizeof buffer)) > 0;)
        for (size_t i = 0; i < read; ++i) digest = (digest ^ buffer[i]) * 16777619u;
    return digest == 0 ? 1 : digest;
}

}  // namespace

std::vector<TPlotNamedValue> TPlotSummary::ChangedFiles() const {
    std::vector<TPlotNamedValue> changed;
    for (const TPlotNamedValue& resource : ResList) {
        if (!IsDigested(resource.Value) || resource.Digest == 0) continue;
        const uint32_t now = WorkFileDigest(resource.Name, resource.Value);
        if (now != 0 && now != resource.Digest) changed.push_back(resource);
    }
    return changed;
}

bool TPlotSummary::IsKept(const CExoString& name, int32_t type) const {
    for (const TPlotNamedValue& kept : KeptFiles)
        if (kept.Value == type && kept.Name.CompareNoCase(name)) return true;
    return false;
}

void TPlotSummary::RecordDigests() {
    for (TPlotNamedValue& resource : ResList) {
        if (!IsDigested(resource.Value)) continue;
        resource.Digest = WorkFileDigest(resource.Name, resource.Value);
        for (const TPlotNamedValue& kept : KeptFiles)
            if (kept.Value == resource.Value && kept.Name.CompareNoCase(resource.Name)) resource.Digest = kept.Digest;
    }
}
