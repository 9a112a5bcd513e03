/*
 * Stands in for the viewer and the scene around an area and turns the calls they receive into
 * short text lines that tests compare with expected strings. Positions and objects go through the
 * text helpers first, so a line holds values and names, not addresses. The fixtures build on each
 * other: the base one writes tables into a temporary folder and installs the undo manager, and the
 * engine one adds text models and the bridge. Teardown undoes this in reverse, because the undo
 * manager pointer, the object registry and the model cache are global and would otherwise carry
 * over into the next test.
 */
#include "areafixture.h"

#include <cstdio>

#include "support/arealighttables.h"
#include "support/modelcleanup.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace krtest {

namespace {

// %g drops trailing zeros, so x 5, y 2.5, z 0 reads "(5 2.5 0)". The pointer is dereferenced
// unchecked and must not be null.
std::string PositionText(const Vector* position) {
    char text[64];
    std::snprintf(text, sizeof(text), "(%g %g %g)", position->x, position->y, position->z);
    return text;
}

std::string ObjectText(Gob* object) { return object == nullptr ? "null" : object->GetName(); }

// A text model: a dummy root, the body's nodes (parented to the root or deeper), then the tail.
std::string ModelText(const std::string& name, const std::string& body, const std::string& tail = "") {
    // The body lands inside the geometry section and the tail after it, which is where animations
    // go. Both are pasted as they are, so each block must end with its own newline.
    return "newmodel " + name + "\nclassification tile\nbeginmodelgeom " + name + "\nnode dummy " + name +
           "\n  parent NULL\nendnode\n" + body + "endmodelgeom " + name + "\n" + tail + "donemodel " + name + "\n";
}

// The model name goes in four times and the animation name twice. Text past 511 characters would
// be cut off silently and lose the closing doneanim line, so names must stay short.
std::string Animation(const std::string& model, const std::string& name, float length) {
    char text[512];
    std::snprintf(text, sizeof(text),
                  "newanim %s %s\n  length %g\n  transtime 0\n  animroot %s\n  node dummy %s\n    parent NULL\n"
                  "  endnode\ndoneanim %s %s\n",
                  name.c_str(), model.c_str(), length, model.c_str(), model.c_str(), name.c_str(), model.c_str());
    return text;
}

// A 10 by 10 square centred on its parent, the size of one tile, cut into triangles 0 1 2 and 0 2
// 3 along their shared diagonal.
std::string Quad(const std::string& name, const std::string& parent) {
    return "node trimesh " + name + "\n  parent " + parent +
           "\n  verts 4\n    -5 -5 0\n    5 -5 0\n    5 5 0\n    -5 5 0\n  faces 2\n    0 1 2 1 0 0 0 1\n"
           "    0 2 3 1 0 0 0 1\nendnode\n";
}

}  // namespace

void RecordingViewer::UpdateUndoRedo(int32_t undoCount, int32_t redoCount) {
    calls.push_back("UpdateUndoRedo " + std::to_string(undoCount) + " " + std::to_string(redoCount));
}
// The value is kept as well as recorded, so GetUndoPosition answers with the latest one.
void RecordingViewer::SetUndoPosition(int32_t position) {
    undoPosition = position;
    calls.push_back("SetUndoPosition " + std::to_string(position));
}
void RecordingViewer::ApplyTileChanges(int32_t) {
    // Recorded before the callback runs, so calls made by the callback come later in the list. An
    // empty std::function would throw when called, hence the test.
    calls.push_back("ApplyTileChanges");
    if (onApplyTileChanges) onApplyTileChanges();
}
void RecordingViewer::RotateInstances(int32_t quarterTurns, float oldWidth, float oldHeight, float newWidth,
                                      float newHeight, TdlgProgress*) {
    char text[96];
    std::snprintf(text, sizeof(text), "RotateInstances %d %g %g %g %g", quarterTurns, oldWidth, oldHeight, newWidth,
                  newHeight);
    calls.push_back(text);
}
bool RecordingViewer::GetStartLocation(Vector& position, Quaternion& orientation) {
    // Without a marker both outputs keep the caller's values, and the query leaves no line in the
    // list.
    if (!hasStartLocation) return false;
    position = startPosition;
    orientation = startOrientation;
    return true;
}
// Stores the marker but leaves hasStartLocation alone; GetStartLocation reports the stored values
// only while a test has that flag set.
void RecordingViewer::SetStartLocation(const Vector& position, const Quaternion& orientation) {
    calls.push_back("SetStartLocation");
    startPosition = position;
    startOrientation = orientation;
}
void RecordingViewer::DissolveGroupsInTopRow(int32_t) { calls.push_back("DissolveGroupsInTopRow"); }
void RecordingViewer::DissolveGroupsInRightColumn(int32_t) { calls.push_back("DissolveGroupsInRightColumn"); }
void RecordingViewer::CenterCameraOn(const Vector&) { calls.push_back("CenterCameraOn"); }

