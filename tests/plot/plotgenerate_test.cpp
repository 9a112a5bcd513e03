// Generating plots end to end over a fixture work folder: conversations walked line by line,
// script and resource lists, the journal, blueprint fields and inventories in the saved files and
// in memory, compiling every generated script, template mode, deleting plots again, and names
// and failures from outside input.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "plat/rtl/strings.h"
#include "plat/sys/directory.h"
#include "plot/journal.h"
#include "plot/plotacquire.h"
#include "plot/plotfile.h"
#include "plot/plotsummary.h"
#include "services/messagequeue.h"
#include "services/toolsetglobals.h"
#include "support/locstrings.h"
#include "support/objectmodelfixture.h"
#include "support/plot/plotbuilder.h"
#include "support/plot/plotworkfolder.h"

namespace {

using krtest::Loc;
using krtest::TextOf;

using Files = std::map<std::string, std::string>;

// Copies element by element with no encoding step, so searching the result is meaningful for ASCII
// text such as resource names.
std::string Narrow(const plat::rtl::UString& text) { return std::string(text.begin(), text.end()); }

std::string Name(const CResRef& resRef) { return resRef.CopyToString().Text(); }

// The node's children as the conversation shows them, from the top (the root's for null).
std::vector<SyncStruct*> Shown(const TDataFile& file, const SyncStruct* node) {
    // GetChildren hands the children over in the reverse of their display order. Without the
    // reversed copy below, index 0 would be the last line instead of the first greeting.
    std::vector<SyncStruct*> children;
    file.GetChildren(node, &children);
    return std::vector<SyncStruct*>(children.rbegin(), children.rend());
}

// A creature giver who hands over a ring to be stolen (cast 0), a gate opened by a lever (casts 1
// and 3), a chest holding a gem to loot (cast 2), and a last step in which the giver turns
// hostile after taking a second gem made from the same blueprint.
std::unique_ptr<TPlotSummary> HuntPlot(int32_t id) {
    // The order of the Cast and Prop calls fixes the indices that the tests and the generated
    // names rely on: the gate is cast 1, so its script is p020c001onopen, and the lever is cast 3,
    // so its script is p020c003onused. The props are 0 and 1 for the gems and 2 for the ring.
    krtest::PlotBuilder builder;
    builder.Id(id);
    TPlotSummary& plot = builder.Plot();
    plot.Name = Loc("The hunt");
    plot.JournalName = Loc("Hunt");
    // Pads the number to three digits, so 20 gives p020_hunt. Plots with different numbers
    // therefore get separate journal categories and can be told apart when one of them is deleted.
    plot.JournalTag.Format("p%03d_hunt", id);
    TPlotCastMember* giver = builder.Cast(kPlotGiver, krtest::NewCreature("kr_hunter", "hunter"));
    // The giver is saved under its own name, kr_hunter, instead of as a numbered copy. This covers
    // the path on which a blueprint is changed in place.
    giver->CopyBlueprint = false;
    TPlotCastMember* gate = builder.Cast(kPlotVillain, krtest::NewDoor("kr_gate001", "kr_gate"));
    TPlotCastMember* chest = builder.Cast(kPlotExtra, krtest::NewPlaceable("kr_chest001", "kr_chest"));
    TPlotCastMember* lever = builder.Cast(kPlotExtra, krtest::NewPlaceable("kr_lever001", "kr_lever"));
    TPlotProp* gemA = builder.Prop(krtest::NewItem("kr_gem001", "kr_gem"));
    // The second gem repeats both the blueprint name and the tag of the first, so the copies must
    // be given different resource names while scripts still find either one by kr_gem.
    TPlotProp* gemB = builder.Prop(krtest::NewItem("kr_gem001", "kr_gem"));
    TPlotProp* ring = builder.Prop(krtest::NewItem("kr_ring001", "KR_RING"));

    TPlotNode* first = builder.Node(giver);
    first->HasConv = true;
    first->Killable = true;
    first->SetItemGive(ring);
    // The ring is stolen, not handed over in a conversation, so this step completes through the
    // item-acquired script. No XP is set, which is why its managed line ends in 0.
    first->ItemGivePickable = true;
    first->JournalEntry = Loc("Steal the ring.");
    first->Conversation.ConvGreet = Loc("Hello.");
    TPlotNode* second = builder.Node(gate, first);
    second->Unlocker = lever;
    second->JournalEntry = Loc("The gate is open.");
    second->XP = 5;
    TPlotNode* third = builder.Node(chest, first);
    third->SetItemLoot(gemA);
    third->ItemLootPickable = true;
    third->JournalEntry = Loc("The gem is found.");
    third->XP = 10;
    TPlotNode* fourth = builder.Node(giver, first);
    fourth->HasConv = true;
    fourth->Enemy = true;
    fourth->SetItemTake(gemB);
    fourth->XP = 25;
    fourth->JournalEntry = Loc("The hunter attacks.");
    // These totals are filled in by hand and must agree with the steps above: the first and fourth
    // have HasConv, which makes two, and the first is Killable, which makes one. Change them
    // together with the steps.
    giver->ConvNodeCount = 2;
    giver->IsToBeKilled = 1;
    // Take passes ownership of the finished summary to the caller, so it outlives the local
    // builder.
    return builder.Take();
}

// Gives each test a fresh work folder registered as a resource directory, plus a message list that
// collects what compiling posts. Generate drives Prewrite and Write over that folder. Snapshot and
// InWork then look at the files themselves, so a test can compare what the plot claims to have
// written with what is there.
class PlotGenerateTest : public krtest::ObjectModelTest {
protected:
    void SetUp() override {
        ObjectModelTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure has
        // to be tested here before resman is used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
        krtest::WritePlotWorkFolder(temp.HostPathOf("work"));
        // The fixture files are written after the directory was registered, so the resource
        // manager has to scan it again to find them by name.
        resman->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        queue.AddStringList(&messages);
        ToolsetGlobals.MessageQueue = &queue;
    }
    void TearDown() override {
        // The global points at a member of this fixture. It is cleared before the object goes
        // away, so nothing run later can post to a destroyed queue.
        ToolsetGlobals.MessageQueue = nullptr;
        ObjectModelTest::TearDown();
    }

