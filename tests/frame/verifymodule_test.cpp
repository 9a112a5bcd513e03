// The Build dialog in the running main window on the sample game: the build-check module's
// three findings with the progress dialog and its Cancel while the passes run, Cancel pressed
// in the progress dialog, the module-state line of a module without areas, and a placed
// object's line leading to the object. The Xvfb run
// (BuildDialogUnderXvfb) saves pictures of the dialog with its results and of the progress
// dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "verify/verifymodule.h"
#include "frame/dlgmodulewizard.h"
#include "frame/framaininventory.h"
#include "modulefixture.h"
#include "exobase/exoresman.h"
#include "module/area.h"
#include "module/module.h"
#include "objects/gitfile.h"
#include "objects/placedbase.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/ui/layoutfaults.h"
#include "services/dlgprogress.h"
#include "services/krtoptions.h"
#include "services/tlkstrings.h"
#include "services/windowtitle.h"
#include "support/verifylines.h"
#include "viewer/dlgareawizard.h"
#include "viewer/viewerarea.h"

namespace {

using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class BuildFrameTest : public krtest::ModuleFrameTest {
protected:
    // Every option on but the spell check, whose own test is apart.
    static void CheckEverything(TdlgVerifyModule& dialog) {
        for (int i = 0; i < kVerifyBoxCount; ++i)
            if (i != kBoxAdvanced) dialog.Box(static_cast<VerifyBox>(i))->SetChecked(true);
        dialog.xbSpellCheck->SetChecked(false);
    }
    // The dialog as the Build Module command shows it; `act` plays the designer.
    void ShowBuildDialog(const std::function<void(TdlgVerifyModule&, Driver&)>& act) {
        ModalScript script;
        script.Form("TdlgVerifyModule", Match::Any(),
                    [&](TForm& form, Driver& d) { act(static_cast<TdlgVerifyModule&>(form), d); });
        TdlgVerifyModule dialog(frame, true, frame->Module->ModuleInfo.get());
        dialog.ShowModal();
    }
    void BuildAndCancel(bool pictures) {
        ShowBuildDialog([&](TdlgVerifyModule& dialog, Driver& d) {
            CheckEverything(dialog);
            bool progressShown = false, pictured = false;
            dialog.OnPump = [&](TdlgVerifyModule& running) {
                TdlgProgress* progress = running.Progress();
                if (!progress || !progress->Visible() || !progress->bCancel->Visible()) return;
                progressShown = true;
                if (pictures && !pictured && std::string(running.Stage()) == "compile" &&
                    ToAnsi(progress->lTask->Caption()) == "bc_spare") {
                    pictured = true;
                    d.Screenshot(progress, "progress");
                }
            };
            d.Click(dialog.bVerify);
            EXPECT_TRUE(progressShown);
            EXPECT_FALSE(dialog.WasCancelled());
            const std::vector<std::string> expected = {
                std::string(FormatTlkString(62334, "bc_broken", "kss").Text()) +
                    " bc_broken.kss(4): This token cannot continue the declaration, statement or expression"
                    " {2 bc_broken 2009 -1}",
                std::string(FormatTlkString(67106, "Check Hall", GetTlkString(7241), 0, "bc_nowhere", "dlg").Text()) +
                    " {1 kr_bc_hall 2027 0}",
                std::string(FormatTlkString(61838, "bc_spare").Text()) + " {0 bc_spare 2009 -1}",
            };
            EXPECT_EQ(krtest::VerifyLines(dialog), expected);
            if (pictures) {
                d.ProcessMessages();
                d.Screenshot(&dialog, "results");
                dialog.xbAdvanced->SetChecked(true);
                d.ProcessMessages();
                d.Screenshot(&dialog, "advanced");
                dialog.xbAdvanced->SetChecked(false);
            }

            // Cancel pressed in the progress dialog while the scripts compile.
            bool pressed = false;
            dialog.OnPump = [&](TdlgVerifyModule& running) {
                if (!pressed && std::string(running.Stage()) == "compile") {
                    pressed = true;
                    d.Click(running.Progress()->bCancel);
                }
            };
            d.Click(dialog.bVerify);
            EXPECT_TRUE(pressed);
            EXPECT_TRUE(dialog.WasCancelled());
            for (const std::string& line : krtest::VerifyLines(dialog)) EXPECT_EQ(line.find("{0 "), std::string::npos) << line;
            EXPECT_TRUE(dialog.bVerify->Enabled());
            d.Click(dialog.bDone);
        });
        // The Build compiled and recalculated: the module is modified, and stays unsaved here.
        EXPECT_EQ(frame->Modified, 1);
        frame->SetModuleModified(0);
    }
};

TEST_F(BuildFrameTest, FindsTheBuildCheckModulesThreeFaultsAndCancels) {
    StartShownWithUserModule("kr_buildcheck.mod");
    BuildAndCancel(false);
}

TEST_F(BuildFrameTest, ModuleWithoutAreasGivesItsStateLine) {
    WriteModuleFile(UserModule("kr_noareas.mod"), [](TIFO&) {});
    StartShownWithUserModule("kr_noareas.mod");
    // As the module save path runs it: silently, with the built-in options.
    TdlgVerifyModule dialog(frame, false, frame->Module->ModuleInfo.get());
    dialog.Run(true);
    const std::vector<std::string> lines = krtest::VerifyLines(dialog);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], std::string(GetTlkString(67115).Text()) + " {1 Module 2014 -1}");
    EXPECT_FALSE(dialog.ResultFlag());
    // The Build wrote into the module, which the main window now marks; nothing is to be saved here.
    frame->SetModified(0);
}

