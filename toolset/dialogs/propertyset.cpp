#include "dialogs/propertyset.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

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

TPropertySet::~TPropertySet() = default;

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

// A "Count" beyond the entries that follow it counts only the leading run of entries present, so
// a damaged or hostile count never makes a caller read past the last spell.
int32_t TPropertySet::GetSpellCount(int32_t set) const {
    const std::string section = SpellSection(set);
    const int32_t count = ini_->ReadInteger(section, "Count", 0);
    std::set<std::string> keys;
    for (const std::string& key : plat::sys::ProfileKeys(fileName_, section)) keys.insert(plat::sys::AnsiLowerCase(key));
    int32_t present = 0;
    while (present < count && keys.count(plat::sys::AnsiLowerCase(SpellKey(present))) > 0) ++present;
    return present;
}

void TPropertySet::ReadSpell(int32_t set, int32_t index, uint16_t& spell, uint8_t& first, uint8_t& second) const {
    const std::string text = ini_->ReadString(SpellSection(set), SpellKey(index), "0,0,0");
    int32_t values[3];
    if (!ParseThreeIntegers(text, values)) return;
    spell = static_cast<uint16_t>(values[0]);
    first = static_cast<uint8_t>(values[1]);
    second = static_cast<uint8_t>(values[2]);
}

void TPropertySet::EraseSpellSet(int32_t set) { ini_->EraseSection(SpellSection(set)); }

// Appends after the spells that can be read back, so a damaged count neither hides the new
// spell nor overflows.
void TPropertySet::AddSpell(int32_t set, uint16_t spell, uint8_t first, uint8_t second) {
    const std::string section = SpellSection(set);
    const int32_t count = GetSpellCount(set);
    ini_->WriteString(section, SpellKey(count), plat::sys::FormatAnsi("%d,%d,%d", spell, first, second));
    ini_->WriteInteger(section, "Count", count + 1);
}

void TPropertySet::Flush() { ini_->UpdateFile(); }
