// Damaged and hostile compiled images: every truncation of a small image,
// seeded mutations of a larger one, and one hand-made image for each check of
// the reader. A refused image gives no model and leaves the cache, the buffer
// pool and the open streams as they were, with one warning line.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "compiledtestsupport.h"
#include "modeltestsupport.h"
#include "veyra/model/compiledmodel.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/glrender.h"
#include "veyra/render/resourcestream.h"

namespace {

using compiledtest::AsString;
using modeltest::ModelTest;

using Image = std::vector<uint8_t>;

// Builds a valid image, damages its bytes and loads it through the normal model lookup. EveryImage
// has to run first, since it also records where the node records and the raw block lie, and the
// hand-made cases aim at those places. Load then serves the bytes, frees whatever came back and
// compares cache, pool and open streams with the starting state, so one attempt cannot influence
// the next. ExpectRefused adds the count of warning lines to that.
void Put32(Image& image, size_t at, uint32_t value) {
    // Bytes go low first: 0x10000 is stored as 00 00 01 00. The helpers do not check bounds, so at
    // + 3 must lie inside the image.
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
void Put16(Image& image, size_t at, uint16_t value) {
    image[at] = static_cast<uint8_t>(value);
    image[at + 1] = static_cast<uint8_t>(value >> 8);
}
uint32_t Get32(const Image& image, size_t at) {
    return static_cast<uint32_t>(image[at]) | (static_cast<uint32_t>(image[at + 1]) << 8) |
           (static_cast<uint32_t>(image[at + 2]) << 16) | (static_cast<uint32_t>(image[at + 3]) << 24);
}

class HostileImage : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Taken before the test reads a model, so it is the level the pool must return to after
        // each load.
        poolBefore = GLRender::PoolBytesInUse();
    }

    // The every-kind model's image, with the block offsets of its named nodes.
    Image EveryImage() {
        Model* model = ReadModel("every", compiledtest::EveryKindText());
        EXPECT_NE(model, nullptr);
        // ASSERT macros need a void function, so a failed read returns an empty image, which
        // callers test for.
        if (model == nullptr) return {};
        compiledtest::CompleteEveryKind(model);
        VeyOutput output;
        EXPECT_TRUE(output.Copy(model));
        // OffsetOf counts from the start of the model block; adding the 12-byte header gives a
        // position in the image. This needs the live nodes, so it comes before the models are
        // freed.
        for (const char* name : {"every", "lamp", "plate", "body", "wave", "walk"})
            nodeAt[name] = 12 + output.OffsetOf(MaxTree::FindNode(model, name));
        rawAt = 12 + static_cast<uint32_t>(output.modelBlockSize);
        const Image image = compiledtest::ImageOf(model);
        // A model still cached as "every" would be returned by the next FindOrLoad in place of the
        // image under test.
        modeltest::FreeAllModels();
        return image;
    }

    // Serves the image as "every" and loads it; true when a model came back.
    // Whatever happens, the model is freed and the state checked.
    bool Load(const Image& image, const std::string& name = "every") {
        PutModel(name, AsString(image));
        Model* model = Model::FindOrLoad(name.c_str());
        const bool loaded = model != nullptr;
        // An altered image may still be accepted, for instance when only a coordinate changed, but
        // then its links must be sound.
        if (loaded) compiledtest::ExpectLinked(model);
        modeltest::FreeAllModels();
        EXPECT_EQ(VeyModelCache().count, 0);
        EXPECT_EQ(GLRender::PoolBytesInUse(), poolBefore);
        EXPECT_EQ(VeyResourceOpenCount(), 0);
        return loaded;
    }

    // Refused with exactly one warning line.
    void ExpectRefused(const Image& image, const std::string& what) {
        // The count runs on across loads, so only the difference is compared.
        const int warnings = VeyModelWarningCount();
        EXPECT_FALSE(Load(image)) << what;
        EXPECT_EQ(VeyModelWarningCount(), warnings + 1) << what;
    }

    int64_t poolBefore = 0;
    std::map<std::string, uint32_t> nodeAt;  // image offsets of node records
    uint32_t rawAt = 0;                      // image offset of the raw block
};

