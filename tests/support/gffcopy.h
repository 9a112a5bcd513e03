// Walks every field of a GFF struct, with the structs and lists below it, by label, and copies
// each into another document when one is given: the baseline of the object model's benchmarks.
#pragma once

#include <cstdint>

class CResGFF;
struct CResStruct;

namespace krtest {

// Adds a measure of each value read to `sum`; with a target, writes each value into it.
void CopyStruct(CResGFF& from, const CResStruct& source, CResGFF* to, const CResStruct* target, uint64_t& sum);

}  // namespace krtest
