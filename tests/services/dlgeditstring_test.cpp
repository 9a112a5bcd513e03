// The "Edit String" dialog scripted through the test kit, alone and from a
// bound control's "..." button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/ui/layoutfaults.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "servicesfixture.h"
#include "services/dlgeditstring.h"
#include "services/krtoptions.h"
#include "services/locedit.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

std::string OwnText(const CExoLocString& string, int32_t language, uint8_t gender) {
    CExoString text;
    if (!string.GetString(language, text, gender)) return "<none>";
    return text.Text();
}

// The list carries the language id in its object pointer. Looking it up by id keeps the tests
// independent of the sorted order, in which English, id 0, stands third.
int LanguageIndex(TComboBox& list, int32_t language) {
    return list.Items().IndexOfObject(reinterpret_cast<void*>(static_cast<intptr_t>(language)));
}

class EditStringTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Captions and language names come from this table, so the tests can compare them as plain
        // words. Entry 123 is no caption: it is the text that strings with StrRef 123 refer to.
        OpenTalkTable({{67131, "Edit String"}, {5197, "OK"}, {67, "Cancel"}, {10431, "Language"},
                       {67137, "String reference"}, {156, "Male"}, {157, "Female"}, {123, "Oak door"},
                       {58268, "English"}, {58269, "French"}, {58270, "German"}, {58346, "Italian"},
                       {58347, "Spanish"}, {3094, "Polish"}, {58271, "Chinese (Simplified)"},
                       {3089, "Chinese (Traditional)"}, {3091, "Japanese"}, {3093, "Korean"}});
        KRTOptions = &options;
        owner = new TForm(nullptr);
        edit = New<TEdit>(owner, owner, "eName");
        button = New<TButton>(owner, owner, "bName");
        owner->Show();
    }
    void TearDown() override {
        owner->Hide();
        owner->Free();
        // The global points at a member of this fixture and must not outlive it.
        KRTOptions = nullptr;
        ServicesTest::TearDown();
    }
    // Runs the dialog on `string`, `act` answering it.
    int Run(CExoLocString* string, int32_t language, std::function<void(TdlgNewEditStringExternal&, Driver&)> act) {
        // The script has to be in place before the call below, which returns only when the dialog
        // has closed. The function passed in must therefore close it by a button or a key.
        ModalScript script;
        script.Form("TdlgNewEditStringExternal", Match::Exact(u"Edit String"),
                    [&](TForm& form, Driver& d) { act(static_cast<TdlgNewEditStringExternal&>(form), d); });
        return EditLocStringDialog(string, language, owner);
    }

    TKRTOptions options;
    TForm* owner = nullptr;
    TEdit* edit = nullptr;
    TButton* button = nullptr;
};

TEST_F(EditStringTest, LanguagesSortedByNameAndLanguageZeroHasNoGenders) {
    CExoLocString string;
    string.AddString(0, CExoString("Oak gate"));
    const int result = Run(&string, 0, [](TdlgNewEditStringExternal& dlg, Driver& d) {
        // Sorted by name and not by id: 128 and 130 come first, and Spanish (4) follows Polish
        // (5).
        const std::vector<std::pair<std::u16string, int>> expected = {
            {u"Chinese (Simplified)", 128}, {u"Chinese (Traditional)", 130}, {u"English", 0}, {u"French", 1},
            {u"German", 2}, {u"Italian", 3}, {u"Japanese", 129}, {u"Korean", 131}, {u"Polish", 5}, {u"Spanish", 4}};
        ASSERT_EQ(dlg.cbLanguage->Items().Count(), 10);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(dlg.cbLanguage->Items().Get(i), expected[i].first);
            EXPECT_EQ(reinterpret_cast<intptr_t>(dlg.cbLanguage->Items().GetObject(i)), expected[i].second);
        }
        EXPECT_EQ(dlg.cbLanguage->Text(), u"English");
        EXPECT_EQ(dlg.StringMemo->Text(), u"Oak gate");
        // Language 0 stores one text without a gender, so both choices are disabled until a
        // language with genders is picked.
        EXPECT_FALSE(dlg.rbMale->Enabled());
        EXPECT_FALSE(dlg.rbFemale->Enabled());
        EXPECT_FALSE(dlg.gbStringRef->Visible());
        EXPECT_EQ(dlg.gbLanguage->Caption(), u"Language");
        EXPECT_EQ(dlg.BorderStyle(), bsSizeable);
        EXPECT_EQ(dlg.Constraints().MinWidth, 354);
        EXPECT_EQ(dlg.Constraints().MinHeight, 274);
        // The memo does not take Enter, which leaves the key to the default button. Line breaks
        // can still be pasted in.
        EXPECT_FALSE(dlg.StringMemo->WantReturns());
        d.Pick(dlg.cbLanguage, LanguageIndex(*dlg.cbLanguage, 1));  // French has genders
        EXPECT_TRUE(dlg.rbFemale->Enabled());
        d.Click(dlg.CancelButton);
    });
    EXPECT_EQ(result, mrCancel);
    // Without a string the function returns 0, which differs from the mrCancel that Execute gives
    // for the same case.
    EXPECT_EQ(EditLocStringDialog(nullptr, 0, owner), 0);
    auto* dialog = new TdlgNewEditStringExternal(owner);
    EXPECT_EQ(dialog->Execute(nullptr, nullptr, 0, false), mrCancel);
    dialog->Free();
}

