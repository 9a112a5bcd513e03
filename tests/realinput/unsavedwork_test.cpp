// Unsaved work under a person's hands: the built editor on the sample module under Xvfb and a
// real window manager, driven only through the X server. The window title's "*" stays through
// the conversation editor opened and closed every way a designer opens and closes it, and
// File > Exit, by the menu and by its shortcut, asks a question that has the keyboard, stands
// above the main window on the screen, and does what its answer says.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "editortest.h"

using namespace realinput;
using namespace std::chrono_literals;

namespace {

// The process has ended (a zombie not yet collected counts as ended).
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close == std::string::npos || text.compare(close + 2, 1, "Z") == 0;
}

class UnsavedWork : public EditorTest {
protected:
    // Starts the editor on the sample module and opens the clearing.
    void StartOnClearing() {
        ASSERT_NO_FATAL_FAILURE(Start(true));
        ASSERT_TRUE(Row("Areas", true));
        ASSERT_TRUE(Row("Sample_Clearing", true));
        ASSERT_TRUE(WaitFor([&] { return !State().Get("view").empty(); }, 60s)) << "the area view did not open";
    }

    // Clicks the contents row with this text, twice to open or expand it, once the rows have
    // settled (a group just expanded moves the rows below it): two looks a moment apart agree.
    bool Row(const std::string& text, bool twice) {
        int rx = 0, ry = 0;
        if (!WaitForSettledPoint([&](int& px, int& py) { return State().NodeAt(text, px, py, "items"); }, rx, ry,
                                 30s))
            return false;
        x->Click(rx, ry);
        if (twice) x->Click(rx, ry);
        return true;
    }

    // Clicks the button of the active form with this name.
    void ClickButton(const std::string& name) {
        int bx = 0, by = 0;
        ASSERT_TRUE(WaitFor([&] { return State().NodeAt(name, bx, by, "buttons"); }, 20s))
            << "no button " << name << ": " << State().Get("buttons");
        x->Click(bx, by);
    }

    // Waits until this form is the active one.
    void Active(const std::string& form) {
        ASSERT_TRUE(WaitFor([&] { return State().Get("form") == form; }, 30s))
            << form << " is not active: " << State().Get("form") << " modal " << State().Get("modal");
    }

    // The editor's window above the main window, other than the forms already open; 0 when none.
    Window NewWindow(const std::vector<Window>& before) {
        for (Window w : x->Stacking())
            if (w != main_ && x->Pid(w) == editor_->Pid() && std::find(before.begin(), before.end(), w) == before.end())
                return w;
        return 0;
    }

    // Opens the wayfarer's properties from the contents pane with Return.
    void OpenWayfarer() {
        int rx = 0, ry = 0;
        if (!State().NodeAt("Ansel", rx, ry, "items")) {
            ASSERT_TRUE(Row("Creatures", true));
        }
        ASSERT_TRUE(Row("Ansel", false)) << State().Get("items");
        // Return opens the selected row: wait for the click to have selected the wayfarer.
        ASSERT_TRUE(WaitFor([&] {
            return State().Get("focus") == "tvMain" && State().Get("itemselected").rfind("Ansel", 0) == 0;
        }, 10s)) << "the click did not select the wayfarer: " << Last();
        x->Key(XK_Return);
        Active("dlgCreatureEdit");
    }

    // Changes the placed wayfarer's tag in its properties, typed, then OK: the area and the
    // module are modified. Returns the new tag in `tag`.
    void ChangeTheWayfarersTag(std::string* tag = nullptr) {
        ASSERT_NO_FATAL_FAILURE(OpenWayfarer());
        ASSERT_TRUE(WaitFor([&] {
            if (State().Get("focus") == "eTag") return true;
            x->Key(XK_Tab);
            return false;
        }, 20s)) << "Tab never reached the tag: " << State().Get("focus");
        const std::string before = State().Get("text");
        x->Key(XK_End);
        x->Type("X");
        ASSERT_TRUE(WaitFor([&] { return State().Get("text") == before + "X"; }, 10s)) << State().Get("text");
        if (tag != nullptr) *tag = before + "X";
        ClickButton("bOK");
        Active("frmFrame");
        ASSERT_TRUE(WaitFor([&] { return Marked(); }, 10s)) << "the changed tag did not mark the module: " << x->Title(main_);
    }

    bool Marked() {
        const std::string title = x->Title(main_);
        return !title.empty() && title.back() == '*';
    }

