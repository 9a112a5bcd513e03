/*
 * Turns typed names into resrefs and tags, tells reserved prefixes and blueprint type pairs, and
 * words the warnings about resource names. FilterName does the filtering for both kinds of name;
 * the text box handlers pass the box's text through it and write the result back with
 * FilterBoxText. Missing blueprints are shown in a box, or posted to the message queue while a
 * TQuietMissingBlueprints lives, with a count and a set of reported names shared by the whole
 * program.
 */
#include "services/resrefrules.h"

#include <cctype>
#include <set>
#include <string>

#include <string>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/stdctrls.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "services/messagequeue.h"
#include "services/toolsetglobals.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// ASCII ranges only, whatever the locale: accented letters count as other characters.
bool IsWordCharacter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The copied word characters of a name, and whether it held anything but word
// characters and blanks.
struct Filtered {
    std::string text;
    bool bad = false;
};

// The limit counts different things in the two modes. With a replacement it counts characters
// read, and a bad one beyond it goes unnoticed; without one it counts characters kept, and the
// whole name is checked. "my sword!" gives "my_sword_" with '_' and "mysword" with 0, and is bad
// both times because of the "!".
Filtered FilterName(const CExoString& name, char replacement, int limit) {
    Filtered result;
    const int length = name.GetLength();
    if (replacement != 0) {
        for (int i = 0; i < length && i < limit; ++i) {
            unsigned char c = name[i];
            if (IsWordCharacter(c)) result.text += static_cast<char>(c);
            else {
                result.text += replacement;
                if (c != ' ') result.bad = true;
            }
        }
    } else {
        for (int i = 0; i < length; ++i) {
            unsigned char c = name[i];
            if (IsWordCharacter(c)) {
                if (static_cast<int>(result.text.size()) < limit) result.text += static_cast<char>(c);
            } else if (c != ' ') {
                result.bad = true;
            }
        }
    }
    return result;
}

CExoString Exo(const std::string& text) { return CExoString(text.c_str(), static_cast<int>(text.size())); }

// Only the text is lower-cased, so the prefix must be given in lower case.
bool StartsWithNoCase(const CExoString& text, const char* prefix) {
    return text.Left(static_cast<int>(std::char_traits<char>::length(prefix))).LowerCase() == CExoString(prefix);
}

// "x" or "X", a digit and "_".
bool HasExpansionPrefix(const CExoString& text) {
    // Reads three characters; the callers check the length first.
    return (text[0] == 'x' || text[0] == 'X') && IsDigit(text[1]) && text[2] == '_';
}

// Writes the text back when it differs, with the caret after its end and nothing selected.
void FilterBoxText(TWinControl& box, const CExoString& filtered, bool isEdit) {
    plat::rtl::UString text = plat::rtl::ToUString(filtered.Text());
    // Leaves the caret where the user is typing when the filter changed nothing.
    if (box.Text() == text) return;
    box.SetText(text);
    if (isEdit) {
        auto& edit = static_cast<TCustomEdit&>(box);
        edit.SetSelStart(static_cast<int>(text.size()));
        edit.SetSelLength(0);
    } else {
        auto& combo = static_cast<TComboBox&>(box);
        combo.SetSelStart(static_cast<int>(text.size()));
        combo.SetSelLength(0);
    }
}

CExoString AnsiText(const TControl& control) { return Exo(plat::rtl::ToAnsi(control.Text())); }

// Null for any other sender, which makes the handlers do nothing.
TCustomEdit* EditBox(TObject* sender) {
    if (sender && (sender->Is<TEdit>() || sender->Is<TMaskEdit>())) return static_cast<TCustomEdit*>(sender);
    return nullptr;
}

struct BlueprintPair {
    uint16_t family, blueprint;
};
// Types 2055 and 2058 have an extension below but no pair here, so both pair look-ups answer
// 0xFFFF for them.
constexpr BlueprintPair kBlueprintPairs[] = {
    {2024, 2025}, {2026, 2027}, {2031, 2032}, {2034, 2035},
    {2039, 2040}, {2041, 2042}, {2043, 2044}, {2050, 2051},
};

