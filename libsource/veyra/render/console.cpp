/*
 * Runs text lines as commands against a table of entries sorted by name. VeyConsoleExecute first
 * runs the bracketed groups of a line and pastes in their replies, then looks up the first word
 * and calls its holder with the rest as argument text. Holders, nested lines and refusals share
 * one reply buffer, so a reply has to be copied before the next execution. The limit flag and the
 * substitution count are file-wide too and start afresh with a top-level line. Batches send their
 * lines through the same function while a script scope is held.
 */
#include "veyra/render/console.h"

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "veyra/render/console_internal.h"
#include "veyra/render/resourcestream.h"
#include "veylist/list.h"

namespace {

// Constant-initialised, so static entries of any translation unit may register
// before this unit's dynamic initialisation and unregister after its exit.
constinit ConsoleFunc* g_table[kConsoleTableSize] = {};
constinit int g_count = 0;
// Position of the entry Lookup found last, or -1. It is only a hint: Lookup compares the name
// again before using it.
constinit int g_cachedIndex = -1;
constinit char g_reply[kConsoleReplyBytes] = {};
constinit int g_scriptDepth = 0;
constinit int g_executionDepth = 0;
constinit uint8_t g_historySwitch = 0;

// Built on first use, unlike the constant-initialised state around it, so a line executed during
// another unit's initialisation can still be recorded.
std::deque<std::string>& History() {
    static std::deque<std::string> lines;
    return lines;
}
// The names a ConsoleOnlyScope allows; null when every entry may run.
constinit const char* const* g_onlyNames = nullptr;
constinit int g_onlyCount = 0;

// A null list allows everything, while a list with a count of 0 allows nothing. VeyConsoleExecute
// asks this for nested lines as well, so a bracketed group cannot reach an entry that its outer
// line could not.
bool AllowedByOnlyScope(const char* name) {
    if (g_onlyNames == nullptr) return true;
    for (int i = 0; i < g_onlyCount; ++i)
        if (std::strcmp(g_onlyNames[i], name) == 0) return true;
    return false;
}
// Per top-level line: whether a limit refused it, and the substitutions made
// anywhere in its nested executions.
constinit bool g_limitHit = false;
constinit int g_substitutions = 0;

// Holds 255 characters and the terminator; Trace checks the length before it copies.
struct TraceString {
    char text[256];
};
// Owns text, which must come from new[] because it is released with delete[].
struct PostedString {
    char* text;
};
constinit List<TraceString*> g_traceList;
constinit List<PostedString*> g_postedStrings;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Unsigned byte order, as strcmp orders names.
int CompareNames(const char* a, const char* b) { return std::strcmp(a, b); }

// Tries the remembered position first, so repeating a command costs one comparison. Otherwise the
// scan returns the first match, which among entries sharing a name is the one registered earliest.
// Null means no entry has the name.
ConsoleFunc* Lookup(const char* name) {
    if (g_cachedIndex >= 0 && g_cachedIndex < g_count && std::strcmp(g_table[g_cachedIndex]->name, name) == 0)
        return g_table[g_cachedIndex];
    for (int i = 0; i < g_count; ++i) {
        if (std::strcmp(g_table[i]->name, name) == 0) {
            g_cachedIndex = i;
            return g_table[i];
        }
    }
    return nullptr;
}

// Adds the argument to the trace list unless it is there already. The returned text may be the
// reply buffer, a static message or the stored entry; the holder copies it into the reply at once.
char* Trace(char* argument) {
    if (std::strlen(argument) > 255) {
        console_internal::SetReply("trace text too long");
        return console_internal::ReplyBuffer();
    }
    for (TraceString* entry : g_traceList) {
        if (std::strcmp(entry->text, argument) == 0) {
            // A static array, since the signature needs a writable char* that outlives the call.
            static char alreadyTraced[] = "already being traced";
            return alreadyTraced;
        }
    }
    auto* entry = new TraceString;
    std::strcpy(entry->text, argument);
    g_traceList.Add(entry);
    return entry->text;
}

ConsoleFunc g_traceEntry("trace", &Trace);

// Splits the line at its first '.' into a resource name and an extension.
bool SplitFileName(const char* fileName, char (&name)[64], char (&extension)[16]) {
    // The first dot decides and stays with the extension: "a.b.txt" gives "a" and ".b.txt".
    // Without a dot the extension is empty.
    const char* dot = std::strchr(fileName, '.');
    const size_t nameLength = dot != nullptr ? static_cast<size_t>(dot - fileName) : std::strlen(fileName);
    const size_t extensionLength = dot != nullptr ? std::strlen(dot) : 0;
    // Each buffer keeps one byte for the terminator. The 15 characters of the extension include
    // its dot.
    if (nameLength > 63 || extensionLength > 15) return false;
    std::memcpy(name, fileName, nameLength);
    name[nameLength] = '\0';
    if (dot != nullptr) std::memcpy(extension, dot, extensionLength);
    extension[extensionLength] = '\0';
    return true;
}

// Unlike a plain error reply, this also sets g_limitHit, which makes the enclosing lines stop.
// Other errors of an inner line, such as an unknown name, are pasted into the outer line as
// ordinary text.
void RefuseForLimit(const char* reason) {
    console_internal::SetReply("%s", reason);
    g_limitHit = true;
}

// Counts the running executions. The destructor undoes the count on each early return of
// VeyConsoleExecute; a missed decrement would make later top-level lines look nested.
struct DepthGuard {
    DepthGuard() { ++g_executionDepth; }
    ~DepthGuard() { --g_executionDepth; }
};

// Finds the ']' closing the '[' at open; -1 when the line ends first.
int FindPartner(const char* line, int open) {
    // For "[a [b] c]" the depth goes 1, 2, 1, 0 and the result is index 8, the outer partner
    // rather than the first ']'.
    int depth = 0;
    for (int i = open; line[i] != '\0'; ++i) {
        if (line[i] == '[') ++depth;
        if (line[i] == ']' && --depth == 0) return i;
    }
    return -1;
}

// Replaces every bracketed group of the working line by its reply. False when
// the line must not run; the reply then holds the reason.
bool SubstituteBrackets(char* work) {
    int i = 0;
    while (work[i] != '\0') {
        if (work[i] == '"') {
            const char* closing = std::strchr(work + i + 1, '"');
            if (closing == nullptr) break;  // an unmatched quote ends the scan
            // Quoted text is stepped over whole, so brackets inside a pair of quotes stay as they
            // are.
            i = static_cast<int>(closing - work) + 1;
            continue;
        }
        if (work[i] != '[') {
            ++i;
            continue;
        }
        const int close = FindPartner(work, i);
        if (close < 0) {
            console_internal::SetReply("missing ']'");
            return false;
        }
        // Bounds the rescanning below: a reply that contains brackets again would otherwise keep
        // the loop running forever.
        if (++g_substitutions > kConsoleMaxSubstitutions) {
            RefuseForLimit("too many substitutions");
            return false;
        }
        static_assert(kConsoleLineBytes <= 65536, "inner buffers live on the stack");
        char inner[kConsoleLineBytes];
        const int innerLength = close - i - 1;
        std::memcpy(inner, work + i + 1, static_cast<size_t>(innerLength));
        inner[innerLength] = '\0';
        // Groups inside this one are resolved by the recursive call, which scans its own copy of
        // the text.
        VeyConsoleExecute(inner);
        // An inner line refused for a limit ends the outer line too, with its reply.
        if (g_limitHit) return false;
        char reply[kConsoleReplyBytes];
        std::strcpy(reply, g_reply);
        const size_t replyLength = std::strlen(reply);
        const size_t suffixLength = std::strlen(work + close + 1);
        // With "x [y] z" and the reply "10", i is 2 and close is 4: 2 characters before, 2 of
        // reply and 2 after make 6, "x 10 z". Equality with the buffer size is refused because the
        // terminator needs a byte.
        const size_t rebuiltLength = static_cast<size_t>(i) + replyLength + suffixLength;
        if (rebuiltLength >= static_cast<size_t>(kConsoleLineBytes)) {
            RefuseForLimit("line too long");
            return false;
        }
        // The tail, terminator included, moves before the reply is written; a reply longer than
        // its group would otherwise overwrite it. The ranges can overlap, hence memmove.
        std::memmove(work + i + replyLength, work + close + 1, suffixLength + 1);
        std::memcpy(work + i, reply, replyLength);
        i = 0;  // the rebuilt line is scanned again from its start
    }
    return true;
}

}  // namespace

