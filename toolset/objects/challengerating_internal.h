// The rounding step of the challenge rating, shared with its tests.
#pragma once
#include <cstdint>

// Lowers a sum by 0.25 between 0.75 and 1.5 and by 0.35 at or below 0.75 (or when it is
// not a number), then returns its whole part, plus one when the fraction is above one half.
int64_t RoundChallengeRatingSum(float& sum);
