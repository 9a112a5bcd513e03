// The module dialog: the two module folders, the campaign chapters offered by
// the player's codewords, and every refusal of OK in both modes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "frame/dlgmoduleselect.h"
#include "services/localize.h"
#include "services/windowtitle.h"
#include "modulefixture.h"
#include "plat/rtl/sysutils.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Drives the module dialog through its own controls and checks what it lists, returns, asks and
// refuses. Each test starts the main window with StartFrame and then calls Run, which scripts the
// dialog, executes it and hands back the answer with the path. The callback works while Execute is
// still running, so checks on controls stand inside it and checks on the answer follow Run. Tests
// with a case table show a new dialog for each case, while the folders on disk are shared by the
// cases of one test.
std::vector<std::string> Items(const plat::rtl::TStrings& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(plat::rtl::ToAnsi(list[i]));
    return items;
}

class ModuleSelectTest : public krtest::ModuleFrameTest {
protected:
    // Replaces the whole file, so no codeword of an earlier case survives. The temporary stream
    // closes at the end of the statement, which puts the text on disk before a dialog reads it.
    void WritePlayer(const std::string& text) { std::ofstream(user + "/krvplayer.ini", std::ios::binary) << text; }
    std::string Campaign(const std::string& file) const { return install + "/data/krm/" + file; }

    // Shows the dialog with `act` run inside it; the boxes it raises are the script's next entries.
    int Run(bool save, const std::function<void(ModalScript&)>& boxes,
            const std::function<void(TdlgModuleSelect&, Driver&)>& act, CExoString* result = nullptr) {
        ModalScript script;
        script.Form("TdlgModuleSelect", Match::Any(), [&](TForm& form, Driver& d) {
            act(static_cast<TdlgModuleSelect&>(form), d);
        });
        // Queued after the form's own entry, because the boxes come up while the dialog is already
        // showing.
        boxes(script);
        auto* dialog = new TdlgModuleSelect(frame);
        dialog->SetSaveMode(save);
        const int answer = dialog->Execute() ? mrOk : mrCancel;
        // Read before Free destroys the dialog, and after a Cancel too: the refusal cases rely on
        // the path then being overwritten with an empty one.
        if (result) *result = save ? dialog->GetFileName() : dialog->GetChosenPath();
        dialog->Free();
        return answer;
    }
};

TEST_F(ModuleSelectTest, ListsBothFoldersAndOpensTheUsersCopyFirst) {
    StartFrame();
    CExoString chosen;
    const int result = Run(false, [](ModalScript&) {}, [&](TdlgModuleSelect& d, Driver& driver) {
        const std::vector<std::string> names = Items(d.lbModules->Items());
        // The installed game's copy of a name the user's folder holds too says where it comes from.
        EXPECT_EQ(std::count(names.begin(), names.end(), "kr_crossing"), 1);
        EXPECT_EQ(std::count(names.begin(), names.end(), "kr_crossing (installed game)"), 1);
        EXPECT_EQ(std::count(names.begin(), names.end(), "kr_sample"), 1);
        EXPECT_EQ(std::count(names.begin(), names.end(), "kr_buildcheck"), 1);
        EXPECT_EQ(std::count(names.begin(), names.end(), "kr_share"), 1);
        EXPECT_EQ(std::count(names.begin(), names.end(), "kr_spelling"), 1);
        EXPECT_EQ(std::count(names.begin(), names.end(), "kr_haks"), 1);
        // The six plain names and the one marked line make seven, so the total shows that nothing
        // else is listed.
        EXPECT_EQ(names.size(), 7u);
        EXPECT_TRUE(d.rbNormal->Checked());
        EXPECT_TRUE(d.pModuleType->Visible());  // the player has reached a chapter
        EXPECT_EQ(d.Caption(), WindowTitle(Tlk(67307)));  // the Open command, not the OK button
        // Typed in capitals while the file is kr_crossing.mod: the match ignores case, and the
        // path returned keeps the file's spelling. With two copies to choose from, a typed name
        // means the user's.
        d.eModuleName->SetText(u"KR_CROSSING");
        driver.Click(d.bOK);
    }, &chosen);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(std::string(chosen.Text()), Win(UserModule("kr_crossing.mod")));
}

