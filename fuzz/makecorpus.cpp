// Writes the seed corpus of every fuzz target: files made by the project's own writers and the
// resources of the sample game, one folder per target below the output folder.
//
//   fuzz_makecorpus SAMPLE_BUILD_FOLDER OUTPUT_FOLDER
//
// SAMPLE_BUILD_FOLDER is the build folder holding samplegame/ and sampleuser/.
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "exobase/resgff.h"
#include "fuzzsupport.h"
#include "plat/sys/paths.h"
#include "support/archivewriter.h"
#include "support/mediabuilders.h"
#include "support/mp3frames.h"
#include "support/scriptworkspace.h"
#include "support/soundbuilders.h"
#include "support/tilesettext.h"
#include "support/tlkwriter.h"
#include "veyra/model/compiledmodel.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/resourcestream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The limit is inclusive: a sample resource of exactly 262144 bytes is still taken, one byte more
// is not. The item wizard's tables, the image of a character file and the made seeds are written
// without being held against it separately.
constexpr size_t kLargestSampleSeed = 256 * 1024;
// Limits how many sample resources a target gets through the counters in SeedSampleResources. Made
// seeds do not count towards it.
constexpr int kSamplesPerTarget = 24;

// Root of the corpus. It has to be set before the first call of Seed or GffBytes, since both build
// their paths from it.
std::string g_output;
// Counts calls of Seed that succeeded, so writing the same target and name twice would count two
// although one file remains.
int g_written = 0;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes BytesOfText(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Creates the target's folder on demand, which also creates the output folder itself on the first
// call. An existing file of the same name is replaced, so names must differ within a target. A
// write error seen here ends the program with status 1 rather than leaving a gap in the corpus
// unnoticed.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  const std::filesystem::path folder = std::filesystem::path(g_output) / target;
  std::filesystem::create_directories(folder);
  std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    std::fprintf(stderr, "fuzz_makecorpus: cannot write %s/%s\n", target.c_str(), name.c_str());
    std::exit(1);
  }
  ++g_written;
}

void Seed(const std::string& target, const std::string& name, const Bytes& bytes) { Seed(target, name, Text(bytes)); }

// Reads in binary, so line ends and NUL bytes arrive unchanged. A file that cannot be opened gives
// an empty string, which the callers reading optional sample files take as "not there" and skip.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// ---- Resources of the sample game -------------------------------------------------------------

struct SampleResource {
  std::string name;
  uint16_t type;
  Bytes bytes;
};

// The list also holds 2029, 2030 and 2056, which SeedSampleResources sends to targets of their
// own. For those types this answer matters only for the spell walk seeds.
bool IsGffType(uint16_t type) {
  static const uint16_t kTypes[] = {2012, 2014, 2015, 2023, 2025, 2027, 2029, 2030, 2032, 2035,
                                    2037, 2038, 2040, 2042, 2044, 2046, 2047, 2051, 2055, 2056, 2058};
  for (uint16_t known : kTypes)
    if (type == known) return true;
  return false;
}

// Every resource of the sample's key file and override folder, read through the resource system.
std::vector<SampleResource> SampleResources(const std::string& buildFolder) {
  std::vector<SampleResource> resources;
  // The base object is built and published through its global before the resource manager is
  // constructed, and the two are taken down in the opposite order at the end. Keep that order, as
  // the manager works beside the global base object for its whole life.
  auto base = std::make_unique<CExoBase>(CExoString(plat::sys::FromHost(buildFolder + "/sampleuser").c_str()));
  g_pExoBase = base.get();
  auto resman = std::make_unique<CExoResMan>();
  g_pExoResMan = resman.get();
  // The two open calls below name their locations through these aliases, so the aliases must be
  // registered first.
  base->Aliases->AddAlias("HD0INSTALL", plat::sys::FromHost(buildFolder + "/samplegame").c_str());
  base->Aliases->AddAlias("SAMPLEOVR", plat::sys::FromHost(buildFolder + "/samplegame/ovr").c_str());
  // Both sources are required. Without them the run would still produce the made seeds but
  // silently lose the sampled ones, so it stops instead.
  if (!resman->AddKeyTable("HD0INSTALL:data\\krv_base") || !resman->AddResourceDirectory("SAMPLEOVR:")) {
    std::fprintf(stderr, "fuzz_makecorpus: cannot open the sample game below %s\n", buildFolder.c_str());
    std::exit(1);
  }
  // The resource system is asked type by type, so the result is ordered by ascending type and then
  // by the order of each name list. That order decides which resources the per-target limits let
  // through later. The counter is wider than the 16-bit type and is narrowed at each call; types
  // from 10000 up are not visited.
  for (uint32_t type = 0; type < 10000; ++type) {
    CExoStringList* names = resman->GetResOfType(static_cast<uint16_t>(type));
    // A type without resources may give a null list. The loop condition covers that, and the
    // delete after the loop does nothing for null.
    for (int32_t i = 0; names != nullptr && i < names->GetCount(); ++i) {
      const CResRef name(names->GetString(i)->Text());
      CRes* res = resman->GetResObject(name, static_cast<uint16_t>(type));
      // When the manager holds no object for this name and type, a plain CRes is registered for
      // the pair, so that the bytes can be demanded through it whatever the type is.
      if (res == nullptr) {
        res = new CRes();
        resman->SetResObject(name, static_cast<uint16_t>(type), res);
      }
      if (const auto* data = static_cast<const uint8_t*>(res->Demand())) {
        // The bytes are copied while the resource is still demanded, so the vector does not depend
        // on the resource's memory after Release. If Demand gives null the resource is left out,
        // but its object is still handed back below.
        resources.push_back({names->GetString(i)->Text(), static_cast<uint16_t>(type),
                             Bytes(data, data + res->GetSize())});
        res->Release();
      }
      resman->ReleaseResObject(res);
    }
    // The name list belongs to the caller and is freed once for each type.
    delete names;
  }
  // The manager goes first, while the base object and its global are still valid. Each global is
  // cleared after its object is destroyed, so nothing later finds a dangling pointer. The returned
  // resources hold their own copies and need neither object.
  resman.reset();
  g_pExoResMan = nullptr;
  base.reset();
  g_pExoBase = nullptr;
  return resources;
}

