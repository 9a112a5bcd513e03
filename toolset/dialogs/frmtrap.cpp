/*
 * Builds the controls of the trap frame, fills the trap type list from the "traps" table and keeps
 * the dependent boxes in step with it. A type's numbers sit in three vectors indexed by table row,
 * while the sorted list items carry that row as their data, so each lookup goes from selected item
 * to row to vectors. Code that moves the selection calls UpdateTrapInfo itself afterwards. Script
 * names typed, browsed or edited pass through the resref filter and then reach the owner through
 * the script-changed callback. New lists of script names go to the owner's refresh callback first,
 * then to the two boxes here.
 */
#include "dialogs/frmtrap.h"

#include <algorithm>
#include <string>
#include <utility>

#include "dialogs/situatedframes_internal.h"
#include "editor/editscript.h"
#include "exobase/c2da.h"
#include "plat/rtl/sysutils.h"
#include "services/localize.h"
#include "services/numberentry.h"
#include "services/resrefrules.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

// Entries line up with the control tags 0 to 15 that the constructor hands out: cbOnDisarm has tag
// 9 and so belongs to the tenth entry. Inserting or moving an entry means renumbering the tags;
// controls without texts of their own carry -1.
const LocalizationEntry kTrapTable[] = {
    {-1, -1, -1},   {7423, -1, -1},     {-1, 7432, 7432},   {7424, -1, -1}, {7425, -1, -1}, {10399, -1, -1},
    {7431, -1, -1}, {7457, -1, -1},     {7426, -1, -1},     {-1, 7276, 7277}, {7304, 7276, 7278},
    {7183, 7279, 7280}, {7427, -1, -1}, {7428, -1, -1},     {7429, -1, -1}, {7430, -1, -1},
};

constexpr uint16_t kScriptType = 2009;

}  // namespace

