/*
 * Compiles a line-based text description into a binary GFF V3.2 file. Compiler::Run keeps the
 * meaningful lines with their source numbers, checks the header line, then descends through
 * ParseFields and ParseField, which call each other for nested structs and share the cursor
 * position_. Structs land in one flat list and refer to each other by index. Write runs only after
 * the whole text has parsed; it numbers fields and labels and lays out the six blocks. The first
 * error is reported and ends the parse, while resrefs, dwords and strrefs are collected in the
 * result along the way.
 */
#include "gfftext.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <type_traits>
#include <map>
#include <sstream>

namespace samplegame {

namespace {

// Serves as the id of the top-level struct and as the data word of a struct without fields.
constexpr uint32_t kNoData = 0xFFFFFFFF;

// The values are written to the file as type codes, so the order of the names is part of the
// format: kByte is 0 and kList is 15.
enum FieldType : uint32_t {
    kByte = 0, kChar, kWord, kShort, kDword, kInt, kDword64, kInt64, kFloat, kDouble,
    kExoString, kResRef, kLocString, kVoid, kStruct, kList,
};

const std::map<std::string, uint32_t>& TypeNames() {
    static const std::map<std::string, uint32_t> names = {
        {"BYTE", kByte},       {"CHAR", kChar},       {"WORD", kWord},         {"SHORT", kShort},
        {"DWORD", kDword},     {"INT", kInt},         {"DWORD64", kDword64},   {"INT64", kInt64},
        {"FLOAT", kFloat},     {"DOUBLE", kDouble},   {"CEXOSTRING", kExoString}, {"RESREF", kResRef},
        {"CEXOLOCSTRING", kLocString}, {"VOID", kVoid}, {"STRUCT", kStruct},  {"LIST", kList},
    };
    return names;
}

// One parsed field. Which member holds the value depends on `type`; Write picks between `simple`
// and `complex` by whether `complex` is empty, so a type kept in field data must produce at least
// one byte there.
struct Field {
    std::string label;
    uint32_t type = 0;
    uint32_t simple = 0;   // value of the types stored in the record
    Bytes complex;         // field data of the others
    uint32_t child = 0;    // struct index of a STRUCT field
    std::vector<uint32_t> elements;  // struct indices of a LIST field
};

struct Struct {
    uint32_t id = 0;
    std::vector<Field> fields;
};

// `number` is the line's position in the source text, counted from 1 with blank and comment lines
// included, so errors point at the right place.
struct Line {
    int number;
    std::string text;  // trimmed
};

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Accepts decimal or 0x-prefixed hex with an optional leading minus, and the digits must fill the
// whole text: "-0x10" gives -16, while "0x" and "12a" fail. `value` may be assigned even when the
// result is false, so it counts only on true.
template <typename T>
bool ParseInteger(const std::string& text, T& value) {
    int base = 10;
    std::string digits = text;
    bool negative = false;
    if (!digits.empty() && digits[0] == '-') {
        negative = true;
        digits = digits.substr(1);
    }
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits = digits.substr(2);
    }
    if (digits.empty()) return false;
    unsigned long long magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (error != std::errc() || end != digits.data() + digits.size()) return false;
    if (negative) {
        const long long signedValue = -static_cast<long long>(magnitude);
        value = static_cast<T>(signedValue);
        // An unsigned target refuses any minus sign, even "-0". For a signed one the lower limit
        // is checked here: "-200" fails for int8_t.
        return std::is_signed_v<T> ? signedValue >= static_cast<long long>(std::numeric_limits<T>::min())
                                   : false;
    }
    value = static_cast<T>(magnitude);
    // The check uses the full magnitude, not the narrowed value: "300" for uint8_t leaves 44 in
    // `value` but returns false.
    return magnitude <= static_cast<unsigned long long>(std::numeric_limits<T>::max());
}

// A double-quoted text with \" \\ \n \t escapes; `rest` receives what follows it.
bool ParseQuoted(const std::string& text, std::string& value, std::string& rest) {
    if (text.empty() || text[0] != '"') return false;
    value.clear();
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            rest = Trim(text.substr(i + 1));
            return true;
        }
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            value += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            value += c;
        }
    }
    // The text ended without a closing quote; `value` then holds a partial text and `rest` is
    // untouched.
    return false;
}

