/*
 * Leads the user through four pages that make a new module: a welcome, the name, the areas and the
 * finish. It works on the main window's own module: CreateModule opens it there, the area page
 * adds to it, and DiscardModule or a confirmed Cancel closes it again. SetupPages hands the page
 * steps to the base wizard as callbacks, whose bool answers steer the moves between pages. The
 * name lives in NameBinding, which ties the edit box to a text in several languages. The
 * constructor builds the controls and their localization rows side by side.
 */
#include "frame/dlgmodulewizard.h"

#include <climits>
#include <cstdio>

#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "module/areafile.h"
#include "module/ifo.h"
#include "module/module.h"
#include "services/shownpath.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/ui/graphics.h"
#include "services/locedit.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

constexpr uint16_t kAreaResType = 2012;

// Text may be null, and a std::string must not be built from a null pointer.
std::string Str(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// Pads to at least three digits: 7 gives "007", 1000 gives "1000". Sixteen bytes hold any 32-bit
// number with its sign and end mark.
std::string Counter(int n) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", n);
    return number;
}

}  // namespace

// With Mod000.mod and Mod001.mod in the folder, the base "Mod" gives "Mod002". The INT_MAX bound
// keeps the counter from overflowing. The name is only a suggestion: no file is made to reserve
// it.
std::string TdlgModuleWizard::SuggestModuleName(const std::string& base, const std::string& modulesFolder) {
    int n = 0;
    while (n < INT_MAX && plat::sys::FileExists(modulesFolder + base + Counter(n) + ".mod")) ++n;
    return base + Counter(n);
}

TdlgModuleWizard::TdlgModuleWizard(plat::rtl::TComponent* owner, TfrmFrame& frame)
    : TdlgWizard(owner), Frame(frame), NameBinding(std::make_unique<TKRTLocEdit>()) {
    SetName("dlgModuleWizard");
    SetClientWidth(480);
    SetClientHeight(380);
    // Row 0 is never used (Tag 0 becomes Tag 1), row 1 the form, rows 2 to 6 the buttons.
    table_.push_back({0, 0, 0});
    table_.push_back({53160, -1, -1});
    for (const LocalizationEntry& row : kWizardButtonRows) table_.push_back(row);
    // The tag is taken before the row is added, so it is the index of that very row. After the
    // seven fixed rows the first control, lWelcome, gets 7. Adding a row without a control, or
    // setting such a tag by hand, would shift the texts of the controls that follow.
    auto tagged = [this](TControl* control, int32_t caption, int32_t shortHint = -1, int32_t longHint = -1) {
        control->SetTag(static_cast<int>(table_.size()));
        table_.push_back({caption, shortHint, longHint});
    };
    auto sheet = [this](const char* name) { return AddStepSheet(name); };
    // Titles are bold and stay on one line; the explaining texts wrap.
    auto label = [&](TWinControl* parent, const char* name, int32_t caption, bool title = false) {
        TLabel* l = New<TLabel>(this, parent, name);
        tagged(l, caption);
        if (title) l->Font().SetStyle(fsBold);
        else l->SetWordWrap(true);
        return l;
    };

    tsStart = sheet("tsStart");
    lWelcome = label(tsStart, "lWelcome", 53161, true);
    lExplain = label(tsStart, "lExplain", 53162);
    lStartNext = label(tsStart, "lStartNext", 53163);

    tsModuleCreation = sheet("tsModuleCreation");
    lTitleModuleName = label(tsModuleCreation, "lTitleModuleName", 53164, true);
    lModuleName = label(tsModuleCreation, "lModuleName", 53165);
    eModuleName = New<TEdit>(this, tsModuleCreation, "eModuleName");
    eModuleName->SetTag(-1);
    bModuleName = New<TButton>(this, tsModuleCreation, "bModuleName");
    tagged(bModuleName, 7304, 7118, 7117);
    bModuleName->SetWidth(24);
    tsModuleCreation->OnShow = [this](TObject* s) { tsModuleCreationShow(s); };

    tsAreaCreation = sheet("tsAreaCreation");
    lTitleCreateAreas = label(tsAreaCreation, "lTitleCreateAreas", 53166, true);
    lAreaExplain = label(tsAreaCreation, "lAreaExplain", 57987);
    lCurrentAreas = label(tsAreaCreation, "lCurrentAreas", 53168);
    lbAreas = New<TListBox>(this, tsAreaCreation, "lbAreas");
    lbAreas->SetTag(-1);
    // The box sorts its lines, so a line's position says nothing about the area's place in the
    // resource list.
    lbAreas->SetSorted(true);
    bNewArea = New<TButton>(this, tsAreaCreation, "bNewArea");
    tagged(bNewArea, 7780);
    bNewArea->SetWidth(110);
    bNewArea->OnClick = [this](TObject* s) { bNewAreaClick(s); };

    tsFinish = sheet("tsFinish");
    lTitleFinish = label(tsFinish, "lTitleFinish", 7731, true);
    lCongrats = label(tsFinish, "lCongrats", 53169);
    lCongratsExplain = label(tsFinish, "lCongratsExplain", 53170);
    lPressFinish = label(tsFinish, "lPressFinish", 53171);
    lPalette = label(tsFinish, "lPalette", 66226);
    imgPalette = New<TPaintBox>(this, tsFinish, "imgPalette");
    imgPalette->SetTag(-1);
    imgPalette->SetWidth(160);
    imgPalette->SetHeight(90);
    imgPalette->OnPaint = [this](TObject*) { PaintPalette(); };

    bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };

    // Comes after the last tagged control, because rows added later would not be applied.
    // LocalizeControls gets a bare pointer with no length, so each tag used as an index must have
    // its row in table_.
    Localize();
    NameBinding->BindEdit(eModuleName);
    NameBinding->SetLanguageButton(bModuleName);
    SetPageCount(4);
}

