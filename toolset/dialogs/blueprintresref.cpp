#include "dialogs/blueprintresref.h"

#include "dialogs/situatedframes_internal.h"
#include "exobase/exoresman.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"

namespace blueprint_resref {

namespace {
constexpr uint32_t kRefusalCaption = 63838;
constexpr uint32_t kMadeSafeText = 67085;
}  // namespace

CResRef CopyProposal(const CExoString& name, uint16_t type) {
    CResRef unique;
    const CResRef stripped(StripReservedPrefix(name));
    if (!g_pExoResMan || !g_pExoResMan->MakeUniqueResRef(stripped, type, unique)) unique = stripped;
    return unique;
}

CResRef NewProposal(const char* base, uint16_t type) {
    CResRef unique{CExoString(base)};
    if (g_pExoResMan) g_pExoResMan->MakeUniqueResRef(CResRef(CExoString(base)), type, unique);
    return unique;
}

void OfferForEdit(plat::ui::TEdit* edit, const CResRef& resRef) {
    edit->SetText(situated_frames::Wide(resRef));
    edit->SetReadOnly(false);
    edit->SetColor(plat::ui::clWindow);
}

bool MakeSafe(plat::ui::TCustomForm* owner, CResRef& resRef, const char* fallback, uint16_t type,
              plat::ui::TEdit* edit) {
    CResRef safe = MakeResRefFromName(resRef.CopyToString(), 0, CExoString(fallback));
    if (!(safe.CopyToString() == resRef.CopyToString())) {
        if (ShowMessageBox(owner, GetTlkString(kMadeSafeText).Text(), GetTlkString(kRefusalCaption).Text(),
                           plat::ui::MB_YESNO | plat::ui::MB_ICONQUESTION, owner) != plat::ui::IDYES)
            return false;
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

}  // namespace blueprint_resref
