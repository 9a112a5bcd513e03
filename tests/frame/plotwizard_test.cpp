// The plot wizard and the plot pane in the running main window on the sample module, used as a
// designer would: Wizards > Plot Wizard through its pages from the sample template to a saved
// plot that is generated into the work folder and listed in the pane; the cast and props pages
// with stand-in blueprint dialogs; a creature made on the cast page through the real creature
// wizard and a prop through the item wizard; the pane's tree, menu, groups and Delete; the
// palette's question before deleting a blueprint a plot uses; and pictures under Xvfb.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "areaframefixture.h"
#include "build/resopen.h"
#include "build/resourceselection.h"
#include "build/restypeselector.h"
#include "creature/dlgcreaturewizard.h"
#include "dialogs/dlgblueprintwizards.h"
#include "dialogs/dlgdooredit.h"
#include "dialogs/dlgplaceableedit.h"
#include "dialogs/frasituatedbasic.h"
#include "objects/placeabletemplate.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "frame/framainpalette.h"
#include "palette/palettedata.h"
#include "item/dlgchooser.h"
#include "item/dlgitemwizard.h"
#include "objects/creaturetemplate.h"
#include "objects/itemtemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/ui/dialogs.h"
#include "plot/plotfile.h"
#include "plotwizard/plotmanager.h"
#include "plot/plotsummary.h"
#include "plotwizard/plotwizard.h"
#include "plotwizard/progressframe.h"
#include "services/tlkstrings.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

using krtest::LowerAscii;
using krtest::WorkFolderPath;
// Resource names are matched without case, as the resource manager matches them.
bool InWork(const std::string& file) {
    for (const auto& entry : fs::directory_iterator(WorkFolderPath()))
        if (LowerAscii(entry.path().filename().string()) == LowerAscii(file)) return true;
    return false;
}
UString U(const char* text) { return plat::rtl::FromUtf8(text); }

TTreeNode* Child(TTreeNode* parent, const UString& text) {
    for (TTreeNode* node = parent ? parent->getFirstChild() : nullptr; node; node = node->getNextSibling())
        if (node->Text() == text) return node;
    return nullptr;
}

// Picks the blueprint of the resref in the chooser's shown trees and presses OK.
void ChooseBlueprint(TdlgResourceSelection& chooser, Driver& d, const char* resRef) {
    for (TTreeView* tree : {chooser.tvCustom, chooser.tvStandard}) {
        for (TTreeNode* node = tree->Items().GetFirstNode(); node; node = node->GetNext()) {
            const auto* data = static_cast<const PaletteData*>(node->Data());
            if (data && data->ResRef == CResRef(resRef)) {
                if (tree == chooser.tvCustom) d.SelectTab(chooser.pcMain, chooser.tsCustom);
                node->MakeVisible();
                ASSERT_TRUE(d.SelectNode(node));
                d.Click(chooser.bOk);
                return;
            }
        }
    }
    ADD_FAILURE() << resRef << " is in no tree of the chooser";
    d.Click(chooser.bCancel);
}

// Stands in for the blueprint wizards and editors: records what was asked and hands out
// blueprints made in memory.
struct RecordingDialogs : TPlotBlueprintDialogs {
    std::vector<uint16_t> made;
    std::vector<TKRTemplate*> edited;
    TKRTemplate* NewBlueprint(TdlgPlotWizard&, uint16_t type) override {
        made.push_back(type);
        const std::string name = "made" + std::to_string(made.size());
        if (type == 2025) {
            auto* item = new TKRItemTemplate();
            item->TemplateResRef = CResRef(name.c_str());
            item->Tag = CExoString(name.c_str());
            return item;
        }
        auto* creature = new TKRCreatureTemplate();
        creature->TemplateResRef = CResRef(name.c_str());
        creature->Tag = CExoString(name.c_str());
        creature->FirstName.AddString(EditingLanguage, CExoString(name.c_str()), 0);
        return creature;
    }
    TKRTemplate* EditCopy(TdlgPlotWizard&, TKRTemplate* blueprint) override {
        edited.push_back(blueprint);
        if (blueprint->AsItem()) {
            auto* copy = new TKRItemTemplate();
            copy->TemplateResRef = CResRef("kr_amulet001");
            copy->Tag = CExoString("EDITED_ITEM");
            return copy;
        }
        return nullptr;  // Cancel
    }
    bool CanEdit(uint16_t) const override { return true; }
};

class PlotWizardInFrame : public krtest::AreaFrameTest {
protected:
    void TearDown() override {
        TdlgPlotWizard::SetBlueprintDialogs(nullptr);
        TfraPlotManager::OnWizardCreated = nullptr;
        TdlgPlotWizard::OnGenerateProgress = nullptr;
        if (frame) frame->SetModified(0);
        AreaFrameTest::TearDown();
    }
    TfraPlotManager* Pane() const { return dynamic_cast<TfraPlotManager*>(frame->fraPalettes->PlotManager->Control()); }
    // Close with unsaved changes, answered No: the wizard ends with Cancel.
    static void Discard(ModalScript& script, Driver& u, TdlgPlotWizard& w) {
        script.Box(Match::Exact(Tlk(3633)), Match::Any(), IDNO);
        u.Click(w.bClose);
    }
    // The notice after a module plot is saved, answered OK.
    static void Saved(ModalScript& script) { script.Box(Match::Contains(u"The plot is saved"), Match::Any(), IDOK); }
    // Answers the browser with a name (and the type, when given) and OK.
    static void SaveAs(ModalScript& script, const char* name, uint16_t type = 0) {
        script.Form("TdlgResOpen", Match::Any(), [name, type](TForm& form, Driver& b) {
            auto& browser = static_cast<TdlgResOpen&>(form);
            if (type) browser.SetResType(type);
            browser.cbResRef->SetText(U(name));
            b.Click(browser.bOK);
        });
    }
};