// Used for one text: lines_, structs_ and position_ are not reset. It holds references to the
// diagnostics and the result, so both must outlive it.
class Compiler {
public:
    Compiler(const std::string& fileName, Diagnostics& diagnostics, GffText& result)
        : fileName_(fileName), diagnostics_(diagnostics), result_(result) {}

    bool Run(const std::string& text) {
        std::istringstream stream(text);
        std::string raw;
        int number = 0;
        while (std::getline(stream, raw)) {
            ++number;
            const std::string line = Trim(raw);
            // Only a line that starts with '#' is a comment; a '#' later in a line stays part of
            // it.
            if (line.empty() || line[0] == '#') continue;
            lines_.push_back({number, line});
        }
        if (lines_.empty()) return Fail(1, "empty GFF text");
        std::istringstream header(lines_[0].text);
        std::string magic, version, quotedType;
        header >> magic;
        std::string rest;
        const std::string afterMagic = Trim(lines_[0].text.substr(magic.size()));
        // The type must be exactly four characters between the quotes, so shorter ones carry their
        // blanks, as in GFF "UTC " V3.2. Write copies it unpadded into the header.
        if (magic != "GFF" || !ParseQuoted(afterMagic, quotedType, rest) || quotedType.size() != 4 || rest != "V3.2")
            return Fail(lines_[0].number, "first line must be GFF \"TYPE\" V3.2");
        result_.fileType = quotedType;
        // The top-level struct must be entry 0, ahead of all nested ones.
        structs_.push_back({kNoData, {}});
        position_ = 1;
        if (!ParseFields(0, "")) return false;
        if (position_ < lines_.size()) return Fail(lines_[position_].number, "unexpected '" + lines_[position_].text + "'");
        Write();
        return ok_;
    }

private:
    // Always returns false, so callers can report and leave in one statement; each of them passes
    // the false up, so one error ends the parse.
    bool Fail(int line, const std::string& message) {
        diagnostics_.Error(fileName_, line, message);
        ok_ = false;
        return false;
    }

    // Fields of struct `index` up to the closing `terminator` line ("" for the end of the text).
    bool ParseFields(uint32_t index, const std::string& terminator) {
        // Labels must be unique within one struct only; a nested struct gets its own map through
        // the recursive call.
        std::map<std::string, int> seen;
        while (position_ < lines_.size()) {
            const Line& line = lines_[position_];
            // Blank lines were dropped, so an empty terminator matches no line and the top-level
            // struct runs to the end of the text.
            if (line.text == terminator) {
                ++position_;
                return true;
            }
            if (line.text == "}" || line.text == "]") return Fail(line.number, "unmatched '" + line.text + "'");
            // The cursor moves on before the field is parsed, because a STRUCT or LIST field reads
            // its body from the lines after this one. `line` stays valid, as lines_ no longer
            // grows.
            ++position_;
            Field field;
            if (!ParseField(line, field)) return false;
            if (!seen.emplace(field.label, line.number).second)
                return Fail(line.number, "duplicate label '" + field.label + "'");
            // The struct is looked up by index again here: nested structs parsed in between may
            // have grown structs_ and moved its elements, so a reference taken earlier could
            // dangle.
            structs_[index].fields.push_back(std::move(field));
        }
        if (!terminator.empty()) return Fail(lines_.back().number, "missing '" + terminator + "'");
        return true;
    }

    // `text` is what follows the brace, already trimmed. The id is unsigned, so id=7 and
    // id=0xFFFFFFFF pass and id=-1 does not.
    bool ParseStructId(const Line& line, const std::string& text, uint32_t& id) {
        if (text.rfind("id=", 0) != 0 || !ParseInteger(text.substr(3), id))
            return Fail(line.number, "expected id=N after '{'");
        return true;
    }

    // A struct gets its index before its fields are parsed, so parents always come before their
    // children in the file.
    uint32_t NewStruct(uint32_t id) {
        structs_.push_back({id, {}});
        return static_cast<uint32_t>(structs_.size() - 1);
    }