namespace console_internal {

char* ReplyBuffer() { return g_reply; }

// Text beyond the buffer is cut and still terminated. The arguments must not point into the reply
// buffer, since vsnprintf does not allow overlapping source and destination.
void SetReply(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(g_reply, sizeof g_reply, format, arguments);
    va_end(arguments);
}

int TableCount() { return g_count; }
ConsoleFunc* TableEntry(int index) { return index >= 0 && index < g_count ? g_table[index] : nullptr; }
bool InScript() { return g_scriptDepth > 0; }

static const char* SkipSpace(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    return text;
}

// On failure neither text nor out changes. On success text moves behind the number, so "12 7"
// gives 12 and leaves " 7" for a further call.
bool ParseInt(const char*& text, int& out) {
    const char* start = SkipSpace(text);
    // from_chars takes no leading '+', so it is skipped here. In "+-5" it is left in place, which
    // makes the parse fail instead of yielding -5.
    if (*start == '+' && start[1] != '-') ++start;
    int value = 0;
    const auto [end, error] = std::from_chars(start, start + std::strlen(start), value);
    if (error != std::errc{}) return false;
    out = value;
    text = end;
    return true;
}

// Follows the steps of ParseInt. The decimal sign is '.' whatever the locale, so "1,5" gives 1 and
// leaves text at the comma.
bool ParseFloat(const char*& text, float& out) {
    const char* start = SkipSpace(text);
    if (*start == '+' && start[1] != '-') ++start;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(start, start + std::strlen(start), value);
    if (error != std::errc{}) return false;
    out = value;
    text = end;
    return true;
}

}  // namespace console_internal

