// The plot wizard's form: construction, the page sequence with the step list, the basic page
// with the templates, the plot nodes page, saving and closing. The cast and props pages are in
// plotwizardcast.cpp.
#include "plotwizard/plotwizard.h"

#include "build/resopen.h"
#include "build/resourceselection.h"
#include "dialogs/dialoghost.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "plot/journal.h"
#include "plot/plotfile.h"
#include "plotforms/plothost.h"
#include "plotwizard/plotnodewizard.h"
#include "plot/plotsummary.h"
#include "plotwizard/plotuitext.h"
#include "plotwizard/progressframe.h"
#include "plat/ui/menus.h"
#include "services/localize.h"
#include "services/dlgprogress.h"
#include "services/locedit.h"
#include "services/messageboxes.h"
#include "moduleservices/resourceoverride.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

constexpr int kStepListWidth = 170;
constexpr uint32_t kCaptionWizard = 63391;
constexpr uint32_t kCaptionWarning = 63840;
constexpr uint32_t kCaptionError = 63838;
constexpr uint32_t kCaptionQuestion = 58002;
// No plot ID is free: the save is refused and the wizard stays open.
constexpr uint32_t kNoPlotIdText = 3776;
constexpr uint32_t kWriteFailedText = 3777;
constexpr uint32_t kJournalUnreadableText = 68829;
constexpr uint32_t kChangedFilesText = 114160;   // files changed by hand: write them anew?
constexpr uint32_t kPlotSavedText = 114161;      // the files written and the blueprints to place
constexpr uint32_t kDeleteNeededStepText = 114162;  // delete a step that others need done first?

using plotui::TlkText;
UString U(const CExoString& text) { return plotui::Text(text); }
UString Tlk(uint32_t strRef) { return TlkText(strRef); }

const int32_t kStepCaptions[kPlotWizardStepCount] = {3599, 3601, 2421, 2422, 2423, 3605, 3606, 7731};
const int32_t kStepParents[kPlotWizardStepCount] = {-1, -1, 1, 1, 1, -1, -1, -1};
const uint32_t kPageHelp[pwPageCount] = {3634, 3635, 3681, 3684, 3686, 3687, 3688};

int Box(TWinControl* owner, uint32_t text, const CExoString& caption, unsigned flags) {
    return ShowMessageBox(owner, GetTlkString(text).Text(), caption.Text(), flags, nullptr);
}

}  // namespace

// ---- the page sequence ----------------------------------------------------------------------

namespace plotwizard {

TNavMove NextMove(int32_t page, const TNavState& s) {
    TNavMove m;
    switch (page) {
    case pwName: m = {pwCast, 2, s.HasPlotGiver, 1, {0}}; break;
    case pwCast: m = {pwVillain, 3, 1, -1, {2}}; break;
    case pwVillain: m = {pwExtras, 4, 1, -1, {3}}; break;
    case pwExtras: m = {pwProps, 5, 1, -1, {1, 4}}; break;
    case pwProps: m = {pwPlot, 6, 1, -1, {5}}; break;
    case pwPlot: m = {pwSummary, 7, 0, -1, {6, 7}}; break;
    default: m.Page = page; break;
    }
    return m;
}

TNavMove BackMove(int32_t page, const TNavState& s) {
    TNavMove m;
    switch (page) {
    case pwCast: m = {pwName, 0, s.NamesComplete, 0, {}}; break;
    case pwVillain: m = {pwCast, 2, 1, -1, {}, true}; break;
    case pwExtras: m = {pwVillain, 3, 1, -1, {}, true}; break;
    case pwProps: m = {pwExtras, 4, 1, -1, {}}; break;
    case pwPlot: m = {pwProps, 5, 1, -1, {}}; break;
    case pwSummary: m = {pwPlot, 6, s.HasNodes, -1, {}}; break;
    default: m.Page = page; break;
    }
    return m;
}

std::array<int32_t, kPlotWizardStepCount> StepStates(const TNavState& s) {
    auto mark = [](bool done) { return done ? kStepDone : kStepMissing; };
    return {mark(s.NamesComplete), mark(s.HasPlotGiver), mark(s.HasPlotGiver), kStepDone, kStepDone, kStepDone,
            mark(s.HasNodes), mark(s.NamesComplete && s.HasPlotGiver && s.HasNodes)};
}

uint32_t PageHelp(int32_t page) { return page >= 0 && page < pwPageCount ? kPageHelp[page] : kPageHelp[0]; }

CResRef ProposedName(const CResRef& plotResRef, const CExoString& plotName) {
    if (plotResRef.IsSet()) return plotResRef;
    // The default only for a name with nothing left: punctuation is dropped, not a reason to
    // give up the designer's name.
    const CResRef made = MakeResRefFromName(plotName, 0, CExoString());
    return made.IsSet() ? made : CResRef("plot");
}

TSaveTarget DecideSaveTarget(const TSaveHooks& hooks) {
    TSaveTarget target;
    for (;;) {
        uint16_t type = 0;
        CResRef name;
        if (!hooks.browse(type, name)) return target;
        bool plain = true;
        if (!hooks.check(name, type, plain)) continue;
        target.Type = type;
        target.Name = name;
        if (!plain) {
            target.Overwrite = true;  // a standard or hak name the designer chose to override
        } else if (hooks.exists(name, type)) {
            if (!hooks.overwrite(name)) continue;
            target.Overwrite = true;
        }
        target.Cancelled = false;
        return target;
    }
}

}  // namespace plotwizard

