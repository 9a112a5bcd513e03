/*
 * Turns the text after a keyword into numbers, flags, words and lists. Number and vector readers
 * parse into locals and store only when the whole value was read, so a bad line keeps the field's
 * earlier value. The scan helpers take the cursor by reference, which lets one reader chain
 * several numbers from a line. The three list readers share one template that picks a counted, raw
 * or endlist-terminated form and restores the list's count on refusal.
 */
#include "veyra/render/enginetext.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "veyra/render/console_internal.h"
#include "veyra/render/resourcestream.h"

namespace {

bool IsWordEnd(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* SkipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

// One whitespace-delimited word, as "%s" reads it.
std::string ScanWord(const char* text) {
    while (*text != '\0' && std::strchr(" \t\r\n\v\f", *text) != nullptr) ++text;
    const char* end = text;
    while (*end != '\0' && std::strchr(" \t\r\n\v\f", *end) == nullptr) ++end;
    return std::string(text, end);
}

// The range '\t' to '\r' covers tab, LF, vertical tab, form feed and CR, the same set that
// ScanWord spells out.
bool IsScanSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// scanf's "%d" and "%f" without the locale: the console's number readers.
bool ScanInt(const char*& text, int& out) { return console_internal::ParseInt(text, out); }
bool ScanFloat(const char*& text, float& out) { return console_internal::ParseFloat(text, out); }

// "%s" into a field of size bytes: the word is cut to size - 1 characters.
bool ScanWordInto(const char*& text, char* out, size_t size) {
    const char* start = text;
    while (IsScanSpace(*start)) ++start;
    const char* end = start;
    while (*end != '\0' && !IsScanSpace(*end)) ++end;
    if (end == start) return false;
    // One byte is kept for the terminator: a 40-character word in a 32-byte field keeps its first
    // 31 characters.
    const size_t length = std::min(static_cast<size_t>(end - start), size - 1);
    std::memcpy(out, start, length);
    out[length] = '\0';
    // The cursor passes the whole word, including any part that was cut, so the next read starts
    // at the following field and not inside a long name.
    text = end;
    return true;
}

// The quaternion of an axis and an angle in radians, the axis normalised.
void AxisAngleToQuaternion(float x, float y, float z, float angle, float& qx, float& qy, float& qz, float& qw) {
    Vector axis(x, y, z);
    axis.Normalize();
    const float s = std::sin(angle * 0.5f);
    qx = axis.x * s;
    qy = axis.y * s;
    qz = axis.z * s;
    qw = std::cos(angle * 0.5f);
}

// A prefix test in exact case: "endlist2" ends a list too, while "EndList" does not.
bool BeginsWithEndList(const char* line) { return std::strncmp(SkipBlanks(line), "endlist", 7) == 0; }

static_assert(sizeof(Vector) == 12, "raw vector lists hold three floats a value");

// Appends to out in the form that the key line selects; parseItem reads one text line into one
// value and is not used for raw data.
template <class T, class ParseItem>
bool ParseList(const char* text, List<T>& out, OpenResource* stream, ParseItem parseItem) {
    // Refusing sets the count back to this, which drops what this call added and keeps the items
    // that were there before.
    const int before = out.count;
    auto refuse = [&] {
        out.count = before;
        return false;
    };
    int count = 0;
    char letter = 0;
    const int fields = VeyParseListCount(text, count, letter);
    // Checked before anything is read, so the raw size stays small enough for an int: at most
    // 65536 * 12 = 786432 bytes for vectors.
    if (fields >= 1 && (count < 0 || count > kVeyMaxListItems)) return refuse();
    // With no stream there are no items to read, so only an explicit count of 0 succeeds.
    if (stream == nullptr) return fields >= 1 && count == 0 ? true : refuse();
    if (fields == 2) {
        // Raw bytes follow the key line; the record is the value's own layout.
        const int64_t bytes = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(T));
        if (bytes == 0) return true;
        void* block = VeyResourceReadBlock(static_cast<int>(bytes), stream);
        if (block == nullptr) return refuse();
        const auto* data = static_cast<const uint8_t*>(block);
        for (int i = 0; i < count; ++i) {
            T value{};
            // memcpy makes no demand on the alignment of the block.
            std::memcpy(&value, data + static_cast<size_t>(i) * sizeof(T), sizeof(T));
            out.Add(value);
        }
        // The block is released here only when the stream has a file; otherwise it is left alone.
        if (stream->file != nullptr) std::free(block);
        return true;
    }
    if (fields == 1) {
        for (int i = 0; i < count; ++i) {
            const char* line = VeyResourceReadLineFrom(stream);
            if (line == nullptr) return refuse();
            T value{};
            // A line that cannot be parsed still adds an item with its initial value, so item
            // numbers keep matching line numbers.
            parseItem(SkipBlanks(line), value);
            out.Add(value);
        }
        return true;
    }
    for (;;) {
        const char* line = VeyResourceReadLineFrom(stream);
        // Running out of lines ends this form normally, whereas in the counted form above it is a
        // refusal.
        if (line == nullptr || BeginsWithEndList(line)) return true;
        // Tested before adding, so exactly 65536 items are accepted and one more value line
        // refuses the whole list.
        if (out.count - before >= kVeyMaxListItems) return refuse();
        T value{};
        parseItem(SkipBlanks(line), value);
        out.Add(value);
    }
}

}  // namespace

