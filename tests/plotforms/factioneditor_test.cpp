// The faction editor driven as a designer would: which factions the chart shows, faction 0
// refused, adding under a parent, removing with the lists, the hidden set and the id map
// following, the matrix refusing bad input, the three-state global box, OK and Cancel.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "objects/creaturetemplate.h"
#include "panels/openglpanel.h"
#include "plat/testkit/modalscript.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/uitest.h"
#include "plotforms/factioneditor.h"
#include "module/factionsystem.h"
#include "plotforms/plothost.h"
#include "services/tlkstrings.h"
#include "support/modulefixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

// Stands in for the plot host during a test and counts how often the editor reports a change, so a
// test can tell no report from one and one from several.
struct RecordingHost : PlotHost {
    int marked = 0;
    void SetModified() override { ++marked; }
};

// Each test saves a faction file, creates the dialog, queues in a ModalScript what is to happen in
// each form and box, and only then calls ShowModal. That call does not return until the dialog
// closes, so the checks inside the queued functions run during it, and every editor function has
// to end by closing the dialog with OK or Cancel.
class FactionEditorTest : public krtest::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this test
        // the lines below would go on with a half-built module.
        if (HasFatalFailure()) return;
        // The captions and box texts the tests match come from this table. The %s is filled in by
        // the editor, so 63836 becomes "Remove Band 6?" for faction 6.
        g_pTlkTable = OpenTalkTable({{2291, "Commoner"}, {25217, "Merchant"}, {67140, "Player"},
                                     {67141, "Hostile"}, {67144, "Defender"}, {7114, "Faction Editor"},
                                     {63837, "Faction zero cannot be chosen."}, {63838, "Warning"},
                                     {63839, "Ten factions are shown already."}, {63840, "Too many"},
                                     {63836, "Remove %s?"}, {63391, "Confirm"}, {58267, "New Faction"},
                                     {8129, "Cannot write %s"}, {8130, "File problem"},
                                     {52966, "%s likes %s"}, {52965, "%s ignores %s"}, {52964, "%s hates %s"}});
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
        // The global points at a member of this fixture, so TearDown clears it before the fixture
        // is destroyed.
        g_pPlotHost = &host;
    }
    void TearDown() override {
        g_pPlotHost = nullptr;
        // Messages still queued are handled first, so that the check for open forms sees the state
        // they leave behind.
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        g_pTlkTable = nullptr;
        ModuleTest::TearDown();
    }
    // The defaults and `count` - 5 added parentless factions, with the parents given, saved as
    // the module's faction file.
    void WriteFactions(int count, const std::map<int32_t, int32_t>& parents = {}) {
        // The defaults take ids 0 to 4 and each added faction is named after the count before it,
        // so its name carries its id: the first is Band 5, and a count of 12 ends with Band 11.
        FactionSystem factions;
        factions.LoadDefaults();
        while (factions.Count() < count) factions.AddFaction(-1, "Band " + std::to_string(factions.Count()), -1);
        // The map is keyed by id while GetFaction takes a position, so IndexOf has to translate
        // between them. The parents are set after all factions exist, so a parent may have any id
        // in the file.
        for (const auto& [id, parent] : parents) factions.GetFaction(factions.IndexOf(id))->ParentId = parent;
        ASSERT_TRUE(factions.Save());
    }
    // The editor shown modally with `act` as the designer; the boxes it raises follow in the script.
    static void Expect(plat::testkit::ModalScript& script, std::function<void(TdlgFactionEditor&, Driver&)> act) {
        // The function is copied into the script because it runs later, inside ShowModal, when
        // Expect has long returned. The cast holds because the entry is matched by the form's
        // class name.
        script.Form("TdlgFactionEditor", Match::Any(),
                    [act](TForm& form, Driver& d) { act(static_cast<TdlgFactionEditor&>(form), d); });
    }
    static std::vector<bool> Ticks(TdlgFactionEditor& d) {
        std::vector<bool> ticks;
        for (int i = 0; i < d.lbBasic->Count(); ++i) ticks.push_back(d.lbBasic->Checked(i));
        return ticks;
    }

    RecordingHost host;
    Driver driver;
};