// Sorts each sample resource to the target that reads its type, and in passing to the side targets
// that take the same bytes for another purpose. One resource can therefore give several seeds: a
// small GFF goes to "gff" and also to "spellwalk".
void SeedSampleResources(const std::vector<SampleResource>& resources) {
  // Resources accepted so far, by target name. The standard transition script is tested before its
  // counter is touched, so it takes no slot and that target can receive 25 samples. For the spell
  // walk the size is tested first, so an oversized resource uses up no slot either.
  std::map<std::string, int> counts;
  for (const SampleResource& res : resources) {
    std::string target;
    // Types 4 and 8 can hold either a wave or an SMU file, so the first eight bytes decide and not
    // the type. The size test keeps memcmp inside short resources.
    const bool smu = res.bytes.size() >= 8 && std::memcmp(res.bytes.data(), "SMU V1.0", 8) == 0;
    // The order of this chain matters at its end: 2029, 2030 and 2056 also pass IsGffType, so
    // their own targets have to be tested before the general "gff" one. A type that matches
    // nothing leaves the target empty.
    if (res.type == 2017) target = "twoda";
    else if (res.type == 3) target = "tga";
    else if (res.type == 1) target = "bmp";
    else if (res.type == 4 || res.type == 8) target = smu ? "smu" : "wav";
    else if (res.type == 2036) target = "ltr";
    else if (res.type == 2013) target = "tileset";
    else if (res.type == 2002) target = "model";
    else if (res.type == 2072) target = "mtr";
    else if (res.type == 2060) target = "ssf";
    else if (res.type == 2056) target = "journal";
    else if (res.type == 2065 || res.type == 2066) target = "plot";
    else if (res.type == 2029) target = "dlg";
    else if (res.type == 2030) target = "palette";
    else if (IsGffType(res.type)) target = "gff";
    // The game's plot template and the sample module's item-acquired script for the generator.
    if ((res.type == 2066 || (res.type == 2009 && res.name == "kr_mod_acquire")) &&
        res.bytes.size() <= kLargestSampleSeed)
      Seed("plotgenerate", "sample_" + res.name + "." + ExoExtensionOfType(res.type).Text(), res.bytes);
    // The game's scripts, the standard transition script first, feed the transition dialog's copy.
    if (res.type == 2009 && res.bytes.size() <= kLargestSampleSeed &&
        (res.name == "kr_g0_transition" || counts["transitionscript"]++ < kSamplesPerTarget))
      Seed("transitionscript", "sample_" + res.name + ".kss", res.bytes);
    // The item wizard's tables feed its target.
    if (res.type == 2017 && (res.name.rfind("itmwiz", 0) == 0 || res.name == "itemvalue"))
      Seed("itemwizard", "sample_" + res.name + ".2da", res.bytes);
    // Every GFF of the sample also feeds the Build's spell walk.
    if (IsGffType(res.type) && res.bytes.size() <= kLargestSampleSeed && counts["spellwalk"]++ < kSamplesPerTarget)
      Seed("spellwalk", "sample_" + res.name + "." + ExoExtensionOfType(res.type).Text(), res.bytes);
    // This comes after the side targets on purpose: a script of type 2009 has no main target, yet
    // has to reach the plot and transition seeds above before the loop moves on.
    if (target.empty() || res.bytes.size() > kLargestSampleSeed) continue;
    // The counter is raised as it is compared, so it reads 1 right after the first accepted
    // resource of a target. The character file case below relies on that to pick the first GFF.
    if (counts[target]++ >= kSamplesPerTarget) continue;
    Seed(target, "sample_" + res.name + "." + ExoExtensionOfType(res.type).Text(), res.bytes);
    // A character file is validated in full when read: the first GFF also goes in as one.
    if (target == "gff" && counts[target] == 1 && res.bytes.size() >= 4) {
      // Works on a copy, as the sample itself is read again by later seeders. Replacing the first
      // four bytes changes the file type to "BIC " and leaves the rest of the GFF as it was. This
      // extra seed is not counted against the limit.
      Bytes character = res.bytes;
      std::memcpy(character.data(), "BIC ", 4);
      Seed(target, "sample_" + res.name + "_as.bic", character);
    }
  }
}

// ---- Journals and plots ------------------------------------------------------------------------

// The bytes of a GFF built by `fill` through the project's writer.
template <class Fill>
std::string GffBytes(const char* fileType, Fill fill) {
  // The GFF writer used here writes to a path, so the bytes take a detour through one scratch file
  // in the output folder. That folder must exist by then, which holds because main runs other
  // seeders first. The scratch name is the same for each call, so two calls must not overlap.
  CResGFF gff;
  CResStruct top;
  // CreateFile ties `top` to the new file before `fill` adds fields to it. The file type is passed
  // with its trailing blank, as in "JRL ", to make up the four characters of a GFF signature.
  gff.CreateFile(&top, fileType, "V3.2");
  fill(gff, top);
  // The path is kept in the host's form for reading and removing, and converted with FromHost only
  // for the project's writer.
  const std::string host = g_output + "/made.gff";
  // A failed write returns an empty string.
  if (!gff.WriteFile(plat::sys::FromHost(host).c_str())) return {};
  const std::string bytes = ReadFile(host);
  // Removed at once, so that the scratch file does not stay behind in the output folder next to
  // the target folders.
  std::filesystem::remove(host);
  return bytes;
}

CExoLocString SeedText(const char* text) {
  CExoLocString result;
  result.AddString(0, CExoString(text), 0);
  return result;
}

void SeedJournalsAndPlots() {
  // Adds one quest category to an open list. `id` becomes the struct id of the list element, and
  // with `entries` at 0 the EntryList field is still written, as an empty list.
  auto category = [](CResGFF& gff, CResList& list, uint32_t id, bool withTag, int entries) {
    CResStruct element, entry;
    gff.AddListElement(&element, &list, id);
    gff.SetLocString(&element, SeedText("Quest"), "Name");
    gff.SetDword(&element, 10, "XP");
    gff.SetDword(&element, 2, "Priority");
    gff.SetWord(&element, 0xFFFF, "Picture");
    gff.SetString(&element, CExoString("note"), "Comment");
    // Without a tag the field is absent altogether, which a reader may treat differently from a
    // tag that is present but empty.
    if (withTag) gff.SetString(&element, CExoString("q_tag"), "Tag");
    CResList entryList;
    gff.AddList(&entryList, &element, "EntryList");
    for (int j = 0; j < entries; ++j) {
      gff.AddListElement(&entry, &entryList, static_cast<uint32_t>(j));
      // Gives the second entry ID 0, so the IDs are neither ascending nor free of zero: three
      // entries get 1, 0 and 3.
      gff.SetDword(&entry, static_cast<uint32_t>(j == 1 ? 0 : j + 1), "ID");
      // Marks just the last entry as an end: three entries get 0, 0, 1, and a single entry is its
      // own end.
      gff.SetWord(&entry, j + 1 == entries ? 1 : 0, "End");
      gff.SetLocString(&entry, SeedText("entry"), "Text");
    }
  };
  // The first category has three entries and the second an empty list, so both the filled and the
  // empty case are reached in one file.
  Seed("journal", "made_two_categories", GffBytes("JRL ", [&](CResGFF& gff, CResStruct& top) {
         CResList list;
         gff.AddList(&list, &top, "Categories");
         category(gff, list, 0, true, 3);
         category(gff, list, 1, true, 0);
       }));
  // The first category has no Tag and the second is complete with one entry. A reader that gives
  // up at the first never sees the second, and one that skips it does.
  Seed("journal", "made_stops_after_tagless", GffBytes("JRL ", [&](CResGFF& gff, CResStruct& top) {
         CResList list;
         gff.AddList(&list, &top, "Categories");
         category(gff, list, 0, false, 0);
         category(gff, list, 1, true, 1);
       }));

  // A module plot: a creature named by resref, an embedded door, a prop, two steps.
  auto plot = [](const char* fileType, bool embedProp) {
    // Both variants share the same cast, steps and script reference, and differ in the file type
    // and in how the prop is given. `embedProp` is captured by value, so the inner function does
    // not refer to the outer one's parameter.
    return GffBytes(fileType, [embedProp](CResGFF& gff, CResStruct& top) {
      gff.SetLocString(&top, SeedText("Plot"), "Name");
      gff.SetInt(&top, 4, "ID");
      gff.SetByte(&top, 1, "WizCreated");
      // The list, element and child handles are reused throughout. Each AddList, AddListElement or
      // AddStruct points its handle at a new place, so the fields of one element have to be set
      // before the next is added.
      CResList list;
      CResStruct element, child;
      gff.AddList(&list, &top, "ResList");
      gff.AddListElement(&element, &list, 1);
      gff.SetResRef(&element, CResRef("p004q001_ac"), "ResRef");
      gff.SetInt(&element, 2009, "ResType");
      gff.AddList(&list, &top, "Cast_List");
      gff.AddListElement(&element, &list, 4);
      gff.SetInt(&element, 0, "Type");
      gff.SetInt(&element, 2027, "ResType");
      gff.SetLocString(&element, SeedText("Hello"), "GreetUndefined");
      gff.SetResRef(&element, CResRef("kr_wayfarer"), "ResRef");
      gff.AddListElement(&element, &list, 4);
      gff.SetInt(&element, 1, "Type");
      gff.SetInt(&element, 2042, "ResType");
      gff.SetLocString(&element, SeedText("Go away"), "GreetUndefined");
      // This cast member has no ResRef; its blueprint is written inside the element as a struct.
      // The first cast member is the other case, with a ResRef and no struct.
      gff.AddStruct(&child, &element, "Door", 6);
      gff.SetString(&child, CExoString("DOOR"), "Tag");
      gff.SetString(&child, CExoString("KEY"), "KeyName");
      gff.AddList(&list, &top, "Prop_List");
      gff.AddListElement(&element, &list, 3);
      if (embedProp) {
        // The embedded item carries the tag "KEY", the same text as the KeyName of the door above,
        // so in this variant the prop and the door refer to each other. The other variant names an
        // item by resref instead.
        gff.AddStruct(&child, &element, "Item", 8);
        gff.SetString(&child, CExoString("KEY"), "Tag");
      } else {
        gff.SetResRef(&element, CResRef("kr_amulet001"), "ResRef");
      }
      gff.AddList(&list, &top, "Node_List");
      for (int32_t i = 0; i < 2; ++i) {
        gff.AddListElement(&element, &list, 4);
        // The two steps use cast members 0 and 1 in the order in which they were added to
        // Cast_List, so adding a cast member in front of them would shift what the steps refer to.
        gff.SetInt(&element, i, "CastID");
        gff.SetInt(&element, i == 0 ? -1 : 1, "PreReqID");
        // UnlockerID is left out of the first step rather than set to some neutral value, so
        // reading a missing field is covered too.
        if (i == 1) gff.SetInt(&element, 0, "UnlockerID");
        gff.SetInt(&element, 0, "ItemGiveID");
        gff.SetByte(&element, 1, "HasConv");
        gff.SetString(&element, CExoString("return TRUE;"), "ScriptCondGreet");
        gff.SetByte(&element, 0, "ConvIsFreeForm");
      }
    });
  };
  Seed("plot", "made_module_plot.ptm", plot("PTM ", false));
  Seed("plot", "made_template.ptt", plot("PTT ", true));
  Seed("plotgenerate", "made_template.ptt", plot("PTT ", true));
  // Item-acquired scripts of several shapes.
  Seed("plotgenerate", "made_bare_main.kss", std::string("void main()\r\n{\r\n}\r\n"));
  Seed("plotgenerate", "made_managed.kss",
       std::string("#include \"kr_i0_plotwizard\"\nvoid main()\n{\n\t// PLOT WIZARD MANAGED CODE BEGINS\n"
                   "\tPWSetMinLocalIntAndJournalForItemAcquired(\"p007state\", \"\", 1, \"x\", 0);\n"
                   "\t// PLOT WIZARD MANAGED CODE ENDS\n}\n"));
  Seed("plotgenerate", "made_custom_parts.kss",
       std::string("// BEGIN CUSTOM HEADER\nint n;\n// END CUSTOM HEADER\nvoid main()\n{\n\t// BEGIN CUSTOM BODY\n"
                   "\tn = 1;\n\t// END CUSTOM BODY\n}\n"));
}

