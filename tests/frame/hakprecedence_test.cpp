// What the rule tables hold must follow from the files alone: a hak that attached is read
// whether or not another hak of the list failed, a file put into the override folder while the
// editor runs is read at the next open, and a hak wins over the override folder. On the
// sample's content hak kr_content, whose copy of appearance has a row 7 the game's lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "exobase/c2da.h"
#include "frame/frmifoprop.h"
#include "modulefixture.h"
#include "module/module.h"
#include "objects/ruletables.h"
#include "plat/rtl/sysutils.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Match;
using plat::testkit::ModalScript;

int AppearanceRows() {
    return g_pTwoDimArrays && g_pTwoDimArrays->AppearanceTable ? g_pTwoDimArrays->AppearanceTable->m_nNumRows : -1;
}

// The game's appearance has 7 rows, kr_content's 8; this override copy has 9.
void WriteOverrideAppearance(const std::string& folder) {
    std::string text = "2DA V2.0\n\n  LABEL STRING_REF RACE MODELTYPE ENVMAP MOVERATE SIZECATEGORY PORTRAIT "
                       "HELMET_SCALE_M HELMET_SCALE_F WEAPONSCALE WING_TAIL_SCALE\n";
    for (int row = 0; row < 9; ++row)
        text += std::to_string(row) + " Overridden **** H P default NORM 3 **** 1.0 1.0 1.0 1.0\n";
    std::ofstream(folder + "/appearance.2da", std::ios::binary) << text;
}

class HakPrecedenceTest : public krtest::ModuleFrameTest {
protected:
    std::string HakFile(const char* name) const { return user + "/hak/" + name + ".hak"; }
    void OpenModule(const char* file, const Match& warning) {
        ModalScript script;
        script.Box(warning, Match::Any(), IDOK);
        ExpectHakQuestion(script, IDYES);
        frame->OpenModule(CExoString(Win(UserModule(file)).c_str()));
        script.VerifyAllUsed();
        ASSERT_NE(frame->Module, nullptr);
    }
};

// kr_haks opened while kr_content was away; back in the folder, Module Properties moves it
// first, which attaches it anew while kr_damaged still fails: its row must be read now, as a
// restart would read it.
TEST_F(HakPrecedenceTest, AHakThatAttachesIsReadThoughAnotherFails) {
    StartFrame();
    const std::string kept = HakFile("kr_content") + ".kept";
    fs::rename(HakFile("kr_content"), kept);
    OpenModule("kr_haks.mod", Match::Contains(u"kr_content"));
    EXPECT_EQ(AppearanceRows(), 7);
    fs::rename(kept, HakFile("kr_content"));
    auto* dialog = new TfrmIFOProp(Application);
    dialog->SetModuleInfo(frame->Module->ModuleInfo.get());
    dialog->LoadFromModuleInfo();
    ASSERT_EQ(dialog->lbHakFiles->Items().Count(), 2);
    dialog->lbHakFiles->SetItemIndex(1);
    dialog->UpdateHakButtons();
    dialog->bHakMoveUp->Click();
    {
        ModalScript script;
        script.Box(Match::Exact(Tlk(67258)), Match::Any(), IDYES);
        script.Box(Match::Contains(u"kr_damaged"), Match::Any(), IDOK);
        uint16_t key = VK_SPACE;
        dialog->m_bOKKeyDown(dialog->m_bOK, key, ssShift);
        script.VerifyAllUsed();
    }
    dialog->Free();
    EXPECT_EQ(AppearanceRows(), 8) << "the attached hak's row is not read";
    frame->SetModified(0);
    frame->CloseModule(false);
}

// The order of the sources: a hak over the override folder over the game's archives, read
// anew at each open.
TEST_F(HakPrecedenceTest, TheOverrideFolderIsReadAtEachOpenAndAHakWinsOverIt) {
    StartFrame();
    OpenSampleModule(UserModule("kr_sample.mod"));
    EXPECT_EQ(AppearanceRows(), 7);
    frame->CloseModule(false);
    fs::create_directories(user + "/override");
    WriteOverrideAppearance(user + "/override");
    OpenSampleModule(UserModule("kr_sample.mod"));
    EXPECT_EQ(AppearanceRows(), 9) << "the override folder's new file is not read";
    frame->CloseModule(false);
    OpenModule("kr_haks.mod", Match::Contains(u"kr_damaged"));
    EXPECT_EQ(AppearanceRows(), 8) << "the hak does not win over the override folder";
    frame->CloseModule(false);
    fs::remove(user + "/override/appearance.2da");
    OpenSampleModule(UserModule("kr_sample.mod"));
    EXPECT_EQ(AppearanceRows(), 7) << "the override folder's removed file is still read";
    frame->CloseModule(false);
}

}  // namespace