    // Every file of the work folder with its bytes.
    Files Snapshot() const {
        // Lists the top level without descending and reads each entry as a file. That is why the
        // deletion test removes its work/sub folder before it takes another snapshot.
        Files files;
        for (const auto& entry : std::filesystem::directory_iterator(temp.HostPathOf("work")))
            files[entry.path().filename().string()] = temp.ReadFile("work/" + entry.path().filename().string());
        return files;
    }
    bool InWork(const std::string& file) const { return temp.Exists("work/" + file); }

    bool Generate(TPlotSummary& plot, std::vector<std::string>* steps = nullptr) {
        // The item-acquired script must be named before Prewrite and Write run, because the plot's
        // acquire steps are merged into it. If Prewrite refuses the plot, Write is not called and
        // nothing is generated.
        plot.SetAcquireScript(CResRef(krtest::kFixtureAcquireScript));
        if (!plot.Prewrite()) return false;
        return plot.Write(true, [steps](TPlotWriteStep step, const CExoString& name) {
            // Written files are reported with their extension and compiled scripts without one, so
            // one script appears as "file p012q001_show.kss" and later as "compiled
            // p012q001_show". A null steps pointer drops the reports.
            if (steps) steps->push_back((step == TPlotWriteStep::FileWritten ? "file " : "compiled ") + std::string(name.Text()));
        });
    }

    // Each script of the plot's list compiled into the work folder.
    void ExpectEveryScriptCompiled(const TPlotSummary& plot) {
        for (const TPlotNamedValue& script : plot.ScriptList)
            EXPECT_TRUE(InWork(std::string(script.Name.Text()) + ".kcs")) << script.Name.Text();
        // Compile errors reach the queue with the script's name, so an empty list is a second
        // check beside the .kcs files, and the text is printed when it fails.
        EXPECT_EQ(messages.Count(), 0) << Narrow(messages.Text());
    }

