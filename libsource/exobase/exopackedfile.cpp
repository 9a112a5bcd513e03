/*
 * Reads single resources out of two archive layouts that share one counted file handle. LoadHeader
 * opens the file through an object of its own, checks signature and table position, and keeps the
 * raw resource table in memory; sizes and offsets are later decoded from that table by entry
 * index. ReadResource needs both a loaded table and an open file, so LoadHeader comes first, then
 * AddReference, the reads and ReleaseReference. For encapsulated files that order matters twice,
 * since LoadHeader also stores the kind that OpenFile turns into a type id.
 */
#include "exobase/exopackedfile.h"

#include <algorithm>
#include <memory>

#include "exobase/exofile.h"
#include "exobase/resbytes_internal.h"

using resbytes::HasTag;
using resbytes::RangeInFile;
using resbytes::ReadU32LE;

namespace {

constexpr uint16_t kResTypeVlt = 9998;

// Seeks to an unsigned 32-bit offset through the signed seek of CExoFile.
bool SeekTo(CExoFile& file, uint32_t offset) {
    // The largest step a signed 32-bit seek can take. Offset 0x90000000 becomes a seek to
    // 0x7FFFFFFF from the start, then 0x10000001 further from there.
    constexpr uint32_t kStep = 0x7FFFFFFF;
    if (offset <= kStep) return file.Seek(static_cast<int32_t>(offset), 0);
    return file.Seek(static_cast<int32_t>(kStep), 0) && file.Seek(static_cast<int32_t>(offset - kStep), 1);
}

bool ReadExactly(CExoFile& file, void* buffer, uint32_t size) { return file.Read(buffer, 1, size) == size; }

}  // namespace

// ---- CExoPackedFile --------------------------------------------------------

CExoPackedFile::CExoPackedFile() { CExoPackedFile::Initialize(); }

// The derived destructors have already unloaded their headers when this runs; only the file handle
// is left to give back.
CExoPackedFile::~CExoPackedFile() { CExoPackedFile::CloseFile(); }

void CExoPackedFile::AddReference() {
    // Only the step from no users to one opens the file. If that open fails the user still counts,
    // so further users do not retry it until the count is back at 0; check IsOpen before relying
    // on the file.
    if (m_nUsers <= 0) {
        m_nUsers = 0;
        OpenFile();
    }
    ++m_nUsers;
}

bool CExoPackedFile::CloseFile() {
    // Leaves m_nUsers alone: after a direct call with users remaining, ReadResource returns 0 for
    // them.
    if (m_bOpen || m_pFile != nullptr) {
        delete m_pFile;
        m_pFile = nullptr;
        m_bOpen = false;
    }
    return true;
}

void CExoPackedFile::ReleaseReference() {
    // Counts of 1 and 0 both fall through to the close, so a surplus release ends at 0 and never
    // goes negative.
    if (m_nUsers > 1) {
        --m_nUsers;
        return;
    }
    m_nUsers = 0;
    CloseFile();
}

CExoFile* CExoPackedFile::GetFile() { return m_bOpen ? m_pFile : nullptr; }

// Drops m_pFile without deleting it, so it may run only while the file is closed. It also clears
// the name, which therefore has to be set afterwards.
void CExoPackedFile::Initialize() {
    m_sName = CExoString();
    m_nDrives = 0;
    m_nFileSize = 0;
    m_pFile = nullptr;
    m_nUsers = 0;
    m_bOpen = false;
    m_bHeaderLoaded = false;
}

bool CExoPackedFile::OpenWithType(uint16_t type) {
    if (m_bOpen) return true;
    // The unique_ptr destroys the object when the open fails, leaving m_pFile null. On success
    // ownership moves to m_pFile, and CloseFile deletes it.
    auto file = std::make_unique<CExoFile>(m_sName, type, CExoString("rb"));
    if (!file->IsOpened()) return false;
    m_pFile = file.release();
    m_bOpen = true;
    return true;
}

// ---- CExoResFile -----------------------------------------------------------

CExoResFile::CExoResFile() { CExoResFile::Initialize(); }

CExoResFile::~CExoResFile() { CExoResFile::UnloadHeader(); }

void CExoResFile::Initialize() {
    CExoPackedFile::Initialize();
    std::fill(std::begin(m_aHeader), std::end(m_aHeader), 0);
    m_aVariableTable.clear();
    m_nVariableCount = 0;
}

bool CExoResFile::OpenFile() { return OpenWithType(kResTypeVlt); }

uint32_t CExoResFile::RecordField(uint32_t entryIndex, uint32_t fieldOffset) const {
    // Does not check the index; callers compare it with m_nVariableCount first. A record holds its
    // offset at byte 4 and its size at byte 8, so the size of entry 3 is read at 3 * 16 + 8 = 56.
    return ReadU32LE(&m_aVariableTable[size_t(entryIndex) * kRecordSize + fieldOffset]);
}

uint32_t CExoResFile::GetResourceSize(uint32_t entryIndex) const {
    if (entryIndex >= m_nVariableCount) return 0;
    return RecordField(entryIndex, 8);
}

