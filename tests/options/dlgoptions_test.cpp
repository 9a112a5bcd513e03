// The Options dialog bound to a settings object: filling and storing every
// page, the openers, the enabling rules, the pickers and missing spell checking.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/layoutfaults.h"
#include "options/frascripteditorcolor.h"
#include "sedit/sedit.h"
#include "servicesfixture.h"
#include "options/dlgoptions.h"
#include "services/krtoptions.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Every setting the dialog shows, as "name=value" lines, so two objects compare field by field.
std::vector<std::string> Shown(const TKRTOptions& o) {
    std::vector<std::string> out;
    // Values are compared as streamed text, so a failed compare names the setting. A float is
    // printed with six significant digits, and a smaller difference would go unnoticed.
    auto put = [&](const char* name, const auto& value) {
        std::ostringstream s;
        s << name << "=" << value;
        out.push_back(s.str());
    };
// The label is made from the field's own name, so the two cannot drift apart. A setting that is
// new to the dialog has to be added here and to SetAwayFromDefaults, or the store-back tests will
// not notice when it gets lost.
#define KR_FIELD(f) put(#f, o.f)
    KR_FIELD(ShowWelcome); KR_FIELD(VerifyOnSave); KR_FIELD(NameSpaceWarning); KR_FIELD(CreatureSpells);
    KR_FIELD(Inventory); KR_FIELD(ColorDepth); KR_FIELD(CharacterSet); KR_FIELD(UseEnvironmentMapping);
    KR_FIELD(ResourceInHak); KR_FIELD(StandardResourceWarning); KR_FIELD(CreateBackupModules);
    KR_FIELD(MinimizeOnTest); KR_FIELD(BackgroundColor); KR_FIELD(ShowSpawnpointMarkers);
    KR_FIELD(SpawnpointMarkerHeight); KR_FIELD(SpawnpointMarkerWidth); KR_FIELD(ShowDoorOrientation);
    KR_FIELD(UseGameTexturePack); KR_FIELD(TexturePack); KR_FIELD(UndoStackSize); KR_FIELD(EnableTabs);
    KR_FIELD(FontName); KR_FIELD(FontSize); KR_FIELD(Templates); KR_FIELD(AutoCompile); KR_FIELD(GenerateDebugInfo);
    KR_FIELD(ColorText); KR_FIELD(ColorBack); KR_FIELD(ColorSelectedText); KR_FIELD(ColorSelectedBack);
    KR_FIELD(ColorComment); KR_FIELD(ColorDirective); KR_FIELD(ColorIdentifier); KR_FIELD(ColorKeyword);
    KR_FIELD(ColorNumber); KR_FIELD(ColorString); KR_FIELD(ColorError); KR_FIELD(ColorMargin);
    KR_FIELD(PlrDefaulDelay); KR_FIELD(NPCDefaulDelay); KR_FIELD(TextPopup); KR_FIELD(ShowNames);
    KR_FIELD(PlayerTextColor); KR_FIELD(NPCTextColor); KR_FIELD(ConvBackgroundColor); KR_FIELD(ConvLinkPasteMode);
    KR_FIELD(ConvLinkLinkMode); KR_FIELD(AutoBackup); KR_FIELD(AutoBackupInterval); KR_FIELD(EnableSpellCheck);
    KR_FIELD(AutoSpellCheckLoc); KR_FIELD(InteractiveCheckOnEnterLoc); KR_FIELD(InteractiveCheckOnExitLoc);
    KR_FIELD(CheckSpellingLoc); KR_FIELD(CheckGrammarLoc); KR_FIELD(TextColorSpellingError);
    KR_FIELD(TextColorGrammaticalError); KR_FIELD(TextColorSpellingAndGrammaticalError); KR_FIELD(AutoSpellCheckConv);
    KR_FIELD(InteractiveCheckOnEnterConv); KR_FIELD(InteractiveCheckOnExitConv); KR_FIELD(CheckSpellingConv);
    KR_FIELD(CheckGrammarConv); KR_FIELD(ClearIgnoreChangeAllLists); KR_FIELD(EnableAreaSounds);
    KR_FIELD(EnableAreaAmbientSound); KR_FIELD(EnableAreaMusic); KR_FIELD(AmbientMusicVolume); KR_FIELD(Bias2D3D);
    KR_FIELD(ShowListenerPosition); KR_FIELD(UseDefault); KR_FIELD(LanguageID);
#undef KR_FIELD
    return out;
}

