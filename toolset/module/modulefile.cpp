/*
 * Moves the .mod container's records between memory and a stream, assembling each integer byte by
 * byte so the result does not depend on the host's byte order. The header passes through one
 * 160-byte buffer, while keys, resource entries and strings are transferred field by field in file
 * order, so a failed read can leave the stream in the middle of a record. No reader or writer here
 * seeks; the caller positions the stream first. Failures come back as false or a short byte count,
 * and whether a file type, version or offset makes sense is left to the caller.
 */
#include "module/modulefile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plat/rtl/streams.h"
#include "plat/sys/clock.h"

using plat::rtl::TStream;

namespace {

void PutU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* in) {
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16 |
           static_cast<uint32_t>(in[3]) << 24;
}

// Shorter text is padded with zeros and longer text is cut at four bytes; the field has no
// terminator.
void StoreText(char (&field)[4], const std::string& text) {
    std::memset(field, 0, 4);
    std::memcpy(field, text.data(), std::min<size_t>(4, text.size()));
}

// Civil date from a day count since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& year, unsigned& month, unsigned& day) {
    // Moves day 0 to 1 March of year 0, so that a leap day is the last day of a counted year. Day
    // 0 of 1970 becomes 719468: era 4, day 135080 of the era, year 369 of it, day 306 of that
    // year, month index 10, which gives 1 January 1970.
    z += 719468;
    // Integer division truncates towards zero, so a negative count is shifted first to round down
    // to its era.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    // The month index counts from March, so 10 and 11 are January and February, which belong to
    // the next civil year.
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

bool IsLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

bool ReadU32(TStream& stream, uint32_t& value) {
    uint8_t bytes[4];
    if (stream.Read(bytes, 4) != 4) return false;
    value = GetU32(bytes);
    return true;
}

