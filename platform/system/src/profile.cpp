#include "plat/sys/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "folderindex_internal.h"
#include "paths_internal.h"
#include "plat/sys/codepage.h"
#include "plat/sys/error.h"
#include "profile_internal.h"

namespace plat::sys {

namespace {

enum class LineKind { Other, Section, Key };

// One line of the raw text: [start, contentEnd) is the text, [contentEnd, end) the line end.
struct Line {
    size_t start = 0;
    size_t contentEnd = 0;
    size_t end = 0;
    LineKind kind = LineKind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view TrimTrailing(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

size_t BomLength(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

std::vector<Line> ParseLines(std::string_view text) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.start = pos;
        size_t contentStart = pos == 0 ? BomLength(text) : pos;
        size_t end = contentStart;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        line.contentEnd = end;
        if (end < text.size()) end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        line.end = end;
        const std::string_view content = Trim(text.substr(contentStart, line.contentEnd - contentStart));
        if (!content.empty() && content.front() == '[') {
            line.kind = LineKind::Section;
            std::string_view name = content.substr(1);
            if (const size_t close = name.find(']'); close != std::string_view::npos) name = name.substr(0, close);
            line.name = Trim(name);
        } else if (!content.empty() && content.front() != ';') {
            if (const size_t equals = content.find('='); equals != std::string_view::npos) {
                line.kind = LineKind::Key;
                line.name = Trim(content.substr(0, equals));
                line.value = Trim(content.substr(equals + 1));
            }
        }
        lines.push_back(line);
        pos = end;
    }
    return lines;
}

// The lines of `text`, from the text parsed last when it is the same: a caller reading key after
// key of one file parses it once. The names and values view the kept copy, so they hold until the
// next call. Caller holds the mutex.
const std::vector<Line>& ParsedLocked(std::string_view text) {
    // Empty at first, as the lines of an empty text are.
    static std::string& parsedText = *new std::string;
    static std::vector<Line>& parsedLines = *new std::vector<Line>;
    if (text != parsedText) {
        parsedText.assign(text);
        parsedLines = ParseLines(parsedText);
    }
    return parsedLines;
}

// Index of the first header named `section`, or npos.
size_t FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Section && AnsiSameText(lines[i].name, section)) return i;
    }
    return std::string::npos;
}

// One past the last line of the section whose header is at `header`.
size_t SectionEnd(const std::vector<Line>& lines, size_t header) {
    size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != LineKind::Section) ++i;
    return i;
}

size_t FindKey(const std::vector<Line>& lines, size_t header, std::string_view key) {
    const size_t end = SectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind == LineKind::Key && AnsiSameText(lines[i].name, key)) return i;
    }
    return std::string::npos;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The line end the file already uses; CR LF for a file without one.
std::string_view FileLineEnd(std::string_view text, const std::vector<Line>& lines) {
    if (lines.empty() || lines.front().contentEnd == lines.front().end) return "\r\n";
    return text.substr(lines.front().contentEnd, lines.front().end - lines.front().contentEnd);
}

// Parsed-file cache, validated by identity and change stamps. The engine's
// mutex also makes each read-modify-write whole within the process.
struct CachedFile {
    dev_t device = 0;
    ino_t inode = 0;
    int64_t mtimeNs = 0;
    off_t size = 0;
    std::string text;
};

std::mutex gProfileMutex;
// Built on first use, so callers running before main find it ready.
std::map<std::string, CachedFile>& ProfileCache() {
    static std::map<std::string, CachedFile> cache;
    return cache;
}
constexpr size_t kMaxCachedFiles = 64;

// A file held by a ProfileSession: the text every call sees and edits, stored at the end.
struct HeldFile {
    std::string name;               // the file name the session was opened with
    std::optional<std::string> text;  // nullopt while the file does not exist
    std::optional<std::string> read;  // as it was read
    bool writable = true;           // a store may replace it (tested once, when read)
};
// By host path. Caller holds the mutex.
std::map<std::string, HeldFile>& Held() {
    static std::map<std::string, HeldFile> held;
    return held;
}
HeldFile* HeldByHost(const std::string& host) {
    if (Held().empty()) return nullptr;
    const auto it = Held().find(host);
    return it == Held().end() ? nullptr : &it->second;
}
// The held file's host path for a file name as given, empty when that name is not held.
std::string HeldHostOf(std::string_view file) {
    std::lock_guard lock(gProfileMutex);
    for (const auto& [host, held] : Held())
        if (held.name == file) return host;
    return {};
}

int64_t MtimeNs(const struct stat& st) {
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec;
}

std::optional<std::string> LoadFromDiskLocked(const std::string& host);

// Contents of a file, nullopt when it cannot be read. Caller holds the mutex.
std::optional<std::string> LoadLocked(const std::string& host) {
    if (const HeldFile* held = HeldByHost(host)) return held->text;
    return LoadFromDiskLocked(host);
}

