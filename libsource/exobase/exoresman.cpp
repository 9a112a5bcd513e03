#include "exobase/exoresman.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>

#include "exobase/exobase.h"
#include "exobase/exodebug.h"
#include "exobase/exofile.h"
#include "exobase/exokeytable.h"
#include "exobase/exopackedfile.h"
#include "exobase/exostringlist.h"
#include "plat/sys/sysinfo.h"

CExoResMan* g_pExoResMan = nullptr;

namespace {

constexpr uint32_t kFreedFlags = CRes::kFlagLoaded | CRes::kFlagBeingRead | CRes::kFlagListed;

// Lookup order over the source lists: kinds 4, 5, 3, 2, 1.
constexpr uint32_t kSearchOrder[] = {4, 5, kResSourceEncapsulated, kResSourceDirectory, kResSourceKeyFiles};

uint32_t SourceKindOfLocation(uint32_t locationKind) {
    switch (locationKind) {
        case kResLocationVlt: return kResSourceKeyFiles;
        case kResLocationEncapsulated: return kResSourceEncapsulated;
        case kResLocationDirectory: return kResSourceDirectory;
        default: return 0;
    }
}

// The game's key-file archives do not change while the editor runs, and a start reads dozens of
// resources from each: after a good read the archive keeps a reference of the manager's own, so
// later reads find it open instead of opening it again. A failed read gives that reference up,
// so the next read opens the file as it is then. Its table closes it with its readers. Called
// before the read's own reference is released: the manager is an archive's only user and its
// reads do not nest, so a second user during a read is the reference kept here.
void KeepKeyFileArchiveOpen(CExoPackedFile* archive, bool read) {
    if (read && archive->IsOpen() && archive->GetUsers() == 1) archive->AddReference();
    else if (!read && archive->GetUsers() > 1) archive->ReleaseReference();
}

uint8_t* BufferStart(const CRes* res) {
    return static_cast<uint8_t*>(res->m_pData) - (res->m_bRoomBefore ? CRes::kRoomBeforeBytes : 0);
}

// Adds copies of `from`'s strings to a sorted list without duplicates. Resource
// names ignore case, so a name another source spells differently is the same
// name: the spelling of the source merged first stays.
void MergeInto(std::unique_ptr<CExoStringList>& into, CExoStringList* from) {
    if (from == nullptr) return;
    if (!into) {
        into.reset(from);
        return;
    }
    std::unordered_set<std::string> known;
    for (int32_t i = 0; i < into->GetCount(); ++i) known.insert(into->GetString(i)->LowerCase().Text());
    CExoStringList fresh(0, 1, from->GetCount());
    for (int32_t i = 0; i < from->GetCount(); ++i) {
        if (!known.insert(from->GetString(i)->LowerCase().Text()).second) continue;
        auto copy = std::make_unique<CExoString>(*from->GetString(i));
        fresh.Add(copy);
    }
    delete from;
    std::unique_ptr<CExoStringList> merged = into->Merge(&fresh, 0, 1);
    into = std::move(merged);
}

}  // namespace

uint32_t CExoResMan::KindBits(uint32_t sourceKind) {
    switch (sourceKind) {
        case 2: return 0x2000000;
        case 3: return 0x4000000;
        case 4: return 0x8000000;
        case 5: return 0x10000000;
        default: return 0;
    }
}

CExoResMan::CExoResMan() {
    m_nPhysicalMemory = std::min<uint64_t>(plat::sys::PhysicalMemoryBytes(), 0x7FFFFFFF);
    m_nBudget = std::max<int64_t>(static_cast<int64_t>(m_nPhysicalMemory / 8), kMinimumBudget);
    m_nAvailable = m_nBudget;
    g_pExoResMan = this;
}

