/*
 * Scans a tileset text line by line, tracking whether the current line lies in the first [GENERAL]
 * section, and collects Type and Version from there. The verdict falls after the last line, so the
 * two keys may come in either order.
 */
#include "tilesetcheck.h"

#include <sstream>

namespace samplegame {

namespace {

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

bool CheckTilesetText(const std::string& file, const std::string& text, Diagnostics& diagnostics) {
    std::istringstream lines(text);
    std::string line, section, type, version;
    bool inGeneral = false, seenGeneral = false;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (!line.empty() && line.front() == '[') {
            // For "[GENERAL]" the bracket is at 8, so 7 characters are taken; without a closing
            // bracket the rest of the line is the name.
            section = line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1);
            // The first [GENERAL] counts, as when the editor reads it.
            inGeneral = section == "GENERAL" && !seenGeneral;
            seenGeneral = seenGeneral || inGeneral;
            continue;
        }
        const size_t equals = line.find('=');
        if (!inGeneral || equals == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
        // The first value that is not empty wins; later repeats are ignored.
        if (key == "Type" && type.empty()) type = value;
        if (key == "Version" && version.empty()) version = value;
    }
    if (type == "SET" && version == "V1.0") return true;
    diagnostics.Error(file, 0, "a tileset needs [GENERAL] Type=SET and Version=V1.0 (found Type='" + type +
                                   "', Version='" + version + "')");
    return false;
}

}  // namespace samplegame
