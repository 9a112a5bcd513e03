/*
 * Builds the hak conflict dialog and runs its report. The list box holds the hak names in the
 * order the user gives them; bReportClick loads them into hakList and asks before going on, and
 * Analyse turns hakList into resourceList and fills three views from it. Analyse brackets that
 * work with DetachModuleHaks and AttachModuleHaks, so that the global resource manager does not
 * answer from the module's own haks. Those haks come from attachedHaks, a list apart from the
 * edited one, so SetAttachedHaks has to be called before a report.
 */
#include "build/hakpakdialog.h"

#include <algorithm>
#include <exception>

#include "build/buildhost.h"
#include "build/hakpak.h"
#include "build/resopen.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "services/dlgprogress.h"
#include "services/fileservices.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;
using plat::rtl::ToAnsi;
using plat::rtl::ToUString;

namespace {

// By tag; 11 has no control, 18 to 20 are the column titles.
const LocalizationEntry kLocalization[] = {
    {0, 0, 0},          {83725, -1, -1},    {71, -1, -1},       {7655, -1, -1},     {7656, -1, -1},
    {7654, -1, -1},     {62476, -1, -1},    {-1, 83707, 83707}, {-1, 83708, 83708}, {83707, -1, -1},
    {83720, 83709, 83709}, {-1, -1, -1},    {83716, -1, -1},    {-1, 83717, 83717}, {83710, -1, -1},
    {-1, 83711, 83711}, {83713, -1, -1},    {-1, 83714, 83714}, {83705, -1, -1},    {83706, -1, -1},
    {83719, -1, -1},
};
// Column titles in order: the caption, then the two sub items that Analyse adds to a row. The same
// numbers stand at tags 18 to 20 of kLocalization, so both places change together.
constexpr uint32_t kColumnStrRefs[] = {83705, 83706, 83719};

constexpr uint16_t kResTypeHak = 2061;
// Eight characters and a terminating zero; HasHakSignature compares the eight only.
constexpr char kHakSignature[] = "HAK V1.0";
constexpr uint32_t kStrRefQuestion = 83724;
constexpr uint32_t kStrRefContinue = 67052;
constexpr uint32_t kStrRefQuestionCaption = 63391;
constexpr uint32_t kStrRefAnalysisTitle = 83722;
constexpr uint32_t kStrRefAnalysisText = 83723;
constexpr uint32_t kStrRefEmptyingConflicts = 83768;
constexpr uint32_t kStrRefEmptyingOverrides = 83769;
constexpr uint32_t kStrRefEmptyingResources = 83770;
// The editor's own messages: a listed hak that cannot be read, and haks that
// could not be attached again after the analysis.
constexpr uint32_t kStrRefHakUnreadable = 113500;
constexpr uint32_t kStrRefHaksNotAttached = 113501;
constexpr uint32_t kStrRefHakListSeparator = 40561;

UString Tlk(uint32_t strRef) { return ToUString(GetTlkString(strRef).Text()); }

// Without the global base or its alias list the result is an empty string.
std::string AliasFolder(const char* alias) {
    if (!g_pExoBase || !g_pExoBase->Aliases) return std::string();
    return g_pExoBase->Aliases->GetAliasPath(CExoString(alias)).Text();
}

// Path of the hak's file in the "HAK" folder.
std::string HakPath(const std::string& name) {
    return plat::rtl::IncludeTrailingPathDelimiter(AliasFolder("HAK")) + name + ".hak";
}

// A file shorter than eight bytes fails the read count and is turned down, as is one that cannot
// be opened. Only the start is looked at, so true does not mean that the whole hak can be read.
bool HasHakSignature(const std::string& path) {
    std::unique_ptr<plat::sys::File> file = plat::sys::File::Open(path, "rb");
    if (!file) return false;
    char head[8] = {};
    const bool read = file->Read(head, 1, sizeof head) == sizeof head;
    file->Close();
    return read && std::equal(head, head + 8, kHakSignature);
}

// Strips spaces only, not tabs. In "  ab " the first other character is at 2 and the last at 3, so
// 3 - 2 + 1 = 2 characters are taken. A text of nothing but spaces returns early, before substr
// would get npos.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

TListView* NewView(TdlgHakPak* form, const char* name, int tag, int top, int height) {
    auto* view = New<TListView>(form, form, name);
    view->SetTag(tag);
    view->SetBounds(8, top, 584, height);
    view->SetAnchors(akLeft | akTop | akRight);
    view->SetViewStyle(vsReport);
    view->SetRowSelect(true);
    view->SetReadOnly(true);
    view->SetShowHint(true);
    // The widths add up to 120 + 120 + 330 = 570 and fit the view's 584. The wide column lists the
    // haks, a text that grows with each hak holding the resource.
    for (uint32_t strRef : kColumnStrRefs) view->AddColumn(Tlk(strRef), strRef == 83719 ? 330 : 120);
    return view;
}

TLabel* NewLabel(TdlgHakPak* form, const char* name, int tag, int top) {
    auto* label = New<TLabel>(form, form, name);
    label->SetTag(tag);
    label->SetBounds(8, top, 400, 15);
    return label;
}

}  // namespace

