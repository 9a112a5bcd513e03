// Save To Savegame: the open module's conversations, scripts and blueprints
// written into a saved game, which a second module unpacks and packs again.
#include <memory>
#include <string>

#include "exobase/tlktable.h"
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "module/ifo.h"
#include "module/module.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "services/fileservices.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

using namespace plat::ui;

namespace {

// Updates a chosen file by opening it as a second module, copying matching files from the open
// module's work folder into the second one's, and packing it again through the same locked stream.
// The second module is destroyed before RestoreModuleSources registers the open module's sources
// again, both when the opening failed and at the normal end. The stream is closed after that, and
// a single message at the end reports a failed copy or a failed write.
constexpr uint32_t kStrRefFileHeld = 67399;
constexpr uint32_t kStrRefNotAModule = 67409;
constexpr uint32_t kStrRefNoWorkDirectory = 67410;
constexpr uint32_t kStrRefOpenFailed = 67408;
constexpr uint32_t kStrRefSaveFailed = 67418;
constexpr uint32_t kStrRefWarningCaption = 63840;

// In the order they are copied.
constexpr const char* kSavegameMasks[] = {"*.DLG", "*.KSS", "*.KCS", "*.UTC", "*.UTI", "*.UTP",
                                          "*.UTD", "*.UTS", "*.UTE", "*.UTT", "*.UTM", "*.UTG"};

}  // namespace

void TfrmFrame::actSaveToSavegameExecute(TObject*) {
    if (!Module) return;
    sdSaveToSavegame->SetDefaultExt(u"sav");
    sdSaveToSavegame->SetFilter(u"Save games|*.sav|All Files|*.*");
    sdSaveToSavegame->SetTitle(u"Save To Savegame");
    if (!sdSaveToSavegame->Execute()) return;
    const std::string file = sdSaveToSavegame->FileName();
    const CExoString path(file.c_str());
    // Noted before the lock, which may create the file, so that a failed opening deletes only a
    // file that this command made.
    const bool existed = plat::sys::FileExists(file);

    std::unique_ptr<plat::rtl::TFileStream> stream;
    bool held = false;
    try {
        held = OpenLockedFileStream(path, stream);
    } catch (const std::exception&) {
        held = true;
    }
    if (held) {
        stream.reset();
        FrameBox(this, FormatTlkString(kStrRefFileHeld, plat::rtl::ExtractFileName(file)), kStrRefWarningCaption,
                 MB_OK | MB_ICONWARNING);
        return;
    }

    bool written = false;
    {
        // The second module takes the work-directory alias, the haks and the custom talk table
        // while it lives; the open module gets them back below.
        auto savegame = std::make_unique<TModule>();
        const int result = savegame->Open(path, stream.get());
        if (result != kModuleOk) {
            const uint32_t text = result == kModuleNotAModule       ? kStrRefNotAModule
                                  : result == kModuleNoWorkDirectory ? kStrRefNoWorkDirectory
                                                                     : kStrRefOpenFailed;
            // The order matters: the second module goes before the open module's sources come
            // back, and the stream is closed before the file it holds is deleted.
            savegame.reset();
            RestoreModuleSources();
            stream.reset();
            if (!existed) plat::sys::DeleteFile(file);
            FrameBox(this, GetTlkString(text), kNoCaption, MB_OK | MB_ICONWARNING);
            return;
        }
        const std::string to = ModuleText(savegame->WorkDirectory) + "\\";
        bool copied = true;
        for (const char* mask : kSavegameMasks) {
            plat::rtl::TStringList files;
            FindFilesRecursive(Module->WorkDirectory, CExoString(mask), files, false, kAllFileAttributes);
            for (int i = 0; i < files.Count() && copied; ++i) {
                const std::string source = plat::rtl::ToAnsi(files[i]);
                // A folder whose name matches a mask, such as old.utc, is not a file to copy and
                // is passed over.
                if (plat::sys::DirectoryExists(source)) continue;
                const std::string name = plat::rtl::ExtractFileName(source);
                // Only the file name is kept, so each file lands directly in the second work
                // folder and replaces one of the same name there. The first failure ends both
                // loops.
                copied = CopyFileBlocks(CExoString(source.c_str()), CExoString((to + name).c_str()), true);
            }
            if (!copied) break;
        }
        // A savegame missing some of the files is not written at all.
        written = copied && savegame->SaveAs(path, stream.get()) == kModuleOk;
        savegame.reset();
    }
    RestoreModuleSources();
    stream.reset();
    if (!written) FrameBox(this, GetTlkString(kStrRefSaveFailed), kStrRefWarningCaption, MB_OK | MB_ICONWARNING);
}

// Must run after the second module is gone, or that module would still hold the shared sources.
// Without module information only the work folder is registered.
void TfrmFrame::RestoreModuleSources() {
    if (!Module) return;
    Module->RegisterWorkDir();
    if (!Module->ModuleInfo) return;
    Module->ModuleInfo->RegisterHaks();
    // The name is looked up through the TLK: alias, so a CustomTlk of mytalk opens TLK:mytalk;
    // with an empty name no custom table is opened.
    if (!Module->ModuleInfo->CustomTlk.IsEmpty() && g_pTlkTable)
        g_pTlkTable->OpenCustomFile(CExoString("TLK:") + Module->ModuleInfo->CustomTlk);
}
