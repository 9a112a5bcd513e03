// Text models for the model tests: served by a resource hook from memory,
// and the cache emptied after each test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "veyra/model/modeldata.h"

namespace modeltest {

// Installs a resource hook serving the registered files by name and
// extension; removes it and frees every cached model at the end.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers "name.mdl" (any case) with the given bytes.
    void PutModel(const std::string& name, const std::string& bytes);
    // Registers a text model and reads it by name.
    Model* ReadModel(const std::string& name, const std::string& text);
    // "newmodel m", "beginmodelgeom", a dummy root "root", the body,
    // "endmodelgeom", then the tail (animations).
    Model* ReadGeometry(const std::string& body, const std::string& name = "m", const std::string& tail = "");
    // How often the hook was asked for a name, any case.
    int OpensOf(const std::string& name) const;

public:
    std::map<std::string, std::string> files;
    std::map<std::string, int> opens;
    int warningsBefore = 0;
};

// Frees every cached model, users before their supermodels.
void FreeAllModels();

// The CPU copy of a pooled buffer as values of T.
template <class T>
std::vector<T> BufferValues(int handle);

// The first node of that name in the model.
MdlNode* Node(Model* model, const char* name);

}  // namespace modeltest
