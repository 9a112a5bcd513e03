/*
 * Reads and writes typed values in an ini file through the sys profile functions. Values travel as
 * text: the integer, bool and float methods convert around ReadString and WriteString, and these
 * methods hold no values between calls. Section and key listings come from the same profile layer
 * and are matched by AnsiSameText.
 */
#include "plat/rtl/inifiles.h"

#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "plat/sys/profile.h"

namespace plat::rtl {

namespace {
constexpr size_t kIniMaxChars = 2047;
}

TIniFile::TIniFile(std::string_view fileName) : fileName_(fileName) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    std::string out;
    sys::ProfileRead(fileName_, section, key, out, def, kIniMaxChars);
    return out;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // A null pointer is how DeleteKey asks for removal, so an empty value still goes out as a
    // pointer to a string.
    std::string v(value);
    sys::ProfileWrite(fileName_, section, key, &v);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
    // With an empty default, a missing key and an empty value both end in def.
    std::string s = ReadString(section, key, "");
    if (s.empty()) return def;
    // "0x10" gives 16, while "$10" gives def although StrToIntDef alone would read it as 16. A
    // bare "0x" is too short for this test and fails in the parser, which also gives def.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return StrToIntDef(s, def);
    if (s.find('$') != std::string::npos) return def;  // only "0x" counts as hexadecimal here
    return StrToIntDef(s, def);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // Any nonzero number is true; a word such as "yes" is no integer, so def comes back.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    std::string s = ReadString(section, key, "");
    return s.empty() ? def : StrToFloatDef(ToUString(s), def);
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    // FloatToStr picks the shortest text that reads back as the same double, so ReadFloat returns
    // the value written.
    WriteString(section, key, ToAnsi(FloatToStr(value)));
}

bool TIniFile::SectionExists(std::string_view section) const {
    for (const std::string& s : sys::ProfileSections(fileName_))
        if (sys::AnsiSameText(s, section)) return true;
    return false;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    for (const std::string& k : sys::ProfileKeys(fileName_, section))
        if (sys::AnsiSameText(k, key)) return true;
    return false;
}

void TIniFile::ReadSection(std::string_view section, TStrings& keys) const {
    keys.BeginUpdate();
    keys.Clear();
    for (const std::string& k : sys::ProfileKeys(fileName_, section)) keys.Add(ToUString(k));
    keys.EndUpdate();
}

void TIniFile::ReadSections(TStrings& sections) const {
    sections.BeginUpdate();
    sections.Clear();
    for (const std::string& s : sys::ProfileSections(fileName_)) sections.Add(ToUString(s));
    sections.EndUpdate();
}

void TIniFile::ReadSectionValues(std::string_view section, TStrings& lines) const {
    lines.BeginUpdate();
    lines.Clear();
    // Each line is rebuilt from the key and a separate ReadString, so it is not the raw text of
    // the file.
    for (const std::string& k : sys::ProfileKeys(fileName_, section))
        lines.Add(ToUString(k + "=" + ReadString(section, k, "")));
    lines.EndUpdate();
}

void TIniFile::EraseSection(std::string_view section) { sys::ProfileEraseSection(fileName_, section); }

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    sys::ProfileWrite(fileName_, section, key, nullptr);
}

}  // namespace plat::rtl
