/*
 * Lets the user edit how factions regard each other, as draggable chart bars on one page and as a
 * number grid on the other, and add, remove or rename factions. Both pages read and write one
 * FactionSystem that the form owns, and an item's index in either list is its faction's id, so
 * FillLists has to follow each change to the set of factions. Removals are also recorded in
 * idMap_. Nothing goes to the faction file until OK: SaveButtonClick saves first and then
 * renumbers the module's objects through that map. A second small dialog asks for a new faction's
 * name, parent and global flag.
 */
#include "plotforms/factioneditor.h"

#include <GL/glew.h>

#include <algorithm>
#include <string>

#include "exobase/exostring.h"
#include "panels/openglpanel.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "plotforms/factionchart.h"
#include "module/factionsystem.h"
#include "plotforms/plothost.h"
#include "plotforms/wholenumber.h"
#include "services/helpwindow.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// Caption, short hint and long hint by Tag.
const LocalizationEntry kLocalization[] = {
    {0, 0, 0},         {-1, -1, -1},   {7114, -1, -1}, {7119, -1, -1},     {7120, -1, -1},
    {7133, -1, -1},    {7095, -1, -1}, {7130, -1, -1}, {7121, -1, -1},     {7131, -1, -1},
    {7132, -1, -1},    {52985, -1, -1}, {5197, 7205, 7206}, {67, 7207, 7208},
};
// Each value is a row number in kLocalization, so a new tag and its row have to go in at the same
// position. kTagNone is row 1, whose three entries are all -1.
enum Tag {
    kTagNone = 1, kTagForm, kTagBasic, kTagAdvanced, kTagShowInverse, kTagGlobalGroup, kTagGlobal, kTagFactions,
    kTagAdd, kTagRemove, kTagChangeName, kTagOk, kTagCancel
};

// Indexed by the plain numbers passed to SetTag in TdlgFactionSelect: its OK button has tag 7 and
// so takes row 7, Cancel takes row 8.
const LocalizationEntry kSelectLocalization[] = {
    {0, 0, 0}, {-1, -1, -1}, {7358, -1, -1}, {154, -1, -1}, {7130, -1, -1}, {7095, -1, -1}, {7357, -1, -1},
    {66, 7205, 7206}, {67, 7207, 7208},
};

constexpr int32_t kFirstRemovable = 5;  // the five defaults stay
// The limit on ticked factions, and so on chart slots. At ten, BarWidth still gives 90 / 10 - 5 =
// 4 units, or 1 unit each with the inverse bars.
constexpr int32_t kMostShown = 10;

constexpr uint32_t kFactionZeroWarning = 63837, kWarningCaption = 63838;
constexpr uint32_t kTooManyShown = 63839, kTooManyShownCaption = 63840;
constexpr uint32_t kRemoveQuestion = 63836, kRemoveCaption = 63391;
constexpr uint32_t kRenamePrompt = 52986;
constexpr uint32_t kNewFactionCaption = 58267;

UString ToU(const std::string& text) { return plat::rtl::ToUString(text); }
// Text() may be null, which becomes an empty string here.
UString ToU(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }

TButton* NewButton(TComponent* owner, TWinControl* parent, const char* name, int tag, int left, int top, int width) {
    TButton* button = New<TButton>(owner, parent, name);
    button->SetTag(tag);
    button->SetBounds(left, top, width, 25);
    return button;
}

}  // namespace

// ---- TdlgFactionSelect ----

TdlgFactionSelect::TdlgFactionSelect(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgFactionSelect");
    SetTag(2);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(281);
    SetClientHeight(330);

    gbName = New<TGroupBox>(this, this, "gbName");
    gbName->SetTag(3);
    gbName->SetBounds(8, 8, 265, 49);
    gbName->SetAnchors(akLeft | akTop | akRight);
    eName = New<TEdit>(this, gbName, "eName");
    eName->SetTag(1);
    eName->SetBounds(8, 18, 249, 21);
    eName->SetAnchors(akLeft | akTop | akRight);
    eName->OnChange = [this](TObject* s) { actActivateOKExecute(s); };

    gbGlobal = New<TGroupBox>(this, this, "gbGlobal");
    gbGlobal->SetTag(5);
    gbGlobal->SetBounds(8, 62, 265, 45);
    gbGlobal->SetAnchors(akLeft | akTop | akRight);
    xbGlobal = New<TCheckBox>(this, gbGlobal, "xbGlobal");
    xbGlobal->SetTag(4);
    xbGlobal->SetBounds(8, 18, 249, 17);
    xbGlobal->SetChecked(true);

    gbParent = New<TGroupBox>(this, this, "gbParent");
    gbParent->SetTag(6);
    gbParent->SetBounds(8, 112, 265, 177);
    gbParent->SetAnchors(akLeft | akTop | akRight | akBottom);
    lbParent = New<TListBox>(this, gbParent, "lbParent");
    lbParent->SetTag(1);
    lbParent->SetBounds(8, 18, 249, 151);
    lbParent->SetAnchors(akLeft | akTop | akRight | akBottom);
    lbParent->OnClick = [this](TObject* s) { actActivateOKExecute(s); };

    bOk = NewButton(this, this, "bOk", 7, 117, 297, 75);
    bOk->SetAnchors(akRight | akBottom);
    bOk->SetDefault(true);
    bOk->SetModalResult(mrOk);
    // Stays disabled until actActivateOKExecute finds both a name and a chosen parent, so mrOk
    // implies that the two are there.
    bOk->SetEnabled(false);
    bCancel = NewButton(this, this, "bCancel", 8, 198, 297, 75);
    bCancel->SetAnchors(akRight | akBottom);
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);

    LocalizeControls(this, kSelectLocalization);
    SetBorderStyle(bsSizeable);
}

