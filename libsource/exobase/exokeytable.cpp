/*
 * Builds and searches the hash table that tells where each named, typed resource is stored: in
 * archives listed by key files, in a folder, or in one encapsulated file. LoadTable picks the
 * loader for the source kind, and the loader sizes the table, creates archive readers where needed
 * and inserts records through AddKey. Entries may be bound to live CRes objects that point back at
 * them, so replacing or dropping a table must first move those objects to other entries or detach
 * them. RebuildTable and DestroyTable do this through HandOverEntries, with g_pExoResMan finding
 * other sources.
 */
#include "exobase/exokeytable.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "exobase/exoaliaslist.h"
#include "exobase/exoarraylist.h"
#include "exobase/exobase.h"
#include "exobase/exofile.h"
#include "exobase/exopackedfile.h"
#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "exobase/resbytes_internal.h"
#include "plat/sys/file.h"

using resbytes::HasTag;
using resbytes::RangeInFile;
using resbytes::ReadU16LE;
using resbytes::ReadU32LE;

namespace {

constexpr uint16_t kResTypeKey = 9999;
// Tag at 0, version at 4, archive count at 8, key count at 12, archive table offset at 16, key
// table offset at 20.
constexpr uint32_t kKeyHeaderSize = 24;
// File size at 0, offset of the name at 4, drives at 10 as a 16-bit value.
constexpr uint32_t kArchiveRecordSize = 12;
// Name in bytes 0 to 15, type at 16, 32-bit id at 18.
constexpr uint32_t kKeyRecordSize = 22;
constexpr uint32_t kNameLength = 16;

// The usual reflected CRC-32 table, worked out at compile time; Hash uses it to spread names over
// the buckets.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Fails at the first difference, including the end of a text shorter than the prefix, so it does
// not read past the text's terminating zero.
bool StartsWithNoCase(const CExoString& text, const char* prefix) {
    for (int i = 0; prefix[i] != 0; ++i)
        if (LowerAscii(static_cast<char>(text[i])) != LowerAscii(prefix[i]) || text[i] == 0) return false;
    return true;
}

CResRef NameFromBytes(const uint8_t* bytes) {
    char raw[kNameLength];
    std::copy(bytes, bytes + kNameLength, raw);
    return CResRef(raw);
}

// Moves a bound object to another entry; with `dump` its data will be read
// again from the new source (now, or after its last release when demanded).
void MoveObject(CRes* res, CKeyTableEntry* from, CKeyTableEntry* to, bool dump) {
    // Cleared only if the old entry still points at this object, so a binding to another object
    // survives.
    if (from != nullptr && from->m_pRes == res) from->m_pRes = nullptr;
    to->m_pRes = res;
    // The stamp describes the data in memory, so it follows the object only when that data is
    // kept.
    if (!dump && from != nullptr) {
        to->m_nReadTime = from->m_nReadTime;
        to->m_nReadSize = from->m_nReadSize;
    }
    res->m_pKeyEntry = to;
    res->m_cLocation = to->m_cLocation;
    if (!dump) return;
    // Demanded data is still in use, so the object is only flagged here; with no demands it is
    // dumped at once.
    if (res->m_nDemands > 0)
        res->m_nFlags |= CRes::kFlagListed;
    else if (g_pExoResMan != nullptr)
        g_pExoResMan->Dump(res);
}

// No source holds the object any more: a demanded one keeps its data and
// location until that data is freed; an undemanded one is dumped and unbound.
void OrphanObject(CRes* res, CKeyTableEntry* from) {
    if (from != nullptr && from->m_pRes == res) from->m_pRes = nullptr;
    res->m_pKeyEntry = nullptr;
    if (res->m_nDemands > 0) return;
    if (g_pExoResMan != nullptr) g_pExoResMan->Dump(res);
    res->m_cLocation = CResLocation();
}

// One parsed key file, held in memory until every key file has been checked and its records
// inserted.
struct KeyFileData {
    CExoString name;
    uint32_t archiveCount = 0;
    uint32_t keyCount = 0;
    uint32_t archiveTableOffset = 0;
    std::vector<uint8_t> block;  // archive table and names, up to the key table
    std::vector<uint8_t> keys;
};

// Opens a key file and checks its first 24 bytes; null when unopenable or invalid.
std::unique_ptr<CExoFile> OpenKeyFile(const CExoString& name, uint8_t (&header)[kKeyHeaderSize]) {
    auto file = std::make_unique<CExoFile>(name, kResTypeKey, CExoString("rb"));
    if (!file->IsOpened()) return nullptr;
    if (file->Read(header, 1, kKeyHeaderSize) != kKeyHeaderSize) return nullptr;
    if (!HasTag(header, "KEY ") || !HasTag(header + 4, "V1  ")) return nullptr;
    // A file listing neither archives nor keys counts as invalid.
    if (ReadU32LE(header + 8) == 0 && ReadU32LE(header + 12) == 0) return nullptr;
    return file;
}

// Seek takes a signed 32-bit offset, so a larger one needs two steps: 0x80000010 goes to
// 0x7FFFFFFF from the start, then 0x11 further. An empty vector succeeds without touching the
// file; otherwise the read must fill it completely.
bool ReadAt(CExoFile& file, uint32_t offset, std::vector<uint8_t>& out) {
    if (out.empty()) return true;
    if (offset > 0x7FFFFFFFu) {
        if (!file.Seek(0x7FFFFFFF, 0) || !file.Seek(static_cast<int32_t>(offset - 0x7FFFFFFFu), 1)) return false;
    } else if (!file.Seek(static_cast<int32_t>(offset), 0)) {
        return false;
    }
    return file.Read(out.data(), 1, static_cast<uint32_t>(out.size())) == out.size();
}

// Reads the archive table with its names and the key table of a valid key
// file; false when either runs past the end of the file.
bool ReadKeyFile(CExoFile& file, const uint8_t (&header)[kKeyHeaderSize], KeyFileData& data) {
    const uint32_t fileSize = file.GetSize();
    data.archiveCount = ReadU32LE(header + 8);
    data.keyCount = ReadU32LE(header + 12);
    data.archiveTableOffset = ReadU32LE(header + 16);
    const uint32_t keyTableOffset = ReadU32LE(header + 20);
    // Both ranges are checked before anything is sized by the counts, so a damaged count cannot
    // ask for more memory than the file could justify.
    if (!RangeInFile(data.archiveTableOffset, data.archiveCount, kArchiveRecordSize, fileSize)) return false;
    if (!RangeInFile(keyTableOffset, data.keyCount, kKeyRecordSize, fileSize)) return false;
    if (data.archiveCount > 0) {
        // The block is everything between the two tables, so the key table must lie behind the
        // archive records. With the archive table at 24 and 2 archives, it cannot start before 48.
        if (keyTableOffset < data.archiveTableOffset ||
            uint64_t(keyTableOffset - data.archiveTableOffset) < uint64_t(data.archiveCount) * kArchiveRecordSize)
            return false;
        data.block.resize(keyTableOffset - data.archiveTableOffset);
        if (!ReadAt(file, data.archiveTableOffset, data.block)) return false;
    }
    data.keys.resize(size_t(data.keyCount) * kKeyRecordSize);
    return ReadAt(file, keyTableOffset, data.keys);
}

// The archive's file name up to its first "."; false when the name lies
// outside the block or has no ".".
bool ArchiveStem(const KeyFileData& data, uint32_t archive, CExoString& stem) {
    // The record holds the name's offset in the file; subtracting the table's offset gives its
    // index in the block. With the table at 24, a name at 60 starts at index 36, and "a.vlt" there
    // yields the stem "a". The scan stops at the block's end even without a terminating zero.
    const uint8_t* record = &data.block[size_t(archive) * kArchiveRecordSize];
    const uint32_t nameOffset = ReadU32LE(record + 4);
    if (nameOffset < data.archiveTableOffset || nameOffset - data.archiveTableOffset >= data.block.size())
        return false;
    const size_t start = nameOffset - data.archiveTableOffset;
    size_t end = start;
    while (end < data.block.size() && data.block[end] != 0) ++end;
    size_t dot = start;
    while (dot < end && data.block[dot] != '.') ++dot;
    if (dot == end) return false;
    stem = CExoString(reinterpret_cast<const char*>(&data.block[start]), static_cast<int>(dot - start));
    return true;
}

}  // namespace

