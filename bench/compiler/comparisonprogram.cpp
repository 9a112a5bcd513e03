// The program of the compiler comparison, written twice: in KRScript with its identifier
// specification, and in Lua with the same functions and statements. Also times a command over
// several runs, for the script that sets the two compilers side by side.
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

namespace {

constexpr int kFiles = 40;
constexpr int kFunctionsPerFile = 60;

const char* const kSpecification = R"(// Identifier specification of the compiler comparison.
#define ENGINE_NUM_STRUCTURES 1
#define ENGINE_STRUCTURE_0 effect

int TRUE = 1;
int FALSE = 0;
float PI_ISH = 3.25;

void Speak(string sText, float fDelay = 0.0);
int Roll(int nSides = 6, int nBonus = -1);
object GetSelf();
string Name(object oTarget);
vector Position(object oTarget, vector vOffset = [0.0, 1.0, 0.0]);
void Defer(action aThing);
)";

std::string Id(int file, int index) { return std::to_string(file) + "_" + std::to_string(index); }

// Both forms of a function hold the same statements, line for line as far as the languages allow.
std::string ScriptFunction(int file, int index) {
    const std::string f = std::to_string(file);
    std::string t;
    t += "// function " + Id(file, index) + "\n";
    t += "int Work" + Id(file, index) + "(int nCount, float fScale = 1.5, string sTag = \"tag\")\n{\n";
    t += "    struct Record" + f + " r;\n";
    t += "    int i, nTotal = 0;\n";
    t += "    for (i = 0; i < nCount; i++) {\n";
    t += "        nTotal += Roll(6) * (i % 3) - (nTotal >> 1);\n";
    t += "        if (nTotal > 100 && i != 7) { nTotal = nTotal / 2; } else nTotal++;\n";
    t += "    }\n";
    t += "    while (nTotal > 0) { nTotal -= 3; if (nTotal == 5) break; }\n";
    t += "    do { r.nValue = nTotal; r.vWhere = Position(GetSelf(), [0.0, 1.0, 2.0]); } while (FALSE);\n";
    t += "    switch (nCount) {\n        case 0: Speak(sTag + \"zero\"); break;\n";
    t += "        case 1: case 2: Speak(Name(GetSelf()), fScale * PI_ISH); break;\n";
    t += "        default: nTotal = nTotal ? g_nCounter" + f + " : -1;\n    }\n";
    t += "    Defer(Speak(\"later\"));\n";
    t += "    g_nCounter" + f + " = g_nCounter" + f + " + nTotal;\n";
    t += "    return nTotal + r.nValue;\n}\n\n";
    return t;
}

std::string LuaFunction(int file, int index) {
    const std::string f = std::to_string(file);
    std::string t;
    t += "-- function " + Id(file, index) + "\n";
    t += "function Work" + Id(file, index) + "(nCount, fScale, sTag)\n";
    t += "    fScale = fScale or 1.5; sTag = sTag or \"tag\"\n";
    t += "    local r = { nValue = 0, vWhere = { 0.0, 0.0, 0.0 }, sName = \"\" }\n";
    t += "    local i, nTotal = 0, 0\n";
    t += "    i = 0; while i < nCount do\n";
    t += "        nTotal = nTotal + Roll(6) * (i % 3) - (nTotal >> 1)\n";
    t += "        if nTotal > 100 and i ~= 7 then nTotal = nTotal // 2 else nTotal = nTotal + 1 end\n";
    t += "    i = i + 1 end\n";
    t += "    while nTotal > 0 do nTotal = nTotal - 3; if nTotal == 5 then break end end\n";
    t += "    repeat r.nValue = nTotal; r.vWhere = Position(GetSelf(), { 0.0, 1.0, 2.0 }) until not FALSE\n";
    t += "    if nCount == 0 then Speak(sTag .. \"zero\")\n";
    t += "    elseif nCount == 1 or nCount == 2 then Speak(Name(GetSelf()), fScale * PI_ISH)\n";
    t += "    else nTotal = (nTotal ~= 0) and g_nCounter" + f + " or -1\n    end\n";
    t += "    Defer(function() Speak(\"later\") end)\n";
    t += "    g_nCounter" + f + " = g_nCounter" + f + " + nTotal\n";
    t += "    return nTotal + r.nValue\nend\n\n";
    return t;
}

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
    std::string lua = "-- generated program\nTRUE = 1; FALSE = 0; PI_ISH = 3.25\n";
    std::string main = "// generated program\n";
    std::string luaMain;
    for (int file = 0; file < kFiles; ++file) {
        const std::string f = std::to_string(file);
        std::string script = "struct Record" + f + " { int nValue; vector vWhere; string sName; };\n";
        script += "int g_nCounter" + f + " = " + f + ";\n\n";
        lua += "-- part " + f + "\ng_nCounter" + f + " = " + f + "\n\n";
        for (int index = 0; index < kFunctionsPerFile; ++index) {
            script += ScriptFunction(file, index);
            lua += LuaFunction(file, index);
        }
        if (!WriteFile(scriptFolder + "/cmppart" + f + ".kss", script)) return 1;
        main += "#include \"cmppart" + f + "\"\n";
    }
    main += "\nvoid main()\n{\n    int nSum = 0;\n";
    lua += "\nfunction main()\n    local nSum = 0\n";
    for (int file = 0; file < kFiles; ++file) {
        for (int index = 0; index < kFunctionsPerFile; ++index) {
            main += "    nSum += Work" + Id(file, index) + "(" + std::to_string(index % 4) + ");\n";
            lua += "    nSum = nSum + Work" + Id(file, index) + "(" + std::to_string(index % 4) + ")\n";
        }
    }
    main += "}\n";
    lua += "end\n";
    if (!WriteFile(scriptFolder + "/cmpmain.kss", main) || !WriteFile(scriptFolder + "/cmpspec.kss", kSpecification) ||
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
