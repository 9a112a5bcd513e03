// Engine objects: names, the registry, events, attached models, textures,
// part transforms, references, scale factors and destruction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "scenetestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/console.h"
#include "veyra/render/renderapi.h"
#include "veyra/scene/behaviour.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

namespace {

using scenetest::SceneTest;

class Objects : public SceneTest {};

// Compares each component with an absolute tolerance, so it suits the small coordinates used here.
// Failures are not fatal and are reported at these lines, not at the caller's.
void ExpectNear(const Vector& actual, const Vector& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// The placeholder takes the parent's name. The node's own name is fixed, so tests can look up
// "hand" in whichever model they built.
const char* const kHand = "node dummy hand\n  parent %s\nendnode\n";

std::string Hand(const std::string& parent) {
    // The fixed text takes 34 characters, which leaves 93 for the parent's name. A longer name
    // would be cut by snprintf and lose the closing "endnode".
    char text[128];
    std::snprintf(text, sizeof(text), kHand, parent.c_str());
    return text;
}

TEST_F(Objects, NamesAreMadeUniqueWithNumbersThatAlwaysFit) {
    const std::string longName(100, 'x');
    std::vector<Gob*> made;
    for (int i = 0; i < 12; ++i) made.push_back(new Gob(longName.c_str()));
    EXPECT_EQ(std::string(made[0]->name), std::string(63, 'x'));
    // A name keeps at most 63 characters, and the number replaces the tail instead of lengthening
    // it: the second object gets 62 x's and "1", the twelfth 61 x's and "11".
    EXPECT_EQ(std::string(made[1]->name), std::string(62, 'x') + "1");
    EXPECT_EQ(std::string(made[11]->name), std::string(61, 'x') + "11");
    for (Gob* object : made) EXPECT_EQ(GobRegistry::Find(object->name), object);

    Gob* model1 = MakeObject("g_named", "");
    Gob* model2 = VeyObjectCreate("g_named", "", nullptr);
    // An empty and a null object name both fall back to the model's name, which then gets a
    // number. Model names match whatever their case, and the object is still called "g_named2" in
    // lower case.
    Gob* model3 = VeyObjectCreate("G_NAMED", nullptr, nullptr);
    ASSERT_NE(model3, nullptr);
    EXPECT_STREQ(model1->name, "g_named");
    EXPECT_STREQ(model2->name, "g_named1");
    EXPECT_STREQ(model3->name, "g_named2");
    Gob* chosen = VeyObjectCreate("g_named", "Chosen", nullptr);
    EXPECT_STREQ(chosen->name, "Chosen");
}

TEST_F(Objects, RegistryIsSortedIgnoringCaseAndSearchedByName) {
    Gob b("b");
    Gob upperA("A");
    Gob c("c");
    Gob lowerA("a");  // taken ignoring case
    // "A" and "a" count as the same name, so the later one is numbered. The sorted order becomes
    // A, a1, b, c, which is not the order of creation.
    EXPECT_STREQ(lowerA.name, "a1");
    const List<Gob*>& objects = GobRegistry::Objects();
    ASSERT_EQ(objects.count, 4);
    EXPECT_EQ(objects[0], &upperA);
    EXPECT_EQ(objects[1], &lowerA);
    EXPECT_EQ(objects[2], &b);
    EXPECT_EQ(objects[3], &c);
    EXPECT_EQ(GobRegistry::Find("B"), &b);
    EXPECT_EQ(GobRegistry::Find("a"), &upperA);
    EXPECT_EQ(GobRegistry::Find("bb"), nullptr);
    // For an absent name, FindIndex gives the place where it would be inserted: "bb" falls between
    // b at 2 and c at 3, so 3. An empty name sorts before all four and "zz" after them, at the
    // count.
    EXPECT_EQ(GobRegistry::FindIndex("bb"), 3);
    EXPECT_EQ(GobRegistry::FindIndex(""), 0);
    EXPECT_EQ(GobRegistry::FindIndex("zz"), 4);
    GobRegistry::Remove(&b);
    GobRegistry::Remove(&b);  // absent: nothing
    EXPECT_EQ(objects.count, 3);
    EXPECT_EQ(GobRegistry::Find("b"), nullptr);
    // Puts b back, so that the registry holds all four objects again when they are destroyed at
    // the end of the scope.
    GobRegistry::Insert(&b);
}

struct Heard {
    std::vector<std::string> events;
};

// Passed to Listen as the callback's data, and written to while an event fires, so it must outlive
// that firing. The two optional actions, unregistering a callback and deleting an object, each
// happen once because Listen clears their pointers.
struct Listener {
    Heard* heard;
    std::string tag;
    Gob* deleteOnEvent = nullptr;
    CallBack* unregister = nullptr;
    Gob* owner = nullptr;
};

void Listen(CVeyObject*, const char* event, void* data) {
    auto* listener = static_cast<Listener*>(data);
    // Logged before either action, so the record shows this listener even when it goes on to
    // delete the object that is firing.
    listener->heard->events.push_back(listener->tag + ":" + event);
    if (listener->unregister != nullptr) {
        listener->owner->UnregisterCallback(listener->unregister);
        listener->unregister = nullptr;
    }
    if (listener->deleteOnEvent != nullptr) {
        Gob* doomed = listener->deleteOnEvent;
        // Cleared before the delete, because deletion fires "Dying": a listener that hears that
        // event too would re-enter here and delete the same object twice.
        listener->deleteOnEvent = nullptr;
        delete doomed;
    }
}

// Callbacks run from the last registered to the first. An event name matches whatever its case,
// while "*" and an empty name match other events too. The listener receives the event as it was
// fired, not as it was registered.
TEST_F(Objects, EventsReachCallbacksLastFirstWithWildcards) {
    Heard heard;
    Gob* object = new Gob("events");
    Listener first{&heard, "first"}, star{&heard, "star"}, empty{&heard, "empty"}, dying{&heard, "dying"},
        other{&heard, "other"};
    object->RegisterCallback(&Listen, "Hit", &first);
    object->RegisterCallback(&Listen, "*", &star);
    object->RegisterCallback(&Listen, "", &empty);
    object->RegisterCallback(&Listen, "dying", &dying);
    object->RegisterCallback(&Listen, "other", &other);
    object->FireEvent("hit", nullptr);
    // Of the five callbacks, "dying" and "other" do not match. The remaining three answer in
    // reverse: empty, star, first.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"empty:hit", "star:hit", "first:hit"}));
    heard.events.clear();
    // Deleting the object fires "Dying" by itself, and its callbacks are still registered at that
    // moment.
    delete object;
    EXPECT_EQ(heard.events, (std::vector<std::string>{"dying:Dying", "empty:Dying", "star:Dying"}));
}

TEST_F(Objects, FiringStopsWhenACallbackDeletesTheObject) {
    Heard heard;
    Gob* object = new Gob("doomed");
    // The safe pointer becomes null when the object is destroyed, so the test can ask about the
    // object without touching the dangling raw pointer.
    SafePointer<CVeyObject> watch(object);
    Listener early{&heard, "early"}, killer{&heard, "killer"}, late{&heard, "late"};
    object->RegisterCallback(&Listen, "boom", &early);
    object->RegisterCallback(&Listen, "boom", &killer);
    object->RegisterCallback(&Listen, "boom", &late);
    killer.deleteOnEvent = object;
    object->FireEvent("boom", nullptr);
    EXPECT_FALSE(watch);
    // late ran first and killer second. early was still waiting when the object died, and running
    // it would have meant reading a deleted callback list.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"late:boom", "killer:boom"}));
}

TEST_F(Objects, CallbacksMayUnregisterOthersDuringAFiring) {
    Heard heard;
    Gob object("unregister");
    Listener a{&heard, "a"}, b{&heard, "b"}, c{&heard, "c"};
    object.RegisterCallback(&Listen, "go", &a);
    CallBack* second = object.RegisterCallback(&Listen, "go", &b);
    CallBack* third = object.RegisterCallback(&Listen, "go", &c);
    c.unregister = second;  // the last registered runs first and removes b
    c.owner = &object;
    object.FireEvent("go", nullptr);
    // b was the next to run when c removed it. The firing must notice the removal and still go on
    // to a.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"c:go", "a:go"}));
    heard.events.clear();
    object.UnregisterCallback(third);
    object.UnregisterCallback(third);  // no longer the object's: nothing
    object.FireEvent("go", &b);        // the fired data replaces the stored data
    // Only a's callback is left by now, yet the log says "b": Listen was handed &b by FireEvent in
    // place of the pointer stored at registration.
    EXPECT_EQ(heard.events, (std::vector<std::string>{"b:go"}));
}

TEST_F(Objects, ModelsAttachToPartsAndDetachWithTheirSubtrees) {
    Gob* object = MakeObject("g_body", Hand("g_body"));
    PutModel("g_sword", scenetest::ModelText("g_sword", "node dummy tip\n  parent g_sword\nendnode\n"));
    PutModel("g_gem", scenetest::ModelText("g_gem", ""));
    // Either half may be missing: here the part does not exist, in the next call the model does
    // not. Both report 0.
    EXPECT_EQ(object->AttachModel("g_sword", "nohand"), 0);
    EXPECT_EQ(object->AttachModel("g_missing", "hand"), 0);
    Part* hand = object->FindPart("hand");
    // The hand and the root are hidden first, so the visibility checks below can only pass if
    // attaching shows them again.
    hand->visible = 0;
    object->rootPart->visible = 0;
    ASSERT_EQ(object->AttachModel("g_sword", "hand"), 1);
    // "tip" came with the sword, so the gem hangs below a part that was itself attached. That
    // nesting is what the detach further down has to unwind.
    ASSERT_EQ(object->AttachModel("g_gem", "tip"), 1);
    Model* sword = Model::FindCached("g_sword");
    Model* gem = Model::FindCached("g_gem");
    ASSERT_EQ(object->attachedModels.count, 2);
    EXPECT_EQ(object->attachedModels[0], sword);
    // attachedParts runs beside attachedModels: entry 0 is the part the sword brought in as its
    // top, found under the model's own name.
    EXPECT_EQ(object->attachedParts[0], object->FindPart("g_sword"));
    EXPECT_EQ(object->FindPart("g_sword")->parent, hand);
    EXPECT_EQ(hand->visible, 1);
    EXPECT_EQ(object->rootPart->visible, 1);
    EXPECT_EQ(sword->useCount, 1);
    EXPECT_EQ(gem->useCount, 1);
    // Attaching may have set the flag, so it is cleared here to show that detaching sets it too.
    object->materialDirty = 0;

    // Detaching the hand releases both models found inside it.
    ASSERT_EQ(object->DetachModel("hand"), 1);
    EXPECT_EQ(object->attachedModels.count, 0);
    EXPECT_EQ(object->attachedParts.count, 0);
    EXPECT_EQ(object->FindPart("hand"), nullptr);
    EXPECT_EQ(object->rootPart->children.count, 0);
    EXPECT_EQ(object->materialDirty, 1);
    // The part went with the first call, so a repeated detach finds nothing and reports 0.
    EXPECT_EQ(object->DetachModel("hand"), 0);
}

TEST_F(Objects, LightsOfADetachedModelLeaveTheObjectsLightList) {
    Gob* object = MakeObject("g_holder2", Hand("g_holder2"));
    PutModel("g_glow", scenetest::ModelText("g_glow", "node light shine\n  parent g_glow\n  isdynamic 0\nendnode\n"));
    ASSERT_EQ(object->AttachModel("g_glow", "hand"), 1);
    // Attaching enters the model's light parts in the object's own list. If detaching left one
    // there, the list would point at a part that is no longer in the tree.
    ASSERT_EQ(object->lights.count, 1);
    EXPECT_EQ(object->lights[0], object->FindPart("shine"));
    // Detaching goes by part name, and the model's top part bears the model's name. This therefore
    // removes the lamp model alone and leaves the hand, now without children.
    ASSERT_EQ(object->DetachModel("g_glow"), 1);
    EXPECT_EQ(object->lights.count, 0);
    EXPECT_EQ(object->FindPart("hand")->children.count, 0);
}

TEST_F(Objects, TextureOperationsReportAsTheyShould) {
    const std::string mesh =
        "node trimesh skin1\n  parent g_tex\n  bitmap g_cloth\n  verts 3\n    0 0 0\n    1 0 0\n    0 1 0\n"
        "  faces 1\n    0 1 2 1 0 0 0 1\nendnode\n";
    Gob* object = MakeObject("g_tex", mesh);
    ASSERT_NE(object, nullptr);
    object->materialDirty = 0;
    // An empty or null old name is refused, and a refused call must not mark the materials dirty.
    EXPECT_EQ(object->RenameTexture("", "g_other"), 0);
    EXPECT_EQ(object->RenameTexture(nullptr, "g_other"), 0);
    EXPECT_EQ(object->materialDirty, 0);
    // The mesh uses g_cloth and no part uses g_other, yet the result is 1. It tells that the names
    // were accepted, not that a texture was exchanged.
    EXPECT_EQ(object->RenameTexture("g_other", "g_cloth"), 1);
    EXPECT_EQ(object->materialDirty, 1);
    EXPECT_EQ(object->ReplacePartTexture("nopart", "g_cloth", 0, nullptr), 0);
    const uint16_t rows[2] = {3, 4};
    EXPECT_EQ(object->ReplacePartTexture("skin1", "g_cloth", 2, rows), 1);
    // A null first argument is accepted here, whereas ReplacePartTexture above needs the name of
    // an existing part.
    EXPECT_EQ(object->ReplaceTexture(nullptr, "g_cloth", 2, rows), 1);
    EXPECT_EQ(object->RestoreTextures(), 1);
    EXPECT_EQ(object->SetTextureDownsample(1), 0);  // already applied
    // The result tells whether the setting changed: 1 is the value at the start, 2 is new, and a
    // second 2 changes nothing.
    EXPECT_EQ(object->SetTextureDownsample(2), 1);
    EXPECT_EQ(object->SetTextureDownsample(2), 0);
    // The word "NULL" is a request to have no environment texture. It counts as success and leaves
    // the texture empty.
    EXPECT_EQ(object->SetEnvironmentTexture("NULL"), 1);
    EXPECT_FALSE(object->environmentTexture);
}

TEST_F(Objects, PartWorldTransformRoundTripsThroughTheLocalPlace) {
    Gob* object = MakeObject("g_place", Hand("g_place"));
    object->position = Vector{1, 2, 3};
    // A quarter turn. Together with the position, the visual transform and the root's scale of 2,
    // it keeps the path from the object to the part from being the identity, so Set and Get must
    // undo the same chain.
    object->orientation = Quaternion{std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)};
    object->visualTransform[6] = 0.5f;
    object->rootPart->scale = 2.0f;
    const Vector wanted{4, -1, 2};
    const Quaternion wantedTurn = Quaternion::Normalized(Quaternion{0.9f, 0.1f, 0.3f, -0.2f});
    ASSERT_EQ(object->SetPartWorldTransform("hand", wanted, wantedTurn), 1);
    Vector world;
    Quaternion turned;
    ASSERT_EQ(object->GetPartWorldTransform("hand", &world, &turned), 1);
    ExpectNear(world, wanted);
    // A quaternion and its negative describe the same turn, so the dot product may come out as 1
    // or -1. Only its size is compared.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(turned, wantedTurn)), 1.0f, 1e-4f);
    // Placing a part by hand marks it with manualTransform.
    EXPECT_EQ(object->FindPart("hand")->manualTransform, 1);
    EXPECT_EQ(object->SetPartWorldTransform("none", wanted, wantedTurn), 0);
    EXPECT_EQ(object->GetPartWorldTransform("none", &world, nullptr), 0);

    ASSERT_EQ(object->SetPartLocalTransform("HAND", Vector{0, 0, 9}, Quaternion{}), 1);
    Vector local;
    // Either getter takes null for the turn when only the position is wanted. The local setter
    // above found the part as "HAND", so part names ignore case.
    ASSERT_EQ(object->GetPartLocalTransform("hand", &local, nullptr), 1);
    ExpectNear(local, {0, 0, 9});
}

TEST_F(Objects, ReattachedReferencesFollowTheTargetAndTurnTheObject) {
    PutModel("g_lamp", scenetest::ModelText("g_lamp", ""));
    Gob* holder = MakeObject("g_holder",
                             "node reference socket\n  parent g_holder\n  refModel g_lamp\n  reattachable 1\nendnode\n");
    ASSERT_NE(holder, nullptr);
    Gob* target = MakeObject("g_target", Hand("g_target"));
    target->position = Vector{3, 0, 0};
    PartReference* socket = holder->FindPart("socket")->AsReference();
    ASSERT_NE(socket, nullptr);
    // The reference part has already made its own object from refModel. Reattaching moves this
    // object and does not create another.
    Gob* lamp = socket->object;
    ASSERT_NE(lamp, nullptr);

    holder->ReattachReferences(target, "hand");
    CVeyBehavior* behaviour = lamp->GetBehaviour(kBehaviourAttach);
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->AsAttach()->parent.Get(), target);
    // The target stands at (3, 0, 0) and its hand is not offset from it, so the lamp takes exactly
    // that position.
    ExpectNear(lamp->position, {3, 0, 0});
    // The holder's up axis now points at the lamp.
    ExpectNear(Quaternion::Rotate(holder->orientation, kUnitZ), {1, 0, 0});

