// The Module Properties dialog on the sample game: the load and commit mapping, the list
// fillers over fixture folders, the missing-hak warning, hak editing with its button states,
// the experience-scale warning, the OK decision, and the main window's command. The Xvfb run
// (ModulePropertiesUnderXvfb) saves the main window with the dialog open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "verify/verifymodule.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "frame/framaininventory.h"
#include "frame/frmifoprop.h"
#include "modulefixture.h"
#include "module/ifo.h"
#include "module/module.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/displaygrab.h"
#include "plat/ui/layoutfaults.h"
#include "services/tlkstrings.h"
#include "viewer/viewerarea.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::rtl::ToUString;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Copies the strings in list order into a plain vector, so that a test can compare a whole list,
// its order included, in one expectation. An empty list gives an empty vector.
std::vector<std::string> Entries(plat::rtl::TStrings& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(ToAnsi(list[i]));
    return out;
}

// Binary mode keeps the bytes as given, and the string's own length lets zero bytes through. The
// temporary stream closes at the end of the statement, so the file is complete before a list
// filler reads it. An existing file is replaced; a failed write is not reported.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Each test drives the dialog on a TIFO of its own, except the last two, which open it through the
// main window's command on the open module.
class ModuleProperties : public krtest::ModuleFrameTest {
protected:
    void TearDown() override {
        // The main window's modified mark is cleared before the base class takes the window down,
        // because tests here can leave it set. The check covers a test that ends without a frame.
        if (frame) frame->SetModified(0);
        ModuleFrameTest::TearDown();
    }
    // Looks an alias such as "MOVIES" up in the alias list and turns the result into a host path,
    // the form std::filesystem can open.
    static std::string AliasFolder(const char* alias) {
        return plat::sys::ToHost(g_pExoBase->Aliases->GetAliasPath(CExoString(alias)).Text());
    }
    // A module information for the dialog, apart from the open module's.
    static void Fill(TIFO& info) {
        info.ModuleName.AddString(0, CExoString("Fixture Module"));
        info.Tag = CExoString("FIXTURE_TAG");
        info.Description.AddString(0, CExoString("A fixture description."));
        // The mixed case is deliberate input: the dialog lists this name unchanged as "KR_Sample",
        // while the movie "KR_INTRO" below comes back in lower case.
        info.Haks = {CExoString("KR_Sample")};
        info.StartMovie = CResRef("KR_INTRO");
        info.Areas.push_back(std::make_unique<CResRef>("kr_clearing"));
        info.Areas.push_back(std::make_unique<CResRef>("kr_ridge"));
        info.EntryArea = CResRef("kr_ridge");
        // The fractions tell truncation from the other roundings: -12.9 must show as -12 where
        // rounding down gives -13, and 40.7 as 40 where rounding to nearest gives 41.
        info.EntryX = -12.9f;
        info.EntryY = 40.7f;
        info.EntryZ = 2.2f;
        info.MinutesPerHour = 7;
        info.DawnHour = 5;
        info.DuskHour = 20;
        info.StartMonth = 3;
        info.StartDay = 9;
        info.StartHour = 11;
        info.StartYear = 1400;
        // This lies above the bar's maximum of 200, so the box and the bar have to show different
        // numbers after loading.
        info.XPScale = 250;
        // Each script is named after its index, so a combo box wired to the wrong event shows the
        // wrong number: the heartbeat box must read "ev_0" and the player chat box "ev_17".
        for (int i = 0; i < kModuleEventCount; ++i) info.EventScripts[i] = CResRef(("ev_" + std::to_string(i)).c_str());
        // Given in reverse alphabetical order, so that the sorting in the dialog's list can be
        // seen.
        info.CachedScripts = {CExoString("zz_last"), CExoString("aa_first")};
    }
    // The module information is set before the load that reads it. The dialog goes on using the
    // caller's object, which must therefore outlive it, and the caller frees the dialog. Loading
    // can raise message boxes for missing haks, so a test that expects them sets up its
    // ModalScript before calling this.
    TfrmIFOProp* MakeDialog(TIFO& info) {
        auto* dialog = new TfrmIFOProp(Application);
        dialog->SetModuleInfo(&info);
        dialog->LoadFromModuleInfo();
        return dialog;
    }
};