// ---- construction ---------------------------------------------------------------------------

std::function<void(TForm&)> TdlgPlotWizard::OnGenerateProgress;

int TdlgPlotWizard::LocTag(int32_t caption, int32_t hint, int32_t longHint) {
    loc_.push_back({caption, hint, longHint});
    return static_cast<int>(loc_.size()) - 1;
}

TTabSheet* TdlgPlotWizard::NewSheet(const char* name) {
    TTabSheet* sheet = New<TTabSheet>(this, pcMain, name);
    sheet->SetPageControl(pcMain);
    sheet->SetTag(-1);
    return sheet;
}

void TdlgPlotWizard::KeepButtonKeys() {
    // Next and Back keep the letters they have in every wizard on every page; the New and Browse
    // buttons of the pages, which would take those letters where they show, have their own.
    const auto keep = [](TButton* button, const char16_t* design) {
        button->SetCaption(KeepAccessLetter(design, StripHotkey(button->Caption())));
    };
    keep(bNext, u"&Next");
    keep(bBack, u"&Back");
    for (TButton* button : {bCast_PlotGiver_New, bCast_Villain_New, bCast_Extras_New, bProps_New, bPlot_NodeNew})
        keep(button, u"Ne&w");
    for (TButton* button : {bCast_PlotGiver_Browse, bCast_Villain_Browse, bCast_Extras_Browse, bProps_Browse})
        keep(button, u"B&rowse...");
}

TdlgPlotWizard::TdlgPlotWizard(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgPlotWizard");
    loc_.push_back({-1, -1, -1});
    SetTag(LocTag(2420));
    SetBorderStyle(bsDialog);
    SetPosition(poDesktopCenter);
    SetClientWidth(720);
    SetClientHeight(500);
    BuildForm();
    loc_.shrink_to_fit();
    LocalizeControls(this, loc_.data());
    KeepButtonKeys();
    mDescFinish->Lines().SetText(Tlk(3689));

    Plot = new TPlotSummary();
    Plot->SetAcquireScript(ModuleAcquireScript());
    const int32_t check = Plot->PrepareAcquireScript();
    if (check == kAcquireScriptNoMain || check == kAcquireScriptUnbalanced) {
        broken_ = true;
        Box(this, check == kAcquireScriptNoMain ? 3614 : 3616, FormatTlkString(kCaptionError),
            MB_OK | MB_ICONERROR);
        if (Application) Application->PostMessage(this, WM_CLOSE, 0, 0);
        return;
    }

    NameEdit = std::make_unique<TKRTLocEdit>();
    NameEdit->BindEdit(ePlotName);
    NameEdit->SetLanguageButton(bPlotName);
    NameEdit->SavedOnChange = [this](TObject* s) { ePlotNameChange(s); };
    JournalNameEdit = std::make_unique<TKRTLocEdit>();
    JournalNameEdit->BindEdit(ePlot_JournalName);
    JournalNameEdit->SetLanguageButton(bPlot_JournalName);
    JournalNameEdit->SavedOnChange = [this](TObject* s) { ePlot_JournalNameChange(s); };

    CastChooser = new TdlgResourceSelection(this);
    EnableAllCastTypes();
    PropChooser = new TdlgResourceSelection(this);
    PropChooser->DisableAllTypes();
    PropChooser->EnableObjectType(2025, true);
    PropChooser->ShowObjectType(2025, false);

    for (int i = 0; i < pcMain->PageCount(); ++i) pcMain->Pages(i)->SetTabVisible(false);
    pcMain->SetActivePage(tsName);
    // The wizard opens on the plot's name, which the designer types first: not on Save, the first
    // button, where the name would show nowhere and a space would save.
    SetActiveControl(ePlotName);
    bNext->SetEnabled(NamesComplete());
    ShowPageHelp();
    FillTemplateList();
    InitCastGrids();
    InitPropGrid();
    UpdateCastButtons();

    for (int32_t step = 0; step < kPlotWizardStepCount; ++step)
        fraProgress->AddStep(Tlk(kStepCaptions[step]), step, kStepParents[step]);
    for (int32_t step = 0; step < kPlotWizardStepCount; ++step) fraProgress->SetStepState(step, kStepMissing);
    fraProgress->SelectStep(0);
    // Showing the empty plot's name is no change of the designer's.
    ePlotName->SetModified(false);
    ePlot_JournalName->SetModified(false);
    Modified = false;
}

TdlgPlotWizard::~TdlgPlotWizard() {
    NameEdit.reset();
    JournalNameEdit.reset();
    if (OwnsPlot) delete Plot;
}

