// The dependency collector over a fixture module: what each kind of resource follows, whom
// every missing resource is attributed to, the sort and report settings, cycles of blueprints
// and includes, and the include scanner.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "verify/objectdependencies.h"
#include "exobase/resgff.h"
#include "module/area.h"
#include "module/ifo.h"
#include "objects/gitfile.h"
#include "plat/rtl/sysutils.h"
#include "support/dependencyfixture.h"
#include "support/dlgfixture.h"
#include "support/plot/plotbuilder.h"
#include "objects/creaturetemplate.h"
#include "objects/itemtemplate.h"
#include "plot/plotfile.h"

namespace {

using plat::rtl::TStringList;

std::string FoundText(const TStringList& found) {
    std::string out;
    for (int i = 0; i < found.Count(); ++i)
        out += plat::rtl::ToAnsi(found[i]) + "." + std::to_string(reinterpret_cast<intptr_t>(found.Objects(i))) + " ";
    return out;
}

// "name.type<parent.type[index]" per record, in list order.
std::string MissingText(const TMissingList& missing) {
    std::string out;
    for (const TKRObjectDependencyMissing* record : missing) {
        out += std::string(record->Name.Text()) + "." + std::to_string(record->Type) + "<" + record->ParentName.Text() +
               "." + std::to_string(record->ParentType);
        if (record->ParentIndex != -1) out += "[" + std::to_string(record->ParentIndex) + "]";
        out += " ";
    }
    return out;
}

class ObjectDependenciesTest : public krtest::DependencyModuleTest {
protected:
    void SetUp() override {
        DependencyModuleTest::SetUp();
        if (HasFatalFailure()) return;
        // Scripts: a chain of includes with an include of a name that exists nowhere and a
        // cycle back to the first include; a game include outside the module.
        WriteWork("mod_a.kss", "#include \"inc_one\"\nvoid main() {}\n");
        WriteWork("inc_one.kss", "  #include \"inc_two\"\n#include \"nowhere\"\n");
        WriteWork("inc_two.kss", "#include \"inc_one\"\n#include \"gm_inc\"\nvoid helper() {}");
        WriteGame("gm_inc.kss", "// a game include\n#include \"gm_gone\"\n");
        WriteGame("gm_door.utd", "");

        krtest::BlueprintBuilder creature("UTC ");
        creature.ResRef("Conversation", "dl_guard").ResRef("ScriptHeartbeat", "mod_a").ResRef("ScriptDeath", "no_death");
        creature.ResRef("ScriptSpawn", "gm_inc").ResRef("Portrait", "po_custom");
        WriteGff(creature, "WORKTEMP", "cr_guard", 2027);
        krtest::BlueprintBuilder second("UTC ");
        second.ResRef("ScriptDeath", "no_death").ResRef("Portrait", "po_hu_m_");
        WriteGff(second, "WORKTEMP", "cr_second", 2027);

        krtest::DlgLayout conversation;
        conversation.endConversation = "dl_end";
        krtest::DlgLine line;
        line.script = "dl_act";
        line.sound = "snd_line";
        conversation.entries.push_back(line);
        conversation.starting.push_back(krtest::Child(0, "dl_cond"));
        ASSERT_TRUE(krtest::WriteDlgFixture(conversation, temp.PathOf("work/dl_guard.dlg")));
        Rescan();

        krtest::BlueprintBuilder door("UTD ");
        door.ResRef("OnFailToOpen", "dr_fail").ResRef("OnOpen", "dr_open").ResRef("OnClick", "dr_click");
        WriteGff(door, "WORKTEMP", "dr_gate", 2042);
        krtest::BlueprintBuilder store("UTM ");
        store.ResRef("OnStoreClosed", "st_closed").ResRef("OnOpenStore", "st_open");
        WriteGff(store, "WORKTEMP", "st_shop", 2051);

        // Encounter creatures: a module blueprint, one that exists only in its older form,
        // and one that exists nowhere.
        WriteWork("cr_old.btc", "");
        krtest::BlueprintBuilder encounter("UTE ");
        AddResRefList(encounter, "CreatureList", "ResRef", {"cr_second", "cr_old", "cr_none"});
        WriteGff(encounter, "WORKTEMP", "en_band", 2040);

        // Item generators that contain each other, one also naming an older-form generator
        // and a missing one; a bag that holds itself.
        WriteWork("ig_old.btg", "");
        krtest::BlueprintBuilder generatorA("UTG ");
        AddResRefList(generatorA, "ResRefList", "ResRefElement", {"ig_b"}, 1);
        WriteGff(generatorA, "WORKTEMP", "ig_a", 2055);
        krtest::BlueprintBuilder generatorB("UTG ");
        AddResRefList(generatorB, "ResRefList", "ResRefElement", {"ig_a", "ig_old", "ig_gone"}, 1);
        WriteGff(generatorB, "WORKTEMP", "ig_b", 2055);
        krtest::BlueprintBuilder bagHoldingItself("UTI ");
        AddResRefList(bagHoldingItself, "ItemList", "InventoryRes", {"it_bag"});
        WriteGff(bagHoldingItself, "WORKTEMP", "it_bag", 2025);

        krtest::BlueprintBuilder sound("UTS ");
        {
            CResList list;
            CResStruct element;
            sound.Gff().AddList(&list, &sound.Top(), "Sounds");
            for (const char* name : {"snd_here", "snd_gone"}) {
                sound.Gff().AddListElement(&element, &list, 0);
                sound.Gff().SetResRef(&element, CResRef(name), "Sound");
            }
        }
        WriteGff(sound, "WORKTEMP", "so_wind", 2035);
        WriteWork("snd_here.wav", "RIFF");
    }

