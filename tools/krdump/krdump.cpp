// krdump: prints a GFF tree, a 2DA table or cell, a talk-table entry, or the members of a module,
// erf or hak (and extracts one), read through the base library the way the editor reads them (the
// file's folder is a resource folder under an alias; an encapsulated file a source of its own).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exobase/c2da.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exokeytable.h"
#include "exobase/exopackedfile.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "exobase/tlktable.h"
#include "plat/sys/paths.h"

namespace {

// Prefix of the resource paths built in this tool: Session::Open maps the alias to the file's
// folder, and "KRDUMP:" plus a bare name then reaches a file in it. The alias has to be registered
// before any such path is used.
constexpr const char* kAlias = "KRDUMP";
// Bounds the recursion of GffPrinter::PrintStruct by the number of structs on the current path.
// With 1000 already open, the next nested one is reported and not entered.
constexpr size_t kMaxWalkDepth = 1000;
// Serves both as the size of the stack buffer in PrintField and as the limit handed to GetData, so
// the two cannot drift apart.
constexpr uint32_t kBinaryBytesShown = 16;

// Returns 2 so callers can write "return Usage()". A file or member that cannot be read gives 1
// instead.
int Usage() {
  std::fprintf(stderr,
               "usage: krdump gff FILE\n"
               "       krdump 2da FILE [ROW [COLUMN]]\n"
               "       krdump tlk FILE STRREF [--gender N]\n"
               "       krdump erf FILE [MEMBER [OUT]]   (a .mod, .erf or .hak: its members, or one extracted)\n");
  return 2;
}

// Printable form of stored text: control and non-ASCII bytes as \xNN.
std::string Escaped(const char* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    // Without the unsigned conversion a byte such as 0xE9 would be negative where char is signed,
    // and would reach the %02X below as FFFFFFE9.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The backslash is escaped too, as \x5C, so a \x in the output can be told from the same
    // characters in the stored text.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      // An escape takes four characters and a terminator, so eight bytes suffice.
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    }
  }
  return out;
}

std::string Escaped(const CExoString& text) { return Escaped(text.Text(), static_cast<size_t>(text.GetLength())); }

// The field type number indexes the table directly, so the order of the names matters: 0 is BYTE,
// 13 binary, 15 list. Numbers from 16 up, which a damaged file may hold, give "unknown".
const char* TypeName(uint32_t type) {
  static const char* const kNames[] = {"BYTE",  "CHAR",   "WORD",       "SHORT",      "DWORD",         "INT",
                                       "DWORD64", "INT64", "FLOAT",      "DOUBLE",     "CExoString",    "ResRef",
                                       "CExoLocString", "binary", "struct", "list"};
  return type < 16 ? kNames[type] : "unknown";
}

// The resource system set up over one folder: base services, a resource manager and the folder
// registered under an alias as a folder source.
class Session {
 public:
  // With `encapsulated` the file itself is the one source (a module, erf or hak), not its folder.
  bool Open(const std::string& hostFile, bool encapsulated = false) {
    // Splits the path by hand: "data/foo.2da" gives folder "data/", name "foo" and extension
    // "2da". Without a slash the folder is ".".
    const size_t slash = hostFile.find_last_of('/');
    const std::string hostFolder = slash == std::string::npos ? "." : hostFile.substr(0, slash + 1);
    const std::string fileName = slash == std::string::npos ? hostFile : hostFile.substr(slash + 1);
    // The last dot separates the extension, so "a.b.gff" has the name "a.b". A name like ".gff"
    // leaves an empty name, which the next check refuses.
    const size_t dot = fileName.find_last_of('.');
    m_name = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    m_extension = dot == std::string::npos ? "" : fileName.substr(dot + 1);
    if (m_name.empty() || m_name.size() > 16) {
      std::fprintf(stderr, "krdump: resource names have 1 to 16 characters: \"%s\" has %zu\n", m_name.c_str(),
                   m_name.size());
      return false;
    }
    const std::string folder = plat::sys::NormalizePath(plat::sys::FromHost(hostFolder));
    if (folder.empty()) {
      std::fprintf(stderr, "krdump: cannot use the folder of %s\n", hostFile.c_str());
      return false;
    }
    // Order matters here: the base services exist and g_pExoBase points at them before the
    // resource manager is built, and the alias is added before the folder is listed through it.
    m_base = std::make_unique<CExoBase>(CExoString(folder.c_str()));
    g_pExoBase = m_base.get();
    m_resMan = std::make_unique<CExoResMan>();
    m_base->Aliases->AddAlias(CExoString(kAlias), CExoString(folder.c_str()));
    m_type = ExoTypeOfExtension(CExoString(m_extension.c_str()));
    // The folder stays unlisted in this mode, so loose files beside the archive are not a source.
    // The caller has to go on to AddEncapsulated, which adds the archive itself.
    if (encapsulated) return true;
    if (!m_resMan->AddResourceDirectory(CExoString((std::string(kAlias) + ":").c_str()))) {
      std::fprintf(stderr, "krdump: cannot list the folder of %s\n", hostFile.c_str());
      return false;
    }
    return true;
  }

