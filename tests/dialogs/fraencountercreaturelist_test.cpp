// The encounter creature list frame on the built sample game's creature blueprints, with
// palette trees of the test's own and a recording host in place of the main window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialoghost.h"
#include "dialogs/fraencountercreaturelist.h"
#include "exobase/tlktable.h"
#include "palette/palettedata.h"
#include "objects/creaturetemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/uitest.h"
#include "services/tlkstrings.h"
#include "support/scratchfolder.h"
#include "sampledialogfixture.h"

namespace {

using namespace plat::ui;

// Two palette trees the test owns, standing in for the palette pane, and an editor that
// rewrites a custom creature's tag when it is edited in place.
class RecordingHost final : public DialogHost {
public:
    explicit RecordingHost(TWinControl* owner) : standard(New<TTreeView>(owner, owner, "tvHostStandard")), custom(New<TTreeView>(owner, owner, "tvHostCustom")) {}
    TTreeView* CreaturePaletteTree(bool isCustom) override { return isCustom ? custom : standard; }
    // Each call is recorded before onEdit runs, with " copy" added for a copy, and the answer is
    // mrOk so the frame goes on as after a confirmed edit.
    int EditBlueprint(TTreeNode* node, bool copy) override {
        edits.push_back(plat::rtl::ToAnsi(node->Text()) + (copy ? " copy" : ""));
        if (onEdit) onEdit(node, copy);
        return mrOk;
    }
    void RefreshContentsConversations() override {}
    void RefreshContentsScripts() override {}
    // The node gets a raw pointer to the data and the host keeps ownership in owned. Moving the
    // unique_ptr afterwards does not move the object, so the node's pointer stays valid.
    TTreeNode* Add(bool isCustom, TTreeNode* parent, const char* text, const char* resRef) {
        TTreeView* tree = isCustom ? custom : standard;
        auto data = std::make_unique<PaletteData>();
        data->ResourceType = 2027;
        data->ResRef = CResRef(CExoString(resRef));
        TTreeNode* node = tree->Items().AddChildObject(parent, plat::rtl::ToUString(text), data.get());
        owned.push_back(std::move(data));
        return node;
    }
    TTreeView *standard, *custom;
    std::vector<std::string> edits;
    // Left empty by default, in which case an edit changes nothing.
    std::function<void(TTreeNode*, bool)> onEdit;
    // Must outlive the use of the nodes, which hold plain pointers into it.
    std::vector<std::unique_ptr<PaletteData>> owned;
};

class EncounterCreatureListTest : public SampleDialogFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame(true));
        form = Create<TForm>(nullptr);
        // Created with the form as its owner, and TearDown frees just the form.
        frame = new TfraEncounterCreatureList(form);
        frame->SetParent(form);
        host = std::make_unique<RecordingHost>(form);
        // The tests select nodes by absolute index, in which the category counts too: Beasts is 0,
        // Boulder 1, Wayfarer 2 and Lost 3. Adding a node in between shifts those numbers.
        TTreeNode* beasts = host->standard->Items().AddChild(nullptr, u"Beasts");
        host->Add(false, beasts, "Boulder", "kr_boulder");
        host->Add(false, beasts, "Wayfarer", "kr_wayfarer");
        host->Add(false, beasts, "Lost", "kr_nosuchcreature");
        TTreeNode* mine = host->custom->Items().AddChild(nullptr, u"Mine");
        // No blueprint is written for this entry here; a test that needs it calls
        // WriteCustomWayfarer first.
        host->Add(true, mine, "My Wayfarer", "kr_mywayfarer");
        frame->Localize();
        // The frame works on the test's own list, so tests can read the result of each action
        // straight from it.
        frame->SetCreatureList(&list);
        frame->SetListChangedHandler([this](int n) { changes.push_back(n); });
        frame->SetMainFrame(host.get());
    }
    void TearDown() override {
        frame->tvStandardCreatures->Items().Clear();
        frame->tvCustomCreatures->Items().Clear();
        // The form goes first and the host is destroyed later with the fixture, so the palette
        // data is still there while the trees are being freed.
        form->Free();
        g_pTlkTable = nullptr;
    }
    // Shows the standard page before selecting, since the add action has two trees to choose from.
    // The index is absolute, so 0 picks the category.
    void AddStandard(int absoluteIndex) {
        frame->pcCreaturePalettes->SetActivePage(frame->tsStandardPalette);
        frame->tvStandardCreatures->SetSelected(frame->tvStandardCreatures->Items().Item(absoluteIndex));
        frame->actAddCreatureExecute(frame->bAddCreature);
    }
    // Column comes first, then row; row 0 is the header, so list[i] is in row i + 1.
    std::string Cell(int col, int row) { return plat::rtl::ToAnsi(frame->sgCreatureList->Cells(col, row)); }
    // A custom copy of the sample wayfarer under another tag.
    void WriteCustomWayfarer(const char* tag) {
        TKRCreatureTemplate wayfarer;
        ASSERT_TRUE(wayfarer.Load("kr_wayfarer", -1));
        wayfarer.Tag = CExoString(tag);
        // The name inside the blueprint has to match both the file name below and the palette
        // entry added in SetUp.
        wayfarer.TemplateResRef = CResRef(CExoString("kr_mywayfarer"));
        ASSERT_TRUE(wayfarer.SaveToFile((folder.Path() + "\\work\\kr_mywayfarer.UTC").c_str()));
        // The file was written behind the resource manager's back, so the directory is read again
        // to pick up the new or changed blueprint.
        services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:"));
    }

    TForm* form = nullptr;
    TfraEncounterCreatureList* frame = nullptr;
    std::unique_ptr<RecordingHost> host;
    TKREncounterCreatureList list;
    // Holds the number passed to each change notice, which the tests expect to be the new entry
    // count.
    std::vector<int> changes;
};

