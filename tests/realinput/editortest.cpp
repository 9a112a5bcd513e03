/*
 * Drives the built editor through a real X display the way a person would, for the test cases that
 * derive from the fixture here. A test environment opens one X session for the whole executable,
 * and each case borrows it through a plain pointer while owning its own editor process. Input goes
 * out as clicks and keys through the session, and results come back as state lines from the
 * editor, which the helpers poll until a condition holds or a time limit passes. Start must come
 * first, since it sets the process and main window the helpers use, and OpenArea must precede
 * anything that reads the view's rectangle.
 */
#include "editortest.h"

#include <sys/stat.h>

#include <X11/keysym.h>  // the key names only (macros)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

using namespace std::chrono_literals;

namespace realinput {

namespace {

std::unique_ptr<XSession> g_session;
// Empty means the display is usable; otherwise it holds the reason, which each case's SetUp
// reports as its failure.
std::string g_unavailable;

class RealInputEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_session = std::make_unique<XSession>(g_unavailable);
        if (!g_unavailable.empty()) return;
        // A display someone watches may have its own window manager already.
        if (g_session->Stacking().empty() && !g_session->StartWindowManager("openbox", g_unavailable)) return;
        std::filesystem::create_directories(KR_REALINPUT_SCREENSHOTS);
    }
    void TearDown() override { g_session.reset(); }
};

// Registered during static initialisation, so it is in place before the tests run. The framework
// owns and deletes the environment object.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new RealInputEnvironment);

// A fatal failure ends its case at once, wherever it is raised: a helper's failed assertion
// returns only from the helper, and the case would go on waiting for what can no longer come
// until ctest's timeout ended the process before TearDown saved the screen.
class StopOnFatalFailure : public ::testing::EmptyTestEventListener {
public:
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        // Called with the framework's lock held: nothing here may ask the framework anything.
        if (result.fatally_failed()) throw ::testing::AssertionException(result);
    }
};

// The lambda's value is of no interest: initialising a constant is just a way to run the
// registration before the tests start. The framework takes ownership of the listener.
const bool g_stopsOnFatalFailure = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StopOnFatalFailure);
    return true;
}();

}  // namespace

// Seconds and nanoseconds are joined into one integer so that two changes within the same second
// still compare as different: 5 s and 20 ns give 5000000020.
long long ModifiedTime(const std::string& path) {
    struct stat s {};
    if (stat(path.c_str(), &s) != 0) return -1;
    return static_cast<long long>(s.st_mtim.tv_sec) * 1000000000ll + s.st_mtim.tv_nsec;
}

void EditorTest::SetUp() {
    ASSERT_TRUE(g_unavailable.empty()) << g_unavailable;
    x = g_session.get();
}

void EditorTest::TearDown() {
    if (HasFailure() && editor_) {
        x->SaveScreenshot(Screenshot("failed"));
        // This must stay a non-fatal failure: a fatal one would make the listener throw, and the
        // editor would not be stopped below.
        ADD_FAILURE() << "the editor's output is in " << editor_->LogFile() << "; windows, bottom to top: " << Windows()
                      << "; last state: " << Last();
    }
    editor_.reset();
    // Closed windows leave the server before the next case starts.
    WaitFor([&] { return x->Stacking().empty(); }, 5s);
}

// Parameterised cases have slashes in their names, which would be read as folders in a path:
// "Group/Suite.Case/0" becomes "Group_Suite.Case_0".
std::string EditorTest::Leaf() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : leaf)
        if (c == '/') c = '_';
    return leaf;
}

std::string EditorTest::Screenshot(const std::string& name) const {
    return std::string(KR_REALINPUT_SCREENSHOTS) + "/" + Leaf() + "." + name + ".png";
}

void EditorTest::Start(bool withModule, const std::string& module, const std::string& settings,
                       const std::string& run) {
    const std::string folder = (std::filesystem::path(KR_REALINPUT_FOLDER) / (Leaf() + run)).string();
    std::vector<std::string> arguments;
    // The path is put together before the file exists: the EditorProcess constructor copies the
    // sample user folder to "user" under this same folder, then starts the program.
    if (withModule) arguments.push_back(folder + "/user/modules/" + module + ".mod");
    editor_ = std::make_unique<EditorProcess>(folder, arguments, settings);
    ASSERT_TRUE(WaitFor([&] { return (main_ = x->FindWindow(editor_->Pid(), "Module Editor")) != 0; }, 60s))
        << "the main window did not appear";
    // The module's hak-files warning may open before the main window was ever active.
    ASSERT_TRUE(WaitFor([&] {
        if (withModule) AnswerWarning();
        return x->ActiveWindow() == main_;
    }, 20s)) << "the main window is not active";
    if (withModule) OpenedModule(module);
    // Ready for a person's keys: the window holds the keyboard, the program counts it active and
    // has done starting (the title names the module before the start-up has ended).
    ASSERT_TRUE(WaitFor([&] {
        const EditorState state = State();
        return x->KeyboardWindow() == main_ && state.Get("form") == "frmFrame" && state.Get("startup") == "0";
    }, 20s))
        << "the main window does not have the keyboard: " << Windows() << "; " << Last();
}

