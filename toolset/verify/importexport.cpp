/*
 * Builds a paged dialog that either collects resources to export or shows the results of a
 * dependency check, and provides the checks that produce those results. A resource list is passed
 * around as names with the resource type in the object slot, and the flags run parallel to the
 * found list. The constructor fills the pages from the caller's lists and picks the first page;
 * the button handlers then move between pages, and the final OK applies the overwrite choice to
 * those lists. The check functions run a dependency collector first and only then compare the
 * found entries with the files on disk, so the flags fit the finished list.
 */
#include "verify/importexport.h"

#include <memory>

#include "build/buildhost.h"
#include "build/resopen.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "module/resourcefilename.h"
#include "plat/sys/file.h"
#include "services/resrefrules.h"
#include "plat/rtl/sysutils.h"
#include "services/localize.h"
#include "services/sortedstrings.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;
using plat::rtl::TStringList;
using plat::rtl::ToAnsi;
using plat::rtl::ToUString;

// Changed here only after the browser closes with OK on a definite type, so a cancelled browse
// keeps the earlier choice.
uint16_t g_nLastExportResType = 2009;

namespace {

// By tag; tag 1 (the dialog and the controls without texts of their own) keeps its texts.
const LocalizationEntry kLocalization[] = {
    {0, 0, 0},         {-1, -1, -1},      {5197, 7205, 7206}, {67, 7207, 7208}, {7729, 7733, 7733},
    {7821, -1, -1},    {7822, -1, -1},    {7823, -1, -1},     {-1, -1, -1},     {-1, -1, -1},
    {7824, -1, -1},    {7825, -1, -1},    {7818, -1, -1},     {7817, -1, -1},   {-1, -1, -1},
    {7094, -1, -1},    {8021, -1, -1},    {-1, -1, -1},       {61627, -1, -1},  {65992, -1, -1},
    {3021, -1, -1},    {-1, -1, -1},      {3020, -1, -1},     {8794, -1, -1},
};

// The caption and notice ids come in export and import pairs; the constructor picks one of each
// pair by exportMode after the general localization has run.
constexpr uint32_t kStrRefExportCaption = 7820;
constexpr uint32_t kStrRefImportCaption = 7819;
constexpr uint32_t kStrRefExportMissingNotice = 8022;
constexpr uint32_t kStrRefImportMissingNotice = 7817;
constexpr uint32_t kStrRefExportOverwriteNotice = 2380;
constexpr uint32_t kStrRefImportOverwriteNotice = 7822;
constexpr uint32_t kStrRefExportCommentsNotice = 8021;
constexpr uint32_t kStrRefImportCommentsNotice = 8024;
constexpr uint32_t kStrRefSelectionCount = 8023;
constexpr uint32_t kStrRefBrowserOK = 2973;
constexpr int kMaxCommentLength = 1023;

// The types the export list's browser offers, in this order.
constexpr uint16_t kExportTypes[] = {2029, 2009, 2027, 2042, 2040, 2025, 2044, 2035, 2051, 2032, 2058, 2066, 2012};

// Serves two purposes: the browser's answer when no single type is chosen, and, together with an
// empty name, the mark of a found entry due for removal.
constexpr uint16_t kNoType = 0xFFFF;

UString Tlk(uint32_t strRef) { return ToUString(GetTlkString(strRef).Text()); }

// The type number itself is stored in the pointer-sized object slot, so nothing is allocated or
// freed and the pointer must never be dereferenced. ObjectType narrows it back to 16 bits, which
// keeps even kNoType (65535) intact.
void* TypeObject(uint16_t type) { return reinterpret_cast<void*>(static_cast<intptr_t>(type)); }
uint16_t ObjectType(void* object) { return static_cast<uint16_t>(reinterpret_cast<intptr_t>(object)); }

// "name.ext" of a list entry.
UString ShownName(const plat::rtl::TStrings& list, int index) {
    // The extension comes without its dot, and the entry's object must hold a resource type. The
    // overwrite list box stores indexes in its objects instead, so it must not be passed here.
    return list.Get(index) + u"." + ToUString(ExoExtensionOfType(ObjectType(list.Objects(index))).Text());
}

// The tag is the control's row in kLocalization, which covers tags 0 to 23; a control with a new
// tag needs a row there, and one without texts of its own uses tag 1.
template <class Control> Control* Place(TdlgImportExport* form, TWinControl* parent, const char* name, int tag,
                                        int left, int top, int width, int height) {
    auto* control = New<Control>(form, parent, name);
    control->SetTag(tag);
    control->SetBounds(left, top, width, height);
    return control;
}

// The width of 444 from left 8 ends at 452, leaving the same margin of 8 in the client width of
// 460.
TLabel* PlaceNotice(TdlgImportExport* form, TWinControl* parent, const char* name, int tag, int top, int height) {
    auto* label = Place<TLabel>(form, parent, name, tag, 8, top, 444, height);
    label->SetWordWrap(true);
    return label;
}

// The caption given here holds until LocalizeControls applies the row of the tag. Hints are
// switched on because some rows, such as those of tags 2 to 4, carry hint texts as well.
TButton* PlaceButton(TdlgImportExport* form, TWinControl* parent, const char* name, int tag, const char16_t* caption,
                     int left, int top, int width = 90) {
    auto* button = Place<TButton>(form, parent, name, tag, left, top, width, 25);
    button->SetCaption(caption);
    button->SetShowHint(true);
    return button;
}

// The tab is hidden so that the designer can change pages only through the buttons, whose handlers
// decide which pages apply.
TTabSheet* AddPage(TdlgImportExport* form, TPageControl* pages, const char* name) {
    auto* page = New<TTabSheet>(form, nullptr, name);
    page->SetTag(1);
    page->SetPageControl(pages);
    page->SetTabVisible(false);
    return page;
}

}  // namespace