void TdlgPlotWizard::BuildForm() {
    pButtons = New<TPanel>(this, this, "pButtons");
    pButtons->SetTag(-1);
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(40);
    pButtons->SetCaption(u"");
    auto button = [this](const char* name, int left, int tag) {
        TButton* b = New<TButton>(this, pButtons, name);
        b->SetTag(tag);
        b->SetBounds(left, 8, 88, 25);
        return b;
    };
    bBack = button("bBack", 340, LocTag(7729, 7733, 7733));
    bBack->SetEnabled(false);
    bNext = button("bNext", 432, LocTag(7730, 7734, 7734));
    bSave = button("bSave", 532, LocTag(5185, 8268, 8268));
    bClose = button("bClose", 624, LocTag(67300));
    bClose->SetModalResult(mrOk);
    bBack->OnClick = [this](TObject* s) { bBackClick(s); };
    bNext->OnClick = [this](TObject* s) { bNextClick(s); };
    bSave->OnClick = [this](TObject* s) { bSaveClick(s); };
    bClose->OnClick = [this](TObject* s) { bCloseClick(s); };

    fraProgress = new TfraProgress(this);
    fraProgress->SetParent(this);
    fraProgress->SetAlign(alLeft);
    fraProgress->SetWidth(kStepListWidth);
    fraProgress->dgMain->SetEnabled(false);

    pMain = New<TPanel>(this, this, "pMain");
    pMain->SetTag(-1);
    pMain->SetAlign(alClient);
    pMain->SetCaption(u"");
    mHelp = New<TMemo>(this, pMain, "mHelp");
    mHelp->SetTag(-1);
    mHelp->SetAlign(alBottom);
    mHelp->SetHeight(90);
    mHelp->SetReadOnly(true);
    mHelp->SetScrollBars(ssVertical);
    pcMain = New<TPageControl>(this, pMain, "pcMain");
    pcMain->SetTag(-1);
    pcMain->SetAlign(alClient);
    pcMain->OnChange = [this](TObject* s) { bEditPlotlessConversationClick(s); };

    alMain = new TActionList(this);
    actApplyTemplate = plotui::NewAction(this, "actApplyTemplate");
    actApplyTemplate->SetActionList(alMain);
    actApplyTemplate->SetTag(LocTag(7088));
    actApplyTemplate->SetOnExecute([this](TObject* s) { actApplyTemplateExecute(s); });
    actImportTemplate = plotui::NewAction(this, "actImportTemplate");
    actImportTemplate->SetActionList(alMain);
    actImportTemplate->SetTag(-1);
    actImportTemplate->SetOnExecute([this](TObject* s) { actImportTemplateExecute(s); });

    BuildBasicPage();
    BuildCastPages();
    BuildNodeAndFinishPages();
}

void TdlgPlotWizard::BuildBasicPage() {
    tsName = NewSheet("tsName");
    auto label = [this](TWinControl* parent, const char* name, int32_t strRef, int top) {
        TLabel* l = New<TLabel>(this, parent, name);
        l->SetTag(strRef < 0 ? -1 : LocTag(strRef));
        l->SetBounds(12, top, 440, 16);
        return l;
    };
    lTitleBasic = label(tsName, "lTitleBasic", 3561, 10);
    lTitleBasic->Font().SetStyle(fsBold);
    lPlotName = label(tsName, "lPlotName", 154, 40);
    ePlotName = New<TEdit>(this, tsName, "ePlotName");
    ePlotName->SetTag(-1);
    ePlotName->SetBounds(12, 58, 380, 21);
    bPlotName = New<TButton>(this, tsName, "bPlotName");
    bPlotName->SetTag(LocTag(7304, 7118, 7117));
    bPlotName->SetBounds(396, 57, 24, 23);
    lPlot_JournalName = label(tsName, "lPlot_JournalName", 3733, 88);
    ePlot_JournalName = New<TEdit>(this, tsName, "ePlot_JournalName");
    ePlot_JournalName->SetTag(-1);
    ePlot_JournalName->SetBounds(12, 106, 380, 21);
    bPlot_JournalName = New<TButton>(this, tsName, "bPlot_JournalName");
    bPlot_JournalName->SetTag(LocTag(7304, 7118, 7117));
    bPlot_JournalName->SetBounds(396, 105, 24, 23);
    lBasic_Templates = label(tsName, "lBasic_Templates", 3690, 140);
    lbBasic_Templates = New<TListBox>(this, tsName, "lbBasic_Templates");
    lbBasic_Templates->SetTag(-1);
    lbBasic_Templates->SetSorted(true);
    lbBasic_Templates->SetBounds(12, 158, 300, 110);
    lbBasic_Templates->OnClick = [this](TObject* s) { lbBasic_TemplatesClick(s); };
    lbBasic_Templates->OnDblClick = [this](TObject* s) { actApplyTemplateExecute(s); };
    bBasic_ApplyTemplate = New<TButton>(this, tsName, "bBasic_ApplyTemplate");
    bBasic_ApplyTemplate->SetAction(actApplyTemplate);
    bBasic_ApplyTemplate->SetTag(actApplyTemplate->Tag());
    bBasic_ApplyTemplate->SetBounds(320, 158, 100, 25);
    actApplyTemplate->SetEnabled(false);
    // Built hidden; nothing shows them.
    bBasic_ImportTemplate = New<TButton>(this, tsName, "bBasic_ImportTemplate");
    bBasic_ImportTemplate->SetAction(actImportTemplate);
    bBasic_ImportTemplate->SetTag(-1);
    bBasic_ImportTemplate->SetVisible(false);
    gbJournal = New<TGroupBox>(this, tsName, "gbJournal");
    gbJournal->SetTag(-1);
    gbJournal->SetVisible(false);
    lPlot_JournalTag = label(tsName, "lPlot_JournalTag", -1, 280);
    lPlot_JournalTag->SetVisible(false);
    ePlot_JournalTag = New<TEdit>(this, tsName, "ePlot_JournalTag");
    ePlot_JournalTag->SetTag(-1);
    ePlot_JournalTag->SetVisible(false);
}

