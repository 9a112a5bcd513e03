#include "veyra/render/enginetext.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

bool BeginsWithEndList(const char* line) { return std::strncmp(SkipBlanks(line), "endlist", 7) == 0; }

static_assert(sizeof(Vector) == 12, "raw vector lists hold three floats a value");

template <class T, class ParseItem>
bool ParseList(const char* text, List<T>& out, OpenResource* stream, ParseItem parseItem) {
    const int before = out.count;
    auto refuse = [&] {
        out.count = before;
        return false;
    };
    int count = 0;
    char letter = 0;
    const int fields = text != nullptr ? std::sscanf(text, "%d %c", &count, &letter) : 0;
    if (fields >= 1 && (count < 0 || count > kVeyMaxListItems)) return refuse();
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
            std::memcpy(&value, data + static_cast<size_t>(i) * sizeof(T), sizeof(T));
            out.Add(value);
        }
        if (stream->file != nullptr) std::free(block);
        return true;
    }
    if (fields == 1) {
        for (int i = 0; i < count; ++i) {
            const char* line = VeyResourceReadLineFrom(stream);
            if (line == nullptr) return refuse();
            T value{};
            parseItem(SkipBlanks(line), value);
            out.Add(value);
        }
        return true;
    }
    for (;;) {
        const char* line = VeyResourceReadLineFrom(stream);
        if (line == nullptr || BeginsWithEndList(line)) return true;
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
    return strncasecmp(line, keyword, length) == 0 && IsWordEnd(line[length]);
}

void VeyParseFloat(const char* text, float& out) {
    float value = 0;
    if (text != nullptr && std::sscanf(text, "%f", &value) == 1) out = value;
}

void VeyParseVector(const char* text, Vector& out) {
    float x = 0, y = 0, z = 0;
    if (text != nullptr && std::sscanf(text, "%f %f %f", &x, &y, &z) == 3) out = Vector(x, y, z);
}

void VeyParseShort(const char* text, int16_t& out) {
    int value = 0;
    if (text != nullptr && std::sscanf(text, "%d", &value) == 1)
        out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned>(value) & 0xFFFFu));
}

void VeyParseBool(const char* text, int& out) {
    if (text == nullptr) return;
    int value = 0;
    if (std::sscanf(text, "%d", &value) == 1) {
        out = value;
        return;
    }
    const std::string word = ScanWord(text);
    if (strcasecmp(word.c_str(), "TRUE") == 0) out = 1;
    if (strcasecmp(word.c_str(), "FALSE") == 0) out = 0;
}

void VeyParseBoolByte(const char* text, uint8_t& out) {
    if (text == nullptr) return;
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
