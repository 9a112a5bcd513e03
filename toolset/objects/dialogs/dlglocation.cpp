/*
 * Edits one list of placed objects through eleven numeric fields, each an edit box paired with an
 * integer spin position, with a dial as a third view of the bearing. Loading compares the objects
 * and fills the boxes, and a flag per field records whether that field counts as set. Typing,
 * spinning and dragging keep box, spin and dial in step and raise the flag, while Loading stops
 * the bearing box from reacting to text written by code. Objects change only in Apply, which reads
 * the flagged boxes first and then writes to the whole list.
 */
#include "objects/dialogs/dlglocation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/placedbase.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/graphics.h"
#include "services/localize.h"
#include "services/numberentry.h"
#include "veymath/quaternion.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// Captions by Tag: the form 1, OK 2, Cancel 3, the groups and labels, Apply.
const LocalizationEntry kLocationTable[] = {
    {-1, -1, -1},   {83298, -1, -1}, {5197, -1, -1},  {67, -1, -1},    {83299, -1, -1},
    {10681, -1, -1}, {10682, -1, -1}, {10683, -1, -1}, {83300, -1, -1}, {83301, -1, -1},
    {7088, -1, -1},
};

// The bearing of a placed object in 0 to 360; an item's is read with its lying on the ground
// taken off.
float BearingOf(TKRBase& object) {
    // An item's heading depends on its BaseItem, because its orientation also holds the rotation
    // that lays it on the ground; Apply puts that rotation back. A negative heading gains one
    // turn, so -90 is shown as 270.
    TKRItemInstance* item = object.AsItem();
    float heading = item != nullptr ? GroundHeading(object.Orientation, static_cast<int32_t>(item->BaseItem))
                                    : QuaternionYawDegrees(object.Orientation);
    if (heading < 0.0f) heading += 360.0f;
    return heading;
}

// Spin positions are 16-bit integers, so a scaled value is rounded and then held to -32768 to
// 32767 instead of wrapping round. With two decimals the largest position stands for 327.67, with
// one decimal for 3276.7.
int16_t ToSpin(double value) {
    const int32_t rounded = RoundHalfUp(value);
    return static_cast<int16_t>(std::clamp<int32_t>(rounded, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

// Both name tables are indexed by Field, and kTransformCaptions by Field less kScale, so a change
// to the order of that enum has to be made in all three.
constexpr const char* kBoxNames[] = {"ePositionX", "ePositionY", "ePositionZ", "eBearing", "eScale", "eRotationX",
                                     "eRotationY", "eRotationZ", "eTranslationX", "eTranslationY", "eTranslationZ"};
constexpr const char* kSpinNames[] = {"udPositionX", "udPositionY", "udPositionZ", "udBearing", "udScale",
                                      "udRotationX", "udRotationY", "udRotationZ", "udTranslationX",
                                      "udTranslationY", "udTranslationZ"};
constexpr const char16_t* kTransformCaptions[] = {u"Scale", u"X Rotation", u"Y Rotation", u"Z Rotation",
                                                  u"X Translation", u"Y Translation", u"Z Translation"};

}  // namespace

// ---- The dial.

TBearingPanel::TBearingPanel(plat::rtl::TComponent* owner) : TCustomControl(owner) {
    // Only the left button starts a drag. Focus moves before the bearing is set, so any exit
    // handler that the move fires on a box runs first and the dial's value is written last.
    OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
        if (button != mbLeft) return;
        if (!Focused() && CanFocus()) SetFocus();
        Tracking = true;
        SetFromPoint(x, y);
    };
    OnMouseMove = [this](TObject*, TShiftState, int x, int y) {
        if (Tracking) SetFromPoint(x, y);
    };
    OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int, int) {
        if (button == mbLeft) Tracking = false;
    };
}

TPoint TBearingPanel::Centre(int width, int height) { return TPoint{width / 2 + 1, height / 2 + 1}; }

// Bearing 0 points up and grows counter-clockwise, hence the added 90 degrees and the subtracted
// sine, as y runs downwards. On an 80 by 80 area the centre is (41, 41) and the radius 40: bearing
// 0 ends at (41, 1) and bearing 90 at (1, 41).
TPoint TBearingPanel::LineEnd(int width, int height, double bearing) {
    const TPoint centre = Centre(width, height);
    const int radius = std::min(width / 2, height / 2);
    const double a = (bearing + 90.0) * M_PI / 180.0;
    return TPoint{centre.X + static_cast<int>(std::cos(a) * radius), centre.Y - static_cast<int>(std::sin(a) * radius)};
}