// The list and flag pointers are kept and used until the dialog closes, so they must outlive it.
// Each may be null, and the uses below test for that.
TdlgImportExport::TdlgImportExport(plat::rtl::TComponent* owner, bool exportListMode, bool exportMode,
                                   TOverwriteFlags* flags, TStringList* found, TStringList* missing)
    : TForm(owner), missingList(missing), foundList(found), flagList(flags) {
    SetName("dlgImportExport");
    SetTag(1);
    SetBorderIcons(0);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(460);
    SetClientHeight(326);

    pcPages = New<TPageControl>(this, this, "pcPages");
    pcPages->SetTag(1);
    pcPages->SetAlign(alClient);
    tsExportList = AddPage(this, pcPages, "tsExportList");
    tsMissing = AddPage(this, pcPages, "tsMissing");
    tsOverwrite = AddPage(this, pcPages, "tsOverwrite");
    tsComments = AddPage(this, pcPages, "tsComments");

    lExportInstructions = PlaceNotice(this, tsExportList, "lExportInstructions", 20, 8, 32);
    lbExportList = Place<TListBox>(this, tsExportList, "lbExportList", 1, 8, 44, 444, 240);
    lbExportList->SetMultiSelect(true);
    bSelectForExport = PlaceButton(this, tsExportList, "bSelectForExport", 22, u"Add Resources...", 8, 292, 130);
    bExportContinue = PlaceButton(this, tsExportList, "bExportContinue", 2, u"OK", 264, 292);
    bExportCancel = PlaceButton(this, tsExportList, "bExportCancel", 3, u"Cancel", 362, 292);
    bExportCancel->SetCancel(true);

    lMissingNotice = PlaceNotice(this, tsMissing, "lMissingNotice", 13, 8, 44);
    lMissingResources = PlaceNotice(this, tsMissing, "lMissingResources", 12, 58, 16);
    mMissingResources = Place<TMemo>(this, tsMissing, "mMissingResources", 1, 8, 78, 444, 206);
    mMissingResources->SetReadOnly(true);
    mMissingResources->SetScrollBars(ssVertical);
    bMissingBack = PlaceButton(this, tsMissing, "bMissingBack", 4, u"< Back", 166, 292);
    bMissingBack->SetVisible(false);
    bMissingContinueYes = PlaceButton(this, tsMissing, "bMissingContinueYes", 10, u"Yes", 264, 292);
    bMissingContinueNo = PlaceButton(this, tsMissing, "bMissingContinueNo", 11, u"No", 362, 292);
    bMissingContinueNo->SetCancel(true);

    lOverwriteNotice = PlaceNotice(this, tsOverwrite, "lOverwriteNotice", 6, 8, 32);
    lOverwriteInstructions = PlaceNotice(this, tsOverwrite, "lOverwriteInstructions", 7, 42, 32);
    lOverwriteResources = PlaceNotice(this, tsOverwrite, "lOverwriteResources", 5, 78, 16);
    lbOverwriteCandidates = Place<TListBox>(this, tsOverwrite, "lbOverwriteCandidates", 1, 8, 96, 340, 188);
    lbOverwriteCandidates->SetMultiSelect(true);
    bOverwriteSelectAll = PlaceButton(this, tsOverwrite, "bOverwriteSelectAll", 18, u"Select All", 356, 96, 96);
    bOverwriteSelectNone = PlaceButton(this, tsOverwrite, "bOverwriteSelectNone", 19, u"Select None", 356, 126, 96);
    lOverwriteNumberSelected = Place<TLabel>(this, tsOverwrite, "lOverwriteNumberSelected", 1, 8, 296, 150, 16);
    bOverwriteBack = PlaceButton(this, tsOverwrite, "bOverwriteBack", 4, u"< Back", 166, 292);
    bOverwriteOK = PlaceButton(this, tsOverwrite, "bOverwriteOK", 2, u"OK", 264, 292);
    bOverwriteOK->SetDefault(true);
    bOverwriteCancel = PlaceButton(this, tsOverwrite, "bOverwriteCancel", 3, u"Cancel", 362, 292);
    bOverwriteCancel->SetCancel(true);

    lCommentsNotice = PlaceNotice(this, tsComments, "lCommentsNotice", 16, 8, 32);
    lCommentsTitle = PlaceNotice(this, tsComments, "lCommentsTitle", 15, 42, 16);
    mComments = Place<TMemo>(this, tsComments, "mComments", 1, 8, 60, 444, 200);
    mComments->SetMaxLength(kMaxCommentLength);
    mComments->SetScrollBars(ssVertical);
    xbFactionReset = Place<TCheckBox>(this, tsComments, "xbFactionReset", 23, 8, 266, 444, 18);
    xbFactionReset->SetCaption(u"Reset Factions to Parent Factions");
    xbFactionReset->SetChecked(true);
    bCommentsBack = PlaceButton(this, tsComments, "bCommentsBack", 4, u"< Back", 166, 292);
    bCommentsOK = PlaceButton(this, tsComments, "bCommentsOK", 2, u"OK", 264, 292);
    bCommentsOK->SetDefault(true);
    bCommentsCancel = PlaceButton(this, tsComments, "bCommentsCancel", 3, u"Cancel", 362, 292);
    bCommentsCancel->SetCancel(true);

    // Must come after all controls exist and before the captions that depend on the mode. The rows
    // of tags 6, 13 and 16 hold the text of one mode only, so running this later would overwrite
    // the choice made below.
    LocalizeControls(this, kLocalization);
    SetBorderStyle(bsSizeable);

    // Export-list mode leaves the other pages unfilled and candidateCount at 0. The list box
    // starts empty and is filled after the first browse.
    if (exportListMode) {
        pcPages->SetActivePage(tsExportList);
    } else {
        if (missingList) {
            for (int i = 0; i < missingList->Count(); ++i) mMissingResources->Lines().Add(ShownName(*missingList, i));
        }
        // Fixed for the life of the dialog, as is candidateCount below: the first page and the
        // Back and Yes buttons rely on them.
        missingPresent = mMissingResources->Lines().Count() > 0;
        if (foundList && flagList) {
            // Only flagged entries become candidates, and each stores its index in the found list
            // because the two lists differ in position. With flags 0, 1, 1 the box shows two items
            // that carry 1 and 2. An entry beyond the end of the flags counts as unflagged.
            for (int i = 0; i < foundList->Count(); ++i)
                if (static_cast<size_t>(i) < flagList->size() && (*flagList)[static_cast<size_t>(i)] != 0)
                    lbOverwriteCandidates->Items().AddObject(ShownName(*foundList, i), reinterpret_cast<void*>(intptr_t(i)));
        }
        // No candidate starts out selected, so confirming without a choice overwrites nothing:
        // every candidate then leaves the found list.
        lbOverwriteCandidates->ClearSelection();
        candidateCount = lbOverwriteCandidates->Count();
        UpdateSelectionLabel();
        // Opens the first page that has something to show: missing resources, then overwrite
        // candidates, then the comments.
        if (missingPresent) {
            pcPages->SetActivePage(tsMissing);
        } else if (candidateCount > 0) {
            pcPages->SetActivePage(tsOverwrite);
            // The missing page was skipped as empty, so there is nothing to go back to from here.
            bOverwriteBack->SetVisible(false);
        } else {
            pcPages->SetActivePage(tsComments);
        }
    }

    // These replace the texts LocalizeControls has just set for the same labels.
    SetCaption(Tlk(exportMode ? kStrRefExportCaption : kStrRefImportCaption));
    lMissingNotice->SetCaption(Tlk(exportMode ? kStrRefExportMissingNotice : kStrRefImportMissingNotice));
    lOverwriteNotice->SetCaption(Tlk(exportMode ? kStrRefExportOverwriteNotice : kStrRefImportOverwriteNotice));
    lCommentsNotice->SetCaption(Tlk(exportMode ? kStrRefExportCommentsNotice : kStrRefImportCommentsNotice));
    // An import only displays the package's comments, and the faction choice belongs to exports;
    // ImportExportResources likewise reads both back for an export alone.
    if (!exportMode) {
        mComments->SetReadOnly(true);
        mComments->SetColor(clBtnFace);
        xbFactionReset->SetVisible(false);
    }

    // Handlers are attached last, so none of them can run while the constructor is still filling
    // lists and setting selections.
    bSelectForExport->OnClick = [this](TObject* s) { bSelectForExportClick(s); };
    lbExportList->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { lbExportListKeyDown(s, key, shift); };
    bExportContinue->OnClick = [this](TObject* s) { bExportContinueClick(s); };
    bExportCancel->OnClick = [this](TObject* s) { bOverwriteCancelClick(s); };
    bMissingContinueYes->OnClick = [this](TObject* s) { bMissingContinueYesClick(s); };
    bMissingContinueNo->OnClick = [this](TObject* s) { bMissingContinueNoClick(s); };
    bMissingBack->OnClick = [this](TObject* s) { bMissingBackClick(s); };
    bOverwriteOK->OnClick = [this](TObject* s) { bOverwriteOKClick(s); };
    bOverwriteCancel->OnClick = [this](TObject* s) { bOverwriteCancelClick(s); };
    bOverwriteBack->OnClick = [this](TObject* s) { bOverwriteBackClick(s); };
    bOverwriteSelectAll->OnClick = [this](TObject* s) { bOverwriteSelectAllClick(s); };
    bOverwriteSelectNone->OnClick = [this](TObject* s) { bOverwriteSelectNoneClick(s); };
    lbOverwriteCandidates->OnClick = [this](TObject* s) { lbOverwriteCandidatesClick(s); };
    lbOverwriteCandidates->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) {
        lbOverwriteCandidatesKeyDown(s, key, shift);
    };
    lbOverwriteCandidates->OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) {
        lbOverwriteCandidatesMouseMove(s, shift, x, y);
    };
    bCommentsBack->OnClick = [this](TObject* s) { bCommentsBackClick(s); };
    bCommentsCancel->OnClick = [this](TObject* s) { bCommentsCancelClick(s); };
    bCommentsOK->OnClick = [this](TObject* s) { bCommentsOKClick(s); };
}

