// A temporary folder per test, with the current directory, the code page and
// the environment the layer reads restored afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "plat/sys/codepage.h"
#include "plat/sys/directory.h"
#include "plat/sys/paths.h"

namespace plat::sys::testing {

// Sets an environment variable for the fixture's lifetime.
class ScopedEnv {
public:
    // An empty optional removes the variable. The old value is copied first because the pointer
    // from getenv may not survive the setenv or unsetenv that follows.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // A variable that did not exist before is removed again, not left behind with an empty value.
    ~ScopedEnv() {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    // A copy would restore the old value a second time, possibly over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A derived fixture that overrides SetUp or TearDown must call the versions here too, or the
// folder and the restored state are lost.
class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedHostDirectory_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "plat-sys-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer; afterwards the pattern is the folder's real path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // Names a file that the fixture does not create, inside the new folder, so it can only be
        // set once root_ is known.
        platformIni_.emplace("KRTOOLSET_PLATFORM_INI", root_ + "/no-platform.ini");
        codePageOverride_.emplace("KRTOOLSET_CODEPAGE", std::nullopt);
        SetAnsiCodePage(1252);
    }

    void TearDown() override {
        SetAnsiCodePage(1252);
        // Leaves the temporary folder before it is deleted, in case the test made it the current
        // directory.
        ASSERT_TRUE(SetCurrentDirectory(FromHost(savedHostDirectory_.string())));
        platformIni_.reset();
        codePageOverride_.reset();
        std::error_code ignored;
        // A test may have taken rights away. The root comes first because it must be readable to
        // be listed; each entry then gets its rights back before the iterator descends into it.
        // Errors are ignored so that cleaning up does not fail a test.
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
        for (auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    }

    // Host path below the temporary folder.
    std::string Host(const std::string& relative = "") const {
        return relative.empty() ? root_ : root_ + "/" + relative;
    }
    // Windows path below the temporary folder ("\" separators).
    std::string Win(const std::string& relative = "") const {
        std::string out = FromHost(root_);
        if (!relative.empty()) {
            out += '\\';
            // Win("a/b") gives the converted root followed by \a\b.
            for (char c : relative) out += c == '/' ? '\\' : c;
        }
        return out;
    }

    // Creates missing parent folders and replaces an existing file; the bytes are flushed when the
    // stream closes on return.
    void WriteHostFile(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path path = Host(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::string ReadHostFile(const std::string& relative) const {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void MakeHostFolder(const std::string& relative) const { std::filesystem::create_directories(Host(relative)); }
    // Names in one host folder, sorted.
    std::vector<std::string> HostNames(const std::string& relative = "") const {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(Host(relative)))
            names.push_back(entry.path().filename().string());
        // The directory iterator promises no order, so sorting makes the result comparable with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root_;
    std::filesystem::path savedHostDirectory_;
    // Optional, so that SetUp can create the override late and TearDown can undo it at a chosen
    // moment.
    std::optional<ScopedEnv> platformIni_;
    std::optional<ScopedEnv> codePageOverride_;
};

}  // namespace plat::sys::testing