    // A question box from the editor now open: it has the keyboard, is owned by `owner`, above it,
    // wholly on the screen.
    Window Question(Window owner, const std::vector<Window>& before, const std::string& what) {
        Window box = 0;
        EXPECT_TRUE(WaitFor([&] { return (box = NewWindow(before)) != 0 && x->ActiveWindow() == box; }, 20s))
            << what << ": no question has the keyboard (new window " << box << ", active " << x->ActiveWindow() << ")";
        if (box == 0) return 0;
        EXPECT_EQ(x->TransientFor(box), owner) << what << ": the question is not owned by its window";
        const std::vector<Window> stack = x->Stacking();
        EXPECT_GT(std::find(stack.begin(), stack.end(), box) - std::find(stack.begin(), stack.end(), owner), 0)
            << what << ": the question is below its window";
        const Box frame = x->FrameGeometry(box), screen = x->Screen();
        EXPECT_TRUE(frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= screen.width &&
                    frame.y + frame.height <= screen.height)
            << what << ": the question is not wholly on the screen";
        return box;
    }

};

}  // namespace

// ---- The mark across the conversation editor.

class UnsavedWorkMark : public UnsavedWork {
protected:
    // The conversation editor, opened by `open`, is up; the sample talk's missing quest is
    // confirmed first where it asks.
    void EditorOpened(const std::function<void()>& open, const std::string& how) {
        const Window opener = x->ActiveWindow();
        open();
        // The confirmation's Yes is clicked once its window has the keyboard (a click before
        // the window manager placed it would miss), again while it stays.
        auto clicked = std::chrono::steady_clock::now() - 1h;
        ASSERT_TRUE(WaitFor([&] {
            const EditorState state = State();
            int bx = 0, by = 0;
            const Window active = x->ActiveWindow();
            if (state.Get("form") == "dlgConfirmation" && state.NodeAt("bYes", bx, by, "buttons") &&
                active != opener && active != main_ &&
                std::chrono::steady_clock::now() - clicked > 1s) {
                x->Click(bx, by);
                clicked = std::chrono::steady_clock::now();
            }
            return state.Get("form") == "dlgConversationEditor";
        }, 30s)) << how << ": the conversation editor did not open: " << State().Get("form");
        EXPECT_TRUE(Marked()) << how << ": the mark went while the editor is open: " << x->Title(main_);
        x->SaveScreenshot(Screenshot("editor"));
    }
    // Closes the active conversation editor by `close`, answering No where it asks to save, and
    // waits until `back` is active again.
    void EditorClosed(const std::function<void()>& close, bool asks, const std::string& back, const std::string& how) {
        const Window editor = x->ActiveWindow();
        const std::vector<Window> before = x->Stacking();
        close();
        if (asks) {
            if (Question(editor, before, how + ", the save question") == 0) return;
            x->Key(XK_n);
        }
        ASSERT_TRUE(WaitFor([&] { return State().Get("form") == back; }, 20s))
            << how << ": " << back << " is not active again: " << State().Get("form");
        if (back != "frmFrame") {
            // The dialog still waiting has the keyboard and stands above the main window.
            const Window dialog = x->ActiveWindow();
            EXPECT_NE(dialog, main_) << how << ": the main window took the activation from " << back;
            const std::vector<Window> stack = x->Stacking();
            EXPECT_GT(std::find(stack.begin(), stack.end(), dialog) - std::find(stack.begin(), stack.end(), main_), 0)
                << how << ": " << back << " is below the main window";
        }
        EXPECT_TRUE(Marked()) << how << ": the mark went when the editor closed: " << x->Title(main_);
    }
};

TEST_F(UnsavedWorkMark, TheMarkStaysThroughTheConversationEditorAndExitStillAsks) {
    ASSERT_NO_FATAL_FAILURE(StartOnClearing());
    ASSERT_FALSE(Marked()) << x->Title(main_);

    // A property of the placed wayfarer changed: the area is modified.
    ASSERT_NO_FATAL_FAILURE(ChangeTheWayfarersTag());

    // From the creature's properties: the editor closed by its OK button, then by the window
    // manager, each time without saving the talk; then the properties cancelled.
    ASSERT_NO_FATAL_FAILURE(OpenWayfarer());
    const auto fromTheCreature = [&] { ClickButton("sbEditConversation"); };
    ASSERT_NO_FATAL_FAILURE(EditorOpened(fromTheCreature, "from the creature"));
    ASSERT_NO_FATAL_FAILURE(EditorClosed([&] { ClickButton("bOK"); }, true, "dlgCreatureEdit", "closed by its button"));
    ASSERT_NO_FATAL_FAILURE(EditorOpened(fromTheCreature, "from the creature again"));
    ASSERT_NO_FATAL_FAILURE(
        EditorClosed([&] { x->Key(XK_F4, kAlt); }, true, "dlgCreatureEdit", "closed by the window manager"));
    ClickButton("bCancel");
    Active("frmFrame");
    EXPECT_TRUE(Marked()) << "the mark went with the properties: " << x->Title(main_);

    // The main window's own editor, by its shortcut, closed by the window manager.
    ASSERT_NO_FATAL_FAILURE(EditorOpened([&] { x->Key(XK_v, kControl | kAlt); }, "by Ctrl+Alt+V"));
    ASSERT_NO_FATAL_FAILURE(
        EditorClosed([&] { x->Key(XK_F4, kAlt); }, false, "frmFrame", "the main window's editor closed"));

    // A conversation of the contents pane, opened with Return and closed by its OK button.
    ASSERT_TRUE(Row("Conversations", true));
    ASSERT_TRUE(Row("kr_sample_talk", false)) << State().Get("items");
    ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "tvMain"; }, 10s));
    ASSERT_NO_FATAL_FAILURE(EditorOpened([&] { x->Key(XK_Return); }, "from the contents pane"));
    ASSERT_NO_FATAL_FAILURE(
        EditorClosed([&] { ClickButton("bOK"); }, true, "frmFrame", "the contents pane's editor closed"));

    // Exit still asks; Cancel keeps the editor and the work.
    const std::vector<Window> before = x->Stacking();
    x->Key(XK_x, kAlt);
    ASSERT_NE(Question(main_, before, "Exit"), 0u);
    x->Key(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return NewWindow(before) == 0 && x->ActiveWindow() == main_; }, 10s));
    EXPECT_TRUE(editor_->Running());
    EXPECT_TRUE(Marked()) << x->Title(main_);
}

