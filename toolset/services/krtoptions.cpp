/*
 * Loads and saves the program's settings as an ini file. Load and Save each check that the file
 * opens, then send one SettingsPass through the same section functions, where a flag decides
 * whether a key is read into its field or written from it; a key is thus named once for both
 * directions. Sections with rules of their own ask the pass for its direction and use the ini file
 * directly. The game's sound options come from a second file that is only read. Defaults are
 * mostly the field values of a newly built TKRTOptions.
 */
#include "services/krtoptions.h"

#include <cstdlib>
#include <string>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "plat/rtl/inifiles.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/sys/profile.h"
#include "plat/sys/sysinfo.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"
#include "services/helpwindow.h"
#include "services/messageboxes.h"
#include "services/numberentry.h"
#include "services/tlkstrings.h"

using plat::rtl::TIniFile;

// Can be null; the help window, for one, tests it before use.
TKRTOptions* KRTOptions = nullptr;

// The order matches the indexes of ToolPanels, and each name is the start of that panel's keys in
// the file, such as "FileVisible" or "PreviewTop".
const char* const kToolPanelPrefixes[kToolPanelCount] = {"File", "Display", "SelectionMode", "Filters", "Preview"};

namespace {

// The defaults of the settings tables, which are those of a new object.
const TKRTOptions& Defaults() {
    // Built on the first call and kept, so a default changed in the class's field initialisers
    // changes what a missing key gives.
    static const TKRTOptions defaults;
    return defaults;
}

// Clamps instead of letting the cast wrap: 300 gives 255, where a bare cast would give 44, and -5
// gives 0.
uint8_t ToByte(int32_t value) { return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value)); }

// The longest leading decimal number with a point, whatever the locale; false when the text has none.
bool LeadingDecimal(const std::string& text, float& value) {
    // Scans by hand and counts digits on both sides of the point. "  -1.5dB" gives -1.5, ".5"
    // gives 0.5 and "7." gives 7, while "-" and "." have no digit and fail with value untouched.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    // Only the scanned characters reach strtod, which would otherwise also accept exponents and
    // hexadecimal: "1e3" gives 1 and "0x10" gives 0.
    const std::string number = text.substr(start, i - start);
    char* end = nullptr;
    const double parsed = std::strtod(number.c_str(), &end);  // LC_NUMERIC is "C" in the program
    value = static_cast<float>(parsed);
    return true;
}

// One pass over the settings: reading every key into its field or writing it.
class SettingsPass {
public:
    // Keeps references only, so the options and the ini file must outlive the pass. The direction
    // is fixed for its whole life.
    SettingsPass(TKRTOptions& options, TIniFile& ini, bool loading) : o_(options), ini_(ini), loading_(loading) {}

    // The pointer to member picks the same field in the options and in Defaults(), so the default
    // needs no separate argument.
    void Int(const char* section, const char* key, int32_t TKRTOptions::*field) {
        if (loading_) o_.*field = ini_.ReadInteger(section, key, Defaults().*field);
        else ini_.WriteInteger(section, key, o_.*field);
    }
    void Color(const char* section, const char* key, plat::ui::TColor TKRTOptions::*field) {
        if (loading_) o_.*field = ini_.ReadInteger(section, key, Defaults().*field);
        else ini_.WriteInteger(section, key, o_.*field);
    }
    // For integer fields used as yes or no. Any non-zero value is written as true and comes back
    // as 1, so a 5 does not survive a save and a load.
    void Flag(const char* section, const char* key, int32_t TKRTOptions::*field) {
        if (loading_) o_.*field = ini_.ReadBool(section, key, Defaults().*field != 0) ? 1 : 0;
        else ini_.WriteBool(section, key, o_.*field != 0);
    }
    void Bool(const char* section, const char* key, bool TKRTOptions::*field) {
        if (loading_) o_.*field = ini_.ReadBool(section, key, Defaults().*field);
        else ini_.WriteBool(section, key, o_.*field);
    }
    void Byte(const char* section, const char* key, uint8_t TKRTOptions::*field) {
        // Out-of-range numbers in the file are clamped to 0 to 255 rather than wrapped.
        if (loading_) o_.*field = ToByte(ini_.ReadInteger(section, key, Defaults().*field));
        else ini_.WriteInteger(section, key, o_.*field);
    }
    // Unlike the other methods, this one takes its default from the caller, not from Defaults().
    void Text(const char* section, const char* key, std::string TKRTOptions::*field, const char* def) {
        if (loading_) o_.*field = ini_.ReadString(section, key, def);
        else ini_.WriteString(section, key, o_.*field);
    }
    // Read as the longest leading decimal; a text without one keeps the field.
    void Decimal(const char* section, const char* key, float TKRTOptions::*field) {
        if (!loading_) {
            // Two decimals are kept, so finer steps of the value are lost on saving.
            ini_.WriteString(section, key, FloatToFixedString(o_.*field, 2).Text());
            return;
        }
        float value = 0.0f;
        // The default passes through the same two-decimal text as a saved value, so a missing key
        // and a saved default are read alike.
        if (LeadingDecimal(ini_.ReadString(section, key, FloatToFixedString(Defaults().*field, 2).Text()), value))
            o_.*field = value;
    }

