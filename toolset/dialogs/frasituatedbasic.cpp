/*
 * Edits the general fields of situated objects: name, tag, hit points, saves and the plot flag,
 * with hardness carried along in hidden controls. One object goes through LoadFromObject and
 * SaveToObject; several are gathered by AddObject, shown by ShowCommonValues and changed by
 * ApplyToObjects, which writes only fields that were edited. A blank number box stands for
 * differing values, so the handlers and the apply step take care not to turn it into a number.
 * FillGuard sets filling_ while code fills the controls, which keeps the change handlers from
 * marking those values as edits.
 */
#include "dialogs/frasituatedbasic.h"

#include "dialogs/situatedframes_internal.h"
#include "objects/situated.h"
#include "services/locedit.h"
#include "services/localize.h"
#include "services/numberentry.h"
#include "services/resrefrules.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

// The tags from 1 to 11 set in the constructor match the row indices here, so rows and tags must
// be changed together.
const LocalizationEntry kBasicTable[] = {
    {-1, -1, -1}, {154, -1, -1}, {7304, -1, -1}, {7123, -1, -1}, {-1, 7124, 7134}, {7515, -1, -1},
    {2296, -1, -1}, {7521, -1, -1}, {520, -1, -1}, {519, -1, -1}, {745, -1, -1}, {7520, -1, -1},
};

constexpr int16_t kMinHP = 1, kMaxHP = 10000;
// The upper limit also serves the hardness and stays below 255, so these values fit the uint8_t
// fields they are cast to.
constexpr int16_t kMinSave = 0, kMaxSave = 250;

// Raises the flag for a scope and puts back the earlier value, not simply false. A guard inside
// another therefore leaves the flag set until the outer one ends.
struct FillGuard {
    bool& flag;
    bool saved;
    explicit FillGuard(bool& f) : flag(f), saved(f) { flag = true; }
    ~FillGuard() { flag = saved; }
};

// Every object has the same value of the field.
template <class Get> bool AllEqual(const std::vector<TKRSituated*>& objects, Get get) {
    for (size_t i = 1; i < objects.size(); ++i)
        if (!(get(objects[i]) == get(objects[0]))) return false;
    // False for no objects, which is what allows the callers to use o[0] after a true result.
    return !objects.empty();
}

}  // namespace

// Builds the controls, sets the number limits and ties the name edit to its binding. The number
// boxes share one set of handlers, and those that can be seen also get an exit handler that
// enforces their range.
TfraSituatedBasic::TfraSituatedBasic(plat::rtl::TComponent* owner)
    : TFrame(owner), nameBinding_(std::make_unique<TKRTLocEdit>()) {
    SetName("fraSituatedBasic");
    SetTag(-1);
    auto label = [this](const char* name, int tag) {
        TLabel* l = New<TLabel>(this, this, name);
        l->SetTag(tag);
        return l;
    };
    auto number = [this](const char* edit, const char* upDown, TEdit*& e, TUpDown*& ud) {
        e = New<TEdit>(this, this, edit);
        e->SetTag(-1);
        e->SetText(u"0");
        ud = New<TUpDown>(this, this, upDown);
        ud->SetTag(-1);
        // Ties the arrows to the edit: the load methods set the position to show a number, and the
        // save methods read the position back instead of parsing the text.
        ud->SetAssociate(e);
        e->OnChange = [this](TObject* s) { eEditChange(s); };
        e->OnEnter = [this](TObject* s) { eEnter(s); };
        e->OnKeyDown = [](TObject* s, uint16_t& key, TShiftState shift) { EditEnterKeyDown(s, key, shift); };
    };
    lLocName = label("lLocName", 1);
    eName = New<TEdit>(this, this, "eName");
    eName->SetTag(-1);
    bName = New<TButton>(this, this, "bName");
    bName->SetTag(2);
    bName->SetWidth(25);
    lTag = label("lTag", 3);
    eTag = New<TEdit>(this, this, "eTag");
    eTag->SetTag(4);
    eTag->SetMaxLength(kMaxTagLength);
    eTag->OnChange = [this](TObject* s) { eTagChange(s); };
    lAppearanceType = label("lAppearanceType", 5);
    cbAppearanceType = New<TComboBox>(this, this, "cbAppearanceType");
    cbAppearanceType->SetTag(-1);
    cbAppearanceType->SetStyle(csDropDownList);
    cbAppearanceType->SetSorted(true);
    lHP = label("lHP", 6);
    number("eHP", "udHP", eHP, udHP);
    eHP->OnExit = [this](TObject* s) { eHPExit(s); };
    lHardness = label("lHardness", 7);
    number("eHardness", "udHardness", eHardness, udHardness);
    lFort = label("lFort", 8);
    number("eFort", "udFort", eFort, udFort);
    lRef = label("lRef", 9);
    number("eRef", "udRef", eRef, udRef);
    lWill = label("lWill", 10);
    number("eWill", "udWill", eWill, udWill);
    for (TEdit* save : {eFort, eRef, eWill}) save->OnExit = [this](TObject* s) { eSaveExit(s); };
    // The hardness is edited on the dialog's own basic page, never here.
    for (TControl* hidden : std::initializer_list<TControl*>{lHardness, eHardness, udHardness}) hidden->SetVisible(false);
    xbPlot = New<TCheckBox>(this, this, "xbPlot");
    xbPlot->SetTag(11);
    xbPlot->OnClick = [this](TObject* s) { xbPlotClick(s); };

    udHP->SetMin(kMinHP);
    udHP->SetMax(kMaxHP);
    for (TUpDown* ud : {udHardness, udFort, udRef, udWill}) ud->SetMax(kMaxSave);

    nameBinding_->BindEdit(eName);
    nameBinding_->SetLanguageButton(bName);
    // Both callbacks of the binding set the same mark, so a name changed by either route is
    // written by ApplyToObjects.
    nameBinding_->SavedOnChange = [this](TObject*) {
        if (!filling_) marks_.name = true;
    };
    nameBinding_->OnEdited = [this](TObject*) {
        if (!filling_) marks_.name = true;
    };
    Localize();
}

