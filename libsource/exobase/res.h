// CRes: the base of every loadable resource. An object exists independently of
// its bytes: it is bound to the key entry of the source that holds it, read on
// the first demand, kept while demanded, parked on the manager's released list
// after the last release, and freed when the manager needs memory.
#pragma once

#include <cstdint>

#include "exobase/exolinkedlist.h"
#include "exobase/exostring.h"

struct CKeyTableEntry;

// Where the bytes of a resource are. The location kinds are numbered apart
// from the source kinds of the key tables (see exokeytable.h).
inline constexpr uint32_t kResLocationNone = 0;          // unbound: every demand fails
inline constexpr uint32_t kResLocationVlt = 1;           // VLT archive listed by key files
inline constexpr uint32_t kResLocationEncapsulated = 2;  // encapsulated file
inline constexpr uint32_t kResLocationDirectory = 3;     // one file of a folder

struct CResLocation {
    uint32_t kind = kResLocationNone;
    // VLT: archive number within the key table; otherwise the full table id.
    uint32_t source = 0;
    uint32_t table = 0;  // low 24 bits of the table id
    // VLT: variable-resource index; encapsulated: entry index; folder: 0.
    uint32_t entry = 0;
};

class CRes {
public:
    static constexpr uint32_t kFlagLoaded = 0x04;
    static constexpr uint32_t kFlagBeingRead = 0x10;
    // While demanded: free the data on the last release (set by Dump).
    // While not demanded: the object is on the released list.
    static constexpr uint32_t kFlagListed = 0x100;
    // Room before puts the data this many bytes into its buffer; room after
    // adds spare bytes behind the data. Data is therefore not aligned: decode
    // multi-byte fields byte-wise or through memcpy.
    static constexpr uint32_t kRoomBeforeBytes = 6;
    static constexpr uint32_t kRoomAfterBytes = 10;

    CRes();
    // Takes the object off the manager's lists, unbinds it and frees its data.
    virtual ~CRes();
    CRes(const CRes&) = delete;
    CRes& operator=(const CRes&) = delete;

    // Called just before the data is freed; drop pointers into it here.
    virtual bool BeforeFree();
    // Called once the data has been read in full; the result becomes the
    // loaded flag. The default keeps the raw bytes.
    virtual bool AfterRead();

    // The data, read first when not loaded, with one more demand; null (no
    // demand counted) when unbound or when the read or AfterRead fails.
    void* Demand();
    // Demand count before the call when above 1, 0 for the last demand, -1
    // when not demanded.
    int Release();
    bool Request();
    int CancelRequest();
    // Frees the data now, or on the last release when demanded.
    void Dump();
    // Copies the first `count` bytes from the source without loading; true
    // only when all `count` bytes were read.
    bool ReadRaw(uint32_t count, void* buffer);

    void* GetData() const { return m_pData; }
    uint32_t GetSize() const { return m_nSize; }
    uint16_t GetDemands() const { return m_nDemands; }

    // An object created and owned by a caller (not through a holder) is never
    // deleted by trimming, only its data is freed; its owner deletes it.
    void SetCallerOwned(bool callerOwned) { m_bCallerOwned = callerOwned; }
    bool IsCallerOwned() const { return m_bCallerOwned; }

    uint16_t m_nDemands = 0;
    uint16_t m_nRequests = 0;  // bookkeeping only: nothing reads in the background
    CResLocation m_cLocation;
    uint32_t m_nFlags = 0;
    void* m_pData = nullptr;  // owned by the manager's allocator; see room flags
    CKeyTableEntry* m_pKeyEntry = nullptr;  // not owned: the entry bound to, or null
    uint32_t m_nSize = 0;
    uint32_t m_nRefs = 0;  // holders that hold this object
    bool m_bRoomBefore = false;
    bool m_bRoomAfter = false;
    CExoLinkedListPosition m_pReleasedPosition = nullptr;  // node in the released list
    bool m_bCallerOwned = false;
    // An object that reads by name: a holder's object of another class than the one its key
    // entry holds. It is bound to no entry, so it never outlives one; each read finds the entry
    // by this name and type, and its data is freed on its last release.
    bool m_bReadsByName = false;
    uint16_t m_nReadType = 0;
    CResRef m_cReadName;
};