// The six holder kinds.
template <>
class funcholder<void (*)()> : public funcholderbase {
public:
    explicit funcholder(void (*function)()) : function_(function) {}
    void Call(char*) override {
        // Emptied before the call, so a function that sets no reply leaves none from an earlier
        // line, while one that uses SetReply keeps its text.
        g_reply[0] = '\0';
        function_();
    }
    void Print() override { g_reply[0] = '\0'; }

private:
    void (*function_)();
};

template <>
class funcholder<void (*)(char*)> : public funcholderbase {
public:
    explicit funcholder(void (*function)(char*)) : function_(function) {}
    void Call(char* arguments) override {
        g_reply[0] = '\0';
        function_(arguments);
    }
    void Print() override { g_reply[0] = '\0'; }

private:
    void (*function_)(char*);
};

template <>
class funcholder<char* (*)(char*)> : public funcholderbase {
public:
    explicit funcholder(char* (*function)(char*)) : function_(function) {}
    void Call(char* arguments) override {
        const char* result = function_(arguments);
        // The result may be the reply buffer itself: copy through a buffer of our own.
        char copy[kConsoleReplyBytes];
        // A null result becomes an empty reply, and a result longer than the buffer is cut.
        std::snprintf(copy, sizeof copy, "%s", result != nullptr ? result : "");
        std::memcpy(g_reply, copy, sizeof copy);
    }
    void Print() override { g_reply[0] = '\0'; }

private:
    char* (*function_)(char*);
};

template <>
class funcholder<int*> : public funcholderbase {
public:
    explicit funcholder(int* variable) : variable_(variable) {}
    void Call(char* arguments) override {
        g_reply[0] = '\0';
        const char* text = arguments;
        int value = 0;
        // Without a readable number the variable keeps its value, so the bare name works as a
        // query. Either way the reply is the value now held: "90" after an argument of "90".
        if (console_internal::ParseInt(text, value)) *variable_ = value;
        Print();
    }
    void Print() override { std::snprintf(g_reply, sizeof g_reply, "%d", *variable_); }

private:
    int* variable_;
};

