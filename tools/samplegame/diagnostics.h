// Errors found in the sample's sources, reported as "file:line: message".
#pragma once

#include <iostream>
#include <string>

namespace samplegame {

class Diagnostics {
public:
    void Error(const std::string& file, int line, const std::string& message) {
        std::cerr << file;
        if (line > 0) std::cerr << ':' << line;
        std::cerr << ": error: " << message << '\n';
        ++errorCount_;
    }
    int ErrorCount() const { return errorCount_; }

private:
    int errorCount_ = 0;
};

}  // namespace samplegame
