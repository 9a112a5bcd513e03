/*
 * Builds the sample game state that creature form tests run on, and hands out loaded blueprints
 * and set-up forms. SetUp registers the work folder, key table and override folder before it
 * installs the rules, so whatever PrepareOverride wrote is already there when the tables are read.
 * TearDown goes the other way: the rules are removed first, and the cached models are freed while
 * the bridge still exists.
 */
#include "creatureformfixture.h"

#include <filesystem>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "services/tlkstrings.h"
#include "support/modelcleanup.h"

namespace krtest {

void CreatureFormTest::SetUp() {
    SampleGameTest::SetUp();
    if (HasFatalFailure()) return;
    PrepareOverride();
    work = folder.MakeSubfolder("work");
    CExoResMan& resman = services.ResMan();
    ASSERT_TRUE(services.AddResourceFolder("WORKTEMP", work));
    ASSERT_TRUE(resman.AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
    ASSERT_TRUE(resman.AddResourceDirectory(CExoString("OVERRIDEINSTALL:")));
    bridge = std::make_unique<CVeyraInterface>();
    ASSERT_NO_FATAL_FAILURE(rules.Install());
}

void CreatureFormTest::TearDown() {
    rules.Remove();
    FreeAllCachedModels();
    bridge.reset();
}

std::unique_ptr<TKRCreatureTemplate> CreatureFormTest::Blueprint(const char* resRef) {
    auto blueprint = std::make_unique<TKRCreatureTemplate>();
    EXPECT_TRUE(blueprint->Load(resRef, -1)) << resRef;
    return blueprint;
}

std::unique_ptr<TCreatureForm> CreatureFormTest::NewForm(bool instanceMode, bool resRefEditable) {
    auto form = std::make_unique<TCreatureForm>(instanceMode, resRefEditable);
    form->Setup();
    form->SetFolder(g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")));
    return form;
}

bool CreatureFormTest::WorkFileExists(const std::string& name) const {
    return std::filesystem::exists(std::filesystem::path(work) / name);
}

}  // namespace krtest