std::optional<std::string> LoadFromDiskLocked(const std::string& host) {
    struct stat st {};
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    auto it = ProfileCache().find(host);
    if (it != ProfileCache().end() && it->second.device == st.st_dev && it->second.inode == st.st_ino &&
        it->second.mtimeNs == MtimeNs(st) && it->second.size == st.st_size) {
        return it->second.text;
    }
    const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    struct stat after {};
    const bool stamped = fstat(fd, &after) == 0;
    close(fd);
    if (stamped) {
        if (ProfileCache().size() >= kMaxCachedFiles) ProfileCache().clear();
        ProfileCache()[host] = CachedFile{after.st_dev, after.st_ino, MtimeNs(after), after.st_size, text};
    }
    return text;
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Replaces the file's contents through a temporary file in the same folder and
// a rename, so a failed write leaves the old file whole. Caller holds the mutex.
bool StoreToDiskLocked(const std::string& host, const std::string& text);

bool StoreLocked(const std::string& host, const std::string& text) {
    if (HeldFile* held = HeldByHost(host)) {
        if (!held->writable) {
            SetLastError(kErrorAccessDenied);
            return false;
        }
        held->text = text;
        return true;
    }
    return StoreToDiskLocked(host, text);
}

bool StoreToDiskLocked(const std::string& host, const std::string& text) {
    std::string target = host;
    mode_t mode = 0;
    struct stat st {};
    if (lstat(host.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // Write through a link to the file it names, keeping the link.
            if (char* real = realpath(host.c_str(), nullptr)) {
                target = real;
                std::free(real);
            }
            if (stat(target.c_str(), &st) != 0) st.st_mode = 0;
        }
        // Read-only is the missing owner write bit, whoever runs the program.
        if ((st.st_mode & S_IWUSR) == 0 || access(target.c_str(), W_OK) != 0) {
            SetLastError(kErrorAccessDenied);
            return false;
        }
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string temp = (slash == std::string::npos ? std::string() : folder) + ".profile-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        SetLastError(detail::ErrorFromErrno(errno));
        return false;
    }
    bool ok = WriteAll(fd, text) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    const int savedErrno = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        SetLastError(detail::ErrorFromErrno(savedErrno ? savedErrno : errno));
        unlink(temp.c_str());
        ProfileCache().erase(target);
        return false;
    }
    if (stat(target.c_str(), &st) == 0) {
        ProfileCache()[target] = CachedFile{st.st_dev, st.st_ino, MtimeNs(st), st.st_size, text};
    }
    detail::NoteEntryMade(folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder,
                          target.substr(slash + 1));
    return true;
}

// True when a store into the file could replace it: the test StoreLocked makes first.
bool WritableFile(const std::string& host) {
    if (const HeldFile* held = HeldByHost(host)) return held->writable && held->text.has_value();
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0 && access(host.c_str(), W_OK) == 0;
}

// Host path of a profile file to read; empty when it cannot exist.
std::string HostForRead(std::string_view file) {
    if (std::string held = HeldHostOf(file); !held.empty()) return held;
    detail::ResolvedPath resolved;
    if (!detail::Resolve(file, resolved)) return {};
    return resolved.host;
}

// Host path of a profile file to write: its folder must exist.
std::string HostForWrite(std::string_view file) {
    if (std::string held = HeldHostOf(file); !held.empty()) return held;
    detail::ResolvedPath resolved;
    if (!detail::Resolve(file, resolved)) return {};
    if (!resolved.exists && !resolved.parentExists) {
        SetLastError(kErrorPathNotFound);
        return {};
    }
    return resolved.host;
}

}  // namespace

namespace detail {

bool ProfileReadHost(const std::string& hostPath, std::string_view section, std::string_view key,
                     std::string& out, std::string_view def, size_t maxChars) {
    std::lock_guard lock(gProfileMutex);
    const std::optional<std::string> text = LoadLocked(hostPath);
    if (text) {
        const std::vector<Line>& lines = ParsedLocked(*text);
        const size_t header = FindSection(lines, section);
        const size_t line = header == std::string::npos ? header : FindKey(lines, header, key);
        if (line != std::string::npos) {
            std::string_view value = Unquote(lines[line].value);
            if (value.size() > maxChars) value = value.substr(0, maxChars);
            out.assign(value);
            return !value.empty();
        }
    }
    std::string_view fallback = TrimTrailing(def);
    if (fallback.size() > maxChars) fallback = fallback.substr(0, maxChars);
    out.assign(fallback);
    if (!text) SetLastError(kErrorFileNotFound);
    return false;
}

}  // namespace detail