TEST_F(HostileImage, EveryTruncationOfASmallImageIsRefused) {
    Model* model = ReadGeometry("node light l\n parent root\n texturenames\n  a\n endlist\n position 1 2 3\nendnode\n"
                                "node trimesh t\n parent root\n verts 3\n  0 0 0\n  1 0 0\n  0 1 0\n faces 1\n  0 1 2 1 0 0 0 0\nendnode",
                                "small");
    ASSERT_NE(model, nullptr);
    const Image image = compiledtest::ImageOf(model);
    modeltest::FreeAllModels();
    // The whole image loads, so the refusals below come from the cut alone.
    ASSERT_TRUE(Load(image, "small"));
    // Starts with an empty stream and ends one byte short of the full image.
    for (size_t length = 0; length < image.size(); ++length) {
        SCOPED_TRACE(length);
        Image cut(image.begin(), image.begin() + static_cast<long>(length));
        EXPECT_FALSE(Load(cut, "small"));
        // The same bytes with sizes that claim exactly what is there.
        if (length >= 12) {
            // Without this, the size check could refuse the cut before the records are read. With
            // a model block of M bytes, a cut at 12 + 40 claims 40 and 0 (if M is at least 40),
            // and one at 12 + M + 5 claims M and 5.
            const uint32_t modelSize = Get32(image, 4);
            Put32(cut, 4, std::min<uint32_t>(modelSize, static_cast<uint32_t>(length - 12)));
            Put32(cut, 8, static_cast<uint32_t>(length - 12) - Get32(cut, 4));
            EXPECT_FALSE(Load(cut, "small"));
        }
    }
}

TEST_F(HostileImage, SeededMutationsNeverFault) {
    const Image image = EveryImage();
    ASSERT_FALSE(image.empty());
    ASSERT_TRUE(Load(image));
    // A fixed seed gives the same sequence on each run, so the round number printed on failure is
    // enough to repeat it.
    std::mt19937 random(2027);
    int refused = 0;
    const int rounds = 3000;
    for (int round = 0; round < rounds; ++round) {
        Image mutated = image;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            // The header is left alone so that the damage gets past the size checks. The highest
            // position is size - 5, so a four-byte Put32 ends at size - 2, still inside the image.
            const size_t at = 12 + random() % (mutated.size() - 16);
            switch (random() % 4) {
                case 0: mutated[at] = static_cast<uint8_t>(random()); break;
                case 1: mutated[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
                case 2: {
                    // Values at the edges of counts and offsets: zero, all bits set, and the
                    // largest and smallest signed 32-bit numbers.
                    static const uint32_t kWords[] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 1, 0x10000};
                    Put32(mutated, at, kWords[random() % 6]);
                    break;
                }
                // A number below the image size can pass for an offset and so reach checks that a
                // wild value would not.
                default: Put32(mutated, at, static_cast<uint32_t>(random() % mutated.size())); break;
            }
        }
        // Both outcomes are allowed; the checks inside Load decide whether the round was sound.
        if (!Load(mutated)) ++refused;
        // Stops at the first failure, since state left behind by it could make later rounds fail
        // too.
        if (HasFailure()) {
            ADD_FAILURE() << "round " << round;
            break;
        }
    }
    // More than 600 of the 3000 rounds must be refused, which shows that the mutations do reach
    // the reader's checks.
    EXPECT_GT(refused, rounds / 5);
}

