#pragma once

// Letter tables of LTR resources and the random walk that makes a name from them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace exobase_media {

inline constexpr size_t kLtrHeaderSize = 9;

// Cumulative next-letter probabilities. Kind 0 start, 1 middle, 2 end of a name.
struct LetterTables {
  int letterCount = 0;                // N
  std::vector<float> singles[3];      // [i]
  std::vector<float> pairs[3];        // [j * N + i]: after letter j
  std::vector<float> triples[3];      // [(j * N + k) * N + i]: after letters j, k
};

// Checks "LTR V1.0" and that the data holds every table, then copies them.
bool ReadLetterTables(const uint8_t* data, size_t size, LetterTables& tables);

// The character of a letter index, or 0 for an index without one.
char LetterCharacter(int index);

// Longest name kept: a name that reaches this length is dropped and made again.
inline constexpr size_t kMaxNameLength = 64;
// Names tried (including restarts) before a request gives up.
inline constexpr int kNameAttempts = 1000;

// Makes one name, first letter upper-case; each start of a name uses one of the attempts.
// Returns the empty string when they run out.
std::string GenerateLetterName(const LetterTables& tables, int& attemptsLeft, int (*random)());

}  // namespace exobase_media
