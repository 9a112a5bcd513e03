// Letter-table sources (.ltrt): the example names of one random-name table, compiled into an LTR
// file ("LTR V1.0", the letter count 28, then the cumulative next-letter tables of the start,
// the middle and the end of a name, as the name generator walks them).
//
//   # a comment
//   <name>        one example name per line: letters a to z, ' and -, at least four of them
//
// The start tables learn the first three letters, the end table the last letter after the two
// before it, and the middle table every other letter after the two before it.
#pragma once

#include <string>
#include <vector>

#include "bytewriter.h"
#include "diagnostics.h"

namespace samplegame {

Bytes WriteLetterTables(const std::vector<std::string>& names);

bool CompileLetterTableText(const std::string& file, const std::string& text, Diagnostics& diagnostics, Bytes& out);

}  // namespace samplegame
