/*
 * Turns the bytes of a sound set file into heap-allocated entries and hands them out by index.
 * Load starts from the empty state set by Clear, builds the new entries in a local list and takes
 * over list and header only at the end, so a failed load leaves no half-filled set. The entries
 * belong to the object: Clear deletes them, and both Load and the destructor go through it.
 */
#include "dialogs/soundsetfile.h"

#include <cstring>

namespace {

uint32_t ReadU32LE(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

TSoundSetFile::TSoundSetFile() { Clear(); }

TSoundSetFile::~TSoundSetFile() { Clear(); }

void TSoundSetFile::Clear() {
    for (TSoundSetFileData* entry : entries_) delete entry;
    entries_.clear();
    std::memcpy(FileType, "SSF ", 4);
    std::memcpy(FileVersion, "V1.0", 4);
    EntryCount = 0;
    TableOffset = 0xFFFFFFFF;
}

bool TSoundSetFile::Load(const void* data, size_t size) {
    Clear();
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size < kHeaderBytes) return false;
    const uint32_t count = ReadU32LE(bytes + 8);
    const uint32_t table = ReadU32LE(bytes + 12);
    // Every position is checked in 64 bits before it is read.
    const uint64_t size64 = size;
    // Also bounds count by the size of the data before reserve allocates for it: 49 entries with
    // the table at 16 need 16 + 4 * 49 = 212 bytes.
    if (static_cast<uint64_t>(table) + 4ull * count > size64) return false;
    std::vector<TSoundSetFileData*> read;
    read.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32LE(bytes + table + 4ull * i);
        if (static_cast<uint64_t>(offset) + kEntryBytes > size64) {
            for (TSoundSetFileData* entry : read) delete entry;
            return false;
        }
        auto* entry = new TSoundSetFileData;
        std::memcpy(entry->ResRef, bytes + offset, sizeof entry->ResRef);
        entry->StrRef = ReadU32LE(bytes + offset + 16);
        read.push_back(entry);
    }
    std::memcpy(FileType, bytes, 4);
    std::memcpy(FileVersion, bytes + 4, 4);
    EntryCount = count;
    TableOffset = table;
    entries_ = std::move(read);
    return true;
}

bool TSoundSetFile::GetResRef(uint32_t index, char* buffer) const {
    if (buffer == nullptr || index >= entries_.size()) return false;
    // Clearing 17 bytes leaves a terminator even after a resref that fills all 16 characters.
    std::memset(buffer, 0, 17);
    const TSoundSetFileData* entry = entries_[index];
    for (size_t i = 0; i < sizeof entry->ResRef && entry->ResRef[i] != '\0'; ++i) buffer[i] = entry->ResRef[i];
    return true;
}

// The pointer stays owned by the set and dangles after the next Load or Clear.
const TSoundSetFileData* TSoundSetFile::GetEntry(int index) const {
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    return entries_[static_cast<size_t>(index)];
}
