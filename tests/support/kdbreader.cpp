/*
 * Parses the text of a KDB debug file in one forward pass: the signature, a fixed-width line of
 * five counts, then one record a line, chosen by its first word. Field and parameter records
 * attach to the structure or function read last, so the order of lines matters. The counts are
 * compared with what was collected only after the last line. The first failure ends the parse with
 * a message and leaves the records read so far in the result.
 */
#include "support/kdbreader.h"

#include <cstdio>
#include <sstream>

namespace scripttest {

namespace {

// Leaves *at just past the word, so repeated calls walk the fields of a line; once the line is
// used up they return an empty word.
std::string Word(const std::string& line, size_t* at) {
    while (*at < line.size() && line[*at] == ' ') ++*at;
    const size_t start = *at;
    while (*at < line.size() && line[*at] != ' ') ++*at;
    return line.substr(start, *at - start);
}

// Clears *ok on a bad word but does not set it, so one flag gathers the outcome of several calls
// on the same line. Uppercase digits are refused.
uint32_t Hex(const std::string& word, bool* ok) {
    if (word.size() != 8 || word.find_first_not_of("0123456789abcdef") != std::string::npos) *ok = false;
    return static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 16));
}

}  // namespace

bool ReadKdb(const std::string& text, KdbFile* file, std::string* error) {
    *file = KdbFile{};
    if (text.compare(0, 9, "KDB V1.0\n") != 0) {
        *error = "signature";
        return false;
    }
    if (text.empty() || text.back() != '\n') {
        *error = "last line unterminated";
        return false;
    }
    std::istringstream in(text.substr(9));
    std::string line;
    // Five fields of seven characters and four separators make 5 * 7 + 4 = 39; sscanf skips blanks
    // freely, so only the length check holds the line to that width.
    if (!std::getline(in, line) ||
        std::sscanf(line.c_str(), "%7d %7d %7d %7d %7d", &file->counts[0], &file->counts[1], &file->counts[2],
                    &file->counts[3], &file->counts[4]) != 5 || line.size() != 39) {
        *error = "counts: " + line;
        return false;
    }
    while (std::getline(in, line)) {
        size_t at = 0;
        bool ok = true;
        const std::string tag = Word(line, &at);
        // A blank line gives an empty tag, whose tag[0] reads as the terminating zero, so it falls
        // through to the error branch.
        if ((tag[0] == 'N' || tag[0] == 'n') && tag.size() == 3) {
            file->files.push_back(line);
        } else if (tag == "s") {
            KdbStructure structure;
            Word(line, &at);
            structure.name = Word(line, &at);
            file->structures.push_back(structure);
        } else if (tag == "sf" && !file->structures.empty()) {
            // Taken in a statement of its own because the order in which call arguments are
            // evaluated is unspecified, and type must be read before name.
            const std::string type = Word(line, &at);
            file->structures.back().fields.emplace_back(type, Word(line, &at));
        } else if (tag == "f") {
            KdbFunction function;
            function.start = Hex(Word(line, &at), &ok);
            function.end = Hex(Word(line, &at), &ok);
            function.parameterCount = std::atoi(Word(line, &at).c_str());
            function.returnType = Word(line, &at);
            function.name = Word(line, &at);
            file->functions.push_back(function);
        } else if (tag == "fp" && !file->functions.empty()) {
            file->functions.back().parameterTypes.push_back(Word(line, &at));
        } else if (tag == "v") {
            KdbVariable variable;
            variable.start = Hex(Word(line, &at), &ok);
            variable.end = Hex(Word(line, &at), &ok);
            variable.location = Hex(Word(line, &at), &ok);
            variable.type = Word(line, &at);
            variable.name = Word(line, &at);
            file->variables.push_back(variable);
        } else if (tag.size() == 3 && tag[0] == 'l') {
            KdbLine record;
            // The digits after the l are the file number: l02 gives 2.
            record.file = std::atoi(tag.c_str() + 1);
            const std::string number = Word(line, &at);
            record.line = std::atoi(number.c_str());
            record.start = Hex(Word(line, &at), &ok);
            record.end = Hex(Word(line, &at), &ok);
            ok = ok && number.size() == 7;
            file->lines.push_back(record);
        } else {
            ok = false;
        }
        if (!ok) {
            *error = "record: " + line;
            return false;
        }
    }
    const size_t found[5] = {file->files.size(), file->structures.size(), file->functions.size(),
                             file->variables.size(), file->lines.size()};
    for (int i = 0; i < 5; ++i) {
        // A negative count turns into a huge unsigned value here and so cannot match.
        if (static_cast<size_t>(file->counts[i]) != found[i]) {
            *error = "count " + std::to_string(i);
            return false;
        }
    }
    return true;
}

}  // namespace scripttest