// Knows blueprint types, not family types: 2025 gives "uti", while 2024 gives an empty extension.
const char* MissingBlueprintExtension(uint16_t type) {
    struct Entry {
        uint16_t type;
        const char* extension;
    };
    static constexpr Entry kExtensions[] = {
        {2025, "uti"}, {2027, "utc"}, {2032, "utt"}, {2035, "uts"}, {2040, "ute"},
        {2042, "utd"}, {2044, "utp"}, {2051, "utm"}, {2055, "utg"}, {2058, "utw"},
    };
    for (const Entry& e : kExtensions)
        if (e.type == type) return e.extension;
    return "";
}

}  // namespace

// With 0 as replacement and the default "item", "Iron Sword" gives "IronSword" but "Iron Sword!"
// gives "item"; with an empty default the latter gives "IronSword" too. With '_' a name of two
// blanks becomes "__", which is neither empty nor bad and is kept over the default.
CResRef MakeResRefFromName(const CExoString& name, char replacement, const CExoString& defaultName) {
    Filtered filtered = FilterName(name, replacement, CResRef::kMaxLength);
    if (!filtered.text.empty() && (!filtered.bad || defaultName.IsEmpty())) return CResRef(Exo(filtered.text));
    return CResRef(defaultName);
}

// The bad flag is ignored here: other characters are dropped or replaced and the rest is kept.
CExoString MakeTagFromName(const CExoString& name, char replacement) {
    return Exo(FilterName(name, replacement, kMaxTagLength).text);
}

// Filters the name and compares the result, letter case aside. A dropped character or a cut
// changes the text, so "my sword" and a name of 17 letters both fail.
bool IsNormalisedResRef(const CExoString& name) {
    CExoString made = CExoString(MakeResRefFromName(name, 0, CExoString()));
    return made.LowerCase() == name.LowerCase();
}

// Only blanks at the ends go, inner ones stay; a resref of blanks alone gives an empty string.
CExoString ResRefToString(const CResRef& resRef) {
    std::string text = CExoString(resRef).LowerCase().Text();
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return CExoString();
    size_t last = text.find_last_not_of(' ');
    return Exo(text.substr(first, last - first + 1));
}

// The empty default matters: with it a bad character is just dropped, so "My Sword!" becomes
// "mysword" rather than some other name.
void FilterEditResRefText(TObject* sender) {
    if (TCustomEdit* edit = EditBox(sender))
        FilterBoxText(*edit, ResRefToString(MakeResRefFromName(AnsiText(*edit), 0, CExoString())), true);
}

// Separate from the edit handler because the caret has to be set through TComboBox.
void FilterComboResRefText(TObject* sender) {
    if (!sender || !sender->Is<TComboBox>()) return;
    auto* combo = static_cast<TComboBox*>(sender);
    FilterBoxText(*combo, ResRefToString(MakeResRefFromName(AnsiText(*combo), 0, CExoString())), false);
}

void FilterEditTagText(TObject* sender) {
    if (TCustomEdit* edit = EditBox(sender)) FilterBoxText(*edit, MakeTagFromName(AnsiText(*edit), 0), true);
}

// Either half of a pair may be passed: 2024 and 2025 both give 2025.
uint16_t BlueprintUTType(uint16_t type) {
    for (const BlueprintPair& pair : kBlueprintPairs)
        if (pair.family == type || pair.blueprint == type) return pair.blueprint;
    return 0xFFFF;
}

uint16_t BlueprintTypeFamily(uint16_t type) {
    for (const BlueprintPair& pair : kBlueprintPairs)
        if (pair.family == type || pair.blueprint == type) return pair.family;
    return 0xFFFF;
}

