// The display server as a person and an onlooker meet it: input only through the XTest
// extension (real key codes, pointer moves, buttons, the wheel) and observation only through
// what the server knows of the windows (titles, geometry, _NET_WM_STATE, stacking, owners) and
// its screen's pixels. No call into the program under test.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

namespace realinput {

using Window = unsigned long;  // as the X protocol's XID
// The modifiers held with a key (the X protocol's masks).
inline constexpr unsigned kShift = 1u << 0, kControl = 1u << 2, kAlt = 1u << 3;

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    int CentreX() const { return x + width / 2; }
    int CentreY() const { return y + height / 2; }
};

// Polls the condition every 20 ms until it holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// How many times longer than on a quiet machine a state may take to come: the load on each
// processor (1 at least, 8 at most), times the time scale of the build (KR_TIME_SCALE: the
// sanitized build's programs run several times slower). Every wait for a state and for the
// editor's answer is that much longer; a state that comes returns at once all the same.
double Patience();

// Waits until `where` finds a screen point and finds the same one again 300 ms later (the window
// has settled where the window manager put it, the rows below an expanded one have moved), and
// leaves it in x, y; false when that does not happen in time.
bool WaitForSettledPoint(const std::function<bool(int& x, int& y)>& where, int& x, int& y,
                         std::chrono::milliseconds timeout);

class XSession {
public:
    // Connects to $DISPLAY; empty `why` on success.
    explicit XSession(std::string& why);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts the window manager (a child process) and waits until it manages the screen.
    bool StartWindowManager(const std::string& program, std::string& why);

    // ---- Observation.
    Box Screen() const;
    // The managed windows, bottom to top (_NET_CLIENT_LIST_STACKING).
    std::vector<Window> Stacking();
    // The managed window of the process with this title part; 0 when none.
    Window FindWindow(long pid, const std::string& titlePart);
    std::string Title(Window window);
    long Pid(Window window);
    std::vector<std::string> State(Window window);  // _NET_WM_STATE atom names
    bool HasState(Window window, const std::string& name);
    // Whether the window's frame covers the whole screen, as once the window manager has moved
    // and sized a maximised window (it does so in steps); the frame's place in `frame`.
    bool FrameCoversScreen(Window window, Box& frame);
    Box Geometry(Window window);       // the client area in screen coordinates
    Box FrameGeometry(Window window);  // with the window manager's frame (_NET_FRAME_EXTENTS)
    Window TransientFor(Window window);
    Window ActiveWindow();
    // The window holding the keyboard: the top-level window of the server's input focus, 0 when
    // the focus is on no window (None, the root, or a window gone).
    Window KeyboardWindow();
    // Mapped override-redirect windows (menus, pop-ups) now on the screen, bottom to top.
    std::vector<Box> MappedPopups();
    int MappedPopupCount() { return static_cast<int>(MappedPopups().size()); }
    // The screen's pixels; false when they cannot be read or written.
    bool SaveScreenshot(const std::string& path);
    // Number of distinct colours in a region (a blank or stale region has few).
    int ColourCount(const Box& region);
    // The region's pixels row by row as 0xRRGGBB; empty when they cannot be read.
    std::vector<unsigned> Pixels(const Box& region);

    // ---- Input through XTest.
    // A tap of the key with this keysym, the modifiers (kShift, kControl, kAlt) held.
    void Key(unsigned long keysym, unsigned modifiers = 0);
    // The key held down for the time, as a finger holds it: the server repeats it meanwhile.
    void HoldKey(unsigned long keysym, std::chrono::milliseconds time);
    // The modifiers (kShift, kControl, kAlt) pressed or released on their own, as a hand holds
    // Shift through a drag.
    void HoldModifiers(unsigned modifiers, bool press);
    void Type(const std::string& text);
    bool NumLock();
    void SetNumLock(bool on);
    void MoveTo(int x, int y);
    void Click(int x, int y, unsigned button = 1);
    void Press(unsigned button = 1);
    void Release(unsigned button = 1);
    void Wheel(int x, int y, int notches);  // positive: away from the user
    // Maximises the window with a double-click on its title bar.
    void Maximise(Window window);
    // Minimises the window as a task bar does, through the window manager.
    void Minimise(Window window);

    // ---- Marks in the input stream.
    // Sends the window's program a mark after all the input sent so far, which it answers once
    // it has handled that input: a press of pointer button kMarkButton where the pointer is over
    // one of its windows, else a client message to `window` carrying `mark`. False when it could
    // not be sent.
    bool SendMark(Window window, long mark);
    static constexpr unsigned kMarkButton = 9;

    // ---- A window of another program: this session's own, blank, with this title and place
    // (the window manager may move it), for the editor to lose the keyboard to.
    Window OpenWindow(const std::string& title, const Box& place);
    void CloseWindow(Window window);

private:
    void Sync();
    void ModifierKeys(unsigned modifiers, bool press);
    unsigned long AtomOf(const char* name);
    std::vector<unsigned long> Cardinals(Window window, const char* property, unsigned long type);

    _XDisplay* display_ = nullptr;
    Window root_ = 0;
    int wmPid_ = -1;
};

}  // namespace realinput