TdlgFactionSelect::~TdlgFactionSelect() = default;

// Fills the parent list in ascending id order and keeps parentIds_ parallel to it, as skipped
// factions make an item's index differ from its id here. Faction 0 is not offered as a parent. It
// ends by updating the OK button, because selecting the first item changes what the button depends
// on.
void TdlgFactionSelect::FillParents(FactionSystem& factions, int mode) {
    lbParent->Items().Clear();
    parentIds_.clear();
    std::vector<int32_t> ids;
    factions.GetFactionIds(&ids);
    std::sort(ids.begin(), ids.end());
    for (int32_t id : ids) {
        if (id == 0) continue;
        // Mode 1, used for a new faction, offers just the factions whose parent id is -1. A
        // faction that has a parent cannot be chosen as one.
        if (mode == 1 && factions.GetParentId(id) != -1) continue;
        lbParent->Items().Add(ToU(factions.GetFactionName(id)));
        parentIds_.push_back(id);
    }
    if (lbParent->Count() > 0) lbParent->SetItemIndex(0);
    if (mode == 1) SetCaption(ToU(FormatTlkString(kNewFactionCaption)));
    actActivateOKExecute(nullptr);
}

// Translates the list position through parentIds_; -1 when nothing is selected. The caller has to
// check for -1 before it adds a faction.
int32_t TdlgFactionSelect::GetParentId() const {
    const int index = lbParent->ItemIndex();
    return index >= 0 && static_cast<size_t>(index) < parentIds_.size() ? parentIds_[static_cast<size_t>(index)] : -1;
}

std::string TdlgFactionSelect::GetName() const { return plat::rtl::ToAnsi(eName->Text()); }

bool TdlgFactionSelect::GetGlobal() const { return xbGlobal->Checked(); }

void TdlgFactionSelect::actActivateOKExecute(TObject*) {
    bOk->SetEnabled(!eName->Text().empty() && lbParent->ItemIndex() >= 0);
}

// ---- TdlgFactionEditor ----