// The inverse of LineEnd, with results above 0 and up to 360. The arctangent covers only half a
// turn, so the signs of dx and dy choose the offset: right and up by 10 each gives 45 + 270 = 315,
// left and up by 10 gives -45 + 90 = 45. Straight up gives 90 + 270 = 360, not 0.
bool TBearingPanel::BearingAt(int width, int height, int x, int y, double& bearing) {
    const TPoint centre = Centre(width, height);
    const double dx = static_cast<double>(x - centre.X), dy = static_cast<double>(centre.Y - y);
    if (dx == 0.0 && dy == 0.0) return false;
    // The angle of dy / dx, with the vertical axis taken as its limit instead of a division.
    const double f = dx == 0.0 ? (dy > 0.0 ? 90.0 : -90.0) : std::atan(dy / dx) * 180.0 / M_PI;
    if (dx >= 0.0 && dy >= 0.0) bearing = f + 270.0;
    else if ((dx <= 0.0 && dy >= 0.0) || (dx < 0.0 && dy <= 0.0)) bearing = f + 90.0;
    else bearing = f + 270.0;
    return true;
}

// A click on the exact centre has no direction and leaves the bearing, the picture and the
// callback alone. Otherwise the bearing is stored before the callback runs, so a handler that
// reads the dial sees the new value.
void TBearingPanel::SetFromPoint(int x, int y) {
    double bearing = 0.0;
    if (!BearingAt(ClientWidth(), ClientHeight(), x, y, bearing)) return;
    Bearing = bearing;
    Invalidate();
    if (OnBearingChange) OnBearingChange(Bearing);
}

// The dial is drawn on a bitmap and copied over in one step, so the cleared background never shows
// on screen without its line. An area with no width or height is left before a bitmap is made for
// it.
void TBearingPanel::Paint() {
    const int width = ClientWidth(), height = ClientHeight();
    if (width <= 0 || height <= 0) return;
    TBitmap picture;
    picture.SetSize(width, height);
    TCanvas& canvas = picture.Canvas();
    const TRect clip = Rect(0, 0, width, height);
    canvas.Brush().Color = BackgroundColor;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(clip);
    canvas.Pen().Color = LineColor;
    canvas.Pen().Width = 1;
    canvas.Pen().Style = psSolid;
    const TPoint centre = Centre(width, height), end = LineEnd(width, height, Bearing);
    canvas.MoveTo(centre.X, centre.Y);
    canvas.LineTo(end.X, end.Y);
    Canvas().CopyRect(clip, canvas, clip);
}

// ---- The dialog.

TdlgLocation::TdlgLocation(plat::rtl::TComponent* owner, std::function<void(int32_t)> changed, float maxY,
                           float maxX, const std::vector<TKRBase*>* objects)
    : TForm(owner), Objects(objects), Changed(std::move(changed)), MaxX(maxX), MaxY(maxY) {
    // The steps below depend on their order: the dial needs the panel made by BuildControls, the
    // spin buttons need their ranges before they get positions, and LoadFromList uses both the
    // dial and the spins.
    Flags.fill(false);
    Offered = false;
    BuildControls();
    LocalizeControls(this, kLocationTable);
    Dial = New<TBearingPanel>(this, pOrientationAngle, "BearingPanel");
    Dial->SetAlign(alClient);
    Dial->OnBearingChange = [this](double bearing) { SetBearingFromDial(bearing); };
    struct SpinRange {
        double min, max, step;
    };
    // Ranges of the spin buttons in field units, in the order of Field. They are not the typed
    // ranges of TypedRange: the arrows stop at a scale of 20, while a typed scale may go up to
    // 100.
    const SpinRange ranges[kFieldCount] = {
        {0.0, MaxX, 1.0},     {0.0, MaxY, 1.0},     {-10.0, 100.0, 1.0}, {-359.8f, 360.0, 1.0},
        {0.01f, 20.0, 0.1f},  {-359.8f, 360.0, 1.0}, {-359.8f, 360.0, 1.0}, {-359.8f, 360.0, 1.0},
        {-50.0, 50.0, 1.0},   {-50.0, 50.0, 1.0},   {-10.0, 100.0, 1.0},
    };
    for (int field = 0; field < kFieldCount; ++field) {
        const double scale = Scale(field);
        // Limits and step are turned into spin units by the field's scale. The scale field's step
        // of 0.1 becomes 10 hundredths and its minimum of 0.01 becomes 1; the step is held to at
        // least 1, so the arrows still move if it rounds to nothing.
        Spins[field]->SetMin(ToSpin(static_cast<float>(ranges[field].min) * scale));
        Spins[field]->SetMax(ToSpin(static_cast<float>(ranges[field].max) * scale));
        Spins[field]->SetIncrement(std::max(1, static_cast<int>(ToSpin(static_cast<float>(ranges[field].step) * scale))));
    }
    // A bearing is circular, so the arrows carry on at the other end instead of stopping.
    Spins[kBearing]->SetWrap(true);
    LoadFromList();
}

