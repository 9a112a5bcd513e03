/*
 * Settles which resref a blueprint may carry while it is created, copied or saved. A dialog first
 * offers a proposal, later checks what was typed, then builds the file path and, after writing,
 * asks whether the file is there. Nothing is kept between calls; lookups go through the global
 * resource manager and are left out when it is null.
 */
#include "dialogs/blueprintresref.h"

#include "dialogs/situatedframes_internal.h"
#include "exobase/exoresman.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"

namespace blueprint_resref {

namespace {
constexpr uint32_t kRefusalCaption = 63838;
constexpr uint32_t kMadeSafeText = 67085;
constexpr uint32_t kResRefTakenText = 57960;
constexpr uint32_t kResRefTakenCaption = 57961;
}  // namespace

CResRef CopyProposal(const CExoString& name, uint16_t type) {
    CResRef unique;
    const CResRef stripped(StripReservedPrefix(name));
    // A failed call may have left anything in `unique`, so the stripped name replaces it.
    if (!g_pExoResMan || !g_pExoResMan->MakeUniqueResRef(stripped, type, unique)) unique = stripped;
    return unique;
}

CResRef NewProposal(const char* base, uint16_t type) {
    CResRef unique{CExoString(base)};
    // `unique` already holds `base`, which is what comes back when there is no manager.
    if (g_pExoResMan) g_pExoResMan->MakeUniqueResRef(CResRef(CExoString(base)), type, unique);
    return unique;
}

void OfferForEdit(plat::ui::TEdit* edit, const CResRef& resRef) {
    edit->SetText(situated_frames::Wide(resRef));
    edit->SetReadOnly(false);
    edit->SetColor(plat::ui::clWindow);
}

bool RefuseTaken(plat::ui::TCustomForm* owner, const CResRef& resRef, uint16_t type) {
    if (!g_pExoResMan || !g_pExoResMan->Exists(resRef, type)) return false;
    ShowMessageBox(owner, GetTlkString(kResRefTakenText).Text(), GetTlkString(kResRefTakenCaption).Text(),
                   plat::ui::MB_ICONWARNING, owner);
    return true;
}

bool MakeSafe(plat::ui::TCustomForm* owner, CResRef& resRef, const char* fallback, uint16_t type,
              plat::ui::TEdit* edit) {
    CResRef safe = MakeResRefFromName(resRef.CopyToString(), 0, CExoString(fallback));
    if (!(safe.CopyToString() == resRef.CopyToString())) {
        if (ShowMessageBox(owner, GetTlkString(kMadeSafeText).Text(), GetTlkString(kRefusalCaption).Text(),
                           plat::ui::MB_YESNO | plat::ui::MB_ICONQUESTION, owner) != plat::ui::IDYES)
            return false;
        // Only a changed form is tested here; an unchanged resref that is taken passes, and
        // RefuseTaken is the test for that.
        if (g_pExoResMan && g_pExoResMan->Exists(safe, type)) {
            CResRef unique;
            if (g_pExoResMan->MakeUniqueResRef(safe, type, unique)) safe = unique;
        }
        resRef = safe;
        edit->SetText(situated_frames::Wide(safe));
    }
    bool isFree = true;
    return CheckReservedResRef(resRef, isFree, false);
}

std::string WorkFilePath(const CExoString& folder, const CResRef& resRef, const char* extension) {
    // Trailing separators go first so exactly one is put back: "work\\" and "work" both give
    // "work\name.UTS".
    std::string path = folder.Text() ? folder.Text() : "";
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    const CExoString name = ResRefToString(resRef);
    return path + "\\" + (name.Text() ? name.Text() : "") + extension;
}

bool TakeSaved(bool written, const std::string& path, const CResRef& resRef, CResRef& result) {
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    if (plat::sys::FileExists(path)) {
        // A file can exist although the write failed; then `result` is set while false is
        // returned.
        result = resRef;
        return written;
    }
    result = CResRef();
    return false;
}

}  // namespace blueprint_resref
