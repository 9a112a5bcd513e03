// The interactive spelling check of the editors on the US dictionary: change all, ignore all
// kept or cleared by "ClearIgnoreChangeAllLists", a word added to the designer's list never
// offered again, Cancel; and the localized-string box coloured and changed through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/testkit/driver.h"
#include "plat/ui/layoutfaults.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "services/dlgspelling.h"
#include "services/krtoptions.h"
#include "services/locedit.h"
#include "services/spelling/spelling.h"
#include "spelling/spellerfixture.h"

namespace {

using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Runs the interactive spelling check on a real speller, with its questions answered by script.
// Answer queues the reply to one question and records the word it offers, Check runs the whole
// check on a text, and the tests compare the offered words, the resulting text and the flags.
// VerifyAllUsed shows that no expected question failed to come up, and the recorded list shows
// their order. The speller and the options are reached through globals, which SetUp points at the
// fixture's objects and TearDown clears.
class InteractiveSpellingTest : public krtest::SpellerTest {
protected:
    void SetUp() override {
        SpellerTest::SetUp();
        // A fatal failure in the base SetUp ends only that function, so it has to be looked for
        // here. TearDown still runs afterwards, which is why it tests the form for null.
        if (HasFatalFailure()) return;
        speller.LoadWordList((folder / spelling::kWordListFileName).string());
        spelling::SetSpeller(&speller);
        KRTOptions = &options;
        form = new TForm(nullptr);
        form->Show();
    }
    void TearDown() override {
        if (form) {
            form->Hide();
            form->Free();
        }
        KRTOptions = nullptr;
        spelling::SetSpeller(nullptr);
    }
    // One question answered with `button`; the offered word is recorded.
    void Answer(ModalScript& script, TButton* TdlgSpelling::*button, const char16_t* changeTo = nullptr) {
        // The button and the text pointer are captured by value, because the handler runs after
        // Answer has returned. The text must live until then, as string literals do.
        script.Form("dlgSpelling", Match::Any(), [this, button, changeTo](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgSpelling&>(form);
            // The caption is a fixed phrase followed by the word, so cutting off the length of the
            // phrase leaves the word.
            offered.push_back(ToAnsi(dialog.lNotFound->Caption()).substr(std::string("Not in the dictionary: ").size()));
            // Every question shows whole: the word, its context and every button.
            for (const std::string& fault : plat::ui::LayoutFaults(dialog)) ADD_FAILURE() << fault;
            for (TButton* TdlgSpelling::*b : {&TdlgSpelling::bChange, &TdlgSpelling::bChangeAll, &TdlgSpelling::bIgnore,
                                              &TdlgSpelling::bIgnoreAll, &TdlgSpelling::bAddToList, &TdlgSpelling::bCancel})
                EXPECT_LE((dialog.*b)->Left() + (dialog.*b)->Width(), dialog.pButtons->ClientWidth()) << (dialog.*b)->Name();
            // Without a replacement the dialog's own proposal stays in the box.
            if (changeTo) dialog.eChangeTo->SetText(changeTo);
            d.Click(dialog.*button);
        });
    }
    TSpellingCheck Check(const char16_t* text) { return CheckSpellingInteractively(form, &speller, text); }

