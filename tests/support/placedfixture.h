// Placed-object tests: the resource manager of ObjectModelTest with the
// engine's resource bridge installed, text models written into the override
// folder, and every engine object and cached model freed after the test.
#pragma once

#include <memory>
#include <string>

#include "support/objectmodelfixture.h"
#include "veyra/render/veyrainterface.h"

namespace krtest {

class PlacedObjectTest : public ObjectModelTest {
protected:
    void SetUp() override;
    // Placed objects holding engine objects must be gone by then.
    void TearDown() override;

    // Writes user/override/<name>.mdl and rescans.
    void WriteModel(const std::string& name, const std::string& text);

    std::unique_ptr<CVeyraInterface> bridge;
};

// Deletes every registered engine object, then frees every cached model.
void FreeAllEngineObjectsAndModels();

}  // namespace krtest