CExoResMan::~CExoResMan() {
    // Objects still referenced belong to their holders or owners: they lose
    // their data and binding but are not deleted here.
    while (CRes* res = m_lReleased.RemoveHead()) {
        res->m_pReleasedPosition = nullptr;
        res->m_nFlags &= ~CRes::kFlagListed;
        if (res->m_nDemands == 0) FreeData(res);
        if (res->m_nRefs == 0 && !res->m_bCallerOwned && res->m_nDemands == 0) {
            // Its key entry must not reach the deleted object when the tables are freed below.
            if (res->m_pKeyEntry) res->m_pKeyEntry->m_pRes = nullptr;
            delete res;
        }
    }
    while (m_lRequested.RemoveHead() != nullptr) {
    }
    for (auto& list : m_lSources) {
        while (CExoKeyTable* table = list.RemoveHead()) {
            for (uint32_t i = 0; i < table->m_nBucketCount; ++i) {
                if (CRes* res = table->m_pEntries[i].m_pRes) {
                    res->m_pKeyEntry = nullptr;
                    res->m_cLocation = CResLocation();
                }
            }
            delete table;
        }
    }
    if (g_pExoResMan == this) g_pExoResMan = nullptr;
}

void CExoResMan::SetBudget(int64_t budget) {
    m_nAvailable += budget - m_nBudget;
    m_nBudget = budget;
}

CExoLinkedList<CExoKeyTable>* CExoResMan::GetSourceList(uint32_t sourceKind) {
    if (sourceKind < 1 || sourceKind > kSourceKindCount) return nullptr;
    return &m_lSources[sourceKind - 1];
}

// ---- Sources ---------------------------------------------------------------

bool CExoResMan::AddKeyTable(const CExoString& name) { return AddSource(kResSourceKeyFiles, name); }
bool CExoResMan::AddResourceDirectory(const CExoString& name) { return AddSource(kResSourceDirectory, name); }
bool CExoResMan::AddEncapsulatedResourceFile(const CExoString& name) {
    return AddSource(kResSourceEncapsulated, name);
}
bool CExoResMan::RemoveResourceDirectory(const CExoString& name) { return RemoveSource(kResSourceDirectory, name); }
bool CExoResMan::RemoveEncapsulatedResourceFile(const CExoString& name) {
    return RemoveSource(kResSourceEncapsulated, name);
}
bool CExoResMan::RefreshResourceDirectory(const CExoString& name) {
    return RefreshSource(kResSourceDirectory, name);
}
bool CExoResMan::RefreshEncapsulatedResourceFile(const CExoString& name) {
    return RefreshSource(kResSourceEncapsulated, name);
}

bool CExoResMan::AddSource(uint32_t sourceKind, const CExoString& name) {
    CExoLinkedList<CExoKeyTable>* list = GetSourceList(sourceKind);
    if (list == nullptr) return false;
    uint32_t highest = 0;
    for (CExoLinkedListPosition pos = list->GetHeadPos(); pos != nullptr; list->GetNext(pos)) {
        CExoKeyTable* table = list->GetAtPos(pos);
        if (table->m_sName == name) {
            table->RebuildTable();
            return true;
        }
        highest = std::max(highest, table->m_nTableId & kTableNumberMask);
    }
    uint32_t number = highest + 1;
    if (highest >= m_nTableNumberLimit && !RenumberSources(sourceKind, number)) return false;

    auto* table = new CExoKeyTable();
    CExoLinkedListPosition pos = list->AddHead(table);
    if (!table->LoadTable(sourceKind, name, KindBits(sourceKind) | number, true)) {
        list->Remove(pos);
        delete table;
        return false;
    }
    return true;
}

// Numbers the sources 1, 2, ... from the oldest; `nextNumber` receives the
// number of a new source. False, with the log line, when the kind is full.
bool CExoResMan::RenumberSources(uint32_t sourceKind, uint32_t& nextNumber) {
    CExoLinkedList<CExoKeyTable>* list = GetSourceList(sourceKind);
    uint32_t n = 1;
    for (CExoLinkedListPosition pos = list->GetTailPos(); pos != nullptr;) {
        CExoLinkedListPosition current = pos;
        CExoKeyTable* table = list->GetAtPos(pos);
        list->GetPrev(pos);
        if (n >= m_nTableNumberLimit) {
            if (g_pExoBase != nullptr && g_pExoBase->Log) {
                CExoDebug& log = *g_pExoBase->Log;
                log.Message.Format("Too many hak packs. Reduce the number of hak packs you are using.\n");
                log.WriteToLogFile(log.Message);
                log.FlushLogFile();
            }
            return false;
        }
        if (n < (table->m_nTableId & kTableNumberMask)) {
            // Reloaded under the new id as a rebuild, so that bound objects
            // move to their new entries instead of being unbound.
            table->m_nTableId = KindBits(sourceKind) | n;
            if (!table->RebuildTable()) {
                table->DestroyTable();
                list->Remove(current);
                delete table;
                continue;
            }
        }
        ++n;
    }
    nextNumber = n;
    return true;
}