    // Splits the line into label, type name and value, then decodes the value by type. Values that
    // fit 32 bits go to `simple`, others to `complex`; structs and lists keep indices and consume
    // further lines.
    bool ParseField(const Line& line, Field& field) {
        std::string rest;
        if (line.text[0] == '"') {
            // A label holding blanks is quoted.
            if (!ParseQuoted(line.text, field.label, rest) || rest.empty())
                return Fail(line.number, "expected '<label> <TYPE> <value>'");
        } else {
            const size_t labelEnd = line.text.find_first_of(" \t");
            if (labelEnd == std::string::npos) return Fail(line.number, "expected '<label> <TYPE> <value>'");
            field.label = line.text.substr(0, labelEnd);
            rest = Trim(line.text.substr(labelEnd));
        }
        // Labels are stored in 16-byte slots; a longer one would be cut, and two different labels
        // could end up the same.
        if (field.label.size() > 16) return Fail(line.number, "label '" + field.label + "' is over 16 characters");
        const size_t typeEnd = rest.find_first_of(" \t");
        const std::string typeName = rest.substr(0, typeEnd);
        // A type without a value leaves `value` empty. VOID and RESREF accept that as empty data;
        // the number types and CEXOSTRING refuse it.
        const std::string value = typeEnd == std::string::npos ? "" : Trim(rest.substr(typeEnd));
        const auto type = TypeNames().find(typeName);
        if (type == TypeNames().end()) return Fail(line.number, "unknown GFF type '" + typeName + "'");
        field.type = type->second;
        ByteWriter data;
        switch (field.type) {
        // Narrow signed values pass through their unsigned type, so the upper bits stay zero: CHAR
        // -1 is stored as 0x000000FF and SHORT -2 as 0x0000FFFE.
        case kByte: case kChar: case kWord: case kShort: case kDword: case kInt: {
            bool parsed = false;
            if (field.type == kByte) { uint8_t v; parsed = ParseInteger(value, v); field.simple = v; }
            if (field.type == kChar) { int8_t v; parsed = ParseInteger(value, v); field.simple = static_cast<uint8_t>(v); }
            if (field.type == kWord) { uint16_t v; parsed = ParseInteger(value, v); field.simple = v; }
            if (field.type == kShort) { int16_t v; parsed = ParseInteger(value, v); field.simple = static_cast<uint16_t>(v); }
            if (field.type == kDword) {
                uint32_t v;
                parsed = ParseInteger(value, v);
                field.simple = v;
                // Recorded in decimal whatever the notation in the source: 0x10 is listed as "16".
                if (parsed) result_.dwords.push_back({field.label, std::to_string(v), line.number});
            }
            if (field.type == kInt) { int32_t v; parsed = ParseInteger(value, v); field.simple = static_cast<uint32_t>(v); }
            if (!parsed) return Fail(line.number, "bad " + typeName + " value '" + value + "'");
            return true;
        }
        case kFloat: case kDouble: {
            double number = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
            if (value.empty() || error != std::errc() || end != value.data() + value.size())
                return Fail(line.number, "bad " + typeName + " value '" + value + "'");
            // FLOAT fits the record, so its bits go to `simple` and `data` stays empty, which
            // makes Write store the value inline. 1.5 becomes 0x3FC00000. DOUBLE takes 8 bytes of
            // field data.
            if (field.type == kFloat) {
                const float single = static_cast<float>(number);
                std::memcpy(&field.simple, &single, 4);
            } else {
                data.F64(number);
            }
            break;
        }
        case kDword64: case kInt64: {
            uint64_t unsignedValue = 0;
            int64_t signedValue = 0;
            const bool parsed = field.type == kDword64 ? ParseInteger(value, unsignedValue) : ParseInteger(value, signedValue);
            if (!parsed) return Fail(line.number, "bad " + typeName + " value '" + value + "'");
            data.U64(field.type == kDword64 ? unsignedValue : static_cast<uint64_t>(signedValue));
            break;
        }
        case kExoString: {
            std::string text, after;
            if (!ParseQuoted(value, text, after) || !after.empty()) return Fail(line.number, "expected a quoted text");
            data.U32(static_cast<uint32_t>(text.size()));
            data.Text(text);
            break;
        }
        case kResRef: {
            // Quotes are optional: without them the whole value is the name. An empty name is
            // allowed and written as a single zero length byte, but it is not listed in resRefs.
            std::string name = value, after;
            if (!value.empty() && value[0] == '"' && (!ParseQuoted(value, name, after) || !after.empty()))
                return Fail(line.number, "bad resref");
            if (name.size() > 16) return Fail(line.number, "resref '" + name + "' is over 16 characters");
            if (!name.empty()) result_.resRefs.push_back({field.label, name, line.number});
            data.U8(static_cast<uint8_t>(name.size()));
            data.Text(name);
            break;
        }
        case kLocString:
            if (!ParseLocString(line, value, data)) return false;
            break;
        case kVoid: {
            if (value.size() % 2 != 0) return Fail(line.number, "VOID needs an even number of hex digits");
            data.U32(static_cast<uint32_t>(value.size() / 2));
            for (size_t i = 0; i < value.size(); i += 2) {
                uint8_t byte;
                // Both digits must be consumed, so "4G" fails although its first digit is valid.
                // 0A1F gives the length 2 and the bytes 0A 1F.
                const auto [end, error] = std::from_chars(value.data() + i, value.data() + i + 2, byte, 16);
                if (error != std::errc() || end != value.data() + i + 2) return Fail(line.number, "bad hex byte");
                data.U8(byte);
            }
            break;
        }
        case kStruct: {
            if (value.rfind("{", 0) != 0) return Fail(line.number, "expected '{ id=N' after STRUCT");
            uint32_t id;
            // The id stands on the field's own line, as in STRUCT { id=5, and the fields follow
            // until a line that is just "}".
            if (!ParseStructId(line, Trim(value.substr(1)), id)) return false;
            field.child = NewStruct(id);
            return ParseFields(field.child, "}");
        }
        case kList: {
            if (value != "[") return Fail(line.number, "expected '[' after LIST");
            // Each element opens with its own "{ id=N" line and ParseFields consumes its closing
            // brace, so the cursor is back at either the next element or "]".
            while (position_ < lines_.size() && lines_[position_].text != "]") {
                const Line& open = lines_[position_++];
                if (open.text.rfind("{", 0) != 0) return Fail(open.number, "expected '{ id=N' in a list");
                uint32_t id;
                if (!ParseStructId(open, Trim(open.text.substr(1)), id)) return false;
                const uint32_t element = NewStruct(id);
                field.elements.push_back(element);
                if (!ParseFields(element, "}")) return false;
            }
            if (position_ >= lines_.size()) return Fail(line.number, "missing ']'");
            ++position_;
            return true;
        }
        }
        // Still empty after a FLOAT; the other types that get here have written at least a length
        // or the value itself.
        field.complex = data.Take();
        return true;
    }