TdlgFactionEditor::TdlgFactionEditor(plat::rtl::TComponent* owner)
    : TForm(owner), factions_(std::make_unique<FactionSystem>()) {
    SetName("dlgFactionEditor");
    SetTag(kTagForm);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(640);
    SetClientHeight(482);

    pmMain = new TPopupMenu(this);
    pmMain->SetName("pmMain");
    pmMain->OnPopup = [this](TObject* s) { pmMainPopup(s); };
    // Makes one popup item owned by the form. The callback is copied into the click handler, so it
    // outlives this constructor. The tags are those of the matching buttons, which gives both the
    // same texts.
    auto addItem = [this](const char* name, int tag, std::function<void()> run) {
        TMenuItem* item = new TMenuItem(this);
        item->SetName(name);
        item->SetTag(tag);
        item->OnClick = [run](TObject*) { run(); };
        pmMain->Items()->Add(item);
        return item;
    };
    miAddFaction = addItem("miAddFaction", kTagAdd, [this] { actAddFactionExecute(nullptr); });
    RemoveFaction1 = addItem("RemoveFaction1", kTagRemove, [this] { actRemoveFactionExecute(nullptr); });
    ChangeName1 = addItem("ChangeName1", kTagChangeName, [this] { actChangeFactionNameExecute(nullptr); });

    MainStatusBar = New<TStatusBar>(this, this, "MainStatusBar");
    MainStatusBar->SetTag(kTagNone);
    MainStatusBar->SetAlign(alBottom);
    MainStatusBar->SetSimplePanel(true);

    pcMain = New<TPageControl>(this, this, "pcMain");
    pcMain->SetTag(kTagNone);
    pcMain->SetBounds(8, 8, 624, 408);
    pcMain->SetAnchors(akLeft | akTop | akRight | akBottom);
    pcMain->OnChange = [this](TObject* s) { pcMainChange(s); };
    tsBasic = New<TTabSheet>(this, nullptr, "tsBasic");
    tsBasic->SetTag(kTagBasic);
    tsBasic->SetPageControl(pcMain);
    tsAdvanced = New<TTabSheet>(this, nullptr, "tsAdvanced");
    tsAdvanced->SetTag(kTagAdvanced);
    tsAdvanced->SetPageControl(pcMain);
    // The sheets take their design size before their controls are anchored to it.
    for (TTabSheet* sheet : {tsBasic, tsAdvanced}) sheet->SetBounds(4, 24, 616, 380);

    // Page Basic: the list with its check boxes, the chart beside it.
    lFactionsBasic = New<TLabel>(this, tsBasic, "lFactionsBasic");
    lFactionsBasic->SetTag(kTagFactions);
    lFactionsBasic->SetBounds(8, 8, 160, 13);
    lbBasic = New<TCheckListBox>(this, tsBasic, "lbBasic");
    lbBasic->SetTag(kTagNone);
    lbBasic->SetBounds(8, 24, 180, 236);
    lbBasic->SetAnchors(akLeft | akTop | akBottom);
    lbBasic->SetPopupMenu(pmMain);
    lbBasic->OnClick = [this](TObject* s) { lbBasicClick(s); };
    lbBasic->OnClickCheck = [this](TObject* s) { lbBasicClickCheck(s); };
    gbBasicGlobal = New<TGroupBox>(this, tsBasic, "gbBasicGlobal");
    gbBasicGlobal->SetTag(kTagGlobalGroup);
    gbBasicGlobal->SetBounds(8, 266, 180, 45);
    gbBasicGlobal->SetAnchors(akLeft | akBottom);
    xbBasicGlobal = New<TCheckBox>(this, gbBasicGlobal, "xbBasicGlobal");
    xbBasicGlobal->SetTag(kTagGlobal);
    xbBasicGlobal->SetBounds(8, 18, 164, 17);
    // There is no selection yet for the box to describe; lbBasicClick enables it once an item is
    // selected.
    xbBasicGlobal->SetEnabled(false);
    xbBasicGlobal->OnClick = [this](TObject* s) { xbBasicGlobalClick(s); };
    bBasicAdd = NewButton(this, tsBasic, "bBasicAdd", kTagAdd, 8, 318, 88);
    bBasicAdd->SetAnchors(akLeft | akBottom);
    bBasicAdd->OnClick = [this](TObject* s) { actAddFactionExecute(s); };
    bBasicRemove = NewButton(this, tsBasic, "bBasicRemove", kTagRemove, 100, 318, 88);
    bBasicRemove->SetAnchors(akLeft | akBottom);
    bBasicRemove->SetEnabled(false);
    bBasicRemove->OnClick = [this](TObject* s) { actRemoveFactionExecute(s); };

    // The panel makes its context when it gets a parent: events and fonts first.
    OpenGLPanel1 = New<TOpenGLPanel>(this, nullptr, "OpenGLPanel1");
    OpenGLPanel1->SetTag(kTagNone);
    OpenGLPanel1->SetBounds(196, 8, 412, 330);
    OpenGLPanel1->SetAnchors(akLeft | akTop | akRight | akBottom);
    OpenGLPanel1->Font2D_Enabled = true;
    OpenGLPanel1->Font2D_Type.SetName(u"Arial");
    OpenGLPanel1->Font2D_Type.SetHeight(-11);
    OpenGLPanel1->Font3D_Type.SetName(u"Arial");
    OpenGLPanel1->OnInit = [this](TObject* s) { OpenGLPanel1Init(s); };
    OpenGLPanel1->OnResize = [this](TObject* s) { OpenGLPanel1Resize(s); };
    OpenGLPanel1->OnPaint = [this](TObject* s) { OpenGLPanel1Paint(s); };
    OpenGLPanel1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        OpenGLPanel1MouseDown(s, b, sh, x, y);
    };
    OpenGLPanel1->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { OpenGLPanel1MouseMove(s, sh, x, y); };
    OpenGLPanel1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        OpenGLPanel1MouseUp(s, b, sh, x, y);
    };
    OpenGLPanel1->SetPopupMenu(pmMain);
    OpenGLPanel1->SetParent(tsBasic);
    xbShowInverse = New<TCheckBox>(this, tsBasic, "xbShowInverse");
    xbShowInverse->SetTag(kTagShowInverse);
    xbShowInverse->SetBounds(196, 346, 300, 17);
    xbShowInverse->SetAnchors(akLeft | akBottom);
    xbShowInverse->OnClick = [this](TObject* s) { xbShowInverseClick(s); };

    // Page Advanced: the multi-select list and the matrix of the selected factions.
    lFactionsAdv = New<TLabel>(this, tsAdvanced, "lFactionsAdv");
    lFactionsAdv->SetTag(kTagFactions);
    lFactionsAdv->SetBounds(8, 8, 160, 13);
    lbAdvanced = New<TListBox>(this, tsAdvanced, "lbAdvanced");
    lbAdvanced->SetTag(kTagNone);
    lbAdvanced->SetBounds(8, 24, 180, 236);
    lbAdvanced->SetAnchors(akLeft | akTop | akBottom);
    lbAdvanced->SetMultiSelect(true);
    lbAdvanced->SetPopupMenu(pmMain);
    lbAdvanced->OnClick = [this](TObject* s) { actRefreshAdvChartExecute(s); };
    gbAdvGlobal = New<TGroupBox>(this, tsAdvanced, "gbAdvGlobal");
    gbAdvGlobal->SetTag(kTagGlobalGroup);
    gbAdvGlobal->SetBounds(8, 266, 180, 45);
    gbAdvGlobal->SetAnchors(akLeft | akBottom);
    xbAdvGlobal = New<TCheckBox>(this, gbAdvGlobal, "xbAdvGlobal");
    xbAdvGlobal->SetTag(kTagGlobal);
    xbAdvGlobal->SetBounds(8, 18, 164, 17);
    xbAdvGlobal->OnClick = [this](TObject* s) { xbAdvGlobalClick(s); };
    bAdvAdd = NewButton(this, tsAdvanced, "bAdvAdd", kTagAdd, 8, 318, 88);
    bAdvAdd->SetAnchors(akLeft | akBottom);
    bAdvAdd->OnClick = [this](TObject* s) { actAddFactionExecute(s); };
    bAdvRemove = NewButton(this, tsAdvanced, "bAdvRemove", kTagRemove, 100, 318, 88);
    bAdvRemove->SetAnchors(akLeft | akBottom);
    bAdvRemove->SetEnabled(false);
    bAdvRemove->OnClick = [this](TObject* s) { actRemoveFactionExecute(s); };
    sgAdvanced = New<TStringGrid>(this, tsAdvanced, "sgAdvanced");
    sgAdvanced->SetTag(kTagNone);
    sgAdvanced->SetBounds(196, 8, 412, 355);
    sgAdvanced->SetAnchors(akLeft | akTop | akRight | akBottom);
    sgAdvanced->SetDefaultColWidth(72);
    sgAdvanced->SetDefaultRowHeight(18);
    // goEditing lets the reputations be typed straight into the cells; sgAdvancedSetEditText
    // checks and stores them.
    sgAdvanced->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goEditing | goThumbTracking);
    sgAdvanced->SetPopupMenu(pmMain);
    sgAdvanced->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        sgAdvancedDrawCell(s, c, r, rect, st);
    };
    sgAdvanced->OnSetEditText = [this](TObject* s, int c, int r, const UString& v) { sgAdvancedSetEditText(s, c, r, v); };
    sgAdvanced->OnSelectCell = [this](TObject* s, int c, int r, bool& can) { sgAdvancedSelectCell(s, c, r, can); };

    bOk = NewButton(this, this, "bOk", kTagOk, 476, 424, 75);
    bOk->SetAnchors(akRight | akBottom);
    bOk->SetDefault(true);
    // Unlike Cancel, this button has no modal result of its own: the handler sets mrOk after a
    // successful save, so a failed one leaves the dialog open.
    bOk->OnClick = [this](TObject* s) { SaveButtonClick(s); };
    bCancel = NewButton(this, this, "bCancel", kTagCancel, 557, 424, 75);
    bCancel->SetAnchors(akRight | akBottom);
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);

    OnShow = [this](TObject* s) { FormShow(s); };
    LocalizeControls(this, kLocalization);
    SetBorderStyle(bsSizeable);
    SetConstraints({.MinWidth = 560, .MinHeight = 420});

    factions_->LoadDefaults();
    factions_->Load();
    // The lists rely on dense ids (an item's index is its faction's id): a file with gaps is
    // compacted here, and the ids its objects hold are mapped the same way.
    std::vector<Faction*> held;
    // Ids before and after compaction, position by position. With stored ids 0 to 4 and 7, the
    // last pair becomes 7 and 5, and objects that hold 7 are later renumbered to 5.
    std::vector<int32_t> stored, current;
    for (int i = 0; i < factions_->Count(); ++i) {
        held.push_back(factions_->GetFaction(i));
        stored.push_back(held.back()->Id);
    }
    factions_->Compact();
    // The new ids are read through the pointers collected before Compact, so Compact must renumber
    // the Faction objects in place and not replace them.
    for (Faction* faction : held) current.push_back(faction->Id);
    idMap_.Reset(stored, current);

    FillLists();
    pcMain->SetActivePage(tsBasic);
    // Preselects up to five factions for the grid. The grid itself is built when its page is
    // opened, by pcMainChange.
    for (int i = 0; i < lbAdvanced->Count() && i < 5; ++i) lbAdvanced->SetSelected(i, true);
}

