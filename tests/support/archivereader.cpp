/*
 * Loads a whole archive into memory and turns it back into an ErfContents, the structure the
 * writer takes. Header offsets lead to three tables: descriptions, keys and resource rows. A key
 * names an entry and points by id to the row holding its data's offset and size. Table and data
 * extents are tested against the file size before they are followed.
 */
#include "support/archivereader.h"

#include <fstream>
#include <iterator>
#include <strings.h>

namespace krtest {

namespace {

// Little-endian read with no bounds check of its own; callers must make sure that at + 4 does not
// pass the end.
uint32_t U32(const Bytes& in, size_t at) {
    return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
           static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

}  // namespace

std::optional<ErfContents> ReadEncapsulatedFile(const std::string& hostPath) {
    std::ifstream file(hostPath, std::ios::binary);
    if (!file) return std::nullopt;
    const Bytes in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (in.size() < kErfHeaderSize) return std::nullopt;
    ErfContents contents;
    contents.signature.assign(in.begin(), in.begin() + 4);
    contents.version.assign(in.begin() + 4, in.begin() + 8);
    const uint64_t languages = U32(in, 8), count = U32(in, 16);
    const uint64_t descriptions = U32(in, 20), keys = U32(in, 24), resources = U32(in, 28);
    // The sums are 64-bit, so a huge count cannot wrap around and slip through. A key takes 24
    // bytes, a resource row 8.
    if (keys + 24 * count > in.size() || resources + 8 * count > in.size()) return std::nullopt;
    uint64_t at = descriptions;
    for (uint64_t i = 0; i < languages; ++i) {
        // The first test guards the size read in the second.
        if (at + 8 > in.size() || at + 8 + U32(in, at + 4) > in.size()) return std::nullopt;
        const uint32_t size = U32(in, at + 4);
        contents.descriptions.emplace_back(U32(in, at), std::string(in.begin() + at + 8, in.begin() + at + 8 + size));
        at += 8 + size;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const size_t key = keys + 24 * i;
        std::string name(in.begin() + key, in.begin() + key + 16);
        // A name filling all 16 bytes has no NUL and is kept whole.
        name.resize(name.find('\0') == std::string::npos ? 16 : name.find('\0'));
        const uint32_t id = U32(in, key + 16);
        const uint16_t type = static_cast<uint16_t>(in[key + 20] | in[key + 21] << 8);
        if (id >= count) return std::nullopt;
        const uint64_t offset = U32(in, resources + 8 * id), size = U32(in, resources + 8 * id + 4);
        if (offset + size > in.size()) return std::nullopt;
        contents.entries.push_back({name, type, Bytes(in.begin() + offset, in.begin() + offset + size)});
    }
    return contents;
}

const ErfEntry* FindErfEntry(const ErfContents& contents, const std::string& name, uint16_t type) {
    for (const ErfEntry& entry : contents.entries)
        if (entry.type == type && strcasecmp(entry.name.c_str(), name.c_str()) == 0) return &entry;
    return nullptr;
}

}  // namespace krtest
