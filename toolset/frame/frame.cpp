// The main window's construction: the program-wide services in their fixed order.
#include "frame/frame.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "creature/templatehitdice.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "frame/framecontentscommands.h"
#include "exobase/tlktable.h"
#include "frame/dlgfindinstance.h"
#include "frame/frame_internal.h"
#include "module/expansions.h"
#include "module/undomanager.h"
#include "objects/baseitems.h"
#include "objects/ruletables.h"
#include "plat/rtl/inifiles.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/sys/directory.h"
#include "plat/sys/random.h"
#include "plat/sys/registry.h"
#include "plat/ui/messages.h"
#include "plat/sys/paths.h"
#include "plat/sys/profile.h"
#include "services/krtoptions.h"
#include "services/spelling/spelling.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "sound/exosound.h"
#include "veyra/render/veyrainterface.h"
#include "viewer/clipboard.h"

using namespace plat::ui;

// The constructor reads Arguments and ProgramFolder from this, so it must be filled before the
// main window is made.
TStartUpArguments StartUpArguments;
UString ProgramCaption;
bool SoundStarted = false;
CVeyraInterface* g_pVeyraInterface = nullptr;
TfrmFrame* frmFrame = nullptr;

namespace {

constexpr uint32_t kStrRefProgramCaption = 7791;
constexpr uint32_t kStrRefRegistryKeyMissing = 67424;
constexpr uint32_t kStrRefErrorCaption = 63838;
constexpr uint32_t kStrRefWarningCaption = 63840;
constexpr uint32_t kStrRefSoundFailed = 67740;
constexpr uint32_t kStrRefColorDepth = 67676;
constexpr uint32_t kStrRefCharacterSet = 68711;
constexpr uint32_t kLanguageKorean = 128;

std::string Ansi(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// The folder an alias names, without its trailing backslash.
std::string AliasFolder(const char* alias) {
    // Paths of three characters or fewer are left alone, so the root "C:\" keeps its backslash,
    // while "C:\data\" becomes "C:\data".
    std::string path = Ansi(g_pExoBase->Aliases->GetAliasPath(alias));
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
}

// A relative "HD0" starts with "." or has no drive colon second.
bool IsRelativeAliasPath(const std::string& path) { return path.empty() || path[0] == '.' || path.size() < 2 || path[1] != ':'; }

}  // namespace

// Ends the program when it cannot start. _Exit runs no destructors or exit handlers and need not
// flush open streams, hence the fflush before it. The caption is fixed text, so no talk table is
// needed.
void TfrmFrame::AbortStartUp(const std::string& text) {
    if (Application) Application->MessageBox(plat::rtl::ToUString(text.c_str()), u"Error", MB_OK | MB_ICONERROR);
    std::fflush(nullptr);
    // Nothing made so far is given back: the process ends here.
    std::_Exit(1);
}

// Brings up the services in an order where each can use those before it: message queue, options,
// folders and aliases, stored settings, resources, talk table, then rule tables, sound and the
// panes. frmFrame is set only near the end, so code called from here cannot reach the window
// through it.
TfrmFrame::TfrmFrame(plat::rtl::TComponent* owner) : TForm(owner) {
    BuildDesign();
    BindHandlers();
    // Floating-point exceptions are masked by default on this platform: nothing to do.

    ToolsetGlobals.MessageQueue = new TMessageQueue();
    // Tied to the message list at once, so that later steps can already post lines the user will
    // see.
    ToolsetGlobals.MessageQueue->AddStringList(&mMessages->Lines(), -1);
    // The program's one C-runtime sequence: random names, sound variations, the engine's effects
    // and the area view's random turn all draw from it.
    plat::sys::CrtSrand(static_cast<uint32_t>(std::time(nullptr)));
    ToolsetGlobals.OwnerWindow = this;
    KRTOptions = new TKRTOptions();
    KRTOptions->RecentFiles->OnChange = [this](TObject* s) { slMRUListChange(s); };

    // The user folder must be settled first, because CExoBase is constructed with it.
    const CExoString userFolder = SettleUserFolder(StartUpArguments.Arguments);
    g_pExoBase = new CExoBase(userFolder);
    g_pExoResMan = new CExoResMan();
    g_pTlkTable = new CTlkTable();

    // Relative paths are resolved against the current folder, so it is set before the aliases are
    // loaded.
    plat::sys::SetCurrentDirectory(StartUpArguments.ProgramFolder);
    g_pExoBase->LoadAliases(0);

    bool registryKeyMissing = false;
    // An HD0 such as ".\" or an empty one is replaced by the program folder, while "C:\Games" is
    // kept. The registry key is checked only in this case, and its absence is just noted: the
    // warning takes its text from the talk table, which is not open yet.
    if (IsRelativeAliasPath(AliasFolder("HD0"))) {
        registryKeyMissing = !plat::sys::RegistryKeyExists(kGameRegistryKey);
        g_pExoBase->Aliases->RemoveAlias("HD0");
        g_pExoBase->Aliases->AddAlias("HD0", StartUpArguments.ProgramFolder.c_str());
    }

    {
        // Read, then written back whole: the file is stored once, at the end, when a value changed
        // (a first start creates it with every key in one store).
        const CExoString settings = SettingsFilePath();
        plat::sys::ProfileSession session(settings.Text() ? settings.Text() : "");
        KRTOptions->Load();
        CreateAreaBackupTimer();
        KRTOptions->Save();
    }
    UndoDepth = KRTOptions->UndoStackSize;
    TabsEnabled = KRTOptions->EnableTabs;
    g_pUndoManager = new TCommand<TArea>(nullptr, UndoDepth);

    g_pExoResMan->AddKeyTable("HD0INSTALL:data\\krv_base_loc;HD0INSTALL:data\\krv_base");
    // Bit 1 and bit 2 are carried over separately, so a value of 3 sets both and any other bit is
    // dropped.
    if (g_pExoBase->InstalledExpansions & 1) InstalledExpansions |= 1;
    if (g_pExoBase->InstalledExpansions & 2) InstalledExpansions |= 2;
    for (const char* source : kOverrideSources) g_pExoResMan->AddResourceDirectory(source);

    // The localized install folder is tried only when the table in HD0 does not open.
    const bool talkTableOpen = g_pTlkTable->OpenFile("HD0:dialog") || g_pTlkTable->OpenFile("HD0LOCINSTALL:data\\dialog");
    // The warning appears even when no talk table could be opened, then with a fixed English text.
    // A missing key alone does not stop the program; a missing talk table does, just below.
    if (registryKeyMissing) {
        if (talkTableOpen) {
            const CExoString text = FormatTlkString(kStrRefRegistryKeyMissing, kGameRegistryKey);
            ShowMessageBoxHidePreview(this, text.Text(), GetTlkString(kStrRefErrorCaption).Text(), MB_OK | MB_ICONWARNING);
        } else {
            char text[512];
            std::snprintf(text, sizeof text, "Error %d: Registry key HKEY_LOCAL_MACHINE\\%s not found",
                          static_cast<int>(kStrRefRegistryKeyMissing), kGameRegistryKey);
            ShowMessageBoxHidePreview(this, text, "Error", MB_OK | MB_ICONWARNING);
        }
    }
    if (!talkTableOpen) AbortStartUp("Error: could not open dialog.tlk");

    const uint32_t language = g_pTlkTable->GetLanguageID();
    EditingLanguage = static_cast<int32_t>(language);
    // The code page and font character set follow the talk table's language, and are set before
    // the controls are given their localized texts further down.
    plat::sys::SetAnsiCodePage(plat::sys::CodePageForLanguage(static_cast<int>(language)));
    SetFontCharsetForLanguage(language);

    g_pVeyraInterface = new CVeyraInterface();
    SelectTexturePacks();
    RegisterPatchFiles();

    AboutText = "";
    ApplySettings();

    g_pBaseItemArray = new CKRBaseItemArray();
    g_pBaseItemArray->Load();
    g_pTwoDimArrays = new TTwoDimArrays();
    g_pTwoDimArrays->LoadAll();
    InstallTemplateHitDieLookup();

    StartSoundSystem();
    ClipBoard = new TMainClipBoard();

    Module = nullptr;
    AreaViewer = nullptr;
    StartLocationMarker = nullptr;

    PasteShortCut = actPaste->ShortCut();
    CopyShortCut = actCopy->ShortCut();
    CutShortCut = actCut->ShortCut();

    ProgramCaption = plat::rtl::ToUString(FormatTlkString(kStrRefProgramCaption).Text());
    Application->SetTitle(ProgramCaption);

    dlgOpen->SetInitialDir(AliasFolder("MODULES"));
    dlgSaveAs->SetInitialDir(AliasFolder("MODULES"));
    dlgOpenImport->SetInitialDir(AliasFolder("HD0") + "\\erf");
    dlgSaveExport->SetInitialDir(AliasFolder("HD0") + "\\erf");

    DragAcceptFiles(this, true);
    // These handlers hold a bare pointer to this window, so they may be called only while it
    // exists.
    Application->OnHelp = [this](uint16_t command, intptr_t data, bool& callHelp) {
        return ApplicationHelp(command, data, callHelp);
    };
    Application->OnHint = [this](TObject* sender) { ApplicationHint(sender); };

    SetModified(0);
    sbRecenter->SetEnabled(false);
    ModuleFileName = "";
    ImportedAreaNames = nullptr;

    Localize();

    // The options are loaded a second time here, and the list is emptied first so that the recent
    // files start from nothing again.
    KRTOptions->RecentFiles->Clear();
    KRTOptions->Load();

    // The dialog receives the address of the very flag tested here, so it can switch off this
    // warning for later starts.
    if (Screen->GetDisplayBPP() < 32 && KRTOptions->ColorDepth)
        ShowWarningDialogHidePreview(GetTlkString(kStrRefColorDepth).Text(), GetTlkString(kStrRefWarningCaption).Text(),
                                     &KRTOptions->ColorDepth, false);
    if (language == kLanguageKorean && KRTOptions->CharacterSet)
        ShowWarningDialog(GetTlkString(kStrRefCharacterSet).Text(), GetTlkString(kStrRefWarningCaption).Text(),
                          &KRTOptions->CharacterSet, false, nullptr);
    // Comes after the last Load, which could otherwise bring a stored EnableSpellCheck back after
    // it was switched off for a missing dictionary. It also needs EditingLanguage, set from the
    // talk table above.
    CheckSpellingLanguage();
    // Installing the commands first leaves every item the caption of its own row.
    new TContentsCommands(*this, *fraInventory);
    fraInventory->Localize();
    InstallPlotPane();
    fraPalettes->LoadSettings();

    // The lists and the loader must both exist before AttachLists hands them to the palette, whose
    // tree commands use them together.
    CreateCategoryLists();
    PaletteLoader = new TKRPaletteLoader();
    fraPalettes->AttachLists(CategoryLists, PaletteLoader);
    // With no module open this only puts the window into its no-module state.
    CloseModule(true);
    // After the pane was emptied, so that a line about a damaged list stays.
    LoadSpellingWordList();
    // Still none: the main routine makes the find window after this one, and Find Instance takes it.
    FindDialog = dlgFindInstance;
    miFindInstance->OnClick = [this](TObject* s) { miFindInstanceClick(s); };

    StartUpPending = true;
    StartUpRunning = false;
    CreatePreviewWindow();
    RestoreIdleHandler();
    // From here on other code can reach the finished window, directly or through the host
    // interfaces below, which all point to this one object.
    frmFrame = this;
    g_pInstanceFrame = this;
    g_pConversationHost = this;
    g_pContentsFrame = this;
    g_pBuildHost = this;
    g_pPlotHost = this;
    g_pItemDialogHost = this;
    UpdateWebsiteItem();
}

// Sound is optional: if the engine cannot start, the user gets a message, g_pExoSound stays null
// and the program goes on. Code that plays sound must check for that.
void TfrmFrame::StartSoundSystem() {
    CExoString provider = KRTOptions->Provider3D.c_str();
    if (provider.IsEmpty()) provider = "DirectSound3D Hardware Support";
    try {
        g_pExoSound = new CExoSound(KRTOptions->Number2DVoices, KRTOptions->Number3DVoices, provider);
    } catch (const std::exception&) {
        g_pExoSound = nullptr;
        ShowMessageBoxHidePreview(this, GetTlkString(kStrRefSoundFailed).Text(), GetTlkString(kStrRefErrorCaption).Text(),
                                  MB_OK | MB_ICONERROR);
    }
    if (g_pExoSound) {
        // The engine's own values are read before any is replaced, so the Saved fields hold the
        // state from before the toolset's settings.
        ToolsetGlobals.SavedBias2D3D = g_pExoSound->Get2D3DBias();
        ToolsetGlobals.SavedVoiceVolume = g_pExoSound->GetVoiceVolume();
        ToolsetGlobals.SavedMusicVolume = g_pExoSound->GetMusicVolume();
        ToolsetGlobals.SavedSoundFXVolume = g_pExoSound->GetSoundFXVolume();
        ToolsetGlobals.SavedSpeakerType = g_pExoSound->GetSpeakerType();
        ToolsetGlobals.SavedEnvironmentEffects = g_pExoSound->GetEnvironmentEffects();
        ToolsetGlobals.SavedEnvironmentEffectsLevel = g_pExoSound->GetEnvironmentEffectsLevel();
        g_pExoSound->Set2D3DBias(KRTOptions->Bias2D3D);
        // Voice, music and effects go to full volume and do not come from the options, unlike the
        // bias, speaker type and environment effects.
        g_pExoSound->SetVoiceVolume(1.0f);
        g_pExoSound->SetMusicVolume(1.0f);
        g_pExoSound->SetSoundFXVolume(1.0f);
        g_pExoSound->SetSpeakerType(KRTOptions->SpeakerType);
        g_pExoSound->SetEnvironmentEffects(KRTOptions->EnvironmentEffects);
        g_pExoSound->SetEnvironmentEffectsLevel(KRTOptions->EnvironmentEffectsLevel);
    }
    SoundStarted = g_pExoSound != nullptr;
}

// Adds the patch files listed in krvpatch.ini, from PatchFile000 up to PatchFile999. HD0 must be
// settled before this runs.
void TfrmFrame::RegisterPatchFiles() {
    const std::string iniPath = AliasFolder("HD0") + "\\krvpatch.ini";
    plat::rtl::TIniFile ini(iniPath);
    for (int n = 0; n <= 999; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "PatchFile%03d", n);
        const std::string value = ini.ReadString("Patch", key, "");
        // The first missing or empty key ends the list: with 000, 001 and 003 present, only the
        // first two are added.
        if (value.empty()) break;
        g_pExoResMan->AddEncapsulatedResourceFile(("PATCH:" + value).c_str());
    }
}

