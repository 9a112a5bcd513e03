#pragma once
// What the GFF reader learns about a viewed file to find fields by label without a scan.
//
// A struct is "plain" when every one of its field references is sound (the index block fits,
// every field index and label index is in range) and no two of its fields carry the same
// label. In a plain struct a label matches at most one position, and the scan from the first
// field would reach that position without stopping early, so a match found anywhere is
// exactly the field the scan gives. The reader then tries the position after the one used
// last before scanning, and reads fields of the struct by position without checking again.
#include <cstdint>
#include <vector>

#include "exobase/gffwords_internal.h"

namespace gff {

struct FieldLookup {
  // Structs are checked in aligned runs of this many, the run of the first one searched.
  static constexpr uint32_t kStructRun = 256;
  // Per struct index, a StructState: kStructUnknown until the struct's run is first checked.
  std::vector<uint8_t> structState;
  // Label contents of the file pairwise different. When they are, two fields carry the same
  // label exactly when they carry the same label index.
  bool labelsDistinct = false;
  // Per label index: the last struct index + 1 whose check saw the label.
  std::vector<uint32_t> labelStamps;
  // Labels distinct and at most 64, every label index below the label count, every word of the
  // field indices below the field count: a run of structs is first checked as a whole, by a mask
  // of label indices per struct.
  bool runsByMask = false;
  // Per field count up to 64: a mask of that many label indices, all below the label count, once
  // seen; else 0.
  uint64_t verifiedMasks[65] = {};
};

}  // namespace gff
