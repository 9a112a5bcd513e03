// The digests of generated conversations and scripts: kept in the plot file's resource list,
// read back (a plot file without them reads as before), and compared with the files now.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "plot/plotfile.h"
#include "plot/plotsummary.h"
#include "support/objectmodelfixture.h"

namespace {

class PlotDigestTest : public krtest::ObjectModelTest {
protected:
    void SetUp() override {
        ObjectModelTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
    }
    // A plot listing a conversation, a script's source and code, and a blueprint copy, with the
    // files written as generation would have written them.
    void Generated(TPlotSummary& plot) {
        temp.WriteFile("work/p001c000giver.dlg", "conversation");
        temp.WriteFile("work/p001q001_show.kss", "int StartingConditional() { return TRUE; }\n");
        temp.WriteFile("work/p001q001_show.kcs", "code");
        temp.WriteFile("work/kr_giver001.utc", "blueprint");
        plot.AddResource(CExoString("p001c000giver"), kPlotTypeConversation);
        plot.AddScript(CResRef("p001q001_show"), true);
        plot.AddResource(CExoString("kr_giver001"), kPlotTypeCreature);
        plot.RecordDigests();
    }
};

TEST_F(PlotDigestTest, FilesChangedSinceGenerationAreFoundAfterTheFileIsReadBack) {
    TPlotSummary plot;
    Generated(plot);
    for (const TPlotNamedValue& resource : plot.ResList) {
        const bool digested = resource.Value == kPlotTypeConversation || resource.Value == kPlotTypeScriptSource;
        EXPECT_EQ(resource.Digest != 0, digested) << resource.Name.Text() << " " << resource.Value;
    }
    EXPECT_TRUE(plot.ChangedFiles().empty());
    TPlotFile files;
    ASSERT_TRUE(files.WritePTM(&plot, CResRef("p_digest")));
    resman->RefreshResourceDirectory(CExoString("WORKTEMP:"));

    // Changed by hand: the conversation and the script source; the compiled code and the
    // blueprint are not compared.
    temp.WriteFile("work/p001c000giver.dlg", "conversation, changed");
    temp.WriteFile("work/p001q001_show.kcs", "other code");
    temp.WriteFile("work/kr_giver001.utc", "other blueprint");
    TPlotSummary read;
    ASSERT_TRUE(files.ReadPTM(&read, CResRef("p_digest")));
    ASSERT_EQ(read.ResList.size(), plot.ResList.size());
    std::vector<TPlotNamedValue> changed = read.ChangedFiles();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_STREQ(changed[0].Name.Text(), "p001c000giver");
    temp.WriteFile("work/p001q001_show.kss", "// changed\n");
    changed = read.ChangedFiles();
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[1].Value, kPlotTypeScriptSource);

    // Kept: its digest stays what generation wrote, so it still counts as changed.
    read.KeptFiles = {changed[0]};
    EXPECT_TRUE(read.IsKept(CExoString("P001C000GIVER"), kPlotTypeConversation));
    EXPECT_FALSE(read.IsKept(CExoString("p001c000giver"), kPlotTypeScriptSource));
    read.RecordDigests();
    changed = read.ChangedFiles();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_STREQ(changed[0].Name.Text(), "p001c000giver");

    // A missing file is no change; a plot written without digests knows of none.
    std::remove(temp.HostPathOf("work/p001c000giver.dlg").c_str());
    EXPECT_TRUE(read.ChangedFiles().empty());
    for (TPlotNamedValue& resource : plot.ResList) resource.Digest = 0;
    ASSERT_TRUE(files.WritePTM(&plot, CResRef("p_nodigest")));
    resman->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    TPlotSummary old;
    ASSERT_TRUE(files.ReadPTM(&old, CResRef("p_nodigest")));
    EXPECT_EQ(old.ResList.size(), plot.ResList.size()) << "the list reads on without the field";
    EXPECT_TRUE(old.ChangedFiles().empty());
}

}  // namespace