CExoKeyTable::CExoKeyTable() = default;

CExoKeyTable::~CExoKeyTable() {
    FreeEntries();
    DestroyArchives();
    m_sName = CExoString();
}

// Case is folded, so names differing only in ASCII case share a starting bucket. The type is added
// to each character before masking, so only its low byte affects the result.
uint32_t CExoKeyTable::Hash(const CResRef& name, uint16_t type) {
    uint32_t h = 0;
    const char* text = name.Text();
    for (uint32_t i = 0; i < kNameLength && text[i] != 0; ++i) {
        const uint32_t c = static_cast<uint8_t>(LowerAscii(text[i]));
        h = (h >> 8) ^ kCrcTable[((c + type) ^ h) & 0xFF];
    }
    return h;
}

// Discards the old entries first. A count of zero, one above 32 bits or a failed allocation leaves
// the table without entries, so callers test m_pEntries afterwards.
void CExoKeyTable::AllocateEntries(uint64_t bucketCount) {
    FreeEntries();
    if (bucketCount == 0 || bucketCount > 0xFFFFFFFFu) return;
    m_pEntries = new (std::nothrow) CKeyTableEntry[bucketCount];
    m_nBucketCount = m_pEntries != nullptr ? static_cast<uint32_t>(bucketCount) : 0;
}