void TdlgPlotWizard::BuildNodeAndFinishPages() {
    tsPlot = NewSheet("tsPlot");
    lTitlePlotNodes = New<TLabel>(this, tsPlot, "lTitlePlotNodes");
    lTitlePlotNodes->SetTag(LocTag(2654));
    lTitlePlotNodes->SetBounds(12, 10, 400, 16);
    lTitlePlotNodes->Font().SetStyle(fsBold);
    lPlot_PlotNodes = New<TLabel>(this, tsPlot, "lPlot_PlotNodes");
    lPlot_PlotNodes->SetTag(LocTag(2654));
    lPlot_PlotNodes->SetBounds(12, 36, 400, 16);
    lbPlotNodes = New<TListBox>(this, tsPlot, "lbPlotNodes");
    lbPlotNodes->SetTag(-1);
    lbPlotNodes->SetBounds(12, 54, 340, 220);
    lbPlotNodes->OnClick = [this](TObject* s) { lbPlotNodesClick(s); };
    lbPlotNodes->OnDblClick = [this](TObject* s) { bPlot_NodeEditClick(s); };
    lbPlotNodes->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState) {
        if (key == VK_DELETE) bPlot_NodeDeleteClick(s);
    };
    auto button = [this](const char* name, int32_t strRef, int top) {
        TButton* b = New<TButton>(this, tsPlot, name);
        b->SetTag(LocTag(strRef));
        b->SetBounds(362, top, 100, 25);
        return b;
    };
    bPlot_NodeNew = button("bPlot_NodeNew", 67302, 54);
    bPlot_NodeEdit = button("bPlot_NodeEdit", 7183, 84);
    bPlot_NodeDelete = button("bPlot_NodeDelete", 69, 114);
    bPlotNodeMoveUp = button("bPlotNodeMoveUp", 7655, 160);
    bPlotNodeMoveDown = button("bPlotNodeMoveDown", 7656, 190);
    bPlot_NodeNew->OnClick = [this](TObject* s) { bPlot_NodeNewClick(s); };
    bPlot_NodeEdit->OnClick = [this](TObject* s) { bPlot_NodeEditClick(s); };
    bPlot_NodeDelete->OnClick = [this](TObject* s) { bPlot_NodeDeleteClick(s); };
    bPlotNodeMoveUp->OnClick = [this](TObject* s) { bPlotNodeMoveUpClick(s); };
    bPlotNodeMoveDown->OnClick = [this](TObject* s) { bPlotNodeMoveDownClick(s); };

    tsSummary = NewSheet("tsSummary");
    lTitleFinish = New<TLabel>(this, tsSummary, "lTitleFinish");
    lTitleFinish->SetTag(LocTag(7731));
    lTitleFinish->SetBounds(12, 10, 400, 16);
    lTitleFinish->Font().SetStyle(fsBold);
    imgFinish = New<TImage>(this, tsSummary, "imgFinish");
    imgFinish->SetTag(-1);
    imgFinish->SetBounds(12, 36, 96, 96);
    mDescFinish = New<TMemo>(this, tsSummary, "mDescFinish");
    mDescFinish->SetTag(-1);
    mDescFinish->SetBounds(120, 36, 400, 200);
    mDescFinish->SetReadOnly(true);
    bSummary_SaveTemplate = New<TButton>(this, tsSummary, "bSummary_SaveTemplate");
    bSummary_SaveTemplate->SetTag(-1);
    bSummary_SaveTemplate->SetVisible(false);
    bSummary_SaveTemplate->OnClick = [this](TObject* s) { bSummary_SaveTemplateClick(s); };
}

// ---- the module ---------------------------------------------------------------------------------

CResRef TdlgPlotWizard::ModuleAcquireScript() const { return plothost::ModuleAcquireScript(); }

// ---- pages and steps ----------------------------------------------------------------------------

bool TdlgPlotWizard::NamesComplete() const {
    return !ePlotName->Text().empty() && !ePlot_JournalName->Text().empty();
}

bool TdlgPlotWizard::HasNodes() const { return lbPlotNodes->Items().Count() > 0; }