TEST_F(EncounterCreatureListTest, RatingsShowWholeOrWithThreeDecimals) {
    struct Case {
        float rating;
        const char* text;
    };
    // Of these cases, those of 1 and above lose their fraction, so 12.4 shows as "12", while 0.5
    // and 0 get three decimals.
    for (const Case& c : {Case{0.5f, "0.500"}, Case{3.0f, "3"}, Case{0.0f, "0.000"}, Case{1.0f, "1"}, Case{12.4f, "12"}})
        EXPECT_EQ(plat::rtl::ToAnsi(TfraEncounterCreatureList::RatingText(c.rating)), c.text) << c.rating;
}

TEST_F(EncounterCreatureListTest, AddsInRatingOrderRefusesDuplicatesAndRemoves) {
    // An empty list still has two rows, the header and one blank row.
    EXPECT_EQ(frame->sgCreatureList->RowCount(), 2);
    EXPECT_EQ(Cell(4, 0), plat::rtl::ToAnsi(plat::rtl::ToUString(GetTlkString(67132).Text())));
    // A category node adds nothing.
    AddStandard(0);
    EXPECT_TRUE(list.empty());
    // Added out of order on purpose, so the sort check below cannot pass by accident of insertion
    // order.
    AddStandard(2);  // wayfarer
    AddStandard(1);  // boulder
    AddStandard(2);  // wayfarer again: refused and freed
    AddStandard(3);  // a blueprint that does not exist: listed, marked invalid
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 1; i < list.size(); ++i) {
        const auto& a = *list[i - 1];
        const auto& b = *list[i];
        // Neighbours must rise by rating, and entries with equal ratings must follow each other by
        // name without regard to case.
        EXPECT_TRUE(a.CR < b.CR || (a.CR == b.CR && a.Name.CompareNoCase(b.Name) <= 0)) << i;
    }
    EXPECT_EQ(changes.back(), 3);
    ASSERT_EQ(frame->sgCreatureList->RowCount(), 4);
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(Cell(3, row), std::string(list[static_cast<size_t>(row - 1)]->ResRef.CopyToString().Text()));
        EXPECT_EQ(Cell(0, row), plat::rtl::ToAnsi(TfraEncounterCreatureList::RatingText(list[static_cast<size_t>(row - 1)]->CR)));
    }
    int invalid = 0;
    for (const auto& e : list) invalid += e->Valid == 0;
    EXPECT_EQ(invalid, 1);
    // Removing the selected row; an empty list removes nothing and keeps one blank row.
    frame->sgCreatureList->SetRow(1);
    // Copied before the removal, because the entries move up and list[1] then means another
    // creature. Grid row 1 is list[0], so the old second entry must come first afterwards.
    const CResRef second = list[1]->ResRef;
    frame->bRemoveCreatureClick(nullptr);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->ResRef, second);
    // Emptied without going through the frame, so the grid has to be refreshed by hand.
    list.clear();
    frame->RefreshGrid(&list);
    frame->bRemoveCreatureClick(nullptr);
    EXPECT_EQ(frame->sgCreatureList->RowCount(), 2);
    EXPECT_EQ(Cell(1, 1), "");
}

