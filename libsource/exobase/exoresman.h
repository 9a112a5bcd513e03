// CExoResMan: the one resource manager of the program. It keeps the resource
// sources in search order, finds a (name, type) across them, reads a
// resource's bytes on its first demand, keeps released data until the memory
// budget needs room, and lets sources be added, rebuilt and removed while
// resource objects stay alive.
#pragma once

#include <cstdint>

#include "exobase/exolinkedlist.h"
#include "exobase/exostring.h"
#include "exobase/res.h"

class CExoKeyTable;
class CExoPackedFile;
class CExoStringList;
struct CKeyTableEntry;

class CExoResMan {
public:
    static constexpr int kSourceKindCount = 5;
    // Table ids are kind bits OR a number in the low 24 bits; a higher id is
    // searched earlier. Key tables all have id 0.
    static constexpr uint32_t kTableNumberMask = 0xFFFFFF;
    static constexpr uint32_t kDefaultTableNumberLimit = 0xFFFE;
    static constexpr int64_t kMinimumBudget = 0x1000000;
    static constexpr uint64_t kTrimPassBytes = 0x100000;

    static uint32_t KindBits(uint32_t sourceKind);

    // Measures physical memory: the budget is an eighth of it (at most
    // 0x7FFFFFFF counted), at least 16 MiB.
    CExoResMan();
    // Dumps and destroys the unreferenced objects of the released list and
    // unbinds every object still alive; the sources are discarded.
    ~CExoResMan();
    CExoResMan(const CExoResMan&) = delete;
    CExoResMan& operator=(const CExoResMan&) = delete;

    // ---- Sources. Adding an existing name (exact spelling) rebuilds it.
    bool AddKeyTable(const CExoString& name);
    bool AddResourceDirectory(const CExoString& name);
    bool AddEncapsulatedResourceFile(const CExoString& name);
    // The source of exactly that name; false when there is none.
    bool RemoveResourceDirectory(const CExoString& name);
    bool RemoveEncapsulatedResourceFile(const CExoString& name);
    // The source whose name matches ignoring case; false when there is none
    // or when it no longer loads.
    bool RefreshResourceDirectory(const CExoString& name);
    bool RefreshEncapsulatedResourceFile(const CExoString& name);

    // ---- Lookup and listing.
    // `sourceKind` receives 1 key files, 2 folder or 3 encapsulated file.
    bool Exists(const CResRef& name, uint16_t type, uint32_t* sourceKind = nullptr);
    // New sorted list without duplicates, or null. Owned by the caller.
    CExoStringList* GetResOfType(uint16_t type, bool encapsulatedOnly = false);
    // The same over the one source that holds `res`.
    CExoStringList* GetResOfTypeInTable(uint16_t type, CRes* res);
    // A name of that type that no source holds, derived from `name`.
    bool MakeUniqueResRef(const CResRef& name, uint16_t type, CResRef& output);
    // The entry of the first source in search order that holds the key;
    // tables being built are skipped.
    CKeyTableEntry* FindKeyEntry(const CResRef& name, uint16_t type, CExoKeyTable** table = nullptr);

    // ---- Resource objects. A key entry holds one object, which holders share.
    // The bound object with one more object reference, or null. An object its
    // caller owns is never shared: its owner deletes it while others might
    // still hold it.
    CRes* GetResObject(const CResRef& name, uint16_t type);
    // Binds `res` (one object reference) when a source holds the key and its
    // entry has no object yet. An entry held by a caller's own object goes to
    // a holder's object instead: the caller's object keeps the data it holds
    // but is bound no more. Otherwise nothing.
    void SetResObject(const CResRef& name, uint16_t type, CRes* res);
    // Reads the resource into an unbound `res` as a copy of its own, whatever
    // object the key entry holds, and demands it once; the copy stays bound to
    // no entry, so it can be read only once. Null when no source holds the key
    // or the read fails.
    void* DemandCopy(CRes* res, const CResRef& name, uint16_t type);
    // Makes an unbound `res` read by name: every demand (and raw read) finds the key entry of
    // (name, type) then, as a copy does, whatever object the entry holds. For a holder whose
    // class differs from that of the entry's object; one object reference is the holder's.
    void ReadByName(CRes* res, const CResRef& name, uint16_t type);
    // Remaining references when more than one was held, otherwise 0.
    uint32_t ReleaseResObject(CRes* res);
    void DumpAll();

    // ---- What CRes forwards to; every one accepts null.
    void* Demand(CRes* res);
    int Release(CRes* res);
    bool Request(CRes* res);
    int CancelRequest(CRes* res);
    void Dump(CRes* res);
    bool ReadRaw(CRes* res, uint32_t count, void* buffer);
    // Called by the CRes destructor.
    void ForgetResource(CRes* res);

    // ---- Memory. Sizes are kept in 64 bits; available may go negative.
    int64_t GetBudget() const { return m_nBudget; }
    int64_t GetAvailable() const { return m_nAvailable; }
    // Replaces the budget, keeping what is held charged.
    void SetBudget(int64_t budget);
    // For resource classes that allocate further buffers of their own.
    void ChargeMemory(int64_t bytes) { m_nAvailable -= bytes; }
    void CreditMemory(int64_t bytes) { m_nAvailable += bytes; }
    // One pass over the released list; true when something was freed.
    bool TrimReleasedList();

    // The number at which a kind's list is renumbered (tests lower it).
    void SetTableNumberLimit(uint32_t limit) { m_nTableNumberLimit = limit; }

    CExoLinkedList<CExoKeyTable>* GetSourceList(uint32_t sourceKind);
    CExoLinkedList<CRes>& GetReleasedList() { return m_lReleased; }
    CExoLinkedList<CRes>& GetRequestedList() { return m_lRequested; }

    uint64_t m_nPhysicalMemory = 0;
    int64_t m_nBudget = 0;
    int64_t m_nAvailable = 0;
    CExoLinkedList<CExoKeyTable> m_lSources[kSourceKindCount];  // own their tables
    CExoLinkedList<CRes> m_lReleased;   // most recently released at the head
    CExoLinkedList<CRes> m_lRequested;  // in order of first request

private:
    bool AddSource(uint32_t sourceKind, const CExoString& name);
    bool RemoveSource(uint32_t sourceKind, const CExoString& name);
    bool RefreshSource(uint32_t sourceKind, const CExoString& name);
    bool RenumberSources(uint32_t sourceKind, uint32_t& nextNumber);
    // The table that holds a bound object's entry.
    CExoKeyTable* FindTableOfResource(const CRes* res);
    bool ReadFromSource(CRes* res);
    // With `keepOpen` (key-file archives) the archive stays open after the read.
    bool ReadFromArchive(CRes* res, CExoPackedFile* archive, uint32_t entryIndex, bool keepOpen);
    bool ReadFromDirectory(CRes* res, CExoKeyTable* table);
    bool AllocateData(CRes* res, uint32_t size);
    void FreeData(CRes* res);
    void Unlist(CRes* res);
    void ListReleased(CRes* res);
    void RemoveRequested(CRes* res);

    uint32_t m_nTableNumberLimit = kDefaultTableNumberLimit;
};

// The one instance of the run, or null. Set by its constructor.
extern CExoResMan* g_pExoResMan;
