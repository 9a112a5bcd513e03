// The plot pane at the foot of the palette pane: a tree of the module's plots made with the plot
// wizard and of its non-plot groups, each with its cast (plot giver, villain, extras) and props.
// From it the designer starts and reopens the plot wizard, deletes plots with what was generated
// for them, builds groups, and hands a member's blueprint to the palette for placing.
#pragma once
#include <cstdint>
#include <functional>

#include "exobase/exostring.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/forms.h"
#include "plat/ui/menus.h"
#include "plat/ui/treeview.h"

class TKRTemplate;
class TPlotSummary;
class TdlgPlotWizard;

class TfraPlotManager : public plat::ui::TFrame {
    PLAT_CLASS(TfraPlotManager, plat::ui::TFrame)
public:
    explicit TfraPlotManager(plat::rtl::TComponent* owner);
    ~TfraPlotManager() override;

    // Called by the palette.
    void Localize();
    void SetSelectCallback(std::function<void(TKRTemplate* blueprint)> callback) { OnSelectBlueprint = std::move(callback); }
    void SetRefreshCallback(std::function<void()> callback) { OnRefresh = std::move(callback); }
    void SetAcquireScriptName(const CExoString& name) { AcquireScriptName = name; }
    void LoadPlots();
    void SaveGroups();
    // Not empty when a plot of the tree uses the blueprint.
    CExoString PlotsUsingBlueprint(const CResRef& resRef, uint16_t type);

    // The tree.
    void FreePlots();
    plat::ui::TTreeNode* AddPlotNode(TPlotSummary* plot);
    void EditPlot();
    static CExoString GetBlueprintName(TKRTemplate* blueprint);
    static uint16_t GetBlueprintResType(TKRTemplate* blueprint);
    static CExoString GetBlueprintResRefText(TKRTemplate* blueprint);
    static bool BlueprintMatches(TKRTemplate* blueprint, const CResRef& resRef, uint16_t type);
    static bool PlotUsesBlueprint(const CResRef& resRef, uint16_t type, const TPlotSummary* plot);
    bool IsPlotNode(const plat::ui::TTreeNode* node) const;
    bool IsCastBlueprintNode(const plat::ui::TTreeNode* node) const;
    bool IsItemNode(const plat::ui::TTreeNode* node) const;
    bool IsUnderPlotsRoot(const plat::ui::TTreeNode* node) const;
    bool IsUnderGroupsRoot(const plat::ui::TTreeNode* node) const;
    bool IsGroupRoleNode(const plat::ui::TTreeNode* node) const;
    bool IsGroupPropsNode(const plat::ui::TTreeNode* node) const;
    TPlotSummary* GetSelectedPlot() const;
    // Which commands the context menu offers for a node; what tvMainContextPopup shows.
    void PrepareMenu(const plat::ui::TTreeNode* node);

    // Handlers.
    void actNewExecute(plat::rtl::TObject* sender);
    void actNewNonPlotExecute(plat::rtl::TObject* sender);
    void actEditExecute(plat::rtl::TObject* sender);
    void actSelectExecute(plat::rtl::TObject* sender);
    void actDeleteExecute(plat::rtl::TObject* sender);
    void actAddToNonPlotExecute(plat::rtl::TObject* sender);
    void actSetModifiedExecute(plat::rtl::TObject* sender);
    void tvMainContextPopup(plat::rtl::TObject* sender, plat::ui::TPoint mousePos, bool& handled);
    void tvMainClick(plat::rtl::TObject* sender);
    void tvMainDblClick(plat::rtl::TObject* sender);

    // Made by the pane for New and Edit; a test looks at it while it is shown.
    static std::function<void(TdlgPlotWizard& wizard)> OnWizardCreated;

    plat::ui::TTreeView* tvMain;
    plat::ui::TPopupMenu* pmMain;
    plat::ui::TMenuItem *miNew, *miNewNonPlot, *miEdit, *miSelect, *miDelete, *miAddToNonPlot;
    plat::ui::TActionList* alMain;
    plat::ui::TAction *actEdit, *actSelect, *actDelete, *actNew, *actNewNonPlot, *actAddToNonPlot, *actSetModified;

    CExoString AcquireScriptName;
    plat::ui::TTreeNode* PlotsRoot = nullptr;
    plat::ui::TTreeNode* GroupsRoot = nullptr;
    std::function<void(TKRTemplate* blueprint)> OnSelectBlueprint;
    std::function<void()> OnRefresh;

private:
    plat::ui::TTreeNode* AddBlueprintNode(plat::ui::TTreeNode* parent, TKRTemplate* blueprint);
    bool CaptionIs(const plat::ui::TTreeNode* node, uint32_t strRef) const;
};
