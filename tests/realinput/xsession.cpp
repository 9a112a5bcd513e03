/*
 * Plays a person at an X screen: pointer and key events go in through the XTest extension, and
 * what came of them is read back from window properties, the window tree and the screen's pixels.
 * One XSession holds the connection, the root window and the pid of the window manager it started.
 * The constructor must leave its reason string empty before anything else is called, and Stacking,
 * ActiveWindow and what builds on them answer only once a window manager keeps the root's
 * properties. Input calls return when the server has the events, not when a program has acted on
 * them, so callers poll for the effect with WaitFor.
 */
#include <QImage>

#include "xsession.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

namespace realinput {

// The factor by which waits are stretched: load per processor, held between 1 and 8, times
// KR_TIME_SCALE, which can lengthen but not shorten. A load of 24 on 8 processors gives 3, and
// with KR_TIME_SCALE=2 gives 6, so a 10 s wait may last 60 s. An unreadable /proc/loadavg leaves
// the load at 0, which counts as 1.
double Patience() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    // hardware_concurrency may answer 0 when it can't tell; the floor of 1 keeps the division
    // valid.
    const double processors = std::max(1u, std::thread::hardware_concurrency());
    const char* scale = std::getenv("KR_TIME_SCALE");
    const double build = scale ? std::max(1.0, std::atof(scale)) : 1.0;
    return std::clamp(load / processors, 1.0, 8.0) * build;
}