bool CExoResFile::IsResourceInFile(uint32_t entryIndex) const {
    if (entryIndex >= m_nVariableCount) return false;
    // EntryInFile adds in 64 bits, so an offset of 0xFFFFFFF0 with size 0x20 counts as outside
    // instead of wrapping to a small number.
    return EntryInFile(RecordField(entryIndex, 4), RecordField(entryIndex, 8), m_nFileSize);
}

uint32_t CExoResFile::ReadResource(uint32_t entryIndex, void* buffer, uint32_t count) {
    // The entry's range is not checked against the file here; callers use IsResourceInFile for
    // that and compare the returned count with what they asked for.
    if (!m_bOpen || m_pFile == nullptr || buffer == nullptr || entryIndex >= m_nVariableCount) return 0;
    if (!SeekTo(*m_pFile, RecordField(entryIndex, 4))) return 0;
    return m_pFile->Read(buffer, 1, std::min(count, RecordField(entryIndex, 8)));
}

bool CExoResFile::LoadHeader(uint8_t /*kind*/) {
    if (m_bHeaderLoaded) return true;
    // A separate file object, so loading neither needs nor disturbs m_pFile and the user count.
    // Results stay in locals until the last check has passed; a failed load leaves the members
    // unchanged.
    CExoFile file(m_sName, kResTypeVlt, CExoString("rb"));
    if (!file.IsOpened()) return false;
    const uint32_t fileSize = file.GetSize();
    uint8_t header[kHeaderSize];
    if (!ReadExactly(file, header, kHeaderSize)) return false;
    if (!HasTag(header, "VLTF") || !HasTag(header + 4, "V1  ")) return false;
    const uint32_t count = ReadU32LE(header + 8);
    const uint32_t tableOffset = ReadU32LE(header + 16);
    // An archive with no entries is refused. The table is checked against the file size before its
    // count sizes the vector, so a corrupt count cannot cause a huge allocation.
    if (count == 0 || !RangeInFile(tableOffset, count, kRecordSize, fileSize)) return false;
    std::vector<uint8_t> table(size_t(count) * kRecordSize);
    if (!SeekTo(file, tableOffset) || !ReadExactly(file, table.data(), static_cast<uint32_t>(table.size())))
        return false;
    std::copy(std::begin(header), std::end(header), m_aHeader);
    m_aVariableTable = std::move(table);
    m_nVariableCount = count;
    m_nFileSize = fileSize;
    m_bHeaderLoaded = true;
    return true;
}

void CExoResFile::UnloadHeader() {
    if (!m_bHeaderLoaded) return;
    m_aVariableTable.clear();
    // clear alone keeps the capacity; this asks for the memory back. An open file and its users
    // are not touched.
    m_aVariableTable.shrink_to_fit();
    m_nVariableCount = 0;
    std::fill(std::begin(m_aHeader), std::end(m_aHeader), 0);
    m_bHeaderLoaded = false;
}

// ---- CExoEncapsulatedFile --------------------------------------------------

uint16_t CExoEncapsulatedFile::TypeOfKind(uint8_t kind) {
    switch (kind) {
        case kKindModule: return 2011;
        case kKindSavedGame: return 2057;
        case kKindErf: return 9997;
        case kKindHak: return 2061;
        case kKindStandaloneModule: return 2062;
        // Marks an unknown kind; LoadHeader stops on it before opening anything.
        default: return 0xFFFF;
    }
}

bool CExoEncapsulatedFile::SignatureFitsKind(const uint8_t* signature, uint8_t kind) {
    switch (kind) {
        case kKindErf: return HasTag(signature, "ERF ");
        case kKindHak: return HasTag(signature, "HAK ");
        // Three kinds share one signature, so the signature cannot tell them apart; the caller's
        // kind decides.
        case kKindModule:
        case kKindSavedGame:
        case kKindStandaloneModule: return HasTag(signature, "MOD ");
        default: return false;
    }
}

bool CExoEncapsulatedFile::VersionIsKnown(const uint8_t* version) {
    return HasTag(version, "V1.0") || HasTag(version, "V1.1");
}

CExoEncapsulatedFile::CExoEncapsulatedFile() { CExoEncapsulatedFile::Initialize(); }

CExoEncapsulatedFile::~CExoEncapsulatedFile() { CExoEncapsulatedFile::UnloadHeader(); }

void CExoEncapsulatedFile::Initialize() {
    CExoPackedFile::Initialize();
    m_cDescription.Clear();
    std::fill(std::begin(m_aHeader), std::end(m_aHeader), 0);
    m_aResourceList.clear();
    m_nEntryCount = 0;
    m_nKind = 0;
}

// UnloadHeader keeps m_nKind, so the file can still be reopened with the right type after its
// table is gone.
bool CExoEncapsulatedFile::OpenFile() { return OpenWithType(TypeOfKind(m_nKind)); }

uint32_t CExoEncapsulatedFile::RecordField(uint32_t entryIndex, uint32_t fieldOffset) const {
    // These records are 8 bytes, offset first and size at byte 4: the size of entry 3 is at 3 * 8
    // + 4 = 28. Callers check the index.
    return ReadU32LE(&m_aResourceList[size_t(entryIndex) * kResourceRecordSize + fieldOffset]);
}