  // The file as an encapsulated source: its key table, or null (saying why).
  CExoKeyTable* AddEncapsulated() {
    const std::string file = m_name + "." + m_extension;
    // The path carries no extension ("KRDUMP:foo"), so this call alone does not say which kind of
    // file gets opened. The check against m_type below settles that.
    if (!m_resMan->AddEncapsulatedResourceFile(CExoString((std::string(kAlias) + ":" + m_name).c_str()))) {
      std::fprintf(stderr, "krdump: %s cannot be read as a module, erf or hak (or it has no members)\n", file.c_str());
      return nullptr;
    }
    CExoLinkedList<CExoKeyTable>* sources = m_resMan->GetSourceList(kResSourceEncapsulated);
    CExoKeyTable* table = sources ? sources->GetHead() : nullptr;
    // The source takes the first file of the name by kind (module before erf before hak): one
    // of another extension beside it would be read in its place.
    const auto* reader = table && table->m_nArchiveCount == 1
                             ? dynamic_cast<const CExoEncapsulatedFile*>(table->m_pArchives[0])
                             : nullptr;
    // Example: with foo.mod and foo.erf side by side, asking for foo.erf opens the module, whose
    // type differs from m_type, and the call fails instead of listing the wrong file. Passing this
    // test also guarantees that the table has one archive and that it is a CExoEncapsulatedFile,
    // which DumpErf relies on for its static_cast.
    if (reader == nullptr || CExoEncapsulatedFile::TypeOfKind(reader->m_nKind) != m_type) {
      std::fprintf(stderr, "krdump: %s is not what its folder holds first under the name %s\n", file.c_str(),
                   m_name.c_str());
      return nullptr;
    }
    // The table remains in the resource manager's source list. Callers borrow it and must not
    // delete it.
    return table;
  }

  CExoResMan& ResMan() { return *m_resMan; }

  // Undoes Open in reverse: the resource manager goes while the base services and g_pExoBase are
  // still valid, and the global is cleared last. Both resets do nothing if Open failed before
  // creating the objects.
  ~Session() {
    m_resMan.reset();
    m_base.reset();
    g_pExoBase = nullptr;
  }

  const std::string& Name() const { return m_name; }
  const std::string& Extension() const { return m_extension; }
  uint16_t Type() const { return m_type; }

 private:
  std::unique_ptr<CExoBase> m_base;
  std::unique_ptr<CExoResMan> m_resMan;
  std::string m_name;
  std::string m_extension;
  uint16_t m_type = 0xFFFF;
};

// Walks the tree by mutual recursion: PrintStruct prints a struct's header and hands each field to
// PrintField, which calls PrintStruct again for structs and list elements. m_path is the state
// they share.
class GffPrinter {
 public:
  explicit GffPrinter(CResGFF& gff) : m_gff(gff) {}