plotwizard::TNavState TdlgPlotWizard::NavState() const {
    return {NamesComplete(), Plot && Plot->GetPlotGiver() != nullptr, HasNodes()};
}

TTabSheet* TdlgPlotWizard::PageSheet(int32_t page) const {
    TTabSheet* const sheets[pwPageCount] = {tsName, tsCast, tsVillain, tsExtras, tsProps, tsPlot, tsSummary};
    return page >= 0 && page < pwPageCount ? sheets[page] : nullptr;
}

int32_t TdlgPlotWizard::CurrentPage() const {
    for (int32_t page = 0; page < pwPageCount; ++page)
        if (pcMain->ActivePage() == PageSheet(page)) return page;
    return pwName;
}

void TdlgPlotWizard::ShowPageHelp() { mHelp->Lines().SetText(Tlk(plotwizard::PageHelp(CurrentPage()))); }

void TdlgPlotWizard::ApplyMove(const plotwizard::TNavMove& move) {
    if (move.Page >= 0 && move.Page != CurrentPage()) pcMain->SetActivePage(PageSheet(move.Page));
    if (move.BackEnabled >= 0) bBack->SetEnabled(move.BackEnabled != 0);
    if (move.SelectStep >= 0) fraProgress->SelectStep(move.SelectStep);
    for (int32_t step : move.Done) fraProgress->SetStepState(step, kStepDone);
    if (move.UpdateCastButtons) UpdateCastButtons();
    if (move.NextEnabled >= 0) bNext->SetEnabled(move.NextEnabled != 0);
    ShowPageHelp();
}

void TdlgPlotWizard::bNextClick(TObject*) { ApplyMove(plotwizard::NextMove(CurrentPage(), NavState())); }

void TdlgPlotWizard::bBackClick(TObject*) { ApplyMove(plotwizard::BackMove(CurrentPage(), NavState())); }

void TdlgPlotWizard::UpdateStepStates() {
    const auto states = plotwizard::StepStates(NavState());
    for (int32_t step = 0; step < kPlotWizardStepCount; ++step) fraProgress->SetStepState(step, states[step]);
}

// ---- names and templates ------------------------------------------------------------------------

void TdlgPlotWizard::ePlotNameChange(TObject*) {
    Modified = true;
    if (!ePlot_JournalName->Modified()) {
        ePlot_JournalName->SetText(ePlotName->Text());
        ePlot_JournalName->SetModified(false);
    }
    bNext->SetEnabled(NamesComplete());
}

void TdlgPlotWizard::ePlot_JournalNameChange(TObject*) {
    Modified = true;
    bNext->SetEnabled(NamesComplete());
}

void TdlgPlotWizard::FillTemplateList() {
    if (NameEdit) NameEdit->SetLocString(Plot->Name);
    lbBasic_Templates->Items().Clear();
    TemplateResRefs.clear();
    std::unique_ptr<CExoStringList> names(g_pExoResMan->GetResOfType(kPlotTemplate, false));
    if (!names) return;
    TPlotFile files;
    for (int i = 0; i < names->GetCount(); ++i) {
        const CExoString resRef = *names->GetString(i);
        const CExoString name = files.ReadPlotName(CResRef(resRef), true);
        if (name.IsEmpty()) continue;
        const int at = lbBasic_Templates->Items().Add(U(name));
        TemplateResRefs.insert(TemplateResRefs.begin() + at, resRef);
    }
    lbBasic_TemplatesClick(lbBasic_Templates);
}

void TdlgPlotWizard::lbBasic_TemplatesClick(TObject*) {
    actApplyTemplate->SetEnabled(lbBasic_Templates->ItemIndex() >= 0);
}

void TdlgPlotWizard::actApplyTemplateExecute(TObject*) {
    const int at = lbBasic_Templates->ItemIndex();
    if (at < 0 || at >= static_cast<int>(TemplateResRefs.size())) return;
    const CResRef resRef = MakeResRefFromName(TemplateResRefs[at], 0, CExoString());
    auto* plot = new TPlotSummary();
    TPlotFile files;
    files.ReadPTT(plot, resRef);
    SetPlot(plot, true, SourcePlot, true);
}

void TdlgPlotWizard::actImportTemplateExecute(TObject*) {
    auto* browser = new TdlgResOpen(this);
    browser->AddResType(kModulePlot);
    browser->SetResType(kModulePlot);
    if (browser->ShowModal() == mrOk) {
        const CResRef name(browser->GetResRef());
        TPlotSummary plot;
        TPlotFile files;
        files.ReadPTM(&plot, name);
        files.WritePTT(&plot, name);
        g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        FillTemplateList();
    }
    browser->Free();
}

bool TdlgPlotWizard::SetPlot(TPlotSummary* plot, bool ask, TPlotSummary* source, bool owns) {
    if (broken_) return true;
    if (ask && Modified &&
        ShowMessageBoxHidePreview(this, GetTlkString(9156).Text(), GetTlkString(kCaptionWizard).Text(),
                                  MB_YESNO | MB_ICONQUESTION) == IDNO) {
        if (owns) delete plot;
        return true;
    }
    if (OwnsPlot) delete Plot;
    Plot = plot;
    Plot->SetAcquireScript(ModuleAcquireScript());
    OwnsPlot = owns;
    SourcePlot = source;
    ShowPlot();
    Modified = owns;
    return true;
}