bool TdlgLocation::OffersVisualTransform(TKRBase* object) {
    if (object == nullptr) return false;
    if (object->AsCreature() != nullptr || object->AsDoor() != nullptr || object->AsItem() != nullptr) return true;
    TKRPlaceableInstance* placeable = object->AsPlaceable();
    return placeable != nullptr && placeable->Static == 0;
}

// Limits that FieldExit applies to typed numbers. Bearings and rotations may be negative, so a
// typed -90 stays -90 here, although the same heading loaded from an object reads 270.
void TdlgLocation::TypedRange(int field, float& min, float& max) const {
    switch (field) {
        case kPositionX: min = 0.0f, max = MaxX; break;
        case kPositionY: min = 0.0f, max = MaxY; break;
        case kPositionZ: case kTranslationZ: min = -10.0f, max = MaxZ; break;
        case kScale: min = 0.0f, max = 100.0f; break;
        case kTranslationX: min = -MaxX, max = MaxX; break;
        case kTranslationY: min = -MaxY, max = MaxY; break;
        default: min = -359.9f, max = 360.0f; break;  // bearing and rotations
    }
}

void TdlgLocation::BuildControls() {
    SetName("dlgLocation");
    SetTag(1);
    SetCaption(u"Adjust Position/Orientation");
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(360);
    auto label = [this](TWinControl* parent, const char* name, const UString& caption, int tag, int x, int y) {
        TLabel* made = New<TLabel>(this, parent, name);
        made->SetCaption(caption);
        made->SetTag(tag);
        made->SetBounds(x, y + 3, 90, 17);
        return made;
    };
    // Builds the box and spin pair of one field and stores both under its index. The handlers
    // capture the index by value, because the local variables are gone when they run; only
    // entering and key presses go by sender.
    auto box = [this](TWinControl* parent, int field, int x, int y) {
        TEdit* edit = New<TEdit>(this, parent, kBoxNames[field]);
        edit->SetBounds(x, y, 64, 21);
        edit->SetTag(-1);
        TUpDown* spin = New<TUpDown>(this, parent, kSpinNames[field]);
        spin->SetBounds(x + 64, y, 16, 21);
        spin->SetTag(-1);
        Boxes[field] = edit;
        Spins[field] = spin;
        edit->OnEnter = [this](TObject* s) { OnEditUpDownEnter(s); };
        edit->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { OnEditUpDownKeyDown(s, key, shift); };
        edit->OnExit = [this, field](TObject*) { FieldExit(field); };
        spin->OnClick = [this, field](TObject*, TUDBtnType) { SpinClick(field); };
    };
    gbPosition = New<TGroupBox>(this, this, "gbPosition");
    gbPosition->SetTag(4);
    gbPosition->SetBounds(8, 4, 168, 100);
    lPositionX = label(gbPosition, "lPositionX", u"X", 5, 10, 20);
    lPositionY = label(gbPosition, "lPositionY", u"Y", 6, 10, 46);
    lPositionZ = label(gbPosition, "lPositionZ", u"Z", 7, 10, 72);
    for (int field = kPositionX; field <= kPositionZ; ++field) box(gbPosition, field, 70, 18 + 26 * field);

    gbOrientation = New<TGroupBox>(this, this, "gbOrientation");
    gbOrientation->SetTag(8);
    gbOrientation->SetBounds(184, 4, 168, 140);
    lBearing = label(gbOrientation, "lBearing", u"Bearing", 9, 10, 20);
    box(gbOrientation, kBearing, 70, 18);
    eBearing->OnChange = [this](TObject* s) { eBearingChange(s); };
    pOrientationAngle = New<TPanel>(this, gbOrientation, "pOrientationAngle");
    pOrientationAngle->SetTag(-1);
    pOrientationAngle->SetCaption(u"");
    pOrientationAngle->SetBevelOuter(bvLowered);
    pOrientationAngle->SetBounds(44, 46, 86, 86);

    gbVisualTransforms = New<TGroupBox>(this, this, "gbVisualTransforms");
    gbVisualTransforms->SetTag(-1);
    gbVisualTransforms->SetCaption(u"Visual Transforms");
    gbVisualTransforms->SetBounds(8, 150, 344, 144);
    for (int field = kScale; field < kFieldCount; ++field) {
        // Scale stands alone in the top row, and the other six fill two columns of three below it.
        // X Translation has index 4, so it falls in column 1, row 1, at x 180 and y 48.
        const int index = field - kScale;
        const int column = index == 0 ? 0 : (index - 1) / 3, row = index == 0 ? 0 : (index - 1) % 3 + 1;
        const int x = 10 + 170 * column, y = 18 + 30 * row;
        TLabel* made = label(gbVisualTransforms, "", kTransformCaptions[index], -1, x, y);
        made->SetWidth(78);
        box(gbVisualTransforms, field, x + 78, y);
    }

    // The three buttons get no bounds here, because their height on the form depends on whether
    // the transform group is shown; LoadFromList places them.
    bOK = New<TButton>(this, this, "bOK");
    bOK->SetTag(2);
    bOK->SetDefault(true);
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    bApply = New<TButton>(this, this, "bApply");
    bApply->SetTag(10);
    bApply->OnClick = [this](TObject* s) { bApplyClick(s); };
    bCancel = New<TButton>(this, this, "bCancel");
    bCancel->SetTag(3);
    bCancel->SetCancel(true);
    bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };
}

