// Sound set sources (.ssft): the voice sounds of one sound set, compiled into an SSF file
// ("SSF " "V1.0": entry count and table offset, the table of entry offsets, then 20-byte
// entries of a NUL-padded 16-character wave resref and a StrRef).
//
//   entries <count>                   the number of entries, first
//   <index> <wave resref> [<StrRef>]  one entry; entries not listed have no sound and no StrRef
//
// The entry records are stored in reverse table order, so readers that follow the table are
// exercised by the sample itself.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "bytewriter.h"
#include "diagnostics.h"

namespace samplegame {

struct SsfEntry {
    std::string resRef;  // empty: no sound
    uint32_t strRef = 0xFFFFFFFF;
};

Bytes WriteSsf(const std::vector<SsfEntry>& entries);

// The entries' wave resrefs with their source lines go to `waves`, for the resource check.
bool CompileSsfText(const std::string& file, const std::string& text, Diagnostics& diagnostics, Bytes& out,
                    std::vector<std::pair<std::string, int>>& waves);

}  // namespace samplegame
