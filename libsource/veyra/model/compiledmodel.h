#pragma once

// Compiled model images: a u32 0, the sizes of the model block and the raw
// block, then both blocks. The model block holds the 32-bit image of every
// record (model, animations with their events, every node of all trees) in
// writing order, pointers stored as block offsets; the raw block holds the
// contents of the mesh buffers. The writer measures both blocks first and
// copies them second; the two passes must agree.

#include <cstdint>
#include <unordered_map>
#include <vector>

struct Model;

class VeyOutput {
public:
    // Sizes of both blocks of the model's image; false when the model holds
    // a node of no known kind, a tree too deep or more than 4 GiB.
    bool Measure(const Model* model);
    // Copies the records and buffer contents into both blocks; false when
    // Measure fails or its sizes differ from the bytes copied.
    bool Copy(const Model* model);
    // The block offset of a copied record (the model, an animation, a node).
    uint32_t OffsetOf(const void* record) const;

    uint64_t modelBlockSize = 0;
    uint64_t rawBlockSize = 0;
    std::vector<uint8_t> modelBlock;
    std::vector<uint8_t> rawBlock;

private:
    std::unordered_map<const void*, uint32_t> offsets_;
};

// The whole image of the model (header and both blocks); false on a writer fault.
bool VeyCompileModelImage(const Model* model, std::vector<uint8_t>& image);

// Letters, digits and underscores, 1 to 16 of them: the only model names the
// writer turns into file names.
bool VeyIsCompiledOutputName(const char* name);
