// Plot files: the layouts of module plots and plot templates, reading them back, the edge cases
// of damaged and odd files, free plot IDs and plot names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "plot/plotfile.h"
#include "plot/plotsummary.h"
#include "services/tlkstrings.h"
#include "support/gffcopy.h"
#include "support/gffdump.h"
#include "support/locstrings.h"
#include "support/objectmodelfixture.h"
#include "support/plot/plotbuilder.h"

namespace {

using krtest::Loc;
using krtest::TextOf;

using krtest::DumpGffFields;
using krtest::GffDumpField;
using krtest::GffLabels;
using krtest::GffListElements;

// Shared ground for the plot file tests: the WORKTEMP folder is registered with the resource
// manager and holds two item blueprints and one creature blueprint. Plots name these by resref, so
// a test that reads a module plot back depends on them being there before the read.
class PlotFileTest : public krtest::ObjectModelTest {
protected:
    void SetUp() override {
        ObjectModelTest::SetUp();
        // An ASSERT that fails in the base's SetUp returns from that function only. Without this
        // check the code below would go on to use a resource manager that may not have been set
        // up.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
        // Tag and resref are different texts on purpose: a test that finds the tag KR_KEY knows
        // the blueprint was really loaded, since a plot that only names kr_key001 does not hold
        // the tag.
        WriteItem("kr_amulet001", "KR_AMULET");
        WriteItem("kr_key001", "KR_KEY");
        krtest::BlueprintBuilder creature("UTC ");
        creature.ResRef("TemplateResRef", "kr_wayfarer").String("Tag", "KR_WAYFARER").LocString("FirstName", Loc("Wayfarer"));
        WriteBlueprint(creature, "kr_wayfarer", 2027);
    }
    // The tag also serves as the localized name. 2025 is the resource type that goes with the "UTI
    // " file type, as 2027 goes with "UTC " above.
    void WriteItem(const char* resRef, const char* tag) {
        krtest::BlueprintBuilder item("UTI ");
        item.ResRef("TemplateResRef", resRef).String("Tag", tag).LocString("LocalizedName", Loc(tag));
        WriteBlueprint(item, resRef, 2025);
    }
    // Called after files are put into the folder directly, so that lookups by resref find them.
    // Files written by WritePTM and WritePTT are read back in these tests without this call.
    void RescanWork() { resman->RefreshResourceDirectory(CExoString("WORKTEMP:")); }
    // Writes work/<file> built by `fill` through the GFF writer, then rescans.
    void WriteGff(const std::string& file, const char* fileType, const std::function<void(CResGFF&, CResStruct&)>& fill) {
        // An ASSERT in this helper leaves the helper only, not the test that called it. A failed
        // write therefore shows up a second time, as a failed read or a wrong value further down
        // the test.
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateFile(&top, fileType, "V3.2"));
        // The file has to be created first: CreateFile sets up `top`, and `fill` adds its fields
        // to that struct. Nothing reaches the disk before WriteFile.
        fill(gff, top);
        ASSERT_TRUE(gff.WriteFile(temp.PathOf("work/" + file).c_str()));
        RescanWork();
    }
    static void AddPlotWithId(CResGFF& gff, CResStruct& top, int32_t id) { gff.SetInt(&top, id, "ID"); }
};

// The node table in order, with the fields written only sometimes marked.
const std::vector<std::string> kNodeLabelsWithout = {
    "Name", "Comments", "CastID", "Killable", "Enemy", "PreReqID", "PreReqIsConv", "ItemGiveID", "ItemGivePickable",
    "ItemTakeID", "ItemLootID", "ItemLootPickable", "GoldGive", "GoldTake", "JournalEntry", "JournalEnd", "XP",
    "HasConv", "ConvGreet", "ConvAccept", "ConvAction", "ConvReject", "ConvIsSingle", "ConvIsFreeForm"};

