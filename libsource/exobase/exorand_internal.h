// The state of CExoRand: four Tausworthe components and a 128-byte entropy ring.
#pragma once

#include <cstdint>

#include "exobase/exostring.h"

class CExoRandInternal {
public:
    static constexpr uint32_t kPoolSize = 128;
    static constexpr int kComponents = 4;

    enum class Start { SeedFromSystem, InitialStates };
    // SeedFromSystem runs the full construction; InitialStates stops after the
    // fixed states and an empty pool (used to check known sequences).
    explicit CExoRandInternal(Start start = Start::SeedFromSystem);

    uint32_t Rand();
    // A component takes its value only when it is above 2^(k - s).
    void Seed(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    void AddEntropy(const void* bytes, uint32_t count);
    void AddSystemEntropy();
    CExoString GetRandomString(uint32_t length);

    uint32_t z[kComponents];
    uint32_t k[kComponents];
    uint32_t q[kComponents];
    uint32_t s[kComponents];
    uint32_t kMinusS[kComponents];
    uint32_t mask[kComponents];
    bool seeded = false;
    uint8_t pool[kPoolSize] = {};
    uint16_t poolPosition = 0;
};