TdlgImportExport::~TdlgImportExport() = default;

// Rebuilds the box from the found list in the same order, so that an item's index in the box is
// also its index in the list. The Delete key handler depends on this match.
void TdlgImportExport::RefillExportList() {
    lbExportList->Items().BeginUpdate();
    lbExportList->Items().Clear();
    if (foundList)
        for (int i = 0; i < foundList->Count(); ++i) lbExportList->Items().Add(ShownName(*foundList, i));
    lbExportList->Items().EndUpdate();
}

// Offers only module resources: that filter is checked and the filter controls are disabled, so
// the designer cannot widen the search to other sources. The chosen names join the found list, and
// the box is rebuilt from it.
void TdlgImportExport::bSelectForExportClick(TObject*) {
    TdlgResOpen browser(this);
    browser.SetResType(g_nLastExportResType);
    browser.EnableResType(true);
    browser.SetMultiSelect(true);
    for (uint16_t type : kExportTypes) browser.AddResType(type);
    browser.rbModuleResourcesOnly->SetChecked(true);
    for (TControl* control : std::initializer_list<TControl*>{browser.gbFilters, browser.rbAllResources,
                                                               browser.rbModuleResourcesOnly, browser.rbHakPakResourcesOnly})
        control->SetEnabled(false);
    browser.bOK->SetCaption(Tlk(kStrRefBrowserOK));
    browser.SetCaption(Tlk(kStrRefExportCaption));
    if (browser.ShowModal() != mrOk) return;
    const uint16_t chosenType = browser.GetResType();
    // When the browser reports no definite type, the remembered one stays, so the next browse
    // opens on a usable type.
    if (chosenType != kNoType) g_nLastExportResType = chosenType;
    TStringList chosen;
    browser.GetSelectedResRefs(&chosen);
    if (foundList) AppendStrings(*foundList, chosen);
    RefillExportList();
}