TEST_F(HostileImage, EachCheckRefusesAHandMadeImage) {
    const Image image = EveryImage();
    ASSERT_FALSE(image.empty());
    // These are image positions with the header counted, while offsets stored in the image are
    // not. A stored offset to the root is therefore every - 12.
    const uint32_t every = nodeAt["every"], lamp = nodeAt["lamp"], plate = nodeAt["plate"], body = nodeAt["body"],
                   wave = nodeAt["wave"], walk = nodeAt["walk"];
    const uint32_t modelSize = Get32(image, 4), rawSize = Get32(image, 8);
    struct Case {
        const char* what;
        std::function<void(Image&)> damage;
    };
    // Following a stored offset means adding 12 for the model block or rawAt for the raw block.
    // Thus 12 + Get32(i, plate + 120) is the first face of plate, and 12 + 72 is the root offset
    // in the model record.
    const Case cases[] = {
        {"model block larger than the stream", [&](Image& i) { Put32(i, 4, modelSize + rawSize + 1); }},
        {"raw block larger than the stream", [&](Image& i) { Put32(i, 8, rawSize + 1); }},
        {"sizes overflowing when added", [&](Image& i) { Put32(i, 4, 0xFFFFFFF0u), Put32(i, 8, 0x20); }},
        {"model block shorter than its record", [&](Image& i) { Put32(i, 4, 100), Put32(i, 8, 0); }},
        {"bytes after the last record", [&](Image& i) {
             // Four bytes go in at the end of the model block and its size grows by four, so the
             // sizes still add up and only the unclaimed bytes are wrong.
             i.insert(i.begin() + rawAt, 4, 0);
             Put32(i, 4, modelSize + 4);
         }},
        {"unterminated model name", [&](Image& i) { std::memset(&i[12 + 8], 'x', 64); }},
        {"model record of another type", [&](Image& i) { i[12 + 108] = 5; }},
        {"root offset outside the block", [&](Image& i) { Put32(i, 12 + 72, 0xFFFFFF00u); }},
        {"root offset into a record", [&](Image& i) { Put32(i, 12 + 72, every - 12 + 4); }},
        {"animation offset elsewhere", [&](Image& i) { Put32(i, 12 + 232, 0); }},
        {"animation of another type", [&](Image& i) { i[12 + 236 + 108] = 2; }},
        {"unterminated event name", [&](Image& i) { std::memset(&i[12 + 432 + 4], 'e', 32); }},
        {"billions of animations", [&](Image& i) { Put32(i, 12 + 124, 0x40000000u); }},
        {"child offset into the middle of a record", [&](Image& i) {
             // The field at 72 leads to the array of child offsets; its first entry is moved four
             // bytes into the child's record.
             const uint32_t entry = 12 + Get32(i, every + 72);
             Put32(i, entry, Get32(i, entry) + 4);
         }},
        {"child offset back at an ancestor", [&](Image& i) { Put32(i, 12 + Get32(i, every + 72), every - 12); }},
        {"billions of children", [&](Image& i) { Put32(i, every + 76, 0x40000000u); }},
        {"unknown type flags", [&](Image& i) { Put32(i, lamp + 108, 2); }},
        {"mixed type flags", [&](Image& i) { Put32(i, lamp + 108, kNodeLight | kNodeEmitter); }},
        {"unterminated node name", [&](Image& i) { std::memset(&i[lamp + 32], 'n', 32); }},
        {"unterminated texture name", [&](Image& i) { std::memset(&i[plate + 232], 't', 64); }},
        {"node of another parent", [&](Image& i) { Put32(i, lamp + 68, lamp - 12); }},
        {"node of another tree", [&](Image& i) { Put32(i, lamp + 64, 236); }},
        {"unterminated flare name", [&](Image& i) {
             // Two steps lead to the text: the field gives the array of name offsets, and its
             // first entry gives the name. The fill is cut at the end of the image.
             const uint32_t names = 12 + Get32(i, lamp + 164);
             const uint32_t first = 12 + Get32(i, names);
             std::memset(&i[first], 'f', 128 < i.size() - first ? 128 : i.size() - first);
         }},
        {"controller time past its data", [&](Image& i) { Put16(i, 12 + Get32(i, lamp + 84) + 6, 7); }},
        {"controller values past its data", [&](Image& i) { Put16(i, 12 + Get32(i, lamp + 84) + 8, 1000); }},
        {"controller rows past its data", [&](Image& i) { Put16(i, 12 + Get32(i, lamp + 84) + 4, 60000); }},
        {"controller columns past its data", [&](Image& i) { i[12 + Get32(i, lamp + 84) + 10] = 0x1F; }},
        {"index naming a vertex that does not exist", [&](Image& i) {
             // The first index buffer's entry is an offset into the raw block; adding 2 selects
             // its second 16-bit index.
             Put16(i, rawAt + Get32(i, 12 + Get32(i, plate + 528)) + 2, 0xFFFF);
         }},
        {"single index naming a vertex that does not exist", [&](Image& i) { Put16(i, rawAt + Get32(i, plate + 540), 4); }},
        {"index buffer outside the raw block", [&](Image& i) { Put32(i, 12 + Get32(i, plate + 528), rawSize - 2); }},
        {"positions outside the raw block", [&](Image& i) { Put32(i, plate + 556, rawSize); }},
        {"negative vertex count", [&](Image& i) { Put16(i, plate + 560, 0xFFF0); }},
        {"face naming a vertex that does not exist", [&](Image& i) { Put16(i, 12 + Get32(i, plate + 120) + 26, 100); }},
        {"face neighbour that does not exist", [&](Image& i) { Put16(i, 12 + Get32(i, plate + 120) + 20, 50); }},
        {"unprocessed vertex index groups", [&](Image& i) { Put32(i, plate + 496, 1); }},
        {"index count past the raw block", [&](Image& i) { Put32(i, 12 + Get32(i, plate + 516), 0x7FFFFFFF); }},
        {"bone index past the bone slots", [&](Image& i) { Put16(i, rawAt + Get32(i, body + 640) + 2, 17); }},
        {"bone map entry past the bone slots", [&](Image& i) { Put16(i, 12 + Get32(i, body + 644), 40); }},
        {"billions of bone map entries", [&](Image& i) { Put32(i, body + 648, 0x40000000u); }},
        {"bone weights outside the raw block", [&](Image& i) { Put32(i, body + 636, rawSize - 4); }},
        {"billions of vertex samples", [&](Image& i) { Put32(i, wave + 672, 0x10000000u); }},
        {"box naming a face that does not exist", [&](Image& i) { Put32(i, 12 + Get32(i, walk + 624) + 32, 99); }},
        {"box child back at its parent", [&](Image& i) {
             // The box's child offset, 24 bytes into its record, is set to the box itself, so
             // following it would never end.
             const uint32_t box = Get32(i, walk + 624);
             Put32(i, 12 + box + 24, box);
         }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one damage from hiding behind another.
        Image damaged = image;
        c.damage(damaged);
        ExpectRefused(damaged, c.what);
    }
    // The undamaged image still loads: each case failed on its own check.
    EXPECT_TRUE(Load(image));
}

TEST_F(HostileImage, SupermodelNamesThatLoopAreRefusedAsCycles) {
    Image self = EveryImage();
    ASSERT_FALSE(self.empty());
    // The 64-byte supermodel name is cleared first, so the five letters copied next are followed
    // by a zero whatever stood there before.
    std::memset(&self[12 + 168], 0, 64);
    std::memcpy(&self[12 + 168], "every", 5);
    PutModel("every", AsString(self));
    Model* model = Model::FindOrLoad("every");
    // A loop is not treated as a damaged image: the model loads, stays without a link and keeps
    // the name.
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->supermodel, nullptr);
    EXPECT_STREQ(model->supermodelName, "every");
    modeltest::FreeAllModels();

    // Two images naming each other.
    for (const char* pair : {"ping pong", "pong ping"}) {
        // Splits "ping pong" into its first four characters and the text after the space.
        const std::string name(pair, 4), super(pair + 5);
        Model* text = ReadGeometry("", name);
        ASSERT_NE(text, nullptr);
        Image image = compiledtest::ImageOf(text);
        // Neither model may stay cached, or the lookup below would not read the images.
        modeltest::FreeAllModels();
        std::memcpy(&image[12 + 168], super.c_str(), super.size() + 1);
        PutModel(name, AsString(image));
    }
    // As with text models: the inner load links back to the outer model, and the
    // outer link, which would close the loop, is refused.
    Model* ping = Model::FindOrLoad("ping");
    ASSERT_NE(ping, nullptr);
    EXPECT_EQ(ping->supermodel, nullptr);
    // Nothing here asks for pong to be loaded, so finding it in the cache shows that loading ping
    // brought it in.
    Model* pong = Model::FindCached("pong");
    ASSERT_NE(pong, nullptr);
    EXPECT_EQ(pong->supermodel, ping);
}

}  // namespace