Gob* RecordingScene::AddTile(const char* modelName, const Vector* position, int rotation, int meshesOnly,
                             const Quaternion* orientation) {
    // The orientation is reduced to whether one was passed: "tplain" at (15, 5, 0), rotation 1,
    // meshesOnly 0 and no orientation gives "AddTile tplain (15 5 0) 1 0 null".
    calls.push_back("AddTile " + std::string(modelName) + " " + PositionText(position) + " " +
                    std::to_string(rotation) + " " + std::to_string(meshesOnly) + (orientation ? " q" : " null"));
    return tileObject;
}
void RecordingScene::RemoveTile(const Vector* position) { calls.push_back("RemoveTile " + PositionText(position)); }
void RecordingScene::SetTileLightColors(const Vector* position, const Vector* colour1, const Vector* colour2) {
    char text[160];
    // The temporary string from PositionText lives until the snprintf call is done, so its c_str()
    // stays valid here.
    std::snprintf(text, sizeof(text), "SetTileLightColors %s (%g %g %g) (%g %g %g)", PositionText(position).c_str(),
                  colour1->x, colour1->y, colour1->z, colour2->x, colour2->y, colour2->z);
    calls.push_back(text);
}
Gob* RecordingScene::SetTileSourceLights(const Vector* position, Gob* object1, Gob* object2) {
    calls.push_back("SetTileSourceLights " + PositionText(position) + " " + ObjectText(object1) + " " +
                    ObjectText(object2));
    // Plain pointers for tests to inspect; nothing is deleted when a later call replaces them.
    heldSource1 = object1;
    heldSource2 = object2;
    return object2;
}
int RecordingScene::CountTileSourceLights(const Vector* position) {
    calls.push_back("CountTileSourceLights " + PositionText(position));
    return sourceLightPlaces;
}
std::string RecordingScene::Calls() const {
    std::string text;
    for (const std::string& call : calls) text += (text.empty() ? "" : "; ") + call;
    return text;
}

void AreaTest::SetUp() {
    ModuleTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so each derived SetUp has
    // to check before going on.
    if (HasFatalFailure()) return;
    AddFolderAlias("AREAFIX", "areafix");
    temp.WriteFile("areafix/lightcolor.2da", LightColorTableText());
    temp.WriteFile("areafix/environment.2da", EnvironmentTableText());
    ASSERT_TRUE(resman->AddResourceDirectory("AREAFIX:"));
    // The manager starts without an area. A fixture that creates one attaches it with Reset, as
    // TileHistoryTest does.
    undo = std::make_unique<TCommand<TArea>>(nullptr, 3);
    g_pUndoManager = undo.get();
}

void AreaTest::TearDown() {
    // Cleared before the manager is destroyed, so the global never points at a deleted object.
    g_pUndoManager = nullptr;
    undo.reset();
    ModuleTest::TearDown();
}

void AreaTest::WriteFixture(const std::string& fileName, const std::string& bytes) {
    temp.WriteFile("areafix/" + fileName, bytes);
    // A failure here ends only this helper, not the test that called it.
    ASSERT_TRUE(resman->RefreshResourceDirectory("AREAFIX:"));
}

void AreaEngineTest::SetUp() {
    AreaTest::SetUp();
    if (HasFatalFailure()) return;
    // The models are written straight to the folder, not through WriteFixture, so the single
    // refresh further down covers them all.
    temp.WriteFile("areafix/gidy_sun.mdl",
                   ModelText("gidy_sun",
                             "node light gidy_sun_amb\n  parent gidy_sun\n  color 1 1 1\n  radius 100\n"
                             "  ambientonly 1\nendnode\nnode light gidy_sun_diff\n  parent gidy_sun\n"
                             "  color 1 1 1\n  radius 100\nendnode\n"));
    std::string flameAnimations;
    for (int i = 1; i <= 15; ++i) flameAnimations += Animation("fx_flame01", std::to_string(i), 4.0f);
    temp.WriteFile("areafix/fx_flame01.mdl", ModelText("fx_flame01", "", flameAnimations));
    temp.WriteFile("areafix/tloop.mdl",
                   ModelText("tloop", Quad("tloop_floor", "tloop") + "node dummy tloopa\n  parent tloop\nendnode\n",
                             Animation("tloop", "tiledefault", 1.0f) + Animation("tloop", "AnimLoop01", 2.0f) +
                                 Animation("tloop", "AnimLoop02", 2.0f) + Animation("tloop", "AnimLoop03", 2.0f)));
    temp.WriteFile("areafix/tplain.mdl", ModelText("tplain", Quad("tplain_floor", "tplain")));
    ASSERT_TRUE(resman->RefreshResourceDirectory("AREAFIX:"));
    bridge = std::make_unique<CVeyraInterface>();
}

void AreaEngineTest::TearDown() {
    // Engine objects go while the bridge and the resource manager still exist, the reverse of the
    // order in SetUp.
    FreeEngineObjects();
    bridge.reset();
    AreaTest::TearDown();
}

void FreeEngineObjects() {
    // The count is read again on each pass and the last entry is deleted, so the loop relies on an
    // object leaving the registry when it is destroyed. A range loop would walk a list that
    // shrinks under it.
    List<Gob*>& objects = GobRegistry::Objects();
    while (objects.count > 0) delete objects[objects.count - 1];
    FreeAllCachedModels();
}

}  // namespace krtest