// Removes the item from the box and from the caller's list together, keeping their indexes equal.
// The range test covers an empty box, where the index is -1.
void TdlgImportExport::lbExportListKeyDown(TObject*, uint16_t& key, TShiftState) {
    if (key != VK_DELETE) return;
    const int index = lbExportList->ItemIndex();
    if (index < 0 || index >= lbExportList->Count()) return;
    lbExportList->Items().Delete(index);
    if (foundList && index < foundList->Count()) foundList->Delete(index);
}

// A refused confirmation leaves the dialog open with its list as it was shown, so the designer can
// change the selection or cancel.
void TdlgImportExport::bExportContinueClick(TObject*) {
    if (buildhost::ConfirmExportOfOpenArea(this, foundList)) SetModalResult(mrOk);
}

void TdlgImportExport::bOverwriteCancelClick(TObject*) { SetModalResult(mrCancel); }

// Passes over the overwrite page when no file would be overwritten.
void TdlgImportExport::bMissingContinueYesClick(TObject*) {
    pcPages->SetActivePage(candidateCount > 0 ? tsOverwrite : tsComments);
}

void TdlgImportExport::bMissingContinueNoClick(TObject*) { SetModalResult(mrCancel); }

void TdlgImportExport::bMissingBackClick(TObject*) {}

