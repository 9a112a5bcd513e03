// The faction system: defaults from "repute", adding, removing and compacting, the file.
#include <gtest/gtest.h>

#include "exobase/resgff.h"
#include "module/factionsystem.h"
#include "services/tlkstrings.h"
#include "support/modulefixture.h"

namespace {

// repute.2da: row t of a column is that faction's reputation toward faction t.
constexpr const char* kRepute =
    "2DA V2.0\n\n"
    "   LABEL    HOSTILE COMMONER MERCHANT DEFENDER\n"
    "0  PLAYER   0       60       55       90\n"
    "1  HOSTILE  100     10       ****     0\n"
    "2  COMMONER 10      100      75       85\n"
    "3  MERCHANT 0       70       100      80\n"
    "4  DEFENDER 0       80       75       100\n";

class FactionSystemTest : public krtest::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // A failed fatal assertion in the base leaves just that function, so the rest of this
        // setup has to be skipped by hand.
        if (HasFatalFailure()) return;
        g_pTlkTable = OpenTalkTable({{2291, "Commoner"}, {25217, "Merchant"}, {67140, "Player"},
                                     {67141, "Hostile"}, {67144, "Defender"}});
        temp.WriteFile("work/repute.2da", std::string(kRepute));
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
    }
    void TearDown() override {
        // Cleared before the base is torn down, so that nothing running later reaches this test's
        // table through the global.
        g_pTlkTable = nullptr;
        ModuleTest::TearDown();
    }
    // Writes a faction file into the work directory and rescans it.
    void WriteFactionFile(void (*fill)(CResGFF&, CResStruct&)) {
        CResGFF gff;
        CResStruct top;
        gff.CreateFile(&top, "FAC ", "V3.2");
        // The callback is a plain function pointer, so the lambdas passed in may not capture
        // anything.
        fill(gff, top);
        ASSERT_TRUE(gff.WriteFile(temp.PathOf("work/repute.fac").c_str()));
        resman->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    }
    // Sets the three fields in the order Save writes them. A parent of 0xFFFFFFFF is -1 as a DWORD
    // and means no parent.
    static void AddFactionElement(CResGFF& gff, CResList& list, uint32_t id, const char* name, uint32_t parent,
                                  uint16_t global) {
        CResStruct element;
        gff.AddListElement(&element, &list, id);
        gff.SetDword(&element, parent, "FactionParentID");
        gff.SetString(&element, name, "FactionName");
        gff.SetWord(&element, global, "FactionGlobal");
    }
};

TEST_F(FactionSystemTest, DefaultsComeFromTheTalkTableAndRepute) {
    FactionSystem factions;
    ASSERT_EQ(factions.Count(), 5);
    const char* names[] = {"Player", "Hostile", "Commoner", "Merchant", "Defender"};
    for (int32_t id = 0; id < 5; ++id) {
        EXPECT_EQ(factions.GetFactionName(id), names[id]);
        EXPECT_EQ(factions.GetParentId(id), -1);
        EXPECT_TRUE(factions.GetGlobal(id));
    }
    // The table has no PLAYER column, so the player holds no reputations, while each of the other
    // four holds one per row, five in all.
    EXPECT_TRUE(factions.GetFaction(0)->Reputations.empty());
    for (int32_t holder = 1; holder < 5; ++holder) EXPECT_EQ(factions.GetFaction(holder)->Reputations.size(), 5u);
    // The first argument is the target and the second the holder, so this reads row 0 of the
    // COMMONER column.
    EXPECT_EQ(factions.GetReputation(0, 2, false), 60);  // commoners toward the player
    EXPECT_EQ(factions.GetReputation(1, 3, false), 0);   // an empty cell
    EXPECT_EQ(factions.GetReputation(4, 4, false), 100);
    // Ids beyond the last faction are answered with -1, an empty name or false.
    EXPECT_EQ(factions.GetParentId(9), -1);
    EXPECT_EQ(factions.GetFactionName(9), "");
    EXPECT_FALSE(factions.SetReputation(9, 1, 5));
}

