// Panels on a shown form, with the engine reading the sample game's shader and
// model texts (and texts a test puts in front of them) through its resource hook.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "openglpanel.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/forms.h"
#include "support/samplefolders.h"
#include "veyra/render/glrender.h"
#include "veyrapanel.h"

struct Gob;

namespace paneltest {

// An engine panel that counts the frames it presents.
class CountingVeyraPanel : public TVeyraPanel {
public:
    using TVeyraPanel::TVeyraPanel;
    void Present(const plat::gl::Image& frame) override {
        ++presented;
        TVeyraPanel::Present(frame);
    }
    int presented = 0;
};

// The built-in programs, with a hook run at every program use (that is,
// inside a frame's drawing).
class HookedPrograms : public GLRender::ProgramBackend {
public:
    void BuildBuiltinPrograms() override;
    void UseBuiltinProgram(int id) override;
    ShaderProgram* GetCustomProgram(const char* vertexShader, const char* fragmentShader) override;
    void CustomUpload(ShaderProgram& program) override;
    ShaderProgram* ChooseElementsProgram(unsigned* matrices) override;
    std::function<void()> onUse;
};
HookedPrograms& Programs();

class PanelTest : public plat::testkit::UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An engine panel of `width` x `height` at the top left of the form.
    CountingVeyraPanel* NewEnginePanel(int left, int width, int height);
    // The sample crate in the panel's scene, `distance` ahead of its camera.
    Gob* AddCrate(TVeyraPanel* panel, float distance);

    plat::ui::TForm* form = nullptr;
    // Texts served before the sample files, by lower-case "name.ext".
    std::map<std::string, std::string> overrides;

private:
    std::unique_ptr<krtest::ServeSampleFolders> served;
};

// 0xAABBGGRR of the frame's pixel, y from the top.
uint32_t FramePixel(const plat::gl::Image& frame, int x, int y);
// 0x00BBGGRR of a clear colour.
uint32_t Rgb(float red, float green, float blue);

}  // namespace paneltest
