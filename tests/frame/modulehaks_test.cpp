// A module whose haks are gone or damaged: the open names each hak it could not attach and
// opens the module with its hak list as stored, Module Properties takes the entry out and
// refuses a damaged file as a new hak, and closing detaches every hak the module attached,
// so the next module does not read them. On the sample's kr_haks, which names the damaged
// kr_damaged first and the content hak kr_content second.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "frame/frmifoprop.h"
#include "modulefixture.h"
#include "module/ifo.h"
#include "module/module.h"
#include "plat/rtl/sysutils.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Match;
using plat::testkit::ModalScript;

constexpr uint16_t kHakScriptType = 2009;

std::vector<std::string> HakNames(const std::vector<CExoString>& haks) {
    std::vector<std::string> names;
    for (const CExoString& name : haks) names.emplace_back(name.Text() ? name.Text() : "");
    return names;
}

bool HakScriptFound() { return g_pExoResMan && g_pExoResMan->Exists(CResRef("kr_hak_greet"), kHakScriptType); }

class ModuleHaksTest : public krtest::ModuleFrameTest {
protected:
    std::string HakFile(const char* name) const { return user + "/hak/" + name + ".hak"; }
    // Opens kr_haks through the main window: the warning `named` matches, then the question
    // every module with haks asks.
    void OpenHakModule(const Match& named) {
        ModalScript script;
        script.Box(named, Match::Any(), IDOK);
        ExpectHakQuestion(script, IDYES);
        frame->OpenModule(CExoString(Win(UserModule("kr_haks.mod")).c_str()));
        script.VerifyAllUsed();
    }
};

TEST_F(ModuleHaksTest, OpenNamesEachHakItCannotAttachAndKeepsTheList) {
    StartFrame();
    struct Case {
        const char* name;
        const char* removed;  // the hak file taken from the hak folder first, or null
        const char* named;
        bool scriptFound;
    };
    const Case cases[] = {
        {"damaged first hak", nullptr, "The hak pak \"kr_damaged\" cannot be read.", true},
        {"second hak gone", "kr_content",
         "The module uses hak files that could not be found:\nkr_content\n\nThe hak pak \"kr_damaged\" cannot be read.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string kept = c.removed ? HakFile(c.removed) + ".kept" : std::string();
        if (c.removed) fs::rename(HakFile(c.removed), kept);
        OpenHakModule(Match::Exact(plat::rtl::ToUString(c.named)));
        ASSERT_NE(frame->Module, nullptr);
        ASSERT_NE(frame->Module->ModuleInfo, nullptr);
        EXPECT_EQ(frame->ModuleFileName, CExoString(Win(UserModule("kr_haks.mod")).c_str()));
        EXPECT_NE(frame->LockStream, nullptr);
        EXPECT_EQ(HakNames(frame->Module->ModuleInfo->Haks), (std::vector<std::string>{"kr_damaged", "kr_content"}));
        EXPECT_EQ(HakScriptFound(), c.scriptFound);
        frame->CloseModule(false);
        if (c.removed) fs::rename(kept, HakFile(c.removed));
    }
}

TEST_F(ModuleHaksTest, ClosingDetachesEveryHakTheModuleAttached) {
    StartFrame();
    OpenHakModule(Match::Contains(u"\"kr_damaged\" cannot be read"));
    ASSERT_NE(frame->Module, nullptr);
    ASSERT_TRUE(HakScriptFound());
    // kr_sample names neither hak: what kr_content holds must be gone with kr_haks.
    OpenSampleModule(UserModule("kr_sample.mod"));
    EXPECT_FALSE(HakScriptFound());
    EXPECT_FALSE(g_pExoResMan->Exists(CResRef("kr_hak_skin"), 3));
    frame->CloseModule(false);
}

TEST_F(ModuleHaksTest, ModulePropertiesTakesTheDamagedHakOut) {
    StartFrame();
    OpenHakModule(Match::Contains(u"\"kr_damaged\" cannot be read"));
    ASSERT_NE(frame->Module, nullptr);
    TIFO& info = *frame->Module->ModuleInfo;
    auto* dialog = new TfrmIFOProp(Application);
    dialog->SetModuleInfo(&info);
    dialog->LoadFromModuleInfo();
    ASSERT_EQ(dialog->lbHakFiles->Items().Count(), 2);
    ASSERT_EQ(plat::rtl::ToAnsi(dialog->lbHakFiles->Items()[0]), "kr_damaged");
    dialog->lbHakFiles->SetItemIndex(0);
    dialog->UpdateHakButtons();
    ASSERT_TRUE(dialog->bHakRemove->Enabled());
    dialog->bHakRemove->Click();
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67258)), Match::Any(), IDYES);
        // Shift: no Build after the haks were attached anew.
        uint16_t key = VK_SPACE;
        dialog->m_bOKKeyDown(dialog->m_bOK, key, ssShift);
        script.VerifyAllUsed();
    }
    EXPECT_TRUE(dialog->Committed());
    dialog->Free();
    EXPECT_EQ(HakNames(info.Haks), std::vector<std::string>{"kr_content"});
    EXPECT_TRUE(info.MissingHaks.empty());
    EXPECT_TRUE(HakScriptFound());
    frame->SetModified(0);
    frame->CloseModule(false);
    EXPECT_FALSE(HakScriptFound());
}

TEST_F(ModuleHaksTest, ADamagedHakIsRefusedWhenAdded) {
    StartShownWithSampleModule();
    TIFO info;
    auto* dialog = new TfrmIFOProp(Application);
    dialog->SetModuleInfo(&info);
    dialog->LoadFromModuleInfo();
    struct Case {
        const char* hak;
        bool added;
    };
    const Case cases[] = {{"kr_damaged", false}, {"kr_content", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hak);
        const int index = dialog->cbHakFile->Items().IndexOf(plat::rtl::ToUString(c.hak));
        ASSERT_GE(index, 0) << "the hak folder lists it";
        dialog->cbHakFile->SetItemIndex(index);
        dialog->UpdateHakButtons();
        ModalScript script;
        if (!c.added)
            script.Box(Match::Exact(plat::rtl::ToUString(std::string("The hak pak \"") + c.hak + "\" cannot be read.")),
                       Match::Exact(Tlk(63838)), IDOK);
        dialog->bHakAdd->Click();
        script.VerifyAllUsed();
        EXPECT_EQ(dialog->lbHakFiles->Items().IndexOf(plat::rtl::ToUString(c.hak)) >= 0, c.added);
    }
    dialog->SetModalResult(mrCancel);
    dialog->Free();
}

}  // namespace