TEST_F(FactionSystemTest, MissingPairsAndAddingWithAndWithoutParent) {
    FactionSystem factions;
    // The last argument decides about a missing pair. With false the answer is -1 and nothing is
    // stored; with true the pair is created with 100, as the lines below show.
    EXPECT_EQ(factions.GetReputation(1, 0, false), -1);
    EXPECT_EQ(factions.GetFaction(0)->Reputations.size(), 0u);
    EXPECT_EQ(factions.GetReputation(1, 0, true), 100);
    EXPECT_EQ(factions.GetFaction(0)->GetReputation(1), 100);

    // A new system, because the pair created above would otherwise still be there.
    FactionSystem mirrored;
    // Id 3 is taken, so the call hands it back and adds nothing.
    EXPECT_EQ(mirrored.AddFaction(3, "again", -1), 3);
    EXPECT_EQ(mirrored.Count(), 5);
    // An id of -1 asks for the next free one, which is 5 after the five defaults.
    const int32_t child = mirrored.AddFaction(-1, "Guild", 2);
    ASSERT_EQ(child, 5);
    EXPECT_EQ(mirrored.GetParentId(5), 2);
    for (int32_t other = 0; other < 6; ++other) {
        // The new faction sees others as its parent does, and others see it as they see the
        // parent. Its view of itself has no direct counterpart, so it is compared with the
        // parent's view of itself, the pair 2 and 2.
        const int32_t target = other == 5 ? 2 : other;
        EXPECT_EQ(mirrored.GetReputation(5, other, false), mirrored.GetReputation(2, other, false)) << other;
        EXPECT_EQ(mirrored.GetReputation(other, 5, false), mirrored.GetReputation(target, 2, false)) << other;
    }
    // The player had no entry toward the parent, so adding the child filled in 100 for the parent
    // as well as for the child.
    EXPECT_EQ(mirrored.GetFaction(0)->GetReputation(2), 100);
    EXPECT_EQ(mirrored.GetFaction(0)->GetReputation(5), 100);

    // Without a parent there is nothing to copy, so no pair is created in either direction.
    const int32_t loner = mirrored.AddFaction(-1, "Loner", -1);
    EXPECT_EQ(loner, 6);
    EXPECT_TRUE(mirrored.GetFaction(6)->Reputations.empty());
    for (int32_t other = 0; other < 6; ++other) EXPECT_EQ(mirrored.GetFaction(other)->GetReputation(6), -1);
}

TEST_F(FactionSystemTest, RemovingCompactsIdsReputationsAndParents) {
    FactionSystem factions;
    // The parents form a chain, 7 to 6 to 5 to 1, so removing 5 tests both the child that loses
    // its parent and the one whose parent is renumbered.
    factions.AddFaction(-1, "five", 1);   // 5
    factions.AddFaction(-1, "six", 5);    // 6, a child of 5
    factions.AddFaction(-1, "seven", 6);  // 7, a child of 6
    // A value found nowhere else in the setup, which lets the test follow this pair when its
    // target moves from 7 to 6.
    factions.SetReputation(7, 2, 33);
    factions.RemoveFaction(5);
    ASSERT_EQ(factions.Count(), 7);
    EXPECT_EQ(factions.GetFactionName(5), "six");
    EXPECT_EQ(factions.GetFactionName(6), "seven");
    EXPECT_EQ(factions.GetParentId(5), 1);  // the removed faction's own parent
    EXPECT_EQ(factions.GetParentId(6), 5);  // followed its parent's new id
    EXPECT_EQ(factions.GetReputation(6, 2, false), 33);
    // The pair has to move, not be copied, so nothing may be left under the old id.
    EXPECT_EQ(factions.GetReputation(7, 2, false), -1);
    // With seven factions the valid targets are 0 to 6; an entry at 7 or above would point at no
    // faction.
    for (int i = 0; i < factions.Count(); ++i)
        for (const FactionReputation& entry : factions.GetFaction(i)->Reputations) EXPECT_LT(entry.TargetId, 7);
    factions.RemoveFaction(42);
    EXPECT_EQ(factions.Count(), 7);
    // The ids run from 0 to 6 without a gap, so there is no used one from 7 on and 7 is the first
    // free one.
    EXPECT_EQ(factions.GetNextUsedId(7), -1);
    EXPECT_EQ(factions.GetFirstFreeId(), 7);
}