    // Reads strref=N followed by any number of <id>="text" parts, with no blank around the equals
    // sign. The strings are collected apart because the total size and the count come before them.
    bool ParseLocString(const Line& line, const std::string& value, ByteWriter& data) {
        std::istringstream tokens(value);
        std::string first;
        tokens >> first;
        int32_t strRef = -1;
        if (first.rfind("strref=", 0) != 0 || !ParseInteger(first.substr(7), strRef))
            return Fail(line.number, "a locstring begins with strref=N");
        std::string rest = Trim(value.substr(first.size()));
        ByteWriter strings;
        uint32_t count = 0;
        while (!rest.empty()) {
            const size_t equals = rest.find('=');
            uint32_t id;
            std::string text, after;
            if (equals == std::string::npos || !ParseInteger(rest.substr(0, equals), id) ||
                !ParseQuoted(rest.substr(equals + 1), text, after))
                return Fail(line.number, "expected <id>=\"text\" in a locstring");
            strings.U32(id);
            strings.U32(static_cast<uint32_t>(text.size()));
            strings.Text(text);
            ++count;
            // ParseQuoted has trimmed what follows the closing quote, so the next part starts
            // right at its id, and an empty rest ends the loop.
            rest = after;
        }
        // -1 means that no talk table entry is referenced, so it is written but not collected.
        if (strRef != -1) result_.strRefs.emplace_back(static_cast<uint32_t>(strRef), line.number);
        // The size covers the strref, the count and the strings but not itself: strref=-1 0="Hi"
        // has 4 + 4 + 2 = 10 bytes of strings and stores 18.
        data.U32(static_cast<uint32_t>(8 + strings.Size()));
        data.U32(static_cast<uint32_t>(strRef));
        data.U32(count);
        data.Append(strings.Data());
        return true;
    }

