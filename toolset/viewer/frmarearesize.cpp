/*
 * Builds the dialog that picks either a new area size or a rotation, and holds the choice in its
 * controls until the caller reads it back. BuildDesign creates both panels, and the constructor
 * that takes a mode then shows one and hides the other. In resize mode the two up-downs carry the
 * size: presets write to them, and the picture and the getters read them. Entering an edit box
 * remembers its side, which the clamp on leaving uses, so enter must come before exit. In rotate
 * mode the result is the index of the checked radio button.
 */
#include "viewer/frmarearesize.h"

#include <string>

#include "dialogs/buttonstrip.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/graphics.h"
#include "services/tlkstrings.h"
#include "services/windowtitle.h"
#include "viewer/areasizepicture.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// Rows by Tag; row 0 is never used (Tag 0 becomes Tag 1), row 1 carries nothing.
const LocalizationEntry kAreaResizeTable[] = {
    {0, 0, 0},          {-1, -1, -1},       {10475, -1, -1},    {10476, -1, -1},   {10477, -1, -1},
    {5197, 7205, 7206}, {67, 7207, 7208},   {-1, 10478, 10478}, {-1, 10479, 10479}, {-1, 10480, 10480},
    {-1, 10481, 10481}, {7255, -1, -1},     {53153, -1, -1},    {53154, -1, -1},   {53155, -1, -1},
    {53156, -1, -1},    {53157, -1, -1},    {53158, -1, -1},    {53159, -1, -1},
};

// A null Text() becomes an empty string, because constructing std::string from a null pointer is
// undefined.
std::string Str(const CExoString& text) { return text.Text() ? text.Text() : ""; }

}  // namespace

TfrmAreaResize::TfrmAreaResize(plat::rtl::TComponent* owner) : TForm(owner) {
    BuildDesign();
    Localize();
}

// The design has to exist first, since the preset names, panel visibility and localisation below
// all touch its controls. The preset list is filled in resize mode alone.
TfrmAreaResize::TfrmAreaResize(plat::rtl::TComponent* owner, int mode, TfrmViewerArea*) : TForm(owner) {
    BuildDesign();
    const bool resize = TAreaResizeModel::IsResizeMode(mode);
    if (resize)
        for (const TAreaSizePreset& preset : kAreaSizePresets)
            lbSize->Items().Add(plat::rtl::ToUString(Str(FormatTlkString(preset.StrRef))));
    pRotate->SetVisible(!resize);
    pResize->SetVisible(resize);
    Localize();
    // Set after Localize, which covers the form too through its Tag of 2 and would otherwise have
    // the last word on the caption. A mode that is neither resize nor kRotateMode shows the
    // rotations under the table's caption.
    if (mode == TAreaResizeModel::kRotateMode)
        SetCaption(WindowTitle(plat::rtl::ToUString(Str(GetTlkString(TAreaResizeModel::CaptionStrRef(mode))))));
}