    // A null target hands the lamp back to the holder. The lookup with -1 asks for a behaviour
    // without naming its kind.
    holder->ReattachReferences(nullptr, nullptr);
    EXPECT_EQ(lamp->GetBehaviour(-1)->AsAttach()->parent.Get(), holder);
}

TEST_F(Objects, ScaleFactorsReachAttachedObjects) {
    Gob* object = MakeObject("g_scale", Hand("g_scale"));
    Gob* child = MakeObject("g_child", "");
    ASSERT_NE(child->AttachTo(object, "hand", 0), nullptr);
    object->AddChild(child);
    // A second argument of 2 is refused and leaves the scale at 1, while the same factor with 1 is
    // taken and passed on to the attached child.
    EXPECT_FALSE(object->SetModelFactor(2.0f, 2));
    EXPECT_FLOAT_EQ(object->scale, 1.0f);
    EXPECT_TRUE(object->SetModelFactor(2.0f, 1));
    EXPECT_FLOAT_EQ(object->scale, 2.0f);
    EXPECT_FLOAT_EQ(child->scale, 2.0f);

    float block[10] = {0.5f, 1, 1, 0, 0, 0, 0, 0, 0, 1};
    // The first of the ten numbers also becomes the object's scale, so 2 is replaced by 0.5, not
    // multiplied by it.
    EXPECT_TRUE(object->SetVisualTransform(block));
    EXPECT_FLOAT_EQ(object->scale, 0.5f);
    Gob bare("g_bare");
    // An object made from a name alone has no model. The block is still stored, but the call
    // reports false and the scale stays at 1.
    EXPECT_FALSE(bare.SetVisualTransform(block));
    EXPECT_FLOAT_EQ(bare.visualTransform[0], 0.5f);
    EXPECT_FLOAT_EQ(bare.scale, 1.0f);
}