// One prefix at most is removed: "kr_plc_a" gives "plc_a". A name that is only a prefix, such as
// "x1_", gives an empty string.
CExoString StripReservedPrefix(const CExoString& name) {
    if (StartsWithNoCase(name, "kr_")) return name.SubString(3);
    if (StartsWithNoCase(name, "plc_")) return name.SubString(4);
    if (name.GetLength() >= 3 && HasExpansionPrefix(name)) return name.SubString(3);
    return name;
}

// True does not mean the name is free: a reserved name also gives true when nothing is asked or
// the answer is Yes. A caller that needs to know reads `isFree`.
bool CheckReservedResRef(const CResRef& resRef, bool& isFree, bool quiet) {
    const CExoString name(resRef);
    // "kr_" alone is reserved already, while "x1_" alone is free and "x1_a" is not.
    isFree = !(StartsWithNoCase(name, "kr_") || StartsWithNoCase(name, "plc_") ||
               (name.GetLength() >= 4 && HasExpansionPrefix(name)));
    if (isFree || quiet || !KRTOptions || KRTOptions->NameSpaceWarning == 0) return true;
    // The option itself is passed by reference, so checking the box switches this warning off for
    // later calls.
    return ShowNeverWarnAgain(FormatTlkString(67311), FormatTlkString(63840), KRTOptions->NameSpaceWarning, true);
}

bool ShowNeverWarnAgain(const CExoString& text, const CExoString& caption, int32_t& keepWarning, bool yesNo) {
    return ShowWarningDialog(text.Text(), caption.Text(), &keepWarning, yesNo, nullptr);
}

// Without the alias list the message names the bare file. The folder is joined as it stands, so
// the alias path has to end in its own separator.
void WarnResourceFileProblem(TWinControl* owner, const CResRef& resRef, uint16_t type, bool keepPreview) {
    CExoString folder;
    if (g_pExoBase && g_pExoBase->Aliases) folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    CExoString path = folder + ResRefToString(resRef) + CExoString(".") + ExoExtensionOfType(type);
    CExoString text = FormatTlkString(8129, path);
    CExoString caption = FormatTlkString(8130);
    const unsigned flags = MB_OK | MB_ICONWARNING;
    if (keepPreview) ShowMessageBox(owner, text.Text(), caption.Text(), flags, nullptr);
    else ShowMessageBoxHidePreview(owner, text.Text(), caption.Text(), flags);
}

namespace {
// A count rather than a flag, so that quiet scopes may nest.
int g_quietMissingBlueprints = 0;
std::set<std::string> g_reportedMissingBlueprints;  // lower-cased file names, while quiet
}  // namespace

TQuietMissingBlueprints::TQuietMissingBlueprints() { ++g_quietMissingBlueprints; }
TQuietMissingBlueprints::~TQuietMissingBlueprints() {
    // Only the end of the outermost scope forgets the names; the next quiet stretch reports each
    // file anew.
    if (--g_quietMissingBlueprints == 0) g_reportedMissingBlueprints.clear();
}

// The quiet branch returns before any box can open.
void ShowMissingBlueprintWarning(const CExoString& resRef, uint16_t type) {
    CExoString name = resRef + CExoString(".") + CExoString(MissingBlueprintExtension(type));
    CExoString text = FormatTlkString(67232, name);
    if (g_quietMissingBlueprints > 0) {
        std::string key = name.Text() ? name.Text() : "";
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // insert tells whether the name is new, so "A.uti" and "a.uti" in one quiet stretch give a
        // single message. The name counts as reported even when there is no queue to post to.
        if (g_reportedMissingBlueprints.insert(key).second && ToolsetGlobals.MessageQueue != nullptr)
            ToolsetGlobals.MessageQueue->Post(text, false);
        return;
    }
    CExoString caption = GetTlkString(63838);
    ShowMessageBoxHidePreview(ToolsetGlobals.OwnerWindow, text.Text(), caption.Text(), MB_OK | MB_ICONWARNING);
}
