// The "VisualTransform" struct: which groups are written for a transform,
// and what is read from structs laid out by hand, including a missing struct,
// absent fields and fields of the wrong type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "exobase/resgff.h"
#include "objects/placedbase.h"
#include "support/exobasefixture.h"
#include "support/gffimage.h"
#include "support/scratchfolder.h"

namespace {

using Transform = std::vector<float>;
using Fields = std::vector<std::pair<std::string, float>>;

// The ten values run scale x, y, z, rotation x, y, z, translation x, y, z and last the animation
// speed. Neutral means 1 for the scales and the speed and 0 for the rest. The raw float arrays
// passed to and from TKRBase use the same order.
const Transform kNeutral = {1, 1, 1, 0, 0, 0, 0, 0, 0, 1};

// Copying the bytes gives the bit pattern instead of a converted number: 1.0f becomes 0x3F800000,
// not 1.
uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Serves the tests that go through a real file in the temporary folder. The tests of hand-made
// structs further down need no fixture, since their input is built in memory.
class VisualTransformFile : public krtest::ExoBaseTest {
protected:
    // Saves the transform into a fresh instance struct, writes the file and
    // reads it back: the labels and values of the "VisualTransform" struct in
    // stored order, or nothing when there is no such struct.
    bool SavedFields(const Transform& transform, Fields* fields, uint32_t* structId) {
        TKRBase object;
        object.SetVisualTransform(transform.data());
        CResGFF gff;
        CResStruct top;
        EXPECT_TRUE(gff.CreateFile(&top, "GIT ", "V3.2"));
        object.SaveVisualTransform(&gff, &top);
        const std::string path = temp.PathOf("saved.git");
        EXPECT_TRUE(gff.WriteFile(path.c_str()));
        // The writer is given the program's form of the path and the reader the host's form; both
        // name the same file.
        krtest::GffFromBytes file(krtest::ReadHostFile(temp.HostPathOf("saved.git")));
        EXPECT_TRUE(file.Loaded());
        CResStruct readTop;
        file.Gff().GetTopLevelStruct(&readTop);
        CResStruct stored;
        // On this way out neither output is touched, so the caller's empty list and zero id stand.
        if (!file.Gff().GetStruct(&stored, &readTop, "VisualTransform")) return false;
        *structId = file.Gff().GetStructID(&stored);
        // Walking by index keeps the stored order, so the expected lists in the test check the
        // order of the fields as well as their values.
        for (uint32_t i = 0; i < file.Gff().GetFieldCount(&stored); ++i) {
            const std::string label = file.Gff().GetFieldLabel(&stored, i);
            // The type is checked apart from the value, because a field of another type would read
            // as a default and could pass for a stored number.
            EXPECT_EQ(file.Gff().GetFieldType(&stored, nullptr, i), CResGFF::FIELD_FLOAT) << label;
            bool found = false;
            fields->emplace_back(label, file.Gff().GetFloat(&stored, label.c_str(), found));
        }
        return true;
    }
};

// Scale, rotation and translation are each written as a group of three as soon as one member
// differs from neutral; the speed is a group of its own. The comparison is exact: -0.0f equals 0
// and writes nothing, while 1.0000001f, the next float above 1, brings in all three scales.
TEST_F(VisualTransformFile, OnlyGroupsWithADifferenceAreWrittenWhole) {
    struct Case {
        const char* what;
        Transform transform;
        bool written;
        Fields fields;
    };
    // The expected fields stand in file order, with the speed first although it is last in the
    // array. For "speed and rotate z", speed 0.5 is written alone, 90 brings RotateX 0 and RotateY
    // 0 along, and the neutral scale and translation are left out.
    const Case cases[] = {
        {"neutral", kNeutral, false, {}},
        {"negative zero is neutral", {1, 1, 1, -0.0f, 0, 0, 0, 0, 0, 1}, false, {}},
        {"translate z", {1, 1, 1, 0, 0, 0, 0, 0, 2, 1}, true, {{"TranslateX", 0}, {"TranslateY", 0}, {"TranslateZ", 2}}},
        {"scale y", {1, 2, 1, 0, 0, 0, 0, 0, 0, 1}, true, {{"ScaleX", 1}, {"ScaleY", 2}, {"ScaleZ", 1}}},
        {"speed and rotate z",
         {1, 1, 1, 0, 0, 90, 0, 0, 0, 0.5f},
         true,
         {{"AnimationSpeed", 0.5f}, {"RotateX", 0}, {"RotateY", 0}, {"RotateZ", 90}}},
        {"a value a hair from neutral", {1, 1, 1.0000001f, 0, 0, 0, 0, 0, 0, 1}, true,
         {{"ScaleX", 1}, {"ScaleY", 1}, {"ScaleZ", 1.0000001f}}},
        {"everything",
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 0},
         true,
         {{"AnimationSpeed", 0},
          {"ScaleX", 2},
          {"ScaleY", 3},
          {"ScaleZ", 4},
          {"RotateX", 5},
          {"RotateY", 6},
          {"RotateZ", 7},
          {"TranslateX", 8},
          {"TranslateY", 9},
          {"TranslateZ", 10}}},
    };
    for (const Case& c : cases) {
        Fields fields;
        uint32_t structId = 0;
        ASSERT_EQ(SavedFields(c.transform, &fields, &structId), c.written) << c.what;
        if (!c.written) continue;
        EXPECT_EQ(structId, kVisualTransformStructId) << c.what;
        EXPECT_EQ(fields, c.fields) << c.what;
    }
}

// Holds raw bits beside a type, so that a float's pattern can be stored under an integer type,
// which the normal setters would not do.
struct StoredField {
    const char* label;
    uint32_t type;
    uint32_t bits;
};

