// The warning before a new resource name overrides a standard resource or a
// hak resource: every source against the two warning settings, ask and quiet.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "build/hakpak.h"
#include "exobase/tlktable.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "services/krtdlgwarn.h"
#include "services/krtoptions.h"
#include "moduleservices/resourceoverride.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "support/resmanfixture.h"
#include "support/tlkwriter.h"

namespace {

using plat::testkit::Match;
using plat::testkit::ModalScript;

// Globals such as KRTOptions and g_pTlkTable point at members of this fixture, so SetUp installs
// them and TearDown clears them before the members are destroyed. The driver is a member too,
// because it has to outlive any form a test opens.
class ResourceOverrideTest : public krtest::ResManTest {
protected:
    void SetUp() override {
        ResManTest::SetUp();
        // A fatal assertion leaves only the function it is in, so a failed base SetUp returns here
        // and has to be checked for.
        if (HasFatalFailure()) return;
        AddFolderAlias("TLK", "tlk");
        // The placeholders differ: 83294 takes the whole file name in one %s, as in "Standard
        // STD_talk.dlg.", while 9172 takes name and extension apart, as in "In a hak: Hak_Talk,
        // dlg."
        const krtest::TlkFileContent spec = krtest::TlkFromTexts({
            {83294, "Standard %s."}, {9172, "In a hak: %s, %s."}, {67052, "Go on?"}, {63840, "Warning"}});
        ASSERT_TRUE(krtest::WriteTlkPair(temp.HostPathOf("tlk"), "dialog", spec, nullptr));
        ASSERT_TRUE(tlk.OpenFile(CExoString("TLK:dialog")));
        g_pTlkTable = &tlk;
        KRTOptions = &options;

        // Standard resources in a folder source; the module's own in the work folder,
        // one of them also a standard name; a hak with a resource of its own.
        WriteLoose("install/override/std_talk.dlg", "x");
        WriteLoose("install/override/shadowed.dlg", "x");
        WriteLoose("work/Work_Talk.dlg", "x");
        WriteLoose("work/shadowed.dlg", "x");
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("OVERRIDEINSTALL:")));
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
        krtest::ErfContents hak;
        hak.signature = "HAK ";
        hak.entries = {{"hak_talk", 2029, krtest::BytesOf("x")}};
        WriteEncapsulated("user/hak/talks.hak", hak);
        ASSERT_TRUE(resman->AddEncapsulatedResourceFile(CExoString("HAK:talks")));
        // The hak is registered twice. The resource manager makes its contents exist, and this
        // list lets the check tell them from standard resources.
        haks.AddHak(temp.PathOf("user/hak/talks.hak"), nullptr);
        ToolsetGlobals.HakPaks = &haks;
    }
    void TearDown() override {
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        ToolsetGlobals.HakPaks = nullptr;
        KRTOptions = nullptr;
        g_pTlkTable = nullptr;
        ResManTest::TearDown();
    }

    CTlkTable tlk;
    TKRTOptions options;
    TKRHakPakList haks;
    plat::testkit::Driver driver;
};