std::string EditorTest::Settings() const {
    std::ifstream in(editor_->SettingsFile(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes at most one step per box and does not wait for its effect, so callers poll it: one pass
// may click the title bar to make the box active, and a later pass then finds it active and sends
// the key.
void EditorTest::AnswerWarning() {
    for (Window w : x->Stacking()) {
        if (x->Pid(w) != editor_->Pid() || x->Title(w) != "Warning") continue;
        if (x->ActiveWindow() == w) {
            // Yes by its mnemonic: Return would press whichever button has the focus.
            x->Key(XK_y, kAlt);
        } else {
            // The title bar of a box the window manager has placed: a box still moving could
            // take the click on one of its buttons.
            const Box frame = x->FrameGeometry(w);
            // The frame is read on both sides of the client area, so equal frames mean the client
            // position in between belongs to them too. With the frame's top at 100 and the
            // client's at 124, the click lands at 112, halfway down the title bar.
            const Box client = x->Geometry(w);
            const Box again = x->FrameGeometry(w);
            const bool placed = frame.x == again.x && frame.y == again.y && frame.width == again.width &&
                                frame.height == again.height;
            if (placed && client.y > frame.y) x->Click(frame.CentreX(), frame.y + (client.y - frame.y) / 2);
        }
    }
}

void EditorTest::OpenedModule(const std::string& name) {
    ASSERT_TRUE(WaitFor([&] {
        if (x->Title(main_).find(name) != std::string::npos) return true;
        AnswerWarning();
        return false;
    }, 60s)) << "the module did not open: " << x->Title(main_);
}

std::string EditorTest::Windows() {
    std::string text;
    for (Window w : x->Stacking()) {
        const Box b = x->FrameGeometry(w);
        text += "[" + x->Title(w) + (x->Pid(w) == editor_->Pid() ? "" : " (another program)") + " at " +
                std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.width) + "x" +
                std::to_string(b.height) + (x->TransientFor(w) != 0 ? " owned" : "") +
                (x->ActiveWindow() == w ? " active" : "") + (x->KeyboardWindow() == w ? " keyboard" : "") + "] ";
    }
    if (x->KeyboardWindow() == 0) text += "(the keyboard on no window) ";
    return text;
}

// A failed answer leaves last_ alone, so a failure's message can still show the latest state that
// did arrive.
EditorState EditorTest::State() {
    EditorState state = editor_->State();
    if (state.ok) last_ = state;
    return state;
}

EditorState EditorTest::Settled() {
    if (main_ == 0) return State();
    EditorState state = editor_->StateAnswering([&] { return x->SendMark(main_, ++marks_); });
    if (state.ok) last_ = state;
    return state;
}

// Each value is cut to 300 characters and "tiles" is left out, to keep failure messages readable.
std::string EditorTest::Last() const {
    std::string text;
    for (const auto& [key, value] : last_.values)
        if (key != "tiles") text += key + "=" + value.substr(0, 300) + " ";
    return text;
}

Box EditorTest::Rect(const EditorState& state, const std::string& key) {
    const std::vector<double> n = state.Numbers(key);
    if (n.size() != 4) return {};
    return {static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]), static_cast<int>(n[3])};
}

// The "Areas" row is double-clicked only when the wanted row is not listed yet. The view's
// rectangle is stored once at the end, so clicks and pixels based on view_ hold only while the
// view stays where it opened.
void EditorTest::OpenArea(const std::string& rowText) {
    int rx = 0, ry = 0;
    if (!State().NodeAt(rowText, rx, ry, "items")) {
        ASSERT_TRUE(WaitFor([&] { return State().NodeAt("Areas", rx, ry, "items"); }, 30s)) << Last();
        x->Click(rx, ry);
        x->Click(rx, ry);
    }
    ASSERT_TRUE(WaitFor([&] { return State().NodeAt(rowText, rx, ry, "items"); }, 30s))
        << "no contents row " << rowText << ": " << Last();
    x->Click(rx, ry);
    x->Click(rx, ry);
    ASSERT_TRUE(WaitFor([&] { return !State().Get("view").empty(); }, 60s)) << "the area view did not open";
    view_ = Rect(State(), "view");
}

void EditorTest::OpenClearingWithStrip() {
    Start(true, "kr_sample", "[Area]\r\nCamera Controls=1\r\n");
    if (HasFatalFailure()) return;
    OpenArea("Sample_Clearing");
    if (HasFatalFailure()) return;
    x->Click(view_.CentreX(), view_.CentreY(), 2);
    ASSERT_TRUE(WaitFor([&] { return State().Get("form") == "frmFrame"; }, 10s)) << Last();
}

