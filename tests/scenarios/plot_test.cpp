// A small quest in the running editor: Wizards > Plot Wizard on the sample module, the wayfarer
// browsed in as plot giver, the copper amulet as prop, two steps described in the node wizard
// (he asks for the amulet; it is brought back and the journal ends), the plot saved with the
// progress dialog showing. Its conversation and scripts then stand in the module contents, its
// journal category in the journal editor, the Build's compile pass finds no error, and the saved
// module file holds the conversation, the script sources and compiled scripts, the plot giver's
// blueprint and the journal, read back field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "build/resopen.h"
#include "build/resourceselection.h"
#include "verify/verifymodule.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "frame/framaininventory.h"
#include "frame/framainpalette.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plot/journal.h"
#include "plotforms/journaleditor.h"
#include "plotwizard/plotmanager.h"
#include "plotwizard/plotnodewizard.h"
#include "plotwizard/plotwizard.h"
#include "scenariofixture.h"
#include "support/gffdump.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Typed as the plot's name in the wizard, then looked for as a caption in the plot pane and the
// journal editor and as a part of the saved category's name, so one constant ties those checks
// together.
constexpr const char* kQuest = "The copper amulet";
constexpr const char* kPlotFile = "kr_q_amulet";
// Resource types under which entries are looked up in the saved module; a name alone is not
// enough, since a script's source and its compiled code share one name and differ only in type.
constexpr uint16_t kScriptSource = 2009, kCompiledScript = 2010, kConversation = 2029, kCreature = 2027,
                   kJournal = 2056;

// In UTF-8 a caption compares directly with the narrow literals here and with names read back from
// the module file.
std::string Utf8Text(const UString& text) { return plat::rtl::ToUtf8(text); }

// Collects the captions of the direct children only, not of deeper levels. A null root gives an
// empty set, and equal captions collapse into one.
std::set<std::string> Leaves(TTreeNode* root) {
    std::set<std::string> names;
    for (TTreeNode* node = root ? root->getFirstChild() : nullptr; node; node = node->getNextSibling())
        names.insert(Utf8Text(node->Text()));
    return names;
}

// Both inputs must be sorted for set_difference, which std::set guarantees. With before {a, b} and
// after {b, c} the result is {c}: a name that disappeared is not reported.
std::vector<std::string> Added(const std::set<std::string>& before, const std::set<std::string>& after) {
    std::vector<std::string> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    return added;
}

// Applied to both sides of a comparison so that names differing only in case match. The cast to
// unsigned char is needed because tolower is undefined for negative values, which a plain char can
// hold.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The value comes back as text, so flags are compared as "0" or "1" and ids go through stoi;
// callers take an empty string to mean that nothing is set.
std::string Field(const std::vector<krtest::GffDumpField>& fields, const char* label) {
    return krtest::FindGffField(fields, label).value;
}