    TMessageQueue queue;
    plat::rtl::TStringList messages;
};

// Generates a plot with a single conversation step and checks the whole result: the order of the
// writes, the two lists kept on the plot, the conversation tree, the journal and the saved
// blueprints.
TEST_F(PlotGenerateTest, PlotGiverExampleWritesConversationScriptsJournalAndBlueprints) {
    krtest::PlotBuilder builder;
    builder.Id(12);
    TPlotSummary& plot = builder.Plot();
    // Longer than a journal tag may be. JournalTag is left unset, so it is taken from this name
    // and cut to its first 32 characters, ending at "across the".
    plot.Name = Loc("The merchant's errand across the long river road");
    plot.JournalName = Loc("Errand");
    TPlotCastMember* giver = builder.Cast(kPlotGiver, krtest::NewCreature("kr_merchant", "merchant"));
    giver->GreetPlotless = Loc("Good day.");
    giver->GreetUndefined = Loc("Hm?");
    // The idler has no step and no greeting. It shows that a cast member without conversation
    // still gets its blueprint saved but no .dlg file.
    TPlotCastMember* idler = builder.Cast(kPlotExtra, krtest::NewCreature("kr_idler", "idler"));
    TPlotNode* step = builder.Node(giver);
    step->HasConv = true;
    giver->ConvNodeCount = 1;
    step->JournalEntry = Loc("The merchant needs help.");
    step->XP = 50;
    step->Conversation.ConvGreet = Loc("Can you help me?");
    step->Conversation.ConvAccept = Loc("Yes.");
    step->Conversation.ConvAction = Loc("Thank you.");
    step->Conversation.ConvReject = Loc("No.");

    // The compile needs no particular current directory.
    temp.WriteFile("elsewhere/keep", std::string());
    plat::sys::ScopedCurrentDirectory elsewhere(temp.PathOf("elsewhere"));
    std::vector<std::string> steps;
    ASSERT_TRUE(Generate(plot, &steps));

    EXPECT_EQ(plot.JournalTag, "The merchant's errand across the");
    // The order is part of the contract: sources, conversation and blueprints come first, then the
    // compiles, and the journal last. Compiling starts once every source is in the folder.
    const std::vector<std::string> expectedSteps = {
        "file p012q001_action.kss", "file p012q001_show.kss",   "file p012c000merchant.dlg",
        "file p012c000plotless.kss", "file kr_merchant001.utc", "file kr_idler001.utc",
        "file kr_mod_acquire.kss",   "compiled p012q001_action", "compiled p012q001_show",
        "compiled p012c000plotless", "compiled kr_mod_acquire", "file module.jrl"};
    EXPECT_EQ(steps, expectedSteps);

    std::vector<std::string> resources;
    for (const TPlotNamedValue& resource : plot.ResList)
        resources.push_back(std::string(resource.Name.Text()) + "." + std::to_string(resource.Value));
    // Each of the plot's own scripts is listed under three resource types, the conversation and
    // blueprints under one. kr_mod_acquire and the journal are absent although they were written:
    // other plots share them, and DeletePlot works from this list.
    const std::vector<std::string> expectedResources = {
        "p012q001_action.2009", "p012q001_action.2010", "p012q001_action.2064", "p012q001_show.2009",
        "p012q001_show.2010",   "p012q001_show.2064",   "p012c000merchant.2029", "p012c000plotless.2009",
        "p012c000plotless.2010", "p012c000plotless.2064", "kr_merchant001.2027", "kr_idler001.2027"};
    EXPECT_EQ(resources, expectedResources);
    std::vector<std::string> scripts;
    for (const TPlotNamedValue& script : plot.ScriptList)
        scripts.push_back(std::string(script.Name.Text()) + "." + std::to_string(script.Value));
    // The number tells conditions from actions. The show and plotless scripts stand in a line's
    // Active field and carry 1, while the action script and the item-acquired script carry 0.
    const std::vector<std::string> expectedScripts = {"p012q001_action.0", "p012q001_show.1", "p012c000plotless.1",
                                                      "kr_mod_acquire.0"};
    EXPECT_EQ(scripts, expectedScripts);
    ExpectEveryScriptCompiled(plot);
    // The journal is held while generating and is gone from the plot once Write returns.
    EXPECT_EQ(plot.Journal, nullptr);

    // The conversation, line by line.
    TDataFile conversation;
    ASSERT_EQ(ReadConversationFile(&conversation, CExoString("p012c000merchant"), false), kConversationReadFromFile);
    const std::vector<SyncStruct*> roots = Shown(conversation, nullptr);
    // One root for the step's greeting, then the plotless and the undefined greeting. The two
    // lines with a condition come before the one without.
    ASSERT_EQ(roots.size(), 3u);
    const SyncStruct* greeting = roots[0];
    EXPECT_FALSE(greeting->IsReply);
    EXPECT_EQ(TextOf(greeting->Dialogue->Text), "Can you help me?");
    EXPECT_EQ(Name(greeting->Dialogue->Active), "p012q001_show");
    EXPECT_TRUE(greeting->Dialogue->Script.IsEmpty());
    EXPECT_EQ(greeting->Dialogue->Comment, "Greeting node. Must stay at root level.");
    EXPECT_EQ(TextOf(roots[1]->Dialogue->Text), "Good day.");
    EXPECT_EQ(Name(roots[1]->Dialogue->Active), "p012c000plotless");
    EXPECT_EQ(roots[1]->Dialogue->Comment, "Plotless greeting");
    EXPECT_EQ(TextOf(roots[2]->Dialogue->Text), "Hm?");
    EXPECT_TRUE(roots[2]->Dialogue->Active.IsEmpty());
    EXPECT_EQ(roots[2]->Dialogue->Comment, "Undefined greeting");

    const std::vector<SyncStruct*> replies = Shown(conversation, greeting);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_TRUE(replies[0]->IsReply);
    EXPECT_EQ(TextOf(replies[0]->Dialogue->Text), "Yes.");
    EXPECT_TRUE(replies[0]->Dialogue->Active.IsEmpty());  // no accept condition
    EXPECT_EQ(replies[0]->Dialogue->Comment, "Greeting node. Must stay at root level.");
    EXPECT_EQ(TextOf(replies[1]->Dialogue->Text), "No.");
    EXPECT_EQ(replies[1]->Dialogue->Comment, "Rejection node");
    // Passing a null list uses GetChildren just for its count. The rejection reply ends the
    // conversation.
    EXPECT_EQ(conversation.GetChildren(replies[1], nullptr), 0);
    const std::vector<SyncStruct*> actions = Shown(conversation, replies[0]);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(TextOf(actions[0]->Dialogue->Text), "Thank you.");
    EXPECT_EQ(Name(actions[0]->Dialogue->Script), "p012q001_action");
    EXPECT_EQ(actions[0]->Dialogue->Comment,
              "Action node. Item exchanges, journal updates, and other scripted actions happen here.");
    EXPECT_EQ(actions[0]->Dialogue->Quest, plot.JournalTag);
    // The line itself carries the journal update. Its tag and entry number must match the category
    // and entry ID checked below, or the update would point at nothing.
    EXPECT_EQ(actions[0]->Dialogue->QuestEntry, 1);
    // No script is set for the end of this conversation. The hunt plot, whose giver turns hostile,
    // has one in both end fields.
    EXPECT_TRUE(conversation.EndConversation.IsEmpty());

    // The journal keeps the other plot's category and gains this one's.
    TJournalFile journal;
    ASSERT_TRUE(journal.Load());
    // The fixture's journal already holds p017_ring, so the new category is appended at index 1
    // and the older one keeps its place.
    ASSERT_EQ(journal.GetCategoryCount(), 2);
    EXPECT_EQ(journal.GetCategory(0)->Tag, "p017_ring");
    const TJournalCategory* category = journal.GetCategory(1);
    EXPECT_EQ(category->Tag, plot.JournalTag);
    EXPECT_EQ(TextOf(category->Name), "Errand");
    ASSERT_EQ(category->GetEntryCount(), 1);
    EXPECT_EQ(category->GetEntry(0)->ID, 1);
    EXPECT_EQ(TextOf(category->GetEntry(0)->Text), "The merchant needs help.");

    // Blueprints saved as copies with their conversation; the silent member has none.
    std::unique_ptr<TKRTemplate> saved(TPlotFile::LoadTemplate(2027, CResRef("kr_merchant001")));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Name(saved->AsCreature()->Conversation), "p012c000merchant");
    // The blueprint in memory takes the copy's name as well. Having no trailing number,
    // kr_merchant becomes kr_merchant001, and no file is written under the original name.
    EXPECT_EQ(Name(giver->Template->AsCreature()->TemplateResRef), "kr_merchant001");
    EXPECT_TRUE(idler->Template->AsCreature()->Conversation.IsEmpty());
    EXPECT_FALSE(InWork("p012c001idler.dlg"));
    EXPECT_FALSE(InWork("kr_merchant.utc"));
}

