// The creature dialog's Appearance page (head, fifteen body parts, wings and tail, whose lists
// hold only the models that exist), the appearance, phenotype and gender changes of the Basic
// page that rebuild the preview, and the preview panel's mouse: the left button moves the
// creature over the ground plane, the right button turns it, the wheel moves the camera.
#include <cctype>
#include <cstdint>
#include <string>

#include "creature/creaturepreview.h"
#include "creature/dlgcreatureedit.h"
#include "exobase/c2da.h"
#include "objects/ruletables.h"
#include "panels/veyrapanel.h"
#include "plat/rtl/sysutils.h"
#include "veymath/geometry.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"

using namespace plat::ui;
using plat::rtl::TObject;
namespace cp = creature_preview;

namespace {

// A null text becomes an empty string before the conversion.
UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }

// The number itself is stored in the item's object pointer, so nothing is allocated or owned, and
// the pointer must not be dereferenced. SelectedNumber turns it back by the reverse casts.
void* AsObject(int number) { return reinterpret_cast<void*>(static_cast<intptr_t>(number)); }

// The number the combo's selected item carries; false without a selection.
bool SelectedNumber(TComboBox* combo, int& number) {
    const int index = combo->ItemIndex();
    if (index < 0 || index >= combo->Items().Count()) return false;
    number = static_cast<int>(reinterpret_cast<intptr_t>(combo->Items().Objects(index)));
    return true;
}

bool AppearanceText(int row, const char* column, CExoString& value) {
    return ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::AppearanceTable, row, CExoString(column), value);
}

// The test is case-sensitive, and a null text contains no letter.
bool Contains(const CExoString& text, char letter) {
    return text.Text() && std::string(text.Text()).find(letter) != std::string::npos;
}

// The lower-case gender and race letters of the names, and the prefix with the phenotype's first
// digit; false when the appearance has no race or the gender table no letter.
bool ListPrefix(const TCreatureForm& form, CExoString& prefix) {
    CExoString race;
    CExoString gender;
    if (!AppearanceText(form.FAppearance, "RACE", race) || race.IsEmpty()) return false;
    // Gender 1 reads row 1 and any other gender reads row 0, so the lists know just two sets of
    // models.
    if (!ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::GenderTable, form.FGender == 1 ? 1 : 0, CExoString("GENDER"),
                         gender) ||
        gender.IsEmpty())
        return false;
    // std::tolower is undefined for negative values, which a plain char can have, hence the cast
    // through unsigned char.
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    prefix = cp::ModelPrefix(lower(gender.Text()[0]), lower(race.Text()[0]), form.FPhenotype, false);
    return true;
}

// Adds to whatever the combo holds, so callers empty it first. `selected` is compared with the
// number an entry carries, not with its position; if no entry matches, the selection stays at -1
// and the combo shows nothing.
void FillEntries(TComboBox* combo, const std::vector<cp::ListEntry>& entries, int selected) {
    plat::rtl::TStrings& items = combo->Items();
    int selection = -1;
    items.BeginUpdate();
    for (const cp::ListEntry& entry : entries) {
        const int at = items.AddObject(Wide(entry.Name), AsObject(entry.Number));
        if (entry.Number == selected) selection = at;
    }
    items.EndUpdate();
    combo->SetItemIndex(selection);
}

void Empty(TComboBox* combo) {
    combo->Items().Clear();
    combo->SetItemIndex(-1);
}

}  // namespace

// --- building and wiring the page --------------------------------------------------------------

