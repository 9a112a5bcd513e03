// The localized-string binding on real controls: shown text, highlight,
// stored genders, handler chaining and restoration, checks and colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "servicesfixture.h"
#include "services/krtoptions.h"
#include "services/locedit.h"
#include "services/tlkstrings.h"

namespace {

using namespace plat::ui;

std::string LocText(const CExoLocString& string, int32_t language, uint8_t gender) {
    CExoString text;
    if (!string.GetString(language, text, gender)) return "<none>";
    return text.Text();
}

class LocEditTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        OpenTalkTable({{123, "Oak door"}});
        // Bindings read the options through this global, so a change a test makes to `options`
        // counts from the next call on.
        KRTOptions = &options;
        form = new TForm(nullptr);
        edit = New<TEdit>(form, form, "eName");
        memo = New<TMemo>(form, form, "mDescription");
        other = New<TEdit>(form, form, "eOther");
        form->Show();
    }
    void TearDown() override {
        if (form) {
            // Bindings are locals of the tests, so they have already let go of the controls when
            // the form, the controls' owner, is freed.
            form->Hide();
            form->Free();
        }
        KRTOptions = nullptr;
        // One test edits language 2; the global must not carry that over to the next.
        EditingLanguage = 0;
        ServicesTest::TearDown();
    }
    // Holds a StrRef and no text of its own, so what is shown comes from the talk table.
    static CExoLocString TalkTableString() {
        CExoLocString string;
        string.StrRef = 123;
        return string;
    }

    TKRTOptions options;
    TForm* form = nullptr;
    TEdit *edit = nullptr, *other = nullptr;
    TMemo* memo = nullptr;
};

TEST_F(LocEditTest, HighlightFollowsLoadingTypingAndLeaving) {
    TKRTLocEdit binding(edit);
    binding.SetLocString(TalkTableString());
    EXPECT_EQ(edit->Text(), u"Oak door");
    EXPECT_TRUE(binding.TalkTableHighlight);
    EXPECT_EQ(edit->Color(), clInfoBk);
    EXPECT_EQ(edit->Font().Color(), clInfoText);
    EXPECT_EQ(binding.LocString.GetStringCount(), 0);  // loading stores nothing

    driver.Focus(edit);
    edit->UserSetSelection(8, 0);
    driver.Type(edit, u"s");
    EXPECT_FALSE(binding.TalkTableHighlight);
    EXPECT_EQ(edit->Color(), clWindow);
    EXPECT_EQ(edit->Font().Color(), clWindowText);
    EXPECT_EQ(LocText(binding.LocString, 0, 0), "Oak doors");

    // Restoring the talk-table wording does not bring the highlight back while the edit has the
    // focus; it returns on leaving.
    edit->UserReplaceText(u"Oak door");
    EXPECT_FALSE(binding.TalkTableHighlight);
    driver.Focus(other);
    EXPECT_TRUE(binding.TalkTableHighlight);
    EXPECT_EQ(edit->Color(), clInfoBk);

    CExoLocString own;  // the same text without a StrRef is never highlighted
    own.AddString(0, CExoString("Oak door"));
    binding.SetLocString(own);
    EXPECT_EQ(edit->Text(), u"Oak door");
    EXPECT_FALSE(binding.TalkTableHighlight);

    // The global is cleared before the table is destroyed, so it does not point at a freed object.
    // The StrRef still marks the text as the table's, even though it is now empty, so the
    // highlight is expected below.
    g_pTlkTable = nullptr;  // without a talk table the texts are empty
    tlk.reset();
    binding.SetLocString(TalkTableString());
    EXPECT_EQ(edit->Text(), u"");
    EXPECT_TRUE(binding.TalkTableHighlight);
}