// ---- Archives ---------------------------------------------------------------------------------

std::vector<krtest::ErfEntry> FewEntries(const std::vector<SampleResource>& resources) {
  // Takes the first six resources of at most 4096 bytes, to keep the archives small. The text
  // entry added last means the result is never empty, even when no sample resource fits; it holds
  // seven entries at most.
  std::vector<krtest::ErfEntry> entries;
  for (const SampleResource& res : resources) {
    if (res.bytes.size() > 4096) continue;
    entries.push_back({res.name, res.type, res.bytes});
    if (entries.size() == 6) break;
  }
  entries.push_back({"plain", 10, BytesOfText("text")});
  return entries;
}

void SeedArchives(const std::vector<SampleResource>& resources) {
  const std::vector<krtest::ErfEntry> entries = FewEntries(resources);
  krtest::ArchiveContents archive{"data\\fuzz.vlt", {}};
  for (const auto& entry : entries) archive.entries.push_back({entry.name, entry.type, entry.bytes});
  krtest::KeySetFiles set = krtest::BuildKeySet({archive});
  // The key file comes first and the bytes of its archive second, as one joined input. The same
  // order is used for the three key set seeds here.
  Seed("keyvlt", "sample_set", krfuzz::JoinPieces({Text(set.key), Text(set.archives[0].second)}));
  krtest::ArchiveContents single{"data\\fuzz.vlt", {{"door", 2017, BytesOfText("2DA V2.0\n\n")}}};
  set = krtest::BuildKeySet({single});
  Seed("keyvlt", "one_entry", krfuzz::JoinPieces({Text(set.key), Text(set.archives[0].second)}));
  // Two archives listed, only the first present.
  set = krtest::BuildKeySet({archive, {"data\\missing.vlt", {{"gone", 2017, BytesOfText("x")}}}});
  Seed("keyvlt", "second_missing", krfuzz::JoinPieces({Text(set.key), Text(set.archives[0].second)}));

  // The last byte chooses the extension: 0 erf, 1 hak, 2 mod, 3 sav (a byte past the file's end).
  const struct {
    const char* signature;
    const char* version;
    uint8_t extension;
  } kinds[] = {{"ERF ", "V1.0", 0}, {"HAK ", "V1.0", 1}, {"MOD ", "V1.0", 2}, {"SAV ", "V1.0", 3},
               {"MOD ", "V1.1", 2}, {"ERF ", "V1.1", 0}};
  for (const auto& kind : kinds) {
    krtest::ErfContents contents;
    contents.signature = kind.signature;
    contents.version = kind.version;
    contents.descriptions = {{0, "A module of the fuzz corpus"}, {2, "Deuxieme langue"}};
    contents.entries = entries;
    Bytes bytes = krtest::WriteEncapsulatedFile(contents);
    bytes.push_back(kind.extension);
    // Builds the name from the first three letters of the signature, dropping its trailing blank,
    // and the version: "made_MOD_V1.0" and "made_MOD_V1.1". Leaving out the version would let the
    // later file replace the earlier one.
    Seed("erf", std::string("made_") + kind.signature[0] + kind.signature[1] + kind.signature[2] + "_" + kind.version,
         bytes);
  }
}

// ---- Talk tables ------------------------------------------------------------------------------

// The first `count` entries of a V3.0 talk table (a 20-byte header, then entries of 40 bytes:
// flags, sound name, two unused words, text offset and length from the texts' start, sound
// length), written again by the project's writer.
std::string SampleTalkTableHead(const std::string& file, uint32_t count) {
  // Reads a little-endian 32-bit value, so the bytes 14 00 00 00 give 20. An offset whose four
  // bytes do not fit in the file gives 0, so a cut header leads to no entries instead of a read
  // past the end.
  const auto word = [&](size_t at) {
    return at + 4 <= file.size() ? static_cast<uint32_t>(static_cast<uint8_t>(file[at])) |
                                       static_cast<uint32_t>(static_cast<uint8_t>(file[at + 1])) << 8 |
                                       static_cast<uint32_t>(static_cast<uint8_t>(file[at + 2])) << 16 |
                                       static_cast<uint32_t>(static_cast<uint8_t>(file[at + 3])) << 24
                                 : 0u;
  };
  krtest::TlkFileContent content;
  // substr throws when the start lies past the end, so the file must hold at least four bytes. The
  // caller has already left out the empty string that stands for a missing file.
  content.version = file.substr(4, 4);
  content.languageId = word(8);
  // The count in the header is a ceiling as well: a table with fewer entries than asked for gives
  // just those it has.
  const uint32_t entries = std::min(word(12), count), texts = word(16);
  const size_t entrySize = krtest::TlkEntrySize(content.version);
  for (uint32_t n = 0; n < entries; ++n) {
    // With entries of 40 bytes, entry 2 starts at 20 + 2 * 40 = 100. An entry that is cut off by
    // the end of the file ends the loop, and the entries read so far are kept.
    const size_t at = 20 + n * entrySize;
    if (at + entrySize > file.size()) break;
    krtest::TlkEntryContent entry;
    entry.flags = word(at);
    // The name field has a fixed 16 bytes. Going through c_str cuts it at the first NUL, while a
    // name that fills the field keeps its 16 characters.
    entry.soundName = file.substr(at + 4, 16).c_str();
    // The stored offset counts from the start of the texts, so their position is added before the
    // range is tested. The sum is made in size_t to be wider than the two 32-bit parts on 64-bit
    // platforms. A text outside the file is left empty and its entry is kept, so the later entries
    // keep their numbers.
    const size_t offset = static_cast<size_t>(texts) + word(at + 28), length = word(at + 32);
    if (offset + length <= file.size()) entry.text = file.substr(offset, length);
    // The sound length is a float and is copied as raw bytes rather than converted from an
    // integer. Entries shorter than 40 bytes have no such field, and the content's own value
    // stays.
    if (entrySize >= 40) std::memcpy(&entry.soundLength, file.data() + at + 36, 4);
    content.entries.push_back(entry);
  }
  return Text(krtest::BuildTlk(content));
}

