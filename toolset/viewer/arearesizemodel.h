// What the Resize/Rotate Area form decides, without widgets: the size presets it shares with
// the Area Wizard, the side clamp of its number boxes, its caption by mode and the number of
// counter-clockwise quarter turns each rotation button stands for.
#pragma once
#include <cstdint>
#include <string>

// A preset row: its talk-table text and its size in tiles.
struct TAreaSizePreset {
    uint32_t StrRef;
    int16_t Width;
    int16_t Height;
};
inline constexpr int kAreaSizePresetCount = 4;
inline constexpr TAreaSizePreset kAreaSizePresets[kAreaSizePresetCount] = {
    {53149, 2, 2}, {53150, 4, 4}, {53151, 8, 8}, {53152, 16, 16}};

// The side of an area in tiles, as the number boxes keep it.
namespace areaside {
inline constexpr int32_t kMin = 2;
inline constexpr int32_t kMax = 32;
// The number a box holds, read as its leading integer (0 for none).
int32_t Read(const std::string& text);
// The value a box shows on leaving: the remembered value when the text reads as 0 without
// being "0", then clamped into kMin..kMax.
int32_t Clamp(const std::string& text, int32_t remembered);
}  // namespace areaside

class TAreaResizeModel {
public:
    static constexpr int kResizeMode = 1;
    static constexpr int kRotateMode = 0;
    static constexpr uint32_t kResizeCaptionStrRef = 10475;
    static constexpr uint32_t kRotateCaptionStrRef = 53180;

    // The six rotation buttons in the order of the form; kNoRotation when none is checked.
    enum Rotation {
        kNoRotation = -1,
        kCounterClockwise90 = 0,
        kCounterClockwise180,
        kCounterClockwise270,
        kClockwise90,
        kClockwise180,
        kClockwise270,
        kRotationCount
    };

    // Mode 1 resizes; any other mode rotates.
    static bool IsResizeMode(int mode) { return mode == kResizeMode; }
    // Mode 0 takes the rotate caption; every other mode keeps the localised resize caption.
    static uint32_t CaptionStrRef(int mode) { return mode == kRotateMode ? kRotateCaptionStrRef : kResizeCaptionStrRef; }
    // Counter-clockwise quarter turns of a checked button; 0 for none or an unknown one.
    static int32_t QuarterTurns(int rotation);
    // A preset row sets the columns from its width and the rows from its height; a row outside
    // the table changes nothing.
    static void ApplyPreset(int row, int32_t& rows, int32_t& columns);
};
