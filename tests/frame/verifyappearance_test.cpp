// Placed objects whose appearance row the tables lack (the hak that had it gone) are drawn as
// nothing in the area; the Build's missing pass lists each, so they do not vanish without a
// word. On the sample's clean kr_share, its keeper and its crate given rows no table has.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "modulefixture.h"
#include "module/module.h"
#include "objects/creatureinstance.h"
#include "objects/displaynames.h"
#include "objects/gitfile.h"
#include "objects/placeableinstance.h"
#include "plat/rtl/sysutils.h"
#include "services/tlkstrings.h"
#include "support/verifylines.h"
#include "verify/verifymodule.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class BuildAppearanceTest : public krtest::ModuleFrameTest {};

TEST_F(BuildAppearanceTest, PlacedObjectsWhoseAppearanceRowIsMissingAreListed) {
    StartShownWithUserModule("kr_share.mod");
    const std::string work = plat::rtl::ToAnsi(plat::rtl::ToUString(frame->Module->WorkDirectory.Text()));
    {
        TGITFile instances(nullptr, nullptr);
        instances.Load(CExoString("kr_sh_yard"));
        ASSERT_FALSE(instances.CreatureList.empty());
        ASSERT_FALSE(instances.PlaceableList.empty());
        instances.CreatureList[0]->AsCreature()->Appearance = 7;
        instances.PlaceableList[0]->AsPlaceable()->Appearance = 250;
        ASSERT_TRUE(instances.Save(CExoString((work + "\\kr_sh_yard.git").c_str())));
    }
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    std::vector<std::string> lines;
    ModalScript script;
    script.Form("TdlgVerifyModule", Match::Any(), [&](TForm& form, Driver& d) {
        auto& dialog = static_cast<TdlgVerifyModule&>(form);
        dialog.Box(kBoxMissing)->SetChecked(true);
        dialog.Box(kBoxMissingAreas)->SetChecked(true);
        d.Click(dialog.bVerify);
        lines = krtest::VerifyLines(dialog);
        d.Click(dialog.bDone);
    });
    TdlgVerifyModule dialog(frame, true, frame->Module->ModuleInfo.get());
    dialog.ShowModal();
    const std::vector<std::string> expected = {
        std::string(FormatTlkString(114008, "Gate Yard", ResourceTypeDisplayName(2027), 0, 7, "appearance").Text()) +
            " {1 kr_sh_yard 2027 0}",
        std::string(FormatTlkString(114008, "Gate Yard", ResourceTypeDisplayName(2044), 0, 250, "placeables").Text()) +
            " {1 kr_sh_yard 2044 0}",
    };
    for (const std::string& line : expected)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
            << line << " not in " << ::testing::PrintToString(lines);
    frame->SetModuleModified(0);
}

}  // namespace
