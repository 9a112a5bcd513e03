/*
 * Tells whether a resource name is free for a new resource and warns when it would cover a
 * standard or hak resource. A name the resource manager finds is looked up in the work folder and
 * the haks, and counts as standard when neither holds it. The flag is settled before any dialog,
 * so quiet callers get it too.
 */
#include "moduleservices/resourceoverride.h"

#include <string>

#include "build/hakpak.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "services/krtoptions.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"

namespace {

// A file named resref.extension in the work folder. A name that is no plain
// resref (path characters and the like) never names a file there.
bool IsInWorkFolder(const CResRef& resRef, uint16_t type) {
    const CExoString name(resRef);
    // Checked before the path is built, so a name with path characters cannot lead out of the
    // folder.
    if (name.IsEmpty() || !IsNormalisedResRef(name) || !g_pExoBase || !g_pExoBase->Aliases) return false;
    const CExoString& folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    if (folder.IsEmpty()) return false;
    const std::string path = plat::rtl::IncludeTrailingPathDelimiter(folder.Text()) + name.Text() + "." +
                             ExoExtensionOfType(type).Text();
    return plat::sys::FileExists(path);
}

bool Warn(CExoString text, int32_t& setting, bool ask) {
    // The added paragraph appears only when the dialog asks Yes or No.
    if (ask) text = text + CExoString("\n\n") + GetTlkString(67052);
    return ShowNeverWarnAgain(text, FormatTlkString(63840), setting, ask);
}

}  // namespace

bool CheckStandardResourceOverride(const CResRef& resRef, uint16_t type, bool& isFree, bool quiet, bool ask) {
    isFree = true;
    if (!g_pExoResMan || !g_pExoResMan->Exists(resRef, type)) return true;
    const bool inWork = IsInWorkFolder(resRef, type);
    const bool inHak = ToolsetGlobals.HakPaks && ToolsetGlobals.HakPaks->Contains(CExoString(resRef), type);
    // A name held by both the work folder and a hak is not standard, yet still not free.
    const bool standard = !inWork && !inHak;
    if (inHak || standard) isFree = false;
    if (quiet || !KRTOptions) return true;
    const CExoString extension = ExoExtensionOfType(type);
    bool result = true;
    // A setting of 0 silences its warning but leaves isFree false.
    if (standard && KRTOptions->StandardResourceWarning != 0)
        result = Warn(FormatTlkString(83294, CExoString(resRef) + CExoString(".") + extension),
                      KRTOptions->StandardResourceWarning, ask);
    else if (inHak && KRTOptions->ResourceInHak != 0)
        result = Warn(FormatTlkString(9172, CExoString(resRef), extension), KRTOptions->ResourceInHak, ask);
    return ask ? result : true;
}
