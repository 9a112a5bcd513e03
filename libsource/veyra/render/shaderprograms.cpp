// The built-in program table and the custom program list behind the render
// layer's program backend. The built-in programs are built on first use: a view
// draws with a few of the twenty, and the software rasteriser takes long to
// compile each one.

#include "veyra/render/shaderprograms.h"

#include <strings.h>

#include <cstring>
#include <memory>
#include <vector>

#include "veyra/render/shaderprograms_internal.h"

namespace GLRender {
namespace {

struct ProgramShaders {
    const char* vertex;
    const char* fragment;
};
constexpr ProgramShaders kBuiltinShaders[kBuiltinProgramCount] = {
    {"vsv", "fsc"},                 // 0 positions in the current colour, with fog
    {"vsvt", "fstc"},               // 1 textured, unlit
    {"vsvt_sm", "fstc_sm"},         // 2 as 1 with a texture on unit 15
    {"vsvtc", "fstc"},              // 3 textured with vertex colour
    {"vsvc", "fsc_ls"},             // 4 vertex colour with fog
    {"vslitnotex", "fsc"},          // 5 lit, untextured
    {"vslitnt_sm", "fsc_sm"},       // 6 as 5 with a texture on unit 15
    {"vslit_sm", "fslit"},          // 7 lit, textured
    {"vslit_sm_nm", "fslit_nm"},    // 8 normal-mapped
    {"vslit_sm", "fslit_sm"},       // 9 as 7 with an environment map
    {"vslit_sm_nm", "fslit_sm_nm"}, // 10 normal-mapped with an environment map
    {"vslit", "fslit"},             // 11 lit, textured, vertex colour
    {"vslitc_nm", "fslit_nm"},      // 12 normal-mapped with vertex colour
    {"vslitc_sm", "fslit_sm"},      // 13 as 11 with an environment map
    {"vslitc_sm_nm", "fslit_sm_nm"}, // 14 normal-mapped, vertex colour, environment map
    {"vslit_sk", "fslit"},          // 15 skinned
    {"vslit_sk_nm", "fslit_nm"},    // 16 normal-mapped, skinned
    {"vslit_sk", "fslit_sm"},       // 17 skinned with an environment map
    {"vslit_sk_nm", "fslit_sm_nm"}, // 18 normal-mapped, skinned, environment map
    {"vsglu", "fsglu"},             // 19 GLU quadrics (editor gizmos)
};

constexpr size_t kShaderNameBytes = sizeof(CUSTOM_PROGRAM::vertexShader);

// The records State::customPrograms lists, freed at exit. First used after the
// state exists, so it is destroyed before the state's list.
std::vector<std::unique_ptr<CUSTOM_PROGRAM>>& OwnedCustomPrograms() {
    static std::vector<std::unique_ptr<CUSTOM_PROGRAM>> records;
    return records;
}

// Whether each built-in program was tried since the programs were last readied.
bool g_builtinTried[kBuiltinProgramCount] = {};

void BuildBuiltin(int id) {
    g_builtinTried[id] = true;
    shaderprograms::BuildProgram(GetState().builtinPrograms[id], kBuiltinShaders[id].vertex,
                                 kBuiltinShaders[id].fragment);
}

class BuiltinPrograms : public ProgramBackend {
public:
    void BuildBuiltinPrograms() override {
        for (int id = 0; id < kBuiltinProgramCount; ++id) BuildBuiltin(id);
    }

    // Each is built when first used.
    void PrepareBuiltinPrograms() override {
        State& state = GetState();
        for (int id = 0; id < kBuiltinProgramCount; ++id) {
            shaderprograms::DeleteProgram(state.builtinPrograms[id]);
            g_builtinTried[id] = false;
        }
    }

    void UseBuiltinProgram(int id) override { shaderprograms::BuiltinUpload(id); }

    // A name that does not fit the record would never be found again, and each
    // request would build another program: such names are refused.
    ShaderProgram* GetCustomProgram(const char* vertexShader, const char* fragmentShader) override {
        if (std::strlen(vertexShader) >= kShaderNameBytes || std::strlen(fragmentShader) >= kShaderNameBytes)
            return nullptr;
        State& state = GetState();
        for (CUSTOM_PROGRAM* custom : state.customPrograms)
            if (strcasecmp(custom->vertexShader, vertexShader) == 0 &&
                strcasecmp(custom->fragmentShader, fragmentShader) == 0)
                return &custom->program;
        auto custom = std::make_unique<CUSTOM_PROGRAM>();
        if (!shaderprograms::BuildProgram(custom->program, vertexShader, fragmentShader)) return nullptr;
        std::memcpy(custom->vertexShader, vertexShader, std::strlen(vertexShader) + 1);
        std::memcpy(custom->fragmentShader, fragmentShader, std::strlen(fragmentShader) + 1);
        state.customPrograms.Add(custom.get());
        OwnedCustomPrograms().push_back(std::move(custom));
        return &OwnedCustomPrograms().back()->program;
    }

    void CustomUpload(ShaderProgram& program) override { shaderprograms::CustomUpload(program); }

    ShaderProgram* ChooseElementsProgram(unsigned* matrices) override {
        return shaderprograms::ChooseElementsProgram(matrices);
    }
};

}  // namespace

ProgramBackend& BuiltinProgramBackend() {
    static BuiltinPrograms programs;
    return programs;
}

}  // namespace GLRender

namespace shaderprograms {

void EnsureBuiltinProgram(int id) {
    if (id < 0 || id >= GLRender::kBuiltinProgramCount || GLRender::g_builtinTried[id]) return;
    GLRender::BuildBuiltin(id);
}

}  // namespace shaderprograms