TEST_F(Objects, AttachingToAMissingPartOrAnUnknownKind) {
    Gob* target = MakeObject("g_base", Hand("g_base"));
    Scene* scene = Scene::Create(nullptr);
    target->SetScene(scene);
    Gob* object = MakeObject("g_item", "");
    ASSERT_NE(object->AttachTo(target, "hand", 1), nullptr);
    EXPECT_EQ(object->GetBehaviour(-1)->GetKind(), kBehaviourAttachTranslate);
    EXPECT_EQ(object->AttachTo(target, "nohand", 0), nullptr);
    // The failed attach has already dropped the earlier behaviour, so a caller cannot count on the
    // old attachment after a null result.
    EXPECT_EQ(object->GetBehaviour(-1), nullptr);
    // Moved only now, so a position of (0, 5, 0) below can come from the next call alone.
    target->position = Vector{0, 5, 0};
    EXPECT_EQ(object->AttachTo(target, "hand", 5), nullptr);
    EXPECT_EQ(object->GetBehaviour(-1), nullptr);
    EXPECT_EQ(object->scene, scene);
    // An unknown kind yields no behaviour, but the object has still been placed at the hand, and
    // it is in the target's scene.
    ExpectNear(object->position, {0, 5, 0});
    EXPECT_EQ(object->AttachToPart(target, target->FindPart("hand"), 4), nullptr);
    EXPECT_EQ(object->AttachTo(nullptr, "hand", 0), nullptr);
    // Both objects leave the scene before it is deleted, or they would keep a pointer to it.
    object->SetScene(nullptr);
    target->SetScene(nullptr);
    delete scene;
}