// Runs the hunt plot, whose steps complete by stealing, opening and looting as well as by talking,
// and compares the saved blueprints with the ones left in memory.
TEST_F(PlotGenerateTest, PropsDoorsLootAndInventoriesInFilesAndMemory) {
    std::unique_ptr<TPlotSummary> plot = HuntPlot(20);
    ASSERT_TRUE(Generate(*plot));
    ExpectEveryScriptCompiled(*plot);

    // Two props from one blueprint get two names; every prop is saved.
    const std::string gemA = Name(plot->GetPropTemplate(0)->TemplateResRef);
    const std::string gemB = Name(plot->GetPropTemplate(1)->TemplateResRef);
    // Copies count on from the blueprint's own number: kr_gem001 gives kr_gem002 for the first
    // prop, and as that is then taken, kr_gem003 for the second.
    EXPECT_EQ(gemA, "kr_gem002");
    EXPECT_EQ(gemB, "kr_gem003");
    EXPECT_EQ(Name(plot->GetPropTemplate(2)->TemplateResRef), "kr_ring002");
    for (const std::string& prop : {gemA, gemB, std::string("kr_ring002")}) EXPECT_TRUE(InWork(prop + ".uti")) << prop;
    // Once a prop has its new name it no longer asks to be copied.
    EXPECT_FALSE(plot->GetProp(0)->CopyBlueprint);

    // The giver keeps its own name, carries the ring to steal in its saved inventory only, and
    // has its conversation and death script.
    std::unique_ptr<TKRTemplate> giver(TPlotFile::LoadTemplate(2027, CResRef("kr_hunter")));
    ASSERT_NE(giver, nullptr);
    const TKRCreatureTemplate* creature = giver->AsCreature();
    EXPECT_EQ(Name(creature->Conversation), "p020c000hunter");
    // Slot 10 holds the death script. It is named after the cast index, c000, and belongs to the
    // Killable step of this giver.
    EXPECT_EQ(Name(creature->Scripts[10]), "p020c000ondeath");
    ASSERT_EQ(creature->Items->size(), 1u);
    EXPECT_EQ(Name(*(*creature->Items)[0]->ResRef), "kr_ring002");
    EXPECT_EQ((*creature->Items)[0]->flags, kInventoryDropable | kInventoryPickpocketable);
    // The ring is in the saved file but not in the summary's own blueprint, so the plot's
    // additions do not become part of the creature the plot holds.
    EXPECT_TRUE(plot->GetCastMember(0)->Template->AsCreature()->Items->empty());

    TDataFile conversation;
    ASSERT_EQ(ReadConversationFile(&conversation, CExoString("p020c000hunter"), false), kConversationReadFromFile);
    EXPECT_EQ(Name(conversation.EndConversation), "kr_g0_plotcnvend");
    EXPECT_EQ(Name(conversation.EndConverAbort), "kr_g0_plotcnvend");
    const std::vector<SyncStruct*> roots = Shown(conversation, nullptr);
    // Two conversation steps give two greetings, for steps 1 and 4 in that order, followed by the
    // two general greetings.
    ASSERT_EQ(roots.size(), 4u);
    EXPECT_EQ(Name(roots[0]->Dialogue->Active), "p020q001_show");
    EXPECT_EQ(Name(roots[1]->Dialogue->Active), "p020q004_show");
    EXPECT_EQ(roots[2]->Dialogue->Comment, "Plotless greeting");
    EXPECT_EQ(roots[3]->Dialogue->Comment, "Undefined greeting");
    const std::vector<SyncStruct*> replies = Shown(conversation, roots[1]);
    ASSERT_EQ(replies.size(), 2u);
    // Step 4 takes a gem, so its accept reply has a condition of its own. The accept reply in the
    // merchant plot, which takes nothing, has none.
    EXPECT_EQ(Name(replies[0]->Dialogue->Active), "p020q004_show_y");

    // A gate without conversation opens through its on-open script, both in the file and in memory.
    std::unique_ptr<TKRTemplate> gate(TPlotFile::LoadTemplate(2042, CResRef("kr_gate002")));
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(Name(gate->AsDoor()->Scripts[7]), "p020c001onopen");
    EXPECT_EQ(Name(gate->AsDoor()->Scripts[2]), "p020c001onopen");
    EXPECT_TRUE(gate->AsDoor()->Conversation.IsEmpty());
    std::unique_ptr<TKRTemplate> lever(TPlotFile::LoadTemplate(2044, CResRef("kr_lever002")));
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(Name(lever->AsPlaceable()->OnUsed), "p020c003onused");
    // An OnUsed script is of no use unless the lever can be used, so the saved file must have it
    // useable and not static.
    EXPECT_EQ(lever->AsPlaceable()->Useable, 1);
    EXPECT_EQ(lever->AsPlaceable()->Static, 0);

    // The chest holds the loot to take.
    std::unique_ptr<TKRTemplate> chest(TPlotFile::LoadTemplate(2044, CResRef("kr_chest002")));
    ASSERT_NE(chest, nullptr);
    const TKRPlaceableTemplate* placeable = chest->AsPlaceable();
    EXPECT_EQ(placeable->HasInventory, 1);
    EXPECT_EQ(placeable->Useable, 1);
    // The chest gets no script in this slot. Looting the gem is noticed by the item-acquired
    // script, whose line for step 3 is checked below.
    EXPECT_TRUE(placeable->Scripts[7].IsEmpty());
    ASSERT_EQ(placeable->Items->size(), 1u);
    EXPECT_EQ(Name(*(*placeable->Items)[0]->ResRef), gemA);  // placeables store no item flags
    EXPECT_TRUE(plot->GetCastMember(2)->Template->AsPlaceable()->Items->empty());

    // The steps that complete on acquiring stand in the managed region, later steps first.
    std::vector<CExoString> lines;
    LoadScriptLines(CResRef(krtest::kFixtureAcquireScript), lines);
    std::vector<std::string> text;
    for (const CExoString& line : lines) text.push_back(line.Text());
    // The arguments are the state variable, the journal tag, the step number, the item's tag and
    // the XP: looting the gem gives 3, "kr_gem" and 10, stealing the ring 1, "KR_RING" and 0.
    // Steps 2 and 4 add no line because nothing is acquired in them. The p017 line was there
    // before and must survive below the new ones.
    const std::vector<std::string> expected = {
        "#include \"kr_i0_plotwizard\"",
        "// The module's item-acquired script.",
        "void main()",
        "{",
        "\t// PLOT WIZARD MANAGED CODE BEGINS",
        "\tPWSetMinLocalIntAndJournalForItemAcquired(\"p020state\", \"p020_hunt\", 3, \"kr_gem\", 10);",
        "\tPWSetMinLocalIntAndJournalForItemAcquired(\"p020state\", \"p020_hunt\", 1, \"KR_RING\", 0);",
        "\tPWSetMinLocalIntAndJournalForItemAcquired(\"p017state\", \"p017_ring\", 1, \"kr_ring\", 0);",
        "\t// PLOT WIZARD MANAGED CODE ENDS",
        "\tobject oItem = GetModuleItemAcquired();",
        "}"};
    EXPECT_EQ(text, expected);
    // The shared script must stay out of the plot's resource list, or deleting this plot would
    // remove it for the others too.
    EXPECT_EQ(plot->IndexOfResource(CExoString(krtest::kFixtureAcquireScript), 2009), -1);
}

