// Where the tests' scratch folders are made (used by ScratchFolder and TemporaryFolder).
#pragma once
#include <string>

namespace krtest {

// Where scratch folders are made: TMPDIR when it is set; else the memory file system /dev/shm
// when it has room (main-window tests copy the sample installation and rewrite the settings
// files, with a flush to disk each time, hundreds of times a test: in memory that costs no disk
// writes); else /tmp.
const std::string& ScratchRoot();

// Makes a new empty folder below ScratchRoot() named after this process and returns its host
// path (empty on failure). Folders there that processes no longer running left behind (a death
// test's child ends without its destructors) are removed first.
std::string MakeScratchFolder();

}  // namespace krtest