TEST_F(Objects, RandomMeshPartNeedsAMesh) {
    Gob* object = MakeObject("g_nomesh", Hand("g_nomesh"));
    EXPECT_EQ(object->GetRandomMeshPartName(), nullptr);
    // The second call must give null as well, whatever the first one left in the object, and the
    // stored area stays at 0.
    EXPECT_EQ(object->GetRandomMeshPartName(), nullptr);
    EXPECT_FLOAT_EQ(object->meshArea, 0.0f);
    Gob bare("g_noroot");
    EXPECT_EQ(bare.GetRandomMeshPartName(), nullptr);
}

// -1 means that "Dying" was never heard, 1 that the object still had its root part at that moment,
// and 0 that it had not.
int g_dyingSawParts = -1;
void RecordDying(CVeyObject* object, const char* event, void*) {
    // The cast holds because this callback is registered on a Gob only.
    if (std::strcmp(event, "Dying") == 0) g_dyingSawParts = static_cast<Gob*>(object)->rootPart != nullptr ? 1 : 0;
}

TEST_F(Objects, DestructionFiresFirstAndClearsEverythingAfter) {
    Gob* object = MakeObject("g_dies", Hand("g_dies"));
    Model* model = object->model;
    ASSERT_EQ(model->useCount, 1);
    int variable = 0;
    // The constructor registers the function with the console, so the pointer need not be kept.
    // Only the prefix differs between the two: "g_dies." belongs to the object, "g_diesx." does
    // not.
    new ConsoleFunc("g_dies.value", &variable);
    new ConsoleFunc("g_diesx.value", &variable);
    SafePointer<CVeyObject> watch(object);
    object->RegisterCallback(&RecordDying, "Dying", nullptr);
    delete object;
    EXPECT_EQ(g_dyingSawParts, 1);  // the part tree still stood when "Dying" fired
    EXPECT_FALSE(watch);
    EXPECT_EQ(GobRegistry::Find("g_dies"), nullptr);
    EXPECT_STREQ(VeyConsoleExecute("g_dies.value"), "Function g_dies.value not found");
    // The dot is part of the prefix that is cleared. Matching on "g_dies" alone would have removed
    // this function too.
    EXPECT_STREQ(VeyConsoleExecute("g_diesx.value"), "0");
    // The function still points at the local variable, so it has to go before the test returns.
    EXPECT_EQ(VeyConsoleUnregisterPrefix("g_diesx."), 1);
}

