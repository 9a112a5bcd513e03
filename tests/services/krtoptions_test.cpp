// The settings object: the complete file of a first start, the load rules,
// what saving keeps and writes, the open-failure warning and the affinity.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/sys/sysinfo.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/forms.h"
#include "servicesfixture.h"
#include "services/helpwindow.h"
#include "plat/sys/profile.h"
#include "services/krtoptions.h"

namespace {

namespace fs = std::filesystem;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Reads the raw bytes, so CR and LF can be checked. A file that cannot be opened gives an empty
// string.
std::string ReadText(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the text is
// on disk before the caller goes on.
void WriteText(const std::string& hostPath, const std::string& text) {
    std::ofstream(hostPath, std::ios::binary) << text;
}

// Fixture with the two files a load reads: settings, the program's own file in data, and krv, the
// game's file in the temporary folder. It also remembers the affinity, which a load can change.
class KRTOptionsTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The extension is appended to the program's full file name: a program called tool would
        // use tool.ini.
        settings = data + "/" + fs::path(plat::sys::ToHost(plat::sys::ProgramFile())).filename().string() + ".ini";
        krv = folder.HostPath() + "/krv.ini";
        plat::sys::GetProcessAffinityMask(affinity, systemMask);
    }
    void TearDown() override {
        // Undoes the pinning of a load, which would otherwise carry over into the tests that run
        // next.
        plat::sys::SetProcessAffinityMask(affinity);
        fs::permissions(data, fs::perms::owner_all, fs::perm_options::add);
        // Setting permissions on a missing file throws, and some tests never create the settings.
        if (fs::exists(settings)) fs::permissions(settings, fs::perms::owner_write, fs::perm_options::add);
        ServicesTest::TearDown();
    }
    std::string settings, krv;
    uint64_t affinity = 0, systemMask = 0;
};

// Values are written in decimal whatever their notation in the tables below: 0x80 becomes "=128".
std::string Line(const std::string& key, long long value) { return key + "=" + std::to_string(value); }

