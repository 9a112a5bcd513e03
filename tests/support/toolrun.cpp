/*
 * Starts a shell command through a pipe, reads its merged output to the end, then waits for the
 * child and turns its wait status into an exit code.
 */
#include "support/toolrun.h"

#include <sys/wait.h>

#include <cstdio>

namespace krtest {

ToolRun RunTool(const std::string& program, const std::string& arguments) {
    const std::string command = program + " " + arguments + " 2>&1";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace krtest