void TdlgImportExport::bOverwriteOKClick(TObject*) { pcPages->SetActivePage(tsComments); }

// Reached only when the missing page was shown first, since the constructor hides this button
// otherwise.
void TdlgImportExport::bOverwriteBackClick(TObject*) { pcPages->SetActivePage(tsMissing); }

void TdlgImportExport::bOverwriteSelectAllClick(TObject*) {
    lbOverwriteCandidates->SelectAll();
    UpdateSelectionLabel();
}

void TdlgImportExport::bOverwriteSelectNoneClick(TObject*) {
    lbOverwriteCandidates->ClearSelection();
    lbOverwriteCandidates->SetItemIndex(-1);
    UpdateSelectionLabel();
}

void TdlgImportExport::lbOverwriteCandidatesClick(TObject*) { UpdateSelectionLabel(); }

void TdlgImportExport::lbOverwriteCandidatesKeyDown(TObject*, uint16_t&, TShiftState) { UpdateSelectionLabel(); }

// Dragging with the left button held can change the selection before any click event arrives, so
// the count is refreshed during the move.
void TdlgImportExport::lbOverwriteCandidatesMouseMove(TObject*, TShiftState shift, int, int) {
    if (shift & ssLeft) UpdateSelectionLabel();
}

void TdlgImportExport::bCommentsBackClick(TObject*) {
    pcPages->SetActivePage(candidateCount > 0 ? tsOverwrite : tsMissing);
}

