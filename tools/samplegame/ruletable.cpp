/*
 * Parses a 2DA text into column names and rows of string cells, and looks columns up by name
 * without regard to case. The parser moves through three stages, signature line, column line and
 * rows, and stops at the first error, which can leave the table partly filled. Each row's source
 * line is kept at the same index as the row.
 */
#include "ruletable.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

namespace samplegame {

namespace {

std::string Lower(std::string text) {
    // Taking the character as unsigned matters: tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Splits on blanks; a double-quoted token may hold blanks.
bool Tokenize(const std::string& line, std::vector<std::string>& tokens) {
    tokens.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // A quote opens a quoted token only at the token's start; in ab"c it is an ordinary
        // character. An empty pair of quotes still yields a token, so an empty cell keeps its
        // place.
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            tokens.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        const size_t end = line.find_first_of(" \t\r", i);
        tokens.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? line.size() : end;
    }
    return true;
}

}  // namespace

int RuleTable::ColumnIndex(const std::string& name) const {
    const std::string wanted = Lower(name);
    for (size_t i = 0; i < columns.size(); ++i)
        if (Lower(columns[i]) == wanted) return static_cast<int>(i);
    // -1 means no such column, so test the result before using it as an index.
    return -1;
}

// Pass an empty table: row labels are checked against the number of rows already in it.
bool ParseRuleTable(const std::string& fileName, const std::string& text, Diagnostics& diagnostics,
                    RuleTable& table) {
    std::istringstream stream(text);
    std::string line;
    int number = 0;
    bool haveHeader = false, haveColumns = false;
    std::vector<std::string> tokens;
    while (std::getline(stream, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!haveHeader) {
            if (line != "2DA V2.0") {
                diagnostics.Error(fileName, number, "a 2DA begins with the line '2DA V2.0'");
                return false;
            }
            haveHeader = true;
            continue;
        }
        if (!Tokenize(line, tokens)) {
            diagnostics.Error(fileName, number, "unclosed quote");
            return false;
        }
        if (tokens.empty()) continue;
        if (!haveColumns) {
            // Lines whose first token begins with "default", in any case, are skipped until the
            // columns are found.
            if (Lower(tokens[0]).rfind("default", 0) == 0) continue;
            std::set<std::string> seen;
            for (const std::string& column : tokens) {
                // Names differing only in case count as duplicates, because ColumnIndex couldn't
                // tell them apart.
                if (!seen.insert(Lower(column)).second) {
                    diagnostics.Error(fileName, number, "column '" + column + "' appears twice");
                    return false;
                }
            }
            table.columns = tokens;
            haveColumns = true;
            continue;
        }
        const std::string expectedLabel = std::to_string(table.rows.size());
        // Labels must run 0, 1, 2 without gaps, so a label equals its index in rows. The
        // comparison is textual, so "00" fails for row 0.
        if (tokens[0] != expectedLabel) {
            diagnostics.Error(fileName, number, "row label '" + tokens[0] + "' should be " + expectedLabel);
            return false;
        }
        // The extra token is the row label, which is dropped when the cells are stored.
        if (tokens.size() != table.columns.size() + 1) {
            diagnostics.Error(fileName, number,
                              "row has " + std::to_string(tokens.size() - 1) + " cells for " +
                                  std::to_string(table.columns.size()) + " columns");
            return false;
        }
        table.rows.emplace_back(tokens.begin() + 1, tokens.end());
        table.rowLines.push_back(number);
    }
    // Catches a text that ends early. Columns without any rows are accepted.
    if (!haveHeader || !haveColumns) {
        diagnostics.Error(fileName, number, haveHeader ? "no column line" : "a 2DA begins with the line '2DA V2.0'");
        return false;
    }
    return true;
}

}  // namespace samplegame