TEST_F(ModuleProperties, LoadsAndCommitsEveryField) {
    StartShownWithSampleModule();
    TIFO info;
    Fill(info);
    TfrmIFOProp* dialog = MakeDialog(info);
    EXPECT_EQ(ToAnsi(dialog->eName->Text()), "Fixture Module");
    EXPECT_EQ(ToAnsi(dialog->eTag->Text()), "FIXTURE_TAG");
    // Finding the text at position 0 makes this a test of the beginning only, so a line end after
    // it in the memo does not matter. The exact text is compared after the commit.
    EXPECT_EQ(ToAnsi(dialog->mDescription->Text()).rfind("A fixture description.", 0), 0u);
    EXPECT_EQ(Entries(dialog->lbHakFiles->Items()), std::vector<std::string>{"KR_Sample"});
    EXPECT_EQ(ToAnsi(dialog->cbStartArea->Text()), "kr_ridge");
    EXPECT_EQ(ToAnsi(dialog->cbMovieStart->Text()), "kr_intro");
    EXPECT_FALSE(dialog->cbStartArea->Enabled());
    // Positions are truncated toward zero.
    EXPECT_EQ(ToAnsi(dialog->eStartPosX->Text()), "-12");
    EXPECT_EQ(ToAnsi(dialog->eStartPosY->Text()), "40");
    EXPECT_EQ(ToAnsi(dialog->eStartPosZ->Text()), "2");
    EXPECT_EQ(ToAnsi(dialog->eMinPerHour->Text()), "7");
    EXPECT_EQ(ToAnsi(dialog->eStartYear->Text()), "1400");
    // The bar is capped, the box shows the stored value.
    EXPECT_EQ(dialog->tbXPScale->Position(), 200);
    EXPECT_EQ(ToAnsi(dialog->eXPScale->Text()), "250");
    EXPECT_EQ(ToAnsi(dialog->EventCombo("cbOnHeartbeat")->Text()), "ev_0");
    EXPECT_EQ(ToAnsi(dialog->EventCombo("cbOnPlayerChat")->Text()), "ev_17");
    // The combo box for this event exists and can be looked up by name, but it is not offered to
    // the user.
    EXPECT_FALSE(dialog->EventCombo("cbOnModuleStart")->Visible());
    EXPECT_EQ(Entries(dialog->lbCachedScripts->Items()), (std::vector<std::string>{"aa_first", "zz_last"}));
    EXPECT_EQ(dialog->udStartDay->Max(), 28);

    // The commit: changed values go in, the start area and position are only shown.
    dialog->eTag->SetText(u"NEW_TAG");
    dialog->udDawnHour->SetPosition(4);
    dialog->EventCombo("cbOnPlayerRest")->SetText(u"rest_here");
    // The module's start area is changed behind the dialog, whose box still shows "kr_ridge". If
    // Update wrote that box back, the comparison with "kr_clearing" further down would fail.
    info.EntryArea = CResRef("kr_clearing");
    dialog->Update();
    EXPECT_EQ(info.Tag, CExoString("NEW_TAG"));
    CExoString description;
    info.Description.GetString(0, description);
    EXPECT_EQ(description, CExoString("A fixture description."));
    EXPECT_EQ(info.DawnHour, 4);
    EXPECT_EQ(info.StartYear, 1400u);
    // 250 lies outside 0 to 200: the bar's position is stored.
    EXPECT_EQ(info.XPScale, 200);
    // The box for resting belongs to index 14 of the event scripts; before the commit that entry
    // held "ev_14".
    EXPECT_EQ(CExoString(info.EventScripts[14]), CExoString("rest_here"));
    EXPECT_EQ(info.EntryArea, CResRef("kr_clearing"));
    // The full value survives. Had the shown text been written back, this would now be -12.
    EXPECT_FLOAT_EQ(info.EntryX, -12.9f);
    // The scripts return in the order of the sorted list, not in the order in which Fill gave
    // them.
    ASSERT_EQ(info.CachedScripts.size(), 2u);
    EXPECT_EQ(info.CachedScripts[0], CExoString("aa_first"));
    dialog->Free();
}