TEST_F(PlotWizardInFrame, FromWizardsPlotWizardToAGeneratedPlotInThePaneAndDeletedAgain) {
    StartShownWithSampleModule();
    EXPECT_FALSE(frame->actWizardPlot->Enabled()) << "with the blueprint wizards, only while an area is shown";
    Open("kr_hollow");
    ASSERT_TRUE(frame->actWizardPlot->Enabled());
    EXPECT_EQ(frame->actWizardPlot->ShortCut(), ShortCut('P', ssCtrl | ssAlt));
    TfraPlotManager* pane = Pane();
    ASSERT_NE(pane, nullptr);
    // The sample module's own group is listed when the module opens.
    ASSERT_NE(pane->PlotsRoot, nullptr);
    ASSERT_NE(Child(pane->GroupsRoot, U("The lost amulet")), nullptr);
    const int plotsBefore = pane->PlotsRoot->Count();

    int progressSteps = 0;
    TdlgPlotWizard::OnGenerateProgress = [&](TForm& progress) {
        EXPECT_TRUE(progress.Visible());
        ++progressSteps;
    };
    ModalScript script;
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm& form, Driver& u) {
        auto& w = static_cast<TdlgPlotWizard&>(form);
        EXPECT_FALSE(w.bNext->Enabled()) << "no names yet";
        EXPECT_FALSE(w.Modified);
        EXPECT_FALSE(w.bBack->Enabled());
        EXPECT_EQ(w.fraProgress->GetStepState(0), kStepMissing);
        // The journal name follows the plot name until it is typed into.
        u.Type(w.ePlotName, u"Amulet");
        EXPECT_EQ(w.ePlot_JournalName->Text(), u"Amulet");
        EXPECT_TRUE(w.bNext->Enabled());
        // The templates, sorted, their resrefs kept alongside.
        ASSERT_GE(w.lbBasic_Templates->Items().Count(), 2);
        ASSERT_EQ(w.TemplateResRefs.size(), static_cast<size_t>(w.lbBasic_Templates->Items().Count()));
        TPlotFile files;
        for (int i = 0; i < w.lbBasic_Templates->Items().Count(); ++i) {
            EXPECT_EQ(plat::rtl::FromUtf8(files.ReadPlotName(CResRef(w.TemplateResRefs[i]), true).Text()),
                      w.lbBasic_Templates->Items()[i]);
            if (i) {
                EXPECT_LE(w.lbBasic_Templates->Items()[i - 1], w.lbBasic_Templates->Items()[i]);
            }
        }
        int amulet = -1;
        for (size_t i = 0; i < w.TemplateResRefs.size(); ++i)
            if (w.TemplateResRefs[i] == CExoString("kr_amulet_tmpl")) amulet = static_cast<int>(i);
        ASSERT_GE(amulet, 0);
        EXPECT_FALSE(w.bBasic_ApplyTemplate->Enabled());
        u.ClickItem(w.lbBasic_Templates, amulet);
        EXPECT_TRUE(w.bBasic_ApplyTemplate->Enabled());
        // The typed name is an unsaved change: applying asks first.
        script.Box(Match::Exact(Tlk(9156)), Match::Any(), IDYES);
        u.Click(w.bBasic_ApplyTemplate);
        ASSERT_NE(w.Plot->GetPlotGiver(), nullptr);
        ASSERT_EQ(w.Plot->GetNodeCount(), 1);
        EXPECT_TRUE(w.Modified);
        EXPECT_EQ(w.fraProgress->GetStepState(0), kStepDone);
        EXPECT_EQ(w.fraProgress->GetStepState(6), kStepDone);
        // Through every page to the finish page.
        for (int page = pwCast; page <= pwSummary; ++page) {
            ASSERT_TRUE(w.bNext->Enabled()) << page;
            u.Click(w.bNext);
            EXPECT_EQ(w.CurrentPage(), page);
        }
        EXPECT_FALSE(w.bNext->Enabled());
        EXPECT_EQ(w.sgCast_PlotGiver->Cells(0, 1), Tlk(7241));
        EXPECT_EQ(w.lbPlotNodes->Items().Count(), 1);
        // Save as a module plot: generated with the progress dialog showing.
        SaveAs(script, "p_e2e_amulet");
        Saved(script);
        u.Click(w.bSave);
        EXPECT_TRUE(w.RefreshNeeded);
        EXPECT_FALSE(w.ReplacedSource);
        EXPECT_FALSE(w.Modified);
        EXPECT_FALSE(w.ModalFinished()) << "Save keeps the wizard open";
        u.Click(w.bClose);
    });
    Driver d;
    d.Choose(frame->miWizardPlot);
    script.VerifyAllUsed();
    EXPECT_GT(progressSteps, 3);

    // The work folder holds the plot file, its conversation, scripts and journal; the module's
    // item-acquired script is set.
    EXPECT_TRUE(InWork("p_e2e_amulet.ptm"));
    EXPECT_TRUE(InWork("module.jrl"));
    TPlotSummary saved;
    TPlotFile files;
    ASSERT_TRUE(files.ReadPTM(&saved, CResRef("p_e2e_amulet")));
    bool conversation = false, compiled = false;
    for (const TPlotNamedValue& resource : saved.ResList) {
        const std::string name = resource.Name.Text();
        if (resource.Value == 2029) conversation = conversation || InWork(name + ".dlg");
        if (resource.Value == 2010) compiled = compiled || InWork(name + ".kcs");
    }
    std::string listed;
    for (const TPlotNamedValue& resource : saved.ResList)
        listed += std::string(resource.Name.Text()) + "/" + std::to_string(resource.Value) + " ";
    EXPECT_TRUE(conversation) << listed;
    EXPECT_TRUE(compiled);
    EXPECT_EQ(frame->ModuleAcquireScript(), CResRef("kr_mod_acquire"));

    // The pane lists it after the refresh.
    ASSERT_EQ(pane->PlotsRoot->Count(), plotsBefore + 1);
    TTreeNode* node = nullptr;
    for (TTreeNode* n = pane->PlotsRoot->getFirstChild(); n; n = n->getNextSibling())
        if (static_cast<TPlotSummary*>(n->Data())->PlotResRef == CResRef("p_e2e_amulet")) node = n;
    ASSERT_NE(node, nullptr);

    // Delete from the pane: No keeps it (the module still counts as changed), Yes removes the
    // generated files again.
    frame->SetModified(0);
    pane->tvMain->SetSelected(node);
    script.Box(Match::Any(), Match::Any(), IDNO);
    pane->actDelete->Execute();
    EXPECT_EQ(pane->PlotsRoot->Count(), plotsBefore + 1);
    EXPECT_TRUE(frame->actSave->Enabled()) << "marked modified after No";
    script.Box(Match::Any(), Match::Any(), IDYES);
    pane->actDelete->Execute();
    script.VerifyAllUsed();
    EXPECT_FALSE(InWork("p_e2e_amulet.ptm"));
    for (const TPlotNamedValue& resource : saved.ResList)
        if (resource.Value == 2029) {
            EXPECT_FALSE(InWork(std::string(resource.Name.Text()) + ".dlg"));
        }
    EXPECT_EQ(pane->PlotsRoot->Count(), plotsBefore);
}