// The file a first load and save write: [Start Up] first (made by the load's
// "CPU Affinity"), then every section in the save order with its defaults.
std::vector<std::string> FirstStartFile() {
    std::vector<std::string> lines = {"[Start Up]", "CPU Affinity=0", "Show Welcome=1", "Create Backup Modules=1",
                                      "Verify On Save=0", "Show Retail=1", "Display Hak Warning=1", "Enable Tabs=0",
                                      "[Undo]", "UndoStackSize=32", "[CustomColors]"};
    // A to P gives sixteen colour lines.
    for (char c = 'A'; c <= 'P'; ++c) lines.push_back(std::string("Color") + c + "=0");
    lines.push_back("[Warning]");
    for (const char* key : {"NameSpace Warning", "Standard Resource Warning", "Creature Spells", "Inventory",
                            "ColorDepth", "Character Set", "ResourceInHak"})
        lines.push_back(std::string(key) + "=1");
    lines.push_back("[Spelling]");
    // The conversation and location groups have the same six switches with the same defaults. The
    // three colours follow them and come out as 128, 32768 and 8388736.
    const std::pair<const char*, int> spelling[] = {
        {"EnableSpellCheck", 1}, {"ClearIgnoreChangeAllLists", 1}, {"AutoSpellCheckConv", 0},
        {"InteractiveCheckOnEnterConv", 0}, {"InteractiveCheckOnExitConv", 0}, {"CheckSpellingConv", 1},
        {"CheckGrammarConv", 1}, {"CheckBadCharsConv", 1}, {"AutoSpellCheckLoc", 0},
        {"InteractiveCheckOnEnterLoc", 0}, {"InteractiveCheckOnExitLoc", 0}, {"CheckSpellingLoc", 1},
        {"CheckGrammarLoc", 1}, {"CheckBadCharsLoc", 1}, {"TextColorSpellingError", 0x80},
        {"TextColorGrammaticalError", 0x8000}, {"TextColorSpellingAndGrammaticalError", 0x800080}};
    for (auto [key, value] : spelling) lines.push_back(Line(key, value));
    lines.push_back("[Application]");
    // Top, Left and the pane sizes start at -1, while Height and Width start at 0.
    const std::pair<const char*, int> application[] = {
        {"State", 0}, {"Top", -1}, {"Left", -1}, {"Height", 0}, {"Width", 0}, {"ContentsWidth", -1},
        {"PaletteWidth", -1}, {"MessagesHeight", -1}, {"ContentsVisible", 1}, {"PaletteVisible", 1},
        {"MessagesVisible", 1}, {"ToolbarVisible", 1}, {"MinimizeOnTest", 1}};
    for (auto [key, value] : application) lines.push_back(Line(key, value));
    lines.push_back("[Toolbars]");
    // Three lines for each panel. The Docked and Width keys are missing on purpose, since a save
    // does not write them.
    for (const char* panel : {"File", "Display", "SelectionMode", "Filters", "Preview"}) {
        lines.push_back(std::string(panel) + "Visible=1");
        lines.push_back(std::string(panel) + "Top=-1");
        lines.push_back(std::string(panel) + "Left=-1");
    }
    lines.push_back("[Area]");
    // The background colour 0xC0C0C0 appears in the file as 12632256.
    const std::pair<const char*, int> area[] = {
        {"Background Color", 0xC0C0C0}, {"Show Fog", 0}, {"Display Shadows", 1}, {"Fade Geometry", 0},
        {"Use Area Lighting", 1}, {"Display Grid", 1}, {"Camera Controls", 1}, {"UseEnvironmentMapping", 1},
        {"UseGameTexturePack", 1}, {"TexturePack", 0}, {"Show Spawnpoint Markers", 1},
        {"Spawnpoint Marker Height", 12}, {"Spawnpoint Marker Width", 4}, {"Show Door Orientation", 1}};
    for (auto [key, value] : area) lines.push_back(Line(key, value));
    // These lines are spelled out because they hold texts and a decimal fraction, which the
    // integer tables cannot express.
    for (const char* line : {"[Sound]", "Enable Area Sounds=1", "Enable Area Ambient Sound=0", "Enable Area Music=0",
                             "Ambient Music Volume=92", "Show Listener Position=0", "2D3D Bias=1.25", "[Script]",
                             "FontName=Courier New", "FontSize=10", "Templates=scripttemplates", "HelpBase=", "AutoCompile=2",
                             "GenerateDebugInfo=0"})
        lines.push_back(line);
    const std::pair<const char*, int> script[] = {
        {"ScriptEditorWidth", 760}, {"ScriptEditorHeight", 540}, {"ScriptEditorLeft", 20}, {"ScriptEditorTop", 20},
        {"ScriptEditorState", 0}, {"ScriptEditorSideWidth", -1}, {"ScriptEditorBottomHeight", -1},
        {"ColorSelectedText", 0xFFFFFF}, {"ColorSelectedBack", 0x7F0000}, {"ColorText", 0}, {"ColorBack", 0xFFFFFF},
        {"ColorMargin", 0x7F7F7F}, {"ColorComment", 0x7F00}, {"ColorDirective", 0x7F}, {"ColorIdentifier", 0},
        {"ColorKeyword", 0xFF0000}, {"ColorNumber", 0x7F007F}, {"ColorString", 0x7F0000}, {"ColorError", 0xFF}};
    for (auto [key, value] : script) lines.push_back(Line(key, value));
    lines.push_back("[Conversation]");
    const std::pair<const char*, int> conversation[] = {
        {"PlrDefaulDelay", 0}, {"NPCDefaulDelay", 0}, {"TextPopup", 1}, {"ShowNames", 1},
        {"PlayerTextColor", 0xFF0000}, {"NPCTextColor", 0xFF}, {"BackgroundColor", 0xFFFFFF},
        {"ConvLinkPasteMode", 1}, {"ConvLinkLinkMode", 0}, {"AutoBackup", 1}, {"AutoBackupInterval", 5}};
    for (auto [key, value] : conversation) lines.push_back(Line(key, value));
    // The Help menu's website item: no address and no caption until the designer sets them.
    for (const char* line : {"[Website]", "Address=", "Caption="}) lines.push_back(line);
    for (const char* line : {"[Language]", "UseDefault=1", "LanguageID=0"}) lines.push_back(line);
    return lines;
}

