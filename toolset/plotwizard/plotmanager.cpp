/*
 * Uses the tree view itself as the model of the module's plots: a child of PlotsRoot or GroupsRoot
 * carries a TPlotSummary in its Data, a member node carries a TKRTemplate, and a heading carries
 * nothing. LoadPlots fills the tree from the plot files through AddPlotNode. The node tests then
 * tell the kinds apart by parent, data and caption, and both the menu and the commands ask them
 * before casting Data. Commands act on the selected node and change summary and tree together.
 * Members added to or taken from a group stay in memory until SaveGroups writes them, while a
 * wizard plot is edited on a copy read again from its file.
 */
#include "plotwizard/plotmanager.h"

#include <algorithm>
#include <memory>

#include "build/resourceselection.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/menus.h"
#include "plat/ui/dialogs.h"
#include "plot/plotfile.h"
#include "plotforms/plothost.h"
#include "plot/plotsummary.h"
#include "plotwizard/plotuitext.h"
#include "plotwizard/plotwizard.h"
#include "services/textconversion.h"
#include "services/dlgprogress.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// String references of the fixed nodes. Headings hold no data, so the code recognizes them later
// by comparing their caption with the same string; a heading made from another reference would no
// longer be found by the menu, Add or Delete.
constexpr uint32_t kPlotsRoot = 2420;
constexpr uint32_t kGroupsRoot = 3579;
constexpr uint32_t kCastNode = 2922;
constexpr uint32_t kGiverNode = 2421;
constexpr uint32_t kVillainNode = 2422;
constexpr uint32_t kExtrasNode = 2423;
constexpr uint32_t kPropsNode = 2980;

// Tag 1 the tree; 2 Edit, 3 Select, 4 Delete, 5 New (both), 6 Add.
const LocalizationEntry kPlotManagerLocalization[] = {
    {-1, -1, -1}, {-1, -1, -1}, {7183, -1, -1}, {7863, -1, -1}, {7841, -1, -1}, {67302, -1, -1}, {62476, -1, -1},
};

using plotui::LocText;
UString U(const CExoString& text) { return plotui::Text(text); }
UString Tlk(uint32_t strRef) { return plotui::TlkText(strRef); }

// Lowers A to Z only. Other letters, accented ones included, stay as they are and have to match
// exactly in CaptionIs.
std::u16string Lowered(const UString& text) {
    std::u16string out(text.begin(), text.end());
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

// Needs owner->alMain to exist already. The tag picks the caption from kPlotManagerLocalization,
// which is why actNew and actNewNonPlot can share tag 5.
TAction* NewAction(TfraPlotManager* owner, const char* name, int tag, std::function<void(TObject*)> run) {
    auto* action = plotui::NewAction(owner, name);
    action->SetTag(tag);
    action->SetActionList(owner->alMain);
    action->SetOnExecute(std::move(run));
    return action;
}

TMenuItem* NewItem(TfraPlotManager* owner, const char* name, TAction* action) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    // The item takes over its action's tag, so item and action share one entry of the localization
    // table.
    item->SetTag(action->Tag());
    owner->pmMain->Items()->Add(item);
    item->SetAction(action);
    return item;
}

}  // namespace

std::function<void(TdlgPlotWizard&)> TfraPlotManager::OnWizardCreated;

