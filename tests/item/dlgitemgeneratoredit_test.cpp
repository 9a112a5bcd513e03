// The random item generator editor and the generator chooser on the built sample game and its
// module, with a recording host in place of the main window: the names a new blueprint may take,
// the contents dragged in from the item tree and dropped on the trash, the round trip through a
// saved UTG, the nested item editor with the idle handler handed back, and the chooser's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "palette/palettedata.h"
#include "item/dlgchooser.h"
#include "item/dlggeneratorchooser.h"
#include "item/dlgitemedit.h"
#include "item/dlgitemgeneratoredit.h"
#include "item/itemdialoghost.h"
#include "item/itemtexts.h"
#include "objects/container.h"
#include "objects/itemtemplate.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "itemsamplefixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

std::string StrOf(const CExoString& text) { return text.Text() ? text.Text() : ""; }
std::string NameOf(const CResRef& resRef) { return StrOf(CExoString(resRef)); }
std::vector<std::string> Names(const std::vector<CResRef>& list) {
    std::vector<std::string> names;
    for (const CResRef& r : list) names.push_back(NameOf(r));
    return names;
}

TTreeNode* FindGeneratorNode(TTreeView* tree, const std::string& label) {
    for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
        if (ItemAnsi(n->Text()) == label) return n;
    return nullptr;
}