// The binding goes before the base part of the form, which the edit box and button it is tied to
// belong to. The destructor stands here because the header only declares TKRTLocEdit, and deleting
// it needs the full type.
TdlgModuleWizard::~TdlgModuleWizard() { NameBinding.reset(); }

void TdlgModuleWizard::Localize() { LocalizeControls(this, table_.data()); }

void TdlgModuleWizard::SetupPages() {
    SetPage(0, tsStart, nullptr, nullptr, [] { return false; }, nullptr, nullptr);
    SetPage(1, tsModuleCreation, [this] { SuggestName(); }, [this] { return CreateModule(); }, nullptr,
            [this] { return !eModuleName->Text().empty(); }, nullptr);
    SetMissingText(1, [] { return std::string("Type a name for the new module."); });
    // RefreshAreaList serves two ends here: it refills the list and, in the place where the name
    // page tests for a name, answers whether there is at least one area.
    SetPage(2, tsAreaCreation, nullptr, nullptr, [this] { return DiscardModule(); }, [this] { return RefreshAreaList(); },
            nullptr);
    SetPage(3, tsFinish, nullptr, nullptr, nullptr, nullptr, nullptr);
    SetOnFinish([this] { return WriteModuleInformation(); });
    NameBinding->SavedOnChange = [this](TObject* s) { eModuleNameChange(s); };
}

bool TdlgModuleWizard::SuggestName() {
    const std::string base = Str(GetTlkString(kBaseNameStrRef));
    // Set through the binding and not the edit box, because CreateModule reads the name back from
    // the binding.
    NameBinding->SetText(CExoString(SuggestModuleName(base, ModuleAliasFolder("MODULES")).c_str()));
    UpdateNextButton();
    return true;
}

// NewModule must run first, as it provides the Frame.Module whose information is filled in below.
bool TdlgModuleWizard::CreateModule() {
    const CExoString name = NameBinding->GetText();
    Frame.NewModule(name);
    // A module that could not be made (no work folder) keeps the name page.
    if (Frame.Module == nullptr) return false;
    // NewModule got the name as one plain text; the module information takes the binding's whole
    // LocString.
    if (Frame.Module->ModuleInfo) Frame.Module->ModuleInfo->ModuleName = NameBinding->LocString;
    return true;
}

