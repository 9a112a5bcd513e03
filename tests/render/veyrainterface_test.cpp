// The engine resource bridge over a resource manager with an override folder,
// a key archive and an encapsulated file: image-type choice, the open and
// close hooks, the image hooks and their frees, slots, palettes and lifetime.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "renderresbytes.h"
#include "support/resmanfixture.h"
#include "veyra/render/imagereaders.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/texture.h"
#include "veyra/render/texturebudget.h"
#include "veyra/render/veyraholders.h"
#include "veyra/render/veyrainterface.h"

namespace {

using namespace rendertest;
using krtest::ArchiveEntry;
using krtest::BytesOf;
using krtest::ErfEntry;

// Each test writes its files first and then calls MountAll, so the bridge is built over a finished
// set of sources. The hooks are static members and keep their state outside this object, which is
// why the fixture checks at the end of each test that no resource owner is left over.
class BridgeTest : public krtest::ResManTest {
protected:
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be asked for here before the count is taken. The count is a baseline: TearDown compares
    // against it and not against zero.
    void SetUp() override {
        krtest::ResManTest::SetUp();
        if (HasFatalFailure()) return;
        ownersBefore = VeyraOwnerCount();
    }
    // The order matters. The bridge goes first because its destructor gives up what it still
    // holds, then the owners are counted, and only then does the base class take down the resource
    // manager.
    void TearDown() override {
        bridge.reset();
        EXPECT_EQ(VeyraOwnerCount(), ownersBefore);
        krtest::ResManTest::TearDown();
    }
    void Put(const std::string& file, const std::string& bytes) { WriteLoose("user/override/" + file, bytes); }
    // The bridge comes last because its constructor already reads palettes through the mounted
    // sources. A failed assertion returns from this helper alone, leaving the bridge null while
    // the calling test goes on.
    void MountAll() {
        ASSERT_TRUE(resman->AddKeyTable("HD0INSTALL:data\\krv_base"));
        ASSERT_TRUE(resman->AddResourceDirectory("OVERRIDE:"));
        ASSERT_TRUE(resman->AddEncapsulatedResourceFile("HAK:pack"));
        bridge = std::make_unique<CVeyraInterface>();
    }
    // Tests that need neither source still call this with empty lists, since MountAll asserts that
    // both the key table and the encapsulated file can be added.
    void WriteSources(const std::vector<ArchiveEntry>& keyed, const std::vector<ErfEntry>& packed) {
        WriteKeySet("install/data/krv_base.key", {{"data\\krv_a.vlt", keyed}});
        krtest::ErfContents erf;
        erf.signature = "HAK ";
        erf.entries = packed;
        erf.entries.push_back({"filler", 2017, BytesOf("x")});  // an empty file does not load
        WriteEncapsulated("user/hak/pack.hak", erf);
    }
    // Held by pointer so that a test can destroy the bridge early and look at the state left
    // behind; the reset in TearDown then has nothing to do.
    std::unique_ptr<CVeyraInterface> bridge;
    int ownersBefore = 0;
};

// The source kind decides before the format does: d is a DDS in the key archive and a 4PC in the
// encapsulated file, and the 4PC wins. The format order only settles ties within one kind, as for
// e, where both copies are in the encapsulated file and the DDS wins.
TEST_F(BridgeTest, ImageTypeChoiceFollowsSourceKindThenFormat) {
    const std::string dds = ShortDds(4, 4, 3, 8, 1.0f, 8);
    const std::string ktx = Ktx(0x9274, 4, 4, 0, 8, 8);
    const std::string fourPc = FourPc(1, 1, 1.0f, 0, 2);
    const std::string tga = Tga(1, 1, 24);
    Put("a.tga", tga);
    Put("c.ktx", ktx);
    Put("c.dds", dds);
    Put("h.4pc", fourPc);
    WriteSources({{"a", kResTypeDDS, BytesOf(dds)}, {"d", kResTypeDDS, BytesOf(dds)},
                  {"f", kResTypeTGA, BytesOf(tga)}, {"k", kResTypeKTX, BytesOf(ktx)}},
                 {{"b", kResTypeKTX, BytesOf(ktx)}, {"d", kResType4PC, BytesOf(fourPc)},
                  {"e", kResTypeTGA, BytesOf(tga)}, {"e", kResTypeDDS, BytesOf(dds)}});
    MountAll();
    struct Case {
        const char* name;
        bool ktx, dds, fourPc, tga;
        uint16_t expected;
    };
    // 0xFFFF is the answer when no image can be used, which covers an unknown name as well as b
    // and k, whose only copy is a KTX outside a folder.
    const Case cases[] = {
        {"a", true, true, true, true, kResTypeTGA},        // folder TGA beats key-archive DDS
        {"a", true, true, true, false, kResTypeDDS},       // unless TGA is not allowed
        {"b", true, true, true, true, 0xFFFF},             // KTX only from a folder
        {"k", true, true, true, true, 0xFFFF},
        {"c", true, true, true, true, kResTypeKTX},
        {"c", false, true, true, true, kResTypeDDS},
        {"d", true, true, true, true, kResType4PC},        // encapsulated beats key archive
        {"e", true, true, true, true, kResTypeDDS},        // DDS first within a source kind
        {"f", true, true, true, true, kResTypeTGA},
        {"h", false, false, true, true, kResType4PC},
        {"nothing", true, true, true, true, 0xFFFF},
    };
    // The flags are printed with the name because a and c each have two rows that differ in a
    // single flag.
    for (const Case& c : cases)
        EXPECT_EQ(CVeyraInterface::ChooseImageType(c.name, c.ktx, c.dds, c.fourPc, c.tga), c.expected)
            << c.name << c.ktx << c.dds << c.fourPc << c.tga;
}

// The type text may have one leading dot and any letter case. Two dots, extra letters, an empty
// text and a type the bridge does not serve are refused with a null pointer.
TEST_F(BridgeTest, OpenResourceTypeTextsAndClose) {
    Put("door.mdl", "newmodel door\n");
    Put("door.txi", "mipmap 0\n");
    Put("door.shd", "void main() {}\n");
    Put("door.mtr", "texture0 door\n");
    Put("door.tga", Tga(2, 2, 24));
    WriteSources({}, {});
    MountAll();

    struct Case {
        const char* type;
        int size;  // -1: refused
    };
    // The text sizes are the full file lengths, so "newmodel door\n" gives 8 + 1 + 4 + 1 = 14. The
    // TGA gives only its pixels, 2 * 2 * 3 = 12, without the file header.
    const Case cases[] = {{"mdl", 14}, {".mdl", 14}, {"MDL", 14}, {"Mdl", 14}, {"MDLX", -1}, {"..mdl", -1},
                          {"txi", 9}, {".shd", 15}, {"MTR", 14}, {"tga", 12}, {"2da", -1}, {"", -1}};
    for (const Case& c : cases) {
        // Starting from -1 makes an open that returns data but never writes the size fail the size
        // check.
        int size = -1;
        void* data = CVeyraInterface::OpenResource("door", c.type, &size);
        EXPECT_EQ(data != nullptr, c.size >= 0) << c.type;
        if (data == nullptr) continue;
        EXPECT_EQ(size, c.size) << c.type;
        if (std::string(c.type) == "tga") {
            CVeyraInterface::CloseResource(data);  // left alone: a TGA is given back as an image
            EXPECT_EQ(VeyraFindOwner(data).type, kResTypeTGA);
            // The 3 is the bytes per pixel of a 24-bit image and leads FreeImage to its TGA
            // branch; CloseResource has just left this pointer alone.
            CVeyraInterface::FreeImage(static_cast<uint8_t*>(data), 2, 2, 3, 0, 0);
        } else {
            CVeyraInterface::CloseResource(data);
        }
        // After the release the pointer serves only as a key for the owner lookup; its memory must
        // not be read any more.
        EXPECT_EQ(VeyraFindOwner(data).holder, nullptr) << c.type;
        EXPECT_EQ(CVeyraInterface::OpenModelCount(), 0);
    }
    // A null name, a null size pointer and a missing file are each refused, and the model count
    // shows that a refused open registers nothing.
    int size = 0;
    EXPECT_EQ(CVeyraInterface::OpenResource(nullptr, "mdl", &size), nullptr);
    EXPECT_EQ(CVeyraInterface::OpenResource("door", "mdl", nullptr), nullptr);
    EXPECT_EQ(CVeyraInterface::OpenResource("missing", "mdl", &size), nullptr);
    EXPECT_EQ(CVeyraInterface::OpenModelCount(), 0);
}

// Opening a model that is already open gives the same pointer and adds a load to it.
// OpenModelCount counts different models and not loads: door twice and arch once make 2.
TEST_F(BridgeTest, ModelOpenedTwiceStaysValidUntilTheLastClose) {
    Put("door.mdl", "newmodel door\n");
    Put("arch.mdl", "newmodel arch\n");
    WriteSources({}, {});
    MountAll();
    int size = 0;
    void* first = CVeyraInterface::OpenResource("door", "mdl", &size);
    // The other letter case and the dot must still find the entry made by the first open,
    // otherwise the pointers would differ.
    void* second = CVeyraInterface::OpenResource("DOOR", ".mdl", &size);
    void* other = CVeyraInterface::OpenResource("arch", "mdl", &size);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first, second);
    EXPECT_EQ(CVeyraInterface::OpenModelCount(), 2);
    CVeyraInterface::CloseResource(first);
    // One of the two loads of door is still out, so the model stays listed and its text can be
    // read through the second pointer.
    EXPECT_EQ(CVeyraInterface::OpenModelCount(), 2);
    EXPECT_EQ(std::string(static_cast<char*>(second), 14), "newmodel door\n");
    CVeyraInterface::CloseResource(second);
    EXPECT_EQ(CVeyraInterface::OpenModelCount(), 1);
    CVeyraInterface::CloseResource(second);  // no longer known: nothing happens
    CVeyraInterface::CloseResource(other);
    EXPECT_EQ(CVeyraInterface::OpenModelCount(), 0);
}