bool ProfileRead(std::string_view file, std::string_view section, std::string_view key, std::string& out,
                 std::string_view def, size_t maxChars) {
    const std::string host = HostForRead(file);
    if (host.empty()) {
        std::string_view fallback = TrimTrailing(def);
        out.assign(fallback.substr(0, std::min(fallback.size(), maxChars)));
        return false;
    }
    return detail::ProfileReadHost(host, section, key, out, def, maxChars);
}

bool ProfileWrite(std::string_view file, std::string_view section, std::string_view key, const std::string* value) {
    const std::string host = HostForWrite(file);
    if (host.empty()) return false;
    std::lock_guard lock(gProfileMutex);
    const std::optional<std::string> existing = LoadLocked(host);
    struct stat st {};
    const HeldFile* held = HeldByHost(host);
    if (!existing && (held ? !held->writable : stat(host.c_str(), &st) == 0)) {
        SetLastError(kErrorAccessDenied);  // a folder or an unreadable file
        return false;
    }
    if (!existing) {
        if (!value) return true;
        std::string text = "[" + std::string(section) + "]\r\n" + std::string(key) + "=" + *value + "\r\n";
        return StoreLocked(host, text);
    }
    std::string text = *existing;
    const std::vector<Line>& lines = ParsedLocked(text);
    const std::string lineEnd(FileLineEnd(text, lines));
    const size_t header = FindSection(lines, section);
    if (header == std::string::npos) {
        if (!value) return true;
        if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += lineEnd;
        text += "[" + std::string(section) + "]" + lineEnd + std::string(key) + "=" + *value + lineEnd;
        return StoreLocked(host, text);
    }
    const size_t found = FindKey(lines, header, key);
    if (found != std::string::npos) {
        const Line& line = lines[found];
        if (value) {
            const size_t contentStart = line.start == 0 ? BomLength(text) : line.start;
            text.replace(contentStart, line.contentEnd - contentStart, std::string(line.name) + "=" + *value);
            // The key already reads so, written the same way: a writable file is left as it is.
            // Settings are saved whole at every start, mostly unchanged, and each store syncs.
            if (text == *existing && WritableFile(host)) return true;
        } else {
            text.erase(line.start, line.end - line.start);
        }
        return StoreLocked(host, text);
    }
    if (!value) return true;
    // A new key follows the section's last key line, or its header.
    size_t after = header;
    const size_t end = SectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind == LineKind::Key) after = i;
    }
    const Line& anchor = lines[after];
    std::string insert;
    if (anchor.contentEnd == anchor.end) insert += lineEnd;  // the anchor ends the file without a line end
    insert += std::string(key) + "=" + *value + lineEnd;
    text.insert(anchor.end, insert);
    return StoreLocked(host, text);
}

bool ProfileEraseSection(std::string_view file, std::string_view section) {
    const std::string host = HostForWrite(file);
    if (host.empty()) return false;
    std::lock_guard lock(gProfileMutex);
    const std::optional<std::string> existing = LoadLocked(host);
    if (!existing) return true;
    std::string text = *existing;
    const std::vector<Line>& lines = ParsedLocked(text);
    const size_t header = FindSection(lines, section);
    if (header == std::string::npos) return true;
    const size_t end = SectionEnd(lines, header);
    const size_t from = lines[header].start == 0 ? BomLength(text) : lines[header].start;
    const size_t to = end < lines.size() ? lines[end].start : text.size();
    text.erase(from, to - from);
    return StoreLocked(host, text);
}

std::vector<std::string> ProfileKeys(std::string_view file, std::string_view section) {
    std::vector<std::string> keys;
    const std::string host = HostForRead(file);
    if (host.empty()) return keys;
    std::lock_guard lock(gProfileMutex);
    const std::optional<std::string> text = LoadLocked(host);
    if (!text) return keys;
    const std::vector<Line>& lines = ParsedLocked(*text);
    const size_t header = FindSection(lines, section);
    if (header == std::string::npos) return keys;
    const size_t end = SectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind == LineKind::Key) keys.emplace_back(lines[i].name);
    }
    return keys;
}

std::vector<std::string> ProfileSections(std::string_view file) {
    const std::string host = HostForRead(file);
    if (host.empty()) return {};
    return detail::ProfileSectionsHost(host);
}

std::vector<std::string> detail::ProfileSectionsHost(const std::string& host) {
    std::vector<std::string> sections;
    std::lock_guard lock(gProfileMutex);
    const std::optional<std::string> text = LoadLocked(host);
    if (!text) return sections;
    for (const Line& line : ParsedLocked(*text)) {
        if (line.kind == LineKind::Section) sections.emplace_back(line.name);
    }
    return sections;
}