void SeedTalkTables(const std::string& buildFolder) {
  // The sample's talk table holds 4.6 MB; a search mutating inputs of that size runs a few inputs a
  // second. Its first entries, rewritten, stand for it.
  const std::string sample = ReadFile(buildFolder + "/samplegame/data/dialog.tlk");
  if (!sample.empty()) Seed("tlk", "sample_dialog_head", SampleTalkTableHead(sample, 256));
  for (const char* version : {"V3.0", "V3.1"}) {
    krtest::TlkFileContent masculine;
    masculine.version = version;
    masculine.languageId = 1;
    // The flags follow the filled fields: 1 goes with a text, 2 with a sound name and 4 with a
    // sound length, so 7 has the three together. The fourth entry sets the text flag over an empty
    // text.
    masculine.entries = {{0x7, "Dusk falls", "snd_dusk", 1.5f}, {0x1, "Gate", "", 0.0f}, {0x2, "", "onlysound", 0.0f},
                         {0x1, "", "", 0.0f}, {0x4, "", "", 2.0f}};
    krtest::TlkFileContent feminine = masculine;
    feminine.entries[0].text = "Dusk falls (f)";
    // The second table holds three entries against five in the first, so numbers 3 and 4 exist in
    // the first alone, and entry 0 has a different text in each.
    feminine.entries.resize(3);
    Seed("tlk", std::string("pair_") + version,
         krfuzz::JoinPieces({Text(krtest::BuildTlk(masculine)), Text(krtest::BuildTlk(feminine))}));
    // The second piece is empty, which keeps the input in the same two-piece form while giving no
    // second table.
    Seed("tlk", std::string("single_") + version, krfuzz::JoinPieces({Text(krtest::BuildTlk(masculine)), ""}));
  }
}

// ---- Images and sounds ------------------------------------------------------------------------

void SeedImagesAndSounds() {
  using support::TgaSpec;
  // Pixel data for images of 2 by 2: 12 bytes at three a pixel, 16 at four and 4 at one. A change
  // of the sizes below needs these changed with them.
  const Bytes rgb(2 * 2 * 3, 0x40), rgba(2 * 2 * 4, 0x80), grey(2 * 2, 0x20);
  TgaSpec truecolour{2, 2, 2, 24, {}, 0, 0, {}, rgb, 0};
  Seed("tga", "made_truecolour", support::BuildTga(truecolour));
  // The descriptor 0x28 combines 8 alpha bits with the bit for a top-left origin, so this image is
  // stored from the top, unlike the one before it. The two id bytes shift the pixel data away from
  // the end of the header.
  TgaSpec alpha{2, 2, 2, 32, {'i', 'd'}, 0, 0, {}, rgba, 0x28};
  Seed("tga", "made_alpha_top", support::BuildTga(alpha));
  // The colour map has two entries of 24 bits, hence 6 bytes, and the four pixels are indices into
  // it. They stay at 0 and 1, within the map.
  TgaSpec mapped{1, 2, 2, 8, {}, 2, 24, Bytes(6, 0x10), Bytes{0, 1, 1, 0}, 0};
  Seed("tga", "made_mapped", support::BuildTga(mapped));
  TgaSpec mono{3, 2, 2, 8, {}, 0, 0, {}, grey, 0};
  Seed("tga", "made_grey", support::BuildTga(mono));
  // Run-length packets: one run of 3 and one raw pixel.
  TgaSpec packed{10, 2, 2, 24, {}, 0, 0, {}, Bytes{0x82, 1, 2, 3, 0x00, 4, 5, 6}, 0};
  Seed("tga", "made_runlength", support::BuildTga(packed));
  // One packet covers the whole image: 0x83 is a run of 3 + 1 = 4 pixels, and the byte after it is
  // a single index, as runs in mapped images repeat indices and not colours.
  TgaSpec packedMapped{9, 2, 2, 8, {}, 2, 24, Bytes(6, 0x10), Bytes{0x83, 1}, 0};
  Seed("tga", "made_runlength_mapped", support::BuildTga(packedMapped));

  using support::BmpSpec;
  // BMP rows are padded to four bytes: 2 pixels of 8 bits take 2 bytes and are stored as 4, so two
  // rows need 8. The palette also has 8 bytes, four for each of its 2 colours.
  Seed("bmp", "made_8bit", support::BuildBmp({2, 2, 8, 0, 2, 0, Bytes(8, 0x33), Bytes(8, 1)}));
  // Three pixels of 4 bits take one and a half bytes, so the row ends in the middle of a byte
  // before it is padded to 4.
  Seed("bmp", "made_4bit", support::BuildBmp({3, 2, 4, 0, 2, 0, Bytes(8, 0x44), Bytes(8, 0x10)}));
  // Two pixels of 24 bits take 6 bytes, padded to 8, which gives 16 for two rows. There is no
  // palette at this depth.
  Seed("bmp", "made_24bit", support::BuildBmp({2, 2, 24, 0, 0, 0, {}, Bytes(16, 0x55)}));
  // A negative height is how BMP marks rows stored from the top; the amount of pixel data stays
  // the same.
  Seed("bmp", "made_top_down", support::BuildBmp({2, -2, 24, 0, 0, 0, {}, Bytes(16, 0x66)}));

  Seed("wav", "made_pcm16", support::PcmWave(1, 22050, 16, Bytes(64, 0)));
  // 8-bit PCM is unsigned, so silence is 0x80 and not 0 as in the 16-bit wave above.
  Seed("wav", "made_pcm8_stereo", support::PcmWave(2, 11025, 8, Bytes(32, 0x80)));
  Seed("wav", "made_adpcm", support::ImaAdpcmWave(1, 22050, 1));
  Seed("wav", "made_tone", support::ToneWave(2, 44100, 64, 440.0, 0.5));
  // Puts chunks between the format and the data, so a reader has to walk the chunks to find the
  // samples. The LIST body has an odd length of 5, where RIFF calls for a pad byte before the next
  // chunk. The fact chunk says 4, which matches 8 bytes of mono 16-bit data.
  Seed("wav", "made_with_fact", support::BuildRiff("WAVE", {{"fmt ", support::WaveFormatBody(1, 1, 8000, 16, true)},
                                                            {"fact", Bytes{4, 0, 0, 0}},
                                                            {"LIST", Bytes{'I', 'N', 'F', 'O', 1}},
                                                            {"data", Bytes(8, 0)}}));
  Seed("smu", "made_three_frames", support::SmuFile(3));
  // The tail begins like an MPEG frame header but stops after three of its four bytes, so a search
  // for the next frame meets a sync pattern at the very end of the file.
  Seed("smu", "made_frame_and_tail", support::SmuFile(1, Bytes{0xFF, 0xFB, 0x00}));
  // The eight-byte signature is put in front by hand here, as the frames come straight from the
  // frame builder. It is the same signature that SeedSampleResources looks for.
  Seed("smu", "made_mpeg2_mono", Text(Bytes{'S', 'M', 'U', ' ', 'V', '1', '.', '0'}) +
                                     Text(support::SilentMp3Frames(support::Mp3Version::kMpeg2, 3, 4)));
  Seed("smu", "made_mpeg1_joint", Text(Bytes{'S', 'M', 'U', ' ', 'V', '1', '.', '0'}) +
                                      Text(support::SilentMp3Frames(support::Mp3Version::kMpeg1, 1, 4)));

  // Letter tables of fewer letters than the game's 28 (a..z, apostrophe, hyphen): a table grows
  // with the cube of its letters, to 270 KB at 28, and the fuzzer's time an input with its size,
  // while the reader and the generator take the same paths at any count (the name generator's
  // tests hold tables of 28 and 30 letters).
  support::LtrWriter ltr(18);  // a..r, as far as the letters of the forced name
  // Letters are counted from a = 0, so 1, 14 and 17 are b, o and r, and 10 is k. Index 17 is the
  // highest one in a table of 18 letters, so the table cannot be made smaller without changing
  // these calls.
  ltr.ForceSingle(0, 1);
  ltr.ForcePair(0, 1, 14);
  ltr.ForceTriple(0, 1, 14, 17);
  ltr.SetTriple(2, 14, 17, 10, 0.5f);
  ltr.ForceTriple(2, 14, 17, 13);
  ltr.SetTriple(1, 14, 17, 0, 0.3f);
  Seed("ltr", "made_bork", ltr.Bytes());
  support::LtrWriter spread(16);
  for (int letter = 0; letter < 16; ++letter) {
    // The values rise in equal steps from 1/16 to exactly 1.0 at the last letter, so the letters
    // share the range evenly instead of one being forced.
    spread.SetSingle(0, letter, static_cast<float>(letter + 1) / 16.0f);
    spread.SetPair(1, letter, letter, 1.0f);
    spread.SetTriple(2, letter, letter, letter, 1.0f);
  }
  Seed("ltr", "made_spread", spread.Bytes());
  // A table of three letters with nothing set, which is the smallest of the three.
  Seed("ltr", "made_small", support::LtrWriter(3).Bytes());
}