// The binding goes first, while the name edit and button it is bound to still exist.
TfraSituatedBasic::~TfraSituatedBasic() { nameBinding_.reset(); }

void TfraSituatedBasic::Localize() { LocalizeControls(this, kBasicTable); }

void TfraSituatedBasic::Initialize() {
    Clear();
    udHP->SetMin(kMinHP);
    udHP->SetMax(kMaxHP);
    for (TUpDown* ud : {udHardness, udFort, udRef, udWill}) {
        ud->SetMin(kMinSave);
        ud->SetMax(kMaxSave);
    }
}

// Leaves the number boxes blank, not 0. ShowCommonValues relies on this for values that differ.
// The plot box is not touched.
void TfraSituatedBasic::Clear() {
    FillGuard guard(filling_);
    nameBinding_->SetLocString(CExoLocString());
    eTag->SetText(u"");
    for (TEdit* e : {eHP, eHardness, eFort, eRef, eWill}) e->SetText(u"");
}

// Sets the numbers only; name, tag and plot flag stay as they are. Because of the guard, the
// defaults do not count as edits.
void TfraSituatedBasic::ResetToDefaults() {
    FillGuard guard(filling_);
    udHP->SetPosition(10);
    udHardness->SetPosition(5);
    udFort->SetPosition(5);
    udRef->SetPosition(0);
    udWill->SetPosition(0);
}

void TfraSituatedBasic::ClearModified() {
    marks_ = Marks{};
    for (TEdit* e : {eName, eTag, eHP, eHardness, eFort, eRef, eWill}) e->SetModified(false);
}

// The name is followed through its mark and not through eName's own flag, since it can also change
// by way of the binding.
bool TfraSituatedBasic::IsModified() const {
    if (marks_.plot || marks_.other || marks_.name) return true;
    for (const TEdit* e : {eTag, eHP, eHardness, eFort, eRef, eWill})
        if (e->Modified()) return true;
    return false;
}

// The inner block ends the guard before the flags are reset. ClearModified has to be last, so that
// nothing raised by the filling remains.
void TfraSituatedBasic::LoadFromObject(TKRSituated* object) {
    Clear();
    if (!object) return;
    {
        FillGuard guard(filling_);
        xbPlot->SetAllowGrayed(false);
        nameBinding_->SetLocString(object->LocName);
        eTag->SetText(Wide(object->Tag));
        udHardness->SetPosition(object->Hardness);
        udHP->SetPosition(object->HP);
        udFort->SetPosition(object->Fort);
        udRef->SetPosition(object->Ref);
        udWill->SetPosition(object->Will);
        xbPlot->SetChecked(object->Plot != 0);
    }
    ClearModified();
}

// Writes every field, changed or not. A grayed plot box is stored as 0, which is why
// LoadFromObject turns graying off.
void TfraSituatedBasic::SaveToObject(TKRSituated* object) {
    if (!object) return;
    object->Plot = xbPlot->State() == cbChecked ? 1 : 0;
    object->LocName = nameBinding_->LocString;
    object->Tag = TextOf(eTag);
    object->Hardness = static_cast<uint8_t>(udHardness->Position());
    object->HP = udHP->Position();
    object->Fort = static_cast<uint8_t>(udFort->Position());
    object->Ref = static_cast<uint8_t>(udRef->Position());
    object->Will = static_cast<uint8_t>(udWill->Position());
}

void TfraSituatedBasic::AddObject(TKRSituated* object) {
    if (!object) return;
    objects_.push_back(object);
    ShowCommonValues();
}

