/*
 * Stands in for the renderer's program backend during a test: it notes each custom program request
 * and answers it from its own cache, while the other calls are forwarded to the backend it
 * replaced. If there was none, forwarded calls do nothing or return null.
 */
#include "recordingprograms.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>

namespace rendertest {

namespace {

const char* const kVertexShader =
    "#version 120\n"
    "attribute vec4 position;\n"
    "void main() { gl_Position = position; }\n";
// Both uniforms feed the output colour, so the linker cannot drop them as unused and their
// locations can be looked up.
const char* const kFragmentShader =
    "#version 120\n"
    "uniform float fMetalShine;\n"
    "uniform int iMetalMode;\n"
    "void main() { gl_FragColor = vec4(fMetalShine, float(iMetalMode), 0.0, 1.0); }\n";

GLuint Compile(GLenum kind, const char* text) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

RecordingPrograms::RecordingPrograms(bool buildWithGL)
    : previous_(GLRender::GetProgramBackend()), buildWithGL_(buildWithGL) {
    GLRender::SetProgramBackend(this);
}

RecordingPrograms::~RecordingPrograms() {
    // Recorders have to be destroyed in reverse order of creation, since each one puts back the
    // backend it found.
    GLRender::SetProgramBackend(previous_);
    for (auto& [key, program] : programs_)
        if (program->programName != 0) glDeleteProgram(program->programName);
}

void RecordingPrograms::BuildBuiltinPrograms() {
    if (previous_ != nullptr) previous_->BuildBuiltinPrograms();
}
void RecordingPrograms::UseBuiltinProgram(int id) {
    if (previous_ != nullptr) previous_->UseBuiltinProgram(id);
}
void RecordingPrograms::CustomUpload(ShaderProgram& program) {
    if (previous_ != nullptr) previous_->CustomUpload(program);
}
ShaderProgram* RecordingPrograms::ChooseElementsProgram(unsigned* matrices) {
    return previous_ != nullptr ? previous_->ChooseElementsProgram(matrices) : nullptr;
}

ShaderProgram* RecordingPrograms::GetCustomProgram(const char* vertexShader, const char* fragmentShader) {
    // Recorded before the cache lookup and in the caller's spelling, so repeated requests show up
    // too.
    requests.emplace_back(vertexShader, fragmentShader);
    const std::string key = Lower(vertexShader) + "\n" + Lower(fragmentShader);
    // Creates an empty slot for a new pair. The line break in the key keeps pairs such as "ab",
    // "c" and "a", "bc" apart.
    std::unique_ptr<ShaderProgram>& program = programs_[key];
    if (program) return program.get();
    program = std::make_unique<ShaderProgram>();
    if (buildWithGL_) {
        const GLuint name = glCreateProgram();
        const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
        glAttachShader(name, vertex);
        glAttachShader(name, fragment);
        glLinkProgram(name);
        // An attached shader is only marked for deletion here and goes away with its program.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        program->programName = name;
    }
    // The map keeps ownership, so the pointer is valid only as long as the recorder lives.
    return program.get();
}

}  // namespace rendertest
