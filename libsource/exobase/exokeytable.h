// CExoKeyTable: one resource source (a set of key files with their VLT
// archives, one folder, or one encapsulated file) as a hash table from
// (resource name, type id) to the key entry that says where the bytes are and
// which resource object is bound to them. The table owns its archive readers.
#pragma once

#include <cstdint>
#include <memory>

#include "exobase/exostring.h"
#include "exobase/res.h"

class CExoPackedFile;
class CExoStringList;

// Source kinds, numbered apart from the location kinds of res.h.
inline constexpr uint32_t kResSourceKeyFiles = 1;
inline constexpr uint32_t kResSourceDirectory = 2;
inline constexpr uint32_t kResSourceEncapsulated = 3;

// One bucket; an empty name marks an empty bucket.
struct CKeyTableEntry {
    CResRef m_cResRef;
    CRes* m_pRes = nullptr;  // not owned: the object bound to this entry
    CResLocation m_cLocation;
    uint16_t m_nType = 0xFFFF;
    // The folder file as its data was last read: write time and size; size -1 when not read from one.
    int64_t m_nReadTime = 0;
    int64_t m_nReadSize = -1;
};

class CExoKeyTable {
public:
    // The archive number of a key whose archive index lies outside its key
    // file: no archive has it, so its demands fail.
    static constexpr uint32_t kNoArchive = 0xFFFFFFFFu;

    CExoKeyTable();
    // Frees the entries and destroys the archive readers (no hand-over: call
    // DestroyTable first while objects may be bound).
    ~CExoKeyTable();
    CExoKeyTable(const CExoKeyTable&) = delete;
    CExoKeyTable& operator=(const CExoKeyTable&) = delete;

    // Loads the source; key files always get table id 0. With `takeOver`,
    // every key inserted takes live objects over from sources of lower id.
    bool LoadTable(uint32_t sourceKind, const CExoString& name, uint32_t tableId, bool takeOver);
    // Null for an empty name, a full table or a key already present (the
    // first key of a name and type wins).
    CKeyTableEntry* AddKey(const CResRef& name, uint16_t type, const CResLocation& location, bool takeOver);
    CKeyTableEntry* FindKey(const CResRef& name, uint16_t type) const;
    // Reads the source again, handing every bound object to its new entry or
    // to another source, or unbinding it.
    bool RebuildTable();
    // Hands every bound object to another source or unbinds it, then frees
    // the entries.
    void DestroyTable();
    // Sorted names of that type, each once; null when there is none.
    CExoStringList* GetResOfType(uint16_t type) const;

    // The bucket hash: each lower-cased character plus the type, mixed
    // through the reflected CRC-32 table.
    static uint32_t Hash(const CResRef& name, uint16_t type);

    bool OwnsEntry(const CKeyTableEntry* entry) const;
    // The write time and size of a folder entry's file now; false when it cannot be read.
    bool FileStamp(const CKeyTableEntry& entry, int64_t& time, int64_t& size) const;
    // Null when out of range.
    CExoPackedFile* GetArchive(uint32_t index) const;

    bool m_bBuilding = false;  // hides the table from the manager's lookups
    uint32_t m_nBucketCount = 0;
    CKeyTableEntry* m_pEntries = nullptr;  // owned array of m_nBucketCount
    uint32_t m_nSourceKind = 0;
    CExoString m_sName;
    uint32_t m_nTableId = 0;
    uint32_t m_nArchiveCount = 0;
    CExoPackedFile** m_pArchives = nullptr;  // owned array of owned readers

private:
    bool LoadKeyFiles(bool takeOver);
    bool LoadDirectory(bool takeOver);
    bool LoadEncapsulatedFile(bool takeOver);
    void AllocateEntries(uint64_t bucketCount);
    void FreeEntries();
    void DestroyArchives();
    void TakeOverFromOtherSource(CKeyTableEntry& entry);
    // True when a folder entry's data was read from a file that differs now.
    bool ReadFileChanged(const CKeyTableEntry& entry) const;
    // Moves every object bound to `entries` elsewhere, or unbinds it.
    void HandOverEntries(CKeyTableEntry* entries, uint32_t count, bool toOwnTable);
};
