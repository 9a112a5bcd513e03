// Writes a large script with its include files for tests and benchmarks of the compiler.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace scripttest {

struct GeneratedScript {
    std::string mainName;  // the outermost file
    uint64_t bytes = 0;    // of every file written
    uint64_t lines = 0;
    int32_t files = 0;
};

// Functions with loops, switches, structures, globals and calls of the test
// specification's engine functions, spread over `includeFiles` include files (at most
// 100, all included by the main file), `functionsPerFile` in each.
GeneratedScript GenerateLargeScript(const std::function<void(const std::string& name, const std::string& text)>& write,
                                    int32_t includeFiles, int32_t functionsPerFile);

}  // namespace scripttest
