// The model cache and loading: names in any case, the Names Differ log,
// files the caller opened, supermodels (nested loads, missing, cycles),
// compiled streams and the console commands a text model may run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "modeltestsupport.h"
#include "support/currentdirectoryguard.h"
#include "support/tempfolder.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/console.h"
#include "veyra/render/resourcestream.h"

namespace {

using modeltest::ModelTest;
using modeltest::Node;

// The model gets two nodes, a root named after the model itself and a child "hand", and the node
// counts and lookups below rely on both. The extra text lands between the newmodel line and
// beginmodelgeom, so it must hold whole header lines, each with its own line break.
std::string Text(const std::string& name, const std::string& extra = "") {
    return "newmodel " + name + "\n" + extra + "beginmodelgeom " + name +
           "\nnode dummy " + name + "\n  parent NULL\nendnode\nnode dummy hand\n  parent " + name +
           "\nendnode\nendmodelgeom " + name + "\ndonemodel " + name + "\n";
}

class ModelCache : public ModelTest {};

TEST_F(ModelCache, NamesAreFoundInAnyCaseWithoutReading) {
    PutModel("Door01", Text("Door01"));
    Model* door = Model::FindOrLoad("Door01");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(Model::FindOrLoad("door01"), door);
    EXPECT_EQ(Model::FindOrLoad("DOOR01"), door);
    // The count covers all three requests above, so a lookup in another case that read the
    // resource again would raise it past 2.
    EXPECT_EQ(OpensOf("door01"), 2);  // the first bytes, then the batch
    // The cast keeps the list to one element type, since a bare nullptr among string literals
    // would stop the type from being deduced.
    for (const char* none : {"NULL", "null", static_cast<const char*>(nullptr)}) EXPECT_EQ(Model::FindOrLoad(none), nullptr);
    EXPECT_EQ(OpensOf("null"), 0);
    EXPECT_EQ(Model::FindOrLoad("missing"), nullptr);
    // Door01 alone is left: the failed load of "missing" put nothing into the cache.
    EXPECT_EQ(VeyModelCache().count, 1);
}

TEST_F(ModelCache, CacheStaysSortedIgnoringCaseAndRemovesByIdentity) {
    // Constructing a model enters it in the cache, with no AddToCache call. The names arrive as b,
    // A, c, a, so a cache that merely appended them would fail the order checked below.
    Model* b = new Model("b");
    Model* a = new Model("A");
    Model* c = new Model("c");
    Model* a2 = new Model("a");
    const List<Model*>& cache = VeyModelCache();
    ASSERT_EQ(cache.count, 4);
    EXPECT_EQ(cache[0], a);
    EXPECT_EQ(cache[1], a2);  // after the equal name inserted earlier
    EXPECT_EQ(cache[2], b);
    EXPECT_EQ(cache[3], c);
    // a and a2 have equal names when case is ignored, so a removal that went by name could take
    // the wrong one. That a is still first afterwards shows that the pointer decides.
    Model::RemoveFromCache(a2);
    EXPECT_EQ(cache.count, 3);
    EXPECT_EQ(cache[0], a);
    // The teardown frees only the models it finds in the cache, so a2 goes back in to be freed
    // with the rest.
    Model::AddToCache(a2);
}

TEST_F(ModelCache, DeclaredNameDiffersIsLoggedAndCachedUnderItsOwnName) {
    krtest::TemporaryFolder folder;
    // The log is written to the current directory, which is why the test moves into its own
    // folder. The guard is declared after the folder and is therefore destroyed before it.
    krtest::CurrentDirectoryGuard guard;
    ASSERT_TRUE(guard.Enter(folder.HostPath()));
    PutModel("a", Text("b"));
    Model* first = Model::FindOrLoad("a");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "b");
    EXPECT_EQ(folder.ReadFile("VY_ERROR.LOG"), "Names Differ: b a");
    EXPECT_EQ(Model::FindCached("b"), first);
    // The cache holds the model as "b", so asking for "a" misses again and builds another model.
    // Two loads of two opens each give the 4 below.
    Model* second = Model::FindOrLoad("a");
    EXPECT_NE(second, first);
    EXPECT_EQ(OpensOf("a"), 4);
}