// Every page as the designer sees it: nothing cut off, no two controls on one another (the
// events page's seventeen rows of boxes and buttons included).
TEST_F(ModuleProperties, EveryPageIsLaidOutCleanly) {
    StartShownWithSampleModule();
    TIFO info;
    Fill(info);
    TfrmIFOProp* dialog = MakeDialog(info);
    dialog->Show();
    for (int i = 0; i < dialog->pcMain->PageCount(); ++i) {
        TTabSheet* page = dialog->pcMain->Pages(i);
        // Each page is made the active one and pending messages are handled before it is measured,
        // so the check sees the page as it stands on the screen and not one that is still hidden.
        dialog->pcMain->SetActivePage(page);
        Application->ProcessMessages();
        // ADD_FAILURE does not end the test, so one run reports the faults of all pages, each with
        // the caption of its page.
        for (const std::string& fault : LayoutFaults(*dialog)) ADD_FAILURE() << ToAnsi(page->Caption()) << ": " << fault;
    }
    dialog->Hide();
    dialog->Free();
}

TEST_F(ModuleProperties, ListFillersReadTheFoldersAsTheyStand) {
    StartFrame();
    const std::string folder = user + "/fixture_lists";
    fs::create_directories(folder);
    // Five files differ in one respect each: a good hak, the same with an upper-case extension, a
    // wrong signature, a file too short to hold a signature, and a good signature under another
    // extension. Only the first two may be listed.
    WriteFile(folder + "/good.hak", std::string("HAK V1.0") + std::string(32, '\0'));
    WriteFile(folder + "/Mixed.HAK", std::string("HAK V1.0") + std::string(32, '\0'));
    WriteFile(folder + "/other.hak", std::string("ERF V1.0") + std::string(32, '\0'));
    WriteFile(folder + "/short.hak", "HAK");
    WriteFile(folder + "/notahak.erf", std::string("HAK V1.0") + std::string(32, '\0'));
    plat::rtl::TStringList list;
    TfrmIFOProp::FillHakChoices(CExoString(plat::sys::FromHost(folder).c_str()), list);
    std::vector<std::string> haks = Entries(list);
    ASSERT_FALSE(haks.empty());
    EXPECT_EQ(haks[0], "");
    // The order in which a folder is read is not fixed, so the names are sorted before comparing.
    // The empty entry stays out of the sort because its place at the front is part of what is
    // tested. The assertion above guarantees that there is a first entry to step over.
    std::sort(haks.begin() + 1, haks.end());
    // "Mixed.HAK" is listed as "mixed": the extension is matched without regard to case and cut
    // off, and the name is put in lower case.
    EXPECT_EQ(haks, (std::vector<std::string>{"", "good", "mixed"}));

    struct TalkCase {
        std::vector<std::string> files;
        std::vector<std::string> listed;  // sorted, the empty entry first
    };
    // A name ending in "f" is left out only when the name without the "f" is there too: "customf"
    // goes because "custom" exists, while "onlyf" stays because there is no "only". Files with
    // another extension do not count, which leaves just the empty entry.
    for (const TalkCase& c : std::vector<TalkCase>{
             {{"custom.tlk", "customf.tlk", "extra.tlk"}, {"", "custom", "extra"}},
             {{"onlyf.tlk"}, {"", "onlyf"}},
             {{"readme.txt"}, {""}}}) {
        // The count and the first file name make a separate folder for each case, such as
        // "talk3custom.tlk", so the files of one case cannot show up in the next.
        const std::string talk = folder + "/talk" + std::to_string(c.files.size()) + c.files[0];
        fs::create_directories(talk);
        for (const std::string& f : c.files) WriteFile(talk + "/" + f, "TLK V3.0");
        // The same list object is used again and still holds the previous names, so the filler has
        // to clear it first; otherwise "good" and "mixed" would appear among the talk tables.
        TfrmIFOProp::FillTalkTables(CExoString(plat::sys::FromHost(talk).c_str()), list);
        std::vector<std::string> names = Entries(list);
        std::sort(names.begin() + 1, names.end());
        EXPECT_EQ(names, c.listed) << c.files[0];
    }

    // The movie list: "MOVIES:" is a resource directory only while the list is filled.
    const std::string movies = AliasFolder("MOVIES");
    ASSERT_FALSE(movies.empty());
    // The user template's stand-in movie.
    ASSERT_TRUE(fs::exists(movies + "/kr_intro.wbm"));
    TfrmIFOProp::FillMovies(list);
    const std::vector<std::string> found = Entries(list);
    EXPECT_EQ(found.front(), "");
    EXPECT_NE(std::find(found.begin(), found.end(), "kr_intro"), found.end());
    EXPECT_FALSE(g_pExoResMan->Exists(CResRef("kr_intro"), 2071));
}

