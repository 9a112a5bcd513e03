// Registration of a module's hak files with the resource manager.
#include <string>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "module/ifo.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"

namespace {

std::string AliasDirectory(const char* alias) {
    if (!g_pExoBase || !g_pExoBase->Aliases) return std::string();
    const CExoString& path = g_pExoBase->Aliases->GetAliasPath(CExoString(alias));
    return path.Text() ? path.Text() : "";
}

bool HakFileExists(const std::string& hakDirectory, const CExoString& name) {
    return plat::sys::FileExists(hakDirectory + name.Text() + ".hak");
}

CExoString HakAliasName(const CExoString& name) { return CExoString("HAK:") + name; }

}  // namespace

bool IsPlainFileName(const CExoString& name) {
    const std::string text = name.Text() ? name.Text() : "";
    return text.find_first_of("\\/:") == std::string::npos && text.find("..") == std::string::npos;
}

bool RegisterHakFiles(const std::vector<CExoString>& haks, std::vector<CExoString>* missing) {
    if (missing) missing->clear();
    // Relative alias directories resolve against the game folder.
    plat::sys::ScopedCurrentDirectory current(AliasDirectory("HD0"));
    const std::string hakDirectory = AliasDirectory("HAK");
    bool complete = true;
    for (size_t i = haks.size(); i-- > 0;) {
        const CExoString& name = haks[i];
        if (name.IsEmpty()) continue;
        const bool registered = IsPlainFileName(name) && HakFileExists(hakDirectory, name) && g_pExoResMan &&
                                g_pExoResMan->AddEncapsulatedResourceFile(HakAliasName(name));
        if (!registered) {
            complete = false;
            if (missing) missing->push_back(name);
        }
    }
    return complete;
}

bool UnregisterHakFiles(const std::vector<CExoString>& haks) {
    plat::sys::ScopedCurrentDirectory current(AliasDirectory("HD0"));
    const std::string hakDirectory = AliasDirectory("HAK");
    for (const CExoString& name : haks) {
        if (name.IsEmpty() || !IsPlainFileName(name) || !HakFileExists(hakDirectory, name)) continue;
        if (!g_pExoResMan || !g_pExoResMan->RemoveEncapsulatedResourceFile(HakAliasName(name))) return false;
    }
    return true;
}
