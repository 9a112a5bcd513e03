// Writers of the resource archives the resource system reads: KEY files with
// their VLT archives, and encapsulated files ("ERF ", "HAK ", "MOD "). Test
// fixtures are generated with these at test time; nothing is stored.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace krtest {

using Bytes = std::vector<uint8_t>;

// Little-endian appenders and patchers for hand-built or altered fixtures.
void AppendU16(Bytes& out, uint16_t value);
void AppendU32(Bytes& out, uint32_t value);
void AppendText(Bytes& out, const std::string& text);          // no terminator
void AppendPadded(Bytes& out, const std::string& text, size_t width);  // NUL-padded
void PatchU32(Bytes& out, size_t offset, uint32_t value);
Bytes BytesOf(const std::string& text);

// ---- KEY and VLT ----------------------------------------------------------

// One record of a key file's archive table.
struct KeyArchiveRecord {
    std::string fileName;  // as listed, for example "data\\foo.vlt"
    uint32_t fileSize = 0;
    uint16_t drives = 0;
};

// One key of a key file.
struct KeyRecord {
    std::string name;  // at most 16 characters, NUL-padded when written
    uint16_t type = 0;
    uint32_t resourceId = 0;  // bits 20-29 archive index, bits 0-13 entry index
};

inline uint32_t KeyResourceId(uint32_t archiveIndex, uint32_t entryIndex) {
    return (archiveIndex << 20) | (entryIndex & 0x3FFF);
}

// A key file: 24-byte header, archive table, archive names (NUL-terminated),
// then the key table.
Bytes WriteKeyFile(const std::vector<KeyArchiveRecord>& archives, const std::vector<KeyRecord>& keys);

// A VLT archive: 20-byte header, variable-resource table, then the bytes of
// each resource in order.
struct VltResource {
    uint16_t type = 0;
    Bytes bytes;
};
Bytes WriteVltFile(const std::vector<VltResource>& resources);

// A set of named resources in one VLT archive, listed by one key file.
struct ArchiveEntry {
    std::string name;
    uint16_t type = 0;
    Bytes bytes;
};
struct ArchiveContents {
    std::string fileName;  // as listed in the key file, for example "data\\krv_a.vlt"
    std::vector<ArchiveEntry> entries;
};
struct KeySetFiles {
    Bytes key;
    std::vector<std::pair<std::string, Bytes>> archives;  // listed file name, VLT bytes
};
// The key file lists the archives in order; each entry becomes one key.
KeySetFiles BuildKeySet(const std::vector<ArchiveContents>& archives);

// ---- Encapsulated files ---------------------------------------------------

struct ErfEntry {
    std::string name;
    uint16_t type = 0;
    Bytes bytes;
};
struct ErfContents {
    std::string signature = "ERF ";  // "ERF ", "HAK " or "MOD "
    std::string version = "V1.0";    // "V1.0" or "V1.1"
    std::vector<std::pair<uint32_t, std::string>> descriptions;  // language id, text
    std::vector<ErfEntry> entries;
};
// 160-byte header, description block, key list, resource list, then the
// resource bytes. The resource id of entry n is n.
Bytes WriteEncapsulatedFile(const ErfContents& contents);

// Offsets within a file written by WriteEncapsulatedFile, for tests that alter it.
inline constexpr size_t kErfHeaderSize = 160;

// ---- Files ----------------------------------------------------------------

// Writes bytes to a host path, creating its parent folders; false on failure.
bool WriteHostFile(const std::string& hostPath, const Bytes& bytes);

}  // namespace krtest
