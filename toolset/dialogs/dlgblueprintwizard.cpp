/*
 * Runs the two steps shared by wizards that create a blueprint, choosing a palette category and
 * naming the result, and supplies the helpers that turn a name into a resref and save the file.
 * Start loads the category tree; passing the palette step stores the category and seeds both the
 * name box and NewResRef. MakeResRef later reuses NewResRef if the name was left alone, or derives
 * a resref from the typed text. Controls carry indexes into the Loc table as tags, so rows must be
 * in place before Start localizes the form.
 */
#include "dialogs/dlgblueprintwizard.h"

#include "dialogs/situatedframes_internal.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "module/resourcefilename.h"
#include "objects/template.h"
#include "plat/sys/file.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;
using situated_frames::Narrow;
using situated_frames::Wide;

namespace {

constexpr int kNameLimit = 1023;
// The default name's resref stem is cut here, leaving room for a three-digit counter.
constexpr int kDefaultStemLength = 13;
constexpr int kReservedPrefixLength = 3;

// Strips one prefix at most and does not test the remainder again. A reserved text of ten
// characters comes back with seven, one of exactly three comes back empty, and a shorter one is
// returned whole.
CExoString WithoutReservedPrefix(const CResRef& resRef) {
    CExoString text = resRef.CopyToString();
    bool isFree = true;
    CheckReservedResRef(resRef, isFree, true);
    if (!isFree && text.GetLength() >= kReservedPrefixLength)
        text = text.Right(text.GetLength() - kReservedPrefixLength);
    return text;
}

}  // namespace

// Returns an empty string when the alias table is absent, the folder is unknown or no path can be
// built; WriteBlueprint treats that as a failed save.
std::string BlueprintWorkPath(const CResRef& resRef, int type) {
    if (g_pExoBase == nullptr || g_pExoBase->Aliases == nullptr) return {};
    const CExoString folder = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    const CExoString extension = (CExoString(".") + ExoExtensionOfType(static_cast<uint16_t>(type))).LowerCase();
    CExoString path;
    if (folder.IsEmpty() || !ResourceFilePath(folder, ResRefToString(resRef), extension, path)) return {};
    return path.Text() ? path.Text() : "";
}

TdlgBlueprintWizard::TdlgBlueprintWizard(plat::rtl::TComponent* owner, uint8_t category)
    : TdlgWizard(owner), PreselectedCategory(category) {
    SetName("dlgBlueprintWizard");
    SetCaption(u"Blueprint Wizard");
    // Rows 0 and 1 are placeholders, which puts the wizard button rows at index 2 onwards. Row 1
    // is the one SetCaptionRow fills in later.
    Loc.push_back({-1, -1, -1});
    Loc.push_back({-1, -1, -1});
    for (const LocalizationEntry& row : kWizardButtonRows) Loc.push_back(row);
    SetClientWidth(540);
    SetClientHeight(400);

    tsPalette = AddStepSheet("tsPalette");
    lPaletteTitle = AddTitle(tsPalette, "lPaletteTitle", 67068);
    lPaletteInstructions = AddInstructions(tsPalette, "lPaletteInstructions", 67069);
    tvPaletteSelector = New<TTreeView>(this, tsPalette, "tvPaletteSelector");
    tvPaletteSelector->SetTag(-1);
    tvPaletteSelector->SetBounds(12, 74, 500, 250);
    tvPaletteSelector->SetReadOnly(true);
    tvPaletteSelector->OnClick = [this](TObject* s) { tvPaletteSelectorClick(s); };
    tvPaletteSelector->OnDblClick = [this](TObject* s) { tvPaletteSelectorDblClick(s); };
    tvPaletteSelector->OnChange = [this](TObject* s, TTreeNode* node) { tvPaletteSelectorChange(s, node); };
    // Expanding and collapsing share one handler. The bool& argument is ignored, so the handler
    // never vetoes either action.
    tvPaletteSelector->OnExpanding = [this](TObject* s, TTreeNode* node, bool&) { tvPaletteSelectorExpanding(s, node); };
    tvPaletteSelector->OnCollapsing = [this](TObject* s, TTreeNode* node, bool&) { tvPaletteSelectorExpanding(s, node); };
    tvPaletteSelector->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        tvPaletteSelectorMouseDown(s, b, sh, x, y);
    };

    tsName = AddStepSheet("tsName");
    tsName->OnShow = [this](TObject* s) { tsNameShow(s); };
    lNameTitle = AddTitle(tsName, "lNameTitle", 67072);
    lNameInstructions = AddInstructions(tsName, "lNameInstructions", 67070);
    eName = New<TEdit>(this, tsName, "eName");
    eName->SetTag(-1);
    eName->SetBounds(12, 80, 500, 24);
    eName->SetMaxLength(kNameLimit);
    eName->OnChange = [this](TObject* s) { eNameChange(s); };
    xbLaunchPropertiesDialog = New<TCheckBox>(this, tsName, "xbLaunchPropertiesDialog");
    xbLaunchPropertiesDialog->SetTag(LocRow(67120));
    xbLaunchPropertiesDialog->SetBounds(12, 120, 400, 22);

    PaletteLoader.Init(tvPaletteSelector, &PaletteCategories);
}