// ---- Ini files --------------------------------------------------------------------------------

// ---- Spelling word lists -----------------------------------------------------------------------

void SeedWordLists() {
  Seed("wordlist", "made_words", "Ansel\nGatewarden\ntraveller\n");
  // Mixes CRLF line ends, an empty line, letters of two UTF-8 bytes and a last word without a line
  // end.
  Seed("wordlist", "made_crlf_utf8", "caf\xC3\xA9\r\n\r\nna\xC3\xAFve\r\nWayward");
  // The length is given because the text holds a NUL, at which a plain literal would end. It
  // counts 6 bytes for the first line, 3 damaged ones, 7 letters and a line end, 17 in all; keep
  // it in step with the text.
  Seed("wordlist", "made_damaged", std::string("Ansel\n\xFF\xFE\x00garbage\n", 17));
  Seed("wordlist", "made_text", "Welcome, <FirstName>! Then I will wait until the mornnig.\n<StartAction>[Opne]</Start>");
}

// The same files serve two targets, as the aliases target takes ini text as well. A sample that
// cannot be read is skipped, and the made texts are written in any case.
void SeedIniFiles(const std::string& buildFolder) {
  for (const char* name : {"krv.ini", "krvpatch.ini"}) {
    const std::string sample = ReadFile(buildFolder + "/sampleuser/" + name);
    if (sample.empty()) continue;
    Seed("ini", std::string("sample_") + name, sample);
    Seed("aliases", std::string("sample_") + name, sample);
  }
  // Collects the awkward forms in one text: a quoted value, blanks around the equals sign and
  // after a value, an empty value, an empty section, a section repeated in other case and a line
  // without an equals sign.
  const std::string made =
      "; made for the fuzz corpus\r\n[Display Options]\r\nLanguage = \"de\"\r\n\r\n[Alias]\r\nHD0=Z:\\tmp\\x\r\n"
      "OVERRIDE = ..\\override \r\nMODULES=\r\n[Empty]\r\n[alias]\r\nHAK=second\r\nkey without value\r\n";
  Seed("ini", "made_sections", made);
  Seed("aliases", "made_language_and_aliases", made);
  Seed("aliases", "made_unknown_language", "[Display Options]\nLanguage=xx\n[Alias]\nTLK=\\tlk\n");
}

// ---- Sound sets, script sets and spell sets ----------------------------------------------------

void PutU32(Bytes& bytes, size_t at, uint32_t value) {
  // Grows the vector when needed and fills the gap with zeros, but does not shrink it. Writing at
  // the current end therefore appends, which the sound set below relies on.
  if (bytes.size() < at + 4) bytes.resize(at + 4);
  // Lowest byte first, whatever the host's own order: 44 becomes 2C 00 00 00.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void SeedSoundAndScriptSets(const std::string& buildFolder) {
  // Two entries stored in reverse order, the second resref of the full 16 characters.
  Bytes ssf = BytesOfText("SSF V1.0");
  // The header holds the count 2 and the table's position 16, and the table holds the offsets 44
  // and 24. These numbers must match the sizes built up below, as nothing computes them.
  PutU32(ssf, 8, 2);
  PutU32(ssf, 12, 16);
  PutU32(ssf, 16, 44);
  PutU32(ssf, 20, 24);
  const std::string second = "abcdefghijklmnop", first = "vs_hello";
  // The vector is 24 bytes long here, which is the offset the second table slot names. The 16
  // characters end at 40 and the value after them at 44, where the first entry starts.
  ssf.insert(ssf.end(), second.begin(), second.end());
  PutU32(ssf, 40, 0xFFFFFFFF);
  ssf.insert(ssf.end(), first.begin(), first.end());
  // The short name ends at 52 and is padded with zeros to its full 16 bytes, so that the value
  // after it lands at 60 and the file ends at 64.
  ssf.resize(60, 0);
  PutU32(ssf, 60, 7);
  Seed("ssf", "made_two_entries", ssf);
  Bytes none = BytesOfText("SSF V1.0");
  PutU32(none, 8, 0);
  // The table would start at 16, which is also where this file ends. With a count of 0 there is
  // nothing to read there.
  PutU32(none, 12, 16);
  Seed("ssf", "made_empty", none);

  const std::string folder = buildFolder + "/samplegame/bin/linux/scripttemplates/";
  for (const char* name : {"door_sample.ini", "spells_sample.ini"}) {
    const std::string sample = ReadFile(folder + name);
    if (!sample.empty()) Seed("scriptset", std::string("sample_") + name, sample);
  }
  // Covers counts that do not fit their lists, one far above the two spells given and one
  // negative, as well as a spell with two values instead of three and a number too large for 32
  // bits.
  Seed("scriptset", "made_mixed",
       "[ResRefs]\r\nOnOpen=open\r\nOn Heartbeat=beat\r\n[Spells0]\r\nCount=99999\r\nSpell000=1,2,3\r\n"
       "Spell001=4,5\r\n[Spells1]\r\nCount=-1\r\nSpell000=99999999999,1,1\r\n");
}

// ---- Creature spell lists ----------------------------------------------------------------------

void SeedCreatureSpells() {
  // The rows cover the cases that matter for levels: a spell with levels in both class columns,
  // one with a blank cell, one whose Master cell names row 0, and one with the outsized level 40.
  const std::string spells =
      "2DA V2.0\n\n  Label Name SpellDesc Cleric Wiz_Sorc Master UserType\n"
      "0 Spark 1 2 0 0 **** 1\n1 Deep 3 4 **** 9 **** 2\n2 Sub 5 6 1 1 0 1\n3 Far 7 8 **** 40 **** 1\n";
  // The first row has one cell fewer than there are columns, and another has a blank in the
  // middle. The adjustments run up to 9, so adding one to a spell's own level can give a large
  // sum.
  const std::string metamagic =
      "2DA V2.0\n\n  Label Name FeatRequired LevelAdjustment\n0 None 1 ****\n1 Empower 2 0 2\n"
      "2 Extend 3 **** 1\n3 Maximize 4 2 3\n4 Quicken 5 3 9\n";
  // Three pieces in a fixed order: spell table, metamagic table, spell set. The second section
  // holds the spell number 70000, which lies beyond the four rows and does not fit in 16 bits.
  Seed("creaturespells", "made_tables_and_set",
       krfuzz::JoinPieces({spells, metamagic,
                           "[Spells10]\nCount=4\nSpell000=0,1,0\nSpell001=1,0,8\nSpell002=3,0,1\nSpell003=0,1,64\n"
                           "[Spells9]\nCount=2\nSpell000=0,1,0\nSpell001=70000,1,0\n"}));
  Seed("creaturespells", "made_no_columns", krfuzz::JoinPieces({"2DA V2.0\n\n  Label\n0 x\n", "", "[Spells10]\n"}));
}