// ---- The work a killed run left behind: at the next start the recovery question has the
// keyboard and stands centred over the main window, once that has taken its place.

TEST_F(UnsavedWork, TheRecoveryQuestionStandsCentredOverTheMainWindow) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    // Beside the run's own folder, which the next run replaces.
    const std::string folder = std::filesystem::path(editor_->UserFolder()).parent_path().string();
    const std::string leftover = folder + ".temp0";
    kill(editor_->Pid(), SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return Ended(editor_->Pid()); }, 20s));
    std::filesystem::remove_all(leftover);
    std::filesystem::copy(editor_->UserFolder() + "/modules/temp0", leftover, std::filesystem::copy_options::recursive);
    editor_.reset();

    editor_ = std::make_unique<EditorProcess>(folder + ".again",
                                              std::vector<std::string>{}, std::string(),
                                              [&](const std::string& user) {
                                                  std::filesystem::copy(leftover, user + "/modules/temp0",
                                                                        std::filesystem::copy_options::recursive);
                                              });
    ASSERT_TRUE(WaitFor([&] { return (main_ = x->FindWindow(editor_->Pid(), "Module Editor")) != 0; }, 60s))
        << "the main window did not appear";
    Window box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = NewWindow({})) != 0 && x->ActiveWindow() == box; }, 60s))
        << "no recovery question has the keyboard: " << Windows();
    EXPECT_EQ(x->Title(box), "Question");
    // Centred once both stand still: the same places on two looks a moment apart.
    Box question, owner;
    const bool settled = WaitFor([&] {
        std::this_thread::sleep_for(300ms);
        const Box q = x->FrameGeometry(box), o = x->FrameGeometry(main_);
        const bool same = q.x == question.x && q.y == question.y && o.x == owner.x && o.y == owner.y &&
                          o.width == owner.width && o.height == owner.height;
        question = q;
        owner = o;
        return same;
    }, 10s);
    EXPECT_TRUE(settled) << "the windows kept moving: " << Windows();
    x->SaveScreenshot(Screenshot("question"));
    // Up and down, the box may stand over the window's frame or its inside: they differ by the
    // title bar.
    const int titleBar = x->Geometry(main_).y - owner.y;
    EXPECT_LE(std::abs(question.CentreX() - owner.CentreX()), 2) << Windows();
    EXPECT_LE(std::abs(question.CentreY() - owner.CentreY()), titleBar + 2) << Windows();
    x->Key(XK_Escape);  // decide later: the work stays
    EXPECT_TRUE(WaitFor([&] { return NewWindow({}) == 0 || x->Title(NewWindow({})) != "Question"; }, 10s));
    std::filesystem::remove_all(leftover);
}

// ---- File > Exit with a modified module, by the menu and by Alt+X, also after a dialog was
// open and closed and with the window pushed partly off the screen: the question has the keyboard, stands above the main window on the screen,
// and each answer does what it says.

struct ExitCase {
    const char* name;
    bool byMenu;       // else Alt+X
    bool dialogFirst;  // the module chooser opened and closed first
    bool offScreen;    // the main window dragged by its title bar partly off the screen first
    const char* answers;  // in turn: 'c' Cancel, 'n' No, 'y' Yes; the last ends the program
};