TEST_F(FactionEditorTest, TenFactionsAtMostAreShownAndFactionZeroIsRefused) {
    WriteFactions(12);
    auto* dlg = new TdlgFactionEditor(nullptr);
    plat::testkit::ModalScript script;
    Expect(script, [&](TdlgFactionEditor& d, Driver& u) {
        EXPECT_EQ(d.Caption(), u"Faction Editor");
        EXPECT_EQ(Ticks(d), (std::vector<bool>{true, true, true, true, true, true, true, true, true, true, false,
                                               false}));
        EXPECT_EQ(d.HiddenFactions(), (std::set<int32_t>{10, 11}));
        // Ten ticks already stand, so this one raises the "Too many" box and the tick is taken
        // back.
        u.Check(d.lbBasic, 10);  // an eleventh: refused
        EXPECT_FALSE(d.lbBasic->Checked(10));
        u.Check(d.lbBasic, 3);   // unticked: room for one more
        u.Check(d.lbBasic, 11);
        // Unticking 3 put it into the hidden set and made the count nine, which let 11 be ticked
        // and leave the set. Faction 10 stays in it from the refused try.
        EXPECT_EQ(d.HiddenFactions(), (std::set<int32_t>{3, 10}));
        EXPECT_EQ(d.lbBasic->ItemIndex(), -1);  // clicking the boxes selects nothing

        u.ClickItem(d.lbBasic, 0);  // nothing accepted yet: still none, nothing drawn
        EXPECT_EQ(d.lbBasic->ItemIndex(), -1);
        EXPECT_FALSE(d.xbBasicGlobal->Enabled());
        // Band 6 is an added faction, so it may be removed, unlike the default with id 4 further
        // down.
        u.ClickItem(d.lbBasic, 6);
        EXPECT_TRUE(d.bBasicRemove->Enabled());
        EXPECT_TRUE(d.xbBasicGlobal->Enabled());
        // The refusal puts the selection back on the last accepted entry, which is now 6, where
        // the first refusal had none to go back to.
        u.ClickItem(d.lbBasic, 0);
        EXPECT_EQ(d.lbBasic->ItemIndex(), 6);
        u.ClickItem(d.lbBasic, 4);
        EXPECT_FALSE(d.bBasicRemove->Enabled());  // a default
        u.Click(d.bCancel);
    });
    // The boxes are listed in the order they come up: one for the eleventh tick, then one for each
    // of the two clicks on entry 0.
    script.Box(Match::Exact(u"Ten factions are shown already."), Match::Exact(u"Too many"), IDOK);
    script.Box(Match::Exact(u"Faction zero cannot be chosen."), Match::Exact(u"Warning"), IDOK);
    script.Box(Match::Exact(u"Faction zero cannot be chosen."), Match::Exact(u"Warning"), IDOK);
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
}

