// The script compiler's reader of identifier specifications: the input is the declarations file; a
// fresh compiler reads it and compiles a small script that uses constants, engine functions and
// engine structures, into the scratch folder.
#include <cstdint>
#include <string>

#include "compiler/scriptcompiler.h"
#include "fuzzsupport.h"

namespace {

const char kScript[] = R"(void main() {
    int n = TRUE + Roll(NEG_FIVE);
    float f = PI_ISH * Distance(GetSelf());
    string s = GREETING + Name(OBJECT_SELF);
    vector v = UP;
    effect e = MakeEffect(n, s);
    location l = Where(GetSelf(), BestTalent());
    Speak(s, f + v.z);
    Defer(Speak("later"));
}
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services;
  const std::string sources = services.AddFolderAlias("KRSOURCE", "source");
  services.AddFolderAlias("KROUTPUT", "output");
  folder.Write("source/fuzz.kss", kScript);
  folder.Write("source/krspec.kss", data, size);
  if (!services.ResMan().AddResourceDirectory(CExoString(sources.c_str()))) return 0;
  CScriptCompiler compiler;
  compiler.SetIdentifierSpecification(CExoString("krspec"));
  compiler.SetOutputAlias(CExoString("KROUTPUT"));
  compiler.CompileFile(CExoString("fuzz"));
  return 0;
}