// The sample's ferry crossing has the two landings its name promises, starts in the first, and
// passes the Build that runs before a save.
TEST_F(BuildFrameTest, TheCrossingModuleHasItsAreasAndPassesTheSavesBuild) {
    StartShownWithUserModule("kr_crossing.mod");
    const TIFO& info = *frame->Module->ModuleInfo;
    ASSERT_EQ(info.Areas.size(), 2u);
    EXPECT_EQ(*info.Areas[0], CResRef("kr_cr_westbank"));
    EXPECT_EQ(*info.Areas[1], CResRef("kr_cr_eastbank"));
    EXPECT_EQ(info.EntryArea, CResRef("kr_cr_westbank"));
    TdlgVerifyModule dialog(frame, false, frame->Module->ModuleInfo.get());
    dialog.Run(true);
    EXPECT_EQ(krtest::VerifyLines(dialog), std::vector<std::string>{"No problems were found. {}"});
    EXPECT_TRUE(dialog.ResultFlag());
    frame->SetModified(0);
}

TEST_F(BuildFrameTest, SampleModulesConditionIncludeAndChatScriptsGiveNoLines) {
    StartShownWithSampleModule();
    ShowBuildDialog([&](TdlgVerifyModule& dialog, Driver& d) {
        CheckEverything(dialog);
        d.Click(dialog.bVerify);
        const std::vector<std::string> lines = krtest::VerifyLines(dialog);
        EXPECT_FALSE(lines.empty());
        for (const std::string& line : lines) {
            // A condition script compiles on its second attempt, an include file counts as
            // compiled, and the chat event's script is used.
            EXPECT_EQ(line.find("visit_known.kss"), std::string::npos) << line;
            EXPECT_EQ(line.find("visit_counter.kss"), std::string::npos) << line;
            EXPECT_EQ(line.find("mod_onchat"), std::string::npos) << line;
        }
        // Neither is named by anything the unused pass counts.
        for (const char* script : {"visit_counter", "visit_known"})
            EXPECT_NE(std::find(lines.begin(), lines.end(),
                                std::string(FormatTlkString(61838, script).Text()) + " {0 " + script + " 2009 -1}"),
                      lines.end())
                << script;
        d.Click(dialog.bDone);
    });
    frame->SetModuleModified(0);
}

// The encounter kr_dep_band spawns a creature kept in the older blueprint form, which a module
// save does not pack: saved and opened again, the sample still finds it, in the game.
TEST_F(BuildFrameTest, TheSampleSavedAndOpenedAgainMissesNoCreature) {
    StartShownWithSampleModule();
    ASSERT_TRUE(frame->SaveModule());
    OpenSampleModule(UserModule("kr_sample.mod"));
    ShowBuildDialog([&](TdlgVerifyModule& dialog, Driver& d) {
        CheckEverything(dialog);
        d.Click(dialog.bVerify);
        for (const std::string& line : krtest::VerifyLines(dialog))
            EXPECT_EQ(line.find("kr_dep_oldkin"), std::string::npos) << line;
        d.Click(dialog.bDone);
    });
    frame->SetModuleModified(0);
}