// The body runs before the member and base destructors, so the loader is cleared while the form
// still exists.
TdlgBlueprintWizard::~TdlgBlueprintWizard() { PaletteLoader.Clear(); }

// Returns the index of the appended row, for use as a control's tag. Growing the vector is
// harmless because Localize fetches Loc.data() afresh on each call.
int TdlgBlueprintWizard::LocRow(int32_t caption, int32_t shortHint, int32_t longHint) {
    Loc.push_back({caption, shortHint, longHint});
    return static_cast<int>(Loc.size()) - 1;
}

void TdlgBlueprintWizard::SetCaptionRow(int32_t caption) {
    Loc[1] = {caption, -1, -1};
    SetTag(1);
}

TLabel* TdlgBlueprintWizard::AddTitle(TWinControl* page, const char* name, int32_t strRef, int top) {
    TLabel* l = New<TLabel>(this, page, name);
    l->SetTag(LocRow(strRef));
    l->SetBounds(12, top, 500, 18);
    l->Font().SetStyle(fsBold);
    return l;
}

TLabel* TdlgBlueprintWizard::AddInstructions(TWinControl* page, const char* name, int32_t strRef, int top) {
    TLabel* l = New<TLabel>(this, page, name);
    l->SetTag(LocRow(strRef));
    l->SetWordWrap(true);
    l->SetBounds(12, top, 500, 34);
    return l;
}

void TdlgBlueprintWizard::Localize() { LocalizeControls(this, Loc.data()); }

bool TdlgBlueprintWizard::GetLaunchProperties() const { return xbLaunchPropertiesDialog->Checked(); }

void TdlgBlueprintWizard::Start(int pageCount) {
    Localize();
    PaletteLoader.LoadPalette(GetPaletteType(), nullptr, false, nullptr);
    PaletteLoader.PruneEmptyCategories();
    // The lookup comes after loading and pruning, so it searches the final tree. A category that
    // is not found leaves nothing selected, just as kNoCategory does.
    TTreeNode* node = PreselectedCategory == kNoCategory ? nullptr : PaletteLoader.FindCategoryNode(PreselectedCategory);
    if (node != nullptr) {
        node->MakeVisible();
        tvPaletteSelector->SetSelected(node);
    } else {
        tvPaletteSelector->SetSelected(nullptr);
    }
    // Selecting a node above can fire OnChange, which sets this flag. Clearing it lets the user's
    // first mouse press select the node under the pointer.
    TreeSelectionSet = false;
    SetPageCount(pageCount);
}

void TdlgBlueprintWizard::SetPalettePage(int index, TWizardTest onNext, TWizardTest canFinish) {
    SetPage(index, tsPalette, nullptr, std::move(onNext), nullptr, [this] { return PaletteCanNext(); },
            std::move(canFinish));
    SetMissingText(index, [] { return std::string("Choose the palette category of the new blueprint."); });
}

void TdlgBlueprintWizard::SetNamePage(int index, TWizardTest canFinish, TWizardTest onBack) {
    SetPage(index, tsName, nullptr, nullptr, std::move(onBack), [this] { return NameCanNext(); }, std::move(canFinish));
    SetMissingText(index, [] { return std::string("Type a name for the new blueprint."); });
}

// Both variants of the editing language are removed but only variant 0 is written back, so no old
// variant 1 text survives beside the new name.
void TdlgBlueprintWizard::GetLocalizedName(CExoLocString& name) const {
    name.RemoveString(EditingLanguage, 0);
    name.RemoveString(EditingLanguage, 1);
    name.AddString(EditingLanguage, Narrow(eName->Text()), 0);
}

void TdlgBlueprintWizard::GetTag(CExoString& tag) const { tag = MakeTagFromName(Narrow(eName->Text()), 0); }

// Builds the default name and its matching resref together. If the unique resref is "doors001",
// category "Doors" yields "Doors 001"; a resref of three characters or fewer yields "000" as the
// suffix. Removing the prefix after the cut can only shorten the stem, so the length limit still
// holds.
CExoString TdlgBlueprintWizard::MakeDefaultName(const CExoString& categoryText, int type, CResRef& target) {
    CResRef stem(MakeResRefFromName(categoryText, 0, CExoString("blueprint")).CopyToString().Left(kDefaultStemLength));
    stem = CResRef(WithoutReservedPrefix(stem));
    CResRef unique = stem;
    if (g_pExoResMan != nullptr) g_pExoResMan->MakeUniqueResRef(stem, static_cast<uint16_t>(type), unique);
    target = unique;
    const CExoString text = unique.CopyToString();
    const CExoString suffix = text.GetLength() > 3 ? text.Right(3) : CExoString("000");
    return categoryText + " " + suffix;
}