// Splits at CR LF only, so a lone LF stays inside its line and makes a comparison fail. The last
// line end adds no empty line: "a\r\nb\r\n" gives a and b. Text without a final line end keeps its
// last line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST_F(KRTOptionsTest, FirstStartWritesTheCompleteFileAndASecondLoadChangesNothing) {
    EXPECT_EQ(SettingsFilePath(), CExoString((plat::sys::FromHost(data) + "\\" + fs::path(settings).filename().string()).c_str()));
    ASSERT_FALSE(fs::exists(settings));
    TKRTOptions options;
    // Before a load the font is empty and the texture pack holds a marker value. The defaults for
    // both come from the load.
    EXPECT_TRUE(options.FontName.empty());
    EXPECT_EQ(options.TexturePack, kTexturePackNotLoaded);
    ASSERT_TRUE(options.Load());
    ASSERT_TRUE(options.Save());
    const std::string first = ReadText(settings);
    // Comparing whole lists fixes the order of sections and keys as well as their values.
    EXPECT_EQ(SplitLines(first), FirstStartFile());
    EXPECT_EQ(first.find('\n'), first.find("\r\n") + 1);  // CR LF throughout
    // There is no game file here, so the sound provider is the built-in default.
    EXPECT_EQ(options.Provider3D, "Miles Fast 2D Positional Audio");
    EXPECT_EQ(options.CustomColors->Count(), 16);

    // Nothing changed: the file is not written again (the same file, not a copy in its place).
    const auto inode = [this] {
        struct stat st {};
        // A failed stat gives 0, which no longer matches the number taken earlier.
        return stat(settings.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    // Equal text alone would not reveal a file that was replaced by an identical new one. The
    // inode number does.
    const ino_t before = inode();
    TKRTOptions again;
    ASSERT_TRUE(again.Load());
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(ReadText(settings), first);
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(again.FontName, "Courier New");
    EXPECT_FLOAT_EQ(again.Bias2D3D, 1.25f);

    // The main window loads and saves a first start under one held file, stored once at the end:
    // the same file as loading and saving it apart.
    fs::remove(settings);
    {
        // The session is declared before the options and so ends after them. The comparison has to
        // wait for the closing brace, because the file is stored when the session ends.
        plat::sys::ProfileSession session(SettingsFilePath().Text());
        TKRTOptions held;
        ASSERT_TRUE(held.Load());
        ASSERT_TRUE(held.Save());
    }
    EXPECT_EQ(ReadText(settings), first);
}

TEST_F(KRTOptionsTest, LoadRules) {
    // One row holds the contents of both files and a check that runs on the freshly loaded
    // options.
    struct Case {
        const char* name;
        std::string ini;
        std::string gameIni;  // "" leaves krv.ini out
        std::function<void(TKRTOptions&)> check;
    };
    std::string recent = "[Recent Files]\r\n";
    // Ten entries, of which MRU3 is present but empty.
    for (int i = 0; i < 10; ++i) recent += "MRU" + std::to_string(i) + "=" + (i == 3 ? "" : "m" + std::to_string(i)) + "\r\n";
    // An undo size of 0 or -7 is raised to 1 and 0x10 is read as 16. "ten" and 99999999999, which
    // does not fit an int, give the default 32 instead of a clamped value. For repeated keys and
    // sections the first value counts. TexturePack=2 is used only when UseGameTexturePack is 0,
    // otherwise the result is 0. The bias accepts a leading number, so "-0.75x,5" gives -0.75,
    // while "loud" gives the default 1.25.
    const Case cases[] = {
        {"undo floor", "[Undo]\nUndoStackSize=0\n", "", [](TKRTOptions& o) { EXPECT_EQ(o.UndoStackSize, 1); }},
        {"undo negative", "[Undo]\nUndoStackSize=-7\n", "", [](TKRTOptions& o) { EXPECT_EQ(o.UndoStackSize, 1); }},
        {"undo hex", "[Undo]\nUndoStackSize=0x10\n", "", [](TKRTOptions& o) { EXPECT_EQ(o.UndoStackSize, 16); }},
        {"undo junk", "[Undo]\nUndoStackSize=ten\n", "", [](TKRTOptions& o) { EXPECT_EQ(o.UndoStackSize, 32); }},
        {"undo overflow", "[Undo]\nUndoStackSize=99999999999\n", "",
         [](TKRTOptions& o) { EXPECT_EQ(o.UndoStackSize, 32); }},
        {"duplicates: first wins", "[Undo]\nUndoStackSize=5\nUndoStackSize=9\n[Undo]\nUndoStackSize=7\n", "",
         [](TKRTOptions& o) { EXPECT_EQ(o.UndoStackSize, 5); }},
        {"voices floor", "", "[Sound Options]\nNumber 2D Voices=4\nNumber 3D Voices=16\n",
         [](TKRTOptions& o) {
             // Fewer than 8 voices are raised to 8: 4 becomes 8, while 16 is kept.
             EXPECT_EQ(o.Number2DVoices, 8);
             EXPECT_EQ(o.Number3DVoices, 16);
         }},
        {"voices above a byte", "", "[Sound Options]\nNumber 2D Voices=300\nSpeaker Type=-3\n",
         [](TKRTOptions& o) {
             // Values are limited, not wrapped: 300 cut to a byte would be 44, and -3 would be
             // 253.
             EXPECT_EQ(o.Number2DVoices, 255);
             EXPECT_EQ(o.SpeakerType, 0);
         }},
        {"game file", "",
         "[Sound Options]\r\n3D Provider=Software Mixer\r\nEnvironment Effects=0\r\nSpeaker Type=2\r\n"
         "Environment Effects Level=0.5dB\r\n",
         [](TKRTOptions& o) {
             EXPECT_EQ(o.Provider3D, "Software Mixer");
             EXPECT_EQ(o.EnvironmentEffects, 0);
             EXPECT_EQ(o.SpeakerType, 2);
             // The number is read up to the first character that does not fit, so the unit behind
             // it does no harm.
             EXPECT_FLOAT_EQ(o.EnvironmentEffectsLevel, 0.5f);
             // A key that the game file lacks gets its default even though the section exists.
             EXPECT_EQ(o.Number2DVoices, 8);
         }},
        {"no game file", "", "", [](TKRTOptions& o) {
             EXPECT_EQ(o.Provider3D, "Miles Fast 2D Positional Audio");
             EXPECT_EQ(o.Number3DVoices, 8);
             EXPECT_FLOAT_EQ(o.EnvironmentEffectsLevel, -1.0f);
         }},
        {"texture pack follows the game", "[Area]\nUseGameTexturePack=1\nTexturePack=2\n", "",
         [](TKRTOptions& o) { EXPECT_EQ(o.TexturePack, 0); }},
        {"texture pack chosen", "[Area]\nUseGameTexturePack=0\nTexturePack=2\n", "",
         [](TKRTOptions& o) { EXPECT_EQ(o.TexturePack, 2); }},
        {"bias not a number", "[Sound]\n2D3D Bias=loud\n", "", [](TKRTOptions& o) { EXPECT_FLOAT_EQ(o.Bias2D3D, 1.25f); }},
        {"bias leading number", "[Sound]\n2D3D Bias=-0.75x,5\n", "",
         [](TKRTOptions& o) { EXPECT_FLOAT_EQ(o.Bias2D3D, -0.75f); }},
        {"recent-file gaps", recent, "", [](TKRTOptions& o) {
             // The empty MRU3 is skipped and the rest move up: ten keys give nine entries, and
             // index 3 holds m4.
             ASSERT_EQ(o.RecentFiles->Count(), 9);
             EXPECT_EQ((*o.RecentFiles)[3], u"m4");
         }},
        {"custom colours", "[CustomColors]\nColorB=FFAA00\nColorZ=1\n", "", [](TKRTOptions& o) {
             // The list has the entries ColorA to ColorP whatever the file contains. Missing ones
             // are filled with 0 and ColorZ is ignored. The value stays text, so FFAA00 is not
             // parsed as a number.
             ASSERT_EQ(o.CustomColors->Count(), 16);
             EXPECT_EQ((*o.CustomColors)[0], u"ColorA=0");
             EXPECT_EQ((*o.CustomColors)[1], u"ColorB=FFAA00");
             EXPECT_EQ((*o.CustomColors)[15], u"ColorP=0");
         }},
        {"bools and texts", "[Conversation]\nTextPopup=2\nShowNames=0\n[Script]\nFontName=\nTemplates= tpl \n", "",
         [](TKRTOptions& o) {
             // Any value other than 0 tested here counts as true, such as 2.
             EXPECT_TRUE(o.TextPopup);
             EXPECT_FALSE(o.ShowNames);
             // The default Courier New applies only when the key is missing.
             EXPECT_EQ(o.FontName, "");  // present but empty
             // Blanks around a value are removed.
             EXPECT_EQ(o.Templates, "tpl");
         }},
        {"colour in hex", "[Area]\nBackground Color=0x00112233\n", "",
         [](TKRTOptions& o) { EXPECT_EQ(o.BackgroundColor, 0x112233); }},
        {"garbage and overlong lines", "junk\n[Undo\n=x\n[Script]\nFontName=" + std::string(5000, 'f') + "\n", "",
         [](TKRTOptions& o) {
             // The 5000 characters are cut to 2047. The lines before it, one without "=", one with
             // an unclosed bracket and one without a key, are passed over and do not disturb the
             // section that follows.
             EXPECT_EQ(o.FontName.size(), 2047u);
             EXPECT_EQ(o.UndoStackSize, 32);
         }},
        {"maximized state", "[Application]\nState=2\nWidth=800\n", "", [](TKRTOptions& o) {
             // While State is 2 the size setters change nothing, so the stored normal size
             // survives: Width stays 800 from the file and Height stays at its default 0.
             o.SetWidth(10);
             o.SetHeight(10);
             EXPECT_EQ(o.Width, 800);
             EXPECT_EQ(o.Height, 0);
             // Back in state 0 the setters take effect again.
             o.State = 0;
             o.SetLeft(33);
             EXPECT_EQ(o.Left, 33);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(settings, c.ini);
        // The game file of the previous case must go, or its values would reach a case that
        // expects none.
        fs::remove(krv);
        if (!c.gameIni.empty()) WriteText(krv, c.gameIni);
        // A new object for each case, so no value survives from the one before.
        TKRTOptions options;
        ASSERT_TRUE(options.Load());
        c.check(options);
    }
    // An unreadable game file gives the defaults too.
    fs::remove(krv);
    // A folder with the name of the game file exists but cannot be read as a file.
    fs::create_directory(krv);
    TKRTOptions options;
    ASSERT_TRUE(options.Load());
    EXPECT_EQ(options.Number2DVoices, 8);
    EXPECT_EQ(ReadText(krv + "/x"), "");
}

TEST_F(KRTOptionsTest, SaveKeepsForeignLinesAndRewritesRecentFiles) {
    // The sample mixes a comment, a section the options do not know, keys that are only loaded,
    // and old recent files. It uses LF line ends, unlike a newly made file.
    const std::string before =
        "; my settings\n[Conversation Editor]\nZoom=3\n\n[Undo]\nUndoStackSize=12 ; kept?\n"
        "[Toolbars]\nFileDocked=0\nFileWidth=90\n[Recent Files]\nMRU0=old\nMRU7=older\n[Help]\nWidth=500\n";
    WriteText(settings, before);
    TKRTOptions options;
    ASSERT_TRUE(options.Load());
    EXPECT_FALSE(options.ToolPanels[tpFile].Docked);
    EXPECT_EQ(options.ToolPanels[tpFile].Width, 90);
    EXPECT_EQ(options.HelpWidth, 500);
    options.RecentFiles->Clear();
    // Twelve entries replace the two old ones, which tests both removal and a list longer than
    // ten.
    for (int i = 0; i < 12; ++i) options.RecentFiles->Add(plat::rtl::ToUString("Z:\\m" + std::to_string(i) + ".mod"));
    // Both fields now differ from the file, so the checks below would notice if a save wrote them.
    options.ToolPanels[tpFile].Docked = true;
    options.HelpWidth = 321;
    options.Bias2D3D = 1.257f;
    ASSERT_TRUE(options.Save());
    const std::string after = ReadText(settings);
    // rfind with position 0 only looks at the start, so this tests that the text begins with these
    // lines, the comment and the blank line included.
    EXPECT_EQ(after.rfind("; my settings\n[Conversation Editor]\nZoom=3\n\n[Undo]\n", 0), 0u);  // LF line ends kept
    EXPECT_EQ(after.find("\r\n"), std::string::npos);
    EXPECT_NE(after.find("FileDocked=0\nFileWidth=90\n"), std::string::npos);  // load-only keys untouched
    EXPECT_NE(after.find("[Help]\nWidth=500\n"), std::string::npos);           // no help window: as it was
    // The bias is written with two decimals: 1.257 is rounded to 1.26.
    EXPECT_NE(after.find("2D3D Bias=1.26\n"), std::string::npos);
    // The old MRU7 lies inside the range of the new keys, but its value must not remain beside or
    // in place of the new entry.
    EXPECT_EQ(after.find("older"), std::string::npos);
    EXPECT_NE(after.find("MRU11=Z:\\m11.mod\n"), std::string::npos);  // every entry, past ten
    // A second copy of the key would make the last position differ from the first.
    EXPECT_EQ(after.find("CPU Affinity"), after.rfind("CPU Affinity"));
}

TEST_F(KRTOptionsTest, HelpSectionIsWrittenFromTheWindowWhileItExists) {
    TKRTOptions options;
    // The window reads and stores its bounds through this global, so it is set before the form is
    // created.
    KRTOptions = &options;
    ASSERT_TRUE(options.Load());
    plat::ui::Application->CreateForm(frmHelp);
    // The arguments are left, top, width and height, whereas the file lists width and height
    // first.
    frmHelp->SetBounds(40, 50, 400, 300);
    options.HelpWidth = 1;  // the window's bounds are written, not the fields
    ASSERT_TRUE(options.Save());
    const std::string text = ReadText(settings);
    EXPECT_NE(text.find("[Help]\r\nWidth=400\r\nHeight=300\r\nLeft=40\r\nTop=50\r\n"), std::string::npos);
    // Freeing the window copies its bounds into the options, which replaces the 1 set above by
    // 400.
    frmHelp->Free();
    EXPECT_EQ(frmHelp, nullptr);
    EXPECT_EQ(options.HelpWidth, 400);
    // The options object is local, so the global must not point to it after the test. The window
    // has to be freed first, since it still uses the pointer.
    KRTOptions = nullptr;
}

TEST_F(KRTOptionsTest, AFileThatCannotBeOpenedWarnsAndChangesNothing) {
    OpenTalkTable({{63838, "Editor"}, {67291, "Cannot open the settings file %s."}});
    WriteText(settings, "[Undo]\nUndoStackSize=5\n");
    // A load needs write access too, so a file that can only be read counts as one that cannot be
    // opened.
    fs::permissions(settings, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string path = SettingsFilePath().Text();
    TKRTOptions options;
    // 77 is neither the default nor the value in the file, so any assignment during the failed
    // load would show.
    options.UndoStackSize = 77;
    {
        ModalScript script;
        // The load uses up this answer, which checks the full text with the path in place of %s,
        // the title and the warning icon. The save then takes the looser one below.
        script.Box(Match::Exact(plat::rtl::ToUString("Cannot open the settings file " + path + ".")),
                   Match::Exact(u"Editor"), plat::ui::IDOK, plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
        script.Box(Match::Contains(u"Cannot open"), Match::Exact(u"Editor"), plat::ui::IDOK);
        EXPECT_FALSE(options.Load());
        EXPECT_FALSE(options.Save());
    }
    EXPECT_EQ(options.UndoStackSize, 77);
    // Even the colour list, which a successful load fills with sixteen entries, stays empty.
    EXPECT_TRUE(options.CustomColors->Count() == 0);
    EXPECT_EQ(ReadText(settings), "[Undo]\nUndoStackSize=5\n");
}

TEST_F(KRTOptionsTest, AFileHeldByAnotherOpenerWarnsToo) {
    OpenTalkTable({{63838, "Editor"}, {67291, "Cannot open %s."}});
    WriteText(settings, "[Undo]\r\nUndoStackSize=5\r\n");
    // The file itself is writable here. Only the other handle, which denies write access, keeps
    // the load from opening it.
    auto held = plat::sys::File::Open(SettingsFilePath().Text(), "r+b", plat::sys::Share::DenyWrite);
    ASSERT_TRUE(held);
    TKRTOptions options;
    {
        ModalScript script;
        script.Box(Match::Contains(u"Cannot open"), Match::Exact(u"Editor"), plat::ui::IDOK);
        EXPECT_FALSE(options.Load());
    }
    // The object keeps the value it was constructed with, not the 5 from the file.
    EXPECT_EQ(options.UndoStackSize, 32);
    held.reset();
    // A failed load leaves the object usable: the same one loads normally once the file is free.
    EXPECT_TRUE(options.Load());
    EXPECT_EQ(options.UndoStackSize, 5);
}

// Uses no fixture, so none of the services are set up. The save has to notice that itself and
// return false without showing a box.
TEST(KRTOptionsNoServicesTest, SaveBeforeTheBaseServicesReturnsFalseSilently) {
    TKRTOptions options;
    EXPECT_FALSE(options.Save());
}

TEST_F(KRTOptionsTest, ProcessorAffinityAppliesOnlyAValidProcessorOfTheProcess) {
    // With a single processor, a pinned mask and the full mask would be the same and prove
    // nothing.
    if (__builtin_popcountll(affinity) < 2) GTEST_SKIP() << "one processor only";
    // Lowest and highest set bit of the mask: 0b1100 gives 2 and 3. Both builtins need a mask that
    // is not 0, which the check above ensures.
    const int lowest = __builtin_ctzll(affinity), highest = 63 - __builtin_clzll(affinity);
    auto loadWith = [&](const std::string& value) {
        // Each load starts from the full mask, because the pinning of the previous one would still
        // be in force.
        plat::sys::SetProcessAffinityMask(affinity);
        // An empty value writes an empty file, so the key is missing and the default applies.
        WriteText(settings, value.empty() ? "" : "[Start Up]\nCPU Affinity=" + value + "\n");
        TKRTOptions options;
        EXPECT_TRUE(options.Load());
        uint64_t now = 0, system = 0;
        plat::sys::GetProcessAffinityMask(now, system);
        return now;
    };
    // Processor numbers from 32 up are not accepted by the load, so a higher one cannot be used
    // for this part.
    if (highest < 32) {
        // The setting is a processor number and the result a bit mask: 5 gives 1 << 5, which is
        // 32. The 64-bit one keeps the type equal to that of the mask.
        EXPECT_EQ(loadWith(std::to_string(highest)), uint64_t{1} << highest);
        // Only the loading (user-interface) thread: a thread started afterwards, as the graphics
        // driver's and the mixer's are, keeps every processor of the process.
        uint64_t started = 0;
        std::thread([&started] {
            uint64_t system = 0;
            // The new thread asks for itself. It is joined before started is read, so the value is
            // complete.
            plat::sys::GetProcessAffinityMask(started, system);
        }).join();
        EXPECT_EQ(started, affinity);
    }
    // Numbers outside the valid range, here -1 and 32, leave the mask as it was.
    EXPECT_EQ(loadWith("-1"), affinity);
    EXPECT_EQ(loadWith("32"), affinity);
    // The default is processor 0, which can be used only if the process may run on it. With a mask
    // such as 0b1100 nothing changes.
    EXPECT_EQ(loadWith(""), lowest == 0 ? uint64_t{1} : affinity);  // the default pins to the first processor
    // The file was empty before this load and no save was made, so the line can only come from the
    // load.
    EXPECT_NE(ReadText(settings).find("CPU Affinity=0"), std::string::npos);  // written back by the load
}

TEST_F(KRTOptionsTest, TheSampleUserFolderGivesItsSoundOptions) {
    // The test works on a copy, so the sample file stays as it is.
    fs::copy_file(KR_SAMPLEUSER_DIR "/krv.ini", krv);
    TKRTOptions options;
    ASSERT_TRUE(options.Load());
    EXPECT_EQ(options.Provider3D, "Software 3D Mixer");
    // The voice counts differ from the default 8 and the level below from -1, so these values must
    // have been read from the file.
    EXPECT_EQ(options.Number2DVoices, 16);
    EXPECT_EQ(options.Number3DVoices, 24);
    EXPECT_EQ(options.EnvironmentEffects, 0);
    EXPECT_EQ(options.SpeakerType, 1);
    EXPECT_FLOAT_EQ(options.EnvironmentEffectsLevel, -0.5f);
    EXPECT_NE(ReadText(krv).find("Language=en"), std::string::npos);  // read, never written
    // The affinity that a load writes back belongs in the program's settings and must not end up
    // in the game's file.
    EXPECT_EQ(ReadText(krv).find("CPU Affinity"), std::string::npos);
}

}  // namespace
