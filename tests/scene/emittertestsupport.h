// Emitter parts of small text models for the emitter, particle and motion tests.
#pragma once

#include <string>

#include "scenetestsupport.h"
#include "veyra/scene/emitter.h"

namespace scenetest {

// "node emitter NAME" under `parent` with the lines (each "keyword value").
std::string EmitterNodeText(const std::string& name, const std::string& lines, const std::string& parent);

// Objects with one emitter node; the generator seeded, no current scene or camera.
class EmitterTest : public SceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An object of model `model` whose root holds emitter "em" with the lines.
    PartEmitter* MakeEmitter(const std::string& model, const std::string& lines, const std::string& extraNodes = "");
    Gob* object = nullptr;  // the object of the last MakeEmitter
};

void ExpectNearVector(const Vector& actual, const Vector& expected, float tolerance = 1e-4f);

}  // namespace scenetest