TEST_F(FactionEditorTest, AddingOffersOnlyParentlessFactionsAndRemovingFollowsTheIds) {
    // Band 6 gets Commoner as its parent and Band 7 gets Band 5, so both drop out of the parents
    // offered for a new faction.
    WriteFactions(12, {{6, 2}, {7, 5}});
    auto* dlg = new TdlgFactionEditor(nullptr);
    plat::testkit::ModalScript script;
    Expect(script, [&](TdlgFactionEditor& d, Driver& u) {
        // The click opens the selection form modally, and the script's second entry fills it in
        // before the click returns. The new faction takes the next free id, 12.
        u.Click(d.bBasicAdd);
        ASSERT_EQ(d.lbBasic->Count(), 13);
        EXPECT_EQ(d.Factions().GetFactionName(12), "Watch");
        EXPECT_EQ(d.Factions().GetParentId(12), 3);
        EXPECT_FALSE(d.Factions().GetGlobal(12));
        // Ten factions are shown already, so the new one starts hidden and the hidden set is now
        // 10, 11 and 12.
        EXPECT_FALSE(d.lbBasic->Checked(12));

        u.ClickItem(d.lbBasic, 6);
        u.Click(d.bBasicRemove);  // answered No: nothing changes
        EXPECT_EQ(d.lbBasic->Count(), 13);
        u.Click(d.bBasicRemove);
        EXPECT_EQ(d.lbBasic->Count(), 12);
        EXPECT_EQ(d.lbAdvanced->Count(), 12);
        // The ids above the removed one close up by one, so Band 7 now has id 6 and its name no
        // longer matches its id.
        EXPECT_EQ(d.lbBasic->Items().Get(6), u"Band 7");
        // The hidden set moves with the ids: 10, 11 and 12 become 9, 10 and 11, so the same
        // factions stay hidden.
        EXPECT_EQ(d.HiddenFactions(), (std::set<int32_t>{9, 10, 11}));
        ASSERT_EQ(d.Removals().size(), 1u);
        EXPECT_EQ(d.Removals()[0].RemovedId, 6);
        EXPECT_EQ(d.Removals()[0].ParentId, 2);
        // The map leads from an id before the removal to the one after it. The removed faction
        // leads to its parent, 2, higher ids go down by one, and lower ones stay.
        EXPECT_EQ(d.MapFactionId(6), 2);
        EXPECT_EQ(d.MapFactionId(7), 6);
        EXPECT_EQ(d.MapFactionId(11), 10);
        EXPECT_EQ(d.MapFactionId(5), 5);
        u.ClickItem(d.lbBasic, 3);
        EXPECT_FALSE(d.bBasicRemove->Enabled());
        // The action is called directly because the disabled button cannot reach it. No box is
        // queued for it, since the refusal comes before the question.
        d.actRemoveFactionExecute(nullptr);  // a default: not even asked
        EXPECT_EQ(d.lbBasic->Count(), 12);
        u.Click(d.bCancel);
    });
    script.Form("TdlgFactionSelect", Match::Exact(u"New Faction"), [](TForm& form, Driver& u) {
        // Of the ids 0 to 11, the list leaves out 0, 6 and 7, which makes nine entries.
        auto& select = static_cast<TdlgFactionSelect&>(form);
        // Faction 0 and the factions that have a parent are no parents.
        EXPECT_EQ(select.lbParent->Count(), 9);
        for (int i = 0; i < select.lbParent->Count(); ++i) {
            EXPECT_NE(select.lbParent->Items().Get(i), u"Player");
            EXPECT_NE(select.lbParent->Items().Get(i), u"Band 6");
        }
        EXPECT_FALSE(select.bOk->Enabled());
        EXPECT_TRUE(select.xbGlobal->Checked());
        u.Type(select.eName, u"Watch");
        EXPECT_TRUE(select.bOk->Enabled());
        // The list starts with faction 1, so entry 2 is faction 3, the parent id checked after the
        // form closes.
        u.ClickItem(select.lbParent, 2);  // Merchant
        u.Click(select.xbGlobal);
        u.Click(select.bOk);
    });
    script.Box(Match::Exact(u"Remove Band 6?"), Match::Exact(u"Confirm"), IDNO);
    script.Box(Match::Exact(u"Remove Band 6?"), Match::Exact(u"Confirm"), IDYES);
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
}

