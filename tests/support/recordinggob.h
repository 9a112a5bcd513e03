// An engine object that writes the calls a model builder makes on it into one shared log,
// then does them as the engine would: for tests that must see the exact sequence of
// attachments, texture replacements with their palette rows, factors and animations.
#pragma once

#include <string>
#include <vector>

#include "veyra/scene/gob.h"

namespace krtest {

// Every call of every recording object, in call order, as "<model>: <call> <arguments>".
std::vector<std::string>& RecordedCalls();
// The recorded calls that begin with the text.
std::vector<std::string> RecordedCallsStartingWith(const std::string& prefix);

struct RecordingGob : Gob {
    explicit RecordingGob(const char* wantedName) : Gob(wantedName) {}

    int PlayAnimation(const char* name, float speed, int flags, float startTime) override;
    void Update(float seconds) override;
    int ReplacePartTexture(const char* partName, const char* newName, int count, const uint16_t* rows) override;
    int SetEnvironmentTexture(const char* name) override;
    int AddToScene(Scene* newScene) override;
    CVeyBehaviorAttach* AttachTo(Gob* target, const char* partName, int kind) override;
    void SetUserData(void* data) override;
    void SetUserTag(intptr_t tag) override;
    int AttachModel(const char* modelName, const char* partName) override;
    int DetachModel(const char* partName) override;
    bool SetModelFactor(float value, int index) override;

private:
    void Record(const std::string& call);
};

// Made from the model as the engine makes its objects; null when the model cannot be loaded.
Gob* RecordingObjectCreate(const char* modelName);

}  // namespace krtest
