// The browser over the built sample game: its name-filter tables, game scripts
// and the sample module's scripts and placeables.
#include <gtest/gtest.h>

#include "build/resopen.h"
#include "build/resrefmru.h"
#include "exobase/reshelper.h"
#include "exobase/tlktable.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "services/tlkstrings.h"
#include "support/scratchfolder.h"

namespace {

using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::testkit::Driver;
using plat::testkit::Match;
using Names = std::vector<std::string>;

Names ItemsOf(TComboBox* combo) {
    Names names;
    for (int i = 0; i < combo->Items().Count(); ++i) names.push_back(ToAnsi(combo->Items()[i]));
    return names;
}

// Captions are read in row order, so comparing with a list of names checks the sorting as well as
// the filtering.
Names Listed(TdlgResOpen& dlg) {
    Names names;
    for (int i = 0; i < dlg.lvResources->Items().Count(); ++i) names.push_back(ToAnsi(dlg.lvResources->Items()[i]->Caption()));
    return names;
}

class SampleBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        services.AddFolderAlias("HD0INSTALL", KR_SAMPLEGAME_DIR);
        services.AddFolderAlias("MODULES", std::string(KR_SAMPLEUSER_DIR) + "/modules");
        // HD0 is the scratch folder, not the sample game, so whatever is written through this
        // alias stays out of the sample folders.
        services.AddFolderAlias("HD0", folder.HostPath());
        ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
        ASSERT_TRUE(services.ResMan().AddEncapsulatedResourceFile(CExoString("MODULES:kr_sample")));
        ASSERT_TRUE(talk.OpenFile(CExoString("HD0INSTALL:data\\dialog")));
        g_pTlkTable = &talk;
        // Looked up after the key table and the module archive are added, since a resource can be
        // found only in a source already registered.
        moduleInfo = std::make_unique<CResHelper<CRes, 2014>>(CResRef("module"));
        SetResOpenModuleFilter(moduleInfo->m_pRes);
    }
    void TearDown() override {
        Driver().ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        // Cleared while the resource is still held, because moduleInfo is released later, with the
        // fixture's members.
        SetResOpenModuleFilter(nullptr);
        FreeResRefMRULists();
        g_pTlkTable = nullptr;
    }

    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    CTlkTable talk;
    // Declared last and so destroyed first: the resource is let go while the services it came from
    // still exist.
    std::unique_ptr<CResHelper<CRes, 2014>> moduleInfo;
};

TEST_F(SampleBrowser, ScriptsByFilterAndLocation) {
    // Created without an owner, so the test frees it itself after the modal run.
    auto* dlg = Create<TdlgResOpen>(nullptr);
    dlg->SetResType(2009);
    // Index 0 is the empty entry that filters nothing by name; 1 is "Door scripts".
    dlg->SetFilterIndex(1);
    dlg->EnableResType(true);
    // ShowModal does not return until the dialog closes, so the steps are registered beforehand
    // and run while it is open. The final click on Cancel ends the loop and gives the mrCancel
    // checked below.
    plat::testkit::ModalScript script;
    script.Form("TdlgResOpen", Match::Exact(u"Open Resource"), [](TForm& form, Driver& drv) {
        auto& d = static_cast<TdlgResOpen&>(form);
        // Labels from StrRefs and from "Label"; the row without a pattern is left out.
        EXPECT_EQ(ItemsOf(d.cbResRefFilter), (Names{"", "Door scripts", "ChestScripts", "Trap scripts", "ModuleScripts"}));
        EXPECT_EQ(ToAnsi(d.cbResType->Text()), "Script");
        // The module's own door scripts; the one holding the pattern further in is out.
        EXPECT_EQ(Listed(d), (Names{"kr_door_gate"}));
        // The name filter stays in force when the location changes, so the list grows from one
        // door script to six.
        drv.Click(d.rbAllResources);
        EXPECT_EQ(Listed(d), (Names{"kr_door_close", "kr_door_gate", "kr_door_open", "x0_door_lock", "x1_door_bash",
                                    "x2_door_knock"}));
        drv.Screenshot(&d, "doorscripts");
        drv.Pick(d.cbResRefFilter, 2);
        EXPECT_EQ(Listed(d), (Names{"plc_chest_open", "x0_chest_loot", "x1_chest_trap", "x2_chest_guard"}));
        // Index 4 is "ModuleScripts". The list is compared after the location has changed too, so
        // both conditions apply together.
        drv.Pick(d.cbResRefFilter, 4);
        drv.Click(d.rbModuleResourcesOnly);
        EXPECT_EQ(Listed(d), (Names{"mod_heartbeat", "mod_onchat", "mod_onload"}));
        EXPECT_EQ(ToAnsi(d.lResourceCount->Caption()), "3 items");
        // Another type brings its own filters: the five script entries give way to three for
        // placeables, and index 1 now means "Chests".
        drv.Pick(d.cbResType, 11);
        EXPECT_EQ(ToAnsi(d.cbResType->Text()), "Placeable");
        EXPECT_EQ(ItemsOf(d.cbResRefFilter), (Names{"", "Chests", "Boulders"}));
        drv.Pick(d.cbResRefFilter, 1);
        EXPECT_EQ(Listed(d), (Names{"plc_chest_big", "x1_chest_small"}));
        drv.Click(d.bCancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
}

}  // namespace