// ---- Hak key tables ---------------------------------------------------------------------------

void SeedHakPaks(const std::string& buildFolder) {
  const std::string sample = ReadFile(buildFolder + "/sampleuser/hak/kr_sample.hak");
  if (!sample.empty()) Seed("hakpak", "sample_hak", sample);
  krtest::ErfContents contents;
  contents.signature = "HAK ";
  // The first name fills the 16 characters of a resref. "Door" and "door" of one type differ in
  // case alone, so they meet in a table that ignores case, while the last entry has the same name
  // under another type and no data.
  contents.entries = {{"abcdefghijklmnop", 2017, BytesOfText("x")}, {"Door", 2042, BytesOfText("y")},
                      {"door", 2042, BytesOfText("z")}, {"door", 2044, {}}};
  const Bytes made = krtest::WriteEncapsulatedFile(contents);
  Seed("hakpak", "made_duplicates_and_full_name", made);
  // Works on a copy, because the unchanged archive is needed again for the truncated seed.
  Bytes huge = made;
  // This is the largest signed 32-bit value, so multiplying it by the size of a key does not fit
  // in 32 bits and the product lies far beyond the end of the file.
  krtest::PatchU32(huge, 16, 0x7FFFFFFF);  // entry count
  Seed("hakpak", "made_count_past_end", huge);
  // Keeps the header, which still announces the full number of entries, and 30 bytes after it, so
  // the file ends long before what the header promises.
  Bytes truncated(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(krtest::kErfHeaderSize + 30));
  Seed("hakpak", "made_truncated_keys", truncated);
}

// ---- Tilesets ---------------------------------------------------------------------------------

void SeedTilesets() {
  Seed("tileset", "made_current", krtest::TileSetText::Current().Text());
  Seed("tileset", "made_older_lf", krtest::TileSetText::Older().Text("\n"));
  // One count is the largest signed 32-bit value and the other exceeds a signed 16-bit one, while
  // the rest of the text stays as it was. The line ends are bare carriage returns here, against
  // line feeds in the seed before.
  Seed("tileset", "made_huge_counts",
       krtest::TileSetText::Current().Set("TILES", "Count", "2147483647").Set("TERRAIN TYPES", "Count", "40000").Text("\r"));
}

// ---- Scripts ----------------------------------------------------------------------------------

void SeedScripts() {
  const std::string spec = scripttest::kTestSpecification;
  // Uses most of the language in one program. It depends on the two includes, Helper from the
  // first and IntToText from the second, and takes names such as Speak and GREETING from
  // elsewhere, so it has to stay in step with the test specification.
  const std::string main = R"(#include "inc_a"
struct Pair { int a; float b; string c; };
int g_total = 3;
int Twice(int n) { return n * 2; }
void main() {
    struct Pair p;
    p.a = Helper(2) + Twice(g_total);
    p.b = PI_ISH * 2.0;
    p.c = GREETING + "!";
    vector v = UP;
    v.x = 1.0;
    int i;
    for (i = 0; i < 4; i++) { if (i == 2) continue; p.a += i; }
    while (p.a > 10) { p.a--; }
    do { p.a++; } while (p.a < 5);
    switch (p.a) { case 1: Speak("one"); break; case 5: Speak(IntToText(p.a)); break; default: break; }
    object o = GetSelf();
    Speak(Name(o), Distance(o) + p.b);
    effect e = MakeEffect(1, "tag");
    location l = Where(o, BestTalent());
    Defer(Speak("later"));
    p.a = p.a % 3 | 4 & ~1 ^ (p.a << 2) >> 1;
    if (!(p.a >= 1 && p.a != 7 || p.b <= 0.5)) return;
}
)";
  const std::string includeA = R"(#include "inc_b"
int Helper(int n) { return n + Roll(6, 1); }
)";
  const std::string includeB = R"(string IntToText(int n) { if (n < 0) return "minus"; return "n"; }
)";
  const std::string condition = R"(int StartingConditional() { return Roll() > 3 ? TRUE : FALSE; }
)";
  // Two faults in one line, a missing value and a missing semicolon, so a parser that recovers
  // from the first meets a second.
  const std::string broken = "void main() { int x = ; Speak(x) }\n";
  // One byte stands in front of the joined pieces, and the seeds below vary it. It is made with a
  // count because a plain "\0" literal would give an empty string. The pieces are the main script,
  // then the texts of inc_a and inc_b.
  Seed("script", "made_program", std::string(1, '\0') + krfuzz::JoinPieces({main, includeA, includeB}));
  Seed("script", "made_program_listing", std::string(1, '\1') + krfuzz::JoinPieces({main, includeA, includeB}));
  Seed("script", "made_no_debug", std::string(1, '\2') + krfuzz::JoinPieces({main, includeA, includeB}));
  Seed("script", "made_condition", std::string(1, '\4') + krfuzz::JoinPieces({condition, "", ""}));
  Seed("script", "made_broken", std::string(1, '\0') + krfuzz::JoinPieces({broken, "", ""}));
  Seed("script", "made_include_loop",
       std::string(1, '\0') + krfuzz::JoinPieces({"#include \"inc_a\"\nvoid main() {}\n", "#include \"inc_b\"\n",
                                                   "#include \"inc_a\"\n"}));
  Seed("scriptspec", "made_test_specification", spec);
  Seed("scriptspec", "made_defines_only", "#define ENGINE_NUM_STRUCTURES 1\n#define ENGINE_STRUCTURE_0 effect\n");
  // Each line is malformed in its own way: no value, a parameter without a default after one that
  // has it, and a vector with two components.
  Seed("scriptspec", "made_broken", "int TRUE = ;\nvoid Speak(string s = \"x\", float f);\nvector V = [1.0, 2.0];\n");
  // The block comment hides one declaration and ends on the line where a real one starts, so a
  // scan by whole lines would get either of them wrong. The third piece includes "main" and so
  // closes a circle.
  Seed("scriptdecl", "made_declarations",
       krfuzz::JoinPieces({"// Says hello.\nvoid Hello(string s = \"x\");\n#include \"inc_a\"\n/* old\nint nOld;\n*/ int n;\n",
                           "const int A = 1;\n#include \"inc_b\"\n", "#include \"inc_a\"\n#include \"main\"\nstring s;\n"}));
}

// ---- The dependency collector ------------------------------------------------------------------

// Two scripts that include each other and a third name, then a conversation or a blueprint of the
// sample game as the rest (read both as the conversation and as the item generator).
void SeedDependencies(const std::vector<SampleResource>& resources) {
  const std::string first = "#include \"fz_second\"\n#include \"kr_missing_inc\"\nvoid main() {}\n";
  const std::string second = "// helpers\n#include \"fz_first\"\nint Helper() { return 1; }\n";
  // An empty third piece leaves the two scripts on their own, and this seed exists whether or not
  // the sample holds a fitting resource.
  Seed("dependencies", "made_scripts_only", krfuzz::JoinPieces({first, second, ""}));
  // Counts by type, so two conversations and two blueprints are taken at most. The size is tested
  // before the count, so an oversized resource does not use up a place.
  std::map<uint16_t, int> seeded;
  for (const SampleResource& res : resources) {
    if ((res.type != 2029 && res.type != 2025) || res.bytes.size() > kLargestSampleSeed) continue;
    if (seeded[res.type]++ >= 2) continue;
    Seed("dependencies", "sample_" + res.name + "." + ExoExtensionOfType(res.type).Text(),
         krfuzz::JoinPieces({first, second, Text(res.bytes)}));
  }
}

