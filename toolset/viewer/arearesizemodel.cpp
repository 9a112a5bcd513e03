/*
 * Turns the resize form's raw input (box text, preset row, rotation index) into tile counts and
 * turns, keeping no state between calls.
 */
#include "viewer/arearesizemodel.h"

#include "services/numberentry.h"

namespace areaside {

int32_t Read(const std::string& text) { return LeadingInteger(CExoString(text.c_str())); }

int32_t Clamp(const std::string& text, int32_t remembered) {
    int32_t value = Read(text);
    // With 8 remembered, "abc" gives 8, while a typed "0" skips the fallback and is raised to 2.
    if (value == 0 && text != "0") value = remembered;
    if (value < kMin) value = kMin;
    else if (value > kMax) value = kMax;
    return value;
}

}  // namespace areaside

int32_t TAreaResizeModel::QuarterTurns(int rotation) {
    // Clockwise turns are stored as their counter-clockwise equal: index 3, clockwise 90, is 3
    // turns.
    static constexpr int32_t kTurns[kRotationCount] = {1, 2, 3, 3, 2, 1};
    if (rotation < 0 || rotation >= kRotationCount) return 0;
    return kTurns[rotation];
}

void TAreaResizeModel::ApplyPreset(int row, int32_t& rows, int32_t& columns) {
    if (row < 0 || row >= kAreaSizePresetCount) return;
    columns = kAreaSizePresets[row].Width;
    rows = kAreaSizePresets[row].Height;
}