TdlgHakPak::TdlgHakPak(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgHakPak");
    SetCaption(u"Hak Pak Conflict Analysis");
    SetTag(1);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(600);
    SetClientHeight(600);

    lHakPaks = NewLabel(this, "lHakPaks", 9, 8);
    lbHakFiles = New<TListBox>(this, this, "lbHakFiles");
    lbHakFiles->SetTag(7);
    lbHakFiles->SetBounds(8, 26, 300, 108);
    lbHakFiles->SetMultiSelect(true);
    lbHakFiles->SetShowHint(true);
    auto button = [this](const char* name, int tag, int left, int top, int width) {
        auto* b = New<TButton>(this, this, name);
        b->SetTag(tag);
        b->SetBounds(left, top, width, 25);
        b->SetShowHint(true);
        return b;
    };
    bHakMoveUp = button("bHakMoveUp", 3, 316, 26, 100);
    bHakMoveDown = button("bHakMoveDown", 4, 316, 56, 100);
    bHakRemove = button("bHakRemove", 5, 316, 86, 100);
    cbHakFile = New<TComboBox>(this, this, "cbHakFile");
    cbHakFile->SetTag(8);
    cbHakFile->SetBounds(8, 142, 300, 21);
    cbHakFile->SetStyle(csDropDownList);
    cbHakFile->SetShowHint(true);
    bHakAdd = button("bHakAdd", 6, 316, 140, 100);
    bReport = button("bReport", 10, 8, 172, 220);

    lConflicts = NewLabel(this, "lConflicts", 12, 206);
    lvConflicts = NewView(this, "lvConflicts", 13, 222, 110);
    lResourceList = NewLabel(this, "lResourceList", 14, 338);
    lvResources = NewView(this, "lvResources", 15, 354, 110);
    lOverrides = NewLabel(this, "lOverrides", 16, 470);
    lvOverrides = NewView(this, "lvOverrides", 17, 486, 76);
    // Only this view also follows the bottom edge, so the extra height of a resized form goes to
    // it while the two above keep theirs.
    lvOverrides->SetAnchors(akLeft | akTop | akRight | akBottom);
    bClose = button("bClose", 2, 517, 568, 75);
    bClose->SetAnchors(akRight | akBottom);
    bClose->SetCancel(true);

    // The tag links a control to its entry in kLocalization, so the controls are made and tagged
    // before this call. A new control needs a tag of its own and an entry at that index.
    LocalizeControls(this, kLocalization);
    SetBorderStyle(bsSizeable);
    attachedHaks.Clear();
    // Done before the handlers below are connected, so this first setup runs none of them and the
    // buttons are set by the direct call.
    FillAvailableHaks();
    UpdateButtons();

    bHakAdd->OnClick = [this](TObject* s) { bHakAddClick(s); };
    bHakMoveUp->OnClick = [this](TObject* s) { bHakMoveUpClick(s); };
    bHakMoveDown->OnClick = [this](TObject* s) { bHakMoveDownClick(s); };
    bHakRemove->OnClick = [this](TObject* s) { bHakRemoveClick(s); };
    bReport->OnClick = [this](TObject* s) { bReportClick(s); };
    bClose->OnClick = [this](TObject*) { SetModalResult(mrCancel); };
    cbHakFile->OnChange = [this](TObject* s) { cbHakFileChange(s); };
    // Both the mouse and the keyboard can move the current row, on which the move and remove
    // buttons depend.
    lbHakFiles->OnClick = [this](TObject*) { UpdateButtons(); };
    lbHakFiles->OnKeyUp = [this](TObject*, uint16_t&, TShiftState) { UpdateButtons(); };
    // One handler serves the three views; lvColumnClick tells them apart by the sender.
    for (TListView* view : {lvConflicts, lvResources, lvOverrides})
        view->OnColumnClick = [this](TObject* s, TListColumn* c) { lvColumnClick(s, c); };
    OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
}

