// The user folder the game's settings live in: found, or made with its
// subfolders and krv.ini, before the base services exist.
#include <cstring>

#include "exobase/exofile.h"
#include "frame/frame.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"

namespace {

// Each entry starts with a backslash because it is appended directly to the user folder. The alias
// list below is longer: SAVES or LOGS, for example, get an alias but no folder here.
constexpr const char* kUserSubfolders[] = {"\\modules",     "\\override", "\\hak",      "\\localvault",
                                           "\\dmvault",     "\\servervault", "\\database", "\\portraits",
                                           "\\ambient",     "\\movies",   "\\music",    "\\tlk"};

// Written in this order; each names the user folder's subfolder of its lower-case name.
constexpr const char* kUserIniAliases[] = {"MODULES",  "SAVES",      "OVERRIDE", "HAK",        "SCREENSHOTS",
                                           "CURRENTGAME", "LOGS",    "TEMP",     "TEMPCLIENT", "LOCALVAULT",
                                           "DMVAULT",  "SERVERVAULT", "DATABASE", "PORTRAITS", "AMBIENT",
                                           "MOVIES",   "MUSIC",      "TLK"};

// The length of "-userdirectory". Comparing only that many characters also accepts an argument
// that continues after it.
constexpr size_t kUserDirectorySwitchLength = 14;

std::string PathText(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// A folder named on the command line is a host path, unless it already has a drive.
std::string GivenFolder(const std::string& argument) {
    if (argument.size() >= 2 && argument[1] == ':') return plat::sys::NormalizePath(argument);
    return plat::sys::FromHost(argument);
}

}  // namespace

CExoString TfrmFrame::SettleUserFolder(const std::vector<std::string>& arguments) {
    std::string base;
    const std::string documents = plat::sys::DocumentsFolder();
    if (!documents.empty()) base = documents + "\\Korvessa";
    bool given = false;
    // The loop does not stop at a match, so the last switch with a value wins. A switch at the
    // very end has no folder after it and is ignored.
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (std::strncmp(arguments[i].c_str(), "-userdirectory", kUserDirectorySwitchLength) != 0) continue;
        if (i + 1 >= arguments.size()) continue;
        base = GivenFolder(arguments[i + 1]);
        given = true;
    }

    std::string candidate = base;
    // An existing folder with krv.ini is used as it is. One without it is filled only if the
    // folder was given; otherwise, or when a file has that name, the next name is tried: base,
    // then base.0, base.1 and so on.
    for (uint64_t counter = 0;; ++counter) {
        if (plat::sys::DirectoryExists(candidate)) {
            if (plat::sys::FileExists(candidate + "\\krv.ini")) break;
            if (given) {
                CreateUserSubfolders(candidate.c_str());
                WriteUserIni(candidate.c_str(), "krv.ini");
                break;
            }
        } else if (!plat::sys::FileExists(candidate)) {
            // The folder must exist before anything is put into it. The ini comes last because its
            // presence is what marks a folder as usable in the check above.
            CreateUserFolder(candidate.c_str());
            CreateUserSubfolders(candidate.c_str());
            WriteUserIni(candidate.c_str(), "krv.ini");
            break;
        }
        candidate = base + "." + std::to_string(counter);
    }
    return candidate.c_str();
}

// Returns true only once the folder is really there; an empty path or a failed creation ends in
// AbortStartUp.
bool TfrmFrame::CreateUserFolder(const CExoString& path) {
    const std::string folder = PathText(path);
    if (!folder.empty() && plat::sys::ForceDirectories(folder) && plat::sys::DirectoryExists(folder)) return true;
    AbortStartUp("Aborting.  Could not create user directory at " + folder);
}

bool TfrmFrame::CreateUserSubfolders(const CExoString& folder) {
    for (const char* subfolder : kUserSubfolders) CreateUserFolder((PathText(folder) + subfolder).c_str());
    return true;
}

bool TfrmFrame::WriteUserIni(const CExoString& folder, const CExoString& name) {
    const std::string root = PathText(folder);
    const std::string path = root + "\\" + PathText(name);
    CExoFile file(path.c_str(), "w");
    if (!file.IsOpened()) AbortStartUp("Aborting.  Could not create file " + path);
    std::string text = "[Alias]\nHD0=" + root + "\n";
    for (const char* alias : kUserIniAliases) {
        std::string lower = alias;
        // Lowers plain ASCII letters by hand, independent of the locale. For root "C:\K", the
        // alias HAK becomes the line "HAK=C:\K\hak".
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        text += std::string(alias) + "=" + root + "\\" + lower + "\n";
    }
    file.Write(text.data(), 1, static_cast<uint32_t>(text.size()));
    return true;
}