TEST_F(PlotWizardInFrame, PaneTreeMenuGroupsAndTheBlueprintQuestion) {
    StartShownWithSampleModule();
    TfraPlotManager* pane = Pane();
    ASSERT_NE(pane, nullptr);
    // The sample's group, and a wizard plot made of it: one under each root.
    {
        TPlotSummary copy;
        TPlotFile files;
        ASSERT_TRUE(files.ReadPTM(&copy, CResRef("kr_lost_amulet")));
        copy.WizCreated = true;
        ASSERT_TRUE(files.WritePTM(&copy, CResRef("kr_wiz_amulet")));
    }
    frame->fraPalettes->LoadPlotManager();
    TTreeNode* plot = Child(pane->PlotsRoot, U("The lost amulet"));
    ASSERT_NE(plot, nullptr);
    TTreeNode* sampleGroup = Child(pane->GroupsRoot, U("The lost amulet"));
    ASSERT_NE(sampleGroup, nullptr);
    TTreeNode* sampleGiver = Child(Child(sampleGroup, Tlk(2922)), Tlk(2421))->getFirstChild();
    ASSERT_NE(sampleGiver, nullptr);
    TTreeNode* cast = Child(plot, Tlk(2922));
    ASSERT_NE(cast, nullptr);
    TTreeNode* giver = Child(cast, Tlk(2421));
    ASSERT_NE(giver, nullptr);
    ASSERT_EQ(giver->Count(), 1);
    ASSERT_NE(Child(cast, Tlk(2422)), nullptr);
    ASSERT_NE(Child(cast, Tlk(2423)), nullptr);
    TTreeNode* props = Child(plot, Tlk(2980));
    ASSERT_NE(props, nullptr);
    ASSERT_EQ(props->Count(), 1);

    struct MenuCase {
        TTreeNode* node;
        bool edit, select, del, add, newPlot, newGroup;
    };
    const MenuCase cases[] = {
        {pane->PlotsRoot, false, false, false, false, true, false},
        {pane->GroupsRoot, false, false, false, false, false, true},
        {plot, true, false, true, false, false, false},
        {giver->getFirstChild(), false, true, false, false, false, false},
        {props->getFirstChild(), false, true, false, false, false, false},
        {sampleGroup, false, false, true, false, false, false},
        {sampleGiver, false, true, true, false, false, false},
        {sampleGiver->Parent(), false, false, false, true, false, false},
        {Child(sampleGroup, Tlk(2980)), false, false, false, true, false, false},
        {cast, false, false, false, false, false, false},
    };
    for (const MenuCase& c : cases) {
        pane->PrepareMenu(c.node);
        EXPECT_EQ(pane->miEdit->Visible(), c.edit) << plat::rtl::ToUtf8(c.node->Text());
        EXPECT_EQ(pane->miSelect->Visible(), c.select) << plat::rtl::ToUtf8(c.node->Text());
        EXPECT_EQ(pane->miDelete->Visible(), c.del) << plat::rtl::ToUtf8(c.node->Text());
        EXPECT_EQ(pane->miAddToNonPlot->Visible(), c.add) << plat::rtl::ToUtf8(c.node->Text());
        EXPECT_EQ(pane->miNew->Visible(), c.newPlot) << plat::rtl::ToUtf8(c.node->Text());
        EXPECT_EQ(pane->miNewNonPlot->Visible(), c.newGroup) << plat::rtl::ToUtf8(c.node->Text());
    }

    // Select hands a member's blueprint to the palette, ready to be placed.
    pane->tvMain->SetSelected(sampleGiver);
    pane->actSelect->Execute();
    TTreeView* active = frame->fraPalettes->GetActiveTreeView();
    ASSERT_NE(active, nullptr);
    ASSERT_NE(active->Selected(), nullptr);
    const auto* picked = static_cast<const PaletteData*>(active->Selected()->Data());
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->ResRef, CResRef("kr_wayfarer"));
    EXPECT_TRUE(frame->sbModeObject->Down());

    // "Show Plots" opens the pane under the palette and folds it to its check box.
    TfraMainPalette* palette = frame->fraPalettes;
    palette->xbShowPlot->SetChecked(true);
    palette->xbShowPlotClick(palette->xbShowPlot);
    EXPECT_GT(palette->pPlot->ClientHeight(), palette->pPlotCheckbox->Height());
    palette->xbShowPlot->SetChecked(false);
    palette->xbShowPlotClick(palette->xbShowPlot);
    EXPECT_EQ(palette->pPlot->ClientHeight(), palette->pPlotCheckbox->Height());

    // Blueprints used by plots, asked by resref and type, the case not mattering.
    EXPECT_FALSE(pane->PlotsUsingBlueprint(CResRef("KR_WAYFARER"), 2027).IsEmpty());
    EXPECT_FALSE(pane->PlotsUsingBlueprint(CResRef("kr_amulet001"), 2025).IsEmpty());
    EXPECT_TRUE(pane->PlotsUsingBlueprint(CResRef("kr_wayfarer"), 2042).IsEmpty());
    EXPECT_TRUE(pane->PlotsUsingBlueprint(CResRef("kr_boulder"), 2044).IsEmpty());
    // The palette's Delete asks before a blueprint a plot uses goes; not for others.
    ModalScript script;
    script.Box(Match::Exact(u"Remove Plot?"), Match::Any(), IDNO);
    EXPECT_FALSE(frame->fraPalettes->ConfirmPlotBlueprintDelete(2027, CResRef("kr_wayfarer")));
    script.Box(Match::Exact(u"Remove Plot?"), Match::Any(), IDYES);
    EXPECT_TRUE(frame->fraPalettes->ConfirmPlotBlueprintDelete(2025, CResRef("KR_AMULET001")));
    EXPECT_TRUE(frame->fraPalettes->ConfirmPlotBlueprintDelete(2044, CResRef("kr_boulder")));

    // A new group, a plot giver added twice (the second replaces the first) and an extra.
    script.Input(Match::Any(), Match::Any(), UString(u"Ferry folk"));
    pane->tvMain->SetSelected(pane->GroupsRoot);
    pane->actNewNonPlot->Execute();
    TTreeNode* group = Child(pane->GroupsRoot, u"Ferry folk");
    ASSERT_NE(group, nullptr);
    TTreeNode* groupCast = Child(group, Tlk(2922));
    TTreeNode* groupGiver = Child(groupCast, Tlk(2421));
    TTreeNode* groupExtras = Child(groupCast, Tlk(2423));
    pane->PrepareMenu(groupGiver);
    EXPECT_TRUE(pane->miAddToNonPlot->Visible());
    for (const char* resRef : {"kr_wayfarer", "kr_wayfarer"}) {
        script.Form("TdlgResourceSelection", Match::Any(), [resRef](TForm& form, Driver& d) {
            ChooseBlueprint(static_cast<TdlgResourceSelection&>(form), d, resRef);
        });
        pane->tvMain->SetSelected(groupGiver);
        pane->actAddToNonPlot->Execute();
    }
    EXPECT_EQ(groupGiver->Count(), 1);
    script.Form("TdlgResourceSelection", Match::Any(), [](TForm& form, Driver& d) {
        ChooseBlueprint(static_cast<TdlgResourceSelection&>(form), d, "kr_wayfarer");
    });
    pane->tvMain->SetSelected(groupExtras);
    pane->actAddToNonPlot->Execute();
    EXPECT_EQ(groupExtras->Count(), 1);
    auto* groupPlot = static_cast<TPlotSummary*>(group->Data());
    EXPECT_EQ(groupPlot->GetExtraCount(), 1);
    EXPECT_FALSE(pane->PlotsUsingBlueprint(CResRef("kr_wayfarer"), 2027).IsEmpty());
    // A group member offers Select and Delete; Delete takes it out of the group.
    pane->PrepareMenu(groupExtras->getFirstChild());
    EXPECT_TRUE(pane->miSelect->Visible());
    EXPECT_TRUE(pane->miDelete->Visible());
    pane->tvMain->SetSelected(groupExtras->getFirstChild());
    pane->actDelete->Execute();
    EXPECT_EQ(groupExtras->Count(), 0);
    EXPECT_EQ(groupPlot->GetExtraCount(), 0);

    // A group member that is a module blueprint: the palette's Delete asks "Remove Plot?" after
    // its own question; No keeps the blueprint, Yes deletes it.
    frame->fraPalettes->ReloadCustomPalettes();
    script.Form("TdlgResourceSelection", Match::Any(), [](TForm& form, Driver& d) {
        auto& chooser = static_cast<TdlgResourceSelection&>(form);
        d.Click(chooser.tbPlaceables);
        ChooseBlueprint(chooser, d, "kr_boulder_mod");
    });
    pane->tvMain->SetSelected(groupExtras);
    pane->actAddToNonPlot->Execute();
    ASSERT_EQ(groupPlot->GetExtraCount(), 1);
    EXPECT_FALSE(pane->PlotsUsingBlueprint(CResRef("kr_boulder_mod"), 2044).IsEmpty());
    TTreeNode* boulder = nullptr;
    for (TTreeNode* n = palette->tvCustomPlaceables->Items().GetFirstNode(); n && !boulder; n = n->GetNext())
        if (const auto* data = static_cast<const PaletteData*>(n->Data()); data && data->ResRef == CResRef("kr_boulder_mod"))
            boulder = n;
    ASSERT_NE(boulder, nullptr);
    palette->pcMain->SetActivePage(palette->tsCustom);
    palette->ClickKindButton(2044);
    palette->SuppressSelection = 1;
    palette->tvCustomPlaceables->SetSelected(boulder);
    palette->SuppressSelection = 0;
    ASSERT_EQ(palette->GetActiveTreeView(), palette->tvCustomPlaceables);
    for (int answer : {IDNO, IDYES}) {
        script.Box(Match::Exact(Tlk(67138)), Match::Exact(Tlk(58002)), IDYES);
        script.Box(Match::Exact(u"Remove Plot?"), Match::Exact(Tlk(58002)), answer);
        palette->miDeleteClick(nullptr);
        script.VerifyAllUsed();
        EXPECT_EQ(InWork("kr_boulder_mod.utp"), answer == IDNO);
    }
    pane->tvMain->SetSelected(groupExtras->getFirstChild());
    pane->actDelete->Execute();

    // Groups are written at module save, named by the first free "_%dptm".
    std::FILE* taken = std::fopen((fs::path(WorkFolderPath()) / "_0ptm.ptm").c_str(), "wb");
    ASSERT_NE(taken, nullptr);
    std::fclose(taken);
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    pane->SaveGroups();
    EXPECT_EQ(groupPlot->PlotResRef, CResRef("_1ptm"));
    EXPECT_TRUE(InWork("_1ptm.ptm"));
    TPlotSummary read;
    TPlotFile files;
    ASSERT_TRUE(files.ReadPTM(&read, CResRef("_1ptm")));
    EXPECT_FALSE(read.WizCreated);
    ASSERT_NE(read.GetPlotGiverTemplate(), nullptr);
    fs::remove(fs::path(WorkFolderPath()) / "_0ptm.ptm");
    fs::remove(fs::path(WorkFolderPath()) / "_1ptm.ptm");
    script.VerifyAllUsed();

    // Editing a plot and closing without saving leaves the tree and runs no refresh.
    int refreshes = 0;
    pane->SetRefreshCallback([&] { ++refreshes; });
    TfraPlotManager::OnWizardCreated = [](TdlgPlotWizard& w) { EXPECT_FALSE(w.Modified); };
    script.Form("dlgPlotWizard", Match::Any(), [](TForm& form, Driver& u) {
        auto& w = static_cast<TdlgPlotWizard&>(form);
        EXPECT_EQ(w.ePlotName->Text(), u"The lost amulet");
        u.Click(w.bClose);
    });
    pane->tvMain->SetSelected(plot);
    pane->actEdit->Execute();
    script.VerifyAllUsed();
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(Child(pane->PlotsRoot, U("The lost amulet")), plot);
    fs::remove(fs::path(WorkFolderPath()) / "kr_wiz_amulet.ptm");
}