// Runs after each added object, so the controls always reflect the whole group. With HP 10 and 20
// the box stays blank; with 10 and 10 it shows 10.
void TfraSituatedBasic::ShowCommonValues() {
    Clear();
    {
        FillGuard guard(filling_);
        const auto& o = objects_;
        if (AllEqual(o, [](TKRSituated* s) { return s->LocName; })) nameBinding_->SetLocString(o[0]->LocName);
        if (AllEqual(o, [](TKRSituated* s) { return s->Tag; })) eTag->SetText(Wide(o[0]->Tag));
        if (AllEqual(o, [](TKRSituated* s) { return s->Hardness; })) udHardness->SetPosition(o[0]->Hardness);
        if (AllEqual(o, [](TKRSituated* s) { return s->HP; })) udHP->SetPosition(o[0]->HP);
        if (AllEqual(o, [](TKRSituated* s) { return s->Fort; })) udFort->SetPosition(o[0]->Fort);
        if (AllEqual(o, [](TKRSituated* s) { return s->Ref; })) udRef->SetPosition(o[0]->Ref);
        if (AllEqual(o, [](TKRSituated* s) { return s->Will; })) udWill->SetPosition(o[0]->Will);
        xbPlot->SetAllowGrayed(true);
        if (AllEqual(o, [](TKRSituated* s) { return s->Plot != 0; }))
            xbPlot->SetChecked(o[0]->Plot != 0);
        else
            xbPlot->SetState(cbGrayed);
    }
    ClearModified();
}

// Blank text is not a number to store: the up-down control may still hold an old position, and
// without this test that would be written to all the objects.
bool TfraSituatedBasic::NumberChanged(const TEdit* edit) const { return edit->Modified() && !edit->Text().empty(); }

// If two objects have HP 10 and 20 and the designer enters 15, both get 15, while a differing
// hardness or tag stays with its object. A plot box clicked back to gray changes nothing.
void TfraSituatedBasic::ApplyToObjects() {
    if (!IsModified()) return;
    for (TKRSituated* object : objects_) {
        if (marks_.plot && xbPlot->State() != cbGrayed) object->Plot = xbPlot->State() == cbChecked ? 1 : 0;
        if (marks_.name) object->LocName = nameBinding_->LocString;
        if (eTag->Modified()) object->Tag = TextOf(eTag);
        if (NumberChanged(eHardness)) object->Hardness = static_cast<uint8_t>(udHardness->Position());
        if (NumberChanged(eHP)) object->HP = udHP->Position();
        if (NumberChanged(eFort)) object->Fort = static_cast<uint8_t>(udFort->Position());
        if (NumberChanged(eRef)) object->Ref = static_cast<uint8_t>(udRef->Position());
        if (NumberChanged(eWill)) object->Will = static_cast<uint8_t>(udWill->Position());
    }
}

void TfraSituatedBasic::SetAppearanceEnabled(bool enabled) {
    lAppearanceType->SetEnabled(enabled);
    cbAppearanceType->SetEnabled(enabled);
}

// The flag is set by hand so that a change made with the arrows counts like typing. The cast skips
// senders that are not edits.
void TfraSituatedBasic::MarkNumberEdit(TObject* sender) {
    if (auto* edit = dynamic_cast<TEdit*>(sender); edit && !filling_) edit->SetModified(true);
}

// The text is filtered before it is marked, and the filter runs during filling as well.
void TfraSituatedBasic::eEditChange(TObject* sender) {
    FilterEditIntegerText(sender);
    MarkNumberEdit(sender);
}

void TfraSituatedBasic::eEnter(TObject* sender) { GetMaskEditInteger(sender); }

// A blank box that the designer did not type in stays blank: it stands for values that
// differ between the objects, and leaving it must not write one.
void TfraSituatedBasic::ClampNumber(TObject* sender, int32_t min, int32_t max) {
    auto* edit = dynamic_cast<TEdit*>(sender);
    // A box the designer emptied is Modified and goes on to the clamp; an untouched blank one
    // returns here.
    if (!edit || (edit->Text().empty() && !edit->Modified())) return;
    ClampEditInteger(sender, min, max);
}

// The limits are those of the up-down control, so typing cannot get round what the arrows allow.
void TfraSituatedBasic::eHPExit(TObject* sender) { ClampNumber(sender, kMinHP, kMaxHP); }

void TfraSituatedBasic::eSaveExit(TObject* sender) { ClampNumber(sender, kMinSave, kMaxSave); }

void TfraSituatedBasic::eTagChange(TObject* sender) {
    FilterEditTagText(sender);
    if (!filling_) eTag->SetModified(true);
}

// Loading sets the box from code, which can raise this event too, hence the test of filling_.
void TfraSituatedBasic::xbPlotClick(TObject*) {
    if (!filling_) marks_.plot = true;
}