// FreeImage has no type argument of its own and picks a branch from its numbers: 3 bytes per pixel
// for a TGA, 2 for a 4PC, and the last argument for a compressed chain. Each load here is
// therefore freed with the values that match it.
TEST_F(BridgeTest, ImageHooksAndTheirFrees) {
    Put("plain.tga", Tga(2, 1, 24, 'x'));
    Put("deep.tga", Tga(2, 1, 16));
    Put("shorty.dds", ShortDds(4, 4, 4, 16, 0.25f, 24));
    Put("standard.dds", StandardDds(4, 4, "DXT1", 8));
    Put("etc.ktx", Ktx(0x9278, 4, 4, 8, 16, 16));
    Put("swatch.4pc", FourPc(1, 2, 0.75f, 9, 4));
    Put("prefer.tga", Tga(1, 1, 24));
    WriteSources({{"prefer", kResTypeDDS, BytesOf(ShortDds(4, 4, 3, 8, 1.0f, 8))}}, {});
    MountAll();

    int width = 0, height = 0, bytesPerPixel = 0;
    uint8_t* pixels = CVeyraInterface::LoadTGA("plain", &width, &height, &bytesPerPixel);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(bytesPerPixel, 3);
    EXPECT_EQ(pixels[0], 'x');
    CVeyraInterface::FreeImage(pixels, 2, 1, 2, 0, 0);  // the wrong branch leaves it alone
    EXPECT_EQ(VeyraFindOwner(pixels).type, kResTypeTGA);
    CVeyraInterface::FreeImage(pixels, 2, 1, 3, 0, 0);
    EXPECT_EQ(VeyraFindOwner(pixels).holder, nullptr);
    // A 16-bit TGA cannot be loaded, yet its header can still be asked for: 16 / 8 gives the 2
    // bytes per pixel.
    EXPECT_EQ(CVeyraInterface::LoadTGA("deep", &width, &height, &bytesPerPixel), nullptr);
    EXPECT_EQ(CVeyraInterface::GetTGAInfo("deep", &width, &height, &bytesPerPixel), 1);
    EXPECT_EQ(bytesPerPixel, 2);
    EXPECT_EQ(CVeyraInterface::GetTGAInfo("averyveryverylongname", &width, &height, &bytesPerPixel), 0);

    struct Case {
        const char* name;
        int kind, blockKind, topLevel;
        float alpha;
        int64_t available;
    };
    // A 4 by 4 image is a single compressed block, so the top level size is the size of one block:
    // 8 bytes for DXT1 and 16 for the other two. The kind tells the containers apart: 1 short DDS,
    // 2 standard DDS, 3 KTX.
    const Case cases[] = {{"shorty", 1, 4, 16, 0.25f, 24},
                          {"standard", 2, 3, 8, 1.0f, 8},
                          {"etc", 3, 4, 16, 0.5f, 20}};
    for (const Case& c : cases) {
        int kind = 0, blockKind = 0, topLevel = 0;
        // An alpha of -1 is in none of the rows, so a load that forgets to write it is noticed.
        float alpha = -1.0f;
        int64_t available = 0;
        uint8_t* chain = CVeyraInterface::LoadCompressed(c.name, &kind, &width, &height, &blockKind, &topLevel,
                                                         &alpha, &available);
        ASSERT_NE(chain, nullptr) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(width, 4) << c.name;
        EXPECT_EQ(blockKind, c.blockKind) << c.name;
        EXPECT_EQ(topLevel, c.topLevel) << c.name;
        EXPECT_FLOAT_EQ(alpha, c.alpha) << c.name;
        EXPECT_EQ(available, c.available) << c.name;
        CVeyraInterface::FreeImage(chain, 4, 4, 0, topLevel, 4);  // an unknown kind does nothing
        EXPECT_NE(VeyraFindOwner(chain).holder, nullptr);
        // The caller must keep the kind that the load reported, because it is what leads the free
        // to the right branch.
        CVeyraInterface::FreeImage(chain, 4, 4, 0, topLevel, kind);
        EXPECT_EQ(VeyraFindOwner(chain).holder, nullptr);
    }
    int kind = 0, blockKind = 0, topLevel = 0;
    float alpha = 0;
    int64_t available = 0;
    // The TGA in the override folder hides the DDS in the key archive, so there is no compressed
    // image to load even though a DDS of that name exists.
    EXPECT_EQ(CVeyraInterface::LoadCompressed("prefer", &kind, &width, &height, &blockKind, &topLevel, &alpha,
                                              &available),
              nullptr);

    int format = 0;
    uint8_t* packed = CVeyraInterface::Load4PC("swatch", &width, &height, &alpha, &format);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 2);
    EXPECT_FLOAT_EQ(alpha, 0.75f);
    EXPECT_EQ(format, 9);
    EXPECT_EQ(CVeyraInterface::Load4PC("plain", &width, &height, &alpha, &format), nullptr);
    uint32_t words[4] = {};
    EXPECT_EQ(CVeyraInterface::Get4PCInfo("swatch", words), 1);
    EXPECT_EQ(words[3], 9u);
    CVeyraInterface::FreeImage(packed, 1, 2, 2, 0, 0);
    EXPECT_EQ(VeyraFindOwner(packed).holder, nullptr);
    // This buffer lies on the stack and never came from a load hook, so both frees must find no
    // owner for it and leave it untouched.
    uint8_t stranger[4] = {};
    CVeyraInterface::FreeImage(stranger, 1, 1, 4, 0, 0);
    CVeyraInterface::FreePLT(stranger, 1, 1);
}