bool CExoResMan::RemoveSource(uint32_t sourceKind, const CExoString& name) {
    CExoLinkedList<CExoKeyTable>* list = GetSourceList(sourceKind);
    if (list == nullptr) return false;
    for (CExoLinkedListPosition pos = list->GetHeadPos(); pos != nullptr; list->GetNext(pos)) {
        CExoKeyTable* table = list->GetAtPos(pos);
        if (table->m_sName == name) {
            table->DestroyTable();
            list->Remove(pos);
            delete table;
            return true;
        }
    }
    return false;
}

bool CExoResMan::RefreshSource(uint32_t sourceKind, const CExoString& name) {
    CExoLinkedList<CExoKeyTable>* list = GetSourceList(sourceKind);
    if (list == nullptr) return false;
    for (CExoLinkedListPosition pos = list->GetHeadPos(); pos != nullptr; list->GetNext(pos)) {
        CExoKeyTable* table = list->GetAtPos(pos);
        if (table->m_sName.CompareNoCase(name)) return table->RebuildTable();
    }
    return false;
}

// ---- Lookup and listing ----------------------------------------------------

CKeyTableEntry* CExoResMan::FindKeyEntry(const CResRef& name, uint16_t type, CExoKeyTable** tableOut) {
    for (uint32_t kind : kSearchOrder) {
        CExoLinkedList<CExoKeyTable>& list = m_lSources[kind - 1];
        for (CExoLinkedListPosition pos = list.GetHeadPos(); pos != nullptr; list.GetNext(pos)) {
            CExoKeyTable* table = list.GetAtPos(pos);
            if (table->m_bBuilding) continue;
            if (CKeyTableEntry* entry = table->FindKey(name, type)) {
                if (tableOut != nullptr) *tableOut = table;
                return entry;
            }
        }
    }
    if (tableOut != nullptr) *tableOut = nullptr;
    return nullptr;
}

bool CExoResMan::Exists(const CResRef& name, uint16_t type, uint32_t* sourceKind) {
    CExoKeyTable* table = nullptr;
    if (FindKeyEntry(name, type, &table) == nullptr) return false;
    if (sourceKind != nullptr) *sourceKind = table->m_nSourceKind;
    return true;
}

CExoStringList* CExoResMan::GetResOfType(uint16_t type, bool encapsulatedOnly) {
    std::unique_ptr<CExoStringList> result;
    for (uint32_t kind : kSearchOrder) {
        if (encapsulatedOnly && (kind == kResSourceDirectory || kind == kResSourceKeyFiles)) continue;
        CExoLinkedList<CExoKeyTable>& list = m_lSources[kind - 1];
        for (CExoLinkedListPosition pos = list.GetHeadPos(); pos != nullptr; list.GetNext(pos))
            MergeInto(result, list.GetAtPos(pos)->GetResOfType(type));
    }
    return result.release();
}

CExoStringList* CExoResMan::GetResOfTypeInTable(uint16_t type, CRes* res) {
    CExoKeyTable* table = FindTableOfResource(res);
    if (table == nullptr || table->m_bBuilding) return nullptr;
    return table->GetResOfType(type);
}

bool CExoResMan::MakeUniqueResRef(const CResRef& name, uint16_t type, CResRef& output) {
    output = name;
    const CExoString text(name);
    const int length = text.GetLength();
    int digitsStart = length;
    while (digitsStart > 0 && length - digitsStart < 8 && text[digitsStart - 1] >= '0' &&
           text[digitsStart - 1] <= '9')
        --digitsStart;
    CExoString prefix = text.Left(digitsStart);
    int32_t number = digitsStart < length ? text.SubString(digitsStart).AsInt() : 0;
    if (prefix.GetLength() > 13) {
        prefix = prefix.Left(13);
        number = 0;
    }
    for (int32_t previous = number; previous < 1000; ++previous) {
        CExoString candidate;
        if (prefix.IsEmpty())
            candidate.Format("%03d", previous + 1);
        else
            candidate.Format("%s%03d", prefix.Text(), previous + 1);
        output = CResRef(candidate.Left(CResRef::kMaxLength));
        if (!Exists(output, type)) return true;
    }
    return false;
}