// Checks the written file with CResGFF itself rather than with ReadPTM, so a mistake made the same
// way in writer and reader cannot cancel out. The round trip through the reader has a test of its
// own.
TEST_F(PlotFileTest, WritesAModulePlotByTheFieldTables) {
    std::unique_ptr<TPlotSummary> plot = krtest::FullPlot();
    TPlotFile files;
    // The mixed-case name is the point of the call: the file has to turn up in lower case, and the
    // lookup below uses the lower-case resref.
    ASSERT_TRUE(files.WritePTM(plot.get(), CResRef("Lost_Amulet")));
    // Under the lower-case name the resource system looks it up by.
    EXPECT_TRUE(temp.Exists("work/lost_amulet.ptm"));
    EXPECT_FALSE(temp.Exists("work/Lost_Amulet.ptm"));

    CResGFF gff(TPlotFile::kModulePlotType, "PTM ", CResRef("lost_amulet"));
    ASSERT_TRUE(gff.IsLoaded());
    // The version passed is not the one written.
    EXPECT_EQ(std::string(static_cast<const char*>(gff.CRes::GetData()), 8), "PTM V3.2");
    CResStruct top;
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));
    // The vectors compare order as well as content, so this also fails on an extra field or a
    // changed order. An entry is label, GFF field type and value as text; type 5 is an int, 12 a
    // localized string, 15 a list. "strref=-1 0=..." is a string without a string table reference
    // and with a text stored under 0.
    EXPECT_EQ(DumpGffFields(gff, top), (std::vector<GffDumpField>{
                                           {"Name", 12, "strref=-1 0=The lost amulet"},
                                           {"ID", 5, "7"},
                                           {"JournalName", 12, "strref=-1 0=Amulet quest"},
                                           {"JournalTag", 10, "p007_amulet"},
                                           {"WizCreated", 0, "0"},
                                           {"ResList", 15, "list 4"},
                                           {"Cast_List", 15, "list 3"},
                                           {"Prop_List", 15, "list 2"},
                                           {"Node_List", 15, "list 3"},
                                       }));

    const std::vector<CResStruct> resources = GffListElements(gff, top, "ResList");
    // ASSERT rather than EXPECT, as the subscripts below would run past the end of a shorter
    // vector.
    ASSERT_EQ(resources.size(), 4u);
    EXPECT_EQ(gff.GetStructID(&resources[0]), 1u);
    EXPECT_EQ(DumpGffFields(gff, resources[1]),
              (std::vector<GffDumpField>{{"ResRef", 11, "p007q001_act"}, {"ResType", 5, "2010"}}));
    EXPECT_EQ(DumpGffFields(gff, resources[3]),
              (std::vector<GffDumpField>{{"ResRef", 11, "p007_giver"}, {"ResType", 5, "2027"}}));

    const std::vector<CResStruct> cast = GffListElements(gff, top, "Cast_List");
    ASSERT_EQ(cast.size(), 3u);
    // Cast elements carry struct ID 4, and so do the node elements further down, so the ID alone
    // does not tell the two lists apart.
    EXPECT_EQ(gff.GetStructID(&cast[0]), 4u);
    // IsToBeKilled is a byte that holds 3 here, so it must not be treated as a plain yes or no;
    // the read-back test expects the same 3. The blueprint comes last, as a struct and not as a
    // resref.
    EXPECT_EQ(DumpGffFields(gff, cast[0]), (std::vector<GffDumpField>{
                                               {"Type", 5, "0"},
                                               {"ResType", 5, "2027"},
                                               {"IsToBeKilled", 0, "3"},
                                               {"CastID", 5, "0"},
                                               {"GreetPlotless", 12, "strref=-1 0=Safe travels."},
                                               {"GreetUndefined", 12, "strref=-1 0=Not now."},
                                               {"Creature", 14, "struct 5"},
                                           }));
    // The label and the struct ID of the embedded blueprint follow the member's resource type:
    // 2027 gives Creature with ID 5, 2042 gives Door with ID 6, and the third member has Placeable
    // with ID 7.
    EXPECT_EQ(krtest::FindGffField(DumpGffFields(gff, cast[1]), "Door").value, "struct 6");
    EXPECT_EQ(krtest::FindGffField(DumpGffFields(gff, cast[1]), "ResType").value, "2042");
    EXPECT_EQ(krtest::FindGffField(DumpGffFields(gff, cast[2]), "Placeable").value, "struct 7");
    CResStruct embedded;
    // Looks inside the embedded struct, since the dump above shows only its ID: an empty struct
    // would have passed as "struct 5" too.
    ASSERT_TRUE(gff.GetStruct(&embedded, &cast[0], "Creature"));
    const std::vector<GffDumpField> creature = DumpGffFields(gff, embedded);
    EXPECT_EQ(krtest::FindGffField(creature, "TemplateResRef").value, "kr_wayfarer");
    EXPECT_EQ(krtest::FindGffField(creature, "Tag").value, "KR_WAYFARER");
    ASSERT_TRUE(gff.GetStruct(&embedded, &cast[1], "Door"));
    EXPECT_EQ(krtest::FindGffField(DumpGffFields(gff, embedded), "KeyName").value, "KR_KEY");

    const std::vector<CResStruct> props = GffListElements(gff, top, "Prop_List");
    ASSERT_EQ(props.size(), 2u);
    EXPECT_EQ(gff.GetStructID(&props[0]), 3u);
    // A prop in a module plot is a resref and nothing more, so its blueprint must exist in the
    // module when the plot is read. A plot template embeds the item instead.
    EXPECT_EQ(DumpGffFields(gff, props[0]), (std::vector<GffDumpField>{{"ResRef", 11, "kr_amulet001"}}));
    EXPECT_EQ(DumpGffFields(gff, props[1]), (std::vector<GffDumpField>{{"ResRef", 11, "kr_key001"}}));

    const std::vector<CResStruct> nodes = GffListElements(gff, top, "Node_List");
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(gff.GetStructID(&nodes[0]), 4u);
    // No unlocker and no script texts: those fields are left out.
    EXPECT_EQ(GffLabels(DumpGffFields(gff, nodes[0])), kNodeLabelsWithout);
    // The second step has an unlocker and script texts, so it shows the full table: the 24 labels
    // of the first step, UnlockerID, UnlockerConv and eight script fields, 34 in all. The
    // references count differently: PreReqID 1 is the first node, because node IDs start at 1,
    // while CastID 1, UnlockerID 2 and ItemTakeID 1 are positions from 0, here the second and
    // third cast member and the second prop. ItemGiveID -1 stands for no item.
    EXPECT_EQ(DumpGffFields(gff, nodes[1]), (std::vector<GffDumpField>{
                                                {"Name", 12, "strref=-1 0=Open the door"},
                                                {"Comments", 10, ""},
                                                {"CastID", 5, "1"},
                                                {"Killable", 0, "1"},
                                                {"Enemy", 0, "1"},
                                                {"UnlockerID", 5, "2"},
                                                {"UnlockerConv", 0, "1"},
                                                {"PreReqID", 5, "1"},
                                                {"PreReqIsConv", 0, "1"},
                                                {"ItemGiveID", 5, "-1"},
                                                {"ItemGivePickable", 0, "1"},
                                                {"ItemTakeID", 5, "1"},
                                                {"ItemLootID", 5, "0"},
                                                {"ItemLootPickable", 0, "1"},
                                                {"GoldGive", 5, "0"},
                                                {"GoldTake", 5, "5"},
                                                {"JournalEntry", 12, "strref=-1"},
                                                {"JournalEnd", 0, "1"},
                                                {"XP", 5, "0"},
                                                {"HasConv", 0, "0"},
                                                {"ConvGreet", 12, "strref=-1"},
                                                {"ConvAccept", 12, "strref=-1"},
                                                {"ConvAction", 12, "strref=-1"},
                                                {"ConvReject", 12, "strref=-1"},
                                                {"ScriptCondGreet", 10, "return TRUE;"},
                                                {"ScriptCondAccept", 10, "return FALSE;"},
                                                {"ScriptActAction", 10, "ActionOpen();"},
                                                {"ScriptActReject", 10, "ActionWait();"},
                                                {"ScriptCHGreet", 10, "#include \"p_greet\""},
                                                {"ScriptCHAccept", 10, "#include \"p_accept\""},
                                                {"ScriptAHAction", 10, "#include \"p_action\""},
                                                {"ScriptAHReject", 10, "#include \"p_reject\""},
                                                {"ConvIsSingle", 0, "1"},
                                                {"ConvIsFreeForm", 0, "1"},
                                            }));
    const std::vector<GffDumpField> first = DumpGffFields(gff, nodes[0]);
    // A missing prerequisite is written as -1, like a missing item, and not left out as a missing
    // unlocker is.
    EXPECT_EQ(krtest::FindGffField(first, "PreReqID").value, "-1");
    // Position 1 in the prop list, which is kr_key001; the second step takes the same key back
    // with its ItemTakeID of 1.
    EXPECT_EQ(krtest::FindGffField(first, "ItemGiveID").value, "1");
    EXPECT_EQ(krtest::FindGffField(first, "ItemTakeID").value, "-1");
    EXPECT_EQ(krtest::FindGffField(first, "GoldGive").value, "10");
    EXPECT_EQ(krtest::FindGffField(first, "XP").value, "50");
    EXPECT_EQ(krtest::FindGffField(first, "ConvGreet").value, "strref=-1 0=Have you seen my amulet?");
}

