// Writes the program of the compiler comparison (KRScript with its identifier specification, and
// the same program in Lua) and times a command over several runs, for the script that sets the
// two compilers side by side.
//
//   compiler_comparison generate FOLDER   writes FOLDER/krscript/ and FOLDER/lua/program.lua
//   compiler_comparison time RUNS COMMAND [ARGUMENT...]
//       runs the command RUNS times and prints the median wall time in seconds and the median
//       peak resident memory in kilobytes; fails when any run fails. The command's standard
//       output is dropped.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/comparisonprogram.h"

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

int Generate(const std::string& folder) {
    const std::string scriptFolder = folder + "/krscript";
    const std::string luaFolder = folder + "/lua";
    mkdir(folder.c_str(), 0755);
    mkdir(scriptFolder.c_str(), 0755);
    mkdir(luaFolder.c_str(), 0755);
    bool written = true;
    const std::string lua = scripttest::WriteComparisonProgram([&](const std::string& name, const std::string& text) {
        written = written && WriteFile(scriptFolder + "/" + name + ".kss", text);
    });
    if (!written || !WriteFile(scriptFolder + "/cmpspec.kss", scripttest::kComparisonSpecification) ||
        !WriteFile(luaFolder + "/program.lua", lua))
        return 1;
    return 0;
}

// One run: wall seconds and the child's peak resident memory in kilobytes.
bool RunOnce(char** command, double* seconds, long* peakKilobytes) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // The command's own output would mix with the timings.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
        execvp(command[0], command);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child) return false;
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *peakKilobytes = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int Time(int runs, char** command) {
    std::vector<double> times;
    std::vector<long> peaks;
    for (int run = 0; run < runs; ++run) {
        double seconds = 0;
        long peak = 0;
        if (!RunOnce(command, &seconds, &peak)) {
            std::fprintf(stderr, "compiler_comparison: %s failed\n", command[0]);
            return 1;
        }
        times.push_back(seconds);
        peaks.push_back(peak);
    }
    std::printf("%.6f %ld\n", Median(times), Median(peaks));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "generate" && argc == 3) return Generate(argv[2]);
    if (mode == "time" && argc >= 4 && std::atoi(argv[2]) > 0) return Time(std::atoi(argv[2]), argv + 3);
    std::fprintf(stderr,
                 "usage: compiler_comparison generate FOLDER\n"
                 "       compiler_comparison time RUNS COMMAND [ARGUMENT...]\n");
    return 2;
}