// Each finding is one line, however many passes or references lead to it; a script that does
// not compile says why, with the compiler's message and its line; a Build that changes nothing
// in the module leaves it unmodified.
TEST_F(BuildFrameTest, EachFindingIsOneLineThatSaysWhy) {
    StartShownWithSampleModule();
    // The first Build compiles scripts that had no compiled file yet: that changes the module.
    const auto build = [&](const std::function<void(TdlgVerifyModule&, Driver&)>& then) {
        ShowBuildDialog([&](TdlgVerifyModule& dialog, Driver& d) {
            CheckEverything(dialog);
            dialog.xbSpellCheck->SetChecked(KRTOptions->SpellCheckAvailable);
            d.Click(dialog.bVerify);
            if (then) then(dialog, d);
            d.Click(dialog.bDone);
        });
    };
    build(nullptr);
    frame->SetModuleModified(0);
    std::vector<std::string> lines;
    build([&](TdlgVerifyModule& dialog, Driver& d) {
        lines = krtest::VerifyLines(dialog);
        EXPECT_EQ(frame->Modified, 0) << "a Build that changed nothing marked the module";
        // The script with the missing include: one double click opens the script editor, the
        // include warned about once however often the editor reads it.
        int line = -1;
        for (int i = 0; i < dialog.lbResults->Items().Count(); ++i)
            if (const VerifyReport* r = dialog.Report(i); r && r->Kind == 2 && r->Name.CompareNoCase("kr_dep_inc_b")) line = i;
        ASSERT_GE(line, 0);
        ModalScript script;
        script.Box(Match::Contains(u"kr_dep_nowhere"), Match::Any(), IDOK);
        script.Form("TdlgScriptEditor", Match::Any(), [](TForm& form, Driver&) { form.SetModalResult(mrCancel); });
        d.ClickItem(dialog.lbResults, line);
        d.DoubleClick(dialog.lbResults);
        script.VerifyAllUsed();
    });
    // The editor's compile on opening saved the script first.
    frame->SetModuleModified(0);
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i) EXPECT_NE(sorted[i - 1], sorted[i]) << "listed twice";
    // The script that includes a missing one: the compiler's reason with the file and its line.
    const std::string failed = FormatTlkString(62334, "kr_dep_inc_b", "kss").Text();
    const auto compiled = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(failed, 0) == 0; });
    ASSERT_NE(compiled, lines.end());
    EXPECT_NE(compiled->find("kr_dep_inc_b.kss("), std::string::npos) << *compiled;
}

// A script named by the module that exists only compiled, its source gone: the missing pass
// names the source it lacks.
TEST_F(BuildFrameTest, AScriptLeftOnlyCompiledIsMissingItsSource) {
    StartShownWithSampleModule();
    const std::string work = ToAnsi(plat::rtl::ToUString(frame->Module->WorkDirectory.Text()));
    ASSERT_TRUE(plat::sys::DeleteFile(work + "\\kr_door_gate.kss"));
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    std::vector<std::string> lines;
    ShowBuildDialog([&](TdlgVerifyModule& dialog, Driver& d) {
        d.Click(dialog.bVerify);
        lines = krtest::VerifyLines(dialog);
        d.Click(dialog.bDone);
    });
    const auto names = [&](const std::string& what) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
    };
    EXPECT_TRUE(names("names kr_door_gate.kss, which does not exist")) << ::testing::PrintToString(lines);
    frame->SetModuleModified(0);
}

