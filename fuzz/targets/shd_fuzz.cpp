// Shader texts: the input is two pieces, a vertex and a fragment shader text, built into a program
// as the engine builds its SHD resources (the prefix, compile, attribute bindings, link, uniform
// table): once served by the resource-open hook and once read as the loose files "fuzzvs.shd" and
// "fuzzfs.shd" of the current directory (an empty piece is a missing file). A linked program then
// takes every uniform upload, with a current scene that has wind point sources, and is deleted.
// Needs a GL context (surfaceless EGL).
#include <GL/glew.h>
#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzzgl.h"
#include "fuzzsupport.h"
#include "veyra/render/enginehooks.h"
#include "veyra/render/glrender.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/shaderprograms_internal.h"

namespace {

std::string g_vertex;
std::string g_fragment;

void* Copy(const std::string& text, int* size) {
  void* data = std::malloc(text.size() + 1);
  if (data == nullptr) return nullptr;
  std::memcpy(data, text.data(), text.size());
  static_cast<char*>(data)[text.size()] = '\0';
  *size = static_cast<int>(text.size());
  return data;
}

void* OpenShader(const char* name, const char* extension, int* size) {
  if (extension[0] == '.') ++extension;
  if (strcasecmp(extension, "shd") != 0) return nullptr;
  if (strcasecmp(name, "fuzzvs") == 0 && !g_vertex.empty()) return Copy(g_vertex, size);
  if (strcasecmp(name, "fuzzfs") == 0 && !g_fragment.empty()) return Copy(g_fragment, size);
  return nullptr;
}

void CloseShader(void* data) { std::free(data); }

class FuzzScene : public VeyCurrentSceneView {
 public:
  uint32_t FrameNumber() const override { return 7; }
  int WindPointSourceCount() const override { return 2; }
  VeyWindPointSource WindPointSource(int index) const override {
    VeyWindPointSource source;
    source.position[0] = static_cast<float>(index);
    source.radius = 2.0f;
    source.timeRemaining = 0.5f;
    source.intensity = 1.0f;
    return source;
  }
};

void BuildUploadAndDelete() {
  ShaderProgram program;
  if (shaderprograms::BuildProgram(program, "fuzzvs", "fuzzfs")) {
    static FuzzScene scene;
    VeySetCurrentScene(&scene);
    shaderprograms::CustomUpload(program);
    VeySetCurrentScene(nullptr);
  }
  shaderprograms::DeleteProgram(program);
  while (glGetError() != GL_NO_ERROR) {
  }
}

void WriteOrRemove(const krfuzz::ScratchFolder& folder, const std::string& relative, const std::string& text) {
  if (text.empty())
    folder.Remove(relative);
  else
    folder.Write(relative, text);
}

}  // namespace

// The GL context is made before the first input.
void krfuzz::SetUpTarget() { krfuzz::EnsureGLContext(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  if (!krfuzz::EnsureGLContext()) {
    std::fprintf(stderr, "shd_fuzz: no GL context\n");
    std::abort();
  }
  krfuzz::Pieces pieces(data, size);
  g_vertex = pieces.Next();
  g_fragment = pieces.Rest();

  VeyResourceOpenHook = &OpenShader;
  VeyResourceCloseHook = &CloseShader;
  BuildUploadAndDelete();
  VeyResourceOpenHook = nullptr;
  VeyResourceCloseHook = nullptr;

  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services;  // the current directory is the scratch folder's install/bin/linux
  WriteOrRemove(folder, "install/bin/linux/fuzzvs.shd", g_vertex);
  WriteOrRemove(folder, "install/bin/linux/fuzzfs.shd", g_fragment);
  BuildUploadAndDelete();
  return 0;
}
