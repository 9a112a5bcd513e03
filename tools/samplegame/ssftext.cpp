/*
 * Compiles the text of a sound set into SSF bytes in two stages: token lines fill a vector indexed
 * by entry number, then the vector is serialised as header, offset table and records. A bad line
 * is reported and parsing goes on, so one run can list several errors. Bytes are written to the
 * output only when this run added no error.
 */
#include "ssftext.h"

#include <charconv>

#include "tokenlines.h"

namespace samplegame {

namespace {

constexpr size_t kMaxEntries = 1000;

// Succeeds only when the whole token is a number that fits the type: "12" passes, while "12x" and
// "" fail. A failed parse may still have changed `value`, as "12x" leaves 12 there.
template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

Bytes WriteSsf(const std::vector<SsfEntry>& entries) {
    const uint32_t count = static_cast<uint32_t>(entries.size());
    const uint32_t tableOffset = 16;
    // Records follow the table directly. With 3 entries the table fills bytes 16 to 27, records
    // start at 28, and entry 0, stored last, is at 28 + 20 * 2 = 68.
    const uint32_t firstEntry = tableOffset + 4 * count;
    ByteWriter out;
    out.Text("SSF ");
    out.Text("V1.0");
    out.U32(count);
    out.U32(tableOffset);
    // Entry i is stored at slot count - 1 - i.
    for (uint32_t i = 0; i < count; ++i) out.U32(firstEntry + 20 * (count - 1 - i));
    for (uint32_t slot = 0; slot < count; ++slot) {
        // Must mirror the slot formula of the offset table, or offsets would lead to other
        // entries' records.
        const SsfEntry& entry = entries[count - 1 - slot];
        out.Padded(entry.resRef, 16);
        out.U32(entry.strRef);
    }
    return out.Take();
}

bool CompileSsfText(const std::string& file, const std::string& text, Diagnostics& diagnostics, Bytes& out,
                    std::vector<std::pair<std::string, int>>& waves) {
    const int errorsBefore = diagnostics.ErrorCount();
    std::vector<SsfEntry> entries;
    bool sized = false;
    ForEachTokenLine(text, [&](const std::vector<std::string>& t, int line) {
        // Until a valid count is accepted, each token line is tried as the header and reported if
        // it is not one.
        if (!sized) {
            size_t count = 0;
            if (t.size() != 2 || t[0] != "entries" || !ParseNumber(t[1], count) || count > kMaxEntries) {
                diagnostics.Error(file, line, "expected first: entries <count>");
                return;
            }
            entries.resize(count);
            sized = true;
            return;
        }
        size_t index = 0;
        uint32_t strRef = 0xFFFFFFFF;
        if ((t.size() != 2 && t.size() != 3) || !ParseNumber(t[0], index) || (t.size() == 3 && !ParseNumber(t[2], strRef))) {
            diagnostics.Error(file, line, "expected: <index> <wave resref> [<StrRef>]");
            return;
        }
        if (index >= entries.size()) {
            diagnostics.Error(file, line, "entry " + t[0] + " is past the entry count");
            return;
        }
        if (t[1].size() > 16) {
            diagnostics.Error(file, line, "wave resref '" + t[1] + "' is over 16 characters");
            return;
        }
        if (!entries[index].resRef.empty()) diagnostics.Error(file, line, "entry " + t[0] + " is listed twice");
        entries[index] = {t[1], strRef};
        // Recorded even if a later line makes the compile fail.
        waves.emplace_back(t[1], line);
    });
    if (!sized) diagnostics.Error(file, 1, "no entry count");
    // Compared with the count at entry, since the diagnostics may already hold errors from other
    // sources.
    if (diagnostics.ErrorCount() != errorsBefore) return false;
    out = WriteSsf(entries);
    return true;
}

}  // namespace samplegame
