// A sound set file ("SSF " "V1.0", resource type 2060): the voice sounds of one creature sound
// set, a table of wave resrefs with their talk-table StrRefs. Read only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class TSoundSetFileData {
public:
    char ResRef[16] = {};  // NUL-padded; all 16 characters may be used, with no terminator
    uint32_t StrRef = 0xFFFFFFFF;
};

class TSoundSetFile {
public:
    static constexpr uint16_t kResType = 2060;
    static constexpr size_t kHeaderBytes = 16;
    static constexpr size_t kEntryBytes = 20;

    TSoundSetFile();
    virtual ~TSoundSetFile();
    TSoundSetFile(const TSoundSetFile&) = delete;
    TSoundSetFile& operator=(const TSoundSetFile&) = delete;

    // Replaces the set by the file in `data`. False, with the set empty, when the header, the
    // entry table or an entry lies outside the `size` bytes given. Type and version are not
    // checked.
    bool Load(const void* data, size_t size);
    // Writes the entry's resref (at most 16 characters, terminated) into a zero-filled 17-byte
    // buffer; false when there is no such entry.
    bool GetResRef(uint32_t index, char* buffer) const;
    void Clear();

    int GetEntryCount() const { return static_cast<int>(entries_.size()); }
    const TSoundSetFileData* GetEntry(int index) const;

    // The header as read.
    char FileType[4];
    char FileVersion[4];
    uint32_t EntryCount;
    uint32_t TableOffset;

private:
    std::vector<TSoundSetFileData*> entries_;  // owned, in table order
};
