// The sample game's journal, module plot and plot template, read from the sample module opened
// through TModule and the installed game data.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "exobase/exoresman.h"
#include "module/module.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "plat/rtl/streams.h"
#include "plot/journal.h"
#include "plot/plotfile.h"
#include "plot/plotsummary.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "support/locstrings.h"
#include "support/modulefixture.h"

namespace {

using krtest::TextOf;

// A file that cannot be opened gives an empty string, which the callers treat as a failure. Binary
// mode keeps the bytes unchanged on platforms that translate line ends.
std::string ReadHost(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Copies the sample module, its hak and the game data into the temporary user and install folders
// before use, so a test that writes a plot back works on copies and the sample files stay as they
// are.
class SamplePlotTest : public krtest::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // The base fixture's ASSERTs do not end this function, so its failure is checked before
        // anything is copied.
        if (HasFatalFailure()) return;
        g_pTlkTable = OpenTalkTable({{10337, "Loading module"}});
        ToolsetGlobals.MessageQueue = &queue;
        for (const char* file : {"modules/kr_sample.mod", "hak/kr_sample.hak"}) {
            const std::string bytes = ReadHost(std::string(KR_SAMPLEUSER_DIR) + "/" + file);
            ASSERT_FALSE(bytes.empty()) << file;
            temp.WriteFile(std::string("user/") + file, bytes);
        }
        for (const char* file : {"krv_base.key", "base_2da.vlt", "base_dialogs.vlt", "base_engine.vlt", "base_gui.vlt",
                                 "base_models.vlt", "base_scripts.vlt", "base_sounds.vlt", "base_textures.vlt"}) {
            const std::string bytes = ReadHost(std::string(KR_SAMPLEGAME_DIR) + "/data/" + file);
            ASSERT_FALSE(bytes.empty()) << file;
            temp.WriteFile(std::string("install/data/") + file, bytes);
        }
        // Registered last, when the archives copied above are in place. The name is given without
        // its .key extension.
        ASSERT_TRUE(resman->AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
    }
    void TearDown() override {
        // Both globals are cleared before the base fixture is torn down. The queue is a member of
        // this object and must not be reachable after it.
        ToolsetGlobals.MessageQueue = nullptr;
        g_pTlkTable = nullptr;
        ModuleTest::TearDown();
    }

    TMessageQueue queue;
};

// Reads the sample plot from the module, writes it back and reads it again, then loads the plot
// template from the game data and compares its embedded blueprints with the separate blueprint
// files.
TEST_F(SamplePlotTest, ReadsTheJournalThePlotAndThePlotTemplate) {
    const std::string file = temp.PathOf("user/modules/kr_sample.mod");
    // Opened for reading with writers kept out. The stream is declared before the module and so is
    // destroyed after it.
    plat::rtl::TFileStream stream(file, plat::rtl::fmOpenRead | plat::rtl::fmShareDenyWrite);
    TModule module;
    ASSERT_EQ(module.Open(CExoString(file.c_str()), &stream), kModuleOk);

    TJournalFile journal;
    ASSERT_TRUE(journal.Load());
    ASSERT_EQ(journal.GetCategoryCount(), 2);
    const TJournalCategory* ferry = journal.GetCategory(0);
    EXPECT_EQ(TextOf(ferry->Name), "Crossing the river");
    EXPECT_EQ(ferry->Tag, "kr_q_ferry");  // the tag the ferryman's conversation names
    EXPECT_EQ(ferry->XP, 50);
    EXPECT_EQ(ferry->Priority, 2);
    EXPECT_EQ(ferry->Picture, 65535);
    ASSERT_EQ(ferry->GetEntryCount(), 2);
    EXPECT_EQ(ferry->GetEntry(1)->ID, 2);
    EXPECT_TRUE(ferry->GetEntry(1)->End);
    const TJournalCategory* amulet = journal.GetCategory(1);
    EXPECT_EQ(amulet->Tag, "kr_q_amulet");
    EXPECT_EQ(TextOf(amulet->GetEntry(0)->Text), "Ansel the wayfarer lost an amulet near the meadow door.");

    TPlotFile files;
    // The flag selects the kind of file: false reads the name of a plot, true, as used further
    // down, that of a plot template.
    EXPECT_EQ(files.ReadPlotName(CResRef("kr_lost_amulet"), false), "The lost amulet");
    TPlotSummary plot;
    ASSERT_TRUE(files.ReadPTM(&plot, CResRef("kr_lost_amulet")));
    EXPECT_EQ(plot.ID, 0);
    EXPECT_EQ(plot.JournalTag, amulet->Tag);
    EXPECT_FALSE(plot.WizCreated);
    ASSERT_EQ(plot.GetCastCount(), 3);
    // One row for each cast member in file order. Tags are the blueprint names in upper case here,
    // so a mix-up of the two fields would show.
    const struct {
        const char* resRef;
        const char* tag;
        int32_t kind;
    } cast[] = {{"kr_wayfarer", "KR_WAYFARER", kPlotKindCreature},
                {"kr_chest001", "KR_CHEST001", kPlotKindPlaceable},
                {"kr_door_tsample", "KR_DOOR_TSAMPLE", kPlotKindDoor}};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cast[i].resRef);
        const TPlotCastMember* member = plot.GetCastMember(i);
        EXPECT_EQ(member->GetKind(), cast[i].kind);
        EXPECT_EQ(member->GetTag(), cast[i].tag);
        EXPECT_EQ(TPlotFile::GetTemplateResRefText(member->Template), cast[i].resRef);
        EXPECT_FALSE(member->CopyBlueprint);  // named by resref
    }
    EXPECT_EQ(plot.GetPlotGiver()->Template->AsCreature()->ResourceType, 2027);
    EXPECT_EQ(plot.GetPlotGiver()->ConvNodeCount, 2);
    ASSERT_EQ(plot.GetPropCount(), 1);
    EXPECT_EQ(plot.GetPropTemplate(0)->Tag, "KR_AMULET001");
    ASSERT_EQ(plot.GetNodeCount(), 3);
    // Compares pointers, not contents: reading must turn the references stored in the file into
    // the plot's own cast members, props and steps.
    EXPECT_EQ(plot.GetNode(1)->Unlocker, plot.GetCastMember(2));
    EXPECT_EQ(plot.GetNode(1)->ItemLoot, plot.GetProp(0));
    EXPECT_EQ(plot.GetNode(2)->PreReq, plot.GetNode(1));
    EXPECT_EQ(plot.GetNode(2)->ItemTakeTag, "KR_AMULET001");
    // Step 1 loots the amulet and step 2 takes it, which makes two. The null argument means that
    // just the count is wanted.
    EXPECT_EQ(plot.FindNodesUsingItem(plot.GetPropTemplate(0), nullptr), 2);
    // The sample plot has number 0, so 1 is the first one free.
    EXPECT_EQ(files.GetFreePlotId(), 1);

    // Written back into the module's work folder, the plot reads the same.
    ASSERT_TRUE(files.WritePTM(&plot, CResRef("kr_lost_amulet")));
    TPlotSummary again;
    // The same name now yields the copy just written, as the changed CopyBlueprint below shows:
    // the first reading had false for a blueprint named by reference.
    ASSERT_TRUE(files.ReadPTM(&again, CResRef("kr_lost_amulet")));
    EXPECT_EQ(again.GetNodeCount(), 3);
    EXPECT_EQ(again.GetCastMember(1)->GetTag(), "KR_CHEST001");
    EXPECT_TRUE(again.GetCastMember(1)->CopyBlueprint);  // now embedded

    // The game's plot template, every blueprint embedded as its own file holds it.
    EXPECT_EQ(files.ReadPlotName(CResRef("kr_amulet_tmpl"), true), "Amulet and door");
    TPlotSummary tmpl;
    ASSERT_TRUE(files.ReadPTT(&tmpl, CResRef("kr_amulet_tmpl")));
    ASSERT_EQ(tmpl.GetCastCount(), 3);
    TKRCreatureTemplate wayfarer;
    // Loaded by name from its own file, independently of the template, to give the embedded copy
    // something to be compared with.
    ASSERT_TRUE(wayfarer.Load("kr_wayfarer", -1));
    const TKRCreatureTemplate* embedded = tmpl.GetPlotGiver()->Template->AsCreature();
    ASSERT_NE(embedded, nullptr);
    EXPECT_TRUE(embedded->EqualsWithInventory(wayfarer));
    EXPECT_TRUE(tmpl.GetPlotGiver()->CopyBlueprint);
    TKRPlaceableTemplate chest;
    ASSERT_TRUE(chest.Load("kr_chest001", -1));
    // The chest is cast 2 in the template but cast 1 in the plot read above, so indices cannot be
    // carried over from one to the other.
    ASSERT_NE(tmpl.GetCastMember(2)->Template->AsPlaceable(), nullptr);
    EXPECT_TRUE(tmpl.GetCastMember(2)->Template->AsPlaceable()->Equals(chest));
    const TKRDoorTemplate* door = tmpl.GetVillain()->Template->AsDoor();
    ASSERT_NE(door, nullptr);
    // The door's key is the tag of the amulet that the single step gives, which ties the prop, the
    // step and the door together.
    EXPECT_EQ(door->KeyName, "KR_AMULET001");
    ASSERT_EQ(tmpl.GetPropCount(), 1);
    TKRItemTemplate item;
    ASSERT_TRUE(item.Load("kr_amulet001", -1));
    EXPECT_TRUE(tmpl.GetPropTemplate(0)->EqualsWithInventory(item));
    ASSERT_EQ(tmpl.GetNodeCount(), 1);
    const TPlotNode* step = tmpl.GetNode(0);
    EXPECT_TRUE(step->HasConv);
    EXPECT_EQ(TextOf(step->Conversation.ConvGreet), "Take my amulet; the door knows it.");
    EXPECT_EQ(step->Conversation.ScriptCondGreet, "return TRUE;");
    EXPECT_EQ(step->ItemGive, tmpl.GetProp(0));
    EXPECT_TRUE(step->JournalInConversation());
    // Closed explicitly while the stream it was opened with still exists.
    module.Close();
}

}  // namespace
