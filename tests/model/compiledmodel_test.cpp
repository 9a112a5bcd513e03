// Compiled images: round trips of every node kind, the layout checked at byte
// offsets written out by hand, and what loading and freeing a compiled model
// does to the cache, its supermodel and the buffer pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "compiledtestsupport.h"
#include "modeltestsupport.h"
#include "veyra/model/compiledmodel.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/glrender.h"
#include "veyra/render/renderapi.h"

namespace {

using compiledtest::AsString;
using compiledtest::DescribeModel;
using compiledtest::ImageOf;
using modeltest::ModelTest;
using modeltest::Node;

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 16) | (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}
float F32At(const std::vector<uint8_t>& bytes, size_t offset) {
    const uint32_t bits = U32At(bytes, offset);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
std::string TextAt(const std::vector<uint8_t>& bytes, size_t offset) {
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset));
}

class CompiledModel : public ModelTest {
protected:
    // Writes the model, frees every model and reads the image back under the same name.
    Model* Reload(Model* model) {
        const std::string name = model->name;
        const std::vector<uint8_t> image = ImageOf(model);
        modeltest::FreeAllModels();
        PutModel(name, AsString(image));
        return Model::FindOrLoad(name.c_str());
    }
};

TEST_F(CompiledModel, EveryNodeKindRoundTrips) {
    const int64_t poolBefore = GLRender::PoolBytesInUse();
    Model* text = ReadModel("every", compiledtest::EveryKindText());
    ASSERT_NE(text, nullptr);
    compiledtest::CompleteEveryKind(text);
    ASSERT_FALSE(HasFatalFailure());
    const std::string before = DescribeModel(text);
    for (const char* name : {"lamp", "spark", "ref", "cam", "plate", "body", "wave", "hollow", "cloth", "walk", "zone"})
        ASSERT_NE(Node(text, name), nullptr) << name;
    auto* plate = MdlNode::AsTriMesh(Node(text, "plate"));
    EXPECT_EQ(plate->indexBuffers.count, 2);
    EXPECT_NE(plate->colorBuffer, -1);
    const std::vector<uint8_t> image = ImageOf(text);

    Model* loaded = Reload(text);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(DescribeModel(loaded), before);
    compiledtest::ExpectLinked(loaded);
    // Written again, the loaded model gives the same bytes.
    EXPECT_EQ(ImageOf(loaded), image);
    EXPECT_EQ(VeyModelWarningCount(), warningsBefore);
    modeltest::FreeAllModels();
    EXPECT_EQ(GLRender::PoolBytesInUse(), poolBefore);
}