    void Write() {
        // Labels in order of first use; fields numbered struct by struct.
        std::vector<std::string> labels;
        std::map<std::string, uint32_t> labelIndex;
        ByteWriter structRecords, fieldRecords, fieldData, fieldIndices, listIndices;
        uint32_t nextField = 0;
        // Fields get consecutive numbers here, and the second loop writes their records in the
        // same order; changing one loop alone would make structs point at the wrong fields.
        for (const Struct& record : structs_) {
            structRecords.U32(record.id);
            const uint32_t count = static_cast<uint32_t>(record.fields.size());
            if (count == 0) {
                structRecords.U32(kNoData);
            } else if (count == 1) {
                // A single field is referred to directly by its number. With more, the word is a
                // byte offset into the field indices: three fields from number 5 on add 5, 6 and 7
                // there.
                structRecords.U32(nextField);
            } else {
                structRecords.U32(static_cast<uint32_t>(fieldIndices.Size()));
                for (uint32_t i = 0; i < count; ++i) fieldIndices.U32(nextField + i);
            }
            structRecords.U32(count);
            nextField += count;
        }
        for (const Struct& record : structs_) {
            for (const Field& field : record.fields) {
                // emplace leaves an existing entry alone, so a repeated label reuses its first
                // index and is stored once.
                auto [entry, added] = labelIndex.emplace(field.label, static_cast<uint32_t>(labels.size()));
                if (added) labels.push_back(field.label);
                fieldRecords.U32(field.type);
                fieldRecords.U32(entry->second);
                if (field.type == kStruct) {
                    fieldRecords.U32(field.child);
                } else if (field.type == kList) {
                    // The word is a byte offset to a block holding the element count and then the
                    // struct indices. An empty list still gets its count of 0.
                    fieldRecords.U32(static_cast<uint32_t>(listIndices.Size()));
                    listIndices.U32(static_cast<uint32_t>(field.elements.size()));
                    for (uint32_t element : field.elements) listIndices.U32(element);
                } else if (field.complex.empty()) {
                    fieldRecords.U32(field.simple);
                } else {
                    fieldRecords.U32(static_cast<uint32_t>(fieldData.Size()));
                    fieldData.Append(field.complex);
                }
            }
        }
        ByteWriter labelBlock;
        for (const std::string& label : labels) labelBlock.Padded(label, 16);

        // Two 4-byte texts and six pairs of offset and count: 8 + 6 * 8 = 56.
        constexpr uint32_t kHeaderSize = 56;
        ByteWriter out;
        out.Text(result_.fileType);
        out.Text("V3.2");
        uint32_t offset = kHeaderSize;
        // Writes one header pair and moves the offset past the block, so the calls must follow the
        // order in which the blocks are appended below.
        const auto block = [&](const ByteWriter& part, uint32_t count) {
            out.U32(offset);
            out.U32(count);
            offset += static_cast<uint32_t>(part.Size());
        };
        block(structRecords, static_cast<uint32_t>(structs_.size()));
        block(fieldRecords, nextField);
        block(labelBlock, static_cast<uint32_t>(labels.size()));
        // From this block on the count is in bytes, while structs, fields and labels are counted
        // in entries.
        block(fieldData, static_cast<uint32_t>(fieldData.Size()));
        block(fieldIndices, static_cast<uint32_t>(fieldIndices.Size()));
        block(listIndices, static_cast<uint32_t>(listIndices.Size()));
        for (const ByteWriter* part : {&structRecords, &fieldRecords, &labelBlock, &fieldData, &fieldIndices, &listIndices})
            out.Append(part->Data());
        result_.bytes = out.Take();
    }

    std::string fileName_;
    Diagnostics& diagnostics_;
    GffText& result_;
    std::vector<Line> lines_;
    size_t position_ = 0;
    std::vector<Struct> structs_;
    bool ok_ = true;
};

}  // namespace

// On false `result.bytes` has not been written, but the file type and the collected references may
// be partly filled, so the result is usable only on true.
bool CompileGffText(const std::string& fileName, const std::string& text, Diagnostics& diagnostics,
                    GffText& result) {
    Compiler compiler(fileName, diagnostics, result);
    return compiler.Run(text);
}

}  // namespace samplegame