bool ReadU16(TStream& stream, uint16_t& value) {
    uint8_t bytes[2];
    if (stream.Read(bytes, 2) != 2) return false;
    value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

bool WriteU32(TStream& stream, uint32_t value) {
    uint8_t bytes[4];
    PutU32(bytes, value);
    return stream.Write(bytes, 4) == 4;
}

bool WriteU16(TStream& stream, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return stream.Write(bytes, 2) == 2;
}

bool LocalBuildDate(uint32_t& year, uint32_t& day) {
    // Local time as days since 1899-12-30; 25569 days lie between that and 1970-01-01.
    const double now = plat::sys::Now();
    if (!std::isfinite(now)) return false;
    const int64_t days = static_cast<int64_t>(std::floor(now)) - 25569;
    int64_t civilYear;
    unsigned month, dayOfMonth;
    CivilFromDays(days, civilYear, month, dayOfMonth);
    static constexpr unsigned kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    unsigned dayOfYear = kDaysBefore[month - 1] + dayOfMonth - 1;
    // The table is for common years. 1 March 2024 gives 59 + 1 - 1 = 59, and the leap day makes it
    // 60.
    if (month > 2 && IsLeap(civilYear)) ++dayOfYear;
    // An earlier year would wrap around in the unsigned result; on failure neither output is
    // written.
    if (civilYear < 1900) return false;
    year = static_cast<uint32_t>(civilYear - 1900);
    day = dayOfYear;
    return true;
}

void TModuleFile::Reset() {
    std::memset(FileType, 0, 4);
    std::memset(Version, 0, 4);
    LanguageCount = LocalizedStringSize = EntryCount = 0;
    OffsetToLocalizedString = OffsetToKeyList = OffsetToResourceList = 0;
    BuildYear = BuildDay = DescriptionStrRef = 0;
    std::memset(Reserved, 0, sizeof Reserved);
    SetFileType("MOD ");
    SetVersion("V" + std::to_string(1) + "." + std::to_string(0));
}

void TModuleFile::SetFileType(const std::string& text) { StoreText(FileType, text); }

void TModuleFile::SetVersion(const std::string& text) { StoreText(Version, text); }

int64_t TModuleFile::ReadHeader(TStream& stream) {
    Reset();
    uint8_t bytes[kModuleHeaderSize] = {};
    int64_t total = 0;
    // A stream may deliver fewer bytes than asked for, so reading goes on until the header is full
    // or nothing more comes.
    while (total < kModuleHeaderSize) {
        const int64_t got = stream.Read(bytes + total, kModuleHeaderSize - total);
        if (got <= 0) break;
        total += got;
    }
    // With nothing read, the defaults from Reset stay. After a partial read the type and version
    // are taken from the buffer too, and whatever was not reached is zero, so a caller has to
    // compare the count with 160.
    if (total == 0) return 0;
    std::memcpy(FileType, bytes, 4);
    std::memcpy(Version, bytes + 4, 4);
    // The order is the file layout and must match WriteHeaderBytes: nine fields of 4 bytes fill
    // offsets 8 to 43, and the 116 reserved bytes from 44 complete the 160.
    uint32_t* fields[] = {&LanguageCount,        &LocalizedStringSize, &EntryCount, &OffsetToLocalizedString,
                          &OffsetToKeyList,      &OffsetToResourceList, &BuildYear, &BuildDay,
                          &DescriptionStrRef};
    for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = GetU32(bytes + 8 + 4 * i);
    std::memcpy(Reserved, bytes + 44, sizeof Reserved);
    return total;
}

bool TModuleFile::WriteHeaderBytes(TStream& stream) const {
    uint8_t bytes[kModuleHeaderSize];
    std::memcpy(bytes, FileType, 4);
    std::memcpy(bytes + 4, Version, 4);
    const uint32_t fields[] = {LanguageCount,   LocalizedStringSize,  EntryCount, OffsetToLocalizedString,
                               OffsetToKeyList, OffsetToResourceList, BuildYear,  BuildDay,
                               DescriptionStrRef};
    for (size_t i = 0; i < std::size(fields); ++i) PutU32(bytes + 8 + 4 * i, fields[i]);
    std::memcpy(bytes + 44, Reserved, sizeof Reserved);
    return stream.Write(bytes, kModuleHeaderSize) == kModuleHeaderSize;
}

CExoString TModuleKey::GetResRef() const {
    size_t length = 0;
    while (length < 16 && ResRef[length] != '\0') ++length;
    return CExoString(ResRef, static_cast<int>(length));
}

void TModuleKey::SetResRef(const CExoString& name) {
    std::memset(ResRef, 0, 16);
    if (name.Text()) std::memcpy(ResRef, name.Text(), std::min<size_t>(16, static_cast<size_t>(name.GetLength())));
}

bool TModuleKey::Read(TStream& stream) {
    Clear();
    // The chain stops at the first short read, and the fields after it keep the zeros from Clear.
    return stream.Read(ResRef, 16) == 16 && ReadU32(stream, ResID) && ReadU16(stream, ResType) &&
           ReadU16(stream, Unused);
}

bool TModuleKey::Write(TStream& stream) const {
    return stream.Write(ResRef, 16) == 16 && WriteU32(stream, ResID) && WriteU16(stream, ResType) &&
           WriteU16(stream, Unused);
}

bool TModuleResource::Read(TStream& stream) {
    *this = TModuleResource();
    return ReadU32(stream, OffsetToResource) && ReadU32(stream, ResourceSize);
}

bool TModuleResource::Write(TStream& stream) const {
    return WriteU32(stream, OffsetToResource) && WriteU32(stream, ResourceSize);
}

bool TModuleString::Read(TStream& stream, uint64_t limit) {
    Text.reset();
    StringSize = 0;
    uint32_t size = 0;
    if (!ReadU32(stream, LanguageID) || !ReadU32(stream, size)) return false;
    // Checked before allocating, so a damaged size cannot demand up to 4 GB. StringSize is still 0
    // here, which agrees with the empty Text.
    if (size > limit) return false;
    // An empty string still gets one byte, so Text is non-null after every successful read.
    Text = std::make_unique<char[]>(size ? size : 1);
    if (size && stream.Read(Text.get(), size) != size) {
        Text.reset();
        return false;
    }
    StringSize = size;
    return true;
}

bool TModuleString::Write(TStream& stream) const {
    return WriteU32(stream, LanguageID) && WriteU32(stream, StringSize) &&
           (StringSize == 0 || stream.Write(Text.get(), StringSize) == StringSize);
}

void TModuleString::SetText(const CExoString& text) {
    StringSize = static_cast<uint32_t>(text.GetLength());
    Text = std::make_unique<char[]>(StringSize ? StringSize : 1);
    if (StringSize) std::memcpy(Text.get(), text.Text(), StringSize);
}
