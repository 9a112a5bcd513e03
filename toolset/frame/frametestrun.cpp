// The two links to the installed game: the test run of the open module, and
// the texture packs the engine reads, chosen as the game chooses them.
#include <string>
#include <vector>

#include "exobase/exobase.h"
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "plat/rtl/inifiles.h"
#include "plat/rtl/sysutils.h"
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
// The editor's own text: the game program could not be started.
constexpr uint32_t kStrRefGameNotStarted = 112001;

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
    if (!plat::sys::LaunchGame(arguments)) {
        FrameBox(this, GetTlkString(kStrRefGameNotStarted), kStrRefWarningCaption, MB_OK | MB_ICONWARNING);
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
