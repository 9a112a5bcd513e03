#include "editorprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "xsession.h"

namespace realinput {

std::vector<double> EditorState::Numbers(const std::string& key) const {
    std::vector<double> numbers;
    std::stringstream text(Get(key));
    std::string part;
    while (std::getline(text, part, ',')) numbers.push_back(std::strtod(part.c_str(), nullptr));
    return numbers;
}

bool EditorState::NodeAt(const std::string& text, int& x, int& y, const std::string& key) const {
    std::stringstream nodes(Get(key));
    std::string node;
    while (std::getline(nodes, node, ';')) {
        const size_t at = node.rfind('@');
        if (at == std::string::npos || node.substr(0, at) != text) continue;
        const size_t comma = node.find(',', at);
        x = std::atoi(node.c_str() + at + 1);
        y = std::atoi(node.c_str() + comma + 1);
        return true;
    }
    return false;
}

namespace {

// The editor binds its user-interface thread to the processor its settings name, the first by
// default. Groups running side by side would all put theirs on that one processor and starve
// each other, so each names its own: by its display's number (each group has its own server)
// among the processors this process may use.
int ProcessorOfThisDisplay() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    std::vector<int> allowed;
    for (int cpu = 0; cpu < 32 && cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) allowed.push_back(cpu);
    const char* display = std::getenv("DISPLAY");
    const int number = display != nullptr && display[0] == ':' ? std::atoi(display + 1) : 0;
    return allowed.empty() ? 0 : allowed[static_cast<size_t>(number) % allowed.size()];
}

}  // namespace

EditorProcess::EditorProcess(const std::string& folder, const std::vector<std::string>& arguments,
                             const std::string& settings, const std::function<void(const std::string&)>& prepare) {
    namespace fs = std::filesystem;
    fs::remove_all(folder);
    fs::create_directories(folder + "/run");
    fs::permissions(folder + "/run", fs::perms::owner_all, fs::perm_options::replace);
    userFolder_ = folder + "/user";
    fs::copy(KR_SAMPLEUSER_DIR, userFolder_, fs::copy_options::recursive);
    if (prepare) prepare(userFolder_);
    const std::string settingsFile = SettingsFile();
    // Settings that name no processor of their own get this display's. Settings with no window
    // section get a main window in its normal state at its design size, as a designer left it:
    // the cases place their clicks by it (a first start, with no size stored, maximises it).
    std::ofstream out(settingsFile, std::ios::binary);
    if (settings.find("[Start Up]") == std::string::npos)
        out << "[Start Up]\r\nCPU Affinity=" << ProcessorOfThisDisplay() << "\r\n";
    out << settings;
    if (settings.find("[Application]") == std::string::npos)
        out << "[Application]\r\nState=0\r\nWidth=1024\r\nHeight=720\r\n";
    out.close();
    logFile_ = folder + "/editor.log";
    int request[2], report[2];
    if (pipe(request) != 0 || pipe(report) != 0) return;
    std::vector<std::string> argv = {KR_TOOLSET, "-userdirectory", userFolder_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string runtime = folder + "/run";
    pid_ = fork();
    if (pid_ == 0) {
        close(request[1]);
        close(report[0]);
        const int log = open(logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);  // the single-instance lock of this run
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("KR_STATE_REQUEST_FD", std::to_string(request[0]).c_str(), 1);
        setenv("KR_STATE_REPORT_FD", std::to_string(report[1]).c_str(), 1);
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(request[0]);
    close(report[1]);
    request_ = request[1];
    report_ = report[0];
}

EditorProcess::~EditorProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        if (!WaitFor([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, std::chrono::seconds(5))) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (request_ >= 0) close(request_);
    if (report_ >= 0) close(report_);
}

std::string EditorProcess::SettingsFile() const {
    return userFolder_ + "/" + std::filesystem::path(KR_TOOLSET).stem().string() + ".ini";
}

bool EditorProcess::Running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

EditorState EditorProcess::State() {
    return StateAnswering([&] { return request_ >= 0 && write(request_, "?", 1) == 1; });
}

EditorState EditorProcess::StateAnswering(const std::function<bool()>& ask) {
    EditorState state;
    if (report_ < 0 || !ask()) return state;
    // Every request is answered by one line, in turn: the lines of requests that timed out come
    // first and are passed over, or each answer would be taken for the next request's.
    ++owed_;
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(4) * Patience());
    std::string line;
    while (owed_ > 0) {
        size_t newline = std::string::npos;
        while ((newline = pending_.find('\n')) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return state;
            pollfd p{report_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return state;
            char buffer[4096];
            const ssize_t n = read(report_, buffer, sizeof buffer);
            if (n <= 0) return state;
            pending_.append(buffer, static_cast<size_t>(n));
        }
        line = pending_.substr(0, newline);
        pending_.erase(0, newline + 1);
        --owed_;
    }
    std::stringstream words(line);
    std::string word;
    while (words >> word) {
        const size_t eq = word.find('=');
        if (eq != std::string::npos) state.values[word.substr(0, eq)] = word.substr(eq + 1);
    }
    state.ok = true;
    return state;
}

double EditorProcess::CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::stringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::strtod(field.c_str(), nullptr);
        if (i == 15) break;
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace realinput
