// Packing the work directory into the .mod file and unpacking a .mod file into a fresh one.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "module/module.h"
#include "module/module_internal.h"
#include "module/progress_internal.h"
#include "module/resourcefilename.h"
#include "plat/rtl/exceptions.h"
#include "plat/rtl/streams.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "services/tlkstrings.h"

using plat::rtl::TStream;

namespace {

constexpr uint32_t kSavingTitleStrRef = 53124;
constexpr uint32_t kLoadingTitleStrRef = 10337;
constexpr uint32_t kCannotOpenStrRef = 2379;   // "Could not open the file %s."
constexpr uint32_t kCannotWriteStrRef = 8129;  // "Could not write %s."
constexpr uint32_t kLeftOutStrRef = 113310;    // "%s was left out of the module file: ..."
constexpr uint16_t kInfoType = 2014;
constexpr uint64_t kMaxOffset = 0xFFFFFFFFull;

constexpr ModuleResourceType kModuleTypes[] = {
    {2009, ".kss", true},  {2010, ".kcs", true},  {2011, ".mod", false}, {2012, ".are", true},
    {2013, ".set", false}, {2014, ".ifo", true},  {2015, ".bic", false}, {2016, ".wok", false},
    {2023, ".git", true},  {2024, ".bti", false}, {2025, ".uti", true},  {2026, ".btc", false},
    {2027, ".utc", true},  {2029, ".dlg", true},  {2030, ".itp", true},  {2031, ".btt", false},
    {2032, ".utt", true},  {2034, ".bts", false}, {2035, ".uts", true},  {2038, ".fac", true},
    {2039, ".bte", false}, {2040, ".ute", true},  {2041, ".btd", false}, {2042, ".utd", true},
    {2043, ".btp", false}, {2044, ".utp", true},  {2045, ".dft", true},  {2046, ".gic", true},
    {2047, ".gui", false}, {2048, ".css", false}, {2049, ".ccs", false}, {2050, ".btm", false},
    {2051, ".utm", true},  {2054, ".btg", false}, {2055, ".utg", true},  {2056, ".jrl", true},
    {2058, ".utw", true},  {2060, ".ssf", true},  {2064, ".kdb", true},  {2065, ".ptm", true},
    {2066, ".ptt", true},
};
static_assert(std::size(kModuleTypes) == 41);

std::string TextOf(const CExoString& text) { return text.Text() ? text.Text() : ""; }

std::string Trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

uint16_t TypeOfExtension(const std::string& extension) {
    const CExoString text(extension.c_str());
    return g_pExoBase ? g_pExoBase->TypeOfExtension(text) : ExoTypeOfExtension(text);
}

bool SeekTo(TStream& stream, uint64_t offset) {
    return stream.Seek(static_cast<int64_t>(offset), plat::rtl::soBeginning) == static_cast<int64_t>(offset);
}

constexpr size_t kCopyBlock = 1 << 16;

// Copies `count` bytes between the streams' positions through `buffer` (kCopyBlock bytes); false
// on a short transfer.
bool CopyBytes(TStream& from, TStream& to, uint64_t count, uint8_t* buffer) {
    while (count > 0) {
        const int64_t step = static_cast<int64_t>(count < kCopyBlock ? count : kCopyBlock);
        if (from.Read(buffer, step) != step || to.Write(buffer, step) != step) return false;
        count -= static_cast<uint64_t>(step);
    }
    return true;
}

// Reads `size` bytes at `offset` into `out`, or fewer where the stream ends first.
void ReadBlock(TStream& stream, uint64_t offset, uint64_t size, plat::rtl::TMemoryStream& out) {
    out.SetSize(0);
    const int64_t end = stream.Size();
    if (offset >= static_cast<uint64_t>(end) || !SeekTo(stream, offset)) return;
    size = std::min<uint64_t>(size, static_cast<uint64_t>(end) - offset);
    out.SetSize(static_cast<int64_t>(size));
    out.SetSize(stream.Read(out.Memory(), static_cast<int64_t>(size)));
    out.Seek(0, plat::rtl::soBeginning);
}

// The key and resource lists of a module, read whole: one read each instead of a seek per entry.
struct EntryLists {
    EntryLists(TStream& stream, uint64_t keyList, uint64_t resourceList, uint32_t count) {
        ReadBlock(stream, keyList, uint64_t{kModuleKeySize} * count, keys);
        ReadBlock(stream, resourceList, uint64_t{kModuleResourceSize} * count, resources);
    }
    bool Key(uint32_t i, TModuleKey& key) {
        return SeekTo(keys, uint64_t{kModuleKeySize} * i) && key.Read(keys);
    }
    bool Resource(uint32_t i, TModuleResource& resource) {
        return SeekTo(resources, uint64_t{kModuleResourceSize} * i) && resource.Read(resources);
    }
    plat::rtl::TMemoryStream keys;
    plat::rtl::TMemoryStream resources;
};

// The module's resource data read in large blocks: resources lie one after another, so most come
// out of the block already read, without a seek or a read of their own per file. A resource
// larger than a block is copied through a small buffer instead, never held whole.
class DataWindow {
public:
    static constexpr uint64_t kBlock = uint64_t{4} << 20;
    explicit DataWindow(TStream& stream) : stream_(stream) {}
    // The `size` bytes (at most kBlock) at `offset`; false when the stream holds fewer.
    bool Get(uint64_t offset, uint64_t size, const uint8_t*& bytes) {
        if (offset < start_ || offset + size > start_ + static_cast<uint64_t>(block_.Size())) {
            const uint64_t wanted = std::max<uint64_t>(size, kBlock);
            ReadBlock(stream_, offset, wanted, block_);
            start_ = offset;
            if (static_cast<uint64_t>(block_.Size()) < size) return false;
        }
        bytes = static_cast<const uint8_t*>(block_.Memory()) + (offset - start_);
        return true;
    }

private:
    TStream& stream_;
    plat::rtl::TMemoryStream block_;
    uint64_t start_ = 0;
};

}  // namespace

