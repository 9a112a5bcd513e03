// The creature dialog's form model over the built sample game: its tables, talk table and rule
// cache installed, and a work folder registered as WORKTEMP for the blueprints it writes.
#pragma once
#include <memory>
#include <string>

#include "creature/creatureform.h"
#include "exobase/tlktable.h"
#include "objects/baseitems.h"
#include "objects/creaturetemplate.h"
#include "objects/ruletables.h"
#include "samplerules.h"
#include "support/samplegamefixture.h"
#include "veyra/render/veyrainterface.h"

namespace krtest {

class CreatureFormTest : public SampleGameTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Run before the tables are read: files written into the override folder replace the game's.
    virtual void PrepareOverride() {}

    std::unique_ptr<TKRCreatureTemplate> Blueprint(const char* resRef);
    // A form after set-up, with its folder the work folder.
    std::unique_ptr<TCreatureForm> NewForm(bool instanceMode, bool resRefEditable);
    bool WorkFileExists(const std::string& name) const;

    std::string work;  // host path
    SampleRules rules;
    // The engine reads its shaders and models from the sample through the bridge.
    std::unique_ptr<CVeyraInterface> bridge;
};

}  // namespace krtest
