// The render resource classes and their holders, on byte fixtures written
// from the layouts: DDS short and standard headers, KTX key/value data and
// internal formats, PLT raw and run-length pixels, 4PC, and truncated files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "renderresbytes.h"
#include "support/resmanfixture.h"
#include "veyra/render/renderres.h"
#include "veyra/render/veyraholders.h"

namespace {

using namespace rendertest;

// Fixture whose tests write their files into the override directory with Put and then make them
// visible to the resource manager with Mount.
class RenderResTest : public krtest::ResManTest {
protected:
    void Put(const std::string& file, const std::string& bytes) { WriteLoose("user/override/" + file, bytes); }
    void Mount() { ASSERT_TRUE(resman->AddResourceDirectory("OVERRIDE:")); }
};

TEST_F(RenderResTest, DdsHeadersChooseTheirLayout) {
    // The block word 0x104 has the low byte 4, and the payload is four bytes longer than the
    // 16-byte top level.
    Put("shorty.dds", ShortDds(8, 4, 0x104, 16, 0.25f, 16 + 4));
    Put("standard.dds", StandardDds(8, 8, "DXT5", 64));
    Put("oddcode.dds", StandardDds(4, 4, "ABCD", 8));
    // The header announces a top level of 64 bytes and the file has 63, so it must be refused. The
    // standard file after it is short by the same one byte.
    Put("shortcut.dds", ShortDds(8, 4, 3, 64, 1.0f, 63));
    Put("stdcut.dds", StandardDds(8, 8, "DXT5", 63));
    // The signature is right, but 24 bytes cannot hold the 128-byte standard header.
    Put("tiny.dds", std::string("DDS ", 4) + std::string(20, '\0'));
    Mount();

    CVeyraCompressedTextureDDS shortHolder("shorty", false);
    ASSERT_TRUE(shortHolder.DemandTexture());
    int width = 0, height = 0, top = 0;
    uint8_t block = 0;
    float alpha = 0;
    ASSERT_TRUE(shortHolder.GetInfo(width, height, block, top, alpha));
    EXPECT_EQ(shortHolder.GetKind(), 1);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(block, 4);  // only the low byte counts
    EXPECT_EQ(top, 16);
    EXPECT_FLOAT_EQ(alpha, 0.25f);
    // Counts everything after the 20-byte header, not just the 16 bytes of the top level.
    EXPECT_EQ(shortHolder.GetBytesAvailable(), 20);
    EXPECT_EQ(shortHolder.GetData(), static_cast<uint8_t*>(shortHolder.GetRes()->GetData()) + 20);

    CVeyraCompressedTextureDDS standard("standard", false);
    ASSERT_TRUE(standard.DemandTexture());
    ASSERT_TRUE(standard.GetInfo(width, height, block, top, alpha));
    EXPECT_EQ(standard.GetKind(), 2);
    EXPECT_EQ(block, 4);
    // An 8 by 8 image is 2 by 2 blocks of 4 by 4 pixels, at 16 bytes a block.
    EXPECT_EQ(top, 2 * 2 * 16);
    // alpha still holds 0.25 from the short file, so this shows that the standard header replaces
    // the caller's value.
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    EXPECT_EQ(standard.GetData(), static_cast<uint8_t*>(standard.GetRes()->GetData()) + 128);

    CVeyraCompressedTextureDDS odd("oddcode", false);
    ASSERT_TRUE(odd.DemandTexture());  // an unknown block kind still parses
    ASSERT_TRUE(odd.GetInfo(width, height, block, top, alpha));
    EXPECT_EQ(block, 0);
    EXPECT_EQ(top, 8);
    EXPECT_FLOAT_EQ(alpha, 1.0f);

    // A refused file leaves the holder with kind 0 and no data pointer, so neither can be mistaken
    // for a loaded texture.
    for (const char* name : {"shortcut", "stdcut", "tiny"}) {
        CVeyraCompressedTextureDDS cut(name, false);
        EXPECT_FALSE(cut.DemandTexture()) << name;
        EXPECT_EQ(cut.GetKind(), 0) << name;
        EXPECT_EQ(cut.GetData(), nullptr) << name;
    }
}

TEST_F(RenderResTest, KtxInternalFormatsAndKeyValueData) {
    struct Case {
        uint32_t format;
        uint8_t block;
    };
    // Each internal format with the block kind it must map to. The last one is not a known
    // compressed format: it still loads, but with kind 0.
    const Case cases[] = {{0x9270, 3}, {0x9271, 3}, {0x9274, 3}, {0x9275, 3}, {0x9276, 3}, {0x9277, 3},
                          {0x9272, 4}, {0x9273, 4}, {0x9278, 4}, {0x9279, 4}, {0x8058, 0}};
    for (size_t i = 0; i < std::size(cases); ++i)
        Put("fmt" + std::to_string(i) + ".ktx", Ktx(cases[i].format, 8, 8, 0, 8, 8));
    Put("keyvalue.ktx", Ktx(0x9278, 4, 4, 16, 16, 16));
    // Overwrites the key/value length at byte 60 with 0xFFFFFFF0. Added to the 64-byte header in
    // 32 bits, it would wrap round to 48 and look as if it fitted.
    Put("hugekv.ktx", Ktx(0x9278, 4, 4, 0, 16, 16).replace(60, 4, "\xF0\xFF\xFF\xFF", 4));
    Put("shortlevel.ktx", Ktx(0x9278, 4, 4, 0, 17, 16));
    Put("header.ktx", std::string(40, '\0'));
    Mount();

    for (size_t i = 0; i < std::size(cases); ++i) {
        CVeyraCompressedTextureKTX holder(("fmt" + std::to_string(i)).c_str(), false);
        ASSERT_TRUE(holder.DemandTexture()) << i;
        int width = 0, height = 0, top = 0;
        // Starts at a value that no case expects, so an output left unwritten cannot pass for kind
        // 0.
        uint8_t block = 9;
        float alpha = 0.0f;
        ASSERT_TRUE(holder.GetInfo(width, height, block, top, alpha));
        EXPECT_EQ(block, cases[i].block) << i;
        // The size follows from the dimensions: 8 by 8 pixels make four blocks, at 16 bytes each
        // for kind 4 and 8 bytes otherwise.
        EXPECT_EQ(top, cases[i].block == 4 ? 64 : 32) << i;
        // alpha came in as 0, which is not strictly between 0 and 1, so it is replaced by a
        // default that depends on the block kind.
        EXPECT_FLOAT_EQ(alpha, cases[i].block == 4 ? 0.5f : 1.0f) << i;
        EXPECT_EQ(holder.GetKind(), 3);
    }

    CVeyraCompressedTextureKTX keyValue("keyvalue", false);
    ASSERT_TRUE(keyValue.DemandTexture());
    // The data begins after the 64-byte header and the 16 bytes of key/value data.
    EXPECT_EQ(keyValue.GetData(), static_cast<uint8_t*>(keyValue.GetRes()->GetData()) + 80);
    // The four extra bytes are the level's size word, which stands before its 16 bytes of pixels.
    EXPECT_EQ(keyValue.GetBytesAvailable(), 4 + 16);
    int width, height, top;
    uint8_t block;
    float alpha = 0.75f;  // kept: strictly between 0 and 1
    ASSERT_TRUE(keyValue.GetInfo(width, height, block, top, alpha));
    EXPECT_FLOAT_EQ(alpha, 0.75f);
    // The holder is found from its pixel pointer, not from bytes before it.
    EXPECT_EQ(VeyraFindOwner(keyValue.GetData()).holder, &keyValue);
    EXPECT_EQ(VeyraFindOwner(keyValue.GetData()).type, kResTypeKTX);

    for (const char* name : {"hugekv", "shortlevel", "header"}) {
        CVeyraCompressedTextureKTX bad(name, false);
        EXPECT_FALSE(bad.DemandTexture()) << name;
    }
}

TEST(PltRuns, DecodeClampsToBothEnds) {
    struct Case {
        std::vector<uint8_t> payload;
        uint32_t decoded;
        bool complete;
        std::vector<uint8_t> expected;
    };
    // A control byte with the top bit set repeats the next byte, and one without it copies the
    // bytes that follow; the low seven bits plus one give the count. So 0x83 0x05 gives four
    // fives, and 0x01 7 8 copies two bytes. The result is true only when the whole output was
    // filled.
    const Case cases[] = {
        {{0x83, 0x05}, 4, true, {5, 5, 5, 5}},
        {{0x01, 7, 8, 0x80, 9}, 3, true, {7, 8, 9}},
        {{0x87, 0x01}, 4, true, {1, 1, 1, 1}},          // run crosses the decoded end
        {{0x02, 7, 8, 9, 10}, 2, true, {7, 8}},          // literal run crosses the decoded end
        {{0x05, 7, 8}, 4, false, {7, 8, 0, 0}},          // literal run past the payload end
        {{0x83}, 4, false, {0, 0, 0, 0}},                 // repeat without its byte
        {{0x81, 3}, 4, false, {3, 3, 0, 0}},              // payload ends early
    };
    for (const Case& c : cases) {
        // Filled with zeros, so the part a truncated payload never reaches can be compared as
        // well.
        std::vector<uint8_t> out(c.decoded, 0);
        EXPECT_EQ(VeyDecodePLTRuns(c.payload.data(), static_cast<uint32_t>(c.payload.size()), out.data(), c.decoded),
                  c.complete);
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(RenderResTest, PltRawRunLengthAndBadFiles) {
    std::string raw;
    // Builds four pixels of two bytes each: (10, 0), (11, 1), (12, 2) and (13, 3).
    for (int i = 0; i < 4; ++i) raw += std::string{static_cast<char>(10 + i), static_cast<char>(i)};
    Put("raw.plt", Plt(0, 2, 2, raw));
    // The compression word is 3 here and 1 in the cut file below, and both are read as run-length
    // data. The single packet expands to the four bytes that 2 by 1 pixels need.
    Put("packed.plt", Plt(3, 2, 1, std::string("\x83\x05", 2)));
    Put("rawcut.plt", Plt(0, 2, 2, raw.substr(0, 7)));
    // 4 by 4 pixels need 32 bytes, but the only packet yields four.
    Put("packedcut.plt", Plt(1, 4, 4, std::string("\x83\x05", 2)));
    Put("nosig.plt", Plt(0, 2, 2, raw, "PLX "));
    // The pixel size would be 2 to the power of 33, which wraps to 0 in 32 bits, so the check has
    // to be made in a wider type or by division.
    Put("huge.plt", Plt(0, 0x10000, 0x10000, raw));
    Put("stub.plt", "PLT V1");
    Mount();

    CVeyraLayeredTexture rawHolder("raw", false);
    ASSERT_TRUE(rawHolder.Demand());
    int width = 0, height = 0;
    uint32_t third = 0;
    ASSERT_TRUE(rawHolder.GetInfo(width, height, third));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(third, 0xABCD1234u);
    EXPECT_EQ(std::memcmp(rawHolder.GetPixels(), raw.data(), 8), 0);
    // Raw pixels are used in place, directly behind the 24-byte header.
    EXPECT_EQ(rawHolder.GetPixels(), static_cast<uint8_t*>(rawHolder.GetRes()->GetData()) + 24);

    CVeyraLayeredTexture packed("packed", false);
    ASSERT_TRUE(packed.Demand());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(packed.GetPixels()), 4), std::string(4, '\x05'));
    // Run-length pixels cannot be used in place, so the resource owns a separate decoded buffer
    // for them.
    EXPECT_EQ(packed.GetRes()->m_bOwnsDecoded, 1);

    for (const char* name : {"rawcut", "packedcut", "nosig", "huge", "stub"}) {
        CVeyraLayeredTexture bad(name, false);
        EXPECT_FALSE(bad.Demand()) << name;
        EXPECT_EQ(bad.GetPixels(), nullptr) << name;
        EXPECT_EQ(bad.GetRes()->m_pPixels, nullptr) << name;
    }
}

TEST_F(RenderResTest, FourPcWordsAndTruncation) {
    // A 16-byte header is followed by two bytes per pixel: 2 * 3 * 2 = 12.
    Put("swatch.4pc", FourPc(2, 3, 0.5f, 7, 12));
    Put("cut.4pc", FourPc(2, 3, 0.5f, 7, 11));
    // In 32-bit arithmetic these sides would multiply to 1 and ask for only two bytes, so a
    // wrapped size would accept the file.
    Put("lying.4pc", FourPc(0xFFFFFFFFu, 0xFFFFFFFFu, 0.5f, 7, 12));
    Put("short.4pc", std::string(15, '\0'));
    Mount();

    CVeyra16BitTexture holder("swatch", false);
    ASSERT_TRUE(holder.Demand());
    uint32_t words[4] = {};
    ASSERT_TRUE(holder.GetInfo(words));
    float alpha;
    // The third word holds the bits of a float; memcpy reads them without breaking the aliasing
    // rules.
    std::memcpy(&alpha, &words[2], 4);
    EXPECT_EQ(words[0], 2u);
    EXPECT_EQ(words[1], 3u);
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    EXPECT_EQ(words[3], 7u);
    EXPECT_EQ(holder.GetPixels(), static_cast<uint8_t*>(holder.GetRes()->GetData()) + 16);
    for (const char* name : {"cut", "lying", "short"}) {
        CVeyra16BitTexture bad(name, false);
        EXPECT_FALSE(bad.Demand()) << name;
    }
}

TEST_F(RenderResTest, HoldersCountDemandsAndReleaseOnce) {
    Put("door.mdl", "newmodel door\n");
    Put("door.txi", "mipmap 0\n");
    Mount();

    // Taken as a baseline, so the checks hold whatever owners already exist.
    const int ownersBefore = VeyraOwnerCount();
    {
        CVeyraModel model("door", false);
        // Constructing a holder does not demand the resource, so there is no data yet.
        EXPECT_EQ(model.GetData(), nullptr);
        ASSERT_TRUE(model.Demand());
        EXPECT_EQ(model.GetSize(), 14u);
        EXPECT_EQ(std::string(static_cast<char*>(model.GetData()), 14), "newmodel door\n");
        EXPECT_EQ(VeyraFindOwner(model.GetData()).type, kResTypeMDL);
        ASSERT_TRUE(model.Demand());
        EXPECT_EQ(model.GetRes()->GetDemands(), 2);
        model.Release();
        EXPECT_TRUE(model.IsDemanded());  // the second demand still holds the data
        EXPECT_EQ(model.GetRes()->GetDemands(), 1);
        model.Release();
        model.Release();  // nothing more to give back
        EXPECT_FALSE(model.IsDemanded());
        EXPECT_EQ(model.GetRes()->GetDemands(), 0);
        // However many demands were made, the holder is dropped from the owner table once the last
        // one is given back.
        EXPECT_EQ(VeyraOwnerCount(), ownersBefore);

        CVeyraTXI txi("door", false);
        ASSERT_TRUE(txi.Demand());
        EXPECT_EQ(VeyraOwnerCount(), ownersBefore + 1);
    }  // destruction releases what is still demanded
    EXPECT_EQ(VeyraOwnerCount(), ownersBefore);

    CVeyraModel missing("nothere", false);
    EXPECT_FALSE(missing.Demand());
    CVeyraModel longName("averyveryverylongmodelname", false);
    // Resource names are cut to 16 characters.
    EXPECT_EQ(std::string(longName.GetName().Text(), longName.GetName().GetLength()), "averyveryverylon");
}

}  // namespace
