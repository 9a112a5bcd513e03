#include "panelfixture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "support/modelcleanup.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/shaderprograms.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/scene.h"

namespace paneltest {
namespace {

std::map<std::string, std::string>* g_overrides = nullptr;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool ReadWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

void* OpenHook(const char* name, const char* extension, int* size) {
    std::string ext = Lower(extension != nullptr ? extension : "");
    if (!ext.empty() && ext[0] != '.') ext = "." + ext;
    const std::string key = Lower(name != nullptr ? name : "") + ext;
    std::string text;
    if (g_overrides != nullptr && g_overrides->count(key) != 0)
        text = g_overrides->at(key);
    else if (ext == ".shd" ? !ReadWhole(std::string(KR_SAMPLE_SHADER_DIR) + "/" + key, text)
                           : ext != ".mdl" || !ReadWhole(std::string(KR_SAMPLE_MODEL_DIR) + "/" + key, text))
        return nullptr;
    void* data = std::malloc(text.size() + 1);
    std::memcpy(data, text.data(), text.size());
    *size = static_cast<int>(text.size());
    return data;
}

void CloseHook(void* data) { std::free(data); }

}  // namespace

HookedPrograms& Programs() {
    static HookedPrograms programs;
    return programs;
}

void HookedPrograms::BuildBuiltinPrograms() { GLRender::BuiltinProgramBackend().BuildBuiltinPrograms(); }

void HookedPrograms::UseBuiltinProgram(int id) {
    if (onUse) onUse();
    GLRender::BuiltinProgramBackend().UseBuiltinProgram(id);
}

ShaderProgram* HookedPrograms::GetCustomProgram(const char* vertexShader, const char* fragmentShader) {
    return GLRender::BuiltinProgramBackend().GetCustomProgram(vertexShader, fragmentShader);
}

void HookedPrograms::CustomUpload(ShaderProgram& program) { GLRender::BuiltinProgramBackend().CustomUpload(program); }

ShaderProgram* HookedPrograms::ChooseElementsProgram(unsigned* matrices) {
    if (onUse) onUse();
    return GLRender::BuiltinProgramBackend().ChooseElementsProgram(matrices);
}

void PanelTest::SetUp() {
    UiTest::SetUp();
    g_overrides = &overrides;
    VeyResourceOpenHook = &OpenHook;
    VeyResourceCloseHook = &CloseHook;
    Programs().onUse = nullptr;
    GLRender::SetProgramBackend(&Programs());
    form = new plat::ui::TForm(plat::ui::Application);
    form->SetClientWidth(320);
    form->SetClientHeight(200);
    form->Show();
}

void PanelTest::TearDown() {
    Programs().onUse = nullptr;
    // The panels own their cameras; the objects the tests made go first.
    List<Gob*>& objects = GobRegistry::Objects();
    for (int i = objects.count - 1; i >= 0; --i)
        if (dynamic_cast<Camera*>(objects[i]) == nullptr) delete objects[i];
    if (form != nullptr) form->Free();
    while (objects.count > 0) delete objects[objects.count - 1];
    krtest::FreeAllCachedModels();
    VeyResourceOpenHook = nullptr;
    VeyResourceCloseHook = nullptr;
    g_overrides = nullptr;
    GLRender::SetProgramBackend(&GLRender::BuiltinProgramBackend());
    UiTest::TearDown();
}

CountingVeyraPanel* PanelTest::NewEnginePanel(int left, int width, int height) {
    auto* panel = new CountingVeyraPanel(form);
    panel->SetBounds(left, 0, width, height);
    return panel;
}

Gob* PanelTest::AddCrate(TVeyraPanel* panel, float distance) {
    Gob* crate = VeyObjectCreate("kr_box", nullptr, nullptr);
    if (crate == nullptr) return nullptr;
    crate->AddToScene(panel->GetScene());
    // The crate spans z 0 to 1 about its origin: its bottom faces the camera.
    crate->SetPosition(Vector{0.0f, 0.0f, distance});
    return crate;
}

uint32_t FramePixel(const plat::gl::Image& frame, int x, int y) { return frame.Pixel(x, y); }

uint32_t Rgb(float red, float green, float blue) {
    auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
    return byte(red) | byte(green) << 8 | byte(blue) << 16;
}

}  // namespace paneltest