// Text of a node with one right triangle: x = 5 gives the corners (5, 0), (6, 0) and (5, 1). The
// texture is named after the node, so two nodes differ in texture unless a test edits the text. A
// skin also needs one weight line for each vertex.
std::string Tri(const std::string& kind, const std::string& name, const std::string& parent, float x) {
    const std::string a = std::to_string(x), b = std::to_string(x + 1);
    return "node " + kind + " " + name + "\n  parent " + parent + "\n  bitmap g_" + name + "\n  verts 3\n    " + a +
           " 0 0\n    " + b + " 0 0\n    " + a + " 1 0\n  faces 1\n    0 1 2 1 0 0 0 1\n" +
           (kind == "skin" ? "  weights 3\n    root 1\n    root 1\n    root 1\n" : "") + "endnode\n";
}

TEST_F(Objects, ConvertToSkinMergesThePlainMeshes) {
    Gob* object = MakeObject("g_conv", Tri("trimesh", "a", "g_conv", 0) + "node dummy mid\n  parent g_conv\nendnode\n" +
                                           Tri("trimesh", "b", "mid", 5) + Tri("skin", "c", "g_conv", 9));
    ASSERT_NE(object, nullptr);
    object->ConvertToSkin();
    MdlNode* root = object->model->root;
    // The merged skin is appended as the root's last child, beside the meshes it was made from.
    // Those stay in the tree but stop rendering.
    MdlNodeTriMesh* skin = MdlNode::AsTriMesh(root->children[root->children.count - 1]);
    ASSERT_NE(skin, nullptr);
    EXPECT_STREQ(skin->name, "g_convsk");
    EXPECT_STREQ(object->model->name, "g_conv");
    // Three vertices from a and three from b. The skin c is left out of the merge.
    EXPECT_EQ(skin->vertexCount, 6);
    EXPECT_EQ(skin->primitiveKind, 3);
    // Only one texture can stand for the merged mesh, and here it is b's, not a's.
    EXPECT_STREQ(skin->texture0, "g_b");
    EXPECT_EQ(MdlNode::AsTriMesh(MaxTree::FindNode(object->model, "a"))->render, 0);
    EXPECT_EQ(MdlNode::AsTriMesh(MaxTree::FindNode(object->model, "c"))->render, 1);  // skins stay
    // This buffer holds a node number for each vertex. In model order the root is 0, a is 1, mid
    // is 2 and b is 3, so entry 0 belongs to a and entry 5 to b.
    const int numbers = skin->extraBuffers[kConvertedSkinNodeNumbers];
    const auto* places = static_cast<const uint16_t*>(veyBufferLock(numbers, 0, 0, 24));
    ASSERT_NE(places, nullptr);
    EXPECT_EQ(places[0], 1);  // a: second in model order
    EXPECT_EQ(places[5], 3);  // b: after mid
    veyBufferUnlock(numbers);
    ASSERT_EQ(skin->vertexIndicesCount.count, 1);
    EXPECT_EQ(skin->vertexIndicesCount[0], 6);
    const int handle = static_cast<int>(skin->indexBuffers[0]);
    const auto* indices = static_cast<const uint16_t*>(veyBufferLock(handle, 0, 0, 24));
    ASSERT_NE(indices, nullptr);
    // The second triangle starts at vertex 3 of the shared buffer. Unshifted, its indices 0 to 2
    // would draw a's triangle again.
    for (int i = 3; i < 6; ++i) EXPECT_GE(indices[i], 3);  // the second mesh's indices are offset
    veyBufferUnlock(handle);
    // The live object gets a part for the new node as well, since changing the model's tree alone
    // would not make this object draw it.
    Part* last = object->rootPart->children[object->rootPart->children.count - 1];
    EXPECT_EQ(last->node, skin);
    EXPECT_EQ(last->visible, 1);
    EXPECT_EQ(object->FindPart("a")->visible, 0);
    ASSERT_NE(last->AsTriMesh()->vertexPrimitive, nullptr);
    const int children = root->children.count;
    object->ConvertToSkin();  // already converted: nothing
    EXPECT_EQ(root->children.count, children);
}

