// The line search of find in files: one hit per line at most.
#pragma once
#include <string>
#include <vector>

// Indexes of the lines holding `text`. Without `matchCase` both sides are
// lower-cased; with `wholeWord` a hit has no letter, digit or "_" on either side.
std::vector<int> SearchScriptLines(const std::vector<std::u16string>& lines, const std::u16string& text,
                                   bool wholeWord, bool matchCase);