    // These three serve the sections whose keys need more than one plain read or write.
    bool Loading() const { return loading_; }
    TKRTOptions& Options() { return o_; }
    TIniFile& Ini() { return ini_; }

private:
    TKRTOptions& o_;
    TIniFile& ini_;
    bool loading_;
};

using O = TKRTOptions;

void UndoSection(SettingsPass& p) {
    p.Int("Undo", "UndoStackSize", &O::UndoStackSize);
    // At least one step is kept: 0 or -3 in the file becomes 1. Saving writes the field without
    // this check.
    if (p.Loading() && p.Options().UndoStackSize < 1) p.Options().UndoStackSize = 1;
}

void CustomColorsSection(SettingsPass& p) {
    plat::rtl::TStringList& colors = *p.Options().CustomColors;
    // Without this, a second Load would add another sixteen entries behind the old ones.
    if (p.Loading()) colors.Clear();
    // Runs over ColorA to ColorP, sixteen keys.
    for (char letter = 'A'; letter <= 'P'; ++letter) {
        const std::string key = std::string("Color") + letter;
        // Each entry is stored as a "ColorA=0" pair, because saving finds the value again by name
        // through Values. An entry added without its name would not be found.
        if (p.Loading()) colors.Add(plat::rtl::ToUString(key + "=" + p.Ini().ReadString("CustomColors", key, "0")));
        else p.Ini().WriteString("CustomColors", key, plat::rtl::ToAnsi(colors.Values(plat::rtl::ToUString(key))));
    }
}

void WarningSection(SettingsPass& p) {
    // The key texts, spaces included, are the file's format: after a change to one, the value
    // stored under the old key is no longer read and the default applies.
    p.Flag("Warning", "NameSpace Warning", &O::NameSpaceWarning);
    p.Flag("Warning", "Standard Resource Warning", &O::StandardResourceWarning);
    p.Flag("Warning", "Creature Spells", &O::CreatureSpells);
    p.Flag("Warning", "Inventory", &O::Inventory);
    p.Flag("Warning", "ColorDepth", &O::ColorDepth);
    p.Flag("Warning", "Character Set", &O::CharacterSet);
    p.Flag("Warning", "ResourceInHak", &O::ResourceInHak);
}