// Deletes the entries without telling the objects bound to them; hand those over first.
void CExoKeyTable::FreeEntries() {
    delete[] m_pEntries;
    m_pEntries = nullptr;
    m_nBucketCount = 0;
}

void CExoKeyTable::DestroyArchives() {
    for (uint32_t i = 0; i < m_nArchiveCount; ++i) {
        if (m_pArchives[i] != nullptr) m_pArchives[i]->UnloadHeader();
        delete m_pArchives[i];
    }
    delete[] m_pArchives;
    m_pArchives = nullptr;
    m_nArchiveCount = 0;
}

// Tests whether the pointer lies inside the current bucket array, so entries from before a rebuild
// are not recognised.
bool CExoKeyTable::OwnsEntry(const CKeyTableEntry* entry) const {
    return entry != nullptr && m_pEntries != nullptr && entry >= m_pEntries && entry < m_pEntries + m_nBucketCount;
}

CExoPackedFile* CExoKeyTable::GetArchive(uint32_t index) const {
    return index < m_nArchiveCount ? m_pArchives[index] : nullptr;
}

// Probes linearly from the hashed bucket, wrapping at the end. An empty name ends the search,
// which is valid because nothing here clears a single entry and leaves a gap in a probe run. In a
// full table, returning to the start ends it.
CKeyTableEntry* CExoKeyTable::FindKey(const CResRef& name, uint16_t type) const {
    if (name.IsEmpty() || m_nBucketCount == 0 || m_pEntries == nullptr) return nullptr;
    const uint32_t start = Hash(name, type) % m_nBucketCount;
    uint32_t bucket = start;
    do {
        CKeyTableEntry& entry = m_pEntries[bucket];
        if (entry.m_cResRef.IsEmpty()) return nullptr;
        if (entry.m_nType == type && entry.m_cResRef == name) return &entry;
        bucket = bucket + 1 == m_nBucketCount ? 0 : bucket + 1;
    } while (bucket != start);
    return nullptr;
}

// Uses the same probe order as FindKey, so whatever is added can be found. The bucket chosen is
// the first empty one or the one already holding this name and type. Returns null for an empty
// name, a missing or full table, or a key that already has a location.
CKeyTableEntry* CExoKeyTable::AddKey(const CResRef& name, uint16_t type, const CResLocation& location,
                                     bool takeOver) {
    if (name.IsEmpty() || m_nBucketCount == 0 || m_pEntries == nullptr) return nullptr;
    const uint32_t start = Hash(name, type) % m_nBucketCount;
    uint32_t bucket = start;
    while (!m_pEntries[bucket].m_cResRef.IsEmpty() &&
           !(m_pEntries[bucket].m_nType == type && m_pEntries[bucket].m_cResRef == name)) {
        bucket = bucket + 1 == m_nBucketCount ? 0 : bucket + 1;
        if (bucket == start) return nullptr;  // full
    }
    CKeyTableEntry& entry = m_pEntries[bucket];
    // The first source of a name and type wins: later duplicates leave the stored location alone.
    if (entry.m_cLocation.kind != kResLocationNone) return nullptr;
    entry.m_cResRef = name;
    entry.m_nType = type;
    entry.m_cLocation = location;
    entry.m_cLocation.table = m_nTableId & CExoResMan::kTableNumberMask;
    if (takeOver) TakeOverFromOtherSource(entry);
    return &entry;
}

