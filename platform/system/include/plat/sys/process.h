// Starting other programs and opening documents, never through a shell.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::sys {

// Starts `program` (a path) with `argv` (argv[0] included) without waiting.
bool SpawnDetached(std::string_view program, const std::vector<std::string>& argv);

// Replaces process creation, for recorders in tests; null restores it.
using SpawnHook = std::function<bool(const std::string& hostProgram, const std::vector<std::string>& argv)>;
void SetSpawnHook(SpawnHook hook);

// Opens an http(s) URL, or an existing local document with an optional
// "#anchor". Anything else is refused. The opener gets a URL.
bool ShellOpen(std::string_view target);
// Qt's opener or a test recorder; null means /usr/bin/xdg-open.
using ShellOpener = std::function<bool(const std::string& url)>;
void SetShellOpener(ShellOpener opener);

// The program LaunchGame started or looked for, so a failure can name it.
struct GameProgram {
    std::string program;        // host path
    bool fromSettings = false;  // named by [Game] Executable, else looked for beside the program
};

// Starts the game with `args` (no quotes added): [Game] Executable= with Arg1=,
// Arg2=... first; PathStyle=host converts Windows path arguments to host form.
// Unconfigured, the game is looked up in the program's folder only. On failure LastError()
// says why: 2 nothing there, 5 there but not a program that may be run.
bool LaunchGame(const std::vector<std::string>& args, GameProgram* tried = nullptr);

}  // namespace plat::sys