// Writes the same plot as a template and checks it twice: first the raw file, to see that the
// props are embedded, then through ReadPTT, to see that the embedded blueprints arrive as objects.
TEST_F(PlotFileTest, WritesAPlotTemplateWithEveryBlueprintEmbedded) {
    std::unique_ptr<TPlotSummary> plot = krtest::FullPlot();
    TPlotFile files;
    ASSERT_TRUE(files.WritePTT(plot.get(), CResRef("amulet_tmpl")));
    {
    CResGFF gff(TPlotFile::kPlotTemplateType, "PTT ", CResRef("amulet_tmpl"));
    ASSERT_TRUE(gff.IsLoaded());
    EXPECT_EQ(std::string(static_cast<const char*>(gff.CRes::GetData()), 4), "PTT ");
    CResStruct top;
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));
    // The plot itself has ID 7, as the module plot file shows, so the 0 is put there by the
    // template writer.
    EXPECT_EQ(krtest::FindGffField(DumpGffFields(gff, top), "ID").value, "0");  // always 0 in a template
    const std::vector<CResStruct> props = GffListElements(gff, top, "Prop_List");
    ASSERT_EQ(props.size(), 2u);
    // Struct ID 8 marks an embedded item, next to 5, 6 and 7 for the kinds of cast blueprint.
    // There is no ResRef field beside it, so the item cannot be confused with a named one.
    EXPECT_EQ(DumpGffFields(gff, props[0]), (std::vector<GffDumpField>{{"Item", 14, "struct 8"}}));
    CResStruct item;
    ASSERT_TRUE(gff.GetStruct(&item, &props[1], "Item"));
    EXPECT_EQ(krtest::FindGffField(DumpGffFields(gff, item), "Tag").value, "KR_KEY");
    }  // the file's resource object is released before the reader binds its own

    TPlotSummary read;
    ASSERT_TRUE(files.ReadPTT(&read, CResRef("amulet_tmpl")));
    EXPECT_EQ(read.ID, 0);
    // The prefix is made from the ID, padded to three digits: 0 gives p000 and 7 gives p007.
    EXPECT_EQ(read.NamePrefix, "p000");
    ASSERT_EQ(read.GetPropCount(), 2);
    // CopyBlueprint tells where the blueprint came from: true when it was embedded in the plot
    // file, false when it was loaded by resref.
    EXPECT_TRUE(read.GetProp(0)->CopyBlueprint);
    EXPECT_EQ(read.GetPropTemplate(1)->Tag, "KR_KEY");
    // The prop's struct in the file has no resource type beside it, so the reader has to fill this
    // in on the object.
    EXPECT_EQ(read.GetPropTemplate(1)->ResourceType, 2025);
    ASSERT_EQ(read.GetCastCount(), 3);
    EXPECT_TRUE(read.GetCastMember(1)->CopyBlueprint);
    EXPECT_EQ(read.GetCastMember(1)->Template->AsDoor()->KeyName, "KR_KEY");
    EXPECT_EQ(read.GetCastMember(1)->Template->AsDoor()->ResourceType, 2042);
    // The steps giving and taking the key.
    EXPECT_EQ(read.FindNodesUsingItem(read.GetPropTemplate(1), nullptr), 2);
}

