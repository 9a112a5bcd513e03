// The welcome dialog over two module folders, driven as a user would.
#include <gtest/gtest.h>

#include <fstream>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "servicesfixture.h"
#include "options/dlgwelcome.h"
#include "services/krtoptions.h"
#include "support/currentdirectoryguard.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

// Holds two module folders, one for the user and one for the installed game, and shows the dialog
// through Run. The folders exist from SetUp on, but the dialog can't find them until a test calls
// UseFolders, so a test can also leave an alias undefined or define it differently.
class WelcomeTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Run waits for a form matching exactly "Welcome", the text given to 67065. The last entry
        // is a pattern: the installed file shared.mod is expected in the list as "shared
        // (installed game)".
        OpenTalkTable({{67065, "Welcome"}, {67061, "Create a new module"}, {67062, "Open a module"},
                       {67063, "Do nothing"}, {67064, "Show at start-up"}, {5197, "OK"}, {67, "Cancel"},
                       {113298, "%s (installed game)"}});
        KRTOptions = &options;
        user = folder.MakeSubfolder("modules");
        installed = folder.MakeSubfolder("install");
    }
    void TearDown() override {
        KRTOptions = nullptr;
        ServicesTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    // The folder must exist already, since a stream doesn't create one and a failed open is not
    // reported here.
    static void Touch(const std::string& hostPath) { std::ofstream(hostPath) << "MOD V1.0"; }
    // Windows form of a file in a host folder.
    static UString PathIn(const std::string& hostFolder, const std::string& name) {
        return plat::rtl::ToUString(plat::sys::FromHost(hostFolder + "/" + name));
    }
    void UseFolders() {
        services.AddFolderAlias("MODULES", user);
        services.AddFolderAlias("MODULESINSTALL", installed);
    }
    // Shows the dialog; `act` plays the user. Returns the modal result.
    int Run(const std::function<void(TdlgWelcome&, Driver&)>& act) {
        // The dialog stays in dlg after ShowModal so that the test can read its results. Each Run
        // needs a Done before the next, or the pointer to the earlier dialog is overwritten.
        dlg = new TdlgWelcome(nullptr);
        plat::testkit::ModalScript script;
        // Capturing act by reference is enough because ShowModal returns before Run does.
        script.Form("TdlgWelcome", Match::Exact(u"Welcome"),
                    [&](TForm& form, Driver& d) { act(static_cast<TdlgWelcome&>(form), d); });
        return dlg->ShowModal();
    }
    // Resetting the pointer makes a second call do nothing.
    void Done() {
        if (dlg) dlg->Free();
        dlg = nullptr;
    }

    TKRTOptions options;
    std::string user, installed;
    TdlgWelcome* dlg = nullptr;
};

TEST_F(WelcomeTest, ListsBothFoldersAndMapsPositionsToTheirFiles) {
    Touch(user + "/alpha.mod");
    Touch(user + "/shared.mod");
    // Neither this file nor the one in the subfolder appears in the expected list, which holds
    // only the .mod files lying directly in the two folders.
    Touch(user + "/notes.txt");
    folder.MakeSubfolder("modules/deeper");
    Touch(user + "/deeper/hidden.mod");
    Touch(installed + "/shared.mod");
    Touch(installed + "/zeta.mod");
    UseFolders();
    options.RecentFiles->Add(plat::rtl::UpperCase(PathIn(installed, "zeta.mod")));  // found ignoring case
    std::vector<UString> names;
    ASSERT_EQ(Run([&](TdlgWelcome& w, Driver& d) {
                  for (int i = 0; i < w.lbModuleFiles->Items().Count(); ++i) names.push_back(w.lbModuleFiles->Items()[i]);
                  EXPECT_TRUE(w.rbOpenExisting->Checked());
                  // The two user files take positions 0 and 1 and the installed ones 2 and 3, so
                  // the recent file, zeta, is expected at 3.
                  EXPECT_EQ(w.lbModuleFiles->ItemIndex(), 3);
                  d.Screenshot(&w, "both folders");
                  d.Select(w.lbModuleFiles, 2);  // the installed "shared"
                  d.Click(w.bOK);
              }),
              mrOk);
    // Sorting the halves separately still proves that the user's files come before the installed
    // ones; one sort over the whole list would hide a mixed order.
    std::sort(names.begin(), names.begin() + 2);  // each folder in the platform's search order
    std::sort(names.begin() + 2, names.end());
    // The installed game's copies say so, telling the two of one name apart.
    EXPECT_EQ(names, (std::vector<UString>{u"alpha", u"shared", u"shared (installed game)", u"zeta (installed game)"}));
    EXPECT_FALSE(dlg->GetCreateNew());
    EXPECT_TRUE(dlg->GetOpenExisting());
    // Position 2 is the first one after the two user files, so the path must lead to the install
    // folder and not to the user's file of the same name.
    EXPECT_TRUE(plat::rtl::SameText(plat::rtl::ToUString(dlg->GetModuleFile().Text()), PathIn(installed, "shared.mod")));
    Done();
}

