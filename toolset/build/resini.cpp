/*
 * Turns ini-style text into a list of sections with key/value entries and answers lookups on it.
 * ParseIniText builds the sections, IndexIniSections maps their names to positions, and
 * FindIniValue reads both together. The two resource classes run these steps in AfterRead and drop
 * the results in BeforeFree, which also cleans up after a failed parse. The index holds views into
 * the section names, so the section list must not change while an index built on it is in use.
 */
#include "build/resini.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t kMaxLineLength = 255;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

CExoString ToExoString(std::string_view text) { return CExoString(text.data(), static_cast<int>(text.size())); }

// The lines of a text: runs of CR and LF separate them, so no line is empty.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t position = 0;
    while (position < text.size()) {
        while (position < text.size() && IsLineEnd(text[position])) ++position;
        if (position == text.size()) break;
        size_t end = position;
        while (end < text.size() && !IsLineEnd(text[end])) ++end;
        lines.push_back(text.substr(position, end - position));
        position = end;
    }
    return lines;
}

bool StartsWithBracket(std::string_view line) {
    std::string_view trimmed = TrimBlanks(line);
    return !trimmed.empty() && trimmed.front() == '[';
}

}  // namespace

bool ParseIniText(const char* data, size_t size, std::vector<CResINISection>& sections) {
    sections.clear();
    if (data == nullptr) return false;
    // The earlier of the first NUL and `size` bounds the text, so the data needs no terminator.
    const std::string_view text(data, strnlen(data, size));
    const std::vector<std::string_view> lines = SplitLines(text);
    for (size_t index = 0; index < lines.size(); ++index) {
        const std::string_view line = lines[index];
        // Lines before the first header are passed over here, as are a section's own lines when
        // the outer loop reaches them again, and the lines after a "[" that is no header.
        if (!StartsWithBracket(line)) continue;
        // The section name runs to the first "]" after the "[", wherever it is; a "[" with no
        // "]" after it anywhere in the text is no header.
        const size_t open = static_cast<size_t>(line.data() - text.data()) + line.find('[');
        const size_t close = text.find(']', open + 1);
        if (close == std::string_view::npos) continue;
        CResINISection section;
        section.Name = ToExoString(text.substr(open + 1, close - open - 1));
        // Counts the lines of the section, with or without a "=". The entries must come out equal
        // in number: of three lines with one lacking "=", two entries stand against a count of
        // three, and the whole text is rejected. A line of blanks alone counts too.
        size_t counted = 0;
        for (size_t next = index + 1; next < lines.size() && !StartsWithBracket(lines[next]); ++next) {
            ++counted;
            const std::string_view cut = lines[next].substr(0, kMaxLineLength);
            const size_t equals = cut.find('=');
            if (equals == std::string_view::npos) continue;
            // The first "=" splits the line: "a = b=c" gives key "a" and value "b=c".
            section.Entries.push_back({ToExoString(TrimBlanks(cut.substr(0, equals))),
                                       ToExoString(TrimBlanks(cut.substr(equals + 1)))});
        }
        if (section.Entries.size() != counted) {
            sections.clear();
            return false;
        }
        sections.push_back(std::move(section));
    }
    return true;
}

void IndexIniSections(const std::vector<CResINISection>& sections, CResINISectionIndex& index) {
    index.clear();
    // emplace leaves an existing key alone, so of two sections with one name the earlier index
    // stays.
    for (size_t i = 0; i < sections.size(); ++i)
        index.emplace(std::string_view(sections[i].Name.Text()), static_cast<uint32_t>(i));
}

const CExoString* FindIniValue(const std::vector<CResINISection>& sections, const CResINISectionIndex& index,
                               const char* section, const char* key) {
    const auto found = index.find(std::string_view(section != nullptr ? section : ""));
    if (found == index.end()) return nullptr;
    const CExoString keyName(key);
    for (const CResINIEntry& entry : sections[found->second].Entries)
        if (entry.Key == keyName) return &entry.Value;
    return nullptr;
}

CResINI::~CResINI() { BeforeFree(); }

bool CResINI::BeforeFree() {
    m_bParsed = false;
    m_nParseSize = 0;
    // The index goes before the sections, because its views point into their names.
    m_lSectionIndex.clear();
    m_pSections.clear();
    m_nSectionCount = 0;
    return true;
}

bool CResINI::AfterRead() {
    if (GetData() == nullptr) return false;
    if (m_bParsed) return true;
    m_nParseSize = GetSize();
    if (!ParseIniText(static_cast<const char*>(GetData()), m_nParseSize, m_pSections)) {
        BeforeFree();
        return false;
    }
    m_nSectionCount = static_cast<uint32_t>(m_pSections.size());
    IndexIniSections(m_pSections, m_lSectionIndex);
    m_bParsed = true;
    return true;
}

CExoString CResINI::GetStringValue(const CExoString& section, const CExoString& key, const CExoString& def) const {
    const CExoString* value = FindIniValue(m_pSections, m_lSectionIndex, section.Text(), key.Text());
    return value != nullptr ? *value : def;
}

int CResINI::GetIntValue(const CExoString& section, const CExoString& key, int def) const {
    // The empty default makes a missing entry and an empty value look alike, so both give `def`. A
    // text without digits, such as "abc", gives 0 instead.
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
        // The cap at 2147483648 keeps the 64-bit sum from overflowing however many digits follow.
        // It is one above INT_MAX so that "-2147483648" still comes out exactly; "99999999999"
        // ends at 2147483647 and its negative at -2147483648.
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
    m_lSectionIndex.clear();
    m_pSections.clear();
    m_nSectionCount = 0;
    m_pCopy.clear();
    m_pCopy.shrink_to_fit();
    return true;
}

bool CResSET::AfterRead() {
    if (GetData() == nullptr) return false;
    if (m_bParsed) return true;
    const char* data = static_cast<const char*>(GetData());
    m_pCopy.assign(data, data + GetSize());
    m_pCopy.push_back('\0');
    m_nParseSize = GetSize();
    if (!ParseIniText(m_pCopy.data(), m_nParseSize, m_pSections)) {
        BeforeFree();
        return false;
    }
    m_nSectionCount = static_cast<uint32_t>(m_pSections.size());
    IndexIniSections(m_pSections, m_lSectionIndex);
    const CExoString* type = FindIniValue(m_pSections, m_lSectionIndex, "GENERAL", "Type");
    const CExoString* version = FindIniValue(m_pSections, m_lSectionIndex, "GENERAL", "Version");
    // The null tests come first, so a missing key is refused before its value is read.
    if (type == nullptr || version == nullptr || *type != "SET" || *version != "V1.0") {
        BeforeFree();
        return false;
    }
    m_bParsed = true;
    return true;
}

void CResSET::GetValue(const char* section, const char* key, char (&out)[kValueBufferSize]) const {
    out[0] = '\0';
    const CExoString* value = FindIniValue(m_pSections, m_lSectionIndex, section, key);
    if (value == nullptr) return;
    // One byte is kept for the NUL: a value of 300 characters is cut to 255, and out[255] ends it.
    const size_t length = std::min<size_t>(static_cast<size_t>(value->GetLength()), kValueBufferSize - 1);
    std::memcpy(out, value->Text(), length);
    out[length] = '\0';
}