float TdlgLocation::ValueOf(TKRBase* object, int field) {
    switch (field) {
        case kPositionX: return object->Position.x;
        case kPositionY: return object->Position.y;
        case kPositionZ: return object->Position.z;
        case kBearing: return BearingOf(*object);
        // The transform array keeps scale in its first three slots, and the one scale field reads
        // slot 0. The added 2 skips the other two, so rotations come from slots 3 to 5 and
        // translations from 6 to 8. Apply uses the same offset when it writes.
        default: return object->VisualTransform[field - kScale + (field > kScale ? 2 : 0)];
    }
}

// The value goes through the spin position first, so the box shows exactly the number the arrows
// start from: a bearing of 45.25 becomes position 453 and the text 45.3. Loading is saved and
// restored rather than cleared, because LoadFromList keeps it raised over the whole run of calls.
void TdlgLocation::ShowValue(int field, float value) {
    const int scale = Scale(field);
    Spins[field]->SetPosition(ToSpin(static_cast<double>(value) * scale));
    const bool wasLoading = Loading;
    Loading = true;
    Boxes[field]->SetText(
        plat::rtl::ToUString(FixedToString(Spins[field]->Position(), Decimals(field)).Text()));
    Loading = wasLoading;
}

void TdlgLocation::LoadFromList() {
    if (Objects == nullptr || Objects->empty()) return;
    // Fields start as set and lose the flag at the first object that differs from the front one.
    // With a single object all of them stay set, so Apply also writes values the designer did not
    // touch.
    Flags.fill(true);
    TKRBase* first = Objects->front();
    Offered = OffersVisualTransform(first);
    std::array<float, kFieldCount> shown{};
    for (int field = 0; field < kFieldCount; ++field) shown[field] = ValueOf(first, field);
    for (size_t i = 1; i < Objects->size(); ++i) {
        TKRBase* object = (*Objects)[i];
        if (object == nullptr) continue;
        if (!OffersVisualTransform(object)) Offered = false;
        // An object without a visual transform is compared on position and bearing only. It also
        // clears Offered, which hides the group and makes Apply leave the transforms of all the
        // objects alone.
        const int last = OffersVisualTransform(object) ? kFieldCount : kScale;
        for (int field = 0; field < last; ++field)
            if (ValueOf(object, field) != shown[field]) Flags[field] = false;
    }
    Loading = true;
    for (int field = 0; field < kFieldCount; ++field) {
        ShowValue(field, shown[field]);
        // Only the text is emptied where the objects differ. The spin and the dial keep the front
        // object's value, so the arrows and the line still have a place to start from.
        if (!Flags[field]) Boxes[field]->SetText(u"");
    }
    Dial->SetBearing(shown[kBearing]);
    Loading = false;
    gbVisualTransforms->SetVisible(Offered);
    // The design height is for 96 pixels per inch. Multiplying before dividing keeps the fraction:
    // 188 at 120 pixels per inch gives 235.
    SetClientHeight((Offered ? kHeightWithTransforms : kHeightWithoutTransforms) * PixelsPerInch() / 96);
    const int buttonsY = ClientHeight() - 32;
    bOK->SetBounds(112, buttonsY, 75, 25);
    bApply->SetBounds(194, buttonsY, 75, 25);
    bCancel->SetBounds(276, buttonsY, 75, 25);
}

