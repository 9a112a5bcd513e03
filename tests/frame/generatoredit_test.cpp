// The random item generator editor over the running main window on the sample module, opened
// on the sample generator kr_rig_common as the palette's Edit opens it: its item tree holds the
// main window's standard and custom item palettes, a blade is dragged into the contents and
// opened in the nested item editor, which gives the idle handler back to the main window, and OK
// writes the UTG into the work folder, which reads back with the new entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "palette/palettedata.h"
#include "item/dlgitemedit.h"
#include "item/dlgitemgeneratoredit.h"
#include "item/itemdialoghost.h"
#include "item/itemtexts.h"
#include "modulefixture.h"
#include "objects/itemtemplate.h"
#include "plat/sys/paths.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

std::string Name(const CResRef& resRef) {
    const CExoString text(resRef);
    return text.Text() ? text.Text() : "";
}

class GeneratorEditInFrame : public krtest::ModuleFrameTest {
protected:
    void SetUp() override {
        ModuleFrameTest::SetUp();
        StartShownWithSampleModule();
    }
    void TearDown() override {
        if (frame) frame->SetModified(0);
        ModuleFrameTest::TearDown();
    }
};

TEST_F(GeneratorEditInFrame, ABladeDraggedInFromThePaletteIsSavedWithTheGenerator) {
    ASSERT_EQ(g_pItemDialogHost, static_cast<ItemDialogHost*>(frame));
    auto* dialog = new TdlgItemGeneratorEdit(frame, false, false);
    dialog->SetResType(2055);
    CResRef name("kr_rig_common");
    ASSERT_TRUE(dialog->CheckResRef(name, true));
    EXPECT_EQ(dialog->ResType(), 2055);

    ModalScript script;
    script.Form("dlgItemGeneratorEdit", Match::Any(), [&](TForm&, Driver& d) {
        // One tree of both item palettes: their categories merged, each once.
        std::vector<std::string> roots;
        for (TTreeNode* n = dialog->tvItems->Items().GetFirstNode(); n; n = n->getNextSibling())
            roots.push_back(ItemAnsi(n->Text()));
        EXPECT_EQ(roots, (std::vector<std::string>{"Armour", "Creature Items", "Items", "Module Only", "Weapons"}));
        TTreeNode* blade = nullptr;
        for (TTreeNode* n = dialog->tvItems->Items().GetFirstNode(); n; n = n->GetNext())
            if (ItemAnsi(n->Text()) == "Traveller's Blade") blade = n;
        ASSERT_NE(blade, nullptr);
        const PaletteData* record = TdlgItemGeneratorEdit::NodeRecord(blade);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->ResourceType, 2025);
        EXPECT_EQ(Name(record->ResRef), "kr_blade001");
        blade->MakeVisible();
        const TRect row = dialog->tvItems->NodeRect(blade);
        TDrawGrid* grid = dialog->dgContents;
        d.Drag(dialog->tvItems, {row.Left + 30, (row.Top + row.Bottom) / 2}, grid, {40, grid->ClientHeight() - 4});
        EXPECT_EQ(dialog->Contents().size(), 3u);
        EXPECT_EQ(grid->Row(), 2);
        // The blade opens in the nested item editor; when it closes, the main window has its
        // idle handler back.
        ASSERT_TRUE(d.SelectNode(blade));
        dialog->miEditClick(dialog->miEdit);
        EXPECT_TRUE(static_cast<bool>(Application->OnIdle));
        d.Click(dialog->bOk);
    });
    script.Form("dlgItemEdit", Match::Any(), [&](TForm& form, Driver& d) {
        auto& editor = static_cast<TdlgItemEdit&>(form);
        EXPECT_EQ(ItemAnsi(editor.eName->Text()), "Traveller's Blade");
        EXPECT_TRUE(static_cast<bool>(Application->OnIdle));  // the editor's own preview
        d.Click(editor.bCancel);
        EXPECT_FALSE(static_cast<bool>(Application->OnIdle));
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    dialog->Free();

    const std::string work =
        plat::sys::ToHost(g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")).Text());
    EXPECT_TRUE(std::filesystem::exists(work + "/kr_rig_common.utg"));
    TKRItemGeneratorTemplate back;
    ASSERT_TRUE(back.Load("kr_rig_common", 2055));
    std::vector<std::string> names;
    for (const CResRef& r : back.ResRefList) names.push_back(Name(r));
    EXPECT_EQ(names, (std::vector<std::string>{"kr_amulet001", "kr_blade001", "kr_blade001"}));
    EXPECT_EQ(back.Value, 3);
    EXPECT_EQ(back.Scale, 1);
}

}  // namespace