template <>
class funcholder<float*> : public funcholderbase {
public:
    explicit funcholder(float* variable) : variable_(variable) {}
    void Call(char* arguments) override {
        g_reply[0] = '\0';
        const char* text = arguments;
        float value = 0.0f;
        if (console_internal::ParseFloat(text, value)) *variable_ = value;
        Print();
    }
    // Six decimals are printed, so a value pasted through brackets can lose precision: 0.0000001
    // arrives as 0.000000.
    void Print() override { std::snprintf(g_reply, sizeof g_reply, "%f", static_cast<double>(*variable_)); }

private:
    float* variable_;
};

template <>
class funcholder<Vector*> : public funcholderbase {
public:
    explicit funcholder(Vector* variable) : variable_(variable) {}
    void Call(char* arguments) override {
        g_reply[0] = '\0';
        const char* text = arguments;
        float* components[3] = {&variable_->x, &variable_->y, &variable_->z};
        // Components are stored as they are read and the first failure ends the loop: "1 2" sets x
        // and y and leaves z alone.
        for (float* component : components) {
            float value = 0.0f;
            if (!console_internal::ParseFloat(text, value)) break;
            *component = value;
        }
        Print();
    }
    void Print() override {
        std::snprintf(g_reply, sizeof g_reply, "%f %f %f", static_cast<double>(variable_->x),
                      static_cast<double>(variable_->y), static_cast<double>(variable_->z));
    }

private:
    Vector* variable_;
};

ConsoleFunc::ConsoleFunc(const char* entryName, void (*function)(), ConsoleAccess entryAccess) {
    Register(entryName, new funcholder<void (*)()>(function), entryAccess);
}
ConsoleFunc::ConsoleFunc(const char* entryName, void (*function)(char*), ConsoleAccess entryAccess) {
    Register(entryName, new funcholder<void (*)(char*)>(function), entryAccess);
}
ConsoleFunc::ConsoleFunc(const char* entryName, char* (*function)(char*), ConsoleAccess entryAccess) {
    Register(entryName, new funcholder<char* (*)(char*)>(function), entryAccess);
}
ConsoleFunc::ConsoleFunc(const char* entryName, int* variable, ConsoleAccess entryAccess) {
    Register(entryName, new funcholder<int*>(variable), entryAccess);
}
ConsoleFunc::ConsoleFunc(const char* entryName, float* variable, ConsoleAccess entryAccess) {
    Register(entryName, new funcholder<float*>(variable), entryAccess);
}
ConsoleFunc::ConsoleFunc(const char* entryName, Vector* variable, ConsoleAccess entryAccess) {
    Register(entryName, new funcholder<Vector*>(variable), entryAccess);
}

// Takes ownership of the holder before any check, so the destructor frees it even when the entry
// is refused. A refused entry never enters the table and keeps an empty name.
void ConsoleFunc::Register(const char* entryName, funcholderbase* entryHolder, ConsoleAccess entryAccess) {
    holder = entryHolder;
    access = entryAccess;
    const size_t length = entryName != nullptr ? std::strlen(entryName) : 0;
    // A cut name would be another entry: refuse it, like a full table.
    if (length > static_cast<size_t>(kMaxNameLength) || g_count >= kConsoleTableSize) return;
    std::memcpy(name, entryName, length + 1);
    // Sorted place: after every stored name that orders before or equal to it.
    int place = 0;
    while (place < g_count && CompareNames(g_table[place]->name, name) <= 0) ++place;
    // Opens a gap at place. The check for a full table above guarantees the slot that the last
    // pointer moves into.
    std::memmove(&g_table[place + 1], &g_table[place], sizeof(g_table[0]) * static_cast<size_t>(g_count - place));
    g_table[place] = this;
    ++g_count;
    // The entries behind it moved: the remembered index may now hold another entry of a name.
    g_cachedIndex = -1;
    registered_ = true;
}

// An entry that was never registered skips the table and only frees its holder.
ConsoleFunc::~ConsoleFunc() {
    if (registered_) {
        // Removed by identity: several entries may share a name.
        for (int i = 0; i < g_count; ++i) {
            if (g_table[i] == this) {
                std::memmove(&g_table[i], &g_table[i + 1], sizeof(g_table[0]) * static_cast<size_t>(g_count - i - 1));
                --g_count;
                g_cachedIndex = -1;
                break;
            }
        }
    }
    delete holder;
}

