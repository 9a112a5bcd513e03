// TIniFile over the system layer's profile engine; every write goes to disk at once.
#pragma once
#include <string>
#include <string_view>

#include "plat/rtl/classes.h"

namespace plat::rtl {

// A forward declaration is enough because the lists are only passed by reference; code that uses
// one needs the full type from strings.h.
class TStrings;

class TIniFile : public TObject {
    // Supplies the class record behind ClassName() and Is<TIniFile>(), with TObject as its parent.
    PLAT_CLASS(TIniFile, TObject)
public:
    explicit TIniFile(std::string_view fileName);
    const std::string& FileName() const { return fileName_; }

    // Returned by value, so the text stays valid after later writes and after this object is gone.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // "0x" hexadecimal or a 32-bit decimal, else the default.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    void WriteBool(std::string_view section, std::string_view key, bool value);  // "1"/"0"
    double ReadFloat(std::string_view section, std::string_view key, double def) const;
    void WriteFloat(std::string_view section, std::string_view key, double value);
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // The caller creates the list and keeps ownership of it, here and in the two reads below.
    void ReadSection(std::string_view section, TStrings& keys) const;
    void ReadSections(TStrings& sections) const;
    void ReadSectionValues(std::string_view section, TStrings& lines) const;
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);
    void UpdateFile() {}  // writes are immediate

private:
    // FileName() returns a reference to this string, so that reference must not be kept beyond the
    // object's life.
    std::string fileName_;
};

}  // namespace plat::rtl
