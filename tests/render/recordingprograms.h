#pragma once

// A program backend that records every custom program request. With a GL
// context it links one small program per pair (letter case ignored) whose
// fragment shader reads the uniforms "fMetalShine" and "iMetalMode"; without
// one it hands out unbuilt records. Everything else goes to the backend that
// was installed before.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "veyra/render/glrender.h"

namespace rendertest {

class RecordingPrograms : public GLRender::ProgramBackend {
public:
    // Installs itself; the destructor puts the previous backend back.
    explicit RecordingPrograms(bool buildWithGL);
    ~RecordingPrograms() override;

    void BuildBuiltinPrograms() override;
    void UseBuiltinProgram(int id) override;
    ShaderProgram* GetCustomProgram(const char* vertexShader, const char* fragmentShader) override;
    void CustomUpload(ShaderProgram& program) override;
    ShaderProgram* ChooseElementsProgram(unsigned* matrices) override;

    std::vector<std::pair<std::string, std::string>> requests;

private:
    GLRender::ProgramBackend* previous_;
    bool buildWithGL_;
    std::map<std::string, std::unique_ptr<ShaderProgram>> programs_;
};

}  // namespace rendertest