// The Conv and Loc keys are two parallel sets of the same switches, while the three text colours
// exist once.
void SpellingSection(SettingsPass& p) {
    const char* s = "Spelling";
    p.Bool(s, "EnableSpellCheck", &O::EnableSpellCheck);
    p.Bool(s, "ClearIgnoreChangeAllLists", &O::ClearIgnoreChangeAllLists);
    p.Bool(s, "AutoSpellCheckConv", &O::AutoSpellCheckConv);
    p.Bool(s, "InteractiveCheckOnEnterConv", &O::InteractiveCheckOnEnterConv);
    p.Bool(s, "InteractiveCheckOnExitConv", &O::InteractiveCheckOnExitConv);
    p.Bool(s, "CheckSpellingConv", &O::CheckSpellingConv);
    p.Bool(s, "CheckGrammarConv", &O::CheckGrammarConv);
    p.Bool(s, "CheckBadCharsConv", &O::CheckBadCharsConv);
    p.Bool(s, "AutoSpellCheckLoc", &O::AutoSpellCheckLoc);
    p.Bool(s, "InteractiveCheckOnEnterLoc", &O::InteractiveCheckOnEnterLoc);
    p.Bool(s, "InteractiveCheckOnExitLoc", &O::InteractiveCheckOnExitLoc);
    p.Bool(s, "CheckSpellingLoc", &O::CheckSpellingLoc);
    p.Bool(s, "CheckGrammarLoc", &O::CheckGrammarLoc);
    p.Bool(s, "CheckBadCharsLoc", &O::CheckBadCharsLoc);
    p.Color(s, "TextColorSpellingError", &O::TextColorSpellingError);
    p.Color(s, "TextColorGrammaticalError", &O::TextColorGrammaticalError);
    p.Color(s, "TextColorSpellingAndGrammaticalError", &O::TextColorSpellingAndGrammaticalError);
}

void ApplicationSection(SettingsPass& p) {
    const char* s = "Application";
    // Loading fills the fields directly, not through SetTop and its siblings, so the State just
    // read does not block the bounds that follow.
    p.Byte(s, "State", &O::State);
    p.Int(s, "Top", &O::Top);
    p.Int(s, "Left", &O::Left);
    p.Int(s, "Height", &O::Height);
    p.Int(s, "Width", &O::Width);
    p.Int(s, "ContentsWidth", &O::ContentsWidth);
    p.Int(s, "PaletteWidth", &O::PaletteWidth);
    p.Int(s, "MessagesHeight", &O::MessagesHeight);
    p.Bool(s, "ContentsVisible", &O::ContentsVisible);
    p.Bool(s, "PaletteVisible", &O::PaletteVisible);
    p.Bool(s, "MessagesVisible", &O::MessagesVisible);
    p.Bool(s, "ToolbarVisible", &O::ToolbarVisible);
    p.Bool(s, "MinimizeOnTest", &O::MinimizeOnTest);
}

// Docked, Height and Width are read but never written.
void ToolbarsSection(SettingsPass& p) {
    // A new panel supplies the defaults, the same for all panels whatever their index.
    const TToolPanelSettings defaults;
    for (int i = 0; i < kToolPanelCount; ++i) {
        TToolPanelSettings& panel = p.Options().ToolPanels[i];
        // The prefix is joined to each key: index 2 gives "SelectionModeVisible",
        // "SelectionModeTop" and so on.
        const std::string prefix = kToolPanelPrefixes[i];
        TIniFile& ini = p.Ini();
        if (p.Loading()) {
            panel.Docked = ini.ReadBool("Toolbars", prefix + "Docked", defaults.Docked);
            panel.Visible = ini.ReadBool("Toolbars", prefix + "Visible", defaults.Visible);
            panel.Top = ini.ReadInteger("Toolbars", prefix + "Top", defaults.Top);
            panel.Left = ini.ReadInteger("Toolbars", prefix + "Left", defaults.Left);
            panel.Height = ini.ReadInteger("Toolbars", prefix + "Height", defaults.Height);
            panel.Width = ini.ReadInteger("Toolbars", prefix + "Width", defaults.Width);
        } else {
            ini.WriteBool("Toolbars", prefix + "Visible", panel.Visible);
            ini.WriteInteger("Toolbars", prefix + "Top", panel.Top);
            ini.WriteInteger("Toolbars", prefix + "Left", panel.Left);
        }
    }
}