TEST_F(PlotWizardInFrame, CastAndPropsPagesWithStandInDialogs) {
    StartShownWithSampleModule();
    RecordingDialogs dialogs;
    TdlgPlotWizard::SetBlueprintDialogs(&dialogs);
    auto* w = new TdlgPlotWizard(frame);
    ModalScript script;
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm&, Driver& u) {
        u.Type(w->ePlotName, u"Stand-ins");
        u.Click(w->bNext);
        ASSERT_EQ(w->CurrentPage(), pwCast);
        EXPECT_FALSE(w->bNext->Enabled()) << "no plot giver yet";
        // New on the giver page asks the kind; a creature.
        script.Form("TdlgResTypeSelector", Match::Any(), [](TForm& form, Driver& s) {
            auto& selector = static_cast<TdlgResTypeSelector&>(form);
            EXPECT_EQ(selector.GetSelectedType(), 2027);
            s.Click(selector.OK);
        });
        u.Click(w->bCast_PlotGiver_New);
        ASSERT_NE(w->Plot->GetPlotGiver(), nullptr);
        EXPECT_FALSE(w->Plot->GetPlotGiver()->CopyBlueprint);
        EXPECT_EQ(w->sgCast_PlotGiver->Cells(1, 1), u"made1");
        EXPECT_TRUE(w->bNext->Enabled());
        // A second New asks before replacing; No keeps the first.
        script.Form("TdlgResTypeSelector", Match::Any(), [](TForm& form, Driver& s) {
            s.Click(static_cast<TdlgResTypeSelector&>(form).OK);
        });
        script.Box(Match::Exact(Tlk(2419)), Match::Any(), IDNO);
        u.Click(w->bCast_PlotGiver_New);
        EXPECT_EQ(dialogs.made.size(), 1u);
        // Browse replaces it without asking, as a copy.
        script.Form("TdlgResourceSelection", Match::Any(), [](TForm& form, Driver& d) {
            ChooseBlueprint(static_cast<TdlgResourceSelection&>(form), d, "kr_wayfarer");
        });
        u.Click(w->bCast_PlotGiver_Browse);
        EXPECT_TRUE(w->Plot->GetPlotGiver()->CopyBlueprint);
        EXPECT_EQ(w->sgCast_PlotGiver->Cells(2, 1), U(w->Plot->GetPlotGiverTemplate()->AsCreature()->Tag.Text()));
        u.Click(w->bNext);
        // The villain's New makes a creature without asking the kind.
        u.Click(w->bCast_Villain_New);
        EXPECT_EQ(dialogs.made.back(), 2027);
        ASSERT_NE(w->Plot->GetVillain(), nullptr);
        EXPECT_NE(w->sgCast_Villain->Cells(3, 1), UString()) << "a rating";
        u.Click(w->bNext);
        ASSERT_EQ(w->CurrentPage(), pwExtras);
        // Two extras appended; the empty last row stays current.
        for (int i = 0; i < 2; ++i) {
            script.Form("TdlgResTypeSelector", Match::Any(), [](TForm& form, Driver& s) {
                s.Click(static_cast<TdlgResTypeSelector&>(form).OK);
            });
            u.Click(w->bCast_Extras_New);
        }
        EXPECT_EQ(w->Plot->GetExtraCount(), 2);
        EXPECT_EQ(w->sgCast_Extras->RowCount(), 4);
        EXPECT_EQ(w->sgCast_Extras->Row(), 3);
        // New on a data row answered No replaces that extra with the same kind, asking no kind.
        ASSERT_TRUE(u.SelectCell(w->sgCast_Extras, 1, 1));
        script.Box(Match::Exact(Tlk(3632)), Match::Any(), IDNO);
        u.Click(w->bCast_Extras_New);
        EXPECT_EQ(w->Plot->GetExtraCount(), 2);
        EXPECT_EQ(w->sgCast_Extras->Cells(1, 1), U(("made" + std::to_string(dialogs.made.size())).c_str()));
        // Browse answered No restricts the chooser to the extra's kind, and afterwards all three
        // kinds are offered again, also after Cancel.
        ASSERT_TRUE(u.SelectCell(w->sgCast_Extras, 1, 2));
        script.Box(Match::Exact(Tlk(3632)), Match::Any(), IDNO);
        script.Form("TdlgResourceSelection", Match::Any(), [](TForm& form, Driver& d) {
            auto& chooser = static_cast<TdlgResourceSelection&>(form);
            EXPECT_TRUE(chooser.tbCreatures->Enabled());
            EXPECT_FALSE(chooser.tbDoors->Enabled());
            EXPECT_FALSE(chooser.tbPlaceables->Enabled());
            d.Click(chooser.bCancel);
        });
        u.Click(w->bCast_Extras_Browse);
        EXPECT_TRUE(w->CastChooser->tbDoors->Enabled());
        EXPECT_TRUE(w->CastChooser->tbPlaceables->Enabled());
        // An extra a node speaks through cannot be removed.
        auto node = std::make_unique<TPlotNode>();
        node->Summary = w->Plot;
        node->Name.AddString(EditingLanguage, CExoString("Talk to the extra"), 0);
        node->SetCastMember(w->Plot->GetExtra(2));
        w->Plot->InsertNode(std::move(node), -1);
        script.Box(Match::Contains(u"Talk to the extra"), Match::Exact(Tlk(63840)), IDOK);
        u.Key(w->sgCast_Extras, VK_DELETE);
        EXPECT_EQ(w->Plot->GetExtraCount(), 2);
        // The first is removed by the Delete key.
        ASSERT_TRUE(u.SelectCell(w->sgCast_Extras, 1, 1));
        u.Key(w->sgCast_Extras, VK_DELETE);
        EXPECT_EQ(w->Plot->GetExtraCount(), 1);
        u.Click(w->bNext);
        // Props: New appends an item; Edit replaces it on OK and in the cast's inventory.
        u.Click(w->bProps_New);
        ASSERT_EQ(w->Plot->GetPropCount(), 1);
        TKRItemTemplate* item = w->Plot->GetPropTemplate(0);
        TKRCreatureTemplate* villain = w->Plot->GetVillainTemplate()->AsCreature();
        ASSERT_NE(villain->Items, nullptr);
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->ResRef = std::make_unique<CResRef>(item->TemplateResRef);
        villain->Items->push_back(std::move(entry));
        ASSERT_TRUE(u.SelectCell(w->sgProps, 0, 1));
        u.Click(w->bProps_Edit);
        ASSERT_EQ(dialogs.edited.size(), 1u);
        EXPECT_EQ(w->Plot->GetPropTemplate(0)->Tag, CExoString("EDITED_ITEM"));
        EXPECT_EQ(w->sgProps->Cells(1, 1), u"EDITED_ITEM");
        bool carried = false;
        for (const auto& held : *villain->Items)
            if (held->ResRef && *held->ResRef == CResRef("kr_amulet001")) carried = true;
        EXPECT_TRUE(carried) << "the villain carries the edited item in place of the old one";
        // A cancelled edit keeps the blueprint.
        for (int page = pwProps; page > pwVillain; --page) u.Click(w->bBack);
        ASSERT_EQ(w->CurrentPage(), pwVillain);
        u.Click(w->bCast_Villain_Edit);
        EXPECT_EQ(w->Plot->GetVillainTemplate(), villain);
        // Close with changes: Cancel stays, No closes with Cancel.
        script.Box(Match::Exact(Tlk(3633)), Match::Any(), IDCANCEL);
        u.Click(w->bClose);
        EXPECT_FALSE(w->ModalFinished());
        Discard(script, u, *w);
    });
    EXPECT_EQ(w->ShowModal(), mrCancel);
    script.VerifyAllUsed();
    w->Free();
}