// Every shown setting away from its default.
void SetAwayFromDefaults(TKRTOptions& o) {
    // The values stay within what the controls can hold, such as 16 undo steps of at most 32 and a
    // marker height of 20 of at most 50. Only then can OK be expected to give each one back
    // unchanged.
    o.ShowWelcome = false; o.VerifyOnSave = true; o.NameSpaceWarning = 0; o.CreatureSpells = 0; o.Inventory = 0;
    o.ColorDepth = 0; o.CharacterSet = 0; o.UseEnvironmentMapping = false; o.ResourceInHak = 0;
    o.StandardResourceWarning = 0; o.CreateBackupModules = false; o.MinimizeOnTest = false;
    o.BackgroundColor = 0x123456; o.ShowSpawnpointMarkers = false; o.SpawnpointMarkerHeight = 20;
    o.SpawnpointMarkerWidth = 7; o.ShowDoorOrientation = false; o.UseGameTexturePack = false; o.TexturePack = 2;
    o.UndoStackSize = 16; o.EnableTabs = true; o.FontName = "Liberation Mono"; o.FontSize = 12;
    o.Templates = "C:\\templates\\"; o.AutoCompile = 1; o.GenerateDebugInfo = true;
    TColor* colors[] = {&o.ColorText, &o.ColorBack, &o.ColorSelectedText, &o.ColorSelectedBack, &o.ColorComment,
                        &o.ColorDirective, &o.ColorIdentifier, &o.ColorKeyword, &o.ColorNumber, &o.ColorString,
                        &o.ColorError, &o.ColorMargin};
    // Each colour gets a value of its own, from 0x050A0F for the first to 0x102030 for the last,
    // so two colours swapped between controls and settings would show up.
    for (int i = 0; i < 12; ++i) *colors[i] = 0x010203 * (i + 5);
    o.PlrDefaulDelay = 5; o.NPCDefaulDelay = 7; o.TextPopup = false; o.ShowNames = false;
    o.PlayerTextColor = 0x202020; o.NPCTextColor = 0x303030; o.ConvBackgroundColor = 0x404040;
    o.ConvLinkPasteMode = 0; o.ConvLinkLinkMode = 1; o.AutoBackup = false; o.AutoBackupInterval = 30;
    // Availability is no shown setting, but it must be true here: without it the dialog has no
    // Spell Check page for the test to select.
    o.SpellCheckAvailable = true; o.EnableSpellCheck = false; o.AutoSpellCheckLoc = true;
    o.InteractiveCheckOnEnterLoc = true; o.InteractiveCheckOnExitLoc = true; o.CheckSpellingLoc = false;
    o.CheckGrammarLoc = false; o.TextColorSpellingError = 0x505050; o.TextColorGrammaticalError = 0x606060;
    o.TextColorSpellingAndGrammaticalError = 0x707070; o.AutoSpellCheckConv = true;
    o.InteractiveCheckOnEnterConv = true; o.InteractiveCheckOnExitConv = true; o.CheckSpellingConv = false;
    o.CheckGrammarConv = false; o.ClearIgnoreChangeAllLists = false; o.EnableAreaSounds = false;
    o.EnableAreaAmbientSound = true; o.EnableAreaMusic = true; o.AmbientMusicVolume = 40; o.Bias2D3D = 0.5f;
    o.ShowListenerPosition = true; o.UseDefault = false; o.LanguageID = 2;
}

// Gives each test a settings object, the global pointer to it and a talk table with the captions.
// A test changes `options`, lets Run build and show the dialog, plays the user inside the callback
// and looks at `options` again once the dialog has closed.
class OptionsTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Run finds the dialog by its title, which is text 195, so a test that opens a talk table
        // of its own has to supply that entry again. The placeholders of text 113311 take the
        // number typed, the lowest and the highest allowed. The closing 1 is the table's language.
        OpenTalkTable({{195, "Options"}, {5846, "General"}, {7373, "Area"}, {7837, "Script Editor"},
                       {7838, "Conversation Editor"}, {83466, "Spell Check"}, {7370, "Sound"}, {10431, "Language"},
                       {58268, "English"}, {58269, "French"}, {58270, "German"}, {63838, "Error"},
                       {7031, "Pack Zero"}, {7032, "Pack One"}, {7033, "Pack Two"}, {7034, "Pack Three"},
                       {67260, "Choose the templates folder"}, {67188, "Keyword"}, {63840, "Warning"},
                       {113311, "%d is out of range: enter a number from %d to %d."}},
                      1);
        // The global holds the address of the fixture's member, so it is cleared in TearDown,
        // before the member is destroyed.
        KRTOptions = &options;
        options.SpellCheckAvailable = true;
    }
    void TearDown() override {
        KRTOptions = nullptr;
        ServicesTest::TearDown();
    }
    // Builds the dialog, lets `open` play the opener's calls, shows it and lets `act` play the user.
    int Run(const std::function<void(TdlgOptions&, Driver&)>& act,
            const std::function<void(TdlgOptions&)>& open = {}) {
        // The dialog has no owner that would delete it, so it is freed by hand once the modal
        // result has been fetched.
        auto* dlg = new TdlgOptions(nullptr);
        // The controls are filled before the opener's calls, so ShowOnlyPage and KeepPages work on
        // a dialog that already shows the settings.
        dlg->LoadFromOptions(&options);
        if (open) open(*dlg);
        ModalScript script;
        // The script has to be in place before ShowModal, which does not return until the dialog
        // closes. The callback runs inside that call, and each test's callback ends by clicking OK
        // or Cancel to let it return.
        script.Form("TdlgOptions", Match::Exact(u"Options"),
                    [&](TForm& form, Driver& d) { act(static_cast<TdlgOptions&>(form), d); });
        const int result = dlg->ShowModal();
        dlg->Free();
        return result;
    }
    // Each tree node carries its page number in its data pointer as a plain integer. The numbers
    // come back in tree order, so comparing the list checks both which pages are there and how
    // they are arranged.
    static std::vector<int> Pages(TdlgOptions& dlg) {
        std::vector<int> pages;
        for (TTreeNode* n = dlg.tvOptions->Items().GetFirstNode(); n; n = n->getNextSibling())
            pages.push_back(static_cast<int>(reinterpret_cast<intptr_t>(n->Data())));
        return pages;
    }
    // Gives null when the tree does not list the page, as for page 4 without spell checking, so a
    // caller may only select pages that its settings leave in the tree.
    static TTreeNode* NodeOf(TdlgOptions& dlg, int page) {
        for (TTreeNode* n = dlg.tvOptions->Items().GetFirstNode(); n; n = n->getNextSibling())
            if (reinterpret_cast<intptr_t>(n->Data()) == page) return n;
        return nullptr;
    }

    TKRTOptions options;
};

