// The two links to the installed game: the test run of the open module, and
// the texture packs the engine reads, chosen as the game chooses them.
#include <string>
#include <vector>

#include "exobase/exobase.h"
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "plat/rtl/inifiles.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/error.h"
#include "plat/sys/platformfile.h"
#include "plat/sys/process.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "veyra/render/texturebudget.h"
#include "veyra/render/veyrainterface.h"

using namespace plat::ui;

namespace {

constexpr uint32_t kStrRefSaveChanges = 67395;
constexpr uint32_t kStrRefQuestionCaption = 63391;
constexpr uint32_t kStrRefWarningCaption = 63840;
// The editor's own texts: the game program could not be started, which program, and why.
constexpr uint32_t kStrRefGameNotStarted = 112001;
constexpr uint32_t kStrRefGameProgram = 112002;
constexpr uint32_t kStrRefProgramFromSettings = 112003;
constexpr uint32_t kStrRefProgramBesideEditor = 112004;
constexpr uint32_t kStrRefNoSuchProgram = 112005;
constexpr uint32_t kStrRefNotAProgram = 112006;
constexpr uint32_t kStrRefStartRefused = 112007;

struct TexturePack {
    const char* gui;
    const char* tiles;
    const char* textures;
    float share;
    int limit;
};
// Packs 1 to 3; pack 0 has no files but the first pack's memory.
constexpr TexturePack kTexturePacks[] = {
    {"32bit", "c", "c", 0.625f, 14680064},
    {"32bit", "b", "a", 0.75f, 31457280},
    {"32bit", "a", "a", 0.625f, 54525952},
};

// The failed start's box: the program run or looked for, where its name came from, and the
// reason the system gave.
CExoString GameNotStartedText(const plat::sys::GameProgram& tried, uint32_t error) {
    const CExoString source = FormatTlkString(
        tried.fromSettings ? kStrRefProgramFromSettings : kStrRefProgramBesideEditor, plat::sys::PlatformFilePath());
    CExoString reason;
    if (error == plat::sys::kErrorFileNotFound || error == plat::sys::kErrorPathNotFound)
        reason = GetTlkString(kStrRefNoSuchProgram);
    else if (error == plat::sys::kErrorAccessDenied)
        reason = GetTlkString(kStrRefNotAProgram);
    else
        reason = FormatTlkString(kStrRefStartRefused, error);
    return GetTlkString(kStrRefGameNotStarted) + CExoString("\n\n") +
           FormatTlkString(kStrRefGameProgram, tried.program, source, reason);
}

// The name of the module file without folder and extension.
CExoString ModuleName(const CExoString& fileName) {
    return CExoString(plat::rtl::ChangeFileExt(plat::rtl::ExtractFileName(ModuleText(fileName)), "").c_str());
}

}  // namespace

void TfrmFrame::miTestModuleClick(TObject*) {
    if (!Module) return;
    CExoString name = ModuleName(ModuleFileName);
    const auto saveAndLaunch = [this] {
        if (!SaveModule()) return;
        LaunchGame(ModuleName(ModuleFileName));
    };
    if (!name.IsEmpty()) {
        if (Modified == 1 || AnyViewerModified()) {
            const int answer = FrameBox(this, GetTlkString(kStrRefSaveChanges), kStrRefQuestionCaption,
                                        MB_YESNOCANCEL | MB_ICONWARNING);
            if (answer == IDYES) saveAndLaunch();
            else if (answer == IDNO) LaunchGame(name);
            return;
        }
        LaunchGame(name);
        return;
    }
    if (FrameBox(this, GetTlkString(kStrRefSaveChanges), kStrRefQuestionCaption, MB_YESNO | MB_ICONWARNING) == IDYES)
        saveAndLaunch();
}

void TfrmFrame::LaunchGame(const CExoString& moduleName) {
    const std::string userFolder = g_pExoBase ? ModuleText(g_pExoBase->UserFolder) : std::string();
    // The launcher puts the program itself first and hands each argument over whole,
    // blanks and all: no quotes are added.
    const std::vector<std::string> arguments = {"-userdirectory", userFolder, "+TestNewModule", ModuleText(moduleName)};
    plat::sys::GameProgram tried;
    if (!plat::sys::LaunchGame(arguments, &tried)) {
        FrameBox(this, GameNotStartedText(tried, plat::sys::LastError()), kStrRefWarningCaption,
                 MB_OK | MB_ICONWARNING);
        return;
    }
    if (KRTOptions->MinimizeOnTest) {
        Application->Minimize();
        SetWindowState(wsMinimized);
    }
}

void TfrmFrame::SelectTexturePacks() {
    const plat::rtl::TIniFile ini(ModuleAliasFolder("HD0") + "krv.ini");
    const int32_t gamePack = ini.ReadInteger("Display Options", "TexturePack", 0);
    if (KRTOptions->UseGameTexturePack || KRTOptions->TexturePack == kTexturePackNotLoaded)
        KRTOptions->TexturePack = gamePack;
    const int32_t pack = KRTOptions->TexturePack;
    if (pack >= 1 && pack <= 3) {
        const TexturePack& p = kTexturePacks[pack - 1];
        const struct {
            int slot;
            std::string name;
        } slots[] = {
            {0, std::string("TEXTUREINSTALL:tiles_tp") + p.tiles},
            {1, std::string("TEXTUREINSTALL:textures_tp") + p.textures},
            {4, std::string("TEXTUREINSTALL:xp1_tex_tp") + p.textures},
            {7, std::string("TEXTUREINSTALL:xp2_tex_tp") + p.textures},
            {2, std::string("TEXTUREINSTALL:gui_") + p.gui},
            {5, "TEXTUREINSTALL:xp1_gui"},
            {8, "TEXTUREINSTALL:xp2_gui"},
        };
        for (const auto& s : slots) CVeyraInterface::SetResourceFile(s.slot, s.name.c_str());
    } else {
        for (int slot : {0, 1, 2}) CVeyraInterface::SetResourceFile(slot, "");
    }
    if (pack >= 0 && pack <= 3) {
        const TexturePack& p = kTexturePacks[pack == 0 ? 0 : pack - 1];
        VeySetTextureMemoryShare(p.share);
        VeySetMaxTextureMemory(p.limit);
    }
}
