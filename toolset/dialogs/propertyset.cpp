#include "dialogs/propertyset.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "plat/rtl/inifiles.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/sys/codepage.h"
#include "plat/sys/format.h"
#include "plat/sys/profile.h"
#include "plat/ui/dialogs.h"
#include "services/tlkstrings.h"

namespace {

constexpr const char* kResRefSection = "ResRefs";

std::string TextOf(const CExoString& text) { return text.Text() ? text.Text() : ""; }

std::string SpellSection(int32_t set) { return "Spells" + std::to_string(set); }

std::string SpellKey(int32_t index) { return plat::sys::FormatAnsi("Spell%03d", index); }

// One decimal integer at `at`, blanks before it allowed; false for none or beyond 32 bits.
bool ReadInteger(const char*& at, int32_t& value) {
    errno = 0;
    char* end = nullptr;
    const long long read = std::strtoll(at, &end, 10);
    if (end == at || errno != 0 || read < INT32_MIN || read > INT32_MAX) return false;
    value = static_cast<int32_t>(read);
    at = end;
    return true;
}

// "%d,%d,%d" as a scanner reads it: three integers, a comma after each of the first two.
bool ParseThreeIntegers(const std::string& text, int32_t (&values)[3]) {
    const char* at = text.c_str();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (*at != ',') return false;
            ++at;
        }
        if (!ReadInteger(at, values[i])) return false;
    }
    return true;
}

}  // namespace

std::string ScriptTemplatesFolder() {
    const std::string folder = plat::rtl::ExtractFilePath(plat::sys::ProgramFile());
    return plat::rtl::IncludeTrailingPathDelimiter(folder) + "scripttemplates";
}

bool ChooseScriptSetToLoad(plat::ui::TOpenDialog& dialog) {
    dialog.SetInitialDir(ScriptTemplatesFolder());
    dialog.SetFilter(u"(*.ini)|*.ini");
    dialog.SetOptions(plat::ui::ofHideReadOnly | plat::ui::ofFileMustExist | plat::ui::ofNoChangeDir);
    return dialog.Execute();
}

bool ChooseScriptSetToSave(plat::ui::TSaveDialog& dialog) {
    dialog.SetInitialDir(ScriptTemplatesFolder());
    dialog.SetFilter(u"(*.ini)|*.ini");
    dialog.SetDefaultExt(u"ini");
    dialog.SetOptions(plat::ui::ofHideReadOnly | plat::ui::ofOverwritePrompt | plat::ui::ofNoChangeDir);
    return dialog.Execute();
}

TPropertySet::TPropertySet(const std::string& fileName)
    : fileName_(fileName), ini_(std::make_unique<plat::rtl::TIniFile>(fileName)) {}

TPropertySet::~TPropertySet() { Flush(); }

bool TPropertySet::ReadResRef(CExoString& value, const CExoString& key, int32_t strRef) const {
    const std::string name = TextOf(key);
    if (!name.empty() && ini_->ValueExists(kResRefSection, name)) {
        value = CExoString(ini_->ReadString(kResRefSection, name, "").c_str());
        return true;
    }
    if (strRef == -1) return false;
    const std::string alternative = TextOf(GetTlkString(static_cast<uint32_t>(strRef)));
    if (alternative.empty() || !ini_->ValueExists(kResRefSection, alternative)) return false;
    value = CExoString(ini_->ReadString(kResRefSection, alternative, "").c_str());
    return true;
}

void TPropertySet::WriteResRef(const CExoString& key, const CExoString& value, int32_t strRef) {
    const std::string text = TextOf(value);
    if (strRef != -1) {
        const std::string alternative = TextOf(GetTlkString(static_cast<uint32_t>(strRef)));
        if (!alternative.empty() && ini_->ValueExists(kResRefSection, alternative))
            ini_->WriteString(kResRefSection, alternative, text);
    }
    const std::string name = TextOf(key);
    if (!name.empty()) ini_->WriteString(kResRefSection, name, text);
}