// ---- Shared materials and shader texts ---------------------------------------------------------

std::string SampleText(const std::vector<SampleResource>& resources, const char* name, uint16_t type) {
  // Returns the first match and ignores the case of the name. No match gives an empty text, and so
  // does an empty resource, so the caller cannot tell the two apart.
  for (const SampleResource& res : resources)
    if (res.type == type && strcasecmp(res.name.c_str(), name) == 0) return Text(res.bytes);
  return {};
}

void SeedMaterialsAndShaders(const std::vector<SampleResource>& resources) {
  // The target serves "fuzzvs" and "fuzzfs" as valid shaders declaring fuzzScale, fuzzTint, fuzzMode.
  Seed("mtr", "made_custom_program",
       "texture0 kr_swatch\nrenderhint NormalAndSpecMapped\ncustomShaderVS fuzzvs\ncustomShaderFS FUZZFS\n"
       "parameter float fuzzScale 0.5\nparameter float fuzzTint 1 0.5 0.25 1\nparameter int fuzzMode 1\n"
       "parameter float unknownName 2\n");
  // Goes through the keywords with missing, surplus and unreadable values, names over 16
  // characters, the texture numbers 14 and 15 on either side of a limit, blank lines and a keyword
  // in capitals.
  Seed("mtr", "made_every_keyword",
       "bitmap base\ntexture1 one\ntexture14 last\ntexture15 beyond\ntexture0 NULL\ntexture2 "
       "name_longer_than_sixteen\nrenderhint other\nrenderhint\ncustomShaderVS fuzzvs\n"
       "parameter vec4 v 1 2 3 4\nparameter float\nparameter int i nonsense\nparameter float f 1 2 3 4 5 6\n"
       "parameter int name_longer_than_sixteen 3\n\n   \t\n# a comment\nTEXTURE3 upper\n");
  Seed("mtr", "made_missing_shaders", "customShaderVS nosuchvs\ncustomShaderFS nosuchfs\nparameter int a 1\n");
  // Has CRLF line ends and stops without one. 1e999 is beyond the range of a double, so the
  // conversion of the number overflows.
  Seed("mtr", "made_no_final_newline", "texture0 kr_swatch\r\ncustomShaderFS fuzzfs\r\nparameter float x 1e999");

  // Vertex and fragment shader pairs as the engine's program table pairs them.
  const struct {
    const char* vertex;
    const char* fragment;
  } pairs[] = {{"vsvt", "fstc"}, {"vslit", "fslit"}, {"vslit_sm_nm", "fslit_sm_nm"}, {"vslit_sk", "fslit"},
               {"vskrmetal", "fskrmetal"}, {"vsglu", "fsglu"}};
  for (const auto& pair : pairs) {
    const std::string vertex = SampleText(resources, pair.vertex, 2069);
    const std::string fragment = SampleText(resources, pair.fragment, 2069);
    // A pair is written only when both halves were found, since one shader alone cannot be linked.
    if (vertex.empty() || fragment.empty()) continue;
    Seed("shd", std::string("sample_") + pair.vertex + "_" + pair.fragment, krfuzz::JoinPieces({vertex, fragment}));
  }
  // A plain vertex shader that does not depend on the sample. Several seeds below combine it with
  // different second pieces, so a failure there comes from that second piece.
  const std::string vertex =
      "attribute vec3 vPos;\nattribute vec4 vColor;\nuniform mat4 m_mvp;\nvarying vec4 colour;\n"
      "void main() { colour = vColor; gl_Position = m_mvp * vec4(vPos, 1.0); }\n";
  const std::string fragment = "varying vec4 colour;\nvoid main() { gl_FragColor = colour; }\n";
  Seed("shd", "made_minimal", krfuzz::JoinPieces({vertex, fragment}));
  Seed("shd", "made_missing_fragment", krfuzz::JoinPieces({vertex, ""}));
  Seed("shd", "made_compile_error", krfuzz::JoinPieces({vertex, "void main() { gl_FragColor = nothing; }\n"}));
  // Links fail: a varying the vertex shader does not write, then no main at all.
  Seed("shd", "made_link_error",
       krfuzz::JoinPieces({vertex, "varying vec3 other;\nvoid main() { gl_FragColor = vec4(other, 1.0); }\n"}));
  Seed("shd", "made_no_main", krfuzz::JoinPieces({"float f(float x) { return x; }\n", fragment}));
  // Engine uniforms declared with other types than the uploads send, and the arrays at their sizes.
  Seed("shd", "made_mismatched_uniforms",
       krfuzz::JoinPieces(
           {"attribute vec3 vPos;\nuniform vec3 numLights;\nuniform float lightDiffuse[8];\nuniform int fogColor;\n"
            "uniform vec4 windPointSourcesPosition[128];\nuniform mat4 m_bones[128];\nuniform int idxmap[128];\n"
            "uniform mat4 m_mvp;\nvoid main() { gl_Position = m_mvp * vec4(vPos, 1.0) + vec4(numLights, "
            "lightDiffuse[7]) + m_bones[127][0] * float(fogColor + idxmap[3]) + windPointSourcesPosition[1]; }\n",
            "uniform sampler2D texUnit0;\nuniform samplerCube texUnitEnv;\nuniform float texture0Bound;\n"
            "void main() { gl_FragColor = texture2D(texUnit0, vec2(texture0Bound)) + textureCube(texUnitEnv, "
            "vec3(1.0)); }\n"}));
  // The NUL is added as a string of one character so that it and the text after it stay in the
  // piece. Code that treats the text as a C string stops there, while code that goes by the length
  // reads on.
  Seed("shd", "made_embedded_nul", krfuzz::JoinPieces({vertex + std::string(1, '\0') + "garbage", fragment}));
}

// ---- Console batch files ----------------------------------------------------------------------

void SeedConsole() {
  // This seed goes to the model target. The model names itself as its supermodel, so following the
  // chain without a check would not end, and its second face list announces two faces but holds
  // none.
  Seed("model", "made_supermodel_cycle",
       "newmodel fuzzmodel\nsetsupermodel fuzzmodel fuzzmodel\nbeginmodelgeom fuzzmodel\n"
       "node trimesh n\n parent NULL\n verts 3\n  0 0 0\n  1 0 0\n  0 1 0\n"
       " faces 1\n  0 1 2 1 0 1 2 0\n faces 2 b\nendnode\nendmodelgeom fuzzmodel\ndonemodel fuzzmodel\n");
  Seed("console", "made_entries",
       "# every kind of entry\nfuzzbump\nfuzztake some words\nfuzzecho  hello world \t\nfuzzcount 7\nfuzzcount\n"
       "fuzzscale 2.5\nfuzzoffset 1 2 3\nfuzzoffset\nfuzzrefused now\n\n   \t\nunknown.entry 1\n");
  // Tries the bracket substitution nested three deep, without its closing bracket and with a stray
  // one, and turns the same trace on twice.
  Seed("console", "made_substitution",
       "fuzzecho [fuzzcount]\nfuzzcount [fuzzecho 3]\nfuzzecho [fuzzecho [fuzzecho deep]]\nfuzzecho [unclosed\n"
       "fuzzecho ]stray\ntrace fuzzcount\ntrace fuzzcount\nfuzzecho==  x\r\n");
  // A line of 5009 characters followed by a normal one, which shows whether reading carries on at
  // the right place after a long line.
  Seed("console", "made_long_line", "fuzzecho " + std::string(5000, 'a') + "\nfuzzbump\n");
  Seed("console", "made_no_final_newline", "fuzzscale 1e999\nfuzzscale nonsense\nfuzzecho last");
}

