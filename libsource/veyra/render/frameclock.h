#pragma once

// The frame clock: the length of the last frame, advanced once per frame.

#include <cstdint>

// Seconds; 0.1 before the first tick.
extern float VeyFrameTime;

void VeyFrameClockTick();

// The millisecond tick the clock reads; null restores the multimedia timer.
using VeyTickSource = uint32_t (*)();
void VeySetFrameClockSource(VeyTickSource source);
// Forgets the last tick and sets the frame time back to 0.1 (tests only).
void VeyFrameClockResetForTesting();
