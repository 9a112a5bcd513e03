/*
 * Shows and edits the lock settings of one object or several, and keeps the controls consistent
 * with each other. LoadFromObject and ShowCommonValues fill the controls under filling_, clear the
 * Modified flags of the edits and finish with UpdateLockControls, which works out what is enabled.
 * A click or a typed change runs UpdateLockControls again. Changes are tracked per control: a grey
 * box means "leave as is", and an edit counts once its Modified flag is set. ApplyToObjects reads
 * those states, so every fill has to end with MarkUnchanged.
 */
#include "dialogs/frasituatedlock.h"

#include "dialogs/situatedframes_internal.h"
#include "objects/situated.h"
#include "services/localize.h"
#include "services/numberentry.h"
#include "services/resrefrules.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

// The index matches the tags given in the constructor: 1 to 4 for the check boxes, 5 and 6 for the
// DC labels, 7 for the key label.
const LocalizationEntry kLockTable[] = {
    {-1, -1, -1}, {7556, -1, -1}, {7557, -1, -1}, {7558, -1, -1}, {7559, -1, -1},
    {7576, -1, -1}, {7577, -1, -1}, {7441, -1, -1},
};

bool IsChecked(const TCheckBox* box) { return box->State() == cbChecked; }

template <class Get> bool AllEqual(const std::vector<TKRSituated*>& objects, Get get) {
    for (size_t i = 1; i < objects.size(); ++i)
        if (!(get(objects[i]) == get(objects[0]))) return false;
    // False for an empty list, so objects[0] may be read whenever the result is true.
    return !objects.empty();
}

// If two objects have Locked 1 and 0, the box is grey and both keep their value; once the designer
// ticks it, both get 1.
void WriteBox(const TCheckBox* box, uint8_t& field) {
    if (box->State() != cbGrayed) field = IsChecked(box) ? 1 : 0;
}

}  // namespace

TfraSituatedLock::TfraSituatedLock(plat::rtl::TComponent* owner) : TFrame(owner) {
    SetName("fraSituatedLock");
    SetTag(-1);
    auto box = [this](const char* name, int tag) {
        TCheckBox* b = New<TCheckBox>(this, this, name);
        b->SetTag(tag);
        b->OnClick = [this](TObject* s) { xbClick(s); };
        return b;
    };
    // Builds one DC group and hands the created controls back through the reference parameters,
    // which are the frame's own members. The three handlers are shared by both groups and tell the
    // boxes apart by sender.
    auto dc = [this](const char* label, int tag, const char* edit, const char* upDown, TLabel*& l, TEdit*& e,
                     TUpDown*& ud) {
        l = New<TLabel>(this, this, label);
        l->SetTag(tag);
        NewDCBox(this, edit, upDown, e, ud);
        e->OnChange = [this](TObject* s) { eChange(s); };
        e->OnEnter = [this](TObject* s) { eEnter(s); };
        e->OnExit = [this](TObject* s) { eExit(s); };
    };
    xbLocked = box("xbLocked", 1);
    xbLockable = box("xbLockable", 2);
    xbAutoRemoveKey = box("xbAutoRemoveKey", 3);
    xbKeyRequired = box("xbKeyRequired", 4);
    dc("lOpenLockDC", 5, "eOpenLockDC", "udOpenLockDC", lOpenLockDC, eOpenLockDC, udOpenLockDC);
    dc("lCloseLockDC", 6, "eCloseLockDC", "udCloseLockDC", lCloseLockDC, eCloseLockDC, udCloseLockDC);
    lKeyName = New<TLabel>(this, this, "lKeyName");
    lKeyName->SetTag(7);
    eKeyName = New<TEdit>(this, this, "eKeyName");
    eKeyName->SetTag(-1);
    eKeyName->SetMaxLength(kMaxTagLength);
    eKeyName->OnChange = [this](TObject* s) { eChange(s); };
    Localize();
    // Has to come last, since it touches every control created above.
    UpdateLockControls();
}

void TfraSituatedLock::Localize() { LocalizeControls(this, kLockTable); }

void TfraSituatedLock::Initialize() {
    Clear();
    udOpenLockDC->SetMin(0);
    udOpenLockDC->SetMax(kMaxDC);
    udCloseLockDC->SetMin(0);
    udCloseLockDC->SetMax(kMaxDC);
}

