// The module information's hak registration: closing removes exactly the haks it attached,
// a damaged one before a good one included, and a file that merely carries the hak signature
// does not read as a hak.
#include <gtest/gtest.h>

#include <string>

#include "exobase/exoresman.h"
#include "module/ifo.h"
#include "moduletestkit.h"
#include "support/archivewriter.h"

namespace {

class IfoHaksTest : public krtest::ModuleModelTest {};

TEST_F(IfoHaksTest, UnregisteringRemovesEveryHakThatWasAttached) {
    WriteHak("good", {{"hak_only", 2009, krtest::BytesOf("void main() {}")}});
    // The signature and version of a hak, then nothing of its header.
    temp.WriteFile("user/hak/damaged.hak", std::string("HAK V1.0 cut short"));
    struct Case {
        const char* name;
        bool present, readable;
    };
    const Case cases[] = {{"good", true, true}, {"damaged", true, false}, {"gone", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(HakFilePresent(CExoString(c.name)), c.present) << c.name;
        EXPECT_EQ(IsReadableHakFile(CExoString(c.name)), c.readable) << c.name;
    }
    EXPECT_FALSE(IsReadableHakFile(CExoString("..\\good"))) << "a name with a path";

    TIFO info;
    info.Haks = {CExoString("damaged"), CExoString("good"), CExoString("gone")};
    EXPECT_FALSE(info.RegisterHaks());
    EXPECT_EQ(info.MissingHaks.size(), 2u);
    ASSERT_EQ(info.RegisteredHaks.size(), 1u);
    EXPECT_TRUE(info.RegisteredHaks[0].CompareNoCase(CExoString("good")));
    ASSERT_TRUE(resman->Exists(CResRef("hak_only"), 2009));
    // The damaged hak, first in the list, was never attached: its failed removal must not keep
    // the good one attached for the next module.
    EXPECT_TRUE(info.UnregisterHaks());
    EXPECT_FALSE(resman->Exists(CResRef("hak_only"), 2009));
    EXPECT_TRUE(info.RegisteredHaks.empty());
}

}  // namespace