TdlgFactionEditor::~TdlgFactionEditor() {
    // The panel is freed with the form's components, after this object is gone: it must not
    // call back into the chart while the form is taken apart.
    if (OpenGLPanel1 != nullptr) {
        OpenGLPanel1->OnInit = nullptr;
        OpenGLPanel1->OnResize = nullptr;
        OpenGLPanel1->OnPaint = nullptr;
        OpenGLPanel1->OnMouseDown = nullptr;
        OpenGLPanel1->OnMouseMove = nullptr;
        OpenGLPanel1->OnMouseUp = nullptr;
    }
}

void TdlgFactionEditor::FormShow(TObject*) {
    RecreateHelpWindow();
    RedrawChart();
}

void TdlgFactionEditor::Warn(uint32_t text, uint32_t caption) {
    ShowAppMessageBox(GetTlkString(text).Text(), GetTlkString(caption).Text(), MB_OK | MB_ICONWARNING, nullptr);
}

// Rebuilds both lists from the faction system and puts the selections back by position, not by
// name. Names go in by ascending id, which keeps index and id equal as long as the ids are dense.
// It also settles which factions are ticked, and brings hidden_ into line with the boxes.
void TdlgFactionEditor::FillLists() {
    std::set<int32_t> advancedSelected;
    for (int i = 0; i < lbAdvanced->Count(); ++i)
        if (lbAdvanced->Selected(i)) advancedSelected.insert(i);
    const int32_t basicSelected = lbBasic->ItemIndex();

    lbBasic->Items().Clear();
    lbAdvanced->Items().Clear();
    std::vector<int32_t> ids;
    factions_->GetFactionIds(&ids);
    std::sort(ids.begin(), ids.end());
    for (int32_t id : ids) {
        const UString name = ToU(factions_->GetFactionName(id));
        lbBasic->Items().Add(name);
        lbAdvanced->Items().Add(name);
        // Items added so far less the hidden ones is the number that would be shown. With 12
        // factions and nothing hidden, ids 0 to 9 are ticked; id 10 would make 11 and is hidden,
        // and id 11 then gives 12 - 1 = 11 and is hidden too.
        if (hidden_.count(id) == 0 && lbBasic->Count() - static_cast<int>(hidden_.size()) <= kMostShown)
            lbBasic->SetChecked(lbBasic->Count() - 1, true);
        else hidden_.insert(id);
    }
    for (int32_t id : advancedSelected)
        if (id < lbAdvanced->Count()) lbAdvanced->SetSelected(id, true);
    // A selection past the new end becomes none. After a removal, lbBasicClick then picks a valid
    // item again.
    lbBasic->SetItemIndex(basicSelected < lbBasic->Count() ? basicSelected : -1);
}

// The factions to draw, by ascending id. It reads hidden_ and not the check boxes, so during a
// click on a box it still gives the state before that click.
std::vector<int32_t> TdlgFactionEditor::ShownFactions() const {
    std::vector<int32_t> shown;
    for (int i = 0; i < lbBasic->Count(); ++i)
        if (hidden_.count(i) == 0) shown.push_back(i);
    return shown;
}

int32_t TdlgFactionEditor::SelectedFaction() const { return lbBasic->ItemIndex(); }

