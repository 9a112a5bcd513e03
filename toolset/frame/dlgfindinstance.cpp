/*
 * Lets the user search the module's areas for placed objects by type, area, blueprint and tag, and
 * go to a result in the area view. FormCreate fills the type list and the columns, FormActivate
 * the area list. A search copies the controls into Filter, runs it and adds a row for each
 * distinct result. The rows point into Filter.Results without owning anything, so they must be
 * cleared before the next search. Filter reports progress through ShowProgress, which pumps
 * messages, and the Searching flag keeps a second search from starting meanwhile.
 */
#include "frame/dlgfindinstance.h"

#include <cstring>
#include <memory>
#include <string>

#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "frame/contents_internal.h"
#include "frame/contentsframelink.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "objects/placedbase.h"
#include "module/areafile.h"
#include "plat/rtl/sysutils.h"
#include "services/textconversion.h"
#include "services/localize.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using contents::Tlk;
using contents::Wide;

// The destructor sets this back to null when it names the form being destroyed.
TdlgFindInstance* dlgFindInstance = nullptr;

namespace {

constexpr uint16_t kAreaResType = 2012;
// Limits the blueprint box and also cuts the narrowed text before it becomes a CResRef.
constexpr int kTemplateLength = 16;
// Pixels around a found object, in the middle of the view, that the window leaves in sight.
constexpr int kClearOfFound = 60;
// In column order: the row's caption, then its three subitems. CompareResults switches on the same
// positions, so a change of order here must be made there and in AddResults too.
constexpr uint32_t kColumnStrRefs[] = {966, 7123, 7373, 7374};

// By Tag: 2 the form, 3 to 6 the labels, 7 Clear, 8 Search, 9 Done, 10 the progress line.
constexpr LocalizationEntry kFindLocalization[] = {
    {0, -1, -1},     {-1, -1, -1},  {7359, -1, -1}, {7258, -1, -1}, {7360, -1, -1}, {7361, -1, -1},
    {7362, -1, -1},  {7363, 5210, -1}, {7260, -1, -1}, {7355, -1, -1}, {-1, -1, -1},
};

// The search order of the type list.
constexpr int kTypeOrder[] = {0, 1, 2, 3, 4, 5, 8, 6, 7};

// Compares bytes, so case counts and "Z" sorts before "a". A null text counts as empty.
int Ordinal(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

TLabel* AddLabel(TdlgFindInstance* form, TWinControl* parent, const char* name, const char16_t* caption, int tag,
                 int x, int y, int width) {
    auto* label = New<TLabel>(form, parent, name);
    label->SetTag(tag);
    label->SetCaption(caption);
    label->SetBounds(x, y, width, 17);
    return label;
}

}  // namespace

TdlgFindInstance::TdlgFindInstance(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgFindInstance");
    SetCaption(u"Find Instance");
    SetTag(2);
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesktopCenter);
    SetConstraints({420, 250, 0, 0});
    SetClientWidth(470);
    SetClientHeight(420);

    actlMain = new TActionList(this);
    actlMain->SetName("actlMain");
    actSearch = new TAction(this);
    actSearch->SetName("actSearch");
    actSearch->SetCaption(u"Search");
    actSearch->SetTag(8);
    actSearch->SetActionList(actlMain);
    actClear = new TAction(this);
    actClear->SetName("actClear");
    actClear->SetCaption(u"Clear");
    actClear->SetTag(7);
    actClear->SetActionList(actlMain);

    pOptions = New<TPanel>(this, this, "pOptions");
    pOptions->SetTag(1);
    pOptions->SetAlign(alTop);
    pOptions->SetBevelOuter(bvNone);
    pOptions->SetHeight(184);
    lSearchFor = AddLabel(this, pOptions, "lSearchFor", u"Search for:", 3, 8, 8, 160);
    xlbTypes = New<TCheckListBox>(this, pOptions, "xlbTypes");
    xlbTypes->SetTag(1);
    xlbTypes->SetBounds(8, 26, 170, 150);
    lArea = AddLabel(this, pOptions, "lArea", u"Area:", 4, 190, 8, 270);
    cbArea = New<TComboBox>(this, pOptions, "cbArea");
    cbArea->SetTag(1);
    cbArea->SetStyle(csDropDownList);
    cbArea->SetBounds(190, 26, 270, 21);
    lTemplate = AddLabel(this, pOptions, "lTemplate", u"Blueprint:", 5, 190, 54, 270);
    eTemplate = New<TEdit>(this, pOptions, "eTemplate");
    eTemplate->SetTag(1);
    eTemplate->SetMaxLength(kTemplateLength);
    eTemplate->SetBounds(190, 72, 270, 21);
    lTag = AddLabel(this, pOptions, "lTag", u"Tag:", 6, 190, 100, 270);
    eTag = New<TEdit>(this, pOptions, "eTag");
    eTag->SetTag(1);
    eTag->SetBounds(190, 118, 270, 21);
    bClear = New<TButton>(this, pOptions, "bClear");
    bClear->SetTag(7);
    bClear->SetAction(actClear);
    bClear->SetBounds(190, 150, 75, 25);

