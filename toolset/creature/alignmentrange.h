// Alignment values 0 to 100 on one axis: ranges of allowed values and the fit of a value into
// an allowed range outside an excluded band.
#pragma once
#include <algorithm>
#include <cstdint>

struct AlignmentRange {
    int32_t Min = 1;
    int32_t Max = -1;

    static AlignmentRange Empty() { return {1, -1}; }
    static AlignmentRange Of(int32_t min, int32_t max) { return {min, max}; }
    bool IsEmpty() const { return Max < Min; }
    bool Contains(int32_t value) const { return !IsEmpty() && value >= Min && value <= Max; }
    // Only for a range that is not empty.
    int32_t Clamp(int32_t value) const { return value > Max ? Max : (value < Min ? Min : value); }
    // 0 inside the range.
    int32_t Distance(int32_t value) const { return value > Max ? value - Max : (value < Min ? Min - value : 0); }
    AlignmentRange Intersect(const AlignmentRange& other) const {
        return {std::max(Min, other.Min), std::min(Max, other.Max)};
    }
};

struct AlignmentFit {
    bool Fits = false;
    int32_t Value = 0;
};

// The value moved into `allowed` and out of `excluded`, leaving the band upwards when the allowed
// range reaches above it, else downwards.
AlignmentFit FitAlignmentAxis(int32_t value, const AlignmentRange& allowed, const AlignmentRange& excluded);