TEST_F(Objects, MaterialStateTellsASingleTextureAndHidesMeshlessParts) {
    Gob* object = MakeObject("g_mat", Tri("trimesh", "a", "g_mat", 0) + "node dummy empty\n  parent g_mat\nendnode\n" +
                                          Tri("trimesh", "b", "g_mat", 5));
    ASSERT_NE(object, nullptr);
    object->UpdateMaterialState();
    EXPECT_EQ(object->materialDirty, 0);
    EXPECT_EQ(object->hasMesh, 1);
    // Two meshes with different textures cannot share a material, so sharedMaterial stays null.
    EXPECT_EQ(object->singleMaterial, 0);  // g_a and g_b
    EXPECT_EQ(object->sharedMaterial, nullptr);
    EXPECT_EQ(object->FindPart("empty")->visible, 0);
    EXPECT_EQ(object->rootPart->visible, 1);

    std::string twins = Tri("trimesh", "a", "g_twin", 0) + Tri("trimesh", "b", "g_twin", 3);
    // Tri names the texture after the node, so b's line is rewritten to g_a. The 10 is the length
    // of "bitmap g_b".
    twins.replace(twins.find("bitmap g_b"), 10, "bitmap g_a");
    Gob* twin = MakeObject("g_twin", twins);
    ASSERT_NE(twin, nullptr);
    twin->UpdateMaterialState();
    EXPECT_EQ(twin->singleMaterial, 1);
    // With one texture throughout, the shared material is the very one that part a holds.
    EXPECT_EQ(twin->sharedMaterial, twin->FindPart("a")->material);
}

