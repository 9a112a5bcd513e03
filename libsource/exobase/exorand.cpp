/*
 * Produces 32-bit random numbers by XORing four shift-register components, and random strings by
 * folding a 128-byte entropy pool. Construction sets fixed states, fills the pool from the system
 * and folds it into 16 bytes that seed the components. AddEntropy changes only the pool, so new
 * entropy reaches the numbers only through Seed or a replaced zero byte. CExoRand just forwards,
 * and nothing here locks, so threads sharing an object must take turns.
 */
#include "exobase/exorand.h"

#include <cstring>

#include "exobase/exorand_internal.h"
#include "plat/sys/clock.h"
#include "plat/sys/sysinfo.h"

namespace {

struct ComponentConstants {
    uint32_t k, q, s, initialState;
};

constexpr ComponentConstants kComponentConstants[CExoRandInternal::kComponents] = {
    {31, 6, 20, 0x1745D12D},
    {29, 2, 12, 0x249248ED},
    {28, 13, 7, 0x333332F9},
    {25, 3, 15, 0x383EF9FA},
};

constexpr uint32_t kSeedLength = 16;

uint32_t ReadU32LE(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

}  // namespace

CExoRandInternal::CExoRandInternal(Start start) {
    for (int i = 0; i < kComponents; ++i) {
        const ComponentConstants& constants = kComponentConstants[i];
        k[i] = constants.k;
        q[i] = constants.q;
        s[i] = constants.s;
        kMinusS[i] = constants.k - constants.s;
        // Keeps the top k bits: k = 25 gives 0xFFFFFF80.
        mask[i] = 0xFFFFFFFFu << (32 - constants.k);
        z[i] = constants.initialState;
    }
    if (start == Start::InitialStates) return;
    AddSystemEntropy();
    // The states must be set by now, since this may call Rand. The string has no zero bytes, so
    // each seed is at least 0x01010101, above every component's limit.
    CExoString seed = GetRandomString(kSeedLength);
    const auto* bytes = reinterpret_cast<const uint8_t*>(seed.Text());
    Seed(ReadU32LE(bytes), ReadU32LE(bytes + 4), ReadU32LE(bytes + 8), ReadU32LE(bytes + 12));
}

uint32_t CExoRandInternal::Rand() {
    uint32_t result = 0;
    for (int i = 0; i < kComponents; ++i) {
        uint32_t b = ((z[i] << q[i]) ^ z[i]) >> kMinusS[i];
        // The kept bits and b do not overlap: with k = 31 and s = 20, the top 11 bits come from
        // the old state and the low 21 from b.
        z[i] = ((z[i] & mask[i]) << s[i]) ^ b;
        result ^= z[i];
    }
    return result;
}

void CExoRandInternal::Seed(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    seeded = true;
    const uint32_t seeds[kComponents] = {a, b, c, d};
    for (int i = 0; i < kComponents; ++i) {
        // A state at or below 2^(k - s) would degenerate: keep the old one.
        if (seeds[i] > (1u << kMinusS[i])) z[i] = seeds[i];
    }
    // Moves the states one step off the raw seeds; removing it would shift every seeded sequence.
    Rand();
}

void CExoRandInternal::AddEntropy(const void* bytes, uint32_t count) {
    const auto* source = static_cast<const uint8_t*>(bytes);
    // Longer inputs go in as pieces shorter than the ring.
    while (count > 0) {
        // 300 bytes go in as 127, 127 and 46, so a piece wraps at most once.
        uint32_t n = count < kPoolSize ? count : kPoolSize - 1;
        uint32_t position = poolPosition;
        // A piece ending exactly at the end takes the other branch, which sets the position to 0
        // and keeps it below 128.
        if (position + n < kPoolSize) {
            memcpy(pool + position, source, n);
            poolPosition = uint16_t(position + n);
        } else {
            uint32_t toEnd = kPoolSize - position;
            memcpy(pool + position, source, toEnd);
            memcpy(pool, source + toEnd, n - toEnd);
            poolPosition = uint16_t(position + n - kPoolSize);
        }
        source += n;
        count -= n;
    }
}

void CExoRandInternal::AddSystemEntropy() {
    plat::sys::RandomBytes(pool, kPoolSize);
    if (plat::sys::QueryPerformanceFrequency() != 0) {
        int64_t counter = plat::sys::QueryPerformanceCounter();
        uint8_t counterBytes[8];
        // Lowest byte first on any machine.
        for (int i = 0; i < 8; ++i) counterBytes[i] = uint8_t(uint64_t(counter) >> (8 * i));
        AddEntropy(counterBytes, sizeof counterBytes);
    }
    auto record = plat::sys::GetSystemInfo().Bytes();
    AddEntropy(record.data(), uint32_t(record.size()));
}

CExoString CExoRandInternal::GetRandomString(uint32_t length) {
    if (length == 0) return CExoString();
    if (length > kPoolSize) length = kPoolSize;
    uint8_t result[kPoolSize];
    memcpy(result, pool, length);
    uint32_t blocks = kPoolSize / length;
    uint32_t remainder = kPoolSize % length;
    // Block 0 is already copied. Length 48 folds in bytes 48 to 95 here, then the remaining 32
    // below.
    for (uint32_t block = 1; block < blocks; ++block) {
        for (uint32_t i = 0; i < length; ++i) result[i] ^= pool[block * length + i];
    }
    for (uint32_t i = 0; i < remainder; ++i) result[i] ^= pool[blocks * length + i];
    for (uint32_t i = 0; i < length; ++i) {
        // Replaces a zero with 1 to 250, which also advances the number stream.
        if (result[i] == 0) result[i] = uint8_t(Rand() % 250 + 1);
    }
    // Overwrites part of the pool, so the next string folds different bytes.
    AddEntropy(result, length);
    return CExoString(reinterpret_cast<const char*>(result), int(length));
}

CExoRand::CExoRand() : m_pcExoRandInternal(std::make_unique<CExoRandInternal>()) {}

CExoRand::~CExoRand() = default;

uint32_t CExoRand::Rand() { return m_pcExoRandInternal->Rand(); }

void CExoRand::Seed(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { m_pcExoRandInternal->Seed(a, b, c, d); }

void CExoRand::AddEntropy(const void* bytes, uint32_t count) { m_pcExoRandInternal->AddEntropy(bytes, count); }

void CExoRand::AddSystemEntropy() { m_pcExoRandInternal->AddSystemEntropy(); }

CExoString CExoRand::GetRandomString(uint32_t length) { return m_pcExoRandInternal->GetRandomString(length); }