TEST_F(CompiledModel, LayoutAtByteOffsets) {
    Model* model = ReadGeometry("node light lamp\n parent root\n flaresizes 1\n  0.5\n texturenames\n  a\n  bb\n endlist\nendnode\n"
                                "node trimesh plate\n parent root\n verts 3\n  0 0 0\n  1 0 0\n  0 1 0\n"
                                " tverts 3\n  0 0 0\n  1 0 0\n  0 1 0\n colors 3\n  1 0 0\n  0 1 0\n  0 0 1\n"
                                " faces 1\n  0 1 2 1 0 1 2 3\nendnode",
                                "m", "newanim go m\n event 0.5 b\n event 0.25 a\n node dummy root\n  parent NULL\n endnode\ndoneanim go m\n");
    ASSERT_NE(model, nullptr);
    const std::vector<uint8_t> image = ImageOf(model);
    VeyOutput output;
    ASSERT_TRUE(output.Measure(model));
    ASSERT_EQ(image.size(), 12 + output.modelBlockSize + output.rawBlockSize);
    EXPECT_EQ(U32At(image, 0), 0u);
    EXPECT_EQ(U32At(image, 4), output.modelBlockSize);
    EXPECT_EQ(U32At(image, 8), output.rawBlockSize);
    std::vector<uint8_t> block(image.begin() + 12, image.end());

    // Model record; one animation: its offset array at 232, the record at 236,
    // its two events at 432 and its root node at 504.
    EXPECT_EQ(TextAt(block, 8), "m");
    EXPECT_EQ(block[108], 2);
    EXPECT_EQ(U32At(block, 120), 232u);
    EXPECT_EQ(U32At(block, 124), 1u);
    EXPECT_EQ(U32At(block, 128), 1u);
    EXPECT_EQ(U32At(block, 232), 236u);
    EXPECT_EQ(TextAt(block, 236 + 8), "go");
    EXPECT_EQ(block[236 + 108], 5);
    EXPECT_EQ(U32At(block, 236 + 72), 504u);
    EXPECT_EQ(U32At(block, 236 + 184), 432u);
    EXPECT_EQ(U32At(block, 236 + 188), 2u);
    EXPECT_FLOAT_EQ(F32At(block, 432), 0.25f);
    EXPECT_EQ(TextAt(block, 436), "a");
    EXPECT_EQ(TextAt(block, 468 + 4), "b");
    EXPECT_EQ(U32At(block, 504 + 64), 236u);  // tree: the animation
    EXPECT_EQ(U32At(block, 504 + 68), 0u);
    EXPECT_EQ(U32At(block, 504 + 72), 504u + 112);  // empty children list still points past the record
    EXPECT_EQ(U32At(block, 504 + 76), 0u);
    EXPECT_EQ(U32At(block, 504 + 108), 1u);

    // The model's root after the animation: a dummy with two children.
    const uint32_t root = 504 + 112;
    EXPECT_EQ(U32At(block, 72), root);
    EXPECT_EQ(U32At(block, root + 64), 0u);
    EXPECT_EQ(U32At(block, root + 76), 2u);
    const uint32_t lamp = U32At(block, root + 112);
    EXPECT_EQ(lamp, root + 112 + 8);
    EXPECT_EQ(U32At(block, lamp + 108), 3u);
    EXPECT_EQ(U32At(block, lamp + 68), root);
    // Names of one and two characters follow their offsets without alignment,
    // the flare sizes follow the names directly.
    const uint32_t names = lamp + 204;
    EXPECT_EQ(U32At(block, lamp + 164), names);
    EXPECT_EQ(U32At(block, lamp + 168), 2u);
    EXPECT_EQ(U32At(block, names), names + 8);
    EXPECT_EQ(U32At(block, names + 4), names + 10);
    EXPECT_EQ(TextAt(block, names + 8), "a");
    EXPECT_EQ(TextAt(block, names + 10), "bb");
    EXPECT_EQ(U32At(block, lamp + 128), names + 13);
    EXPECT_FLOAT_EQ(F32At(block, names + 13), 0.5f);
    EXPECT_EQ(U32At(block, lamp + 116), 0u);  // flare textures stored empty
    EXPECT_EQ(U32At(block, lamp + 120), 0u);
    const uint32_t lampChildren = names + 17;
    EXPECT_EQ(U32At(block, lamp + 72), lampChildren);

    // The mesh: record, faces, index counts, index-buffer array, then the raw
    // block in order: positions, texture set 0, normals, colours, indices.
    const uint32_t plate = U32At(block, root + 116);
    EXPECT_EQ(plate, lampChildren);
    EXPECT_EQ(U32At(block, plate + 108), 33u);
    auto* mesh = MdlNode::AsTriMesh(Node(model, "plate"));
    ASSERT_EQ(mesh->vertexCount, 3);
    EXPECT_EQ(block[plate + 560], 3);
    EXPECT_EQ(block[plate + 562], 1);
    EXPECT_EQ(U32At(block, plate + 120), plate + 624);
    EXPECT_EQ(U32At(block, plate + 124), 1u);
    EXPECT_EQ(U32At(block, plate + 492), 0u);  // vertex index groups stored empty
    EXPECT_EQ(U32At(block, plate + 496), 0u);
    EXPECT_EQ(U32At(block, plate + 624 + 16), 3u);  // surface id
    EXPECT_EQ(U32At(block, plate + 516), plate + 656);
    EXPECT_EQ(U32At(block, plate + 528), plate + 660);
    EXPECT_EQ(U32At(block, plate + 556), 0u);
    EXPECT_EQ(U32At(block, plate + 564), 36u);
    EXPECT_EQ(U32At(block, plate + 568), 0xFFFFFFFFu);
    EXPECT_EQ(U32At(block, plate + 580), 60u);
    EXPECT_EQ(U32At(block, plate + 584), 96u);
    EXPECT_EQ(U32At(block, plate + 660), 108u);
    EXPECT_EQ(U32At(block, plate + 540), 0xFFFFFFFFu);
    EXPECT_EQ(output.rawBlockSize, 108u + 6);
    const size_t raw = 12 + output.modelBlockSize;
    EXPECT_FLOAT_EQ(F32At(image, raw + 12), 1.0f);  // second position's x
    EXPECT_EQ(U32At(image, raw + 108) & 0xFFFF, 0u);
    EXPECT_EQ(plate + 664, output.modelBlockSize);  // its empty children array ends the block
}

