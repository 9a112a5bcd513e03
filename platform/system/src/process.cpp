/*
 * Starts programs without waiting for them, opens documents and web addresses, and launches the
 * game. ShellOpen and LaunchGame work out what to run and hand it to SpawnDetached, unless an
 * installed opener takes the address first. Hooks are copied under the mutex and called after it
 * is released, so a hook may itself install another.
 */
#include "plat/sys/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "paths_internal.h"
#include "plat/sys/codepage.h"
#include "plat/sys/directory.h"
#include "plat/sys/error.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/sys/platformfile.h"

extern char** environ;

namespace plat::sys {

namespace {

std::mutex gHookMutex;
struct Hooks {
    SpawnHook spawn;
    ShellOpener opener;
};
Hooks& InstalledHooks() {
    static Hooks hooks;
    return hooks;
}

bool IsWindowsAbsolute(std::string_view text) {
    return text.size() >= 3 && text[1] == ':' && (text[2] == '\\' || text[2] == '/') &&
           ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// A program named by host path or Windows path.
std::string HostProgram(std::string_view program) {
    // A leading "/" marks a host path; "\tools\x" is still read as a Windows path.
    if (!program.empty() && program.front() == '/') return std::string(program);
    return ToHost(program);
}

bool IsExecutableFile(const std::string& host) {
    struct stat st {};
    // The regular file test is needed because X_OK also succeeds for folders that may be entered.
    return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

std::string PercentEncodePath(std::string_view host) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : host) {
        // Unsigned, or the shift below would index before `kHex` for bytes from 0x80 up. A blank
        // (0x20) becomes "%20".
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

}  // namespace

void SetSpawnHook(SpawnHook hook) {
    std::lock_guard lock(gHookMutex);
    InstalledHooks().spawn = std::move(hook);
}

void SetShellOpener(ShellOpener opener) {
    std::lock_guard lock(gHookMutex);
    InstalledHooks().opener = std::move(opener);
}

bool SpawnDetached(std::string_view program, const std::vector<std::string>& argv) {
    const std::string host = HostProgram(program);
    SpawnHook hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = InstalledHooks().spawn;
    }
    // The hook takes over before the program is checked, so it also sees paths that do not exist,
    // and an empty one when the name did not resolve.
    if (hook) return hook(host, argv);
    if (!IsExecutableFile(host)) {
        struct stat st {};
        // Something there that cannot be run, a folder included, is access denied; anything else
        // is file not found.
        SetLastError(!host.empty() && stat(host.c_str(), &st) == 0 ? kErrorAccessDenied : kErrorFileNotFound);
        return false;
    }
    // The pointers lead into `argv` and `host`, which must stay unchanged until posix_spawn
    // returns.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    // A program expects its own name as first argument, so an empty list gets the host path.
    if (args.empty()) args.push_back(const_cast<char*>(host.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns its error instead of setting errno. The child takes over this process's
    // environment and current directory.
    const int error = posix_spawn(&pid, host.c_str(), nullptr, nullptr, args.data(), environ);
    if (error != 0) {
        SetLastError(detail::ErrorFromErrno(error));
        return false;
    }
    // Nobody waits for the program; a detached reaper keeps it from lingering as a zombie.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool ShellOpen(std::string_view target) {
    std::string url;
    if (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://")) {
        url = target;
    } else {
        const size_t hash = target.find('#');
        // For "help.htm#intro" only "help.htm" is looked up and encoded; "#intro" is added back as
        // it stands.
        const std::string_view document = target.substr(0, hash);
        if (document.empty() || !FileExists(document)) {
            SetLastError(kErrorFileNotFound);
            return false;
        }
        url = "file://" + PercentEncodePath(ToHost(document));
        if (hash != std::string_view::npos) url += target.substr(hash);
    }
    ShellOpener opener;
    {
        std::lock_guard lock(gHookMutex);
        opener = InstalledHooks().opener;
    }
    if (opener) return opener(url);
    return SpawnDetached("/usr/bin/xdg-open", {"xdg-open", url});
}

bool LaunchGame(const std::vector<std::string>& args, GameProgram* tried) {
    std::string program;
    std::vector<std::string> argv;
    GameProgram unused;
    // The caller can read which program was tried even when the launch fails; without `tried` a
    // local takes its place.
    GameProgram& named = tried != nullptr ? *tried : unused;
    named = GameProgram{};
    if (PlatformRead("Game", "Executable", program)) {
        program = HostProgram(program);
        named = GameProgram{program, true};
        argv.push_back(program);
        for (int i = 1;; ++i) {
            std::string extra;
            // Arguments are read as Arg1, Arg2 and so on up to the first missing or empty one:
            // with Arg1 and Arg3 alone, Arg3 is not reached.
            if (!PlatformRead("Game", "Arg" + std::to_string(i), extra)) break;
            argv.push_back(extra);
        }
    } else {
        // The game beside the program, never one found on PATH.
        const std::string folder = ProgramFile().substr(0, ProgramFile().rfind('\\'));
        for (const char* name : {"krmain", "krmain.exe"}) {
            const std::string candidate = ToHost(folder + "\\" + name);
            if (IsExecutableFile(candidate)) {
                program = candidate;
                break;
            }
        }
        // The failed read above left `program` empty, so it is still empty only if neither name
        // can be run.
        if (program.empty()) {
            named.program = ToHost(folder + "\\krmain");
            SetLastError(kErrorFileNotFound);
            return false;
        }
        named.program = program;
        argv.push_back(program);
    }
    std::string style;
    const bool hostPaths = PlatformRead("Game", "PathStyle", style) && SameText(style, "host");
    for (const std::string& arg : args) {
        // Only arguments with a drive and a separator, such as "C:\a", are converted; options and
        // relative names pass unchanged.
        if (hostPaths && IsWindowsAbsolute(arg)) {
            const std::string converted = ToHost(arg);
            // An argument that does not resolve is passed on as given rather than lost.
            argv.push_back(converted.empty() ? arg : converted);
        } else {
            argv.push_back(arg);
        }
    }
    return SpawnDetached(program, argv);
}

}  // namespace plat::sys
