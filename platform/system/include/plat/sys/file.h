// Files over host descriptors with Windows sharing, and the file-system calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::sys {

// DenyRead is served as Exclusive. Two opens in one process conflict too.
enum class Share { DenyNone, DenyWrite, DenyRead, Exclusive };

inline constexpr uint32_t kAttrReadOnly = 1;
inline constexpr uint32_t kAttrHidden = 2;
inline constexpr uint32_t kAttrSystem = 4;
inline constexpr uint32_t kAttrDirectory = 16;
inline constexpr uint32_t kAttrArchive = 32;
inline constexpr uint32_t kAttrNormal = 128;
// A symbolic link, reported by searches beside what it points to.
inline constexpr uint32_t kAttrReparsePoint = 1024;
inline constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;

// A run of bytes for File::WriteGathered.
struct WritePiece {
    const void* data;
    size_t size;
};

// stdio stand-in. A mode without 'b' is text mode: "\n" is written as "\r\n"
// and "\r\n" reads back as "\n".
class File {
public:
    // Modes "r", "w", "a" with optional "+" and "b"/"t". Null on failure with
    // LastError() (2, 3, 5, 32 when another opener's sharing forbids it).
    static std::unique_ptr<File> Open(std::string_view path, std::string_view mode,
                                      Share share = Share::DenyNone);
    // As Open(path, "wb", share), but under the last name as spelled: no file whose name differs
    // from it in case only is looked for. Without a change watch on the folder such a search reads
    // the whole folder after every file the process made there, so this is for a caller that knows
    // the folder holds none: one filling a folder it has just made with names it kept distinct.
    static std::unique_ptr<File> CreateAsSpelled(std::string_view path, Share share = Share::DenyNone);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Whole items transferred, as fread/fwrite.
    size_t Read(void* buffer, size_t itemSize, size_t count);
    size_t Write(const void* buffer, size_t itemSize, size_t count);
    // The pieces in order; bytes written. A binary stream writes them past its buffer, in one
    // system call where the host takes them all at once.
    size_t WriteGathered(const WritePiece* pieces, size_t count);
    // origin: SEEK_SET, SEEK_CUR, SEEK_END. 0 on success, -1 on failure.
    int Seek(int64_t offset, int origin);
    int64_t Tell();
    // Length of a regular file as the host has it now (buffered writes not counted); -1 for
    // anything else.
    int64_t Size() const;
    // fgets: null at end of file.
    char* GetS(char* buffer, int size);
    int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Flush();
    // Sets the file's length (ftruncate after a flush); the position is unchanged. 0 or -1.
    int Truncate(int64_t size);
    bool Eof() const;
    // 0, or EOF when a buffered write failed. Later calls fail harmlessly.
    int Close();

    // Windows form of the path opened.
    const std::string& Path() const;
    // Host form of the path opened.
    const std::string& HostPath() const;

    struct Impl;

private:
    explicit File(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

bool FileExists(std::string_view path);       // an existing non-directory
bool DirectoryExists(std::string_view path);
bool DeleteFile(std::string_view path);       // 5 read-only, 32 in use
bool MoveFile(std::string_view from, std::string_view to);  // 183 onto an existing target
bool CopyFile(std::string_view from, std::string_view to, bool failIfExists);
bool CreateDirectory(std::string_view path);  // one level; 183 when it exists, 3 without parent
bool ForceDirectories(std::string_view path); // every missing level; true when it exists
bool RemoveDirectory(std::string_view path);  // 145 when not empty
uint32_t GetFileAttributes(std::string_view path);  // kInvalidAttributes on failure
bool SetFileAttributes(std::string_view path, uint32_t attributes);  // only read-only changes
int64_t FileSize(std::string_view path);      // -1 on failure
std::optional<int64_t> LastWriteTime(std::string_view path);  // ns since 1970-01-01 UTC
int64_t DiskFreeBytes(std::string_view path); // -1 on failure

struct FindEntry {
    std::string name;  // bare name, ANSI
    uint32_t attributes = 0;
    uint64_t size = 0;
    int64_t lastWriteNs = 0;
    bool IsDirectory() const { return (attributes & kAttrDirectory) != 0; }
};

// Entries of "dir\mask" ('*' and '?' ignoring case, "*.*" all, a trailing '.'
// names without a dot). Symbolic links carry kAttrReparsePoint beside the
// attributes of their target. Hidden, system and directory entries need their bit in
// `include`. Order: "." and "..", then by upper-cased bytes. Empty when nothing
// matches (LastError 2); nullopt when the folder is missing (3).
std::optional<std::vector<FindEntry>> FindFiles(std::string_view pattern, uint32_t include = ~0u);

}  // namespace plat::sys