// Round trip through WritePTM and ReadPTM. The file holds positions and IDs where the objects hold
// pointers, so most checks are about those references being turned back into the right objects of
// the new summary.
TEST_F(PlotFileTest, ReadsAModulePlotBack) {
    std::unique_ptr<TPlotSummary> plot = krtest::FullPlot();
    TPlotFile files;
    ASSERT_TRUE(files.WritePTM(plot.get(), CResRef("p007")));
    TPlotSummary read;
    ASSERT_TRUE(files.ReadPTM(&read, CResRef("p007")));
    // Taken from the resref passed in; the file has no field for it.
    EXPECT_EQ(read.PlotResRef, CResRef("p007"));
    EXPECT_EQ(TextOf(read.Name), "The lost amulet");
    EXPECT_EQ(read.ID, 7);
    EXPECT_EQ(read.NamePrefix, "p007");
    EXPECT_EQ(TextOf(read.JournalName), "Amulet quest");
    EXPECT_EQ(read.JournalTag, "p007_amulet");
    EXPECT_FALSE(read.WizCreated);
    ASSERT_EQ(read.GetResourceCount(), 4);
    int32_t type = 0;
    // GetResource returns the name and hands the type back through its second argument, which is
    // why `type` is checked only after the call.
    EXPECT_EQ(read.GetResource(2, type), "p007q001_act");
    EXPECT_EQ(type, 2064);

    ASSERT_EQ(read.GetCastCount(), 3);
    const char* castTags[] = {"KR_WAYFARER", "KR_DOOR", "KR_CHEST"};
    for (int32_t i = 0; i < 3; ++i) {
        const TPlotCastMember* member = read.GetCastMember(i);
        EXPECT_EQ(member->GetTag(), castTags[i]);
        // The cast ID is the position in the list.
        EXPECT_EQ(member->CastID, i);
        // Members point back at the summary they were read into, so that object has to stay where
        // it is while they are in use.
        EXPECT_EQ(member->Summary, &read);
        // The cast is embedded even in a module plot; only the props are stored by name.
        EXPECT_TRUE(member->CopyBlueprint);
    }
    const TPlotCastMember* giver = read.GetPlotGiver();
    ASSERT_NE(giver, nullptr);
    EXPECT_EQ(giver->IsToBeKilled, 3);
    EXPECT_EQ(TextOf(giver->GreetPlotless), "Safe travels.");
    // Neither the conversation count nor the start flag is stored with a cast element; the reader
    // works them out while it goes through the nodes. They are right only once the node list has
    // been read.
    EXPECT_EQ(giver->ConvNodeCount, 2);  // two steps with a conversation
    EXPECT_TRUE(giver->HasStartNode);
    // The door's step has a prerequisite and no conversation, so it does not start anything.
    EXPECT_FALSE(read.GetVillain()->HasStartNode);
    EXPECT_EQ(read.GetVillain()->GetKind(), kPlotKindDoor);
    EXPECT_EQ(read.GetExtra(1)->GetKind(), kPlotKindPlaceable);

    // A module plot names its props: they are loaded from the module's blueprints.
    ASSERT_EQ(read.GetPropCount(), 2);
    // False because the prop was loaded by resref, in contrast to the cast members above and to
    // the same prop in a plot template.
    EXPECT_FALSE(read.GetProp(0)->CopyBlueprint);
    EXPECT_EQ(read.GetPropTemplate(0)->Tag, "KR_AMULET");
    EXPECT_EQ(read.GetPropTemplate(1)->Tag, "KR_KEY");

    ASSERT_EQ(read.GetNodeCount(), 3);
    const TPlotNode* first = read.GetNode(0);
    const TPlotNode* second = read.GetNode(1);
    const TPlotNode* third = read.GetNode(2);
    // Node elements have no ID field. The reader numbers them from 1 in list order, and PreReqID
    // refers to these numbers.
    EXPECT_EQ(first->ID, 1);
    EXPECT_EQ(third->ID, 3);
    // Built from the plot's prefix, a "q" and the node's ID in three digits: p007 and 3 give
    // p007q003.
    EXPECT_EQ(third->BaseName, "p007q003");
    EXPECT_EQ(TextOf(first->Name), "Meet the wayfarer");
    EXPECT_EQ(first->Comments, "The start");
    EXPECT_EQ(first->CastMember, giver);
    EXPECT_EQ(first->CastKind, kPlotKindCreature);
    EXPECT_EQ(first->PreReq, nullptr);
    // The pointer is to the summary's own prop, not to a second copy. The resref and the tag of an
    // item are kept on the node as well, which the checks on ItemGiveResRef and ItemTakeTag cover.
    EXPECT_EQ(first->ItemGive, read.GetProp(1));
    EXPECT_EQ(first->ItemGiveResRef, CResRef("kr_key001"));
    EXPECT_EQ(first->ItemTake, nullptr);
    EXPECT_EQ(first->GoldGive, 10);
    EXPECT_EQ(first->XP, 50);
    EXPECT_TRUE(first->HasConv);
    EXPECT_EQ(TextOf(first->Conversation.ConvReject), "No time.");
    // The first step was written without script fields, and a missing script field reads as an
    // empty text.
    EXPECT_EQ(first->Conversation.ScriptCondGreet, "");
    EXPECT_EQ(second->Unlocker, read.GetCastMember(2));
    EXPECT_TRUE(second->UnlockerConv);
    // The file has PreReqID 1 here, the one-based ID, which has to lead to position 0.
    EXPECT_EQ(second->PreReq, first);
    EXPECT_TRUE(second->PreReqIsConv && second->Killable && second->Enemy && second->ItemGivePickable);
    EXPECT_EQ(second->ItemGive, nullptr);
    EXPECT_EQ(second->ItemTake, read.GetProp(1));
    EXPECT_EQ(second->ItemTakeTag, "KR_KEY");
    EXPECT_EQ(second->ItemLoot, read.GetProp(0));
    EXPECT_TRUE(second->ItemLootPickable && second->JournalEnd);
    EXPECT_EQ(second->GoldTake, 5);
    EXPECT_TRUE(second->Conversation.ConvIsSingle && second->Conversation.ConvIsFreeForm);
    EXPECT_EQ(second->Conversation.ScriptActReject, "ActionWait();");
    EXPECT_EQ(second->Conversation.ScriptAHReject, "#include \"p_reject\"");
    EXPECT_EQ(third->PreReq, first);
    EXPECT_EQ(TextOf(third->JournalEntry), "The amulet is back.");

    // A second read appends the lists and replaces the generated resources.
    ASSERT_TRUE(files.ReadPTM(&read, CResRef("p007")));
    EXPECT_EQ(read.GetCastCount(), 6);
    // Positions run on over both reads: element 1 of the second pass becomes member 4, as three
    // were there before. In the same way the last node lands at position 5 with ID 6. A caller
    // that wants only the new file's content needs a fresh summary.
    EXPECT_EQ(read.GetCastMember(4)->CastID, 4);
    EXPECT_EQ(read.GetNodeCount(), 6);
    EXPECT_EQ(read.GetNode(5)->ID, 6);
    EXPECT_EQ(read.GetResourceCount(), 4);
}