void TdlgCreatureEdit::BuildAppearancePage() {
    const auto row = [&](const char* labelName, const char* comboName, const char16_t* caption, int column, int line,
                         TLabel*& label, TComboBox*& combo) {
        const int x = column == 0 ? 8 : 232;
        const int y = 12 + line * 28;
        label = New<TLabel>(this, tsAppearance, labelName);
        label->SetBounds(x, y + 3, 86, 15);
        label->SetCaption(caption);
        combo = New<TComboBox>(this, tsAppearance, comboName);
        combo->SetBounds(x + 88, y, 124, 21);
        combo->SetStyle(csDropDownList);
    };
    row("lHead", "cbHead", u"Head", 0, 0, lHead, cbHead);
    row("lNeck", "cbNeck", u"Neck", 0, 1, lNeck, cbNeck);
    row("lTorso", "cbTorso", u"Torso", 0, 2, lTorso, cbTorso);
    row("lPelvis", "cbPelvis", u"Pelvis", 0, 3, lPelvis, cbPelvis);
    row("lRightBicep", "cbBicepRight", u"Right Bicep", 0, 4, lRightBicep, cbBicepRight);
    row("lRightForearm", "cbForearmRight", u"Right Forearm", 0, 5, lRightForearm, cbForearmRight);
    row("lRightHand", "cbHandRight", u"Right Hand", 0, 6, lRightHand, cbHandRight);
    row("lRightThigh", "cbThighRight", u"Right Thigh", 0, 7, lRightThigh, cbThighRight);
    row("lRightShin", "cbShinRight", u"Right Shin", 0, 8, lRightShin, cbShinRight);
    row("lRightFoot", "cbFootRight", u"Right Foot", 0, 9, lRightFoot, cbFootRight);
    row("lWings", "cbWings", u"Wings", 1, 0, lWings, cbWings);
    row("lTail", "cbTail", u"Tail", 1, 1, lTail, cbTail);
    row("lLeftBicep", "cbBicepLeft", u"Left Bicep", 1, 4, lLeftBicep, cbBicepLeft);
    row("lLeftForearm", "cbForearmLeft", u"Left Forearm", 1, 5, lLeftForearm, cbForearmLeft);
    row("lLeftHand", "cbHandLeft", u"Left Hand", 1, 6, lLeftHand, cbHandLeft);
    row("lLeftThigh", "cbThighLeft", u"Left Thigh", 1, 7, lLeftThigh, cbThighLeft);
    row("lLeftShin", "cbShinLeft", u"Left Shin", 1, 8, lLeftShin, cbShinLeft);
    row("lLeftFoot", "cbFootLeft", u"Left Foot", 1, 9, lLeftFoot, cbFootLeft);
    bColor = New<TButton>(this, tsAppearance, "bColor");
    // Ten lines end at 12 + 280, and 8 more pixels put the button at y = 300, clear of the last
    // combo.
    bColor->SetBounds(8, 12 + 10 * 28 + 8, 120, 25);
    bColor->SetCaption(u"Color ...");
}

// Ties each combo to its body part index, which is both the position in Form.FBodyParts and the
// row in CAPART. Binding, enabling, filling and change handling all go through these pairs, so a
// wrong index here edits another part. The order of sides is not uniform: the thighs have the left
// part at the lower index, the other pairs the right one. The pointers are copied, so the page
// must have been built before the call.
std::vector<std::pair<int, TComboBox*>> TdlgCreatureEdit::BodyPartBoxes() const {
    return {{9, cbNeck},         {7, cbTorso},         {6, cbPelvis},    {13, cbBicepLeft}, {12, cbBicepRight},
            {11, cbForearmLeft}, {10, cbForearmRight}, {17, cbHandLeft}, {16, cbHandRight}, {4, cbThighLeft},
            {5, cbThighRight},   {3, cbShinLeft},      {2, cbShinRight}, {1, cbFootLeft},   {0, cbFootRight}};
}

// Needs the controls to exist already, since it assigns to their events directly and would
// dereference null pointers before the page is built.
void TdlgCreatureEdit::BindPreviewEvents() {
    cbAppearance->OnChange = [this](TObject* s) { cbAppearanceChange(s); };
    cbPhenotype->OnChange = [this](TObject* s) { cbPhenotypeChange(s); };
    cbGenders->OnChange = [this](TObject* s) { cbGendersChange(s); };
    cbHead->OnChange = [this](TObject* s) { cbHeadChange(s); };
    for (const auto& [index, combo] : BodyPartBoxes()) {
        // A plain local copy, because a lambda cannot capture a structured binding before C++20.
        // Capturing the box lets one handler serve the body part combos.
        TComboBox* box = combo;
        box->OnChange = [this, box](TObject*) { cbBodyPartChange(box); };
    }
    cbWings->OnChange = [this](TObject* s) { cbWingsChange(s); };
    cbTail->OnChange = [this](TObject* s) { cbTailChange(s); };
    vpCreature->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        vpCreatureMouseDown(s, b, sh, x, y);
    };
    vpCreature->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { vpCreatureMouseMove(s, sh, x, y); };
    vpCreature->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        vpCreatureMouseUp(s, b, sh, x, y);
    };
    vpCreature->OnMouseWheelDown = [this](TObject* s, TShiftState sh, TPoint at, bool& handled) {
        vpCreatureMouseWheelDown(s, sh, at, handled);
    };
    vpCreature->OnMouseWheelUp = [this](TObject* s, TShiftState sh, TPoint at, bool& handled) {
        vpCreatureMouseWheelUp(s, sh, at, handled);
    };
}