// The cast page's New through the real creature wizard and the props page's New through the real
// item wizard: both run with their file writing off and their launch boxes hidden, nothing is
// written, and the main window gets its idle handler back.
TEST_F(PlotWizardInFrame, CastAndPropsThroughTheCreatureAndItemWizards) {
    StartShownWithSampleModule();
    Open("kr_hollow");
    auto* w = new TdlgPlotWizard(frame);
    ModalScript script;
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm&, Driver& u) {
        u.Type(w->ePlotName, u"Odalric's errand");
        u.Click(w->bNext);
        script.Form("TdlgResTypeSelector", Match::Any(), [](TForm& form, Driver& s) {
            s.Click(static_cast<TdlgResTypeSelector&>(form).OK);
        });
        script.Form("dlgCreatureWizard", Match::Any(), [&](TForm& form, Driver& d) {
            auto* cw = static_cast<TdlgCreatureWizard*>(&form);
            EXPECT_EQ(cw->Owner(), w);
            EXPECT_FALSE(cw->WriteFile);
            EXPECT_FALSE(cw->xbLaunchCreatureEditor->Visible());
            d.Click(cw->bNext);
            d.ClickItem(cw->lbRacialType,
                        cw->lbRacialType->Items().IndexOfObject(reinterpret_cast<void*>(static_cast<intptr_t>(6))));
            for (int page = 0; page < 12 && cw->CurrentPage() != TdlgCreatureWizard::kNamePage; ++page) {
                if (cw->CurrentPage() == TdlgCreatureWizard::kFactionPage) {
                    ASSERT_GE(cw->lbFactions->ItemIndex(), 0) << "a faction is preselected";
                }
                d.Click(cw->bNext);
            }
            ASSERT_EQ(cw->CurrentPage(), TdlgCreatureWizard::kNamePage);
            d.Focus(cw->eCreatureName);
            cw->eCreatureName->UserReplaceText(u"Odalric");
            for (int page = 0; page < 6 && cw->CurrentPage() != TdlgCreatureWizard::kFinishPage; ++page) {
                if (cw->CurrentPage() == TdlgCreatureWizard::kPalettePage) {
                    TTreeNode* first = cw->tvPaletteSelector->Items().GetFirstNode();
                    TTreeNode* pick = first && first->getFirstChild() ? first->getFirstChild() : first;
                    if (pick) {
                        pick->MakeVisible();
                        d.SelectNode(pick);
                    }
                }
                d.Click(cw->bNext);
            }
            ASSERT_EQ(cw->CurrentPage(), TdlgCreatureWizard::kFinishPage);
            d.Click(cw->bFinish);
        });
        u.Click(w->bCast_PlotGiver_New);
        ASSERT_NE(w->Plot->GetPlotGiverTemplate(), nullptr);
        EXPECT_EQ(w->sgCast_PlotGiver->Cells(1, 1), u"Odalric");
        EXPECT_FALSE(w->Plot->GetPlotGiver()->CopyBlueprint);
        EXPECT_NE(Application->OnIdle, nullptr) << "the main window's idle handler is back";
        EXPECT_EQ(Application->OnIdle.target<CreatureWizardIdle>(), nullptr);
        for (int page = pwVillain; page <= pwProps; ++page) u.Click(w->bNext);
        ASSERT_EQ(w->CurrentPage(), pwProps);
        script.Form("TdlgItemWizard", Match::Any(), [&](TForm& form, Driver& d) {
            auto* iw = static_cast<TdlgItemWizard*>(&form);
            EXPECT_FALSE(iw->GetSaveFile());
            EXPECT_FALSE(iw->cbLaunch->Visible());
            TTreeNode* blade = nullptr;
            for (TTreeNode* n = iw->Chooser->tvDisplay->Items().GetFirstNode(); n; n = n->getNextSibling())
                if (n->StateIndex() == 0) blade = n;
            ASSERT_NE(blade, nullptr);
            iw->Chooser->tvDisplay->SetTopItem(blade);
            ASSERT_TRUE(d.SelectNode(blade));
            d.Click(iw->bNext);
            d.Paste(iw->eName, u"Errand Blade");
            d.Click(iw->bNext);
            TTreeNode* category = iw->tvPaletteSelector->Items().GetFirstNode();
            if (category) d.SelectNode(category);
            d.Click(iw->bNext);
            d.Click(iw->bFinish);
        });
        u.Click(w->bProps_New);
        ASSERT_EQ(w->Plot->GetPropCount(), 1);
        EXPECT_EQ(w->sgProps->Cells(0, 1), u"Errand Blade");
        EXPECT_EQ(w->sgProps->Row(), 2) << "the empty last row is current after an append";
        Discard(script, u, *w);
    });
    EXPECT_EQ(w->ShowModal(), mrCancel);
    script.VerifyAllUsed();
    w->Free();
    EXPECT_FALSE(InWork("odalric.utc"));
    EXPECT_FALSE(InWork("errandblade.uti"));
}

