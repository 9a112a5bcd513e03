// Helpers shared by the parts of the script editor window.
#pragma once
#include <cstdint>
#include <string>

#include "exobase/exostring.h"
#include "plat/ui/types.h"

namespace plat::ui { class TWinControl; }

namespace scripteditor {

inline constexpr uint16_t kScriptSourceType = 2009;
inline constexpr uint32_t kCaptionError = 63838;

plat::ui::UString Tlk(uint32_t strRef);
plat::ui::UString Wide(const CExoString& text);
plat::ui::UString Wide(const std::string& text);
std::string Narrow(const plat::ui::UString& text);
// The text of a talk-table format with its arguments, as the box shows it.
int Box(plat::ui::TWinControl* owner, const CExoString& text, const CExoString& caption, unsigned flags);
// Letters, digits and underscores, 1 to 16 of them: a name that may become a file name.
bool IsSafeScriptName(const std::string& name);
std::string Lower(std::string text);
// The directory of an alias without a trailing backslash; "" for an unknown alias.
std::string AliasFolder(const char* alias);
bool ScriptExists(const CExoString& name);
// The caption of a tab without its change mark.
plat::ui::UString WithoutMark(const plat::ui::UString& caption);

}  // namespace scripteditor