// ---- Resource objects ------------------------------------------------------

CRes* CExoResMan::GetResObject(const CResRef& name, uint16_t type) {
    CKeyTableEntry* entry = FindKeyEntry(name, type);
    if (entry == nullptr || entry->m_pRes == nullptr || entry->m_pRes->m_bCallerOwned) return nullptr;
    ++entry->m_pRes->m_nRefs;
    return entry->m_pRes;
}

void CExoResMan::SetResObject(const CResRef& name, uint16_t type, CRes* res) {
    if (res == nullptr || res->m_pKeyEntry != nullptr) return;
    CKeyTableEntry* entry = FindKeyEntry(name, type);
    if (entry == nullptr) return;
    if (CRes* held = entry->m_pRes) {
        if (!held->m_bCallerOwned || res->m_bCallerOwned) return;
        // The caller's object gives the entry up: demanded data stays until its last release,
        // and nothing of the entry is left in it.
        entry->m_pRes = nullptr;
        held->m_pKeyEntry = nullptr;
        if (held->m_nDemands == 0) {
            Dump(held);
            held->m_cLocation = CResLocation();
        }
    }
    entry->m_pRes = res;
    res->m_pKeyEntry = entry;
    res->m_nRefs = 1;
    res->m_cLocation = entry->m_cLocation;
}

void* CExoResMan::DemandCopy(CRes* res, const CResRef& name, uint16_t type) {
    if (res == nullptr || res->m_pKeyEntry != nullptr) return nullptr;
    CKeyTableEntry* entry = FindKeyEntry(name, type);
    if (entry == nullptr) return nullptr;
    // Bound for the one read only. The entry's file stamp tells whether the data of the object
    // it holds went stale, so the copy's read leaves it as it was.
    const int64_t readTime = entry->m_nReadTime, readSize = entry->m_nReadSize;
    res->m_pKeyEntry = entry;
    res->m_cLocation = entry->m_cLocation;
    void* data = Demand(res);
    entry->m_nReadTime = readTime;
    entry->m_nReadSize = readSize;
    res->m_pKeyEntry = nullptr;
    res->m_cLocation = CResLocation();
    return data;
}

void CExoResMan::ReadByName(CRes* res, const CResRef& name, uint16_t type) {
    if (res == nullptr || res->m_pKeyEntry != nullptr) return;
    res->m_bReadsByName = true;
    res->m_cReadName = name;
    res->m_nReadType = type;
    res->m_nRefs = 1;
}

uint32_t CExoResMan::ReleaseResObject(CRes* res) {
    if (res == nullptr) return 0;
    if (res->m_nRefs > 1) return --res->m_nRefs;
    res->m_nRefs = 0;
    if (res->m_nDemands != 0) return 0;
    // Bound to no entry, the object can never be found again: listed, it would stay until memory
    // ran short (it holds no budget), one more with every look-up of a name no source holds, as
    // each area opened looks up the side files its textures lack.
    if (res->m_pKeyEntry == nullptr && !res->m_bCallerOwned) {
        if (res->m_pReleasedPosition != nullptr || (res->m_nFlags & CRes::kFlagListed)) Unlist(res);
        FreeData(res);
        delete res;
        return 0;
    }
    if (!(res->m_nFlags & CRes::kFlagListed)) ListReleased(res);
    return 0;
}

void CExoResMan::DumpAll() {
    for (auto& list : m_lSources) {
        for (CExoLinkedListPosition pos = list.GetHeadPos(); pos != nullptr; list.GetNext(pos)) {
            CExoKeyTable* table = list.GetAtPos(pos);
            for (uint32_t i = 0; i < table->m_nBucketCount; ++i)
                if (CRes* res = table->m_pEntries[i].m_pRes) Dump(res);
        }
    }
}