// A placeable plot giver made through the placeable wizard and edited on a copy in the placeable
// dialog, and a door extra made through the door wizard, none of them writing a file.
TEST_F(PlotWizardInFrame, APlaceableThroughThePlaceableWizardAndItsDialog) {
    StartShownWithSampleModule();
    Open("kr_hollow");
    auto* w = new TdlgPlotWizard(frame);
    CResRef made, door;
    ModalScript script;
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm&, Driver& u) {
        u.Type(w->ePlotName, u"Chest errand");
        u.Click(w->bNext);
        script.Form("TdlgResTypeSelector", Match::Any(), [](TForm& form, Driver& s) {
            auto& selector = static_cast<TdlgResTypeSelector&>(form);
            selector.SelectType(2044);
            s.Click(selector.OK);
        });
        script.Form("dlgPlaceableWizard", Match::Any(), [&](TForm& form, Driver& d) {
            auto& pw = static_cast<TdlgPlaceableWizard&>(form);
            EXPECT_EQ(pw.Owner(), w);
            EXPECT_FALSE(pw.SaveToWorkFolder);
            EXPECT_FALSE(pw.xbLaunchPropertiesDialog->Visible());
            EXPECT_EQ(pw.tvPaletteSelector->Selected(), nullptr) << "no category preselected";
            TTreeNode* category = nullptr;
            for (int i = 0; i < pw.tvPaletteSelector->Items().Count() && !category; ++i)
                if (!pw.tvPaletteSelector->Items().Item(i)->HasChildren()) category = pw.tvPaletteSelector->Items().Item(i);
            ASSERT_NE(category, nullptr);
            ASSERT_TRUE(d.SelectNode(category));
            d.Click(pw.bNext);
            d.Focus(pw.eName);
            pw.eName->UserReplaceText(u"Errand Chest");
            d.Click(pw.bFinish);
            made = pw.NewResRef;
        });
        u.Click(w->bCast_PlotGiver_New);
        TKRTemplate* giver = w->Plot->GetPlotGiverTemplate();
        ASSERT_NE(giver, nullptr);
        ASSERT_NE(giver->AsPlaceable(), nullptr);
        EXPECT_EQ(giver->AsPlaceable()->TemplateResRef, made);
        EXPECT_EQ(w->sgCast_PlotGiver->Cells(0, 1), Tlk(6591));
        EXPECT_EQ(w->sgCast_PlotGiver->Cells(1, 1), u"Errand Chest");
        EXPECT_FALSE(w->Plot->GetPlotGiver()->CopyBlueprint);
        EXPECT_TRUE(w->bNext->Enabled());
        ASSERT_TRUE(w->bCast_PlotGiver_Edit->Enabled());

        // Edit works on a copy in the placeable dialog, which writes nothing.
        script.Form("TdlgPlaceableEdit", Match::Any(), [&](TForm& form, Driver& d) {
            auto& editor = static_cast<TdlgPlaceableEdit&>(form);
            EXPECT_EQ(editor.Owner(), w);
            EXPECT_FALSE(editor.WriteFlag);
            EXPECT_EQ(editor.PaletteCategory, giver->PaletteID);
            editor.fraSituatedBasic1->eTag->SetText(u"KR_PLOT_CHEST");
            d.Click(editor.bOK);
        });
        u.Click(w->bCast_PlotGiver_Edit);
        TKRTemplate* edited = w->Plot->GetPlotGiverTemplate();
        ASSERT_NE(edited, nullptr);
        ASSERT_NE(edited->AsPlaceable(), nullptr);
        EXPECT_EQ(std::string(edited->AsPlaceable()->Tag.Text()), "KR_PLOT_CHEST");
        EXPECT_EQ(edited->AsPlaceable()->TemplateResRef, made);
        EXPECT_EQ(w->sgCast_PlotGiver->Cells(2, 1), u"KR_PLOT_CHEST");
        EXPECT_TRUE(w->Modified);

        // A door extra through the door wizard, then edited on a copy in the door dialog, which
        // writes nothing.
        u.Click(w->bNext);
        u.Click(w->bNext);
        ASSERT_EQ(w->CurrentPage(), pwExtras);
        script.Form("TdlgResTypeSelector", Match::Any(), [](TForm& form, Driver& s) {
            auto& selector = static_cast<TdlgResTypeSelector&>(form);
            selector.SelectType(2042);
            s.Click(selector.OK);
        });
        script.Form("dlgDoorWizard", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dw = static_cast<TdlgDoorWizard&>(form);
            EXPECT_FALSE(dw.SaveToWorkFolder);
            EXPECT_FALSE(dw.xbLaunchPropertiesDialog->Visible());
            TTreeNode* category = nullptr;
            for (int i = 0; i < dw.tvPaletteSelector->Items().Count() && !category; ++i)
                if (!dw.tvPaletteSelector->Items().Item(i)->HasChildren()) category = dw.tvPaletteSelector->Items().Item(i);
            ASSERT_NE(category, nullptr);
            ASSERT_TRUE(d.SelectNode(category));
            d.Click(dw.bNext);
            d.Click(dw.bFinish);
            door = dw.NewResRef;
        });
        u.Click(w->bCast_Extras_New);
        ASSERT_EQ(w->Plot->GetExtraCount(), 1);
        EXPECT_EQ(w->sgCast_Extras->Cells(0, 1), Tlk(62019));
        w->sgCast_Extras->SetRow(1);
        w->UpdateCastButtons();
        ASSERT_TRUE(w->bCast_Extras_Edit->Enabled());
        script.Form("TdlgDoorEdit", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dd = static_cast<TdlgDoorEdit&>(form);
            EXPECT_FALSE(dd.WriteFlag);
            EXPECT_EQ(form.Owner(), w);
            d.Click(dd.bOK);
        });
        u.Click(w->bCast_Extras_Edit);
        ASSERT_EQ(w->Plot->GetExtraCount(), 1);
        Discard(script, u, *w);
    });
    EXPECT_EQ(w->ShowModal(), mrCancel);
    script.VerifyAllUsed();
    w->Free();
    ASSERT_TRUE(made.IsSet());
    EXPECT_FALSE(InWork(std::string(made.CopyToString().Text()) + ".utp"));
    ASSERT_TRUE(door.IsSet());
    EXPECT_FALSE(InWork(std::string(door.CopyToString().Text()) + ".utd"));
}

