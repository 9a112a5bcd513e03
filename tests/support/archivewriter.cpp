/*
 * Builds binary archives in memory for tests: a key file with its resource archives, or a single
 * encapsulated file. The writers work out table offsets from record sizes and counts before
 * appending anything, then emit the parts in exactly that order, so a changed record layout needs
 * the matching offset formula changed too. BuildKeySet ties the first two formats together, and
 * WriteHostFile puts finished bytes on disk.
 */
#include "support/archivewriter.h"

#include <filesystem>
#include <fstream>

namespace krtest {

// Low byte first, as in AppendU32: 0x1234 becomes 34 12.
void AppendU16(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void AppendU32(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void AppendText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// Writes exactly width bytes: shorter text is filled up with zeros, longer text is cut. Text of
// full width gets no terminating zero.
void AppendPadded(Bytes& out, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// Overwrites four bytes in place, little-endian. A buffer that ends too early is first grown with
// zeros: patching offset 10 of a 4-byte buffer leaves 14 bytes.
void PatchU32(Bytes& out, size_t offset, uint32_t value) {
    if (out.size() < offset + 4) out.resize(offset + 4, 0);
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Layout: 24-byte header, 12 bytes per archive, the names with their NULs, then 22 bytes per key.
// With two archives named by 5 characters each, the names start at 24 + 24 = 48 and the keys at 48
// + 12 = 60.
Bytes WriteKeyFile(const std::vector<KeyArchiveRecord>& archives, const std::vector<KeyRecord>& keys) {
    const uint32_t archiveTableOffset = 24;
    const uint32_t namesOffset = archiveTableOffset + 12 * static_cast<uint32_t>(archives.size());
    uint32_t namesSize = 0;
    for (const auto& archive : archives) namesSize += static_cast<uint32_t>(archive.fileName.size()) + 1;
    const uint32_t keyTableOffset = namesOffset + namesSize;

    Bytes out;
    AppendText(out, "KEY ");
    AppendText(out, "V1  ");
    AppendU32(out, static_cast<uint32_t>(archives.size()));
    AppendU32(out, static_cast<uint32_t>(keys.size()));
    AppendU32(out, archiveTableOffset);
    AppendU32(out, keyTableOffset);
    uint32_t nameOffset = namesOffset;
    for (const auto& archive : archives) {
        AppendU32(out, archive.fileSize);
        AppendU32(out, nameOffset);
        // The stored length counts the NUL, matching the step nameOffset takes below.
        AppendU16(out, static_cast<uint16_t>(archive.fileName.size() + 1));
        AppendU16(out, archive.drives);
        nameOffset += static_cast<uint32_t>(archive.fileName.size()) + 1;
    }
    for (const auto& archive : archives) {
        AppendText(out, archive.fileName);
        out.push_back(0);
    }
    for (const auto& key : keys) {
        AppendPadded(out, key.name, 16);
        AppendU16(out, key.type);
        AppendU32(out, key.resourceId);
    }
    return out;
}

// A 20-byte header and 16 bytes per resource come before the data. Two resources of 10 and 5 bytes
// therefore start at 52 and 62, and the file ends at 67.
Bytes WriteVltFile(const std::vector<VltResource>& resources) {
    const uint32_t tableOffset = 20;
    uint32_t dataOffset = tableOffset + 16 * static_cast<uint32_t>(resources.size());
    Bytes out;
    AppendText(out, "VLTF");
    AppendText(out, "V1  ");
    AppendU32(out, static_cast<uint32_t>(resources.size()));
    AppendU32(out, 0);
    AppendU32(out, tableOffset);
    for (size_t i = 0; i < resources.size(); ++i) {
        AppendU32(out, static_cast<uint32_t>(i));
        AppendU32(out, dataOffset);
        AppendU32(out, static_cast<uint32_t>(resources[i].bytes.size()));
        AppendU32(out, resources[i].type);
        dataOffset += static_cast<uint32_t>(resources[i].bytes.size());
    }
    for (const auto& resource : resources) out.insert(out.end(), resource.bytes.begin(), resource.bytes.end());
    return out;
}

// The ids in the key file are made from list positions, so the archive records and the rows in
// each archive must keep the order of the input.
KeySetFiles BuildKeySet(const std::vector<ArchiveContents>& archives) {
    KeySetFiles files;
    std::vector<KeyArchiveRecord> records;
    std::vector<KeyRecord> keys;
    for (size_t a = 0; a < archives.size(); ++a) {
        std::vector<VltResource> resources;
        for (size_t e = 0; e < archives[a].entries.size(); ++e) {
            const ArchiveEntry& entry = archives[a].entries[e];
            resources.push_back({entry.type, entry.bytes});
            keys.push_back({entry.name, entry.type,
                            KeyResourceId(static_cast<uint32_t>(a), static_cast<uint32_t>(e))});
        }
        Bytes vlt = WriteVltFile(resources);
        // The size is taken here because the next line moves the bytes away.
        records.push_back({archives[a].fileName, static_cast<uint32_t>(vlt.size()), 1});
        files.archives.emplace_back(archives[a].fileName, std::move(vlt));
    }
    files.key = WriteKeyFile(records, keys);
    return files;
}

// The descriptions are serialized first because their byte length decides where the key list
// starts. After them come 24 bytes per key, 8 per resource row, then the data. Two entries and no
// descriptions put the rows 48 bytes past the header and the data 64 past it.
Bytes WriteEncapsulatedFile(const ErfContents& contents) {
    Bytes descriptions;
    for (const auto& [language, text] : contents.descriptions) {
        AppendU32(descriptions, language);
        AppendU32(descriptions, static_cast<uint32_t>(text.size()));
        AppendText(descriptions, text);
    }
    const uint32_t count = static_cast<uint32_t>(contents.entries.size());
    const uint32_t descriptionOffset = kErfHeaderSize;
    const uint32_t keyListOffset = descriptionOffset + static_cast<uint32_t>(descriptions.size());
    const uint32_t resourceListOffset = keyListOffset + 24 * count;
    uint32_t dataOffset = resourceListOffset + 8 * count;

    Bytes out;
    AppendPadded(out, contents.signature, 4);
    AppendPadded(out, contents.version, 4);
    AppendU32(out, static_cast<uint32_t>(contents.descriptions.size()));
    AppendU32(out, static_cast<uint32_t>(descriptions.size()));
    AppendU32(out, count);
    AppendU32(out, descriptionOffset);
    AppendU32(out, keyListOffset);
    AppendU32(out, resourceListOffset);
    // The fields so far take 32 bytes; the rest of the header is zeroed so that the descriptions
    // begin at descriptionOffset.
    out.resize(kErfHeaderSize, 0);
    out.insert(out.end(), descriptions.begin(), descriptions.end());
    for (uint32_t i = 0; i < count; ++i) {
        AppendPadded(out, contents.entries[i].name, 16);
        // The id equals the entry's index, so the resource rows and the data below must follow the
        // same order.
        AppendU32(out, i);
        AppendU16(out, contents.entries[i].type);
        AppendU16(out, 0);
    }
    for (uint32_t i = 0; i < count; ++i) {
        AppendU32(out, dataOffset);
        AppendU32(out, static_cast<uint32_t>(contents.entries[i].bytes.size()));
        dataOffset += static_cast<uint32_t>(contents.entries[i].bytes.size());
    }
    for (const auto& entry : contents.entries) out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
    return out;
}

// Replaces an existing file and creates missing parent folders. An error from creating them is not
// examined here; a folder that is still missing makes the open fail, which returns false.
bool WriteHostFile(const std::string& hostPath, const Bytes& bytes) {
    std::error_code error;
    const std::filesystem::path path(hostPath);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace krtest