// Controls come first and the three calls at the end last: Localize needs the tags in place, and
// FillTrapTypes ends in UpdateTrapInfo, which writes to the read-only boxes created just before.
TfrmTrap::TfrmTrap(plat::rtl::TComponent* owner, TResRefListCallback ownerRefresh)
    : TFrame(owner), ownerRefresh_(std::move(ownerRefresh)) {
    SetName("frmTrap");
    SetTag(-1);
    auto label = [this](const char* name, int tag) {
        TLabel* l = New<TLabel>(this, this, name);
        l->SetTag(tag);
        return l;
    };
    // The edit and up-down arrive as references to the members, so this helper sets them; the
    // handlers capture just the frame and take the box from their sender.
    auto dc = [this](const char* edit, const char* upDown, TEdit*& e, TUpDown*& ud) {
        NewDCBox(this, edit, upDown, e, ud);
        e->OnChange = [](TObject* s) { FilterEditIntegerText(s); };
        e->OnEnter = [this](TObject* s) { eDCEnter(s); };
        e->OnExit = [this](TObject* s) { eDCExit(s); };
    };
    // Both script rows share tags 9, 10 and 11, hence the same texts. OnChange and OnClick lead to
    // one handler, so a typed name and one picked from the list are treated alike.
    auto script = [this](const char* box, const char* browse, const char* edit, TComboBox*& cb, TButton*& b,
                         TButton*& e) {
        cb = New<TComboBox>(this, this, box);
        cb->SetTag(9);
        cb->SetMaxLength(CResRef::kMaxLength);
        cb->OnChange = [this](TObject* s) { cbEventChange(s); };
        cb->OnClick = [this](TObject* s) { cbEventChange(s); };
        cb->OnEnter = [this](TObject* s) { cbEventEnter(s); };
        b = New<TButton>(this, this, browse);
        b->SetTag(10);
        b->SetWidth(25);
        b->OnClick = [this](TObject* s) { bBrowseEventClick(s); };
        e = New<TButton>(this, this, edit);
        e->SetTag(11);
        e->SetFlowJoin(true);
        e->OnClick = [this](TObject* s) { bEditEventClick(s); };
    };
    lTrapType = label("lTrapType", 1);
    cbTrapType = New<TComboBox>(this, this, "cbTrapType");
    cbTrapType->SetTag(2);
    cbTrapType->SetStyle(csDropDownList);
    cbTrapType->OnChange = [this](TObject* s) { cbTrapTypeChange(s); };
    xbTrapDetectable = New<TCheckBox>(this, this, "xbTrapDetectable");
    xbTrapDetectable->SetTag(5);
    xbTrapDetectable->OnClick = [this](TObject* s) { xbTrapDetectableClick(s); };
    lDetectionDC = label("lDetectionDC", 3);
    dc("eDetectionDC", "udDetectionDC", eDetectionDC, udDetectionDC);
    xbTrapDisarmable = New<TCheckBox>(this, this, "xbTrapDisarmable");
    xbTrapDisarmable->SetTag(6);
    xbTrapDisarmable->OnClick = [this](TObject* s) { xbTrapDisarmableClick(s); };
    lDisarmDC = label("lDisarmDC", 4);
    dc("eDisarmDC", "udDisarmDC", eDisarmDC, udDisarmDC);
    xbTrapOneShot = New<TCheckBox>(this, this, "xbTrapOneShot");
    xbTrapOneShot->SetTag(7);
    lOnDisarm = label("lOnDisarm", 8);
    script("cbOnDisarm", "bBrowseOnDisarm", "bEditOnDisarm", cbOnDisarm, bBrowseOnDisarm, bEditOnDisarm);
    lOnTrapTriggered = label("lOnTrapTriggered", 12);
    script("cbOnTrapTriggered", "bBrowseOnTrapTriggered", "bEditOnTrapTriggered", cbOnTrapTriggered,
           bBrowseOnTrapTriggered, bEditOnTrapTriggered);
    auto shown = [this](const char* name, TEdit*& e) {
        e = New<TEdit>(this, this, name);
        e->SetTag(-1);
        e->SetReadOnly(true);
        e->SetColor(clBtnFace);
    };
    lSetDC = label("lSetDC", 13);
    shown("eSetDC", eSetDC);
    lDetectDCMod = label("lDetectDCMod", 14);
    shown("eDetectDCMod", eDetectDCMod);
    lDisarmDCMod = label("lDisarmDCMod", 15);
    shown("eDisarmDCMod", eDisarmDCMod);

    Localize();
    plat::rtl::TStringList none;
    RefreshScriptLists(none);
    FillTrapTypes();
}

void TfrmTrap::Localize() { LocalizeControls(this, kTrapTable); }

// Also works as a refill: the old vectors and items go first, and the selection is dropped, so a
// caller that wants to keep it must call SelectTrapType again. When the table does not load, list
// and vectors stay empty.
void TfrmTrap::FillTrapTypes() {
    setDC_.clear();
    detectDCMod_.clear();
    disarmDCMod_.clear();
    std::vector<std::pair<UString, int>> names;
    C2DA traps{CResRef("traps")};
    if (traps.Load()) {
        const CExoString nameColumn("TrapName"), setColumn("SetDC"), detectColumn("DetectDCMod"),
            disarmColumn("DisarmDCMod");
        for (int row = 0; row < traps.m_nNumRows; ++row) {
            int32_t strRef = -1, value = 0;
            traps.GetInteger(row, nameColumn, strRef);
            names.emplace_back(strRef >= 0 ? Tlk(static_cast<uint32_t>(strRef)) : UString(), row);
            // One value is pushed per row even when the cell has no integer (0 stands in), because
            // a skipped row would shift the index of those after it.
            setDC_.push_back(traps.GetInteger(row, setColumn, value) ? value : 0);
            detectDCMod_.push_back(traps.GetInteger(row, detectColumn, value) ? value : 0);
            disarmDCMod_.push_back(traps.GetInteger(row, disarmColumn, value) ? value : 0);
        }
        traps.Unload();
    }
    // Only the names are sorted. With row 0 "Spike" and row 1 "Acid", item 0 becomes "Acid"
    // carrying 1, and choosing it reads setDC_[1]. Stable sorting keeps equal names in table
    // order.
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return plat::rtl::AnsiCompareText(a.first, b.first) < 0;
    });
    cbTrapType->Items().BeginUpdate();
    cbTrapType->Items().Clear();
    for (const auto& [caption, row] : names) cbTrapType->Items().AddObject(caption, DataOf(row));
    cbTrapType->Items().EndUpdate();
    cbTrapType->SetItemIndex(-1);
    UpdateTrapInfo();
}

