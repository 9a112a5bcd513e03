/*
 * Logs calls made on engine objects as text lines and forwards each to the real Gob, so behaviour
 * stays that of the engine. RecordingObjectCreate builds such an object from a model, and its
 * overrides then append to one list shared by the whole process. The list is not emptied here, so
 * a test that wants only its own calls must clear it first. Calls are written before they are
 * forwarded, except the two attachments, whose lines depend on the result.
 */
#include "support/recordinggob.h"

#include <cstdio>

#include "veyra/model/modeldata.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"

namespace krtest {

namespace {

// Building a std::string from a null pointer is undefined, so null gets a visible marker instead.
std::string Text(const char* text) { return text ? std::string(text) : std::string("(null)"); }

std::string Number(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

}  // namespace

std::vector<std::string>& RecordedCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// Returns copies, so the result stays unchanged when the log grows or is cleared. An empty prefix
// matches every call.
std::vector<std::string> RecordedCallsStartingWith(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& call : RecordedCalls())
        if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    return found;
}

void RecordingGob::Record(const std::string& call) { RecordedCalls().push_back(Text(GetModelName()) + ": " + call); }

// Recorded before forwarding, so anything the engine's version calls on recording objects appears
// after this line.
int RecordingGob::PlayAnimation(const char* name, float speed, int flags, float startTime) {
    Record("PlayAnimation " + Text(name) + " " + Number(speed) + " " + std::to_string(flags) + " " +
           Number(startTime));
    return Gob::PlayAnimation(name, speed, flags, startTime);
}

void RecordingGob::Update(float seconds) {
    Record("Update " + Number(seconds));
    Gob::Update(seconds);
}

int RecordingGob::ReplacePartTexture(const char* partName, const char* newName, int count, const uint16_t* rows) {
    std::string call = "ReplacePartTexture " + Text(partName) + " " + Text(newName) + " " + std::to_string(count);
    // Null rows end the loop at once, leaving just the count in the line. Each row is written as
    // at least three hex digits, so 0x1f becomes " 01f"; the largest, " ffff", still fits the
    // buffer.
    for (int i = 0; rows && i < count; ++i) {
        char value[8];
        std::snprintf(value, sizeof value, " %03x", rows[i]);
        call += value;
    }
    Record(call);
    return Gob::ReplacePartTexture(partName, newName, count, rows);
}

int RecordingGob::SetEnvironmentTexture(const char* name) {
    Record("SetEnvironmentTexture " + Text(name));
    return Gob::SetEnvironmentTexture(name);
}

int RecordingGob::AddToScene(Scene* newScene) {
    Record(newScene ? "AddToScene scene" : "AddToScene none");
    return Gob::AddToScene(newScene);
}

// Forwards first because the line ends in " failed" when the result is null. Calls recorded during
// the attachment therefore come before it in the log.
CVeyBehaviorAttach* RecordingGob::AttachTo(Gob* target, const char* partName, int kind) {
    CVeyBehaviorAttach* attached = Gob::AttachTo(target, partName, kind);
    Record("AttachTo " + Text(target ? target->GetModelName() : nullptr) + " " + Text(partName) + " " +
           std::to_string(kind) + (attached ? "" : " failed"));
    return attached;
}

void RecordingGob::SetUserData(void* data) {
    Record("SetUserData");
    Gob::SetUserData(data);
}

void RecordingGob::SetUserTag(intptr_t tag) {
    Record("SetUserTag " + std::to_string(tag));
    Gob::SetUserTag(tag);
}

int RecordingGob::AttachModel(const char* modelName, const char* partName) {
    const int attached = Gob::AttachModel(modelName, partName);
    Record("AttachModel " + Text(modelName) + " " + Text(partName) + (attached ? "" : " failed"));
    return attached;
}

int RecordingGob::DetachModel(const char* partName) {
    Record("DetachModel " + Text(partName));
    return Gob::DetachModel(partName);
}

bool RecordingGob::SetModelFactor(float value, int index) {
    Record("SetModelFactor " + Number(value) + " " + std::to_string(index));
    return Gob::SetModelFactor(value, index);
}

// The model and its user entry are set before the part tree is built, and the tree before the
// reference objects and vertex primitives, which start from its root. A model that cannot be
// loaded leaves no line in the log.
Gob* RecordingObjectCreate(const char* modelName) {
    Model* model = Model::FindOrLoad(modelName);
    if (model == nullptr) return nullptr;
    auto* object = new RecordingGob(model->name);
    object->model = model;
    Model::AddUser(model, object);
    object->rootPart = BuildPartTree(model->root, object, true);
    if (object->rootPart != nullptr) object->rootPart->owner = object;
    CreateReferenceObjects(object, object->rootPart);
    CreateVertexPrimitives(object, object->rootPart);
    // The box is updated only for models with this classification bit; the sphere is updated for
    // all.
    if (model->classification & 8) object->UpdateBoundingBox();
    object->UpdateBoundingSphere();
    object->MarkDirty();
    // Written once the object is complete, so calls recorded while it was being built stand before
    // this line.
    RecordedCalls().push_back(std::string(model->name) + ": created");
    return object;
}

}  // namespace krtest