// The faction that remove and rename act on: the current item of whichever page is open, or -1. On
// the multi-select list that is one item, not the whole selection.
int32_t TdlgFactionEditor::PageFaction() const {
    return pcMain->ActivePage() == tsAdvanced ? lbAdvanced->ItemIndex() : lbBasic->ItemIndex();
}

// The panel draws only when asked; a hidden one is drawn when it is exposed.
void TdlgFactionEditor::RedrawChart() {
    if (OpenGLPanel1->HasContext() && OpenGLPanel1->Showing()) OpenGLPanel1->Render();
    OpenGLPanel1->Invalidate();
}

// Accepts the clicked faction, or puts the last accepted one back. It goes back for faction 0,
// after a warning, for no selection, and when basicGuard_ is down because the click was on a check
// box. Other methods call it with null to refresh the page after the data changed.
void TdlgFactionEditor::lbBasicClick(TObject*) {
    const int index = lbBasic->ItemIndex();
    if (basicGuard_ && index > 0) {
        lastAcceptedIndex_ = index;
        xbBasicGlobal->SetChecked(factions_->GetGlobal(index));
    } else {
        if (basicGuard_ && index == 0) Warn(kFactionZeroWarning, kWarningCaption);
        basicGuard_ = true;
        // Removals can leave the remembered index past the end. With five factions left, a
        // remembered 5 becomes 4.
        if (lastAcceptedIndex_ >= lbBasic->Count()) lastAcceptedIndex_ = lbBasic->Count() - 1;
        // The selection is restored before the box is set, because xbBasicGlobalClick writes the
        // flag to whichever faction is selected at that moment.
        lbBasic->SetItemIndex(lastAcceptedIndex_);
        if (lastAcceptedIndex_ > 0) xbBasicGlobal->SetChecked(factions_->GetGlobal(lastAcceptedIndex_));
    }
    // A bar picked for the previous selection must not be dragged or described for the new one.
    pickedFaction_ = -1;
    actUpdateStatusBarExecute(nullptr);
    // An index below 5 is one of the default factions; -1, for no selection, also fails this test
    // and disables the button.
    bBasicRemove->SetEnabled(lbBasic->ItemIndex() >= kFirstRemovable);
    RedrawChart();
    xbBasicGlobal->SetEnabled(lbBasic->ItemIndex() >= 0);
}

// Shows or hides the faction whose box was clicked and lowers basicGuard_, so that the list click
// that follows restores the selection instead of moving it. At most one box is handled per call.
void TdlgFactionEditor::lbBasicClickCheck(TObject*) {
    basicGuard_ = false;
    // The box clicked is the one whose tick no longer agrees with the hidden set.
    for (int i = 0; i < lbBasic->Count(); ++i) {
        const bool ticked = lbBasic->Checked(i);
        if (ticked == (hidden_.count(i) == 0)) continue;
        if (!ticked) {
            hidden_.insert(i);
        } else if (static_cast<int>(ShownFactions().size()) < kMostShown) {
            // hidden_ still contains this faction while the shown ones are counted, so the limit
            // is tested before it joins them: with nine shown it becomes the tenth, with ten shown
            // the tick is refused and undone.
            hidden_.erase(i);
        } else {
            Warn(kTooManyShown, kTooManyShownCaption);
            lbBasic->SetChecked(i, false);
            // Restores the selection at once. This call also raises the guard again, which is why
            // it has to be lowered once more below.
            lbBasicClick(nullptr);
            // The click on the box still reports the item; it must not take the selection.
            basicGuard_ = false;
        }
        break;
    }
    RedrawChart();
}

void TdlgFactionEditor::xbBasicGlobalClick(TObject*) {
    const int32_t selected = SelectedFaction();
    if (selected >= 0) factions_->SetGlobal(selected, xbBasicGlobal->Checked());
}

void TdlgFactionEditor::xbShowInverseClick(TObject*) { RedrawChart(); }

void TdlgFactionEditor::OpenGLPanel1Init(TObject*) { glClearColor(0.0f, 0.0f, 0.0f, 1.0f); }

// Maps chart units to the panel with the same bounds that Pick and DragValue use. If the two
// differed, a click would land on another bar than the one seen. The identity model matrix lets
// Paint pass chart units straight to the vertices.
void TdlgFactionEditor::OpenGLPanel1Resize(TObject*) {
    glViewport(0, 0, OpenGLPanel1->ClientWidth(), OpenGLPanel1->ClientHeight());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(factionchart::kLeft, factionchart::kRight, factionchart::kBottom, factionchart::kTop, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void TdlgFactionEditor::OpenGLPanel1Paint(TObject*) {
    // The projection is set again: the panel shares the thread's GL state with other views.
    OpenGLPanel1Resize(nullptr);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Depth testing, culling, lighting or texturing left on by another view would hide or tint
    // these flat quads.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    auto quad = [](double left, double bottom, double right, double top) {
        glBegin(GL_QUADS);
        glVertex2d(left, bottom), glVertex2d(right, bottom), glVertex2d(right, top), glVertex2d(left, top);
        glEnd();
    };
    auto text = [this](double x, double y, const std::string& value) {
        glRasterPos2d(x, y);
        OpenGLPanel1->Draw2DText(value);
    };
    // Dark bands mark the two ends of the scale, 0 to 10 in red and 90 to 100 in blue. These are
    // the ranges for which StatusStrRef picks its two outer texts. They are drawn first so that
    // the bars cover them.
    glColor3f(0.4f, 0.0f, 0.0f);
    quad(0, 0, 90, 10);
    glColor3f(0.0f, 0.0f, 0.4f);
    quad(0, 90, 90, 100);

    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINE_STRIP);
    glVertex2d(0, 100), glVertex2d(0, 0), glVertex2d(90, 0);
    glEnd();
    glBegin(GL_LINES);
    for (int y = 0; y <= 100; y += 25) glVertex2d(0, y), glVertex2d(-2, y);
    glEnd();
    for (int y = 0; y <= 100; y += 25) text(-6, y, std::to_string(y));

    // Without a selection Layout returns no bars, and just the bands and axes are drawn.
    const int32_t selected = SelectedFaction();
    const std::vector<ChartBar> bars =
        factionchart::Layout(*factions_, selected, ShownFactions(), xbShowInverse->Checked());
    for (const ChartBar& bar : bars) {
        glColor3f(bar.Colour.Red, bar.Colour.Green, bar.Colour.Blue);
        // A bar of value 0 has no visible area here but can still be grabbed, as Pick counts bars
        // at full height.
        quad(bar.Left, 0, bar.Right, bar.Value);
        glColor3f(1.0f, 1.0f, 1.0f);
        text(bar.Left, bar.Value, std::to_string(bar.Value));
        // The name goes below the axis once per faction; a green bar belongs to the same faction
        // as the bar to its left.
        if (!bar.Green) text(bar.Left, -5, factions_->GetFactionName(bar.Faction));
    }
}