void TdlgPlotWizard::ShowPlot() {
    NameEdit->SetLocString(CExoLocString());
    sgCast_PlotGiver->SetRow(1);
    ShowBlueprintRow(nullptr, sgCast_PlotGiver);
    sgCast_Villain->SetRow(1);
    ShowBlueprintRow(nullptr, sgCast_Villain);
    NameEdit->SetLocString(Plot->Name);
    ePlotName->SetModified(false);
    sgCast_PlotGiver->SetRow(1);
    ShowBlueprintRow(Plot->GetPlotGiverTemplate(), sgCast_PlotGiver);
    sgCast_Villain->SetRow(1);
    ShowBlueprintRow(Plot->GetVillainTemplate(), sgCast_Villain);
    FillExtrasGrid();
    FillPropGrid();
    JournalNameEdit->SetLocString(Plot->JournalName);
    ePlot_JournalName->SetModified(false);
    ePlot_JournalTag->SetText(U(Plot->JournalTag));
    FillNodeList();
    UpdateCastButtons();
    UpdateStepStates();
    bNext->SetEnabled(NamesComplete());
}

// ---- plot nodes ---------------------------------------------------------------------------------

void TdlgPlotWizard::FillNodeList() {
    lbPlotNodes->Items().Clear();
    for (int32_t i = 0; i < Plot->GetNodeCount(); ++i)
        lbPlotNodes->Items().AddObject(U(GetNodeNameText(Plot->GetNode(i))), Plot->GetNode(i));
}

void TdlgPlotWizard::UpdateNodeButtons() {
    const int at = lbPlotNodes->ItemIndex();
    bPlotNodeMoveUp->SetEnabled(at > 0);
    bPlotNodeMoveDown->SetEnabled(at >= 0 && at < lbPlotNodes->Items().Count() - 1);
}

void TdlgPlotWizard::lbPlotNodesClick(TObject*) { UpdateNodeButtons(); }

void TdlgPlotWizard::bPlot_NodeNewClick(TObject*) {
    auto* wizard = new TdlgPlotNodeWizard(this, lbPlotNodes->Items().Count(), nullptr, Plot);
    wizard->SetStartNode(lbPlotNodes->Items().Count() == 0);
    if (wizard->ShowModal() == mrOk) {
        Modified = true;
        if (TPlotNode* node = wizard->GetNode()) {
            const int32_t at = Plot->InsertNode(std::unique_ptr<TPlotNode>(node), -1);
            lbPlotNodes->Items().InsertObject(at, U(GetNodeNameText(node)), node);
        }
    }
    wizard->Free();
    bNext->SetEnabled(HasNodes());
}

void TdlgPlotWizard::bPlot_NodeEditClick(TObject*) {
    const int at = lbPlotNodes->ItemIndex();
    TPlotNode* node = Plot->GetNode(at);
    if (node == nullptr) return;
    Modified = true;  // also when the node wizard is cancelled
    auto* wizard = new TdlgPlotNodeWizard(this, at, node, Plot);
    if (wizard->ShowModal() == mrOk) lbPlotNodes->Items().Put(at, U(GetNodeNameText(node)));
    wizard->Free();
}

void TdlgPlotWizard::bPlot_NodeDeleteClick(TObject*) {
    const int at = lbPlotNodes->ItemIndex();
    const TPlotNode* deleted = Plot->GetNode(at);
    // Steps that need this one done first lose that need with it: the question says so.
    std::string following;
    for (int32_t i = 0; deleted && i < Plot->GetNodeCount(); ++i)
        if (Plot->GetNode(i)->PreReq == deleted)
            following += std::string(following.empty() ? "" : ", ") + GetNodeNameText(Plot->GetNode(i)).Text();
    const CExoString question =
        following.empty() ? FormatTlkString(9060) : FormatTlkString(kDeleteNeededStepText, CExoString(following.c_str()));
    if (deleted != nullptr && ShowMessageBox(this, question.Text(), FormatTlkString(kCaptionQuestion).Text(),
                                             MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, nullptr) == IDYES) {
        Modified = true;
        Plot->DeleteNode(at);
        lbPlotNodes->Items().Delete(at);
    }
    bNext->SetEnabled(HasNodes());
}

void TdlgPlotWizard::bPlotNodeMoveUpClick(TObject*) {
    const int at = lbPlotNodes->ItemIndex();
    if (at >= 0 && Plot->MoveNodeUp(at)) {
        Modified = true;
        for (int i : {at - 1, at}) {
            lbPlotNodes->Items().Put(i, U(GetNodeNameText(Plot->GetNode(i))));
            lbPlotNodes->Items().PutObject(i, Plot->GetNode(i));
        }
        lbPlotNodes->SetItemIndex(at - 1);
    } else {
        ShowMessageBoxHidePreview(this, GetTlkString(3629).Text(), GetTlkString(kCaptionWarning).Text(),
                                  MB_OK | MB_ICONWARNING);
    }
    UpdateNodeButtons();
}

