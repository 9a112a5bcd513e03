/*
 * Fills a model's lists from the current resource stream, for eight item types. Each
 * VeyReadModelList overload hands ReadList a small lambda that parses one text line into one item;
 * ReadList itself reads the count and letter from the key line, picks the form and appends to the
 * list. Raw records bypass the lambda: RawForm gives their size and whether they may be decoded,
 * and the Decode overload for the type unpacks them. No overload reports failure, so a refused or
 * shortened list shows only in the number of items added.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "veyra/model/model_internal.h"
#include "veyra/model/modellists_internal.h"
#include "veyra/render/resourcestream.h"

namespace {

const char* SkipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

// Assembles the bits with shifts, so the result depends neither on the byte order of the machine
// nor on the alignment of the record; memcpy then reinterprets them without breaking aliasing
// rules. Bytes 00 00 80 3F give 0x3F800000, which is 1.0.
float ReadF32LE(const uint8_t* bytes) {
    const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Shifts as unsigned and converts last, so a high top byte never shifts into a sign bit: FF FF FF
// FF reads as -1.
int32_t ReadI32LE(const uint8_t* bytes) {
    const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(bits);
}

// Record sizes and decoders of the raw form, field by field.
void Decode(const uint8_t* bytes, Vector& out) {
    out = Vector(ReadF32LE(bytes), ReadF32LE(bytes + 4), ReadF32LE(bytes + 8));
}
void Decode(const uint8_t* bytes, Vector4& out) {
    out.x = ReadF32LE(bytes);
    out.y = ReadF32LE(bytes + 4);
    out.z = ReadF32LE(bytes + 8);
    out.w = ReadF32LE(bytes + 12);
}
void Decode(const uint8_t* bytes, Quaternion& out) {
    out.w = ReadF32LE(bytes);
    out.x = ReadF32LE(bytes + 4);
    out.y = ReadF32LE(bytes + 8);
    out.z = ReadF32LE(bytes + 12);
}
void Decode(const uint8_t* bytes, float& out) { out = ReadF32LE(bytes); }
void Decode(const uint8_t* bytes, int& out) { out = ReadI32LE(bytes); }
void Decode(const uint8_t* bytes, VeyGenericKey& out) {
    out.time = ReadF32LE(bytes);
    // The values start at byte 4, after the time, and must end before the count at byte 40, which
    // leaves room for nine floats. A larger kVeyKeyNumbers would need a new record size and count
    // offset as well.
    for (int i = 0; i < kVeyKeyNumbers - 1; ++i) out.values[i] = ReadF32LE(bytes + 4 + 4 * i);
    out.count = ReadI32LE(bytes + 40);
}
// Empty because these types are never decoded. The overloads must still exist: ReadList tests
// RawForm::allowed with a plain if, so its decoding loop is compiled for every item type.
void Decode(const uint8_t*, MaxFace_PostProcess&) {}
void Decode(const uint8_t*, SkinVertexWeight&) {}

// Left without a general definition, so a list of a new item type fails to compile until its
// record size is stated here.
template <class T>
struct RawForm;
template <> struct RawForm<Vector> { static constexpr int size = 12; static constexpr bool allowed = true; };
template <> struct RawForm<Vector4> { static constexpr int size = 16; static constexpr bool allowed = true; };
template <> struct RawForm<Quaternion> { static constexpr int size = 16; static constexpr bool allowed = true; };
template <> struct RawForm<float> { static constexpr int size = 4; static constexpr bool allowed = true; };
template <> struct RawForm<int> { static constexpr int size = 4; static constexpr bool allowed = true; };
template <> struct RawForm<VeyGenericKey> { static constexpr int size = 44; static constexpr bool allowed = true; };
template <> struct RawForm<MaxFace_PostProcess> { static constexpr int size = 20; static constexpr bool allowed = false; };
template <> struct RawForm<SkinVertexWeight> { static constexpr int size = 52; static constexpr bool allowed = false; };

template <class T, class ParseItem>
void ReadList(const char* text, List<T>& out, ParseItem parseItem) {
    OpenResource* stream = VeyResourceCurrent();
    int count = 0;
    char letter = 0;
    const int fields = VeyParseListCount(text, count, letter);
    if (fields == 2) {
        if (count <= 0) return;
        // Computed in 64 bits because the count comes from the data: 200,000,000 vectors of 12
        // bytes make 2,400,000,000, which would overflow an int before the check below could
        // refuse it.
        const int64_t bytes = static_cast<int64_t>(count) * RawForm<T>::size;
        if (bytes > VeyResourceBytesLeft(stream) || bytes > INT32_MAX) {
            VeyModelWarning("raw list of %d records beyond the stream; refused", count);
            return;
        }
        void* block = VeyResourceReadBlock(static_cast<int>(bytes), stream);
        if (block == nullptr) return;
        // The block has been read by now even for types that are not decoded, which moves the
        // stream past the records so that the next read does not take them for text.
        if (RawForm<T>::allowed) {
            const auto* data = static_cast<const uint8_t*>(block);
            for (int i = 0; i < count; ++i) {
                T item{};
                Decode(data + static_cast<int64_t>(i) * RawForm<T>::size, item);
                out.Add(item);
            }
        } else {
            VeyModelWarning("raw form of a face or weight list; skipped");
        }
        // The block is released here only for a stream backed by a file; for other streams it is
        // not ours to free.
        if (stream->file != nullptr) std::free(block);
        return;
    }
    auto addLine = [&](const char* line) {
        // Starts from a copy of the last item, so whatever the parser leaves untouched carries
        // over. Being a copy, it also stays valid when Add has to grow the list.
        T item = out.count > 0 ? out[out.count - 1] : T{};
        parseItem(SkipBlanks(line), item);
        out.Add(item);
    };
    if (fields == 1) {
        // Takes count lines whatever they say, without looking for an end marker. A count of zero
        // or less reads nothing.
        for (int i = 0; i < count; ++i) {
            const char* line = VeyResourceReadLineFrom(stream);
            if (line == nullptr) return;
            addLine(line);
        }
        return;
    }
    for (;;) {
        const char* line = VeyResourceReadLineFrom(stream);
        if (line == nullptr || VeyBeginsWithEndList(line)) return;
        addLine(line);
    }
}

}  // namespace

void VeyReadModelList(const char* text, List<Vector>& out) {
    ReadList(text, out, [](const char* line, Vector& item) { VeyParseVector(line, item); });
}
void VeyReadModelList(const char* text, List<Vector4>& out) {
    ReadList(text, out, [](const char* line, Vector4& item) { VeyParseVector4(line, item); });
}
void VeyReadModelList(const char* text, List<Quaternion>& out) {
    ReadList(text, out, [](const char* line, Quaternion& item) { VeyParseAxisAngle(line, item); });
}
void VeyReadModelList(const char* text, List<float>& out) {
    ReadList(text, out, [](const char* line, float& item) { VeyParseFloat(line, item); });
}
void VeyReadModelList(const char* text, List<int>& out) {
    ReadList(text, out, [](const char* line, int& item) { VeyParseBool(line, item); });
}
void VeyReadModelList(const char* text, List<MaxFace_PostProcess>& out) {
    ReadList(text, out, [](const char* line, MaxFace_PostProcess& item) {
        VeyFaceFields fields;
        // Loads the carried-over face into the parser's fields first, so values the line does not
        // set keep those of the previous face.
        for (int i = 0; i < 3; ++i) {
            fields.vertexIndices[i] = item.vertexIndices[i];
            fields.texIndices[i] = item.texIndices[i];
        }
        fields.smoothGroup = item.smoothGroup;
        fields.materialId = item.materialId;
        VeyParseFace(line, fields);
        for (int i = 0; i < 3; ++i) {
            item.vertexIndices[i] = fields.vertexIndices[i];
            item.texIndices[i] = fields.texIndices[i];
            item.normalIndices[i] = 0;
        }
        item.smoothGroup = fields.smoothGroup;
        item.materialId = fields.materialId;
    });
}
void VeyReadModelList(const char* text, List<SkinVertexWeight>& out) {
    ReadList(text, out, [](const char* line, SkinVertexWeight& item) {
        VeySkinWeightFields fields;
        // Returning before item is touched leaves the previous weight in place, and ReadList adds
        // that copy.
        if (VeyParseSkinWeight(line, fields) == 0) return;
        // Built fresh instead of changing item, so that pairs of the previous line beyond the new
        // pairCount do not linger.
        SkinVertexWeight weight;
        for (int i = 0; i < fields.pairCount; ++i) {
            std::memcpy(weight.boneNames[i], fields.boneNames[i], sizeof weight.boneNames[i]);
            weight.weights[i] = fields.weights[i];
        }
        weight.pairCount = fields.pairCount;
        item = weight;
    });
}
void VeyReadModelList(const char* text, List<VeyGenericKey>& out) {
    ReadList(text, out, [](const char* line, VeyGenericKey& item) { VeyParseKey(line, item); });
}