// The wizard's cast page, its nodes page and the plot pane as pictures; run under Xvfb by
// PlotWizardUnderXvfb.
TEST_F(PlotWizardInFrame, PlotWizardScreens) {
    if (!std::getenv("KRT_SCREENSHOT_DIR")) GTEST_SKIP() << "pictures are taken under Xvfb";
    StartShownWithSampleModule();
    auto* w = new TdlgPlotWizard(frame);
    ModalScript script;
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm&, Driver& u) {
        for (size_t i = 0; i < w->TemplateResRefs.size(); ++i)
            if (w->TemplateResRefs[i] == CExoString("kr_amulet_tmpl")) u.ClickItem(w->lbBasic_Templates, int(i));
        u.Click(w->bBasic_ApplyTemplate);
        u.ProcessMessages();
        u.Screenshot(w, "plot wizard 0 basics");
        u.Click(w->bNext);
        u.ProcessMessages();
        u.Screenshot(w, "plot wizard 1 cast");
        u.Click(w->bNext);
        u.Click(w->bNext);
        u.ProcessMessages();
        u.Screenshot(w, "plot wizard 3 extras");
        u.Click(w->bNext);
        u.Click(w->bNext);
        u.ProcessMessages();
        u.Screenshot(w, "plot wizard 5 nodes");
        // The progress dialog while the plot is generated.
        bool taken = false;
        TdlgPlotWizard::OnGenerateProgress = [&](TForm& progress) {
            if (taken) return;
            taken = true;
            u.ProcessMessages();
            u.Screenshot(&progress, "plot wizard generating");
        };
        SaveAs(script, "p_screens");
        Saved(script);
        u.Click(w->bSave);
        EXPECT_TRUE(taken);
        u.Click(w->bClose);
    });
    w->ShowModal();
    w->Free();
    script.VerifyAllUsed();
    // The pane, shown and expanded, as part of the palette, which shows with an area.
    Open("kr_hollow");
    if (!frame->fraPalettes->xbShowPlot->Checked()) {
        Driver d;
        d.Click(frame->fraPalettes->xbShowPlot);
    }
    frame->fraPalettes->pPlot->SetClientHeight(260);
    TfraPlotManager* pane = Pane();
    for (TTreeNode* n = pane->tvMain->Items().GetFirstNode(); n; n = n->GetNext()) n->Expand(false);
    Driver d;
    d.ProcessMessages();
    d.Screenshot(frame->fraPalettes, "plot pane in the palette");
}

}  // namespace

namespace {

// Saving: the template type writes a template and generates nothing; an existing name is asked
// about, refused, then accepted; saving over the plot being edited replaces its generated files;
// Close answered Yes but cancelled in the browser keeps the wizard open.
TEST_F(PlotWizardInFrame, SavingAsTemplateOverAnExistingPlotAndOverTheSource) {
    StartShownWithSampleModule();
    TfraPlotManager* pane = Pane();
    auto applyTemplate = [](TdlgPlotWizard& w, Driver& u) {
        for (size_t i = 0; i < w.TemplateResRefs.size(); ++i)
            if (w.TemplateResRefs[i] == CExoString("kr_amulet_tmpl")) u.ClickItem(w.lbBasic_Templates, int(i));
        u.Click(w.bBasic_ApplyTemplate);
    };
    ModalScript script;
    // The template type chosen in the browser after Save: a PTT, nothing generated.
    auto* w = new TdlgPlotWizard(frame);
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm&, Driver& u) {
        applyTemplate(*w, u);
        SaveAs(script, "p_as_template", TdlgPlotWizard::kPlotTemplate);
        u.Click(w->bSave);
        EXPECT_FALSE(w->RefreshNeeded);
        EXPECT_FALSE(w->Modified);
        // Saved again as a module plot, then once more: the name is taken, No opens the browser
        // again, where Cancel keeps everything.
        SaveAs(script, "p_twice");
        Saved(script);
        u.Click(w->bSave);
        EXPECT_TRUE(w->RefreshNeeded);
        script.Form("TdlgResOpen", Match::Any(), [](TForm& form, Driver& b) {
            auto& browser = static_cast<TdlgResOpen&>(form);
            EXPECT_EQ(browser.GetResRef(), CExoString("p_twice")) << "the plot's own name is proposed";
            b.Click(browser.bOK);
        });
        script.Box(Match::Contains(u"p_twice"), Match::Any(), IDNO);
        script.Form("TdlgResOpen", Match::Any(), [](TForm& form, Driver& b) {
            b.Click(static_cast<TdlgResOpen&>(form).bCancel);
        });
        EXPECT_FALSE(w->SavePlot(TdlgPlotWizard::kModulePlot));
        // Close with a change, Yes, and Cancel in the browser: the wizard stays.
        u.Type(w->ePlotName, u"x");
        script.Box(Match::Exact(Tlk(3633)), Match::Any(), IDYES);
        script.Form("TdlgResOpen", Match::Any(), [](TForm& form, Driver& b) {
            b.Click(static_cast<TdlgResOpen&>(form).bCancel);
        });
        u.Click(w->bClose);
        EXPECT_FALSE(w->ModalFinished());
        Discard(script, u, *w);
    });
    EXPECT_EQ(w->ShowModal(), mrCancel);
    script.VerifyAllUsed();
    w->Free();
    EXPECT_TRUE(InWork("p_as_template.ptt"));
    EXPECT_FALSE(InWork("p_as_template.ptm"));
    EXPECT_TRUE(InWork("p_twice.ptm"));

    // Reopened from the pane and saved over its own file: the old generated files go first.
    frame->fraPalettes->LoadPlotManager();
    TTreeNode* node = nullptr;
    for (TTreeNode* n = pane->PlotsRoot->getFirstChild(); n; n = n->getNextSibling())
        if (static_cast<TPlotSummary*>(n->Data())->PlotResRef == CResRef("p_twice")) node = n;
    ASSERT_NE(node, nullptr);
    TPlotSummary before;
    TPlotFile files;
    ASSERT_TRUE(files.ReadPTM(&before, CResRef("p_twice")));
    int refreshes = 0;
    pane->SetRefreshCallback([&] { ++refreshes; });
    bool replaced = false;
    TfraPlotManager::OnWizardCreated = [](TdlgPlotWizard& edited) { EXPECT_FALSE(edited.Modified); };
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm& form, Driver& u) {
        auto& edited = static_cast<TdlgPlotWizard&>(form);
        EXPECT_EQ(edited.ePlot_JournalName->Text(), edited.ePlotName->Text());
        u.Type(edited.ePlotName, u" again");
        EXPECT_EQ(edited.ePlot_JournalName->Text(), edited.ePlotName->Text()) << "the journal name follows";
        SaveAs(script, "P_TWICE");
        script.Box(Match::Contains(u"P_TWICE"), Match::Any(), IDYES);
        Saved(script);
        u.Click(edited.bSave);
        replaced = edited.ReplacedSource;
        u.Click(edited.bClose);
    });
    pane->tvMain->SetSelected(node);
    pane->actEdit->Execute();
    script.VerifyAllUsed();
    EXPECT_TRUE(replaced);
    EXPECT_EQ(refreshes, 1);
    TPlotSummary after;
    ASSERT_TRUE(files.ReadPTM(&after, CResRef("p_twice")));
    EXPECT_EQ(after.ID, before.ID) << "the replaced plot's ID is free again";
    // A name typed over the first journal name: the two are independent afterwards.
    auto* fresh = new TdlgPlotWizard(frame);
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm&, Driver& u) {
        u.Type(fresh->ePlot_JournalName, u"Journal");
        u.Type(fresh->ePlotName, u"Plot");
        EXPECT_EQ(fresh->ePlot_JournalName->Text(), u"Journal");
        Discard(script, u, *fresh);
    });
    fresh->ShowModal();
    fresh->Free();
    script.VerifyAllUsed();
}