void TdlgPlotWizard::bPlotNodeMoveDownClick(TObject*) {
    const int at = lbPlotNodes->ItemIndex();
    if (at >= 0 && Plot->MoveNodeDown(at)) {
        Modified = true;
        for (int i : {at, at + 1}) {
            lbPlotNodes->Items().Put(i, U(GetNodeNameText(Plot->GetNode(i))));
            lbPlotNodes->Items().PutObject(i, Plot->GetNode(i));
        }
        lbPlotNodes->SetItemIndex(at + 1);
    } else {
        ShowMessageBoxHidePreview(this, GetTlkString(3630).Text(), GetTlkString(kCaptionWarning).Text(),
                                  MB_OK | MB_ICONWARNING);
    }
    UpdateNodeButtons();
}

// ---- saving and closing -------------------------------------------------------------------------

void TdlgPlotWizard::SetJournalTag() { Plot->JournalTag = Plot->NamePrefix; }

void TdlgPlotWizard::ShowPlotIdError() {
    Box(this, kNoPlotIdText, FormatTlkString(kCaptionError), MB_OK | MB_ICONERROR);
}

namespace {

// One "name.extension" a line.
CExoString FileLines(const std::vector<TPlotNamedValue>& files) {
    std::string lines;
    for (const TPlotNamedValue& file : files)
        lines += std::string(file.Name.Text()) + "." + ExoExtensionOfType(static_cast<uint16_t>(file.Value)).Text() + "\n";
    return CExoString(lines.c_str());
}

}  // namespace

