// Script sets and spell sets: small INI files that store one script resref per event key
// (section "ResRefs") and numbered lists of spells (sections "Spells" + N).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "exobase/exostring.h"

namespace plat::rtl { class TIniFile; }
namespace plat::ui {
class TOpenDialog;
class TSaveDialog;
}  // namespace plat::ui

// The folder of script and spell sets: "scripttemplates" in the program's folder (the folder
// of the program file, never the current directory, which compiles and file dialogs move).
std::string ScriptTemplatesFolder();
// Ask for a script set in that folder, to read (an existing file) or to write (asking before
// an existing file is replaced); false when the designer cancels. The name is the dialog's FileName().
bool ChooseScriptSetToLoad(plat::ui::TOpenDialog& dialog);
bool ChooseScriptSetToSave(plat::ui::TSaveDialog& dialog);

class TPropertySet {
public:
    // Nothing is read yet; a missing file reads as empty.
    explicit TPropertySet(const std::string& fileName);
    ~TPropertySet();
    TPropertySet(const TPropertySet&) = delete;
    TPropertySet& operator=(const TPropertySet&) = delete;

    // The value of `key` in "ResRefs", else (StrRef not -1) the value of the key that is the
    // talk-table text of `strRef`; false when neither is there.
    bool ReadResRef(CExoString& value, const CExoString& key, int32_t strRef) const;
    // Writes the value under `key` (when not empty), and also under the talk-table-text key of
    // `strRef` when that key is already in the file.
    void WriteResRef(const CExoString& key, const CExoString& value, int32_t strRef);

    // "Count" of section "Spells" + set, 0 when absent, and at most the number of entries from
    // "Spell000" up to the first one missing.
    int32_t GetSpellCount(int32_t set) const;
    // Sets the outputs only when the entry holds three integers; each is held at the ends of its
    // output's range.
    void ReadSpell(int32_t set, int32_t index, uint16_t& spell, uint8_t& first, uint8_t& second) const;
    void EraseSpellSet(int32_t set);
    // Added spells are written by Flush (or the destructor), all of a set in one write.
    void AddSpell(int32_t set, uint16_t spell, uint8_t first, uint8_t second);
    void Flush();

    const std::string& FileName() const { return fileName_; }

    // Passes over the file's text made by the spell-set calls of every property set so far: a
    // set is read in one pass and written in one, whatever its size.
    static uint64_t SpellFilePasses();

private:
    // One spell section as read, with the keys added since.
    struct SpellSet {
        std::vector<std::pair<std::string, std::string>> entries;  // the key lines, in order
        std::unordered_map<std::string, size_t> firstOf;            // lower-cased key: first entry
        int32_t leading = 0;  // entries "Spell000" on without a gap
        std::vector<std::pair<std::string, std::string>> pending;   // written by Flush
    };
    SpellSet& Section(int32_t set) const;
    static const std::string* Value(const SpellSet& section, const std::string& key);

    std::string fileName_;
    std::unique_ptr<plat::rtl::TIniFile> ini_;
    mutable std::map<int32_t, SpellSet> spellSections_;
};