void TdlgImportExport::bCommentsCancelClick(TObject*) { SetModalResult(mrCancel); }

// The overwrite choice touches the caller's lists only here, so Back and Cancel on the result
// pages leave them unchanged. It must run once and just before closing, because removing entries
// makes the indexes stored in the candidates out of date.
void TdlgImportExport::bCommentsOKClick(TObject*) {
    ApplyOverwriteChoice();
    SetModalResult(mrOk);
}

// Works in two passes: refused candidates are first blanked in place, then the blanked entries are
// deleted. Take found entries a, b, c with candidates 1 and 2, of which only 2 is selected: b is
// blanked, c is still found at index 2, and the list ends as a, c. Deleting b at once would move c
// to index 1 and the stored 2 would point past the end.
void TdlgImportExport::ApplyOverwriteChoice() {
    if (!foundList) return;
    for (int item = 0; item < lbOverwriteCandidates->Count(); ++item) {
        const int index = static_cast<int>(reinterpret_cast<intptr_t>(lbOverwriteCandidates->Items().Objects(item)));
        if (index < 0 || index >= foundList->Count()) continue;
        const bool selected = lbOverwriteCandidates->Selected(item);
        if (!selected) {
            // Name and type are both overwritten, because the second pass removes an entry only
            // when both carry the mark; an entry that merely has an empty name stays.
            foundList->Put(index, UString());
            foundList->PutObject(index, TypeObject(kNoType));
        }
        if (flagList && static_cast<size_t>(index) < flagList->size()) (*flagList)[static_cast<size_t>(index)] = selected ? 1 : 0;
    }
    // Runs from the end so that a deletion shifts only entries already examined.
    for (int i = foundList->Count() - 1; i >= 0; --i)
        if (foundList->Get(i).empty() && ObjectType(foundList->Objects(i)) == kNoType) foundList->Delete(i);
}

// Called from click, key and mouse-move handlers, so it returns early while the number is
// unchanged. Comparing the selected count is enough because the total does not change after
// construction. The stored value starts at -1, which no count equals, so the first call writes the
// label even for 0.
void TdlgImportExport::UpdateSelectionLabel() {
    const int32_t selected = lbOverwriteCandidates->SelCount();
    if (selected == lastShownSelectionCount) return;
    lOverwriteNumberSelected->SetCaption(
        ToUString(FormatTlkString(kStrRefSelectionCount, selected, lbOverwriteCandidates->Count()).Text()));
    // Draws at once, so the number keeps up while the mouse is being dragged.
    lOverwriteNumberSelected->Repaint();
    lastShownSelectionCount = selected;
}

