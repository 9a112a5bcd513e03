// An X server of the benchmark's own (Xvfb) with a window manager, driven through the XTest
// extension and watched through the pixels it shows, for the editor's frames as a person gets
// them. Kept apart from the editor's headers: the X library's macros would clash with them.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace krbench {

class XScreen {
public:
    // Starts Xvfb on a free display with a screen of this size and openbox on it; Ready() says
    // whether both came up, and Why() why not.
    XScreen(int width, int height, const std::string& log);
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool Ready() const { return display_ != nullptr; }
    const std::string& Why() const { return why_; }
    const std::string& Name() const { return name_; }  // ":N"

    // A digest of the pixels of a column down the box (a third of its width in): it changes
    // whenever the screen shows a new frame of a moving camera there.
    uint64_t ViewDigest(int left, int top, int width, int height);

    void MoveTo(int x, int y);
    void Button(unsigned button, bool press);
    void Key(const char* keysym, bool press);
    void Flush();

private:
    std::string why_, name_;
    void* display_ = nullptr;  // the X library's Display
    pid_t server_ = -1, manager_ = -1;
};

}  // namespace krbench