// Of two modules of one name, the line clicked is the one opened.
TEST_F(ModuleSelectTest, TheClickedCopyOfANameInBothFoldersOpens) {
    StartFrame();
    struct Case {
        const char* line;
        std::string opened;
    };
    const Case cases[] = {
        {"kr_crossing (installed game)", Win(InstalledModule("kr_crossing.mod"))},
        {"kr_crossing", Win(UserModule("kr_crossing.mod"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CExoString chosen;
        const int result = Run(false, [](ModalScript&) {}, [&](TdlgModuleSelect& d, Driver& driver) {
            const int line = d.lbModules->Items().IndexOf(plat::rtl::ToUString(c.line));
            ASSERT_GE(line, 0);
            driver.ClickItem(d.lbModules, line);
            // Both lines leave the same bare name in the box, so the text can't tell the copies
            // apart. The path checked after Run shows that the dialog goes by the line clicked.
            EXPECT_EQ(d.eModuleName->Text(), u"kr_crossing");
            driver.Click(d.bOK);
        }, &chosen);
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(std::string(chosen.Text()), c.opened);
    }
}

TEST_F(ModuleSelectTest, OffersTheChaptersUpToTheExactCodeword) {
    // Gives the expansion codeword a chapter file to find. The test compares names and paths only,
    // so a copy of another campaign file will do.
    std::filesystem::copy_file(Campaign("Prelude.krm"), Campaign("XP1-Interlude.krm"));
    StartFrame();
    struct Case {
        const char* name;
        std::string player;
        // Expected names in list order. A codeword brings the earlier chapters along, less those
        // without a file: Harbourmoss gives Prelude and Chapter1, and Emberwick gives the same two
        // because the third chapter's file is missing. Chapters of the expansion follow those of
        // the main campaign.
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {"third chapter, its file missing", "[Game Options]\nCODEWORD=Emberwick\n", {"Prelude", "Chapter1"}},
        {"first chapter", "[Game Options]\nCODEWORD=Lanternfall\n", {"Prelude"}},
        {"other case", "[Game Options]\nCODEWORD=emberwick\n", {}},
        {"no file", "", {}},
        {"overlong value", "[Game Options]\nCODEWORD=" + std::string(20000, 'E') + "\n", {}},
        {"first expansion, the first chapter missing", "[Game Options]\nCODEWORD XP1=Saltmarsh\n", {"XP1-Interlude"}},
        {"both", "[Game Options]\nCODEWORD=Harbourmoss\nCODEWORD XP1=Saltmarsh\n",
         {"Prelude", "Chapter1", "XP1-Interlude"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text stands for no file at all, not for an empty file. The file left by the
        // case before has to go; removing one that is absent is no error.
        if (c.player.empty())
            fs::remove(user + "/krvplayer.ini");
        else
            WritePlayer(c.player);
        CExoString chosen;
        Run(false, [](ModalScript&) {}, [&](TdlgModuleSelect& d, Driver& driver) {
            EXPECT_EQ(Items(*d.CampaignNames), c.offered);
            EXPECT_EQ(d.pModuleType->Visible(), !c.offered.empty());
            // Compares two truths, so it checks both layouts: with chapters the list starts below
            // the panel's lower edge, without them it must not.
            EXPECT_EQ(d.lbModules->Top() > d.pModuleType->Top() + d.pModuleType->Height(), !c.offered.empty());
            if (c.offered.empty()) {
                driver.Click(d.bCancel);
                return;
            }
            // The same list box now shows the chapters instead of the modules.
            driver.Click(d.rbOfficial);
            EXPECT_EQ(Items(d.lbModules->Items()), c.offered);
            driver.Select(d.lbModules, 0);
            // Takes the place of OK: no button is clicked in this branch, yet the dialog closes
            // with the selected chapter's path.
            driver.DoubleClick(d.lbModules);
        }, &chosen);
        if (!c.offered.empty()) {
            EXPECT_EQ(std::string(chosen.Text()), Win(Campaign(c.offered[0] + ".krm")));
        }
    }
}

TEST_F(ModuleSelectTest, OpenModeRefusals) {
    StartFrame();
    struct Case {
        const char* name;
        const char16_t* typed;
        // Messages expected after OK, in order. None means that OK is refused silently, as for the
        // empty name.
        std::vector<Match> boxes;
    };
    // The form of the name is judged before the list is searched: kr_sample.mod gets the message
    // on bad names although kr_sample is listed, while the well-formed kr_elsewhere gets the one
    // for a module not found.
    const Case cases[] = {
        {"empty name", u"", {}},
        {"with its extension", u"kr_sample.mod", {Match::Exact(Tlk(2843))}},
        {"with a separator", u"..\\kr_sample", {Match::Exact(Tlk(2843))}},
        {"with a colon", u"c:kr_sample", {Match::Exact(Tlk(2843))}},
        {"not listed", u"kr_elsewhere", {Match::Exact(Tlk(67405))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts non-empty, so the check for an empty path after Run can't pass merely because
        // nothing was written.
        CExoString chosen("x");
        const int result = Run(false, [&](ModalScript& script) {
            for (const Match& box : c.boxes) script.Box(box, Match::Any(), IDOK, MB_OK | MB_ICONWARNING);
        }, [&](TdlgModuleSelect& d, Driver& driver) {
            d.eModuleName->SetText(c.typed);
            driver.Click(d.bOK);
            // A refused OK leaves the dialog open, so Cancel has to end it or Execute would not
            // return.
            EXPECT_FALSE(d.ModalFinished());
            driver.Click(d.bCancel);
        }, &chosen);
        EXPECT_EQ(result, mrCancel);
        EXPECT_TRUE(chosen.IsEmpty());
    }
}

TEST_F(ModuleSelectTest, SaveModeRefusalsAndQuestions) {
    // Puts a chapter file in the campaign folder that the player's codeword does not offer. Saving
    // under its name raises a question, where an offered chapter's name is refused outright.
    std::filesystem::copy_file(Campaign("Prelude.krm"), Campaign("Chapter4.krm"));
    StartFrame();
    struct Case {
        const char* name;
        const char16_t* typed;
        // Each expected message with the button that answers it.
        std::vector<std::pair<Match, int>> boxes;
        bool accepted;
    };
    // KR_CROSSING lies in the user's folder too, yet the refusal for an installed module comes up
    // and no overwrite question does. That check therefore goes first, and it ignores case.
    const Case cases[] = {
        {"offered chapter", u"Prelude", {{Match::Contains(u"Prelude is the name of a module"), IDOK}}, false},
        {"installed module", u"KR_CROSSING", {{Match::Contains(u"KR_CROSSING is the name of a module"), IDOK}}, false},
        {"chapter file not offered, No", u"Chapter4", {{Match::Contains(u"chapter named Chapter4"), IDNO}}, false},
        {"chapter file not offered, Yes", u"Chapter4", {{Match::Contains(u"chapter named Chapter4"), IDYES}}, true},
        {"listed, do not overwrite", u"kr_sample", {{Match::Exact(u"Overwrite kr_sample?"), IDNO}}, false},
        {"listed, overwrite", u"kr_sample", {{Match::Exact(u"Overwrite kr_sample?"), IDYES}}, true},
        {"new name", u"kr_brand_new", {}, true},
        {"a dot", u"kr.new", {{Match::Exact(Tlk(2843)), IDOK}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CExoString file;
        const int result = Run(true, [&](ModalScript& script) {
            for (const auto& [box, answer] : c.boxes) script.Box(box, Match::Any(), answer);
        }, [&](TdlgModuleSelect& d, Driver& driver) {
            EXPECT_FALSE(d.pModuleType->Visible());
            EXPECT_EQ(d.Caption(), WindowTitle(Tlk(10434)));
            EXPECT_EQ(d.bOK->Caption(), Tlk(5185));
            d.eModuleName->SetText(c.typed);
            driver.Click(d.bOK);
            // An accepted name has already ended the dialog; only a refused one still needs
            // Cancel.
            if (!d.ModalFinished()) driver.Click(d.bCancel);
        }, &file);
        EXPECT_EQ(result, c.accepted ? mrOk : mrCancel);
        if (c.accepted) {
            // In save mode the dialog returns a full path in the user's module folder with .mod
            // added to the typed name, also for a name shared with a chapter such as Chapter4.
            EXPECT_EQ(std::string(file.Text()), Win(UserModule(plat::rtl::ToAnsi(c.typed) + ".mod")));
        }
    }
}

// Without the kind choice (always in save mode, in open mode without campaign chapters) the list
// starts at the top: no empty band stands above it (with the choice it starts below it, see the
// chapters' cases).
TEST_F(ModuleSelectTest, TheListTakesTheRoomOfAHiddenKindChoice) {
    StartFrame();
    // Removed after the main window has started, and still the choice is hidden in open mode: the
    // codewords are read for each dialog, not once at startup.
    fs::remove(user + "/krvplayer.ini");
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "open");
        Run(save, [](ModalScript&) {}, [&](TdlgModuleSelect& d, Driver& driver) {
            ASSERT_FALSE(d.pModuleType->Visible());
            // The hidden panel keeps its position, which serves as the mark the list has to move
            // up to. The next check makes sure that the list still ends above the name label.
            EXPECT_EQ(d.lbModules->Top(), d.pModuleType->Top());
            EXPECT_LT(d.lbModules->Top() + d.lbModules->Height(), d.lModuleName->Top());
            driver.Click(d.bCancel);
        });
    }
}

TEST_F(ModuleSelectTest, ListClickFillsTheNameBox) {
    StartFrame();
    Run(true, [](ModalScript&) {}, [](TdlgModuleSelect& d, Driver& driver) {
        // The name box takes the bare name from a full path, without folder and extension.
        d.SetFileName(CExoString("C:\\somewhere\\kr_given.mod"));
        EXPECT_EQ(d.eModuleName->Text(), u"kr_given");
        driver.ClickItem(d.lbModules, 0);
        EXPECT_EQ(d.eModuleName->Text(), d.lbModules->Items()[0]);
        driver.Click(d.bCancel);
    });
}

}  // namespace