// The order of construction matters: NewAction puts actions into alMain, and NewItem reads the tag
// of a finished action and adds to pmMain, so the list comes before the actions, and the actions
// and the menu before the items.
TfraPlotManager::TfraPlotManager(plat::rtl::TComponent* owner) : TFrame(owner) {
    SetName("fraPlotManager");
    tvMain = New<TTreeView>(this, this, "tvMain");
    tvMain->SetTag(1);
    tvMain->SetAlign(alClient);
    // Captions must not be edited in place, because headings are recognized by their text.
    tvMain->SetReadOnly(true);
    tvMain->SetRightClickSelect(true);
    tvMain->OnClick = [this](TObject* s) { tvMainClick(s); };
    tvMain->OnDblClick = [this](TObject* s) { tvMainDblClick(s); };
    // The menu is opened from here on release of the right button; the popup menu's own automatic
    // opening is switched off below so that it does not appear without PrepareMenu having run.
    tvMain->OnMouseUp = [this](TObject* s, TMouseButton button, TShiftState, int x, int y) {
        if (button != mbRight) return;
        bool handled = false;
        tvMainContextPopup(s, TPoint{x, y}, handled);
    };
    alMain = new TActionList(this);
    actEdit = NewAction(this, "actEdit", 2, [this](TObject* s) { actEditExecute(s); });
    actSelect = NewAction(this, "actSelect", 3, [this](TObject* s) { actSelectExecute(s); });
    actDelete = NewAction(this, "actDelete", 4, [this](TObject* s) { actDeleteExecute(s); });
    actNew = NewAction(this, "actNew", 5, [this](TObject* s) { actNewExecute(s); });
    actNewNonPlot = NewAction(this, "actNewNonPlot", 5, [this](TObject* s) { actNewNonPlotExecute(s); });
    actAddToNonPlot = NewAction(this, "actAddToNonPlot", 6, [this](TObject* s) { actAddToNonPlotExecute(s); });
    actSetModified = NewAction(this, "actSetModified", -1, [this](TObject* s) { actSetModifiedExecute(s); });
    pmMain = new TPopupMenu(this);
    pmMain->SetName("pmMain");
    pmMain->SetAutoPopup(false);
    miNew = NewItem(this, "miNew", actNew);
    miNewNonPlot = NewItem(this, "miNewNonPlot", actNewNonPlot);
    miEdit = NewItem(this, "miEdit", actEdit);
    miSelect = NewItem(this, "miSelect", actSelect);
    miDelete = NewItem(this, "miDelete", actDelete);
    miAddToNonPlot = NewItem(this, "miAddToNonPlot", actAddToNonPlot);
}

TfraPlotManager::~TfraPlotManager() {
    // The summaries hang on tree nodes as plain pointers, so they are deleted while the tree still
    // exists; the base class destroys the owned controls only afterwards.
    FreePlots();
    PlotsRoot = GroupsRoot = nullptr;
}

void TfraPlotManager::Localize() { LocalizeControls(this, kPlotManagerLocalization); }

// ---- the tree -------------------------------------------------------------------------------

void TfraPlotManager::FreePlots() {
    // Deletes the summaries but leaves the nodes standing. Clearing Data makes IsPlotNode false
    // for a node already handled, so a second call deletes nothing twice. Member nodes keep their
    // blueprint pointers, so a caller that goes on using the tree has to clear it next, as
    // LoadPlots does.
    for (TTreeNode* node = tvMain->Items().GetFirstNode(); node; node = node->GetNext()) {
        if (IsPlotNode(node)) {
            delete static_cast<TPlotSummary*>(node->Data());
            node->SetData(nullptr);
        }
    }
}

void TfraPlotManager::LoadPlots() {
    // The summaries go first: IsPlotNode finds them by comparing parents with the old roots, and
    // once the nodes are cleared nothing points to them any more.
    FreePlots();
    tvMain->Items().Clear();
    // The root is named as the plot wizard's menu item is, without its access key.
    PlotsRoot = tvMain->Items().AddChild(nullptr, StripHotkey(Tlk(kPlotsRoot)));
    GroupsRoot = tvMain->Items().AddChild(nullptr, Tlk(kGroupsRoot));
    std::unique_ptr<CExoStringList> names(g_pExoResMan ? g_pExoResMan->GetResOfType(TPlotFile::kModulePlotType, false)
                                                       : nullptr);
    // Without a resource manager or a list of plot files the pane still shows its two empty roots,
    // so a group can be created.
    if (!names) return;
    auto* progress = new TdlgProgress(this, true);
    progress->SetTitle(GetTlkString(2931));
    progress->SetTaskRange(0, names->GetCount());
    progress->Show();
    TPlotFile files;
    for (int i = 0; i < names->GetCount(); ++i) {
        progress->StepTask();
        auto* plot = new TPlotSummary();
        // A file that does not read still gets its node with what the reader filled in.
        files.ReadPTM(plot, CResRef(*names->GetString(i)));
        // The script name is handed over while loading, so SetAcquireScriptName has to come before
        // LoadPlots; setting it later does not reach summaries already in the tree.
        plot->SetAcquireScript(CResRef(AcquireScriptName));
        progress->SetTaskText(LocText(plot->Name));
        AddPlotNode(plot);
    }
    progress->Free();
}

TTreeNode* TfraPlotManager::AddBlueprintNode(TTreeNode* parent, TKRTemplate* blueprint) {
    // An unfilled role or an empty slot gets no node, which leaves its heading without children.
    if (!blueprint) return nullptr;
    return tvMain->Items().AddChildObject(parent, U(GetBlueprintName(blueprint)), blueprint);
}