TEST_F(LocEditTest, TypingWritesGenderZeroAndDropsTheFeminineText) {
    // Set before the bindings are made, since a binding takes its Language from this global when
    // constructed.
    EditingLanguage = 2;
    CExoLocString string;
    string.AddString(2, CExoString("Eichentor"), 0);
    string.AddString(2, CExoString("Eichenpforte"), 1);
    string.AddString(0, CExoString("Oak gate"), 0);

    TKRTLocEdit untouched(other);
    untouched.SetLocString(string);
    driver.Focus(other);
    driver.Focus(edit);  // entering and leaving without an edit keeps both genders
    EXPECT_EQ(LocText(untouched.LocString, 2, 1), "Eichenpforte");

    TKRTLocEdit binding(edit);
    EXPECT_EQ(binding.Language, 2);
    binding.SetLocString(string);
    EXPECT_EQ(edit->Text(), u"Eichentor");
    edit->UserSetSelection(9, 0);
    driver.Type(edit, u"e");
    EXPECT_EQ(LocText(binding.LocString, 2, 0), "Eichentore");
    // An edit leaves one text for the language: gender 0 gets the new wording and the old gender 1
    // text is removed, so the two cannot disagree. The text of language 0 is left alone.
    EXPECT_EQ(LocText(binding.LocString, 2, 1), "<none>");
    EXPECT_EQ(LocText(binding.LocString, 0, 0), "Oak gate");

    CExoLocString feminineOnly;
    feminineOnly.AddString(2, CExoString("Pforte"), 1);
    binding.SetLocString(feminineOnly);
    EXPECT_EQ(edit->Text(), u"Pforte");  // shown through the other gender
}

TEST_F(LocEditTest, OwnHandlersRunAfterTheBindingsAndComeBack) {
    std::vector<std::string> calls;
    // Builds a handler that logs its call and flags a sender other than the expected control, so
    // the binding has to pass the control on as the sender.
    auto record = [&calls](const char* what, TObject* expected) {
        return [&calls, what, expected](TObject* sender) {
            calls.push_back(std::string(what) + (sender == expected ? "" : " (wrong sender)"));
        };
    };
    edit->OnChange = record("change", edit);
    edit->OnEnter = record("enter", edit);
    edit->OnExit = record("exit", edit);
    edit->OnKeyDown = [&calls](TObject*, uint16_t& key, TShiftState) { calls.push_back("key " + std::to_string(key)); };
    memo->OnChange = record("memo change", memo);
    // Focus is parked elsewhere and the log emptied, so that the list checked below starts with
    // the events seen under the binding.
    driver.Focus(other);
    calls.clear();
    {
        TKRTLocEdit binding(edit);
        driver.Focus(edit);
        edit->UserReplaceText(u"Ash");
        EXPECT_EQ(LocText(binding.LocString, 0, 0), "Ash");
        driver.Key(edit, 118);  // F7 checks and still reaches the control's own handler
        driver.Focus(other);
        EXPECT_EQ(calls, (std::vector<std::string>{"enter", "change", "key 118", "exit"}));

        // Moving the binding to the memo gives the edit its own OnChange back. LocString is kept
        // through the move, so "Elm" in the edit no longer reaches it and it still holds "Ash".
        binding.BindMemo(memo);
        calls.clear();
        edit->UserReplaceText(u"Elm");  // the edit has its own handler back
        EXPECT_EQ(LocText(binding.LocString, 0, 0), "Ash");
        memo->UserReplaceText(u"Yew");
        EXPECT_EQ(LocText(binding.LocString, 0, 0), "Yew");
        EXPECT_EQ(calls, (std::vector<std::string>{"change", "memo change"}));
    }
    calls.clear();
    memo->UserReplaceText(u"Fir");  // the memo outlived its binding
    EXPECT_EQ(calls, (std::vector<std::string>{"memo change"}));

    // Controls freed before their binding, bound or bound before, are never touched again.
    auto* button = New<TButton>(form, form, "bLanguage");
    auto* doomed = New<TEdit>(form, form, "eDoomed");
    auto* left = New<TEdit>(form, form, "eLeft");
    auto* oldButton = New<TButton>(form, form, "bOld");
    // `left` and `oldButton` are replaced before they are freed, while `doomed` and `button` are
    // still bound. The binding has to forget the controls in both cases, including any it would
    // put handlers back on.
    TKRTLocEdit binding(left);
    binding.SetLanguageButton(oldButton);
    binding.BindEdit(doomed);
    binding.SetLanguageButton(button);
    left->Free();
    oldButton->Free();
    doomed->Free();
    button->Free();
    EXPECT_EQ(binding.Edit, nullptr);
    EXPECT_EQ(binding.LanguageButton, nullptr);
    // With no control bound, loading a string and binding a new edit must both still work.
    binding.SetLocString(TalkTableString());
    binding.BindEdit(other);
}