    TKRTOptions options;
    TForm* form = nullptr;
    std::vector<std::string> offered;
};

// One question covers both copies of "evrey". The token in angle brackets is not offered and comes
// through unchanged.
TEST_F(InteractiveSpellingTest, ChangeAllAsksOnceAndChangesEveryCopy) {
    ModalScript script;
    Answer(script, &TdlgSpelling::bChangeAll, u"every");
    const TSpellingCheck check = Check(u"greets evrey visitor, <FirstName>, and evrey guest");
    script.VerifyAllUsed();
    EXPECT_EQ(offered, (std::vector<std::string>{"evrey"}));
    EXPECT_EQ(check.text, u"greets every visitor, <FirstName>, and every guest");
    EXPECT_TRUE(check.changed);
    EXPECT_FALSE(check.cancelled);
}

TEST_F(InteractiveSpellingTest, IgnoreAllLastsUntilTheCheckEndsOrAcrossChecksWhenKept) {
    for (bool clear : {true, false}) {
        options.ClearIgnoreChangeAllLists = clear;
        offered.clear();
        ModalScript script;
        Answer(script, &TdlgSpelling::bIgnoreAll);
        EXPECT_EQ(Check(u"mornnig and mornnig").text, u"mornnig and mornnig");
        // With clearing on, the first check forgets its ignored words when it ends, so the second
        // asks about "mornnig" again and needs an answer. With clearing off the word stays
        // ignored, and one question serves for both checks.
        if (clear) Answer(script, &TdlgSpelling::bIgnore);
        EXPECT_FALSE(Check(u"the mornnig").changed);
        script.VerifyAllUsed();
        const std::vector<std::string> expected =
            clear ? std::vector<std::string>{"mornnig", "mornnig"} : std::vector<std::string>{"mornnig"};
        EXPECT_EQ(offered, expected) << clear;
        // The kept list belongs to the speller and is emptied here so that it does not reach
        // beyond this round.
        speller.ClearCheckLists();
    }
}

TEST_F(InteractiveSpellingTest, AWordAddedToTheListIsNeverOfferedAgain) {
    ModalScript script;
    Answer(script, &TdlgSpelling::bAddToList);
    Answer(script, &TdlgSpelling::bIgnore);
    EXPECT_FALSE(Check(u"Gatewarden waits until the mornnig").changed);
    // No answer is left for this check: the added word must pass without a question, although it
    // belongs to a new text.
    EXPECT_FALSE(Check(u"Gatewarden again").changed);
    script.VerifyAllUsed();
    EXPECT_EQ(offered, (std::vector<std::string>{"Gatewarden", "mornnig"}));
    EXPECT_TRUE(speller.Words().count(u"Gatewarden"));
}

TEST_F(InteractiveSpellingTest, CancelStopsTheCheckKeepingEarlierChanges) {
    ModalScript script;
    Answer(script, &TdlgSpelling::bChange, u"every");
    Answer(script, &TdlgSpelling::bCancel);
    const TSpellingCheck check = Check(u"evrey mornnig evrey dor");
    script.VerifyAllUsed();
    EXPECT_EQ(offered, (std::vector<std::string>{"evrey", "mornnig"}));
    // The first word is changed before Cancel comes at "mornnig". The second "evrey" and "dor" are
    // neither offered nor altered.
    EXPECT_EQ(check.text, u"every mornnig evrey dor");
    EXPECT_TRUE(check.cancelled);
}

TEST_F(InteractiveSpellingTest, TheLocalizedStringBoxIsColouredAndChangedByItsCheck) {
    auto* edit = New<TEdit>(form, form, "eDescription");
    TKRTLocEdit binding(edit);
    CExoLocString text;
    text.AddString(0, CExoString("A guide who greets evrey visitor."), 0);
    binding.SetLocString(text);
    // Without interaction only the colour tells.
    binding.CheckText(false);
    // The colour is the whole answer here: no script exists yet that could reply to a dialog.
    EXPECT_TRUE(binding.SpellingError);
    EXPECT_EQ(edit->Font().Color(), options.TextColorSpellingError);
    ModalScript script;
    Answer(script, &TdlgSpelling::bChange, u"every");
    binding.CheckText(true);
    script.VerifyAllUsed();
    EXPECT_EQ(edit->Text(), u"A guide who greets every visitor.");
    CExoString stored;
    // The correction must reach the bound string as well as the box, or the two would disagree.
    ASSERT_TRUE(binding.LocString.GetString(0, stored, 0));
    EXPECT_STREQ(stored.Text(), "A guide who greets every visitor.");
    EXPECT_FALSE(binding.SpellingError);
    EXPECT_EQ(edit->Font().Color(), clWindowText);
    // With spell checking off nothing is found.
    options.EnableSpellCheck = false;
    edit->SetText(u"evrey");
    // The script has no answers left, so this check must end without a question even though the
    // word is misspelt.
    binding.CheckText(true);
    EXPECT_FALSE(binding.SpellingError);
}

}  // namespace