// Sends F10 at most once, so the wanted mode has to be the one that follows the current mode.
void EditorTest::SelectionMode(const std::string& mode) {
    if (State().Get("mode") == mode) return;
    x->Key(XK_F10);
    ASSERT_TRUE(WaitFor([&] { return State().Get("mode") == mode; }, 10s)) << "F10 gave mode " << Last();
}

void EditorTest::ChooseLeaf(const std::string& folder, const std::string& leaf, const std::string& mode) {
    int rx = 0, ry = 0;
    if (!State().NodeAt(leaf, rx, ry)) {
        ASSERT_TRUE(WaitFor([&] { return State().NodeAt(folder, rx, ry); }, 10s)) << Last();
        x->Click(rx, ry);
        x->Click(rx, ry);
    }
    ASSERT_TRUE(WaitFor([&] { return State().NodeAt(leaf, rx, ry); }, 10s)) << Last();
    x->Click(rx, ry);
    ASSERT_TRUE(WaitFor([&] { return State().Get("mode") == mode; }, 10s))
        << leaf << " did not arm the view: mode " << State().Get("mode");
}

void EditorTest::GoToFirstFoundByTag(Window search, const std::string& tag) {
    // The tag box lies at (190, 118) in the options panel at the window's top.
    const Box client = x->Geometry(search);
    // This is 60 right of and 10 below the tag box's corner, so the click falls inside the box.
    x->Click(client.x + 250, client.y + 128);
    ASSERT_TRUE(WaitFor([&] { return State().Get("focus") == "eTag"; }, 10s)) << Last();
    x->Type(tag);
    x->Key(XK_Return);
    std::vector<double> row;
    // The search has ended once its button is enabled again; its first row (in the window's
    // client area) is then kept.
    ASSERT_TRUE(WaitFor([&] {
        return (row = State().Numbers("result")).size() == 2 && State().Get("searching") == "0";
    }, 30s)) << "nothing found: " << Last();
    const int rx = client.x + static_cast<int>(row[0]), ry = client.y + static_cast<int>(row[1]);
    x->Click(rx, ry);
    x->Click(rx, ry);
}

bool ButtonAt(const EditorState& state, const std::string& name, int& bx, int& by) {
    const std::string buttons = state.Get("buttons");
    const size_t at = buttons.find(name + "@");
    return at != std::string::npos && std::sscanf(buttons.c_str() + at + name.size() + 1, "%d,%d", &bx, &by) == 2;
}

// Items are separated by semicolons; the caption ends at the first bar and the position follows
// the last one. For "&Open|1|120,45" the caption compared is "Open" and the point is 120, 45.
bool MenuItemAt(const EditorState& state, const std::string& caption, int& mx, int& my) {
    std::string items = state.Get("menu0");
    size_t start = 0;
    while (start < items.size()) {
        // The last item may have no semicolon after it; the search then gives npos, and the
        // minimum cuts the item at the end of the text.
        const size_t end = std::min(items.find(';', start), items.size());
        const std::string item = items.substr(start, end - start);
        std::string shown = item.substr(0, item.find('|'));
        shown.erase(std::remove(shown.begin(), shown.end(), '&'), shown.end());
        const size_t at = item.rfind('|');
        if (shown == caption && at != std::string::npos && std::sscanf(item.c_str() + at + 1, "%d,%d", &mx, &my) == 2)
            return true;
        start = end + 1;
    }
    return false;
}

// Works only for a camera with no yaw or pitch, and returns false otherwise. The outputs are
// written even when the point falls outside the view, so use them only on true.
bool EditorTest::PixelOver(float wx, float wy, int& px, int& py) {
    const std::vector<double> camera = State().Numbers("camera");
    if (camera.size() != 6 || camera[4] != 0.0 || camera[5] != 0.0) return false;
    // Half the view's height spans the camera's distance times the tangent of half the field of
    // view. A view 600 pixels high at distance 10 gives 300 / (10 * 0.4142), about 72.4 pixels per
    // ground unit.
    const double perUnit = (view_.height / 2.0) / (camera[3] * std::tan(22.5 * M_PI / 180.0));
    px = view_.x + static_cast<int>(std::lround(view_.width / 2.0 + (wx - camera[0]) * perUnit));
    // Ground y grows up the screen while pixel rows grow downwards, hence the subtraction here and
    // the addition for x.
    py = view_.y + static_cast<int>(std::lround(view_.height / 2.0 - (wy - camera[1]) * perUnit));
    return px > view_.x && px < view_.x + view_.width && py > view_.y && py < view_.y + view_.height;
}

}  // namespace realinput