// Hands the summary over to the tree, which deletes it in FreePlots or on Delete. WizCreated
// chooses the root and must be set before the call. The layout is plot, then cast and props; cast
// holds giver, villain and extras, and the members lie below those. Headings are made even when
// empty, since Add in a group is offered on them.
TTreeNode* TfraPlotManager::AddPlotNode(TPlotSummary* plot) {
    TTreeNode* node =
        tvMain->Items().AddChildObject(plot->WizCreated ? PlotsRoot : GroupsRoot, U(LocText(plot->Name)), plot);
    TTreeNode* cast = tvMain->Items().AddChild(node, Tlk(kCastNode));
    AddBlueprintNode(tvMain->Items().AddChild(cast, Tlk(kGiverNode)), plot->GetPlotGiverTemplate());
    AddBlueprintNode(tvMain->Items().AddChild(cast, Tlk(kVillainNode)), plot->GetVillainTemplate());
    TTreeNode* extras = tvMain->Items().AddChild(cast, Tlk(kExtrasNode));
    for (int32_t i = 0; i < plot->GetExtraCount(); ++i) AddBlueprintNode(extras, plot->GetExtraTemplate(i));
    TTreeNode* props = tvMain->Items().AddChild(node, Tlk(kPropsNode));
    for (int32_t i = 0; i < plot->GetPropCount(); ++i) AddBlueprintNode(props, plot->GetPropTemplate(i));
    return node;
}

CExoString TfraPlotManager::GetBlueprintName(TKRTemplate* blueprint) {
    return TdlgPlotWizard::GetBlueprintName(blueprint);
}

uint16_t TfraPlotManager::GetBlueprintResType(TKRTemplate* blueprint) { return plotui::BlueprintType(blueprint); }

CExoString TfraPlotManager::GetBlueprintResRefText(TKRTemplate* blueprint) {
    return TPlotFile::GetTemplateResRefText(blueprint);
}

bool TfraPlotManager::BlueprintMatches(TKRTemplate* blueprint, const CResRef& resRef, uint16_t type) {
    // The type is compared first because blueprints of different types may share a resref; the
    // names are then compared without regard to case.
    if (!blueprint || GetBlueprintResType(blueprint) != type) return false;
    return GetBlueprintResRefText(blueprint).LowerCase() == ResRefToString(resRef).LowerCase();
}

bool TfraPlotManager::PlotUsesBlueprint(const CResRef& resRef, uint16_t type, const TPlotSummary* plot) {
    if (!plot) return false;
    // Items occur only among the props and every other type only in the cast, so one half of the
    // plot is enough to search. Empty slots do no harm, as BlueprintMatches refuses null.
    if (type == 2025) {
        for (int32_t i = 0; i < plot->GetPropCount(); ++i)
            if (BlueprintMatches(plot->GetPropTemplate(i), resRef, type)) return true;
        return false;
    }
    if (BlueprintMatches(plot->GetPlotGiverTemplate(), resRef, type)) return true;
    if (BlueprintMatches(plot->GetVillainTemplate(), resRef, type)) return true;
    for (int32_t i = 0; i < plot->GetExtraCount(); ++i)
        if (BlueprintMatches(plot->GetExtraTemplate(i), resRef, type)) return true;
    return false;
}

CExoString TfraPlotManager::PlotsUsingBlueprint(const CResRef& resRef, uint16_t type) {
    CExoString names;
    // GetNext walks through the whole tree, members and headings included, so plots and groups are
    // both covered and the other nodes are skipped.
    for (TTreeNode* node = tvMain->Items().GetFirstNode(); node; node = node->GetNext()) {
        if (!IsPlotNode(node)) continue;
        const auto* plot = static_cast<const TPlotSummary*>(node->Data());
        if (!PlotUsesBlueprint(resRef, type, plot)) continue;
        CExoString name = LocText(plot->Name);
        // A plot without a name is listed by its resref, and one without either as "?", so each
        // plot that uses the blueprint gives one readable line ending in a line break.
        if (name.IsEmpty()) name = plot->PlotResRef.CopyToString();
        if (name.IsEmpty()) name = CExoString("?");
        names = names + name + CExoString("\n");
    }
    return names;
}

// ---- node classes ---------------------------------------------------------------------------

bool TfraPlotManager::CaptionIs(const TTreeNode* node, uint32_t strRef) const {
    return node && Lowered(node->Text()) == Lowered(Tlk(strRef));
}