// Starts a drag by remembering the bar under the pointer. The layout is computed again from the
// same inputs as in Paint, so the picked bar is the one on screen. A miss gives -1, which clears
// the earlier pick and empties the status line. The button is not looked at, so a right click
// picks as well.
void TdlgFactionEditor::OpenGLPanel1MouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
    const std::vector<ChartBar> bars =
        factionchart::Layout(*factions_, SelectedFaction(), ShownFactions(), xbShowInverse->Checked());
    const ChartPick pick =
        factionchart::Pick(bars, x, y, OpenGLPanel1->ClientWidth(), OpenGLPanel1->ClientHeight());
    pickedFaction_ = pick.Faction;
    pickedGreen_ = pick.Green;
    actUpdateStatusBarExecute(nullptr);
}

// Sets the picked bar's value from the pointer's height while the left button is held. The x
// position is ignored, so the pointer may leave the bar sideways without losing it.
void TdlgFactionEditor::OpenGLPanel1MouseMove(TObject*, TShiftState shift, int, int y) {
    const int32_t selected = SelectedFaction();
    if ((shift & ssLeft) == 0 || pickedFaction_ < 0 || selected < 0) return;
    const int32_t value = factionchart::DragValue(y, OpenGLPanel1->ClientHeight());
    // The first argument is the faction judged and the second the one that judges. A green bar at
    // faction 3 with 2 selected therefore sets how 3 regards 2, the other bar how 2 regards 3.
    if (pickedGreen_) factions_->SetReputation(selected, pickedFaction_, value);
    else factions_->SetReputation(pickedFaction_, selected, value);
    actUpdateStatusBarExecute(nullptr);
    RedrawChart();
}

// Ends the drag. The status line is not refreshed here, so it keeps showing the last value.
void TdlgFactionEditor::OpenGLPanel1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { pickedFaction_ = -1; }

// Describes one reputation in words: the current grid cell on the advanced page, the picked bar on
// the basic page. The holder is the faction that has the opinion, the target the one it is about.
// If either is not found, the line is cleared.
void TdlgFactionEditor::actUpdateStatusBarExecute(TObject*) {
    int32_t holder = -1, target = -1;
    if (pcMain->ActivePage() == tsAdvanced) {
        if (lbAdvanced->SelCount() > 0) {
            // While a cell is being selected, sgAdvancedSelectCell passes the new position through
            // the override fields; -1 there means that the grid's own position counts.
            const int col = overrideCol_ >= 0 ? overrideCol_ : sgAdvanced->Col();
            const int row = overrideRow_ >= 0 ? overrideRow_ : sgAdvanced->Row();
            // Row 0 and column 0 are headings, so ids start one cell in. The two id lists are
            // checked separately because rows leave out faction 0: with 0, 1 and 2 selected, cell
            // (1, 1) is faction 1's regard for faction 0.
            if (col >= 1 && row >= 1 && static_cast<size_t>(col - 1) < columnIds_.size() &&
                static_cast<size_t>(row - 1) < rowIds_.size()) {
                holder = rowIds_[static_cast<size_t>(row - 1)];
                target = columnIds_[static_cast<size_t>(col - 1)];
            }
        }
    } else {
        RedrawChart();
        const int32_t selected = SelectedFaction();
        if (pickedFaction_ >= 0 && selected >= 0) {
            // Matches the argument order in MouseMove: on a green bar the picked faction is the
            // one that judges.
            holder = pickedGreen_ ? pickedFaction_ : selected;
            target = pickedGreen_ ? selected : pickedFaction_;
        }
    }
    if (holder < 0 || target < 0) {
        MainStatusBar->SetSimpleText(UString());
        return;
    }
    const int32_t reputation = factions_->GetReputation(target, holder, true);
    MainStatusBar->SetSimpleText(ToU(FormatTlkString(factionchart::StatusStrRef(reputation),
                                                     factions_->GetFactionName(holder),
                                                     factions_->GetFactionName(target))));
}