// The deadline is fixed once, from the load at the start. The condition is tested before the
// clock, so it runs at least once even with a zero timeout, and a slow condition is not cut short
// but may run past the deadline.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout * Patience());
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Accepts a point only when two looks 300 ms apart agree, so a click is not aimed at something
// still moving. x and y are written by the second look, even when it disagrees: after a false
// return they may hold a point that had not settled.
bool WaitForSettledPoint(const std::function<bool(int& x, int& y)>& where, int& x, int& y,
                         std::chrono::milliseconds timeout) {
    return WaitFor([&] {
        int firstX = 0, firstY = 0;
        if (!where(firstX, firstY)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return where(x, y) && x == firstX && y == firstY;
    }, timeout);
}

// Failure is told through why, since a constructor returns nothing; an empty why means the session
// can be used. Without XTest the connection stays open for the destructor to close, but root_ is
// not set.
XSession::XSession(std::string& why) {
    why.clear();
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        why = "no X display could be opened (DISPLAY is \"" + std::string(getenv("DISPLAY") ? getenv("DISPLAY") : "") +
              "\")";
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        why = "the X server has no XTest extension";
        return;
    }
    root_ = DefaultRootWindow(display_);
    // Windows come and go while they are looked at: a vanished one answers nothing.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

XSession::~XSession() {
    // Only a live child is ended: kill with -1, the value left when the manager ended early, would
    // signal every process the user may signal. The waitpid reaps the child so no zombie stays.
    if (wmPid_ > 0) {
        kill(wmPid_, SIGTERM);
        waitpid(wmPid_, nullptr, 0);
    }
    if (display_ != nullptr) XCloseDisplay(display_);
}

unsigned long XSession::AtomOf(const char* name) { return XInternAtom(display_, name, False); }

// An absent property, one of another type or a vanished window gives an empty list, so callers
// need no separate error path. At most 4096 values are read.
std::vector<unsigned long> XSession::Cardinals(Window window, const char* property, unsigned long type) {
    std::vector<unsigned long> values;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, AtomOf(property), 0, 4096, False, type, &actual, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        // Xlib hands over format 32 items as C longs, 8 bytes each on a 64-bit system, so they are
        // read as unsigned long and not as 32-bit integers.
        if (format == 32) {
            auto* longs = reinterpret_cast<unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

bool XSession::StartWindowManager(const std::string& program, std::string& why) {
    const pid_t pid = fork();
    if (pid == 0) {
        execlp(program.c_str(), program.c_str(), "--sm-disable", static_cast<char*>(nullptr));
        // Reached only when execlp fails. _exit skips the parent's exit handlers and buffered
        // output, which the forked copy would otherwise run a second time.
        _exit(127);
    }
    if (pid < 0) {
        why = "the window manager could not be started";
        return false;
    }
    wmPid_ = pid;
    const bool managing = WaitFor(
        [&] {
            int status = 0;
            // A manager that has ended is noticed at once instead of after the whole timeout. This
            // waitpid has reaped it, so wmPid_ becomes -1 to keep the destructor off a pid that
            // may be used again.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                wmPid_ = -1;
                return true;  // ended: reported below
            }
            return !Cardinals(root_, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
        },
        std::chrono::seconds(20));
    // Two failures meet here: the time ran out with the program still running, which the
    // destructor then ends, or the program ended and wmPid_ is -1.
    if (!managing || wmPid_ < 0) {
        why = program + " did not start managing the screen (is it installed? tools/debian-packages.txt lists it)";
        return false;
    }
    return true;
}

Box XSession::Screen() const {
    const int s = DefaultScreen(display_);
    return {0, 0, DisplayWidth(display_, s), DisplayHeight(display_, s)};
}

// The window manager lists its windows from bottom to top, so a later place in the result means
// nearer the viewer. Menus and other windows it does not manage are not in it; MappedPopups finds
// those.
std::vector<Window> XSession::Stacking() {
    std::vector<Window> windows;
    for (unsigned long w : Cardinals(root_, "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) windows.push_back(w);
    return windows;
}

// The UTF-8 bytes of _NET_WM_NAME only: a window with just the older WM_NAME gives an empty title.
std::string XSession::Title(Window window) {
    std::string title;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, AtomOf("_NET_WM_NAME"), 0, 4096, False, AtomOf("UTF8_STRING"), &actual,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

// The pid is what the window's program wrote on it; -1 when it wrote none.
long XSession::Pid(Window window) {
    const std::vector<unsigned long> pid = Cardinals(window, "_NET_WM_PID", XA_CARDINAL);
    return pid.empty() ? -1 : static_cast<long>(pid.front());
}

// The match may lie anywhere in the title, and with several matches the lowest in the stack wins.
// 0 when none fits.
Window XSession::FindWindow(long pid, const std::string& titlePart) {
    for (Window w : Stacking())
        if (Pid(w) == pid && Title(w).find(titlePart) != std::string::npos) return w;
    return 0;
}

std::vector<std::string> XSession::State(Window window) {
    std::vector<std::string> names;
    for (unsigned long atom : Cardinals(window, "_NET_WM_STATE", XA_ATOM)) {
        char* name = XGetAtomName(display_, atom);
        if (name != nullptr) {
            names.emplace_back(name);
            XFree(name);
        }
    }
    return names;
}

// frame is filled whatever the answer, so a failing caller can report the real place.
bool XSession::FrameCoversScreen(Window window, Box& frame) {
    frame = FrameGeometry(window);
    const Box screen = Screen();
    return frame.x == 0 && frame.y == 0 && frame.width == screen.width && frame.height == screen.height;
}

bool XSession::HasState(Window window, const std::string& name) {
    const std::vector<std::string> states = State(window);
    return std::find(states.begin(), states.end(), name) != states.end();
}

// The place of the contents without the frame, in screen coordinates. A window that is gone gives
// an empty box.
Box XSession::Geometry(Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return {};
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give x and y relative to the parent, which is usually the manager's frame, so
    // the window's own corner is translated to the root instead.
    XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

Box XSession::FrameGeometry(Window window) {
    Box box = Geometry(window);
    // The extents come as left, right, top, bottom. Contents at 104,130 sized 800x600 with extents
    // 4, 4, 30, 4 give a frame at 100,100 sized 808x634. Without the property the contents' box is
    // returned as it is.
    const std::vector<unsigned long> extents = Cardinals(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (extents.size() == 4) {
        box.x -= static_cast<int>(extents[0]);
        box.width += static_cast<int>(extents[0] + extents[1]);
        box.y -= static_cast<int>(extents[2]);
        box.height += static_cast<int>(extents[2] + extents[3]);
    }
    return box;
}

Window XSession::TransientFor(Window window) {
    Window owner = 0;
    return XGetTransientForHint(display_, window, &owner) ? owner : 0;
}

// The window manager's view of which window is active. KeyboardWindow asks the server where keys
// really go, and the two can differ for a moment while focus moves.
Window XSession::ActiveWindow() {
    const std::vector<unsigned long> active = Cardinals(root_, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? 0 : active.front();
}

Window XSession::KeyboardWindow() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    const std::vector<Window> clients = Stacking();
    // The focus may be on a window deep inside a program's own, so the walk climbs parent by
    // parent until it meets one the manager lists. Reaching the root, or no focus at all, gives 0.
    while (focus != 0 && focus != PointerRoot && focus != root_) {
        if (std::find(clients.begin(), clients.end(), focus) != clients.end()) return focus;
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, focus, &rootReturn, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        focus = parent;
    }
    return 0;
}

// Menus, drop-down lists and hints bypass the window manager, which shows as override_redirect on
// direct children of the root. Both sides must exceed 8 pixels, so an 8x200 strip is not counted.
// Being children of the root, their attributes are already screen coordinates.
std::vector<Box> XSession::MappedPopups() {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Box> popups;
    if (!XQueryTree(display_, root_, &rootReturn, &parent, &children, &count)) return popups;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.override_redirect &&
            attributes.map_state == IsViewable && attributes.width > 8 && attributes.height > 8)
            popups.push_back({attributes.x, attributes.y, attributes.width, attributes.height});
    }
    if (children != nullptr) XFree(children);
    return popups;
}

bool XSession::SaveScreenshot(const std::string& path) {
    const Box screen = Screen();
    XImage* image = XGetImage(display_, root_, 0, 0, screen.width, screen.height, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    QImage out(screen.width, screen.height, QImage::Format_RGB32);
    // Pixel values are taken as red, green and blue bytes in that order, so the screen needs a
    // 24-bit colour layout of that kind. The top byte is set because Format_RGB32 expects 0xFF
    // there.
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) out.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xFF000000u);
    XDestroyImage(image);
    return out.save(QString::fromStdString(path));
}

// Looks at every second pixel of every second row, a quarter of the region: 100x50 takes 1250
// looks. A colour found only between them is missed, so the result is a measure of how varied the
// picture is. 0 when no image could be had.
int XSession::ColourCount(const Box& region) {
    XImage* image = XGetImage(display_, root_, region.x, region.y, static_cast<unsigned>(region.width),
                              static_cast<unsigned>(region.height), AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    std::set<unsigned long> colours;
    for (int y = 0; y < region.height; y += 2)
        for (int x = 0; x < region.width; x += 2) colours.insert(XGetPixel(image, x, y));
    XDestroyImage(image);
    return static_cast<int>(colours.size());
}

// Row by row from the top, so the pixel at x,y of the region is at index y * width + x. The mask
// drops the byte above the colour, which would otherwise upset comparisons. Empty for an empty
// region or a failed capture.
std::vector<unsigned> XSession::Pixels(const Box& region) {
    if (region.width <= 0 || region.height <= 0) return {};
    XImage* image = XGetImage(display_, root_, region.x, region.y, static_cast<unsigned>(region.width),
                              static_cast<unsigned>(region.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<unsigned> pixels;
    pixels.reserve(static_cast<size_t>(region.width) * static_cast<size_t>(region.height));
    for (int y = 0; y < region.height; ++y)
        for (int x = 0; x < region.width; ++x) pixels.push_back(static_cast<unsigned>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

void XSession::Sync() { XSync(display_, False); }

// A true result says the mark was sent, not that it arrived. The number in mark travels only with
// the message; the button press carries none, so a receiver can't tell one press from another by
// it.
bool XSession::SendMark(Window window, long mark) {
    if (window == 0) return false;
    Sync();
    const long pid = Pid(window);
    // Over one of the program's windows, a press of the mark button: it waits behind the input
    // before it where a window manager's grab holds that back. Elsewhere (a title bar, another
    // program's window) the press would go to someone else: a message straight to the window.
    Window under = 0, child = root_, through = 0;
    int rootX = 0, rootY = 0, atX = 0, atY = 0;
    unsigned mask = 0;
    bool over = false;
    // Goes down from the root through the window under the pointer at each level, since the
    // topmost one is often the manager's frame and the program's own window lies inside it. It
    // ends where no child is under the pointer.
    while (child != 0 && XQueryPointer(display_, child, &through, &under, &rootX, &rootY, &atX, &atY, &mask)) {
        if (under != 0 && Pid(under) == pid) over = true;
        child = under;
    }
    if (std::getenv("KR_MARK_TRACE")) std::fprintf(stderr, "MARKSEND over=%d\n", over ? 1 : 0);
    if (over) {
        XTestFakeButtonEvent(display_, kMarkButton, True, CurrentTime);
        XTestFakeButtonEvent(display_, kMarkButton, False, CurrentTime);
        XFlush(display_);
        return true;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = AtomOf("_KR_INPUT_MARK");
    event.xclient.format = 32;
    event.xclient.data.l[0] = mark;
    // With no event mask the server gives the message to the program that made the window.
    const bool sent = XSendEvent(display_, window, False, NoEventMask, &event) != 0;
    XFlush(display_);
    return sent;
}

// Queues the events without flushing them; the callers sync. Bits other than the three listed are
// ignored.
void XSession::ModifierKeys(unsigned modifiers, bool press) {
    const std::pair<unsigned, KeySym> keys[] = {{kControl, XK_Control_L}, {kShift, XK_Shift_L}, {kAlt, XK_Alt_L}};
    for (const auto& [mask, sym] : keys)
        if (modifiers & mask) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), press ? True : False, CurrentTime);
}

// The keysym only picks a key, not the level on it: a capital or a shifted sign needs kShift from
// the caller. A keysym on no key of the layout sends nothing.
void XSession::Key(unsigned long keysym, unsigned modifiers) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) return;
    ModifierKeys(modifiers, true);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    ModifierKeys(modifiers, false);
    Sync();
}

void XSession::HoldKey(unsigned long keysym, std::chrono::milliseconds time) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) return;
    // Repeats come from the server, so its auto-repeat must be on; it is left on afterwards.
    XAutoRepeatOn(display_);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    // Without this the press could wait in Xlib's buffer through the sleep and reach the server
    // together with the release, with no time held.
    Sync();
    std::this_thread::sleep_for(time);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    Sync();
}

// Each press needs a matching call with press false, or the modifier stays down for all later
// input.
void XSession::HoldModifiers(unsigned modifiers, bool press) {
    ModifierKeys(modifiers, press);
    Sync();
}

// Letters and digits work because their keysyms equal their character codes: "We" is sent as
// Shift+w, then e. Capitals and the underscore alone get Shift, so the text should keep to
// characters the layout gives without it.
void XSession::Type(const std::string& text) {
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') Key(static_cast<unsigned long>(c - 'A' + 'a'), kShift);
        else if (c == ' ') Key(XK_space);
        else if (c == '_') Key(XK_underscore, kShift);
        else if (c == '.') Key(XK_period);
        else if (c == '/') Key(XK_slash);
        else if (c == '-') Key(XK_minus);
        else Key(static_cast<unsigned long>(static_cast<unsigned char>(c)));
    }
}

bool XSession::NumLock() {
    unsigned state = 0;
    XkbGetIndicatorState(display_, XkbUseCoreKbd, &state);
    // Num Lock is the second indicator of the standard keyboard description.
    return (state & 2u) != 0;
}

void XSession::SetNumLock(bool on) {
    // The key toggles, so pressing it when the state is already right would undo it.
    if (NumLock() == on) return;
    Key(XK_Num_Lock);
    WaitFor([&] { return NumLock() == on; }, std::chrono::seconds(2));
}

void XSession::MoveTo(int x, int y) {
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    Sync();
}

void XSession::Click(int x, int y, unsigned button) {
    MoveTo(x, y);
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    Sync();
}

// With MoveTo and Release this makes a drag; the button stays down until Release is called for it.
void XSession::Press(unsigned button) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    Sync();
}

void XSession::Release(unsigned button) {
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    Sync();
}

// X has no wheel event: a notch is a press and release of button 4 (up) or 5 (down). So -1 is one
// click of button 5, and 0 only moves the pointer.
void XSession::Wheel(int x, int y, int notches) {
    MoveTo(x, y);
    const unsigned button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
    }
    Sync();
}

void XSession::Maximise(Window window) {
    // A double-click on the title bar, as a person maximises a window under this window manager.
    const Box frame = FrameGeometry(window);
    const Box client = Geometry(window);
    // The middle of the title bar: a frame at y 100 with contents at 130 is clicked at 115. The
    // least offset of 2 keeps the point off the frame's very edge when the bar is thin.
    const int x = frame.x + frame.width / 2, y = frame.y + std::max(2, (client.y - frame.y) / 2);
    Click(x, y);
    Click(x, y);
}

void XSession::Minimise(Window window) {
    // This is a request to the window manager, which acts on it later; wait on the window's state
    // before relying on it.
    XIconifyWindow(display_, window, DefaultScreen(display_));
    Sync();
}

// The window belongs to this connection, not to the program under test, and goes when the
// connection closes. The manager may place it elsewhere than asked, and it need not be on the
// screen yet on return.
Window XSession::OpenWindow(const std::string& title, const Box& place) {
    const Window window = XCreateSimpleWindow(display_, root_, place.x, place.y, static_cast<unsigned>(place.width),
                                              static_cast<unsigned>(place.height), 0, BlackPixel(display_, DefaultScreen(display_)),
                                              WhitePixel(display_, DefaultScreen(display_)));
    XStoreName(display_, window, title.c_str());
    XMapWindow(display_, window);
    Sync();
    return window;
}

// Destroys the window outright, with no request its program could answer, so it suits windows made
// by OpenWindow.
void XSession::CloseWindow(Window window) {
    if (window == 0) return;
    XDestroyWindow(display_, window);
    Sync();
}

}  // namespace realinput
