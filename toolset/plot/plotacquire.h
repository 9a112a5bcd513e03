// The module's item-acquired script as the plot system shares it: the managed region between
// two marker lines in its main function, where plots keep their lines, and deleting a plot.
#pragma once
#include <string>
#include <vector>

#include "exobase/exostring.h"

inline constexpr const char* kDefaultAcquireScript = "onacquireitem";
inline constexpr const char* kManagedCodeBegins = "// PLOT WIZARD MANAGED CODE BEGINS";
inline constexpr const char* kManagedCodeEnds = "// PLOT WIZARD MANAGED CODE ENDS";

// Fills the list with the lines of the script source; cleared when there is none. The lines
// keep the script's bytes (text in the ANSI code page).
void LoadScriptLines(const CResRef& resRef, std::vector<CExoString>& lines);
// Writes the lines, each with a line end, as the script source into the work folder; false
// for an unsafe name, no lines or a failed write.
bool SaveScriptLines(const CResRef& resRef, const std::vector<CExoString>& lines);
// True when the text holds something other than blanks and comments before its end.
bool SkipBlankAndComments(const std::string& text);
