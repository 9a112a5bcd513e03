/*
 * Tests the engine's resource streams, which read either from memory handed out by an open hook or
 * from files in the current folder. Open streams form a stack: calls that take no stream, and a
 * close with null, act on the most recent one. The fixture gives each test an empty temporary
 * folder as current folder and starts without hooks; a test that wants memory streams calls
 * InstallHook and fills g_resources. The last tests run console batch files, which are read
 * through the same streams, and check the result in g_ran.
 */
#include "veyra/render/resourcestream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "veyra/render/console.h"

namespace {

// Resources the fake open hook serves, by "name.extension".
std::map<std::string, std::string> g_resources;
// The text of each block handed back through FakeClose, in closing order. A copy stops at the
// first NUL byte.
std::vector<std::string> g_closed;

// Joins name and extension as they come, so the key contains the dot only if the caller passed
// one.
void* FakeOpen(const char* name, const char* extension, int* size) {
    auto found = g_resources.find(std::string(name) + extension);
    if (found == g_resources.end()) return nullptr;
    *size = static_cast<int>(found->second.size());
    // This points into the map's own string, which stays the owner. An entry must not be changed
    // or erased while a stream over it is open.
    return found->second.data();
}
void FakeClose(void* data) { g_closed.push_back(static_cast<const char*>(data)); }

std::vector<std::string> g_ran;
void Record(char* arguments) { g_ran.push_back(arguments); }
// Registers the console command that the batch file tests call; its argument text ends up in
// g_ran.
ConsoleFunc g_recordEntry("stest.record", &Record);

class ResourceStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's with the name it chose, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/render_stream_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Saved before moving into the temporary folder, because TearDown has to return there.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        g_resources.clear();
        g_closed.clear();
        g_ran.clear();
        VeyResourceOpenHook = nullptr;
        VeyResourceCloseHook = nullptr;
    }
    // Streams that a test left open are closed first, while the hooks are still set, so that
    // hooked data can go back through FakeClose. The current folder is restored before the
    // temporary one is deleted.
    void TearDown() override {
        while (VeyResourceOpenCount() > 0) VeyResourceClose(nullptr);
        VeyResourceOpenHook = nullptr;
        VeyResourceCloseHook = nullptr;
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    static void Write(const std::string& path, const std::string& bytes) {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete when the test opens it. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void InstallHook() {
        VeyResourceOpenHook = &FakeOpen;
        VeyResourceCloseHook = &FakeClose;
    }

    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

std::vector<std::string> ReadAllLines(OpenResource* stream) {
    std::vector<std::string> lines;
    while (const char* line = VeyResourceReadLineFrom(stream)) lines.push_back(line);
    return lines;
}

TEST_F(ResourceStreamTest, MemoryStreamLines) {
    InstallHook();
    struct Case {
        const char* data;
        std::vector<std::string> lines;
    };
    // A line keeps its terminator, including a carriage return, and a last line without one is
    // still returned. Empty data opens a stream that gives no lines.
    const Case cases[] = {
        {"one\ntwo", {"one\n", "two"}},
        {"one\ntwo\n", {"one\n", "two\n"}},
        {"a\r\nb\r\n", {"a\r\n", "b\r\n"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        g_resources["text.mdl"] = c.data;
        // A value that no case expects, so an open that leaves the size untouched fails the check
        // below.
        int size = -5;
        OpenResource* stream = VeyResourceOpen("text", ".mdl", &size, false);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(size, static_cast<int>(std::string(c.data).size()));
        // Memory streams do not count lines and show -1; file streams start at 0, as a later test
        // checks.
        EXPECT_EQ(stream->lineNumber, -1);
        EXPECT_EQ(ReadAllLines(stream), c.lines) << c.data;
        // Closed within the loop, because the next round replaces the string this stream reads
        // from.
        VeyResourceClose(stream);
    }
    EXPECT_EQ(g_closed.size(), 4u) << "every stream's data went back to the hook";
}

TEST_F(ResourceStreamTest, NulBytesInMemoryStreamsStayInside) {
    InstallHook();
    // The length is given because the literal holds a NUL: a, b, NUL, c, d, newline, e, f make 8
    // bytes.
    g_resources["nul.txt"] = std::string("ab\0cd\nef", 8);
    OpenResource* stream = VeyResourceOpen("nul", ".txt", nullptr, false);
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(VeyResourceReadLine(), "ab");
    // The first line ran up to the newline, so "cd" was part of it although a C string comparison
    // stops at "ab".
    EXPECT_STREQ(VeyResourceReadLine(), "ef");
    EXPECT_EQ(VeyResourceReadLine(), nullptr);
}

TEST_F(ResourceStreamTest, HookOnlyStopsTheFileFallback) {
    Write("loose.shd", "file\n");
    InstallHook();
    int size = 3;
    // With the last argument true a miss in the hook is final, although loose.shd exists. The size
    // is still written, as 0.
    EXPECT_EQ(VeyResourceOpen("loose", ".shd", &size, true), nullptr);
    EXPECT_EQ(size, 0);
    OpenResource* stream = VeyResourceOpen("loose", ".shd", &size, false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(size, 0) << "file streams leave the size at 0";
    EXPECT_STREQ(stream->name, "loose.shd");
    EXPECT_EQ(stream->lineNumber, 0);
    EXPECT_EQ(ReadAllLines(stream), (std::vector<std::string>{"file\n"}));
    EXPECT_EQ(stream->lineNumber, 1);
}

TEST_F(ResourceStreamTest, FileNaming) {
    Write("plain.txi", "x");
    Write("nodot.", "y");
    struct Case {
        const char* name;
        const char* extension;
        bool opens;
    };
    // One leading dot in the extension is optional, a second one is not dropped. An empty or null
    // extension still adds the dot, so "nodot" opens the file "nodot.".
    const Case cases[] = {
        {"plain", "txi", true}, {"plain", ".txi", true}, {"plain", "..txi", false},
        {"nodot", "", true},    {"nodot", nullptr, true}, {"missing", "txi", false},
    };
    for (const Case& c : cases) {
        OpenResource* stream = VeyResourceOpen(c.name, c.extension, nullptr, false);
        EXPECT_EQ(stream != nullptr, c.opens) << c.name << " " << (c.extension ? c.extension : "(null)");
        if (stream != nullptr) VeyResourceClose(stream);
    }
    EXPECT_EQ(VeyResourceOpen(std::string(70, 'p').c_str(), "txi", nullptr, false), nullptr)
        << "an overlong path is refused, not cut";
}

TEST_F(ResourceStreamTest, LongFileLinesComeInPieces) {
    Write("long.txt", std::string(5000, 'q') + "\nend");
    OpenResource* stream = VeyResourceOpen("long", "txt", nullptr, false);
    ASSERT_NE(stream, nullptr);
    const std::vector<std::string> lines = ReadAllLines(stream);
    ASSERT_EQ(lines.size(), 3u);
    // A piece holds at most 3999 characters, which with the closing NUL make 4000 bytes. The
    // remaining 5000 - 3999 = 1001 come next, together with the newline.
    EXPECT_EQ(lines[0].size(), 3999u);
    EXPECT_EQ(lines[1], std::string(1001, 'q') + "\n");
    EXPECT_EQ(lines[2], "end");
}

TEST_F(ResourceStreamTest, ReadAndReadBlockBounds) {
    InstallHook();
    g_resources["raw.bin"] = "0123456789";
    OpenResource* memory = VeyResourceOpen("raw", ".bin", nullptr, false);
    ASSERT_NE(memory, nullptr);
    // A refused request does not move the position, so the next block still starts at "0123".
    EXPECT_EQ(VeyResourceReadBlock(11, memory), nullptr) << "more than is left";
    auto* block = static_cast<const char*>(VeyResourceReadBlock(4, memory));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block, 4), "0123");
    EXPECT_STREQ(VeyResourceRead(100), "456789");
    EXPECT_EQ(VeyResourceRead(1), nullptr);
    EXPECT_EQ(VeyResourceReadBlock(-1, memory), nullptr);
    VeyResourceClose(memory);

    Write("raw.dat", "abcdef");
    OpenResource* file = VeyResourceOpen("raw", "dat", nullptr, false);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(VeyResourceReadBlock(7, file), nullptr) << "the file gives fewer bytes";
    // The failed request for 7 bytes has already moved the file position, so the test goes back to
    // the start by hand.
    std::rewind(file->file);
    void* copy = VeyResourceReadBlock(3, file);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(copy), 3), "abc");
    // A block read from a file is a heap copy that the caller frees. The block from the memory
    // stream above is not freed.
    std::free(copy);
    EXPECT_STREQ(VeyResourceRead(1000), "def");
}

TEST_F(ResourceStreamTest, StreamsCloseInAnyOrder) {
    Write("a.txt", "a\n");
    Write("b.txt", "b\n");
    OpenResource* first = VeyResourceOpen("a", "txt", nullptr, false);
    OpenResource* second = VeyResourceOpen("b", "txt", nullptr, false);
    EXPECT_EQ(VeyResourceOpenCount(), 2);
    // Closes the stream below the top; the one above stays open and readable.
    VeyResourceClose(first);
    EXPECT_EQ(VeyResourceOpenCount(), 1);
    EXPECT_EQ(VeyResourceReadLineFrom(second), std::string("b\n"));
    VeyResourceClose(nullptr);
    EXPECT_EQ(VeyResourceOpenCount(), 0);
    EXPECT_EQ(VeyResourceReadLine(), nullptr) << "an empty stack reads nothing";
    EXPECT_EQ(VeyResourceRead(4), nullptr);
}

TEST_F(ResourceStreamTest, BatchFiles) {
    // Covers a comment, an empty and a blank line, a carriage return, spaces and a tab around
    // commands, an unknown command, a line longer than one read piece, and a last line without
    // newline.
    Write("setup.cfg",
          "# comment\n\n   \t\nstest.record one\r\n  stest.record two  \nnosuch.command\n"
          "stest.record " + std::string(5000, 'w') + "\n\tstest.record three");
    EXPECT_STREQ(VeyConsoleExecuteFile("setup.cfg"), "Done executing file 'setup.cfg'");
    EXPECT_EQ(g_ran, (std::vector<std::string>{"one", "two", "three"}))
        << "comments, blank lines and an overlong line are skipped; a failing line does not stop the file";
    EXPECT_STREQ(VeyConsoleExecuteFile("absent.cfg"), "ERROR:  file 'absent.cfg' doesn't exist");
    EXPECT_EQ(VeyResourceOpenCount(), 0);
}

TEST_F(ResourceStreamTest, BatchFileSplitsAtTheFirstDot) {
    InstallHook();
    // The file exists only behind the hook, so the batch run has to go through the resource
    // streams. Name and extension must join up to the full "model.v2.mdl" for FakeOpen to find it.
    g_resources["model.v2.mdl"] = "stest.record hooked\n";
    EXPECT_STREQ(VeyConsoleExecuteFile("model.v2.mdl"), "Done executing file 'model.v2.mdl'");
    EXPECT_EQ(g_ran, (std::vector<std::string>{"hooked"}));
}

}  // namespace