void TdlgCreatureEdit::ShowAppearancePage() {
    // While Showing is true the change handlers return at once, so filling a combo cannot write
    // back into the form. The old value is restored rather than set to false, which keeps the
    // guard up when a caller has already raised it.
    const bool showing = Showing;
    Showing = true;
    FPreviousAppearance = Form.FAppearance;
    EnableAppearanceControls(Form.PartBased());
    FillBodyPartLists();
    Showing = showing;
}

// --- enabling and filling ------------------------------------------------------------------------

void TdlgCreatureEdit::EnableAppearanceControls(bool partBased) {
    cbHead->SetEnabled(partBased);
    lHead->SetEnabled(partBased);
    for (TLabel* label : {lNeck, lTorso, lPelvis, lRightBicep, lLeftBicep, lRightForearm, lLeftForearm, lRightHand,
                          lLeftHand, lRightThigh, lLeftThigh, lRightShin, lLeftShin, lRightFoot, lLeftFoot})
        label->SetEnabled(partBased);
    for (const auto& [index, combo] : BodyPartBoxes()) combo->SetEnabled(partBased);
    // Wings and tail are switched off before MODELTYPE is read, so they stay off if the early
    // return below is taken.
    for (TControl* control : std::initializer_list<TControl*>{cbWings, lWings, cbTail, lTail})
        control->SetEnabled(false);
    CExoString type;
    if (!AppearanceText(Form.FAppearance, "MODELTYPE", type)) return;
    // Letters are looked for anywhere in the type: "P" enables both, "FW" only the wings, "FT"
    // only the tail.
    const bool wings = Contains(type, 'P') || Contains(type, 'W');
    const bool tail = Contains(type, 'P') || Contains(type, 'T');
    cbWings->SetEnabled(wings);
    lWings->SetEnabled(wings);
    cbTail->SetEnabled(tail);
    lTail->SetEnabled(tail);
}

void TdlgCreatureEdit::FillBodyPartLists() {
    CExoString type;
    // An unreadable type leaves the lists as they were; they are not emptied.
    if (!AppearanceText(Form.FAppearance, "MODELTYPE", type)) return;
    const bool showing = Showing;
    Showing = true;
    // Head and body parts need the type to be exactly "P", while tail and wings go by a contained
    // letter. With "FT" the head and part lists are emptied, the tail list is filled and the wings
    // are emptied.
    if (type == "P") {
        FillHeadList();
        for (const auto& [index, combo] : BodyPartBoxes()) FillBodyPartList(index, combo);
    } else {
        Empty(cbHead);
        for (const auto& [index, combo] : BodyPartBoxes()) Empty(combo);
    }
    if (Contains(type, 'P') || Contains(type, 'T'))
        FillTailList();
    else
        Empty(cbTail);
    if (Contains(type, 'P') || Contains(type, 'W'))
        FillWingList();
    else
        Empty(cbWings);
    Showing = showing;
}

void TdlgCreatureEdit::FillHeadList() {
    Empty(cbHead);
    CExoString prefix;
    // The combo has been emptied by now, so an appearance without a usable prefix leaves it blank
    // instead of showing the previous race's heads.
    if (!ListPrefix(Form, prefix)) return;
    FillEntries(cbHead, cp::HeadEntries(prefix), Form.FHead);
}

void TdlgCreatureEdit::FillBodyPartList(int index, TComboBox* combo) {
    Empty(combo);
    // The index is checked before use because it addresses both the table row and Form.FBodyParts.
    if (index < 0 || index >= cp::kBodyPartCount) return;
    C2DA parts{CResRef("CAPART")};
    parts.Load();
    CExoString prefix;
    if (!ListPrefix(Form, prefix)) return;
    CExoString stem;
    // Column 1 of the part's row gives the stem of its model names. Without one the list stays
    // empty.
    if (!ReadTableString(&parts, index, 1, stem) || stem.IsEmpty()) return;
    FillEntries(combo, cp::BodyPartEntries(prefix, stem), Form.FBodyParts[index]);
}