TEST_F(CompiledModel, AHandMadeImageLoads) {
    // A model "h" with a dummy root "r" holding one position controller, written
    // byte by byte from the layout.
    std::vector<uint8_t> block(232 + 112 + 12 + 16, 0);
    auto put = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) block[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    std::memcpy(&block[8], "h", 1);
    put(72, 232);
    block[108] = 2;
    put(120, 232);
    block[115] = 1;
    std::memcpy(&block[232 + 32], "r", 1);
    put(232 + 72, 232 + 112);
    put(232 + 84, 232 + 112);
    put(232 + 88, 1);
    put(232 + 96, 232 + 124);
    put(232 + 100, 4);
    put(232 + 108, 1);
    put(232 + 112, 8);              // type: position
    put(232 + 116, 1 | (0 << 16));  // one row, key times from 0
    put(232 + 120, 1 | (3 << 16));  // values from 1, three columns
    const float data[4] = {0.0f, 1.0f, 2.0f, 3.0f};
    std::memcpy(&block[232 + 124], data, 16);
    std::vector<uint8_t> image(12 + block.size(), 0);
    image[4] = static_cast<uint8_t>(block.size());
    image[5] = static_cast<uint8_t>(block.size() >> 8);
    std::memcpy(image.data() + 12, block.data(), block.size());
    PutModel("h", AsString(image));
    Model* model = Model::FindOrLoad("h");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->root, nullptr);
    EXPECT_STREQ(model->root->name, "r");
    ASSERT_EQ(model->root->controllers.count, 1);
    EXPECT_EQ(model->root->controllers[0].type, 8u);
    EXPECT_EQ(model->root->controllers[0].dataIndex, 1);
    EXPECT_EQ(model->root->controllers[0].columns, 3);
    EXPECT_FLOAT_EQ(model->root->controllerData[3], 3.0f);
    EXPECT_EQ(model->fogEnabled, 1);
}

