#pragma once
// File output of the GFF writer, with a seam through which tests make writes come up short.
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::sys {
class File;
struct WritePiece;
}

namespace gff {

// Writes the sections in order (at most eight while the hook is set); true when every byte went out
// (false when the hook, or the disk, cut a write).
bool GffWriteSections(plat::sys::File& file, const plat::sys::WritePiece* sections, size_t count);

// Moves the file at the host path `hostFrom` over `to`, replacing an existing file in one step.
bool ReplaceFile(const std::string& hostFrom, const std::string& to);

// Test seam: when set, the hook gets the running count of section writes (from 0) and returns how
// many of the requested bytes that write may put out; null restores normal writes.
using WriteLimitHook = size_t (*)(int writeNumber, size_t requested);
void SetWriteLimitHookForTesting(WriteLimitHook hook);

}  // namespace gff