CExoKeyTable* CExoResMan::FindTableOfResource(const CRes* res) {
    if (res == nullptr || res->m_pKeyEntry == nullptr) return nullptr;
    CExoLinkedList<CExoKeyTable>* list = GetSourceList(SourceKindOfLocation(res->m_cLocation.kind));
    if (list == nullptr) return nullptr;
    // Key tables all have number 0, so the entry itself tells them apart.
    for (CExoLinkedListPosition pos = list->GetHeadPos(); pos != nullptr; list->GetNext(pos)) {
        CExoKeyTable* table = list->GetAtPos(pos);
        if ((table->m_nTableId & kTableNumberMask) == res->m_cLocation.table && table->OwnsEntry(res->m_pKeyEntry))
            return table;
    }
    return nullptr;
}

// ---- Lists -----------------------------------------------------------------

void CExoResMan::ListReleased(CRes* res) {
    res->m_pReleasedPosition = m_lReleased.AddHead(res);
    res->m_nFlags |= CRes::kFlagListed;
}

void CExoResMan::Unlist(CRes* res) {
    CExoLinkedListPosition pos = res->m_pReleasedPosition;
    if (pos == nullptr || m_lReleased.GetAtPos(pos) != res) {
        for (pos = m_lReleased.GetHeadPos(); pos != nullptr && m_lReleased.GetAtPos(pos) != res;)
            m_lReleased.GetNext(pos);
    }
    if (pos != nullptr) m_lReleased.Remove(pos);
    res->m_pReleasedPosition = nullptr;
    res->m_nFlags &= ~CRes::kFlagListed;
}

void CExoResMan::RemoveRequested(CRes* res) {
    for (CExoLinkedListPosition pos = m_lRequested.GetHeadPos(); pos != nullptr; m_lRequested.GetNext(pos)) {
        if (m_lRequested.GetAtPos(pos) == res) {
            m_lRequested.Remove(pos);
            return;
        }
    }
}

// ---- Memory ----------------------------------------------------------------

bool CExoResMan::AllocateData(CRes* res, uint32_t size) {
    while (static_cast<int64_t>(size) > m_nAvailable && TrimReleasedList()) {
    }
    m_nAvailable -= size;
    const size_t extra = (res->m_bRoomBefore ? CRes::kRoomBeforeBytes : 0) + (res->m_bRoomAfter ? CRes::kRoomAfterBytes : 0);
    auto* buffer = static_cast<uint8_t*>(::operator new(size_t(size) + extra, std::nothrow));
    if (buffer == nullptr) {
        m_nAvailable += size;
        return false;
    }
    res->m_pData = buffer + (res->m_bRoomBefore ? CRes::kRoomBeforeBytes : 0);
    res->m_nSize = size;
    return true;
}

void CExoResMan::FreeData(CRes* res) {
    if (res->m_pData != nullptr) {
        res->BeforeFree();
        ::operator delete(BufferStart(res));
        m_nAvailable += res->m_nSize;
    }
    res->m_pData = nullptr;
    res->m_nSize = 0;
    // An object still on the released list keeps its listed flag.
    const uint32_t cleared = res->m_pReleasedPosition != nullptr ? kFreedFlags & ~CRes::kFlagListed : kFreedFlags;
    res->m_nFlags &= ~cleared;
}

bool CExoResMan::TrimReleasedList() {
    uint64_t freed = 0;
    bool anything = false;
    for (CExoLinkedListPosition pos = m_lReleased.GetHeadPos(); pos != nullptr && freed < kTrimPassBytes;) {
        CExoLinkedListPosition current = pos;
        CRes* res = m_lReleased.GetAtPos(pos);
        m_lReleased.GetNext(pos);
        if (res->m_nFlags & CRes::kFlagBeingRead) continue;
        m_lReleased.Remove(current);
        res->m_pReleasedPosition = nullptr;
        res->m_nFlags &= ~CRes::kFlagListed;
        anything = true;
        if (res->m_nDemands > 0) continue;
        if (res->m_pData != nullptr) freed += res->m_nSize;
        FreeData(res);
        if (res->m_nRefs == 0 && !res->m_bCallerOwned) delete res;
    }
    return anything;
}

// ---- Demand and release ----------------------------------------------------