// Rebuilds the grid for the factions selected in the list, with holders as rows and targets as
// columns, and sets the shared global check box. It has to run after each change of selection or
// of ids, since columnIds_, rowIds_ and snapshot_ hold ids that the cell and check box handlers
// use later.
void TdlgFactionEditor::actRefreshAdvChartExecute(TObject*) {
    snapshot_.clear();
    columnIds_.clear();
    rowIds_.clear();
    for (int i = 0; i < lbAdvanced->Count(); ++i) {
        if (!lbAdvanced->Selected(i)) continue;
        snapshot_.emplace_back(i, factions_->GetGlobal(i));
        columnIds_.push_back(i);
        // Faction 0 has no row, so its own regard for others cannot be edited here, just as it has
        // no green bar in the chart.
        if (i != 0) rowIds_.push_back(i);
    }
    // Headings exist only when something is selected. Factions 0, 1 and 2 give 4 columns and 3
    // rows including headings; an empty selection brings all the counts to 0.
    const bool any = !columnIds_.empty() || !rowIds_.empty();
    sgAdvanced->SetColCount(static_cast<int>(columnIds_.size()) + (any ? 1 : 0));
    sgAdvanced->SetRowCount(static_cast<int>(rowIds_.size()) + (any ? 1 : 0));
    sgAdvanced->SetFixedCols(any ? 1 : 0);
    sgAdvanced->SetFixedRows(any ? 1 : 0);
    if (any) sgAdvanced->SetCells(0, 0, UString());
    for (size_t c = 0; c < columnIds_.size(); ++c)
        sgAdvanced->SetCells(static_cast<int>(c) + 1, 0, ToU(factions_->GetFactionName(columnIds_[c])));
    for (size_t r = 0; r < rowIds_.size(); ++r) {
        sgAdvanced->SetCells(0, static_cast<int>(r) + 1, ToU(factions_->GetFactionName(rowIds_[r])));
        for (size_t c = 0; c < columnIds_.size(); ++c) {
            const int32_t value = factions_->GetReputation(columnIds_[c], rowIds_[r], true);
            sgAdvanced->SetCells(static_cast<int>(c) + 1, static_cast<int>(r) + 1, ToU(std::to_string(value)));
        }
    }
    sgAdvanced->Invalidate();
    bAdvRemove->SetEnabled(lbAdvanced->ItemIndex() >= kFirstRemovable);

    // While this is down, xbAdvGlobalClick returns at once, so setting the box to match the data
    // cannot write back to the factions.
    advGlobalGuard_ = false;
    if (snapshot_.empty()) {
        xbAdvGlobal->SetAllowGrayed(false);
        xbAdvGlobal->SetChecked(false);
        xbAdvGlobal->SetEnabled(false);
    } else {
        xbAdvGlobal->SetEnabled(true);
        const bool first = snapshot_.front().second;
        // Any flag that differs from the first makes the box grey. The grey state is allowed just
        // in that case, so a selection with equal flags toggles between on and off.
        const bool mixed = std::any_of(snapshot_.begin(), snapshot_.end(),
                                       [first](const auto& entry) { return entry.second != first; });
        xbAdvGlobal->SetAllowGrayed(mixed);
        xbAdvGlobal->SetState(mixed ? cbGrayed : first ? cbChecked : cbUnchecked);
    }
    advGlobalGuard_ = true;
}

// Colours the value cells by reputation; the heading cells are left to the grid.
void TdlgFactionEditor::sgAdvancedDrawCell(TObject*, int col, int row, TRect rect, TGridDrawState) {
    if (col < sgAdvanced->FixedCols() || row < sgAdvanced->FixedRows()) return;
    const UString text = sgAdvanced->Cells(col, row);
    int32_t value = 0;
    // A cell being typed that holds no number is left to the grid's own drawing.
    if (!ReadWholeNumber(text, value)) return;
    TCanvas& canvas = sgAdvanced->Canvas();
    const bool current = col == sgAdvanced->Col() && row == sgAdvanced->Row();
    if (value >= 0 && value <= 100) {
        // The bounds are strict, so 10 and 90 themselves are grey. The current cell gets a lighter
        // red or blue, or a darker grey, to stand out in each range.
        if (value < 10) canvas.Brush().Color = current ? RGB(255, 136, 136) : RGB(255, 0, 0);
        else if (value > 90) canvas.Brush().Color = current ? RGB(136, 136, 255) : RGB(0, 0, 255);
        else canvas.Brush().Color = current ? RGB(128, 128, 128) : RGB(192, 192, 192);
    }
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(rect);
    canvas.TextOut(rect.Left + 1, rect.Top + 1, text);
    canvas.Brush().Color = clBlack;
}

// Stores a typed reputation as soon as the text is a whole number from 0 to 100. Empty text is
// ignored and leaves the stored value alone, so a cell can be cleared before a new number is
// typed.
void TdlgFactionEditor::sgAdvancedSetEditText(TObject*, int col, int row, const UString& value) {
    if (value.empty() || col < 1 || row < 1 || static_cast<size_t>(col - 1) >= columnIds_.size() ||
        static_cast<size_t>(row - 1) >= rowIds_.size())
        return;
    const int32_t target = columnIds_[static_cast<size_t>(col - 1)];
    const int32_t holder = rowIds_[static_cast<size_t>(row - 1)];
    int32_t number = 0;
    if (!ReadWholeNumber(value, number) || number < 0 || number > 100) {
        // Anything else is replaced by the value still stored: typing 101 over a stored 50 brings
        // 50 back.
        sgAdvanced->SetCells(col, row, ToU(std::to_string(factions_->GetReputation(target, holder, true))));
        return;
    }
    factions_->SetReputation(target, holder, number);
    // Brings the basic page's chart and the status line up to date with the new value.
    lbBasicClick(nullptr);
}