// A module just made by the module wizard names the game's default event scripts and its area
// the preset's heartbeat script: all of them are the game's, so its Build misses none. A script
// the module information names that exists nowhere is one line, worded with single blanks.
TEST_F(BuildFrameTest, ANewModuleMissesNoDefaultScript) {
    StartFrame();
    frame->Show();
    driver.ProcessMessages();
    {
        ModalScript wizards;
        wizards.Form("TdlgModuleWizard", Match::Exact(Tlk(53160)), [](TForm& form, Driver& d) {
            auto& w = static_cast<TdlgModuleWizard&>(form);
            d.Click(w.bNext);
            d.Paste(w.eModuleName, u"kr_fresh");
            d.Click(w.bNext);
            d.Click(w.bNewArea);
            d.Click(w.bNext);
            d.Click(w.bFinish);
        });
        wizards.Form("TdlgAreaWizard", Match::Exact(WindowTitle(Tlk(7780))), [](TForm& form, Driver& d) {
            auto& w = static_cast<TdlgAreaWizard&>(form);
            for (int i = 0; i < w.lbTileSets->Items().Count(); ++i)
                if (ToAnsi(w.lbTileSets->Items()[i]) == "Sample Hills") d.ClickItem(w.lbTileSets, i);
            d.Click(w.bNext);
            d.Click(w.bNext);
            if (w.xbLaunchAreaDialog->Checked()) d.Click(w.xbLaunchAreaDialog);
            if (w.xbOpenNewArea->Checked()) d.Click(w.xbOpenNewArea);
            d.Click(w.bFinish);
        });
        driver.Choose(frame->miFileNew);
        wizards.VerifyAllUsed();
    }
    ASSERT_NE(frame->Module, nullptr);
    const auto missingLines = [](const std::vector<std::string>& lines) {
        std::vector<std::string> missing;
        for (const std::string& line : lines)
            if (line.find("{1 ") != std::string::npos) missing.push_back(line);
        return missing;
    };
    ShowBuildDialog([&](TdlgVerifyModule& dialog, Driver& d) {
        CheckEverything(dialog);
        d.Click(dialog.bVerify);
        EXPECT_EQ(missingLines(krtest::VerifyLines(dialog)), std::vector<std::string>{});
        d.Click(dialog.bDone);
    });

    TIFO& info = *frame->Module->ModuleInfo;
    for (int i = 0; i < kModuleEventCount; ++i)
        if (std::string(kModuleEventScripts[i].label) == "Mod_OnModStart") info.EventScripts[i] = CResRef("kr_nowhere");
    ShowBuildDialog([&](TdlgVerifyModule& dialog, Driver& d) {
        CheckEverything(dialog);
        d.Click(dialog.bVerify);
        EXPECT_EQ(missingLines(krtest::VerifyLines(dialog)),
                  std::vector<std::string>{"The module.ifo names kr_nowhere.kss, which does not exist. {1 module 2014 -1}"});
        d.Click(dialog.bDone);
    });
    for (TfrmViewerArea* open : frame->OpenViewers()) open->AreaModified = false;
    frame->SetModuleModified(0);
}

// A line about a placed object leads to it: its area opens, the object is selected and its
// property dialog is shown.
TEST_F(BuildFrameTest, ALineOfAPlacedObjectOpensItsAreaAndShowsItsProperties) {
    StartShownWithUserModule("kr_buildcheck.mod");
    ASSERT_EQ(frame->AreaViewer, nullptr);
    std::string shownTag;
    {
        ModalScript script;
        script.Form("TdlgVerifyModule", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgVerifyModule&>(form);
            d.Click(dialog.bVerify);
            int line = -1;
            for (int i = 0; i < dialog.lbResults->Items().Count(); ++i)
                if (const VerifyReport* r = dialog.Report(i); r != nullptr && r->Type == 2027 && r->Index == 0) line = i;
            ASSERT_GE(line, 0);
            d.ClickItem(dialog.lbResults, line);
            d.DoubleClick(dialog.lbResults);
            d.Click(dialog.bDone);
        });
        script.Form("dlgCreatureEdit", Match::Any(), [&](TForm& form, Driver&) {
            if (auto* tag = dynamic_cast<TEdit*>(form.FindComponent("eTag"))) shownTag = ToAnsi(tag->Text());
            form.SetModalResult(mrCancel);
        });
        driver.Choose(frame->miVerifyModule);
        script.VerifyAllUsed();
    }
    EXPECT_EQ(shownTag, "KR_BC_KEEPER");
    TfrmViewerArea* viewer = frame->AreaViewer;
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetArea()->ResRef, CResRef("kr_bc_hall"));
    ASSERT_FALSE(viewer->InstanceFile->CreatureList.empty());
    EXPECT_EQ(viewer->SelectionList, std::vector<TKRBase*>{viewer->InstanceFile->CreatureList.front().get()});
    for (TfrmViewerArea* open : frame->OpenViewers()) open->AreaModified = false;
    frame->SetModuleModified(0);
}