// Text that is not a number falls back to the spin position, so only an empty box returns false.
// No range is applied here; FieldExit does that when the box is left.
bool TdlgLocation::BoxValue(int field, float& value) const {
    const std::string text = plat::rtl::ToAnsi(Boxes[field]->Text());
    if (text.empty()) return false;
    const float spin = static_cast<float>(Spins[field]->Position()) / static_cast<float>(Scale(field));
    value = ParseFloat(CExoString(text.c_str()), spin);
    // What the box shows is the value at its precision.
    value = static_cast<float>(RoundHalfUp(static_cast<double>(value) * Scale(field))) / static_cast<float>(Scale(field));
    return true;
}

// Keeps the number a box held on entry, for FieldExit to restore if the new text cannot be read. A
// box that was empty remembers 0.
void TdlgLocation::OnEditUpDownEnter(TObject* sender) {
    for (int field = 0; field < kFieldCount; ++field)
        if (Boxes[field] == sender) {
            float value = 0.0f;
            Remembered[field] = BoxValue(field, value) ? value : 0.0f;
        }
}

void TdlgLocation::OnEditUpDownKeyDown(TObject* sender, uint16_t& key, TShiftState shift) {
    EditEnterKeyDown(sender, key, shift);
}

// Settles a typed value when its box is left. An empty box returns early with its flag unchanged,
// and Apply later treats it as not set; leaving a filled box marks the field as set even if
// nothing was typed.
void TdlgLocation::FieldExit(int field) {
    const std::string text = plat::rtl::ToAnsi(Boxes[field]->Text());
    if (text.empty()) return;
    constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();
    float value = ParseFloat(CExoString(text.c_str()), kNotANumber);
    // NaN as the fallback tells unreadable text from a typed 0. It has to be replaced before the
    // clamp, which would pass it through because comparisons with NaN are false.
    if (std::isnan(value)) value = Remembered[field];
    float min = 0.0f, max = 0.0f;
    TypedRange(field, min, max);
    value = std::clamp(value, min, max);
    Spins[field]->SetPosition(ToSpin(static_cast<double>(value) * Scale(field)));
    const bool wasLoading = Loading;
    Loading = true;
    // The text comes from the clamped value and not from the spin, whose range can be narrower: a
    // typed scale of 50 stays 50.00 in the box, and Apply reads the box.
    Boxes[field]->SetText(plat::rtl::ToUString(FloatToFixedString(value, Decimals(field)).Text()));
    Loading = wasLoading;
    Flags[field] = true;
    if (field == kBearing) {
        Dial->SetBearing(value);
        Dial->Invalidate();
    }
}

// The spin has already moved, so its position is the source and the box and dial follow. This also
// fills a box left empty because the objects differed, and makes its field count as set.
void TdlgLocation::SpinClick(int field) {
    const bool wasLoading = Loading;
    Loading = true;
    Boxes[field]->SetText(plat::rtl::ToUString(FixedToString(Spins[field]->Position(), Decimals(field)).Text()));
    Loading = wasLoading;
    Flags[field] = true;
    if (field == kBearing) {
        Dial->SetBearing(static_cast<double>(Spins[field]->Position()) / 10.0);
        Dial->Invalidate();
    }
}

