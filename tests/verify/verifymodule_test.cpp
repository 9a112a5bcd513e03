// The Build dialog offscreen over a fixture module with known defects and the real compiler:
// the effective options, the result lines with their records in order, Cancel at several
// points, the recalculation written back, the spell walk with a test spelling function, the
// settings, the form's panels, the navigation from each kind of line and the export.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "verify/verifymodule.h"
#include "exobase/exolocstring.h"
#include "exobase/resgff.h"
#include "module/ifo.h"
#include "objects/gitfile.h"
#include "plat/rtl/inifiles.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/testkit/modalscript.h"
#include "recordinghost.h"
#include "services/dlgprogress.h"
#include "services/krtoptions.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "services/toolsetglobals.h"
#include "support/dependencyfixture.h"
#include "support/dlgfixture.h"
#include "support/scriptworkspace.h"
#include "support/verifylines.h"

namespace {

namespace fs = std::filesystem;
using plat::rtl::TStringList;
using plat::rtl::ToAnsi;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Builds a localized string from an own text, a StrRef or both. A null text adds no string, which
// leaves the StrRef alone; without a second argument the StrRef stays at kNoStrRef.
CExoLocString Text(const char* text, uint32_t strRef = CExoLocString::kNoStrRef) {
    CExoLocString value;
    value.StrRef = strRef;
    if (text) value.AddString(0, CExoString(text), 0);
    return value;
}

// Reads in binary mode so that carriage returns and exact bytes survive for the comparisons. A
// file that cannot be opened reads as an empty string, so two missing files would compare equal.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The spelling test of these tests: a text fails when it holds "teh".
std::vector<std::string> FailTeh(const CExoString& text) {
    // The search is case-sensitive and reports the word once however often it occurs, so a failing
    // line ends in a single "teh".
    if (std::string(text.Text()).find("teh") == std::string::npos) return {};
    return {"teh"};
}

// Builds one small module with a defect for each pass: a heartbeat script and a conversation that
// no file provides, a script that does not compile, and a conversation, a creature and a script
// that nothing names. Tests change info, options or files first, then run a Build through the
// dialog and read its lines, the posted texts and the calls recorded by host.
class VerifyModuleTest : public krtest::DependencyModuleTest {
protected:
    void SetUp() override {
        DependencyModuleTest::SetUp();
        if (HasFatalFailure()) return;
        // The templates are short markers, so an expected line shows which message built it and in
        // what order the arguments went in. For example "P %s|%s|%d|%s|%s" becomes "P First
        // Hall|Creature|0|dl_gone|dlg".
        OpenTalkTable({{67104, "R %s|%s|%s|%s|%s"}, {67106, "P %s|%s|%d|%s|%s"}, {62334, "C %s.%s"},
                       {61837, "UC %s"}, {61828, "UCR %s"}, {61838, "US %s"}, {61831, "UIT %s"},
                       {67112, "Nothing found"}, {67113, "Building"}, {67114, "Done building"},
                       {40049, "Cancelled"}, {67115, "No areas"}, {67116, "No entry area"}, {7241, "Creature"},
                       {7991, "Open that area?"}, {58260, "Build Module"}, {58000, "Warning"},
                       {113113, "Cannot write %s"}, {90001, "teh talk table"}});
        g_pTlkTable = tlk.get();
        ToolsetGlobals.MessageQueue = &queue;
        // Attaches posted to the queue, so a test can check the order of the messages as well as
        // the lines in the result list.
        queue.AddStringList(&posted);
        // A test that needs the spelling pass sets this to true before it creates its dialog,
        // because the spelling panel is shown or hidden according to it.
        options.SpellCheckAvailable = false;
        KRTOptions = &options;

        WriteGame("krscript.kss", scripttest::kTestSpecification);
        // Scripts: one named only by the chat event, one nothing names, a condition script of
        // a conversation, an include named by the area, one that fails, the area's enter script.
        WriteWork("sc_chat.kss", "void main() { Speak(GREETING); }\n");
        WriteWork("sc_unused.kss", "void main() {}\n");
        WriteWork("sc_cond.kss", "int StartingConditional() { return Roll() > 3; }\n");
        WriteWork("sc_inc.kss", "void helper() {}\n");
        WriteWork("sc_bad.kss", "void main() { nothing here }\n");
        WriteWork("sc_enter.kss", "void main() {}\n");

        krtest::DlgLayout used;
        used.entries.push_back(krtest::DlgLine());
        // The condition script hangs on the starting link, so it counts as used only through a
        // chain: the placed creatures name cr_used, cr_used names dl_used, and dl_used names
        // sc_cond.
        used.starting.push_back(krtest::Child(0, "sc_cond"));
        ASSERT_TRUE(krtest::WriteDlgFixture(used, temp.PathOf("work/dl_used.dlg")));
        ASSERT_TRUE(krtest::WriteDlgFixture(krtest::DlgLayout(), temp.PathOf("work/dl_unused.dlg")));

        krtest::BlueprintBuilder guard("UTC ");
        // This blueprint keeps dl_used and sc_bad off the unused lists. The script sc_bad is
        // therefore reported for its compile error and for nothing else.
        guard.ResRef("Conversation", "dl_used").ResRef("ScriptDeath", "sc_bad").ResRef("TemplateResRef", "cr_used");
        WriteGff(guard, "WORKTEMP", "cr_used", 2027);
        krtest::BlueprintBuilder spare("UTC ");
        spare.ResRef("TemplateResRef", "cr_unused");
        WriteGff(spare, "WORKTEMP", "cr_unused", 2027);

        krtest::BlueprintBuilder area("ARE ");
        // Naming sc_inc as an exit script keeps it off the unused list. It has no entry point, yet
        // the expected lines hold no compile error for it.
        area.ResRef("ResRef", "ar_one").ResRef("OnEnter", "sc_enter").ResRef("OnExit", "sc_inc");
        area.LocString("Name", Text("First Hall"));
        area.Gff().SetInt(&area.Top(), 2, "Width");
        area.Gff().SetInt(&area.Top(), 2, "Height");
        WriteGff(area, "WORKTEMP", "ar_one", 2012);
        krtest::BlueprintBuilder instances("GIT ");
        {
            CResList list;
            CResStruct element;
            instances.Gff().AddList(&list, &instances.Top(), "Creature List");
            // Two creatures with the same missing conversation give two lines, told apart by their
            // positions 0 and 1 in the list. Both name cr_used as their template, which keeps that
            // blueprint off the unused list.
            for (int i = 0; i < 2; ++i) {
                instances.Gff().AddListElement(&element, &list, 4);
                instances.Gff().SetResRef(&element, CResRef("cr_used"), "TemplateResRef");
                instances.Gff().SetResRef(&element, CResRef("dl_gone"), "Conversation");
            }
        }
        WriteGff(instances, "WORKTEMP", "ar_one", 2023);

        krtest::ModuleInfoFields fields;
        fields.areas = {"ar_one"};
        fields.entryArea = "ar_one";
        WriteModuleInfo("work/module.ifo", fields);
        Rescan();
        info.SetResRef(CResRef("module"));
        ASSERT_EQ(info.ReadGFF(), 1);
        // The events are set after ReadGFF and just in memory, so the file module.ifo does not
        // name these scripts. The dialog works on this object and sees them: sc_gone gives the "R"
        // line, while sc_chat exists and has to stay off the unused list.
        info.EventScripts[kModuleEventCount - 1] = CResRef("sc_chat");  // Mod_OnPlrChat
        info.EventScripts[0] = CResRef("sc_gone");                     // Mod_OnHeartbeat
    }
    // The globals point at members of this fixture and at its talk table. They are cleared before
    // the base class tears down, so nothing reaches those objects through them afterwards.
    void TearDown() override {
        ToolsetGlobals.MessageQueue = nullptr;
        KRTOptions = nullptr;
        g_pTlkTable = nullptr;
        DependencyModuleTest::TearDown();
    }