  void PrintStruct(CResStruct handle, int indent) {
    const std::string pad(static_cast<size_t>(indent) * 2, ' ');
    // Compares with the structs still open above this one, not with every struct printed so far.
    // With 0, 3, 5 on the path, a reference back to 3 stops here, while a struct reached twice
    // through separate branches is printed both times.
    for (uint32_t onPath : m_path) {
      if (onPath == handle.m_nStructIndex) {
        std::printf("%s(struct %u repeats on its path: not followed)\n", pad.c_str(), handle.m_nStructIndex);
        return;
      }
    }
    if (m_path.size() >= kMaxWalkDepth) {
      std::printf("%s(nesting deeper than %zu: not followed)\n", pad.c_str(), kMaxWalkDepth);
      return;
    }
    const uint32_t fieldCount = m_gff.GetFieldCount(&handle);
    // This value marks a struct that cannot be found. It must be caught before the loop, which
    // would otherwise take it as a count of over four billion fields.
    if (fieldCount == 0xFFFFFFFF) {
      std::printf("%s(struct %u does not exist)\n", pad.c_str(), handle.m_nStructIndex);
      return;
    }
    std::printf("%sstruct %u id %u, %u fields\n", pad.c_str(), handle.m_nStructIndex, m_gff.GetStructID(&handle),
                fieldCount);
    // Pushed after the early returns, so each push meets the one pop at the end. The loop leaves
    // by break, not return, to keep that pairing.
    m_path.push_back(handle.m_nStructIndex);
    for (uint32_t n = 0; n < fieldCount; ++n) {
      const char* label = m_gff.GetFieldLabel(&handle, n);
      if (!label) {
        std::printf("%s  (field %u cannot be read; the rest is skipped)\n", pad.c_str(), n);
        break;
      }
      // A copy is taken because PrintField may recurse and call GetFieldLabel again, and the label
      // should not depend on the pointer from this call staying valid.
      const std::string labelText = label;
      PrintField(handle, labelText, m_gff.GetFieldType(&handle, nullptr, n), indent + 1);
    }
    m_path.pop_back();
  }

 private:
  // Prints the start of the line without a newline, and the cases complete it. Simple values break
  // out to the shared line ending after the switch, with `found` saying whether the value was
  // read. Structs, lists and types without a case end their own lines and return.
  void PrintField(CResStruct handle, const std::string& label, uint32_t type, int indent) {
    const std::string pad(static_cast<size_t>(indent) * 2, ' ');
    const char* l = label.c_str();
    std::printf("%s%s (%s): ", pad.c_str(), Escaped(l, label.size()).c_str(), TypeName(type));
    bool found = false;
    switch (type) {
      case CResGFF::FIELD_BYTE: std::printf("%u", m_gff.GetByte(&handle, l, found)); break;
      case CResGFF::FIELD_WORD: std::printf("%u", m_gff.GetWord(&handle, l, found)); break;
      case CResGFF::FIELD_SHORT: std::printf("%d", m_gff.GetShort(&handle, l, found)); break;
      case CResGFF::FIELD_DWORD: std::printf("%u", m_gff.GetDword(&handle, l, found)); break;
      case CResGFF::FIELD_INT: std::printf("%d", m_gff.GetInt(&handle, l, found)); break;
      case CResGFF::FIELD_FLOAT: std::printf("%g", static_cast<double>(m_gff.GetFloat(&handle, l, found))); break;
      case CResGFF::FIELD_CEXOSTRING:
        std::printf("\"%s\"", Escaped(m_gff.GetString(&handle, l, found)).c_str());
        break;
      case CResGFF::FIELD_RESREF: {
        const CResRef value = m_gff.GetResRef(&handle, l, found);
        std::printf("\"%s\"", Escaped(CExoString(value)).c_str());
        break;
      }
      // Each string begins with its own newline, so the last one is left open for the shared
      // ending to close. A missing value breaks out before anything is printed.
      case CResGFF::FIELD_CEXOLOCSTRING: {
        const CExoLocString value = m_gff.GetLocString(&handle, l, found);
        if (!found) break;
        std::printf("StrRef %u, %d strings", value.StrRef, value.GetStringCount());
        for (int32_t i = 0; i < value.GetStringCount(); ++i) {
          int32_t language = 0;
          uint8_t gender = 0;
          CExoString text;
          value.GetStringByIndex(i, language, text, gender);
          std::printf("\n%s  language %d gender %u: \"%s\"", pad.c_str(), language, gender, Escaped(text).c_str());
        }
        break;
      }
      // The full length is read first, then at most 16 bytes. A field of 20 bytes prints "20
      // bytes", sixteen hex values and " ..."; one of 5 prints five values, since the loop also
      // stops at `length` and leaves the zero fill of the buffer out.
      case CResGFF::FIELD_BINARY: {
        const uint32_t length = m_gff.GetDataLength(&handle, l, found);
        if (!found) break;
        uint8_t bytes[kBinaryBytesShown] = {};
        m_gff.GetData(&handle, bytes, kBinaryBytesShown, l, found, nullptr);
        std::printf("%u bytes", length);
        for (uint32_t i = 0; i < length && i < kBinaryBytesShown; ++i) std::printf(" %02X", bytes[i]);
        if (length > kBinaryBytesShown) std::printf(" ...");
        break;
      }
      // The newline closes the label's line before the child prints its header one level deeper.
      // The return skips the shared ending, which would add a blank line.
      case CResGFF::FIELD_STRUCT: {
        CResStruct child;
        found = m_gff.GetStruct(&child, &handle, l);
        if (!found) break;
        std::printf("\n");
        PrintStruct(child, indent + 1);
        return;
      }
      case CResGFF::FIELD_LIST: {
        CResList list;
        found = m_gff.GetList(&list, &handle, l);
        if (!found) break;
        const uint32_t count = m_gff.GetListCount(&list);
        std::printf("%u elements\n", count);
        for (uint32_t i = 0; i < count; ++i) {
          CResStruct element;
          // An unreadable element is noted and the walk goes on with the next index, unlike an
          // unreadable field label, which ends its struct.
          if (!m_gff.GetListElement(&element, &list, i)) {
            std::printf("%s  (element %u cannot be read)\n", pad.c_str(), i);
            continue;
          }
          PrintStruct(element, indent + 1);
        }
        return;
      }
      // Reached by CHAR, DWORD64, INT64 and DOUBLE, which have names in TypeName but no case here,
      // and by unknown type numbers.
      default:
        std::printf("(no accessor)\n");
        return;
    }
    std::printf(found ? "\n" : "(value cannot be read)\n");
  }