void* CExoResMan::Demand(CRes* res) {
    if (res == nullptr) return nullptr;
    if ((res->m_nFlags & CRes::kFlagLoaded) && res->m_pData != nullptr) {
        if (res->m_nDemands == 0 && (res->m_nFlags & CRes::kFlagListed)) Unlist(res);
        ++res->m_nDemands;
        return res->m_pData;
    }
    if (res->m_pKeyEntry == nullptr && res->m_bReadsByName)
        return DemandCopy(res, res->m_cReadName, res->m_nReadType);
    // Only the key entry leads to the bytes: a stale location may name a
    // table number that a later source reuses.
    if (res->m_pKeyEntry == nullptr || res->m_cLocation.kind == kResLocationNone) return nullptr;
    res->m_nFlags |= CRes::kFlagBeingRead;
    const bool read = ReadFromSource(res);
    res->m_nFlags &= ~CRes::kFlagBeingRead;
    if (!read) return nullptr;
    // A listed object that is read again leaves the released list, so that
    // its flag means "free on the last release" only once it was dumped.
    if (res->m_nDemands == 0 && (res->m_nFlags & CRes::kFlagListed)) Unlist(res);
    if (res->m_nRequests > 0) RemoveRequested(res);
    ++res->m_nDemands;
    return res->m_pData;
}

bool CExoResMan::ReadFromSource(CRes* res) {
    CExoKeyTable* table = FindTableOfResource(res);
    if (table == nullptr) return false;
    bool read = false;
    switch (res->m_cLocation.kind) {
        case kResLocationVlt:
            read = ReadFromArchive(res, table->GetArchive(res->m_cLocation.source), res->m_cLocation.entry, true);
            break;
        case kResLocationEncapsulated:
            read = ReadFromArchive(res, table->GetArchive(0), res->m_cLocation.entry, false);
            break;
        case kResLocationDirectory: read = ReadFromDirectory(res, table); break;
        default: return false;
    }
    if (!read) return false;
    if (res->AfterRead()) {
        res->m_nFlags |= CRes::kFlagLoaded;
        return true;
    }
    FreeData(res);
    return false;
}

bool CExoResMan::ReadFromArchive(CRes* res, CExoPackedFile* archive, uint32_t entryIndex, bool keepOpen) {
    if (archive == nullptr) return false;
    archive->AddReference();
    bool read = false;
    const uint32_t size = archive->GetResourceSize(entryIndex);
    // Checked before allocating: a lying table must not size the buffer.
    if (archive->IsOpen() && archive->IsResourceInFile(entryIndex) && size > 0 && AllocateData(res, size)) {
        read = archive->ReadResource(entryIndex, res->m_pData, size) == size;
        if (!read) FreeData(res);
    }
    if (keepOpen) KeepKeyFileArchiveOpen(archive, read);
    archive->ReleaseReference();
    return read;
}

bool CExoResMan::ReadFromDirectory(CRes* res, CExoKeyTable* table) {
    const CKeyTableEntry* entry = res->m_pKeyEntry;
    CExoFile file(table->m_sName + CExoString("\\") + CExoString(entry->m_cResRef), entry->m_nType,
                  CExoString("rb"));
    if (!file.IsOpened()) return false;
    const uint32_t size = file.GetSize();
    if (size == 0 || size == 0xFFFFFFFFu || !AllocateData(res, size)) return false;
    if (file.Read(res->m_pData, 1, size) != size) {
        FreeData(res);
        return false;
    }
    // A rescan of the folder compares the file with this to find data gone stale.
    CKeyTableEntry* bound = res->m_pKeyEntry;
    if (!table->FileStamp(*bound, bound->m_nReadTime, bound->m_nReadSize)) bound->m_nReadSize = -1;
    return true;
}

int CExoResMan::Release(CRes* res) {
    if (res == nullptr || res->m_nDemands == 0) return -1;
    if (res->m_nDemands > 1) return res->m_nDemands--;
    res->m_nDemands = 0;
    // Data read by name is bound to no entry, so no rescan would find it stale: it goes now.
    if (res->m_bReadsByName) res->m_nFlags |= CRes::kFlagListed;
    if (res->m_nFlags & CRes::kFlagListed) {
        res->m_nFlags &= ~CRes::kFlagListed;
        FreeData(res);
        // Kept listed when nobody references it, so that trimming deletes it.
        if (res->m_nRefs == 0 && !res->m_bCallerOwned) ListReleased(res);
    } else {
        ListReleased(res);
    }
    return 0;
}