// Loads of one layered texture share a single entry, found without regard to letter case, and each
// load needs its own free. The count is of different textures, so zeta once and alpha twice make
// 2.
TEST_F(BridgeTest, LayeredTexturesAreListedByNameAndCountTheirLoads) {
    // A texel takes two bytes, so 2 * 2 * 2 = 8 bytes fill the image; all are 1, which is the
    // value read back after the first free.
    const std::string pairs(8, '\x01');
    Put("zeta.plt", Plt(0, 2, 2, pairs));
    Put("alpha.plt", Plt(0, 2, 2, pairs));
    Put("bad.plt", Plt(0, 2, 2, pairs, "XXX "));
    WriteSources({}, {});
    MountAll();
    int width = 0, height = 0;
    uint32_t third = 0;
    uint8_t* zeta = CVeyraInterface::LoadPLT("zeta", &width, &height, &third);
    uint8_t* alpha = CVeyraInterface::LoadPLT("Alpha", &width, &height, &third);
    uint8_t* again = CVeyraInterface::LoadPLT("alpha", &width, &height, &third);
    ASSERT_NE(zeta, nullptr);
    ASSERT_EQ(alpha, again);
    EXPECT_EQ(third, 0xABCD1234u);
    EXPECT_EQ(CVeyraInterface::LayeredTextureCount(), 2);
    // The wrong signature makes the load fail, and the unchanged count shows that no half-made
    // entry stays in the list.
    EXPECT_EQ(CVeyraInterface::LoadPLT("bad", &width, &height, &third), nullptr);
    EXPECT_EQ(CVeyraInterface::LayeredTextureCount(), 2);
    CVeyraInterface::FreePLT(alpha, 2, 2);
    EXPECT_EQ(alpha[0], 1);  // the second load still holds it
    CVeyraInterface::FreePLT(alpha, 2, 2);
    EXPECT_EQ(CVeyraInterface::LayeredTextureCount(), 1);
    bridge.reset();  // the destructor takes the rest; a late free is ignored
    EXPECT_EQ(CVeyraInterface::LayeredTextureCount(), 0);
    CVeyraInterface::FreePLT(zeta, 2, 2);
    EXPECT_EQ(VeyLoadPLTHook, &CVeyraInterface::LoadPLT);  // the hooks stay
}

