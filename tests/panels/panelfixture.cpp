/*
 * Builds and clears away what each panel test runs in: a shown form, the sample files served to
 * the engine, and a program backend that runs a hook and then passes the call to the built-in one.
 * Programs, gobs and cached models are global, so teardown must empty or restore them, or one test
 * would leak into the next. It works from the gobs to the form, then the models, the served files
 * and the backend.
 */
#include "panelfixture.h"

#include "support/modelcleanup.h"
#include "veyra/render/shaderprograms.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/scene.h"

namespace paneltest {

// Built at first use and kept until the process ends, so the pointer handed to the engine outlives
// each fixture.
HookedPrograms& Programs() {
    static HookedPrograms programs;
    return programs;
}

void HookedPrograms::BuildBuiltinPrograms() { GLRender::BuiltinProgramBackend().BuildBuiltinPrograms(); }

void HookedPrograms::UseBuiltinProgram(int id) {
    // Runs before the program is bound, so a test can act while a frame is under way.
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
    served = std::make_unique<krtest::ServeSampleFolders>(KR_SAMPLE_SHADER_DIR, KR_SAMPLE_MODEL_DIR, &overrides);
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
    // Deleting a gob takes it out of this list, so the walk runs backwards to keep the remaining
    // indices valid.
    for (int i = objects.count - 1; i >= 0; --i)
        if (dynamic_cast<Camera*>(objects[i]) == nullptr) delete objects[i];
    if (form != nullptr) form->Free();
    while (objects.count > 0) delete objects[objects.count - 1];
    krtest::FreeAllCachedModels();
    served.reset();
    GLRender::SetProgramBackend(&GLRender::BuiltinProgramBackend());
    UiTest::TearDown();
}

CountingVeyraPanel* PanelTest::NewEnginePanel(int left, int width, int height) {
    auto* panel = new CountingVeyraPanel(form);
    panel->SetBounds(left, 0, width, height);
    return panel;
}

Gob* PanelTest::AddCrate(TVeyraPanel* panel, float distance) {
    // Null when the model can't be created; callers check for it before drawing.
    Gob* crate = VeyObjectCreate("kr_box", nullptr, nullptr);
    if (crate == nullptr) return nullptr;
    crate->AddToScene(panel->GetScene());
    // The crate spans z 0 to 1 about its origin: its bottom faces the camera.
    crate->SetPosition(Vector{0.0f, 0.0f, distance});
    return crate;
}

uint32_t FramePixel(const plat::gl::Image& frame, int x, int y) { return frame.Pixel(x, y); }

uint32_t Rgb(float red, float green, float blue) {
    // Adding 0.5 rounds to the nearest step: 0.5 gives 128 and 1.0 gives 255. Values outside 0 to
    // 1 would spill into the neighbouring bytes.
    auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
    return byte(red) | byte(green) << 8 | byte(blue) << 16;
}

}  // namespace paneltest