bool TfraPlotManager::IsPlotNode(const TTreeNode* node) const {
    // The data test comes with the parent test so that a node whose summary has just been deleted
    // no longer counts as a plot.
    return node && node->Data() && node->Parent() && (node->Parent() == PlotsRoot || node->Parent() == GroupsRoot);
}

bool TfraPlotManager::IsCastBlueprintNode(const TTreeNode* node) const {
    // Plot nodes must be ruled out before the cast below: their Data is a TPlotSummary, and
    // reading it as a template would be undefined behaviour.
    if (!node || !node->Data() || IsPlotNode(node)) return false;
    const uint16_t type = GetBlueprintResType(static_cast<TKRTemplate*>(node->Data()));
    return type == 2027 || type == 2042 || type == 2044;
}

bool TfraPlotManager::IsItemNode(const TTreeNode* node) const {
    return node && node->Data() && !IsPlotNode(node) &&
           GetBlueprintResType(static_cast<TKRTemplate*>(node->Data())) == 2025;
}

bool TfraPlotManager::IsUnderPlotsRoot(const TTreeNode* node) const {
    return node && PlotsRoot && (node == PlotsRoot || node->HasAsParent(PlotsRoot));
}

bool TfraPlotManager::IsUnderGroupsRoot(const TTreeNode* node) const {
    return node && GroupsRoot && (node == GroupsRoot || node->HasAsParent(GroupsRoot));
}

bool TfraPlotManager::IsGroupRoleNode(const TTreeNode* node) const {
    // Any child of a cast heading is a role, so the giver, villain and extras headings all pass
    // without their own captions being compared.
    if (!node || !node->Parent() || node->Parent()->Text() != Tlk(kCastNode)) return false;
    const TTreeNode* plot = node->Parent()->Parent();
    // The test of GroupsRoot itself matters before the first load: a top node's parent is null and
    // would otherwise equal a GroupsRoot that is still null.
    return plot && plot->Parent() == GroupsRoot && GroupsRoot;
}

bool TfraPlotManager::IsGroupPropsNode(const TTreeNode* node) const {
    // Cast and props both lie two levels below GroupsRoot; the caption tells them apart.
    return node && node->Parent() && node->Parent()->Parent() == GroupsRoot && GroupsRoot &&
           CaptionIs(node, kPropsNode);
}

TPlotSummary* TfraPlotManager::GetSelectedPlot() const {
    // Climbs from the selection to the node directly below a root, so a member, a heading and the
    // plot node itself all lead to the same summary. With a root or nothing selected the result is
    // null.
    for (const TTreeNode* node = tvMain->Selected(); node; node = node->Parent())
        if (node->Parent() && (node->Parent() == PlotsRoot || node->Parent() == GroupsRoot))
            return static_cast<TPlotSummary*>(node->Data());
    return nullptr;
}

// ---- the context menu -----------------------------------------------------------------------

void TfraPlotManager::PrepareMenu(const TTreeNode* node) {
    // A member of a wizard plot offers only Select, while the same blueprint in a group offers
    // Select and Delete. A group can be deleted but not edited, as Edit opens the wizard.
    const bool blueprint = IsCastBlueprintNode(node) || IsItemNode(node);
    miEdit->SetVisible(IsPlotNode(node) && IsUnderPlotsRoot(node));
    miSelect->SetVisible(blueprint);
    miDelete->SetVisible(IsPlotNode(node) || (IsUnderGroupsRoot(node) && blueprint));
    miNew->SetVisible(node != nullptr && node == PlotsRoot);
    miNewNonPlot->SetVisible(node != nullptr && node == GroupsRoot);
    miAddToNonPlot->SetVisible(IsGroupRoleNode(node) || IsGroupPropsNode(node));
}

void TfraPlotManager::tvMainContextPopup(TObject*, TPoint mousePos, bool& handled) {
    TTreeNode* node = tvMain->GetNodeAt(mousePos.X, mousePos.Y);
    // Set even when no node is hit, so that the caller treats the click as dealt with and shows no
    // other menu.
    handled = true;
    if (node == nullptr) return;  // no menu over empty space
    // The commands take their node from the selection, so it has to be the clicked node before the
    // menu opens.
    tvMain->SetSelected(node);
    PrepareMenu(node);
    const TPoint screen = tvMain->ClientToScreen(mousePos);
    pmMain->Popup(screen.X, screen.Y);
}

void TfraPlotManager::tvMainClick(TObject*) {}

