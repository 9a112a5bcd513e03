// Writes that change a file, told from writes that would put back the bytes it holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plat/sys/file.h"

namespace plat::sys {

// False when the file at `path` already holds exactly the pieces' bytes, one after another: the
// writer then leaves it alone, so that its time stays and nothing watching the folder sees a
// change. True otherwise (no such file, another length, another byte); the caller writes it, and
// every open ChangedFiles record lists the path. Every writer of derived files asks this first.
bool WriteNeeded(std::string_view path, const WritePiece* pieces, size_t count);

// The paths WriteNeeded let through while the record lives (in the order asked, repeats kept).
// Records may be open on several threads at once; each sees every thread's writes.
class ChangedFiles {
public:
    ChangedFiles();
    ~ChangedFiles();
    ChangedFiles(const ChangedFiles&) = delete;
    ChangedFiles& operator=(const ChangedFiles&) = delete;
    std::vector<std::string> Paths() const;

private:
    friend bool WriteNeeded(std::string_view, const WritePiece*, size_t);
    std::vector<std::string> paths_;
};

}  // namespace plat::sys
