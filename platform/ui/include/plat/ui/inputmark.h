// Marks in the display's input stream. A program that drives this one through the display server
// sends a mark after the input it sent: a press and release of pointer button 9 over one of our
// windows, or a client message of type "_KR_INPUT_MARK" to one of them. The watch takes the mark
// out of the stream, no control sees it, and answers once every event that came before it has
// been handled by the control it went to, in whatever event loop runs then (a menu's or a modal
// form's included). The answer is the button's time stamp or the message's first number.
#pragma once
#include <functional>
#include <memory>

namespace plat::ui {

class InputMarkWatch {
public:
    explicit InputMarkWatch(std::function<void(long mark)> handled);
    ~InputMarkWatch();
    InputMarkWatch(const InputMarkWatch&) = delete;
    InputMarkWatch& operator=(const InputMarkWatch&) = delete;

private:
    struct Filter;
    std::unique_ptr<Filter> filter_;
};

}  // namespace plat::ui
