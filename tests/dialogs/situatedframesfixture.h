// Fixture of the door and placeable frame tests: a talk table of the frames' texts, inline
// "traps", "Portraits", "placeabletypes", "placeables", gender and racialtypes tables (the
// last three in the rule-table cache), small TGA portraits, scripts in the work folder, and
// on request the engine with text models carrying open states, one on a supermodel.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "exobase/tlktable.h"
#include "objects/door.h"
#include "objects/placeable.h"
#include "objects/ruletables.h"
#include "plat/testkit/driver.h"
#include "plat/ui/forms.h"
#include "services/krtoptions.h"
#include "support/objectmodelfixture.h"
#include "veyra/render/veyrainterface.h"

namespace krtest {

class SituatedFramesTest : public ObjectModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The resource bridge and the fixture models: "m_chest" (open, close) on the supermodel
    // "m_chest_base" (open, dead, walk), "m_plain" (no animation) and "m_loop" whose
    // supermodel names itself.
    void StartEngine();
    void WriteModel(const std::string& name, const std::vector<std::string>& animations,
                    const std::string& supermodel = "NULL");
    // A TGA portrait of that size in the override folder.
    void WritePortrait(const std::string& name, int width, int height);
    // A script source in the work folder.
    void WriteScript(const std::string& name);
    // A shown form holding nothing yet, for a frame under test.
    plat::ui::TForm* Host();
    static std::string Text(const plat::ui::UString& text);

    std::unique_ptr<CTlkTable> talk;
    std::unique_ptr<TTwoDimArrays> cache;
    std::unique_ptr<TKRTOptions> options;
    std::unique_ptr<CVeyraInterface> bridge;
    plat::testkit::Driver driver;
    plat::ui::TForm* host = nullptr;
};

}  // namespace krtest