TEST_F(OptionsTest, ConstructionBuildsTheTreeAndStartsOnSpellCheck) {
    Run([](TdlgOptions& dlg, Driver& d) {
        // These numbers are used all through the tests: 0 is General, 1 the page with the undo and
        // marker boxes, 2 the script editor, 3 the conversation editor, 4 spell checking, 5 sound
        // and 6 language.
        EXPECT_EQ(Pages(dlg), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(dlg.tvOptions->Items().GetFirstNode()->Text(), u"General");
        // The tree shows which page the dialog opened on.
        EXPECT_EQ(dlg.tvOptions->Selected(), NodeOf(dlg, 4));
        EXPECT_EQ(dlg.pcOptions->ActivePage(), dlg.tsSpellCheck);
        // The page control shows no tabs, so the tree is what the user changes pages with.
        EXPECT_FALSE(dlg.pcOptions->TabBarVisible());
        EXPECT_EQ(dlg.tbVolumeMusic->Ticks(), std::vector<int>{64});
        // The bar counts the bias in hundredths, so the tick at 100 belongs to the mark captioned
        // 1.0.
        EXPECT_EQ(dlg.tb2D3DBias->Ticks(), std::vector<int>{100});
        EXPECT_EQ(dlg.lBiasMid->Caption(), u"1.0");
        ASSERT_EQ(dlg.cbTexturePack->Items().Count(), 4);
        EXPECT_EQ(dlg.cbTexturePack->Items()[3], u"Pack Three");
        ASSERT_EQ(dlg.lbLanguages->Items().Count(), 10);
        EXPECT_EQ(dlg.stLanguageDefault->Caption(), u"French");  // the talk table's language 1
        EXPECT_EQ(dlg.fraScriptEditorColor->Parent(), dlg.pScriptEditorColors);
        d.Click(dlg.bCancel);
    });
}

TEST_F(OptionsTest, OkStoresBackEveryShownSettingUnchanged) {
    SetAwayFromDefaults(options);
    // Taken before the dialog exists, so the compare at the end covers the whole way from settings
    // to controls and back.
    const std::vector<std::string> before = Shown(options);
    EXPECT_EQ(Run([](TdlgOptions& dlg, Driver& d) {
                  // The stored bias 0.5 is 50 hundredths on the bar.
                  EXPECT_EQ(dlg.tb2D3DBias->Position(), 50);
                  EXPECT_EQ(dlg.cbTexturePack->ItemIndex(), 2);
                  EXPECT_EQ(dlg.lbLanguages->ItemIndex(), 2);
                  EXPECT_EQ(dlg.eScriptFontSize->Text(), u"12");
                  EXPECT_EQ(dlg.fraScriptEditorColor->Preview()->FontPointSize(), 12);
                  EXPECT_EQ(dlg.lNPCTextColor->Font().Color(), 0x303030);
                  // All pages are visited before OK, so a page that changed one of its controls
                  // merely by being shown would spoil the compare below.
                  for (int page : {0, 1, 2, 3, 4, 5, 6}) {
                      d.SelectNode(NodeOf(dlg, page));
                      EXPECT_EQ(dlg.pcOptions->ActivePage(), dlg.Sheet(page));
                  }
                  d.Click(dlg.bOK);
              }),
              mrOk);
    EXPECT_EQ(Shown(options), before);
}

TEST_F(OptionsTest, ValuesNoControlCanShowPassThroughUnlessChanged) {
    // Each case stores a value that its control cannot represent, or only just can, presses OK
    // without touching anything and looks at what is left in the settings.
    struct Case { const char* name; std::function<void(TKRTOptions&)> set; std::function<void(TKRTOptions&)> expect; };
    // An untouched control must not replace a stored value by the nearest one it can show: 99 undo
    // steps stay 99 although the box ends at 32. Two cases do change. A bias of 0.999 is cut to
    // position 99 and comes back as 0.99, and texture pack 255 comes back as 0. A bias of 1.25 is
    // position 125 exactly and is stored as it was.
    const Case cases[] = {
        {"undo above 32", [](TKRTOptions& o) { o.UndoStackSize = 99; }, [](TKRTOptions& o) { EXPECT_EQ(o.UndoStackSize, 99); }},
        {"marker 0", [](TKRTOptions& o) { o.SpawnpointMarkerHeight = 0; }, [](TKRTOptions& o) { EXPECT_EQ(o.SpawnpointMarkerHeight, 0); }},
        {"backup 0", [](TKRTOptions& o) { o.AutoBackupInterval = 0; }, [](TKRTOptions& o) { EXPECT_EQ(o.AutoBackupInterval, 0); }},
        {"auto compile 7", [](TKRTOptions& o) { o.AutoCompile = 7; }, [](TKRTOptions& o) { EXPECT_EQ(o.AutoCompile, 7); }},
        {"auto compile greyed", [](TKRTOptions& o) { o.AutoCompile = 2; }, [](TKRTOptions& o) { EXPECT_EQ(o.AutoCompile, 2); }},
        {"warning 5", [](TKRTOptions& o) { o.Inventory = 5; }, [](TKRTOptions& o) { EXPECT_EQ(o.Inventory, 5); }},
        {"colour beyond 24 bits", [](TKRTOptions& o) { o.BackgroundColor = int32_t(0xFF123456); o.ColorKeyword = int32_t(0x80000005); },
         [](TKRTOptions& o) { EXPECT_EQ(o.BackgroundColor, int32_t(0xFF123456)); EXPECT_EQ(o.ColorKeyword, int32_t(0x80000005)); }},
        {"volume 500", [](TKRTOptions& o) { o.AmbientMusicVolume = 500; }, [](TKRTOptions& o) { EXPECT_EQ(o.AmbientMusicVolume, 500); }},
        {"bias 5", [](TKRTOptions& o) { o.Bias2D3D = 5.0f; }, [](TKRTOptions& o) { EXPECT_EQ(o.Bias2D3D, 5.0f); }},
        {"bias 1.25", [](TKRTOptions& o) { o.Bias2D3D = 1.25f; }, [](TKRTOptions& o) { EXPECT_EQ(o.Bias2D3D, 1.25f); }},
        {"bias 0.999 truncates", [](TKRTOptions& o) { o.Bias2D3D = 0.999f; }, [](TKRTOptions& o) { EXPECT_FLOAT_EQ(o.Bias2D3D, 0.99f); }},
        {"paste mode 3", [](TKRTOptions& o) { o.ConvLinkPasteMode = 3; }, [](TKRTOptions& o) { EXPECT_EQ(o.ConvLinkPasteMode, 3); }},
        {"language 77", [](TKRTOptions& o) { o.LanguageID = 77; o.UseDefault = false; }, [](TKRTOptions& o) { EXPECT_EQ(o.LanguageID, 77); }},
        {"pack 255 becomes 0", [](TKRTOptions& o) { o.TexturePack = 255; }, [](TKRTOptions& o) { EXPECT_EQ(o.TexturePack, 0); }},
        {"font size not stored as text", [](TKRTOptions& o) { o.FontSize = -3; }, [](TKRTOptions& o) { EXPECT_EQ(o.FontSize, -3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The object is rebuilt in place because KRTOptions holds its address. This brings back
        // all defaults, so no case inherits a value from the one before, but it also drops the
        // availability flag from SetUp, which is why that is set again.
        options.~TKRTOptions();
        new (&options) TKRTOptions();
        options.SpellCheckAvailable = true;
        c.set(options);
        Run([](TdlgOptions& dlg, Driver& d) { d.Click(dlg.bOK); });
        c.expect(options);
    }
}

// A number typed outside its box's range is not stored as another one behind the designer's
// back: OK says so, shows the box and keeps the dialog open.
TEST_F(OptionsTest, OkRefusesANumberOutOfItsRangeAndSaysSo) {
    options.UndoStackSize = 10;
    EXPECT_EQ(Run([](TdlgOptions& dlg, Driver& d) {
                  d.SelectNode(NodeOf(dlg, 1));
                  d.Focus(dlg.eUndo);
                  // With everything selected, the typed digits replace the old 10; otherwise they
                  // would be added to it.
                  dlg.eUndo->SelectAll();
                  d.Type(dlg.eUndo, u"40");
                  {
                      // The script lives in a block of its own, so the warning is expected for
                      // this one click and not for the OK that follows the corrected number.
                      ModalScript boxes;
                      boxes.Box(Match::Exact(u"40 is out of range: enter a number from 1 to 32."), Match::Exact(u"Warning"),
                                IDOK);
                      d.Click(dlg.bOK);
                  }
                  EXPECT_EQ(dlg.ModalResult(), mrNone) << "the dialog closed";
                  EXPECT_EQ(dlg.pcOptions->ActivePage(), dlg.eUndo->Parent()) << "the box's page is not shown";
                  dlg.eUndo->SelectAll();
                  // 20 lies between 1 and 32, so the same dialog now closes with OK. The refused
                  // attempt leaves nothing behind, and 20 is the number stored.
                  d.Type(dlg.eUndo, u"20");
                  d.Click(dlg.bOK);
              }),
              mrOk);
    EXPECT_EQ(options.UndoStackSize, 20);
}

// A page named by a command's caption shows the name without the command's access mark.
TEST_F(OptionsTest, PageNamesLeaveOutAccessMarks) {
    // Takes the place of the table from SetUp. The "&" marks the access key in a caption; the tree
    // would show it as a character if it were not removed.
    OpenTalkTable({{195, "Options"}, {10431, "&Language"}, {7370, "&Sound"}}, 1);
    Run([](TdlgOptions& dlg, Driver& d) {
        EXPECT_EQ(NodeOf(dlg, 5)->Text(), u"Sound");
        EXPECT_EQ(NodeOf(dlg, 6)->Text(), u"Language");
        d.Click(dlg.bCancel);
    });
}

// The Language page's heading is shown whole, on a line of its own; the bias bar's ends stand
// level, and its scale has its middle mark in the middle, not bunched with the last at the right
// end.
TEST_F(OptionsTest, TheLanguageHeadingAndTheBiasScaleAreLaidOutWhole) {
    OpenTalkTable({{195, "Options"}, {10431, "Language"}, {7370, "Sound"}, {67618, "2D/3D bias:"}, {67644, "2D"},
                   {67645, "3D"}, {84313, "Use the language of the talk table:"},
                   {84314, "Language in which localized texts are edited:"}, {84315, "Use this language:"}},
                  1);
    Run([](TdlgOptions& dlg, Driver& d) {
        d.SelectNode(NodeOf(dlg, 6));
        TLabel* heading = dlg.lLanguageEditing;
        // The label must be at least as wide as its text needs, and it must end above the first
        // radio button.
        EXPECT_GE(heading->Width(), heading->NaturalSize(0).cx) << "the heading is cut off";
        EXPECT_LE(heading->Top() + heading->Height(), dlg.rbLanguageDefault->Top()) << "the heading shares its line";
        d.SelectNode(NodeOf(dlg, 5));
        // Screen coordinates allow the labels to be compared whichever parent each one has; Top
        // alone counts from the parent.
        EXPECT_EQ(dlg.l3D->ClientToScreen({0, 0}).Y, dlg.l2D->ClientToScreen({0, 0}).Y) << "3D stands above 2D";
        const auto left = [](TControl* c) { return c->ClientToScreen({0, 0}).X; };
        // The scale runs from the left edge of the first mark to the right edge of the last, and
        // the middle mark is measured at its centre. It may be off by a twentieth of the length,
        // which is 10 pixels on a scale of 200.
        const int from = left(dlg.lBiasMin), to = left(dlg.lBiasMax) + dlg.lBiasMax->Width();
        const int middle = left(dlg.lBiasMid) + dlg.lBiasMid->Width() / 2;
        EXPECT_LE(std::abs(middle - (from + to) / 2), (to - from) / 20)
            << "the middle mark stands at " << middle << " on a scale from " << from << " to " << to;
        EXPECT_GT(to - from, dlg.tb2D3DBias->Width() / 2) << "the scale is not under the bar";
        d.Click(dlg.bCancel);
    });
}

// Every page as the designer sees it: nothing cut off, no two controls on one another.
TEST_F(OptionsTest, EveryPageIsLaidOutCleanly) {
    OpenTalkTable({{195, "Options"}, {7370, "Sound"}, {7884, "Play area ambient sound"}, {7885, "Play area music"},
                   {7886, "Play placed sounds"}, {63813, "Ambient music volume:"}, {67618, "2D/3D bias:"},
                   {67644, "2D"}, {67645, "3D"}, {68709, "Show the listener position"}},
                  1);
    Run([](TdlgOptions& dlg, Driver& d) {
        // A page has to be selected before it can be checked as the user sees it. A fault is added
        // without ending the loop, so one run reports the faults of all pages, each under its
        // page's name.
        for (TTreeNode* n = dlg.tvOptions->Items().GetFirstNode(); n; n = n->getNextSibling()) {
            d.SelectNode(n);
            for (const std::string& fault : plat::ui::LayoutFaults(dlg))
                ADD_FAILURE() << plat::rtl::ToAnsi(n->Text()) << ": " << fault;
        }
        d.Click(dlg.bCancel);
    });
}

TEST_F(OptionsTest, OpenersLockOrKeepPagesAndStillStoreEverything) {
    SetAwayFromDefaults(options);
    const std::vector<std::string> before = Shown(options);
    // The script editor: its page alone.
    Run(
        [](TdlgOptions& dlg, Driver& d) {
            EXPECT_FALSE(dlg.tvOptions->Enabled());
            // With locking, the other sheets are disabled as well as the tree. OK must still store
            // what their disabled controls hold, which the compare after this run checks.
            for (int page = 0; page < TdlgOptions::kPageCount; ++page)
                EXPECT_EQ(dlg.Sheet(page)->Enabled(), page == 2) << page;
            EXPECT_EQ(dlg.pcOptions->ActivePage(), dlg.tsScriptEditor);
            d.Screenshot(&dlg, "script editor");
            d.Click(dlg.bOK);
        },
        [](TdlgOptions& dlg) { dlg.ShowOnlyPage(2, true); });
    EXPECT_EQ(Shown(options), before);
    // The conversation editor: its two pages, the first selected.
    const std::vector<int> keep = {3, 4};
    // The second round takes spell checking away, so of the two pages asked for only page 3
    // remains. The choice of pages must never bring back one that is unavailable.
    for (bool spelling : {true, false}) {
        options.SpellCheckAvailable = spelling;
        Run(
            [&](TdlgOptions& dlg, Driver& d) {
                EXPECT_EQ(Pages(dlg), spelling ? keep : std::vector<int>{3});
                EXPECT_TRUE(dlg.tvOptions->Enabled());
                ASSERT_NE(dlg.tvOptions->Selected(), nullptr);
                EXPECT_EQ(dlg.tvOptions->Selected(), dlg.tvOptions->Items().GetFirstNode());
                EXPECT_EQ(dlg.pcOptions->ActivePage(), dlg.tsConvEditor);
                d.Click(dlg.bOK);
            },
            [&](TdlgOptions& dlg) {
                // The list narrows the tree to its pages, and the null that follows leaves that
                // choice as it is. Page 3 is then opened without locking, so the tree stays usable
                // for moving between the pages that were kept.
                dlg.KeepPages(&keep);
                dlg.KeepPages(nullptr);
                dlg.ShowOnlyPage(3, false);
            });
    }
    // The round without spell checking does not disturb this compare: availability is not among
    // the shown settings, and EnableSpellCheck was off from the start.
    EXPECT_EQ(Shown(options), before);
}

TEST_F(OptionsTest, WithoutSpellCheckingTheSettingGoesOffEvenOnCancel) {
    options.SpellCheckAvailable = false;
    // Switched on although spelling is unavailable, so the check at the end can see it go off. The
    // change does not wait for OK: it reaches the settings even though the dialog is cancelled.
    options.EnableSpellCheck = true;
    EXPECT_EQ(Run([](TdlgOptions& dlg, Driver& d) {
                  EXPECT_EQ(Pages(dlg), (std::vector<int>{0, 1, 2, 3, 5, 6}));
                  EXPECT_FALSE(dlg.xbEnableSpellCheck->Checked());
                  EXPECT_FALSE(dlg.xbEnableSpellCheck->Enabled());
                  EXPECT_FALSE(dlg.gbConvSpellCheck->Enabled());
                  d.Click(dlg.bCancel);
              }),
              mrCancel);
    EXPECT_FALSE(options.EnableSpellCheck);
}

// Where spelling is unavailable the tree has no Spell Check page, and the dialog opens on the
// first page it lists, chosen there, not on the greyed page it starts on.
TEST_F(OptionsTest, WithoutSpellCheckingItOpensOnAPageTheTreeShows) {
    options.SpellCheckAvailable = false;
    Run([](TdlgOptions& dlg, Driver& d) {
        EXPECT_EQ(dlg.pcOptions->ActivePage(), dlg.tsGeneral);
        ASSERT_NE(dlg.tvOptions->Selected(), nullptr);
        EXPECT_EQ(dlg.tvOptions->Selected()->Text(), u"General");
        d.Click(dlg.bCancel);
    });
}

TEST_F(OptionsTest, EnablingRules) {
    // The control is named by a function because the table is built before there is a dialog to
    // take a pointer from.
    struct Check { std::function<TControl*(TdlgOptions&)> control; bool enabled; };
    // A case prepares the settings, opens the dialog on the given page, plays an optional action
    // and then checks the controls. Without an action it checks the state that filling alone
    // produces.
    struct Case {
        const char* name;
        std::function<void(TKRTOptions&)> set;
        int page;
        std::function<void(TdlgOptions&, Driver&)> act;
        std::vector<Check> checks;
    };
    // Turns a pointer to a dialog member into a function that fetches that member. Being generic,
    // it accepts check boxes, panels, edits and labels alike and returns each as a TControl.
    auto ctl = [](auto member) { return [member](TdlgOptions& d) -> TControl* { return d.*member; }; };
    // The spell checking switches are layered: the master box governs the page, and each automatic
    // box governs boxes of its own group. After a click on the localized one, its spelling and
    // on-enter boxes are enabled while the on-enter box for conversations stays disabled. Some
    // rules also run on filling, as for the markers and the texture pack, but the backup rule
    // waits for a click: with backups off, the interval box is still enabled when the dialog
    // opens.
    const Case cases[] = {
        {"master off", [](TKRTOptions& o) { o.EnableSpellCheck = true; o.AutoSpellCheckConv = true; }, 4,
         [](TdlgOptions& dlg, Driver& d) { d.Click(dlg.xbEnableSpellCheck); },
         {{ctl(&TdlgOptions::gbConvSpellCheck), false}, {ctl(&TdlgOptions::xbInteractiveCheckOnEnterConvEdit), false},
          {ctl(&TdlgOptions::pTextColorSpellingError), false}, {ctl(&TdlgOptions::rbSpellCheckKeepTempLex), false}}},
        {"master on, automatic checks off", [](TKRTOptions& o) { o.EnableSpellCheck = true; }, 4, nullptr,
         {{ctl(&TdlgOptions::xbAutoSpellCheckLocEdit), true}, {ctl(&TdlgOptions::xbCheckSpellingLocEdit), false},
          {ctl(&TdlgOptions::xbInteractiveCheckOnExitConvEdit), false}}},
        {"localized automatic check on", [](TKRTOptions& o) { o.EnableSpellCheck = true; }, 4,
         [](TdlgOptions& dlg, Driver& d) { d.Click(dlg.xbAutoSpellCheckLocEdit); },
         {{ctl(&TdlgOptions::xbCheckSpellingLocEdit), true}, {ctl(&TdlgOptions::xbInteractiveCheckOnEnterLocEdit), true},
          {ctl(&TdlgOptions::xbInteractiveCheckOnEnterConvEdit), false}}},
        {"conversation automatic check on", [](TKRTOptions& o) { o.EnableSpellCheck = true; }, 4,
         [](TdlgOptions& dlg, Driver& d) { d.Click(dlg.xbAutoSpellCheckConvEdit); },
         // The conversation spelling box follows the master switch alone.
         {{ctl(&TdlgOptions::xbInteractiveCheckOnEnterConvEdit), true}, {ctl(&TdlgOptions::xbCheckSpellingConvEdit), true},
          {ctl(&TdlgOptions::xbCheckSpellingLocEdit), false}}},
        {"markers off on filling", [](TKRTOptions& o) { o.ShowSpawnpointMarkers = false; }, 1, nullptr,
         {{ctl(&TdlgOptions::eAreaSpawnpointMarkerHeight), false}, {ctl(&TdlgOptions::lMarkerWidth), false}}},
        {"door box follows the marker box", [](TKRTOptions& o) { o.ShowSpawnpointMarkers = true; }, 1,
         [](TdlgOptions& dlg, Driver& d) {
             // Setting the state runs no click rule, so the height and width boxes are still
             // enabled at this point. The click on the door box applies the rule again from the
             // marker box's state, and it is this that disables them.
             dlg.xbAreaShowSpawnpointMarkers->SetState(cbUnchecked);  // silently, as code may
             d.Click(dlg.xbAreaShowDoorOrientation);
         },
         {{ctl(&TdlgOptions::eAreaSpawnpointMarkerWidth), false}, {ctl(&TdlgOptions::udMarkerHeight), false}}},
        {"marker box on", [](TKRTOptions& o) { o.ShowSpawnpointMarkers = false; }, 1,
         [](TdlgOptions& dlg, Driver& d) { d.Click(dlg.xbAreaShowSpawnpointMarkers); },
         {{ctl(&TdlgOptions::eAreaSpawnpointMarkerHeight), true}, {ctl(&TdlgOptions::lMarkerHeight), true}}},
        {"backup box only on click", [](TKRTOptions& o) { o.AutoBackup = false; }, 3, nullptr,
         {{ctl(&TdlgOptions::eAutoBackup), true}}},
        {"backup box clicked off", [](TKRTOptions& o) { o.AutoBackup = true; }, 3,
         [](TdlgOptions& dlg, Driver& d) { d.Click(dlg.xbAutoBackup); },
         {{ctl(&TdlgOptions::eAutoBackup), false}, {ctl(&TdlgOptions::udAutoBackup), false}}},
        {"game texture pack", [](TKRTOptions& o) { o.UseGameTexturePack = true; }, 1, nullptr,
         {{ctl(&TdlgOptions::cbTexturePack), false}, {ctl(&TdlgOptions::lTexturePack), false}}},
        {"own texture pack", [](TKRTOptions& o) { o.UseGameTexturePack = true; }, 1,
         [](TdlgOptions& dlg, Driver& d) { d.Click(dlg.xbUseGameTexturePack); },
         {{ctl(&TdlgOptions::cbTexturePack), true}}},
        {"default language", [](TKRTOptions& o) { o.UseDefault = true; }, 6, nullptr,
         {{ctl(&TdlgOptions::stLanguageDefault), true}, {ctl(&TdlgOptions::lbLanguages), false}}},
        {"chosen language", [](TKRTOptions& o) { o.UseDefault = true; }, 6,
         [](TdlgOptions& dlg, Driver& d) { d.Click(dlg.rbLanguageUseSpecified); },
         {{ctl(&TdlgOptions::stLanguageDefault), false}, {ctl(&TdlgOptions::lbLanguages), true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.~TKRTOptions();
        new (&options) TKRTOptions();
        options.SpellCheckAvailable = true;
        c.set(options);
        Run(
            [&](TdlgOptions& dlg, Driver& d) {
                // The action comes first and the dialog is still open during the checks, so they
                // see the state the action led to.
                if (c.act) c.act(dlg, d);
                for (const Check& check : c.checks) EXPECT_EQ(check.control(dlg)->Enabled(), check.enabled);
                d.Click(dlg.bCancel);
            },
            [&](TdlgOptions& dlg) { dlg.ShowOnlyPage(c.page, false); });
    }
}

TEST_F(OptionsTest, ColourPickersKeepCustomColoursEvenWhenCancelled) {
    // Starts from an empty list, so what it holds at the end can only come from the dialogs below.
    options.CustomColors->Clear();
    options.BackgroundColor = 0x111111;
    options.NPCTextColor = 0x222222;
    options.TextColorSpellingError = 0x333333;
    // Remembered instead of written out, so the check after Cancel holds whatever the default
    // colour is.
    const TColor keyword = options.ColorKeyword;
    EXPECT_EQ(Run([](TdlgOptions& dlg, Driver& d) {
                  // The answers are used up in order, one for each colour dialog that opens:
                  // background, conversation text, spelling error and keyword. The texts after a
                  // colour are the custom colours that dialog hands back.
                  ModalScript script;
                  script.Color(0x00ABCDEF, {u"ColorA=ABCDEF"});
                  script.Color(0x00445566, {u"ColorA=445566", u"ColorB=111111"});
                  script.Color(0x00778899);
                  script.Color(0x00C000C0, {u"ColorA=C000C0"});
                  d.SelectNode(NodeOf(dlg, 1));
                  d.Click(dlg.pBackgroundColor);
                  EXPECT_EQ(dlg.pBackgroundColor->Color(), 0x00ABCDEF);
                  d.SelectNode(NodeOf(dlg, 3));
                  d.Click(dlg.lNPCTextColor);  // the label opens it too
                  EXPECT_EQ(dlg.pNPCTextColor->Color(), 0x00445566);
                  EXPECT_EQ(dlg.lNPCTextColor->Font().Color(), 0x00445566);
                  d.SelectNode(NodeOf(dlg, 4));
                  // If this click did open a dialog, it would use up the answer meant for the
                  // swatch, and the swatch would then show the keyword's colour in the check
                  // below.
                  d.Click(dlg.lSpellingErrorColor);  // wired to the text-colour handler: nothing
                  d.Click(dlg.pTextColorSpellingError);
                  EXPECT_EQ(dlg.pTextColorSpellingError->Color(), 0x00778899);
                  d.SelectNode(NodeOf(dlg, 2));
                  // Entry 7 of the frame's list is the keyword colour, as the preview shows after
                  // the change.
                  d.Select(dlg.fraScriptEditorColor->lbColors, 7);
                  d.Click(dlg.fraScriptEditorColor->bChangeColor);
                  EXPECT_EQ(dlg.fraScriptEditorColor->Preview()->ColorKeyword, 0x00C000C0);
                  d.Click(dlg.bCancel);
              }),
              mrCancel);
    // Cancel throws away the colours picked for the controls, so the settings still have their old
    // values. The custom colours are different: they are written when a colour dialog is confirmed
    // and do not depend on how the Options dialog ends.
    EXPECT_EQ(options.BackgroundColor, 0x111111);
    EXPECT_EQ(options.NPCTextColor, 0x222222);
    EXPECT_EQ(options.TextColorSpellingError, 0x333333);
    EXPECT_EQ(options.ColorKeyword, keyword);
    // The list is replaced and not merged: the second dialog left two entries, but after the last
    // one there is a single entry.
    ASSERT_EQ(options.CustomColors->Count(), 1);  // the last confirmed dialog's
    EXPECT_EQ((*options.CustomColors)[0], u"ColorA=C000C0");

    // The same change confirmed with OK does arrive in the settings, so the unchanged keyword
    // above was due to Cancel.
    Run([](TdlgOptions& dlg, Driver& d) {
        ModalScript script;
        script.Color(0x00010101);
        d.SelectNode(NodeOf(dlg, 2));
        d.Select(dlg.fraScriptEditorColor->lbColors, 7);
        d.Click(dlg.fraScriptEditorColor->bChangeColor);
        d.Click(dlg.bOK);
    });
    EXPECT_EQ(options.ColorKeyword, 0x00010101);
}

// Every colour swatch is a Tab stop of its page, and Space on it opens the colour dialog as a
// click does (Return stays the dialog's OK).
TEST_F(OptionsTest, ColourSwatchesAreReachedAndOpenedFromTheKeyboard) {
    Run([](TdlgOptions& dlg, Driver& d) {
        const std::pair<int, TPanel*> cases[] = {{1, dlg.pBackgroundColor}, {3, dlg.pNPCTextColor},
                                                 {3, dlg.pPlrTextColor}, {4, dlg.pTextColorSpellingError}};
        for (const auto& [page, swatch] : cases) {
            SCOPED_TRACE(swatch->Name());
            d.SelectNode(NodeOf(dlg, page));
            d.Focus(dlg.tvOptions);
            // Tab is sent to whichever control has the focus at the moment, starting from the
            // tree. The limit of 40 ends the walk if the swatch is not in the Tab order, since the
            // focus would otherwise go round for ever.
            for (int i = 0; i < 40 && !swatch->Focused() && dlg.ActiveControl(); ++i)
                d.Key(dlg.ActiveControl(), VK_TAB);
            ASSERT_TRUE(swatch->Focused()) << "Tab never reached the swatch";
            // Each swatch gets a script with a single answer. Checking that it was used proves
            // that Space opened the dialog, and did so for this swatch.
            ModalScript script;
            script.Color(0x00102030);
            d.Key(swatch, VK_SPACE);
            EXPECT_EQ(swatch->Color(), 0x00102030);
            script.VerifyAllUsed();
        }
        d.Click(dlg.bCancel);
    });
}

TEST_F(OptionsTest, FontAndTemplateFolderPickers) {
    options.FontName = "Courier New";
    options.FontSize = 10;
    options.Templates = "C:\\old\\";
    Run([](TdlgOptions& dlg, Driver& d) {
        // The answers are played in order: a font chosen, the font dialog cancelled, the folder
        // dialog cancelled, a folder chosen. An empty optional stands for Cancel, after which the
        // boxes must keep their text.
        ModalScript script;
        script.Font(ModalScript::FontChoice{u"Liberation Mono", 14});
        script.Font(std::nullopt);
        script.Folder(Match::Exact(u"Choose the templates folder"), std::nullopt);
        script.Folder(Match::Exact(u"Choose the templates folder"), std::string("C:\\Work\\Templates"));
        d.SelectNode(NodeOf(dlg, 2));
        d.Click(dlg.bScriptFont);
        EXPECT_EQ(dlg.eScriptFontName->Text(), u"Liberation Mono");
        EXPECT_EQ(dlg.eScriptFontSize->Text(), u"14");
        // The preview takes on the chosen size at once, without waiting for OK.
        EXPECT_EQ(dlg.fraScriptEditorColor->Preview()->FontPointSize(), 14);
        d.Click(dlg.bScriptFont);  // cancelled: the boxes stay
        EXPECT_EQ(dlg.eScriptFontName->Text(), u"Liberation Mono");
        d.Click(dlg.bScriptTemplateDir);
        EXPECT_EQ(dlg.eScriptTemplateDir->Text(), u"C:\\old\\");
        d.Click(dlg.bScriptTemplateDir);
        // Compared without regard to case, because the picked folder may come back with its
        // letters in another case; the stored path is compared in the same way below.
        EXPECT_TRUE(plat::rtl::SameText(dlg.eScriptTemplateDir->Text(), u"C:\\Work\\Templates"));
        // The two cancelled dialogs are logged as well, which makes four. The first entry shows
        // that the font dialog opened on the current font and size and not on a default.
        ASSERT_EQ(script.Log().size(), 4u);
        EXPECT_EQ(script.Log()[0].text, u"Courier New 10");
        d.Click(dlg.bOK);
    });
    EXPECT_EQ(options.FontName, "Liberation Mono");
    EXPECT_EQ(options.FontSize, 14);
    EXPECT_TRUE(plat::sys::SameText(options.Templates, "C:\\Work\\Templates"));
}

// The templates folder reads as the file system has it and goes back in the program's form;
// an untouched box keeps the stored text whatever form it had.
TEST_F(OptionsTest, TheTemplatesFolderShowsTheHostPath) {
    // `stored` is the setting before the dialog, `shown` the text expected in the box, `typed`
    // what the user enters, if anything, and `kept` the setting after OK.
    struct Case {
        std::string stored;
        std::u16string shown;
        std::optional<std::u16string> typed;
        std::string kept;
    };
    // Drive Z: stands for the root of the host's file system, so Z:\tmp\kr templates is shown as
    // /tmp/kr templates, and a typed /srv/kr/scripts is stored as Z:\srv\kr\scripts. A bare name
    // without a drive reads the same in both forms and is not converted.
    const Case cases[] = {
        {"Z:\\tmp\\kr templates", u"/tmp/kr templates", std::nullopt, "Z:\\tmp\\kr templates"},
        {"Z:\\tmp\\kr templates", u"/tmp/kr templates", u"/srv/kr/scripts", "Z:\\srv\\kr\\scripts"},
        {"scripttemplates", u"scripttemplates", std::nullopt, "scripttemplates"},
        {"scripttemplates", u"scripttemplates", u"mytemplates", "mytemplates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        options.Templates = c.stored;
        Run([&](TdlgOptions& dlg, Driver& d) {
            EXPECT_EQ(dlg.eScriptTemplateDir->Text(), c.shown);
            // Without typed text the box is never entered, so these cases show that OK alone does
            // not rewrite the stored form.
            if (c.typed) {
                d.SelectNode(NodeOf(dlg, 2));
                d.Focus(dlg.eScriptTemplateDir);
                dlg.eScriptTemplateDir->SelectAll();
                d.Type(dlg.eScriptTemplateDir, *c.typed);
            }
            d.Click(dlg.bOK);
        });
        EXPECT_EQ(options.Templates, c.kept);
    }
}

// The marker boxes go from 1 to 50 and correct a number themselves, as soon as the box is left or
// Enter is pressed. This is unlike the undo box, which keeps what was typed until OK refuses it.
TEST_F(OptionsTest, MarkerBoxesClampOnLeavingAndOnEnter) {
    options.SpawnpointMarkerHeight = 12;
    options.SpawnpointMarkerWidth = 4;
    Run([](TdlgOptions& dlg, Driver& d) {
        d.SelectNode(NodeOf(dlg, 1));
        d.Focus(dlg.eAreaSpawnpointMarkerHeight);
        dlg.eAreaSpawnpointMarkerHeight->SelectAll();
        d.Type(dlg.eAreaSpawnpointMarkerHeight, u"75");
        // Moving the focus elsewhere is what makes the box correct itself: 75 becomes 50.
        d.Focus(dlg.eUndo);
        EXPECT_EQ(dlg.eAreaSpawnpointMarkerHeight->Text(), u"50");
        d.Focus(dlg.eAreaSpawnpointMarkerWidth);
        dlg.eAreaSpawnpointMarkerWidth->SelectAll();
        d.Type(dlg.eAreaSpawnpointMarkerWidth, u"0");
        // The box uses Enter to correct the 0 to 1. If the key went on to the dialog, it would
        // press OK and close it.
        d.Key(dlg.eAreaSpawnpointMarkerWidth, VK_RETURN);
        EXPECT_EQ(dlg.eAreaSpawnpointMarkerWidth->Text(), u"1");
        EXPECT_EQ(dlg.ModalResult(), mrNone);  // Enter did not close the dialog
        d.Click(dlg.bOK);
    });
    // The settings receive the corrected numbers, not the 75 and 0 that were typed.
    EXPECT_EQ(options.SpawnpointMarkerHeight, 50);
    EXPECT_EQ(options.SpawnpointMarkerWidth, 1);
}

}  // namespace
