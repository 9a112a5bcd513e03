// The plot wizard: the modal form in which the designer describes a quest (its names, its cast
// of plot giver, villain and extras, its props and its steps) and saves it, which generates the
// plot's conversations, scripts and journal entries and writes its plot file, or writes it as a
// plot template. The page sequence with its step marks and the decisions of saving are plain
// functions over a few facts, so they can be checked without the form.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "exobase/exostring.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/grids.h"
#include "plat/ui/stdctrls.h"
#include "services/localize.h"

class TKRTLocEdit;
class TKRTemplate;
class TKRItemTemplate;
class TPlotSummary;
class TPlotNode;
class TPlotCastMember;
struct TPlotNamedValue;
class TdlgResourceSelection;
class TfraProgress;
class TdlgPlotWizard;

// The pages, in the order Next walks them.
enum TPlotWizardPage : int32_t { pwName, pwCast, pwVillain, pwExtras, pwProps, pwPlot, pwSummary, pwPageCount };
inline constexpr int32_t kPlotWizardStepCount = 8;

namespace plotwizard {

// What the page moves read of the plot and the form.
struct TNavState {
    bool NamesComplete = false;
    bool HasPlotGiver = false;
    bool HasNodes = false;
};

// One move of Next or Back. -1 in a field: unchanged.
struct TNavMove {
    int32_t Page = -1;
    int32_t SelectStep = -1;
    int32_t NextEnabled = -1;
    int32_t BackEnabled = -1;
    std::vector<int32_t> Done;  // steps that get the check mark
    bool UpdateCastButtons = false;
};

TNavMove NextMove(int32_t page, const TNavState& state);
TNavMove BackMove(int32_t page, const TNavState& state);
// The marks of steps 0 to 7 for a plot shown: 1 check, 2 cross.
std::array<int32_t, kPlotWizardStepCount> StepStates(const TNavState& state);
// The page's help text.
uint32_t PageHelp(int32_t page);

// The file name proposed on saving: the plot's own, else one made of the plot name.
CResRef ProposedName(const CResRef& plotResRef, const CExoString& plotName);

// The decision of where a save goes. `browse` shows the browser and gives false for Cancel,
// else the type and name left in it; `check` is the override warning (false: choose again;
// `plain`: the name is neither a standard nor a hak resource); `exists` whether a resource of
// that name and type stands; `overwrite` the question before overwriting it.
struct TSaveTarget {
    bool Cancelled = true;
    uint16_t Type = 0;
    CResRef Name;
    bool Overwrite = false;  // an existing resource (or a standard or hak one) is to be replaced
};
struct TSaveHooks {
    std::function<bool(uint16_t& type, CResRef& name)> browse;
    std::function<bool(const CResRef& name, uint16_t type, bool& plain)> check;
    std::function<bool(const CResRef& name, uint16_t type)> exists;
    std::function<bool(const CResRef& name)> overwrite;
};
TSaveTarget DecideSaveTarget(const TSaveHooks& hooks);

}  // namespace plotwizard

// What the cast and props pages open to make and edit blueprints: the blueprint wizards and
// the property editors, each with its file writing off. Tests put a stand-in in its place.
class TPlotBlueprintDialogs {
public:
    virtual ~TPlotBlueprintDialogs() = default;
    // A new blueprint of the type (2027, 2042, 2044 or 2025) from its wizard; null when it was
    // cancelled or the kind is not handled.
    virtual TKRTemplate* NewBlueprint(TdlgPlotWizard& wizard, uint16_t type);
    // A new blueprint holding the values edited on the given one; null when cancelled or for a
    // kind that is not handled. The given blueprint is left untouched.
    virtual TKRTemplate* EditCopy(TdlgPlotWizard& wizard, TKRTemplate* blueprint);
    // Whether the kind's editor is at hand.
    virtual bool CanEdit(uint16_t type) const;
};

class TdlgPlotWizard : public plat::ui::TForm {
    PLAT_CLASS(TdlgPlotWizard, plat::ui::TForm)
public:
    static constexpr uint16_t kModulePlot = 2065;
    static constexpr uint16_t kPlotTemplate = 2066;

    explicit TdlgPlotWizard(plat::rtl::TComponent* owner);
    ~TdlgPlotWizard() override;