  CResGFF& m_gff;
  // Indices of the structs being printed, outermost first. Its size is the nesting depth.
  std::vector<uint32_t> m_path;
};

// Asks the archive reader for the resource type of each kind it knows, so the tool keeps no list
// of extensions of its own.
bool IsEncapsulatedType(uint16_t type) {
  for (uint8_t kind : {CExoEncapsulatedFile::kKindModule, CExoEncapsulatedFile::kKindSavedGame,
                       CExoEncapsulatedFile::kKindErf, CExoEncapsulatedFile::kKindHak,
                       CExoEncapsulatedFile::kKindStandaloneModule})
    if (CExoEncapsulatedFile::TypeOfKind(kind) == type) return true;
  return false;
}

// Archive types are turned away before a CResGFF is created, with a hint to the erf command.
// IsLoaded then has to succeed before any accessor is called.
int DumpGff(const Session& session) {
  if (IsEncapsulatedType(session.Type())) {
    std::fprintf(stderr, "krdump: %s.%s holds other files, not a GFF tree: krdump erf lists them\n",
                 session.Name().c_str(), session.Extension().c_str());
    return 1;
  }
  CResGFF gff(session.Type(), "    ", CResRef(session.Name().c_str()));
  if (!gff.IsLoaded()) {
    std::fprintf(stderr, "krdump: %s.%s cannot be read as a GFF file\n", session.Name().c_str(),
                 session.Extension().c_str());
    return 1;
  }
  std::printf("GFF %s.%s (type %u)\n", session.Name().c_str(), session.Extension().c_str(), session.Type());
  CResStruct top;
  gff.GetTopLevelStruct(&top);
  GffPrinter(gff).PrintStruct(top, 0);
  return 0;
}

// Base 0 accepts decimal, hex and octal: "16", "0x10" and "020" all give 16. The whole text must
// be a number, so "" and "12a" fail, though `value` is written even then. Input too large for long
// long is clamped to its limits, which the callers' range checks reject.
bool ParseNumber(const char* text, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 0);
  return end && end != text && *end == '\0';
}