void AreaSection(SettingsPass& p) {
    const char* s = "Area";
    TKRTOptions& o = p.Options();
    p.Color(s, "Background Color", &O::BackgroundColor);
    p.Int(s, "Show Fog", &O::ShowFog);
    p.Int(s, "Display Shadows", &O::DisplayShadows);
    p.Int(s, "Fade Geometry", &O::FadeGeometry);
    p.Int(s, "Use Area Lighting", &O::UseAreaLighting);
    p.Int(s, "Display Grid", &O::DisplayGrid);
    p.Int(s, "Camera Controls", &O::CameraControls);
    p.Bool(s, "UseEnvironmentMapping", &O::UseEnvironmentMapping);
    // Must be read before TexturePack, since the branches below test it. With the flag off, the
    // pack comes from the file, or is 0 without a key. With it on, a pack already held is kept and
    // only kTexturePackNotLoaded turns into 0.
    p.Bool(s, "UseGameTexturePack", &O::UseGameTexturePack);
    // Following the game's setting, the pack is not read; a pack never loaded becomes none.
    if (!p.Loading()) p.Ini().WriteInteger(s, "TexturePack", o.TexturePack);
    else if (!o.UseGameTexturePack) o.TexturePack = p.Ini().ReadInteger(s, "TexturePack", 0);
    else if (o.TexturePack == kTexturePackNotLoaded) o.TexturePack = 0;
    p.Bool(s, "Show Spawnpoint Markers", &O::ShowSpawnpointMarkers);
    p.Int(s, "Spawnpoint Marker Height", &O::SpawnpointMarkerHeight);
    p.Int(s, "Spawnpoint Marker Width", &O::SpawnpointMarkerWidth);
    p.Bool(s, "Show Door Orientation", &O::ShowDoorOrientation);
}

void SoundSection(SettingsPass& p) {
    const char* s = "Sound";
    p.Bool(s, "Enable Area Sounds", &O::EnableAreaSounds);
    p.Bool(s, "Enable Area Ambient Sound", &O::EnableAreaAmbientSound);
    p.Bool(s, "Enable Area Music", &O::EnableAreaMusic);
    p.Int(s, "Ambient Music Volume", &O::AmbientMusicVolume);
    p.Bool(s, "Show Listener Position", &O::ShowListenerPosition);
    // Stored as text with two decimals, as the ini calls used here have no floating-point form.
    p.Decimal(s, "2D3D Bias", &O::Bias2D3D);
}

// Used both when the game's file cannot be read and when it lacks the key.
constexpr const char* kDefaultProvider = "Miles Fast 2D Positional Audio";

// Keeps the count within 8 to 255: 4 gives 8, 64 stays 64 and 300 gives 255.
uint8_t VoiceCount(int32_t value) { return ToByte(value < 8 ? 8 : value); }

// The game's [Sound Options], read only; defaults when the file is missing or does not open.
void GameSoundOptions(TKRTOptions& o) {
    // Stays empty without g_pExoBase; the test of opens then stops at once and the defaults apply.
    std::string path;
    if (g_pExoBase) path = plat::rtl::IncludeTrailingPathDelimiter(g_pExoBase->UserFolder.Text()) + "krv.ini";
    const bool opens = !path.empty() && plat::sys::FileExists(path) && plat::sys::File::Open(path, "rb") != nullptr;
    // Every field is set here, so a reload after the file has gone does not keep values from an
    // earlier one.
    if (!opens) {
        o.Provider3D = kDefaultProvider;
        o.Number2DVoices = o.Number3DVoices = 8;
        o.EnvironmentEffects = 1;
        o.SpeakerType = 0;
        o.EnvironmentEffectsLevel = -1.0f;
        return;
    }
    // Six keys in a row: the file is read once for them.
    plat::sys::ProfileSession session(path);
    TIniFile ini(path);
    const char* s = "Sound Options";
    o.Provider3D = ini.ReadString(s, "3D Provider", kDefaultProvider);
    o.Number2DVoices = VoiceCount(ini.ReadInteger(s, "Number 2D Voices", 8));
    o.Number3DVoices = VoiceCount(ini.ReadInteger(s, "Number 3D Voices", 8));
    o.EnvironmentEffects = ini.ReadInteger(s, "Environment Effects", 1);
    o.SpeakerType = ToByte(ini.ReadInteger(s, "Speaker Type", 0));
    float level = 0.0f;
    // A missing key reads as "-1.0" and gives -1. A text without a number leaves the level as it
    // was before the call.
    if (LeadingDecimal(ini.ReadString(s, "Environment Effects Level", "-1.0"), level)) o.EnvironmentEffectsLevel = level;
}