// Write(false) still runs the naming and clean-up on the blueprints in memory but leaves the
// folder alone.
TEST_F(PlotGenerateTest, TemplateModeWritesNothingButRenamesCopiesAndClearsReferences) {
    std::unique_ptr<TPlotSummary> plot = HuntPlot(20);
    // This pointer and the giver's are taken before generating and read again afterwards, which
    // works because Write changes the templates in place.
    TKRDoorTemplate* gate = plot->GetCastMember(1)->Template->AsDoor();
    gate->Scripts[7] = CResRef("old_open");
    TKRCreatureTemplate* giver = plot->GetCastMember(0)->Template->AsCreature();
    giver->Conversation = CResRef("old_talk");
    // kr_ring002 is the very name the ring's copy receives, so this entry looks like one left by
    // an earlier generation. It has to be gone afterwards.
    krtest::PutInventoryEntry(*giver, "kr_ring002");
    const Files before = Snapshot();
    plot->SetAcquireScript(CResRef(krtest::kFixtureAcquireScript));
    ASSERT_TRUE(plot->Prewrite());
    ASSERT_TRUE(plot->Write(false));

    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(plot->ScriptList.empty());
    // Nothing was written, so nothing may be listed. Entries here would make a later delete look
    // for files that were not produced.
    EXPECT_TRUE(plot->ResList.empty());
    EXPECT_EQ(plot->Journal, nullptr);
    EXPECT_EQ(Name(gate->TemplateResRef), "kr_gate002");
    EXPECT_TRUE(gate->Scripts[7].IsEmpty());
    EXPECT_TRUE(gate->Scripts[2].IsEmpty());
    EXPECT_TRUE(plot->GetCastMember(3)->Template->AsPlaceable()->OnUsed.IsEmpty());
    EXPECT_EQ(Name(giver->TemplateResRef), "kr_hunter");  // not a copy
    EXPECT_TRUE(giver->Conversation.IsEmpty());
    EXPECT_TRUE(giver->Scripts[10].IsEmpty());
    EXPECT_TRUE(giver->Items->empty());
}