void TfraPlotManager::tvMainDblClick(TObject* sender) {
    TTreeNode* node = tvMain->Selected();
    // Double clicks on plots and headings are left to the tree's own expanding and collapsing.
    if (IsCastBlueprintNode(node) || IsItemNode(node)) actSelectExecute(sender);
}

// ---- commands -------------------------------------------------------------------------------

void TfraPlotManager::actSetModifiedExecute(TObject*) { plothost::SetModified(); }

void TfraPlotManager::actNewExecute(TObject*) {
    auto* wizard = new TdlgPlotWizard(this);
    if (OnWizardCreated) OnWizardCreated(*wizard);
    if (wizard->ShowModal() == mrOk) {
        // RefreshNeeded has to be read before the wizard is freed. After a cancelled dialog
        // neither the refresh nor the modified mark follows.
        if (wizard->RefreshNeeded && OnRefresh) OnRefresh();
        actSetModified->Execute();
    }
    wizard->Free();
}

void TfraPlotManager::EditPlot() {
    TTreeNode* node = tvMain->Selected();
    if (!IsPlotNode(node)) return;
    auto* shown = static_cast<TPlotSummary*>(node->Data());
    // The wizard works on this copy, read anew from the plot file, so a cancelled edit leaves the
    // summary in the tree untouched; the shown one is passed along beside it.
    auto copy = std::make_unique<TPlotSummary>();
    TPlotFile files;
    files.ReadPTM(copy.get(), shown->PlotResRef);
    copy->SetAcquireScript(CResRef(AcquireScriptName));
    auto* wizard = new TdlgPlotWizard(this);
    wizard->SetPlot(copy.get(), false, shown, false);
    if (OnWizardCreated) OnWizardCreated(*wizard);
    wizard->ShowModal();
    const bool refresh = wizard->RefreshNeeded;
    // The wizard was given a bare pointer to the copy, so it goes first and the copy after it. The
    // refresh comes last because reloading deletes the summary that shown points to.
    wizard->Free();
    copy.reset();
    // The refresh reloads the whole pane from the plot files.
    if (refresh && OnRefresh) OnRefresh();
}

void TfraPlotManager::actEditExecute(TObject*) {
    if (IsPlotNode(tvMain->Selected()) && IsUnderPlotsRoot(tvMain->Selected())) EditPlot();
}

void TfraPlotManager::actSelectExecute(TObject*) {
    TTreeNode* node = tvMain->Selected();
    if (OnSelectBlueprint && (IsCastBlueprintNode(node) || IsItemNode(node)))
        OnSelectBlueprint(static_cast<TKRTemplate*>(node->Data()));
}

void TfraPlotManager::actDeleteExecute(TObject*) {
    TTreeNode* node = tvMain->Selected();
    if (IsPlotNode(node)) {
        auto* plot = static_cast<TPlotSummary*>(node->Data());
        // No is the default button. DeletePlot runs only after Yes, and when it fails the summary
        // and its node both stay.
        if (ShowMessageBox(this, FormatTlkString(58003).Text(), FormatTlkString(58002).Text(),
                           MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, nullptr) == IDYES &&
            plot->DeletePlot()) {
            delete plot;
            // Data is cleared before the node goes, so a tree event raised by the removal cannot
            // meet the deleted summary.
            node->SetData(nullptr);
            tvMain->Items().Delete(node);
            if (OnRefresh) OnRefresh();
        }
    } else if (IsUnderGroupsRoot(node)) {
        TPlotSummary* group = GetSelectedPlot();
        // Reached with the groups root itself selected: there is nothing to delete, and the module
        // is not marked.
        if (group == nullptr) return;
        auto* blueprint = static_cast<TKRTemplate*>(node ? node->Data() : nullptr);
        if (IsCastBlueprintNode(node)) {
            const TTreeNode* role = node->Parent();
            // The heading above the member decides which slot is emptied. An extra is located by
            // its pointer in the group's own list, as its row in the tree need not equal its index
            // there: empty slots have no node.
            if (role->Text() == Tlk(kGiverNode))
                group->SetPlotGiverTemplate(nullptr);
            else if (role->Text() == Tlk(kVillainNode))
                group->SetVillainTemplate(nullptr);
            else if (role->Text() == Tlk(kExtrasNode))
                group->SetExtraTemplate(nullptr, group->IndexOfExtraTemplate(blueprint));
            tvMain->Items().Delete(node);
        } else if (IsItemNode(node)) {
            group->SetPropTemplate(nullptr, group->IndexOfPropTemplate(blueprint->AsItem()));
            tvMain->Items().Delete(node);
        }
    }
    // Also after No: the module counts as changed.
    actSetModified->Execute();
}