void ScriptSection(SettingsPass& p) {
    const char* s = "Script";
    // The defaults of the three texts stand here, because Text does not consult Defaults(); a
    // change in the field initialisers alone would not affect a missing key.
    p.Text(s, "FontName", &O::FontName, "Courier New");
    p.Int(s, "FontSize", &O::FontSize);
    p.Text(s, "Templates", &O::Templates, "scripttemplates");
    p.Text(s, "HelpBase", &O::HelpBase, "");
    p.Int(s, "AutoCompile", &O::AutoCompile);
    p.Bool(s, "GenerateDebugInfo", &O::GenerateDebugInfo);
    p.Int(s, "ScriptEditorWidth", &O::ScriptEditorWidth);
    p.Int(s, "ScriptEditorHeight", &O::ScriptEditorHeight);
    p.Int(s, "ScriptEditorLeft", &O::ScriptEditorLeft);
    p.Int(s, "ScriptEditorTop", &O::ScriptEditorTop);
    p.Byte(s, "ScriptEditorState", &O::ScriptEditorState);
    p.Int(s, "ScriptEditorSideWidth", &O::ScriptEditorSideWidth);
    p.Int(s, "ScriptEditorBottomHeight", &O::ScriptEditorBottomHeight);
    p.Color(s, "ColorSelectedText", &O::ColorSelectedText);
    p.Color(s, "ColorSelectedBack", &O::ColorSelectedBack);
    p.Color(s, "ColorText", &O::ColorText);
    p.Color(s, "ColorBack", &O::ColorBack);
    p.Color(s, "ColorMargin", &O::ColorMargin);
    p.Color(s, "ColorComment", &O::ColorComment);
    p.Color(s, "ColorDirective", &O::ColorDirective);
    p.Color(s, "ColorIdentifier", &O::ColorIdentifier);
    p.Color(s, "ColorKeyword", &O::ColorKeyword);
    p.Color(s, "ColorNumber", &O::ColorNumber);
    p.Color(s, "ColorString", &O::ColorString);
    p.Color(s, "ColorError", &O::ColorError);
}

void ConversationSection(SettingsPass& p) {
    const char* s = "Conversation";
    p.Int(s, "PlrDefaulDelay", &O::PlrDefaulDelay);
    p.Int(s, "NPCDefaulDelay", &O::NPCDefaulDelay);
    p.Bool(s, "TextPopup", &O::TextPopup);
    p.Bool(s, "ShowNames", &O::ShowNames);
    p.Color(s, "PlayerTextColor", &O::PlayerTextColor);
    p.Color(s, "NPCTextColor", &O::NPCTextColor);
    // The key maps to ConvBackgroundColor, as the field BackgroundColor belongs to the [Area]
    // section.
    p.Color(s, "BackgroundColor", &O::ConvBackgroundColor);
    p.Int(s, "ConvLinkPasteMode", &O::ConvLinkPasteMode);
    p.Int(s, "ConvLinkLinkMode", &O::ConvLinkLinkMode);
    p.Bool(s, "AutoBackup", &O::AutoBackup);
    p.Int(s, "AutoBackupInterval", &O::AutoBackupInterval);
}

// Saved only while the help window exists, from its current bounds.
void HelpSection(SettingsPass& p) {
    const char* s = "Help";
    // Loading fills the fields from which the help window's constructor takes its bounds. Saving
    // asks the live window instead, because the fields are refreshed only when that window is
    // destroyed. Without a window nothing is written, and the values already in the file stand.
    if (p.Loading()) {
        p.Int(s, "Width", &O::HelpWidth);
        p.Int(s, "Height", &O::HelpHeight);
        p.Int(s, "Left", &O::HelpLeft);
        p.Int(s, "Top", &O::HelpTop);
    } else if (frmHelp) {
        p.Ini().WriteInteger(s, "Width", frmHelp->Width());
        p.Ini().WriteInteger(s, "Height", frmHelp->Height());
        p.Ini().WriteInteger(s, "Left", frmHelp->Left());
        p.Ini().WriteInteger(s, "Top", frmHelp->Top());
    }
}