TdlgHakPak::~TdlgHakPak() {
    hakList.reset();
    resourceList.reset();
    attachedHaks.Clear();
}

// Replaces the edited list. The buttons are set again because the count and the current row may
// have changed.
void TdlgHakPak::SetHakList(const plat::rtl::TStrings& names) {
    lbHakFiles->Items().Assign(names);
    UpdateButtons();
}

// These names steer DetachModuleHaks and AttachModuleHaks, and they stay as given here whatever
// the user adds or removes in the list box.
void TdlgHakPak::SetAttachedHaks(const plat::rtl::TStrings& names) { attachedHaks.Assign(names); }

void TdlgHakPak::GetHakList(plat::rtl::TStrings& names) const {
    names.Assign(const_cast<TListBox*>(lbHakFiles)->Items());
}

// Offers the files in the HAK folder that carry the signature, by base name. The cut is at the
// last dot, so "a.b.hak" is offered as "a.b".
void TdlgHakPak::FillAvailableHaks() {
    cbHakFile->Items().Clear();
    // The empty first entry stands for no choice: UpdateButtons keeps Add disabled for it and
    // bHakAddClick returns.
    cbHakFile->Items().Add(UString());
    const CExoString folder = AliasFolder("HAK").c_str();
    plat::rtl::TStringList files;
    FindFilesRecursive(folder, CExoString("*.") + ExoExtensionOfType(kResTypeHak), files, false, 0);
    for (int i = 0; i < files.Count(); ++i) {
        const std::string path = ToAnsi(files[i]);
        if (!HasHakSignature(path)) continue;
        const std::string name = plat::rtl::ExtractFileName(path);
        const size_t dot = name.rfind('.');
        cbHakFile->Items().Add(ToUString(Trimmed(dot == std::string::npos ? name : name.substr(0, dot))));
    }
}

// Derives the buttons from the current row and the count. With three haks, row 0 allows Down and
// Remove, row 2 allows Up and Remove, and -1 (no row) turns all three off. Code that changes the
// list or its current row has to call this afterwards.
void TdlgHakPak::UpdateButtons() {
    const int index = lbHakFiles->ItemIndex();
    const int count = lbHakFiles->Items().Count();
    bHakMoveUp->SetEnabled(index > 0);
    bHakMoveDown->SetEnabled(index >= 0 && index < count - 1);
    bHakRemove->SetEnabled(index >= 0);
    bHakAdd->SetEnabled(cbHakFile->ItemIndex() >= 0 && !cbHakFile->Text().empty());
}

// Repeats only the Add condition of UpdateButtons, the one that depends on the combo box.
void TdlgHakPak::cbHakFileChange(TObject*) {
    bHakAdd->SetEnabled(cbHakFile->ItemIndex() >= 0 && !cbHakFile->Text().empty());
}

// A name already in the list is not added twice, only selected. A new one goes right below the
// current row: with row 1 current it lands at 2, and with no current row it goes to the top.
void TdlgHakPak::bHakAddClick(TObject*) {
    const UString name = cbHakFile->Text();
    if (cbHakFile->ItemIndex() < 0 || name.empty()) return;
    plat::rtl::TStrings& items = lbHakFiles->Items();
    int at = items.IndexOf(name);
    if (at < 0) {
        at = lbHakFiles->ItemIndex() >= 0 ? lbHakFiles->ItemIndex() + 1 : 0;
        items.Insert(at, name);
    }
    // Several rows can be selected, so the old selection is cleared and the new row is made both
    // current and selected. Otherwise a later Remove could also take rows that were selected
    // before.
    lbHakFiles->ClearSelection();
    lbHakFiles->SetItemIndex(at);
    lbHakFiles->SetSelected(at, true);
    UpdateButtons();
}