// Allows the move and describes the cell being entered, given by the arguments. The override is
// dropped straight afterwards, so later updates follow the grid's own position again.
void TdlgFactionEditor::sgAdvancedSelectCell(TObject*, int col, int row, bool& canSelect) {
    canSelect = true;
    overrideCol_ = col;
    overrideRow_ = row;
    actUpdateStatusBarExecute(nullptr);
    overrideCol_ = overrideRow_ = -1;
}

// Applies the box to the selected factions. Grey gives each one back the flag it had when the
// selection was made: with flags on and off, ticking sets both on, unticking both off, and grey
// returns to on and off.
void TdlgFactionEditor::xbAdvGlobalClick(TObject*) {
    if (!advGlobalGuard_) return;
    const TCheckBoxState state = xbAdvGlobal->State();
    for (const auto& [id, flag] : snapshot_)
        factions_->SetGlobal(id, state == cbGrayed ? flag : state == cbChecked);
}

void TdlgFactionEditor::pcMainChange(TObject*) {
    // The grid keeps copies of names and values, so it is rebuilt on entry to pick up drags,
    // additions and removals made on the basic page.
    if (pcMain->ActivePage() == tsAdvanced) actRefreshAdvChartExecute(nullptr);
    // Either page: the status line speaks of what the page shows.
    actUpdateStatusBarExecute(nullptr);
}

void TdlgFactionEditor::actAddFactionExecute(TObject*) {
    TdlgFactionSelect select(this);
    select.FillParents(*factions_, 1);
    if (select.ShowModal() != mrOk || select.GetParentId() < 0) return;
    // The id that comes back is used for the global flag, which is set in a separate call.
    const int32_t id = factions_->AddFaction(-1, select.GetName(), select.GetParentId());
    factions_->SetGlobal(id, select.GetGlobal());
    // The new faction gets a tick only while fewer than ten are shown; otherwise it starts hidden.
    FillLists();
}

// Notes a removal for the later renumbering of the module and shifts hidden_ to the ids that will
// hold afterwards. It must run before RemoveFaction, as it still has to read the parent of the
// faction, and after the id itself has been taken out of hidden_.
void TdlgFactionEditor::RecordRemoval(int32_t id) {
    const RemovalRecord record{id, factions_->GetParentId(id)};
    // Inserting before the first entry with an equal or higher id keeps removals_ in ascending
    // order.
    auto at = std::find_if(removals_.begin(), removals_.end(),
                           [id](const RemovalRecord& r) { return r.RemovedId >= id; });
    removals_.insert(at, record);
    idMap_.RecordRemoval(id, record.ParentId);
    std::set<int32_t> lowered;
    // Ids above the removed one move down by one: removing 6 turns a hidden set of 5 and 8 into 5
    // and 7. Had 6 still been in the set, it would have hidden 5 by mistake.
    for (int32_t hidden : hidden_) lowered.insert(hidden >= id ? hidden - 1 : hidden);
    hidden_ = std::move(lowered);
}

// Removes the open page's current faction after a question. The order matters: the records are
// made while the faction still exists, then it is removed, and the lists and both pages are
// rebuilt from the new ids.
void TdlgFactionEditor::actRemoveFactionExecute(TObject*) {
    const int32_t id = PageFaction();
    // Needed although the buttons are disabled for the defaults, because the popup menu's remove
    // item stays enabled. It also stops the case without a selection, where the id is -1.
    if (id < kFirstRemovable) return;
    const CExoString name = factions_->GetFactionName(id).c_str();
    const CExoString text = FormatTlkString(kRemoveQuestion, name);
    const CExoString caption = FormatTlkString(kRemoveCaption);
    if (ShowMessageBoxHidePreview(this, text.Text(), caption.Text(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    hidden_.erase(id);
    RecordRemoval(id);
    factions_->RemoveFaction(id);
    FillLists();
    actRefreshAdvChartExecute(nullptr);
    // Gives the basic page a valid selection again. If the last of six factions was selected and
    // removed, FillLists leaves none selected and this call moves to index 4.
    lbBasicClick(nullptr);
}

// Asks for a new name, starting from the present one, and changes nothing if the prompt is
// cancelled. Ids stay as they are, so there is nothing to record for the module.
void TdlgFactionEditor::actChangeFactionNameExecute(TObject*) {
    const int32_t id = PageFaction();
    if (id < kFirstRemovable) return;
    UString value = ToU(factions_->GetFactionName(id));
    const UString caption = ToU(FormatTlkString(52985));
    const UString prompt = ToU(FormatTlkString(kRenamePrompt, factions_->GetFactionName(id)));
    if (!InputQuery(caption, prompt, value)) return;
    factions_->SetFactionName(id, plat::rtl::ToAnsi(value));
    FillLists();
}

// Renaming needs a faction beyond the five defaults on the open page. This is tested each time the
// menu opens, since the page or selection may have changed in between.
void TdlgFactionEditor::pmMainPopup(TObject*) { ChangeName1->SetEnabled(PageFaction() >= kFirstRemovable); }

// The leading :: reaches the free function; without it the name would mean this method.
void TdlgFactionEditor::RenumberModuleFactions() { ::RenumberModuleFactions(this, idMap_); }

void TdlgFactionEditor::SaveButtonClick(TObject*) {
    // On failure the user is warned and the dialog stays open with the edits still in memory, so
    // the save can be tried again.
    if (!factions_->Save()) {
        WarnResourceFileProblem(this, CResRef(FactionSystem::kFactionFileName), FactionSystem::kFactionFileType, true);
        return;
    }
    plothost::SetModified();
    // Runs only after the faction file is saved, because the new ids in the module's objects make
    // sense just with the new file.
    RenumberModuleFactions();
    SetModalResult(mrOk);
}