// Rebinds an object from a table with a lower id to this new entry and has its data read again
// from here. An entry that already has an object is left alone, and tables with higher ids keep
// theirs.
void CExoKeyTable::TakeOverFromOtherSource(CKeyTableEntry& entry) {
    if (g_pExoResMan == nullptr || entry.m_pRes != nullptr) return;
    const bool wasBuilding = m_bBuilding;
    m_bBuilding = true;
    CExoKeyTable* other = nullptr;
    CKeyTableEntry* found = g_pExoResMan->FindKeyEntry(entry.m_cResRef, entry.m_nType, &other);
    if (found != nullptr && found->m_pRes != nullptr && other != this && other->m_nTableId < m_nTableId)
        MoveObject(found->m_pRes, found, &entry, true);
    // Restored rather than cleared, because this also runs inside a load or rebuild, where the
    // flag must stay set.
    m_bBuilding = wasBuilding;
}

// Replaces the table's contents, with no hand-over of bound objects; RebuildTable sets the old
// arrays aside before calling this. Key files get table id 0 whatever id is passed. On failure, or
// for an unknown source kind, the table ends up empty.
bool CExoKeyTable::LoadTable(uint32_t sourceKind, const CExoString& name, uint32_t tableId, bool takeOver) {
    FreeEntries();
    DestroyArchives();
    m_nSourceKind = sourceKind;
    m_sName = name;
    m_nTableId = sourceKind == kResSourceKeyFiles ? 0 : tableId;
    m_bBuilding = true;
    bool loaded = false;
    switch (sourceKind) {
        case kResSourceKeyFiles: loaded = LoadKeyFiles(takeOver); break;
        case kResSourceDirectory: loaded = LoadDirectory(takeOver); break;
        case kResSourceEncapsulated: loaded = LoadEncapsulatedFile(takeOver); break;
        default: break;
    }
    if (!loaded) {
        // Nothing is inserted before the last check, so no object is bound here.
        FreeEntries();
        DestroyArchives();
    }
    m_bBuilding = false;
    return loaded;
}

