// "Adjust Position/Orientation": sets the position, bearing and visual transform of one or
// more placed objects by typed numbers, spin buttons and a compass dial. A box shows a number
// only when every object agrees on it; a field the designer sets goes to every object.
// TBearingPanel is the dial: a line from its centre, set by clicking or dragging.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "plat/ui/comctrls.h"
#include "plat/ui/controls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TKRBase;

class TBearingPanel : public plat::ui::TCustomControl {
    PLAT_CLASS(TBearingPanel, plat::ui::TCustomControl)
public:
    explicit TBearingPanel(plat::rtl::TComponent* owner);
    // Stores the bearing without repainting or calling back.
    void SetBearing(double degrees) { Bearing = degrees; }
    double GetBearing() const { return Bearing; }
    void Paint() override;

    // The dial's geometry on a client area of that size: the centre, and the end of the line.
    static plat::ui::TPoint Centre(int width, int height);
    static plat::ui::TPoint LineEnd(int width, int height, double bearing);
    // The bearing of a point; false (nothing set) for the centre itself.
    static bool BearingAt(int width, int height, int x, int y, double& bearing);

    double Bearing = 0.0;
    plat::ui::TColor LineColor = 255;
    plat::ui::TColor BackgroundColor = 0;
    std::function<void(double)> OnBearingChange;
    bool Tracking = false;

private:
    void SetFromPoint(int x, int y);
};

class TdlgLocation : public plat::ui::TForm {
    PLAT_CLASS(TdlgLocation, plat::ui::TForm)
public:
    // The fields, in the order of the apply flags.
    enum Field : int {
        kPositionX, kPositionY, kPositionZ, kBearing, kScale, kRotationX, kRotationY, kRotationZ,
        kTranslationX, kTranslationY, kTranslationZ, kFieldCount
    };
    static constexpr int kHeightWithTransforms = 332;
    static constexpr int kHeightWithoutTransforms = 188;

    // `objects` stays the caller's; `changed` runs with 1 after every apply.
    TdlgLocation(plat::rtl::TComponent* owner, std::function<void(int32_t)> changed, float maxY, float maxX,
                 const std::vector<TKRBase*>* objects);

    // Whether the kind offers a visual transform: creatures, doors, items, placeables that
    // are not static.
    static bool OffersVisualTransform(TKRBase* object);
    // The typed range of a field.
    void TypedRange(int field, float& min, float& max) const;
    bool FieldSet(int field) const { return Flags[field]; }
    bool TransformsOffered() const { return Offered; }
    void Apply();

    void bOKClick(plat::rtl::TObject* sender);
    void bApplyClick(plat::rtl::TObject* sender);
    void bCancelClick(plat::rtl::TObject* sender);
    void OnEditUpDownEnter(plat::rtl::TObject* sender);
    void OnEditUpDownKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void FieldExit(int field);
    void SpinClick(int field);
    void eBearingChange(plat::rtl::TObject* sender);
    void SetBearingFromDial(double bearing);

    plat::ui::TGroupBox *gbPosition, *gbOrientation, *gbVisualTransforms;
    plat::ui::TLabel *lPositionX, *lPositionY, *lPositionZ, *lBearing;
    std::array<plat::ui::TEdit*, kFieldCount> Boxes{};
    std::array<plat::ui::TUpDown*, kFieldCount> Spins{};
    plat::ui::TEdit *&ePositionX = Boxes[kPositionX], *&ePositionY = Boxes[kPositionY], *&ePositionZ = Boxes[kPositionZ],
                    *&eBearing = Boxes[kBearing], *&eScale = Boxes[kScale], *&eRotationX = Boxes[kRotationX],
                    *&eRotationY = Boxes[kRotationY], *&eRotationZ = Boxes[kRotationZ],
                    *&eTranslationX = Boxes[kTranslationX], *&eTranslationY = Boxes[kTranslationY],
                    *&eTranslationZ = Boxes[kTranslationZ];
    plat::ui::TPanel* pOrientationAngle;
    TBearingPanel* Dial;
    plat::ui::TButton *bOK, *bCancel, *bApply;

private:
    void BuildControls();
    void LoadFromList();
    // The value of a field on an object.
    static float ValueOf(TKRBase* object, int field);
    static int Scale(int field) { return field == kBearing || (field >= kRotationX && field <= kRotationZ) ? 10 : 100; }
    static int Decimals(int field) { return Scale(field) == 10 ? 1 : 2; }
    void ShowValue(int field, float value);
    // The number in a box; false when it is empty.
    bool BoxValue(int field, float& value) const;

    const std::vector<TKRBase*>* Objects;
    std::function<void(int32_t)> Changed;
    float MaxX, MaxY, MaxZ = 100.0f;
    std::array<bool, kFieldCount> Flags{};
    bool Offered = false;
    bool Loading = false;
    std::array<float, kFieldCount> Remembered{};
};
