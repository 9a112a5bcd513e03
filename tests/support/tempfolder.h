// A fresh temporary folder per test, removed with everything in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krtest {

class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // The folder in host form ("/tmp/krtest-XXXXXX").
    const std::string& HostPath() const { return hostPath_; }
    // The folder in the program's Windows form ("Z:\tmp\krtest-XXXXXX").
    std::string Path() const;
    // Windows form of `relative` ("a/b" or "a\b") below the folder.
    std::string PathOf(const std::string& relative) const;
    std::string HostPathOf(const std::string& relative) const;

    // Creates parent folders as needed; `relative` uses "/" or "\".
    void WriteFile(const std::string& relative, const std::string& bytes) const;
    void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    void CreateFolder(const std::string& relative) const;
    // Whole file, or "" when missing.
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

private:
    std::string hostPath_;
};

}  // namespace krtest
