// Answering engine resource requests with texts of the benchmark's own, for benchmarks that
// load generated models.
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

// While it lives, a request for a name that `lookup` answers gets a copy of that text (which
// must outlive it); every other request goes to the hooks installed before it (for example a
// shader folder), which are put back at its end.
class ServeTextsInFront {
public:
    using Lookup = const std::string* (*)(const char* name);
    explicit ServeTextsInFront(Lookup lookup);
    ~ServeTextsInFront();
    ServeTextsInFront(const ServeTextsInFront&) = delete;
    ServeTextsInFront& operator=(const ServeTextsInFront&) = delete;
};

}  // namespace krtest