bool CExoKeyTable::LoadKeyFiles(bool takeOver) {
    std::vector<KeyFileData> keyFiles;
    bool foundBase = false;
    const int length = m_sName.GetLength();
    // Splits the name at ";": "a;b" gives "a", then "b", then start passes the length. Empty parts
    // are skipped.
    for (int start = 0; start <= length;) {
        int end = m_sName.Find(';', start);
        if (end < 0) end = length;
        const CExoString part = m_sName.SubString(start, end - start);
        start = end + 1;
        if (part.IsEmpty()) continue;

        uint8_t header[kKeyHeaderSize];
        CExoString used = part;
        std::unique_ptr<CExoFile> file;
        // A localized copy is preferred: "HD0INSTALL:data\x" is first tried as
        // "HD0LOCINSTALL:data\x", and the plain name is used if that does not open as a valid key
        // file.
        if (part.Left(10) == "HD0INSTALL") {
            CExoString localized;
            localized.Format("HD0LOCINSTALL%s", part.SubString(10).Text());
            file = OpenKeyFile(localized, header);
            if (file) used = localized;
        }
        if (!file) file = OpenKeyFile(part, header);
        if (!file) continue;
        KeyFileData data;
        data.name = used;
        // A part that cannot be opened or has a bad header is passed over, but one whose tables do
        // not fit its file fails the whole load.
        if (!ReadKeyFile(*file, header, data)) return false;
        if ((StartsWithNoCase(used, "hd0install:data") || StartsWithNoCase(used, "hd0locinstall:data")) &&
            used.GetLength() >= 8 && used.Right(8).CompareNoCase(CExoString("krv_base")))
            foundBase = true;
        keyFiles.push_back(std::move(data));
    }
    // Without the base key file in the data folder, the load fails even if other key files were
    // read.
    if (!foundBase) return false;

    uint64_t totalKeys = 0;
    uint64_t totalArchives = 0;
    std::vector<CExoString> stems;
    for (const KeyFileData& data : keyFiles) {
        totalKeys += data.keyCount;
        totalArchives += data.archiveCount;
        for (uint32_t a = 0; a < data.archiveCount; ++a) {
            CExoString stem;
            // Every archive name is checked before the table is allocated, so a bad one cannot
            // leave a partly filled table.
            if (!ArchiveStem(data, a, stem)) return false;
            stems.push_back(stem);
        }
    }
    if (totalArchives > 0xFFFFFFFFu) return false;
    // Fills at most about 85 percent: 1700 keys get 2000 + 1023 = 3023 buckets. The spare ones
    // keep probe runs short and make sure that a miss meets an empty bucket.
    AllocateEntries(totalKeys * 20 / 17 + 1023);
    if (m_pEntries == nullptr) return false;

    // The trailing () nulls the pointers, and at least one slot is allocated when there are no
    // archives.
    m_pArchives = new (std::nothrow) CExoPackedFile*[totalArchives > 0 ? totalArchives : 1]();
    if (m_pArchives == nullptr) return false;
    size_t archive = 0;
    for (const KeyFileData& data : keyFiles) {
        for (uint32_t a = 0; a < data.archiveCount; ++a, ++archive) {
            const uint8_t* record = &data.block[size_t(a) * kArchiveRecordSize];
            auto* reader = new CExoResFile();
            reader->m_nFileSize = ReadU32LE(record);
            reader->m_nDrives = ReadU16LE(record + 10);
            reader->m_sName = CExoString("HD0LOCINSTALL:") + stems[archive];
            // The localized archive is tried first, then the installed one. The reader is stored
            // even if neither header loads, because key records refer to archives by position.
            if (!reader->LoadHeader(0)) {
                reader->m_sName = CExoString("HD0INSTALL:") + stems[archive];
                reader->LoadHeader(0);
            }
            m_pArchives[archive] = reader;
            m_nArchiveCount = static_cast<uint32_t>(archive + 1);
        }
    }

    uint32_t firstArchive = 0;
    for (const KeyFileData& data : keyFiles) {
        for (uint32_t k = 0; k < data.keyCount; ++k) {
            const uint8_t* record = &data.keys[size_t(k) * kKeyRecordSize];
            const uint16_t type = ReadU16LE(record + 16);
            const uint32_t id = ReadU32LE(record + 18);
            // Bits 20 to 29 hold the archive's index within its own key file and the low 14 bits
            // the entry: 0x00300005 means archive 3, entry 5. If earlier key files listed 10
            // archives, archive 3 becomes 13 in the combined array.
            const uint32_t archiveIndex = (id >> 20) & 0x3FF;
            CResLocation location;
            location.kind = kResLocationVlt;
            // An index beyond this file's archives must not run on into the next key file's, so it
            // gets kNoArchive.
            location.source = archiveIndex < data.archiveCount ? firstArchive + archiveIndex : kNoArchive;
            location.entry = id & 0x3FFF;
            // Key files are inserted in the order of the name list, so an earlier file's record
            // beats a later duplicate.
            AddKey(NameFromBytes(record), type, location, takeOver);
        }
        firstArchive += data.archiveCount;
    }
    return true;
}

bool CExoKeyTable::LoadDirectory(bool takeOver) {
    CExoArrayList<CExoString> files;
    // An unknown alias names no folder at all (not the root of the drive).
    if (g_pExoBase != nullptr && g_pExoBase->Aliases &&
        !g_pExoBase->Aliases->ResolveFileName(m_sName, 0xFFFF).IsEmpty())
        g_pExoBase->GetDirectoryContents(files, m_sName, 0xFFFF, false, false);
    // Twice the file count plus one keeps the table at most half full and never of size zero. A
    // missing or empty folder therefore loads successfully as an empty table.
    AllocateEntries(2 * uint64_t(files.GetCount()) + 1);
    if (m_pEntries == nullptr) return false;
    for (int32_t i = 0; i < files.GetCount(); ++i) {
        const CExoString& file = files[i];
        // A listed name is used as a file name again at demand: one with a
        // separator could reach outside the folder.
        if (file.Find('\\') >= 0 || file.Find('/') >= 0) continue;
        int dot = -1;
        // Leaves dot at the last ".": "a.b.2da" gives 3, hence the name "a.b" and the extension
        // "2da". Only three characters after it are looked up.
        for (int p = file.Find('.'); p >= 0; p = file.Find('.', p + 1)) dot = p;
        if (dot <= 0) continue;  // no extension, or the name starts with its only "."
        const uint16_t type = ExoTypeOfExtension(file.SubString(dot + 1, 3));
        if (type == 0xFFFF) continue;
        CResLocation location;
        location.kind = kResLocationDirectory;
        location.source = m_nTableId;
        AddKey(CResRef(file.Left(dot)), type, location, takeOver);
    }
    return true;
}