namespace {

// Wings or tail: one item per row with a label, the row as its object.
void FillRows(TComboBox* combo, const char* tableName, uint32_t current) {
    Empty(combo);
    C2DA table{CResRef(tableName)};
    table.Load();
    std::vector<cp::ListEntry> entries;
    const int rows = TableRowCount(&table);
    for (int i = 0; i < rows; ++i) {
        CExoString label;
        // Rows without a label are skipped, so list position and row number can drift apart: if
        // row 3 has no label, row 4 stands at position 3. That is why the row travels with the
        // item.
        if (ReadTableString(&table, i, CExoString("LABEL"), label)) entries.push_back({label, i});
    }
    // A row past the int range is no row; nothing is selected then.
    FillEntries(combo, entries, current > 0x7FFFFFFFu ? -1 : static_cast<int>(current));
}

}  // namespace

void TdlgCreatureEdit::FillTailList() { FillRows(cbTail, "TAILMODEL", Form.FTail); }
void TdlgCreatureEdit::FillWingList() { FillRows(cbWings, "WINGMODEL", Form.FWings); }

// --- the handlers ----------------------------------------------------------------------------------

void TdlgCreatureEdit::cbHeadChange(TObject*) {
    if (Showing) return;
    int number = 0;
    // Without a selection the form keeps its head.
    if (SelectedNumber(cbHead, number)) ChangeHead(static_cast<uint8_t>(number));
}

void TdlgCreatureEdit::cbBodyPartChange(TComboBox* combo) {
    if (Showing) return;
    int number = 0;
    if (!SelectedNumber(combo, number)) return;
    // The sender is matched by pointer to find its body part index, since the combo itself does
    // not carry one.
    for (const auto& [index, box] : BodyPartBoxes())
        if (box == combo) SetBodyPart(index, static_cast<uint8_t>(number));
}

void TdlgCreatureEdit::cbWingsChange(TObject*) {
    if (Showing) return;
    int row = 0;
    if (SelectedNumber(cbWings, row)) ChangeWings(static_cast<uint32_t>(row));
}

void TdlgCreatureEdit::cbTailChange(TObject*) {
    if (Showing) return;
    int row = 0;
    if (SelectedNumber(cbTail, row)) ChangeTail(static_cast<uint32_t>(row));
}

void TdlgCreatureEdit::cbAppearanceChange(TObject*) {
    if (Showing) return;
    // The old row is noted before the selection is read; it is handed to SelectedObject and
    // compared with the result, and picking the same row ends the handler without a rebuild.
    FPreviousAppearance = Form.FAppearance;
    Form.Appearance.Index = cbAppearance->ItemIndex();
    const uint16_t row = static_cast<uint16_t>(Form.Appearance.SelectedObject(FPreviousAppearance));
    if (row == FPreviousAppearance) return;
    CExoString type;
    Form.PhenotypeEnabled = AppearanceText(row, "MODELTYPE", type) && type == "P";
    // A part-based model name includes the phenotype, so with nothing selected the first item is
    // taken before any name is formed from it.
    if (Form.PhenotypeEnabled && !Form.Phenotype.HasSelection() && Form.Phenotype.Count() > 0) {
        Form.Phenotype.Index = 0;
        Form.FPhenotype = static_cast<uint8_t>(Form.Phenotype.SelectedObject(0));
    }
    // The form takes the new row first, because the controls, the lists and the preview below are
    // all derived from the form and not from the combo.
    Form.SetAppearanceBodyParts(row);
    EnableAppearanceControls(Form.PartBased());
    Form.ApplyAppearanceDefaults();
    // Filled after the defaults are applied, since each list selects the number the form holds at
    // that moment.
    FillBodyPartLists();
    BuildPreviewModel(true);
    Form.RefreshChallengeRating();
    ShowForm();
}

void TdlgCreatureEdit::cbPhenotypeChange(TObject*) {
    if (Showing) return;
    Form.Phenotype.Index = cbPhenotype->ItemIndex();
    const uint8_t number = static_cast<uint8_t>(Form.Phenotype.SelectedObject(Form.FPhenotype));
    // Picking the phenotype already in use ends here and spares the preview rebuild.
    if (number == Form.FPhenotype) return;
    Form.FPhenotype = number;
    BuildPreviewModel(true);
}

void TdlgCreatureEdit::cbGendersChange(TObject*) {
    if (Showing) return;
    // Taken before GenderChanged, so that the old and new values can be compared afterwards.
    const int previous = Form.FGender;
    Form.Gender.Index = cbGenders->ItemIndex();
    Form.GenderChanged();
    // ListPrefix tells only gender 1 from the rest, so the part lists change just when the gender
    // becomes 1 or stops being 1: 0 to 1 rebuilds, 0 to 2 does not.
    if (Form.PartBased() && previous != Form.FGender && (previous == 1 || Form.FGender == 1)) {
        BuildPreviewModel(false);
        FillBodyPartLists();
    }
    ShowForm();
}