// A box accepts grey only while it stands for differing values; the two definite states switch
// that off again. Any state other than 1 or 2 unticks the box.
void TfraSituatedLock::SetCheckState(TCheckBox* box, int state) {
    if (!box) return;
    box->SetAllowGrayed(state == 2);
    box->SetState(state == 2 ? cbGrayed : state == 1 ? cbChecked : cbUnchecked);
}

void TfraSituatedLock::Clear() {
    filling_ = true;
    for (TCheckBox* b : {xbLocked, xbLockable, xbAutoRemoveKey, xbKeyRequired}) SetCheckState(b, 0);
    udOpenLockDC->SetPosition(0);
    udCloseLockDC->SetPosition(0);
    // The text is set along with the up-down position, so the box reads 0 whatever was typed
    // before.
    eOpenLockDC->SetText(u"0");
    eCloseLockDC->SetText(u"0");
    eKeyName->SetText(u"");
    filling_ = false;
    UpdateLockControls();
}

// ApplyToObjects decides by these flags whether a number or the key tag is written, so they are
// reset after each fill.
void TfraSituatedLock::MarkUnchanged() {
    for (TEdit* e : {eOpenLockDC, eCloseLockDC, eKeyName}) e->SetModified(false);
}

void TfraSituatedLock::LoadFromObject(TKRSituated* object) {
    Clear();
    if (!object) return;
    filling_ = true;
    // The comparison yields 0 or 1, never 2, so loading a single object leaves no box grey.
    SetCheckState(xbLocked, object->Locked != 0);
    SetCheckState(xbLockable, object->Lockable != 0);
    SetCheckState(xbAutoRemoveKey, object->AutoRemoveKey != 0);
    SetCheckState(xbKeyRequired, object->KeyRequired != 0);
    udOpenLockDC->SetPosition(object->OpenLockDC);
    udCloseLockDC->SetPosition(object->CloseLockDC);
    eKeyName->SetText(Wide(object->KeyName));
    filling_ = false;
    MarkUnchanged();
    UpdateLockControls();
}

// Writes every field whether edited or not. A grey box would be stored as 0 here, so this goes
// with LoadFromObject, while ApplyToObjects serves several objects.
void TfraSituatedLock::SaveToObject(TKRSituated* object) {
    if (!object) return;
    object->Locked = IsChecked(xbLocked) ? 1 : 0;
    object->Lockable = IsChecked(xbLockable) ? 1 : 0;
    object->AutoRemoveKey = IsChecked(xbAutoRemoveKey) ? 1 : 0;
    object->KeyRequired = IsChecked(xbKeyRequired) ? 1 : 0;
    object->OpenLockDC = static_cast<uint8_t>(udOpenLockDC->Position());
    object->CloseLockDC = static_cast<uint8_t>(udCloseLockDC->Position());
    object->KeyName = TextOf(eKeyName);
}

void TfraSituatedLock::AddObject(TKRSituated* object) {
    if (!object) return;
    objects_.push_back(object);
    ShowCommonValues();
}

void TfraSituatedLock::ShowCommonValues() {
    Clear();
    if (objects_.empty()) return;
    filling_ = true;
    const auto& o = objects_;
    // Compares flags as zero or non-zero, so stored values 1 and 2 count as equal and tick the
    // box. Differing flags give state 2, grey.
    auto show = [&](TCheckBox* box, uint8_t TKRSituated::*field) {
        const bool equal = AllEqual(o, [field](TKRSituated* s) { return s->*field != 0; });
        SetCheckState(box, equal ? (o[0]->*field != 0 ? 1 : 0) : 2);
    };
    show(xbLocked, &TKRSituated::Locked);
    show(xbLockable, &TKRSituated::Lockable);
    show(xbAutoRemoveKey, &TKRSituated::AutoRemoveKey);
    show(xbKeyRequired, &TKRSituated::KeyRequired);
    // Differing DCs leave the 0 from Clear on display. It is not written back, because the edit is
    // not marked modified.
    if (AllEqual(o, [](TKRSituated* s) { return s->OpenLockDC; })) udOpenLockDC->SetPosition(o[0]->OpenLockDC);
    if (AllEqual(o, [](TKRSituated* s) { return s->CloseLockDC; })) udCloseLockDC->SetPosition(o[0]->CloseLockDC);
    if (AllEqual(o, [](TKRSituated* s) { return s->KeyName; })) eKeyName->SetText(Wide(o[0]->KeyName));
    filling_ = false;
    MarkUnchanged();
    UpdateLockControls();
}