const ModuleResourceType* FindModuleResourceType(uint16_t type) {
    for (const ModuleResourceType& entry : kModuleTypes)
        if (entry.type == type) return &entry;
    return nullptr;
}

namespace {

// A work-directory file as the module file names it: its resource name and type, and whether
// the module file holds it (a known packed type under a name of at most 16 characters; of the
// module information only "module").
struct PackedName {
    std::string base;
    uint16_t type = 0xFFFF;
    bool packed = false;
};

PackedName NameInModule(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    const size_t dot = name.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string() : Trimmed(name.substr(dot + 1));
    PackedName packed;
    packed.base = dot == std::string::npos ? name : name.substr(0, dot);
    packed.type = TypeOfExtension(extension);
    const ModuleResourceType* known = FindModuleResourceType(packed.type);
    packed.packed = !packed.base.empty() && packed.base.size() <= 16 && packed.type != 0xFFFF && known &&
                    known->packed &&
                    (packed.type != kInfoType || CExoString(packed.base.c_str()).CompareNoCase(CExoString("module")));
    return packed;
}

}  // namespace

std::string FirstFreeWorkDirectory(const std::string& base) {
    for (unsigned n = 0;; ++n) {
        const std::string candidate = base + "temp" + std::to_string(n);
        if (!plat::sys::DirectoryExists(candidate)) return candidate;
    }
}

std::vector<CExoString> TModule::ResourcesLeftOut() const {
    std::vector<CExoString> listed, left;
    ListWorkDirFiles(&listed);
    for (const CExoString& file : listed) {
        const PackedName name = NameInModule(TextOf(file));
        if (!name.packed && FindModuleResourceType(name.type)) left.push_back(file);
    }
    return left;
}

bool TModule::WriteHeader(TStream& stream) {
    uint32_t year, day;
    if (LocalBuildDate(year, day)) {
        BuildYear = year;
        BuildDay = day;
    }
    DescriptionStrRef = 0xFFFFFFFFu;
    return WriteHeaderBytes(stream);
}

