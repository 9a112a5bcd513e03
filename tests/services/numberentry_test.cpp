// Number boxes: read on entering, clamp on leaving, fall back for a text that
// is no number; the integer filter, Enter, fixed notation, rounding and scanning.
#include <gtest/gtest.h>

#include "plat/rtl/sysutils.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "services/numberentry.h"
#include "services/toolsetglobals.h"

namespace {

using namespace plat::ui;

// Drives the number-box functions through real edit controls, then checks the text helpers they
// sit beside without a form. The usual path in a test is to set a text, call a GetMaskEdit
// function as if the box were entered, change the text, and call a ClampEdit function as if it
// were left. The value read on entering travels between the two calls in ToolsetGlobals, not in
// the control. That state is shared by the tests, so the fixture zeroes it before each one.
class NumberEntryTest : public plat::testkit::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        form = new TForm(nullptr);
        edit = New<TEdit>(form, form, "eValue");
        mask = New<TMaskEdit>(form, form, "meValue");
        memo = New<TMemo>(form, form, "mValue");
        ToolsetGlobals.LastInteger = 0;
        ToolsetGlobals.LastFloat = 0.0f;
    }
    void TearDown() override {
        // The three edits have the form as owner, so they are not freed one by one. The form goes
        // before the base fixture is torn down, the reverse of the order in SetUp.
        form->Free();
        UiTest::TearDown();
    }
    TForm* form = nullptr;
    TEdit* edit = nullptr;
    TMaskEdit* mask = nullptr;
    TMemo* memo = nullptr;
};

TEST_F(NumberEntryTest, IntegerBoxFallsBackToTheEnteredValueAndClamps) {
    struct Case { const char* typed; int32_t min, max; int32_t result; const char16_t* shown; };
    const Case cases[] = {
        {"abc", 0, 100, 7, u"7"},       // no number: the value read on entering
        {"00", 0, 100, 7, u"7"},        // reads as 0 but is not exactly "0"
        {"0", 5, 100, 5, u"5"},         // exactly "0": a real 0, clamped to the minimum
        {"0", -5, 100, 0, u"0"},
        {"  -12xyz", -20, 100, -12, u"-12"},
        {"250", 0, 100, 100, u"100"},
        {"-250", -100, 100, -100, u"-100"},
        {"99999999999999", 0, 1000, 1000, u"1000"},  // saturates, never wraps
        {"+42", 0, 100, 42, u"42"},
    };
    for (const Case& c : cases) {
        // Each case enters the box afresh with 7, so its fallback does not depend on what the case
        // before it left behind.
        edit->SetText(u"7");
        GetMaskEditInteger(edit);
        ASSERT_EQ(ToolsetGlobals.LastInteger, 7);
        edit->SetText(plat::rtl::ToUString(c.typed));
        EXPECT_EQ(ClampEditInteger(edit, c.min, c.max), c.result) << c.typed;
        EXPECT_EQ(edit->Text(), c.shown) << c.typed;
        // The caret ends behind the rewritten text, for example at 3 after "250" became "100".
        EXPECT_EQ(edit->SelStart(), static_cast<int>(edit->Text().size())) << c.typed;
    }
}

TEST_F(NumberEntryTest, OnlyExactEditClassesTakePart) {
    ToolsetGlobals.LastInteger = 3;
    memo->SetText(u"55");
    GetMaskEditInteger(memo);  // a memo is an edit descendant, not a TEdit
    EXPECT_EQ(ToolsetGlobals.LastInteger, 3);
    mask->SetText(u"55");
    GetMaskEditInteger(mask);  // entering accepts a masked edit
    EXPECT_EQ(ToolsetGlobals.LastInteger, 55);
    mask->SetText(u"500");
    // The result is the 55 remembered two steps earlier, not 500 clamped to 100.
    EXPECT_EQ(ClampEditInteger(mask, 0, 100), 55);  // leaving does not: nothing changes
    EXPECT_EQ(mask->Text(), u"500");
    // 55 lies above the maximum of 10: for a control that is not accepted, the remembered value
    // comes back unclamped.
    EXPECT_EQ(ClampEditInteger(form, 0, 10), 55);
    ToolsetGlobals.LastFloat = 1.5f;
    const plat::rtl::UString memoText = memo->Text();
    EXPECT_EQ(ClampEditFloat(memo, 2, 0.0f, 1.0f), 1.5f);
    EXPECT_EQ(memo->Text(), memoText);
    GetMaskEditFloat(nullptr);
    EXPECT_EQ(ToolsetGlobals.LastFloat, 1.5f);
}