// The dialog edits the caller's list while the designer works, so entries added before a Cancel
// are still in it; only the return value tells whether to go on with the export.
bool ExportResources(plat::rtl::TComponent* owner, TStringList* exportList) {
    auto dialog = std::make_unique<TdlgImportExport>(owner, true, true, nullptr, exportList, nullptr);
    return dialog->ShowModal() == mrOk;
}

// The texts go in before the dialog is shown and come back only for an accepted export. The found
// list and flags, by contrast, are changed by the dialog itself for imports too.
bool ImportExportResources(TStringList* missing, TStringList* found, TOverwriteFlags* flags, bool* resetFactions,
                           bool exportMode, CExoString* comments) {
    auto dialog = std::make_unique<TdlgImportExport>(nullptr, false, exportMode, flags, found, missing);
    if (comments) dialog->mComments->SetText(ToUString(comments->Text()));
    const bool accepted = dialog->ShowModal() == mrOk;
    if (accepted && exportMode) {
        if (resetFactions) *resetFactions = dialog->xbFactionReset->Checked();
        // A memo's text separates lines with a carriage return and a line feed; the comments are
        // handed back with the line feeds alone.
        if (comments) *comments = StripCarriageReturns(CExoString(ToAnsi(dialog->mComments->Text()).c_str()));
    }
    return accepted;
}

namespace {

// True when the folder holds the file of the entry's name and the extension of its type.
bool FolderHolds(const CExoString& folder, const plat::rtl::TStrings& list, int index) {
    CExoString path;
    const CExoString name(ToAnsi(list.Get(index)).c_str());
    const CExoString extension = CExoString(".") + ExoExtensionOfType(ObjectType(list.Objects(index)));
    // The path is looked up on disk only when one could be formed; an entry without a usable path
    // counts as not held.
    return ResourceFilePath(folder, name, extension, path) && plat::sys::FileExists(path.Text());
}

// The import folder as the alias "IMPORT" and a source of the resource manager while it lives.
class ImportSource {
public:
    // The alias has to exist before the directory is added, because the directory is named through
    // it as "IMPORT:". Each flag records whether its step took effect, so the destructor undoes
    // only that.
    explicit ImportSource(const CExoString& folder) {
        if (g_pExoBase && g_pExoBase->Aliases) {
            g_pExoBase->Aliases->AddAlias(CExoString("IMPORT"), folder);
            aliasAdded = true;
        }
        if (g_pExoResMan) sourceAdded = g_pExoResMan->AddResourceDirectory(CExoString("IMPORT:"));
    }
    // Undoes the steps in reverse, so the resource manager lets go of "IMPORT:" while the alias
    // still resolves.
    ~ImportSource() {
        if (sourceAdded && g_pExoResMan) g_pExoResMan->RemoveResourceDirectory(CExoString("IMPORT:"));
        if (aliasAdded && g_pExoBase && g_pExoBase->Aliases) g_pExoBase->Aliases->RemoveAlias(CExoString("IMPORT"));
    }
    // A copy would remove the alias and the directory a second time, or while the first object
    // still needs them.
    ImportSource(const ImportSource&) = delete;
    ImportSource& operator=(const ImportSource&) = delete;

private:
    bool aliasAdded = false;
    bool sourceAdded = false;
};

}  // namespace