std::string VeyFirstWord(const char* line) {
    if (line == nullptr) return {};
    const char* end = line;
    while (!IsWordEnd(*end)) ++end;
    return std::string(line, end);
}

bool VeyIsKeyword(const char* line, const char* keyword) {
    if (line == nullptr || keyword == nullptr) return false;
    const size_t length = std::strlen(keyword);
    // line[length] is read only after that many characters matched, so it lies within the string.
    // The keyword "map" matches "MAP x" but not "mapping".
    return strncasecmp(line, keyword, length) == 0 && IsWordEnd(line[length]);
}

void VeyParseFloat(const char* text, float& out) {
    float value = 0;
    if (text != nullptr && ScanFloat(text, value)) out = value;
}

void VeyParseVector(const char* text, Vector& out) {
    float x = 0, y = 0, z = 0;
    // The chain stops at the first number that fails, so "1 2" leaves out untouched instead of
    // half written.
    if (text != nullptr && ScanFloat(text, x) && ScanFloat(text, y) && ScanFloat(text, z)) out = Vector(x, y, z);
}

void VeyParseVector4(const char* text, Vector4& out) {
    float x = 0, y = 0, z = 0, w = 0;
    if (text != nullptr && ScanFloat(text, x) && ScanFloat(text, y) && ScanFloat(text, z) && ScanFloat(text, w)) {
        out.x = x;
        out.y = y;
        out.z = z;
        out.w = w;
    }
}

// Wraps instead of refusing: 65535 is stored as -1 and 65537 as 1, both of which VeyParseInt16
// rejects.
void VeyParseShort(const char* text, int16_t& out) {
    int value = 0;
    if (text != nullptr && ScanInt(text, value))
        out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned>(value) & 0xFFFFu));
}

void VeyParseInt16(const char* text, int16_t& out) {
    int value = 0;
    if (text != nullptr && ScanInt(text, value) && value >= INT16_MIN && value <= INT16_MAX)
        out = static_cast<int16_t>(value);
}

