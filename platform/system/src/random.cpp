/*
 * Steps one process-wide linear congruential state without a lock; a result is bits 16 to 30 of
 * the new state, so 0 to 32767.
 */
#include "plat/sys/random.h"

#include <atomic>

namespace plat::sys {

namespace {
std::atomic<uint32_t> gCrtRandState{1};
}

int CrtRand() {
    uint32_t state = gCrtRandState.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = state * 214013u + 2531011u;
    } while (!gCrtRandState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    // From state 1 the next state is 2745024, which gives 41.
    return static_cast<int>((next >> 16) & 0x7FFFu);
}

void CrtSrand(uint32_t seed) { gCrtRandState.store(seed, std::memory_order_relaxed); }

}  // namespace plat::sys