// Runs five sources through two values each of both settings, ask and quiet, 80 cases in all, and
// works out the expected outcome of each from the table.
TEST_F(ResourceOverrideTest, EverySourceAgainstTheSettingsAskAndQuiet) {
    enum Source { kStandard, kWork, kStandardInWork, kHak, kMissing };
    // free is the value expected in isFree; a null warning marks a source that never warns,
    // whatever the settings.
    struct Resource { Source source; const char* resRef; bool free; const char* warning; };
    // The names differ in case from the files on purpose: STD_talk must find std_talk.dlg, and the
    // warning must repeat the caller's spelling.
    const Resource resources[] = {
        {kStandard, "STD_talk", false, "Standard STD_talk.dlg."},
        {kWork, "work_talk", true, nullptr},
        {kStandardInWork, "shadowed", true, nullptr},
        {kHak, "Hak_Talk", false, "In a hak: Hak_Talk, dlg."},
        {kMissing, "nowhere", true, nullptr},
    };
    int caseNumber = 0;
    for (const Resource& r : resources)
        for (int standardFlag : {0, 1})
            for (int hakFlag : {0, 1})
                for (bool ask : {false, true})
                    for (bool quiet : {false, true}) {
                        SCOPED_TRACE(testing::Message() << r.resRef << " standard " << standardFlag << " hak "
                                                        << hakFlag << " ask " << ask << " quiet " << quiet);
                        // Both settings are written anew for each case, because ticking the box in
                        // an earlier one sets its option to 0.
                        options.StandardResourceWarning = standardFlag;
                        options.ResourceInHak = hakFlag;
                        // Each warning obeys its own setting alone; work and missing resources
                        // have none, so this is false for them.
                        const bool flagOn = r.source == kStandard ? standardFlag : (r.source == kHak && hakFlag);
                        const bool shown = r.warning && !quiet && flagOn;
                        // Alternate the answers: No (where asked) and "Never warn again".
                        const bool answerNo = ask && (++caseNumber % 2 == 0);
                        // The && above skips the increment when ask is false, so those cases reuse
                        // the last number. With both flags at 1, the standard resource arrives
                        // there with 6, and the box is ticked in a form that has only OK.
                        const bool neverAgain = caseNumber % 3 == 0;
                        ModalScript script;
                        std::string text = r.warning ? r.warning : "";
                        if (ask) text += "\n\nGo on?";
                        if (shown) {
                            // The answer must be scripted before the call below, since a modal
                            // form holds that call until it is closed.
                            script.Form("TdlgWarning", Match::Exact(u"Warning"), [&](plat::ui::TForm& form, plat::testkit::Driver& d) {
                                auto& dialog = static_cast<TdlgWarning&>(form);
                                EXPECT_EQ(plat::rtl::ToAnsi(dialog.lWarning->Caption()), text);
                                EXPECT_EQ(dialog.bYes->Visible(), ask);
                                EXPECT_EQ(dialog.bOk->Visible(), !ask);
                                // The box comes first, because the button click ends the dialog.
                                if (neverAgain) d.Click(dialog.xbNoDisplay);
                                d.Click(ask ? (answerNo ? dialog.bNo : dialog.bYes) : dialog.bOk);
                            });
                        }
                        // Starting from the opposite of the expected value makes a call that never
                        // sets isFree fail.
                        bool isFree = !r.free;
                        const bool result = CheckStandardResourceOverride(CResRef(r.resRef), 2029, isFree, quiet, ask);
                        EXPECT_EQ(isFree, r.free);
                        // Going on is the default: a warning that is not shown, or is closed with
                        // OK or Yes, still gives true.
                        EXPECT_EQ(result, !(shown && answerNo));
                        const int32_t& flag = r.source == kStandard ? options.StandardResourceWarning : options.ResourceInHak;
                        if (r.source == kStandard || r.source == kHak) {
                            // Only a ticked box in a shown form turns the setting to 0, and only
                            // the setting of the warning that was shown.
                            EXPECT_EQ(flag, shown && neverAgain ? 0 : (r.source == kStandard ? standardFlag : hakFlag));
                        }
                    }
}

TEST_F(ResourceOverrideTest, WithoutAHakListOrAPlainNameNothingIsInTheModule) {
    ToolsetGlobals.HakPaks = nullptr;
    options.StandardResourceWarning = 0;
    bool isFree = true;
    // No form is scripted: with the setting at 0 the check must return true without asking, even
    // though quiet is false.
    EXPECT_TRUE(CheckStandardResourceOverride(CResRef("hak_talk"), 2029, isFree, false, true));
    EXPECT_FALSE(isFree);  // seen as a standard resource, whose warning is off
    // A name with path characters is never looked up outside the work folder:
    // "..\\escaped" would name the file beside it.
    WriteLoose("escaped.dlg", "x");
    krtest::ErfContents other;
    other.signature = "HAK ";
    other.entries = {{"..\\escaped", 2029, krtest::BytesOf("x")}};
    WriteEncapsulated("user/hak/other.hak", other);
    ASSERT_TRUE(resman->AddEncapsulatedResourceFile(CExoString("HAK:other")));
    // The resource manager has to know the name, since one found nowhere would count as free, like
    // "nowhere" in the test above.
    ASSERT_TRUE(resman->Exists(CResRef("..\\escaped"), 2029));
    CheckStandardResourceOverride(CResRef("..\\escaped"), 2029, isFree, true, false);
    EXPECT_FALSE(isFree);
}

}  // namespace
