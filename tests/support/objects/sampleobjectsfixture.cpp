/*
 * Loads the talk table, base items and rule tables, and publishes each through its program-wide
 * pointer only after loading it. The skill count is replaced by the table's row count and put back
 * at the end. The tables are members of the fixture, so the pointers must be cleared before it is
 * destroyed.
 */
#include "support/objects/sampleobjectsfixture.h"

#include <gtest/gtest.h>

#include "services/tlkstrings.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/scene.h"

namespace krtest {

void SampleObjectsTest::SetUp() {
    SampleBridgeTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(talk.OpenFile(CExoString("HD0LOCINSTALL:data\\dialog")));
    g_pTlkTable = &talk;
    baseItems.Load();
    g_pBaseItemArray = &baseItems;
    ASSERT_TRUE(cache.LoadAll());
    g_pTwoDimArrays = &cache;
    savedSkillCount = SkillCount;
    SkillCount = TableRowCount(&cache, &TTwoDimArrays::SkillsTable);
    scene = Scene::Create("sample_objects");
}

void SampleObjectsTest::FreeUsers() {
    List<Gob*>& objects = GobRegistry::Objects();
    while (objects.count > 0) delete objects[objects.count - 1];
    // The scene goes after the objects. Resetting the pointer makes a second call harmless.
    delete scene;
    scene = nullptr;
}

void SampleObjectsTest::TearDown() {
    // The base teardown runs first, while the tables are still installed for whatever it frees.
    SampleBridgeTest::TearDown();
    SkillCount = savedSkillCount;
    g_pTwoDimArrays = nullptr;
    g_pBaseItemArray = nullptr;
    g_pTlkTable = nullptr;
}

}  // namespace krtest
