// Resrefs and tags built and filtered from typed text, the reserved name
// spaces of the game's own resources, blueprint type pairs and the warnings
// about resource names.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"

namespace plat::rtl { class TObject; }
namespace plat::ui { class TWinControl; }

inline constexpr int kMaxTagLength = 32;

// A resref of at most 16 word characters (letters, digits, '_') from a name.
// With a replacement character every other character of the first 16 is
// replaced; without one (0) other characters are dropped. A name holding
// anything but word characters and blanks gives the default, unless that is
// empty; a name with no word character gives the default too.
CResRef MakeResRefFromName(const CExoString& name, char replacement, const CExoString& defaultName);
// The same rule for tags: at most 32 characters, no default.
CExoString MakeTagFromName(const CExoString& name, char replacement);
// True when the name holds only word characters, at most 16 (also when empty).
bool IsNormalisedResRef(const CExoString& name);
// The characters as stored, lower-cased, surrounding blanks removed.
CExoString ResRefToString(const CResRef& resRef);

// OnChange handlers: keep a resref (lower case) or a tag (case kept) in the box.
void FilterEditResRefText(plat::rtl::TObject* sender);
void FilterComboResRefText(plat::rtl::TObject* sender);
void FilterEditTagText(plat::rtl::TObject* sender);

// The blueprint ("UT") type and the family type of either type of a
// blueprint pair; 0xFFFF for any other type.
uint16_t BlueprintUTType(uint16_t type);
uint16_t BlueprintTypeFamily(uint16_t type);

// The name without one reserved prefix: "kr_", "plc_", or "x"/"X", a digit
// and "_" (recognised from three characters on).
CExoString StripReservedPrefix(const CExoString& name);
// `isFree` := the resref lies outside the reserved name spaces (the "x1_"
// form needs four characters here). A reserved name asks, unless quiet or
// the "NameSpace Warning" is off; false only when the designer says No.
bool CheckReservedResRef(const CResRef& resRef, bool& isFree, bool quiet);

// The "Never warn again" warning without an owner: Yes and No, or only OK.
// `keepWarning` := 0 when the box was checked, else 1; false only for No.
bool ShowNeverWarnAgain(const CExoString& text, const CExoString& caption, int32_t& keepWarning, bool yesNo);
// The warning about a blueprint's file in the module's work folder.
void WarnResourceFileProblem(plat::ui::TWinControl* owner, const CResRef& resRef, uint16_t type, bool keepPreview);
// The warning that an inventory item's blueprint is missing, owned by
// ToolsetGlobals.OwnerWindow.
void ShowMissingBlueprintWarning(const CExoString& resRef, uint16_t type);
// While one lives, ShowMissingBlueprintWarning shows no box: each missing file is reported
// once in the message log instead (work that computes values, such as ratings, and must not
// stop for questions).
class TQuietMissingBlueprints {
public:
    TQuietMissingBlueprints();
    ~TQuietMissingBlueprints();
    TQuietMissingBlueprints(const TQuietMissingBlueprints&) = delete;
    TQuietMissingBlueprints& operator=(const TQuietMissingBlueprints&) = delete;
};