    pMainButton = New<TPanel>(this, this, "pMainButton");
    pMainButton->SetTag(1);
    pMainButton->SetAlign(alBottom);
    pMainButton->SetBevelOuter(bvNone);
    pMainButton->SetHeight(37);
    lSearchProgress = AddLabel(this, pMainButton, "lSearchProgress", u"", 10, 8, 12, 290);
    bSearch = New<TButton>(this, pMainButton, "bSearch");
    bSearch->SetTag(8);
    bSearch->SetAction(actSearch);
    bSearch->SetDefault(true);
    bSearch->SetBounds(304, 6, 75, 25);
    bSearch->SetAnchors(akTop | akRight);
    bDone = New<TButton>(this, pMainButton, "bDone");
    bDone->SetTag(9);
    bDone->SetCaption(u"Done");
    bDone->SetCancel(true);
    bDone->SetBounds(386, 6, 75, 25);
    bDone->SetAnchors(akTop | akRight);

    lvResults = New<TListView>(this, this, "lvResults");
    lvResults->SetTag(1);
    lvResults->SetAlign(alClient);
    lvResults->SetViewStyle(vsReport);
    lvResults->SetReadOnly(true);
    lvResults->SetRowSelect(true);

    // The handlers are only attached here. The type rows, columns and localized captions come with
    // FormCreate, which needs the controls built above.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
    bDone->OnClick = [this](TObject* s) { bDoneClick(s); };
    actSearch->SetOnExecute([this](TObject* s) { actSearchExecute(s); });
    actClear->SetOnExecute([this](TObject* s) { actClearExecute(s); });
    xlbTypes->OnClickCheck = [this](TObject* s) { xlbTypesClickCheck(s); };
    lvResults->OnColumnClick = [this](TObject* s, TListColumn* column) { lvResultsColumnClick(s, column); };
    lvResults->OnDblClick = [this](TObject* s) { lvResultsDblClick(s); };
    // In the results Return goes to the chosen row, as a double click does, and does not
    // search again: the search button is the default only outside the list.
    lvResults->OnEnter = [this](TObject*) { bSearch->SetDefault(false); };
    lvResults->OnExit = [this](TObject*) { bSearch->SetDefault(true); };
    lvResults->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) {
        // Return with a modifier key is left to the list.
        if (key != VK_RETURN || shift != 0) return;
        key = 0;
        lvResultsDblClick(s);
    };
}

TdlgFindInstance::~TdlgFindInstance() {
    // Done in this body because cbArea still exists here; the base class is destroyed only
    // afterwards.
    ClearAreaList();
    if (dlgFindInstance == this) dlgFindInstance = nullptr;
}

void TdlgFindInstance::FormCreate(TObject*) {
    LocalizeControls(this, kFindLocalization);
    xlbTypes->Items().Clear();
    for (int order : kTypeOrder) {
        const TFindKind& kind = kFindKinds[order];
        // The row's object slot holds the kind's mask as a number, not a pointer. It must never be
        // freed or followed; actSearchExecute casts it back.
        const int row = xlbTypes->Items().AddObject(Tlk(kind.CaptionStrRef),
                                                    reinterpret_cast<void*>(static_cast<intptr_t>(kind.Mask)));
        xlbTypes->SetChecked(row, true);
    }
    for (uint32_t strRef : kColumnStrRefs) lvResults->AddColumn(Tlk(strRef), 110);
    SetBorderStyle(bsSizeable);
    Filter.OnProgress = [this](const CExoString& text) { ShowProgress(text); };
    UpdateSearchEnabled();
}

// The list owns the CResRef behind each area row. The blank first row has none, and deleting null
// does nothing. The cast is needed, as the slots are untyped and the right destructor must run.
void TdlgFindInstance::ClearAreaList() {
    plat::rtl::TStrings& items = cbArea->Items();
    for (int i = 0; i < items.Count(); ++i) delete static_cast<CResRef*>(items.Objects(i));
    items.Clear();
}

