/*
 * Brings up a private X display with Xvfb and openbox, then drives it with XTest input and reads
 * pixels back from its root window. The constructor starts the server, connects, and starts the
 * window manager, in that order because each step needs the one before. A failed step leaves its
 * reason in why_ and display_ unset. The input and digest methods use display_ unchecked, so they
 * need a constructor that got to its end.
 */
#include "xscreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace krbench {

namespace {

Display* Dpy(void* display) { return static_cast<Display*>(display); }

// Starts a program found through PATH, with stdout and stderr appended to the log, and returns its
// pid, or -1 when the spawn fails.
pid_t SpawnWith(const std::vector<std::string>& arguments, const std::vector<std::string>& extra, const std::string& log) {
    std::vector<std::string> environment;
    // The inherited DISPLAY is dropped so that one passed in `extra` is the sole entry.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) environment.emplace_back(*e);
    for (const std::string& entry : extra) environment.push_back(entry);
    // These arrays point into the strings above, so `environment` must be complete before they are
    // filled: growing it later could move the strings.
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the process to exit, which also reaps it. The pid becomes -1, so a second call does
// nothing.
void End(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

}  // namespace

XScreen::XScreen(int width, int height, const std::string& log) {
    // The server picks a free display itself and writes its number once it accepts clients.
    int numbers[2];
    if (pipe(numbers) != 0) {
        why_ = "no pipe";
        return;
    }
    server_ = SpawnWith({"Xvfb", "-displayfd", std::to_string(numbers[1]), "-screen", "0",
                         std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
                        {}, log);
    // With the parent's write end closed, a server that dies early ends the poll at once and read
    // returns 0, instead of the full 20 seconds passing.
    close(numbers[1]);
    char text[16] = {};
    pollfd ready{numbers[0], POLLIN, 0};
    ssize_t got = -1;
    if (server_ > 0 && poll(&ready, 1, 20000) == 1) got = read(numbers[0], text, sizeof text - 1);
    close(numbers[0]);
    if (got <= 0) {
        why_ = "Xvfb did not start";
        return;
    }
    // Text of "99\n" becomes ":99".
    name_ = ":" + std::string(text, static_cast<size_t>(got)).substr(0, std::string(text).find('\n'));
    Display* display = XOpenDisplay(name_.c_str());
    if (display == nullptr) {
        why_ = "no connection to " + name_;
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        why_ = "no XTest";
        return;
    }
    manager_ = SpawnWith({"openbox"}, {"DISPLAY=" + name_}, log);
    // Managing once it has put its check window on the root.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // Up to 200 tries 50 ms apart, so about ten seconds.
    for (int tries = 0; tries < 200; ++tries) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                              &type, &format, &count, &after, &data) == Success &&
                           count == 1;
        if (data != nullptr) XFree(data);
        if (found) {
            display_ = display;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(display);
    why_ = "openbox did not start";
}

// The connection goes first, since Xlib ends the whole process when it finds its server gone.
XScreen::~XScreen() {
    if (display_ != nullptr) XCloseDisplay(Dpy(display_));
    End(manager_);
    End(server_);
}

// Hashes a strip two pixels wide over the view's full height, a third of the way across: left 10
// and width 900 read columns 310 and 311. Returns 0 when the image can't be read.
uint64_t XScreen::ViewDigest(int left, int top, int width, int height) {
    Display* display = Dpy(display_);
    // One request, so that a frame the server takes in meanwhile is read whole or not at all.
    XImage* image = XGetImage(display, DefaultRootWindow(display), left + width / 3, top, 2,
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    uint64_t digest = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(image->data);
    const size_t size = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
    for (size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
    XDestroyImage(image);
    return digest;
}

// Like Button and Key, this may just queue the event in Xlib's buffer; Flush sends it.
void XScreen::MoveTo(int x, int y) { XTestFakeMotionEvent(Dpy(display_), -1, x, y, CurrentTime); }

void XScreen::Button(unsigned button, bool press) {
    XTestFakeButtonEvent(Dpy(display_), button, press ? True : False, CurrentTime);
}

// Takes a keysym name such as "Return". No modifier is added, so the caller presses Shift itself.
void XScreen::Key(const char* keysym, bool press) {
    Display* display = Dpy(display_);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XStringToKeysym(keysym)), press ? True : False, CurrentTime);
}

void XScreen::Flush() { XFlush(Dpy(display_)); }

}  // namespace krbench