TEST_F(ModuleProperties, MissingHaksAreWarnedOnceEachAndLeftOut) {
    StartShownWithSampleModule();
    TIFO info;
    Fill(info);
    // Only "kr_sample" can be used. Two names have no file and one leads out of the folder, so
    // four entries must give three warnings and leave one line in the list.
    info.Haks = {CExoString("kr_absent"), CExoString("kr_sample"), CExoString("..\\outside"), CExoString("kr_absent2")};
    std::vector<std::string> warned;
    ModalScript script;
    for (int i = 0; i < 3; ++i)
        script.Box(Match::Any(), Match::Exact(Tlk(63840)), IDOK);
    // The boxes come up during the load inside this call, which is why all three answers are
    // scripted beforehand.
    TfrmIFOProp* dialog = MakeDialog(info);
    script.VerifyAllUsed();
    for (const auto& record : script.Log()) warned.push_back(ToAnsi(record.text));
    ASSERT_EQ(warned.size(), 3u);
    EXPECT_NE(warned[0].find("kr_absent"), std::string::npos);
    EXPECT_NE(warned[1].find("outside"), std::string::npos);
    EXPECT_EQ(Entries(dialog->lbHakFiles->Items()), std::vector<std::string>{"kr_sample"});
    dialog->Free();
}

TEST_F(ModuleProperties, HakEditingAndButtonStates) {
    StartShownWithSampleModule();
    TIFO info;
    Fill(info);
    info.Haks.clear();
    TfrmIFOProp* dialog = MakeDialog(info);
    // Shows the four buttons as one word, with a letter for an enabled button and a dash for a
    // disabled one: "AR-D" means that Add, Remove and Move Down can be pressed and Move Up cannot.
    auto states = [&] {
        return std::string(dialog->bHakAdd->Enabled() ? "A" : "-") + (dialog->bHakRemove->Enabled() ? "R" : "-") +
               (dialog->bHakMoveUp->Enabled() ? "U" : "-") + (dialog->bHakMoveDown->Enabled() ? "D" : "-");
    };
    EXPECT_EQ(states(), "----");
    // Picks a hak by name and then refreshes the buttons itself instead of relying on SetItemIndex
    // to do so. A name that is not offered gives index -1 and so clears the choice.
    auto choose = [&](const char* name) {
        dialog->cbHakFile->SetItemIndex(dialog->cbHakFile->Items().IndexOf(ToUString(name)));
        dialog->UpdateHakButtons();
    };
    choose("kr_sample");
    EXPECT_EQ(states(), "A---");
    dialog->bHakAdd->Click();
    EXPECT_EQ(Entries(dialog->lbHakFiles->Items()), std::vector<std::string>{"kr_sample"});
    // The added hak is selected, so it can be removed. As the only entry it can move neither up
    // nor down.
    EXPECT_EQ(states(), "AR--");
    choose("kr_extra");
    dialog->lbHakFiles->SetItemIndex(-1);
    dialog->bHakAdd->Click();  // at the top when nothing is selected
    EXPECT_EQ(Entries(dialog->lbHakFiles->Items()), (std::vector<std::string>{"kr_extra", "kr_sample"}));
    // "kr_extra" was put in at index 0 and is selected there, so the only way for it to go is
    // down.
    EXPECT_EQ(states(), "AR-D");
    // A name already listed is selected, not added again.
    choose("kr_sample");
    dialog->bHakAdd->Click();
    EXPECT_EQ(dialog->lbHakFiles->Items().Count(), 2);
    EXPECT_EQ(dialog->lbHakFiles->ItemIndex(), 1);
    EXPECT_EQ(states(), "ARU-");
    dialog->bHakMoveUp->Click();
    EXPECT_EQ(Entries(dialog->lbHakFiles->Items()), (std::vector<std::string>{"kr_sample", "kr_extra"}));
    EXPECT_EQ(dialog->lbHakFiles->ItemIndex(), 0);
    dialog->bHakMoveDown->Click();
    EXPECT_EQ(dialog->lbHakFiles->ItemIndex(), 1);
    // The selection travels with the moved entry: after the move down, index 1 is "kr_sample"
    // again, so this removes that one and "kr_extra" remains.
    dialog->bHakRemove->Click();
    EXPECT_EQ(Entries(dialog->lbHakFiles->Items()), std::vector<std::string>{"kr_extra"});
    // The other signature is not offered.
    EXPECT_LT(dialog->cbHakFile->Items().IndexOf(u"kr_nothak"), 0);
    // Only lists of the same names in the same order, ignoring case, are unchanged.
    plat::rtl::TStringList same;
    same.Add(u"KR_Sample");
    same.Add(u"kr_extra");
    // The three calls cover different case in the same order, the same names swapped, and a list
    // that is only the beginning of the other. Order counts because two hak lists with the same
    // names in another order are treated as changed.
    EXPECT_TRUE(TfrmIFOProp::SameHakList({CExoString("kr_sample"), CExoString("KR_EXTRA")}, same));
    EXPECT_FALSE(TfrmIFOProp::SameHakList({CExoString("kr_extra"), CExoString("kr_sample")}, same));
    EXPECT_FALSE(TfrmIFOProp::SameHakList({CExoString("kr_sample")}, same));
    dialog->Free();
}