// Swaps the current row with the one above and keeps the moved hak current, so repeated clicks
// carry it further up. Only the current row moves, even when several are selected.
void TdlgHakPak::bHakMoveUpClick(TObject*) {
    const int index = lbHakFiles->ItemIndex();
    if (index <= 0) return;
    lbHakFiles->Items().Exchange(index, index - 1);
    lbHakFiles->ClearSelection();
    lbHakFiles->SetItemIndex(index - 1);
    lbHakFiles->SetSelected(index - 1, true);
    UpdateButtons();
}

void TdlgHakPak::bHakMoveDownClick(TObject*) {
    const int index = lbHakFiles->ItemIndex();
    // The last row has no neighbour below: with three haks, index 2 meets 2 >= 3 - 1 and nothing
    // is swapped.
    if (index < 0 || index >= lbHakFiles->Items().Count() - 1) return;
    lbHakFiles->Items().Exchange(index, index + 1);
    lbHakFiles->ClearSelection();
    lbHakFiles->SetItemIndex(index + 1);
    lbHakFiles->SetSelected(index + 1, true);
    UpdateButtons();
}

void TdlgHakPak::bHakRemoveClick(TObject*) {
    plat::rtl::TStrings& items = lbHakFiles->Items();
    // Runs from the end because a deletion shifts the rows after it: with 1 and 3 selected, 3 goes
    // first and 1 still means the same hak.
    for (int i = items.Count() - 1; i >= 0; --i)
        if (lbHakFiles->Selected(i)) items.Delete(i);
    UpdateButtons();
}

// Loads the haks in list order and goes on to Analyse only when all were read and the user agrees.
// Each report starts with a new TKRHakPakList, so nothing from an earlier one is mixed in.
void TdlgHakPak::bReportClick(TObject*) {
    std::vector<CExoString> names;
    for (int i = 0; i < lbHakFiles->Items().Count(); ++i) names.emplace_back(ToAnsi(lbHakFiles->Items()[i]).c_str());

    auto* progress = new TdlgProgress(this, true);
    hakList.reset();
    hakList = std::make_unique<TKRHakPakList>();
    bool loaded = true;
    try {
        hakList->LoadHaks(names, progress);
    } catch (const std::exception&) {
        // The haks before the failing one were read; it is the next name.
        loaded = false;
    }
    if (OnHaksLoaded) OnHaksLoaded(*progress);
    progress->Free();
    if (!loaded) {
        // The number of haks read is the index of the one that failed: with a, b, c and b
        // unreadable, HakCount() is 1 and names[1] is b. An index past the end gives an empty
        // name.
        const size_t failed = static_cast<size_t>(hakList->HakCount());
        const CExoString name = failed < names.size() ? names[failed] : CExoString();
        ShowMessageBox(this, FormatTlkString(kStrRefHakUnreadable, name).Text(), GetTlkString(83725).Text(),
                       MB_OK | MB_ICONERROR, nullptr);
        return;
    }

    const CExoString question = FormatTlkString(kStrRefQuestion, hakList->TotalResourceCount()) + "\r\n\r\n" +
                                GetTlkString(kStrRefContinue);
    if (ShowMessageBox(this, question.Text(), GetTlkString(kStrRefQuestionCaption).Text(), MB_YESNO | MB_ICONQUESTION,
                       nullptr) != IDYES)
        return;
    Analyse();
}