    // Replaces the plot; see the plot pane's Edit and applying a template. Always true.
    bool SetPlot(TPlotSummary* plot, bool ask, TPlotSummary* source, bool owns);
    bool SavePlot(uint16_t type);
    // The dialogs the cast and props pages open; null restores the real ones.
    static void SetBlueprintDialogs(TPlotBlueprintDialogs* dialogs);
    static TPlotBlueprintDialogs& BlueprintDialogs();
    // Called with each file the generation writes while the progress dialog shows; for tests.
    static std::function<void(plat::ui::TForm& progress)> OnGenerateProgress;

    TPlotSummary* Plot = nullptr;
    TPlotSummary* SourcePlot = nullptr;  // not owned
    std::unique_ptr<TKRTLocEdit> NameEdit, JournalNameEdit;
    TdlgResourceSelection *CastChooser = nullptr, *PropChooser = nullptr;  // owned by the form
    std::vector<CExoString> TemplateResRefs;
    bool OwnsPlot = true;
    bool RefreshNeeded = false;
    bool ReplacedSource = false;
    bool Modified = false;
    // The files the last module save wrote ("name.extension"), in the order written.
    std::vector<CExoString> WrittenFiles;
    // The acquire-script check stopped construction.
    bool Broken() const { return broken_; }

    // Basic page, step list and navigation.
    bool NamesComplete() const;
    bool HasNodes() const;
    plotwizard::TNavState NavState() const;
    int32_t CurrentPage() const;
    void ShowPageHelp();
    void FillTemplateList();
    void ShowPlot();
    void UpdateStepStates();
    void FillNodeList();
    void UpdateNodeButtons();
    void SetJournalTag();

    // Cast and props pages.
    void InitCastGrids();
    void InitPropGrid();
    void UpdateCastButtons();
    void UpdateExtrasButtons();
    void UpdatePropButtons();
    void ShowBlueprintRow(TKRTemplate* blueprint, plat::ui::TStringGrid* grid);
    void FillExtrasGrid();
    void FillPropGrid();
    void RestrictCastTypes(uint16_t type);
    void EnableAllCastTypes();
    TKRTemplate* EditBlueprintCopy(TKRTemplate* blueprint);
    bool CanRemoveCastTemplate(TKRTemplate* blueprint);
    bool CanRemovePropTemplate(TKRItemTemplate* item);
    void ShowNodesUsing(const std::vector<TPlotNode*>& nodes);
    static CExoString GetKindText(const TKRTemplate* blueprint);
    static CExoString GetBlueprintName(const TKRTemplate* blueprint);
    static CExoString GetBlueprintTag(const TKRTemplate* blueprint);
    static CExoString GetRatingText(const TKRTemplate* blueprint);
    static uint16_t GetBlueprintType(const TKRTemplate* blueprint);