TEST_F(EditStringTest, BothGenderChoicesShowWithTheirCaptions) {
    CExoLocString string;
    string.AddString(1, CExoString("Porte"), 0);
    Run(&string, 1, [](TdlgNewEditStringExternal& dlg, Driver& d) {
        EXPECT_TRUE(dlg.rbMale->Showing());
        EXPECT_TRUE(dlg.rbFemale->Showing());
        EXPECT_EQ(dlg.rbMale->Caption(), u"Male");
        EXPECT_EQ(dlg.rbFemale->Caption(), u"Female");
        // Comparing with an empty list, and not just testing for one, makes a failure print the
        // faults found.
        EXPECT_EQ(plat::ui::LayoutFaults(dlg), std::vector<std::string>{});
        // Wholly inside their panel, where the designer sees them.
        for (TRadioButton* choice : {dlg.rbMale, dlg.rbFemale}) {
            const TRect r = choice->BoundsRect();
            EXPECT_GE(r.Top, 0) << choice->Name();
            EXPECT_LE(r.Bottom, dlg.pMaleFemale->ClientHeight()) << choice->Name();
            EXPECT_LE(r.Right, dlg.pMaleFemale->ClientWidth()) << choice->Name();
        }
        d.Click(dlg.CancelButton);
    });
}