TEST_F(Objects, AnimationModelsAreFoundByResrefShapedNamesOnly) {
    Gob* object = MakeObject("g_anim", "");
    PutModel("g_moves", scenetest::ModelText("g_moves", ""));
    // Each of these breaks the plain form of a resource name: a path, a space, an extension,
    // nothing at all, and an absolute path.
    for (const char* refused : {"../g_moves", "g moves", "g_moves.mdl", "", "/tmp/x"})
        EXPECT_EQ(object->SetAnimationModel(refused), 0) << refused;
    EXPECT_EQ(object->SetAnimationModel(std::string(60, 'a').c_str()), 0);
    EXPECT_EQ(object->SetAnimationModel("g_absent"), 0);
    EXPECT_EQ(object->animationModel, nullptr);
    ASSERT_EQ(object->SetAnimationModel("g_moves"), 1);
    Model* moves = object->animationModel;
    ASSERT_NE(moves, nullptr);
    EXPECT_EQ(moves->useCount, 1);
    // Naming the current model again, even in other case, succeeds without taking a second hold on
    // it.
    EXPECT_EQ(object->SetAnimationModel("G_MOVES"), 1);
    EXPECT_EQ(moves->useCount, 1);  // the same model is held once
    object->ReleaseAnimationModel();
    EXPECT_EQ(object->animationModel, nullptr);
}