TEST_F(WelcomeTest, DefaultChoiceFollowsTheNewestRecentFile) {
    Touch(user + "/alpha.mod");
    Touch(user + "/beta.mod");
    UseFolders();
    struct Case { std::vector<UString> recent; bool openExisting; UString selected; };
    // The entry added first counts as the newest: with BETA.MOD ahead of alpha.mod, beta must be
    // selected. The last case shows that a recent path found in neither folder still chooses "open
    // existing".
    const Case cases[] = {
        {{}, false, u""},                                                    // no recent file: create new
        {{PathIn(user, "BETA.MOD"), PathIn(user, "alpha.mod")}, true, u"beta"},  // the newest, ignoring case
        {{PathIn(installed, "gone.mod")}, true, u""},                        // found nowhere: position 0
    };
    for (const Case& c : cases) {
        // The options outlive each pass, so without clearing, the entries of an earlier case would
        // stay ahead of the new ones.
        options.RecentFiles->Clear();
        for (const UString& path : c.recent) options.RecentFiles->Add(path);
        Run([&](TdlgWelcome& w, Driver& d) {
            EXPECT_EQ(w.rbOpenExisting->Checked(), c.openExisting);
            EXPECT_EQ(w.rbCreateNew->Checked(), !c.openExisting);
            const int index = w.lbModuleFiles->ItemIndex();
            ASSERT_GE(index, 0);  // position 0 is selected whenever the list holds a name
            // An empty name means that only the position is checked, since which file comes first
            // depends on the search order.
            if (!c.selected.empty()) EXPECT_EQ(w.lbModuleFiles->Items()[index], c.selected);
            else EXPECT_EQ(index, 0);
            d.Click(w.bCancel);
        });
        Done();
    }
}

TEST_F(WelcomeTest, NoModulesDisablesTheOpenChoice) {
    UseFolders();
    // A recent file that isn't found would still choose "open existing" if the list held a name;
    // here the empty list must win and leave "create new" checked.
    options.RecentFiles->Add(PathIn(user, "alpha.mod"));
    Run([&](TdlgWelcome& w, Driver& d) {
        EXPECT_EQ(w.lbModuleFiles->Items().Count(), 0);
        EXPECT_FALSE(w.rbOpenExisting->Enabled());
        EXPECT_FALSE(w.lbModuleFiles->Enabled());
        EXPECT_EQ(w.lbModuleFiles->Color(), clBtnFace);
        EXPECT_TRUE(w.rbCreateNew->Checked());
        d.Screenshot(&w, "empty");
        d.Click(w.bOK);
    });
    EXPECT_TRUE(dlg->GetCreateNew());
    // With nothing to select, OK still succeeds and the module path stays empty.
    EXPECT_EQ(dlg->GetModuleFile().GetLength(), 0);
    Done();
}

TEST_F(WelcomeTest, UndefinedOrMissingFoldersListNothing) {
    // MODULES undefined, MODULESINSTALL naming a folder that does not exist.
    services.AddFolderAlias("MODULESINSTALL", folder.HostPath() + "/nowhere");
    Run([&](TdlgWelcome& w, Driver& d) {
        EXPECT_EQ(w.lbModuleFiles->Items().Count(), 0);
        d.Click(w.bCancel);
    });
    EXPECT_EQ(dlg->UserModules().Count(), 0);
    Done();
}

TEST_F(WelcomeTest, ARelativeAliasIsTakenFromTheCurrentDirectory) {
    Touch(user + "/alpha.mod");
    krtest::CurrentDirectoryGuard guard;
    // The alias below is relative, so the current directory must be the scratch folder, whose
    // "modules" subfolder is the user folder.
    ASSERT_TRUE(guard.Enter(folder.HostPath()));
    // The alias is added to the list directly, in its relative Windows form, instead of through
    // AddFolderAlias with a host folder as in the other tests.
    services.Base().Aliases->AddAlias(CExoString("MODULES"), CExoString(".\\modules\\"));
    Run([&](TdlgWelcome& w, Driver& d) { d.Click(w.bCancel); });
    ASSERT_EQ(dlg->UserModules().Count(), 1);
    // The path is compared with one built from the user folder, so the relative alias must have
    // been resolved by the time the file is listed.
    EXPECT_TRUE(plat::rtl::SameText(dlg->UserModules()[0], PathIn(user, "alpha.mod")));
    Done();
}

TEST_F(WelcomeTest, OkStoresTheChoiceAndTheBoxCancelStoresNothing) {
    Touch(user + "/alpha.mod");
    UseFolders();
    // Cancel after unticking leaves the setting on.
    EXPECT_EQ(Run([](TdlgWelcome& w, Driver& d) {
                  // The box starts ticked because ShowWelcome is on, so one click unticks it.
                  d.Click(w.xbShowAtStartup);
                  d.Click(w.bCancel);
              }),
              mrCancel);
    EXPECT_TRUE(options.ShowWelcome);
    Done();
    // "Do nothing": both results false, the selected path and the box still stored.
    EXPECT_EQ(Run([](TdlgWelcome& w, Driver& d) {
                  d.Click(w.rbDoNothing);
                  // The cancelled run stored nothing, so the new dialog starts ticked again and a
                  // single click turns the setting off.
                  d.Click(w.xbShowAtStartup);
                  d.Click(w.bOK);
              }),
              mrOk);
    EXPECT_FALSE(dlg->GetCreateNew());
    EXPECT_FALSE(dlg->GetOpenExisting());
    EXPECT_TRUE(plat::rtl::SameText(plat::rtl::ToUString(dlg->GetModuleFile().Text()), PathIn(user, "alpha.mod")));
    EXPECT_FALSE(options.ShowWelcome);
    EXPECT_FALSE(dlg->GetShowAtStartup());
    Done();
    // Double-clicks act as OK: on the list it opens, on "create new" it creates.
    EXPECT_EQ(Run([](TdlgWelcome& w, Driver& d) { d.DoubleClick(w.lbModuleFiles); }), mrOk);
    // With no recent file the dialog starts on "create new", so the double-click on the list must
    // also have switched the choice.
    EXPECT_TRUE(dlg->GetOpenExisting());
    Done();
    EXPECT_EQ(Run([](TdlgWelcome& w, Driver& d) { d.DoubleClick(w.rbCreateNew); }), mrOk);
    EXPECT_TRUE(dlg->GetCreateNew());
    Done();
}

}  // namespace
