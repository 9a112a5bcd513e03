// Pictures of the welcome dialog and of every Options page on the sample
// game's talk table and module folders. Run offscreen with the suite, and
// under Xvfb as a real window (OptionsDialogsUnderXvfb).
#include <gtest/gtest.h>

#include <algorithm>

#include "exobase/tlktable.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "options/dlgoptions.h"
#include "options/dlgwelcome.h"
#include "services/krtoptions.h"
#include "services/tlkstrings.h"
#include "support/scratchfolder.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

// Each test gets a fresh fixture whose talk table and options are reached through global pointers,
// so a dialog must be created after SetUp and freed before TearDown clears them.
class SampleGameScreens : public ::testing::Test {
protected:
    void SetUp() override {
        services.AddFolderAlias("HD0INSTALL", KR_SAMPLEGAME_DIR);
        services.AddFolderAlias("MODULES", std::string(KR_SAMPLEUSER_DIR) + "/modules");
        services.AddFolderAlias("MODULESINSTALL", std::string(KR_SAMPLEGAME_DIR) + "/modules");
        // The path goes through HD0INSTALL, so the alias has to be added first.
        ASSERT_TRUE(tlk.OpenFile(CExoString("HD0INSTALL:data\\dialog")));
        g_pTlkTable = &tlk;
        options.SpellCheckAvailable = true;
        KRTOptions = &options;
    }
    void TearDown() override {
        // Pending messages run before the check for open forms, and both happen while the global
        // pointers still lead to live members.
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        KRTOptions = nullptr;
        g_pTlkTable = nullptr;
    }

    // The folder stands before the services because they are constructed from it, and members are
    // destroyed in reverse order.
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    CTlkTable tlk;
    TKRTOptions options;
    Driver driver;
};

TEST_F(SampleGameScreens, WelcomeListsTheSampleModules) {
    auto* dlg = new TdlgWelcome(nullptr);
    std::vector<UString> names;
    plat::testkit::ModalScript script;
    // The handler is registered before ShowModal, which returns only once the dialog closes; the
    // Cancel click at the handler's end closes it.
    script.Form("TdlgWelcome", Match::Any(), [&](TForm& form, Driver& d) {
        auto& w = static_cast<TdlgWelcome&>(form);
        for (int i = 0; i < w.lbModuleFiles->Items().Count(); ++i) names.push_back(w.lbModuleFiles->Items()[i]);
        d.Screenshot(&w, "welcome");
        d.Click(w.bCancel);
    });
    dlg->ShowModal();
    dlg->Free();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<UString>{u"kr_buildcheck", u"kr_crossing", u"kr_haks", u"kr_sample", u"kr_share",
                                           u"kr_spelling"}));
}

TEST_F(SampleGameScreens, EveryOptionsPage) {
    auto* dlg = new TdlgOptions(nullptr);
    dlg->LoadFromOptions(&options);
    plat::testkit::ModalScript script;
    script.Form("TdlgOptions", Match::Exact(u"Options"), [&](TForm& form, Driver& d) {
        auto& o = static_cast<TdlgOptions&>(form);
        const char* const names[] = {"general", "area", "script editor", "conversation editor", "spell check",
                                     "sound", "language"};
        int page = 0;
        // GetFirstNode and getNextSibling visit top-level nodes only, and page counts along with
        // them, so the first node's picture is "general" and the seventh's "language".
        for (TTreeNode* n = o.tvOptions->Items().GetFirstNode(); n; n = n->getNextSibling(), ++page) {
            EXPECT_FALSE(n->Text().empty()) << page;  // every page name is in the sample
            d.SelectNode(n);
            d.Screenshot(&o, names[page]);
        }
        EXPECT_EQ(page, 7);
        d.Click(o.bCancel);
    });
    dlg->ShowModal();
    dlg->Free();
}

}  // namespace
