/*
 * Compares the bytes a writer is about to store with what the file holds, and notes the path in
 * every open record when they differ. HoldsBytes does the reading, WriteNeeded adds the path, and
 * a ChangedFiles object takes part from its constructor to its destructor. One mutex guards the
 * list of records and the paths inside them.
 */
#include "plat/sys/changedwrite.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace plat::sys {

namespace {

std::mutex gRecordsMutex;
std::vector<ChangedFiles*> gOpenRecords;

// A file that cannot be sized or opened counts as different, so the caller goes on to write. An
// empty file matches pieces whose sizes add up to 0.
bool HoldsBytes(std::string_view path, const WritePiece* pieces, size_t count) {
    uint64_t wanted = 0;
    for (size_t i = 0; i < count; ++i) wanted += pieces[i].size;
    // The length first: most changed files show it without a byte read.
    const int64_t size = FileSize(path);
    if (size < 0 || static_cast<uint64_t>(size) != wanted) return false;
    const std::unique_ptr<File> file = File::Open(path, "rb");
    if (!file) return false;
    char buffer[65536];
    for (size_t i = 0; i < count; ++i) {
        const char* bytes = static_cast<const char*>(pieces[i].data);
        for (size_t done = 0; done < pieces[i].size;) {
            const size_t part = std::min(sizeof(buffer), pieces[i].size - done);
            if (file->Read(buffer, 1, part) != part || std::memcmp(buffer, bytes + done, part) != 0) return false;
            done += part;
        }
    }
    // Nothing past what was compared: the file did not grow under the read.
    char extra;
    return file->Read(&extra, 1, 1) == 0;
}

}  // namespace

bool WriteNeeded(std::string_view path, const WritePiece* pieces, size_t count) {
    if (HoldsBytes(path, pieces, count)) return false;
    // Taken only after the comparison, so threads reading files do not hold each other up.
    std::lock_guard lock(gRecordsMutex);
    for (ChangedFiles* record : gOpenRecords) record->paths_.emplace_back(path);
    return true;
}

ChangedFiles::ChangedFiles() {
    std::lock_guard lock(gRecordsMutex);
    gOpenRecords.push_back(this);
}

ChangedFiles::~ChangedFiles() {
    std::lock_guard lock(gRecordsMutex);
    gOpenRecords.erase(std::remove(gOpenRecords.begin(), gOpenRecords.end(), this), gOpenRecords.end());
}

// Returns a copy made under the lock, since other threads may be appending.
std::vector<std::string> ChangedFiles::Paths() const {
    std::lock_guard lock(gRecordsMutex);
    return paths_;
}

}  // namespace plat::sys
