#pragma once
// Replacing a large file by renaming over it makes the rename free the old file's cached pages and
// blocks, which takes longer than writing the new file. Holding a descriptor on the old file across
// the rename keeps that work out of it; the last close, which does the freeing, then runs on a
// background thread. The rename itself, and so the save, is finished before anything is handed over.
#include <cstdint>
#include <string>

namespace gff {

struct HeldFile {
  int fd = -1;  // -1: nothing held
  uint64_t bytes = 0;
};

// Holds the file at `hostPath` when replacing it would cost a large freeing; else holds nothing.
HeldFile HoldReplacedFile(const std::string& hostPath);

// Gives up what HoldReplacedFile held. After a rename that replaced the file, its close goes to the
// background thread while few enough files wait there; otherwise (or after a failed rename, when
// the file is still linked and the close costs nothing) it is closed here.
void ReleaseReplacedFile(const HeldFile& held, bool replaced);

// Returns once every file handed to the background thread has been closed (tests).
void WaitForReplacedFiles();

}  // namespace gff