// Loading appends without emptying the list and skips empty values; saving rewrites the section.
void RecentFilesSection(SettingsPass& p) {
    const char* s = "Recent Files";
    plat::rtl::TStringList& files = *p.Options().RecentFiles;
    if (p.Loading()) {
        // Gaps close up on loading: with MRU0 empty and MRU1 filled, the file from MRU1 is added
        // first and is saved as MRU0 if the list was empty before.
        for (int i = 0; i < 10; ++i) {
            const std::string value = p.Ini().ReadString(s, "MRU" + std::to_string(i), "");
            if (!value.empty()) files.Add(plat::rtl::ToUString(value));
        }
        return;
    }
    // Erasing first removes leftovers of a longer list: after a cut from five entries to three,
    // MRU3 and MRU4 would otherwise come back at the next load.
    p.Ini().EraseSection(s);
    for (int i = 0; i < files.Count(); ++i)
        p.Ini().WriteString(s, "MRU" + std::to_string(i), plat::rtl::ToAnsi(files[i]));
}

// The section also holds "CPU Affinity", which Load handles by itself; as nothing erases the
// section on saving, that key survives.
void StartUpSection(SettingsPass& p) {
    const char* s = "Start Up";
    p.Bool(s, "Show Welcome", &O::ShowWelcome);
    p.Bool(s, "Create Backup Modules", &O::CreateBackupModules);
    p.Bool(s, "Verify On Save", &O::VerifyOnSave);
    p.Bool(s, "Show Retail", &O::ShowRetail);
    p.Bool(s, "Display Hak Warning", &O::DisplayHakWarning);
    p.Bool(s, "Enable Tabs", &O::EnableTabs);
}

void WebsiteSection(SettingsPass& p) {
    p.Text("Website", "Address", &O::WebsiteAddress, "");
    p.Text("Website", "Caption", &O::WebsiteCaption, "");
}

void LanguageSection(SettingsPass& p) {
    p.Bool("Language", "UseDefault", &O::UseDefault);
    p.Int("Language", "LanguageID", &O::LanguageID);
}

// Pins the user-interface thread (the one loading the settings) to processor n when n is below
// 32 and the process may run there. Only that thread: the threads the graphics driver and the
// sound mixer start later keep every processor, so that drawing an area is not squeezed onto one.
void ApplyProcessorAffinity(int32_t value) {
    // The cast lets one comparison reject negative values too: -1 becomes 4294967295, which is
    // above 31.
    const uint32_t n = static_cast<uint32_t>(value);
    if (n >= 32) return;
    const plat::sys::OsVersionInfo version = plat::sys::GetVersionEx();
    if (version.platformId != plat::sys::kPlatformWin32Nt || version.majorVersion < 4) return;
    uint64_t process = 0, system = 0;
    // Bit n of the process mask must be set. For n = 3 the bit is 8: a mask of 15 allows it, a
    // mask of 7 does not, and the thread is then left as it is.
    if (!plat::sys::GetProcessAffinityMask(process, system) || (process & (uint64_t{1} << n)) == 0) return;
    plat::sys::SetThreadAffinityMask(uint64_t{1} << n);
}

// The settings file opens for reading and writing (a missing one is created).
bool SettingsFileOpens(const std::string& path) {
    // Mode "r+b" asks for reading and writing without truncating, so the check leaves the stored
    // settings intact.
    if (plat::sys::FileExists(path)) return plat::sys::File::Open(path, "r+b") != nullptr;
    // A folder of that name cannot serve as the settings file.
    if (plat::sys::DirectoryExists(path)) return false;
    // Append mode creates the missing file and would not empty one that appeared since the test
    // above.
    return plat::sys::File::Open(path, "ab") != nullptr;
}

