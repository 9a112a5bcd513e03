#pragma once

// The model input and output object: reads a model by name (through the
// resource hook, else the loose file) or from a file the caller opened. The
// first byte of the data tells the compiled image (0) from text.

#include <cstdint>
#include <cstdio>

#include "veylist/list.h"

struct MaxTree;
struct Model;
struct OpenResource;

class IODispatcher {
public:
    static IODispatcher* Instance();
    MaxTree* ReadByName(const char* name);
    // The file is closed by the time this returns.
    MaxTree* ReadFromFile(std::FILE* file);
    // Writes the compiled image of the model as "compiled/<model name>.mdl",
    // or "compiled/<fileName>", below the current working folder, replacing a
    // file whose name differs only in case. Names other than letters, digits
    // and underscores (16 at most; a given file name may end in ".mdl") are
    // refused; the folder is not created. False when nothing was written; a
    // failed write leaves no file behind.
    bool Write(const Model* model, const char* fileName);
    // Reads the block sizes and both blocks of a compiled image whose first
    // four bytes were read, then closes the stream. A refused image gives
    // null and one warning naming the label (null: the name the image holds).
    MaxTree* ReadCompiled(OpenResource* stream, const char* label);
    // Checks both blocks whole and only then builds the model they hold, with
    // its buffers and flare textures, not yet cached or linked; null with the
    // reason when refused. nameOut receives the image's model name when readable.
    Model* Relocate(uint32_t modelBlockSize, uint32_t rawBlockSize, const uint8_t* modelBlock, const uint8_t* rawBlock,
                    const char** failure, char (&nameOut)[64]);

private:
    IODispatcher() = default;
    List<void*> entries_;
};

// The cache's models in their sorted order (for checks and tools).
const List<Model*>& VeyModelCache();
// The model error log's file name, in the current working folder.
inline constexpr const char* kModelErrorLogName = "VY_ERROR.LOG";