    // Handlers.
    void bNextClick(plat::rtl::TObject* sender);
    void bBackClick(plat::rtl::TObject* sender);
    void bSaveClick(plat::rtl::TObject* sender);
    void bCloseClick(plat::rtl::TObject* sender);
    void bSummary_SaveTemplateClick(plat::rtl::TObject* sender);
    void ePlotNameChange(plat::rtl::TObject* sender);
    void ePlot_JournalNameChange(plat::rtl::TObject* sender);
    void lbBasic_TemplatesClick(plat::rtl::TObject* sender);
    void actApplyTemplateExecute(plat::rtl::TObject* sender);
    void actImportTemplateExecute(plat::rtl::TObject* sender);
    void bPlot_NodeNewClick(plat::rtl::TObject* sender);
    void bPlot_NodeEditClick(plat::rtl::TObject* sender);
    void bPlot_NodeDeleteClick(plat::rtl::TObject* sender);
    void bPlotNodeMoveUpClick(plat::rtl::TObject* sender);
    void bPlotNodeMoveDownClick(plat::rtl::TObject* sender);
    void lbPlotNodesClick(plat::rtl::TObject* sender);
    void bCast_NewClick(plat::rtl::TObject* sender);
    void bProps_NewClick(plat::rtl::TObject* sender);
    void bCast_BrowseClick(plat::rtl::TObject* sender);
    void bCast_EditClick(plat::rtl::TObject* sender);
    void bCast_RemoveClick(plat::rtl::TObject* sender);
    void bEditPlotlessConversationClick(plat::rtl::TObject* sender);
    void sgCast_ExtrasClick(plat::rtl::TObject* sender);
    void sgPropsClick(plat::rtl::TObject* sender);
    void sgCast_VillainKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void sgCast_ExtrasKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void sgPropsKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);

    // Controls.
    plat::ui::TPanel *pButtons, *pMain;
    plat::ui::TButton *bClose, *bSave, *bNext, *bBack;
    TfraProgress* fraProgress;
    plat::ui::TPageControl* pcMain;
    plat::ui::TMemo* mHelp;
    plat::ui::TTabSheet *tsName, *tsCast, *tsVillain, *tsExtras, *tsProps, *tsPlot, *tsSummary;
    plat::ui::TLabel *lTitleBasic, *lPlotName, *lPlot_JournalName, *lBasic_Templates, *lPlot_JournalTag;
    plat::ui::TEdit *ePlotName, *ePlot_JournalName, *ePlot_JournalTag;
    plat::ui::TButton *bPlotName, *bPlot_JournalName, *bBasic_ApplyTemplate, *bBasic_ImportTemplate;
    plat::ui::TListBox* lbBasic_Templates;
    plat::ui::TGroupBox* gbJournal;
    plat::ui::TActionList* alMain;
    plat::ui::TAction *actApplyTemplate, *actImportTemplate;
    plat::ui::TPanel* pTitleCast;
    plat::ui::TLabel *lTitleCast, *lTitleVillain, *lTitleExtras, *lTitleProps;
    plat::ui::TStringGrid *sgCast_PlotGiver, *sgCast_Villain, *sgCast_Extras, *sgProps;
    plat::ui::TButton *bCast_PlotGiver_Edit, *bCast_PlotGiver_New, *bCast_PlotGiver_Browse,
        *bCast_PlotGiver_EditPlotlessConversation;
    plat::ui::TButton *bCast_Villain_Edit, *bCast_Villain_Remove, *bCast_Villain_New, *bCast_Villain_Browse,
        *bCast_Villain_EditPlotlessConversation;
    plat::ui::TButton *bCast_Extras_Edit, *bCast_Extras_New, *bCast_Extras_Remove, *bCast_Extras_Browse,
        *bCast_Extras_EditPlotlessConversation;
    plat::ui::TButton *bProps_Edit, *bProps_New, *bProps_Remove, *bProps_Browse;
    plat::ui::TLabel *lTitlePlotNodes, *lPlot_PlotNodes;
    plat::ui::TListBox* lbPlotNodes;
    plat::ui::TButton *bPlot_NodeNew, *bPlot_NodeEdit, *bPlot_NodeDelete, *bPlotNodeMoveUp, *bPlotNodeMoveDown;
    plat::ui::TLabel* lTitleFinish;
    plat::ui::TImage* imgFinish;
    plat::ui::TMemo* mDescFinish;
    plat::ui::TButton* bSummary_SaveTemplate;

    int LocTag(int32_t caption, int32_t hint = -1, int32_t longHint = -1);
    void KeepButtonKeys();

private:
    void BuildForm();
    void BuildBasicPage();
    void BuildCastPages();
    void BuildNodeAndFinishPages();
    void ApplyMove(const plotwizard::TNavMove& move);
    plat::ui::TTabSheet* NewSheet(const char* name);
    plat::ui::TTabSheet* PageSheet(int32_t page) const;
    // Generation and the plot file, with the progress dialog showing; false when it failed.
    bool WriteModulePlot(const CResRef& name);
    // Before a save writes over a plot: the files changed by hand since it was generated are
    // named and either written anew or kept (their list returned). False: the designer cancelled.
    bool AskAboutChangedFiles(const TPlotSummary& replaced, std::vector<TPlotNamedValue>& kept);
    // After a module save: the files written and the blueprints to place for the quest.
    void ReportSaved();
    void ShowPlotIdError();
    CResRef ModuleAcquireScript() const;
    int32_t ExtraRow() const;  // the current data row's extra number (row - 1), -1 on the empty row
    int32_t PropRow() const;
    void SetNextForPlotGiver();
    void AppendOrReplaceExtra(TKRTemplate* blueprint, int32_t replace, bool copy);
    void AppendOrReplaceProp(TKRItemTemplate* item, int32_t replace, bool copy);

    bool broken_ = false;
    std::vector<LocalizationEntry> loc_;
};