// Follows the bearing while it is being typed. The box itself is not rewritten or clamped here,
// which would disturb the typing; text that gives no number leaves spin, dial and flag as they
// were.
void TdlgLocation::eBearingChange(TObject*) {
    if (Loading) return;
    const std::string text = plat::rtl::ToAnsi(eBearing->Text());
    if (text.empty()) return;
    constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();
    const float value = ParseFloat(CExoString(text.c_str()), kNotANumber);
    if (std::isnan(value)) return;
    Spins[kBearing]->SetPosition(ToSpin(static_cast<double>(value) * 10.0));
    Dial->SetBearing(value);
    Dial->Invalidate();
    Flags[kBearing] = true;
}

// The dial already holds the bearing and repaints itself, so only spin and box are updated.
// Loading keeps the text change from sending the rounded number back: at 123.456 the box reads
// 123.5 while the line keeps the full value.
void TdlgLocation::SetBearingFromDial(double bearing) {
    Spins[kBearing]->SetPosition(ToSpin(bearing * 10.0));
    const bool wasLoading = Loading;
    Loading = true;
    eBearing->SetText(plat::rtl::ToUString(FixedToString(Spins[kBearing]->Position(), 1).Text()));
    Loading = wasLoading;
    Flags[kBearing] = true;
}

void TdlgLocation::Apply() {
    if (Objects == nullptr || Objects->empty()) return;
    // Every flagged box is read before any object changes: an emptied box counts as not set.
    std::array<float, kFieldCount> values{};
    std::array<bool, kFieldCount> set{};
    for (int field = 0; field < kFieldCount; ++field) {
        if (!Flags[field]) continue;
        if (!BoxValue(field, values[field])) {
            // Clearing the flag also makes FieldSet report the emptied field as not set after the
            // apply.
            Flags[field] = false;
            continue;
        }
        set[field] = true;
    }
    for (TKRBase* object : *Objects) {
        if (object == nullptr) continue;
        // SetPosition takes all three coordinates, so those not set are filled from the object
        // itself. Setting only Z on several objects levels them and leaves each where it was in X
        // and Y.
        if (set[kPositionX] || set[kPositionY] || set[kPositionZ])
            object->SetPosition(set[kPositionX] ? values[kPositionX] : object->Position.x,
                                set[kPositionY] ? values[kPositionY] : object->Position.y,
                                set[kPositionZ] ? values[kPositionZ] : object->Position.z);
        if (set[kBearing]) {
            // The orientation is built from the bearing alone and does not start from the old one,
            // so for anything but an item the result is a plain turn.
            Quaternion turn = EulerDegreesToQuaternion(values[kBearing], 0.0f, 0.0f);
            // A lying item keeps lying: only its heading is the designer's.
            if (TKRItemInstance* item = object->AsItem())
                turn = Quaternion::Multiply(turn, GroundRotation(static_cast<int32_t>(item->BaseItem)));
            object->SetOrientation(turn.w, turn.x, turn.y, turn.z);
        }
        if (Offered) {
            float block[kVisualTransformCount];
            // The object's own block is read first, so slots of fields that are not set go back
            // unchanged. One scale value fills all three axes.
            object->GetVisualTransform(block);
            if (set[kScale]) block[kVisualScaleX] = block[kVisualScaleY] = block[kVisualScaleZ] = values[kScale];
            for (int field = kRotationX; field < kFieldCount; ++field)
                if (set[field]) block[field - kScale + 2] = values[field];
            object->SetVisualTransform(block);
        }
    }
    // Runs once after the whole list, even if no field was set; an absent or empty list returns
    // earlier without it.
    if (Changed) Changed(1);
}

void TdlgLocation::bOKClick(TObject*) {
    Apply();
    SetModalResult(mrOk);
}

void TdlgLocation::bApplyClick(TObject*) { Apply(); }

// Cancel only closes the dialog: changes already made with the Apply button stay on the objects.
void TdlgLocation::bCancelClick(TObject*) { SetModalResult(mrCancel); }
