// The editor's start-up path over the sample: the program folder two levels below the
// installation root, aliases set up from the user template, then the key file, the override
// folder, the patch file the template names and the talk table, all found through the aliases.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "exobase/c2da.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exoresman.h"
#include "exobase/tlktable.h"
#include "support/exobasefixture.h"

namespace {

namespace fs = std::filesystem;

class SampleStartUp : public krtest::ExoBaseTest {
protected:
    void SetUp() override {
        ExoBaseTest::SetUp();
        if (HasFatalFailure()) return;
        temp.CreateFolder("game");
        const fs::path game = temp.HostPathOf("game");
        for (const auto& entry : fs::directory_iterator(KR_SAMPLEGAME_DIR)) {
            if (entry.path().filename() == "bin") continue;
            fs::copy(entry.path(), game / entry.path().filename(), fs::copy_options::recursive);
        }
        temp.CreateFolder("game/bin/linux");
        fs::copy(KR_SAMPLEUSER_DIR, temp.HostPathOf("user"), fs::copy_options::recursive);
        ASSERT_TRUE(currentDirectory.Enter(temp.PathOf("game/bin/linux")));
    }

    void TearDown() override {
        resman.reset();
        ExoBaseTest::TearDown();
    }

    std::unique_ptr<CExoResMan> resman;
};

TEST_F(SampleStartUp, AliasesFromTheTemplateReachEverySource) {
    base->LoadAliases(0);
    EXPECT_STREQ(base->Aliases->GetAliasPath("HD0INSTALL").Text(), (temp.PathOf("game") + "\\").c_str());
    EXPECT_STREQ(base->Aliases->GetAliasPath("HD0LOCINSTALL").Text(), (temp.PathOf("game") + "\\").c_str());

    resman = std::make_unique<CExoResMan>();
    ASSERT_TRUE(resman->AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
    ASSERT_TRUE(resman->AddResourceDirectory(CExoString("OVERRIDEINSTALL:")));
    ASSERT_TRUE(resman->AddEncapsulatedResourceFile(CExoString("PATCH:samplepatch")));
    uint32_t source = 0;
    ASSERT_TRUE(resman->Exists(CResRef("precedence_pat"), 2017, &source));
    EXPECT_EQ(source, 3u);
    ASSERT_TRUE(resman->Exists(CResRef("precedence_ovr"), 2017, &source));
    EXPECT_EQ(source, 2u);

    // The start-up tables, in the order the rule-table cache loads them.
    for (const char* name : {"BASEITEMS", "Appearance", "GENDER", "SURFACEMAT", "visualeffects", "CAPart",
                             "racialtypes", "StateScripts", "classes", "CreatureSize", "creaturespeed", "spells",
                             "METAMAGIC", "FractionalCR", "Feat", "skills", "placeables"}) {
        C2DA table{CResRef(name)};
        EXPECT_TRUE(table.Load()) << name;
    }

    CTlkTable talk;
    ASSERT_FALSE(talk.OpenFile(CExoString("HD0:dialog")));  // no talk table in the user folder
    ASSERT_TRUE(talk.OpenFile(CExoString("HD0LOCINSTALL:data\\dialog")));
    TlkString_st text;
    ASSERT_TRUE(talk.Fetch(7210, text));
    EXPECT_STREQ(text.Text.Text(), "Category");
}

}  // namespace