// An item-acquired script without a main function stops the wizard at once.
TEST_F(PlotWizardInFrame, AnAcquireScriptWithoutMainClosesTheWizard) {
    StartShownWithSampleModule();
    {
        std::FILE* file = std::fopen((fs::path(WorkFolderPath()) / "kr_nomain.kss").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("// no main here\nint StartingConditional() { return 1; }\n", file);
        std::fclose(file);
    }
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    const CResRef kept = frame->ModuleAcquireScript();
    frame->SetModuleAcquireScript(CResRef("kr_nomain"));
    ModalScript script;
    script.Box(Match::Exact(Tlk(3614)), Match::Any(), IDOK);
    auto* w = new TdlgPlotWizard(frame);
    script.Form("dlgPlotWizard", Match::Any(), nullptr);
    EXPECT_TRUE(w->Broken());
    auto* offered = new TPlotSummary();
    EXPECT_TRUE(w->SetPlot(offered, false, nullptr, false));
    EXPECT_NE(w->Plot, offered);
    delete offered;
    EXPECT_EQ(w->ShowModal(), mrCancel);
    EXPECT_FALSE(w->RefreshNeeded);
    w->Free();
    script.VerifyAllUsed();
    frame->SetModuleAcquireScript(kept);
    fs::remove(fs::path(WorkFolderPath()) / "kr_nomain.kss");
}

}  // namespace

namespace {

// With every plot ID taken, Save says so and keeps the wizard open; nothing is written.
TEST_F(PlotWizardInFrame, NoFreePlotIdIsReportedAndTheWizardStaysOpen) {
    StartShownWithSampleModule();
    // A plot file whose ID is a pattern to find, then one copy per ID.
    constexpr int32_t kMarker = 0x5A5B5C;
    {
        TPlotSummary plot;
        plot.SetPlotId(kMarker);
        TPlotFile files;
        ASSERT_TRUE(files.WritePTM(&plot, CResRef("zz_idmark")));
    }
    const fs::path marked = fs::path(WorkFolderPath()) / "zz_idmark.ptm";
    std::string bytes;
    {
        std::FILE* file = std::fopen(marked.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
        std::fclose(file);
    }
    fs::remove(marked);
    const std::string pattern = {char(0x5C), char(0x5B), char(0x5A), char(0)};
    const size_t at = bytes.find(pattern);
    ASSERT_NE(at, std::string::npos);
    std::vector<fs::path> written;
    for (int32_t id = 0; id < TPlotFile::kPlotIdCount; ++id) {
        std::string copy = bytes;
        for (int b = 0; b < 4; ++b) copy[at + b] = static_cast<char>((id >> (8 * b)) & 0xFF);
        char name[32];
        std::snprintf(name, sizeof name, "zz_id%03d.ptm", id);
        written.push_back(fs::path(WorkFolderPath()) / name);
        std::FILE* file = std::fopen(written.back().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(copy.data(), 1, copy.size(), file);
        std::fclose(file);
    }
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    {
        TPlotFile files;
        ASSERT_EQ(files.GetFreePlotId(), -1);
    }
    auto* w = new TdlgPlotWizard(frame);
    ModalScript script;
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm&, Driver& u) {
        u.Type(w->ePlotName, u"Crowded");
        SaveAs(script, "p_crowded");
        script.Box(Match::Exact(Tlk(3776)), Match::Any(), IDOK);
        u.Click(w->bSave);
        EXPECT_FALSE(w->ModalFinished()) << "the designer's work stays";
        EXPECT_TRUE(w->Modified);
        EXPECT_FALSE(w->RefreshNeeded);
        Discard(script, u, *w);
    });
    EXPECT_EQ(w->ShowModal(), mrCancel);
    script.VerifyAllUsed();
    w->Free();
    EXPECT_FALSE(InWork("p_crowded.ptm"));
    for (const fs::path& path : written) fs::remove(path);
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
}

}  // namespace

namespace {

std::string PlainCaption(const TButton* button) {
    std::string caption = plat::rtl::ToUtf8(button->Caption());
    std::string plain;
    for (char c : caption)
        if (c != '&') plain += c;
    while (!plain.empty() && plain.back() == '.') plain.pop_back();
    return plain;
}

// A page's help that tells the designer which button to press names a button the page has.
// The wizard opens with the keyboard in the plot's name, never on Close, where a typed space or
// Return would end it before anything was typed.
TEST_F(PlotWizardInFrame, ThePlotsNameHasTheKeyboardAtOpen) {
    StartShownWithSampleModule();
    Open("kr_hollow");
    std::string focused;
    ModalScript script;
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm& form, Driver& u) {
        TWinControl* active = form.ActiveControl();
        focused = active != nullptr && active->Focused() ? active->Name() : "(none)";
        u.Click(static_cast<TdlgPlotWizard&>(form).bClose);
    });
    Driver d;
    d.Choose(frame->miWizardPlot);
    script.VerifyAllUsed();
    EXPECT_EQ(focused, "ePlotName");
}

TEST_F(PlotWizardInFrame, PageHelpsNameTheButtonsThePagesShow) {
    StartShownWithSampleModule();
    auto* w = new TdlgPlotWizard(frame);
    const struct {
        uint32_t help;
        const TButton* button;
    } cases[] = {
        {3635, w->bCast_PlotGiver_New}, {3635, w->bCast_PlotGiver_Browse}, {3684, w->bCast_Extras_New},
        {3684, w->bCast_Extras_Browse}, {3684, w->bCast_Extras_Remove},  {3688, w->bSave},
        {3689, w->bSave},
    };
    for (const auto& c : cases) {
        const std::string help = plat::rtl::ToUtf8(Tlk(c.help));
        SCOPED_TRACE(help);
        EXPECT_NE(help.find(PlainCaption(c.button)), std::string::npos) << PlainCaption(c.button);
    }
    w->Free();
}

}  // namespace