// A box that is not grey is written on each call, clicked or not; the numbers and the key tag are
// written only after an edit.
void TfraSituatedLock::ApplyToObjects() {
    for (TKRSituated* object : objects_) {
        WriteBox(xbLocked, object->Locked);
        WriteBox(xbLockable, object->Lockable);
        WriteBox(xbAutoRemoveKey, object->AutoRemoveKey);
        WriteBox(xbKeyRequired, object->KeyRequired);
        if (eOpenLockDC->Modified()) object->OpenLockDC = static_cast<uint8_t>(udOpenLockDC->Position());
        if (eCloseLockDC->Modified()) object->CloseLockDC = static_cast<uint8_t>(udCloseLockDC->Position());
        if (eKeyName->Modified()) object->KeyName = TextOf(eKeyName);
    }
}

// Works from top to bottom, since later steps read what step 1 may have changed. With all four
// boxes ticked, xbLockable is unticked and disabled, the key name stays enabled because of
// xbLocked, and both DC groups are disabled because a key is required. A grey box counts as not
// ticked throughout.
void TfraSituatedLock::UpdateLockControls() {
    const bool autoRemove = IsChecked(xbAutoRemoveKey), keyRequired = IsChecked(xbKeyRequired);
    // 1. The only step that changes a value.
    const bool relockable = !(autoRemove && keyRequired);
    // A grey xbLockable is unticked here as well, so ApplyToObjects then writes 0 to each object.
    if (!relockable && xbLockable->State() != cbUnchecked) {
        // Keeps a click event raised by SetState from re-entering this method through xbClick. The
        // earlier value is restored, not plain false, so that a fill in progress stays one.
        const bool saved = filling_;
        filling_ = true;
        xbLockable->SetState(cbUnchecked);
        filling_ = saved;
    }
    xbLockable->SetEnabled(relockable);
    const bool lockedOrRelockable = IsChecked(xbLocked) || IsChecked(xbLockable);
    // 2.
    lKeyName->SetEnabled(lockedOrRelockable);
    eKeyName->SetEnabled(lockedOrRelockable);
    eKeyName->SetColor(lockedOrRelockable ? clWindow : clBtnFace);
    // 3.
    xbAutoRemoveKey->SetEnabled(eKeyName->Enabled() && !eKeyName->Text().empty());
    // 4.
    xbKeyRequired->SetEnabled(lockedOrRelockable);
    // 5.
    const bool openLock = lockedOrRelockable && !IsChecked(xbKeyRequired);
    for (TControl* c : std::initializer_list<TControl*>{lOpenLockDC, eOpenLockDC, udOpenLockDC}) c->SetEnabled(openLock);
    // 6.
    const bool closeLock = IsChecked(xbLockable) && !IsChecked(xbKeyRequired);
    for (TControl* c : std::initializer_list<TControl*>{lCloseLockDC, eCloseLockDC, udCloseLockDC}) c->SetEnabled(closeLock);
}

void TfraSituatedLock::xbClick(TObject*) {
    if (!filling_) UpdateLockControls();
}

// Serves the two DC boxes and the key name. The text filter also runs during a fill; marking and
// updating do not. The controls are updated on each edit because xbAutoRemoveKey depends on the
// key name being non-empty.
void TfraSituatedLock::eChange(TObject* sender) {
    auto* edit = dynamic_cast<TEdit*>(sender);
    if (!edit) return;
    FilterEditTagText(sender);
    if (filling_) return;
    edit->SetModified(true);
    UpdateLockControls();
}

// Each DC box remembers its own number on entering, so a text that is no number falls back
// to that box's value and never to one another box remembered.
void TfraSituatedLock::eEnter(TObject* sender) { GetMaskEditInteger(sender); }

// An empty box that was not edited stays empty; any other text is brought into 0 to kMaxDC. The
// key name has no exit handler, so it never gets here.
void TfraSituatedLock::eExit(TObject* sender) {
    auto* edit = dynamic_cast<TEdit*>(sender);
    if (!edit || (edit->Text().empty() && !edit->Modified())) return;
    ClampEditInteger(sender, 0, kMaxDC);
}