    // The dialog keeps the address of info, so a change a test makes to the module after this call
    // counts in the next Build. With useSettings false the boxes start from the built-in defaults
    // instead of the settings file.
    std::unique_ptr<TdlgVerifyModule> NewDialog(bool useSettings = false) {
        return std::make_unique<TdlgVerifyModule>(nullptr, useSettings, &info);
    }
    // Advanced is left as it is because it changes what the other boxes mean: while it is off, a
    // main box brings its sub-options whatever the sub-boxes show. A test that wants single
    // sub-options ticks it separately.
    static void SetAll(TdlgVerifyModule& dialog, bool on) {
        for (int i = 0; i < kVerifyBoxCount; ++i)
            if (i != kBoxAdvanced) dialog.Box(static_cast<VerifyBox>(i))->SetChecked(on);
    }
    // Returns an empty string when nothing was posted, so a comparison fails cleanly instead of
    // reading index -1.
    std::string LastPosted() const { return posted.Count() ? ToAnsi(posted[posted.Count() - 1]) : std::string(); }

    TIFO info;
    TKRTOptions options;
    TMessageQueue queue;
    TStringList posted;
    krtest::RecordingBuildHost host;
};

// Checks the step from box states to effective options without a dialog. Each case lists the
// ticked boxes and the seven options that should result, one or more for each main box.
TEST(VerifyOptions, FollowMainBoxesAdvancedAndTheTwoExceptions) {
    struct Case {
        const char* what;
        std::vector<VerifyBox> on;  // every other box off
        bool unusedScripts, missingDoors, creatureRating, encounters, itemCost, palettes, spellDoorsInAreas;
    };
    const Case cases[] = {
        // Advanced off: a checked main box brings every sub-option, whatever the sub-boxes show.
        {"main boxes only", {kBoxUnused, kBoxMissing, kBoxCompile, kBoxSpellCheck}, true, true, true, true, true, true, true},
        {"sub-boxes without their main box", {kBoxUnusedScripts, kBoxMissingDoors, kBoxCompileCreatureCR,
                                              kBoxCompileEncounter, kBoxSpellCheckAreas, kBoxSpellCheckDoors},
         false, false, false, false, false, false, false},
        // Advanced on: the sub-boxes count.
        {"advanced, sub-boxes off", {kBoxAdvanced, kBoxUnused, kBoxMissing, kBoxCompile, kBoxSpellCheck},
         false, false, false, false, false, false, false},
        {"advanced, rating only", {kBoxAdvanced, kBoxCompile, kBoxCompileCreatureCR}, false, false, true, false, true, false, false},
        // Encounters bring creature ratings, and either brings item costs.
        {"advanced, encounters only", {kBoxAdvanced, kBoxCompile, kBoxCompileEncounter}, false, false, true, true, true, false, false},
        {"advanced, encounters without the main box", {kBoxAdvanced, kBoxCompileEncounter}, false, false, false, false, false, false, false},
        {"advanced, doors in areas", {kBoxAdvanced, kBoxSpellCheck, kBoxSpellCheckAreas, kBoxSpellCheckDoors, kBoxMissing,
                                      kBoxMissingDoors, kBoxUnused, kBoxUnusedScripts},
         true, true, false, false, false, false, true},
        {"advanced, doors without areas", {kBoxAdvanced, kBoxSpellCheck, kBoxSpellCheckDoors}, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The braces clear the states, so a box that a case does not name is off.
        VerifyBoxStates boxes{};
        for (VerifyBox box : c.on) boxes[box] = true;
        const VerifyOptions o = EffectiveVerifyOptions(boxes);
        EXPECT_EQ(o.unusedScripts, c.unusedScripts) << c.what;
        // Index 1 is the door kind, here and in SpellKindInAreas below. A change in the order of
        // the kinds has to be followed in both places.
        EXPECT_EQ(o.missingKinds[1], c.missingDoors) << c.what;
        EXPECT_EQ(o.creatureRating, c.creatureRating) << c.what;
        EXPECT_EQ(o.encounters, c.encounters) << c.what;
        EXPECT_EQ(o.itemCost, c.itemCost) << c.what;
        EXPECT_EQ(o.palettes, c.palettes) << c.what;
        // A kind is spell-checked in areas when both the Areas box and the box of the kind count:
        // with Advanced on, Doors together with Areas gives true, Doors alone gives false.
        EXPECT_EQ(o.SpellKindInAreas(1), c.spellDoorsInAreas) << c.what;
    }
    // The built-in defaults: missing and compile on, unused and spell check off.
    const VerifyOptions defaults = EffectiveVerifyOptions(DefaultVerifyBoxStates());
    EXPECT_FALSE(defaults.unused);
    EXPECT_TRUE(defaults.missingAreas);
    EXPECT_TRUE(defaults.compileScripts);
    EXPECT_FALSE(defaults.spellCheck);
}

TEST_F(VerifyModuleTest, ReportsEveryDefectWithItsRecordInOrder) {
    auto dialog = NewDialog();
    SetAll(*dialog, true);
    // SetAll ticked this box too. The spelling pass has its own test and is left out here, so that
    // the seven lines below are the complete result.
    dialog->xbSpellCheck->SetChecked(false);
    dialog->actVerifyExecute(nullptr);
    // The braces hold the record behind a line: a leading number, a name, a resource type and an
    // index. The index is -1 unless the line is about a placed object; "{1 ar_one 2027 1}" is the
    // second creature in the list of ar_one. The leading number is 0 on the unused lines, 1 on the
    // missing ones and 2 on the compile error.
    const std::vector<std::string> expected = {
        "R |module|ifo|sc_gone|kss {1 module 2014 -1}",
        "C sc_bad.kss sc_bad.kss(1): {2 sc_bad 2009 -1}",
        "P First Hall|Creature|0|dl_gone|dlg {1 ar_one 2027 0}",
        "P First Hall|Creature|1|dl_gone|dlg {1 ar_one 2027 1}",
        "UC dl_unused {0 dl_unused 2029 -1}",
        "UCR cr_unused {0 cr_unused 2027 -1}",
        // The chat event keeps its script off the list; the include named by the area too.
        "US sc_unused {0 sc_unused 2009 -1}",
    };
    EXPECT_EQ(krtest::VerifyLines(*dialog), expected);
    EXPECT_FALSE(dialog->ResultFlag());
    // The lists of candidates for the unused check are held during a Build and have to be gone
    // once it ends.
    EXPECT_FALSE(dialog->HoldsCandidateLists());
    // Every line also went to the message queue, between the opening and closing texts.
    ASSERT_GE(posted.Count(), 9);
    // Nine texts are the least to expect: the opening, seven result lines and the closing. The
    // posted lines carry no record, so the braces are absent here.
    EXPECT_EQ(ToAnsi(posted[0]), "Building");
    EXPECT_EQ(ToAnsi(posted[1]), "R |module|ifo|sc_gone|kss");
    EXPECT_EQ(LastPosted(), "Done building");
    EXPECT_EQ(dialog->Progress(), nullptr);

    // A second Build repeats nothing.
    dialog->actVerifyExecute(nullptr);
    EXPECT_EQ(krtest::VerifyLines(*dialog), expected);

    // The module state comes first.
    info.EntryArea = CResRef();
    // With the boxes off, the checks of the module's own state still run, which leaves their line
    // as the complete result.
    SetAll(*dialog, false);
    dialog->actVerifyExecute(nullptr);
    EXPECT_EQ(krtest::VerifyLines(*dialog), std::vector<std::string>{"No entry area {1 Module 2014 -1}"});
    info.Areas.clear();
    dialog->actVerifyExecute(nullptr);
    // The entry area is still unset from the step before, yet the empty area list is the one thing
    // reported.
    EXPECT_EQ(krtest::VerifyLines(*dialog), std::vector<std::string>{"No areas {1 Module 2014 -1}"});
    EXPECT_FALSE(dialog->ResultFlag());
}

// The fixture's module has an area and an entry area, so with the boxes off no check has anything
// to say. The empty braces mean that the line has no record, and a double click then has no place
// to go. ResultFlag is true in this case and false once a defect is listed.
TEST_F(VerifyModuleTest, NothingFoundIsOneLineWithoutRecordAndDoubleClickingItDoesNothing) {
    auto dialog = NewDialog();
    SetAll(*dialog, false);
    dialog->actVerifyExecute(nullptr);
    EXPECT_EQ(krtest::VerifyLines(*dialog), std::vector<std::string>{"Nothing found {}"});
    EXPECT_TRUE(dialog->ResultFlag());
    // A Build makes host calls of its own, such as the question about the open area, so they are
    // dropped before the double click is judged.
    host.calls.clear();
    dialog->lbResults->SetItemIndex(0);
    dialog->lbResultsDblClick(nullptr);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(VerifyModuleTest, CancelStopsThePassesButTheClosingStepsRun) {
    const std::string before = fs::current_path().string();
    // Each point gets a new dialog and a complete Build that is cancelled in that stage. The seen
    // flag proves that the stage was reached, because a Build that skipped it would otherwise
    // finish without testing anything.
    for (const char* point : {"unused", "missing", "compile", "areas"}) {
        auto dialog = NewDialog();
        SetAll(*dialog, true);
        dialog->xbSpellCheck->SetChecked(false);
        bool seen = false;
        dialog->OnPump = [&](TdlgVerifyModule& d) {
            // The areas stage begins before an area is chosen. Waiting for a non-empty resref
            // places the cancel in the middle of an area instead of ahead of the first one.
            if (std::string(d.Stage()) == point && (std::string(point) != "areas" || !d.CurrentAreaResRef().IsEmpty())) {
                d.Progress()->Cancelled = true;
                seen = true;
            }
        };
        posted.Clear();
        dialog->actVerifyExecute(nullptr);
        EXPECT_TRUE(seen) << point;
        EXPECT_TRUE(dialog->WasCancelled()) << point;
        // Records that begin with 0 belong to the unused lines. A cancelled Build has not seen
        // every reference, so listing a resource as unused could be wrong, and none may appear at
        // any of the four points.
        for (const std::string& line : krtest::VerifyLines(*dialog)) EXPECT_EQ(line.find("{0 "), std::string::npos) << point << line;
        EXPECT_EQ(LastPosted(), "Cancelled") << point;
        EXPECT_FALSE(dialog->HoldsCandidateLists()) << point;
        // Compiling works with the current directory, so it has to be restored even when the Build
        // stops halfway.
        EXPECT_EQ(fs::current_path().string(), before) << point;
    }
}

TEST_F(VerifyModuleTest, RecalculationWritesBackAndMarksTheModuleOnlyAsSpecified) {
    // This file has the extension of a creature blueprint but cannot be read as one. The
    // recalculation has to pass over it and leave its bytes alone, which is checked after the
    // Build.
    WriteWork("cr_broken.utc", "not a blueprint");
    // A placed encounter that still lists a creature whose blueprint is gone: the
    // recalculation drops it and the area is written back.
    krtest::BlueprintBuilder stale("GIT ");
    {
        CResList encounters, creatures;
        CResStruct encounter, creature;
        stale.Gff().AddList(&encounters, &stale.Top(), "Encounter List");
        stale.Gff().AddListElement(&encounter, &encounters, 7);
        stale.Gff().AddList(&creatures, &encounter, "CreatureList");
        stale.Gff().AddListElement(&creature, &creatures, 0);
        stale.Gff().SetResRef(&creature, CResRef("cr_gone"), "ResRef");
    }
    // This replaces the fixture's instance file, so for this test ar_one holds one encounter and
    // no creatures.
    WriteGff(stale, "WORKTEMP", "ar_one", 2023);
    // An encounter blueprint that lists the same creature: it is written back without it. The
    // creatures' ratings do not move here (no rule tables), so their files stay as they are.
    krtest::BlueprintBuilder band("UTE ");
    {
        CResList creatures;
        CResStruct creature;
        band.ResRef("TemplateResRef", "en_band");
        band.Gff().AddList(&creatures, &band.Top(), "CreatureList");
        band.Gff().AddListElement(&creature, &creatures, 0);
        band.Gff().SetResRef(&creature, CResRef("cr_gone"), "ResRef");
    }
    WriteGff(band, "WORKTEMP", "en_band", 2040);
    Rescan();
    // The three files are read before the Build so that a rewrite shows as a change of bytes: the
    // encounter blueprint and the area should differ afterwards, the creature blueprint should
    // not.
    const std::string bandBefore = ReadFile(temp.HostPathOf("work/en_band.ute"));
    const std::string guardBefore = ReadFile(temp.HostPathOf("work/cr_unused.utc"));
    const std::string areaBefore = ReadFile(temp.HostPathOf("work/ar_one.git"));
    auto dialog = NewDialog();
    SetAll(*dialog, false);
    dialog->xbCompile->SetChecked(true);
    // With Advanced on, the Compile box no longer brings its other parts. Scripts and palettes
    // stay out of this Build, which is why no palette reload may be recorded.
    dialog->xbAdvanced->SetChecked(true);
    dialog->Box(kBoxCompileEncounter)->SetChecked(true);  // ratings come with encounters
    dialog->actVerifyExecute(nullptr);
    EXPECT_NE(ReadFile(temp.HostPathOf("work/en_band.ute")), bandBefore);
    EXPECT_EQ(ReadFile(temp.HostPathOf("work/cr_unused.utc")), guardBefore);
    EXPECT_NE(ReadFile(temp.HostPathOf("work/ar_one.git")), areaBefore);
    EXPECT_EQ(ReadFile(temp.HostPathOf("work/cr_broken.utc")), "not a blueprint");
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "modified"), host.calls.end());
    EXPECT_EQ(std::find(host.calls.begin(), host.calls.end(), "reload palettes"), host.calls.end());

    // The same Build again finds every value as it left it: nothing is rewritten, nothing marked.
    const std::string areaAfter = ReadFile(temp.HostPathOf("work/ar_one.git"));
    host.calls.clear();
    // The first Build already dropped cr_gone from both lists, so the second has nothing left to
    // change. This guards against writing files back, and marking the module as changed, just
    // because a recalculation ran.
    dialog->actVerifyExecute(nullptr);
    EXPECT_EQ(ReadFile(temp.HostPathOf("work/ar_one.git")), areaAfter);
    EXPECT_EQ(std::find(host.calls.begin(), host.calls.end(), "modified"), host.calls.end());

    // Without scripts, blueprints and placed objects of the recalculated kinds nothing is marked.
    for (const char* file : {"sc_chat.kss", "sc_unused.kss", "sc_cond.kss", "sc_inc.kss", "sc_bad.kss",
                             "sc_enter.kss", "cr_used.utc", "cr_unused.utc", "cr_broken.utc", "ar_one.git",
                             "en_band.ute"})
        fs::remove(temp.HostPathOf(std::string("work/") + file));
    Rescan();
    host.calls.clear();
    // The encounter box is still ticked from before, so this Build also runs the recalculation,
    // over a folder that has none of its files left.
    dialog->Box(kBoxCompileScripts)->SetChecked(true);
    dialog->Box(kBoxCompilePalettes)->SetChecked(true);
    dialog->actVerifyExecute(nullptr);
    EXPECT_EQ(std::find(host.calls.begin(), host.calls.end(), "modified"), host.calls.end());
    // Saving the palettes does not count as a change to the module: it is recorded here although
    // "modified" is not.
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "save palettes"), host.calls.end());
}