// ---- Compiled model images ---------------------------------------------------------------------

std::string g_madeModel;

// Answers a request for any name with the current text, as the loader asks for just one model
// here. The caller gets its own malloc copy, to be given back through CloseMadeModel, and the size
// reported leaves out the extra byte allocated.
void* ServeMadeModel(const char*, const char*, int* size) {
  void* data = std::malloc(g_madeModel.size() + 1);
  std::memcpy(data, g_madeModel.data(), g_madeModel.size());
  *size = static_cast<int>(g_madeModel.size());
  return data;
}

// The counterpart of the malloc in ServeMadeModel; the two have to change together.
void CloseMadeModel(void* data) { std::free(data); }

// Images of small text models read and post-processed by the model library.
void SeedCompiledModels() {
  // Both texts name their model "fuzzimage", the name the loop below asks for. Together they cover
  // light, mesh, walk mesh, animated, dangling and emitter nodes and an animation.
  const std::pair<const char*, std::string> models[] = {
      {"made_mesh_and_light",
       "newmodel fuzzimage\nbeginmodelgeom fuzzimage\nnode dummy fuzzimage\n parent NULL\n position 1 2 3\nendnode\n"
       "node light l\n parent fuzzimage\n texturenames\n  a\n  bb\n endlist\n flaresizes 1\n  0.5\nendnode\n"
       "node trimesh t\n parent fuzzimage\n verts 4\n  0 0 0\n  1 0 0\n  1 1 0\n  0 1 0\n tverts 4\n  0 0 0\n  1 0 0\n"
       "  1 1 0\n  0 1 0\n colors 4\n  1 0 0\n  0 1 0\n  0 0 1\n  1 1 1\n faces 2\n  0 1 2 1 0 1 2 1\n  0 2 3 1 0 2 3 2\n"
       "endnode\nnode aabb w\n parent fuzzimage\n verts 3\n  0 0 0\n  1 0 0\n  0 1 0\n faces 1\n  0 1 2 1 0 0 0 3\n"
       " aabb 0 0 0 1 1 0 0\nendnode\nendmodelgeom fuzzimage\n"
       "newanim go fuzzimage\n event 0.5 hit\n node dummy fuzzimage\n  parent NULL\n  positionkey 2\n   0 0 0 0\n"
       "   1 1 1 1\n endnode\ndoneanim go fuzzimage\ndonemodel fuzzimage\n"},
      {"made_animated_and_dangly",
       "newmodel fuzzimage\nbeginmodelgeom fuzzimage\nnode dummy fuzzimage\n parent NULL\nendnode\n"
       "node animmesh a\n parent fuzzimage\n verts 3\n  0 0 0\n  1 0 0\n  0 1 0\n faces 1\n  0 1 2 1 0 0 0 0\n"
       " animverts 6\n  0 0 0\n  1 0 0\n  0 1 0\n  0 0 1\n  1 0 1\n  0 1 1\nendnode\n"
       "node danglymesh d\n parent fuzzimage\n verts 3\n  0 0 0\n  1 0 0\n  0 1 0\n constraints 3\n  1\n  2\n  3\n"
       " faces 1\n  0 1 2 1 0 0 0 0\nendnode\nnode emitter e\n parent fuzzimage\n update Fountain\nendnode\n"
       "endmodelgeom fuzzimage\ndonemodel fuzzimage\n"},
  };
  // From here until they are cleared, the model library gets its files from memory, so nothing
  // else may load a resource in between.
  VeyResourceOpenHook = &ServeMadeModel;
  VeyResourceCloseHook = &CloseMadeModel;
  for (const auto& [seed, text] : models) {
    g_madeModel = text;
    // The text was put in place just before, as this call reads it through the hook.
    Model* model = Model::FindOrLoad("fuzzimage");
    std::vector<uint8_t> image;
    // A made model that fails to load or compile means the text or the library is broken, so the
    // run stops instead of writing an empty image.
    if (model == nullptr || !VeyCompileModelImage(model, image)) {
      std::fprintf(stderr, "fuzz_makecorpus: cannot compile %s\n", seed);
      std::exit(1);
    }
    Seed("compiledmodel", seed, image);
    // Both models share one name, so the first has to be gone before the next round; otherwise a
    // find by name could return it in place of the new text.
    MaxTree::Free(model);
  }
  VeyResourceOpenHook = nullptr;
  VeyResourceCloseHook = nullptr;
}

}  // namespace

// ---- Erf packages and their export information ------------------------------------------------

void SeedPackagesAndExportInfo(const std::string& buildFolder) {
  for (const char* module : {"kr_sample", "kr_crossing"}) {
    const std::string bytes = ReadFile(buildFolder + "/sampleuser/modules/" + module + ".mod");
    if (!bytes.empty()) Seed("erfpackage", std::string("sample_") + module + ".mod", bytes);
  }
  // Adds a list with a single resource entry under the given label. The type is passed as a signed
  // 32-bit value so that values outside the 16-bit range can be written too.
  auto list = [](CResGFF& gff, CResStruct& top, const char* label, const char* name, int32_t type) {
    CResList elements;
    CResStruct element;
    gff.AddList(&elements, &top, label);
    gff.AddListElement(&element, &elements, 0);
    gff.SetResRef(&element, CResRef(name), "ResRef");
    gff.SetInt(&element, type, "ResType");
  };
  Seed("exportinfo", "made_every_field", GffBytes("GFF ", [&](CResGFF& gff, CResStruct& top) {
         gff.SetString(&top, CExoString("1.77"), "Mod_MinGameVer");
         gff.SetWord(&top, 3, "Expansion_Pack");
         gff.SetString(&top, CExoString("two doors"), "Comments");
         list(gff, top, "Top", "door_a", 2042);
         list(gff, top, "Dependencies", "door_a", 2042);
         list(gff, top, "Missing", "gone", 2010);
       }));
  // Differs from the seed above in the stored forms: Expansion_Pack is a DWORD instead of a WORD,
  // the types -1 and 70000 do not fit in 16 bits, one name has the full 16 characters and another
  // is empty.
  Seed("exportinfo", "made_odd_values", GffBytes("GFF ", [&](CResGFF& gff, CResStruct& top) {
         gff.SetString(&top, CExoString("1.100"), "Mod_MinGameVer");
         gff.SetDword(&top, 7, "Expansion_Pack");
         list(gff, top, "Top", "abcdefghijklmnop", -1);
         list(gff, top, "Missing", "", 70000);
       }));
}

// Returns 2 for wrong arguments, while failures further down leave with status 1. The sample is
// read once at the start and its resources are shared by the seeders that need them.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_makecorpus SAMPLE_BUILD_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string buildFolder = argv[1];
  g_output = argv[2];
  std::error_code ignored;
  // Deletes the whole output folder, so that seeds from an earlier run do not mix with the new
  // ones; do not pass a folder that holds anything else. An error here is ignored, and the folder
  // comes back with the first seed.
  std::filesystem::remove_all(g_output, ignored);
  const std::vector<SampleResource> resources = SampleResources(buildFolder);
  SeedSampleResources(resources);
  SeedArchives(resources);
  SeedTalkTables(buildFolder);
  SeedImagesAndSounds();
  SeedIniFiles(buildFolder);
  SeedWordLists();
  SeedHakPaks(buildFolder);
  SeedSoundAndScriptSets(buildFolder);
  SeedCreatureSpells();
  SeedTilesets();
  // Must not become the first seeder: its GFF files pass through a scratch file in the output
  // folder, which an earlier Seed call has to have created.
  SeedJournalsAndPlots();
  SeedScripts();
  SeedDependencies(resources);
  SeedConsole();
  SeedMaterialsAndShaders(resources);
  SeedCompiledModels();
  SeedPackagesAndExportInfo(buildFolder);
  std::printf("fuzz_makecorpus: %d seeds written to %s\n", g_written, g_output.c_str());
  return 0;
}