// Shared by Load and Save, which both return false after it. The path is passed into the message
// so that the user sees which file is meant.
void WarnSettingsFile(const CExoString& path) {
    CExoString text = FormatTlkString(67291, path);
    CExoString caption = GetTlkString(63838);
    ShowAppMessageBoxHidePreview(text.Text(), caption.Text(), plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
}

// Every section in file order; the game's sound options are read between [Sound] and [Script]
// when `loadingGameSound` is given.
void RunSections(SettingsPass& pass, TKRTOptions* loadingGameSound) {
    UndoSection(pass);
    CustomColorsSection(pass);
    WarningSection(pass);
    SpellingSection(pass);
    ApplicationSection(pass);
    ToolbarsSection(pass);
    AreaSection(pass);
    SoundSection(pass);
    // Only Load passes the options here. Save passes null, so saving neither reads the game's file
    // nor replaces the sound values held in memory.
    if (loadingGameSound) GameSoundOptions(*loadingGameSound);
    ScriptSection(pass);
    ConversationSection(pass);
    HelpSection(pass);
    RecentFilesSection(pass);
    StartUpSection(pass);
    WebsiteSection(pass);
    LanguageSection(pass);
}

}  // namespace

CExoString SettingsFilePath() {
    CExoString folder;
    if (g_pExoBase && g_pExoBase->Aliases) folder = g_pExoBase->Aliases->GetAliasPath(CExoString("HD0"));
    const std::string name = plat::rtl::ExtractFileName(plat::rtl::ChangeFileExt(plat::sys::ProgramFile(), ".ini"));
    return folder + CExoString(name.c_str());
}

// Both lists exist from the start, so the section functions use them without a null test.
TKRTOptions::TKRTOptions()
    : CustomColors(std::make_unique<plat::rtl::TStringList>()), RecentFiles(std::make_unique<plat::rtl::TStringList>()) {}

TKRTOptions::~TKRTOptions() {
    // The handler is detached before the lists are cleared, so that Clear cannot call into it
    // while the object is being destroyed.
    RecentFiles->OnChange = nullptr;
    RecentFiles->Clear();
    CustomColors->Clear();
}

// On failure the fields keep the values they had, as no section has run yet.
bool TKRTOptions::Load() {
    const CExoString path = SettingsFilePath();
    if (!SettingsFileOpens(path.Text())) {
        WarnSettingsFile(path);
        return false;
    }
    // Some two hundred keys are read: the file is read once for all of them.
    plat::sys::ProfileSession session(path.Text());
    TIniFile ini(path.Text());
    SettingsPass pass(*this, ini, true);
    RunSections(pass, this);
    // Read and written back at once; Save never writes it.
    const int32_t affinity = ini.ReadInteger("Start Up", "CPU Affinity", 0);
    // Writing the value back puts the key into the file even if it was missing, with 0. That 0
    // names the first processor; a negative number or one above 31 leaves the thread unpinned.
    ini.WriteInteger("Start Up", "CPU Affinity", affinity);
    ApplyProcessorAffinity(affinity);
    return true;
}

bool TKRTOptions::Save() {
    // Without the aliases the path would lose its folder, so nothing is written. This case returns
    // false silently, while a file that does not open also brings up the warning.
    if (!g_pExoBase || !g_pExoBase->Aliases) return false;
    const CExoString path = SettingsFilePath();
    if (!SettingsFileOpens(path.Text())) {
        WarnSettingsFile(path);
        return false;
    }
    // Every key is written: the file is stored once at the end, and only when a value changed.
    plat::sys::ProfileSession session(path.Text());
    TIniFile ini(path.Text());
    // The false turns the same section functions into writers.
    SettingsPass pass(*this, ini, false);
    RunSections(pass, nullptr);
    return true;
}

// While State is 2, this setter and the three below ignore new values, so the earlier bounds are
// what gets saved: with Height 600 and State 2, SetHeight(1040) leaves 600. A caller that changes
// both must therefore set State to 2 before passing on the new bounds, and away from 2 before
// bounds that should count.
void TKRTOptions::SetHeight(int32_t value) {
    if (State != 2) Height = value;
}
void TKRTOptions::SetLeft(int32_t value) {
    if (State != 2) Left = value;
}
void TKRTOptions::SetTop(int32_t value) {
    if (State != 2) Top = value;
}
void TKRTOptions::SetWidth(int32_t value) {
    if (State != 2) Width = value;
}
