// The sample installation served to the engine with what the object model reads from it: the
// talk table, the base items and the rule-table cache, and a scene for placed objects.
#pragma once

#include "exobase/tlktable.h"
#include "objects/baseitems.h"
#include "objects/ruletables.h"
#include "support/samplebridgefixture.h"

class Scene;

namespace krtest {

// Installs the three as the program-wide pointers (and the skill count from the tables) for
// the test; FreeUsers deletes every engine object and the scene before the models go.
class SampleObjectsTest : public SampleBridgeTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void FreeUsers() override;

    CTlkTable talk;
    CKRBaseItemArray baseItems;
    TTwoDimArrays cache;
    Scene* scene = nullptr;

private:
    int savedSkillCount = 0;
};

}  // namespace krtest