    struct Result {
        bool collected;
        std::string found, missing;
    };
    Result Collect(const char* name, uint16_t type, bool everyReference = true, bool sorted = true) {
        TKRObjectDependencies collector;
        collector.SetReportEveryReference(everyReference);
        collector.SetSorted(sorted);
        TStringList found;
        TMissingList missing;
        Result result;
        result.collected = collector.Collect(CResRef(name), type, &missing, &found);
        collector.SetOutputLists(nullptr, nullptr);
        result.found = FoundText(found);
        result.missing = MissingText(missing);
        DeleteListItems(&missing);
        return result;
    }
};

TEST_F(ObjectDependenciesTest, SortsEveryReferenceIntoFoundOrMissingWithItsReferrer) {
    struct Case {
        const char* name;
        uint16_t type;
        bool sorted;
        bool collected;
        const char* found;
        const char* missing;
    };
    const Case cases[] = {
        // Includes are followed (game includes too), the missing one attributed to its includer;
        // the cycle inc_one -> inc_two -> inc_one ends.
        {"mod_a", 2009, true, true, "inc_one.2009 inc_two.2009 mod_a.2009 ",
         "gm_gone.2009<gm_inc.2009 nowhere.2009<inc_one.2009 "},
        // A creature: its conversation with the conversation's own scripts and sound, its
        // scripts in the creature's order, a portrait outside the portraits table as five images.
        {"cr_guard", 2027, false, true, "cr_guard.2027 dl_guard.2029 inc_one.2009 inc_two.2009 mod_a.2009 ",
         "dl_end.2009<dl_guard.2029 dl_act.2009<dl_guard.2029 dl_cond.2009<dl_guard.2029 snd_line.4<dl_guard.2029 "
         "no_death.2009<cr_guard.2027 gm_gone.2009<gm_inc.2009 nowhere.2009<inc_one.2009 gm_gone.2009<gm_inc.2009 "
         "po_customh.3<cr_guard.2027 po_customl.3<cr_guard.2027 po_customm.3<cr_guard.2027 po_customs.3<cr_guard.2027 "
         "po_customt.3<cr_guard.2027 "},
        // The door's OnFailToOpen and the store's OnStoreClosed are never checked.
        {"dr_gate", 2042, false, true, "dr_gate.2042 ", "dr_open.2009<dr_gate.2042 dr_click.2009<dr_gate.2042 "},
        {"st_shop", 2051, false, true, "st_shop.2051 ", "st_open.2009<st_shop.2051 "},
        // An older-form encounter creature counts as present; a standard portrait adds nothing.
        {"en_band", 2040, false, true, "cr_second.2027 en_band.2040 ",
         "no_death.2009<cr_second.2027 cr_none.2027<en_band.2040 "},
        // An older-form blueprint is followed as its current type, which nothing has.
        {"cr_old", 2026, false, true, "", "cr_old.2027<.65535 "},
        // A generator at the top is only checked.
        {"ig_a", 2055, false, true, "ig_a.2055 ", ""},
        // A bag holding itself finishes.
        {"it_bag", 2025, false, true, "it_bag.2025 ", ""},
        {"so_wind", 2035, false, true, "snd_here.4 so_wind.2035 ", "snd_gone.4<so_wind.2035 "},
        // A resource only in the game data is neither found nor missing.
        {"gm_door", 2042, false, true, "", ""},
        // Nothing has it: one record without a parent name.
        {"nothing", 2027, false, false, "", "nothing.2027<.2027 "},
    };
    for (const Case& c : cases) {
        const Result result = Collect(c.name, c.type, true, c.sorted);
        EXPECT_EQ(result.collected, c.collected) << c.name;
        EXPECT_EQ(result.found, c.found) << c.name;
        EXPECT_EQ(result.missing, c.missing) << c.name;
    }
}

TEST_F(ObjectDependenciesTest, GeneratorsContainingEachOtherFinishAndReportEveryReference) {
    TKRObjectDependencies collector;
    collector.SetSorted(false);
    TStringList found;
    TMissingList missing;
    collector.SetOutputLists(&found, &missing);
    collector.AddBlueprint(CExoString("ig_a"), 2055);
    collector.AddBlueprint(CExoString("ig_a"), 2055);
    EXPECT_EQ(FoundText(found), "ig_a.2055 ig_b.2055 ");
    EXPECT_EQ(MissingText(missing), "ig_gone.2055<ig_b.2055 ig_gone.2055<ig_b.2055 ");
    DeleteListItems(&missing);
}

TEST_F(ObjectDependenciesTest, ReportSettingsDecideRepeatsAndOrder) {
    // Three creatures share one missing script: three records naming each, or one.
    TKRObjectDependencies collector;
    TStringList found;
    TMissingList missing;
    found.SetSorted(false);
    collector.SetOutputLists(&found, &missing);
    collector.AddBlueprint(CExoString("cr_second"), 2027);
    collector.AddBlueprint(CExoString("cr_guard"), 2027);
    collector.AddBlueprint(CExoString("cr_second"), 2027);
    int records = 0;
    for (const TKRObjectDependencyMissing* record : missing) records += record->Name == "no_death";
    EXPECT_EQ(records, 3);
    EXPECT_EQ(found.Sorted(), false);
    DeleteListItems(&missing);

    collector.SetReportEveryReference(false);
    collector.SetOutputLists(nullptr, nullptr);
    collector.SetOutputLists(&found, &missing);
    collector.AddBlueprint(CExoString("cr_second"), 2027);
    collector.AddBlueprint(CExoString("cr_second"), 2027);
    EXPECT_EQ(MissingText(missing), "no_death.2009<cr_second.2027 ");
    DeleteListItems(&missing);

    // Sorted ignores case; unsorted keeps discovery order.
    const Result sorted = Collect("dr_gate", 2042, true, true);
    EXPECT_EQ(sorted.missing, "dr_click.2009<dr_gate.2042 dr_open.2009<dr_gate.2042 ");

    // The caller's found-list settings come back, also after a failed collection.
    TStringList callerList;
    callerList.SetDuplicates(plat::rtl::TDuplicates::dupIgnore);
    TKRObjectDependencies again;
    EXPECT_FALSE(again.Collect(CResRef("nothing"), 2009, &missing, &callerList));
    EXPECT_FALSE(callerList.Sorted());
    EXPECT_EQ(callerList.Duplicates(), plat::rtl::TDuplicates::dupIgnore);
    EXPECT_FALSE(again.Collect(CResRef(""), 2009, &missing, &callerList));
    EXPECT_FALSE(again.Collect(CResRef("mod_a"), 2009, nullptr, &callerList));
    DeleteListItems(&missing);

    std::unique_ptr<TStringList> names(MakeResourceStringList(nullptr));
    EXPECT_EQ(names->Count(), 0);
    DeleteListItems(nullptr);
}

TEST_F(ObjectDependenciesTest, ModuleScriptsAreCheckedWithoutFollowing) {
    TIFO info;
    for (int i = 0; i < kModuleEventCount; ++i) {
        const std::string label = kModuleEventScripts[i].label;
        info.EventScripts[i] = CResRef();
        if (label == "Mod_OnModLoad") info.EventScripts[i] = CResRef("mod_a");
        if (label == "Mod_OnHeartbeat") info.EventScripts[i] = CResRef("md_beat");
        if (label == "Mod_OnAcquirItem") info.EventScripts[i] = CResRef("md_acquire");
        if (label == "Mod_OnPlrChat") info.EventScripts[i] = CResRef("md_chat");  // not checked
    }
    TKRObjectDependencies collector;
    collector.SetSorted(false);
    TStringList found;
    TMissingList missing;
    collector.SetOutputLists(&found, &missing);
    collector.AddModuleScripts(CExoString("module"), info);
    EXPECT_EQ(FoundText(found), "mod_a.2009 ");  // its includes are not followed
    EXPECT_EQ(MissingText(missing), "md_acquire.2009<module.2014 md_beat.2009<module.2014 ");
    EXPECT_EQ(collector.CompileQueue().Count(), 0);
    DeleteListItems(&missing);
}

TEST_F(ObjectDependenciesTest, IncludeLinesFollowTheCommentRules) {
    struct Case {
        std::vector<std::string> lines;
        const char* followed;  // the includes recorded, in order
    };
    const Case cases[] = {
        {{"   #include \"a1\""}, "a1 "},
        {{"// #include \"a1\"", "x = 1; // #include \"a2\""}, ""},
        {{"/* start", "#include \"a1\"", "*/ #include \"a2\"", "#include \"a3\""}, "a3 "},
        {{"/* start", "end */#include \"a1\""}, "a1 "},
        {{"#include \"a1\" /* open", "#include \"a2\"", "*/", "#include \"a3\""}, "a1 a3 "},
        {{"/* one */ /* two */ #include \"a1\"", "#include \"a2\""}, "a2 "},
        {{"/* a */ x /* b */ y // /* c", "#include \"a1\""}, "a1 "},
        {{"#include \"abcdefghijklmnop\"", "#include \"abcdefghijklmnopq\"", "#include \"\""}, "abcdefghijklmnop "},
        {{"#include a1", "#include \"a1", "#include", "#includ \"a1\"", "\t#include\t\"a2\""}, "a2 "},
        {{"#include \"h\xe9llo\"", ""}, "h\xe9llo "},
    };
    for (const Case& c : cases) {
        TKRObjectDependencies collector;
        collector.SetSorted(false);
        TStringList found;
        TMissingList missing;
        collector.SetOutputLists(&found, &missing);
        collector.AddIncludes(c.lines);
        std::string followed;
        for (const TKRObjectDependencyMissing* record : missing) followed += std::string(record->Name.Text()) + " ";
        EXPECT_EQ(followed, c.followed) << c.lines.front();
        DeleteListItems(&missing);
    }
}

TEST_F(ObjectDependenciesTest, AreaFollowsItsScriptsPlacedObjectsAndOwnFiles) {
    krtest::BlueprintBuilder area("ARE ");
    area.ResRef("OnEnter", "ar_enter").ResRef("OnExit", "mod_a");
    area.Gff().SetInt(&area.Top(), 2, "Width");
    area.Gff().SetInt(&area.Top(), 2, "Height");
    WriteGff(area, "WORKTEMP", "ar_keep", 2012);
    krtest::BlueprintBuilder instances("GIT ");
    {
        CResList list;
        CResStruct element;
        instances.Gff().AddList(&list, &instances.Top(), "Door List");
        instances.Gff().AddListElement(&element, &list, 8);
        instances.Gff().SetResRef(&element, CResRef("pl_open"), "OnOpen");
        instances.Gff().AddList(&list, &instances.Top(), "Creature List");
        instances.Gff().AddListElement(&element, &list, 4);
        instances.Gff().AddListElement(&element, &list, 4);
        instances.Gff().SetResRef(&element, CResRef("pl_death"), "ScriptDeath");
    }
    WriteGff(instances, "WORKTEMP", "ar_keep", 2023);

    const Result result = Collect("ar_keep", 2012, true, false);
    EXPECT_TRUE(result.collected);
    EXPECT_EQ(result.found, "ar_keep.2023 ar_keep.2012 inc_one.2009 inc_two.2009 mod_a.2009 ");
    EXPECT_EQ(result.missing,
              "ar_enter.2009<ar_keep.2012 gm_gone.2009<gm_inc.2009 nowhere.2009<inc_one.2009 "
              "pl_death.2009<.2027[1] pl_open.2009<.2042[0] ar_keep.2046<ar_keep.2012 ");

    // Given loaded with an unset resref, as the Build passes an open area: the scripts and
    // placed objects are followed, the area's own three files are not checked.
    TArea loaded(nullptr, 0, 0, nullptr);
    ASSERT_TRUE(loaded.ReadGFF("ar_keep", false));
    TGITFile placed(nullptr, nullptr);
    placed.Load(CExoString("ar_keep"));
    TKRObjectDependencies collector;
    collector.SetSorted(false);
    TStringList found;
    TMissingList missing;
    collector.SetOutputLists(&found, &missing);
    collector.AddArea(CResRef(), &loaded, &placed);
    EXPECT_EQ(FoundText(found), "inc_one.2009 inc_two.2009 mod_a.2009 ");
    EXPECT_EQ(MissingText(missing),
              "ar_enter.2009<ar_keep.2012 gm_gone.2009<gm_inc.2009 nowhere.2009<inc_one.2009 "
              "pl_death.2009<.2027[1] pl_open.2009<.2042[0] ");
    DeleteListItems(&missing);
}

TEST_F(ObjectDependenciesTest, PlotsFollowTheirResourcesBlueprintsAndScriptHeaders) {
    // A module plot names its resources; each goes through the dispatch by its type.
    TPlotSummary modulePlot;
    modulePlot.AddResource(CExoString("dr_gate"), 2042);
    modulePlot.AddResource(CExoString("pt_gone"), 2025);
    ASSERT_TRUE(TPlotFile().WritePTM(&modulePlot, CResRef("pt_quest")));
    Rescan();
    Result result = Collect("pt_quest", 2065, true, false);
    EXPECT_EQ(result.found, "dr_gate.2042 pt_quest.2065 ");
    EXPECT_EQ(result.missing, "dr_open.2009<dr_gate.2042 dr_click.2009<dr_gate.2042 pt_gone.2025<pt_quest.2065 ");

    // A plot template: its embedded cast blueprint, its prop's inventory and the custom
    // script headers of its steps.
    krtest::PlotBuilder builder;
    TKRCreatureTemplate* giver = krtest::NewCreature("pt_giver", "PT_GIVER");
    giver->Conversation = CResRef("pt_talk");
    TPlotCastMember* member = builder.Cast(1, giver);
    TKRItemTemplate* prop = krtest::NewItem("pt_prop", "PT_PROP");
    krtest::PutInventoryEntry(*prop, "it_bag");
    builder.Prop(prop);
    TPlotNode* node = builder.Node(member);
    node->Conversation.ScriptCHGreet = CExoString("#include \"pt_inc\"\r\n// #include \"pt_hidden\"\r\n");
    ASSERT_TRUE(TPlotFile().WritePTT(&builder.Plot(), CResRef("pt_tmpl")));
    Rescan();
    result = Collect("pt_tmpl", 2066, true, false);
    EXPECT_EQ(result.found, "it_bag.2025 pt_tmpl.2066 ");
    EXPECT_EQ(result.missing, "pt_talk.2029<pt_tmpl.2066 pt_inc.2009<pt_tmpl.2066 ");
}

}  // namespace