// A Build over an open area with unsaved changes: the designer asked for a Build, not for the
// area to close. Yes saves and builds, No builds from the saved copy and leaves the view open
// with its changes still unsaved, Cancel builds nothing; the view stays open every time.
TEST_F(BuildFrameTest, AnOpenAreasUnsavedChangesStayWhateverTheAnswer) {
    StartShownWithSampleModule();
    const bool spelling = KRTOptions->SpellCheckAvailable;
    struct Case {
        const char* name;
        int answer;
        bool built, savedOnDisk;
    };
    for (const Case& c : {Case{"yes", IDYES, true, true}, Case{"no", IDNO, true, false},
                          Case{"cancel", IDCANCEL, false, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
        TfrmViewerArea* viewer = frame->AreaViewer;
        ASSERT_FALSE(viewer->InstanceFile->CreatureList.empty());
        TKRBase* moved = viewer->InstanceFile->CreatureList.front().get();
        const float before = moved->Position.x;
        moved->Position.x = before + 2.0f;
        viewer->SetModified(true);
        ShowBuildDialog([&](TdlgVerifyModule& dialog, Driver& d) {
            // Every pass that reads the areas, the recalculation that writes them back among them.
            CheckEverything(dialog);
            dialog.xbSpellCheck->SetChecked(spelling);
            ModalScript script;
            script.Box(Match::Exact(Tlk(67396)), Match::Any(), c.answer);
            d.Click(dialog.bVerify);
            script.VerifyAllUsed();
            EXPECT_EQ(dialog.lbResults->Items().Count() > 0, c.built);
            d.Click(dialog.bDone);
        });
        ASSERT_EQ(frame->AreaViewer, viewer) << "the Build closed the area";
        EXPECT_EQ(viewer->IsModified(), c.answer != IDYES);
        EXPECT_FLOAT_EQ(moved->Position.x, before + 2.0f) << "the view lost its change";
        EXPECT_EQ(frame->fraInventory->CurrentAreaNode, frame->fraInventory->FindAreaNode(CResRef("kr_clearing")));
        EXPECT_TRUE(frame->actVerifyArea->Enabled());
        TGITFile saved(nullptr, nullptr);
        saved.Load(CExoString("kr_clearing"));
        ASSERT_FALSE(saved.CreatureList.empty());
        EXPECT_NEAR(saved.CreatureList.front()->Position.x, c.savedOnDisk ? before + 2.0f : before, 0.01f);
        if (c.answer != IDYES) {
            // Back as it was for the next case, the saved copy as it stands.
            moved->Position.x = before;
            viewer->SetModified(false);
        } else {
            moved->Position.x = before;
            ASSERT_TRUE(viewer->Save());
        }
    }
    frame->SetModuleModified(0);
}

// Folded, the option group shows its main boxes alone, nothing cut off at its edge (nor reached
// by Tab there); unfolded, every box shows whole, none over another.
TEST_F(BuildFrameTest, TheOptionGroupShowsWholeFoldedAndUnfolded) {
    StartShownWithUserModule("kr_spelling.mod");
    ASSERT_TRUE(KRTOptions->SpellCheckAvailable);
    // With the spelling column and, where no dictionary opened, in the narrower form without it.
    for (const bool spelling : {true, false}) {
        KRTOptions->SpellCheckAvailable = spelling;
        ShowBuildDialog([&](TdlgVerifyModule& dialog, Driver& d) {
            for (const bool advanced : {false, true, false}) {
                SCOPED_TRACE(std::string(spelling ? "spelling, " : "") + (advanced ? "unfolded" : "folded"));
                dialog.xbAdvanced->SetChecked(advanced);
                d.ProcessMessages();
                EXPECT_EQ(LayoutFaults(dialog), std::vector<std::string>{});
                EXPECT_EQ(dialog.Box(kBoxMissingWaypoints)->Showing(), advanced);
                EXPECT_EQ(dialog.lMissingBlueprints->Showing(), advanced);
            }
            d.Click(dialog.bDone);
        });
    }
    KRTOptions->SpellCheckAvailable = true;
}

// Widened (or maximised), the dialog takes the width and gives it to its results, whose lines
// are long; it is never narrower than its option boxes.
TEST_F(BuildFrameTest, WidenedTheResultsTakeTheWidth) {
    StartShownWithUserModule("kr_buildcheck.mod");
    ShowBuildDialog([&](TdlgVerifyModule& dialog, Driver& d) {
        const int designed = dialog.Width();
        dialog.SetWidth(1200);
        d.ProcessMessages();
        EXPECT_EQ(dialog.Width(), 1200);
        EXPECT_GE(dialog.lbResults->Width(), 1200 - 40);
        EXPECT_EQ(LayoutFaults(dialog), std::vector<std::string>{});
        dialog.SetWidth(100);
        d.ProcessMessages();
        EXPECT_GE(dialog.Width(), std::min(designed, dialog.Constraints().MinWidth));
        EXPECT_GT(dialog.Constraints().MinWidth, 0);
        d.Click(dialog.bDone);
    });
}

class BuildDialogScreens : public BuildFrameTest {};

TEST_F(BuildDialogScreens, SavesTheResultsAndTheProgressDialog) {
    if (!std::getenv("KRT_SCREENSHOT_DIR")) GTEST_SKIP() << "runs under Xvfb only";
    StartShownWithUserModule("kr_buildcheck.mod");
    BuildAndCancel(true);
}

}  // namespace