// `argc` and `argv` hold just what follows FILE: no argument prints the whole table, one prints a
// row, two print a cell. The table is requested by name alone; the extension appears only in the
// error message.
int Dump2da(const Session& session, int argc, char** argv) {
  C2DA table{CResRef(session.Name().c_str())};
  if (!table.Load()) {
    std::fprintf(stderr, "krdump: %s.%s cannot be read as a 2DA table\n", session.Name().c_str(),
                 session.Extension().c_str());
    return 1;
  }
  if (argc == 0) {
    std::printf("2DA %s: %d columns, %d rows, default \"%s\"\n", session.Name().c_str(), table.m_nNumColumns,
                table.m_nNumRows, Escaped(table.m_sDefaultValue).c_str());
    std::printf("columns:");
    for (int c = 0; c < table.m_nNumColumns; ++c) std::printf(" %s", Escaped(table.m_pColumnNames[c]).c_str());
    std::printf("\n");
    for (int r = 0; r < table.m_nNumRows; ++r) {
      std::printf("%d [%s]:", r, Escaped(table.m_pRowLabels[r]).c_str());
      for (int c = 0; c < table.m_nNumColumns; ++c) {
        CExoString cell;
        // In the full listing a cell for which GetString returns false is shown as ****, which
        // keeps it apart from a quoted text. The row and cell modes print the text and the result
        // side by side instead.
        const bool filled = table.GetString(r, c, cell);
        std::printf(" %s", filled ? ("\"" + Escaped(cell) + "\"").c_str() : "****");
      }
      std::printf("\n");
    }
    return 0;
  }
  long long row;
  // The limits make the later casts to int lossless. Negative rows pass: the row mode reports them
  // as outside the table, and the cell mode hands them to GetString to show its answer.
  if (!ParseNumber(argv[0], row) || row < -0x7FFFFFFFLL || row > 0x7FFFFFFFLL) return Usage();
  if (argc == 1) {
    if (row < 0 || row >= table.m_nNumRows) {
      std::printf("row %lld is outside the table (%d rows)\n", row, table.m_nNumRows);
      return 1;
    }
    for (int c = 0; c < table.m_nNumColumns; ++c) {
      CExoString cell;
      const bool found = table.GetString(static_cast<int>(row), c, cell);
      std::printf("%s: \"%s\" (found: %s)\n", Escaped(table.m_pColumnNames[c]).c_str(), Escaped(cell).c_str(),
                  found ? "true" : "false");
    }
    return 0;
  }
  CExoString cell;
  long long column;
  bool found;
  // A number is tried first and a column name second, so "2" and "0x2" mean index 2, and a column
  // whose name is itself such a number is reached by index. Numbers outside the int range are
  // looked up as names.
  if (ParseNumber(argv[1], column) && column >= -0x7FFFFFFFLL && column <= 0x7FFFFFFFLL)
    found = table.GetString(static_cast<int>(row), static_cast<int>(column), cell);
  else
    found = table.GetString(static_cast<int>(row), CExoString(argv[1]), cell);
  // A cell that is not found still ends with status 0; the printed flag carries the answer.
  std::printf("\"%s\" (found: %s)\n", Escaped(cell).c_str(), found ? "true" : "false");
  return 0;
}

int DumpTlk(const Session& session, int argc, char** argv) {
  if (argc < 1) return Usage();
  long long strRef;
  // The upper limit is the largest uint32_t, so the cast at Fetch keeps the value.
  if (!ParseNumber(argv[0], strRef) || strRef < 0 || strRef > 0xFFFFFFFFLL) return Usage();
  long long gender = 0;
  for (int i = 1; i < argc; ++i) {
    // ParseNumber writes straight into `gender`; a bad value does no harm because the function
    // then leaves through Usage. If the option is repeated, the last one counts.
    if (std::strcmp(argv[i], "--gender") == 0 && i + 1 < argc && ParseNumber(argv[i + 1], gender) && gender >= 0 &&
        gender <= 255) {
      ++i;
    } else {
      return Usage();
    }
  }
  CTlkTable table;
  if (!table.OpenFile(CExoString((std::string(kAlias) + ":" + session.Name()).c_str()))) {
    std::fprintf(stderr, "krdump: %s.%s cannot be opened as a talk table\n", session.Name().c_str(),
                 session.Extension().c_str());
    return 1;
  }
  // Fetch takes no gender argument, so the choice must be set on the table before the call.
  table.CurrentGender = static_cast<uint8_t>(gender);
  TlkString_st result;
  // The result's fields are printed even when Fetch returns false, and the exit status then
  // becomes 1.
  const bool fetched = table.Fetch(static_cast<uint32_t>(strRef), result);
  std::printf("StrRef %lld, language %u, gender %lld\n", strRef, table.GetLanguageID(), gender);
  std::printf("text: \"%s\"\n", Escaped(result.Text).c_str());
  std::printf("sound: \"%s\"\n", Escaped(CExoString(result.SoundResRef)).c_str());
  std::printf("sound length: %g\n", static_cast<double>(result.SoundLength));
  std::printf("result: %s\n", fetched ? "true" : "false");
  return fetched ? 0 : 1;
}

// One entry of an archive. `entry` is the position within the file: it is the sort key and also
// what GetResourceSize takes, so it must stay with the name when the list is reordered.
struct Member {
  uint32_t entry;
  std::string name;
  uint16_t type;
};