// Generates two plots into one folder and deletes them one after the other, checking after the
// first deletion that the second plot and the fixture's p017 plot are intact.
TEST_F(PlotGenerateTest, DeletingRemovesOnlyThePlotsOwnFilesLinesAndCategory) {
    const Files before = Snapshot();
    std::unique_ptr<TPlotSummary> hunt = HuntPlot(20);
    ASSERT_TRUE(Generate(*hunt));
    TPlotFile files;
    ASSERT_TRUE(files.WritePTM(hunt.get(), CResRef("p020_plot")));
    // Tells the summary which plot file it was saved as, so that DeletePlot removes p020_plot.ptm
    // along with the generated files.
    hunt->PlotResRef = CResRef("p020_plot");
    std::unique_ptr<TPlotSummary> other = HuntPlot(21);
    ASSERT_TRUE(Generate(*other));
    const Files generated = Snapshot();

    // Names that are no plain resource names never reach a path.
    temp.WriteFile("outside.kss", std::string("keep"));
    temp.WriteFile("work/sub/inside.kss", std::string("keep"));
    hunt->ResList.push_back({CExoString("..\\outside"), 2009});
    hunt->ResList.push_back({CExoString("../outside"), 2009});
    hunt->ResList.push_back({CExoString("sub/inside"), 2009});

    // DeletePlot edits the script named here, taking out the plot's managed lines and leaving the
    // file in place.
    hunt->SetAcquireScript(CResRef(krtest::kFixtureAcquireScript));
    EXPECT_TRUE(hunt->DeletePlot());
    EXPECT_TRUE(temp.Exists("outside.kss"));
    EXPECT_TRUE(temp.Exists("work/sub/inside.kss"));
    EXPECT_FALSE(InWork("p020_plot.ptm"));
    for (const TPlotNamedValue& resource : hunt->ResList) {
        // Find returns a negative index when the character is absent. The test skips the three
        // names planted above, whose files are meant to survive.
        const bool plain = resource.Name.Find('/') < 0 && resource.Name.Find('\\') < 0;
        if (resource.Value == 2009 && plain) {
            EXPECT_FALSE(InWork(std::string(resource.Name.Text()) + ".kss")) << resource.Name.Text();
        }
    }
    for (const TPlotNamedValue& resource : other->ResList) {
        if (resource.Value == 2029) {
            EXPECT_TRUE(InWork(std::string(resource.Name.Text()) + ".dlg"));
        }
    }
    EXPECT_TRUE(InWork("p021q001_show.kcs"));

    std::vector<CExoString> lines;
    LoadScriptLines(CResRef(krtest::kFixtureAcquireScript), lines);
    std::string script;
    for (const CExoString& line : lines) script += std::string(line.Text()) + "\n";
    // The quotes belong to the search text, so the whole state name has to match.
    EXPECT_EQ(script.find("\"p020state\""), std::string::npos) << script;
    EXPECT_NE(script.find("PWSetMinLocalIntAndJournalForItemAcquired(\"p021state\", \"p021_hunt\", 3"), std::string::npos);
    EXPECT_NE(script.find("\"p017state\""), std::string::npos);
    TJournalFile journal;
    ASSERT_TRUE(journal.Load());
    ASSERT_EQ(journal.GetCategoryCount(), 2);
    EXPECT_EQ(journal.GetCategory(0)->Tag, "p017_ring");
    // The deleted plot's category stood at index 1 and this one at 2. Removing the former moves
    // this one up.
    EXPECT_EQ(journal.GetCategory(1)->Tag, "p021_hunt");

    // With the other plot gone too, the folder is as it was but for the item-acquired script.
    std::filesystem::remove_all(temp.HostPathOf("work/sub"));
    other->SetAcquireScript(CResRef(krtest::kFixtureAcquireScript));
    EXPECT_TRUE(other->DeletePlot());
    Files after = Snapshot();
    Files expected = before;
    // Drops the entries whose names start with the item-acquired script's name, whatever the
    // extension, from both maps before they are compared. rfind with position 0 can match only at
    // the start, and erase returns the next iterator, so the loop does not step past an entry.
    for (Files* files : {&after, &expected})
        for (auto it = files->begin(); it != files->end();)
            it = it->first.rfind(krtest::kFixtureAcquireScript, 0) == 0 ? files->erase(it) : std::next(it);
    EXPECT_EQ(after, expected);
    // Guards the comparison above: if generating had added no files, the folder would match its
    // old state without any deletion.
    EXPECT_GT(generated.size(), before.size());
    LoadScriptLines(CResRef(krtest::kFixtureAcquireScript), lines);
    // The script had 11 lines with the hunt plot's two in it, so 9 remain once both plots are
    // gone. The vector still held the earlier lines, so the count also depends on LoadScriptLines
    // replacing them.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_STREQ(lines[5].Text(), "\tPWSetMinLocalIntAndJournalForItemAcquired(\"p017state\", \"p017_ring\", 1, \"kr_ring\", 0);");
}

