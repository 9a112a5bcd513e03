/*
 * Loads cumulative letter tables from LTR bytes and makes names by a random walk over them. After
 * the opening letters, each new one is drawn from the row selected by the two before it; a dead
 * end backs up one letter, and a walk that fails or grows too long starts afresh while attempts
 * last. Letters stay table indices until a finished name is turned into text.
 */
#include <cctype>
#include <cstring>

#include "exobase/mediabytes_internal.h"
#include "exobase/resltr_internal.h"

namespace exobase_media {

bool ReadLetterTables(const uint8_t* data, size_t size, LetterTables& tables) {
  // Cleared first, so a refusal leaves letterCount 0, from which the generator makes no name.
  tables = LetterTables();
  if (data == nullptr || size < kLtrHeaderSize) return false;
  if (std::memcmp(data, "LTR V1.0", 8) != 0) return false;
  const uint64_t n = data[8];
  const uint64_t floats = 3 * n + 3 * n * n + 3 * n * n * n;
  // The sum is 64-bit, so it cannot overflow for n up to 255; n = 28 needs 68292 floats, or 273168
  // bytes.
  if (floats * 4 > size - kLtrHeaderSize) return false;

  const uint8_t* p = data + kLtrHeaderSize;
  auto readInto = [&p](std::vector<float>& table, size_t at, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i, p += 4) table[at + i] = ReadF32LE(p);
  };
  tables.letterCount = static_cast<int>(n);
  for (int kind = 0; kind < 3; ++kind) {
    tables.singles[kind].assign(n, 0.0f);
    tables.pairs[kind].assign(n * n, 0.0f);
    tables.triples[kind].assign(n * n * n, 0.0f);
  }
  for (int kind = 0; kind < 3; ++kind) readInto(tables.singles[kind], 0, n);
  // Pairs are grouped by first letter: the start, middle and end rows for letter 0, then those for
  // letter 1.
  for (uint64_t j = 0; j < n; ++j) {
    for (int kind = 0; kind < 3; ++kind) readInto(tables.pairs[kind], j * n, n);
  }
  for (uint64_t j = 0; j < n; ++j) {
    for (uint64_t k = 0; k < n; ++k) {  // the second letter varies fastest
      for (int kind = 0; kind < 3; ++kind) readInto(tables.triples[kind], (j * n + k) * n, n);
    }
  }
  return true;
}

char LetterCharacter(int index) {
  if (index >= 0 && index < 26) return static_cast<char>('a' + index);
  if (index == 26) return '\'';
  if (index == 27) return '-';
  return 0;
}

namespace {

constexpr int kStart = 0;
constexpr int kMiddle = 1;
constexpr int kEnd = 2;

double RandomFraction(int (*random)()) { return random() / 32767.0; }

// The first letter whose cumulative value exceeds r; -1 when none does or the index has
// no character.
int ChooseLetter(const float* table, int n, double r) {
  // The comparison is strict: values 0.2, 0.5, 1.0 with r = 0.3 choose index 1, while a draw of
  // 32767 gives r = 1.0 and chooses nothing.
  for (int i = 0; i < n; ++i) {
    if (static_cast<double>(table[i]) > r) return LetterCharacter(i) != 0 ? i : -1;
  }
  return -1;
}

struct Walk {
  const LetterTables& tables;
  int n;

  const float* Pair(int kind, int j) const { return tables.pairs[kind].data() + j * n; }
  const float* Triple(int kind, int j, int k) const {
    return tables.triples[kind].data() + (static_cast<size_t>(j) * n + k) * n;
  }
};

}  // namespace

std::string GenerateLetterName(const LetterTables& tables, int& attemptsLeft, int (*random)()) {
  const int n = tables.letterCount;
  const Walk walk{tables, n};
  std::vector<int> name;
  while (attemptsLeft > 0) {
    --attemptsLeft;
    // Start: three letters from the start tables, drawn again until all three exist.
    const int a = n > 0 ? ChooseLetter(tables.singles[kStart].data(), n, RandomFraction(random))
                        : -1;
    const int b = a >= 0 ? ChooseLetter(walk.Pair(kStart, a), n, RandomFraction(random)) : -1;
    const int c = b >= 0 ? ChooseLetter(walk.Triple(kStart, a, b), n, RandomFraction(random))
                         : -1;
    if (a < 0 || b < 0 || c < 0) continue;
    name.assign({a, b, c});
    int backOff = 0;
    int x = b;
    int y = c;
    bool ended = false;
    bool restart = false;
    while (!ended && !restart) {
      const double r = RandomFraction(random);
      const int t = random() % 12;
      int d = -1;
      // An ending is tried when t is no more than the length: 4 values of 12 at three letters, all
      // of them from eleven on. If it yields nothing, the middle table is tried with the same r.
      if (static_cast<size_t>(t) <= name.size()) {
        d = ChooseLetter(walk.Triple(kEnd, x, y), n, r);
        ended = d >= 0;
      }
      if (!ended) d = ChooseLetter(walk.Triple(kMiddle, x, y), n, r);
      if (d >= 0) {
        name.push_back(d);
        x = y;
        y = d;
        if (name.size() >= kMaxNameLength) restart = true;  // too long: dropped
        continue;
      }
      // At most 100 letters are taken back per walk, and at least three must remain so that x and
      // y can be reloaded.
      if (name.size() < 4 || backOff > 99) {
        restart = true;
      } else {
        name.pop_back();
        ++backOff;
        x = name[name.size() - 2];
        y = name[name.size() - 1];
      }
    }
    if (restart) continue;
    std::string text;
    for (int index : name) text.push_back(LetterCharacter(index));
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
  }
  return std::string();
}

}  // namespace exobase_media
