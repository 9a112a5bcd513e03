// Writing compiled images to "compiled/" below the working folder: refused
// names, a missing folder, short writes, replacing a file of another case,
// and the "compilemodels" command from the console and from a text model.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "compiledtestsupport.h"
#include "modeltestsupport.h"
#include "support/currentdirectoryguard.h"
#include "support/tempfolder.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/console.h"

namespace {

using modeltest::ModelTest;

// Writes models to real files and compares folder listings and file bytes with the expected
// result. SetUp makes a temporary folder the working folder, so the writer's relative path
// compiled/ ends up inside it. The subfolder is not part of the fixture: a test creates it itself,
// and one first checks what happens without it. Expected bytes come from ImageOf, called on the
// same model that was written.
class CompiledFile : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // A fatal failure here keeps the test body from running, which would otherwise write into
        // whatever folder the tests were started from.
        ASSERT_TRUE(directory.Enter(folder.HostPath()));
    }
    std::vector<std::string> Listing(const std::string& relative) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.HostPathOf(relative)))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no fixed order, so the names are sorted before they
        // are compared with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Declared before the guard and so destroyed after it.
    krtest::TemporaryFolder folder;
    krtest::CurrentDirectoryGuard directory;
};

TEST_F(CompiledFile, WritesTheImageUnderTheModelNameOrTheGivenName) {
    folder.CreateFolder("compiled");
    Model* model = ReadGeometry("", "kr_door01");
    ASSERT_NE(model, nullptr);
    IODispatcher* io = IODispatcher::Instance();
    // A null name means the model's own name plus ".mdl". A given name is used as it stands, so
    // "plain" below gets no extension.
    ASSERT_TRUE(io->Write(model, nullptr));
    EXPECT_EQ(folder.ReadFile("compiled/kr_door01.mdl"), compiledtest::AsString(compiledtest::ImageOf(model)));
    EXPECT_TRUE(io->Write(model, "other.mdl"));
    EXPECT_TRUE(io->Write(model, "plain"));
    EXPECT_EQ(Listing("compiled"), (std::vector<std::string>{"kr_door01.mdl", "other.mdl", "plain"}));
    // The file read back by the loose-file reader is the same model.
    FILE* file = std::fopen("compiled/kr_door01.mdl", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Model::LoadFromFile(file), model);  // the cached model of that name wins
    EXPECT_EQ(VeyModelCache().count, 1);
}

TEST_F(CompiledFile, ReplacesAFileWhoseNameDiffersInCase) {
    folder.CreateFolder("Compiled");
    folder.WriteFile("Compiled/KR_Door01.MDL", std::string("old"));
    Model* model = ReadGeometry("", "kr_door01");
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(IODispatcher::Instance()->Write(model, nullptr));
    // The old spelling stays and no second file appears, which on a case-sensitive file system
    // needs a lookup that ignores case for both the folder and the file.
    EXPECT_EQ(Listing("Compiled"), (std::vector<std::string>{"KR_Door01.MDL"}));
    EXPECT_EQ(folder.ReadFile("Compiled/KR_Door01.MDL"), compiledtest::AsString(compiledtest::ImageOf(model)));
}

TEST_F(CompiledFile, RefusesNamesThatLeaveTheFolder) {
    folder.CreateFolder("compiled");
    IODispatcher* io = IODispatcher::Instance();
    // "seventeen_letters" has 17 characters and no separator, and "dot.ted" is refused for a model
    // name although a given name may end in ".mdl".
    for (const char* name : {"../escape", "a/b", "a\\b", "..", "line\nfeed", "", "seventeen_letters", "c:d", "dot.ted"}) {
        auto* model = new Model(name);
        EXPECT_FALSE(io->Write(model, nullptr)) << name;
        MaxTree::Free(model);
    }
    Model* model = ReadGeometry("", "fine");
    ASSERT_NE(model, nullptr);
    // "x.mdl.mdl" still has a dot once one extension is taken off, and ".mdl" has nothing before
    // it.
    for (const char* name : {"../escape.mdl", "a/b", "..\\x", "x.mdl.mdl", ".mdl"}) EXPECT_FALSE(io->Write(model, name)) << name;
    EXPECT_TRUE(Listing("compiled").empty());
    // From compiled/, "../escape" would land here, one level up, with or without the extension.
    EXPECT_FALSE(folder.Exists("escape.mdl"));
    EXPECT_FALSE(folder.Exists("escape"));
}

TEST_F(CompiledFile, AMissingFolderOrAShortWriteLeavesNoFile) {
    Model* model = ReadGeometry("node trimesh t\n parent root\n verts 3\n  0 0 0\n  1 0 0\n  0 1 0\n faces 1\n  0 1 2 1 0 0 0 0\nendnode",
                                "short");
    ASSERT_NE(model, nullptr);
    IODispatcher* io = IODispatcher::Instance();
    EXPECT_FALSE(io->Write(model, nullptr));
    EXPECT_FALSE(folder.Exists("compiled"));

    // A file size limit stands in for a full disk.
    folder.CreateFolder("compiled");
    // Old content under the target name shows whether a failed write destroys what was there
    // before.
    folder.WriteFile("compiled/short.mdl", std::string("kept"));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process; when it is ignored, the write past the limit
    // fails with an error instead.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The 12-byte
    // header and the 232-byte model record alone exceed 64 bytes.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit is restored, because the limit holds for
    // the whole process, including test output sent to a file.
    const bool written = io->Write(model, nullptr);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(Listing("compiled"), (std::vector<std::string>{"short.mdl"}));
    EXPECT_EQ(folder.ReadFile("compiled/short.mdl"), "kept");
    EXPECT_TRUE(io->Write(model, nullptr));
}

TEST_F(CompiledFile, CompileModelsRunsFromTheConsoleOnly) {
    folder.CreateFolder("compiled");
    // A text model naming the command neither runs it nor stops reading.
    Model* text = ReadModel("kr_a", "newmodel kr_a\ncompilemodels\nbeginmodelgeom kr_a\nnode dummy kr_a\n parent NULL\nendnode\n"
                                    "endmodelgeom kr_a\ndonemodel kr_a\n");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->root, nullptr);
    EXPECT_TRUE(Listing("compiled").empty());
    // Nor does a batch script.
    folder.WriteFile("batch.txt", std::string("compilemodels\n"));
    VeyConsoleExecuteFile("batch.txt");
    EXPECT_TRUE(Listing("compiled").empty());

    ASSERT_NE(ReadGeometry("", "kr_b"), nullptr);
    Model* c = ReadGeometry("", "kr_c");
    ASSERT_NE(c, nullptr);
    const std::string image = compiledtest::AsString(compiledtest::ImageOf(c));
    // With the text model gone from the cache, FindOrLoad has to read the compiled image.
    MaxTree::Free(c);
    PutModel("kr_c", image);
    Model* compiled = Model::FindOrLoad("kr_c");
    ASSERT_NE(compiled, nullptr);
    ASSERT_NE(compiled->compiledSource, nullptr);
    new Model("bad/name");  // refused; the others are still written
    VeyConsoleExecute("compilemodels");
    // kr_c is missing because it was itself loaded from a compiled image, and bad/name because its
    // name is refused.
    EXPECT_EQ(Listing("compiled"), (std::vector<std::string>{"kr_a.mdl", "kr_b.mdl"}));
}

}  // namespace