TEST_F(PlotGenerateTest, TagsFromOutsideGiveResourceNamesAndCompilingScripts) {
    krtest::PlotBuilder builder;
    builder.Id(30);
    TPlotSummary& plot = builder.Plot();
    // A quote or backslash copied unchanged into a generated string literal would end or alter it,
    // and the script would no longer compile.
    plot.JournalTag = CExoString("p030_\"odd\\");
    TPlotCastMember* quoted = builder.Cast(kPlotGiver, krtest::NewCreature("kr_old", "old \"man\""));
    // File names leave out blanks and quotes and fit in 16 characters. The prefix p030c001 uses 8,
    // so "with blank" becomes "withblank" and is cut to "withblan", while 'old "man"' fits as
    // "oldman".
    TPlotCastMember* blank = builder.Cast(kPlotExtra, krtest::NewCreature("kr_blank", "with blank"));
    TPlotNode* first = builder.Node(quoted);
    first->HasConv = true;
    first->JournalEntry = Loc("Talked.");
    first->Conversation.ConvIsSingle = true;
    TPlotNode* second = builder.Node(blank, first);
    second->HasConv = true;
    second->PreReqIsConv = true;
    // This text becomes the body of the second step's action script and cannot compile. The step's
    // show script is separate and must still compile.
    second->Conversation.ScriptActAction = CExoString("this is not code\n");
    quoted->ConvNodeCount = 1;
    blank->ConvNodeCount = 1;
    // A script that fails to compile does not make generating fail. The source is written, the
    // error goes to the message queue, and the remaining scripts are compiled as usual.
    ASSERT_TRUE(Generate(plot));

    EXPECT_TRUE(InWork("p030c000oldman.dlg"));
    EXPECT_TRUE(InWork("p030c001withblan.dlg"));
    EXPECT_TRUE(InWork("p030q001_show.kcs"));
    EXPECT_TRUE(InWork("p030q002_show.kcs"));
    EXPECT_FALSE(InWork("p030q002_action.kcs"));
    const std::string posted = Narrow(messages.Text());
    EXPECT_NE(posted.find("p030q002_action"), std::string::npos) << posted;
    EXPECT_EQ(posted.find("p030q001"), std::string::npos) << posted;
}