StoredField Float(const char* label, float value) { return {label, CResGFF::FIELD_FLOAT, FloatBits(value)}; }

// An instance struct laid out by hand: "VisualTransform" of the given field
// type (a struct of id 6 holding `fields` when it is a struct), or no such
// field at all when `withTransform` is false.
std::vector<uint8_t> StoredStruct(const std::vector<StoredField>& fields, bool withTransform = true,
                                  uint32_t transformType = CResGFF::FIELD_STRUCT) {
    krtest::GffImage image;
    image.fileType = "GIT ";
    if (!withTransform) {
        // A struct entry is its id, its data and its field count. With a single field the data is
        // the index of that field, here 0.
        image.structs.push_back({0xFFFFFFFFu, 0, 1});
        image.fields.push_back({CResGFF::FIELD_FLOAT, image.Label("Bearing"), FloatBits(1.0f)});
        return image.Bytes();
    }
    image.structs.push_back({0xFFFFFFFFu, 0, 1});
    const bool isStruct = transformType == CResGFF::FIELD_STRUCT;
    // For a struct field the value is an index into the struct list: 1 is the entry pushed at the
    // end of this function, after the top-level struct at 0.
    image.fields.push_back({transformType, image.Label("VisualTransform"), isStruct ? 1u : FloatBits(2.0f)});
    if (!isStruct) return image.Bytes();
    std::vector<uint32_t> indices;
    for (const StoredField& field : fields) {
        // The index is taken before the push. The first inner field gets 1, since 0 is the
        // "VisualTransform" field itself.
        indices.push_back(static_cast<uint32_t>(image.fields.size()));
        image.fields.push_back({field.type, image.Label(field.label), field.bits});
    }
    // The meaning of the data depends on the field count: 0 for an empty struct, the field's own
    // index for one field, and for several the position of their index list. Using the list form
    // for a single field would make the reader look up the wrong field.
    uint32_t data = 0;
    if (indices.size() == 1) data = indices[0];
    if (indices.size() > 1) data = krtest::GffImage::Words(image.fieldIndices, indices);
    image.structs.push_back({kVisualTransformStructId, data, static_cast<uint32_t>(indices.size())});
    return image.Bytes();
}

TEST(VisualTransformLoad, StoredStructsGiveTheirValuesAndDefaultsNotTheCurrentOnes) {
    // Five is neutral in no position, so each value read shows whether it was kept, defaulted or
    // taken from the file.
    const Transform current = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Transform expected;
    };
    // A missing struct leaves all ten values alone, but a struct that is there replaces all ten,
    // with neutral values for what it lacks. In "wrong types", the INT RotateZ becomes 0 and the
    // DWORD ScaleY becomes 1, neither the stored number nor the current 5, while the speed 2 and
    // TranslateY -1.5 are taken.
    const Case cases[] = {
        {"no struct keeps the current values", StoredStruct({}, false), current},
        {"a float named VisualTransform is no struct", StoredStruct({}, true, CResGFF::FIELD_FLOAT), current},
        {"an empty struct is neutral", StoredStruct({}), kNeutral},
        {"only ScaleX", StoredStruct({Float("ScaleX", 3)}), {3, 1, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"wrong types take defaults",
         StoredStruct({{"RotateZ", CResGFF::FIELD_INT, 45}, Float("AnimationSpeed", 2),
                       {"ScaleY", CResGFF::FIELD_DWORD, FloatBits(4)}, Float("TranslateY", -1.5f)}),
         {1, 1, 1, 0, 0, 0, 0, -1.5f, 0, 2}},
        {"all ten",
         StoredStruct({Float("AnimationSpeed", 0.25f), Float("ScaleX", 2), Float("ScaleY", 3), Float("ScaleZ", 4),
                       Float("RotateX", 10), Float("RotateY", 20), Float("RotateZ", 30), Float("TranslateX", 1),
                       Float("TranslateY", 2), Float("TranslateZ", 3)}),
         {2, 3, 4, 10, 20, 30, 1, 2, 3, 0.25f}},
    };
    for (const Case& c : cases) {
        krtest::GffFromBytes file(c.bytes);
        ASSERT_TRUE(file.Loaded()) << c.what;
        CResStruct top;
        ASSERT_TRUE(file.Gff().GetTopLevelStruct(&top));
        TKRBase object;
        object.SetVisualTransform(current.data());
        object.LoadVisualTransform(&file.Gff(), &top);
        // GetVisualTransform fills a bare float pointer, so the vector must have its ten elements
        // beforehand.
        Transform read(10);
        object.GetVisualTransform(read.data());
        EXPECT_EQ(read, c.expected) << c.what;
    }
}

TEST_F(VisualTransformFile, RoundTripThroughTheWriterAndReader) {
    // Scale and speed are neutral and so are not written; they can come back as 1 only through the
    // reader's side.
    const Transform transform = {1, 1, 1, 0, 0, 180, 0.5f, 0, 0, 1};
    TKRBase saved;
    saved.SetVisualTransform(transform.data());
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "GIT ", "V3.2"));
    saved.SaveVisualTransform(&gff, &top);
    ASSERT_TRUE(gff.WriteFile(temp.PathOf("round.git").c_str()));
    krtest::GffFromBytes file(krtest::ReadHostFile(temp.HostPathOf("round.git")));
    ASSERT_TRUE(file.Loaded());
    CResStruct readTop;
    file.Gff().GetTopLevelStruct(&readTop);
    TKRBase loaded;
    loaded.LoadVisualTransform(&file.Gff(), &readTop);
    Transform read(10);
    loaded.GetVisualTransform(read.data());
    EXPECT_EQ(read, transform);
}

}  // namespace