class UnsavedWorkExit : public UnsavedWork, public ::testing::WithParamInterface<ExitCase> {
protected:
    void Exit(bool byMenu) {
        if (!byMenu) {
            x->Key(XK_x, kAlt);
            return;
        }
        // File, the menu bar's first item, at the top left of the window; Exit its last row.
        const Box client = x->Geometry(main_);
        x->Click(client.x + 18, client.y + 10);
        Box menu;
        ASSERT_TRUE(WaitFor([&] {
            const std::vector<Box> popups = x->MappedPopups();
            if (!popups.empty()) menu = popups.back();
            return !popups.empty();
        }, 10s)) << "the click opened no menu";
        x->SaveScreenshot(Screenshot("filemenu"));
        x->Click(menu.x + menu.width / 3, menu.y + menu.height - 12);
    }
};

TEST_P(UnsavedWorkExit, ExitAsksAndDoesWhatTheAnswerSays) {
    const ExitCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartOnClearing());
    std::string tag;
    ASSERT_NO_FATAL_FAILURE(ChangeTheWayfarersTag(&tag));
    const long long saved = ModifiedTime(ModulePath());
    if (c.offScreen) {
        // Dragged by the title bar until most of the window, its middle too, is past the right
        // edge of the screen, as a person pushes a window aside.
        const Box frame = x->FrameGeometry(main_), client = x->Geometry(main_), screen = x->Screen();
        const int grabX = frame.x + 40, grabY = frame.y + std::max(2, (client.y - frame.y) / 2);
        const int to = screen.width - 200;
        x->MoveTo(grabX, grabY);
        x->Press();
        // The pointer goes on moving, a pixel to and fro at the end, until the window follows:
        // the window manager takes the drag only once it has seen the press.
        int step = 0;
        const bool moved = WaitFor([&] {
            ++step;
            x->MoveTo(grabX + (to - grabX) * std::min(step, 10) / 10 + step % 2, grabY + 20 * std::min(step, 10));
            const Box now = x->FrameGeometry(main_);
            return step >= 10 && now.x + now.width / 2 > screen.width;
        }, 10s);
        x->Release();
        ASSERT_TRUE(moved) << "the window was not moved: " << x->FrameGeometry(main_).x;
        x->SaveScreenshot(Screenshot("moved"));
        ASSERT_TRUE(WaitFor([&] { return x->ActiveWindow() == main_; }, 10s));
    }
    if (c.dialogFirst) {
        const std::vector<Window> before = x->Stacking();
        x->Key(XK_o, kControl);
        Window chooser = 0;
        ASSERT_TRUE(WaitFor([&] { return (chooser = NewWindow(before)) != 0 && x->ActiveWindow() == chooser; }, 20s))
            << "Ctrl+O opened no window";
        x->Key(XK_Escape);
        ASSERT_TRUE(WaitFor([&] { return NewWindow(before) == 0 && x->ActiveWindow() == main_; }, 10s));
    }
    for (const char* answer = c.answers; *answer != '\0'; ++answer) {
        const std::vector<Window> before = x->Stacking();
        ASSERT_NO_FATAL_FAILURE(Exit(c.byMenu));
        ASSERT_NE(Question(main_, before, "Exit"), 0u);
        x->SaveScreenshot(Screenshot(std::string("question-") + *answer));
        if (*answer == 'c') {
            x->Key(XK_Escape);
            ASSERT_TRUE(WaitFor([&] { return NewWindow(before) == 0 && x->ActiveWindow() == main_; }, 10s))
                << "Cancel did not bring the main window back";
            EXPECT_FALSE(Ended(editor_->Pid())) << "Cancel ended the program";
            EXPECT_TRUE(Marked()) << "Cancel dropped the work: " << x->Title(main_);
            EXPECT_EQ(ModifiedTime(ModulePath()), saved) << "Cancel saved";
            continue;
        }
        x->Key(*answer == 'y' ? XK_y : XK_n);
        ASSERT_TRUE(WaitFor([&] { return Ended(editor_->Pid()); }, 60s)) << "the program did not end after the answer";
        std::ifstream in(ModulePath(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (*answer == 'y') {
            EXPECT_NE(ModifiedTime(ModulePath()), saved) << "Yes did not save";
            EXPECT_NE(bytes.find(tag), std::string::npos) << "the saved module lacks the changed tag " << tag;
        } else {
            EXPECT_EQ(ModifiedTime(ModulePath()), saved) << "No saved";
            EXPECT_EQ(bytes.find(tag), std::string::npos) << "No saved the changed tag";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ByMenuAndShortcut, UnsavedWorkExit,
                         ::testing::Values(ExitCase{"MenuCancelThenNo", true, false, false, "cn"},
                                           ExitCase{"ShortcutAfterADialogCancelThenYes", false, true, false, "cy"},
                                           ExitCase{"MenuAfterADialogYes", true, true, false, "y"},
                                           ExitCase{"ShortcutWithTheWindowPartlyOffScreenCancelThenNo", false, false,
                                                    true, "cn"}),
                         [](const auto& info) { return std::string(info.param.name); });