uint8_t VeyConsoleGetHistorySwitch() { return g_historySwitch; }
void VeyConsoleSetHistorySwitch(uint8_t on) { g_historySwitch = on; }
int VeyConsoleHistoryCount() { return static_cast<int>(History().size()); }

const char* VeyConsoleHistoryLine(int index) {
    const std::deque<std::string>& history = History();
    if (index < 0 || static_cast<size_t>(index) >= history.size()) return nullptr;
    return history[static_cast<size_t>(index)].c_str();
}

void VeyConsoleClearHistory() { History().clear(); }

// Works on its own copies of the line, so the caller's text is not changed. Nested calls come from
// bracketed groups and from entries that execute lines themselves; they do not reset the limits
// and are not recorded in the history.
char* VeyConsoleExecute(const char* line) {
    DepthGuard depth;
    if (g_executionDepth == 1) {
        g_limitHit = false;
        g_substitutions = 0;
        if (g_historySwitch != 0 && line != nullptr) {
            std::deque<std::string>& history = History();
            history.emplace_back(line);
            // The oldest line leaves once a 101st has been added.
            if (history.size() > static_cast<size_t>(kConsoleHistoryLines)) history.pop_front();
        }
    }
    g_reply[0] = '\0';
    if (line == nullptr) return g_reply;
    while (IsBlank(*line)) ++line;
    if (g_executionDepth > kConsoleMaxNesting) {
        RefuseForLimit("nesting too deep");
        return g_reply;
    }
    const size_t length = std::strlen(line);
    if (length >= static_cast<size_t>(kConsoleLineBytes)) {
        RefuseForLimit("line too long");
        return g_reply;
    }
    // This buffer, the argument buffer and those in SubstituteBrackets take about 50 KB of stack
    // per nesting level, so kConsoleLineBytes and kConsoleMaxNesting have to be weighed together
    // before either is raised.
    char work[kConsoleLineBytes];
    std::memcpy(work, line, length + 1);
    // A quote opening the line is blanked; otherwise the scan would treat what follows as quoted
    // text and skip its brackets.
    if (work[0] == '"') work[0] = ' ';
    if (!SubstituteBrackets(work)) return g_reply;

    const char* cursor = work;
    while (IsBlank(*cursor)) ++cursor;
    // The name ends at a space or '=', and any run of both is then skipped, so "x 5", "x=5" and "x
    // = 5" all give the name "x" and the argument "5".
    const char* nameEnd = cursor;
    while (*nameEnd != '\0' && *nameEnd != ' ' && *nameEnd != '=') ++nameEnd;
    const size_t nameLength = static_cast<size_t>(nameEnd - cursor);
    if (nameLength > static_cast<size_t>(kConsoleNameLength)) {
        console_internal::SetReply("name too long");
        return g_reply;
    }
    char name[kConsoleNameLength + 1];
    std::memcpy(name, cursor, nameLength);
    name[nameLength] = '\0';
    cursor = nameEnd;
    while (*cursor == '=' || *cursor == ' ') ++cursor;
    char arguments[kConsoleLineBytes];
    size_t argumentLength = std::strlen(cursor);
    std::memcpy(arguments, cursor, argumentLength + 1);
    // Trailing blanks and line ends are dropped, so entries receive the argument without them.
    while (argumentLength > 0) {
        const char last = arguments[argumentLength - 1];
        if (last != ' ' && last != '\t' && last != '\r' && last != '\n') break;
        arguments[--argumentLength] = '\0';
    }

    // A name outside the scope's list is answered like an unknown one.
    ConsoleFunc* entry = AllowedByOnlyScope(name) ? Lookup(name) : nullptr;
    if (entry == nullptr) {
        console_internal::SetReply("Function %s not found", name);
        return g_reply;
    }
    // The script depth is file-wide, so the refusal also covers bracketed groups and lines started
    // by an entry the script called.
    if (entry->access == ConsoleAccess::NotFromScripts && g_scriptDepth > 0) {
        console_internal::SetReply("Function %s not allowed in scripts", name);
        return g_reply;
    }
    entry->holder->Call(arguments);
    return g_reply;
}

