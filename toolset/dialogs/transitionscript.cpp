/*
 * Builds the script for an area transition from a standard script read through the resource
 * helper. CreateTransitionScript runs in a fixed order: find a free name from the tag's stem, read
 * and strip the standard text, write it to the work folder, rescan, compile, list it with the host
 * and rescan again. A failure before the compile shows a warning and returns an empty name, so
 * callers tell success by a non-empty result.
 */
#include "dialogs/transitionscript.h"

#include <memory>

#include "services/reshelperini.h"
#include "dialogs/dialoghost.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "module/resourcefilename.h"
#include "plat/sys/file.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "services/scriptservices.h"
#include "services/tlkstrings.h"
#include "plat/ui/dialogs.h"

namespace {

constexpr uint16_t kScriptSourceType = 2009;
constexpr const char* kStandardTransitionScript = "kr_g0_transition";
// Counter and all: 12 + "_" + three digits fill a resref.
constexpr int kStemLength = 12;
constexpr uint32_t kNoStandardScriptText = 66903;
constexpr uint32_t kWarningCaption = 8130;

bool IsResRefCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void RescanWork() {
    if (g_pExoResMan != nullptr) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
}

// A short write, a failed flush or a failed close each count as failure, since buffered data can
// still be lost at the close. The partial file is then deleted so that it is not taken for a
// script.
bool WriteWhole(const CExoString& path, const std::string& text) {
    std::unique_ptr<plat::sys::File> file = plat::sys::File::Open(path.Text(), "wb");
    if (!file) return false;
    const bool written = text.empty() || file->Write(text.data(), 1, text.size()) == text.size();
    const bool flushed = file->Flush() == 0;
    const bool closed = file->Close() == 0;
    if (written && flushed && closed) return true;
    plat::sys::DeleteFile(path.Text());
    return false;
}

}  // namespace

CExoString TransitionScriptStem(const CExoString& tag) {
    std::string stem = "AT_";
    const char* text = tag.Text() ? tag.Text() : "";
    for (int i = 0; i < tag.GetLength(); ++i)
        if (IsResRefCharacter(text[i])) stem += text[i];
    // Cut before the underscore is added, so the stem has at most 13 characters and three digits
    // still fit into 16. The tag "Door-01 North" gives "AT_Door01North", cut to "AT_Door01Nor",
    // and the result is "AT_Door01Nor_".
    if (stem.size() > static_cast<size_t>(kStemLength)) stem.resize(kStemLength);
    stem += '_';
    return CExoString(stem.c_str());
}

std::string TransitionScriptText(const char* text, size_t size) {
    std::string out;
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\n') ++end;
        std::string line;
        for (size_t i = start; i < end; ++i)
            if (text[i] != '\r') line += text[i];
        size_t first = 0;
        while (first < line.size() && static_cast<unsigned char>(line[first]) < 33) ++first;
        // For a blank line first equals the line's length; compare then sees an empty string and
        // the line is kept. Code followed by a comment on the same line is kept whole as well.
        if (line.compare(first, 2, "//") != 0) out += line + "\r\n";
        start = end + 1;
    }
    return out;
}

CResRef CreateTransitionScript(plat::ui::TWinControl* owner, DialogHost* host, const CExoString& tag) {
    const CResRef stem(TransitionScriptStem(tag));
    CResRef name;
    if (g_pExoResMan == nullptr || !g_pExoResMan->MakeUniqueResRef(stem, kScriptSourceType, name)) {
        WarnResourceFileProblem(owner, stem, kScriptSourceType, false);
        return CResRef();
    }

    std::string text;
    {
        CResHelperKSS source;
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        if (!source.GetResource(CExoString(kStandardTransitionScript), &data, &size) || data == nullptr) {
            const CExoString message = FormatTlkString(kNoStandardScriptText, kStandardTransitionScript);
            ShowMessageBox(owner, message.Text(), GetTlkString(kWarningCaption).Text(), plat::ui::MB_OK | plat::ui::MB_ICONWARNING,
                           nullptr);
            return CResRef();
        }
        // Copied into a string while the helper still holds the data, because Release follows.
        text = TransitionScriptText(reinterpret_cast<const char*>(data), size);
        source.Release();
    }

    const CExoString folder =
        g_pExoBase != nullptr && g_pExoBase->Aliases != nullptr ? g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"))
                                                                 : CExoString();
    const CExoString nameText = name.CopyToString();
    CExoString path;
    const CExoString extension = CExoString(".") + ExoExtensionOfType(kScriptSourceType);
    if (folder.IsEmpty() || !ResourceFilePath(folder, nameText, extension, path) || !WriteWhole(path, text)) {
        WarnResourceFileProblem(owner, name, kScriptSourceType, false);
        return CResRef();
    }

    // The new file has to be known to the resource manager before it is compiled and listed by
    // name.
    RescanWork();
    (void)CompileScript(nameText, owner);
    if (host != nullptr) host->AddScriptToInventory(name);
    RescanWork();
    return name;
}