// Hand-written files for the reader's edge cases.
TEST_F(PlotFileTest, EdgeCasesOfReading) {
    // The handles `list`, `element` and `child` are reused: each AddList or AddListElement call
    // points them at something new, so an element has to be filled completely before the next one
    // is added.
    WriteGff("edges.ptt", "PTT ", [](CResGFF& gff, CResStruct& top) {
        // Set to 5 to show that a template's ID is not taken over: the plot reads as ID 0 and
        // prefix p000.
        gff.SetInt(&top, 5, "ID");
        CResList list;
        CResStruct element, child;
        gff.AddList(&list, &top, "ResList");
        gff.AddListElement(&element, &list, 1);
        gff.SetResRef(&element, CResRef("..\\evil"), "ResRef");  // kept as read; checked before use
        gff.SetInt(&element, 2009, "ResType");
        gff.AddList(&list, &top, "Cast_List");
        // 0: a creature named by resref only; CastID ignored.
        gff.AddListElement(&element, &list, 4);
        gff.SetInt(&element, 0, "Type");
        gff.SetInt(&element, 2027, "ResType");
        // A CastID that disagrees with the position. The member still gets 0, since the reader
        // numbers the list itself.
        gff.SetInt(&element, 9, "CastID");
        gff.SetLocString(&element, CExoLocString(), "GreetUndefined");
        gff.SetResRef(&element, CResRef("kr_wayfarer"), "ResRef");
        // 1: a door named by a resref that does not exist.
        gff.AddListElement(&element, &list, 4);
        gff.SetInt(&element, 2, "Type");
        gff.SetInt(&element, 2042, "ResType");
        // This element has no GreetUndefined, yet the list is read on to elements 2 and 3. That
        // differs from the damaged-files test, where the broken element has no ResRef either.
        gff.SetResRef(&element, CResRef("no_such_door"), "ResRef");
        // 2: a type that is no blueprint type, with a struct that is ignored.
        gff.AddListElement(&element, &list, 4);
        gff.SetInt(&element, 2, "Type");
        gff.SetInt(&element, 2025, "ResType");
        gff.SetLocString(&element, CExoLocString(), "GreetUndefined");
        // Item type 2025 is not accepted for a cast member, so neither this struct nor the valid
        // resref after it may produce a template.
        gff.AddStruct(&child, &element, "Creature", 5);
        gff.SetResRef(&element, CResRef("kr_wayfarer"), "ResRef");
        // 3: an embedded placeable with missing fields.
        gff.AddListElement(&element, &list, 4);
        gff.SetInt(&element, 2, "Type");
        gff.SetInt(&element, 2044, "ResType");
        gff.SetLocString(&element, CExoLocString(), "GreetUndefined");
        gff.AddStruct(&child, &element, "Placeable", 7);
        gff.SetString(&child, CExoString("BARE"), "Tag");
        // Stands beside an embedded struct, which wins: the member ends up with the tag BARE and
        // no lookup by this name matters.
        gff.SetResRef(&element, CResRef("ignored"), "ResRef");
        gff.AddList(&list, &top, "Prop_List");
        // 0 fails (no struct), 1 moves up to 0.
        gff.AddListElement(&element, &list, 3);
        // Names an item that does exist in the work folder, so the prop fails because a template
        // wants an Item struct, not because the blueprint cannot be found.
        gff.SetResRef(&element, CResRef("kr_amulet001"), "ResRef");
        gff.AddListElement(&element, &list, 3);
        gff.AddStruct(&child, &element, "Item", 8);
        gff.SetString(&child, CExoString("EMBEDDED"), "Tag");
        gff.AddList(&list, &top, "Node_List");
        // 0: unlocker conversation without unlocker; prerequisite later; no ItemGiveID.
        gff.AddListElement(&element, &list, 4);
        gff.SetInt(&element, 0, "CastID");
        gff.SetByte(&element, 1, "UnlockerConv");
        // Node 2 is the second element, which has not been read at this point. Only nodes that
        // came earlier can be resolved.
        gff.SetInt(&element, 2, "PreReqID");
        gff.SetByte(&element, 1, "HasConv");
        // The last field of a node. It is given in all three nodes because a node without it ends
        // the list, as the damaged-files test shows, and the nodes after it would not be reached.
        gff.SetByte(&element, 0, "ConvIsFreeForm");
        // 1: references outside the lists.
        gff.AddListElement(&element, &list, 4);
        gff.SetInt(&element, 99, "CastID");
        gff.SetInt(&element, -5, "UnlockerID");
        gff.SetByte(&element, 1, "UnlockerConv");
        // The extreme value matters because IDs start at 1 and positions at 0: code that
        // subtracted 1 before checking the range would overflow here.
        gff.SetInt(&element, INT_MIN, "PreReqID");
        // In the file, 1 is the position of the embedded item. Since the prop before it fails,
        // that item ends up at 0 and 1 no longer leads anywhere.
        gff.SetInt(&element, 1, "ItemGiveID");
        gff.SetInt(&element, -1, "ItemTakeID");
        gff.SetInt(&element, 7, "ItemLootID");
        gff.SetByte(&element, 1, "ConvIsFreeForm");
        // 2: the node before as prerequisite, the first member as unlocker.
        gff.AddListElement(&element, &list, 4);
        gff.SetInt(&element, 3, "CastID");
        gff.SetInt(&element, 0, "UnlockerID");
        gff.SetInt(&element, 2, "PreReqID");
        gff.SetByte(&element, 1, "HasConv");
        gff.SetByte(&element, 0, "ConvIsFreeForm");
    });
    TPlotFile files;
    TPlotSummary plot;
    ASSERT_TRUE(files.ReadPTT(&plot, CResRef("edges")));
    EXPECT_EQ(plot.ID, 0);
    EXPECT_EQ(plot.NamePrefix, "p000");
    EXPECT_TRUE(plot.WizCreated);  // missing: 1
    int32_t type = 0;
    EXPECT_EQ(plot.GetResource(0, type), "..\\evil");
    // The reader passes the name through unchanged. Turning it down is the job of this separate
    // check, so code that uses resource names from a plot has to call it first.
    EXPECT_FALSE(IsSafePlotResource(plot.GetResource(0, type), type));

    // All four elements stay, even the two without a usable blueprint, so positions in the file
    // still match: CastID 3 is the fourth element. Props behave differently, as the single
    // remaining one below shows.
    ASSERT_EQ(plot.GetCastCount(), 4);
    const TPlotCastMember* byResRef = plot.GetCastMember(0);
    EXPECT_EQ(byResRef->CastID, 0);
    // The template is there although CopyBlueprint is false, so the flag must not be used to ask
    // whether a member has a template.
    EXPECT_FALSE(byResRef->CopyBlueprint);
    ASSERT_NE(byResRef->Template, nullptr);
    EXPECT_EQ(byResRef->GetTag(), "KR_WAYFARER");
    EXPECT_EQ(byResRef->Template->AsCreature()->ResourceType, 2027);
    // A blueprint that cannot be found leaves the member in the list with a null template. Code
    // that goes through the cast has to check for that.
    EXPECT_EQ(plot.GetCastMember(1)->Template, nullptr);
    EXPECT_FALSE(plot.GetCastMember(1)->CopyBlueprint);
    EXPECT_EQ(plot.GetCastMember(2)->Template, nullptr);
    EXPECT_EQ(plot.GetCastMember(2)->GetKind(), kPlotKindNone);
    EXPECT_TRUE(plot.GetCastMember(3)->CopyBlueprint);
    EXPECT_EQ(plot.GetCastMember(3)->GetTag(), "BARE");

    ASSERT_EQ(plot.GetPropCount(), 1);
    EXPECT_EQ(plot.GetPropTemplate(0)->Tag, "EMBEDDED");

    ASSERT_EQ(plot.GetNodeCount(), 3);
    const TPlotNode* first = plot.GetNode(0);
    EXPECT_EQ(first->Unlocker, nullptr);
    // The file says 1, but the flag is not taken over when the UnlockerID field is missing. The
    // second node has the field, with a bad value, and there the flag is kept.
    EXPECT_FALSE(first->UnlockerConv);
    EXPECT_EQ(first->PreReq, nullptr);        // names a later node
    // The prerequisite was dropped, so the node counts as having none, and with its conversation
    // it makes the first member a starter.
    EXPECT_TRUE(byResRef->HasStartNode);
    // A missing ItemGiveID acts like 0 and not like -1, so it picks the first prop. A file that
    // means no item has to say -1.
    EXPECT_EQ(first->ItemGive, plot.GetProp(0));  // missing: the first prop
    EXPECT_EQ(first->ItemGiveTag, "EMBEDDED");
    const TPlotNode* second = plot.GetNode(1);
    // The CastID of 99 gives a null member instead of failing the read, and the kind falls back to
    // none along with it.
    EXPECT_EQ(second->CastMember, nullptr);
    EXPECT_EQ(second->CastKind, kPlotKindNone);
    EXPECT_EQ(second->Unlocker, nullptr);
    EXPECT_TRUE(second->UnlockerConv);  // read with UnlockerID
    EXPECT_EQ(second->PreReq, nullptr);
    EXPECT_EQ(second->ItemGive, nullptr);  // index 1 of the props as they moved up
    EXPECT_EQ(second->ItemTake, nullptr);
    EXPECT_EQ(second->ItemLoot, nullptr);
    const TPlotNode* third = plot.GetNode(2);
    EXPECT_EQ(third->PreReq, second);
    EXPECT_EQ(third->Unlocker, byResRef);
    EXPECT_EQ(third->CastMember, plot.GetCastMember(3));
    EXPECT_EQ(third->CastKind, kPlotKindPlaceable);
    // The third node has a conversation but also a valid prerequisite, so it does not count as a
    // start.
    EXPECT_FALSE(plot.GetCastMember(3)->HasStartNode);
    // Nodes 0 and 2 have conversations and belong to members 0 and 3, which makes one for each of
    // them.
    EXPECT_EQ(byResRef->ConvNodeCount, 1);
    EXPECT_EQ(plot.GetCastMember(3)->ConvNodeCount, 1);
}

