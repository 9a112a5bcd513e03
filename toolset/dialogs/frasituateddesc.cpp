/*
 * Fills and reads two frames built around a memo: one for an object's localized description, one
 * for its plain comment. Text comes in through LoadFromObject for one object, or through
 * AddObject, which collects pointers and shows the text they share. It goes out through
 * SaveToObject, which writes unconditionally, or ApplyToObjects, which writes to the collected
 * objects once changed_ is set. Both frames raise filling_ while code sets the text, so that a
 * fill is not taken for typing. Add the objects before editing starts, because each AddObject
 * refills the memo and drops changed_.
 */
#include "dialogs/frasituateddesc.h"

#include "dialogs/situatedframes_internal.h"
#include "objects/situated.h"
#include "services/locedit.h"
#include "services/localize.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

// Entries line up with the tags set in the constructor: index 1 for lDescription, index 2 for
// bDescription. Controls tagged -1 have no entry.
const LocalizationEntry kDescTable[] = {{-1, -1, -1}, {7268, -1, -1}, {7304, 7118, 7117}};

// The memo's text as typed, or as it was set.
CExoString MemoText(const TMemo* memo) { return Narrow(memo->Text()); }

// An empty list counts as not equal, so a caller may read objects[0] after a true result. A single
// object gives true without any comparison.
template <class Get> bool AllEqual(const std::vector<TKRSituated*>& objects, Get get) {
    for (size_t i = 1; i < objects.size(); ++i)
        if (!(get(objects[i]) == get(objects[0]))) return false;
    return !objects.empty();
}

}  // namespace

TfraSituatedDesc::TfraSituatedDesc(plat::rtl::TComponent* owner)
    : TFrame(owner), binding_(std::make_unique<TKRTLocEdit>()) {
    SetName("fraSituatedDesc");
    SetTag(-1);
    lDescription = New<TLabel>(this, this, "lDescription");
    lDescription->SetTag(1);
    lDescription->SetAlign(alTop);
    pBottomButton = New<TPanel>(this, this, "pBottomButton");
    pBottomButton->SetTag(-1);
    pBottomButton->SetCaption(u"");
    pBottomButton->SetAlign(alBottom);
    pBottomButton->SetHeight(33);
    pBottomButton->SetBevelOuter(bvNone);
    bDescription = New<TButton>(this, pBottomButton, "bDescription");
    bDescription->SetTag(2);
    bDescription->SetBounds(4, 4, 25, 25);
    mDescription = New<TMemo>(this, this, "mDescription");
    mDescription->SetTag(-1);
    mDescription->SetAlign(alClient);
    mDescription->SetWantReturns(true);
    mDescription->OnChange = [this](TObject* s) { mDescriptionChange(s); };
    binding_->BindMemo(mDescription);
    binding_->SetLanguageButton(bDescription);
    // Edits reported by the binding take the same path as typing in the memo, so changed_ is
    // raised in one place.
    binding_->OnEdited = [this](TObject* s) { mDescriptionChange(s); };
    Localize();
}

// Drops the binding before the TFrame base is torn down, since it was handed the memo and the
// button.
TfraSituatedDesc::~TfraSituatedDesc() { binding_.reset(); }

void TfraSituatedDesc::Localize() { LocalizeControls(this, kDescTable); }

// Goes through the binding instead of blanking the memo, so that the string it holds is emptied
// too.
void TfraSituatedDesc::Clear() {
    filling_ = true;
    binding_->SetLocString(CExoLocString());
    filling_ = false;
}

void TfraSituatedDesc::LoadFromObject(TKRSituated* object) {
    Clear();
    if (object) {
        filling_ = true;
        binding_->SetLocString(object->Description);
        filling_ = false;
    }
    changed_ = false;
}

// Takes the binding's whole localized string, not the memo's visible text.
void TfraSituatedDesc::SaveToObject(TKRSituated* object) {
    if (object) object->Description = binding_->LocString;
}

void TfraSituatedDesc::AddObject(TKRSituated* object) {
    if (!object) return;
    objects_.push_back(object);
    ShowCommonValues();
}

void TfraSituatedDesc::ShowCommonValues() {
    Clear();
    // If one object says "A" and another "B", the memo stays empty from Clear and changed_ stays
    // false, so ApplyToObjects leaves both texts as they were.
    if (AllEqual(objects_, [](TKRSituated* s) { return s->Description; })) {
        filling_ = true;
        binding_->SetLocString(objects_[0]->Description);
        filling_ = false;
    }
    changed_ = false;
}

void TfraSituatedDesc::ApplyToObjects() {
    if (!changed_) return;
    for (TKRSituated* object : objects_) object->Description = binding_->LocString;
}

void TfraSituatedDesc::mDescriptionChange(TObject*) {
    if (!filling_) changed_ = true;
}

// Needs no binding: the comment is a plain string, and the memo itself holds the value between
// load and save.
TfraSituatedComments::TfraSituatedComments(plat::rtl::TComponent* owner) : TFrame(owner) {
    SetName("fraSituatedComments");
    SetTag(-1);
    mComments = New<TMemo>(this, this, "mComments");
    mComments->SetTag(-1);
    mComments->SetAlign(alClient);
    mComments->SetWantReturns(true);
    mComments->OnChange = [this](TObject*) {
        if (!filling_) changed_ = true;
    };
}

void TfraSituatedComments::Initialize() {
    Clear();
    changed_ = false;
}

void TfraSituatedComments::Clear() {
    filling_ = true;
    mComments->SetText(u"");
    filling_ = false;
}

void TfraSituatedComments::LoadFromObject(TKRSituated* object) {
    Clear();
    if (object) {
        filling_ = true;
        mComments->SetText(Wide(object->Comment));
        filling_ = false;
    }
    changed_ = false;
}

void TfraSituatedComments::SaveToObject(TKRSituated* object) {
    if (object) object->Comment = MemoText(mComments);
}

void TfraSituatedComments::AddObject(TKRSituated* object) {
    if (!object) return;
    objects_.push_back(object);
    ShowCommonValues();
}

void TfraSituatedComments::ShowCommonValues() {
    Clear();
    if (AllEqual(objects_, [](TKRSituated* s) { return s->Comment; })) {
        filling_ = true;
        mComments->SetText(Wide(objects_[0]->Comment));
        filling_ = false;
    }
    changed_ = false;
}

// An edited memo that ends up empty also counts as changed and empties the comment of each
// collected object. changed_ stays set afterwards, so a second call writes again.
void TfraSituatedComments::ApplyToObjects() {
    if (!changed_) return;
    const CExoString text = MemoText(mComments);
    for (TKRSituated* object : objects_) object->Comment = text;
}
