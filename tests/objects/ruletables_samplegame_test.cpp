// The rule-table cache and the type display names over the built sample installation.
#include <gtest/gtest.h>

#include "exobase/c2da.h"
#include "exobase/tlktable.h"
#include "objects/displaynames.h"
#include "objects/ruletables.h"
#include "support/samplegamefixture.h"
#include "services/tlkstrings.h"

namespace {

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class SampleRuleTables : public krtest::SampleGameTest {};

TEST_F(SampleRuleTables, EveryTableLoads) {
    CExoResMan& resman = services.ResMan();
    // The key table, the override directory and the patch file are registered before LoadAll,
    // which looks its tables up through the resource manager.
    ASSERT_TRUE(resman.AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
    ASSERT_TRUE(resman.AddResourceDirectory(CExoString("OVERRIDEINSTALL:")));
    ASSERT_TRUE(resman.AddEncapsulatedResourceFile(CExoString("PATCH:samplepatch")));

    TTwoDimArrays cache;
    ASSERT_TRUE(cache.LoadAll());
    // Pointers to members let one loop check the sixteen fixed tables; the saving-throw tables
    // have no fields and are checked separately below.
    const TwoDimArrayField fields[] = {
        &TTwoDimArrays::AppearanceTable,    &TTwoDimArrays::RacialTypesTable,  &TTwoDimArrays::CAPartTable,
        &TTwoDimArrays::GenderTable,        &TTwoDimArrays::SurfaceMatTable,   &TTwoDimArrays::StateScriptsTable,
        &TTwoDimArrays::VisualEffectsTable, &TTwoDimArrays::ClassesTable,      &TTwoDimArrays::CreatureSizeTable,
        &TTwoDimArrays::CreatureSpeedTable, &TTwoDimArrays::FeatTable,         &TTwoDimArrays::SpellsTable,
        &TTwoDimArrays::MetaMagicTable,     &TTwoDimArrays::FractionalCRTable, &TTwoDimArrays::SkillsTable,
        &TTwoDimArrays::PlaceablesTable,
    };
    for (TwoDimArrayField field : fields) {
        // Fatal, because the next check dereferences the table.
        ASSERT_NE(cache.*field, nullptr);
        EXPECT_TRUE((cache.*field)->m_bLoaded);
        EXPECT_GT(TableRowCount(&cache, field), 0);
    }
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(cache.SavingThrowNames.empty());
    ASSERT_EQ(cache.SavingThrowTables.size(), cache.SavingThrowNames.size());
    for (size_t i = 0; i < cache.SavingThrowNames.size(); ++i) {
        SCOPED_TRACE(cache.SavingThrowNames[i].Text());
        // Searching by the upper-case name has to return the very table at the same index, so
        // names and tables must stay parallel.
        EXPECT_EQ(cache.Find(cache.SavingThrowNames[i].UpperCase()), cache.SavingThrowTables[i]);
        EXPECT_TRUE(cache.SavingThrowTables[i]->m_bLoaded);
    }
    // Unloads the tables while the resource manager that served them still exists.
    cache.Clear();
}

TEST_F(SampleRuleTables, EveryListedTypeHasADisplayName) {
    CTlkTable talk;
    ASSERT_TRUE(talk.OpenFile(CExoString("HD0LOCINSTALL:data\\dialog")));
    // The global points at a local table, so it has to be reset before this test returns. The
    // checks from here on are non-fatal, which lets the reset at the end be reached.
    g_pTlkTable = &talk;
    for (uint16_t type : {2012, 2025, 2027, 2029, 2032, 2035, 2040, 2042, 2044, 2051, 2058}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(ResourceTypeDisplayName(type).IsEmpty());
    }
    // One exact text shows that the names belong to their types and are not merely present.
    EXPECT_STREQ(ResourceTypeDisplayName(2042).Text(), "Door");
    g_pTlkTable = nullptr;
}

}  // namespace