// Builds the area list anew at each activation, so areas added or renamed since then show up. The
// choice made before is lost, as the index ends at -1.
void TdlgFindInstance::FormActivate(TObject*) {
    ClearAreaList();
    // Row 0 is blank and stands for no limit on the area, so the areas start at row 1.
    cbArea->Items().Add(plat::rtl::UString());
    if (g_pExoResMan != nullptr) {
        const std::unique_ptr<CExoStringList> areas(g_pExoResMan->GetResOfType(kAreaResType));
        for (int32_t i = 0; areas && i < areas->GetCount(); ++i) {
            const CExoString* name = areas->GetString(i);
            if (name == nullptr) continue;
            cbArea->Items().AddObject(Wide(ReadAreaName(name->Text(), EditingLanguage)), new CResRef(*name));
        }
    }
    cbArea->SetItemIndex(-1);
}

void TdlgFindInstance::FormClose(TObject*, TCloseAction&) {
    // The close action is left as it came; only the check mark of the menu item follows the
    // window.
    if (MenuItem != nullptr) MenuItem->SetChecked(false);
}

void TdlgFindInstance::bDoneClick(TObject*) { Close(); }

// Search needs at least one checked type and no search under way. Code that changes either must
// call this afterwards.
void TdlgFindInstance::UpdateSearchEnabled() {
    bool anyChecked = false;
    for (int i = 0; i < xlbTypes->Items().Count(); ++i) anyChecked = anyChecked || xlbTypes->Checked(i);
    actSearch->SetEnabled(anyChecked && !Searching);
}

void TdlgFindInstance::xlbTypesClickCheck(TObject*) { UpdateSearchEnabled(); }

// Unchecks the types too, so Search stays disabled until one is checked again. The results in the
// list remain.
void TdlgFindInstance::actClearExecute(TObject*) {
    for (int i = 0; i < xlbTypes->Items().Count(); ++i) xlbTypes->SetChecked(i, false);
    cbArea->SetItemIndex(-1);
    eTemplate->SetText(plat::rtl::UString());
    eTag->SetText(plat::rtl::UString());
    UpdateSearchEnabled();
}

void TdlgFindInstance::actSearchExecute(TObject*) {
    // The progress line pumps messages: a second search waits for the first.
    if (Searching) return;
    TMousePtr cursor;
    // Kept because a change of form style may activate the form, and FormActivate would rebuild
    // the area list and drop the choice. The index is put back after both style changes.
    const int area = cbArea->ItemIndex();
    Searching = true;
    UpdateSearchEnabled();
    SetFormStyle(fsNormal);
    cbArea->SetItemIndex(area);
    // Runs however the function is left, by an exception too, so the form cannot stay locked in
    // its searching state. Searching is cleared before UpdateSearchEnabled, which would otherwise
    // leave the action disabled.
    struct Restore {
        TdlgFindInstance* form;
        int area;
        ~Restore() {
            form->SetFormStyle(fsStayOnTop);
            form->cbArea->SetItemIndex(area);
            form->lSearchProgress->SetCaption(plat::rtl::UString());
            form->Searching = false;
            form->UpdateSearchEnabled();
        }
    } restore{this, area};

    // Filter outlives a search, so what the last one asked for is cleared first.
    Filter.Criteria = 0;
    Filter.Kinds = 0;
    // Neither -1 (nothing chosen) nor 0 (the blank row) limits the search to an area.
    if (area > 0 && area < cbArea->Items().Count())
        if (const auto* resRef = static_cast<const CResRef*>(cbArea->Items().Objects(area))) Filter.SetArea(*resRef);
    // The box limits the characters typed; the cut here limits the text after narrowing.
    if (!eTemplate->Text().empty())
        Filter.SetTemplate(CResRef(WideToNarrow(eTemplate->Text()).substr(0, kTemplateLength).c_str()));
    if (!eTag->Text().empty()) Filter.SetTag(CExoString(WideToNarrow(eTag->Text()).c_str()));
    // The masks of the checked types are joined: masks 1 and 4, for instance, would give 5.
    for (int i = 0; i < xlbTypes->Items().Count(); ++i)
        if (xlbTypes->Checked(i))
            Filter.Kinds |= static_cast<uint16_t>(reinterpret_cast<intptr_t>(xlbTypes->Items().Objects(i)));
    // The rows point at the results the search is about to replace.
    lvResults->Items().Clear();
    Filter.Search();
    for (TFindResultList& list : Filter.Results) AddResults(list);
}