bool CExoKeyTable::LoadEncapsulatedFile(bool takeOver) {
    static constexpr uint8_t kKindsInOrder[] = {
        CExoEncapsulatedFile::kKindStandaloneModule, CExoEncapsulatedFile::kKindModule,
        CExoEncapsulatedFile::kKindSavedGame, CExoEncapsulatedFile::kKindErf, CExoEncapsulatedFile::kKindHak};
    std::unique_ptr<CExoFile> file;
    uint8_t kind = 0;
    for (uint8_t candidate : kKindsInOrder) {
        // The first kind whose file opens is final; if its contents then fail the checks below,
        // the remaining kinds are not tried.
        file = std::make_unique<CExoFile>(m_sName, CExoEncapsulatedFile::TypeOfKind(candidate), CExoString("rb"));
        if (file->IsOpened()) {
            kind = candidate;
            break;
        }
        file.reset();
    }
    if (!file) return false;

    const uint32_t fileSize = file->GetSize();
    uint8_t header[CExoEncapsulatedFile::kHeaderSize];
    if (file->Read(header, 1, sizeof header) != sizeof header) return false;
    if (!CExoEncapsulatedFile::SignatureFitsKind(header, kind) || !CExoEncapsulatedFile::VersionIsKnown(header + 4))
        return false;
    const uint32_t entryCount = ReadU32LE(header + 16);
    const uint32_t keyListOffset = ReadU32LE(header + 24);
    // The key list must fit in the file before its count sizes the buffer.
    if (entryCount == 0 || !RangeInFile(keyListOffset, entryCount, CExoEncapsulatedFile::kKeySize, fileSize))
        return false;
    std::vector<uint8_t> keys(size_t(entryCount) * CExoEncapsulatedFile::kKeySize);
    if (!ReadAt(*file, keyListOffset, keys)) return false;
    file.reset();

    // Adds a fifth: 10 entries get 12 buckets. Below 5 entries nothing is added, so the table can
    // be exactly full, and a failed search then relies on the full-circle test in FindKey.
    AllocateEntries(uint64_t(entryCount) * 6 / 5);
    if (m_pEntries == nullptr) return false;
    auto* reader = new CExoEncapsulatedFile();
    reader->m_sName = m_sName;
    reader->LoadHeader(kind);
    m_pArchives = new CExoPackedFile*[1]{reader};
    m_nArchiveCount = 1;

    for (uint32_t i = 0; i < entryCount; ++i) {
        const uint8_t* record = &keys[size_t(i) * CExoEncapsulatedFile::kKeySize];
        const uint32_t id = ReadU32LE(record + 16);
        CResLocation location;
        location.kind = kResLocationEncapsulated;
        location.source = m_nTableId;
        // Files of more than 16384 entries need the whole id; the low 14 bits
        // serve ids that lie beyond the entry count.
        location.entry = id < entryCount ? id : (id & 0x3FFF);
        AddKey(NameFromBytes(record), ReadU16LE(record + 20), location, takeOver);
    }
    return true;
}

// Finds a new home for each object bound to the old entries: first a free entry for the same key
// in this table if toOwnTable is set, then a free one in another source, otherwise the object is
// orphaned. Afterwards no object refers to the old array, so the caller may delete it. Moving to
// another source has the data read again; moving within this table keeps it unless the file
// changed.
void CExoKeyTable::HandOverEntries(CKeyTableEntry* entries, uint32_t count, bool toOwnTable) {
    for (uint32_t i = 0; i < count; ++i) {
        CKeyTableEntry& old = entries[i];
        CRes* res = old.m_pRes;
        if (res == nullptr) continue;
        if (toOwnTable) {
            CKeyTableEntry* fresh = FindKey(old.m_cResRef, old.m_nType);
            if (fresh != nullptr && fresh->m_pRes == nullptr) {
                // Data read from a file that has been written since is read again.
                MoveObject(res, &old, fresh, ReadFileChanged(old));
                continue;
            }
        }
        CKeyTableEntry* other =
            g_pExoResMan != nullptr ? g_pExoResMan->FindKeyEntry(old.m_cResRef, old.m_nType) : nullptr;
        if (other != nullptr && other->m_pRes == nullptr)
            MoveObject(res, &old, other, true);
        else
            OrphanObject(res, &old);
    }
}