TEST_F(ModelCache, LooseFilesAndOpenFilesGiveTheCachedModel) {
    krtest::TemporaryFolder folder;
    krtest::CurrentDirectoryGuard guard;
    ASSERT_TRUE(guard.Enter(folder.HostPath()));
    // With no hook installed, the name is resolved to a .mdl file in the current directory.
    VeyResourceOpenHook = nullptr;
    folder.WriteFile("kr_loose.mdl", Text("kr_loose"));
    Model* loose = Model::FindOrLoad("kr_loose");
    ASSERT_NE(loose, nullptr);
    EXPECT_NE(Node(loose, "hand"), nullptr);
    std::FILE* file = std::fopen(folder.HostPathOf("kr_loose.mdl").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The open file declares kr_loose, which is cached already, so the cached model comes back and
    // the count stays at 1.
    EXPECT_EQ(Model::LoadFromFile(file), loose);
    EXPECT_EQ(VeyModelCache().count, 1);
    folder.WriteFile("other.mdl", Text("kr_other"));
    file = std::fopen(folder.HostPathOf("other.mdl").c_str(), "rb");
    Model* other = Model::LoadFromFile(file);
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other->name, "kr_other");
    EXPECT_EQ(Model::LoadFromFile(nullptr), nullptr);
}

TEST_F(ModelCache, NestedSupermodelLoadKeepsTheOuterModel) {
    PutModel("base", Text("base"));
    // The classification and scale lines stand after setsupermodel, so they are read once the
    // nested load of base is over. If that load left base as the current model, they would change
    // base instead of child.
    PutModel("child", Text("child", "setsupermodel child base\nclassification door\nsetanimationscale 2.5\n"));
    Model* child = Model::FindOrLoad("child");
    ASSERT_NE(child, nullptr);
    Model* base = Model::FindCached("base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(child->supermodel, base);
    // The link from child is the single use; being loaded adds none.
    EXPECT_EQ(base->useCount, 1);
    EXPECT_EQ(child->classification, 8);
    EXPECT_EQ(base->classification, 0);
    EXPECT_FLOAT_EQ(child->animationScale, 2.5f);
    // Numbering continues after the supermodel's, then binds by name.
    EXPECT_EQ(child->nodeCounter, base->nodeCounter + 1 + 2);
    EXPECT_EQ(Node(child, "hand")->index, Node(base, "hand")->index);
    // The roots are named child and base, so their equal number cannot come from a match by name:
    // roots are paired as roots.
    EXPECT_EQ(child->root->index, base->root->index);
    // Freeing the child releases the supermodel, which then goes too.
    Model::AddUser(child, nullptr);
    Model::RemoveUser(child, nullptr);
    EXPECT_EQ(VeyModelCache().count, 0);
}

TEST_F(ModelCache, MissingSupermodelKeepsItsNameAndCyclesAreRefused) {
    PutModel("lonely", Text("lonely", "setsupermodel lonely nowhere\n"));
    Model* lonely = Model::FindOrLoad("lonely");
    ASSERT_NE(lonely, nullptr);
    EXPECT_EQ(lonely->supermodel, nullptr);
    EXPECT_STREQ(lonely->supermodelName, "nowhere");

    PutModel("self", Text("self", "setsupermodel self self\n"));
    Model* self = Model::FindOrLoad("self");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->supermodel, nullptr);
    EXPECT_STREQ(self->supermodelName, "self");

    PutModel("ping", Text("ping", "setsupermodel ping pong\n"));
    PutModel("pong", Text("pong", "setsupermodel pong ping\n"));
    Model* ping = Model::FindOrLoad("ping");
    ASSERT_NE(ping, nullptr);
    // pong is loaded while ping is still being read. It finds ping in the cache and links to it,
    // so a link from ping back to pong would close the loop; ping keeps just the name.
    Model* pong = Model::FindCached("pong");
    ASSERT_NE(pong, nullptr);
    EXPECT_EQ(pong->supermodel, ping);
    EXPECT_EQ(ping->supermodel, nullptr);
    EXPECT_STREQ(ping->supermodelName, "pong");
}

