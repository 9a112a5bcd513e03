#include "plat/sys/file.h"

namespace plat::sys {

struct File::Impl {
    std::string path;
};

File::File(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
File::~File() = default;
std::unique_ptr<File> File::Open(std::string_view, std::string_view, Share) { return nullptr; }
size_t File::Read(void*, size_t, size_t) { return 0; }
size_t File::Write(const void*, size_t, size_t) { return 0; }
int File::Seek(int64_t, int) { return -1; }
int64_t File::Tell() { return -1; }
char* File::GetS(char*, int) { return nullptr; }
int File::Printf(const char*, ...) { return -1; }
int File::Flush() { return -1; }
bool File::Eof() const { return true; }
int File::Close() { return -1; }
const std::string& File::Path() const { return impl_->path; }

bool FileExists(std::string_view) { return false; }
bool DirectoryExists(std::string_view) { return false; }
bool DeleteFile(std::string_view) { return false; }
bool MoveFile(std::string_view, std::string_view) { return false; }
bool CopyFile(std::string_view, std::string_view, bool) { return false; }
bool CreateDirectory(std::string_view) { return false; }
bool ForceDirectories(std::string_view) { return false; }
bool RemoveDirectory(std::string_view) { return false; }
uint32_t GetFileAttributes(std::string_view) { return kInvalidAttributes; }
bool SetFileAttributes(std::string_view, uint32_t) { return false; }
int64_t FileSize(std::string_view) { return -1; }
std::optional<int64_t> LastWriteTime(std::string_view) { return std::nullopt; }
int64_t DiskFreeBytes(std::string_view) { return -1; }

}  // namespace plat::sys