bool CExoKeyTable::RebuildTable() {
    // With no entries there is nothing to hand over, so this is a plain load, provided an earlier
    // load left a source kind and name.
    if (m_pEntries == nullptr) {
        if (m_nSourceKind == 0 || m_sName.IsEmpty()) return false;
        return LoadTable(m_nSourceKind, m_sName, m_nTableId, true);
    }
    CKeyTableEntry* oldEntries = m_pEntries;
    const uint32_t oldCount = m_nBucketCount;
    CExoPackedFile** oldArchives = m_pArchives;
    const uint32_t oldArchiveCount = m_nArchiveCount;
    // Detached from the members so that LoadTable does not free them: live objects still point
    // into the old entries.
    m_pEntries = nullptr;
    m_nBucketCount = 0;
    m_pArchives = nullptr;
    m_nArchiveCount = 0;

    const CExoString name = m_sName;
    // Loaded without taking over, so that this table's own objects find their fresh entries still
    // free. Taking over from other sources follows below, for entries left unbound.
    const bool loaded = LoadTable(m_nSourceKind, name, m_nTableId, false);
    // LoadTable cleared the flag, but the table is not settled until the hand-over is finished.
    // This also runs after a failed load, when the objects go to other sources or are orphaned.
    m_bBuilding = true;
    HandOverEntries(oldEntries, oldCount, true);
    delete[] oldEntries;
    for (uint32_t i = 0; i < oldArchiveCount; ++i) {
        if (oldArchives[i] != nullptr) oldArchives[i]->UnloadHeader();
        delete oldArchives[i];
    }
    delete[] oldArchives;
    if (loaded)
        for (uint32_t i = 0; i < m_nBucketCount; ++i)
            if (!m_pEntries[i].m_cResRef.IsEmpty()) TakeOverFromOtherSource(m_pEntries[i]);
    m_bBuilding = false;
    return loaded;
}

bool CExoKeyTable::FileStamp(const CKeyTableEntry& entry, int64_t& time, int64_t& size) const {
    if (g_pExoBase == nullptr || !g_pExoBase->Aliases) return false;
    // Joins the folder name, a backslash and the resource name; the type supplies the extension
    // when the path is resolved.
    const CExoString path =
        g_pExoBase->Aliases->ResolveFileName(m_sName + CExoString("\\") + CExoString(entry.m_cResRef), entry.m_nType);
    if (path.IsEmpty()) return false;
    const std::optional<int64_t> written = plat::sys::LastWriteTime(path.Text());
    size = plat::sys::FileSize(path.Text());
    if (!written || size < 0) return false;
    time = *written;
    return true;
}

// Applies to folder sources alone, and a negative read size means no stamp to compare. A file
// whose time or size can no longer be had counts as changed, so its data is read again.
bool CExoKeyTable::ReadFileChanged(const CKeyTableEntry& entry) const {
    if (m_nSourceKind != kResSourceDirectory || entry.m_nReadSize < 0) return false;
    int64_t time = 0, size = 0;
    return !FileStamp(entry, time, size) || time != entry.m_nReadTime || size != entry.m_nReadSize;
}

void CExoKeyTable::DestroyTable() {
    m_bBuilding = true;
    // Objects may go to other sources but not back into this table, whose entries are about to be
    // freed. The archive readers stay until the destructor or the next load.
    if (m_pEntries != nullptr) HandOverEntries(m_pEntries, m_nBucketCount, false);
    FreeEntries();
}

// Collects matching names in bucket order and sorts them, so the result does not depend on
// hashing. The caller owns the returned list; null means that no entry matches, the table is empty
// or the type is 0xFFFF.
CExoStringList* CExoKeyTable::GetResOfType(uint16_t type) const {
    if (type == 0xFFFF || m_pEntries == nullptr) return nullptr;
    std::vector<CExoString> names;
    for (uint32_t i = 0; i < m_nBucketCount; ++i)
        if (!m_pEntries[i].m_cResRef.IsEmpty() && m_pEntries[i].m_nType == type)
            names.emplace_back(m_pEntries[i].m_cResRef);
    if (names.empty()) return nullptr;
    std::sort(names.begin(), names.end());
    auto* list = new CExoStringList(0, 1, static_cast<int32_t>(names.size()));
    for (const CExoString& name : names) {
        auto owned = std::make_unique<CExoString>(name);
        list->Add(owned);
    }
    return list;
}
