// The open module in the main window: closing with its question, releasing,
// opening a module file or its same-name folder, creating a new module, the
// shown state of an opened module, reloading the game data, and the checks of
// module file names.
#include <string>
#include <vector>

#include "build/hakpak.h"
#include "build/resopen.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "frame/dlgfindinstance.h"
#include "frame/dlgmoduleselect.h"
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "module/expansions.h"
#include "module/ifo.h"
#include "module/module.h"
#include "objects/baseitems.h"
#include "objects/ruletables.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/graphics.h"
#include "viewer/viewerarea.h"
#include "plat/rtl/exceptions.h"
#include "plat/rtl/streams.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "services/dlgprogress.h"
#include "services/fileservices.h"
#include "services/shownpath.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"

using namespace plat::ui;

namespace {

// Takes a module through its life in the main window: checked, opened or created, shown and
// closed. OpenModule tests the file before CloseModule touches the module already open, then locks
// it, unpacks it or opens its folder, and hands over to ShowOpenedModule, which NewModule uses
// too. CloseModule reports through CloseAllowed, 1 when it went through and 0 when an answer or a
// failed save stopped it, so callers read that field after the call. ReleaseModule undoes what an
// open set up, both on closing and when an open fails halfway.
constexpr uint32_t kStrRefSaveChanges = 67395;
constexpr uint32_t kStrRefQuestionCaption = 63391;
constexpr uint32_t kStrRefErrorCaption = 63838;
constexpr uint32_t kStrRefWarningCaption = 63840;
constexpr uint32_t kStrRefFileMissing = 67405;
constexpr uint32_t kStrRefNoDiskSpace = 67437;
constexpr uint32_t kStrRefFileHeld = 67399;
constexpr uint32_t kStrRefCustomTlkMissing = 84358;
constexpr uint32_t kStrRefExpansionsMissing = 66725;
constexpr uint32_t kStrRefHaksMissing = 3890;
constexpr uint32_t kStrRefHakUnreadable = 113500;
constexpr uint32_t kStrRefNotAModule = 67409;
constexpr uint32_t kStrRefNoWorkDirectory = 67410;
constexpr uint32_t kStrRefExtractFailed = 67411;
constexpr uint32_t kStrRefTooNew = 68799;
constexpr uint32_t kStrRefOpenFailed = 67408;
constexpr uint32_t kStrRefDamagedModule = 114000;
constexpr uint32_t kStrRefHakWarning = 67422;
constexpr uint32_t kStrRefLoadingHaks = 8102;
constexpr uint32_t kStrRefPathTooLong = 66497;
constexpr uint32_t kStrRefPathCaption = 58000;
constexpr uint32_t kStrRefInstalledName = 68713;
constexpr uint32_t kStrRefCampaignName = 68714;
constexpr int kMaxModulePath = 260;
constexpr int kNoExpansionResult = 12;
// An open that ends with this result is undone like other failures, but shows no message here.
constexpr int kSilentResult = 15;

constexpr const char* kFolderQuestion =
    "A directory with the same name has been found.\nDo you want to open this directory as a module?\n\n"
    "YES - open directory\nNO - open .mod file";
constexpr const char* kFolderCaption = "Open directory as a module";

std::string Joined(const std::vector<CExoString>& names) {
    std::string text;
    for (const CExoString& name : names) {
        if (!text.empty()) text += "\n";
        text += ModuleText(name);
    }
    return text;
}

// The haks an open could not attach: those whose file is gone, then one line for each file
// that is there but cannot be read as a hak.
std::string MissingHaksText(const std::vector<CExoString>& notAttached) {
    std::vector<CExoString> gone;
    std::string unreadable;
    for (const CExoString& name : notAttached) {
        if (!HakFilePresent(name)) {
            gone.push_back(name);
            continue;
        }
        if (!unreadable.empty()) unreadable += "\n";
        unreadable += ModuleText(FormatTlkString(kStrRefHakUnreadable, name));
    }
    std::string text = gone.empty() ? std::string() : ModuleText(FormatTlkString(kStrRefHaksMissing, Joined(gone)));
    // The blank line stands only between the two parts, so either part alone has no empty lines
    // around it.
    if (!text.empty() && !unreadable.empty()) text += "\n\n";
    return text + unreadable;
}

// The hak list without the haks the open could not attach, which were named then.
std::vector<CExoString> AttachedHaks(const TIFO& info) {
    std::vector<CExoString> attached;
    for (const CExoString& name : info.Haks) {
        bool missing = false;
        // CompareNoCase is used as a yes or no answer, true when the names are equal, not as an
        // ordering where 0 means equal.
        for (const CExoString& gone : info.MissingHaks) missing = missing || gone.CompareNoCase(name);
        if (!missing) attached.push_back(name);
    }
    return attached;
}

// The plain system box, which hides no window.
int SystemBox(TWinControl* owner, const std::string& text, const char* caption, unsigned flags) {
    const UString captionText = plat::rtl::ToUString(caption ? caption : "");
    return plat::ui::MessageBox(owner, plat::rtl::ToUString(text), caption ? &captionText : nullptr, flags);
}

// The name of a module file without folder and without everything from its first ".".
std::string BareModuleName(const CExoString& fileName) {
    std::string name = plat::rtl::ExtractFileName(ModuleText(fileName));
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// Whether the file holds a module that opening could unpack; one that cannot be read holds none.
bool IsModuleFile(const std::string& file) {
    try {
        // Sharing is not denied, so a file another program holds open can still be checked. The
        // question about a held file comes later, in OpenModule.
        plat::rtl::TFileStream stream(file, plat::rtl::fmOpenRead | plat::rtl::fmShareDenyNone);
        const int result = CheckModuleFile(stream);
        // Only these two results turn a file away. With another result OpenModule goes on, and its
        // own messages then tell what is wrong.
        return result != kModuleNotAModule && result != kModuleNoInfo;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// A CExoString may hold a null pointer, and building a std::string from null is undefined; such a
// text becomes "".
std::string ModuleText(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// Returns the folder with a closing separator. With the current directory C:\game, an alias of
// ".\modules" gives "C:\game\modules\". An alias that yields nothing gives "" without a separator,
// so that a name added to it does not point at the root of the drive.
std::string ModuleAliasFolder(const char* alias) {
    std::string folder;
    if (g_pExoBase && g_pExoBase->Aliases) folder = ModuleText(g_pExoBase->Aliases->GetAliasPath(alias));
    if (folder.size() >= 2 && folder[0] == '.' && folder[1] == '\\')
        folder = plat::rtl::IncludeTrailingPathDelimiter(plat::sys::GetCurrentDirectory()) + folder.substr(2);
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

// A negative captionStrRef means no caption, passed on as null. The 64-bit type leaves room for
// that beside the whole range of 32-bit StrRefs.
int FrameBox(TWinControl* owner, const CExoString& text, int64_t captionStrRef, unsigned flags) {
    const std::string caption =
        captionStrRef < 0 ? std::string() : ModuleText(GetTlkString(static_cast<uint32_t>(captionStrRef)));
    return ShowMessageBoxHidePreview(owner, ModuleText(text).c_str(), captionStrRef < 0 ? nullptr : caption.c_str(),
                                     flags);
}

void TfrmFrame::actCloseExecute(TObject*) { CloseModule(true); }

void TfrmFrame::actCloseSilentExecute(TObject*) { CloseModule(false); }

// This does the whole close and not just the asking: when canClose comes back true, the module and
// its viewers are already gone.
void TfrmFrame::FormCloseQuery(TObject* sender, bool& canClose) {
    actCloseExecute(sender);
    canClose = CloseAllowed == 1;
}

void TfrmFrame::miFileExitClick(TObject*) { Close(); }

bool TfrmFrame::AnyViewerModified() {
    for (TfrmViewerArea* viewer : OpenViewers())
        if (viewer->IsModified()) return true;
    return false;
}

// With ask false each question counts as answered No, so changes are dropped. The clearing below
// runs even when no module is open, which puts the window into its empty state in any case.
void TfrmFrame::CloseModule(bool ask) {
    CloseAllowed = 1;
    bool save = false;
    if (Module && (Modified == 1 || AnyViewerModified())) {
        // The close is barred until an answer allows it, so Cancel, or a box closed without Yes or
        // No, leaves the module open.
        CloseAllowed = 0;
        const int answer = ask ? FrameBox(this, GetTlkString(kStrRefSaveChanges), kStrRefQuestionCaption,
                                          MB_YESNOCANCEL | MB_ICONWARNING)
                               : IDNO;
        if (answer == IDYES) {
            CloseAllowed = 1;
            save = true;
        } else if (answer == IDNO) {
            CloseAllowed = 1;
        }
    }
    if (save) {
        // A save that fails bars the close again. Without this the changes would be lost although
        // the designer chose Yes.
        if (SaveModule())
            Modified = 0;
        else
            CloseAllowed = 0;
    }
    if (CloseAllowed != 1) return;
    // Each changed tab asks on its own; a tab kept open (Cancel, or a save that failed) keeps
    // the module open with every command as it was.
    if (TabsEnabled && EditorTabs != nullptr) {
        // Page 0 is taken each time, because closing a page moves the next one into its place.
        while (EditorTabs->PageCount() > 0) {
            TTabSheet* first = EditorTabs->Pages(0);
            if (ask) {
                CloseEditorTab(first);
            } else {
                // A close without questions drops the tab's changes, as it drops the module's.
                TfrmViewerArea* viewer = GetTabViewer(first);
                // AreaViewer is cleared before the viewer it may point at is deleted; otherwise
                // the delete after the loop would free the same viewer twice.
                if (AreaViewer == viewer) AreaViewer = nullptr;
                delete viewer;
                first->SetPageControl(nullptr);
                first->Free();
            }
            // The same page still in first place means it refused to close. Without this test the
            // loop would ask about it without end. Tabs closed before it stay closed.
            if (EditorTabs->PageCount() > 0 && EditorTabs->Pages(0) == first) {
                CloseAllowed = 0;
                return;
            }
        }
    }

    mMessages->Lines().Clear();
    DisableModuleActions();
    miViewProperties->SetEnabled(false);
    miFindInstance->SetEnabled(false);
    sbFindStart->SetEnabled(false);
    // The window goes with the application, which may have freed it before a late close.
    if (FindDialog && FindDialog == dlgFindInstance) FindDialog->bDone->Click();
    SetStatusMode(0);
    // An unsaved single viewer is dropped here after No.
    delete AreaViewer;
    AreaViewer = nullptr;
    // This comes after AreaViewer is null, so that Undo is bound anew and not to the viewer just
    // deleted.
    BindUndoToCurrentViewer();
    HidePaletteWithoutViewer();
    // The module goes after the viewers, so none is left that could still use it.
    ReleaseModule();
    UpdateCaption(CExoString());
    ModuleFileName = "";
    PlacementResRef = "";
    FreePlacementBlueprint();
    SetModified(0);
    fraInventory->LoadModule();
    // The pictures the closed areas' windows left in the toolkit's cache go with them.
    plat::ui::ReleaseDrawnPictures();
}

// Without a module this only turns the recentre button off, so a second call does no harm. Failed
// opens use it to drop a TModule that was created but never filled.
void TfrmFrame::ReleaseModule() {
    sbRecenter->SetEnabled(false);
    if (!Module) return;
    TModule* module = Module;
    // The member is cleared and the contents pane let go of the module before it is closed and
    // deleted, so that code run during the close finds no module instead of one half gone.
    Module = nullptr;
    fraInventory->SetModule(nullptr);
    module->Close();
    delete module;
    if (ToolsetGlobals.HakPaks) {
        ToolsetGlobals.HakPaks->Clear();
        delete ToolsetGlobals.HakPaks;
        ToolsetGlobals.HakPaks = nullptr;
    }
    // The directory is named through the WORKTEMP alias, so it is taken out while that alias still
    // exists.
    if (g_pExoResMan) g_pExoResMan->RemoveResourceDirectory("WORKTEMP:");
    if (g_pExoBase && g_pExoBase->Aliases) {
        // The alias can be registered more than once. It is removed until the name no longer
        // resolves, or the next module could find an old work directory behind it.
        CExoAliasList& aliases = *g_pExoBase->Aliases;
        while (!aliases.GetAliasPath("WORKTEMP").IsEmpty()) aliases.RemoveAlias("WORKTEMP");
    }
    // The lock on the module file is given up only after the module has closed.
    LockStream.reset();
    SetResOpenModuleFilter(nullptr);
}

// Measures the name as it would stand in the MODULES folder, not where the given file lies. The 4
// is for an extension such as ".mod": a folder of 40 characters and a name of 216 make 260 and
// pass, while a name of 217 is refused with a message.
bool TfrmFrame::CheckModulePathLength(const CExoString& fileName) {
    const std::string full = ModuleAliasFolder("MODULES") + BareModuleName(fileName);
    if (static_cast<int>(full.size()) + 4 <= kMaxModulePath) return true;
    FrameBox(this, FormatTlkString(kStrRefPathTooLong, kMaxModulePath), kStrRefPathCaption, MB_OK | MB_ICONWARNING);
    return false;
}

// Refuses a name that an installed module or campaign already has. Only the bare name counts, so
// "D:\x\Tale.mod" is checked just like "Tale". Each refusal has shown its message before false is
// returned, so the caller need not add one.
bool TfrmFrame::CheckModuleName(const CExoString& fileName) {
    if (!CheckModulePathLength(fileName)) return false;
    const std::string name = BareModuleName(fileName);
    if (plat::sys::FileExists(ModuleAliasFolder("MODULESINSTALL") + name + ".mod")) {
        FrameBox(this, FormatTlkString(kStrRefInstalledName, name), kStrRefErrorCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (plat::sys::FileExists(ModuleAliasFolder("KRMINSTALL") + name + ".krm")) {
        FrameBox(this, FormatTlkString(kStrRefCampaignName, name), kStrRefErrorCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

void TfrmFrame::actOpenExecute(TObject*) {
    if (!Module && !CheckInterruptedWorkDirectory()) return;
    const bool saveEnabled = actSave->Enabled();
    // Open, New and Save are off while the dialog and the open run, so none of them can start in
    // the middle. Both ways out, the exception's included, free the dialog and set the three
    // again.
    actOpen->SetEnabled(false);
    actNew->SetEnabled(false);
    actSave->SetEnabled(false);
    auto* dialog = new TdlgModuleSelect(this);
    try {
        if (dialog->ShowModal() == mrOk) OpenModule(dialog->GetChosenPath());
    } catch (...) {
        dialog->Free();
        actOpen->SetEnabled(true);
        actNew->SetEnabled(true);
        actSave->SetEnabled(saveEnabled);
        throw;
    }
    dialog->Free();
    actOpen->SetEnabled(true);
    actNew->SetEnabled(true);
    actSave->SetEnabled(saveEnabled);
}

// The path must name an existing file even when the folder of the same name is opened in the end.
// ModuleFileName is set only after the old module has closed, and each failure after that empties
// it again.
void TfrmFrame::OpenModule(const CExoString& path) {
    // A file that cannot be opened leaves the open module as it was: it is checked first.
    if (!CheckModulePathLength(path)) return;
    const std::string file = ModuleText(path);
    if (!plat::sys::FileExists(file)) {
        FrameBox(this, GetTlkString(kStrRefFileMissing), kStrRefErrorCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    // For "C:\m\tale.mod" this is "C:\m\tale". It is offered as a module only if it holds a
    // module.ifo.
    const std::string folder = plat::rtl::ChangeFileExt(file, "");
    const bool folderOffered = plat::sys::DirectoryExists(folder) && plat::sys::FileExists(folder + "\\module.ifo");
    // A damaged file is let through when the folder is there, since the designer can still choose
    // the folder.
    if (!folderOffered && !IsModuleFile(file)) {
        FrameBox(this, FormatTlkString(kStrRefDamagedModule, ShownPath(path)), kStrRefErrorCaption,
                 MB_OK | MB_ICONWARNING);
        return;
    }
    // From here on the old module is gone, even if the new one then fails to open.
    CloseModule(true);
    if (CloseAllowed == 0) return;
    ModuleFileName = path;
    // Closing can ask questions and save, so time has passed since the first check and the file
    // may have gone.
    if (!plat::sys::FileExists(file)) {
        FrameBox(this, GetTlkString(kStrRefFileMissing), kStrRefErrorCaption, MB_OK | MB_ICONWARNING);
        ModuleFileName = "";
        return;
    }
    // Unpacking needs room for the file's contents and more.
    const int64_t length = plat::sys::FileSize(file);
    const int64_t free = plat::sys::DiskFreeBytes(plat::rtl::ExtractFilePath(file));
    // The drive must have more than twice the file's size free: a file of 100 MB is refused at 200
    // MB free and accepted just above. A negative value from either call skips the check.
    if (length >= 0 && free >= 0 && free <= 2 * length) {
        FrameBox(nullptr, GetTlkString(kStrRefNoDiskSpace), kStrRefErrorCaption, MB_OK);
        ModuleFileName = "";
        return;
    }

    ReleaseModule();
    Module = new TModule();
    bool held = false;
    try {
        // LockStream keeps the file open for as long as the module is, and Module->Open reads from
        // it. The result tells whether the file is held elsewhere, which the designer may choose
        // to override.
        held = OpenLockedFileStream(path, LockStream);
    } catch (const std::exception&) {
        ReleaseModule();
        FrameBox(this, GetTlkString(kStrRefOpenFailed), kNoCaption, MB_OK | MB_ICONWARNING);
        ModuleFileName = "";
        return;
    }
    if (held) {
        const CExoString question = FormatTlkString(kStrRefFileHeld, ShownPath(CExoString(file.c_str())));
        // No is the default button, and only Yes goes on. Otherwise the new TModule and the stream
        // are dropped again.
        if (ShowMessageBoxHidePreview(this, ModuleText(question).c_str(), nullptr,
                                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
            ReleaseModule();
            ModuleFileName = "";
            return;
        }
    }

    bool openFolder = false;
    if (plat::sys::DirectoryExists(folder) && plat::sys::FileExists(folder + "\\module.ifo"))
        openFolder = ShowMessageBoxHidePreview(this, kFolderQuestion, kFolderCaption, MB_YESNO | MB_ICONWARNING) == IDYES;

    int result = 0;
    {
        SetEnabled(false);
        // The destructor enables the window again on each way out of this block, the early return
        // and an exception included. Without it a failed open would leave the main window dead to
        // input.
        struct Enable {
            TfrmFrame* frame;
            ~Enable() { frame->SetEnabled(true); }
        } enable{this};
        result = openFolder ? Module->OpenDirectory(CExoString(folder.c_str())) : Module->Open(path, LockStream.get());
        // A hak that is gone or damaged must not lock the designer out of the module: it opens
        // as with a missing talk table, the hak list as stored, so Module Properties can mend it.
        if (result == kModuleHakMissing && Module->ModuleInfo) {
            SystemBox(this, MissingHaksText(Module->ModuleInfo->MissingHaks),
                      ModuleText(GetTlkString(kStrRefWarningCaption)).c_str(), MB_OK | MB_ICONWARNING);
            // A hak and the talk table can be missing together. The result is then changed so that
            // the next test reports the table as well; with the haks alone missing, the open goes
            // on as a success.
            if (Module->CustomTlkMissing) result = kModuleCustomTlkMissing;
            else result = kModuleOk;
        }
        // A missing talk table only warns: this branch does not return, so the module is shown
        // like any other.
        if (result == kModuleCustomTlkMissing) {
            const CExoString text = FormatTlkString(kStrRefCustomTlkMissing, Module->ModuleInfo->CustomTlk);
            SystemBox(this, ModuleText(text), ModuleText(GetTlkString(kStrRefWarningCaption)).c_str(),
                      MB_OK | MB_ICONWARNING);
        } else if (result != kModuleOk) {
            if (result == kNoExpansionResult) {
                std::vector<CExoString> names;
                ListMissingExpansions(Module->ModuleInfo ? Module->ModuleInfo->RequiredExpansions : 0, &names);
                SystemBox(this, ModuleText(FormatTlkString(kStrRefExpansionsMissing, Joined(names))),
                          ModuleText(GetTlkString(kStrRefErrorCaption)).c_str(), MB_OK | MB_ICONERROR);
            }
            // Copied now because ReleaseModule deletes the module, and the message for a too new
            // module still needs its version.
            const std::string minimum =
                Module->ModuleInfo ? ModuleText(Module->ModuleInfo->MinGameVersion) : std::string();
            // The work directory, its alias and the lock go with the module.
            ReleaseModule();
            ModuleFileName = "";
            switch (result) {
                case kModuleNotAModule: FrameBox(this, GetTlkString(kStrRefNotAModule), kNoCaption, MB_OK | MB_ICONWARNING); break;
                case kModuleNoWorkDirectory:
                    FrameBox(this, GetTlkString(kStrRefNoWorkDirectory), kNoCaption, MB_OK | MB_ICONWARNING);
                    break;
                case kModuleTooNew:
                    FrameBox(this, FormatTlkString(kStrRefTooNew, minimum, kToolsetGameVersion), kNoCaption,
                             MB_OK | MB_ICONWARNING);
                    break;
                case kModuleExtractFailed:
                    SystemBox(this, ModuleText(GetTlkString(kStrRefExtractFailed)), nullptr, MB_OK | MB_ICONWARNING);
                    break;
                case kSilentResult: break;
                default: FrameBox(this, GetTlkString(kStrRefOpenFailed), kNoCaption, MB_OK | MB_ICONWARNING); break;
            }
            return;
        }
    }
    ShowOpenedModule();
    AddRecentFile(ModuleFileName);
}

void TfrmFrame::ShowOpenedModule() {
    if (!Module || !Module->ModuleInfo) return;
    // Only Yes keeps the module open. The close asks nothing, as nothing has been edited yet.
    if (!Module->ModuleInfo->Haks.empty() && KRTOptions->DisplayHakWarning &&
        FrameBox(this, GetTlkString(kStrRefHakWarning), kStrRefWarningCaption, MB_YESNO | MB_ICONWARNING) != IDYES) {
        CloseModule(false);
        return;
    }
    // This comes before the contents and palettes are filled, so that they are built on the
    // module's own haks and rule tables and not on those loaded before.
    ReloadGameData();
    fraInventory->SetModule(Module);
    // Every palette: the module's saved custom palettes where it has them.
    fraPalettes->LoadAllPalettes(nullptr);
    fraPalettes->LoadPlotManager();
    SetResOpenModuleFilter(Module->ModuleInfo->m_pRes);
    UpdateCaption(ModuleFileName);
    // Filling the panes must not leave the module marked as changed. NewModule marks its module
    // afterwards, as that one has not been saved yet.
    SetModified(0);
    // Items whose windows come later stay off until they have their handler.
    miViewProperties->SetEnabled(static_cast<bool>(miViewProperties->OnClick));
    miFindInstance->SetEnabled(static_cast<bool>(miFindInstance->OnClick));
    sbFindStart->SetEnabled(true);
    EnableModuleActions();
}

// Works in a fixed order: old tables and cached resources out, folders and haks read again, then
// the tables rebuilt. Built any earlier, the tables would miss what the module's haks bring.
// Without a module the middle step is skipped and only the tables are renewed.
void TfrmFrame::ReloadGameData() {
    TMousePtr cursor;
    auto* progress = new TdlgProgress(this, true);
    // Frees the progress window on each way out, so an exception from loading the tables does not
    // leave it standing.
    struct FreeProgress {
        TdlgProgress* dialog;
        ~FreeProgress() { dialog->Free(); }
    } freeProgress{progress};
    progress->TaskCount = 1;
    progress->SetTitle(CExoString());
    // The range of 2 matches the two StepTask calls in this method, one after the clearing and one
    // after the rebuilding.
    progress->SetTaskRange(0, 2);
    progress->Show();
    if (OnReloadProgressShown) OnReloadProgressShown(*progress);

    if (g_pTwoDimArrays) g_pTwoDimArrays->Clear();
    delete g_pTwoDimArrays;
    // The pointer stays null until the tables are made again at the end, so code that runs in
    // between must test it before use.
    g_pTwoDimArrays = nullptr;
    if (g_pExoResMan) g_pExoResMan->DumpAll();
    progress->StepTask();

    if (Module && Module->ModuleInfo) {
        if (!ToolsetGlobals.HakPaks) ToolsetGlobals.HakPaks = new TKRHakPakList();
        ToolsetGlobals.HakPaks->Clear();
        if (g_pExoResMan) {
            // The folders are read as they are now: a file put into, changed in or taken out
            // of an override folder while the editor runs counts from the next open or Refresh on.
            for (const char* source : kOverrideSources) g_pExoResMan->RefreshResourceDirectory(source);
            g_pExoResMan->RefreshResourceDirectory("WORKTEMP:");
            const std::vector<CExoString>& haks = Module->ModuleInfo->Haks;
            // The list is walked backwards: haks A, B and C are refreshed as C, B, A, so the first
            // in the list comes last.
            for (auto it = haks.rbegin(); it != haks.rend(); ++it)
                g_pExoResMan->RefreshEncapsulatedResourceFile(CExoString("HAK:") + *it);
        }
        progress->SetTitle(GetTlkString(kStrRefLoadingHaks));
        try {
            ToolsetGlobals.HakPaks->LoadHaks(AttachedHaks(*Module->ModuleInfo), progress);
        } catch (const std::exception& error) {
            // The haks before the failing one stay listed; the module stays open.
            ShowMessageBoxHidePreview(this, error.what(), ModuleText(GetTlkString(kStrRefWarningCaption)).c_str(),
                                      MB_OK | MB_ICONWARNING);
        }
    }

    delete g_pBaseItemArray;
    g_pBaseItemArray = new CKRBaseItemArray();
    // The base items load while g_pTwoDimArrays is still null, so their Load must not depend on
    // it.
    g_pBaseItemArray->Load();
    g_pTwoDimArrays = new TTwoDimArrays();
    g_pTwoDimArrays->LoadAll();
    progress->StepTask();
}

// The open module is closed without questions and its changes are dropped, so a caller that wants
// the designer asked must do so first.
void TfrmFrame::NewModule(const CExoString& name) {
    actCloseSilentExecute(this);
    if (CloseAllowed == 0) return;
    Module = new TModule();
    const int result = Module->New();
    if (result != kModuleOk) {
        // Drops the TModule that could not be set up. The old module is already closed, so the
        // window is left without one.
        ReleaseModule();
        FrameBox(this, GetTlkString(result == kModuleNoWorkDirectory ? kStrRefNoWorkDirectory : kStrRefOpenFailed), kNoCaption,
                 MB_OK | MB_ICONWARNING);
        return;
    }
    // The name is stored under the language being edited. An empty name adds nothing, and the
    // module keeps the name New gave it, if it gave one.
    if (Module->ModuleInfo && !name.IsEmpty()) Module->ModuleInfo->ModuleName.AddString(EditingLanguage, name);
    // Undo is enabled by the history of the viewer that binds it.
    Edit->Items(0)->SetEnabled(static_cast<bool>(Edit->Items(0)->OnClick));
    ShowOpenedModule();
    // Set after ShowOpenedModule, which clears the mark. In the other order a new module could be
    // closed without the question about saving.
    SetModified(1);
}
