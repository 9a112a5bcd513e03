#pragma once

// The model input and output object: reads a model by name (through the
// resource hook, else the loose file) or from a file the caller opened. The
// first byte of the data tells the compiled image (0) from text.

#include <cstdio>

#include "veylist/list.h"

struct MaxTree;
struct Model;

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

private:
    IODispatcher() = default;
    List<void*> entries_;
};

// The cache's models in their sorted order (for checks and tools).
const List<Model*>& VeyModelCache();
// The model error log's file name, in the current working folder.
inline constexpr const char* kModelErrorLogName = "VY_ERROR.LOG";