// Unlike SetDefaults, this leaves no trap type selected, turns one shot off and empties both
// script boxes.
void TfrmTrap::Clear() {
    udDetectionDC->SetPosition(0);
    udDisarmDC->SetPosition(0);
    cbTrapType->SetItemIndex(-1);
    UpdateTrapInfo();
    xbTrapDetectable->SetChecked(true);
    xbTrapDisarmable->SetChecked(true);
    xbTrapOneShot->SetChecked(false);
    cbOnDisarm->SetText(u"");
    cbOnTrapTriggered->SetText(u"");
}

// The second name of the sorted list, whatever its row.
void TfrmTrap::SetDefaults() {
    // With one item or none there is no second name, so nothing is selected.
    cbTrapType->SetItemIndex(cbTrapType->Items().Count() > 1 ? 1 : -1);
    UpdateTrapInfo();
    udDetectionDC->SetPosition(0);
    udDisarmDC->SetPosition(0);
    xbTrapDetectable->SetChecked(true);
    xbTrapDisarmable->SetChecked(true);
    xbTrapOneShot->SetChecked(true);
}

void TfrmTrap::UpdateTrapInfo() {
    const int index = cbTrapType->ItemIndex();
    const int row = SelectedTrapType();
    // The item index and the row are checked separately, since they number different things;
    // without a usable row the three boxes go blank rather than show an earlier type's numbers.
    if (index < 0 || index >= cbTrapType->Items().Count() || row < 0 || row >= static_cast<int>(setDC_.size())) {
        for (TEdit* e : {eSetDC, eDetectDCMod, eDisarmDCMod}) e->SetText(u"");
        return;
    }
    const size_t r = static_cast<size_t>(row);
    eSetDC->SetText(plat::rtl::IntToStr(int64_t{setDC_[r]}));
    eDetectDCMod->SetText(plat::rtl::IntToStr(int64_t{detectDCMod_[r]}));
    eDisarmDCMod->SetText(plat::rtl::IntToStr(int64_t{disarmDCMod_[r]}));
}

void TfrmTrap::SelectTrapType(int row) {
    int found = -1;
    for (int i = 0; i < cbTrapType->Items().Count() && found < 0; ++i)
        if (ValueOf(cbTrapType->Items().GetObject(i)) == row) found = i;
    // A row that no item carries leaves found at -1, which clears the selection and blanks the
    // numbers.
    cbTrapType->SetItemIndex(found);
    UpdateTrapInfo();
}

int TfrmTrap::SelectedTrapType() const {
    const int index = cbTrapType->ItemIndex();
    // Items() is not a const method, hence the cast; the list is only read here.
    auto& items = const_cast<TComboBox*>(cbTrapType)->Items();
    if (index < 0 || index >= items.Count()) return -1;
    return static_cast<int>(ValueOf(items.GetObject(index)));
}

// The DC controls are left out of the first list because they also depend on their check boxes:
// with enable true and xbTrapDetectable unchecked, the detection DC stays disabled.
void TfrmTrap::EnableControls(bool enable) {
    for (TControl* c : std::initializer_list<TControl*>{
             lTrapType, cbTrapType, xbTrapDetectable, xbTrapDisarmable, xbTrapOneShot, lOnDisarm, cbOnDisarm,
             bBrowseOnDisarm, bEditOnDisarm, lOnTrapTriggered, cbOnTrapTriggered, bBrowseOnTrapTriggered,
             bEditOnTrapTriggered, lSetDC, eSetDC, lDetectDCMod, eDetectDCMod, lDisarmDCMod, eDisarmDCMod})
        c->SetEnabled(enable);
    const bool detection = enable && xbTrapDetectable->Checked();
    for (TControl* c : std::initializer_list<TControl*>{lDetectionDC, eDetectionDC, udDetectionDC}) c->SetEnabled(detection);
    const bool disarm = enable && xbTrapDisarmable->Checked();
    for (TControl* c : std::initializer_list<TControl*>{lDisarmDC, eDisarmDC, udDisarmDC}) c->SetEnabled(disarm);
}