int TModule::WriteModFile(TStream& stream) {
    try {
        stream.SetSize(0);
        stream.Seek(0, plat::rtl::soBeginning);
    } catch (const std::exception&) {
        return kModuleHeaderNotWritten;
    }
    OffsetToLocalizedString = kModuleHeaderSize;
    OffsetToKeyList = 0;
    OffsetToResourceList = 0;
    LanguageCount = static_cast<uint32_t>(Strings.size());
    if (!WriteHeader(stream)) return kModuleHeaderNotWritten;

    uint64_t stringBytes = 0;
    for (const auto& record : Strings) {
        if (!record->Write(stream)) return kModuleEntriesFailed;
        stringBytes += kModuleStringHeaderSize + record->StringSize;
    }
    if (stringBytes > kMaxOffset - kModuleHeaderSize) return kModuleEntriesFailed;
    LocalizedStringSize = static_cast<uint32_t>(stringBytes);
    OffsetToKeyList = static_cast<uint32_t>(stream.Size());

    // The module file holds only named resources of the types it packs: any other file of the
    // work directory (a conversation's timed backup, a stray file) is left out and reported, not
    // written as an entry without a name.
    std::vector<CExoString> listed, files;
    ListWorkDirFiles(&listed);
    for (const CExoString& file : listed) {
        if (NameInModule(TextOf(file)).packed) files.push_back(file);
        else PostModuleMessage(FormatTlkString(kLeftOutStrRef, TextOf(file)));
    }
    const uint64_t resourceList =
        uint64_t{OffsetToKeyList} + uint64_t{kModuleKeySize + kModuleResourceSize} * files.size();
    if (resourceList + uint64_t{kModuleResourceSize} * files.size() > kMaxOffset) return kModuleEntriesFailed;
    EntryCount = static_cast<uint32_t>(files.size());
    OffsetToResourceList = static_cast<uint32_t>(resourceList);

    if (!WriteEntries(stream, files)) return kModuleEntriesFailed;
    if (!SeekTo(stream, 0) || !WriteHeader(stream)) return kModuleHeaderNotWritten;
    return kModuleOk;
}

bool TModule::WriteEntries(TStream& stream, const std::vector<CExoString>& files) {
    const uint32_t count = static_cast<uint32_t>(files.size());
    uint64_t data = uint64_t{OffsetToResourceList} + uint64_t{kModuleResourceSize} * count;
    // The data goes out front to back and the two lists after it, one write each, rather than a
    // seek and a small write per entry; a skipped entry keeps an empty key and a zero resource.
    plat::rtl::TMemoryStream keys;
    plat::rtl::TMemoryStream resources;
    resources.SetSize(int64_t{kModuleResourceSize} * count);
    const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kCopyBlock]);
    if (!SeekTo(stream, data)) return false;
    ModuleProgress progress(kSavingTitleStrRef, static_cast<int>(count));
    for (uint32_t i = 0; i < count; ++i) {
        progress.SetPosition(static_cast<int>(i));
        const std::string path = TextOf(files[i]);
        const PackedName packed = NameInModule(path);
        const bool skipped = !packed.packed;
        const std::string& base = packed.base;
        const uint16_t type = packed.type;

        TModuleKey key;
        if (!skipped) {
            key.SetResRef(CExoString(base.c_str()));
            key.ResID = i;
            key.ResType = type;
            progress.ShowEntry(CExoString(base.c_str()));
        }
        if (!key.Write(keys)) return false;
        if (skipped) continue;

        // A file another program holds or that cannot be read fails the pass.
        try {
            plat::rtl::TFileStream file(path, plat::rtl::fmOpenRead | plat::rtl::fmShareDenyNone);
            const int64_t size = file.Size();
            if (size < 0 || data + static_cast<uint64_t>(size) > kMaxOffset) return false;
            TModuleResource resource;
            resource.OffsetToResource = static_cast<uint32_t>(data);
            resource.ResourceSize = static_cast<uint32_t>(size);
            if (!SeekTo(resources, uint64_t{kModuleResourceSize} * i) || !resource.Write(resources)) return false;
            if (!CopyBytes(file, stream, static_cast<uint64_t>(size), buffer.get())) {
                PostModuleMessage(FormatTlkString(kCannotOpenStrRef, path));
                return false;
            }
            data += static_cast<uint64_t>(size);
        } catch (const std::exception&) {
            PostModuleMessage(FormatTlkString(kCannotOpenStrRef, path));
            return false;
        }
    }
    return SeekTo(stream, OffsetToKeyList) && stream.Write(keys.Memory(), keys.Size()) == keys.Size() &&
           SeekTo(stream, OffsetToResourceList) &&
           stream.Write(resources.Memory(), resources.Size()) == resources.Size();
}

