// The Audio page's lists: ambient sounds, music and environmental audio from the game tables,
// offered only when their sound file is in the user's or the game's sound folder.
#include "exobase/c2da.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "plat/sys/file.h"
#include "services/tlkstrings.h"
#include "viewer/dlgarea_internal.h"
#include "viewer/dlgareaproperties.h"

namespace {

// Resource type numbers, used here only to look up a file extension.
constexpr uint16_t kWaveType = 4;
constexpr uint16_t kMusicType = 8;

// Returns an empty string while the alias list is not set up, which SoundFolder treats like an
// alias without a folder.
CExoString AliasFolder(const char* alias) {
    if (g_pExoBase == nullptr || !g_pExoBase->Aliases) return CExoString();
    return g_pExoBase->Aliases->GetAliasPath(CExoString(alias));
}

// An empty folder would come out as a lone backslash, so SoundFolder tests for empty before
// calling this.
CExoString WithBackslash(const CExoString& folder) {
    const char* text = folder.Text() ? folder.Text() : "";
    const size_t length = std::char_traits<char>::length(text);
    if (length > 0 && text[length - 1] == '\\') return folder;
    return folder + CExoString("\\");
}

// The alias's folder, else the fallback alias's folder followed by `subfolder` (which ends
// with a backslash).
CExoString SoundFolder(const char* alias, const char* fallback, const char* subfolder) {
    const CExoString folder = AliasFolder(alias);
    if (!folder.IsEmpty()) return WithBackslash(folder);
    // The fallback folder is joined as it stands; if it is empty, only the subfolder remains, for
    // example "ambient\", a relative path.
    return AliasFolder(fallback) + CExoString(subfolder);
}

CExoString Extension(uint16_t type) {
    const CExoString& extension = ExoExtensionOfType(type);
    return CExoString(".") + extension;
}

// The row's text: the Description StrRef's text, else its DisplayName.
CExoString RowText(const C2DA& table, int32_t row) {
    CExoString text;
    int32_t strRef = 0;
    // The result can still be empty when neither column gives a text; the callers then show the
    // Resource name instead.
    if (table.GetInteger(row, CExoString("Description"), strRef)) text = GetTlkString(static_cast<uint32_t>(strRef));
    if (text.IsEmpty()) {
        CExoString display;
        if (table.GetString(row, CExoString("DisplayName"), display)) text = display;
    }
    return text;
}

// The file lookup resolves letter case the way the platform does for every path.
bool SoundFileExists(const CExoString& user, const CExoString& game, const CExoString& name,
                     const CExoString& extension) {
    // Either folder is enough, and the result does not tell which one held the file.
    if (plat::sys::FileExists((user + name + extension).Text())) return true;
    return plat::sys::FileExists((game + name + extension).Text());
}

bool BeginsExactly(const CExoString& text, const char* prefix) {
    const char* value = text.Text() ? text.Text() : "";
    // A text shorter than the prefix fails at its terminator, so nothing is read past its end.
    // Case counts: "MUS_BAT_" does not match "mus_bat_".
    for (; *prefix != '\0'; ++prefix, ++value)
        if (*value != *prefix) return false;
    return true;
}

}  // namespace

// Each path ends in a backslash, from WithBackslash or from the subfolder literal, because
// SoundFileExists appends the file name directly.
TAreaSoundFolders GetAreaSoundFolders() {
    TAreaSoundFolders folders;
    folders.AmbientUser = SoundFolder("AMBIENT", "HD0", "ambient\\");
    folders.AmbientGame = SoundFolder("AMBIENTINSTALL", "HD0INSTALL", "data\\amb\\");
    folders.MusicUser = SoundFolder("MUSIC", "HD0", "music\\");
    folders.MusicGame = SoundFolder("MUSICINSTALL", "HD0INSTALL", "data\\mus\\");
    return folders;
}

// Appends to the list without clearing it. Each entry carries its table row, since skipped rows
// make list positions and row numbers drift apart.
void ListAmbientSounds(const TAreaSoundFolders& folders, TAreaSoundLists& lists) {
    const CExoString extension = Extension(kWaveType);
    C2DA table(CResRef("AmbientSound"));
    table.Load();
    for (int32_t row = 0; row < table.m_nNumRows; ++row) {
        CExoString text = RowText(table, row);
        CExoString resource;
        bool found;
        if (table.GetString(row, CExoString("Resource"), resource)) {
            if (text.IsEmpty()) text = resource;
            found = SoundFileExists(folders.AmbientUser, folders.AmbientGame, resource, extension);
        } else {
            // Row 0 stands for no sound and has no file.
            found = row == 0;
        }
        // A row with no text from any of the three columns would show as a blank line, so it is
        // dropped even if its file exists.
        if (found && !text.IsEmpty()) lists.Ambient.push_back({text, row});
    }
    table.Unload();
}

void ListAmbientMusic(const TAreaSoundFolders& folders, TAreaSoundLists& lists) {
    const CExoString extension = Extension(kMusicType);
    C2DA table(CResRef("AmbientMusic"));
    table.Load();
    for (int32_t row = 0; row < table.m_nNumRows; ++row) {
        CExoString text = RowText(table, row);
        CExoString resource;
        if (table.GetString(row, CExoString("Resource"), resource)) {
            if (text.IsEmpty()) text = resource;
            // Skips the row before either list is touched, so a missing file keeps a track out of
            // both.
            if (!SoundFileExists(folders.MusicUser, folders.MusicGame, resource, extension)) continue;
            // Battle tracks go into both lists: "mus_bat_x" appears under battle and general
            // music, any other name only under general music.
            if (BeginsExactly(resource, "mus_bat_")) lists.MusicBattle.push_back({text, row});
            lists.Music.push_back({text, row});
        } else {
            // Without a Resource there is no file to test, so the row's own text alone decides,
            // and both lists offer it.
            if (text.IsEmpty()) continue;
            lists.MusicBattle.push_back({text, row});
            lists.Music.push_back({text, row});
        }
    }
    table.Unload();
}

void ListEnvironmentalAudio(TAreaSoundLists& lists) {
    C2DA table(CResRef("soundeax"));
    table.Load();
    for (int32_t row = 0; row < table.m_nNumRows; ++row) {
        // Rows are kept even when their text is empty, so in a list that started empty the
        // position equals the row number.
        lists.EnvironmentalAudio.push_back({areadialog::StrRefOrLabel(table, row, "Description", "Label"), row});
    }
    table.Unload();
}
