// Validation of the sample's 2DA sources ("2DA V2.0" text, copied as it stands) and the parsed
// cells the cross-checks read.
#pragma once

#include <string>
#include <vector>

#include "diagnostics.h"

namespace samplegame {

struct RuleTable {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;  // cells without the row label; "****" kept
    std::vector<int> rowLines;                    // source line of each row

    // Index of the column named `name` ignoring case; -1 when none.
    int ColumnIndex(const std::string& name) const;
};

// False (with diagnostics) for a missing header, a row whose label is not its number, a row with
// the wrong number of cells, an unclosed quote or a repeated column name.
bool ParseRuleTable(const std::string& fileName, const std::string& text, Diagnostics& diagnostics,
                    RuleTable& table);

}  // namespace samplegame