TEST_F(EditStringTest, GenderAndLanguageSwitchesKeepEachText) {
    CExoLocString string;
    string.AddString(1, CExoString("Porte"), 0);
    string.AddString(2, CExoString("Tor"), 0);
    // Each switch of gender or language first stores the memo under the pair being left and then
    // shows the text of the new pair. The strings are looked at again after OK, to see that all
    // the switches reached the caller's string.
    const int result = Run(&string, 1, [](TdlgNewEditStringExternal& dlg, Driver& d) {
        EXPECT_TRUE(dlg.rbMale->Checked());
        EXPECT_EQ(dlg.StringMemo->Text(), u"Porte");
        d.Click(dlg.rbFemale);
        EXPECT_EQ(dlg.StringMemo->Text(), u"");
        d.Paste(dlg.StringMemo, u"Portail\r\nferme");
        // The gender stays female across the change of language, which is why the masculine "Tor"
        // does not show yet.
        d.Pick(dlg.cbLanguage, LanguageIndex(*dlg.cbLanguage, 2));
        EXPECT_EQ(dlg.StringMemo->Text(), u"");  // German has no feminine text
        d.Click(dlg.rbMale);
        EXPECT_EQ(dlg.StringMemo->Text(), u"Tor");
        d.Paste(dlg.StringMemo, u"");  // an emptied memo removes its text
        d.Pick(dlg.cbLanguage, LanguageIndex(*dlg.cbLanguage, 1));
        EXPECT_EQ(dlg.StringMemo->Text(), u"Porte");
        d.Click(dlg.rbFemale);
        EXPECT_EQ(dlg.StringMemo->Text(), u"Portail\r\nferme");
        d.Click(dlg.OKButton);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(OwnText(string, 1, 0), "Porte");
    // The memo breaks lines with CR LF, the stored string with a single LF. The text is converted
    // on the way in and back again on the way out, as the check inside the dialog shows.
    EXPECT_EQ(OwnText(string, 1, 1), "Portail\nferme");
    EXPECT_EQ(OwnText(string, 2, 0), "<none>");
}

TEST_F(EditStringTest, ATalkTableTextBecomesOwnOnOkAndTheStrRefStays) {
    CExoLocString string;
    string.StrRef = 123;
    Run(&string, 0, [](TdlgNewEditStringExternal& dlg, Driver& d) {
        // The string has no text of its own, so the memo shows talk table entry 123.
        EXPECT_EQ(dlg.StringMemo->Text(), u"Oak door");
        EXPECT_EQ(dlg.eStrRef->Text(), u"123");
        dlg.eStrRef->SetText(u"12x");  // no integer: the StrRef stays
        EXPECT_EQ(dlg.eStrRef->Text(), u"123");
        EXPECT_EQ(dlg.WorkingString.StrRef, 123u);
        d.Key(dlg.StringMemo, VK_RETURN);  // Enter reaches the default button
    });
    EXPECT_EQ(string.StrRef, 123u);
    // OK stores the shown text as the string's own even though nobody typed it. The reference is
    // kept beside it, and the own text is what counts from then on.
    EXPECT_EQ(OwnText(string, 0, 0), "Oak door");

    CExoLocString untouched;
    untouched.StrRef = 123;
    EXPECT_EQ(Run(&untouched, 0, [](TdlgNewEditStringExternal& dlg, Driver& d) { d.Click(dlg.CancelButton); }), mrCancel);
    // Cancel must not turn the talk table text into an own one.
    EXPECT_EQ(untouched.GetStringCount(), 0);

    CExoLocString empty;  // no text anywhere: the language is still chosen
    Run(&empty, 0, [](TdlgNewEditStringExternal& dlg, Driver& d) {
        EXPECT_EQ(dlg.cbLanguage->Text(), u"English");
        d.Paste(dlg.StringMemo, u"New");
        d.Click(dlg.OKButton);
    });
    EXPECT_EQ(OwnText(empty, 0, 0), "New");
    // Typing a text gives the string no reference: it keeps the value that stands for none.
    EXPECT_EQ(empty.StrRef, CExoLocString::kNoStrRef);
}

TEST_F(EditStringTest, TheButtonOfABoundControlOpensTheDialog) {
    TKRTLocEdit binding(edit);
    binding.SetLanguageButton(button);
    // Counts the calls of OnEdited, which is due after OK and not after Cancel. The sender is the
    // button, not the edit box.
    int edited = 0;
    binding.OnEdited = [&edited, this](plat::rtl::TObject* sender) {
        EXPECT_EQ(sender, button);
        ++edited;
    };
    CExoLocString string;
    string.StrRef = 123;
    binding.SetLocString(string);
    driver.Focus(button);  // leaving the box would store its text
    // Updating is held on while the test writes, so that the binding does not take "scratch" for
    // the user's input. The box now differs from its string, which makes the rewriting after the
    // dialog visible.
    binding.Updating = true;
    edit->SetText(u"scratch");
    binding.Updating = false;
    {
        ModalScript script;
        script.Form("TdlgNewEditStringExternal", Match::Any(), [](TForm& form, Driver& d) {
            d.Paste(static_cast<TdlgNewEditStringExternal&>(form).StringMemo, u"Changed");
            d.Click(static_cast<TdlgNewEditStringExternal&>(form).CancelButton);
        });
        driver.Click(button);
    }
    EXPECT_EQ(edited, 0);
    // The text pasted before Cancel stayed in the dialog; the bound string still has no text of
    // its own.
    EXPECT_EQ(binding.LocString.GetStringCount(), 0);
    EXPECT_EQ(edit->Text(), u"Oak door");  // rewritten from the string even after Cancel
    EXPECT_TRUE(binding.TalkTableHighlight);
    {
        ModalScript script;
        script.Form("TdlgNewEditStringExternal", Match::Any(), [](TForm& form, Driver& d) {
            d.Paste(static_cast<TdlgNewEditStringExternal&>(form).StringMemo, u"Iron door");
            d.Click(static_cast<TdlgNewEditStringExternal&>(form).OKButton);
        });
        driver.Click(button);
    }
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(edit->Text(), u"Iron door");
    // The highlight marks a text that comes from the talk table. It goes off as soon as the string
    // has its own.
    EXPECT_FALSE(binding.TalkTableHighlight);
    EXPECT_EQ(OwnText(binding.LocString, 0, 0), "Iron door");

    auto* dialog = new TdlgNewEditStringExternal(owner);  // a target control gets the shown language's text
    CExoLocString target;
    target.AddString(0, CExoString("Stone door"));
    {
        ModalScript script;
        script.Form("TdlgNewEditStringExternal", Match::Any(),
                    [dialog](TForm&, Driver& d) { d.Click(dialog->OKButton); });
        // Given a control, Execute writes the text of the shown language into it on OK, here
        // without any change in the memo.
        EXPECT_EQ(dialog->Execute(&target, edit, 0, false), mrOk);
    }
    dialog->Free();
    EXPECT_EQ(edit->Text(), u"Stone door");
}

}  // namespace