// The members in the order the file stores them.
std::vector<Member> MembersOf(const CExoKeyTable& table) {
  std::vector<Member> members;
  // The key table is an array of buckets, not a packed list: unused ones have an empty name and
  // are skipped. Bucket order says nothing about file order, hence the sort by entry below.
  for (uint32_t i = 0; i < table.m_nBucketCount; ++i) {
    const CKeyTableEntry& key = table.m_pEntries[i];
    if (key.m_cResRef.IsEmpty()) continue;
    members.push_back({key.m_cLocation.entry, std::string(CExoString(key.m_cResRef).Text()), key.m_nType});
  }
  std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.entry < b.entry; });
  return members;
}

// A type without a known extension is written as its number, for example "foo.4000". The listing
// and ExtractMember both use this form, so a name can be typed back as it was listed.
std::string FileNameOf(const Member& member) {
  const CExoString& extension = ExoExtensionOfType(member.type);
  return member.name + "." + (extension.IsEmpty() ? std::to_string(member.type) : std::string(extension.Text()));
}

// The member named NAME.EXT (any case) written to `out`.
int ExtractMember(Session& session, const std::vector<Member>& members, const std::string& wanted,
                  const std::string& out) {
  // Takes the first match in file order if several members share a name and type.
  const auto found = std::find_if(members.begin(), members.end(), [&](const Member& member) {
    return CExoString(FileNameOf(member).c_str()).CompareNoCase(CExoString(wanted.c_str()));
  });
  const std::string file = session.Name() + "." + session.Extension();
  if (found == members.end()) {
    std::fprintf(stderr, "krdump: %s has no member %s\n", file.c_str(), wanted.c_str());
    return 1;
  }
  CRes res;
  const void* data = session.ResMan().DemandCopy(&res, CResRef(found->name.c_str()), found->type);
  // A null pointer alone is not an error: an empty member has size 0, passes this test and yields
  // an empty output file.
  if (data == nullptr && res.GetSize() != 0) {
    std::fprintf(stderr, "krdump: the member %s of %s cannot be read\n", wanted.c_str(), file.c_str());
    return 1;
  }
  // Opened after the member has been read, so a failed read leaves an existing file untouched.
  std::FILE* output = std::fopen(out.c_str(), "wb");
  const bool written = output != nullptr &&
                       std::fwrite(data, 1, res.GetSize(), output) == res.GetSize();
  // Buffered bytes may reach the disk only at fclose, so a failed close counts as a failed write.
  if (output != nullptr && std::fclose(output) != 0) return 1;
  if (!written) {
    std::fprintf(stderr, "krdump: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %u bytes to %s\n", FileNameOf(*found).c_str(), res.GetSize(), out.c_str());
  return 0;
}

int DumpErf(Session& session, int argc, char** argv) {
  if (argc > 2) return Usage();
  const CExoKeyTable* table = session.AddEncapsulated();
  if (table == nullptr) return 1;
  const std::vector<Member> members = MembersOf(*table);
  // Without OUT the member is written under the name as typed, relative to the current folder.
  if (argc >= 1) return ExtractMember(session, members, argv[0], argc == 2 ? argv[1] : argv[0]);
  // The static_cast is valid because AddEncapsulated has already checked this archive with a
  // dynamic_cast.
  const auto* reader = static_cast<const CExoEncapsulatedFile*>(table->m_pArchives[0]);
  std::printf("%s.%s, members: %zu\n", session.Name().c_str(), session.Extension().c_str(), members.size());
  for (const Member& member : members)
    std::printf("%-22s type %5u  %u bytes\n", FileNameOf(member).c_str(), member.type,
                reader->GetResourceSize(member.entry));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string kind = argv[1];
  // An unknown command is refused before the session sets up any services.
  if (kind != "gff" && kind != "2da" && kind != "tlk" && kind != "erf") return Usage();
  Session session;
  if (!session.Open(argv[2], kind == "erf")) return 2;
  // Three arguments are taken by the program, the command and FILE. For "krdump 2da foo.2da 3 1",
  // argc is 5 and Dump2da gets the two arguments "3" and "1".
  if (kind == "erf") return DumpErf(session, argc - 3, argv + 3);
  if (kind == "gff") return argc == 3 ? DumpGff(session) : Usage();
  if (kind == "2da") return argc <= 5 ? Dump2da(session, argc - 3, argv + 3) : Usage();
  return DumpTlk(session, argc - 3, argv + 3);
}
