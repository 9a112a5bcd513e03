#pragma once
// The line format shared by the manifest, the check list and the media lists: tokens separated
// by blanks, one entry a line, '#' starting a comment line.

#include <sstream>
#include <string>
#include <vector>

namespace samplegame {

// Calls visit(tokens, lineNumber) for every line that has tokens and is not a comment;
// line numbers count from 1.
template <typename Visit>
void ForEachTokenLine(const std::string& text, Visit visit) {
    std::istringstream stream(text);
    std::string line;
    int number = 0;
    while (std::getline(stream, line)) {
        ++number;
        std::istringstream fields(line);
        std::vector<std::string> tokens;
        for (std::string token; fields >> token;) tokens.push_back(token);
        if (tokens.empty() || tokens[0][0] == '#') continue;
        visit(tokens, number);
    }
}

}  // namespace samplegame