bool CheckExportDependencies(const CResRef& resRef, uint16_t type, const CExoString& path, DependencyCallback callback,
                             void* owner, int32_t& count, TOverwriteFlags& flags, TMissingList& missing,
                             TStringList& found) {
    // A bare file name has no directory part and is refused here, before any list is touched.
    const std::string directory = plat::rtl::ExtractFilePath(path.Text());
    if (directory.empty()) return false;
    const CExoString folder(plat::rtl::IncludeTrailingPathDelimiter(directory).c_str());
    {
        // The inner block ends the collector's life before the files are checked. Scripts are
        // compiled after the collecting and before the flags are set, so the folder test sees the
        // found list as both steps leave it.
        TKRObjectDependencies collector;
        collector.SetReportEveryReference(false);
        collector.SetSorted(true);
        collector.SetCallback(callback, owner);
        collector.Collect(resRef, type, &missing, &found);
        collector.CompileScripts();
        // Detaches the collector from the caller's lists before it is destroyed.
        collector.SetOutputLists(nullptr, nullptr);
    }
    count = 0;
    // Flags and count are rebuilt for the whole found list, entries of earlier calls included, so
    // a call never adds to old flags. If three entries are found and the folder holds the second,
    // the flags are 0, 1, 0 and the count is 1.
    flags.clear();
    for (int i = 0; i < found.Count(); ++i) {
        const bool present = FolderHolds(folder, found, i);
        flags.push_back(present ? 1 : 0);
        if (present) ++count;
    }
    return true;
}

// Without the alias list or a work directory the answer is false, and an import then treats the
// resource as new.
bool ModuleHoldsResource(const CExoString& name, uint16_t type) {
    if (!g_pExoBase || !g_pExoBase->Aliases) return false;
    const CExoString workDirectory = g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
    if (workDirectory.IsEmpty()) return false;
    CExoString path;
    return ResourceFilePath(workDirectory, name, CExoString(".") + ExoExtensionOfType(type), path) &&
           plat::sys::FileExists(path.Text());
}

bool CheckImportDependencies(uint16_t type, const CExoString& path, TStringList& found, int32_t& count,
                             TOverwriteFlags& flags, TStringList& names) {
    const std::string directory = plat::rtl::ExtractFileDir(path.Text());
    if (directory.empty()) return false;
    std::string fileName = plat::rtl::ExtractFileName(path.Text());
    const std::string extension = plat::rtl::ExtractFileExt(fileName);
    // Cuts the extension together with its dot: "chest.utp" has 9 characters, the extension 4, and
    // the first 5 remain as the name.
    if (!extension.empty()) fileName.resize(fileName.size() - extension.size());
    // Checked with or without an extension: the name goes into the resource manager.
    const CExoString name(fileName.c_str());
    // Tested before the folder is registered, so a refused name leaves the resource manager and
    // the caller's lists untouched.
    if (fileName.empty() || !IsNormalisedResRef(name) || fileName.size() > static_cast<size_t>(CResRef::kMaxLength))
        return false;
    const CExoString folder(plat::rtl::ExcludeTrailingPathDelimiter(directory).c_str());
    {
        // Declared before the collector and so destroyed after it: the import folder stays
        // readable through the resource manager for as long as the collector exists.
        ImportSource source(folder);
        TKRObjectDependencies collector;
        // What the file depends on and its folder holds travels with it.
        collector.SetImportFolder(folder);
        TMissingList missing;
        collector.Collect(CResRef(name), type, &missing, &found);
        // The local missing list is declared after the collector and is destroyed first, so the
        // collector must not keep a pointer to it.
        collector.SetOutputLists(nullptr, nullptr);
        // The collector's missing entries are not reported to the caller; their items are deleted
        // here, and what the folder lacks is worked out from the found list below.
        DeleteListItems(&missing);
    }
    flags.clear();
    count = 0;
    for (int i = 0; i < found.Count(); ++i) {
        if (!FolderHolds(folder, found, i)) {
            // The entry is copied to names but also stays in the found list with a flag of 0,
            // which keeps flags and found list parallel. Names is not cleared first, so entries
            // from earlier calls remain.
            names.AddObject(found.Get(i), found.Objects(i));
            flags.push_back(0);
            continue;
        }
        // Only entries the import folder really holds are compared with the module, since only
        // those could replace a file there.
        const bool exists = ModuleHoldsResource(CExoString(ToAnsi(found.Get(i)).c_str()), ObjectType(found.Objects(i)));
        flags.push_back(exists ? 1 : 0);
        if (exists) ++count;
    }
    return true;
}
