// The built sample game's talk table, rule-table cache and base item table installed as the
// current ones, with the skill count taken from its skill table.
#pragma once
#include <gtest/gtest.h>

#include "exobase/tlktable.h"
#include "objects/baseitems.h"
#include "objects/ruletables.h"
#include "services/tlkstrings.h"

namespace krtest {

class SampleRules {
public:
    // Once the sample's resources are registered; call it through ASSERT_NO_FATAL_FAILURE.
    void Install() {
        ASSERT_TRUE(tlk.OpenFile(CExoString("HD0INSTALL:data\\dialog")));
        g_pTlkTable = &tlk;
        ASSERT_TRUE(cache.LoadAll());
        g_pTwoDimArrays = &cache;
        savedSkillCount = SkillCount;
        SkillCount = TableRowCount(cache.SkillsTable);
        baseItems.Load();
        g_pBaseItemArray = &baseItems;
    }
    // Puts the skill count back and leaves no table current.
    void Remove() {
        g_pBaseItemArray = nullptr;
        g_pTwoDimArrays = nullptr;
        SkillCount = savedSkillCount;
        cache.Clear();
        g_pTlkTable = nullptr;
    }

private:
    CTlkTable tlk;
    TTwoDimArrays cache;
    CKRBaseItemArray baseItems;
    int savedSkillCount = 0;
};

}  // namespace krtest
