// Message-box wrappers hide and restore a window; the warning dialog's flag and height.
#include <gtest/gtest.h>

#include "services/krtdlgwarn.h"
#include "services/messageboxes.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/dialogs.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class MessageBoxesTest : public plat::testkit::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        preview = new TForm(nullptr);
        preview->SetCaption(u"Preview");
        PreviewWindow = preview;
    }
    void TearDown() override {
        PreviewWindow = nullptr;
        // Null once a test has let the box destroy the form.
        if (preview) {
            preview->Hide();
            preview->Free();
        }
        UiTest::TearDown();
    }
    TForm* preview = nullptr;
};

TEST_F(MessageBoxesTest, EveryWrapperHidesTheWindowWhileShownAndRestoresItsVisibility) {
    using Call = std::function<int(TCustomForm*)>;
    // The first two find the window through PreviewWindow, the last two get it as an argument; it
    // is the same form, so the checks fit all four.
    const Call calls[] = {
        [](TCustomForm*) { return ShowAppMessageBoxHidePreview("text", "cap", MB_YESNO); },
        [](TCustomForm*) { return ShowMessageBoxHidePreview(nullptr, "text", "cap", MB_YESNO); },
        [](TCustomForm* f) { return ShowAppMessageBox("text", "cap", MB_YESNO, f); },
        [](TCustomForm* f) { return ShowMessageBox(nullptr, "text", "cap", MB_YESNO, f); },
    };
    for (bool visible : {true, false}) {
        for (const Call& call : calls) {
            preview->SetVisible(visible);
            // Starts as true, so a wrapper that never opens the box fails as well.
            bool visibleDuringBox = true;
            // Notes the window's visibility at the moment the box opens, then lets the script
            // answer it.
            struct Probe : ModalScript {
                bool* seen;
                TForm* window;
                int MessageBox(TWinControl* o, const UString& t, const UString& c, unsigned f) override {
                    *seen = window->Visible();
                    return ModalScript::MessageBox(o, t, c, f);
                }
            } script;
            script.seen = &visibleDuringBox;
            script.window = preview;
            script.Box(Match::Exact(u"text"), Match::Exact(u"cap"), IDYES);
            EXPECT_EQ(call(preview), IDYES);
            EXPECT_FALSE(visibleDuringBox);
            // A window hidden beforehand must stay hidden and not be shown by the restoring step.
            EXPECT_EQ(preview->Visible(), visible);
        }
    }
    preview->Hide();
}

TEST_F(MessageBoxesTest, AWindowTheBoxDestroysIsNotTouchedAfterwards) {
    preview->Show();
    // Frees the window from within the box call and nulls the pointer that `window` refers to, as
    // well as PreviewWindow.
    struct Destroyer : ModalScript {
        TForm** window;
        int MessageBox(TWinControl* o, const UString& t, const UString& c, unsigned f) override {
            (*window)->Free();  // the box's own loop destroys the window
            *window = nullptr;
            PreviewWindow = nullptr;
            return ModalScript::MessageBox(o, t, c, f);
        }
    };
    {
        Destroyer script;
        // Points at the fixture's own member, so TearDown sees null and does not free the form
        // twice.
        script.window = &preview;
        script.Box(Match::Any(), Match::Any(), IDOK);
        EXPECT_EQ(ShowMessageBoxHidePreview(nullptr, "x", nullptr, MB_OK), IDOK);
    }
    auto* form = new TForm(nullptr);
    form->Show();
    {
        // Only this copy is nulled. The wrapper receives `form` by value and is left with the old
        // address, so it has to learn of the destruction some other way before restoring.
        TForm* doomed = form;
        Destroyer script;
        script.window = &doomed;
        script.Box(Match::Any(), Match::Exact(u"Error"), IDOK);  // a null caption shows "Error"
        EXPECT_EQ(ShowAppMessageBox("x", nullptr, MB_OK, form), IDOK);
    }
}

TEST_F(MessageBoxesTest, WarningDialogWritesTheFlagOnEveryAnswer) {
    struct Case { bool askYesNo; bool check; const char* button; bool result; int32_t flag; };
    // Ticking xbNoDisplay writes 0 and leaving it alone writes 1, whichever button is used, No
    // included. The result is true for Ok and Yes and false for No.
    const Case cases[] = {
        {false, false, "bOk", true, 1},
        {false, true, "bOk", true, 0},
        {true, true, "bNo", false, 0},
        {true, false, "bYes", true, 1},
        {true, false, "bNo", false, 1},
    };
    for (const Case& c : cases) {
        preview->Show();
        // Neither 0 nor 1, so a flag that was not written is noticed.
        int32_t flag = 7;
        ModalScript script;
        script.Form("TdlgWarning", Match::Exact(u"Warning"), [&](TForm& form, Driver& d) {
            auto& dlg = static_cast<TdlgWarning&>(form);
            EXPECT_FALSE(preview->Visible());
            EXPECT_EQ(dlg.bOk->Visible(), !c.askYesNo);
            EXPECT_EQ(dlg.bYes->Visible(), c.askYesNo);
            // A question starts with the focus on No, so pressing Return straight away does not
            // accept.
            EXPECT_EQ(form.ActiveControl(), c.askYesNo ? dlg.bNo : dlg.bOk);
            // The tick comes first, since the button click closes the dialog.
            if (c.check) d.Click(dlg.xbNoDisplay);
            d.Click(static_cast<TControl*>(form.FindComponent(c.button)));
        });
        EXPECT_EQ(ShowWarningDialogHidePreview("Careful.", "Warning", &flag, c.askYesNo), c.result) << c.button;
        EXPECT_EQ(flag, c.flag) << c.button;
        EXPECT_TRUE(preview->Visible());
    }
    preview->Hide();
}

TEST_F(MessageBoxesTest, LongWarningTextGrowsTheDialogAndKeepsTheButtonsBelow) {
    int shortHeight = 0, longHeight = 0;
    auto measure = [&](const char* text, int& height) {
        int32_t flag = 1;
        ModalScript script;
        script.Form("TdlgWarning", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dlg = static_cast<TdlgWarning&>(form);
            height = form.Height();
            if (height > 200) d.Screenshot(&dlg, "long");
            // The button must lie wholly below the label and still inside the client area, so the
            // dialog has to grow with the text instead of covering or clipping it.
            EXPECT_GE(dlg.bOk->Top(), dlg.lWarning->Top() + dlg.lWarning->Height());
            EXPECT_LE(dlg.bOk->Top() + dlg.bOk->Height(), form.ClientHeight());
            // Return on Ok ends the modal dialog and lets ShowWarningDialog come back.
            d.Key(dlg.bOk, VK_RETURN);
        });
        ShowWarningDialog(text, "W", &flag, false, nullptr);
    };
    measure("One line.", shortHeight);
    std::string longText;
    // Forty repeats of 29 characters give 1160, enough to wrap over many lines.
    for (int i = 0; i < 40; ++i) longText += "This warning goes on and on. ";
    measure(longText.c_str(), longHeight);
    EXPECT_GT(longHeight, shortHeight + 40);
}

}  // namespace
