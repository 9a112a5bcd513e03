// The GFF tree of the throughput benchmarks, shared with the tests that pin its written bytes.
#pragma once

#include <cstdint>

class CResGFF;

namespace krtest {

// A top-level list of `elements` elements, each with every value type, a nested struct and an
// inner list of two elements.
void BuildGffBenchmarkTree(CResGFF& gff, uint32_t elements);

}  // namespace krtest
