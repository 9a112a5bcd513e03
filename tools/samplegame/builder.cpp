// samplegame_builder <source folder> <output folder>
//
// Builds the sample installation (<output>/samplegame) and the user-folder template
// (<output>/sampleuser) from the text sources named by <source>/manifest.txt, after checking
// them: malformed sources, resrefs over 16 characters, a (name, type) twice in one archive and
// references to missing resources or talk-table texts fail the build with file and line.
#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "boxmodels.h"
#include "diagnostics.h"
#include "formats.h"
#include "gfftext.h"
#include "inicheck.h"
#include "ltrtext.h"
#include "ssftext.h"
#include "tilesetcheck.h"
#include "media.h"
#include "ruletable.h"
#include "tokenlines.h"

namespace fs = std::filesystem;
using namespace samplegame;

namespace {

// Turns a folder of text sources into game archives, loose folders, a key file and a talk table.
// Builder reads the manifest first, compiling or copying each input into an output group and
// noting on the side which names and text numbers it refers to. CheckArchives then fills the set
// of present resources, which RunChecks needs to resolve those references, so their order matters.
// Problems are collected in one Diagnostics object instead of stopping at the first, and the
// output folder is touched only when none were found.
constexpr size_t kMaxResRefLength = 16;
constexpr const char* kInstallRoot = "samplegame";
constexpr const char* kUserRoot = "sampleuser";

// Pairs a numeric resource type with its file extension. The table is searched in both directions,
// so a number or an extension entered twice would make the later entry unreachable in that
// direction.
struct TypeName {
    uint16_t type;
    const char* extension;
};

// Resource types the sample's sources can produce.
constexpr TypeName kTypes[] = {
    {1, "bmp"},    {3, "tga"},    {4, "wav"},    {6, "plt"},    {7, "ini"},    {8, "smu"},    {10, "txt"},
    {2002, "mdl"}, {2009, "kss"}, {2010, "kcs"}, {2012, "are"}, {2013, "set"}, {2014, "ifo"}, {2017, "2da"}, {2018, "tlk"},
    {2022, "txi"}, {2023, "git"}, {2025, "uti"}, {2026, "btc"}, {2027, "utc"}, {2029, "dlg"}, {2030, "itp"}, {2031, "btt"},
    {2032, "utt"},
    {2035, "uts"}, {2036, "ltr"}, {2038, "fac"}, {2040, "ute"}, {2042, "utd"}, {2044, "utp"}, {2046, "gic"},
    {2051, "utm"}, {2055, "utg"}, {2056, "jrl"}, {2058, "utw"}, {2060, "ssf"}, {2064, "kdb"}, {2065, "ptm"}, {2066, "ptt"},
    {2069, "shd"},
    {2072, "mtr"},
};

std::string Lower(std::string text) {
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes from 0x80 up would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Expects the extension without its dot, in either case. The result is an int so that -1 can mean
// unknown; callers must test for it before narrowing to uint16_t, where it would turn into 65535.
int TypeOfExtension(const std::string& extension) {
    const std::string wanted = Lower(extension);
    for (const TypeName& entry : kTypes)
        if (wanted == entry.extension) return entry.type;
    return -1;
}

std::string ExtensionOfType(uint16_t type) {
    for (const TypeName& entry : kTypes)
        if (entry.type == type) return entry.extension;
    return "?";
}

bool ReadText(const fs::path& path, std::string& text) {
    // Binary mode keeps line ends and high bytes exactly as stored, which matters because several
    // kinds of source are packed byte for byte. An unreadable file leaves the caller's string
    // unchanged; an empty one counts as success.
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream buffer;
    buffer << file.rdbuf();
    text = buffer.str();
    return true;
}

bool WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::error_code error;
    // An error from creating the folder is not looked at here: opening the file below then fails,
    // and the false result reports it.
    fs::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Where a resource came from, for messages.
struct Origin {
    std::string file;
    // Zero means the message concerns the file as a whole.
    int line = 0;
};

struct SourcedResource {
    Resource resource;
    Origin origin;
};

struct OutputGroup {
    std::string kind;    // vlt, dir, erf, hak, mod
    std::string output;  // relative to the output folder
    // Gathered in manifest order, then sorted by CheckArchives, so the writers receive the
    // resources ordered by lower-case name and type.
    std::vector<SourcedResource> resources;
    Origin origin;
};

// One line of checks.txt; what the fields hold depends on the kind, which can also be "row". For
// the gff kinds, table is a lower-case GFF file type (empty for any) and column a field label. For
// "absent", table is the resource name. For "text", column is the StrRef itself. For "row",
// extension names the table that is pointed into.
struct CheckRule {
    std::string kind;  // ref, strref, gffref, gffstrref, text, absent
    std::string table;
    std::string column;
    std::string extension;  // the target table of a row check
    Origin origin;
    std::string pattern;  // a ref check's name around the cell's %s; empty: the cell itself
};

class Builder {
public:
    Builder(fs::path sources, fs::path output) : sources_(std::move(sources)), output_(std::move(output)) {}

    int Run() {
        // Only an unreadable manifest ends the run here. Bad lines inside it are counted and the
        // later checks still run, so one build reports as many problems as possible.
        if (!ReadManifest()) return Finish();
        ReadChecks();
        CheckArchives();
        RunChecks();
        // A failed write also adds to the error count, so the Finish call after it can still turn
        // the exit code into 1.
        if (diagnostics_.ErrorCount() == 0) WriteOutputs();
        return Finish();
    }

private:
    int Finish() {
        if (diagnostics_.ErrorCount() > 0) {
            std::cerr << "samplegame_builder: " << diagnostics_.ErrorCount() << " error(s); nothing written\n";
            return 1;
        }
        return 0;
    }

    std::string Display(const fs::path& path) const { return (sources_ / path).generic_string(); }

    bool ReadManifest() {
        const std::string manifestName = Display("manifest.txt");
        std::string text;
        if (!ReadText(sources_ / "manifest.txt", text)) {
            diagnostics_.Error(manifestName, 0, "cannot read the manifest");
            return false;
        }
        ForEachTokenLine(text, [&](const std::vector<std::string>& tokens, int number) {
            const Origin origin{manifestName, number};
            // Read before the size is tested, so this relies on ForEachTokenLine not passing on a
            // line without tokens.
            const std::string& kind = tokens[0];
            if (tokens.size() < 2) {
                diagnostics_.Error(manifestName, number, "expected: kind output [sources...]");
                return;
            }
            // The size test above makes this range valid; a line with exactly two tokens gives an
            // empty list.
            const std::vector<std::string> inputs(tokens.begin() + 2, tokens.end());
            if (kind == "key") {
                if (!keyFile_.empty()) diagnostics_.Error(manifestName, number, "a second key file");
                keyFile_ = tokens[1];
            } else if (kind == "vlt" || kind == "dir" || kind == "erf" || kind == "hak" || kind == "mod") {
                OutputGroup group{kind, tokens[1], {}, origin};
                // Several inputs may feed one archive. Clashes between them are not looked for
                // here but in CheckArchives, once the group is complete.
                for (const std::string& input : inputs) CollectInput(input, origin, group.resources);
                groups_.push_back(std::move(group));
            } else if (kind == "tlk") {
                // One talk table: its entries are gathered from every listed source.
                if (!talkTables_.empty()) diagnostics_.Error(manifestName, number, "a second talk table");
                // Only the output name is kept here. The entries go into the shared talk_ map, and
                // WriteOutputs builds the table from that.
                talkTables_.push_back({tokens[1], origin});
                ReadTalkSources(inputs, origin);
            } else if (kind == "text") {
                if (inputs.size() != 1) diagnostics_.Error(manifestName, number, "a text output takes one source");
                else textFiles_.push_back({tokens[1], inputs[0], origin});
            } else {
                diagnostics_.Error(manifestName, number, "unknown output kind '" + kind + "'");
            }
        });
        if (keyFile_.empty()) diagnostics_.Error(manifestName, 0, "no key file");
        return true;
    }

    // A source folder (every file in it, sorted), or img:<group> / snd:<group> / box:<group> of the
    // media lists and the box model list.
    void CollectInput(const std::string& input, const Origin& origin, std::vector<SourcedResource>& out) {
        // rfind with position 0 is a starts-with test. The three prefixes are four characters long
        // and differ in their first letter, so "snd:doors" selects the sound list by its 's' and
        // leaves "doors" as the group.
        if (input.rfind("img:", 0) == 0 || input.rfind("snd:", 0) == 0 || input.rfind("box:", 0) == 0) {
            const char kind = input[0];
            std::vector<MediaItem>& items = kind == 'i' ? Images() : kind == 's' ? Sounds() : Boxes();
            const char* list = kind == 'i' ? "img/images.txt" : kind == 's' ? "snd/sounds.txt" : "box/boxes.txt";
            const std::string group = input.substr(4);
            bool any = false;
            for (const MediaItem& item : items) {
                if (item.group != group) continue;
                // The resource is copied, so the same media group can go into more than one
                // output. Its origin is the line in the list file, not the manifest line.
                out.push_back({item.resource, {Display(list), item.line}});
                any = true;
            }
            // A list file that cannot be read ends up here as well, since the getters then return
            // an empty list without a message of their own.
            if (!any) diagnostics_.Error(origin.file, origin.line, "no media in group '" + input + "'");
            return;
        }
        const fs::path folder = sources_ / input;
        std::error_code error;
        if (!fs::is_directory(folder, error)) {
            diagnostics_.Error(origin.file, origin.line, "no source folder '" + input + "'");
            return;
        }
        std::vector<fs::path> files;
        // Hidden files (a placeholder that keeps an empty folder) are never resources.
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
        // Directory iteration has no defined order. Sorting makes the loading order repeatable,
        // and with it which of two tables with the same name is used for the checks.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) LoadSourceFile(fs::path(input) / file.filename(), out);
    }

    void LoadSourceFile(const fs::path& relative, std::vector<SourcedResource>& out) {
        const std::string name = Display(relative);
        std::string text;
        if (!ReadText(sources_ / relative, text)) {
            diagnostics_.Error(name, 0, "cannot read");
            return;
        }
        std::string stem = relative.stem().string();
        // Drops the leading dot and lowers the case, so ".GFFT" becomes "gfft". The min keeps
        // substr in range for a file without an extension, which then gives an empty string and is
        // reported as unknown.
        const std::string extension = Lower(relative.extension().string().substr(std::min<size_t>(1, relative.extension().string().size())));
        if (extension == "md") return;  // notes beside the sources
        // Type 0 is a placeholder: each branch below sets the real type before the resource is
        // added. A source that fails on the way returns early and is not added, so references to
        // it may be reported as missing too.
        SourcedResource result{{stem, 0, {}}, {name, 1}};
        if (extension == "gfft") {
            GffText gff;
            if (!CompileGffText(name, text, diagnostics_, gff)) return;
            std::string fileType = Lower(gff.fileType);
            // GFF file types can be padded with blanks: "UTC " becomes "utc" and maps to type
            // 2027. For a type made up of blanks, find_last_not_of returns npos, npos + 1 wraps to
            // 0, and the whole string is erased and then rejected as unknown.
            fileType.erase(fileType.find_last_not_of(' ') + 1);
            const int type = TypeOfExtension(fileType);
            if (type < 0) {
                diagnostics_.Error(name, 1, "unknown GFF file type '" + gff.fileType + "'");
                return;
            }
            result.resource.type = static_cast<uint16_t>(type);
            result.resource.bytes = std::move(gff.bytes);
            // References are only stored at this point, because the resource they name may come
            // from a later manifest line. RunChecks resolves them when everything has been loaded.
            gffFacts_.push_back({name, std::move(gff.resRefs), std::move(gff.strRefs), fileType, std::move(gff.dwords)});
        } else if (extension == "ltrt") {
            if (!CompileLetterTableText(name, text, diagnostics_, result.resource.bytes)) return;
            result.resource.type = 2036;
        } else if (extension == "ssft") {
            std::vector<std::pair<std::string, int>> waves;
            if (!CompileSsfText(name, text, diagnostics_, result.resource.bytes, waves)) return;
            result.resource.type = 2060;
            for (const auto& [wave, line] : waves) soundRefs_.push_back({wave, {name, line}});
        } else {
            const int type = TypeOfExtension(extension);
            if (type < 0) {
                diagnostics_.Error(name, 0, "unknown source extension '" + extension + "'");
                return;
            }
            result.resource.type = static_cast<uint16_t>(type);
            if (type == 2017) {
                // The parsed table serves the cross-checks alone; what gets packed is the source
                // text, unchanged. Tile sets and ini files below are likewise checked but not
                // rewritten.
                RuleTable table;
                if (!ParseRuleTable(name, text, diagnostics_, table)) return;
                // The first table of a name wins for the cross-checks, as in the search order.
                tables_.emplace(Lower(stem), std::make_pair(name, std::move(table)));
            }
            if (type == 2013 && !CheckTilesetText(name, text, diagnostics_)) return;
            if (type == 7 && !CheckIniText(name, text, diagnostics_)) return;
            result.resource.bytes.assign(text.begin(), text.end());
        }
        out.push_back(std::move(result));
    }

    std::vector<MediaItem>& Images() {
        if (!imagesRead_) {
            // Set before reading, so a missing or faulty list is tried once and its errors are not
            // repeated for each group that asks for it. Sounds and Boxes work the same way.
            imagesRead_ = true;
            std::string text;
            if (ReadText(sources_ / "img/images.txt", text))
                ReadImageList(Display("img/images.txt"), text, diagnostics_, images_);
        }
        return images_;
    }

    std::vector<MediaItem>& Sounds() {
        if (!soundsRead_) {
            soundsRead_ = true;
            std::string text;
            if (ReadText(sources_ / "snd/sounds.txt", text))
                ReadSoundList(Display("snd/sounds.txt"), text, diagnostics_, sounds_);
        }
        return sounds_;
    }

    std::vector<MediaItem>& Boxes() {
        if (!boxesRead_) {
            boxesRead_ = true;
            std::string text;
            if (ReadText(sources_ / "box/boxes.txt", text)) ReadBoxList(Display("box/boxes.txt"), text, diagnostics_, boxes_);
        }
        return boxes_;
    }

    // UTF-8 of the sources to the single-byte code page of the talk table (Latin-1 range only).
    bool ToCodePage(const std::string& text, std::string& out) {
        out.clear();
        for (size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
                // The lead byte gives the top two bits and the next byte the lower six. For é,
                // stored as C3 A9, that is (3 << 6) | 0x29 = 0xE9. Lead C2 covers 0x80 to 0xBF and
                // C3 covers 0xC0 to 0xFF.
                out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
            } else {
                // Any other lead byte means a character above U+00FF or broken UTF-8. The output
                // is then left half filled, so callers must not use it.
                return false;
            }
        }
        return true;
    }

    // Turns \n, \t and \r into control characters; before any other character the backslash is
    // dropped, so a doubled one gives a single backslash. A lone backslash at the very end is
    // kept. Tabs and line breaks in a text have to be written this way, since the raw characters
    // separate fields and entries.
    static std::string Unescape(const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                const char next = text[++i];
                out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    // Lines "StrRef<TAB>text[<TAB>sound resref<TAB>sound length]"; "#" starts a comment line.
    void ReadTalkSources(const std::vector<std::string>& inputs, const Origin& origin) {
        for (const std::string& input : inputs) {
            const std::string name = Display(input);
            std::string text;
            if (!ReadText(sources_ / input, text)) {
                diagnostics_.Error(origin.file, origin.line, "cannot read '" + input + "'");
                continue;
            }
            std::istringstream stream(text);
            std::string line;
            int number = 0;
            while (std::getline(stream, line)) {
                // Counted before blank and comment lines are skipped, so that messages give the
                // line number an editor shows.
                ++number;
                // The text was read in binary mode, so files with CRLF line ends still carry the
                // CR here. Left in place, it would become part of the last field.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.empty() || line[0] == '#') continue;
                std::vector<std::string> fields;
                std::istringstream columns(line);
                // getline yields no field after a final tab, so a StrRef followed by a tab and
                // nothing else has one field and is rejected below. The line is not empty here, so
                // fields[0] exists.
                for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
                uint32_t strRef = 0;
                const std::string& number0 = fields[0];
                // The number must fill its whole field: for "12x" the parse stops at the x and the
                // line is refused. The upper limit also bounds the table WriteOutputs allocates,
                // which has room for each number up to the highest one used.
                const auto [end, error] = std::from_chars(number0.data(), number0.data() + number0.size(), strRef);
                if (error != std::errc() || end != number0.data() + number0.size() || strRef >= 0x01000000 ||
                    (fields.size() != 2 && fields.size() != 4)) {
                    diagnostics_.Error(name, number, "expected: StrRef<TAB>text[<TAB>sound<TAB>length]");
                    continue;
                }
                TalkEntry entry;
                // Escapes are resolved on the UTF-8 bytes before conversion. This is sound because
                // a backslash byte cannot occur inside a multi-byte UTF-8 character.
                if (!ToCodePage(Unescape(fields[1]), entry.text) || entry.text.empty()) {
                    diagnostics_.Error(name, number, "text is empty or outside the Latin-1 range");
                    continue;
                }
                if (fields.size() == 4) {
                    entry.sound = fields[2];
                    if (entry.sound.size() > kMaxResRefLength)
                        diagnostics_.Error(name, number, "sound resref '" + entry.sound + "' is over 16 characters");
                    entry.soundLength = std::strtof(fields[3].c_str(), nullptr);
                    entry.hasSoundLength = true;
                    soundRefs_.push_back({entry.sound, {name, number}});
                }
                // emplace keeps the first entry and returns false for a repeat. As talk_ is shared
                // by the listed sources, a number used in two different files is caught too.
                if (!talk_.emplace(strRef, std::make_pair(entry, Origin{name, number})).second)
                    diagnostics_.Error(name, number, "StrRef " + std::to_string(strRef) + " is listed twice");
            }
        }
    }

    // Lines "ref <table> <column> <extension> [<pattern>]", "row <table> <column> <target table>",
    // "strref <table> <column>", "gffref <label> <extension>", "text <strref>...",
    // "absent <name> <extension>".
    void ReadChecks() {
        const std::string name = Display("checks.txt");
        std::string text;
        // The checks file is optional. Without it the lookups at the end of RunChecks, for GFF
        // text numbers and for sounds, still take place.
        if (!ReadText(sources_ / "checks.txt", text)) return;
        ForEachTokenLine(text, [&](const std::vector<std::string>& t, int number) {
            const Origin origin{name, number};
            // Rules are matched on keyword and token count together, so a known keyword with the
            // wrong number of arguments falls through to "unknown check". So does a ref whose
            // pattern lacks exactly one %s.
            if ((t[0] == "ref" || t[0] == "row") && t.size() == 4) checks_.push_back({t[0], t[1], t[2], t[3], origin, ""});
            else if (t[0] == "ref" && t.size() == 5 && HoldsOnePlaceholder(t[4]))
                checks_.push_back({t[0], t[1], t[2], t[3], origin, t[4]});
            else if (t[0] == "strref" && t.size() == 3) checks_.push_back({t[0], t[1], t[2], "", origin, ""});
            else if (t[0] == "gffref" && t.size() == 3) checks_.push_back({t[0], "", t[1], t[2], origin, ""});
            else if (t[0] == "gffref" && t.size() == 4) checks_.push_back({t[0], Lower(t[3]), t[1], t[2], origin, ""});
            else if (t[0] == "gffstrref" && t.size() == 3) checks_.push_back({t[0], Lower(t[2]), t[1], "", origin, ""});
            else if (t[0] == "text" && t.size() >= 2)
                for (size_t i = 1; i < t.size(); ++i) checks_.push_back({t[0], "", t[i], "", origin, ""});
            else if (t[0] == "absent" && t.size() == 3) {
                checks_.push_back({t[0], Lower(t[1]), "", t[2], origin, ""});
                // Kept as a set besides the rule itself, because gffref checks must accept a
                // reference to such a name. It is complete before RunChecks starts, so the order
                // of lines in the file does not matter.
                absent_.insert(Lower(t[1]));
            }
            else diagnostics_.Error(name, number, "unknown check");
        });
    }

    void CheckArchives() {
        for (OutputGroup& group : groups_) {
            std::sort(group.resources.begin(), group.resources.end(), [](const SourcedResource& a, const SourcedResource& b) {
                // Comparing lower-case names puts "Door" and "door" of one type next to each
                // other, so looking at the previous item is enough to find duplicates. The sort is
                // not stable, so which of the two the message blames is not fixed.
                const std::string la = Lower(a.resource.name), lb = Lower(b.resource.name);
                return la != lb ? la < lb : a.resource.type < b.resource.type;
            });
            for (size_t i = 0; i < group.resources.size(); ++i) {
                const SourcedResource& item = group.resources[i];
                if (item.resource.name.empty() || item.resource.name.size() > kMaxResRefLength)
                    diagnostics_.Error(item.origin.file, item.origin.line,
                                       "resref '" + item.resource.name + "' is empty or over 16 characters");
                if (i > 0 && Lower(group.resources[i - 1].resource.name) == Lower(item.resource.name) &&
                    group.resources[i - 1].resource.type == item.resource.type)
                    diagnostics_.Error(item.origin.file, item.origin.line,
                                       "'" + item.resource.name + "." + ExtensionOfType(item.resource.type) +
                                           "' is already in " + group.output + " (from " +
                                           group.resources[i - 1].origin.file + ")");
                // Gathered over the groups together: a reference may be satisfied by a resource in
                // another archive, and the same name and type in two different outputs is allowed.
                present_.insert({Lower(item.resource.name), item.resource.type});
            }
        }
    }

    static bool HoldsOnePlaceholder(const std::string& pattern) {
        // The first "%s" must also hold the first percent sign, with none after it. "c_%s" passes;
        // "%%s" fails because its first '%' is at 0 while "%s" is found at 1. RunChecks replaces
        // the placeholder without testing again, so it depends on this.
        const size_t at = pattern.find("%s");
        return at != std::string::npos && pattern.find('%', at + 2) == std::string::npos &&
               pattern.find('%') == at;
    }

    // The name is lowered to match how CheckArchives stores it. Asked before that step, this would
    // find nothing.
    bool Present(const std::string& name, uint16_t type) const { return present_.count({Lower(name), type}) > 0; }

    bool HasText(uint32_t strRef) const {
        const auto found = talk_.find(strRef);
        return found != talk_.end() && !found->second.first.text.empty();
    }

    void RunChecks() {
        for (const CheckRule& rule : checks_) {
            if (rule.kind == "text") {
                // A StrRef the editor's forms show.
                char* end = nullptr;
                const unsigned long strRef = std::strtoul(rule.column.c_str(), &end, 10);
                // Rejects a token without digits, one with characters left after the number, and a
                // number that has no text.
                if (end == rule.column.c_str() || *end != '\0' || !HasText(static_cast<uint32_t>(strRef)))
                    diagnostics_.Error(rule.origin.file, rule.origin.line, "StrRef " + rule.column + " has no talk-table text");
                continue;
            }
            if (rule.kind == "absent") {
                // Content names it on purpose as a blueprint that is missing: it must stay so.
                const int type = TypeOfExtension(rule.extension);
                // An unknown extension counts as an error too. Otherwise a typing mistake would
                // make the rule pass, since nothing of that type can be present.
                if (type < 0 || Present(rule.table, static_cast<uint16_t>(type)))
                    diagnostics_.Error(rule.origin.file, rule.origin.line,
                                       "'" + rule.table + "." + rule.extension + "' is to be absent");
                continue;
            }
            if (rule.kind == "gffstrref") {
                // Every DWORD field of the label in GFF files of the file type names a StrRef
                // with a text.
                for (const GffFacts& facts : gffFacts_) {
                    // An exact comparison works because both sides were lowered beforehand, in
                    // LoadSourceFile and in ReadChecks.
                    if (facts.fileType != rule.table) continue;
                    for (const GffReference& field : facts.dwords)
                        if (field.label == rule.column && !HasText(static_cast<uint32_t>(std::stoul(field.value))))
                            diagnostics_.Error(facts.file, field.line, "StrRef " + field.value + " has no talk-table text");
                }
                continue;
            }
            if (rule.kind == "gffref") {
                // The extension may list alternatives ("utc|utd"); the table, when given, limits
                // the check to files of that GFF file type.
                std::vector<int> types;
                // Splits at the bars. For "utc|utd", 7 characters long, start 0 ends at 3 and
                // gives "utc"; start 4 finds no further bar, ends at 7 and gives "utd"; start 8
                // ends the loop. The types are then 2027 and 2042.
                for (size_t start = 0; start <= rule.extension.size();) {
                    const size_t bar = std::min(rule.extension.find('|', start), rule.extension.size());
                    types.push_back(TypeOfExtension(rule.extension.substr(start, bar - start)));
                    start = bar + 1;
                }
                // Names listed as deliberately absent pass first. After that one matching
                // alternative is enough, and alternatives with an unknown extension are skipped.
                auto present = [&](const std::string& value) {
                    if (absent_.count(Lower(value)) > 0) return true;
                    for (int type : types)
                        if (type >= 0 && Present(value, static_cast<uint16_t>(type))) return true;
                    return false;
                };
                for (const GffFacts& facts : gffFacts_) {
                    if (!rule.table.empty() && facts.fileType != rule.table) continue;
                    for (const GffReference& ref : facts.resRefs)
                        if (ref.label == rule.column && !present(ref.value))
                            diagnostics_.Error(facts.file, ref.line,
                                               ref.label + " names missing '" + ref.value + "." + rule.extension + "'");
                }
                continue;
            }
            // The rules that get this far (ref, row and strref) each walk one column of a parsed
            // table; the other kinds have already continued.
            const auto found = tables_.find(Lower(rule.table));
            if (found == tables_.end()) {
                diagnostics_.Error(rule.origin.file, rule.origin.line, "no table '" + rule.table + "'");
                continue;
            }
            const std::string& file = found->second.first;
            const RuleTable& table = found->second.second;
            const int column = table.ColumnIndex(rule.column);
            if (column < 0) {
                diagnostics_.Error(file, 2, "no column '" + rule.column + "' (needed by " + rule.origin.file + ":" +
                                                std::to_string(rule.origin.line) + ")");
                continue;
            }
            // May be -1 here without harm: for a row rule the extension is a table name and for a
            // strref rule it is empty. Only the ref branch uses the type, and it tests for this
            // first.
            const int type = TypeOfExtension(rule.extension);
            for (size_t row = 0; row < table.rows.size(); ++row) {
                const std::string& cell = table.rows[row][static_cast<size_t>(column)];
                // Four asterisks mark a cell without a value, so there is nothing to resolve.
                if (cell == "****") continue;
                const int line = table.rowLines[row];
                if (rule.kind == "row") {
                    const auto target = tables_.find(Lower(rule.extension));
                    int32_t index = -1;
                    // The cell must be a whole number within the target table. With five rows
                    // there, 0 to 4 pass, while 5, -1 and "2a" are reported.
                    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), index);
                    if (target == tables_.end())
                        diagnostics_.Error(rule.origin.file, rule.origin.line, "no table '" + rule.extension + "'");
                    else if (error != std::errc() || end != cell.data() + cell.size() || index < 0 ||
                             static_cast<size_t>(index) >= target->second.second.rows.size())
                        diagnostics_.Error(file, line, rule.column + " '" + cell + "' is not a row of " + rule.extension);
                } else if (rule.kind == "ref") {
                    std::string target = cell;
                    if (!rule.pattern.empty()) {
                        target = rule.pattern;
                        // Pattern "c_%s" with cell "orc" gives "c_orc". The length limit below
                        // applies to this finished name, not to the cell, so a cell of 15
                        // characters is too long with that pattern.
                        target.replace(target.find("%s"), 2, cell);
                    }
                    if (target.size() > kMaxResRefLength)
                        diagnostics_.Error(file, line, "resref '" + target + "' is over 16 characters");
                    else if (type < 0 || !Present(target, static_cast<uint16_t>(type)))
                        diagnostics_.Error(file, line, rule.column + " names missing '" + target + "." + rule.extension + "'");
                } else {
                    // Parsed as signed, since zero and negative cells are accepted without a
                    // lookup. Only positive numbers have to exist in the talk table.
                    int32_t strRef = 0;
                    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), strRef);
                    if (error != std::errc() || end != cell.data() + cell.size())
                        diagnostics_.Error(file, line, rule.column + " '" + cell + "' is not a StrRef");
                    else if (strRef > 0 && !HasText(static_cast<uint32_t>(strRef)))
                        diagnostics_.Error(file, line, "StrRef " + cell + " has no talk-table text");
                }
            }
        }
        // Runs whatever checks.txt holds. In contrast to table cells, zero gets no exemption here:
        // each number recorded by the GFF compiler needs a text.
        for (const GffFacts& facts : gffFacts_)
            for (const auto& [strRef, line] : facts.strRefs)
                if (!HasText(strRef)) diagnostics_.Error(facts.file, line, "StrRef " + std::to_string(strRef) + " has no talk-table text");
        for (const auto& [sound, origin] : soundRefs_)
            if (!Present(sound, 4)) diagnostics_.Error(origin.file, origin.line, "missing sound '" + sound + ".wav'");
    }

    // Strips the origins, which the writers have no use for. This copies the resource bytes as
    // well, so each call costs as much memory as the group's contents.
    static std::vector<Resource> Plain(const OutputGroup& group) {
        std::vector<Resource> resources;
        for (const SourcedResource& item : group.resources) resources.push_back(item.resource);
        return resources;
    }

    // A failure is recorded and the caller carries on with the next output, so one run names each
    // file that could not be written.
    void Write(const fs::path& relative, const Bytes& bytes) {
        if (!WriteBytes(output_ / relative, bytes))
            diagnostics_.Error((output_ / relative).generic_string(), 0, "cannot write");
    }

    // Clears the previous outputs, keeping the program folder the build places beside them.
    void ClearOutputs() {
        std::error_code error;
        // Old outputs are removed first, because a resource dropped from the sources would
        // otherwise stay behind as a loose file. On a first build neither folder exists, and the
        // error code overloads keep that from throwing.
        fs::remove_all(output_ / kUserRoot, error);
        const fs::path install = output_ / kInstallRoot;
        if (!fs::is_directory(install, error)) return;
        for (const auto& entry : fs::directory_iterator(install, error))
            if (entry.path().filename() != "bin") fs::remove_all(entry.path(), error);
    }

    void WriteOutputs() {
        ClearOutputs();
        // The key lists its archives relative to the installation root, with backslashes.
        const fs::path keyPath(keyFile_);
        std::vector<Archive> archives;
        std::vector<uint32_t> sizes;
        for (const OutputGroup& group : groups_) {
            if (group.kind == "vlt") {
                // An output of "samplegame/data/base.vlt" is listed as "data/base.vlt" here, and
                // as "data\base.vlt" after the replacement.
                std::string listed = fs::path(group.output).lexically_relative(kInstallRoot).generic_string();
                std::replace(listed.begin(), listed.end(), '/', '\\');
                const Bytes vlt = WriteVlt(Plain(group));
                Write(group.output, vlt);
                archives.push_back({listed, Plain(group)});
                // Stays parallel to archives: the size at an index belongs to the archive at the
                // same index, so the two must be extended together. It is the length of the packed
                // file, known only once WriteVlt has run.
                sizes.push_back(static_cast<uint32_t>(vlt.size()));
            } else if (group.kind == "dir") {
                std::error_code error;
                // Made explicitly so that a group without resources still leaves its folder; Write
                // creates folders only on the way to a file.
                fs::create_directories(output_ / group.output, error);
                for (const Resource& resource : Plain(group))
                    Write(fs::path(group.output) / (resource.name + "." + ExtensionOfType(resource.type)), resource.bytes);
            } else {
                std::string signature = group.kind;
                std::transform(signature.begin(), signature.end(), signature.begin(), ::toupper);
                // The added blank fills the three-letter kind up to four characters, so "hak" is
                // passed as "HAK ".
                Write(group.output, WriteEncapsulated(signature + " ", "Korvessa sample: " + fs::path(group.output).stem().string(),
                                                      Plain(group)));
            }
        }
        // Written after the loop, because the key needs the names, contents and sizes of the
        // complete set of vlt archives, in manifest order.
        Write(keyPath, WriteKey(archives, sizes));
        for (const TalkOutput& output : talkTables_) {
            uint32_t count = 0;
            // The table is indexed by StrRef, so it needs the highest number plus one; talk_ is
            // ordered, which puts that number last. Numbers 0 and 5 give six entries, with 1 to 4
            // left as default entries. An empty map has no last element, hence the test.
            if (!talk_.empty()) count = talk_.rbegin()->first + 1;
            std::vector<TalkEntry> entries(count);
            for (const auto& [strRef, entry] : talk_) entries[strRef] = entry.first;
            Write(output.output, WriteTlk(entries, 0));
        }
        for (const TextOutput& text : textFiles_) {
            std::string content;
            if (!ReadText(sources_ / text.source, content)) {
                diagnostics_.Error(text.origin.file, text.origin.line, "cannot read '" + text.source + "'");
                continue;
            }
            Write(text.output, Bytes(content.begin(), content.end()));
        }
    }

    // What LoadSourceFile keeps of a compiled GFF source for RunChecks: the references it makes,
    // with line numbers for messages. The compiled bytes themselves go into the resource.
    struct GffFacts {
        std::string file;
        std::vector<GffReference> resRefs;
        std::vector<std::pair<uint32_t, int>> strRefs;
        std::string fileType;  // lower case, without blanks
        std::vector<GffReference> dwords;
    };
    struct TalkOutput {
        std::string output;
        Origin origin;
    };
    struct TextOutput {
        std::string output;
        std::string source;
        Origin origin;
    };

    fs::path sources_;
    fs::path output_;
    Diagnostics diagnostics_;
    std::string keyFile_;
    std::vector<OutputGroup> groups_;
    std::vector<TalkOutput> talkTables_;
    std::vector<TextOutput> textFiles_;
    std::vector<CheckRule> checks_;
    std::map<std::string, std::pair<std::string, RuleTable>> tables_;  // lower-case name -> file, cells
    std::vector<GffFacts> gffFacts_;
    std::map<uint32_t, std::pair<TalkEntry, Origin>> talk_;
    std::vector<std::pair<std::string, Origin>> soundRefs_;
    // Lower-case name and type of each packed resource. Filled by CheckArchives and read through
    // Present.
    std::set<std::pair<std::string, uint16_t>> present_;
    std::set<std::string> absent_;  // names of "absent" checks, lower case
    std::vector<MediaItem> images_, sounds_, boxes_;
    bool imagesRead_ = false, soundsRead_ = false, boxesRead_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Exactly two folders are expected. Exit code 2 marks wrong usage, as opposed to 1 for a build
    // with errors.
    if (argc != 3) {
        std::cerr << "usage: samplegame_builder <source folder> <output folder>\n";
        return 2;
    }
    return Builder(argv[1], argv[2]).Run();
}