// A slot remembers the name of one attached encapsulated file. A slot number out of range, an
// empty name or a missing file gives 0 and leaves slot 0 empty, while removing from an empty slot
// in range still counts as success.
TEST_F(BridgeTest, ResourceFileSlots) {
    krtest::ErfContents erf;
    erf.signature = "HAK ";
    erf.entries.push_back({"filler", 2017, BytesOf("x")});
    WriteEncapsulated("user/hak/tex_a.hak", erf);
    WriteEncapsulated("user/hak/tex_b.hak", erf);
    WriteSources({}, {});
    MountAll();
    EXPECT_EQ(CVeyraInterface::AddResourceFile(9, "HAK:tex_a"), 0);
    EXPECT_EQ(CVeyraInterface::AddResourceFile(-1, "HAK:tex_a"), 0);
    EXPECT_EQ(CVeyraInterface::AddResourceFile(0, ""), 0);
    EXPECT_EQ(CVeyraInterface::AddResourceFile(0, "HAK:missing"), 0);
    EXPECT_STREQ(CVeyraInterface::GetResourceFile(0), "");
    EXPECT_EQ(CVeyraInterface::RemoveResourceFile(0), 1);  // an empty slot
    EXPECT_EQ(CVeyraInterface::RemoveResourceFile(9), 0);
    EXPECT_EQ(CVeyraInterface::AddResourceFile(0, "HAK:tex_a"), 1);
    EXPECT_STREQ(CVeyraInterface::GetResourceFile(0), "HAK:tex_a");
    // Setting a used slot replaces its file, so tex_a gives way to tex_b under the same number.
    EXPECT_EQ(CVeyraInterface::SetResourceFile(0, "HAK:tex_b"), 1);
    EXPECT_STREQ(CVeyraInterface::GetResourceFile(0), "HAK:tex_b");
    EXPECT_EQ(CVeyraInterface::SetResourceFile(9, "HAK:tex_a"), 0);
    EXPECT_EQ(CVeyraInterface::SetResourceFile(0, ""), 0);  // empties the slot
    EXPECT_STREQ(CVeyraInterface::GetResourceFile(0), "");
    // The refusal shows that emptying the slot also detached the file from the resource manager
    // and did not merely clear the name.
    EXPECT_FALSE(resman->RemoveEncapsulatedResourceFile("HAK:tex_b"));
}

