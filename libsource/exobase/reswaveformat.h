#pragma once

#include <cstdint>

// The wave format of a "fmt " chunk; fields a short chunk does not hold are 0.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSecond = 0;
  uint32_t averageBytesPerSecond = 0;
  uint16_t blockAlignment = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;
};