namespace {

// The entry lists and the place of every resource the extractor takes lie inside the file.
bool LayoutFits(const TModuleFile& header, TStream& stream, int64_t fileSize) {
    const uint64_t size = static_cast<uint64_t>(fileSize);
    const uint32_t count = header.EntryCount;
    if (uint64_t{header.OffsetToKeyList} + uint64_t{kModuleKeySize} * count > size && count > 0) return false;
    EntryLists lists(stream, header.OffsetToKeyList, header.OffsetToResourceList, count);
    for (uint32_t i = 0; i < count; ++i) {
        TModuleKey key;
        if (!lists.Key(i, key)) return false;
        if (key.GetResRef().IsEmpty() || !FindModuleResourceType(key.ResType)) continue;
        const uint64_t entry = uint64_t{header.OffsetToResourceList} + uint64_t{kModuleResourceSize} * i;
        TModuleResource resource;
        if (entry + kModuleResourceSize > size || !lists.Resource(i, resource)) return false;
        if (uint64_t{resource.OffsetToResource} + resource.ResourceSize > size) return false;
    }
    return true;
}

// Reads the header from the stream's start and checks its type, its version and its layout:
// kModuleOk, kModuleNotAModule or kModuleTooNew.
int ReadCheckedHeader(TModuleFile& header, TStream& stream, int64_t& fileSize) {
    int64_t headerBytes = 0;
    try {
        fileSize = stream.Size();
        headerBytes = header.ReadHeader(stream);
    } catch (const std::exception&) {
        return kModuleNotAModule;
    }
    // An empty file reads as an empty module; a cut header is no module.
    if (headerBytes != 0 && headerBytes != kModuleHeaderSize) return kModuleNotAModule;
    const std::string version = header.GetVersion();
    if (header.GetFileType() != "MOD " || version[0] != 'V' || !std::isdigit(static_cast<unsigned char>(version[1])) ||
        version[2] != '.' || !std::isdigit(static_cast<unsigned char>(version[3])))
        return kModuleNotAModule;
    const int major = version[1] - '0', minor = version[3] - '0';
    if (major > 1 || (major == 1 && minor > 0)) return kModuleTooNew;
    try {
        if (!LayoutFits(header, stream, fileSize)) return kModuleNotAModule;
    } catch (const std::exception&) {
        return kModuleNotAModule;
    }
    return kModuleOk;
}

}  // namespace

int CheckModuleFile(TStream& stream) {
    TModuleFile header;
    int64_t fileSize = 0;
    int result = kModuleNotAModule;
    try {
        result = ReadCheckedHeader(header, stream, fileSize);
        if (result == kModuleOk) {
            // Unpacked, a module without its information would open as nothing.
            result = kModuleNoInfo;
            EntryLists lists(stream, header.OffsetToKeyList, header.OffsetToResourceList, header.EntryCount);
            for (uint32_t i = 0; i < header.EntryCount && result != kModuleOk; ++i) {
                TModuleKey key;
                if (lists.Key(i, key) && key.ResType == kInfoType &&
                    key.GetResRef().CompareNoCase(CExoString("module")))
                    result = kModuleOk;
            }
        }
        SeekTo(stream, 0);
    } catch (const std::exception&) {
        result = kModuleNotAModule;
    }
    return result;
}