bool CExoResMan::Request(CRes* res) {
    if (res == nullptr || (res->m_nFlags & CRes::kFlagLoaded)) return false;
    if (res->m_nRequests == 0) m_lRequested.AddTail(res);
    ++res->m_nRequests;
    return true;
}

int CExoResMan::CancelRequest(CRes* res) {
    if (res == nullptr || (res->m_nFlags & CRes::kFlagLoaded) || res->m_nRequests == 0) return 0;
    if (--res->m_nRequests == 0) RemoveRequested(res);
    return res->m_nRequests;
}

void CExoResMan::Dump(CRes* res) {
    if (res == nullptr) return;
    if (res->m_nDemands > 0) {
        res->m_nFlags |= CRes::kFlagListed;
        return;
    }
    if (!(res->m_nFlags & CRes::kFlagLoaded) || res->m_pData == nullptr) return;
    // An unreferenced object stays listed, so that trimming still deletes it.
    if ((res->m_nFlags & CRes::kFlagListed) && (res->m_nRefs > 0 || res->m_bCallerOwned)) Unlist(res);
    FreeData(res);
}

bool CExoResMan::ReadRaw(CRes* res, uint32_t count, void* buffer) {
    if (res != nullptr && buffer != nullptr && res->m_pKeyEntry == nullptr && res->m_bReadsByName) {
        CKeyTableEntry* entry = FindKeyEntry(res->m_cReadName, res->m_nReadType);
        if (entry == nullptr) return false;
        // Bound for this read only, as a copy is.
        res->m_pKeyEntry = entry;
        res->m_cLocation = entry->m_cLocation;
        const bool read = ReadRaw(res, count, buffer);
        res->m_pKeyEntry = nullptr;
        res->m_cLocation = CResLocation();
        return read;
    }
    if (res == nullptr || buffer == nullptr || res->m_pKeyEntry == nullptr) return false;
    CExoKeyTable* table = FindTableOfResource(res);
    if (table == nullptr) return false;
    uint32_t read = 0;
    switch (res->m_cLocation.kind) {
        case kResLocationVlt:
        case kResLocationEncapsulated: {
            CExoPackedFile* archive =
                table->GetArchive(res->m_cLocation.kind == kResLocationVlt ? res->m_cLocation.source : 0);
            if (archive == nullptr) return false;
            const uint32_t entry = res->m_cLocation.entry;
            archive->AddReference();
            const uint32_t wanted = std::min(count, archive->GetResourceSize(entry));
            if (archive->IsOpen() && archive->IsResourceInFile(entry))
                read = archive->ReadResource(entry, buffer, wanted);
            if (res->m_cLocation.kind == kResLocationVlt) KeepKeyFileArchiveOpen(archive, read > 0 && read == wanted);
            archive->ReleaseReference();
            break;
        }
        case kResLocationDirectory: {
            const CKeyTableEntry* entry = res->m_pKeyEntry;
            CExoFile file(table->m_sName + CExoString("\\") + CExoString(entry->m_cResRef), entry->m_nType,
                          CExoString("rb"));
            if (!file.IsOpened()) return false;
            read = file.Read(buffer, 1, count);
            break;
        }
        default: return false;
    }
    // The size of data in use is never changed by a raw read.
    if (!(res->m_nFlags & CRes::kFlagLoaded) && res->m_pData == nullptr) res->m_nSize = read;
    return read == count;
}

void CExoResMan::ForgetResource(CRes* res) {
    if (res->m_pReleasedPosition != nullptr || (res->m_nDemands == 0 && (res->m_nFlags & CRes::kFlagListed)))
        Unlist(res);
    if (res->m_nRequests > 0) RemoveRequested(res);
    if (res->m_pKeyEntry != nullptr && res->m_pKeyEntry->m_pRes == res) res->m_pKeyEntry->m_pRes = nullptr;
    res->m_pKeyEntry = nullptr;
    FreeData(res);
}
