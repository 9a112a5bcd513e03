// Truncation of the cost arithmetic's wide intermediate values into 32 bits.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace itemcost {

// Truncates towards zero into the 32-bit range, saturating; NaN gives 0.
inline int32_t SaturateToInt32(long double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<long double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<long double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace itemcost
