/*
 * Keeps a package wholly in memory as strings, keys and resources, and moves it between streams
 * and folders. Keys[i] describes Resources[i], and that shared index is the only link between
 * them, so the two vectors must grow and shrink together. Packing collects files with AddFile and
 * then calls Write, which works out the header itself; extracting calls Read and then saves each
 * resource under a name built from its key. Read empties the package on failure, so no half-loaded
 * contents remain.
 */
#include "module/erffile.h"

#include <algorithm>
#include <cstring>

#include "exobase/exobase.h"
#include "module/modulefile.h"
#include "module/progress_internal.h"
#include "module/resourcefilename.h"
#include "module/stringofchar.h"
#include "plat/rtl/exceptions.h"
#include "plat/rtl/streams.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "services/fileservices.h"
#include "services/tlkstrings.h"

using plat::rtl::TStream;

namespace {

// File type and version take 8 bytes, nine 32-bit fields 36 and the reserved block 116, which
// makes 160. Changing any header field changes this number.
constexpr uint32_t kHeaderSize = 160;
// The largest offset or size that the 32-bit fields of the format can hold.
constexpr uint64_t kMaxOffset = 0xFFFFFFFFull;
constexpr uint32_t kCannotOpenStrRef = 2379;   // "Could not open the file %s."
constexpr uint32_t kCannotWriteStrRef = 8129;  // "Could not write %s."

// Building a std::string from a null pointer is undefined, so a null text is turned into an empty
// one here.
std::string TextOf(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// Success means the stream reports exactly the requested position; a seek that ends elsewhere
// counts as a failure.
bool SeekTo(TStream& stream, uint64_t offset) {
    return stream.Seek(static_cast<int64_t>(offset), plat::rtl::soBeginning) == static_cast<int64_t>(offset);
}

// The lookup result treated as "not in the table"; the numeric fallback therefore never produces
// it from digits.
constexpr uint16_t kNoType = 0xFFFF;

// A type the type table lacks travels as its number, so the extension of such a file is read
// back as that number.
uint16_t TypeOfExtension(const std::string& extension) {
    const CExoString text(extension.c_str());
    const uint16_t type = g_pExoBase ? g_pExoBase->TypeOfExtension(text) : ExoTypeOfExtension(text);
    // Only an unknown extension of one to five characters goes on to be parsed. Five digits reach
    // at most 99999, so the sum below cannot overflow.
    if (type != kNoType || extension.empty() || extension.size() > 5) return type;
    uint32_t number = 0;
    for (const char c : extension) {
        if (c < '0' || c > '9') return type;
        number = number * 10 + static_cast<uint32_t>(c - '0');
    }
    // An unlisted "9999" gives 9999, while "70000" does not fit a 16-bit type and stays unknown.
    return number < kNoType ? static_cast<uint16_t>(number) : type;
}

// Counterpart of TypeOfExtension: a type without an extension becomes its decimal text, so a
// resource that is extracted and packed again keeps its type.
std::string ExtensionOfType(uint16_t type) {
    const std::string extension = TextOf(g_pExoBase ? g_pExoBase->ExtensionOfType(type) : ExoExtensionOfType(type));
    return extension.empty() ? std::to_string(type) : extension;
}

}  // namespace

void TERFKey::SetResRef(const CExoString& name) {
    // Sixteen NULs are appended before the cut, so even an empty name supplies the 16 bytes that
    // memcpy takes.
    const std::string padded = (TextOf(name) + StringOfChar('\0', 16)).substr(0, 16);
    std::memcpy(ResRef, padded.data(), 16);
}

CExoString TERFKey::GetResRef() const {
    // The bound is tested before the character, because a name of 16 characters has no NUL to stop
    // at.
    size_t length = 0;
    while (length < 16 && ResRef[length] != '\0') ++length;
    return CExoString(ResRef, static_cast<int>(length));
}

bool TERFKey::Read(TStream& stream) {
    // A key takes 24 bytes: 16 for the name, 4 for the ID and 2 each for type and reserved. Read,
    // Write and UpdateHeader of the package count on that size.
    Clear();
    return stream.Read(ResRef, 16) == 16 && ReadU32(stream, ResID) && ReadU16(stream, ResType) &&
           ReadU16(stream, Reserved);
}

bool TERFKey::Write(TStream& stream) const {
    return stream.Write(ResRef, 16) == 16 && WriteU32(stream, ResID) && WriteU16(stream, ResType) &&
           WriteU16(stream, Reserved);
}

void TERFResource::Clear() {
    OffsetToResource = ResourceSize = 0;
    Data.reset();
}

// Reads the 8-byte entry at the current position, fetches its data from elsewhere in the stream
// and comes back, so that calls in a row walk through the entry list.
bool TERFResource::Read(TStream& stream, uint64_t fileSize) {
    Clear();
    uint32_t offset = 0, size = 0;
    if (!ReadU32(stream, offset) || !ReadU32(stream, size)) return false;
    // Added in 64 bits, since offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and
    // pass the test.
    if (uint64_t{offset} + size > fileSize) return false;
    const int64_t next = stream.Position();
    if (size > 0) {
        Data.reset(new uint8_t[size]);
        if (!SeekTo(stream, offset) || stream.Read(Data.get(), size) != size) {
            Data.reset();
            return false;
        }
    }
    // Set only once the data is in, so a failed read leaves size 0 and no data.
    OffsetToResource = offset;
    ResourceSize = size;
    return SeekTo(stream, static_cast<uint64_t>(next));
}

bool TERFResource::Write(TStream& stream) const {
    return WriteU32(stream, OffsetToResource) && WriteU32(stream, ResourceSize);
}

void TERFString::Clear() {
    LanguageID = StringSize = 0;
    Text.reset();
}

bool TERFString::Read(TStream& stream, uint64_t limit) {
    Clear();
    uint32_t size = 0;
    if (!ReadU32(stream, LanguageID) || !ReadU32(stream, size) || size > limit) return false;
    // At least one byte is allocated, so Text is not null after an empty string. The buffer has no
    // terminator; StringSize alone gives the length.
    Text.reset(new char[size ? size : 1]());
    if (size && stream.Read(Text.get(), size) != size) return false;
    StringSize = size;
    return true;
}

bool TERFString::Write(TStream& stream) const {
    // Text may be null when the size is 0, so it is touched only for a real length.
    return WriteU32(stream, LanguageID) && WriteU32(stream, StringSize) &&
           (StringSize == 0 || stream.Write(Text.get(), StringSize) == StringSize);
}

// The constructor relies on this to give the header fields their first values, as their
// declarations have no initializers. A new field has to be reset here too.
void TERFFile::Clear() {
    Resources.clear();
    Keys.clear();
    Strings.clear();
    std::memset(FileType, 0, 4);
    std::memset(Version, 0, 4);
    LanguageCount = LocalizedStringSize = EntryCount = 0;
    OffsetToLocalizedString = OffsetToKeyList = OffsetToResourceList = 0;
    BuildYear = BuildDay = DescriptionStrRef = 0;
    std::memset(Reserved, 0, sizeof Reserved);
}

void TERFFile::SetFileType(const std::string& text) {
    // "ERF V1.0" splits into "ERF " and "V1.0". Shorter text is filled with NULs, so both copies
    // have their 4 bytes.
    const std::string padded = (text + StringOfChar('\0', 8)).substr(0, 8);
    std::memcpy(FileType, padded.data(), 4);
    std::memcpy(Version, padded.data() + 4, 4);
}

// Key and resource are appended only after the file has been read, so a file that fails to open or
// read leaves the package as it was.
bool TERFFile::AddFile(const CExoString& path) {
    const std::string text = TextOf(path);
    if (!plat::sys::FileExists(text)) return false;
    const size_t separator = text.find_last_of("\\/");
    const std::string name = separator == std::string::npos ? text : text.substr(separator + 1);
    // The last dot separates the extension: "a.b.txt" gives base "a.b" and extension "txt".
    // Without a dot the whole name is the base and the extension is empty.
    const size_t dot = name.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    try {
        plat::rtl::TFileStream file(text, plat::rtl::fmOpenRead | plat::rtl::fmShareDenyWrite);
        const int64_t size = file.Size();
        if (size < 0 || static_cast<uint64_t>(size) > kMaxOffset) return false;
        auto resource = std::make_unique<TERFResource>();
        resource->ResourceSize = static_cast<uint32_t>(size);
        if (size > 0) {
            resource->Data.reset(new uint8_t[static_cast<size_t>(size)]);
            file.ReadBuffer(resource->Data.get(), size);
        }
        auto key = std::make_unique<TERFKey>();
        key->SetResRef(CExoString(base.c_str()));
        // Taken before the key is appended, so it equals the index the key is about to get.
        key->ResID = static_cast<uint32_t>(Keys.size());
        key->ResType = TypeOfExtension(extension);
        Keys.push_back(std::move(key));
        Resources.push_back(std::move(resource));
        EntryCount = static_cast<uint32_t>(Keys.size());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Derives counts and offsets for a file laid out as header, strings, keys, entries, data. With no
// strings and two keys, the keys start at 160 and the entries at 160 + 48 = 208. The sums are
// 32-bit; Write checks the total before calling this.
void TERFFile::UpdateHeader() {
    EntryCount = static_cast<uint32_t>(Keys.size());
    LanguageCount = static_cast<uint32_t>(Strings.size());
    uint64_t stringBytes = 0;
    // The 8 bytes are the language ID and the size stored ahead of each text.
    for (const auto& text : Strings) stringBytes += uint64_t{text->StringSize} + 8;
    LocalizedStringSize = static_cast<uint32_t>(stringBytes);
    OffsetToLocalizedString = kHeaderSize;
    OffsetToKeyList = kHeaderSize + LocalizedStringSize;
    OffsetToResourceList = OffsetToKeyList + 24 * EntryCount;
}

bool TERFFile::Write(TStream& stream) {
    // Every offset must fit the 32-bit fields.
    uint64_t total = kHeaderSize;
    for (const auto& text : Strings) total += uint64_t{text->StringSize} + 8;
    // Each resource costs a 24-byte key and an 8-byte entry besides its data.
    total += 32ull * Keys.size();
    for (const auto& resource : Resources) total += resource->ResourceSize;
    // Unequal vectors are refused because the loops below pair keys and resources by index and use
    // a single count for both.
    if (total > kMaxOffset || Keys.size() != Resources.size()) return false;
    UpdateHeader();
    uint32_t year, day;
    // When no date is available, the one already in the header is kept.
    if (LocalBuildDate(year, day)) {
        BuildYear = year;
        BuildDay = day;
    }
    try {
        // The first call drops old contents. The second reserves everything up to the end of the
        // entry list, so that the end of the stream is where the first data belongs.
        stream.SetSize(0);
        stream.SetSize(int64_t{OffsetToResourceList} + 8ll * EntryCount);
        if (!SeekTo(stream, 0)) return false;
        if (stream.Write(FileType, 4) != 4 || stream.Write(Version, 4) != 4) return false;
        // The order is the file format and must match the list in ReadHeaderFields.
        for (uint32_t value : {LanguageCount, LocalizedStringSize, EntryCount, OffsetToLocalizedString,
                               OffsetToKeyList, OffsetToResourceList, BuildYear, BuildDay, DescriptionStrRef})
            if (!WriteU32(stream, value)) return false;
        if (stream.Write(Reserved, sizeof Reserved) != sizeof Reserved) return false;
        // Strings and keys follow the header without a seek; their order here is what makes the
        // offsets from UpdateHeader true.
        for (const auto& text : Strings)
            if (!text->Write(stream)) return false;
        for (size_t i = 0; i < Keys.size(); ++i) {
            Keys[i]->ResID = static_cast<uint32_t>(i);
            if (!Keys[i]->Write(stream)) return false;
        }
        // Data goes to the end of the stream, then its entry is written back in the reserved area.
        // With no strings and two resources of 10 and 5 bytes, the data lands at 224 and 234 and
        // the entries at 208 and 216.
        for (const auto& resource : Resources) {
            const int64_t entry = stream.Position();
            const int64_t end = stream.Seek(0, plat::rtl::soEnd);
            if (end < 0) return false;
            // An empty resource also gets the current end as its offset, with size 0.
            resource->OffsetToResource = static_cast<uint32_t>(end);
            if (resource->ResourceSize &&
                stream.Write(resource->Data.get(), resource->ResourceSize) != resource->ResourceSize)
                return false;
            // Writing the entry leaves the stream at the next one, which the following round takes
            // as its starting position.
            if (!SeekTo(stream, static_cast<uint64_t>(entry)) || !resource->Write(stream)) return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool TERFFile::ReadHeaderFields(TStream& stream) {
    try {
        // Starts from the beginning whatever the stream's position was. On failure the fields read
        // so far keep their new values.
        if (!SeekTo(stream, 0)) return false;
        if (stream.Read(FileType, 4) != 4 || stream.Read(Version, 4) != 4) return false;
        for (uint32_t* field : {&LanguageCount, &LocalizedStringSize, &EntryCount, &OffsetToLocalizedString,
                                &OffsetToKeyList, &OffsetToResourceList, &BuildYear, &BuildDay, &DescriptionStrRef})
            if (!ReadU32(stream, *field)) return false;
        return stream.Read(Reserved, sizeof Reserved) == sizeof Reserved;
    } catch (const std::exception&) {
        return false;
    }
}

bool TERFFile::ReadHeader(TStream& stream, uint32_t& entryCount) {
    const bool read = ReadHeaderFields(stream);
    // Set even when the read failed, so the result has to be tested first. GetEntryCount counts
    // loaded keys and is not changed by this call.
    entryCount = EntryCount;
    return read;
}

// Loads `bytes` bytes at `offset` into a memory stream in one read.
static bool LoadBlock(TStream& stream, uint64_t offset, uint64_t bytes, plat::rtl::TMemoryStream& block) {
    // The same block is reused for keys and entries, so old contents go first. Zero bytes count as
    // success with an empty block, and the offset is then ignored.
    block.Clear();
    if (bytes == 0) return true;
    block.SetSize(static_cast<int64_t>(bytes));
    if (!SeekTo(stream, offset) || stream.Read(block.Memory(), static_cast<int64_t>(bytes)) != static_cast<int64_t>(bytes))
        return false;
    // The caller parses from the current position, so it has to stand at the first record.
    block.SetPosition(0);
    return true;
}

bool TERFFile::Read(TStream& stream) {
    Clear();
    bool whole = false;
    try {
        const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(0, stream.Size()));
        // The fixed-size parts must lie inside the file before anything is allocated by their
        // counts. A count of 0 skips its test, since the offset then points at nothing that is
        // read. The 64-bit products cannot wrap for large counts.
        whole = ReadHeaderFields(stream) &&
                (EntryCount == 0 || (uint64_t{OffsetToKeyList} + 24ull * EntryCount <= size &&
                                     uint64_t{OffsetToResourceList} + 8ull * EntryCount <= size)) &&
                (LanguageCount == 0 || uint64_t{OffsetToLocalizedString} + 8ull * LanguageCount <= size);
        uint64_t position = OffsetToLocalizedString;
        for (uint32_t i = 0; whole && i < LanguageCount; ++i) {
            auto text = std::make_unique<TERFString>();
            // The first test must come first: it keeps the unsigned size - position - 8 from
            // wrapping to a huge limit.
            whole = position + 8 <= size && SeekTo(stream, position) && text->Read(stream, size - position - 8);
            // Strings have varying lengths, so the next one is found only by adding up: a 5-byte
            // text moves the position by 13.
            position += 8ull + text->StringSize;
            Strings.push_back(std::move(text));
        }
        // Keys and entries are read as one block each; the data of each entry after them.
        plat::rtl::TMemoryStream block;
        whole = whole && LoadBlock(stream, OffsetToKeyList, 24ull * EntryCount, block);
        for (uint32_t i = 0; whole && i < EntryCount; ++i) {
            auto key = std::make_unique<TERFKey>();
            // Keys stay in file order and their ResID is not used to find the data; entry i
            // belongs to key i.
            whole = key->Read(block);
            Keys.push_back(std::move(key));
        }
        whole = whole && LoadBlock(stream, OffsetToResourceList, 8ull * EntryCount, block);
        for (uint32_t i = 0; whole && i < EntryCount; ++i) {
            uint32_t offset = 0, length = 0;
            whole = ReadU32(block, offset) && ReadU32(block, length) && uint64_t{offset} + length <= size;
            // Leaves before the allocation below, so a buffer is never larger than the file.
            if (!whole) break;
            auto resource = std::make_unique<TERFResource>();
            resource->OffsetToResource = offset;
            resource->ResourceSize = length;
            if (length > 0) {
                resource->Data.reset(new uint8_t[length]);
                whole = SeekTo(stream, offset) && stream.Read(resource->Data.get(), length) == length;
            }
            Resources.push_back(std::move(resource));
        }
    } catch (const std::exception&) {
        whole = false;
    }
    // Whatever was loaded before the failure is dropped, including the header fields.
    if (!whole) Clear();
    return whole;
}

bool TERFFile::PackDirectory(const CExoString& target, const CExoString& folder) {
    const std::string targetPath = TextOf(target);
    // An existing target is deleted first; if that fails, nothing is packed.
    if (plat::sys::FileExists(targetPath) && !plat::sys::DeleteFile(targetPath)) return false;
    std::unique_ptr<plat::rtl::TFileStream> file;
    try {
        file = std::make_unique<plat::rtl::TFileStream>(targetPath, plat::rtl::fmCreate | plat::rtl::fmShareDenyWrite);
    } catch (const std::exception&) {
        return false;
    }
    plat::rtl::TStringList entries;
    FindFilesRecursive(folder, CExoString("*.*"), entries, false, kAllFileAttributes);
    TERFFile package;
    bool complete = true;
    for (int i = 0; i < entries.Count(); ++i) {
        const std::string path = plat::rtl::ToAnsi(entries.Strings(i));
        // The search can return folders as well, and these are not resources.
        if (plat::sys::DirectoryExists(path)) continue;
        if (!package.AddFile(CExoString(path.c_str()))) {
            // A file that could not be added does not stop the packing; the rest is still written,
            // and only the result tells that the package is incomplete.
            complete = false;
            PostModuleMessage(FormatTlkString(kCannotOpenStrRef, path));
        }
    }
    package.SetFileType("ERF V1.0");
    // All files are in memory by now, so the offsets can be worked out before the first byte is
    // written.
    const bool written = package.Write(*file);
    return written && complete;
}

bool TERFFile::ExtractToDirectory(const CExoString& package, const CExoString& folder) {
    plat::rtl::TFileStream file(TextOf(package), plat::rtl::fmOpenRead | plat::rtl::fmShareDenyWrite);
    TERFFile erf;
    if (!erf.Read(file)) return false;
    bool complete = true;
    for (size_t i = 0; i < erf.Resources.size(); ++i) {
        // A successful Read has filled both vectors to the same length, so the index is valid for
        // both.
        const TERFKey& key = *erf.Keys[i];
        const TERFResource& resource = *erf.Resources[i];
        const CExoString name = key.GetResRef();
        CExoString path;
        // The extension is passed with its dot. A name for which no path is given is reported and
        // skipped, and the loop goes on.
        if (!ResourceFilePath(folder, name, CExoString(("." + ExtensionOfType(key.ResType)).c_str()), path)) {
            complete = false;
            PostModuleMessage(FormatTlkString(kCannotWriteStrRef, name));
            continue;
        }
        try {
            plat::rtl::TFileStream out(TextOf(path), plat::rtl::fmCreate | plat::rtl::fmShareExclusive);
            // An empty resource still leaves a file of size 0, because creating the stream has
            // already made it.
            if (resource.ResourceSize) out.WriteBuffer(resource.Data.get(), resource.ResourceSize);
        } catch (const std::exception&) {
            complete = false;
            PostModuleMessage(FormatTlkString(kCannotWriteStrRef, path));
        }
    }
    return complete;
}
