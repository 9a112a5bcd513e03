// ScopedIdleHandler: a window takes the application's one idle handler over for as long as the
// object lives. The constructor saves the handler in place and installs the window's own;
// Reinstall puts the window's own back after a nested window took the handler meanwhile; the
// destructor gives the saved handler back.
#pragma once
#include <utility>

#include "plat/ui/forms.h"

namespace plat::ui {

class ScopedIdleHandler {
public:
    explicit ScopedIdleHandler(TIdleEvent handler) : handler_(std::move(handler)) {
        if (Application) {
            saved_ = Application->OnIdle;
            Application->OnIdle = handler_;
        }
    }
    ~ScopedIdleHandler() {
        if (Application) Application->OnIdle = saved_;
    }
    ScopedIdleHandler(const ScopedIdleHandler&) = delete;
    ScopedIdleHandler& operator=(const ScopedIdleHandler&) = delete;

    void Reinstall() {
        if (Application) Application->OnIdle = handler_;
    }
    const TIdleEvent& Saved() const { return saved_; }

private:
    TIdleEvent handler_;
    TIdleEvent saved_;
};

}  // namespace plat::ui
