/*
 * Turns a list of example names into cumulative letter tables. The text is read and checked first,
 * then the accepted names are counted by position and letter context, each row of counts becomes
 * running fractions, and the tables are written as floats. Counting relies on the check having
 * passed, since letters serve directly as array indices.
 */
#include "ltrtext.h"

#include <sstream>

namespace samplegame {

namespace {

constexpr int kLetters = 28;  // a to z, the apostrophe and the hyphen
constexpr int kStart = 0, kMiddle = 1, kEnd = 2;

int LetterIndex(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c == '\'') return 26;
    if (c == '-') return 27;
    return -1;
}

// Counts turned into cumulative fractions, row by row of `kLetters` entries.
void Accumulate(std::vector<double>& counts) {
    for (size_t row = 0; row < counts.size(); row += kLetters) {
        double total = 0;
        for (int i = 0; i < kLetters; ++i) total += counts[row + i];
        // A context no name contains keeps its row of zeros, which also avoids dividing by zero.
        if (total <= 0) continue;
        double running = 0;
        for (int i = 0; i < kLetters; ++i) {
            running += counts[row + i];
            // Counts of 1 for a and 3 for c give 0.25, 0.25, 1 and then 1 to the row's end; an
            // unseen letter repeats its predecessor's value.
            counts[row + i] = running / total;
        }
    }
}

}  // namespace

// Each name must hold at least three characters, all known to LetterIndex, because nothing here
// checks the indices.
Bytes WriteLetterTables(const std::vector<std::string>& names) {
    const size_t n = kLetters;
    std::vector<double> singles[3], pairs[3], triples[3];
    for (int kind = 0; kind < 3; ++kind) {
        singles[kind].assign(n, 0);
        pairs[kind].assign(n * n, 0);
        triples[kind].assign(n * n * n, 0);
    }
    for (const std::string& name : names) {
        std::vector<int> letters;
        for (char c : name) letters.push_back(LetterIndex(c));
        singles[kStart][letters[0]] += 1;
        pairs[kStart][letters[0] * n + letters[1]] += 1;
        triples[kStart][(letters[0] * n + letters[1]) * n + letters[2]] += 1;
        for (size_t i = 3; i < letters.size(); ++i) {
            // "Anna" (0, 13, 13, 0) has no middle letter: its last a goes to the end table at (13
            // * 28 + 13) * 28 + 0 = 10556.
            const int kind = i + 1 == letters.size() ? kEnd : kMiddle;
            triples[kind][(letters[i - 2] * n + letters[i - 1]) * n + letters[i]] += 1;
        }
    }
    for (int kind = 0; kind < 3; ++kind) {
        Accumulate(singles[kind]);
        Accumulate(pairs[kind]);
        Accumulate(triples[kind]);
    }
    ByteWriter out;
    out.Text("LTR V1.0");
    out.U8(static_cast<uint8_t>(n));
    for (int kind = 0; kind < 3; ++kind)
        for (size_t i = 0; i < n; ++i) out.F32(static_cast<float>(singles[kind][i]));
    // The three kinds alternate within each leading letter, so the loop order is the file layout.
    // Middle and end pairs are never counted and go out as zeros.
    for (size_t j = 0; j < n; ++j)
        for (int kind = 0; kind < 3; ++kind)
            for (size_t i = 0; i < n; ++i) out.F32(static_cast<float>(pairs[kind][j * n + i]));
    for (size_t j = 0; j < n; ++j)
        for (size_t k = 0; k < n; ++k)
            for (int kind = 0; kind < 3; ++kind)
                for (size_t i = 0; i < n; ++i) out.F32(static_cast<float>(triples[kind][(j * n + k) * n + i]));
    return out.Take();
}

bool CompileLetterTableText(const std::string& file, const std::string& text, Diagnostics& diagnostics, Bytes& out) {
    std::vector<std::string> names;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool good = true;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        bool letters = line.size() >= 4;
        for (char c : line) letters = letters && LetterIndex(c) >= 0;
        if (!letters) {
            diagnostics.Error(file, number, "a name needs four or more letters (a-z, ' and -)");
            good = false;
            continue;
        }
        names.push_back(line);
    }
    if (names.empty()) {
        diagnostics.Error(file, 0, "no names");
        return false;
    }
    // Bad lines don't stop the reading, so one run reports them all; out stays untouched on
    // failure.
    if (!good) return false;
    out = WriteLetterTables(names);
    return true;
}

}  // namespace samplegame