// The helpers are static so that scripted dialog handlers can call them without capturing the
// fixture.
class Plot : public krtest::ScenarioTest {
protected:
    // The progress callback is static and captures a local of the test by reference. Clearing it
    // here, which also happens after a fatal assertion, keeps it from being called once that local
    // is gone.
    void TearDown() override {
        TdlgPlotWizard::OnGenerateProgress = nullptr;
        ScenarioTest::TearDown();
    }
    // Picks the leaf of that caption in the chooser's standard tree and presses OK.
    static void Choose(TdlgResourceSelection& chooser, Driver& d, const char* caption) {
        d.SelectTab(chooser.pcMain, chooser.tsStandard);
        TTreeNode* node = FindNode(chooser.tvStandard, caption);
        ASSERT_NE(node, nullptr) << caption;
        node->MakeVisible();
        ASSERT_TRUE(d.SelectNode(node)) << caption;
        d.Click(chooser.bOk);
    }
    // Clicks Next until the wanted page shows, however many pages lie between. The limit of 12
    // clicks and the check for a disabled Next keep a wizard that cannot advance from looping
    // forever; the assertion then reports the page it stopped on.
    static void NextUntil(TdlgPlotNodeWizard& w, Driver& d, int page) {
        for (int i = 0; i < 12 && w.GetCurrentPage() != page && w.bNext->Enabled(); ++i) d.Click(w.bNext);
        ASSERT_EQ(w.GetCurrentPage(), page);
    }
    // One step spoken by the plot giver; `take` has the player hand the prop over.
    static void Step(ModalScript& script, const char16_t* name, bool take, const char16_t* journal) {
        // Only registers the handler; the node wizard itself opens later, when the caller clicks
        // New. By then Step has returned, hence the captures by value; the two text pointers stay
        // valid because the callers pass string literals.
        script.Form("TdlgPlotNodeWizard", Match::Any(), [name, take, journal](TForm& form, Driver& d) {
            auto& w = static_cast<TdlgPlotNodeWizard&>(form);
            d.Type(w.ePlotNodeName, name);
            d.Pick(w.cbCastType, 0);
            ASSERT_GE(w.cbCreatures->Items().Count(), 1);
            d.Pick(w.cbCreatures, 0);
            d.Click(w.bNext);
            ASSERT_EQ(w.GetCurrentPage(), pnPlotType);
            // The conversation type is expected as the preset choice, so it is checked and not
            // clicked.
            ASSERT_TRUE(w.rbPlotTypeConversation->Checked());
            d.Click(w.bNext);
            ASSERT_EQ(w.GetCurrentPage(), pnConvType);
            // Only the step that takes the prop selects the exchange type and passes through the
            // items page. The other step keeps the preset conversation type and goes straight on
            // to the NextUntil calls.
            if (take) {
                d.Click(w.rbConvTypeExchangeItems);
                d.Click(w.bNext);
                ASSERT_EQ(w.GetCurrentPage(), pnItems);
                d.Click(w.xbTakeItemFromPlayer);
                // Index 1 is picked on the next line, so the list must hold at least two entries.
                ASSERT_GE(w.cbTakeItemFromPlayer->Items().Count(), 2);
                d.Pick(w.cbTakeItemFromPlayer, 1);
            }
            NextUntil(w, d, pnConv);
            EXPECT_FALSE(w.mGreeting->Text().empty()) << "the greeting is proposed";
            NextUntil(w, d, pnJournal);
            // A click toggles the box, so it is clicked only when clear; clicking a checked one
            // would turn the journal entry off, and the text field must be enabled before typing.
            if (!w.xbJournal->Checked()) d.Click(w.xbJournal);
            ASSERT_TRUE(w.mJournalEntry->Enabled());
            d.Type(w.mJournalEntry, journal);
            // Only the second step ends the quest. The saved journal is later expected to carry
            // End "0" on the first entry and "1" on the second.
            if (take && w.xbEnd->Enabled() && !w.xbEnd->Checked()) d.Click(w.xbEnd);
            d.Click(w.bFinish);
        });
    }
};

