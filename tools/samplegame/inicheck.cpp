/*
 * Walks the text line by line and reports each non-empty line under a section that is neither a
 * header nor holds "=", then the lack of any section. Lines above the first header go unchecked.
 */
#include "inicheck.h"

#include <algorithm>

namespace samplegame {

bool CheckIniText(const std::string& file, const std::string& text, Diagnostics& diagnostics) {
    bool inSection = false, ok = true;
    int number = 0;
    size_t position = 0;
    while (position <= text.size()) {
        const size_t end = std::min(text.find('\n', position), text.size());
        std::string line = text.substr(position, end - position);
        position = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Runs of line ends separate lines, so an empty line is no line at all.
        if (line.empty()) continue;
        // Blanks may precede the bracket. A line of blanks alone counts as neither empty nor a
        // header, so under a section it is reported.
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '[') {
            inSection = true;
            continue;
        }
        if (inSection && line.find('=') == std::string::npos) {
            diagnostics.Error(file, number, "a line under a section needs '=' or the editor drops the whole text");
            ok = false;
        }
    }
    if (!inSection) {
        diagnostics.Error(file, 0, "an ini text needs a [section] header");
        ok = false;
    }
    return ok;
}

}  // namespace samplegame