TEST_F(ModuleProperties, NumberBoxesClampAndTheExperienceScaleWarns) {
    StartShownWithSampleModule();
    TIFO info;
    Fill(info);
    TfrmIFOProp* dialog = MakeDialog(info);
    struct Case {
        TEdit* box;
        const char16_t* typed;
        const char* shown;
    };
    // The boxes accept 1 to 12 for the month and up to 28 for the day, so 15 becomes 12 and 30
    // becomes 28; -3 for the hour becomes 0. Text without any number brings the loaded 7 back
    // instead of a limit, and 0 is a valid year.
    for (const Case& c : {Case{dialog->eStartMonth, u"15", "12"}, Case{dialog->eStartDay, u"30", "28"},
                          Case{dialog->eDawnHour, u"-3", "0"}, Case{dialog->eMinPerHour, u"x", "7"},
                          Case{dialog->eStartYear, u"0", "0"}}) {
        // The dialog is not shown here, so the test calls the handlers itself in the order a user
        // causes them: entering the box, typing, leaving it.
        dialog->OnEditUpDownEnter(c.box);
        c.box->SetText(c.typed);
        dialog->NumberExit(c.box);
        EXPECT_EQ(ToAnsi(c.box->Text()), c.shown) << ToAnsi(c.typed);
    }
    // Only digits and the minus sign stay in a box.
    dialog->eDuskHour->SetText(u"1a9");
    EXPECT_EQ(ToAnsi(dialog->eDuskHour->Text()), "19");

    // Moving the bar changes the box at once. In the other direction the bar follows only when the
    // box is left, which is why the exit handler is called after the text is set.
    dialog->tbXPScale->SetPosition(30);
    EXPECT_EQ(ToAnsi(dialog->eXPScale->Text()), "30");
    dialog->eXPScale->SetText(u"120");
    dialog->eXPScaleExit(dialog->eXPScale);
    EXPECT_EQ(dialog->tbXPScale->Position(), 120);
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(52979)), Match::Exact(Tlk(63838)), IDOK);
        // 900 is out of range. Unlike the number boxes above, this one does not clamp: after the
        // warning it goes back to 120, the last value accepted.
        dialog->eXPScale->SetText(u"900");
        dialog->eXPScaleExit(dialog->eXPScale);
    }
    EXPECT_EQ(ToAnsi(dialog->eXPScale->Text()), "120");
    dialog->Free();
}

