// A folder of the benchmark's own below the system's temporary folder, removed with the object.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace krbench {

class BenchFolder {
public:
    // `prefix` begins the folder's name; empty Root() when it could not be made.
    explicit BenchFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) root_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::string& Root() const { return root_; }

private:
    std::string root_;
};

}  // namespace krbench
