// The sample game's module: opened, saved and closed through TModule.
#include <gtest/gtest.h>

#include "module/module.h"
#include "moduletestkit.h"
#include "plat/rtl/streams.h"
#include "module/factionsystem.h"

namespace {

using krtest::TextOf;

class SampleModuleTest : public krtest::ModuleModelTest {
protected:
    // The module and its hak are copied below the temporary folder, so saving changes the copy and
    // not the sample itself.
    void SetUp() override {
        ModuleModelTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* file : {"modules/kr_sample.mod", "hak/kr_sample.hak"}) {
            const std::string bytes = ReadHost(std::string(KR_SAMPLEUSER_DIR) + "/" + file);
            // ReadHost reports an unreadable file as empty, so this catches a wrong sample folder
            // early.
            ASSERT_FALSE(bytes.empty()) << file;
            temp.WriteFile(std::string("user/") + file, bytes);
        }
    }
};

TEST_F(SampleModuleTest, OpensSavesAndClosesTheSampleModule) {
    const std::string file = temp.PathOf("user/modules/kr_sample.mod");
    {
        plat::rtl::TFileStream stream(file, plat::rtl::fmOpenRead | plat::rtl::fmShareDenyWrite);
        TModule module;
        ASSERT_EQ(module.Open(CExoString(file.c_str()), &stream), kModuleOk);
        EXPECT_EQ(TextOf(module.ModuleInfo->Tag), "KR_SAMPLE");
        ASSERT_EQ(module.ModuleInfo->Haks.size(), 1u);
        // Opening the module also registers its hak, which makes the hak's resources visible.
        EXPECT_TRUE(resman->Exists(CResRef("kr_sample_hak"), 2017));
        EXPECT_EQ(module.GetEntryState(), 0);  // three areas, the clearing the start
        FactionSystem factions;
        ASSERT_TRUE(factions.Load());
        EXPECT_EQ(factions.GetFactionName(1), "Hostile");
        EXPECT_EQ(factions.GetReputation(0, 2, false), 60);
        EXPECT_TRUE(temp.Exists("user/modules/temp0/kr_sample_wp.utw"));

        // A changed tag tells the saved module from the first one when it is opened again.
        module.ModuleInfo->Tag = "KR_SAVED";
        ASSERT_EQ(module.SaveAs(CExoString(file.c_str()), &stream), kModuleOk);
        module.Close();
        // Close removes the working folder and takes the hak out of the resource manager.
        EXPECT_FALSE(temp.Exists("user/modules/temp0"));
        EXPECT_FALSE(resman->Exists(CResRef("kr_sample_hak"), 2017));
    }
    // The first stream and module went out of scope above, so this open starts from the file
    // alone.
    plat::rtl::TFileStream stream(file, plat::rtl::fmOpenRead | plat::rtl::fmShareDenyWrite);
    TModule again;
    ASSERT_EQ(again.Open(CExoString(file.c_str()), &stream), kModuleOk);
    EXPECT_EQ(TextOf(again.ModuleInfo->Tag), "KR_SAVED");
    EXPECT_EQ(again.DescriptionStrRef, 0xFFFFFFFFu);
    // The folder was gone after Close, so these files must have been unpacked from the saved
    // module.
    EXPECT_TRUE(temp.Exists("user/modules/temp0/kr_sample_wp.utw"));
    EXPECT_TRUE(temp.Exists("user/modules/temp0/repute.fac"));
}

}  // namespace