// A model declared under another name than its resource, whose supermodel chain names that
// resource again: the cache never holds the resource's name, so only the loads under way show
// the loop. The read that would start over is refused with one warning, the rest links.
TEST_F(ModelCache, SupermodelChainBackToAResourceBeingLoadedIsRefused) {
    struct Case {
        const char* what;
        // The second string is the declared model, a colon and the resource it names as
        // supermodel, so "amodel:bres" is split into amodel and bres.
        std::vector<std::pair<std::string, std::string>> resources;  // name, declared model
        const char* outer;  // the resource read
        const char* unlinked;  // the declared model left without a supermodel
        const char* linked;  // a declared model linked to the unlinked one, or ""
    };
    // In the second case ares declares amodel and asks for bres, which declares bmodel and asks
    // for ares again. That last request is refused, so bmodel has no supermodel while amodel still
    // links to bmodel.
    const Case cases[] = {
        {"a resource names itself", {{"selfres", "selfmodel:selfres"}}, "selfres", "selfmodel", ""},
        {"a names b names a", {{"ares", "amodel:bres"}, {"bres", "bmodel:ares"}}, "ares", "bmodel", "amodel"},
    };
    krtest::TemporaryFolder folder;  // for the Names Differ log
    krtest::CurrentDirectoryGuard guard;
    ASSERT_TRUE(guard.Enter(folder.HostPath()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [resource, declared] : c.resources) {
            const std::string model = declared.substr(0, declared.find(':'));
            const std::string super = declared.substr(declared.find(':') + 1);
            PutModel(resource, Text(model, "setsupermodel " + model + " " + super + "\n"));
        }
        // The counter runs on from case to case, so the difference is what is checked.
        const int warnings = VeyModelWarningCount();
        ASSERT_NE(Model::FindOrLoad(c.outer), nullptr);
        EXPECT_EQ(VeyModelWarningCount() - warnings, 1);
        EXPECT_EQ(OpensOf(c.outer), 2);  // read once: the read that would start over never opens it
        Model* unlinked = Model::FindCached(c.unlinked);
        ASSERT_NE(unlinked, nullptr);
        EXPECT_EQ(unlinked->supermodel, nullptr);
        if (*c.linked != '\0') {
            Model* linked = Model::FindCached(c.linked);
            ASSERT_NE(linked, nullptr);
            EXPECT_EQ(linked->supermodel, unlinked);
        }
        // OpensOf is compared with an absolute 2, and leftover models or files could answer a
        // later load, so each case starts with all three emptied.
        modeltest::FreeAllModels();
        files.clear();
        opens.clear();
    }
}

TEST_F(ModelCache, FirstByteZeroGivesNoModelAndClosesTheStream) {
    // The length is spelled out because the text begins with zero bytes, where a plain C string
    // would end at once. It is 4 zeros and the 18 characters of "newmodel compiled" with its line
    // break, 22 in all.
    PutModel("compiled", std::string("\0\0\0\0newmodel compiled\n", 22));
    EXPECT_EQ(Model::FindOrLoad("compiled"), nullptr);
    EXPECT_EQ(VeyResourceOpenCount(), 0);
    PutModel("empty", "");
    EXPECT_EQ(Model::FindOrLoad("empty"), nullptr);
    // Without a newmodel line there is nothing for donemodel to finish, so the load returns null.
    PutModel("nomodel", "donemodel x\n");
    EXPECT_EQ(Model::FindOrLoad("nomodel"), nullptr);
}

int g_probeRuns = 0;
void Probe(char*) { ++g_probeRuns; }
// Constructing this object registers the command with the console before the tests run.
ConsoleFunc g_probe("krmodeltest_probe", &Probe);

TEST_F(ModelCache, OnlyModelCommandsRunInsideAModel) {
    g_probeRuns = 0;
    // The command stands once in the header and once after donemodel, and neither place may run
    // it.
    PutModel("scripted", Text("scripted", "krmodeltest_probe\n") + "krmodeltest_probe\n");
    ASSERT_NE(Model::FindOrLoad("scripted"), nullptr);
    EXPECT_EQ(g_probeRuns, 0);
    // Run directly, the command does count, so the zero above comes from the model reader and not
    // from an unknown name.
    VeyConsoleExecute("krmodeltest_probe");
    EXPECT_EQ(g_probeRuns, 1);
}

}  // namespace
