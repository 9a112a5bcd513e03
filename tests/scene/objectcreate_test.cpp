// Creation of objects from models: references and their recursion, the
// render-hint downgrade, the module's console entries, the memory estimate
// and the console history switch.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "scenetestsupport.h"
#include "support/tempfolder.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/console.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"

namespace {

using scenetest::ModelText;
using scenetest::SceneTest;

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class Creation : public SceneTest {};

// The text of one reference node, ready to be joined into a model's body. `name` becomes the part
// that holds the object, and `model` is looked up when the outer object is created.
std::string Reference(const std::string& name, const std::string& parent, const std::string& model) {
    return "node reference " + name + "\n  parent " + parent + "\n  refModel " + model + "\nendnode\n";
}

TEST_F(Creation, MissingModelsMakeNothing) {
    EXPECT_EQ(VeyObjectCreate("c_missing", "", nullptr), nullptr);
    EXPECT_EQ(VeyObjectCreate(nullptr, nullptr, nullptr), nullptr);
    // A failed creation must leave nothing behind in the registry.
    EXPECT_EQ(GobRegistry::Objects().count, 0);
}

TEST_F(Creation, ReferenceNodesMakeAttachedObjects) {
    // The torch's model has to be known before the wall is made, because references are followed
    // during creation.
    PutModel("c_torch", ModelText("c_torch", ""));
    Gob* wall = MakeObject("c_wall", Reference("holder", "c_wall", "c_torch") + Reference("gap", "c_wall", "c_none"));
    ASSERT_NE(wall, nullptr);
    // The wall and the torch. The reference to the unknown `c_none` makes no object and does not
    // stop the wall from being made; its part stays, with no live object.
    EXPECT_EQ(GobRegistry::Objects().count, 2);
    Gob* torch = GobRegistry::Find("c_torch");
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(wall->FindPart("holder")->AsReference()->LiveObject(), torch);
    EXPECT_EQ(wall->FindPart("gap")->AsReference()->LiveObject(), nullptr);
    // The link runs both ways: the reference part knows its object, and the object's attach
    // behaviour names the parent object and the part it hangs on.
    CVeyBehavior* attach = torch->GetBehaviour(kBehaviourAttach);
    ASSERT_NE(attach, nullptr);
    EXPECT_EQ(attach->AsAttach()->parent.Get(), wall);
    EXPECT_EQ(attach->AsAttach()->attachPart, wall->FindPart("holder"));
    delete wall;  // the reference part owns its object
    EXPECT_EQ(GobRegistry::Objects().count, 0);
}

// Creation remembers the models it is in the middle of making and makes no object for a reference
// back to one of them. Without that, a model that names itself would recurse without end.
TEST_F(Creation, SelfReferencesAndCyclesStopAtTheChain) {
    Gob* self = MakeObject("c_self", Reference("again", "c_self", "c_self"));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(GobRegistry::Objects().count, 1);
    EXPECT_EQ(self->FindPart("again")->AsReference()->LiveObject(), nullptr);

    PutModel("c_ping", ModelText("c_ping", Reference("to", "c_ping", "c_pong")));
    // Written in capitals on purpose: the cycle must be recognised whatever the case of the name.
    PutModel("c_pong", ModelText("c_pong", Reference("back", "c_pong", "C_PING")));
    Gob* ping = VeyObjectCreate("c_ping", nullptr, nullptr);
    ASSERT_NE(ping, nullptr);
    EXPECT_EQ(GobRegistry::Objects().count, 3);  // c_self, c_ping and one c_pong
    Gob* pong = ping->FindPart("to")->AsReference()->LiveObject();
    ASSERT_NE(pong, nullptr);
    EXPECT_EQ(pong->FindPart("back")->AsReference()->LiveObject(), nullptr);

    // A long chain of distinct models stops at a small depth.
    for (int i = 0; i < 30; ++i)
        PutModel("c_chain" + std::to_string(i),
                 ModelText("c_chain" + std::to_string(i),
                           Reference("next", "c_chain" + std::to_string(i), "c_chain" + std::to_string(i + 1))));
    // The chain has 30 models, and the last refers to one that does not exist. Without a depth
    // limit exactly 30 objects would be made, so fewer than 30 proves the limit and more than one
    // proves that nesting works.
    const int before = GobRegistry::Objects().count;
    ASSERT_NE(VeyObjectCreate("c_chain0", nullptr, nullptr), nullptr);
    const int made = GobRegistry::Objects().count - before;
    EXPECT_GT(made, 1);
    EXPECT_LT(made, 30);
}

TEST_F(Creation, RenderHintDowngradeIsWrittenIntoTheSharedNode) {
    const std::string quad =
        "  verts 4\n    0 0 0\n    1 0 0\n    1 1 0\n    0 1 0\n  tverts 4\n    0 0 0\n    1 0 0\n    1 1 0\n    0 1 0\n"
        "  faces 2\n    0 1 2 1 0 1 2 0\n    0 2 3 1 0 2 3 0\n  renderhint NormalAndSpecMapped\n";
    // The two meshes share the quad and the bitmap and differ only in the extra textures, so any
    // difference in the hint comes from those.
    const std::string body = "node trimesh plain\n  parent c_hint\n  bitmap c_skin\n" + quad +
                             "endnode\nnode trimesh mapped\n  parent c_hint\n  bitmap c_skin\n  texture1 c_norm\n"
                             "  texture2 c_spec\n" + quad + "endnode\n";
    Model* model = LoadModel("c_hint", body);
    ASSERT_NE(model, nullptr);
    // These point into the loaded model itself, not into an object's parts, so the checks below
    // see what creation writes to the shared data.
    MdlNodeTriMesh* plain = MdlNode::AsTriMesh(MaxTree::FindNode(model, "plain"));
    MdlNodeTriMesh* mapped = MdlNode::AsTriMesh(MaxTree::FindNode(model, "mapped"));
    ASSERT_EQ(plain->renderHint, 2);
    ASSERT_EQ(mapped->renderHint, 2);
    ASSERT_NE(VeyObjectCreate("c_hint", nullptr, nullptr), nullptr);
    EXPECT_EQ(plain->renderHint, 1);   // no texture stage 2
    EXPECT_EQ(mapped->renderHint, 2);  // maps and buffers present
    // The second object meets a hint that is already 1. It must not be lowered further, and the
    // mesh must still get its vertex data.
    Gob* later = VeyObjectCreate("c_hint", nullptr, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(plain->renderHint, 1);
    ASSERT_NE(later->FindPart("plain")->AsTriMesh()->vertexPrimitive, nullptr);
}

TEST_F(Creation, ConsoleEntriesReplyAsTheyShould) {
    EXPECT_STREQ(VeyConsoleExecute("gobs.num"), "0");
    Gob* lamp = MakeObject("c_lamp", "node light bulb\n  parent c_lamp\nendnode\n");
    ASSERT_NE(lamp, nullptr);
    EXPECT_STREQ(VeyConsoleExecute("gobs.num"), "1");
    EXPECT_STREQ(VeyConsoleExecute("gobs.num 7"), "1");  // written values change nothing
    EXPECT_EQ(GobRegistry::Objects().count, 1);

    EXPECT_STREQ(VeyConsoleExecute("g_HitCheckBoxExpansion 0.5 1 2"), "0.500000 1.000000 2.000000");
    EXPECT_FLOAT_EQ(HitCheckBoxExpansion.z, 2.0f);
    // The value is global, so it is put back to zero for the tests that follow.
    HitCheckBoxExpansion = Vector{};

    // Longer than the command accepts for an object or part name. Such a line is answered with the
    // usage text and no lookup takes place.
    const std::string huge(200, 'w');
    const struct {
        std::string line;
        const char* reply;
    } cases[] = {
        {"controlpart", "usage:  setcolor objectname partname r g b"},
        {"controlpart c_lamp", "usage:  setcolor objectname partname r g b"},
        {"controlpart " + huge + " bulb color 1 0 0", "usage:  setcolor objectname partname r g b"},
        {"controlpart c_lamp " + huge + " color 1 0 0", "usage:  setcolor objectname partname r g b"},
        {"controlpart nobody bulb color 1 0 0", "no object by that name"},
        {"controlpart c_lamp nopart color 1 0 0", "no part by that name"},
        {"controlpart C_LAMP bulb color 1 0 0", "OK"},
        {"controlpart c_lamp root garbage \x01\x02 here", "OK"},
    };
    // The reply depends on how far the line gets: missing or overlong words give the usage text,
    // then the object is looked up, then the part. Once both are found the answer is OK, even for
    // controller text that makes no sense. The message is cut to 40 characters because of the long
    // names.
    for (const auto& c : cases) EXPECT_STREQ(VeyConsoleExecute(c.line.c_str()), c.reply) << c.line.substr(0, 40);
    // The node shared with every other object stays as it was.
    MdlNode* bulb = lamp->FindPart("bulb")->node;
    // The colour command was accepted, yet it added no controller to the model's node.
    EXPECT_EQ(bulb->controllers.count, 0);
}

// The expected sums are written out as literals and compared exactly, so they must be changed
// together with the estimate.
TEST_F(Creation, MemoryEstimateFollowsTheCounts) {
    Gob* object = MakeObject("c_mem", "");
    ASSERT_NE(object, nullptr);
    // 916 in total, for one object whose model has just a root node.
    EXPECT_EQ(VeyGetModelMemoryUsage(), 496 + 76 + 232 + 112);
    PutModel("c_extra", ModelText("c_extra", "node dummy a\n  parent c_extra\nendnode\n"));
    // Attaching raises the sum from 916 to 1384. The extra 468 is 8 for the entries, 232 for the
    // model, twice 112 for its nodes and 4 for the child entry.
    ASSERT_EQ(object->AttachModel("c_extra", "root"), 1);
    // The attached entries, plus the model: two plain nodes, one child entry.
    EXPECT_EQ(VeyGetModelMemoryUsage(), 496 + 8 + 76 + 232 + 112 + 232 + 112 + 4 + 112);
}

// Models are read by running their lines through the console, so creation turns recording off for
// a while. The switch must come back on the failing path as well as on success.
TEST_F(Creation, HistorySwitchIsRestoredOnEveryReturn) {
    // The history is shared by the whole process, so lines from earlier tests would upset the
    // counts.
    VeyConsoleClearHistory();
    VeyConsoleSetHistorySwitch(1);
    VeyConsoleExecute("gobs.num");
    EXPECT_EQ(VeyConsoleHistoryCount(), 1);
    EXPECT_STREQ(VeyConsoleHistoryLine(0), "gobs.num");
    EXPECT_EQ(VeyObjectCreate("c_absent", nullptr, nullptr), nullptr);
    EXPECT_EQ(VeyConsoleGetHistorySwitch(), 1);
    ASSERT_NE(MakeObject("c_hist", ""), nullptr);
    EXPECT_EQ(VeyConsoleGetHistorySwitch(), 1);
    EXPECT_EQ(VeyConsoleHistoryCount(), 1);  // the model's lines were not recorded
    VeyConsoleSetHistorySwitch(0);
    VeyConsoleExecute("gobs.num");
    EXPECT_EQ(VeyConsoleHistoryCount(), 1);
    VeyConsoleSetHistorySwitch(1);
    for (int i = 0; i < kConsoleHistoryLines + 5; ++i) VeyConsoleExecute(("gobs.num " + std::to_string(i)).c_str());
    EXPECT_EQ(VeyConsoleHistoryCount(), kConsoleHistoryLines);
    // One old line plus the new ones exceed the limit by six. The old line and numbers 0 to 4 drop
    // out, which leaves 5 as the oldest.
    EXPECT_STREQ(VeyConsoleHistoryLine(0), "gobs.num 5");
    // Leaves the console silent and empty for the next test.
    VeyConsoleSetHistorySwitch(0);
    VeyConsoleClearHistory();
}

TEST_F(Creation, ObjectsAreMadeFromAnOpenFile) {
    krtest::TemporaryFolder folder;
    folder.WriteFile("c_file.mdl", ModelText("c_file", "node dummy knob\n  parent c_file\nendnode\n"));
    std::FILE* in = std::fopen(folder.HostPathOf("c_file.mdl").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    Gob* object = VeyObjectCreate("ignored", "", in);
    ASSERT_NE(object, nullptr);
    // With an open file the name argument is not used; the object is named by the model text.
    EXPECT_STREQ(object->name, "c_file");
    EXPECT_NE(object->FindPart("knob"), nullptr);
    // The new object is the model's only user.
    EXPECT_EQ(object->model->useCount, 1);
}

}  // namespace