TEST_F(LocEditTest, ChecksColoursAndNoCheck) {
    options.TextColorSpellingError = 0x000011;
    options.TextColorGrammaticalError = 0x002200;
    options.TextColorSpellingAndGrammaticalError = 0x330000;
    TKRTLocEdit binding(edit);
    struct Case { bool enabled, spelling, grammar; TColor font; };
    // Both flags together choose the third colour, not one of the first two; with checks disabled
    // the flags have no effect on the font.
    const Case cases[] = {{true, true, false, 0x000011}, {true, false, true, 0x002200}, {true, true, true, 0x330000},
                          {true, false, false, clWindowText}, {false, true, true, clWindowText}};
    for (const Case& c : cases) {
        options.EnableSpellCheck = c.enabled;
        binding.SetErrorColours(c.spelling, c.grammar);
        EXPECT_EQ(edit->Font().Color(), c.font) << c.spelling << c.grammar << c.enabled;
    }
    options.EnableSpellCheck = true;

    // The highlight leaves an error colour in place unless checks are off for the control.
    binding.SetErrorColours(true, false);
    binding.SetTalkTableHighlight(true);
    EXPECT_EQ(edit->Color(), clInfoBk);
    EXPECT_EQ(edit->Font().Color(), 0x000011);
    binding.NoCheck = true;
    binding.SetTalkTableHighlight(true);
    EXPECT_EQ(edit->Font().Color(), clInfoText);

    // Entering checks only with the automatic check on and NoCheck off; nothing is
    // ever found, so the error state clears and the focus stays.
    options.AutoSpellCheckLoc = true;
    // NoCheck is still on from above, so entering runs no check and the spelling error set earlier
    // stays.
    driver.Focus(edit);
    EXPECT_TRUE(binding.SpellingError);
    // The focus has to leave first, or the next Focus would not be an entry.
    driver.Focus(other);
    binding.NoCheck = false;
    driver.Focus(edit);
    EXPECT_FALSE(binding.SpellingError);
    EXPECT_EQ(form->ActiveControl(), edit);
    binding.SetErrorColours(true, true);
    // F7 checks at once, without waiting for the edit to be entered again.
    driver.Key(edit, 118);
    EXPECT_FALSE(binding.GrammarError);
    options.CheckSpellingLoc = options.CheckGrammarLoc = false;  // nothing to check: the state stays
    binding.SetErrorColours(true, true);
    EXPECT_TRUE(binding.CheckText(true));
    EXPECT_TRUE(binding.SpellingError);
}

TEST_F(LocEditTest, StoredTextsHoldNoCarriageReturns) {
    TKRTLocEdit binding(memo);
    memo->UserReplaceText(u"First line\r\nSecond line");
    EXPECT_EQ(LocText(binding.LocString, 0, 0), "First line\nSecond line");
    CExoLocString string;
    string.AddString(0, CExoString("One\nTwo"));
    binding.SetLocString(string);
    // The bare line feed becomes a line break of the memo on loading and is a bare line feed again
    // on reading.
    EXPECT_EQ(memo->Lines().Count(), 2);
    EXPECT_EQ(binding.GetText(), CExoString("One\nTwo"));

    struct Case { bool badChars; const char* text; const char* clean; };
    // Carriage returns go in either mode. Byte 0x92 becomes an apostrophe and 0x85 three dots only
    // with CheckBadCharsLoc on.
    const Case cases[] = {{true, "It\x92s\r\nhere", "It's\nhere"}, {false, "It\x92s\r\nhere", "It\x92s\nhere"},
                          {true, "\x85\r", "..."}, {false, "", ""}};
    for (const Case& c : cases) {
        options.CheckBadCharsLoc = c.badChars;
        EXPECT_STREQ(CleanLocText(CExoString(c.text)).Text(), c.clean) << c.text;
    }
    // The last case left the option off, and the typed apostrophe below is replaced only while it
    // is on.
    options.CheckBadCharsLoc = true;
    edit->SetText(u"");
    TKRTLocEdit typed(edit);
    edit->UserReplaceText(u"Don\u2019t");  // typed as the code page's 146
    EXPECT_EQ(LocText(typed.LocString, 0, 0), "Don't");
    // A text of 20000 characters must be stored whole, with no cut at a buffer's end.
    const std::string longText(20000, 'w');
    edit->UserReplaceText(plat::rtl::ToUString(longText));
    EXPECT_EQ(LocText(typed.LocString, 0, 0), longText);
}

}  // namespace