void TfrmTrap::RefreshScriptLists(plat::rtl::TStrings& names) {
    RefreshComboItemsIfFilled(cbOnDisarm, names);
    RefreshComboItemsIfFilled(cbOnTrapTriggered, names);
}

void TfrmTrap::RefreshAllScriptLists(plat::rtl::TStrings& names) {
    if (ownerRefresh_) ownerRefresh_(names);
    RefreshScriptLists(names);
}

void TfrmTrap::cbTrapTypeChange(TObject*) { UpdateTrapInfo(); }

void TfrmTrap::xbTrapDetectableClick(TObject*) {
    const bool on = xbTrapDetectable->Checked();
    // The same three controls as the detection group in EnableControls; a control added to one
    // belongs in the other.
    for (TControl* c : std::initializer_list<TControl*>{lDetectionDC, eDetectionDC, udDetectionDC}) c->SetEnabled(on);
}

void TfrmTrap::xbTrapDisarmableClick(TObject*) {
    const bool on = xbTrapDisarmable->Checked();
    for (TControl* c : std::initializer_list<TControl*>{lDisarmDC, eDisarmDC, udDisarmDC}) c->SetEnabled(on);
}

void TfrmTrap::eDCEnter(TObject* sender) { GetMaskEditInteger(sender); }

// The limits match the up-down's range of 0 to 250 set in NewDCBox.
void TfrmTrap::eDCExit(TObject* sender) { ClampEditInteger(sender, 0, kMaxDC); }

void TfrmTrap::cbEventEnter(TObject* sender) {
    // The names are fetched when a box is entered, not when the frame is built.
    if (auto* box = dynamic_cast<TComboBox*>(sender)) FillResRefComboIfEmpty(box, kScriptType, CExoString(""));
}

void TfrmTrap::ScriptChanged(TComboBox* box) {
    // The callback may be unset, and calling an empty std::function throws.
    if (onScriptChanged_) onScriptChanged_(box);
}

void TfrmTrap::cbEventChange(TObject* sender) {
    auto* box = dynamic_cast<TComboBox*>(sender);
    if (!box) return;
    // Filtering comes before the notice, so the listener reads the text as it will stay.
    FilterComboResRefText(sender);
    ScriptChanged(box);
}

// Null for a sender that is none of the four script buttons; the click handlers then do nothing.
TComboBox* TfrmTrap::BoxOf(TObject* button) const {
    if (button == bBrowseOnDisarm || button == bEditOnDisarm) return cbOnDisarm;
    if (button == bBrowseOnTrapTriggered || button == bEditOnTrapTriggered) return cbOnTrapTriggered;
    return nullptr;
}

void TfrmTrap::BrowseScript(TComboBox* box) {
    BrowseForResRef(this, box, kScriptType, CExoString(""),
                    [this](plat::rtl::TStrings& names) { RefreshAllScriptLists(names); });
}

void TfrmTrap::EditScriptInBox(TComboBox* box) {
    EditScriptForCombo(this, TextOf(box), box, [this](plat::rtl::TStrings& names) { RefreshAllScriptLists(names); },
                       true, false);
}

void TfrmTrap::bBrowseEventClick(TObject* sender) {
    TComboBox* box = BoxOf(sender);
    if (!box) return;
    BrowseScript(box);
    FilterComboResRefText(box);
    // Sent whenever the browser returns, even if the name is unchanged, so a listener must not
    // take the call as proof of a new name.
    ScriptChanged(box);
}

void TfrmTrap::bEditEventClick(TObject* sender) {
    TComboBox* box = BoxOf(sender);
    if (!box) return;
    // Virtual, as is BrowseScript, so a subclass can replace the editor and still get the
    // filtering and notice that follow.
    EditScriptInBox(box);
    FilterComboResRefText(box);
    ScriptChanged(box);
}