namespace {

uint64_t g_spellFilePasses = 0;

std::string LowerKey(const std::string& key) { return plat::sys::AnsiLowerCase(key); }

// An integer value as the ini layer reads one: "0x" hexadecimal or a 32-bit decimal, else `def`.
int32_t IniInteger(const std::string* text, int32_t def) {
    if (text == nullptr || text->empty()) return def;
    const std::string& s = *text;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return plat::rtl::StrToIntDef(s, def);
    if (s.find('$') != std::string::npos) return def;
    return plat::rtl::StrToIntDef(s, def);
}

}  // namespace

uint64_t TPropertySet::SpellFilePasses() { return g_spellFilePasses; }

// A section is read whole once, so that reading or adding n spells costs one pass over the file,
// not n.
TPropertySet::SpellSet& TPropertySet::Section(int32_t set) const {
    const auto found = spellSections_.find(set);
    if (found != spellSections_.end()) return found->second;
    SpellSet& section = spellSections_[set];
    ++g_spellFilePasses;
    section.entries = plat::sys::ProfileSectionValues(fileName_, SpellSection(set));
    for (size_t i = 0; i < section.entries.size(); ++i) section.firstOf.emplace(LowerKey(section.entries[i].first), i);
    while (Value(section, SpellKey(section.leading)) != nullptr) ++section.leading;
    return section;
}

const std::string* TPropertySet::Value(const SpellSet& section, const std::string& key) {
    const auto found = section.firstOf.find(LowerKey(key));
    return found == section.firstOf.end() ? nullptr : &section.entries[found->second].second;
}

// A "Count" beyond the entries that follow it counts only the leading run of entries present, so
// a damaged or hostile count never makes a caller read past the last spell.
int32_t TPropertySet::GetSpellCount(int32_t set) const {
    const SpellSet& section = Section(set);
    const int32_t count = IniInteger(Value(section, "Count"), 0);
    return count <= 0 ? 0 : std::min(count, section.leading);
}

// Values beyond a field's range are held at its ends, never wrapped: "-1" is spell 0, not 65535.
void TPropertySet::ReadSpell(int32_t set, int32_t index, uint16_t& spell, uint8_t& first, uint8_t& second) const {
    const std::string* stored = Value(Section(set), SpellKey(index));
    const std::string text = stored ? stored->substr(0, 2047) : "0,0,0";
    int32_t values[3];
    if (!ParseThreeIntegers(text, values)) return;
    spell = static_cast<uint16_t>(std::clamp<int32_t>(values[0], 0, UINT16_MAX));
    first = static_cast<uint8_t>(std::clamp<int32_t>(values[1], 0, UINT8_MAX));
    second = static_cast<uint8_t>(std::clamp<int32_t>(values[2], 0, UINT8_MAX));
}

void TPropertySet::EraseSpellSet(int32_t set) {
    // What is pending goes first, so that the erase meets the file as the calls left it.
    Flush();
    ++g_spellFilePasses;
    ini_->EraseSection(SpellSection(set));
    spellSections_.erase(set);
}

// Appends after the spells that can be read back, so a damaged count neither hides the new
// spell nor overflows.
void TPropertySet::AddSpell(int32_t set, uint16_t spell, uint8_t first, uint8_t second) {
    const int32_t count = GetSpellCount(set);
    SpellSet& section = Section(set);
    const auto put = [&section](const std::string& key, const std::string& value) {
        const auto [at, added] = section.firstOf.emplace(LowerKey(key), section.entries.size());
        if (added) section.entries.emplace_back(key, value);
        else section.entries[at->second].second = value;
        section.pending.emplace_back(key, value);
    };
    put(SpellKey(count), plat::sys::FormatAnsi("%d,%d,%d", spell, first, second));
    put("Count", std::to_string(count + 1));
    while (Value(section, SpellKey(section.leading)) != nullptr) ++section.leading;
}

void TPropertySet::Flush() {
    for (auto& [set, section] : spellSections_) {
        if (section.pending.empty()) continue;
        ++g_spellFilePasses;
        plat::sys::ProfileWriteKeys(fileName_, SpellSection(set), section.pending);
        section.pending.clear();
    }
    ini_->UpdateFile();
}