TEST_F(NumberEntryTest, DecimalBoxRoundsToItsPlacesAndFallsBack) {
    // The result and the shown text differ on purpose: 3.14159 is returned unrounded while the box
    // shows 3.14.
    struct Case { const char* typed; int decimals; float min, max; float result; const char16_t* shown; };
    const Case cases[] = {
        {"3.14159", 2, 0.0f, 10.0f, 3.14159f, u"3.14"},
        {"junk", 2, 0.0f, 10.0f, 2.5f, u"2.50"},
        {"0.0", 1, 0.0f, 10.0f, 2.5f, u"2.5"},    // reads as 0, not exactly "0"
        {"0", 1, 1.0f, 10.0f, 1.0f, u"1.0"},
        {"75", 0, 0.0f, 50.0f, 50.0f, u"50"},
        {"-3", 3, -1.0f, 1.0f, -1.0f, u"-1.000"},
        {"nan", 2, 0.0f, 10.0f, 2.5f, u"2.50"},   // not a number either
        {"1e39", 2, 0.0f, 10.0f, 2.5f, u"2.50"},  // beyond single precision
    };
    for (const Case& c : cases) {
        edit->SetText(u"2.5");
        GetMaskEditFloat(edit);
        ASSERT_EQ(ToolsetGlobals.LastFloat, 2.5f);
        edit->SetText(plat::rtl::ToUString(c.typed));
        EXPECT_FLOAT_EQ(ClampEditFloat(edit, c.decimals, c.min, c.max), c.result) << c.typed;
        EXPECT_EQ(edit->Text(), c.shown) << c.typed;
    }
}

TEST_F(NumberEntryTest, PercentClampsWithoutMovingTheCaretAndEnterCommits) {
    edit->SetText(u"40");
    GetMaskEditInteger(edit);
    edit->SetText(u"140");
    ClampEditPercent(edit);
    EXPECT_EQ(edit->Text(), u"100");
    // Unlike ClampEditInteger, which puts the caret at the end of the text.
    EXPECT_EQ(edit->SelStart(), 0);

    int exits = 0;
    edit->OnExit = [&](plat::rtl::TObject* sender) { exits += sender == edit; };
    uint16_t key = 'A';
    // Of the three calls, just the last may run the edit's OnExit: the first has another key, the
    // second another control. The key is not set again before the third, so the memo call must
    // leave it at VK_RETURN.
    EditEnterKeyDown(edit, key, 0);
    key = VK_RETURN;
    EditEnterKeyDown(memo, key, 0);
    EditEnterKeyDown(edit, key, 0);
    EXPECT_EQ(exits, 1);
}

TEST_F(NumberEntryTest, IntegerFilterKeepsDigitsAndMinusSigns) {
    int changes = 0;
    // The filter runs inside the change event, and setting a text raises that event, so an
    // unconditional write-back would call it again.
    edit->OnChange = [&](plat::rtl::TObject* sender) {
        ++changes;
        FilterEditIntegerText(sender);
    };
    form->Show();
    driver.Focus(edit);
    driver.Type(edit, u"1a-2.5");
    // A minus sign survives at any position, so the filtered text need not be a valid number.
    EXPECT_EQ(edit->Text(), u"1-25");
    EXPECT_EQ(edit->SelStart(), 4);
    form->Hide();
    changes = 0;
    edit->SetText(u"12");
    EXPECT_EQ(changes, 1);  // a clean text is not written back
}

TEST(NumberTextTest, FixedNotationRoundingAndScanning) {
    struct Fixed { int32_t value; int decimals; const char* text; };
    const Fixed fixed[] = {
        {12345, 2, "123.45"}, {-5, 1, "-0.5"}, {7, 0, "7"}, {1005, 3, "1.005"}, {0, 2, "0.00"},
        {123456789, 2, "1234568.00"},  // 7 significant digits, rounded
        {-1, 3, "-0.001"},
    };
    // The value is an integer scaled by the decimals: 12345 with 2 gives 123.45.
    for (const Fixed& f : fixed) EXPECT_STREQ(FixedToString(f.value, f.decimals).Text(), f.text) << f.value;
    EXPECT_STREQ(FloatToFixedString(9.999f, 2).Text(), "10.00");
    // The float nearest 1.005 is about 1.004999995, so rounding its exact value would give 1.00;
    // the expected 1.01 needs the short decimal form to be rounded.
    EXPECT_STREQ(FloatToFixedString(1.005f, 2).Text(), "1.01");
    EXPECT_STREQ(FloatToFixedString(0.004f, 2).Text(), "0.00");
    EXPECT_STREQ(FloatToFixedString(0.006f, 2).Text(), "0.01");

    struct Round { double x; int32_t result; };
    // Halves go towards positive infinity, not away from zero, hence -1.5 gives -1; 1e12 stops at
    // the largest int32_t.
    const Round rounds[] = {{2.5, 3}, {-1.5, -1}, {-2.5, -2}, {-2.6, -3}, {-0.4, 0}, {0.49, 0}, {1e12, 2147483647}};
    for (const Round& r : rounds) EXPECT_EQ(RoundHalfUp(r.x), r.result) << r.x;

    struct Scan { const char* text; float result; };
    // 9 is the default passed in, returned when no number starts the text; characters after a
    // number are ignored.
    const Scan scans[] = {{"  1.5abc", 1.5f}, {"-2e2", -200.0f}, {"x1", 9.0f}, {"", 9.0f}, {".25", 0.25f}};
    for (const Scan& s : scans) EXPECT_FLOAT_EQ(ParseFloat(CExoString(s.text), 9.0f), s.result) << s.text;
}

}  // namespace
