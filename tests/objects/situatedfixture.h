// Fixture of the door, placeable and store tests: fixture door, placeable and
// portrait tables in the override folder, the placeables table in the rule-table
// cache, item blueprints for inventories, and, on request, the engine with text
// models carrying the door and placeable animations.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "itemfixture.h"
#include "objects/ruletables.h"
#include "services/krtoptions.h"
#include "veymath/quaternion.h"
#include "veyra/render/veyrainterface.h"
#include "veyra/scene/animation.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/scene.h"

namespace krtest {

// Rows of the fixture door and placeable tables.
enum FixtureDoorType : uint32_t {
    kDoorNone = 0,      // no model: the generic type is used
    kDoorWood = 1,      // d_wood, visible
    kDoorArch = 2,      // d_arch, no visible model
    kDoorNoModel = 3,   // "****" model cell
    kDoorMissing = 4,   // names a model that does not exist
    kDoorLongName = 5,  // a model cell longer than a resref
};
enum FixtureGenericDoor : uint32_t { kGenericPlank = 0, kGenericCurtain = 1, kGenericBlank = 2 };
enum FixturePlaceable : uint32_t { kPlcStone = 0, kPlcMirror = 1, kPlcShiny = 2, kPlcNothing = 3, kPlcMissing = 4 };

class SituatedTest : public ItemTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The renderer's resource bridge, a scene and the fixture models.
    void StartEngine();
    // An item blueprint "name" of a 1 x 1 base item.
    void WriteItemBlueprint(const char* name);
    void WriteModel(const std::string& name, const std::vector<std::string>& animations);

    // Records the animations started on the object from now on.
    void RecordStarts(Gob* object);
    std::vector<std::string> started;

    // The newest animation run's name, or "" when none runs.
    static std::string NewestAnimation(Gob* object);
    // The names of the runs, newest first.
    static std::vector<std::string> Animations(Gob* object);

    std::unique_ptr<TTwoDimArrays> cache;
    std::unique_ptr<TKRTOptions> options;
    std::unique_ptr<CVeyraInterface> bridge;
    std::unique_ptr<Scene> scene;
};

// The bytes of a GFF written to a temporary path through the project's writer.
std::string BytesOf(CResGFF& gff, const std::string& path);
std::string ReadFileBytes(const std::string& path);
// The labels of a struct's fields in stored order.
std::vector<std::string> FieldLabels(CResGFF& gff, const CResStruct& structure);

}  // namespace krtest
