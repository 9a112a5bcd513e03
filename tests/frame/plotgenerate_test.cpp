// Plot generation in the running editor: the sample's plot template generated as a module plot
// into the open sample module's work folder with the program's settings, every script compiled
// against the sample's identifier specification, and the plot deleted again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "module/ifo.h"
#include "module/module.h"
#include "module/resourcefilename.h"
#include "modulefixture.h"
#include "plat/rtl/strings.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plot/journal.h"
#include "plot/plotacquire.h"
#include "plot/plotfile.h"
#include "plot/plotsummary.h"
#include "verify/objectdependencies.h"

namespace {

class PlotGenerationFrameTest : public krtest::ModuleFrameTest {
protected:
    void TearDown() override {
        if (frame) frame->SetModified(0);
        ModuleFrameTest::TearDown();
    }
    static bool InWork(const std::string& name, const char* extension) {
        const CExoString folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
        CExoString path;
        return ResourceFilePath(folder, CExoString(name.c_str()), CExoString(extension), path) &&
               plat::sys::FileExists(path.Text());
    }
    static std::string AcquireText(const CResRef& script) {
        std::vector<CExoString> lines;
        LoadScriptLines(script, lines);
        std::string text;
        for (const CExoString& line : lines) text += std::string(line.Text()) + "\n";
        return text;
    }
};

TEST_F(PlotGenerationFrameTest, GeneratesTheSampleTemplateIntoTheModuleAndDeletesItAgain) {
    StartShownWithSampleModule();
    ASSERT_NE(frame->Module, nullptr);
    TIFO* info = frame->Module->ModuleInfo.get();
    ASSERT_NE(info, nullptr);
    int acquireEvent = -1;
    for (int i = 0; i < kModuleEventCount; ++i)
        if (std::string(kModuleEventScripts[i].label) == "Mod_OnAcquirItem") acquireEvent = i;
    ASSERT_GE(acquireEvent, 0);
    const CResRef acquire = info->EventScripts[acquireEvent];
    ASSERT_EQ(std::string(acquire.CopyToString().Text()), "kr_mod_acquire");

    // The template as the plot wizard takes it for a module plot; the designer marks the amulet
    // as one to steal, so the step completes when the player takes it.
    TPlotFile files;
    TPlotSummary plot;
    ASSERT_TRUE(files.ReadPTT(&plot, CResRef("kr_amulet_tmpl")));
    plot.WizCreated = true;
    const int32_t id = files.GetFreePlotId();
    ASSERT_EQ(id, 1);
    plot.SetPlotId(id);
    plot.GetNode(0)->ItemGivePickable = true;
    plot.SetAcquireScript(acquire);
    ASSERT_TRUE(plot.Prewrite());
    std::vector<std::string> written, compiled;
    ASSERT_TRUE(plot.Write(true, [&](TPlotWriteStep step, const CExoString& name) {
        (step == TPlotWriteStep::FileWritten ? written : compiled).push_back(name.Text());
    }));
    info->EventScripts[acquireEvent] = plot.AcquireScript;
    // Named as a designer types it; the resource system finds it by its lower-case name.
    ASSERT_TRUE(files.WritePTM(&plot, CResRef("P001_Amulet")));
    plot.PlotResRef = CResRef("p001_amulet");

    // Every file the plot made has the lower-case name the resource system looks it up by, so
    // the dependency collector of the Build and of an export finds the wayfarer's new
    // conversation in the work folder.
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(plat::sys::ToHost(g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")).Text()))) {
        const std::string name = entry.path().filename().string();
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.rfind("p001", 0) == 0) {
            EXPECT_EQ(name, lower);
        }
    }
    {
        TKRObjectDependencies dependencies;
        TMissingList missing;
        plat::rtl::TStringList found;
        EXPECT_TRUE(dependencies.Collect(CResRef("p001c000kr_wayfa"), 2029, &missing, &found));
        EXPECT_TRUE(missing.empty());
        EXPECT_GE(found.IndexOf(u"p001c000kr_wayfa"), 0);
        DeleteListItems(&missing);
    }

    // Every file listed was reported as written, and every script compiled, in list order.
    for (const TPlotNamedValue& resource : plot.ResList) {
        if (resource.Value == 2010 || resource.Value == 2064) continue;
        const std::string file =
            std::string(resource.Name.Text()) + "." + ExoExtensionOfType(static_cast<uint16_t>(resource.Value)).Text();
        EXPECT_NE(std::find(written.begin(), written.end(), file), written.end()) << file;
    }
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), "module.jrl");
    std::vector<std::string> scripts;
    for (const TPlotNamedValue& script : plot.ScriptList) {
        scripts.push_back(script.Name.Text());
        EXPECT_TRUE(InWork(script.Name.Text(), ".kcs")) << script.Name.Text();
        EXPECT_TRUE(InWork(script.Name.Text(), ".kss")) << script.Name.Text();
    }
    EXPECT_EQ(compiled, scripts);
    EXPECT_EQ(scripts, (std::vector<std::string>{"p001q001_action", "p001q001_show", "p001c000plotless",
                                                 "kr_mod_acquire"}));
    EXPECT_TRUE(InWork("p001c000kr_wayfa", ".dlg"));

    TJournalFile journal;
    ASSERT_TRUE(journal.Load());
    ASSERT_EQ(journal.GetCategoryCount(), 3);
    EXPECT_EQ(journal.GetCategory(2)->Tag, plot.JournalTag);
    EXPECT_EQ(journal.GetCategory(2)->GetEntryCount(), 1);
    const std::string line = "\tPWSetMinLocalIntAndJournalForItemAcquired(\"p001state\", \"" +
                             std::string(plot.JournalTag.Text()) + "\", 1, \"KR_AMULET001\", 10);\n";
    EXPECT_NE(AcquireText(acquire).find("\t// PLOT WIZARD MANAGED CODE BEGINS\n" + line), std::string::npos)
        << AcquireText(acquire);

    // Deleted again: its files, category, lines and plot file go; the acquire script stays.
    TPlotSummary stored;
    ASSERT_TRUE(files.ReadPTM(&stored, CResRef("p001_amulet")));
    stored.SetAcquireScript(acquire);
    EXPECT_TRUE(stored.DeletePlot());
    for (const TPlotNamedValue& resource : plot.ResList) {
        const std::string extension = "." + std::string(ExoExtensionOfType(static_cast<uint16_t>(resource.Value)).Text());
        EXPECT_FALSE(InWork(resource.Name.Text(), extension.c_str())) << resource.Name.Text() << extension;
    }
    EXPECT_FALSE(InWork("p001_amulet", ".ptm"));
    EXPECT_TRUE(InWork("kr_mod_acquire", ".kss"));
    EXPECT_TRUE(InWork("kr_mod_acquire", ".kcs"));
    EXPECT_EQ(AcquireText(acquire).find("p001state"), std::string::npos);
    TJournalFile after;
    ASSERT_TRUE(after.Load());
    EXPECT_EQ(after.GetCategoryCount(), 2);
}

}  // namespace