// Fills the views in one pass over resourceList. The handler around the pass swallows the
// exception, so control still reaches the code that puts the sources back, shows the views and
// restores the cursor.
void TdlgHakPak::Analyse() {
    resourceList.reset();
    TListView* const views[] = {lvConflicts, lvResources, lvOverrides};
    for (TListView* view : views) {
        // Hide and BeginUpdate are undone by EndUpdate and Show near the end of the method; a
        // return in between would leave the views hidden and not updating.
        view->Hide();
        view->Items().BeginUpdate();
    }
    const TCursor savedCursor = Screen->Cursor();
    auto* progress = new TdlgProgress(this, true);
    std::vector<CExoString> notAttached;
    try {
        // Has to come before the Exists calls below: with the module's haks still attached, a
        // resource could be found in its own hak and be listed as an override.
        DetachModuleHaks();
        resourceList = hakList->BuildResourceList();
        // resourceList is set by now, so this takes the path that shows a progress dialog of its
        // own.
        EmptyViews();
        progress->SetTitle(GetTlkString(kStrRefAnalysisTitle));
        progress->SetTaskText(GetTlkString(kStrRefAnalysisText));
        progress->SetTaskRange(0, 100);
        progress->SetTaskPosition(0);
        progress->Show();
        const int count = resourceList->Count();
        // With 2500 resources the step is 25 and the bar moves at i = 0, 25, 50 and so on, 100
        // times. With 40 the quotient 0 is raised to 1, which also keeps i % step from dividing by
        // zero.
        const int step = std::max(1, count / 100);
        for (int i = 0; i < count; ++i) {
            TKRHakPakResource* resource = resourceList->Get(i);
            const UString name = ToUString(resource->Name);
            const UString extension = ToUString(ExoExtensionOfType(static_cast<uint16_t>(resource->Type)).Text());
            const UString haks = ToUString(resource->HakNamesText().Text());
            // Extension and haks must stay in this order, because lvColumnClick reads columns 1
            // and 2 as sub items 0 and 1. The row's data is a plain pointer to the resource, which
            // resourceList goes on owning.
            auto addRow = [&](TListView* view) {
                TListItem* item = view->Items().Add();
                item->SetCaption(name);
                item->SubItems().Add(extension);
                item->SubItems().Add(haks);
                item->SetData(resource);
            };
            // The tests that follow are independent: a resource in two haks that also exists in
            // the resource manager gets a row in each of the three views.
            addRow(lvResources);
            if (g_pExoResMan && g_pExoResMan->Exists(CResRef(CExoString(resource->Name.c_str())),
                                                     static_cast<uint16_t>(resource->Type)))
                addRow(lvOverrides);
            if (resource->HakCount() > 1) addRow(lvConflicts);
            if (i % step == 0) {
                progress->StepTask();
                // Messages at a bounded rate: a pass over every resource of the haks would
                // otherwise spend its time painting.
                progress->Refresh();
            }
        }
    } catch (...) {
        // The views keep what was added; the sources go back below.
    }
    // Put back also when the detaching failed half way: adding a source that is
    // still attached only rescans it.
    try {
        // Has a try of its own, so a failure here still lets the views and the cursor be restored
        // and the progress dialog be freed.
        notAttached = AttachModuleHaks();
    } catch (...) {
    }
    for (TListView* view : views) {
        view->Items().EndUpdate();
        view->Show();
    }
    Screen->SetCursor(savedCursor);
    progress->Free();
    // Comes last, when the views are back and the progress dialog is gone. The separator goes only
    // between names: a and b give a, separator, b.
    if (!notAttached.empty()) {
        CExoString list;
        for (size_t i = 0; i < notAttached.size(); ++i)
            list = i == 0 ? notAttached[i] : list + GetTlkString(kStrRefHakListSeparator) + notAttached[i];
        ShowMessageBox(this, FormatTlkString(kStrRefHaksNotAttached, list).Text(), GetTlkString(83725).Text(),
                       MB_OK | MB_ICONWARNING, nullptr);
    }
}

// A hak without a file in the HAK folder is passed over, the same test that AttachModuleHaks
// makes. The first failed removal ends the loop, and WORKTEMP: is removed after it either way.
void TdlgHakPak::DetachModuleHaks() {
    if (!g_pExoResMan) return;
    plat::sys::ScopedCurrentDirectory current(AliasFolder("HD0"));
    g_pExoResMan->DumpAll();
    for (int i = 0; i < attachedHaks.Count(); ++i) {
        const std::string name = ToAnsi(attachedHaks[i]);
        if (!plat::sys::FileExists(HakPath(name))) continue;
        if (!g_pExoResMan->RemoveEncapsulatedResourceFile(CExoString(("HAK:" + name).c_str()))) break;
    }
    g_pExoResMan->RemoveResourceDirectory(CExoString("WORKTEMP:"));
}

