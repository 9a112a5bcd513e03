// A watch on a descriptor that answers whenever it has bytes to read, in every event loop the
// program runs: the application's own and the nested ones of pop-up menus, message boxes and
// file dialogs, where the class library's timers do not run.
#pragma once
#include <functional>
#include <memory>

namespace plat::ui {

class ReadWatch {
public:
    ReadWatch(int descriptor, std::function<void()> onReadable);
    ~ReadWatch();
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;
    // No more calls (the other end has closed): may be called from the call itself.
    void Stop();

private:
    struct Notifier;
    std::unique_ptr<Notifier> notifier_;
};

}  // namespace plat::ui
