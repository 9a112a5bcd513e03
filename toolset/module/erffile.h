// Erf packages ("ERF V1.0"): a whole package in memory, read from a file, or packed from
// the files of a folder and written in the compact layout; extraction into a folder.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exostring.h"

namespace plat::rtl { class TStream; }

struct TERFKey {
    char ResRef[16] = {};  // NUL-padded; no terminator at 16 characters
    uint32_t ResID = 0;
    uint16_t ResType = 0;
    uint16_t Reserved = 0;

    // Pads to 16 characters, so a longer text keeps its first 16.
    void SetResRef(const CExoString& name);
    CExoString GetResRef() const;
    void Clear() { *this = TERFKey(); }
    bool Read(plat::rtl::TStream& stream);
    bool Write(plat::rtl::TStream& stream) const;
};

struct TERFResource {
    uint32_t OffsetToResource = 0;
    uint32_t ResourceSize = 0;
    std::unique_ptr<uint8_t[]> Data;  // ResourceSize bytes; null when empty

    void Clear();
    // The entry, then its data; false when the data lies outside the first `fileSize` bytes.
    bool Read(plat::rtl::TStream& stream, uint64_t fileSize);
    bool Write(plat::rtl::TStream& stream) const;
};

struct TERFString {
    uint32_t LanguageID = 0;
    uint32_t StringSize = 0;
    std::unique_ptr<char[]> Text;

    void Clear();
    // False when the text would run past `limit` bytes.
    bool Read(plat::rtl::TStream& stream, uint64_t limit);
    bool Write(plat::rtl::TStream& stream) const;
};

class TERFFile {
public:
    TERFFile() { Clear(); }
    ~TERFFile() = default;
    TERFFile(const TERFFile&) = delete;
    TERFFile& operator=(const TERFFile&) = delete;

    void Clear();
    int GetEntryCount() const { return static_cast<int>(Keys.size()); }
    // The first 8 characters (NUL-padded) over file type and version.
    void SetFileType(const std::string& text);
    // Reads the file at `path` whole under its base name (cut to 16) and the type of its extension.
    bool AddFile(const CExoString& path);
    // The compact layout; ResIDs become the key indices. False when the stream fails.
    bool Write(plat::rtl::TStream& stream);
    // The whole package; false, package emptied, when counts or offsets leave the file.
    // The file type is not tested: mod and hak files read the same way.
    bool Read(plat::rtl::TStream& stream);
    bool ReadHeaderFields(plat::rtl::TStream& stream);
    bool ReadHeader(plat::rtl::TStream& stream, uint32_t& entryCount);
    void UpdateHeader();

    // Packs every file of the folder (no subfolders) into a new package at `target`. False when
    // the target cannot be replaced or created, or when a file had to be left out (each named
    // through the message queue).
    static bool PackDirectory(const CExoString& target, const CExoString& folder);
    // Writes every resource of the package into the folder, replacing files of the same name.
    // False when the package cannot be read or a resource was refused or not written (each
    // named through the message queue); the other resources are still written.
    static bool ExtractToDirectory(const CExoString& package, const CExoString& folder);

    char FileType[4];
    char Version[4];
    uint32_t LanguageCount;
    uint32_t LocalizedStringSize;
    uint32_t EntryCount;
    uint32_t OffsetToLocalizedString;
    uint32_t OffsetToKeyList;
    uint32_t OffsetToResourceList;
    uint32_t BuildYear;
    uint32_t BuildDay;
    uint32_t DescriptionStrRef;
    uint8_t Reserved[116];

    std::vector<std::unique_ptr<TERFString>> Strings;
    std::vector<std::unique_ptr<TERFKey>> Keys;
    std::vector<std::unique_ptr<TERFResource>> Resources;
};
