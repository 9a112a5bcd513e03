// The built-in and custom programs built from SHD resources that the engine
// reads through the resource bridge, from an override folder.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "support/rendertestsupport.h"
#include "shaderfolder.h"
#include "support/resmanfixture.h"
#include "veyra/render/enginehooks.h"
#include "veyra/render/renderapi.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/shaderprograms.h"
#include "veyra/render/veyra.h"
#include "veyra/render/veyrainterface.h"

namespace {

using rendertest::RecordedMessage;
using rendertest::RecordedMessages;

// Runs the engine with its shader reads going through CVeyraInterface to the resource manager,
// instead of the folder hooks of shaderfolder.h. Each test gets a new bridge and engine start.
class ShaderBridgeTest : public krtest::ResManTest {
protected:
    void SetUp() override {
        krtest::ResManTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked here before the resource manager is used.
        if (HasFatalFailure()) return;
        for (const auto& entry : std::filesystem::directory_iterator(KR_SAMPLE_SHADER_DIR)) {
            std::ifstream file(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            // The sample shaders are copied to where the OVERRIDE: directory is read from, so that
            // they are found as ordinary override resources.
            WriteLoose("user/override/" + entry.path().filename().string(), bytes.str());
        }
        ASSERT_TRUE(resman->AddResourceDirectory("OVERRIDE:"));
        // Taken before the bridge is created, so that TearDown can put back whatever hooks were
        // set.
        savedOpen_ = VeyResourceOpenHook;
        savedClose_ = VeyResourceCloseHook;
        bridge_ = std::make_unique<CVeyraInterface>();
        rendertest::RecordEngineMessages();
        // The program backend and the message recorder are in place before Init, so that start-up
        // already runs with them.
        GLRender::SetProgramBackend(&GLRender::BuiltinProgramBackend());
        engine_ = VeyAcquireEngine();
        ASSERT_TRUE(engine_->Init(&target_, &target_, 32, 32, 32, 60, false));
        GLRender::ResetForTesting();
        RecordedMessages().clear();
    }
    // Runs even when SetUp stopped early, hence the null check. The engine goes before the bridge
    // that serves its resources, and the base fixture comes last.
    void TearDown() override {
        if (engine_ != nullptr) {
            plat::gl::DeleteContext(engine_->GetContext());
            plat::gl::ReleaseSurface(target_);
            VeyReleaseEngine();
        }
        VeyHooks().messageBox = nullptr;
        bridge_.reset();
        VeyResourceOpenHook = savedOpen_;
        VeyResourceCloseHook = savedClose_;
        krtest::ResManTest::TearDown();
    }

    rendertest::FakeTarget target_{{32, 32}};
    CVeyra* engine_ = nullptr;
    std::unique_ptr<CVeyraInterface> bridge_;
    VeyResourceOpenHookFn savedOpen_ = nullptr;
    VeyResourceCloseHookFn savedClose_ = nullptr;
};

TEST_F(ShaderBridgeTest, ProgramsBuildFromShaderResourcesOfTheSearchOrder) {
    GLRender::BuiltinProgramBackend().BuildBuiltinPrograms();
    // A recorded message box means that a shader failed, so its text is reported as the failure.
    for (const RecordedMessage& message : RecordedMessages()) ADD_FAILURE() << message.caption << ": " << message.text;
    for (int id = 0; id < GLRender::kBuiltinProgramCount; ++id)
        EXPECT_NE(GLRender::GetState().builtinPrograms[id].programName, 0u) << id;
    EXPECT_NE(veyGetCustomProgram("vskrmetal", "fskrmetal"), nullptr);
    EXPECT_EQ(VeyResourceOpenCount(), 0) << "every shader stream is closed";
}

TEST_F(ShaderBridgeTest, ALooseFileIsNotReadWhileTheBridgeServesShaders) {
    // Without the bridge this file would open through the fallback to the current folder, which
    // resourcestream_test.cpp covers.
    WriteLoose("kr_loose.shd", "void main() { gl_Position = vec4(0.0); }\n");  // in the current folder
    testing::internal::CaptureStderr();
    EXPECT_EQ(veyGetCustomProgram("kr_loose", "fsc"), nullptr);
    // 35633 is the value of GL_VERTEX_SHADER.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Shader type 35633 did not load: kr_loose (of size 0 bytes)\n");
    const std::vector<RecordedMessage> expected = {
        {"Vertex Shader Error", "Missing vertex shader file: \"kr_loose.shd\""}};
    EXPECT_EQ(RecordedMessages(), expected);
}

}  // namespace