// Shown: Enter in a number box clamps it and does not press OK; Escape cancels.
TEST_F(ModuleProperties, EnterInANumberBoxClampsItAndEscapeCancels) {
    StartShownWithSampleModule();
    TIFO info;
    Fill(info);
    TfrmIFOProp* dialog = MakeDialog(info);
    ModalScript script;
    // This function runs while ShowModal below is waiting, so its key presses reach a dialog that
    // is really open. The Escape at the end is what lets ShowModal return.
    script.Form("TfrmIFOProp", Match::Any(), [&](TForm&, Driver& d) {
        d.SelectTab(dialog->pcMain, dialog->tsAdvanced);
        d.Focus(dialog->eStartMonth);
        dialog->eStartMonth->SetText(u"15");
        d.Key(dialog->eStartMonth, VK_RETURN);
        EXPECT_EQ(ToAnsi(dialog->eStartMonth->Text()), "12");
        EXPECT_FALSE(dialog->Committed());
        d.Key(dialog->eStartMonth, VK_ESCAPE);
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    // The clamped 12 existed only in the box. Cancelling leaves the loaded 3 in the module
    // information.
    EXPECT_EQ(info.StartMonth, 3);
    dialog->Free();
}

// Check for Conflicts leaves the open area as it is: open, its changes unsaved, asked nothing,
// the contents pane and Verify Area still saying so. The variables and the movie browser open
// on the dialog's own copies, and the movie directory is gone again afterwards.
TEST_F(ModuleProperties, ConflictsVariablesAndMovieBrowse) {
    StartShownWithSampleModule();
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    TfrmViewerArea* viewer = frame->AreaViewer;
    // An open area with unsaved changes is the state in which closing or reloading it would have
    // to raise a question. The script below provides only for the conflict form itself.
    viewer->SetModified(true);
    TIFO info;
    Fill(info);
    TfrmIFOProp* dialog = MakeDialog(info);
    {
        ModalScript script;
        script.Form("TdlgHakPak", Match::Any(), [](TForm& form, Driver&) { form.SetModalResult(mrCancel); });
        dialog->bHakConflicts->Click();
        script.VerifyAllUsed();
    }
    // The same viewer object must still be there, so the area was neither closed nor opened
    // afresh.
    ASSERT_EQ(frame->AreaViewer, viewer);
    EXPECT_TRUE(viewer->IsModified());
    EXPECT_EQ(frame->fraInventory->CurrentAreaNode, frame->fraInventory->FindAreaNode(CResRef("kr_clearing")));
    EXPECT_TRUE(frame->actVerifyArea->Enabled());
    viewer->SetModified(false);
    EXPECT_EQ(Entries(dialog->lbHakFiles->Items()), std::vector<std::string>{"KR_Sample"});
    {
        ModalScript script;
        script.Form("TdlgVarTable", Match::Any(), [](TForm& form, Driver&) { form.SetModalResult(mrCancel); });
        script.Form("TdlgResOpen", Match::Any(), [](TForm& form, Driver&) { form.SetModalResult(mrCancel); });
        dialog->bVariablesEdit->Click();
        dialog->bBrowseMovieStart->Click();
    }
    EXPECT_FALSE(g_pExoResMan->Exists(CResRef("kr_intro"), 2071));
    dialog->Free();
}

// The OK decision: the hak list unchanged or changed, the answer, Shift, an empty name and a
// hak that cannot be attached.
TEST_F(ModuleProperties, OkDecision) {
    StartShownWithSampleModule();
    // The fields after emptyName are the expected outcome: the changed tag reached the module
    // information, the dialog counts as committed, the verify form opened, Cancel can still be
    // pressed, and a warning named the hak that could not be attached.
    struct Case {
        const char* name;
        std::vector<std::string> haks;  // the list OK finds; the module's is {kr_sample}
        int answer;                     // 0: no question expected
        TShiftState shift;
        bool emptyName;
        bool stored, committed, build, cancelEnabled, failedWarning;
    };
    // Two rows are easily misread. With Shift held, Yes commits and disables Cancel but starts no
    // build. With a hak that cannot be attached, the commit still happens, but there is no build
    // and Cancel stays enabled. An empty name stops everything before the question about the haks.
    const std::vector<Case> cases = {
        {"unchanged", {"KR_SAMPLE"}, 0, 0, false, true, true, false, true, false},
        {"changed No", {"kr_extra", "kr_sample"}, IDNO, 0, false, false, false, false, true, false},
        {"changed Yes", {"kr_extra", "kr_sample"}, IDYES, 0, false, true, true, true, false, false},
        {"changed Yes Shift", {"kr_extra", "kr_sample"}, IDYES, ssShift, false, true, true, false, false, false},
        {"empty name", {"kr_extra"}, 0, 0, true, false, false, false, true, false},
        {"failing attach", {"kr_gone", "kr_sample"}, IDYES, 0, false, true, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A build in an earlier case leaves the main window's BuildDialog set, which would spoil
        // the null check in the cases that expect no build.
        frame->FreeBuildDialog();
        TIFO info;
        Fill(info);
        info.Haks = {CExoString("kr_sample")};
        TfrmIFOProp* dialog = MakeDialog(info);
        // The list is filled directly and not through the Add button, which lets a name in that no
        // hak file answers to.
        dialog->lbHakFiles->Items().Clear();
        for (const std::string& h : c.haks) dialog->lbHakFiles->Items().Add(ToUString(h));
        dialog->eTag->SetText(u"CHANGED");
        if (c.emptyName) dialog->eName->SetText(u"");
        ModalScript script;
        if (c.emptyName) script.Box(Match::Exact(Tlk(67257)), Match::Any(), IDOK);
        if (c.answer) script.Box(Match::Exact(Tlk(67258)), Match::Exact(Tlk(63840)), c.answer);
        if (c.failedWarning) script.Box(Match::Contains(u"kr_gone"), Match::Exact(Tlk(63838)), IDOK);
        if (c.build)
            script.Form("TdlgVerifyModule", Match::Any(),
                        [](TForm& form, Driver& d) { d.Click(static_cast<TdlgVerifyModule&>(form).bDone); });
        // OK is pressed through its key handler because that takes the Shift state as an argument.
        uint16_t key = VK_SPACE;
        dialog->m_bOKKeyDown(dialog->m_bOK, key, c.shift);
        script.VerifyAllUsed();
        EXPECT_EQ(info.Tag == CExoString("CHANGED"), c.stored);
        EXPECT_EQ(dialog->Committed(), c.committed);
        EXPECT_EQ(dialog->ModalResult() == mrOk, c.committed);
        EXPECT_EQ(dialog->m_bCancel->Enabled(), c.cancelEnabled);
        EXPECT_EQ(frame->BuildDialog != nullptr, c.build);
        // A second OK after a successful one does nothing.
        if (c.committed) {
            // The boxes still say "CHANGED", so a second commit would overwrite this marker.
            info.Tag = CExoString("AFTER");
            dialog->m_bOKClick(dialog->m_bOK);
            EXPECT_EQ(info.Tag, CExoString("AFTER"));
        }
        // Other keys do nothing.
        uint16_t other = 'A';
        dialog->m_bOKKeyDown(dialog->m_bOK, other, 0);
        dialog->SetModalResult(mrOk);
        dialog->Free();
        // Put the module's own haks back for the next case.
        UnregisterHakFiles(info.Haks);
        // A case that was answered with Yes can have put other haks in use. They are taken out
        // first and the open module's own registered afterwards, so that every case starts from
        // the same resources.
        RegisterHakFiles(frame->Module->ModuleInfo->Haks);
    }
}

// The running main window: Edit > Module Properties, OK with a changed tag marks the module
// modified; Cancel leaves it as it was.
TEST_F(ModuleProperties, CommandInTheMainWindow) {
    StartShownWithSampleModule();
    ASSERT_TRUE(frame->miViewProperties->Enabled());
    const CExoString before = frame->Module->ModuleInfo->Tag;
    // Cancel goes first because OK really changes the open module's tag; in the other order the
    // comparison with the old tag would fail.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        // Resetting the mark on each pass means that the value read below comes from this pass
        // alone.
        frame->SetModified(0);
        ModalScript script;
        script.Form("TfrmIFOProp", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dialog = static_cast<TfrmIFOProp&>(form);
            dialog.eTag->SetText(u"MENU_TAG");
            d.Click(ok ? dialog.m_bOK : dialog.m_bCancel);
        });
        frame->miViewProperties->Click();
        EXPECT_EQ(frame->Modified, ok ? 1 : 0);
        EXPECT_EQ(frame->Module->ModuleInfo->Tag, ok ? CExoString("MENU_TAG") : before);
    }
}

// The main window with Module Properties open, saved for a person to look at.
TEST_F(ModuleProperties, ModulePropertiesScreen) {
    if (!std::getenv("KRT_MAINWINDOW_XVFB")) GTEST_SKIP() << "pictures are taken under Xvfb";
    StartShownWithSampleModule();
    ModalScript script;
    script.Form("TfrmIFOProp", Match::Any(), [&](TForm& form, Driver& d) {
        auto& dialog = static_cast<TfrmIFOProp&>(form);
        dialog.pcMain->SetActivePage(dialog.tsEvents);
        d.ProcessMessages();
        // The picture is taken from the display and not painted by the window itself, so the
        // dialog lying over the main window is in it. The messages are handled first so that the
        // chosen page has been drawn.
        const plat::testkit::Image image = plat::testkit::GrabFromDisplay(frame);
        EXPECT_TRUE(plat::testkit::SaveImage(image, KR_MODULEPROPERTIES_SCREENSHOT));
        dialog.pcMain->SetActivePage(dialog.tsHak);
        d.ProcessMessages();
        d.Screenshot(&dialog, "module properties custom content");
        d.Click(dialog.m_bCancel);
    });
    frame->miViewProperties->Click();
}

}  // namespace
