// The editor's settings: one object for the whole run, loaded from and saved
// to krtoolset.ini in the "HD0" folder, with the sound-device values of the
// game's own krv.ini. Windows read and write the fields directly.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "exobase/exostring.h"
#include "plat/ui/types.h"

namespace plat::rtl { class TStringList; }

// One tool panel of the main window's control bar.
struct TToolPanelSettings {
    bool Docked = true;  // loaded only: a floating panel comes back docked
    bool Visible = true;
    int32_t Top = -1;
    int32_t Left = -1;
    int32_t Height = -1;  // loaded only; used when above 0
    int32_t Width = -1;   // loaded only; used when above 0
};

// The tool panels in the order of the control bar; their key prefixes in the file.
enum TToolPanel { tpFile, tpDisplay, tpSelectionMode, tpFilters, tpPreview, kToolPanelCount };
extern const char* const kToolPanelPrefixes[kToolPanelCount];

// A texture pack field still holding this has not been loaded yet.
inline constexpr int32_t kTexturePackNotLoaded = 255;

class TKRTOptions {
public:
    using TColor = plat::ui::TColor;

    // Every field at its default, texts empty, TexturePack not loaded.
    TKRTOptions();
    ~TKRTOptions();
    TKRTOptions(const TKRTOptions&) = delete;
    TKRTOptions& operator=(const TKRTOptions&) = delete;

    // True when the settings file opened; false, after a warning and with no
    // field changed, when it could not.
    bool Load();
    // False without a message before the base services and their aliases
    // exist; false after a warning when the file could not be opened.
    bool Save();
    // Main-window bounds; ignored while State is 2 (maximized), so the bounds
    // of the normal window are kept.
    void SetHeight(int32_t value);
    void SetLeft(int32_t value);
    void SetTop(int32_t value);
    void SetWidth(int32_t value);

    // Main window placement.
    uint8_t State = 0;  // 0 normal, 1 minimized, 2 maximized
    int32_t Top = -1, Left = -1, Width = 0, Height = 0;
    // Area view.
    TColor BackgroundColor = 0x00C0C0C0;
    int32_t ShowFog = 0, UseAreaLighting = 1, DisplayShadows = 1, FadeGeometry = 0, DisplayGrid = 1,
            CameraControls = 1;
    // Script editor.
    std::string FontName;
    int32_t FontSize = 10;
    std::string Templates;
    // Where the script editor's context help pages live (a folder or an address prefix); empty for none.
    std::string HelpBase;
    int32_t ScriptEditorWidth = 760, ScriptEditorHeight = 540, ScriptEditorLeft = 20, ScriptEditorTop = 20;
    uint8_t ScriptEditorState = 0;
    int32_t UndoStackSize = 32;
    // Conversation editor.
    int32_t PlrDefaulDelay = 0, NPCDefaulDelay = 0;
    bool TextPopup = true, ShowNames = true;
    TColor PlayerTextColor = 0x00FF0000, NPCTextColor = 0x000000FF, ConvBackgroundColor = 0x00FFFFFF;
    int32_t ConvLinkPasteMode = 1, ConvLinkLinkMode = 0;
    bool AutoBackup = true;
    int32_t AutoBackupInterval = 5;
    // "ColorA=..." to "ColorP=..." after every load. Owned.
    const std::unique_ptr<plat::rtl::TStringList> CustomColors;
    // Help window bounds.
    int32_t HelpWidth = 320, HelpHeight = 240, HelpLeft = 0, HelpTop = 0;
    // Module paths, newest first; the main window's change handler cuts it to ten. Owned.
    const std::unique_ptr<plat::rtl::TStringList> RecentFiles;
    // Start-up switches.
    bool VerifyOnSave = false, ShowRetail = true, DisplayHakWarning = true, EnableTabs = false;
    // The Help menu's website item: the address it opens and its caption; the item stays
    // hidden while the address is empty.
    std::string WebsiteAddress, WebsiteCaption;
    // Main window panes.
    int32_t ContentsWidth = -1, PaletteWidth = -1, MessagesHeight = -1;
    bool ContentsVisible = true, PaletteVisible = true, MessagesVisible = true, ToolbarVisible = true,
         MinimizeOnTest = true;
    TToolPanelSettings ToolPanels[kToolPanelCount];
    bool UseEnvironmentMapping = true, UseGameTexturePack = true;
    int32_t TexturePack = kTexturePackNotLoaded;
    bool ShowSpawnpointMarkers = true;
    int32_t SpawnpointMarkerHeight = 12, SpawnpointMarkerWidth = 4;
    bool ShowDoorOrientation = true;
    // Area sound.
    bool EnableAreaAmbientSound = false, EnableAreaMusic = false, EnableAreaSounds = true;
    int32_t AmbientMusicVolume = 92;
    bool ShowListenerPosition = false;
    float Bias2D3D = 1.25f;  // "2D3D Bias"
    // Sound device, from the game's krv.ini.
    std::string Provider3D;  // "3D Provider"
    uint8_t Number2DVoices = 8, Number3DVoices = 8;  // at least 8; above 255 cut to 255
    int32_t EnvironmentEffects = 1;
    float EnvironmentEffectsLevel = -1.0f;
    uint8_t SpeakerType = 0;
    // Script compiling and colours.
    int32_t AutoCompile = 2;
    bool GenerateDebugInfo = false;
    TColor ColorSelectedText = 0x00FFFFFF, ColorSelectedBack = 0x007F0000, ColorText = 0x00000000,
           ColorBack = 0x00FFFFFF, ColorMargin = 0x007F7F7F, ColorComment = 0x00007F00, ColorDirective = 0x0000007F,
           ColorIdentifier = 0x00000000, ColorKeyword = 0x00FF0000, ColorNumber = 0x007F007F,
           ColorString = 0x007F0000, ColorError = 0x000000FF;
    int32_t ScriptEditorSideWidth = -1, ScriptEditorBottomHeight = -1;
    // Spelling.
    bool SpellCheckAvailable = false;  // set at start-up, never stored
    bool EnableSpellCheck = true, ClearIgnoreChangeAllLists = true, AutoSpellCheckConv = false,
         InteractiveCheckOnEnterConv = false, InteractiveCheckOnExitConv = false, CheckSpellingConv = true,
         CheckGrammarConv = true, CheckBadCharsConv = true, AutoSpellCheckLoc = false,
         InteractiveCheckOnEnterLoc = false, InteractiveCheckOnExitLoc = false, CheckSpellingLoc = true,
         CheckGrammarLoc = true, CheckBadCharsLoc = true;
    TColor TextColorSpellingError = 0x00000080, TextColorGrammaticalError = 0x00008000,
           TextColorSpellingAndGrammaticalError = 0x00800080;
    // Language.
    bool UseDefault = true;
    int32_t LanguageID = 0;
    // Warnings: 1 shows the warning; a "Never warn again" box stores 0.
    int32_t NameSpaceWarning = 1, StandardResourceWarning = 1, CreatureSpells = 1, Inventory = 1, ColorDepth = 1,
            CharacterSet = 1, ResourceInHak = 1;
    bool ShowWelcome = true, CreateBackupModules = true;
};

// The program's settings object, created and freed by the main window. Not owned here.
extern TKRTOptions* KRTOptions;

// The "HD0" folder followed by the program's file name with ".ini" as its
// extension: krtoolset.ini for the editor.
CExoString SettingsFilePath();