int TModule::ReadModFile() {
    if (!Stream) return kModuleNotAModule;
    int64_t fileSize = 0;
    const int checked = ReadCheckedHeader(*this, *Stream, fileSize);
    if (checked != kModuleOk) return checked;

    try {
        std::vector<std::unique_ptr<TModuleString>> strings;
        uint64_t position = OffsetToLocalizedString;
        for (uint32_t i = 0; i < LanguageCount; ++i) {
            if (position + kModuleStringHeaderSize > static_cast<uint64_t>(fileSize) || !SeekTo(*Stream, position))
                return kModuleNotAModule;
            auto record = std::make_unique<TModuleString>();
            if (!record->Read(*Stream, static_cast<uint64_t>(fileSize) - position - kModuleStringHeaderSize))
                return kModuleNotAModule;
            position += kModuleStringHeaderSize + record->StringSize;
            strings.push_back(std::move(record));
        }
        const uint32_t count = LanguageCount;
        Strings.clear();
        for (uint32_t i = 0; i < count; ++i) SetString(i, strings[i].release());
    } catch (const std::exception&) {
        return kModuleNotAModule;
    }
    return ExtractResources();
}

int TModule::ExtractResources() {
    std::string base;
    if (g_pExoBase && g_pExoBase->Aliases) base = TextOf(g_pExoBase->Aliases->GetAliasPath(CExoString("MODULES")));
    if (base.size() >= 2 && base[0] == '.' && base[1] == '\\') base = plat::sys::GetCurrentDirectory() + base.substr(1);
    const std::string work = FirstFreeWorkDirectory(base);
    WorkDirectory = CExoString(work.c_str());
    if (!plat::sys::CreateDirectory(work)) return kModuleNoWorkDirectory;

    ModuleProgress progress(kLoadingTitleStrRef, static_cast<int>(EntryCount));
    std::unique_ptr<uint8_t[]> buffer;  // for resources larger than a block
    // The folder was made empty just now, so a file name not met before in this unpack is made as
    // it stands, with no search of the folder for the same name in another case: without a change
    // watch that search reads the whole folder again after every file made. A name met again in
    // another case goes through the usual open, which finds the earlier file and writes over it.
    std::unordered_set<std::string> made;  // upper-cased file names
    bool failed = false;
    try {
        EntryLists lists(*Stream, OffsetToKeyList, OffsetToResourceList, EntryCount);
        DataWindow data(*Stream);
        for (uint32_t i = 0; i < EntryCount && !failed; ++i) {
            progress.SetPosition(static_cast<int>(i));
            TModuleKey key;
            if (!lists.Key(i, key)) {
                failed = true;
                break;
            }
            const CExoString name = key.GetResRef();
            if (name.IsEmpty()) continue;
            progress.ShowEntry(name);
            const ModuleResourceType* known = FindModuleResourceType(key.ResType);
            if (!known) continue;
            CExoString path;
            if (!ResourceFilePath(WorkDirectory, name, CExoString(known->extension), path)) {
                PostModuleMessage(FormatTlkString(kCannotWriteStrRef, name));
                continue;
            }
            TModuleResource resource;
            if (!lists.Resource(i, resource)) {
                failed = true;
                break;
            }
            const bool firstOfName = made.insert(TextOf(path.UpperCase())).second;
            if (resource.ResourceSize > DataWindow::kBlock) {
                if (!SeekTo(*Stream, resource.OffsetToResource)) {
                    failed = true;
                    break;
                }
                if (!buffer) buffer.reset(new uint8_t[kCopyBlock]);
                plat::rtl::TFileStream file(TextOf(path), plat::rtl::fmCreate | plat::rtl::fmShareExclusive);
                if (!CopyBytes(*Stream, file, resource.ResourceSize, buffer.get())) failed = true;
                continue;
            }
            const uint8_t* bytes = nullptr;
            if (!data.Get(resource.OffsetToResource, resource.ResourceSize, bytes)) {
                failed = true;
                break;
            }
            // One write per file, past any buffer.
            auto file = firstOfName ? plat::sys::File::CreateAsSpelled(TextOf(path), plat::sys::Share::Exclusive)
                                    : plat::sys::File::Open(TextOf(path), "wb", plat::sys::Share::Exclusive);
            const plat::sys::WritePiece piece{bytes, resource.ResourceSize};
            if (!file || file->WriteGathered(&piece, 1) != resource.ResourceSize || file->Close() != 0)
                failed = true;
        }
    } catch (const std::exception&) {
        failed = true;
    }
    return failed ? kModuleExtractFailed : kModuleOk;
}