// --- the panel's mouse -----------------------------------------------------------------------------

namespace {

// Where the line from the camera through the panel pixel meets the ground plane y = 0; y is
// counted from the panel's bottom.
Vector PlanePoint(TVeyraPanel* panel, int x, int y) {
    Camera* camera = panel->GetCamera();
    // Without a camera each point is the origin, so drags measure no movement.
    if (!camera) return Vector(0.0f, 0.0f, 0.0f);
    const Vector position = camera->GetPosition();
    // Mouse y grows downward while the camera counts from the bottom: in a panel 400 high, y = 100
    // becomes 300.
    const Vector direction = camera->ScreenToDirection(x, panel->ClientHeight() - y);
    // The line is given by two points, the camera position and that position plus the direction;
    // the plane by its normal along y and distance 0.
    return IntersectLinePlane(Vector(0.0f, 1.0f, 0.0f), 0.0f, position, position + direction);
}

}  // namespace

void TdlgCreatureEdit::vpCreatureMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    SetActiveControl(vpCreature);
    // With the mouse captured, moves and the button release still arrive when the pointer leaves
    // the panel, so a drag cannot get stuck.
    vpCreature->CaptureMouse();
    // Starting from 0 means the latest button pressed decides the drag; a button other than left
    // or right leaves no drag active.
    FDragFlags = 0;
    if (button == mbLeft) FDragFlags |= kPanBit;
    if (button == mbRight) FDragFlags |= kRotateBit;
    const Vector at = PlanePoint(vpCreature, x, y);
    // The anchor is kept in ground coordinates, x and z, not in pixels, so the creature can follow
    // the pointer whatever the camera's distance.
    FDragAnchor[0] = at.x;
    FDragAnchor[1] = at.z;
}

void TdlgCreatureEdit::vpCreatureMouseMove(TObject*, TShiftState, int x, int y) {
    const Vector at = PlanePoint(vpCreature, x, y);
    // The step since the last event, not since the button went down. With the anchor at x = 1.0
    // and the pointer now at 1.5, dx is 0.5; the creature moves by 0.5 and the anchor becomes 1.5.
    const float dx = at.x - FDragAnchor[0];
    const float dz = at.z - FDragAnchor[1];
    // Rotation is tested first and excludes panning. Both need a preview object, which may be
    // absent.
    if ((FDragFlags & kRotateBit) && FCreatureObject) {
        FCreatureObject->SetOrientation(cp::RotateStep(FCreatureObject->GetOrientation(), dx, dz));
        Repaint();
    } else if ((FDragFlags & kPanBit) && FCreatureObject) {
        const Vector position = FCreatureObject->GetPosition();
        // The y coordinate is left alone, so panning keeps the creature at its distance from the
        // plane y = 0.
        FCreatureObject->SetPosition(Vector(position.x + dx, position.y, position.z + dz));
        Repaint();
    }
    // Moved along on each event, even without a drag; otherwise the next step would contain the
    // movement already applied.
    FDragAnchor[0] = at.x;
    FDragAnchor[1] = at.z;
}

void TdlgCreatureEdit::vpCreatureMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    vpCreature->UncaptureMouse();
    // Releasing any button ends the drag. Later moves only carry the anchor along.
    FDragFlags = 0;
}

namespace {

void MoveCamera(TVeyraPanel* panel, bool away) {
    Camera* camera = panel->GetCamera();
    if (!camera) return;
    const Vector position = camera->GetPosition();
    // Only y changes, so the wheel alters the camera's distance from the plane y = 0 and keeps its
    // x and z.
    camera->SetPosition(position.x, cp::WheelStep(position.y, away), position.z);
}

}  // namespace

void TdlgCreatureEdit::vpCreatureMouseWheelDown(TObject*, TShiftState, TPoint, bool& handled) {
    MoveCamera(vpCreature, true);
    // Marks the wheel event as dealt with, so it is not processed further.
    handled = true;
    Repaint();
}

void TdlgCreatureEdit::vpCreatureMouseWheelUp(TObject*, TShiftState, TPoint, bool& handled) {
    MoveCamera(vpCreature, false);
    handled = true;
    Repaint();
}