// Spell checking is available where a dictionary of the editing language is installed, whether
// or not the designer has it switched on, so that switching it off stays reversible. A missing
// dictionary, like a language no dictionary covers, leaves it unavailable and switched off.
void TfrmFrame::CheckSpellingLanguage() {
    // Replacing the old speller destroys it, so both ways out below must give SetSpeller a new
    // value, or it would keep a pointer to the destroyed one.
    Speller = std::make_unique<spelling::TKRTSpelling>();
    KRTOptions->SpellCheckAvailable = Speller->Open(EditingLanguage);
    if (!KRTOptions->SpellCheckAvailable) {
        KRTOptions->EnableSpellCheck = false;
        spelling::SetSpeller(nullptr);
        return;
    }
    // Only a bare pointer is passed on; this window keeps the ownership.
    spelling::SetSpeller(Speller.get());
}

// Works on the speller made by CheckSpellingLanguage, so it must run after it. Without an
// available dictionary or an HD0 folder no word list is loaded.
void TfrmFrame::LoadSpellingWordList() {
    if (!Speller || !Speller->Available()) return;
    const std::string folder = plat::sys::ToHost(AliasFolder("HD0"));
    if (folder.empty()) return;
    // Each line the loader reports goes to the message list, if there is a queue to take it.
    Speller->LoadWordList(folder + "/" + spelling::kWordListFileName, [](const std::string& line) {
        if (ToolsetGlobals.MessageQueue) ToolsetGlobals.MessageQueue->Post(CExoString(line.c_str()), false);
    });
}