TEST_F(FactionSystemTest, LoadOverlaysTheDefaults) {
    FactionSystem missing;
    // Without a saved file Load returns false, and the defaults from the constructor stay usable.
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.Count(), 5);

    WriteFactionFile([](CResGFF& gff, CResStruct& top) {
        CResList list;
        gff.AddList(&list, &top, "FactionList");
        AddFactionElement(gff, list, 0, "Player", 0xFFFFFFFF, 1);
        AddFactionElement(gff, list, 1, "Hostile", 0xFFFFFFFF, 1);
        // Differs from the default Commoner in all three fields, to show which of them Load takes
        // over.
        AddFactionElement(gff, list, 2, "Renamed", 7, 0);
        gff.AddList(&list, &top, "RepList");
        struct Rep {
            uint32_t target, holder, value;
        };
        // Only the first element names two known factions, and it replaces repute's 0. The others
        // have an unknown target and no holder; Load must still succeed and add no faction for
        // them.
        for (Rep rep : {Rep{0, 1, 42}, Rep{99, 1, 5}, Rep{0, 0xFFFFFFFF, 5}}) {
            CResStruct element;
            gff.AddListElement(&element, &list, 0);
            gff.SetDword(&element, rep.target, "FactionID1");
            gff.SetDword(&element, rep.holder, "FactionID2");
            gff.SetDword(&element, rep.value, "FactionRep");
        }
    });
    FactionSystem factions;
    EXPECT_TRUE(factions.Load());
    EXPECT_EQ(factions.Count(), 5);
    EXPECT_EQ(factions.GetFactionName(2), "Commoner");  // the default's name stays
    EXPECT_EQ(factions.GetParentId(2), -1);
    EXPECT_FALSE(factions.GetGlobal(2));                // the global flag is applied
    EXPECT_EQ(factions.GetReputation(0, 1, false), 42);
    EXPECT_EQ(factions.GetFactionName(4), "Defender");  // beyond the file's list

    // An element without its parent id is still added but ends the reading.
    WriteFactionFile([](CResGFF& gff, CResStruct& top) {
        CResList list;
        gff.AddList(&list, &top, "FactionList");
        // The five defaults are complete, so the broken element below is the first one that can
        // stop the reading.
        for (uint32_t id = 0; id < 5; ++id) AddFactionElement(gff, list, id, "x", 0xFFFFFFFF, 1);
        CResStruct element;
        gff.AddListElement(&element, &list, 5);
        gff.SetString(&element, "NoParent", "FactionName");
        AddFactionElement(gff, list, 6, "Never", 0xFFFFFFFF, 1);
        gff.AddList(&list, &top, "RepList");
        gff.AddListElement(&element, &list, 0);
        gff.SetDword(&element, 0, "FactionID1");
        gff.SetDword(&element, 1, "FactionID2");
        // This pair would change the reputation from 0 to 7, which makes it visible whether the
        // list was read at all.
        gff.SetDword(&element, 7, "FactionRep");
    });
    FactionSystem stopped;
    EXPECT_FALSE(stopped.Load());
    ASSERT_EQ(stopped.Count(), 6);
    EXPECT_EQ(stopped.GetFactionName(5), "NoParent");
    // The missing field reads as 0, so this faction ends up under the player and not at -1.
    EXPECT_EQ(stopped.GetParentId(5), 0);
    EXPECT_EQ(stopped.GetReputation(0, 1, false), 0);  // RepList skipped: repute's value stays
}

TEST_F(FactionSystemTest, SaveWritesBothListsInOrder) {
    FactionSystem factions;
    ASSERT_TRUE(factions.Save());
    // Reads the saved file back through the resource manager, by name and type, instead of by
    // path.
    CResGFF gff(2038, "FAC ", CResRef("repute"));
    ASSERT_TRUE(gff.IsLoaded());
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    CResList list;
    ASSERT_TRUE(gff.GetList(&list, &top, "FactionList"));
    ASSERT_EQ(gff.GetListCount(&list), 5u);
    bool found = false;
    for (uint32_t i = 0; i < 5; ++i) {
        CResStruct element;
        gff.GetListElement(&element, &list, i);
        EXPECT_EQ(gff.GetStructID(&element), i);
        EXPECT_STREQ(gff.GetFieldLabel(&element, 0), "FactionParentID");
        EXPECT_STREQ(gff.GetFieldLabel(&element, 1), "FactionName");
        EXPECT_STREQ(gff.GetFieldLabel(&element, 2), "FactionGlobal");
        EXPECT_EQ(gff.GetDword(&element, "FactionParentID", found), 0xFFFFFFFFu);
        EXPECT_EQ(gff.GetFieldType(&element, "FactionGlobal"), CResGFF::FIELD_WORD);
    }
    ASSERT_TRUE(gff.GetList(&list, &top, "RepList"));
    // Five targets times four holders; the player holds no entries and so adds none.
    ASSERT_EQ(gff.GetListCount(&list), 20u);
    for (uint32_t i = 0; i < 20; ++i) {
        CResStruct element;
        gff.GetListElement(&element, &list, i);
        EXPECT_EQ(gff.GetStructID(&element), i);
        // The target is the outer loop and the holder the inner one, starting at 1. Element 7 has
        // target 7 / 4 = 1 and holder 7 % 4 + 1 = 4.
        EXPECT_EQ(gff.GetDword(&element, "FactionID1", found), i / 4);
        EXPECT_EQ(gff.GetDword(&element, "FactionID2", found), i % 4 + 1);
    }
}

}  // namespace