TEST_F(CompiledModel, LoadingSetsTheCompiledState) {
    Model* base = ReadGeometry("", "base");
    ASSERT_NE(base, nullptr);
    Model::AddUser(base, this);  // kept while its users come and go
    Model* text = ReadModel("kid", "newmodel kid\nsetsupermodel kid base\nbeginmodelgeom kid\nnode dummy kid\n parent NULL\nendnode\n"
                                   "node animmesh hollow\n parent kid\n animverts 2\n  1 1 1\n  2 2 2\nendnode\n"
                                   "node trimesh five\n parent kid\n verts 3\n  0 0 0\n  1 0 0\n  0 1 0\n tverts 3\n  0 0 0\n  1 0 0\n  0 1 0\n"
                                   " faces 1\n  0 1 2 1 0 1 2 0\nendnode\nendmodelgeom kid\ndonemodel kid\n");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->supermodel, base);
    text->tilePrepared = 1;
    // A set count outside 1 to 4 writes no texture coordinates.
    MdlNode::AsTriMesh(Node(text, "five"))->texCoordSetCount = 5;
    const std::vector<uint8_t> image = ImageOf(text);
    MaxTree::Free(text);
    EXPECT_EQ(base->useCount, 1);

    PutModel("kid", AsString(image));
    Model* loaded = Model::FindOrLoad("kid");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->type, 0x82);
    EXPECT_EQ(MaxTree::GetType(loaded), 2);
    EXPECT_EQ(MaxTree::AsModel(loaded), loaded);
    EXPECT_NE(loaded->compiledSource, nullptr);
    EXPECT_EQ(loaded->tilePrepared, 0);
    EXPECT_EQ(loaded->supermodel, base);
    EXPECT_EQ(base->useCount, 2);
    EXPECT_EQ(Model::FindCached("kid"), loaded);
    EXPECT_EQ(loaded->animations.count, 0);
    auto* hollow = MdlNode::AsAnimMesh(Node(loaded, "hollow"));
    ASSERT_NE(hollow, nullptr);
    EXPECT_EQ(hollow->vertexCount, 0);
    for (int handle : {hollow->positionBuffer, hollow->normalBuffer, hollow->colorBuffer, hollow->scalarBuffer,
                       hollow->indexBuffer, hollow->texCoordBuffers[0], hollow->extraBuffers[3]})
        EXPECT_EQ(handle, -1);
    ASSERT_EQ(hollow->indexBuffers.count, 1);
    EXPECT_EQ(static_cast<int>(hollow->indexBuffers[0]), -1);
    auto* five = MdlNode::AsTriMesh(Node(loaded, "five"));
    EXPECT_EQ(five->texCoordSetCount, 5);
    for (int handle : five->texCoordBuffers) EXPECT_EQ(handle, -1);
    EXPECT_NE(five->positionBuffer, -1);
    EXPECT_EQ(loaded->bufferHandles.count, 3);  // positions, normals, one index buffer
    // A compiled model is not written again by "compilemodels"; freeing it
    // releases its supermodel and takes it out of the cache.
    Model::AddUser(loaded, nullptr);
    Model::RemoveUser(loaded, nullptr);
    EXPECT_EQ(Model::FindCached("kid"), nullptr);
    EXPECT_EQ(base->useCount, 1);

    // Without its supermodel the model loads unlinked and keeps the name.
    modeltest::FreeAllModels();
    files.erase("base.mdl");
    loaded = Model::FindOrLoad("kid");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->supermodel, nullptr);
    EXPECT_STREQ(loaded->supermodelName, "base");
}

TEST_F(CompiledModel, FreeingReleasesEveryBufferOnce) {
    const int64_t poolBefore = GLRender::PoolBytesInUse();
    Model* text = ReadModel("every", compiledtest::EveryKindText());
    ASSERT_NE(text, nullptr);
    compiledtest::CompleteEveryKind(text);
    const std::vector<uint8_t> image = ImageOf(text);
    const int64_t poolOfText = GLRender::PoolBytesInUse() - poolBefore;
    modeltest::FreeAllModels();
    ASSERT_EQ(GLRender::PoolBytesInUse(), poolBefore);
    PutModel("every", AsString(image));
    Model* loaded = Model::FindOrLoad("every");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GLRender::PoolBytesInUse() - poolBefore, poolOfText);
    // Each buffer the load created is listed once.
    std::vector<unsigned long> handles(loaded->bufferHandles.begin(), loaded->bufferHandles.end());
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
    ASSERT_EQ(loaded->textureNodes.count, 1);
    EXPECT_EQ(MdlNode::AsLight(loaded->textureNodes[0])->flareTextures.count, 2);
    MaxTree::Free(loaded);
    EXPECT_EQ(GLRender::PoolBytesInUse(), poolBefore);
    EXPECT_EQ(VeyModelCache().count, 0);
}

}  // namespace