void TfrmAreaResize::BuildDesign() {
    SetName("frmAreaResize");
    SetTag(2);
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(338);
    SetClientHeight(250);

    pButtons = NewButtonStrip(this, "pButtons");
    bOk = New<TButton>(this, pButtons, "bOk");
    bOk->SetTag(5);
    bOk->SetDefault(true);
    bOk->SetModalResult(mrOk);
    bCancel = New<TButton>(this, pButtons, "bCancel");
    bCancel->SetTag(6);
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);

    pResize = New<TPanel>(this, this, "pResize");
    // Tags index kAreaResizeTable, so -1 marks a control with no row there.
    pResize->SetTag(-1);
    pResize->SetAlign(alClient);
    pResize->SetBevelOuter(bvNone);
    pResize->SetCaption(u"");
    // The presets stand at the right, under their label.
    TPanel* pDefaults = New<TPanel>(this, pResize, "pDefaults");
    pDefaults->SetTag(-1);
    pDefaults->SetAlign(alRight);
    pDefaults->SetWidth(140);
    pDefaults->SetBevelOuter(bvNone);
    pDefaults->SetCaption(u"");
    lDefaults = New<TLabel>(this, pDefaults, "lDefaults");
    lDefaults->SetTag(11);
    lDefaults->SetAlign(alTop);
    lDefaults->SetHeight(22);
    lbSize = New<TListBox>(this, pDefaults, "lbSize");
    lbSize->SetTag(-1);
    lbSize->SetAlign(alClient);
    lbSize->OnClick = [this](TObject* s) { lbSizeClick(s); };
    lRows = New<TLabel>(this, pResize, "lRows");
    lRows->SetTag(3);
    eRows = New<TEdit>(this, pResize, "eRows");
    eRows->SetTag(7);
    udRows = New<TUpDown>(this, pResize, "udRows");
    udRows->SetTag(9);
    udRows->SetAssociate(eRows);
    pbIllustration = New<TPaintBox>(this, pResize, "pbIllustration");
    pbIllustration->SetTag(-1);
    pbIllustration->SetWidth(100);
    pbIllustration->SetHeight(100);
    pbIllustration->OnPaint = [this](TObject*) { PaintIllustration(); };
    lColumns = New<TLabel>(this, pResize, "lColumns");
    lColumns->SetTag(4);
    eColumns = New<TEdit>(this, pResize, "eColumns");
    eColumns->SetTag(8);
    udColumns = New<TUpDown>(this, pResize, "udColumns");
    udColumns->SetTag(10);
    udColumns->SetAssociate(eColumns);
    // The range goes in before the position, so the starting value already lies within it. Until
    // SetRows and SetColumns are called the form reports the smallest size.
    for (TUpDown* upDown : {udRows, udColumns}) {
        upDown->SetMin(static_cast<int16_t>(areaside::kMin));
        upDown->SetMax(static_cast<int16_t>(areaside::kMax));
        upDown->SetPosition(static_cast<int16_t>(areaside::kMin));
    }
    for (TEdit* edit : {eRows, eColumns}) {
        edit->OnEnter = [this](TObject* s) { eLengthWidthEnter(s); };
        edit->OnExit = [this](TObject* s) { eLengthWidthExit(s); };
        edit->OnChange = [this, edit](TObject*) {
            // A side past the largest is cut to it as it is typed; one below the smallest may
            // still be the first digit of a number and waits for the box to be left.
            if (areaside::Read(plat::rtl::ToAnsi(edit->Text())) > areaside::kMax) {
                // Typing 40 turns the text into 32 with the caret at its end. Should SetText raise
                // OnChange again, the second pass reads 32, which is not past the limit, and stops
                // there.
                edit->SetText(plat::rtl::ToUString(std::to_string(areaside::kMax)));
                edit->SetSelStart(static_cast<int>(edit->Text().size()));
            }
            pbIllustration->Invalidate();
        };
    }
    // Enter presses OK before the box sees the key: the box being left is clamped first.
    bOk->OnClick = [this](TObject*) {
        if (ActiveControl() == eRows || ActiveControl() == eColumns) eLengthWidthExit(ActiveControl());
    };

    pRotate = New<TPanel>(this, this, "pRotate");
    pRotate->SetTag(-1);
    pRotate->SetAlign(alClient);
    pRotate->SetBevelOuter(bvNone);
    pRotate->SetCaption(u"");
    gbRotations = New<TGroupBox>(this, pRotate, "gbRotations");
    gbRotations->SetTag(12);
    gbRotations->SetAlign(alClient);
    // The order of names and buttons is the numbering of TAreaResizeModel::Rotation.
    // RotationButtons must list the same order, or CheckedRotation reports a different turn from
    // the one on the button.
    const char* const names[] = {"rbCounterClockwise90", "rbCounterClockwise180", "rbCounterClockwise270",
                                 "rbClockwise90",        "rbClockwise180",        "rbClockwise270"};
    TRadioButton** const buttons[] = {&rbCounterClockwise90, &rbCounterClockwise180, &rbCounterClockwise270,
                                      &rbClockwise90,        &rbClockwise180,        &rbClockwise270};
    // Two columns: counter-clockwise on the left, clockwise on the right.
    for (int i = 0; i < TAreaResizeModel::kRotationCount; ++i) {
        TRadioButton* button = New<TRadioButton>(this, gbRotations, names[i]);
        // Tags 13 to 18 pick the six last table rows. For i = 4 the button is rbClockwise180, with
        // Tag 17, at x 176 and y 28 + 1 * 36 = 64.
        button->SetTag(13 + i);
        button->SetBounds(i < 3 ? 16 : 176, 28 + (i % 3) * 36, 145, 17);
        *buttons[i] = button;
    }
    rbCounterClockwise90->SetChecked(true);
}

void TfrmAreaResize::Localize() { LocalizeControls(this, kAreaResizeTable); }

std::vector<TRadioButton*> TfrmAreaResize::RotationButtons() const {
    return {rbCounterClockwise90, rbCounterClockwise180, rbCounterClockwise270,
            rbClockwise90,        rbClockwise180,        rbClockwise270};
}

// The position in RotationButtons is the result, and QuarterTurns takes it as its argument in
// GetQuarterTurns.
int TfrmAreaResize::CheckedRotation() const {
    const std::vector<TRadioButton*> buttons = RotationButtons();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->Checked()) return static_cast<int>(i);
    return TAreaResizeModel::kNoRotation;
}

void TfrmAreaResize::lbSizeClick(TObject*) {
    // Both sides start from the current positions, so whatever ApplyPreset leaves alone is written
    // back unchanged. The list was filled in kAreaSizePresets order, which makes ItemIndex the
    // preset's index.
    int32_t rows = udRows->Position(), columns = udColumns->Position();
    TAreaResizeModel::ApplyPreset(lbSize->ItemIndex(), rows, columns);
    udColumns->SetPosition(static_cast<int16_t>(columns));
    udRows->SetPosition(static_cast<int16_t>(rows));
}

void TfrmAreaResize::eLengthWidthEnter(TObject* sender) {
    // One field serves both boxes, because just one of them has the focus at a time.
    if (auto* edit = dynamic_cast<TEdit*>(sender)) RememberedSide = areaside::Read(plat::rtl::ToAnsi(edit->Text()));
}

void TfrmAreaResize::eLengthWidthExit(TObject* sender) {
    auto* edit = dynamic_cast<TEdit*>(sender);
    if (edit == nullptr) return;
    // Rewriting the text also normalises it: the box ends up showing the number that was accepted,
    // not what was typed. The caret then goes to the end with nothing selected.
    const int32_t value = areaside::Clamp(plat::rtl::ToAnsi(edit->Text()), RememberedSide);
    edit->SetText(plat::rtl::ToUString(std::to_string(value)));
    edit->SetSelStart(static_cast<int>(edit->Text().size()));
    edit->SetSelLength(0);
}

// The resize panel's picture: the new size's block of tiles, with its top row and right column,
// where the area grows or shrinks, set apart.
void TfrmAreaResize::PaintIllustration() {
    // Columns go before rows here, the reverse of the order in lbSizeClick. The boxes' OnChange
    // invalidates the paint box, so the picture follows typing.
    PaintAreaSizePicture(pbIllustration->Canvas(), udColumns->Position(), udRows->Position(), true);
}
