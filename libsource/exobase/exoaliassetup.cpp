// CExoBase::LoadAliases: the user-folder aliases from krv.ini, the language
// and the aliases of the installed game.
#include <optional>
#include <string>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exodebug.h"
#include "exobase/exofile.h"
#include "exobase/exoini.h"
#include "plat/sys/directory.h"
#include "plat/sys/profile.h"

namespace {

// A folder alias and the default used for it when the ini file gives no entry.
struct UserFolderAlias {
    const char* name;
    const char* suffix;  // appended to the user folder
};

// Defined and written back in this order.
constexpr UserFolderAlias kUserFolderAliases[] = {
    {"HD0", "\\"},
    {"MODULES", "\\modules"},
    {"SAVES", "\\saves"},
    {"OVERRIDE", "\\override"},
    {"HAK", "\\hak"},
    {"SCREENSHOTS", "\\screenshots"},
    {"CURRENTGAME", "\\currentgame"},
    {"LOGS", "\\logs"},
    {"TEMP", "\\temp"},
    {"TEMPCLIENT", "\\tempclient"},
    {"PATCH", "\\patch"},
    {"LOCALVAULT", "\\localvault"},
    {"DMVAULT", "\\dmvault"},
    {"SERVERVAULT", "\\servervault"},
    {"OLDSERVERVAULT", "\\oldservervault"},
    {"DATABASE", "\\database"},
    {"PORTRAITS", "\\portraits"},
    {"AMBIENT", "\\ambient"},
    {"MOVIES", "\\movies"},
    {"MUSIC", "\\music"},
    {"TLK", "\\tlk"},
    {"KRSYNC", "\\krsync"},
};

constexpr const char* kLanguages[] = {"de", "fr", "es", "it", "pl", "jp", "kr", "cn"};

// The language is read from this slot, whichever slot LoadAliases was called with.
constexpr int32_t kGameIniSlot = 0;

CExoString ReadLanguage(CExoIni& ini) {
    CExoString language;
    ini.ReadIniEntry(language, kGameIniSlot, "Display Options", "Language");
    // The known codes are lower case, so "DE" in the file still matches "de". A missing or unknown
    // language ends as "en".
    language = language.LowerCase();
    for (const char* known : kLanguages) {
        if (language == known) return language;
    }
    return "en";
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The current directory without its last two components; "..\.." when it
// cannot be read or has fewer than two separators.
CExoString InstallFolder() {
    std::string folder = plat::sys::GetCurrentDirectory();
    // Each pass cuts the last component together with its separator: "C:\game\bin\win32" becomes
    // "C:\game\bin", then "C:\game". The result has no trailing separator, so callers add their
    // own.
    for (int removed = 0; removed < 2; ++removed) {
        size_t cut = folder.size();
        while (cut > 0 && !IsSeparator(folder[cut - 1])) --cut;
        // "C:\game" gets here on the second pass, when only "C:" is left.
        if (cut == 0) return "..\\..";
        folder.resize(cut - 1);
    }
    return folder.c_str();
}

void WriteLogLine(CExoDebug& log, const char* format, const CExoString& argument) {
    log.Message.Format(format, argument.Text());
    log.WriteToLogFile(log.Message);
}

}  // namespace

// Aliases are added without clearing the list. After a second call the earlier entries would still
// win, because AddAlias places equal names behind existing ones.
void CExoBase::LoadAliases(int32_t slot) {
    CExoString language = ReadLanguage(*Ini);

    {
        // Every alias is read and written back: the file is read once and stored once, and not
        // at all when every alias already reads so.
        const CExoString iniPath = Ini->GetIniPath(slot);
        // Declared outside the loop so that one session spans all the reads and writes, ending
        // with this block. With an empty ini path none is opened, and the loop runs all the same.
        std::optional<plat::sys::ProfileSession> session;
        if (!iniPath.IsEmpty()) session.emplace(iniPath.Text());
        for (const UserFolderAlias& alias : kUserFolderAliases) {
            CExoString value;
            if (!Ini->ReadIniEntry(value, slot, "Alias", alias.name)) value = UserFolder + alias.suffix;
            Aliases->AddAlias(alias.name, value);
            // Writes the value as read or built. The closing backslash is added only to the copy
            // that AddAlias keeps.
            Ini->WriteIniEntry(value, slot, "Alias", alias.name);
        }
    }

    const CExoString install = InstallFolder();
    WriteLogLine(*Log, "Attempting to Use Language: %s", language);

    // Begins and ends with a backslash in both forms, so it can stand directly between the install
    // folder and "data".
    CExoString languageFolder = "\\";
    if (language != "en") {
        languageFolder.Format("\\lang\\%s\\", language.Text());
        // A temporary alias that lets ResolveFileName build the path of the language's talk table.
        // For "de" under "C:\game" it stands for "C:\game\lang\de\data\".
        Aliases->AddAlias("TESTINSTALL", install + languageFolder + "data");
        {
            CExoFile talkTable(Aliases->ResolveFileName("TESTINSTALL:dialog", kResTypeTlk), "rb");
            if (!talkTable.IsOpened()) {
                WriteLogLine(*Log, "Language %s Not Found In Build.  Reverting to English.", language);
                // Folder and language must be reset together, since the table below uses both:
                // OVERRIDELOCINSTALL is built from the language itself.
                languageFolder = "\\";
                language = "en";
            }
        }
        Aliases->RemoveAlias("TESTINSTALL");
    }

    // Built only after the language is settled. For "fr", HD0LOCINSTALL is the install folder plus
    // "\lang\fr\"; for "en" it is the install folder plus "\", the same as HD0INSTALL.
    const struct {
        const char* name;
        CExoString path;
    } installAliases[] = {
        {"HD0LOCINSTALL", install + languageFolder},
        {"MOVIESLOCINSTALL", install + languageFolder + "data\\mov"},
        {"TLKLOCINSTALL", install + languageFolder + "data\\tlk"},
        // The language folder even for "en".
        {"OVERRIDELOCINSTALL", install + "\\lang\\" + language + "\\" + "data\\ovr"},
        {"HD0INSTALL", install + "\\"},
        {"OVERRIDEINSTALL", install + "\\ovr"},
        {"PORTRAITSINSTALL", install + "\\data\\prt"},
        {"MOVIESINSTALL", install + "\\data\\mov"},
        {"MUSICINSTALL", install + "\\data\\mus"},
        {"AMBIENTINSTALL", install + "\\data\\amb"},
        {"TEXTUREINSTALL", install + "\\data\\txpk"},
        {"PATCHINSTALL", install + "\\data\\pat"},
        {"PREMIUMINSTALL", install + "\\data\\prem"},
        {"MODULESINSTALL", install + "\\data\\mod"},
        {"KRMINSTALL", install + "\\data\\krm"},
        {"LCVAULTINSTALL", install + "\\data\\lcv"},
        {"DMVAULTINSTALL", install + "\\data\\dmv"},
        {"HAKINSTALL", install + "\\data\\hk"},
        {"TLKINSTALL", install + "\\data\\tlk"},
        {"KRSYNCMIGRATIONINSTALL", install + "/data/krsyncmigrations"},
    };
    // AddAlias supplies the closing backslash where a path lacks one. Unlike the user-folder
    // aliases, these are not written to the ini file.
    for (const auto& alias : installAliases) Aliases->AddAlias(alias.name, alias.path);
}
