// The program's one C-runtime style random sequence (0..32767).
#pragma once

#include <cstdint>

namespace plat::sys {

inline constexpr int kCrtRandMax = 0x7FFF;

// s = s * 214013 + 2531011, returning (s >> 16) & 0x7FFF. The state starts at 1.
int CrtRand();
void CrtSrand(uint32_t seed);

}  // namespace plat::sys