// Two kinds of damage with different outcomes: a file that cannot be opened as a plot makes the
// read return false and leaves the summary's ID and cast alone, while a well-formed file with bad
// fields returns true and keeps what was read up to the bad place.
TEST_F(PlotFileTest, DamagedFilesGiveFalseOrWhatStoodBeforeTheDamage) {
    TPlotFile files;
    TPlotSummary plot;
    EXPECT_FALSE(files.ReadPTM(nullptr, CResRef("x")));
    EXPECT_FALSE(files.ReadPTM(&plot, CResRef("missing")));
    // The resref is stored even though the read failed, so a filled PlotResRef is no sign that the
    // plot was loaded.
    EXPECT_EQ(plot.PlotResRef, CResRef("missing"));
    EXPECT_EQ(files.ReadPlotName(CResRef("missing"), false), "");

    std::unique_ptr<TPlotSummary> full = krtest::FullPlot();
    ASSERT_TRUE(files.WritePTM(full.get(), CResRef("whole")));
    const std::string bytes = temp.ReadFile("work/whole.ptm");
    // An empty file, a cut inside the 56-byte GFF header, the header alone, half the file and one
    // byte short of the whole. The size_t casts give the list one element type, matching
    // bytes.size().
    for (size_t cut : {size_t(0), size_t(20), size_t(56), bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        const std::string name = "cut" + std::to_string(cut);
        temp.WriteFile("work/" + name + ".ptm", bytes.substr(0, cut));
        RescanWork();
        TPlotSummary damaged;
        // A value other than the default 0, so the check below can tell an untouched ID from one
        // that was reset.
        damaged.SetPlotId(3);
        // Even the cut of a single byte has to be refused as a whole; no lists may be filled from
        // the part that is intact.
        EXPECT_FALSE(files.ReadPTM(&damaged, CResRef(name.c_str())));
        EXPECT_EQ(damaged.ID, 3);
        EXPECT_EQ(damaged.GetCastCount(), 0);
    }
    // A template under a module plot's type is no module plot.
    ASSERT_TRUE(files.WritePTT(full.get(), CResRef("tmpl")));
    temp.WriteFile("work/astemplate.ptm", temp.ReadFile("work/tmpl.ptt"));
    RescanWork();
    EXPECT_FALSE(files.ReadPTM(&plot, CResRef("astemplate")));

    // Fields of the wrong type read as missing; a cast element whose last field is missing
    // ends the cast list after it, and the other lists are read.
    WriteGff("wrongtypes.ptm", "PTM ", [](CResGFF& gff, CResStruct& top) {
        gff.SetString(&top, CExoString("7"), "ID");
        // The wrong type makes the field count as missing, and a missing WizCreated reads as 1. If
        // the stored 0 were used, the summary would say false.
        gff.SetDword(&top, 0, "WizCreated");
        CResList list;
        CResStruct element;
        gff.AddList(&list, &top, "Cast_List");
        gff.AddListElement(&element, &list, 4);
        gff.SetInt(&element, 1, "Type");
        // The field is present but is a plain string instead of a localized one. That ends the
        // list, so the element after it is not read.
        gff.SetString(&element, CExoString("x"), "GreetUndefined");
        gff.AddListElement(&element, &list, 4);
        gff.SetInt(&element, 2, "Type");
        gff.AddList(&list, &top, "Node_List");
        gff.AddListElement(&element, &list, 4);
        // Only the cast reference is given. It still has to resolve to the first member, although
        // the cast list itself was cut short.
        gff.SetInt(&element, 0, "CastID");
        gff.AddListElement(&element, &list, 4);
        gff.AddListElement(&element, &list, 4);
    });
    TPlotSummary partial;
    // The read succeeds, so a true result does not mean that the lists are complete.
    ASSERT_TRUE(files.ReadPTM(&partial, CResRef("wrongtypes")));
    EXPECT_EQ(partial.ID, 0);
    EXPECT_TRUE(partial.WizCreated);
    ASSERT_EQ(partial.GetCastCount(), 1);
    EXPECT_EQ(partial.GetCastMember(0)->Type, 1);
    EXPECT_EQ(partial.GetCastMember(0)->Template, nullptr);
    // The first node is read; its last field is missing, so no further node is.
    ASSERT_EQ(partial.GetNodeCount(), 1);
    EXPECT_EQ(partial.GetNode(0)->CastMember, partial.GetCastMember(0));
}

// A blueprint read from a struct embedded in another file equals the one read from its own.
TEST_F(PlotFileTest, EmbeddedBlueprintsEqualTheirFiles) {
    // The four blueprints set different kinds of fields, such as bytes, strings, a dword and
    // localized text, so that the comparison below has more than the tag to work on.
    krtest::BlueprintBuilder creature("UTC ");
    creature.ResRef("TemplateResRef", "kr_embed_c").String("Tag", "EMBED_C").LocString("FirstName", Loc("Embedded"))
        .Byte("PaletteID", 3).String("Comment", "note").Byte("Race", 4);
    WriteBlueprint(creature, "kr_embed_c", 2027);
    krtest::BlueprintBuilder door("UTD ");
    door.ResRef("TemplateResRef", "kr_embed_d").String("Tag", "EMBED_D").String("KeyName", "KEY").Byte("Locked", 1);
    WriteBlueprint(door, "kr_embed_d", 2042);
    krtest::BlueprintBuilder placeable("UTP ");
    placeable.ResRef("TemplateResRef", "kr_embed_p").String("Tag", "EMBED_P").Byte("HasInventory", 1)
        .String("Comment", "chest");
    WriteBlueprint(placeable, "kr_embed_p", 2044);
    krtest::BlueprintBuilder item("UTI ");
    item.ResRef("TemplateResRef", "kr_embed_i").String("Tag", "EMBED_I").Dword("Cost", 12).Byte("Plot", 1);
    WriteBlueprint(item, "kr_embed_i", 2025);

    // One row for each blueprint kind. The functions are needed because ReadGFF and WriteGFF are
    // reached through AsCreature, AsDoor and the like, not through the common base. `make` returns
    // a new object that the caller owns.
    struct Case {
        const char* resRef;
        uint16_t type;
        const char* fileType;
        std::function<TKRTemplate*()> make;
        std::function<void(TKRTemplate&, CResGFF&, const CResStruct&)> readStruct;
        std::function<void(TKRTemplate&, CResGFF&, const CResStruct&)> write;
    };
    const Case cases[] = {
        {"kr_embed_c", 2027, "UTC ", [] { return new TKRCreatureTemplate(); },
         [](TKRTemplate& t, CResGFF& g, const CResStruct& s) { t.AsCreature()->ReadGFF(g, s); },
         [](TKRTemplate& t, CResGFF& g, const CResStruct& s) { t.AsCreature()->WriteGFF(g, s); }},
        {"kr_embed_d", 2042, "UTD ", [] { return new TKRDoorTemplate(); },
         [](TKRTemplate& t, CResGFF& g, const CResStruct& s) { t.AsDoor()->ReadGFF(g, s); },
         [](TKRTemplate& t, CResGFF& g, const CResStruct& s) { t.AsDoor()->WriteGFF(g, s); }},
        {"kr_embed_p", 2044, "UTP ", [] { return new TKRPlaceableTemplate(); },
         [](TKRTemplate& t, CResGFF& g, const CResStruct& s) { t.AsPlaceable()->ReadGFF(g, s); },
         [](TKRTemplate& t, CResGFF& g, const CResStruct& s) { t.AsPlaceable()->WriteGFF(g, s); }},
        {"kr_embed_i", 2025, "UTI ", [] { return new TKRItemTemplate(); },
         [](TKRTemplate& t, CResGFF& g, const CResStruct& s) { t.AsItem()->ReadGFF(g, s); },
         [](TKRTemplate& t, CResGFF& g, const CResStruct& s) { t.AsItem()->WriteGFF(g, s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resRef);
        std::unique_ptr<TKRTemplate> fromFile(c.make());
        // The reference object, loaded in the ordinary way from its own file.
        ASSERT_TRUE(fromFile->Load(c.resRef, c.type));
        // The blueprint file's top-level struct copied into a struct of another file.
        CResGFF source(c.type, c.fileType, CResRef(c.resRef));
        CResStruct sourceTop;
        ASSERT_TRUE(source.GetTopLevelStruct(&sourceTop));
        CResGFF host;
        CResStruct hostTop, embedded;
        ASSERT_TRUE(host.CreateFile(&hostTop, "PTT ", "V3.2"));
        // The fields before and after the blueprint put it in the middle of a larger file. A
        // reader that started from the top-level struct or from the first field, instead of from
        // the struct it was given, would pick up the wrong data.
        host.SetInt(&hostTop, 1, "Before");
        ASSERT_TRUE(host.AddStruct(&embedded, &hostTop, "Blueprint", 5));
        // CopyStruct wants somewhere to put its sum; the value plays no part in this test.
        uint64_t sum = 0;
        krtest::CopyStruct(source, sourceTop, &host, &embedded, sum);
        host.SetInt(&hostTop, 2, "After");
        std::unique_ptr<TKRTemplate> fromStruct(c.make());
        c.readStruct(*fromStruct, host, embedded);

        // Compares two blueprints by writing both into empty files and dumping the fields, so no
        // member-by-member comparison is needed. The lambda returns a value, which rules out
        // ASSERT here, as that needs a function returning void.
        auto dump = [&](TKRTemplate& blueprint) {
            CResGFF out;
            CResStruct top;
            out.CreateFile(&top, c.fileType, "V3.2");
            c.write(blueprint, out, top);
            return DumpGffFields(out, top);
        };
        const std::vector<GffDumpField> expected = dump(*fromFile);
        EXPECT_EQ(dump(*fromStruct), expected);
        // Guards the comparison itself: if writing produced nothing, two empty dumps would be
        // equal and the check above would pass.
        EXPECT_EQ(krtest::FindGffField(expected, "TemplateResRef").value, c.resRef);
        EXPECT_EQ(fromStruct->DisplayName, fromFile->DisplayName);
    }
}

// The answer is the lowest ID that no module plot uses. The files are chosen so that 2 is the only
// gap at first, and several of them would wrongly close it if they were misread.
TEST_F(PlotFileTest, FreePlotIdsAmongTheModulePlots) {
    TPlotFile files;
    EXPECT_EQ(files.GetFreePlotId(), 0);  // no plots
    // Takes 0, 1 and 3 and adds two values that do not affect the result. The negative ID gets a
    // file name without a minus sign: 9000 - (-7) makes plot_9007.ptm.
    for (int32_t id : {0, 1, 3, 2000, -7})
        WriteGff("plot_" + std::to_string(id < 0 ? 9000 - id : id) + ".ptm", "PTM ",
                 [id](CResGFF& gff, CResStruct& top) { gff.SetInt(&top, id, "ID"); });
    // Four ways of not using ID 2, followed by a damaged file: another label holding 2, an ID of
    // -1, a 2 of the wrong field type, and a 2 in a file whose header says template. None of them
    // may count, nor stop the search.
    WriteGff("noid.ptm", "PTM ", [](CResGFF& gff, CResStruct& top) { gff.SetInt(&top, 2, "Other"); });
    WriteGff("minusone.ptm", "PTM ", [](CResGFF& gff, CResStruct& top) { gff.SetInt(&top, -1, "ID"); });
    WriteGff("wrongtype.ptm", "PTM ", [](CResGFF& gff, CResStruct& top) { gff.SetDword(&top, 2, "ID"); });
    WriteGff("notplot.ptm", "PTT ", [](CResGFF& gff, CResStruct& top) { gff.SetInt(&top, 2, "ID"); });
    // Ten bytes: the right type and version, then two more bytes and the end of the file.
    temp.WriteFile("work/damaged.ptm", std::string("PTM V3.2\x01\x02", 10));
    RescanWork();
    EXPECT_EQ(files.GetFreePlotId(), 2);
    WriteGff("two.ptm", "PTM ", [](CResGFF& gff, CResStruct& top) { gff.SetInt(&top, 2, "ID"); });
    // With 2 now taken and 3 taken from the start, the search has to go on past both.
    EXPECT_EQ(files.GetFreePlotId(), 4);
}

// Fills the whole range from 0 to kPlotIdCount - 1, one file for each ID, so the search runs out
// and has to report -1 instead of an ID beyond the range.
TEST_F(PlotFileTest, EveryPlotIdTaken) {
    for (int32_t id = 0; id < TPlotFile::kPlotIdCount; ++id) {
        CResGFF gff;
        CResStruct top;
        // Spelled out rather than done through WriteGff, which would rescan the folder after each
        // file; here one rescan at the end is enough.
        ASSERT_TRUE(gff.CreateFile(&top, "PTM ", "V3.2"));
        gff.SetInt(&top, id, "ID");
        ASSERT_TRUE(gff.WriteFile(temp.PathOf("work/p" + std::to_string(id) + ".ptm").c_str()));
    }
    RescanWork();
    TPlotFile files;
    EXPECT_EQ(files.GetFreePlotId(), -1);
}

TEST_F(PlotFileTest, PlotNamesInTheEditingLanguage) {
    // EditingLanguage is shared by the whole program, so it has to be put back. The ASSERTs come
    // before the first change and the EXPECTs after it do not return, so the line that restores it
    // is reached.
    const int32_t saved = EditingLanguage;
    TPlotSummary plot;
    plot.Name.AddString(0, CExoString("Amulet"), 0);
    plot.Name.AddString(2, CExoString("Amulette"), 0);
    TPlotFile files;
    ASSERT_TRUE(files.WritePTM(&plot, CResRef("named")));
    // Same name as the module plot, under the other type. The second argument of ReadPlotName
    // decides which of the two files is read: true means the template.
    ASSERT_TRUE(files.WritePTT(&plot, CResRef("named")));
    EditingLanguage = 2;
    EXPECT_EQ(files.ReadPlotName(CResRef("named"), false), "Amulette");
    EXPECT_EQ(files.ReadPlotName(CResRef("named"), true), "Amulette");
    EditingLanguage = 4;
    // The plot has texts for 0 and 2 only. A language without a text gives an empty name; there is
    // no fallback to another language.
    EXPECT_EQ(files.ReadPlotName(CResRef("named"), false), "");
    EditingLanguage = saved;
    // Holds as long as the saved language is 0, the one "Amulet" was stored under.
    EXPECT_EQ(files.ReadPlotName(CResRef("named"), false), "Amulet");
}

TEST_F(PlotFileTest, WritingRefusesUnsafeNamesAndUnwritableFolders) {
    std::unique_ptr<TPlotSummary> plot = krtest::FullPlot();
    TPlotFile files;
    // An empty name, a bare parent folder, path separators of both kinds, a drive-like colon and a
    // space: the write has to be refused on the name alone, as the plot itself is valid.
    for (const char* name : {"", "..", "..\\up", "a/b", "c:plot", "a b"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(files.WritePTM(plot.get(), CResRef(name)));
    }
    // A null plot is refused before a file is created, which the next check confirms.
    EXPECT_FALSE(files.WritePTM(nullptr, CResRef("nothing")));
    EXPECT_FALSE(temp.Exists("work/nothing.ptm"));
    EXPECT_FALSE(temp.Exists("up.ptm"));

    // The work folder's place taken by a file: nothing can be written below it.
    temp.WriteFile("blocked", std::string("a file"));
    // The old alias is removed before the new one is added, so WORKTEMP has one meaning only. From
    // here on the writer's target is the plain file.
    base->Aliases->RemoveAlias(CExoString("WORKTEMP"));
    base->Aliases->AddAlias(CExoString("WORKTEMP"), CExoString(temp.PathOf("blocked").c_str()));
    EXPECT_FALSE(files.WritePTM(plot.get(), CResRef("plot")));
    EXPECT_FALSE(files.WritePTT(plot.get(), CResRef("plot")));
    if (geteuid() != 0) {
        // A folder without write permission (the superuser writes anyway).
        temp.WriteFile("readonly/keep", std::string());
        // chmod is a call to the system and needs the host's path, while the alias below takes the
        // form that PathOf gives.
        ASSERT_EQ(chmod(temp.HostPathOf("readonly").c_str(), 0555), 0);
        base->Aliases->RemoveAlias(CExoString("WORKTEMP"));
        base->Aliases->AddAlias(CExoString("WORKTEMP"), CExoString(temp.PathOf("readonly").c_str()));
        EXPECT_FALSE(files.WritePTM(plot.get(), CResRef("plot")));
        // Gives the permission back so the temporary folder can be cleaned up. The check before it
        // is an EXPECT, so this line is reached even when that fails.
        chmod(temp.HostPathOf("readonly").c_str(), 0755);
    }
}

// The static helpers work on cast blueprints. The caller owns what LoadTemplate returns, hence the
// unique_ptr.
TEST_F(PlotFileTest, TemplateSupport) {
    std::unique_ptr<TKRTemplate> creature(TPlotFile::LoadTemplate(2027, CResRef("kr_wayfarer")));
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(TPlotFile::GetTemplateResType(creature.get()), 2027);
    EXPECT_EQ(TPlotFile::GetTemplateResRefText(creature.get()), "kr_wayfarer");
    EXPECT_EQ(TPlotFile::LoadTemplate(2027, CResRef("missing")), nullptr);
    // The item exists in the work folder, so null here comes from its type: LoadTemplate does not
    // take 2025, just as the reader ignores it for a cast member.
    EXPECT_EQ(TPlotFile::LoadTemplate(2025, CResRef("kr_amulet001")), nullptr);
    EXPECT_EQ(TPlotFile::LoadTemplate(-1, CResRef("kr_wayfarer")), nullptr);
    std::unique_ptr<TKRTemplate> item(krtest::NewItem("kr_amulet001", "X"));
    // 0xFFFF is the answer for no usable type. An item gets it like a null pointer does, although
    // items have a resource type elsewhere.
    EXPECT_EQ(TPlotFile::GetTemplateResType(item.get()), 0xFFFF);
    EXPECT_EQ(TPlotFile::GetTemplateResType(nullptr), 0xFFFF);
    EXPECT_EQ(TPlotFile::GetTemplateResRefText(nullptr), "");
    std::unique_ptr<TKRTemplate> door(krtest::NewDoor("Kr_Door", "D"));
    EXPECT_EQ(TPlotFile::GetTemplateResType(door.get()), 2042);
    // The resref text keeps its capitals, unlike the names of written plot files, so compare it
    // without regard to case or convert it first.
    EXPECT_EQ(TPlotFile::GetTemplateResRefText(door.get()), "Kr_Door");
}

}  // namespace
