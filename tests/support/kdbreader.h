// A test-only reader of KDB debug files: parses every record so tests can check them
// against the code file of the same script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scripttest {

struct KdbStructure {
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;  // type name, field name
};

struct KdbFunction {
    uint32_t start = 0, end = 0;
    int32_t parameterCount = 0;
    std::string returnType, name;
    std::vector<std::string> parameterTypes;
};

struct KdbVariable {
    uint32_t start = 0, end = 0, location = 0;
    std::string type, name;
};

struct KdbLine {
    int32_t file = 0, line = 0;
    uint32_t start = 0, end = 0;
};

struct KdbFile {
    int32_t counts[5] = {};  // files, structures, functions, variables, lines
    std::vector<std::string> files;  // "N00 name" or "n01 name" as read
    std::vector<KdbStructure> structures;
    std::vector<KdbFunction> functions;
    std::vector<KdbVariable> variables;
    std::vector<KdbLine> lines;
};

// False, with the offending line in *error, when the text is not a well-formed KDB file
// or a count differs from the records that follow.
bool ReadKdb(const std::string& text, KdbFile* file, std::string* error);

}  // namespace scripttest
