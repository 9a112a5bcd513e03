// The About box's texts.
#include <gtest/gtest.h>

#include "frame/dlgabout.h"
#include "framefixture.h"
#include "module/expansions.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "services/tlkstrings.h"
#include "services/windowtitle.h"

namespace {

using namespace plat::ui;
using krtest::FrameTest;
using plat::testkit::Match;

// Text() may be null, so an empty string takes its place before the conversion.
UString Tlk(uint32_t strRef) {
    const CExoString text = GetTlkString(strRef);
    return plat::rtl::ToUString(text.Text() ? text.Text() : "");
}

TEST_F(FrameTest, AboutShowsTheVersionsAndTheInstalledExpansions) {
    StartFrame();
    auto* about = new TdlgAbout(frame, "key text");
    EXPECT_EQ(about->Caption(), WindowTitle(Tlk(7809)) + u" " + ProgramCaption);  // "About Module Editor"
    EXPECT_EQ(about->lApplicationName->Caption(), ProgramCaption);
    EXPECT_EQ(about->lInternal->Caption(), u"");
    EXPECT_EQ(about->lVersionGame->Caption(), Tlk(68653) + u": v1.77");
    EXPECT_EQ(about->lKeyFileString->Caption(), u"key text");
    EXPECT_EQ(about->lExpansionPacks->Caption(), Tlk(83610));
    EXPECT_EQ(about->bOK->Caption(), Tlk(5197));
    EXPECT_EQ(about->bOK->Hint(), Tlk(7205) + u"|" + Tlk(7206));
    struct Case {
        uint16_t mask;
        std::vector<UString> lines;
    };
    const UString format = Tlk(66723);
    // Builds the expected line by putting the number in place of the two characters "%d" in the
    // table's text.
    const auto expansion = [&](int n) { return Tlk(66723).replace(format.find(u"%d"), 2, plat::rtl::ToUString(std::to_string(n).c_str())); };
    // Bit 0 of the mask stands for expansion 1 and bit 1 for expansion 2, so mask 3 lists both in
    // that order.
    const Case cases[] = {{0, {}}, {1, {expansion(1)}}, {2, {expansion(2)}}, {3, {expansion(1), expansion(2)}}};
    for (const Case& c : cases) {
        // The same box is filled repeatedly. The exact line count shows that each call replaces
        // the earlier lines instead of adding to them.
        about->FillTexts("42", c.mask);
        ASSERT_EQ(about->mExpansionPacks->Lines().Count(), static_cast<int>(c.lines.size())) << c.mask;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(about->mExpansionPacks->Lines()[static_cast<int>(i)], c.lines[i]);
    }
    EXPECT_EQ(about->lVersionToolset->Caption(), Tlk(7808) + u": vts42");
    about->FillTexts("", 3);
    // With no version given, the "vts" prefix still appears.
    EXPECT_EQ(about->lVersionToolset->Caption(), Tlk(7808) + u": vts");
    about->Free();
}

TEST_F(FrameTest, AboutCommandShowsTheBoxModally) {
    StartFrame();
    frame->Show();
    UString caption;
    // Starts at -1, a count no list can have, so a script that never ran cannot pass for an empty
    // list.
    int lines = -1;
    plat::testkit::ModalScript script;
    // The script is set up before Execute, which does not return until the modal box closes. The
    // handler copies what it needs while the form is open, then clicks OK to end it.
    script.Form("TdlgAbout", Match::Any(), [&](TForm& form, plat::testkit::Driver& d) {
        auto& about = static_cast<TdlgAbout&>(form);
        caption = about.lApplicationName->Caption();
        lines = about.mExpansionPacks->Lines().Count();
        d.Click(about.bOK);
    });
    frame->actAbout->Execute();
    EXPECT_EQ(caption, ProgramCaption);
    EXPECT_EQ(lines, 2);  // both expansions are installed
}

}  // namespace
