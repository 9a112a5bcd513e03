// The sample game shows both override warnings: a base table and the hak's
// copy of another base table, with the sample talk table's texts.
#include <gtest/gtest.h>

#include "build/hakpak.h"
#include "exobase/tlktable.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "services/krtdlgwarn.h"
#include "services/krtoptions.h"
#include "moduleservices/resourceoverride.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "support/samplegamefixture.h"

namespace {

using plat::testkit::Match;
using plat::testkit::ModalScript;

// The tests point the globals at their own locals, which are gone when TearDown runs, also after a
// failed assertion. Clearing them keeps later tests from reaching those objects.
class SampleOverrideTest : public krtest::SampleGameTest {
protected:
    void TearDown() override {
        plat::testkit::CheckNoFormsLeftOpen();
        ToolsetGlobals.HakPaks = nullptr;
        KRTOptions = nullptr;
        g_pTlkTable = nullptr;
    }
};

TEST_F(SampleOverrideTest, TheSampleHakShadowsABaseTable) {
    ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
    services.AddFolderAlias("HAK", user + "/hak");
    services.AddFolderAlias("WORKTEMP", user + "/modules");
    ASSERT_TRUE(services.ResMan().AddEncapsulatedResourceFile(CExoString("HAK:kr_sample")));
    CTlkTable tlk;
    ASSERT_TRUE(tlk.OpenFile(CExoString("HD0INSTALL:data\\dialog")));
    g_pTlkTable = &tlk;
    // No option is changed here, so the test relies on both warnings being on in a new
    // TKRTOptions.
    TKRTOptions options;
    KRTOptions = &options;
    TKRHakPakList haks;
    haks.LoadHaks({CExoString("kr_sample")}, nullptr);
    ToolsetGlobals.HakPaks = &haks;
    EXPECT_EQ(haks.TotalResourceCount(), 2);
    // The hak's list is asked in mixed case, while the check below uses "tailmodel"; both must
    // find the same entry.
    EXPECT_TRUE(haks.Contains(std::string("TailModel"), 2017));

    ModalScript script;
    // Builds a form handler that looks for part of the text, because the caption also holds the
    // question. The captures are by value, since the handler runs after this lambda has returned.
    auto answer = [](const char16_t* expected, bool yes) {
        return [expected, yes](plat::ui::TForm& form, plat::testkit::Driver& d) {
            auto& dialog = static_cast<TdlgWarning&>(form);
            EXPECT_NE(dialog.lWarning->Caption().find(expected), std::u16string::npos);
            d.Click(yes ? dialog.bYes : dialog.bNo);
        };
    };
    // Both entries match the same class and caption, so their order has to follow the two calls
    // below: gender first, then tailmodel.
    script.Form("TdlgWarning", Match::Exact(u"Warning"),
                answer(u"gender.2da is a standard resource of the game.", true));
    script.Form("TdlgWarning", Match::Exact(u"Warning"),
                answer(u"The resource tailmodel.2da comes from a hak pak", false));
    bool isFree = true;
    EXPECT_TRUE(CheckStandardResourceOverride(CResRef("gender"), 2017, isFree, false, true));
    EXPECT_FALSE(isFree);
    // The scripted No makes this call return false, where the Yes before it gave true.
    EXPECT_FALSE(CheckStandardResourceOverride(CResRef("tailmodel"), 2017, isFree, false, true));
    EXPECT_FALSE(isFree);
}

}  // namespace
