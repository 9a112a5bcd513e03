// A shown form as the display server has it, native child windows (GL
// surfaces) included: for programs that check a real window under Xvfb.
#pragma once
#include <functional>
#include <string>

#include "plat/testkit/driver.h"
#include "plat/ui/forms.h"

namespace plat::testkit {

// Waits until the form's window is exposed; false when it never is.
bool WaitForExposed(ui::TForm* form);
// The form's client area read back from the display server; empty when it cannot be.
Image GrabFromDisplay(ui::TForm* form);
// Resizes the form's window as the window manager would, and waits until the
// form has followed.
void ResizeWindow(ui::TForm* form, int clientWidth, int clientHeight);
// Runs `open`, which shows a popup menu through the display's own modal host and waits in it;
// once the menu is on the screen the form's area is grabbed with the menu over it and the menu
// closed, so that `open` returns. Empty when no menu showed within a few seconds.
Image GrabWhilePopupOpen(ui::TForm* form, const std::function<void()>& open);
// For pictures of a real pop-up menu (popup) or modal box (not popup): once such a window shows
// (within a few seconds), runs `whileShown` and then closes it with Escape. Returns at once; the
// menu or box is to be opened after the call, on the real modal host.
void WhenShown(bool popup, std::function<void()> whileShown);
// Saves a PNG, making its folder; false when it cannot be written.
bool SaveImage(const Image& image, const std::string& path);

}  // namespace plat::testkit