void VeyParseAxisAngle(const char* text, Quaternion& out) {
    float x = 0, y = 0, z = 0, angle = 0;
    if (text == nullptr || !(ScanFloat(text, x) && ScanFloat(text, y) && ScanFloat(text, z) && ScanFloat(text, angle)))
        return;
    // A zero axis has no direction to normalise, so it is answered before the conversion.
    if (x == 0.0f && y == 0.0f && z == 0.0f) {
        out = Quaternion{1.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    AxisAngleToQuaternion(x, y, z, angle, out.x, out.y, out.z, out.w);
}

int VeyParseKey(const char* text, VeyGenericKey& out) {
    float numbers[kVeyKeyNumbers] = {};
    int read = 0;
    while (text != nullptr && read < kVeyKeyNumbers && ScanFloat(text, numbers[read])) ++read;
    if (read == 0) return 0;
    // The inputs are passed by value, so the same elements can receive the result. "2 0 0 1
    // 3.14159" becomes time 2 and roughly the quaternion (0, 0, 1, 0).
    if (read == 5) AxisAngleToQuaternion(numbers[1], numbers[2], numbers[3], numbers[4], numbers[1], numbers[2],
                                         numbers[3], numbers[4]);
    out.time = numbers[0];
    for (int i = 1; i < read; ++i) out.values[i - 1] = numbers[i];
    // The count includes the time, so count - 1 values are valid; later entries keep what the
    // caller had in them.
    out.count = read;
    return read;
}

// The pointer table fixes the order of the fields on the line. Numbers go straight into out, and
// reading stops at the first one that fails.
int VeyParseFace(const char* text, VeyFaceFields& out) {
    int* const fields[8] = {&out.vertexIndices[0], &out.vertexIndices[1], &out.vertexIndices[2], &out.smoothGroup,
                            &out.texIndices[0],    &out.texIndices[1],    &out.texIndices[2],    &out.materialId};
    int read = 0;
    while (text != nullptr && read < 8 && ScanInt(text, *fields[read])) ++read;
    return read;
}

int VeyParseSkinWeight(const char* text, VeySkinWeightFields& out) {
    int fields = 0;
    for (int pair = 0; pair < 4 && text != nullptr; ++pair) {
        if (!ScanWordInto(text, out.boneNames[pair], sizeof out.boneNames[pair])) break;
        ++fields;
        if (!ScanFloat(text, out.weights[pair])) break;
        ++fields;
    }
    // Integer division drops a name without a weight: "Hip 0.5 Leg" reads three fields and gives
    // one pair, though the second name has already been written.
    out.pairCount = fields / 2;
    return out.pairCount;
}

// Any integer is stored as it is, so "7" gives 7 and not 1. VeyParseIntList relies on this to read
// its items.
void VeyParseBool(const char* text, int& out) {
    if (text == nullptr) return;
    int value = 0;
    const char* cursor = text;
    if (ScanInt(cursor, value)) {
        out = value;
        return;
    }
    const std::string word = ScanWord(text);
    if (strcasecmp(word.c_str(), "TRUE") == 0) out = 1;
    if (strcasecmp(word.c_str(), "FALSE") == 0) out = 0;
}

void VeyParseBoolByte(const char* text, uint8_t& out) {
    if (text == nullptr) return;
    // The whole word is compared, so "2" or "1.0" leaves out unchanged, unlike in VeyParseBool.
    const std::string word = ScanWord(text);
    if (strcasecmp(word.c_str(), "true") == 0 || word == "1") out = 1;
    if (strcasecmp(word.c_str(), "false") == 0 || word == "0") out = 0;
}

bool VeyParseWord(const char* text, std::string& out, size_t maxLength) {
    if (text == nullptr) return true;
    std::string word = ScanWord(text);
    if (word.empty()) return true;
    if (word.size() > maxLength) return false;
    out = std::move(word);
    return true;
}

bool VeyParseFloatList(const char* text, List<float>& out, OpenResource* stream) {
    return ParseList(text, out, stream, [](const char* line, float& value) { VeyParseFloat(line, value); });
}

bool VeyParseVectorList(const char* text, List<Vector>& out, OpenResource* stream) {
    return ParseList(text, out, stream, [](const char* line, Vector& value) { VeyParseVector(line, value); });
}

bool VeyParseIntList(const char* text, List<int>& out, OpenResource* stream) {
    return ParseList(text, out, stream, [](const char* line, int& value) { VeyParseBool(line, value); });
}

// "12 f" gives count 12, letter 'f' and 2; "12" gives 1; "f" gives 0. Any non-space character
// counts as the letter.
int VeyParseListCount(const char* text, int& count, char& letter) {
    if (text == nullptr || !ScanInt(text, count)) return 0;
    while (IsScanSpace(*text)) ++text;
    if (*text == '\0') return 1;
    letter = *text;
    return 2;
}

// The public scanners add the null test that the internal ones leave to their callers.
bool VeyScanFloat(const char*& text, float& out) { return text != nullptr && ScanFloat(text, out); }
bool VeyScanInt(const char*& text, int& out) { return text != nullptr && ScanInt(text, out); }
bool VeyBeginsWithEndList(const char* line) { return line != nullptr && BeginsWithEndList(line); }
