// The records of the .mod container: the 160-byte header, the localized description
// strings, the 24-byte keys and the 8-byte resource entries, all little-endian.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "exobase/exostring.h"

namespace plat::rtl { class TStream; }

inline constexpr uint32_t kModuleHeaderSize = 160;
inline constexpr uint32_t kModuleKeySize = 24;
inline constexpr uint32_t kModuleResourceSize = 8;
inline constexpr uint32_t kModuleStringHeaderSize = 8;

class TModuleFile {
public:
    TModuleFile() { Reset(); }

    // Zeroes every field, then file type "MOD " and version "V1.0".
    void Reset();
    // Reset, then up to 160 bytes from the stream's position; the bytes read.
    int64_t ReadHeader(plat::rtl::TStream& stream);
    // The 160 bytes as they are held; true when all were written.
    bool WriteHeaderBytes(plat::rtl::TStream& stream) const;

    std::string GetFileType() const { return std::string(FileType, 4); }
    std::string GetVersion() const { return std::string(Version, 4); }
    void SetFileType(const std::string& text);
    void SetVersion(const std::string& text);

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
};

struct TModuleKey {
    char ResRef[16] = {};  // NUL-padded; no terminator at 16 characters
    uint32_t ResID = 0;
    uint16_t ResType = 0;
    uint16_t Unused = 0;

    CExoString GetResRef() const;
    void SetResRef(const CExoString& name);
    void Clear() { *this = TModuleKey(); }
    bool Read(plat::rtl::TStream& stream);
    bool Write(plat::rtl::TStream& stream) const;
};

struct TModuleResource {
    uint32_t OffsetToResource = 0;
    uint32_t ResourceSize = 0;

    bool Read(plat::rtl::TStream& stream);
    bool Write(plat::rtl::TStream& stream) const;
};

struct TModuleString {
    uint32_t LanguageID = 0;  // language * 2 + gender
    uint32_t StringSize = 0;
    std::unique_ptr<char[]> Text;  // exactly StringSize bytes, no terminator

    // Reads the id, the size and the text; `limit` bounds the size (the bytes left in the file).
    bool Read(plat::rtl::TStream& stream, uint64_t limit);
    bool Write(plat::rtl::TStream& stream) const;
    void SetText(const CExoString& text);
    CExoString GetText() const { return CExoString(Text.get(), static_cast<int>(StringSize)); }
};

// Little-endian field helpers over streams; false on a short transfer.
bool ReadU32(plat::rtl::TStream& stream, uint32_t& value);
bool ReadU16(plat::rtl::TStream& stream, uint16_t& value);
bool WriteU32(plat::rtl::TStream& stream, uint32_t value);
bool WriteU16(plat::rtl::TStream& stream, uint16_t value);
// The local date for the header: years since 1900 and the 0-based day of the year.
bool LocalBuildDate(uint32_t& year, uint32_t& day);