// Keeps the resref made from the text when it is free, and asks for a unique one only if it is
// taken or empty, as when stripping the prefix left nothing.
CResRef TdlgBlueprintWizard::FreeResRefFromName(const CExoString& text, const char* fallback, int type) {
    CResRef r(WithoutReservedPrefix(MakeResRefFromName(text, 0, CExoString(fallback))));
    const bool taken = g_pExoResMan != nullptr && g_pExoResMan->Exists(r, static_cast<uint16_t>(type));
    if (r.CopyToString().IsEmpty() || taken) {
        CResRef unique = r;
        if (g_pExoResMan != nullptr && g_pExoResMan->MakeUniqueResRef(r, static_cast<uint16_t>(type), unique)) r = unique;
    }
    return r;
}

void TdlgBlueprintWizard::MakeResRef(CResRef& target, int type) {
    // An unmodified name box still shows the default name, so the resref reserved with it is used
    // and the two keep the same suffix.
    if (!eName->Modified() && !NewResRef.CopyToString().IsEmpty()) {
        target = NewResRef;
        return;
    }
    target = FreeResRefFromName(Narrow(eName->Text()), "blueprint", type);
}

void TdlgBlueprintWizard::SetDefaultName(const CExoString& categoryText) {
    // The handler is detached so that SetText does not reach UpdateNextButton through eNameChange
    // while PaletteCanNext is still running.
    const TNotifyEvent handler = eName->OnChange;
    eName->OnChange = nullptr;
    eName->SetText(Wide(MakeDefaultName(categoryText, GetResourceType(), NewResRef)));
    // Must follow SetText: the cleared flag is how MakeResRef recognises an untouched default.
    eName->SetModified(false);
    eName->OnChange = handler;
}

// More than a test: each successful call stores the category and replaces the name text and
// NewResRef, including a name typed earlier. Only a leaf node with a real category id passes.
bool TdlgBlueprintWizard::PaletteCanNext() {
    TTreeNode* node = tvPaletteSelector->Selected();
    if (node == nullptr || node->HasChildren()) return false;
    const uint8_t id = PaletteLoader.GetNodeCategoryId(node);
    if (id == kNoCategory) return false;
    PaletteCategory = id;
    SetDefaultName(Narrow(node->Text()));
    return true;
}

bool TdlgBlueprintWizard::NameCanNext() { return !eName->Text().empty(); }

void TdlgBlueprintWizard::tvPaletteSelectorClick(TObject*) { UpdateNextButton(); }

void TdlgBlueprintWizard::tvPaletteSelectorDblClick(TObject*) {
    // Refreshes the button first, so the enabled check below reflects the node just
    // double-clicked.
    UpdateNextButton();
    if (bNext->Enabled()) NextPage();
}

void TdlgBlueprintWizard::tvPaletteSelectorChange(TObject*, TTreeNode* node) {
    // The comparison stops the handler from reselecting the current node and triggering itself
    // again.
    if (node != nullptr && tvPaletteSelector->Selected() != node) tvPaletteSelector->SetSelected(node);
    TreeSelectionSet = true;
    UpdateNextButton();
}

void TdlgBlueprintWizard::tvPaletteSelectorExpanding(TObject*, TTreeNode* node) {
    if (node != nullptr && tvPaletteSelector->Selected() != node) tvPaletteSelector->SetSelected(node);
    TreeSelectionSet = true;
}

void TdlgBlueprintWizard::tvPaletteSelectorMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
    // Selects by position only if no change, expand or collapse handler has set the flag since the
    // last press; otherwise their choice stands. A press where there is no node clears the
    // selection.
    if (!TreeSelectionSet) tvPaletteSelector->SetSelected(tvPaletteSelector->GetNodeAt(x, y));
    TreeSelectionSet = false;
}

void TdlgBlueprintWizard::eNameChange(TObject*) { UpdateNextButton(); }

void TdlgBlueprintWizard::tsNameShow(TObject*) {
    // SetFocus can raise an exception on a control that cannot take focus, hence the check.
    // Selecting all the text lets typing replace the default name at once.
    if (eName->CanFocus()) eName->SetFocus();
    eName->SelectAll();
}

// Success needs both a true result from SaveToFile and a file present on disk afterwards. The
// directory is refreshed even after a failed save, and every failure warns the user before
// returning false.
bool TdlgBlueprintWizard::WriteBlueprint(TKRTemplate& blueprint, const CResRef& resRef, int type) {
    const std::string path = BlueprintWorkPath(resRef, type);
    const bool written = !path.empty() && blueprint.SaveToFile(path.c_str());
    if (g_pExoResMan != nullptr) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    if (written && plat::sys::FileExists(path)) return true;
    WarnResourceFileProblem(this, resRef, static_cast<uint16_t>(type), false);
    return false;
}