bool TdlgPlotWizard::AskAboutChangedFiles(const TPlotSummary& replaced, std::vector<TPlotNamedValue>& kept) {
    kept.clear();
    const std::vector<TPlotNamedValue> changed = replaced.ChangedFiles();
    if (changed.empty()) return true;
    switch (ShowMessageBoxHidePreview(this, FormatTlkString(kChangedFilesText, FileLines(changed)).Text(),
                                      GetTlkString(kCaptionWizard).Text(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: return true;
        case IDNO: kept = changed; return true;
        default: return false;
    }
}

void TdlgPlotWizard::ReportSaved() {
    std::string written;
    for (const CExoString& file : WrittenFiles) written += std::string(file.Text()) + "\n";
    // The creatures, doors and placeables placed before keep what they had: only the saved
    // blueprints carry the plot's conversations and scripts.
    std::vector<TPlotNamedValue> blueprints;
    for (const auto& member : Plot->CastList) {
        const int32_t type = TPlotFile::GetTemplateResType(member->Template);
        const CExoString name = TPlotFile::GetTemplateResRefText(member->Template);
        if (member->Template && Plot->IndexOfResource(name, type) >= 0) blueprints.push_back({name, type});
    }
    // A notice, not a question: under the wizard's own title.
    ShowMessageBoxHidePreview(this,
                              FormatTlkString(kPlotSavedText, CExoString(written.c_str()), FileLines(blueprints)).Text(),
                              plat::rtl::ToUtf8(Caption()).c_str(), MB_OK | MB_ICONINFORMATION);
}

bool TdlgPlotWizard::WriteModulePlot(const CResRef& name) {
    // Generation writes many files and compiles scripts; it cannot be cancelled halfway, or a
    // half-written plot would stay behind.
    auto* progress = new TdlgProgress(this, true);
    progress->SetTitle(GetTlkString(2420));
    progress->SetStatusText(NameEdit->GetText());
    progress->SetTaskRange(0, Plot->GetNodeCount() + Plot->GetCastCount() + 8);
    progress->ShowCancel(false);
    progress->Show();
    WrittenFiles.clear();
    const bool written = Plot->Write(true, [&](TPlotWriteStep step, const CExoString& file) {
        if (step == TPlotWriteStep::FileWritten) WrittenFiles.push_back(file);
        progress->SetTaskText(file);
        progress->StepTask();
        if (OnGenerateProgress) OnGenerateProgress(*progress);
    });
    if (written) plothost::SetModuleAcquireScript(Plot->AcquireScript);
    TPlotFile files;
    const bool filed = written && files.WritePTM(Plot, name);
    progress->Free();
    if (filed) WrittenFiles.push_back(name.CopyToString() + "." + ExoExtensionOfType(kModulePlot));
    return filed;
}

bool TdlgPlotWizard::SavePlot(uint16_t type) {
    if (broken_) return false;
    const CResRef proposed = plotwizard::ProposedName(Plot->PlotResRef, NameEdit->GetText());
    auto* browser = new TdlgResOpen(this);
    browser->AddResType(kModulePlot);
    browser->AddResType(kPlotTemplate);
    browser->SetResType(type);
    browser->SetSaveMode(true);
    browser->SetResRef(proposed.CopyToString());
    plotwizard::TSaveHooks hooks;
    hooks.browse = [&](uint16_t& chosenType, CResRef& name) {
        if (browser->ShowModal() != mrOk) return false;
        chosenType = browser->GetResType();
        name = CResRef(browser->GetResRef());
        return true;
    };
    hooks.check = [](const CResRef& name, uint16_t t, bool& plain) {
        return CheckStandardResourceOverride(name, t, plain, false, true);
    };
    hooks.exists = [](const CResRef& name, uint16_t t) { return g_pExoResMan->Exists(name, t, nullptr); };
    hooks.overwrite = [this](const CResRef& name) {
        return ShowMessageBoxHidePreview(this, FormatTlkString(10388, name.CopyToString()).Text(),
                                         GetTlkString(kCaptionWarning).Text(),
                                         MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES;
    };
    const plotwizard::TSaveTarget target = plotwizard::DecideSaveTarget(hooks);
    browser->Free();
    if (target.Cancelled) {
        SetModalResult(mrNone);
        return false;
    }
    const bool modulePlot = target.Type != kPlotTemplate;
    // Checked before anything is deleted or written: the plot would replace the module's
    // journal, which it cannot read, by its own category alone.
    if (modulePlot && TJournalFile::HeldButUnreadable()) {
        Box(this, kJournalUnreadableText, FormatTlkString(kCaptionError), MB_OK | MB_ICONERROR);
        SetModalResult(mrNone);
        return false;
    }
    bool replacedSource = false;
    std::vector<TPlotNamedValue> kept;
    Plot->ReplacedResList.clear();
    if (modulePlot && target.Overwrite) {
        replacedSource = SourcePlot != nullptr && SourcePlot->PlotResRef == target.Name;
        // The plot file as it stands: an earlier save of this session may have changed it since
        // the source plot was read.
        TPlotSummary old;
        TPlotFile reader;
        reader.ReadPTM(&old, target.Name);
        TPlotSummary* replaced = &old;
        if (replacedSource) {
            SourcePlot->ResList = old.ResList;
            replaced = SourcePlot;
        } else {
            old.SetAcquireScript(ModuleAcquireScript());
        }
        // Asked before anything is deleted, so that Cancel leaves every file as it was.
        if (!AskAboutChangedFiles(old, kept)) {
            SetModalResult(mrNone);
            return false;
        }
        Plot->ReplacedResList = old.ResList;
        replaced->KeptFiles = kept;
        replaced->DeletePlot();
        replaced->KeptFiles.clear();
        Plot->SetAcquireScript(ModuleAcquireScript());
    }
    TPlotFile files;
    const int32_t id = files.GetFreePlotId();
    if (id < 0) {
        // Closing would lose the designer's work without a word: say why and stay open.
        ShowPlotIdError();
        SetModalResult(mrNone);
        return false;
    }
    Plot->PlotResRef = target.Name;
    Plot->SetPlotId(id);
    Plot->Name = NameEdit->LocString;
    Plot->JournalName = JournalNameEdit->LocString;
    SetJournalTag();
    Plot->WizCreated = true;
    // What this save generates, and only that: the lists of an earlier save would name files of
    // another plot, or files no longer made.
    Plot->ResList.clear();
    Plot->ScriptList.clear();
    Plot->KeptFiles = kept;
    bool saved = Plot->Prewrite();
    if (saved) {
        if (modulePlot) {
            saved = WriteModulePlot(target.Name);
        } else {
            saved = Plot->Write(false) && files.WritePTT(Plot, target.Name);
        }
    }
    Plot->KeptFiles.clear();
    Plot->ReplacedResList.clear();
    plothost::SetModified();
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    if (!saved) {
        // Generation failed (a read-only work folder, a step without its cast member): the plot
        // and its unsaved state stay in the wizard.
        Box(this, kWriteFailedText, FormatTlkString(kCaptionError), MB_OK | MB_ICONERROR);
        SetModalResult(mrNone);
        return false;
    }
    if (modulePlot) {
        RefreshNeeded = true;
        if (replacedSource) ReplacedSource = true;
        // The module's contents list the new conversations and scripts at once.
        if (DialogHost* host = plothost::ObjectDialogHost()) {
            host->RefreshContentsConversations();
            host->RefreshContentsScripts();
        }
        ReportSaved();
    }
    Modified = false;
    SetModalResult(mrNone);
    return true;
}

void TdlgPlotWizard::bSaveClick(TObject*) { SavePlot(kModulePlot); }

void TdlgPlotWizard::bSummary_SaveTemplateClick(TObject*) { SavePlot(kPlotTemplate); }

void TdlgPlotWizard::bCloseClick(TObject*) {
    if (!Modified) {
        SetModalResult(mrOk);
        return;
    }
    switch (ShowMessageBox(this, GetTlkString(3633).Text(), FormatTlkString(kCaptionWizard).Text(),
                           MB_YESNOCANCEL | MB_ICONQUESTION, nullptr)) {
    case IDYES: {
        const bool saved = SavePlot(kModulePlot);
        SetModalResult(saved ? mrOk : mrNone);
        break;
    }
    case IDNO: SetModalResult(mrCancel); break;
    default: SetModalResult(mrNone); break;
    }
}