TEST_F(VerifyModuleTest, SpellWalkSkipsNamesTalkTableTextsAndVariablesAndDescendsIntoStructs) {
    struct Case {
        // A case fills a blueprint through fill and says in passes whether CheckGffTexts should
        // return true, meaning that the spelling test objected to none of the texts it was given.
        const char* what;
        std::function<void(krtest::BlueprintBuilder&)> fill;
        bool passes;
    };
    const Case cases[] = {
        {"a plain text", [](auto& b) { b.LocString("Description", Text("teh cat")); }, false},
        {"a clean text", [](auto& b) { b.LocString("Description", Text("the cat")); }, true},
        {"names", [](auto& b) { b.LocString("LocName", Text("teh")).LocString("FirstName", Text("teh")); }, true},
        {"the talk-table text", [](auto& b) { b.LocString("Description", Text("teh talk table", 90001)); }, true},
        {"a StrRef alone", [](auto& b) { b.LocString("Description", Text(nullptr, 90001)); }, true},
        {"own text beside a StrRef", [](auto& b) { b.LocString("Description", Text("teh own", 90001)); }, false},
        {"variables",
         [](auto& b) {
             CResList list;
             CResStruct element;
             // The text sits in an ordinary localized field, so the walk would report it anywhere
             // else. The list name VarTable is what keeps it out.
             b.Gff().AddList(&list, &b.Top(), "VarTable");
             b.Gff().AddListElement(&element, &list, 0);
             b.Gff().SetLocString(&element, Text("teh"), "Value");
         },
         true},
        {"a list inside a struct",
         [](auto& b) {
             CResStruct inner, element;
             CResList list;
             b.Gff().AddStruct(&inner, &b.Top(), "Inner", 1);
             b.Gff().AddList(&list, &inner, "Entries");
             b.Gff().AddListElement(&element, &list, 0);
             // Adding a second element leaves the handle on it, so the text goes into the second
             // entry. The walk has to enter the struct, then the list, and go on past an empty
             // first element to find it.
             b.Gff().AddListElement(&element, &list, 0);
             b.Gff().SetLocString(&element, Text("teh"), "Text");
         },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        krtest::BlueprintBuilder builder("UTC ");
        c.fill(builder);
        // The cases are written as sp_case0 to sp_case7, so no case can load the blueprint of
        // another.
        const std::string name = "sp_case" + std::to_string(n++);
        WriteGff(builder, "WORKTEMP", name, 2027);
        CResGFF gff(2027, "UTC ", CResRef(name.c_str()));
        CResStruct top;
        ASSERT_TRUE(gff.IsLoaded() && gff.GetTopLevelStruct(&top)) << c.what;
        EXPECT_EQ(CheckGffTexts(gff, &top, FailTeh), c.passes) << c.what;
        // NoMisspeltWords reports nothing, so even the cases that fail with FailTeh pass. The
        // result depends on the spelling function and not on the shape of the file.
        EXPECT_TRUE(CheckGffTexts(gff, &top, NoMisspeltWords)) << c.what;
        // Some of these files contain "teh" and would add lines of their own to the Build further
        // down, so each is removed once it has been checked.
        fs::remove(temp.HostPathOf("work/" + name + ".utc"));
    }
    Rescan();

    // Hostile files: a struct that names itself, as a field and twice in a list, and a struct that
    // claims billions of fields in a file of 224 bytes. The walk ends on each.
    for (const char* hostile : {"struct_names_itself.utc", "field_count_in_the_billions.utc"}) {
        SCOPED_TRACE(hostile);
        std::ifstream in(std::string(KR_SOURCE_DIR) + "/fuzz/regressions/spellwalk/" + hostile, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // A stream that could not be opened gives an empty string. Without this check a missing
        // sample would surface later as a load failure with a misleading cause.
        ASSERT_FALSE(bytes.str().empty());
        WriteWork("sp_loop.utc", bytes.str());
        Rescan();
        CResGFF gff(2027, "UTC ", CResRef("sp_loop"));
        CResStruct top;
        // The file has to load for the case to mean anything: it is the walk that must come to an
        // end here, not the loader that refuses the file.
        ASSERT_TRUE(gff.IsLoaded() && gff.GetTopLevelStruct(&top));
        EXPECT_TRUE(CheckGffTexts(gff, &top, FailTeh));
        fs::remove(temp.HostPathOf("work/sp_loop.utc"));
        Rescan();
    }

    // The pass: a failing blueprint file and a failing placed creature, each in its own line
    // format; files without or with an unknown extension are skipped.
    krtest::BlueprintBuilder wordy("UTC ");
    wordy.LocString("Description", Text("teh end"));
    WriteGff(wordy, "WORKTEMP", "cr_wordy", 2027);
    WriteWork("notes", "teh");
    WriteWork("notes.xyz", "teh");
    krtest::BlueprintBuilder instances("GIT ");
    {
        CResList list;
        CResStruct element;
        instances.Gff().AddList(&list, &instances.Top(), "Creature List");
        // The first creature gets no text, so the two failing ones stand at positions 1 and 2. The
        // numbers in "Creature #1" and in the record are thus shown to be the zero-based place in
        // the list, and not a count of the failures.
        instances.Gff().AddListElement(&element, &list, 4);
        instances.Gff().AddListElement(&element, &list, 4);
        instances.Gff().SetLocString(&element, Text("teh guard"), "Description");
        instances.Gff().AddListElement(&element, &list, 4);
        instances.Gff().SetLocString(&element, Text("teh third"), "Description");
    }
    WriteGff(instances, "WORKTEMP", "ar_one", 2023);
    // Set before the dialog is created, which then shows its spelling panel.
    options.SpellCheckAvailable = true;
    auto dialog = NewDialog();
    EXPECT_TRUE(dialog->pSpellCheck->Visible());
    // Replaces the spelling function of the dialog, so the result does not depend on a dictionary
    // on the machine.
    dialog->SpellingTest = FailTeh;
    SetAll(*dialog, false);
    dialog->xbSpellCheck->SetChecked(true);
    dialog->actVerifyExecute(nullptr);
    EXPECT_EQ(krtest::VerifyLines(*dialog), (std::vector<std::string>{
                                  "cr_wordy.utc - Spelling Errors: teh {2 cr_wordy 2027 -1}",
                                  "Area 'First Hall': Creature #1 - Spelling Errors: teh {2 ar_one 2027 1}",
                                  "Area 'First Hall': Creature #2 - Spelling Errors: teh {2 ar_one 2027 2}",
                              }));
    // The question about the open area comes before the other host calls, so unsaved changes can
    // be saved before the Build reads the files.
    EXPECT_EQ(host.calls.front(), "ask save area");

    // The jump from a placed object's line shows the failing text: the dialog opens on its field.
    TGITFile placed(nullptr, nullptr);
    placed.Load(CExoString("ar_one"));
    ASSERT_EQ(placed.CreatureList.size(), 3u);
    // The host names an object by its pointer, so the object has to come from the same loaded file
    // that is handed out for ar_one in the next line.
    host.objectNames[placed.CreatureList[1].get()] = "creature 1";
    host.areaFiles["ar_one"] = &placed;
    host.calls.clear();
    dialog->lbResults->SetItemIndex(1);
    dialog->lbResultsDblClick(nullptr);
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.back(), "properties of creature 1 at Description");
    // The loaded file is local to this test while host belongs to the fixture, so the entry is
    // taken out before the pointer can go stale.
    host.areaFiles.erase("ar_one");

    // Cancel to the open area's save question: nothing starts, nothing is posted.
    host.answerSaveArea = BuildAreaChoice::kStop;
    posted.Clear();
    dialog->actVerifyExecute(nullptr);
    EXPECT_EQ(posted.Count(), 0);
    // The three lines of the earlier Build are still there: the list is not cleared before the
    // question has been answered.
    EXPECT_EQ(krtest::VerifyLines(*dialog).size(), 3u);
}

TEST_F(VerifyModuleTest, SettingsRoundTripAndAreWrittenOnlyWithTheSettingsFlag) {
    const std::string path = SettingsFilePath().Text();
    for (bool available : {false, true}) {
        {
            plat::rtl::TIniFile ini(path);
            // Writing the opposite of every default makes sure that a box showing the stored value
            // got it from the file and not from the built-in defaults.
            for (const VerifyBoxInfo& box : kVerifyBoxes) ini.WriteBool(kVerifySettingsSection, box.key, !box.defaultState);
            ini.WriteInteger(kVerifySettingsSection, kVerifyHeightKey, 600);
        }
        options.SpellCheckAvailable = available;
        auto dialog = NewDialog(true);
        for (int i = 0; i < kVerifyBoxCount; ++i) {
            // Spell Check is stored as true in both rounds. It comes up ticked just when spell
            // checking is available, so a stored setting cannot switch on a pass that cannot run.
            const bool expected = i == kBoxSpellCheck ? available : !kVerifyBoxes[i].defaultState;
            EXPECT_EQ(dialog->Box(static_cast<VerifyBox>(i))->Checked(), expected) << kVerifyBoxes[i].key;
        }
        EXPECT_EQ(dialog->ClientHeight(), 600);
        // Read Advanced opens the option group at once.
        EXPECT_EQ(dialog->gbFilter->Height(), 300);
        EXPECT_EQ(dialog->pSpellCheck->Visible(), available);
        dialog->Box(kBoxMissingDoors)->SetChecked(true);
    }
    // Closed without a Build, every key was written back.
    plat::rtl::TIniFile ini(path);
    // The reads fall back to false, so a true result proves that the key is in the file. These
    // values come from the last round, in which spell checking was available.
    EXPECT_TRUE(ini.ReadBool(kVerifySettingsSection, "Build Missing Doors", false));
    EXPECT_TRUE(ini.ReadBool(kVerifySettingsSection, "Spell Check", false));
    EXPECT_TRUE(ini.ReadBool(kVerifySettingsSection, "Build Unused", false));
    EXPECT_EQ(ini.ReadInteger(kVerifySettingsSection, kVerifyHeightKey, 0), 600);

    // A silent run without the flag keeps the built-in defaults and writes nothing.
    fs::remove(path);
    {
        auto dialog = NewDialog(false);
        EXPECT_EQ(dialog->BoxStates(), DefaultVerifyBoxStates());
        dialog->Run(true);
        // A Build started by Run in silent mode has to leave the button usable again.
        EXPECT_TRUE(dialog->bVerify->Enabled());
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(VerifyModuleTest, FormSwitchesSubBoxesAndTheAdvancedPanel) {
    auto dialog = NewDialog();
    EXPECT_FALSE(dialog->pSpellCheck->Visible());
    EXPECT_EQ(dialog->Width(), 424);
    EXPECT_EQ(dialog->ClientHeight(), 559);
    // Clearing a main box greys out its sub-boxes, and for the missing check also the label above
    // them; ticking it makes them available again.
    dialog->xbUnused->SetChecked(false);
    EXPECT_FALSE(dialog->Box(kBoxUnusedScripts)->Enabled());
    dialog->xbUnused->SetChecked(true);
    EXPECT_TRUE(dialog->Box(kBoxUnusedScripts)->Enabled());
    dialog->xbMissing->SetChecked(false);
    EXPECT_FALSE(dialog->lMissingBlueprints->Enabled());
    EXPECT_FALSE(dialog->Box(kBoxMissingWaypoints)->Enabled());

    const int height = dialog->ClientHeight();
    dialog->xbAdvanced->SetChecked(true);
    EXPECT_EQ(dialog->gbFilter->Height(), 300);
    EXPECT_EQ(dialog->ClientHeight(), height);  // would reach 550 or more
    dialog->xbAdvanced->SetChecked(false);
    EXPECT_EQ(dialog->gbFilter->Height(), 45);
    EXPECT_EQ(dialog->ClientHeight(), height);  // gives back nothing it did not take
    dialog->SetClientHeight(250);
    dialog->xbAdvanced->SetChecked(true);
    // Opening the group adds 300 - 45 = 255, so 250 grows to 505 and the form shrinks by the same
    // amount on closing. From 559 the sum would be 814, past the limit of 550, and the form kept
    // its height in the step above.
    EXPECT_EQ(dialog->ClientHeight(), 505);
    dialog->xbAdvanced->SetChecked(false);
    EXPECT_EQ(dialog->ClientHeight(), 250);
}

// Advanced ticked, unticked and ticked again, from any height: the option group and the Advanced
// box stay wholly above the buttons, the results keep room for their rows.
TEST_F(VerifyModuleTest, AdvancedOnAndOffAgainLeavesEveryBoxAboveTheButtons) {
    // Adding 255 to 559, 600 or 400 reaches 550 or more, while 250 gives 505, so the starting
    // heights cover both ways of making room for the option group.
    for (const int start : {559, 600, 400, 250}) {
        auto dialog = NewDialog();
        dialog->SetClientHeight(start);
        // The third step repeats the first from the state the second left behind, so a height that
        // was not given back correctly would show there.
        for (const bool on : {true, false, true}) {
            dialog->xbAdvanced->SetChecked(on);
            const int bands = dialog->gbFilter->Height() + dialog->pAdvanced->Height() + dialog->pBase->Height();
            EXPECT_GE(dialog->ClientHeight(), bands + dialog->gbResults->Constraints().MinHeight)
                << "from " << start << ", Advanced " << (on ? "on" : "off");
            // The sum above proves that there is enough height, but not that the bands lie in the
            // right places. This compares their actual positions, so an Advanced panel pushed
            // under the buttons is caught.
            EXPECT_LE(dialog->pAdvanced->Top() + dialog->pAdvanced->Height(), dialog->pBase->Top())
                << "from " << start << ", Advanced " << (on ? "on" : "off");
        }
    }
}

TEST_F(VerifyModuleTest, DoubleClickOpensTheEditorOfEachKindOfLine) {
    // Spelling findings in an area file and the journal give their two kinds of line.
    krtest::BlueprintBuilder journal("JRL ");
    journal.LocString("Description", Text("teh quest"));
    WriteGff(journal, "WORKTEMP", "module", 2056);
    krtest::BlueprintBuilder area("ARE ");
    area.ResRef("ResRef", "ar_one").ResRef("OnEnter", "sc_enter").ResRef("OnExit", "sc_inc");
    area.LocString("Name", Text("First Hall")).LocString("Comments", Text("teh area"));
    // Overwrites the area with the same scripts and name plus a failing comment, so the lines
    // expected from the fixture's defects stay and a spelling line for ar_one.are joins them.
    WriteGff(area, "WORKTEMP", "ar_one", 2012);
    options.SpellCheckAvailable = true;
    auto dialog = NewDialog();
    dialog->SpellingTest = FailTeh;
    SetAll(*dialog, true);
    dialog->actVerifyExecute(nullptr);

    // The file here is loaded from ar_one and supplies the object to jump to. The other one is not
    // loaded and stands for a different area in the viewer.
    TGITFile here(nullptr, nullptr), elsewhere(nullptr, nullptr);
    here.Load(CExoString("ar_one"));
    ASSERT_EQ(here.CreatureList.size(), 2u);
    host.objectNames[here.CreatureList[1].get()] = "creature 1";
    host.areaFiles["ar_one"] = &here;
    // Finds the first result line that starts with the prefix, double-clicks it and returns the
    // host calls this caused, without those of earlier steps. When no line matches it returns an
    // empty list, which a check for no calls would accept, so it also records a failure.
    auto clickOn = [&](const std::string& prefix) {
        const std::vector<std::string> lines = krtest::VerifyLines(*dialog);
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) {
                host.calls.clear();
                dialog->lbResults->SetItemIndex(static_cast<int>(i));
                dialog->lbResultsDblClick(nullptr);
                return host.calls;
            }
        ADD_FAILURE() << "no line " << prefix;
        return std::vector<std::string>();
    };
    using Calls = std::vector<std::string>;
    EXPECT_EQ(clickOn("US sc_unused"), Calls{"open script sc_unused"});
    // Both script lines carry type 2009. The unused one, whose record starts with 0, opens the
    // script; the compile error, whose record starts with 2, compiles it again so that the error
    // can be seen.
    EXPECT_EQ(clickOn("C sc_bad"), Calls{"compile script sc_bad"});
    EXPECT_EQ(clickOn("R |module"), Calls{"module properties"});
    EXPECT_EQ(clickOn("UCR cr_unused"), Calls{"select blueprint 2027 cr_unused"});
    EXPECT_EQ(clickOn("UC dl_unused"), Calls{"conversation dl_unused"});
    EXPECT_EQ(clickOn("ar_one.are"), Calls{"area properties ar_one"});
    EXPECT_EQ(clickOn("module.jrl"), Calls{"journal"});

    // A placed object: without an open area no question is asked.
    const Calls placed = {"select area ar_one", "object mode", "select creature 1", "centre on creature 1",
                          "properties of creature 1"};
    // The 1 in the record picks CreatureList[1] of the file the host holds for ar_one. This line
    // is not about spelling, so the properties open without a field name after them.
    EXPECT_EQ(clickOn("P First Hall|Creature|1"), placed);
    // Another area in the viewer with nothing unsaved: no question, the switch goes on.
    host.viewerInstances = &elsewhere;
    EXPECT_EQ(clickOn("P First Hall|Creature|1"), placed);
    // With unsaved changes: the question first; No does nothing, Yes goes on.
    host.viewerInstances = &elsewhere;
    // The question depends on both settings: another area in the viewer and unsaved changes in it.
    // The step before had the other area alone and went through without asking.
    host.viewerModified = true;
    {
        ModalScript script;
        script.Box(Match::Exact(u"Open that area?"), Match::Exact(u"Build Module"), plat::ui::IDNO);
        // Answering No must come before any host call, so not even the area is selected.
        EXPECT_TRUE(clickOn("P First Hall|Creature|1").empty());
    }
    host.viewerInstances = &elsewhere;
    {
        ModalScript script;
        script.Box(Match::Exact(u"Open that area?"), Match::Exact(u"Build Module"), plat::ui::IDYES);
        EXPECT_EQ(clickOn("P First Hall|Creature|1"), placed);
    }
    host.viewerModified = false;
    // The area changed since the Build: an index outside its list does nothing more.
    host.viewerInstances = nullptr;
    // The host now gives the empty file for ar_one, so position 1 no longer exists. The area is
    // still selected, but the steps that need the object are left out.
    host.areaFiles["ar_one"] = &elsewhere;
    EXPECT_EQ(clickOn("P First Hall|Creature|1"), Calls{"select area ar_one"});
}

TEST_F(VerifyModuleTest, ExportWritesEveryLineWithCarriageReturnsAndWarnsWhenItCannot) {
    TStringList lines;
    lines.Add(u"first");
    // The snowman cannot be kept in the exported bytes and becomes one question mark, while the
    // rest of the line stays as it is.
    lines.Add(u"snow \u2603 here");
    EXPECT_EQ(ExportLinesText(lines), "first\r\nsnow ? here\r\n");

    auto dialog = NewDialog();
    SetAll(*dialog, true);
    dialog->xbSpellCheck->SetChecked(false);
    dialog->actVerifyExecute(nullptr);
    const std::string target = temp.PathOf("report.txt");
    // The stream is a temporary and closes at the end of this statement, so the file is free when
    // the export opens it. Leftover bytes of the longer text would break the check on the end of
    // the file.
    std::ofstream(temp.HostPathOf("report.txt")) << "an older, much longer report that the export empties first";
    ASSERT_TRUE(dialog->ExportToFile(target));
    const std::string bytes = ReadFile(temp.HostPathOf("report.txt"));
    size_t ends = 0;
    // Starting two characters after each match skips the pair just counted, so the total is the
    // number of line ends: seven for the seven lines of this fixture.
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++ends;
    EXPECT_EQ(ends, 7u);
    // Searching backwards from position 0 can match at the very start alone, so this tests that
    // the file begins with these two lines.
    EXPECT_EQ(bytes.rfind("R |module|ifo|sc_gone|kss\r\nC sc_bad.kss sc_bad.kss(1):\r\n", 0), 0u);
    // The last line has 12 characters and its line end 2, which makes 14. The final line is thus
    // closed with a carriage return and line feed as well.
    EXPECT_EQ(bytes.substr(bytes.size() - 14), "US sc_unused\r\n");

    // A folder that does not exist: a warning names the file, the list stays.
    const std::string bad = temp.PathOf("no_such_folder/report.txt");
    {
        ModalScript script;
        // The expected text is the template "Cannot write %s" filled with the complete path, and
        // the caption is the talk-table text for the warning.
        script.Box(Match::Exact(plat::rtl::ToUString(("Cannot write " + bad).c_str())), Match::Exact(u"Warning"), plat::ui::IDOK);
        EXPECT_FALSE(dialog->ExportToFile(bad));
    }
    EXPECT_EQ(krtest::VerifyLines(*dialog).size(), 7u);

    // Through the save dialog: cancelled, nothing is written and the directory stays.
    const std::string before = fs::current_path().string();
    {
        ModalScript script;
        // An empty optional stands for a save dialog that is closed without choosing a file.
        script.File(Match::Exact(u"Export File"), std::nullopt);
        dialog->actExportExecute(nullptr);
    }
    EXPECT_EQ(fs::current_path().string(), before);
}

}  // namespace
