/*
 * Builds objects with a single emitter part out of generated node text, finds that part again by
 * the fixed name "em", and brackets each test with a null CurrentScene and CurrentCamera.
 */
#include "emittertestsupport.h"

#include "plat/sys/random.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/part.h"
#include "veyra/scene/scene.h"

namespace scenetest {

std::string EmitterNodeText(const std::string& name, const std::string& lines, const std::string& parent) {
    return "node emitter " + name + "\n  parent " + parent + "\n" + lines + "endnode\n";
}

void EmitterTest::SetUp() {
    SceneTest::SetUp();
    // Seeding before each test keeps its random draws independent of the tests that ran earlier.
    plat::sys::CrtSrand(1);
    CurrentScene = nullptr;
    CurrentCamera = nullptr;
}

void EmitterTest::TearDown() {
    CurrentScene = nullptr;
    CurrentCamera = nullptr;
    SceneTest::TearDown();
}

PartEmitter* EmitterTest::MakeEmitter(const std::string& model, const std::string& lines,
                                      const std::string& extraNodes) {
    object = MakeObject(model, EmitterNodeText("em", lines, model) + extraNodes);
    if (object == nullptr) return nullptr;
    Part* part = FindPartByName(object->rootPart, "em");
    // Null also when "em" is not an emitter, so callers check one pointer for a failed load, a
    // missing part and a wrong kind.
    return part != nullptr ? part->AsEmitter() : nullptr;
}

void ExpectNearVector(const Vector& actual, const Vector& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace scenetest