// Counterpart of DetachModuleHaks: WORKTEMP: goes in first, then the haks from last to first. A
// hak that fails does not stop the others; its name is returned for the message in Analyse.
std::vector<CExoString> TdlgHakPak::AttachModuleHaks() {
    std::vector<CExoString> failed;
    if (!g_pExoResMan) return failed;
    plat::sys::ScopedCurrentDirectory current(AliasFolder("HD0"));
    g_pExoResMan->DumpAll();
    g_pExoResMan->AddResourceDirectory(CExoString("WORKTEMP:"));
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    // The holder binds afresh to the rescanned entry, demanding nothing.
    if (TModuleInfoHolder* info = buildhost::ModuleInfoHolder()) {
        // Kept only to be compared below; it must not be dereferenced after the rebinding.
        CRes* before = info->m_pRes;
        // Setting another name first makes the second call a real change of name.
        info->SetResRef(CResRef("placeholder"), false);
        info->SetResRef(CResRef("module"), false);
        // The browser tells the module's source by this resource; the old one may be gone.
        if (ResOpenModuleFilter == before) SetResOpenModuleFilter(info->m_pRes);
    }
    for (int i = attachedHaks.Count() - 1; i >= 0; --i) {
        const std::string name = ToAnsi(attachedHaks[i]);
        // A hak without a file is skipped and not reported; only a file that the manager refuses
        // counts as failed.
        if (name.empty() || !plat::sys::FileExists(HakPath(name))) continue;
        const CExoString source(("HAK:" + name).c_str());
        // Inserting at the front undoes the backward walk: with a, b, c of which c and a fail, the
        // result is first c, then a, c, in list order.
        if (g_pExoResMan->AddEncapsulatedResourceFile(source)) g_pExoResMan->RefreshEncapsulatedResourceFile(source);
        else failed.insert(failed.begin(), CExoString(name.c_str()));
    }
    return failed;
}

// Both paths clear the same three views. The progress dialog appears only when resourceList is
// set, so closing the form without an analysis shows none.
void TdlgHakPak::EmptyViews() {
    if (!resourceList) {
        for (TListView* view : {lvConflicts, lvOverrides, lvResources}) view->Items().Clear();
        return;
    }
    auto* progress = new TdlgProgress(this, true);
    progress->SetTaskRange(0, 3);
    progress->SetTaskPosition(0);
    progress->Show();
    const std::pair<TListView*, uint32_t> steps[] = {
        {lvConflicts, kStrRefEmptyingConflicts}, {lvOverrides, kStrRefEmptyingOverrides}, {lvResources, kStrRefEmptyingResources}};
    for (const auto& [view, strRef] : steps) {
        progress->SetTaskText(GetTlkString(strRef));
        view->Items().Clear();
        progress->StepTask();
    }
    progress->Free();
}

// Each view has its own SortState with a direction per column. Clicking the sorted column flips
// its direction; clicking another one switches to it with the direction it had before. In a fresh
// view column 0 counts as sorted, so a first click there gives descending order; a click on 2 then
// sorts ascending, and going back to 0 is descending again without a flip.
void TdlgHakPak::lvColumnClick(TObject* sender, TListColumn* column) {
    TListView* const views[] = {lvConflicts, lvResources, lvOverrides};
    int viewIndex = -1;
    for (int i = 0; i < 3; ++i)
        if (views[i] == sender) viewIndex = i;
    if (viewIndex < 0 || column == nullptr) return;
    currentSort = &sortStates[viewIndex];
    const int clicked = column->Index();
    // Column has to stay within 0 to 2, as it indexes Descending.
    if (clicked < 0 || clicked > 2) return;
    if (currentSort->Column == clicked) currentSort->Descending[clicked] = !currentSort->Descending[clicked];
    currentSort->Column = clicked;
    const SortState state = *currentSort;
    // The comparison works on a copy of the state, so it does not depend on currentSort while the
    // sort runs.
    views[viewIndex]->CustomSort(
        [state](TListItem* a, TListItem* b, intptr_t) {
            int result;
            if (state.Column == 0) {
                result = plat::rtl::AnsiCompareText(a->Caption(), b->Caption());
            } else {
                // Column 0 is the caption, so column 1 is sub item 0 and column 2 is sub item 1. A
                // row lacking the sub item compares as an empty text.
                const int sub = state.Column - 1;
                const UString left = sub < a->SubItems().Count() ? a->SubItems()[sub] : UString();
                const UString right = sub < b->SubItems().Count() ? b->SubItems()[sub] : UString();
                result = plat::rtl::AnsiCompareStr(left, right);
            }
            return state.Descending[state.Column] ? -result : result;
        },
        0);
}

// Removes the rows, which point into resourceList, while that list still exists; the destructor
// frees it later.
void TdlgHakPak::FormClose(TObject*, TCloseAction&) { EmptyViews(); }