TPoint Middle(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// Stands in for the main window: palettes of a category and blueprints each, and counts of the
// calls that hand back the idle handler and the GL context.
class RecordingHost : public ItemDialogHost {
public:
    struct Leaf {
        const char* category;
        const char* caption;
        uint16_t type;
        const char* resRef;
        bool custom;
    };
    explicit RecordingHost(std::vector<Leaf> leaves) : leaves_(std::move(leaves)) {
        for (const Leaf& leaf : leaves_) {
            auto record = std::make_unique<PaletteData>();
            record->ResourceType = leaf.type;
            record->ResRef = CResRef(leaf.resRef);
            records_.push_back(std::move(record));
        }
        g_pItemDialogHost = this;
    }
    ~RecordingHost() override { g_pItemDialogHost = nullptr; }

    void CopyPaletteTree(uint16_t type, bool custom, TTreeView* target) override {
        copies.push_back({type, custom});
        for (size_t i = 0; i < leaves_.size(); ++i) {
            const Leaf& leaf = leaves_[i];
            if (leaf.type != type || leaf.custom != custom) continue;
            TTreeNode* category = nullptr;
            for (TTreeNode* n = target->Items().GetFirstNode(); n; n = n->getNextSibling())
                if (ItemAnsi(n->Text()) == leaf.category) category = n;
            if (!category) category = target->Items().Add(nullptr, ItemWide(std::string(leaf.category)));
            target->Items().AddChildObject(category, ItemWide(std::string(leaf.caption)), records_[i].get());
        }
    }
    void RestoreIdleHandler() override { ++restores; }
    void MakeViewerContextCurrent() override { ++contexts; }

    // The palette changes after the copy: the dialog's records must be its own.
    void ForgetRecords() {
        for (auto& record : records_) record->ResRef = CResRef("gone");
    }

    std::vector<std::pair<uint16_t, bool>> copies;
    int restores = 0;
    int contexts = 0;

private:
    std::vector<Leaf> leaves_;
    std::vector<std::unique_ptr<PaletteData>> records_;
};

const std::vector<RecordingHost::Leaf> kPalettes = {
    {"Weapons", "Traveller's Blade", 2025, "kr_blade001", false},
    {"Jewellery", "Old Helm", 2025, "kr_helm001", false},
    {"Jewellery", "Wayfarer's Amulet", 2025, "kr_amulet001", true},
    {"Treasure", "Common Treasure", 2055, "kr_rig_common", false},
    {"Treasure", "Wayside Finds", 2055, "kr_rig_wayside", true},
};

// A window with a preview of its own that opens the generator editor.
class PreviewOwnerForm : public TForm, public PreviewIdleOwner {
public:
    PreviewOwnerForm() : TForm(nullptr) {}
    void RestartPreviewIdle() override { ++restarts; }
    int restarts = 0;
};

class GeneratorEditorTest : public SampleItemEditor {
protected:
    TdlgItemGeneratorEdit* Editor(const char* resRef, bool newBlueprint, TComponent* owner = nullptr) {
        auto* dialog = new TdlgItemGeneratorEdit(owner, false, newBlueprint);
        CResRef name(resRef);
        EXPECT_TRUE(dialog->CheckResRef(name, true));
        return dialog;
    }
    void Refresh() { g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:")); }
    bool Exists(const char* resRef, uint16_t type) { return g_pExoResMan->Exists(CResRef(resRef), type); }
    RecordingHost host{kPalettes};
};

TEST_F(GeneratorEditorTest, ANewBlueprintTakesOnlyAFreeWellFormedName) {
    // An older generator of the name kr_old_rig, as a BTG in the work folder.
    TKRItemGeneratorTemplate old;
    ASSERT_TRUE(old.SaveToFile((workHost + "/kr_old_rig.btg").c_str()));
    // A folder in the way of kr_blocked.utg makes its write fail.
    std::filesystem::create_directory(workHost + "/kr_blocked.utg");
    Refresh();
    ASSERT_TRUE(Exists("kr_old_rig", 2054));

    TdlgItemGeneratorEdit* dialog = Editor("kr_rig_common", true);
    const std::string proposed = StrOf(dialog->ResRefText());
    EXPECT_NE(proposed, "kr_rig_common");
    EXPECT_EQ(proposed.rfind("kr_rig_common", 0), 0u);
    EXPECT_FALSE(Exists(proposed.c_str(), 2055));

    ModalScript script;
    script.Form("dlgItemGeneratorEdit", Match::Any(), [&](TForm& form, Driver& d) {
        EXPECT_EQ(ItemAnsi(dialog->eResRef->Text()), proposed);
        EXPECT_EQ(ItemAnsi(dialog->eTag->Text()), proposed);  // a new blueprint's tag is its name
        EXPECT_FALSE(dialog->eResRef->ReadOnly());
        d.SelectTab(dialog->pcProperties, dialog->tsAdvanced);
        struct Case {
            const char* typed;
            const char* shown;  // the box after typing and after the refusal
        };
        const Case refused[] = {
            {"kr_rig_common", "kr_rig_common"},  // taken as UTG
            {"kr_old_rig", "kr_old_rig"},        // taken as BTG
            {"", ""},                            // empty
        };
        for (const Case& c : refused) {
            SCOPED_TRACE(c.typed);
            dialog->eResRef->SetText(u"");
            d.Type(dialog->eResRef, ItemWide(std::string(c.typed)));
            d.Click(dialog->bOk);
            EXPECT_EQ(form.ModalResult(), mrNone);
            EXPECT_EQ(ItemAnsi(dialog->eResRef->Text()), c.shown);
        }
        // Separators are filtered while typing.
        dialog->eResRef->SetText(u"");
        d.Type(dialog->eResRef, u"kr blocked!");
        EXPECT_EQ(ItemAnsi(dialog->eResRef->Text()), "krblocked");
        dialog->eResRef->SetText(u"kr_blocked");
        script.Box(Match::Any(), Match::Any(), IDOK);
        d.Click(dialog->bOk);
        EXPECT_EQ(form.ModalResult(), mrNone);

        dialog->eResRef->SetText(u"kr_rig_new");
        d.Click(dialog->bOk);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    const auto& log = script.Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1].kind, plat::testkit::ModalKind::Box);  // the warning of the failed write
    EXPECT_EQ(NameOf(dialog->ResRef()), "kr_rig_new");
    dialog->Free();

    TKRItemGeneratorTemplate back;
    ASSERT_TRUE(back.Load("kr_rig_new", 2055));
    EXPECT_EQ(NameOf(back.TemplateResRef), "kr_rig_new");
    EXPECT_EQ(Names(back.ResRefList), (std::vector<std::string>{"kr_amulet001", "kr_blade001"}));
    EXPECT_EQ(back.Value, 3);
}

TEST_F(GeneratorEditorTest, ContentsComeFromTheItemTreeAndGoToTheTrash) {
    TdlgItemGeneratorEdit* dialog = Editor("kr_rig_common", false);
    // Both item palettes, merged by category, and records of the dialog's own.
    EXPECT_EQ(host.copies, (std::vector<std::pair<uint16_t, bool>>{{2025, false}, {2025, true}}));
    host.ForgetRecords();
    ModalScript script;
    script.Form("dlgItemGeneratorEdit", Match::Any(), [&](TForm&, Driver& d) {
        TDrawGrid* grid = dialog->dgContents;
        EXPECT_EQ(Names(dialog->Contents()), (std::vector<std::string>{"kr_amulet001", "kr_blade001"}));
        EXPECT_EQ(grid->RowCount(), 3);
        TTreeNode* amulet = FindGeneratorNode(dialog->tvItems, "Wayfarer's Amulet");
        TTreeNode* jewellery = FindGeneratorNode(dialog->tvItems, "Jewellery");
        ASSERT_TRUE(amulet && jewellery);
        EXPECT_EQ(amulet->Parent(), jewellery);
        EXPECT_EQ(NameOf(TdlgItemGeneratorEdit::NodeRecord(amulet)->ResRef), "kr_amulet001");

        // A blueprint dropped on the grid comes above the empty row and is selected.
        d.Drag(dialog->tvItems, Middle(dialog->tvItems->NodeRect(amulet)), grid, {40, grid->ClientHeight() - 4});
        EXPECT_EQ(Names(dialog->Contents()),
                  (std::vector<std::string>{"kr_amulet001", "kr_blade001", "kr_amulet001"}));
        EXPECT_EQ(grid->Row(), 2);
        EXPECT_EQ(grid->RowCount(), 4);
        // A category is no blueprint; a tree node is refused by the trash.
        d.Drag(dialog->tvItems, Middle(dialog->tvItems->NodeRect(jewellery)), grid, {40, 10});
        d.Drag(dialog->tvItems, Middle(dialog->tvItems->NodeRect(amulet)), dialog->imTrash, {16, 16});
        EXPECT_EQ(dialog->Contents().size(), 3u);
        // A row dragged onto the trash goes.
        const TPoint first = Middle(grid->CellRect(1, 0));
        d.Drag(grid, first, dialog->imTrash, {16, 16});
        EXPECT_EQ(Names(dialog->Contents()), (std::vector<std::string>{"kr_blade001", "kr_amulet001"}));
        EXPECT_EQ(grid->RowCount(), 3);
        // The empty row on the trash takes nothing away.
        grid->SetRow(2);
        d.Drag(grid, Middle(grid->CellRect(1, 2)), dialog->imTrash, {16, 16});
        EXPECT_EQ(dialog->Contents().size(), 2u);
        d.Click(dialog->bOk);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    dialog->Free();
    TKRItemGeneratorTemplate back;
    ASSERT_TRUE(back.Load("kr_rig_common", 2055));
    EXPECT_EQ(Names(back.ResRefList), (std::vector<std::string>{"kr_blade001", "kr_amulet001"}));
}

TEST_F(GeneratorEditorTest, TheFormRoundTripsThroughASavedFile) {
    TdlgItemGeneratorEdit* dialog = Editor("kr_rig_wayside", false);
    ModalScript script;
    script.Form("dlgItemGeneratorEdit", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_EQ(ItemAnsi(dialog->eName->Text()), "Wayside Finds");
        EXPECT_EQ(ItemAnsi(dialog->eTag->Text()), "KR_RIG_WAYSIDE");
        EXPECT_EQ(ItemAnsi(dialog->eResRef->Text()), "kr_rig_wayside");
        EXPECT_TRUE(dialog->eResRef->ReadOnly());
        EXPECT_EQ(dialog->cbTreasureValue->Items().Count(), 5);
        EXPECT_EQ(ItemAnsi(dialog->cbTreasureValue->Text()), "Modest");
        EXPECT_FALSE(dialog->cbScaleByLevel->Checked());
        EXPECT_EQ(Names(dialog->Contents()), (std::vector<std::string>{"kr_amulet001", "kr_lost_blade"}));
        // Painting sizes each row by its base item; the lost blueprint draws as an empty item.
        TBitmap picture;
        picture.SetSize(dialog->dgContents->Width(), dialog->dgContents->Height());
        dialog->dgContents->PaintTo(picture);
        EXPECT_EQ(dialog->dgContents->RowHeights(0), 4 * 32 + 10);  // the amulet is a staff, four cells high
        EXPECT_EQ(dialog->dgContents->RowHeights(1), 3 * 32 + 10);  // an empty item is a short blade
        d.Screenshot(dialog, "basic");

        d.SelectTab(dialog->pcProperties, dialog->tsAdvanced);
        d.Screenshot(dialog, "advanced");
        d.Pick(dialog->cbTreasureValue, 4);
        d.Click(dialog->cbScaleByLevel);
        dialog->eTag->SetText(u"WAYSIDE");
        d.SelectTab(dialog->pcProperties, dialog->tsComments);
        dialog->mComments->SetText(u"Edited.");
        d.Click(dialog->bOk);
    });
    ASSERT_EQ(dialog->ShowModal(), mrOk);
    dialog->Free();
    ASSERT_TRUE(std::filesystem::exists(workHost + "/kr_rig_wayside.utg"));

    TKRItemGeneratorTemplate back;
    ASSERT_TRUE(back.Load("kr_rig_wayside", 2055));
    EXPECT_EQ(NameOf(back.TemplateResRef), "kr_rig_wayside");
    EXPECT_EQ(back.LocName.StrRef, 90945u);
    EXPECT_EQ(StrOf(back.Tag), "WAYSIDE");
    EXPECT_EQ(back.Value, 4);
    EXPECT_EQ(back.Scale, 1);
    EXPECT_EQ(StrOf(back.Comment), "Edited.");  // the memo keeps the text as typed
    EXPECT_EQ(Names(back.ResRefList), (std::vector<std::string>{"kr_amulet001", "kr_lost_blade"}));
}

// Read straight into the form: empty entries skipped, an empty tag replaced by the name, and a
// value past the table's rows kept rather than shown.
TEST_F(GeneratorEditorTest, ObjectToFormKeepsWhatTheTableCannotShow) {
    auto* dialog = new TdlgItemGeneratorEdit(nullptr, false, false);
    CResRef name("kr_rig_odd");
    ASSERT_TRUE(dialog->CheckResRef(name, true));
    TKRItemGenerator generator;
    generator.TemplateResRef = CResRef("kr_rig_odd");
    generator.Value = 9;
    generator.ResRefList = {CResRef("kr_blade001"), CResRef(""), CResRef("kr_amulet001")};
    dialog->ObjectToForm(generator);
    EXPECT_EQ(dialog->cbTreasureValue->ItemIndex(), -1);
    EXPECT_EQ(ItemAnsi(dialog->eTag->Text()), "kr_rig_odd");
    EXPECT_EQ(Names(dialog->Contents()), (std::vector<std::string>{"kr_blade001", "kr_amulet001"}));
    EXPECT_EQ(dialog->dgContents->RowCount(), 3);
    TKRItemGenerator out;
    out.ResRefList = {CResRef("stale")};
    dialog->FormToObject(out);
    EXPECT_EQ(out.Value, 9);
    EXPECT_EQ(Names(out.ResRefList), (std::vector<std::string>{"kr_blade001", "kr_amulet001"}));
    EXPECT_EQ(StrOf(out.Tag), "kr_rig_odd");
    dialog->Free();
}

TEST_F(GeneratorEditorTest, NestedItemEditorsGiveTheIdleHandlerBack) {
    struct Case {
        const char* what;
        bool previewOwner;
        int restarts;  // of the owner's preview
        int restores;  // of the main window's handler
    };
    const Case cases[] = {{"owner with a preview", true, 1, 0}, {"no such owner", false, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.restores = host.contexts = 0;
        auto owner = std::make_unique<PreviewOwnerForm>();
        TdlgItemGeneratorEdit* dialog = Editor("kr_rig_common", false, c.previewOwner ? owner.get() : nullptr);
        ModalScript script;
        script.Form("dlgItemGeneratorEdit", Match::Any(), [&](TForm&, Driver& d) {
            // A right click selects the node under the mouse for the menu, whose Edit opens it.
            TTreeNode* blade = FindGeneratorNode(dialog->tvItems, "Traveller's Blade");
            ASSERT_NE(blade, nullptr);
            dialog->tvItems->SetSelected(FindGeneratorNode(dialog->tvItems, "Weapons"));
            const TRect row = dialog->tvItems->NodeRect(blade);
            d.MouseDown(dialog->tvItems, mbRight, ssRight, row.Left + 30, (row.Top + row.Bottom) / 2);
            d.MouseUp(dialog->tvItems, mbRight, 0, row.Left + 30, (row.Top + row.Bottom) / 2);
            EXPECT_EQ(dialog->tvItems->Selected(), blade);
            d.Click(dialog->Button2);
        });
        script.Popup("pmPalette", "miEdit");
        script.Form("dlgItemEdit", Match::Any(), [&](TForm& form, Driver& d) {
            auto& editor = static_cast<TdlgItemEdit&>(form);
            EXPECT_FALSE(editor.FCopy);
            EXPECT_FALSE(editor.FObjectMode);
            EXPECT_EQ(NameOf(editor.FResRef), "kr_blade001");
            EXPECT_EQ(ItemAnsi(editor.eName->Text()), "Traveller's Blade");
            d.Click(editor.bCancel);
        });
        EXPECT_EQ(dialog->ShowModal(), mrCancel);
        EXPECT_EQ(owner->restarts, c.restarts);
        EXPECT_EQ(host.restores, c.restores);
        EXPECT_EQ(host.contexts, 1);
        dialog->Free();
    }
}

TEST_F(GeneratorEditorTest, NewMakesAnItemBlueprintAndSelectsItsNode) {
    TdlgItemGeneratorEdit* dialog = Editor("kr_rig_common", false);
    CResRef made;
    ModalScript script;
    script.Form("dlgItemGeneratorEdit", Match::Any(), [&](TForm&, Driver& d) {
        d.Click(dialog->mbNew);
        EXPECT_EQ(NameOf(made), "w_sblade001");  // the name the item editor proposed
        TTreeNode* selected = dialog->tvItems->Selected();
        ASSERT_NE(selected, nullptr);
        const PaletteData* record = TdlgItemGeneratorEdit::NodeRecord(selected);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->ResourceType, 2025);
        EXPECT_EQ(NameOf(record->ResRef), NameOf(made));
        EXPECT_EQ(host.restores, 1);
        EXPECT_EQ(host.contexts, 1);
        // The tree stays sorted.
        std::vector<std::string> top;
        for (TTreeNode* n = dialog->tvItems->Items().GetFirstNode(); n; n = n->getNextSibling())
            top.push_back(ItemAnsi(n->Text()));
        EXPECT_TRUE(std::is_sorted(top.begin(), top.end()));
        d.Click(dialog->Button2);
    });
    script.Form("dlgChooser", Match::Any(), [&](TForm& form, Driver& d) {
        auto& chooser = static_cast<TdlgChooser&>(form);
        TTreeNode* blade = FindGeneratorNode(chooser.tvDisplay, "Short Blade");
        ASSERT_NE(blade, nullptr);
        blade->MakeVisible();
        ASSERT_TRUE(d.SelectNode(blade));
        d.Click(chooser.m_bOk);
    });
    script.Form("dlgItemEdit", Match::Any(), [&](TForm& form, Driver& d) {
        auto& editor = static_cast<TdlgItemEdit&>(form);
        EXPECT_TRUE(editor.FCopy);
        EXPECT_FALSE(editor.FObjectMode);
        EXPECT_EQ(editor.FBaseItem, 0);
        editor.SetPaletteCategory(3);
        d.Click(editor.bOK);
        made = editor.ResRef();
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    dialog->Free();
    EXPECT_TRUE(std::filesystem::exists(workHost + "/" + NameOf(made) + ".uti"));
}

class GeneratorChooserTest : public SampleItemEditor {
protected:
    RecordingHost host{kPalettes};
};

TEST_F(GeneratorChooserTest, AssignsRemovesAndWritesTheRandomListInOrder) {
    TKRContainer container(TKRContainer::kPlaceable, 1);
    ASSERT_TRUE(container.RandomList);
    *container.RandomList = {CResRef("kr_rig_old"), CResRef(""), CResRef("kr_rig_common")};
    auto* chooser = new TdlgGeneratorChooser(nullptr, &container);
    EXPECT_EQ(host.copies, (std::vector<std::pair<uint16_t, bool>>{{2055, false}, {2055, true}}));
    host.ForgetRecords();
    TStringGrid* grid = chooser->sgAssigned;
    auto rows = [&] {
        std::vector<std::string> texts;
        for (int r = 0; r < grid->RowCount(); ++r) texts.push_back(ItemAnsi(grid->Cells(0, r)));
        return texts;
    };
    EXPECT_EQ(rows(), (std::vector<std::string>{"Template Name", "kr_rig_old", "kr_rig_common", ""}));

    ModalScript script;
    script.Form("dlgGeneratorChooser", Match::Any(), [&](TForm& form, Driver& d) {
        d.Screenshot(&form, "chooser");
        // A category assigns nothing; a blueprint is appended.
        ASSERT_TRUE(d.SelectNode(FindGeneratorNode(chooser->tvGeneratorPalette, "Treasure")));
        d.Click(chooser->bAssign);
        ASSERT_TRUE(d.SelectNode(FindGeneratorNode(chooser->tvGeneratorPalette, "Wayside Finds")));
        d.Click(chooser->bAssign);
        EXPECT_EQ(rows(),
                  (std::vector<std::string>{"Template Name", "kr_rig_old", "kr_rig_common", "kr_rig_wayside", ""}));
        // "<-" on the empty last row removes nothing; on row 1 it removes the first entry.
        grid->SetRow(4);
        d.Click(chooser->bRemove);
        EXPECT_EQ(chooser->Assigned().size(), 3u);
        grid->SetRow(1);
        d.Click(chooser->bRemove);
        EXPECT_EQ(Names(chooser->Assigned()), (std::vector<std::string>{"kr_rig_common", "kr_rig_wayside"}));
        d.Click(chooser->bOk);
    });
    ASSERT_EQ(chooser->ShowModal(), mrOk);
    EXPECT_EQ(Names(*container.RandomList), (std::vector<std::string>{"kr_rig_common", "kr_rig_wayside"}));
    chooser->Free();

    // "<<" empties the list, and OK writes the empty list.
    auto* again = new TdlgGeneratorChooser(nullptr, &container);
    again->bRemoveAllClick(again->bRemoveAll);
    EXPECT_EQ(again->sgAssigned->RowCount(), 2);
    again->bOkClick(again->bOk);
    EXPECT_TRUE(container.RandomList->empty());
    again->Free();
}

TEST_F(GeneratorChooserTest, WithoutAContainerOkChangesNothing) {
    auto* chooser = new TdlgGeneratorChooser(nullptr);
    EXPECT_EQ(chooser->sgAssigned->RowCount(), 2);
    EXPECT_EQ(ItemAnsi(chooser->sgAssigned->Cells(0, 0)), "Template Name");
    TTreeNode* common = FindGeneratorNode(chooser->tvGeneratorPalette, "Common Treasure");
    ASSERT_NE(common, nullptr);
    chooser->tvGeneratorPalette->SetSelected(common);
    chooser->bAssignClick(chooser->bAssign);
    // The empty last row is never an entry.
    chooser->sgAssigned->SetRow(2);
    chooser->bRemoveClick(chooser->bRemove);
    EXPECT_EQ(chooser->Assigned().size(), 1u);
    chooser->bOkClick(chooser->bOk);
    EXPECT_EQ(chooser->ModalResult(), mrOk);
    chooser->Free();

    // An item has no random list: OK leaves it so.
    TKRContainer item(TKRContainer::kItem, 1);
    auto* onItem = new TdlgGeneratorChooser(nullptr, &item);
    onItem->bOkClick(onItem->bOk);
    EXPECT_FALSE(item.RandomList);
    onItem->Free();
}

}  // namespace