// Matching entries are deleted, so they must have been created with new. Static entries such as
// g_traceEntry sit in the same table, and a prefix matching one of them must not be passed.
int VeyConsoleUnregisterPrefix(const char* prefix) {
    if (prefix == nullptr) return 0;
    const size_t length = std::strlen(prefix);
    int removed = 0;
    // Runs from the end because each destructor closes its gap in the table: only positions
    // already visited shift.
    for (int i = g_count - 1; i >= 0; --i) {
        if (i < g_count && std::strncmp(g_table[i]->name, prefix, length) == 0) {
            delete g_table[i];
            ++removed;
        }
    }
    return removed;
}

ConsoleScriptScope::ConsoleScriptScope() { ++g_scriptDepth; }

// Replaces the outer list rather than narrowing it; null names lift the restriction while the
// scope lives. The outer list returns in the destructor, so scopes must end in reverse order of
// creation.
ConsoleOnlyScope::ConsoleOnlyScope(const char* const* names, int count)
    : previousNames_(g_onlyNames), previousCount_(g_onlyCount) {
    g_onlyNames = names;
    g_onlyCount = names != nullptr ? count : 0;
}
ConsoleOnlyScope::~ConsoleOnlyScope() {
    g_onlyNames = previousNames_;
    g_onlyCount = previousCount_;
}
ConsoleScriptScope::~ConsoleScriptScope() { --g_scriptDepth; }

void VeyConsoleDeleteTraceList() {
    for (TraceString* entry : g_traceList) delete entry;
    // The pointers are dangling now; a zero count keeps Trace and a second call from reading them.
    g_traceList.count = 0;
}

void VeyConsoleDeletePostedStrings() {
    for (PostedString* entry : g_postedStrings) {
        delete[] entry->text;
        delete entry;
    }
    g_postedStrings.count = 0;
}

int VeyConsoleTraceCount() { return g_traceList.count; }

// Replies are discarded and a failing line does not stop the batch. Blank lines and lines starting
// with '#' are skipped.
void VeyConsoleExecuteStream(OpenResource* stream) {
    if (stream == nullptr) return;
    ConsoleScriptScope script;
    bool skippingCutLine = false;
    while (char* line = VeyResourceReadLineFrom(stream)) {
        const size_t length = std::strlen(line);
        // A piece without a newline still counts as complete if the reader did not cut it, as with
        // a last line that has no line end.
        const bool complete = length == 0 || line[length - 1] == '\n' || !VeyResourceLineWasCut(stream);
        // A line longer than one read comes in pieces: refuse all of it.
        if (skippingCutLine || !complete) {
            // For a line read in three pieces the first two keep this set; the third clears it and
            // is skipped as well, so running resumes with the next line.
            skippingCutLine = !complete;
            continue;
        }
        while (IsBlank(*line)) ++line;
        if (*line == '\0' || *line == '#') continue;
        size_t end = std::strlen(line);
        while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r' || IsBlank(line[end - 1]))) --end;
        line[end] = '\0';
        // Catches lines holding only a line end, which the check for an empty string above lets
        // through.
        if (end == 0) continue;
        VeyConsoleExecute(line);
    }
}

char* VeyConsoleExecuteFile(const char* fileName) {
    // Separate from the reply buffer, which the executed lines overwrite. The next call reuses it.
    static char message[kConsoleReplyBytes];
    if (fileName == nullptr) fileName = "";
    char name[64];
    char extension[16];
    OpenResource* stream = nullptr;
    // A name too long to split leaves the stream null and gets the same message as a failed open.
    if (SplitFileName(fileName, name, extension)) stream = VeyResourceOpen(name, extension, nullptr, false);
    if (stream == nullptr) {
        std::snprintf(message, sizeof message, "ERROR:  file '%s' doesn't exist", fileName);
        return message;
    }
    VeyConsoleExecuteStream(stream);
    VeyResourceClose(stream);
    std::snprintf(message, sizeof message, "Done executing file '%s'", fileName);
    return message;
}
