// The row chooser over a fixture table: which rows are listed, their order, the chosen row,
// and the embedded form.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "item/dlgchooser.h"
#include "item/itemtexts.h"
#include "itemeditfixture.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

// Writes a small table before the test body runs. The chooser keeps a node's table row in
// StateIndex, so the tests compare rows as well as texts.
class ChooserTest : public krtest::ItemEditTest {
protected:
    void SetUp() override {
        ItemEditTest::SetUp();
        // Rows 0 "****", 1 zero, 2 and 4 the same text, 3 a StrRef without text, 5 no name cell.
        WriteTable("kinds", krtest::TwoDaText({"Name", "Label"}, {{"****", "a"}, {"0", "b"}, {"341", "c"},
                                                                 {"999", "d"}, {"341", "e"}, {"340", "f"}}));
    }
    // Walks the top-level siblings in display order and pairs the text with StateIndex. The pair
    // is what tells the two nodes that read "Bright" apart.
    static std::vector<std::pair<std::string, int>> Nodes(TdlgChooser& dlg) {
        std::vector<std::pair<std::string, int>> nodes;
        for (TTreeNode* n = dlg.tvDisplay->Items().GetFirstNode(); n; n = n->getNextSibling())
            nodes.emplace_back(ItemAnsi(n->Text()), n->StateIndex());
        return nodes;
    }
};

TEST_F(ChooserTest, ListsNamedRowsSortedAndIgnoresCase) {
    auto* dlg = new TdlgChooser(nullptr);
    dlg->FillFrom2DA("KINDS", "name");
    // StrRef 341 gives "Bright" for rows 2 and 4; both stay listed, row 2 first. StrRef 340 gives
    // "Dim" for row 5, which sorts after them.
    const std::vector<std::pair<std::string, int>> expected = {{"Bright", 2}, {"Bright", 4}, {"Dim", 5}};
    EXPECT_EQ(Nodes(*dlg), expected);
    // An unknown column or table leaves the earlier list in place instead of emptying it.
    dlg->FillFrom2DA("kinds", "nosuchcolumn");
    dlg->FillFrom2DA("nosuchtable", "name");
    EXPECT_EQ(Nodes(*dlg), expected);
    EXPECT_FALSE(dlg->m_bOk->Enabled());
    dlg->Free();
}

TEST_F(ChooserTest, OkReturnsTheNodesOwnRowAndCancelKeepsIt) {
    // Both equal texts are tried, because a row looked up by text would give the same answer
    // twice.
    for (int pick : {0, 1}) {
        auto* dlg = new TdlgChooser(nullptr);
        dlg->FillFrom2DA("kinds", "Name");
        plat::testkit::ModalScript script;
        // The script is registered first, since ShowModal does not return until the form closes.
        script.Form("dlgChooser", Match::Exact(u"Select Type"), [&](TForm&, Driver& d) {
            EXPECT_FALSE(dlg->m_bOk->Enabled());
            TTreeNode* node = dlg->tvDisplay->Items().GetFirstNode();
            if (pick == 1) node = node->getNextSibling();
            ASSERT_TRUE(d.SelectNode(node));
            EXPECT_TRUE(dlg->m_bOk->Enabled());
            // The double-click stands in for the OK button, hence mrOk below.
            d.DoubleClick(dlg->tvDisplay);
        });
        EXPECT_EQ(dlg->ShowModal(), mrOk);
        EXPECT_EQ(dlg->FChosenRow, pick == 0 ? 2 : 4);
        dlg->Free();
    }
    auto* dlg = new TdlgChooser(nullptr);
    dlg->FillFrom2DA("kinds", "Name");
    plat::testkit::ModalScript script;
    script.Form("dlgChooser", Match::Exact(u"Select Type"), [&](TForm&, Driver& d) {
        ASSERT_TRUE(d.SelectNode(dlg->tvDisplay->Items().GetFirstNode()));
        d.Click(dlg->m_bCancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    // The selected node belongs to row 2, yet Cancel leaves the chosen row at 0.
    EXPECT_EQ(dlg->FChosenRow, 0);
    dlg->Free();
}

TEST_F(ChooserTest, EmbeddedShowsOnlyTheTree) {
    auto* dlg = new TdlgChooser(nullptr);
    // The non-embedded state is checked first, so the hidden buttons below are known to come from
    // the switch.
    dlg->SetEmbedded(false);
    EXPECT_TRUE(dlg->m_bOk->Visible());
    dlg->SetEmbedded(true);
    EXPECT_FALSE(dlg->m_bOk->Visible());
    EXPECT_FALSE(dlg->m_bCancel->Visible());
    EXPECT_EQ(dlg->tvDisplay->Align(), alClient);
    EXPECT_EQ(dlg->BorderStyle(), bsNone);
    dlg->Free();
}

}  // namespace
