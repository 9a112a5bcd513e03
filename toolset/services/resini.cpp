/*
 * Splits ini text into sections and key=value entries and answers look-ups by exact section and
 * key name. CResINIText copies the bytes once; sections, entries and the name index are views into
 * that copy, so they hold only until the next Parse or Clear. CResINI and CResSET parse in
 * AfterRead and drop the result in BeforeFree, and their getters all go through CResINIText::Find.
 * CResSET also rejects a text whose "GENERAL" values are not the expected ones.
 */
#include "services/resini.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <string_view>

namespace {

// Counts from the start of the line, leading blanks included, and applies to entry lines; a
// header's name is taken uncut.
constexpr size_t kMaxLineLength = 255;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

// One pass over the lines (runs of CR and LF separate them, so no line is empty). A line whose
// first non-blank character is "[" ends the section before it; it opens one when a "]" follows
// anywhere later in the text, the name running to that "]". Lines outside any section are
// ignored; inside one each must hold "=".
bool CResINIText::Parse(const char* data, size_t size) {
    Clear();
    if (data == nullptr) return false;
    // Stops at the first NUL or at `size`, so the data need not be terminated.
    const size_t length = strnlen(data, size);
    m_text.assign(data, data + length);
    const std::string_view text(m_text.data(), m_text.size());
    bool inSection = false;
    // From here on the text holds no "]" (found once, so that many such headers stay cheap).
    size_t noCloseFrom = std::string_view::npos;
    size_t position = 0;
    while (position < text.size()) {
        while (position < text.size() && IsLineEnd(text[position])) ++position;
        // A text ending in CR or LF would otherwise yield an empty last line, which has no "=" and
        // would fail the parse inside a section.
        if (position == text.size()) break;
        size_t end = position;
        while (end < text.size() && !IsLineEnd(text[end])) ++end;
        const std::string_view line = text.substr(position, end - position);
        const size_t lineStart = position;
        // Moved on before the line is judged, so that each `continue` below goes to the next line.
        position = end;
        size_t first = 0;
        while (first < line.size() && IsBlank(line[first])) ++first;
        if (first < line.size() && line[first] == '[') {
            inSection = false;
            const size_t open = lineStart + first;
            // The search runs past the end of the line: in "[a", "k=1", "[b]" the first name runs
            // from "a" up to the "]" of the third line. Scanning still resumes at the second line,
            // so "k=1" becomes an entry of that section.
            const size_t close = open + 1 >= noCloseFrom ? std::string_view::npos : text.find(']', open + 1);
            if (close == std::string_view::npos) {
                noCloseFrom = std::min(noCloseFrom, open + 1);
                continue;
            }
            inSection = true;
            CResINISection section;
            section.Name = text.substr(open + 1, close - open - 1);
            // Entries are added only to the last section, so each section's entries lie side by
            // side and a start and a count describe them.
            section.FirstEntry = static_cast<uint32_t>(m_entries.size());
            m_sections.push_back(section);
            continue;
        }
        if (!inSection) continue;
        const std::string_view cut = line.substr(0, kMaxLineLength);
        const size_t equals = cut.find('=');
        // One such line discards the whole text, not just its section. A line of blanks fails too,
        // and so does one whose first "=" comes after the 255th character.
        if (equals == std::string_view::npos) {
            Clear();
            return false;
        }
        // The first "=" splits the line: "a = b=c" gives the key "a" and the value "b=c".
        m_entries.push_back({TrimBlanks(cut.substr(0, equals)), TrimBlanks(cut.substr(equals + 1))});
        ++m_sections.back().EntryCount;
    }
    m_index.reserve(m_sections.size());
    // emplace keeps an existing name, which is what makes the first section of a repeated name
    // win.
    for (size_t i = 0; i < m_sections.size(); ++i) m_index.emplace(m_sections[i].Name, static_cast<uint32_t>(i));
    static std::atomic<uint64_t> parses{0};
    // The counter is shared by all texts and threads and starts at 1, so no two parses have the
    // same number and 0 stays free for "nothing parsed".
    m_generation = ++parses;
    return true;
}

void CResINIText::Clear() {
    m_generation = 0;
    m_index.clear();
    m_sections.clear();
    m_entries.clear();
    m_text.clear();
}

// Keys are compared one after another within the section, so the first of a repeated key wins. The
// result points into m_entries and is good until the next Parse or Clear.
const std::string_view* CResINIText::Find(std::string_view section, std::string_view key) const {
    // Readers ask for key after key of one section (a tile's thirty): the section last found on
    // this thread is tried before the index.
    // The cache holds no view: the name compared is this parse's own.
    thread_local struct {
        uint64_t generation = 0;
        uint32_t index = 0;
    } last;
    uint32_t index;
    // A new thread's cache also starts at generation 0, so an unparsed text must not be allowed to
    // match it.
    if (m_generation != 0 && last.generation == m_generation && last.index < m_sections.size() &&
        m_sections[last.index].Name == section) {
        index = last.index;
    } else {
        const auto found = m_index.find(section);
        if (found == m_index.end()) return nullptr;
        index = found->second;
        last.generation = m_generation;
        last.index = index;
    }
    const CResINISection& owner = m_sections[index];
    // For a last section without entries this is the end of the array; the loop then never reads
    // it.
    const CResINIEntry* entry = m_entries.data() + owner.FirstEntry;
    for (const CResINIEntry* last = entry + owner.EntryCount; entry != last; ++entry)
        if (entry->Key == key) return &entry->Value;
    return nullptr;
}

CResINI::~CResINI() { BeforeFree(); }

// Clearing m_bParsed makes the next AfterRead parse again instead of keeping views of the old
// text.
bool CResINI::BeforeFree() {
    m_bParsed = false;
    m_nParseSize = 0;
    m_pSections.Clear();
    m_nSectionCount = 0;
    return true;
}

// Does nothing more once parsed; a failed parse goes through BeforeFree so that size, count and
// flag fall back together.
bool CResINI::AfterRead() {
    if (GetData() == nullptr) return false;
    if (m_bParsed) return true;
    m_nParseSize = GetSize();
    if (!m_pSections.Parse(static_cast<const char*>(GetData()), m_nParseSize)) {
        BeforeFree();
        return false;
    }
    m_nSectionCount = static_cast<uint32_t>(m_pSections.Sections().size());
    m_bParsed = true;
    return true;
}

CExoString CResINI::GetStringValue(const CExoString& section, const CExoString& key, const CExoString& def) const {
    const std::string_view* value = m_pSections.Find(section.Text(), key.Text());
    return value != nullptr ? CExoString(value->data(), static_cast<int>(value->size())) : def;
}

// The empty default passed on makes a missing key and an empty value look alike, and both give
// `def`. A value without leading digits, such as "abc", gives 0 instead.
int CResINI::GetIntValue(const CExoString& section, const CExoString& key, int def) const {
    const CExoString value = GetStringValue(section, key, CExoString());
    if (value.IsEmpty()) return def;
    // As atol: leading white space, an optional sign, then decimal digits.
    const char* text = value.Text();
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    int64_t number = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        number = number * 10 + (*text - '0');
        // Clamping after each digit keeps the 64-bit number from overflowing however long the
        // value is. The bound is 2147483648, one above INT_MAX, so that "-2147483648" comes out
        // exact; without the sign it is lowered to 2147483647 below.
        if (number > static_cast<int64_t>(INT_MAX) + 1) number = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative) number = -number;
    if (number > INT_MAX) number = INT_MAX;
    return static_cast<int>(number);
}