void TfraPlotManager::actNewNonPlotExecute(TObject*) {
    UString entered;
    // Cancelling the prompt leaves the tree and the modified mark as they are.
    if (!InputQuery(Tlk(154), Tlk(3584), entered)) return;
    CExoLocString name;
    name.AddString(EditingLanguage, CExoString(WideToNarrow(entered).c_str()), 0);
    auto* group = new TPlotSummary();
    group->Name = name;
    // Set before AddPlotNode, which would otherwise file the group among the wizard's plots. No
    // resref is chosen here; SaveGroups finds one when the group is first written.
    group->WizCreated = false;
    AddPlotNode(group);
    actSetModified->Execute();
}

void TfraPlotManager::actAddToNonPlotExecute(TObject*) {
    TTreeNode* node = tvMain->Selected();
    // The kind of heading is settled before the chooser opens: it limits the offered types to
    // items for props, or to the three cast types for a role.
    const bool props = IsGroupPropsNode(node);
    const bool role = IsGroupRoleNode(node);
    TPlotSummary* group = GetSelectedPlot();
    if ((!props && !role) || group == nullptr) return;
    auto* chooser = new TdlgResourceSelection(this);
    chooser->DisableAllTypes();
    if (props) {
        chooser->EnableObjectType(2025, true);
        chooser->ShowObjectType(2025, false);
    } else {
        for (uint16_t type : {uint16_t(2027), uint16_t(2042), uint16_t(2044)}) chooser->EnableObjectType(type, true);
        chooser->ShowObjectType(2027, false);
    }
    if (chooser->ShowModal() == mrOk) {
        if (TKRTemplate* blueprint = plotui::NewBlueprint(chooser->GetSelectedType())) {
            // One that does not load stays in the group empty, of the chosen kind.
            blueprint->Load(chooser->GetSelected().Text(), -1);
            if (props) {
                // InsertProp takes an item template, so the blueprint is converted first; one that
                // is no item goes to no group and is deleted here.
                if (TKRItemTemplate* item = blueprint->AsItem()) {
                    group->InsertProp(std::make_unique<TPlotProp>(item, false), -1);
                    AddBlueprintNode(node, item);
                } else {
                    delete blueprint;
                }
            } else if (node->Text() == Tlk(kGiverNode)) {
                group->SetPlotGiverTemplate(blueprint);
                // Giver and villain have room for one member, so the previous node is removed
                // before the new one is shown. Extras and props collect several and keep theirs.
                node->DeleteChildren();
                AddBlueprintNode(node, blueprint);
            } else if (node->Text() == Tlk(kVillainNode)) {
                group->SetVillainTemplate(blueprint);
                node->DeleteChildren();
                AddBlueprintNode(node, blueprint);
            } else if (node->Text() == Tlk(kExtrasNode)) {
                group->InsertExtra(blueprint, -1, false);
                AddBlueprintNode(node, blueprint);
            } else {
                // No role took the blueprint, so nothing else would free it.
                delete blueprint;
            }
        }
    }
    chooser->Free();
    actSetModified->Execute();
}

void TfraPlotManager::SaveGroups() {
    if (!GroupsRoot) return;
    TPlotFile files;
    // Only groups are written; the plots under PlotsRoot are passed over.
    for (TTreeNode* node = GroupsRoot->getFirstChild(); node; node = node->getNextSibling()) {
        auto* group = static_cast<TPlotSummary*>(node->Data());
        if (!group) continue;
        // A group that was loaded or saved before keeps its resref and overwrites its own file. A
        // new one takes the first free name: with _0ptm and _1ptm present, n stops at 2 and the
        // group becomes _2ptm.
        if (!group->PlotResRef.IsSet()) {
            for (int n = 0;; ++n) {
                char text[32];
                std::snprintf(text, sizeof text, "_%dptm", n);
                const CResRef name = MakeResRefFromName(CExoString(text), 0, CExoString());
                if (!g_pExoResMan->Exists(name, TPlotFile::kModulePlotType, nullptr)) {
                    group->PlotResRef = name;
                    break;
                }
            }
        }
        // Stays inside the loop, so that a second unnamed group looks for a free name only after
        // the first has been written.
        files.WritePTM(group, group->PlotResRef);
    }
}
