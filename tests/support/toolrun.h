// Runs a developer probe as a child process and collects what it printed.
#pragma once
#include <string>

namespace krtest {

struct ToolRun {
    int status = -1;     // the exit status, -1 when the probe did not exit normally
    std::string output;  // standard output and standard error together
};

// `arguments` is passed through the shell as written.
ToolRun RunTool(const std::string& program, const std::string& arguments);

}  // namespace krtest
