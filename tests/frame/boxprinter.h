// A modal script that also prints every box as "BOX <caption>|<text>" on the
// standard error, so that a test can read the boxes of a child process that
// ends before the script could be checked.
#pragma once
#include <cstdio>

#include "plat/sys/codepage.h"
#include "plat/testkit/modalscript.h"

namespace krtest {

class BoxPrinter : public plat::testkit::ModalScript {
public:
    int MessageBox(plat::ui::TWinControl* owner, const plat::ui::UString& text, const plat::ui::UString& caption,
                   unsigned flags) override {
        std::fprintf(stderr, "BOX %s|%s\n", plat::sys::Utf16ToUtf8(caption).c_str(), plat::sys::Utf16ToUtf8(text).c_str());
        std::fflush(stderr);
        return plat::testkit::ModalScript::MessageBox(owner, text, caption, flags);
    }
};

}  // namespace krtest