TEST_F(EncounterCreatureListTest, SingleSpawnTogglesAndTheHeaderStaysUnselectable) {
    AddStandard(1);
    ASSERT_EQ(list.size(), 1u);
    // Passed by reference: the handler clears it to refuse the selection.
    bool can = true;
    frame->sgCreatureListSelectCell(frame->sgCreatureList, 4, 0, can);
    EXPECT_FALSE(can);
    EXPECT_EQ(list[0]->SingleSpawn, 0);
    // Selects as a user would, which must reach the same handler and toggle the flag from 0 to 1.
    EXPECT_TRUE(frame->sgCreatureList->UserSelectCell(4, 1));
    EXPECT_EQ(list[0]->SingleSpawn, 1);
    can = true;
    frame->sgCreatureListSelectCell(frame->sgCreatureList, 4, 1, can);
    EXPECT_EQ(list[0]->SingleSpawn, 0);
    // Another column leaves the flag alone.
    frame->sgCreatureListSelectCell(frame->sgCreatureList, 1, 1, can);
    EXPECT_EQ(list[0]->SingleSpawn, 0);
}

TEST_F(EncounterCreatureListTest, EditingACustomCreatureRebuildsItsEntry) {
    WriteCustomWayfarer("KR_OLD_TAG");
    frame->pcCreaturePalettes->SetActivePage(frame->tsCustomPalette);
    frame->pcCreaturePalettesChange(nullptr);
    EXPECT_TRUE(frame->miEditCreature->Visible());
    EXPECT_FALSE(frame->miEditCopy->Visible());
    frame->tvCustomCreatures->SetSelected(frame->tvCustomCreatures->Items().Item(1));
    frame->actAddCreatureExecute(nullptr);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Cell(2, 1), "KR_OLD_TAG");
    // From here on every edit, copy or not, rewrites the blueprint with the new tag. The list can
    // therefore show the old tag only because the frame did not rebuild the entry.
    host->onEdit = [this](TTreeNode*, bool) { WriteCustomWayfarer("KR_NEW_TAG"); };
    // As a copy the list stays as it is.
    frame->tvCustomCreatures->SetSelected(frame->tvCustomCreatures->Items().Item(1));
    // The sender decides the kind of edit: actEditCopy asks for a copy, actEditCreature for an
    // edit in place.
    frame->actEditCreatureExecute(frame->actEditCopy);
    EXPECT_EQ(Cell(2, 1), "KR_OLD_TAG");
    // In place the entry is rebuilt from the edited blueprint.
    frame->tvCustomCreatures->SetSelected(frame->tvCustomCreatures->Items().Item(1));
    host->custom->SetSelected(host->custom->Items().Item(1));
    frame->actEditCreatureExecute(frame->actEditCreature);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Tag, CExoString("KR_NEW_TAG"));
    EXPECT_EQ(Cell(2, 1), "KR_NEW_TAG");
    EXPECT_EQ(host->edits, (std::vector<std::string>{"My Wayfarer copy", "My Wayfarer"}));
    // A standard creature is always edited as a copy, and the custom page shows afterwards.
    frame->pcCreaturePalettes->SetActivePage(frame->tsStandardPalette);
    frame->tvStandardCreatures->SetSelected(frame->tvStandardCreatures->Items().Item(1));
    // Sent as an edit in place, yet the host must see "Boulder copy".
    frame->actEditCreatureExecute(frame->actEditCreature);
    EXPECT_EQ(host->edits.back(), "Boulder copy");
    EXPECT_EQ(frame->pcCreaturePalettes->ActivePage(), frame->tsCustomPalette);
}

}  // namespace