TEST_F(Objects, RunsOfAReleasedAnimationModelEndWithIt) {
    const std::string nod = "newanim nod g_held\n  length 1\n  transtime 0\n  node dummy g_held\n    parent NULL\n"
                            "  endnode\ndoneanim nod g_held\n";
    PutModel("g_held", scenetest::ModelText("g_held", "", nod));
    Gob* object = VeyObjectCreate("g_held", nullptr, nullptr);
    ASSERT_NE(object, nullptr);
    const std::string wave = "newanim wave g_extra\n  length 1\n  transtime 0\n  node dummy g_extra\n"
                             "    parent NULL\n  endnode\ndoneanim wave g_extra\n";
    PutModel("g_extra", scenetest::ModelText("g_extra", "", wave));
    ASSERT_EQ(object->SetAnimationModel("g_extra"), 1);
    // Overlays run side by side, so starting "nod" does not end "wave" and both runs are present.
    // "wave" comes from the animation model, "nod" from the object's own.
    ASSERT_EQ(object->PlayAnimation("wave", 1.0f, AnimOverlay, 0.0f), 1);
    ASSERT_EQ(object->PlayAnimation("nod", 1.0f, AnimOverlay, 0.0f), 1);
    ASSERT_EQ(object->animRuns.count, 2);
    object->ReleaseAnimationModel();
    // The "wave" run refers to an animation of the model being released, so it has to end together
    // with that model.
    ASSERT_EQ(object->animRuns.count, 1);  // the main model's run stays
    EXPECT_STREQ(object->animRuns[0]->animation->name, "nod");
    // Advancing the object afterwards would step through any run left behind without its
    // animation.
    object->Update(0.1f);
}

TEST_F(Objects, AttachedObjectsAreCollectedOnceEach) {
    Gob a("a"), b("b"), c("c");
    a.AddChild(&b);
    // b is added twice, and c can be reached both directly and through b. Each must still be
    // collected once, in the order of first meeting.
    a.AddChild(&b);
    b.AddChild(&c);
    a.AddChild(&c);
    List<CVeyObject*> found;
    a.CollectAttachedObjects(&found);
    ASSERT_EQ(found.count, 2);
    EXPECT_EQ(found[0], &b);
    EXPECT_EQ(found[1], &c);
    a.RemoveChild(&b);
    // One removal was enough for b, so the second AddChild did not store it again. Only c is left.
    EXPECT_EQ(a.children.count, 1);
    // Children are not owned and know nothing of these direct links: undo them
    // before the objects on the stack go.
    a.RemoveChild(&c);
    b.RemoveChild(&c);
}

}  // namespace
