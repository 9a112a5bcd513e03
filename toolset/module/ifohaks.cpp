// Registration of a module's hak files with the resource manager.
#include <string>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exokeytable.h"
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

bool HakFilePresent(const CExoString& name) {
    if (name.IsEmpty() || !IsPlainFileName(name)) return false;
    plat::sys::ScopedCurrentDirectory current(AliasDirectory("HD0"));
    return HakFileExists(AliasDirectory("HAK"), name);
}

bool IsReadableHakFile(const CExoString& name) {
    if (name.IsEmpty() || !IsPlainFileName(name)) return false;
    plat::sys::ScopedCurrentDirectory current(AliasDirectory("HD0"));
    if (!HakFileExists(AliasDirectory("HAK"), name)) return false;
    // Read as registration would read it, into a table of its own that nothing else sees.
    CExoKeyTable table;
    const bool read =
        table.LoadTable(kResSourceEncapsulated, HakAliasName(name), CExoResMan::KindBits(kResSourceEncapsulated), false);
    table.DestroyTable();
    return read;
}

bool RegisterHakFiles(const std::vector<CExoString>& haks, std::vector<CExoString>* missing,
                      std::vector<CExoString>* registered) {
    if (missing) missing->clear();
    if (registered) registered->clear();
    // Relative alias directories resolve against the game folder.
    plat::sys::ScopedCurrentDirectory current(AliasDirectory("HD0"));
    const std::string hakDirectory = AliasDirectory("HAK");
    bool complete = true;
    for (size_t i = haks.size(); i-- > 0;) {
        const CExoString& name = haks[i];
        if (name.IsEmpty()) continue;
        const bool added = IsPlainFileName(name) && HakFileExists(hakDirectory, name) && g_pExoResMan &&
                           g_pExoResMan->AddEncapsulatedResourceFile(HakAliasName(name));
        if (added) {
            if (registered) registered->push_back(name);
        } else {
            complete = false;
            if (missing) missing->push_back(name);
        }
    }
    return complete;
}

bool UnregisterHakFiles(const std::vector<CExoString>& haks) {
    // Each is removed whatever became of the others or of its file: a source left behind
    // would go on serving the hak's resources to the next module.
    bool complete = true;
    for (const CExoString& name : haks) {
        if (name.IsEmpty()) continue;
        if (!g_pExoResMan || !g_pExoResMan->RemoveEncapsulatedResourceFile(HakAliasName(name))) complete = false;
    }
    return complete;
}