CResSET::~CResSET() { BeforeFree(); }

bool CResSET::BeforeFree() {
    m_bParsed = false;
    m_nParseSize = 0;
    m_pSections.Clear();
    m_nSectionCount = 0;
    return true;
}

// The flag is set only after the "GENERAL" test, so a text that parses but fails the test is
// dropped as well.
bool CResSET::AfterRead() {
    if (GetData() == nullptr) return false;
    if (m_bParsed) return true;
    m_nParseSize = GetSize();
    if (!m_pSections.Parse(static_cast<const char*>(GetData()), m_nParseSize)) {
        BeforeFree();
        return false;
    }
    m_nSectionCount = static_cast<uint32_t>(m_pSections.Sections().size());
    const std::string_view* type = m_pSections.Find("GENERAL", "Type");
    const std::string_view* version = m_pSections.Find("GENERAL", "Version");
    if (type == nullptr || version == nullptr || *type != "SET" || *version != "V1.0") {
        BeforeFree();
        return false;
    }
    m_bParsed = true;
    return true;
}

// Null names are looked up as empty ones, and `out` is terminated on each path.
void CResSET::GetValue(const char* section, const char* key, char (&out)[kValueBufferSize]) const {
    out[0] = '\0';
    const std::string_view* value = m_pSections.Find(section != nullptr ? section : "", key != nullptr ? key : "");
    if (value == nullptr) return;
    // An entry line is cut at 255 characters including its "=", so a value has at most 254; the
    // bound keeps the copy inside `out` without relying on that.
    const size_t length = std::min<size_t>(value->size(), kValueBufferSize - 1);
    std::memcpy(out, value->data(), length);
    out[length] = '\0';
}
