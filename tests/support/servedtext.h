// Answering every engine resource request with one text, for benchmarks that load a
// generated model under any name.
#pragma once
#include <string>

namespace krtest {

// While it lives, every resource the engine opens is a copy of `text`, which must outlive it.
class ServeOneText {
public:
    explicit ServeOneText(const std::string& text);
    ~ServeOneText();
    ServeOneText(const ServeOneText&) = delete;
    ServeOneText& operator=(const ServeOneText&) = delete;
};

}  // namespace krtest