ProfileSession::ProfileSession(std::string_view file) : file_(file) {
    host_ = HostForWrite(file);
    if (host_.empty()) return;
    std::lock_guard lock(gProfileMutex);
    if (HeldByHost(host_)) return;
    HeldFile held;
    held.name = file_;
    held.text = LoadFromDiskLocked(host_);
    held.read = held.text;
    struct stat st {};
    if (held.text) {
        held.writable = (stat(host_.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0 && access(host_.c_str(), W_OK) == 0);
    } else {
        held.writable = stat(host_.c_str(), &st) != 0;  // a folder or an unreadable file is not replaced
    }
    Held().emplace(host_, std::move(held));
    holding_ = true;
}

ProfileSession::~ProfileSession() { Commit(); }

bool ProfileSession::Commit() {
    if (!holding_) return true;
    holding_ = false;
    std::lock_guard lock(gProfileMutex);
    const auto it = Held().find(host_);
    if (it == Held().end()) return true;
    const HeldFile held = std::move(it->second);
    Held().erase(it);
    if (!held.text || held.text == held.read) return true;
    return StoreToDiskLocked(host_, *held.text);
}

ProfileEntries ProfileSectionValues(std::string_view file, std::string_view section) {
    ProfileEntries entries;
    const std::string host = HostForRead(file);
    if (host.empty()) return entries;
    std::lock_guard lock(gProfileMutex);
    const std::optional<std::string> text = LoadLocked(host);
    if (!text) return entries;
    const std::vector<Line>& lines = ParsedLocked(*text);
    const size_t header = FindSection(lines, section);
    if (header == std::string::npos) return entries;
    const size_t end = SectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind == LineKind::Key) entries.emplace_back(lines[i].name, Unquote(lines[i].value));
    }
    return entries;
}

bool ProfileWriteKeys(std::string_view file, std::string_view section, const ProfileEntries& entries) {
    if (entries.empty()) return true;
    // Each key once, in the place of its first entry, with the value of its last.
    std::vector<std::pair<std::string_view, std::string_view>> keys;
    std::unordered_map<std::string, size_t> keyOf;
    for (const auto& [key, value] : entries) {
        const auto [at, added] = keyOf.emplace(AnsiLowerCase(key), keys.size());
        if (added) keys.emplace_back(key, value);
        else keys[at->second].second = value;
    }
    const std::string host = HostForWrite(file);
    if (host.empty()) return false;
    std::lock_guard lock(gProfileMutex);
    const std::optional<std::string> existing = LoadLocked(host);
    struct stat st {};
    if (!existing && stat(host.c_str(), &st) == 0) {
        SetLastError(kErrorAccessDenied);  // a folder or an unreadable file
        return false;
    }
    const auto keyLines = [&](std::string_view lineEnd, const std::vector<bool>& done) {
        std::string out;
        for (size_t k = 0; k < keys.size(); ++k) {
            if (done.empty() || !done[k]) out.append(keys[k].first).append("=").append(keys[k].second).append(lineEnd);
        }
        return out;
    };
    if (!existing) return StoreLocked(host, "[" + std::string(section) + "]\r\n" + keyLines("\r\n", {}));
    const std::string& before = *existing;
    const std::vector<Line>& lines = ParsedLocked(before);
    const std::string lineEnd(FileLineEnd(before, lines));
    const size_t header = FindSection(lines, section);
    std::string text;
    if (header == std::string::npos) {
        text = before;
        if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += lineEnd;
        text += "[" + std::string(section) + "]" + lineEnd + keyLines(lineEnd, {});
        return StoreLocked(host, text);
    }
    // The first line of each key given is replaced; the new keys follow the section's last key line.
    const size_t end = SectionEnd(lines, header);
    std::vector<bool> done(keys.size(), false);
    std::vector<size_t> replacing(lines.size(), std::string::npos);
    size_t after = header;
    for (size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind != LineKind::Key) continue;
        after = i;
        const auto found = keyOf.find(AnsiLowerCase(lines[i].name));
        if (found == keyOf.end() || done[found->second]) continue;
        done[found->second] = true;
        replacing[i] = found->second;
    }
    text.reserve(before.size() + entries.size() * 16);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (replacing[i] == std::string::npos) {
            text.append(before, line.start, line.end - line.start);
        } else {
            const size_t contentStart = line.start == 0 ? BomLength(before) : line.start;
            text.append(before, line.start, contentStart - line.start);
            text.append(line.name).append("=").append(keys[replacing[i]].second);
            text.append(before, line.contentEnd, line.end - line.contentEnd);
        }
        if (i == after) {
            const std::string added = keyLines(lineEnd, done);
            // The anchor ends the file without a line end.
            if (!added.empty() && line.contentEnd == line.end) text += lineEnd;
            text += added;
        }
    }
    // Settings written the way they already read leave a writable file as it is.
    if (text == before && WritableFile(host)) return true;
    return StoreLocked(host, text);
}

}  // namespace plat::sys
