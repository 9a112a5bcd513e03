/*
 * Adds the resource bridge to the override-folder fixture and empties the engine after each test.
 * Objects and cached models are freed while the bridge still exists, and open streams are counted
 * once it is gone.
 */
#include "support/placedfixture.h"

#include "support/modelcleanup.h"
#include "veyra/render/resourcestream.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace krtest {

void PlacedObjectTest::SetUp() {
    ObjectModelTest::SetUp();
    if (HasFatalFailure()) return;
    bridge = std::make_unique<CVeyraInterface>();
}

void PlacedObjectTest::TearDown() {
    FreeAllEngineObjectsAndModels();
    bridge.reset();
    EXPECT_EQ(VeyResourceOpenCount(), 0);
    ObjectModelTest::TearDown();
}

void PlacedObjectTest::WriteModel(const std::string& name, const std::string& text) {
    WriteOverrideFile(name + ".mdl", text);
}

void FreeAllEngineObjectsAndModels() {
    // The loop relies on each delete shrinking this list, and reads the count afresh every time.
    List<Gob*>& objects = GobRegistry::Objects();
    while (objects.count > 0) delete objects[objects.count - 1];
    FreeAllCachedModels();
}

}  // namespace krtest