uint32_t CExoEncapsulatedFile::GetResourceSize(uint32_t entryIndex) const {
    if (entryIndex >= m_nEntryCount) return 0;
    return RecordField(entryIndex, 4);
}

bool CExoEncapsulatedFile::IsResourceInFile(uint32_t entryIndex) const {
    if (entryIndex >= m_nEntryCount) return false;
    return EntryInFile(RecordField(entryIndex, 0), RecordField(entryIndex, 4), m_nFileSize);
}

uint32_t CExoEncapsulatedFile::ReadResource(uint32_t entryIndex, void* buffer, uint32_t count) {
    if (!m_bOpen || m_pFile == nullptr || buffer == nullptr || entryIndex >= m_nEntryCount) return 0;
    if (!SeekTo(*m_pFile, RecordField(entryIndex, 0))) return 0;
    return m_pFile->Read(buffer, 1, std::min(count, RecordField(entryIndex, 4)));
}

bool CExoEncapsulatedFile::LoadHeader(uint8_t kind) {
    if (m_bHeaderLoaded) return true;
    const uint16_t type = TypeOfKind(kind);
    if (type == 0xFFFF) return false;
    CExoFile file(m_sName, type, CExoString("rb"));
    if (!file.IsOpened()) return false;
    m_nKind = kind;
    const uint32_t fileSize = file.GetSize();
    uint8_t header[kHeaderSize];
    if (!ReadExactly(file, header, kHeaderSize)) return false;
    if (!SignatureFitsKind(header, kind) || !VersionIsKnown(header + 4)) return false;
    const uint32_t descriptionCount = ReadU32LE(header + 8);
    const uint32_t descriptionSize = ReadU32LE(header + 12);
    const uint32_t entryCount = ReadU32LE(header + 16);
    const uint32_t descriptionOffset = ReadU32LE(header + 20);
    const uint32_t resourceListOffset = ReadU32LE(header + 28);
    // Unlike in CExoResFile, a count of 0 is not refused by itself, so a file without resources
    // can load.
    if (!RangeInFile(resourceListOffset, entryCount, kResourceRecordSize, fileSize)) return false;

    // A block that runs past the end of the file is walked as far as it goes.
    CExoLocString description;
    // Trouble in the description never fails the load; whatever was gathered so far is kept. With
    // offset 900, size 200 and a file of 1000 bytes, 100 bytes are available.
    if (descriptionSize > 0 && descriptionOffset < fileSize) {
        const uint32_t available = std::min(descriptionSize, fileSize - descriptionOffset);
        std::vector<uint8_t> block(available);
        if (SeekTo(file, descriptionOffset)) {
            // Shrinks the block to the bytes really read, so the bounds checks below never accept
            // bytes that did not come from the file.
            block.resize(file.Read(block.data(), 1, available));
            // 64 bits wide, so adding a length near 0xFFFFFFFF cannot wrap past the bounds check.
            uint64_t position = 0;
            for (uint32_t n = 0; n < descriptionCount; ++n) {
                if (position + 8 > block.size()) break;
                const uint32_t language = ReadU32LE(&block[position]);
                const uint32_t length = ReadU32LE(&block[position + 4]);
                // Ends the walk instead of skipping the entry, because the next one can only be
                // found through this length.
                if (position + 8 + length > block.size()) break;
                const char* text = reinterpret_cast<const char*>(&block[position + 8]);
                description.AddString(static_cast<int32_t>(language),
                                      length > 0 ? CExoString(text, static_cast<int>(length)) : CExoString(), 0);
                // Each entry is a language, a length and the text without padding: one with 5
                // bytes of text at position 0 puts the next at 13.
                position += 8 + uint64_t(length);
            }
        }
    }

    std::vector<uint8_t> resources(size_t(entryCount) * kResourceRecordSize);
    // With no entries the vector is empty and the list offset means nothing, so both seek and read
    // are skipped.
    if (entryCount > 0 && (!SeekTo(file, resourceListOffset) ||
                           !ReadExactly(file, resources.data(), static_cast<uint32_t>(resources.size()))))
        return false;
    // Past the last check: the members are filled together and the loaded flag is set last.
    std::copy(std::begin(header), std::end(header), m_aHeader);
    m_cDescription = description;
    m_aResourceList = std::move(resources);
    m_nEntryCount = entryCount;
    m_nFileSize = fileSize;
    m_bHeaderLoaded = true;
    return true;
}

void CExoEncapsulatedFile::UnloadHeader() {
    // Without a loaded header there is nothing to drop, which makes repeated calls and the
    // destructor's call harmless.
    if (!m_bHeaderLoaded) return;
    m_aResourceList.clear();
    m_aResourceList.shrink_to_fit();
    m_nEntryCount = 0;
    m_cDescription.Clear();
    std::fill(std::begin(m_aHeader), std::end(m_aHeader), 0);
    m_bHeaderLoaded = false;
}