// The seven palettes are stacked in one buffer in the order of this list, which the differing fill
// bytes 1 to 7 make visible.
TEST_F(BridgeTest, ConstructionLoadsPalettesInOrderAndSetsTheLimit) {
    const char* names[] = {"pal_skin01", "pal_hair01", "pal_armor01", "pal_armor02",
                           "pal_cloth01", "pal_leath01", "pal_tattoo01"};
    for (int i = 0; i < 7; ++i) Put(std::string(names[i]) + ".tga", Tga(256, 256, 32, static_cast<char>(i + 1)));
    WriteSources({}, {});
    // The constructor reads this global, so it has to be set before MountAll. It is put back
    // straight afterwards, and the bridge keeps the value it saw, 4194304.
    const int oldLimit = g_nMaxTexMem;
    g_nMaxTexMem = 1 << 22;
    MountAll();
    g_nMaxTexMem = oldLimit;
    EXPECT_EQ(VeyGetMaxTextureMemory(), 1 << 22);
    ASSERT_EQ(VeyPaletteRowCount(), 7 * 256);
    // A palette takes 256 * 256 * 4 = 262144 bytes, so the one with index 2 starts at byte 524288
    // and must hold a 3 there.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(VeyPaletteBuffer()[static_cast<size_t>(i) * 256 * 256 * 4], i + 1) << i;
    bridge.reset();
    EXPECT_EQ(VeyPaletteRowCount(), 0);
    EXPECT_EQ(VeyPaletteBuffer(), nullptr);
    // The limit is not tied to the bridge and would otherwise carry over into later tests.
    VeySetMaxTextureMemory(oldLimit);
}

}  // namespace
