// The token selector, driven as a user would.
#include <gtest/gtest.h>

#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/forms.h"
#include "servicesfixture.h"
#include "services/dlgtokenselector.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

class TokenSelectorTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // StrRef 7977 holds the caption that Run matches exactly, so the two texts must stay the
        // same.
        OpenTalkTable({{100, "Hello there"}, {101, "Second"}, {102, "Third"}, {200, "Lore"}, {201, "Spot"},
                       {300, "Fighter"}, {301, "Wizard"}, {7977, "Select Token"}});
        // Row 0 has an empty StrRef2 between filled columns, so a reader that stopped at the first
        // "****" would miss 101 and 102.
        WriteTable("stringtokens",
                   "2DA V2.0\n\n   Token Category StrRef1 StrRef2 StrRef3 StrRef4\n"
                   "0  FullName 1 100 **** 101 102\n"
                   "1  Class 2 **** **** **** ****\n");
        WriteTable("skills", "2DA V2.0\n\n   Label Name\n0 Lore 200\n1 Spot 201\n2 Bad ****\n");
        WriteTable("classes", "2DA V2.0\n\n   Label Name\n0 Fighter 300\n1 Wizard 301\n");
    }
    // Shows the dialog modally; `act` plays the user. Returns the token after OK, or "cancel".
    std::string Run(const std::function<void(TdlgTokenSelector&, Driver&)>& act) {
        auto* dlg = Create<TdlgTokenSelector>(nullptr);
        plat::testkit::ModalScript script;
        // The script is set up before ShowModal because that call returns only once the dialog has
        // closed; act runs inside it.
        script.Form("TdlgTokenSelector", Match::Exact(u"Select Token"),
                    [&](TForm& form, Driver& d) { act(static_cast<TdlgTokenSelector&>(form), d); });
        // The token is read before Free destroys the dialog. A null text becomes "", which keeps
        // OK without a token distinct from "cancel".
        std::string result = dlg->ShowModal() == mrOk ? std::string(dlg->GetToken().Text() ? dlg->GetToken().Text() : "") : "cancel";
        dlg->Free();
        return result;
    }
};

TEST_F(TokenSelectorTest, PickATokenAndSeeItsSortedExamples) {
    std::vector<UString> examples;
    std::string token = Run([&](TdlgTokenSelector& dlg, Driver& d) {
        // A failed ASSERT_EQ returns from this lambda only, not from the test.
        ASSERT_EQ(dlg.lbTokens->Items().Count(), 2);
        d.Select(dlg.lbTokens, 0);
        d.Screenshot(&dlg, "standard");
        // The examples are copied out here because the list box belongs to a dialog that is gone
        // once Run returns.
        for (int i = 0; i < dlg.lbExamples->Items().Count(); ++i) examples.push_back(dlg.lbExamples->Items()[i]);
        d.Click(dlg.bOK);
    });
    EXPECT_EQ(token, "<FullName>");
    EXPECT_EQ(examples, (std::vector<UString>{u"Hello there", u"Second", u"Third"}));  // "****" gives none
}

TEST_F(TokenSelectorTest, OkWithoutATokenGivesNothingAndCancelCancels) {
    EXPECT_EQ(Run([](TdlgTokenSelector& dlg, Driver& d) { d.Click(dlg.bOK); }), "");
    // Escape goes to the list box, not to the form, and still ends the dialog as cancelled.
    EXPECT_EQ(Run([](TdlgTokenSelector& dlg, Driver& d) { d.Key(dlg.lbTokens, VK_ESCAPE); }), "cancel");
}

TEST_F(TokenSelectorTest, MarkupPageBuildsActionHighlightAndSkillCheck) {
    struct Case { int radio; const char* typed; const char* expected; };
    // An empty text still gives a complete token with empty brackets. The skill case can leave
    // typed null because the radio 2 branch below never reads it.
    const Case cases[] = {
        {0, "", "<StartAction>[]</Start>"},
        {0, "waves", "<StartAction>[waves]</Start>"},
        {1, "gold", "<StartHighlight>[gold]</Start>"},
        {2, nullptr, "<StartCheck>[Spot]</Start>"},
    };
    for (const Case& c : cases) {
        std::string token = Run([&](TdlgTokenSelector& dlg, Driver& d) {
            d.SelectTab(dlg.pcMain, dlg.tsHighlight);
            TRadioButton* radios[] = {dlg.rbHighlightAction, dlg.rbHighlight, dlg.rbHighlightSkillCheck};
            d.Click(radios[c.radio]);
            // The skill box is enabled just while the skill radio is chosen, so the click has to
            // come before the pick.
            EXPECT_EQ(dlg.cbHighlightSkill->Enabled(), c.radio == 2);
            // Index 1 is Spot, the second row of the skills table.
            if (c.radio == 2) d.Pick(dlg.cbHighlightSkill, 1);
            else if (*c.typed) d.Type(c.radio == 0 ? dlg.eHighlightAction : dlg.eHighlight, plat::rtl::ToUString(c.typed));
            d.Click(dlg.bOK);
        });
        EXPECT_EQ(token, c.expected);
    }
}

TEST_F(TokenSelectorTest, ClassTokenListsLowerCaseClassNamesOnce) {
    // Replaces the fixture's stringtokens table before Run creates the dialog. Seven filler rows
    // put "class" at index 7.
    WriteTable("stringtokens", "2DA V2.0\n\n   Token Category StrRef1\n"
                               "0 a 0 ****\n1 b 0 ****\n2 c 0 ****\n3 d 0 ****\n4 e 0 ****\n5 f 0 ****\n6 g 0 ****\n"
                               "7 class 0 ****\n");
    std::string token = Run([](TdlgTokenSelector& dlg, Driver& d) {
        d.Select(dlg.lbTokens, 7);
        d.Select(dlg.lbTokens, 0);
        // Choosing "class" a second time must refill the example list, not add to it: two class
        // names, not four.
        d.Select(dlg.lbTokens, 7);
        ASSERT_EQ(dlg.lbExamples->Items().Count(), 2);
        EXPECT_EQ(dlg.lbExamples->Items()[0], u"fighter");
        d.Click(dlg.bCancel);
    });
    EXPECT_EQ(token, "cancel");
}

}  // namespace