// Works in two halves. The first drives the live editor and notes which conversations, scripts and
// journal tag the plot produced; the second saves and closes the module and looks for exactly
// those names in the file.
TEST_F(Plot, AQuestFromThePlotWizardToTheSavedModule) {
    StartShown();
    {
        ModalScript script;
        // Answers are registered before the menu command because the dialogs are modal: Choose
        // does not return until they have been closed.
        AnswerModuleSelect(script, "kr_sample");
        ExpectHakQuestion(script, IDYES);
        driver.Choose(frame->miFileOpen);
        script.VerifyAllUsed();
    }
    ASSERT_NE(frame->Module, nullptr);
    TfraMainInventory* contents = frame->fraInventory;
    // The plot wizard works beside a shown area: one opened from the contents by a double click.
    {
        TTreeNode* clearing = nullptr;
        for (TTreeNode* n = contents->AreasNode->getFirstChild(); n; n = n->getNextSibling())
            if (Utf8Text(n->Text()) == "Sample Clearing") clearing = n;
        ASSERT_NE(clearing, nullptr);
        clearing->MakeVisible();
        driver.ProcessMessages();
        ASSERT_TRUE(driver.SelectNode(clearing));
        driver.DoubleClick(contents->tvMain);
    }
    ASSERT_NE(frame->AreaViewer, nullptr);
    viewer = frame->AreaViewer;
    ASSERT_TRUE(frame->actWizardPlot->Enabled());
    // Taken before the wizard runs, so that the later difference holds the plot's additions alone.
    // The captions are copied, so the sets do not depend on the tree nodes living on.
    const std::set<std::string> conversationsBefore = Leaves(contents->ConversationsNode);
    const std::set<std::string> scriptsBefore = Leaves(contents->ScriptsNode);
    Milestone("01-module-open");

    // The quest described page by page and saved as a module plot.
    int progressSteps = 0;
    TdlgPlotWizard::OnGenerateProgress = [&](TForm& progress) {
        EXPECT_TRUE(progress.Visible());
        ++progressSteps;
    };
    // One script serves the plot wizard, the journal editor and the Build in turn. VerifyAllUsed
    // after each menu command proves that the dialogs registered so far really appeared before the
    // next ones are added.
    ModalScript script;
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm& form, Driver& d) {
        auto& w = static_cast<TdlgPlotWizard&>(form);
        d.Type(w.ePlotName, plat::rtl::FromUtf8(kQuest));
        ASSERT_TRUE(w.bNext->Enabled());
        d.Click(w.bNext);
        ASSERT_EQ(w.CurrentPage(), pwCast);
        // Registered from inside the wizard's own handler, just before the click that opens the
        // chooser, because the chooser runs on top of the wizard while this handler is still
        // active.
        script.Form("TdlgResourceSelection", Match::Any(), [](TForm& chooser, Driver& c) {
            Choose(static_cast<TdlgResourceSelection&>(chooser), c, "Ansel the Wayfarer");
        });
        d.Click(w.bCast_PlotGiver_Browse);
        ASSERT_TRUE(w.bNext->Enabled()) << "a plot giver is chosen";
        // Starts on the cast page and clicks Next once for each page from the villain to the
        // props, both included. If those constants were 2 and 4, that would be three clicks,
        // ending on page 4. The pages between are left as they are.
        for (int page = pwVillain; page <= pwProps; ++page) d.Click(w.bNext);
        ASSERT_EQ(w.CurrentPage(), pwProps);
        script.Form("TdlgResourceSelection", Match::Any(), [](TForm& chooser, Driver& c) {
            Choose(static_cast<TdlgResourceSelection&>(chooser), c, "Copper Staff");
        });
        d.Click(w.bProps_Browse);
        EXPECT_EQ(Utf8Text(w.sgProps->Cells(0, 1)), "Copper Staff");
        d.Click(w.bNext);
        ASSERT_EQ(w.CurrentPage(), pwPlot);
        Step(script, u"Ask for the amulet", false, u"Ansel asked me to find his copper amulet.");
        d.Click(w.bPlot_NodeNew);
        Step(script, u"Bring the amulet back", true, u"I gave Ansel his amulet back.");
        d.Click(w.bPlot_NodeNew);
        // A count of two shows that both node wizards were finished and each added its node.
        ASSERT_EQ(w.lbPlotNodes->Items().Count(), 2);
        d.Click(w.bNext);
        ASSERT_EQ(w.CurrentPage(), pwSummary);
        d.Screenshot(&w, "plot scenario summary");
        script.Form("TdlgResOpen", Match::Any(), [](TForm& browser, Driver& b) {
            auto& open = static_cast<TdlgResOpen&>(browser);
            // The name is typed, not picked from a list, and the saved module is later searched
            // for a plot entry of the same name.
            open.cbResRef->SetText(plat::rtl::FromUtf8(kPlotFile));
            b.Click(open.bOK);
        });
        // The notice names the cast's blueprints to place.
        script.Box(Match::Contains(u"place its cast"), Match::Any(), IDOK);
        d.Click(w.bSave);
        EXPECT_TRUE(w.RefreshNeeded);
        // The save must have cleared the modified state before Close is clicked; no answer to a
        // further question is scripted.
        EXPECT_FALSE(w.Modified);
        d.Click(w.bClose);
    });
    driver.Choose(frame->miWizardPlot);
    script.VerifyAllUsed();
    EXPECT_GT(progressSteps, 3) << "the progress dialog followed the generation";

    // The contents list the plot's conversation and scripts.
    const std::vector<std::string> conversations = Added(conversationsBefore, Leaves(contents->ConversationsNode));
    const std::vector<std::string> scripts = Added(scriptsBefore, Leaves(contents->ScriptsNode));
    // Without these two checks an empty difference would let the loops over conversations and
    // scripts below pass without testing anything.
    ASSERT_FALSE(conversations.empty());
    ASSERT_FALSE(scripts.empty());
    // Lower-cased once here, because build reports, log lines and the conversation's script fields
    // are all lower-cased before they are looked up in it.
    std::set<std::string> plotScripts;
    for (const std::string& name : scripts) plotScripts.insert(Lower(name));
    // And "Show Plots" opens the plot pane, which lists it.
    TfraMainPalette* palette = frame->fraPalettes;
    if (!palette->xbShowPlot->Checked()) driver.Click(palette->xbShowPlot);
    // The cast gives null if the pane hosts a different kind of control, which the assertion
    // catches before the pointer is used.
    auto* plots = dynamic_cast<TfraPlotManager*>(palette->PlotManager->Control());
    ASSERT_NE(plots, nullptr);
    TTreeNode* listed = nullptr;
    for (TTreeNode* n = plots->PlotsRoot->getFirstChild(); n; n = n->getNextSibling())
        if (Utf8Text(n->Text()) == kQuest) listed = n;
    ASSERT_NE(listed, nullptr);
    // ToggleNode flips the state, so nodes already open are skipped; otherwise they would be
    // closed for the picture.
    for (TTreeNode* node : {plots->PlotsRoot, listed, contents->ConversationsNode, contents->ScriptsNode})
        if (!node->Expanded()) driver.ToggleNode(node);
    Milestone("02-plot-generated");

    // The journal editor shows the plot's category with its two entries.
    std::string journalTag;
    script.Form("dlgJournalEditor", Match::Any(), [&](TForm& form, Driver& d) {
        auto& editor = static_cast<TdlgJournalEditor&>(form);
        TTreeNode* category = FindNode(editor.tvMain, kQuest);
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(category->Count(), 2);
        ASSERT_NE(TdlgJournalEditor::CategoryOf(category), nullptr);
        // The tag is copied out while the dialog is still open. It is the key for the rest of the
        // test: it selects the saved journal category and the conversation lines that belong to
        // this quest.
        journalTag = TdlgJournalEditor::CategoryOf(category)->Tag.Text();
        d.Click(editor.bCancel);
    });
    driver.Choose(frame->JournalEditor1);
    script.VerifyAllUsed();
    EXPECT_FALSE(journalTag.empty());

    // Build > Build Module with the compile pass alone: none of the plot's scripts fails (the
    // sample's include chain that ends in a missing file does, which shows the pass ran).
    std::set<std::string> compileFailures;
    script.Form("dlgVerifyModule", Match::Any(), [&](TForm& form, Driver& d) {
        auto& build = static_cast<TdlgVerifyModule&>(form);
        // The other passes are switched off so that the results come from compiling alone. A box
        // that is disabled cannot be clicked and is left as it is.
        for (TCheckBox* box : {build.xbUnused, build.xbMissing, build.xbSpellCheck})
            if (box->Checked() && box->Enabled()) d.Click(box);
        if (!build.xbCompile->Checked()) d.Click(build.xbCompile);
        ASSERT_TRUE(build.Options().compileScripts);
        d.Click(build.bVerify);
        EXPECT_FALSE(build.WasCancelled());
        // A result row may have no report, so the pointer is tested before its kind is read; rows
        // of another kind are passed over.
        for (int i = 0; i < build.lbResults->Items().Count(); ++i)
            if (const VerifyReport* report = build.Report(i); report && report->Kind == 2)
                compileFailures.insert(Lower(report->Name.Text()));
        d.Screenshot(&build, "plot scenario build");
        d.Click(build.bDone);
    });
    driver.Choose(frame->miVerifyModule);
    script.VerifyAllUsed();
    EXPECT_TRUE(compileFailures.count("kr_dep_chain")) << "the compile pass ran";
    const std::string log = Lower(Utf8Text(frame->mMessages->Lines().Text()));
    for (const std::string& name : plotScripts) {
        EXPECT_FALSE(compileFailures.count(name)) << name;
        // A second check beside the result list: the message log, lower-cased as a whole, must not
        // mention the source name of any plot script.
        EXPECT_EQ(log.find(name + ".kss"), std::string::npos) << "the build log names " << name;
    }
    Milestone("03-compiled");

    driver.Choose(frame->miFileSave);
    EXPECT_EQ(frame->Modified, 0);
    // The module is closed before its file is examined, so the checks that follow rest on what was
    // written to disk and not on the open module.
    driver.Choose(frame->miFileClose);
    ASSERT_EQ(frame->Module, nullptr);

    // The module file by its own layout: the plot's conversation, every script as source and
    // compiled code.
    const krtest::ErfContents saved = ReadModule(UserModule("kr_sample.mod"));
    for (const std::string& name : conversations)
        EXPECT_NE(krtest::FindErfEntry(saved, name, kConversation), nullptr) << name;
    bool takesAmulet = false;  // the second step's action takes the prop from the player
    for (const std::string& name : scripts) {
        const krtest::ErfEntry* source = krtest::FindErfEntry(saved, name, kScriptSource);
        ASSERT_NE(source, nullptr) << name;
        const std::string text(source->bytes.begin(), source->bytes.end());
        // Both texts must stand in the same script, and one such script is enough: once true, the
        // flag stays true for the remaining names.
        takesAmulet = takesAmulet ||
                      (text.find("GetItemPossessedBy(GetPCSpeaker(), \"KR_AMULET001\")") != std::string::npos &&
                       text.find("DestroyObject(") != std::string::npos);
        const krtest::ErfEntry* code = krtest::FindErfEntry(saved, name, kCompiledScript);
        ASSERT_NE(code, nullptr) << name;
        // The size is asserted first because the next line reads eight bytes, the length of the
        // expected header, and would run past the end of a shorter entry.
        ASSERT_GE(code->bytes.size(), 8u) << name;
        EXPECT_EQ(std::string(code->bytes.begin(), code->bytes.begin() + 8), "KCS V1.0") << name;
    }
    EXPECT_TRUE(takesAmulet);
    EXPECT_NE(krtest::FindErfEntry(saved, kPlotFile, TdlgPlotWizard::kModulePlot), nullptr);

    // Field by field from the module file alone.
    ASSERT_TRUE(g_pExoResMan->AddEncapsulatedResourceFile(CExoString("MODULES:kr_sample")));
    {
        // The journal: the plot's category, its two entries, the last one ending it.
        CResGFF jrl(kJournal, "JRL ", CResRef("module"));
        ASSERT_TRUE(jrl.IsLoaded());
        CResStruct top;
        ASSERT_TRUE(jrl.GetTopLevelStruct(&top));
        std::vector<int> entryIds;
        bool found = false;
        for (const CResStruct& category : krtest::GffListElements(jrl, top, "Categories")) {
            const std::vector<krtest::GffDumpField> fields = krtest::DumpGffFields(jrl, category);
            // The module may hold other categories, so only the one with the tag noted in the
            // journal editor is examined; the found flag makes the test fail if none matches.
            if (Field(fields, "Tag") != journalTag) continue;
            found = true;
            EXPECT_NE(Field(fields, "Name").find(kQuest), std::string::npos) << Field(fields, "Name");
            const std::vector<CResStruct> entries = krtest::GffListElements(jrl, category, "EntryList");
            // Fixes the count before the loop, which indexes the two expected texts by the entry's
            // position. The order matters as well: the first text belongs to the asking step, the
            // second to the return.
            ASSERT_EQ(entries.size(), 2u);
            const char* texts[] = {"find his copper amulet", "gave Ansel his amulet back"};
            for (size_t i = 0; i < entries.size(); ++i) {
                const std::vector<krtest::GffDumpField> e = krtest::DumpGffFields(jrl, entries[i]);
                entryIds.push_back(std::stoi(Field(e, "ID")));
                EXPECT_NE(Field(e, "Text").find(texts[i]), std::string::npos) << Field(e, "Text");
                EXPECT_EQ(Field(e, "End"), i == 1 ? "1" : "0") << i;
            }
        }
        EXPECT_TRUE(found) << journalTag;

        // The conversation: its lines update that journal category, and every script its lines
        // and links name is among the plot's scripts.
        std::set<int> questEntries;
        std::set<std::string> named;
        for (const std::string& name : conversations) {
            CResGFF dlg(kConversation, "DLG ", CResRef(name.c_str()));
            ASSERT_TRUE(dlg.IsLoaded()) << name;
            // The same variable is refilled for each file loaded, so it describes the most recent
            // one; the journal's lists have all been read by this point.
            ASSERT_TRUE(dlg.GetTopLevelStruct(&top));
            EXPECT_FALSE(krtest::GffListElements(dlg, top, "StartingList").empty()) << name;
            for (const char* list : {"EntryList", "ReplyList"})
                for (const CResStruct& line : krtest::GffListElements(dlg, top, list)) {
                    const std::vector<krtest::GffDumpField> fields = krtest::DumpGffFields(dlg, line);
                    if (!Field(fields, "Script").empty()) named.insert(Lower(Field(fields, "Script")));
                    // Lines without a quest, or with another one, are skipped, so stoi sees the
                    // entry number only of lines tied to this plot's category.
                    if (Field(fields, "Quest") == journalTag)
                        questEntries.insert(std::stoi(Field(fields, "QuestEntry")));
                    // Both link lists are asked for on each line, so one loop covers entries and
                    // replies alike.
                    for (const char* links : {"EntriesList", "RepliesList"})
                        for (const CResStruct& link : krtest::GffListElements(dlg, line, links))
                            if (std::string a = Field(krtest::DumpGffFields(dlg, link), "Active"); !a.empty())
                                named.insert(Lower(a));
                }
            // Starting links stand outside the two line lists, so the scripts they name have to be
            // gathered separately.
            for (const CResStruct& start : krtest::GffListElements(dlg, top, "StartingList"))
                if (std::string a = Field(krtest::DumpGffFields(dlg, start), "Active"); !a.empty())
                    named.insert(Lower(a));
        }
        // Equality works both ways. With journal ids 1 and 2, lines setting only 1 fail because
        // entry 2 is never reached, and lines setting 1, 2 and 3 fail because the journal has no
        // entry 3.
        EXPECT_EQ(questEntries, std::set<int>(entryIds.begin(), entryIds.end())) << "each entry is set by a line";
        EXPECT_FALSE(named.empty());
        // Checked in one direction only: a script named by the conversation must be one the plot
        // added, while an added script that no line names is accepted.
        for (const std::string& name : named)
            EXPECT_TRUE(plotScripts.count(name)) << name << " is named by the conversation but is not the plot's";

        // The plot giver's blueprint copy talks through the plot's conversation.
        bool talks = false;
        for (const krtest::ErfEntry& entry : saved.entries)
            if (entry.type == kCreature) {
                CResGFF utc(kCreature, "UTC ", CResRef(entry.name.c_str()));
                // A creature that does not load is passed over and not counted as a failure, since
                // a single blueprint using one of the plot's conversations is enough.
                if (!utc.IsLoaded() || !utc.GetTopLevelStruct(&top)) continue;
                const std::string conversation = Lower(Field(krtest::DumpGffFields(utc, top), "Conversation"));
                for (const std::string& name : conversations) talks = talks || conversation == Lower(name);
            }
        EXPECT_TRUE(talks) << "no creature of the module talks through the plot's conversation";
    }
    g_pExoResMan->RemoveEncapsulatedResourceFile(CExoString("MODULES:kr_sample"));
}

}  // namespace
