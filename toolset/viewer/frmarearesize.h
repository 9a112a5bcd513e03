// The Resize/Rotate Area form: in resize mode the new rows and columns (2 to 32, with four
// presets), in rotate mode one of six quarter-turn rotations. It only collects the choice; the
// decisions are the form model's.
#pragma once
#include <vector>

#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "services/localize.h"
#include "viewer/arearesizemodel.h"

class TfrmViewerArea;

class TfrmAreaResize : public plat::ui::TForm {
    PLAT_CLASS(TfrmAreaResize, plat::ui::TForm)
public:
    using TObject = plat::rtl::TObject;

    // Only localised.
    explicit TfrmAreaResize(plat::rtl::TComponent* owner);
    // Mode 1 resizes, any other mode rotates; the view is not kept.
    TfrmAreaResize(plat::rtl::TComponent* owner, int mode, TfrmViewerArea* view);

    void Localize();
    void SetRows(int32_t rows) { udRows->SetPosition(static_cast<int16_t>(rows)); }
    void SetColumns(int32_t columns) { udColumns->SetPosition(static_cast<int16_t>(columns)); }
    int32_t GetRows() const { return udRows->Position(); }
    int32_t GetColumns() const { return udColumns->Position(); }
    // The checked rotation button (TAreaResizeModel::Rotation), kNoRotation when none is.
    int CheckedRotation() const;
    // Counter-clockwise quarter turns of the checked button.
    int32_t GetQuarterTurns() const { return TAreaResizeModel::QuarterTurns(CheckedRotation()); }

    // Published handlers.
    void lbSizeClick(TObject* sender);
    void eLengthWidthEnter(TObject* sender);
    void eLengthWidthExit(TObject* sender);

    plat::ui::TPanel *pResize, *pRotate, *pButtons;
    plat::ui::TLabel *lRows, *lColumns, *lDefaults;
    plat::ui::TEdit *eRows, *eColumns;
    plat::ui::TUpDown *udRows, *udColumns;
    plat::ui::TPaintBox* pbIllustration;
    plat::ui::TListBox* lbSize;
    plat::ui::TGroupBox* gbRotations;
    plat::ui::TRadioButton *rbCounterClockwise90, *rbCounterClockwise180, *rbCounterClockwise270, *rbClockwise90,
        *rbClockwise180, *rbClockwise270;
    plat::ui::TButton *bOk, *bCancel;

private:
    void BuildDesign();
    void PaintIllustration();
    std::vector<plat::ui::TRadioButton*> RotationButtons() const;

    int32_t RememberedSide = 0;
};
