// Text models for the scene tests, served by a resource hook from memory, and
// objects made of them; every object and cached model is freed after each test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/rendertestsupport.h"
#include "veyra/model/modeldata.h"
#include "veyra/scene/gob.h"

namespace scenetest {

// "newmodel NAME", the header lines, "beginmodelgeom NAME", a dummy root named
// NAME, the body (nodes with "parent NAME" or deeper), "endmodelgeom NAME",
// the tail (animations) and "donemodel NAME".
std::string ModelText(const std::string& name, const std::string& body, const std::string& tail = "",
                      const std::string& header = "");

// Serves the text models of `files` ("name.mdl", lower case) through the
// resource hook until RemoveModelHook.
void InstallModelHook(std::map<std::string, std::string>* files);
void RemoveModelHook();

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves "name.mdl" (any case) with the text.
    void PutModel(const std::string& name, const std::string& text);
    // Serves a model made by ModelText and loads it.
    Model* LoadModel(const std::string& name, const std::string& body, const std::string& tail = "");
    // Serves the model text and makes an object of it.
    Gob* MakeObject(const std::string& name, const std::string& body, const char* objectName = nullptr);

public:
    std::map<std::string, std::string> files;
};

// A closed cube of side 2 about the node's origin, as a text-model node of `kind` ("trimesh",
// "aabb"...) whose faces use surface `surface`; `extra` lines go before "endnode".
std::string CubeNodeText(const std::string& kind, const std::string& name, const std::string& parent,
                         int surface, const std::string& extra = "");

// Deletes every registered object, then frees every cached model.
void FreeAllObjectsAndModels();

// Makes an object of the model text given by ModelText(name, body), read from an open file.
Gob* MakeObjectFromFile(const char* name, const std::string& body);

// Tests of objects whose vertex primitives upload buffers: a current GL view,
// and every object and model freed afterwards.
class GlSceneTest : public rendertest::RenderFixture {
protected:
    void TearDown() override;
    Gob* Make(const char* name, const std::string& body) { return MakeObjectFromFile(name, body); }
};

}  // namespace scenetest