// Covers a step whose prerequisite comes after it in the plot, and then a journal file that is
// present but cannot be parsed.
TEST_F(PlotGenerateTest, LaterPrerequisitesKeepTheirOldIdAndADamagedJournalStopsTheWrite) {
    krtest::PlotBuilder builder;
    builder.Id(50);
    builder.Plot().JournalTag = CExoString("p050_order");
    TPlotCastMember* giver = builder.Cast(kPlotGiver, krtest::NewCreature("kr_giver", "giver"));
    giver->ConvNodeCount = 2;
    TPlotNode* early = builder.Node(giver);
    TPlotNode* late = builder.Node(giver);
    early->PreReq = late;
    late->ID = -1;  // a new step: numbered only after the step that needs it is prepared
    for (TPlotNode* node : {early, late}) {
        node->HasConv = true;
        node->JournalEntry = Loc("A step.");
    }
    ASSERT_TRUE(Generate(builder.Plot()));
    // When early is prepared, late still has the ID -1, so no condition can be built on it and
    // early gets no show script.
    EXPECT_TRUE(early->PrewriteData->ShowScript.empty());
    EXPECT_FALSE(InWork("p050q001_show.kss"));
    EXPECT_TRUE(InWork("p050q002_show.kss"));
    EXPECT_TRUE(giver->HasStartNode);

    TJournalFile journal;
    ASSERT_TRUE(journal.Load());
    const int32_t categories = journal.GetCategoryCount();
    ASSERT_GE(categories, 1);
    const TJournalCategory* order = journal.GetCategory(categories - 1);
    EXPECT_EQ(order->Tag, "p050_order");
    ASSERT_EQ(order->GetEntryCount(), 1);
    // Both steps have a journal text, yet the category holds one entry. It belongs to late, which
    // has received the number 2 by then.
    EXPECT_EQ(order->GetEntry(0)->ID, 2);

    // A journal that cannot be read is not replaced by the plot's category alone: the plot is
    // refused and the work folder is left as it was.
    temp.WriteFile("work/module.jrl", std::string("JRL V3.2 but nothing after it"));
    resman->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    // Tells a journal that exists but cannot be read from one that is simply absent. The former
    // must stop the plot, since writing a new journal would lose the categories in the old one.
    EXPECT_TRUE(TJournalFile::HeldButUnreadable());
    const Files before = Snapshot();
    std::unique_ptr<TPlotSummary> plot = HuntPlot(51);
    EXPECT_FALSE(Generate(*plot));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(plot->Journal, nullptr);
}

// The first blocks each break one reference that generating relies on and expect Prewrite to
// refuse. The last part lets Prewrite succeed and makes the writing itself fail.
TEST_F(PlotGenerateTest, RefusesBrokenPlotsAndReportsFailedWrites) {
    {
        krtest::PlotBuilder builder;
        builder.Node(nullptr);
        EXPECT_FALSE(builder.Plot().Prewrite());
        EXPECT_EQ(builder.Plot().Journal, nullptr);
        // Write has to refuse as well when it is called after a failed Prewrite, instead of
        // working on half-prepared steps.
        EXPECT_FALSE(builder.Plot().Write(true));
    }
    {
        krtest::PlotBuilder builder;
        TPlotCastMember* empty = builder.Cast(kPlotGiver, nullptr);
        builder.Node(empty);
        EXPECT_FALSE(builder.Plot().Prewrite());
    }
    {
        krtest::PlotBuilder builder;
        builder.Prop(nullptr);
        EXPECT_FALSE(builder.Plot().Prewrite());
    }
    {
        krtest::PlotBuilder builder;
        TPlotCastMember* giver = builder.Cast(kPlotGiver, krtest::NewCreature("kr_a", "a"));
        TPlotNode* node = builder.Node(giver);
        // A cast member that exists but is not in this plot's cast, so it has no index from which
        // names could be built.
        TPlotCastMember stranger;
        node->Unlocker = &stranger;
        EXPECT_FALSE(builder.Plot().Prewrite());
        // stranger is destroyed before builder, as it was declared later. The pointer is cleared
        // so that the plot does not hold a dangling one while it is torn down.
        node->Unlocker = nullptr;
    }

    // A work folder that cannot be written: nothing is listed as written but the props.
    const Files before = Snapshot();
    std::unique_ptr<TPlotSummary> plot = HuntPlot(40);
    plot->SetAcquireScript(CResRef(krtest::kFixtureAcquireScript));
    // Prewrite runs while the folder is still good, so the failure below comes from writing and
    // not from preparing.
    ASSERT_TRUE(plot->Prewrite());
    temp.WriteFile("blocked", std::string("a file"));
    base->Aliases->RemoveAlias(CExoString("WORKTEMP"));
    // The alias now leads to a plain file, and no file can be created beneath one, so every write
    // through WORKTEMP fails.
    base->Aliases->AddAlias(CExoString("WORKTEMP"), CExoString(temp.PathOf("blocked").c_str()));
    std::vector<std::string> steps;
    EXPECT_FALSE(plot->Write(true, [&](TPlotWriteStep, const CExoString& name) { steps.push_back(name.Text()); }));
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(plot->ScriptList.empty());
    // The two gems and the ring are listed even though their files could not be written. The
    // scripts, conversation and cast blueprints are not.
    ASSERT_EQ(plot->ResList.size(), 3u);
    for (const TPlotNamedValue& resource : plot->ResList) EXPECT_EQ(resource.Value, 2025);
    // The real work folder was out of reach during Write, so this shows that Prewrite left nothing
    // behind in it either.
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