TEST_F(FactionEditorTest, TheMatrixRefusesBadInputAndTheGlobalBoxHasThreeStates) {
    WriteFactions(7);
    {
        FactionSystem factions;
        factions.LoadDefaults();
        factions.Load();
        // One faction that is not global is needed for the mixed selection further down.
        factions.SetGlobal(5, false);
        ASSERT_TRUE(factions.Save());
    }
    auto* dlg = new TdlgFactionEditor(nullptr);
    plat::testkit::ModalScript script;
    Expect(script, [&](TdlgFactionEditor& d, Driver& u) {
        u.SelectTab(d.pcMain, d.tsAdvanced);
        // The first five: a column for faction 0 but no row.
        EXPECT_EQ(d.sgAdvanced->ColCount(), 6);
        // One header row and the factions 1 to 4. Because faction 0 has a column but no row,
        // faction n is in column n + 1 but in row n, so cell (3, 1) is column faction 2 and row
        // faction 1.
        EXPECT_EQ(d.sgAdvanced->RowCount(), 5);
        EXPECT_EQ(d.sgAdvanced->Cells(1, 0), u"Player");
        EXPECT_EQ(d.sgAdvanced->Cells(0, 1), u"Hostile");
        FactionSystem& factions = d.Factions();
        // Each change of the text is taken or refused as it comes: Hostile toward Commoner.
        u.EditCell(d.sgAdvanced, 3, 1, u"42");
        // The first argument is the faction being judged and the second the one judging, so the
        // column comes before the row.
        EXPECT_EQ(factions.GetReputation(2, 1, false), 42);
        // None of these starts with a digit. Both the stored value and the cell's text must still
        // be 42, so a refusal also has to restore what is shown.
        for (const char16_t* text : {u"-1", u"abc", u"-99999999999", u" 5", u"+", u"x10"}) {
            u.EditCell(d.sgAdvanced, 3, 1, text);
            EXPECT_EQ(factions.GetReputation(2, 1, false), 42) << plat::rtl::ToAnsi(text);
            EXPECT_EQ(d.sgAdvanced->Cells(3, 1), u"42") << plat::rtl::ToAnsi(text);
        }
        u.EditCell(d.sgAdvanced, 3, 1, u"101");  // 10 was typed on the way
        EXPECT_EQ(factions.GetReputation(2, 1, false), 10);
        // 9 and 99 are taken as they are typed, 999 is over the limit, and so 99 remains.
        u.EditCell(d.sgAdvanced, 3, 1, u"99999999999");
        EXPECT_EQ(factions.GetReputation(2, 1, false), 99);

        // Factions 4, 5 and 6: global, not global, global.
        u.ClickItem(d.lbAdvanced, 4);
        u.ClickItem(d.lbAdvanced, 5, ssCtrl);
        u.ClickItem(d.lbAdvanced, 6, ssCtrl);
        // Two of the three selected factions are global and one is not, which the box shows as
        // grey. The grey state can be reached by clicking only while the selection is mixed.
        EXPECT_EQ(d.xbAdvGlobal->State(), cbGrayed);
        EXPECT_TRUE(d.xbAdvGlobal->AllowGrayed());
        u.Click(d.xbAdvGlobal);  // grey, then unticked, ticked and grey again
        EXPECT_FALSE(factions.GetGlobal(4) || factions.GetGlobal(5) || factions.GetGlobal(6));
        u.Click(d.xbAdvGlobal);
        EXPECT_TRUE(factions.GetGlobal(4) && factions.GetGlobal(5) && factions.GetGlobal(6));
        u.Click(d.xbAdvGlobal);  // each as it was
        EXPECT_TRUE(factions.GetGlobal(4));
        EXPECT_FALSE(factions.GetGlobal(5));
        EXPECT_TRUE(factions.GetGlobal(6));
        u.ClickItem(d.lbAdvanced, 4);
        EXPECT_EQ(d.xbAdvGlobal->State(), cbChecked);
        EXPECT_FALSE(d.xbAdvGlobal->AllowGrayed());
        u.Click(d.bCancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
}

TEST_F(FactionEditorTest, CancelWritesNothingAndAFailedSaveRenumbersNothing) {
    WriteFactions(8, {{6, 2}});
    TKRCreatureTemplate creature;
    // Faction 7 lies above the one to be removed, so a renumbering would turn this into 6 and
    // change the blueprint's bytes.
    creature.FactionID = 7;
    ASSERT_TRUE(creature.SaveToFile(temp.PathOf("work/kr_bandit.utc").c_str()));
    // The blueprint was written straight to disk, so the resource directory is read again to take
    // it in.
    resman->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    const std::string factionFile = temp.ReadFile("work/Repute.fac");
    const std::string blueprint = temp.ReadFile("work/kr_bandit.utc");
    // Makes two kinds of pending change, a removal that shifts ids and an edited reputation, so
    // that Cancel has both to throw away.
    auto removeSix = [](TdlgFactionEditor& d, Driver& u) {
        u.ClickItem(d.lbBasic, 6);
        u.Click(d.bBasicRemove);
        u.SelectTab(d.pcMain, d.tsAdvanced);
        u.EditCell(d.sgAdvanced, 2, 1, u"7");
    };
    {
        auto* dlg = new TdlgFactionEditor(nullptr);
        plat::testkit::ModalScript script;
        Expect(script, [&](TdlgFactionEditor& d, Driver& u) {
            removeSix(d, u);
            u.Click(d.bCancel);
        });
        script.Box(Match::Any(), Match::Any(), IDYES);
        EXPECT_EQ(dlg->ShowModal(), mrCancel);
        dlg->Free();
    }
    EXPECT_EQ(temp.ReadFile("work/Repute.fac"), factionFile);
    EXPECT_EQ(temp.ReadFile("work/kr_bandit.utc"), blueprint);
    EXPECT_EQ(host.marked, 0);

    {
        auto* dlg = new TdlgFactionEditor(nullptr);
        plat::testkit::ModalScript script;
        Expect(script, [&](TdlgFactionEditor& d, Driver& u) {
            removeSix(d, u);
            // The faction file's place taken by a folder: the save fails, the dialog stays open.
            ASSERT_EQ(std::remove(temp.HostPathOf("work/Repute.fac").c_str()), 0);
            temp.WriteFile("work/Repute.fac/keep", std::string());
            u.Click(d.bOk);
            // No modal result means the dialog is still open after the error box, so it takes the
            // Cancel that follows.
            EXPECT_EQ(d.ModalResult(), mrNone);
            u.Click(d.bCancel);
        });
        script.Box(Match::Any(), Match::Any(), IDYES);
        script.Box(Match::Contains(u"Cannot write"), Match::Exact(u"File problem"), IDOK);
        EXPECT_EQ(dlg->ShowModal(), mrCancel);
        dlg->Free();
    }
    // The blueprint still says 7: after a failed save neither the renumbering nor the report to
    // the host may happen, or creatures would point at ids the faction file does not have.
    EXPECT_EQ(temp.ReadFile("work/kr_bandit.utc"), blueprint);
    EXPECT_EQ(host.marked, 0);
}

TEST_F(FactionEditorTest, OkSavesMarksTheModuleAndRenumbers) {
    WriteFactions(8, {{6, 2}});
    TKRCreatureTemplate creature;
    creature.FactionID = 7;
    ASSERT_TRUE(creature.SaveToFile(temp.PathOf("work/kr_bandit.utc").c_str()));
    resman->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    auto* dlg = new TdlgFactionEditor(nullptr);
    plat::testkit::ModalScript script;
    Expect(script, [&](TdlgFactionEditor& d, Driver& u) {
        u.ClickItem(d.lbBasic, 6);
        u.Click(d.bBasicRemove);
        u.Click(d.bOk);
    });
    script.Box(Match::Any(), Match::Any(), IDYES);
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    dlg->Free();
    // Exactly one report, although both the faction file and a blueprint were changed.
    EXPECT_EQ(host.marked, 1);
    FactionSystem saved;
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.Count(), 7);
    TKRCreatureTemplate moved;
    ASSERT_TRUE(moved.Load("kr_bandit", 2027));
    // The creature followed its faction, Band 7, from id 7 to id 6 when Band 6 was removed.
    EXPECT_EQ(moved.FactionID, 6);
}

}  // namespace