// Adds the results of one list, skipping those already shown by an earlier list or by this one.
// Each row keeps a plain pointer to its result, which Filter.Results goes on owning.
void TdlgFindInstance::AddResults(TFindResultList& list) {
    TListItems& rows = lvResults->Items();
    for (const std::unique_ptr<TFindObject>& result : list) {
        // One row an instance: a creature is found as a creature and again as a holder of items.
        bool shown = false;
        for (int i = 0; i < rows.Count() && !shown; ++i) {
            const auto* row = static_cast<const TFindObject*>(rows[i]->Data());
            // Kind, area and index together name an instance. Two results of the same kind and
            // area at indexes 3 and 4 get a row each; a second one at index 3 gets none.
            shown = row == result.get() || (row != nullptr && row->ResultKind == result->ResultKind &&
                                            row->Area == result->Area && row->Index == result->Index);
        }
        if (shown) continue;
        TListItem* row = rows.Add();
        const uint32_t caption = FindResultCaption(result->ResultKind);
        // A kind without a caption still gets its row, with an empty first column.
        row->SetCaption(caption != 0 ? Tlk(caption) : plat::rtl::UString());
        row->SetData(result.get());
        row->SubItems().Add(Wide(result->Tag));
        row->SubItems().Add(Wide(ReadAreaName(result->Area.CopyToString().Text(), EditingLanguage)));
        row->SubItems().Add(Wide(result->Template.CopyToString()));
    }
}

// Compares the stored values, not the texts shown: column 0 goes by kind code, so 3 comes before 5
// whatever their captions, and column 2 by the area's resource name and not its displayed name. A
// row without a result compares equal to any other.
int TdlgFindInstance::CompareResults(const TFindObject* a, const TFindObject* b, int column) {
    if (a == nullptr || b == nullptr) return 0;
    switch (column) {
        case 0: return a->ResultKind < b->ResultKind ? -1 : a->ResultKind > b->ResultKind ? 1 : 0;
        case 1: return Ordinal(a->Tag.Text(), b->Tag.Text());
        case 2: return Ordinal(a->Area.CopyToString().Text(), b->Area.CopyToString().Text());
        case 3: return Ordinal(a->Template.CopyToString().Text(), b->Template.CopyToString().Text());
        default: return 0;
    }
}

void TdlgFindInstance::lvResultsColumnClick(TObject*, TListColumn* column) {
    if (column == nullptr) return;
    // The lambda captures nothing; the column's index reaches it through the sort's data argument.
    lvResults->CustomSort(
        [](TListItem* a, TListItem* b, intptr_t data) {
            return CompareResults(static_cast<const TFindObject*>(a->Data()), static_cast<const TFindObject*>(b->Data()),
                                  static_cast<int>(data));
        },
        column->Index());
}

void TdlgFindInstance::ShowProgress(const CExoString& text) {
    lSearchProgress->SetCaption(Wide(text));
    // Lets the new text be painted while the search holds the thread. Other waiting input is
    // handled here as well, so handlers of this form can run in the middle of a search.
    if (Application) Application->ProcessMessages();
}

// Goes to the chosen result; Return in the list ends up here too. It opens the area, shows the
// object's kind, finds the object again by its index in the viewer's list, then selects and
// centres it. Any step that fails ends the work there, leaving done what came before.
void TdlgFindInstance::lvResultsDblClick(TObject*) {
    TListItem* row = lvResults->Selected();
    TContentsFrameLink* frame = g_pContentsFrame;
    const auto* result = row != nullptr ? static_cast<const TFindObject*>(row->Data()) : nullptr;
    if (result == nullptr || frame == nullptr) return;
    // Opening the area pumps messages; what the row named is taken before.
    const CExoString area = result->Area.CopyToString();
    const int32_t resultKind = result->ResultKind;
    const int32_t index = result->Index;
    if (!frame->SelectArea(area)) return;
    // Results and instance lists number the kinds differently, so the result's code is translated
    // through kFindKinds. Without a match it stays 0.
    int32_t listCode = 0;
    for (const TFindKind& kind : kFindKinds)
        if (kind.ResultCode == resultKind) listCode = kind.ListCode;
    frame->ShowInstanceKind(listCode);
    // Asked for only after SelectArea, so that it is the viewer of the area now open.
    TInstanceViewerLink* viewer = CurrentInstanceViewer();
    TGITFile* file = viewer != nullptr ? viewer->GetInstanceFile() : nullptr;
    TInstanceList* list = file != nullptr ? file->GetInstanceList(listCode) : nullptr;
    // A result of an earlier search may point past a list that has shrunk since.
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->size()) return;
    // The object is found through the list and not through the result, which holds only its
    // position. The viewer is not null from here on, since the list came from it.
    TKRBase* object = (*list)[static_cast<size_t>(index)].get();
    frame->ClickObjectMode();
    // Replaces the whole selection with this one object.
    viewer->Selection().assign(1, object);
    viewer->CenterCameraOn(object->Position);
    // The view now shows the object in its middle, which the window may stand over.
    if (TPoint at; frame->ViewCentreOnScreen(at)) MoveClearOf(at, kClearOfFound);
}
