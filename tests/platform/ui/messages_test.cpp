// Sent and posted messages, dropped files and the text clipboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/testkit/uitest.h"

namespace {

using namespace plat::ui;

// A project form that handles its own message numbers and passes the rest on.
class TfrmListener : public TForm {
    PLAT_CLASS(TfrmListener, TForm)
public:
    explicit TfrmListener(TComponent* owner) : TForm(owner) {}
    std::vector<uint32_t> received;
    std::vector<std::string> dropped;
    // What a query with a buffer too small for the path returned: the text, and in cutLength the
    // count of characters copied.
    std::string cut;
    uint32_t cutLength = 0;

protected:
    void WndProc(TMessage& message) override {
        // Answers WParam + 1, so a sender can tell that its message got here and that the result
        // came back. WM_USER is 1024, so the tests' 1327 and 1332 end here too.
        if (message.Msg >= WM_USER) {
            received.push_back(message.Msg);
            message.Result = static_cast<intptr_t>(message.WParam + 1);
            return;
        }
        if (message.Msg == WM_DROPFILES) {
            // Index 0xFFFFFFFF asks for the number of files instead of a name.
            uint32_t count = DragQueryFile(message.WParam, 0xFFFFFFFFu, nullptr, 0);
            for (uint32_t i = 0; i < count; ++i) {
                char buffer[260];
                DragQueryFile(message.WParam, i, buffer, sizeof buffer);
                dropped.push_back(buffer);
            }
            // Room for three characters and the terminating zero, so "Z:\home\ann\a.mod" is cut to
            // "Z:\".
            char small[4];
            cutLength = DragQueryFile(message.WParam, 0, small, sizeof small);
            cut = small;
            // Ends the use of the handle, so it has to follow the last query.
            DragFinish(message.WParam);
            return;
        }
        TForm::WndProc(message);
    }
};

class MessagesTest : public plat::testkit::UiTest {};

TEST_F(MessagesTest, SentMessagesRunNowPostedOnesInOrderFromTheLoop) {
    auto* form = new TfrmListener(Application);
    // The reply 41 + 1 is there on return: the handler ran inside the call, without the loop.
    EXPECT_EQ(SendMessage(form, 1327, 41, 0), 42);
    EXPECT_EQ(form->Perform(1332, 1, 0), 2);
    EXPECT_EQ(form->received, (std::vector<uint32_t>{1327, 1332}));
    PostMessage(form, WM_USER + 1, 0, 0);
    PostMessage(form, WM_USER + 2, 0, 0);
    EXPECT_EQ(form->received.size(), 2u);  // not yet
    driver.Idle();
    EXPECT_EQ(form->received, (std::vector<uint32_t>{1327, 1332, WM_USER + 1, WM_USER + 2}));
    // No target means no handler, and the result is 0.
    EXPECT_EQ(SendMessage(nullptr, WM_USER, 0, 0), 0);
    form->Free();
}

TEST_F(MessagesTest, PostedMessagesToADestroyedControlAreDropped) {
    auto* form = new TfrmListener(Application);
    auto* other = new TfrmListener(Application);
    // Posted ahead of the surviving form's message, to show that dropping it does not hold up the
    // one behind it.
    PostMessage(other, WM_USER, 0, 0);
    PostMessage(form, WM_USER, 0, 0);
    other->Free();
    driver.ProcessMessages();
    EXPECT_EQ(form->received.size(), 1u);
    form->Free();
}

TEST_F(MessagesTest, DroppedFilesArriveInWindowsFormOnlyWhenAccepted) {
    auto* form = new TfrmListener(Application);
    form->Show();
    DragAcceptFiles(form, true);
    // A Unix path arrives on drive Z: with backslashes; one already in that form is left as it is.
    driver.DropFiles(form, {"/home/ann/a.mod", "Z:\\tmp\\b.erf"});
    EXPECT_EQ(form->dropped, (std::vector<std::string>{"Z:\\home\\ann\\a.mod", "Z:\\tmp\\b.erf"}));
    EXPECT_EQ(form->cut, "Z:\\");  // at most size - 1 characters
    EXPECT_EQ(form->cutLength, 3u);
    // Unknown handles answer nothing.
    EXPECT_EQ(DragQueryFile(0x1234, 0xFFFFFFFFu, nullptr, 0), 0u);
    DragAcceptFiles(form, false);
    // With acceptance withdrawn the drop is refused, and the call says so by returning false.
    EXPECT_FALSE(UserDropFiles(form, {"/tmp/c"}));
    form->Free();
}

TEST_F(MessagesTest, ClipboardHoldsText) {
    // The accented letter checks that text outside ASCII survives the round trip.
    Clipboard().SetAsText(u"Korvessa \u00e9");
    EXPECT_TRUE(Clipboard().HasText());
    EXPECT_EQ(Clipboard().AsText(), u"Korvessa \u00e9");
    Clipboard().Clear();
    EXPECT_FALSE(Clipboard().HasText());
}

}  // namespace