// Rebuilds the list from the resource manager on each call. Without a manager, or without a list
// from it, the box stays empty and the answer is false.
bool TdlgModuleWizard::RefreshAreaList() {
    lbAreas->Items().Clear();
    std::unique_ptr<CExoStringList> names;
    if (g_pExoResMan != nullptr) {
        // Area files written since the last look only show up once the directory has been read
        // again, so this must come before the query.
        g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        names.reset(g_pExoResMan->GetResOfType(kAreaResType, false));
    }
    for (int32_t i = 0; names && i < names->GetCount(); ++i) {
        CExoString shown;
        // An area whose file cannot be read shows as an empty line.
        TryReadAreaName(names->GetString(i)->Left(CResRef::kMaxLength), EditingLanguage, shown);
        lbAreas->Items().Add(plat::rtl::ToUString(Str(shown)));
    }
    // Counts lines and not readable names, so an area shown as an empty line still counts.
    return lbAreas->Items().Count() > 0;
}

// Closes the module through the same action as a confirmed Cancel.
bool TdlgModuleWizard::DiscardModule() {
    Frame.actCloseSilent->Execute();
    return true;
}

// Runs as the wizard finishes. Without a module or its information there is nothing to write, and
// the answer is false with no message.
bool TdlgModuleWizard::WriteModuleInformation() {
    TModule* module = Frame.Module;
    if (module == nullptr || !module->ModuleInfo) return false;
    const std::string path = Str(module->WorkDirectory) + "\\Module.IFO";
    // WriteGFF reports success with a nonzero value, unlike calls that return 0 for it.
    if (module->ModuleInfo->WriteGFF(CExoString(path.c_str())) != 0) return true;
    // A module information that could not be written keeps the wizard on its last page.
    FrameBox(this, FormatTlkString(kWriteFailedStrRef, ShownPath(CExoString(path.c_str()))), kWriteFailedCaptionStrRef, MB_OK | MB_ICONWARNING);
    return false;
}

void TdlgModuleWizard::bNewAreaClick(TObject*) {
    Frame.actWizardArea->Execute();
    // The new area may be the first one, so the Next button is judged again once the action
    // returns.
    UpdateNextButton();
}

void TdlgModuleWizard::bCancelClick(TObject*) {
    const int answer = FrameBox(this, GetTlkString(kCancelQuestionStrRef), kCancelCaptionStrRef, MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) return;
    // The module is closed before the modal result ends the wizard. Any answer but Yes has already
    // returned and left both as they were.
    Frame.actCloseSilent->Execute();
    SetModalResult(mrCancel);
}

void TdlgModuleWizard::eModuleNameChange(TObject*) { UpdateNextButton(); }

void TdlgModuleWizard::tsModuleCreationShow(TObject*) {
    if (eModuleName->CanFocus()) eModuleName->SetFocus();
    eModuleName->SelectAll();
}

// The closing page's picture: the three palette columns of the main window.
void TdlgModuleWizard::PaintPalette() {
    TCanvas& canvas = imgPalette->Canvas();
    const TColor colours[3] = {RGB(96, 128, 176), RGB(112, 160, 96), RGB(176, 128, 80)};
    for (int i = 0; i < 3; ++i) {
        canvas.Brush().Color = colours[i];
        // Columns are 48 wide with gaps of 4: they start at 4, 56 and 108, and the last ends at
        // 156 in the box of 160. The five lines in each run from y 14 to 74, inside the fill that
        // ends at 86.
        canvas.FillRect(Rect(4 + i * 52, 4, 52 + i * 52, 86));
        canvas.Pen().Color = clWhite;
        for (int row = 0; row < 5; ++row) {
            canvas.MoveTo(10 + i * 52, 14 + row * 15);
            canvas.LineTo(46 + i * 52, 14 + row * 15);
        }
    }
}
