#pragma once

// The console: named commands and variables executed from text lines, with
// bracket substitution. Entries may be static objects of any translation unit;
// they register before main and unregister after it.

#include <cstdint>

#include "veymath/vector.h"

// Whether an entry may run from lines of resource and batch scripts, which come
// from game data. Entries that write files or start programs must refuse.
enum class ConsoleAccess { Scripts, NotFromScripts };

class funcholderbase {
public:
    virtual ~funcholderbase() = default;
    // Runs the entry with the argument text and leaves the reply in the reply buffer.
    virtual void Call(char* arguments) = 0;
    // Leaves the current value of a variable in the reply buffer, or empties it.
    virtual void Print() = 0;
};

template <class Target>
class funcholder;

class ConsoleFunc {
public:
    static constexpr int kMaxNameLength = 79;

    ConsoleFunc(const char* name, void (*function)(), ConsoleAccess access = ConsoleAccess::Scripts);
    ConsoleFunc(const char* name, void (*function)(char*), ConsoleAccess access = ConsoleAccess::Scripts);
    ConsoleFunc(const char* name, char* (*function)(char*), ConsoleAccess access = ConsoleAccess::Scripts);
    ConsoleFunc(const char* name, int* variable, ConsoleAccess access = ConsoleAccess::Scripts);
    ConsoleFunc(const char* name, float* variable, ConsoleAccess access = ConsoleAccess::Scripts);
    ConsoleFunc(const char* name, Vector* variable, ConsoleAccess access = ConsoleAccess::Scripts);
    ~ConsoleFunc();
    ConsoleFunc(const ConsoleFunc&) = delete;
    ConsoleFunc& operator=(const ConsoleFunc&) = delete;

    // False when the name was too long or the table was full; the entry then never runs.
    bool IsRegistered() const { return registered_; }

    char name[80] = {};
    funcholderbase* holder = nullptr;  // owned
    ConsoleAccess access = ConsoleAccess::Scripts;

private:
    void Register(const char* entryName, funcholderbase* entryHolder, ConsoleAccess entryAccess);
    bool registered_ = false;
};

// The history switch: off at start; while it is set, every line executed at
// the top level is appended to the history, which keeps the newest lines.
inline constexpr int kConsoleHistoryLines = 100;
uint8_t VeyConsoleGetHistorySwitch();
void VeyConsoleSetHistorySwitch(uint8_t on);
int VeyConsoleHistoryCount();
// Line 0 is the oldest kept; null outside the history.
const char* VeyConsoleHistoryLine(int index);
void VeyConsoleClearHistory();

// Executes one line; returns the shared reply buffer, valid until the next execution.
char* VeyConsoleExecute(const char* line);
// Destroys and frees every heap entry whose name begins with the prefix; returns how many.
int VeyConsoleUnregisterPrefix(const char* prefix);
// Executes a file of console lines; returns a message in a buffer of its own.
char* VeyConsoleExecuteFile(const char* fileName);

// Held while lines of a resource or batch script run: entries registered as
// NotFromScripts are then refused. Scopes nest.
class ConsoleScriptScope {
public:
    ConsoleScriptScope();
    ~ConsoleScriptScope();
    ConsoleScriptScope(const ConsoleScriptScope&) = delete;
    ConsoleScriptScope& operator=(const ConsoleScriptScope&) = delete;
};

// Held while a script may run only the named entries (a text model runs only
// the model commands): any other name gets the not-found reply. The innermost
// scope applies; the names must outlive it.
class ConsoleOnlyScope {
public:
    ConsoleOnlyScope(const char* const* names, int count);
    ~ConsoleOnlyScope();
    ConsoleOnlyScope(const ConsoleOnlyScope&) = delete;
    ConsoleOnlyScope& operator=(const ConsoleOnlyScope&) = delete;

private:
    const char* const* previousNames_;
    int previousCount_;
};

// Executes the remaining lines of an open stream as a batch (the file runner's
// line rules); the stream stays open.
struct OpenResource;
void VeyConsoleExecuteStream(OpenResource* stream);

// The traced names and posted strings; the engine instance frees them at shutdown.
void VeyConsoleDeleteTraceList();
void VeyConsoleDeletePostedStrings();
int VeyConsoleTraceCount();

// Limits of one execution. A line, name or argument beyond them is refused with
// an error reply, never used cut short.
inline constexpr int kConsoleTableSize = 16384;
inline constexpr int kConsoleLineBytes = 16384;
inline constexpr int kConsoleNameLength = 127;
inline constexpr int kConsoleReplyBytes = 1024;
inline constexpr int kConsoleMaxNesting = 32;
inline constexpr int kConsoleMaxSubstitutions = 4096;  // over a line and all its groups
